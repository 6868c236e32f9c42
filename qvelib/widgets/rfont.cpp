// The raster-font stack: which font is current, its metrics published in
// the RFONT_* globals from a small cache, the nearest built-in font for a
// height, and the turning and mirroring of 1-bit glyph rasters.
#include "qvefont.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

// Selects raster fonts in the pixel layer and, separately, turns and mirrors glyph bitmaps. Every
// font change runs through select_font, which leaves the metrics the pixel layer reports, or a
// cached copy of them, in the RFONT_* globals. Init_RFont sets up the cache and a stack whose
// bottom entry is font 0; Pop_RFont adds an entry and Push_RFont removes one, the reverse of the
// usual meaning. The glyph code shares no state with the fonts.
int RFONT_X0 = 0, RFONT_Y0 = 0, RFONT_WIDTH = 0, RFONT_HEIGHT = 0, RFONT_SPACE = 0;

namespace {

struct RFONT_METRICS {
    // -1 marks an empty cache slot; it can match no font number, since those are 0 or more.
    int number = -1;
    int x0 = 0, y0 = 0, width = 0, height = 0, space = 0;
};

// Slots 0 to 2 hold fonts 0 to 2, slots 3 to 10 hold fonts 0x1000 to 0x1007.
RFONT_METRICS g_cache[11];
int g_stack[20];
// Index of the top entry, not a count; -1 until Init_RFont has run.
int g_depth = -1;

// Keeps the low 16 bits and sets bit 0x1000 on everything above 2, so 5 and 0x1005 name the same
// font.
int font_number(unsigned n) {
    n &= 0xFFFF;
    return n <= 2 ? int(n) : int(n | 0x1000);
}

void publish(const RFONT_METRICS& m) {
    RFONT_X0 = m.x0;
    RFONT_Y0 = m.y0;
    RFONT_WIDTH = m.width;
    RFONT_HEIGHT = m.height;
    RFONT_SPACE = m.space;
}

RFONT_METRICS query() {
    RFONT_METRICS m;
    pxQFnt(&m.x0, &m.y0, &m.width, &m.height, &m.space);
    return m;
}

// Selects the font and publishes its metrics. Only a font that was really
// selected is cached: after a failed selection the pixel layer's current
// font is some other one, and its metrics under this number would be
// published again on every later selection.
void select_font(int number) {
    bool ok = pxSFnt(number) == 0;
    // Font 0x1005 gives 5 + 3 = slot 8; 0x1008 gives 11, past the cache, so its metrics are
    // queried each time.
    int slot = number <= 2 ? number : (number & 0xEFFF) + 3;
    if (slot > 10) {
        publish(query());
        return;
    }
    if (ok && g_cache[slot].number == number) {
        publish(g_cache[slot]);
        return;
    }
    RFONT_METRICS m = query();
    publish(m);
    if (ok) {
        m.number = number;
        g_cache[slot] = m;
    }
}

} // namespace

void Init_RFont() {
    for (RFONT_METRICS& m : g_cache) m = RFONT_METRICS{};
    select_font(0);
    g_depth = 0;
    g_stack[0] = 0;
}

int Pop_RFont(unsigned font) {
    if (g_depth < 0) {
        std::printf("Pop_RFont: RasterFonts nicht initialisiert\n");
        Init_RFont();
    }
    // Index 19 is the last of the 20 entries, the bottom one included.
    if (g_depth >= 19) {
        std::printf("Pop_RFont: RasterFont Stack Overflow\n");
        return 1;
    }
    int number = font_number(font);
    select_font(number);
    g_stack[++g_depth] = number;
    return 0;
}

int Push_RFont() {
    if (g_depth < 0) {
        std::printf("Push_RFont: RasterFonts nicht initialisiert\n");
        return 1;
    }
    // The bottom entry stays, so there is always a font to go back to.
    if (g_depth == 0) {
        std::printf("Push_RFont: RasterFont Stack Underflow\n");
        return 1;
    }
    --g_depth;
    select_font(g_stack[g_depth]);
    return 0;
}

int Set_RFont(unsigned font) {
    if (g_depth < 0) {
        std::printf("RasterFonts nicht initialisiert\n");
        return 1;
    }
    int number = font_number(font);
    select_font(number);
    // Replaces the top entry only; a later Push_RFont still returns to the font below it.
    g_stack[g_depth] = number;
    return 0;
}

// Tries fonts 1, 0 and 2 in that order and accepts one up to a pixel taller than wanted: at height
// 16, a wanted 15 keeps the font and 14 moves on. Font 2 is taken untested. The chosen font stays
// selected, but the stack is not changed.
int Nearest_RFont(int wanted_height, int* height, int* advance) {
    int chosen = 1;
    select_font(1);
    if (wanted_height < RFONT_HEIGHT - 1) {
        chosen = 0;
        select_font(0);
        if (wanted_height < RFONT_HEIGHT - 1) {
            chosen = 2;
            select_font(2);
        }
    }
    if (height) *height = RFONT_HEIGHT;
    if (advance) *advance = RFONT_WIDTH + RFONT_SPACE;
    return chosen;
}

