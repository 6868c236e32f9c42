// Run state that the print-list interpreter sets and the raster engine
// reads: the page-output flag, the fill modes, the open-block depth, the
// colour output of the device run and the fill patterns.
#pragma once

// 0 while the current page lies outside the print range: the gated drawing
// operations then draw nothing. 1 at the start.
extern int KVL_PAGE_OUTPUT;
int Get_Page_Output();
void Set_Page_Output(int on);

// Fill modes of spans: transparent skips pattern rows that are 0, opaque
// paints the zero bits of a pattern in the background. Both 0 at the start.
extern int KVL_FILL_TRANSPARENT;
extern int KVL_FILL_OPAQUE;

// Number of print-list blocks open; new rasters record it (never below 0).
extern int KVL_OPEN_BLOCK_DEPTH;

// 1 while the device run prints in colour (the start value until a device
// run sets it).
extern int KVL_COLOR_OUTPUT;

// Fill patterns 0..75: 0 is white, 1..64 fixed, 65..75 user patterns of
// 1..12 rows (12 zero rows until defined).
enum { KVL_FILL_PATTERNS = 76, KVL_FIRST_USER_PATTERN = 65, KVL_PATTERN_ROWS = 12 };
// The pattern byte of a raster row: 0xFF for a pattern below 0; bit 7 is
// the columns with x mod 8 = 0. Patterns above 75 give 0.
unsigned char Get_Fill_Pattern_Row(int pattern, int y);
// Defines user pattern 65..75 with 1..12 rows (more rows are cut to 12; none
// makes one row 0xFF). 0 for an index outside 65..75.
int Define_Fill_Pattern(int pattern, const unsigned char* rows, int count);

// Scales a line width in base pixels to device pixels for
// Raster_Draw_Thick_Line (the interpreter sets it for its device; null
// leaves widths as they are).
extern int (*KVL_LINE_WIDTH_SCALER)(int dx, int dy, int width);
