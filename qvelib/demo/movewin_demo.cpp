// movewin_demo: three movable windows over a drawn background.
//
//   movewin_demo [--style 0|1] [--animate]
//
//   "Bauteil"  an attached sheet with the buttons "Rechnen" (code 1) and
//              "Zeichnen" (code 2) and a text; no panel form, so it folds
//              into a panel at the mouse on a double click;
//   "Lasten"   a window with a labelled panel form, opened at the start;
//   picture    a window with a picture panel (picture and mask).
// The mouse drags and folds them (Check_Move_Wins). Keys: h hides all
// windows, r repairs them, x cuts a rectangle out of the windows, draws
// into it and repairs; q removes all windows, prints "Ende" and ends with
// the next key. Reposition calls ("Fenster 2: Grund 1 Flag 1 bei 230 170")
// and the sheet function's calls ("Blatt: Code 1 Grenzen 800 600 800 600",
// the frame's size limits while it runs) are printed.
#include "qvefont.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvekeys.h"
#include "qvemouse.h"
#include "qvemovewin.h"
#include "qvepx.h"
#include "qvesheet.h"

#include "plat/text.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* const k_strings[15] = {
    nullptr,
    "0",                    // 1 kind: standard frame
    "QVE - Schiebefenster", // 2 title
    "800",                  // 3 client width
    "600",                  // 4 client height
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "0x1", // 13 close box on
    "MoveWinDemoWindowSize",
};

void say(const char* format, ...) {
    char line[160];
    va_list a;
    va_start(a, format);
    std::vsnprintf(line, sizeof line, format, a);
    va_end(a);
    plat_write_message(stdout, line);
    std::fflush(stdout);
}

int g_ids[3];

// A 16 x 16 beam section and the light inside of it.
const unsigned char k_beam[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x80, 0x01, 0x80,
                                  0x01, 0x80, 0x01, 0x80, 0x01, 0x80, 0x01, 0x80,
                                  0x01, 0x80, 0x01, 0x80, 0x01, 0x80, 0x01, 0x80,
                                  0x01, 0x80, 0x01, 0x80, 0xFF, 0xFF, 0xFF, 0xFF};
const unsigned char k_beam_mask[32] = {0x00, 0x00, 0x00, 0x00, 0x7F, 0xFE, 0x07, 0xE0,
                                       0x03, 0xC0, 0x03, 0xC0, 0x03, 0xC0, 0x03, 0xC0,
                                       0x03, 0xC0, 0x03, 0xC0, 0x03, 0xC0, 0x03, 0xC0,
                                       0x07, 0xE0, 0x7F, 0xFE, 0x00, 0x00, 0x00, 0x00};

struct Placed {
    int x1, y1, x2, y2;
};
const Placed k_places[3] = {{60, 60, 339, 239}, {200, 150, 479, 329}, {380, 100, 619, 279}};

void text(int x, int y, PX_COLOR colour, const char* s) {
    pxFgc(colour);
    pxText(x, y, s, int(std::strlen(s)));
}

