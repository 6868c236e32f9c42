// Drop-down lists: placement, scroll bar and keys.
#include "viewarea_dropdown_int.h"
#include "viewarea_input_util.h"

#include "qvegraf.h"
#include "qvelayoutcheck.h"

namespace {
// Restores the screen height the placement reads.
struct ScreenHeight {
    // This initialiser runs before the constructor's body, so it still reads the old height.
    int saved = NPIXEL_Y;
    explicit ScreenHeight(int h) { NPIXEL_Y = h; }
    // Runs at the end of the scope, also when a failed ASSERT leaves the test early, so no later
    // test sees the changed height.
    ~ScreenHeight() { NPIXEL_Y = saved; }
};
// Blank entries for tests where only the number of rows matters. No text selector may be given a
// count above 60.
SELECTOR_ENTRY g_entries[60];
} // namespace

TEST_F(ViewAreaTest, ListsArePlacedWhereThereIsRoom) {
    struct Case {
        const char* name;
        bool picture;
        int screen_height;
        int count, y, area_top, area_bottom;
        int rows, top;
        bool bar;
    } cases[] = {
        {"3 entries near the top: below, all", false, 768, 3, 100, 0, 0, 3, 105, false},
        {"no room below: above, all", false, 768, 20, 700, 0, 0, 20, 700 - 266 - 13, false},
        {"40 entries 200 above the bottom, less room above: 11 rows below", false, 350, 40, 150,
         0, 0, 11, 155, true},
        {"neither fits: the larger side above, shortened", false, 768, 60, 600, 0, 0, 42, 35, true},
        {"no room at all: still one row", false, 60, 10, 30, 0, 0, 1, 35, true},
        {"30 pictures in a short area open downwards with 15 rows", true, 768, 30, 150, 100, 300,
         15, 176, true},
        {"pictures that fit below the field", true, 768, 3, 150, 100, 400, 3, 176, false},
        {"an area too small for one picture row: one row", true, 768, 2, 110, 100, 130, 1, 80,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to be set before Place_Dropdown_List runs, and is undone at the end of each round,
        // so every case starts from the real height.
        ScreenHeight h(c.screen_height);
        int index = 0;
        int s = Create_Scrollable_View_Area(0, 0, 500, 500, 0, 0);
        if (c.picture)
            Add_View_Area_Picture_Selector(s, 10, 10, "p.bmp", 20, 20, c.count, 0, &index, nullptr);
        else
            Add_View_Area_Selector(s, 10, 10, g_entries, 0, 8, c.count, &index, nullptr);
        DropList l = Make_Dropdown_List(Scrollable_View_Areas[s].last, 200, c.y, VA_DIALECT_TOOL);
        // The text cases pass 0, 0 for the area; the picture cases pass the area's top and bottom,
        // which limit the list there.
        Place_Dropdown_List(l, c.area_top, c.area_bottom);
        EXPECT_EQ(l.rows, c.rows);
        EXPECT_EQ(l.top, c.top);
        // The height is the rows plus 6 pixels: 20 text rows of 13 give 266. A list above its
        // field ends at y - 13, hence the expected top 700 - 266 - 13; one below a text field
        // starts at y + 5.
        EXPECT_EQ(l.bottom - l.top, c.rows * l.pitch + 6);
        // A thumb of length 0 means that the list has no scroll bar.
        EXPECT_EQ(l.thumb > 0, c.bar);
        if (c.bar) {
            // However many entries there are, the thumb does not get shorter than 6 pixels.
            EXPECT_GE(l.thumb, 6);
        }
        Remove_View_Area(s);
    }
}

TEST_F(ViewAreaTest, TheThumbCentresTheCurrentEntry) {
    // Same height, field position and count as the 11-row case of the placement test, so the
    // numbers below build on 11 rows.
    ScreenHeight h(350);
    int index = 30;
    int s = Create_View_Area(0, 0, 500, 500, 0, 0);
    Add_Selector_to_View_Area(s, 10, 10, g_entries, 0, 8, 40, &index, nullptr);
    for (int dialect : {VA_DIALECT_SHEET, VA_DIALECT_TOOL}) {
        DropList l = Make_Dropdown_List(Scrollable_View_Areas[s].last, 200, 150, dialect);
        Place_Dropdown_List(l, 0, 0);
        ASSERT_EQ(l.rows, 11);
        // Five rows are kept above the current entry: rows 25 to 35 show, with 30 in the middle.
        EXPECT_EQ(l.first, 30 - 5);
        // The list is 11 * 13 + 6 = 149 high, and 32 of that is not track. The thumb takes the
        // visible share of the remaining 117: 11 * 117 / 40 = 32, cut to an integer.
        EXPECT_EQ(l.thumb, 11 * (149 - 32) / 40);
        // Pixels the thumb moves per entry: (117 - 32) / (40 - 11) = 85 / 29, about 2.93. With the
        // greatest possible first row, 29, it has used up its 85 pixels of travel.
        double scale = double(149 - 32 - l.thumb) / (40 - 11);
        EXPECT_DOUBLE_EQ(l.scale, scale);
        // 73.78: the print manager takes the nearest integer, the tools cut.
        EXPECT_EQ(l.pos, dialect == VA_DIALECT_SHEET ? 74 : 73);
    }
}

TEST_F(ViewAreaTest, ListKeysStayInsideTheEntries) {
    static SELECTOR_ENTRY entries[3] = {{0, "a"}, {0, "b"}, {0, "c"}};
    struct Case {
        const char* name;
        int start;
        const char* keys; // d down, u up, w wheel down, e Enter, x Escape
        int result, index;
    } cases[] = {
        {"Down on the last entry keeps it", 2, "de", 1, 2},
        {"Up on the first entry keeps it", 0, "ue", 1, 0},
        {"Down twice", 0, "dde", 1, 2},
        {"the wheel does nothing when all rows show", 1, "we", 1, 1},
        {"Escape keeps the index", 0, "dx", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int index = c.start, enable = 1;
        int s = Create_View_Area(100, 100, 400, 300, 0, 0);
        Add_Selector_to_View_Area(s, 50, 50, entries, 0, 8, 3, &index, &enable);
        Activate_Prop_Sheet();
        int got;
        {
            ViewInput in;
            // The keys are staged before the list is opened, because the call below returns only
            // once the list has been closed. Each string therefore has to end in e or x.
            for (const char* k = c.keys; *k; ++k) {
                if (*k == 'd') in.key("Down");
                if (*k == 'u') in.key("Up");
                if (*k == 'w') in.wheel(160, 160, -120);
                if (*k == 'e') in.character(13);
                if (*k == 'x') in.character(27);
            }
            // (150, 150) is the selector's screen position: the area's corner 100 plus canvas 50.
            got = Choose_From_Text_List(150, 150, Scrollable_View_Areas[s].first);
        }
        EXPECT_EQ(got, c.result);
        // Down and Up move only the highlight; the index is written on Enter. That is why "dx"
        // leaves 0 although the highlight had moved to 1.
        EXPECT_EQ(index, c.index);
        // The sheet was activated in this round, so the next one gets a newly defined sheet to
        // create its area on.
        Release_All_View_Areas();
        out_of([] { Undefine_Prop_Sheet(); });
        Define_Prop_Sheet(0, 0, 1000, 700, 0, 0, nullptr, 60, 0);
    }
}

// The open list lies over the sheet for a while: its rows cover the
// sheet's texts under it and overlap none of them for the layout check,
// also texts that reach out beside it.
TEST_F(ViewAreaTest, AnOpenListLiesOverTheSheetsTexts) {
    static SELECTOR_ENTRY entries[3] = {{0, "erster Eintrag"}, {0, "zweiter Eintrag"}, {0, "dritter Eintrag"}};
    // The check may already be running for the whole test program; only a check started here is
    // stopped again at the end.
    const bool started = !PS_Layout_Check_On();
    if (started) PS_Layout_Check_Start(nullptr);
    // Findings pile up over the run, so the ones already there are counted and left out of the
    // comparison.
    const size_t found_before = PS_Layout_Check_Findings().size();
    int index = 0, enable = 1;
    int s = Create_View_Area(100, 100, 700, 300, 0, 0);
    Add_Selector_to_View_Area(s, 50, 50, entries, 0, 16, 3, &index, &enable);
    // The base lines are at screen y 180, 194, 208 and 222. Three rows of 13 plus 6 make a list
    // from 155 to 200, so some texts lie under it and others below it.
    for (int k = 0; k < 4; ++k) Add_Text_to_View_Area(s, 50, 80 + 14 * k, "ein Text, der unter der Liste weit hinausreicht", 0, 0, 0);
    Activate_Prop_Sheet();
    {
        ViewInput in;
        in.key("Down").character(13);
        EXPECT_EQ(Choose_From_Text_List(150, 150, Scrollable_View_Areas[s].first), 1);
    }
    EXPECT_EQ(index, 1);
    const std::vector<std::string>& found = PS_Layout_Check_Findings();
    // Comparing the texts with an empty list, instead of comparing sizes, prints the unexpected
    // findings on a failure.
    EXPECT_EQ(std::vector<std::string>(found.begin() + long(found_before), found.end()), std::vector<std::string>());
    if (started) PS_Layout_Check_Stop();
}

TEST_F(ViewAreaTest, TheWheelScrollsALongList) {
    // 40 rows of 13 need 520 pixels, more than this height, so the list must scroll.
    ScreenHeight h(350);
    int index = 0, enable = 1;
    int s = Create_View_Area(100, 100, 400, 300, 0, 0);
    Add_Selector_to_View_Area(s, 50, 50, g_entries, 0, 8, 40, &index, &enable);
    Activate_Prop_Sheet();
    int got;
    {
        // Two turns down move the first row and the highlight by two.
        ViewInput in;
        // The pointer is over the open list for both turns, and Enter then takes the highlighted
        // entry: 0 + 2 = 2. In a list that shows all its rows the same turn changes nothing.
        in.wheel(160, 170, -120).wheel(160, 170, -120).character(13);
        got = Choose_From_Text_List(150, 150, Scrollable_View_Areas[s].first);
    }
    EXPECT_EQ(got, 1);
    EXPECT_EQ(index, 2);
}
