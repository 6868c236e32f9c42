// Drawing primitives of graphic records: styled lines with their dash walk,
// thick lines, the octagon marker, contour lines through triangles, and
// bit-font texts with boxes, frames and leader lines.
#include "kvl/graphic.h"
#include "kvl/stroke.h"

#include "kvloutput/geometry.h"
#include "kvlraster/draw.h"
#include "kvlraster/shapes.h"
#include "kvlraster/state.h"

#include "qvegraf.h"
#include "qvenumber.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Callback handed to the bit-font drawing calls, with the raster travelling in the untyped user
// pointer, so a caller must pass a KVL_RASTER there. The glyph bounds are inclusive: x1 equal to
// x0 is one column, and only a smaller x1 or y1 counts as empty. A skipped glyph returns 0 just
// like a drawn one.
int Put_Raster_Glyph(const GLYPH_RASTER* g, void* user) {
    if (!g->bits || g->x1 < g->x0 || g->y1 < g->y0) return 0;
    KVL_GLYPH_BITMAP b{};
    b.bits = g->bits;
    // The two structs number their corners differently: x0, y0 of the glyph become x1, y1 of the
    // bitmap, and x1, y1 become x2, y2.
    b.x1 = g->x0, b.y1 = g->y0, b.x2 = g->x1, b.y2 = g->y1;
    b.bytes_per_row = g->bytes_per_row;
    Raster_Draw_Mono_Bitmap(&b, static_cast<KVL_RASTER*>(user));
    return 0;
}

// Limits a coordinate to -30000..30000, which also fits a signed 16-bit integer; 40000, for
// example, becomes 30000.
int Bitfont_Coord(int v) { return std::clamp(v, -30000, 30000); }

namespace {

// Null text counts as length 0, so the text routines below need no null check of their own.
int text_length(const char* text) { return text ? int(std::strlen(text)) : 0; }

// Orders the ends by x, so a segment given from either end leads to the same raster call. Vertical
// lines keep the order they came in.
void one_pixel_line(int x1, int y1, int x2, int y2, KVL_RASTER* r) {
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    Raster_Draw_Line(x1, y1, x2, y2, r);
}

} // namespace

// Does nothing without a raster or with page output off. Draw_Styled_Line relies on this: its dash
// walk still advances while nothing is painted. Widths of 1 or less go through unscaled; larger
// ones are adjusted to the direction of the line.
void Draw_Thick_Line(int x1, int y1, int x2, int y2, int pattern, int width, KVL_RASTER* r) {
    if (!r || !KVL_PAGE_OUTPUT) return;
    if (width > 1) width = Scale_Line_Width(x2 - x1, y2 - y1, width);
    Raster_Thick_Line_Device(x1, y1, x2, y2, pattern, width, r);
}

// ---- Dashes ---------------------------------------------------------------------

void Advance_Dash_Phase(float phase) {
    KVL_GRAPHIC_STATE& g = KVL_GSTATE;
    if (g.dash_count < 1) return;
    double sum = 0;
    for (int i = 0; i < g.dash_count; ++i) sum += g.dashes[i];
    if (sum <= 0) return;
    // Reduces the phase to one run through the pattern; fmod keeps the sign, so a negative phase
    // is lifted by one sum. With dashes 6 and 4, phase 7 passes the first dash, leaving e = 1:
    // index 1, pen up, 3 left. Phase -1 becomes 9 and leaves 1 of the same gap.
    double e = std::fmod(double(phase), sum);
    if (e < 0) e += sum;
    for (int i = 0; i < g.dash_count; ++i) {
        // The strict comparison passes over dashes of zero length, and a phase falling exactly on
        // a dash end starts the next dash, so dash_rest is positive here.
        if (g.dashes[i] > e) {
            g.dash_index = i;
            g.pen_down = i % 2 == 0;
            g.dash_rest = float(g.dashes[i] - e);
            return;
        }
        e -= g.dashes[i];
    }
    // Reached when rounding leaves e at the full sum, as a tiny negative phase can after the sum
    // is added; the walk then starts again with the whole first dash.
    g.dash_index = 0;
    g.dash_rest = g.dashes[0];
    g.pen_down = g.dash_count % 2 == 0;
}

