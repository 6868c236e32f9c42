// Where a small sheet of the print manager stands: in the middle of the
// screen the first time, afterwards where the user left it (for the rest
// of the run).
#pragma once
#include "qvegraf.h"
#include "qvesheet.h"

struct KVL_SHEET_PLACE {
    bool known;
    int cx, cy; // the centre
};

// The rectangle of a w x h sheet at its place, kept on the screen.
inline void Place_Small_Sheet(KVL_SHEET_PLACE* place, int w, int h, int* x1, int* y1, int* x2, int* y2) {
    if (!place->known) {
        place->cx = NPIXEL_X / 2;
        place->cy = NPIXEL_Y / 2;
        place->known = true;
    }
    *x1 = place->cx - w / 2, *y1 = place->cy - h / 2, *x2 = *x1 + w - 1, *y2 = *y1 + h - 1;
    Check_Prop_Sheet_Frames(x1, y1, x2, y2);
    place->cx = *x1 + w / 2, place->cy = *y1 + h / 2;
}
