// The byte- and word-wise drawing and composing paths against plain
// per-pixel models of the same rules, on random rasters, boxes, patterns and
// turns: every byte of the raster storage (guard row included) and of the
// page row must come out the same.
#include "raster_test_util.h"

#include <random>
#include <vector>

namespace {

// Google Test builds a new fixture for each test, so each one starts from the same seed and draws
// the same cases whatever ran before it. Adding or moving a pick changes the cases that follow it
// in that test.
class Pixelwise : public ::testing::Test {
protected:
    RunState state;
    std::mt19937 rng{20240611};

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    // A raster of that depth with random content: bits, or pixels from a few
    // colours that include white, a white with a non-zero fourth byte and
    // black (so the white tests of composing meet every case). Colour rasters
    // draw in a red foreground on a blue background.
    RasterPtr random_raster(int w, int h, int depth)
    {
        RasterPtr r = make_raster(w, h, depth);
        if (depth == 1) {
            // And-ing two random words leaves a bit set one time in four. The loop fills whole
            // strides, bits past the width included, but stops before the guard row.
            for (long long i = 0; i < (long long)r->height * r->stride; ++i)
                r->rows[i] = (unsigned char)(rng() & rng());
            return r;
        }
        // Plain white is listed twice, so two 32-bit pixels in five are true white. At 24 bits the
        // fourth byte is not copied, which makes the third entry white too.
        static const unsigned char colours[5][4] = {{255, 255, 255, 0},
                                                    {255, 255, 255, 0},
                                                    {255, 255, 255, 7},
                                                    {0, 0, 0, 0},
                                                    {10, 200, 30, 0}};
        const int bpp = depth / 8;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                std::memcpy(r->rows + (long long)y * r->stride + (long long)x * bpp,
                            colours[pick(0, 4)], size_t(bpp));
        // Bytes run blue, green, red, so {40, 10, 200} is red 200. The fields are written directly
        // because Raster_Set_Fg_Color would turn a 24-bit raster into a 32-bit one.
        const unsigned char red[4] = {40, 10, 200, 0}, blue[4] = {220, 60, 0, 0};
        std::memcpy(r->colors.fg24, red, 3);
        std::memcpy(r->colors.fg32, red, 4);
        std::memcpy(r->colors.bg24, blue, 3);
        std::memcpy(r->colors.bg32, blue, 4);
        return r;
    }

    // The same with a white border of random size around the content, for
    // trimming.
    RasterPtr bordered_raster(int w, int h, int depth)
    {
        RasterPtr r = make_raster(w, h, 1);
        Raster_Set_Depth(r.get(), depth); // white
        // left is at most w / 2 and right at least left, so the content box holds one pixel or
        // more, even at w = 1, where both are 0.
        const int left = pick(0, w / 2), top = pick(0, h / 2);
        const int right = pick(left, w - 1), bottom = pick(top, h - 1);
        RasterPtr inner = random_raster(w, h, depth);
        const int bpp = depth / 8;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) {
                const long long row = (long long)y * r->stride;
                if (depth == 1) {
                    if (bit(inner.get(), x, y))
                        r->rows[row + x / 8] |= (unsigned char)(0x80 >> (x % 8));
                } else {
                    std::memcpy(r->rows + row + (long long)x * bpp,
                                inner->rows + row + (long long)x * bpp, size_t(bpp));
                }
            }
        return r;
    }

    std::vector<unsigned char> random_bytes(size_t n)
    {
        std::vector<unsigned char> v(n);
        for (unsigned char& b : v)
            b = (unsigned char)rng();
        return v;
    }
};

// The whole row storage, guard row included.
std::vector<unsigned char> storage(const KVL_RASTER* r)
{
    // Counts from rows, not origin, with the current height, so it expects an untrimmed raster. A
    // 1-bit raster 33 wide and 2 high has stride 8 and yields 3 * 8 = 24 bytes.
    return std::vector<unsigned char>(r->rows, r->rows + ((long long)r->height + 1) * r->stride);
}

