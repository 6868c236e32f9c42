// The RTF driver: the pages of a print run become one RTF document a word
// processor can edit. Texts, tables and paragraphs arrive twice, as pixels
// and (through the RTF content exporter) as RTF text in the byte stream of
// content rasters; the page's block tree decides where each block goes:
// paragraph frames, table rows of side-by-side blocks, absolutely placed
// groups. Pictures go in as device-independent bitmaps or metafiles in
// hexadecimal.
//
// The document is written into a temporary file beside the chosen one and
// renamed over it when the run ends, so that an abort or a full disk never
// costs an earlier document of that name.
#pragma once
#include "kvloutput/driver.h"

#include <cstdio>

struct KVL_RTF_SETTINGS; // druckhof/devices.h
struct KVL_BLOCK_NODE;

// Byte-stream kinds of content rasters the RTF exporter makes.
enum {
    KVL_RTF_TEXT_RASTER = 1000,      // RTF runs, copied unchanged
    KVL_RTF_TABLE_RASTER = 1001,     // RTF with table markers
    KVL_RTF_PARAGRAPH_RASTER = 1002, // paragraph records, each with its RTF text
};

// Where the writer takes its settings from when a document opens: the
// current device's RTF settings, or the defaults when the device has none.
// Installed by the print manager; without it no document can be opened.
extern const KVL_RTF_SETTINGS* (*KVL_RTF_SETTINGS_SOURCE)();
// Whether the page has a footer (page breaks then keep the last gap of a
// page). Installed by the interpreter's side; null counts as no footer.
extern int (*KVL_RTF_PAGE_FOOTER_PRESENT)();

// The writer's export path (CP850 system path); null or "" clears it.
void Set_RTF_Export_Path(const char* path);
const char* Get_RTF_Export_Path();
// The German text (CP850, lines separated by "\n") of the last failure of
// RTF_Open or RTF_End_Document, "" after a success.
const char* RTF_Export_Failure();

// ---- Driver operations ---------------------------------------------------------
int RTF_Open(int* width, int* height, KVL_OUTPUT_DRIVER* driver);
int RTF_Query_Flags();
int RTF_Begin_Page();
int RTF_Put_Page_Bitmap(KVL_RASTER* raster, int x, int y, int first_row, int last_row,
                        int previous_bottom, int column_left, int column_width);
int RTF_Put_Blocks(KVL_BLOCK_NODE* tree, int top, int top2, int bottom);
int RTF_End_Document();
int RTF_Abort();

// ---- Writers (the block walk and the content exporter) ----------------------------
// The font table, colour table and preamble, once per document.
int RTF_Write_Tables();
void RTF_Begin_Frame(int x, int y, int h, int before, int after, int ref_x, int w, unsigned flags,
                     int extra_x, int extra_top, int extra_bottom);
void RTF_Spacer(int x, int y, int h, int ref_x, int w);
int RTF_Gap_After(const KVL_BLOCK_NODE* node, int gap);
void RTF_Row_Definition(const KVL_BLOCK_NODE* first, int mode);
int RTF_Write_Blocks(KVL_BLOCK_NODE* list, int top_row, int bottom_row, int depth);
void RTF_Put_Picture(KVL_RASTER* raster, int x, int y, int top_row, int bottom_row, int before,
                     int ref_x, int w, unsigned flags);
void RTF_Put_Marked_Table(KVL_RASTER* raster, int x, int y, int before, int ref_x, int w);

// The RTF font numbers of the three Windows fonts of bit-font slot i (0..11),
// as the font table numbered them; -1 before the tables are written.
int RTF_Font_Number(int slot, int face);
// The settings of the open document (null outside one).
const KVL_RTF_SETTINGS* RTF_Current_Settings();
// The writer's table parameters (20 values, pixels), replaced by the
// exporter's table begin and by "tp" markers.
int* RTF_Table_Parameters();
