// Raster text of the pixel layer: the current raster font (a built-in
// fixed-cell font, a screen font read from a bitmap-font file, or a caller's
// glyph data), drawing in four directions, measuring, and box placement.
#include "pxint.h"
#include "px_watch.h"
#include "qvefont.h"

#include "plat/env.h"
#include "plat/fs.h"
#include "plat/path.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Draws, measures and places raster text with one current font, g_font. pxSFnt or pxSUFn must
// select it first; its ops table then sends each call to the fixed-cell routines or to the BITFONT
// ones. Both kinds draw by opening a DrawCtx, passing glyph bitmaps to mask, which clips them and
// grows the drawn box, and closing with end_draw, which reports that box. The box functions
// measure through pxQTxX, turn the result in place, and draw through pxRTxt.
struct PX_TEXT_OPS;

// A font is usable only when both source and ops are set, which ready() tests. The offsets lead
// from the top left of a cell to the pen, so drawing subtracts them.
struct PX_FONT {
    const void* source = nullptr; // glyph data, or the BITFONT of a screen font
    // 0 to 2 for a built-in font, -1 for a caller's glyphs, 0x1000 | n for a screen font.
    int16_t id = 0;
    int16_t x_offset = 0, y_offset = 0, width = 0, height = 0, advance = 0;
    int16_t bytes_per_row = 0, bytes_per_glyph = 0;
    const PX_TEXT_OPS* ops = nullptr;
};

// The operations that differ between the two kinds of font. Text travels as unsigned char so that
// bytes from 128 up index glyphs instead of turning negative.
struct PX_TEXT_OPS {
    int (*draw)(int x, int y, const unsigned char* text, int len);
    int (*extent)(const unsigned char* text, int len, int* ex, int* ey, int xs[4], int ys[4]);
    int (*draw_char)(int x, int y, int code);
    int (*draw_turned)(int x, int y, const unsigned char* text, int len, int flags);
};

// A copy, not a pointer into g_screen: later changes to a table entry do not reach it until the
// font is selected again.
PX_FONT g_font;          // the current raster font
int16_t g_metrics[6];    // its metric words for pxQUFn
PX_FONT g_screen[8];
bool g_screen_init = false;
std::string g_directory; // screen-font directory, "" = default at next load
// Working buffer for turned glyphs, sized for the largest glyph of any font
// selected so far.
std::vector<unsigned char> g_turn;

// ---- drawing a glyph into the back buffer ------------------------------------------
// Set bits in the foreground colour (exclusive-or for operation 3), clear
// bits untouched, clipped to the viewport. Grows the dirty box.
struct DrawCtx {
    uint32_t value;
    bool xor_op;
    int dx0, dy0, dx1, dy1; // drawn box (inclusive), empty when dx0 > dx1
};

