// Scale bands with axis lines, arrowheads, ticks, labels and dotted grids
// along the sides of a screen area. The caller's coordinate functions map
// world values to pixels, so the same drawing serves rulers and plot axes.
#include "qveaxis.h"
#include "qvefont.h"
#include "qvenumber.h"
#include "qvepx.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The last call's area, read by the default mappings.
int g_x0, g_y0, g_x1, g_y1;

int default_world_to_x(float v) {
    return int(v - float(g_x0));
}
int default_world_to_y(float v) {
    return int(float(g_y1) - v);
}
float default_x_to_world(int s) {
    return float(s + g_x0);
}
float default_y_to_world(int s) {
    return float(g_y1 - s);
}

// Label format and step by the chosen step.
const char* label_format(float* step) {
    const float k = *step;
    if (k > 4.9f) return "%.0f";
    if (k > 2.4f) return "%.1f";
    if (k > 0.99f) return "%.0f";
    if (k > 0.49f) return "%.1f";
    if (k > 0.24f) return "%.2f";
    if (k > 0.099f) return "%.1f";
    if (k > 0.049f) return "%.2f";
    if (k > 0.024f) return "%.3f";
    if (k > 0.009f) return "%.2f";
    *step = 1;
    return "%.0f";
}

void label_text(char* buf, const char* format, float value, bool absolute) {
    std::snprintf(buf, 40, format, double(absolute ? std::fabs(value) : value));
}

// The box of a label placed with the alignment flags at (x, y); false when
// it cannot be measured.
bool label_box(int x, int y, const char* text, int flags, int* l, int* t, int* r, int* b) {
    int xs[4], ys[4];
    if (pxBTxX(x, y, x, y, text, int(std::strlen(text)), flags, nullptr, nullptr, nullptr, nullptr,
               xs, ys) != 0)
        return false;
    *l = *r = xs[0];
    *t = *b = ys[0];
    for (int k = 1; k < 4; ++k) {
        *l = std::min(*l, xs[k]), *r = std::max(*r, xs[k]);
        *t = std::min(*t, ys[k]), *b = std::max(*b, ys[k]);
    }
    return true;
}

// Four strokes across a vertical line at x, near its end ey; dir is +1 when
// the line goes on downwards from the end (arrow pointing up), -1 else.
void arrow_vertical(int x, int ey, int dir) {
    for (int d = 2; d <= 5; ++d) {
        const int h = d <= 3 ? 1 : 2;
        pxLine(x - h, ey + dir * d, x + h, ey + dir * d);
    }
}
void arrow_horizontal(int ex, int y, int dir) {
    for (int d = 2; d <= 5; ++d) {
        const int h = d <= 3 ? 1 : 2;
        pxLine(ex + dir * d, y - h, ex + dir * d, y + h);
    }
}

// The values a tick loop visits: from `start` by `step` while within `end`,
// ending as soon as the sum no longer grows (large values, small steps in
// single precision) and after `limit` values at most.
template <class F> void for_each_tick(float start, float end, float step, long limit, F f) {
    float m = start;
    for (long n = 0; m <= end && n <= limit; ++n) {
        f(m);
        const float next = m + step;
        if (!(next > m)) break;
        m = next;
    }
}

// One direction of ticks: pixels p along it, the axis lines a (top or
// left) and b (bottom or right) across it.
struct Direction {
    bool vertical;          // y direction: ticks and grid lines run horizontally
    bool side_a, side_b;    // bands at the top (left) and bottom (right) side
    int a, b;               // their axis lines
    int first, last;        // the pixels in range along the direction
    int label_lo, label_hi; // where label boxes may reach along the direction
    AXIS_TO_SCREEN map;
    bool grid;
    int flags_a, flags_b; // label alignment on side a and side b
};

// A line across the direction at pixel p, from c0 to c1.
void across(const Direction& d, int p, int c0, int c1) {
    if (d.vertical)
        pxLine(c0, p, c1, p);
    else
        pxLine(p, c0, p, c1);
}

void label_at(const Direction& d, int p, int c, const char* text, int flags) {
    const int x = d.vertical ? c : p, y = d.vertical ? p : c;
    pxBTxt(x, y, x, y, text, int(std::strlen(text)), flags);
}

