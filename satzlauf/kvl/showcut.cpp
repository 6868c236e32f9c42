// #SHOWCUT: a section diagram of up to three curves along a cut, drawn as
// interleaved hatched bars with their outlines, a value axis with ticks, a
// base line with end symbols, and a legend block beside it.
#include "kvl/graphic.h"

#include "kvloutput/bitfonts.h"
#include "kvloutput/geometry.h"
#include "kvlraster/draw.h"
#include "kvlraster/shapes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Lengths down the diagram go through the X scale and lengths across it through the Y scale; the
// callers here keep to that pairing.
int V(int n) {
    return Scale_To_Device_X(n);
}
int H(int n) {
    return Scale_To_Device_Y(n);
}

// The first turns the value axis over, so that values grow downwards; the second puts heads on
// both axis ends and labels ticks without sign; the third marks the left end alone, pointing down.
enum { TURNED_VALUES = 0x100, BOTH_ARROWS = 0x200, ONE_END = 0x400 };
// Indexed by curve in both the bars and the legend, so that a sample matches its bars.
const int CURVE_PATTERN[3] = {36, 45, 4};
// Names and the title are single words; longer ones are cut here.
enum { WORD_MAX = 39 };

FILE* list() {
    return KVL_CURRENT_FILE;
}

// One word of at most WORD_MAX characters; the rest of a longer word is
// read and dropped so that it cannot be taken for the next operand.
void read_word(char* out) {
    FILE* f = list();
    int c, len = 0;
    while ((c = std::fgetc(f)) != EOF && std::isspace(c)) {
    }
    while (c != EOF && !std::isspace(c)) {
        if (len < WORD_MAX) out[len++] = char(c);
        c = std::fgetc(f);
    }
    if (c != EOF) std::ungetc(c, f);
    out[len] = 0;
}

// A failed read gives 0 and reading goes on, so a list that ends early fills the remaining
// operands with zeros.
float read_float() {
    float v = 0;
    if (std::fscanf(list(), " %f", &v) != 1) v = 0;
    return v;
}

// A horizontal or vertical one-pixel line with both end points.
void pixel_line(int x1, int y1, int x2, int y2, KVL_RASTER* r) {
    // The swap comes first so that the extra pixel lands on the right end; a vertical line gets
    // none.
    if (x1 > x2) std::swap(x1, x2), std::swap(y1, y2);
    if (x1 != x2) ++x2;
    Raster_Draw_Thick_Line(x1, y1, x2, y2, 1, 1, r);
}

// A hatched bar with its four sides between the rows a and b.
void bar(int left, int width, int a, int b, int pattern, KVL_RASTER* r) {
    // The value may lie on either side of the base line, hence the ordering. The fill stays inside
    // the frame: left 10 and width 8 fill columns 11 to 16 between sides at 10 and 17.
    const int right = left + width - 1, top = std::min(a, b), bottom = std::max(a, b);
    Raster_Fill_Rect(left + 1, top + 1, left + width - 2, bottom - 1, pattern, r);
    pixel_line(left, top, left, bottom, r);
    pixel_line(right, top, right, bottom, r);
    pixel_line(left, a, right, a, r);
    pixel_line(left, b, right, b, r);
}

void draw_word(const BITFONT* font, int x, int y, const char* text, KVL_RASTER* r) {
    if (font)
        Bitfont_Draw_String(font, Bitfont_Coord(x), Bitfont_Coord(y), text, int(std::strlen(text)),
                            Put_Raster_Glyph, r);
}

struct Diagram {
    int n, m, flags;
    char names[3][WORD_MAX + 1];
    char title[WORD_MAX + 1];
    float x1, x2, vlo, vhi;
    float* store; // 2m stations of x and n values
    // Plot edges, the axis column, the row of value zero, the direction of growth (1 up, -1 down),
    // the distance from bar to bar, and the right end in whole such distances.
    int L0, T0, R0, B0, ax, y0, s, p, xe;
    // Pixels per unit of value, pixels per unit along the cut, and the units along the cut from
    // one bar to the next.
    float fy, fx, dx;

