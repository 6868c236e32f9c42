// The multi-line edit field: line breaking, editing keys, drags, the
// clipboard, gauges and buffers.
#include "editfield_int.h"
#include "test_bff_util.h"
#include "viewarea_input_util.h"

#include "qveclip.h"
#include "qvefont.h"
#include "qvetext.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {
// Line lengths of the text at a wrap width, with font 0's fixed metric of
// a field being edited (8 n - 3).
std::vector<int> lines_of(const char* text, int wrap) {
    // ef_line_length takes its metric from the field in Active_Edit_Field, so a blank state with
    // font 0 stands in for a real field and the previous pointer is put back afterwards.
    EDIT_FIELD_STATE st{};
    st.font = 0;
    EDIT_FIELD_STATE* saved = Active_Edit_Field;
    Active_Edit_Field = &st;
    std::vector<int> out;
    for (const char* p = text;;) {
        // The length includes the blank or line feed that ends the line, so adding it lands on the
        // start of the next line. A negative value marks the end of the text; zero must not occur,
        // as the loop would then never advance.
        int n = ef_line_length(p, wrap);
        if (n < 0) break;
        out.push_back(n);
        p += n;
    }
    Active_Edit_Field = saved;
    return out;
}

// The field at screen (110, 110)-(210, 210) in an area at (100, 100);
// wrap width 80 (ten characters of font 0).
struct Field {
    // Holds up to 300 characters and the closing null. The constructor copies without a check, so
    // text and limit have to stay within that. The zero fill lets a test see whether anything was
    // written behind the text.
    char buffer[301] = {};
    int slot = -1;
    Field(const char* text, int limit, bool tool = true) {
        std::strcpy(buffer, text);
        // The two ways of creating an area select the behaviour under test: the tools' variant, or
        // the print manager's, which for instance rounds the fill gauge differently.
        slot = tool ? Create_View_Area(100, 100, 400, 300, 0, 0)
                    : Create_Scrollable_View_Area(100, 100, 400, 300, 0, 0);
        Add_View_Area_Edit_Field(slot, 10, 10, 110, 110, buffer, limit, 0, va_rgb(255, 255, 255),
                                 1, nullptr);
        // Applies to the field added last, so it must follow the add. The font also has to be set
        // before the layout.
        Set_Last_Edit_Field_Font(slot, 0);
        Activate_Prop_Sheet();
        Layout_Scrollable_View_Area(slot);
    }
    // The area holds just the one field, so the first entry is it. The pointer is good until the
    // areas are released.
    EDIT_FIELD_STATE* state() { return Scrollable_View_Areas[slot].first->edit; }
};
} // namespace