// Corners are inclusive and bpr is the bytes per glyph row. Absent bits or an empty box draw
// nothing and leave the drawn box as it was.
void mask(DrawCtx& c, int x0, int y0, int x1, int y1, const unsigned char* bits, int bpr) {
    if (!bits || bpr <= 0 || x1 < x0 || y1 < y0) return;
    // The viewport's far edges are exclusive, hence the 1 taken off to compare them with inclusive
    // corners.
    int cx0 = std::max(x0, PXState.view_x0), cy0 = std::max(y0, PXState.view_y0);
    int cx1 = std::min(x1, PXState.view_x1 - 1), cy1 = std::min(y1, PXState.view_y1 - 1);
    if (cx0 > cx1 || cy0 > cy1) return;
    // From here columns count from the glyph's own left edge, so clipping on the left skips bits
    // of the glyph and does not shift it.
    const int c0 = cx0 - x0, c1 = cx1 - x0;
    for (int y = cy0; y <= cy1; ++y) {
        const unsigned char* row = bits + std::size_t(y - y0) * bpr;
        uint32_t* line = PXScreen.bits + std::size_t(y) * PXScreen.stride + x0;
        // Byte by byte, only the set bits in the clip: most of a glyph cell
        // is background.
        for (int col = c0; col <= c1;) {
            // Each pass covers the rest of one byte. With columns 3 to 9 visible, the first takes
            // 3 to 7 under mask 0x1F and the second takes 8 and 9 under 0xC0.
            const int end = std::min(c1, (col | 7));
            unsigned bits = row[col >> 3] & (0xFFu >> (col & 7)) & (0xFFu << (7 - (end & 7)));
            // Rounded down to the column of the byte's bit 7, so that bit b lands at offset 7 - b.
            uint32_t* byte_line = line + (col & ~7);
            while (bits) {
                const int b = 31 - __builtin_clz(bits); // leftmost pixel first
                px_put(byte_line + (7 - b), c.value, c.xor_op);
                bits &= ~(1u << b);
            }
            col = end + 1;
        }
    }
    // Grown by the clipped box, not the bits set, so a blank glyph inside the viewport still
    // counts as drawn.
    c.dx0 = std::min(c.dx0, cx0);
    c.dy0 = std::min(c.dy0, cy0);
    c.dx1 = std::max(c.dx1, cx1);
    c.dy1 = std::max(c.dy1, cy1);
}

// Colour and operation are read once for a whole string. The box starts inside out, with its
// minimum above its maximum, so the first glyph sets all four sides.
DrawCtx begin_draw() {
    return DrawCtx{Get_PX_Pixel_Value(PXState.foreground), PXState.operation == 3, 1 << 30,
                   1 << 30, -(1 << 30), -(1 << 30)};
}

// A string clipped away entirely neither marks a dirty area nor triggers px_after_draw.
int end_draw(const DrawCtx& c) {
    if (c.dx0 <= c.dx1) {
        Mark_Dirty_Rect(c.dx0, c.dy0, c.dx1, c.dy1);
        px_after_draw();
    }
    return 0;
}

// Reduces the flags to one turn. If several are set the lowest bit wins: 0x300 gives 0x100.
int turn_of(int flags) {
    return (flags & 0x100) ? 0x100 : (flags & 0x200) ? 0x200 : (flags & 0x400) ? 0x400 : 0;
}

void reserve_turn(int w, int h) {
    std::size_t n = std::size_t(Rotated_Glyph_Bytes(w, h));
    if (g_turn.size() < n) g_turn.resize(n);
}

// ---- fixed-cell operations -----------------------------------------------------------------
const unsigned char* cell_bits(int code) {
    // The code is cut to a byte, so glyph data must hold 256 glyphs one after another for every
    // code to have a cell.
    return static_cast<const unsigned char*>(g_font.source) + std::size_t(code & 0xFF) * g_font.bytes_per_glyph;
}

int fixed_draw(int x, int y, const unsigned char* t, int len) {
    // With drawing switched off the call still counts as a success.
    if (!PXState.drawing_on) return 0;
    DrawCtx c = begin_draw();
    // From pen to cell: built-in font 0 has offsets 0 and 8 and an 8 x 12 cell, so a pen at (10,
    // 20) fills columns 10 to 17 and rows 12 to 23.
    int x0 = x - g_font.x_offset, y0 = y - g_font.y_offset;
    for (int i = 0; i < len; ++i, x0 += g_font.advance)
        mask(c, x0, y0, x0 + g_font.width - 1, y0 + g_font.height - 1, cell_bits(t[i]),
             g_font.bytes_per_row);
    return end_draw(c);
}

int fixed_char(int x, int y, int code) {
    unsigned char b = (unsigned char)(code & 0xFF);
    return fixed_draw(x, y, &b, 1);
}

