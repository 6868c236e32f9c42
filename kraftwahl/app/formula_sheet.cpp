// The sheet of summation formulas: the formulas of the selected rows as an
// editable text, applied to a chosen cut as a new formula subgroup.
#include "kraftwahl_app.h"

#include "qvegraf.h"
#include "qvehelp.h"
#include "qvesheet.h"
#include "qveviewarea.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Runs one modal sheet from start to end inside a single call. The built formula text is copied
// into an edit buffer, the items of the view area write into that buffer, Formula_Target and
// Formula_Action, and the event loop reads the action after each round of events. Confirming
// passes the target's index and the buffer to Evaluate_Formulas. The target stays set for the next
// opening.
int Formula_Centre_X = -1, Formula_Centre_Y = -1;
int Formula_Action = 0;
int Formula_Target = 0;
int Formula_Always = 1;

} // namespace

int Edit_Summation_Formulas() {
    const std::string text = Build_Formula_Text(nullptr);
    if (text.empty()) return 0;
    // A negative centre marks the first opening. With a window 1000 pixels wide the centre is 500
    // and the sheet spans 100 to 899, which is 800 pixels.
    if (Formula_Centre_X < 0) {
        Formula_Centre_X = NPIXEL_X / 2;
        Formula_Centre_Y = NPIXEL_Y / 2;
    }
    int x0 = Formula_Centre_X - 400, y0 = Formula_Centre_Y - 185;
    int x1 = Formula_Centre_X + 399, y1 = Formula_Centre_Y + 184;
    Check_Prop_Sheet_Frames(&x0, &y0, &x1, &y1);
    Define_Prop_Sheet(x0, y0, x1, y1, 1, 0, "Summierungsformeln", 10, 1);
    const int escape = Add_Escape_Area_to_PS(x0 + 6, y0 + 37, x0 + 794, y0 + 363, 1, 1);
    Set_Escape_Area_to_MouseMoveEvent(escape, 1);
    const int area = Create_View_Area(x0 + 6, y0 + 37, x0 + 794, y0 + 363, 0, 0);
    Set_Windows_Break_Button(2);
    Activate_Prop_Sheet();
    const KW_COLOURS& k = KW_Colour();
    const int length = int(text.size());
    // Twice the text's length leaves room for typing: 100 characters get a limit of 200, and the
    // edit field below has to be given the same limit.
    char* buffer = New_Edit_Text_Buffer(text.c_str(), 2 * length);
    // Filled in list order, so an entry's index is the cut's position from 0. The selector gets a
    // pointer into the vector, which must not grow after that.
    std::vector<SELECTOR_ENTRY> cuts;
    for (SELECT_CUT* cut = g_kw.cuts; cut; cut = cut->next)
        cuts.push_back({k.black, cut->name});
    if (Formula_Target >= int(cuts.size())) Formula_Target = 0;
    int w = 0, h = 0;
    Get_View_Area_Visible_Size(area, &w, &h);
    Clear_View_Area(area);
    Add_Text_to_View_Area(area, 7, 23, "Summierungsvorschriften", 0x21003, k.black, 0);
    Add_Edit_Field_to_View_Area(area, 7, 30, w - 5, h - 60, buffer, 2 * length, k.black,
                                Nearest_RGB_Color(255, 255, 0), 1, &Formula_Always);
    Add_Text_to_View_Area(area, 7, h - 40, "anwenden auf", 0x21003, k.black, 0);
    if (!cuts.empty())
        Add_Selector_to_View_Area(area, 14, h - 20, cuts.data(), 0x21003, 30, int(cuts.size()),
                                  &Formula_Target, &Formula_Always);
    const PX_COLOR back = Get_View_Area_Backcolour(area);
    Add_Bitmap_Button_to_View_Area(area, w - 100, h - 35, 29, 29, KW_BITMAP, KW_ROW_CANCEL, back,
                                   5, "abbrechen", 1, &Formula_Action, &Formula_Always);
    Add_Bitmap_Button_to_View_Area(area, w - 68, h - 35, 29, 29, KW_BITMAP, KW_ROW_HELP, back, 5,
                                   "Hilfe", 2, &Formula_Action, &Formula_Always);
    Add_Bitmap_Button_to_View_Area(area, w - 36, h - 35, 29, 29, KW_BITMAP, KW_ROW_CONFIRM, back,
                                   5, "best\x84tigen", 3, &Formula_Action, &Formula_Always);
    Update_View_Area(area);
    Formula_Action = 0;
    int done = 0;
    while (!done) {
        pxFlsh();
        const int code = Edit_Prop_Sheet();
        if (code == 2) {
            done = 1;
            break;
        }
        if (code != 1) continue;
        Handle_View_Area_Events(area);
        const int action = Formula_Action;
        // Taken before it is acted on, so that one click on help does not open it again in the
        // next round.
        Formula_Action = 0;
        if (action == 2) Hilfsblick(KW_HELP_TOPIC);
        if (action == 1 || action == 3) done = action;
    }
    // Evaluation needs the buffer and therefore comes before the free.
    if (done == 3 && !cuts.empty()) Evaluate_Formulas(Formula_Target, buffer);
    std::free(buffer);
    Remove_View_Area(area);
    Undefine_Prop_Sheet();
    return done == 3;
}
