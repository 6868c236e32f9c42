// Plain text on the page, the switches of #SETFLAGS, the layout word, the
// margins with their stack, the text operations that measure and draw
// print-list texts into rasters, and the interpreter's content exporter.
#include "kvl/interp.h"
#include "kvl/paragraph.h"
#include "kvl/table.h"

#include "kvloutput/bitfonts.h"
#include "kvloutput/geometry.h"
#include "kvloutput/viewer.h"
#include "kvlraster/draw.h"
#include "kvlraster/state.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// Entries in use on flag_stack, and so also the index of the next free one; it stays between 0 and
// 20.
int KVL_FLAG_STACK_COUNT = 0;
int KVL_LAYOUT_WORD = 0;
// #SETLAYOUT switches graphics on with bit 0x1000 and otherwise goes back to the default, so a
// lasting change belongs in KVL_GRAPHICS_DEFAULT.
int KVL_GRAPHICS_SWITCH = 1, KVL_GRAPHICS_DEFAULT = 1;
// The left margin is kept in units of 8 dots while the other two are in dots, so the margin
// arithmetic multiplies KVL_LEFT_COLUMN by 8.
int KVL_LEFT_COLUMN = 0, KVL_USABLE_WIDTH = 0, KVL_RIGHTMOST_X = 0;
int KVL_MARGIN_STACK_COUNT = 0;
int KVL_ROW_Y = 0, KVL_ROW_COLUMN = 0, KVL_ROW_HEIGHT = 0;

