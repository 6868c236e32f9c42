// The per-process work path and the server state. Each process claims a
// numbered marker file in the desk's TEMP ("#" desk number, slot, e.g.
// "#005000" for TMPNR 5, slot 0); its work path is the marker followed by
// the level in two digits. Levels nest: each Init_Server_Application
// enters a deeper one with its own swap files (qvescreen.h) and a state
// file "<work path>.STA" that holds a snapshot of the drawing state and the
// screen (Save_Server_State, Restore_Server_State).
#pragma once

// The current level (0 in a bare process).
int Server_Application_Level();
// Only at level 0 (else the level is returned and nothing done): a given
// base path becomes the marker (no file is created for it), null or "" keeps
// the marker this process holds or claims one. Opens the level-0 swap files
// and returns Init_Screen_Rectangle's result. The frame calls it when it
// makes its window.
int Init_Server_Application_Path(const char* base);
// Only at level 0: releases the marker (the file and its swap files when
// this process claimed it). Returns the deletion's result (0 when nothing
// was deleted). The frame calls it when it releases its window.
int Exit_Server_Application_Path();
// Enters the next level: swap files, state file, data path, an empty
// keyboard buffer and the drawing state reset to the whole screen. 0.
int Init_Server_Application();
// Leaves the level: its files deleted, the level below resumed; back at
// level 0 the marker is released. 0.
int Exit_Server_Application();
// 0, or -1 with "Save_Server_State: Schreibfehler" on standard error (at
// level 0 there is no state file).
int Save_Server_State();
// 0, or -1 with "Restore_Server_State: Lesefehler" on standard error.
int Restore_Server_State();
int Reset_Server_State();
// The work path of a level (the marker claimed first when there is none).
const char* Make_Server_Application_Path(int level);

// Layout of the state file's fixed block (little-endian int32 words).
constexpr int SERVER_STATE_BLOCK = 396;
constexpr int SERVER_STATE_DATA_PATH = 196; // 200 characters, NUL-terminated
