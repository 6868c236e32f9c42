// View areas: slots, items and the growth of the canvas, short keys, layout
// and scrolling, under both sets of names.
#include "viewarea_test_util.h"

#include "qvereg.h"
#include "qvetext.h"

#include <cstring>
#include <functional>

namespace {
const char kFull[] = "maximale Anzahl Scrollable_View_Areas erreicht\n";

// A scroll offset as the painter passes it: a user item at canvas (0, 0)
// records where it is drawn.
std::vector<int> g_drawn_y;
// The item stands at canvas y 0, so y1 is minus the vertical scroll offset: at offset 95 it is
// drawn at -95.
void record_y(int, int y1, int, int, void*) { g_drawn_y.push_back(y1); }
} // namespace

TEST_F(ViewAreaTest, TwentySlotsThenTheMessageAndAFreedSlotIsTakenAgain) {
    // The same run for both names of the function. The slots are given out in order from 0, so i
    // is also the slot expected.
    for (auto create : {Create_Scrollable_View_Area, Create_View_Area}) {
        for (int i = 0; i < VIEW_AREA_SLOTS; ++i) EXPECT_EQ(create(10, 10, 100, 100, 0, 0), i);
        int got = 0;
        // out_of returns what the call prints. The failed creation gives -1 besides, and reserving
        // a slot fails with the same message.
        EXPECT_EQ(out_of([&] { got = create(10, 10, 100, 100, 0, 0); }), kFull);
        EXPECT_EQ(got, -1);
        EXPECT_EQ(out_of([] { Reserve_Scrollable_View_Area(); }), kFull);
        // A freed slot answers -1 for its colour. As the one free place it is what the next
        // creation must return.
        Remove_View_Area(5);
        EXPECT_EQ(Get_View_Area_Backcolour(5), -1);
        EXPECT_EQ(create(10, 10, 100, 100, 0, 0), 5);
        // The next round needs empty slots and a sheet without the members of this one, so both
        // are torn down and the sheet is defined again.
        Release_All_View_Areas();
        out_of([] { Undefine_Prop_Sheet(); });
        Define_Prop_Sheet(0, 0, 1000, 700, 0, 0, nullptr, 60, 0);
    }
}

TEST_F(ViewAreaTest, BadAndFreeSlotsAreIgnored) {
    int s = Create_Scrollable_View_Area(10, 10, 100, 100, 0, 0);
    Remove_View_Area(s);
    // Below the range, the first index beyond it, and a slot inside it that was just freed.
    for (int slot : {-1, 20, s}) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(Get_View_Area_Background(slot), -1);
        Add_View_Area_Text(slot, 5, 5, "x", 0, 0, 0);
        Add_View_Area_Marker(slot, 1);
        EXPECT_EQ(Append_View_Area_Item(slot), nullptr);
        EXPECT_EQ(Add_Check_Item_to_View_Area(slot, 5, 5, "x", 0, 0, nullptr, nullptr), 0);
        // The preset -7 must still be there: for a bad slot the width is not written, so a caller
        // has to preset its variables.
        int w = -7, h = -7;
        Get_View_Area_Size(slot, &w, &h);
        EXPECT_EQ(w, -7);
    }
    EXPECT_EQ(Scrollable_View_Areas[s].first, nullptr);
}

// The horizontal slider takes its 17 pixels from the height, the vertical one from the width. The
// area is 350 - 50 = 300 wide and 260 - 60 = 200 high, which leaves 283 and 183.
TEST_F(ViewAreaTest, SlidersTakeSeventeenPixels) {
    struct Case {
        int h, v, w, ht;
    } cases[] = {{0, 0, 300, 200}, {1, 0, 300, 183}, {0, 1, 283, 200}, {1, 1, 283, 183}};
    for (const Case& c : cases) {
        int s = Create_View_Area(50, 60, 350, 260, c.h, c.v);
        int w = 0, h = 0;
        Get_View_Area_Visible_Size(s, &w, &h);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.ht);
        EXPECT_EQ(Scrollable_View_Areas[s].hslider != 0, c.h == 1);
        EXPECT_EQ(Scrollable_View_Areas[s].vslider != 0, c.v == 1);
    }
}