namespace {

// The 13 switches, one variable each.
int switches[13];
int flag_stack[20];

struct MarginEntry {
    int left_column, usable_width, rightmost_x;
};
MarginEntry margin_stack[20];

const int DEFAULT_PAIR_COUNT = 1;
struct AttributePair {
    int number;
    double value;
};
const AttributePair default_pairs[DEFAULT_PAIR_COUNT] = {{17, 1.0}};
KVL_TEXT_ATTRIBUTES attributes = {3, DEFAULT_PAIR_COUNT, default_pairs};

// Only a word with exactly one of the low 13 bits set has an index: 0x10 gives 4, while 0 and 0x11
// give -1.
int bit_index(int bit) {
    for (int i = 0; i < 13; ++i)
        if (bit == 1 << i) return i;
    return -1;
}

// The raster engine's fill modes follow the replace and transparent switches.
void sync_fill_modes() {
    // This has to follow every change of the switches array, because raster drawing goes by these
    // globals and not by the switches.
    KVL_FILL_OPAQUE = switches[0];
    KVL_FILL_TRANSPARENT = switches[4];
}

// Truncates twice: at 300 dots per inch, 1 cm gives int(3000) / 25.4 = 118.1, so 118 dots.
int cm_to_dots(double cm) { return int(int(KVL_DEVICE_RES_Y * 10.0 * cm) / 25.4); }
// The right margin is not stored but follows from the width, so the rounding of the left column
// shows up here: page 2000, left 13 and right 100 are kept as width 1887 and column 2, which read
// back as 97.
int right_margin() { return KVL_PAGE_WIDTH - KVL_USABLE_WIDTH - 8 * KVL_LEFT_COLUMN; }

// ---- Drawing contexts ----------------------------------------------------------

int draw_glyph(int, const GLYPH_RASTER* g, void* user) {
    if (!g->bits || g->x1 < g->x0 || g->y1 < g->y0) return 0;
    KVL_GLYPH_BITMAP b{};
    b.bits = g->bits;
    b.x1 = short(g->x0), b.y1 = short(g->y0), b.x2 = short(g->x1), b.y2 = short(g->y1);
    b.bytes_per_row = short(g->bytes_per_row);
    Raster_Draw_Mono_Bitmap(&b, static_cast<KVL_RASTER*>(user));
    return 0;
}

void draw_line(int x1, int y1, int x2, int y2, int, void* user) {
    Raster_Draw_Thick_Line(x1, y1, x2, y2, 1, 1, static_cast<KVL_RASTER*>(user));
}

void draw_box(int x1, int y1, int x2, int y2, int pattern, int, int, int flags, void* user) {
    auto* r = static_cast<KVL_RASTER*>(user);
    // The attributes are saved first because painting in the background colour is done by making
    // it the foreground colour for one fill.
    KVL_RASTER_ATTR saved;
    Raster_Get_Attributes(&saved, r);
    if (flags & 0x20000) {
        int red, green, blue;
        Raster_Get_Bg_Color(r, &red, &green, &blue);
        Raster_Set_Fg_Color(r, red, green, blue);
    }
    Raster_Fill_Rect(x1, y1, x2, y2, pattern, r);
    if (flags & 0x30000) Raster_Set_Attributes(r, &saved);
}

void set_fg(int red, int green, int blue, void* user) {
    Raster_Set_Fg_Color(static_cast<KVL_RASTER*>(user), red, green, blue);
}
void set_bg(int red, int green, int blue, void* user) {
    Raster_Set_Bg_Color(static_cast<KVL_RASTER*>(user), red, green, blue);
}

// Inline items draw in replace mode without transparent patterns.
int inline_items(int x, int y, int left, int top, int right, int bottom, const char* text,
                 int length, KVL_TEXT_CONTEXT* ctx) {
    // Both modes are globals shared by all raster drawing, so the settings found here are put back
    // before returning.
    int opaque = KVL_FILL_OPAQUE, transparent = KVL_FILL_TRANSPARENT;
    KVL_FILL_OPAQUE = 1;
    KVL_FILL_TRANSPARENT = 0;
    int end = Text_Inline_Items(x, y, left, top, right, bottom, text, length, ctx);
    KVL_FILL_OPAQUE = opaque;
    KVL_FILL_TRANSPARENT = transparent;
    return end;
}

void init_context(KVL_TEXT_CONTEXT* c, const BITFONT* font, const BITFONT* second, int flags) {
    Init_Text_Context(c, nullptr, font, second, (flags & 0x4000) ? 1 : 0, KVL_COLOR_OUTPUT,
                      nullptr);
}

void connect(KVL_TEXT_CONTEXT* c, KVL_RASTER* r) {
    c->on_glyph = draw_glyph;
    c->on_line = draw_line;
    c->on_box = draw_box;
    c->on_brace_escape = inline_items;
    c->on_bold_run = Bold_Overstrike_Run;
    c->on_tab = Advance_To_Tab;
    c->on_text_colour = set_fg;
    c->on_back_colour = set_bg;
    // The callbacks above cast this pointer to KVL_RASTER, so it must be the raster and nothing
    // else.
    c->user_data = r;
}

// Page output on for the duration of a raster the exporter makes.
struct ForceOutput {
    // The member is initialised before the constructor body runs, so it holds the caller's
    // setting. The destructor puts that back on every return path, including the early null
    // returns.
    int saved = Get_Page_Output();
    ForceOutput() { Set_Page_Output(1); }
    ~ForceOutput() { Set_Page_Output(saved); }
};

} // namespace

// ---- Switches ----------------------------------------------------------------

int Pack_Text_Flags() {
    int w = 0;
    for (int i = 0; i < 13; ++i)
        if (switches[i]) w |= 1 << i;
    return w;
}

void Unpack_Text_Flags(int word) {
    // All 13 switches are overwritten and higher bits are ignored, so a word from
    // Pack_Text_Flags() brings the packed state back.
    for (int i = 0; i < 13; ++i) switches[i] = (word >> i) & 1;
    sync_fill_modes();
    if (!switches[12]) Reset_Side_By_Side_Row();
}

int Text_Flag(int bit) {
    int i = bit_index(bit);
    return i >= 0 ? switches[i] : 0;
}

void Reset_Side_By_Side_Row() { KVL_ROW_Y = KVL_ROW_COLUMN = KVL_ROW_HEIGHT = 0; }

void Reset_Margins() {
    KVL_LEFT_COLUMN = 0;
    KVL_USABLE_WIDTH = KVL_PAGE_WIDTH;
    KVL_RIGHTMOST_X = 0;
}

void Save_Text_Flags(KVL_TEXT_ATTRIBUTES* record) {
    if (record) *record = attributes;
}

void Restore_Text_Flags(const KVL_TEXT_ATTRIBUTES* record) {
    if (!record) return;
    attributes = *record;
    attributes.flags |= 0x1;
}

