// The sheet of a cut's transformation rules: reversed direction, quarter
// turns about the bar axis and sign reversals, edited on a copy while the
// picture view shows the copy's coordinate system.
#include "kraftwahl_app.h"

#include "qvegraf.h"
#include "qvehelp.h"
#include "qvesheet.h"
#include "qvefont.h"
#include "qveviewarea.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Edits the rules on a copy of the cut and writes them back only on confirmation. The items change
// the copy's fields directly, and the loop compares direction and rotation with the last drawn
// values to decide whether a new picture is due. After confirming, the cut's transformation is
// built again, and whichever way the sheet ends the picture view is closed before the sheet is
// removed. The centre is set at the first opening, near the right edge.
int Centre_X = -1, Centre_Y = -1;
int Rule_Action = 0;
int Rules_Always = 1;

// "Transformationsregeln für %s" in 112 bytes: a long cut name is cut
// with "..." so that the title keeps its end.
void rule_title(const char* name, char title[112]) {
    const char* head = "Transformationsregeln f\x81r ";
    // The fixed head has 26 characters, so 85 remain for the name. A name of 90 is cut to 82 plus
    // the three dots, which together with the closing null fills the 112 bytes exactly.
    const size_t room = 111 - std::strlen(head);
    std::string n = name ? name : "";
    if (n.size() > room) n = n.substr(0, room - 3) + "...";
    std::snprintf(title, 112, "%s%s", head, n.c_str());
}

} // namespace

