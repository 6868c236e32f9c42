// The sheet system: opening and closing sheets on the stack, capacities,
// the member count across nested sheets, fitting into the screen base, the
// user's short-key settings and the setters' misuse lines.
#include "sheet_test_util.h"

#include "qvereg.h"

namespace {

// Drives the stack of sheets through its free functions and checks the globals behind them:
// PS_Level, which is -1 while no sheet is open, PS_Member_Count for the sheet on top, and PS_Stack
// itself. A sheet is defined, given members, activated and undefined. Defining a further sheet
// sets the lower one aside, and undefining brings its member count, its part of the screen, the
// viewport and the mouse restriction back. Refusals show as return codes and console lines, which
// out_of catches for comparison.
class SheetStack : public SheetTest {};

// The expected capacities follow from two additions: a positive member count gets one slot more
// than asked, and a mode above 0 gets another. Three members in mode 1 give 3+1+1 = 5, none in
// mode 1 give 1, and none in mode 0 give 0 and no array. With a title and a mode of 0 or more the
// sheet's y1 moves down from 100 to 110; in mode -1 it stays.
TEST_F(SheetStack, CapacityTitleOffsetAndFirstMember) {
    struct Case {
        int members, mode, title;
        int capacity, count, y1;
        bool array;
    };
    const Case cases[] = {
        {3, 1, 1, 5, 1, 110, true},  {3, 0, 1, 4, 0, 110, true},  {3, -1, 1, 4, 0, 100, true},
        {0, 1, 1, 1, 1, 110, true},  {0, 0, 0, 0, 0, 100, false}, {0, -2, 1, 0, 0, 100, false},
        {2, 2, 0, 4, 0, 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.members << " members, mode " << c.mode);
        ASSERT_EQ(Define_Prop_Sheet(100, 100, 400, 300, c.title, 0, "Titel", c.members, c.mode), 0);
        EXPECT_EQ(sheet().capacity, c.capacity);
        EXPECT_EQ(PS_Member_Count, c.count);
        EXPECT_EQ(sheet().y1, c.y1);
        EXPECT_EQ(sheet().members != nullptr, c.array);
        // Slot 0 is read just where the title bar took it, since two of the rows have no member
        // array to read from. The bar runs from 4 inside the left edge to 22 short of the right
        // one: 100+4 = 104 and 400-22 = 378.
        if (c.count == 1) {
            EXPECT_EQ(member(0).type, PS_TITLE_BAR);
            EXPECT_EQ(member(0).x1, 104);
            EXPECT_EQ(member(0).y1, c.y1 + 4);
            EXPECT_EQ(member(0).x2, 378);
            EXPECT_EQ(member(0).y2, c.y1 + 25);
        }
        // Closing inside the loop lets the next case start from the same stack level.
        Undefine_Prop_Sheet();
    }
}

// Capacity is 3+1+1 = 5 and the title bar holds slot 0, so four areas fit, at indices 1 to 4. The
// add functions return the index, which is why it can be compared with the return code passed in.
TEST_F(SheetStack, ModeOneWithThreeMembersTakesFourThenRefuses) {
    ASSERT_EQ(Define_Prop_Sheet(100, 100, 400, 300, 1, 0, "Titel", 3, 1), 0);
    for (int want = 1; want <= 4; ++want)
        EXPECT_EQ(Add_Escape_Area_to_PS(110, 150, 120, 160, 1, want), want);
    std::string out = out_of([] { EXPECT_EQ(Add_Escape_Area_to_PS(1, 1, 2, 2, 1, 9), -1); });
    EXPECT_EQ(out, k_full_line);
    EXPECT_EQ(PS_Member_Count, 5);
    // The refused call carried return code 9; a 4 here shows that it did not overwrite the last
    // slot.
    EXPECT_EQ(member(4).return_code, 4);
    // no free slot for the window button
    Activate_Prop_Sheet();
    EXPECT_EQ(sheet().title_state, 1);
    EXPECT_EQ(sheet().capacity, 5);
}

// Six members asked for give seven slots, and the loop runs to the capacity so that the extra one
// is looked at too.
TEST_F(SheetStack, EverySlotStartsCleared) {
    ASSERT_EQ(Define_Prop_Sheet(100, 100, 400, 300, 0, 0, nullptr, 6, 0), 0);
    for (int i = 0; i < sheet().capacity; ++i) {
        const PS_MEMBER& m = member(i);
        // The fields are joined with OR, so the result is 0 only if each of the six is 0.
        EXPECT_EQ(m.type | m.action_state | m.activity | m.return_code | m.aux1 | m.aux2, 0);
        EXPECT_EQ(m.comment, nullptr);
        EXPECT_EQ(m.data, nullptr);
    }
    // an info text leaves its action state as the slot has it
    int i = Add_Info_to_PS(120, 140, 1, 0, "Info");
    EXPECT_EQ(member(i).action_state, 0);
    // An info text accepts a new action state without a console line. An escape area refuses it,
    // as MemberSettersWithBadIndicesChangeNothing shows.
    EXPECT_EQ(out_of([&] { Change_Action_State_PS(i, 3); }), "");
    EXPECT_EQ(member(i).action_state, 3);
}

TEST_F(SheetStack, ThirtyLevelsThenRefused) {
    // The mouse restriction stack holds 20 levels: the sheets above it say
    // so once each and give back only what they pushed.
    std::string out = out_of([] {
        // Each sheet gets its level as x1 and y1, so the way down can tell which one is on top. A
        // failing ASSERT would leave the lambda but not the test.
        for (int level = 0; level < 30; ++level)
            ASSERT_EQ(Define_Prop_Sheet(level, level, 500, 500, 0, 0, nullptr, 1, -2), 0) << level;
    });
    // Just the word "Underflow" is looked for, as the levels above the restriction stack's depth
    // do write their overflow lines here.
    EXPECT_EQ(out.find("Underflow"), std::string::npos);
    EXPECT_EQ(PS_Level, 29);
    // A copy of the top entry, taken before the 31st define. That call must return 1 and leave
    // slot 29 alone: its x1 would otherwise turn from 29 into 1 and its member array would be
    // replaced.
    PROP_SHEET top = PS_Stack[29];
    EXPECT_EQ(Define_Prop_Sheet(1, 1, 2, 2, 0, 0, nullptr, 1, -2), 1);
    EXPECT_EQ(PS_Level, 29);
    EXPECT_EQ(PS_Stack[29].x1, top.x1);
    EXPECT_EQ(PS_Stack[29].members, top.members);
    out = out_of([] {
        for (int level = 29; level >= 0; --level) {
            // Read before the close, while this entry is still the current sheet.
            EXPECT_EQ(PS_Stack[level].x1, level);
            Undefine_Prop_Sheet();
        }
    });
    EXPECT_EQ(out, "");
    EXPECT_EQ(PS_Level, -1);
}

// The member count is one global that belongs to whichever sheet is on top. It goes from 2 to 0
// when the second sheet opens and back to 2 when that one closes, so the next member of the lower
// sheet gets index 2 and overwrites nothing.
TEST_F(SheetStack, LowerSheetContinuesWithItsNextIndex) {
    ASSERT_EQ(Define_Prop_Sheet(100, 100, 600, 500, 0, 0, nullptr, 5, 0), 0);
    Add_Escape_Area_to_PS(110, 110, 120, 120, 1, 1);
    Add_Escape_Area_to_PS(130, 110, 140, 120, 1, 2);
    // a sheet on top of a defined (not activated) one
    ASSERT_EQ(Define_Prop_Sheet(200, 200, 300, 300, 0, 0, nullptr, 2, 0), 0);
    EXPECT_EQ(PS_Member_Count, 0);
    EXPECT_EQ(Add_Escape_Area_to_PS(210, 210, 220, 220, 1, 7), 0);
    Undefine_Prop_Sheet();
    EXPECT_EQ(PS_Member_Count, 2);
    EXPECT_EQ(Add_Escape_Area_to_PS(150, 110, 160, 120, 1, 3), 2);
    Activate_Prop_Sheet();
    // Activation cuts the capacity down to the members present, here from 6 to 3. After that the
    // sheet is full, and the add at the end of the test is refused although slots had been asked
    // for.
    EXPECT_EQ(sheet().capacity, 3);
    // on top of an activated one
    ASSERT_EQ(Define_Prop_Sheet(200, 200, 300, 300, 0, 0, nullptr, 2, 0), 0);
    Add_Escape_Area_to_PS(210, 210, 220, 220, 1, 7);
    Undefine_Prop_Sheet();
    EXPECT_EQ(PS_Member_Count, 3);
    EXPECT_EQ(out_of([] { EXPECT_EQ(Add_Escape_Area_to_PS(1, 1, 2, 2, 1, 4), -1); }), k_full_line);
}

// Both calls need an open sheet. Without one they write a line, and the level must stay at -1
// instead of dropping further.
TEST_F(SheetStack, UndefineWithoutSheetSaysSoAndDoesNothing) {
    EXPECT_EQ(out_of([] { Undefine_Prop_Sheet(); }),
              "Undefine_Prop_Sheet: Kein Property-Sheet definiert\n");
    EXPECT_EQ(PS_Level, -1);
    EXPECT_EQ(out_of([] { Activate_Prop_Sheet(); }),
              "Activate_Prop_Sheet: Kein Property-Sheet definiert\n");
}

// The capacity goes from 5 to 0, the number of members present, and the sheet does not count as
// activated.
TEST_F(SheetStack, ActivationWithoutMembersZeroesTheCapacity) {
    ASSERT_EQ(Define_Prop_Sheet(100, 100, 400, 300, 0, 0, nullptr, 4, 0), 0);
    Activate_Prop_Sheet();
    EXPECT_EQ(sheet().capacity, 0);
    EXPECT_EQ(sheet().activated, 0);
}

// Defining a sheet opens the viewport to the whole screen, 1023 by 767, and undefining sets the
// caller's own viewport again.
TEST_F(SheetStack, ViewportAndMouseRestrictionComeBack) {
    pxView(10, 20, 300, 200);
    ASSERT_EQ(Define_Prop_Sheet(100, 100, 400, 300, 0, 0, nullptr, 1, 0), 0);
    int v[4];
    pxQVwp(&v[0], &v[1], &v[2], &v[3]);
    EXPECT_EQ(v[2], 1023);
    EXPECT_EQ(v[3], 767);
    // This flag records that the sheet put an entry on the restriction stack, which undefining
    // then has to take off.
    EXPECT_EQ(sheet().mouse_restricted, 1);
    Undefine_Prop_Sheet();
    pxQVwp(&v[0], &v[1], &v[2], &v[3]);
    EXPECT_EQ(v[0], 10);
    EXPECT_EQ(v[1], 20);
    EXPECT_EQ(v[2], 300);
    EXPECT_EQ(v[3], 200);
    // the restriction stack is balanced: one more pop would underflow
    EXPECT_EQ(out_of([] { Push_Mouse_Move_Restriction(); }),
              "Push_Mouse_Move_Restriction: Stack Underflow\n");
}

// The frame must end 9 short of the base's right and lower limits, leaving room for the shadow.
// With a base up to 1000, an x2 of 1100 moves to 991, and x1 goes along by the same 109, from 900
// to 791. A frame left of or above the base is shifted in with its size kept. One that is too
// large is cut to the base and the result is 0.
TEST_F(SheetStack, CheckFramesFitsShiftsAndCorrects) {
    struct Case {
        int base[4];
        int in[4];
        int out[4];
        int result;
        const char* lines;
    };
    // In the fourth row the base itself is corrected first, from 1023 to 1014, so x2 ends at
    // 1014-9 = 1005. In the last row the height is cut to 30..700 and then moved up by 9, to
    // 21..691.
    const Case cases[] = {
        {{0, 0, 1000, 700}, {900, 600, 1100, 720}, {791, 571, 991, 691}, 1, ""},
        {{0, 0, 1000, 700}, {100, 100, 300, 200}, {100, 100, 300, 200}, 1, ""},
        {{50, 40, 1000, 700}, {10, 20, 210, 120}, {50, 40, 250, 140}, 1, ""},
        {{0, 0, 1023, 767}, {900, 600, 1100, 720}, {805, 600, 1005, 720}, 1,
         "SHEETS: ScreenBaseLimits korrigiert\n"},
        {{-5, -5, 500, 400}, {100, 100, 200, 200}, {100, 100, 200, 200}, 1,
         "SHEETS: ScreenBaseLimits korrigiert\n"},
        {{0, 0, 1000, 700}, {0, 100, 1200, 200}, {0, 100, 1000, 200}, 0,
         "Check_Prop_Sheet_Frames: PropertySheet zu breit\n"},
        // too high: the shift by the shadow stops at row 0
        {{0, 0, 1000, 700}, {100, 0, 200, 800}, {100, 0, 200, 700}, 0,
         "Check_Prop_Sheet_Frames: PropertySheet zu hoch\n"},
        {{20, 30, 1000, 700}, {100, 0, 200, 800}, {100, 21, 200, 691}, 0,
         "Check_Prop_Sheet_Frames: PropertySheet zu hoch\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in[0] << "," << c.in[1] << "," << c.in[2] << ","
                                        << c.in[3] << " base " << c.base[2]);
        // Set anew for each case, because a correction made by the check stays in the PS_Base
        // globals.
        Set_Prop_Sheet_Screen_Base(c.base[0], c.base[1], c.base[2], c.base[3]);
        // The check rewrites the frame through its pointers, so it works on a copy of the row.
        int r[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
        int result = -1;
        std::string out = out_of([&] { result = Check_Prop_Sheet_Frames(&r[0], &r[1], &r[2], &r[3]); });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(out, c.lines);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(r[k], c.out[k]) << k;
    }
    // the corrected base stays
    Set_Prop_Sheet_Screen_Base(0, 0, 1023, 767);
    int r[4] = {10, 10, 20, 20};
    out_of([&] { Check_Prop_Sheet_Frames(&r[0], &r[1], &r[2], &r[3]); });
    EXPECT_EQ(PS_Base_X2, 1014);
    EXPECT_EQ(PS_Base_Y2, 758);
    // The base was corrected by the call before, so a second check has nothing to report.
    EXPECT_EQ(out_of([&] { Check_Prop_Sheet_Frames(&r[0], &r[1], &r[2], &r[3]); }), "");
}

// "x7" does not read as a number and no string is set here for the remaining key, so entries 1 and
// 2 keep their 5 and 6. A negative number is taken as it stands.
TEST_F(SheetStack, ShortKeySettingsFromTheUserStrings) {
    QVESetUserString("UseSheetBreakShortKey", "1");
    QVESetUserString("UseSheetOkShortKey", "x7");
    QVESetUserString("UseSheetJumpShortKey", "-3");
    PS_Short_Keys[1] = 5; // a setting that does not read keeps its value
    PS_Short_Keys[2] = 6;
    Init_Prop_Sheets();
    EXPECT_EQ(PS_Short_Keys[0], 1);
    EXPECT_EQ(PS_Short_Keys[1], 5);
    EXPECT_EQ(PS_Short_Keys[2], 6);
    EXPECT_EQ(PS_Short_Keys[3], -3);
    EXPECT_EQ(PS_Char_Width, 8);
    EXPECT_EQ(PS_Char_Height, 12);
    EXPECT_EQ(PS_Level, -1);
    // The keys are global and would otherwise act on sheets opened by later tests.
    for (int& k : PS_Short_Keys) k = 0;
}

TEST_F(SheetStack, MemberSettersWithBadIndicesChangeNothing) {
    ASSERT_EQ(Define_Prop_Sheet(100, 100, 400, 300, 0, 0, nullptr, 2, 0), 0);
    int f = Add_Float_to_PS(110, 110, 8, "%8.2f", 1, 5, nullptr);
    int e = Add_Escape_Area_to_PS(110, 150, 120, 160, 1, 6);
    // capacity 3: index 2 is a free slot, 3 and -1 are outside
    EXPECT_EQ(ActivState_of_Button_PS(-1), 0);
    EXPECT_EQ(ActivState_of_Button_PS(3), 0);
    EXPECT_EQ(ActivState_of_Button_PS(f), 1);
    // An index outside the array has to be ignored without touching memory beyond the last slot.
    Change_Position_PS(3, 5, 5);
    Change_Position_PS(e, 200, 210);
    EXPECT_EQ(member(e).x1, 200);
    // The area ran from 110 to 120, which counts as 11 columns, so the far edge lands at 200+11 =
    // 211, and likewise at 210+11 = 221 below.
    EXPECT_EQ(member(e).x2, 211);
    EXPECT_EQ(member(e).y2, 221);
    EXPECT_EQ(out_of([&] { Change_Action_State_PS(e, 1); }), "illegal Change_Action_State\n");
    EXPECT_EQ(member(e).action_state, -1);
    EXPECT_EQ(out_of([&] { Set_Float_Button_Color(e, rgb(1, 1, 1)); }),
              "illegal Call to Set_Float_Button_Color\n");
    // An index outside the array gets the same line as a member of the wrong kind.
    EXPECT_EQ(out_of([&] { Set_Float_Button_Color(7, rgb(1, 1, 1)); }),
              "illegal Call to Set_Float_Button_Color\n");
    Set_Float_Button_Color(f, rgb(9, 9, 9));
    EXPECT_EQ(static_cast<PS_FLOAT*>(member(f).data)->background, rgb(9, 9, 9));
    // Slot 2 exists within the capacity of 3 but holds no member, so the text is refused and the
    // slot stays cleared.
    EXPECT_EQ(Set_Comment_to_Button_PS(2, "nichts"), 0); // equal to the member count
    EXPECT_EQ(member(2).comment, nullptr);
    EXPECT_EQ(Set_Comment_to_Button_PS(e, "Fluchtbereich"), 1);
    EXPECT_STREQ(member(e).comment, "Fluchtbereich");
    EXPECT_EQ(out_of([] { Set_TextStyle_of_Button_PS(2, 1, 1, 0, 0); }),
              "Set_TextStyle_of_Button_PS: wrong Member\n");
    EXPECT_EQ(out_of([&] { Set_TextStyle_of_Button_PS(e, 1, 1, 0, 0); }),
              "Set_TextStyle_of_Button_PS: wrong Typ of Member\n");
    Set_Forced_Next_Event_to_Prop_Sheet(3);
    EXPECT_EQ(PS_Forced_Next_Event, nullptr);
    Set_Forced_Next_Event_to_Prop_Sheet(e);
    // The pointer leads straight into the sheet's member array, so it is good only as long as that
    // array is.
    EXPECT_EQ(PS_Forced_Next_Event, &member(e));
}

// Each setter writes to the sheet on top at the time of the call, so a sheet must be defined
// first.
TEST_F(SheetStack, SheetSettersWriteTheCurrentSheet) {
    int dx = 5, dy = 6, flag = 0;
    ASSERT_EQ(Define_Prop_Sheet(100, 100, 400, 300, 0, 0, nullptr, 1, 0), 0);
    Set_ShortKeyBreak_Returnvalue(11);
    Set_ShortKeyOK_Returnvalue(12);
    Set_ShortKeyHelp_Returnvalue(13);
    Set_ClickOutsideEvent_to_PS(-14);
    Set_KeyboardBreakEvent_to_PS(15);
    Set_ExtendedKeyboardBreakEvent_to_PS(16);
    Set_Prop_Sheet_ReturnFlag(&flag);
    Prop_Sheet_Displacement(&dx, &dy);
    const PROP_SHEET& s = sheet();
    EXPECT_EQ(s.esc_code, 11);
    EXPECT_EQ(s.enter_code, 12);
    EXPECT_EQ(s.f1_code, 13);
    EXPECT_EQ(s.click_outside_code, -14);
    EXPECT_EQ(s.keyboard_break_code, 15);
    EXPECT_EQ(s.extended_keyboard_break_code, 16);
    // The address is stored and not the value, so the flag has to outlive its use by the sheet.
    EXPECT_EQ(s.return_flag, &flag);
    EXPECT_EQ(s.displacement_registered, 1);
    // Registering the displacement resets the caller's variables, here from 5 and 6 to 0.
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    // the no-frame flag holds for the next sheet only
    Set_NoFrameFlag_to_Next_PropSheet();
    ASSERT_EQ(Define_Prop_Sheet(100, 100, 200, 200, 0, 0, nullptr, 1, 0), 0);
    EXPECT_EQ(sheet().framed, 0);
    ASSERT_EQ(Define_Prop_Sheet(100, 100, 200, 200, 0, 0, nullptr, 1, 0), 0);
    EXPECT_EQ(sheet().framed, 1);
    EXPECT_EQ(Set_Short_Edit_Text_Scrollmode(40), 1);
    EXPECT_EQ(PS_Text_Scroll_Mode, 40);
    // The scroll mode is a global outside the sheet, so closing sheets would not reset it.
    Set_Short_Edit_Text_Scrollmode(0);
}

} // namespace

namespace {

// The saved rectangle reaches beyond the sheet's own frame: x2 is 1020, yet the rectangle runs on
// to the last column, 1023, where it is held.
TEST_F(SheetStack, BackgroundRectangleIsHeldToTheScreenOnAllSides) {
    ASSERT_EQ(Define_Prop_Sheet(-20, -10, 1020, 765, 0, 0, nullptr, 1, 0), 0);
    EXPECT_EQ(sheet().background.x1, 0);
    EXPECT_EQ(sheet().background.y1, 0);
    EXPECT_EQ(sheet().background.x2, 1023);
    EXPECT_EQ(sheet().background.y2, 767);
    Undefine_Prop_Sheet();
    // an unframed sheet and one that is only kept (mode below -1) save nothing
    Set_NoFrameFlag_to_Next_PropSheet();
    ASSERT_EQ(Define_Prop_Sheet(10, 10, 100, 100, 0, 0, nullptr, 1, 0), 0);
    EXPECT_EQ(sheet().background.saved, 0);
    EXPECT_EQ(sheet().background.x2, 0);
    // The no-frame flag was used up by the sheet before, so here the mode alone keeps the
    // background from being saved.
    ASSERT_EQ(Define_Prop_Sheet(10, 10, 100, 100, 0, 0, nullptr, 1, -2), 0);
    EXPECT_EQ(sheet().background.x2, 0);
}

// A screen whose every pixel differs from its neighbours, so that a
// rectangle given back at a wrong place or size shows.
void paint_pattern() {
    // Rows are found by the stride, which may be larger than the width, and the mask keeps the low
    // 24 bits.
    for (int y = 0; y < PXScreen.height; ++y)
        for (int x = 0; x < PXScreen.width; ++x)
            PXScreen.bits[y * PXScreen.stride + x] = (uint32_t(x) * 7919u + uint32_t(y) * 104729u) & 0xFFFFFF;
}

TEST_F(SheetStack, NestedFramedSheetsClosedLeaveTheScreenAsBefore) {
    paint_pattern();
    std::vector<uint32_t> before = grab(0, 0, 1023, 767);
    // ten framed sheets, titled and not, with members, drawn and only
    // saved, the last partly off the screen on all sides
    for (int level = 0; level < 10; ++level) {
        int x = 40 * level, y = 30 * level;
        if (level == 9)
            ASSERT_EQ(Define_Prop_Sheet(-30, -20, 1040, 780, 1, 1, "Zehn", 2, 1), 0);
        else
            ASSERT_EQ(Define_Prop_Sheet(x, y, x + 300, y + 200, level % 2, 1, "Blatt", 2,
                                        level == 4 ? -1 : level % 3),
                      0);
        // Level 4 is opened in mode -1 and gets neither button nor activation, yet its background
        // must be saved like the others.
        if (level != 4) {
            Add_Single_Button_to_PS(x + 20, y + 150, 1, 1, "abbrechen", nullptr);
            Activate_Prop_Sheet();
        }
        EXPECT_EQ(sheet().background.saved, 1) << level;
    }
    EXPECT_EQ(sheet().background.x1, 0);
    EXPECT_EQ(sheet().background.y1, 0);
    // Without this the last check would also pass if no sheet had drawn anything.
    EXPECT_FALSE(grab(0, 0, 1023, 767) == before);
    std::string out = out_of([] {
        // Each saved rectangle holds the picture of the sheets below it, so only closing from the
        // top down rebuilds the screen.
        for (int level = 9; level >= 0; --level) Undefine_Prop_Sheet();
    });
    EXPECT_EQ(out, "");
    EXPECT_TRUE(grab(0, 0, 1023, 767) == before);
}

TEST_F(SheetStack, AFailedSaveGivesNothingBack) {
    // The save stack holds 20 rectangles: the 21st framed sheet cannot
    // keep its background. Closing it gives nothing back; the sheets below
    // still get their own.
    paint_pattern();
    std::vector<uint32_t> before = grab(0, 0, 1023, 767);
    std::string out = out_of([] {
        for (int level = 0; level < 21; ++level)
            ASSERT_EQ(Define_Prop_Sheet(10 + level, 10 + level, 600 - level, 500 - level, 0, 0,
                                        nullptr, 0, 0),
                      0);
    });
    // (the mouse restriction stack, also 20 deep, says so too)
    EXPECT_EQ(out, "Save_Screen_Rectangle: mehr als 20 Rechtecke gesichert\n"
                   "Pop_Mouse_Move_Restriction: Stack Overflow\n");
    EXPECT_EQ(PS_Stack[19].background.saved, 1);
    EXPECT_EQ(PS_Stack[20].background.saved, 0);
    // Taken with all 21 sheets drawn. The 21st has no background to give back, so its picture
    // stays visible after it is closed.
    std::vector<uint32_t> top = grab(0, 0, 1023, 767);
    out = out_of([] { Undefine_Prop_Sheet(); });
    EXPECT_EQ(out, "");
    EXPECT_TRUE(grab(0, 0, 1023, 767) == top) << "the 20th sheet's background stays saved";
    EXPECT_EQ(PS_Stack[19].background.saved, 1);
    out = out_of([] {
        while (PS_Level >= 0) Undefine_Prop_Sheet();
    });
    EXPECT_EQ(out, "");
    // The 21st sheet spans 30..580 and the 20th 29..581, so the 20th's rectangle covers whatever
    // the 21st left on the screen.
    EXPECT_TRUE(grab(0, 0, 1023, 767) == before);
}

} // namespace
