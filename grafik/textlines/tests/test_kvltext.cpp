// Text lines: the readers through the client hook table, visible length and
// escape-free copy over the shared escape-line corpus, and the drawing of
// lines and windows compared with the same picture drawn by hand.
#include "kvltext.h"

#include "qvefont.h"
#include "qvepx.h"
#include "qvestdio.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Checks the line readers, the visible-character functions and the line drawing against results
// worked out by hand. The reader tests install a hook table whose functions count their calls and
// pass them on to the C library, so a test sees both the text read and the route it took. The
// drawing tests paint a line through the library, grab the pixels, paint the expected picture with
// plain px calls from the same starting state and compare the two. Hook table, current font,
// foreground colour and save slots are process-wide state, so the fixtures and helpers set what
// they depend on before each use.
const std::string kFixtures = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures";

// ---- the client's hook table -----------------------------------------------------

int g_fscanf_calls, g_fgets_calls, g_fgetc_calls, g_sscanf_calls;

// The arguments arrive as a variable list, which can only be handed on through the v form of the
// library function; the count goes up even when the conversion matches nothing.
int count_fscanf(FILE* f, const char* format, ...) {
    ++g_fscanf_calls;
    va_list a;
    va_start(a, format);
    int r = std::vfscanf(f, format, a);
    va_end(a);
    return r;
}
char* count_fgets(char* b, int n, FILE* f) {
    ++g_fgets_calls;
    return std::fgets(b, n, f);
}
int count_fgetc(FILE* f) {
    ++g_fgetc_calls;
    return std::fgetc(f);
}
int count_sscanf(const char* t, const char* format, ...) {
    ++g_sscanf_calls;
    va_list a;
    va_start(a, format);
    int r = std::vsscanf(t, format, a);
    va_end(a);
    return r;
}

// Setting the counters back to zero here lets a test state absolute call counts, whatever ran
// before it.
void register_client() {
    QVE_STDIO_FCT_TABLE t{};
    t.count = QVE_STDIO_FCT_COUNT;
    t.fscanf = count_fscanf;
    t.fgets = count_fgets;
    t.fgetc = count_fgetc;
    t.sscanf = count_sscanf;
    QVESetStdioFctPtr(&t);
    g_fscanf_calls = g_fgets_calls = g_fgetc_calls = g_sscanf_calls = 0;
}

// A stream over text in memory: nothing on disk.
struct MemStream {
    std::string text;
    FILE* f;
    // The stream reads straight from the buffer of the member text, so text has to be filled first
    // and must stay unchanged while f is open. The size leaves out the terminating zero, so end of
    // file follows the last character of the text.
    explicit MemStream(std::string t) : text(std::move(t)) {
        f = fmemopen(text.data(), text.size(), "r");
    }
    // The body runs before the members are destroyed, so the stream is closed while its buffer
    // still exists.
    ~MemStream() {
        if (f) std::fclose(f);
    }
};

// Takes ownership of the malloc'ed copy and frees it. A null result becomes a visible marker,
// which keeps the end of the input apart from an empty line.
std::string take(char* s) {
    if (!s) return "<NULL>";
    std::string r = s;
    std::free(s);
    return r;
}

class Readers : public ::testing::Test {
protected:
    void SetUp() override { register_client(); }
    void TearDown() override { QVESetStdioFctPtr(nullptr); }
};

