// Tool utilities of the window library: one process-wide deadline on the
// process clock, which busy boxes and hover menus use to pace themselves.
#pragma once

// Deadline = now + seconds (process clock, seconds with milliseconds).
void Set_Timeout(double seconds);
// 1 once the process clock has reached the deadline, else 0.
int Timeout_Reached();
