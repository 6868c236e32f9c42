// The print manager's run: the start-up paths, the print job with the
// lists it names, the colour mode of the calling program, and the dispatch
// of a job to the device-information answer, an unattended output or the
// main sheet.
#pragma once
#include <cstdio>
#include <string>

struct KVL_DEVICE;

enum { KVL_JOB_LIST_MAX = 50 };

struct KVL_PRINT_JOB {
    int device_key;
    int mode;          // 0/1 normal, -1 view, -2 check, -3 device query, 2.. settings
    int project_lines; // 1: six project lines and two numbers follow the mode line
    int options;       // 0x1000: the paper block follows
    char filer_name[79], basic_name[79], suffix_name[79];
    char title_1[29], title_2[29];
    char program_folder[260];
    int header_numbers[2];
    char printer_definition[260];
    char printer_description[100];
    char second_definition[260];
    char identification[259];
    char program_string[19];
    char program_name[260];
    char port_word[32];
    char paper_name[100];
    float margins[6];
    char spool_path[260];
    int list_count;        // as the job gives it
    int lists_read;        // names taken (at most KVL_JOB_LIST_MAX)
    char lists[KVL_JOB_LIST_MAX][260];
    char list_titles[KVL_JOB_LIST_MAX][260];
    int flags;
    int query;
    char answer_path[260];
};
extern KVL_PRINT_JOB KVL_JOB;

// Job flag bits.
enum {
    KVL_JOB_TITLES = 0x0004,
    KVL_JOB_COLOUR = 0x0008,
    KVL_JOB_MONOCHROME = 0x0010,
    KVL_JOB_PRINT_AT_ONCE = 0x1000,
    KVL_JOB_VIEW_AT_ONCE = 0x4000,
    KVL_JOB_NO_SHEET = 0x8000,
};

// The start-up paths; 0 and the missing variable's name in *missing when
// one of EXEC, DATA, DRAM, TEMP is not set.
extern char KVL_EXEC_PATH[261], KVL_DATA_PATH[261], KVL_TEMP_PATH[261];
extern char KVL_JOB_FILE[261];
int Take_Start_Paths(const char** missing);
// The job file: the argument, else TEMP\#PRINT.JOB.
void Set_Job_File(const char* argument);

int Read_Print_Job(const char* path);
// One line of a job or definition file without its end (CR LF or LF);
// false at the end of the file.
bool Read_Job_Line(FILE* file, std::string& line);
int Read_App_Def(const char* program_name, int application, int* colour_mode);
int Delete_Job_File(int value);
void Load_Logos_And_Title_Data();

int Find_Viewer_Device(int key);
int Find_Printer_Device(int key);
int Run_Output_For_Device(int action);

// What the dispatch decided.
enum {
    KVL_RUN_END = 0,        // nothing more to do
    KVL_RUN_ANSWERED = 1,   // the device query was answered
    KVL_RUN_OUTPUT = 2,     // *action on the current device
    KVL_RUN_MAIN_SHEET = 3, // the interactive run
};
// Steps 7 to 9 of a run: the device list's read result in, the decision out
// (the device query is answered here; an output's action in *action).
int Dispatch_Print_Job(int list_read_ok, int* action);
// The whole program; its exit status.
int Druckhof_Main(int argc, char** argv);
