// The identification of the verification situation: each name of the
// command line is given to a cut through a small menu; the overview picture
// shows the named bars; too few qualifying cuts end the program.
#include "kraftwahl_app.h"

#include "qvegraf.h"
#include "qvemenu.h"
#include "qvemouse.h"
#include "qvetext.h"
#include "qveviewarea.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Lets the user link requested names to cuts, one click at a time. A button or hot rectangle of a
// bar leaves the bar's position here, counted from 1, and the next drawing takes it, opens the
// name menu through Assign_Identification and then draws the bars in their new state.
// Build_Identification_Menu has to run before the first drawing, since its measured width sets the
// label box. End_Identification hands the finished links to the selection phase.
int KW_Pending_Position = 0;

namespace {

QVE_MENUE Identification_Menu;
QVE_MENUE_ITEM Menu_Items[KW_MAX_NAMED + 1];
// The menu items point into this array and the choice is read back through such a pointer, so it
// has to live as long as the menu.
int Menu_Positions[KW_MAX_NAMED + 1];
char Deselect_Text[] = "<abw\x84hlen>";
int Menu_Width = 10;
bool First_Drawing = true;
int Enable_Always = 1, Enable_Never = 0;
int Menu_Closed_X = -1, Menu_Closed_Y = -1;
std::chrono::steady_clock::time_point Menu_Closed_At;

} // namespace

// Numbers the names from 1 and puts the deselect entry after them: three names take 1 to 3 and
// deselecting takes 4. Menu_Width ends as the widest name's width, but at least 10.
void Build_Identification_Menu() {
    const int n = g_kw.args.named_count;
    Menu_Width = 10;
    for (int i = 0; i < n; ++i) {
        Menu_Positions[i] = i + 1;
        Menu_Items[i] = {g_kw.args.names[i], 1, nullptr, 0, &Menu_Positions[i], nullptr};
        const int w = Text_Width_in_Font(g_kw.args.names[i], 0x11003);
        if (w > Menu_Width) Menu_Width = w;
    }
    Menu_Positions[n] = n + 1;
    Menu_Items[n] = {Deselect_Text, 1, nullptr, 0, &Menu_Positions[n], nullptr};
    Identification_Menu.n = n + 1;
    Identification_Menu.reserved[0] = Menu_Width;
    Identification_Menu.items = Menu_Items;
}

// Opens the menu for the cut at a position counted from 1 and applies the choice. A position below
// 1 opens no menu, yet the identification state is still brought up to date at the end.
void Assign_Identification(int position) {
    const int n = g_kw.args.named_count;
    SELECT_CUT* cut = position >= 1 ? Cut_At(position - 1) : nullptr;
    if (cut) {
        // Deselecting is offered only when the cut carries a name.
        Menu_Items[n].active = cut->identified_as > 0;
        // Cleared first, so that a null pointer after the menu means nothing was chosen and no
        // earlier choice is applied again.
        MENUE_EXEC_DATA = nullptr;
        Menue_Manager(&Identification_Menu);
        // The release of the click that chose reaches the list under the
        // menu: a click there at once and at the same place is not a
        // click on the list.
        msResetStat();
        msStat(&Menu_Closed_X, &Menu_Closed_Y);
        Menu_Closed_At = std::chrono::steady_clock::now();
        KW_Pending_Position = 0;
        if (MENUE_EXEC_DATA) {
            const int chosen = *static_cast<int*>(MENUE_EXEC_DATA);
            if (chosen >= 1 && chosen <= n)
                Assign_Named_Cut(chosen, position - 1);
            else if (chosen == n + 1)
                Clear_Identification(cut);
        }
    }
    Update_Identification();
}

// Stores each identified cut under its name's index, name 1 in slot 0, which gives the selection
// table its order. The cuts are closed, so that the table starts with their bars alone.
void End_Identification() {
    for (SELECT_CUT* cut = g_kw.cuts; cut; cut = cut->next) {
        if (cut->identified_as > 0) g_kw.named[cut->identified_as - 1] = cut;
        cut->open = 0;
    }
    KW_Phase = 2;
}

