// The desk selection sheet "Schreibtischauswahl", the checks before a desk
// is occupied, and the access check with its sheet "Zugriffsproblem".
#include "desksel.h"
#include "base/desksheet.h"

#include "desklist.h"
#include "deskmsg.h"
#include "desknodes.h"
#include "desksearch.h"
#include "deskstate.h"

#include "plat/text.h"
#include "qvegraf.h"
#include "qvehelp.h"
#include "qvekeys.h"
#include "qvemenu.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qveviewarea.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Runs the sheet in which a desk is picked from the loaded list, and decides whether that desk can
// be used. The view's controls are bound by address to fields of DESK and to an action word; the
// sheet's loop reads these after an edit, calls the matching operation and draws the view anew.
// Occupying passes through the access check first, which may put another drive letter into the
// entry, then through the checks on leaving the current desk, and ends with the lock. The lists
// must be loaded before the sheet runs, and the strings and flags a view points to must outlive
// it.
DESK_CHOICE_HOOKS Desk_Choice_Hooks = {};
int (*Desk_Choice_Question)(const char* const* lines, int count) = nullptr;

namespace {

// Red sits in the lowest byte, then green, then blue, below a fixed high bit: rgb(200, 0, 0) gives
// 0x200000C8 and rgb(255, 0, 255) gives 0x20FF00FF.
constexpr PX_COLOR rgb(int r, int g, int b) { return 0x20000000 | b << 16 | g << 8 | r; }
constexpr PX_COLOR BLACK = rgb(0, 0, 0);
constexpr PX_COLOR RED = rgb(200, 0, 0);
constexpr PX_COLOR TRANSPARENT = rgb(255, 0, 255);
constexpr int FONT_TEXT = 4096;
constexpr int FONT_SMALL = 4101; // the fixed 6 x 12 screen font
constexpr int BUTTON_W = 38, BUTTON_H = 39;

const char* const BUTTONS = "deskbuts.bmp";

// UTF-8 source text in the program's code page.
std::string cp(const char* utf8) {
    return plat_utf8_to_cp850(utf8);
}

// The lines in code page 850, and pointers to them for the message calls.
struct Cp850Lines {
    // The pointers in p lead into these strings, so the object must stay alive and unchanged until
    // the message call has returned.
    std::vector<std::string> lines;
    std::vector<const char*> p;
    explicit Cp850Lines(std::initializer_list<const char*> utf8) {
        for (const char* l : utf8)
            lines.push_back(cp(l));
        // The pointers are taken in a second pass, when no more strings are added. Taken during
        // the first, they could dangle as soon as the vector grew and moved its strings.
        for (const std::string& l : lines)
            p.push_back(l.c_str());
    }
};

void message(std::initializer_list<const char*> utf8) {
    Cp850Lines c(utf8);
    std::vector<const char*>& p = c.p;
    Desk_Message(p.data(), static_cast<int>(p.size()));
}

// The text goes to the replacement when one is set, and its answer is passed on unchanged;
// otherwise the message sheet is filled line by line and its answer reduced to 1 or 0.
int question(std::initializer_list<const char*> utf8) {
    Cp850Lines c(utf8);
    std::vector<const char*>& p = c.p;
    if (Desk_Choice_Question) return Desk_Choice_Question(p.data(), static_cast<int>(p.size()));
    Init_Message();
    for (const char* l : p)
        Fill_Message(l);
    return Answer_is_Yes(0) == 1;
}

using Place = Desk_Sheet_Place;

// ---- The view of the desk list ------------------------------------------------------

std::vector<std::string> g_names;
// Holds pointers into g_names, so both are cleared and refilled together and neither may change
// while a view still shows them.
std::vector<SELECTOR_ENTRY> g_entries;
// These have static lifetime because the view's controls receive their addresses.
// Draw_Desk_Choice_View works the flags out afresh whenever it fills the view.
int g_list_not_empty = 0, g_can_rename = 0, g_can_delete = 0, g_can_create = 0, g_empty_index = 0;

// One button of the view: row picks its strip in the button picture, x and y its place in the
// view, and enable points to the flag that makes it usable, null for a button without a condition.
struct ButtonRow {
    const char* tip; // UTF-8
    int code, row, x, y;
    int* enable;
};

} // namespace

