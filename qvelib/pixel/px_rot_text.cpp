// Transformed raster texts and 1-bit pictures: the points go through the
// transformation, the texts are placed with the converted alignment and
// direction flags, pictures are turned and mirrored with the user frame.
#include "pxint.h"
#include "qvefont.h"
#include "qverot.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// The text flags that put the user-frame bottom-left corner of the text's
// box on the point (bottom, left), converted for the screen.
int text_at_point_flags(int turn) { return pxRotTextAlign(0x80 | 0x40 | 0x20 | 1, turn); }

// The user-frame box spanned by the inverse images of the screen corners 1
// and 3, in the corner order 0 bottom-left, 1 bottom-right, 2 top-right,
// 3 top-left (y grows downwards in both frames).
void user_box(const int sx[4], const int sy[4], int xs[4], int ys[4]) {
    int x1, y1, x3, y3;
    pxInvRotate(sx[1], sy[1], &x1, &y1);
    pxInvRotate(sx[3], sy[3], &x3, &y3);
    const int l = std::min(x1, x3), r = std::max(x1, x3);
    const int t = std::min(y1, y3), b = std::max(y1, y3);
    if (xs) xs[0] = l, xs[1] = r, xs[2] = r, xs[3] = l;
    if (ys) ys[0] = b, ys[1] = b, ys[2] = t, ys[3] = t;
}

int quarters(int flags) {
    if (flags & 0x100) return 1;
    if (flags & 0x200) return 2;
    if (flags & 0x400) return 3;
    return 0;
}

// The transformation's linear part without its scale: entries 0 or +-1.
void unit_matrix(int m[4]) {
    PX_ROTATION r;
    pxGetRotation(&r);
    int r11 = 1, r12 = 0, r21 = 0, r22 = 1;
    switch (quarters(r.flags)) {
    case 1: r11 = 0, r12 = 1, r21 = -1, r22 = 0; break;
    case 2: r11 = -1, r22 = -1; break;
    case 3: r11 = 0, r12 = -1, r21 = 1, r22 = 0; break;
    default: break;
    }
    const int mx = (r.flags & PX_ROT_MIRROR_X) ? -1 : 1, my = (r.flags & PX_ROT_MIRROR_Y) ? -1 : 1;
    m[0] = r11 * mx, m[1] = r12 * my, m[2] = r21 * mx, m[3] = r22 * my;
}

} // namespace

int pxRotText(int x, int y, const char* text, int len, int turn) {
    int sx, sy;
    pxRotate(x, y, &sx, &sy);
    return pxBTxt(sx, sy, sx, sy, text, len, text_at_point_flags(turn));
}

int pxRotRTxt(int x, int y, const char* text, int len, int flags, int turn) {
    int sx, sy;
    pxRotate(x, y, &sx, &sy);
    return pxBTxt(sx, sy, sx, sy, text, len, pxRotTextAlign(flags & 0x700, turn) & 0x700);
}

int pxRotBTxt(int x0, int y0, int x1, int y1, const char* text, int len, int flags, int turn) {
    int a0, b0, a1, b1;
    pxRotateRect(x0, y0, x1, y1, &a0, &b0, &a1, &b1);
    return pxBTxt(a0, b0, a1, b1, text, len, pxRotTextAlign(flags, turn));
}

int pxRotBTxX(int x0, int y0, int x1, int y1, const char* text, int len, int flags, int turn,
              int* x, int* y, int* end_x, int* end_y, int xs[4], int ys[4]) {
    int a0, b0, a1, b1;
    pxRotateRect(x0, y0, x1, y1, &a0, &b0, &a1, &b1);
    int px, py, ex, ey, cx[4], cy[4];
    int rc = pxBTxX(a0, b0, a1, b1, text, len, pxRotTextAlign(flags, turn), &px, &py, &ex, &ey,
                    cx, cy);
    if (rc != 0) return rc;
    pxInvRotate(px, py, x, y);
    pxInvRotate(ex, ey, end_x, end_y);
    user_box(cx, cy, xs, ys);
    return rc;
}

int pxRotQTxX(const char* text, int len, int turn, int* end_x, int* end_y, int xs[4],
              int ys[4]) {
    int sx, sy;
    pxRotate(0, 0, &sx, &sy);
    int px, py, ex, ey, cx[4], cy[4];
    int rc = pxBTxX(sx, sy, sx, sy, text, len, text_at_point_flags(turn), &px, &py, &ex, &ey, cx,
                    cy);
    if (rc != 0) return rc;
    pxInvRotate(ex, ey, end_x, end_y);
    user_box(cx, cy, xs, ys);
    return rc;
}

