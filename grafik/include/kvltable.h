// Print-list tables: the "#SHOWTABLE" block of a print list read into a
// table object and written back, and the table shown as a framed, scrolling
// window inside the current property sheet.
//
// A table has three groups of header lines, two groups of column-head lines
// (A and B), the body rows, two groups of footer lines (A and B), vertical
// separator positions, a row-group size for the alternating backgrounds, a
// fixed part of every line that stays at the left and the scrolled part.
// All its texts are print-list text lines (kvltext.h) owned by the table.
// Stream operations go through the client I/O hook table (qvestdio.h).
#pragma once
#include <cstdint>
#include <cstdio>

// The caller's placement of a table window, copied in at activation.
struct KVL_TABLE_AREA {
    int32_t options;      // option bits below
    int32_t x1, y1;       // rectangle of the whole window in sheet pixels
    int32_t x2, y2;
    int32_t centre_x;     // words 5-8: not read by the window; the table
    int32_t centre_y;     // dialog keeps its centre and mouse position here
    int32_t mouse_x;
    int32_t mouse_y;
    int32_t button_base;  // logical button of the table's first member slot
    int32_t min_digits;   // least width of the row numbers
    int32_t top_row;      // top row wanted at activation (1-based)
    int32_t first_column; // first shown character of the scrolled part (1-based)
};

// Option bits of KVL_TABLE_AREA::options.
enum : int32_t {
    KVL_TABLE_NO_HSLIDER = 0x4,
    KVL_TABLE_NO_VSLIDER = 0x8,
    KVL_TABLE_NO_FOOTERS = 0x20,
    KVL_TABLE_SELECTION_SHOWN = 0x40, // working copy only
    KVL_TABLE_SMALL_FONT = 0x100,
    KVL_TABLE_NO_ROW_NUMBERS = 0x200,
    KVL_TABLE_HSLIDER = 0x400,
    KVL_TABLE_VSLIDER = 0x800,
    KVL_TABLE_NO_HEADERS = 0x1000,
    KVL_TABLE_NO_COLUMN_HEADS = 0x2000,
    KVL_TABLE_NARROW_HEADERS = 0x4000, // the needed width ignores the header lines
    KVL_TABLE_NO_FIXED_PART = 0x8000,
};

// What a placement needs: sheet members (always 10), width and height.
struct KVL_TABLE_INFO {
    int32_t members;
    int32_t width;
    int32_t height;
};

// The marked range: row, first and last character (1-based); all 0 for none.
struct KVL_SELECTION {
    int32_t row;
    int32_t first;
    int32_t last;
};

// The layout and scroll state of a shown table.
struct KVL_TABLE_WINDOW {
    KVL_TABLE_INFO info;
    int32_t options;            // working options: the area's with what layout added
    int32_t dx, dy;             // displacement of the last drawing
    int32_t top_drawn;          // top row last drawn, 0 none yet
    int32_t column_drawn;       // first column last drawn, 0 none yet
    int32_t max_top;            // largest top row
    int32_t max_column;         // largest first column
    KVL_SELECTION selection;    // copy of the shown selection
    int32_t scroll_first, scroll_last;
    int32_t fixed_first, fixed_last;
    int32_t visible_rows;
    int32_t visible_chars;
    int32_t xs;                 // left edge of the scrolled part
    int32_t yt, xr, yb;         // top, right and bottom edge of the body
    int32_t xf, xfe;            // left and right edge of the fixed part
    int32_t fixed_frame_l, fixed_frame_r;
    int32_t frame_l, frame_t, frame_r, frame_b; // the body frame
    int32_t xn1, xn2;           // the row-number column
    int32_t header_x, header_top;
    int32_t head_top, head_bottom; // the column-head band
    int32_t foot_top, foot_bottom; // the footer band
    int32_t font_index;         // body font: 0 raster font 0, 1 raster font 2
    int32_t digits;             // row-number width in digits
    char format[12];            // row-number format
    int32_t member[10];         // sheet members: 0 horizontal slider, 3 vertical slider,
                                // 7 scrollable area; -1 when not in use
};

