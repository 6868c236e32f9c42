// Drawing primitives of the page raster.
#include "kvlraster/draw.h"
#include "kvlraster/state.h"

#include <cstring>

namespace {

bool drawable(const KVL_RASTER* r)
{
    return r && r->origin && (r->depth == 1 || r->depth == 24 || r->depth == 32);
}

unsigned char* row_at(const KVL_RASTER* r, int y) { return r->origin + (long long)y * r->stride; }

// One point of a line or pixel; (x, y) lies inside the raster.
inline void plot(KVL_RASTER* r, int x, int y, bool fg)
{
    unsigned char* row = row_at(r, y);
    if (r->depth == 1) {
        unsigned char bit = (unsigned char)(0x80 >> (x & 7));
        if (fg)
            row[x >> 3] |= bit;
        else
            row[x >> 3] &= (unsigned char)~bit;
        return;
    }
    KVL_PIXEL_SET* set = Raster_Pixel_Set(r);
    set->put(row + (long long)x * set->bytes, fg ? set->fg : set->bg);
}

void line(int x1, int y1, int x2, int y2, KVL_RASTER* r, bool fg)
{
    if (!drawable(r))
        return;
    const int w = r->width, h = r->height;
    if (x2 < 0 || (y1 < 0 && y2 < 0) || x1 >= w || (y1 < y2 ? y1 : y2) >= h)
        return;
    const int dx = x2 - x1;
    const int dy = y2 - y1;
    const int ady = dy < 0 ? -dy : dy;
    const int step = dy < 0 ? -1 : 1;
    const int n = dx > ady ? dx : ady;
    const bool clip = x1 < 0 || x2 >= w || y1 < 0 || y2 < 0 || y1 >= h || y2 >= h;
    if (!clip || (x1 >= 0 && y1 >= 0 && y1 < h))
        plot(r, x1, y1, fg);
    if (dx == 0) {
        // Vertical lines take both end points.
        int y = y1;
        for (int i = 0; i < ady; ++i) {
            y += step;
            if (y >= 0 && y < h)
                plot(r, x1, y, fg);
        }
        return;
    }
    if (n <= 0)
        return;
    // Both accumulators start at 0 and move only when strictly above n, so
    // the walk stops one step short of (x2, y2) on sloped and horizontal
    // lines. That is the rule pages have always been drawn by: keep it, or
    // printouts stop being pixel-identical.
    int x = x1, y = y1, ax = 0, ay = 0;
    for (int i = 0; i < n; ++i) {
        ax += dx;
        ay += ady;
        bool moved = false;
        if (ax > n) {
            ++x;
            ax -= n;
            moved = true;
        }
        if (ay > n) {
            y += step;
            ay -= n;
            moved = true;
        }
        if (!moved)
            continue;
        if (clip) {
            if (x >= w)
                break;
            if (x < 0 || y < 0 || y >= h)
                continue;
        }
        plot(r, x, y, fg);
    }
}

// Byte `i` of a source row, 0 outside the bytes [lo, hi] the box uses.
inline unsigned src_byte(const unsigned char* src, long i, long lo, long hi)
{
    return (i >= lo && i <= hi) ? src[i] : 0u;
}

// The 8 source bits that land on raster byte column j of a box starting at
// raster column x1 with source bit `offset` (bits outside the box are 0
// after masking by the caller).
inline unsigned char gather(const unsigned char* src, long pos, long lo, long hi)
{
    // pos: source bit of the raster column 8j (may be negative).
    long byte = pos >= 0 ? pos / 8 : -((-pos + 7) / 8);
    int shift = int(pos - byte * 8);
    unsigned v = (src_byte(src, byte, lo, hi) << 8) | src_byte(src, byte + 1, lo, hi);
    return (unsigned char)((v << shift) >> 8);
}

// Enters the one bits of packed rows into the box: set to foreground, or
// (erase) to background. The box lies inside the raster.
void put_bits(int x1, int y1, int x2, int y2, const unsigned char* bits, int bpr, KVL_RASTER* r,
              int offset, bool fg)
{
    if (!drawable(r) || !bits || x1 > x2 || y1 > y2)
        return;
    const long lo = offset / 8;
    const long hi = (offset + (x2 - x1)) / 8;
    if (r->depth == 1) {
        const int j1 = x1 >> 3, j2 = x2 >> 3;
        for (int y = y1; y <= y2; ++y) {
            const unsigned char* src = bits + (long long)(y - y1) * bpr;
            unsigned char* dst = row_at(r, y);
            for (int j = j1; j <= j2; ++j) {
                unsigned char mask = 0xFF;
                if (j == j1)
                    mask &= (unsigned char)(0xFF >> (x1 & 7));
                if (j == j2)
                    mask &= (unsigned char)(0xFF << (7 - (x2 & 7)));
                unsigned char b = gather(src, offset + 8L * j - x1, lo, hi) & mask;
                if (fg)
                    dst[j] |= b;
                else
                    dst[j] &= (unsigned char)~b;
            }
        }
        return;
    }
    KVL_PIXEL_SET* set = Raster_Pixel_Set(r);
    const unsigned char* pixel = fg ? set->fg : set->bg;
    for (int y = y1; y <= y2; ++y) {
        const unsigned char* src = bits + (long long)(y - y1) * bpr;
        unsigned char* dst = row_at(r, y) + (long long)x1 * set->bytes;
        for (int x = x1; x <= x2; ++x, dst += set->bytes) {
            long bit = offset + (x - x1);
            if (src[bit >> 3] & (0x80 >> (bit & 7)))
                set->put(dst, pixel);
        }
    }
}

} // namespace