    // A station is its x followed by n values: with n = 2, station 3 has its x at index 9 and its
    // values at 10 and 11.
    float x(int k) const { return store[long(k) * (n + 1)]; }
    float v(int k, int i) const { return store[long(k) * (n + 1) + 1 + i]; }
    // Values far outside the ranges (or not numbers) stop at the coordinate
    // limit instead of wrapping round into the diagram.
    int px(float at) const { return Clamp_Coord(Clamp_Coord_Float((at - x1) * fx) + L0 - p / 2); }
    // Rows count downwards, so a positive value lies above y0 when s is 1 and below it when s is
    // -1.
    int row(float value) const {
        return Clamp_Coord(y0 - (long long)Clamp_Coord_Float(value * fy * s));
    }
};

void axis(const Diagram& d, KVL_RASTER* r) {
    const int top = d.T0 - 3 * V(20), bottom = d.B0 + 3 * V(20), wing = 3 * H(4), rise = 3 * V(14);
    Raster_Draw_Thick_Line(d.ax, top, d.ax, bottom, 1, 3, r);
    if ((d.flags & BOTH_ARROWS) || d.s == 1) {
        Raster_Draw_Thick_Line(d.ax, top, d.ax - wing, top + rise, 1, 3, r);
        Raster_Draw_Thick_Line(d.ax, top, d.ax + wing, top + rise, 1, 3, r);
    }
    if ((d.flags & BOTH_ARROWS) || d.s == -1) {
        Raster_Draw_Thick_Line(d.ax, bottom, d.ax - wing, bottom - rise, 1, 3, r);
        Raster_Draw_Thick_Line(d.ax, bottom, d.ax + wing, bottom - rise, 1, 3, r);
    }
    draw_word(KVL_FONT_SMALL, d.ax - 3 * H(5), d.T0 - 3 * V(30), d.title, r);
}

// Walks from zero to both ends of the axis. The sign s enters both the value and its row and
// cancels out there, so the first loop climbs and the second descends whichever way the axis is
// turned.
void ticks(const Diagram& d, KVL_RASTER* r) {
    const double step = Nice_Step(16, d.vhi - d.vlo);
    const char* format = Step_Format(step);
    auto tick = [&](double value, int y) {
        pixel_line(d.L0 - 3 * H(10), y, d.xe + 3 * H(10), y, r);
        Raster_Draw_Thick_Line(d.ax, y, d.ax + 3 * H(5), y, 1, 3, r);
        char text[64];
        // + 0.0 turns a negative zero into a plain one.
        std::snprintf(text, sizeof text, format,
                      ((d.flags & BOTH_ARROWS) ? std::fabs(value) : value) + 0.0);
        draw_word(KVL_FONT_SMALL, d.ax + 3 * H(9), y + 3 * V(3), text, r);
    };
    auto at = [&](double value) { return Clamp_Coord_Float(d.y0 - d.fy * d.s * value); };
    // A flat block has no room for ticks; the count bound keeps a range
    // near the float limits from running on.
    if (!(d.fy > 0)) return;
    if (at(0) >= d.T0 - 1)
        for (int j = 0; j < 1000; ++j) {
            const double value = j * d.s * step;
            if (at(value) < d.T0 - 1) break;
            tick(value, at(value));
        }
    // Starts at 1 because the loop above has zero.
    for (int j = 1; j < 1000; ++j) {
        const double value = -j * d.s * step;
        if (at(value) > d.B0 + 1) break;
        tick(value, at(value));
    }
}

// Slot j belongs to curve j % n, so with three curves slots 0, 3 and 6 show the first. A single
// curve leaves out the odd slots to keep gaps between its bars. Stations 2i and 2i + 1 bound
// interval i.
void bars(const Diagram& d, KVL_RASTER* r) {
    const int w = H(11);
    int interval = 0;
    for (int j = 0;; ++j) {
        const int left = d.L0 - w / 2 + j * d.p;
        if (left >= d.xe) break;
        if (d.n == 1 && j % 2) continue;
        // The sampled place is the one px() maps to the middle of this bar, apart from rounding.
        // It does not move back as j grows, so the interval search can go on from where it
        // stopped.
        const float at = d.x1 + d.dx / 2 + j * d.dx;
        while (interval < d.m && at > d.x(2 * interval + 1))
            ++interval;
        if (interval >= d.m) break;
        const float a = d.x(2 * interval), b = d.x(2 * interval + 1);
        // Between two intervals there is no curve and so no bar.
        if (at < a) continue;
        const int i = j % d.n;
        const float va = d.v(2 * interval, i), vb = d.v(2 * interval + 1, i);
        // Linear between the two stations: from 10 at 2 to 20 at 4, the place 2.5 gives 12.5. An
        // interval of no width takes its first value, which avoids dividing by zero.
        const float value = b > a ? va + (vb - va) * (at - a) / (b - a) : va;
        bar(left, w, d.y0, d.row(value), CURVE_PATTERN[i], r);
    }
}

