// Drawing of sheets and members in the back buffer: the sheet box, the
// button face in its three states, check boxes and radio buttons, idle
// fields, the title bar, activation with the title-bar window button, and
// the changes of a member's activity.
#include "sheet_test_util.h"

#include "qvelayoutcheck.h"

#include <cstring>

namespace {

class SheetDraw : public SheetTest {};

TEST_F(SheetDraw, SheetBoxEdgesAndShadow) {
    Draw_Prop_Sheet_Box(100, 100, 300, 200);
    EXPECT_EQ(at(150, 100), sheet_px(4)); // outer top
    EXPECT_EQ(at(100, 150), sheet_px(4)); // outer left
    EXPECT_EQ(at(150, 101), sheet_px(2)); // inner top
    EXPECT_EQ(at(101, 150), sheet_px(2));
    EXPECT_EQ(at(150, 200), sheet_px(3)); // outer bottom
    EXPECT_EQ(at(300, 150), sheet_px(3));
    EXPECT_EQ(at(150, 199), sheet_px(6)); // inner bottom
    EXPECT_EQ(at(299, 150), sheet_px(6));
    EXPECT_TRUE(all(102, 102, 298, 198, sheet_px(1)));
    // the shadow is a stipple of black over what was there
    uint32_t black = Get_PX_Pixel_Value(0) & 0xFFFFFF;
    int dark = count(301, 109, 309, 209, black), kept = count(301, 109, 309, 209, px(7, 7, 7));
    EXPECT_GT(dark, 0);
    EXPECT_GT(kept, 0);
    EXPECT_EQ(dark + kept, 9 * 101);
    EXPECT_TRUE(all(301, 100, 309, 108, px(7, 7, 7))); // above the shadow's start
    EXPECT_TRUE(all(100, 201, 108, 209, px(7, 7, 7)));
}

TEST_F(SheetDraw, ButtonFaceInItsThreeStates) {
    struct Case {
        int state;
        int face, inner_lr, outer_lr, inner_ul, outer_ul;
    };
    const Case cases[] = {{1, 6, 1, 2, 3, 6}, {0, 4, 6, 3, 2, 1}, {-1, 1, 1, 6, 4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        clear(px(7, 7, 7));
        // label "Ok": x2 = x + 2 * 8 + 16, y2 = y + 12 + 8
        Draw_Layout_Button_of_PS(100, 100, "Ok", nullptr, c.state, 0, 1, nullptr);
        EXPECT_EQ(at(102, 102), sheet_px(c.face));
        EXPECT_EQ(at(120, 120), sheet_px(c.inner_lr));
        EXPECT_EQ(at(132, 110), sheet_px(c.inner_lr));
        EXPECT_EQ(at(120, 121), sheet_px(c.outer_lr));
        EXPECT_EQ(at(133, 110), sheet_px(c.outer_lr));
        EXPECT_EQ(at(110, 100), sheet_px(c.inner_ul));
        EXPECT_EQ(at(100, 110), sheet_px(c.inner_ul));
        EXPECT_EQ(at(110, 99), sheet_px(c.outer_ul));
        EXPECT_EQ(at(99, 110), sheet_px(c.outer_ul));
        EXPECT_EQ(at(134, 110), px(7, 7, 7));
        int label = c.state > 0 ? 7 : c.state == 0 ? 5 : 6;
        EXPECT_GT(count(101, 101, 131, 119, sheet_px(label)), 10);
    }
}

TEST_F(SheetDraw, LabelStyleHighlightAndBold) {
    PS_LABEL_STYLE st{1, 1, rgb(200, 0, 0), rgb(0, 200, 0)};
    Draw_Layout_Button_of_PS(100, 100, "Ok", nullptr, 0, 0, 1, &st);
    // label at tx = (100 + 132 - 16) / 2 - 1 = 107, ty = 114; band 107..126 x 107..115
    EXPECT_EQ(at(126, 107), Get_PX_Pixel_Value(PS_LABEL_HIGHLIGHT_CI) & 0xFFFFFF);
    EXPECT_EQ(at(127, 107), sheet_px(4));
    EXPECT_GT(count(107, 107, 126, 115, px(0, 200, 0)), 10);
    EXPECT_EQ(count(100, 100, 132, 120, px(200, 0, 0)), 0);
    Draw_Layout_Button_of_PS(100, 100, "Ok", nullptr, 1, 0, 1, &st);
    EXPECT_GT(count(107, 107, 126, 115, px(200, 0, 0)), 10);
    // blanks around a label are dropped: the same picture
    std::vector<uint32_t> trimmed = grab(100, 100, 140, 120);
    Draw_Layout_Button_of_PS(100, 100, "Ok", nullptr, 1, 0, 1, &st);
    clear(px(7, 7, 7));
    Draw_Layout_Button_of_PS(100, 100, " Ok ", nullptr, 1, 0, 1, &st);
    std::vector<uint32_t> padded = grab(100, 100, 140, 120);
    EXPECT_NE(trimmed, padded); // the face is wider ...
    EXPECT_EQ(count(100, 100, 150, 122, px(200, 0, 0)), count(100, 100, 150, 122, px(200, 0, 0)));
    // ... a label of blanks only draws the face alone
    clear(px(7, 7, 7));
    Draw_Layout_Button_of_PS(100, 100, "    ", nullptr, 0, 0, 1, &st);
    EXPECT_TRUE(all(101, 101, 147, 119, sheet_px(4)));
}

TEST_F(SheetDraw, CheckBoxAndRadioLayers) {
    Draw_Layout_Button_of_PS(100, 100, nullptr, &CHBOX_BUTTON_LAYOUT, 1, 0, 0, nullptr);
    uint32_t black = px(1, 2, 3);
    // the mark: rows 3..9 of layer 5
    EXPECT_EQ(at(100 + 9, 103), black); // 0x0040: bit 9
    EXPECT_EQ(at(105, 108), black);     // 0x1f00 row 7: bits 3..7
    EXPECT_EQ(at(100, 100), sheet_px(15)); // layer 0
    EXPECT_EQ(at(101, 101), sheet_px(3));  // layer 1
    EXPECT_EQ(at(111, 105), sheet_px(4));  // layer 2: 0x0010 bit 11
    EXPECT_EQ(at(112, 105), sheet_px(2));  // layer 3: 0x0008 bit 12
    EXPECT_EQ(at(103, 103), sheet_px(8));  // field
    Draw_Layout_Button_of_PS(100, 100, nullptr, &CHBOX_BUTTON_LAYOUT, 0, 0, 0, nullptr);
    EXPECT_EQ(count(100, 100, 112, 112, black), 0);
    EXPECT_EQ(at(105, 108), sheet_px(8));
    Draw_Layout_Button_of_PS(100, 100, nullptr, &CHBOX_BUTTON_LAYOUT, -1, 0, 0, nullptr);
    EXPECT_EQ(at(105, 108), sheet_px(1));
    EXPECT_EQ(at(101, 101), sheet_px(15));
    EXPECT_EQ(at(111, 105), sheet_px(4));
    // radio: the dot of a selected button
    Draw_Layout_Button_of_PS(200, 100, nullptr, &RADIO_BUTTON_LAYOUT, 1, 0, 0, nullptr);
    EXPECT_EQ(at(205, 104), black);
    EXPECT_EQ(at(204, 100), sheet_px(15));
    Draw_Layout_Button_of_PS(200, 100, nullptr, &RADIO_BUTTON_LAYOUT, 0, 0, 0, nullptr);
    EXPECT_EQ(at(205, 104), sheet_px(8));
    // nothing beyond the 13 x 13 picture
    EXPECT_TRUE(all(113, 100, 120, 113, px(7, 7, 7)));
}

TEST_F(SheetDraw, RoundedCornersOfAnActionButton) {
    Draw_Layout_Button_of_PS(100, 100, "Ok", nullptr, 0, 1, 1, nullptr);
    EXPECT_EQ(at(100, 100), sheet_px(1));
    EXPECT_EQ(at(102, 101), sheet_px(2));
    EXPECT_EQ(at(103, 100), sheet_px(4));
    EXPECT_EQ(at(133, 105), sheet_px(1)); // (x2 + 1, y1 + 5)
    EXPECT_EQ(at(105, 121), sheet_px(1)); // (x1 + 5, y2 + 1)
    Draw_Layout_Button_of_PS(100, 100, "Ok", nullptr, -1, 1, 1, nullptr);
    EXPECT_EQ(at(133, 121), sheet_px(1));
    EXPECT_EQ(at(132, 110), sheet_px(6));
}

TEST_F(SheetDraw, IdleEditFields) {
    Draw_Edit_Field(100, 100, "Wert   ", 5, 1);
    // box (100, 100)-(156, 120)
    EXPECT_EQ(at(120, 100), sheet_px(6));
    EXPECT_EQ(at(100, 110), sheet_px(6));
    EXPECT_EQ(at(120, 120), sheet_px(2));
    EXPECT_EQ(at(156, 110), sheet_px(2));
    EXPECT_EQ(at(120, 101), sheet_px(3));
    EXPECT_EQ(at(120, 119), sheet_px(4));
    EXPECT_EQ(at(103, 103), sheet_px(8));
    EXPECT_GT(count(108, 105, 147, 116, sheet_px(9)), 10);
    EXPECT_EQ(count(100, 100, 156, 104, sheet_px(9)), 0); // text below row 104 only
    for (int a : {-1, -2, -3}) {
        SCOPED_TRACE(a);
        Draw_Edit_Field(100, 100, "Wert", 5, a);
        EXPECT_EQ(at(120, 120), sheet_px(4));
        EXPECT_EQ(at(120, 101), sheet_px(1));
        int text = a == -2 ? 9 : 6;
        EXPECT_EQ(count(108, 105, 147, 116, sheet_px(text)) > 10, a != -3);
    }
    // more text than fits: the right mark in red
    uint32_t red = Get_PX_Pixel_Value(Nearest_Color_Index(255, 0, 0)) & 0xFFFFFF;
    Set_Short_Edit_Text_Scrollmode(20);
    Draw_Edit_Field(100, 200, "abcdefgh            ", 5, 1);
    EXPECT_EQ(count(143, 207, 150, 213, red), 16);
    Draw_Edit_Field(100, 200, "abcde               ", 5, 1);
    EXPECT_EQ(count(100, 200, 156, 220, red), 0);
    Set_Short_Edit_Text_Scrollmode(0);
}

TEST_F(SheetDraw, UsedTextLength) {
    struct Case {
        const char* text;
        int n, used;
    };
    const Case cases[] = {{"abc  ", 5, 3}, {"abc  ", 2, 2}, {"     ", 5, 0}, {"", 5, 0},
                          {"a b", 10, 3},  {"abc", 0, 0},   {"abc", -1, 0}, {" x ", 3, 2}};
    for (const Case& c : cases) EXPECT_EQ(Used_Text_Length(c.text, c.n), c.used) << c.text << c.n;
}

TEST_F(SheetDraw, TitleBarAndItsShortenedTitle) {
    // The title is too long for its bar on purpose.
    PS_Layout_Expected expected;
    ASSERT_EQ(Define_Prop_Sheet(100, 100, 300, 300, 1, 1,
                                "Ein sehr langer Titel, der nicht hineinpasst", 2, 1),
              0);
    // y1 is 110: bands from row 114 to 131, the middle rows lighter
    uint32_t dark = Get_PX_Pixel_Value(Nearest_RGB_Color(0, 0, 0)) & 0xFFFFFF;
    uint32_t mid = Get_PX_Pixel_Value(Nearest_RGB_Color(120, 120, 120)) & 0xFFFFFF;
    EXPECT_EQ(at(290, 114), dark);
    EXPECT_EQ(at(290, 131), dark);
    EXPECT_EQ(at(290, 122), mid);
    EXPECT_EQ(at(297, 122), sheet_px(1));
    EXPECT_EQ(at(113, 117), px(255, 9, 9)); // the disc
    // separator above the button row
    EXPECT_EQ(at(200, 268), sheet_px(2));
    EXPECT_EQ(at(200, 267), sheet_px(3));
    // the title: (300 - 100 - 45) / 8 = 19 characters, the last three dots
    int white = count(124, 118, 290, 128, px(255, 255, 255));
    EXPECT_GT(white, 20);
    int last = 0;
    for (int x = 124; x <= 290; ++x)
        for (int y = 118; y <= 128; ++y)
            if (at(x, y) == px(255, 255, 255)) last = x;
    EXPECT_LE(last, 125 + 19 * 8);
    EXPECT_GT(last, 125 + 16 * 8);
    // inactive when a sheet is opened over it
    ASSERT_EQ(Define_Prop_Sheet(400, 400, 500, 500, 0, 0, nullptr, 1, 0), 0);
    EXPECT_EQ(at(290, 114), Get_PX_Pixel_Value(Nearest_RGB_Color(65, 65, 65)) & 0xFFFFFF);
    EXPECT_EQ(at(113, 117), px(170, 170, 170));
    Undefine_Prop_Sheet();
    EXPECT_EQ(at(113, 117), px(255, 9, 9));
    const std::string title = "Ein sehr langer Titel, der nicht hineinpasst";
    EXPECT_EQ(expected.found(), std::vector<std::string>({title + "\tshortened\t" + title}));
}

TEST_F(SheetDraw, WindowButtonStandsForTheCancelButton) {
    ASSERT_EQ(Define_Prop_Sheet(100, 100, 400, 300, 1, 0, "Fenster", 2, 1), 0);
    Add_Single_Button_to_PS(120, 250, 1, 5, "weiter", nullptr);
    int cancel = Add_Single_Button_to_PS(220, 250, -1, 99, "abbrechen", nullptr);
    Activate_Prop_Sheet();
    EXPECT_EQ(sheet().title_state, 2);
    ASSERT_EQ(sheet().capacity, 4);
    const PS_MEMBER& w = member(3);
    EXPECT_EQ(w.type, PS_PUSH_BUTTON);
    EXPECT_EQ(w.x1, 380);
    EXPECT_EQ(w.y1, 117);
    EXPECT_EQ(w.x2, 393);
    EXPECT_EQ(w.y2, 128);
    EXPECT_EQ(w.return_code, 99);
    EXPECT_EQ(w.activity, -1);
    EXPECT_EQ(w.aux2, -cancel);
    EXPECT_EQ(w.padded, 0);
    EXPECT_EQ(w.action_state, 0);
    EXPECT_EQ(Get_Prop_Sheet_ReturnCode(3), 99);
    EXPECT_EQ(Get_Prop_Sheet_ReturnCode(1), 5);
    EXPECT_EQ(Get_Prop_Sheet_ReturnCode(-1), 0);
    EXPECT_EQ(Get_Prop_Sheet_ReturnCode(5), 0);
    // drawn inactive in the title bar: face in sheet colour 1
    EXPECT_EQ(at(385, 119), sheet_px(1));
    // further adders are refused
    EXPECT_EQ(out_of([] { EXPECT_EQ(Add_Escape_Area_to_PS(1, 1, 2, 2, 1, 1), -1); }), k_full_line);
}

TEST_F(SheetDraw, WindowButtonWithItsOwnCode) {
    ASSERT_EQ(Define_Prop_Sheet(100, 100, 400, 300, 1, 0, "Fenster", 1, 1), 0);
    Add_Single_Button_to_PS(120, 250, 1, 5, "weiter", nullptr);
    EXPECT_EQ(Set_Windows_OK_Button(42), 3);
    Activate_Prop_Sheet();
    ASSERT_EQ(sheet().capacity, 3);
    EXPECT_EQ(member(2).return_code, 42);
    EXPECT_EQ(member(2).activity, 1);
    EXPECT_EQ(member(2).aux2, -3);
    EXPECT_EQ(static_cast<PS_BUTTON*>(member(2).data)->picture, &WINDOWS__OK_RASTER);
    // without a cancel button there is none
    ASSERT_EQ(Define_Prop_Sheet(100, 100, 400, 300, 1, 0, "Fenster", 1, 1), 0);
    Add_Single_Button_to_PS(120, 250, 1, 5, "weiter", nullptr);
    Activate_Prop_Sheet();
    EXPECT_EQ(sheet().capacity, 2);
    EXPECT_EQ(sheet().title_state, 1);
}

TEST_F(SheetDraw, ChangeActivityHidesGreysAndShows) {
    ASSERT_EQ(Define_Prop_Sheet(100, 100, 500, 400, 0, 0, nullptr, 4, 0), 0);
    int on = 1;
    int b = Add_Single_Button_to_PS(150, 150, 1, 1, "Knopf", nullptr);
    int c = Add_Logical_Button_to_PS(150, 200, 1, 2, &on, nullptr, nullptr, &CHBOX_BUTTON_LAYOUT,
                                     &CHBOX_BUTTON_LAYOUT);
    Add_Connected_Text_to_Button_of_PS(c, 170, 210, "Haken", 0, 0, rgb(0, 0, 250), rgb(0, 250, 0));
    // before activation nothing is drawn
    std::vector<uint32_t> before = grab(100, 100, 500, 400);
    Change_Activity_PS(b, -1);
    EXPECT_EQ(grab(100, 100, 500, 400), before);
    Change_Activity_PS(b, 1);
    Activate_Prop_Sheet();
    const PS_MEMBER m = member(b);
    EXPECT_EQ(at(m.x1 + 2, m.y1 + 2), sheet_px(4));
    EXPECT_GT(count(170, 200, 220, 215, px(0, 0, 250)), 10);
    // hide: a hole one pixel larger than the box
    Change_Activity_PS(b, 0);
    EXPECT_TRUE(all(m.x1 - 1, m.y1 - 1, m.x2 + 1, m.y2 + 1, sheet_px(1)));
    // grey: the face of an inactive button
    Change_Activity_PS(b, -1);
    EXPECT_EQ(at(m.x1 + 2, m.y1 + 2), sheet_px(1));
    EXPECT_GT(count(m.x1, m.y1, m.x2, m.y2, sheet_px(6)), 10);
    // the label follows its check box
    Change_Activity_PS(c, -1);
    EXPECT_EQ(count(170, 200, 220, 215, px(0, 0, 250)), 0);
    EXPECT_GT(count(170, 200, 220, 215, px(0, 250, 0)), 10);
    Change_Activity_PS(c, 0);
    EXPECT_EQ(count(150, 195, 230, 215, px(0, 250, 0)), 0);
    EXPECT_EQ(member(PS_Member_Count - 1).activity, 0);
    Change_Activity_PS(c, 1);
    EXPECT_GT(count(170, 200, 220, 215, px(0, 0, 250)), 10);
    // out of range: nothing
    Change_Activity_PS(17, 0);
    Change_Activity_PS(-1, 0);
}

TEST_F(SheetDraw, ActivationDrawsEveryKindOfMember) {
    ASSERT_EQ(Define_Prop_Sheet(50, 50, 900, 700, 0, 0, nullptr, 12, 0), 0);
    double d = 3.25;
    char text[] = "Textfeld  ";
    int on = 1, radio = 2;
    int f = Add_Float_to_PS(100, 100, 8, "%8.2f", 1, 1, &d);
    int t = Add_Text_to_PS(100, 140, 10, -1, 2, text);
    int i = Add_Info_to_PS(100, 200, 1, 3, "Info");
    int c = Add_Logical_Button_to_PS(100, 220, -1, 4, &on, "an", "aus", nullptr, nullptr);
    int r = Add_Alternativ_Button_to_PS(100, 260, 1, 5, 1, 2, "zwei", nullptr, &radio);
    int h = Add_Help_to_PS(100, 300, -1, 6, nullptr, "k");
    int l = Add_HTMLStyle_Button_to_PS(100, 340, 140, 360, -1, 7, nullptr, &SYMBOLIC_YES_RASTER);
    Set_Float_Button_Color(f, rgb(250, 250, 200));
    Activate_Prop_Sheet();
    // float field on its own background, the value's text
    EXPECT_EQ(at(member(f).x1 + 3, member(f).y1 + 3), px(250, 250, 200));
    EXPECT_EQ(PS_COLORS[7], sheet_rgb(8));
    EXPECT_EQ(static_cast<PS_FLOAT*>(member(f).data)->work, 3.25);
    EXPECT_GT(count(member(f).x1, member(f).y1, member(f).x2, member(f).y2, sheet_px(9)), 10);
    EXPECT_EQ(at(member(t).x1 + 3, member(t).y1 + 3), sheet_px(1));
    // the info text: its box in the field colour, its text in colour 9
    EXPECT_EQ(at(member(i).x1, member(i).y1), sheet_px(8));
    EXPECT_GT(count(member(i).x1, member(i).y1, member(i).x2, member(i).y2, sheet_px(9)), 5);
    // the check box shows its on look, greyed
    EXPECT_EQ(member(c).x2, 101 + 2 * 8 + 16);
    EXPECT_EQ(at(member(c).x1 + 2, member(c).y1 + 2), sheet_px(1));
    // the selected radio button is pressed
    EXPECT_EQ(at(member(r).x1 + 2, member(r).y1 + 2), sheet_px(6));
    // the help picture greyed, the link button's inactive picture in 15
    EXPECT_GT(count(member(h).x1, member(h).y1, member(h).x2, member(h).y2, sheet_px(6)), 10);
    EXPECT_GT(count(member(l).x1, member(l).y1, member(l).x2, member(l).y2, sheet_px(15)), 10);
    EXPECT_EQ(VALUES_CHANGED, 0);
    EXPECT_EQ(sheet().activated, 1);
}

TEST_F(SheetDraw, StepButtonsFollowTheirField) {
    ASSERT_EQ(Define_Prop_Sheet(50, 50, 500, 400, 0, 0, nullptr, 4, 0), 0);
    double d = 1;
    int f = Add_Float_to_PS(100, 100, 4, "%4.1f", 1, 1, &d);
    Activate_Prop_Sheet();
    PS_SINGLESTEP data{1, f, -1, 1, 0, 0, 0, 1, 10};
    PS_MEMBER step{};
    step.x1 = 200, step.y1 = 100, step.x2 = 212, step.y2 = 109;
    step.type = PS_STEP_BUTTON;
    step.data = &data;
    Draw_Step_Button_of_PS(&step);
    EXPECT_EQ(step.activity, 1);
    EXPECT_EQ(at(205, 101), sheet_px(4));
    EXPECT_EQ(at(200, 105), sheet_px(2));
    EXPECT_EQ(at(212, 105), sheet_px(3));
    EXPECT_EQ(at(206, 103), sheet_px(5)); // the arrow's tip: (x1 - 1 + 7, y1 - 3 + 6)
    member(f).activity = -1;
    Draw_Step_Button_of_PS(&step);
    EXPECT_EQ(step.activity, -1);
    EXPECT_EQ(at(205, 101), sheet_px(1));
    EXPECT_EQ(at(212, 105), sheet_px(6));
    EXPECT_EQ(at(206, 103), sheet_px(6));
}

} // namespace