void SETFLAGS_Handler() {
    int w = 0;
    // Without a readable number the word is 0, which clears every switch below. %i also takes
    // hexadecimal words such as 0x11.
    if (!KVL_CURRENT_FILE || std::fscanf(KVL_CURRENT_FILE, "%i", &w) != 1) w = 0;
    // Pushes the switches as they are before this word changes them. With 20 entries in use the
    // push is dropped silently.
    if ((w & 0x1000000) && KVL_FLAG_STACK_COUNT < 20) flag_stack[KVL_FLAG_STACK_COUNT++] = Pack_Text_Flags();
    if ((w & 0x2000000) && KVL_FLAG_STACK_COUNT > 0) w |= flag_stack[--KVL_FLAG_STACK_COUNT];
    int bits = w & KVL_FLAG_BITS;
    // Setting wins over clearing when both bits are given, and both leave the unnamed switches
    // alone: 0x4000011 turns on switches 0 and 4 and touches no other.
    if (w & 0x4000000) {
        for (int i = 0; i < 13; ++i)
            if (bits & (1 << i)) switches[i] = 1;
    } else if (w & 0x8000000) {
        for (int i = 0; i < 13; ++i)
            if (bits & (1 << i)) switches[i] = 0;
    } else if (!(w & 0xFF000000)) {
        // A word without high bits replaces all switches, so 0x10 leaves just switch 4 on. A bare
        // push, 0x1000000, enters none of the three branches and only saves.
        for (int i = 0; i < 13; ++i) switches[i] = (bits >> i) & 1;
    }
    sync_fill_modes();
    if (!switches[12]) Reset_Side_By_Side_Row();
}

void SETLAYOUT_Handler() {
    int w;
    if (!KVL_CURRENT_FILE || std::fscanf(KVL_CURRENT_FILE, " %i", &w) != 1) return;
    KVL_LAYOUT_WORD = w;
    Apply_Layout_Mono_Option(w);
    KVL_GRAPHICS_SWITCH = (w & 0x1000) ? 1 : KVL_GRAPHICS_DEFAULT;
}

namespace {
// The width of a character of print-list font index i for #SETMARGINS.
int margin_char_width(int index, bool driver_width) {
    if (index < 0 || index > 11) return 0;
    if (driver_width && index <= 9 && !(index >= 2 && index <= 5)) {
        // The driver's table layout decides the width of the monospaced
        // indices; without a table layout of its own the font's width holds.
        int code = index <= 1 ? Layout_Mono_Option_Code() : index >= 8 ? 2 : 3;
        Apply_Layout_Mono_Option(code | 0x10);
        int32_t metrics[KVL_TABLE_METRIC_COUNT];
        Init_Table_Layout(metrics);
        // Read before the driver changes the metrics, so that the difference taken later is its
        // growth alone: a font 20 wide and a metric going from 25 to 27 give 22.
        const int plain = metrics[KVL_TL_CHAR];
        Driver_Margins_Changed(metrics);
        // The font's width, grown as the driver grows a table's characters,
        // so that margins in characters line up with its tables.
        int w = Bit_Font_Char_Width(KVL_FONT_TABLE[index], nullptr) + metrics[KVL_TL_CHAR] - plain;
        Apply_Layout_Mono_Option(code);
        return w;
    }
    return KVL_FONT_TABLE[index] ? Bit_Font_Char_Width(KVL_FONT_TABLE[index], nullptr) : 0;
}
} // namespace