// Major ticks with labels and grid lines, and the minor ticks between them.
void draw_ticks(const Direction& d, float start, float end, float step, const char* format,
                bool absolute, int w) {
    const int t = w / 3, tm = w / 6, gap = 2 * t + 1;
    const bool sides = d.side_a || d.side_b;
    char text[40];
    for_each_tick(start, end, step, long(d.last - d.first) + 1, [&](float m) {
        const int p = d.map(m);
        if (p >= d.first && p <= d.last) {
            if (d.side_a) across(d, p, d.a - 1, d.a - t);
            if (d.side_b) across(d, p, d.b + 1, d.b + t);
            if (d.grid) {
                pxSULn(0x2222);
                across(d, p, d.a, d.b);
                pxSLn(0);
            }
            if (sides) {
                label_text(text, format, m, absolute);
                const int mx = d.vertical ? d.b + gap : p, my = d.vertical ? p : d.b + gap;
                int l, tt, r, b;
                if (label_box(mx, my, text, d.flags_b, &l, &tt, &r, &b) &&
                    (d.vertical ? tt : l) >= d.label_lo && (d.vertical ? b : r) <= d.label_hi) {
                    if (d.side_b) label_at(d, p, d.b + gap, text, d.flags_b);
                    if (d.side_a) label_at(d, p, d.a - gap, text, d.flags_a);
                }
            }
        }
        if (!sides) return;
        for (int i = 1; i <= 4; ++i) {
            const int q = d.map(m + step * float(i) / 5);
            if (q < d.first || q > d.last) continue;
            if (d.side_a) across(d, q, d.a - 1, d.a - tm);
            if (d.side_b) across(d, q, d.b + 1, d.b + tm);
        }
    });
}

} // namespace