// Cells are all alike, so only the length matters and the text is not read. End and corners are
// relative to the pen.
int fixed_extent(const unsigned char*, int len, int* ex, int* ey, int xs[4], int ys[4]) {
    if (len <= 0) {
        *ex = *ey = 0;
        for (int k = 0; k < 4; ++k) xs[k] = ys[k] = 0;
        return 0;
    }
    int adv = g_font.advance, w = g_font.width;
    int left = -g_font.x_offset;
    int right = len * adv - g_font.x_offset - 1;
    // The gap after the last cell is not part of the box. Built-in font 1 advances 9 for a width
    // of 8: three characters end at 27, but the right edge is 25.
    if (adv > w) right -= adv - w;
    int top = -g_font.y_offset, bottom = g_font.height - g_font.y_offset - 1;
    *ex = len * adv;
    *ey = 0;
    // Corners run bottom left, bottom right, top right, top left, with y growing downwards; place
    // relies on this order.
    xs[0] = left, ys[0] = bottom;
    xs[1] = right, ys[1] = bottom;
    xs[2] = right, ys[2] = top;
    xs[3] = left, ys[3] = top;
    return 0;
}

// Without a turn flag this is plain fixed_draw. Otherwise each cell is laid out upright at the pen
// and turned in g_turn before mask draws it.
int fixed_turned(int x, int y, const unsigned char* t, int len, int flags) {
    int turn = turn_of(flags);
    if (!turn) return fixed_draw(x, y, t, len);
    if (!PXState.drawing_on) return 0;
    // Must come before the loop, which hands g_turn.data() to the rotation as its output buffer.
    reserve_turn(g_font.width, g_font.height);
    DrawCtx c = begin_draw();
    int px = x, py = y;
    for (int i = 0; i < len; ++i) {
        GLYPH_RASTER in, out;
        in.bits = const_cast<unsigned char*>(cell_bits(t[i]));
        // The raster keeps 16 bits of every coordinate (and so does the turn).
        in.x0 = int16_t((long long)px - g_font.x_offset);
        in.y0 = int16_t((long long)py - g_font.y_offset);
        in.x1 = int16_t(in.x0 + g_font.width - 1);
        in.y1 = int16_t(in.y0 + g_font.height - 1);
        in.pen_x = int16_t((long long)px + g_font.advance);
        in.pen_y = int16_t(py);
        in.bytes_per_row = g_font.bytes_per_row;
        Rotate_Glyph_Raster(px, py, &in, g_turn.data(), &out, turn);
        mask(c, out.x0, out.y0, out.x1, out.y1, out.bits, out.bytes_per_row);
        // The next glyph starts at the turned pen, which is how the string follows the new
        // direction.
        px = out.pen_x;
        py = out.pen_y;
    }
    return end_draw(c);
}

const PX_TEXT_OPS kFixedOps = {fixed_draw, fixed_extent, fixed_char, fixed_turned};

// ---- bitmap-font operations -----------------------------------------------------------------
const BITFONT* bitfont() { return static_cast<const BITFONT*>(g_font.source); }

// Callback for the bitmap-font library; user is the DrawCtx of the calling bff function.
int glyph_to_screen(const GLYPH_RASTER* r, void* user) {
    mask(*static_cast<DrawCtx*>(user), r->x0, r->y0, r->x1, r->y1, r->bits, r->bytes_per_row);
    return 0;
}

int bff_draw(int x, int y, const unsigned char* t, int len) {
    if (!PXState.drawing_on) return 0;
    DrawCtx c = begin_draw();
    int rc = Bitfont_Draw_String(bitfont(), x, y, reinterpret_cast<const char*>(t), len,
                                 glyph_to_screen, &c);
    // Runs even when the string failed, so glyphs already drawn are still reported as dirty.
    end_draw(c);
    return rc == 0 ? 0 : -1;
}

int bff_char(int x, int y, int code) {
    unsigned char b = (unsigned char)(code & 0xFF);
    return bff_draw(x, y, &b, 1);
}

