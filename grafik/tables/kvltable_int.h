// Drawing of a shown table inside the library: the body at a scroll
// position, one row, and the scrollable area's call-back.
#pragma once
#include "kvltable.h"

#include <cstdint>

// Draws what the scroll position (first column, top row) changes, displaced
// by (dx, dy).
void drawKVLTableBody(KVL_TABLE* table, int dx, int dy, int column, int top);
// Row r again at the current position, when it is visible.
void drawKVLTableRow(KVL_TABLE* table, int r);
int KVLTable_Draw_Fct(int mode, int sx, int sy, int ax, int ay, int ax2, int ay2, intptr_t data);
