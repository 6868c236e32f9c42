// Drawing primitives of the page raster.
#include "kvlraster/draw.h"
#include "kvlraster/shapes.h"
#include "kvlraster/state.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

bool drawable(const KVL_RASTER* r)
{
    return r && r->origin && (r->depth == 1 || r->depth == 24 || r->depth == 32);
}

unsigned char* row_at(const KVL_RASTER* r, int y) { return r->origin + (long long)y * r->stride; }

// One point of a pixel; (x, y) lies inside the raster.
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

// The accumulator walk of a line; `dot(offset, x)` draws column x of the row
// at byte offset `offset` from the origin. The row offset follows y by
// adding the stride, so no point recomputes its address.
template <class Dot> void walk(int x1, int y1, int x2, int y2, int w, int h, int stride, Dot dot)
{
    if (x2 < 0 || (y1 < 0 && y2 < 0) || x1 >= w || (y1 < y2 ? y1 : y2) >= h)
        return;
    const int dx = x2 - x1;
    const int dy = y2 - y1;
    const int ady = dy < 0 ? -dy : dy;
    const int step = dy < 0 ? -1 : 1;
    const long long row_step = dy < 0 ? -(long long)stride : stride;
    const int n = dx > ady ? dx : ady;
    const bool clip = x1 < 0 || x2 >= w || y1 < 0 || y2 < 0 || y1 >= h || y2 >= h;
    long long off = (long long)y1 * stride;
    if (!clip || (x1 >= 0 && y1 >= 0 && y1 < h))
        dot(off, x1);
    if (dx == 0) {
        // Vertical lines take both end points.
        int y = y1;
        for (int i = 0; i < ady; ++i) {
            y += step;
            off += row_step;
            if (y >= 0 && y < h)
                dot(off, x1);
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
            off += row_step;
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
        dot(off, x);
    }
}

void line(int x1, int y1, int x2, int y2, KVL_RASTER* r, bool fg)
{
    if (!drawable(r))
        return;
    // Ends far outside the raster are clamped: the walk's differences and
    // accumulators then stay inside an int and its rows cannot wrap round.
    x1 = Clamp_Coord(x1), y1 = Clamp_Coord(y1), x2 = Clamp_Coord(x2), y2 = Clamp_Coord(y2);
    unsigned char* o = r->origin;
    const int w = r->width, h = r->height, s = r->stride;
    if (r->depth == 1) {
        if (fg)
            walk(x1, y1, x2, y2, w, h, s, [o](long long off, int x) {
                o[off + (x >> 3)] |= (unsigned char)(0x80 >> (x & 7));
            });
        else
            walk(x1, y1, x2, y2, w, h, s, [o](long long off, int x) {
                o[off + (x >> 3)] &= (unsigned char)~(0x80 >> (x & 7));
            });
        return;
    }
    // The raster's own pixel set: its put is a plain copy of the pixel.
    const KVL_PIXEL_SET* set = Raster_Pixel_Set(r);
    const unsigned char* px = fg ? set->fg : set->bg;
    if (r->depth == 24) {
        const unsigned char b = px[0], g = px[1], red = px[2];
        walk(x1, y1, x2, y2, w, h, s, [=](long long off, int x) {
            unsigned char* p = o + off + (long long)x * 3;
            p[0] = b;
            p[1] = g;
            p[2] = red;
        });
    } else {
        uint32_t v;
        std::memcpy(&v, px, 4);
        walk(x1, y1, x2, y2, w, h, s, [=](long long off, int x) {
            std::memcpy(o + off + (long long)x * 4, &v, 4);
        });
    }
}

// The colour form of put_bits for pixels of BPP bytes; whole zero source
// bytes are skipped.
template <int BPP>
void put_bits_colour(int x1, int y1, int x2, int y2, const unsigned char* bits, int bpr,
                     KVL_RASTER* r, int offset, const unsigned char* px)
{
    unsigned char pixel[BPP];
    std::memcpy(pixel, px, BPP);
    for (int y = y1; y <= y2; ++y) {
        const unsigned char* src = bits + (long long)(y - y1) * bpr;
        unsigned char* dst = row_at(r, y) + (long long)x1 * BPP;
        long bit = offset;
        for (int x = x1; x <= x2;) {
            const unsigned s = src[bit >> 3];
            if ((bit & 7) == 0 && x + 7 <= x2) {
                if (s)
                    for (int i = 0; i < 8; ++i)
                        if (s & (0x80u >> i))
                            std::memcpy(dst + i * BPP, pixel, BPP);
                x += 8;
                bit += 8;
                dst += 8 * BPP;
                continue;
            }
            if (s & (0x80u >> (bit & 7)))
                std::memcpy(dst, pixel, BPP);
            ++x;
            ++bit;
            dst += BPP;
        }
    }
}

// Enters the one bits of packed rows into the box: set to foreground, or
// (erase) to background. The box lies inside the raster; source bit
// `offset` + (x - x1) of each row belongs to column x.
void put_bits(int x1, int y1, int x2, int y2, const unsigned char* bits, int bpr, KVL_RASTER* r,
              int offset, bool fg)
{
    if (!drawable(r) || !bits || x1 > x2 || y1 > y2)
        return;
    if (r->depth == 1) {
        // Raster byte j takes the 8 source bits from bit offset + 8j - x1 on:
        // one shift for the whole row, a byte at a time. No byte before the
        // first or after the last the box uses is read.
        const long lo = offset / 8;
        const long hi = (offset + (x2 - x1)) / 8;
        const int j1 = x1 >> 3, j2 = x2 >> 3;
        const long pos = offset + 8L * j1 - x1; // may be negative, at most -7
        const long first_byte = pos >= 0 ? pos / 8 : -1;
        const int shift = int(pos - first_byte * 8);
        const unsigned char first = (unsigned char)(0xFF >> (x1 & 7));
        const unsigned char last = (unsigned char)(0xFF << (7 - (x2 & 7)));
        // A box no wider than eight bytes either side (a glyph): each row
        // as one number of eight bytes, first byte highest, shifted onto
        // the raster's bytes and entered at once. The eight source bytes
        // read lie between the first and the last byte the box uses.
        const int row_bytes = (r->width + 7) / 8;
        if (hi - lo < 8 && j2 - j1 < 8 && j1 + 8 <= row_bytes) {
            const auto high_first = [](uint64_t v) {
                return std::endian::native == std::endian::little ? __builtin_bswap64(v) : v;
            };
            // Source bit b lies at place b - 8 lo of its number, column x
            // at place x - 8 j1 of the raster's.
            const int lift = int(offset - 8 * lo) - (x1 & 7);
            const uint64_t mask = (~0ULL >> (x1 & 7)) & (~0ULL << (63 - (x2 - 8 * j1)));
            const int used = int(hi - lo) + 1;
            for (int y = y1; y <= y2; ++y) {
                const unsigned char* src = bits + (long long)(y - y1) * bpr + lo;
                uint64_t v = 0;
                if ((long long)(y2 - y) * bpr + (hi - lo) >= 7) {
                    std::memcpy(&v, src, 8);
                    v = high_first(v);
                } else {
                    for (int k = 0; k < 8; ++k)
                        v = v << 8 | (k < used ? src[k] : 0u);
                }
                const uint64_t d = (lift >= 0 ? v << lift : v >> -lift) & mask;
                if (!d)
                    continue;
                unsigned char* dst = row_at(r, y) + j1;
                uint64_t w;
                std::memcpy(&w, dst, 8);
                w = high_first(w);
                w = fg ? (w | d) : (w & ~d);
                w = high_first(w);
                std::memcpy(dst, &w, 8);
            }
            return;
        }
        for (int y = y1; y <= y2; ++y) {
            const unsigned char* src = bits + (long long)(y - y1) * bpr;
            unsigned char* dst = row_at(r, y);
            long k = first_byte;
            unsigned cur = k >= lo ? src[k] : 0u;
            for (int j = j1; j <= j2; ++j, ++k) {
                const unsigned next = k + 1 <= hi ? src[k + 1] : 0u;
                unsigned char b = (unsigned char)(((cur << 8 | next) << shift) >> 8);
                cur = next;
                if (j == j1)
                    b &= first;
                if (j == j2)
                    b &= last;
                if (fg)
                    dst[j] |= b;
                else
                    dst[j] &= (unsigned char)~b;
            }
        }
        return;
    }
    // Colour: the raster's own pixel written straight.
    KVL_PIXEL_SET* set = Raster_Pixel_Set(r);
    const unsigned char* pixel = fg ? set->fg : set->bg;
    if (set->bytes == 3)
        put_bits_colour<3>(x1, y1, x2, y2, bits, bpr, r, offset, pixel);
    else
        put_bits_colour<4>(x1, y1, x2, y2, bits, bpr, r, offset, pixel);
}

// ORs the byte b into n bytes, eight at a time where it can.
void or_bytes(unsigned char* p, unsigned char b, int n)
{
    const uint64_t w = 0x0101010101010101ULL * b;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t v;
        std::memcpy(&v, p + i, 8);
        v |= w;
        std::memcpy(p + i, &v, 8);
    }
    for (; i < n; ++i)
        p[i] |= b;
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

namespace {

// n pixels of one four-byte colour stored from dst on; a long run (a span
// of a filled area) eight pixels a store.
void store_pixels(unsigned char* dst, int n, uint32_t pixel)
{
    int i = 0;
    if (n >= 8) {
        const uint64_t two = uint64_t(pixel) << 32 | pixel;
        unsigned char run[32];
        for (int k = 0; k < 4; ++k)
            std::memcpy(run + 8 * k, &two, 8);
        for (; i + 8 <= n; i += 8)
            std::memcpy(dst + 4 * i, run, 32);
    }
    for (; i < n; ++i)
        std::memcpy(dst + 4 * i, &pixel, 4);
}

// The colour span fill with the set's two pixels at hand (bpp bytes each).
void fill_span_colour(int x1, int x2, int y, int opaque, unsigned char b, KVL_RASTER* r, int bpp,
                      const unsigned char* fg, const unsigned char* bg)
{
    unsigned char* dst = row_at(r, y) + (long long)x1 * bpp;
    const int n = x2 - x1 + 1;
    if (bpp == 4 && (b == 0xFF || (opaque && b == 0))) {
        // One colour throughout: the pixel stored along the span.
        uint32_t pixel;
        std::memcpy(&pixel, b ? fg : bg, 4);
        store_pixels(dst, n, pixel);
        return;
    }
    if (n > 10 && (opaque || b == 0xFF)) {
        // Every pixel is written: build the first 8 once and copy them on.
        unsigned char tile[8 * 4];
        for (int i = 0; i < 8; ++i)
            std::memcpy(tile + i * bpp, (b & (0x80 >> ((x1 + i) & 7))) ? fg : bg, size_t(bpp));
        // The span then copies from itself, doubling what is done: every
        // copy is a whole number of tiles, so the pattern keeps its columns.
        std::memcpy(dst, tile, size_t(8 * bpp));
        int done = 8;
        while (done < n) {
            const int k = done < n - done ? done : n - done;
            std::memcpy(dst + (long long)done * bpp, dst, size_t(k) * size_t(bpp));
            done += k;
        }
        return;
    }
    // Short spans (the many small triangles of a contour plot): each pixel
    // copied from the two, as the long spans do from their tile.
    if (bpp == 4) {
        for (int x = x1; x <= x2; ++x, dst += 4) {
            if (b & (0x80 >> (x & 7)))
                std::memcpy(dst, fg, 4);
            else if (opaque)
                std::memcpy(dst, bg, 4);
        }
        return;
    }
    for (int x = x1; x <= x2; ++x, dst += bpp) {
        if (b & (0x80 >> (x & 7)))
            std::memcpy(dst, fg, size_t(bpp));
        else if (opaque)
            std::memcpy(dst, bg, size_t(bpp));
    }
}

// The one-bit span fill with pattern byte b.
void fill_span_mono(int x1, int x2, int y, bool opaque, unsigned char b, KVL_RASTER* r)
{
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
            or_bytes(row + j1 + 1, b, j2 - j1 - 1);
    }
    apply(j2, last);
}

} // namespace

