// Axes and curves of x/y plots: the general axis drawer, the plot's
// mappings, and the curves of one frame with areas, hatching, cut marks and
// the labels of the extreme values per zone.
#include "kvl/plot.h"
#include "kvl/graphic.h"

#include "kvloutput/bitfonts.h"
#include "kvloutput/geometry.h"
#include "kvlraster/draw.h"
#include "kvlraster/shapes.h"
#include "kvlraster/state.h"

#include "qvenumber.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

// Draws the axes and curves of an x/y plot into a raster. KVL_AXIS carries geometry, flags, font
// and four mapping pointers; these are called without a check, so they must be set first, as
// Reset_Plot_Axis does. Draw_Plot_Axis finds one step for both directions and draws bands, lines,
// ticks, grid and labels. Draw_Plot_Frame_Curves clears the shared zone table, draws areas and
// lines segment by segment while noting the extremes per zone, then thins these out, labels the
// rest and adds cut marks. The table and its bounds are globals, so one frame must be finished
// before the next begins.
KVL_PLOT_AXIS KVL_AXIS;
// Nonzero makes areas, hatching and value labels choose their own colours and put the raster's
// attributes back afterwards; zero leaves the raster's current colours in use.
int KVL_PLOT_COLOUR_CURVES = 0;
KVL_PLOT_ZONE KVL_PLOT_ZONE_TABLE[KVL_PLOT_ZONES];
int KVL_PLOT_X1 = 0, KVL_PLOT_X2 = 0;

namespace {

// V goes through the X scaling and H through the Y scaling. V also serves for heights below, such
// as arrowheads and cut marks, so the letter does not tell the direction of a length.
int V(int n) { return Scale_To_Device_X(n); }
int H(int n) { return Scale_To_Device_Y(n); }

// Both directions are stored as factor and offset, so that mapping a point needs no division. The
// defaults make pixel and value equal until a setter has run.
struct Mapping {
    double s = 1, o = 0;     // pixel = value * s + o
    double is = 1, io = 0;   // value = pixel * is + io
};
Mapping parameter_map, value_map;

void line(int x1, int y1, int x2, int y2, int width, KVL_RASTER* r) {
    Raster_Draw_Thick_Line(x1, y1, x2, y2, KVL_AXIS.colour, width, r);
}

// A text without any digit from 1 to 9 counts as zero, which catches values rounded to zero by the
// format: -0.004 with "%.2f" gives "-0.00" and ends as "0.00".
void format_value(char* out, size_t size, const char* format, double v) {
    std::snprintf(out, size, format, v);
    // "-0" and "-0.00" read as 0.
    bool zero = true;
    for (const char* p = out; *p; ++p)
        if (*p >= '1' && *p <= '9') zero = false;
    // Moving strlen(out) bytes from out + 1 takes the terminating zero along.
    if (zero && out[0] == '-') std::memmove(out, out + 1, std::strlen(out));
}

} // namespace

// ---- Mappings ------------------------------------------------------------------------

int Axis_Default_Map_X(double value) { return int(value - KVL_AXIS.left); }
// One unit is one pixel, and 0 lies on the bottom edge because pixel rows count downwards: with
// bottom 400 a value of 30 lands on row 370.
int Axis_Default_Map_Y(double value) { return int(KVL_AXIS.bottom - value); }
double Axis_Default_Unmap_X(int x) { return x + KVL_AXIS.left; }
double Axis_Default_Unmap_Y(int y) { return KVL_AXIS.bottom - y; }

void Reset_Plot_Axis() {
    KVL_AXIS = KVL_PLOT_AXIS{};
    // A negative fill switches the background bands off, since Draw_Plot_Axis paints them only
    // from 0 upwards.
    KVL_AXIS.fill = -1;
    KVL_AXIS.colour = 1;
    KVL_AXIS.map_x = Axis_Default_Map_X;
    KVL_AXIS.map_y = Axis_Default_Map_Y;
    KVL_AXIS.unmap_x = Axis_Default_Unmap_X;
    KVL_AXIS.unmap_y = Axis_Default_Unmap_Y;
}

namespace {
// Maps v1 to p1 and v2 to p2. The added 0.5 turns the later truncation to int into rounding for
// positions that are not negative. With v1 = 0, v2 = 10, p1 = 100, p2 = 300, s is 20 and o is
// 100.5, so 5 gives pixel 200; back, is = 0.05 and io = -5 turn 200 into 5. Equal values or equal
// pixels fall back to a factor of 1 instead of dividing by zero.
void set_mapping(Mapping& m, double v1, double v2, int p1, int p2) {
    m.s = v2 != v1 ? double(p2 - p1) / (v2 - v1) : 1.0;
    m.o = p1 + 0.5 - v1 * m.s;
    m.is = p2 != p1 ? (v2 - v1) / double(p2 - p1) : 1.0;
    m.io = v1 - p1 * m.is;
}
} // namespace

