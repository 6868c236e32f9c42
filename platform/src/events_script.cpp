// The headless event script named by TROVINPUT (format in plat/events.h).
// The whole file is read when the first window asks for events, so that a
// line that cannot be read stops the run before anything happened; the
// events then come at their times to whichever window waits.
#include "display_backend.h"
#include "plat/clock.h"
#include "plat/env.h"
#include "plat/path.h"
#include "plat/text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace {

// One event of the script. Items stay in file order and are never sorted by `due`, so a line whose
// "@" time lies before its predecessor's comes right after it.
struct Item {
    uint64_t due; // milliseconds after the script was opened
    PLAT_EVENT ev;
    // "~N": the first event of such a line is due N milliseconds after the
    // program next waits for input, not at `due`; later lines move with it.
    bool after_wait = false;
    // The N of "~N"; plat_script_waiting turns it into Script::shift once the program waits.
    uint64_t delay = 0;
};

struct Script {
    // Also set when TROVINPUT names no script, so the variable is looked up once until
    // plat_script_reset.
    bool loaded = false;
    bool active = false;
    // The file is parsed as a whole, so a "hold" on any line counts from the start: `ended` is
    // never reported and an endless wait keeps sleeping.
    bool hold = false;
    // Clock reading taken after parsing; the time spent reading the file does not count against
    // the first lines.
    uint64_t base = 0;
    // Added to the due times from `next` on: how far the "~" lines taken so
    // far have moved the script.
    int64_t shift = 0;
    bool armed = false; // the "~" line at `next` has its time
    int busy = 0;       // plat_events_busy: waits that take no input
    std::vector<Item> items;
    // Index of the first item not yet handed out. Items before it are kept but not looked at
    // again.
    size_t next = 0;
};

// Guards g_script. plat_script_feed lets go of it before it delivers events to the window.
std::mutex g_mutex;
Script g_script;

struct ParseError {
    std::string why;
};

[[noreturn]] void fail(const std::string& file, int line, const std::string& why) {
    plat_message(stderr, "Eingabeskript %s, Zeile %d: %s\n", file.c_str(), line, why.c_str());
    std::fflush(stderr);
    std::exit(2);
}

// Decimal digits with an optional sign, nothing before or after; *out is written only on success.
bool parse_int(const std::string& s, long long lo, long long hi, int* out) {
    if (s.empty()) return false;
    size_t i = 0;
    bool neg = false;
    if (s[0] == '+' || s[0] == '-') {
        neg = s[0] == '-';
        i = 1;
    }
    if (i >= s.size()) return false;
    long long v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
        // Checked after each digit, so a digit string of any length can overflow neither `v` nor
        // the int: 1000000000 passes, 1000000001 does not.
        if (v > 1000000000LL) return false;
    }
    if (neg) v = -v;
    if (v < lo || v > hi) return false;
    *out = int(v);
    return true;
}

// The state a script line works with: modifiers held by keydown lines and the
// pointer position.
struct Parser {
    std::vector<Item>* out;
    uint64_t due = 0;
    // Lives on from line to line: after "keydown ctrl" later clicks and keys carry Ctrl until a
    // "keyup ctrl".
    uint32_t mods = 0;
    // Kept as well, so a "click left" without a position lands where the last line with one left
    // the pointer.
    int px = 0, py = 0;
    // The line began with "~N" and its first event is still to come.
    bool after_wait = false;
    uint64_t delay = 0;

