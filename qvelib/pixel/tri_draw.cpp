// Solid triangles, triangle edges and iso-line grids.
#include "tri_int.h"

#include <cmath>

TRI_GRID_STATE Tri_Grid;

// ---- Pen -------------------------------------------------------------------------

bool Tri_Pen_Begin(TRI_PEN* pen) {
    pen->drawn = false;
    if (px_prologue() != 0 || !PXState.drawing_on || !PXScreen.bits) {
        // An empty viewport: whatever is still walked draws nothing.
        pen->vx0 = pen->vy0 = 0;
        pen->vx1 = pen->vy1 = -1;
        return false;
    }
    pen->vx0 = PXState.view_x0;
    pen->vy0 = PXState.view_y0;
    pen->vx1 = PXState.view_x1 - 1;
    pen->vy1 = PXState.view_y1 - 1;
    pen->drawn = false;
    Tri_Pen_Foreground(pen);
    return pen->vx0 <= pen->vx1 && pen->vy0 <= pen->vy1;
}

void Tri_Pen_Foreground(TRI_PEN* pen) {
    pen->value = Get_PX_Pixel_Value(PXState.foreground);
    pen->xor_op = PXState.operation == 3;
}

void Tri_Pen_End(TRI_PEN* pen) {
    if (!pen->drawn) return;
    Mark_Dirty_Rect(pen->bx0, pen->by0, pen->bx1, pen->by1);
    pen->drawn = false;
    px_after_draw();
}

void Tri_Pen_Solid(TRI_PEN* pen, int64_t xa, int64_t xb, int64_t y, uint32_t value) {
    if (y < pen->vy0 || y > pen->vy1 || !Tri_Pen_Clip(pen, xa, xb)) return;
    std::fill_n(Tri_Pen_Pixel(int(xa), int(y)), xb - xa + 1, value);
    Tri_Pen_Mark(pen, int(xa), int(xb), int(y));
}

void Tri_Pen_Dither(TRI_PEN* pen, int64_t xa, int64_t xb, int64_t y, uint32_t v0, uint32_t v1,
                    int bits) {
    if (y < pen->vy0 || y > pen->vy1 || !Tri_Pen_Clip(pen, xa, xb)) return;
    // The pattern is anchored to absolute x: one 8-pixel tile, repeated.
    uint32_t tile[8];
    for (int k = 0; k < 8; ++k) tile[k] = (bits & (0x80 >> k)) ? v1 : v0;
    uint32_t* p = Tri_Pen_Pixel(int(xa), int(y));
    for (int64_t x = xa; x <= xb; ++x) *p++ = tile[x & 7];
    Tri_Pen_Mark(pen, int(xa), int(xb), int(y));
}

// ---- Solid triangles ---------------------------------------------------------------

static TRI_CORNER corner(int64_t x, int64_t y, float v = 0) { return TRI_CORNER{x, y, v, 0}; }

void Tri_Fill(TRI_PEN* pen, const TRI_CORNER& T, const TRI_CORNER& M, const TRI_CORNER& B) {
    Tri_Scan(T, M, B, pxGetFlags(), pen->vy0, pen->vy1,
             [pen](int64_t y, int64_t xa, int64_t xb) { Tri_Pen_Scan(pen, xa, xb, y); });
}

int pxTri(int x0, int y0, int x1, int y1, int x2, int y2) {
    const int prev = pxBuff(-1);
    TRI_PEN pen;
    if (Tri_Pen_Begin(&pen)) {
        TRI_CORNER s[3];
        Tri_Sort(corner(x0, y0), corner(x1, y1), corner(x2, y2), s);
        Tri_Fill(&pen, s[0], s[1], s[2]);
        Tri_Pen_End(&pen);
    }
    pxBuff(prev);
    return 0;
}

// ---- Edges ------------------------------------------------------------------------

void Tri_Edge_Draw(TRI_PEN* pen, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    int64_t xt = x0, yt = y0, xb = x1, yb = y1;
    if (y0 > y1) xt = x1, yt = y1, xb = x0, yb = y0;
    if (yt > pen->vy1 || yb < pen->vy0) return;
    if (yt == yb) {
        Tri_Pen_Scan(pen, std::min(xt, xb), std::max(xt, xb), yt);
        return;
    }
    // Walked as the edge that bounds a triangle on the side away from its
    // slope, each row's run comes out left to right.
    const bool right = xt <= xb;
    TRI_WALK w;
    Tri_Walk_Setup(&w, xt, yt, xb, yb, right ? 0 : 1);
    auto run = [&](int64_t y) {
        if (right)
            Tri_Pen_Scan(pen, w.e.run_x, w.e.next_x, y);
        else
            Tri_Pen_Scan(pen, w.e.next_x, w.e.run_x, y);
    };
    if (yt >= pen->vy0) run(yt);
    const int64_t last = std::min(yb, int64_t(pen->vy1));
    for (int64_t y = std::max(yt + 1, int64_t(pen->vy0)); y <= last; ++y) {
        Tri_Walk_To(&w, y);
        run(y);
    }
}

