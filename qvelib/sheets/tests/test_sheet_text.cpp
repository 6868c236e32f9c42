// The text field editor driven by posted keys and clicks: the text it
// leaves in the caller's buffer, the key that ended it and whether the
// edit was confirmed; the clipboard keys against a private clipboard; the
// look of a field with a mark and both more-text marks.
#include "sheet_events_util.h"

#include "qveclip.h"

#include <functional>

namespace {

class SheetText : public SheetTest {
  protected:
    std::string old_xdg;
    bool had_xdg = false;
    void SetUp() override {
        SheetTest::SetUp();
        had_xdg = plat_env_get("XDG_RUNTIME_DIR", old_xdg);
        plat_env_set("XDG_RUNTIME_DIR", dir.c_str());
        FlushQVEMessageQueue();
        M_LEFT = M_RIGHT = M_MIDDLE = 0;
        PS_Insert_Mode = 1;
        PS_Short_Keys[3] = 0;
    }
    void TearDown() override {
        FlushQVEMessageQueue();
        M_LEFT = M_RIGHT = M_MIDDLE = 0;
        plat_env_set("XDG_RUNTIME_DIR", had_xdg ? old_xdg.c_str() : nullptr);
        PS_Insert_Mode = 1;
        PS_Text_Scroll_Mode = 0;
        SheetTest::TearDown();
    }
};

constexpr int X = 100, Y = 100;
// The x of the middle of cell c of a field at X.
int cell(int c) {
    return X + 8 + c * PS_Char_Width + PS_Char_Width / 2 - 1;
}
// A point just right of the boundary before cell c.
int boundary(int c) {
    return X + 8 + c * PS_Char_Width + 1;
}

struct EditCase {
    const char* name;
    std::string text;
    int w, scroll, insert, start_col, numeric;
    std::function<void(SheetInput&)> input;
    std::string want;
    int key, confirm;
};

std::string padded(const std::string& s, size_t n) {
    return s + std::string(n - s.size(), ' ');
}

TEST_F(SheetText, KeysAndClicksTable) {
    std::string abc = "abcdefghij";
    std::string long_text = padded(std::string("0123456789012345678901234"), 30);
    const EditCase cases[] = {
        {"ESC restores the text", padded("Alt", 10), 10, 0, 1, 0, 0,
         [](SheetInput& in) { in.text("xy").key("Escape"); }, padded("Alt", 10), 27, 0},
        {"F4 as ESC", padded("Alt", 10), 10, 0, 1, 0, 0,
         [](SheetInput& in) { in.text("xy").key("F4"); }, padded("Alt", 10), 318, 0},
        {"F3 keeps the typed text", padded("Alt", 10), 10, 0, 1, 0, 0,
         [](SheetInput& in) { in.text("xy").key("F3"); }, padded("xyAlt", 10), 317, 0},
        {"Enter confirms", padded("Alt", 10), 10, 0, 1, 3, 0,
         [](SheetInput& in) { in.text("!").key("Return"); }, padded("Alt!", 10), 13, 1},
        {"a click outside ends as Enter, unconfirmed", padded("Alt", 10), 10, 0, 1, 0, 0,
         [](SheetInput& in) { in.text("x").then().click(600, 600); }, padded("xAlt", 10), 13, 0},
        {"Up ends, text kept", padded("Alt", 10), 10, 0, 1, 0, 0,
         [](SheetInput& in) { in.text("x").key("Up"); }, padded("xAlt", 10), 328, 0},
        {"insert on column 10 types nothing; overwrite moves to 9", abc, 10, 0, 1, 9, 0,
         [](SheetInput& in) { in.key("Right").text("X").key("Insert").text("Y").key("Return"); },
         "abcdefghiY", 13, 1},
        {"overwrite replaces", abc, 10, 0, 0, 2, 0,
         [](SheetInput& in) { in.text("XY").key("Return"); }, "abXYefghij", 13, 1},
        {"End in scroll mode, overwrite: column 9 of view 16", long_text, 10, 30, 0, 0, 0,
         [](SheetInput& in) { in.key("End").text("Z").key("Return"); },
         "0123456789012345678901234Z    ", 13, 1},
        {"End in scroll mode, insert: column 10 of view 15", long_text, 10, 30, 1, 0, 0,
         [](SheetInput& in) { in.key("End").text("Z").key("Left").text("Q").key("Return"); },
         "012345678901234567890123Q4    ", 13, 1},
        {"Home after scrolling right", long_text, 10, 30, 0, 0, 0,
         [](SheetInput& in) {
             for (int i = 0; i < 12; ++i)
                 in.key("Right");
             in.key("Home").text("H").key("Return");
         },
         "H123456789012345678901234     ", 13, 1},
        {"',' becomes '.' in numeric mode", padded("", 8), 8, 0, 1, 0, 1,
         [](SheetInput& in) { in.text("1,5/2").key("Return"); }, "1.5 2   ", 13, 1},
        {"Backspace at column 0 changes nothing", abc, 10, 0, 1, 0, 0,
         [](SheetInput& in) { in.key("BackSpace").key("Return"); }, abc, 13, 1},
        {"Backspace and Delete", abc, 10, 0, 1, 3, 0,
         [](SheetInput& in) { in.key("BackSpace").key("Delete").key("Return"); }, "abefghij  ", 13,
         1},
        {"F6 clears from the cursor, F5 everything", abc, 10, 0, 1, 4, 0,
         [](SheetInput& in) { in.key("F6").text("x").key("Return"); }, "abcdx     ", 13, 1},
        {"F5 clears the whole text", abc, 10, 0, 1, 4, 0,
         [](SheetInput& in) { in.key("F5").text("x").key("Return"); }, "x         ", 13, 1},
        {"Tab to the next multiple of 8", padded("", 20), 20, 0, 1, 2, 0,
         [](SheetInput& in) { in.key("Tab").text("t").key("Return"); }, padded("        t", 20), 13,
         1},
        {"a mark by drag, then Delete", abc, 10, 0, 1, 0, 0,
         [](SheetInput& in) {
             in.drag(boundary(2), Y + 8, boundary(6));
             in.key("Delete").key("Return");
         },
         "abghij    ", 13, 1},
        {"a mark by drag replaced by a typed character", abc, 10, 0, 1, 0, 0,
         [](SheetInput& in) {
             in.drag(boundary(1), Y + 8, boundary(4));
             in.text("#").key("Return");
         },
         "a#efghij  ", 13, 1},
        {"Ctrl+A marks the visible text, a character replaces it", abc, 10, 0, 1, 5, 0,
         [](SheetInput& in) { in.key("ctrl+a").text("Q").key("Return"); }, padded("Q", 10), 13, 1},
        {"a click inside moves the cursor", abc, 10, 0, 0, 0, 0,
         [](SheetInput& in) {
             // The keys wait until the click is read: the engine reads keys
             // before mouse events.
             in.press(cell(7), Y + 8)
                 .then(false, [] { return M_LEFT != 0; })
                 .release(cell(7), Y + 8)
                 .then(false, [] { return M_LEFT == 0; })
                 .text("7")
                 .key("Return");
         },
         "abcdefg7ij", 13, 1},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string buf = c.text;
        PS_Insert_Mode = c.insert;
        PS_Text_Scroll_Mode = c.scroll;
        M_XPOS = c.start_col == 0 ? X : cell(c.start_col);
        M_YPOS = Y + 8;
        SheetInput in;
        c.input(in);
        Edit_Text_Field(X, Y, buf.data(), c.w, c.numeric);
        PS_Text_Scroll_Mode = 0;
        EXPECT_EQ(buf, c.want);
        EXPECT_EQ(LAST_SHEET_EDIT_KEY, c.key);
        EXPECT_EQ(EDIT_CONFIRM_COUNT, c.confirm);
        EXPECT_EQ(TEXT_MARK.marked, 0);
        // What the ending click leaves behind (its release) is not for the
        // next case.
        sheet_input_stages().clear();
        FlushQVEMessageQueue();
        M_LEFT = 0;
    }
}

TEST_F(SheetText, JumpModeTabConfirms) {
    PS_Short_Keys[3] = 1;
    std::string buf = padded("", 10);
    M_XPOS = X;
    SheetInput().text("ab").key("Tab");
    Edit_Text_Field(X, Y, buf.data(), 10, 0);
    EXPECT_EQ(buf, padded("ab", 10));
    EXPECT_EQ(LAST_SHEET_EDIT_KEY, 9);
    EXPECT_EQ(EDIT_CONFIRM_COUNT, 1);
}

TEST_F(SheetText, ShortEditStartsMarkedAndResetsTheScrollLength) {
    std::string buf = "alter Text";
    M_XPOS = cell(4);
    SheetInput().text("n").key("Return");
    EXPECT_EQ(Short_Edit_Text(X, Y, buf.data(), 10, 0), 1);
    EXPECT_EQ(buf, padded("n", 10));
    // Right drops the mark and moves the cursor instead.
    buf = "alter Text";
    M_XPOS = cell(4);
    SheetInput().key("Right").text("!").key("Return");
    Set_Short_Edit_Text_Scrollmode(0);
    Short_Edit_Text(X, Y, buf.data(), 10, 0);
    EXPECT_EQ(buf, "alter! Tex");
    EXPECT_EQ(PS_Text_Scroll_Mode, 0);
}

TEST_F(SheetText, TypingNeverWritesPastTheCallersText) {
    // A text shorter than the field: padded in the working copy only.
    char buf[8] = {'a', 'b', 0, 'X', 'X', 'X', 'X', 0};
    M_XPOS = X;
    SheetInput().key("End").text("cdefgh").key("Return");
    Edit_Text_Field(X, Y, buf, 10, 0);
    EXPECT_EQ(std::string(buf, 8), std::string("ab\0XXXX\0", 8));
    // A text longer than the working copy: at most 611 characters edited,
    // the rest untouched.
    std::string big(700, 'x');
    M_XPOS = X;
    SheetInput().text("y").key("Return");
    Edit_Text_Field(X, Y, big.data(), 10, 0);
    EXPECT_EQ(big.substr(0, 2), "yx");
    EXPECT_EQ(big.size(), 700u);
    EXPECT_EQ(big.find_first_not_of('x', 1), std::string::npos);
}

TEST_F(SheetText, ClipboardKeys) {
    std::string buf = "Stuetze   ";
    // Ctrl+A Ctrl+C: the visible text on the clipboard, blanks and all.
    M_XPOS = X;
    SheetInput().key("ctrl+a").key("ctrl+c").key("Return");
    Edit_Text_Field(X, Y, buf.data(), 10, 0);
    EXPECT_EQ(buf, "Stuetze   ");
    char got[64] = "";
    EXPECT_EQ(QVEGetClipboardText(got, sizeof got), 10);
    EXPECT_STREQ(got, "Stuetze   ");
    // Ctrl+X of a dragged mark cuts it onto the clipboard.
    FlushQVEMessageQueue();
    SheetInput in;
    in.drag(boundary(0), Y + 8, boundary(3));
    in.key("ctrl+x").key("End").key("ctrl+v").key("Return");
    Edit_Text_Field(X, Y, buf.data(), 10, 0);
    EXPECT_EQ(buf, "etzeStu   ");
    EXPECT_EQ(QVEGetClipboardText(got, sizeof got), 3);
    EXPECT_STREQ(got, "Stu");
}

TEST_F(SheetText, PasteInsertsAtMost399AndNoMoreThanFits) {
    ASSERT_EQ(QVESetClipboardText(std::string(500, 'p').c_str()), 1);
    std::string buf(600, ' ');
    PS_Text_Scroll_Mode = 600;
    M_XPOS = X;
    SheetInput().key("ctrl+v").key("Return");
    Edit_Text_Field(X, Y, buf.data(), 20, 0);
    EXPECT_EQ(std::count(buf.begin(), buf.end(), 'p'), 399);
    EXPECT_EQ(buf.find_first_not_of('p'), 399u);
    // Behind position 40 of 50 only ten fit.
    buf = std::string(40, 'a') + std::string(10, ' ');
    PS_Text_Scroll_Mode = 50;
    M_XPOS = X;
    SheetInput().key("End").key("ctrl+v").key("Return");
    Edit_Text_Field(X, Y, buf.data(), 20, 0);
    EXPECT_EQ(buf, std::string(40, 'a') + std::string(10, 'p'));
}

TEST_F(SheetText, MarkedFieldWithBothMoreTextMarks) {
    // A field of 12 visible characters over 40, scrolled right by 10, with
    // the visible range 2 .. 6 marked: the golden picture shows the left
    // and right more-text marks and the mark.
    std::string buf = "Bemerkung zur Stuetze im Erdgeschoss    ";
    PS_Text_Scroll_Mode = 40;
    M_XPOS = X;
    SheetInput in;
    for (int i = 0; i < 21; ++i)
        in.key("Right");
    in.then().drag(boundary(2), Y + 8, boundary(7));
    // The screen is taken at the first wait with the mark up (a key the
    // editor ignores), then Escape.
    in.then(false, [] { return TEXT_MARK.marked != 0; }).key("F1");
    static std::string s_shot;
    static bool s_taken;
    s_shot = dir + "/feld.png";
    s_taken = false;
    g_sheet_probe = [] {
        if (s_taken || hitkey() != 315) return;
        s_taken = true;
        write_region_png(s_shot, 90, 90, 260, 130);
    };
    in.then().key("Escape");
    Edit_Text_Field(X, Y, buf.data(), 12, 0);
    g_sheet_probe = nullptr;
    ASSERT_TRUE(s_taken);
    EXPECT_TRUE(sheet_golden(s_shot, "text/feld.png"));
}

} // namespace

