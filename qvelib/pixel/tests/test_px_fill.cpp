// Areas and spans: rectangles, spans, patterns, masks and polygon fills.
#include "px_test_util.h"

using PxFill = PxTest;

namespace {
// Row word of fill pattern n (1..31) as the tile table gives it.
uint16_t pattern_row(int n, int row) {
    pxSFA(n);
    int rows[16];
    pxQFA(rows);
    pxSFA(0);
    return uint16_t(rows[row & 15]);
}
} // namespace

TEST_F(PxFill, RectCornersInAnyOrderAndClipped) {
    pxRect(10, 10, 0, 0);
    Points a = points(kWhite, 0, 0, 30, 30);
    EXPECT_EQ(a.size(), 121u);
    clear(0);
    pxRect(0, 0, 10, 10);
    EXPECT_EQ(points(kWhite, 0, 0, 30, 30), a);
    clear(0);
    pxView(5, 5, 7, 100);
    pxRect(0, 0, 10, 10);
    EXPECT_EQ(points(kWhite, 0, 0, 30, 30).size(), 18u);
}

TEST_F(PxFill, PatternIsAnchoredToTheScreen) {
    // Two adjacent rectangles hatched with pattern 1 look like one.
    pxSFA(1);
    pxRect(0, 0, 20, 40);
    pxRect(21, 0, 50, 40);
    std::vector<uint32_t> split;
    for (int y = 0; y <= 40; ++y)
        for (int x = 0; x <= 50; ++x) split.push_back(at(x, y));
    clear(0);
    pxRect(0, 0, 50, 40);
    std::vector<uint32_t> whole;
    for (int y = 0; y <= 40; ++y)
        for (int x = 0; x <= 50; ++x) whole.push_back(at(x, y));
    EXPECT_EQ(split, whole);
    // Pixel (x, y) of a rectangle follows bit 15 - x % 16 of row (y + 1) % 16.
    uint16_t w = pattern_row(1, 6);
    pxSFA(1);
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(at(x, 5) == kWhite, bool(w & (0x8000 >> x))) << x;
}

TEST_F(PxFill, Pattern18RectAndScanTakeDifferentRows) {
    pxSFA(18);
    pxRect(0, 0, 15, 7);
    for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(at(x, 2), kWhite);
        EXPECT_EQ(at(x, 3), 0u); // rect row 3 takes pattern row 4: empty
    }
    clear(0);
    for (int y = 0; y < 8; ++y) pxScan(0, 15, y);
    EXPECT_EQ(at(0, 3), kWhite); // scan row 3 takes pattern row 3
    EXPECT_EQ(at(0, 4), 0u);
    EXPECT_EQ(pxScan(20, 10, 0), 0);
}

TEST_F(PxFill, PatternsAndOperations) {
    struct Case {
        int pattern;
        int op;
        uint32_t before, expect_set, expect_clear;
    };
    const Case cases[] = {
        {22, 0, 0x112233, 0x112233, 0x112233}, // pattern 22 draws nothing
        {15, 0, 0x112233, kWhite, kWhite},      // 15 covers every pixel
        {3, 3, 0x0F0F0F, 0xF0F0F0, 0x0F0F0F},   // XOR only where bits are set
        {3, 1, 0x0F0F0F, kWhite, 0x0F0F0F},     // AND and OR write like copy
    };
    for (const Case& c : cases) {
        clear(c.before);
        pxSBop(c.op);
        pxSFA(c.pattern);
        pxRect(0, 0, 15, 15);
        uint16_t w = pattern_row(c.pattern, 1);
        pxSFA(c.pattern);
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(at(x, 0), (w & (0x8000 >> x)) ? c.expect_set : c.expect_clear)
                << "pattern " << c.pattern << " op " << c.op << " x " << x;
    }
    EXPECT_EQ(PXState.fill_solid, 0); // 15 is not solid
}

TEST_F(PxFill, UserPatternSolidOnlyWhenAllRowsFull) {
    int rows[16];
    for (int& r : rows) r = 0xFFFF;
    pxSUFA(rows);
    EXPECT_EQ(PXState.fill_solid, 1);
    rows[7] = 0xFFFE;
    pxSUFA(rows);
    EXPECT_EQ(PXState.fill_solid, 0);
    // Not solid: a triangle gets no outline.
    int xs[3] = {0, 40, 0}, ys[3] = {0, 0, 40};
    pxFgc(kWhiteC);
    pxFill(3, xs, ys);
    EXPECT_EQ(at(14, 7), kWhite);
    EXPECT_EQ(at(15, 7), 0u); // 0xFFFE leaves x % 16 == 15 of row 7
    EXPECT_EQ(at(0, 40), 0u); // the last row has no crossings; only an outline sets it
    for (int& r : rows) r = 0xFFFF;
    pxSUFA(rows);
    pxFill(3, xs, ys);
    EXPECT_EQ(at(0, 40), kWhite);
}

