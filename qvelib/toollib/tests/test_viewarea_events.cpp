// Events of view areas with staged input: hit boxes, short keys, the
// in-place chain through selector lists, hover texts and the edit field.
#include "viewarea_input_util.h"

#include "qveclip.h"
#include "qvegraf.h"

#include "plat/clock.h"

#include <cstring>

namespace {
// An area at (100, 100)-(400, 300) on an activated sheet.
int sheet_area(bool tool, int vslider = 0) {
    int s = tool ? Create_View_Area(100, 100, 400, 300, 0, vslider)
                 : Create_Scrollable_View_Area(100, 100, 400, 300, 0, vslider);
    return s;
}
void activate(int s) {
    Activate_Prop_Sheet();
    Layout_Scrollable_View_Area(s);
}
void mouse_at(int x, int y) { ViewInput::mouse_to(x, y); }
} // namespace

TEST_F(ViewAreaTest, CheckItemsToggleInsideTheirBox) {
    // Check item at canvas (100, 50): screen x' = 200, y' = 150; text "abc"
    // is 23 pixels wide.
    struct Case {
        const char* name;
        const char* text;
        int dx, dy;
        bool toggles;
    } cases[] = {
        {"on the box's left edge", "abc", -20, 0, true},
        {"one pixel further left", "abc", -21, 0, false},
        {"at the text's end", "abc", 23, 0, true},
        {"past the text", "abc", 24, 0, false},
        {"top edge", "abc", -15, -10, true},
        {"above it", "abc", -15, -11, false},
        {"bottom edge", "abc", -15, 2, true},
        {"below it", "abc", -15, 3, false},
        {"no text: right edge of the box", nullptr, -9, 0, true},
        {"no text: one further", nullptr, -8, 0, false},
    };
    for (bool tool : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (tool ? " (tools)" : ""));
            int target = 0, enable = 1;
            int s = sheet_area(tool);
            if (tool)
                Add_Check_Item_to_View_Area(s, 100, 50, c.text, 0, 0, &target, &enable);
            else
                Add_View_Area_Check_Item(s, 100, 50, c.text, 0, 0, &target, &enable);
            activate(s);
            mouse_at(150, 120);
            int got;
            {
                ViewInput in;
                in.click(200 + c.dx, 150 + c.dy);
                got = Edit_Scrollable_View_Area(s);
            }
            EXPECT_EQ(target, c.toggles ? 1 : 0);
            EXPECT_EQ(got, c.toggles ? 1 : 0);
            Release_All_View_Areas();
            out_of([] { Undefine_Prop_Sheet(); });
            Define_Prop_Sheet(0, 0, 1000, 700, 0, 0, nullptr, 60, 0);
        }
}

TEST_F(ViewAreaTest, ItemsScrolledOutOfViewDoNotTakeClicksBesideTheArea) {
    // The check item lies at canvas y 250, scrolled 200 up: on the screen it
    // would sit at y 150 - 200 + 100 = 50, above the area, where another
    // member of the sheet is.
    int target = 0, enable = 1;
    int s = sheet_area(false, 1);
    Add_View_Area_Check_Item(s, 100, 250, "abc", 0, 0, &target, &enable);
    Add_View_Area_Rectangle(s, 0, 0, 200, 800, 0);
    Scrollable_View_Areas[s].scroll_y = 200;
    activate(s);
    int y = 100 + 250 - 200;
    ASSERT_EQ(y, 150);
    mouse_at(150, 120);
    {
        ViewInput in;
        in.click(200, y);
        EXPECT_EQ(Edit_Scrollable_View_Area(s), 1); // visible: it toggles
    }
    EXPECT_EQ(target, 1);
    Scrollable_View_Areas[s].scroll_y = 300; // now at y 50, outside
    Layout_Scrollable_View_Area(s);
    mouse_at(200, 50);
    {
        ViewInput in;
        in.press(200, 50);
        ViewInput::settle();
        EXPECT_EQ(Edit_Scrollable_View_Area(s), 0);
        in.release(200, 50);
        ViewInput::settle();
    }
    EXPECT_EQ(target, 1);
}