void outlines(const Diagram& d, KVL_RASTER* r) {
    auto thick = [&](int xa, int ya, int xb, int yb) {
        Raster_Draw_Thick_Line(xa, ya, xb, yb, 1, 3, r);
    };
    for (int i = 0; i < d.n; ++i)
        thick(d.px(d.x(0)), d.y0, d.px(d.x(0)), d.row(d.v(0, i)));
    for (int k = 0; k < d.m; ++k) {
        const int a = 2 * k, b = a + 1;
        if (k > 0) {
            const int e = a - 1;
            for (int i = 0; i < d.n; ++i) {
                // Across a real gap the outline drops to the base line and rises again; intervals
                // that touch are joined directly, which draws a jump in value as a step.
                if (d.x(a) - d.x(e) > 0.001f) {
                    thick(d.px(d.x(e)), d.row(d.v(e, i)), d.px(d.x(e)), d.y0);
                    thick(d.px(d.x(a)), d.y0, d.px(d.x(a)), d.row(d.v(a, i)));
                } else {
                    thick(d.px(d.x(e)), d.row(d.v(e, i)), d.px(d.x(a)), d.row(d.v(a, i)));
                }
            }
        }
        if (d.x(b) > d.x(a))
            for (int i = 0; i < d.n; ++i)
                thick(d.px(d.x(a)), d.row(d.v(a, i)), d.px(d.x(b)), d.row(d.v(b, i)));
    }
    // The handler admits no m below 1, so there is a last station to close the outline at.
    const int last = 2 * d.m - 1;
    for (int i = 0; i < d.n; ++i)
        thick(d.px(d.x(last)), d.row(d.v(last, i)), d.px(d.x(last)), d.y0);
}

void base_line(const Diagram& d, KVL_RASTER* r) {
    const int xl = d.L0 - 3 * H(18), xr = d.xe + 3 * H(18), wing = 3 * H(4);
    Raster_Draw_Thick_Line(xl, d.y0, xr, d.y0, 1, 5, r);
    auto end = [&](int x, int sign, const char* mark, int text_top) {
        // A sign of 1 points below the base line, -1 above it.
        const int tip = d.y0 + sign * 3 * V(24), head = d.y0 + sign * 3 * V(18);
        Raster_Draw_Thick_Line(x, d.y0, x, tip, 1, 5, r);
        Raster_Draw_Thick_Line(x, tip, x - wing, head, 1, 4, r);
        Raster_Draw_Thick_Line(x, tip, x + wing, head, 1, 4, r);
        Draw_Text_Centered(x, text_top, KVL_FONT_NORMAL, mark, r);
    };
    if (d.flags & ONE_END) {
        end(xl, 1, "n", d.y0 + 3 * V(28));
    } else {
        const int top = d.y0 - V(30) - 3 * V(28);
        end(xl, -1, "A", top);
        end(xr, -1, "A", top);
    }
}

// The legend block beside the diagram: a hatch sample and the name of
// each curve.
void legend(const Diagram& d) {
    KVL_RASTER* r = Raster_Create_Page(H(300), V(520));
    if (!r) return;
    // Counting at least two curves gives a single curve's sample the same gaps as its bars, which
    // skip every other slot.
    const int w = H(11), nc = std::max(d.n, 2), repeats = std::max(1, H(110) / (d.p * nc));
    const int ws = 3 * w + repeats * nc * d.p;
    int yt = 0;
    for (int i = 0; i < d.n; ++i) {
        const int yb = yt + V(65);
        for (int x = w; x < ws; x += d.p * nc) {
            Raster_Fill_Rect(x + 1, yt + 1, x + w - 2, yb - 1, CURVE_PATTERN[i], r);
            pixel_line(x, yt, x, yb, r);
            pixel_line(x + w - 1, yt, x + w - 1, yb, r);
        }
        pixel_line(0, yt, ws - 1, yt, r);
        pixel_line(0, yb, ws - 1, yb, r);
        pixel_line(0, yt, 0, yb, r);
        pixel_line(ws - 1, yt, ws - 1, yb, r);
        draw_word(KVL_FONT_NORMAL, ws - 1 + H(30), (yt + yb) / 2 + V(10), d.names[i], r);
        yt += int(1.3 * V(65));
    }

    int block = KVL_MAPPING.width, column;
    const bool side = Text_Flag(KVL_FLAG_SIDE_BY_SIDE) != 0;
    // The gap is added only if more than that much room remains beside the legend.
    if (!side && KVL_USABLE_WIDTH - H(310) - block > H(50)) block += H(50);
    if (side && KVL_ROW_COLUMN > 0)
        column = KVL_ROW_COLUMN - H(350) / 8;
    else
        column = block / 8;
    Add_Placed_Block(r, KVL_LEFT_COLUMN + column, KVL_LAST_GRAPHIC_Y + V(140) + r->leading, 0,
                     nullptr);
}

} // namespace

