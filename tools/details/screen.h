// The window of details: the main sheet with its button row and view
// choice, the desk view and the all-positions view with the positions
// list, and the program's start and end around them.
#pragma once

// The whole program: start-up, the main sheets, the end sequence; the exit
// code.
int Details_Main(int argc, char** argv);

// The name cut to `width` pixels of the list font: outer blanks removed,
// "..." in place of its end until it fits 10 pixels inside (static buffer).
const char* Fit_Text(const char* text, int width);
