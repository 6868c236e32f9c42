// The integrity test of a desk: read-only attributes cleared in the whole
// desk folder, then every project folder from ROOT down checked against
// its object description files <name>.QVE: missing descriptions written
// anew, invalid names removed, lost objects taken back into the index,
// outdated program class numbers adapted, the repaired #DESKTOP written.
// Everything is reported line by line through Integrity_Hooks (the
// desktop draws it into its protocol sheet) and counted in
// Integrity_Counts.
#pragma once

// Kinds of protocol lines.
enum INTEGRITY_LINE_KIND {
    INTEGRITY_HEADING = 0, // bold black
    INTEGRITY_PLAIN = 1,   // plain black
    INTEGRITY_REPAIR = 2,  // bold red: errors and repairs
    INTEGRITY_INFO = 3,    // plain cyan
};

// The counters of one run, all 0 at its start.
struct INTEGRITY_COUNTS {
    int read_only_cleared; // read-only attributes cleared
    int read_only_failed;  // read-only attributes that could not be cleared
    int folders;           // project folders examined
    int components;        // objects other than project folders found
    int recreated;         // description files written anew
    int taken_back;        // lost objects taken back into an index
    int irreparable;       // description files that could not be read
    int removed;           // invalid index entries and files removed
    int adapted;           // program class numbers adapted
    int memory_failed;     // a test node could not be allocated: the walk stopped
};
extern INTEGRITY_COUNTS Integrity_Counts;

// What the test takes from the desktop program; a null entry does nothing
// (space_ok null: enough space).
struct INTEGRITY_HOOKS {
    // 1 when the drive of `path` has more than 1,000,000 bytes free;
    // otherwise the space message has been shown and the answer is 0.
    int (*space_ok)(const char* path);
    // The protocol sheet shown before the run; at the end its OK button
    // made active, waited for, and the sheet removed.
    void (*open_protocol)();
    void (*close_protocol)();
    // One protocol line of a kind, a separator, a progress mark.
    void (*line)(int kind, const char* text);
    void (*separator)();
    void (*progress_mark)();
    // The warning about attributes that could not be cleared: a message
    // titled "Warnung" with the warning symbol (null: a plain message).
    void (*warning)(const char* const* lines, int count);
    // The busy pointer on (1) or off (0).
    void (*busy)(int on);
    // The open folder's objects written and freed before the run, and the
    // open folder read again and drawn after it.
    void (*write_open_folder)();
    void (*reread_open_folder)();
};
extern INTEGRITY_HOOKS Integrity_Hooks;

// The menu action and the desk start-up entry: the space check on the
// desk folder, then Integrity_Test.
void Check_Desktop_Integrity();

// Called by the folder-index reader before it opens `index_path` (a
// #DESKTOP): when the file is read-only, the space check and the test.
// The test runs at most once per folder and run of the desktop, so an
// index whose attribute cannot be cleared is not tested at every read.
// The reader's own open folder is neither written before nor read again
// after the test (the reader is in the middle of reading it). 1 when the
// test ran.
int Check_Index_Read_Only(const char* index_path);

// Marks the folder of `index_path` as tested in this run (the desk
// start-up runs the test itself for ROOT before reading it), and asks
// whether it is.
void Note_Integrity_Tested(const char* index_path);
int Integrity_Tested(const char* index_path);
// Forgets which folders were tested (a new desk).
void Forget_Integrity_Runs();

// The whole run on the desk folder DESK.home (HOME when that is empty).
void Integrity_Test();

// Checks the folder in the current folder path and, recursively, its
// project sub-folders (the module's path buffers, set by Integrity_Test).
void Check_Project_Folder();

// Clears the read-only attribute of every file below `directory`
// (a system path), counting what was cleared and what failed.
void Check_Read_Only_Files(const char* directory);
