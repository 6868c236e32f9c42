// The installations tool (desk tool #INSTALL): company logos from a medium,
// and removing an installed component program together with the files it
// placed in DATA and DRAM; afterwards the registry, the drawer and the
// program lists are built again.
#pragma once
#include <string>
#include <vector>

struct INSTALL_PROGRAM_ROW {
    std::string name;   // the program name, padded with blanks to 8
    std::string folder; // its folder below EXEC
};

// The registry's programs from its second entry on (no pseudo-classes),
// one row for consecutive entries of the same program.
std::vector<INSTALL_PROGRAM_ROW> Installation_Program_List();
// The warning before removing: the program name and the class names of
// every entry of it.
std::vector<std::string> Installation_Warning_Lines(const char* program_name);
// Deletes the files FILELIST.DEF of the program folder names ("<DATA>..."
// and "<DRAM>..." lines; only files that lie inside those folders), then
// the folder with everything below it. A folder name that is empty, "." or
// ".." or holds a path separator is refused (0).
int Remove_Program_Files(const char* folder);
// The whole removal after the warning "WARNUNG!" (yes first): the sheet
// "Bitte warten" with the program's name while files, folder, drawer,
// registry, drawer again and apps.lst are done, a second's pause, the desk
// redrawn. 1 when removed.
int Remove_Installed_Program(const INSTALL_PROGRAM_ROW& row);
// The logo choice: a directory holding DESCRIPT handed to the logo
// installation; without it the question to try again.
void Install_Logos_From_Medium();

// The sheet "Installationen".
void Installations_Tool();

// Calls into other parts; a null entry does what the desktop does without.
struct INSTALL_TOOL_HOOKS {
    // The warning's question (null: Answer_is_Yes, default yes).
    int (*question)(const std::vector<std::string>& lines);
    // A directory of the backup-path sheet (mode 1): "" for none.
    std::string (*choose_directory)();
    // The logo installation sheet and its step (null: nothing installed).
    int (*logo_sheet)(const char* directory);
    void (*logo_install)(const char* directory);
    // The registry loaded again (null: Load_Program_Registry).
    void (*reload_registry)();
    // The pause before the sheet "Bitte warten" closes (null: QVESleep).
    void (*wait)(int ms);
};
extern INSTALL_TOOL_HOOKS Install_Tool_Hooks;
