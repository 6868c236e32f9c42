// list_demo: lists, step buttons, float fields, a slide control, a register
// and the number store in one dialog.
//
//   list_demo [--halten]
//
// A main sheet and over it the movable sheet "Querschnitt" with a register
// of three tabs:
//   "Geometrie"  the string list "Profil" (IPE 80 ... IPE 600 with
//                separators) with step buttons, the float field "Höhe" with
//                step buttons (0 ... 10 by 0.5), and "Breite" coupled to a
//                slide control (0 ... 10);
//   "Material"   a symbol list of hatches of two and three colour layers,
//                and a list of load kinds whose step buttons go only to the
//                variable (red) ones;
//   "Lasten"     the float field "Last" (right button: number store,
//                calculator) and a drawing with three visual numbers (a
//                click stores one in the number store).
// Every code the loop returns is printed; "bestätigen" or "abbrechen" end
// it, and then all values are printed in one line. With --halten the
// program then prints "Ende" and keeps its window until the next key.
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
#include <vector>

namespace {

const char* const k_strings[15] = {
    nullptr,
    "0",                // 1 kind: standard frame
    "QVE - Listendemo", // 2 title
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
    "ListDemoWindowSize",
};

void say(const std::string& cp850) {
    plat_write_message(stdout, cp850);
    std::fflush(stdout);
}

// ---- the values ----------------------------------------------------------------------------

const char* const k_profiles[] = {"IPE 80",  "IPE 100", "IPE 120", "IPE 140", "IPE 160",
                                  nullptr,   "IPE 180", "IPE 200", "IPE 220", "IPE 240",
                                  "IPE 270", "IPE 300", nullptr,   "IPE 330", "IPE 360",
                                  "IPE 400", "IPE 450", "IPE 500", "IPE 550", "IPE 600"};
constexpr int k_profile_count = sizeof k_profiles / sizeof k_profiles[0];
int g_profile = 0;
int g_hatch = 0;
int g_load_kind = 1;
double g_height = 2.0;
double g_width = 5.0;
double g_load = 0.0;
int g_tab = 0;

const char* const k_load_kinds[] = {"Eigengewicht", "Schnee", "Wind", "Nutzlast", "Erdbeben",
                                    "Temperatur"};
const bool k_variable[] = {false, true, false, true, true, false};

// Hatches, 24 x 16, three bytes a row: a frame, diagonals, a cross.
unsigned char g_frame[48], g_diagonal[48], g_cross[48], g_dots[48];

void make_hatches() {
    auto set = [](unsigned char* m, int x, int y) { m[y * 3 + x / 8] |= 0x80 >> (x % 8); };
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
            if (x == 0 || x == 23 || y == 0 || y == 15) set(g_frame, x, y);
            if (x > 0 && x < 23 && y > 0 && y < 15) {
                if ((x + y) % 5 == 0) set(g_diagonal, x, y);
                if ((x - y + 40) % 5 == 0) set(g_cross, x, y);
                if (x % 4 == 2 && y % 4 == 2) set(g_dots, x, y);
            }
        }
}

// The visual numbers of the drawing and their values.
const double k_drawn[3] = {12.5, 47.25, 3.75};

// ---- the sheets ----------------------------------------------------------------------------

// A page: its members and its labels (the register clears the page
// whenever it is drawn, so the labels are drawn with the page).
struct Label {
    int x, y;
    const char* text;
};
struct Page {
    std::vector<int> members;
    std::vector<Label> labels;
};
Page g_pages[3];
int g_tabs[3];
int g_drawing = -1;
int g_sx = 0, g_sy = 0;

void main_sheet() {
    Define_Prop_Sheet(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1, 0, 0, nullptr, 2, 0);
    Draw_Funny_Text_to_PS(20, 30, "Hauptblatt", 4096, 1);
    Activate_Prop_Sheet();
}

void label(int x, int y, const char* cp850) {
    int fg = 0;
    pxQFgc(&fg);
    pxFgc(BLACK_CI);
    Pop_RFont(0x1000);
    pxText(x, y + RFONT_Y0, cp850, int(std::strlen(cp850)));
    Push_RFont();
    pxFgc(fg);
}

