// The desk's dispatch: codes of the main sheet and menu keys to operations.
#include "deskdispatch.h"

#include "deskdraw.h"
#include "deskoperations.h"
#include "deskindex.h"
#include "desklayout.h"
#include "start/deskstart.h"
#include "deskview.h"
#include "folderbar.h"
#include "integrity.h"

#include "plat/text.h"
#include "qvekeys.h"
#include "qvemenu.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qveviewarea.h"

#include <cstring>
#include <list>
#include <string>
#include <vector>

namespace {

// One ordered table decides what every code and menu key does. Lookups walk it from the front and
// take the first row that matches and applies, so a row's position is its priority:
// Add_Desk_Action puts a row in front, Append_Desk_Action at the back. As a local static the table
// is built on first use, so rows may be added at any time.
std::vector<DESK_ACTION>& rows() {
    static std::vector<DESK_ACTION> r;
    return r;
}

int g_tool_view = -1, g_folder_view = -1;

bool applies(const DESK_ACTION& a) { return !a.applies || a.applies(); }

int active_kind() { return Active_Desk_Object ? Active_Desk_Object->kind : -1; }

// The menus' texts in code page 850 (kept for the menus' lifetime).
char* menu_text(const char* utf8) {
    // Menu items keep raw pointers into these strings. A list leaves its elements in place when it
    // grows, which a vector would not, and the search below reuses a text already converted, so
    // showing a menu again adds nothing.
    static std::list<std::string> texts;
    for (std::string& t : texts)
        if (t == plat_utf8_to_cp850(utf8)) return t.data();
    texts.push_back(plat_utf8_to_cp850(utf8));
    return texts.back().data();
}

// The one function behind all items without a submenu: the key stored in the item's data comes
// back through MENUE_EXEC_DATA and goes to the dispatch table. A null is ignored.
void run_chosen_key() {
    if (const char* key = static_cast<const char*>(MENUE_EXEC_DATA)) Dispatch_Desk_Key(key);
}

// The key is stored as a pointer, not copied, so it must outlive the menu; the callers here pass
// string literals. An item with a submenu gets no function of its own.
QVE_MENUE_ITEM item(const char* text, const char* key, QVE_MENUE* sub = nullptr) {
    QVE_MENUE_ITEM i{};
    i.text = menu_text(text);
    i.active = 1;
    i.sub = sub;
    i.data = const_cast<char*>(key);
    i.fct = sub ? nullptr : run_chosen_key;
    return i;
}

QVE_MENUE_ITEM g_misc_items[4];
QVE_MENUE g_misc_menu{};

void build_misc_menu() {
    g_misc_items[0] = item("Fenstergröße", "_WINSIZE");
    g_misc_items[1] = item("Speicherstatistik", "_DISKSTAT");
    // The memory setting has a key of its own here: both rows under one
    // key could only ever reach the first.
    g_misc_items[2] = item("Speicherverwaltung", "_MEMSETTING");
    g_misc_items[3] = item("Integritätstest", "_CHECK_DESKTOP");
    g_misc_menu.n = 4;
    g_misc_menu.items = g_misc_items;
}

} // namespace

void Add_Desk_Action(const DESK_ACTION& action) { rows().insert(rows().begin(), action); }
void Append_Desk_Action(const DESK_ACTION& action) { rows().push_back(action); }

int Dispatch_Desk_Code(int code) {
    if (code <= 0) return 0;
    for (const DESK_ACTION& a : rows())
        if (a.code == code && applies(a)) {
            // Nothing of the row or the loop is used after the call, so an operation may itself
            // change the table.
            a.operation();
            return 1;
        }
    return 0;
}

int Dispatch_Desk_Key(const char* key) {
    if (!key || !*key) return 0;
    for (const DESK_ACTION& a : rows())
        if (a.key && std::strcmp(a.key, key) == 0 && applies(a)) {
            a.operation();
            return 1;
        }
    return 0;
}