// Draws a line from the dash state left by the previous one and stores where it stopped, so the
// pattern runs on through a chain of lines. Advance_Dash_Phase sets the starting point. Without
// dashes the line is one piece and the state stays untouched.
void Draw_Styled_Line(int x1, int y1, int x2, int y2, KVL_RASTER* r) {
    KVL_GRAPHIC_STATE& g = KVL_GSTATE;
    auto piece = [&](long double ax, long double ay, long double bx, long double by) {
        Draw_Thick_Line(Clamp_Coord_Float(double(ax)), Clamp_Coord_Float(double(ay)),
                        Clamp_Coord_Float(double(bx)), Clamp_Coord_Float(double(by)),
                        g.line_pattern, g.line_width, r);
    };
    if (g.dash_count < 1) {
        piece(x1, y1, x2, y2);
        return;
    }
    // Widening before the subtraction keeps distant int coordinates from overflowing.
    const long double dx = (long double)x2 - x1, dy = (long double)y2 - y1;
    long double length = std::sqrt(dx * dx + dy * dy);
    // A line without length has no direction to divide out below. It becomes a dot if the pen is
    // down and uses up no dash.
    if (length == 0) {
        if (g.pen_down) piece(x1, y1, x2, y2);
        return;
    }
    const long double ux = dx / length, uy = dy / length;
    long double cx = x1, cy = y1;
    // Every pass uses up one dash of positive length; dashes of a tiny
    // fraction of a pixel would take for ever, so a line stops after a
    // million of them.
    for (int pass = 0; pass < (1 << 20); ++pass) {
        const long double rest = g.dash_rest;
        if (rest > 0) {
            if (rest >= length) {
                // When the dash ends exactly with the line, 0 is stored and the pen change is left
                // to the next call. With dashes 6 and 4, a line of 10 draws 6, skips 4 and stores
                // 0; the next line then lowers the pen and starts on a fresh 6.
                g.dash_rest = float(rest - length);
                if (g.pen_down) piece(cx, cy, x2, y2);
                return;
            }
            length -= rest;
            // Measures the dash end back from the line's end by the length still to go, so
            // rounding does not add up from dash to dash.
            const long double ex = x2 - ux * length, ey = y2 - uy * length;
            if (g.pen_down) piece(cx, cy, ex, ey);
            g.pen_down = !g.pen_down;
            cx = ex, cy = ey;
        } else {
            // The last line ended exactly where its dash did: that dash is
            // over, and the pen changes with it as at every dash end (else
            // the following lines would draw the gaps and leave the dashes).
            g.pen_down = !g.pen_down;
        }
        // The pen flips at each dash end and not by index. With an odd number of dashes, a dash
        // drawn in one round is therefore a gap in the next.
        g.dash_index = g.dash_index + 1 < g.dash_count ? g.dash_index + 1 : 0;
        g.dash_rest = g.dashes[g.dash_index];
        if (length <= 0) {
            if (g.pen_down) piece(cx, cy, x2, y2);
            return;
        }
    }
}

void Draw_Styled_Line_Float(KVL_RASTER* r, const float* xs, const float* ys) {
    Draw_Styled_Line(Clamp_Coord_Float(xs[0]), Clamp_Coord_Float(ys[0]), Clamp_Coord_Float(xs[1]),
                     Clamp_Coord_Float(ys[1]), r);
}

// ---- Marker and contour lines ------------------------------------------------------------

void Draw_Octagon_Marker(int x, int y, int size, KVL_RASTER* r) {
    if (!r || !KVL_PAGE_OUTPUT) return;
    // Half the size is the reach from the centre, and k is the part cut from each corner. Size 20
    // gives c = 10 and k = int(6.58) = 6, so the top edge runs from x - 4 to x + 4.
    const int c = size / 2, k = int(c * 0.658);
    const int xs[8] = {x + c - k, x - c + k, x - c, x - c, x - c + k, x + c - k, x + c, x + c};
    const int ys[8] = {y - c, y - c, y - c + k, y + c - k, y + c, y + c, y + c - k, y - c + k};
    Fill_Octagon(11, xs, ys, r);
    const int w = Scale_To_Device_X(2);
    for (int i = 0; i < 8; ++i) {
        // Each edge joins a corner to the one before it; corner 0 joins to corner 7 and closes the
        // outline.
        const int j = i == 0 ? 7 : i - 1;
        const int scaled = w < 2 ? w : Scale_Line_Width(xs[i] - xs[j], ys[i] - ys[j], w);
        if (scaled < 2) one_pixel_line(xs[j], ys[j], xs[i], ys[i], r);
        else Raster_Thick_Line_Device(xs[j], ys[j], xs[i], ys[i], 55, scaled, r);
    }
}

