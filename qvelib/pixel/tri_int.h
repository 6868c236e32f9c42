// Inside the triangle drawers: the edge walker, the scan order of a
// triangle, the drawing pen that writes spans and dots straight into the
// back buffer, and the contour scales. Not for programs.
//
// Coordinates are carried as int64 inside: differences of int32 corners
// need 33 bits and their products (orientation, plane determinant) 66, so
// far-off corners of zoomed or transformed pictures cannot overflow.
#pragma once
#include "pxint.h"
#include "qvetri.h"

#include <algorithm>
#include <cstdint>

using tri_i128 = __int128;

// ---- Edge walker ------------------------------------------------------------
// One edge from its upper end (x0, y0) to its lower end (x1, y1), stepped row
// by row with integer error terms. Each row yields a run of pixels
// (run_x .. next_x, in the edge's direction) and the x at which a fill of
// that row stops.
struct TRI_EDGE {
    int64_t next_x;     // last x of the current row's run
    int64_t end_x;      // x1
    int64_t dir;        // +1 when x1 >= x0, else -1
    int64_t steps_left; // x steps still to go before next_x reaches end_x
    int64_t run_x;      // first x of the current row's run
    int64_t two_major;  // 2 max(|dx|, dy)
    int64_t two_dx;     // 2 |dx|
    int64_t two_dy;     // 2 dy
    int64_t err_minor;  // error term, one pixel per row
    int64_t err_run;    // error term, several pixels per row
    int x_major;        // |dx| > dy
    int64_t start_x;    // x0, for jumping ahead (Tri_Edge_Skip)
};

// Prepares the edge and the first row's run. `left` is 1 for an edge that
// bounds its triangle on the left. A horizontal edge only gets next_x (its
// left or right end) and is never stepped.
void Tri_Edge_Setup(TRI_EDGE* e, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int left);
// Advances one row; the row's run is then run_x .. next_x. Returns the fill x.
int64_t Tri_Edge_Step(TRI_EDGE* e);
// Brings a freshly set-up edge to the state it would have after `rows` row
// steps (1 <= rows < dy), in constant time: rows above the viewport cost
// nothing however far away the corner lies.
void Tri_Edge_Skip(TRI_EDGE* e, int64_t rows);

// ---- Triangle scan order --------------------------------------------------------
struct TRI_CORNER {
    int64_t x, y;
    float v;  // value at the corner (grids, bands, lines)
    int idx;  // level index (contour lines)
};

// Sorts the corners by y into top, middle and bottom; corners of equal y
// keep their argument order.
inline void Tri_Sort(const TRI_CORNER& c0_, const TRI_CORNER& c1_, const TRI_CORNER& c2,
                     TRI_CORNER out[3]) {
    TRI_CORNER c0 = c0_, c1 = c1_;
    if (c1.y < c0.y) std::swap(c0, c1);
    if (c2.y >= c1.y) {
        out[0] = c0, out[1] = c1, out[2] = c2;
    } else if (c2.y < c0.y) {
        out[0] = c2, out[1] = c0, out[2] = c1;
    } else {
        out[0] = c0, out[1] = c2, out[2] = c1;
    }
}

// An edge walker with the row it stands on.
struct TRI_WALK {
    TRI_EDGE e;
    int64_t row;
    bool fresh; // set up and not yet stepped
};

inline void Tri_Walk_Setup(TRI_WALK* w, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int left) {
    Tri_Edge_Setup(&w->e, x0, y0, x1, y1, left);
    w->row = y0;
    w->fresh = true;
}

// The fill x of row y (> the walker's row); rows in between are passed over.
inline int64_t Tri_Walk_To(TRI_WALK* w, int64_t y) {
    if (y - 1 > w->row) {
        if (w->fresh) {
            Tri_Edge_Skip(&w->e, y - 1 - w->row);
        } else {
            for (int64_t r = w->row; r < y - 1; ++r) Tri_Edge_Step(&w->e);
        }
    }
    w->row = y;
    w->fresh = false;
    return Tri_Edge_Step(&w->e);
}