void Set_Plot_Parameter_Mapping(double pmin, double pmax, int x1, int x2) {
    set_mapping(parameter_map, pmin, pmax, x1, x2);
}
// The larger value normally belongs to the smaller row, which makes the factor negative: 10 at row
// 0 and 0 at row 100 give s = -10 and o = 100.5, so 10 lands on row 0 and 0 on row 100.
void Set_Plot_Value_Mapping(double vtop, double vbottom, int yt, int yb) {
    set_mapping(value_map, vtop, vbottom, yt, yb);
}
int Plot_Map_Parameter(double p) { return int(p * parameter_map.s + parameter_map.o); }
int Plot_Map_Value(double v) { return int(v * value_map.s + value_map.o); }
double Plot_Unmap_Parameter(int x) { return x * parameter_map.is + parameter_map.io; }
double Plot_Unmap_Value(int y) { return y * value_map.is + value_map.io; }

// ---- Axis ------------------------------------------------------------------------------

const char* Plot_Step_Format(double* step) {
    // The bounds lie just under 10, 7.5, 5, 2.5, 1 and their tenths and hundredths, so that a step
    // with a small rounding error still gets its decimals: 2.5 needs "%.1f", 0.25 needs "%.2f". A
    // step of 0.009 or less is replaced by 1, so callers must go on with the changed step.
    const double h = *step;
    if (h > 9.9) return "%.0f";
    if (h > 7.4) return "%.1f";
    if (h > 4.9) return "%.0f";
    if (h > 2.4) return "%.1f";
    if (h > 0.99) return "%.0f";
    if (h > 0.74) return "%.2f";
    if (h > 0.49) return "%.1f";
    if (h > 0.24) return "%.2f";
    if (h > 0.099) return "%.1f";
    if (h > 0.074) return "%.3f";
    if (h > 0.049) return "%.2f";
    if (h > 0.024) return "%.3f";
    if (h > 0.009) return "%.2f";
    *step = 1;
    return "%.0f";
}

// The step depends on how many labels fit, and that depends on the label length, which depends on
// the step; hence up to five passes with a guessed length of k characters. With length 400 and m =
// 10, k = 4 allows 10 intervals; if the longest label is "100", k becomes 5, which allows 9, and
// the next pass stops because 3 + 1 < 5. Returns 0 with step and format untouched when no
// direction has a length or no positive step is found.
int Plot_Axis_Step(const double* low, const double* high, const int* length, int m, double* step,
                   const char** format) {
    if (m <= 0) m = 20;
    int k = 4;
    double h = 0;
    const char* f = "%.0f";
    for (int pass = 0; pass < 5; ++pass) {
        h = 0;
        bool any = false;
        for (int d = 0; d < 2; ++d) {
            // A length of 0 switches a direction off; the larger of the two steps wins, so that
            // both directions share one step and neither is overcrowded.
            if (length[d] <= 0) continue;
            any = true;
            int n = std::min(10, length[d] / (k * m) + 1);
            h = std::max(h, calcNumberStep(low[d], high[d], n));
        }
        if (!any || h <= 0) return 0;
        f = Plot_Step_Format(&h);
        size_t longest = 0;
        for (int d = 0; d < 2; ++d) {
            if (length[d] <= 0) continue;
            char a[64], b[64];
            // The labels at the two outer step multiples stand for the longest text; the sign and
            // the number of digits grow towards the ends of a range.
            format_value(a, sizeof a, f, h * std::floor(low[d] / h));
            format_value(b, sizeof b, f, h * std::ceil(high[d] / h));
            longest = std::max({longest, std::strlen(a), std::strlen(b)});
        }
        if (int(longest) + 1 < k) break;
        k = int(longest) + 2;
    }
    *step = h;
    *format = f;
    return 1;
}

namespace {

// The tip is at x, y, and dx or dy points from the tip back to the base. As rows count downwards,
// dy = 1 draws an arrow pointing up and dx = 1 one pointing left.
void arrow(int x, int y, int dx, int dy, KVL_RASTER* r) {
    const int A = V(16), a = int(0.35 * V(16));
    if (dy) Fill_Triangle(x, y, x - a, y + dy * A, x + a, y + dy * A, 10, r);
    else Fill_Triangle(x, y, x + dx * A, y + a, x + dx * A, y - a, 10, r);
}

void label(const BITFONT* font, int x, int y, const char* text, int flags, KVL_RASTER* r) {
    Bitfont_Draw_String_Aligned(font, Bitfont_Coord(x), Bitfont_Coord(y), Bitfont_Coord(x), Bitfont_Coord(y), text,
                                int(std::strlen(text)), flags, Put_Raster_Glyph, r);
}

// Measures with the same arguments that label draws with, so that a caller can test the room
// before drawing. Without a font the box stays all zero.
BITFONT_BOX label_box(const BITFONT* font, int x, int y, const char* text, int flags) {
    BITFONT_BOX box{};
    if (font)
        Bitfont_String_Box(font, Bitfont_Coord(x), Bitfont_Coord(y), Bitfont_Coord(x), Bitfont_Coord(y), text,
                           int(std::strlen(text)), flags, &box);
    return box;
}

} // namespace

