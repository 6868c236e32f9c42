// The current object: which component a program works on, to which program
// and application it belongs, and where that program's files lie. Read once
// per process from the current-object file (TROVOBJ, else #CURRENT.OBJ in
// TEMP) that the desktop writes before it starts the program. Texts are
// code page 850 and returned as pointers into one record, valid until the
// next load or change; NULL marks a missing value.
//
// One component may stand for several programs in turn ("levels"), listed
// in the multi-program level file <identification>.mpl in the current
// folder.
#pragma once
#include <cstdint>
#include <cstdio>

struct CUROB_INFO {
    char filer_name[33];
    char basic_name[33];
    char suffix_name[33];
    char program_name[13];
    int32_t application_number;
    int32_t object_id;
    char version_string[33];
    char identification[5];
    char program_path[261];
    char program_string[33];
    char private_data_path[261];
    char root_path[261];
    // 1 = missing
    char no_filer_name, no_basic_name, no_suffix_name, no_program_name, no_version_string, no_identification,
        no_program_path, no_program_string, no_private_data_path, no_private_font_path, no_root_path;
    int loaded;
    int32_t level_count;    // -1 until CurOb_MultiProg_Level
    int32_t selected_level; // 0: none
    char level_title[66];
};

char* CurOb_Filername(void);
char* CurOb_Basicname(void);
char* CurOb_Suffixname(void);
char* CurOb_Programname(void);
int32_t CurOb_Application_Number(void);
int32_t CurOb_Object_Id(void);
char* CurOb_Versionstring(void);
char* CurOb_Identification(void);
char* CurOb_Programpath(void);
char* CurOb_Programstring(void);
char* CurOb_Privat_Datapath(void);
char* CurOb_Privat_Fontpath(void);
char* CurOb_Rootpath(void);

int32_t Set_CurOb_Object_Id(int32_t id);
char* Set_CurOb_Basicname(const char* name);
// 1 when that folder does not exist, else 0.
int Set_CurOb_Privat_Datapath(const char* path);
// Writes the record back to the current-object file: 0, or -1 when no file
// name can be formed or the file cannot be written.
int Update_CurOb_File(void);

// Number of levels (0 when there is no level file).
int32_t CurOb_MultiProg_Level(void);
// Switches to a level; 0 goes back to the file's own values.
void Set_CurOb_MultiProg(int32_t level);
// The selected level's title, NULL when no level is selected.
char* CurOb_MultiProg_Title(void);

// Reads up to the first byte that is no tab, newline or blank and returns
// it (EOF included).
int Skip_Blank_Chars(FILE* stream);
// After blanks, a text between the bytes 0xAE and 0xAF: copied into buf
// (maximum + 1 bytes, NUL-terminated); returns its length, or maximum when
// it was longer; -1 (nothing stored) when no 0xAE comes.
int Read_Guillemet_String(FILE* stream, char* buf, int maximum);
