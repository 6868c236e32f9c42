// Areas and spans: rectangles and spans with the fill pattern, coloured
// spans, dithered and RGB spans, 1-bit masks and the even-odd polygon fill.
#include "pxint.h"
#include "px_watch.h"

#include <algorithm>
#include <cwchar>

namespace {

using i128 = __int128;

// Solid runs go through the C library's wide-character fill, which is a
// vectorised store loop: wchar_t is the 32-bit pixel here.
static_assert(sizeof(wchar_t) == sizeof(uint32_t));
// n must be at least 1, as the clipped spans here guarantee: it is cast to size_t, so a negative
// count would become a huge one.
inline void fill_run(uint32_t* p, int n, uint32_t value) {
    std::wmemset(reinterpret_cast<wchar_t*>(p), static_cast<wchar_t>(value), size_t(n));
}

// Trims the span in place to the viewport, whose right and bottom bounds are exclusive, and
// returns false when nothing is left. With view_x0 = 0 and view_x1 = 100, a span -5..120 becomes
// 0..99.
bool clip_span(int& x0, int& x1, int y) {
    if (y < PXState.view_y0 || y >= PXState.view_y1) return false;
    if (x0 < PXState.view_x0) x0 = PXState.view_x0;
    if (x1 > PXState.view_x1 - 1) x1 = PXState.view_x1 - 1;
    return x0 <= x1;
}

uint32_t* pixel(int x, int y) { return PXScreen.bits + ptrdiff_t(y) * PXScreen.stride + x; }

// The pattern repeats every 16 rows. A solid fill yields 0xFFFF, the word px_span paints without
// testing bits.
uint16_t fill_word(int row) {
    return PXState.fill_solid ? 0xFFFF : PXState.fill_pattern[row & 15];
}

} // namespace

// Writes without any clipping and marks nothing dirty: the caller must have clipped x0..x1 and y
// to the viewport, and calls Mark_Dirty_Rect itself.
void px_span(int x0, int x1, int y, uint32_t value, uint16_t word, bool xor_op) {
    uint32_t* p = pixel(x0, y);
    int n = x1 - x0 + 1;
    if (word == 0xFFFF) {
        if (!xor_op) fill_run(p, n, value);
        else
            for (int k = 0; k < n; ++k) p[k] = (p[k] ^ value) & 0xFFFFFFu;
        return;
    }
    // Clear pattern bits leave the pixel as it was, so an empty word has nothing to paint.
    if (word == 0) return;
    // The tile is anchored to the screen: bit 15 - (x mod 16) of the word.
    for (int x = x0; x <= x1; ++x, ++p)
        if (word & (0x8000u >> (x & 15))) px_put(p, value, xor_op);
}

int pxRect(int x0, int y0, int x1, int y1) {
    if (px_prologue() != 0) return -1;
    if (!PXState.drawing_on) return 0;
    // The corners may come in either order. They are sorted before clipping, since a reversed pair
    // would otherwise count as empty.
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    x0 = std::max(x0, PXState.view_x0);
    y0 = std::max(y0, PXState.view_y0);
    x1 = std::min(x1, PXState.view_x1 - 1);
    y1 = std::min(y1, PXState.view_y1 - 1);
    if (x0 > x1 || y0 > y1) return 0;
    uint32_t v = Get_PX_Pixel_Value(PXState.foreground);
    bool xor_op = PXState.operation == 3;
    // Rectangles take pattern row (y + 1) mod 16.
    for (int y = y0; y <= y1; ++y) px_span(x0, x1, y, v, fill_word(y + 1), xor_op);
    // Reported only when each pixel of the clipped rectangle was overwritten: a pattern may leave
    // gaps, and exclusive-or keeps part of the old picture.
    if (PX_Watch.cover && PXState.fill_solid && !xor_op) PX_Watch.cover(x0, y0, x1, y1);
    Mark_Dirty_Rect(x0, y0, x1, y1);
    px_after_draw();
    return 0;
}

int pxScan(int x0, int x1, int y) {
    if (px_prologue() != 0) return -1;
    if (!PXState.drawing_on) return 0;
    if (x1 < x0 || !clip_span(x0, x1, y)) return 0;
    // The pattern row here is y, not y + 1 as in pxRect: on screen row 20 this takes row 4 and a
    // rectangle takes row 5.
    px_span(x0, x1, y, Get_PX_Pixel_Value(PXState.foreground), fill_word(y),
            PXState.operation == 3);
    Mark_Dirty_Rect(x0, y, x1, y);
    px_after_draw();
    return 0;
}

