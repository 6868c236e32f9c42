// The desk's backup paths: named directories on drives, removable media or
// network shares, each with a symbol, kept in %DRAM%\SAVEMEDIA.DEF. The
// sheet "Sicherungspfade" lets the user add, edit and delete them and makes
// the chosen one Current_Backup_Path (deskdata.h) after checking that it can
// be read or written.
#pragma once
#include "deskdata.h"

#include <string>

struct BACKUP_PATH_ENTRY {
    int symbol_column; // cell column of Save-Symbols.bmp (33 x 33 cells)
    int symbol_row;
    int special;       // 0 for every entry read or made here; others are not written
    char name[33];
    char path[263];
    BACKUP_PATH_ENTRY* previous;
    BACKUP_PATH_ENTRY* next;
};

struct BACKUP_PATH_LIST {
    BACKUP_PATH_ENTRY* head;
    BACKUP_PATH_ENTRY* tail;
    int count;
    BACKUP_PATH_ENTRY* current; // null: none
    int loaded;                 // read once per run
};
extern BACKUP_PATH_LIST Backup_Path_List;

enum { BACKUP_ACCESS_READ = 1, BACKUP_ACCESS_WRITE = 2 };

// The source chooser "Bauteildaten laden über ..." first when chooser is
// not 0; then the sheet "Sicherungspfade". 1 when the user confirmed a
// usable directory (then Current_Backup_Path holds it, trimmed), else 0.
int Choose_Backup_Path(int chooser, int access);
// The list from SAVEMEDIA.DEF, else from the legacy media list named by
// HARD; once per run.
void Load_Backup_Paths();
// The list written to %DRAM%\SAVEMEDIA.DEF.
void Write_Backup_Paths();
// Frees the list and forgets that it was loaded (desk change, tests).
void Free_Backup_Paths();
// The sheet "Symbol, Name und Pfad" for the current entry: 1 when confirmed.
int Edit_Backup_Path_Entry();
// The symbol choice for the current entry: 1 when confirmed.
int Choose_Backup_Path_Symbol();
// True when the trimmed path exists; a bare drive "X:" stands for "X:\".
int Path_Exists(const char* path);
// Tries the access: 1 read (the folder can be listed), 2 write (a probe
// file can be made and removed). 0 after the message "Fehler" / "Keine
// Leserechte auf" or "Keine Schreibrechte auf" / path; other types 0 quietly.
int Check_Path_Access(const char* path, int access);
// Creates a missing directory with its missing parents (messages on
// failure); 1 when the directory exists afterwards.
int Create_Backup_Directory(const char* path);
// The folder browser titled "Pfad für Sicherungen auswählen:"; the chosen
// folder (with its drive letter) padded with blanks to 260 characters into
// out (261 bytes). 1 when a folder was chosen.
int Browse_For_Backup_Path(char* out);
// A typed path put in order: drive letter of the desk in front when it has
// none (unless it is "\\server..."), a backslash before the directory,
// trailing backslashes removed. "" stays "".
std::string Normalise_Backup_Path(const char* typed, char desk_drive);
// A system path for a path without drive letter (a Linux path from the
// browser): the letter whose drive-table root holds it; others unchanged.
std::string Backup_Path_With_Drive(const std::string& path);
// The path as shown in rows 176 pixels wide (font given): its first
// character, ":\..." and as much of its end as fits.
std::string Shorten_Backup_Path(const char* path, int font, int width = 176);
// The box of 219 x 37 pixels with the current entry (symbol, bold name,
// shortened path), without one the shortened Current_Backup_Path.
void Draw_Current_Backup_Path(int x, int y);

// Choose_Backup_Path(0, 2), then Write_Backup(dc): 0 when cancelled.
int Backup_Active_Component(DATA_CONDITION* dc);

// Connects the backup paths and the storage statistics to their callers:
// the drawer's backup and restore, the installation tool's directory
// choice, the menu rows of the statistics and the memory setting, and
// Ctrl+Q without an active object (the package sheet).
void Install_Backup_Path_Operations();
