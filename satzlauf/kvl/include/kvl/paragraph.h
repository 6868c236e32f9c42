// Formatted paragraphs (SHOWPARA) and the table layout their monospaced
// lines share with the table keyword.
#pragma once
#include "kvl/interp.h"

// ---- Table layout ------------------------------------------------------------
// 20 values in pixels: gaps below the table and below the caption, space
// above and below the column heads, the head rule's distance from the head
// raster's bottom, row height, head-line height of group 2, character
// width, extra spacing of fonts 0 and 1, heights added to font-0 and
// font-1 lines (fields 10 and 12), left and right margin, baselines of
// font-0 and font-1 lines, gap between side-by-side slices, least rows per
// slice.
enum {
    KVL_TL_GAP_BELOW = 0,
    KVL_TL_CAPTION_GAP = 1,
    KVL_TL_HEAD_ABOVE = 2,
    KVL_TL_HEAD_BELOW = 3,
    KVL_TL_RULE = 4,
    KVL_TL_ROW = 5,
    KVL_TL_HEAD2_ROW = 6,
    KVL_TL_CHAR = 7,
    KVL_TL_SPACING0 = 8,
    KVL_TL_SPACING1 = 9,
    KVL_TL_ADD0 = 10,
    KVL_TL_ADD1 = 12,
    KVL_TL_LEFT = 14,
    KVL_TL_RIGHT = 15,
    KVL_TL_BASE0 = 16,
    KVL_TL_BASE1 = 17,
    KVL_TL_SLICE_GAP = 18,
    KVL_TL_MIN_ROWS = 19,
};
extern int KVL_TABLE_LAYOUT[KVL_TABLE_METRIC_COUNT];
// Fills a layout record from the current table fonts; 0 for a null record.
int Init_Table_Layout(int* layout);

// ---- Paragraphs ----------------------------------------------------------------
struct KVL_PARA_RECORD {
    int flags, font;
    int space_before, space_after, line_add;
    int indent_left, indent_second;
    int keep_start, keep_end;
    double line_factor;
    int tab_flags, tab_count;
    KVL_TAB_ENTRY* tabs; // null: the page's tab stops hold
    int line_count;
    int first_line; // index of its first line in the run's line store
    KVL_PARA_RECORD* next;
};
enum {
    KVL_PARA_UPPER = 0x1,
    KVL_PARA_LOWER = 0x2,
    KVL_PARA_MONO = 0x8,
    KVL_PARA_KEEP = 0x80,
    KVL_PARA_WITH_NEXT = 0x100,
    KVL_PARA_TABS_INLINE = 0x20000000,
};
// The run's lines: text and, after layout, the line's top and bottom
// relative to the part of the run on its page.
int Para_Line_Count();
const char* Para_Line_Text(int index);
int Para_Line_Top(int index);
int Para_Line_Bottom(int index);
// The tab stops of the page (null: none); paragraphs with their own stops
// replace them while they are set.
extern const KVL_TAB_RECORD* KVL_PAGE_TABS;

// The default paragraph renderer of the content exporter: the lines from
// (first, first_index) up to, not including, (last, last_index) (last null:
// to the end of the run) in a raster of that size.
KVL_RASTER* Default_Paragraph_Raster(int width, int height, KVL_PARA_RECORD* first, int first_index,
                                     KVL_PARA_RECORD* last, int last_index);
// Renders a part of the run through the output driver and places the
// pending heading, the upper caption, the text and the lower caption.
void Place_Paragraph_Rasters(int width, int height, KVL_RASTER* upper, KVL_RASTER* lower,
                             KVL_PARA_RECORD* first, int first_index, KVL_PARA_RECORD* last,
                             int last_index);
void SHOWPARA_Handler();
