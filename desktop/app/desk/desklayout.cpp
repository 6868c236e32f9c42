// The desk's layout and the way through the project tree. Every change of
// folder goes through Change_To_Folder and is followed by
// Read_Desktop_Index; every leave is preceded by Close_Desktop_Index, so
// that the folder left has its index on disk.
#include "desklayout.h"

#include "deskdraw.h"
#include "deskdrive.h"
#include "start/deskend.h"
#include "deskindex.h"
#include "deskmsg.h"
#include "desknav.h"
#include "deskplace.h"
#include "start/deskstart.h"
#include "deskstate.h"
#include "deskview.h"
#include "folderbar.h"
#include "start/startchecks.h"

#include "plat/fs.h"
#include "plat/path.h"
#include "plat/text.h"
#include "qvecalc.h"
#include "qvedatapath.h"
#include "qveenv.h"
#include "qvegraf.h"
#include "qvejob.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qveviewarea.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <list>
#include <string>
#include <vector>

// Walks the desk through the project tree by keeping DESKV.folder_path, DESKV.display_path and
// DESKV.depth in step with the process's current directory. Index, layout and restart files are
// opened by bare name, so the directory must be right before they are touched. Moving down or up
// follows one order: compute the new paths, clear the active object, close the index, change
// directory, read the new index, repaint. The same DESKV state feeds the geometry, the scroll area
// and the tool bar, whose texts and activity follow from the mode and the active object.
// Install_Desk_Layout_Operations hands these functions to the start-up, index and drawing code as
// hooks.
DESK_LAYOUT_HOOKS Desk_Layout_Hooks{};
// Raised by Desk_Resized together with DESKV.resized, which Compute_Desk_Geometry consumes; this
// flag is not cleared there.
int Desk_Rebuild_Flag = 0;
DESK_CLOCK_PLACE Desk_Clock{};

