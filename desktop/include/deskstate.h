// The desks known to the installation and the desk the desktop works on:
// the desk lists read from the registers LOCATION.DEF, the list source and
// the copies of the current desk's values. One instance, DESK, shared by
// the desk start-up, the selection sheet, the locks and the desk search.
#pragma once

enum { DESK_NAME_LENGTH = 14, DESK_PATH_MAX = 260 };

// One desk of a desk list.
struct DESK_ENTRY {
    char name[DESK_NAME_LENGTH + 1]; // trimmed, then cut or padded with blanks to 14
    char path[DESK_PATH_MAX + 1];    // the desk folder USER.<n>, trimmed
    int accessible;                  // 1: the path exists with read and write access
    DESK_ENTRY* next;
    DESK_ENTRY* previous;
};

enum { DESK_LIST_GLOBAL = 1, DESK_LIST_LOCAL = 2 };

struct DESK_STATE {
    // The desk list of the current source (shown in the selection sheet)
    // and the other list (read only so that new desks avoid its numbers).
    DESK_ENTRY* list;
    int count;
    int selected;
    DESK_ENTRY* other;
    int list_source;   // DESK_LIST_GLOBAL or DESK_LIST_LOCAL
    int global_usable; // <TROVTOP>\location.def exists with read and write access
    int local_usable;  // trov\location.def in the user's documents folder likewise
    int startup_mode;  // the first Select_Desk of the program
    int sheet_open;    // the selection sheet is up: the desktop may not end
    // The occupied desk ("" while none is).
    char home[DESK_PATH_MAX + 1];
    char root[DESK_PATH_MAX + 1];
    char temp[DESK_PATH_MAX + 1];
    char data[DESK_PATH_MAX + 1];
    char exec[DESK_PATH_MAX + 1];
    char dram[DESK_PATH_MAX + 1];
    char name[DESK_NAME_LENGTH + 1]; // without trailing blanks
    char node[64];                   // the workstation's node name
    long max_oid;
    int background;                  // desk colour 5 (px colour value)
};

extern DESK_STATE DESK;

// Entry n (0-based) of the desk list; null past its end.
DESK_ENTRY* Desk_List_Entry(int n);
// Frees a list given by its head.
void Free_Desk_List(DESK_ENTRY* head);
