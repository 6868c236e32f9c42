// Shared by the pixel layer (pixel/), the frame window (window/), the
// screen widgets (widgets/) and the property sheets (sheets/): the drawing state, the screen with its back
// buffer, and the frame's screen update that drawing calls. Not for programs.
#pragma once
#include "plat/display.h"
#include "qveframe.h"
#include "qvepx.h"
#include <cstddef>
#include <cstdint>

struct PX_STATE {
    int mode = 0;
    // Viewport: left, top, right and bottom, the last two exclusive.
    int view_x0 = 0, view_y0 = 0, view_x1 = 0, view_y1 = 0;
    PX_COLOR foreground = 1;
    PX_COLOR background = 0;
    int operation = 0; // 0 copy, 1 AND, 2 OR, 3 XOR
    uint16_t line_pattern = 0xFFFF;
    uint16_t line_bit = 0; // the pattern bit the next line pixel consumes
    uint16_t fill_pattern[16] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    int fill_solid = 1;
    int drawing_on = 1;
    int update_mode = 1; // 0 immediate, -1 collect, other deferred
};
extern PX_STATE PXState;

// The screen: the back buffer of the frame and the drawing area on it.
struct PX_SCREEN {
    PLAT_WINDOW* win = nullptr;
    uint32_t* bits = nullptr;
    int stride = 0;
    int width = 0, height = 0; // screen size (drawing area)
    int buffer_width = 0, buffer_height = 0;
};
extern PX_SCREEN PXScreen;

// ---- frame (screen update) ----
// Handles pending window messages of the calling thread.
void Pump_PX_Messages();
// Adds an inclusive rectangle (corners in any order) to the dirty rectangle.
void Mark_Dirty_Rect(int x0, int y0, int x1, int y1);
// After the back buffer's rectangle x0..x1, y0..y1 (inclusive) received what
// lay (dx, dy) before it: moves what the window shows along when it showed
// the source, so nothing needs sending; false when it cannot (then mark the
// rectangle dirty).
bool Scroll_Screen_Rect(int x0, int y0, int x1, int y1, int dx, int dy);
// Copies the pending dirty rectangle to the window.
void Blit_Back_Buffer();
// What the frame timer does at each tick.
void PX_Timer_Tick();
// True while a dirty rectangle waits for its transfer.
bool PX_Dirty_Pending();
// The background picture of the frame kind ("" for none).
const char* PX_Background_Picture();
void Set_PX_Background_Picture(const char* name);

// Standard prologue: pump, then -1 outside graphics mode or without back
// buffer. Returns 0 when the caller may go on.
int px_prologue();
// After drawing: with update mode 0 a pending rectangle goes out now.
inline void px_after_draw() {
    if (PXState.update_mode == 0) Blit_Back_Buffer();
}

// ---- palette set-up (the frame builds it when graphics mode starts) ----
// Builds the palette, the special colours and the pixel values.
void Create_PX_Palette();
int Init_PX_State(int mode);

// Not exported to programs: the sheets make button pictures transparent.
int pxColorMask(int x0, int y0, int x1, int y1, unsigned char* out, int bytes_per_row,
                PX_COLOR color);

// Mouse transitions the frame has read but the program has not yet taken.
int Mouse_Events_Waiting();