void Raster_Put_Pixel(int x, int y, int flag, KVL_RASTER* r)
{
    if (!KVL_PAGE_OUTPUT || !drawable(r))
        return;
    if (x < 0 || y < 0 || x >= r->width || y >= r->height)
        return;
    plot(r, x, y, flag != 0);
}

void Raster_Draw_Line(int x1, int y1, int x2, int y2, KVL_RASTER* r)
{
    line(x1, y1, x2, y2, r, true);
}

void Raster_Erase_Line(int x1, int y1, int x2, int y2, KVL_RASTER* r)
{
    line(x1, y1, x2, y2, r, false);
}

void Raster_Fill_Span_Color(int x1, int x2, int y, int opaque, unsigned char b, KVL_RASTER* r,
                            const KVL_PIXEL_SET* set)
{
    const int bpp = set->bytes;
    unsigned char* dst = row_at(r, y) + (long long)x1 * bpp;
    const int n = x2 - x1 + 1;
    if (n > 10 && (opaque || b == 0xFF)) {
        // Every pixel is written: build the first 8 once and copy them on.
        unsigned char tile[8 * 4];
        for (int i = 0; i < 8; ++i)
            set->put(tile + i * bpp, (b & (0x80 >> ((x1 + i) & 7))) ? set->fg : set->bg);
        int done = 0;
        while (done + 8 <= n) {
            std::memcpy(dst + (long long)done * bpp, tile, size_t(8 * bpp));
            done += 8;
        }
        std::memcpy(dst + (long long)done * bpp, tile, size_t((n - done) * bpp));
        return;
    }
    for (int x = x1; x <= x2; ++x, dst += bpp) {
        if (b & (0x80 >> (x & 7)))
            set->put(dst, set->fg);
        else if (opaque)
            set->put(dst, set->bg);
    }
}

