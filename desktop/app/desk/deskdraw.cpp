// Drawing the desk: the desktop's palette and display settings, one desk
// object with its symbol, frame, label and marks, and the redraws of the
// desk area.
#include "deskdraw.h"
#include "deskindex.h"

#include "deskconf.h"
#include "deskplace.h"
#include "start/deskstart.h"
#include "deskview.h"
#include "progreg.h"
#include "start/startchecks.h"

#include "plat/path.h"
#include "qveballs.h"
#include "qvebusy.h"
#include "qvecalc.h"
#include "qveenv.h"
#include "qvefont.h"
#include "qvegraf.h"
#include "qvemenu.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qvetext.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

DESK_DISPLAY_SETTINGS Desk_Display_Settings = {9, 0, 1, 120, 3, 0, 0};
DESK_DRAW_HOOKS Desk_Draw_Hooks = {nullptr, nullptr};
long Desk_Size_Scans = 0;

namespace {

// ---- Marks ------------------------------------------------------------------------------
// Each mark is a few single-colour layers of 32 x 32 pixels (rows of four
// bytes, most significant bit leftmost), drawn in order so that later
// layers lie on earlier ones. The pictures are drawn once, at first use.

struct MarkBits {
    unsigned char b[128] = {};
    void set(int x, int y) {
        if (x >= 0 && y >= 0 && x < 32 && y < 32)
            b[y * 4 + x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
    }
    void box(int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                set(x, y);
    }
    void disc(int cx, int cy, int r) {
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x)
                if (x * x + y * y <= r * r + r / 2) set(cx + x, cy + y);
    }
    void ring(int cx, int cy, int r, int thick) {
        const int inner = r - thick;
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x) {
                const int d = x * x + y * y;
                if (d <= r * r + r / 2 && d > inner * inner + inner / 2) set(cx + x, cy + y);
            }
    }
    void line(int x0, int y0, int x1, int y1, int thick = 1) {
        const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= n; ++i) {
            const int x = n ? x0 + (x1 - x0) * i / n : x0, y = n ? y0 + (y1 - y0) * i / n : y0;
            for (int dy = 0; dy < thick; ++dy)
                for (int dx = 0; dx < thick; ++dx)
                    set(x + dx, y + dy);
        }
    }
    // A filled triangle with its apex at (cx, top) and its base on `bottom`
    // from cx - half to cx + half.
    void triangle(int cx, int top, int bottom, int half) {
        for (int y = top; y <= bottom; ++y) {
            const int w = (y - top) * half / std::max(1, bottom - top);
            for (int x = cx - w; x <= cx + w; ++x)
                set(x, y);
        }
    }
};

struct MarkLayer {
    int colour;
    MarkBits bits;
};

struct Mark {
    int dx, dy;
    int count;
    MarkLayer layers[6];
    bool has_alt;
    MarkBits alt; // replaces the last layer in variant 1
};

Mark g_marks[DESK_MARK_COUNT];

