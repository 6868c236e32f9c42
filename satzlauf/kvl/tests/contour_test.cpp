// Contour scales: levels and classes, colours and fill tables, triangles
// filled band by band with their isolines, and the legend beside a block.
#include "graphic_test_util.h"

#include <cmath>

namespace {

class Contour : public Graphic {
protected:
    void TearDown() override {
        KVL_GRAPHIC_COLOR = 0;
        Unpack_Text_Flags(0);
        Graphic::TearDown();
    }
    void read_levels(const std::string& text, int kind) {
        FILE* f = std::tmpfile();
        std::fputs(text.c_str(), f);
        std::rewind(f);
        Read_Contour_Levels(f, kind, 0);
        std::fclose(f);
    }
};

unsigned colour(const KVL_RASTER* r, int x, int y) {
    if (r->depth == 1) return ink(r, x, y) ? 0 : 0xFFFFFF;
    const unsigned char* p = r->origin + (long long)y * r->stride + (long long)x * (r->depth / 8);
    return unsigned(p[2]) << 16 | unsigned(p[1]) << 8 | p[0];
}

TEST_F(Contour, ClassColoursOfTheDefaultList) {
    KVL_GRAPHIC_COLOR = 1;
    Reset_Contour_Scale();
    read_levels("3 0 10 20", 1);
    ASSERT_EQ(KVL_CONTOUR.classes, 4);
    struct Case {
        int i, red, green, blue;
    } cases[] = {{0, 239, 0, 0}, {1, 239, 209, 0}, {2, 84, 223, 63}, {3, 0, 64, 223}};
    for (const Case& c : cases) {
        int red, green, blue;
        Contour_Class_Colour(c.i, KVL_CONTOUR.classes, &red, &green, &blue);
        EXPECT_EQ(red, c.red) << c.i;
        EXPECT_EQ(green, c.green) << c.i;
        EXPECT_EQ(blue, c.blue) << c.i;
    }
    // A level only rounding keeps from zero is zero.
    read_levels("3 -10 1e-9 10", 1);
    EXPECT_EQ(KVL_CONTOUR.levels[1], 0.0f);
    read_levels("3 -10 0.001 10", 1);
    EXPECT_NE(KVL_CONTOUR.levels[1], 0.0f);
}

TEST_F(Contour, MonochromeFillTables) {
    struct Case {
        int flags;
        const char* range;
        int first, last; // fills of class 0 and class 10
        float level0, level9;
    } cases[] = {
        {0, "-5 20", 1, 9, -5, 20},      // |-5| <= 1.5 x 20: the positive half
        {0, "-50 20", 9, 1, -50, 20},    // the negative half
        {0x4, "-5 20", 0, 10, -5, 20},   // table A
        {0x4, "-50 -10", 10, 0, -50, -10},
        {0x400, "-5 20", 9, 9, -20, 20}, // symmetric, the range made symmetric
    };
    for (const Case& c : cases) {
        Unpack_Text_Flags(c.flags);
        Reset_Contour_Scale();
        read_levels(c.range, 0);
        EXPECT_EQ(KVL_CONTOUR.level_count, 10) << c.range;
        EXPECT_EQ(KVL_CONTOUR.fills[0], c.first) << c.flags << " " << c.range;
        EXPECT_EQ(KVL_CONTOUR.fills[10], c.last) << c.flags << " " << c.range;
        EXPECT_FLOAT_EQ(KVL_CONTOUR.levels[0], c.level0);
        EXPECT_FLOAT_EQ(KVL_CONTOUR.levels[9], c.level9);
    }
    // Explicit levels on monochrome: at most ten are used.
    read_levels("12 1 2 3 4 5 6 7 8 9 10 11 12", 1);
    EXPECT_EQ(KVL_CONTOUR.level_count, 10);
    // No levels: one class.
    read_levels("0", 1);
    EXPECT_EQ(KVL_CONTOUR.classes, 1);
}

// Red, green and blue for values below 10, up to 20 and above: a triangle
// whose value is (x + y) / 2 falls into three bands.
const char* THREE_COLOURS = "57 3 3 255 0 0 0 255 0 0 0 255\n47 2 10 20\n";

TEST_F(Contour, TrianglesFilledBandByBand) {
    KVL_COLOR_OUTPUT = 1;
    struct Case {
        int flags;
        std::string records;
        std::vector<std::pair<std::pair<int, int>, unsigned>> points; // world point, colour
    } cases[] = {
        {0, std::string(THREE_COLOURS) + "46 0 0 0 60 0 30 0 60 30\n",
         {{{5, 5}, 0xFF0000}, {{15, 10}, 0x00FF00}, {{30, 25}, 0x0000FF}, {{40, 40}, 0xFFFFFF}}},
        // All corners in one class.
        {0, std::string(THREE_COLOURS) + "46 0 0 12 60 0 12 0 60 19\n",
         {{{5, 5}, 0x00FF00}, {{50, 5}, 0x00FF00}, {{5, 50}, 0x00FF00}}},
        // The middle corner inside the middle band (a pentagon).
        {0, std::string(THREE_COLOURS) + "46 0 0 0 60 0 15 30 60 30\n",
         {{{2, 2}, 0xFF0000}, {{55, 3}, 0x00FF00}, {{30, 55}, 0x0000FF}}},
        // With isolines (switch 0x0008) the band edges are black.
        {0x8, std::string(THREE_COLOURS) + "46 0 0 0 60 0 30 0 60 30\n",
         {{{10, 10}, 0x000000}, {{20, 20}, 0x000000}, {{15, 10}, 0x00FF00}}},
        // A quadrilateral: four triangles round its centre.
        {0, std::string(THREE_COLOURS) + "74 0 0 0 40 0 0 40 40 0 0 40 0\n",
         {{{1, 1}, 0xFF0000}, {{39, 39}, 0xFF0000}, {{20, 20}, 0xFF0000}, {{45, 20}, 0xFFFFFF}}},
        // Turned by the transformation before the block mapping.
        {0, "71 60 0 0 0 1 1.5707963\n" + std::string(THREE_COLOURS) + "46 0 0 0 60 0 30 0 60 30\n",
         {{{55, 5}, 0xFF0000}, {{5, 55}, 0xFFFFFF}}},
    };
    for (const Case& c : cases) {
        Unpack_Text_Flags(c.flags);
        KVL_RASTER* r = records(c.records);
        for (const auto& [p, want] : c.points)
            EXPECT_EQ(colour(r, X(p.first), Y(p.second)), want)
                << c.records << " at " << p.first << "," << p.second;
        Reset_Page_State();
    }
}

TEST_F(Contour, LegendBesideTheBlock) {
    KVL_COLOR_OUTPUT = 1;
    struct Case {
        std::string records;
        int height; // of the legend at 300 dpi
    } cases[] = {
        {"72 0 100\n", 525}, // ten levels: the least height V(520)
        {"47 20 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20\n", 35 * 22},
    };
    for (const Case& c : cases) {
        Unpack_Text_Flags(0x800);
        show(PIXEL_BLOCK, c.records + "0\n");
        KVL_PAGE_BLOCK* legend = KVL_PLACED_TAIL;
        KVL_PAGE_BLOCK* picture = KVL_PLACED_BLOCKS;
        while (picture && picture->next != legend) picture = picture->next;
        ASSERT_NE(picture, nullptr);
        const KVL_RASTER* r = picture->placed.raster;
        EXPECT_EQ(r->width, 112);
        EXPECT_EQ(legend->placed.raster->height, c.height) << c.records;
        // Right of the picture, at its top.
        EXPECT_GT(legend->placed.x * 8, r->width) << c.records;
        EXPECT_EQ(legend->placed.y, KVL_LAST_GRAPHIC_Y);
        // The first box is in the first class colour.
        EXPECT_EQ(colour(legend->placed.raster, 30, 30), 0xEF0000u) << c.records;
        Reset_Page_State();
    }
}

} // namespace