int bff_extent(const unsigned char* t, int len, int* ex, int* ey, int xs[4], int ys[4]) {
    BITFONT_BOX b;
    // Measured from a pen at (0, 0), so the box is relative to the pen, as in fixed_extent.
    if (Bitfont_String_Extent(bitfont(), 0, 0, reinterpret_cast<const char*>(t), len, &b) != 0)
        return -1;
    *ex = b.px;
    *ey = b.py;
    xs[0] = b.x0, ys[0] = b.y1;
    xs[1] = b.x1, ys[1] = b.y1;
    xs[2] = b.x1, ys[2] = b.y0;
    xs[3] = b.x0, ys[3] = b.y0;
    return 0;
}

int bff_turned(int x, int y, const unsigned char* t, int len, int flags) {
    if (!PXState.drawing_on) return 0;
    DrawCtx c = begin_draw();
    // The flags go to the library whole, not reduced by turn_of.
    int rc = Bitfont_Draw_String_Oriented(bitfont(), x, y, reinterpret_cast<const char*>(t), len,
                                          flags, glyph_to_screen, &c);
    end_draw(c);
    return rc == 0 ? 0 : -1;
}

const PX_TEXT_OPS kBitfontOps = {bff_draw, bff_extent, bff_char, bff_turned};

// ---- selection -----------------------------------------------------------------------------------
struct BuiltinFont {
    const unsigned char* glyphs;
    int x_offset, y_offset, width, height, spacing;
};
// The index is the font number. init_screen_table also takes the starting metrics of screen fonts
// 0 to 2 from here.
const BuiltinFont kBuiltin[3] = {
    {PX_BUILTIN_FONT0, 0, 8, 8, 12, 0},
    {PX_BUILTIN_FONT1, 0, 11, 8, 16, 1},
    {PX_BUILTIN_FONT2, 0, 6, 7, 9, 0},
};

// The only place that changes g_font, so the metric words pxQUFn hands out stay in step with it.
void make_current(const PX_FONT& f) {
    g_font = f;
    g_metrics[0] = g_font.id;
    g_metrics[1] = g_font.x_offset;
    g_metrics[2] = g_font.y_offset;
    g_metrics[3] = g_font.width;
    g_metrics[4] = g_font.height;
    g_metrics[5] = g_font.advance;
}

// Values are narrowed to 16 bits. Rows are padded to whole bytes: a width of 7 needs 1 byte per
// row, a width of 9 needs 2.
PX_FONT fixed_font(const unsigned char* glyphs, int id, int x_offset, int y_offset, int width,
                   int height, int spacing) {
    PX_FONT f;
    f.source = glyphs;
    f.id = int16_t(id);
    f.x_offset = int16_t(x_offset);
    f.y_offset = int16_t(y_offset);
    f.width = int16_t(width);
    f.height = int16_t(height);
    f.advance = int16_t(width + spacing);
    f.bytes_per_row = int16_t((width + 7) / 8);
    f.bytes_per_glyph = int16_t(height * f.bytes_per_row);
    f.ops = &kFixedOps;
    return f;
}

void init_screen_table() {
    if (g_screen_init) return;
    for (int n = 0; n < 8; ++n) {
        PX_FONT f;
        if (n <= 2) {
            const BuiltinFont& b = kBuiltin[n];
            f = fixed_font(nullptr, 0, b.x_offset, b.y_offset, b.width, b.height, b.spacing);
        } else {
            f = fixed_font(nullptr, 0, 0, 8, 8, 12, 0);
        }
        f.source = nullptr;
        // fixed_font filled in the fixed-cell operations; an entry has none until its file is
        // loaded.
        f.ops = nullptr;
        // On an entry without a source, the 0x1000 bit means that loading has not been tried yet.
        f.id = int16_t(0x1000 | n);
        g_screen[n] = f;
    }
    g_screen_init = true;
}

