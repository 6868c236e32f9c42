// Formatted paragraphs (SHOWPARA) and the table layout their monospaced
// lines share with the table keyword.
#pragma once
#include "kvl/interp.h"
#include "kvloutput/pararecord.h"
#include "kvloutput/tablemetrics.h"

// ---- Table layout ------------------------------------------------------------
// The table metrics (kvloutput/tablemetrics.h) of the table being set: the
// layout of Init_Table_Layout, as the output driver left it.
extern int KVL_TABLE_LAYOUT[KVL_TABLE_METRIC_COUNT];
// Fills a layout record from the current table fonts; 0 for a null record.
int Init_Table_Layout(int* layout);

// ---- Paragraphs ----------------------------------------------------------------
// The run's lines: text and, after layout, the line's top and bottom
// relative to the part of the run on its page.
int Para_Line_Count();
const char* Para_Line_Text(int index);
int Para_Line_Top(int index);
int Para_Line_Bottom(int index);
// The line store as the content exporter reaches it (KVL_PARA_LINES).
extern const KVL_PARA_LINE_STORE* const KVL_PARA_LINE_HOOKS;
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