void SHOWCUT_Handler() {
    if (!KVL_GRAPHICS_SWITCH) return;
    KVL_RASTER* r = Read_Graphic_Block_Header(H(350), V(520));
    if (!r) return;
    Diagram d{};
    // The names and patterns have three places, and the outlines need at least one interval.
    if (std::fscanf(list(), " %d%d%d", &d.n, &d.m, &d.flags) != 3 || d.n < 1 || d.n > 3 || d.m < 1)
        return;
    // Two stations for each interval: m = 5 and n = 2 make 30 floats. The product is formed in
    // long long, since m comes from the list and could overflow an int.
    const long long count = 2LL * d.m * (d.n + 1);
    d.store = static_cast<float*>(std::malloc(size_t(count) * sizeof(float)));
    if (!d.store) return;
    for (int i = 0; i < d.n; ++i)
        read_word(d.names[i]);
    read_word(d.title);
    d.x1 = read_float(), d.x2 = read_float(), d.vlo = read_float(), d.vhi = read_float();
    for (long long k = 0; k < count; ++k)
        d.store[k] = read_float();

    Unpack_Text_Flags(Pack_Text_Flags() | KVL_FLAG_REPLACE);
    d.L0 = 3 * H(95), d.T0 = 3 * V(40), d.R0 = r->width - 3 * H(35), d.B0 = r->height - 3 * V(30);
    d.ax = 3 * H(12);
    // Turning negates the range and swaps its ends: -2 to 5 becomes -5 to 2. The stored values
    // stay as read; s turns them when they are drawn.
    if (d.flags & TURNED_VALUES) {
        const float lo = d.vlo;
        d.vlo = -d.vhi, d.vhi = -lo;
    }
    if (d.x2 <= d.x1) d.x2 = d.x1 + 1;
    // Zero must be in the range before the scale is taken, as bars stand on its row: 3 to 8
    // becomes 0 to 8.
    d.vlo = std::min(d.vlo, 0.0f), d.vhi = std::max(d.vhi, 0.0f);
    if (d.vhi <= d.vlo) d.vhi = d.vlo + 1;
    d.fy = float(d.B0 - d.T0) / (d.vhi - d.vlo);
    // With T0 = 100, B0 = 400 and a range of -5 to 10, fy is 20 and y0 is 300; the value 10 then
    // reaches row 100.
    d.y0 = Clamp_Coord_Float(d.B0 + d.vlo * d.fy);
    d.s = (d.flags & TURNED_VALUES) ? -1 : 1;
    d.p = H(11) + H(2);
    const int k = std::max(0, (d.R0 - d.L0) / d.p);
    d.xe = d.p * (k + 1) + d.L0;
    // The bars fill slots 0 to k + 1, the last centred on xe, so the cut is divided into k + 2
    // parts. L0 = 100, R0 = 230 and p = 13 give k = 10, xe = 243 and twelve slots.
    d.dx = (d.x2 - d.x1) / float(k + 2);
    d.fx = float(d.p) / d.dx;

    axis(d, r);
    ticks(d, r);
    // Bars come before the outlines and the base line so that their fills cannot cover those
    // lines.
    bars(d, r);
    outlines(d, r);
    base_line(d, r);
    std::free(d.store);
    Unpack_Text_Flags(Pack_Text_Flags() & ~KVL_FLAG_REPLACE);
    // Needs the names, n and p but no station values, so the store can be freed before it.
    legend(d);
}