void Draw_Desk_Choice_View(int view, int* action) {
    g_list_not_empty = DESK.count > 0 && DESK.list;
    g_can_rename = g_list_not_empty && Desk_Choice_Hooks.rename_desk;
    g_can_delete = g_list_not_empty && Desk_Choice_Hooks.delete_desk;
    g_can_create = Desk_Choice_Hooks.new_desk != nullptr;
    Add_View_Area_Bitmap(view, "desktops.bmp", 0, 0, 430, 230, TRANSPARENT);
    // Both items write to the same DESK.list_source, so choosing one drops the other. The lists
    // are not loaded here; the sheet's loop notices the changed value and does that.
    Add_View_Area_Choice_Item(view, 125, 20, "global", FONT_TEXT, BLACK, DESK_LIST_GLOBAL, &DESK.list_source,
                              &DESK.global_usable);
    Add_View_Area_Choice_Item(view, 195, 20, "lokal", FONT_TEXT, BLACK, DESK_LIST_LOCAL, &DESK.list_source,
                              &DESK.local_usable);
    g_names.clear();
    g_entries.clear();
    // All names are copied before a pointer to one is taken below, since a growing vector would
    // move the strings.
    for (DESK_ENTRY* e = DESK.list; e; e = e->next)
        g_names.emplace_back(e->name);
    for (size_t i = 0; i < g_names.size(); ++i) {
        const DESK_ENTRY* e = Desk_List_Entry(static_cast<int>(i));
        // Position i here becomes the value of DESK.selected, so the entries must keep the order
        // of the desk list. A desk that cannot be reached is still listed, in red.
        g_entries.push_back(SELECTOR_ENTRY{e && e->accessible ? BLACK : RED, g_names[i].c_str()});
    }
    // An empty list still shows one red line. It has an index of its own, so that DESK.selected is
    // not bound to a line that stands for no desk.
    if (g_entries.empty()) {
        static const SELECTOR_ENTRY none = {RED, "[kein Schreibtisch]"};
        g_empty_index = 0;
        Add_View_Area_Selector(view, 20, 50, &none, FONT_TEXT, 17, 1, &g_empty_index, nullptr);
    } else {
        Add_View_Area_Selector(view, 20, 50, g_entries.data(), FONT_TEXT, 17, static_cast<int>(g_entries.size()),
                               &DESK.selected, nullptr);
    }
    // The table is built once but holds the addresses of the flags, not their values, so a later
    // draw still gets the current state.
    static const ButtonRow rows[] = {
        {"Auswahl beenden und\nSchreibtisch besetzen", DESK_ACTION_OCCUPY, 0, 297, 50, &g_list_not_empty},
        {"Schreibtisch umbennen\nDetails angeben", DESK_ACTION_RENAME, 1, 338, 50, &g_can_rename},
        {"Schreibtisch löschen", DESK_ACTION_DELETE, 2, 378, 50, &g_can_delete},
        {"neuen Schreibtisch erzeugen", DESK_ACTION_NEW, 3, 338, 114, &g_can_create},
        {"Schreibtische suchen,\n Auswahlliste ändern", DESK_ACTION_SEARCH, 4, 378, 115, nullptr},
        {"Hilfe", DESK_ACTION_HELP, 5, 336, 181, nullptr},
        {"abbrechen", DESK_ACTION_CANCEL, 6, 377, 181, nullptr},
    };
    // The pictures stand one below the other in a single bitmap, 39 rows each: row 4, the search,
    // begins at 4 * 39 = 156.
    for (const ButtonRow& b : rows)
        Add_View_Area_Bitmap_Button(view, b.x, b.y, BUTTON_W, BUTTON_H, BUTTONS, b.row * BUTTON_H, TRANSPARENT, 0,
                                    cp(b.tip).c_str(), b.code, action, b.enable);
}