void SETMARGINS_Handler() {
    FILE* f = KVL_CURRENT_FILE;
    int m;
    if (!f || std::fscanf(f, " %i", &m) != 1) return;
    int L = 0, R = 0, E = 0;
    // The digit under 0xF00 says where the values come from. 0x400 and 0x500 finish here; the
    // others leave L, R and E in dots for the steps below. They store no margin before that, so a
    // short operand list keeps the old margins.
    switch (m & 0xF00) {
    case 0x200:
        if (std::fscanf(f, " %d%d", &L, &R) != 2) return;
        break;
    case 0x300:
    case 0x700: {
        float lc, rc;
        int li, ri;
        if (std::fscanf(f, " %f%d%f%d", &lc, &li, &rc, &ri) != 4) return;
        bool driver = (m & 0xF00) == 0x700;
        L = int(lc * margin_char_width(li, driver));
        R = int(rc * margin_char_width(ri, driver));
        break;
    }
    case 0x400: KVL_RIGHTMOST_X = 8 * KVL_LEFT_COLUMN; return;
    case 0x500:
        if (KVL_MARGIN_STACK_COUNT < 20)
            margin_stack[KVL_MARGIN_STACK_COUNT++] = {KVL_LEFT_COLUMN, KVL_USABLE_WIDTH, KVL_RIGHTMOST_X};
        return;
    case 0x600: {
        if (KVL_MARGIN_STACK_COUNT <= 0) return;
        const MarginEntry& e = margin_stack[--KVL_MARGIN_STACK_COUNT];
        L = 8 * e.left_column;
        // The right margin is rebuilt from the saved width so that the common path below arrives
        // at that width again; the left margin, a multiple of 8, also survives its rounding.
        R = KVL_PAGE_WIDTH - e.usable_width - L;
        E = (m & 0x100000) ? 0 : e.rightmost_x;
        break;
    }
    default: {
        float lc, rc;
        if (std::fscanf(f, " %f%f", &lc, &rc) != 2) return;
        L = cm_to_dots(lc);
        R = cm_to_dots(rc);
        break;
    }
    }
    // Taken before the globals change: the relative and keep bits below refer to the margins in
    // force until now.
    int cur_left = 8 * KVL_LEFT_COLUMN, cur_right = right_margin();
    if (m & 0x20000) L = cur_left;
    if (m & 0x40000) R = cur_right;
    if (m & 0x100000) E = KVL_RIGHTMOST_X;
    switch (m & 0xF) {
    case 2:
        if (!(m & 0x20000)) {
            if (m & 0x10000) L += cur_left;
            else if (m & 0x80000) L += KVL_RIGHTMOST_X;
        }
        // The second value is a width here: page 2400, left 200 and width 1000 make a right margin
        // of 1200. L has to be final first, since it enters the sum.
        if (!(m & 0x40000)) R = KVL_PAGE_WIDTH - R - L;
        break;
    case 3:
        if ((m & 0x10000) && !(m & 0x40000)) R += cur_right;
        // The mirror case, with the first value as a width hung from the right margin: page 2400,
        // width 1000 and right 200 put the left margin at 1200.
        if (!(m & 0x20000)) L = KVL_PAGE_WIDTH - R - L;
        break;
    default:
        if (!(m & 0x20000)) {
            if (m & 0x10000) L += cur_left;
            else if (m & 0x80000) L += KVL_RIGHTMOST_X;
        }
        if ((m & 0x10000) && !(m & 0x40000)) R += cur_right;
        break;
    }
    L = std::max(L, 0);
    R = std::max(R, 0);
    // When the margins leave less than the minimum, the width wins and reaches into the right
    // margin.
    int width = std::max(KVL_PAGE_WIDTH - R - L, Scale_To_Device_Y(100));
    KVL_USABLE_WIDTH = width;
    // Rounds to the nearest 8 dots: 11 gives column 1 and 13 gives column 2. The width and the
    // rightmost x still use the unrounded L.
    KVL_LEFT_COLUMN = (L + 4) / 8;
    KVL_RIGHTMOST_X = std::max(L, E);
}

// ---- Text operations ---------------------------------------------------------------

int Text_Width(const BITFONT* font, const BITFONT* second, const char* text, int length, int flags,
               int* top, int* bottom) {
    KVL_TEXT_CONTEXT c;
    init_context(&c, font, second, flags);
    // The baseline lies at y = 0, so the bounds come out relative to it and the top of ordinary
    // text is negative. The wide box keeps clipping out of the measurement.
    int w = Text_Measure_Run(0, 0, -32000, -32000, 32000, 32000, text, length, &c);
    if (top) *top = c.bounds_valid ? c.y_min : 0;
    if (bottom) *bottom = c.bounds_valid ? c.y_max : 0;
    return w;
}

