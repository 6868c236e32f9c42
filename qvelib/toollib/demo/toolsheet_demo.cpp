// toolsheet_demo: a tool program's sheet with one scrollable view area
// that holds every kind of item.
//
//   toolsheet_demo [--halten]
//
// The area (larger than its rectangle, with both sliders) shows texts in
// their styles, lines, a bitmap, a user-drawn item, a mask, a turned text,
// check items (two of them with image lists), radio items, hot texts, a
// number field and a disabled one with its second text, filled and hot
// rectangles (with a hover text and a cursor), a tree image, a text field,
// a 40-entry selector, a picture selector, two bitmap buttons and a
// multi-line edit field of at most 300 characters; Enter over the area sets
// the click value 77 when the user's Enter short key is on (the setting
// "UseSheetOkShortKey"). It starts as a tool program does
// (Init_Window_Library_Link). "Ende" ends the demo and
// prints the variables. Its picture strips are drawn by the program into a
// private folder below TEMP, which it removes again.
#include "qveviewarea.h"

#include "qvefont.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvekeys.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qvetoolutil.h"
#include "treeview.h"

#include "plat/env.h"
#include "plat/text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char* const k_strings[15] = {
    nullptr,
    "0",                      // 1 kind: standard frame
    "QVE - Werkzeugblatt",    // 2 title
    "800",                    // 3 client width
    "600",                    // 4 client height
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "0x1", // 13 close box on
    "ToolSheetDemoWindowSize",
};

constexpr int kAreaCode = 50, kEndCode = 99;

void say(const std::string& cp850) {
    plat_write_message(stdout, cp850);
    std::fflush(stdout);
}

