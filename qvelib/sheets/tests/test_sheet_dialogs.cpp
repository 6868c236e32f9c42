// Messages, questions, shown boxes and the special-character sheet, run in
// the test's process with posted input; the sheet store with hiding and
// stack moves; the polled sheet.
#include "sheet_events_util.h"

#include "qvefont.h"

#include "plat/clock.h"

#include <cstring>

namespace {

class SheetDialogs : public SheetTest {
  protected:
    void SetUp() override {
        SheetTest::SetUp();
        FlushQVEMessageQueue();
        M_LEFT = M_RIGHT = M_MIDDLE = 0;
        sheet_input_stages().clear();
        g_sheet_probe = nullptr;
    }
    void TearDown() override {
        FlushQVEMessageQueue();
        M_LEFT = M_RIGHT = M_MIDDLE = 0;
        g_sheet_probe = nullptr;
        sheet_input_stages().clear();
        for (int k = 0; k < 4; ++k)
            PS_Short_Keys[k] = 0;
        SheetTest::TearDown();
    }
    // A message of two lines.
    static void two_lines() {
        Init_Message();
        Fill_Message("Die Stuetze ist zu schlank.");
        Fill_Message("Bitte den Querschnitt pruefen.");
    }
};

TEST_F(SheetDialogs, QuestionKeysAndClicks) {
    struct Case {
        const char* name;
        std::vector<std::string> keys; // one stage each
        int want;
    } cases[] = {
        {"Left, Return: no", {"Left", "Return"}, 0},
        {"Right, Return: yes", {"Right", "Return"}, 1},
        {"Escape does nothing", {"Escape", "Return"}, 1},
        {"Return at once: the default", {"Return"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        two_lines();
        SheetInput in;
        for (const std::string& k : c.keys)
            in.then(true).key(k);
        EXPECT_EQ(Answer_is_Yes(1), c.want);
        EXPECT_EQ(PS_Level, -1);
        EXPECT_EQ(PS_KEEP_ENTER_KEY, 0);
        EXPECT_EQ(hitkey(), -1) << "Return is taken";
    }
    // A click on "nein" answers 0 at once, whatever the focus.
    two_lines();
    int W = 0;
    {
        // The box: 125 wide text at least, so "nein" lies at x1 + 15.
        Pop_RFont(4096);
        int xs[4], ys[4], ex, ey;
        const char* l = "Bitte den Querschnitt pruefen.";
        pxQTxX(l, int(std::strlen(l)), &ex, &ey, xs, ys);
        W = std::max(125, xs[1] - xs[0]) + 30;
        Push_RFont();
    }
    int Hm = 2 * (PS_Char_Height + 2) + 93;
    int x1 = 500 - W / 2, y2 = 350 - Hm / 2 + Hm;
    SheetInput().then(true).click(x1 + 25, y2 - 25);
    EXPECT_EQ(Answer_is_Yes(1), 0);
}

TEST_F(SheetDialogs, MessageClosesOnEscapeAndReturnOnly) {
    for (const char* closing : {"Escape", "Return"}) {
        SCOPED_TRACE(closing);
        two_lines();
        static int s_level_after_a;
        s_level_after_a = -2;
        // 'a' reaches the key buffer and is taken; only then comes the
        // closing key. While 'a' is swallowed the message stays open.
        SheetInput in;
        in.then(true).text("a");
        // Once 'a' has left the key buffer (the sheet's loop may take it
        // before any poll sees it there).
        in.then(false, [] {
              if (hitkey() >= 0) return false;
              s_level_after_a = PS_Level;
              return true;
          }).key(closing);
        Draw_Message();
        EXPECT_EQ(s_level_after_a, 0);
        EXPECT_EQ(PS_Level, -1);
        EXPECT_EQ(hitkey(), -1);
    }
}

TEST_F(SheetDialogs, MessageGivesTheScreenBack) {
    std::vector<uint32_t> before = grab(0, 0, 1023, 767);
    two_lines();
    Set_Message_Symbol(2, 0, 0, 0);
    SheetInput().then(true).key("Return");
    Draw_Message();
    EXPECT_TRUE(grab(0, 0, 1023, 767) == before);
}

TEST_F(SheetDialogs, FillMessageRefusesA31stLine) {
    Init_Message();
    for (int i = 0; i < 30; ++i)
        Fill_Message("Zeile");
    EXPECT_EQ(out_of([] { Fill_Message("zuviel"); }), "Fill_Message: mehr als 30 Zeilen\n");
}

TEST_F(SheetDialogs, ShownMessagesStackAndComeBackInTurn) {
    std::vector<std::vector<uint32_t>> screens;
    Init_Message();
    Fill_Message("Hinweis");
    for (int i = 0; i < 10; ++i) {
        screens.push_back(grab(0, 0, 1023, 767));
        Set_Message_Position(20 + 30 * i, 20 + 25 * i);
        Show_Message();
        EXPECT_FALSE(grab(0, 0, 1023, 767) == screens.back());
    }
    std::vector<uint32_t> ten = grab(0, 0, 1023, 767);
    Set_Message_Position(600, 600);
    EXPECT_EQ(out_of([] { Show_Message(); }), "Quit_Message - Stack Overflow\n");
    EXPECT_TRUE(grab(0, 0, 1023, 767) == ten) << "the 11th draws nothing";
    for (int i = 9; i >= 0; --i) {
        Quit_Message();
        EXPECT_TRUE(grab(0, 0, 1023, 767) == screens[size_t(i)]) << i;
    }
    EXPECT_EQ(out_of([] { Quit_Message(); }), "Quit_Message - Stack Underflow\n");
    EXPECT_TRUE(grab(0, 0, 1023, 767) == screens[0]);
}

TEST_F(SheetDialogs, ShowMessageSizes) {
    // No lines: 115 x 26; symbol 9 reserves its room without a picture.
    Init_Message();
    Set_Message_Position(100, 100);
    Show_Message();
    EXPECT_EQ(at(100, 100), sheet_px(4));
    EXPECT_EQ(at(215, 126), sheet_px(3));
    EXPECT_EQ(at(216, 110), px(7, 7, 7)) << "the box ends at x1 + 115";
    Quit_Message();
    Set_Message_Symbol(9, 0, 0, 0);
    Show_Message();
    EXPECT_EQ(at(216, 190), sheet_px(3)) << "116 wide (16 + 100), at least 90 high";
    Quit_Message();
}

// ---- special characters ----

TEST_F(SheetDialogs, SpecialCharacterSheet) {
    // Centred on the screen: (377, 295) .. (646, 473).
    const int x1 = 512 - 135, y1 = 384 - 89;
    // The cell of the degree sign (248) is number 56: column 9, row 2.
    SheetInput().then(true).click(x1 + 215 + 10, y1 + 84 + 10);
    EXPECT_EQ(Get_UserSelected_SpecialCharacter(), 248);
    EXPECT_EQ(PS_Level, -1);
    // A click on the gap between two cells ends nothing; the window button
    // ends the run without a choice.
    SheetInput().then(true).click(x1 + 235, y1 + 94).then().click(x1 + 269 - 13, y1 + 10 + 12);
    EXPECT_EQ(Get_UserSelected_SpecialCharacter(), -1);
    // Moved by its title bar, it opens where it was left.
    FlushQVEMessageQueue();
    M_LEFT = 0;
    SheetInput()
        .then(true)
        .press(x1 + 60, y1 + 20)
        .move(x1 + 40, y1 + 10 + 30)
        .release(x1 + 40, y1 + 10 + 30)
        .then(true, [] { return PS_Current() && PS_Current()->total_dx == 40 && !M_LEFT; })
        .click(x1 + 40 + 269 - 13, y1 + 30 + 10 + 12);
    EXPECT_EQ(Get_UserSelected_SpecialCharacter(), -1);
    FlushQVEMessageQueue();
    M_LEFT = 0;
    SheetInput().then(true).click(x1 + 40 + 215 + 10, y1 + 30 + 84 + 10);
    Run_SpecialCharacter_Sheet();
    EXPECT_EQ(SPECIAL_CHARACTER_CHOICE, 248);
}

// ---- the store ----

int define_small(int x, int y) {
    Define_Prop_Sheet(x, y, x + 200, y + 100, 1, 0, "Ablage", 2, 1);
    int b = Add_Single_Button_to_PS(x + 20, y + 60, 1, 7, "OK", nullptr);
    Activate_Prop_Sheet();
    return b;
}

TEST_F(SheetDialogs, StoreSlotsAreHandedOutAndReused) {
    for (int i = 0; i < 30; ++i) {
        define_small(100, 100);
        EXPECT_EQ(Copy_Prop_Sheet(), i);
        EXPECT_EQ(PS_Level, -1);
    }
    define_small(100, 100);
    EXPECT_EQ(out_of([] { EXPECT_EQ(Copy_Prop_Sheet(), -1); }),
              "Copy_Prop_Sheet: Anzahl PropertySheets zu gross.\n");
    EXPECT_EQ(PS_Level, 0) << "the sheet stays where it was";
    Undefine_Prop_Sheet();
    Destroy_Prop_Sheet(4);
    define_small(100, 100);
    EXPECT_EQ(Copy_Prop_Sheet(), 4);
    EXPECT_EQ(out_of([] { Destroy_Prop_Sheet(30); }),
              "Destroy_Prop_Sheet: Ablageplatz 30 ungueltig\n");
    EXPECT_EQ(out_of([] { Pop_Prop_Sheet(-1, 0, 0); }),
              "Pop_Prop_Sheet: Ablageplatz -1 ungueltig\n");
    for (int i = 0; i < 30; ++i)
        Destroy_Prop_Sheet(i);
    EXPECT_EQ(out_of([] { Destroy_Prop_Sheet(3); }),
              "Destroy_Prop_Sheet: Ablageplatz 3 ungueltig\n");
}

TEST_F(SheetDialogs, PopMovesPushKeepsThePlaceRestoreTheRecord) {
    int b = define_small(100, 100);
    const int bx = member(b).x1;
    int slot = Copy_Prop_Sheet();
    ASSERT_GE(slot, 0);
    Pop_Prop_Sheet(slot, 100, 110 - 0);
    // The sheet's y1 lies 10 below the y given (title bar): at its own place
    // nothing moves.
    EXPECT_EQ(out_of([&] { Pop_Prop_Sheet(slot, 0, 0); }),
              "Pop_Prop_Sheet: Ablageplatz 0 liegt schon auf dem Stapel\n");
    int dx = -1, dy = -1;
    Inquire_Prop_Sheet_Displacement(&dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    Push_Prop_Sheet(slot);
    Pop_Prop_Sheet(slot, 110, 110);
    Inquire_Prop_Sheet_Displacement(&dx, &dy);
    EXPECT_EQ(dx, 10);
    EXPECT_EQ(dy, 0);
    EXPECT_EQ(member(b).x1, bx + 10);
    EXPECT_EQ(sheet().x1, 110);
    Push_Prop_Sheet(slot);
    EXPECT_EQ(PS_Level, -1);
    Pop_Prop_Sheet(slot, 110, 110);
    EXPECT_EQ(member(b).x1, bx + 10) << "the pushed place is kept";
    // Undefining a popped sheet leaves the members to the slot.
    Undefine_Prop_Sheet();
    Pop_Prop_Sheet(slot, 120, 110);
    EXPECT_EQ(member(b).x1, bx + 20);
    EXPECT_EQ(member(b).return_code, 7);
    EXPECT_EQ(Restore_Prop_Sheet(slot), -1);
    Destroy_Prop_Sheet(slot);
}

TEST_F(SheetDialogs, HideShowAndTheSheetBelow) {
    std::vector<uint32_t> empty = grab(0, 0, 1023, 767);
    Define_Prop_Sheet(50, 50, 900, 650, 0, 0, nullptr, 2, 0);
    static int s_main_value = 0;
    Add_Logical_Button_to_PS(100, 100, 1, 0, &s_main_value, nullptr, nullptr, &CHBOX_BUTTON_LAYOUT,
                             &CHBOX_BUTTON_LAYOUT);
    Activate_Prop_Sheet();
    std::vector<uint32_t> main_only = grab(0, 0, 1023, 767);
    int b = define_small(300, 300);
    std::vector<uint32_t> both = grab(0, 0, 1023, 767);
    int members = PS_Member_Count;
    Hide_Prop_Sheet();
    EXPECT_TRUE(grab(0, 0, 1023, 767) == main_only);
    EXPECT_EQ(Increment_Prop_Sheet_Stack(-1), 1);
    EXPECT_EQ(Inquire_Prop_Sheet_Stack(), 0);
    // Edit the check box of the sheet below.
    M_LEFT = 0;
    SheetInput in;
    in.press(105, 105).then(false, [] { return M_LEFT != 0; }).release(105, 105);
    Set_ClickOutsideEvent_to_PS(-3);
    in.then(false, [] { return s_main_value == 1 && !M_LEFT; }).click(5, 5);
    EXPECT_EQ(Edit_Prop_Sheet(), -3);
    EXPECT_EQ(s_main_value, 1);
    EXPECT_EQ(Increment_Prop_Sheet_Stack(1), members);
    Show_Prop_Sheet();
    std::vector<uint32_t> shown = grab(0, 0, 1023, 767);
    // The top sheet is back unchanged; below it the box is now checked.
    for (int y = 300; y <= 410; ++y)
        for (int x = 300; x <= 509; ++x)
            ASSERT_EQ(shown[y * 1024 + x], both[y * 1024 + x]) << x << "," << y;
    EXPECT_EQ(out_of([] { Increment_Prop_Sheet_Stack(1); }),
              "Increment_Prop_Sheet_Stack: Ebene 2 ungueltig\n");
    (void)b;
    Undefine_Prop_Sheet();
    Undefine_Prop_Sheet();
    EXPECT_TRUE(grab(0, 0, 1023, 767) == empty);
}

// ---- polled ----

TEST_F(SheetDialogs, PolledSheetReportsMembersAndFlashesOutside) {
    static int value = 0;
    Define_Prop_Sheet(100, 100, 400, 300, 0, 0, nullptr, 4, 0);
    int box = Add_Logical_Button_to_PS(120, 120, 1, 5, &value, nullptr, nullptr,
                                       &CHBOX_BUTTON_LAYOUT, &CHBOX_BUTTON_LAYOUT);
    int grey = Add_Single_Button_to_PS(200, 200, -1, 6, "grau", nullptr);
    Activate_Prop_Sheet();
    struct Case {
        const char* name;
        int x, y, want;
    } cases[] = {
        {"the check box", 125, 125, box},
        {"the empty face", 300, 150, -1},
        {"an inactive member", 205, 205, -1},
        {"the border: outside", 100, 200, -1},
    };
    (void)grey;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlushQVEMessageQueue();
        SheetInput().click(c.x, c.y);
        // A pump looks at the window at most once a millisecond: after a
        // pause it brings the posted events into the mouse queue.
        plat_sleep_ms(3);
        hitkey();
        // A polling client asks again: what the sheet's own mouse moves
        // left in the queue comes first.
        int got = -1;
        for (int i = 0; i < 4 && got == -1; ++i)
            got = Quick_Check_Prop_Sheet();
        EXPECT_EQ(got, c.want);
        FlushQVEMessageQueue();
        M_LEFT = 0;
    }
    EXPECT_EQ(value, 1);
    EXPECT_EQ(at(100, 200), sheet_px(4));
}

} // namespace