// Stores the given colour directly; the foreground, the fill pattern and the exclusive-or
// operation play no part.
int pxCScn(int x0, int x1, int y, PX_COLOR color) {
    if (px_prologue() != 0) return -1;
    if (!PXState.drawing_on) return 0;
    if (x1 < x0 || !clip_span(x0, x1, y)) return 0;
    fill_run(pixel(x0, y), x1 - x0 + 1, Get_PX_Pixel_Value(color));
    Mark_Dirty_Rect(x0, y, x1, y);
    px_after_draw();
    return 0;
}

int pxDScn(int x0, int x1, int y, PX_COLOR c0, PX_COLOR c1, int bits) {
    if (px_prologue() != 0) return -1;
    if (!PXState.drawing_on) return 0;
    if (x1 < x0 || !clip_span(x0, x1, y)) return 0;
    uint32_t v0 = Get_PX_Pixel_Value(c0), v1 = Get_PX_Pixel_Value(c1);
    uint32_t* p = pixel(x0, y);
    // The bit is chosen by the screen column, so clipping does not shift the dither. With bits =
    // 0xAA, even columns get c1 and odd ones c0.
    for (int x = x0; x <= x1; ++x, ++p) *p = (bits & (0x80 >> (x & 7))) ? v1 : v0;
    Mark_Dirty_Rect(x0, y, x1, y);
    px_after_draw();
    return 0;
}

int pxRGBScan(int x0, int x1, int y, const unsigned char* rgb) {
    if (px_prologue() != 0) return -1;
    if (!PXState.drawing_on) return 0;
    if (!rgb) return -1;
    // clip_span changes x0, so the caller's start is kept to find the first visible triple: a span
    // from -4 clipped to 0 starts 12 bytes into rgb.
    const int given = x0;
    if (x1 < x0 || !clip_span(x0, x1, y)) return 0;
    // A span clipped at its left end starts with the triple of its first
    // visible pixel, so the picture keeps its place.
    const unsigned char* t = rgb + (int64_t(x0) - given) * 3;
    uint32_t* p = pixel(x0, y);
    for (int x = x0; x <= x1; ++x, t += 3) *p++ = uint32_t(t[0]) << 16 | uint32_t(t[1]) << 8 | t[2];
    Mark_Dirty_Rect(x0, y, x1, y);
    px_after_draw();
    return 0;
}

int pxMask(int x0, int y0, int x1, int y1, const unsigned char* bits, int bytes_per_row) {
    if (px_prologue() != 0) return -1;
    if (!PXState.drawing_on) return 0;
    if (!bits || bytes_per_row <= 0) return -1;
    if (x1 < x0 || y1 < y0) return 0;
    // The clipped bounds go into copies because x0 and y0 remain the mask's origin for the row and
    // bit offsets below.
    int cx0 = std::max(x0, PXState.view_x0), cy0 = std::max(y0, PXState.view_y0);
    int cx1 = std::min(x1, PXState.view_x1 - 1), cy1 = std::min(y1, PXState.view_y1 - 1);
    if (cx0 > cx1 || cy0 > cy1) return 0;
    uint32_t v = Get_PX_Pixel_Value(PXState.foreground);
    bool xor_op = PXState.operation == 3;
    for (int y = cy0; y <= cy1; ++y) {
        const unsigned char* row = bits + (int64_t(y) - y0) * bytes_per_row;
        uint32_t* p = pixel(cx0, y);
        for (int x = cx0; x <= cx1; ++x, ++p) {
            // Mask columns count from the unclipped x0, highest bit first: column 10 tests 0x20 in
            // byte 1.
            int64_t c = int64_t(x) - x0;
            if (row[c >> 3] & (0x80 >> (c & 7))) px_put(p, v, xor_op);
        }
    }
    Mark_Dirty_Rect(cx0, cy0, cx1, cy1);
    px_after_draw();
    return 0;
}