// ---- Picture strips ------------------------------------------------------------------
// An uncompressed 24-bit BMP of w x h pixels from a colour function.
template <class F> bool write_bmp(const std::string& path, int w, int h, F colour) {
    int row = (w * 3 + 3) & ~3;
    std::vector<unsigned char> data(size_t(54 + row * h), 0);
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) data[size_t(at + i)] = uint8_t(v >> (8 * i));
    };
    data[0] = 'B';
    data[1] = 'M';
    put32(2, uint32_t(data.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    data[26] = 1;
    data[28] = 24;
    put32(34, uint32_t(row * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t c = colour(x, y);
            size_t at = size_t(54 + (h - 1 - y) * row + x * 3);
            data[at] = uint8_t(c);
            data[at + 1] = uint8_t(c >> 8);
            data[at + 2] = uint8_t(c >> 16);
        }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    return bool(out);
}

// Two buttons of 36 x 36, each a row of four cells (disabled, normal, under
// the mouse, pressed), white around a square or a triangle.
uint32_t button_pixel(int x, int y) {
    int column = x / 36, row = y / 36, cx = x % 36, cy = y % 36;
    static const uint32_t faces[4] = {0xA0A0A0, 0x3060C0, 0x40A0F0, 0x203080};
    bool inside = row == 0 ? (cx >= 6 && cx < 30 && cy >= 6 && cy < 30)
                           : (cy >= 6 && cy < 30 && cx >= 18 - (cy - 6) / 2 && cx <= 18 + (cy - 6) / 2);
    return inside ? faces[column] : 0xFFFFFF;
}

// Six line styles of 40 x 16 (column 0 enabled, column 1 grey).
uint32_t style_pixel(int x, int y) {
    int column = x / 40, k = y / 16, cx = x % 40, cy = y % 16;
    bool on = cy >= 7 && cy <= 8 && ((cx / (k + 1)) % 2 == 0 || k == 0);
    if (!on) return 0xFFFFFF;
    return column == 0 ? 0x000000 : 0xA0A0A0;
}

// ---- Variables -----------------------------------------------------------------------
int g_check[3] = {1, 0, 1};
int g_radio = 2;
int g_hot = 0;
int g_click = 0;
double g_number = 12.5;
double g_fixed = 3.0;
int g_on = 1, g_off = 0;
char g_text[21] = "Stahlbeton C30/37   ";
int g_selector = 7;
int g_picture = 1;
char* g_edit = nullptr;
SELECTOR_ENTRY g_entries[40];
std::string g_entry_texts[40];

// A 13 x 13 check image: a box, and a cross when on.
unsigned char g_box_bits[26], g_cross_bits[26];
RASTER_PICTURE g_box = {13, 13, 2, g_box_bits}, g_cross = {13, 13, 2, g_cross_bits};
RASTER_PICTURE* g_on_layers[2] = {&g_box, &g_cross};
RASTER_PICTURE* g_off_layers[1] = {&g_box};
int32_t g_on_colours[2] = {-1, 0x20000000 | 200};
TREEVIEW_IMAGE g_image_on = {2, g_on_colours, 0, g_on_layers};
TREEVIEW_IMAGE g_image_off = {1, nullptr, 0, g_off_layers};

void make_images() {
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 13; ++x) {
            bool edge = x == 0 || y == 0 || x == 12 || y == 12;
            bool cross = (x == y || x == 12 - y) && x > 2 && x < 10;
            if (edge) g_box_bits[y * 2 + x / 8] |= uint8_t(0x80 >> (x % 8));
            if (cross) g_cross_bits[y * 2 + x / 8] |= uint8_t(0x80 >> (x % 8));
        }
}

// A small drawing of the user item: a filled circle.
void draw_user(int x1, int y1, int x2, int y2, void*) {
    pxFgc(Nearest_RGB_Color(230, 120, 30));
    pxCrcl((x1 + x2) / 2, (y1 + y2) / 2, (x2 - x1) / 2);
}

const unsigned char k_mask_bits[] = {0xFF, 0xFF, 0x81, 0x81, 0xBD, 0x81, 0xBD, 0x81,
                                     0xBD, 0x81, 0x81, 0x81, 0xFF, 0xFF, 0x00, 0x00};
VIEW_AREA_MASK g_mask = {16, 8, k_mask_bits, 2};

int build_area(const std::string& buttons, const std::string& styles) {
    int a = Create_View_Area(60, 80, 660, 480, 1, 1);
    PX_COLOR ink = Nearest_Color_Index(0, 0, 0), blue = Nearest_RGB_Color(0, 60, 160),
             red = Nearest_RGB_Color(190, 0, 0);
    Add_Text_to_View_Area(a, 20, 30, "Werkzeugblatt mit allen Elementen", 0x10000 | 0x1003, ink, 0);
    Add_Text_to_View_Area(a, 20, 50, "weicher Schatten", 0x20000 | 0x1003, blue, 0);
    Add_Text_to_View_Area(a, 200, 50, "leichter Schatten", 0x40000 | 0x1003, blue, 0);
    Add_Text_to_View_Area(a, 560, 50, CP850("rechtsbündig"), 0x1003, ink, 1);
    Add_Line_to_View_Area(a, 20, 60, 700, 60, ink);
    Add_Check_Item_to_View_Area(a, 40, 85, "Eigengewicht", 0x1003, ink, &g_check[0], &g_on);
    Add_Check_Item_to_View_Area(a, 40, 105, "Schnee", 0x1003, ink, &g_check[1], &g_on);
    Set_View_Area_Item_Images(a, &g_image_on, &g_image_off);
    Add_Check_Item_to_View_Area(a, 40, 125, "Wind (gesperrt)", 0x1003, ink, &g_check[2], &g_off);
    Set_View_Area_Item_Images(a, &g_image_on, &g_image_off);
    for (int i = 0; i < 3; ++i) {
        static const char* const k_kinds[3] = {"Platte", "Balken", "Scheibe"};
        Add_View_Area_Choice_Item(a, 220, 85 + 20 * i, k_kinds[i], 0x1003, ink, i + 1, &g_radio, &g_on);
    }
    Add_View_Area_Hot_Text(a, 380, 85, "Bauteil A", 0x1003, ink, 0, Nearest_RGB_Color(255, 230, 120), 1, &g_hot);
    Add_View_Area_Hot_Text(a, 380, 105, "Bauteil B", 0x1003, ink, 0, Nearest_RGB_Color(255, 230, 120), 2, &g_hot);
    Add_Text_to_View_Area(a, 40, 165, "Last [kN/m]", 0x1003, ink, 0);
    Add_View_Area_Number_Field(a, 160, 165, &g_number, "%8.2f", 0x1003, ink, &g_on);
    Add_Text_to_View_Area(a, 300, 165, "fest", 0x1003, ink, 0);
    Add_View_Area_Number_Field(a, 360, 165, &g_fixed, "%8.2f", 0x1003, ink, &g_off);
    Set_Last_Field_Inactive_Text(a, "entf\x84llt");
    Add_Text_to_View_Area(a, 40, 200, "Baustoff", 0x1003, ink, 0);
    Add_View_Area_Text_Field(a, 160, 200, g_text, 0x1003, ink, &g_on);
    Set_Last_Text_Field_Length(a, 14);
    Add_Text_to_View_Area(a, 40, 235, "Profil", 0x1003, ink, 0);
    Add_Selector_to_View_Area(a, 160, 235, g_entries, 0x1003, 12, 40, &g_selector, &g_on);
    Add_Text_to_View_Area(a, 40, 265, "Linie", 0x1003, ink, 0);
    Add_View_Area_Picture_Selector(a, 160, 255, styles.c_str(), 40, 16, 6, 0, &g_picture, &g_on);
    Add_Bitmap_Button_to_View_Area(a, 40, 290, 36, 36, buttons.c_str(), 0, 0xFFFFFF, 0,
                                   "Rechteck\nzeichnen", 11, &g_click, &g_on);
    Add_Bitmap_Button_to_View_Area(a, 90, 290, 36, 36, buttons.c_str(), 36, 0xFFFFFF, 0,
                                   "Dreieck", 12, &g_click, &g_on);
    Add_Rect_to_View_Area(a, 150, 295, 230, 320, Nearest_RGB_Color(120, 200, 120));
    Add_Hot_Rect_to_View_Area(a, 150, 295, 230, 320, 13, &g_click);
    Set_Last_Hot_Rect_Tooltip(a, "Feld anklicken", 0x1000, ink, 0);
    Set_Last_Hot_Rect_Cursor(a, 2);
    Add_User_Item_to_View_Area(a, 250, 290, 280, 320, nullptr, draw_user);
    Add_View_Area_Mask(a, 300, 300, &g_mask, red);
    Add_View_Area_Image(a, &g_image_on, 330, 295, 350, 315, ink);
    Add_View_Area_Rotated_Text(a, 690, 330, "gedreht", 0x1003, ink, 270);
    Add_View_Area_Marker(a, 1);
    Add_Text_to_View_Area(a, 40, 350, "Bemerkung", 0x1003, ink, 0);
    Add_Edit_Field_to_View_Area(a, 40, 360, 400, 460, g_edit, 300, ink, Nearest_RGB_Color(255, 255, 255), 1, &g_on);
    Add_View_Area_Bitmap(a, buttons.c_str(), 450, 360, 594, 431, 0xFFFFFF);
    // With the user's Enter short key on, Enter over the area is a click
    // value of its own.
    Set_View_Area_Enter_Key(a, 77, &g_click);
    return a;
}

void print_variables() {
    char line[1024];
    std::string edit(g_edit);
    for (char& c : edit)
        if (c == '\n') c = '|';
    std::snprintf(line, sizeof line,
                  "Pruefung=%d %d %d Art=%d Bauteil=%d Klick=%d Last=%.2f Baustoff=\"%s\" "
                  "Profil=%d Linie=%d Bemerkung=\"%s\"\n",
                  g_check[0], g_check[1], g_check[2], g_radio, g_hot, g_click, g_number, g_text,
                  g_selector, g_picture, edit.c_str());
    say(line);
}

} // namespace

