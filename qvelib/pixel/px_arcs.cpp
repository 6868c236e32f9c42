// Arcs, circles and thick lines: an integer walk along an axis-parallel
// ellipse a x^2 + b y^2 + c = 0, and lines drawn with a square pen.
//
// The walk runs in 64-bit integers when a bound on its values shows they
// fit, and in 128-bit integers otherwise: with coefficients of up to 31 bits
// and coordinates of up to 31 bits every product then stays exact, so huge
// radii draw true ellipses. Both forms run the same steps and set the same
// pixels.
#include "pxint.h"

#include <algorithm>
#include <cmath>

bool px_arc_wide_only = false;
bool px_arc_went_wide = false;

namespace {

using i128 = __int128;

int g_edge_option = 0;

int64_t isqrt64(int64_t v) {
    if (v <= 0) return 0;
    int64_t r = int64_t(std::sqrt(double(v)));
    while (r > 0 && i128(r) * r > v) --r;
    while (i128(r + 1) * (r + 1) <= v) ++r;
    return r;
}

// The points of one walk go straight into the back buffer: one prologue
// before, one dirty rectangle after, the line pattern moved on per point as
// the single-point function moves it.
struct ArcPen {
    uint32_t* bits;
    ptrdiff_t stride;
    int64_t vl, vt, vr, vb; // viewport, end-exclusive
    uint32_t value;
    bool xor_op, solid;
    uint16_t pat, bit;
    int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN; // drawn part

    ArcPen()
        : bits(PXScreen.bits), stride(PXScreen.stride), vl(PXState.view_x0), vt(PXState.view_y0),
          vr(PXState.view_x1), vb(PXState.view_y1), value(Get_PX_Pixel_Value(PXState.foreground)),
          xor_op(PXState.operation == 3), solid(PXState.line_pattern == 0xFFFF),
          pat(PXState.line_pattern), bit(PXState.line_bit) {}

    // A point in screen coordinates (inside the int range).
    void dot(int64_t x, int64_t y) {
        if (!solid) {
            const uint16_t b = bit ? bit : 0x8000;
            bit = b == 1 ? 0x8000 : uint16_t(b >> 1);
            if (!(pat & b)) return;
        }
        if (x < vl || x >= vr || y < vt || y >= vb) return;
        px_put(bits + y * stride + x, value, xor_op);
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }

    void done() {
        if (!solid) PXState.line_bit = bit;
        if (x1 < x0) return;
        Mark_Dirty_Rect(int(x0), int(y0), int(x1), int(y1));
        px_after_draw();
    }
};

// The walk of pxAr10 in integers of type W. (x, y) is the start relative to
// the centre, already mirrored for the clockwise sense; at most `budget`
// steps are made.
template <typename W>
void conic_steps(ArcPen& pen, int64_t a, int64_t b, int64_t c, int cx, int cy, int64_t x, int64_t y,
                 int64_t xe, int64_t ye, bool mirror, int64_t budget) {
    W R = W(a) * x * x + W(b) * y * y + c;
    bool armed = false;
    for (int pass = 0; pass < 4; ++pass) {
        const int sx = (y < 0 || (y == 0 && x < 0)) ? 1 : -1;
        const int sy = (x > 0 || (x == 0 && y <= 0)) ? 1 : -1;
        W Fy = W(b) * (2 * W(y) * sy + 1);
        W Gx = W(a) * (2 * W(x) * sx + 1);
        W Hy = Fy / 2, Ix = Gx / 2;
        if (!armed && W(x) * xe + W(y) * ye > 0 && W(x) * ye - W(y) * xe >= 0) armed = true;
        for (;;) {
            const int64_t px = int64_t(cx) + x, py = mirror ? int64_t(cy) - y : int64_t(cy) + y;
            if (px >= INT32_MIN && px <= INT32_MAX && py >= INT32_MIN && py <= INT32_MAX)
                pen.dot(px, py);
            if (--budget < 0) return;
            const W D = R + Fy + Gx;
            // 1 an x step, 2 a y step, 3 the diagonal.
            int kind;
            if (D < 0) kind = sx == sy ? (Hy >= D ? 1 : 3) : (Ix >= D ? 2 : 3);
            else kind = sx == sy ? (Ix < D ? 2 : 3) : (Hy < D ? 1 : 3);
            if (kind & 1) {
                R += Gx;
                x += sx;
                Gx += 2 * W(a);
                Ix += a;
            }
            if (kind & 2) {
                R += Fy;
                y += sy;
                Fy += 2 * W(b);
                Hy += b;
            }
            if (armed && W(x) * ye - W(y) * xe < 0) return;
            if (x == 0 || y == 0) break;
        }
    }
}

// Whether a walk fits 64-bit integers. Each step moves x and y by at most
// one and there are at most `budget` steps, so all along |x|, |y| <= m with
// m = max(|x0|, |y0|) + budget + 1. With k = max(|a|, |b|) the values the
// walk keeps are then bounded:
//   R = a x^2 + b y^2 + c (also each partial sum)   <= 2 k m^2 + |c|
//   Fy = b (2 y sy + 1), Gx = a (2 x sx + 1), after a step as well,
//   and their halves                                <= k (2 m + 1)
//   D = R + Fy + Gx and its partial sums            <= 2 k (m + 1)^2 + |c|
//   x ye - y xe, x xe + y ye (and each product)     <= 2 m e, e = max(|xe|, |ye|)
//   cx + x, cy + y                                  <= 2^31 + m
// So 2 k (m + 1)^2 + |c| < 2^63 and 2 m e < 2^63 keep every value exact.
// Circles (coefficients scaled to 1000, m about 49 r) pass below a radius of
// about 1.38 million.
bool conic_fits_64(int64_t a, int64_t b, int64_t c, int64_t x, int64_t y, int64_t xe, int64_t ye,
                   int64_t budget) {
    const i128 lim = i128(INT64_MAX);
    const i128 m = i128(std::max(std::llabs(x), std::llabs(y))) + budget + 1;
    const i128 k = std::max(std::llabs(a), std::llabs(b));
    const i128 e = std::max(std::llabs(xe), std::llabs(ye));
    // Beyond these the test below would fail anyway; they keep its own
    // products inside 128 bits.
    if (m > (i128(1) << 32) || k > (i128(1) << 40)) return false;
    return 2 * k * (m + 1) * (m + 1) + (c < 0 ? -i128(c) : i128(c)) < lim && 2 * m * e < lim;
}

int conic_walk(int64_t a, int64_t b, int64_t c, int cx, int cy, int64_t x, int64_t y, int64_t xe,
               int64_t ye, int dir) {
    if (px_prologue() != 0) return -1;
    if (!PXState.drawing_on) return 0;
    const bool mirror = dir < 0;
    if (mirror) {
        y = -y;
        ye = -ye;
    }
    // No endless walk on a degenerate conic: a true ellipse is done in far
    // fewer steps than this.
    int64_t ax = a > 0 ? isqrt64(int64_t(std::min<i128>(c < 0 ? -i128(c) / a : 0, INT64_MAX))) : 0;
    int64_t by = b > 0 ? isqrt64(int64_t(std::min<i128>(c < 0 ? -i128(c) / b : 0, INT64_MAX))) : 0;
    const int64_t budget = 16 * (std::llabs(x) + std::llabs(y) + ax + by) + 1024;
    ArcPen pen;
    px_arc_went_wide = px_arc_wide_only || !conic_fits_64(a, b, c, x, y, xe, ye, budget);
    if (px_arc_went_wide) conic_steps<i128>(pen, a, b, c, cx, cy, x, y, xe, ye, mirror, budget);
    else conic_steps<int64_t>(pen, a, b, c, cx, cy, x, y, xe, ye, mirror, budget);
    pen.done();
    return 0;
}

int64_t round_half_away(double v) { return int64_t(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

} // namespace

int pxAr10(int a, int b, int c, int cx, int cy, int x0, int y0, int xe, int ye, int dir) {
    return conic_walk(a, b, c, cx, cy, x0, y0, xe, ye, dir);
}

int pxArc(int rx, int ry, int cx, int cy, int sx, int sy, int ex, int ey, int dir) {
    if (rx == 0 && ry == 0) return pxLnDt(cx, cy);
    if ((sx == cx && sy == cy) || (ex == cx && ey == cy)) return -1;
    const double dx = double(sx) - cx, dy = double(sy) - cy;
    const double frx = rx, fry = ry;
    const double k = frx * fry / std::sqrt(fry * fry * dx * dx + frx * frx * dy * dy);
    const int64_t x0 = round_half_away(k * dx), y0 = round_half_away(k * dy);
    i128 rx2 = i128(rx) * rx, ry2 = i128(ry) * ry;
    i128 a = ry2, b = rx2, c = -(rx2 * ry2);
    i128 mx = rx2 > ry2 ? rx2 : ry2;
    if (rx2 > 30000 || ry2 > 30000) {
        // Scaled by 30000 / max, truncated toward zero: the shape stays.
        a = a * 30000 / mx;
        b = b * 30000 / mx;
        // -(rx2 * ry2) * 30000 / mx, which is exact: mx is one of the two
        // factors. Multiplied out first it would not fit for far radii.
        c = -((rx2 > ry2 ? ry2 : rx2) * 30000);
    }
    if (c < INT64_MIN) return -1;
    return conic_walk(int64_t(a), int64_t(b), int64_t(c), cx, cy, x0, y0, int64_t(ex) - cx,
                      int64_t(ey) - cy, dir);
}

int pxArc3(int rx, int ry, int x1, int y1, int x2, int y2, int x3, int y3) {
    if (rx == 0 || ry == 0) return -1;
    const double d1x = double(x1) - x2, d1y = double(y1) - y2;
    const double d3x = double(x3) - x2, d3y = double(y3) - y2;
    const double g = 2 * (d1x * d3y - d1y * d3x);
    if (g == 0) return -1;
    const double frx2 = double(rx) * rx, fry2 = double(ry) * ry;
    const double m = fry2 * d3x * d3x + frx2 * d3y * d3y;
    const double o = fry2 * d1x * d1x + frx2 * d1y * d1y;
    const double fcy = y2 + (d1x * m - d3x * o) / (g * frx2);
    const double fcx = x2 + (d3y * o - d1y * m) / (g * fry2);
    if (!(std::fabs(fcx) < 2e9 && std::fabs(fcy) < 2e9)) return -1;
    const int cx = int(fcx), cy = int(fcy); // truncated toward zero
    i128 a = i128(ry) * ry, b = i128(rx) * rx;
    i128 mx = a > b ? a : b;
    if (a > 1000 || b > 1000) {
        a = a * 1000 / mx;
        b = b * 1000 / mx;
    }
    const int64_t ex = int64_t(x3) - cx, ey = int64_t(y3) - cy;
    i128 c = -(a * ex * ex + b * ey * ey);
    if (c < INT64_MIN) return -1;
    return conic_walk(int64_t(a), int64_t(b), int64_t(c), cx, cy, int64_t(x1) - cx,
                      int64_t(y1) - cy, ex, ey, g > 0 ? -1 : 1);
}

int pxCrcl(int cx, int cy, int r) {
    if (r == 0) return pxDot(cx, cy);
    if (pxArc3(r, r, cx - r, cy, cx, cy + r, cx + r, cy) == -1) return -1;
    if (pxArc3(r, r, cx - r, cy, cx, cy - r, cx + r, cy) == -1) return -1;
    if (pxDot(cx - r, cy) == -1) return -1;
    return pxDot(cx + r, cy);
}

int pxTkLn(int x0, int y0, int x1, int y1, int w) {
    const int half = w / 2;
    const int prev = pxBuff(-1);
    if (w >= 1) {
        const int dx = x1 - x0, dy = y1 - y0;
        const int L = x0 - half, R = L + w - 1, T = y0 - half, B = T + w - 1;
        // The pen's edges that trail the motion, swept along the line.
        const int row = dy >= 0 ? T : B;
        if (dx >= 0)
            for (int x = L; x <= R; ++x) pxLine(x, row, x + dx, row + dy);
        else
            for (int x = R; x >= L; --x) pxLine(x, row, x + dx, row + dy);
        if (w >= 2) {
            const int col = dx >= 0 ? L : R;
            if (dy >= 0)
                for (int y = T + 1; y <= B; ++y) pxLine(col, y, col + dx, y + dy);
            else
                for (int y = B - 1; y >= T; --y) pxLine(col, y, col + dx, y + dy);
        }
    }
    pxBuff(prev);
    return pxRect(x1 - half, y1 - half, x1 - half + w - 1, y1 - half + w - 1);
}

int pxSetFlags(int flags) {
    g_edge_option = flags & 1;
    return 0;
}

int pxGetFlags() { return g_edge_option; }