void draw_marks() {
    // State 1: a yellow disc with a dark rim and a "1".
    {
        Mark& m = g_marks[DESK_MARK_STATE1];
        m = Mark{39, 35, 2, {}, false, {}};
        m.layers[0].colour = 4;
        m.layers[0].bits.disc(11, 13, 9);
        m.layers[1].colour = 12;
        m.layers[1].bits.ring(11, 13, 9, 2);
        m.layers[1].bits.line(11, 8, 11, 18, 2);
        m.layers[1].bits.line(8, 10, 11, 8);
        m.layers[1].bits.line(9, 10, 11, 8);
    }
    // State 2: a white badge with a grey rim and a black tick; state 4
    // (variant 1) has a black exclamation mark instead of the tick.
    {
        Mark& m = g_marks[DESK_MARK_STATE2];
        m = Mark{32, 33, 3, {}, true, {}};
        m.layers[0].colour = 15;
        m.layers[0].bits.disc(16, 16, 11);
        m.layers[1].colour = 2;
        m.layers[1].bits.ring(16, 16, 11, 2);
        m.layers[2].colour = 0;
        m.layers[2].bits.line(10, 16, 14, 21, 2);
        m.layers[2].bits.line(14, 21, 22, 10, 2);
        m.alt.box(15, 8, 17, 19);
        m.alt.box(15, 22, 17, 24);
        g_marks[DESK_MARK_STATE4] = m;
    }
    // State 3: a warning triangle.
    {
        Mark& m = g_marks[DESK_MARK_STATE3];
        m = Mark{32, 32, 5, {}, false, {}};
        m.layers[0].colour = 1;
        m.layers[0].bits.triangle(16, 3, 28, 14);
        m.layers[1].colour = 4;
        m.layers[1].bits.triangle(16, 7, 26, 10);
        m.layers[2].colour = 3;
        m.layers[2].bits.line(16, 5, 4, 27, 2);
        m.layers[2].bits.line(16, 5, 28, 27, 2);
        m.layers[3].colour = 22;
        m.layers[3].bits.box(4, 27, 29, 28);
        m.layers[4].colour = 0;
        m.layers[4].bits.box(15, 12, 17, 20);
        m.layers[4].bits.box(15, 23, 17, 24);
    }
    // State 5: an hourglass (a program works on the component).
    {
        Mark& m = g_marks[DESK_MARK_STATE5];
        m = Mark{32, 32, 5, {}, false, {}};
        m.layers[0].colour = 0;
        m.layers[0].bits.box(8, 3, 24, 6);
        m.layers[0].bits.box(8, 25, 24, 28);
        for (int y = 7; y <= 24; ++y) {
            const int w = y <= 15 ? 8 - (y - 7) * 7 / 8 : 1 + (y - 16) * 7 / 8;
            m.layers[0].bits.set(16 - w - 1, y);
            m.layers[0].bits.set(16 + w + 1, y);
        }
        m.layers[1].colour = 17;
        m.layers[1].bits.box(9, 4, 23, 5);
        m.layers[1].bits.box(9, 26, 23, 27);
        m.layers[2].colour = 18;
        for (int y = 7; y <= 24; ++y) {
            const int w = y <= 15 ? 8 - (y - 7) * 7 / 8 : 1 + (y - 16) * 7 / 8;
            m.layers[2].bits.box(16 - w, y, 16 + w, y);
        }
        m.layers[3].colour = 4;
        for (int y = 10; y <= 14; ++y) {
            const int w = 8 - (y - 7) * 7 / 8 - 1;
            m.layers[3].bits.box(16 - w, y, 16 + w, y);
        }
        m.layers[3].bits.box(16, 15, 16, 20);
        m.layers[3].bits.triangle(16, 20, 24, 6);
        m.layers[4].colour = 1;
        m.layers[4].bits.line(10, 8, 12, 10);
    }
    // State 6: a no-entry sign (the program ended without a result).
    {
        Mark& m = g_marks[DESK_MARK_STATE6];
        m = Mark{32, 32, 6, {}, false, {}};
        m.layers[0].colour = 5;
        m.layers[0].bits.disc(16, 16, 13);
        m.layers[1].colour = 21;
        m.layers[1].bits.disc(16, 16, 11);
        m.layers[2].colour = 1;
        m.layers[2].bits.disc(16, 16, 10);
        m.layers[3].colour = 3;
        m.layers[3].bits.disc(16, 16, 9);
        m.layers[4].colour = 22;
        m.layers[4].bits.ring(16, 17, 9, 2);
        m.layers[5].colour = 0;
        m.layers[5].bits.box(9, 14, 23, 18);
    }
    // Data mark: a small disk in the top left corner.
    {
        Mark& m = g_marks[DESK_MARK_DATA];
        m = Mark{0, 0, 2, {}, false, {}};
        m.layers[0].colour = 6;
        m.layers[0].bits.box(2, 2, 13, 13);
        m.layers[1].colour = 0;
        m.layers[1].bits.line(2, 2, 13, 2);
        m.layers[1].bits.line(2, 2, 2, 13);
        m.layers[1].bits.line(2, 13, 13, 13);
        m.layers[1].bits.line(13, 4, 13, 13);
        m.layers[1].bits.box(5, 3, 10, 6);
        m.layers[1].bits.box(5, 9, 10, 12);
    }
    // Lock mark: a padlock in the bottom left corner.
    {
        Mark& m = g_marks[DESK_MARK_LOCK];
        m = Mark{-1, 36, 3, {}, false, {}};
        m.layers[0].colour = 15;
        m.layers[0].bits.ring(10, 11, 6, 2);
        m.layers[0].bits.box(2, 11, 18, 24);
        m.layers[1].colour = 11;
        m.layers[1].bits.box(3, 12, 17, 23);
        m.layers[2].colour = 0;
        m.layers[2].bits.ring(10, 11, 5, 1);
        m.layers[2].bits.line(2, 11, 18, 11);
        m.layers[2].bits.line(2, 24, 18, 24);
        m.layers[2].bits.line(2, 11, 2, 24);
        m.layers[2].bits.line(18, 11, 18, 24);
        m.layers[2].bits.box(9, 15, 11, 20);
    }
}