void Raster_Fill_Span_Color(int x1, int x2, int y, int opaque, unsigned char b, KVL_RASTER* r,
                            const KVL_PIXEL_SET* set)
{
    unsigned char fg[4], bg[4];
    set->put(fg, set->fg);
    set->put(bg, set->bg);
    fill_span_colour(x1, x2, y, opaque, b, r, set->bytes, fg, bg);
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
    fill_span_mono(x1, x2, y, opaque, b, r);
}

void Raster_Begin_Span_Fill(KVL_SPAN_FILL* f, int pattern, KVL_RASTER* r)
{
    *f = KVL_SPAN_FILL{};
    f->r = r;
    f->pattern = pattern;
    f->off = !KVL_PAGE_OUTPUT || !drawable(r);
    if (f->off)
        return;
    f->transparent = KVL_FILL_TRANSPARENT != 0;
    f->opaque = pattern == 0 || KVL_FILL_OPAQUE;

    if (r->depth != 1) {
        const KVL_PIXEL_SET* set = Raster_Pixel_Set(r);
        f->bpp = set->bytes;
        set->put(f->fg, set->fg);
        set->put(f->bg, set->bg);
        // Every pattern repeats within its rows, so these rows show whether
        // it is one byte throughout.
        const unsigned char b = Get_Fill_Pattern_Row(pattern, 0);
        bool same = true;
        for (int y = 1; y < KVL_PATTERN_ROWS && same; ++y)
            same = Get_Fill_Pattern_Row(pattern, y) == b;
        if (same && f->bpp == 4 && (b == 0xFF || (f->opaque && !f->transparent && b == 0))) {
            f->one_pixel = true;
            std::memcpy(&f->pixel, b ? f->fg : f->bg, 4);
        }
    }
}

