// Drawing of one x/y plot frame into a rectangle: the colour table of all
// plots, the mappings of parameters and values to pixels, grid, node lines
// and value axis, and the curves with their fills, hatching, zero line,
// extreme-value labels and warning marks.
#include "qveaxis.h"
#include "qvefont.h"
#include "qvegraf.h"
#include "qvepx.h"
#include "qverot.h"
#include "qvetri.h"
#include "xyplot_int.h"
#include "xyplotwin.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// ---- drawing operations -------------------------------------------------------------------

namespace {

// pxMask takes the far corner, which belongs to the picture: 12 pixels from x = 100 end at 111.
int direct_mask(int x, int y, int w, int h, const unsigned char* bits, int bpr) {
    return pxMask(x, y, x + w - 1, y + h - 1, bits, bpr);
}
int turned_mask(int x, int y, int w, int h, const unsigned char* bits, int bpr) {
    return pxRotMask(x, y, 0, 0, w, h, bits, bpr, 0);
}
// Turns the anchor point and translates the alignment flags to match, then draws with the same
// text call as the direct table.
int turned_number(int x, int y, double value, int number_flags, int width, int digits, int decimals,
                  int box_color, int line_color, int flags) {
    int sx = 0, sy = 0;
    pxRotate(x, y, &sx, &sy);
    return Draw_Aligned_Float(sx, sy, value, number_flags, width, digits, decimals, box_color,
                              line_color, pxRotTextAlign(flags, 0));
}

// Both tables are filled by position, so their entries must keep the order of the members of
// XYPLOT_DRAW_OPS. The drawing code below goes through xyplotOps and need not know which table is
// in use.
const XYPLOT_DRAW_OPS k_direct_ops = {pxQVwp,      pxView, pxLine,    pxRect,
                                      direct_mask, pxTri,  pxTriGrid, Draw_Aligned_Float};
const XYPLOT_DRAW_OPS k_turned_ops = {pxRotQVwp,   pxRotView, pxRotLine,    pxRotRect,
                                      turned_mask, pxRotTri,  pxRotTriGrid, turned_number};

// ---- colours ------------------------------------------------------------------------------

int32_t g_colours[16];
// Once this is set the defaults are not looked up again, which is what lets colours given by the
// caller last.
bool g_colours_set = false;

// ---- warning marks: 12 x 18 pictures, outline and fill ------------------------------------

constexpr int kMarkW = 12, kMarkH = 18;
// The first index is 0 for the arrow pointing up and 1 for down. A row of 12 pixels takes two
// bytes, with the leftmost pixel in the highest bit.
unsigned char g_mark_outline[2][kMarkH * 2], g_mark_fill[2][kMarkH * 2];
int g_mark_black = 0, g_mark_red = 0;
bool g_marks_made = false;

// An arrow pointing up: a head of 8 rows over a shaft 4 pixels wide.
bool arrow_up(int x, int y) {
    // Points outside the picture count as empty. make_marks() relies on this when it asks for the
    // neighbours of border pixels, which so become outline.
    if (x < 0 || y < 0 || x >= kMarkW || y >= kMarkH) return false;
    // The centre lies between columns 5 and 6, so distances are doubled to stay whole. Row 0
    // covers columns 5 and 6, row 1 covers 4 to 7, and from row 5 on the head has its full width
    // of 12.
    if (y < 8) return std::abs(2 * x - 11) <= 2 * y + 1;
    return x >= 4 && x <= 7;
}
bool arrow(int dir, int x, int y) {
    return arrow_up(x, dir ? kMarkH - 1 - y : y);
}

void make_marks() {
    if (g_marks_made) return;
    for (int dir = 0; dir < 2; ++dir)
        for (int y = 0; y < kMarkH; ++y)
            for (int x = 0; x < kMarkW; ++x) {
                if (!arrow(dir, x, y)) continue;
                // A pixel belongs to the outline if one of its four direct neighbours lies outside
                // the arrow, otherwise to the fill. No pixel is in both pictures.
                const bool edge = !arrow(dir, x - 1, y) || !arrow(dir, x + 1, y) ||
                                  !arrow(dir, x, y - 1) || !arrow(dir, x, y + 1);
                unsigned char* pic = edge ? g_mark_outline[dir] : g_mark_fill[dir];
                // Column 9, for example, sets bit 0x40 in the second byte of its row.
                pic[y * 2 + x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
            }
    g_mark_black = Nearest_Color_Index(0, 0, 0);
    g_mark_red = Nearest_Color_Index(255, 0, 0);
    g_marks_made = true;
}

// Takes the upper left corner of the mark. Fill and outline have no pixel in common, so two masks
// in two colours make up the whole arrow.
void draw_mark(int x, int y, bool down) {
    make_marks();
    const int dir = down ? 1 : 0;
    pxFgc(g_mark_red);
    xyplotOps->mask(x, y, kMarkW, kMarkH, g_mark_fill[dir], 2);
    pxFgc(g_mark_black);
    xyplotOps->mask(x, y, kMarkW, kMarkH, g_mark_outline[dir], 2);
}

} // namespace

const XYPLOT_DRAW_OPS* xyplotOps = &k_direct_ops;
// The choice is global and lasts until the next call, so code that switches to the turned
// operations has to switch back when it is done.
void xyplotUseTurnedOps(bool turned) {
    xyplotOps = turned ? &k_turned_ops : &k_direct_ops;
}

void xyplotEnsureColours() {
    if (g_colours_set) return;
    const int black = Nearest_Color_Index(0, 0, 0), white = Nearest_Color_Index(255, 255, 255);
    const int grey = Nearest_Color_Index(100, 100, 85);
    // Uses in this file: 5 and 6 fill negative and positive areas, 7 fills envelopes, 1 is the
    // checkered part of bands, 8 draws curves, 9 the value axis, 10 grid and node lines, 11 the
    // hatching, 14 and 15 the labels.
    const int32_t defaults[16] = {GetQVEColor(-21),
                                  GetQVEColor(-22),
                                  black,
                                  GetQVEColor(-4),
                                  GetQVEColor(-16),
                                  Nearest_Color_Index(255, 0, 0),
                                  Nearest_Color_Index(0, 0, 255),
                                  grey,
                                  black,
                                  black,
                                  grey,
                                  white,
                                  black,
                                  Nearest_Color_Index(0, 255, 0),
                                  black,
                                  Nearest_Color_Index(255, 255, 0)};
    std::copy(defaults, defaults + 16, g_colours);
    g_colours_set = true;
}

int xyplotColour(int index) {
    xyplotEnsureColours();
    // The mask wraps the index into the table: 16 gives entry 0 and -1 gives entry 15.
    return g_colours[index & 15];
}

int setXYPlotColours(const int32_t* colours) {
    if (!colours) return 0;
    // The defaults must be in place first. Otherwise entries skipped with -10000 would stay zero,
    // and the next colour look-up would overwrite what the caller has set.
    xyplotEnsureColours();
    for (int i = 0; i < 16; ++i)
        if (colours[i] != -10000) g_colours[i] = colours[i];
    return 1;
}

int getXYPlotColours(int32_t* colours) {
    if (!colours) return 0;
    xyplotEnsureColours();
    std::copy(g_colours, g_colours + 16, colours);
    return 1;
}

// ---- mappings -----------------------------------------------------------------------------

XYPLOT_MAPPING xyplotParamMap{1, 0, 1, 0}, xyplotValueMap{1, 0, 1, 0};
// Set by Draw_XY_Plot_Value_Axis() and read by Draw_XY_Plot_Curves(), which derives from them how
// far from zero a value must be to earn a label.
float xyplotRangeHigh = 0, xyplotRangeLow = 0;

// Maps a to pixel pa and b to pb. The half pixel in the offset turns the later truncation to int
// into rounding; the inverse starts from the plain pixel. For 0 to 10 on 100 to 500 the scale is
// 40 and the offset 100.5, so 5 gives 300.5, pixel 300, and the inverse 300 * 0.025 - 2.5 is 5
// again.
XYPLOT_MAPPING xyplotMakeMapping(float a, float b, int pa, int pb) {
    XYPLOT_MAPPING m;
    // An empty range would divide by zero, and so would an empty pixel span in the inverse; a
    // slope of 1 stands in for both.
    m.scale = a == b ? 1.0f : float(pb - pa) / (b - a);
    m.offset = float(pa) + 0.5f - a * m.scale;
    m.inv_scale = pa == pb ? 1.0f : (b - a) / float(pb - pa);
    m.inv_offset = a - float(pa) * m.inv_scale;
    return m;
}

// This and the three functions after it take no context because Draw_Axis calls them back as plain
// functions. That is why the current mappings are kept in globals.
int xyplotParamToPixel(float p) {
    return int(p * xyplotParamMap.scale + xyplotParamMap.offset);
}
float xyplotPixelToParam(int x) {
    return float(x) * xyplotParamMap.inv_scale + xyplotParamMap.inv_offset;
}
int xyplotValueToPixel(float v) {
    return int(v * xyplotValueMap.scale + xyplotValueMap.offset);
}
float xyplotPixelToValue(int y) {
    return float(y) * xyplotValueMap.inv_scale + xyplotValueMap.inv_offset;
}

// Has to run before the grid, node lines and curves of a plot are drawn: they read the parameter
// mapping, and the value axis function sets only the value mapping.
void setXYPlotParamMapping(const XYPLOT* plot, int x0, int x1) {
    if (!plot) return;
    xyplotParamMap = xyplotMakeMapping(plot->minparam, plot->maxparam, x0, x1);
}

// ---- value axis, grid, node lines ---------------------------------------------------------

int Draw_XY_Plot_Value_Axis(int n_segments, const XYPLOT_SEGMENT* segments,
                            const XYPLOT_FRAME* frame, int axis_left, int row_top, int axis_limit,
                            int row_bottom, int diagram_left, int diagram_right) {
    if (!frame) return 0;
    xyplotEnsureColours();
    // Six pixels stay free at both ends of the row. With an axis, six more are taken at the end
    // towards which values grow: the top normally, the bottom for downward frames, both for
    // envelopes.
    const int b = row_top + 6, e = row_bottom - 6;
    const bool with_axis = axis_left < axis_limit;
    const int g = with_axis ? 6 : 0;
    int top, bottom, flags, gt, gb;
    if (frame->type & XYPLOT_FRAME_ENVELOPE)
        top = b + g, bottom = e - g, flags = 0x130, gt = g, gb = g;
    else if (frame->type & XYPLOT_FRAME_DOWNWARDS)
        top = b, bottom = e - g, flags = 0x20, gt = 0, gb = g;
    else
        top = b + g, bottom = e, flags = 0x10, gt = g, gb = 0;

    float vtop = frame->maxvalue, vbottom = frame->minvalue;
    if (frame->type & XYPLOT_FRAME_DOWNWARDS) std::swap(vtop, vbottom);
    // A further 12 pixels at either end keep the extreme values off the edge. A row from 50 to 250
    // without an axis puts the range on pixels 68 to 232. The curves use this mapping afterwards,
    // so this function must run before them for the same frame.
    xyplotValueMap = xyplotMakeMapping(vtop, vbottom, top + 12, bottom - 12);
    // With an empty range the inverse computed above has slope 0 and would give the same value for
    // each pixel. Slope 1 makes it change again, with pixel top + 12 still giving vtop.
    if (vtop == vbottom)
        xyplotValueMap.inv_scale = 1, xyplotValueMap.inv_offset = vtop - float(top + 12);

    Set_RFont(2);
    if (frame->type & XYPLOT_FRAME_GRID_Y)
        Draw_Axis(AXIS_GRID_Y, 16, 0, gt, 0, gb, diagram_left, top, diagram_right, bottom,
                  xyplotValueToPixel, xyplotValueToPixel, xyplotPixelToValue, xyplotPixelToValue,
                  -1, xyplotColour(10));
    if (frame->type & XYPLOT_FRAME_GRID_X)
        Draw_Axis(AXIS_GRID_X, 16, 0, gt, 0, gb, diagram_left, top, diagram_right, bottom,
                  xyplotParamToPixel, xyplotParamToPixel, xyplotPixelToParam, xyplotPixelToParam,
                  -1, xyplotColour(10));
    if ((frame->type & XYPLOT_FRAME_NODE_LINES) && segments) {
        int vx0, vy0, vx1, vy1;
        // The current clip is remembered here and put back after the node lines, as the caller may
        // have set its own.
        xyplotOps->qvwp(&vx0, &vy0, &vx1, &vy1);
        if (!(frame->type & XYPLOT_FRAME_NODES_UNCLIPPED))
            xyplotOps->view(diagram_left, b, diagram_right, e);
        pxFgc(xyplotColour(10));
        auto node_line = [&](float p) {
            const int x = xyplotParamToPixel(p);
            // Holds even with XYPLOT_FRAME_NODES_UNCLIPPED: that flag lifts the clipping, not this
            // test against the diagram's sides.
            if (x >= diagram_left && x <= diagram_right) xyplotOps->line(x, top, x, bottom);
        };
        for (int i = 0; i < n_segments; ++i) {
            const XYPLOT_SEGMENT& s = segments[i];
            // A start is drawn only if the segment before did not end in the same node, which
            // avoids a double line. The first start and the last end are left out. Segments with
            // nodes (1, -1), (-1, 2), (2, 0), (0, 3) get a single line, at node 2.
            if (i > 0 && s.nr1 > 0 && s.nr1 != segments[i - 1].nr2) node_line(s.param1);
            if (i < n_segments - 1 && s.nr2 > 0) node_line(s.param2);
        }
        xyplotOps->view(vx0, vy0, vx1, vy1);
    }
    if (with_axis)
        Draw_Axis(flags | AXIS_LEFT, 16, 0, gt, 0, gb, axis_left + 1, top, axis_left + 17, bottom,
                  xyplotValueToPixel, xyplotValueToPixel, xyplotPixelToValue, xyplotPixelToValue,
                  -1, xyplotColour(9));
    // Sorted, so that the label limits work even when the frame gives its minimum above its
    // maximum.
    xyplotRangeHigh = std::max(frame->minvalue, frame->maxvalue);
    xyplotRangeLow = std::min(frame->minvalue, frame->maxvalue);
    return 1;
}

// ---- curves -------------------------------------------------------------------------------

namespace {

// Smallest and largest value seen in one vertical strip of the diagram, each with its pixel column
// and curve. The first value fills both halves, so minc alone tells whether the strip is empty.
struct Bin {
    float maxv;
    int maxx, maxc;
    float minv;
    int minx, minc; // curve 1 or 2; 0 = empty
};

// State of one call of Draw_XY_Plot_Curves(): z is the pixel row of value zero, xc the middle
// column from which the hatching is measured, and bins collects the candidates for labels while
// the segments are painted.
struct CurveDrawing {
    const XYPLOT_FRAME* frame;
    int L, R, top, bottom, z, xc;
    int s; // +1, or -1 when values grow downwards
    bool hatch;
    Bin bins[12];

