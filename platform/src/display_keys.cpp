// Keys on both backends: X keysyms (the numbers of the X protocol, which
// xdotool names too) to the virtual-key numbers the window library's key
// tables use, and the character rules of the classic keyboard handling.
// The headless event script names keys the same way, so that a script and a
// recorded xdotool session read alike.
#include "display_backend.h"
#include "plat/text.h"

#include <cstring>

namespace {

// Translates between key names, X keysyms, virtual-key numbers, modifier bits and typed
// characters. One constant table serves both the name lookup and the way from keysym to key
// number. Where the table gives no key number, the keysym is first turned into a code point and
// the key is found by that character. The last step of typing is a separate function that weighs a
// character against Ctrl, Alt and the third level and yields a CP1252 byte or a control code.
// Nothing here keeps state between calls, so the functions need no particular order.
struct KeyName {
    const char* name;
    // Several names may share one keysym (Prior and Page_Up are both 0xFF55), so a search by
    // keysym stops at the first fitting row.
    uint32_t keysym;
    // 0 means that the row serves the name lookup only; plat_keysym_vk passes over it and finds
    // the key by the character instead.
    int vk;
};

// Non-character keys and the names of signs. Letters, digits and single
// characters are taken as they stand (see plat_keysym_from_name).
const KeyName k_keys[] = {
    {"BackSpace", 0xFF08, PLAT_VK_BACK},
    {"Tab", 0xFF09, PLAT_VK_TAB},
    {"ISO_Left_Tab", 0xFE20, PLAT_VK_TAB},
    {"Clear", 0xFF0B, PLAT_VK_CLEAR},
    {"Return", 0xFF0D, PLAT_VK_RETURN},
    {"Enter", 0xFF0D, PLAT_VK_RETURN},
    {"Pause", 0xFF13, PLAT_VK_PAUSE},
    {"Scroll_Lock", 0xFF14, PLAT_VK_SCROLL},
    {"Escape", 0xFF1B, PLAT_VK_ESCAPE},
    {"Home", 0xFF50, PLAT_VK_HOME},
    {"Left", 0xFF51, PLAT_VK_LEFT},
    {"Up", 0xFF52, PLAT_VK_UP},
    {"Right", 0xFF53, PLAT_VK_RIGHT},
    {"Down", 0xFF54, PLAT_VK_DOWN},
    {"Prior", 0xFF55, PLAT_VK_PRIOR},
    {"Page_Up", 0xFF55, PLAT_VK_PRIOR},
    {"Next", 0xFF56, PLAT_VK_NEXT},
    {"Page_Down", 0xFF56, PLAT_VK_NEXT},
    {"End", 0xFF57, PLAT_VK_END},
    {"Begin", 0xFF58, PLAT_VK_CLEAR},
    {"Print", 0xFF61, PLAT_VK_SNAPSHOT},
    {"Insert", 0xFF63, PLAT_VK_INSERT},
    {"Menu", 0xFF67, PLAT_VK_APPS},
    {"Help", 0xFF6A, PLAT_VK_HELP},
    {"Num_Lock", 0xFF7F, PLAT_VK_NUMLOCK},
    {"KP_Space", 0xFF80, PLAT_VK_SPACE},
    {"KP_Tab", 0xFF89, PLAT_VK_TAB},
    {"KP_Enter", 0xFF8D, PLAT_VK_RETURN},
    {"KP_Home", 0xFF95, PLAT_VK_HOME},
    {"KP_Left", 0xFF96, PLAT_VK_LEFT},
    {"KP_Up", 0xFF97, PLAT_VK_UP},
    {"KP_Right", 0xFF98, PLAT_VK_RIGHT},
    {"KP_Down", 0xFF99, PLAT_VK_DOWN},
    {"KP_Prior", 0xFF9A, PLAT_VK_PRIOR},
    {"KP_Page_Up", 0xFF9A, PLAT_VK_PRIOR},
    {"KP_Next", 0xFF9B, PLAT_VK_NEXT},
    {"KP_Page_Down", 0xFF9B, PLAT_VK_NEXT},
    {"KP_End", 0xFF9C, PLAT_VK_END},
    {"KP_Begin", 0xFF9D, PLAT_VK_CLEAR},
    {"KP_Insert", 0xFF9E, PLAT_VK_INSERT},
    {"KP_Delete", 0xFF9F, PLAT_VK_DELETE},
    {"KP_Multiply", 0xFFAA, PLAT_VK_MULTIPLY},
    {"KP_Add", 0xFFAB, PLAT_VK_ADD},
    {"KP_Separator", 0xFFAC, PLAT_VK_SEPARATOR},
    {"KP_Subtract", 0xFFAD, PLAT_VK_SUBTRACT},
    {"KP_Decimal", 0xFFAE, PLAT_VK_DECIMAL},
    {"KP_Divide", 0xFFAF, PLAT_VK_DIVIDE},
    {"KP_0", 0xFFB0, PLAT_VK_NUMPAD0 + 0},
    {"KP_1", 0xFFB1, PLAT_VK_NUMPAD0 + 1},
    {"KP_2", 0xFFB2, PLAT_VK_NUMPAD0 + 2},
    {"KP_3", 0xFFB3, PLAT_VK_NUMPAD0 + 3},
    {"KP_4", 0xFFB4, PLAT_VK_NUMPAD0 + 4},
    {"KP_5", 0xFFB5, PLAT_VK_NUMPAD0 + 5},
    {"KP_6", 0xFFB6, PLAT_VK_NUMPAD0 + 6},
    {"KP_7", 0xFFB7, PLAT_VK_NUMPAD0 + 7},
    {"KP_8", 0xFFB8, PLAT_VK_NUMPAD0 + 8},
    {"KP_9", 0xFFB9, PLAT_VK_NUMPAD0 + 9},
    {"Shift_L", 0xFFE1, PLAT_VK_SHIFT},
    {"Shift_R", 0xFFE2, PLAT_VK_SHIFT},
    {"Control_L", 0xFFE3, PLAT_VK_CONTROL},
    {"Control_R", 0xFFE4, PLAT_VK_CONTROL},
    {"Caps_Lock", 0xFFE5, PLAT_VK_CAPITAL},
    {"Meta_L", 0xFFE7, PLAT_VK_MENU},
    {"Meta_R", 0xFFE8, PLAT_VK_MENU},
    {"Alt_L", 0xFFE9, PLAT_VK_MENU},
    {"Alt_R", 0xFFEA, PLAT_VK_MENU},
    {"Super_L", 0xFFEB, PLAT_VK_LWIN},
    {"Super_R", 0xFFEC, PLAT_VK_RWIN},
    {"ISO_Level3_Shift", 0xFE03, PLAT_VK_MENU},
    {"Mode_switch", 0xFF7E, PLAT_VK_MENU},
    {"Delete", 0xFFFF, PLAT_VK_DELETE},
    // xdotool's short modifier names.
    {"ctrl", 0xFFE3, PLAT_VK_CONTROL},
    {"control", 0xFFE3, PLAT_VK_CONTROL},
    {"shift", 0xFFE1, PLAT_VK_SHIFT},
    {"alt", 0xFFE9, PLAT_VK_MENU},
    {"meta", 0xFFE9, PLAT_VK_MENU},
    {"altgr", 0xFE03, PLAT_VK_MENU},
    {"super", 0xFFEB, PLAT_VK_LWIN},
    // Signs.
    {"space", 0x20, PLAT_VK_SPACE},
    {"exclam", 0x21, 0},
    {"quotedbl", 0x22, 0},
    {"numbersign", 0x23, 0},
    {"dollar", 0x24, 0},
    {"percent", 0x25, 0},
    {"ampersand", 0x26, 0},
    {"apostrophe", 0x27, 0},
    {"parenleft", 0x28, 0},
    {"parenright", 0x29, 0},
    {"asterisk", 0x2A, 0},
    {"plus", 0x2B, 0},
    {"comma", 0x2C, 0},
    {"minus", 0x2D, 0},
    {"period", 0x2E, 0},
    {"slash", 0x2F, 0},
    {"colon", 0x3A, 0},
    {"semicolon", 0x3B, 0},
    {"less", 0x3C, 0},
    {"equal", 0x3D, 0},
    {"greater", 0x3E, 0},
    {"question", 0x3F, 0},
    {"at", 0x40, 0},
    {"bracketleft", 0x5B, 0},
    {"backslash", 0x5C, 0},
    {"bracketright", 0x5D, 0},
    {"asciicircum", 0x5E, 0},
    {"underscore", 0x5F, 0},
    {"grave", 0x60, 0},
    {"braceleft", 0x7B, 0},
    {"bar", 0x7C, 0},
    {"braceright", 0x7D, 0},
    {"asciitilde", 0x7E, 0},
    {"section", 0xA7, 0},
    {"degree", 0xB0, 0},
    {"twosuperior", 0xB2, 0},
    {"threesuperior", 0xB3, 0},
    {"acute", 0xB4, 0},
    {"mu", 0xB5, 0},
    {"Adiaeresis", 0xC4, 0},
    {"Odiaeresis", 0xD6, 0},
    {"Udiaeresis", 0xDC, 0},
    {"ssharp", 0xDF, 0},
    {"agrave", 0xE0, 0},
    {"adiaeresis", 0xE4, 0},
    {"ccedilla", 0xE7, 0},
    {"egrave", 0xE8, 0},
    {"eacute", 0xE9, 0},
    {"odiaeresis", 0xF6, 0},
    {"udiaeresis", 0xFC, 0},
    {"EuroSign", 0x20AC, 0},
};

// In these two ranges a keysym equals its code point. The gap from 0x7F to 0x9F holds control
// codes and is left out: 0xE4 passes, 0x85 does not.
bool is_latin1_char(uint32_t ks) { return (ks >= 0x20 && ks <= 0x7E) || (ks >= 0xA0 && ks <= 0xFF); }

} // namespace