// Visits the rows of the sorted triangle T, M, B from top to bottom, as far
// as they lie in rows ylo .. yhi, and calls span(y, xa, xb) for every row
// whose span is not empty. `option` is the edge option (0 or 1): it moves
// each span's left end and drops the top row.
template <class SpanFn>
void Tri_Scan(const TRI_CORNER& T, const TRI_CORNER& M, const TRI_CORNER& B, int option,
              int64_t ylo, int64_t yhi, SpanFn&& span) {
    if (T.y > yhi || B.y < ylo || ylo > yhi) return;
    if (T.y == B.y) {
        // All three corners on one row: the span over all of them.
        if (!option)
            span(T.y, std::min({T.x, M.x, B.x}), std::max({T.x, M.x, B.x}));
        return;
    }
    const bool mid_right = tri_i128(M.x - T.x) * (B.y - T.y) > tri_i128(B.x - T.x) * (M.y - T.y);
    const int long_flag = mid_right ? 1 : 0, short_flag = 1 - long_flag;
    TRI_WALK lng, sht;
    Tri_Walk_Setup(&lng, T.x, T.y, B.x, B.y, long_flag);
    Tri_Walk_Setup(&sht, T.x, T.y, M.x, M.y, short_flag);

    if (!option && T.y >= ylo) {
        if (M.y == T.y)
            span(T.y, std::min(T.x, M.x), std::max(T.x, M.x));
        else
            span(T.y, T.x, T.x);
    }
    auto rows = [&](int64_t from, int64_t to) {
        from = std::max(from, ylo);
        to = std::min(to, yhi);
        for (int64_t y = from; y <= to; ++y) {
            int64_t a = Tri_Walk_To(&lng, y), b = Tri_Walk_To(&sht, y);
            int64_t left = (mid_right ? a : b) + option, right = mid_right ? b : a;
            if (left <= right) span(y, left, right);
        }
    };
    rows(T.y + 1, M.y);
    if (M.y >= yhi) return;
    Tri_Walk_Setup(&sht, M.x, M.y, B.x, B.y, short_flag);
    rows(M.y + 1, B.y);
}

// ---- Drawing pen ----------------------------------------------------------------
// Writes spans and dots of one drawing call straight into the back buffer,
// clipped to the viewport, with the colour resolved once, and marks their
// bounding rectangle dirty at the end. The message pump and the graphics
// mode test run once per call, not once per span.
struct TRI_PEN {
    uint32_t value = 0; // pixel value of the colour
    bool xor_op = false;
    int vx0 = 0, vy0 = 0, vx1 = -1, vy1 = -1; // viewport, inclusive
    int bx0 = 0, by0 = 0, bx1 = -1, by1 = -1; // drawn so far
    bool drawn = false;
};

// The standard prologue: false when nothing may be drawn (outside graphics
// mode, or drawing switched off).
bool Tri_Pen_Begin(TRI_PEN* pen);
// Takes the current foreground colour and operation.
void Tri_Pen_Foreground(TRI_PEN* pen);
// Marks the drawn rectangle dirty.
void Tri_Pen_End(TRI_PEN* pen);

// Clips xa .. xb to the viewport's columns; false when nothing is left.
inline bool Tri_Pen_Clip(const TRI_PEN* pen, int64_t& xa, int64_t& xb) {
    xa = std::max<int64_t>(xa, pen->vx0);
    xb = std::min<int64_t>(xb, pen->vx1);
    return xa <= xb;
}
inline void Tri_Pen_Mark(TRI_PEN* pen, int xa, int xb, int y) {
    if (!pen->drawn) {
        pen->bx0 = xa, pen->bx1 = xb, pen->by0 = pen->by1 = y;
        pen->drawn = true;
        return;
    }
    pen->bx0 = std::min(pen->bx0, xa);
    pen->bx1 = std::max(pen->bx1, xb);
    pen->by0 = std::min(pen->by0, y);
    pen->by1 = std::max(pen->by1, y);
}
inline uint32_t* Tri_Pen_Pixel(int x, int y) {
    return PXScreen.bits + ptrdiff_t(y) * PXScreen.stride + x;
}

// As pxScan: foreground colour, fill pattern row y mod 16, operation.
inline void Tri_Pen_Scan(TRI_PEN* pen, int64_t xa, int64_t xb, int64_t y) {
    if (y < pen->vy0 || y > pen->vy1 || !Tri_Pen_Clip(pen, xa, xb)) return;
    uint16_t word = PXState.fill_solid ? 0xFFFF : PXState.fill_pattern[y & 15];
    px_span(int(xa), int(xb), int(y), pen->value, word, pen->xor_op);
    Tri_Pen_Mark(pen, int(xa), int(xb), int(y));
}
// As pxDot: foreground colour, exclusive-or for operation 3.
inline void Tri_Pen_Dot(TRI_PEN* pen, int64_t x, int64_t y) {
    if (x < pen->vx0 || x > pen->vx1 || y < pen->vy0 || y > pen->vy1) return;
    px_put(Tri_Pen_Pixel(int(x), int(y)), pen->value, pen->xor_op);
    Tri_Pen_Mark(pen, int(x), int(x), int(y));
}
// As pxCScn / pxDScn: plain copies of one colour, or of two colours where
// bit 7 - (x mod 8) of `bits` chooses the second.
void Tri_Pen_Solid(TRI_PEN* pen, int64_t xa, int64_t xb, int64_t y, uint32_t value);
void Tri_Pen_Dither(TRI_PEN* pen, int64_t xa, int64_t xb, int64_t y, uint32_t v0, uint32_t v1,
                    int bits);

