// Rulers: scale bands around a drawing area, drawn by Draw_Axis, with small
// exclusive-or marks in the bands that follow the mouse. One set of ruler
// settings per process.
#include "qveaxis.h"
#include "qvemouse.h"
#include "qvepx.h"

namespace {

// Keeps the ruler settings in g, paints the scale bands through Draw_Axis and moves marks along
// them with the mouse. The viewport and type setters recompute the band widths that the hit test,
// the marks and the inner rectangle rely on. Draw_Lineal paints with the current settings, so call
// it after changing them; Lineal_Cursor then draws, moves or erases the marks. g.shown, g.mx and
// g.my record what is on the screen, since erasing means drawing the same lines again at the same
// place.
struct Lineal {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int w = 16; // ruler width minus 1
    int type = 0xFFFF;
    int left = 16, top = 16, right = 16, bottom = 16; // band widths
    int background = 1, line = 0, mark = 3;
    AXIS_TO_SCREEN world_to_x = nullptr, world_to_y = nullptr;
    AXIS_TO_WORLD x_to_world = nullptr, y_to_world = nullptr;
    int shown = 0;
    int mx = 0, my = 0; // the marked position
};
Lineal g;

int default_world_to_x(float v) {
    return int(v - float(g.x0));
}
// Flips the axis, as world values grow upwards and rows downwards: with y1 = 479, world 100 gives
// row 379, and default_y_to_world turns 379 back into 100.
int default_world_to_y(float v) {
    return int(float(g.y1) - v);
}
float default_x_to_world(int s) {
    return float(s + g.x0);
}
float default_y_to_world(int s) {
    return float(g.y1 - s);
}

void recompute_bands() {
    g.top = g.type & AXIS_TOP ? g.w : 0;
    g.bottom = g.type & AXIS_BOTTOM ? g.w : 0;
    g.left = g.type & AXIS_LEFT ? g.w : 0;
    g.right = g.type & AXIS_RIGHT ? g.w : 0;
}

bool inside(int x, int y) {
    return x >= g.x0 + g.left && x <= g.x1 - g.right && y >= g.y0 + g.top && y <= g.y1 - g.bottom;
}

// Draws the marks at the marked position, or erases them: they are drawn in
// exclusive-or, so the same call does both.
void toggle_marks() {
    int vx0, vy0, vx1, vy1, op = 0, color = 0;
    // The drawing state belongs to the caller, so viewport, operation, colour and buffer mode are
    // noted here and put back at the end.
    pxQVwp(&vx0, &vy0, &vx1, &vy1);
    pxQBop(&op);
    pxQFgc(&color);
    pxSBop(3);
    pxFgc(g.mark);
    pxView(g.x0, g.y0, g.x1, g.y1);
    const int mode = pxBuff(0);
    const int x = g.mx, y = g.my;
    if (y >= g.y0 + g.top && y <= g.y1 - g.bottom) {
        if (g.left) pxLine(g.x0, y, g.x0 + g.left - 1, y);
        if (g.right) pxLine(g.x1 - g.right + 1, y, g.x1, y);
    }
    if (x >= g.x0 + g.left && x <= g.x1 - g.right) {
        if (g.top) pxLine(x, g.y0, x, g.y0 + g.top - 1);
        if (g.bottom) pxLine(x, g.y1 - g.bottom + 1, x, g.y1);
    }
    pxBuff(mode);
    pxSBop(op);
    pxFgc(color);
    pxView(vx0, vy0, vx1, vy1);
    g.shown = !g.shown;
}

} // namespace

void Set_Lineal_Viewport(int width, int x0, int y0, int x1, int y1) {
    g.w = width - 1;
    g.x0 = x0, g.y0 = y0, g.x1 = x1, g.y1 = y1;
    recompute_bands();
}

void Get_Lineal_Viewport(int* x0, int* y0, int* x1, int* y1) {
    // With width 17 and x0 = 0 the left band is columns 0 to 16, g.left is 16, and the first free
    // column is 17.
    if (x0) *x0 = g.left ? g.x0 + g.left + 1 : g.x0;
    if (y0) *y0 = g.top ? g.y0 + g.top + 1 : g.y0;
    if (x1) *x1 = g.right ? g.x1 - g.right - 1 : g.x1;
    if (y1) *y1 = g.bottom ? g.y1 - g.bottom - 1 : g.y1;
}

void Set_Lineal_Type(int flags) {
    g.type = flags;
    recompute_bands();
}

void Set_Lineal_Color(int background, int line, int cursor_mark) {
    g.background = background, g.line = line, g.mark = cursor_mark;
}

void Set_Lineal_Transform(AXIS_TO_SCREEN world_to_x, AXIS_TO_SCREEN world_to_y,
                          AXIS_TO_WORLD x_to_world, AXIS_TO_WORLD y_to_world) {
    g.world_to_x = world_to_x, g.world_to_y = world_to_y;
    g.x_to_world = x_to_world, g.y_to_world = y_to_world;
}

int Draw_Lineal() {
    const int rc =
        Draw_Axis(g.type, g.w + 1, 0, 0, 0, 0, g.x0, g.y0, g.x1, g.y1,
                  g.world_to_x ? g.world_to_x : default_world_to_x,
                  g.world_to_y ? g.world_to_y : default_world_to_y,
                  g.x_to_world ? g.x_to_world : default_x_to_world,
                  g.y_to_world ? g.y_to_world : default_y_to_world, g.background, g.line);
    // Marks count as gone after a repaint; otherwise the next Lineal_Cursor would try to erase
    // them and so draw them at the old position.
    g.shown = 0;
    return rc;
}

int Lineal_Cursor(int follow) {
    int changed = 0;
    if (!follow) {
        if (g.shown && inside(g.mx, g.my)) {
            toggle_marks();
            changed = 1;
        }
        return changed;
    }
    if (g.shown) {
        if (M_XPOS == g.mx && M_YPOS == g.my) return 0;
        if (inside(g.mx, g.my)) {
            toggle_marks();
            changed = 1;
        }
    }
    // Still 1 here when the old position has fallen outside the area, for example after a new
    // viewport; toggle_marks flips the value and needs 0 to end at 1.
    g.shown = 0;
    g.mx = M_XPOS, g.my = M_YPOS;
    if (inside(g.mx, g.my)) {
        toggle_marks();
        changed = 1;
    }
    return changed;
}
