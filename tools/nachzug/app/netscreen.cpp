// The network warning of a network installation and the check of the other
// desks: which are occupied, the logout request to all, and what their
// messengers did with it.
#include "nachzug_app.h"

#include "qvepx.h"
#include "qvesheet.h"
#include "qvetext.h"
#include "qveviewarea.h"
#include "qvewrap.h"

#include "plat/env.h"
#include "plat/path.h"

#include <string>
#include <vector>

namespace {

// Draws two pages into one view area and runs them by polling for events. Show_Network_Warning
// sets net_area, which the drawing helpers rely on, and shows the warning; its button 2 leads to
// Check_Network_Activity, which fills g_desks and rebuilds the list page after each action. A
// pressed button leaves its value in net_action, and net_wait hands that value to the page's loop.
// The controls are given addresses of the variables here, so these live outside the functions.
constexpr int FONT = 0x1000, BOLD = 0x11000;
constexpr int ESCAPE_CODE = 11;
const char* const STRIP = "PatchInstSym.bmp";

int net_area = -1;
int net_action = 0;
// The enable flag for controls that can be used at any time.
int net_on = 1;

PX_COLOR net_rgb(int r, int g, int b) { return Nearest_RGB_Color(r, g, b); }

void net_text(int x, int y, const char* s, int font = FONT) {
    Add_Text_to_View_Area(net_area, x, y, s, font, net_rgb(0, 0, 0), 0);
}

// The paragraph in lines 14 apart from y that fit the area right of x,
// broken at blanks, a word never cut (three lines where the font is narrow
// enough); the height it took.
int net_paragraph(int x, int y, const std::string& text) {
    int w = 0, h = 0;
    Get_View_Area_Visible_Size(net_area, &w, &h);
    // `room` bounds a row's width from its first pixel column to its last;
    // the breaker counts the columns a row covers, one more.
    const int room = w - x - 10;
    // With w 360 and x 25, room is 325 and the breaker is given 326.
    const std::vector<std::string> rows = Wrap_Text_Lines_in_Font(text, room + 1, FONT, {.whole_words = true});
    for (size_t i = 0; i < rows.size(); ++i) net_text(x, y + 14 * int(i), rows[i].c_str());
    return 14 * int(rows.size());
}

void net_begin() {
    Clear_View_Area(net_area);
    Set_View_Area_Backcolour(net_area, net_rgb(180, 200, 200));
    Add_Bitmap_to_View_Area(net_area, STRIP, 0, 0, 365, 370, net_rgb(0, 255, 255));
    // Acts on the bitmap added last, so it has to follow the strip's call directly.
    Fix_Last_Bitmap_of_View_Area(net_area);
}

void net_show() {
    Update_View_Area(net_area);
    pxFlsh();
}

// The value must not be 0, because net_wait reads 0 as no button pressed.
void net_button(int x, int y, int w, int h, int row, int value, const char* hover, int* enable) {
    Add_Bitmap_Button_to_View_Area(net_area, x, y, w, h, STRIP, row, net_rgb(0, 255, 255), 0, hover, value,
                                   &net_action, enable);
}

// Returns the pressed button's value, or -1 when the sheet reports a negative code. The action is
// cleared before events are handled, so an earlier press is not reported again. Events without a
// button, such as a click on the check item, only cause the redraw.
int net_wait(void (*redraw)()) {
    for (;;) {
        const int code = Edit_Prop_Sheet();
        if (code < 0) return -1;
        if (code != ESCAPE_CODE) continue;
        net_action = 0;
        if (!Handle_View_Area_Events(net_area)) continue;
        if (net_action != 0) return net_action;
        if (redraw) redraw();
    }
}

std::vector<DESK_CHECK_ENTRY> g_desks;
int g_only_occupied = 0;
bool g_sent = false;
int g_request_enabled = 0;

void page_desks() {
    net_begin();
    net_text(25, 25, "\x9A" "berpr\x81" "fung der QVE-Netzwerkaktivit\x84ten", BOLD);
    // The layout below assumes three lines of text; down is the difference. Four lines take 56, so
    // everything moves down by 14; two lines give -14.
    const int down = net_paragraph(25, 45, "Es werden nur die Schreibtische \x81" "berpr\x81" "ft, die in der lokalen "
                                           "und/oder globalen Auswahlliste des aktuell verwendeten "
                                           "Rechners aufgef\x81hrt sind. ") -
                     3 * 14;
    Add_Check_Item_to_View_Area(net_area, 25, 98 + down, "nur besetzte Schreibtische anzeigen", FONT, net_rgb(0, 0, 0),
                                &g_only_occupied, &net_on);
    net_text(25, 122 + down, "Schreibtisch", BOLD);
    net_text(130, 122 + down, "Status", BOLD);
    net_text(210, 122 + down, "Nachricht", BOLD);
    Add_Line_to_View_Area(net_area, 25, 127 + down, 310, 127 + down, net_rgb(0, 0, 0));
    int row = 145 + down;
    for (const DESK_CHECK_ENTRY& d : g_desks) {
        // State 2 is the occupied one, the only one kept by the filter.
        if (g_only_occupied && d.desk_state != 2) continue;
        Add_Rect_to_View_Area(net_area, 25, row - 11, 310, row + 3, net_rgb(214, 233, 235));
        net_text(28, row, d.name.c_str());
        net_text(130, row, d.desk_state >= 0 && d.desk_state <= 2 ? Desk_State_Text(d.desk_state) : "???");
        if (g_sent) net_text(210, row, d.message_state ? Message_State_Text(d.message_state) : "--");
        row += 18;
    }
    // Counts over all desks, not just the rows shown, and switches the logout button through its
    // enable flag.
    g_request_enabled = Occupied_Desks(g_desks) > 0 ? 1 : 0;
    int y = row + 10;
    if (!g_request_enabled) {
        net_text(25, y + 5, "Alle Schreibtische sind unbesetzt!", BOLD);
        y += 20;
    }
    // The values 2, 1 and 3 are the choices that Check_Network_Activity tells apart.
    net_button(240, y, 31, 31, 509, 2, "logout-Aufforderung an alle", &g_request_enabled);
    net_button(280, y, 31, 31, 541, 1, "abbrechen", &net_on);
    if (g_sent) net_button(25, y, 31, 31, 574, 3, "Liste aktualisieren", &net_on);
    net_show();
}

void Check_Network_Activity() {
    net_begin();
    net_text(25, 25, "\x9A" "berpr\x81" "fung der QVE-Netzwerkaktivit\x84ten", BOLD);
    net_text(25, 60, "Bitte warten");
    net_text(25, 74, "Die Schreibtische werden durchsucht.");
    // Shown before Load_Desk_List, since nothing is redrawn while the desks are searched.
    net_show();
    // These variables outlast a visit, so the list, the message column and the filter are reset
    // for each new check.
    g_desks.clear();
    g_sent = false;
    g_only_occupied = 0;
    Load_Desk_List(NACHZUG.top, plat_native(plat_documents_folder()), g_desks);
    for (;;) {
        page_desks();
        // Passing page_desks as the redraw makes a change of the filter rebuild the list without
        // leaving the wait.
        const int choice = net_wait(page_desks);
        if (choice == 2) {
            Send_Logout_Request(g_desks);
            g_sent = true;
        } else if (choice == 3) {
            Check_Chat_States(g_desks);
        } else {
            // Reached by the cancel button and by -1; control goes back to the warning page.
            return;
        }
    }
}

} // namespace

void Show_Network_Warning(int area) {
    net_area = area;
    for (;;) {
        net_begin();
        net_text(45, 80, "NETZWERKINSTALLATION", BOLD);
        Add_Line_to_View_Area(net_area, 45, 85, 310, 85, net_rgb(0, 0, 0));
        net_text(45, 104, "Achten Sie bei einer Netzwerkinstallation");
        net_text(45, 121, "darauf, dass QVE an keiner angeschlossenen");
        net_text(45, 138, "Workstation aktiv ist!");
        net_button(55, 170, 76, 19, 487, 2, nullptr, &net_on);
        net_button(205, 170, 76, 19, 467, 1, nullptr, &net_on);
        net_show();
        // Only button 2 goes on; every other result ends the warning. After a check the loop draws
        // the page again, because the list has replaced it in the same area.
        if (net_wait(nullptr) != 2) return;
        Check_Network_Activity();
    }
}
