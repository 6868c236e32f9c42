// The screen under framed sheets and comment boxes: saved on the screen
// rectangles' save stack and given back in reverse order. A sheet keeps
// the rectangle it saved (held to the screen on all four sides) and
// whether the save succeeded, so that a failed save gives nothing back
// and never pops another sheet's background.
#include "sheet_int.h"

#include <algorithm>

int PS_Save_Rect(int x1, int y1, int x2, int y2) {
    // The screen rectangles' save stack is not part of the library yet:
    // nothing is saved, and the caller gives nothing back.
    (void)x1, (void)y1, (void)x2, (void)y2;
    return 0;
}

void PS_Restore_Rect(int x1, int y1, int x2, int y2) { (void)x1, (void)y1, (void)x2, (void)y2; }

void PS_Save_Background(PROP_SHEET* s) {
    int x1 = std::max(s->x1, 0), y1 = std::max(s->y1, 0);
    int x2 = std::min(s->x2 + PS_Shadow_Dx, PS_Screen_Width() - 1);
    int y2 = std::min(s->y2 + PS_Shadow_Dy, PS_Screen_Height() - 1);
    s->background_x1 = x1, s->background_y1 = y1;
    s->background_x2 = x2, s->background_y2 = y2;
    s->background_saved = x1 <= x2 && y1 <= y2 && PS_Save_Rect(x1, y1, x2, y2);
}

void PS_Restore_Background(PROP_SHEET* s) {
    if (!s->background_saved) return;
    PS_Restore_Rect(s->background_x1, s->background_y1, s->background_x2, s->background_y2);
    s->background_saved = 0;
}
