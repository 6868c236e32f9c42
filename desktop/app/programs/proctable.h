// The programs the desktop started and watches: one table of at most 19
// children (the window library's registered slots), the check whether a
// program works on a component, a folder or a desk, and the poller that
// takes back a program's results when it has ended.
#pragma once
#include <cstdint>

struct DESKTOP_OBJECT;

enum { PROCESS_TABLE_SIZE = 20 };

struct PROCESS_ENTRY {
    int32_t slot;          // the library's child slot; -1 free
    int32_t curob_number;  // #CUR/DUMP number of the start; negative: no files
    int32_t desk_number;   // the number after the desk directory's last dot, 0 none
    int32_t ended;         // 1: a state check outside the poller saw the end
    int32_t exit_code;     // valid when ended
    char component_path[261]; // the component's full path (folder \ four letters)
    char title1[33];       // the component's display name
    char title2[33];       // the class's program folder
    char task[69];         // the menu text or the tool's task
};
extern PROCESS_ENTRY Process_Table[PROCESS_TABLE_SIZE];

// Starts argv[0] with argv (null-terminated) as a watched child and records
// it for the component (a path relative to the current folder is made
// full). The command text names the start in the error message. 1 when
// started and recorded; 0 after a message (component in use, start error,
// table full: nothing started).
int Start_Object_Process(char* const* argv, const char* command, const char* component_path,
                         const char* title1, const char* title2, const char* task);
// The poller: every recorded program that has ended gets its files removed,
// its component updated (state 6 and a cancelled-run error file after exit
// code 255, else state 0 and its run information) and its entry freed.
void Poll_Processes();
// 1 when a recorded program works on the component; with `ask` the sheet
// "Bauteil in Bearbeitung" first.
int Show_Object_In_Process(const char* component_path, int ask);
// 0 while nothing runs, else Show_Object_In_Process. It is reached as the
// hook Check_Object_In_Process of deskobj.h (set by Install_Process_Table).
int Check_Process_Of_Object(const char* component_path, int ask);
// 1 when a recorded program works on a component inside the desk object's
// directory (a project folder: the open folder's path and its name).
int Folder_Has_Processes(const DESKTOP_OBJECT* object);
// The same for a folder's full path (system path): the folder itself, never
// a sibling whose name only begins like it.
int Folder_Path_Has_Processes(const char* folder);
// The first title (cut to 32) of every entry whose component path begins
// with the prefix.
void Set_Process_Titles(const char* path_prefix, const char* title);
// 1 when an entry of the desk number is in use and not seen ended.
int Desk_Has_Processes(int desk_number);
// Marks every entry whose program has ended as ended, with its exit code.
void Refresh_Process_States();
// 1 when a started program has ended and its entry waits for Poll_Processes.
int Process_Has_Ended();
// The number of recorded programs.
int Running_Process_Count();

// Sets the hooks through which the other parts reach the table (the
// component, folder and desk checks, the count, the poller of the pointer
// and the main sheet's operation).
void Install_Process_Table();
// Everything free, count 0 (tests).
void Reset_Process_Table();
