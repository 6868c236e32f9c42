// #SHOWGRAFIC: the block of graphic records, the loop that reads them and
// the table of their 76 opcodes. A record is one opcode and its operands;
// operands may continue on the following lines, and whatever follows the
// last operand on its line is skipped. A handler that cannot read its
// operands ends the block. While a conditional section is skipped the
// handlers read their operands and change nothing.
#include "kvl/graphic.h"
#include "kvl/stroke.h"
#include "scan.h"

#include "kvloutput/bitfonts.h"
#include "kvloutput/geometry.h"
#include "kvlraster/draw.h"
#include "kvlraster/shapes.h"
#include "kvlraster/state.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

enum { TEXT_SIZE = 301, NAME_SIZE = 101 };

bool num(FILE* f, float& v) { return Kvl_Scan_Float(f, &v); }
// The overload follows the type of the variable, so declaring an operand as int or float decides
// how it is read.
bool num(FILE* f, int& v) { return Kvl_Scan_Int(f, &v); }
// An integer that may be written in hexadecimal or octal.
bool any_int(FILE* f, int& v) { return std::fscanf(f, " %i", &v) == 1; }
bool floats(FILE* f, float* v, int n) {
    for (int i = 0; i < n; ++i)
        if (!num(f, v[i])) return false;
    return true;
}

bool run() { return !KVL_SKIP; }
// Colour records act only on colour output. On monochrome output they still read their operands,
// as in a skipped section.
bool colour_run() { return run() && KVL_GRAPHIC_COLOR; }

float cm_to_pixels() { return float(KVL_DEVICE_RES_Y * 0.39370078740157477); }

const BITFONT* current_font() {
    // The index is checked here, so a non-null result also means that g.bit_font may be used for
    // KVL_INDEX_FONT_TABLE.
    const int i = KVL_GSTATE.bit_font;
    return i >= 0 && i < KVL_FONT_INDICES ? KVL_FONT_TABLE[i] : nullptr;
}

void bit_box_margin() {
    const BITFONT* font = current_font();
    const int h = font ? font->height : 0;
    // The margin is a percentage of the font height, cut to whole pixels, plus 1: height 40 and
    // margin 10 give 5. It has to be worked out again whenever the font or the percentage changes,
    // as opcodes 7 and 23 do.
    KVL_GSTATE.bit_box_margin = int(h * (KVL_GSTATE.text_box_margin * 0.01) + 1);
}

// The distance in raster pixels of a length in block units along y.
int block_length(float v) {
    // Both ends are mapped and the distance is taken between them, so a shift cancels out and a
    // turned axis still gives the right length: offsets of 3 and 4 make 5. The result is cut to
    // whole pixels.
    int x0, y0, x1, y1;
    Map_Graphic_Point(0, 0, &x0, &y0);
    Map_Graphic_Point(0, v, &x1, &y1);
    return int(std::hypot(double(x1) - x0, double(y1) - y0));
}

void frame_box(int x0, int y0, int x1, int y1, KVL_RASTER* r) {
    Draw_Styled_Line(x0, y0, x1, y0, r);
    Draw_Styled_Line(x1, y0, x1, y1, r);
    Draw_Styled_Line(x1, y1, x0, y1, r);
    Draw_Styled_Line(x0, y1, x0, y0, r);
}

int set_fill_flags(int f) {
    // Only bits 0x01 and 0x10 are replaced; the other text flags keep their values. With f = 0x21
    // bit 0x01 is set, 0x10 is cleared and 0x20 is ignored.
    Unpack_Text_Flags((Pack_Text_Flags() & ~0x11) | (f & 0x11));
    return 1;
}

// ---- Opcodes ------------------------------------------------------------------------

int op_end(FILE*, KVL_RASTER*) { return 0; }

int op_line(FILE* f, KVL_RASTER* r) {
    float v[4];
    if (!floats(f, v, 4)) return 0;
    if (run()) {
        int x1, y1, x2, y2;
        Map_Graphic_Point(v[0], v[1], &x1, &y1);
        Map_Graphic_Point(v[2], v[3], &x2, &y2);
        Draw_Styled_Line(x1, y1, x2, y2, r);
    }
    return 1;
}

// Texts at a point (2, 66) and in a box (9, 67) in the current bit font;
// 66 and 67 with the in-line escapes and the font's companion.
int text_at_point(FILE* f, KVL_RASTER* r, bool attributes) {
    float x, y;
    char text[TEXT_SIZE];
    if (!num(f, x) || !num(f, y) || !Read_Delimited_String(f, text, sizeof text)) return 0;
    const BITFONT* font = current_font();
    // Without a font nothing can be measured or drawn, yet the operands were read, so the block
    // goes on.
    if (!run() || !font) return 1;
    const KVL_GRAPHIC_STATE& g = KVL_GSTATE;
    const BITFONT* second = KVL_INDEX_FONT_TABLE[g.bit_font];
    int px, py;
    Map_Graphic_Point(x, y, &px, &py);
    px = Bitfont_Coord(px), py = Bitfont_Coord(py);
    const int len = int(std::strlen(text));
    if (g.text_box) {
        int x0, y0, x1, y1;
        // The box must be measured the same way the text is drawn below: with escapes and the
        // companion font for 66, plainly for 2.
        if (attributes) {
            KVL_TEXT_BOX box;
            Text_Extent(font, second, px, py, text, len, 0, &box);
            x0 = box.left, y0 = box.top, x1 = box.right, y1 = box.bottom;
        } else {
            BITFONT_BOX box;
            Bitfont_String_Extent(font, px, py, text, len, &box);
            x0 = box.x0, y0 = box.y0, x1 = box.x1, y1 = box.y1;
        }
        const int m = g.bit_box_margin;
        x0 -= m, y0 -= m, x1 += m, y1 += m;
        if (KVL_PAGE_OUTPUT) Raster_Fill_Rect(x0, y0, x1, y1, g.fill_pattern, r);
        if (g.frame) frame_box(x0, y0, x1, y1, r);
    }
    // The test comes after the box, so an empty text still shows its box.
    if (len == 0 || !KVL_PAGE_OUTPUT) return 1;
    if (attributes) Raster_Draw_Text(font, second, px, py, text, len, r, 0);
    else Bitfont_Draw_String(font, px, py, text, len, Put_Raster_Glyph, r);
    return 1;
}