// ---- Access ------------------------------------------------------------------------------

namespace {

// Kept between calls: the displacement handed over when the sheet closes is there when the corners
// are next worked out.
Place g_access_place;

// The view's controls write straight into these fields, so the record must live until the view is
// deleted. A found of 0 means no drive, either because none was searched for or because the search
// failed; searched tells the two apart.
struct AccessState {
    DESK_ENTRY* entry;
    int network;
    int searchable; // the search button
    int searched;
    char found;     // drive letter found
    int take_over, save;
    int take_enable, save_enable;
    int action;
};

// Bold is made by drawing the text twice, the second time one pixel to the right.
void bold(int view, int x, int y, const std::string& text) {
    Add_View_Area_Text(view, x, y, text.c_str(), FONT_TEXT, BLACK, 0);
    Add_View_Area_Text(view, x + 1, y, text.c_str(), FONT_TEXT, BLACK, 0);
}

std::string trimmed_name(const DESK_ENTRY* e) {
    std::string n = e->name;
    while (!n.empty() && n.back() == ' ')
        n.pop_back();
    return n;
}

// The texts beside the search button: the button's last column is 49, the
// view's 316; a line of 44 characters of the small font, as the found
// drive's message has, takes 264 of the 265 columns from here.
constexpr int TEXT_X = 52;

// The text beside the button has three forms: the invitation before a search, the drive found, or
// the note that there is none. The two check items are drawn in all three and stay inactive until
// their enable fields are set.
void draw_access_view(int view, AccessState& s) {
    auto text = [&](int x, int y, const std::string& t) {
        Add_View_Area_Text(view, x, y, t.c_str(), FONT_SMALL, BLACK, 0);
    };
    char line[400];
    text(10, 8, cp("Der Datenbereich des Schreibtisches"));
    bold(view, 10, 24, trimmed_name(s.entry));
    std::snprintf(line, sizeof line, "(Pfadangabe: %s)", s.entry->path);
    text(10, 40, line);
    text(10, 56, cp("steht aktuell nicht zur Verfügung!"));
    Add_View_Area_Bitmap_Button(view, 10, 80, 40, 40, "dskfind.bmp", 0, TRANSPARENT, 0, "Laufwerk suchen", 1,
                                &s.action, &s.searchable);
    if (!s.searched) {
        text(TEXT_X, 80, cp("Klicken Sie auf das nebenstehend"));
        text(TEXT_X, 94, cp("dargestellte Symbol, wenn Sie wollen,"));
        text(TEXT_X, 108, cp("daß QVE den Schreibtisch auf"));
        text(TEXT_X, 122, cp("anderen Netzlaufwerken sucht."));
    } else if (s.found) {
        text(TEXT_X, 80, "Schreibtisch");
        bold(view, 140, 80, trimmed_name(s.entry));
        std::snprintf(line, sizeof line, "aktuelle Pfadangabe: %s", s.entry->path);
        text(TEXT_X, 94, line);
        text(TEXT_X, 108, cp("Ein Schreibtisch mit der gleichen Pfadangabe"));
        text(TEXT_X, 122, cp("existiert auf Laufwerk"));
        std::snprintf(line, sizeof line, "%c:", s.found);
        bold(view, 200, 122, line);
    } else {
        text(TEXT_X, 94, cp("Kein Laufwerk mit gleicher Pfadangabe gefunden!"));
    }
    Add_View_Area_Check_Item(view, 10, 148, cp("gefundenes Laufwerk für den gesuchten").c_str(), FONT_SMALL, BLACK,
                             &s.take_over, &s.take_enable);
    text(32, 162, cp("Schreibtisch übernehmen"));
    Add_View_Area_Check_Item(view, 10, 180, cp("gefundenen Pfad für diese Workstation").c_str(), FONT_SMALL, BLACK,
                             &s.save, &s.save_enable);
    text(32, 194, cp("permanant speichern"));
}

// Clearing comes first because the draw function adds its items again from the start; without it
// they would pile up. The untyped data pointer lets both sheets share this.
void redraw(int view, void (*draw)(int, void*), void* data) {
    Clear_Scrollable_View_Area(view);
    draw(view, data);
    Layout_Scrollable_View_Area(view);
    pxFlsh();
}

} // namespace

