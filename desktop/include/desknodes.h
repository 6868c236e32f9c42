// The network node register NODES.DAT and the per-node file names. In a
// network installation (TROVNET set and not empty) every workstation gets a
// number by its node name; its hardware file <n>.HWD and its path
// substitution file <n>.NET in TROVTOP are named after that number.
#pragma once

// Network mode: TROVNET set and not empty.
int Network_Mode();

// The number of the node name in <TROVTOP>\NODES.DAT; a name not yet in the
// register is appended with the highest number + 1 (1 in an empty register).
// 0 when the register can neither be read nor written.
int Node_Number(const char* name);

// Entry n (0-based) of the desk list may be occupied: 1, else 0. In network
// mode a foreign LOCKFILE is shown in the lock sheet; lifting it deletes it.
// It shows a sheet, so the desktop program (deskapp, desklock.cpp) defines
// it; deskcore itself does not call it.
int Check_Desk_Lock(int n);