// With 8 n - 3 for the width, "abc def" at 40 fits five characters (37) but not six (45), and the
// break falls after the blank, which gives 4 and then "def" with its line feed, 4 again.
// "abcdefghij" has no blank, so the line is cut with the sixth character, the first that goes
// over, and 5 remain.
TEST_F(ViewAreaTest, LinesBreakAfterTheLastBlankOrHard) {
    struct Case {
        const char* name;
        const char* text;
        int wrap;
        std::vector<int> lines;
    } cases[] = {
        // "abc d" is 37 wide, "abc de" 45.
        {"two words, the second one letter into the width", "abc def\n", 40, {4, 4}},
        {"a word wider than the width: cut one character over", "abcdefghij\n", 40, {6, 5}},
        {"empty lines", "\n\nx\n", 40, {1, 1, 2}},
        {"fits", "abc\n", 40, {4}},
        {"without a final line feed", "abc", 40, {3}},
        {"the blank stays at the end of the line", "ab cd ef gh\n", 40, {6, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lines_of(c.text, c.wrap), c.lines);
    }
}

// Plays a list of key sequences against both kinds of area and compares the buffer afterwards. In
// the wrapped case the width of 80 takes ten characters, so "aaaaaaaaa " is one line and "bb" the
// next; Down from the end of the first has to stop after "bb" and not run on into "c".
TEST_F(ViewAreaTest, EditingKeys) {
    // Clicks: at the text start, or below the text (the final line feed).
    const int start_x = 110 + 7, start_y = 110 + 12, below_x = 150, below_y = 200;
    // The limit counts the final line feed: "abcd\n" with limit 5 is full. The keys member merely
    // queues input, which is played back once the area is being edited.
    struct Case {
        const char* name;
        const char* text;
        int limit;
        bool at_start;
        std::function<void(ViewInput&)> keys;
        const char* want;
        const char* clipboard; // what the clipboard holds after (null: not looked at)
    } cases[] = {
        {"Delete on the final line feed does nothing", "abc\n", 20, false,
         [](ViewInput& in) { in.key("Delete"); }, "abc\n", nullptr},
        {"Backspace after it removes the character before", "abc\n", 20, false,
         [](ViewInput& in) { in.character(8); }, "ab\n", nullptr},
        {"Backspace at the start does nothing", "abc\n", 20, true,
         [](ViewInput& in) { in.character(8); }, "abc\n", nullptr},
        {"Delete at the start", "abc\n", 20, true, [](ViewInput& in) { in.key("Delete"); }, "bc\n",
         nullptr},
        {"typing into a full field changes nothing", "abcd\n", 5, true,
         [](ViewInput& in) { in.text("x"); }, "abcd\n", nullptr},
        {"a selection typed over in a full field is still deleted", "abc\n", 4, true,
         [](ViewInput& in) { in.ctrl('a').text("z"); }, "z\n", nullptr},
        {"Ctrl+A, Ctrl+X leaves the final line feed", "abc def\n", 20, true,
         [](ViewInput& in) { in.ctrl('a').ctrl('x'); }, "\n", "abc def"},
        {"Ctrl+A, Ctrl+C copies without the line feed", "abc\n", 20, true,
         [](ViewInput& in) { in.ctrl('a').ctrl('c'); }, "abc\n", "abc"},
        {"Enter inserts a line feed", "ab\n", 20, true,
         [](ViewInput& in) { in.key("Right").character(13); }, "a\nb\n", nullptr},
        {"End, then down onto a shorter wrapped line ends there", "aaaaaaaaa bb\nc\n", 50, true,
         [](ViewInput& in) { in.key("End").key("Down").text("X"); }, "aaaaaaaaa bbX\nc\n", nullptr},
        {"Home goes to the line start", "abc\n", 20, false,
         [](ViewInput& in) { in.key("Home").text("X"); }, "Xabc\n", nullptr},
        {"Left stops at the start", "ab\n", 20, true,
         [](ViewInput& in) { in.key("Left").key("Left").text("X"); }, "Xab\n", nullptr},
        {"Right stops at the final line feed", "ab\n", 20, false,
         [](ViewInput& in) { in.key("Right").key("Right").text("X"); }, "abX\n", nullptr},
    };
    for (bool tool : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (tool ? " (tools)" : ""));
            // A known text goes in first, so that a cut or copy that does nothing cannot pass on
            // what an earlier case left in the clipboard.
            QVESetClipboardText("vorher");
            Field f(c.text, c.limit, tool);
            int x = c.at_start ? start_x : below_x, y = c.at_start ? start_y : below_y;
            ViewInput::mouse_to(x, y);
            ViewInput in;
            // The keys wait until the button is seen released. Typed earlier, they could arrive
            // before the click has placed the cursor.
            in.click(x, y).when([] { return M_LEFT == 0; });
            c.keys(in);
            // The field ends at 210, so this click lands outside it and finishes the edit.
            in.click(390, 290);
            EXPECT_EQ(Edit_Scrollable_View_Area(f.slot), 0);
            EXPECT_STREQ(f.buffer, c.want);
            if (c.clipboard) {
                char clip[100] = "";
                QVEGetClipboardText(clip, sizeof clip);
                EXPECT_STREQ(clip, c.clipboard);
            }
            // The area refers to the buffer inside f, so it is released before f goes out of
            // scope. The property sheet is then closed and defined anew, because the next Field
            // activates one.
            Release_All_View_Areas();
            out_of([] { Undefine_Prop_Sheet(); });
            Define_Prop_Sheet(0, 0, 1000, 700, 0, 0, nullptr, 60, 0);
        }
}

TEST_F(ViewAreaTest, PastingStopsAtTheLimit) {
    QVESetClipboardText("abcdefgh");
    Field f("\n", 6);
    ViewInput::mouse_to(150, 150);
    ViewInput in;
    in.click(150, 150).when([] { return M_LEFT == 0; }).ctrl('v').click(390, 290);
    Handle_View_Area_Events(f.slot);
    // The limit of 6 includes the line feed already in the field, so five of the eight characters
    // fit.
    EXPECT_STREQ(f.buffer, "abcde\n");
    // Text and null take up bytes 0 to 6. Byte 7 still has its initial zero, so the rest of the
    // clipboard did not run on behind the text.
    EXPECT_EQ(f.buffer[7], 0);
}