int text_in_box(FILE* f, KVL_RASTER* r, bool attributes) {
    float v[4];
    int flags;
    char text[TEXT_SIZE];
    if (!floats(f, v, 4) || !any_int(f, flags) || !Read_Delimited_String(f, text, sizeof text))
        return 0;
    const BITFONT* font = current_font();
    if (!run() || !font) return 1;
    const KVL_GRAPHIC_STATE& g = KVL_GSTATE;
    const BITFONT* second = KVL_INDEX_FONT_TABLE[g.bit_font];
    // The low 16 bits hold the alignment and the high bits the shape of the box: 0x10041 means
    // alignment 0x41 with cut corners.
    const int align = flags & 0xFFFF, len = int(std::strlen(text));
    int ax, ay, bx, by;
    Map_Graphic_Point(v[0], v[1], &ax, &ay);
    Map_Graphic_Point(v[2], v[3], &bx, &by);
    // y grows upwards in block units: the box is taken corner-free.
    if (ax > bx) std::swap(ax, bx);
    if (ay > by) std::swap(ay, by);
    ax = Bitfont_Coord(ax), ay = Bitfont_Coord(ay), bx = Bitfont_Coord(bx), by = Bitfont_Coord(by);
    const int m = g.bit_box_margin;
    if (g.text_box && m != 0) {
        // The drawn box is later grown by m on each side. For text aligned to an edge the whole
        // target is first moved by m, so that the growth does not cross that edge. Each test needs
        // both of its bits; other alignments are not moved.
        int dx = 0, dy = 0;
        if ((align & 0x41) == 0x41) dx = m;
        else if ((align & 0x44) == 0x44) dx = -m;
        if ((align & 0x88) == 0x88) dy = m;
        else if ((align & 0xA0) == 0xA0) dy = -m;
        ax += dx, bx += dx, ay += dy, by += dy;
    }
    BITFONT_BOX box{};
    if (attributes) {
        KVL_TEXT_BOX extent;
        Text_Extent(font, second, 0, 0, text, len, 0, &extent);
        // Text_Extent measured the text from the point 0, 0, so these values are offsets from the
        // text origin. Bitfont_Rotate_Box turns them into a position in the target box.
        const BITFONT_BOX rel = {0,
                                 0,
                                 short(Bitfont_Coord(extent.left)),
                                 short(Bitfont_Coord(extent.top)),
                                 short(Bitfont_Coord(extent.right)),
                                 short(Bitfont_Coord(extent.bottom)),
                                 short(Bitfont_Coord(extent.x)),
                                 0};
        Bitfont_Rotate_Box(ax, ay, bx, by, align, &rel, &box);
    } else {
        Bitfont_String_Box(font, ax, ay, bx, by, text, len, align, &box);
    }
    if (g.text_box) {
        const int l = box.x0 - m, t = box.y0 - m, rr = box.x1 + m, b = box.y1 + m;
        if ((flags >> 16) == 1) {
            // The eight corners run round the box from the top right, each corner cut by m: with l
            // 10, rr 100 and m 5 the top edge goes from 95 to 15. Both arrays must keep the same
            // order.
            const int xs[8] = {rr - m, l + m, l, l, l + m, rr - m, rr, rr};
            const int ys[8] = {t, t, t + m, b - m, b, b, b - m, t + m};
            Fill_Octagon(g.fill_pattern, xs, ys, r);
            for (int i = 0; i < 8; ++i) {
                // Each edge starts at the corner before; for i = 0 that is corner 7, which closes
                // the outline. This outline does not depend on g.frame.
                const int j = i == 0 ? 7 : i - 1;
                Draw_Styled_Line(xs[j], ys[j], xs[i], ys[i], r);
            }
        } else {
            if (KVL_PAGE_OUTPUT) Raster_Fill_Rect(l, t, rr, b, g.fill_pattern, r);
            if (g.frame) frame_box(l, t, rr, b, r);
        }
    }
    if (len == 0 || !KVL_PAGE_OUTPUT) return 1;
    if (attributes) {
        // With flags 0 the text starts at the mapped corner of the box; otherwise it starts at the
        // origin worked out by Bitfont_Rotate_Box.
        const int px = flags ? box.ox : ax, py = flags ? box.oy : ay;
        Raster_Draw_Text(font, second, px, py, text, len, r, 0);
    } else {
        // Takes the target box and aligns by itself, so it needs the same corners and alignment as
        // Bitfont_String_Box above, or text and box would part.
        Bitfont_Draw_String_Aligned(font, ax, ay, bx, by, text, len, align, Put_Raster_Glyph, r);
    }
    return 1;
}

int op_text(FILE* f, KVL_RASTER* r) { return text_at_point(f, r, false); }
int op_text_attributes(FILE* f, KVL_RASTER* r) { return text_at_point(f, r, true); }
int op_text_box(FILE* f, KVL_RASTER* r) { return text_in_box(f, r, false); }
int op_text_box_attributes(FILE* f, KVL_RASTER* r) { return text_in_box(f, r, true); }

