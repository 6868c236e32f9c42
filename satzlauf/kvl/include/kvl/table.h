// Tables on the page: the head and rows rasters of a table of monospaced
// lines with its column lines, and the setting of a table in slices side
// by side and across pages under repeated captions and column heads.
#pragma once
#include "kvl/interp.h"

// What the table keyword reads of a table: the caption groups, the two
// column-head groups, the width in characters, the column positions (in
// characters from the left text edge) and the body rows of all groups in
// order.
struct KVL_TABLE_VIEW {
    int head_count[2];
    char** head[2];
    int width;
    int column_count;
    const float* columns;
    int row_count;
    char** rows;
};

// The x of a column line at position p (characters) in a table raster.
int Table_Column_X(double p, const int* layout);
KVL_RASTER* Table_Head_Raster(const KVL_TABLE_VIEW* table, const int* layout);
KVL_RASTER* Table_Rows_Raster(const KVL_TABLE_VIEW* table, const int* layout, int first, int count);

// Where the rasters of the table being set come from (the output driver's
// exporter or the defaults above).
struct KVL_TABLE_SOURCE {
    void* context;
    KVL_RASTER* (*head)(void* context);
    KVL_RASTER* (*rows)(void* context, int first, int count);
    // Called once the table's first rows have room, before the head is
    // made (null: nothing to do).
    void (*placed)(void* context);
};
// Sets a table of `rows` rows, `width` characters wide, with head groups
// of h1 and h2 lines below the caption raster (or none) on the page,
// ending pages as needed. The layout is KVL_TABLE_LAYOUT as the caller
// filled it (Init_Table_Layout, then the driver's table begin). 0 when a
// page end went back to the start of an open block.
int Set_Table_On_Page(const KVL_TABLE_SOURCE* source, KVL_RASTER* caption, int h1, int h2, int rows,
                      int width);

// ---- The table keyword ------------------------------------------------------------
// The view of a table read from a list: its column heads, width (at least
// 1), column positions and the body rows of all three groups in order.
KVL_TABLE_VIEW Table_View(const KVL_TABLE* table);
// Rows of all three groups (0 for a null table), and row n counted over
// the groups in order (null for a null table or n outside them).
int KVL_Table_Row_Count(const KVL_TABLE* table);
const char* KVL_Table_Row(const KVL_TABLE* table, int n);

// The content exporter's defaults: begin, end and the layout change do
// nothing; the rasters are Table_Head_Raster and Table_Rows_Raster of the
// table's view in the current table layout.
int Default_Table_Begin(KVL_TABLE* table);
int Default_Table_End(KVL_TABLE* table);
int Default_Table_Layout(int32_t* layout);
KVL_RASTER* Default_Table_Head_Raster(KVL_TABLE* table);
KVL_RASTER* Default_Table_Rows_Raster(KVL_TABLE* table, int first, int count);

// #SHOWTABLE: reads the table block from the current list and sets it.
void SHOWTABLE_Handler();