void Draw_Plot_Axis(int above, int below, KVL_RASTER* r) {
    KVL_PLOT_AXIS& a = KVL_AXIS;
    if (!r) return;
    // Tick lengths and label distance come from the band: with band = 30 a major tick is 10 pixels
    // long, a minor one 5, and a label is placed 21 pixels from its axis line.
    const int R = a.band / 3, rr = a.band / 6, D = 2 * (a.band / 3) + 1;
    // The insets move the axis lines inwards from the outer rectangle; the strip between them is
    // what the bands fill.
    const int Lx = a.left + a.inset_left, Ty = a.top + a.inset_top;
    const int Rx = a.right - a.inset_right, By = a.bottom - a.inset_bottom;
    const int f = a.flags;
    // 1. Background bands.
    if (a.fill >= 0) {
        if (f & KVL_AXIS_TOP) Raster_Fill_Rect(a.left, a.top - above, a.right, Ty, a.fill, r);
        if (f & KVL_AXIS_BOTTOM) Raster_Fill_Rect(a.left, By, a.right, a.bottom + below, a.fill, r);
        if (f & KVL_AXIS_LEFT) Raster_Fill_Rect(a.left, a.top, Lx, a.bottom, a.fill, r);
        if (f & KVL_AXIS_RIGHT) Raster_Fill_Rect(Rx, a.top, a.right, a.bottom, a.fill, r);
    }
    // 2. Lines and arrowheads.
    for (int side : {KVL_AXIS_LEFT, KVL_AXIS_RIGHT}) {
        if (!(f & side)) continue;
        const int x = side == KVL_AXIS_LEFT ? Lx : Rx;
        // Only the vertical lines are lengthened by above and below; ticks and labels stay between
        // Ty and By.
        line(x, Ty - above, x, By + below, 1, r);
        if (f & KVL_AXIS_ARROW_UP) arrow(x, Ty - above, 0, 1, r);
        if (f & KVL_AXIS_ARROW_DOWN) arrow(x, By + below, 0, -1, r);
    }
    for (int side : {KVL_AXIS_BOTTOM, KVL_AXIS_TOP}) {
        if (!(f & side)) continue;
        const int y = side == KVL_AXIS_BOTTOM ? By : Ty;
        line(Lx, y, Rx, y, 1, r);
        if (f & KVL_AXIS_ARROW_LEFT) arrow(Lx, y, 1, 0, r);
        if (f & KVL_AXIS_ARROW_RIGHT) arrow(Rx, y, -1, 0, r);
    }
    // 3. Label ranges.
    const bool lab_h = f & (KVL_AXIS_TOP | KVL_AXIS_BOTTOM | KVL_AXIS_GRID_V);
    const bool lab_v = f & (KVL_AXIS_LEFT | KVL_AXIS_RIGHT | KVL_AXIS_GRID_H);
    double low[2] = {0, 0}, high[2] = {0, 0};
    if (lab_h) {
        // The range is read back from the pixels through the unmap pointers. Minimum and maximum
        // are taken because a mapping may run either way; rows run against the values by default.
        low[0] = std::min(a.unmap_x(Lx), a.unmap_x(Rx));
        high[0] = std::max(a.unmap_x(Lx), a.unmap_x(Rx));
    }
    if (lab_v) {
        low[1] = std::min(a.unmap_y(By), a.unmap_y(Ty));
        high[1] = std::max(a.unmap_y(By), a.unmap_y(Ty));
    }
    // Widens the ranges by a thousandth of the larger one, so that a value exactly on an end is
    // not lost to rounding. Ticks that fall outside because of this are sorted out again by their
    // pixel position.
    const double t = 0.001 * std::max(lab_h ? high[0] - low[0] : 0.0, lab_v ? high[1] - low[1] : 0.0);
    // 4. Step and format.
    const BITFONT* font = a.font[0];
    // The pixel width of an "M" is the estimate for one character; without a font m stays 0 and
    // Plot_Axis_Step takes 20.
    int m = 0;
    if (font) {
        BITFONT_BOX mb = label_box(font, 0, 0, "M", 0);
        m = mb.x1 - mb.x0 + 1;
    }
    const int length[2] = {lab_h ? Rx - Lx : 0, lab_v ? By - Ty : 0};
    double lo[2] = {low[0] - t, low[1] - t}, hi[2] = {high[0] + t, high[1] + t};
    double h;
    const char* format;
    if (!Plot_Axis_Step(lo, hi, length, m, &h, &format)) return;
    const double minor = h / 5 > 0 ? h / 5 : 1;
    char text[64];
    // 5. Horizontal ticks, grid and labels.
    if (lab_h) {
        // Starts on a multiple of the step at or before the range, so that every fifth minor tick
        // is a major one. For 0 to 40 with a step of 10, first is -10, last is 50 and there are 30
        // minor steps of 2; index 0 lies outside and index 5 is the tick at 0.
        const double first = h * std::floor(lo[0] / h), last = h * std::ceil(hi[0] / h);
        const int steps = int(std::lround((last - first) / minor));
        for (int i = 0; i <= steps && i <= 5000; ++i) {
            // Computed from the index rather than summed up, so that rounding errors do not pile
            // up along the axis. The limit of 5000 bounds the loop.
            const double v = first + i * minor;
            const int x = a.map_x(v);
            if (x < Lx || x > Rx) continue;
            const bool major = i % 5 == 0;
            const int len = major ? R : rr;
            if (f & KVL_AXIS_TOP) line(x, Ty - len, x, Ty, 1, r);
            if (f & KVL_AXIS_BOTTOM) line(x, By, x, By + len, 1, r);
            if (!major) continue;
            // The grid line is a row of dashes. The distance is at least 3 pixels, so that the
            // loop moves on even where the scaled length is 0.
            if (f & KVL_AXIS_GRID_V)
                for (int y = Ty; y <= By; y += std::max(3, V(6))) line(x, y, x, std::min(By, y + V(2) - 1), 1, r);
            if (!(f & (KVL_AXIS_TOP | KVL_AXIS_BOTTOM)) || !font) continue;
            format_value(text, sizeof text, format, (f & KVL_AXIS_ABSOLUTE) ? std::fabs(v) : v);
            for (int side : {KVL_AXIS_BOTTOM, KVL_AXIS_TOP}) {
                if (!(f & side)) continue;
                const int y = side == KVL_AXIS_BOTTOM ? By + D : Ty - D;
                BITFONT_BOX b = label_box(font, x, y, text, 0xD2);
                // A label may not stick out past the end of the axis, except by one major tick
                // length on a side that has its own axis line.
                if (b.x0 < Lx - ((f & KVL_AXIS_LEFT) ? R : 0) || b.x1 > Rx + ((f & KVL_AXIS_RIGHT) ? R : 0)) continue;
                label(font, x, y, text, 0xD2, r);
            }
        }
    }
    // 6. Vertical ticks, grid and labels.
    if (lab_v) {
        const double first = h * std::floor(lo[1] / h), last = h * std::ceil(hi[1] / h);
        const int steps = int(std::lround((last - first) / minor));
        for (int i = 0; i <= steps && i <= 5000; ++i) {
            const double v = first + i * minor;
            const int y = a.map_y(v);
            if (y < Ty || y > By) continue;
            const bool major = i % 5 == 0;
            const int len = major ? R : rr;
            if (f & KVL_AXIS_LEFT) line(Lx - len, y, Lx, y, 1, r);
            if (f & KVL_AXIS_RIGHT) line(Rx, y, Rx + len, y, 1, r);
            if (!major) continue;
            if (f & KVL_AXIS_GRID_H)
                for (int x = Lx; x <= Rx; x += std::max(3, H(6))) line(x, y, std::min(Rx, x + V(2) - 1), y, 1, r);
            if (!(f & (KVL_AXIS_LEFT | KVL_AXIS_RIGHT)) || !font) continue;
            format_value(text, sizeof text, format, (f & KVL_AXIS_ABSOLUTE) ? std::fabs(v) : v);
            for (int side : {KVL_AXIS_RIGHT, KVL_AXIS_LEFT}) {
                if (!(f & side)) continue;
                const int x = side == KVL_AXIS_RIGHT ? Rx + D : Lx - D;
                // The flags differ by side because the text is set to the right of the right axis
                // and to the left of the left one; label_box must get the same flags as label.
                const int flags = side == KVL_AXIS_RIGHT ? 0x1D2 : 0x4D2;
                BITFONT_BOX b = label_box(font, x, y, text, flags);
                if (b.y0 < Ty - ((f & KVL_AXIS_TOP) ? R : 0) || b.y1 > By + ((f & KVL_AXIS_BOTTOM) ? R : 0)) continue;
                label(font, x, y, text, flags, r);
            }
        }
    }
}

