// The sheet "Schreibtischauswahl": its view of the desk list with the list
// source and the action buttons, the actions, the checks before a desk may
// be occupied, and the access check of a desk with its search for the desk
// on another drive (sheet "Zugriffsproblem").
#pragma once

// Action codes of the view's buttons.
enum {
    DESK_ACTION_SEARCH = 1,
    DESK_ACTION_HELP = 2,
    DESK_ACTION_CANCEL = 3,
    DESK_ACTION_NEW = 4,
    DESK_ACTION_RENAME = 5,
    DESK_ACTION_DELETE = 6,
    DESK_ACTION_OCCUPY = 7,
};

// The operations of the desk register and the process table the sheet
// uses; a null operation leaves its button inactive (or, for the process
// table, counts as no program running).
struct DESK_CHOICE_HOOKS {
    int (*new_desk)();           // appends, edits, creates and registers a desk; 1 when the list changed
    int (*rename_desk)(int n);   // details of entry n; 1 when the register was written
    int (*delete_desk)(int n);   // 1 when entry n was removed and the register written
    int (*programs_running)(int desk_number); // programs started from that desk still run
};
extern DESK_CHOICE_HOOKS Desk_Choice_Hooks;

// A yes/no question (1 yes); null: the message sheet asks.
extern int (*Desk_Choice_Question)(const char* const* lines, int count);

// Fills the view (430 x 230) with the list source, the desk names and the
// buttons bound to *action.
void Draw_Desk_Choice_View(int view, int* action);

// 1 when entry n may be used; else the sheet "Zugriffsproblem", which may
// find the desk on another drive (then 1, the entry's path changed, and
// the pair stored in <n>.NET when asked).
int Check_Desk_Access(int n);

// The checks of the occupy action for the selected entry (the current desk
// in DESK.home): access, programs still running, the drawer's tool
// windows, external components, the desk lock. 1 when it may be occupied.
int Check_Desk_Occupy(int n);

// Runs the sheet until a desk is to be occupied (DESK_ACTION_OCCUPY, the
// entry in DESK.selected) or the user cancels (DESK_ACTION_CANCEL). The
// lists must have been loaded; changing the list source loads them again.
int Run_Desk_Choice_Sheet();
