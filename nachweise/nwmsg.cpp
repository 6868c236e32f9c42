// Messages of the rule library: a message sheet over a frame, the message
// box (stderr when headless) without one. A reader in a tool or a test has
// no screen for a sheet that waits for a key; the box keeps the message.
#include "nwmsg.h"

#include "qvesheet.h"
#include "screen_int.h"

#include <plat/dialog.h>

#include <string>

void Rule_Message(const char* title, const char* const* lines, int n) {
    if (PXScreen.win) {
        Init_Message();
        if (title) Set_Message_Title(title);
        for (int i = 0; i < n; ++i)
            Fill_Message(lines[i] ? lines[i] : "");
        Draw_Message();
        return;
    }
    std::string text;
    for (int i = 0; i < n; ++i) {
        if (i) text += '\n';
        text += lines[i] ? lines[i] : "";
    }
    plat_message_box(nullptr, title ? title : "QVE-Meldung", text.c_str(), PLAT_MB_OK,
                     PLAT_MB_ICON_WARNING);
}

void Rule_Message2(const char* title, const char* line1, const char* line2) {
    const char* lines[2] = {line1, line2};
    Rule_Message(title ? title : "Speicherallokierungsfehler", lines, line2 ? 2 : 1);
}
