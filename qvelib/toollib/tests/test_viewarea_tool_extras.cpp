// The tool programs' item extras on the one view-area engine: the font
// rules, the content growth, the last-item modifiers, activity, scrolling
// to fractions and bad slots.
#include "viewarea_test_util.h"

#include <cstring>

namespace test_viewarea_tool_extras {

// Adds items to a fresh area and then reads the engine's own records in Scrollable_View_Areas,
// indexed by the slot number that Create_View_Area returns; last is the item just added. The
// fixture defines a sheet before each test and releases all areas after it, so a test may leave
// its areas open. g_changes and count_change supply the callback whose address one test looks for
// on an item.
int g_changes = 0;
void count_change(intptr_t) { ++g_changes; }

using ToolExtras = ViewAreaTest;

// The 0x10000 bit becomes style 1 in both kinds of item, but 0x11003 on a field is stored as font
// 3, while 0x11000 on a radio button keeps 0x1000 as its font.
TEST_F(ToolExtras, FieldsAndRadioButtonsTakeTheFontRules) {
    int s = Create_View_Area(0, 0, 400, 300, 0, 0);
    char text[] = "Stahlbeton C30/37        "; // 25 characters
    int on = 1, choice = 0;
    double value = 2.5;
    Add_Text_Field_to_View_Area(s, 20, 30, text, 0x11003, 0, &on);
    VIEW_AREA_ITEM* field = Scrollable_View_Areas[s].last;
    EXPECT_EQ(field->type, VA_TEXT_FIELD);
    EXPECT_EQ(field->field_length, 25);
    EXPECT_EQ(field->text, text); // the caller's buffer, edited in place
    EXPECT_EQ(field->font, 3);    // 0x10000 and 0x1000 gone
    EXPECT_EQ(field->style, 1);
    // Measured in font 3, the font the field ended up with, because the content must reach from
    // the field's left edge at 20 over its text and 10 further.
    int w = Text_Width_in_Font(text, 3);
    EXPECT_EQ(Scrollable_View_Areas[s].content_width, 20 + w + 10);
    Add_Number_Field_to_View_Area(s, 20, 60, &value, "%6.2f", 0x11003, 0, &on);
    EXPECT_EQ(Scrollable_View_Areas[s].last->font, 3);
    EXPECT_EQ(Scrollable_View_Areas[s].last->field_length, 6);
    Add_Radio_Button_to_View_Area(s, 20, 90, "fett", 0x11000, 0, 1, &choice, &on);
    VIEW_AREA_ITEM* radio = Scrollable_View_Areas[s].last;
    EXPECT_EQ(radio->type, VA_CHOICE);
    EXPECT_EQ(radio->font, 0x1000); // bold in font 4096's family
    EXPECT_EQ(radio->style, 1);
    EXPECT_EQ(radio->value, 1);
    EXPECT_EQ(radio->target, &choice);
    Add_Radio_Button_to_View_Area(s, 20, 120, nullptr, 0x1000, 0, 2, &choice, &on);
    EXPECT_EQ(Scrollable_View_Areas[s].last->text, nullptr);
    draw(s); // a button without text draws
    // The content only grows: a wide rectangle first, then a short field.
    int t = Create_View_Area(0, 0, 400, 300, 0, 0);
    Add_Rect_to_View_Area(t, 0, 0, 900, 50, 0);
    Add_Text_Field_to_View_Area(t, 20, 30, text, 0x1003, 0, &on);
    EXPECT_EQ(Scrollable_View_Areas[t].content_width, 900);
    EXPECT_EQ(Scrollable_View_Areas[t].content_height, 50);
}

// Each modifier is tried on a wrong item first: a text ignores Fix_Last_Bitmap_of_View_Area and a
// text field ignores the change callback, while the bitmap and the radio button take them.
TEST_F(ToolExtras, ModifiersOfTheLastItemAskForItsType) {
    int s = Create_View_Area(0, 0, 400, 300, 0, 0);
    int on = 1, choice = 0, picture = 7;
    char text[] = "abc";
    Add_Text_to_View_Area(s, 10, 10, "Text", 0x1003, 0, 0);
    Fix_Last_Bitmap_of_View_Area(s);
    EXPECT_EQ(Scrollable_View_Areas[s].last->fixed, 0);
    Add_Bitmap_to_View_Area(s, "bild.bmp", 10, 20, 50, 60, 0xFFFFFF);
    EXPECT_EQ(Scrollable_View_Areas[s].content_width, 60);
    EXPECT_EQ(Scrollable_View_Areas[s].content_height, 70);
    Fix_Last_Bitmap_of_View_Area(s);
    EXPECT_EQ(Scrollable_View_Areas[s].last->fixed, 1);
    Add_Text_Field_to_View_Area(s, 10, 80, text, 0x1003, 0, &on);
    Set_Last_Item_Change_Callback(s, count_change);
    EXPECT_EQ(Scrollable_View_Areas[s].last->change, nullptr);
    Add_Radio_Button_to_View_Area(s, 10, 100, "a", 0x1003, 0, 1, &choice, &on);
    Set_Last_Item_Change_Callback(s, count_change);
    EXPECT_EQ(Scrollable_View_Areas[s].last->change, count_change);
    Add_Picture_List_to_View_Area(s, 10, 120, "linien.bmp", 40, 16, 3, 0, &picture, &on);
    EXPECT_EQ(picture, 0); // outside 0 .. 2
    EXPECT_EQ(Scrollable_View_Areas[s].last->type, VA_PICTURE_SELECTOR);
    EXPECT_EQ(Scrollable_View_Areas[s].content_width, 10 + 40 + 31);
}

// A fraction is taken of the scrollable rest, not of the whole content: 0.5 gives 350 of 700
// across and 400 of 800 down. A value of 2.0 counts as 1, and -1 leaves that axis where it was.
TEST_F(ToolExtras, FractionsScrollEachAxisWithItsSlider) {
    struct Case {
        double fx, fy;
        int sx, sy; // from 10, 10 on a canvas 1000 x 1000 in 317 x 217 (700 x 800 to scroll)
    } cases[] = {{2.0, 2.0, 700, 800}, {-1, 0.5, 10, 400}, {0.5, -1, 350, 10}};
    for (const Case& c : cases) {
        int s = Create_View_Area(0, 0, 317, 217, 1, 1);
        Add_Rect_to_View_Area(s, 0, 0, 1000, 1000, 0);
        // Starting at 10 and not at 0 lets an axis that was left alone be told from one that was
        // reset.
        Scrollable_View_Areas[s].scroll_x = Scrollable_View_Areas[s].scroll_y = 10;
        Scroll_View_Area_To_Fraction(s, c.fx, c.fy);
        EXPECT_EQ(Scrollable_View_Areas[s].scroll_x, c.sx) << c.fx;
        EXPECT_EQ(Scrollable_View_Areas[s].scroll_y, c.sy) << c.fy;
        Remove_View_Area(s);
    }
    // Content smaller than the visible size: 0.
    int s = Create_View_Area(0, 0, 317, 217, 1, 1);
    Add_Rect_to_View_Area(s, 0, 0, 100, 100, 0);
    Scrollable_View_Areas[s].scroll_y = 10;
    Scroll_View_Area_To_Fraction(s, 1.0, 1.0);
    EXPECT_EQ(Scrollable_View_Areas[s].scroll_y, 0);
}

TEST_F(ToolExtras, ActivitySetTwiceChangesTheSheetOnce) {
    int s = Create_View_Area(0, 0, 317, 217, 0, 1);
    Activate_Prop_Sheet();
    Update_View_Area(s);
    int member = Scrollable_View_Areas[s].member;
    Set_View_Area_Activity(s, 0);
    EXPECT_EQ(ActivState_of_Button_PS(member), 0);
    // The sheet is switched back behind the area's back: a second call with
    // the same state leaves the sheet alone.
    Change_Activity_PS(member, 1);
    // The area compares with the state it was last given, which is 0, and not with the sheet's 1.
    Set_View_Area_Activity(s, 0);
    EXPECT_EQ(ActivState_of_Button_PS(member), 1);
    Set_View_Area_Activity(s, 1);
    EXPECT_EQ(ActivState_of_Button_PS(member), 1);
}

TEST_F(ToolExtras, BadAndFreeSlotsAreLeftAlone) {
    int freed = Create_View_Area(0, 0, 100, 100, 1, 1);
    Remove_View_Area(freed);
    char text[] = "abc";
    double value = 1;
    int target = 5, on = 1;
    for (int slot : {-1, 20, freed}) {
        SCOPED_TRACE(slot);
        Add_Text_Field_to_View_Area(slot, 1, 1, text, 0, 0, &on);
        Add_Number_Field_to_View_Area(slot, 1, 1, &value, "%g", 0, 0, &on);
        Add_Radio_Button_to_View_Area(slot, 1, 1, "x", 0, 0, 1, &target, &on);
        Add_Bitmap_to_View_Area(slot, "b.bmp", 1, 1, 2, 2, 0);
        Fix_Last_Bitmap_of_View_Area(slot);
        Add_Picture_List_to_View_Area(slot, 1, 1, "p.bmp", 4, 4, 2, 0, &target, &on);
        Scroll_View_Area_To_Fraction(slot, 1, 1);
        Set_View_Area_Activity(slot, 0);
    }
    // With two pictures 5 is out of range, and an accepted picture list would have set it to 0, so
    // the unchanged 5 shows that the call stopped before touching the caller's variable.
    EXPECT_EQ(target, 5);
    EXPECT_EQ(Scrollable_View_Areas[freed].first, nullptr);
    EXPECT_EQ(Scrollable_View_Areas[freed].member, VIEW_AREA_FREE);
}

} // namespace test_viewarea_tool_extras