// Stroke texts at a point (3) and in a box (10): an optional filled box
// grown by the text box margin and framed, then the strokes.
void stroke_text(double x1, double y1, double x2, double y2, int flags, const char* text,
                 KVL_RASTER* r) {
    // Must come before the measuring and drawing calls, which work with the stroke fonts.
    Ensure_Stroke_Fonts();
    const int len = int(std::strlen(text));
    double ox, oy, xs[4], ys[4];
    Text_Box_Corners(x1, y1, x2, y2, text, len, flags, &ox, &oy, xs, ys);
    const KVL_GRAPHIC_STATE& g = KVL_GSTATE;
    if (g.text_box) {
        if (g.text_box_margin != 0) {
            // The margin is a percentage of the stroke height plus 1 pixel: margin 10 at height 40
            // gives 5.
            const double o = g.text_box_margin * g.stroke_height * 0.01 + 1;
            // The offsets turn with the text direction. With dir_cos 1 and dir_minus_sin 0 both
            // equal o, and each corner moves outwards by o in x and in y.
            const double t = o * (g.dir_cos - g.dir_minus_sin), q = o * (g.dir_cos + g.dir_minus_sin);
            xs[0] -= t, ys[0] -= q;
            xs[1] += q, ys[1] -= t;
            xs[2] += t, ys[2] += q;
            xs[3] -= q, ys[3] += t;
        }
        int px[4], py[4];
        for (int i = 0; i < 4; ++i) px[i] = Clamp_Coord_Float(xs[i]), py[i] = Clamp_Coord_Float(ys[i]);
        // The box may stand at an angle, so it is filled as two triangles that share the diagonal
        // from corner 0 to corner 2.
        Fill_Triangle(px[0], py[0], px[1], py[1], px[2], py[2], g.fill_pattern, r);
        Fill_Triangle(px[2], py[2], px[3], py[3], px[0], py[0], g.fill_pattern, r);
        if (g.frame)
            for (int i = 0; i < 4; ++i)
                Draw_Styled_Line(px[i], py[i], px[(i + 1) % 4], py[(i + 1) % 4], r);
    }
    // Depends on the origin just found for this text, so it has to be set anew before each
    // drawing.
    Set_Stroke_Mirror(2 * oy);
    Draw_Stroke_Font(ox, oy, text, len);
}

int op_stroke_text(FILE* f, KVL_RASTER* r) {
    float x, y;
    char text[TEXT_SIZE];
    if (!num(f, x) || !num(f, y) || !Read_Delimited_String(f, text, sizeof text)) return 0;
    if (!run()) return 1;
    int px, py;
    Map_Graphic_Point(x, y, &px, &py);
    // A text at a point is a box whose corners coincide, with alignment flags 0.
    stroke_text(px, py, px, py, 0, text, r);
    return 1;
}

int op_stroke_text_box(FILE* f, KVL_RASTER* r) {
    float v[4];
    int flags;
    char text[TEXT_SIZE];
    if (!floats(f, v, 4) || !any_int(f, flags) || !Read_Delimited_String(f, text, sizeof text))
        return 0;
    if (!run()) return 1;
    int ax, ay, bx, by;
    Map_Graphic_Point(v[0], v[1], &ax, &ay);
    Map_Graphic_Point(v[2], v[3], &bx, &by);
    // y grows upwards in block units: the box is taken corner-free.
    if (ax > bx) std::swap(ax, bx);
    if (ay > by) std::swap(ay, by);
    stroke_text(ax, ay, bx, by, flags, text, r);
    return 1;
}

int op_polygon(FILE* f, KVL_RASTER* r) {
    int n;
    if (!num(f, n)) return 0;
    int fixed_x[100], fixed_y[100];
    std::vector<int> xs, ys;
    int* px = fixed_x;
    int* py = fixed_y;
    // Up to 100 corners fit in the fixed arrays. Larger polygons use the vectors, which free
    // themselves on each return, also when a coordinate cannot be read.
    if (n > 100) {
        xs.resize(size_t(n));
        ys.resize(size_t(n));
        px = xs.data();
        py = ys.data();
    }
    for (int i = 0; i < n; ++i) {
        float x, y;
        if (!num(f, x) || !num(f, y)) return 0;
        Map_Graphic_Point(x, y, &px[i], &py[i]);
    }
    // A count below 2, negative ones included, draws nothing and the block goes on. Two points
    // give no area, only a line when the frame is on.
    if (!run() || n < 2) return 1;
    if (n >= 3) Fill_Polygon(n, KVL_GSTATE.fill_pattern, px, py, r);
    if (KVL_GSTATE.frame) {
        Draw_Styled_Line(px[n - 1], py[n - 1], px[0], py[0], r);
        for (int i = 1; i < n; ++i) Draw_Styled_Line(px[i - 1], py[i - 1], px[i], py[i], r);
    }
    return 1;
}

int op_arc(FILE* f, KVL_RASTER* r) {
    float v[5];
    if (!floats(f, v, 5)) return 0;
    if (!run() || !KVL_PAGE_OUTPUT) return 1;
    const long double x1 = v[0], y1 = v[1], x2 = v[2], y2 = v[3], h = v[4];
    int sx, sy;
    Map_Graphic_Point(v[0], v[1], &sx, &sy);
    const long double length = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    // Without a height or a chord there is no circle to work out, so the record becomes a straight
    // line between its end points.
    if (h == 0 || length == 0) {
        int ex, ey;
        Map_Graphic_Point(v[2], v[3], &ex, &ey);
        Draw_Styled_Line(sx, sy, ex, ey, r);
        return 1;
    }
    KVL_ARC arc;
    Arc_Geometry(x1, y1, x2, y2, h, &arc);
    const long double cx = arc.cx, cy = arc.cy, a1 = arc.start, sweep = arc.sweep, radius = arc.radius;
    const int n = arc.steps;
    // The sign of the radius is dropped here; the sense of rotation comes from the sign of the
    // sweep.
    const long double rad = std::fabs(radius);
    for (int i = 1; i <= n; ++i) {
        // Each angle is worked out from the start, so rounding errors do not add up. With 4 steps
        // and a sweep of 2 the offsets are 0.5, 1, 1.5 and 2, and the last step meets the end of
        // the arc.
        const long double a = a1 + i * sweep / n;
        int px, py;
        // Points are worked out in block units and mapped one by one, so a scaled or turned
        // transformation bends the arc correctly.
        Map_Graphic_Point(float(cx + rad * std::cos(a)), float(cy + rad * std::sin(a)), &px, &py);
        Draw_Styled_Line(sx, sy, px, py, r);
        // The next piece starts at the pixel where this one ended, which leaves no gaps through
        // rounding.
        sx = px, sy = py;
    }
    return 1;
}