TEST_F(Readers, NextStringOnBlanksOneCharacterAndLongLines) {
    std::string long_line;
    for (int i = 0; i < 400; ++i) long_line += char('a' + i % 26);
    // Ten lines, several of them twice, so that the same text is read once with trailing blanks
    // trimmed and once with them kept. The first character of a line is dropped in both cases,
    // which is why "x" reads as an empty string.
    MemStream m(" abc  \n" + std::string(" abc  \n") + "x\n" + "x\n" + "\n" + "   \n" + "   \n" +
                long_line + "\n" + " danach\n" + " ohne Zeilenende");
    EXPECT_EQ(take(MT_Next_String(m.f)), "abc");
    EXPECT_EQ(take(MT_Next_String_Ex(m.f, 0)), "abc  ");
    EXPECT_EQ(take(MT_Next_String(m.f)), "");
    EXPECT_EQ(take(MT_Next_String_Ex(m.f, 0)), "");
    EXPECT_EQ(take(MT_Next_String_Ex(m.f, 0)), ""); // empty line
    EXPECT_EQ(take(MT_Next_String(m.f)), "");       // blanks only
    // Three blanks lose the first one as the line's leading character; without flag 1 the other
    // two stay.
    EXPECT_EQ(take(MT_Next_String_Ex(m.f, 0)), "  ");
    // Characters 2 to 299 of the 400; the stream stands on the next line.
    EXPECT_EQ(take(MT_Next_String(m.f)), long_line.substr(1, 298));
    EXPECT_EQ(take(MT_Next_String(m.f)), "danach");
    EXPECT_EQ(take(MT_Next_String(m.f)), "ohne Zeilenende");
    EXPECT_EQ(take(MT_Next_String(m.f)), "<NULL>");
    // Every read went through the client's slots 12, 6 and 13.
    EXPECT_EQ(g_fgets_calls, 11);
    // Two lines reach the buffer without a newline, the one of 400 characters and the last one.
    // Each makes the reader skip the rest of the line, which costs one fscanf and one fgetc, hence
    // the equal counts.
    EXPECT_GE(g_fscanf_calls, 2);
    EXPECT_EQ(g_fscanf_calls, g_fgetc_calls);
}

TEST_F(Readers, FgetsCutsAndSkipsTheRestOfTheLine) {
    MemStream m("abcdef\nxyz\nwin\r\n\nlast");
    char buf[8];
    EXPECT_STREQ(MT_KVL_fgets(buf, 4, m.f), "abc");
    // The three letters fill the buffer and leave the newline in the stream. The skip's fscanf
    // then matches nothing, and its fgetc takes the newline; without that the next read would
    // return an empty line instead of "win".
    EXPECT_STREQ(MT_KVL_fgets(buf, 4, m.f), "xyz"); // exactly size - 1 and its newline
    EXPECT_STREQ(MT_KVL_fgets(buf, 8, m.f), "win"); // a CR LF line end reads as LF
    EXPECT_STREQ(MT_KVL_fgets(buf, 8, m.f), "");
    EXPECT_STREQ(MT_KVL_fgets(buf, 8, m.f), "last");
    EXPECT_EQ(MT_KVL_fgets(buf, 8, m.f), nullptr);
    MemStream n("rest of line\nnext");
    // The result is the character that ended the skipped line, so a caller can tell a line end
    // from the end of the file, as the second call shows.
    EXPECT_EQ(MT_Next_Inputline(n.f), '\n');
    EXPECT_EQ(MT_Next_Inputline(n.f), EOF);
}

TEST_F(Readers, WithoutAClientTableNothingIsRead) {
    QVESetStdioFctPtr(nullptr);
    MemStream m(" abc\n");
    EXPECT_EQ(MT_Next_String(m.f), nullptr);
    EXPECT_EQ(std::ftell(m.f), 0); // the stream was not touched
}

// ---- visible characters ---------------------------------------------------------------