    // Bins 0 and 11 cover just the outer half per cent at each side, the ten between them 9.9 per
    // cent each. With L = 100 and R = 500, column 200 gives 98 / 39.6 = 2.47 and so bin 3. The
    // clamp catches rounding at the seams.
    int bin_of(int x) const {
        const float W = float(R - L);
        if (float(x) <= float(L) + 0.005f * W) return 0;
        if (float(x) >= float(R) - 0.005f * W) return 11;
        const int i = int((float(x) - float(L) - 0.005f * W) / (0.099f * W)) + 1;
        return std::clamp(i, 1, 10);
    }
    void note(int x, float v, int curve) {
        Bin& b = bins[bin_of(x)];
        if (b.minc == 0) {
            b = Bin{v, x, curve, v, x, curve};
            return;
        }
        // The strict comparisons keep the first column where equal values repeat.
        if (v < b.minv)
            b.minv = v, b.minx = x, b.minc = curve;
        else if (v > b.maxv)
            b.maxv = v, b.maxx = x, b.maxc = curve;
    }
    // A straight piece has its extremes at its ends, so noting the two ends is enough. Ends
    // outside the diagram are replaced by the value at the border: from 0 at column 80 to 8 at
    // column 120, with L = 100, the value 4 is noted at 100.
    void note_piece(int x1, float vs, int x2, float ve, int curve) {
        if (x1 > x2) std::swap(x1, x2), std::swap(vs, ve);
        if (x2 < L || x1 > R) return;
        auto at = [&](int x) {
            return x2 == x1 ? vs : vs + (ve - vs) * float(x - x1) / float(x2 - x1);
        };
        float a = vs, b = ve;
        int xa = x1, xb = x2;
        if (xa < L) a = at(L), xa = L;
        if (xb > R) b = at(R), xb = R;
        note(xa, a, curve);
        note(xb, b, curve);
    }