    // Only the first event of a "~" line is marked. The others share its due time and follow in
    // the same feed, with no second wait.
    void push(PLAT_EVENT ev) {
        Item item{due, std::move(ev)};
        if (after_wait) {
            item.after_wait = true;
            item.delay = delay;
            after_wait = false;
        }
        out->push_back(std::move(item));
    }
    void add(PLAT_EVENT ev) {
        ev.mods = ev.mods ? ev.mods : mods;
        push(std::move(ev));
    }
    // The event carries the mask as it is now, so callers change `mods` first: Ctrl going down
    // already has the Ctrl bit, Ctrl going up no longer has it.
    void key_event(int type, int vk) {
        PLAT_EVENT ev;
        ev.type = type;
        ev.key = vk;
        ev.mods = mods;
        push(ev);
    }
    void char_event(int ch, int vk) {
        PLAT_EVENT ev;
        ev.type = PLAT_EV_CHAR;
        ev.ch = ch;
        ev.key = vk;
        ev.mods = mods;
        push(ev);
    }
    // A modifier goes down or up: its key events and the mask.
    void modifier(uint32_t keysym, bool down) {
        uint32_t bit = plat_keysym_modifier(keysym);
        if (bit == (PLAT_MOD_CTRL | PLAT_MOD_ALT)) {
            // AltGr reaches programs as Ctrl and Alt together.
            if (down) {
                mods |= PLAT_MOD_CTRL;
                key_event(PLAT_EV_KEY_DOWN, PLAT_VK_CONTROL);
                mods |= PLAT_MOD_ALT;
                key_event(PLAT_EV_KEY_DOWN, PLAT_VK_MENU);
            } else {
                mods &= ~uint32_t(PLAT_MOD_ALT);
                key_event(PLAT_EV_KEY_UP, PLAT_VK_MENU);
                mods &= ~uint32_t(PLAT_MOD_CTRL);
                key_event(PLAT_EV_KEY_UP, PLAT_VK_CONTROL);
            }
            return;
        }
        if (down) mods |= bit;
        else mods &= ~bit;
        key_event(down ? PLAT_EV_KEY_DOWN : PLAT_EV_KEY_UP, plat_keysym_vk(keysym));
    }
    // The key itself (no modifier): down, its character, up.
    void plain_key(uint32_t keysym, bool down, bool up) {
        int vk = plat_keysym_vk(keysym);
        if (down) {
            key_event(PLAT_EV_KEY_DOWN, vk);
            // The character belongs to the press, so "keydown a" types it as well and "keyup a"
            // sends only the release.
            uint32_t cp = plat_keysym_unicode(keysym);
            if (cp >= 0x20 && (mods & PLAT_MOD_SHIFT)) cp = plat_headless_shifted(cp);
            int ch = plat_key_char(cp, keysym, mods, false);
            if (ch > 0) char_event(ch, vk);
        }
        if (up) key_event(PLAT_EV_KEY_UP, vk);
    }
    bool is_modifier(uint32_t keysym) {
        return plat_keysym_modifier(keysym) != 0;
    }

    // "ctrl+shift+a" into its keysyms; false for an unknown name.
    bool combo(const std::string& word, std::vector<uint32_t>& syms, std::string& why) {
        std::vector<std::string> parts;
        size_t pos = 0;
        while (pos <= word.size()) {
            size_t plus = word.find('+', pos);
            if (plus == pos) { // "+" as a key: "+", "ctrl++"
                parts.push_back("+");
                pos = plus + 1;
                if (pos >= word.size()) break;
                // Skips the separator after a "+" key: "++a" gives "+" and "a".
                if (word[pos] == '+') ++pos;
                continue;
            }
            if (plus == std::string::npos) {
                parts.push_back(word.substr(pos));
                break;
            }
            parts.push_back(word.substr(pos, plus - pos));
            pos = plus + 1;
            // "ctrl+" ends right behind its separator and gets its own message here, before an
            // empty key name could be looked up.
            if (pos == word.size()) {
                why = CP850("unvollständige Taste \"") + word + "\"";
                return false;
            }
        }
        for (const std::string& p : parts) {
            uint32_t ks;
            if (!plat_keysym_from_name(p, &ks)) {
                why = "unbekannte Taste \"" + p + "\"";
                return false;
            }
            syms.push_back(ks);
        }
        // key_combo takes the last element without a check, so an empty list must not get through.
        return !syms.empty();
    }