TEST(EscapeCorpus, LengthAndCopyOfEveryLine) {
    register_client();
    FILE* f = std::fopen((kFixtures + "/escapes.KVL").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::ifstream expect(kFixtures + "/escapes.expect", std::ios::binary);
    char line[300];
    bool in_text = false;
    int lines = 0;
    // Lines up to and including #SHOWTEXT are the corpus file's head and have no expectation; from
    // there to #END_OF_TEXT each line uses up exactly one line of the expectation file.
    while (MT_KVL_fgets(line, sizeof line, f)) {
        if (!in_text) {
            in_text = std::strcmp(line, "#SHOWTEXT") == 0;
            continue;
        }
        if (std::strcmp(line, "#END_OF_TEXT") == 0) break;
        std::string want;
        ASSERT_TRUE(std::getline(expect, want)) << line;
        // An expectation is the visible length, a bar and the escape-free text. Only the first bar
        // separates, so the text may itself contain bars.
        size_t bar = want.find('|');
        ASSERT_NE(bar, std::string::npos);
        EXPECT_EQ(MT_String_Length(line), std::stoi(want.substr(0, bar))) << line;
        char copy[300];
        Remove_KVL_Escapes(line, copy, sizeof copy);
        EXPECT_EQ(std::string(copy), want.substr(bar + 1)) << line;
        ++lines;
    }
    std::fclose(f);
    QVESetStdioFctPtr(nullptr);
    // Without a lower bound a corpus whose start marker is not found would pass with nothing
    // compared.
    EXPECT_GE(lines, 15);
    std::string rest;
    EXPECT_FALSE(std::getline(expect, rest)) << "more expectations than lines";
}

TEST(EscapeCopy, BoundsAndEnds) {
    struct Case {
        const char* text;
        int size;
        const char* copy;
        int length;
    };
    // The escape byte 0xCE is written in octal because an octal escape ends after three digits,
    // while a hexadecimal one would swallow a following b or c. In the second row the visible runs
    // are "ab", "c" and "defghij", 2 + 1 + 7 = 10 characters, of which size 5 leaves room for
    // "abcd" and the terminator.
    const Case cases[] = {
        {"abcdefghij", 5, "abcd", 10},
        {"ab\316bc\316{U 1 2}defghij", 5, "abcd", 10},
        {"abcdefghij", 1, "", 10},
        {"abc\316", 10, "abc", 3},
        {"abc\316{U 1 2", 10, "abc", 3},
        {"\316{}", 10, "", 0},
        {"", 10, "", 0},
        // Two escapes in a row: the second is the first one's letter.
        {"a\316\316bc", 10, "abc", 3},
        // A cut in the run after an escape, and right at an escape.
        {"ab\316bcdef", 4, "abc", 6},
        {"ab\316bcdef", 3, "ab", 6},
        // A "}" outside a group is a character; a group ends at the first "}".
        {"a}\316{b}}c", 10, "a}}c", 4},
        {"\316{U}\316{R}x", 10, "x", 1},
    };
    for (const Case& c : cases) {
        // The filler shows a write past the limit: the byte at index size must still be 'x'. Sizes
        // in the table therefore have to stay below 16.
        char buf[16];
        std::memset(buf, 'x', sizeof buf);
        Remove_KVL_Escapes(c.text, buf, c.size);
        EXPECT_STREQ(buf, c.copy) << c.text;
        EXPECT_EQ(buf[c.size], 'x') << "wrote past the size";
        EXPECT_EQ(MT_String_Length(c.text), c.length) << c.text;
    }
    Remove_KVL_Escapes("abc", nullptr, 10); // nothing happens
    EXPECT_EQ(MT_String_Length(nullptr), 0);
}

// ---- drawing ---------------------------------------------------------------------------

constexpr PX_COLOR kWhite = 0x20FFFFFF;
constexpr int X = 20, Y = 30; // pen and baseline of the lines drawn
constexpr int kW = 420, kH = 70;

struct Metrics {
    int x0, y0, w, h, s;
};
// The RFONT words describe the current font, so the font is selected first and stays selected
// afterwards. A test that asks for two fonts ends up in the second one.
Metrics metrics_of(int font) {
    Set_RFont(unsigned(font));
    return {RFONT_X0, RFONT_Y0, RFONT_WIDTH, RFONT_HEIGHT, RFONT_SPACE};
}

class Drawing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(pxGmd(8), 0);
        pxBuff(1);
        pxDrawMode(1);
        pxSFA(0);
        pxSBop(0);
        pxBgc(0x20000000);
        Init_RFont();
        register_client();
    }
    void TearDown() override { QVESetStdioFctPtr(nullptr); }

    static std::vector<uint32_t> grab() {
        std::vector<uint32_t> v(size_t(kW) * kH);
        pxSvRc(0, 0, kW - 1, kH - 1, v.data());
        return v;
    }
    // Both pictures start from here, so a font, colour or fill pattern left behind by the first
    // cannot leak into the second.
    static void blank(int font) {
        pxCls();
        Set_RFont(unsigned(font));
        pxFgc(kWhite);
        pxSFA(0);
    }
    // The line drawn by Draw_Text_Line against the picture drawn by hand.
    static void expect_same(int font, const std::function<void()>& line,
                            const std::function<void()>& by_hand, const char* what) {
        blank(font);
        line();
        std::vector<uint32_t> got = grab();
        blank(font);
        by_hand();
        std::vector<uint32_t> want = grab();
        // Lit pixels are counted in the expected picture, since two empty pictures would otherwise
        // agree. The first differing index is turned back into a position by the row width: 8430
        // is x 30, y 20 with rows of 420.
        size_t lit = 0, diff = 0, first = 0;
        for (size_t i = 0; i < want.size(); ++i) {
            if (want[i] != 0) ++lit;
            if (got[i] != want[i] && diff++ == 0) first = i;
        }
        EXPECT_GT(lit, 0u) << what << ": the picture by hand is empty";
        EXPECT_EQ(diff, 0u) << what << ": first difference at " << first % kW << ","
                            << first / kW;
    }
    // Does by hand what the library does for a marked field. Callers paint it before the text, as
    // the library does, because the filled rectangle would otherwise cover the letters.
    static void mark(int x0, int y0, int x1, int y1) {
        pxSFA(3);
        pxFgc(GetQVEColor(-24));
        pxRect(x0, y0, x1, y1);
        pxFgc(kWhite);
        pxSFA(0);
    }
    static void text(int x, int y, const char* s) { pxText(x, y, s, int(std::strlen(s))); }
};