// Makes the twin that a model draws into. The colours must come along, or model_plot would write
// the default colours of a new raster instead of those under test.
RasterPtr copy_of(const KVL_RASTER* r)
{
    RasterPtr c = make_raster(r->width, r->height, r->depth);
    std::memcpy(c->rows, r->rows, size_t(((long long)r->height + 1) * r->stride));
    std::memcpy(c->colors.fg24, r->colors.fg24, 3);
    std::memcpy(c->colors.bg24, r->colors.bg24, 3);
    std::memcpy(c->colors.fg32, r->colors.fg32, 4);
    std::memcpy(c->colors.bg32, r->colors.bg32, 4);
    return c;
}

// ---- Per-pixel models -------------------------------------------------------

void model_plot(KVL_RASTER* r, int x, int y, bool fg)
{
    // Does no clipping, so callers must keep x and y inside the raster. Bit 0x80 is the leftmost
    // pixel of a byte: x = 10 goes to byte 1 with mask 0x20. At depth 1 a background plot clears
    // the bit.
    unsigned char* row = r->origin + (long long)y * r->stride;
    if (r->depth == 1) {
        unsigned char b = (unsigned char)(0x80 >> (x & 7));
        row[x >> 3] = fg ? (unsigned char)(row[x >> 3] | b) : (unsigned char)(row[x >> 3] & ~b);
        return;
    }
    const int bpp = r->depth / 8;
    const unsigned char* px = r->depth == 24 ? (fg ? r->colors.fg24 : r->colors.bg24)
                                             : (fg ? r->colors.fg32 : r->colors.bg32);
    std::memcpy(row + (long long)x * bpp, px, size_t(bpp));
}

// The accumulator walk point by point.
void model_line(int x1, int y1, int x2, int y2, KVL_RASTER* r, bool fg)
{
    const int w = r->width, h = r->height;
    // Expects x1 <= x2, so only y can run backwards. Lines wholly beyond one side end here, which
    // is why the start point needs no check against w and the vertical branch none on x.
    if (x2 < 0 || (y1 < 0 && y2 < 0) || x1 >= w || std::min(y1, y2) >= h)
        return;
    const int dx = x2 - x1, dy = y2 - y1, ady = std::abs(dy), step = dy < 0 ? -1 : 1;
    const int n = std::max(dx, ady);
    const bool clip = x1 < 0 || x2 >= w || y1 < 0 || y2 < 0 || y1 >= h || y2 >= h;
    if (!clip || (x1 >= 0 && y1 >= 0 && y1 < h))
        model_plot(r, x1, y1, fg);
    if (dx == 0) {
        for (int i = 1, y = y1 + step; i <= ady; ++i, y += step)
            if (y >= 0 && y < h)
                model_plot(r, x1, y, fg);
        return;
    }
    // Each pass adds dx and ady, and an axis moves once its sum exceeds n. In the first pass
    // neither sum can, so nothing moves; the longer axis then moves n - 1 times and the end point
    // stays unplotted. From (0,0) to (4,2) the points are (0,0), (1,0), (2,1), (3,1). The vertical
    // branch above does plot its end point.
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
        // x only grows, so nothing beyond the right edge can become visible again. A y outside the
        // raster is merely skipped, because the line may still come in from above or below.
        if (clip && x >= w)
            break;
        if (!clip || (x >= 0 && y >= 0 && y < h))
            model_plot(r, x, y, fg);
    }
}

// Both x1 and x2 are included. The pattern bit depends on the raster column, not on the distance
// from x1, so neighbouring spans join without a seam. With row byte 0x5A, columns 1, 3, 4 and 6 of
// each eight get the foreground.
void model_span(int x1, int x2, int y, int pattern, KVL_RASTER* r)
{
    const unsigned char b = Get_Fill_Pattern_Row(pattern, y);
    // An empty pattern row under the transparent setting draws nothing, even for pattern 0 or with
    // KVL_FILL_OPAQUE set, so this check must come first.
    if (b == 0 && KVL_FILL_TRANSPARENT)
        return;
    const bool opaque = pattern == 0 || KVL_FILL_OPAQUE;
    for (int x = x1; x <= x2; ++x) {
        if (b & (0x80 >> (x & 7)))
            model_plot(r, x, y, true);
        else if (opaque)
            model_plot(r, x, y, false);
    }
}

