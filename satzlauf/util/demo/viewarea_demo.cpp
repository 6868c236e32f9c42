// viewarea_demo: the tool utilities as a program shows them.
//   viewarea_demo areas     a sheet with a view area holding every item type,
//                           enabled on the left, disabled on the right;
//                           each change and the end print the variables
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
#include "qveviewarea.h"
#include "treeview.h"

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

// ---- areas: every item type, enabled on the left, disabled on the right ----
int g_check[2] = {1, 1}, g_choice[2] = {2, 2}, g_hot = 0, g_click = 0, g_index[2] = {3, 3},
    g_picture[2] = {4, 4};
int g_on = 1, g_off = 0;
double g_number[2] = {12.5, 7.25};
char g_text[2][21] = {"Stahl S235", "Holz C24"};
char* g_edit[2] = {nullptr, nullptr};
SELECTOR_ENTRY g_entries[30];
std::string g_entry_texts[30];

// A small diamond for the tree-image item.
unsigned char g_diamond_bits[2 * 11];
RASTER_PICTURE g_diamond = {11, 11, 2, g_diamond_bits};
RASTER_PICTURE* g_diamond_layers[1] = {&g_diamond};
TREEVIEW_IMAGE g_diamond_image = {1, nullptr, 0, g_diamond_layers};

const unsigned char k_arrow_bits[] = {0x18, 0x3C, 0x7E, 0xFF, 0x18, 0x18, 0x18, 0x18};
VIEW_AREA_MASK g_arrow = {8, 8, k_arrow_bits, 1};

void draw_cross(int x1, int y1, int x2, int y2, void*) {
    pxFgc(Nearest_RGB_Color(200, 80, 0));
    pxLine(x1, y1, x2, y2);
    pxLine(x1, y2, x2, y1);
}

void print_areas() {
    std::string edit(g_edit[0]);
    for (char& c : edit)
        if (c == '\n') c = '|';
    char line[800];
    std::snprintf(line, sizeof line,
                  "Haken=%d Wahl=%d Heiss=%d Klick=%d Zahl=%.2f Text=\"%s\" Profil=%d Muster=%d "
                  "Feld=\"%s\"\n",
                  g_check[0], g_choice[0], g_hot, g_click, g_number[0], g_text[0], g_index[0],
                  g_picture[0], edit.c_str());
    plat_write_message(stdout, line);
    std::fflush(stdout);
}

