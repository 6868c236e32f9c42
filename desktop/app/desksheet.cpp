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

#include <algorithm>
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
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

void Desk_Set_Padded(char* buffer, size_t n, const std::string& text) {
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

int Desk_Text_Width(const char* text, int font) {
    if (!text || !*text) return 0;
    Pop_RFont(unsigned(font & 0xFFFF));
    int ex, ey, xs[4], ys[4];
    const int w = pxQTxX(text, int(std::strlen(text)), &ex, &ey, xs, ys) == 0 ? xs[1] - xs[0] : 0;
    Push_RFont();
    return w;
}

namespace {

// Columns the text covers: its box runs from the first to the last pixel
// column inclusive.
bool fits(const std::string& text, int font, int width) {
    return text.empty() || Desk_Text_Width(text.c_str(), font) < width;
}

// The longest head of an over-wide word that fits after `lead` (blanks in
// front of a line): up to its last path separator that fits, else as many
// characters as fit; at least one character on a row of its own, none
// after blanks that leave no room (the blanks are dropped then).
size_t word_break(const std::string& lead, const std::string& word, int font, int width) {
    size_t chars = 0;
    while (chars < word.size() && fits(lead + word.substr(0, chars + 1), font, width)) ++chars;
    if (!chars) return lead.empty() ? 1 : 0;
    const size_t sep = word.find_last_of("\\/", chars - 1);
    return sep != std::string::npos && sep + 1 < word.size() ? sep + 1 : chars;
}

} // namespace

std::vector<std::string> Desk_Wrap_Text(const std::string& text, int font, int width) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (;;) {
        const size_t end = std::min(text.find('\n', from), text.size());
        // The blanks a line begins with stay in front of its first row.
        size_t at = std::min(text.find_first_not_of(' ', from), end);
        std::string line = text.substr(from, at - from);
        bool words = false;
        while (at < end) {
            size_t word_end = text.find(' ', at);
            if (word_end == std::string::npos || word_end > end) word_end = end;
            std::string word = text.substr(at, word_end - at);
            at = word_end + 1;
            if (word.empty()) continue;
            const std::string longer = words ? line + " " + word : line + word;
            if (fits(longer, font, width)) {
                line = longer;
                words = true;
                continue;
            }
            if (words) lines.push_back(line), line.clear();
            while (!fits(line + word, font, width)) {
                const size_t cut = word_break(line, word, font, width);
                if (!cut) {
                    line.clear();
                    continue;
                }
                lines.push_back(line + word.substr(0, cut));
                line.clear();
                word.erase(0, cut);
            }
            line += word;
            words = true;
        }
        lines.push_back(line);
        if (end >= text.size()) break;
        from = end + 1;
    }
    return lines;
}
