// The cross cursor: a cross-hair drawn with exclusive-or over the mouse
// position, so that drawing it twice at one place erases it.
#include "pxint.h"

namespace {

CROSS_CURSOR_STATE g_cross = {0, 1, -1, -1, -1, -1};
int g_last_x = -1, g_last_y = -1;
// The cross now on the screen: where, and with which line pattern and bit,
// so that the drawing that erases it takes the same pixels even when the
// program changed the line style in between.
bool g_shown = false;
int g_shown_x = 0, g_shown_y = 0;
uint16_t g_shown_pattern = 0xFFFF, g_shown_bit = 0;

} // namespace

int Draw_Cross_Cursor(int x, int y) {
    g_last_x = x;
    g_last_y = y;
    if (!(x >= g_cross.x0 && x <= g_cross.x1 && y >= g_cross.y0 && y <= g_cross.y1)) return 0;
    if (PXState.mode == 0 || !PXScreen.bits) return 0;
    PX_STATE saved = PXState;
    PXState.operation = 3;
    PXState.foreground = g_cross.color;
    int vx0 = g_cross.x0 < 0 ? 0 : g_cross.x0, vy0 = g_cross.y0 < 0 ? 0 : g_cross.y0;
    int vx1 = g_cross.x1 > PXScreen.width - 1 ? PXScreen.width - 1 : g_cross.x1;
    int vy1 = g_cross.y1 > PXScreen.height - 1 ? PXScreen.height - 1 : g_cross.y1;
    PXState.view_x0 = vx0;
    PXState.view_y0 = vy0;
    PXState.view_x1 = vx1 >= vx0 ? vx1 + 1 : vx0;
    PXState.view_y1 = vy1 >= vy0 ? vy1 + 1 : vy0;
    if (g_shown && g_shown_x == x && g_shown_y == y) {
        PXState.line_pattern = g_shown_pattern;
        PXState.line_bit = g_shown_bit;
        g_shown = false;
    } else {
        g_shown_pattern = PXState.line_pattern;
        g_shown_bit = PXState.line_bit;
        g_shown_x = x;
        g_shown_y = y;
        g_shown = true;
    }
    uint32_t v = Get_PX_Pixel_Value(g_cross.color);
    Blit_Back_Buffer();
    px_draw_line(x, g_cross.y0, x, g_cross.y1, v);
    Blit_Back_Buffer();
    px_draw_line(g_cross.x0, y, g_cross.x1, y, v);
    Blit_Back_Buffer();
    // Everything back, the line-pattern bit included: with a dashed style
    // the erasing cross must take the same bits as the one it erases.
    PXState.operation = saved.operation;
    PXState.foreground = saved.foreground;
    PXState.view_x0 = saved.view_x0;
    PXState.view_y0 = saved.view_y0;
    PXState.view_x1 = saved.view_x1;
    PXState.view_y1 = saved.view_y1;
    PXState.line_pattern = saved.line_pattern;
    PXState.line_bit = saved.line_bit;
    return 1;
}

int SetCrossCursorActivity(int on) {
    if (on != 0 && !g_cross.active) {
        g_cross.active = on;
        return Draw_Cross_Cursor(g_last_x, g_last_y);
    }
    if (on == 0 && g_cross.active) {
        int r = Draw_Cross_Cursor(g_last_x, g_last_y);
        g_cross.active = 0;
        return r;
    }
    return on != 0 ? on : 0;
}

void SetCrossCursorColor(PX_COLOR color) {
    if (g_cross.active) {
        Draw_Cross_Cursor(g_last_x, g_last_y);
        g_cross.color = color;
        Draw_Cross_Cursor(g_last_x, g_last_y);
    } else {
        g_cross.color = color;
    }
}

void SetCrossCursorRectangle(int x0, int y0, int x1, int y1) {
    if (g_cross.active) Draw_Cross_Cursor(g_last_x, g_last_y);
    g_cross.x0 = x0;
    g_cross.y0 = y0;
    g_cross.x1 = x1;
    g_cross.y1 = y1;
    if (g_cross.active) Draw_Cross_Cursor(g_last_x, g_last_y);
}

void SetCrossCursorState(const CROSS_CURSOR_STATE* state) {
    if (!state) return;
    SetCrossCursorRectangle(state->x0, state->y0, state->x1, state->y1);
    SetCrossCursorColor(state->color);
    SetCrossCursorActivity(state->active);
}

void GetCrossCursorState(CROSS_CURSOR_STATE* state) {
    if (state) *state = g_cross;
}
