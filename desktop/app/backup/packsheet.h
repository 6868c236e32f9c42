// The package sheets of the desktop: loading a package file ("Paketdienst"),
// sending the input data of the active component as a package by mail or
// as a file ("Eingabedaten per E-Mail versenden"), the mail of a package
// file and the file dialog and names of package files.
#pragma once

#include "qvefilesel.h"

#include <string>

// A package file name built in a static buffer (the next call overwrites
// it). Every \ / : * " < > | ? becomes "_". Mode 2 also turns the code page
// 850 letters Ä ä Ö ö Ü ü ß into Latin-1 (for Windows programs that take
// Latin-1 names; the desk's own file calls take the code page 850 name).
// Mode 1 appends ".ppd" for a 20-character field: cut to 16 characters
// before it when longer than 15, else padded with blanks to 20 after it.
// Modes other than 1 finally remove leading and trailing blanks.
const char* Make_Package_Name(const char* text, int mode);

// The file dialog for package files. Without save: an existing file is
// chosen. With save: the proposed name is the file-name part of name (when
// given), else the active component's display name, else "Bauteil". 0 when
// cancelled; else the chosen path (system path) in path (260 bytes), its
// folder and name remembered for the next dialog, and the chosen file name
// with its extension in name (99 bytes) when name is given; 1.
int Choose_Package_Path(char* path, int save, char* name);

// Hands the package file (system path) to the user's mail program, or
// saves the prepared mail in the outbox and names it; a failure is told
// with the "Sorry" message. 1 shown or saved, 0 failed.
int Mail_Package_File(const char* path);

// The load sheet: until the user loads a package into the open project
// folder or cancels.
void Load_Package_Sheet();
// The mail sheet for the active component; nothing without one or when
// its program class has no data categories.
void Send_Input_Data_Mail();

// The package-service mailbox: the machine's setting "Adresse" below
// PACKAGE_SENDER_KEY, else the user's; "" when neither names one.
std::string Package_Service_Address();

// What these sheets need of the desktop's other parts (null: the window
// library's file dialog).
struct PACKAGE_SHEET_HOOKS {
    // In place of QVEGetFileNameEx: 0 chosen (the path in file_buffer).
    int (*file_dialog)(QVE_GET_FILE_NAME_EX* request);
};
extern PACKAGE_SHEET_HOOKS Package_Sheet_Hooks;

// Forgets the package folder and the sheets' places, as at the
// desktop's start.
void Reset_Package_Sheets();

// Puts the package operations (code 61 and "_POSTAMT": the mail sheet;
// code 62: the load sheet) into the desktop's table of operations, and
// lets the user drag a loaded component to its place (unless a placing
// is installed already).
void Install_Package_Operations();