void draw_drawing(int x, int y) {
    pxFgc(Nearest_RGB_Color(255, 255, 255));
    pxRect(x, y, x + 480, y + 180);
    pxFgc(BLACK_CI);
    pxLine(x + 40, y + 90, x + 440, y + 90);
    pxLine(x + 40, y + 91, x + 440, y + 91);
    for (int i = 0; i < 3; ++i) {
        int cx = x + 80 + 160 * i;
        pxLine(cx, y + 40, cx, y + 88);
        pxLine(cx - 4, y + 80, cx, y + 88);
        pxLine(cx + 4, y + 80, cx, y + 88);
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", k_drawn[i]);
        int w = int(std::strlen(text));
        label(cx - w * 4, y + 20, text);
    }
}

void querschnitt_sheet() {
    const int x = 100, y = 40;
    g_sx = x, g_sy = y;
    Define_Prop_Sheet(x, y, x + 560, y + 500, 1, 1, "Querschnitt", 40, 1);
    int reg = Add_Register_to_PS(x + 20, y + 40, x + 540, y + 420, y + 64);
    const char* captions[3] = {"Geometrie", "Material", "Lasten"};
    for (int i = 0; i < 3; ++i) {
        int tx = x + 24 + 110 * i;
        label(tx + 12, y + 46, captions[i]);
        g_tabs[i] = Add_Member_to_Register(reg, tx, tx + 100, 1, 21 + i);
    }
    // Geometrie
    Page& g = g_pages[0];
    g.labels.push_back({x + 40, y + 92, "Profil"});
    int profile = Add_Stringlist_to_PS(x + 150, y + 86, 1, 31, 10, 6, k_profile_count, &g_profile);
    for (const char* p : k_profiles)
        Fill_Stringlist_of_PS(profile, BLACK_CI, p ? p : STRING_LIST_SEPARATOR);
    Add_SingleStep_to_Stringlist(profile);
    g.members = {profile, profile + 1, profile + 2};
    g.labels.push_back({x + 40, y + 132, CP850("Höhe")});
    int height = Add_Float_to_PS(x + 150, y + 126, 8, "%8.2f", 1, 32, &g_height);
    Add_SingleStep_to_Float(height, 0.0, 0.5, 10.0);
    g.members.insert(g.members.end(), {height, height + 1, height + 2});
    g.labels.push_back({x + 40, y + 172, "Breite"});
    int width = Add_Float_to_PS(x + 150, y + 166, 8, "%8.2f", 1, 33, &g_width);
    int slide = Add_Slide_Control_to_PS(x + 150, y + 210, 1, 34, 1, x + 365, y + 221, 0.0, 10.0,
                                        &g_width, width);
    g.members.insert(g.members.end(), {width, slide});
    // Material
    Page& m = g_pages[1];
    m.labels.push_back({x + 40, y + 92, "Schraffur"});
    int hatch = Add_Symbollist_to_PS(x + 150, y + 86, 1, 41, 40, 24, 4, 22, 6, &g_hatch);
    PX_COLOR grey = Nearest_RGB_Color(128, 128, 128), blue = Nearest_RGB_Color(0, 0, 200),
             red = Nearest_RGB_Color(200, 0, 0);
    unsigned char* layers[4][2] = {
        {g_diagonal, nullptr}, {g_cross, nullptr}, {g_diagonal, g_cross}, {g_dots, g_cross}};
    PX_COLOR colours[4][2] = {{blue, 0}, {red, 0}, {blue, red}, {red, blue}};
    for (int i = 0; i < 4; ++i) {
        Fill_Symbollist_of_PS(hatch, 8, 3, 24, 16, 3, BLACK_CI, g_frame);
        for (int k = 0; k < 2; ++k)
            if (layers[i][k]) Add_Colored_Mask_to_Symbollist_of_PS(hatch, i, colours[i][k], layers[i][k]);
    }
    (void)grey;
    m.labels.push_back({x + 40, y + 142, CP850("Veränderlich")});
    int kinds = Add_Stringlist_to_PS(x + 150, y + 136, 1, 42, 12, 6, 6, &g_load_kind);
    for (int i = 0; i < 6; ++i) Fill_Stringlist_of_PS(kinds, k_variable[i] ? red : BLACK_CI, k_load_kinds[i]);
    Add_SingleStep_to_Stringlist(kinds);
    Set_Stringlist_SingleStep_ColorSelect(kinds, red);
    m.members = {hatch, kinds, kinds + 1, kinds + 2};
    // Lasten
    Page& l = g_pages[2];
    l.labels.push_back({x + 40, y + 92, "Last"});
    int load = Add_Float_to_PS(x + 150, y + 86, 10, "%10.3f", 1, 51, &g_load);
    g_drawing = Add_Escape_Area_to_PS(x + 40, y + 200, x + 520, y + 380, 1, 52);
    l.members = {load, g_drawing};
    Add_Single_Button_to_PS(x + 20, y + 450, 1, 1, CP850("bestätigen"), nullptr);
    Add_Single_Button_to_PS(x + 180, y + 450, 1, 2, "abbrechen", nullptr);
    Activate_Prop_Sheet();
}