    void key_combo(const std::vector<uint32_t>& syms, bool down, bool up) {
        // All names before the last are held down around it. One that is no modifier has mask bit
        // 0 and sends just its down and up, without a character.
        std::vector<uint32_t> mods_used(syms.begin(), syms.end() - 1);
        uint32_t last = syms.back();
        // An upper-case letter is typed with Shift, as xdotool does it.
        if (last >= 'A' && last <= 'Z' && !(mods & PLAT_MOD_SHIFT) && down && up) {
            bool has_shift = false;
            for (uint32_t m : mods_used) has_shift |= plat_keysym_modifier(m) == PLAT_MOD_SHIFT;
            // Put in front, so Shift is pressed first and released last: "ctrl+A" gives Shift,
            // Ctrl and A down, the character if there is one, then A, Ctrl and Shift up.
            if (!has_shift) mods_used.insert(mods_used.begin(), 0xFFE1);
        }
        if (down)
            for (uint32_t m : mods_used) modifier(m, true);
        if (is_modifier(last)) {
            if (down) modifier(last, true);
            if (up) modifier(last, false);
        } else {
            plain_key(last, down, up);
        }
        if (up)
            for (auto it = mods_used.rbegin(); it != mods_used.rend(); ++it) modifier(*it, false);
    }
};

// 0 stands for an unknown name; parse_line turns it into an error.
int parse_button(const std::string& s) {
    if (s == "left" || s == "1") return PLAT_BUTTON_LEFT;
    if (s == "middle" || s == "2") return PLAT_BUTTON_MIDDLE;
    if (s == "right" || s == "3") return PLAT_BUTTON_RIGHT;
    return 0;
}

