// The actions on the objects chosen in multiple-choice mode: saving their
// data categories on a backup medium, deleting data categories, deleting
// the objects themselves, and stripping an object of all category data but
// its input data (DEF) before it goes into the waste bin. Chosen project
// folders are entered and the components inside them visited (their
// sub-folders too when asked for).
#pragma once
#include "deskobj.h"

#include "deskdrive.h"

// What a visit does with a component's categories.
enum {
    CHOICE_COUNT = 0,  // count files and bytes into the overall rows
    CHOICE_DELETE = 1, // delete the selected rows' files
    CHOICE_SAVE = 2,   // back up the selected rows' categories
};

// The figures of the last counting pass: components visited, chosen
// objects that are no components.
extern int Chosen_Component_Count;
extern int Chosen_Folder_Count;

// One component (mode as above). Nothing for a pseudo-component, a
// component without class or a class without categories.
void Process_Chosen_Component(int mode, DESKTOP_OBJECT* component);
// The components inside a project folder (its sub-folders too when
// Recursive_Folders is set). A folder that cannot be entered is skipped;
// the open folder's directory, path, depth and list are back afterwards.
void Process_Chosen_Folder(int mode, DESKTOP_OBJECT* folder);
// The counting pass over every chosen object.
void Count_Chosen_Categories();
// The sheet "Sicherung starten": 1 when the user starts.
int Confirm_Choice_Backup();

// The menu actions "Datenkategorien sichern", "Datenkategorien löschen"
// and "Objekte löschen".
void Save_Chosen_Objects();
void Remove_Chosen_Categories();
void Remove_Chosen_Objects();

// Every category but DEF of one component, or of every component inside
// one folder (recursively), deleted. The choice is neither used nor changed.
void Remove_Categories_Except_DEF(DESKTOP_OBJECT* object);
// One chosen folder into the waste bin after the copy-mark question; 1
// when it went.
int Confirm_Folder_Removal(DESKTOP_OBJECT* folder);

// What these actions need around them. Null entries: the drive table's
// free space (Get_Disk_Free) and the sheet of backup paths
// (Choose_Backup_Path for writing). Questions go through Desk_Ask.
struct MULTI_ACTION_HOOKS {
    int (*disk_free)(int drive, DISK_SPACE_INFO* info);
    // 1 with Current_Backup_Path set, 0 when cancelled.
    int (*choose_backup_path)();
};
extern MULTI_ACTION_HOOKS Multi_Action_Hooks;

// Fills OP_SAVE_CHOSEN_OBJECTS, OP_MC_REMOVE and OP_MC_REMCAT of the
// desktop's table of operations.
void Install_Multiple_Choice_Action_Operations();
