// The locks of a network installation: the desk-management lock
// LOCATION.BAT in TROVTOP, held while a workstation chooses or changes its
// desk, and each desk's LOCKFILE, present while a workstation occupies it.
// Without TROVNET no lock is taken, tested or written.
#pragma once
#include "desknodes.h"

struct DESK_ENTRY;

// Takes the desk-management lock: LOCATION.BAT created exclusively and
// held open. 1 when held (or not in network mode), 0 when the user gave up
// in the sheets that show it held by another workstation.
int Take_Desk_Management_Lock();
// Closes and deletes LOCATION.BAT when this desktop holds it: 0 when
// nothing was held, else the deletion's result (0 on success).
int Release_Desk_Management_Lock();
// Whether this desktop holds the desk-management lock.
int Holds_Desk_Management_Lock();

// The sheet "Der Schreibtisch ist gesperrt" for a desk list entry; the
// workstation that holds the lock may be null. 1 when the user lifts the
// lock, 0 when not.
int Desk_Locked_Sheet(const DESK_ENTRY* entry, const char* workstation);

// Writes the current desk's LOCKFILE (the node name and a line end) in
// network mode: 1 when written or not in network mode, 0 (reported to the
// user) when the desk could not be locked.
int Write_Desk_Lock();
// Deletes LOCKFILE in the current desk folder: the deletion's result (0 on
// success), -1 without a current desk.
int Remove_Desk_Lock();
// With a desk occupied its LOCKFILE is deleted and the deletion's result
// returned, else `value` unchanged.
int Release_Desk_Lock(int value);
