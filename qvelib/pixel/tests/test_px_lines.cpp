// Dots and lines: the rasteriser's pixels, exact clipping, line patterns.
#include "px_test_util.h"

#include <random>

namespace {

// The walk of a line as plain Bresenham from the first point, the error
// term starting at 2*minor - major - 1 (ties step along the major axis).
Points reference_line(int x0, int y0, int x1, int y1) {
    Points out;
    int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    int sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
    bool xmaj = dx >= dy;
    int M = xmaj ? dx : dy, m = xmaj ? dy : dx;
    int e = 2 * m - M - 1, x = x0, y = y0;
    for (int k = 0; k <= M; ++k) {
        out.insert({x, y});
        if (e < 0) {
            e += 2 * m;
            if (xmaj) x += sx;
            else y += sy;
        } else {
            e += 2 * m - 2 * M;
            x += sx;
            y += sy;
        }
    }
    return out;
}

Points inside(const Points& p, int x0, int y0, int x1, int y1) {
    Points out;
    for (auto& q : p)
        if (q.first >= x0 && q.first <= x1 && q.second >= y0 && q.second <= y1) out.insert(q);
    return out;
}

} // namespace

using PxLines = PxTest;

TEST_F(PxLines, ViewportClampsAndRejects) {
    EXPECT_EQ(pxView(-5, -5, 100000, 100000), 0);
    int a, b, c, d;
    pxQVwp(&a, &b, &c, &d);
    EXPECT_EQ((std::vector<int>{a, b, c, d}),
              (std::vector<int>{0, 0, PXScreen.width - 1, PXScreen.height - 1}));
    EXPECT_EQ(pxView(10, 10, 5, 20), -1);
    pxQVwp(&a, &b, &c, &d);
    EXPECT_EQ(c, PXScreen.width - 1);
}