// Fills entry m from FONTm.BFF in the font directory. On failure the entry is left untouched and
// pxSFnt decides what follows.
bool load_screen_font(int m) {
    if (g_directory.empty()) {
        std::string data;
        if (!plat_env_get("DATA", data) || data.empty()) return false;
        std::string dir = data + "\\SCREEN";
        if (dir.size() > 259) return false;
        // The default directory is remembered, so DATA is read again only after g_directory has
        // been cleared.
        g_directory = dir;
    }
    std::string path = g_directory + "\\FONT" + std::to_string(m) + ".BFF";
    BITFONT* f = Bitfont_Load(path.c_str());
    if (!f) return false;
    PX_FONT& e = g_screen[m];
    // The table keeps the loaded BITFONT, and later selections of m reuse it without reading the
    // file again.
    e.source = f;
    e.x_offset = 0;
    e.y_offset = f->baseline;
    e.width = int16_t(f->width);
    e.height = int16_t(f->height);
    // No extra spacing is recorded, so pxQFnt reports 0 for a screen font.
    e.advance = e.width;
    e.ops = &kBitfontOps;
    return true;
}

bool ready() { return g_font.source != nullptr && g_font.ops != nullptr; }

} // namespace

// Selects built-in font 0 to 2, or screen font 0 to 7 with 0x1000 added. If the file for 0x1001
// cannot be loaded, built-in font 1 is taken; for 0x1003 there is no such stand-by and the result
// is -1 with the old font still current.
int pxSFnt(int n) {
    init_screen_table();
    if (n & 0x1000) {
        int m = n & ~0x1000;
        // A negative n such as -1 also has the 0x1000 bit set and is caught here.
        if (m < 0 || m > 7) return -1;
        PX_FONT& e = g_screen[m];
        if (!e.source && (e.id & 0x1000)) {
            // Clearing the bit records the failure, so the load is tried once and later calls go
            // straight to the built-in font.
            if (!load_screen_font(m)) e.id = int16_t(e.id & ~0x1000);
        }
        if (e.source) {
            make_current(e);
            return 0;
        }
        n = m;
    }
    if (n < 0 || n > 2) return -1;
    const BuiltinFont& b = kBuiltin[n];
    make_current(fixed_font(b.glyphs, n, b.x_offset, b.y_offset, b.width, b.height, b.spacing));
    return 0;
}

// The glyph data is not copied: it must stay valid while the font is current. It needs the row
// padding of fixed_font, with bit 7 leftmost.
int pxSUFn(const unsigned char* glyphs, int x_offset, int y_offset, int width, int height,
           int spacing) {
    if (!glyphs || width <= 0 || height <= 0) return -1;
    make_current(fixed_font(glyphs, -1, x_offset, y_offset, width, height, spacing));
    return 0;
}

int pxQFnt(int* x_offset, int* y_offset, int* width, int* height, int* spacing) {
    if (!ready()) return -1;
    if (x_offset) *x_offset = g_font.x_offset;
    if (y_offset) *y_offset = g_font.y_offset;
    if (width) *width = g_font.width;
    if (height) *height = g_font.height;
    if (spacing) *spacing = g_font.advance - g_font.width;
    return 0;
}

int pxQFID(int* id) {
    if (id) *id = ready() ? g_font.id : 0;
    return 0;
}

// The metrics pointer leads to the live g_metrics, whose words change with the next selection.
const void* pxQUFn(const int16_t** metrics) {
    if (metrics) *metrics = g_metrics;
    return g_font.source;
}

