// The desk registers LOCATION.DEF (global in TROVTOP, local in the folder
// trov of the user's documents folder), the desk lists read from them into
// DESK, the path substitutions <n>.NET of a workstation, the search for a
// desk moved to another drive, the copy of a desk's folder tree and the
// table of the tool programs a drawer starts.
#pragma once
#include "qveframe.h"

#include <string>

struct DESK_ENTRY;

// ---- Register files ---------------------------------------------------------------
// <TROVTOP>\LOCATION.DEF.
std::string Global_Desk_List_File();
// The user's documents folder: the XDG one of the user's real home, else
// <home>\Documents.
std::string Desk_Documents_Folder();
// <documents>\trov and its location.def.
std::string Local_Desk_List_Folder();
std::string Local_Desk_List_File();
// The register of a list source (DESK_LIST_GLOBAL or DESK_LIST_LOCAL).
std::string Desk_List_File(int source);
// A path (system form) exists with read and write access.
int Desk_Path_Accessible(const char* path);
// Both usable flags determined again (the documents folder made when
// missing) and the source set to local when the local list is usable, else
// to global.
void Update_Desk_List_Flags();

// Reads a register into a new list: lines split at the first "=", name and
// path trimmed, the name cut or padded to 14 characters, the path cut to
// 260, accessibility tested. A file that cannot be opened gives an empty
// list. The number of entries read.
int Read_Desk_List(const char* file, DESK_ENTRY** head);
// Frees both lists of DESK and reads them again from the registers of the
// list source: the desk list sorted by name without regard to case, in
// network mode with the global list its paths substituted from <n>.NET,
// the other list as it stands. Always 1.
int Load_Desk_Lists();
// A new entry appended to a list (null without memory).
DESK_ENTRY* Append_Desk_Entry(DESK_ENTRY** head, const char* name, const char* path);
// Name cut or padded with blanks to 14 characters; blanks at both ends of
// the text removed first.
void Set_Desk_Entry_Name(DESK_ENTRY* entry, const char* name);
// The desk number of a desk path: the decimal number after its last "."
// (0 when there is none).
int Desk_Number_Of_Path(const char* path);

// ---- Desks moved to another drive ------------------------------------------------
// <TROVTOP>\<n>.NET with the node number of this workstation (0 outside
// network mode).
std::string Desk_Substitution_File();
// Searches the drives C: to Z: for the path with its drive letter
// replaced: the last drive on which that folder exists and its MAXOID.NUM
// can be written (tested without opening it for writing). The drive
// selected before is selected again. The letter, or 0 when none (also for
// a path without drive letter).
char Find_Desk_Drive(const char* path);
// Appends the pair {listed path, path on the drive found} to the
// workstation's <n>.NET. 1 when written.
int Append_Desk_Substitution(const char* listed, char letter);

// ---- Copying a desk's folder tree ------------------------------------------------------
// Copies every folder (depth first) and then every file of `from` into
// `to`, which must exist. 1, or 0 after a reported failure.
int Copy_Directory_Tree(const char* from, const char* to);

// ---- Tool programs of the drawers -----------------------------------------------------
struct DESK_TOOL {
    const char* key;   // drawer key: "C:" and the program name
    const char* title; // main-window title of the program
};
// Ended by a row of nulls.
extern const DESK_TOOL DESK_TOOL_TABLE[];
// The window of the first row whose key begins `key`, found by the row's
// whole title as the beginning of a window title; null when none.
QVE_HWND Find_Desk_Tool_Window(const char* key);
// The window of a row, found by its title (null when none).
QVE_HWND Desk_Tool_Row_Window(int row);
// Closes every open tool window of the table and then a calculator's,
// each followed by half a second's wait.
void Close_Desk_Tool_Windows();