// ---- Zones -------------------------------------------------------------------------------

void Clear_Plot_Zones(int x1, int x2) {
    // An emptied zone has max_curve 0, which the other zone functions read as "no value yet".
    for (KVL_PLOT_ZONE& z : KVL_PLOT_ZONE_TABLE) z = KVL_PLOT_ZONE{};
    KVL_PLOT_X1 = x1;
    KVL_PLOT_X2 = x2;
}

namespace {
// Zones 0 and 11 are the outer half per cent at each end, zones 1 to 10 share the rest equally;
// 10.10101 is 10 / 0.99. With bounds 0 and 1000, x = 300 gives 295 * 0.01010101 = 2.98, hence zone
// 3. The table therefore needs at least 12 entries. An empty span puts everything into zone 0.
int zone_of(int x) {
    const double x1 = KVL_PLOT_X1, x2 = KVL_PLOT_X2, span = x2 - x1;
    if (span <= 0) return 0;
    if (x < x1 + 0.005 * span) return 0;
    if (x >= x2 - 0.005 * span) return 11;
    return std::clamp(int((x - (x1 + 0.005 * span)) * 10.10101 / span) + 1, 1, 10);
}
void enter(int x, int curve, double v) {
    KVL_PLOT_ZONE& z = KVL_PLOT_ZONE_TABLE[zone_of(x)];
    // Curve numbers must start at 1, because 0 marks an empty zone. The strict comparisons below
    // keep the first position when a value occurs again.
    if (!z.max_curve) {
        z = {v, x, curve, v, x, curve};
        return;
    }
    if (v < z.min_value) z.min_value = v, z.min_x = x, z.min_curve = curve;
    if (v > z.max_value) z.max_value = v, z.max_x = x, z.max_curve = curve;
}
} // namespace