namespace {

// Width of the storage panel in pixels, 0 when closed. Compute_Desk_Geometry writes its limited
// value back here, so a width cut down for a small window stays cut down when the window grows
// again.
int g_panel_width = 0;
// The drive made current last (1 = A), 0 before the first change.
int g_drive = 0;
// The desk's sliders (members of the main sheet), 0 while there are none.
int g_vslider = 0, g_hslider = 0;

// Adds a backslash only where the folder does not already end in a separator: "C:\P" and "ABCD"
// give "C:\P\ABCD", "C:\" gives "C:\ABCD". An empty folder gives the bare name, a relative path.
std::string in_folder(const std::string& folder, const std::string& name) {
    std::string p = folder;
    if (!p.empty() && p.back() != '\\' && p.back() != '/') p += '\\';
    return p + name;
}

// "c:\P" gives 3; a null, empty or drive-less path gives 0, which Change_To_Folder takes as "leave
// the drive alone".
int drive_of(const char* path) {
    if (path && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':')
        return std::toupper(static_cast<unsigned char>(path[0])) - 'A' + 1;
    return 0;
}

// Cuts what does not fit and always terminates. A cut path would name another folder, so callers
// that lengthen a path compare its size with the limits first.
void copy_into(char* dst, size_t size, const std::string& src) { std::snprintf(dst, size, "%s", src.c_str()); }


void data_error() {
    const char* const lines[] = {" ", "Das Projekt kann", CP850("nicht geöffnet werden!"), " "};
    // With a sink installed the title travels as the first of five lines and no message window is
    // built.
    if (Desk_Message_Sink) {
        const char* const all[] = {"Datenfehler", lines[0], lines[1], lines[2], lines[3]};
        Desk_Message_Sink(all, 5);
        return;
    }
    Init_Message();
    Set_Message_Title("Datenfehler");
    for (const char* l : lines) Fill_Message(l);
    Set_Message_Symbol(3, 0, 0, 0);
    Draw_Message();
}

// Exactly four capital letters: an object name, and so a folder below the
// current one (no separators, no "..").
bool is_object_name(const char* s) {
    // Stricter than is_folder_name: this one checks names read from #GOTO, that one names from the
    // index.
    if (std::strlen(s) != 4) return false;
    for (int i = 0; i < 4; ++i)
        if (s[i] < 'A' || s[i] > 'Z') return false;
    return true;
}

// Read in binary and appended by count, so zero bytes and line ends arrive unchanged. A file that
// cannot be opened gives the same empty text as an empty one.
std::string file_text(const char* name) {
    std::string text;
    if (FILE* f = std::fopen(plat_native(name).c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

// The display name of `name` in the current folder's #DESKTOP; empty when
// it is not listed (or the index ends before it can be read).
std::string indexed_display_name(const char* name) {
    // Parse_Index_Line moves pos on from line to line. An entry without a display name also gives
    // an empty string, so the caller needs one fallback for both cases. The comparison is
    // case-sensitive.
    const std::string text = file_text("#DESKTOP");
    size_t pos = 0;
    DESK_INDEX_LINE line;
    while (Parse_Index_Line(text.data(), text.size(), &pos, &line))
        if (std::strcmp(line.name, name) == 0) return line.has_display ? line.display_name : "";
    return "";
}

// Four letters of either case: an index entry's name that may name a
// folder below the current one (names compare without regard to case).
bool is_folder_name(const char* s) {
    if (std::strlen(s) != 4) return false;
    for (int i = 0; i < 4; ++i)
        if (!std::isalpha(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

} // namespace

// ---- Geometry --------------------------------------------------------------------------

void Set_Storage_Panel_Width(int width) { g_panel_width = std::max(0, width); }
// May be less than the width last set, once Compute_Desk_Geometry has limited it.
int Storage_Panel_Width() { return g_panel_width; }

// Derives the desk area, panel and tool column from the window size and panel width. For 1024 x
// 768 without a panel the desk runs from (2, 73) to (904, 745) and the tools stand at x 949; a
// panel of 200 moves the right edge to 704 and takes 736 to 936. Needs the open folder as current
// directory when a resize is pending, because #LAYOUT is read from there.
void Compute_Desk_Geometry() {
    const int W = NPIXEL_X, H = NPIXEL_Y;
    // Keeps at least 101 pixels of desk beside the panel: at W = 1024 the widest panel is 801,
    // which puts the right edge at 103. In a window narrower than 223 the panel is closed.
    if (g_panel_width >= W - 222) g_panel_width = std::max(0, W - 223);
    const int P = g_panel_width;
    DESKV.left = 2;
    DESKV.top = 73;
    DESKV.right = W - P - 120;
    DESKV.bottom = H - 23;
    DESKV.panel_left = W - P - 88;
    DESKV.panel_right = W - 88;
    DESKV.panel_open = P > 0;
    DESKV.tool_column_x = W - 75;
    // Only x follows the window; the icons keep the y they were read with. The clock's separate
    // place record has to move along with them.
    for (DESKTOP_OBJECT* t = DESKV.tools; t; t = t->next) t->x = int16_t(W - 75);
    Desk_Clock.x = W - 75;
    Set_Prop_Sheet_Screen_Base(1, 1, W - 8, H - 28);
    Set_Calc_Sheet_Screen_Base(1, 1, W - 8, H - 8);
    // The layout size is worked out anew only after a resize. Otherwise it keeps its value,
    // including what Fit_Desk_Layout added.
    if (DESKV.resized && !DESKV.drawer_open) {
        // As the index reader does: the layout file over the desk area's
        // size, then wide enough for every object.
        int lw = DESKV.right - DESKV.left, lh = DESKV.bottom - DESKV.top;
        if (FILE* f = std::fopen("#LAYOUT", "r")) {
            int w = 0, h = 0, unit = 0;
            if (std::fscanf(f, "%d%d%d", &w, &h, &unit) == 3) {
                // A nonzero third number means the size is given in steps of 64 pixels: "10 8 1"
                // stands for 640 x 512. A file without all three numbers is ignored and the desk
                // area's size remains.
                if (unit) w *= 64, h *= 64;
                lw = std::max(lw, w);
                lh = std::max(lh, h);
            }
            std::fclose(f);
        }
        int ew, eh;
        Window_Size_Minimum(0, &ew, &eh);
        DESKV.layout_width = std::max(lw, ew);
        DESKV.layout_height = std::max(lh, eh);
    }
    DESKV.resized = 0;
}

// Only records the new size. The areas in DESKV stay those of the old window until
// Compute_Desk_Geometry runs.
void Desk_Resized(int width, int height) {
    NPIXEL_X = width;
    NPIXEL_Y = height;
    DESKV.resized = 1;
    Desk_Rebuild_Flag = 1;
}

// ---- Tool bar --------------------------------------------------------------------------

namespace {

// The columns of the tool bar's table.
enum { COL_NONE, COL_COMPONENT, COL_FOLDER, COL_EXTERNAL, COL_PRINT_LIST, COL_PSEUDO, COLUMNS };

// One entry fewer than there are columns: COL_PSEUDO, the last, has no place in these arrays and
// must go to pseudo_state instead of being used as an index.
struct ToolRow {
    const char* text[COLUMNS - 1]; // null: the first column's text
    int active[COLUMNS - 1];
};

// Codes 11..24; the pseudo-components and the codes whose look depends on
// more than the kind are handled in Tool_Button_State.
const ToolRow TOOL_ROWS[TOOL_BAR_BUTTONS] = {
    /*11*/ {{"Schreibtisch\nwechseln"}, {1, 1, 1, 1, 1}},
    /*12*/ {{"Projektordner\nanlegen"}, {1, 1, 1, 1, 1}},
    /*13*/ {{"Bauteil\nerzeugen"}, {1, 1, 1, 1, 1}},
    /*14*/ {{"Bauteil\nkopieren"}, {0, 1, 0, 0, 0}},
    /*15*/ {{"Bauteilkopie\neinfügen"}, {0, 0, 0, 0, 0}},
    /*16*/ {{"Bauteilsicherung\nladen", "Datenzustand\nbearbeiten", "Datenzustand\nbearbeiten",
             "Datenzustand\nbearbeiten", "Datenkategorien\nsichern"},
            {1, 1, 1, 0, 0}},
    /*17*/ {{"Projektordner\nöffnen", "Bauteil\nbearbeiten", "Projektordner\nöffnen", "externes Bauteil\nöffnen",
             "bearbeiten"},
            {0, 1, 1, 1, 0}},
    /*18*/ {{"drucken"}, {0, 1, 0, 0, 1}},
    /*19*/ {{"Planerstellung"}, {0, 1, 0, 0, 0}},
    /*20*/ {{"Projektordner\nlöschen", "Bauteil\nlöschen", "Projektordner\nlöschen", "Link\nlöschen",
             "Druckliste\nentfernen"},
            {0, 1, 1, 1, 1}},
    /*21*/ {{"Auftragsliste ..."}, {1, 1, 1, 0, 1}},
    /*22*/ {{"Mehrfachauswahl"}, {1, 1, 1, 1, 1}},
    /*23*/ {{"sonstiges", "sonstiges", "Projekteigenschaften", "sonstiges", "Bezeichnung ändern"}, {1, 1, 1, 1, 1}},
    /*24*/ {{"Ende"}, {1, 1, 1, 1, 1}},
};

// The texts of the drawer (and, changed in four places, of multiple choice).
const char* const DRAWER_TEXTS[TOOL_BAR_BUTTONS] = {
    "Schreibtisch\nwechseln", "Projektordner\nanlegen", "Bauteil\nerzeugen", "Bauteil\nkopieren",
    "Bauteilkopie\neinfügen", "Schubladeninhalt ...",  "Werkzeug starten",  "drucken",
    "Planerstellung",         "Objekt\nlöschen",        "Auftragsliste ...", "Mehrfachauswahl",
    "sonstiges",              "Schublade schließen"};

// No active object and an unknown kind share the first column. Components with sub 1, 2 or 902 are
// split off because their texts depend on the sub as well.
int column_of(const DESKTOP_OBJECT* o) {
    if (!o) return COL_NONE;
    switch (o->kind) {
    case DESK_KIND_COMPONENT:
        return (o->sub == 1 || o->sub == 2 || o->sub == 902) ? COL_PSEUDO : COL_COMPONENT;
    case DESK_KIND_FOLDER: return COL_FOLDER;
    case DESK_KIND_EXTERNAL: return COL_EXTERNAL;
    case DESK_KIND_PRINT_LIST: return COL_PRINT_LIST;
    default: return COL_NONE;
    }
}

// The program texts are code page 850; each is converted once (and stays
// where it is: a list never moves its elements).
const char* cp(const char* utf8) {
    static std::list<std::pair<const char*, std::string>> done;
    // Compares addresses, not characters, so only texts that live as long as the program may be
    // passed. A reused buffer would get back the conversion of its earlier contents.
    for (const auto& d : done)
        if (d.first == utf8) return d.second.c_str();
    done.emplace_back(utf8, plat_utf8_to_cp850(utf8));
    return done.back().second.c_str();
}

// The pseudo-components: the link to a Windows folder (sub 1), the notes
// (sub 2) and the Auftakt tool (902).
TOOL_BUTTON_STATE pseudo_state(int code, const DESKTOP_OBJECT* o) {
    static const char* const OPEN[] = {"Verzeichnis\nöffnen", "Notizen bearbeiten", "Auftakt bearbeiten"};
    static const char* const REMOVE[] = {"Linksymbol\nentfernen", "Notizen\nentfernen", "Auftakt\nentfernen"};
    // Everything other than sub 1 and 2 counts as 902 here, which holds because column_of lets
    // only these three through.
    const int which = o->sub == 1 ? 0 : o->sub == 2 ? 1 : 2;
    switch (code) {
    case 16: return {"Datenkategorien\nsichern", 0};
    case 17: return {OPEN[which], 1};
    case 14:
    case 18:
    case 19: return {TOOL_ROWS[code - 11].text[0], 0};
    case 20: return {REMOVE[which], 1};
    case 23: return {which == 0 ? "Name und Verweis\nbearbeiten" : "Bezeichnung ändern", 1};
    default: return {TOOL_ROWS[code - 11].text[0], 1};
    }
}

} // namespace

// The modes are tested in order of precedence: multiple choice, then the open drawer, then codes
// 15 and 24, and last the table by active object. With a folder active, code 17 takes row 6,
// column 2: "Projektordner\nöffnen", active. The returned text is code page 850 and stays valid.
TOOL_BUTTON_STATE Tool_Button_State(int code) {
    // Guards the table index k, which must stay within 0 to 13.
    if (code < TOOL_BAR_FIRST_CODE || code >= TOOL_BAR_FIRST_CODE + TOOL_BAR_BUTTONS) return {"", 0};
    const int k = code - TOOL_BAR_FIRST_CODE;
    const DESKTOP_OBJECT* o = Active_Desk_Object;
    TOOL_BUTTON_STATE s{};
    if (DESKV.multiple_choice) {
        s.text = DRAWER_TEXTS[k];
        if (code == 16) s.text = "Datenkategorien\nsichern";
        if (code == 20) s.text = "löschen";
        if (code == 23) s.text = "abwählen\nauswählen";
        if (code == 24) s.text = "Ende\nMehrfachauswahl";
        s.active = code == 16 || code == 20 || code == 23 || code == 24;
    } else if (DESKV.drawer_open) {
        s.text = DRAWER_TEXTS[k];
        s.active = code == 16 || code == 24 || (code == 17 && o);
    } else if (code == 15) {
        s.text = TOOL_ROWS[k].text[0];
        // Without a hook to ask, pasting stays inactive.
        s.active = Desk_Layout_Hooks.copy_marked && Desk_Layout_Hooks.copy_marked();
    } else if (code == 24) {
        s.text = DESKV.depth > 0 ? "Projektordner\nschließen" : "Ende";
        s.active = 1;
    } else {
        const int col = column_of(o);
        if (col == COL_PSEUDO) {
            s = pseudo_state(code, o);
        } else {
            // Rows whose wording does not change fill in just the first text; code 14 with a
            // component has null in column 1 and falls back to "Bauteil\nkopieren".
            s.text = TOOL_ROWS[k].text[col] ? TOOL_ROWS[k].text[col] : TOOL_ROWS[k].text[0];
            s.active = TOOL_ROWS[k].active[col];
        }
    }
    s.text = cp(s.text);
    return s;
}

namespace {

// The hot rects of the active buttons are given this variable's address along with their code.
// Draw_Tool_Bar reads it and sets it back to 0, so a choice is reported once.
int g_tool_chosen = 0;
const char TOOL_PICTURES[] = "QVEButs.bmp";

// One button: its picture from the strip, raised; greyed when inactive.
void paint_tool_button(int x1, int y1, int x2, int y2, void* user) {
    // The user pointer carries a number, not an address: the button's index in the low byte and
    // the active flag in bit 8. 0x106 is button 6, code 17, active; 0x006 is the same button
    // greyed.
    const intptr_t v = reinterpret_cast<intptr_t>(user);
    const int k = int(v & 0xFF), active = int(v >> 8);
    // The strip holds the pictures side by side, 37 pixels wide each, in code order: button 6
    // starts at pixel 222.
    pxDrawPartialDIB(TOOL_PICTURES, 37 * k, 0, 37, 37, x1, y1, x2, y2, 0x40 | 0x1 | 0x80 | 0x8,
                     PX_COLOR(0x80000000));
    if (!active) {
        // Every other pixel in the bar's colour: the picture shows grey.
        const PX_COLOR bar = Nearest_RGB_Color(198, 222, 228);
        // Odd rows start one pixel further right, which makes a chequerboard instead of vertical
        // stripes. Both bounds are inclusive, as in the button's rectangle.
        for (int y = y1; y <= y2; ++y)
            for (int x = x1 + ((y - y1) & 1); x <= x2; x += 2) pxCScn(x, x, y, bar);
    }
}

} // namespace

// Rebuilds all buttons from the present state and returns the code chosen since the last call, or
// 0. The choice is picked up before the old hot rects are cleared.
int Draw_Tool_Bar(int view) {
    const int chosen = g_tool_chosen;
    g_tool_chosen = 0;
    Clear_Scrollable_View_Area(view);
    Set_View_Area_Background(view, Nearest_RGB_Color(198, 222, 228));
    for (int k = 0; k < TOOL_BAR_BUTTONS; ++k) {
        const int code = TOOL_BAR_FIRST_CODE + k;
        const TOOL_BUTTON_STATE s = Tool_Button_State(code);
        // Buttons are 37 pixels wide with a gap of one: button 6 covers x 230 to 266.
        const int x = 2 + 38 * k, y = 1;
        Add_View_Area_Painted_Item(view, x, y, x + 36, y + 36,
                                   reinterpret_cast<void*>(intptr_t(k | (s.active ? 0x100 : 0))),
                                   paint_tool_button);
        // An inactive button is painted but gets no hot rect, so it can neither be chosen nor show
        // a tooltip. The tooltip call applies to the hot rect added last and must follow it
        // directly.
        if (s.active) {
            Add_View_Area_Hot_Rect(view, x, y, x + 36, y + 36, code, &g_tool_chosen);
            Set_Last_Hot_Rect_Tooltip(view, s.text, 0, BLACK_CI, 0);
        }
    }
    Layout_Scrollable_View_Area(view);
    return chosen;
}

// ---- Folders ---------------------------------------------------------------------------

int Change_To_Folder(const char* path) {
    // Returns 0 on success and -1 on failure, also for a null or empty path.
    if (!path || !*path) return -1;
    const int drive = drive_of(path);
    if (drive && drive != g_drive) {
        // Remembered only on success, so a failed drive change is tried again next time. The
        // result returned is that of chdir alone.
        if (_chdrive(drive) == 0) g_drive = drive;
    }
    return chdir(plat_native(path).c_str());
}

int Enter_Current_Folder() { return Change_To_Folder(DESKV.folder_path); }

// Returns 1 only when the folder was really entered. Refusals before the index is closed leave the
// open folder untouched; a later failure goes back to it and reads it again.
int Open_Desk_Folder() {
    DESKTOP_OBJECT* folder = Active_Desk_Object;
    if (!folder || folder->kind != DESK_KIND_FOLDER) return 0;
    // A damaged index may name anything; only a folder name leads down.
    if (!is_folder_name(folder->name)) {
        data_error();
        return 0;
    }
    // Copies, because DESKV is overwritten below and these values are needed to go back if the
    // folder cannot be entered.
    const std::string old_path = DESKV.folder_path, old_display = DESKV.display_path;
    const std::string path = in_folder(old_path, folder->name);
    const std::string display = old_display + " \x1A " + folder->display_name;
    // Checked before anything changes: copy_into would silently shorten the path to a different
    // folder.
    if (path.size() > DESK_PATH_MAX || display.size() > DESK_DISPLAY_PATH_MAX) {
        data_error();
        return 0;
    }
    copy_into(DESKV.folder_path, sizeof DESKV.folder_path, path);
    copy_into(DESKV.display_path, sizeof DESKV.display_path, display);

    // Must come before Close_Desktop_Index, since the animation is given the object that call
    // frees.
    if (Desk_Layout_Hooks.opening_animation) Desk_Layout_Hooks.opening_animation(folder);
    // The active object belongs to the list about to be freed; the pointer would dangle through
    // the following read and repaint.
    Active_Desk_Object = nullptr;
    Close_Desktop_Index(); // frees `folder`

    int entered = 0;
    if (Enter_Current_Folder() != 0) {
        data_error();
        // The old folder's list is already gone, so restoring the paths is not enough: its
        // directory is entered and its index read again. The depth was not raised yet and still
        // fits.
        copy_into(DESKV.folder_path, sizeof DESKV.folder_path, old_path);
        copy_into(DESKV.display_path, sizeof DESKV.display_path, old_display);
        Enter_Current_Folder();
        Read_Desktop_Index();
    } else {
        Read_Desktop_Index();
        ++DESKV.depth;
        entered = 1;
    }
    Repaint_Desk();
    return entered;
}

namespace {

// One level up in memory: the last "\NAME" and the last " \x1A name" cut.
void cut_last_level() {
    // "C:\P\ABCD" with "ROOT \x1A Haus" becomes "C:\P" with "ROOT"; the blank before the separator
    // goes too. This undoes what Open_Desk_Folder appended. A text without its separator is left
    // as it is.
    std::string path = DESKV.folder_path, display = DESKV.display_path;
    const size_t slash = path.find_last_of('\\');
    if (slash != std::string::npos) path.erase(slash);
    const size_t sep = display.find_last_of('\x1A');
    if (sep != std::string::npos) {
        display.erase(sep);
        while (!display.empty() && display.back() == ' ') display.pop_back();
    }
    copy_into(DESKV.folder_path, sizeof DESKV.folder_path, path);
    copy_into(DESKV.display_path, sizeof DESKV.display_path, display);
}

} // namespace

// Below the root this goes up one level; at the root it ends the desktop, provided that the user
// agrees.
void Close_Folder_Or_Desktop() {
    if (DESKV.depth > 0) {
        Active_Desk_Object = nullptr;
        cut_last_level();
        // DESKV already names the parent, but the current directory is still the folder being
        // left; the directory changes only after its index is closed.
        Close_Desktop_Index();
        Enter_Current_Folder();
        Read_Desktop_Index();
        --DESKV.depth;
        Repaint_Desk();
        return;
    }
    int16_t queues = 0;
    // Either a positive return value or a positive count leads to the question. Answering no
    // leaves the desk as it is.
    if (ActiveJobQueues(&queues) > 0 || queues > 0) {
        Init_Message();
        Fill_Message(CP850("Es werden zur Zeit noch Druckaufträge abgearbeitet!"));
        Fill_Message("");
        Fill_Message("Die ausgewählte Funktion wird die");
        Fill_Message("Ausgabe der Dokumente abbrechen.");
        Fill_Message("");
        Fill_Message("Wollen Sie das wirklich?");
        if (!Answer_is_Yes(0)) return;
    }
    plat_fs_delete_file(plat_native("#EXTERN.BAT").c_str());
    // Asked before the index is closed, so a refusal returns to a desk whose object list is still
    // in place.
    if (!Confirm_Desktop_Exit()) return;
    Close_Desktop_Index();
    End_Desktop();
}

// ---- Restart state ----------------------------------------------------------------------

void Save_Desk_State() {
    // With the drawer open neither the index nor #CURS is written, but the #GOTO trail below still
    // is. #CURS goes into the open folder, where Restore_Desk_State finds it after following the
    // trail.
    if (!DESKV.drawer_open) {
        Close_Desktop_Index();
        if (FILE* f = std::fopen("#CURS", "w")) {
            int mx = 0, my = 0;
            msStat(&mx, &my);
            // Mouse first, then scroll position; Restore_Desk_State reads the pairs in this order.
            std::fprintf(f, "%d %d\n%d %d\n", mx, my, DESKV.scroll_x, DESKV.scroll_y);
            std::fclose(f);
        }
    }
    // Leaves in each parent folder the name of the child to enter. For "C:\P\ABCD\EFGH" at depth
    // 2, C:\P\ABCD\#GOTO gets EFGH and C:\P\#GOTO gets ABCD. The way is walked upwards here and
    // downwards at the restart.
    std::string path = DESKV.folder_path;
    for (int level = 0; level < DESKV.depth; ++level) {
        const size_t slash = path.find_last_of('\\');
        if (slash == std::string::npos) break;
        const std::string name = path.substr(slash + 1);
        path.erase(slash);
        if (Change_To_Folder(path.c_str()) != 0) break;
        if (FILE* f = std::fopen("#GOTO", "w")) {
            std::fprintf(f, "%s\n", name.c_str());
            std::fclose(f);
        }
    }
    // The loop has moved the current directory up to the parents; later file access expects the
    // open folder again.
    Enter_Current_Folder();
}

void Restore_Desk_State() {
    Read_Max_Oid();
    const char* home = DESK.home[0] ? DESK.home : nullptr;
    if (home) plat_fs_delete_file(plat_native(in_folder(home, "ACTION.BAT")).c_str());
    for (;;) {
        FILE* f = std::fopen("#GOTO", "r");
        if (!f) break;
        char name[13] = "";
        const int got = std::fscanf(f, "%12s", name);
        std::fclose(f);
        // Deleted before the name is checked, so a trail is used once and a bad entry does not
        // come back at the next start.
        plat_fs_delete_file(plat_native("#GOTO").c_str());
        // Only an object name leads one level down; anything else (a path,
        // "..") would lead out of the desk.
        if (got != 1 || !is_object_name(name)) break;
        // Looked up before changing directory, because the child's display name stands in its
        // parent's #DESKTOP. An unlisted folder is shown by its object name.
        std::string shown = indexed_display_name(name);
        if (shown.empty()) shown = name;
        const std::string old_path = DESKV.folder_path, old_display = DESKV.display_path;
        const std::string path = in_folder(old_path, name);
        const std::string display = old_display + " \x1A " + shown;
        // DESKV has not been changed for this level yet, so stopping here leaves path and
        // directory in agreement.
        if (path.size() > DESK_PATH_MAX || display.size() > DESK_DISPLAY_PATH_MAX) break;
        copy_into(DESKV.folder_path, sizeof DESKV.folder_path, path);
        copy_into(DESKV.display_path, sizeof DESKV.display_path, display);
        if (Enter_Current_Folder() != 0) {
            // The folder is gone: the desk stays where it got to.
            copy_into(DESKV.folder_path, sizeof DESKV.folder_path, old_path);
            copy_into(DESKV.display_path, sizeof DESKV.display_path, old_display);
            Enter_Current_Folder();
            break;
        }
        ++DESKV.depth;
    }
    if (FILE* f = std::fopen("#CURS", "r")) {
        int mx, my, sx, sy;
        // The mouse position counts even without a scroll position; the scroll values count only
        // as a pair, with negative ones raised to 0. The file is deleted whatever it held.
        if (std::fscanf(f, "%d %d", &mx, &my) == 2) {
            DESKV.saved_mouse_x = mx;
            DESKV.saved_mouse_y = my;
            if (std::fscanf(f, "%d %d", &sx, &sy) == 2) {
                DESKV.saved_scroll_x = std::max(0, sx);
                DESKV.saved_scroll_y = std::max(0, sy);
                DESKV.saved_scroll_valid = 1;
            }
        }
        std::fclose(f);
        plat_fs_delete_file(plat_native("#CURS").c_str());
    }
}

// ---- Scrolling ------------------------------------------------------------------------------

void Set_Desk_Sliders(int vslider, int hslider) {
    g_vslider = vslider;
    g_hslider = hslider;
}

// Brings the scroll area, the sliders and DESKV's offsets into agreement after a change of layout
// or window size. A negative area number means there is nothing to adjust.
void Update_Desk_Scrolling() {
    const int area = DESKV.scroll_area;
    if (area < 0) return;
    Resize_Origin_of_Scrollable_Area_PS(area, DESKV.layout_width, DESKV.layout_height);
    bool reset = false;
    // A layout exactly as wide as the desk still fits: from 2 to 904 a width of 902 needs no
    // slider, 903 does. The height is treated alike.
    const bool h_fits = DESKV.right - DESKV.left >= DESKV.layout_width;
    const bool v_fits = DESKV.bottom - DESKV.top >= DESKV.layout_height;
    // Once everything fits and the slider is off, an offset left over would keep part of the desk
    // out of reach.
    if (h_fits && DESKV.scroll_x != 0) DESKV.scroll_x = 0, reset = true;
    if (v_fits && DESKV.scroll_y != 0) DESKV.scroll_y = 0, reset = true;
    if (g_hslider > 0) Change_Activity_PS(g_hslider, h_fits ? 0 : 1);
    if (g_vslider > 0) Change_Activity_PS(g_vslider, v_fits ? 0 : 1);
    Set_Scrollable_Area_PS(area, DESKV.scroll_x, DESKV.scroll_y);
    int x = 0, y = 0;
    // The offsets are read back from the area, so that drawing uses the values the library really
    // holds.
    Inquire_Scrollable_Area_PS(area, &x, &y);
    DESKV.scroll_x = x;
    DESKV.scroll_y = y;
    // Needed only when an offset was dropped, since what is on screen was then drawn at the old
    // position.
    if (reset) {
        msHdCu();
        const int update = pxBuff(-1);
        Redraw_Desk_Area();
        pxBuff(update);
        pxFlsh();
        msShCu();
    }
}

void Refresh_Desk_Scrolling() {
    if (DESKV.sheet_active) Update_Desk_Scrolling();
}

// Enlarges the layout so that the object can be scrolled to; it never shrinks it. A layout of 902
// x 672 and a reach of 1000 x 600 give 1000 x 672.
void Fit_Desk_Layout(const DESKTOP_OBJECT* o) {
    if (!o || DESKV.drawer_open || DESKV.multiple_choice) return;
    int right, bottom;
    Desk_Object_Reach(o, &right, &bottom);
    if (right <= DESKV.layout_width && bottom <= DESKV.layout_height) return;
    DESKV.layout_width = std::max(DESKV.layout_width, right);
    DESKV.layout_height = std::max(DESKV.layout_height, bottom);
    Refresh_Desk_Scrolling();
}

// Takes over the new offsets before repainting, because the drawing works from DESKV.
int Desk_Scrolled(int mode, int x, int y, int, int, int, int, intptr_t) {
    DESKV.scroll_x = x;
    DESKV.scroll_y = y;
    // The first drawing of the sheet draws the desk itself.
    if (mode == 1) return 0;
    Repaint_Desk();
    return 0;
}

// ---- Dragging ---------------------------------------------------------------------------

void Drag_Object_Outline(int width, int height, int* x, int* y) {
    // A negative width is a flag: the outline may then also be moved over the open panel. Its
    // absolute value is the width used.
    const bool panel = width < 0;
    width = std::abs(width);
    int right = DESKV.right;
    if (panel && DESKV.panel_open) right = DESKV.panel_right;
    const int x_lo = DESKV.left + 6, y_lo = DESKV.top + 6;
    // The limits are for the top left corner: from 2 to 904 an object 64 wide moves between x 8
    // and 834. An object larger than the area would put the upper limit below the lower one, which
    // std::clamp does not allow, hence the max.
    const int x_hi = std::max(x_lo, right - width - 6), y_hi = std::max(y_lo, DESKV.bottom - height - 6);
    // (The library's names are the other way round: Pop sets a new
    // confinement on its stack, Push returns to the one before.)
    Pop_Mouse_Move_Restriction(x_lo, y_lo, x_hi, y_hi);
    // Drawing mode, colour and cursor counters are shared with all other drawing, so they are
    // saved here and put back at the end.
    int op = 0, colour = 0;
    pxQBop(&op);
    pxQFgc(&colour);
    const int shown = Get_Mouse_Cursor_Counters();
    msHdCu();
    pxSBop(3);
    pxFgc(1);
    auto outline = [&](int ox, int oy) {
        pxLine(ox, oy, ox + width - 1, oy);
        pxLine(ox + width - 1, oy, ox + width - 1, oy + height - 1);
        pxLine(ox + width - 1, oy + height - 1, ox, oy + height - 1);
        pxLine(ox, oy + height - 1, ox, oy);
        pxFlsh();
    };
    QVE_MESSAGE r;
    InitQVEMessage(&r);
    Get_Mouse_Event();
    int cx = std::clamp(M_XPOS, x_lo, x_hi), cy = std::clamp(M_YPOS, y_lo, y_hi);
    // Two ways of dragging: if the button is already down, releasing it drops the object; if not,
    // the outline follows the mouse until a press and release.
    const bool held = M_LEFT != 0;
    outline(cx, cy);
    for (;;) {
        r.x = M_XPOS, r.y = M_YPOS, r.left = M_LEFT;
        const unsigned got = GetQVEMessage(QVE_MOVE | QVE_LEFT_CHANGE, &r);
        const int nx = std::clamp(M_XPOS, x_lo, x_hi), ny = std::clamp(M_YPOS, y_lo, y_hi);
        if ((got & QVE_MOVE) && (nx != cx || ny != cy)) {
            // Drawing the outline a second time at the same place takes it away again, so it must
            // be repeated at the old position before cx and cy change.
            outline(cx, cy);
            cx = nx, cy = ny;
            outline(cx, cy);
        }
        if (got & QVE_LEFT_CHANGE) {
            if (held && !M_LEFT) break;
            if (!held && M_LEFT) {
                // Pressed: dropped here once the button is up again.
                while (M_LEFT) {
                    r.left = M_LEFT;
                    GetQVEMessage(QVE_LEFT_CHANGE, &r);
                }
                break;
            }
        }
    }
    // Removes the last outline while the drawing mode set for it is still in force; the saved
    // settings are restored after that. The caller gets the limited position, not the raw mouse
    // position.
    outline(cx, cy);
    Push_Mouse_Move_Restriction();
    pxSBop(op);
    pxFgc(colour);
    Set_Mouse_Cursor_Counters(shown);
    *x = cx;
    *y = cy;
}

void Reset_Data_Path() { Set_QVE_Data_Path(""); }

// ---- Hooks of the desk start-up -------------------------------------------------------------

void Reset_Folder_Path() {
    // Changes memory only; the caller must still enter the folder. Depth 0 has to go with the root
    // path, because closing and saving cut off one path element per level.
    std::snprintf(DESKV.folder_path, sizeof DESKV.folder_path, "%s", DESK.root);
    std::snprintf(DESKV.display_path, sizeof DESKV.display_path, "%s", DESK.name[0] ? DESK.name : "ROOT");
    DESKV.depth = 0;
}

// Must run before the start-up code, the index reader or the drawing uses these hooks.
void Install_Desk_Layout_Operations() {
    DESK_START_OPERATIONS& o = Desk_Start_Operations;
    o.write_desktop_index = [](int keep) { Write_Desktop_Index(keep); };
    o.read_desktop_index = [] {
        // At start-up main reads the folder itself, after the restart
        // state has led it to the folder of the last run.
        if (DESK.startup_mode) return;
        // A desk (new or the same again) starts at its root.
        Reset_Folder_Path();
        // The order matters: the paths are reset first, then entered, and the index is read from
        // the directory reached.
        Enter_Current_Folder();
        Read_Desktop_Index();
    };
    o.close_desktop_index = [] {
        if (!DESKV.drawer_open) Close_Desktop_Index();
    };
    o.read_navigation = Read_Navigation;
    o.write_navigation = Write_Navigation;
    o.ensure_folder_symbol = Ensure_Folder_Symbol;
    o.redraw_desk_area = [] {
        msHdCu();
        const int update = pxBuff(-1);
        Redraw_Desk_Area();
        pxBuff(update);
        pxFlsh();
        msShCu();
        // Comes after the drawing, and may draw once more if a scroll offset has to be dropped.
        Refresh_Desk_Scrolling();
    };
    Start_Check_Hooks.reset_folder_depth = Reset_Folder_Path;
    Desk_Index_Hooks.update_scrolling = Refresh_Desk_Scrolling;
    Desk_Index_Hooks.object_reach = Desk_Object_Reach;
    Desk_Draw_Hooks.redraw_folder_bar = Redraw_Folder_Bar;
}

// pxBuff returns the earlier buffering mode, which is put back afterwards, so a caller that was
// already buffering keeps its mode.
void Repaint_Desk() {
    msHdCu();
    const int update = pxBuff(-1);
    Refresh_Desk();
    pxBuff(update);
    pxFlsh();
    msShCu();
}

// ---- Tool icons ------------------------------------------------------------------------------

void Read_Cookies() {
    // New_Desk_Object puts its objects on the DESKV.head list, so that list is emptied first;
    // otherwise the open folder's objects would end up among the tools. A folder's index must
    // therefore be read after this, not before.
    while (DESKTOP_OBJECT* o = DESKV.head) {
        DESKV.head = o->next;
        Free_Desk_Object(o);
    }
    DESKV.tail = nullptr;
    // DATA of the desk, or the variable while the desk's field is empty.
    const char* data_var = QVEGetEnv("DATA");
    const std::string data = DESK.data[0] ? DESK.data : data_var ? data_var : "";
    // The symbols are read from DATA, where New_Desk_Object looks for them.
    if (!data.empty() && Change_To_Folder(data.c_str()) == 0) {
        if (FILE* f = std::fopen("COOKIES.DEF", "r")) {
            char line[512];
            while (std::fgets(line, sizeof line, f)) {
                int kind, x, y, used = 0;
                char key[13];
                // %n is not counted by sscanf, so 4 means that kind, x, y and key were all read.
                // The first line that does not fit, a blank one included, ends the reading. A key
                // takes at most 12 characters, which fills key with its terminator.
                if (std::sscanf(line, "%d%d%d%12s%n", &kind, &x, &y, key, &used) != 4) break;
                // A key names a symbol file of DATA, never one elsewhere.
                if (std::strpbrk(key, "/\\:") || std::strstr(key, "..")) continue;
                DESKTOP_OBJECT* o = New_Desk_Object(key);
                if (!o) break;
                std::snprintf(o->name, sizeof o->name, "%s", key);
                o->kind = int16_t(kind);
                o->x = int16_t(x);
                o->y = int16_t(y);
                // Keeps the icon apart from the subs 1, 2 and 902 that column_of treats specially.
                o->sub = -1;
                if (std::strcmp(key, "#CLOCK") == 0) {
                    Desk_Clock.present = 1;
                    Desk_Clock.x = x;
                    Desk_Clock.y = y;
                    std::snprintf(Desk_Clock.symbol, sizeof Desk_Clock.symbol, "%s", key);
                }
                // The display name stands between the bytes AE and AF, the angle quotes of code
                // page 850, and is searched for behind the key. Without a closing quote it runs to
                // the end of the line; more than 32 bytes are cut.
                if (const char* open = std::strchr(line + used, '\xAE')) {
                    const char* close = std::strchr(open + 1, '\xAF');
                    const size_t n = close ? size_t(close - open - 1) : std::strcspn(open + 1, "\r\n");
                    std::snprintf(o->display_name, sizeof o->display_name, "%.*s", int(std::min<size_t>(n, 32)), open + 1);
                }
            }
            std::fclose(f);
        }
    }
    // Done even if DATA could not be entered, since the drive may have changed on the way.
    Enter_Current_Folder();
    // Appended to the tool list, whose order is the file's.
    DESKTOP_OBJECT** end = &DESKV.tools;
    while (*end) end = &(*end)->next;
    *end = DESKV.head;
    // The objects now belong to the tool list. Left on the desk list as well, they would be freed
    // with the next folder.
    DESKV.head = DESKV.tail = nullptr;
}