// Font 0 is fixed: a text of n characters is 8 n - 1 pixels wide.
TEST_F(ViewAreaTest, ItemsGrowTheCanvas) {
    // The widths in the table below rest on these two: 8 * 7 - 1 = 55 and 8 * 3 - 1 = 23. With
    // another font 0 the test stops here.
    ASSERT_EQ(Text_Width_in_Font("abcdefg", 0), 55);
    ASSERT_EQ(Text_Width_in_Font("abc", 0), 23);
    static int target = 7, enable = 1;
    static SELECTOR_ENTRY entries[5] = {};
    static char buffer[] = "abc";
    static char edit[301] = "x\n";
    static VIEW_AREA_MASK mask = {20, 10, nullptr, 4};
    // w and h are the canvas size after one item. Lines and texts add 10 pixels beyond their end,
    // rectangles and bitmap buttons nothing, edit fields 4. The two hot rectangles differ in
    // height: 20 + 10 = 30 from the upper edge, 80 + 10 = 90 from the lower one. Text turned by
    // 270 adds its 23 pixels to the height, text turned by 90 does not.
    struct Case {
        const char* name;
        std::function<void(int)> add;
        int w, h;
    } cases[] = {
        {"rectangle", [](int s) { Add_Rect_to_View_Area(s, 0, 0, 300, 200, 0); }, 300, 200},
        {"line", [](int s) { Add_Line_to_View_Area(s, 0, 0, 300, 200, 0); }, 310, 210},
        {"line drawn backwards", [](int s) { Add_View_Area_Line(s, 300, 200, 0, 0, 0); }, 310, 210},
        {"text", [](int s) { Add_View_Area_Text(s, 5, 40, "abcdefg", 0, 0, 0); }, 5 + 55 + 10, 50},
        {"right-aligned text", [](int s) { Add_Text_to_View_Area(s, 200, 40, "abcdefg", 0, 0, 1); },
         210, 50},
        {"check item", [](int s) { Add_View_Area_Check_Item(s, 30, 20, "abc", 0, 0, &target, &enable); },
         30 + 23 + 10, 30},
        {"hot rectangle (print manager: upper edge)",
         [](int s) { Add_View_Area_Hot_Rect(s, 10, 20, 100, 80, 1, &target); }, 110, 30},
        {"hot rectangle (tools: lower edge)",
         [](int s) { Add_Hot_Rect_to_View_Area(s, 10, 20, 100, 80, 1, &target); }, 110, 90},
        {"selector of 10 characters",
         [](int s) { Add_View_Area_Selector(s, 20, 30, entries, 0, 10, 5, &target, &enable); },
         20 + 80 + 10, 40},
        {"picture selector",
         [](int s) { Add_View_Area_Picture_Selector(s, 20, 30, "p.bmp", 40, 20, 3, 0, &target, &enable); },
         20 + 40 + 31, 30 + 20 + 16},
        {"bitmap button",
         [](int s) {
             Add_Bitmap_Button_to_View_Area(s, 20, 30, 36, 36, "b.bmp", 0, 0, 0, nullptr, 1,
                                            &target, &enable);
         },
         56, 66},
        {"edit field", [](int s) { Add_Edit_Field_to_View_Area(s, 10, 10, 200, 100, edit, 300, 0, 0, 1, &enable); },
         204, 104},
        {"mask", [](int s) { Add_View_Area_Mask(s, 10, 10, &mask, 0); }, 10 + 19 + 10, 10 + 9 + 10},
        {"text field", [](int s) { Add_View_Area_Text_Field(s, 10, 20, buffer, 0x1000, 0, &enable); },
         10 + 23 + 10, 30},
        {"rotated by 270", [](int s) { Add_View_Area_Rotated_Text(s, 10, 20, "abc", 0, 0, 270); }, 20,
         20 + 23 + 10},
        {"rotated by 90", [](int s) { Add_View_Area_Rotated_Text(s, 10, 20, "abc", 0, 0, 90); }, 20, 30},
        {"marker", [](int s) { Add_View_Area_Marker(s, 3); }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A picture selector sets an index outside its entries to 0, and 7 is outside its three,
        // so the shared target is set again for each case.
        target = 7;
        int s = Create_Scrollable_View_Area(0, 0, 100, 100, 0, 0);
        c.add(s);
        int w = -1, h = -1;
        Get_View_Area_Content_Size(s, &w, &h);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        Delete_Scrollable_View_Area(s);
    }
}

TEST_F(ViewAreaTest, RightAlignedTextStartsItsWidthBeforeX) {
    int s = Create_View_Area(0, 0, 100, 100, 0, 0);
    Add_Text_to_View_Area(s, 200, 40, "abcdefg", 0, 0, 1);
    EXPECT_EQ(Scrollable_View_Areas[s].last->x1, 200 - 55);
    // The result is x plus the text width plus 10: 30 + 23 + 10 = 63. Target and enable may be
    // null.
    EXPECT_EQ(Add_Check_Item_to_View_Area(s, 30, 20, "abc", 0, 0, nullptr, nullptr), 63);
}

TEST_F(ViewAreaTest, FontFlagsGiveTheStyle) {
    // The upper bits of the font choose the style and are then taken off. For texts 0x10000 alone
    // gives 1, with 0x40000 it gives 3, and with 0x20000 it gives 2, also when 0x40000 is set. A
    // check item looks at 0x10000: 0x20003 gives style 0 and stays whole as its font. Number and
    // text fields take off 0x1000 as well.
    struct Case {
        int type, font, style, font_left;
    } cases[] = {
        {VA_TEXT, 0x30002, 2, 2},        {VA_TEXT, 0x50002, 3, 2},       {VA_TEXT, 0x70002, 2, 2},
        {VA_TEXT, 0x10002, 1, 2},        {VA_TEXT, 0x2, 0, 2},           {VA_CHECK, 0x10003, 1, 3},
        {VA_CHECK, 0x20003, 0, 0x20003}, {VA_NUMBER, 0x11002, 1, 2},     {VA_TEXT_FIELD, 0x1000, 0, 0},
    };
    static double d = 1;
    static char buffer[] = "ab";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        int s = Create_Scrollable_View_Area(0, 0, 100, 100, 0, 0);
        if (c.type == VA_TEXT) Add_View_Area_Text(s, 5, 20, "ab", c.font, 0, 0);
        if (c.type == VA_CHECK) Add_View_Area_Check_Item(s, 5, 20, "ab", c.font, 0, nullptr, nullptr);
        if (c.type == VA_NUMBER) Add_View_Area_Number_Field(s, 5, 20, &d, "%4.1f", c.font, 0, nullptr);
        if (c.type == VA_TEXT_FIELD) Add_View_Area_Text_Field(s, 5, 20, buffer, c.font, 0, nullptr);
        EXPECT_EQ(Scrollable_View_Areas[s].last->style, c.style);
        EXPECT_EQ(Scrollable_View_Areas[s].last->font, c.font_left);
        Delete_Scrollable_View_Area(s);
    }
}