// Takes the ends in either order and ignores a piece wholly outside the bounds. Only the two end
// values are entered, since a straight piece has its extremes there; each goes to the zone of its
// own x.
void Track_Zone_Extremes(int xa, int xb, int curve, double va, double vb) {
    if (xb < xa) std::swap(xa, xb), std::swap(va, vb);
    const int x1 = KVL_PLOT_X1, x2 = KVL_PLOT_X2;
    if (xb < x1 || xa > x2) return;
    auto at = [&](int x) { return xb == xa ? va : va + (vb - va) * double(x - xa) / double(xb - xa); };
    double a = va, b = vb;
    if (xa < x1) a = at(x1), xa = x1;
    if (xb > x2) b = at(x2), xb = x2;
    enter(xa, curve, a);
    enter(xb, curve, b);
}

namespace {
// Step 4 for one side: sign 1 for the maxima, -1 for the minima.
void drop_non_extremes(int sign, int frame_flags, bool* keep) {
    std::vector<int> z;
    double v[KVL_PLOT_ZONES];
    for (int i = 0; i < KVL_PLOT_ZONES; ++i) {
        const KVL_PLOT_ZONE& t = KVL_PLOT_ZONE_TABLE[i];
        keep[i] = t.max_curve != 0;
        // Negating the minima lets the same search for peaks serve both sides.
        v[i] = sign * (sign > 0 ? t.max_value : t.min_value);
        if (keep[i]) z.push_back(i);
    }
    auto drop = [&](int i) {
        // With 0x1000 the two edge zones are exempt from this thinning.
        if (!((frame_flags & 0x1000) && (i == 0 || i == 11))) keep[i] = false;
    };
    const size_t n = z.size();
    if (n < 2) return;
    // Zones without values are left out, so neighbours here are neighbours in the list z. A run
    // equal to the first value keeps its first zone, and loses that too if the next value is
    // higher.
    size_t j = 1;
    while (j < n && v[z[j]] == v[z[0]]) drop(z[j++]);
    if (j < n && v[z[j]] > v[z[0]]) drop(z[0]);
    // An inner zone survives if it is not below its predecessor and is above its successor, so of
    // an inner run of equal values at most the last stays. The values 3, 5, 5, 2, 4 leave the
    // second 5 and the final 4.
    for (size_t k = j; k + 1 < n; ++k)
        if (!(v[z[k]] >= v[z[k - 1]] && v[z[k]] > v[z[k + 1]])) drop(z[k]);
    if (n - 1 >= j && n >= 2 && v[z[n - 1]] < v[z[n - 2]]) drop(z[n - 1]);
}
} // namespace

// First keeps the local peaks on each side, then drops those too close to zero to be worth a
// label. Both arrays are written in full even when no zone has a value.
void Select_Zone_Extremes(int flags, bool keep_min[KVL_PLOT_ZONES], bool keep_max[KVL_PLOT_ZONES]) {
    drop_non_extremes(1, flags, keep_max);
    drop_non_extremes(-1, flags, keep_min);
    bool any = false;
    double vmax = 0, vmin = 0;
    for (const KVL_PLOT_ZONE& z : KVL_PLOT_ZONE_TABLE) {
        if (!z.max_curve) continue;
        vmax = any ? std::max(vmax, z.max_value) : z.max_value;
        vmin = any ? std::min(vmin, z.min_value) : z.min_value;
        any = true;
    }
    if (!any) return;
    const double d = std::max(0.005, 0.01 * (vmax - vmin));
    const double a = std::min(-0.005, 0.99 * vmin), b = std::max(0.005, 0.99 * vmax);
    // A label has to pass a quarter of KVL_AXIS.smaller or KVL_AXIS.larger, but the limit never
    // exceeds 99 per cent of the frame's own extreme, so that a flat frame still gets its largest
    // value labelled.
    double tmin = std::max(a, KVL_AXIS.smaller / 4), tmax = std::min(b, KVL_AXIS.larger / 4);
    bool skip = false;
    if (tmin > 0) {
        if (tmax >= 0) tmin = 0;
        else tmin = tmax = 0, skip = true;
    } else {
        tmax = std::max(tmax, 0.0);
    }
    if (!skip) {
        // Neither limit may be smaller than a quarter of the other. With tmin = -2 and tmax = 25,
        // tmin becomes -6.25, so that small minima beside large maxima stay unlabelled.
        if (tmin <= -tmax / 4) tmax = std::max(tmax, -tmin / 4);
        else tmin = -tmax / 4;
    }
    // With 0x2000 or 0x4000 the frame's lowest or highest value is kept whatever the limits say,
    // provided it is further from zero than d. Otherwise kmin and kmax lie beyond every value and
    // have no effect on the tests below.
    const double kmin = std::fabs(vmin) > d ? ((flags & 0x2000) ? vmin : vmin - 1) : -d - 1;
    const double kmax = std::fabs(vmax) > d ? ((flags & 0x4000) ? vmax : vmax + 1) : d + 1;
    for (int i = 0; i < KVL_PLOT_ZONES; ++i) {
        const KVL_PLOT_ZONE& z = KVL_PLOT_ZONE_TABLE[i];
        if (!z.max_curve) continue;
        const bool edge = (flags & 0x1000) && (i == 0 || i == 11);
        if (edge) {
            // Edge zones only have to get past the small tolerance d instead of the quarter
            // limits, so the values at the ends of the frame are labelled more readily.
            if (z.min_value >= -d && z.min_value > kmin) keep_min[i] = false;
            if (z.max_value <= d && z.max_value < kmax) keep_max[i] = false;
        } else {
            if (z.min_value > tmin && z.min_value > kmin) keep_min[i] = false;
            if (z.max_value < tmax && z.max_value < kmax) keep_max[i] = false;
        }
    }
}

