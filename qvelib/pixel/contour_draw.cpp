// Colour bands and contour lines of a value field over a triangle.
#include "tri_int.h"

#include <cmath>

// ---- Colour bands -----------------------------------------------------------------

// One piece of a span in the colour step of its band, copied plainly.
static void Contour_Span(TRI_PEN* pen, const PX_CONTOUR_SCALE* s, int band, int64_t xa,
                         int64_t xb, int64_t y) {
    if (xa > xb) return;
    int c0 = 0, c1 = 0, bits = 0;
    if (Contour_Step(s, band, y, &c0, &c1, &bits))
        Tri_Pen_Solid(pen, xa, xb, y, Get_PX_Pixel_Value(c0));
    else
        Tri_Pen_Dither(pen, xa, xb, y, Get_PX_Pixel_Value(c0), Get_PX_Pixel_Value(c1), bits);
}

// Splits span xa .. xb (values va .. vb, bands ba .. bb) at the levels.
static void pxCnt3_Span(TRI_PEN* pen, const PX_CONTOUR_SCALE* s, int64_t xa, int64_t xb,
                        int64_t y, float va, float vb, int ba, int bb) {
    const float* L = s->levels;
    const int64_t width = xb - xa;
    if (ba == bb) {
        Contour_Span(pen, s, ba, xa, xb, y);
    } else if (ba < bb) {
        // Rising to the right: band i ends where the value reaches L[i].
        const float k = float(width) / (vb - va);
        int64_t start = xa;
        for (int i = ba; i < bb; ++i) {
            const int64_t t = xa + Tri_Clamp_Trunc(double((L[i] - va) * k), -1, width + 1);
            if (t >= start) Contour_Span(pen, s, i, start, t, y);
            start = t + 1;
        }
        Contour_Span(pen, s, bb, start, xb, y);
    } else {
        // Falling to the right: band i begins where the value drops to L[i].
        const float k = float(width) / (va - vb);
        int64_t end = xb;
        for (int i = bb; i < ba; ++i) {
            const int64_t u = xb - Tri_Clamp_Trunc(double((L[i] - vb) * k), -1, width + 1);
            if (u <= end) Contour_Span(pen, s, i, u, end, y);
            end = u - 1;
        }
        Contour_Span(pen, s, ba, xa, end, y);
    }
}

void Contour_Bands(TRI_PEN* pen, const PX_CONTOUR_SCALE* s, const TRI_CORNER& c0,
                   const TRI_CORNER& c1, const TRI_CORNER& c2) {
    TRI_CORNER sc[3];
    Tri_Sort(c0, c1, c2, sc);
    const TRI_CORNER &T = sc[0], &M = sc[1], &B = sc[2];
    const int bT = Contour_Band(s, 0, T.v);
    const int bM = Contour_Band(s, 0, M.v), bB = Contour_Band(s, 0, B.v);
    int col = 0, col2 = 0, bits = 0;
    if (bT == bM && bM == bB && Contour_Step(s, bT, 0, &col, &col2, &bits)) {
        // One solid band: a plain fill (pattern and operation apply).
        pxFgc(col);
        Tri_Pen_Foreground(pen);
        Tri_Fill(pen, T, M, B);
        return;
    }
    float gx, gy;
    Tri_Gradients(T, M, B, &gx, &gy);
    TRI_ROW_VALUE row;
    row.start(T.v, T.y, gy);
    int ba_prev = bT, bb_prev = bT;
    Tri_Scan(T, M, B, pxGetFlags(), pen->vy0, pen->vy1, [&](int64_t y, int64_t xa, int64_t xb) {
        const float base = row.at(y);
        const float va = base + gx * float(xa - T.x);
        const float vb = base + gx * float(xb - T.x);
        const int ba = Contour_Band(s, ba_prev, va);
        const int bb = Contour_Band(s, bb_prev, vb);
        ba_prev = ba, bb_prev = bb;
        pxCnt3_Span(pen, s, xa, xb, y, va, vb, ba, bb);
    });
}