    int y(float v) const { return xyplotValueToPixel(v); }

    void tri(int x0, int y0, int x1, int y1, int x2, int y2) {
        xyplotOps->tri(x0, y0, x1, y1, x2, y2);
    }
    // The grid value of a corner depends on its column alone, so triangles that meet at a column
    // agree there and the hatching runs on across segments.
    void hatch_tri(int x0, int y0, int x1, int y1, int x2, int y2) {
        xyplotOps->trigrid(x0, y0, float(x0 - xc), x1, y1, float(x1 - xc), x2, y2, float(x2 - xc),
                           10.0f);
    }
    // The area between the zero line and the curve (ya at xa, yb at xb).
    void zero_area(int xa, int ya, int xb, int yb, bool grid) {
        // Two triangles share the diagonal from (xa, z) to (xb, yb). Both curve points must lie on
        // the same side of the zero line, or the triangles would not cover the area; this is why
        // callers cut at zero crossings first.
        if (grid) {
            hatch_tri(xa, z, xb, z, xb, yb);
            hatch_tri(xb, yb, xa, ya, xa, z);
        } else {
            tri(xa, z, xb, z, xb, yb);
            tri(xb, yb, xa, ya, xa, z);
        }
    }
    void between(int xa, int ya0, int yb0, int xb, int ya1, int yb1) {
        hatch_tri(xa, ya0, xb, yb0, xb, yb1);
        hatch_tri(xb, yb1, xa, ya1, xa, ya0);
    }