// Sorts the corners by value and joins, for each level, a point on the edge from lowest to highest
// with one on the two shorter value spans. Values 1, 2.5 and 4 with first 0 and step 1 give levels
// 1, 2 and 3. Level 4 is left out because the range excludes its upper end, so a flat triangle
// draws nothing.
void Trace_Isolines_In_Triangle(const float* xs, const float* ys, const float* values,
                                const KVL_CONTOUR_LINES* lines) {
    const double step = lines->step <= 0 ? 1.0 : lines->step;
    int o[3] = {0, 1, 2};
    std::sort(o, o + 3, [&](int a, int b) { return values[a] < values[b]; });
    const double vmin = values[o[0]], vmid = values[o[1]], vmax = values[o[2]];
    const double first = lines->first;
    const double from = std::ceil((vmin - first) / step), to = std::ceil((vmax - first) / step);
    // Written as a negation so that a NaN difference returns too; a plain "greater or equal" test
    // would let it through.
    if (!(to - from < 1e6)) return; // a step far too small for the range draws nothing
    auto cross = [&](int a, int b, double level, float& x, float& y) {
        const double va = values[a], vb = values[b];
        // Equal ends would divide by zero, so the point goes to corner b. With values 0, 0 and 1
        // at level 0 the line is then the whole edge between the two low corners.
        const double t = vb == va ? 1.0 : (level - va) / (vb - va);
        x = float(xs[a] + t * (xs[b] - xs[a]));
        y = float(ys[a] + t * (ys[b] - ys[a]));
    };
    for (double i = from; i < to; ++i) {
        // Rounding in first + i * step can land just outside the triangle's values; clamping keeps
        // the crossings on its edges.
        const double level = std::clamp(first + i * step, vmin, vmax);
        float px[2], py[2];
        cross(o[0], o[2], level, px[0], py[0]);
        if (level <= vmid) cross(o[0], o[1], level, px[1], py[1]);
        else cross(o[1], o[2], level, px[1], py[1]);
        Draw_Styled_Line_Float(lines->raster, px, py);
    }
}

// ---- Bit-font texts ----------------------------------------------------------------------

void Draw_Bitfont_Text_Box(int x, int y, const char* text, double margin, int pattern, int flags,
                           const BITFONT* font, KVL_RASTER* r) {
    if (!font || !r) return;
    const int len = text_length(text);
    const int align = flags & 0xFFFF;
    // A negative pattern means no box: the margin is then ignored as well, and the text stays at
    // its anchor.
    if (pattern >= 0) {
        // A margin or leader far beyond the raster (or not a number) stops
        // at the coordinate limit, so that the box's sides stay inside an int.
        const int l = Clamp_Coord_Float(font->height * margin);
        if (l != 0) {
            // Text aligned to one side moves away from the anchor by the margin, which offsets the
            // margin added to the box on that side below. Centred text needs no shift, as its box
            // grows equally both ways.
            if ((align & 0x41) == 0x41) x += l;
            else if ((align & 0x44) == 0x44) x -= l;
            if ((align & 0x88) == 0x88) y += l;
            else if ((align & 0xA0) == 0xA0) y -= l;
        }
        BITFONT_BOX box;
        Bitfont_String_Box(font, Bitfont_Coord(x), Bitfont_Coord(y), Bitfont_Coord(x), Bitfont_Coord(y), text, len, align,
                           &box);
        const int t = box.x0 - l, o = box.y0 - l, m = box.x1 + l, u = box.y1 + l;
        if (KVL_PAGE_OUTPUT) {
            // The upper half of the flags picks the shape, 1 being the octagon. Its corners are
            // cut by exactly the margin, so the slanted edges stay outside the measured text box.
            if ((flags >> 16) == 1) {
                const int xs[8] = {m - l, t + l, t, t, t + l, m - l, m, m};
                const int ys[8] = {o, o, o + l, u - l, u, u, u - l, o + l};
                Fill_Octagon(pattern, xs, ys, r);
                for (int i = 0; i < 8; ++i) {
                    const int j = i == 0 ? 7 : i - 1;
                    one_pixel_line(xs[j], ys[j], xs[i], ys[i], r);
                }
            } else {
                Raster_Fill_Rect(t, o, m, u, pattern, r);
                one_pixel_line(t, o, m + 1, o, r);
                one_pixel_line(t, u, m + 1, u, r);
                one_pixel_line(t, o, t, u + 1, r);
                one_pixel_line(m, o, m, u + 1, r);
            }
        }
    }
    // Takes the same anchor and alignment as the measuring call above, so the text falls inside
    // the box already painted. The box has to come first, or its fill would cover the text.
    if (len > 0)
        Bitfont_Draw_String_Aligned(font, Bitfont_Coord(x), Bitfont_Coord(y), Bitfont_Coord(x), Bitfont_Coord(y), text, len,
                                    align, Put_Raster_Glyph, r);
}

