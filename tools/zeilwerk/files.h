// Zeilwerk as a program around its buffer: the editor job, loading and
// saving the text file with its kept header, the print list ZEILED.KVL,
// and the ways to end.
#pragma once
#include "buffer.h"

#include "plat/clock.h"

#include <string>
#include <vector>

// The editor job <TEMP>\#EDIT.JOB as the editor reads it.
struct EDIT_JOB {
    std::string path;   // the file to edit (system path, often relative)
    int lines = 0;      // window rows; below 1: the whole screen height
    int columns = 0;    // window columns; below 1: the whole screen width
    int skip_lines = 0; // leading lines kept, not edited
    int read_only = 0;
};

// The program's hooks beyond the buffer's: the yes/no question.
struct ZEILWERK_HOOKS : EDITOR_HOOKS {
    virtual bool Ask(const std::vector<std::string>& /*lines*/) { return false; }
    // The print: the list's path to the print manager (Submit_Print_Job).
    virtual void Submit(const std::string& /*list_path*/) {}
};

struct ZEILWERK {
    EDITOR ed;
    EDIT_JOB job;
    std::string title;  // frame title, '~' turned to blanks
    std::string header; // the kept leading lines, byte for byte
    ZEILWERK_HOOKS* hooks = nullptr;
};

// True when a line of the job file begins with `key` (lines read from the
// start, at most 199 characters each); *number takes the decimal number
// after the key when asked for (0 when none).
bool Find_Job_Key(const char* key, const char* job_file, int* number);
// Reads the job; false when the file cannot be opened.
bool Read_Edit_Job(const char* job_file, EDIT_JOB& job);
// The frame title from the command-line argument: every '~' a blank.
std::string Frame_Title_From_Argument(const char* argument);
// The frame's client size for the job: columns x 8 + 33 and lines x 15 +
// 83, or the screen's width or height for a count below 1.
void Editor_Window_Size(const EDIT_JOB& job, int screen_w, int screen_h, int* w, int* h);

// Loads job.path into the buffer with the kept header; false after the
// message (a line of more than 256 characters, no memory). A file that
// cannot be opened is a new, empty text.
bool Load_Text_File(ZEILWERK& z);
// Writes header and lines beside the file and renames over it; false after
// the message, the file on disk and the modified flag as they were.
bool Save_Text_File(ZEILWERK& z);
// The print list's text for the title and the time.
std::string Print_List_Text(const EDITOR& ed, const std::string& title, const PLAT_TIME& when);
// Writes <TEMP>\ZEILED.KVL and hands it on; nothing when it cannot be
// written. The time is now unless given.
void Print_Text(ZEILWERK& z, const PLAT_TIME* when = nullptr);

// "Ende", F4: asks when modified and not read-only; true when the program
// ends (a failed save keeps it running).
bool Ask_Save_And_End(ZEILWERK& z);
// F3: saves and ends; a failed write keeps it running, a read-only text
// shows the refusal and ends.
bool Save_And_End(ZEILWERK& z);
// The close box: 0x8000 to end, 0 to stay.
int Editor_Close_Result(ZEILWERK& z);
