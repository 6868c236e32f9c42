// The keyboard: the key translation tables, the key messages of the window
// procedure that fill the key ring, and the keyboard functions that read it.
#include "frameint.h"

#include "plat/text.h"

#include <cstring>

// Turns key and character messages into integer words in a 32-slot ring and hands them to the
// program. A word holds a key or character code in its low 16 bits and, for many modifier
// combinations, the modifier mask above them. Key_Message_Dispatch picks the handler; a press
// whose table code is below 256 is not queued by key_down, because the character message that
// follows supplies it. The handlers store through Put_Key, and the reading functions first pump
// messages, then peek at or take the oldest entry.
KEY_RING Key_Ring;
// Bit 1 is Shift, 2 is Ctrl and 4 is Alt, so Ctrl+Alt gives 6.
uint16_t Key_Mask = 0;
// One-shot flag: key_down sets it for a SKIP code, and the next call of character() clears it and
// drops that character.
int Key_Skip_Char = 0;

namespace {

constexpr int16_t SKIP = 0x4000; // the key also arrives as a character: skip it
constexpr int16_t EXT = 0x2000;  // always an extended code
// Highest key index lookup() accepts; it must stay below the row length of 144.
constexpr int k_vk_max = 0x83;

enum : int {
    VK_BACK = 0x08, VK_TAB = 0x09, VK_CLEAR = 0x0C, VK_RETURN = 0x0D, VK_SHIFT = 0x10,
    VK_CONTROL = 0x11, VK_MENU = 0x12, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21,
    VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26,
    VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_F1 = 0x70,
    VK_F11 = 0x7A, VK_F12 = 0x7B,
};

// Rows are indexed by virtual key: 0 plain, 1 Shift, 2 Ctrl, 3 Ctrl+Alt, 4 the fallback for
// combinations with Alt. Row 4 has no letters or digits, so Alt+A finds nothing in key_down and
// gets its code in sys_character.
struct Tables {
    int16_t t[5][144];
    Tables() {
        // -1 means no code; the fill has to precede the assignments below, which set just some of
        // the keys.
        for (auto& row : t)
            for (int16_t& v : row) v = -1;
        int16_t* plain = t[0];
        int16_t* shift = t[1];
        int16_t* ctrl = t[2];
        int16_t* alt = t[3];
        int16_t* alt2 = t[4];
        plain[VK_BACK] = 8;
        plain[VK_TAB] = 9;
        plain[VK_RETURN] = 13;
        plain[VK_ESCAPE] = 27;
        plain[VK_SPACE] = 32;
        shift[VK_TAB] = SKIP | 271;
        ctrl[VK_BACK] = 127;
        struct Nav {
            int vk, plain, ctrl, alt;
        };
        const Nav nav[] = {
            {VK_CLEAR, -1, -1, 284},   {VK_PRIOR, 329, -1, 409}, {VK_NEXT, 337, 374, 417},
            {VK_END, 335, 373, 415},   {VK_HOME, 327, 375, 407}, {VK_LEFT, 331, 371, 411},
            {VK_UP, 328, -1, 408},     {VK_RIGHT, 333, 372, 413}, {VK_DOWN, 336, -1, 416},
            {VK_INSERT, 338, -1, 418}, {VK_DELETE, 339, -1, 419},
        };
        for (const Nav& n : nav) {
            plain[n.vk] = int16_t(n.plain);
            ctrl[n.vk] = int16_t(n.ctrl);
            alt[n.vk] = alt2[n.vk] = int16_t(n.alt);
        }
        for (int k = 0; k < 10; ++k) {
            plain[VK_F1 + k] = int16_t(315 + k);
            shift[VK_F1 + k] = int16_t(340 + k);
            ctrl[VK_F1 + k] = int16_t(350 + k);
            // F4 keeps -1 in both Alt rows, so Alt+F4 puts nothing into the ring.
            if (k != 3) alt[VK_F1 + k] = alt2[VK_F1 + k] = int16_t(360 + k);
        }
        for (int k = 0; k < 2; ++k) {
            plain[VK_F11 + k] = int16_t(389 + k);
            shift[VK_F11 + k] = int16_t(391 + k);
            ctrl[VK_F11 + k] = int16_t(393 + k);
            alt[VK_F11 + k] = alt2[VK_F11 + k] = int16_t(395 + k);
        }
        static const int16_t shifted_digits[10] = {61, 33, 34, 21, 36, 37, 38, 47, 40, 41};
        for (int k = 0; k < 10; ++k) {
            plain['0' + k] = int16_t('0' + k);
            shift['0' + k] = shifted_digits[k];
            // The EXT flag gets these codes past the below-256 test in key_down: Ctrl+5 is queued
            // as 2 << 16 | 53, which is 131125.
            ctrl['0' + k] = int16_t(EXT | ('0' + k));
            alt['0' + k] = int16_t(k == 0 ? 385 : 375 + k);
        }
        for (int k = 0; k < 26; ++k) {
            plain['A' + k] = int16_t('a' + k);
            shift['A' + k] = int16_t('A' + k);
            ctrl['A' + k] = int16_t(1 + k);
            char c = char('A' + k);
            // With Ctrl+Alt, E, N and Q fall back to the Ctrl row, whose codes 5, 14 and 17 are
            // below 256, so key_down leaves them to the character message.
            if (c != 'E' && c != 'N' && c != 'Q') alt['A' + k] = int16_t(Alt_Letter(k));
        }
    }
    static int Alt_Letter(int k) {
        static const int16_t codes[26] = {286, 304, 302, 288, 274, 289, 290, 291, 279,
                                          292, 293, 294, 306, 305, 280, 281, 272, 275,
                                          287, 276, 278, 303, 273, 301, 277, 300};
        return codes[k];
    }
};
const Tables g_tables;

// The Alt character table: characters typed with Alt (lower-cased).
int alt_char_code(int c) {
    switch (c) {
    case '\r': return 284;
    case ',': return 308;
    case '.': return 307;
    case '/': return 309;
    case '0': return 385;
    case '=': return 387;
    case '[': return 282;
    case '\\': return 299;
    case ']': return 283;
    case '~': return 386;
    default: break;
    }
    if (c >= '1' && c <= '9') return 376 + (c - '1');
    if (c >= 'a' && c <= 'z') return Tables::Alt_Letter(c - 'a');
    return -1;
}

int lookup(int table, int vk) {
    if (vk < 0 || vk > k_vk_max) return -1;
    return g_tables.t[table][vk];
}

// A window-system character (code page 1252) in code page 850; 0 when it
// has none.
int ansi_to_oem(int ch) {
    char in[2] = {char(ch), 0};
    std::string out = plat_cp1252_to_cp850(std::string_view(in, 1), 0);
    return out.empty() ? 0 : (unsigned char)out[0];
}

int key_down(const PX_MSG* m) {
    int vk = m->vk;
    if (m->alt) Key_Mask |= 4;
    else Key_Mask &= ~4;
    if (vk == VK_CONTROL) {
        Key_Mask |= 2;
        return 1;
    }
    if (vk == VK_MENU) {
        Key_Mask |= 4;
        return 1;
    }
    if (vk == VK_SHIFT) {
        Key_Mask |= 1;
        return 1;
    }
    if (vk == 0) return 1;
    // The modifiers the window system reports with the key are the truth
    // (a modifier pressed while another window had the focus sends us no
    // key of its own).
    Key_Mask = uint16_t((Key_Mask & ~3u) | (m->mods & 3u) | (m->alt ? 4u : 0u));
    int mask = Key_Mask;
    int k = -1;
    bool extended = false;
    if (mask == 0 || mask == 1 || mask == 2 || mask == 6) {
        // Masks 0, 1 and 2 are their own row numbers; Ctrl+Alt (6) reads row 3.
        k = lookup(mask == 6 ? 3 : mask, vk);
        if (mask == 6 && k != -1) extended = true;
    }
    // Fallback order is Ctrl, Alt, Shift, and a hit carries the mask. Ctrl+Shift+F1 has mask 3,
    // finds 350 in the Ctrl row and becomes 3 << 16 | 350, which is 196958.
    if (k == -1) {
        if (mask & 2) k = lookup(2, vk);
        if (k == -1 && (mask & 4)) k = lookup(4, vk);
        if (k == -1 && (mask & 1)) {
            int s = lookup(1, vk);
            if (s > 0) k = s;
        }
        // This must come before the flag tests, since -1 has the SKIP and EXT bits set too.
        if (k == -1) return 1;
        extended = true;
    }
    if (k == 0) return 1;
    if (k & SKIP) {
        k &= ~SKIP;
        Key_Skip_Char = 1;
        if (k == 0) return 1;
    }
    int n = m->repeat > 0 ? m->repeat : 1;
    if (k & EXT) {
        k &= ~EXT;
        Put_Key(mask << 16 | k, vk, mask, n);
        return 0;
    }
    // Queued here as well, such a key would be read twice, once from the press and once from its
    // character.
    if (k < 256) return 1;
    Put_Key(extended ? (mask << 16 | k) : k, vk, mask, n);
    return 0;
}

int key_up(const PX_MSG* m) {
    if (m->alt) Key_Mask |= 4;
    else Key_Mask &= ~4;
    if (m->vk == VK_SHIFT) Key_Mask &= ~1;
    if (m->vk == VK_CONTROL) Key_Mask &= ~2;
    return 1;
}

int character(const PX_MSG* m) {
    if (Key_Skip_Char) {
        Key_Skip_Char = 0;
        return 0;
    }
    // The filter uses the modifiers sent with this message, not Key_Mask; Ctrl with Alt passes it,
    // so characters typed that way are kept.
    int mods = int(m->mods & 7u);
    // With Ctrl (and without Alt) only the control characters are typed
    // characters; the window system's own text of Ctrl+digit and the like
    // is not one.
    if ((mods & 2) && !(mods & 4) && m->ch >= 32 && m->ch != 127) return 0;
    int c = ansi_to_oem(m->ch);
    if (c == 0) return 0;
    // Ctrl+Shift+A arrives as character 1 and is stored as 3 << 16 | 1, distinct from plain
    // Ctrl+A.
    int mask = Key_Mask == 3 ? 3 : 0;
    Put_Key(mask << 16 | c, m->vk, Key_Mask, m->repeat > 0 ? m->repeat : 1);
    return 0;
}

int sys_character(const PX_MSG* m) {
    if (!m->alt) return 0;
    int ch = m->ch & 0xFF;
    bool upper = ch >= 'A' && ch <= 'Z';
    int lower = upper ? ch + 32 : ch;
    int code = alt_char_code(lower);
    int km;
    if (code >= 0) {
        // A table code already implies Alt, so Alt+A is plain 286; a character without one carries
        // the mask, as in 4 << 16 | 43 for Alt and a plus sign.
        km = 0;
    } else {
        code = ansi_to_oem(ch);
        if (code == 0) return 1;
        km = Key_Mask;
    }
    int mask = Key_Mask;
    if (mask == 3 || mask == 5 || mask == 6 || mask == 7) km |= mask;
    if (upper) km |= 1;
    Put_Key(km << 16 | code, m->vk, mask, m->repeat > 0 ? m->repeat : 1);
    return 0;
}

void pump_and_flush() {
    DispatchPXMessage();
    Blit_Back_Buffer();
}

// The ring must not be empty: count is lowered without a check, so callers test it first.
int take_key(int* vk, int* mask) {
    KEY_RING& r = Key_Ring;
    int w = r.word[r.read];
    if (vk) *vk = r.vk[r.read];
    if (mask) *mask = r.mask[r.read];
    r.read = (r.read + 1) % 32;
    --r.count;
    return w;
}

} // namespace

