// Inside the pixel layer: the palette tables and the helpers the pixel
// modules share. Not for programs.
#pragma once
#include "screen_int.h"

// ---- palette ----
struct PX_PAL_ENTRY {
    uint8_t red, green, blue, flags;
};
extern PX_PAL_ENTRY PX_Palette[256];
extern uint32_t PX_Pixel_Value[256];
extern int PX_Color_Map[281];
// Palette entry of a colour (the table of pxGetInternalColor), -1 for RGB.
int px_palette_entry(PX_COLOR color);

// ---- drawing helpers (no prologue, no dirty marking unless said) ----
inline void px_put(uint32_t* p, uint32_t value, bool xor_op) {
    *p = xor_op ? ((*p ^ value) & 0xFFFFFFu) : value;
}
// Draws a line with the rasteriser in `value`, the current line style and
// operation, clipped to the viewport; marks the drawn part dirty.
void px_draw_line(int x0, int y0, int x1, int y1, uint32_t value);
// Fills pixels x0..x1 of row y (already clipped) with `value` where the row
// word has its bit set (0xFFFF: every pixel).
void px_span(int x0, int x1, int y, uint32_t value, uint16_t word, bool xor_op);
// Crossings of a polygon with a row, sorted; the count, or -2 beyond max.
int px_crossings(int count, const int* xs, const int* ys, int row, int max, int* out);
// Line-pattern bit moved n places on (downwards, cyclic).
uint16_t px_bit_after(uint16_t bit, int64_t n);

// ---- arcs ----
// The arc walk runs in 64-bit integers where a bound shows its values fit,
// in 128-bit ones otherwise. For tests that compare the two: set
// px_arc_wide_only to run every walk wide; px_arc_went_wide tells whether
// the last walk ran wide.
extern bool px_arc_wide_only;
extern bool px_arc_went_wide;
