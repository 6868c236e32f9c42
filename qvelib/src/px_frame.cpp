// The frame as far as the pixel layer needs it: a window of the largest
// monitor's size with its back buffer, brought up by the first call that
// needs it, and the dirty rectangle with its transfer to the window.
#include "pxint.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

PX_SCREEN PXScreen;

namespace {

struct DirtyRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // end-exclusive
    bool pending = false;
};
DirtyRect g_dirty;
std::string g_background_picture;

void start_frame() {
    PLAT_MONITOR mon = plat_display_largest_monitor();
    PLAT_WINDOW_OPTS opts;
    opts.x = mon.x;
    opts.y = mon.y;
    opts.width = mon.width;
    opts.height = mon.height;
    opts.title = "QVE-Frame";
    PLAT_WINDOW* win = plat_window_create(&opts);
    if (!win) {
        std::fprintf(stderr, "CreateWindow: Fenster %dx%d kann nicht angelegt werden\n", mon.width,
                     mon.height);
        std::exit(2);
    }
    PLAT_SURFACE* buf = plat_window_back_buffer(win);
    PXScreen.win = win;
    PXScreen.bits = buf->pixels;
    PXScreen.stride = buf->stride;
    PXScreen.buffer_width = buf->width;
    PXScreen.buffer_height = buf->height;
    PXScreen.width = std::min(mon.width, buf->width);
    PXScreen.height = std::min(mon.height, buf->height);
    plat_window_set_screen_size(win, PXScreen.width, PXScreen.height);
    Create_PX_Palette();
    Init_PX_State(8);
}

// In 128 bits: sides of up to 2^32 pixels would overflow 64.
__int128 area(int x0, int y0, int x1, int y1) {
    return __int128(int64_t(x1) - x0) * (int64_t(y1) - y0);
}

} // namespace

int DispatchPXMessage() {
    if (!PXScreen.win) start_frame();
    Pump_PX_Messages();
    return 1;
}

PLAT_WINDOW* QVEFrameHandle() { return PXScreen.win; }
PLAT_DC* QVEScreenHandle() { return plat_window_dc(PXScreen.win, PLAT_DC_WINDOW); }
PLAT_DC* QVEBufferHandle() { return plat_window_dc(PXScreen.win, PLAT_DC_BACK_BUFFER); }

void Pump_PX_Messages() {
    if (PXScreen.win) plat_display_pump(PXScreen.win);
}

int px_prologue() {
    Pump_PX_Messages();
    if (PXState.mode == 0 || !PXScreen.win) return -1;
    return 0;
}

void Mark_Dirty_Rect(int x0, int y0, int x1, int y1) {
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    // Stored end-exclusive; kept inside int range.
    int ex = x1 == 2147483647 ? x1 : x1 + 1;
    int ey = y1 == 2147483647 ? y1 : y1 + 1;
    if (!g_dirty.pending) {
        g_dirty = DirtyRect{x0, y0, ex, ey, true};
        return;
    }
    int ux0 = std::min(g_dirty.x0, x0), uy0 = std::min(g_dirty.y0, y0);
    int ux1 = std::max(g_dirty.x1, ex), uy1 = std::max(g_dirty.y1, ey);
    __int128 ua = area(ux0, uy0, ux1, uy1);
    if (PXState.update_mode != -1 && ua > 6400 &&
        10 * area(g_dirty.x0, g_dirty.y0, g_dirty.x1, g_dirty.y1) <= ua) {
        // The union would be mostly unchanged pixels: send the old part now.
        Blit_Back_Buffer();
        if (!g_dirty.pending) {
            g_dirty = DirtyRect{x0, y0, ex, ey, true};
            return;
        }
        // A minimised frame sends nothing; keep both parts pending.
    }
    g_dirty = DirtyRect{ux0, uy0, ux1, uy1, true};
}

void Blit_Back_Buffer() {
    if (!g_dirty.pending || !PXScreen.win) return;
    if (plat_window_minimized(PXScreen.win)) return;
    g_dirty.pending = false;
    int x0 = std::max(g_dirty.x0, 0), y0 = std::max(g_dirty.y0, 0);
    int x1 = std::min(g_dirty.x1, PXScreen.width), y1 = std::min(g_dirty.y1, PXScreen.height);
    if (x1 > x0 && y1 > y0) plat_window_transfer(PXScreen.win, x0, y0, x1, y1);
}

bool PX_Dirty_Pending() { return g_dirty.pending; }

void PX_Timer_Tick() {
    if (PXState.update_mode < 0) return;
    Blit_Back_Buffer();
}

const char* PX_Background_Picture() { return g_background_picture.c_str(); }
void Set_PX_Background_Picture(const char* name) { g_background_picture = name ? name : ""; }
