// The search over the drives for desk folders, also those no register
// lists yet, the sheet "Schreibtische suchen" that shows what was found,
// and the storing of the chosen desks as the global or the local register.
#pragma once
#include <cstdint>

enum { FOUND_NAME = 14, FOUND_USER = 81, FOUND_REMARK = 40, FOUND_PATH = 260, FOUND_WORKSTATION = 85 };

struct FOUND_DESK {
    uint32_t number; // n of USER.<n>
    int occupied;    // its LOCKFILE exists
    int chosen;      // to be in the list
    int is_new;      // not in the current desk list
    char name[FOUND_NAME + 1];
    char user[FOUND_USER + 1];
    char remark[FOUND_REMARK + 1];
    char path[FOUND_PATH + 1];
    char workstation[FOUND_WORKSTATION + 1];
    FOUND_DESK* next;
};

// Skip states set from the keyboard during a search.
enum { DESK_SEARCH_GO_ON = 0, DESK_SEARCH_NEXT_DRIVE = 1, DESK_SEARCH_STOP = 2 };

struct DESK_SEARCH {
    FOUND_DESK* found; // in the order found
    int count;
    int new_count;
    int chosen_count;
    double max_depth; // the sheet's field; the search uses it cut to an integer
    int skip;
    char progress[300];
    // Drives whose search ran to its end (bit 0 = A), and the depth used:
    // a register entry the search could not have seen is kept when stored.
    uint32_t drives_done;
    int depth_used;
};
extern DESK_SEARCH Desk_Search;

// The next key of the keyboard, negative when none waits (tests put a
// script in its place).
extern int (*Desk_Search_Key)();

// 1 when `path` (its last component `name`) is a desk: appended to the
// found list.
int Check_Desk_Directory(const char* path, const char* name);
// Searches the folders below `path` (no trailing separator) to the maximum
// depth; Escape stops, Page Down goes on with the next drive.
void Search_Desk_Directories(const char* path, int depth);
// The whole search: every ready drive from A to Z.
void Run_Desk_Search();
// Stores the chosen desks: 2 as the global register, 3 as the local one;
// the desk lists are loaded again. 1 when a register was written (or the
// local one removed for an empty choice).
int Store_Desk_Search(int where);
void Free_Found_Desks();

// The sheet; the desk lists are loaded again when a register was written.
void Desk_Search_Sheet();
// The view of a state (1 explanation, 2 result); `action` receives the
// button's code.
void Draw_Desk_Search_View(int view, int state, int* action);
void Draw_Desk_Search_Progress(int view);