// Appends the events of one line to p.out. Empty lines and comments add nothing and leave the time
// alone. `last_due` carries the time to the next line; errors leave as ParseError and load_locked
// adds the line number.
void parse_line(Parser& p, const std::string& raw, uint64_t& last_due, bool& hold) {
    // The file is opened in binary mode, so lines of a CRLF file still end in '\r'.
    std::string line = raw;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    size_t a = line.find_first_not_of(" \t");
    if (a == std::string::npos || line[a] == '#') return;
    line = line.substr(a);
    if (!plat_is_utf8(line)) throw ParseError{"kein UTF-8-Text"};
    std::istringstream in(line);
    std::string word;
    in >> word;
    // A line such as "~50 hold" makes no event and would otherwise pass its mark on to the next
    // line.
    p.after_wait = false;
    if (word[0] == '+' || word[0] == '@' || word[0] == '~') {
        int ms;
        // parse_int takes a sign, which is why "+-5" and "~+5" are refused separately. The upper
        // limit is one day in milliseconds.
        if (!parse_int(word.substr(1), 0, 86400000, &ms) || word.size() < 2 ||
            word[1] == '+' || word[1] == '-')
            throw ParseError{"Zeitangabe \"" + word + "\" nicht lesbar"};
        // "@" counts from the start of the script, "+" and "~" from the line before: "@1000",
        // "+250", "~300" are due at 1000, 1250 and 1550. A line without a time shares its
        // predecessor's.
        last_due = word[0] == '@' ? uint64_t(ms) : last_due + uint64_t(ms);
        if (word[0] == '~') {
            p.after_wait = true;
            p.delay = uint64_t(ms);
        }
        if (!(in >> word)) throw ParseError{"Befehl fehlt"};
    }
    p.due = last_due;
    std::vector<std::string> args;
    std::string rest;
    {
        // Taken before the arguments are read, because "text" needs the rest of the line with its
        // blanks. tellg gives -1 when the command ended the line; `rest` then stays empty.
        std::streampos here = in.tellg();
        if (here != std::streampos(-1)) rest = line.substr(size_t(here));
        std::string w;
        while (in >> w) args.push_back(w);
    }
    // Has to run before `num` or args[i], which do not check the index themselves.
    auto need = [&](size_t lo, size_t hi) {
        if (args.size() < lo || args.size() > hi)
            throw ParseError{CP850("falsche Zahl von Angaben für \"") + word + "\""};
    };
    auto num = [&](size_t i, long long lo, long long hi) {
        int v;
        if (!parse_int(args[i], lo, hi, &v)) throw ParseError{"Zahl erwartet: \"" + args[i] + "\""};
        return v;
    };
    // An optional "x y" from argument i on. With neither given the last position stays; one number
    // alone is an error.
    auto position = [&](size_t i) {
        if (args.size() == i + 2) {
            p.px = num(i, -100000, 100000);
            p.py = num(i + 1, -100000, 100000);
        } else if (args.size() != i) {
            throw ParseError{"Position braucht x und y"};
        }
    };
    auto simple = [&](int type) {
        need(0, 0);
        PLAT_EVENT ev;
        ev.type = type;
        p.add(ev);
    };
    if (word == "key" || word == "keydown" || word == "keyup") {
        if (word == "key") need(1, 1000);
        else need(1, 1);
        for (const std::string& a : args) {
            std::vector<uint32_t> syms;
            std::string why;
            if (!p.combo(a, syms, why)) throw ParseError{why};
            // "key" passes true for both, "keydown" only presses, "keyup" only releases. Several
            // combinations on one "key" line are typed one after the other at the same due time.
            p.key_combo(syms, word != "keyup", word != "keydown");
        }
    } else if (word == "text") {
        // Only the one blank that ends the command goes; further blanks are typed, so "text  a"
        // with two blanks gives " a".
        if (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest.erase(0, 1);
        if (rest.empty()) throw ParseError{"Text fehlt"};
        size_t i = 0;
        while (i < rest.size()) {
            int32_t cp = plat_utf8_decode(rest, i);
            int ch = cp < 0 ? -1 : plat_unicode_to_cp1252(uint32_t(cp));
            if (ch <= 0 || (ch < 0x20 && ch != '\t'))
                throw ParseError{"Zeichen ohne Code in Codepage 1252"};
            // A character with virtual key 0 comes as PLAT_EV_CHAR alone, without key down and up.
            int vk = ch == '\t' ? int(PLAT_VK_TAB) : plat_char_vk(uint32_t(cp));
            // A to Z, Ä, Ö and Ü are wrapped in a Shift press; other characters get no Shift of
            // their own.
            bool upper = (cp >= 'A' && cp <= 'Z') || cp == 0xC4 || cp == 0xD6 || cp == 0xDC;
            uint32_t saved = p.mods;
            if (upper) {
                p.mods |= PLAT_MOD_SHIFT;
                p.key_event(PLAT_EV_KEY_DOWN, PLAT_VK_SHIFT);
            }
            if (vk) p.key_event(PLAT_EV_KEY_DOWN, vk);
            p.char_event(ch, vk);
            if (vk) p.key_event(PLAT_EV_KEY_UP, vk);
            if (upper) {
                // Back to the saved mask instead of clearing the bit, so a Shift held by an
                // earlier "keydown" line stays held.
                p.mods = saved;
                p.key_event(PLAT_EV_KEY_UP, PLAT_VK_SHIFT);
            }
        }
    } else if (word == "move" || word == "leave") {
        need(2, 2);
        position(0);
        PLAT_EVENT ev;
        ev.type = word == "move" ? PLAT_EV_MOTION : PLAT_EV_LEAVE;
        ev.x = p.px;
        ev.y = p.py;
        p.add(ev);
    } else if (word == "press" || word == "release" || word == "click" || word == "dblclick") {
        need(1, 3);
        int b = parse_button(args[0]);
        if (!b) throw ParseError{"unbekannte Maustaste \"" + args[0] + "\""};
        position(1);
        PLAT_EVENT ev;
        ev.button = b;
        ev.x = p.px;
        ev.y = p.py;
        // "dblclick" sends two plain clicks. With no press shortly before, plat_events_deliver
        // makes the second press a PLAT_EV_DOUBLE_CLICK, so the program sees down, up, double
        // click, up.
        int clicks = word == "dblclick" ? 2 : 1;
        for (int c = 0; c < clicks; ++c) {
            if (word != "release") {
                ev.type = PLAT_EV_BUTTON_DOWN;
                p.add(ev);
            }
            if (word != "press") {
                ev.type = PLAT_EV_BUTTON_UP;
                p.add(ev);
            }
        }
    } else if (word == "wheel") {
        need(1, 3);
        int amount = num(0, -1200000, 1200000);
        position(1);
        PLAT_EVENT ev;
        ev.type = PLAT_EV_WHEEL;
        ev.wheel = amount;
        ev.x = p.px;
        ev.y = p.py;
        p.add(ev);
    } else if (word == "close") {
        simple(PLAT_EV_CLOSE);
    } else if (word == "quit") {
        simple(PLAT_EV_QUIT);
    } else if (word == "raise") {
        simple(PLAT_EV_RAISE);
    } else if (word == "minimize") {
        simple(PLAT_EV_MINIMIZE);
    } else if (word == "restore") {
        simple(PLAT_EV_RESTORE);
    } else if (word == "shutdown") {
        simple(PLAT_EV_SHUTDOWN);
    } else if (word == "syscommand") {
        need(1, 1);
        PLAT_EVENT ev;
        ev.type = PLAT_EV_SYSCOMMAND;
        // Decimal only: "16" is taken, "0x10" is refused.
        ev.command = num(0, 0, 0xFFFF);
        p.add(ev);
    } else if (word == "resize") {
        need(2, 2);
        PLAT_EVENT ev;
        ev.type = PLAT_EV_RESIZE;
        ev.width = num(0, 1, 65535);
        ev.height = num(1, 1, 65535);
        p.add(ev);
    } else if (word == "screenshot") {
        need(0, 1);
        PLAT_EVENT ev;
        ev.type = PLAT_EV_SCREENSHOT;
        // Without a name the text stays empty and plat_events_next falls back to TROVSCREENSHOT.
        // Arguments are split at blanks, so a name cannot contain one.
        if (!args.empty()) ev.text = plat_utf8_to_cp850(args[0]);
        p.add(ev);
    } else if (word == "hold") {
        need(0, 0);
        // Makes no event, but a time in front of it still moves the lines that follow.
        hold = true;
    } else {
        throw ParseError{"unbekannter Befehl \"" + word + "\""};
    }
}

// The caller holds g_mutex. A file that cannot be opened or parsed ends the process, so a return
// means no script or a complete one.
void load_locked() {
    g_script.loaded = true;
    std::string file;
    if (!plat_env_get("TROVINPUT", file) || file.empty()) return;
    g_script.active = true;
    std::ifstream in(plat_native(file), std::ios::binary);
    if (!in) {
        plat_message(stderr, "Eingabeskript %s kann nicht gelesen werden\n", file.c_str());
        std::fflush(stderr);
        std::exit(2);
    }
    // One parser for the whole file: held modifiers, pointer position and time run on across
    // lines.
    Parser p;
    p.out = &g_script.items;
    uint64_t last_due = 0;
    std::string line;
    int no = 0;
    while (std::getline(in, line)) {
        // Counts empty lines and comments too, so the number in the message matches the file.
        ++no;
        try {
            parse_line(p, line, last_due, g_script.hold);
        } catch (const ParseError& e) {
            fail(file, no, e.why);
        }
    }
    g_script.base = plat_clock_ms();
}

} // namespace

