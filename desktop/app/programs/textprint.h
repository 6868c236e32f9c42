// Printing a text document from the desk's viewer: the print manager's
// busy check, the desktop's own print job #PRINT.JOB in TEMP and the
// print manager run until it ends.
#pragma once
#include "textview.h"

#include <cstdio>
#include <string>

// 1 when printing may go on (no job waiting, a job left over by an ended
// print manager deleted, or the running job cancelled), 0 when the print is
// left (postponed, or the print manager's window shown).
int Check_Print_Manager_Ready();
// The spool file with the smallest free number n ("%d.SRC" in HOME's
// SPOOL folder) into Desk_Spool_Name; its number, 0 when none.
int Find_Free_Spool_Name();
extern char Desk_Spool_Name[261];
// The job text for the active component in the open folder (the desk's
// EXEC, the spool file and the print list named).
std::string Text_Print_Job(const char* spool, const char* print_list);
// Writes the job to the path; never over an existing file or through a
// link. 0 when it cannot be created or written (nothing stays behind).
int Write_Text_Print_Job(const char* job_path, const char* spool, const char* print_list);
// The print button of the viewer: the whole sequence.
void Print_Text_Document(FILE* text, TEXT_PRINT_LIST_WRITER writer);
