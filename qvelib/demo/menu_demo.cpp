// menu_demo: a frame with a menu bar and a pop-up menu on the right button.
//
//   menu_demo
//       prints "font H" (the raster font's cell height, so that scripts can
//       find the rows of the pop-up: row k of a pop-up opened at the mouse
//       (X, Y) spans Y + 3 + k * (H + 6) .. Y + 2 + (k + 1) * (H + 6)), then
//       one line "gewählt TEXT DATA" (in UTF-8) for each item run,
//       from the pop-up or from the bar. The pop-up's "Ende" ends the
//       program; so does the end of the input. The bar's "Datei" (its
//       first item, from x 4) drops down "Neu", "Drucken" (inactive) and
//       "Schließen"; the rows of the client lie below the bar's strip.
#include "qveframe.h"
#include "qvefont.h"
#include "qvemenu.h"
#include "qvemouse.h"
#include "qvepx.h"

#include "plat/text.h"

#include <cstdio>
#include <string_view>

namespace {

const char* const k_strings[15] = {
    nullptr,
    "0",               // 1 kind: standard frame
    CP850("QVE - Menüdemo"), // 2 title
    "480",             // 3 client width
    "320",             // 4 client height
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    "0x5",             // 13 close box on, the screen follows the window
    "MenuDemoWindowSize",
};

bool g_end = false;

void report() {
    plat_message(stdout, CP850("gewählt %s %s\n"), MENUE_EXEC_TEXT ? MENUE_EXEC_TEXT : "",
                MENUE_EXEC_DATA ? static_cast<const char*>(MENUE_EXEC_DATA) : "-");
    std::fflush(stdout);
}
void end_demo() {
    report();
    g_end = true;
}

char* s(const char* t) { return const_cast<char*>(t); }

QVE_MENUE_ITEM colour_items[] = {
    {s("Rot"), 1, nullptr, 0, s("r"), report},
    {s(CP850("Grün")), 1, nullptr, 0, s("g"), report},
    {s("Blau"), 0, nullptr, 0, s("b"), report},
};
QVE_MENUE colour_menu{3, {}, colour_items};

QVE_MENUE_ITEM popup_items[] = {
    {s(CP850("Öffnen")), 1, nullptr, 0, s("1"), report},
    {s("Speichern"), 0, nullptr, 0, s("2"), report},
    {s("Farbe"), 1, &colour_menu, 0, nullptr, nullptr},
    {s("Ende"), 1, nullptr, 0, s("4"), end_demo},
};
QVE_MENUE popup{4, {}, popup_items};

QVE_MENUE_ITEM file_items[] = {
    {s("Neu"), 1, nullptr, 0, s("n"), report},
    {s("Drucken"), 0, nullptr, 0, s("p"), report},
    {s(CP850("Schließen")), 1, nullptr, 0, s("s"), report},
};
QVE_MENUE file_menu{3, {}, file_items};

QVE_MENUE_ITEM bar_items[] = {
    {s("Datei"), 1, &file_menu, 0, nullptr, nullptr},
    {s("Hilfe"), 1, nullptr, 0, s("h"), report},
};
QVE_MENUE bar{2, {}, bar_items};

void picture() {
    pxBgc(0x20F0F0F0);
    pxCls();
    pxFgc(0x20A06020);
    pxRect(20, 20, 460, 300);
    pxFgc(0x20FFFFFF);
    // Its length taken while compiling: a count that ran past the
    // converted text's buffer would not compile.
    constexpr std::string_view hint = CP850("Rechte Maustaste: Menü");
    pxText(40, 40, hint.data(), int(hint.size()));
    pxFlsh();
}

} // namespace

int main() {
    QVESetClientStrings(k_strings, 15);
    picture();
    QVESetMenu(&bar);
    int xo, yo, w, h, sp;
    pxQFnt(&xo, &yo, &w, &h, &sp);
    std::printf("font %d\n", h);
    std::fflush(stdout);
    msShCu();
    QVE_MESSAGE rec;
    InitQVEMessage(&rec);
    while (!g_end) {
        unsigned r = GetQVEMessage(QVE_RIGHT_DOWN | QVE_MENU_COMMAND, &rec);
        if (r & QVE_LOOP_ENDED) break;
        if (r & QVE_MENU_COMMAND) QVEExecMenu();
        if (r & QVE_RIGHT_DOWN) Menue_Manager(&popup);
    }
    return 0;
}
