// infotext_demo: an info text in a sheet, written to while it scrolls.
//
//   infotext_demo [N]
//
// A sheet over the whole window with an info text of three styles (a title
// in a larger font, plain rows, warnings in red moved to the right; one row
// with bold and underlined words). N protocol rows (default 40) arrive with
// automatic scrolling; then the scrolling ends, "Bereit" is printed and the
// sliders work. "Ende" (code 99) ends the demo; every other code the sheet
// returns is printed.
#include "infotext.h"

#include "qvefont.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"

#include "plat/text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* const k_strings[15] = {
    nullptr,
    "0",              // 1 kind: standard frame
    "QVE - Infotext", // 2 title
    "800",            // 3 client width
    "600",            // 4 client height
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "0x1", // 13 close box on
    "InfoTextDemoWindowSize",
};

void say(const char* line) {
    plat_write_message(stdout, line);
    std::fflush(stdout);
}

INFO_TEXT_STYLE g_title = {0x1001, 0, 0, 0, 2, 4};
INFO_TEXT_STYLE g_plain = {-1, -1, 0, 0, 0, 0};
INFO_TEXT_STYLE g_warning = {-1, 0, 16, 0, 0, 1};
INFO_TEXT_STYLE* g_styles[] = {&g_title, &g_plain, &g_warning};

const char* const k_beams[] = {"HEA 200", "HEB 240", "IPE 300", "HEM 160", "IPE 220"};

int dialog(int rows) {
    g_title.colour = Nearest_RGB_Color(0, 0, 150);
    g_warning.colour = Nearest_RGB_Color(180, 0, 0);
    Define_Prop_Sheet(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1, 0, 0, nullptr, 20, 0);
    Draw_Funny_Text_to_PS(20, 28, "Protokoll", 4096, 1);
    INFO_TEXT* text = newEmptyInfoText();
    addInfoText(text, 0, "Bemessung der Deckentr%cger", 0x84);
    addInfoText(text, 1, "Zeile 0: \316bfett\316n, \316_unterstrichen\316_ und normal");
    INFO_TEXT_AREA area{};
    area.options = INFO_TEXT_VSLIDER;
    area.x0 = 20, area.y0 = 40, area.x1 = 619, area.y1 = 439;
    area.button_base = 10;
    area.first_row = area.first_column = 1;
    area.left_margin = 4, area.top_margin = 2;
    area.styles = g_styles, area.style_count = 3;
    activateInfoText(text, &area);
    Add_Single_Button_to_PS(20, 500, 1, 99, "Ende", nullptr);
    Activate_Prop_Sheet();
    pxFlsh();
    beginInfoTextAutoScroll(text);
    for (int i = 1; i <= rows; ++i) {
        const char* beam = k_beams[i % 5];
        double use = 0.55 + 0.013 * (i % 40);
        if (use > 1.0)
            addInfoText(text, 2, "Zeile %d: Tr%cger %s Ausnutzung %.2f > 1", i, 0x84, beam, use);
        else
            addInfoText(text, 1, "Zeile %d: Tr%cger %s Ausnutzung %.2f", i, 0x84, beam, use);
    }
    endInfoTextAutoScroll(text);
    changeActivityInfoText(text, 1);
    char line[64];
    std::snprintf(line, sizeof line, "Zeilen %d\n", nInfoTextRows(text));
    say(line);
    say("Bereit\n");
    int code = 0;
    do {
        code = Edit_Prop_Sheet();
        std::snprintf(line, sizeof line, "Code %d\n", code);
        say(line);
        pxFlsh();
    } while (code != 99);
    deactivateInfoText(text);
    deleteInfoText(text);
    Undefine_Prop_Sheet();
    pxFlsh();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    int rows = 40;
    if (argc > 2 || (argc == 2 && (rows = std::atoi(argv[1])) < 0)) {
        std::fprintf(stderr, "Aufruf: infotext_demo [N]\n");
        return 2;
    }
    QVESetClientStrings(k_strings, 15);
    if (Init_Grafik_Mode() != 0) {
        std::fprintf(stderr, "infotext_demo: Grafikmodus nicht erreichbar\n");
        return 1;
    }
    Init_RFont();
    Init_Mouse_Move_Restriction(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    BLACK_CI = Nearest_Color_Index(0, 0, 0);
    Set_MouseWheel_Activity(1);
    Init_Prop_Sheets();
    Set_Prop_Sheet_Screen_Base(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    int code = dialog(rows);
    Exit_Prop_Sheets();
    Exit_Grafik_Mode();
    return code;
}
