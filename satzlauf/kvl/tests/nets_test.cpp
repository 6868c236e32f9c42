// LOADNODES and SHOWNET: the node table and the net drawn from it.
#include "graphic_test_util.h"

namespace {

// Pixel size: SHOWNET's inner margins are 50, so world (x, y) lies at
// raster (x + 50, 150 - y) in a 200 x 200 raster.
const char* NET_BLOCK = "0 0 0\n0 0 0\n-2\n0 100 0 100\n";
int NX(int x) { return x + 50; }
int NY(int y) { return 150 - y; }

class Nets : public Graphic {
protected:
    void load(const std::string& text) {
        Close_All_KVL_Files();
        open("#LOADNODES\n" + text);
        const KVL_KEYWORD* k = Find_Next_Keyword();
        ASSERT_NE(k, nullptr);
        k->handler();
    }
    KVL_RASTER* net(const std::string& records) {
        Close_All_KVL_Files();
        KVL_PAGE_BLOCK* before = KVL_PLACED_TAIL;
        open("#SHOWNET\n" + std::string(NET_BLOCK) + records);
        const KVL_KEYWORD* k = Find_Next_Keyword();
        EXPECT_NE(k, nullptr);
        if (k) k->handler();
        return KVL_PLACED_TAIL != before ? KVL_PLACED_TAIL->placed.raster : nullptr;
    }
};

TEST_F(Nets, NodeTableTakesThePairsThatAreThere) {
    struct Case {
        std::string text;
        int count;
        float x_last, y_last;
    } cases[] = {
        {"3\n0 0 10 20\n", 2, 10, 20},
        {"2 1.5 2.5\n3.5 4.5\n", 2, 3.5f, 4.5f},
        {"-1\n1 2\n", 0, 0, 0},
        {"0\n", 0, 0, 0},
        {"2000000000\n7 8\n", 1, 7, 8}, // a count alone allocates nothing
    };
    for (const Case& c : cases) {
        load("4\n9 9 9 9 9 9 9 9\n");
        load(c.text);
        EXPECT_EQ(Node_Count(), c.count) << c.text;
        if (c.count) {
            EXPECT_EQ(Node_X(c.count - 1), c.x_last);
            EXPECT_EQ(Node_Y(c.count - 1), c.y_last);
        }
    }
}

TEST_F(Nets, ElementsOfOneTwoAndMoreNodes) {
    load("4\n10 10 90 10 10 90 50 50\n");
    struct Case {
        std::string records;
        std::vector<std::pair<int, int>> inked, blank; // world points
    } cases[] = {
        {"1 3\n",
         {{50 + 6, 50}, {50, 50 + 6}},
         {{50, 50}, {10, 10}}}, // a marker with a cleared inside
        {"3 0 1 2\n", {{50, 10}, {10, 50}, {50, 50}}, {{30, 30}, {90, 90}}},
        {"2 0 1\n", {{50, 10}, {50, 12}, {50, 8}}, {{50, 14}, {50, 6}}}, // five pixels wide
        {"0 3\n1 3\n", {}, {{50 + 6, 50}}},                              // 0 ends the records
        {"3 0 1 9\n1 3\n", {{50 + 6, 50}}, {{50, 10}}},                  // node 9 is not there
        {"2 0 -1\n1 3\n", {{50 + 6, 50}}, {{50, 10}}},
        // A node count far beyond the numbers that follow ends the records
        // where they run out: the element is left out.
        {"1 3\n2000000000 0 1 2\n", {{50 + 6, 50}}, {{50, 10}}},
    };
    for (const Case& c : cases) {
        KVL_RASTER* r = net(c.records);
        ASSERT_NE(r, nullptr) << c.records;
        EXPECT_EQ(r->width, 200);
        for (auto [x, y] : c.inked) EXPECT_TRUE(ink(r, NX(x), NY(y))) << c.records << " at " << x << "," << y;
        for (auto [x, y] : c.blank) EXPECT_FALSE(ink(r, NX(x), NY(y))) << c.records << " at " << x << "," << y;
        Reset_Page_State();
    }
    // Before any nodes: the block, and nothing in it.
    load("0\n");
    KVL_RASTER* r = net("1 0\n3 0 1 2\n");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(ink_count(r), 0);
}

} // namespace