// The box is inclusive and must already be clipped. offset counts bits from the start of each
// source row: with offset 5, the pixel at x1 + 4 reads bit 9, mask 0x40 of byte 1. Clear bits
// leave the target alone.
void model_bits(int x1, int y1, int x2, int y2, const unsigned char* bits, int bpr, KVL_RASTER* r,
                int offset, bool fg)
{
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            const long bit = offset + (x - x1);
            if (bits[(long long)(y - y1) * bpr + (bit >> 3)] & (0x80 >> (bit & 7)))
                model_plot(r, x, y, fg);
        }
}

// Pixel (x, y) of the turned picture: ink, white, and blue, green, red, fourth byte.
struct Pix {
    // Tells whether the pixel counts as paper in composing, which is stricter than looking white:
    // a 32-bit 255, 255, 255 with fourth byte 7 does not.
    bool white;
    unsigned char bgra[4];
};

Pix model_turned(const KVL_RASTER* r, int turn, int x, int y)
{
    // Works backwards, from a place in the turned picture to the source pixel that lands there. In
    // a source 3 wide and 2 high, turned (0, 0) comes from (2, 0) for KVL_TURN_LEFT, (2, 1) for
    // KVL_TURN_HALF and (0, 1) for KVL_TURN_RIGHT.
    const int w = r->width, h = r->height;
    int sx = x, sy = y;
    if (turn == KVL_TURN_LEFT) {
        sx = w - 1 - y;
        sy = x;
    } else if (turn == KVL_TURN_HALF) {
        sx = w - 1 - x;
        sy = h - 1 - y;
    } else if (turn == KVL_TURN_RIGHT) {
        sx = y;
        sy = h - 1 - x;
    }
    Pix p{};
    const unsigned char* row = r->origin + (long long)sy * r->stride;
    if (r->depth == 1) {
        const bool on = row[sx >> 3] & (0x80 >> (sx & 7));
        p.white = !on;
        std::memset(p.bgra, on ? 0 : 255, 3);
        return p;
    }
    const unsigned char* q = row + (long long)sx * (r->depth / 8);
    std::memcpy(p.bgra, q, size_t(r->depth / 8));
    p.white = q[0] == 255 && q[1] == 255 && q[2] == 255 && (r->depth == 24 || q[3] == 0);
    return p;
}

// A non-zero content means something already lies in the row, so paper lets it show through; at 0
// paper overwrites, except in the turned 1-bit branch. The early returns leave both the row and
// content untouched.
void model_row(const KVL_PLACED_BLOCK* b, int y, int* content, unsigned char* row, int row_width,
               int d)
{
    const KVL_RASTER* r = b->raster;
    const int s = r->depth, turn = b->turn & 3;
    if (d == 1 && s != 1)
        return;
    const bool quarter = turn == KVL_TURN_LEFT || turn == KVL_TURN_RIGHT;
    const int tw = quarter ? r->height : r->width, th = quarter ? r->width : r->height;
    const int ry = y - b->y;
    if (ry < 0 || ry >= th)
        return;
    const int flag = *content;
    if (d == 1) {
        // b->x counts bytes of a 1-bit row, which is eight pixels a step in the colour rows below.
        // A row of 20 pixels has 3 bytes, so a block at x = 1 has room for 2.
        const int room = (row_width + 7) / 8 - b->x;
        if (room <= 0)
            return;
        if (turn == KVL_TURN_NONE) {
            const unsigned char* src = r->origin + (long long)ry * r->stride;
            // Unturned rows go over by whole bytes up to the stride, padding included: a raster 10
            // wide writes up to 4 bytes, not 2.
            for (int i = 0; i < std::min(room, r->stride); ++i)
                row[b->x + i] = flag ? (unsigned char)(row[b->x + i] | src[i]) : src[i];
        } else {
            // A turned block only sets bits, even when content is 0, so earlier bits in the row
            // remain under its paper.
            for (int j = 0; j < std::min(room * 8, tw); ++j)
                if (!model_turned(r, turn, j, ry).white)
                    row[b->x + j / 8] |= (unsigned char)(0x80 >> (j % 8));
        }
        *content = 1;
        return;
    }
    const int pixels = std::min(row_width - 8 * b->x, tw);
    if (pixels <= 0)
        return;
    const int bpp = d / 8;
    for (int j = 0; j < pixels; ++j) {
        Pix p = model_turned(r, turn, j, ry);
        if (flag && p.white)
            continue;
        unsigned char* q = row + (long long)(8 * b->x + j) * bpp;
        if (p.white) {
            q[0] = q[1] = q[2] = 255;
            if (d == 32)
                q[3] = 0;
            continue;
        }
        std::memcpy(q, p.bgra, 3);
        // Only a 32-bit source has a fourth byte to pass on; ink from 1 or 24 bits gets 0.
        if (d == 32)
            q[3] = s == 32 ? p.bgra[3] : 0;
    }
    *content = 1;
}

