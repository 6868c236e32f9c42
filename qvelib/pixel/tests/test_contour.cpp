// Contour scales, colour bands, contour lines and the combined triangle
// drawers.
#include "tri_int.h"
#include "px_test_util.h"
#include "trov_test_paths.h"

#include <sys/resource.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

// The colour constants hold red in the low byte and blue in the third, the pixel values hold red
// in the high byte. So kA = 0x200000FF lands on the screen as pA = 0xFF0000, and kC = 0x20FF0000
// as pC = 0x0000FF. Drawing calls and scale colours take the k values; comparisons with at() and
// points() need the p values.
const PX_COLOR kA = 0x200000FF, kB = 0x2000FF00, kC = 0x20FF0000, kD = 0x2000FFFF;
const uint32_t pA = 0xFF0000, pB = 0x00FF00, pC = 0x0000FF, pD = 0xFFFF00;

// The contour scales live outside the fixture and outlast a test, so SetUp brings the five band
// scales and five line scales to a known state before each one. The tests mostly draw a scene,
// copy it with box(), draw a reference with simpler calls and compare the two copies.
class ContourTest : public PxTest {
protected:
    void SetUp() override {
        PxTest::SetUp();
        pxSetFlags(0);
        const int black = 0x20000000;
        // A band scale cannot be left without a colour, so it is reset to no levels and one black;
        // a line scale may be emptied completely.
        for (unsigned s = 0; s < 5; ++s) {
            pxSCnt4(s, 0, nullptr, 1, &black, 0);
            pxSCnL4(s, 0, nullptr, 0, nullptr, 0);
        }
    }
    // The flags go back to 0 while the base fixture's set-up is still in force, so the edge option
    // a test chose does not stay on.
    void TearDown() override {
        pxSetFlags(0);
        PxTest::TearDown();
    }
    // Both ends are included, so the default box is 201 by 201 values. It is a copy: the screen
    // can be cleared and redrawn afterwards, and == on two boxes of the same range compares pixel
    // by pixel.
    static std::vector<uint32_t> box(int x0 = 0, int y0 = 0, int x1 = 200, int y1 = 200) {
        std::vector<uint32_t> out;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) out.push_back(at(x, y));
        return out;
    }
    // Pixels of the triangle's fill (with the current edge option).
    static Points coverage(int x0, int y0, int x1, int y1, int x2, int y2) {
        // The region is cleared before and after, so the caller loses what was on it and starts
        // its own drawing on black. Colour and raster operation are saved and put back, but the
        // fill pattern is used as it stands: with one that leaves holes the result would not be
        // the whole triangle.
        clear_region(0, 0, 250, 250, 0);
        int fg;
        pxQFgc(&fg);
        pxFgc(kWhiteC);
        int op;
        pxQBop(&op);
        // Operation 0 makes the fill land as plain white, which the search for kWhite below
        // depends on.
        pxSBop(0);
        pxTri(x0, y0, x1, y1, x2, y2);
        pxSBop(op);
        pxFgc(fg);
        Points p = points(kWhite, 0, 0, 250, 250);
        clear_region(0, 0, 250, 250, 0);
        return p;
    }
};

// A copy by value of a scale record. Get_Contour_Scale hands out a pointer to the live record,
// which a later definition may change, so a before-and-after comparison needs its own vectors.
struct ScaleView {
    std::vector<float> levels;
    std::vector<int> colors;
    float tolerance;
    int step_count, mode;
    // Floats are compared exactly, which suits a check that nothing changed; computed tolerances
    // are tested with EXPECT_FLOAT_EQ instead.
    bool operator==(const ScaleView& o) const {
        return levels == o.levels && colors == o.colors && tolerance == o.tolerance &&
               step_count == o.step_count && mode == o.mode;
    }
};
// kind 0 selects the band scales and kind 1 the line scales. The counts in the record set how much
// is copied, so an empty scale gives empty vectors.
ScaleView view(int kind, unsigned n) {
    const PX_CONTOUR_SCALE* s = Get_Contour_Scale(kind, n);
    ScaleView v;
    v.levels.assign(s->levels, s->levels + s->level_count);
    v.colors.assign(s->colors, s->colors + s->color_count);
    v.tolerance = s->tolerance;
    v.step_count = s->step_count;
    v.mode = s->mode;
    return v;
}

// ---- Scale definitions ---------------------------------------------------------------

