// The edit field's parts that its editing loop and the tests reach.
#pragma once
#include "qveviewarea.h"

// The field being edited (null when none).
extern EDIT_FIELD_STATE* Active_Edit_Field;
// Characters of the line starting at p (its line feed included); -1 at the
// end of the text.
int ef_line_length(const char* p, int wrap);
void ef_append_line(EDIT_FIELD_STATE* st, char* start);
// Wraps the text into the line table and draws the visible lines in the
// screen box.
void ef_layout(EDIT_FIELD_STATE* st, int x0, int y0, int x1, int y1);
PX_COLOR Edit_Field_Selection_Colour();