// ---- Comparisons ------------------------------------------------------------

TEST_F(Pixelwise, LinesInEveryDepth)
{
    for (int depth : {1, 24, 32})
        for (int i = 0; i < 300; ++i) {
            RasterPtr r = random_raster(pick(1, 90), pick(1, 60), depth);
            RasterPtr m = copy_of(r.get());
            int x1 = pick(-30, 120), x2 = pick(-30, 120);
            // Both the drawing calls and the model get their ends in x order. The y values stay
            // unsorted, so lines run upwards as well as downwards.
            if (x1 > x2)
                std::swap(x1, x2);
            const int y1 = pick(-30, 90), y2 = pick(-30, 90);
            const bool fg = pick(0, 1);
            (fg ? Raster_Draw_Line : Raster_Erase_Line)(x1, y1, x2, y2, r.get());
            model_line(x1, y1, x2, y2, m.get(), fg);
            ASSERT_EQ(storage(r.get()), storage(m.get()))
                << "depth " << depth << " (" << x1 << "," << y1 << ")-(" << x2 << "," << y2
                << ") in " << r->width << " x " << r->height;
        }
}

TEST_F(Pixelwise, SpansInEveryDepthAndMode)
{
    // A user pattern of its own each time: mostly one byte on every row
    // (solid, empty, or a column pattern), else rows that differ.
    const int user = 70;
    for (int depth : {1, 24, 32})
        for (int i = 0; i < 600; ++i) {
            RasterPtr r = random_raster(pick(1, 140), pick(1, 20), depth);
            RasterPtr m = copy_of(r.get());
            RasterPtr prepared = copy_of(r.get());
            int x1 = pick(0, r->width - 1), x2 = pick(0, r->width - 1);
            if (x1 > x2)
                std::swap(x1, x2);
            const int y = pick(0, r->height - 1);
            const int pattern = pick(0, 3) ? pick(-1, 64) : user;
            if (pattern == user) {
                static const unsigned char bytes[4] = {0xFF, 0x00, 0x5A, 0x80};
                unsigned char rows[KVL_PATTERN_ROWS];
                const int count = pick(1, KVL_PATTERN_ROWS);
                const unsigned char b = bytes[pick(0, 3)];
                for (int k = 0; k < count; ++k)
                    rows[k] = pick(0, 2) ? b : bytes[pick(0, 3)];
                Define_Fill_Pattern(user, rows, count);
            }
            // model_span reads these globals itself, so they must be set before the first fill and
            // stay unchanged until the prepared span is drawn too.
            KVL_FILL_TRANSPARENT = pick(0, 1);
            KVL_FILL_OPAQUE = pick(0, 1);
            Raster_Fill_Span(x1, x2, y, pattern, r.get());
            model_span(x1, x2, y, pattern, m.get());
            ASSERT_EQ(storage(r.get()), storage(m.get()))
                << "depth " << depth << " " << x1 << ".." << x2 << " pattern " << pattern
                << " transparent " << KVL_FILL_TRANSPARENT << " opaque " << KVL_FILL_OPAQUE;
            // The same span through a fill prepared once for a shape.
            KVL_SPAN_FILL fill;
            Raster_Begin_Span_Fill(&fill, pattern, prepared.get());
            Raster_Fill_Span_Prepared(&fill, x1, x2, y);
            ASSERT_EQ(storage(prepared.get()), storage(m.get()))
                << "prepared, depth " << depth << " " << x1 << ".." << x2 << " pattern "
                << pattern << " transparent " << KVL_FILL_TRANSPARENT << " opaque "
                << KVL_FILL_OPAQUE;
        }
    Define_Fill_Pattern(user, nullptr, 0);
}