TEST_F(PxFill, StarKeepsItsCentreEmpty) {
    // Five-pointed star as one self-intersecting polygon.
    int xs[5] = {100, 129, 53, 147, 71}, ys[5] = {10, 100, 44, 44, 100};
    pxSFA(1);
    pxFill(5, xs, ys); // hatched: no outline, the pentagon in the middle odd
    pxSFA(0);
    clear(0);
    pxFill(5, xs, ys);
    EXPECT_EQ(at(100, 60), 0u);     // centre: crossed twice, stays empty
    EXPECT_EQ(at(100, 30), kWhite); // top point
    EXPECT_EQ(at(65, 47), kWhite);  // left point
}

TEST_F(PxFill, SolidTriangleOutlinedWithSolidLinesOverDashedStyle) {
    pxSLn(2);
    int xs[3] = {10, 60, 20}, ys[3] = {10, 30, 50};
    pxFill(3, xs, ys);
    int pat;
    pxQLn(&pat);
    EXPECT_EQ(pat, 0x4444);
    // The outline matches solid lines drawn on their own.
    std::vector<uint32_t> filled;
    for (int y = 0; y <= 60; ++y)
        for (int x = 0; x <= 70; ++x) filled.push_back(at(x, y));
    clear(0);
    pxSLn(0);
    pxLine(20, 50, 10, 10);
    pxLine(10, 10, 60, 30);
    pxLine(60, 30, 20, 50);
    for (int y = 0; y <= 60; ++y)
        for (int x = 0; x <= 70; ++x)
            if (at(x, y) == kWhite) {
                EXPECT_EQ(filled[y * 71 + x], kWhite) << x << "," << y;
            }
}

TEST_F(PxFill, CrossingsOfOneRow) {
    int xs[4] = {0, 10, 10, 0}, ys[4] = {0, 0, 10, 10};
    int out[4];
    EXPECT_EQ(pxFA10(4, xs, ys, 5, 4, out), 1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 10);
    EXPECT_EQ(pxFA10(2, xs, ys, 5, 4, out), 0);
    EXPECT_EQ(pxFA10(4, xs, ys, 50, 4, out), 0);
    EXPECT_EQ(pxFA10(4, xs, ys, 5, 1, out), -2);
    // An edge's crossing is its x at the row's centre, rounded: from (0, 0)
    // to (10, 20) at row 4 the centre line y = 4.5 gives x = 2.25 -> 2.
    int tx[3] = {20, 30, 10}, ty[3] = {0, 20, 20};
    EXPECT_EQ(pxFA10(3, tx, ty, 4, 4, out), 1);
    EXPECT_EQ(out[0], 18); // 17.75
    EXPECT_EQ(out[1], 22); // 22.25
    EXPECT_EQ(pxFill(2, xs, ys), -1);
}

TEST_F(PxFill, FillFewerThanThreePointsBeforeGraphicsMode) {
    int xs[2] = {0, 1}, ys[2] = {0, 1};
    pxTmd();
    EXPECT_EQ(pxFill(2, xs, ys), -1);
    int x3[3] = {0, 5, 0}, y3[3] = {0, 0, 5};
    EXPECT_EQ(pxFill(3, x3, y3), -1);
    pxGmd(8);
}

TEST_F(PxFill, ColouredDitheredAndRgbSpans) {
    pxSBop(3);
    pxSFA(1);
    pxCScn(0, 9, 0, 0x20000080); // operation and pattern ignored
    for (int x = 0; x < 10; ++x) EXPECT_EQ(at(x, 0), 0x800000u);
    pxDScn(0, 15, 1, 0x20000000, kWhiteC, 0xA0);
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(at(x, 1), (x % 8 == 0 || x % 8 == 2) ? kWhite : 0u) << x;
    const unsigned char rgb[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    pxRGBScan(0, 3, 2, rgb);
    EXPECT_EQ(at(0, 2), 0x010203u);
    EXPECT_EQ(at(3, 2), 0x0A0B0Cu);
    // Clipped at the left, the visible pixels keep their own triples.
    clear(0);
    pxView(2, 0, 100, 100);
    pxRGBScan(0, 3, 2, rgb);
    EXPECT_EQ(at(1, 2), 0u);
    EXPECT_EQ(at(2, 2), 0x070809u);
    EXPECT_EQ(at(3, 2), 0x0A0B0Cu);
}

TEST_F(PxFill, MaskKeepsItsOriginWhenClipped) {
    const unsigned char bits[4] = {0xC0, 0x81, 0x80, 0x00}; // 2 rows of 2 bytes: 9 x 2
    pxMask(10, 10, 18, 11, bits, 2);
    EXPECT_EQ(points(kWhite, 0, 0, 30, 30), (Points{{10, 10}, {11, 10}, {18, 10}, {10, 11}}));
    clear(0);
    pxView(11, 0, 100, 100);
    pxMask(10, 10, 18, 11, bits, 2);
    EXPECT_EQ(points(kWhite, 0, 0, 30, 30), (Points{{11, 10}, {18, 10}}));
    clear(0x0F0F0F);
    pxView(0, 0, 1023, 767);
    pxSBop(3);
    pxMask(10, 10, 18, 11, bits, 2);
    EXPECT_EQ(at(10, 10), 0xF0F0F0u);
    EXPECT_EQ(at(12, 10), 0x0F0F0Fu);
}
