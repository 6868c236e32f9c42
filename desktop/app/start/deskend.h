// The ways the desktop ends: the close function of its frame and the
// orderly end that other actions call.
#pragma once

// The close function (QVESetCloseFct): 0 refuses (the selection sheet is
// open, or the user does not confirm), 0x8000 lets the program end with
// code 0 after the end steps.
int Desktop_Close();

// The orderly end: the end steps, then the process ends with code 0.
[[noreturn]] void End_Desktop();

// The session's end (SIGTERM): what the close function saves, without its
// questions, then exit code 0.
[[noreturn]] void Desktop_Session_End();

// The end steps both share; `waits` adds the pauses of the orderly end.
void Desktop_End_Steps(int waits);
