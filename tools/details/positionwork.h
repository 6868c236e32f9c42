// Working on positions: the engineering program of a position's type runs
// as a child for that one position in one of 30 slots (children.cpp), the
// multi-program levels file <key>.mpl, and the joined print list <key>.KVL
// with the hand-off to the print program (printlist.cpp).
//
// The child contract: argv "<program> <key> <type number> <slot> <part id>"
// (and "-refresh" for the automatic update), the project folder as current
// directory, TROVOBJ naming the child's current-object file (the desk's file
// with lines 4 and 5 replaced), the position's files as <key>_NN.<ext>, and
// the exit code: not 0 when the position's data changed. Detailprobe
// (tools/detailprobe) is a small program of that kind.
//
// None of these functions draws: messages go through Details_Message_Hook,
// the question at the end through Details_Question_Hook, and the window
// program fills the redraw and progress hooks below.
#pragma once
#include "details.h"

#include <cstdio>
#include <string>

#define DETAILS_CHILD_SLOTS 30

struct CHILD_SLOT {
    int process;               // slot of QVESpawnv mode 2; 0 = entry free
    DETAIL_POSITION* position; // the position being worked on
};
extern CHILD_SLOT Child_Slots[DETAILS_CHILD_SLOTS];

// Remembers TEMP and TROVOBJ and empties the slot table (start-up).
void Init_Child_Slots();
// The count of children running.
int Running_Children();

// Clears the in-work mark; with `changed` not 0 the changed time becomes
// now, the header is rewritten and the work files <key>-.* are archived
// into the part. The list is redrawn.
void Finish_Position_Work(DETAIL_POSITION* pos, int changed);
// <key>-.INP from the type's input template unless it exists; 1 when the
// file is there afterwards.
int Provide_Input_File(const VERIFICATION_TYPE_NODE* type);
// <key>-.TXT with one or three lines; 1 when written.
int Write_Project_Text(const DETAIL_POSITION* pos, int lines);
// The child's current-object file for slot NN (TROVOBJ's tenth and ninth
// characters from the end replaced by the two digits); empty when TROVOBJ
// is too short for them.
std::string Child_Object_Path(int slot);
// Writes the child's current-object file; 1 when written.
int Prepare_Child_Object(const VERIFICATION_TYPE_NODE* type, int slot);

// Starts the child asynchronously; 1 when started.
int Start_Position_Program(VERIFICATION_TYPE_NODE* type, int type_number, int part_id, DETAIL_POSITION* pos);
// Starts the child with "-refresh" and waits: the exit code, -1 not
// started, -2 no usable code, 0 when no slot was free.
int Run_Position_Refresh(VERIFICATION_TYPE_NODE* type, int type_number, int part_id);
// The idle poller of the main sheet (Set_CallSometimesFunc_to_PS).
void Poll_Position_Programs();
// Action 6: works on the selected position; 1 when its child started.
int Edit_Position();
// The end while children run ("Ja" to the question): every occupied slot
// cleaned up as at its end, nothing saved, the table emptied.
void Abandon_Position_Programs();
// The closing question while children run: 1 when the program may end
// (none running, or the user said yes, after which the slots are cleaned).
int Confirm_End_With_Children();

// One position of the automatic update (Ctrl+R): extract, input file,
// project text, the refresh run, finish; the run's result. A real exit
// code other than 0 stores the position; -1 and -2 store nothing.
int Refresh_One_Position(DETAIL_POSITION* pos);
// The positions the update takes, in list order (types with the refresh
// flag); the count, `out` holds at most `max`.
int Refresh_Candidates(DETAIL_POSITION** out, int max);

// <key>.mpl; 1 when written.
int Write_Multiprog_Levels();
void Delete_Multiprog_Levels();

// ---- The joined print list --------------------------------------------------------

// Writes <key>.KVL; 1 when the file was written.
int Write_Joined_Print_List();
// Copies a position's print list into `target` with the two rewrites
// ("#CONTENTS" -> "#ACTIONSTRING", the running number after the first
// 0xCE "@"), then deletes the source; 1 on success.
int Copy_Position_Print_List(const char* file_name, FILE* target, int running_number);
// The same on open streams (no delete): what the copy and the benchmark run.
int Copy_Print_List_Stream(FILE* source, FILE* target, int running_number);
// Action 8: refused while children run; else the list, the levels file,
// Fernsatz waited for, the levels file removed. 1 when the print program
// was started.
int Print_Positions();
// %EXEC%\Fernsatz (program path, key), waited for; the result of the start,
// or -1 when EXEC is unset.
int Start_Print_Program();
// Action 11: %EXEC%\Planschau.exe (program path, key), waited for.
int Show_Plans();

// ---- Hooks of the window program -------------------------------------------------------

// Redraws the positions list (after a child's end).
extern void (*Position_List_Redraw_Hook)();
// A yes/no question with the warning symbol; null: the answer is no.
extern int (*Details_Question_Hook)(const char* title, const char* const* lines);
// The busy scale while the joined list is written: begin (count), step
// (done, count), end.
extern void (*Print_Progress_Begin_Hook)(int count);
extern void (*Print_Progress_Step_Hook)(int done, int count);
extern void (*Print_Progress_End_Hook)();
