// The ruler frame of a picture block: a cleared band round the raster, a
// frame line, and ticks with the world coordinates along all four sides.
#include "kvl/graphic.h"

#include "kvloutput/bitfonts.h"
#include "kvloutput/geometry.h"
#include "kvlraster/draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Draws a scale round a raster: it clears a band at the edges, frames the inside and sets ticks
// and numbers in world coordinates. The frame's corners are mapped back to world values, from
// which one step is chosen for both axes. Since the step decides how long the numbers get and
// their length decides how many fit, step and spacing are worked out in up to three passes. The
// ticks are then placed by mapping world values forward to pixels again.
double Nice_Step(int count, double value) {
    if (value == 0) return 0;
    double d = std::fabs(value);
    // A count of 0, from a frame too small for one number, leaves the whole span as the step.
    if (count > 0) d /= count;
    double scale = 1;
    while (d >= 10) d /= 10, scale *= 10;
    while (d < 1) d *= 10, scale /= 10;
    static const double candidates[4] = {1, 2.5, 5, 10};
    double best = candidates[0], distance = std::fabs(d - best);
    bool tie = false;
    // 230 over 10 gives 23, scaled to 2.3; 2.5 is nearest, so the step is 25. Halfway between two
    // candidates, as at 7.5, the value itself is kept.
    for (int i = 1; i < 4; ++i) {
        const double e = std::fabs(d - candidates[i]);
        if (e < distance) best = candidates[i], distance = e, tie = false;
        else if (e == distance) tie = true;
    }
    const double step = (tie ? d : best) * scale;
    return value < 0 ? -step : step;
}

// The limits lie just below the round steps, so a step slightly low from rounding still gets its
// format: 2.5 shows one decimal, 0.25 two and 0.025 three.
const char* Step_Format(double step) {
    if (step > 4.9) return "%.0f";
    if (step > 2.4) return "%.1f";
    if (step > 0.99) return "%.0f";
    if (step > 0.49) return "%.1f";
    if (step > 0.24) return "%.2f";
    if (step > 0.099) return "%.1f";
    if (step > 0.049) return "%.2f";
    if (step > 0.024) return "%.3f";
    if (step > 0.009) return "%.2f";
    return "%.3G";
}

namespace {

// A horizontal or vertical line with both end points: the one-pixel line
// runs left to right and stops short of its end.
void line(int x1, int y1, int x2, int y2, KVL_RASTER* r) {
    if (x1 > x2) std::swap(x1, x2), std::swap(y1, y2);
    if (x1 != x2) ++x2;
    Raster_Draw_Thick_Line(x1, y1, x2, y2, 1, 1, r);
}

struct Ruler {
    KVL_RASTER* r;
    const BITFONT* font;
    // Frame edges in pixels, then the major tick length, the minor tick length and the distance of
    // the numbers from the frame. Draw_Ruler_Frame fills the fields by position, so their order
    // matters.
    int left, top, right, bottom, t, s, d;
    const char* format;

    // A number anchored at a point when its box keeps within the limits.
    bool fits(double v, int x, int y, int flags, bool horizontal, int lo, int hi, char* text, int* len) const {
        *len = std::snprintf(text, 64, format, v);
        // The text and its length are already written here; without a font the answer is no, which
        // keeps number() from being called.
        if (!font) return false;
        BITFONT_BOX box;
        Bitfont_String_Box(font, x, y, x, y, text, *len, flags, &box);
        return horizontal ? box.x0 >= lo && box.x1 <= hi : box.y0 >= lo && box.y1 <= hi;
    }
    void number(const char* text, int len, int x, int y, int flags) const {
        Bitfont_Draw_String_Aligned(font, x, y, x, y, text, len, flags, Put_Raster_Glyph, r);
    }
};

} // namespace