namespace {
// The leader from the point and the text's anchor beside it.
void leader(int x, int y, int length, int flags, int* tx, int* ty, KVL_RASTER* r) {
    // The text anchor sits at four fifths of the leader: length 10 ends the line at x + 10 and
    // puts the text at x + 8. A direction needs both its axis bit (0x40 or 0x80) and a side bit;
    // otherwise that axis stays at the point.
    const int off = int(0.8 * length);
    int ex = x, ey = y;
    *tx = x, *ty = y;
    if (flags & 0x40) {
        if (flags & 0x01) ex = x + length, *tx = x + off;
        else if (flags & 0x04) ex = x - length, *tx = x - off;
    }
    if (flags & 0x80) {
        if (flags & 0x08) ey = y + length, *ty = y + off;
        else if (flags & 0x20) ey = y - length, *ty = y - off;
    }
    // Only painting depends on page output; the anchor is set in either case, because the callers
    // go on to use it.
    if (KVL_PAGE_OUTPUT) {
        one_pixel_line(x, y, ex, ey, r);
        Raster_Put_Pixel(ex, ey, 1, r);
    }
}
} // namespace

// The alignment comes from the direction alone. From the caller's flags only the upper half, the
// box shape, is kept. The leader is drawn before the box, so a filled box covers the end reaching
// under it.
void Draw_Leader_Label(int x, int y, float size, double margin, float direction,
                       const char* text, int pattern, int flags, const BITFONT* font,
                       KVL_RASTER* r) {
    if (!font || !r) return;
    const int align = Line_Text_Align(direction);
    int tx, ty;
    leader(x, y, Clamp_Coord_Float(font->height * size * 0.7), align, &tx, &ty, r);
    Draw_Bitfont_Text_Box(tx, ty, text, margin, pattern, align | (flags & ~0xFFFF), font, r);
}

void Draw_Number_Label(int x, int y, double value, int format_flags, int w, int d, int p,
                       int pattern, int flags, const BITFONT* font, KVL_RASTER* r) {
    if (!font || !r) return;
    char buffer[NUMBER_TEXT_SIZE];
    const char* text = formatNumber(value, format_flags, w, d, p, buffer);
    // A number without text draws nothing at all, not even its leader.
    if (!text || !*text) return;
    int tx, ty;
    leader(x, y, int(font->height * 0.7), flags, &tx, &ty, r);
    Draw_Bitfont_Text_Box(tx, ty, text, 0.16666666666666666, pattern, flags, font, r);
}

// Uses a margin of one sixth of the font height, so a font 24 high gets 4.
void Draw_Plot_Node_Text(int x, int y, const char* text, int pattern, int flags,
                         const BITFONT* font, KVL_RASTER* r) {
    Draw_Bitfont_Text_Box(x, y, text, 0.16666666666666666, pattern, flags, font, r);
}

void Draw_Plot_Node_Number(int x, int y, long number, int pattern, int flags,
                           const BITFONT* font, KVL_RASTER* r) {
    // Room enough for the longest 64-bit value, 20 characters with its sign, and the closing zero.
    char text[24];
    std::snprintf(text, sizeof text, "%ld", number);
    Draw_Plot_Node_Text(x, y, text, pattern, flags, font, r);
}

void Draw_Text_Centered(int x, int y, const BITFONT* font, const char* text, KVL_RASTER* r) {
    if (!font || !r || !KVL_PAGE_OUTPUT) return;
    const int len = text_length(text), base = y + font->baseline;
    BITFONT_BOX box;
    Bitfont_String_Extent(font, Bitfont_Coord(x), Bitfont_Coord(base), text, len, &box);
    // Moves left by half the measured width, cut to a whole pixel: a width of 31 moves the text by
    // 15.
    Bitfont_Draw_String(font, Bitfont_Coord(x - int((box.x1 - box.x0) * 0.5)), Bitfont_Coord(base), text, len,
                        Put_Raster_Glyph, r);
}

