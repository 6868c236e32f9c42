// The transformation between the user frame and the screen, the mapping and
// flag conversion, and the transformed primitives.
#include "pxint.h"
#include "qverot.h"
#include "qvetri.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

// Keeps one current transformation between user and screen coordinates and sends drawing calls
// through it. pxSetRotation derives a matrix and its inverse from the caller's record, while
// pxSetTranslation changes only the anchor points; both finish by recomputing the offsets that map
// and unmap add. The transformed primitives map their points, sort the corners where a box is
// needed, and pass whole pixels to the plain drawing functions. Alignment and direction flags are
// converted from the same record, so they follow the geometry. The state is shared by all callers
// and starts as the identity.
const PX_ROTATION PX_UNIT_ROTATION = {0, 0, 0, 0, 1.0f, 0};

namespace {

struct ROT_STATE {
    // The record as the caller gave it; the factors below are derived from it and must be
    // recomputed when it changes.
    PX_ROTATION record = PX_UNIT_ROTATION;
    float m11 = 1, m12 = 0, m21 = 0, m22 = 1, tx = 0, ty = 0;
    float i11 = 1, i12 = 0, i21 = 0, i22 = 1, itx = 0, ity = 0;
};
ROT_STATE RS;

// Quarter turns of the direction bits: the first set of 0x100, 0x200, 0x400.
int quarters(int flags) {
    if (flags & 0x100) return 1;
    if (flags & 0x200) return 2;
    if (flags & 0x400) return 3;
    return 0;
}

// A zero or non-finite scale counts as 1, as does a scale without its flag, because pxSetRotation
// divides by the result. A negative scale passes through.
float scale_of(const PX_ROTATION& r) {
    if ((r.flags & PX_ROT_SCALE) && r.scale != 0 && std::isfinite(r.scale)) return r.scale;
    return 1;
}

// Chooses the offsets so that the record's user point lands on its screen point, and the reverse
// for the inverse. It reads the linear factors, so they must be set first. The products are formed
// in long double and only the result is narrowed to float.
void set_offsets() {
    const PX_ROTATION& r = RS.record;
    using L = long double;
    RS.tx = float(L(r.screen_x) - (L(RS.m11) * r.user_x + L(RS.m12) * r.user_y));
    RS.ty = float(L(r.screen_y) - (L(RS.m21) * r.user_x + L(RS.m22) * r.user_y));
    RS.itx = float(L(r.user_x) - (L(RS.i11) * r.screen_x + L(RS.i12) * r.screen_y));
    RS.ity = float(L(r.user_y) - (L(RS.i21) * r.screen_x + L(RS.i22) * r.screen_y));
}

// Nearest integer, halves away from zero; clamped to the int range (a value
// that is not a number counts as 0).
int round_px(long double v) {
    if (std::isnan(v)) return 0;
    v = std::round(v);
    // The limits are tested before the cast, since converting an out-of-range value to int is
    // undefined.
    if (v <= INT_MIN) return INT_MIN;
    if (v >= INT_MAX) return INT_MAX;
    return int(v);
}

void map(long double x, long double y, int* sx, int* sy) {
    using L = long double;
    *sx = round_px(L(RS.m11) * x + L(RS.m12) * y + L(RS.tx));
    *sy = round_px(L(RS.m21) * x + L(RS.m22) * y + L(RS.ty));
}

void unmap(long double sx, long double sy, int* x, int* y) {
    using L = long double;
    *x = round_px(L(RS.i11) * sx + L(RS.i12) * sy + L(RS.itx));
    *y = round_px(L(RS.i21) * sx + L(RS.i22) * sy + L(RS.ity));
}

// A turn or mirror can exchange the corners, so the results are sorted again. Under a half turn
// about the origin, (0, 0)-(10, 5) becomes (-10, -5)-(0, 0).
void map_rect(int x0, int y0, int x1, int y1, int* a0, int* b0, int* a1, int* b1) {
    int p, q, r, s;
    map(x0, y0, &p, &q);
    map(x1, y1, &r, &s);
    *a0 = std::min(p, r), *a1 = std::max(p, r);
    *b0 = std::min(q, s), *b1 = std::max(q, s);
}

int mirror_count() {
    return ((RS.record.flags & PX_ROT_MIRROR_X) ? 1 : 0) +
           ((RS.record.flags & PX_ROT_MIRROR_Y) ? 1 : 0);
}

// Steps 1 and 2 of the conversion: the alignment bits (0xFF) moved by the
// mirrors and the turn of the transformation.
int convert_alignment(int flags) {
    const int tf = RS.record.flags;
    int a = flags & 0xFF;
    auto swap_bits = [](int v, int p, int q) {
        const bool bp = v & p, bq = v & q;
        v &= ~(p | q);
        return v | (bp ? q : 0) | (bq ? p : 0);
    };
    // The mirrors come before the turn, as in the matrix. Each one swaps its two edge bits only if
    // the switch for that axis is set; a centre bit stays.
    if ((tf & PX_ROT_MIRROR_X) && (a & 0x40)) a = swap_bits(a, 1, 4);
    if ((tf & PX_ROT_MIRROR_Y) && (a & 0x80)) a = swap_bits(a, 8, 0x20);
    // Each bit's image under the turn: left 1, centre 2, right 4, top 8,
    // centre 0x10, bottom 0x20, switches 0x40 (horizontal), 0x80 (vertical).
    static const int quarter[8] = {0x20, 0x10, 0x08, 0x01, 0x02, 0x04, 0x80, 0x40};
    static const int three[8] = {0x08, 0x10, 0x20, 0x04, 0x02, 0x01, 0x80, 0x40};
    static const int half[8] = {0x04, 0x00, 0x01, 0x20, 0x00, 0x08, 0x40, 0x80};
    const int* table = nullptr;
    switch (quarters(tf)) {
    case 1: table = quarter; break;
    case 2: table = half; break;
    case 3: table = three; break;
    default: return a;
    }
    // Example for one quarter turn: left with its switch, 0x41, becomes 0x20 | 0x80 = 0xA0, bottom
    // with the vertical switch.
    int out = 0;
    for (int b = 0; b < 8; ++b)
        if (a & (1 << b)) out |= table[b];
    return out;
}

int convert(int flags, int turn, bool text) {
    int out = convert_alignment(flags) | (flags & ~0x7FF);
    // With turn 0 the alignment is still converted, but the direction bits stay as the caller gave
    // them.
    if (turn == 0) return out | (flags & 0x700);
    // Directions add up modulo four quarters: 0x200 under a 0x400 transformation gives (2 + 3) % 4
    // = 1, so 0x100.
    int q = (quarters(flags) + quarters(RS.record.flags)) % 4;
    if (text) {
        if (mirror_count() == 1) q = (q + 2) % 4;
    } else {
        // For anything but text, the mirrors are handed on as flags and leave the direction alone.
        out |= RS.record.flags & (PX_ROT_MIRROR_X | PX_ROT_MIRROR_Y);
    }
    static const int bits[4] = {0, 0x100, 0x200, 0x400};
    return out | bits[q];
}

} // namespace

