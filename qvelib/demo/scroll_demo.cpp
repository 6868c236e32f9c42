// scroll_demo: scrollable areas with sliders, the wheel and panning.
//
//   scroll_demo [--halten] [--ohne-shift]
//
// One sheet over the whole window:
//   "Plan"   an area of 400 x 300 onto a plan of 2000 x 2000 pixels (a grid
//            with its coordinates every 100 pixels), drawn while it is
//            moved, with a vertical and a horizontal slider (10 pixels an
//            arrow step); dragging the plan pans it;
//   "Liste"  an area of 300 x 200 onto 2000 pixels of numbered lines with a
//            vertical slider only, drawn once a move ends; a click returns
//            its code 20, Shift-drag pans it (unless --ohne-shift), and the
//            wheel at its ends returns 21 (top) or 22 (bottom);
//   "Ende"   ends the demo (code 99).
// Every drawing call ("Plan: Modus 0 Ursprung 50 0") and every code the
// sheet returns ("Code 20") is printed. With --halten the program prints
// "Ende" and keeps its window until the next key.
#include "qvefont.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvekeys.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"

#include "plat/text.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char* const k_strings[15] = {
    nullptr,
    "0",                // 1 kind: standard frame
    "QVE - Rolldemo",   // 2 title
    "800",              // 3 client width
    "600",              // 4 client height
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "0x1", // 13 close box on
    "ScrollDemoWindowSize",
};

void say(const std::string& cp850) {
    plat_write_message(stdout, cp850);
    std::fflush(stdout);
}

void said_call(const char* who, int mode, int x, int y) {
    char line[80];
    std::snprintf(line, sizeof line, "%s: Modus %d Ursprung %d %d\n", who, mode, x, y);
    say(line);
}

PX_COLOR g_white, g_thin, g_thick, g_text;

// The plan: a thin line every 50 pixels, a thick one every 100 with the
// coordinates of its crossings.
int draw_plan(int mode, int ox, int oy, int x1, int y1, int x2, int y2, intptr_t) {
    said_call("Plan", mode, ox, oy);
    int v[4];
    pxQVwp(&v[0], &v[1], &v[2], &v[3]);
    pxView(x1, y1, x2, y2);
    pxFgc(g_white);
    pxRect(x1, y1, x2, y2);
    int w = x2 - x1, h = y2 - y1;
    for (int p = (ox / 50) * 50; p <= ox + w; p += 50) {
        pxFgc(p % 100 ? g_thin : g_thick);
        pxLine(x1 + p - ox, y1, x1 + p - ox, y2);
    }
    for (int p = (oy / 50) * 50; p <= oy + h; p += 50) {
        pxFgc(p % 100 ? g_thin : g_thick);
        pxLine(x1, y1 + p - oy, x2, y1 + p - oy);
    }
    pxFgc(g_text);
    Pop_RFont(0);
    for (int px = (ox / 100) * 100; px <= ox + w; px += 100)
        for (int py = (oy / 100) * 100; py <= oy + h; py += 100) {
            char t[24];
            int n = std::snprintf(t, sizeof t, "%d,%d", px, py);
            pxText(x1 + px - ox + 3, y1 + py - oy + 12, t, n);
        }
    Push_RFont();
    pxView(v[0], v[1], v[2], v[3]);
    return 0;
}

// The list: a numbered line every 20 pixels.
int draw_list(int mode, int ox, int oy, int x1, int y1, int x2, int y2, intptr_t) {
    said_call("Liste", mode, ox, oy);
    int v[4];
    pxQVwp(&v[0], &v[1], &v[2], &v[3]);
    pxView(x1, y1, x2, y2);
    pxFgc(g_white);
    pxRect(x1, y1, x2, y2);
    Pop_RFont(0);
    for (int line = oy / 20; line * 20 <= oy + (y2 - y1); ++line) {
        int top = y1 + line * 20 - oy;
        pxFgc(line % 2 ? g_white : Nearest_RGB_Color(235, 240, 250));
        pxRect(x1, top, x2, top + 19);
        pxFgc(g_text);
        char t[32];
        int n = std::snprintf(t, sizeof t, "Zeile %d", line + 1);
        pxText(x1 + 8 - ox, top + 14, t, n);
    }
    Push_RFont();
    pxView(v[0], v[1], v[2], v[3]);
    return 0;
}

int dialog() {
    Define_Prop_Sheet(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1, 0, 0, nullptr, 10, 0);
    Draw_Funny_Text_to_PS(20, 28, "Plan", 4096, 1);
    Draw_Funny_Text_to_PS(470, 28, "Liste", 4096, 1);
    int plan = Add_Scrollable_Area_to_PS(20, 40, 419, 339, 1, 0, 2000, 2000, draw_plan, 0, 1);
    Add_VSlider_to_Scrollable_Area(plan, 2, 10, 1, 0);
    Add_HSlider_to_Scrollable_Area(plan, 2, 10, 1, 0);
    int list = Add_Scrollable_Area_to_PS(470, 40, 769, 239, 1, 20, 300, 2000, draw_list, 0, 0);
    Add_VSlider_to_Scrollable_Area(list, 2, 20, 1, 0);
    Add_Scroll_Limits_Events_to_Scrollable_Area(list, 22, 21);
    Add_Single_Button_to_PS(20, 500, 1, 99, "Ende", nullptr);
    Activate_Prop_Sheet();
    pxFlsh();
    say("Bereit\n");
    int code = 0;
    do {
        code = Edit_Prop_Sheet();
        char line[32];
        std::snprintf(line, sizeof line, "Code %d\n", code);
        say(line);
        pxFlsh();
    } while (code != 99);
    Undefine_Prop_Sheet();
    pxFlsh();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    bool hold = false, shift = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--halten") == 0) {
            hold = true;
        } else if (std::strcmp(argv[i], "--ohne-shift") == 0) {
            shift = false;
        } else {
            std::fprintf(stderr, "Aufruf: scroll_demo [--halten] [--ohne-shift]\n");
            return 2;
        }
    }
    QVESetClientStrings(k_strings, 15);
    if (Init_Grafik_Mode() != 0) {
        std::fprintf(stderr, "scroll_demo: Grafikmodus nicht erreichbar\n");
        return 1;
    }
    Init_RFont();
    Init_Mouse_Move_Restriction(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    BLACK_CI = Nearest_Color_Index(0, 0, 0);
    g_white = Nearest_RGB_Color(255, 255, 255);
    g_thin = Nearest_RGB_Color(200, 210, 230);
    g_thick = Nearest_RGB_Color(90, 110, 160);
    g_text = Nearest_RGB_Color(30, 30, 30);
    Set_MouseWheel_Activity(1);
    msSetMouseShiftLeftScrollActivity(shift ? 1 : 0);
    Init_Prop_Sheets();
    Set_Prop_Sheet_Screen_Base(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    int code = dialog();
    if (hold) {
        say("Ende\n");
        QVE_MESSAGE rec;
        InitQVEMessage(&rec);
        GetQVEMessage(QVE_KEY_REMOVE, &rec);
    }
    Exit_Prop_Sheets();
    Exit_Grafik_Mode();
    return code;
}
