// The sheet "Darstellungsoptionen": show all chapters and rules of a
// national annex document, or only those one scanned application uses. The
// sheet works on copies of the filter state and replaces it only on "ok".
#include "nad.h"

#include "qvegraf.h"
#include "qvekeys.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qveviewarea.h"

#include <algorithm>
#include <string>

namespace {

// Lets the user choose between the full display and the view of one application, with a row for
// each entry of Application_Table. The radio buttons write into two local variables, and the loop
// passes events to the list or to the button strip until one of the buttons, Escape or the title
// bar ends it. On "ok" the five filter variables are set together, since the rule display reads
// them as one state. The table must have been scanned before, because the sheet does not do it.
bool g_place_known = false;
int g_cx = 0, g_cy = 0;

} // namespace

// Returns 1 when the choice was taken over and 0 when the sheet was cancelled.
int Run_Display_Options_Sheet() {
    static PX_COLOR grey = 0, background = 0;
    static bool coloured = false;
    if (!coloured) {
        grey = Nearest_RGB_Color(150, 150, 150);
        background = Nearest_RGB_Color(255, 251, 240);
        coloured = true;
    }
    int filter = Application_Filter_On;
    int index = Current_Application_Index;
    const int n = Application_Count;
    if (index < 0 || index >= n) index = 0;

    // Ten applications give 310 pixels. A long table is held 60 pixels below the screen height.
    int h = std::min(18 * n + 130, NPIXEL_Y - 60);
    if (!g_place_known) {
        g_cx = NPIXEL_X / 2;
        g_cy = NPIXEL_Y / 2;
        g_place_known = true;
    }
    int x0 = g_cx - 160, y0 = g_cy - h / 2, x1 = g_cx + 159, y1 = g_cy + h - h / 2 - 1;
    Check_Prop_Sheet_Frames(&x0, &y0, &x1, &y1);
    const int update = pxBuff(-1);
    Define_Prop_Sheet(x0, y0, x1, y1, 1, 0, "Darstellungsoptionen", 12, 1);

    int list_escape = Add_Escape_Area_to_PS(x0 + 10, y0 + 39, x1 - 30, y1 - 35, 1, 1);
    Set_Escape_Area_to_MouseMoveEvent(list_escape, 1);
    int list = Create_View_Area(x0 + 10, y0 + 39, x1 - 10, y1 - 35, 0, 1);
    int button_escape = Add_Escape_Area_to_PS(x0 + 10, y1 - 29, x1 - 30, y1 - 5, 1, 2);
    Set_Escape_Area_to_MouseMoveEvent(button_escape, 1);
    int buttons = Create_View_Area(x0 + 10, y1 - 28, x1 - 25, y1 - 7, 0, 0);
    Set_View_Area_Frameflag(buttons, 0);
    Set_Windows_Break_Button(9);
    Set_KeyboardBreakEvent_to_PS(5);
    Activate_Prop_Sheet();
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);

    static int always = 1;
    const PX_COLOR black = Nearest_RGB_Color(0, 0, 0);
    Add_Radio_Button_to_View_Area(list, 30, 20, "alle Regeln darstellen", 0x41003, black, 0,
                                  &filter, &always);
    Add_Radio_Button_to_View_Area(list, 30, 38, "Darstellung optimieren f\x81r", 0x41003, black, 1,
                                  &filter, &always);
    for (int i = 0; i < n; ++i) {
        int y = 58 + 18 * i;
        // These rows share index and pass &filter where the two buttons above pass the constant 1,
        // which ties them to the second choice.
        Add_Radio_Button_to_View_Area(list, 50, y, Application_Table[i].name, 0x11000, black, i,
                                      &index, &filter);
        std::string service =
            "(" + std::string(Application_Table[i].service ? Application_Table[i].service : "") +
            ")";
        Add_Text_to_View_Area(list, 120, y, service.c_str(), 0x41003, grey, 0);
    }
    // With no applications there is nothing to filter by, so the sheet opens on "alle Regeln
    // darstellen".
    if (n == 0) filter = 0;
    Update_View_Area(list);

    // 1 stands for cancel and 2 for ok. Escape and the title bar leave it at 0, which counts as
    // cancel.
    int result = 0;
    Add_Bitmap_Button_to_View_Area(buttons, 240, 1, 20, 20, "NAD\\Buttons.bmp", 435, background,
                                   0, "abbrechen", 1, &result, &always);
    Add_Bitmap_Button_to_View_Area(buttons, 262, 1, 20, 21, "NAD\\Buttons.bmp", 458, background,
                                   0, "ok", 2, &result, &always);
    Update_View_Area(buttons);
    pxBuff(update);
    pxFlsh();

    for (;;) {
        int code = Edit_Prop_Sheet();
        if (code == 9 || code < 0) break;
        if (code == 5) {
            // Escape cancels as the title bar's button does.
            int key = hitkey();
            if (key >= 0) getkey();
            if (key == 27) break;
        } else if (code == 1) {
            if (Handle_View_Area_Events(list)) Update_View_Area(list);
        } else if (code == 2) {
            Handle_View_Area_Events(buttons);
            if (result) break;
        }
        pxFlsh();
    }
    Remove_View_Area(list);
    Remove_View_Area(buttons);
    Undefine_Prop_Sheet();
    pxFlsh();
    // The new place is kept after cancelling too.
    g_cx += dx;
    g_cy += dy;
    if (result != 2) return 0;
    // Tested again, because the second choice can be clicked even with an empty table, and index 0
    // would then name no row.
    Application_Filter_On = n > 0 ? filter : 0;
    Current_Application_Index = index;
    if (Application_Filter_On) {
        Chapter_Mask = Application_Table[index].chapter_mask;
        Current_Application_Number = Application_Table[index].number;
    } else {
        Chapter_Mask = ALL_NAD_CHAPTERS;
        // 0 and not -1: Find_Current_Application() takes any number from 0 up as decided, while -1
        // would make it look up the component's application and override the user's choice.
        Current_Application_Number = 0;
    }
    All_Rules_Flag = 1 - Application_Filter_On;
    return 1;
}