TEST_F(Drawing, WindowOfALineWithBold) {
    Metrics m = metrics_of(0);
    const int adv = m.w + m.s;
    // The window holds visible characters 1 and 2, "b" and "c". The bold escape between them
    // splits it into two pieces, and bold means the same text drawn again one pixel to the right.
    expect_same(
        0, [] { Draw_Text_Line(0, X, Y, "ab\316bcd", 1, 2, 0); },
        [&] {
            text(X, Y, "b");
            text(X + adv, Y, "c");
            text(X + adv + 1, Y, "c");
        },
        "ab[CE]bcd first 1 count 2");
    // Escapes before the window still count; the pen starts at `first`.
    expect_same(
        0, [] { Draw_Text_Line(0, X, Y, "\316uab\316rcd", 1, 1, 0); },
        [&] {
            // The mark covers the character cell without the spacing behind it: from X to X + adv
            // - s - 1, which is X + w - 1.
            mark(X, Y - m.y0, X + adv - m.s - 1, Y - m.y0 + m.h - 1);
            text(X, Y, "b");
        },
        "marked b alone");
    expect_same(
        0, [] { Draw_Text_Line(0, X, Y, "ab", 0, 5, 1); },
        [&] {
            text(X, Y, "ab");
            text(X + 1, Y, "ab");
        },
        "bold from the flags, window past the end");
}

TEST_F(Drawing, LineGroupBeforeAndAfterTheText) {
    Metrics m = metrics_of(1);
    const int adv = m.w + m.s;
    // The group's number a gives the row top + (a + 1) * height / 2, so 0 is the middle, -1 the
    // top row and 1 the row just below the cell.
    const int mid = (Y - m.y0) + m.h / 2;
    expect_same(
        1, [] { Draw_Text_Line(1, X, Y, "\316{-0}abc", 0, 3, 0); },
        [&] {
            pxLine(X, mid, X + 3 * adv - m.s - 1, mid);
            text(X, Y, "abc");
        },
        "[CE]{-0}abc");
    // The window is full after "abc" and drawing stops there, so the group behind it is not
    // carried out.
    expect_same(
        1, [] { Draw_Text_Line(1, X, Y, "abc\316{-0}", 0, 3, 0); }, [&] { text(X, Y, "abc"); },
        "abc[CE]{-0}");
    // Top and bottom lines over parts; a range end beyond the window is cut.
    expect_same(
        1, [] { Draw_Text_Line(1, X, Y, "\316{- -1 0 2}\316{- 1 1 99}abcd", 0, 4, 0); },
        [&] {
            pxLine(X, Y - m.y0, X + 2 * adv - m.s - 1, Y - m.y0);
            // The second group runs from character 1 to 99, which is cut to the window's end 4.
            pxLine(X + adv, Y - m.y0 + m.h, X + 4 * adv - m.s - 1, Y - m.y0 + m.h);
            text(X, Y, "abcd");
        },
        "lines at the top and below");
}