int pxRotAlignMask(int x, int y, int ox, int oy, int w, int h, const unsigned char* bits,
                   int bytes_per_row, int flags, int turn) {
    if (!bits || w <= 0 || h <= 0 || bytes_per_row < (w + 7) / 8) return -1;
    int X, Y;
    pxRotate(x, y, &X, &Y);
    const int H = pxRotAlign(flags, turn);
    // A picture whose box leaves the int range lies far off the screen.
    auto fits = [](long long v0, long long v1) { return v0 >= INT_MIN && v1 <= INT_MAX; };
    if ((flags == 0 && turn == 0) || H == 0 || (H & 0x3700) == 0) {
        const long long x0 = (long long)X - ox, y0 = (long long)Y - oy;
        if (!fits(x0, x0 + w - 1) || !fits(y0, y0 + h - 1)) return 0;
        return pxMask(int(x0), int(y0), int(x0 + w - 1), int(y0 + h - 1), bits, bytes_per_row);
    }

    // The picture's own direction first (0x100 maps (x, y) to (y, -x), as for
    // texts), then mirrors and turn of the user frame, so that every set
    // pixel lands where its user point maps.
    int m[4];
    unit_matrix(m);
    int d11 = 1, d12 = 0, d21 = 0, d22 = 1;
    switch (quarters(flags)) {
    case 1: d11 = 0, d12 = 1, d21 = -1, d22 = 0; break;
    case 2: d11 = -1, d22 = -1; break;
    case 3: d11 = 0, d12 = -1, d21 = 1, d22 = 0; break;
    default: break;
    }
    const int a = m[0] * d11 + m[1] * d21, b = m[0] * d12 + m[1] * d22;
    const int c = m[2] * d11 + m[3] * d21, d = m[2] * d12 + m[3] * d22;
    // Offsets of the corner pixels from the anchor give the turned box.
    long long minx = 0, miny = 0, maxx = 0, maxy = 0;
    bool first = true;
    for (int i : {0, w - 1})
        for (int j : {0, h - 1}) {
            const long long u = (long long)a * ((long long)i - ox) + (long long)b * ((long long)j - oy);
            const long long v = (long long)c * ((long long)i - ox) + (long long)d * ((long long)j - oy);
            if (first) minx = maxx = u, miny = maxy = v, first = false;
            minx = std::min(minx, u), maxx = std::max(maxx, u);
            miny = std::min(miny, v), maxy = std::max(maxy, v);
        }
    const long long x0 = (long long)X + minx, y0 = (long long)Y + miny;
    const int tw = int(maxx - minx + 1), th = int(maxy - miny + 1), tbpr = (tw + 7) / 8;
    if (!fits(x0, x0 + tw - 1) || !fits(y0, y0 + th - 1)) return 0;
    unsigned char stack_buf[8000];
    unsigned char* out = stack_buf;
    const size_t need = size_t(tbpr) * size_t(th);
    if (size_t(w + 14) * size_t(h + 14) > sizeof stack_buf || need > sizeof stack_buf) {
        out = static_cast<unsigned char*>(std::malloc(need));
        if (!out) return -1;
    }
    std::memset(out, 0, need);
    for (int j = 0; j < h; ++j) {
        const unsigned char* row = bits + size_t(j) * size_t(bytes_per_row);
        for (int i = 0; i < w; ++i) {
            if (!(row[i >> 3] & (0x80 >> (i & 7)))) continue;
            const long long u = (long long)a * (i - ox) + (long long)b * (j - oy) - minx;
            const long long v = (long long)c * (i - ox) + (long long)d * (j - oy) - miny;
            out[size_t(v) * size_t(tbpr) + size_t(u >> 3)] |= uint8_t(0x80 >> (u & 7));
        }
    }
    int rc = pxMask(int(x0), int(y0), int(x0 + tw - 1), int(y0 + th - 1), out, tbpr);
    if (out != stack_buf) std::free(out);
    return rc;
}

int pxRotMask(int x, int y, int ox, int oy, int w, int h, const unsigned char* bits,
              int bytes_per_row, int turn) {
    return pxRotAlignMask(x, y, ox, oy, w, h, bits, bytes_per_row, 0xE1, turn);
}
