// The busy box of a print run: a small movable sheet with an animated
// picture, a progress line and a cancel button. The run polls it; a
// confirmed "Prozess abbrechen?" closes it and every later poll says stop.
#pragma once

// Opens the box (nothing when suppressed); title null: "Bitte warten".
void Show_Busy_Box(const char* title, int text_line, int cancel_button);
// One poll: 1 go on, 0 stop (aborted, or no box open); 1 when suppressed.
// The progress text is drawn in the text line when the box has one.
int Check_Busy_Box(const char* text);
void Close_Busy_Box();
// Switches the box off for the rest of the run.
void Suppress_Busy_Box();
// Hooks the box into the interpreter's checks between keywords and pages.
void Attach_Busy_Box_To_Interpreter();
// The box's place (left, top) and whether it is open (for tests).
int Busy_Box_Shown(int* x, int* y);