struct KVL_TABLE {
    int32_t header_count[3];   // header groups 0, 1, 2 (fonts 1, 0, 2)
    char** header[3];          // one allocation; header[0] owns it
    int32_t head_count[2];     // column-head groups A and B
    char** head[2];            // one allocation
    int32_t footer_count[2];   // footer groups A and B
    char** footer[2];          // one allocation
    int32_t rows;              // body rows
    int32_t width;             // characters of a body line, at least 1
    int32_t column_count;      // separator positions
    int32_t row_group;         // rows per background group, at least 1
    int32_t fixed_first;       // fixed part: first and last character, 1-based
    int32_t fixed_last;
    int32_t scroll_first;      // scrolled part: first and last character
    int32_t scroll_last;
    float* columns;            // separator positions in characters
    char** row;                // the body rows
    int32_t digits;            // digits of the row count
    int32_t state;             // bit 0 valid, bit 1 shown
    KVL_TABLE_AREA area;
    KVL_TABLE_WINDOW win;
    KVL_SELECTION selection;
    int32_t print_options;     // kept for the print manager
};

// ---- Block and object ------------------------------------------------------

// A valid table of one row holding one blank, width 1; NULL out of memory.
KVL_TABLE* newEmptyKVLTable();
// A table from the block at the stream's position, which may start with the
// "#SHOWTABLE" line or directly with the counts line. NULL on any failure,
// with nothing left allocated.
KVL_TABLE* readKVLTableFromFILE(FILE* stream);
// Moves the stream to the first line that begins with "#SHOWTABLE" from its
// position on; that line's offset, or -1 (the stream then at its end) when
// there is none.
long findKVLTableBlock(FILE* stream);
// Writes the table as a block; 1 when all of it was written.
int printKVLTable(FILE* stream, KVL_TABLE* table);
// Releases a valid table and all it holds; 1, else 0.
int deleteKVLTable(KVL_TABLE* table);

// Counts lines up to *count lines (on when negative) or a "#END_OF_TEXT"
// line and stores, into whichever of *count and *width is negative, the
// lines before the terminator and their widest visible length less the
// marker. The stream position behind the pass, or -1 at end of file (both 0
// then) or when neither is negative.
long Count_KVL_Table_Text_Lines(FILE* stream, int* count, int* width);

// Cell metrics of a raster font as the tables lay them out.
struct KVL_TABLE_FONT {
    int32_t font;   // raster font
    int32_t width;  // character width + spacing
    int32_t height; // character height + 2
    int32_t base;   // baseline offset: y offset - height - 1
};
// Measures raster fonts 0, 1 and 2 once per process.
void Init_KVL_Table_Font_Metrics();
// Header groups 0, 1, 2 (raster fonts 1, 0, 2); body fonts 0 and 1 (raster
// fonts 0 and 2).
const KVL_TABLE_FONT* KVL_Table_Header_Font(int group);
const KVL_TABLE_FONT* KVL_Table_Body_Font(int index);

// ---- Window ----------------------------------------------------------------

int activateKVLTable(KVL_TABLE* table, const KVL_TABLE_AREA* area);
int getKVLTableInfo(KVL_TABLE* table, const KVL_TABLE_AREA* area, KVL_TABLE_INFO* info);
int deactivateKVLTable(KVL_TABLE* table);
int redrawKVLTable(KVL_TABLE* table, int flags);
int moveKVLTable(KVL_TABLE* table, int dx, int dy);
int scrollKVLTable(KVL_TABLE* table, int dx, int dy, int column, int row);
int updateKVLTable(KVL_TABLE* table, int dx, int dy, int button);
int getKVLTableButton(KVL_TABLE* table, int member);
int setKVLTableSelection(KVL_TABLE* table, const KVL_SELECTION* selection);
int clearKVLTableSelection(KVL_TABLE* table);
int getKVLTableSelection(KVL_TABLE* table, KVL_SELECTION* selection);
// The target takes the source's contents and keeps its place; the source
// object is deleted either way (unless it is the target).
int assignKVLTable(KVL_TABLE* target, KVL_TABLE* source);
int refreshKVLTable(KVL_TABLE* table, FILE* stream);

// The colours of all tables of the process: 0 even row groups, 1 odd row
// groups, 2 kept only, 3 selection, 4 column-head, footer and row-number
// bands, 5 separator right pixel, 6 separator left pixel, 7 body texts,
// 8 header band, 9 header texts. -10000 keeps an entry.
struct KVL_TABLE_COLOURS {
    int32_t colour[10];
};
int setKVLTableColours(const KVL_TABLE_COLOURS* colours);
int getKVLTableColours(KVL_TABLE_COLOURS* colours);
