// Drawing into a page raster: pixels, lines, pattern spans, packed bits,
// glyph bitmaps and mask pictures. Every operation works in all three
// depths: a 1-bit raster gets bits set (foreground) or cleared
// (background), a colour raster the foreground or background pixel of its
// colour set. Boxes and spans include both ends. "Gated" operations draw
// nothing while the page-output flag is off.
#pragma once
#include "kvlraster/raster.h"

#include <cstdint>

// A glyph placed for drawing: 1-bit rows, the inclusive target box.
struct KVL_GLYPH_BITMAP {
    const unsigned char* bits;
    short x1, y1, x2, y2;
    short reserved1, reserved2;
    short bytes_per_row;
};

// A mask picture: its origin offset lands on the drawing point. The erase
// plane cuts the outline to background, the draw plane draws the figure.
struct KVL_MASK {
    int origin_x, origin_y;
    int width, height;
    int bytes_per_row;
    const unsigned char* erase; // may be null
    const unsigned char* draw;  // may be null
    const char* name;
};

// Gated; inside the raster only. flag != 0: foreground, 0: background.
void Raster_Put_Pixel(int x, int y, int flag, KVL_RASTER* r);
// Clipped, not gated; x1 <= x2 (the callers order the end points).
// Sloped and horizontal lines stop one step short of (x2, y2).
void Raster_Draw_Line(int x1, int y1, int x2, int y2, KVL_RASTER* r);
void Raster_Erase_Line(int x1, int y1, int x2, int y2, KVL_RASTER* r);
// Not clipped, not gated: 0 <= x1 <= x2 < width and 0 <= y < height.
void Raster_Fill_Span(int x1, int x2, int y, int pattern, KVL_RASTER* r);
// Gated and clipped.
void Raster_Fill_Span_Clipped(int x1, int x2, int y, int pattern, KVL_RASTER* r);
// Many gated and clipped spans of one pattern on one raster (the rows of a
// filled shape): what each span asks of the page output, the raster, the
// fill flags and the colours, asked once. Valid while none of those change.
struct KVL_SPAN_FILL {
    KVL_RASTER* r = nullptr;
    int pattern = 0;
    bool off = true; // page output off or the raster not drawable
    bool transparent = false;
    bool opaque = false;
    int bpp = 0; // bytes of a colour pixel; 0 for one bit
    unsigned char fg[4] = {};
    unsigned char bg[4] = {};
    // A pattern that is one byte on every row, drawn on four bytes a pixel
    // as one colour throughout: the pixel every span stores.
    bool one_pixel = false;
    uint32_t pixel = 0;
};
void Raster_Begin_Span_Fill(KVL_SPAN_FILL* f, int pattern, KVL_RASTER* r);
// Raster_Fill_Span_Clipped(x1, x2, y, pattern, r) with the fill's pattern
// and raster.
void Raster_Fill_Span_Prepared(const KVL_SPAN_FILL* f, int x1, int x2, int y);
// The colour form of the span fill (pattern byte b, set of the raster's depth).
void Raster_Fill_Span_Color(int x1, int x2, int y, int opaque, unsigned char b, KVL_RASTER* r,
                            const KVL_PIXEL_SET* set);
// Packed rows into the box (inside the raster): one bits foreground, zero
// bits leave the raster. Not clipped, not gated. `offset` (0..7) is the
// first bit used of each source row.
void Raster_Put_Bits(int x1, int y1, int x2, int y2, const unsigned char* bits, int bytes_per_row,
                     KVL_RASTER* r);
void Raster_Put_Bits_At(int x1, int y1, int x2, int y2, const unsigned char* bits,
                        int bytes_per_row, KVL_RASTER* r, int offset);
// Gated. Colour 0 erases, 1 draws in the foreground, 2..75 fill with that
// pattern, anything else draws solid. The width in base pixels goes through
// KVL_LINE_WIDTH_SCALER (state.h) and then Raster_Thick_Line_Device
// (shapes.h) draws the line.
void Raster_Draw_Thick_Line(int x1, int y1, int x2, int y2, int colour, int width, KVL_RASTER* r);
// Clipped; rows y1..y2 filled from x1 to x2 with the pattern (transparent
// filling and replace mode apply as set). Nothing for x1 > x2 or y1 > y2.
void Raster_Fill_Rect(int x1, int y1, int x2, int y2, int pattern, KVL_RASTER* r);
// Gated, clipped. A box left of the raster skips whole source bytes.
void Raster_Draw_Mono_Bitmap(const KVL_GLYPH_BITMAP* glyph, KVL_RASTER* r);
// Gated, clipped.
void Raster_Draw_Masked_Bitmap(int x, int y, const KVL_MASK* mask, KVL_RASTER* r);