TEST_F(ViewAreaTest, SelectorIndexesOutsideTheEntriesBecomeZero) {
    static SELECTOR_ENTRY entries[5] = {};
    for (int index : {7, 5, -1, 0, 3, 4}) {
        int s = Create_View_Area(0, 0, 100, 100, 0, 0);
        // The selectors write the corrected index back through the pointer, so each gets its own
        // copy; with one variable the second would find it already corrected.
        int a = index, b = index;
        Add_Selector_to_View_Area(s, 5, 20, entries, 0, 10, 5, &a, nullptr);
        Add_View_Area_Picture_Selector(s, 5, 20, "p.bmp", 10, 10, 5, 0, &b, nullptr);
        int want = index >= 0 && index < 5 ? index : 0;
        EXPECT_EQ(a, want) << index;
        EXPECT_EQ(b, want) << index;
        Remove_View_Area(s);
    }
}

TEST_F(ViewAreaTest, NumberAndTextFieldLengths) {
    static double d = 123456.0;
    static char buffer[] = "abcdef";
    int s = Create_Scrollable_View_Area(0, 0, 100, 100, 0, 0);
    Add_View_Area_Number_Field(s, 5, 20, &d, "%6.2f", 0, 0, nullptr);
    EXPECT_EQ(Scrollable_View_Areas[s].last->field_length, 6); // "  0.00"
    Add_View_Area_Text_Field(s, 5, 40, buffer, 0, 0, nullptr);
    // The visible length is held to the 6 characters of the text: 20 becomes 6, smaller values
    // stay.
    for (auto [length, want] : {std::pair{3, 3}, {6, 6}, {20, 6}}) {
        Set_Last_Text_Field_Length(s, length);
        EXPECT_EQ(Scrollable_View_Areas[s].last->visible_length, want) << length;
    }
}

