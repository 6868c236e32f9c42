// Drawing of view areas on the headless back buffer.
#include "viewarea_test_util.h"

#include "qvetext.h"
#include "qvelayoutcheck.h"

namespace {
// Each colour comes in two forms: va_rgb goes into the drawing calls, va_px is what the pixel
// helpers are compared with. The two lines of a pair must keep the same three numbers, or every
// comparison with that colour fails.
constexpr PX_COLOR kBack = va_rgb(200, 220, 240);
constexpr uint32_t kBackPx = va_px(200, 220, 240);
constexpr PX_COLOR kInk = va_rgb(10, 20, 30);
constexpr uint32_t kInkPx = va_px(10, 20, 30);
// The painter's colours are the palette's nearest ones.
const uint32_t kWhite = Get_PX_Pixel_Value(Nearest_Color_Index(255, 255, 255)) & 0xFFFFFF;
// The mask keeps the low 24 bits, so these values can be compared with what at() and count() work
// on.
const uint32_t kBlack = Get_PX_Pixel_Value(Nearest_Color_Index(0, 0, 0)) & 0xFFFFFF;
const uint32_t kGrey = Get_PX_Pixel_Value(Nearest_Color_Index(190, 190, 190)) & 0xFFFFFF;
// Stands for pixels no area has touched. It differs from the background and ink colours, so a
// pixel painted outside an area shows up.
constexpr uint32_t kScreen = va_px(7, 7, 7);

// An area at screen (100, 100)-(400, 300), no frame, its own background.
int plain_area(bool tool = false) {
    // The clearing comes first, so whatever the area leaves alone still reads as kScreen in the
    // tests.
    ViewAreaTest::clear(kScreen);
    int s = tool ? Create_View_Area(100, 100, 400, 300, 0, 0)
                 : Create_Scrollable_View_Area(100, 100, 400, 300, 0, 0);
    // Without a frame the background alone fills the rectangle, which lets a test count its pixels
    // exactly.
    Set_View_Area_Frame(s, 0);
    Set_View_Area_Background(s, kBack);
    return s;
}
} // namespace

TEST_F(ViewAreaTest, TheBackgroundCoversExactlyTheVisibleRectangle) {
    int s = plain_area();
    draw(s);
    EXPECT_TRUE(all(100, 100, 400, 300, kBackPx));
    // Both corners belong to the area: 400 - 100 + 1 = 301 columns and 300 - 100 + 1 = 201 rows.
    // The counted region is 5 pixels larger on each side, so a background that spilled over would
    // raise the number.
    EXPECT_EQ(count(95, 95, 405, 305, kBackPx), 301 * 201);
}

TEST_F(ViewAreaTest, AnInactiveAreaDrawsNothing) {
    int s = plain_area(true);
    // Gives the area an item as well as a background; neither may appear once active is 0.
    Add_Rect_to_View_Area(s, 0, 0, 50, 50, kInk);
    Scrollable_View_Areas[s].active = 0;
    draw(s);
    // Every pixel from (90, 90) to (410, 310) still has the cleared colour: 321 columns by 221
    // rows.
    EXPECT_EQ(count(90, 90, 410, 310, kScreen), 321 * 221);
}

TEST_F(ViewAreaTest, TextsAboveTheTopEdgeAreNotDrawn) {
    // The descender of "g" reaches 3 pixels below its base line: it shows
    // for a base line on the top edge, and would for one just above it.
    struct Case {
        int canvas_y;
        bool drawn;
    } cases[] = {{0, true}, {-1, false}, {5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.canvas_y);
        int s = plain_area(true);
        // The added 20 is taken away again by scroll_y, so canvas_y is the distance of the base
        // line from the top edge. For -1 the base line is at screen y 99 and the descender would
        // reach 102, yet no ink may appear.
        Add_Text_to_View_Area(s, 10, c.canvas_y + 20, "gggg", 0, kInk, 0);
        Scrollable_View_Areas[s].scroll_y = 20;
        draw(s);
        EXPECT_EQ(count(100, 100, 400, 300, kInkPx) > 0, c.drawn);
        Remove_View_Area(s);
    }
}

