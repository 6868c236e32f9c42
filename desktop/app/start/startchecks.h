// What the desktop makes sure of before it shows its first desk, what it
// removes at its end, and the question before it ends: the temp number of
// its scratch files (TMPNR), the directory variables, the print logos'
// place, the spool folder, the free disk space, and the exit question.
#pragma once
#include "deskdrive.h"

// The desktop's temp number (0 .. 1000), published in TMPNR.
extern int DESK_TEMP_NUMBER;

// Chooses the temp number: 0 without TROVNET; otherwise, while holding
// <TROVTOP>\TEMP\LOCK, the first number without a mark in <TROVTOP>\TEMP,
// marked at once for this desktop. Sets TMPNR. 0 when TROVTOP is not set
// (nothing done), else 1.
int Claim_Temp_Number();
// The marks of a temp number in a folder's listing: "#" and the number in
// three digits followed by three more digits (the window library's work
// path marks, "#005000" for number 5), any ending.
bool Is_Temp_Number_Mark(const char* file_name, int number);
// At the desktop's end: the marks of its own temp number in <TROVTOP>\TEMP
// deleted, then the desk's scratch folders emptied.
void Clean_Desk_Temp();

// Fills the desktop's copies of ROOT, EXEC, DATA, TEMP, HOME and DRAM from
// the environment ("unknown ROOT (Environment" and so on for a missing
// one, the copy kept); the OS notice flag (shown once). Returns the flag.
int Read_Desk_Environment();

// Moves print-logo pictures PRT_LOG1..9 (.BMP, .PIX) from the DATA folder
// and its resolution folders to <TROVTOP>\LAYOUT: 0 without TROVTOP or
// with nothing to move in DATA itself, the error of a folder that cannot be
// made, else the count moved from the last resolution folder.
int Migrate_Layout_Logos();
// For n = 1..9, the .BMP then the .PIX picture copied over the target's
// and, once copied, deleted. The number of source pictures found.
int Move_Print_Logos(const char* from, const char* to);

// Makes sure SPOOL exists in the desk folder; a warning when it cannot be
// made. 0 when the folder is there.
int Check_Spool_Folder();

// 1 when the drive of `path` has more than `bytes` free; otherwise the
// message of its type (1 a function cannot run, 2 the system's warning,
// other: none) and 0. A path without drive letter is taken on the drive
// that holds it.
int Check_Disk_Space(const char* path, double bytes, int message_type);
// How the free space of a drive (1 = A) is asked: 0 and the record filled
// on success. Get_Disk_Free unless replaced.
extern int (*Desk_Disk_Free_Query)(int drive, DISK_SPACE_INFO* info);

// 1 when the desktop may end, 0 when it goes on.
int Confirm_Desktop_Exit();

// What these checks take from the parts of the desktop they do not own;
// a null entry stands for "nothing of that kind".
struct START_CHECK_HOOKS {
    // The storage panel moves files: 1 while it does.
    int (*files_moving)();
    // Components being worked on by programs the desktop started.
    int (*components_in_work)();
    // Draws a desk object's state mark (state 5: in work) at (x, y).
    void (*draw_state_mark)(int state, int x, int y);
    // Empties a desk's TMP and SPOOL folders (null:
    // Clean_Desk_Temp_Folders).
    void (*clean_temp_folders)(const char* desk_path);
    // Sets the folder depth of the navigation back to 0.
    void (*reset_folder_depth)();
};
extern START_CHECK_HOOKS Start_Check_Hooks;
