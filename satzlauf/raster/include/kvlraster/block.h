// Placed blocks: rasters set on a page at a byte column and row with a turn;
// trimming, composing page rows from them, turned copies, stripes appended
// to a block, and drawing a raster into a device context.
#pragma once
#include "kvlraster/raster.h"

struct PLAT_DC;

// Turn codes: the picture T shown on the page for a raster R of W x H.
enum KVL_TURN {
    KVL_TURN_NONE = 0,      // T(x, y) = R(x, y)
    KVL_TURN_LEFT = 1,      // quarter turn anticlockwise: R(W - 1 - y, x)
    KVL_TURN_HALF = 2,      // R(W - 1 - x, H - 1 - y)
    KVL_TURN_RIGHT = 3,     // quarter turn clockwise: R(y, H - 1 - x)
};

struct KVL_PLACED_BLOCK {
    int x;              // byte column: the left edge lies at pixel 8 * x
    int y;              // page row of the top
    unsigned char turn; // KVL_TURN
    KVL_RASTER* raster;
    KVL_PLACED_BLOCK* next;   // the page's block list
    KVL_PLACED_BLOCK* parent; // the block it belongs to, or null
    int number;
    int done; // set by the page output
};

// 8 * x; y; the turned picture's height and width (0 for a null block or raster).
int Block_X(const KVL_PLACED_BLOCK* b);
int Block_Y(const KVL_PLACED_BLOCK* b);
int Block_Height(const KVL_PLACED_BLOCK* b);
int Block_Width(const KVL_PLACED_BLOCK* b);

// Cuts the white border of the block's raster (only the origin moves) and
// moves the block by what was cut at its top and left.
void Trim_Block_Raster(KVL_PLACED_BLOCK* b);
// Writes the block's part of page row y into `row` (width in pixels, depth
// 1, 24 or 32; 1-bit rows are (width + 7) / 8 bytes). With *content 0 every
// pixel of the block is written, with 1 only its non-white ones; *content
// becomes 1 when anything was written.
void Block_Row_To_Output(const KVL_PLACED_BLOCK* b, int y, int* content, unsigned char* row,
                         int row_width, int row_depth);
// A new raster holding the turned picture at the raster's depth, or null.
KVL_RASTER* Raster_Rotate(const KVL_RASTER* r, int turn);
// Appends the stripe's rows below the block raster's (at the higher depth)
// and releases the stripe unless it is protected.
void Raster_Append_Stripe(KVL_RASTER* block, KVL_RASTER* stripe);
// The colour form of the append: both rasters of the set's depth. The first
// raster, or null when the new rows cannot be had (nothing changed).
KVL_RASTER* Raster_Concat_Rows(KVL_RASTER* first, const KVL_RASTER* second,
                               const KVL_PIXEL_SET* set);
// Draws the whole raster with its top-left corner at 0,0 of the context.
void Raster_To_DC(PLAT_DC* dc, KVL_RASTER* r);