// Makes the same test as Dispatch_Desk_Key without running anything, so an item shown active is
// one whose key would find a row.
int Desk_Key_Available(const char* key) {
    if (!key || !*key) return 0;
    for (const DESK_ACTION& a : rows())
        if (a.key && std::strcmp(a.key, key) == 0 && applies(a)) return 1;
    return 0;
}

int Desk_Code_Available(int code) {
    if (code <= 0) return 0;
    for (const DESK_ACTION& a : rows())
        if (a.code == code && applies(a)) return 1;
    return 0;
}

void Deselect_Desk_Object() {
    DESKTOP_OBJECT* o = Active_Desk_Object;
    if (!o) return;
    // Cleared before drawing, because Draw_Desk_Object compares the object with Active_Desk_Object
    // to choose between highlight and plain background.
    Active_Desk_Object = nullptr;
    Draw_Desk_Object(o);
    pxFlsh();
}

void Show_Misc_Menu() {
    build_misc_menu();
    Menue_Manager(&g_misc_menu);
}

void Show_Desk_Menu() {
    // The item "Sonstiges" below links to g_misc_menu, which has to be filled first.
    build_misc_menu();
    // Static, since the menu structures point to these arrays and Desk_Menu_Shown may keep the
    // menu after this function returns.
    static QVE_MENUE_ITEM create_items[2], batch_items[5];
    static QVE_MENUE create{}, batch{};
    create_items[0] = item("Bauteil", "_CREATE_BAUTEIL");
    create_items[1] = item("Projekt", "_CREATE_PROJEKT");
    create.n = 2;
    create.items = create_items;
    batch_items[0] = item("eröffnen", "_OPEN_BATCH");
    batch_items[1] = item("schließen", "_CLOSE_BATCH");
    batch_items[2] = item("auflisten", "_LIST_BATCH");
    batch_items[3] = item("starten", "_START_BATCH");
    batch_items[4] = item("löschen", "_REMOVE_BATCH");
    // The actions the batch list's state allows.
    for (int i = 0; i < 5; ++i) batch_items[i].active = Batch_Menu_Active[i];
    batch.n = 5;
    batch.items = batch_items;
    static QVE_MENUE_ITEM items[8];
    static QVE_MENUE menu{};
    items[0] = item("Schreibtischauswahl", "_DESKCHOICE");
    items[1] = item("Objekt erzeugen", "_CREATE", &create);
    items[2] = item("Bauteil einfügen", "_DROP");
    // Active only while a component is marked for copying.
    items[2].active = Desk_Key_Available("_DROP");
    items[3] = item("Sicherungen laden", "_LOAD");
    items[4] = item("Auftragsliste", "_BATCH", &batch);
    items[5] = item("Sonstiges", "_ELSE0", &g_misc_menu);
    items[6] = item("Mehrfachauswahl", "_MULTICHOICE");
    // Both texts share one key; only the wording depends on whether a project is open.
    items[7] = item(DESKV.depth > 0 ? "Projekt schließen" : "Arbeit beenden", "_CLOSE");
    menu.n = 8;
    menu.items = items;
    if (Desk_Menu_Shown) Desk_Menu_Shown(&menu);
    else Menue_Manager(&menu);
}