TEST_F(ViewAreaTest, ModifiersTouchOnlyTheLastItemOfTheirType) {
    int s = Create_Scrollable_View_Area(0, 0, 100, 100, 0, 0);
    Set_Last_Hot_Rect_Cursor(s, 3); // empty area
    Add_View_Area_Hot_Rect(s, 0, 0, 10, 10, 1, nullptr);
    Add_View_Area_Text(s, 5, 5, "x", 0, 0, 0);
    // The last item is now a text. The hot rectangle before it must not be reached, so a modifier
    // has to follow directly on the item it is meant for.
    Set_Last_Hot_Rect_Cursor(s, 3);
    Set_Last_Hot_Rect_Tooltip(s, "Hilfe", 0x10000, 0, 1);
    VIEW_AREA_ITEM* rect = Scrollable_View_Areas[s].first;
    EXPECT_EQ(rect->cursor, 0);
    EXPECT_EQ(rect->text2, nullptr);
    Add_View_Area_Hot_Rect(s, 0, 0, 10, 10, 1, nullptr);
    Set_Last_Hot_Rect_Cursor(s, 3);
    Set_Last_Hot_Rect_Tooltip(s, "Hilfe", 0x10000, 0, 1);
    VIEW_AREA_ITEM* last = Scrollable_View_Areas[s].last;
    EXPECT_EQ(last->cursor, 3);
    EXPECT_STREQ(last->text2, "Hilfe");
    EXPECT_EQ(last->tooltip_flags, 17);
}

TEST_F(ViewAreaTest, TruncatingAtAMarker) {
    // The marker is removed with all that follows it: of the five items marker 2 leaves marker 1
    // and a. A marker that is not there, 9, leaves the list as it was.
    struct Case {
        int marker;
        int left; // items left
    } cases[] = {{9, 5}, {1, 0}, {2, 2}, {3, 4}};
    for (const Case& c : cases) {
        int s = Create_Scrollable_View_Area(0, 0, 100, 100, 0, 0);
        Add_View_Area_Marker(s, 1);
        Add_View_Area_Text(s, 5, 5, "a", 0, 0, 0);
        Add_View_Area_Marker(s, 2);
        Add_View_Area_Text(s, 5, 5, "b", 0, 0, 0);
        Add_View_Area_Marker(s, 3);
        Truncate_View_Area_At_Marker(s, c.marker);
        int n = 0;
        VIEW_AREA_ITEM* last = nullptr;
        // Walks to the end to count the items and to find the real last one. The area's last
        // pointer must agree, null for an emptied list; otherwise the next item would be hung on a
        // removed one.
        for (VIEW_AREA_ITEM* it = Scrollable_View_Areas[s].first; it; it = it->next) ++n, last = it;
        EXPECT_EQ(n, c.left) << c.marker;
        EXPECT_EQ(Scrollable_View_Areas[s].last, last);
        Add_View_Area_Text(s, 5, 5, "c", 0, 0, 0); // the list goes on from there
        EXPECT_STREQ(Scrollable_View_Areas[s].last->text, "c");
        Delete_Scrollable_View_Area(s);
    }
}