TEST_F(Drawing, MarkedFieldAndDecorations) {
    Metrics m = metrics_of(0);
    const int adv = m.w + m.s, top = Y - m.y0, bottom = top + m.h - 1;
    expect_same(
        0, [] { Draw_Text_Line(0, X, Y, "\316{U 1 3}abcd", 0, 4, 0); },
        [&] {
            // The end of a range is exclusive: 1 to 3 covers the cells of characters 1 and 2.
            mark(X + adv, top, X + 3 * adv - m.s - 1, bottom);
            text(X, Y, "abcd");
        },
        "[CE]{U 1 3}abcd marks b and c");
    expect_same(
        0, [] { Draw_Text_Line(0, X, Y, "\316_\316^ab\316rc", 0, 3, 0); },
        [&] {
            pxLine(X, bottom, X + 2 * adv - m.s - 1, bottom);
            pxLine(X, top, X + 2 * adv - m.s - 1, top);
            text(X, Y, "abc");
        },
        "under- and overline up to the reset");
    // Unknown commands and groups, an unclosed group, a trailing escape.
    expect_same(
        0, [] { Draw_Text_Line(0, X, Y, "a\316Qb\316{Zx}c\316{U 0 1", 0, 9, 0); },
        [&] { text(X, Y, "abc"); }, "skipped escapes, unclosed group");
    expect_same(
        0, [] { Draw_Text_Line(0, X, Y, "abc\316", 0, 9, 0); }, [&] { text(X, Y, "abc"); },
        "trailing escape byte");
}

TEST_F(Drawing, TenPushesAndPops) {
    Metrics m = metrics_of(0);
    const int adv = m.w + m.s, top = Y - m.y0, bottom = top + m.h - 1;
    std::string line;
    for (int i = 0; i < 9; ++i) line += "\316(";
    line += "\316_\316(\316)A"; // the tenth push was ignored: the ninth's state, no underline
    line += "\316u";
    // The pop before A used the ninth entry, so these eight empty the stack and bring back the
    // unmarked state of the first push, which leaves B plain.
    for (int i = 0; i < 8; ++i) line += "\316)";
    line += "B\316u\316)C"; // the stack is empty now: C stays marked
    expect_same(
        0, [&] { Draw_Text_Line(0, X, Y, line.c_str(), 0, 3, 0); },
        [&] {
            mark(X + 2 * adv, top, X + 3 * adv - m.s - 1, bottom);
            text(X, Y, "ABC");
        },
        "ten pushes and pops");
}

TEST_F(Drawing, SmallerFontsByPositionFlags) {
    Metrics c = metrics_of(1), s = metrics_of(0);
    const int adv = c.w + c.s;
    // Centres the smaller glyph in the caller's cell: half the difference of the two advances,
    // corrected by the fonts' x origins.
    const int dx = (c.w - s.w + c.s - s.s - c.x0 + s.x0) / 2;
    // The reset between the two escapes matters: the lowering escape steps down from the font in
    // force, so without it C would be set in font 2 instead of font 0.
    expect_same(
        1, [] { Draw_Text_Line(1, X, Y, "A\316/B\316r\316\\C\316rD", 0, 4, 0); },
        [&] {
            text(X, Y, "A");
            Set_RFont(0);
            // Raised text lines up with the top of the caller's cell, lowered text in the next
            // call with its bottom.
            pxChar(X + adv + dx, Y + (s.y0 - c.y0), 'B');
            pxChar(X + 2 * adv + dx, Y + (c.h - c.y0) - (s.h - s.y0), 'C');
            Set_RFont(1);
            text(X + 3 * adv, Y, "D");
        },
        "raised and lowered in font 0 within font 1 cells");
    // The window ends in the smaller font: the caller's font comes back.
    blank(1);
    Draw_Text_Line(1, X, Y, "A\316/BC", 0, 2, 0);
    EXPECT_EQ(RFONT_HEIGHT, c.h);
    EXPECT_EQ(RFONT_WIDTH, c.w);
}

TEST_F(Drawing, SlashInFontTwoChangesNothing) {
    // The state after [CE]/ in font 2 goes into slot 5 and comes back in a
    // line of font 1: font 2 at the baseline, so no position flag was set.
    Metrics c = metrics_of(1), f2 = metrics_of(2);
    const int dx = (c.w - f2.w + c.s - f2.s - c.x0 + f2.x0) / 2;
    expect_same(
        2, [] { Draw_Text_Line(2, X, Y, "a\316/b", 0, 2, 0); }, [&] { text(X, Y, "ab"); },
        "[CE]/ in font 2");
    blank(2);
    // A line of font 2 ignores position flags while its own font is in force, so a flag set by
    // mistake would not show here. Carrying the state into a line of font 1 makes it visible as a
    // shift from the baseline.
    Draw_Text_Line(2, X, Y, "\316/\316{>5}x", 0, 1, 0);
    expect_same(
        1,
        [] {
            Set_RFont(1);
            Draw_Text_Line(1, X, Y, "\316{<5}y", 0, 1, 0);
        },
        [&] {
            Set_RFont(2);
            pxChar(X + dx, Y, 'y');
        },
        "slot 5 holds font 2 without position flags");
}