int main(int argc, char** argv) {
    bool hold = argc == 2 && std::strcmp(argv[1], "--halten") == 0;
    if (argc > 2 || (argc == 2 && !hold)) {
        std::fprintf(stderr, "Aufruf: toolsheet_demo [--halten]\n");
        return 2;
    }
    std::string temp;
    if (!plat_env_get("TEMP", temp) || temp.empty()) temp = "/tmp";
    std::string folder = temp + "/toolsheet-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    std::string buttons = folder + "/knoepfe.bmp", styles = folder + "/linien.bmp";
    write_bmp(buttons, 144, 72, button_pixel);
    write_bmp(styles, 80, 96, style_pixel);
    g_edit = Make_Edit_Buffer("Zeile eins\nein etwas l\x84ngerer Text, der umbrochen wird.\n", 300);
    for (int i = 0; i < 40; ++i) {
        g_entry_texts[i] = "IPE " + std::to_string(80 + 20 * i);
        g_entries[i] = {i % 5 == 4 ? 0x20000000 | 200 : 0x20000000, g_entry_texts[i].c_str()};
    }
    make_images();

    // A tool program: its stdio to the window library, the wheel on.
    Init_Window_Library_Link();
    QVESetClientStrings(k_strings, 15);
    if (Init_Grafik_Mode() != 0) {
        std::fprintf(stderr, "toolsheet_demo: Grafikmodus nicht erreichbar\n");
        return 1;
    }
    Init_RFont();
    Init_Mouse_Move_Restriction(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    BLACK_CI = Nearest_Color_Index(0, 0, 0);
    Init_Prop_Sheets();
    Set_Prop_Sheet_Screen_Base(0, 0, NPIXEL_X - 10, NPIXEL_Y - 10);
    Define_Prop_Sheet(40, 40, 700, 560, 1, 0, "Werkzeugblatt", 40, 0);
    int area = build_area(buttons, styles);
    int escape = Add_Escape_Area_to_PS(60, 80, 643, 463, 1, kAreaCode);
    Set_Escape_Area_to_MouseMoveEvent(escape, 1);
    Add_Single_Button_to_PS(60, 510, 1, kEndCode, "Ende", nullptr);
    Activate_Prop_Sheet();
    Update_View_Area(area);
    pxFlsh();
    say("Bereit\n");
    for (;;) {
        int code = Edit_Prop_Sheet();
        if (code == kEndCode || code < 0) break;
        if (code == kAreaCode && Handle_View_Area_Events(area)) print_variables();
        pxFlsh();
    }
    print_variables();
    Remove_View_Area(area);
    Undefine_Prop_Sheet();
    if (hold) {
        say("Ende\n");
        QVE_MESSAGE rec;
        InitQVEMessage(&rec);
        GetQVEMessage(QVE_KEY_REMOVE, &rec);
    }
    Exit_Prop_Sheets();
    Exit_Grafik_Mode();
    std::free(g_edit);
    std::filesystem::remove_all(folder);
    return 0;
}