// Tries the table, then the function keys, then a single character. *keysym is written only when
// the result is true, so a caller's old value survives a failed lookup.
bool plat_keysym_from_name(std::string_view name, uint32_t* keysym) {
    if (name.empty()) return false;
    // The comparison is exact, case included, which is why the lower-case short names have rows of
    // their own beside Shift_L and Control_L.
    for (const KeyName& k : k_keys)
        if (name == k.name) {
            *keysym = k.keysym;
            return true;
        }
    // F13..F24 beyond the common ones, by number.
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
        // A lone "F" is too short for this branch and is read as a letter below. "F12" gives n =
        // 12 and the keysym 0xFFBE + 11 = 0xFFC9.
        int n = 0;
        for (size_t i = 1; i < name.size(); ++i) {
            // Returning at once loses nothing: a name of two or three bytes that begins with F
            // cannot be one UTF-8 character.
            if (name[i] < '0' || name[i] > '9') return false;
            n = n * 10 + (name[i] - '0');
        }
        if (n < 1 || n > 24) return false;
        *keysym = 0xFFBE + uint32_t(n - 1);
        return true;
    }
    // One character (UTF-8): Latin-1 keysyms are the code points, others
    // the Unicode keysyms.
    size_t i = 0;
    int32_t cp = plat_utf8_decode(name, i);
    // The index must have reached the end of the name, otherwise more than one character was
    // given. Control characters and negative results are refused as well. A euro sign given as a
    // character becomes 0x10020AC, while the name EuroSign gives 0x20AC; plat_keysym_unicode
    // understands both.
    if (cp < 0x20 || i != name.size() || cp == 0x7F) return false;
    *keysym = is_latin1_char(uint32_t(cp)) ? uint32_t(cp) : 0x1000000u | uint32_t(cp);
    return true;
}

