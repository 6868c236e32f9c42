// Rectangles and the text engine's one-pixel lines.
#include "raster_test_util.h"

namespace {

int ink(const KVL_RASTER* r) {
    int n = 0;
    for (int y = 0; y < r->height; ++y)
        for (int x = 0; x < r->width; ++x) n += bit(r, x, y);
    return n;
}

TEST(FillRect, ClipsAndIgnoresEmptyBoxes) {
    struct Case {
        int x1, y1, x2, y2;
        int pixels;
    } cases[] = {
        {2, 1, 5, 3, 12},     // 4 x 3
        {-3, 0, 1, 0, 2},     // starts at column 0
        {6, 0, 40, 1, 20},    // cut at the right edge (width 16)
        {5, 0, 4, 3, 0},      // x1 > x2: nothing
        {0, 9, 3, 12, 0},     // below the raster
        {-5, -5, -1, 3, 0},   // left of it
        {0, 0, 15, 7, 128},   // all of it
    };
    for (const Case& c : cases) {
        RasterPtr r = make_raster(16, 8);
        Raster_Fill_Rect(c.x1, c.y1, c.x2, c.y2, -1, r.get());
        EXPECT_EQ(ink(r.get()), c.pixels) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
    Raster_Fill_Rect(0, 0, 1, 1, -1, nullptr);
}

TEST(FillRect, PatternZeroClearsInReplaceMode) {
    RasterPtr r = make_raster(16, 4);
    Raster_Fill_Rect(0, 0, 15, 3, -1, r.get());
    KVL_FILL_OPAQUE = 1;
    Raster_Fill_Rect(4, 1, 7, 2, 0, r.get());
    KVL_FILL_OPAQUE = 0;
    EXPECT_EQ(ink(r.get()), 64 - 8);
    EXPECT_FALSE(bit(r.get(), 5, 1));
}

TEST(ThickLine, OnePixelLines) {
    RasterPtr r = make_raster(16, 8);
    // Drawn from the end with the larger x: the same pixels either way.
    Raster_Draw_Thick_Line(10, 2, 2, 2, 1, 1, r.get());
    int drawn = ink(r.get());
    EXPECT_GE(drawn, 8);
    EXPECT_TRUE(bit(r.get(), 2, 2));
    RasterPtr s = make_raster(16, 8);
    Raster_Draw_Thick_Line(2, 2, 10, 2, 1, 1, s.get());
    EXPECT_EQ(std::memcmp(r->origin, s->origin, size_t(r->stride) * r->height), 0);
    // Colour 0 erases; 80 draws solid.
    Raster_Draw_Thick_Line(2, 2, 10, 2, 0, 1, r.get());
    EXPECT_EQ(ink(r.get()), 0);
    Raster_Draw_Thick_Line(0, 5, 12, 5, 80, 1, r.get());
    EXPECT_GE(ink(r.get()), 12);
    // Nothing while page output is off.
    RasterPtr t = make_raster(16, 8);
    KVL_PAGE_OUTPUT = 0;
    Raster_Draw_Thick_Line(0, 1, 12, 1, 1, 1, t.get());
    KVL_PAGE_OUTPUT = 1;
    EXPECT_EQ(ink(t.get()), 0);
}

TEST(ThickLine, PatternLinesAreRectanglesInReplaceMode) {
    RasterPtr r = make_raster(16, 8);
    Raster_Fill_Rect(0, 0, 15, 7, -1, r.get());
    Raster_Draw_Thick_Line(0, 3, 15, 3, 2, 1, r.get()); // a light pattern clears its zero bits
    int row = 0;
    for (int x = 0; x < 16; ++x) row += bit(r.get(), x, 3);
    EXPECT_LT(row, 16);
    EXPECT_EQ(KVL_FILL_OPAQUE, 0); // restored
}

} // namespace
