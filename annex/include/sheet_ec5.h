// The timber sheet (EN 1995-1-1 and -1-2): most groups are pictures of the
// standard's tables with the section's fields laid over them, the last one
// the clause rows of EN 1995-1-1 with the choices of the German annex.
#pragma once
#include "nad.h"

#include <cstdint>

// A row of up to three texts on shaded cells from y - 10 (h at least 2 when
// positive); null texts are skipped. The y of the next row.
int Add_EC5_Row(int area, int y, int h, const char* chapter, const char* parameter,
                const char* explanation, int font);
// Fills the view area for the section; remembers the section for
// Set_EC5_Crack_Switch until the next build.
int Edit_EC5_Sheet(int area, EC5_PARAMS* section, int editable);
// User-item callback: picture n (*(int*)user, 1..9) of the strip, unscaled
// with its top-left corner at (x1, y1); any other n draws nothing.
void Draw_EC5_Picture(int x1, int y1, int x2, int y2, void* user);
// Change callback of the NA-DE crack-factor check: the remembered section's
// crack factor switch becomes 2 for a set check, else 1.
void Set_EC5_Crack_Switch(intptr_t check);
// The strip's file under the data path.
constexpr const char* EC5_PICTURE_FILE = "NAD\\EC5TapsiNads.bmp";
// The chapter table's entry: the sheet for the document's timber section.
void Show_EC5_Chapter_Sheet(int area, NAD_DOCUMENT* document, int editable);