int op_rectangle(FILE* f, KVL_RASTER* r) {
    float v[4];
    if (!floats(f, v, 4)) return 0;
    if (!run()) return 1;
    int x1, y1, x2, y2;
    Map_Graphic_Point(v[0], v[1], &x1, &y1);
    Map_Graphic_Point(v[2], v[3], &x2, &y2);
    if (KVL_PAGE_OUTPUT && x1 <= x2 && y1 <= y2) {
        // The fill is clipped to the raster before the spans are drawn: y1 = -5 starts at row 0,
        // and the last row is height - 1. The frame below uses the unclipped corners.
        const int top = std::max(y1, 0), bottom = std::min(y2, r->height - 1);
        const int left = std::max(x1, 0), right = std::min(x2, r->width - 1);
        if (left <= right)
            for (int y = top; y <= bottom; ++y)
                Raster_Fill_Span(left, right, y, KVL_GSTATE.fill_pattern, r);
    }
    if (KVL_GSTATE.frame) {
        Draw_Styled_Line(x1, y1, x2, y1, r);
        Draw_Styled_Line(x2, y1, x2, y2, r);
        Draw_Styled_Line(x2, y2, x1, y2, r);
        Draw_Styled_Line(x1, y2, x1, y1, r);
    }
    return 1;
}

// ---- Line settings ---------------------------------------------------------------------

int op_width(FILE* f, KVL_RASTER*) {
    int n;
    if (!num(f, n)) return 0;
    if (run()) KVL_GSTATE.line_width = n > 0 ? n : 1;
    return 1;
}

int op_width_block(FILE* f, KVL_RASTER*) {
    float w;
    if (!num(f, w)) return 0;
    if (!run()) return 1;
    const int distance = block_length(w);
    // The state holds line widths in 1/300 inch: 20 pixels on a device of 600 give 10. A
    // resolution of 0 would divide by zero and is taken as width 0, which becomes 1.
    const int n = KVL_DEVICE_RES_X ? distance * 300 / KVL_DEVICE_RES_X : 0;
    KVL_GSTATE.line_width = n > 0 ? n : 1;
    return 1;
}

int op_width_cm(FILE* f, KVL_RASTER*) {
    float w;
    if (!num(f, w)) return 0;
    if (!run()) return 1;
    // 118.11 is 300 / 2.54, so centimetres become 1/300 inch: 0.1 cm gives 11. The limit of one
    // million keeps a huge value within the range of int.
    const double n = std::trunc(w * 118.11023622047243);
    KVL_GSTATE.line_width = n > 0 ? int(std::min(n, 1.0e6)) : 1;
    return 1;
}

// Line styles 36 (device pixels), 37 (block units) and 38 (cm).
int dash_style(FILE* f, float factor) {
    int n;
    // `lengths` has room for 10, so any other count ends the block before a length is read.
    if (!num(f, n) || n < 0 || n > 10) return 0;
    float lengths[10], phase;
    if (!floats(f, lengths, n) || !num(f, phase)) return 0;
    if (!run()) return 1;
    KVL_GRAPHIC_STATE& g = KVL_GSTATE;
    // A new pattern starts at its beginning with the pen down, whatever the old one had reached.
    g.dash_index = 0, g.pen_down = 1, g.dash_rest = 0, g.dash_count = 0;
    // Lengths of zero or less are left out: 4, 0, 2 is stored as 4, 2. The stored count can
    // therefore be smaller than n.
    for (int i = 0; i < n; ++i)
        if (lengths[i] * factor > 0) g.dashes[g.dash_count++] = lengths[i] * factor;
    // With no length stored there is no pattern to move along, so the phase is read but not
    // applied.
    if (g.dash_count) Advance_Dash_Phase(phase * factor);
    return 1;
}
int op_dash(FILE* f, KVL_RASTER*) { return dash_style(f, 1); }
int op_dash_block(FILE* f, KVL_RASTER*) { return dash_style(f, Block_Unit_Factor()); }
int op_dash_cm(FILE* f, KVL_RASTER*) { return dash_style(f, cm_to_pixels()); }

int dash_phase(FILE* f, float factor) {
    float p;
    if (!num(f, p)) return 0;
    // Moves within the present pattern; the lengths set by 36 to 38 stay as they are.
    if (run()) Advance_Dash_Phase(p * factor);
    return 1;
}
int op_phase(FILE* f, KVL_RASTER*) { return dash_phase(f, 1); }
int op_phase_block(FILE* f, KVL_RASTER*) { return dash_phase(f, Block_Unit_Factor()); }
int op_phase_cm(FILE* f, KVL_RASTER*) { return dash_phase(f, cm_to_pixels()); }

int op_line_grey(FILE* f, KVL_RASTER*) {
    float g;
    if (!num(f, g)) return 0;
    if (run()) KVL_GSTATE.line_pattern = Grey_Pattern(g);
    return 1;
}

// Contour lines through a triangle (45) or a quadrilateral (73).
int contour_lines(FILE* f, KVL_RASTER* r, int corners) {
    // Room for four corners and, at index 4, the centre of a quadrilateral.
    float xs[5], ys[5], vs[5];
    for (int i = 0; i < corners; ++i) {
        float x, y;
        if (!num(f, x) || !num(f, y) || !num(f, vs[i])) return 0;
        int px, py;
        Map_Graphic_Point(x, y, &px, &py);
        xs[i] = float(px + 0.1), ys[i] = float(py + 0.1);
    }
    float step;
    if (!num(f, step)) return 0;
    if (!run()) return 1;
    const KVL_CONTOUR_LINES lines = {0.0f, step, r};
    if (corners == 3) {
        Trace_Isolines_In_Triangle(xs, ys, vs, &lines);
        return 1;
    }
    xs[4] = (xs[0] + xs[1] + xs[2] + xs[3]) / 4;
    ys[4] = (ys[0] + ys[1] + ys[2] + ys[3]) / 4;
    vs[4] = (vs[0] + vs[1] + vs[2] + vs[3]) / 4;
    // Each pair is one side of the quadrilateral. Joined with the centre, {3, 0} gives the
    // triangle of centre, corner 3 and corner 0. Splitting at the centre favours neither diagonal.
    static const int tri[4][2] = {{3, 0}, {0, 1}, {1, 2}, {2, 3}};
    for (const auto& t : tri) {
        const float tx[3] = {xs[4], xs[t[0]], xs[t[1]]}, ty[3] = {ys[4], ys[t[0]], ys[t[1]]};
        const float tv[3] = {vs[4], vs[t[0]], vs[t[1]]};
        Trace_Isolines_In_Triangle(tx, ty, tv, &lines);
    }
    return 1;
}
int op_contour_triangle(FILE* f, KVL_RASTER* r) { return contour_lines(f, r, 3); }
int op_contour_quad(FILE* f, KVL_RASTER* r) { return contour_lines(f, r, 4); }

