// The print lists of a run: the table the calling program's definition
// declares (#KVL, #CHECK_KVL) marked by the lists the job names, with
// presence, date, size and the age check, walked in table order by every
// output run.
#pragma once
#include <cstdint>
#include <cstdio>

enum { KVL_LIST_TABLE_MAX = 50 };

struct PRINT_LIST_ENTRY {
    char title[256];
    char file[260];     // relative to the current directory
    char date_text[35]; // "dd.mm.yyyy - hh:mm'ss" or "Datum unbekannt"
    char size_text[25];
    int64_t time;       // modification time, seconds since 1970
    int size;           // bytes; 0 when missing
    int presence;       // 1 present, -1 missing
    int chosen;
    int date_red;       // older than an earlier list of the age check
    int job_position;   // among the job's lists; -1 not named
};

struct PRINT_LIST_TABLE {
    PRINT_LIST_ENTRY entries[KVL_LIST_TABLE_MAX];
    int count;
    int age_from, age_to; // entry indices taking part in the age check
    int age_warning;
    int choose_all_on_refresh; // the first refresh of the run chooses every present list
    int view_height;
    int cursor; // of Next_Print_List
};
extern PRINT_LIST_TABLE KVL_LIST_TABLE;

// Empties the table (the start of a run).
void Clear_Print_List_Table();
// Reads #KVL and #CHECK_KVL of an open application definition and
// refreshes; nothing without a file or without the current object's
// identification (`identification` null: the current object's).
void Read_Print_List_Table(FILE* definition, const char* identification = nullptr);
// Marks the n lists the job names (names, then the flag word, then titles
// when flag 4 is set) from an open job file.
void Take_Job_Print_Lists(int n, FILE* job);
// The same from names already read: n names, the job flags and, with flag
// 4, n titles (null: none).
void Take_Job_List_Names(int n, const char* const* names, int flags, const char* const* titles);
void Refresh_Print_List_Table();
// The file name of the first / next present, non-empty, chosen list, or
// null after the last (one static buffer).
const char* First_Print_List();
const char* Next_Print_List();
// The size text of a byte count ("1.50 KB", "5.00 MB").
void Format_List_Size(int64_t bytes, char* out, int size);
// The date text of a modification time (local time).
void Format_List_Date(int64_t time, char* out, int size);
int Get_Chosen_List_Count();
int Get_Selection_View_Height();
// Fills the main sheet's view area with the table: a pending click on a row
// (toggles it) or on "alle Drucklisten auswählen / abwählen" is applied
// first, then the rows, the column heads, the age warning and the two
// buttons are laid out.
void Draw_Print_List_Selection(int area);
// The pending requests the table's items leave for the next drawing (the
// row number from 1, 1 choose all, 2 choose none; 0 none).
extern int KVL_LIST_ROW_CLICK, KVL_LIST_ALL_REQUEST;
// Asks "ausgewählte Drucklisten löschen?" in the sheet "Nachfrage" (the
// paths of the chosen lists with content shown) and on OK deletes them;
// the name of each list removed goes to standard output. 1 for OK, 0 for
// cancel.
int Delete_Selected_Print_Lists();
// Plain-text lists: "_TXT" right after the first four characters.
bool Is_Plain_Text_List(const char* file_name);
