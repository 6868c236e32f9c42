// Object descriptions <name>.QVE of any folder (one index line each, read
// and written with the folder index's own line functions), the folder
// index rewritten around named objects, objects of the open folder made
// from their descriptions, the free names of a folder, and copying a file
// with the take-over's progress bar.
#pragma once
#include "deskindex.h"
#include "deskobj.h"

#include <cstdint>

// The description <folder>\<name>.QVE (folder: a system path, "" the
// current folder) read into `out`: the nine fields and the display name.
// 0 when the file cannot be opened or its line lacks a field.
int Read_Object_Description(const char* folder, const char* name, DESK_INDEX_LINE* out);
// Writes the line of the fields in `line` as <folder>\<name>.QVE (written
// beside and renamed over the old one, so that a failed write leaves the old
// description). 1 when written.
int Write_Description_Line(const char* folder, const char* name, const DESK_INDEX_LINE* line);

// Rewrites <folder>\<name>.QVE: kind, sub and masks as read; the state from
// `state_text` (hexadecimal) when given, else as read; the position moved by
// (dx, dy); with `new_id` the desk's next object id (the counter advances),
// else the id read; `name_field` as the name; the display name given
// (blanks trimmed), else the one read. 1 when the description was read
// (also when it could not be written again: it then stays as it was), 0
// when it does not exist.
int Update_Object_Description(const char* folder, const char* name, const char* state_text, int dx, int dy,
                              int new_id, const char* name_field, const char* display_name);

// Rewrites <folder>\#DESKTOP without the lines of the names a and b and
// appends the lines of <a>.QVE and <b>.QVE (each when it exists). A line
// that cannot be read is kept as it stands. The new index is written as
// #Temporary, flushed and renamed over #DESKTOP. 1 when rewritten, 0 when
// #DESKTOP cannot be read or #Temporary not written (the index is then
// unchanged).
int Reorder_Desktop_Index(const char* folder, const char* a, const char* b);

// A desk object of the open folder from <name>.QVE of the current folder
// (its symbol from <name>.MSK), bound to its program class; the active
// object, when it is not last, is moved to the end of the list. Null when
// there is no readable description.
DESKTOP_OBJECT* Load_Object_From_Description(const char* name);
// The first object of the open folder with the name gets its symbol read
// again from <name>.MSK of the current folder (nothing when there is no
// such object or file).
void Reload_Object_Symbol(const char* name);

// The first free four-letter name of a folder (AAAA, AAAB, ... ZZZZ, last
// letter fastest) for which <folder>\<name>.QVE does not exist, found in one
// scan of the folder; `name` gets 5 bytes. 1 when found, 0 when all are
// taken (or the folder cannot be read).
int Find_Free_Description_Name(const char* folder, char* name);
// The same in two steps, for callers that count further names as taken:
// four-letter names as numbers (AAAA 0 ... ZZZZ 456,975, the last letter
// fastest), a set of names in use as DESK_NAME_COUNT flags.
enum { DESK_NAME_COUNT = 26 * 26 * 26 * 26 };
// Sets the flags of the names of <folder>\<name>.QVE; 0 when the folder
// cannot be read.
int Mark_Description_Names(const char* folder, unsigned char* used);
// The first name whose flag is 0 into `name` (5 bytes); 0 when every name
// is in use.
int First_Free_Name(const unsigned char* used, char* name);

// The progress bar that Copy_File_With_Progress advances while it exists
// (bar -1: none): bytes copied so far of the total.
struct TAKE_OVER_PROGRESS {
    int64_t total;
    int64_t done;
    int bar;
};
extern TAKE_OVER_PROGRESS Take_Over_Progress;

// Copies a file (system paths) in blocks of 9192 bytes; the target is made
// with read and write for the owner only and gets the source's DOS date
// and time. 1 when copied; 0 when the source cannot be read or the target
// not made; a failed write removes the partial target and gives 0.
int Copy_File_With_Progress(const char* source, const char* target);