// Does nothing for a null cut or for object kind 2, whose forces the table also shows
// untransformed. Until the sheet is confirmed the cut itself stays unchanged.
void Edit_Transformation_Rules(SELECT_CUT* cut) {
    if (!cut || g_kw.args.object_kind == 2) return;
    SELECT_CUT copy = *cut;
    Show_Picture(Write_Cut_Picture(&copy));
    if (Centre_X < 0) {
        Centre_X = NPIXEL_X - 200;
        Centre_Y = NPIXEL_Y / 2;
    }
    char title[112];
    rule_title(cut->name, title);
    // 300 pixels wide, or wider to the left where the title with the cut's
    // name would not fit its bar (which keeps 45 pixels for its disc and
    // button).
    Pop_RFont(0x1000);
    int end_x = 0, end_y = 0, xs[4], ys[4];
    const int title_width = pxQTxX(title, int(std::strlen(title)), &end_x, &end_y, xs, ys) == 0 ? end_x + 1 : 0;
    Push_RFont();
    // A title 280 pixels wide gives 280 + 46 - 300 = 26, and the left edge moves out by that much
    // while the right edge stays. Up to 254 pixels nothing grows; a failed measurement counts as
    // width 0.
    const int grow = std::max(0, title_width + 46 - 300);
    int x0 = Centre_X - 150 - grow, y0 = Centre_Y - 105, x1 = Centre_X + 149, y1 = Centre_Y + 104;
    Check_Prop_Sheet_Frames(&x0, &y0, &x1, &y1);
    Define_Prop_Sheet(x0, y0, x1, y1, 1, 0, title, 10, 1);
    const int escape = Add_Escape_Area_to_PS(x0 + 6, y0 + 37, x1 - 19, y0 + 203, 1, 1);
    Set_Escape_Area_to_MouseMoveEvent(escape, 1);
    const int area = Create_View_Area(x0 + 6, y0 + 37, x1 - 5, y0 + 203, 0, 0);
    Set_Windows_Break_Button(2);
    Activate_Prop_Sheet();
    const KW_COLOURS& k = KW_Colour();
    // The index is the value stored in the cut's rotation, in quarter turns: 2 stands for 180
    // degrees. The order must therefore stay.
    static const char* const ROTATIONS[4] = {"0\xf8", "90\xf8", "180\xf8", "270\xf8"};
    static SELECTOR_ENTRY entries[4];
    for (int i = 0; i < 4; ++i)
        entries[i] = {k.black, ROTATIONS[i]};
    const bool plates = g_kw.args.object_kind == 1;
    const char* names[KW_COMPONENTS] = {"N", plates ? "Vm" : "V\xc1", plates ? "Vn" : "V\xd3",
                                        "T", plates ? "Mm" : "M\xc1", plates ? "Mn" : "M\xd3"};
    // Two columns of three in component order, so that place c belongs to sign_reversal[c].
    static const int places[KW_COMPONENTS][2] = {{35, 115}, {35, 130}, {35, 145},
                                                 {95, 115}, {95, 130}, {95, 145}};
    int w = 0, h = 0;
    Get_View_Area_Visible_Size(area, &w, &h);
    Clear_View_Area(area);
    Add_Check_Item_to_View_Area(area, 35, 25, "Stabrichtung umdrehen", 0x21003, k.black,
                                reinterpret_cast<int*>(&copy.reverse), &Rules_Always);
    Add_Text_to_View_Area(area, 15, 50, "Koordinatensystem verdrehen", 0x21003, k.black, 0);
    Add_Selector_to_View_Area(area, 20, 70, entries, 0x21003, 4, 4,
                              reinterpret_cast<int*>(&copy.rotation), &Rules_Always);
    Add_Text_to_View_Area(area, 90, 70, "um die Stabachse", 0x21003, k.black, 0);
    Add_Text_to_View_Area(area, 15, 95, "Vorzeichen umdrehen", 0x21003, k.black, 0);
    for (int c = 0; c < KW_COMPONENTS; ++c)
        Add_Check_Item_to_View_Area(area, places[c][0], places[c][1], names[c], 0x21003, k.black,
                                    reinterpret_cast<int*>(&copy.sign_reversal[c]),
                                    &Rules_Always);
    const PX_COLOR back = Get_View_Area_Backcolour(area);
    Add_Bitmap_Button_to_View_Area(area, w - 100, h - 35, 29, 29, KW_BITMAP, KW_ROW_CANCEL, back,
                                   5, "abbrechen", 1, &Rule_Action, &Rules_Always);
    Add_Bitmap_Button_to_View_Area(area, w - 68, h - 35, 29, 29, KW_BITMAP, KW_ROW_HELP, back, 5,
                                   "Hilfe", 2, &Rule_Action, &Rules_Always);
    Add_Bitmap_Button_to_View_Area(area, w - 36, h - 35, 29, 29, KW_BITMAP, KW_ROW_CONFIRM, back,
                                   5, "best\x84tigen", 3, &Rule_Action, &Rules_Always);
    Update_View_Area(area);
    // The values the picture shows at present. Sign reversals are not kept here, so ticking one
    // does not write a new picture.
    int reverse = copy.reverse, rotation = copy.rotation;
    int done = 0;
    Rule_Action = 0;
    while (!done) {
        pxFlsh();
        const int code = Edit_Prop_Sheet();
        if (code == 2) {
            done = 1;
            break;
        }
        if (code != 1) continue;
        const int changed = Handle_View_Area_Events(area);
        const int action = Rule_Action;
        // Cleared before help opens, so that one click acts once.
        Rule_Action = 0;
        // Other events also count as a change, so the values themselves are compared: going from 0
        // to 90 degrees writes one picture, choosing 0 again while 0 is shown writes none.
        if (changed && !action && (copy.reverse != reverse || copy.rotation != rotation)) {
            reverse = copy.reverse;
            rotation = copy.rotation;
            Show_Picture(Write_Cut_Picture(&copy));
        }
        if (action == 2) Hilfsblick(KW_HELP_TOPIC);
        if (action == 1) done = 1;
        if (action == 3) done = 3;
    }
    if (done == 3) {
        // Only the three edited fields go back. Build_Transformation has to follow them, because
        // the table calculates its values from the cut's transform and sign and not from the
        // rules.
        cut->reverse = copy.reverse;
        cut->rotation = copy.rotation;
        std::memcpy(cut->sign_reversal, copy.sign_reversal, sizeof cut->sign_reversal);
        Build_Transformation(cut);
    }
    Close_Picture_Viewer();
    Remove_View_Area(area);
    Undefine_Prop_Sheet();
}
