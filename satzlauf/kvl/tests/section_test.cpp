// Section diagrams and striped pictures: bars, outlines, value axis, base
// line and legend of #SHOWCUT, and the stripes of #STRIPEGRAFIC joined
// below the picture or moved with their captions to the next page.
#include "graphic_test_util.h"

#include "kvloutput/bitfonts.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A block of 1000 x 600 base pixels without inner margins. At 300 dpi the
// diagram's frame is left 285, top 120, bottom 510, the axis at column 36,
// the bar pitch 13 and the diagram ends at column 896; an x range of 0 to
// 48 gives one x unit per bar, so x lies at column 13 x + 279.
const char* CUT_BLOCK = "0 0 0\n0 0 0\n-2\n0 1000 0 600\n";
int column_of(float x) {
    return int(13 * x) + 279;
}

class Sections : public Graphic {
  protected:
    void SetUp() override {
        Graphic::SetUp();
        KVL_BLOCK_MARGIN_X = KVL_BLOCK_MARGIN_Y = 0;
    }
    // Runs one #SHOWCUT; the diagram and the legend placed after it.
    KVL_RASTER* cut(const std::string& operands, KVL_RASTER** legend = nullptr) {
        return placed_by("#SHOWCUT\n" + std::string(CUT_BLOCK) + operands, legend);
    }
};

int column_ink(const KVL_RASTER* r, int x, int y1, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        n += ink(r, x, y);
    return n;
}

// One curve or two: with one, only every second bar position carries a
// bar; each curve gets its own legend row, and the store is taken back.
TEST_F(Sections, BarsInterleaveAndTheLegendHasARowPerCurve) {
    struct Case {
        const char* operands;
        bool second_bar;
        int legend_rows;
    } cases[] = {
        {"1 1 0\nM\nkN\n0 48 0 39\n0 10\n48 10\n", false, 1},
        {"2 1 0\nM\nV\nkN\n0 48 0 39\n0 10 20\n48 10 20\n", true, 2},
        {"3 1 0\nM\nV\nN\nkN\n0 48 0 39\n0 10 20 5\n48 10 20 5\n", true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operands);
        KVL_RASTER* legend = nullptr;
        KVL_RASTER* r = cut(c.operands, &legend);
        ASSERT_NE(r, nullptr);
        // Bar 0 stands at columns 280..290 from the base row 510 up to the
        // value 10 (10 pixels a unit); bar 1 begins at column 293.
        EXPECT_GT(column_ink(r, 280, 412, 508), 90);
        EXPECT_TRUE(ink(r, 285, 410));
        if (c.second_bar)
            EXPECT_GT(column_ink(r, 293, 412, 508), 90);
        else
            EXPECT_LT(column_ink(r, 293, 412, 508), 10);
        // Legend rows 84 pixels apart, each framed from the left edge.
        ASSERT_NE(legend, nullptr);
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(ink(legend, 0, row * 84 + 30), row < c.legend_rows) << "row " << row;
        Reset_Page_State();
    }
}

// The base line lies where the value 0 falls: a range above zero still
// starts at 0, a range across zero puts it inside; a long name is cut
// without shifting the operands after it.
TEST_F(Sections, BaseLineFollowsTheValueRange) {
    const std::string long_name(60, 'Q');
    struct Case {
        std::string operands;
        int base_row;
    } cases[] = {
        {"1 1 0\nM\nkN\n0 48 0 39\n0 10\n48 10\n", 510},
        {"1 1 0\nM\nkN\n0 48 20 39\n0 25\n48 25\n", 510},  // vlo > 0 becomes 0
        {"1 1 0\nM\nkN\n0 48 -39 39\n0 10\n48 10\n", 315}, // 5 pixels a unit
        {"1 1 0\nM\nkN\n0 48 39 -39\n0 10\n48 10\n", 510}, // empty: 0 to 1
        {"1 1 0\n" + long_name + "\nkN\n0 48 -39 39\n0 10\n48 10\n", 315},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operands);
        KVL_RASTER* r = cut(c.operands);
        ASSERT_NE(r, nullptr);
        // Past the grid lines only the base line of width 5 remains.
        EXPECT_TRUE(ink(r, 940, c.base_row));
        EXPECT_FALSE(ink(r, 940, c.base_row - 6));
        EXPECT_FALSE(ink(r, 940, c.base_row + 6));
        Reset_Page_State();
    }
}

