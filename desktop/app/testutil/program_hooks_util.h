// Everything Install_Program_Operations changes, kept by a test and put
// back when it ends, so that later cases in the same process find the
// desktop's parts unhooked.
#pragma once
#include "objects/deskcreate.h"
#include "objects/deskdelete.h"
#include "deskhist.h"
#include "deskobj.h"
#include "desk/deskoperations.h"
#include "desk/deskpointer.h"
#include "start/desksel.h"
#include "tools/drawer.h"
#include "progreg.h"
#include "objects/pseudocomp.h"
#include "start/startchecks.h"

#include <cstring>

// Holds the desktop's hooks for the length of a scope. The member initialisers and the constructor
// copy the present state, and the destructor writes the same copies back, also when a failed
// assertion leaves the test early. An instance must therefore be made before the hooks are
// installed, since one made afterwards would keep and restore the installed ones.
struct SavedProgramHooks {
    DESK_OPERATION operations[OP_COUNT];
    int (*check)(const char*, int) = Check_Object_In_Process;
    DESK_POINTER_HOOKS pointer = Desk_Pointer_Hooks;
    DESK_CHOICE_HOOKS choice = Desk_Choice_Hooks;
    DESK_OBJECT_HOOKS object = Desk_Object_Hooks;
    START_CHECK_HOOKS start = Start_Check_Hooks;
    PROGRAM_REGISTRY_HOOKS registry = Program_Registry_Hooks;
    DESK_CREATE_HOOKS create = Desk_Create_Hooks;
    PSEUDO_HOOKS pseudo = Pseudo_Hooks;
    DRAWER_HOOKS drawer = Drawer_Hooks;
    DESK_HISTORY_HOOKS history = Desk_History_Hooks;
    // Arrays cannot be initialised from one another, so the table is copied as bytes.
    // Desk_Operations must hold at least OP_COUNT entries, the size copied both ways.
    SavedProgramHooks() { std::memcpy(operations, Desk_Operations, sizeof operations); }
    ~SavedProgramHooks() {
        std::memcpy(Desk_Operations, operations, sizeof operations);
        Check_Object_In_Process = check;
        Desk_Pointer_Hooks = pointer;
        Desk_Choice_Hooks = choice;
        Desk_Object_Hooks = object;
        Start_Check_Hooks = start;
        Program_Registry_Hooks = registry;
        Desk_Create_Hooks = create;
        Pseudo_Hooks = pseudo;
        Drawer_Hooks = drawer;
        Desk_History_Hooks = history;
    }
};