// ---- The transformation -------------------------------------------------------------

int pxSetRotation(const PX_ROTATION* rot) {
    if (!rot) return -1;
    RS.record = *rot;
    const float s = scale_of(*rot);
    // Mirror in the user frame, scale, then turn.
    const float mx = (rot->flags & PX_ROT_MIRROR_X) ? -1.f : 1.f;
    const float my = (rot->flags & PX_ROT_MIRROR_Y) ? -1.f : 1.f;
    float r11 = 1, r12 = 0, r21 = 0, r22 = 1; // the turn
    switch (quarters(rot->flags)) {
    case 1: r11 = 0, r12 = 1, r21 = -1, r22 = 0; break;
    case 2: r11 = -1, r22 = -1; break;
    case 3: r11 = 0, r12 = -1, r21 = 1, r22 = 0; break;
    default: break;
    }
    // The mirror signs multiply columns, so they act on the user coordinates before the turn.
    // Example: 0x100 with scale 2, user point (10, 20) and screen point (100, 50) give m12 = 2,
    // m21 = -2, tx = 60 and ty = 70; (10, 20) then maps to (40 + 60, -20 + 70) = (100, 50).
    RS.m11 = r11 * s * mx, RS.m12 = r12 * s * my;
    RS.m21 = r21 * s * mx, RS.m22 = r22 * s * my;
    // The linear part is s times an orthogonal matrix: its inverse is the
    // transpose over s.
    RS.i11 = r11 * mx / s, RS.i12 = r21 * mx / s;
    RS.i21 = r12 * my / s, RS.i22 = r22 * my / s;
    // Must follow the matrix and its inverse, as the offsets depend on both.
    set_offsets();
    return 0;
}