void Draw_Framed_Label(int x, int y, const BITFONT* font, const char* text, int width,
                       KVL_RASTER* r) {
    if (!font || !r || !KVL_PAGE_OUTPUT) return;
    const int transparent = KVL_FILL_TRANSPARENT;
    // The background fill must be opaque here, so the shared setting is saved, cleared and put
    // back at the end. An early return added in between would leave it changed for later drawing.
    KVL_FILL_TRANSPARENT = 0;
    const int len = text_length(text);
    BITFONT_BOX box;
    Bitfont_String_Extent(font, 0, 0, text, len, &box);
    // Measured at the origin, the box is shifted so that its middle lands on the point: an extent
    // from 0 to 30 around x = 100 gives px = 85.
    const int px = x - int((box.x0 + box.x1) * 0.5), py = y - int((box.y0 + box.y1) * 0.5);
    const int mx = Scale_To_Device_Y(10) + Scale_To_Device_Y(width) / 2;
    const int my = Scale_To_Device_X(5) + Scale_To_Device_X(width) / 2;
    const int x1 = px + box.x0 - mx, y1 = py + box.y0 - my;
    const int x2 = px + box.x1 + mx, y2 = py + box.y1 + my;
    Raster_Fill_Rect(x1, y1, x2, y2, 0, r);
    Bitfont_Draw_String(font, Bitfont_Coord(px), Bitfont_Coord(py), text, len, Put_Raster_Glyph, r);
    Draw_Thick_Line(x1, y1, x2, y1, 1, width, r);
    Draw_Thick_Line(x1, y2, x2, y2, 1, width, r);
    Draw_Thick_Line(x1, y1, x1, y2, 1, width, r);
    Draw_Thick_Line(x2, y1, x2, y2, 1, width, r);
    KVL_FILL_TRANSPARENT = transparent;
}

// ---- Stroke texts ---------------------------------------------------------------------------

void Text_Box_Corners(double x1, double y1, double x2, double y2, const char* text, int length,
                      int flags, double* ox, double* oy, double* xs, double* ys) {
    for (int i = 0; i < 4; ++i) xs[i] = ys[i] = 0;
    Stroke_Font_Extent(0, 0, text, length, xs, ys);
    for (int i = 0; i < 4; ++i) ys[i] = -ys[i]; // the module's y points upwards
    // The extent may be slanted, so the limits are taken over all four corners, and after the sign
    // change of y.
    const double xmin = std::min({xs[0], xs[1], xs[2], xs[3]}),
                 xmax = std::max({xs[0], xs[1], xs[2], xs[3]}),
                 ymin = std::min({ys[0], ys[1], ys[2], ys[3]}),
                 ymax = std::max({ys[0], ys[1], ys[2], ys[3]});
    *ox = x1;
    // Without 0x40 the origin is simply x1. For a text from 0 to 40 between 100 and 200, the left
    // bit gives 100, the right bit 160, and neither gives the centred 130.
    if (flags & 0x40)
        *ox = (flags & 0x01) ? x1 - xmin : (flags & 0x04) ? x2 - xmax : (x1 + x2 - (xmin + xmax)) / 2;
    *oy = y1;
    if (flags & 0x80)
        *oy = (flags & 0x08) ? y1 - ymin : (flags & 0x20) ? y2 - ymax : ((y1 + y2) - (ymax + ymin)) / 2;
    // Turns the corners from offsets around the text origin into final positions.
    for (int i = 0; i < 4; ++i) xs[i] += *ox, ys[i] += *oy;
}

// Builds an arc from its two ends and its height h over the chord; the sign of h picks the side.
// The ends must differ and h must not be 0, since both lengths are divisors. Chord (0,0) to (8,0)
// with h = 2 gives radius 64/16 + 1 = 5 and centre (4,3).
void Arc_Geometry(long double x1, long double y1, long double x2, long double y2, long double h,
                  KVL_ARC* arc) {
    const long double length = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    const long double ux = (x2 - x1) / length, uy = (y2 - y1) / length;
    const long double radius = length * length / (8 * h) + h / 2;
    arc->cx = x1 + ux * length / 2 + uy * (h - radius);
    arc->cy = y1 + uy * length / 2 + ux * (radius - h);
    long double a1 = std::atan2(y1 - arc->cy, x1 - arc->cx), a2 = std::atan2(y2 - arc->cy, x2 - arc->cx);
    // atan2 jumps at half a turn, so a full turn is added where needed to make the sweep take the
    // sign of h.
    if (h > 0 && a2 < a1) a2 += 6.283185307179L;
    if (h < 0 && a1 < a2) a1 += 6.283185307179L;
    arc->start = a1;
    arc->sweep = a2 - a1;
    // Keeps the sign of h: a negative height stores a negative radius.
    arc->radius = radius;
    // The factor is 60 steps to a full turn, with at least one step. The example above sweeps
    // about 1.855 radians and gets 17.
    arc->steps = std::max(1, int(std::fabs(double(arc->sweep)) * 9.549296585514611));
}
