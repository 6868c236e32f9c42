// The warning about programs that do not state the running system among
// theirs (#OSTEST of their application definition, 6 when missing): a
// sheet titled with the system's name that lists them, with a tick box that
// switches the warning off for good (user string "OSMismatchMessage").
#pragma once

// No arguments; returns when the sheet is closed, at once when nothing is
// to be shown or the user switched the warning off.
void Check_OS_Compatibility();

// The registry entries (from entry 2 on) whose OS test mask has no bit in
// common with kind, into out (at most max); the count.
int OS_Incompatible_Entries(int kind, int* out, int max);