TEST_F(ContourTest, ScaleDefinitions) {
    // With flag 0x100 the array holds a start and a step instead of a list: level i is 10 + 2.5 *
    // i, giving 10, 12.5, 15 and 17.5 for n = 4.
    const float gen[2] = {10, 2.5f};
    const int four[4] = {kA, kB, kC, kD};
    ASSERT_EQ(pxSCnt4(1, 4, gen, 4, four, 0x100), 0);
    ScaleView v = view(0, 1);
    EXPECT_EQ(v.levels, (std::vector<float>{10, 12.5f, 15, 17.5f}));
    EXPECT_EQ(v.colors, (std::vector<int>{kA, kB, kC, kD}));
    // The tolerance is a ten-thousandth of the smallest distance between neighbouring levels, here
    // the step 2.5.
    EXPECT_FLOAT_EQ(v.tolerance, 2.5f * 0.0001f);
    EXPECT_EQ(v.step_count, 4);

    const float l3[3] = {0, 1, 1.5f};
    int two[2] = {kA, kB};
    ASSERT_EQ(pxSCnt4(2, 3, l3, 2, two, 2), 0);
    two[0] = kC; // the scale keeps its own copy
    v = view(0, 2);
    // The distances in l3 are 1 and 0.5; the smaller one counts, so 0.5 * 0.0001 = 0.00005.
    EXPECT_FLOAT_EQ(v.tolerance, 0.00005f);
    EXPECT_EQ(v.colors, (std::vector<int>{kA, kB}));
    // In mode 2 each pair of neighbouring colours gives three steps, the first colour and two
    // mixes, and the last colour closes the row: two colours make 3 * 1 + 1 = 4.
    EXPECT_EQ(v.step_count, 3 * 1 + 1);
    EXPECT_EQ(v.mode, 2);

    // A single level has no neighbour to measure a distance to, so the tolerance takes its fixed
    // value 1e-10.
    ASSERT_EQ(pxSCnL4(3, 1, gen, 1, four, 0), 0);
    EXPECT_FLOAT_EQ(view(1, 3).tolerance, 1e-10f);
    // Equal or falling levels give no positive distance.
    const float flat[3] = {1, 1, 2};
    // The distances are 0 and 1. The zero is not passed over in favour of the 1: one pair without
    // a positive distance is enough for the fixed tolerance.
    ASSERT_EQ(pxSCnL4(3, 3, flat, 1, four, 0), 0);
    EXPECT_FLOAT_EQ(view(1, 3).tolerance, 1e-10f);

    // 16-bit colours are widened with their sign.
    const int16_t narrow[3] = {-1, 5, -24};
    // Negative numbers are colours of their own here, so -24 must arrive as -24 and not as 65512.
    ASSERT_EQ(pxSCnt(4, 3, l3, 3, narrow, 1), 0);
    EXPECT_EQ(view(0, 4).colors, (std::vector<int>{-1, 5, -24}));
    ASSERT_EQ(pxSCnL(4, 3, l3, 3, narrow, 0), 0);
    EXPECT_EQ(view(1, 4).colors, (std::vector<int>{-1, 5, -24}));

    // n = 0: the band scale holds colours[0] alone; the line scale is empty.
    ASSERT_EQ(pxSCnt4(1, 0, nullptr, 2, four + 2, 0), 0);
    v = view(0, 1);
    EXPECT_TRUE(v.levels.empty());
    EXPECT_EQ(v.colors, (std::vector<int>{kC}));
    EXPECT_EQ(v.step_count, 1);
    ASSERT_EQ(pxSCnL(4, 0, nullptr, 0, nullptr, 0), 0);
    EXPECT_TRUE(view(1, 4).levels.empty() && view(1, 4).colors.empty());
}

// Both scales 0 get a valid definition first; each faulty call must then return -1 and leave the
// band scale and the line scale as they were. The views are taken once, before the loop, so a
// change made by one case would also show in those after it.
TEST_F(ContourTest, BadDefinitionsChangeNothing) {
    const float lv[3] = {1, 2, 3};
    const int col[2] = {kA, kB};
    const int16_t col16[2] = {1, 2};
    ASSERT_EQ(pxSCnt4(0, 3, lv, 2, col, 1), 0);
    ASSERT_EQ(pxSCnL4(0, 3, lv, 2, col, 1), 0);
    const ScaleView band = view(0, 0), line = view(1, 0);
    struct Case {
        const char* what;
        std::function<int()> call;
    };
    // The two kinds differ on missing colours. A band scale needs one even with n = 0, as the
    // 16-bit nc 0 case shows, while a line scale needs one as soon as it has levels. The mode is
    // checked apart from flag 0x100, so 0x104 fails just as 4 does.
    const Case cases[] = {
        {"band n < 0", [&] { return pxSCnt4(0, -1, lv, 2, col, 0); }},
        {"band nc 0", [&] { return pxSCnt4(0, 3, lv, 0, col, 0); }},
        {"band scale 5", [&] { return pxSCnt4(5, 3, lv, 2, col, 0); }},
        {"band scale -1", [&] { return pxSCnt4(unsigned(-1), 3, lv, 2, col, 0); }},
        {"band mode 4", [&] { return pxSCnt4(0, 3, lv, 2, col, 4); }},
        {"band no colours", [&] { return pxSCnt4(0, 3, lv, 2, nullptr, 0); }},
        {"band no levels", [&] { return pxSCnt4(0, 3, nullptr, 2, col, 0); }},
        {"band 16-bit nc 0", [&] { return pxSCnt(0, 0, lv, 0, col16, 0); }},
        {"band 16-bit no colours", [&] { return pxSCnt(0, 3, lv, 2, nullptr, 0); }},
        {"line n < 0", [&] { return pxSCnL4(0, -1, lv, 2, col, 0); }},
        {"line scale 5", [&] { return pxSCnL4(5, 3, lv, 2, col, 0); }},
        {"line mode 4", [&] { return pxSCnL4(0, 3, lv, 2, col, 0x104); }},
        {"line levels without colours", [&] { return pxSCnL4(0, 3, lv, 0, col, 0); }},
        {"line no levels", [&] { return pxSCnL4(0, 3, nullptr, 2, col, 0); }},
        {"line 16-bit without colours", [&] { return pxSCnL(0, 2, lv, 0, col16, 0); }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), -1) << c.what;
        EXPECT_TRUE(view(0, 0) == band) << c.what;
        EXPECT_TRUE(view(1, 0) == line) << c.what;
    }
}

