// The table metrics record: the 20 values in pixels the interpreter sets a
// monospaced table (and the indents of monospaced paragraphs) with, and
// that the output driver's exporter may enlarge before the table is set.
#pragma once
#include "kvloutput/driver.h"

enum {
    KVL_TL_GAP_BELOW = 0,   // gap below the table
    KVL_TL_CAPTION_GAP = 1, // gap below the caption
    KVL_TL_HEAD_ABOVE = 2,  // extra space above the column heads
    KVL_TL_HEAD_BELOW = 3,  // extra space below them
    KVL_TL_RULE = 4,        // the head rule's distance from the head raster's bottom
    KVL_TL_ROW = 5,         // row pitch of body lines (and head group 1)
    KVL_TL_HEAD2_ROW = 6,   // row pitch of head group 2
    KVL_TL_CHAR = 7,        // character width
    KVL_TL_SPACING0 = 8,    // added to the glyph spacing of table font 0
    KVL_TL_SPACING1 = 9,    // and of table font 1
    KVL_TL_BELOW0 = 10,     // space below the text of a body row
    KVL_TL_ABOVE0 = 11,     // space above it (the vertical cell padding)
    KVL_TL_BELOW1 = 12,     // the same for head group 2
    KVL_TL_ABOVE1 = 13,
    KVL_TL_LEFT = 14,       // left and right margin
    KVL_TL_RIGHT = 15,
    KVL_TL_BASE0 = 16,      // font baselines, below the space above
    KVL_TL_BASE1 = 17,
    KVL_TL_SLICE_GAP = 18,  // gap between side-by-side slices
    KVL_TL_MIN_ROWS = 19,   // least rows per slice
};
