// The sheet an export asks for its file with: a picture of what the export
// makes, the file name (typed, or chosen with the file selection), a check
// box for opening the file afterwards, and cancel, help and confirm. The
// text, RTF and Vorlix exports differ only in what the record below holds.
#pragma once
#include "druckhof/sheetplace.h"

#include <string>

enum { KVL_EXPORT_NAME_SIZE = 261 };

struct KVL_EXPORT_FILE_SHEET {
    const char* title;
    const char* picture;    // fills (4, 36) to (441, 235) of the sheet
    const char* check_text; // the check box's label
    // The check box's state as the sheet opens; none: on.
    int (*check_start)();
    // The file selection behind the browse button.
    const char* browse_title;
    const char* browse_filter; // "<text>\0<pattern>\0\0"
    const char* browse_extension;
    int browse_flags;
    int browse_size;
    // The name offered: the one kept for the run, else the user string,
    // else the default.
    const char* user_string;
    const char* default_name;
    // A cancelled sheet keeps the name as it was edited for the next opening
    // (else only a confirmed name is kept).
    bool cancel_keeps_name;
    // Confirmed: the field's name (blanks trimmed) and the check box; its
    // result is the sheet's.
    int (*confirm)(const char* name, int check);
    // Nobody to answer the sheet: the stored name (null when none is
    // stored); its result is the sheet's.
    int (*unattended)(const char* stored);
};

// What a sheet keeps for the rest of the run.
struct KVL_EXPORT_FILE_STATE {
    char name[KVL_EXPORT_NAME_SIZE];
    bool name_known;
    KVL_SHEET_PLACE place;
};

// Shows the sheet and runs what it was answered with: the result of
// `confirm` or `unattended`, 0 when cancelled.
int Run_Export_File_Sheet(const KVL_EXPORT_FILE_SHEET& sheet, KVL_EXPORT_FILE_STATE& state);
// The name the next opening offers.
void Keep_Export_File_Name(KVL_EXPORT_FILE_STATE& state, const char* name);
// Name and place forgotten: the next opening starts as the run's first.
void Forget_Export_File_State(KVL_EXPORT_FILE_STATE& state);

// The button row of the export sheets along y: cancel (code 3), help
// (topic "KVL") and confirm (code 2); then the sheet is activated and shown
// (`update`: pxBuff's state from before the sheet was built) with the
// pointer on confirm. The user's moves of the sheet are counted into *dx,
// *dy, which must live while the sheet is open.
void Show_Export_Sheet(int cancel_x, int help_x, int ok_x, int y, int update, int* dx, int* dy);

// The file-name field of an export sheet: blanks around the name dropped,
// and the name as a full system path (relative names start at the
// current folder).
std::string Export_Trimmed(const char* s);
std::string Export_Full_Path(const std::string& name);