// Finds the key a character sits on, without regard to Shift: 'a' and 'A' give the same number. 0
// means that no key is known for the character, as for '!' or '/'.
int plat_char_vk(uint32_t cp) {
    if (cp >= 'a' && cp <= 'z') return int(PLAT_VK_A + (cp - 'a'));
    if (cp >= 'A' && cp <= 'Z') return int(PLAT_VK_A + (cp - 'A'));
    if (cp >= '0' && cp <= '9') return int(PLAT_VK_0 + (cp - '0'));
    switch (cp) {
    case ' ': return PLAT_VK_SPACE;
    // The German keyboard's places.
    case 0xE4: case 0xC4: return PLAT_VK_OEM_7; // ä
    case 0xF6: case 0xD6: return PLAT_VK_OEM_3; // ö
    case 0xFC: case 0xDC: return PLAT_VK_OEM_1; // ü
    case 0xDF: return PLAT_VK_OEM_4;            // ß
    case '+': return PLAT_VK_OEM_PLUS;
    case ',': return PLAT_VK_OEM_COMMA;
    case '-': return PLAT_VK_OEM_MINUS;
    case '.': return PLAT_VK_OEM_PERIOD;
    case '#': return PLAT_VK_OEM_2;
    case '^': return PLAT_VK_OEM_5;
    case '<': return PLAT_VK_OEM_102;
    default: return 0;
    }
}

// The table has to come first. Keypad 5 (0xFFB5) would otherwise become the character '5' and be
// reported as the digit key of the main row instead of PLAT_VK_NUMPAD0 + 5.
int plat_keysym_vk(uint32_t keysym) {
    for (const KeyName& k : k_keys)
        if (k.keysym == keysym && k.vk) return k.vk;
    // F1 to F24 lie in one run: 0xFFD5 - 0xFFBE = 23, the offset of F24 from F1.
    if (keysym >= 0xFFBE && keysym <= 0xFFD5) return int(PLAT_VK_F1 + (keysym - 0xFFBE));
    uint32_t cp = plat_keysym_unicode(keysym);
    // Keysyms that type nothing or a control code end here with 0, unless the table has already
    // given them a key.
    return cp >= 0x20 ? plat_char_vk(cp) : 0;
}