namespace {

// A click on a button right after a text field's Return reaches the button:
// the sheet's wait for the field click's release must not take the new
// press for it and swallow the click. An Escape behind it ends the sheet
// through its keyboard break if the click is lost. Each event is handed
// over once the one before is taken, as quickly as the sheet can.
TEST_F(SheetText, AQuickClickAfterReturnReachesTheButton) {
    char text[11] = "          ";
    ASSERT_EQ(Define_Prop_Sheet(50, 50, 500, 300, 1, 1, "Schnell", 4, 1), 0);
    int field = Add_Text_to_PS(100, 100, 10, 1, 0, text);
    int button = Add_Single_Button_to_PS(300, 200, 1, 7, "Weiter", nullptr);
    Set_KeyboardBreakEvent_to_PS(15);
    Activate_Prop_Sheet();
    const PS_MEMBER& f = member(field);
    const PS_MEMBER& b = member(button);
    SheetInput()
        .then()
        .click(f.x1 + 20, (f.y1 + f.y2) / 2)
        .text("x")
        .key("Return")
        .click((b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2)
        .key("Escape");
    EXPECT_EQ(Edit_Prop_Sheet(), 7);
    EXPECT_NE(std::string(text).find('x'), std::string::npos);
    sheet_input_stages().clear();
}

// A press on a button that ends a field's edit is that button's click, for
// the field clicked into and for the next float field that Return led to
// (the sheet's float auto mode): the edit ends and the button reports.
// An Escape behind the click ends the sheet through its keyboard break if
// the click is lost.
TEST_F(SheetText, APressThatEndsAnEditInTheLoopIsTheButtonsClick) {
    struct Case {
        const char* what;
        bool floats;          // two float fields in auto mode, else a text field
        bool return_first;    // Return before the click
    } cases[] = {
        {"a text field left by the click", false, false},
        {"a float field left by the click", true, false},
        {"the next float field after Return", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char text[11] = "          ";
        double a = 1, b = 2;
        ASSERT_EQ(Define_Prop_Sheet(50, 50, 500, 300, 1, 1, "Schnell", 5, 1), 0);
        int field = c.floats ? Add_Float_to_PS(100, 100, 6, "%6.2f", 1, 0, &a) : Add_Text_to_PS(100, 100, 10, 1, 0, text);
        if (c.floats) Add_Float_to_PS(100, 140, 6, "%6.2f", 1, 0, &b);
        int button = Add_Single_Button_to_PS(300, 200, 1, 7, "Weiter", nullptr);
        Set_KeyboardBreakEvent_to_PS(15);
        if (c.floats) Set_Prop_Sheet_Edit_Float_Auto_Mode();
        Activate_Prop_Sheet();
        const PS_MEMBER& f = member(field);
        const PS_MEMBER& k = member(button);
        SheetInput in;
        in.then().click(f.x1 + 20, (f.y1 + f.y2) / 2).text("5");
        if (c.return_first) in.key("Return").text("4");
        in.click((k.x1 + k.x2) / 2, (k.y1 + k.y2) / 2).key("Escape");
        EXPECT_EQ(Edit_Prop_Sheet(), 7);
        sheet_input_stages().clear();
        FlushQVEMessageQueue();
        M_LEFT = 0;
        Undefine_Prop_Sheet();
    }
}

// The wait for a release with the button already up returns at once and
// leaves a click that came in meanwhile to the caller.
TEST_F(SheetText, TheWaitForAReleaseTakesNoNewClick) {
    M_LEFT = 0;
    SheetInput().click(200, 200);
    // The frame reads both (it looks at most once a millisecond).
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    DispatchPXMessage();
    ASSERT_EQ(Mouse_Events_Waiting(), 2);
    PS_Wait_Left_Up();
    QVE_MESSAGE rec;
    InitQVEMessage(&rec);
    rec.timeout = 2000;
    EXPECT_TRUE(GetQVEMessage(QVE_LEFT_DOWN | QVE_TIMEOUT, &rec) & QVE_LEFT_DOWN);
    EXPECT_EQ(M_XPOS, 200);
}

// A sheet that starts by editing its text field (the mouse parked on another
// button): the press on a button that ends the edit stays where it was
// made, and the sheet's loop takes it as that button's click.
TEST_F(SheetText, APressThatEndsAQuickEditGoesToItsButton) {
    char text[11] = "Alt       ";
    ASSERT_EQ(Define_Prop_Sheet(50, 50, 500, 300, 1, 1, "Schnell", 4, 1), 0);
    int field = Add_Text_to_PS(100, 100, 10, 1, 0, text);
    int parked = Add_Single_Button_to_PS(100, 200, 1, 9, "Abbruch", nullptr);
    int button = Add_Single_Button_to_PS(300, 200, 1, 7, "Weiter", nullptr);
    Activate_Prop_Sheet();
    const PS_MEMBER& p = member(parked);
    const PS_MEMBER& b = member(button);
    const int bx = (b.x1 + b.x2) / 2, by = (b.y1 + b.y2) / 2;
    msStCu((p.x1 + p.x2) / 2, (p.y1 + p.y2) / 2);
    M_XPOS = (p.x1 + p.x2) / 2, M_YPOS = (p.y1 + p.y2) / 2;
    SheetInput().then(true).text("x").then(true).press(bx, by);
    EXPECT_EQ(Quick_Edit_Prop_Sheet(field), field);
    EXPECT_EQ(std::string(text, 4), "Altx");
    EXPECT_EQ(M_LEFT, 1);
    EXPECT_EQ(M_XPOS, bx);
    EXPECT_EQ(M_YPOS, by);
    std::thread up = release_left_at(plat_clock_ms() + 200, bx, by);
    EXPECT_EQ(Edit_Prop_Sheet(), 7);
    up.join();
    sheet_input_stages().clear();
}

} // namespace