void Draw_Ruler_Frame(KVL_RASTER* r) {
    if (!r) return;
    const int transparent = Text_Flag(KVL_FLAG_TRANSPARENT);
    // The flag is put back by the last statement, so a return added in between would leave it
    // cleared.
    Unpack_Text_Flags(Pack_Text_Flags() & ~KVL_FLAG_TRANSPARENT);
    const int M = Scale_To_Device_Y(58), W = r->width, H = r->height;
    // With M = 58 the ticks are 19 and 9 pixels long and the numbers sit 39 away, beyond the ticks
    // but still in the band.
    Ruler g{r, KVL_FONT_TABLE[0], M, M, W - 1 - M, H - 1 - M, M / 3, M / 6, 2 * (M / 3) + 1, nullptr};
    Raster_Fill_Rect(0, 0, W - 1, g.top - 1, 0, r);
    Raster_Fill_Rect(0, g.bottom + 1, W - 1, H - 1, 0, r);
    Raster_Fill_Rect(0, g.top, g.left - 1, g.bottom, 0, r);
    Raster_Fill_Rect(g.right + 1, g.top, W - 1, g.bottom, 0, r);
    // Each side leaves its last corner to the next one.
    line(g.left, g.top, g.left, g.bottom - 1, r);
    line(g.left, g.bottom, g.right - 1, g.bottom, r);
    line(g.right, g.bottom, g.right, g.top + 1, r);
    line(g.right, g.top, g.left + 1, g.top, r);

    double xlo = Block_Unmap_X(g.left), xhi = Block_Unmap_X(g.right);
    double ylo = Block_Unmap_Y(g.bottom), yhi = Block_Unmap_Y(g.top);
    // An axis may run backwards; the step and the loops below need low before high.
    if (xlo > xhi) std::swap(xlo, xhi);
    if (ylo > yhi) std::swap(ylo, yhi);
    int cw = 0;
    if (g.font) {
        BITFONT_BOX box;
        Bitfont_String_Extent(g.font, 0, 0, "0", 1, &box);
        cw = box.x1 - box.x0 + 1;
    }
    if (cw <= 0) cw = 5;

    double step = 0, fx = 0, lx = 0, fy = 0, ly = 0;
    int n = 10;
    for (int pass = 0; pass < 3; ++pass) {
        // How many numbers of n characters fit along each side: 600 pixels with 6-pixel digits
        // give 10 at n = 10, but 6 at n = 15.
        const int nx = (g.right - g.left) / (n * cw), ny = (g.bottom - g.top) / (n * cw);
        step = std::max(xhi > xlo ? Nice_Step(nx, xhi - xlo) : 0.0, yhi > ylo ? Nice_Step(ny, yhi - ylo) : 0.0);
        if (!(step > 0)) break;
        g.format = Step_Format(step);
        // fmod cuts towards zero, so one step is added outwards first; the multiples then enclose
        // the range for either sign. With step 5, a low end of 12 gives 5 and one of -12 gives
        // -15.
        fx = (xlo - step) - std::fmod(xlo - step, step), lx = (xhi + step) - std::fmod(xhi + step, step);
        fy = (ylo - step) - std::fmod(ylo - step, step), ly = (yhi + step) - std::fmod(yhi + step, step);
        int u = 0;
        for (double v : {fx, lx, fy, ly}) {
            char text[64];
            u = std::max(u, std::snprintf(text, sizeof text, g.format, v));
        }
        // Allows two thirds of the longest number as a gap: 9 characters ask for 15, which is more
        // than 10 and calls for another pass.
        const int nu = u * 5 / 3;
        if (n < nu && pass < 2) n = nu;
        else break;
    }
    if (step > 0 && g.format) {
        // Minor ticks every fifth of a step, majors on the multiples.
        const double minor = step * 0.2;
        // Each value from its index, so that no sum drifts to "-0".
        auto value = [&](double first, int i) {
            const double v = first + i * minor;
            return std::fabs(v) < minor * 1e-6 ? 0.0 : v;
        };
        int i = 0;
        // The small addition keeps rounding from losing the last tick. Ticks outside the frame are
        // skipped but still counted, so that every fifth index stays a multiple of the step.
        for (double v = fx; v <= lx + minor * 1e-6 && i < 100000; v = value(fx, ++i)) {
            const int px = Block_Map_X(float(v));
            if (px < g.left || px > g.right) continue;
            const int len = i % 5 == 0 ? g.t : g.s;
            line(px, g.top - 1, px, g.top - len, r);
            line(px, g.bottom + 1, px, g.bottom + len, r);
            char text[64];
            int n_text;
            // Tested once for both sides, as the top number has the same text and x; it may reach
            // past the frame by a major tick length.
            if (i % 5 == 0 && g.fits(v, px, g.bottom + g.d, 210, true, g.left - g.t, g.right + g.t, text, &n_text)) {
                g.number(text, n_text, px, g.bottom + g.d, 210);
                g.number(text, n_text, px, g.top - g.d, 210);
            }
        }
        i = 0;
        for (double v = fy; v <= ly + minor * 1e-6 && i < 100000; v = value(fy, ++i)) {
            const int py = Block_Map_Y(float(v));
            if (py < g.top || py > g.bottom) continue;
            const int len = i % 5 == 0 ? g.t : g.s;
            line(g.left - 1, py, g.left - len, py, r);
            line(g.right + 1, py, g.right + len, py, r);
            char text[64];
            int n_text;
            if (i % 5 == 0 && g.fits(v, g.right + g.d, py, 466, false, g.top - g.t, g.bottom + g.t, text, &n_text)) {
                g.number(text, n_text, g.right + g.d, py, 466);
                g.number(text, n_text, g.left - g.d, py, 1234);
            }
        }
    }
    if (transparent) Unpack_Text_Flags(Pack_Text_Flags() | KVL_FLAG_TRANSPARENT);
}
