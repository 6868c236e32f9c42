// The recently opened project folders of the folder bar, newest first, and
// their file %DRAM%\NAVIGATE.REM (oldest first), kept across runs.
#pragma once
#include "deskstate.h"
#include "deskview.h"

enum { RECENT_FOLDER_MAX = 20 };

struct RECENT_FOLDER {
    int depth;                                  // 0x1A separators in the display path
    char display_path[DESK_DISPLAY_PATH_MAX + 1];
    char directory[DESK_PATH_MAX + 1];          // the folder (system path)
    RECENT_FOLDER* previous;
    RECENT_FOLDER* next;
};

// The list, newest first, and the back target (the entry after the newest
// when the folder bar was last drawn; null when none).
extern RECENT_FOLDER* Recent_Folders;
extern RECENT_FOLDER* Recent_Back_Target;

// A folder entered: a new entry at the front, every older one with the
// same directory (compared without regard to case) removed, the oldest
// dropped beyond 20; the back target becomes the entry after the new one.
void Add_Recent_Folder(int depth, const char* display_path, const char* directory);
// Entries whose directory no longer exists removed (the back target with
// them).
void Drop_Vanished_Recent_Folders();
// The list emptied.
void Free_Recent_Folders();
int Count_Recent_Folders();

// %DRAM%\NAVIGATE.REM read into the list (entries whose directory is gone
// are dropped; a damaged file is read as far as it goes) / written from it.
// A file that cannot be made is not written.
void Read_Navigation();
void Write_Navigation();
