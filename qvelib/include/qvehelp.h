// The help viewer: every program registers its help files once; a help key
// (topic name of a help button or F1) is then turned into a page of compiled
// Qt help (".qch", shown by Hilfeleser from EXEC) or compiled HTML help
// (".CHM", the registered viewer, else our hh). Help files lie below the
// installation tree ZEDAZUR; a map file (".HH") beside each maps keys to
// pages. Paths are system paths (CP850).
#pragma once
#include <cstdint>
#include <string>

// A one-bit help mask picture: rows of whole bytes, most significant bit
// first.
struct QVE_HELP_PICTURE {
    int32_t width;
    int32_t height;
    int32_t bytes_per_row;
    unsigned char* bits; // height * bytes_per_row bytes
};

#define QVE_HELP_MASK_COUNT 100
#define QVE_HELP_FILES_MAX 31

// Programs may fill it; the library only writes and reads it with the state
// file.
extern QVE_HELP_PICTURE* HELP_MASK_PICTURE[QVE_HELP_MASK_COUNT];

// Sets the help directory and the first help file (both replace earlier
// values); the list then holds that one file. Returns 0.
int Init_Hilfsblick(const char* directory, const char* name);
// Appends a further help file (full path) while fewer than 31 are listed.
void Append_Helpfile(const char* path);
// Kept for old callers; does nothing.
void Set_Hilfsblick_Call_Allways_Flag(int flag);
// Shows the page of the key (null, empty or "INDEX#": the start page).
// 1 when a viewer was started, 0 when nothing was shown.
int Hilfsblick(const char* key);
// Asks the help viewer program to close its windows.
void QVECloseHelp();
// The state file: 1 on success, 0 otherwise. A file that cannot be read
// completely changes nothing.
int QVEWriteHilfsblickState(const char* path);
int QVEReadHilfsblickState(const char* path);

// The names derived from a help file's full path (for the tests).
std::string Hilfsblick_Winhelp_Path(const char* full_path);
std::string Hilfsblick_Prefixed_Name(const char* full_path);
std::string Hilfsblick_QVE_Name(const char* full_path);
// The key under which the map file is searched; `base` is the derived name
// under which the help file was found.
std::string Hilfsblick_Map_Key(const char* key, const std::string& base);
// Number of registered help files.
int Hilfsblick_File_Count();
// The registered state as the state file keeps it.
std::string Hilfsblick_State_Directory();
std::string Hilfsblick_State_First();
std::string Hilfsblick_State_File(int i);
// Forgets every registered help file.
void Hilfsblick_State_Clear();
