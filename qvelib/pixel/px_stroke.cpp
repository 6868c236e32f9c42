// Stroke text: the attribute state, drawing, measuring and box placement in
// the built-in stroke font.
#include "pxint.h"
#include "qvestroke.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The font header words 0..6 as the selection copies them.
enum { H_COUNT, H_FIRST, H_CELL, H_XORIGIN, H_BASELINE, H_ADVANCE, H_STARTS };

struct STROKE_STATE {
    int16_t font = -1;
    int16_t header[7] = {};
    float height = 1;    // pixels per font unit
    float expansion = 1;
    float spacing = 0;   // font units
    int16_t path = 0;
    float angle = 0, cos_angle = 1, sin_angle = 0;
    float slant = 0, tan_slant = 0;
    float aspect = 1;
    int attributes_set = 0;
};
STROKE_STATE SS;

// Where the strokes go: the screen (pxLine) unless a line callback is set.
PX_STROKE_LINE out_line = nullptr;
PX_STROKE_HOOK out_begin = nullptr, out_end = nullptr;

void stroke_line(int x0, int y0, int x1, int y1) {
    if (out_line) out_line(x0, y0, x1, y1);
    else pxLine(x0, y0, x1, y1);
}

void reset_attributes(int font, float aspect) {
    SS = STROKE_STATE{};
    SS.font = int16_t(font);
    std::copy(PX_STROKE_FONT, PX_STROKE_FONT + 7, SS.header);
    SS.aspect = aspect;
}

float aspect_of(const PX_INFO& info) {
    if (info.aspect_x == 0 || info.aspect_y == 0) return 1;
    return float(info.aspect_x) / float(info.aspect_y);
}

// Called first by every stroke-text function: without a font, font 0 with
// the defaults. The aspect comes from the screen when there is one; the
// implicit selection does not start the frame.
void ensure_font() {
    if (SS.font >= 0) return;
    PX_INFO info{};
    if (PXState.mode != 0) {
        info.aspect_x = PXScreen.width > 0 ? 4 / PXScreen.width : 0;
        info.aspect_y = PXScreen.height > 0 ? 3 / PXScreen.height : 0;
    }
    reset_attributes(0, aspect_of(info));
}

// A pixel coordinate from a float position, truncated toward zero. Values
// beyond the int range are clamped (the line clipper takes any int); a value
// that is not a number gives false.
bool to_pixel(double v, int* out) {
    if (std::isnan(v)) return false;
    v = std::clamp(v, double(INT_MIN), double(INT_MAX));
    *out = int(std::trunc(v));
    return true;
}

struct GLYPH {
    const int16_t* points;
    int count;
    float width; // advance, with the expansion when attributes are set
};

bool glyph_of(unsigned char c, GLYPH* g) {
    const int first = SS.header[H_FIRST], n = SS.header[H_COUNT];
    if (c < first || c > first + n - 1) return false;
    const int k = c - first;
    const int start = PX_STROKE_FONT[SS.header[H_STARTS] + k];
    const int end = PX_STROKE_FONT[SS.header[H_STARTS] + k + 1];
    g->points = PX_STROKE_FONT + start;
    g->count = end - start;
    g->width = PX_STROKE_FONT[SS.header[H_ADVANCE] + k];
    if (SS.attributes_set) g->width *= SS.expansion;
    return true;
}

// Draws one glyph with its origin relative to the pen and moves the pen on.
void draw_glyph(const GLYPH& g, double* px, double* py) {
    const double cell = SS.header[H_CELL], base = SS.header[H_BASELINE];
    const double xo = SS.header[H_XORIGIN];
    const double w = g.width, T = SS.tan_slant;
    const double slant_term = 0.5 * cell * T;
    double dx = 0, dy = 0;
    switch (SS.path) {
    case 1: dx = -w; break;
    case 2: dx = -w / 2 - (SS.attributes_set ? slant_term : 0); break;
    case 3: dx = -w / 2 - (SS.attributes_set ? slant_term : 0), dy = -cell; break;
    default: break;
    }
    const bool set = SS.attributes_set != 0;
    const double H = SS.height, A = SS.aspect, co = SS.cos_angle, si = SS.sin_angle;
    double ox, oy;
    if (!set) {
        ox = *px + dx + 0.5;
        oy = *py - dy + 0.5;
    } else {
        ox = *px + A * (dx * H * co - dy * H * si) + 0.5;
        oy = *py - dy * H * co - dx * H * si + 0.5;
    }
    int prev_x = 0, prev_y = 0;
    bool have_prev = false;
    for (int i = 0; i < g.count; ++i) {
        const uint16_t p = uint16_t(g.points[i]);
        const double fx = (p >> 8) & 0x7F, fy = p & 0xFF;
        double sx, sy;
        if (!set) {
            sx = ox + xo - 1 + fx;
            sy = oy - (fy - base);
        } else {
            const double u = H * (fx - xo - 1) * SS.expansion + (fy - base) * H * T;
            const double v = (fy - base) * H;
            sx = ox + A * (u * co - v * si);
            sy = oy - v * co - u * si;
        }
        int ix, iy;
        if (!to_pixel(sx, &ix) || !to_pixel(sy, &iy)) {
            have_prev = false;
            continue;
        }
        if ((p & 0x8000) && have_prev) stroke_line(prev_x, prev_y, ix, iy);
        prev_x = ix, prev_y = iy, have_prev = true;
    }
    double gg = 0, o = 0;
    const double sp = SS.spacing;
    switch (SS.path) {
    case 0: gg = w + sp; break;
    case 1: gg = -w - sp; break;
    case 2: o = sp + cell + base; break;
    case 3: o = -(cell + base + sp); break;
    }
    if (!set) {
        *px += gg;
        *py -= o;
    } else {
        *px += A * H * (gg * co - o * si);
        *py -= H * (gg * si + o * co);
    }
}

