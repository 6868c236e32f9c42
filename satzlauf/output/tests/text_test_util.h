// A small page driver for the text-run tests: a text context whose marks
// are drawn into a page raster, and the raster written as a PNG.
#pragma once
#include "kvloutput/textrun.h"

#include "kvlraster/draw.h"
#include "kvlraster/raster.h"

#include "plat/png.h"

#include <cstdint>
#include <string>
#include <vector>

// A run written with "~" for the escape byte.
inline std::string E(const char* s) {
    std::string t = s;
    for (char& ch : t)
        if (ch == '~') ch = char(0xCE);
    return t;
}

// A page raster freed at the end of the test.
struct PageRaster {
    KVL_RASTER* r;
    PageRaster(int w, int h) : r(Raster_Create_Page(w, h)) {}
    ~PageRaster() {
        if (r) {
            r->protection = KVL_UNPROTECTED;
            Raster_Free(r);
        }
    }
    PageRaster(const PageRaster&) = delete;
    PageRaster& operator=(const PageRaster&) = delete;
};

inline int test_glyph(int, const GLYPH_RASTER* g, void* user) {
    KVL_GLYPH_BITMAP b{};
    b.bits = g->bits;
    b.x1 = g->x0, b.y1 = g->y0, b.x2 = g->x1, b.y2 = g->y1;
    b.bytes_per_row = g->bytes_per_row;
    if (g->bits && g->x1 >= g->x0 && g->y1 >= g->y0)
        Raster_Draw_Mono_Bitmap(&b, static_cast<KVL_RASTER*>(user));
    return 0;
}

inline void test_line(int x1, int y1, int x2, int y2, int, void* user) {
    auto* r = static_cast<KVL_RASTER*>(user);
    if (y1 == y2) {
        Raster_Fill_Span_Clipped(std::min(x1, x2), std::max(x1, x2), y1, -1, r);
        return;
    }
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) Raster_Put_Pixel(x1, y, 1, r);
}

inline void test_box(int x1, int y1, int x2, int y2, int pattern, int, int, int, void* user) {
    auto* r = static_cast<KVL_RASTER*>(user);
    for (int y = y1; y <= y2; ++y) Raster_Fill_Span_Clipped(x1, x2, y, pattern, r);
}

inline void test_fg(int red, int green, int blue, void* user) {
    Raster_Set_Fg_Color(static_cast<KVL_RASTER*>(user), red, green, blue);
}
inline void test_bg(int red, int green, int blue, void* user) {
    Raster_Set_Bg_Color(static_cast<KVL_RASTER*>(user), red, green, blue);
}

// A context that draws into the raster the way the interpreter connects it.
inline void connect_raster(KVL_TEXT_CONTEXT* c, KVL_RASTER* r) {
    c->on_glyph = test_glyph;
    c->on_line = test_line;
    c->on_box = test_box;
    c->on_brace_escape = Text_Inline_Items;
    c->on_bold_run = Bold_Overstrike_Run;
    c->on_tab = Advance_To_Tab;
    c->on_text_colour = test_fg;
    c->on_back_colour = test_bg;
    c->user_data = r;
}

// The raster as 0x00RRGGBB pixels written to a PNG; 0 on success.
inline int raster_to_png(const KVL_RASTER* r, const std::string& path) {
    std::vector<uint32_t> px(std::size_t(r->width) * r->height);
    for (int y = 0; y < r->height; ++y)
        for (int x = 0; x < r->width; ++x) {
            const unsigned char* row = r->origin + (long long)y * r->stride;
            uint32_t v;
            if (r->depth == 1) {
                v = (row[x / 8] & (0x80 >> (x % 8))) ? 0x000000 : 0xFFFFFF;
            } else {
                const unsigned char* p = row + (long long)x * (r->depth / 8);
                v = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            }
            px[std::size_t(y) * r->width + x] = v;
        }
    return plat_png_write(path.c_str(), px.data(), r->width, r->height, r->width);
}
