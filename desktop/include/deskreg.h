// The desk register LOCATION.DEF written back, the identity file USER.id
// written, the next free desk number, and the test whether a folder may be
// removed as a desk.
#pragma once

struct DESK_ENTRY;

// The identity of the desk last edited in the desk data sheet (code page
// 850, without surrounding blanks); Write_User_Id writes them.
enum { DESK_IDENTITY_TEXT = 256 };
extern char Desk_Identity_Name[DESK_IDENTITY_TEXT];
extern char Desk_Identity_First[DESK_IDENTITY_TEXT];
extern char Desk_Identity_Last[DESK_IDENTITY_TEXT];
extern char Desk_Identity_Remark[DESK_IDENTITY_TEXT];

// Writes the desk list (DESK.list) into the register of the list source,
// "%s=%s\n" (name without trailing blanks, path), through a temporary file
// beside it that replaces the register only when complete. 1 when written;
// else the message "WARNUNG:", "Die Datei", <path>, "kann nicht modifiziert
// werden!" and 0, the old register untouched.
int Write_Desk_Register();
// Unlinks the entry from DESK.list (head fixed), frees it, count - 1.
void Remove_Desk_Entry(DESK_ENTRY* entry);
// The desk number of a desk folder: the decimal number after "USER." of
// its last path component; 0 when the last component is not USER.<n>.
int Desk_Folder_Number(const char* path);
// The smallest n >= 1 that no folder of the desk list and none of the
// other register's list carries as its desk number.
int Next_Desk_Number();
// Writes <folder>\USER.id from the four identity texts. 1 when written.
int Write_User_Id(const char* folder);

// Why a folder may not be removed as a desk.
enum DESK_REMOVAL_CHECK {
    DESK_REMOVAL_OK = 0,
    DESK_REMOVAL_NOT_ABSOLUTE,  // no absolute path (drive and colon, or "/")
    DESK_REMOVAL_NOT_USER,      // the last component is not USER.<n>
    DESK_REMOVAL_MISSING,       // not there, or a link, or no folder
    DESK_REMOVAL_NO_ROOT,       // holds no ROOT folder
    DESK_REMOVAL_PROTECTED,     // the installation's top folder, a home folder or above one
    DESK_REMOVAL_OTHER_DEVICE,  // ROOT lies on another file system
};
// Checks a desk folder before its removal: its real path (no link on the
// way to it), last component USER.<n>, a ROOT folder inside on the same
// file system, neither TROVTOP nor the user's home nor a folder holding
// either of them. On DESK_REMOVAL_OK `native` holds the real path.
int Check_Desk_Removal(const char* path, char* native, int size);