const int16_t* const Key_Tables[5] = {g_tables.t[0], g_tables.t[1], g_tables.t[2], g_tables.t[3],
                                      g_tables.t[4]};

int Key_Message_Dispatch(const PX_MSG* m) {
    switch (m->type) {
    case PXM_KEYDOWN:
    case PXM_SYSKEYDOWN:
        return key_down(m);
    case PXM_KEYUP:
    case PXM_SYSKEYUP:
        return key_up(m);
    case PXM_CHAR:
        return character(m);
    case PXM_SYSCHAR:
        return sys_character(m);
    default:
        return 1;
    }
}

// Keeps write equal to (read + count) % 32. The indices are equal both when the ring is empty and
// when it is full, so count decides.
void Put_Key(int word, int vk, int mask, int n) {
    KEY_RING& r = Key_Ring;
    // A ring too small for all copies keeps as many as fit.
    for (int i = 0; i < n; ++i) {
        if (r.count >= 32) { // no room: dropped, and the bell says so
            plat_window_beep(PXScreen.win);
            return;
        }
        r.word[r.write] = word;
        r.vk[r.write] = vk;
        r.mask[r.write] = mask;
        r.write = (r.write + 1) % 32;
        ++r.count;
    }
}

// Peeks at the next ordinary key without removing it, but discards words above 0xFFFF that stand
// before it.
int hitkey() {
    pump_and_flush();
    while (Key_Ring.count > 0) {
        int w = Key_Ring.word[Key_Ring.read];
        if (w >= 0 && w < 0x10000) return w;
        take_key(nullptr, nullptr);
    }
    return -1;
}

