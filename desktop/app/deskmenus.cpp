// The rows of the dispatch that lead to the desk's operations, and the menus
// of the main sheet's buttons that offer them (folders, links, multiple
// choice, the batch list).
#include "deskmenus.h"

#include "programs/batchlist.h"
#include "programs/compstart.h"
#include "deskhist.h"
#include "desk/deskdispatch.h"
#include "desk/deskoperations.h"
#include "tools/drawerbackup.h"
#include "multichoice/multichoice.h"
#include "deskobj.h"
#include "deskview.h"

#include "plat/text.h"
#include "qvemenu.h"

#include <list>
#include <string>

// When set, show_menu hands the filled menu to this function and Menue_Manager is not called. The
// menu and its items are reused by later menus, so a receiver that wants to keep an entry must
// copy it before the next one is shown.
void (*Desk_Operations_Menu_Shown)(QVE_MENUE* menu) = nullptr;

namespace {

// Without an active object the answer is -1, which lets sixth_button handle the empty desk as one
// more case of its switch.
int active_kind() { return Active_Desk_Object ? Active_Desk_Object->kind : -1; }

// Menu texts in code page 850, kept for the menus' lifetime.
char* menu_text(const char* utf8) {
    // A list, because the menu items hold the data() pointers of these strings: push_back leaves
    // the existing elements where they are, while a growing vector would move them and leave those
    // pointers dangling.
    static std::list<std::string> texts;
    const std::string t = plat_utf8_to_cp850(utf8);
    // The comparison is made on the converted text, so opening the same menu again finds its
    // string here and the list grows only by texts not met before.
    for (std::string& s : texts)
        if (s == t) return s.data();
    texts.push_back(t);
    return texts.back().data();
}

// All entries made by key_item share this function; what tells them apart is the key read back
// from MENUE_EXEC_DATA. The key then goes through the dispatch, so a menu entry ends in the same
// row as any other use of that key. A null key does nothing.
void run_chosen_key() {
    if (const char* key = static_cast<const char*>(MENUE_EXEC_DATA)) Dispatch_Desk_Key(key);
}

QVE_MENUE_ITEM key_item(const char* text, const char* key, int active = 1) {
    QVE_MENUE_ITEM i{};
    i.text = menu_text(text);
    i.active = active;
    // Only the address is stored, so the key must outlive the menu; the callers pass string
    // literals. The cast only fits the field's type, as run_chosen_key reads the key as const
    // again.
    i.data = const_cast<char*>(key);
    i.fct = run_chosen_key;
    return i;
}

void show_menu(QVE_MENUE_ITEM* items, int n) {
    // One menu serves all callers and is refilled on each call. Together with the callers' static
    // item arrays this keeps the addresses valid after the function has returned.
    static QVE_MENUE menu{};
    menu.n = n;
    menu.items = items;
    if (Desk_Operations_Menu_Shown)
        Desk_Operations_Menu_Shown(&menu);
    else
        Menue_Manager(&menu);
}

// Button 16 by the desk's state.
void sixth_button() {
    // The order decides: an open drawer wins over multiple choice, and the kind of the active
    // object counts only when neither applies. A component, for example, leads to its data
    // condition, but with the drawer open the same button shows the drawer's menu.
    if (DESKV.drawer_open) {
        Deselect_Desk_Object();
        Show_Drawer_Contents_Menu();
        return;
    }
    if (DESKV.multiple_choice) return void(Run_Desk_Operation(OP_SAVE_CHOSEN_OBJECTS));
    switch (active_kind()) {
    case -1: Run_Desk_Operation(OP_SELECT_BACKUPS); break;
    case DESK_KIND_COMPONENT: Run_Desk_Operation(OP_EDIT_DATA_CONDITION); break;
    case DESK_KIND_FOLDER: Run_Desk_Operation(OP_EXPORT_FOLDER_ZIP); break;
    default: break;
    }
}

// The short form of Show_Link_Menu for button 23, with two of its four entries and the same keys.
void show_short_link_menu() {
    static QVE_MENUE_ITEM items[2];
    items[0] = key_item("Bezeichnung ändern", "_LINKNAME");
    items[1] = key_item("lokale Kopie erzeugen", "_LINKIMPORT");
    show_menu(items, 2);
}

} // namespace

void Show_Folder_Menu() {
    static QVE_MENUE_ITEM items[4];
    items[0] = key_item("Bezeichnung", "_OBJEKTNAME");
    items[1] = key_item("öffnen", "_OPEN");
    items[2] = key_item("exportieren", "_EXPORT");
    // The row of _REMOVE passes on to _DELETE, the key Show_Link_Menu uses directly, so both menus
    // delete by the same path.
    items[3] = key_item("löschen", "_REMOVE");
    show_menu(items, 4);
}

