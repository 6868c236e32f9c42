// Inside the display module: the window record and the backend table that
// the headless backend (and later the X11 one) fills.
#pragma once
#include "plat/display.h"
#include <memory>
#include <string>
#include <vector>

struct PLAT_DC {
    PLAT_WINDOW* owner = nullptr; // null for contexts made by plat_dc_create_*
    bool mono = false;
    PLAT_SURFACE surface;          // colour contexts
    std::vector<uint8_t> bits;     // 1-bit contexts
    int mono_w = 0, mono_h = 0, mono_stride = 0;
    int mix = 0;
};

struct PLAT_DISPLAY_BACKEND;

struct PLAT_WINDOW {
    const PLAT_DISPLAY_BACKEND* backend = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
    int screen_w = 0, screen_h = 0;
    std::string title;
    std::vector<uint32_t> buffer_pixels;
    PLAT_SURFACE buffer;
    std::vector<uint32_t> image_pixels; // headless: what the window shows
    PLAT_SURFACE image;
    bool has_image = false;
    bool minimized = false;
    bool log_on = false;
    std::vector<PLAT_TRANSFER> log;
    PLAT_DC dc_buffer, dc_window, dc_scratch;
    bool screenshot_done = false;
    void* backend_data = nullptr;
};

struct PLAT_DISPLAY_BACKEND {
    const char* name;
    // Sets up what the backend needs for a new window (the back buffer is
    // already made); false on failure.
    bool (*create)(PLAT_WINDOW* win);
    void (*destroy)(PLAT_WINDOW* win);
    // Shows the clipped back-buffer rectangle [x0,x1) x [y0,y1) at window
    // position (wx, wy).
    void (*transfer)(PLAT_WINDOW* win, int x0, int y0, int x1, int y1, int wx, int wy);
    int (*pump)(PLAT_WINDOW* win);
};

extern const PLAT_DISPLAY_BACKEND plat_headless_backend;