    void single(int x1, int x2, float vs, float ve) {
        if (vs * ve < 0) {
            // Share of the way at which the line meets zero. From -12 to 4 it is 12 / 16 = 0.75,
            // so between columns 100 and 180 the cut is at 160. The signs differ here, so the
            // divisor cannot be zero.
            const float t = std::fabs(vs / (ve - vs));
            const int xz = int(float(x1) * (1 - t) + float(x2) * t);
            pxFgc(xyplotColour(vs >= 0 ? 6 : 5));
            tri(x1, y(vs), xz, z, x1, z);
            pxFgc(xyplotColour(ve >= 0 ? 6 : 5));
            tri(xz, z, x2, z, x2, y(ve));
            if (hatch) {
                pxFgc(xyplotColour(11));
                hatch_tri(x1, y(vs), xz, z, x1, z);
                hatch_tri(xz, z, x2, z, x2, y(ve));
            }
            return;
        }
        // Without a sign change the sum has the sign of both ends, even when one of them is zero.
        pxFgc(xyplotColour(vs + ve >= 0 ? 6 : 5));
        zero_area(x1, y(vs), x2, y(ve), false);
        if (hatch) {
            pxFgc(xyplotColour(11));
            zero_area(x1, y(vs), x2, y(ve), true);
        }
    }

