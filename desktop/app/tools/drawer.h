// The desk's drawer as a file: DRAWER.DEF of the desk (DRAM), the
// installation's prototype (ZEDAZUR\USER\RAM) and the tool entries the
// installed program classes declare in their definition files, merged into
// the open folder's object list when the drawer is read.
#pragma once
#include "deskobj.h"

#include <cstdio>

// The tools of the installed program classes (kind 5, bound to their
// class, with the class's standard symbol), one per class whose definition
// file has a "#DRAWER" section; apart from every folder list.
extern DESKTOP_OBJECT* Program_Tool_List;

// Fills the open folder's list (emptied first) with the desk's drawer:
// the desk's entries, the prototype's entries not yet there, the program
// tools bound and added. Without the desk's DRAWER.DEF the drawer stays
// empty. New_Desk_Object reads the entries' symbols from the current
// folder (the drawer is read in DATA).
void Read_Drawer();
// Writes the list to %DRAM%\DRAWER.DEF ("%d %d %d %s  «%s»" a line) and
// frees every entry; the open folder's list is empty afterwards. 1 when
// the file was written.
int Write_Drawer();
// The entry line after "#DRAWER" of a class's definition file as a program
// tool of the class at that index; the count of fields read when it is not
// 4, else 4.
int Read_Drawer_Tool_Entry(FILE* file, int class_index);
// Frees the program tools (before the registry is read again).
void Free_Program_Tools();

// Icon #DRAWER1 (and the start with DRAW "ON"): the open folder's index
// written and freed, the drawer read in DATA and shown on a layout of
// 800 x 600 in the drawer colour, titled "<NAME>'s Schublade".
void Open_Drawer();
// Menu key "_CLOSEDRAWER" and icon #DRAWER2: the drawer written, the open
// folder read again with its title and scroll offsets.
void Close_Drawer();
// The drawer icon of the tool row renamed (#DRAWER1 closed, #DRAWER2
// open) and redrawn with its new symbol; called before the flag changes.
void Toggle_Drawer_Cookie();

// Runs the active entry (a drawer entry or a tool icon) by its item key,
// the text behind the first '|': "C:<program>" brings up the running
// tool's window or starts %EXEC%\<program>; "X:<command>" writes
// %HOME%\ACTION.BAT, "#:<command>" #EXTERN.BAT in the open folder, and the
// desktop ends for the start script to run it. A program must be a plain
// name of a file in EXEC and its arguments free of the command processor's
// special characters; otherwise the user is told and nothing is written.
// Any other key only deselects the entry.
void Run_Drawer_Item();
// Whether the command of an "X:" or "#:" key may be handed to the start
// script: a plain program name found in EXEC, plain arguments.
int Drawer_Command_Allowed(const char* command);

// Calls into other parts; a null entry does what the desktop does without.
struct DRAWER_HOOKS {
    // The current-object file for a program tool (folder, name, suffix).
    void (*write_curob_file)(const char* folder, const char* name, const char* suffix);
    // Whether print jobs are still being worked (null: the job queues).
    int (*print_jobs_active)();
    // The question before print jobs are broken off: 1 yes (null:
    // Answer_is_Yes, default no).
    int (*question)(const char* const* lines, int count);
    // The orderly end (null: End_Desktop, which does not return).
    void (*end_desktop)();
    // The storage panel closed before the drawer opens and opened again
    // after it closed.
    void (*close_storage_panel)();
    void (*open_storage_panel)();
    // The drawer's opening animation at the drawer icon.
    void (*opening_animation)(const DESKTOP_OBJECT* icon);
};
extern DRAWER_HOOKS Drawer_Hooks;

// The registry loader's "#DRAWER" hook.
void Install_Drawer_Reading();
// The dispatch rows ("_CLOSEDRAWER", the end button with the drawer open)
// and the registry hook.
void Install_Drawer_Actions();