namespace {

class Contours : public Nets {
protected:
    void TearDown() override {
        Unpack_Text_Flags(0);
        Nets::TearDown();
    }
    // Runs one SHOWCON in a pixel block (world (x, y) at X(x), Y(y));
    // answers the picture and the block placed after it, if any.
    KVL_RASTER* con(const std::string& records, KVL_RASTER** legend = nullptr) {
        return placed_by("#SHOWCON\n" + std::string(PIXEL_BLOCK) + records, legend);
    }
};

unsigned rgb_at(const KVL_RASTER* r, int x, int y) {
    if (r->depth == 1) return ink(r, x, y) ? 0 : 0xFFFFFF;
    const unsigned char* p = r->origin + (long long)y * r->stride + (long long)x * (r->depth / 8);
    return unsigned(p[2]) << 16 | unsigned(p[1]) << 8 | p[0];
}

TEST_F(Contours, ElementsPointersBoxesAndLists) {
    load("5\n0 0 40 0 40 40 0 40 80 80\n");
    KVL_COLOR_OUTPUT = 1;
    Unpack_Text_Flags(0x002); // no legend
    // Equal values: four triangles of class 5 of 11 (levels 0, 11.1, ... 100).
    KVL_RASTER* r = con("0 100\n4 0 50 1 50 2 50 3 50\n0\n0\n0\n");
    ASSERT_NE(r, nullptr);
    for (auto [x, y] : {std::pair{20, 20}, {2, 2}, {38, 38}, {2, 38}})
        EXPECT_EQ(rgb_at(r, X(x), Y(y)), 0xB7EF00u) << x << "," << y;
    EXPECT_EQ(rgb_at(r, X(60), Y(20)), 0xFFFFFFu);
    Reset_Page_State();
    // A node outside the table leaves its element out; the next is drawn.
    r = con("0 100\n3 0 50 1 50 9 50\n3 0 50 1 50 2 50\n0\n0\n0\n");
    EXPECT_EQ(rgb_at(r, X(30), Y(5)), 0xB7EF00u);
    EXPECT_EQ(rgb_at(r, X(5), Y(30)), 0xFFFFFFu);
    Reset_Page_State();

    KVL_COLOR_OUTPUT = 0;
    // The backslash pointer draws nothing; the other one is there.
    r = con("0 100\n11 20 20 0 \\A 1.5707963 B\n0\n0\n0\n");
    EXPECT_TRUE(ink(r, X(20), Y(27)));
    EXPECT_FALSE(ink(r, X(27), Y(20)));
    Reset_Page_State();
    // A box too low for any bit font: stroke text, a frame, a shadow.
    // h = 4, g = 2, W = 31; the point (60, 60) at (66, 46).
    r = con("0 100\n13 2 10 3 30\n14 60 60 AB CD\n0\n0\n0\n");
    const int left = 31, right = 64, top = 30, bottom = 42;
    EXPECT_TRUE(ink(r, left, (top + bottom) / 2));
    EXPECT_TRUE(ink(r, right, (top + bottom) / 2));
    EXPECT_TRUE(ink(r, (left + right) / 2, top));
    EXPECT_TRUE(ink(r, right, bottom + 1)); // shadow
    EXPECT_TRUE(ink(r, right + 2, bottom + 4));
    EXPECT_FALSE(ink(r, right + 1, bottom + 4));
    EXPECT_FALSE(ink(r, left, bottom + 1));
    Reset_Page_State();
    // Code 0 starts the line list (a straight line 3 wide) and the labels.
    r = con("0 100\n0\n3 0 50 90 50 0\n0\n1 60 20 N7\n0\n");
    EXPECT_TRUE(ink(r, X(45), Y(50)));
    EXPECT_TRUE(ink(r, X(45), Y(51)));
    EXPECT_FALSE(ink(r, X(45), Y(53)));
    int label = 0;
    for (int y = Y(30); y < Y(10); ++y)
        for (int x = X(45); x < X(75); ++x) label += ink(r, x, y);
    EXPECT_GT(label, 20);
    Reset_Page_State();
    // An arc of height 10 over a chord of 40, counter-clockwise round its
    // centre (30, 65): down to y = 40.
    r = con("0 100\n0\n1 10 50 50 50 10\n0\n0\n");
    EXPECT_TRUE(ink(r, X(30), Y(40)) || ink(r, X(30), Y(41)));
    EXPECT_FALSE(ink(r, X(30), Y(50)));
}

TEST_F(Contours, LegendUnlessSwitchedOff) {
    load("3\n0 0 40 0 0 40\n");
    for (int flags : {0, 0x002}) {
        Unpack_Text_Flags(flags);
        KVL_RASTER* legend = nullptr;
        KVL_RASTER* r = con("-10 10\n3 0 -10 1 0 2 10\n0\n0\n0\n", &legend);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(legend != nullptr, flags == 0) << flags;
        // With the legend switch off the block reserves no room beside it.
        EXPECT_EQ(r->width, 112) << flags;
        Reset_Page_State();
    }
}

// The text box takes the largest of the tiny font and the fonts of index 1
// and 0 that is not higher than the box; when none is that low, the
// stroke font with the box's own size; of two as high, the later. A bit
// font sets the box height to its cell and the width to m times its "0".
TEST_F(Contours, TextBoxFontFollowsTheBoxHeight) {
    Unpack_Text_Flags(0x002);
    const BITFONT* fonts[3] = {KVL_FONT_TINY, KVL_FONT_TABLE[1], KVL_FONT_TABLE[0]};
    for (const BITFONT* f : fonts)
        ASSERT_NE(f, nullptr);
    auto zero_width = [](const BITFONT* f) {
        BITFONT_BOX b;
        Bitfont_String_Extent(f, 0, 0, "0", 1, &b);
        return b.x1 - b.x0 + 1;
    };
    ASSERT_LT(fonts[0]->height, fonts[2]->height);
    ASSERT_LE(fonts[1]->height, fonts[2]->height);
    // Font 0 must be told from font 1 by its box.
    ASSERT_TRUE(fonts[1]->height != fonts[2]->height ||
                zero_width(fonts[1]) != zero_width(fonts[2]));
    struct Case {
        int box_height; // pixels: the world height + 1
        const BITFONT* font;
    } cases[] = {
        {3, nullptr},
        {fonts[0]->height - 1, nullptr},
        {fonts[0]->height, fonts[0]},
        {fonts[2]->height, fonts[2]}, // also when font 1 is as high
        {fonts[2]->height + 40, fonts[2]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box_height);
        Close_All_KVL_Files();
        KVL_PAGE_BLOCK* before = KVL_PLACED_TAIL;
        // World 0..400 in pixels: (x, y) at (x + 6, 406 - y); a box of one
        // line of four characters, 30 wide, at (300, 200).
        open("#SHOWCON\n0 0 0\n0 0 0\n-2\n0 400 0 400\n0 100\n13 1 4 " +
             std::to_string(c.box_height - 1) + " 30\n14 300 200 0\n0\n0\n0\n");
        const KVL_KEYWORD* k = Find_Next_Keyword();
        ASSERT_NE(k, nullptr);
        k->handler();
        ASSERT_NE(KVL_PLACED_TAIL, before);
        const KVL_RASTER* r = KVL_PLACED_TAIL->placed.raster;
        const int h = c.font ? c.font->height : c.box_height, g = h / 2;
        const int W = c.font ? 4 * zero_width(c.font) : 31;
        const int px = 306, py = 206;
        const int left = px - W - 2 * g, right = px - g, top = py - 5 * g, bottom = py - 2 * g;
        const int mid = (top + bottom) / 2;
        EXPECT_TRUE(ink(r, left, mid));
        EXPECT_FALSE(ink(r, left - 1, mid));
        EXPECT_TRUE(ink(r, right, mid));
        EXPECT_FALSE(ink(r, right + 1, mid));
        EXPECT_TRUE(ink(r, left + 1, top));
        EXPECT_FALSE(ink(r, left + 1, top - 1));
        Reset_Page_State();
    }
}

} // namespace