void Raster_Fill_Span(int x1, int x2, int y, int pattern, KVL_RASTER* r)
{
    if (!drawable(r))
        return;
    const unsigned char b = Get_Fill_Pattern_Row(pattern, y);
    if (b == 0 && KVL_FILL_TRANSPARENT)
        return;
    const bool opaque = pattern == 0 || KVL_FILL_OPAQUE;
    if (r->depth != 1) {
        Raster_Fill_Span_Color(x1, x2, y, opaque, b, r, Raster_Pixel_Set(r));
        return;
    }
    unsigned char* row = row_at(r, y);
    const int j1 = x1 >> 3, j2 = x2 >> 3;
    const unsigned char first = (unsigned char)(0xFF >> (x1 & 7));
    const unsigned char last = (unsigned char)(0xFF << (7 - (x2 & 7)));
    auto apply = [&](int j, unsigned char mask) {
        if (opaque)
            row[j] = (unsigned char)((row[j] & ~mask) | (b & mask));
        else
            row[j] |= (unsigned char)(b & mask);
    };
    if (j1 == j2) {
        apply(j1, first & last);
        return;
    }
    apply(j1, first);
    if (j2 - j1 > 1) {
        if (opaque)
            std::memset(row + j1 + 1, b, size_t(j2 - j1 - 1));
        else if (b)
            for (int j = j1 + 1; j < j2; ++j)
                row[j] |= b;
    }
    apply(j2, last);
}

void Raster_Fill_Span_Clipped(int x1, int x2, int y, int pattern, KVL_RASTER* r)
{
    if (!KVL_PAGE_OUTPUT || !drawable(r) || y < 0 || y >= r->height)
        return;
    if (x1 < 0)
        x1 = 0;
    if (x2 > r->width - 1)
        x2 = r->width - 1;
    if (x1 <= x2)
        Raster_Fill_Span(x1, x2, y, pattern, r);
}

void Raster_Put_Bits(int x1, int y1, int x2, int y2, const unsigned char* bits, int bytes_per_row,
                     KVL_RASTER* r)
{
    put_bits(x1, y1, x2, y2, bits, bytes_per_row, r, 0, true);
}

void Raster_Put_Bits_At(int x1, int y1, int x2, int y2, const unsigned char* bits,
                        int bytes_per_row, KVL_RASTER* r, int offset)
{
    put_bits(x1, y1, x2, y2, bits, bytes_per_row, r, offset & 7, true);
}

void Raster_Draw_Mono_Bitmap(const KVL_GLYPH_BITMAP* g, KVL_RASTER* r)
{
    if (!KVL_PAGE_OUTPUT || !drawable(r) || !g || !g->bits)
        return;
    const int x1 = g->x1, y1 = g->y1;
    int xs = x1, ys = y1;
    int xe = g->x2 < r->width - 1 ? g->x2 : r->width - 1;
    int ye = g->y2 < r->height - 1 ? g->y2 : r->height - 1;
    if (ys < 0)
        ys = 0;
    if (xs < 0)
        xs = x1 + 8 * ((-x1 + 7) / 8); // whole source bytes are skipped
    if (xs > xe || ys > ye)
        return;
    const unsigned char* src =
        g->bits + (long long)(ys - y1) * g->bytes_per_row + (xs - x1) / 8;
    put_bits(xs, ys, xe, ye, src, g->bytes_per_row, r, 0, true);
}

void Raster_Draw_Masked_Bitmap(int x, int y, const KVL_MASK* m, KVL_RASTER* r)
{
    if (!KVL_PAGE_OUTPUT || !drawable(r) || !m)
        return;
    const long long left = (long long)x - m->origin_x, top = (long long)y - m->origin_y;
    const long long right = left + m->width - 1, bottom = top + m->height - 1;
    const int cl = int(left < 0 ? 0 : left), ct = int(top < 0 ? 0 : top);
    const int cr = int(right > r->width - 1 ? r->width - 1 : right);
    const int cb = int(bottom > r->height - 1 ? r->height - 1 : bottom);
    if (cl > cr || ct > cb)
        return;
    const long long srow = top < 0 ? -top : 0, scol = left < 0 ? -left : 0;
    const long long start = srow * m->bytes_per_row + scol / 8;
    if (m->erase)
        put_bits(cl, ct, cr, cb, m->erase + start, m->bytes_per_row, r, int(scol & 7), false);
    if (m->draw)
        put_bits(cl, ct, cr, cb, m->draw + start, m->bytes_per_row, r, int(scol & 7), true);
}