int areas() {
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x)
            if (std::abs(x - 5) + std::abs(y - 5) <= 5)
                g_diamond_bits[y * 2 + x / 8] |= uint8_t(0x80 >> (x % 8));
    for (int i = 0; i < 30; ++i) {
        g_entry_texts[i] = "HEB " + std::to_string(100 + 20 * i);
        g_entries[i] = {Nearest_RGB_Color(i % 4 == 3 ? 190 : 0, 0, 0), g_entry_texts[i].c_str()};
    }
    g_edit[0] = Make_Edit_Buffer("Erste Zeile\nzweite Zeile, die so lang ist, dass sie umbrochen "
                                 "wird.\ndritte\nvierte\nf\x81nfte\n",
                                 400);
    g_edit[1] = Make_Edit_Buffer("gesperrt\n", 100);
    Define_Prop_Sheet(10, 10, 780, 585, 1, 0, "Ansichtsbereiche", 12, 0);
    const int escape = Add_Escape_Area_to_PS(20, 50, 743, 498, 1, 50);
    Set_Escape_Area_to_MouseMoveEvent(escape, 1);
    Add_Single_Button_to_PS(20, 545, 1, 99, "Ende", nullptr);
    const int a = Create_Scrollable_View_Area(20, 50, 760, 515, 1, 1);
    const PX_COLOR ink = Nearest_RGB_Color(0, 0, 0), blue = Nearest_RGB_Color(0, 60, 160);
    Add_View_Area_Text(a, 20, 25, "Alle Elemente: links bedienbar, rechts gesperrt",
                       0x1003 | VA_BOLD, ink, 0);
    Add_View_Area_Line(a, 20, 32, 700, 32, ink);
    Add_View_Area_Bitmap(a, "UComment.bmp", 20, 40, 81, 105, Nearest_RGB_Color(192, 192, 192));
    Add_View_Area_Painted_Item(a, 100, 45, 130, 75, nullptr, draw_cross);
    Add_View_Area_Mask(a, 150, 55, &g_arrow, blue);
    Add_View_Area_Rotated_Text(a, 190, 105, "gedreht", 0x1003, blue, 90);
    Add_View_Area_Rectangle(a, 220, 45, 300, 75, Nearest_RGB_Color(160, 210, 160));
    Add_View_Area_Hot_Rect(a, 220, 45, 300, 75, 12, &g_click);
    Set_Last_Hot_Rect_Tooltip(a, "Rechteck\nanklicken", 0x1000, ink, 0);
    Add_View_Area_Image(a, &g_diamond_image, 320, 50, 340, 70, blue);
    Add_View_Area_Hot_Text(a, 360, 60, "Auflager A", 0x1003, ink, 0,
                           Nearest_RGB_Color(255, 230, 120), 1, &g_hot);
    Add_View_Area_Marker(a, 1);
    int* enables[2] = {&g_on, &g_off};
    for (int c = 0; c < 2; ++c) {
        const int x = 40 + 360 * c;
        int* en = enables[c];
        Add_View_Area_Check_Item(a, x, 135, "Eigengewicht", 0x1003, ink, &g_check[c], en);
        Add_View_Area_Choice_Item(a, x, 160, "Platte", 0x1003, ink, 1, &g_choice[c], en);
        Add_View_Area_Choice_Item(a, x + 120, 160, "Balken", 0x1003, ink, 2, &g_choice[c], en);
        Add_View_Area_Number_Field(a, x + 80, 195, &g_number[c], "%8.2f", 0x1003, ink, en);
        if (c == 1) Set_Last_Field_Inactive_Text(a, "entf\x84llt");
        Add_View_Area_Text(a, x, 195, "Last", 0x1003, ink, 0);
        Add_View_Area_Text(a, x, 300, "Baustoff", 0x1003, ink, 0);
        Add_View_Area_Text_Field(a, x + 80, 300, g_text[c], 0x1003, ink, en);
        Set_Last_Text_Field_Length(a, 12);
        Add_View_Area_Text(a, x, 265, "Profil", 0x1003, ink, 0);
        Add_View_Area_Selector(a, x + 80, 265, g_entries, 0x1003, 10, 30, &g_index[c], en);
        // Its list fits neither above nor below: it is shortened.
        Add_View_Area_Text(a, x, 230, "Muster", 0x1003, ink, 0);
        Add_View_Area_Picture_Selector(a, x + 80, 218, "Schraffur.bmp", 40, 16, 12, 0,
                                       &g_picture[c], en);
        Add_View_Area_Bitmap_Button(a, x, 320, 36, 36, "Davod3.bmp", 72,
                                    Nearest_RGB_Color(192, 192, 192), 0, CP850("bestätigen"),
                                    18 + c, &g_click, en);
        Add_View_Area_Edit_Field(a, x, 370, x + 300, 450, g_edit[c], c == 0 ? 400 : 100, ink,
                                 Nearest_RGB_Color(255, 255, 255), 1, en);
    }
    // Below the visible rectangle: the area scrolls.
    Add_View_Area_Text(a, 40, 620, "Ende des Bereichs", 0x1003, ink, 0);
    Layout_Scrollable_View_Area(a);
    Activate_Prop_Sheet();
    pxFlsh();
    std::printf("Bereit\n");
    std::fflush(stdout);
    for (;;) {
        const int code = Edit_Prop_Sheet();
        if (code == 99 || code < 0) break;
        if (code == 50 && Edit_Scrollable_View_Area(a)) print_areas();
        pxFlsh();
    }
    print_areas();
    Delete_Scrollable_View_Area(a);
    Undefine_Prop_Sheet();
    std::free(g_edit[0]);
    std::free(g_edit[1]);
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
    if (!(argc == 2 && (mode == "areas" || mode == "toolbar" || mode == "busy")) &&
        !(argc == 3 && mode == "comment")) {
        std::fprintf(stderr, "Aufruf: viewarea_demo areas|toolbar|busy|comment AUSGABE.KVL\n");
        return 2;
    }
    Init_Tool_Runtime();
    // The comment sheet needs a larger window than the toolbar.
    const char* strings[15];
    std::memcpy(strings, k_strings, sizeof strings);
    if (mode == "comment" || mode == "areas") strings[3] = "800", strings[4] = "600";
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
    if (mode == "areas") return areas();
    return mode == "toolbar" ? toolbar() : busy();
}