void Draw_Identification_View(int area) {
    const KW_COLOURS& k = KW_Colour();
    const int n = g_kw.args.named_count;
    // The label box left of the bars also holds "identifiziert".
    const int x0 = std::max(Menu_Width, Text_Width_in_Font("identifiziert", 0x1006) + 10) + 30;
    // The flag outlives a rebuild of the sheet, so a new window size does not start the picture
    // again.
    if (First_Drawing) {
        First_Drawing = false;
        Update_Identification();
        Show_Picture(Write_Overview_Picture());
    }
    if (KW_Pending_Position > 0) {
        int x = -1, y = -1;
        msStat(&x, &y);
        const auto since = std::chrono::steady_clock::now() - Menu_Closed_At;
        // A click 200 ms after the menu closed and at the same pixel is dropped; one after 600 ms,
        // or one pixel away, counts.
        if (x == Menu_Closed_X && y == Menu_Closed_Y && since < std::chrono::milliseconds(500))
            KW_Pending_Position = 0;
    }
    if (KW_Pending_Position > 0) {
        // The picture is written after the assignment, because it has to show the new names.
        Assign_Identification(KW_Pending_Position);
        Show_Picture(Write_Overview_Picture());
        KW_Pending_Position = 0;
    }
    Clear_View_Area(area);
    int w = 0, h = 0;
    Get_View_Area_Visible_Size(area, &w, &h);
    // The bars reach the area's right edge, or further where a comment or
    // a description reaches further: the area then scrolls sideways to it.
    const int text_x = x0 + g_kw.widest_cut_name + 83;
    int right = w > 0 ? w - 1 : 600;
    for (SELECT_CUT* cut = g_kw.cuts; cut; cut = cut->next) {
        if (cut->comment)
            right = std::max(right, text_x + Text_Width_in_Font(cut->comment, 0x1003) + 10);
        if (cut->description)
            right = std::max(right, text_x + Text_Width_in_Font(cut->description, 0x1006) + 10);
    }
    int y = 25, position = 1, qualifying = 0;
    // A bar covers y - 9 to y + 19 and the next begins at y + 24, which leaves four free pixel
    // rows between them.
    for (SELECT_CUT* cut = g_kw.cuts; cut; cut = cut->next, ++position, y += 33) {
        const bool ok = Cut_Qualifies(cut) != 0;
        if (ok) ++qualifying;
        Add_Rect_to_View_Area(area, x0, y - 9, right, y + 19, ok ? k.blue : k.grey);
        Add_Text_to_View_Area(area, x0 + 35, y + 8, cut->name, 0x11003,
                              ok ? k.white : k.dark_grey, 0);
        Add_Bitmap_Button_to_View_Area(
            area, x0 + 3, y - 7, 24, 24, KW_BITMAP,
            cut->identified_as > 0 ? KW_ROW_IDENTIFIED : KW_ROW_UNIDENTIFIED, k.paper, 5,
            "ausw\x84hlen\nund zuordnen", position, &KW_Pending_Position,
            ok ? &Enable_Always : &Enable_Never);
        // Reaches from the label box to the right end, so a click anywhere on the bar acts like
        // its button. Bars that do not qualify get no such rectangle and a disabled button.
        if (ok) Add_Hot_Rect_to_View_Area(area, 10, y - 9, right, y + 19, position,
                                          &KW_Pending_Position);
        const int icon_x = x0 + 35 + g_kw.widest_cut_name + 20;
        Add_KW_Picture(area, icon_x, y - 3, 20 + cut->icon);
        if (cut->comment)
            Add_Text_to_View_Area(area, text_x, y, cut->comment, 0x1003,
                                  ok ? k.white : k.dark_grey, 0);
        if (cut->description)
            Add_Text_to_View_Area(area, text_x, y + 12, cut->description, 0x1006,
                                  ok ? k.light_blue : k.dark_grey, 0);
        // The name label comes before the test for qualifying, so an identified cut shows its name
        // in either case.
        if (cut->identified_as > 0) {
            Add_Rect_to_View_Area(area, 10, y - 9, x0 - 2, y + 19, k.name_label);
            Add_Text_to_View_Area(area, 20, y + 8, g_kw.args.names[cut->identified_as - 1],
                                  0x11003, k.white, 0);
        } else if (ok) {
            Add_Rect_to_View_Area(area, 10, y - 9, x0 - 2, y + 19, k.light_blue);
            Add_Text_to_View_Area(area, 20, y + 2, "nicht", 0x1006, k.blue, 0);
            Add_Text_to_View_Area(area, 20, y + 14, "identifiziert", 0x1006, k.blue, 0);
            if (cut->candidate) Add_KW_Picture(area, x0, y - 3, 40);
        } else {
            Add_Rect_to_View_Area(area, 10, y - 9, x0 - 2, y + 19, k.grey);
        }
    }
    Update_View_Area(area);
    // Tested after the area is updated, so the bars are already drawn when the message appears.
    // With three names and two qualifying cuts the program ends here, and the main loop writes no
    // result.
    if (qualifying < n) {
        char need[120], have[120];
        std::snprintf(need, sizeof need,
                      "werden mindestens %d Schnitte ben\x94tigt. Im ausgew\x84hlten", n);
        if (qualifying > 0)
            std::snprintf(have, sizeof have,
                          "Bauteil sind aber nur %d potenziell infrage kommenden", qualifying);
        else
            std::snprintf(have, sizeof have,
                          "Bauteil sind aber keine potenziell infrage kommenden");
        const char* lines[4] = {"Zur Identifizierung der angeforderten Nachweissituation", need,
                                have, "Kontrollpunke definiert."};
        KW_Message("Das wird nix ...", lines, 4);
        std::exit(0);
    }
}