TEST_F(ViewAreaTest, AReservedSlotUsedBeforeStartsAfresh) {
    int stop = 0, esc = 0;
    int s = Create_Scrollable_View_Area(0, 0, 100, 100, 0, 0);
    // Leaves something in the slot that a new owner must not inherit, above all the pointers to
    // stop and esc, which are gone after this test.
    Set_View_Area_Stop_Flag(s, &stop);
    Set_View_Area_Escape_Key(s, 4, &esc);
    Set_View_Area_Key_Break(s, 1);
    Set_View_Area_Hover_Rect(s, 1, 2, 3, 4);
    Delete_Scrollable_View_Area(s);
    // The freed slot is taken again, reserved but not active: it has no place on the sheet until
    // it gets its rectangle.
    EXPECT_EQ(Reserve_Scrollable_View_Area(), s);
    const SCROLLABLE_VIEW_AREA& a = Scrollable_View_Areas[s];
    EXPECT_EQ(a.member, VIEW_AREA_RESERVED);
    EXPECT_EQ(a.active, 0);
    EXPECT_EQ(a.stop, nullptr);
    EXPECT_EQ(a.escape_target, nullptr);
    EXPECT_EQ(a.key_break, 0);
    EXPECT_EQ(a.hover_flag, 0);
    // Placing works once, on the reserved slot only.
    Place_Scrollable_View_Area(s, 10, 20, 210, 220, 1, 1);
    EXPECT_EQ(a.active, 1);
    EXPECT_EQ(a.x2, 193);
    EXPECT_EQ(a.y2, 203);
    // The second placing must be without effect, as the slot is no longer reserved: member and x2
    // stay.
    int member = a.member;
    Place_Scrollable_View_Area(s, 0, 0, 50, 50, 0, 0);
    EXPECT_EQ(a.member, member);
    EXPECT_EQ(a.x2, 193);
}

TEST_F(ViewAreaTest, ToolActiveRectAndHotTextNames) {
    int s = Create_View_Area(0, 0, 200, 100, 0, 0);
    ASSERT_GE(s, 0);
    // A bad or free slot is ignored.
    Set_View_Area_Active_Rect(-1, 1, 2, 3, 4);
    Set_View_Area_Active_Rect(VIEW_AREA_SLOTS, 1, 2, 3, 4);
    // A slot other than s: the last one, or 0 if s is the last. A negative member marks it as
    // free.
    const int free_slot = s == VIEW_AREA_SLOTS - 1 ? 0 : VIEW_AREA_SLOTS - 1;
    ASSERT_LT(Scrollable_View_Areas[free_slot].member, 0);
    Set_View_Area_Active_Rect(free_slot, 1, 2, 3, 4);
    EXPECT_EQ(Scrollable_View_Areas[free_slot].hover_flag, 0);
    Set_View_Area_Active_Rect(s, 1, 285, 199, 300);
    const SCROLLABLE_VIEW_AREA& a = Scrollable_View_Areas[s];
    EXPECT_EQ(a.hover_flag, 1);
    EXPECT_EQ(a.hover_x1, 1);
    EXPECT_EQ(a.hover_y1, 285);
    EXPECT_EQ(a.hover_x2, 199);
    EXPECT_EQ(a.hover_y2, 300);
    int flag = 0;
    Add_Hot_Text_to_View_Area(s, 300, 58, "C:\\Archiv", 0x1000, 0, 1, 1, 7, &flag);
    ASSERT_NE(a.last, nullptr);
    EXPECT_EQ(a.last->value, 7);
    EXPECT_EQ(a.last->target, &flag);
    EXPECT_GE(a.content_height, 68);
    Remove_View_Area(s);
}

TEST_F(ViewAreaTest, ShortKeySwitchesAreReadOnce) {
    // Read at the first creation of the process, perhaps in an earlier test;
    // later settings change nothing.
    Create_View_Area(0, 0, 100, 100, 0, 0);
    // Taken after a creation, so the switches have been read by now and the setting that follows
    // comes too late.
    VIEW_AREA_SHORT_KEYS before = View_Area_Short_Keys;
    QVESetUserString("UseSheetOkShortKey", "1");
    Create_View_Area(0, 0, 100, 100, 0, 0);
    EXPECT_EQ(View_Area_Short_Keys.enter, before.enter);
}

