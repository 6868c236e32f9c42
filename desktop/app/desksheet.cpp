// What the desktop's small sheets share.
#include "desksheet.h"

#include "qvekeys.h"
#include "qvesheet.h"

namespace {
// The return code a pressed key gives; no member of a desk sheet uses it.
constexpr int KEY_PRESSED = 900;
} // namespace

int Edit_Desk_Sheet(int cancel_code) {
    Set_KeyboardBreakEvent_to_PS(KEY_PRESSED);
    Set_ShortKeyBreak_Returnvalue(cancel_code);
    for (;;) {
        int code = Edit_Prop_Sheet();
        if (code != KEY_PRESSED) return code;
        if (hitkey() < 0) continue;
        if (getkey() == 27) return cancel_code;
    }
}