TEST_F(Drawing, SaveSlotsLastAcrossLines) {
    Metrics m = metrics_of(0);
    const int adv = m.w + m.s, top = Y - m.y0, bottom = top + m.h - 1;
    blank(0);
    // Slot 7 receives marked and bold before the reset. Slot 10 is out of range and x is no
    // number, so both groups leave the slots alone.
    Draw_Text_Line(0, X, Y, "\316u\316b\316{>7}\316r\316{>10}\316{>x}x", 0, 1, 0);
    expect_same(
        0, [] { Draw_Text_Line(0, X, Y, "p\316{<7}q\316{<12}r", 0, 3, 0); },
        [&] {
            text(X, Y, "p");
            // The ignored {<12} still splits the text, so q and r are separate pieces, each with
            // its own mark. They are drawn in line order because the second mark may cover the
            // edge of the bold q.
            for (int k = 1; k <= 2; ++k) {
                const char* c = k == 1 ? "q" : "r";
                mark(X + k * adv, top, X + (k + 1) * adv - m.s - 1, bottom);
                text(X + k * adv, Y, c);
                text(X + k * adv + 1, Y, c);
            }
        },
        "slot 7 from another line");
    // The groups read their numbers through the client's sscanf (slot 17).
    EXPECT_GE(g_sscanf_calls, 5);
}

TEST_F(Drawing, ScreenFontOfVaryingWidth) {
    ASSERT_EQ(pxSetFontDirectory((std::string(TROV_DATA_DIR) + "/SCREEN").c_str()), 0);
    Metrics c = metrics_of(0x1000), s = metrics_of(0x1002);
    int ab = 0;
    // Measuring the second font above left it selected; the extent of "ab" must be taken in the
    // caller's font.
    Set_RFont(0x1000);
    pxQTxX("ab", 2, &ab, nullptr, nullptr, nullptr);
    ASSERT_GT(ab, 0);
    expect_same(
        0x1000, [] { Draw_Text_Line(0x1000, X, Y, "ab\316bcd", 0, 4, 0); },
        [&] {
            text(X, Y, "ab");
            text(X + ab, Y, "cd");
            text(X + ab + 1, Y, "cd");
        },
        "proportional font, the pen by the text's extent");
    expect_same(
        0x1000, [] { Draw_Text_Line(0x1000, X, Y, "ab\316/cd", 0, 4, 0); },
        [&] {
            text(X, Y, "ab");
            Set_RFont(0x1002);
            text(X + ab, Y + (s.y0 - c.y0), "cd");
            Set_RFont(0x1000);
        },
        "0x1000 raised to 0x1002");
    pxSetFontDirectory("");
}

TEST_F(Drawing, SpecialTextKeepsColourAndFont) {
    Pop_RFont(0);
    const int before_height = RFONT_HEIGHT;
    int old_sun = MENUE_SUN_CI;
    MENUE_SUN_CI = 0x200080FF;
    // Kind 0 draws in MENUE_SUN_CI, while kind 3 selects no colour and so uses the foreground set
    // just before the call. In both cases that foreground and the font must be back afterwards.
    for (int kind : {0, 3}) {
        PX_COLOR want_color = kind == 0 ? MENUE_SUN_CI : 0x2000FF00;
        expect_same(
            0,
            [&] {
                pxFgc(0x2000FF00);
                Draw_Special_Text_to_PS(X, Y, "x\316by", 1, kind);
                int now;
                pxQFgc(&now);
                EXPECT_EQ(now, 0x2000FF00) << kind;
                EXPECT_EQ(RFONT_HEIGHT, before_height) << kind;
            },
            [&] {
                Set_RFont(1);
                Metrics f = metrics_of(1);
                pxFgc(want_color);
                text(X, Y, "xy");
                text(X + f.w + f.s + 1, Y, "y");
                Set_RFont(0);
            },
            kind == 0 ? "kind 0" : "kind 3");
    }
    MENUE_SUN_CI = old_sun;
}

} // namespace
