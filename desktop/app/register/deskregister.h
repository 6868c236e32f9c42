// The desk operations of the desk selection sheet: the name check, the desk
// data sheet ("neuer Schreibtisch" / "bestehender Schreibtisch"), the copy
// of the prototype desk, the deletion question and the removal of a desk.
#pragma once

struct DESK_ENTRY;

// 1 when `name` may name `entry` (null: a new one): not empty, no "=", no
// other entry of that name (case ignored). Else the message and 0.
int Check_Desk_Name(const DESK_ENTRY* entry, const char* name);
// Creates the entry's folder as a copy of %ZEDAZUR%\USER: 1, or 0 after a
// message.
int Clone_Prototype_Desk(DESK_ENTRY* entry);
// The desk data sheet for entry n of DESK.list (the sheet's centre set on
// first use).
int Edit_Desk(int n, int new_flag);
// 0 when cancelled or the name refused; else the new flag (new desk: the
// entry holds the name and the folder) or 1 (existing desk: the name taken
// and USER.id written).
int Desk_Data_Sheet(int n, int new_flag);
// The sheet "Vorsicht Löschaktion": 1 for "löschen".
int Confirm_Desk_Deletion(const DESK_ENTRY* entry);
// Removes the desk of entry n with all its data after the checks and
// questions; 1 when removed (the entry is gone; the caller writes the
// register).
int Delete_Desk(int n);
// Set by Delete_Desk when it removed the occupied desk; cleared at the start
// of each deletion.
extern int Current_Desk_Deleted;

// The selection sheet's actions 4 (new desk), 5 (rename and details) and
// 6 (delete): 1 when the list changed.
int New_Desk_Action();
int Rename_Desk_Action(int n);
int Delete_Desk_Action(int n);

// Stand-ins for tests; a null entry calls the desktop's own part.
struct DESK_REGISTER_HOOKS {
    // A program started from the desk of that number still runs (null:
    // Desk_Has_Processes), after the table was brought up to date (null:
    // Refresh_Process_States).
    int (*desk_has_processes)(int desk_number);
    void (*refresh_process_states)();
    // The folder chooser of the sheet's browse button: 1 and the folder in
    // `folder` (system path), 0 when cancelled (null: Browse_For_Folder).
    int (*browse_for_folder)(const char* title, char* folder, int size);
};
extern DESK_REGISTER_HOOKS Desk_Register_Hooks;

// Connects the actions to the selection sheet (Desk_Choice_Hooks) and the
// process table's question.
void Install_Desk_Register_Operations();
