// Tool utilities of the window library: one process-wide deadline on the
// process clock, which busy boxes and hover menus use to pace themselves.
#pragma once

// Deadline = now + seconds (process clock, seconds with milliseconds).
void Set_Timeout(double seconds);
// 1 once the process clock has reached the deadline, else 0.
int Timeout_Reached();

// ---- Start-up link --------------------------------------------------------------
// Hands the program's own stdio functions to the window library (the
// 18-slot table of QVESetStdioFctPtr; vsprintf stays the library's), so
// that files opened by either are the same kind of object.
void Hand_Stdio_To_Window_Library();
// First call of a tool program after reading its command line: the stdio
// hand-over, then the mouse wheel on.
void Init_Window_Library_Link();

// The message about exhausted memory, then the end of the program with the
// exit code of a start that cannot go on (2).
[[noreturn]] void Out_Of_Memory_Stop();

// ---- Full-screen sheets that follow the frame's size ---------------------------------
// Set by Sheet_Resize_Callback: the program leaves its full-screen sheet and
// builds it anew for the new size; the program clears it when it builds.
extern int Rebuild_Flag;
// The frame's size function (QVESetSizeFct) of the tool programs: the new
// client size becomes the screen size (NPIXEL_X, NPIXEL_Y), Rebuild_Flag is
// set and the open sheet returns with code 0; 0.
int Sheet_Resize_Callback(int width, int height);