TEST_F(ViewAreaTest, NumberFieldBoxesAreEvenWide) {
    // "  1.0" in font 0 is 5 x 8 - 1 = 39 wide: treated as 40.
    ASSERT_EQ(Text_Width_in_Font("  1.0", 0), 39);
    static double value = 1.0;
    static int on = 1, off = 0;
    struct Case {
        const char* name;
        int* enable;
        const char* inactive;
        bool white;
        uint32_t frame;
    } cases[] = {
        {"enabled", &on, "aus", true, kBlack},
        {"disabled with its text", &off, "aus", false, kGrey},
        {"disabled without text", &off, nullptr, false, kGrey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear(va_px(7, 7, 7));
        int s = plain_area();
        Add_View_Area_Number_Field(s, 50, 50, &value, "%5.1f", 0, kInk, c.enable);
        if (c.inactive) Set_Last_Field_Inactive_Text(s, c.inactive);
        draw(s);
        // The item at canvas (50, 50) lies at screen (150, 150). The box takes the width of "aus"
        // only when that text replaces the value; a disabled field without a text keeps the 40 of
        // the number.
        int x = 150, y = 150, w = c.inactive && !c.white ? Text_Width_in_Font("aus", 0x1000) : 40;
        // Odd widths grow by one pixel, even ones stay, as the field itself does with 39 and 40.
        w += w & 1;
        EXPECT_EQ(at(x - 6, y - 12) == kWhite, c.white);
        EXPECT_EQ(at(x + w + 6, y + 4) == kWhite, c.white);
        // The white ends exactly at x + w + 6: for w = 40 the pixel at 196 is white and the one at
        // 197 is not.
        EXPECT_NE(at(x + w + 7, y + 4), kWhite);
        // The dotted frame: every other pixel along the top edge.
        int dots = count(x - 7, y - 13, x + w + 7, y - 13, c.frame);
        // The edge from x - 7 to x + w + 7 is w + 15 pixels long. For w = 40 that is 55, so 27 or
        // 28 dots depending on which pixel starts; 26 to 28 are accepted.
        EXPECT_GE(dots, (w + 14) / 2 - 1);
        EXPECT_LE(dots, (w + 14) / 2 + 1);
        EXPECT_EQ(at(x + w + 8, y - 13), kBackPx);
        // The value ("  1.0" ends at x + 38) unless the disabled text ("aus",
        // narrower) stands in for it.
        EXPECT_EQ(count(x + 32, y - 10, x + 40, y + 2, kInkPx) > 0, c.white || !c.inactive);
        // Either the value or its replacement is drawn, and in the ink colour even when the field
        // is disabled; only the frame turns grey.
        EXPECT_GT(count(x, y - 10, x + 40, y + 2, kInkPx), 0);
        Remove_View_Area(s);
    }
}

TEST_F(ViewAreaTest, CheckAndChoiceMarks) {
    // The choice items share this one target: the item with value 2 is on, the one with value 3 is
    // off.
    static int checked = 1, unchecked = 0, choice = 2, on = 1, off = 0;
    struct Case {
        const char* name;
        int type;
        int* target;
        int* enable;
        int value;
        // a pixel of the mark that is set only when the item is on
        int px, py;
        // The mark's box starts 20 pixels left of the item's position and 10 above it, so -20 + 3,
        // -10 + 5 means 3 across and 5 down inside the box.
        bool lit;
        uint32_t colour;
    } cases[] = {
        {"checked", VA_CHECK, &checked, &on, 0, -20 + 3, -10 + 5, true, kInkPx},
        {"unchecked", VA_CHECK, &unchecked, &on, 0, -20 + 3, -10 + 5, false, kInkPx},
        {"checked, disabled", VA_CHECK, &checked, &off, 0, -20 + 3, -10 + 5, true, kGrey},
        {"chosen", VA_CHOICE, &choice, &on, 2, -20 + 5, -10 + 5, true, kInkPx},
        {"not chosen", VA_CHOICE, &choice, &on, 3, -20 + 5, -10 + 5, false, kInkPx},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear(va_px(7, 7, 7));
        int s = plain_area();
        if (c.type == VA_CHECK)
            Add_View_Area_Check_Item(s, 50, 50, nullptr, 0, kInk, c.target, c.enable);
        else
            Add_View_Area_Choice_Item(s, 50, 50, nullptr, 0, kInk, c.value, c.target, c.enable);
        draw(s);
        EXPECT_EQ(at(150 + c.px, 150 + c.py) == c.colour, c.lit);
        // The outline is there either way, in the item's or the grey colour.
        EXPECT_GT(count(130, 140, 142, 152, c.colour), 20);
        Remove_View_Area(s);
    }
}

TEST_F(ViewAreaTest, HotTextIsHighlightedWhileItsTargetHoldsItsValue) {
    constexpr PX_COLOR kHigh = va_rgb(250, 200, 0);
    // The item's own value is 5, so the first round must show no highlight and the second must.
    for (int target : {4, 5}) {
        clear(va_px(7, 7, 7));
        int s = plain_area();
        Add_View_Area_Hot_Text(s, 50, 50, "abc", 0, kInk, 0, kHigh, 5, &target);
        draw(s);
        int w = Text_Width_in_Font("abc", 0);
        EXPECT_EQ(at(150 - 2, 150 - 10) == va_px(250, 200, 0), target == 5);
        EXPECT_EQ(at(150 + w + 4, 150 + 2) == va_px(250, 200, 0), target == 5);
        // The highlight reaches 4 pixels past the text; the fifth is background in both rounds.
        EXPECT_EQ(at(150 + w + 5, 150 + 2), kBackPx);
        Remove_View_Area(s);
    }
}

TEST_F(ViewAreaTest, ShadowBlendsRoundOrCutByTheNames) {
    // 0.65 x 200 + 0.35 x 10 = 133.5: rounded 134 (print manager), cut 133.
    for (bool tool : {false, true}) {
        clear(va_px(7, 7, 7));
        int s = plain_area(tool);
        Add_View_Area_Text(s, 50, 50, "MMMM", 0x20000, kInk, 0);
        draw(s);
        int r = tool ? 133 : 134;
        uint32_t want = va_px(r, int(tool ? 0.65 * 220 + 0.35 * 20 : 150), tool ? 167 : 167);
        (void)want;
        bool found = false;
        // Looks around the text for one blended pixel instead of fixing where the shadow falls.
        // Only the red byte is compared, as that is where 133 and 134 tell the two ways apart.
        for (int y = 135; y <= 155 && !found; ++y)
            for (int x = 145; x <= 190; ++x)
                if ((at(x, y) >> 16) == uint32_t(r) && at(x, y) != kInkPx) found = true;
        EXPECT_TRUE(found) << tool;
        Remove_View_Area(s);
    }
    // Called directly, the blend cuts: 133.5, 150 and 166.5 become 133, 150 and 166.
    EXPECT_EQ(Blend_Colours(va_rgb(200, 220, 240), va_rgb(10, 20, 30), 0.65), va_rgb(133, 150, 166));
}

TEST_F(ViewAreaTest, SelectorTextIsCutAtItsButton) {
    // The entry is too long for the selector on purpose.
    PS_Layout_Expected expected;
    static SELECTOR_ENTRY entries[2] = {{va_rgb(10, 20, 30), "MMMMMMMMMMMMMMMM"}, {0, "x"}};
    static int index = 0, on = 1;
    int s = plain_area();
    Add_View_Area_Selector(s, 50, 50, entries, 0, 4, 2, &index, &on);
    draw(s);
    // The selector is the only item, so last is it. Its real width is read back and made even, as
    // for the number field.
    int w = Scrollable_View_Areas[s].last->pixel_width;
    w += w & 1;
    EXPECT_GT(count(150, 140, 150 + w + 6, 152, kInkPx), 0);
    // The text has to stop at x + w + 6. The button beyond is painted in the palette's black, not
    // in kInk, so it does not disturb this count.
    EXPECT_EQ(count(150 + w + 7, 140, 150 + w + 30, 152, kInkPx), 0);
    // The drop-down button in black.
    EXPECT_GT(count(150 + w + 10, 140, 150 + w + 22, 152, kBlack), 30);
    // The cut is also reported to the layout check, as exactly one finding that names the whole
    // entry.
    EXPECT_EQ(expected.found(),
              std::vector<std::string>({"(ohne Titel 1001x701)\tcut by view\tMMMMMMMMMMMMMMMM"}));
}

TEST_F(ViewAreaTest, ItemsScrollAndLaterOnesPaintOver) {
    int s = plain_area();
    // The two rectangles share canvas 30 to 60 in both directions; canvas (40, 40) lies in both
    // and must show the later one's green.
    Add_View_Area_Rectangle(s, 10, 10, 60, 60, va_rgb(255, 0, 0));
    Add_View_Area_Rectangle(s, 30, 30, 80, 80, va_rgb(0, 255, 0));
    Add_View_Area_Line(s, 0, 150, 500, 150, kInk);
    // Screen position is 100 + canvas - scroll, so canvas (40, 40) appears at (135, 130).
    Scrollable_View_Areas[s].scroll_x = 5;
    Scrollable_View_Areas[s].scroll_y = 10;
    draw(s);
    EXPECT_EQ(at(100 + 10 - 5, 100 + 10 - 10), va_px(255, 0, 0));
    EXPECT_EQ(at(100 + 40 - 5, 100 + 40 - 10), va_px(0, 255, 0));
    EXPECT_EQ(at(100 + 9 - 5, 100 + 10 - 10), kBackPx);
    // The line at canvas y 150 lands on 100 + 150 - 10 = 240. It would run from x 95 to 595, but
    // shows only from 100 to 400.
    EXPECT_EQ(at(100, 240), kInkPx);
    EXPECT_EQ(at(400, 240), kInkPx);
    EXPECT_EQ(at(401, 240), kScreen); // clipped
}