void draw_text(int x, int y, const char* text, int len) {
    if (!text || len <= 0) return;
    // On the screen stroke text is always solid; the caller's line style
    // comes back after. A callback gets the bare strokes.
    const bool screen = out_line == nullptr;
    const uint16_t pattern = PXState.line_pattern, bit = PXState.line_bit;
    if (screen) pxSLn(0);
    else if (out_begin) out_begin();
    double px = x, py = y;
    for (int i = 0; i < len; ++i) {
        GLYPH g;
        if (glyph_of((unsigned char)text[i], &g)) draw_glyph(g, &px, &py);
    }
    if (screen) {
        PXState.line_pattern = pattern;
        PXState.line_bit = bit;
    } else if (out_end) {
        out_end();
    }
}

struct EXTENT {
    float end_x, end_y, xs[4], ys[4];
};

EXTENT measure(const char* text, int len) {
    const double cell = SS.header[H_CELL], base = SS.header[H_BASELINE];
    const double sp = SS.spacing, T = SS.tan_slant;
    const bool set = SS.attributes_set != 0;
    double L = 0, W = 0;
    int n = 0;
    for (int i = 0; text && i < len; ++i) {
        GLYPH g;
        if (!glyph_of((unsigned char)text[i], &g)) continue;
        ++n;
        if (SS.path <= 1) L += g.width + sp;
        else L += cell + base + sp, W = std::max(W, double(g.width));
    }
    // The last character's spacing is not part of the text; only a negative
    // one is taken back, so a tight text still measures its last glyph.
    if (n > 0 && sp < 0) L -= sp;
    double x0, x1, y0, y1, ex, ey;
    switch (SS.path) {
    default: x0 = 0, x1 = L, y0 = -base, y1 = cell, ex = L, ey = 0; break;
    case 1: x0 = -L, x1 = 0, y0 = -base, y1 = cell, ex = -L, ey = 0; break;
    case 2: x0 = -W / 2, x1 = W / 2, y0 = -base, y1 = L - base, ex = 0, ey = L - base; break;
    case 3: x0 = -W / 2, x1 = W / 2, y0 = -L, y1 = 0, ex = 0, ey = -L; break;
    }
    double cx[4] = {x0, x1, x1, x0}, cy[4] = {y0, y0, y1, y1};
    if (set) {
        if (SS.path <= 1) {
            for (int k = 0; k < 4; ++k) cx[k] += cy[k] * T;
        } else {
            const double widen = std::fabs(T * (cell + base) / 2);
            cx[0] -= widen, cx[3] -= widen, cx[1] += widen, cx[2] += widen;
        }
    }
    const double H = SS.height, A = SS.aspect, co = SS.cos_angle, si = SS.sin_angle;
    auto tx = [&](double x, double y) { return float(A * (H * co * x - H * si * y)); };
    auto ty = [&](double x, double y) { return float(-H * si * x - H * co * y); };
    EXTENT e;
    for (int k = 0; k < 4; ++k) e.xs[k] = tx(cx[k], cy[k]), e.ys[k] = ty(cx[k], cy[k]);
    e.end_x = tx(ex, ey), e.end_y = ty(ex, ey);
    return e;
}

