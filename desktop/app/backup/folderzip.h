// Project folders as zip files: a folder of the open folder leaves the desk
// as <name>.QVE and <name>/... in a zip file and comes back from one under
// a new name and id. 7za runs with an argument vector; an import unpacks
// into %TEMP%\zip only after every entry was checked, and adds nothing to
// the desk until the folder's copy is complete.
#pragma once
#include "deskobj.h"

#include <string>
#include <vector>

// Menu key "_EXPORT" and the desk's sixth button for a project folder: the
// active object, when it is a project folder, packed into a chosen .zip
// (any other extension becomes ".zip"). The zip is packed under a temporary
// name beside it and renamed over an old one only when 7za succeeded; a
// failure keeps the old zip and says so.
void Export_Folder_Zip();
// The third choice for loading component data: a chosen zip file's project
// folder copied into the open folder under the first free name, with a new
// object id, placed by the user. Every failure shows "Der Ordner konnte
// nicht geladen werden." and why; the desk is then unchanged.
void Import_Folder_Zip();

// The packing of the export without a desk and without a screen (also for
// build tools): <name>.QVE and the directory <name> of `folder` (system or
// Linux path; "." the current one) packed into the zip file `zip`, under a
// temporary name beside it and renamed over an old one only when 7za
// succeeded. `log` (Linux path) gets 7za's output when given.
enum {
    FOLDER_ZIP_OK = 0,
    FOLDER_ZIP_NO_TEMPORARY, // no file can be made beside the zip
    FOLDER_ZIP_NO_PROGRAM,   // 7za missing
    FOLDER_ZIP_PACK_FAILED,  // 7za failed; an old zip is unchanged
    FOLDER_ZIP_NOT_REPLACED, // the old zip could not be replaced
};
int Pack_Folder_Zip(const char* folder, const char* name, const char* zip, const char* log);

// Copies the folder `source` into the existing folder `target` (system
// paths): sub-folders first (each made and copied in turn), then the files,
// overwriting files of the same name. Links are never followed nor made:
// they and files that cannot be copied are passed over and their paths
// (below `source`) added to `passed_over` when given. 0, or 20 when a folder
// cannot be made (at once, nothing more is copied).
int Copy_Folder_Tree(const char* source, const char* target, std::vector<std::string>* passed_over = nullptr);

// The sheet "Projektordner zippen" before the export's file dialog: the
// picture SaveMedia1.bmp with two areas to click, the first going on (1),
// the second, the close box and a click beside the sheet ending (0).
int Folder_Zip_Export_Chooser();

// What the operations ask of the user; tests answer in their place. Each
// may be null (then the sheet, the file dialog and the dragged outline are
// used).
struct FOLDER_ZIP_HOOKS {
    // The sheet before the export: 1 go on, 0 end.
    int (*choose_export)();
    // The file dialog: `path` (system path, `size` bytes) holds the
    // proposal and gets the choice; 1 chosen, 0 cancelled.
    int (*choose_file)(int save, const char* title, char* path, int size);
    // The drop of the new folder's outline in screen pixels; 0: none.
    int (*place)(DESKTOP_OBJECT* object, int* x, int* y);
};
extern FOLDER_ZIP_HOOKS Folder_Zip_Hooks;

// The zip path remembered from the last dialog ("" before the first).
extern std::string Folder_Zip_Last_Path;

// Sets Desk_Operations[OP_EXPORT_FOLDER_ZIP].run.
void Install_Folder_Zip_Operations();