int Check_Desk_Access(int n) {
    DESK_ENTRY* e = Desk_List_Entry(n);
    if (e && Desk_Path_Accessible(e->path)) {
        e->accessible = 1;
        return 1;
    }
    // An index without an entry is refused without a sheet.
    if (!e) return 0;
    e->accessible = 0;

    AccessState s{};
    s.entry = e;
    s.network = Network_Mode();
    // Without a network there is nothing to search, so the button stays inactive.
    s.searchable = s.network;
    s.save = 1;
    const int update = pxBuff(-1);
    int x1, y1, x2, y2;
    g_access_place.corners(325, 265, &x1, &y1, &x2, &y2);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Zugriffsproblem", 8, 1);
    Set_KeyboardBreakEvent_to_PS(5);
    Set_Windows_Break_Button(2);
    // The view takes the sheet's width but for its frame.
    const int ax1 = x1 + 4, ay1 = y1 + 30, ax2 = x2 - 4, ay2 = y2 - 44;
    Add_Escape_Area_to_PS(ax1, ay1, ax2, ay2, 1, 10);
    const int view = Create_Scrollable_View_Area(ax1, ay1, ax2, ay2, 0, 0);
    draw_access_view(view, s);
    Layout_Scrollable_View_Area(view);
    Add_Single_Button_to_PS(x1 + 19, y2 - 29, 1, 2, nullptr, &SYMBOLIC_BREAK_RASTER);
    Add_Help_to_PS(x1 + 325 / 2 - 7, y2 - 29, 1, 0, nullptr, "NETWORK_CONNECTION");
    // Starts inactive and is switched on when a drive has been found, so OK cannot confirm a
    // search that gave nothing.
    const int ok = Add_Single_Button_to_PS(x2 - 33, y2 - 29, 0, 4, nullptr, &SYMBOLIC_OK_RASTER);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    auto draw = [](int v, void* data) { draw_access_view(v, *static_cast<AccessState*>(data)); };
    int code;
    // Code 2 is cancel, 4 is OK, 5 a key and 10 the view; a negative code ends the loop like a
    // cancel.
    for (;;) {
        code = Edit_Prop_Sheet();
        if (code == 2 || code == 4 || code < 0) break;
        if (code == 5) {
            const int key = hitkey();
            // The key is taken out of the queue even if it is not Escape, otherwise it would be
            // met again on the next round.
            if (key >= 0) getkey();
            if (key == 27) {
                code = 2;
                break;
            }
            continue;
        }
        if (code != 10) continue;
        // Cleared before the edit, so that an earlier click is not carried out a second time.
        s.action = 0;
        if (!Edit_Scrollable_View_Area(view)) continue;
        if (s.action == 1 && s.searchable) {
            s.found = Find_Desk_Drive(e->path);
            s.searched = 1;
            // One search per opening of the sheet; the button goes inactive whatever the result.
            s.searchable = 0;
            if (s.found) {
                s.take_over = 1;
                s.take_enable = 1;
                Change_Activity_PS(ok, 1);
            }
        }
        // Storing the path makes sense only for a drive that is taken over, so clearing the upper
        // tick also locks the lower one.
        s.save_enable = s.found && s.take_over;
        redraw(view, draw, &s);
    }
    g_access_place.moved(dx, dy);
    Delete_Scrollable_View_Area(view);
    Undefine_Prop_Sheet();
    pxFlsh();
    // OK alone is not enough: with the take-over tick cleared, the entry keeps its path and the
    // desk is refused.
    if (code != 4 || !s.take_over || !s.found) return 0;
    // Must come before the drive letter is replaced, because the substitution pairs the old path
    // with the new drive. For a path on D: found on F:, it receives the D: path and F; then the
    // entry itself changes to F:.
    if (s.save) Append_Desk_Substitution(e->path, s.found);
    e->path[0] = s.found;
    e->accessible = Desk_Path_Accessible(e->path);
    return 1;
}

