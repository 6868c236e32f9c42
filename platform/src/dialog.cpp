// Message boxes. With X11 the box is a small window of our own
// (dialog_x11.cpp); headless (and when no window can be shown) the title and
// text go to stderr and the answer comes from TROVANSWER.
#include "display_backend.h"
#include "plat/dialog.h"
#include "plat/env.h"
#include "plat/text.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Turns a button code into an ordered list of answer ids, on which the rest builds: the default
// button is an index into that list, and a named answer counts only if its id is in it.
// plat_message_box first offers the request to the X11 box and goes on to stderr when that box
// reports that it was not shown. There the default answer stands unless TROVANSWER names a button
// of this box. An unknown code gives a lone OK, so the list has at least one entry to index.
std::vector<int> buttons_of(int buttons) {
    switch (buttons) {
    case PLAT_MB_OKCANCEL: return {PLAT_ID_OK, PLAT_ID_CANCEL};
    case PLAT_MB_ABORTRETRYIGNORE: return {PLAT_ID_ABORT, PLAT_ID_RETRY, PLAT_ID_IGNORE};
    case PLAT_MB_YESNOCANCEL: return {PLAT_ID_YES, PLAT_ID_NO, PLAT_ID_CANCEL};
    case PLAT_MB_YESNO: return {PLAT_ID_YES, PLAT_ID_NO};
    case PLAT_MB_RETRYCANCEL: return {PLAT_ID_RETRY, PLAT_ID_CANCEL};
    default: return {PLAT_ID_OK};
    }
}

// Folds ASCII letters only; other bytes must match exactly. Both strings have to end together, so
// "ja" matches "Ja" but "j" does not.
bool iequal(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return i == a.size() && !b[i];
}

// The answer a name stands for in a box with these buttons; 0 when none.
int answer_of(const std::string& name, const std::vector<int>& set) {
    auto has = [&](int id) {
        for (int b : set)
            if (b == id) return true;
        return false;
    };
    int id = 0;
    // "Abbrechen" labels both Abort and Cancel, so the set decides: with abort, retry and ignore
    // it means Abort, with OK and Cancel it means Cancel. A single digit from 1 to 7 is taken as
    // the id itself.
    if (iequal(name, "OK")) id = PLAT_ID_OK;
    else if (iequal(name, "Abbrechen")) id = has(PLAT_ID_ABORT) ? PLAT_ID_ABORT : PLAT_ID_CANCEL;
    else if (iequal(name, "Cancel")) id = PLAT_ID_CANCEL;
    else if (iequal(name, "Abort")) id = PLAT_ID_ABORT;
    else if (iequal(name, "Wiederholen") || iequal(name, "Retry")) id = PLAT_ID_RETRY;
    else if (iequal(name, "Ignorieren") || iequal(name, "Ignore")) id = PLAT_ID_IGNORE;
    else if (iequal(name, "Ja") || iequal(name, "Yes")) id = PLAT_ID_YES;
    else if (iequal(name, "Nein") || iequal(name, "No")) id = PLAT_ID_NO;
    else if (name.size() == 1 && name[0] >= '1' && name[0] <= '7') id = name[0] - '0';
    // A known name still fails if the box lacks that button: "Ja" in an OK/Cancel box gives 0.
    return has(id) ? id : 0;
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}


} // namespace

// The label of a button (CP850).
const char* plat_message_box_label(int answer) {
    switch (answer) {
    case PLAT_ID_OK: return "OK";
    case PLAT_ID_CANCEL: return "Abbrechen";
    case PLAT_ID_ABORT: return "Abbrechen";
    case PLAT_ID_RETRY: return "Wiederholen";
    case PLAT_ID_IGNORE: return "Ignorieren";
    case PLAT_ID_YES: return "Ja";
    case PLAT_ID_NO: return "Nein";
    default: return "";
    }
}

std::vector<int> plat_message_box_buttons(int buttons) { return buttons_of(buttons); }

int plat_message_box(PLAT_WINDOW* owner, const char* title, const char* text, int buttons, int icon,
                     int default_button) {
    (void)icon;
    std::vector<int> set = buttons_of(buttons);
    if (default_button < 0 || default_button >= int(set.size())) default_button = 0;
#ifdef TROV_HAVE_X11
    if (plat_display_backend() == PLAT_BACKEND_X11) {
        bool shown = false;
        int r = plat_x11_message_box(owner, title, text, buttons, default_button, &shown);
        // The value of r counts only when the box was shown; otherwise the question is still open.
        if (shown) return r;
    }
#else
    (void)owner;
#endif
    // A std::string must not be built from a null pointer, so missing texts become empty.
    std::string t = title ? title : "", x = text ? text : "";
    std::string line = "[" + t + "] " + x;
    plat_message(stderr, "%s\n", line.c_str());
    int answer = set[size_t(default_button)];
    std::string given;
    if (plat_env_get("TROVANSWER", given) && !trim(given).empty()) {
        int a = answer_of(trim(given), set);
        // 0 means that no button matched; the default then stays and the message names it.
        if (a) answer = a;
        else
            plat_message(stderr, CP850("TROVANSWER=%s passt zu keiner Schaltfläche: %s angenommen\n"), given.c_str(),
                         plat_message_box_label(answer));
    }
    plat_message(stderr, "-> %s\n", plat_message_box_label(answer));
    std::fflush(stderr);
    return answer;
}