TEST_F(ViewAreaTest, AnyClickClearsAHighlightedHotText) {
    int target = 0;
    int s = sheet_area(true);
    Add_View_Area_Hot_Text(s, 50, 50, "abc", 0, 0, 0, va_rgb(255, 255, 0), 5, &target);
    activate(s);
    struct Step {
        int x, y;
        int want_target, want_result;
    } steps[] = {
        {150, 150, 5, 1},  // on the text: chosen
        {300, 250, 0, 1},  // elsewhere in the area: cleared
        {300, 250, 0, 0},  // again: nothing to clear
        {150, 150, 5, 1},  // chosen again
        {150, 150, 5, 1},  // clicking the chosen one clears and sets it again
    };
    for (const Step& st : steps) {
        mouse_at(st.x, st.y);
        ViewInput in;
        in.click(st.x, st.y);
        EXPECT_EQ(Handle_View_Area_Events(s), st.want_result) << st.x;
        EXPECT_EQ(target, st.want_target) << st.x;
    }
}

TEST_F(ViewAreaTest, ShortKeysStoreTheirValueOnlyWhenSwitchedOnAndBound) {
    Read_Sheet_Short_Key_Settings(); // once per process: not again below
    VIEW_AREA_SHORT_KEYS saved = View_Area_Short_Keys;
    struct Case {
        const char* name;
        int enter_switch;
        bool bound;
        int result, target;
        bool key_left;
    } cases[] = {
        {"switched on and bound", 1, true, 1, 7, false},
        {"switched off", 0, true, 0, 0, true},
        {"switched on, no binding", 1, false, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int target = 0;
        int s = sheet_area(true);
        View_Area_Short_Keys = {0, c.enter_switch, 0, 0};
        if (c.bound) Set_View_Area_Enter_Key(s, 7, &target);
        activate(s);
        mouse_at(200, 200);
        {
            ViewInput in;
            in.character(13);
            ViewInput::settle();
        }
        ASSERT_EQ(hitkey(), 13);
        int got;
        {
            // Unclaimed, the key waits for the sheet until the mouse leaves.
            ViewInput in;
            in.past_keys().move(50, 50);
            got = Handle_View_Area_Events(s);
        }
        EXPECT_EQ(got, c.result);
        EXPECT_EQ(target, c.target);
        EXPECT_EQ(hitkey() == 13, c.key_left);
        while (hitkey() >= 0) getkey();
        Remove_View_Area(s);
    }
    View_Area_Short_Keys = saved;
}

TEST_F(ViewAreaTest, SelectorListsWalkOnWithEnterAndStopOtherwise) {
    static SELECTOR_ENTRY entries[4] = {{0, "null"}, {0, "eins"}, {0, "zwei"}, {0, "drei"}};
    struct Case {
        const char* name;
        bool tool;
        int way; // 0: Down Enter then Escape, 1: pick with the mouse, 2: Escape
        int first, second;
        int result;
    } cases[] = {
        {"Enter walks on to the next selector", false, 0, 1, 0, 1},
        {"Enter walks on (tools)", true, 0, 1, 0, 1},
        {"a mouse choice ends after that selector", false, 1, 2, 0, 1},
        {"Escape keeps the index", true, 2, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int first = 0, second = 0, enable = 1;
        int s = sheet_area(c.tool);
        Add_View_Area_Selector(s, 50, 50, entries, 0, 8, 4, &first, &enable);
        Add_View_Area_Selector(s, 50, 100, entries, 0, 8, 4, &second, &enable);
        activate(s);
        mouse_at(160, 147);
        int got;
        {
            ViewInput in;
            in.click(160, 147); // on the first selector: its list opens below
            if (c.way == 0) {
                in.when([] { return M_LEFT == 0; }).key("Down").character(13);
                in.character(27); // in the second list
            } else if (c.way == 1) {
                // Rows of 13 pixels from the list's top at y' + 5 = 155.
                in.when([] { return M_LEFT == 0; }).move(160, 155 + 2 + 2 * 13 + 6);
                in.click(160, 155 + 2 + 2 * 13 + 6);
            } else {
                in.when([] { return M_LEFT == 0; }).character(27);
            }
            got = c.tool ? Handle_View_Area_Events(s) : Edit_Scrollable_View_Area(s);
        }
        EXPECT_EQ(got, c.result);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
        Release_All_View_Areas();
        out_of([] { Undefine_Prop_Sheet(); });
        Define_Prop_Sheet(0, 0, 1000, 700, 0, 0, nullptr, 60, 0);
    }
}

TEST_F(ViewAreaTest, AClosedListLeavesTheScreenAsItWas) {
    static SELECTOR_ENTRY entries[3] = {{0, "a"}, {0, "b"}, {0, "c"}};
    int index = 0, enable = 1;
    int s = sheet_area(false);
    Add_View_Area_Selector(s, 50, 50, entries, 0, 8, 3, &index, &enable);
    activate(s);
    std::vector<uint32_t> before;
    for (int y = 153; y < 220; ++y)
        for (int x = 140; x < 260; ++x) before.push_back(at(x, y));
    VIEW_AREA_ITEM* item = Scrollable_View_Areas[s].first;
    mouse_at(300, 250);
    int vx1, vy1, vx2, vy2;
    pxQVwp(&vx1, &vy1, &vx2, &vy2);
    {
        ViewInput in;
        in.character(27);
        EXPECT_EQ(Pick_From_Selector_Dropdown(150, 150, item), 0);
    }
    std::vector<uint32_t> after;
    for (int y = 153; y < 220; ++y)
        for (int x = 140; x < 260; ++x) after.push_back(at(x, y));
    // The red marker on the field stays until the area is drawn again;
    // the list below it is gone.
    EXPECT_EQ(after, before);
    int wx1, wy1, wx2, wy2;
    pxQVwp(&wx1, &wy1, &wx2, &wy2);
    EXPECT_EQ(std::vector<int>({wx1, wy1, wx2, wy2}), std::vector<int>({vx1, vy1, vx2, vy2}));
    EXPECT_EQ(M_XPOS, 300);
    EXPECT_EQ(M_YPOS, 250);
}

TEST_F(ViewAreaTest, AHoverTextNearTheCornerStaysInside) {
    for (bool tool : {false, true}) {
        mouse_at(NPIXEL_X - 5, NPIXEL_Y - 5);
        clear(va_px(7, 7, 7));
        if (tool)
            Show_Hover_Text("Erste Zeile\nzweite", 1);
        else
            Show_Tooltip("Erste Zeile\nzweite");
        uint32_t fill = tool ? va_px(255, 255, 0) : va_px(255, 255, 255);
        // The box ends 9 pixels inside the bottom-right corner.
        EXPECT_NE(at(NPIXEL_X - 9, NPIXEL_Y - 9), va_px(7, 7, 7)) << tool;
        EXPECT_EQ(at(NPIXEL_X - 8, NPIXEL_Y - 8), va_px(7, 7, 7)) << tool;
        EXPECT_EQ(at(NPIXEL_X - 12, NPIXEL_Y - 12), fill) << tool;
        Remove_Tooltip();
        EXPECT_TRUE(all(NPIXEL_X - 200, NPIXEL_Y - 60, NPIXEL_X - 1, NPIXEL_Y - 1, va_px(7, 7, 7)));
    }
}

TEST_F(ViewAreaTest, TheEditFieldWrapsTypesAndCutsToTheClipboard) {
    static char buffer[301];
    std::memset(buffer, 0, sizeof buffer);
    std::strcpy(buffer, "\n");
    int enable = 1;
    int s = sheet_area(true);
    Add_Edit_Field_to_View_Area(s, 10, 10, 200, 150, buffer, 300, 0, va_rgb(255, 255, 255), 1,
                                &enable);
    Set_Last_Edit_Field_Font(s, 0);
    activate(s);
    mouse_at(150, 150);
    int got;
    {
        ViewInput in;
        in.click(150, 150);
        in.when([] { return M_LEFT == 0; }).text("eins zwei drei vier fuenf sechs sieben acht");
        in.ctrl('a').ctrl('x');
        in.text("neu");
        in.click(390, 290); // outside: the editing ends
        got = Handle_View_Area_Events(s);
    }
    EXPECT_EQ(got, 0);
    EXPECT_STREQ(buffer, "neu\n");
    char clip[200] = "";
    QVEGetClipboardText(clip, sizeof clip);
    EXPECT_STREQ(clip, "eins zwei drei vier fuenf sechs sieben acht");
    EXPECT_EQ(Scrollable_View_Areas[s].first->edit->first_line, 0);
}

// The pointer rests on a button beside the area while the program believes
// it inside the area (no move led it there: a frame that opened under it, a
// pointer the program placed without the window system following). The
// area's hover wait reads the press; it is not the area's, so it stays the
// sheet's next click: one click on the button is its click.
TEST_F(ViewAreaTest, APressBesideTheAreaThatItsWaitReadIsTheSheetsClick) {
    // As a program lays a content area out: an escape area that reports
    // the pointer over it, the view area on it, buttons beside them.
    const int escape = Add_Escape_Area_to_PS(100, 100, 400, 300, 1, 3);
    Set_Escape_Area_to_MouseMoveEvent(escape, 1);
    const int s = Create_Scrollable_View_Area(100, 100, 400, 300, 0, 0);
    int target = 0, enable = 1;
    Add_View_Area_Check_Item(s, 100, 50, "abc", 0, 0, &target, &enable);
    Add_Single_Button_to_PS(600, 500, 1, 5, "eins", nullptr);
    Add_Single_Button_to_PS(800, 500, 1, 6, "zwei", nullptr);
    Activate_Prop_Sheet();
    Layout_Scrollable_View_Area(s);
    ViewInput::mouse_to(150, 120);
    // The click comes while the area waits, as a person's that comes after
    // the program has settled; press and release are there together when
    // the wait reads the press.
    static bool area_waits;
    area_waits = false;
    auto edit = [s] {
        for (;;) {
            const int code = Edit_Prop_Sheet();
            if (code != 3) return code;
            area_waits = true;
            Handle_View_Area_Events(s);
            area_waits = false;
            // The program's own work before it edits the sheet again (the
            // window's input is looked at again a millisecond later);
            // meanwhile the release has come.
            usleep(2000);
            DispatchPXMessage();
        }
    };
    auto waiting = [] { return area_waits; };
    int code = 0;
    {
        ViewInput in;
        // A click on "eins" without a move before it; should that click be
        // lost, the one on "zwei" ends the loop instead.
        in.when(waiting).quick_click(604, 504).move(804, 504).click(804, 504);
        code = edit();
    }
    EXPECT_EQ(code, 5);
    EXPECT_EQ(target, 0);
    // A press in the area is still the area's: the item toggles.
    ViewInput::mouse_to(150, 120);
    {
        ViewInput in;
        in.when(waiting).quick_click(200, 150).move(804, 504).click(804, 504);
        code = edit();
    }
    EXPECT_EQ(code, 6);
    EXPECT_EQ(target, 1);
}

// The pointer rests on a view area of a sheet that has idle work (the
// desktop takes back the programs it started there): the area's hover
// wait is part of the sheet's edit, so the work goes on while it waits.
TEST_F(ViewAreaTest, TheSheetsIdleWorkGoesOnWhileThePointerRestsOnTheArea) {
    const int escape = Add_Escape_Area_to_PS(100, 100, 400, 300, 1, 3);
    Set_Escape_Area_to_MouseMoveEvent(escape, 1);
    const int s = Create_Scrollable_View_Area(100, 100, 400, 300, 0, 0);
    static int calls;
    calls = 0;
    Set_CallSometimesFunc_to_PS(+[] { ++calls; });
    Activate_Prop_Sheet();
    Layout_Scrollable_View_Area(s);
    ViewInput::mouse_to(150, 120);
    static uint64_t rest_began;
    rest_began = plat_clock_ms();
    {
        ViewInput in;
        // The pointer rests (until the work has run three times, at most
        // two seconds), then leaves the area: the wait ends.
        in.when([] { return calls >= 3 || plat_clock_ms() - rest_began > 2000; }).move(600, 500);
        Handle_View_Area_Events(s);
    }
    EXPECT_GE(calls, 3);
}