// The pen that places the measured text in the box by the flags.
void place(const EXTENT& e, int x0, int y0, int x1, int y1, int flags, double* px, double* py) {
    double minx = std::min({e.xs[0], e.xs[1], e.xs[2], e.xs[3]});
    double maxx = std::max({e.xs[0], e.xs[1], e.xs[2], e.xs[3]});
    double miny = std::min({e.ys[0], e.ys[1], e.ys[2], e.ys[3]});
    double maxy = std::max({e.ys[0], e.ys[1], e.ys[2], e.ys[3]});
    *px = x0, *py = y0;
    if (flags & 0x40) {
        if (flags & 1) *px = x0 - minx;
        else if (flags & 4) *px = x1 - maxx;
        else *px = (double(x0) + x1 - (maxx + minx)) / 2;
    }
    if (flags & 0x80) {
        if (flags & 8) *py = y0 - miny;
        else if (flags & 0x20) *py = y1 - maxy;
        else *py = (double(y0) + y1 - (maxy + miny)) / 2;
    }
}

} // namespace

int pxSGFn(int font) {
    if (font < 0 || font > 3) return -1;
    PX_INFO info{};
    if (pxInfo(0, &info) != 0 || info.mode == 0) return -1;
    reset_attributes(font, aspect_of(info));
    return 0;
}

int pxSGFnScaled(int font, float aspect) {
    if (font < 0 || font > 3 || !std::isfinite(aspect) || aspect <= 0) return -1;
    reset_attributes(font, aspect);
    return 0;
}

void pxSetStrokeOutput(PX_STROKE_LINE line, PX_STROKE_HOOK begin, PX_STROKE_HOOK end) {
    out_line = line;
    out_begin = line ? begin : nullptr;
    out_end = line ? end : nullptr;
}

void pxQStrokeOutput(PX_STROKE_LINE* line, PX_STROKE_HOOK* begin, PX_STROKE_HOOK* end) {
    if (line) *line = out_line;
    if (begin) *begin = out_begin;
    if (end) *end = out_end;
}

int pxChH(float height) {
    ensure_font();
    SS.height = height / float(SS.header[H_CELL]);
    SS.attributes_set = 1;
    return 0;
}

int pxExpF(float factor) {
    ensure_font();
    SS.expansion = factor;
    SS.attributes_set = 1;
    return 0;
}

int pxSpac(float factor) {
    ensure_font();
    SS.spacing = factor * float(SS.header[H_CELL]);
    SS.attributes_set = 1;
    return 0;
}

int pxPath(int path) {
    ensure_font();
    if (path < 0 || path > 3) return -1;
    SS.path = int16_t(path);
    return 0;
}

int pxOrnt(float baseline, float slant) {
    ensure_font();
    if (!std::isfinite(baseline) || !std::isfinite(slant)) return -1;
    const float c = std::cos(slant);
    // A float right angle never has a cosine of exactly 0; what is that
    // close to it has no usable tangent either.
    if (std::fabs(c) < 1e-6f) return -1;
    SS.angle = baseline;
    SS.cos_angle = std::cos(baseline);
    SS.sin_angle = std::sin(baseline);
    SS.slant = slant;
    SS.tan_slant = std::sin(slant) / c;
    SS.attributes_set = 1;
    return 0;
}

int pxGTxt(int x, int y, const char* text, int len) {
    ensure_font();
    draw_text(x, y, text, len);
    return 0;
}

int pxQGTX(const char* text, int len, float* end_x, float* end_y, float xs[4], float ys[4]) {
    ensure_font();
    EXTENT e = measure(text, len);
    if (end_x) *end_x = e.end_x;
    if (end_y) *end_y = e.end_y;
    for (int k = 0; k < 4; ++k) {
        if (xs) xs[k] = e.xs[k];
        if (ys) ys[k] = e.ys[k];
    }
    return 0;
}

int pxGBTt(int x0, int y0, int x1, int y1, const char* text, int len, int flags) {
    ensure_font();
    if (x1 < x0 || y1 < y0 || len < 0) return -1;
    if (len == 0) return 0;
    double px, py;
    place(measure(text, len), x0, y0, x1, y1, flags, &px, &py);
    int ix, iy;
    if (!to_pixel(px, &ix) || !to_pixel(py, &iy)) return 0;
    draw_text(ix, iy, text, len);
    return 0;
}

int pxGBTX(int x0, int y0, int x1, int y1, const char* text, int len, int flags, float* x,
           float* y, float* end_x, float* end_y, float xs[4], float ys[4]) {
    ensure_font();
    EXTENT e = measure(text, std::max(len, 0));
    double px, py;
    place(e, x0, y0, x1, y1, flags, &px, &py);
    if (x) *x = float(px);
    if (y) *y = float(py);
    if (end_x) *end_x = float(e.end_x + px);
    if (end_y) *end_y = float(e.end_y + py);
    for (int k = 0; k < 4; ++k) {
        if (xs) xs[k] = float(e.xs[k] + px);
        if (ys) ys[k] = float(e.ys[k] + py);
    }
    return 0;
}