const Mark& mark(int n) {
    static const bool drawn = (draw_marks(), true);
    (void)drawn;
    return g_marks[n];
}

// ---- Helpers ----------------------------------------------------------------------------

// The desk's background: that of the open drawer while one is open.
PX_COLOR desk_background() {
    return DESKV.drawer_open ? Desk_Colours[0] : Desk_Colours[4];
}

// A setting from the environment, "%d"; `fallback` when missing or no number.
int env_number(const char* name, int fallback) {
    const char* v = QVEGetEnv(name);
    int n;
    if (!v || std::sscanf(v, "%d", &n) != 1) return fallback;
    return n;
}

// The file's full system path in the current folder (the window library
// looks relative picture names up in the data path, not here).
std::string in_current_folder(const std::string& name) {
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return name;
    std::string folder = plat_path_from_native(cwd);
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder + name;
}

std::string in_class_folder(const DESKTOP_OBJECT* o, const std::string& name) {
    std::string folder = Program_Data_Path(o->class_entry);
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder + name;
}

// The 64 x 64 layer bits as pxMask takes them: per row eight bytes, the
// low byte of each word first.
void draw_layer_words(int px, int py, int w, int h, const uint16_t* words) {
    unsigned char bytes[512];
    for (int i = 0; i < 256; ++i) {
        bytes[2 * i] = static_cast<unsigned char>(words[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<unsigned char>(words[i] >> 8);
    }
    // A layer holds 64 x 64 pixels, whatever size the object claims.
    pxMask(px, py, px + std::min(w, 64) - 1, py + std::min(h, 64) - 1, bytes, 8);
}

// The picture of a picture symbol (step 2); source row 0 or the selected
// half below.
std::string picture_file(const DESKTOP_OBJECT* o, bool* own_symbol) {
    *own_symbol = false;
    const int kind = o->kind;
    if (kind == 2 || kind == 12) {
        switch (o->sub) {
        case 3:
            return "RedFolder.bmp";
        case 4:
            return "YellowFolder.bmp";
        case 5:
            return "BlueFolder.bmp";
        case 8:
            return "GreenFolder.bmp";
        default:
            return "WhiteFolder.bmp";
        }
    }
    if (Is_Pseudo_Component(o)) return o->sub == 1 ? "#LINK.MSK" : "#NOTES.MSK";
    const std::string own = std::string(o->name) + ".MSK";
    if (kind == 5) {
        *own_symbol = true;
        return in_class_folder(o, own);
    }
    if (kind == 6 || kind == 16) return "XObject.msk";
    if ((kind == 1 || kind == 11) && o->sub == 902) return in_class_folder(o, "Auftakt.msk");
    if (kind == 7 || kind == 17) return in_current_folder(std::string(o->name) + ".msk");
    *own_symbol = true;
    return in_current_folder(own);
}

// The detail-verification picture of a group-1 component.
const char* detail_folder_picture(const DESKTOP_OBJECT* o) {
    switch (o->layer_count) {
    case 6:
        return "DetailFolderBeton.bmp";
    case 5:
        return "DetailFolderStahl.bmp";
    case 9:
        return o->layers && o->layers->next && o->layers->next->colour == 2
                   ? "DetailFolderHolz.bmp"
                   : "DetailFolderNorm.bmp";
    default:
        return "DetailFolderNorm.bmp";
    }
}

void draw_picture(const char* file, int sy, int px, int py, int w, int h) {
    pxDrawPartialTransparentDIB(file, 0, sy, w, h, px, py, px + w - 1, py + h - 1, 201, -1, 192,
                                192, 192);
}

void frame_lines(int x0, int y0, int x1, int y1) {
    pxLine(x0, y0, x1, y0);
    pxLine(x1, y0, x1, y1);
    pxLine(x1, y1, x0, y1);
    pxLine(x0, y1, x0, y0);
}

// The selection frame of the active object: two rectangles of lines.
void selection_frame(int px, int py, int w, int h) {
    pxFgc(DESKV.multiple_choice ? DESK_CI_CHOICE_FRAME : DESK_CI_BLACK);
    frame_lines(px - 1, py - 1, px + w, py + h);
    frame_lines(px - 2, py - 2, px + w + 1, py + h + 1);
}

// Sum of the sizes of the files <name>*.* in the current folder, in
// megabytes (names compared without case).
double component_megabytes(const char* name) {
    ++Desk_Size_Scans;
    return Object_Files_Size(name);
}

// The size in megabytes on the symbol, right-aligned, 6 pixels a character.
void draw_size(DESKTOP_OBJECT* o, int px, int py) {
    if (o->size == 0) o->size = component_megabytes(o->name);
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", o->size);
    int len = 0;
    while (text[len] && text[len] != '|')
        ++len;
    Pop_RFont(2);
    pxFgc(DESK_CI_MENU_LINE);
    const int right = px + o->width - 1;
    for (int i = 0; i < len; ++i)
        pxText(right - 6 * (len - i) + 1, py + 8, text + i, 1);
    Push_RFont();
}

int g_list_mode = 0; // 0 on the desk, 1 symbol only, 2 symbol and frames

} // namespace

int Is_Pseudo_Component(const DESKTOP_OBJECT* object) {
    return object && (object->kind == 1 || object->kind == 11) &&
           (object->sub == 1 || object->sub == 2);
}

void Read_Desk_Display_Settings() {
    DESK_DISPLAY_SETTINGS& s = Desk_Display_Settings;
    s.menu_space = env_number("MENUE.SPACE", 9);
    s.menu_font = env_number("MENUE.FONT", 0);
    Desk_Mark_Switches.save = env_number("INFO.SAVE", 0);
    Desk_Mark_Switches.lock = env_number("INFO.LOCK", 1);
    Desk_Mark_Switches.result = env_number("INFO.RESULT", 1);
    Desk_Mark_Switches.mem = env_number("INFO.MEM", 0);
    // The switches are mirrored in the environment, so that the desk's
    // configuration file keeps the values the desk shows: a variable
    // written empty reads back as "on", and a desk whose marks were off
    // would show them after its next start.
    const std::pair<const char*, int> mirrored[] = {{"INFO.SAVE", Desk_Mark_Switches.save},
                                                    {"INFO.LOCK", Desk_Mark_Switches.lock},
                                                    {"INFO.RESULT", Desk_Mark_Switches.result},
                                                    {"INFO.MEM", Desk_Mark_Switches.mem}};
    for (const auto& [name, value] : mirrored) {
        char text[16];
        std::snprintf(text, sizeof text, "%05d", value);
        QVESetEnv(name, text, 1);
    }
    s.screensave_func = env_number("SCREENSAVE.FUNC", 1);
    s.screensave_delay = env_number("SCREENSAVE.DELAY", 120);
    s.mouse_dcdt = env_number("MOUSE.DCDT", 3);
    s.mouse_ckey = env_number("MOUSE.CKEY", 0);
    s.menu_clkt = env_number("MENUE.CLKT", 0);
}

namespace {
void screen_care(void*) {
    Play_Balls();
}
} // namespace

void Setup_Desk_Palette() {
    static const unsigned char rgb[23][3] = {
        {0, 0, 0},       {255, 255, 255}, {176, 176, 176}, {255, 0, 0},     {255, 255, 0},
        {0, 0, 255},     {120, 120, 105}, {208, 208, 208}, {50, 200, 50},   {80, 80, 70},
        {177, 139, 95},  {148, 116, 79},  {97, 76, 52},    {229, 175, 113}, {46, 36, 24},
        {255, 255, 255}, {235, 245, 225}, {128, 128, 0},   {128, 128, 128}, {0, 255, 255},
        {192, 192, 192}, {229, 175, 113}, {120, 0, 0}};
    for (int i = 0; i < 23; ++i)
        pxSCR(i, rgb[i][0], rgb[i][1], rgb[i][2]);
    BLACK_CI = 0;
    BUTTON_CI = 10;
    MENUE_CI = 11;
    MENUE_SHAD_CI = 12;
    MENUE_SUN_CI = 13;
    MENUE_LIN_CI = 14;

    Set_Calculator_Colours(11, 14, 13, 14, 1, 10, 12, 14);
    Set_Calculator_Shadow(7, 7, 14, 28);
    Set_Calculator_Position(350, 50);
    Set_Busy_Button_Colours(11, 13, 14, 10, 12, 0, 4);
    Set_Menue_Colours(11, 12, 13, 14, 1, 10);
    Set_Menue_Shadow(7, 7, 14, 28);
    Set_Prop_Sheet_Colours();
    Set_Prop_Sheet_Shadow(7, 7, 14, 28);
    Activate_Call_Allways_Function(0);
    Set_Prop_Sheet_Screen_Base(1, 1, NPIXEL_X - 8, NPIXEL_Y - 28);

    Desk_Colours_File(1);
    pxBgc(Desk_Colours[4]);

    Read_Desk_Display_Settings();
    const DESK_DISPLAY_SETTINGS& s = Desk_Display_Settings;
    Set_Menue_Spaces(7, 5, 9, 7, s.menu_space);
    Set_Menue_Font(s.menu_font);
    if (s.screensave_func) {
        Define_Screen_Care_Function(screen_care,
                                    reinterpret_cast<void*>(intptr_t(s.screensave_delay)));
        Activate_Screen_Care_Function(1);
    } else {
        Activate_Screen_Care_Function(0);
    }
    Config_Mouse_Event(s.mouse_dcdt / 10.0, s.mouse_ckey);
    Set_Menue_Click_Time(s.menu_clkt);
}

void Draw_Object_Mark(int n, int x, int y, int variant) {
    if (n < 0 || n >= DESK_MARK_COUNT) return;
    const Mark& m = mark(n);
    for (int i = 0; i < m.count; ++i) {
        const bool alt = variant == 1 && m.has_alt && i == m.count - 1;
        pxFgc(m.layers[i].colour);
        pxMask(x + m.dx, y + m.dy, x + m.dx + 31, y + m.dy + 31, alt ? m.alt.b : m.layers[i].bits.b,
               4);
    }
}

namespace {

// Where a label is centred and its baseline.
void label_place(const DESKTOP_OBJECT* o, int* middle, int* y) {
    if (o->kind == 0 || o->kind == 3) {
        // Drawn where they stand on the screen, so labelled there too.
        *middle = o->x + o->width / 2;
        *y = o->y + o->height + 12;
    } else if (o->kind > 9) {
        *middle = DESKV.panel_left + o->x + o->width / 2;
        *y = DESKV.top + o->y + o->height + 12;
    } else {
        *middle = DESKV.left + o->x - DESKV.scroll_x + o->width / 2;
        *y = DESKV.top + o->y - DESKV.scroll_y + o->height + 12;
    }
}

// The pen x of a label in the current font: centred under its symbol by
// its width, but kept on the screen, so that a label wider than the tool
// panel at the screen's right edge ("Nachrichten", "Objektblick") is not
// cut there. What must stay on the screen is the text's box, not the pen
// plus the width: the box begins at the first glyph's left bearing and
// ends on its last column, one past the width (the width is the distance
// of the box's corners).
int label_left(int middle, const std::string& text) {
    const int w = Text_Width_in_Current_Font(text.c_str());
    int ex = 0, ey = 0, xs[4] = {0, w, w, 0}, ys[4] = {};
    pxQTxX(text.c_str(), int(text.size()), &ex, &ey, xs, ys);
    const int left = std::min(xs[0], xs[3]), right = std::max(xs[1], xs[2]);
    return std::max(-left, std::min(middle - w / 2, NPIXEL_X - 1 - right));
}

} // namespace

void Draw_Object_Label(int colour, DESKTOP_OBJECT* o) {
    if (!o) return;
    const std::string text = Desk_Label_Text(o);
    Pop_RFont(DESK_LABEL_FONT);
    pxFgc(colour);
    int middle, y;
    label_place(o, &middle, &y);
    pxText(label_left(middle, text), y, text.c_str(), int(text.size()));
    Push_RFont();

    const std::string title = Desk_Title_Line(o, nullptr);
    if (title.empty()) return;
    PX_COLOR c = colour;
    const PX_COLOR bg = desk_background();
    if (colour != bg) {
        int r = 0, g = 0, b = 0;
        pxQCR(bg, &r, &g, &b);
        const double length = std::sqrt(double(r) * r + double(g) * g + double(b) * b);
        if (length > 0) {
            const double k = 90.0 * std::sqrt(3.0) / length;
            r = std::min(255, int(r * k));
            g = std::min(255, int(g * k));
            b = std::min(255, int(b * k));
        }
        c = Nearest_RGB_Color(r, g, b);
    }
    Pop_RFont(DESK_TITLE_FONT);
    pxFgc(c);
    const int tw = Text_Width_in_Current_Font(title.c_str());
    pxText(middle - tw / 2, y + 9, title.c_str(), int(title.size()));
    Push_RFont();
}

namespace {

// What drawing the object with its symbol's corner at (px, py) can touch:
// the symbol with its background square and both frame lines, the marks
// standing out of a component's symbol, the label and the title line (of
// <folder>\<name>.TIT). On the screen a label is kept on it as drawn.
DESK_BOX object_box(const DESKTOP_OBJECT* o, int px, int py, bool screen, const char* folder) {
    DESK_BOX b{px - 2, py - 2, px + o->width + 1, py + o->height + 1};
    if (o->kind == 1 || o->kind == 6)
        for (int n = 0; n < DESK_MARK_COUNT; ++n) {
            const Mark& m = mark(n);
            b.x0 = std::min(b.x0, px + m.dx), b.y0 = std::min(b.y0, py + m.dy);
            b.x1 = std::max(b.x1, px + m.dx + 31), b.y1 = std::max(b.y1, py + m.dy + 31);
        }
    if (!Desk_Object_Labelled(o)) return b;
    const int middle = px + o->width / 2, y = py + o->height + 12;
    const std::string text = Desk_Label_Text(o);
    Pop_RFont(DESK_LABEL_FONT);
    const int left = screen ? label_left(middle, text) : middle - Text_Width_in_Current_Font(text.c_str()) / 2;
    Push_RFont();
    Desk_Text_Box(text, DESK_LABEL_FONT, left, y, &b);
    const std::string title = Desk_Title_Line(o, folder);
    if (!title.empty()) {
        Pop_RFont(DESK_TITLE_FONT);
        const int tw = Text_Width_in_Current_Font(title.c_str());
        Push_RFont();
        Desk_Text_Box(title, DESK_TITLE_FONT, middle - tw / 2, y + 9, &b);
    }
    return b;
}

} // namespace

void Desk_Object_Box(const DESKTOP_OBJECT* o, int* x0, int* y0, int* x1, int* y1) {
    int px, py;
    if (o->kind > 10) {
        px = DESKV.panel_left + o->x;
        py = DESKV.top + o->y;
    } else if (o->kind == 0 || o->kind == 3) {
        px = o->x;
        py = o->y;
    } else {
        px = DESKV.left + o->x - DESKV.scroll_x;
        py = DESKV.top + o->y - DESKV.scroll_y;
    }
    const DESK_BOX b = object_box(o, px, py, true, nullptr);
    *x0 = b.x0, *y0 = b.y0, *x1 = b.x1, *y1 = b.y1;
}

DESK_BOX Desk_Object_Layout_Box(const DESKTOP_OBJECT* o, const char* folder) {
    return object_box(o, o->x, o->y, false, folder);
}

void Take_Object_Off_Desk(DESKTOP_OBJECT* o) {
    if (!o) return;
    struct Box {
        int x0, y0, x1, y1;
        bool meets(const Box& b) const { return x0 <= b.x1 && b.x0 <= x1 && y0 <= b.y1 && b.y0 <= y1; }
    };
    auto box_of = [](const DESKTOP_OBJECT* p) {
        Box b{};
        Desk_Object_Box(p, &b.x0, &b.y0, &b.x1, &b.y1);
        return b;
    };
    int vx0, vy0, vx1, vy1;
    const bool had_view = pxQVwp(&vx0, &vy0, &vx1, &vy1) == 0;
    Set_Desk_Area_View();
    const Box gone = box_of(o);
    pxFgc(desk_background());
    pxRect(gone.x0, gone.y0, gone.x1, gone.y1);
    // Every object that lay in the cleared box is drawn again, and so is
    // every object that one of those covers when it is drawn, until no
    // drawing reaches an object that is not drawn again; in list order, so
    // that later objects lie on earlier ones as before.
    std::vector<Box> touched{gone};
    std::vector<DESKTOP_OBJECT*> again;
    for (bool grew = true; grew;) {
        grew = false;
        for (DESKTOP_OBJECT* p = DESKV.head; p; p = p->next) {
            if (p == o || std::find(again.begin(), again.end(), p) != again.end()) continue;
            const Box b = box_of(p);
            if (std::none_of(touched.begin(), touched.end(), [&](const Box& t) { return t.meets(b); })) continue;
            again.push_back(p);
            touched.push_back(b);
            grew = true;
        }
    }
    for (DESKTOP_OBJECT* p = DESKV.head; p; p = p->next)
        if (std::find(again.begin(), again.end(), p) != again.end()) Draw_Desk_Object(p);
    if (had_view)
        pxView(vx0, vy0, vx1, vy1);
    else
        pxView(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
}

int Draw_Desk_Object(DESKTOP_OBJECT* o) {
    if (!o) return 1;
    int vx0, vy0, vx1, vy1;
    const bool had_view = pxQVwp(&vx0, &vy0, &vx1, &vy1) == 0;
    const bool active = o == Active_Desk_Object;
    const int w = o->width, h = o->height;
    int px, py;
    if (g_list_mode) {
        px = o->x;
        py = o->y;
    } else if (o->kind > 10) {
        pxView(DESKV.panel_left, DESKV.top, DESKV.panel_right - 1, DESKV.bottom - 1);
        px = DESKV.panel_left + o->x;
        py = DESKV.top + o->y;
    } else if (o->kind == 0 || o->kind == 3) {
        px = o->x;
        py = o->y;
    } else {
        Set_Desk_Area_View();
        px = DESKV.left + o->x - DESKV.scroll_x;
        py = DESKV.top + o->y - DESKV.scroll_y;
    }
    // The background behind the symbol by kind.
    PX_COLOR object_bg;
    if (g_list_mode == 2 || o->kind == 1 || o->kind == 2)
        object_bg = Desk_Colours[3];
    else if (o->kind == 3)
        object_bg = Desk_Colours[2];
    else if (o->kind == 4)
        object_bg = Desk_Colours[1];
    else
        object_bg = DESK_CI_DEFAULT_OBJECT;

    bool labelled = true;
    if (o->picture == 1) {
        const PX_COLOR bg = o->kind == 3 ? GetQVEColor(-1)
                            : active     ? DESK_CI_HIGHLIGHT
                                         : desk_background();
        if (g_list_mode != 1) {
            pxFgc(bg);
            // Up to the selection frame's outer lines, so that drawing a
            // former active object again leaves none of its frame.
            pxRect(px - 2, py - 2, px + w + 1, py + h + 1);
        }
        bool own = false;
        const std::string file = picture_file(o, &own);
        draw_picture(file.c_str(), own && active ? h : 0, px, py, w, h);
        if (g_list_mode == 1) {
            if (active) selection_frame(px, py, w, h);
            if (had_view) pxView(vx0, vy0, vx1, vy1);
            return 1;
        }
    } else if (!o->layers) {
        // No symbol: a sunken empty frame, no label.
        pxFgc(DESK_CI_MENU_LINE);
        pxLine(px - 2, py - 2, px + w + 1, py - 2);
        pxLine(px - 2, py - 2, px - 2, py + h + 1);
        pxFgc(DESK_CI_LIGHT_EDGE);
        pxLine(px - 2, py + h + 1, px + w + 1, py + h + 1);
        pxLine(px + w + 1, py - 2, px + w + 1, py + h + 1);
        labelled = false;
    } else if ((o->kind == 1 || o->kind == 11) && o->class_entry &&
               (o->class_entry->group == 1 || o->class_entry->group == -1)) {
        const PX_COLOR bg = active ? DESK_CI_HIGHLIGHT : desk_background();
        if (g_list_mode != 1) {
            pxFgc(bg);
            pxRect(px - 2, py - 2, px + w + 1, py + h + 1);
        }
        draw_picture(detail_folder_picture(o), 0, px, py, w, h);
        if (g_list_mode == 1 && active) selection_frame(px, py, w, h);
    } else {
        if (g_list_mode != 1) {
            pxFgc(active ? PX_COLOR(DESK_CI_HIGHLIGHT) : object_bg);
            pxRect(px - 1, py - 1, px + w, py + h);
            // On the desk the frame follows with the label (below).
            if (active && g_list_mode == 2) selection_frame(px, py, w, h);
            if (!active) {
                pxFgc(DESK_CI_LIGHT_EDGE);
                pxLine(px - 2, py - 2, px + w + 1, py - 2);
                pxLine(px - 2, py - 2, px - 2, py + h + 1);
                pxFgc(DESK_CI_MENU_LINE);
                pxLine(px - 2, py + h + 1, px + w + 1, py + h + 1);
                pxLine(px + w + 1, py - 2, px + w + 1, py + h + 1);
            }
        }
        int i = 0;
        for (const MASK_LAYER* l = o->layers; l && i < o->layer_count; l = l->next, ++i) {
            pxFgc(i == 0 && (o->kind == 2 || o->kind == 12) ? o->sub : l->colour);
            draw_layer_words(px, py, w, h, l->words);
        }
    }

    if (g_list_mode) {
        if (had_view) pxView(vx0, vy0, vx1, vy1);
        return 1;
    }
    if (labelled) {
        if (active) selection_frame(px, py, w, h);
        Draw_Object_Label(DESK_CI_BLACK, o);
        if (o->kind == 1 && !Is_Pseudo_Component(o)) {
            if (o->class_entry)
                for (const SYMBOL_LAYER* l = o->class_entry->layers; l; l = l->next) {
                    pxFgc(l->colour);
                    draw_layer_words(px, py, w, h, l->words);
                }
            if (Desk_Mark_Switches.save && o->changed_mask)
                Draw_Object_Mark(DESK_MARK_DATA, px, py, 0);
            if (Desk_Mark_Switches.lock && o->compressed_mask)
                Draw_Object_Mark(DESK_MARK_LOCK, px, py, 0);
            if (Desk_Mark_Switches.result && o->state >= 1 && o->state <= 6)
                Draw_Object_Mark(DESK_MARK_STATE1 + o->state - 1, px, py, o->state == 4 ? 1 : 0);
            if (Desk_Mark_Switches.mem && o->sub > 0) draw_size(o, px, py);
        } else if (o->kind == 6 && o->state == 5 && Desk_Mark_Switches.result) {
            Draw_Object_Mark(DESK_MARK_STATE5, px, py, 0);
        }
    }
    if (had_view)
        pxView(vx0, vy0, vx1, vy1);
    else
        pxView(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    return 1;
}

int Draw_Object_Centred(DESKTOP_OBJECT* o, int x0, int y0, int x1, int y1, int mode) {
    if (!o) return 0;
    const int16_t sx = o->x, sy = o->y;
    o->x = static_cast<int16_t>(x0 + (x1 - x0 + 1 - o->width) / 2);
    o->y = static_cast<int16_t>(y0 + (y1 - y0 + 1 - o->height) / 2);
    const int saved = g_list_mode;
    g_list_mode = mode == 1 ? 1 : 2;
    const int r = Draw_Desk_Object(o);
    g_list_mode = saved;
    o->x = sx;
    o->y = sy;
    return r;
}

void Redraw_Desk_Objects() {
    for (DESKTOP_OBJECT* o = DESKV.tools; o; o = o->next)
        Draw_Desk_Object(o);
    for (DESKTOP_OBJECT* o = DESKV.head; o; o = o->next)
        Draw_Desk_Object(o);
}

void Redraw_Desk_Area() {
    pxFgc(desk_background());
    pxRect(DESKV.left, DESKV.top, DESKV.right, DESKV.bottom);
    if (!DESKV.suppress_folder_bar && Desk_Draw_Hooks.redraw_folder_bar)
        Desk_Draw_Hooks.redraw_folder_bar();
    Redraw_Desk_Objects();
}

void Refresh_Desk() {
    msHdCu();
    const int update = pxBuff(-1);
    pxFgc(desk_background());
    pxRect(DESKV.left, DESKV.top, DESKV.right, DESKV.bottom);
    MENUE_LIN_CI = DESK_CI_MENU_LINE;
    for (DESKTOP_OBJECT* o = DESKV.head; o; o = o->next)
        Draw_Desk_Object(o);
    if (DESKV.multiple_choice && Desk_Draw_Hooks.draw_choice_frames)
        Desk_Draw_Hooks.draw_choice_frames();
    if (!DESKV.suppress_folder_bar && Desk_Draw_Hooks.redraw_folder_bar)
        Desk_Draw_Hooks.redraw_folder_bar();
    pxBuff(update);
    pxFlsh();
    msShCu();
}

void Deactivate_Cookie() {
    DESKTOP_OBJECT* former = Active_Desk_Object;
    if (!former) return;
    Active_Desk_Object = nullptr;
    Draw_Desk_Object(former);
}

void Install_Desk_Draw_Operations() {
    Desk_Start_Operations.redraw_desk_area = Redraw_Desk_Area;
    Start_Check_Hooks.draw_state_mark = [](int state, int x, int y) {
        if (state >= 1 && state <= 6)
            Draw_Object_Mark(DESK_MARK_STATE1 + state - 1, x, y, state == 4 ? 1 : 0);
    };
}
