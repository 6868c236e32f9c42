// The headless display backend: the window is an image in memory that
// receives the transferred rectangles. No window system is touched, so it
// runs in tests, CI and unattended batch runs.
#include "display_backend.h"
#include <algorithm>
#include <cstring>

namespace {

bool headless_create(PLAT_WINDOW* win) {
    win->image_pixels.assign(size_t(win->width) * size_t(win->height), 0);
    win->image.pixels = win->image_pixels.data();
    win->image.width = win->width;
    win->image.height = win->height;
    win->image.stride = win->width;
    win->has_image = true;
    return true;
}

void headless_destroy(PLAT_WINDOW* win) {
    win->image_pixels.clear();
    win->image = PLAT_SURFACE{};
    win->has_image = false;
}

void headless_transfer(PLAT_WINDOW* win, int x0, int y0, int x1, int y1, int wx, int wy) {
    // Clip the target to the window image; move the source along.
    int w = x1 - x0, h = y1 - y0;
    if (wx < 0) { x0 -= wx; w += wx; wx = 0; }
    if (wy < 0) { y0 -= wy; h += wy; wy = 0; }
    w = std::min(w, win->image.width - wx);
    h = std::min(h, win->image.height - wy);
    if (w <= 0 || h <= 0) return;
    for (int r = 0; r < h; ++r)
        std::memcpy(win->image.pixels + size_t(wy + r) * win->image.stride + wx,
                    win->buffer.pixels + size_t(y0 + r) * win->buffer.stride + x0,
                    size_t(w) * sizeof(uint32_t));
}

// The image moves its own pixels: rows in the order that never reads a row
// already written.
bool headless_scroll(PLAT_WINDOW* win, int x0, int y0, int x1, int y1, int dx, int dy) {
    const size_t w = size_t(x1 - x0);
    auto row = [&](int y) {
        std::memmove(win->image.pixels + size_t(y) * win->image.stride + x0,
                     win->image.pixels + size_t(y - dy) * win->image.stride + (x0 - dx),
                     w * sizeof(uint32_t));
    };
    if (dy > 0)
        for (int y = y1 - 1; y >= y0; --y) row(y);
    else
        for (int y = y0; y < y1; ++y) row(y);
    return true;
}

// Nothing comes from a window system; the event script and the requests of
// other programs are taken in by the event module.
int headless_pump(PLAT_WINDOW*) { return 0; }

int headless_wait_fd(PLAT_WINDOW*) { return -1; }

} // namespace

const PLAT_DISPLAY_BACKEND plat_headless_backend = {
    "headless",
    headless_create,
    headless_destroy,
    headless_transfer,
    headless_pump,
    headless_wait_fd,
    nullptr, // set_title: the record holds it
    nullptr, // move_resize: the record holds it
    nullptr, // show: the record holds it
    nullptr, // raise
    nullptr, // set_cursor
    nullptr, // warp_pointer
    nullptr, // fill: the image is filled by the display module
    nullptr, // resize_buffer: the buffer in memory
    nullptr, // sync
    nullptr, // query_pointer: only events tell where it is
    nullptr, // beep: counted only
    nullptr, // size_limits: scripted resizes are held to them on delivery
    nullptr, // transient: the record holds it
    headless_scroll,
};