int Text_Extent(const BITFONT* font, const BITFONT* second, int x, int y, const char* text,
                int length, int flags, KVL_TEXT_BOX* box) {
    KVL_TEXT_CONTEXT c;
    init_context(&c, font, second, flags);
    int w = Text_Measure_Run(x, y, -32000, -32000, 32000, 32000, text, length, &c);
    if (box) {
        *box = KVL_TEXT_BOX{x, y, x, y, x + w, y};
        // Without valid bounds the box stays collapsed at the start point, but the pen's end x + w
        // holds in both cases.
        if (c.bounds_valid) *box = {c.x_min, c.y_min, c.x_max, c.y_max, x + w, y};
    }
    return w;
}

int Raster_Draw_Text(const BITFONT* font, const BITFONT* second, int x, int y, const char* text,
                     int length, KVL_RASTER* r, int flags) {
    if (!r) return x;
    // The order is start x, baseline y, then left, top, right and bottom of the clip box, the last
    // two inclusive.
    const int box[6] = {x, y, 0, 0, r->width - 1, r->height - 1};
    return Raster_Draw_Text_Area(font, second, box, text, length, r, flags);
}

int Raster_Draw_Text_Area(const BITFONT* font, const BITFONT* second, const int* box,
                          const char* text, int length, KVL_RASTER* r, int flags) {
    if (!r || !box) return 0;
    KVL_TEXT_CONTEXT c;
    init_context(&c, font, second, flags);
    connect(&c, r);
    return Text_Draw_Run(box[0], box[1], box[2], box[3], box[4], box[5], text, length, &c);
}

int Raster_Draw_Text_Tabs(const BITFONT* font, const BITFONT* second, const int* box,
                          const char* text, int length, KVL_RASTER* r, int flags,
                          const KVL_TAB_RECORD* tabs) {
    if (!r || !box) return 0;
    KVL_TEXT_CONTEXT c;
    Init_Text_Context(&c, nullptr, font, second, (flags & 0x4000) ? 1 : 0, KVL_COLOR_OUTPUT, tabs);
    connect(&c, r);
    return Text_Draw_Run(box[0], box[1], box[2], box[3], box[4], box[5], text, length, &c);
}

int Raster_Draw_Text_Box(const BITFONT* font, const BITFONT* second, const int* box,
                         const char* text, int length, KVL_RASTER* r, int flags) {
    int opaque = KVL_FILL_OPAQUE, transparent = KVL_FILL_TRANSPARENT;
    KVL_FILL_OPAQUE = KVL_FILL_TRANSPARENT = 0;
    int end = Raster_Draw_Text_Area(font, second, box, text, length, r, flags);
    KVL_FILL_OPAQUE = opaque;
    KVL_FILL_TRANSPARENT = transparent;
    return end;
}

int Draw_Text_Custom(const KVL_TEXT_CONTEXT* operations, const BITFONT* font,
                     const BITFONT* second, int x, int y, const char* text, int length,
                     int flags) {
    if (!operations) return x;
    KVL_TEXT_CONTEXT c;
    init_context(&c, font, second, flags);
    // Only the callbacks and the user data are taken from the caller's record; fonts and flags
    // come from the fresh context, so nothing else in the record needs filling in.
    c.on_glyph = operations->on_glyph;
    c.on_line = operations->on_line;
    c.on_box = operations->on_box;
    c.on_brace_escape = operations->on_brace_escape;
    c.on_bold_run = operations->on_bold_run;
    c.on_tab = operations->on_tab;
    c.on_text_colour = operations->on_text_colour;
    c.on_back_colour = operations->on_back_colour;
    c.user_data = operations->user_data;
    int opaque = KVL_FILL_OPAQUE, transparent = KVL_FILL_TRANSPARENT;
    KVL_FILL_OPAQUE = 0;
    KVL_FILL_TRANSPARENT = 1;
    int end = Text_Draw_Run(x, y, -32000, -32000, 32000, 32000, text, length, &c);
    KVL_FILL_OPAQUE = opaque;
    KVL_FILL_TRANSPARENT = transparent;
    return end;
}

// ---- Content exporter --------------------------------------------------------------