// ---- Occupying ---------------------------------------------------------------------------

int Check_Desk_Occupy(int n) {
    // Comes first because it may change the entry's path, which the later steps should already
    // find corrected.
    if (!Check_Desk_Access(n)) return 0;
    // With no desk occupied there is nothing to leave, and the checks up to the closing of the
    // help are passed over.
    if (DESK.home[0]) {
        const int number = Desk_Number_Of_Path(DESK.home);
        if (Desk_Choice_Hooks.programs_running && Desk_Choice_Hooks.programs_running(number)) {
            message({"Auf dem aktuell ausgewählten", "Schreibtisch arbeiten noch", "aktive Prozesse! Ein Schreib-",
                     "tischwechsel in diesen Zustand", "nicht möglich!"});
            return 0;
        }
        bool asked = false;
        // The table ends at a row without a key. The question comes once, at the first open
        // window; a no returns before any has been closed, a yes covers the rest as well.
        for (int row = 0; DESK_TOOL_TABLE[row].key; ++row) {
            QVE_HWND w = Desk_Tool_Row_Window(row);
            if (!w) continue;
            if (!asked) {
                asked = true;
                if (!question({"Es sind noch Werkzeuge aus der Schublade", "des aktuell besetzten Schreibtisches aktiv!",
                               "", "Der Schreibtischwechsel kann nur", "durchgeführt werden, wenn diese",
                               "Fenster zuvor geschlossen werden.", "", "Sollen die Fenster jetzt geschlossen werden?"}))
                    return 0;
            }
            CloseQVEWindow(w);
            QVESleep(500);
        }
        static const char external[] = "QVE - Externes Bauteil";
        // The length leaves out the closing zero: 22 characters of an array of 23. This title and
        // the observer's below part at the 14th character, an s against a blank.
        if (FindQVEWindow(external, static_cast<int>(sizeof external - 1))) {
            message({"Es befinden sich noch externe Bauteile", "am aktuell besetzten Schreibtisch", "in Bearbeitung!",
                     "Der Schreibtischwechsel kann nur", "durchgeführt werden, wenn diese",
                     "Fenster zuvor geschlossen werden."});
            return 0;
        }
        static const char observer[] = "QVE - Externe Bauteile beobachten";
        // The observer window is closed without a question and does not hinder the change, unlike
        // an external component.
        if (QVE_HWND w = FindQVEWindow(observer, static_cast<int>(sizeof observer - 1))) {
            CloseQVEWindow(w);
            QVESleep(500);
        }
        QVECloseHelp();
        QVESleep(1000);
    }
    // The lock is asked about last, when nothing else can refuse the desk any more, and in network
    // mode only.
    if (Network_Mode() && !Check_Desk_Lock(n)) return 0;
    return 1;
}

// ---- The sheet ------------------------------------------------------------------------

namespace {

Place g_choice_place;

// Gives the view's draw function the signature redraw expects; data must be the address of the
// action word.
void draw_choice(int view, void* action) {
    Draw_Desk_Choice_View(view, static_cast<int*>(action));
}

} // namespace

