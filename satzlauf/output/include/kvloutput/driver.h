// The output driver layer: the one driver that is current during a print
// run, the page-level dispatch through which the interpreter hands it rows,
// page bitmaps and block trees, and the content dispatch through which
// texts, captions, tables and paragraphs reach the driver's exporter (or
// the interpreter's defaults).
//
// Operations report success as 1 and failure as 0; a driver operation left
// empty counts as success where the dispatch says so.
#pragma once
#include "kvlraster/raster.h"

#include <cstdint>
#include <cstdio>

struct KVL_BLOCK_NODE;
struct KVL_TABLE;
struct KVL_PARA_RECORD;

// The three line groups of a caption (header, middle, footer group).
struct KVL_CAPTION_LINES {
    int count[3];
    char** lines[3];
};

// Table metrics: 20 values in pixels (see the table keyword).
enum { KVL_TABLE_METRIC_COUNT = 20 };

// Page record of a driver: lengths in millimetres.
struct KVL_PAGE_RECORD {
    char name[64];
    int32_t name_length;
    float origin_x, origin_y;
    float left, right, top, bottom;
    float paper_width, paper_height;
    float unprintable_left, unprintable_right, unprintable_top, unprintable_bottom;
};

struct KVL_RESOLUTION_RECORD {
    char name[32];
    int32_t name_length;
    int32_t dpi_x, dpi_y;
};

// What a driver may do with texts before they are drawn. Slots a driver
// leaves empty fall back to the interpreter's defaults.
struct KVL_CONTENT_EXPORTER {
    KVL_RASTER* (*convert_text)(const char* text);                              // 0
    KVL_RASTER* (*text_block)(int count, char** lines);                         // 1
    KVL_RASTER* (*caption_raster)(const void* owner, const KVL_CAPTION_LINES*); // 2
    int (*adjust_table_metrics)(int32_t* metrics);                              // 3
    int (*table_begin)(KVL_TABLE* table);                                       // 4
    KVL_RASTER* (*table_head_raster)(KVL_TABLE* table);                         // 5
    KVL_RASTER* (*table_rows_raster)(KVL_TABLE* table, int first, int count);   // 6
    int (*table_end)(KVL_TABLE* table);                                         // 7
    KVL_RASTER* (*paragraph)(int width, int height, KVL_PARA_RECORD* first, int first_index,
                             KVL_PARA_RECORD* last, int last_index);            // 8
};

// Page-preparation bits of a driver's flags.
enum {
    KVL_DRV_KEEP_PLACES = 0x1,    // no spreading of the remaining height
    KVL_DRV_UNTURNED = 0x2,       // turned blocks reach the driver unturned
    KVL_DRV_SORT_BLOCKS = 0x4,    // blocks sorted by y, then x
    KVL_DRV_TRIM_BLOCKS = 0x8,    // each block's blank border trimmed
    KVL_DRV_TREE_FIT = 0x10,      // the block tree's fit pass
    KVL_DRV_TREE_SHALLOW = 0x20,  // block tree keeps one inner level
    KVL_DRV_TABLE_SLICE = 0x1000, // one table slice per page
    KVL_DRV_TABLE_FREE = 0x2000,  // table slices not limited by the room left
};

struct KVL_OUTPUT_DRIVER {
    int32_t flags;
    const char* name;
    int32_t kind;
    const KVL_CONTENT_EXPORTER* exporter;
    int (*open)(int* width, int* height, KVL_OUTPUT_DRIVER* driver);
    int (*query_flags)();
    int (*begin_page)();
    int (*put_row)(int bits_per_pixel, const unsigned char* row, int length);
    int (*skip_to_row)(int row);
    int (*put_page_bitmap)(KVL_RASTER* raster, int x, int y, int first_row, int last_row,
                           int previous_bottom, int column_left, int column_width);
    int (*put_blocks)(KVL_BLOCK_NODE* tree, int top, int top2, int bottom);
    int (*end_page)();
    int (*end_document)();
    int (*abort_document)();
    int (*query_device)(int ignored, KVL_OUTPUT_DRIVER* driver);
    int (*write_options)(FILE* stream);
    void* reserved1;
    void* reserved2;
    int32_t device_raster_class;
    int32_t page_record_count;
    int32_t page_record_index;
    int32_t resolution_record_count;
    int32_t resolution_record_index;
    KVL_PAGE_RECORD* page_records;
    KVL_RESOLUTION_RECORD* resolution_records;
};

