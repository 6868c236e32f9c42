// Messages of the rule library: a message sheet over a frame, the message
// box (stderr when headless) without one. A reader in a tool or a test has
// no screen for a sheet that waits for a key; the box keeps the message.
#include "nwmsg.h"

#include "qvesheet.h"

void Rule_Message(const char* title, const char* const* lines, int n) {
    Show_Titled_Message(title, lines, n);
}

void Rule_Message2(const char* title, const char* line1, const char* line2) {
    const char* lines[2] = {line1, line2};
    Rule_Message(title ? title : "Speicherallokierungsfehler", lines, line2 ? 2 : 1);
}
