// Bringing a desk up: the choice of the desk (at start-up and on a desk
// change), the occupation with its desk environment (NAME, HOME, DRAM,
// TEMP, ROOT, WORK, NODE, HARD, DRAW) and the user setting LastDesktop.
#pragma once

// The whole desk start-up. DESK.startup_mode set: the first call of the
// program (nothing of a previous desk is saved; cancelling ends the
// desktop with exit code 0). Otherwise a desk change: the open folder, the
// navigation and the messenger are put away first and brought back, for
// the new desk or, on cancel, for the same one.
void Select_Desk();

// Makes sure <path>\TMP exists (a console warning when it cannot be made)
// and deletes the files, not the folders, of <path>\TMP and <path>\SPOOL.
// An empty or null path does nothing.
void Clean_Desk_Temp_Folders(const char* path);

// The operations of the desk start-up and of the desktop's end that belong
// to the desk's objects, navigation and storage panel; a null entry is not
// called. (The start-up's steps 1..7 go to the start screen.)
struct DESK_START_OPERATIONS {
    // The open folder's index written (and its objects freed).
    void (*write_desktop_index)(int keep_objects);
    // The open folder read (Read_Desktop_Index).
    void (*read_desktop_index)();
    // The folder navigation of the desk (NAVIGATE.REM).
    void (*write_navigation)();
    void (*read_navigation)();
    // The shared folder symbol loaded unless it is.
    void (*ensure_folder_symbol)();
    // The desk's integrity test, run when ROOT\#DESKTOP is read-only.
    void (*integrity_test)(const char* desk_path);
    // Work copies of external components left behind packed into archives.
    void (*recover_external_work_copies)();
    // The storage panel: 1 once the desk's main sheet has been set up.
    int (*main_sheet_ready)();
    void (*reset_storage_panel)();
    void (*reload_storage_lists)();
    void (*remind_storage_not_empty)();
    // The desk area drawn anew after a desk change.
    void (*redraw_desk_area)();
    // The program lists written into the new TEMP after a desk change.
    void (*write_organizer_list)();
    void (*write_program_lists)();
    // At the end: the number store saved, the open folder's index closed
    // (when neither the drawer nor the backup sheet is open).
    void (*save_number_store)();
    void (*close_desktop_index)();
};
extern DESK_START_OPERATIONS Desk_Start_Operations;

// Set while the backup selection sheet runs: keys do nothing then, and
// the close box does not save the folder's index. (Multiple-choice mode is
// DESKV.multiple_choice.)
extern int Backup_Selection_Mode;