void Rotate_Glyph_Raster(int a, int b, const GLYPH_RASTER* in, unsigned char* buffer,
                         GLYPH_RASTER* out, int flags) {
    // Wide enough for a turn about any point: the raster keeps 16 bits of
    // the result, the comparisons and the walk below need it exact.
    long long x0 = in->x0, y0 = in->y0, x1 = in->x1, y1 = in->y1;
    // If several turn bits are set, the lowest one wins.
    int turn = (flags & 0x100) ? 1 : (flags & 0x200) ? 2 : (flags & 0x400) ? 3 : 0;
    long long nx0, ny0, nx1, ny1, npx, npy;
    long long px = in->pen_x, py = in->pen_y;
    switch (turn) {
    case 1:
        // An axis that is negated swaps its ends, so x1 supplies the new minimum. With a = b = 0,
        // a box x 0..2, y 0..1 becomes x 0..1, y -2..0.
        nx0 = a + (y0 - b), nx1 = a + (y1 - b), ny0 = b - (x1 - a), ny1 = b - (x0 - a);
        npx = a + (py - b), npy = b - (px - a);
        break;
    case 2:
        nx0 = 2 * a - x1, nx1 = 2 * a - x0, ny0 = 2 * b - y1, ny1 = 2 * b - y0;
        npx = 2 * a - px, npy = 2 * b - py;
        break;
    case 3:
        nx0 = a - (y1 - b), nx1 = a - (y0 - b), ny0 = b + (x0 - a), ny1 = b + (x1 - a);
        npx = a - (py - b), npy = b + (px - a);
        break;
    default:
        nx0 = x0, nx1 = x1, ny0 = y0, ny1 = y1, npx = px, npy = py;
    }
    out->x0 = int16_t(nx0);
    out->y0 = int16_t(ny0);
    out->x1 = int16_t(nx1);
    out->y1 = int16_t(ny1);
    out->pen_x = int16_t(npx);
    out->pen_y = int16_t(npy);
    if (nx1 < nx0 || ny1 < ny0) {
        out->bits = nullptr;
        out->bytes_per_row = 0;
        return;
    }
    int w = int(nx1 - nx0 + 1), h = int(ny1 - ny0 + 1);
    // Rows are padded to whole 16-bit words: width 16 takes 2 bytes, width 17 takes 4.
    int bpr = int(2 * ((nx1 - nx0 + 16) >> 4));
    out->bytes_per_row = int16_t(bpr);
    unsigned char* dst = buffer;
    // Without a buffer the caller gets malloc memory in out->bits and has to free it; a supplied
    // buffer must hold bpr * h bytes.
    if (!dst) dst = static_cast<unsigned char*>(std::malloc(std::size_t(bpr) * h));
    out->bits = dst;
    if (!dst) return;
    std::memset(dst, 0, std::size_t(bpr) * h);
    // Read after out and the target have been written, so out must not be the same object as in,
    // nor may the buffer overlap the input bits.
    const unsigned char* src = in->bits;
    int ibpr = in->bytes_per_row;
    long long iw = x1 - x0 + 1, ih = y1 - y0 + 1;
    auto get = [&](long long c, long long r) -> bool {
        if (!src || c < 0 || r < 0 || c >= iw || r >= ih) return false;
        return src[r * ibpr + (c >> 3)] & (0x80 >> (c & 7));
    };
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            // The input point the mapping sends to output (c, r).
            long long ox = nx0 + c, oy = ny0 + r, ix, iy;
            switch (turn) {
            case 1: ix = a + (b - oy), iy = b + (ox - a); break;
            case 2: ix = 2 * a - ox, iy = 2 * b - oy; break;
            case 3: ix = a + (oy - b), iy = b - (ox - a); break;
            default: ix = ox, iy = oy;
            }
            if (get(ix - x0, iy - y0)) dst[r * bpr + (c >> 3)] |= 0x80 >> (c & 7);
        }
    }
    // Mirrors left to right after the turn, inside the unchanged box; the pen is not moved. Bits
    // are swapped singly because the padding at the row's end must stay there.
    if (flags & 0x1000) {
        for (int r = 0; r < h; ++r) {
            unsigned char* row = dst + r * bpr;
            for (int c = 0; c < w / 2; ++c) {
                int d = w - 1 - c;
                bool bc = row[c >> 3] & (0x80 >> (c & 7)), bd = row[d >> 3] & (0x80 >> (d & 7));
                row[c >> 3] = (row[c >> 3] & ~(0x80 >> (c & 7))) | (bd ? 0x80 >> (c & 7) : 0);
                row[d >> 3] = (row[d >> 3] & ~(0x80 >> (d & 7))) | (bc ? 0x80 >> (d & 7) : 0);
            }
        }
    }
    // Swaps whole rows top to bottom; with an odd height the middle row stays in place.
    if (flags & 0x2000) {
        for (int r = 0; r < h / 2; ++r)
            for (int k = 0; k < bpr; ++k) std::swap(dst[r * bpr + k], dst[(h - 1 - r) * bpr + k]);
    }
}
