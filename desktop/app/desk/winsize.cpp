// The sheet "Fenstergröße": the layout size of the open folder, in pixels
// or in symbols of 64 pixels, never smaller than what its objects need.
#include "desklayout.h"

#include "deskplace.h"
#include "base/desksheet.h"
#include "deskview.h"

#include "plat/text.h"
#include "qvegraf.h"
#include "qvepx.h"
#include "qvesheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Each control is added with one of these codes and Edit_Desk_Sheet hands it back, so the loop can
// tell an edited field from a closing button.
enum { CODE_WIDTH = 1, CODE_HEIGHT = 2, CODE_UNIT = 3, CODE_CANCEL = 7, CODE_CONFIRM = 8 };
enum { SHEET_W = 177, SHEET_H = 203 };

// Where the user left the sheet (centre), -1 before its first showing.
int g_cx = -1, g_cy = -1;

} // namespace

// Takes the furthest right and bottom reach over the objects of the open folder, in pixels or,
// with unit set, in symbols. A folder without objects gives 0 and 0.
void Window_Size_Minimum(int unit, int* width, int* height) {
    int w = 0, h = 0;
    for (const DESKTOP_OBJECT* o = DESKV.head; o; o = o->next) {
        // A label wider than the symbol's margin is reached whole as well.
        int right, bottom;
        Desk_Object_Reach(o, &right, &bottom);
        w = std::max({w, o->x + o->width + 10, right});
        h = std::max({h, o->y + o->height + 10, bottom});
    }
    // Rounds up so that a partly covered symbol counts whole: 64 pixels need 1 symbol, 65 need 2.
    if (unit) {
        w = (w + 63) / 64;
        h = (h + 63) / 64;
    }
    *width = w;
    *height = h;
}

// The minimum is applied after the upper limit, so the objects' need wins if the two conflict.
// Numbers are limited, not converted between units.
void Clamp_Window_Size(int unit, double* width, double* height) {
    int min_w, min_h;
    Window_Size_Minimum(unit, &min_w, &min_h);
    const double most = unit ? 500 : 32000;
    *width = std::max(std::min(*width, most), double(min_w));
    *height = std::max(std::min(*height, most), double(min_h));
}

void Window_Size_Sheet() {
    double width = DESKV.layout_width, height = DESKV.layout_height;
    int unit = 0;
    // The file counts only if all three numbers can be read; otherwise the current layout size in
    // pixels stays, which matches unit 0. Any other unit than 0 becomes 1, the second list entry.
    if (FILE* f = std::fopen("#LAYOUT", "r")) {
        double w, h;
        int u;
        if (std::fscanf(f, " %lf %lf %d", &w, &h, &u) == 3) width = w, height = h, unit = u ? 1 : 0;
        std::fclose(f);
    }
    const int update = pxBuff(-1);
    if (g_cx < 0) g_cx = NPIXEL_X / 2, g_cy = NPIXEL_Y / 2;
    // The corners are inclusive, hence the - 1: x2 is x1 + 176 for a width of 177.
    int x1 = g_cx - SHEET_W / 2, y1 = g_cy - SHEET_H / 2, x2 = x1 + SHEET_W - 1, y2 = y1 + SHEET_H - 1;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, plat_utf8_to_cp850("Fenstergröße").c_str(), 16, 1);
    Set_Prop_Sheet_Edit_Float_Auto_Mode();
    const int font = 2;
    Draw_Funny_Text_to_PS(x1 + 14, y1 + 40, plat_utf8_to_cp850("Größe des aktuellen").c_str(), font, DESK_LABEL_TEXT);
    Draw_Funny_Text_to_PS(x1 + 14, y1 + 54, "Projektfensters", font, DESK_LABEL_TEXT);
    Draw_Funny_Text_to_PS(x1 + 14, y1 + 84, "Breite", font, DESK_LABEL_TEXT);
    Draw_Funny_Text_to_PS(x1 + 14, y1 + 112, plat_utf8_to_cp850("Höhe").c_str(), font, DESK_LABEL_TEXT);
    Draw_Funny_Text_to_PS(x1 + 14, y1 + 140, "Dim", font, DESK_LABEL_TEXT);
    const int wf = Add_Float_to_PS(x1 + 62, y1 + 72, 6, "%5.0f", 1, CODE_WIDTH, &width);
    Add_SingleStep_to_Float(wf, 0, 10, 20000);
    const int hf = Add_Float_to_PS(x1 + 62, y1 + 100, 6, "%5.0f", 1, CODE_HEIGHT, &height);
    Add_SingleStep_to_Float(hf, 0, 10, 20000);
    const int list = Add_Stringlist_to_PS(x1 + 62, y1 + 128, 1, CODE_UNIT, 7, 2, 2, &unit);
    Fill_Stringlist_of_PS(list, 0, "Pixel  ");
    Fill_Stringlist_of_PS(list, 1, "Symbole");
    Add_Single_Button_to_PS(x1 + 19, y2 - 29, 1, CODE_CANCEL, nullptr, &SYMBOLIC_BREAK_RASTER);
    Add_Help_to_PS(x1 + SHEET_W / 2 - 7, y2 - 29, 1, 0, nullptr, "WINSIZE_SHEET");
    Add_Single_Button_to_PS(x2 - 33, y2 - 29, 1, CODE_CONFIRM, nullptr, &SYMBOLIC_OK_RASTER);
    Set_Windows_Break_Button(CODE_CANCEL);
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    int code;
    for (;;) {
        code = Edit_Desk_Sheet(CODE_CANCEL);
        if (code == CODE_CANCEL || code == CODE_CONFIRM || code < 0) break;
        // A change of unit alters the limits of both numbers, so both are clamped and both fields
        // refreshed. Going from pixels to symbols turns 1500 into 500.
        if (code == CODE_WIDTH || code == CODE_HEIGHT || code == CODE_UNIT) {
            Clamp_Window_Size(unit, &width, &height);
            Change_Activity_PS(wf, 1);
            Change_Activity_PS(hf, 1);
        }
    }
    // Added before the cancel check, so the sheet's new place is remembered however it was closed.
    g_cx += dx, g_cy += dy;
    Undefine_Prop_Sheet();
    pxFlsh();
    if (code != CODE_CONFIRM) return;
    // Confirm can arrive without a field having been edited, so values read from the file are
    // still unchecked here: 600 symbols become 500.
    Clamp_Window_Size(unit, &width, &height);
    const int w = int(std::lround(width)), h = int(std::lround(height));
    if (FILE* f = std::fopen("#LAYOUT", "w")) {
        std::fprintf(f, " %d %d %d\n", w, h, unit);
        std::fclose(f);
    }
    // The file keeps the numbers in their unit, while the layout is always in pixels: 20 by 10
    // symbols give 1280 by 640, raised to the desk area if that is larger.
    DESKV.layout_width = std::max(unit ? w * 64 : w, DESKV.right - DESKV.left);
    DESKV.layout_height = std::max(unit ? h * 64 : h, DESKV.bottom - DESKV.top);
    DESKV.has_layout = 1;
    Update_Desk_Scrolling();
}