KVL_RASTER* Default_Text_Block_Raster(int count, char** lines) {
    ForceOutput on;
    const BITFONT* font = KVL_FONT_ROLES.mono_normal_m;
    const BITFONT* second = KVL_FONT_ROLES.mono_normal_s;
    int flags = KVL_FONT_ROLES.mono_text_flags;
    if (!font || count <= 0 || !lines) return nullptr;
    // A line set in a taller font than the plain one (a heading in the big
    // font, umlauts of capitals) keeps its top: its baseline moves down.
    std::vector<int> heights(size_t(count), 0), baselines(size_t(count), 0);
    int total = 0, widest = 0;
    for (int i = 0; i < count; ++i) {
        int top = 0, bottom = 0, n = lines[i] ? int(std::strlen(lines[i])) : 0;
        int w = n ? Text_Width(font, second, lines[i], n, flags, &top, &bottom) : 0;
        // With a font baseline of 30 and ink reaching 38 above it, base is 38, and ink 9 below
        // gives a line of 38 + 9 + 1 = 48 rows. For ordinary ink the font's own height holds.
        int base = std::max<int>(font->baseline, -top);
        baselines[size_t(i)] = base;
        heights[size_t(i)] = std::max<int>({font->height, bottom - top + 1, base + bottom + 1});
        total += heights[size_t(i)];
        widest = std::max(widest, w);
    }
    // Blank text yields no raster, so callers must expect null, as SHOWTEXT_Handler does.
    if (total == 0 || widest == 0) return nullptr;
    KVL_RASTER* r = Raster_Create_Page(
        widest + Bit_Font_Char_Width(font, nullptr) / 2 + Scale_To_Device_Y(20), total);
    if (!r) return nullptr;
    int line_top = 0;
    for (int i = 0; i < count; ++i) {
        int n = lines[i] ? int(std::strlen(lines[i])) : 0;
        // The clip box is the line's own band, so a tall glyph cannot paint into its neighbours.
        const int box[6] = {Scale_To_Device_Y(3), line_top + baselines[size_t(i)], 0, line_top,
                            r->width - 1, line_top + heights[size_t(i)] - 1};
        if (n) Raster_Draw_Text_Area(font, second, box, lines[i], n, r, flags);
        line_top += heights[size_t(i)];
    }
    return r;
}

KVL_RASTER* Default_Heading_Raster(const char* text) {
    ForceOutput on;
    const BITFONT* font = KVL_FONT_BIG;
    if (!font || !text) return nullptr;
    // The blanks add to the pen's advance, which sets the raster's width, so the patterned rows
    // run on to the right of the heading.
    std::string t = std::string(text) + "        ";
    int old = Bitfont_Get_Spacing(font);
    // The shared font is changed for measuring and drawing alike, so every path from here must
    // reach the call that puts the old spacing back.
    Bitfont_Set_Spacing(const_cast<BITFONT*>(font), old + Scale_To_Device_Y(5));
    KVL_TEXT_BOX box;
    Text_Extent(font, nullptr, 0, 0, t.data(), int(t.size()), 0, &box);
    int height = box.bottom - box.top + 1;
    int width = std::min(KVL_PAGE_WIDTH, box.x);
    KVL_RASTER* r = nullptr;
    if (width > 0 && height > 0)
        r = Raster_Create_Page(width, Scale_To_Device_X(50) + Scale_To_Device_X(20) + height);
    if (r) {
        for (int y = Scale_To_Device_X(40); y <= Scale_To_Device_X(20) + height - 1; ++y)
            Raster_Fill_Rect(0, y, r->width - 1, y, 56, r);
        // Shifted by the ink's left and top so that the first ink lands in column 0 and row 0, and
        // drawn after the pattern so that it lies over it.
        Raster_Draw_Text(font, nullptr, -box.left, -box.top, t.data(), int(t.size()), r, 0);
    }
    Bitfont_Set_Spacing(const_cast<BITFONT*>(font), old);
    return r;
}