TEST_F(Pixelwise, PackedBitsGlyphsAndMasks)
{
    for (int depth : {1, 24, 32})
        for (int i = 0; i < 400; ++i) {
            RasterPtr r = random_raster(pick(1, 100), pick(1, 30), depth);
            RasterPtr m = copy_of(r.get());
            const int bpr = pick(1, 16);
            const int kind = pick(0, 2);
            if (kind == 0) { // packed bits inside the raster, any offset
                int x1 = pick(0, r->width - 1), x2 = pick(0, r->width - 1);
                if (x1 > x2)
                    std::swap(x1, x2);
                const int offset = pick(0, 7);
                // The span may not read past the bpr bytes of a source row. With bpr = 1 and
                // offset 5 only bits 5 to 7 remain, so x2 becomes x1 + 2.
                if ((offset + (x2 - x1)) / 8 >= bpr)
                    x2 = x1 + std::max(0, bpr * 8 - offset - 1);
                x2 = std::min(x2, r->width - 1);
                int y1 = pick(0, r->height - 1), y2 = pick(y1, r->height - 1);
                std::vector<unsigned char> bits = random_bytes(size_t(bpr) * size_t(y2 - y1 + 1));
                Raster_Put_Bits_At(x1, y1, x2, y2, bits.data(), bpr, r.get(), offset);
                model_bits(x1, y1, x2, y2, bits.data(), bpr, m.get(), offset, true);
            } else if (kind == 1) { // a glyph that may stick out on every side
                const int gw = pick(1, bpr * 8), gh = pick(1, 20);
                std::vector<unsigned char> bits = random_bytes(size_t(bpr) * size_t(gh));
                KVL_GLYPH_BITMAP g{};
                g.bits = bits.data();
                g.bytes_per_row = short(bpr);
                g.x1 = short(pick(-gw - 2, r->width + 2));
                g.y1 = short(pick(-gh - 2, r->height + 2));
                g.x2 = short(g.x1 + gw - 1);
                g.y2 = short(g.y1 + gh - 1);
                Raster_Draw_Mono_Bitmap(&g, r.get());
                // The model: the clipped box, whole source bytes skipped on the left.
                int xs = g.x1, ys = std::max(0, int(g.y1));
                const int xe = std::min(int(g.x2), r->width - 1);
                const int ye = std::min(int(g.y2), r->height - 1);
                // A glyph cut on the left starts at its next whole source byte, not at column 0.
                // With x1 = -3 drawing begins at column 5 from source byte 1, and columns 0 to 4
                // stay as they were; with x1 = -8 it begins at column 0.
                if (xs < 0)
                    xs = g.x1 + 8 * ((-g.x1 + 7) / 8);
                if (xs <= xe && ys <= ye)
                    model_bits(xs, ys, xe, ye,
                               bits.data() + (long long)(ys - g.y1) * bpr + (xs - g.x1) / 8, bpr,
                               m.get(), 0, true);
            } else { // a mask with both planes
                KVL_MASK k{};
                k.width = pick(1, bpr * 8);
                k.height = pick(1, 20);
                k.bytes_per_row = bpr;
                k.origin_x = pick(0, k.width);
                k.origin_y = pick(0, k.height);
                std::vector<unsigned char> erase = random_bytes(size_t(bpr) * size_t(k.height));
                std::vector<unsigned char> draw = random_bytes(size_t(bpr) * size_t(k.height));
                k.erase = erase.data();
                k.draw = draw.data();
                const int x = pick(-k.width, r->width + k.width);
                const int y = pick(-k.height, r->height + k.height);
                Raster_Draw_Masked_Bitmap(x, y, &k, r.get());
                const int left = x - k.origin_x, top = y - k.origin_y;
                const int cl = std::max(0, left), ct = std::max(0, top);
                const int cr = std::min(left + k.width - 1, r->width - 1);
                const int cb = std::min(top + k.height - 1, r->height - 1);
                if (cl <= cr && ct <= cb) {
                    // Unlike glyphs, masks are cut to the exact column: left = -11 gives scol 11,
                    // thus source byte 1 and bit offset 3.
                    const int srow = std::max(0, -top), scol = std::max(0, -left);
                    const long long start = (long long)srow * bpr + scol / 8;
                    // Erasing comes before drawing, so a pixel set in both planes ends up in the
                    // foreground.
                    model_bits(cl, ct, cr, cb, erase.data() + start, bpr, m.get(), scol & 7, false);
                    model_bits(cl, ct, cr, cb, draw.data() + start, bpr, m.get(), scol & 7, true);
                }
            }
            ASSERT_EQ(storage(r.get()), storage(m.get())) << "depth " << depth << " kind " << kind;
        }
}