namespace {

TEST(RulerSteps, NiceStepAndFormat) {
    struct Case {
        int count;
        double value, step;
        const char* format;
    } cases[] = {
        {5, 10, 2.5, "%.1f"},      {4, 10, 2.5, "%.1f"},   {1, 7.5, 7.5, "%.0f"}, // a tie keeps d
        {0, -0.03, -0.025, "%.3G"}, {16, 1600, 100, "%.0f"}, {3, 0.12, 0.05, "%.2f"},
        {1, 0, 0, "%.3G"},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(Nice_Step(c.count, c.value), c.step) << c.count << " " << c.value;
        EXPECT_STREQ(Step_Format(Nice_Step(c.count, c.value)), c.format) << c.value;
    }
}

// A 10 x 10 cm block with the ruler frame: margins of V(58) = 58, the
// frame at 58 and width - 59.
TEST_F(Contour, RulerFrameClearsItsBandAndTicksTheWorld) {
    Unpack_Text_Flags(0x40 | 0x10);
    KVL_RASTER* r = show("0 0 0\n0 0 0\n-1\n0 10 0 10\n", "20 55\n24 -1 11 11 -1\n0\n");
    ASSERT_NE(r, nullptr);
    const int W = r->width, H = r->height, left = 58, right = W - 59, top = 58, bottom = H - 59;
    EXPECT_FALSE(ink(r, 2, 2)); // the corner bands are cleared
    EXPECT_FALSE(ink(r, W - 3, H - 3));
    EXPECT_TRUE(ink(r, left, (top + bottom) / 2)); // frame
    EXPECT_TRUE(ink(r, right, (top + bottom) / 2));
    EXPECT_TRUE(ink(r, (left + right) / 2, top));
    EXPECT_TRUE(ink(r, (left + right) / 2, bottom));
    EXPECT_TRUE(ink(r, left + 10, top + 10)); // the picture stays inside
    // World 5 is a major tick on both axes: M / 3 = 19 pixels long.
    const int x5 = Block_Map_X(5), y5 = Block_Map_Y(5);
    for (int d : {1, 18}) {
        EXPECT_TRUE(ink(r, x5, top - d)) << d;
        EXPECT_TRUE(ink(r, x5, bottom + d)) << d;
        EXPECT_TRUE(ink(r, left - d, y5)) << d;
        EXPECT_TRUE(ink(r, right + d, y5)) << d;
    }
    EXPECT_FALSE(ink(r, x5, top - 20));
    // A minor tick a fifth of a step on: M / 6 = 9 pixels.
    int minor = 0;
    for (int x = x5 + 1; x < right && !minor; ++x)
        if (ink(r, x, top - 1)) minor = x;
    ASSERT_GT(minor, 0);
    EXPECT_TRUE(ink(r, minor, top - 9));
    EXPECT_FALSE(ink(r, minor, top - 11));
    // Numbers below the frame: more ink in the band than the ticks.
    int band = 0;
    for (int y = bottom + 21; y < H; ++y)
        for (int x = 0; x < W; ++x) band += ink(r, x, y);
    EXPECT_GT(band, 100);
    // The transparent-patterns switch is back.
    EXPECT_TRUE(Text_Flag(0x10));
}

} // namespace