int pxCnt3(int x0, int y0, float val0, int x1, int y1, float val1, int x2, int y2, float val2,
           unsigned scale) {
    const PX_CONTOUR_SCALE* s = Get_Contour_Scale(0, scale);
    if (!s) return -1;
    const int prev = pxBuff(-1);
    TRI_PEN pen;
    Tri_Pen_Begin(&pen);
    {
        Contour_Bands(&pen, s, TRI_CORNER{x0, y0, val0, 0}, TRI_CORNER{x1, y1, val1, 0},
                      TRI_CORNER{x2, y2, val2, 0});
        Tri_Pen_End(&pen);
    }
    pxBuff(prev);
    return 0;
}

// ---- Contour lines -----------------------------------------------------------------

// The number of levels strictly below v.
static int level_index(const PX_CONTOUR_SCALE* s, double v) {
    const float* L = s->levels;
    int lo = 0, hi = s->level_count;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (double(L[mid]) < v)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

static int clamp_int(int64_t v) {
    return int(std::clamp<int64_t>(v, -2147483647 - 1, 2147483647));
}

int pxCnL3(int x0, int y0, float val0, int x1, int y1, float val1, int x2, int y2, float val2,
           unsigned scale) {
    const PX_CONTOUR_SCALE* s = Get_Contour_Scale(1, scale);
    if (!s) return -1;
    const int n = s->level_count;
    if (n == 0 || s->color_count <= 0 || Contour_Crossing_Cap < n) return 0;
    const float* L = s->levels;
    // Corner values are carried in double: raised by a tolerance as small
    // as 1e-10, a float value would not move at all.
    const double val[3] = {val0, val1, val2};
    double v[3];
    int idx[3];
    for (int k = 0; k < 3; ++k) {
        v[k] = val[k];
        idx[k] = level_index(s, v[k]);
        if (idx[k] < n && double(L[idx[k]]) == v[k]) {
            // A level through a corner passes just below it.
            v[k] += double(s->tolerance);
            idx[k] = level_index(s, v[k]);
        }
    }
    const int lo = std::min({idx[0], idx[1], idx[2]});
    const int hi = std::max({idx[0], idx[1], idx[2]});
    if (lo == hi) return 0;
    // Sorted with their argument number, which then finds value and index.
    TRI_CORNER sc[3];
    Tri_Sort(TRI_CORNER{x0, y0, 0, 0}, TRI_CORNER{x1, y1, 0, 1}, TRI_CORNER{x2, y2, 0, 2}, sc);
    for (int r = 0; r < 3; ++r)
        for (int k = lo; k < hi; ++k) Contour_Crossings[r][k] = CONTOUR_CROSSING{0, 0, 0};

    // Rows: T-M, M-B, T-B; each from its upper corner (left for a level edge).
    const int ends[3][2] = {{0, 1}, {1, 2}, {0, 2}};
    for (int r = 0; r < 3; ++r) {
        TRI_CORNER F = sc[ends[r][0]], E = sc[ends[r][1]];
        if (F.y == E.y && E.x < F.x) std::swap(F, E);
        const double vF = v[F.idx], vE = v[E.idx];
        const int kmin = std::min(idx[F.idx], idx[E.idx]), kmax = std::max(idx[F.idx], idx[E.idx]);
        const int64_t ddx = E.x - F.x, ddy = E.y - F.y;
        for (int k = kmin; k < kmax; ++k) {
            const double t = (double(L[k]) - vF) / (vE - vF);
            const int64_t ox = Tri_Clamp_Trunc(double(ddx) * t + 0.495,
                                               std::min<int64_t>(ddx, 0) - 1,
                                               std::max<int64_t>(ddx, 0) + 1);
            const int64_t oy = Tri_Clamp_Trunc(double(ddy) * t + 0.495, -1, ddy + 1);
            CONTOUR_CROSSING& e = Contour_Crossings[r][k];
            e.x = clamp_int(F.x + ox);
            e.y = clamp_int(F.y + oy);
            ++e.hits;
        }
    }

    const int prev = pxBuff(-1);
    for (int k = lo; k < hi; ++k) {
        int first = -1, second = -1, count = 0;
        for (int r = 0; r < 3; ++r) {
            if (Contour_Crossings[r][k].hits == 0) continue;
            ++count;
            (first < 0 ? first : second) = r;
        }
        if (count != 2) continue;
        pxFgc(s->colors[k % s->color_count]);
        const CONTOUR_CROSSING &a = Contour_Crossings[first][k], &b = Contour_Crossings[second][k];
        pxLine(a.x, a.y, b.x, b.y);
    }
    pxBuff(prev);
    return 0;
}