int Run_Desk_Choice_Sheet() {
    // The buttons write their code here, so the same variable has to serve all redraws until the
    // view is deleted.
    int action = 0;
    const int update = pxBuff(-1);
    int x1, y1, x2, y2;
    g_choice_place.corners(439, 269, &x1, &y1, &x2, &y2);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Schreibtischauswahl", 4, 1);
    Set_KeyboardBreakEvent_to_PS(5);
    Set_Windows_Break_Button(DESK_ACTION_CANCEL);
    const int ax1 = x1 + 6, ay1 = y1 + 37, ax2 = x1 + 434, ay2 = y1 + 263;
    // The view hears the pointer resting too: its picture buttons light up
    // and show their comments.
    Set_Escape_Area_to_MouseMoveEvent(Add_Escape_Area_to_PS(ax1, ay1, ax2, ay2, 1, 10), 1);
    const int view = Create_Scrollable_View_Area(ax1, ay1, ax2, ay2, 0, 0);
    // A key ends the wait over the view, so that Escape is heard wherever
    // the pointer rests.
    Set_View_Area_Key_Break(view, 1);
    Draw_Desk_Choice_View(view, &action);
    Layout_Scrollable_View_Area(view);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    // Every way out of the loop below is a break, so the flag is certain to be cleared at the end.
    DESK.sheet_open = 1;
    // Counted from the view's corner this is (309, 73) without a current desk, which lies on the
    // occupy button (297 to 334, 50 to 88), and (309, 93) with one, just below it.
    msStCu(x1 + 315, y1 + (DESK.home[0] ? 130 : 110));
    // Any way out counts as a cancel unless a desk passed all the checks.
    int result = DESK_ACTION_CANCEL;
    for (;;) {
        const int code = Edit_Prop_Sheet();
        if (code == DESK_ACTION_CANCEL || code < 0) break;
        if (code == 5) {
            const int key = hitkey();
            if (key >= 0) getkey();
            if (key == 27) break;
            continue;
        }
        if (code != 10) continue;
        // Noted before the edit, because the two source items overwrite DESK.list_source directly
        // and the change shows only by comparison.
        const int source = DESK.list_source;
        action = 0;
        if (!Edit_Scrollable_View_Area(view)) continue;
        if (DESK.list_source != source) {
            Load_Desk_Lists();
            redraw(view, draw_choice, &action);
        }
        if (action == DESK_ACTION_CANCEL) break;
        if (action == DESK_ACTION_OCCUPY) {
            // The view is drawn anew even after a refusal, since the access check may have changed
            // the entry's state and with it the colour of its name.
            const int n = DESK.selected;
            const int ok = Check_Desk_Occupy(n);
            redraw(view, draw_choice, &action);
            if (ok) {
                result = DESK_ACTION_OCCUPY;
                break;
            }
        } else if (action == DESK_ACTION_SEARCH) {
            Desk_Search_Sheet();
            redraw(view, draw_choice, &action);
        } else if (action == DESK_ACTION_HELP) {
            Hilfsblick("_DESKCHOICE");
        } else if (action == DESK_ACTION_NEW && Desk_Choice_Hooks.new_desk) {
            // A result of 0 means the list is unchanged, so the view can stay as it is.
            if (Desk_Choice_Hooks.new_desk()) redraw(view, draw_choice, &action);
        } else if (action == DESK_ACTION_RENAME && Desk_Choice_Hooks.rename_desk) {
            // The access check stands first, so a desk that cannot be reached is never asked for
            // its lock. Unlike occupying, renaming asks for the lock without looking at the
            // network mode.
            if (Check_Desk_Access(DESK.selected) && Check_Desk_Lock(DESK.selected))
                Desk_Choice_Hooks.rename_desk(DESK.selected);
            redraw(view, draw_choice, &action);
        } else if (action == DESK_ACTION_DELETE && Desk_Choice_Hooks.delete_desk) {
            // After a deletion the selection returns to the first entry; the old index could lie
            // past the end of the shortened list. A refused deletion leaves it alone.
            if (Check_Desk_Access(DESK.selected) && Desk_Choice_Hooks.delete_desk(DESK.selected)) DESK.selected = 0;
            redraw(view, draw_choice, &action);
        }
    }
    g_choice_place.moved(dx, dy);
    // The view lies inside the sheet and is deleted before it.
    Delete_Scrollable_View_Area(view);
    Undefine_Prop_Sheet();
    pxFlsh();
    DESK.sheet_open = 0;
    return result;
}