TEST_F(ViewAreaTest, ADragOfSixPixelsSelectsOneOfFiveDoesNot) {
    // From the text start (mouse x 117) to 6 pixels right: the boundary
    // after "a" (at 7) is nearest; typing then replaces the "a".
    struct Case {
        int dx;
        const char* want;
    } cases[] = {{5, "Zabcdefgh\n"}, {6, "Zbcdefgh\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        // Static because the wait conditions are lambdas without a capture; those can read a
        // static variable but not an ordinary local one.
        static int s_to;
        s_to = 117 + c.dx;
        Field f("abcdefgh\n", 50);
        ViewInput::mouse_to(117, 122);
        ViewInput in;
        // The first click only enters the field and puts the cursor at the text start. The drag
        // begins with a second press.
        in.click(117, 122).when([] { return M_LEFT == 0; });
        // Each stage waits for the one before to be visible: button down, then the mouse at its
        // target, then button up. Otherwise press, move and release could fall together and be
        // seen as a plain click.
        in.press(117, 122).when([] { return M_LEFT != 0; }).move(s_to, 122);
        in.when([] { return M_XPOS == s_to; }).release(s_to, 122);
        in.when([] { return M_LEFT == 0; }).text("Z").click(390, 290);
        Handle_View_Area_Events(f.slot);
        // With nothing selected the Z is inserted before the "a"; with the "a" selected it takes
        // its place.
        EXPECT_STREQ(f.buffer, c.want);
        Release_All_View_Areas();
        out_of([] { Undefine_Prop_Sheet(); });
        Define_Prop_Sheet(0, 0, 1000, 700, 0, 0, nullptr, 60, 0);
    }
}

TEST_F(ViewAreaTest, LeavingTheFieldShowsItsFirstLineAgain) {
    // Twenty lines in a field of (100 - 22) / 14 = 5 visible lines.
    std::string text;
    for (int i = 0; i < 20; ++i) text += "z\n";
    Field f(text.c_str(), 100);
    ViewInput::mouse_to(150, 150);
    ViewInput in;
    in.click(150, 150).when([] { return M_LEFT == 0; });
    in.key("End");
    // Fifteen lines down is more than the five visible ones, so the field has to scroll wherever
    // in the text the click put the cursor.
    for (int i = 0; i < 15; ++i) in.key("Down");
    in.when([] { return Active_Edit_Field && Active_Edit_Field->first_line > 0; }).click(390, 290);
    Handle_View_Area_Events(f.slot);
    EXPECT_EQ(f.state()->first_line, 0);
    EXPECT_EQ(f.state()->visible_lines, 5);
    // One more than the twenty line feeds, for the empty line after the last of them.
    EXPECT_EQ(f.state()->line_count, 21);
    EXPECT_EQ(Active_Edit_Field, nullptr);
}

// The gauge length is text length * 93 / limit, line feed included. "ab\n" against 7 gives 3 * 93
// / 7 = 39.86, the one pair of cases in which cutting (39) and rounding (40) part.
TEST_F(ViewAreaTest, TheFillGaugeIsFullAtTheLimit) {
    // Cut (tools) or rounded (print manager): 4 of 6 times 93 pixels is 62.
    struct Case {
        bool tool;
        const char* text;
        int limit, g;
    } cases[] = {{true, "abcd\n", 5, 93}, {false, "abcd\n", 5, 93}, {true, "abc\n", 6, 62},
                 {false, "abc\n", 6, 62}, {true, "a\n", 3, 62}, {false, "a\n", 3, 62},
                 {true, "ab\n", 7, 39}, {false, "ab\n", 7, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.tool ? " tools" : ""));
        Field f(c.text, c.limit, c.tool);
        EDIT_FIELD_STATE* st = f.state();
        // The gauges are drawn directly, with no editing before, so the rectangle and the text
        // length are entered by hand.
        st->x1 = 110;
        st->y1 = 110;
        st->x2 = 210;
        st->y2 = 210;
        st->length = int(std::strlen(f.buffer));
        // Any colour other than the fill does here; the pixel just after the gauge must be told
        // apart from it.
        clear(va_px(7, 7, 7));
        Draw_Edit_Field_Gauges(st);
        uint32_t fill = va_px(255, 140, 140);
        // The fill starts two pixels inside the left edge and includes column 112 + g, so 113 + g
        // is the first one without it.
        EXPECT_EQ(at(112 + c.g, 207), fill);
        EXPECT_NE(at(113 + c.g, 207), fill);
        Release_All_View_Areas();
        out_of([] { Undefine_Prop_Sheet(); });
        Define_Prop_Sheet(0, 0, 1000, 700, 0, 0, nullptr, 60, 0);
    }
}