// Finds the first and last column that has a set bit in any of the 256 glyphs; ink in columns 1 to
// 6 gives 1 and 6. Bitmap fonts are refused because they have no fixed cells to scan.
int pxQCellInk(int* first, int* last) {
    if (!ready() || g_font.ops != &kFixedOps) return -1;
    // Kept for the last font asked about: the check asks for every text.
    static const void* s_source = nullptr;
    static int s_first = 0, s_last = -1;
    if (s_source != g_font.source) {
        unsigned long long cols = 0;
        // The columns are gathered as bits of one 64-bit word, so wider cells are examined only up
        // to column 63.
        const int w = std::min<int>(g_font.width, 64);
        for (int code = 0; code < 256; ++code) {
            const unsigned char* bits = cell_bits(code);
            for (int r = 0; r < g_font.height; ++r)
                for (int c = 0; c < w; ++c)
                    if (bits[r * g_font.bytes_per_row + (c >> 3)] & (0x80u >> (c & 7))) cols |= 1ull << c;
        }
        s_first = 0, s_last = w - 1;
        // A font without any ink reports the whole width; the two searches need at least one set
        // bit to stop.
        if (cols) {
            while (!(cols & (1ull << s_first))) ++s_first;
            while (!(cols & (1ull << s_last))) --s_last;
        }
        s_source = g_font.source;
    }
    if (first) *first = s_first;
    if (last) *last = s_last;
    return 0;
}

// Null or an empty path goes back to the default directory. A path that is too long or does not
// exist is refused and the old one stays.
int pxSetFontDirectory(const char* path) {
    if (!path || !*path) {
        g_directory.clear();
        return 0;
    }
    if (std::strlen(path) > 259 || !plat_fs_exists(plat_native(path).c_str())) return -1;
    g_directory = path;
    return 0;
}

PX_WATCH PX_Watch = {nullptr, nullptr, nullptr};

int pxText(int x, int y, const char* text, int len) {
    if (px_prologue() != 0 || !ready()) return -1;
    if (len <= 0 || !text) return 0;
    int rc = g_font.ops->draw(x, y, reinterpret_cast<const unsigned char*>(text), len);
    // The watcher is told after the drawing, whatever rc is, but not while drawing is switched
    // off.
    if (PX_Watch.text && PXState.drawing_on) PX_Watch.text(x, y, text, len, 0);
    return rc;
}

int pxChar(int x, int y, int code) {
    if (px_prologue() != 0 || !ready()) return -1;
    int rc = g_font.ops->draw_char(x, y, code);
    if (PX_Watch.text && PXState.drawing_on) {
        char c = char(code & 0xFF);
        PX_Watch.text(x, y, &c, 1, 0);
    }
    return rc;
}

int pxRTxt(int x, int y, const char* text, int len, int flags) {
    if (px_prologue() != 0 || !ready()) return -1;
    if (len <= 0 || !text) return 0;
    int rc = g_font.ops->draw_turned(x, y, reinterpret_cast<const unsigned char*>(text), len, flags);
    if (PX_Watch.text && PXState.drawing_on) PX_Watch.text(x, y, text, len, flags);
    return rc;
}

// Needs a font but not px_prologue, so text can be measured without it. Any output may be null,
// and none is written when measuring fails.
int pxQTxX(const char* text, int len, int* end_x, int* end_y, int xs[4], int ys[4]) {
    if (!ready()) return -1;
    int ex, ey, lx[4], ly[4];
    // A missing text measures as an empty one.
    if (len > 0 && !text) len = 0;
    int rc = g_font.ops->extent(reinterpret_cast<const unsigned char*>(text), len, &ex, &ey, lx, ly);
    if (rc != 0) return -1;
    if (end_x) *end_x = ex;
    if (end_y) *end_y = ey;
    for (int k = 0; k < 4; ++k) {
        if (xs) xs[k] = lx[k];
        if (ys) ys[k] = ly[k];
    }
    return 0;
}