// Peeks without removing; on -1 the outputs stay unset.
int hitExtendedKey(int* vk, int* mask) {
    pump_and_flush();
    if (Key_Ring.count <= 0) return -1;
    if (vk) *vk = Key_Ring.vk[Key_Ring.read];
    if (mask) *mask = Key_Ring.mask[Key_Ring.read];
    return Key_Ring.word[Key_Ring.read];
}

int getkey() {
    pump_and_flush();
    if (Key_Ring.count > 0) return take_key(nullptr, nullptr);
    for (;;) {
        while (Key_Ring.count > 0) {
            int w = take_key(nullptr, nullptr);
            if (w >= 0 && w < 0x10000) return w;
        }
        Blit_Back_Buffer();
        // A negative result ends the wait, and the caller gets -1 instead of a key.
        if (Wait_PX_Message(-1) < 0) return -1;
    }
}

int getExtendedKey(int* vk, int* mask) {
    pump_and_flush();
    for (;;) {
        if (Key_Ring.count > 0) return take_key(vk, mask);
        Blit_Back_Buffer();
        if (Wait_PX_Message(-1) < 0) return -1;
    }
}

// Modifiers still held read as 0 afterwards, until a later key message sets them again.
int clearkeybuffer() {
    Key_Ring.read = Key_Ring.write = Key_Ring.count = 0;
    Key_Mask = 0;
    Key_Skip_Char = 0;
    return 0;
}

int getkeymask() { return Key_Mask; }
void dupkey() {}
void bufkey() {}

int IS_QVE_EXTENDED_KEY_CODE(int code) { return code > 0xFFFF ? 1 : 0; }
// Key 411 with mask 4 gives 262555, which the two functions below split again; negative keys pass
// through, so a -1 from a reader survives.
int QVE_EXTENDED_KEY_CODE(int key, int mask) { return key < 0 ? key : (mask << 16 | (key & 0xFFFF)); }
int QVE_EXTENDED_CODE_KEY(int code) { return code < 0 ? code : code & 0xFFFF; }
int QVE_EXTENDED_CODE_MASK(int code) { return code < 0 ? 0 : code >> 16; }
