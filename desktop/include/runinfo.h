// What a component program leaves for the desktop when it ends (the run
// information <name>.RTI: categories with data, history lines, the state
// reached) and the object description <name>.QVE that every change of a
// desk object writes.
#pragma once
#include "deskobj.h"

// For the active object, its project folder being the current folder: the
// object is made anew (its symbol read again from <name>.MSK) in place of
// the old one, which is freed; then <name>.RTI, when there is one, is
// applied and deleted. The new object becomes the active object.
void Read_Run_Info();

// Writes <name>.QVE (one index line) into the current folder for
// components, project folders and links (kinds 1, 2, 6, 7); other kinds
// get none. 1 when written, 0 when not.
int Write_Object_Description(const DESKTOP_OBJECT* object);