// Delivers what is due to `win` and returns the milliseconds until the next item, or -1 when none
// has a time: no script, script at its end, or a "~" line still waiting for plat_script_waiting.
int plat_script_feed(PLAT_WINDOW* win, bool* ended) {
    std::vector<PLAT_EVENT> due;
    int wait = -1;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_script.loaded) load_locked();
        const int64_t now = int64_t(plat_clock_ms() - g_script.base);
        auto due_at = [](const Item& item) { return int64_t(item.due) + g_script.shift; };
        while (g_script.next < g_script.items.size()) {
            const Item& item = g_script.items[g_script.next];
            // A "~" line without its time stops the script even if `due` has long passed, and
            // holds back everything behind it.
            if ((item.after_wait && !g_script.armed) || due_at(item) > now) break;
            due.push_back(item.ev);
            ++g_script.next;
            // Used up with the item, so the next "~" line needs a wait of its own.
            g_script.armed = false;
        }
        // A "~" line gets its time only when the program waits (plat_script_waiting).
        if (g_script.next < g_script.items.size() &&
            !(g_script.items[g_script.next].after_wait && !g_script.armed))
            wait = int(std::clamp<int64_t>(due_at(g_script.items[g_script.next]) - now, 0, 86400000));
        // May turn true in the call that takes the last items; they are delivered below before the
        // return, so plat_events_next finds them in the queue before it gives up.
        if (ended)
            *ended = g_script.active && !g_script.hold && g_script.next >= g_script.items.size();
    }
    for (PLAT_EVENT& ev : due) {
        // Zero makes plat_events_deliver stamp the time of delivery, which its double click test
        // compares.
        ev.time_ms = 0;
        if (ev.type == PLAT_EV_RESIZE) {
            // The script is the user: a resize is held to the window's
            // limits, as a window manager holds the user's.
            if (win->max_w > 0) ev.width = std::min(ev.width, win->max_w);
            if (win->max_h > 0) ev.height = std::min(ev.height, win->max_h);
            // The minimum comes last and wins over a smaller maximum. With limits 200 and 800, a
            // width of 1000 becomes 800 and 100 becomes 200.
            ev.width = std::max(ev.width, win->min_w);
            ev.height = std::max(ev.height, win->min_h);
        }
        plat_events_deliver(win, std::move(ev));
    }
    return wait;
}

