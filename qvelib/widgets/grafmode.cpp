// Graphics mode of a program, rubber bands, aligned texts and numbers in
// boxes, labels beside lines, and multi-colour mask pictures. Everything
// draws through the pixel primitives into the back buffer.
#include "qvegraf.h"
#include "qvefont.h"
#include "qvemouse.h"
#include "qvenumber.h"
#include "qvepx.h"
#include "qvework.h"

#include <cmath>
#include <cstdio>
#include <cstring>

int NPIXEL_X = 640;
int NPIXEL_Y = 480;
int N_COLORS = 16;

namespace {

int g_graphics_mode = 0;
int g_rubber_color = 1;

const unsigned char k_node_layers[6][7] = {
    {0x00, 0x00, 0x10, 0x30, 0x00, 0x00, 0x00},
    {0x00, 0x38, 0x48, 0x48, 0x70, 0x00, 0x00},
    {0x00, 0x00, 0x04, 0x04, 0x0C, 0x38, 0x00},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0x38, 0x44, 0x82, 0x82, 0x82, 0x44, 0x38},
    {0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x00},
};
const unsigned char* const k_node_masks[6] = {k_node_layers[0], k_node_layers[1],
                                              k_node_layers[2], k_node_layers[3],
                                              k_node_layers[4], k_node_layers[5]};
int g_node_colors[6];
bool g_node_colors_set = false;

// ---- rubber bands --------------------------------------------------------------

// One rubber figure: `draw` draws it for the position (a, b) under XOR;
// `read` turns the mouse position into that position.
struct Rubber {
    void (*draw)(const Rubber&, int a, int b);
    void (*read)(const Rubber&, int* a, int* b);
    int x0, y0;
};

void rubber_read_point(const Rubber&, int* a, int* b) {
    *a = M_XPOS;
    *b = M_YPOS;
}

void rubber_read_radius(const Rubber& r, int* a, int* b) {
    const double dx = double(M_XPOS) - r.x0, dy = double(M_YPOS) - r.y0;
    *a = int(std::sqrt(dx * dx + dy * dy));
    *b = 0;
}

void rubber_draw_line(const Rubber& r, int x, int y) { pxLine(r.x0, r.y0, x, y); }

void rubber_draw_rectangle(const Rubber& r, int x, int y) {
    pxLine(r.x0, r.y0, x, r.y0);
    pxLine(x, r.y0, x, y);
    pxLine(x, y, r.x0, y);
    pxLine(r.x0, y, r.x0, r.y0);
}

void rubber_draw_circle(const Rubber& r, int radius, int) { pxCrcl(r.x0, r.y0, radius); }

void rubber_show(const Rubber& r, int a, int b) {
    msHdCu();
    r.draw(r, a, b);
    msShCu();
}

// The common loop: poll once, draw, follow the mouse while the left button
// is held (erasing under XOR before each new figure), erase at the end.
void run_rubber(const Rubber& r, int* a, int* b) {
    Get_Mouse_Event();
    r.read(r, a, b);
    pxFgc(g_rubber_color);
    pxSBop(3);
    rubber_show(r, *a, *b);
    QVE_MESSAGE rec;
    InitQVEMessage(&rec);
    for (;;) {
        unsigned got = GetQVEMessage(QVE_LEFT_UP | QVE_MOVE, &rec);
        if ((got & QVE_LOOP_ENDED) || !M_LEFT) break;
        int na, nb;
        r.read(r, &na, &nb);
        if (na == *a && nb == *b) continue;
        msHdCu();
        r.draw(r, *a, *b);
        r.draw(r, na, nb);
        msShCu();
        *a = na;
        *b = nb;
    }
    rubber_show(r, *a, *b);
    pxSBop(0);
}

// ---- boxes -------------------------------------------------------------------

// The text box corners from pxBTxX: left, top, right, bottom.
struct Box {
    int l, t, r, b;
};

void polygon_outline(int n, const int* xs, const int* ys) {
    for (int i = 0; i < n; ++i) {
        const int j = i == 0 ? n - 1 : i - 1;
        pxLine(xs[j], ys[j], xs[i], ys[i]);
    }
}

