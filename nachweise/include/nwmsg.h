// The one way the rule library tells the user something: a title and a few
// lines. With a frame window they become a message sheet; without one (a
// tool, a test, a headless run) the same title and lines go to the message
// box, which writes to stderr when there is no screen.
#pragma once

// lines: n texts in code page 850; a null title shows the box's own.
void Rule_Message(const char* title, const char* const* lines, int n);
// The allocation message of the model's creators: title
// "Speicherallokierungsfehler" or the given one, one or two lines.
void Rule_Message2(const char* title, const char* line1, const char* line2);