void background() {
    pxFgc(Nearest_RGB_Color(210, 220, 235));
    pxRect(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    pxFgc(Nearest_RGB_Color(160, 175, 200));
    for (int x = 0; x < NPIXEL_X; x += 40) pxLine(x, 0, x, NPIXEL_Y - 1);
    for (int y = 0; y < NPIXEL_Y; y += 40) pxLine(0, y, NPIXEL_X - 1, y);
    Pop_RFont(0x1001);
    text(20, NPIXEL_Y - 20, Nearest_RGB_Color(40, 50, 90), "Hintergrund der Schiebefenster");
    Push_RFont();
}

// The inside of a window without sheet, as its program draws it.
void inside(int k, const char* line1, const char* line2) {
    const Placed& p = k_places[k];
    int top = p.y1 + (Get_Move_Win_Style() == 1 ? 9 : 0);
    pxFgc(Nearest_RGB_Color(250, 250, 240));
    pxRect(p.x1 + 7, top + 7, p.x2 - 7, p.y2 - 7);
    Pop_RFont(0x1001);
    text(p.x1 + 16, top + 30, Nearest_RGB_Color(0, 0, 120), line1);
    text(p.x1 + 16, top + 50, Nearest_RGB_Color(120, 0, 0), line2);
    Push_RFont();
}

void open_window(int k, const char* line1, const char* line2) {
    const Placed& p = k_places[k];
    Set_Move_Win_Start_Position(g_ids[k], p.x1, p.y1, p.x2, p.y2);
    inside(k, line1, line2);
    Activate_Move_Win(g_ids[k]);
}

void first_open_loads() { open_window(1, "Lasten", CP850("g = 5,0 kN/m  q = 3,5 kN/m")); }
void first_open_picture() { open_window(2, "Querschnitt", "HEA 200, S 235"); }
void content_loads() { say("Inhalt Lasten\n"); }

void sheet_function(int code) {
    int a = 0, b = 0, c = 0, d = 0;
    QVEGetMinMaxSize(&a, &b, &c, &d);
    say("Blatt: Code %d Grenzen %d %d %d %d\n", code, a, b, c, d);
}

template <int K> void moved(int reason, int flag, int x, int y) {
    say("Fenster %d: Grund %d Flag %d bei %d %d\n", K + 1, reason, flag, x, y);
}

void windows() {
    static char remark[] = "Bauteil B 12";
    g_ids[0] = Define_Move_Win("Bauteil", nullptr, nullptr);
    Set_Move_Win_Header_String(g_ids[0], "Bauteil");
    const Placed& p = k_places[0];
    Set_Move_Win_Start_Position(g_ids[0], p.x1, p.y1, p.x2, p.y2);
    Set_Move_Win_to_Prop_Sheet(g_ids[0], 6, sheet_function);
    int top = p.y1 + (Get_Move_Win_Style() == 1 ? 9 : 0);
    Add_Info_to_PS(p.x1 + 20, top + 30, 1, -1, remark);
    Add_Single_Button_to_PS(p.x1 + 20, top + 50, 1, 1, "Rechnen", nullptr);
    Add_Single_Button_to_PS(p.x1 + 20, top + 80, 1, 2, "Zeichnen", nullptr);
    Activate_Move_Win(g_ids[0]);
    Set_Move_Win_ReposMessageFunction(g_ids[0], moved<0>);

    g_ids[1] = Define_Move_Win("Lasten", nullptr, nullptr);
    Set_Move_Win_Header_String(g_ids[1], "Lasten");
    Set_Move_Win_Panel_Control(g_ids[1], 660, 30, first_open_loads, content_loads);
    Show_Move_Win(g_ids[1]);
    Set_Move_Win_ReposMessageFunction(g_ids[1], moved<1>);

    static const MOVE_WIN_PICTURE picture = {16, 16, 2, k_beam};
    static const MOVE_WIN_PICTURE mask = {16, 16, 2, k_beam_mask};
    g_ids[2] = Define_Move_Win("", &picture, &mask);
    Set_Move_Win_Header_String(g_ids[2], "Querschnitt");
    Set_Move_Win_Panel_Control(g_ids[2], 660, 80, first_open_picture, nullptr);
    Show_Move_Win(g_ids[2]);
    Set_Move_Win_ReposMessageFunction(g_ids[2], moved<2>);
}

void cut_out() {
    const int x1 = 150, y1 = 120, x2 = 449, y2 = 259;
    Hide_Move_Wins_by_Rectangle(x1, y1, x2, y2);
    pxFgc(Nearest_RGB_Color(255, 230, 200));
    pxRect(x1, y1, x2, y2);
    Pop_RFont(0x1001);
    text(x1 + 10, y1 + 20, Nearest_RGB_Color(90, 40, 0), "Neu gezeichnet");
    Push_RFont();
    pxFlsh();
    Repair_Destroyed_Move_Wins();
}

int run() {
    QVE_MESSAGE rec;
    InitQVEMessage(&rec);
    for (;;) {
        pxFlsh();
        unsigned r = GetQVEMessage(QVE_LEFT_DOWN | QVE_KEY_REMOVE, &rec);
        if (r & QVE_LOOP_ENDED) return 1;
        if (r & QVE_LEFT_DOWN) {
            UnGet_Mouse_Event();
            if (!Check_Move_Wins()) {
                // A press outside every window: wait for its release.
                InitQVEMessage(&rec);
                if (GetQVEMessage(QVE_LEFT_UP, &rec) & QVE_LOOP_ENDED) return 1;
            }
            InitQVEMessage(&rec);
            continue;
        }
        switch (rec.key) {
        case 'h':
            Hide_All_Move_Wins();
            say("versteckt\n");
            break;
        case 'r':
            Repair_Destroyed_Move_Wins();
            say("repariert\n");
            break;
        case 'x':
            cut_out();
            say("ausgeschnitten\n");
            break;
        case 'q':
            Exit_Move_Wins();
            pxFlsh();
            say("Ende\n");
            InitQVEMessage(&rec);
            GetQVEMessage(QVE_KEY_REMOVE, &rec);
            return 0;
        default:
            break;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    int style = 0;
    bool animate = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--style") == 0 && i + 1 < argc &&
            (std::strcmp(argv[i + 1], "0") == 0 || std::strcmp(argv[i + 1], "1") == 0)) {
            style = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--animate") == 0) {
            animate = true;
        } else {
            std::fprintf(stderr, "Aufruf: movewin_demo [--style 0|1] [--animate]\n");
            return 2;
        }
    }
    QVESetClientStrings(k_strings, 15);
    if (Init_Grafik_Mode() != 0) {
        std::fprintf(stderr, "movewin_demo: Grafikmodus nicht erreichbar\n");
        return 1;
    }
    Init_RFont();
    Init_Mouse_Move_Restriction(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    BLACK_CI = Nearest_Color_Index(0, 0, 0);
    Init_Prop_Sheets();
    Set_Prop_Sheet_Screen_Base(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    background();
    pxFlsh();
    Init_Move_Wins();
    Set_Move_Win_Style(style);
    Set_Move_Win_Animation(animate ? 1 : 0);
    windows();
    pxFlsh();
    say("Bereit\n");
    int code = run();
    Exit_Prop_Sheets();
    Exit_Grafik_Mode();
    return code;
}
