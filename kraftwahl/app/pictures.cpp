// The colours of the sheet and the small pictures of Kraftwahl.bmp by code.
#include "kraftwahl_app.h"

#include "qvegraf.h"
#include "qveviewarea.h"

#include <cstdint>

namespace {

// Maps picture codes to rectangles of the bitmap strip and paints them, either at once or as an
// item of a view area. Both ways look the code up in source_of and end in draw_picture, and a code
// without a rectangle draws nothing. The sheets' shared colours are also matched here, once, at
// the first request.
struct SOURCE {
    int x, y, w, h;
};

// Codes 1 to 6 lie 17 pixels apart and 20 to 23 lie 12 apart: code 3 starts at y = 36, code 22 at
// y = 190. For other codes the result is false and *s stays unset, so callers must test it.
bool source_of(int code, SOURCE* s) {
    if (code >= 1 && code <= 6) {
        *s = {287, 2 + 17 * (code - 1), 17, 15};
        return true;
    }
    switch (code) {
    case 7: *s = {306, 6, 11, 13}; return true;
    case 8: *s = {325, 6, 11, 13}; return true;
    case 20: case 21: case 22: case 23:
        *s = {287, 166 + 12 * (code - 20), 17, 11};
        return true;
    case 33: *s = {388, 6, 11, 13}; return true;
    case 40: *s = {315, 167, 28, 16}; return true;
    default: return false;
    }
}

// The code itself travels in the user pointer, so an item refers to no memory that would have to
// outlive it.
void draw_picture(int x1, int y1, int x2, int y2, void* user) {
    SOURCE s;
    if (!source_of(int(reinterpret_cast<intptr_t>(user)), &s)) return;
    pxDrawPartialTransparentDIB(KW_BITMAP, s.x, s.y, s.w, s.h, x1, y1, x2, y2, 201, -1, 255, 251,
                                240);
}

} // namespace

void Draw_KW_Picture(int x, int y, int code) {
    SOURCE s;
    if (!source_of(code, &s)) return;
    // The corners are inclusive: a picture 17 wide at x = 10 ends at 26.
    draw_picture(x, y, x + s.w - 1, y + s.h - 1, reinterpret_cast<void*>(intptr_t(code)));
}

void Add_KW_Picture(int area, int x, int y, int code) {
    SOURCE s;
    if (!source_of(code, &s)) return;
    Add_User_Item_to_View_Area(area, x, y, x + s.w - 1, y + s.h - 1,
                               reinterpret_cast<void*>(intptr_t(code)), draw_picture);
}

// The first call fixes the colours for the whole run, and the returned reference stays valid
// because the object is static.
const KW_COLOURS& KW_Colour() {
    static KW_COLOURS c;
    static bool taken = false;
    if (!taken) {
        taken = true;
        c.paper = Nearest_RGB_Color(255, 251, 240);
        c.blue = Nearest_RGB_Color(0, 128, 255);
        c.white = Nearest_RGB_Color(255, 255, 255);
        c.yellow = Nearest_RGB_Color(255, 255, 168);
        c.selected_row = Nearest_RGB_Color(204, 234, 234);
        c.selected_mark = Nearest_RGB_Color(255, 227, 170);
        c.red = Nearest_RGB_Color(255, 0, 0);
        c.name_label = Nearest_RGB_Color(255, 60, 0);
        c.comment_band = Nearest_RGB_Color(236, 245, 255);
        c.comment_line = Nearest_RGB_Color(193, 224, 255);
        c.comment_text = Nearest_RGB_Color(0, 90, 180);
        c.grey = Nearest_RGB_Color(220, 220, 220);
        c.dark_grey = Nearest_RGB_Color(120, 120, 120);
        c.light_blue = Nearest_RGB_Color(170, 213, 255);
        c.black = Nearest_RGB_Color(0, 0, 0);
    }
    return c;
}
