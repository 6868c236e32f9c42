// Dots and lines: the line rasteriser with exact clipping and the line
// pattern, and the single-point functions built on the same state.
#include "pxint.h"

#include <algorithm>

namespace {

using i128 = __int128;

i128 floor_div(i128 a, i128 b) { // b > 0
    i128 q = a / b;
    if (a % b != 0 && a < 0) --q;
    return q;
}
i128 ceil_div(i128 a, i128 b) { // b > 0
    i128 q = a / b;
    if (a % b != 0 && a > 0) ++q;
    return q;
}

inline uint16_t bit_next(uint16_t b) { return b == 1 ? 0x8000 : uint16_t(b >> 1); }
inline uint16_t bit_prev(uint16_t b) { return b == 0x8000 ? 1 : uint16_t(b << 1); }

int outcode(int64_t x, int64_t y) {
    int c = 0;
    if (x < PXState.view_x0) c |= 1;
    if (x >= PXState.view_x1) c |= 2;
    if (y < PXState.view_y0) c |= 4;
    if (y >= PXState.view_y1) c |= 8;
    return c;
}

// Walks `n` pixels from p, stepping by `step`, with the line pattern. The
// first pixel takes `first_bit`; the bits move down (or up) one place per
// pixel.
void walk_straight(uint32_t* p, ptrdiff_t step, int64_t n, uint32_t value, bool xor_op,
                   bool solid, uint16_t pat, uint16_t first_bit) {
    if (solid) {
        for (int64_t k = 0; k < n; ++k, p += step) px_put(p, value, xor_op);
        return;
    }
    uint16_t b = first_bit;
    for (int64_t k = 0; k < n; ++k, p += step) {
        if (pat & b) px_put(p, value, xor_op);
        b = bit_next(b);
    }
}

} // namespace

void px_draw_line(int x0, int y0, int x1, int y1, uint32_t value) {
    const int vl = PXState.view_x0, vt = PXState.view_y0, vr = PXState.view_x1,
              vb = PXState.view_y1;
    if (vr <= vl || vb <= vt || !PXScreen.bits) return;
    const bool xor_op = PXState.operation == 3;
    const bool solid = PXState.line_pattern == 0xFFFF;
    const uint16_t pat = PXState.line_pattern;
    const uint16_t bit = PXState.line_bit ? PXState.line_bit : 0x8000;
    uint32_t* const base = PXScreen.bits;
    const ptrdiff_t stride = PXScreen.stride;

    // 1. Horizontal and vertical lines (a single point included): ordered,
    // clipped and walked left to right (top to bottom).
    if (y0 == y1 || x0 == x1) {
        bool horizontal = y0 == y1;
        int fixed = horizontal ? y0 : x0;
        int flo = horizontal ? vt : vl, fhi = horizontal ? vb : vr;
        if (fixed < flo || fixed >= fhi) return;
        int a = horizontal ? std::min(x0, x1) : std::min(y0, y1);
        int b = horizontal ? std::max(x0, x1) : std::max(y0, y1);
        a = std::max(a, horizontal ? vl : vt);
        b = std::min(b, (horizontal ? vr : vb) - 1);
        if (a > b) return;
        int64_t n = int64_t(b) - a + 1;
        bool against = horizontal ? x0 > x1 : y0 > y1;
        uint32_t* p = horizontal ? base + fixed * stride + a : base + a * stride + fixed;
        walk_straight(p, horizontal ? 1 : stride, n, value, xor_op, solid, pat,
                      against ? px_bit_after(bit, n - 1) : bit);
        if (!solid) PXState.line_bit = px_bit_after(bit, n);
        if (horizontal) Mark_Dirty_Rect(a, fixed, b, fixed);
        else Mark_Dirty_Rect(fixed, a, fixed, b);
        return;
    }

    // 3. Both ends beyond the same edge: nothing.
    const int c1 = outcode(x0, y0), c2 = outcode(x1, y1);
    if (c1 & c2) return;

    // 2. The Bresenham walk from the first point: with M the major and m the
    // minor extent, pixel i (0..M) along the major axis lies at minor offset
    // j(i) = floor((2 m i + M - 1) / (2 M)), which is what the error term
    // starting at 2m - M - 1 produces (ties step along the major axis).
    const int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
    const bool xmajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    const int64_t M = xmajor ? (dx < 0 ? -dx : dx) : (dy < 0 ? -dy : dy);
    const int64_t m = xmajor ? (dy < 0 ? -dy : dy) : (dx < 0 ? -dx : dx);
    const int sM = (xmajor ? dx : dy) < 0 ? -1 : 1;
    const int sm = (xmajor ? dy : dx) < 0 ? -1 : 1;
    const int64_t a0 = xmajor ? x0 : y0, b0 = xmajor ? y0 : x0;
    const int64_t Mlo = xmajor ? vl : vt, Mhi = (xmajor ? vr : vb) - 1;
    const int64_t mlo = xmajor ? vt : vl, mhi = (xmajor ? vb : vr) - 1;

    // 3/4. The pixels inside the viewport form one run i = ia..ib: the
    // major coordinate and the minor offset each give an interval of i.
    i128 ilo = sM > 0 ? Mlo - a0 : a0 - Mhi;
    i128 ihi = sM > 0 ? Mhi - a0 : a0 - Mlo;
    i128 jlo = sm > 0 ? mlo - b0 : b0 - mhi;
    i128 jhi = sm > 0 ? mhi - b0 : b0 - mlo;
    if (jlo < 0) jlo = 0;
    if (jhi > m) jhi = m;
    if (jlo > jhi) return;
    i128 ia = std::max({i128(0), ilo, ceil_div(2 * i128(M) * jlo - M + 1, 2 * i128(m))});
    i128 ib = std::min({i128(M), ihi, floor_div(2 * i128(M) * jhi + M, 2 * i128(m))});
    if (ia > ib) return;

    const int64_t first = int64_t(ia), last = int64_t(ib), count = last - first + 1;
    int64_t j = int64_t(floor_div(2 * i128(m) * first + M - 1, 2 * i128(M)));
    const int64_t jlast = int64_t(floor_div(2 * i128(m) * last + M - 1, 2 * i128(M)));
    int64_t e = int64_t(2 * i128(m) - M - 1 + 2 * i128(m) * first - 2 * i128(M) * j);

    // 5/7. A walk from the second point's end: the pixels stay those of the
    // walk from the first point; the pattern starts N - 1 places on (N the
    // whole line's pixel count) at the walk's first pixel and moves down
    // per pixel. Walked here from the other end, the bits move up.
    const auto popcount = [](int c) { return __builtin_popcount(unsigned(c)); };
    const bool reverse = (c2 == 0 && c1 != 0) || (popcount(c2) == 1 && popcount(c1) == 2);
    const int64_t N = M + 1;
    uint16_t b = reverse ? px_bit_after(bit, N - 1 + (last - first)) : bit;

    const ptrdiff_t dmaj = xmajor ? sM : sM * stride;
    const ptrdiff_t dmin = xmajor ? sm * stride : sm;
    const int64_t pa = a0 + sM * first, pb = b0 + sm * j;
    uint32_t* p = xmajor ? base + pb * stride + pa : base + pa * stride + pb;
    const int64_t two_m = 2 * m, two_mM = 2 * m - 2 * M;
    for (int64_t k = 0; k < count; ++k) {
        if (solid || (pat & b)) px_put(p, value, xor_op);
        if (!solid) b = reverse ? bit_prev(b) : bit_next(b);
        if (e < 0) {
            e += two_m;
            p += dmaj;
        } else {
            e += two_mM;
            p += dmaj + dmin;
        }
    }
    if (!solid) PXState.line_bit = px_bit_after(bit, reverse ? N : count);

    // 8. The drawn part's bounding rectangle.
    const int64_t ma = a0 + sM * first, mb = a0 + sM * last;
    const int64_t na = b0 + sm * j, nb = b0 + sm * jlast;
    if (xmajor) Mark_Dirty_Rect(int(ma), int(na), int(mb), int(nb));
    else Mark_Dirty_Rect(int(na), int(ma), int(nb), int(mb));
}

