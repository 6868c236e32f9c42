// What the desk's main sheet does with a code it returns and what the
// desk's menus do with a menu key: one table of rows (code or key, a test
// whether the row applies to the desk as it stands, the operation). The
// later parts of the desktop add their rows.
#pragma once

struct DESK_ACTION {
    int code;              // the main sheet's return code, 0: menu key only
    const char* key;       // the menu key, null: code only
    int (*applies)();      // null: always
    void (*operation)();
};

// Adds a row; rows added later are asked first, so that a later part can
// take a code over for the objects it knows.
void Add_Desk_Action(const DESK_ACTION& action);
// Adds a row asked after all others (what is left when no part knows the
// case better).
void Append_Desk_Action(const DESK_ACTION& action);
// Runs the first row for the code (or key) that applies: 1 when one ran.
int Dispatch_Desk_Code(int code);
int Dispatch_Desk_Key(const char* key);
// 1 when a row for the key applies now: a menu shows the rows of
// operations the desk does not (yet) have grey.
int Desk_Key_Available(const char* key);
// The same for a code of the main sheet (a tool-bar button, a key's code).
int Desk_Code_Available(int code);
// The rows of the desk itself (11, 17 on a folder, 23 without an active
// object, 24, the tool bar 30, the folder bar 31, a key 32; "_DESKCHOICE",
// "OPEN", "_CLOSE", "_WINSIZE", "_CHECK_DESKTOP").
void Install_Desk_Dispatch();

// The view areas of the tool bar and the folder bar of the main sheet.
void Set_Desk_Bar_Views(int tool_view, int folder_view);
// Code 30: a click on the tool bar, its button's code dispatched.
void Tool_Bar_Event();
// Code 31: a click on the folder bar; 1 when it led into another folder
// (index written, the new one entered, read and drawn).
int Folder_Bar_Event();
// Code 32: the pressed key turned into its code and dispatched; the key
// buffer emptied. The code dispatched (0 also for an empty key buffer).
int Key_Event();
// The code a key gives: Delete 20 with an active object, Ctrl+C 14 and
// Ctrl+P 60 on a component, Ctrl+V 15, Ctrl+N 13, Ctrl+Q 61 on a
// component and 62 without an active object; 0 for every other key and
// for all keys while `blocked` (drawer open, multiple choice, backup
// selection). active_kind: the active object's kind, -1 none.
int Desk_Key_Code(int key, int active_kind, int blocked);

// The menu "Sonstiges" and the desk's context menu.
void Show_Misc_Menu();
void Show_Desk_Menu();
// Set: the desk menu is handed here instead of being shown (tests).
struct QVE_MENUE;
extern void (*Desk_Menu_Shown)(QVE_MENUE* menu);
// The active object deselected (drawn without its frame).
void Deselect_Desk_Object();

// The active flags of the desk menu "Auftragsliste": eröffnen, schließen,
// auflisten, starten, löschen. The batch list sets them.
enum { BATCH_MENU_OPEN, BATCH_MENU_CLOSE, BATCH_MENU_LIST, BATCH_MENU_START, BATCH_MENU_REMOVE };
extern int Batch_Menu_Active[5];