void Show_Link_Menu() {
    static QVE_MENUE_ITEM items[4];
    items[0] = key_item("Bezeichnung ändern", "_LINKNAME");
    items[1] = key_item("externes Bauteil öffnen", "_LINKOPEN");
    items[2] = key_item("lokale Kopie erzeugen", "_LINKIMPORT");
    items[3] = key_item("Link löschen", "_DELETE");
    show_menu(items, 4);
}

namespace {

void show_mc_remove_menu() {
    static QVE_MENUE_ITEM items[2];
    // The items are filled anew at every opening, so the entry takes the value
    // Choice_Entries_Active has at that moment.
    items[0] = key_item("Objekte löschen", "MC_REMOVE", Choice_Entries_Active);
    items[1] = key_item("Datenkategorien löschen", "MC_REMCAT", Choice_Entries_Active);
    show_menu(items, 2);
}

void show_mc_choice_menu() {
    static QVE_MENUE_ITEM items[2];
    items[0] = key_item("Objekte abwählen", "MC_DEACTV", Choice_Entries_Active);
    // Left at the default of active, since choosing all objects needs no earlier choice.
    items[1] = key_item("alle Objekte auswählen", "MC_ACTIVATE");
    show_menu(items, 2);
}

} // namespace

void Show_Batch_List_Menu() {
    static QVE_MENUE_ITEM items[5];
    // Each entry has its own flag in Batch_Menu_Active, read at every opening; the index constant
    // must match the key beside it, or the wrong entry would be disabled.
    items[0] = key_item("eröffnen", "_OPEN_BATCH", Batch_Menu_Active[BATCH_MENU_OPEN]);
    items[1] = key_item("schließen", "_CLOSE_BATCH", Batch_Menu_Active[BATCH_MENU_CLOSE]);
    items[2] = key_item("auflisten", "_LIST_BATCH", Batch_Menu_Active[BATCH_MENU_LIST]);
    items[3] = key_item("starten", "_START_BATCH", Batch_Menu_Active[BATCH_MENU_START]);
    items[4] = key_item("löschen", "_REMOVE_BATCH", Batch_Menu_Active[BATCH_MENU_REMOVE]);
    show_menu(items, 5);
}

// Joins the entries of the menus behind buttons 20 and 23 with saving and finishing. The keys are
// the same, so a change to what one of them does belongs in its row and reaches both places.
void Show_Multiple_Choice_Menu() {
    static QVE_MENUE_ITEM items[6];
    // The entries that need a choice follow it.
    items[0] = key_item("Objekte löschen", "MC_REMOVE", Choice_Entries_Active);
    items[1] = key_item("Datenkategorien sichern", "MC_SAVE", Choice_Entries_Active);
    items[2] = key_item("Datenkategorien löschen", "MC_REMCAT", Choice_Entries_Active);
    items[3] = key_item("Objekte abwählen", "MC_DEACTV", Choice_Entries_Active);
    items[4] = key_item("alle Objekte auswählen", "MC_ACTIVATE");
    // This key shares its row with button 24, so the entry also deselects the active object before
    // the mode ends.
    items[5] = key_item("Ende Mehrfachauswahl", "MC_FINISH");
    show_menu(items, 6);
}