TEST_F(PxLines, PartCasesAsOneTable) {
    struct Case {
        const char* what;
        int x0, y0, x1, y1;
        int vx0, vy0, vx1, vy1; // viewport
        Points expect;
    };
    const Case cases[] = {
        {"forward", 0, 0, 4, 2, 0, 0, 1023, 767, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        // Walked from (4, 2), the ties fall the other way (rule 2).
        {"backward", 4, 2, 0, 0, 0, 0, 1023, 767, {{4, 2}, {3, 2}, {2, 1}, {1, 1}, {0, 0}}},
        {"clipped forward", 0, 0, 4, 2, 2, 0, 3, 5, {{2, 1}, {3, 1}}},
        {"clipped backward", 4, 2, 0, 0, 1, 1, 3, 5, {{3, 2}, {2, 1}, {1, 1}}},
        {"steep", 0, 0, 2, 5, 0, 0, 1023, 767, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
        {"both left of viewport", 0, 0, 4, 40, 10, 0, 100, 100, {}},
        {"single point", 7, 7, 7, 7, 0, 0, 1023, 767, {{7, 7}}},
        {"horizontal clipped", 20, 3, 0, 3, 5, 0, 9, 9, {{5, 3}, {6, 3}, {7, 3}, {8, 3}, {9, 3}}},
    };
    for (const Case& c : cases) {
        clear(0);
        pxView(c.vx0, c.vy0, c.vx1, c.vy1);
        EXPECT_EQ(pxLine(c.x0, c.y0, c.x1, c.y1), 0);
        EXPECT_EQ(points(kWhite, 0, 0, 60, 60), c.expect) << c.what;
    }
}

TEST_F(PxLines, LineOutsideOnOneSideKeepsPatternBit) {
    pxSLn(3);
    pxView(10, 0, 100, 100);
    pxLine(0, 0, 4, 40);
    EXPECT_EQ(PXState.line_bit, 0x8000);
    EXPECT_TRUE(points(kWhite).empty());
}

TEST_F(PxLines, ClippedLinesDrawExactlyTheUnclippedPixels) {
    std::mt19937 rng(20240531);
    std::uniform_int_distribution<int> coord(-60, 160), vp(0, 100);
    for (int n = 0; n < 4000; ++n) {
        int x0 = coord(rng), y0 = coord(rng), x1 = coord(rng), y1 = coord(rng);
        int a = vp(rng), b = vp(rng), c = vp(rng), d = vp(rng);
        int vx0 = std::min(a, c), vx1 = std::max(a, c), vy0 = std::min(b, d), vy1 = std::max(b, d);
        Points full = reference_line(x0, y0, x1, y1);
        clear_region(0, 0, 170, 170, 0);
        pxView(vx0, vy0, vx1, vy1);
        pxLine(x0, y0, x1, y1);
        Points drawn = points(kWhite, 0, 0, 170, 170);
        ASSERT_EQ(drawn, inside(full, vx0, vy0, vx1, vy1))
            << "line (" << x0 << "," << y0 << ")-(" << x1 << "," << y1 << ") viewport (" << vx0
            << "," << vy0 << ")-(" << vx1 << "," << vy1 << ")";
    }
}

TEST_F(PxLines, DashedLinesConsumeBitsInOrder) {
    // Style 3 (0xF087) on two lines of ten pixels: bits 15..6, then 5..0 and
    // 15..12.
    pxSLn(3);
    pxLine(0, 0, 9, 0);
    pxLine(0, 1, 9, 1);
    EXPECT_EQ(points(kWhite, 0, 0, 20, 0), (Points{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {8, 0}}));
    EXPECT_EQ(points(kWhite, 0, 1, 20, 1),
              (Points{{3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}}));
    EXPECT_EQ(PXState.line_bit, 1 << 11);

    // Given right to left, the walk runs left to right starting N - 1 bits
    // on and still moving down: x = 0 takes bit 6, x = 9 bit 13.
    clear(0);
    pxSLn(3);
    pxLine(9, 2, 0, 2);
    EXPECT_EQ(points(kWhite, 0, 2, 20, 2),
              (Points{{4, 2}, {5, 2}, {6, 2}, {7, 2}, {8, 2}, {9, 2}}));
    EXPECT_EQ(PXState.line_bit, 1 << 5);

    // Clipped pixels consume no bit.
    clear(0);
    pxSLn(3);
    pxView(5, 0, 100, 100);
    pxLine(0, 3, 9, 3);
    EXPECT_EQ(points(kWhite, 0, 3, 20, 3), (Points{{5, 3}, {6, 3}, {7, 3}, {8, 3}}));
    EXPECT_EQ(PXState.line_bit, 1 << 10);
}

TEST_F(PxLines, WalkFromSecondPointTakesBitsOfWholeLine) {
    // First point left of the viewport, second inside: the walk starts at
    // the second point with the bit N - 1 = 20 places on (bit 11) and moves
    // down towards the first point.
    Points solid = reference_line(0, 0, 20, 10);
    pxView(10, 0, 100, 100);
    pxSLn(3);
    pxLine(0, 0, 20, 10);
    Points expect;
    for (auto& p : solid)
        if (p.first == 10 || p.first == 11 || p.first == 16) expect.insert(p);
    EXPECT_EQ(points(kWhite, 0, 0, 40, 40), expect);
    EXPECT_EQ(PXState.line_bit, 1 << 10); // 21 places after bit 15
}

TEST_F(PxLines, DotsPatternDotsAndQueries) {
    pxSLn(2); // 0x4444: every fourth point, beginning with the second
    for (int x = 0; x < 12; ++x) pxLnDt(x, 0);
    EXPECT_EQ(points(kWhite, 0, 0, 20, 0), (Points{{1, 0}, {5, 0}, {9, 0}}));

    set(3, 3, 0x123456);
    EXPECT_EQ(pxQDot(3, 3), 0x20563412);
    EXPECT_EQ(pxGetInternalDotColor(3, 3), 0x20563412);
    EXPECT_EQ(pxQDot(-1, 3), 0);
    EXPECT_EQ(pxQDot(PXScreen.width, 0), 0);

    pxView(10, 10, 20, 20);
    pxDot(5, 5); // outside the viewport
    EXPECT_EQ(at(5, 5), 0u);
    pxSBop(3);
    set(15, 15, 0x0F0F0F);
    pxDot(15, 15);
    EXPECT_EQ(at(15, 15), 0xF0F0F0u);
}

TEST_F(PxLines, NothingOutsideGraphicsModeOrWhileDrawingIsOff) {
    pxDrawMode(0);
    EXPECT_EQ(pxLine(0, 0, 10, 10), 0);
    EXPECT_EQ(pxDot(1, 1), 0);
    EXPECT_TRUE(points(kWhite).empty());
    pxDrawMode(1);
    ASSERT_EQ(pxTmd(), 0);
    EXPECT_EQ(pxTmd(), -1);
    EXPECT_EQ(pxLine(0, 0, 10, 10), -1);
    EXPECT_EQ(pxDot(1, 1), -1);
    EXPECT_EQ(pxQDot(1, 1), -1);
    EXPECT_EQ(pxSLn(1), -1);
    EXPECT_TRUE(points(kWhite).empty());
    ASSERT_EQ(pxGmd(8), 0);
    EXPECT_EQ(pxGmd(0), -1);
}

TEST_F(PxLines, FillStyleLine) {
    pxSLn(2);
    pxSFA(18);
    EXPECT_EQ(pxFALn(0, 0, 10, 0), 0);
    EXPECT_TRUE(points(kWhite).empty());
    pxSFA(0);
    pxLine(0, 5, 3, 5); // moves the dash bit on by four
    uint16_t bit = PXState.line_bit;
    EXPECT_EQ(pxFALn(0, 0, 10, 0), 0);
    EXPECT_EQ(points(kWhite, 0, 0, 20, 0).size(), 11u); // solid
    int pat;
    pxQLn(&pat);
    EXPECT_EQ(pat, 0x4444);
    EXPECT_EQ(PXState.line_bit, bit);
}

TEST_F(PxLines, StateSettersRejectBadValues) {
    EXPECT_EQ(pxSLn(6), -1);
    EXPECT_EQ(pxSLn(-1), -1);
    EXPECT_EQ(pxSBop(4), -1);
    EXPECT_EQ(pxSFA(31), 0);
    EXPECT_EQ(pxSFA(32), -1);
    int rows[16];
    pxQFA(rows);
    EXPECT_EQ(rows[0], 0xFFFF); // pattern 31 stays
    EXPECT_EQ(PXState.fill_solid, 0);
    EXPECT_EQ(pxSULn(0x1FFFF), 0);
    int pat;
    pxQLn(&pat);
    EXPECT_EQ(pat, 0xFFFF);
    EXPECT_EQ(PXState.line_bit, 0);
    pxSBop(2);
    int op;
    pxQBop(&op);
    EXPECT_EQ(op, 2);
    EXPECT_EQ(plat_dc_mix(QVEBufferHandle()), 2);
}