// Fills the sorted triangle with the pen as pxTri does.
void Tri_Fill(TRI_PEN* pen, const TRI_CORNER& T, const TRI_CORNER& M, const TRI_CORNER& B);
// pxTriEdge without prologue and update bracket.
void Tri_Edge_Draw(TRI_PEN* pen, int64_t x0, int64_t y0, int64_t x1, int64_t y1);
// The grid of pxTriGrid (step > 0) for three corners in argument order.
void pxTriGrid_Worker(TRI_PEN* pen, const TRI_CORNER& c0, const TRI_CORNER& c1,
                      const TRI_CORNER& c2, float step);

// The module state of the grid: gradients, step, pixel-corner offsets.
struct TRI_GRID_STATE {
    float gx = 0, gy = 0, step = 0, hi = 0, lo = 0, width = 0;
};
extern TRI_GRID_STATE Tri_Grid;

// The plane through three sorted corner values: x and y gradient, both 0
// for collinear corners.
void Tri_Gradients(const TRI_CORNER& T, const TRI_CORNER& M, const TRI_CORNER& B, float* gx,
                   float* gy);

// The value of a row's start, kept as the spans go down: it gains gy per row
// as a float; a jump over many rows (above the viewport) is computed at once.
struct TRI_ROW_VALUE {
    float base;
    int64_t y;
    float v0;
    int64_t y0;
    float gy;
    void start(float v, int64_t row, float g) { base = v0 = v, y = y0 = row, gy = g; }
    float at(int64_t row) {
        if (row - y > 4096) {
            base = float(double(v0) + double(gy) * double(row - y0));
            y = row;
        }
        for (; y < row; ++y) base += gy;
        return base;
    }
};

// Converts a float to an integer offset limited to lo .. hi; not-a-number
// gives lo. Out-of-range floats must never reach a plain conversion.
inline int64_t Tri_Clamp_Trunc(double v, int64_t lo, int64_t hi) {
    if (!(v >= double(lo))) return lo;
    if (v >= double(hi)) return hi;
    return int64_t(v);
}

// ---- Contour scales ----------------------------------------------------------------
struct PX_CONTOUR_SCALE {
    float* levels;  // the scale's own copy, ascending; null without levels
    float tolerance;
    int* colors;    // the scale's own copy (px colour values)
    int level_count;
    int color_count;
    int step_count; // (mode + 1) (nc - 1) + 1
    int mode;       // 0..3
    // Beside the record: block capacities and the one-colour store of a band
    // scale without blocks.
    int level_cap;
    int color_cap;
    int single_color;
};
// One entry of the crossing table of the contour lines.
struct CONTOUR_CROSSING {
    int x, y, hits;
};
// Three rows (triangle edges T-M, M-B, T-B) of Contour_Crossing_Cap entries.
extern CONTOUR_CROSSING* Contour_Crossings[3];
extern int Contour_Crossing_Cap;

// The band scales (kind 0) and the line scales (kind 1), each 0..4; null for
// a bad number.
const PX_CONTOUR_SCALE* Get_Contour_Scale(int kind, unsigned scale);
// The band b of a value searched from band `from`: the number of levels
// strictly below v.
inline int Contour_Band(const PX_CONTOUR_SCALE* s, int from, float v) {
    int b = from;
    const float* L = s->levels;
    while (b < s->level_count && v > L[b]) ++b;
    while (b > 0 && v <= L[b - 1]) --b;
    return b;
}
// The colour step of band b on row y: true for a solid step (colour in *c0),
// false for a mixed one (*c0 where the pattern bit is clear, *c1 where set).
bool Contour_Step(const PX_CONTOUR_SCALE* s, int band, int64_t y, int* c0, int* c1, int* bits);
// The colour bands of pxCnt3 without prologue and update bracket; the
// corners in argument order.
void Contour_Bands(TRI_PEN* pen, const PX_CONTOUR_SCALE* s, const TRI_CORNER& c0, const TRI_CORNER& c1,
                   const TRI_CORNER& c2);
