/*
 * Defines the shared desk view, zeroed except for a scroll area of -1.
 */
#include "deskview.h"

#include "qvepx.h"

DESK_VIEW DESKV = [] {
    DESK_VIEW v{};
    v.scroll_area = -1;
    return v;
}();

void Set_Desk_Area_View() { pxView(DESKV.left, DESKV.top, DESKV.right, DESKV.bottom); }