// Flag 0x100 turns the value axis over: a positive value hangs below the
// base line and the arrow moves to the bottom end; 0x200 puts arrows at
// both ends.
TEST_F(Sections, TurnedAxisAndArrows) {
    struct Case {
        int flags;
        int base_row, bar_top;
        bool top_arrow, bottom_arrow;
    } cases[] = {
        {0x000, 510, 410, true, false},
        {0x100, 120, 220, false, true},
        {0x200, 510, 410, true, true},
        {0x300, 120, 220, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        KVL_RASTER* r = cut("1 1 " + std::to_string(c.flags) + "\nM\nkN\n0 48 0 39\n0 10\n48 10\n");
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(ink(r, 940, c.base_row));
        // Bar 0's left side runs from the base line to the value.
        const int mid = (c.base_row + c.bar_top) / 2;
        EXPECT_TRUE(ink(r, 280, mid));
        EXPECT_GT(column_ink(r, 280, std::min(c.base_row, c.bar_top) + 3,
                             std::max(c.base_row, c.bar_top) - 3),
                  std::abs(c.base_row - c.bar_top) - 10);
        EXPECT_FALSE(ink(r, 280, c.bar_top + (c.bar_top - c.base_row) / 5));
        // The axis runs from row 60 to row 570; the arrow strokes reach 12
        // columns to each side over 42 rows.
        EXPECT_EQ(ink(r, 28, 88), c.top_arrow);
        EXPECT_EQ(ink(r, 28, 542), c.bottom_arrow);
        Reset_Page_State();
    }
}

// The tick numbers: with 0x200 the label of -5 shows what the label of 5
// shows; without it they differ.
TEST_F(Sections, UnsignedTickNumbers) {
    const BITFONT* font = KVL_FONT_SMALL;
    ASSERT_NE(font, nullptr);
    // The label band of a tick row (the text's baseline lies 9 rows below),
    // left of the base line's end post.
    auto label = [&](const KVL_RASTER* r, int row) {
        std::vector<bool> bits;
        for (int y = row + 9 - font->baseline; y < row + 9 - font->baseline + font->height; ++y)
            for (int x = 55; x < 200; ++x)
                bits.push_back(ink(r, x, y));
        return bits;
    };
    ASSERT_LE(font->height, 32); // the bands of neighbouring ticks do not meet
    for (int flags : {0x000, 0x200}) {
        SCOPED_TRACE(flags);
        // Ticks every 2.5 at 13 pixels a unit: above zero at rows
        // 510 - 32.5 j; below zero (range -30..0, base at 120) at rows
        // 120 + 32.5 j.
        KVL_RASTER* up = cut("1 1 " + std::to_string(flags) + "\nM\nkN\n0 48 0 30\n0 10\n48 10\n");
        ASSERT_NE(up, nullptr);
        const std::vector<bool> five = label(up, 445);
        Reset_Page_State();
        KVL_RASTER* down =
            cut("1 1 " + std::to_string(flags) + "\nM\nkN\n0 48 -30 0\n0 -10\n48 -10\n");
        ASSERT_NE(down, nullptr);
        const std::vector<bool> minus_five = label(down, 185);
        EXPECT_NE(std::count(five.begin(), five.end(), true), 0);
        EXPECT_EQ(five == minus_five, flags == 0x200);
        Reset_Page_State();
    }
}

// Intervals that touch are joined by a jump line; a gap closes the first
// with a post down to the base line and opens the next with one up.
TEST_F(Sections, TouchingIntervalsJumpAndGapsGetPosts) {
    struct Case {
        const char* next_start;
        bool jump, posts;
    } cases[] = {
        {"20", true, false},
        {"20.0005", true, false},
        {"24", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.next_start);
        KVL_RASTER* r = cut(std::string("1 2 0\nM\nkN\n0 48 0 39\n0 10\n20 10\n") + c.next_start +
                            " 30\n48 30\n");
        ASSERT_NE(r, nullptr);
        const int end = column_of(20);
        // Between the two values (rows 410 and 210).
        EXPECT_EQ(column_ink(r, end, 250, 370) > 100, c.jump);
        // Between the first value and the base line.
        EXPECT_EQ(column_ink(r, end, 420, 500) > 70, c.posts);
        Reset_Page_State();
    }
}

// Bad counts leave the placed block empty and draw no legend.
TEST_F(Sections, BadCountsLeaveAnEmptyBlock) {
    for (const char* counts : {"0 1 0", "4 1 0", "1 0 0", "-1 1 0"}) {
        SCOPED_TRACE(counts);
        KVL_RASTER* legend = nullptr;
        KVL_RASTER* r = cut(std::string(counts) + "\nM\nkN\n0 48 0 39\n0 10\n48 10\n", &legend);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(ink_count(r), 0);
        EXPECT_EQ(legend, nullptr);
        Reset_Page_State();
    }
}

// Values far beyond the value range, or not numbers, stop at the edge of
// the coordinate range: the bars and outlines run off the block instead of
// wrapping round into it, and the rest of the diagram is drawn.
TEST_F(Sections, HugeValuesRunOffTheBlock) {
    for (const char* values : {"0 1e30\n48 1e30\n", "0 -1e30\n48 10\n", "0 nan\n48 10\n"}) {
        SCOPED_TRACE(values);
        KVL_RASTER* legend = nullptr;
        KVL_RASTER* r = cut(std::string("1 1 0\nM\nkN\n0 48 0 39\n") + values, &legend);
        ASSERT_NE(r, nullptr);
        EXPECT_NE(legend, nullptr);
        EXPECT_TRUE(ink(r, 36, 300));  // the value axis
        EXPECT_TRUE(ink(r, 600, 510)); // the base line
        Reset_Page_State();
    }
}

// A picture of 100 x 100 pixels (no inner margins) between an upper and
// a lower caption, followed by stripes.
const char* STRIPE_HEADER = "1 0 0\n Oben\n1 0 0\n Unten\n-2\n0 100 0 100\n1 0 50 100 50\n0\n";

class Stripes : public Graphic {
  protected:
    void run(const std::string& stripes) {
        Close_All_KVL_Files();
        open("#STRIPEGRAFIC\n" + std::string(STRIPE_HEADER) + stripes +
             "#SHOWTEXT\n x\n#END_OF_TEXT\n");
        const KVL_KEYWORD* k = Find_Next_Keyword();
        ASSERT_NE(k, nullptr);
        k->handler();
    }
    // The placed blocks of the current page in order.
    std::vector<KVL_PAGE_BLOCK*> blocks() {
        std::vector<KVL_PAGE_BLOCK*> v;
        for (KVL_PAGE_BLOCK* b = KVL_PLACED_BLOCKS; b; b = b->next)
            v.push_back(b);
        return v;
    }
};

// A stripe that fits joins the picture (its world y counted up from its
// own bottom row) and pushes the lower caption down; a height of 0 ends
// the stripes, and the records after it are skipped by the keyword loop.
TEST_F(Stripes, FittingStripesJoinThePicture) {
    struct Case {
        const char* stripes;
        int height;   // of the picture afterwards
        int line_row; // a row with the stripe's line, or -1
    } cases[] = {
        {" 0 0\n1 0 10 100 10\n0\n", 100, -1},
        {" 50 50\n1 0 10 100 10\n0\n 0 0\n", 150, 140},
        {" 50 50\n1 0 10 100 10\n0\n 0 0\n 30 30\n1 0 10 100 10\n0\n", 150, 140},
        {" 50 50\n1 0 10 100 10\n0\n 30 30\n1 0 20 100 20\n0\n 0 0\n", 180, 160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stripes);
        run(c.stripes);
        ASSERT_EQ(recorded_pages().size(), 0u);
        const std::vector<KVL_PAGE_BLOCK*> b = blocks();
        ASSERT_EQ(b.size(), 3u);
        KVL_RASTER* picture = b[1]->placed.raster;
        EXPECT_EQ(picture->height, c.height);
        EXPECT_TRUE(ink(picture, 50, 50)); // the picture's own line
        if (c.line_row >= 0) {
            EXPECT_TRUE(ink(picture, 50, c.line_row));
        }
        // The lower caption moved down by the stripes.
        EXPECT_EQ(b[2]->placed.y - b[1]->placed.y, c.height + Scale_To_Device_X(30));
        // The keyword loop goes on at the next keyword.
        const KVL_KEYWORD* next = Find_Next_Keyword();
        ASSERT_NE(next, nullptr);
        EXPECT_STREQ(next->name, "SHOWTEXT");
        Reset_Page_State();
    }
}

// A stripe whose need does not fit ends the page, even when its height
// would; it goes to the new page between fresh copies of the captions,
// and the next stripe joins it there.
TEST_F(Stripes, StripeThatDoesNotFitMovesWithTheCaptions) {
    struct Case {
        int need;
        bool moves;
    } cases[] = {{60, false}, {2000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.need);
        recorded_pages().clear();
        KVL_BOTTOM_LIMIT = 1000;
        run(" 50 50\n1 0 10 100 10\n0\n 60 " + std::to_string(c.need) +
            "\n1 0 20 100 20\n0\n 40 40\n1 0 30 100 30\n0\n 0 0\n");
        const std::vector<KVL_PAGE_BLOCK*> b = blocks();
        ASSERT_EQ(b.size(), 3u);
        EXPECT_EQ(recorded_pages().size(), c.moves ? 1u : 0u);
        KVL_RASTER* picture = b[1]->placed.raster;
        const int v30 = Scale_To_Device_X(30);
        if (c.moves) {
            // The new page: upper caption at the top, then the stripe of 60
            // rows with the third stripe joined (line at 60 - 20 and 100 - 30).
            EXPECT_EQ(b[0]->placed.y, 0);
            EXPECT_EQ(b[0]->placed.raster, KVL_LAST_UPPER_CAPTION);
            EXPECT_EQ(b[2]->placed.raster, KVL_LAST_LOWER_CAPTION);
            EXPECT_EQ(b[1]->placed.y, Raster_Outer_Height(b[0]->placed.raster) + v30);
            EXPECT_EQ(KVL_LAST_GRAPHIC_Y, b[1]->placed.y);
            EXPECT_EQ(picture->height, 100);
            EXPECT_TRUE(ink(picture, 50, 40));
            EXPECT_TRUE(ink(picture, 50, 70));
            EXPECT_FALSE(ink(picture, 50, 50));
            EXPECT_EQ(KVL_CURRENT_Y,
                      b[2]->placed.y + Raster_Outer_Height(b[2]->placed.raster) + 2 * v30);
        } else {
            EXPECT_EQ(picture->height, 250);
            EXPECT_TRUE(ink(picture, 50, 50));
        }
        EXPECT_EQ(b[2]->placed.y - b[1]->placed.y, picture->height + v30);
        Reset_Page_State();
    }
}

} // namespace