// Contour fills: the corners go through the transformation only; the
// fill maps them to the raster. A quadrilateral is four triangles round
// its centre.
bool contour_corners(FILE* f, float (*c)[3], int n) {
    for (int i = 0; i < n; ++i) {
        if (!floats(f, c[i], 3)) return false;
        const KVL_GRAPHIC_TRANSFORM& t = KVL_TRANSFORM;
        if (!t.off) {
            // x and y are copied first, because c[i][0] is overwritten before the second line
            // needs the old x. The third number is the value at the corner and is not transformed.
            const float x = c[i][0], y = c[i][1];
            c[i][0] = t.a * x + t.b * y + t.c;
            c[i][1] = t.d * x + t.e * y + t.f;
        }
    }
    return true;
}
int op_contour_fill_triangle(FILE* f, KVL_RASTER* r) {
    float c[3][3];
    if (!contour_corners(f, c, 3)) return 0;
    if (run()) Fill_Contour_Triangle(c[0], c[1], c[2], r);
    return 1;
}
int op_contour_fill_quad(FILE* f, KVL_RASTER* r) {
    float c[4][3];
    if (!contour_corners(f, c, 4)) return 0;
    if (!run()) return 1;
    float m[3];
    // Averages x, y and the value alike, so the centre carries the mean of the four corner values.
    for (int j = 0; j < 3; ++j) m[j] = (c[0][j] + c[1][j] + c[2][j] + c[3][j]) / 4;
    static const int tri[4][2] = {{3, 0}, {0, 1}, {1, 2}, {2, 3}};
    for (const auto& t : tri) Fill_Contour_Triangle(m, c[t[0]], c[t[1]], r);
    return 1;
}
// The last argument tells the reader to skip: it still has to take the operands from the stream,
// or the next opcode would be read from the middle of the list.
int op_contour_levels(FILE* f, KVL_RASTER*) { return Read_Contour_Levels(f, 1, !run()); }
int op_contour_range(FILE* f, KVL_RASTER*) { return Read_Contour_Levels(f, 0, !run()); }
int op_contour_colours(FILE* f, KVL_RASTER*) {
    int kind;
    if (!num(f, kind)) return 0;
    return Read_Contour_Colours(f, kind, !colour_run());
}

// ---- Text settings -------------------------------------------------------------------------

int op_bit_font(FILE* f, KVL_RASTER*) {
    int n;
    if (!num(f, n)) return 0;
    if (!run()) return 1;
    // An index out of range falls back to font 0. The margin follows because it depends on the
    // font height.
    KVL_GSTATE.bit_font = n >= 0 && n < KVL_FONT_INDICES ? n : 0;
    bit_box_margin();
    return 1;
}

int op_text_box_flag(FILE* f, KVL_RASTER*) {
    int b, m;
    if (!num(f, b) || !num(f, m)) return 0;
    if (!run()) return 1;
    KVL_GSTATE.text_box = b != 0;
    KVL_GSTATE.text_box_margin = m;
    bit_box_margin();
    return 1;
}

int op_stroke_family(FILE* f, KVL_RASTER*) {
    int n;
    if (!num(f, n)) return 0;
    if (!run()) return 1;
    Ensure_Stroke_Fonts();
    KVL_GSTATE.stroke_family = n;
    Select_Stroke_Family(n);
    return 1;
}

// A family by the beginning of its name; no match (or no families) ends
// the block, and the family number in the state stays as it was.
int op_stroke_family_name(FILE* f, KVL_RASTER*) {
    char name[NAME_SIZE];
    // An empty name is refused, since comparing zero characters would match the first family.
    if (!Read_Delimited_String(f, name, sizeof name) || !name[0]) return 0;
    if (!run()) return 1;
    Ensure_Stroke_Fonts();
    const size_t len = std::strlen(name);
    for (int i = 0; i < Stroke_Family_Count(); ++i) {
        const char* family = Stroke_Family_Name(i);
        // Only the given length is compared and the first match wins, so a short beginning picks
        // the family with the lowest number.
        if (family && std::strncmp(family, name, len) == 0) {
            Select_Stroke_Family(i);
            return 1;
        }
    }
    return 0;
}

// Stroke height (and pen width, optional, on the same line) in base
// pixels (11), block units (12) or cm (13).
int stroke_height(FILE* f, int unit) {
    float h;
    if (!num(f, h)) return 0;
    char rest[101] = "";
    // Reads up to the line end but leaves it in the stream. If nothing follows the height the scan
    // fails, and `rest` is set empty.
    if (std::fscanf(f, "%100[^\n]", rest) != 1) rest[0] = 0;
    float p = 0;
    // The optional pen width is looked for in the saved line only. Scanning the stream would go on
    // to the next line and swallow its opcode.
    const bool pen_given = std::sscanf(rest, " %f", &p) == 1;
    if (!run()) return 1;
    Ensure_Stroke_Fonts();
    // Each unit is first turned into base pixels, cut to a whole number, and then scaled to the
    // device. For cm the base is 300 per inch.
    auto device = [unit](float v) {
        if (unit == 11) return Scale_To_Device_X(int(v));
        if (unit == 12) return Scale_To_Device_X(block_length(v));
        return Scale_To_Device_X(int(v * 118.11023622047243));
    };
    KVL_GRAPHIC_STATE& g = KVL_GSTATE;
    g.stroke_height = float(device(h));
    Set_Stroke_Height(g.stroke_height);
    const int pen = pen_given ? device(p) : 0;
    if (pen > 0) {
        g.stroke_pen = pen;
    } else {
        // Without a usable pen width the pen is a twelfth of the height, at least 1: height 48
        // gives 4, height 6 gives 1.
        const int w = int(g.stroke_height * 0.083333336f);
        g.stroke_pen = w < 1 ? 1 : w;
    }
    return 1;
}
int op_stroke_height(FILE* f, KVL_RASTER*) { return stroke_height(f, 11); }
int op_stroke_height_block(FILE* f, KVL_RASTER*) { return stroke_height(f, 12); }
int op_stroke_height_cm(FILE* f, KVL_RASTER*) { return stroke_height(f, 13); }