// Gives the character a keysym stands for, or 0 when it types none, as with the arrow keys, Delete
// and the function keys.
uint32_t plat_keysym_unicode(uint32_t keysym) {
    if (is_latin1_char(keysym)) return keysym;
    // Unicode keysyms carry 0x01 in the top byte and the code point below it: 0x1000416 gives
    // 0x416.
    if ((keysym & 0xFF000000u) == 0x1000000u) return keysym & 0xFFFFFFu;
    switch (keysym) {
    // The euro's older keysym has neither the Unicode prefix nor a Latin-1 value, so it needs a
    // case of its own.
    case 0x20AC: return 0x20AC;
    case 0xFF08: return 8;
    case 0xFF09:
    case 0xFE20:
    case 0xFF89: return 9;
    case 0xFF0D:
    case 0xFF8D: return 13;
    case 0xFF1B: return 27;
    case 0xFF80: return ' ';
    case 0xFFAA: return '*';
    case 0xFFAB: return '+';
    case 0xFFAC: return ',';
    case 0xFFAD: return '-';
    case 0xFFAE: return '.';
    case 0xFFAF: return '/';
    default: break;
    }
    // Keypad digits type the same characters as the main row: 0xFFB7 gives '7'.
    if (keysym >= 0xFFB0 && keysym <= 0xFFB9) return '0' + (keysym - 0xFFB0);
    return 0;
}

// Tells which modifier bits a key itself stands for. An X key event reports the state from before
// the key, so key_event adds these bits on a press and removes them on a release. The AltGr
// keysyms give Ctrl and Alt together, the same pair mods_of reports while AltGr is held.
uint32_t plat_keysym_modifier(uint32_t keysym) {
    switch (keysym) {
    case 0xFFE1:
    case 0xFFE2: return PLAT_MOD_SHIFT;
    case 0xFFE3:
    case 0xFFE4: return PLAT_MOD_CTRL;
    case 0xFFE7:
    case 0xFFE8:
    case 0xFFE9:
    case 0xFFEA: return PLAT_MOD_ALT;
    case 0xFE03:
    case 0xFF7E: return PLAT_MOD_CTRL | PLAT_MOD_ALT;
    default: return 0;
    }
}

// Returns the byte to deliver as a typed character, or -1 when the key press types nothing. Alt
// alone does not change the character; Ctrl alone replaces it with a control code.
int plat_key_char(uint32_t cp, uint32_t keysym, uint32_t mods, bool level3) {
    (void)keysym;
    if (cp == 0) return -1;
    bool ctrl = mods & PLAT_MOD_CTRL, alt = mods & PLAT_MOD_ALT;
    if (ctrl && alt) {
        // Ctrl+Alt types only what the third level of a key holds (AltGr+Q
        // is '@' on a German keyboard); otherwise the key tables decide.
        if (!level3) return -1;
    } else if (ctrl) {
        // Ctrl+Backspace and Ctrl+Return have codes of their own and are tested before the
        // letters.
        if (cp == 8) return 127;
        if (cp == 13) return 10;
        // Ctrl+C gives 'c' - 'a' + 1 = 3, with or without Shift.
        if (cp >= 'a' && cp <= 'z') return int(cp - 'a' + 1);
        if (cp >= 'A' && cp <= 'Z') return int(cp - 'A' + 1);
        // The low five bits are the control code: '[' is 0x5B and gives 27, '_' is 0x5F and gives
        // 31.
        if (cp == '[' || cp == '\\' || cp == ']' || cp == '^' || cp == '_') return int(cp & 0x1F);
        return -1;
    }
    // Typed characters are CP1252 bytes. Zero or a negative result of the conversion is reported
    // as -1.
    int b = plat_unicode_to_cp1252(cp);
    return b > 0 ? b : -1;
}

// Applies Shift as a German keyboard does, for letters and digits; a character without a rule here
// comes back unchanged.
uint32_t plat_headless_shifted(uint32_t cp) {
    if (cp >= 'a' && cp <= 'z') return cp - 'a' + 'A';
    // Indexed by the digit itself, so '0' comes first: '7' gives '/', '0' gives '='.
    static const uint32_t digits[10] = {'=', '!', '"', 0xA7, '$', '%', '&', '/', '(', ')'};
    if (cp >= '0' && cp <= '9') return digits[cp - '0'];
    // Small Latin-1 letters lie 0x20 above their capitals: 0xE4 becomes 0xC4. 0xF7 is the division
    // sign, not a letter. 0xDF and 0xFF stay outside the range because Latin-1 has no capital for
    // them.
    if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 0x20;
    return cp;
}
