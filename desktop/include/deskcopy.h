// The component marked for copying and the copy of single component files
// that the category walk's copy action (Walk_Category_Files, action 4)
// runs when data categories are copied into a new component.
#pragma once
#include "progreg.h"

#include <cstdint>

struct DESKTOP_OBJECT;

// The component marked for copying (at most one; none while path is "").
struct COPY_MARK {
    char path[261];            // current folder, '\' and the four-letter name
    uint16_t categories;       // the data categories chosen for the copy
    PROGRAM_CLASS* class_entry;
    uint16_t compressed_mask, changed_mask, state;
    int32_t id;
    char display_name[33];
};
extern COPY_MARK Copy_Mark;
// 1 when a copy is marked.
int Copy_Is_Marked();
void Clear_Copy_Mark();
// Marks the component of the current folder `folder` (system path) with
// the chosen categories.
void Set_Copy_Mark(const DESKTOP_OBJECT* object, const char* folder, uint16_t categories);

// Where copied files go: the prefix the caller set (folder and new four
// letters, e.g. "C:\P\USER.1\AAAD"); the source's name from its fifth
// character on is appended. With the CAD flag the file goes to
// %HOME%\CAD\<id counter>.<source's part after its first dot>.
extern char Copy_Target_Prefix[261];
// Set when a file copy failed; later guarded copies are skipped. Cleared
// by the caller that starts a series of copies.
extern int Copy_Error_Flag;
// The CAD flag the walk's copy action passes on.
extern int Copy_Cad_Flag;

// The byte counters of the caller's progress bar (bar -1: none; flag 0:
// nothing counted).
struct COPY_PROGRESS {
    int flag;
    int64_t done, total;
    int bar;
};
extern COPY_PROGRESS Copy_Progress;

// Copies one file (system path) of a component: blocks written in full or
// the target removed and Copy_Error_Flag set; a source older than its copy
// gives the copy its date and time. 1 when copied.
int Copy_Component_File(const char* path, int cad);
// The same unless Copy_Error_Flag is set (then nothing, 0).
int Copy_Component_File_Guarded(const char* path, int cad);
// Installs the guarded copy as the category walk's copy action.
void Connect_Copy_Action();
