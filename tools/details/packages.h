// Positions that travel: a single position as a package file ("QVE-PostPack
// V1" with the service "DETAILS", its work files in blocks), written for
// export and for templates, shown before it is loaded and loaded back as a
// new position; and the desk's template store with the hand-off of the
// template chooser. Texts are code page 850; paths are system paths.
#pragma once
#include "details.h"

#include <string>

// ---- Packages ------------------------------------------------------------------------

// The line between the header and the file blocks and between blocks.
constexpr const char* PACKAGE_BLOCK_LINE = "@----------";
// The name of the working package in TEMP.
constexpr const char* DETAILS_PACKAGE_NAME = "DETLPACK.PCK";

// %TEMP%\<name> (system path).
std::string Details_Temp_File(const char* name);

// Writes the package of the position's work files <key>-.* to `path`
// (number and name as stored, 5 and 45 characters); 0 when the file cannot
// be created or written (nothing is left then), else 1. When
// %TEMP%\DETLPACK.PCK exists afterwards it is uuencoded in place.
int Write_Position_Package(const char* number, const char* name, const VERIFICATION_TYPE_NODE* type,
                           const char* path);
// %TEMP%\DETLPACK.PCK to its uuencoded form in place: 1, or 0 when a file
// cannot be opened or written (the plain package then stays).
int Uuencode_Position_Package();

// What the preview of a package found.
enum PACKAGE_STATE {
    PACKAGE_UNREADABLE = 0,   // the file cannot be opened
    PACKAGE_FOREIGN = 1,      // no "QVE-PostPack V1"
    PACKAGE_NO_SERVICE = 2,   // no "SRV=" line
    PACKAGE_OTHER_SERVICE = 3,
    PACKAGE_NO_TYPE_NUMBERS = 4, // "APP=" or "INM=" missing or no number
    PACKAGE_TYPE_MISSING = 5,    // no installed type of that application and type number
    PACKAGE_USABLE = 6
};

// The header values of a package.
struct POSITION_PACKAGE_INFO {
    int state;
    int has_srv, has_dat, has_id, has_org, has_dsk, has_cls, has_cln, has_app, has_inm, has_num, has_nam;
    std::string srv, dat, id, org, dsk, cls, cln, num, nam;
    int application, type_number;
    int cvr_count;
    std::string cvr[15];
    VERIFICATION_TYPE_NODE* type; // usable: the installed type
};
// Reads the header of a package (plain form) and judges it.
POSITION_PACKAGE_INFO Read_Position_Package_Info(const char* path);
// The preview: empties the view area, fills it for the package and, when it
// is usable, remembers its type, number and name for the new position.
// The state found.
int Read_Position_Package(int area, const char* path);
// Forgets the package last previewed.
void Forget_Position_Package();

// The outcome of reading the file blocks.
enum PACKAGE_LOAD_RESULT {
    PACKAGE_LOAD_FAILED = -1,   // the file cannot be opened or the files not be placed
    PACKAGE_LOAD_INCOMPLETE = -2, // a damaged or cut block: nothing placed
    PACKAGE_LOAD_BAD_NAME = -3, // a file name that would leave the project folder
    PACKAGE_LOAD_EMPTY = 0      // no file blocks
};
// Reads the file blocks of the package into a folder of its own in TEMP and,
// when "***END***" was reached with every block whole and every name plain,
// places them as the work files <key><name> of the project folder (the old
// work files go first). The count of files placed (> 0), or a
// PACKAGE_LOAD_RESULT. With `create` and at least one file, the position of
// the previewed package is created from them.
int Load_Package_Files(const char* path, int create);
// A file name of a package block that may become <key><name>: it begins
// with '-', holds no separator, no drive colon, no "..", no control byte.
bool Is_Package_File_Name(const char* name);
// The new position of the previewed package from the placed work files;
// null when none was previewed or it cannot be made.
DETAIL_POSITION* Create_Position_From_Package();

// The position's work files with its input file and the project text
// <key>-.TXT ("number: name"), as an export or a template needs them; 0
// when they cannot be extracted.
int Provide_Position_Files(DETAIL_POSITION* pos);

// The export as the sheet's OK does it: send 1 (mail) or 2 (file), place 1
// desktop, 2 documents, 3 the folder; the file name as typed. 1 when the
// package left; 0 after the message that says why not.
int Export_Position_Package(DETAIL_POSITION* pos, int send, int place, const char* file_name,
                            const char* folder);
// The mail subject of the last export: "%s-Position (%s)".
const char* Position_Mail_Subject();

// The sheets: action 19 (export the selected position) and 18 (load).
void Export_Position();
void Import_Package();

// ---- The package service -------------------------------------------------------------

// Decodes a uuencoded package into %TEMP%\DETLPACK.PCK: 1, or 0 for a plain
// package or on error.
int Decode_Details_Package(const char* path);
// Make_Package_File_Name of the service: mode 1 the sheet's ".ppd" name,
// mode 2 the name a file gets.
std::string Package_File_Name(const char* text, int mode);
// The service's file dialog for packages: 1 and the path (260 bytes).
int Choose_Details_Package_File(char* result, int save, char* name);
// Sends the file to the package service's mailbox with the subject and the
// start of the text.
void Send_Details_Package_Mail(const char* path, const char* subject, const char* note);

// ---- Templates ---------------------------------------------------------------------------

// %DRAM%\Templates\<A>\<G>_<T> (system path; empty without DRAM).
std::string Template_Directory(int application, const char* directory);
// Creates the missing folders; the first n >= 1 that no "%d.ppd" line of
// index.<A> names; 0 when a folder cannot be made.
int Next_Template_Number(int application, const char* directory);
// The index record of a template: an empty line, "%d.ppd", the name
// between 0xAE and 0xAF, the description as a text block.
int Write_Template_Index_Record(FILE* stream, int number, const char* name, const char* description);
// Saves the position as template of its type (package, index record, the
// type's icon); the template's number, 0 when nothing was saved.
int Save_Position_As_Template(DETAIL_POSITION* pos, const char* name, const char* description);
// Action 21: the sheet "Vorlagenverwaltung" for the selected position.
void Save_As_Template();

// Starts %EXEC%\Template.exe for the type and waits; its exit code (0 when
// EXEC is unset or it cannot be started).
int Choose_Template(const VERIFICATION_TYPE_NODE* type);
// The "NAM=" value of the package that %TEMP%\Template.<A> names; empty
// when there is none.
std::string Chosen_Template_Name(const VERIFICATION_TYPE_NODE* type);
// Reads and deletes %TEMP%\Template.<A> and loads the files of the package
// it names as the work files; the count of files (see Load_Package_Files).
int Load_Chosen_Template_Files(const VERIFICATION_TYPE_NODE* type);

// The new-position dialog's "Vorlage laden": the chooser, then the chosen
// template's name into the name field (45 characters, blank-padded). 1
// when a template was chosen.
int Template_Choice_For_Dialog(const VERIFICATION_TYPE_NODE* type, char* name_field);
// The dialog's OK after a choice: the template's files become the new
// position's data. 1 when they were archived into its part.
int Apply_Chosen_Template(DETAIL_POSITION* pos);
// The dialog ended without OK: the choice and its hand-off file go.
void Forget_Template_Choice();