void Raster_Fill_Span_Prepared(const KVL_SPAN_FILL* f, int x1, int x2, int y)
{
    KVL_RASTER* r = f->r;
    if (f->off || y < 0 || y >= r->height)
        return;
    if (x1 < 0)
        x1 = 0;
    if (x2 > r->width - 1)
        x2 = r->width - 1;
    if (x1 > x2)
        return;
    if (f->one_pixel) {
        // The spans of a solid shape, mostly a few pixels of a pen line.
        store_pixels(row_at(r, y) + (long long)x1 * 4, x2 - x1 + 1, f->pixel);
        return;
    }
    const unsigned char b = Get_Fill_Pattern_Row(f->pattern, y);
    if (b == 0 && f->transparent)
        return;
    if (f->bpp)
        fill_span_colour(x1, x2, y, f->opaque, b, r, f->bpp, f->fg, f->bg);
    else
        fill_span_mono(x1, x2, y, f->opaque, b, r);
}

void Raster_Fill_Span_Clipped(int x1, int x2, int y, int pattern, KVL_RASTER* r)
{
    KVL_SPAN_FILL fill;
    Raster_Begin_Span_Fill(&fill, pattern, r);
    Raster_Fill_Span_Prepared(&fill, x1, x2, y);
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

void Raster_Fill_Rect(int x1, int y1, int x2, int y2, int pattern, KVL_RASTER* r)
{
    if (!r || x1 > x2 || y1 > y2 || x2 < 0 || y2 < 0 || x1 >= r->width || y1 >= r->height)
        return;
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, r->width - 1);
    y2 = std::min(y2, r->height - 1);
    for (int y = y1; y <= y2; ++y)
        Raster_Fill_Span(x1, x2, y, pattern, r);
}

void Raster_Draw_Thick_Line(int x1, int y1, int x2, int y2, int colour, int width, KVL_RASTER* r)
{
    if (!r || !KVL_PAGE_OUTPUT)
        return;
    x1 = Clamp_Coord(x1), y1 = Clamp_Coord(y1), x2 = Clamp_Coord(x2), y2 = Clamp_Coord(y2);
    if (width > 1 && KVL_LINE_WIDTH_SCALER)
        width = KVL_LINE_WIDTH_SCALER(x2 - x1, y2 - y1, width);
    Raster_Thick_Line_Device(x1, y1, x2, y2, colour, width, r);
}