int op_direction(FILE* f, KVL_RASTER*) {
    float d, s;
    if (!num(f, d) || !num(f, s)) return 0;
    if (!run()) return 1;
    Ensure_Stroke_Fonts();
    KVL_GSTATE.direction = float(d * 0.017453292519943295);
    KVL_GSTATE.slant = float(s * 0.017453292519943295);
    // Called after the new angle is stored, so that whatever depends on the direction is brought
    // up to date from the new value.
    Text_Direction_Changed();
    Set_Stroke_Slant(KVL_GSTATE.slant);
    return 1;
}

int op_width_factor(FILE* f, KVL_RASTER*) {
    float v;
    if (!num(f, v)) return 0;
    if (run()) Ensure_Stroke_Fonts(), Set_Stroke_Width_Factor(v);
    return 1;
}

int op_spacing(FILE* f, KVL_RASTER*) {
    float v;
    if (!num(f, v)) return 0;
    if (run()) Ensure_Stroke_Fonts(), Set_Stroke_Spacing(v);
    return 1;
}

int op_ignored_int(FILE* f, KVL_RASTER*) {
    int v;
    // The number is read only to keep the stream in step; it changes nothing. A missing number
    // still ends the block.
    return num(f, v);
}

int op_leader_label(FILE* f, KVL_RASTER* r) {
    float v[6];
    int frame;
    char text[TEXT_SIZE];
    if (!floats(f, v, 6) || !any_int(f, frame) || !Read_Delimited_String(f, text, sizeof text))
        return 0;
    if (!run()) return 1;
    float direction = v[4];
    // A mirrored axis reverses the sense of rotation. Each test flips the sign once, so with sx
    // below 0 and sy above 0 the two cancel out.
    if (KVL_MAPPING.sx < 0) direction = -direction;
    if (KVL_MAPPING.sy > 0) direction = -direction;
    int px, py;
    Map_Graphic_Point(v[0], v[1], &px, &py);
    // The frame kind moves to the high 16 bits, where text_in_box also keeps the shape of its box.
    Draw_Leader_Label(px, py, v[2], v[3], direction, text, Grey_Pattern(v[5]), frame << 16,
                      current_font(), r);
    return 1;
}

// ---- Fill settings ------------------------------------------------------------------

int op_fill_pattern(FILE* f, KVL_RASTER*) {
    int n;
    if (!num(f, n)) return 0;
    // Patterns run from 0 to 75; any other number selects 55. Opcodes 48, 62 and 65 set the same
    // field, so the last one counts.
    if (run()) KVL_GSTATE.fill_pattern = n >= 0 && n <= 75 ? n : 55;
    return 1;
}

int op_frame(FILE* f, KVL_RASTER*) {
    int n;
    if (!num(f, n)) return 0;
    if (run()) KVL_GSTATE.frame = n;
    return 1;
}

int op_fill_flags(FILE* f, KVL_RASTER*) {
    int n;
    if (!any_int(f, n)) return 0;
    if (run()) set_fill_flags(n);
    return 1;
}

int op_fill_grey(FILE* f, KVL_RASTER*) {
    float g;
    if (!num(f, g)) return 0;
    if (run()) KVL_GSTATE.fill_pattern = Grey_Pattern(g);
    return 1;
}

int op_define_pattern(FILE* f, KVL_RASTER*) {
    int n, rows;
    if (!num(f, n) || !num(f, rows)) return 0;
    // Patterns defined by the user take the places from 65: n = 3 is stored as 68, and n outside 0
    // to 10 goes to 75. op_user_pattern must use the same rule to find them again.
    const int pattern = n >= 0 && n <= 10 ? 65 + n : 75;
    // Limits the rows to the size of `bytes`. A negative count reads nothing and is passed on as
    // 0.
    rows = std::min(rows, int(KVL_PATTERN_ROWS));
    unsigned char bytes[KVL_PATTERN_ROWS];
    for (int i = 0; i < rows; ++i) {
        int v;
        if (!any_int(f, v)) return 0;
        bytes[i] = static_cast<unsigned char>(v & 0xFF);
    }
    if (run()) Define_Fill_Pattern(pattern, bytes, rows > 0 ? rows : 0);
    return 1;
}

int op_user_pattern(FILE* f, KVL_RASTER*) {
    int n;
    if (!num(f, n)) return 0;
    if (run()) KVL_GSTATE.fill_pattern = n >= 0 && n <= 10 ? 65 + n : 75;
    return 1;
}

// ---- State, colours and conditions --------------------------------------------------

int op_push(FILE*, KVL_RASTER*) {
    // Push and pop are both left out in a skipped section, so a pair inside it keeps the stack
    // balanced.
    if (run()) Push_Graphic_State();
    return 1;
}
int op_pop(FILE*, KVL_RASTER*) {
    if (run()) Pop_Graphic_State();
    return 1;
}
int op_reset(FILE*, KVL_RASTER*) {
    if (run()) Reset_Graphic_State();
    return 1;
}
int op_store(FILE* f, KVL_RASTER*) {
    int n;
    if (!num(f, n)) return 0;
    if (run()) Store_Graphic_State(n);
    return 1;
}
int op_load(FILE* f, KVL_RASTER*) {
    int n;
    if (!num(f, n)) return 0;
    if (run()) Load_Graphic_State(n);
    return 1;
}