    // The pattern sets every second pixel and shifts by one from row to row. It stays in force for
    // later fills, so it has to be switched off again.
    void checkered(bool on) {
        if (!on) {
            pxSFA(0);
            return;
        }
        int rows[16];
        for (int r = 0; r < 16; ++r)
            rows[r] = r % 2 ? 0xAAAA : 0x5555;
        pxSUFA(rows);
    }

    // One piece of the band between curve 0 (a0 .. b0) and curve 1 (a1 .. b1).
    void band_piece(int xa, int xb, float a0, float b0, float a1, float b1) {
        // band() has cut the piece at the zero crossings, so the sum gives the sign of the whole
        // piece.
        const bool pos0 = a0 + b0 >= 0, pos1 = a1 + b1 >= 0;
        const int ya0 = y(a0), yb0 = y(b0), ya1 = y(a1), yb1 = y(b1);
        if (pos1) {
            pxFgc(xyplotColour(6));
            // Both areas start at the zero line. If both curves are positive they overlap, so the
            // one up to curve 1 goes first and the checkered one up to curve 0 is painted over it;
            // for a negative curve 1 the order is reversed.
            zero_area(xa, ya1, xb, yb1, false);
            if (pos0) {
                checkered(true);
                pxFgc(xyplotColour(1));
            } else {
                pxFgc(xyplotColour(5));
            }
            zero_area(xa, ya0, xb, yb0, false);
        } else {
            pxFgc(xyplotColour(5));
            zero_area(xa, ya0, xb, yb0, false);
            checkered(true);
            pxFgc(xyplotColour(1));
            zero_area(xa, ya1, xb, yb1, false);
        }
        // Must come before the hatching and the next piece, which expect the normal fill.
        checkered(false);
        if (!hatch) return;
        pxFgc(xyplotColour(11));
        if (pos1 && pos0)
            zero_area(xa, ya1, xb, yb1, true);
        else if (pos1)
            between(xa, ya0, yb0, xb, ya1, yb1);
        else
            zero_area(xa, ya0, xb, yb0, true);
    }