void show_page(int tab) {
    g_tab = tab;
    if (tab == 2) {
        draw_drawing(g_sx + 40, g_sy + 200);
        Define_Visual_Number_Layer(3);
        for (int i = 0; i < 3; ++i) {
            int cx = g_sx + 40 + 80 + 160 * i;
            Add_Visual_Number(cx - 24, g_sy + 200 + 12, cx + 24, g_sy + 200 + 30, k_drawn[i]);
        }
    }
    for (const Label& l : g_pages[tab].labels) label(l.x, l.y, l.text);
    for (int i : g_pages[tab].members) Change_Activity_PS(i, 1);
    pxFlsh();
}

void leave_page() {
    if (g_tab == 2) Undefine_Visual_Number_Layer();
}

int dialog() {
    main_sheet();
    querschnitt_sheet();
    show_page(0);
    int code = 0;
    for (;;) {
        code = Edit_Prop_Sheet();
        char line[64];
        std::snprintf(line, sizeof line, "Code %d\n", code);
        say(line);
        if (code == 1 || code == 2) break;
        if (code >= 21 && code <= 23) {
            leave_page();
            show_page(code - 21);
        } else if (code == 52) {
            Search_and_Store_Visual_Number(M_XPOS, M_YPOS);
        }
        pxFlsh();
    }
    leave_page();
    Undefine_Prop_Sheet();
    Undefine_Prop_Sheet();
    pxFlsh();
    char line[256];
    std::snprintf(line, sizeof line,
                  "Profil=\"%s\" H\x94he=%.2f Breite=%.2f Schraffur=%d Lastart=\"%s\" Last=%.3f "
                  "Register=%d\n",
                  k_profiles[g_profile] ? k_profiles[g_profile] : "-", g_height, g_width, g_hatch,
                  k_load_kinds[g_load_kind], g_load, g_tab + 1);
    say(line);
    return code == 1 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    bool hold = argc == 2 && std::strcmp(argv[1], "--halten") == 0;
    if (argc > 2 || (argc == 2 && !hold)) {
        std::fprintf(stderr, "Aufruf: list_demo [--halten]\n");
        return 2;
    }
    QVESetClientStrings(k_strings, 15);
    if (Init_Grafik_Mode() != 0) {
        std::fprintf(stderr, "list_demo: Grafikmodus nicht erreichbar\n");
        return 1;
    }
    Init_RFont();
    Init_Mouse_Move_Restriction(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    BLACK_CI = Nearest_Color_Index(0, 0, 0);
    Init_Prop_Sheets();
    Set_Prop_Sheet_Screen_Base(0, 0, NPIXEL_X - 10, NPIXEL_Y - 10);
    make_hatches();
    for (int y = 0; y < NPIXEL_Y; y += 4) {
        pxFgc(0x20000000 | (70 + y / 8) << 16 | (80 + y / 10) << 8 | 60);
        pxRect(0, y, NPIXEL_X - 1, y + 3);
    }
    pxFlsh();
    say("Bereit\n");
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