int pxSetTranslation(int user_x, int user_y, int screen_x, int screen_y) {
    RS.record.user_x = user_x, RS.record.user_y = user_y;
    RS.record.screen_x = screen_x, RS.record.screen_y = screen_y;
    // The linear part is unchanged, but the offsets belong to the old anchor until this call.
    set_offsets();
    return 0;
}

int pxGetRotation(PX_ROTATION* rot) {
    if (!rot) return -1;
    *rot = RS.record;
    return 0;
}

int pxGetTranslation(int* user_x, int* user_y, int* screen_x, int* screen_y) {
    if (user_x) *user_x = RS.record.user_x;
    if (user_y) *user_y = RS.record.user_y;
    if (screen_x) *screen_x = RS.record.screen_x;
    if (screen_y) *screen_y = RS.record.screen_y;
    return 0;
}

int pxRotate(int x, int y, int* sx, int* sy) {
    int a, b;
    map(x, y, &a, &b);
    if (sx) *sx = a;
    if (sy) *sy = b;
    return b;
}

int pxRotateX(int x, int y) {
    int a, b;
    map(x, y, &a, &b);
    return a;
}

int pxRotateY(int x, int y) {
    int a, b;
    map(x, y, &a, &b);
    return b;
}

int pxRotateRect(int x0, int y0, int x1, int y1, int* sx0, int* sy0, int* sx1, int* sy1) {
    int a0, b0, a1, b1;
    map_rect(x0, y0, x1, y1, &a0, &b0, &a1, &b1);
    if (sx0) *sx0 = a0;
    if (sy0) *sy0 = b0;
    if (sx1) *sx1 = a1;
    if (sy1) *sy1 = b1;
    return 0;
}

// Starts from whole pixels, so a round trip may not return the same point. At scale 0.5 without
// offsets, user x 3 maps to 1.5, is rounded to 2 and comes back as 4.
int pxInvRotate(int sx, int sy, int* x, int* y) {
    int a, b;
    unmap(sx, sy, &a, &b);
    if (x) *x = a;
    if (y) *y = b;
    return b;
}

int pxInvRotateX(int sx, int sy) {
    int a, b;
    unmap(sx, sy, &a, &b);
    return a;
}

int pxInvRotateY(int sx, int sy) {
    int a, b;
    unmap(sx, sy, &a, &b);
    return b;
}

int pxInvRotateRect(int sx0, int sy0, int sx1, int sy1, int* x0, int* y0, int* x1, int* y1) {
    int p, q, r, s;
    unmap(sx0, sy0, &p, &q);
    unmap(sx1, sy1, &r, &s);
    if (x0) *x0 = std::min(p, r);
    if (y0) *y0 = std::min(q, s);
    if (x1) *x1 = std::max(p, r);
    if (y1) *y1 = std::max(q, s);
    return 0;
}

int pxRotAlign(int flags, int turn) { return convert(flags, turn, false); }
int pxRotTextAlign(int flags, int turn) { return convert(flags, turn, true); }

// ---- Transformed primitives ---------------------------------------------------------

int pxRotView(int x0, int y0, int x1, int y1) {
    int a0, b0, a1, b1;
    map_rect(x0, y0, x1, y1, &a0, &b0, &a1, &b1);
    return pxView(a0, b0, a1, b1);
}

int pxRotQVwp(int* x0, int* y0, int* x1, int* y1) {
    int a0, b0, a1, b1;
    int r = pxQVwp(&a0, &b0, &a1, &b1);
    // On failure the caller's outputs stay untouched.
    if (r != 0) return r;
    pxInvRotateRect(a0, b0, a1, b1, x0, y0, x1, y1);
    return r;
}