int pxDot(int x, int y) {
    // A collected or deferred dot reaches the screen with the next flush,
    // which looks at the frame's messages: a picture drawn dot by dot need
    // not look at them (and at the clock) once a pixel.
    if (PXState.update_mode == 0 || PXState.mode == 0 || !PXScreen.bits) {
        if (px_prologue() != 0) return -1;
    }
    if (!PXState.drawing_on) return 0;
    if (x >= PXState.view_x0 && x < PXState.view_x1 && y >= PXState.view_y0 &&
        y < PXState.view_y1) {
        px_put(PXScreen.bits + ptrdiff_t(y) * PXScreen.stride + x,
               Get_PX_Pixel_Value(PXState.foreground), PXState.operation == 3);
        Mark_Dirty_Rect(x, y, x, y);
        px_after_draw();
    }
    return 0;
}

int pxLnDt(int x, int y) {
    if (PXState.line_pattern == 0xFFFF) return pxDot(x, y);
    if (px_prologue() != 0) return -1;
    if (!PXState.drawing_on) return 0;
    uint16_t b = PXState.line_bit ? PXState.line_bit : 0x8000;
    PXState.line_bit = b == 1 ? 0x8000 : uint16_t(b >> 1);
    if (PXState.line_pattern & b) return pxDot(x, y);
    return 0;
}

int pxQDot(int x, int y) {
    if (px_prologue() != 0) return -1;
    if (x < 0 || y < 0 || x >= PXScreen.width || y >= PXScreen.height) return 0;
    uint32_t v = PXScreen.bits[ptrdiff_t(y) * PXScreen.stride + x];
    return 0x20000000 | int(v & 0xFF) << 16 | int(v & 0xFF00) | int(v >> 16 & 0xFF);
}

int pxGetInternalDotColor(int x, int y) { return pxQDot(x, y); }

int pxLine(int x0, int y0, int x1, int y1) {
    if (px_prologue() != 0) return -1;
    if (!PXState.drawing_on) return 0;
    px_draw_line(x0, y0, x1, y1, Get_PX_Pixel_Value(PXState.foreground));
    px_after_draw();
    return 0;
}

int pxFALn(int x0, int y0, int x1, int y1) {
    if (!PXState.fill_solid) return 0;
    if (px_prologue() != 0) return -1;
    if (!PXState.drawing_on) return 0;
    uint16_t pat = PXState.line_pattern, bit = PXState.line_bit;
    PXState.line_pattern = 0xFFFF;
    PXState.line_bit = 0;
    px_draw_line(x0, y0, x1, y1, Get_PX_Pixel_Value(PXState.foreground));
    PXState.line_pattern = pat;
    PXState.line_bit = bit;
    px_after_draw();
    return 0;
}