    void band(int x1, int x2, float s0, float e0, float s1, float e1) {
        // Cut the segment at the zero crossings of both curves.
        float cuts[2];
        int n = 0;
        // With curve 0 from -4 to 4 and curve 1 from -2 to 6 the cuts are 0.5 and 0.25. Sorted,
        // they split the segment into 0 to 0.25, 0.25 to 0.5 and 0.5 to 1.
        for (auto [a, b] : {std::pair{s0, e0}, std::pair{s1, e1}})
            if (a * b < 0) cuts[n++] = std::fabs(a / (b - a));
        if (n == 2 && cuts[0] > cuts[1]) std::swap(cuts[0], cuts[1]);
        float ts[4] = {0};
        int m = 1;
        // Equal cuts are taken once, so no piece of zero length arises. Start, two cuts and end
        // fill the four places of ts at most.
        for (int i = 0; i < n; ++i)
            if (cuts[i] > ts[m - 1]) ts[m++] = cuts[i];
        ts[m++] = 1;
        auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
        for (int i = 0; i + 1 < m; ++i) {
            const float ta = ts[i], tb = ts[i + 1];
            const int xa = int(float(x1) * (1 - ta) + float(x2) * ta);
            const int xb = int(float(x1) * (1 - tb) + float(x2) * tb);
            band_piece(xa, xb, lerp(s0, e0, ta), lerp(s0, e0, tb), lerp(s1, e1, ta),
                       lerp(s1, e1, tb));
        }
    }
};

const int k_label_flags[8] = {0xD1, 0xE1, 0xE2, 0xE4, 0xD4, 0xCC, 0xCA, 0xC9};

// Takes the labels of the bins' smallest values (sign +1) or largest values
// (sign -1, comparisons reversed) away where they are no local extreme.
void local_extremes(const Bin* bins, bool* keep, int sign, bool keep_ends) {
    int order[12], n = 0;
    // Empty bins are left out, so the neighbours compared below are the nearest bins that hold
    // values.
    for (int i = 0; i < 12; ++i)
        if (bins[i].minc) order[n++] = i;
    auto v = [&](int i) { return sign > 0 ? bins[i].minv : -bins[i].maxv; };
    auto drop = [&](int i) {
        if (!(keep_ends && (i == 0 || i == 11))) keep[i] = false;
    };
    if (n < 2) return;
    int j = 1;
    // Of equal values at the beginning the first one keeps its label. If all bins are equal, the
    // function ends with that one, plus protected end bins.
    while (j < n && v(order[j]) == v(order[0]))
        drop(order[j++]);
    if (j >= n) return;
    if (v(order[0]) > v(order[j])) drop(order[0]);
    int P = order[0], K = order[j];
    for (int k = j + 1; k < n; ++k) {
        const int I = order[k];
        // The value must not exceed its predecessor and must lie below its successor, so a flat
        // valley keeps its last bin: 5, 3, 3, 7 leaves the second 3.
        if (v(K) > v(P) || v(K) >= v(I)) drop(K);
        P = K, K = I;
    }
    if (v(K) > v(P)) drop(K);
}

// Picks the side of the point on which the label goes, as an angle from the bin and the sign. Bin
// 1 with a positive value gives 45 degrees, sector 1, flags 0xE1; bin 5 with a negative one gives
// k = 6, 270 degrees, sector 6, flags 0xCA.
int label_flags(int bin, float value, bool downwards) {
    float angle = downwards ? 180.0f : 0.0f;
    int k = downwards ? 11 - bin : bin;
    if (value < 0) angle += 180.0f, k = 11 - k;
    angle += float(k) < 3.6f ? 45.0f : float(k) <= 8.4f ? 90.0f : 135.0f;
    angle = std::fmod(angle, 360.0f);
    const int sector = int((angle + 22.5f) / 45.0f);
    return sector >= 1 && sector <= 7 ? k_label_flags[sector] : 0xD1;
}

} // namespace

int Draw_XY_Plot_Curves(const XYPLOT* plot, const XYPLOT_FRAME* frame, int left, int top, int right,
                        int bottom) {
    if (!plot || !frame) return 0;
    xyplotEnsureColours();
    CurveDrawing d{};
    d.frame = frame;
    d.L = left, d.R = right, d.top = top, d.bottom = bottom;
    // Depends on the value mapping left by Draw_XY_Plot_Value_Axis() for this frame.
    d.z = xyplotValueToPixel(0.0f);
    d.xc = int(float(left + right) / 2);
    const int type = frame->type;
    d.s = type & XYPLOT_FRAME_DOWNWARDS ? -1 : 1;
    d.hatch = !(type & XYPLOT_FRAME_NO_HATCH);
    const bool envelope = type & XYPLOT_FRAME_ENVELOPE;
    pxFgc(xyplotColour(8));
    bool labelled = false;

    const int n_curves = frame->curves ? std::max(frame->nPlots, 0) : 0;
    auto has_values = [&](int c) { return c < n_curves && frame->curves[c].values; };
    if (plot->nSegments > 0 && plot->segments) {
        const bool band = (type & XYPLOT_FRAME_BAND) && has_values(1);
        const bool second = band || (envelope && has_values(1));
        // Number of curves that take part in the filling. Curves from this index on are drawn as
        // plain lines.
        const int handled = second ? 2 : 1;
        int last = -1;
        for (int i = 0; i < plot->nSegments; ++i) {
            const XYPLOT_SEGMENT& g = plot->segments[i];
            const int x1 = xyplotParamToPixel(g.param1), x2 = xyplotParamToPixel(g.param2);
            // Stopping here relies on the segments being in ascending order of their parameters.
            // The index in last limits the later search for warning marks to the segments reached.
            if (x1 > right) break;
            last = i;
            if (x2 < left) continue;
            float v[2][2] = {{0, 0}, {0, 0}};
            for (int c = 0; c < 2; ++c) {
                if (!has_values(c)) continue;
                const int sc = c == 0 ? d.s : -d.s;
                for (int k = 0; k < 2; ++k) {
                    float val = frame->curves[c].values[2 * i + k];
                    // In an envelope curve 0 may lie only on the upper side of the zero line and
                    // curve 1 only on the lower. Values on the wrong side count as zero for
                    // filling and labels; the stored values stay as they are and are tested again
                    // for the warning marks.
                    if (envelope && val * float(sc) < 0) val = 0;
                    v[c][k] = val;
                }
                d.note_piece(x1, v[c][0], x2, v[c][1], c + 1);
            }
            if (!has_values(0)) {
                // nothing to paint; further curves still get their lines
            } else if (band) {
                d.band(x1, x2, v[0][0], v[0][1], v[1][0], v[1][1]);
            } else if (envelope) {
                pxFgc(xyplotColour(7));
                for (int c = 0; c < handled; ++c)
                    d.zero_area(x1, d.y(v[c][0]), x2, d.y(v[c][1]), false);
                if (d.hatch) {
                    pxFgc(xyplotColour(11));
                    for (int c = 0; c < handled; ++c)
                        d.zero_area(x1, d.y(v[c][0]), x2, d.y(v[c][1]), true);
                }
            } else {
                d.single(x1, x2, v[0][0], v[0][1]);
            }
            pxFgc(xyplotColour(8));
            // Backwards, so that the line of curve 0 ends up on top.
            for (int c = handled - 1; c >= 0; --c)
                if (has_values(c)) xyplotOps->line(x1, d.y(v[c][0]), x2, d.y(v[c][1]));
            for (int c = handled; c < n_curves; ++c)
                if (has_values(c))
                    xyplotOps->line(x1, d.y(frame->curves[c].values[2 * i]), x2,
                                    d.y(frame->curves[c].values[2 * i + 1]));
            for (int k = -1; k <= 1; ++k)
                xyplotOps->line(x1, d.z + k, x2, d.z + k);
        }

        // Extreme-value labels.
        bool keep_min[12], keep_max[12];
        const bool ends = type & XYPLOT_FRAME_LABEL_ENDS;
        for (int i = 0; i < 12; ++i)
            keep_min[i] = keep_max[i] = d.bins[i].minc != 0;
        local_extremes(d.bins, keep_min, +1, ends);
        local_extremes(d.bins, keep_max, -1, ends);
        float m = 0, M = 0;
        bool any = false;
        for (const Bin& b : d.bins)
            if (b.minc) {
                m = any ? std::min(m, b.minv) : b.minv;
                M = any ? std::max(M, b.maxv) : b.maxv;
                any = true;
            }
        // One per cent of the spread of values, but at least 0.005, counts as practically zero.
        const float dz = std::max(0.01f * (M - m), 0.005f);
        float mlim, Mlim;
        // The limit equals the overall minimum only when the frame asks for its label, which
        // protects that bin below. Otherwise it lies under all the values and has no effect. Mlim
        // mirrors this for the maximum.
        if (m < -dz || m > dz)
            mlim = type & XYPLOT_FRAME_LABEL_MIN ? m : m - 1;
        else
            mlim = -dz - 1;
        if (M < -dz || M > dz)
            Mlim = type & XYPLOT_FRAME_LABEL_MAX ? M : M + 1;
        else
            Mlim = dz + 1;
        // A label needs a quarter of the range's end, or 99 per cent of the extreme if that is
        // nearer zero. For a range of -15 to 15 and a minimum of -12 the limit is -3.75; for a
        // minimum of -2 it is -1.98, so that minimum still qualifies.
        const float lc = std::min(0.0f, std::max(std::min(0.99f * m, -0.005f), xyplotRangeLow / 4));
        const float hc = std::max(0.0f, std::min(std::max(0.99f * M, 0.005f), xyplotRangeHigh / 4));
        // A side with small values is also measured against a quarter of the other side's limit,
        // which leaves tiny negative values beside large positive ones without labels.
        const float low = std::min(lc, -hc / 4), high = std::max(hc, -lc / 4);
        for (int i = 0; i < 12; ++i) {
            const Bin& b = d.bins[i];
            if (!b.minc) continue;
            const bool end_bin = ends && (i == 0 || i == 11);
            const float lo = end_bin ? -dz : low, hi = end_bin ? dz : high;
            if (end_bin ? (b.minv >= lo && b.minv > mlim) : (b.minv > lo && b.minv > mlim))
                keep_min[i] = false;
            if (end_bin ? (b.maxv <= hi && b.maxv < Mlim) : (b.maxv < hi && b.maxv < Mlim))
                keep_max[i] = false;
        }
        const bool downwards = type & XYPLOT_FRAME_DOWNWARDS;
        for (int i = 0; i < 12; ++i) {
            const Bin& b = d.bins[i];
            auto draw = [&](bool is_min) {
                if (!(is_min ? keep_min[i] : keep_max[i])) return;
                const float value = is_min ? b.minv : b.maxv;
                const int x = is_min ? b.minx : b.maxx;
                xyplotOps->number(x, d.y(value), envelope ? std::fabs(value) : value, 0x360, 8, 3,
                                  3, xyplotColour(15), xyplotColour(14),
                                  label_flags(i, value, downwards));
                labelled = true;
            };
            if (!b.minc) continue;
            // If the bin has seen just one point, both labels would fall on the same spot, so the
            // maximum gives way to the minimum.
            if (b.minv == b.maxv && b.minx == b.maxx) keep_max[i] = keep_max[i] && !keep_min[i];
            if (b.maxv >= 0)
                draw(true), draw(false);
            else
                draw(false), draw(true);
        }

        // Warning marks where a value had the wrong sign.
        if (envelope && has_values(0)) {
            for (int i = 0; i <= last; ++i) {
                const XYPLOT_SEGMENT& g = plot->segments[i];
                const int x1 = xyplotParamToPixel(g.param1), x2 = xyplotParamToPixel(g.param2);
                if (x2 < left) continue;
                for (int c = 0; c < 2 && has_values(c); ++c) {
                    const float sc = float(c == 0 ? d.s : -d.s);
                    const float vs = frame->curves[c].values[2 * i];
                    const float ve = frame->curves[c].values[2 * i + 1];
                    // Works on the stored values, not the ones set to zero above. The small
                    // tolerance keeps rounding noise from raising a mark.
                    const bool bad_s = sc * vs < -0.000001f, bad_e = sc * ve < -0.000001f;
                    if (!bad_s && !bad_e) continue;
                    // Curve 0 growing upwards and curve 1 growing downwards point their
                    // marks up; the mirrored cases down.
                    const bool up = sc > 0;
                    // Bit 4 puts the mark at the right end of the segment, bit 8 below the zero
                    // line and pointing down. If both ends are wrong, one mark goes to the middle
                    // instead.
                    int flags = bad_s ? (up ? 0x21 : 9) : (up ? 0x24 : 12);
                    int x = (flags & 4) ? x2 - 12 : x1;
                    if (bad_s && bad_e) x = (x1 + x2) / 2;
                    int y = (flags & 8) ? d.z + 2 : d.z - 19;
                    // Keeps the 18 rows of the mark six pixels inside the row. The lower limit is
                    // applied last, so it wins in a row too low for both.
                    y = std::max(y, top + 6);
                    y = std::min(y, bottom - 23);
                    draw_mark(x, y, flags & 8);
                }
            }
        }
    }
    // Drawn last and across the full width, so the zero line also shows where no segment lies and
    // in a plot without segments.
    pxFgc(xyplotColour(labelled ? 14 : 8));
    xyplotOps->line(left, d.z, right, d.z);
    return 1;
}