TEST_F(Pixelwise, PageRowsAtEveryTurnAndDepth)
{
    struct Depths {
        int block, row;
    } pairs[] = {{1, 1}, {1, 24}, {1, 32}, {24, 24}, {24, 32}, {32, 24}, {32, 32}};
    for (const Depths& p : pairs)
        for (int i = 0; i < 300; ++i) {
            const bool trimmed = pick(0, 3) == 0; // the origin moves into the storage
            const int w = pick(1, 70), h = pick(1, 70);
            RasterPtr r = trimmed ? bordered_raster(w, h, p.block) : random_raster(w, h, p.block);
            KVL_PLACED_BLOCK b{};
            b.raster = r.get();
            b.turn = (unsigned char)(trimmed ? KVL_TURN_NONE : pick(0, 3));
            b.x = pick(0, 6);
            b.y = pick(0, 5);
            if (trimmed)
                Trim_Block_Raster(&b);
            // Trimming a raster that is white all over may leave no size, and the pick of y below
            // needs a height of at least 1.
            if (Block_Width(&b) <= 0 || Block_Height(&b) <= 0)
                continue;
            // The row may end before, inside or up to 20 pixels after the block. With b.x = 6 the
            // block starts at pixel 48, so a row of 30 gives it no room.
            const int row_width = pick(1, 8 * b.x + Block_Width(&b) + 20);
            const int bytes = p.row == 1 ? (row_width + 7) / 8 : row_width * p.row / 8;
            // The 16 spare bytes are compared as well, so a write just past the row shows up.
            // Random start content reveals pixels that were wrongly overwritten.
            std::vector<unsigned char> row = random_bytes(size_t(bytes) + 16);
            std::vector<unsigned char> want = row;
            const int y = b.y + pick(0, Block_Height(&b) - 1);
            int content = pick(0, 1), model_content = content;
            Block_Row_To_Output(&b, y, &content, row.data(), row_width, p.row);
            model_row(&b, y, &model_content, want.data(), row_width, p.row);
            ASSERT_EQ(row, want) << p.block << " into " << p.row << " turn " << int(b.turn)
                                 << " x " << b.x << " width " << row_width << " raster "
                                 << r->width << " x " << r->height;
            ASSERT_EQ(content, model_content);
        }
}

TEST_F(Pixelwise, TurnedCopies)
{
    for (int depth : {1, 24, 32})
        for (int i = 0; i < 100; ++i) {
            RasterPtr r = random_raster(pick(1, 70), pick(1, 70), depth);
            const int turn = pick(0, 3);
            RasterPtr t(Raster_Rotate(r.get(), turn));
            ASSERT_TRUE(t);
            for (int y = 0; y < t->height; ++y)
                for (int x = 0; x < t->width; ++x) {
                    Pix want = model_turned(r.get(), turn, x, y);
                    Pix got = model_turned(t.get(), KVL_TURN_NONE, x, y);
                    // At depth 1 the model sets only three bytes; at 32 bits the fourth must
                    // survive the turn too.
                    const size_t n = depth == 1 ? 3 : size_t(depth / 8);
                    ASSERT_EQ(std::memcmp(got.bgra, want.bgra, n), 0)
                        << "depth " << depth << " turn " << turn << " at " << x << "," << y;
                }
            // Bits past the width stay clear in turned 1-bit copies (turn 0
            // copies whole rows as they are).
            if (depth == 1 && turn != KVL_TURN_NONE && t->width % 8) {
                for (int y = 0; y < t->height; ++y) {
                    // A width of 13 uses five bits of byte 1, and 0xFF >> 5 = 0x07 picks the three
                    // bits after them.
                    EXPECT_EQ(t->origin[(long long)y * t->stride + t->width / 8] &
                                  (0xFF >> (t->width % 8)),
                              0);
                }
            }
        }
}

} // namespace
