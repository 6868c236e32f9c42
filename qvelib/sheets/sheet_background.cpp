// The screen under framed sheets and comment boxes, kept on the screen
// rectangles' save stack. What was saved is noted beside the sheet or box
// (the rectangle held to the screen, and whether the save succeeded), so
// that a rectangle partly off the screen is still saved and a failed save
// gives nothing back, never popping another sheet's background.
#include "sheet_int.h"

#include "qvescreen.h"

#include <algorithm>

void PS_Save_Rect(PS_SAVED_RECT* r, int x1, int y1, int x2, int y2) {
    r->x1 = std::max(x1, 0);
    r->y1 = std::max(y1, 0);
    r->x2 = std::min(x2, PS_Screen_Width() - 1);
    r->y2 = std::min(y2, PS_Screen_Height() - 1);
    r->saved = r->x1 <= r->x2 && r->y1 <= r->y2 &&
               Save_Screen_Rectangle(r->x1, r->y1, r->x2, r->y2) == 0;
}

void PS_Restore_Rect(PS_SAVED_RECT* r) {
    if (!r->saved) return;
    r->saved = 0;
    Restore_Screen_Rectangle(r->x1, r->y1, r->x2, r->y2);
}