KVL_RASTER* Default_Caption_Raster(const void*, const KVL_CAPTION_LINES* caption) {
    ForceOutput on;
    if (!caption) return nullptr;
    const BITFONT* fonts[3][2] = {{KVL_FONT_BIG, KVL_FONT_NORMAL},
                                  {KVL_FONT_NORMAL, KVL_FONT_SMALL},
                                  {KVL_FONT_SMALL, KVL_FONT_TINY}};
    int total = 0, widest = 0;
    for (int g = 0; g < 3; ++g) {
        // Both passes must skip the same groups, otherwise the rows drawn would not match the
        // height counted here.
        if (!fonts[g][0]) continue;
        for (int i = 0; i < caption->count[g]; ++i) {
            const char* line = caption->lines[g][i];
            int n = int(std::strlen(line));
            widest = std::max(widest, Text_Width(fonts[g][0], fonts[g][1], line, n, 0, nullptr, nullptr));
            total += fonts[g][0]->height;
        }
    }
    if (total == 0 || widest == 0) return nullptr;
    KVL_RASTER* r = Raster_Create_Page(widest + Scale_To_Device_Y(16), total);
    if (!r) return nullptr;
    int y = 0;
    for (int g = 0; g < 3; ++g) {
        if (!fonts[g][0]) continue;
        for (int i = 0; i < caption->count[g]; ++i) {
            const char* line = caption->lines[g][i];
            Raster_Draw_Text(fonts[g][0], fonts[g][1], Scale_To_Device_Y(3), y + fonts[g][0]->baseline,
                             line, int(std::strlen(line)), r, 0);
            y += fonts[g][0]->height;
        }
    }
    return r;
}

const KVL_CONTENT_EXPORTER KVL_INTERPRETER_EXPORTER = {
    Default_Heading_Raster,    Default_Text_Block_Raster, Default_Caption_Raster,
    Default_Table_Layout,      Default_Table_Begin,       Default_Table_Head_Raster,
    Default_Table_Rows_Raster, Default_Table_End,         Default_Paragraph_Raster,
};

// ---- #SHOWTEXT ---------------------------------------------------------------------

void SHOWTEXT_Handler() {
    int room = KVL_BOTTOM_LIMIT - KVL_CURRENT_Y;
    if (KVL_PENDING_HEADING) {
        // The heading needs room for itself and some text, or it could stand alone at the foot of
        // the page. When Output_Page() returns nonzero the handler stops without reading a line;
        // on zero it goes on and places the heading after the page change.
        if (room < Scale_To_Device_X(150) + Pending_Heading_Height() && Output_Page()) {
            Reset_Side_By_Side_Row();
            return;
        }
        Place_Pending_Heading();
    } else if (room < Scale_To_Device_X(150) && Output_Page()) {
        Reset_Side_By_Side_Row();
        return;
    }
    Flush_Viewer_Ctrl_Buffer();
    ++KVL_BLOCK_SEQUENCE;
    const BITFONT* font = KVL_FONT_MONO_NORMAL_M;
    int h = font ? font->height : 0;
    char line[300];
    for (;;) {
        if (KVL_BOTTOM_LIMIT - KVL_CURRENT_Y < Scale_To_Device_X(50)) {
            int rewound = Output_Page();
            KVL_BLOCK_SEQUENCE = 1;
            if (rewound) {
                Reset_Side_By_Side_Row();
                return;
            }
        }
        // A failed read, such as at the end of the file, ends the text just as the closing keyword
        // does.
        if (!Read_KVL_Line(line, sizeof line)) break;
        size_t n = std::strlen(line);
        if (n && line[n - 1] == '\n') line[--n] = 0;
        if (std::strcmp(line, "#END_OF_TEXT") == 0) break;
        if (n == 0) {
            KVL_CURRENT_Y += h / 2;
            continue;
        }
        char* lines[1] = {line};
        KVL_RASTER* r = Driver_Text_Block(1, lines);
        if (!r) continue;
        // Read now because the raster is freed below when no block record can be made.
        int height = r->height;
        // Without a block record the line is lost, its room is not.
        if (!Add_Placed_Block(r, KVL_LEFT_COLUMN + Scale_To_Device_Y(5), KVL_CURRENT_Y, 0, nullptr))
            Raster_Free(r);
        KVL_CURRENT_Y += std::max(height, h);
    }
    KVL_CURRENT_Y += Scale_To_Device_X(30);
    Reset_Side_By_Side_Row();
}