int pxTriEdge(int x0, int y0, int x1, int y1) {
    const int prev = pxBuff(-1);
    TRI_PEN pen;
    if (Tri_Pen_Begin(&pen)) {
        Tri_Edge_Draw(&pen, x0, y0, x1, y1);
        Tri_Pen_End(&pen);
    }
    pxBuff(prev);
    return 0;
}

// ---- Iso-line grids -----------------------------------------------------------------

void Tri_Gradients(const TRI_CORNER& T, const TRI_CORNER& M, const TRI_CORNER& B, float* gx,
                   float* gy) {
    const tri_i128 D = tri_i128(M.y - T.y) * (B.x - T.x) - tri_i128(M.x - T.x) * (B.y - T.y);
    if (D == 0) {
        *gx = *gy = 0;
        return;
    }
    const double d = double(D);
    const double vT = T.v, vM = M.v, vB = B.v;
    *gx = float(-(vT * double(M.y - B.y) + vM * double(B.y - T.y) - vB * double(M.y - T.y)) / d);
    *gy = float((vT * double(M.x - B.x) + vM * double(B.x - T.x) + vB * double(T.x - M.x)) / d);
}

// The phase of a span start, reduced into (0, step] (rising values) or
// [0, step) (falling values).
static float rising_phase(double v, float step) {
    float p = float(std::fmod(v, double(step)));
    if (p <= 0) p += step;
    return p;
}
static float falling_phase(double v, float step) {
    float p = float(std::fmod(v, double(step)));
    if (p < 0) p += step;
    return p;
}

// Dots the pixels of span xa .. xb on row y whose value range reaches a
// multiple of the step; va and vb are the values at the span's ends.
static void Grid_Span_Dots(TRI_PEN* pen, int64_t xa, int64_t xb, int64_t y, float va, float vb) {
    const TRI_GRID_STATE& g = Tri_Grid;
    const float step = g.step, w = g.width, gx = g.gx;
    // Columns left of the viewport are passed over; a long way is jumped.
    const int64_t x_end = std::min<int64_t>(xb, pen->vx1);
    int64_t x = xa;
    if (g.gx >= 0) {
        double p = rising_phase(double(va) + g.lo, step);
        if ((double(vb) - va) + p + w < step) return;
        if (pen->vx0 - xa > 4096) {
            x = pen->vx0;
            p = rising_phase(double(va) + double(gx) * double(x - xa) + g.lo, step);
        }
        for (; x <= x_end; ++x) {
            if (p + w >= step) {
                Tri_Pen_Dot(pen, x, y);
                p = float(p);
            }
            p += gx;
            if (p > step) p -= step;
        }
    } else {
        double p = falling_phase(double(va) + g.hi, step);
        // The last pixel of the span still qualifies at p - w = 0, so only a
        // phase above that rules the span out (as on the rising side).
        if ((double(vb) - va) + p - w > 0) return;
        if (pen->vx0 - xa > 4096) {
            x = pen->vx0;
            p = falling_phase(double(va) + double(gx) * double(x - xa) + g.hi, step);
        }
        for (; x <= x_end; ++x) {
            if (p - w <= 0) {
                Tri_Pen_Dot(pen, x, y);
                p = float(p);
            }
            p += gx;
            if (p < 0) p += step;
        }
    }
}

void pxTriGrid_Worker(TRI_PEN* pen, const TRI_CORNER& c0, const TRI_CORNER& c1,
                      const TRI_CORNER& c2, float step) {
    // A step that is not a positive finite number reaches no multiple.
    if (!(step > 0) || !std::isfinite(step)) return;
    TRI_CORNER s[3];
    Tri_Sort(c0, c1, c2, s);
    const TRI_CORNER &T = s[0], &M = s[1], &B = s[2];
    TRI_GRID_STATE& g = Tri_Grid;
    g.step = step;
    Tri_Gradients(T, M, B, &g.gx, &g.gy);
    // The value range of a pixel: its four corners lie half a pixel away.
    const float k[4] = {(-g.gx - g.gy) / 2, (g.gy - g.gx) / 2, (g.gx + g.gy) / 2,
                        (g.gx - g.gy) / 2};
    g.hi = std::max({k[0], k[1], k[2], k[3]});
    g.lo = std::min({k[0], k[1], k[2], k[3]});
    g.width = g.hi - g.lo;
    TRI_ROW_VALUE row;
    row.start(T.v, T.y, g.gy);
    const float gx = g.gx;
    Tri_Scan(T, M, B, pxGetFlags(), pen->vy0, pen->vy1, [&](int64_t y, int64_t xa, int64_t xb) {
        const float base = row.at(y);
        const float va = base + gx * float(xa - T.x);
        const float vb = base + gx * float(xb - T.x);
        Grid_Span_Dots(pen, xa, xb, y, va, vb);
    });
}

int pxTriGrid(int x0, int y0, float val0, int x1, int y1, float val1, int x2, int y2, float val2,
              float step) {
    if (!(step > 0)) return 0;
    const int prev = pxBuff(-1);
    TRI_PEN pen;
    if (Tri_Pen_Begin(&pen)) {
        pxTriGrid_Worker(&pen, corner(x0, y0, val0), corner(x1, y1, val1), corner(x2, y2, val2),
                         step);
        Tri_Pen_End(&pen);
    }
    pxBuff(prev);
    return 0;
}
