// Key translation: key-down tables, the character messages and the ring,
// and the keyboard functions that read it.
#include "frame_test_util.h"
#include "plat/display.h"

namespace {

// The expected key words carry these modifiers in their upper half as Shift 1, Ctrl 2 and Alt 4,
// so AltGr, typed as C | A, shows up as mask 6.
constexpr uint32_t S = PLAT_MOD_SHIFT, C = PLAT_MOD_CTRL, A = PLAT_MOD_ALT;

struct KeyCase {
    const char* what;
    int vk;
    uint32_t mods;
    int ch; // the character the window system types with it (CP1252), 0 none
    // The exact ring content expected after the key, in order; an empty list means that the key
    // must store nothing.
    std::vector<int> words;
};

TEST_F(FrameInputTest, KeysymTimesModifiersGiveTheKeyWord) {
    // A plain word is below 0x10000; an extended one is the mask shifted left by 16, or'ed with
    // the key code. Ctrl+0 gives 2 << 16 | 48 = 0x20030. For Shift+3 the window system types the
    // section sign, 0xA7 in CP1252, and the ring holds it as 0xF5, its place in code page 850.
    const KeyCase cases[] = {
        {"F1", 0x70, 0, 0, {315}},
        {"Up", 0x26, 0, 0, {328}},
        {"Shift+Tab skips its tab character", 0x09, S, '\t', {271}},
        {"Tab", 0x09, 0, '\t', {9}},
        {"Ctrl+A comes as its control character", 'A', C, 1, {1}},
        {"Alt+A through the Alt character table", 'A', A, 'a', {286}},
        {"a", 'A', 0, 'a', {97}},
        {"Shift+A", 'A', S, 'A', {65}},
        {"Shift+3 is the character of the layout", '3', S, 0xA7, {0xF5}},
        {"Ctrl+0 is an extended code, no character", '0', C, '0', {0x20030}},
        {"AltGr+Left", 0x25, C | A, 0, {6 << 16 | 411}},
        {"Alt+Left through the fallback chain", 0x25, A, 0, {4 << 16 | 411}},
        {"Alt+F4 gives nothing", 0x73, A, 0, {}},
        {"Alt+F5", 0x74, A, 0, {4 << 16 | 364}},
        {"Ctrl+Home plain", 0x24, C, 0, {375}},
        {"Shift+F1", 0x70, S, 0, {340}},
        {"Shift+F12", 0x7B, S, 0, {392}},
        {"Ctrl+Shift+A keeps mask 3", 'A', C | S, 1, {3 << 16 | 1}},
        {"Alt+Shift+A", 'A', A | S, 'A', {5 << 16 | 286}},
        {"Alt+1", '1', A, '1', {376}},
        {"Ctrl+Backspace", 0x08, C, 0x7F, {127}},
        {"Shift+Up: no Shift code, none through the chain", 0x26, S, 0, {}},
        {"AltGr+Q types @ as a character", 'Q', C | A, '@', {64}},
        {"Enter", 0x0D, 0, '\r', {13}},
        {"Delete", 0x2E, 0, 0, {339}},
        {"Keypad 5 with AltGr", 0x0C, C | A, 0, {6 << 16 | 284}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one frame, so each starts with an empty ring.
        clearkeybuffer();
        type_key(c.vk, c.mods, c.ch);
        EXPECT_EQ(ring_words(), c.words);
        // No skip may stay pending after a key, even where no character follows it (ch 0).
        EXPECT_EQ(Key_Skip_Char, 0);
    }
}

// The key code is 0 here, so the result rests on the character alone. Shift with 0xC4 still gives
// plain 142, with no mask in the upper half.
TEST_F(FrameInputTest, UmlautsBecomeCodePage850) {
    type_key(0, 0, 0xE4); // ä
    type_key(0, 0, 0xF6); // ö
    type_key(0, 0, 0xFC); // ü
    type_key(0, S, 0xC4); // Ä
    type_key(0, 0, 0xDF); // ß
    EXPECT_EQ(ring_words(), (std::vector<int>{132, 148, 129, 142, 225}));
}

TEST_F(FrameInputTest, ModifierKeysKeepTheMask) {
    PLAT_EVENT d = plat_event(PLAT_EV_KEY_DOWN);
    d.key = 0x10; // Shift
    feed(d);
    EXPECT_EQ(getkeymask(), 1);
    d.key = 0x11; // Ctrl
    feed(d);
    EXPECT_EQ(getkeymask(), 3);
    PLAT_EVENT u = plat_event(PLAT_EV_KEY_UP);
    u.key = 0x10;
    feed(u);
    EXPECT_EQ(getkeymask(), 2);
    clearkeybuffer();
    // Clearing the buffer also resets the mask, although no key-up for Ctrl was fed.
    EXPECT_EQ(getkeymask(), 0);
}

TEST_F(FrameInputTest, RingHoldsThirtyTwoKeysAndDropsMore) {
    // The count is taken first and only the difference is checked: 40 keys less 32 places make 8
    // bells.
    int bells = plat_window_beep_count(QVEFrameHandle());
    for (int i = 0; i < 40; ++i) type_key(0x70, 0); // F1
    EXPECT_EQ(Key_Ring.count, 32);
    // each key dropped rings the bell
    EXPECT_EQ(plat_window_beep_count(QVEFrameHandle()) - bells, 8);
    // repeated key messages store their copies as far as room remains
    clearkeybuffer();
    PX_MSG m;
    m.type = PXM_KEYDOWN;
    m.vk = 0x26;
    m.repeat = 5;
    PXWindowProc(QVEFrameHandle(), &m);
    EXPECT_EQ(ring_words(), (std::vector<int>{328, 328, 328, 328, 328}));
}

TEST_F(FrameInputTest, HitkeyPeeksPlainKeysAndDropsExtendedOnesBefore) {
    type_key(0x25, A);      // extended Alt+Left
    type_key('A', 0, 'a');  // a
    EXPECT_EQ(hitkey(), 97);
    // Reading through ring_words leaves the ring as it is: the hitkey and getkey calls after it
    // still find the 97.
    EXPECT_EQ(ring_words(), std::vector<int>{97}); // the extended key went
    EXPECT_EQ(hitkey(), 97);                       // not removed
    EXPECT_EQ(getkey(), 97);
    EXPECT_EQ(hitkey(), -1);

    type_key(0x25, C | A);
    int vk = 0, mask = 0;
    EXPECT_EQ(hitExtendedKey(&vk, &mask), 6 << 16 | 411);
    EXPECT_EQ(vk, 0x25);
    EXPECT_EQ(mask, 6);
    // The same word comes back, so hitExtendedKey only peeked; this call removes it. Both
    // functions accept null for the outputs.
    EXPECT_EQ(getExtendedKey(nullptr, nullptr), 6 << 16 | 411);
    EXPECT_EQ(hitExtendedKey(nullptr, nullptr), -1);
}

// Unlike hitkey, getkey does not drop an extended key but returns it.
TEST_F(FrameInputTest, GetkeyReturnsAnyKeyWaitingFirst) {
    type_key(0x25, A);
    EXPECT_EQ(getkey(), 4 << 16 | 411);
}

// Negative codes are handled apart from the packing: key -1 stays -1 whatever the mask, and a
// negative code has mask 0. The extended range begins at 0x10000, the lowest mask bit.
TEST(KeyCodes, ExtendedCodeHelpers) {
    EXPECT_EQ(QVE_EXTENDED_KEY_CODE(-1, 2), -1);
    EXPECT_EQ(QVE_EXTENDED_KEY_CODE(48, 2), 0x20030);
    EXPECT_EQ(QVE_EXTENDED_CODE_MASK(0x20030), 2);
    EXPECT_EQ(QVE_EXTENDED_CODE_MASK(-5), 0);
    EXPECT_EQ(QVE_EXTENDED_CODE_KEY(0x20030), 48);
    EXPECT_EQ(QVE_EXTENDED_CODE_KEY(-1), -1);
    EXPECT_EQ(IS_QVE_EXTENDED_KEY_CODE(0x10000), 1);
    EXPECT_EQ(IS_QVE_EXTENDED_KEY_CODE(0xFFFF), 0);
}

} // namespace