// Calls nest: each `true` needs its `false`, and surplus ones stop at 0. While the count is above
// 0 no "~" line gets its time, but one that already has it still comes.
void plat_events_busy(bool on) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_script.busy += on ? 1 : -1;
    if (g_script.busy < 0) g_script.busy = 0;
}

// plat_events_next calls this right before it sleeps, with nothing left to hand out. -1 tells it
// to keep the wait that plat_script_feed gave.
int plat_script_waiting() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_script.loaded || g_script.next >= g_script.items.size() || g_script.busy > 0) return -1;
    const Item& item = g_script.items[g_script.next];
    if (!item.after_wait) return -1;
    const int64_t now = int64_t(plat_clock_ms() - g_script.base);
    // Set once per line: a wait that is interrupted or starts anew must not push the event further
    // back.
    if (!g_script.armed) {
        // For due 1200 and delay 200, a first wait at 5000 gives shift 4000: the event comes at
        // 5200, and a "+100" line after it, due 1300, at 5300.
        g_script.shift = now + int64_t(item.delay) - int64_t(item.due);
        g_script.armed = true;
    }
    return int(std::clamp<int64_t>(int64_t(item.due) + g_script.shift - now, 0, 86400000));
}

bool plat_script_active() {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Can be the first call to load the script; its clock then starts here and a bad line ends the
    // process here.
    if (!g_script.loaded) load_locked();
    return g_script.active;
}

void plat_script_reset() {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Clears `loaded` too, so the next feed or plat_script_active reads TROVINPUT again and starts
    // at the first line.
    g_script = Script{};
}