// The chamfered box around the text, `m` pixels out, filled in the current
// colour; then `line_color` is selected and the outline drawn when wanted.
void chamfered_box(const Box& k, int m, bool outline, int line_color) {
    const int xs[8] = {k.r, k.l, k.l - m, k.l - m, k.l, k.r, k.r + m, k.r + m};
    const int ys[8] = {k.t - m, k.t - m, k.t, k.b, k.b + m, k.b + m, k.b, k.t};
    pxFill(8, xs, ys);
    pxFgc(line_color);
    if (outline) polygon_outline(8, xs, ys);
}

// The rectangle `fill_out` pixels out filled in the current colour; then
// `line_color` is selected and the outline drawn `m` pixels out when wanted.
void rectangle_box(const Box& k, int fill_out, int m, bool outline, int line_color) {
    pxRect(k.l - fill_out, k.t - fill_out, k.r + fill_out, k.b + fill_out);
    pxFgc(line_color);
    if (outline) {
        const int xs[4] = {k.l - m, k.r + m, k.r + m, k.l - m};
        const int ys[4] = {k.b + m, k.b + m, k.t - m, k.t - m};
        polygon_outline(4, xs, ys);
    }
}

// Pen position and box of a text placed at (x, y) with the flags; false
// when the text cannot be measured.
bool text_box(int x, int y, const char* text, int flags, int* px, int* py, Box* box) {
    int xs[4], ys[4];
    if (pxBTxX(x, y, x, y, text, int(std::strlen(text)), flags, px, py, nullptr, nullptr, xs,
               ys) != 0)
        return false;
    // Corners: bottom-left, bottom-right, top-right, top-left.
    box->l = xs[3];
    box->t = ys[3];
    box->r = xs[1];
    box->b = ys[1];
    return true;
}

// Moves (x, y) by `d` in the directions the alignment flags give.
void shift_by_flags(int flags, int d, int* x, int* y) {
    if (flags & 0x40) {
        if (flags & 1) *x += d;
        else if (flags & 4) *x -= d;
    }
    if (flags & 0x80) {
        if (flags & 8) *y += d;
        else if (flags & 0x20) *y -= d;
    }
}

int draw_text(const char* text, int px, int py, int flags) {
    return pxRTxt(px, py, text, int(std::strlen(text)), flags);
}

} // namespace

int Init_Grafik_Mode() {
    if (Init_Server_Application() != 0) return 1;
    PX_INFO info{};
    pxInfo(0, &info);
    pxInfo(info.mode, &info);
    g_graphics_mode = 1;
    NPIXEL_X = info.width;
    NPIXEL_Y = info.height;
    N_COLORS = info.colors;
    return 0;
}

int Exit_Grafik_Mode() {
    if (!g_graphics_mode) return 0;
    return Exit_Server_Application();
}

int Set_Rubber_Band_Color(int color) {
    const int old = g_rubber_color;
    g_rubber_color = color;
    return old;
}

int Get_Rubber_Band_Color() { return g_rubber_color; }

void Rubber_Band(int x0, int y0, int* x, int* y) {
    int ax = 0, ay = 0;
    run_rubber(Rubber{rubber_draw_line, rubber_read_point, x0, y0}, x ? x : &ax, y ? y : &ay);
}

void Rubber_Rectangle(int x0, int y0, int* x, int* y) {
    int ax = 0, ay = 0;
    run_rubber(Rubber{rubber_draw_rectangle, rubber_read_point, x0, y0}, x ? x : &ax,
               y ? y : &ay);
}

void Rubber_Circle(int cx, int cy, int* radius) {
    int ar = 0, unused = 0;
    run_rubber(Rubber{rubber_draw_circle, rubber_read_radius, cx, cy}, radius ? radius : &ar,
               &unused);
}

