// Tool utilities of the window library: one process-wide deadline on the
// process clock, which busy boxes and hover menus use to pace themselves.
#pragma once

// Deadline = now + seconds (process clock, seconds with milliseconds).
void Set_Timeout(double seconds);
// 1 once the process clock has reached the deadline, else 0.
int Timeout_Reached();

// The message about exhausted memory, then the end of the program with the
// exit code of a start that cannot go on (2).
[[noreturn]] void Out_Of_Memory_Stop();
