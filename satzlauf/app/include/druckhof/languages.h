// The languages print lists can be printed in: the translation files that
// exist for the programs of the current object (desk files in DRAM,
// installed files in <program>\LANG), one record of languages per
// program with one index per language across all programs, the choice
// list of the device dialog, and the export of the lists' texts for the
// translation tool.
#pragma once
#include "qveviewarea.h"

enum { KVL_LANGUAGE_SLOTS = 33 };

struct LANGUAGE_ENTRY {
    char* name;           // own copy
    char* installed_file; // own copy or null
    char* desk_file;      // own copy or null
    int available;        // 1 installed file, -1 desk file only, 0 unused
    int reserved;         // stays -1
};

struct PROGRAM_LANGUAGES {
    char program_string[261];
    char program_name[261]; // the program's folder below EXEC
    char program_path[261];
    LANGUAGE_ENTRY slots[KVL_LANGUAGE_SLOTS];
    int slot_count;
};

void Read_Language_Table();
void Free_Language_Table();

// The choice list (colour, name per global language) and its length; an
// index outside the list is set to 0.
const SELECTOR_ENTRY* Get_Language_Choices(int* count, int* index);
// Global language n (0 < n < count, available), else null.
const char* Get_Language_Name(int n);
int Is_Language_Available(int n);
// By name (blanks around it ignored): 1 and the name padded to `width` in
// the buffer; unknown: 0, index 0, "deutsch" (with the message when asked).
int Find_Language(int* index, char* name, int width, int message);
int Get_Language_Name_Padded(int n, char* buffer, int width);

// Selects the record of the named program (null: the first record).
void Select_Program_Languages(const char* program_name);
// The selected record: the installed and the desk file of language n.
const char* Get_Language_Entry_Text(int n);
const char* Get_Language_Entry_Value(int n);
int Get_Program_Record_Count();
const PROGRAM_LANGUAGES* Get_Program_Record(int i);
const PROGRAM_LANGUAGES* Selected_Program_Record();
const PROGRAM_LANGUAGES* Global_Language_Table();
// A record for a program below EXEC that is not one of the current
// object's (a plain folder name only); null when none is made.
PROGRAM_LANGUAGES* Add_Program_By_Folder(const char* folder);

// The texts of the chosen print lists into TEMP\LANGUAGE.TXT, then the
// translation tool EXEC\Language with the chosen program.
void Export_Translation_Texts();
// The same steps without the program sheet and the tool: the texts of the
// given lists for the record `program` (-1: none chosen) into `path`.
// 1 when the file was written.
int Write_Translation_Texts(const char* path, const char* const* lists, int count, int program);
// The "Programmname" sheet: the chosen record, -1 on cancel.
int Choose_Export_Program(int preselected);
