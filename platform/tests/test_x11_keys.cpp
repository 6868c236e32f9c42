// The key names of the event script against Xlib's own keysym table, so
// that a script and xdotool mean the same keys; and the virtual keys and
// characters the names give.
#include "../src/display_backend.h"

#include <gtest/gtest.h>

#ifdef TROV_HAVE_X11
#include <X11/Xlib.h>
#endif

// Xlib supplies the expected values at run time, so the table holds names only. XStringToKeysym
// needs no open display, which is why this is a plain test without the server fixture.
TEST(KeyNames, AgreeWithTheXKeysyms) {
#ifndef TROV_HAVE_X11
    GTEST_SKIP() << "X11-Anzeige nicht eingebaut";
#else
    const char* names[] = {
        "BackSpace", "Tab", "ISO_Left_Tab", "Clear", "Return", "Pause", "Scroll_Lock", "Escape",
        "Home", "Left", "Up", "Right", "Down", "Prior", "Page_Up", "Next", "Page_Down", "End",
        "Begin", "Print", "Insert", "Menu", "Help", "Num_Lock", "KP_Space", "KP_Tab", "KP_Enter",
        "KP_Home", "KP_Left", "KP_Up", "KP_Right", "KP_Down", "KP_Prior", "KP_Next", "KP_End",
        "KP_Begin", "KP_Insert", "KP_Delete", "KP_Multiply", "KP_Add", "KP_Separator",
        "KP_Subtract", "KP_Decimal", "KP_Divide", "KP_0", "KP_5", "KP_9", "F1", "F10", "F12",
        "F13", "F24", "Shift_L", "Shift_R", "Control_L", "Control_R", "Caps_Lock", "Meta_L",
        "Meta_R", "Alt_L", "Alt_R", "Super_L", "Super_R", "ISO_Level3_Shift", "Mode_switch",
        "Delete", "space", "exclam", "quotedbl", "numbersign", "dollar", "percent", "ampersand",
        "apostrophe", "parenleft", "parenright", "asterisk", "plus", "comma", "minus", "period",
        "slash", "colon", "semicolon", "less", "equal", "greater", "question", "at",
        "bracketleft", "backslash", "bracketright", "asciicircum", "underscore", "grave",
        "braceleft", "bar", "braceright", "asciitilde", "section", "degree", "twosuperior",
        "threesuperior", "acute", "mu", "Adiaeresis", "Odiaeresis", "Udiaeresis", "ssharp",
        "agrave", "adiaeresis", "ccedilla", "egrave", "eacute", "odiaeresis", "udiaeresis",
        "EuroSign", "a", "z", "A", "Z", "0", "9",
    };
    for (const char* n : names) {
        uint32_t ks = 0;
        // An unknown name ends the test here, while a wrong value below is only recorded and the
        // loop goes on to the next name.
        ASSERT_TRUE(plat_keysym_from_name(n, &ks)) << n;
        // Xlib answers 0 (NoSymbol) for a name it does not know, so a misspelt table entry fails
        // here even if our lookup accepts it.
        EXPECT_EQ(ks, uint32_t(XStringToKeysym(n))) << n;
    }
#endif
}

// Expected values are written out, so this test also runs in a build without X11.
TEST(KeyNames, VirtualKeysAndCharacters) {
    struct Case {
        const char* name;
        int vk;
        // 0 stands for a key that types no character, as with F1; likewise vk 0 for a character
        // without a virtual key, as with the Euro sign.
        uint32_t cp;
    };
    // Letters share the capital's virtual key and keep their case only in the character: "a" gives
    // 'A' and 'a'. A character itself, such as "ä", also serves as a name. The keypad's KP_7 and
    // KP_Home are different keys here, 0x67 with a character and 0x24 without.
    const Case cases[] = {
        {"F1", 0x70, 0},        {"F12", 0x7B, 0},    {"F24", 0x87, 0},      {"Up", 0x26, 0},
        {"ISO_Left_Tab", 9, 9}, {"Return", 0x0D, 13}, {"KP_Enter", 0x0D, 13}, {"Delete", 0x2E, 0},
        {"KP_Delete", 0x2E, 0}, {"KP_7", 0x67, '7'}, {"KP_Home", 0x24, 0},  {"KP_Begin", 0x0C, 0},
        {"a", 'A', 'a'},        {"Z", 'Z', 'Z'},     {"5", '5', '5'},       {"ä", 0xDE, 0xE4},
        {"ß", 0xDB, 0xDF},      {"€", 0, 0x20AC},    {"Alt_R", 0x12, 0},    {"Super_L", 0x5B, 0},
    };
    for (const Case& c : cases) {
        uint32_t ks = 0;
        ASSERT_TRUE(plat_keysym_from_name(c.name, &ks)) << c.name;
        EXPECT_EQ(plat_keysym_vk(ks), c.vk) << c.name;
        EXPECT_EQ(plat_keysym_unicode(ks), c.cp) << c.name;
    }
    uint32_t ks;
    // Refused names are judged by the return value alone; ks has no initial value and is not read.
    EXPECT_FALSE(plat_keysym_from_name("", &ks));
    EXPECT_FALSE(plat_keysym_from_name("F25", &ks));
    EXPECT_FALSE(plat_keysym_from_name("Nonsense", &ks));
    // The Euro sign types 0x80 in code page 1252; Ctrl+Alt types only a
    // third level; Alt alone gives the plain character.
    EXPECT_EQ(plat_key_char(0x20AC, 0x20AC, 0, false), 0x80);
    // The last argument decides between this case and the next: under the same Ctrl+Alt, true lets
    // the character through and false yields -1.
    EXPECT_EQ(plat_key_char('@', 'q', PLAT_MOD_CTRL | PLAT_MOD_ALT, true), '@');
    EXPECT_EQ(plat_key_char('q', 'q', PLAT_MOD_CTRL | PLAT_MOD_ALT, false), -1);
    EXPECT_EQ(plat_key_char('x', 'x', PLAT_MOD_ALT, false), 'x');
    // Ctrl keeps the low five bits: '[' is 0x5B, and 0x5B & 0x1F is 27, Escape.
    EXPECT_EQ(plat_key_char('[', '[', PLAT_MOD_CTRL, false), 27);
    EXPECT_EQ(plat_key_char(0x3B1, 0x10003B1, 0, false), -1); // no CP1252 code
}
