// What the desktop's small sheets share.
#include "desksheet.h"

#include "plat/text.h"
#include "qveenv.h"
#include "qvefont.h"
#include "qvekeys.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qveviewarea.h"

#include <cstring>

namespace {
// The return code a pressed key gives; no member of a desk sheet uses it.
constexpr int KEY_PRESSED = 900;
} // namespace

std::string Desk_Cp850(const char* utf8) {
    return plat_utf8_to_cp850(utf8);
}

std::string Desk_Trimmed(const char* text) {
    std::string s = text ? text : "";
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    // A character other than a blank exists here, so the second search cannot fail; for "  ab " a
    // is 2, the last position is 3, and 3 - 2 + 1 = 2 characters are kept.
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

void Desk_Set_Padded(char* buffer, size_t n, const std::string& text) {
    // Cut first, then pad, so s has exactly n characters and the n + 1 bytes copied end with its
    // null: "ab" with n = 4 gives "ab", two blanks and the null.
    std::string s = text.substr(0, n);
    s.resize(n, ' ');
    std::memcpy(buffer, s.c_str(), n + 1);
}

std::string Desk_Temp_Path(const char* name) {
    const std::string t = Desk_Trimmed(QVEGetEnv("TEMP"));
    if (t.empty()) return name;
    return t.back() == '\\' || t.back() == '/' ? t + name : t + "\\" + name;
}

int Edit_Desk_Sheet(int cancel_code) {
    Set_KeyboardBreakEvent_to_PS(KEY_PRESSED);
    Set_ShortKeyBreak_Returnvalue(cancel_code);
    for (;;) {
        int code = Edit_Prop_Sheet();
        if (code != KEY_PRESSED) return code;
        // With no key to fetch the sheet is edited again, and getkey is not called.
        if (hitkey() < 0) continue;
        if (getkey() == 27) return cancel_code;
    }
}

int Run_Question_Sheet(int update, int button, int code_a, int code_b) {
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    Move_Mouse_Cursor_to_Button_of_PS(button, 0, 0);
    int code;
    // A negative code ends the loop too, so a failing sheet is not edited again and again.
    do
        code = Edit_Prop_Sheet();
    while (code != code_a && code != code_b && code >= 0);
    Undefine_Prop_Sheet();
    pxFlsh();
    return code;
}

int Run_Picture_Chooser(int view, int* chosen, int update) {
    Layout_Scrollable_View_Area(view);
    while (M_LEFT) {
        QVE_MESSAGE r{};
        r.left = M_LEFT;
        // A set QVE_LOOP_ENDED bit stops the wait even while the button is still down.
        if (GetQVEMessage(QVE_LEFT_CHANGE, &r) & QVE_LOOP_ENDED) break;
    }
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    for (;;) {
        const int code = Edit_Prop_Sheet();
        // Only code 1 leads into the view. *chosen is cleared only after it, so a sheet that ends
        // at once returns the value the caller passed in.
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

int Desk_Text_Width(const char* text, int font) {
    if (!text || !*text) return 0;
    Pop_RFont(unsigned(font & 0xFFFF));
    int ex, ey, xs[4], ys[4];
    // A nonzero result counts as not measured and gives 0; Push_RFont still runs, so it stays
    // paired with Pop_RFont.
    const int w = pxQTxX(text, int(std::strlen(text)), &ex, &ey, xs, ys) == 0 ? xs[1] - xs[0] : 0;
    Push_RFont();
    return w;
}