int Draw_Axis(int flags, int band_width, int left_extent, int top_extent, int right_extent,
              int bottom_extent, int x0, int y0, int x1, int y1, AXIS_TO_SCREEN world_to_x,
              AXIS_TO_SCREEN world_to_y, AXIS_TO_WORLD x_to_world, AXIS_TO_WORLD y_to_world,
              int background, int line_color) {
    g_x0 = x0, g_y0 = y0, g_x1 = x1, g_y1 = y1;
    if (!world_to_x) world_to_x = default_world_to_x;
    if (!world_to_y) world_to_y = default_world_to_y;
    if (!x_to_world) x_to_world = default_x_to_world;
    if (!y_to_world) y_to_world = default_y_to_world;

    const bool top = flags & AXIS_TOP, bottom = flags & AXIS_BOTTOM;
    const bool left = flags & AXIS_LEFT, right = flags & AXIS_RIGHT;
    const int w = band_width - 1;
    const int ty = top ? y0 + w : y0, by = bottom ? y1 - w : y1;
    const int lx = left ? x0 + w : x0, rx = right ? x1 - w : x1;
    const int ol = std::min(x0, lx - left_extent), ot = std::min(y0, ty - top_extent);
    const int orr = std::max(x1, rx + right_extent), ob = std::max(y1, by + bottom_extent);

    int vx0, vy0, vx1, vy1;
    pxQVwp(&vx0, &vy0, &vx1, &vy1);
    int old_color = 0, old_pattern = 0xFFFF;
    pxQFgc(&old_color);
    pxQLn(&old_pattern);
    const int old_buffer = pxBuff(-1);
    PX_INFO screen{};
    pxInfo(0, &screen);
    pxView(0, 0, screen.width - 1, screen.height - 1);

    if (background >= 0) {
        pxFgc(background);
        if (top) pxRect(ol, ot, orr, ty);
        if (bottom) pxRect(ol, by, orr, ob);
        if (left) pxRect(ol, ot, lx, ob);
        if (right) pxRect(rx, ot, orr, ob);
    }
    pxFgc(line_color);
    pxSLn(0);
    const int vtop = ty - top_extent, vbottom = by + bottom_extent;
    const int hleft = lx - left_extent, hright = rx + right_extent;
    for (int side = 0; side < 4; ++side) {
        if (side == 0 && left) pxLine(lx, vtop, lx, vbottom);
        if (side == 1 && bottom) pxLine(hleft, by, hright, by);
        if (side == 2 && right) pxLine(rx, vtop, rx, vbottom);
        if (side == 3 && top) pxLine(hleft, ty, hright, ty);
    }
    for (int x : {lx, rx}) {
        if (!(x == lx ? left : right)) continue;
        if (flags & AXIS_ARROW_UP) arrow_vertical(x, vtop, +1);
        if (flags & AXIS_ARROW_DOWN) arrow_vertical(x, vbottom, -1);
    }
    for (int y : {ty, by}) {
        if (!(y == ty ? top : bottom)) continue;
        if (flags & AXIS_ARROW_LEFT) arrow_horizontal(hleft, y, +1);
        if (flags & AXIS_ARROW_RIGHT) arrow_horizontal(hright, y, -1);
    }

    pxView(ol, ot, orr, ob);
    Pop_RFont(2);

    const bool do_x = top || bottom || (flags & AXIS_GRID_X);
    const bool do_y = left || right || (flags & AXIS_GRID_Y);
    const bool absolute = flags & AXIS_ABSOLUTE;
    float xa = x_to_world(lx), xb = x_to_world(rx);
    float ya = y_to_world(by), yb = y_to_world(ty);
    const float xmin = std::min(xa, xb), xmax = std::max(xa, xb);
    const float ymin = std::min(ya, yb), ymax = std::max(ya, yb);
    float extent = 0;
    if (do_x) extent = xmax - xmin;
    if (do_y) extent = std::max(extent, ymax - ymin);
    const float eps = 0.001f * extent;

    int cw = 0;
    if (pxQTxX("0", 1, &cw, nullptr, nullptr, nullptr) != 0 || cw <= 0) cw = 5;

    float step = 0;
    const char* format = "%.0f";
    float xs = 0, xe = 0, ys = 0, ye = 0;
    int room = 4;
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int per_tick = cw * room;
        float k = 0;
        if (do_x) {
            const int n = std::min((rx - lx) / per_tick + 1, 10);
            k = float(calcNumberStep(xmin, xmax, n));
        }
        if (do_y) {
            const int n = std::min((by - ty) / per_tick + 1, 10);
            k = std::max(k, float(calcNumberStep(ymin, ymax, n)));
        }
        if (!(k > 0) || !std::isfinite(k)) {
            step = 0;
            break;
        }
        format = label_format(&k);
        step = k;
        xs = k * std::floor((xmin - eps) / k), xe = k * std::ceil((xmax + eps) / k);
        ys = k * std::floor((ymin - eps) / k), ye = k * std::ceil((ymax + eps) / k);
        float lo = 0, hi = 0;
        if (do_x && do_y)
            lo = std::min(xs, ys), hi = std::max(xe, ye);
        else if (do_x)
            lo = xs, hi = xe;
        else
            lo = ys, hi = ye;
        char a[40], b[40];
        label_text(a, format, absolute ? -lo : lo, false);
        label_text(b, format, hi, false);
        const int len = int(std::max(std::strlen(a), std::strlen(b)));
        if (len + 1 < room) break;
        room = len + 2;
    }

    if (step > 0) {
        const int t = w / 3;
        if (do_x) {
            Direction d{false,
                        top,
                        bottom,
                        ty,
                        by,
                        lx,
                        rx,
                        lx - (left ? t : 0),
                        rx + (right ? t : 0),
                        world_to_x,
                        bool(flags & AXIS_GRID_X),
                        0xD2,
                        0xD2};
            draw_ticks(d, xs, xe, step, format, absolute, w);
        }
        if (do_y) {
            Direction d{true,
                        left,
                        right,
                        lx,
                        rx,
                        ty,
                        by,
                        ty - (top ? t : 0),
                        by + (bottom ? t : 0),
                        world_to_y,
                        bool(flags & AXIS_GRID_Y),
                        0x4D2,
                        0x1D2};
            draw_ticks(d, ys, ye, step, format, absolute, w);
        }
    }

    Push_RFont();
    pxSULn(old_pattern);
    pxFgc(old_color);
    const int rc = pxView(vx0, vy0, vx1, vy1);
    if (old_buffer != -1) pxBuff(old_buffer);
    return rc;
}