TEST_F(ViewAreaTest, ScrollFractions) {
    // The view is 317 - 17 = 300 by 217 - 17 = 200, so a canvas of 1000 by 1000 leaves 700 and 800
    // to scroll. A fraction of 0.25 gives 175 across and 0.5 gives 400 down; above 1 it counts as
    // 1; a negative one leaves the offset at 10.
    struct Case {
        double fx, fy;
        int sx, sy; // starting from 10, 10
    } cases[] = {{1.5, 1.5, 700, 800}, {-1, 0.5, 10, 400}, {0, -1, 0, 10}, {0.25, 2, 175, 800}};
    for (const Case& c : cases) {
        int s = Create_Scrollable_View_Area(0, 0, 317, 217, 1, 1);
        Add_View_Area_Rectangle(s, 0, 0, 1000, 1000, 0);
        // Starting from 10 tells an offset left alone from one set to 0.
        Scrollable_View_Areas[s].scroll_x = Scrollable_View_Areas[s].scroll_y = 10;
        Set_View_Area_Scroll_Position(s, c.fx, c.fy);
        EXPECT_EQ(Scrollable_View_Areas[s].scroll_x, c.sx) << c.fx;
        EXPECT_EQ(Scrollable_View_Areas[s].scroll_y, c.sy) << c.fy;
        double fx = -1, fy = -1;
        Get_View_Area_Scroll_Position(s, &fx, &fy);
        EXPECT_DOUBLE_EQ(fx, c.sx / 700.0);
        EXPECT_DOUBLE_EQ(fy, c.sy / 800.0);
        Delete_Scrollable_View_Area(s);
    }
    // Without a slider the fraction stays 0 and the offset untouched.
    int s = Create_Scrollable_View_Area(0, 0, 300, 200, 0, 0);
    // The canvas is larger than the view, so the missing sliders alone keep the offset at 0.
    Add_View_Area_Rectangle(s, 0, 0, 1000, 1000, 0);
    Set_View_Area_Scroll_Position(s, 1, 1);
    EXPECT_EQ(Scrollable_View_Areas[s].scroll_y, 0);
}

TEST_F(ViewAreaTest, LayoutSwitchesTheSliders) {
    // An active slider lets the wheel move the area down; an inactive one not.
    for (int height : {400, 300, 200}) {
        // The view is 300 pixels high. A canvas of 400 needs the slider; 300 just fits and 200
        // does too, so the wheel must not move them.
        int s = Create_View_Area(0, 0, 317, 317, 1, 1);
        Add_Rect_to_View_Area(s, 0, 0, 300, height, 0);
        Activate_Prop_Sheet();
        Update_View_Area(s);
        Quick_Scroll_Prop_Sheet(Scrollable_View_Areas[s].member, -1);
        int x = -1, y = -1;
        Get_View_Area_Scroll_Offsets(s, &x, &y);
        EXPECT_EQ(y > 0, height > 300) << height;
        Release_All_View_Areas();
        out_of([] { Undefine_Prop_Sheet(); });
        Define_Prop_Sheet(0, 0, 1000, 700, 0, 0, nullptr, 60, 0);
    }
}

TEST_F(ViewAreaTest, ScrollingToARectangleTakesTenSteps) {
    int s = Create_View_Area(0, 0, 317, 217, 0, 1);
    Add_User_Item_to_View_Area(s, 0, 0, 10, 10, nullptr, record_y);
    Add_Rect_to_View_Area(s, 0, 0, 300, 600, 0);
    Activate_Prop_Sheet();
    Update_View_Area(s);
    // Whatever was painted before this point must not count as a step.
    g_drawn_y.clear();
    Scroll_View_Area_To(s, 10, 10, 50, 50); // visible: nothing happens
    EXPECT_TRUE(g_drawn_y.empty());
    // The lower edge has to come to the lower border: 312 - 217 = 95, as no horizontal slider
    // takes height. Ten steps of 9.5 cut to whole pixels give 9, 19, 28 and so on.
    Scroll_View_Area_To(s, 0, 250, 100, 312);
    std::vector<int> offsets;
    // One step may paint the item more than once; equal offsets in a row count as one.
    for (int y : g_drawn_y)
        if (offsets.empty() || offsets.back() != -y) offsets.push_back(-y);
    EXPECT_EQ(offsets, (std::vector<int>{9, 19, 28, 38, 47, 57, 66, 76, 85, 95}));
    EXPECT_EQ(Scrollable_View_Areas[s].scroll_y, 95);
}

