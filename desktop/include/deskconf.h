// The display settings of a desk in its working-data folder DRAM:
// DESKCONF.BAT (SET lines for the desk's display variables, read into the
// desktop's environment) and WINCOLS.DEF (the five desk colours).
#pragma once
#include "qvepx.h"

#include <cstdio>

// The names DESKCONF.BAT may set, in the order it is written; ended by null.
extern const char* const DESK_CONFIG_NAMES[];

// The four component-mark switches, mirrored in INFO.SAVE, INFO.LOCK,
// INFO.RESULT and INFO.MEM.
struct DESK_MARK_SWITCHES {
    int save;   // data mark
    int lock;   // lock mark
    int result; // state marks
    int mem;    // size in megabytes
};
extern DESK_MARK_SWITCHES Desk_Mark_Switches;

// Called after DESKCONF.BAT was read so that the settings take their
// animation flags again (null while no settings are loaded).
extern void (*Desk_Config_Reload_Animation)();

// Called by Write_Desk_Config for its last line (the settings' animation
// bits); null: no such line.
extern void (*Desk_Config_Write_Settings)(FILE* batch);

// <DRAM>\DESKCONF.BAT of the current desk.
const char* Desk_Config_File();
// Reads DESKCONF.BAT: each "SET name=value" line (SET in any case) of a
// name of DESK_CONFIG_NAMES sets the variable; other names are skipped
// with a console line. Then the animation flags and the four switches
// (a switch missing or not a number: 1). A missing file: "Can't open" on
// the console and nothing changes.
void Read_Desk_Config();

// Writes DESKCONF.BAT anew: "SET <name>=<value>" for the display names
// (an unset one with an empty value), then the settings' line. 0 (and a
// message naming the file) when it cannot be written.
int Write_Desk_Config();

// The five desk colours (px colour values): drawer background, symbol
// backgrounds of kind-4 objects, of kind-3 objects, of components and
// project folders, and the desk background (also DESK.background).
extern PX_COLOR Desk_Colours[5];
extern const PX_COLOR DESK_COLOUR_DEFAULTS[5];
extern const PX_COLOR DESK_COLOUR_PRESET[5]; // "trov-Voreinstellung"
// read != 0: WINCOLS.DEF into the colours (the defaults when it cannot be
// opened; a number that cannot be read leaves its colour); read == 0:
// writes them (a message naming the file when it cannot be written).
// The result: 1, or 0 for a failed write.
int Desk_Colours_File(int read);