// ---- Curve pieces -------------------------------------------------------------------------

void Fill_Plot_Triangle(int x1, int y1, int x2, int y2, int x3, int y3, int pattern, KVL_RASTER* r) {
    // Nothing is drawn while page output is off. In colour mode the pattern number also selects
    // the colour: black for 26, red for 34 and 36, blue for 43 and 45; other patterns keep the
    // current one.
    if (!r || !KVL_PAGE_OUTPUT) return;
    KVL_RASTER_ATTR saved;
    const bool colour = KVL_PLOT_COLOUR_CURVES != 0;
    if (colour) {
        Raster_Get_Attributes(&saved, r);
        if (pattern == 26) Raster_Set_Fg_Color(r, 0, 0, 0);
        else if (pattern == 34 || pattern == 36) Raster_Set_Fg_Color(r, 255, 0, 0);
        else if (pattern == 43 || pattern == 45) Raster_Set_Fg_Color(r, 0, 0, 255);
    }
    Fill_Triangle(x1, y1, x2, y2, x3, y3, pattern, r);
    if (colour) Raster_Set_Attributes(r, &saved);
}

void Hatch_Plot_Area(int xa, int ya1, int ya2, int xb, int yb1, int yb2, int x0, int e, KVL_RASTER* r) {
    if (!r || e <= 0 || xb <= xa) return;
    KVL_RASTER_ATTR saved;
    if (KVL_PLOT_COLOUR_CURVES) {
        Raster_Get_Attributes(&saved, r);
        Raster_Set_Fg_Color(r, 0, 0, 0);
    }
    // The grid is anchored at x0 so that neighbouring pieces line up.
    int j = int(std::ceil(double(xa - x0) / e));
    // Takes the first grid position not left of xa and stops before xb, so that a line on a shared
    // border is drawn by the right-hand piece only. With x0 = 100, e = 10 and a piece from 123 to
    // 145, lines stand at 130 and 140.
    for (int x = x0 + j * e; x < xb; x += e) {
        if (x < xa) continue;
        // w is 1 at xa and 0 at xb, which interpolates both boundary lines at x.
        const double w = double(xb - x) / double(xb - xa);
        const int y1 = int(w * ya1 + (1 - w) * yb1), y2 = int(w * ya2 + (1 - w) * yb2);
        Raster_Draw_Thick_Line(x, std::min(y1, y2), x, std::max(y1, y2), 1, 1, r);
    }
    if (KVL_PLOT_COLOUR_CURVES) Raster_Set_Attributes(r, &saved);
}

// Bit 4 puts the mark at the right end, moved left by its width of 0.6 h so that it ends at xb;
// bit 8 lets it extend downwards from the zero line instead of upwards. Other bits are not read
// here.
void Draw_Cut_Mark(int xa, int xb, int y0, int ymax, int flags, KVL_RASTER* r) {
    const double h = V(60);
    const double x = (flags & 4) ? xb - 0.6 * h : xa;
    double y, g;
    if (flags & 8) y = y0 + V(2), g = -h;
    else y = y0 - V(2), g = h;
    if (y < 0 || y + g < 0) y = 0;
    else if (y > ymax || y + g > ymax) y = ymax - h;
    const double cx[7] = {x, x + 0.5 * h, x + 0.25 * h, x + 0.6 * h, x + 0.25 * h, x, x + 0.2 * h};
    const double cy[7] = {y, y - 0.55 * g, y - 0.55 * g, y - g, y - g, y - 0.4 * g, y - 0.4 * g};
    int xs[7], ys[7];
    for (int i = 0; i < 7; ++i) xs[i] = int(cx[i]), ys[i] = int(cy[i]);
    if (!KVL_PAGE_OUTPUT) return;
    // The filled polygon covers what lies beneath; the outline is drawn over it afterwards, with
    // the last point joined to the first.
    Fill_Polygon(7, 0, xs, ys, r);
    for (int i = 0; i < 7; ++i) {
        const int k = (i + 1) % 7;
        Raster_Draw_Thick_Line(xs[i], ys[i], xs[k], ys[k], 1, 2, r);
    }
}

