// The EN 1990 factor sheet and the EN 1991 sheet of the annex editor.
#pragma once
#include "nad.h"

// Fills the area with the factor tables of the section; the number fields
// change the section in place and are active only when editable.
void Show_EC0_Factor_Sheet(int area, EC0_PARAMS* section, int editable);
// Fills the area with the fire rule, the loaded wind tables and the snow
// switches of the section.
void Show_EC1_Sheet(int area, EC1_TABLES* section, int editable);
// The view area's draw callback of a wind table (user data: the
// EC1_TABLE): its rectangle of NAD\BRAX-Tabs.bmp, unscaled at (left, top).
void Draw_Wind_Table_Picture(int left, int top, int right, int bottom, void* table);
// The chapter table's entries (the document's EN 1990 / EN 1991 section).
void Show_EC0_Chapter_Sheet(int area, NAD_DOCUMENT* document, int editable);
void Show_EC1_Chapter_Sheet(int area, NAD_DOCUMENT* document, int editable);