int px_crossings(int count, const int* xs, const int* ys, int row, int max, int* out) {
    int n = 0;
    for (int i = 0; i < count; ++i) {
        int prev = i == 0 ? count - 1 : i - 1;
        int64_t x0 = xs[prev], y0 = ys[prev], x1 = xs[i], y1 = ys[i];
        if (y0 == y1) continue;
        // The lower y is included and the upper one excluded, so a vertex where the outline passes
        // on downward counts once. With edges over 0..5 and 5..9, row 5 crosses only the second.
        if (!(std::min(y0, y1) <= row && row < std::max(y0, y1))) continue;
        // The edge's x at the row's centre line, rounded to the nearest pixel.
        i128 d = y1 - y0;
        // The products can exceed 64 bits. For an edge (0,0)-(10,4) at row 1, num is 30 and d is
        // 4, so x = (4 + 30) / 8 = 4, from an exact 3.75.
        i128 num = i128(x0) * (2 * y1 - 2 * int64_t(row) - 1) + i128(x1) * (2 * int64_t(row) - 2 * y0 + 1);
        i128 q = (d + num) / (2 * d);
        int x = q > 2147483647 ? 2147483647 : q < -2147483647 - 1 ? -2147483647 - 1 : int(q);
        // Tested before out is touched, so max = 0 allows a null out, which pxFA10 relies on.
        if (n >= max) return -2;
        // Inserting in order keeps out ascending, so callers can take neighbours as span ends.
        int* pos = std::upper_bound(out, out + n, x);
        std::move_backward(pos, out + n, out + n + 1);
        *pos = x;
        ++n;
    }
    return n;
}

int pxFA10(int count, const int* xs, const int* ys, int row, int max, int* out) {
    if (count < 3 || !xs || !ys) return 0;
    if (!out) max = 0;
    int n = px_crossings(count, xs, ys, row, max, out);
    if (n < 0) return n;
    // An odd count cannot be paired into spans; otherwise the result is the number of pairs.
    if (n & 1) return -3;
    return n / 2;
}

int pxFill(int count, const int* xs, const int* ys) {
    if (count < 3 || !xs || !ys) return -1;
    if (px_prologue() != 0) return -1;
    if (!PXState.drawing_on) return 0;
    int miny = ys[0], maxy = ys[0];
    for (int i = 1; i < count; ++i) {
        miny = std::min(miny, ys[i]);
        maxy = std::max(maxy, ys[i]);
    }
    int r0 = std::max(miny, PXState.view_y0), r1 = std::min(maxy, PXState.view_y1 - 1);
    uint32_t v = Get_PX_Pixel_Value(PXState.foreground);
    bool xor_op = PXState.operation == 3;
    int bx0 = 2147483647, by0 = 0, bx1 = -2147483647 - 1, by1 = 0;
    bool drawn = false;
    int cross[50];
    for (int row = r0; row <= r1; ++row) {
        // A row with more than 50 crossings returns -2 and is skipped like an empty one.
        int n = px_crossings(count, xs, ys, row, 50, cross);
        if (n <= 0 || (n & 1)) continue; // even-odd: an odd row stays empty
        uint16_t word = fill_word(row);
        for (int k = 0; k + 1 < n; k += 2) {
            int a = cross[k], b = cross[k + 1];
            // Crossings ascend, so all later pairs also start right of the viewport.
            if (a > PXState.view_x1 - 1) break;
            a = std::max(a, PXState.view_x0);
            b = std::min(b, PXState.view_x1 - 1);
            if (a > b) continue;
            px_span(a, b, row, v, word, xor_op);
            if (!drawn) {
                by0 = row;
                drawn = true;
            }
            by1 = row;
            bx0 = std::min(bx0, a);
            bx1 = std::max(bx1, b);
        }
    }
    // Covers the spans only; px_draw_line marks the outline's own rectangles.
    if (drawn) Mark_Dirty_Rect(bx0, by0, bx1, by1);
    if (PXState.fill_solid) {
        // The outline, solid whatever the caller's line style.
        uint16_t pat = PXState.line_pattern, bit = PXState.line_bit;
        // px_draw_line reads its pattern from PXState, so the caller's style is replaced here and
        // restored after the last edge.
        PXState.line_pattern = 0xFFFF;
        PXState.line_bit = 0;
        px_draw_line(xs[count - 1], ys[count - 1], xs[0], ys[0], v);
        for (int i = 0; i + 1 < count; ++i) px_draw_line(xs[i], ys[i], xs[i + 1], ys[i + 1], v);
        PXState.line_pattern = pat;
        PXState.line_bit = bit;
    }
    px_after_draw();
    return 0;
}