int Draw_Aligned_Text(int x, int y, const char* text, int box_color, int text_color, int flags) {
    if (!text) return 0;
    shift_by_flags(flags, 2, &x, &y);
    int px, py;
    Box k;
    if (!text_box(x, y, text, flags, &px, &py, &k)) return -1;
    if (flags & GRAF_NO_BOX) {
        pxFgc(text_color);
    } else {
        pxFgc(box_color);
        const bool outline = !(flags & GRAF_BOX_NO_OUTLINE);
        const int style = flags & ~(GRAF_NO_BOX | GRAF_BOX_NO_OUTLINE);
        if ((style & int(0xFFFF0000u)) == GRAF_BOX_CHAMFERED)
            chamfered_box(k, 2, outline, text_color);
        else
            rectangle_box(k, 1, 2, outline, text_color);
    }
    return draw_text(text, px, py, flags);
}

int Draw_Aligned_Integer(int x, int y, int value, int box_color, int text_color, int flags) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", value);
    return Draw_Aligned_Text(x, y, buf, box_color, text_color, flags);
}

int Draw_Aligned_Float(int x, int y, double value, int number_flags, int width, int digits,
                       int decimals, int box_color, int line_color, int flags) {
    char buf[32];
    const char* text = formatNumber(value, number_flags, width, digits, decimals, buf);
    if (!text) return 0;
    int tx = x, ty = y, ex = x, ey = y;
    shift_by_flags(flags, 7, &tx, &ty);
    shift_by_flags(flags, 5, &ex, &ey);
    int px, py;
    Box k;
    if (!text_box(tx, ty, text, flags, &px, &py, &k)) return -1;
    pxFgc(box_color);
    if ((unsigned(flags) >> 16) == 0x0001)
        chamfered_box(k, 2, true, line_color);
    else
        rectangle_box(k, 1, 2, true, line_color);
    pxLine(x, y, ex, ey);
    return draw_text(text, px, py, flags);
}

int Line_Text_Align(float angle) {
    static const int k_sector_flags[9] = {0xD1, 0xE1, 0xE2, 0xE4, 0xD4, 0xCC, 0xCA, 0xC9, 0xD1};
    float a = std::fmod(angle - 90.0f, 360.0f);
    if (a < 0) a += 360.0f;
    int sector = int((a + 22.5f) / 45.0f);
    if (sector < 0 || sector > 8) sector = 0; // NaN or infinite angles
    return k_sector_flags[sector];
}

int Draw_Line_Box_Text(int x, int y, int distance, int margin, double angle, const char* text,
                       int line_color, int box_color, int box_style) {
    if (!text) return 0;
    // Every sector's flags carry 0x40 and 0x80, so the leader line and the
    // text anchor move along both axes as the flags say (sectors 0 and 8:
    // to the right only).
    const int flags = Line_Text_Align(float(angle));
    int ex = x, ey = y;
    shift_by_flags(flags, distance, &ex, &ey);
    int tx = ex, ty = ey;
    shift_by_flags(flags, margin, &tx, &ty);
    int px, py;
    Box k;
    if (!text_box(tx, ty, text, flags, &px, &py, &k)) return -1;
    pxFgc(box_color);
    if (box_style == 1)
        chamfered_box(k, margin, true, line_color);
    else
        rectangle_box(k, margin - 1, margin, true, line_color);
    pxLine(x, y, ex, ey);
    return draw_text(text, px, py, flags);
}

void Draw_Color_Mask(int x, int y, const COLOR_MASK* mask) {
    if (!mask || !mask->masks || !mask->colors) return;
    const int x0 = x - mask->hot_x, y0 = y - mask->hot_y;
    for (int i = 0; i < mask->count; ++i) {
        if (!mask->masks[i]) continue;
        pxFgc(mask->colors[i]);
        pxMask(x0, y0, x0 + mask->width - 1, y0 + mask->height - 1, mask->masks[i],
               mask->bytes_per_row);
    }
}

COLOR_MASK NODE_MASK = {k_node_masks, g_node_colors, 6, 8, 7, 1, 3, 3};

void Draw_Node_Symbol(int x, int y) {
    if (!g_node_colors_set) {
        const int colors[6] = {WHITE_CI, LGREY_CI, MGREY_CI, DGREY_CI, BLACK_CI, WHITE_CI};
        std::memcpy(g_node_colors, colors, sizeof colors);
        g_node_colors_set = true;
    }
    Draw_Color_Mask(x, y, &NODE_MASK);
}