// The driver of the print run, null outside one.
extern KVL_OUTPUT_DRIVER* KVL_CURRENT_DRIVER;
// 1 while a viewer run writes viewer files instead of calling the driver.
extern int KVL_VIEWER_FILE_MODE;
// The driver flags of the current document.
extern int KVL_DRIVER_FLAGS;

// The viewer-file writers the page-level dispatch calls in viewer-file
// mode; installed by the viewer interface (null: nothing is written).
struct KVL_VIEWER_FILE_OPS {
    void (*page_index)();
    void (*put_row)(int bits_per_pixel, const unsigned char* row, int length);
    void (*put_row_index)(int row);
    void (*end_page)();
};
extern const KVL_VIEWER_FILE_OPS* KVL_VIEWER_FILE_WRITER;

// The interpreter's own content operations, used for every slot the current
// driver's exporter leaves empty. Set by the interpreter at start-up.
extern const KVL_CONTENT_EXPORTER* KVL_DEFAULT_EXPORTER;

// The metrics record (kvloutput/tablemetrics.h) of the table being set,
// from before Driver_Table_Begin until after Driver_Table_End; null
// outside a table. An exporter may enlarge it at table begin.
extern int32_t* KVL_TABLE_METRICS;

// The line store of the paragraph run being set (#SHOWPARA): a line's text
// and its top and bottom in the raster of the run's part on its page, by
// the index a paragraph record counts from. Installed by the interpreter
// at start-up (null: no paragraphs).
struct KVL_PARA_LINE_STORE {
    const char* (*text)(int index);
    int (*top)(int index);
    int (*bottom)(int index);
};
extern const KVL_PARA_LINE_STORE* KVL_PARA_LINES;

// ---- Page-level dispatch --------------------------------------------------
int Driver_Begin_Page();
int Driver_Put_Row(int bits_per_pixel, const unsigned char* row, int length);
int Driver_Skip_To_Row(int row);
bool Driver_Wants_Page_Bitmap();
int Driver_Put_Page_Bitmap(KVL_RASTER* raster, int x, int y, int first_row, int last_row,
                           int previous_bottom, int column_left, int column_width);
bool Driver_Wants_Blocks();
int Driver_Put_Block(KVL_BLOCK_NODE* tree, int top, int top2, int bottom);
int Driver_End_Page();
int Driver_End_Document();
// The row the driver expects next and the empty rows not yet handed on.
int Driver_Row_Counter();
int Driver_Pending_Rows();

// ---- Content dispatch -----------------------------------------------------
KVL_RASTER* Driver_Convert_Text(const char* text);
KVL_RASTER* Driver_Text_Block(int count, char** lines);
KVL_RASTER* Driver_Render_Caption(const void* owner, const KVL_CAPTION_LINES* caption);
int Driver_Margins_Changed(int32_t* metrics);
int Driver_Table_Begin(KVL_TABLE* table);
KVL_RASTER* Driver_Table_Head_Raster(KVL_TABLE* table);
KVL_RASTER* Driver_Table_Rows_Raster(KVL_TABLE* table, int first, int count);
int Driver_Table_End(KVL_TABLE* table);
KVL_RASTER* Driver_Paragraph(int width, int height, KVL_PARA_RECORD* first, int first_index,
                             KVL_PARA_RECORD* last, int last_index);

// ---- The driver records ------------------------------------------------------------
// The RTF and text-product ("Vorlix") writers and the viewer's page
// geometry; the printer's record is KVL_PRINTER_DRIVER (printer.h). Each
// selector makes its record current and returns 1.
extern KVL_OUTPUT_DRIVER KVL_RTF_DRIVER;
extern KVL_OUTPUT_DRIVER KVL_TEXT_PRODUCT_DRIVER;
extern KVL_OUTPUT_DRIVER KVL_VIEWER_DRIVER;
int Select_RTF_Driver();
int Select_Text_Product_Driver();
int Select_Viewer_Driver();
// At program exit; nothing is held between runs.
void Exit_Viewer_Output();
void Exit_RTF_Output();