namespace {

// A quadrilateral between two lines over xa..xb as two triangles.
void quad(int xa, int ya1, int ya2, int xb, int yb1, int yb2, int pattern, KVL_RASTER* r) {
    Fill_Plot_Triangle(xa, ya1, xb, yb1, xb, yb2, pattern, r);
    Fill_Plot_Triangle(xa, ya1, xb, yb2, xa, ya2, pattern, r);
}

// ya and yb belong to the first curve, za and zb to the second. The colour of a strip follows its
// side of the zero line, and the part between the curves gets a different pattern from the part
// towards zero. The caller must cut the piece at sign changes first, because each curve is treated
// as lying on one side throughout. Hatching needs a positive spacing e.
void fill_band(int xa, int ya, int za, int xb, int yb, int zb, int y0, bool c0_pos, bool c1_pos, int xm, int e,
               bool hatch, KVL_RASTER* r) {
    hatch = hatch && e > 0;
    if (c0_pos && c1_pos) {
        quad(xa, ya, za, xb, yb, zb, 45, r);
        quad(xa, y0, ya, xb, y0, yb, 43, r);
        if (hatch) Hatch_Plot_Area(xa, y0, za, xb, y0, zb, xm, e, r);
    } else if (c1_pos) {
        quad(xa, y0, za, xb, y0, zb, 45, r);
        quad(xa, y0, ya, xb, y0, yb, 36, r);
        if (hatch) Hatch_Plot_Area(xa, ya, za, xb, yb, zb, xm, e, r);
    } else {
        quad(xa, za, ya, xb, zb, yb, 36, r);
        quad(xa, y0, za, xb, y0, zb, 34, r);
        if (hatch) Hatch_Plot_Area(xa, ya, y0, xb, yb, y0, xm, e, r);
    }
}

// Chooses a label direction from the zone and the sign: zones 0 to 3 take 45 degrees, 4 to 8 take
// 90, the rest 135. Frame flag 0x01 and a negative value each turn this by 180 degrees and mirror
// the zone, so both together cancel out. Zone 2 gives 45 and flags 225 for a positive value; for a
// negative one q is 9, the angle 315 and the flags 201.
int label_flags(int zone, double value, int frame_flags) {
    double b = 0, q = zone;
    if (frame_flags & 0x01) b = 180, q = 11 - zone;
    if (value < 0) q = 11 - q, b += 180;
    const double angle = q < 3.6 ? b + 45 : q <= 8.4 ? b + 90 : b + 135;
    switch (int((std::fmod(angle, 360.0) + 22.5) / 45)) {
    case 1: return 225;
    case 2: return 226;
    case 3: return 228;
    case 4: return 212;
    case 5: return 204;
    case 6: return 202;
    case 7: return 201;
    default: return 209;
    }
}

} // namespace

