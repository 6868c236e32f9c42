// The data-condition sheet "Datenzustand" of the active component: how much
// each of its data categories holds, which are compressed and which hold
// changed data; on a choice of categories it compresses, expands, backs up
// and deletes them, or packs the component into a package file
// ("Paketdienst") that can be mailed.
#pragma once

#include <string>

// Runs the sheet for Active_Desk_Object until the user ends it.
void Edit_Data_Condition();

// The package sheet "Paketdienst" of the data-condition sheet: asks for the
// file, writes the package of the chosen categories (Data_Condition) there
// and confirms it or hands it to the mail module.
void Data_Condition_Package_Sheet();

// The confirmation "QVE-Paketdienst" for a package file written to path
// (code page 850 name).
void Show_Package_Confirmation(const char* path);

// The file name the package sheet proposes: the user's desktop folder, a
// backslash and the active component's package name; "Versand.ppd" without
// an active component.
std::string Proposed_Package_File();

// The activity of the sheet's seven buttons (1 active, -1 inactive), in
// the order of their actions: komprimieren, extrahieren, sichern, löschen,
// Paketdienst, Hilfe, Ende.
struct DATA_CONDITION_BUTTONS {
    int active[7];
};
// The activity as the sheet shows it now (all -1 while no sheet is open).
DATA_CONDITION_BUTTONS Data_Condition_Button_State();

// What the sheet needs of the desktop's other parts. A null entry does what
// the desk does: the backup writes through the sheet "Sicherungspfade",
// the file dialog is the package sheets' one, the mail module is the
// platform's.
struct DATA_CONDITION_HOOKS {
    // In place of Backup_Active_Component.
    int (*backup)();
    // In place of Choose_Package_Path in save mode: 1 with the system path in
    // path (261 bytes).
    int (*choose_file)(char* path);
    // In place of Mail_Package_File.
    int (*mail)(const char* path);
};
extern DATA_CONDITION_HOOKS Data_Condition_Hooks;

// Forgets both sheets' places, as at the desktop's start.
void Reset_Data_Condition_Sheets();

// Fills Desk_Operations[OP_EDIT_DATA_CONDITION] (code 16 with an active
// component and the menu key "_DATACONDITION").
void Install_Data_Condition_Operations();