namespace {

class Plans : public Nets {
protected:
    void TearDown() override {
        Unpack_Text_Flags(0);
        Nets::TearDown();
    }
    // World 0..400 in pixels: (x, y) at (x + 50, 450 - y).
    KVL_RASTER* plan(const std::string& records) {
        Close_All_KVL_Files();
        KVL_PAGE_BLOCK* before = KVL_PLACED_TAIL;
        open("#SHOWPOS\n0 0 0\n0 0 0\n-2\n0 400 0 400\n" + records);
        const KVL_KEYWORD* k = Find_Next_Keyword();
        EXPECT_NE(k, nullptr);
        if (k) k->handler();
        return KVL_PLACED_TAIL != before ? KVL_PLACED_TAIL->placed.raster : nullptr;
    }
};
int PX(int x) { return x + 50; }
int PY(int y) { return 450 - y; }

// A closed 80 x 80 square with its lower left corner at (x, y).
std::string square(int number, int x, int y) {
    char s[160];
    std::snprintf(s, sizeof s, "4 %d 1 %d %d  %d %d 0  %d %d 0  %d %d 0  %d %d 0\n", number, x, y, x + 80, y,
                  x + 80, y + 80, x, y + 80, x, y);
    return s;
}

// The ink of a square's fill in a window of whole pattern periods (8
// pixels across, 12 down) near its lower left corner, away from its label:
// the same for the same pattern wherever the square stands.
int inside(const KVL_RASTER* r, int x, int y) {
    int n = 0;
    const int x0 = Block_Map_X(float(x)), y0 = Block_Map_Y(float(y));
    for (int py = y0 - 16; py < y0 - 4; ++py)
        for (int px = x0 + 4; px < x0 + 12; ++px) n += ink(r, px, py);
    return n;
}

int ink_near(const KVL_RASTER* r, int x, int y, int d) {
    int n = 0;
    for (int py = PY(y) - d; py <= PY(y) + d; ++py)
        for (int px = PX(x) - d; px <= PX(x) + d; ++px) n += ink(r, px, py);
    return n;
}

TEST_F(Plans, AreaPatternsCycleAfterEleven) {
    // The twelfth square where the patterns' grid (8 across, 12 down)
    // meets the first one's corner again.
    plan("0\n");
    int x12 = 264, y12 = 176;
    while ((Block_Map_X(float(x12)) - Block_Map_X(0)) % 8) ++x12;
    while ((Block_Map_Y(0) - Block_Map_Y(float(y12))) % 12) ++y12;
    Reset_Page_State();
    std::string records;
    for (int i = 0; i < 11; ++i) {
        records += square(i + 1, (i % 4) * 88, (i / 4) * 88);
        if (i == 5) records += square(0, 0, 264); // unnumbered: blank, the cycle stays
    }
    records += square(12, x12, y12);
    KVL_RASTER* r = plan(records + "0\n");
    ASSERT_NE(r, nullptr);
    const int first = inside(r, 0, 0);
    EXPECT_GT(first, 0);
    EXPECT_NE(inside(r, 88, 0), first);
    EXPECT_NE(inside(r, 0, 88), first);    // the fifth
    EXPECT_EQ(inside(r, x12, y12), first); // the twelfth: pattern 2 again
    EXPECT_EQ(inside(r, 0, 264), 0);
    EXPECT_EQ(ink_near(r, 40, 304, 6), 0); // no label in the unnumbered one
    EXPECT_GT(ink_near(r, 40, 40, 6), 0);
}

TEST_F(Plans, LinesArcsAndExtraLabels) {
    struct Case {
        int flags;
        std::string records;
        std::vector<std::pair<int, int>> inked, blank;
    } cases[] = {
        // A line: five pixels wide, with markers at its points.
        {0, "1 5 0 10 50 90 50 0\n0\n", {{30, 52}, {30, 48}, {10 + 6, 50}}, {{30, 54}, {30, 46}}},
        // A half circle over the chord 10..50 (h = 20): down to y = 30.
        {0, "1 0 0 10 50 50 50 20\n0\n", {{30, 30}}, {{30, 70}, {30, 50}}},
        // An arc of chord 0 adds nothing: only the straight part.
        {0, "2 0 0 10 50 10 50 20 50 50 0\n0\n", {{30, 50}}, {{10, 30}, {10, 70}}},
        // 0x20: the outline, no fill.
        {0x20, square(3, 100, 100), {{100, 120}}, {{106, 106}}},
    };
    for (const Case& c : cases) {
        Unpack_Text_Flags(c.flags);
        KVL_RASTER* r = plan(c.records);
        ASSERT_NE(r, nullptr) << c.records;
        for (auto [x, y] : c.inked) EXPECT_TRUE(ink(r, PX(x), PY(y))) << c.records << " at " << x << "," << y;
        for (auto [x, y] : c.blank) EXPECT_FALSE(ink(r, PX(x), PY(y))) << c.records << " at " << x << "," << y;
        EXPECT_FALSE(Text_Flag(0x20)); // acts once
        Reset_Page_State();
    }
    // n = 0 ends the positions; the extra labels follow, unless 0x20.
    for (int flags : {0, 0x20}) {
        Unpack_Text_Flags(flags);
        KVL_RASTER* r = plan("0\n7 200 200\n0\n");
        EXPECT_EQ(ink_near(r, 200, 200, 8) > 0, flags == 0) << flags;
        Reset_Page_State();
    }
    // The square's inside is filled again on the next keyword.
    Unpack_Text_Flags(0x20);
    KVL_RASTER* r = plan(square(3, 96, 96) + "0\n");
    EXPECT_EQ(inside(r, 96, 96), 0);
    Reset_Page_State();
    r = plan(square(3, 96, 96) + "0\n0\n");
    EXPECT_GT(inside(r, 96, 96), 0);
}

} // namespace