TEST_F(ViewAreaTest, EditBuffersAndTextBlocks) {
    // A null text still gives an editable buffer, as a field's text ends in a line feed.
    // Everything after that up to index 10 is zero.
    char* b = Make_Edit_Buffer(nullptr, 10);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b, "\n");
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(b[i], 0);
    Free_Text_Block(b);
    b = New_Edit_Text_Buffer("abcdef\n", 3);
    // The cut at 3 characters also drops the line feed, and none is added. The block size of 4
    // counts the closing null.
    EXPECT_STREQ(b, "abc");
    EXPECT_EQ(Text_Block_Size(b), 4);
    EXPECT_EQ(Text_Block_Size(nullptr), 0);
    Free_Text_Block(b);
    Free_Text_Block(nullptr);
}

namespace {
// The breaking rule as first written: every prefix measured whole.
int line_length_measured_whole(const char* p, int wrap) {
    if (*p == 0) return -1;
    if (*p == '\n') return 1;
    // The first character is taken unmeasured, so a line makes progress even when the width is
    // negative. The loop stops at the first prefix that is too wide: for "abc def" at 40 that is k
    // = 6. The search for a blank then runs back from p[6] to p[3] and the line gets 4 characters.
    int k = 1;
    while (p[k] && p[k] != '\n' && Edit_Text_Width(p, k) <= wrap) ++k;
    // A line feed directly after the part that fits still belongs to this line and is not
    // measured.
    if (p[k] == '\n') return k + 1;
    if (p[k] == 0) return k;
    for (int j = k; j >= 1; --j)
        if (p[j] == ' ') return j + 1;
    // No blank to break at, so the word is cut with the character that went over the width.
    return k;
}

// Walks the text as lines_of does, but with the rule as a parameter and without touching
// Active_Edit_Field, so the caller chooses the metric for both rules.
std::vector<int> breaks(const std::string& text, int wrap, int (*rule)(const char*, int)) {
    std::vector<int> out;
    for (const char* p = text.c_str();;) {
        int n = rule(p, wrap);
        if (n < 0) break;
        out.push_back(n);
        p += n;
    }
    return out;
}
} // namespace

TEST_F(ViewAreaTest, RunningWidthsBreakAsWholeMeasures) {
    // A proportional font with kerned pairs, a glyph standing out left of its
    // pen and one wider than its advance, so that the ink box of a prefix is
    // not the sum of its advances; characters outside A..C fall back to A.
    TempDir fonts;
    BffBuilder b = small_font();
    b.glyphs[1] = {7, 0, 1, 0, -4, 7, 4, 7, 3, 0};
    b.glyphs[2] = {14, 0, 1, 0, 0, 7, 3, 7, 1, 0};
    b.spacing = 1;
    b.write(fonts / "FONT4.BFF");
    ASSERT_EQ(pxSetFontDirectory(fonts.path().c_str()), 0);

    // Made active in the first case alone. The others set the pointer to null, so the widths come
    // from the font chosen by pxSFnt.
    EDIT_FIELD_STATE font0{};
    struct Case {
        const char* name;
        int font;                     // for pxSFnt
        EDIT_FIELD_STATE* active;     // font 0's fixed metric when set
    } cases[] = {
        {"font 0's metric of a field being edited", 0, &font0},
        {"fixed cells of font 1", 1, nullptr},
        {"fixed cells of font 2", 2, nullptr},
        {"a bitmap font with kerning and overhangs", 0x1004, nullptr},
    };
    const char alphabet[] = "ABCAB   x\n";
    // A fixed seed gives the same texts on every run, so a failure can be repeated.
    unsigned seed = 12345;
    // Linear congruential step; unsigned arithmetic makes the overflow well defined. Bits 16 to 30
    // are returned, which gives 0 to 32767, since the low bits of such a generator vary poorly.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    EDIT_FIELD_STATE* saved = Active_Edit_Field;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(pxSFnt(c.font), 0);
        Active_Edit_Field = c.active;
        for (int round = 0; round < 200; ++round) {
            std::string text;
            // From 0 to 299 characters. The empty text is included, and both rules must then give
            // no lines.
            int length = int(next() % 300);
            // The closing null of the alphabet is left out of the choice, as it would end the text
            // early for the rules but not for the string.
            for (int i = 0; i < length; ++i) text += alphabet[next() % (sizeof alphabet - 1)];
            if (next() % 2) text += '\n';
            // Gives -5 to 114, so widths that hold nothing at all are tried too.
            int wrap = int(next() % 120) - 5;
            SCOPED_TRACE("\"" + text + "\" in " + std::to_string(wrap));
            ASSERT_EQ(breaks(text, wrap, ef_line_length),
                      breaks(text, wrap, line_length_measured_whole));
        }
    }
    // The active field, the font directory and the font are global, so they are put back before
    // later tests run. The directory is reset while the temporary one still exists.
    Active_Edit_Field = saved;
    pxSetFontDirectory(nullptr);
    pxSFnt(0);
}