// When memory runs out a band scale falls back to its first colour and a
// line scale is emptied. Run in a child with a small address-space limit.
TEST_F(ContourTest, FailedAllocationResetsOrEmptiesTheScale) {
    if (trov_test_sanitized()) GTEST_SKIP() << "address-space limits do not work under the address sanitizer";
    // The lambda runs in the child process of EXPECT_EXIT, so neither the lowered limit nor the
    // broken scales reach the other tests. Its exit code is a sum of bits: 1 and 2 for the band
    // scale's return value and contents, 4 and 8 for the line scale's. A code of 10 means both
    // calls returned -1 but left wrong contents.
    auto run = [] {
        const float lv[2] = {1, 2};
        const float gen[2] = {0, 1};
        const int col[2] = {kA, kB};
        // Both scales are filled while memory is still to be had, so that the failing calls have
        // old contents to replace.
        pxSCnt4(1, 2, lv, 2, col, 0);
        pxSCnL4(1, 2, lv, 2, col, 0);
        rlimit lim{};
        getrlimit(RLIMIT_AS, &lim);
        lim.rlim_cur = 1024ull * 1024 * 1024; // 1 GiB: the blocks below need 1.6
        setrlimit(RLIMIT_AS, &lim);
        // 400 million levels of four bytes each take 1.6 GB, more than the whole address space
        // allowed above.
        const int big = 400 * 1000 * 1000;
        int bad = 0;
        // The colours start at col + 1, so the first one of this call is kB while the old
        // definition began with kA. Finding kB afterwards shows that the fallback comes from the
        // failed call and not from the earlier contents.
        if (pxSCnt4(1, big, gen, 2, col + 1, 0x100) != -1) bad |= 1;
        const PX_CONTOUR_SCALE* b = Get_Contour_Scale(0, 1);
        if (b->level_count != 0 || b->color_count != 1 || b->colors[0] != kB) bad |= 2;
        if (pxSCnL4(1, big, gen, 2, col, 0x100) != -1) bad |= 4;
        const PX_CONTOUR_SCALE* l = Get_Contour_Scale(1, 1);
        if (l->level_count != 0 || l->color_count != 0 || l->levels) bad |= 8;
        std::exit(bad);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}

// ---- Colour bands ---------------------------------------------------------------------

// A triangle inside one solid band is exactly the fill of pxTri in that
// colour: fill pattern and exclusive-or apply.
TEST_F(ContourTest, OneSolidBandIsAPlainFill) {
    // Three levels make four bands: up to 1, up to 2, up to 3 and above. The values 1, 0.2 and 0.9
    // therefore stay in band 0, since a value equal to a level belongs below it, and 2.5, 3 and
    // 2.1 all fall in band 2, which is kC.
    const float lv[3] = {1, 2, 3};
    const int col[4] = {kA, kB, kC, kD};
    pxSCnt4(0, 3, lv, 4, col, 0);
    const int only[1] = {kD};
    // Without levels there is one band for every value, so even -100 to 1e6 does not split the
    // triangle.
    pxSCnt4(1, 0, nullptr, 1, only, 0);
    struct Case {
        unsigned scale;
        float v[3];
        PX_COLOR color;
    } cases[] = {{0, {0.5f, 0.6f, 0.7f}, kA}, {0, {1, 0.2f, 0.9f}, kA}, {0, {2.5f, 3, 2.1f}, kC},
                 {1, {-100, 0, 1e6f}, kD}};
    pxSFA(3);
    pxSBop(3);
    for (auto& c : cases) {
        // The ground is not black, so an exclusive-or gives other pixels than a plain copy would.
        clear_region(0, 0, 200, 200, 0x102030);
        // White is none of the band colours, so the check of the current colour below proves that
        // pxCnt3 set it.
        pxFgc(kWhiteC);
        EXPECT_EQ(pxCnt3(20, 20, c.v[0], 90, 40, c.v[1], 40, 110, c.v[2], c.scale), 0);
        int fg;
        pxQFgc(&fg);
        EXPECT_EQ(fg, c.color);
        auto got = box();
        clear_region(0, 0, 200, 200, 0x102030);
        // No colour is set for the reference: pxTri draws in the one pxCnt3 left behind, so the
        // colour check above has to come first.
        pxTri(20, 20, 90, 40, 40, 110);
        EXPECT_TRUE(got == box()) << "scale " << c.scale << " values " << c.v[0];
    }
}

// Split spans: every pixel carries the colour of its value's band, a value
// equal to a level in the band below. The values have exact binary
// gradients (1/8 per pixel), so band edges fall on known pixels.
TEST_F(ContourTest, BandsFollowTheValueOfEveryPixel) {
    const float lv[3] = {1, 2, 3};
    const int col[4] = {kA, kB, kC, kD};
    const uint32_t pix[4] = {pA, pB, pC, pD};
    pxSCnt4(0, 3, lv, 4, col, 0);
    struct Case {
        const char* what;
        int x[3], y[3];
        float v[3];
        double (*value)(int x, int y);
    };
    // Each function gives the value at a pixel relative to the first corner and must match the
    // three corner values. For "down" the value is 4 at row 32, hence y / 8: row 8 has exactly 1
    // and is still band 0, row 9 has 1.125 and is band 1.
    const Case cases[] = {
        {"down", {0, 40, 0}, {0, 0, 32}, {0, 0, 4}, [](int, int y) { return y / 8.0; }},
        {"right", {0, 32, 0}, {0, 0, 40}, {0, 4, 0}, [](int x, int) { return x / 8.0; }},
        {"left", {0, 32, 32}, {0, 0, 40}, {4, 0, 0}, [](int x, int) { return 4 - x / 8.0; }},
        {"slanted", {0, 32, 0}, {0, 0, 32}, {0, 2, 2}, [](int x, int y) { return (x + y) / 16.0; }},
    };
    for (int option : {0, 1}) {
        pxSetFlags(option);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", option " << option);
            const int ox = 50, oy = 60;
            // The set of covered pixels is taken under the same edge option and before the bands
            // are drawn, because coverage() clears the region when it is done.
            const Points inside = coverage(c.x[0] + ox, c.y[0] + oy, c.x[1] + ox, c.y[1] + oy,
                                           c.x[2] + ox, c.y[2] + oy);
            ASSERT_FALSE(inside.empty());
            pxCnt3(c.x[0] + ox, c.y[0] + oy, c.v[0], c.x[1] + ox, c.y[1] + oy, c.v[1],
                   c.x[2] + ox, c.y[2] + oy, c.v[2], 0);
            int wrong = 0;
            for (int y = 0; y <= 250; ++y)
                for (int x = 0; x <= 250; ++x) {
                    // Pixels outside the triangle must stay black, so the loop also finds bands
                    // that spill over the edge.
                    uint32_t want = 0;
                    if (inside.count({x, y})) {
                        const double v = c.value(x - ox, y - oy);
                        // b ends as the number of levels strictly below v, which is the band
                        // number: v = 2 passes level 1, stops at level 2 and gives band 1.
                        int b = 0;
                        while (b < 3 && v > lv[b]) ++b;
                        want = pix[b];
                    }
                    // At most four wrong pixels are reported one by one; the full number appears
                    // in the check after the loops.
                    if (at(x, y) != want && ++wrong < 5)
                        ADD_FAILURE() << "pixel " << x - ox << "," << y - oy;
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}

// Mixed steps are dithered spans, copied plainly whatever the pattern and
// operation; which colours and which pattern depends on mode, step and row.
TEST_F(ContourTest, MixedStepsAreDitheredByModeAndRow) {
    // Rows of one band each: value y / 8 on a rectangle-like triangle,
    // levels 1, 2, ... so band b covers rows 8b - 7 .. 8b.
    const float gen[2] = {1, 1};
    const int col[3] = {kA, kB, kC};
    // The expected look of one step: c1 where the row's pattern has a bit set, c0 elsewhere. In a
    // solid step c0 equals c1 and the pattern has no effect.
    struct Step {
        uint32_t c0, c1;
        int bits[4]; // by row mod 4
    };
    const Step A = {pA, pA, {0, 0, 0, 0}}, B = {pB, pB, {0, 0, 0, 0}};
    struct Case {
        int mode, nc;
        std::vector<Step> bands; // band 0, 1, ...
    };
    // The share of c1 follows from the set bits: 0x88 has two of eight, a quarter, 0x25 has three
    // and 0xAA four. Shares above a half reuse the sparse pattern with the colours exchanged.
    // After the last step the row starts again, so mode 1 with two colours has three steps and its
    // fourth band is A.
    const Case cases[] = {
        // Mode 1, two colours: A, half-and-half, B, then A again.
        {1, 2, {A, {pA, pB, {0xAA, 0x55, 0xAA, 0x55}}, B, A}},
        // Mode 2: 3/8 and 5/8 steps, the second with its colours exchanged.
        {2, 2, {A, {pA, pB, {0x25, 0x4A, 0xA4, 0x52}}, {pB, pA, {0x25, 0x4A, 0xA4, 0x52}}, B, A}},
        // Mode 3: quarter, half, three quarters.
        {3, 2,
         {A, {pA, pB, {0x88, 0x22, 0x88, 0x22}}, {pA, pB, {0xAA, 0x55, 0xAA, 0x55}},
          {pB, pA, {0x88, 0x22, 0x88, 0x22}}, B, {pB, pC, {0x88, 0x22, 0x88, 0x22}}}},
    };
    pxSFA(5);
    pxSBop(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        const int nb = int(c.bands.size());
        // Mode 3 is given three colours. It has four steps from A up to B, so band 5 is the
        // quarter mix of B and C, where two colours would have started again at A.
        pxSCnt4(0, nb, gen, c.mode == 3 ? 3 : c.nc, col, 0x100 | c.mode);
        clear_region(0, 0, 250, 250, 0);
        // Value y / 8 from row 0 (value 0) down to row 8 nb + 8, wide
        // enough that every checked row is.
        const int ox = 16, oy = 8;
        // The value grows to nb + 1 over 8 nb + 8 rows, which is 1/8 a row. For nb = 4 the last
        // checked row is 32 of 40, where the triangle is still about 2000 * 8 / 40 = 400 pixels
        // wide, far more than the ten columns compared.
        pxCnt3(ox, oy, 0, ox + 2000, oy, 0, ox, oy + 8 * nb + 8, float(nb + 1), 0);
        for (int b = 0; b < nb; ++b)
            for (int y = 8 * b + 1; y <= 8 * b + 8; ++y)
                for (int x = 0; x < 10; ++x) {
                    const Step& s = c.bands[b];
                    // The pattern is tied to screen coordinates, not to the triangle, with the
                    // leftmost pixel of each eight in the high bit. In mode 1, band 1 starts at y
                    // = 9, which is screen row 17 and takes 0x55: column 16 stays A and column 17
                    // becomes B.
                    const int ax = x + ox, ay = y + oy;
                    const uint32_t want = (s.bits[ay & 3] & (0x80 >> (ax & 7))) ? s.c1 : s.c0;
                    ASSERT_EQ(at(ax, ay), want) << "band " << b << " pixel " << x << "," << y;
                }
    }
    // A triangle wholly inside a mixed step is dithered too, not filled.
    const float one[1] = {1};
    // One level and two colours in mode 3: values from 1.5 to 1.7 lie above the level in band 1,
    // the quarter mix of A and B.
    pxSCnt4(0, 1, one, 2, col, 3);
    clear_region(0, 0, 250, 250, 0);
    pxCnt3(10, 10, 1.5f, 60, 12, 1.6f, 20, 40, 1.7f, 0);
    // The compared block lies inside the triangle: in row 27 the left edge is at 10 + 17 / 3,
    // about 15.7, just left of column 16.
    for (int y = 12; y < 28; ++y) {
        const int bits = (y & 1) ? 0x22 : 0x88;
        for (int x = 16; x < 24; ++x)
            ASSERT_EQ(at(x, y), (bits & (0x80 >> (x & 7))) ? pB : pA) << x << "," << y;
    }
}

// Scale numbers run from 0 to 4, and -1 turns into a huge unsigned number. A refused call must
// also draw nothing, neither in a scale colour nor in white.
TEST_F(ContourTest, BandsCheckTheScaleNumber) {
    EXPECT_EQ(pxCnt3(0, 0, 0, 10, 0, 1, 0, 10, 2, 5), -1);
    EXPECT_EQ(pxCnt3(0, 0, 0, 10, 0, 1, 0, 10, 2, unsigned(-1)), -1);
    EXPECT_EQ(pxCnL3(0, 0, 0, 10, 0, 1, 0, 10, 2, 5), -1);
    EXPECT_TRUE(points(pA).empty() && points(kWhite).empty());
}

// ---- Contour lines --------------------------------------------------------------------

TEST_F(ContourTest, ContourLinesFromTheirCrossings) {
    struct Case {
        const char* what;
        int x[3], y[3];
        float v[3];
        std::vector<float> levels;
        std::vector<std::array<int, 4>> lines; // expected pxLine calls, all colour A
    };
    // In the first case the exact middle of the far edge is (40, 30); as the level passes just
    // below 1, the crossing moves towards the corner with value 0, and x is 41. For the horizontal
    // edge the middle between 10 and 19 is 14.5: counted from the left corner it becomes 14, from
    // the right one it would be 15.
    const Case cases[] = {
        // A level through a corner passes just below it: the line starts at
        // the corner and ends on the far edge.
        {"level at a corner", {10, 50, 30}, {10, 10, 50}, {1, 0, 2}, {1}, {{10, 10, 41, 30}}},
        // Both other corners above the level: no zero-length line.
        {"level at the lowest corner", {10, 50, 30}, {10, 10, 50}, {1, 2, 2}, {1}, {}},
        // A horizontal edge is interpolated from its left corner (14, not 15).
        {"horizontal edge", {19, 10, 15}, {40, 40, 10}, {1, 0, 0}, {0.5f}, {{17, 25, 14, 40}}},
        {"no level between", {10, 50, 30}, {10, 10, 50}, {0.1f, 0.2f, 0.3f}, {1, 2}, {}},
    };
    const int col[1] = {kA};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(pxSCnL4(2, int(c.levels.size()), c.levels.data(), 1, col, 0), 0);
        clear_region(0, 0, 200, 200, 0);
        EXPECT_EQ(pxCnL3(c.x[0], c.y[0], c.v[0], c.x[1], c.y[1], c.v[1], c.x[2], c.y[2], c.v[2], 2),
                  0);
        const auto got = box();
        clear_region(0, 0, 200, 200, 0);
        // The reference is drawn with pxLine in the scale's single colour. Where no line is
        // expected the screen stays black, so the comparison also catches a stray dot.
        pxFgc(kA);
        for (auto& l : c.lines) pxLine(l[0], l[1], l[2], l[3]);
        EXPECT_TRUE(got == box());
    }
}

TEST_F(ContourTest, ContourLinesTakeTheirLevelsColourInTurn) {
    // Value y / 8: the levels 1, 2, 3 cross at rows 8, 16, 24 as level lines.
    const float lv[3] = {1, 2, 3};
    // Two colours serve three levels, so they are used in turn and level 3 is back at kA.
    const int col[2] = {kA, kB};
    pxSCnL4(0, 3, lv, 2, col, 0);
    pxSLn(0);
    const int ox = 20, oy = 20;
    pxCnL3(ox, oy, 0, ox + 64, oy, 0, ox, oy + 32, 4, 0);
    EXPECT_EQ(at(ox + 2, oy + 8), pA);
    EXPECT_EQ(at(ox + 2, oy + 16), pB);
    EXPECT_EQ(at(ox + 2, oy + 24), pA);
    // The A and B pixels of the whole area must number as many as those found in the three level
    // rows, so none lies anywhere else.
    EXPECT_EQ(points(pA, 0, 0, 150, 150).size() + points(pB, 0, 0, 150, 150).size(),
              points(pA, 0, oy + 8, 150, oy + 8).size() + points(pB, 0, oy + 16, 150, oy + 16).size() +
                  points(pA, 0, oy + 24, 150, oy + 24).size());
    int fg;
    pxQFgc(&fg);
    // The colour of the last line drawn, that of level 3, stays current.
    EXPECT_EQ(fg, kA);
    // An emptied scale draws nothing.
    pxSCnL4(0, 0, nullptr, 0, nullptr, 0);
    clear_region(0, 0, 150, 150, 0);
    pxCnL3(ox, oy, 0, ox + 64, oy, 0, ox, oy + 32, 4, 0);
    EXPECT_TRUE(points(pA, 0, 0, 150, 150).empty() && points(pB, 0, 0, 150, 150).empty());
}

// ---- Combined drawers ---------------------------------------------------------------

PX_TRI_OPTIONS4 full_record() {
    PX_TRI_OPTIONS4 o{};
    // The tests below show what single bits do: 0x001 is the plain fill, 0x002 the bands, 0x008
    // and 0x010 the two grids, 0x020 and 0x040 the first two edges, 0x100 and 0x400 the first and
    // last dots. With a band scale of 0 or more the bands replace the fill, so kD is not drawn.
    o.flags = 0x7FB; // everything but the fill (the bands take its place)
    o.fill_color = kD;
    o.band_scale = 0;
    o.grid_color[0] = 0x20808080;
    o.grid_color[1] = 0x20404040;
    o.edge_index[0] = 0, o.edge_index[1] = 1, o.edge_index[2] = 2;
    o.edge_color[0] = 0x20010203, o.edge_color[1] = 0x20040506, o.edge_color[2] = 0x20070809;
    // The dots visit the corners in another order than the edges do, so a colour looked up by
    // corner instead of by dot would show.
    o.dot_corner[0] = 2, o.dot_corner[1] = 0, o.dot_corner[2] = 1;
    o.dot_color[0] = 0x20111111, o.dot_color[1] = 0x20222222, o.dot_color[2] = 0x20333333;
    o.band_val[0] = 0, o.band_val[1] = 2.5f, o.band_val[2] = 4;
    o.grid1_val[0] = 0, o.grid1_val[1] = 10, o.grid1_val[2] = 3, o.grid1_step = 2;
    o.grid2_val[0] = 5, o.grid2_val[1] = 1, o.grid2_val[2] = 7, o.grid2_step = 0.75f;
    return o;
}
// One pxTriEx4 call must equal its elements drawn singly: bands, first grid, second grid, edges,
// dots. The order matters because later elements cover earlier ones where they meet.
TEST_F(ContourTest, CombinedDrawerIsItsElementsInOrder) {
    const float lv[3] = {1, 2, 3};
    const int col[4] = {kA, kB, kC, kD};
    pxSCnt4(0, 3, lv, 4, col, 0);
    const int x[3] = {20, 150, 60}, y[3] = {15, 70, 160};
    const PX_TRI_OPTIONS4 o = full_record();
    for (int option : {0, 1}) {
        pxSetFlags(option);
        clear_region(0, 0, 200, 200, 0);
        EXPECT_EQ(pxTriEx4(x[0], y[0], x[1], y[1], x[2], y[2], &o), 0);
        int fg;
        pxQFgc(&fg);
        // The last dot is the last element drawn, so its colour remains current.
        EXPECT_EQ(fg, o.dot_color[2]);
        const auto got = box();

        clear_region(0, 0, 200, 200, 0);
        pxCnt3(x[0], y[0], o.band_val[0], x[1], y[1], o.band_val[1], x[2], y[2], o.band_val[2], 0);
        pxFgc(o.grid_color[0]);
        pxTriGrid(x[0], y[0], o.grid1_val[0], x[1], y[1], o.grid1_val[1], x[2], y[2],
                  o.grid1_val[2], o.grid1_step);
        pxFgc(o.grid_color[1]);
        pxTriGrid(x[0], y[0], o.grid2_val[0], x[1], y[1], o.grid2_val[1], x[2], y[2],
                  o.grid2_val[2], o.grid2_step);
        for (int e = 0; e < 3; ++e) {
            // Edge i runs from corner i to the next one, and edge 2 closes the triangle back to
            // corner 0.
            const int i = o.edge_index[e], j = (i + 1) % 3;
            pxFgc(o.edge_color[e]);
            pxTriEdge(x[i], y[i], x[j], y[j]);
        }
        for (int d = 0; d < 3; ++d) {
            pxFgc(o.dot_color[d]);
            pxDot(x[o.dot_corner[d]], y[o.dot_corner[d]]);
        }
        EXPECT_TRUE(got == box()) << "option " << option;
        // The 16-bit record draws the same.
        PX_TRI_OPTIONS narrow{};
        narrow.flags = uint16_t(o.flags);
        narrow.band_scale = 0;
        narrow.grid_color[0] = -5, narrow.grid_color[1] = -6; // special colours
        for (int k = 0; k < 3; ++k) {
            narrow.edge_index[k] = int16_t(o.edge_index[k]);
            narrow.edge_color[k] = int16_t(k + 3);
            narrow.dot_corner[k] = int16_t(o.dot_corner[k]);
            narrow.dot_color[k] = int16_t(k + 7);
        }
        // Eleven floats are the three band values, then three values and a step for each of the
        // two grids. Copying them in one go relies on both records holding these fields back to
        // back in the same order.
        std::memcpy(narrow.band_val, o.band_val, 11 * sizeof(float));
        PX_TRI_OPTIONS4 wide;
        pxCopyTriEx4Args(&narrow, &wide);
        clear_region(0, 0, 200, 200, 0);
        pxTriEx(x[0], y[0], x[1], y[1], x[2], y[2], &narrow);
        const auto narrow_got = box();
        clear_region(0, 0, 200, 200, 0);
        pxTriEx4(x[0], y[0], x[1], y[1], x[2], y[2], &wide);
        EXPECT_TRUE(narrow_got == box());
    }
}

TEST_F(ContourTest, CombinedDrawerSkipsWhatIsSwitchedOff) {
    const int x[3] = {20, 150, 60}, y[3] = {15, 70, 160};
    const int only[1] = {kB};
    // A scale with a single band turns the banded triangle into a plain one in kB, which filled()
    // can compare with pxTri.
    pxSCnt4(0, 0, nullptr, 1, only, 0);
    // White is set first and the colour current after the call is returned, so getting white back
    // means that no element set its colour.
    auto draw = [&](const PX_TRI_OPTIONS4* o) {
        clear_region(0, 0, 200, 200, 0);
        pxFgc(kWhiteC);
        pxTriEx4(x[0], y[0], x[1], y[1], x[2], y[2], o);
        int fg;
        pxQFgc(&fg);
        return fg;
    };
    // Compares the screen with a plain fill in c. It draws that fill over the scene, so it can be
    // asked once after each draw().
    auto filled = [&](PX_COLOR c) {
        const auto got = box();
        clear_region(0, 0, 200, 200, 0);
        pxFgc(c);
        pxTri(x[0], y[0], x[1], y[1], x[2], y[2]);
        return got == box();
    };
    PX_TRI_OPTIONS4 o{};
    o.fill_color = kD;
    o.band_scale = -1;
    o.flags = 0x003; // bands switched off by the scale: the plain fill
    EXPECT_EQ(draw(&o), kD);
    EXPECT_TRUE(filled(kD));
    o.band_scale = 0; // bands only, no fill underneath
    EXPECT_EQ(draw(&o), kB);
    EXPECT_TRUE(filled(kB));
    o.band_scale = 6; // a bad scale draws neither
    draw(&o);
    EXPECT_TRUE(points(pD).empty() && points(pB).empty());

    // Each switched-off element leaves the screen and the colour alone.
    struct Case {
        const char* what;
        void (*edit)(PX_TRI_OPTIONS4&);
    };
    // Each edit first cuts the flags down to the bit of one element and then spoils that element's
    // colour or index, so nothing else could draw. The first two cases use bits that stand for no
    // element.
    const Case cases[] = {
        {"no flags", [](PX_TRI_OPTIONS4& r) { r.flags = 0x1000; }},
        {"meaningless bits", [](PX_TRI_OPTIONS4& r) { r.flags = 0x804; }},
        {"fill colour -1", [](PX_TRI_OPTIONS4& r) { r.flags = 0x001, r.fill_color = -1; }},
        {"edge index 3", [](PX_TRI_OPTIONS4& r) { r.flags = 0x020, r.edge_index[0] = 3; }},
        {"edge colour -1", [](PX_TRI_OPTIONS4& r) { r.flags = 0x040, r.edge_color[1] = -1; }},
        {"dot corner -1", [](PX_TRI_OPTIONS4& r) { r.flags = 0x100, r.dot_corner[0] = -1; }},
        {"dot colour -2", [](PX_TRI_OPTIONS4& r) { r.flags = 0x400, r.dot_color[2] = -2; }},
        {"grid colour -1", [](PX_TRI_OPTIONS4& r) { r.flags = 0x008, r.grid_color[0] = -1; }},
    };
    for (const Case& c : cases) {
        PX_TRI_OPTIONS4 r = full_record();
        c.edit(r);
        EXPECT_EQ(draw(&r), kWhiteC) << c.what;
        EXPECT_EQ(points(0, 0, 0, 200, 200).size(), 201u * 201u) << c.what;
    }
    // A null record counts as nothing to draw: the call returns without touching the current
    // colour.
    EXPECT_EQ(draw(nullptr), kWhiteC);
    EXPECT_EQ(pxTriEx(0, 0, 5, 5, 0, 5, nullptr), 0);
    // A grid without a step still takes its colour.
    PX_TRI_OPTIONS4 g{};
    g.flags = 0x010;
    g.grid_color[1] = kC;
    // With step 0 the grid has no lines, but its colour is set before that is found out, so the
    // current colour changes while the screen stays black.
    g.grid2_step = 0;
    EXPECT_EQ(draw(&g), kC);
    EXPECT_EQ(points(0, 0, 0, 200, 200).size(), 201u * 201u);
}

TEST(ContourRecord, CopyWidensTheSixteenBitRecord) {
    PX_TRI_OPTIONS n{};
    // The flags are unsigned and must widen to 65535, whereas the signed fields keep their sign:
    // -1 stays -1 and -32768 stays -32768.
    n.flags = 0xFFFF;
    n.fill_color = -1;
    n.band_scale = 4;
    n.reserved1 = -3;
    n.grid_color[1] = 0x7FFF;
    n.edge_index[2] = -32768;
    n.dot_color[0] = -24;
    n.reserved2[1] = 9;
    for (int k = 0; k < 3; ++k) n.band_val[k] = 0.5f + k, n.grid2_val[k] = -1.0f - k;
    n.grid1_step = 3, n.grid2_step = NAN;
    PX_TRI_OPTIONS4 w;
    // The target is filled with a pattern first, so a field the copy missed would not pass for a
    // zero; grid_color[0] is expected to be 0 for that reason.
    std::memset(&w, 0x5A, sizeof w);
    pxCopyTriEx4Args(&n, &w);
    EXPECT_EQ(w.flags, 65535);
    EXPECT_EQ(w.fill_color, -1);
    EXPECT_EQ(w.band_scale, 4);
    EXPECT_EQ(w.reserved1, -3);
    EXPECT_EQ(w.grid_color[0], 0);
    EXPECT_EQ(w.grid_color[1], 32767);
    EXPECT_EQ(w.edge_index[2], -32768);
    EXPECT_EQ(w.dot_color[0], -24);
    EXPECT_EQ(w.reserved2[1], 9);
    EXPECT_EQ(w.band_val[2], 2.5f);
    EXPECT_EQ(w.grid2_val[2], -3.0f);
    EXPECT_EQ(w.grid1_step, 3.0f);
    EXPECT_TRUE(std::isnan(w.grid2_step));
    // Null pointers: nothing happens.
    PX_TRI_OPTIONS4 before = w;
    pxCopyTriEx4Args(nullptr, &w);
    pxCopyTriEx4Args(&n, nullptr);
    // The records are compared as bytes because grid2_step is a NaN, which is not equal to itself.
    EXPECT_EQ(std::memcmp(&before, &w, sizeof w), 0);
}

// ---- Bad values ------------------------------------------------------------------------

TEST_F(ContourTest, ExtremeInputStaysInsideTheViewport) {
    // Unusual values and corners are run through the band, line and combined drawers; the calls
    // have to return and leave the pixels around the viewport alone. What appears inside is not
    // compared.
    const float lv[4] = {-1e30f, 0, 1, 1e30f};
    const int col[3] = {kA, kB, kC};
    pxSCnt4(0, 4, lv, 3, col, 1);
    pxSCnL4(0, 4, lv, 3, col, 0);
    // The ground is a colour that neither the scales nor the record use, so a stray pixel of any
    // element can be told from it.
    clear(0x010101);
    pxView(20, 30, 60, 70);
    // From INT_MIN to INT_MAX the distance is 2^32 - 1, which does not fit in 32 bits, so edge
    // arithmetic is tried beyond that width.
    const int big = INT_MAX, small = INT_MIN;
    const float vals[][3] = {{NAN, 0, 1},          {INFINITY, -INFINITY, 0}, {1e38f, -1e38f, 0},
                             {0, 0, NAN},          {0.5f, 0.5f, 0.5f},      {-1e30f, 1, 1e30f},
                             {1e-45f, -1e-45f, 0}};
    const int corners[][6] = {{small, small, big, small, small, big},
                              {small, 40, big, 41, 30, 45},
                              {25, small, 26, big, big, 50},
                              {10, 10, 100, 20, 40, 90}};
    PX_TRI_OPTIONS4 o = full_record();
    for (auto& v : vals)
        for (auto& c : corners) {
            pxCnt3(c[0], c[1], v[0], c[2], c[3], v[1], c[4], c[5], v[2], 0);
            pxCnL3(c[0], c[1], v[0], c[2], c[3], v[1], c[4], c[5], v[2], 0);
            // The first grid takes the values moved on by one corner, so a NaN or infinity reaches
            // another corner than in the bands. The second takes them times three: 3e38 is still a
            // float, but the difference between 3e38 and -3e38 is not.
            for (int k = 0; k < 3; ++k)
                o.band_val[k] = v[k], o.grid1_val[k] = v[(k + 1) % 3], o.grid2_val[k] = v[k] * 3;
            pxTriEx4(c[0], c[1], c[2], c[3], c[4], c[5], &o);
        }
    // The viewport includes its borders, columns 20 to 60 and rows 30 to 70, so the check begins
    // directly beyond them.
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 150; ++x)
            if (x < 20 || x > 60 || y < 30 || y > 70) {
                ASSERT_EQ(at(x, y), 0x010101u) << x << "," << y;
            }
}

} // namespace
