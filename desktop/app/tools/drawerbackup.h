// The drawer's files on a backup medium: the installation's list
// $DRWSAVE.DEF names groups of files by path patterns ("<VARIABLE>" parts
// replaced from the environment, wildcards in the last part); the user
// chooses groups, "sichern" copies their files into <backup path>\#DRAWER,
// "laden" copies them back, each into its pattern's own folder;
// "aktualisieren" puts the installation's prototype drawer in place.
#pragma once
#include <string>
#include <vector>

struct DRAWER_BACKUP_GROUP {
    std::string name;
    std::vector<std::string> patterns; // as written, variables not yet replaced
};

// Reads %DATA%\$DRWSAVE.DEF as far as it goes; false when it cannot be
// opened.
bool Read_Drawer_Backup_List(std::vector<DRAWER_BACKUP_GROUP>& groups);
// "<VAR>" parts replaced by the variables' values.
std::string Expand_Drawer_Pattern(const std::string& pattern);

// One int per group, 1 when the group is chosen.
extern std::vector<int> Drawer_Group_Flags;

// What a group holds: its files' total size and the newest DOS date and
// time (date * 65536 + time); from the backup directory when one is given.
struct DRAWER_GROUP_STATE {
    unsigned long long size;
    unsigned long newest;
};
DRAWER_GROUP_STATE Drawer_Group_State(const DRAWER_BACKUP_GROUP& group, const char* backup_dir);

// The choice: none for saving, the backup directory for loading. Flags set
// (a group with no bytes is inactive and not chosen); 1 when confirmed.
int Drawer_Backup_Sheet(const char* backup_dir);
// The copies of the chosen groups: into the backup directory, or from it
// into each pattern's folder. The count of files copied.
int Copy_Drawer_Groups(const std::vector<DRAWER_BACKUP_GROUP>& groups, const std::string& backup_dir, int load);

// Menu keys "_SAVEDRAWER", "_LOADDRAWER", "_REFRESHDRAWER".
void Save_Drawer();
void Load_Drawer();
void Refresh_Drawer();
// The sheet "Schubladeninhalt aktualisieren" that the refresh asks with:
// 1 confirmed, 0 cancelled.
int Refresh_Drawer_Sheet();

// Calls into other parts; a null entry does what the desktop does without.
struct DRAWER_BACKUP_HOOKS {
    // The backup path of the storage panel's sheet (mode 2 saving, 1
    // loading): "" for none. Null: none chosen.
    std::string (*choose_backup_path)(int mode);
    // The group sheet's answer (null: the sheet itself).
    int (*sheet)(const char* backup_dir);
    // The refresh question (null: Refresh_Drawer_Sheet).
    int (*refresh_question)();
    // The question after a drive error (null: Answer_is_Yes).
    int (*question)(const char* const* lines, int count);
};
extern DRAWER_BACKUP_HOOKS Drawer_Backup_Hooks;

// The drawer menu: "Schubladeninhalt" (sichern, laden, aktualisieren) and
// "Schublade schließen".
void Show_Drawer_Menu();
// Its "Schubladeninhalt" part alone (the tool bar's sixth button).
void Show_Drawer_Contents_Menu();

// The drawer menu's rows (only while the drawer is open).
void Install_Drawer_Backup_Actions();
