// The batch list: jobs of batch-capable menu entries collected in the
// desk's JOBS.SH while the list is open, run later in one go by the batch
// starter Stapelstart. BATCH.OPEN carries the open state across starts.
#pragma once
#include <cstdint>
#include <string>

extern int Batch_List_Open;
// The active flags of the desk menu "Auftragsliste" (deskdispatch.h) follow
// the list.
// Called after the flags changed (the desktop's menu takes them); may be null.
extern void (*Batch_Menu_Changed)();

// <HOME>\JOBS.SH.
std::string Batch_List_Path();
// The opening block of a new list or of an extension, dated now.
std::string Batch_Opening_Block(int extension);

// One job for a component, in the texts of its current-object file.
struct BATCH_JOB {
    const char* folder_title;  // the open folder's display path (levels split by 0x1A)
    const char* display_name;  // the component's
    const char* entry_text;    // the menu entry's text with its batch mark
    const char* filer_name;    // current-object lines 1 to 3
    const char* basic_name;
    const char* suffix_name;   // empty: "-"
    const char* program_folder;
    int class_no;
    int32_t object_id;
    const char* folder_path;   // the open project folder
    const char* program;       // the entry's program name
    const char* file_name;     // the component's four letters
};
// The fifteen lines of a job (control characters of every text made blanks).
std::string Batch_Job_Text(const BATCH_JOB& job);
// Appends a job to JOBS.SH; 0 (and a message naming the file) on failure.
int Append_Batch_Job(const BATCH_JOB& job);

// The mark in front of every batch-capable entry's text, and back.
void Mark_Batch_Entries(int on);

void Restore_Batch_State();
void Open_Batch_List();
void Close_Batch_List();
void Remove_Batch_List();
void Show_Batch_List();
void Start_Batch_List();

// The first display line after a page step (2 up, 3 down) of a list of n
// lines, 20 a page.
int Batch_Page_Step(int first, int n, int code);