void Install_Desk_Dispatch() {
    // Drops every row, including those other parts have added, so this has to run before they add
    // theirs.
    rows().clear();
    auto change_desk = [] {
        Deselect_Desk_Object();
        Select_Desk();
    };
    auto close = [] {
        Deselect_Desk_Object();
        Close_Folder_Or_Desktop();
    };
    auto on_folder = [] { return active_kind() == DESK_KIND_FOLDER ? 1 : 0; };
    auto plain_desk = [] { return !DESKV.drawer_open && !DESKV.multiple_choice ? 1 : 0; };
    auto nothing_active = [] { return !Active_Desk_Object && !DESKV.drawer_open && !DESKV.multiple_choice ? 1 : 0; };
    auto open = [] { Open_Desk_Folder(); };
    // Code 17 stands twice so that both "OPEN" and "_OPEN" reach the operation; a code lookup
    // stops at the first of the two. Rows with code 0 can be reached by key only, because
    // Dispatch_Desk_Code refuses codes below 1.
    const DESK_ACTION own[] = {
        {11, "_DESKCHOICE", nullptr, +change_desk},
        {17, "OPEN", +on_folder, +open},
        {17, "_OPEN", +on_folder, +open},
        {23, nullptr, +nothing_active, Show_Misc_Menu},
        {24, "_CLOSE", +plain_desk, +close},
        {30, nullptr, nullptr, Tool_Bar_Event},
        {31, nullptr, nullptr, +[] { Folder_Bar_Event(); }},
        {32, nullptr, nullptr, +[] { Key_Event(); }},
        {0, "_WINSIZE", nullptr, Window_Size_Sheet},
        {0, "_CHECK_DESKTOP", nullptr, Check_Desktop_Integrity},
    };
    for (const DESK_ACTION& a : own) rows().push_back(a);
}

void Set_Desk_Bar_Views(int tool_view, int folder_view) {
    g_tool_view = tool_view;
    g_folder_view = folder_view;
}

void Tool_Bar_Event() {
    // A negative view means that no bar has been set.
    if (g_tool_view < 0 || !Edit_Scrollable_View_Area(g_tool_view)) return;
    // Drawing the bar also yields the code of the button clicked; a 0 is ignored by the dispatch.
    const int code = Draw_Tool_Bar(g_tool_view);
    Dispatch_Desk_Code(code);
    // The bar follows the desk's new state (active object, depth).
    Draw_Tool_Bar(g_tool_view);
}

int Folder_Bar_Event() {
    if (g_folder_view < 0 || !Edit_Scrollable_View_Area(g_folder_view)) return 0;
    // The folder left is still the current directory here.
    if (!Draw_Folder_Bar(g_folder_view)) return 0;
    // Cleared without the redraw Deselect_Desk_Object makes, as the whole desk is repainted below.
    // The old index is closed before the new folder is entered, and the new one read only after
    // that.
    Active_Desk_Object = nullptr;
    Close_Desktop_Index();
    Enter_Current_Folder();
    Read_Desktop_Index();
    Repaint_Desk();
    Draw_Tool_Bar(g_tool_view);
    return 1;
}

// Depends on its arguments alone. For example, key 17 gives 61 with a component active, 62 with
// nothing active (-1) and 0 with a folder active.
int Desk_Key_Code(int key, int active_kind, int blocked) {
    if (blocked) return 0;
    switch (key) {
    case 339: return active_kind >= 0 ? 20 : 0;
    case 3: return active_kind == DESK_KIND_COMPONENT ? 14 : 0;
    case 22: return 15;
    case 16: return active_kind == DESK_KIND_COMPONENT ? 60 : 0;
    case 17: return active_kind == DESK_KIND_COMPONENT ? 61 : active_kind < 0 ? 62 : 0;
    case 14: return 13;
    default: return 0;
    }
}

int Key_Event() {
    if (hitkey() < 0) return 0;
    const int key = getkey();
    // Worked out before the buffer is emptied and the operation runs, so keys typed ahead or
    // repeated by holding one down do not act on the desk the operation leaves behind.
    const int code = Desk_Key_Code(key, active_kind(), DESKV.drawer_open || DESKV.multiple_choice || Backup_Selection_Mode);
    while (hitkey() >= 0) getkey();
    Dispatch_Desk_Code(code);
    // The code is returned even when no row took it.
    return code;
}

void (*Desk_Menu_Shown)(QVE_MENUE* menu) = nullptr;
// Indexed by the BATCH_MENU_ values, in the same order as batch_items in Show_Desk_Menu. Until the
// batch list sets them, only opening is offered.
int Batch_Menu_Active[5] = {1, 0, 0, 0, 0};