namespace {
// Where a text goes in the box: pen, end and corners relative to the pen.
int place(int x0, int y0, int x1, int y1, const char* text, int len, int flags, int* px, int* py,
          int* ex, int* ey, int xs[4], int ys[4]) {
    int mx, my, cx[4], cy[4];
    if (pxQTxX(text, len, &mx, &my, cx, cy) != 0) return -1;
    int turn = turn_of(flags);
    // Turns a pen-relative point with y growing downwards. An end at (27, 0) becomes (0, -27) for
    // 0x100, (-27, 0) for 0x200 and (0, 27) for 0x400.
    auto map = [turn](int& x, int& y) {
        int a = x, b = y;
        if (turn == 0x100) x = b, y = -a;
        else if (turn == 0x200) x = -a, y = -b;
        else if (turn == 0x400) x = -b, y = a;
    };
    map(mx, my);
    int tx[4], ty[4];
    for (int k = 0; k < 4; ++k) {
        map(cx[k], cy[k]);
        tx[k] = cx[k], ty[k] = cy[k];
    }
    // After a turn the corners are renumbered so that 0 is again bottom left on the screen. For
    // 0x100 the old top left (0, -11) becomes (-11, 0), the new bottom left, hence a shift of 3.
    int shift = turn == 0x100 ? 3 : turn == 0x200 ? 2 : turn == 0x400 ? 1 : 0;
    for (int k = 0; k < 4; ++k) {
        cx[k] = tx[(k + shift) % 4];
        cy[k] = ty[(k + shift) % 4];
    }
    // A box near the ends of the coordinate range puts the pen beyond them:
    // it stays at the end, outside every picture, rather than wrapping round.
    const long long left = cx[0], right = cx[1], top = cy[2], bottom = cy[0];
    // Without 0x40 or 0x80 the pen stays at the box's first corner on that axis.
    long long x = x0, y = y0;
    // 1 aligns left, 4 right, anything else centres. In a box from 0 to 99, text reaching from 0
    // to 25 gets its pen at 0, 74 or 37.
    if (flags & 0x40) x = (flags & 1) ? x0 - left : (flags & 4) ? x1 - right : ((long long)x0 + x1 - right - left) / 2;
    // 8 aligns to the top, 0x20 to the bottom, otherwise centred. Rows -11 to 4 in a box from 0 to
    // 99 put the pen at 11, 95 or 53.
    if (flags & 0x80) y = (flags & 8) ? y0 - top : (flags & 0x20) ? y1 - bottom : ((long long)y0 + y1 - bottom - top) / 2;
    *px = int(std::clamp<long long>(x, INT_MIN, INT_MAX));
    *py = int(std::clamp<long long>(y, INT_MIN, INT_MAX));
    *ex = mx, *ey = my;
    for (int k = 0; k < 4; ++k) xs[k] = cx[k], ys[k] = cy[k];
    return 0;
}
} // namespace

int pxBTxt(int x0, int y0, int x1, int y1, const char* text, int len, int flags) {
    if (x1 < x0 || y1 < y0 || len < 0) return -1;
    int px, py, ex, ey, xs[4], ys[4];
    if (place(x0, y0, x1, y1, text, len, flags, &px, &py, &ex, &ey, xs, ys) != 0) return -1;
    // Tested after place, so even an empty text returns -1 when no font is selected.
    if (len == 0) return 0;
    return pxRTxt(px, py, text, len, flags);
}

// Places the text as pxBTxt does but draws nothing, and returns end and corners in screen
// coordinates by adding the pen.
int pxBTxX(int x0, int y0, int x1, int y1, const char* text, int len, int flags, int* x, int* y,
           int* end_x, int* end_y, int xs[4], int ys[4]) {
    int px, py, ex, ey, cx[4], cy[4];
    int rc = place(x0, y0, x1, y1, text, len, flags, &px, &py, &ex, &ey, cx, cy);
    if (rc != 0) return rc;
    if (x) *x = px;
    if (y) *y = py;
    if (end_x) *end_x = ex + px;
    if (end_y) *end_y = ey + py;
    for (int k = 0; k < 4; ++k) {
        if (xs) xs[k] = cx[k] + px;
        if (ys) ys[k] = cy[k] + py;
    }
    return 0;
}
