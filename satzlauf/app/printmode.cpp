// The sheet "Aufbau des Druckdokumentes": how the current device's printer
// builds a page, block-wise or line by line (from the top or the bottom,
// optimised or not).
#include "druckhof/devices.h"
#include "druckhof/sheetplace.h"

#include "qvegraf.h"
#include "qvemouse.h"
#include "qvenumber.h"
#include "qvepx.h"
#include "qvesheet.h"

namespace {

// Shows a property sheet for the three page-building flags of the current printer and stores them
// when the user confirms. The flags are first copied into local numbers, which the buttons and
// lists edit by address, so the printer record stays untouched until the OK code 2 arrives.
// Choosing block-wise or line-wise switches the two lists off or on. The place kept here outlives
// the call and gathers the user's drags, whether the sheet is confirmed or not.
KVL_SHEET_PLACE g_place = {};

} // namespace

// Returns 1 only when the flags were stored; 0 covers both a cancel and a missing or invalid
// printer.
int Print_Mode_Dialog() {
    KVL_DEVICE* d = KVL_CURRENT_DEVICE;
    if (!d || !Is_Printer_Kind(d->kind) || !d->printer || !d->printer->valid) {
        PrintMessage("Der Druckmodus des aktuellen Druckers\nkann nicht ermittelt werden!");
        return 0;
    }
    KVL_PRINTER_SETTINGS* p = d->printer;
    int update = pxBuff(-1);
    int x1, y1, x2, y2;
    Place_Small_Sheet(&g_place, 305, 213, &x1, &y1, &x2, &y2);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 0, "Aufbau des Druckdokumentes", 12, 1);
    Draw_Funny_Line_to_PS(1, x1 + 7, y1 + 81, x2 - 7, y1 + 81);

    // A true flag becomes the first choice, 1 for the mode and 0 for the two lists, so the texts
    // filled into each list must keep their order.
    int mode = p->block_mode ? 1 : 2;
    int direction = p->top_down ? 0 : 1;
    int kind = p->optimised ? 0 : 1;
    int block = Add_Alternativ_Button_to_PS(x1 + 28, y1 + 50, 1, 4, 1, 1, nullptr, &RADIO_BUTTON_LAYOUT, &mode);
    Add_Connected_Text_to_Button_of_PS(block, x1 + 50, y1 + 61, "blockweise", 0, 0, BLACK_CI, PS_Sheet_Color(6));
    int lines = Add_Alternativ_Button_to_PS(x1 + 28, y1 + 96, 1, 5, 1, 2, nullptr, &RADIO_BUTTON_LAYOUT, &mode);
    Add_Connected_Text_to_Button_of_PS(lines, x1 + 50, y1 + 107, "zeilenweise", 0, 0, BLACK_CI, PS_Sheet_Color(6));
    const int list_activity = mode == 2 ? 1 : -1;
    int from = Add_Stringlist_to_PS(x1 + 53, y1 + 120, list_activity, 18, 19, 5, 2, &direction);
    Fill_Stringlist_of_PS(from, BLACK_CI, "von oben nach  ");
    Fill_Stringlist_of_PS(from, BLACK_CI, "von unten nach ");
    int how = Add_Stringlist_to_PS(x1 + 53, y1 + 146, list_activity, 19, 19, 5, 2, &kind);
    Fill_Stringlist_of_PS(how, BLACK_CI, "optimiert      ");
    Fill_Stringlist_of_PS(how, BLACK_CI, "standard       ");
    Add_Single_Button_to_PS(x1 + 17, y1 + 184, 1, 1, nullptr, &SYMBOLIC_BREAK_RASTER);
    Add_Single_Button_to_PS(x1 + 263, y1 + 184, 1, 2, nullptr, &SYMBOLIC_OK_RASTER);
    Add_Help_to_PS(x1 + 141, y1 + 185, 1, 0, nullptr, "KVL");
    Set_Prop_Sheet_Edit_Float_Auto_Mode();
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    msStCu(x1 + 25, y1 + 192);
    // Registered before the loop: the sheet adds where the user drags it.
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);

    int code;
    for (;;) {
        code = Edit_Prop_Sheet();
        if (code == 1 || code == 2) break;
        if (code == 4 || code == 5) {
            // The two lists belong to the line-wise mode only.
            int activity = mode == 2 ? 1 : -1;
            Change_Activity_PS(from, activity);
            Change_Activity_PS(how, activity);
            pxFlsh();
        }
    }
    g_place.cx += dx, g_place.cy += dy;
    Undefine_Prop_Sheet();
    pxFlsh();
    if (code != 2) return 0;
    // Line by line, from the bottom, standard comes back as mode 2, direction 1 and kind 1, which
    // clears all three flags.
    p->block_mode = mode == 1;
    p->top_down = direction == 0;
    p->optimised = kind == 0;
    return 1;
}
