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
};
// Sets a table of `rows` rows, `width` characters wide, with head groups
// of h1 and h2 lines below the caption raster (or none) on the page,
// ending pages as needed. The layout is KVL_TABLE_LAYOUT, filled. 0 when a
// page end went back to the start of an open block.
int Set_Table_On_Page(const KVL_TABLE_SOURCE* source, KVL_RASTER* caption, int h1, int h2, int rows,
                      int width);