TEST_F(ViewAreaTest, ScrollingIntoViewFollowsEachNamesRule) {
    // A rectangle taller than the view below it: the print manager's rule
    // brings its top edge in, the tools' rule its top as well; a narrow one
    // right of the view: its right edge comes to the right border.
    struct Case {
        const char* name;
        bool tool;
        int x1, y1, x2, y2;
        // The offsets expected. The view is 300 by 200 and starts at 0, 0: 350 - 200 = 150 down,
        // 450 - 300 = 150 across. In the last case the left edge gives 400, and y 700 is held to
        // 600 - 200 = 400, the end of the canvas.
        int sx, sy;
    } cases[] = {
        {"below, short (print manager)", false, 0, 300, 50, 350, 0, 150},
        {"below, short (tools)", true, 0, 300, 50, 350, 0, 150},
        {"below, taller than the view", false, 0, 300, 50, 600, 0, 300},
        {"right of the view", false, 400, 10, 450, 50, 150, 0},
        {"right of the view (tools)", true, 400, 10, 450, 50, 150, 0},
        {"beyond the content", true, 400, 700, 1200, 1200, 400, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int s = c.tool ? Create_View_Area(0, 0, 317, 217, 1, 1)
                       : Create_Scrollable_View_Area(0, 0, 317, 217, 1, 1);
        Add_Rect_to_View_Area(s, 0, 0, 800, 600, 0);
        Activate_Prop_Sheet();
        Layout_Scrollable_View_Area(s);
        if (c.tool)
            Scroll_View_Area_To(s, c.x1, c.y1, c.x2, c.y2);
        else
            Scroll_View_Area_Into_View(s, c.x1, c.y1, c.x2, c.y2);
        int x = -1, y = -1;
        Get_View_Area_Scroll_Offsets(s, &x, &y);
        EXPECT_EQ(x, c.sx);
        EXPECT_EQ(y, c.sy);
        Release_All_View_Areas();
        out_of([] { Undefine_Prop_Sheet(); });
        Define_Prop_Sheet(0, 0, 1000, 700, 0, 0, nullptr, 60, 0);
    }
}

TEST_F(ViewAreaTest, ClearingFreesTheItemsAndKeepsTheSlot) {
    static char buffer[] = "Feld";
    static char edit[51] = "Text\n";
    int s = Create_Scrollable_View_Area(0, 0, 100, 100, 0, 0);
    Add_View_Area_Text(s, 5, 5, "Text", 0, 0, 0);
    Add_View_Area_Text_Field(s, 5, 20, buffer, 0, 0, nullptr);
    Set_Last_Field_Inactive_Text(s, "aus");
    Add_View_Area_Edit_Field(s, 5, 40, 90, 90, edit, 50, 0, 0, 1, nullptr);
    Add_View_Area_Bitmap_Button(s, 0, 0, 10, 10, "b.bmp", 0, 0, 0, "Tipp", 1, nullptr, nullptr);
    Clear_Scrollable_View_Area(s);
    EXPECT_EQ(Scrollable_View_Areas[s].first, nullptr);
    EXPECT_EQ(Scrollable_View_Areas[s].last, nullptr);
    int w = -1, h = -1;
    Get_View_Area_Content_Size(s, &w, &h);
    EXPECT_EQ(w + h, 0);
    EXPECT_STREQ(buffer, "Feld"); // the caller's buffers stay
    EXPECT_STREQ(edit, "Text\n");
    // A free slot would answer -1, so the slot is still taken.
    EXPECT_NE(Get_View_Area_Background(s), -1);
}