int op_foreground(FILE* f, KVL_RASTER* r) {
    int c[3];
    if (!num(f, c[0]) || !num(f, c[1]) || !num(f, c[2])) return 0;
    if (colour_run()) Raster_Set_Fg_Color(r, c[0], c[1], c[2]);
    return 1;
}
int op_background(FILE* f, KVL_RASTER* r) {
    int c[3];
    if (!num(f, c[0]) || !num(f, c[1]) || !num(f, c[2])) return 0;
    if (colour_run()) Raster_Set_Bg_Color(r, c[0], c[1], c[2]);
    return 1;
}
int op_push_colours(FILE*, KVL_RASTER* r) {
    // Tests for colour as op_pop_colours does, so on monochrome output neither one touches the
    // colour stack.
    if (colour_run()) Push_Colors(r);
    return 1;
}
int op_pop_colours(FILE*, KVL_RASTER* r) {
    if (colour_run()) Pop_Colors(r);
    return 1;
}
int op_start_colours(FILE*, KVL_RASTER* r) {
    if (colour_run()) Start_Colors(r);
    return 1;
}
int op_store_colours(FILE* f, KVL_RASTER* r) {
    int n;
    if (!num(f, n)) return 0;
    if (colour_run()) Store_Colors(r, n);
    return 1;
}
int op_load_colours(FILE* f, KVL_RASTER* r) {
    int n;
    if (!num(f, n)) return 0;
    if (colour_run()) Load_Colors(r, n);
    return 1;
}

int op_scheme(FILE* f, KVL_RASTER* r) {
    // A bit in `flags` keeps a setting as it is: 1 the fill pattern, 2 the foreground, 4 the
    // background. Scheme 8 with flags 5 changes only the foreground, to red.
    struct Scheme {
        int flags, mono, colour, fg[3], bg[3];
    };
    static const Scheme schemes[12] = {
        {0, 55, 55, {0, 0, 0}, {255, 255, 250}},      {0, 59, 63, {100, 100, 85}, {255, 255, 255}},
        {0, 56, 61, {255, 0, 0}, {255, 255, 255}},    {0, 57, 62, {255, 100, 100}, {255, 255, 255}},
        {0, 58, 62, {100, 100, 255}, {255, 255, 255}}, {0, 59, 61, {0, 0, 255}, {255, 255, 255}},
        {1, 0, 0, {0, 0, 0}, {255, 255, 100}},        {0, 2, 62, {200, 200, 200}, {255, 255, 255}},
        {5, 0, 0, {255, 0, 0}, {255, 255, 255}},      {5, 0, 0, {0, 0, 255}, {255, 255, 255}},
        {5, 0, 0, {0, 100, 0}, {255, 255, 255}},      {4, 19, 55, {0, 0, 255}, {255, 255, 255}},
    };
    int n;
    if (!num(f, n)) return 0;
    if (!run() || n < 0 || n > 11) return 1;
    const Scheme& s = schemes[n];
    // On monochrome output a scheme comes down to its pattern: scheme 1 selects 59 there and 63 in
    // colour.
    if (!KVL_GRAPHIC_COLOR) {
        if (!(s.flags & 1)) KVL_GSTATE.fill_pattern = s.mono;
        return 1;
    }
    if (!(s.flags & 1)) KVL_GSTATE.fill_pattern = s.colour >= 0 && s.colour <= 75 ? s.colour : 55;
    if (!(s.flags & 2)) Raster_Set_Fg_Color(r, s.fg[0], s.fg[1], s.fg[2]);
    if (!(s.flags & 4)) Raster_Set_Bg_Color(r, s.bg[0], s.bg[1], s.bg[2]);
    return 1;
}

int op_if(FILE* f, KVL_RASTER*) {
    int kind, value;
    if (!num(f, kind) || !num(f, value)) return 0;
    // There is no run() test here or in else and endif. The conditions must also be followed
    // inside a skipped section, or an inner endif would be taken for the outer one.
    Condition_If(kind, value);
    return 1;
}
int op_else(FILE*, KVL_RASTER*) {
    Condition_Else();
    return 1;
}
int op_endif(FILE*, KVL_RASTER*) {
    Condition_End();
    return 1;
}
int op_if_colour(FILE*, KVL_RASTER*) {
    Condition_If_Colour();
    return 1;
}

// ---- Transformation ------------------------------------------------------------------------

int op_transform_off(FILE*, KVL_RASTER*) {
    // Sets only the flag; the coefficients stay in place. contour_corners looks at the same flag.
    if (run()) KVL_TRANSFORM.off = 1;
    return 1;
}
int op_transform_push(FILE*, KVL_RASTER*) {
    if (run()) Push_Transform();
    return 1;
}
int op_transform_pop(FILE*, KVL_RASTER*) {
    if (run()) Pop_Transform();
    return 1;
}
int op_transform_set(FILE* f, KVL_RASTER*) {
    float v[6];
    if (!floats(f, v, 6)) return 0;
    if (run()) Set_Transform(v[0], v[1], v[2], v[3], v[4], v[5]);
    return 1;
}

} // namespace