int pxRotLine(int x0, int y0, int x1, int y1) {
    int a0, b0, a1, b1;
    map(x0, y0, &a0, &b0);
    map(x1, y1, &a1, &b1);
    return pxLine(a0, b0, a1, b1);
}

int pxRotRect(int x0, int y0, int x1, int y1) {
    int a0, b0, a1, b1;
    map_rect(x0, y0, x1, y1, &a0, &b0, &a1, &b1);
    return pxRect(a0, b0, a1, b1);
}

int pxRotFill(int count, const int* xs, const int* ys) {
    // An empty or negative count goes straight to pxFill, which decides the result; the null test
    // applies only when there are points to read.
    if (count <= 0) return pxFill(count, xs, ys);
    if (!xs || !ys) return -1;
    int stack_buf[2 * 50];
    int* buf = stack_buf;
    // Up to 50 points fit on the stack. Either buffer holds all x values first, then all y values.
    if (count > 50) {
        buf = static_cast<int*>(std::malloc(size_t(count) * 2 * sizeof(int)));
        if (!buf) return -1;
    }
    int* mx = buf;
    int* my = buf + count;
    for (int i = 0; i < count; ++i) map(xs[i], ys[i], &mx[i], &my[i]);
    int r = pxFill(count, mx, my);
    if (buf != stack_buf) std::free(buf);
    return r;
}

int pxRotArc(int rx, int ry, int cx, int cy, int sx, int sy, int ex, int ey, int dir) {
    int ox, oy, vx, vy;
    map(0, 0, &ox, &oy);
    map(rx, ry, &vx, &vy);
    // Subtracting the mapped origin removes the translation and leaves the radii as lengths. With
    // a quarter turn and scale 2, radii 10 and 5 become 10 and 20. The difference of two ints may
    // exceed int, hence long long.
    const long long ax = std::llabs((long long)vx - ox), ay = std::llabs((long long)vy - oy);
    int mcx, mcy, msx, msy, mex, mey;
    map(cx, cy, &mcx, &mcy);
    map(sx, sy, &msx, &msy);
    map(ex, ey, &mex, &mey);
    // A single mirror reverses the sense of travel. The senses are dir >= 0
    // and dir < 0, so plain negation would leave 0 as it is; ~dir swaps them.
    if (mirror_count() == 1) dir = ~dir;
    return pxArc(int(std::min<long long>(ax, INT_MAX)), int(std::min<long long>(ay, INT_MAX)),
                 mcx, mcy, msx, msy, mex, mey, dir);
}

int pxRotMove(int x0, int y0, int x1, int y1, int dx, int dy) {
    int a0, b0, a1, b1;
    map_rect(x0, y0, x1, y1, &a0, &b0, &a1, &b1);
    int p, q, r, s;
    // The displacement is the difference between a mapped corner and its mapped target, so the
    // translation cancels out. A quarter turn makes (10, 0) into (0, -10). One corner is enough,
    // as the map is linear apart from its offsets.
    map(x0, y0, &p, &q);
    map((long long)x0 + dx, (long long)y0 + dy, &r, &s);
    const long long mdx = (long long)r - p, mdy = (long long)s - q;
    return pxMove(a0, b0, a1, b1, int(std::clamp<long long>(mdx, INT_MIN, INT_MAX)),
                  int(std::clamp<long long>(mdy, INT_MIN, INT_MAX)));
}

int pxRotTri(int x1, int y1, int x2, int y2, int x3, int y3) {
    int a1, b1, a2, b2, a3, b3;
    map(x1, y1, &a1, &b1);
    map(x2, y2, &a2, &b2);
    map(x3, y3, &a3, &b3);
    return pxTri(a1, b1, a2, b2, a3, b3);
}

int pxRotTriGrid(int x1, int y1, float value1, int x2, int y2, float value2, int x3, int y3,
                 float value3, float step) {
    int a1, b1, a2, b2, a3, b3;
    map(x1, y1, &a1, &b1);
    map(x2, y2, &a2, &b2);
    map(x3, y3, &a3, &b3);
    // Only the positions are transformed; the vertex values and the step are not lengths, so the
    // scale leaves them alone.
    return pxTriGrid(a1, b1, value1, a2, b2, value2, a3, b3, value3, step);
}
