// viewarea_demo: the tool utilities as a program shows them.
//   viewarea_demo toolbar   the print manager's toolbar, one button with a
//                           sub-list; each pick prints "Auswahl N" (0: the
//                           mouse left the bar); ESC or closing ends it
//   viewarea_demo busy      the busy animation while the program sleeps,
//                           the sand clock, then a plain and a boxed
//                           progress bar that F2 steps by a tenth; ESC asks
//                           whether to stop; at the end a picture sheet
//   viewarea_demo comment OUT.KVL
//                           the comment sheet with a first text; the text
//                           it gives back is printed ("Anmerkung: ...",
//                           newlines as |) and written as a comment block
//                           into OUT.KVL
#include "satzutil/comment.h"
#include "satzutil/toolbar.h"
#include "satzutil/toolrt.h"

#include "qvebusy.h"
#include "qveenv.h"
#include "qvefont.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvehelp.h"
#include "qvekeys.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qvetoolbusy.h"

#include "plat/text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* const k_strings[15] = {
    nullptr, "0",     "QVE - Werkzeugleiste",
    "760",   "300",   nullptr,
    nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr,
    nullptr, "0x1",   "ViewareaDemoWindowSize",
};

constexpr int ESC = 27, F2 = 316;

// The sub-list below "Hilfe": the three buttons of Davod3.bmp, each a row
// of four cells (disabled, normal, hover, pressed).
PICTURE_ROW_ITEM help_items[3] = {
    {36, 36, 36, 0, 72, 0, 0, 0, 108, 0, 0, 0, 1, 21, "abbrechen", nullptr},
    {36, 36, 36, 36, 72, 36, 0, 36, 108, 36, 40, 0, 1, 22, "Hilfe", nullptr},
    {36, 36, 36, 72, 72, 72, 0, 72, 108, 72, 80, 0, 0, 23, nullptr, nullptr},
};
PICTURE_ROW_LIST help_list = {3, 612 + 0, 74, 612 + 115, 109, "Davod3.bmp", help_items};

void background() {
    pxFgc(GetQVEColor(-1));
    pxRect(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    pxFlsh();
}

int toolbar() {
    // A copy of the toolbar whose "Hilfe" button unfolds the sub-list.
    PICTURE_ROW_ITEM items[11];
    std::memcpy(items, KVL_TOOLBAR.items, sizeof items);
    items[7].sub = &help_list;
    items[1].enabled = 0; // nothing chosen yet: nothing to delete
    PICTURE_ROW_LIST bar = KVL_TOOLBAR;
    bar.items = items;
    Draw_Picture_Row_List(&bar);
    std::printf("Bereit\n");
    std::fflush(stdout);
    for (;;) {
        QVE_MESSAGE m;
        InitQVEMessage(&m);
        unsigned got = GetQVEMessage(QVE_MOVE | QVE_KEY_REMOVE, &m);
        if (got & QVE_LOOP_ENDED) break;
        if ((got & QVE_KEY_FOUND) && m.key == ESC) break;
        if (m.x >= bar.x1 && m.x <= bar.x2 && m.y >= bar.y1 && m.y <= bar.y2) {
            std::printf("Auswahl %d\n", Pick_From_Picture_List(&bar));
            std::fflush(stdout);
        }
    }
    return 0;
}

int busy() {
    Start_Animation(20, 20);
    Wait_Seconds(0.5); // the program works without drawing
    Stop_Animation();
    Start_Sand_Clock(130, 30, GetQVEColor(-1));
    for (int i = 0; i < 13; ++i) {
        Step_Sand_Clock();
        Wait_Seconds(0.055);
    }
    int plain = Create_Progress_Bar(200, 60, 200, 0);
    int boxed = Open_Progress_Bar(200, 120, 300, 1);
    Set_Progress(plain, 0.5);
    Set_Progress_Bar(boxed, 0.5);
    std::printf("Bereit\n");
    std::fflush(stdout);
    // F2 steps the bars; ESC asks whether to stop.
    double fraction = 0.5;
    for (;;) {
        QVE_MESSAGE m;
        InitQVEMessage(&m);
        m.timeout = 100;
        if (GetQVEMessage(QVE_KEY | QVE_TIMEOUT, &m) & QVE_LOOP_ENDED) break;
        if (hitkey() == F2) {
            getkey();
            fraction = fraction >= 1.0 ? 0.0 : fraction + 0.1;
            Set_Progress(plain, fraction);
            Set_Progress_Bar(boxed, fraction);
            std::printf("Fortschritt %.1f\n", fraction);
            std::fflush(stdout);
            continue;
        }
        int answer = Ask_On_Key(CP850("Soll der Vorgang abgebrochen werden?"), ESC);
        if (answer == 1) break;
        if (answer == 0) {
            std::printf("weiter\n");
            std::fflush(stdout);
        }
    }
    Close_Progress_Bar(boxed);
    Remove_Progress_Bar(plain);
    // At the end a picture in its sheet, until OK.
    Show_Picture_Sheet("Ergebnis", "Davod3.bmp", 144, 108);
    std::printf("Ende\n");
    return 0;
}

int comment(const char* out) {
    const char* first = "Vorbemerkung zur Statik\n";
    char* text = static_cast<char*>(std::malloc(std::strlen(first) + 1));
    if (!text) return 1;
    std::strcpy(text, first);
    std::printf("Bereit\n");
    std::fflush(stdout);
    text = Edit_User_Comment(text, "Anmerkung zur Druckliste");
    std::string shown(text);
    for (char& c : shown)
        if (c == '\n') c = '|';
    plat_write_message(stdout, "Anmerkung \"" + shown + "\"\n");
    FILE* f = std::fopen(out, "w");
    int r = f ? Write_User_Comment_Block(f, text) : -1;
    if (f && std::fclose(f) != 0) r = -1;
    std::free(text);
    if (r != 0) {
        std::fprintf(stderr, "viewarea_demo: %s nicht beschreibbar\n", out);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (!(argc == 2 && (mode == "toolbar" || mode == "busy")) && !(argc == 3 && mode == "comment")) {
        std::fprintf(stderr, "Aufruf: viewarea_demo toolbar|busy|comment AUSGABE.KVL\n");
        return 2;
    }
    Init_Tool_Runtime();
    // The comment sheet needs a larger window than the toolbar.
    const char* strings[15];
    std::memcpy(strings, k_strings, sizeof strings);
    if (mode == "comment") strings[3] = "800", strings[4] = "600";
    QVESetClientStrings(strings, 15);
    if (Init_Grafik_Mode() != 0) {
        std::fprintf(stderr, "viewarea_demo: Grafikmodus nicht erreichbar\n");
        return 1;
    }
    Init_RFont();
    // Messages and sheets confine the mouse and keep inside the screen:
    // both start from the whole screen.
    Init_Mouse_Move_Restriction(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    Init_Prop_Sheets();
    Set_Prop_Sheet_Screen_Base(0, 0, NPIXEL_X - 10, NPIXEL_Y - 10);
    const char* data = QVEGetEnv("DATA");
    Init_Hilfsblick(data ? data : ".", "DEMO.HLP");
    background();
    if (mode == "comment") return comment(argv[2]);
    return mode == "toolbar" ? toolbar() : busy();
}