void Install_Desk_Operation_Rows() {
    // The conditions capture nothing; only so can the unary plus in the rows turn them into plain
    // function pointers.
    auto mc = [] { return DESKV.multiple_choice ? 1 : 0; };
    // Multiple choice is excluded here because code 23 has two rows: with an external object
    // active during multiple choice only mc holds, so the two rows never apply together.
    auto external = [] { return !DESKV.multiple_choice && active_kind() == DESK_KIND_EXTERNAL ? 1 : 0; };
    auto component = [] { return active_kind() == DESK_KIND_COMPONENT ? 1 : 0; };
    auto nothing_active = [] { return Active_Desk_Object ? 0 : 1; };
    // A row holds a code, a key, a condition and the action; code 0 marks the rows reached by key
    // alone, a null key those reached by code alone. Codes 50 and 51 run the same operation, which
    // can tell them apart by Desk_Operation_Code, so that is set before the call.
    const DESK_ACTION rows[] = {
        {5, nullptr, nullptr, [] { Run_Desk_Operation(OP_HANDLE_STORAGE_PANEL_PRESS); }},
        {50, nullptr, nullptr, [] { Desk_Operation_Code = 50, Run_Desk_Operation(OP_HANDLE_STORAGE_PANEL_EVENT); }},
        {51, nullptr, nullptr, [] { Desk_Operation_Code = 51, Run_Desk_Operation(OP_HANDLE_STORAGE_PANEL_EVENT); }},
        {16, nullptr, nullptr, sixth_button},
        {17, nullptr, +external, [] { Run_Desk_Operation(OP_OPEN_EXTERNAL_COMPONENT); }},
        {20, nullptr, +mc, show_mc_remove_menu},
        {21, nullptr, nullptr, [] {
             // The button drops the active object before the menu opens, whereas the key _BATCH
             // opens the same menu and leaves the object active.
             Deselect_Desk_Object();
             Show_Batch_List_Menu();
         }},
        {22, "_MULTICHOICE", nullptr, [] {
             Deselect_Desk_Object();
             Run_Desk_Operation(OP_START_MULTIPLE_CHOICE);
         }},
        {23, nullptr, +mc, show_mc_choice_menu},
        {23, nullptr, +external, show_short_link_menu},
        {24, "MC_FINISH", +mc, [] {
             Deselect_Desk_Object();
             Run_Desk_Operation(OP_FINISH_MULTIPLE_CHOICE);
         }},
        {60, nullptr, +component, [] { Run_Desk_Operation(OP_PRINT_WITH_PRINT_PROGRAM); }},
        {61, nullptr, +component, [] { Run_Desk_Operation(OP_SEND_INPUT_DATA_MAIL); }},
        {62, nullptr, +nothing_active, [] { Run_Desk_Operation(OP_LOAD_PACKAGE_SHEET); }},
        {0, "_REMOVE", nullptr, [] { Dispatch_Desk_Key("_DELETE"); }},
        {0, "_LOAD", nullptr, [] { Run_Desk_Operation(OP_SELECT_BACKUPS); }},
        {0, "_BATCH", nullptr, Show_Batch_List_Menu},
        {0, "_DISKSTAT", nullptr, [] { Run_Desk_Operation(OP_DISK_STATISTICS); }},
        {0, "_MEMSETTING", nullptr, [] { Run_Desk_Operation(OP_MEMORY_SETTING); }},
        {0, "_EXPORT", nullptr, [] { Run_Desk_Operation(OP_EXPORT_FOLDER_ZIP); }},
        {0, "_DATACONDITION", +component, [] { Run_Desk_Operation(OP_EDIT_DATA_CONDITION); }},
        {0, "_XOBJECT", +component, [] { Run_Desk_Operation(OP_CONVERT_TO_EXTERNAL_COMPONENT); }},
        {0, "_LINKNAME", nullptr, [] { Run_Desk_Operation(OP_EDIT_LINK_OBJECT); }},
        {0, "_LINKOPEN", nullptr, [] { Run_Desk_Operation(OP_OPEN_EXTERNAL_COMPONENT); }},
        {0, "_LINKIMPORT", nullptr, [] { Run_Desk_Operation(OP_IMPORT_EXTERNAL_COMPONENT); }},
        {0, "_POSTAMT", +component, [] { Run_Desk_Operation(OP_SEND_INPUT_DATA_MAIL); }},
        {0, "_FREETEXT", +component, Edit_Remarks},
        {0, "_HISTORY", +component, Show_History},
        {0, "_OPEN_BATCH", nullptr, [] { Run_Desk_Operation(OP_OPEN_BATCH); }},
        {0, "_CLOSE_BATCH", nullptr, [] { Run_Desk_Operation(OP_CLOSE_BATCH); }},
        {0, "_LIST_BATCH", nullptr, [] { Run_Desk_Operation(OP_LIST_BATCH); }},
        {0, "_START_BATCH", nullptr, [] { Run_Desk_Operation(OP_START_BATCH); }},
        {0, "_REMOVE_BATCH", nullptr, [] { Run_Desk_Operation(OP_REMOVE_BATCH); }},
        {0, "MC_SAVE", nullptr, [] { Run_Desk_Operation(OP_SAVE_CHOSEN_OBJECTS); }},
        {0, "MC_REMOVE", nullptr, [] { Run_Desk_Operation(OP_MC_REMOVE); }},
        {0, "MC_REMCAT", nullptr, [] { Run_Desk_Operation(OP_MC_REMCAT); }},
        {0, "MC_DEACTV", nullptr, [] { Run_Desk_Operation(OP_MC_DEACTIVATE); }},
        {0, "MC_ACTIVATE", nullptr, [] { Run_Desk_Operation(OP_MC_ACTIVATE); }},
    };
    // Asked last: the parts that know an object take their codes first.
    for (const DESK_ACTION& r : rows) Append_Desk_Action(r);
}