// The opcode is the index, so the order is fixed by the record format. The table must be filled to
// KVL_GRAPHIC_OPCODES, because the loop calls an entry without testing it for null.
const KVL_GRAPHIC_OPCODE KVL_GRAPHIC_OPCODE_TABLE[KVL_GRAPHIC_OPCODES] = {
    op_end,                   // 0
    op_line,                  // 1
    op_text,                  // 2
    op_stroke_text,           // 3
    op_width,                 // 4
    op_width_block,           // 5
    op_width_cm,              // 6
    op_bit_font,              // 7
    op_stroke_family,         // 8
    op_text_box,              // 9
    op_stroke_text_box,       // 10
    op_stroke_height,         // 11
    op_stroke_height_block,   // 12
    op_stroke_height_cm,      // 13
    op_direction,             // 14
    op_width_factor,          // 15
    op_spacing,               // 16
    op_ignored_int,           // 17
    op_polygon,               // 18
    op_arc,                   // 19
    op_fill_pattern,          // 20
    op_frame,                 // 21
    op_fill_flags,            // 22
    op_text_box_flag,         // 23
    op_rectangle,             // 24
    op_stroke_family_name,    // 25
    Graphic_Mask_Slot,        // 26
    Graphic_Picture,          // 27
    Graphic_Mask_File,        // 28
    Graphic_Macro_Slot,       // 29
    op_push,                  // 30
    op_pop,                   // 31
    op_reset,                 // 32
    Graphic_Macro_File,       // 33
    Graphic_Mask_Name,        // 34
    Graphic_Macro_Name,       // 35
    op_dash,                  // 36
    op_dash_block,            // 37
    op_dash_cm,               // 38
    op_store,                 // 39
    op_load,                  // 40
    op_phase,                 // 41
    op_phase_block,           // 42
    op_phase_cm,              // 43
    op_line_grey,             // 44
    op_contour_triangle,      // 45
    op_contour_fill_triangle, // 46
    op_contour_levels,        // 47
    op_fill_grey,             // 48
    op_leader_label,          // 49
    op_foreground,            // 50
    op_background,            // 51
    op_push_colours,          // 52
    op_pop_colours,           // 53
    op_start_colours,         // 54
    op_store_colours,         // 55
    op_load_colours,          // 56
    op_contour_colours,       // 57
    op_if,                    // 58
    op_else,                  // 59
    op_endif,                 // 60
    op_if_colour,             // 61
    op_scheme,                // 62
    Graphic_Picture_Scaled,   // 63
    op_define_pattern,        // 64
    op_user_pattern,          // 65
    op_text_attributes,       // 66
    op_text_box_attributes,   // 67
    op_transform_off,         // 68
    op_transform_push,        // 69
    op_transform_pop,         // 70
    op_transform_set,         // 71
    op_contour_range,         // 72
    op_contour_quad,          // 73
    op_contour_fill_quad,     // 74
    Graphic_Picture_Converted, // 75
};

int Read_Delimited_String(FILE* f, char* buffer, int size) {
    if (!f || !buffer || size < 1) return 0;
    buffer[0] = 0;
    int c;
    while ((c = std::fgetc(f)) != EOF && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
    }
    // fgetc returns bytes as 0 to 255, so the comparison with 0xAE holds even where char is
    // signed. Any other character is put back for the next reader.
    if (c != 0xAE) {
        if (c != EOF) std::ungetc(c, f);
        return 0;
    }
    int n = 0;
    // Text that is too long is cut, but reading goes on to 0xAF so that the stream stands behind
    // the string: a size of 101 keeps 100 characters.
    while ((c = std::fgetc(f)) != EOF && c != 0xAF)
        if (n < size - 1) buffer[n++] = char(c);
    buffer[n] = 0;
    // If the file ends before 0xAF the result is 0, although the buffer holds what was read.
    return c == 0xAF;
}

namespace {

// The list stays locked for the whole block: its numbers then cost no
// lock each (the stream's lock is taken again within, cheaply).
struct Graphic_List_Lock {
    FILE* f;
    // The same thread may take a stream lock several times, so nested reads and calls on the same
    // stream do not block.
    explicit Graphic_List_Lock(FILE* s) : f(s) { flockfile(f); }
    ~Graphic_List_Lock() { funlockfile(f); }
    // A copy would release the lock a second time, so copying is ruled out.
    Graphic_List_Lock(const Graphic_List_Lock&) = delete;
    Graphic_List_Lock& operator=(const Graphic_List_Lock&) = delete;
};

} // namespace

// Runs records until an opcode or operand cannot be read, the opcode is out of range or a handler
// returns 0. Draw_Macro calls it again from within a handler, so it keeps its state in local
// variables.
int Run_Graphic_Records(FILE* f, KVL_RASTER* r) {
    if (!f) return 0;
    const Graphic_List_Lock lock(f);
    for (;;) {
        int code;
        if (!Kvl_Scan_Int(f, &code)) return 0;
        // Seen as unsigned, a negative code becomes a very large number, so one comparison covers
        // both ends of the table.
        if (unsigned(code) >= unsigned(KVL_GRAPHIC_OPCODES)) return 0;
        if (!KVL_GRAPHIC_OPCODE_TABLE[code](f, r)) return 0;
        if (!Kvl_Scan_Skip_Line(f)) return 0;
    }
}

void Graphic_Record_Loop(FILE* f, KVL_RASTER* r) {
    int saved;
    Begin_Graphic_Block(r, &saved);
    // Comes after the block has begun and before the first record, so each block starts with bit
    // 0x01 set and 0x10 cleared, whatever the block before it left.
    set_fill_flags(0x01);
    Run_Graphic_Records(f, r);
    End_Graphic_Block(saved);
}

void SHOWGRAFIC_Handler() {
    if (!KVL_GRAPHICS_SWITCH) return;
    // The margins are global and must be in place before the header is read; they are put back at
    // the end, also when no raster comes back.
    const int saved_x = KVL_BLOCK_MARGIN_X, saved_y = KVL_BLOCK_MARGIN_Y;
    // With flag 0x40 the wider margin of 58 leaves room for the ruler frame drawn after the
    // records.
    if (Text_Flag(0x40)) {
        KVL_BLOCK_MARGIN_X = KVL_BLOCK_MARGIN_Y = Scale_To_Device_X(58);
    } else {
        KVL_BLOCK_MARGIN_X = Scale_To_Device_Y(6);
        KVL_BLOCK_MARGIN_Y = Scale_To_Device_X(6);
    }
    const bool legend = Text_Flag(0x800) != 0;
    // The space asked for here has to agree with the 520 given to Draw_Contour_Legend below, or
    // the legend would not fit its place.
    KVL_RASTER* r = legend ? Read_Graphic_Block_Header(Scale_To_Device_Y(350), Scale_To_Device_X(520))
                           : Read_Graphic_Block_Header(0, 0);
    if (r) {
        Graphic_Record_Loop(KVL_CURRENT_FILE, r);
        if (Text_Flag(0x40)) Draw_Ruler_Frame(r);
        if (legend) Draw_Contour_Legend(Scale_To_Device_X(520));
    }
    KVL_BLOCK_MARGIN_X = saved_x;
    KVL_BLOCK_MARGIN_Y = saved_y;
}