void Draw_Plot_Frame_Curves(const KVL_PLOT_FRAME_VIEW* fr, int x1, int x2, KVL_RASTER* r) {
    if (!fr || !r || fr->curves < 1 || fr->segments < 1) return;
    const int flags = fr->flags;
    const int y0 = KVL_AXIS.map_y(0);
    const int xm = int(std::lround((x1 + x2) / 2.0));
    // Hatch lines stand a fortieth of the frame apart, anchored at its middle; a frame narrower
    // than 40 pixels gets none.
    const int e = (x2 - x1) / 40;
    const bool hatch = e >= 1 && !(flags & 0x40);
    const int s = (flags & 0x01) ? -1 : 1;
    Clear_Plot_Zones(x1, x2);
    const bool two = fr->curves >= 2;
    // A band needs a second curve and takes precedence over the one-sided form. area_curves counts
    // the curves drawn by the main branches; the others follow as plain lines further down.
    const bool band = (flags & 0x04) && two;
    const bool one_sided = !band && (flags & 0x02);
    const int area_curves = (band || (one_sided && two)) ? 2 : 1;
    const float* c0 = fr->values[0];
    const float* c1 = two ? fr->values[1] : nullptr;
    auto y_of = [](double v) { return KVL_AXIS.map_y(v); };
    for (int i = 0; i < fr->segments; ++i) {
        const int xa = KVL_AXIS.map_x(fr->p_start[i]), xb = KVL_AXIS.map_x(fr->p_end[i]);
        // Each segment has its own start and end value, at 2 * i and 2 * i + 1, so a curve may
        // jump between two segments.
        double va = c0[2 * i], vb = c0[2 * i + 1];
        double wa = c1 ? c1[2 * i] : 0, wb = c1 ? c1[2 * i + 1] : 0;
        if (one_sided) {
            // The first curve keeps only the side of s and the second only the opposite one. This
            // is done before the extremes are tracked, so labels and areas both see the clamped
            // values; the cut marks read the originals again.
            if (va * s < 0) va = 0;
            if (vb * s < 0) vb = 0;
            if (wa * -s < 0) wa = 0;
            if (wb * -s < 0) wb = 0;
        }
        const int ya = y_of(va), yb = y_of(vb), za = y_of(wa), zb = y_of(wb);
        Track_Zone_Extremes(xa, xb, 1, va, vb);
        if (c1) Track_Zone_Extremes(xa, xb, 2, wa, wb);
        if (band) {
            // Cut where either curve changes sign.
            std::vector<double> cuts = {double(xa), double(xb)};
            if (xa < xb) {
                // Share of the piece up to the zero crossing: from -2 to 6 it is 0.25, so between
                // pixels 100 and 180 the cut falls on 120. The cuts are sorted because either
                // curve may cross first.
                if (va * vb < 0) cuts.push_back(xa + (xb - xa) * std::fabs(va / (vb - va)));
                if (wa * wb < 0) cuts.push_back(xa + (xb - xa) * std::fabs(wa / (wb - wa)));
            }
            std::sort(cuts.begin(), cuts.end());
            auto at = [&](double a, double b, double x) { return xb == xa ? a : a + (b - a) * (x - xa) / (xb - xa); };
            for (size_t k = 0; k + 1 < cuts.size(); ++k) {
                const double ps = cuts[k], pe = cuts[k + 1];
                const double v1 = at(va, vb, ps), v2 = at(va, vb, pe), w1 = at(wa, wb, ps), w2 = at(wa, wb, pe);
                // At a cut one end value is about zero, so the sign of the sum is that of the
                // other end and tells the side of the whole part.
                fill_band(int(ps), y_of(v1), y_of(w1), int(pe), y_of(v2), y_of(w2), y0, v1 + v2 >= 0, w1 + w2 >= 0, xm,
                          e, hatch, r);
            }
            line(xa, za, xb, zb, 1, r);
        } else if (one_sided) {
            quad(xa, y0, ya, xb, y0, yb, 26, r);
            if (c1) {
                quad(xa, y0, za, xb, y0, zb, 26, r);
                if (hatch) Hatch_Plot_Area(xa, ya, za, xb, yb, zb, xm, e, r);
                line(xa, za, xb, zb, 1, r);
            } else if (hatch) {
                Hatch_Plot_Area(xa, ya, y0, xb, yb, y0, xm, e, r);
            }
        } else if (va * vb >= 0 || xa >= xb) {
            quad(xa, y0, ya, xb, y0, yb, va + vb >= 0 ? 45 : 36, r);
            if (hatch) {
                if (c1) Hatch_Plot_Area(xa, ya, za, xb, yb, zb, xm, e, r);
                else Hatch_Plot_Area(xa, ya, y0, xb, yb, y0, xm, e, r);
            }
        } else {
            // The two values have opposite signs here, so the divisor is above zero. From 3 to -1
            // over 80 pixels the crossing lies 60 pixels in, and one triangle on each side fills
            // the area.
            const int xc = int(xa + (xb - xa) * std::fabs(va) / (std::fabs(va) + std::fabs(vb)));
            Fill_Plot_Triangle(xa, ya, xc, y0, xa, y0, va >= 0 ? 45 : 36, r);
            Fill_Plot_Triangle(xc, y0, xb, y0, xb, yb, vb >= 0 ? 45 : 36, r);
            if (hatch) {
                Hatch_Plot_Area(xa, ya, y0, xc, y0, y0, xm, e, r);
                Hatch_Plot_Area(xc, y0, y0, xb, yb, y0, xm, e, r);
            }
        }
        // Drawn after the areas and hatching, which would otherwise cover the curve.
        line(xa, ya, xb, yb, 1, r);
        for (int c = area_curves; c < fr->curves; ++c)
            line(xa, y_of(fr->values[c][2 * i]), xb, y_of(fr->values[c][2 * i + 1]), 1, r);
        line(xa, y0, xb, y0, 3, r);
    }
    // Labels of the kept extremes.
    bool keep_min[KVL_PLOT_ZONES], keep_max[KVL_PLOT_ZONES];
    Select_Zone_Extremes(flags, keep_min, keep_max);
    KVL_RASTER_ATTR saved;
    if (KVL_PLOT_COLOUR_CURVES) {
        Raster_Get_Attributes(&saved, r);
        Raster_Set_Fg_Color(r, 0, 0, 0);
        Raster_Set_Bg_Color(r, 255, 255, 100);
    }
    for (int i = 0; i < KVL_PLOT_ZONES; ++i) {
        const KVL_PLOT_ZONE& z = KVL_PLOT_ZONE_TABLE[i];
        if (!z.max_curve) continue;
        // The minimum goes first unless the whole zone is negative. In a zone lying on one side of
        // zero, the value further out is thus drawn last.
        const bool min_first = z.max_value >= 0;
        for (int pass = 0; pass < 2; ++pass) {
            const bool is_min = (pass == 0) == min_first;
            if (!(is_min ? keep_min[i] : keep_max[i])) continue;
            const double v = is_min ? z.min_value : z.max_value;
            const int x = is_min ? z.min_x : z.max_x;
            // One-sided curves show the amount without its sign, but position and direction still
            // use the signed value.
            Draw_Number_Label(x, y_of(v), one_sided ? std::fabs(v) : v, 0x360, 8, 3, 3, 0, label_flags(i, v, flags),
                              KVL_AXIS.font[0], r);
        }
    }
    if (KVL_PLOT_COLOUR_CURVES) Raster_Set_Attributes(r, &saved);
    // Cut marks where one-sided curves left their side.
    if (one_sided) {
        const int ymax = r->height - 1;
        for (int i = 0; i < fr->segments; ++i) {
            const int xa = KVL_AXIS.map_x(fr->p_start[i]), xb = KVL_AXIS.map_x(fr->p_end[i]);
            // Leaving the loop here relies on the segments being ordered from left to right.
            if (xa > x2) break;
            if (xb < x1) continue;
            for (int c = 0; c < (c1 ? 2 : 1); ++c) {
                const int side = c == 0 ? s : -s;
                const double va = fr->values[c][2 * i], vb = fr->values[c][2 * i + 1];
                const bool below = c == 0 ? s == -1 : s == 1;
                // The mark stands on the curve's own side of zero, at the end whose unclamped
                // value left that side. The start is tested first, so a segment gets at most one
                // mark per curve.
                if (side * va < 0) Draw_Cut_Mark(xa, xb, y0, ymax, below ? 9 : 33, r);
                else if (side * vb < 0) Draw_Cut_Mark(xa, xb, y0, ymax, below ? 12 : 36, r);
            }
        }
    }
    line(x1, y0, x2, y0, 1, r);
}
