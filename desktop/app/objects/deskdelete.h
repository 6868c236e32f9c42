// Deleting desk objects, marking a component for copying and the question
// that makes compressed data categories available before a function runs.
#pragma once
#include "deskobj.h"

#include <cstdint>

// Menu key / tool bar code 20: deletes the active object after asking, by
// its kind (component, project folder, links); any other kind stays.
void Delete_Desk_Object();
// The three lines of a pseudo-component's delete question for the active
// object (sub 1, 2, 902) into lines; 1 filled, 0 for any other object.
int Pseudo_Delete_Question(const char* lines[3]);
// Menu key "COPY": the active component marked for copying with the
// categories the user chooses.
void Mark_Copy();
// The sheet "Hinweis": 1 when the user cancels, 0 after every category of
// the active component was decompressed.
int Ask_Decompress();
// 0 when none of the bits is compressed in the active component, else
// Ask_Decompress().
int Ensure_Categories_Decompressed(uint16_t categories);

// What these operations need of the desktop's other parts. A null entry
// does what the desk does without that part: a question is shown as the
// message sheet and answered there; no process works on a folder; the
// object is not entered in the choice list; the waste bin missing, a
// deleted object leaves the folder's list at once; every category of a
// class is chosen for a copy.
struct DESK_OBJECT_HOOKS {
    // A yes/no question: 1 yes. symbol and its three numbers as
    // Set_Message_Symbol takes them.
    int (*question)(const char* const* lines, int count, int default_yes, int symbol, int a, int b,
                    int c);
    // A started program works on a path inside the folder (system path).
    int (*folder_has_processes)(const char* folder);
    void (*add_object_to_choice)(DESKTOP_OBJECT* object);
    // Takes the object over (out of the folder's list into the bin); 1 when
    // it did.
    int (*move_object_to_waste_bin)(DESKTOP_OBJECT* object);
    // The multiple choice's changed flag.
    void (*choice_changed)();
    // The copy categories of a component chosen by the user: the bits, 0
    // when nothing was chosen.
    uint16_t (*choose_copy_categories)(DESKTOP_OBJECT* object);
    // The desk's refresh flag (tool bar state) raised.
    void (*raise_refresh)();
    // The decompress sheet answered (tests): 1 decompress, 0 cancel.
    int (*decompress_question)();
};
extern DESK_OBJECT_HOOKS Desk_Object_Hooks;
// A deleted component or folder goes to the bin with its input data only:
// every other data category is removed first. The category walk belongs to
// the multiple choice's actions, which set this where they define it
// (multiaction.cpp), so that it is set whenever a deletion is linked in.
extern void (*Strip_To_Input_Data)(DESKTOP_OBJECT* object);

// Asks through Desk_Object_Hooks.question or the message sheet.
int Desk_Ask(const char* const* lines, int count, int default_yes, int symbol, int a, int b, int c);
// Erases an object of the open folder from the desk (Take_Object_Off_Desk):
// everything its drawing covers in the desk background, clipped to the desk
// area, and the other objects that lay there drawn again whole.
void Erase_Desk_Object(DESKTOP_OBJECT* object);
// Deletes the files <name>*.* of the current folder.
void Delete_Object_Files(const char* name);
// Installs the deleting, copying and decompressing rows of the dispatch.
void Install_Desk_Object_Actions();
