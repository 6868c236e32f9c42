// Faces with coloured snapshots, plain faces, labels laid out again, mouse
// feedback (cursor shape, link-button frames, area frames), comment boxes,
// moving a sheet's record, relief decorations, the stop watch and the
// mouse-layout areas.
#include "sheet_test_util.h"

#include "plat/clock.h"
#include "plat/events.h"

namespace {

class SheetFaces : public SheetTest {};

TEST_F(SheetFaces, NewPositionMovesRecordMembersAndDisplacement) {
    int dx = 0, dy = 0;
    ASSERT_EQ(Define_Prop_Sheet(100, 100, 400, 300, 1, 0, "Titel", 2, 1), 0);
    Prop_Sheet_Displacement(&dx, &dy);
    Add_Single_Button_to_PS(150, 150, 1, 1, "Knopf", nullptr);
    Activate_Prop_Sheet();
    std::vector<uint32_t> screen = grab(0, 0, 1023, 767);
    PS_MEMBER title = member(0), button = member(1);
    Set_NewPosition_of_PS(10, -5);
    EXPECT_EQ(sheet().x1, 110);
    EXPECT_EQ(sheet().y1, 105);
    EXPECT_EQ(sheet().x2, 410);
    EXPECT_EQ(sheet().y2, 295);
    EXPECT_EQ(sheet().total_dx, 10);
    EXPECT_EQ(sheet().total_dy, -5);
    EXPECT_EQ(dx, 10);
    EXPECT_EQ(dy, -5);
    EXPECT_EQ(member(0).x1, title.x1 + 10);
    EXPECT_EQ(member(0).y2, title.y2 - 5);
    EXPECT_EQ(member(1).x2, button.x2 + 10);
    EXPECT_EQ(member(1).y1, button.y1 - 5);
    EXPECT_EQ(grab(0, 0, 1023, 767), screen); // nothing drawn
}

TEST_F(SheetFaces, ColoredFaceRaisedAndPressed) {
    Draw_Prop_Sheet_Box(50, 50, 400, 300);
    ASSERT_EQ(Define_Prop_Sheet(50, 50, 400, 300, 0, 0, nullptr, 2, -1), 0);
    int ok = Add_Single_Button_to_PS(100, 100, 1, 1, nullptr, &SYMBOLIC_OK_RASTER);
    const PS_MEMBER& m = member(ok);
    const PS_BUTTON* b = static_cast<PS_BUTTON*>(m.data);
    uint32_t green = Get_PX_Pixel_Value(SYMBOLIC_OK_COLOR.colors[0]) & 0xFFFFFF;
    Draw_Colored_Button_Face(m.x1, m.y1, m.x2, m.y2, 0, b->face, b->mask, 1);
    int greens = count(m.x1, m.y1, m.x2, m.y2, green);
    EXPECT_GT(greens, 40);
    EXPECT_EQ(at(m.x1 + 5, m.y2 - 3), sheet_px(4)); // background part raised
    EXPECT_EQ(at(m.x1 + 10, m.y1), sheet_px(2));
    EXPECT_EQ(at(m.x1 + 10, m.y2 + 1), sheet_px(3));
    EXPECT_EQ(at(m.x1, m.y1), sheet_px(1)); // rounded corner
    Draw_Colored_Button_Face(m.x1, m.y1, m.x2, m.y2, 1, b->face, b->mask, 1);
    EXPECT_EQ(count(m.x1, m.y1, m.x2, m.y2, green), greens);
    EXPECT_EQ(at(m.x1 + 5, m.y2 - 3), sheet_px(6));
    EXPECT_EQ(at(m.x1 + 10, m.y1), sheet_px(3));
    EXPECT_EQ(at(m.x1 + 10, m.y2 + 1), sheet_px(2));
}

TEST_F(SheetFaces, PlainFaces) {
    Draw_Plain_Button_Face(100, 100, 120, 110, -1);
    EXPECT_EQ(at(105, 101), sheet_px(4));
    EXPECT_EQ(at(105, 110), sheet_px(6));
    EXPECT_EQ(at(105, 105), sheet_px(1));
    Draw_Plain_Button_Face(100, 100, 120, 110, 0);
    EXPECT_EQ(at(105, 101), sheet_px(2));
    EXPECT_EQ(at(105, 109), sheet_px(6));
    EXPECT_EQ(at(105, 110), sheet_px(3));
    EXPECT_EQ(at(105, 105), sheet_px(4));
    Draw_Plain_Button_Face(100, 100, 120, 110, 1);
    EXPECT_EQ(at(105, 100), Get_PX_Pixel_Value(1) & 0xFFFFFF);
    EXPECT_EQ(at(105, 105), sheet_px(4));
}

TEST_F(SheetFaces, LabelOfAHiddenButtonGetsABoxButIsNotDrawn) {
    ASSERT_EQ(Define_Prop_Sheet(50, 50, 400, 300, 0, 0, nullptr, 3, 0), 0);
    int on = 0;
    int c = Add_Logical_Button_to_PS(100, 100, 0, 1, &on, nullptr, nullptr, &CHBOX_BUTTON_LAYOUT,
                                     &CHBOX_BUTTON_LAYOUT);
    Add_Connected_Text_to_Button_of_PS(c, 120, 110, "Text", 0, 0, rgb(0, 0, 250), rgb(0, 250, 0));
    int l = PS_Member_Count - 1;
    member(l).x1 = member(l).y1 = member(l).x2 = member(l).y2 = 0; // as if moved away
    static_cast<PS_BUTTON_LABEL*>(member(l).data)->x_offset = 120;
    static_cast<PS_BUTTON_LABEL*>(member(l).data)->y_offset = 110;
    Layout_Button_Label(l);
    EXPECT_EQ(member(l).x1, 119);
    EXPECT_EQ(member(l).y1, 101);
    EXPECT_EQ(member(l).x2, 120 + 31 + 1);
    EXPECT_EQ(count(100, 90, 200, 130, px(0, 0, 250)), 0);
    member(c).activity = 1;
    Layout_Button_Label(l);
    EXPECT_GT(count(100, 90, 200, 130, px(0, 0, 250)), 10);
    // the dotted mark drawn twice leaves nothing
    std::vector<uint32_t> before = grab(100, 90, 200, 130);
    Mark_Button_Label(l);
    EXPECT_NE(grab(100, 90, 200, 130), before);
    Mark_Button_Label(l);
    EXPECT_EQ(grab(100, 90, 200, 130), before);
}

TEST_F(SheetFaces, CursorShapeOverFieldsAndAreas) {
    ASSERT_EQ(Define_Prop_Sheet(50, 50, 600, 400, 0, 0, nullptr, 4, 0), 0);
    char a[] = "aktiv     ", b[] = "inaktiv   ";
    int on = Add_Text_to_PS(100, 100, 10, 1, 1, a);
    int off = Add_Text_to_PS(100, 150, 10, -1, 2, b);
    Activate_Prop_Sheet();
    auto over = [](const PS_MEMBER& m) {
        M_XPOS = m.x1 + 5;
        M_YPOS = m.y1 + 5;
        Track_Mouse_Over();
        return PS_Hover_Shape();
    };
    EXPECT_EQ(over(member(off)), 0);
    EXPECT_EQ(over(member(on)), 7);
    EXPECT_EQ(currentMouseCursor(), 7);
    // an area inside the field wins, with its frame drawn
    SPEC_MOUSE_LAYOUT_AREA* area = Create_SpecMouseLayout_Area_PS(
        member(on).x1 + 2, member(on).y1 + 2, member(on).x1 + 20, member(on).y1 + 15, 3, 1);
    ASSERT_NE(area, nullptr);
    std::vector<uint32_t> before = grab(100, 100, 200, 130);
    EXPECT_EQ(over(member(on)), 3);
    EXPECT_NE(grab(100, 100, 200, 130), before);
    M_XPOS = 500, M_YPOS = 350;
    Track_Mouse_Over();
    EXPECT_EQ(PS_Hover_Shape(), 0);
    EXPECT_EQ(grab(100, 100, 200, 130), before); // the frame taken back
}

TEST_F(SheetFaces, LinkButtonFrameMovesFromOneToTheNext) {
    ASSERT_EQ(Define_Prop_Sheet(50, 50, 600, 400, 0, 0, nullptr, 4, 0), 0);
    int a = Add_HTMLStyle_Button_to_PS(100, 100, 150, 115, 1, 1, &SYMBOLIC_YES_RASTER, nullptr);
    int b = Add_HTMLStyle_Button_to_PS(155, 100, 205, 115, 1, 2, &SYMBOLIC_YES_RASTER, nullptr);
    Activate_Prop_Sheet();
    std::vector<uint32_t> plain = grab(90, 95, 215, 120);
    M_XPOS = 120, M_YPOS = 108;
    Track_Mouse_Over();
    EXPECT_EQ(at(98, 105), sheet_px(2));  // left frame line at x1 - 2
    EXPECT_EQ(at(152, 105), sheet_px(3)); // right frame line at x2 + 2
    std::vector<uint32_t> first = grab(90, 95, 215, 120);
    Track_Mouse_Over(); // still over it: nothing changes
    EXPECT_EQ(grab(90, 95, 215, 120), first);
    M_XPOS = 180;
    Track_Mouse_Over();
    EXPECT_EQ(at(98, 105), sheet_px(1)); // the first frame back in its background
    EXPECT_EQ(at(153, 105), sheet_px(2));
    EXPECT_EQ(at(207, 105), sheet_px(3));
    Remove_Hover_Marks(1);
    EXPECT_EQ(grab(90, 95, 215, 120), plain);
    (void)a, (void)b;
}

// A link button pressed and let go before the pointer was tracked onto it
// (move, press and release read in one wait, as on a busy machine): its
// pressed frame goes with the click, as when its hover frame came first.
TEST_F(SheetFaces, LinkButtonClickedWithoutHoverLeavesNoFrame) {
    ASSERT_EQ(Define_Prop_Sheet(50, 50, 600, 400, 0, 0, nullptr, 4, 0), 0);
    Add_HTMLStyle_Button_to_PS(100, 100, 150, 115, 1, 1, nullptr, nullptr);
    Activate_Prop_Sheet();
    const std::vector<uint32_t> plain = grab(90, 95, 160, 120);
    M_XPOS = 400, M_YPOS = 300; // the press brings its own place
    for (int type : {PLAT_EV_BUTTON_DOWN, PLAT_EV_BUTTON_UP}) {
        PLAT_EVENT ev;
        ev.type = type;
        ev.button = PLAT_BUTTON_LEFT;
        ev.x = 120, ev.y = 108;
        plat_events_post(QVEFrameHandle(), &ev);
    }
    EXPECT_EQ(Edit_Prop_Sheet(), 1);
    EXPECT_EQ(grab(90, 95, 160, 120), plain);
}

// Grabs the comment box while it is shown, then moves the mouse away.
std::vector<uint32_t> g_shown;
int g_shown_x0, g_shown_y0, g_shown_x1, g_shown_y1;
void grab_and_leave() {
    if (!g_shown.empty()) return;
    for (int y = g_shown_y0; y <= g_shown_y1; ++y)
        for (int x = g_shown_x0; x <= g_shown_x1; ++x)
            g_shown.push_back(PXScreen.bits[y * PXScreen.stride + x] & 0xFFFFFF);
    PLAT_EVENT ev;
    ev.type = PLAT_EV_MOTION;
    ev.x = 5;
    ev.y = 5;
    plat_events_post(QVEFrameHandle(), &ev);
}

// Shows member b's comment with the mouse at (x, y), grabbing the
// rectangle x0..x1, y0..y1 while the box is up; what the call printed.
// The screen must be as before once the box is gone.
std::string show_comment(int b, int x, int y, int x0, int y0, int x1, int y1) {
    M_XPOS = x, M_YPOS = y;
    g_shown.clear();
    g_shown_x0 = x0, g_shown_y0 = y0, g_shown_x1 = x1, g_shown_y1 = y1;
    std::vector<uint32_t> before = SheetTest::grab(0, 0, 1023, 767);
    Define_Call_Allways_Function(grab_and_leave);
    Activate_Call_Allways_Function(1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Show_Comment_of_Button_PS(b), 1);
    std::string out = testing::internal::GetCapturedStdout();
    Activate_Call_Allways_Function(0);
    EXPECT_FALSE(g_shown.empty());
    EXPECT_TRUE(SheetTest::grab(0, 0, 1023, 767) == before) << "the box is taken from the screen";
    return out;
}

TEST_F(SheetFaces, CommentBoxLinesAndPlaceInsideTheBase) {
    ASSERT_EQ(Define_Prop_Sheet(50, 50, 1000, 700, 0, 0, nullptr, 4, 0), 0);
    int b = Add_Single_Button_to_PS(950, 600, 1, 1, "Rand", nullptr);
    Set_Comment_to_Button_PS(b, "a\nbb\n");
    Activate_Prop_Sheet();
    // at the mouse (980, 605): "bb" is 16 wide, so the box would end at
    // 1006; the base (1000, 700) pushes it to end at 995. Three lines of 12
    // and 5 rows: 625 .. 666.
    show_comment(b, 980, 605, 900, 600, 999, 699);
    ASSERT_FALSE(g_shown.empty());
    auto shown = [](int x, int y) { return g_shown[(y - 600) * 100 + (x - 900)]; };
    EXPECT_EQ(shown(995, 640), sheet_px(3));
    EXPECT_EQ(shown(996, 640), at(996, 640));
    EXPECT_EQ(shown(969, 640), sheet_px(3));
    EXPECT_EQ(shown(970, 640), sheet_px(2));
    EXPECT_EQ(shown(980, 625), sheet_px(3));
    EXPECT_EQ(shown(980, 666), sheet_px(3));
    EXPECT_EQ(shown(980, 667), at(980, 667));
    // text rows: line 1 on baseline 637, line 2 on 649, line 3 empty
    int line1 = 0, line2 = 0, line3 = 0;
    for (int x = 970; x < 995; ++x) {
        for (int y = 626; y <= 638; ++y) line1 += shown(x, y) == sheet_px(3);
        for (int y = 642; y <= 650; ++y) line2 += shown(x, y) == sheet_px(3);
        for (int y = 654; y <= 665; ++y) line3 += shown(x, y) == sheet_px(3);
    }
    EXPECT_GT(line1, 0);
    EXPECT_GT(line2, line1);
    EXPECT_EQ(line3, 0);
    // no comment, inactive or the mouse elsewhere: no box
    M_XPOS = 10;
    EXPECT_EQ(Show_Comment_of_Button_PS(b), 0);
}

// A quick click while a comment box is shown: the press takes the box
// away and must still reach the button under the mouse, though its release
// is read before the sheet looks again.
int g_click_x, g_click_y;
int g_click_step;
uint64_t g_released_at;
int g_give_up; // the sheet's return flag: a lost click must not hang the test
void post_button(int type) {
    PLAT_EVENT ev;
    ev.type = type;
    ev.button = PLAT_BUTTON_LEFT;
    ev.x = g_click_x;
    ev.y = g_click_y;
    plat_events_post(QVEFrameHandle(), &ev);
}
void click_when_the_box_shows() {
    bool box = (PXScreen.bits[(M_YPOS + 20) * PXScreen.stride + M_XPOS] & 0xFFFFFF) == sheet_px(3);
    if (g_click_step == 0 && box) {
        post_button(PLAT_EV_BUTTON_DOWN);
        g_click_step = 1;
    } else if (g_click_step == 1 && M_LEFT && Mouse_Events_Waiting() == 0) {
        // The press is taken; the release arrives and is read at once (the
        // frame looks at the window system at most once a millisecond).
        post_button(PLAT_EV_BUTTON_UP);
        while (plat_events_waiting(QVEFrameHandle()) > 0) DispatchPXMessage();
        g_click_step = 2;
        g_released_at = plat_clock_ms();
    } else if (g_click_step == 2 && plat_clock_ms() - g_released_at > 2000) {
        g_give_up = 1;
    }
}

TEST_F(SheetFaces, AClickThatEndsACommentBoxReachesTheButton) {
    ASSERT_EQ(Define_Prop_Sheet(100, 100, 500, 400, 1, 1, "Hinweise", 4, 1), 0);
    int a = Add_Single_Button_to_PS(150, 200, 1, 5, "Mit Hinweis", nullptr);
    Set_Comment_to_Button_PS(a, "Ein Hinweis");
    int b = Add_Single_Button_to_PS(350, 200, 1, 7, "Weiter", nullptr);
    Activate_Prop_Sheet();
    g_click_x = (member(b).x1 + member(b).x2) / 2, g_click_y = (member(b).y1 + member(b).y2) / 2;
    g_click_step = 0;
    g_give_up = 0;
    Set_Prop_Sheet_ReturnFlag(&g_give_up);
    PLAT_EVENT rest;
    rest.type = PLAT_EV_MOTION;
    rest.x = member(a).x1 + 5, rest.y = member(a).y1 + 5;
    plat_events_post(QVEFrameHandle(), &rest);
    Define_Call_Allways_Function(click_when_the_box_shows);
    Activate_Call_Allways_Function(1);
    int code = Edit_Prop_Sheet();
    Activate_Call_Allways_Function(0);
    EXPECT_EQ(g_click_step, 2) << "the comment box never showed";
    EXPECT_EQ(code, 7);
}

TEST_F(SheetFaces, CommentBoxPartlyOffTheScreenIsTakenBackToo) {
    // A comment wider than the base is pushed left past the screen's edge:
    // the part on the screen is saved and given back.
    Set_Prop_Sheet_Screen_Base(0, 0, 300, 700);
    ASSERT_EQ(Define_Prop_Sheet(10, 10, 290, 690, 0, 0, nullptr, 2, 0), 0);
    int b = Add_Single_Button_to_PS(200, 600, 1, 1, "Breit", nullptr);
    static const std::string wide(60, 'W');
    Set_Comment_to_Button_PS(b, wide.c_str());
    Activate_Prop_Sheet();
    EXPECT_EQ(show_comment(b, 205, 605, 0, 600, 299, 699), "");
    ASSERT_FALSE(g_shown.empty());
    EXPECT_EQ(g_shown[(640 - 600) * 300 + 0], sheet_px(2)); // the box reaches column 0
}

TEST_F(SheetFaces, FunnyLinesAndAreas) {
    Draw_Funny_Line_to_PS(1, 10, 50, 200, 50);
    EXPECT_TRUE(all(10, 50, 200, 50, sheet_px(3)));
    EXPECT_TRUE(all(10, 51, 200, 51, sheet_px(2)));
    EXPECT_TRUE(all(10, 49, 200, 49, px(7, 7, 7)));
    EXPECT_TRUE(all(10, 52, 200, 52, px(7, 7, 7)));
    Draw_Funny_Line_to_PS(3, 300, 10, 300, 100);
    EXPECT_EQ(at(299, 50), sheet_px(6));
    EXPECT_EQ(at(300, 50), sheet_px(3));
    EXPECT_EQ(at(301, 50), sheet_px(2));
    EXPECT_EQ(at(302, 50), sheet_px(4));
    Draw_Funny_Line_to_PS(0, 300, 10, 300, 100);
    EXPECT_TRUE(all(299, 10, 302, 100, sheet_px(1)));
    // the sunken area with its fill is the box of an active edit field
    Draw_Funny_Area_to_PS(4, 100, 200, 156, 220, 1);
    std::vector<uint32_t> area = grab(100, 200, 156, 220);
    Draw_Edit_Field(100, 200, "", 5, 1);
    EXPECT_EQ(grab(100, 200, 156, 220), area);
    struct Case {
        int style;
        int outer_tl, outer_br, inner_tl, inner_br; // sheet colours, 0 = untouched
    };
    const Case cases[] = {{0, 1, 1, 1, 1}, {1, 3, 2, 0, 0}, {2, 2, 3, 0, 0},
                          {3, 4, 3, 2, 6}, {5, 2, 3, 3, 2}, {6, 3, 2, 2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        clear(px(7, 7, 7));
        Draw_Funny_Area_to_PS(c.style, 400, 400, 450, 430, 0);
        auto want = [](int k) { return k ? sheet_px(k) : px(7, 7, 7); };
        EXPECT_EQ(at(420, 400), want(c.outer_tl));
        EXPECT_EQ(at(400, 420), want(c.outer_tl));
        EXPECT_EQ(at(420, 430), want(c.outer_br));
        EXPECT_EQ(at(450, 420), want(c.outer_br));
        EXPECT_EQ(at(420, 401), want(c.inner_tl));
        EXPECT_EQ(at(449, 420), want(c.inner_br));
        EXPECT_EQ(at(420, 415), px(7, 7, 7));
    }
    clear(px(7, 7, 7));
    Draw_Funny_Area_to_PS(-int(rgb(9, 8, 7)), 400, 400, 450, 430, 1);
    EXPECT_EQ(at(420, 400), px(9, 8, 7));
    EXPECT_EQ(at(449, 420), px(9, 8, 7));
    EXPECT_EQ(at(448, 420), sheet_px(8));
}

TEST_F(SheetFaces, FunnyTexts) {
    Draw_Funny_Text_to_PS(100, 100, "Abc", 0, 1);
    EXPECT_GT(count(100, 90, 130, 105, sheet_px(6)), 10);
    Draw_Funny_Text_to_PS(100, 200, "Abc", 2, 2);
    // font 2 character by character, 6 pixels apart
    EXPECT_GT(count(100, 190, 120, 205, px(1, 2, 3)), 10);
    EXPECT_EQ(count(121, 190, 140, 205, px(1, 2, 3)), 0);
    Draw_Aligned_Funny_Text_to_PS(300, 300, "Abc", 0, 0, 0x40 | 4);
    EXPECT_GT(count(270, 290, 300, 305, sheet_px(2)), 10);
    EXPECT_EQ(count(301, 290, 340, 305, sheet_px(2)), 0);
}

TEST_F(SheetFaces, StopWatch) {
    Init_Stop_Watch_PS(0.2);
    EXPECT_EQ(Expired_Stop_Watch_PS(), 0);
    plat_sleep_ms(300);
    EXPECT_EQ(Expired_Stop_Watch_PS(), 1);
}

TEST_F(SheetFaces, MouseLayoutAreasNumberedAndFreed) {
    ASSERT_EQ(Define_Prop_Sheet(50, 50, 600, 400, 0, 0, nullptr, 1, 0), 0);
    PS_Area_Counter = 1; // as in a fresh process
    SPEC_MOUSE_LAYOUT_AREA* a = Create_SpecMouseLayout_Area_PS(1, 1, 2, 2, 1, 1);
    SPEC_MOUSE_LAYOUT_AREA* b = Create_SpecMouseLayout_Area_PS(1, 1, 2, 2, 1, 0);
    SPEC_MOUSE_LAYOUT_AREA* c = Create_SpecMouseLayout_Area_PS(1, 1, 2, 2, 1, 1);
    EXPECT_EQ(a->frame, 1);
    EXPECT_EQ(b->frame, 0);
    EXPECT_EQ(c->frame, 2);
    EXPECT_EQ(sheet().mouse_areas, a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(c->prev, b);
    // an area of another sheet stays where it is
    ASSERT_EQ(Define_Prop_Sheet(100, 100, 200, 200, 0, 0, nullptr, 1, 0), 0);
    SPEC_MOUSE_LAYOUT_AREA* other = Create_SpecMouseLayout_Area_PS(1, 1, 2, 2, 1, 0);
    Free_SpecMouseLayout_Area_PS(b);
    EXPECT_EQ(sheet().mouse_areas, other);
    Undefine_Prop_Sheet();
    EXPECT_EQ(a->next, b);
    Free_SpecMouseLayout_Area_PS(b);
    EXPECT_EQ(a->next, c);
    EXPECT_EQ(c->prev, a);
    Free_SpecMouseLayout_Area_PS(a);
    EXPECT_EQ(sheet().mouse_areas, c);
    EXPECT_EQ(c->prev, nullptr);
    Free_SpecMouseLayout_Area_PS(nullptr);
    EXPECT_EQ(Set_SpecMouseLayout_ClipRect(0, 0, 100, 90), 90);
    EXPECT_EQ(PS_Area_Clip, 1);
    PS_Area_Clip = 0;
}

TEST_F(SheetFaces, FrameFlashOnlyForFramedSheets) {
    Set_NoFrameFlag_to_Next_PropSheet();
    ASSERT_EQ(Define_Prop_Sheet(50, 50, 600, 400, 0, 0, nullptr, 1, 0), 0);
    std::vector<uint32_t> before = grab(40, 40, 610, 410);
    Flash_Prop_Sheet_Frame();
    EXPECT_EQ(grab(40, 40, 610, 410), before);
}

} // namespace
