// What the desktop's small sheets share.
#include "desksheet.h"

#include "qvekeys.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qveviewarea.h"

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

int Run_Picture_Chooser(int view, int* chosen, int update) {
    Layout_Scrollable_View_Area(view);
    while (M_LEFT) {
        QVE_MESSAGE r{};
        r.left = M_LEFT;
        if (GetQVEMessage(QVE_LEFT_CHANGE, &r) & QVE_LOOP_ENDED) break;
    }
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    for (;;) {
        const int code = Edit_Prop_Sheet();
        if (code != 1) break;
        *chosen = 0;
        Edit_Scrollable_View_Area(view);
        if (*chosen) break;
    }
    Delete_Scrollable_View_Area(view);
    Undefine_Prop_Sheet();
    pxFlsh();
    return *chosen;
}
