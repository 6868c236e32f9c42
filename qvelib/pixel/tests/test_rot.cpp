// The transformation: setting it, mapping points both ways, converting
// alignment flags, and the transformed primitives.
#include "pixel_test_util.h"
#include "px_test_util.h"
#include "qverot.h"
#include "qvetri.h"

#include <climits>
#include <cstring>
#include <cmath>
#include <functional>
#include <random>
#include <string>

namespace {

// The transformation is global state that outlives a test, so this fixture sets the unit rotation
// on both sides of each test. The plain RotMapping and RotAlign tests don't use the fixture and
// put it back themselves on their last line.
class RotTest : public PxTest {
protected:
    void SetUp() override {
        PxTest::SetUp();
        pxSetRotation(&PX_UNIT_ROTATION);
    }
    void TearDown() override {
        pxSetRotation(&PX_UNIT_ROTATION);
        PxTest::TearDown();
    }
};

// ---- Setting and mapping -------------------------------------------------------------

TEST(RotMapping, ExamplesOfTheTransformation) {
    struct Case {
        PX_ROTATION r;
        int x, y, sx, sy;
    };
    // The rot arguments are the user reference point, the screen point it lands on, the flags and
    // the scale. With 0x100 an offset (x, y) from the reference becomes (y, -x), so (10, 0) lands
    // on (100, 200 - 10). With 0x1100 the mirror comes first: (0, 10) becomes (0, -10), the turn
    // makes that (-10, 0), and the result is (90, 200).
    const Case cases[] = {
        {rot(0, 0, 100, 200, 0x100), 10, 0, 100, 190},
        {rot(0, 0, 100, 200, 0x100), 0, 10, 110, 200},
        {rot(0, 0, 100, 200, 0x1100), 0, 10, 90, 200},
        {rot(0, 0, 100, 200, 0x200), 10, 5, 90, 195},
        {rot(0, 0, 100, 200, 0x400), 10, 0, 100, 210},
        {rot(0, 0, 100, 200, 0x2000), 10, 5, 90, 205},
        {rot(0, 0, 100, 200, 0x300), 10, 0, 100, 190}, // the first turn bit counts
        {rot(5, 5, 50, 60, 0), 5, 5, 50, 60},
        {rot(0, 0, 0, 0, 0x4000, 2), 3, 0, 6, 0},
        {rot(0, 0, 10, 10, 0x4000, 2), 3, -4, 16, 2},
        {rot(0, 0, 0, 0, 0x4000, 0.5f), 3, 0, 2, 0},   // 1.5 away from zero
        {rot(0, 0, 0, 0, 0x4000, 0.5f), -3, -1, -2, -1}, // -1.5, -0.5
        {rot(0, 0, 0, 0, 0x4000, 0), 7, 9, 7, 9},        // scale 0 is 1
        {rot(0, 0, 0, 0, 2, 3), 7, 9, 7, 9},             // scale without 0x4000
        {rot(0, 0, 0, 0, 0x4000, NAN), 7, 9, 7, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.r.flags << " point " << std::dec
                                        << c.x << "," << c.y);
        ASSERT_EQ(pxSetRotation(&c.r), 0);
        int sx = 0, sy = 0;
        // pxRotate also returns the screen y, and that return value is what is compared here; x is
        // read through the pointer.
        EXPECT_EQ(pxRotate(c.x, c.y, &sx, &sy), c.sy);
        EXPECT_EQ(sx, c.sx);
        EXPECT_EQ(pxRotateX(c.x, c.y), c.sx);
        EXPECT_EQ(pxRotateY(c.x, c.y), c.sy);
        PX_ROTATION back{};
        EXPECT_EQ(pxGetRotation(&back), 0);
        // Comparing bytes rather than values lets the NAN scale match itself. It also shows that
        // the record is not normalised: a scale of 0 maps like 1 but is still returned as 0.
        EXPECT_EQ(0, std::memcmp(&back, &c.r, sizeof back)) << "the record comes back unchanged";
    }
    // This is the first row again, run backwards: (100, 190) was the image of (10, 0), and (110,
    // 200) that of (0, 10).
    pxSetRotation(&cases[0].r);
    int x, y;
    EXPECT_EQ(pxInvRotate(100, 190, &x, &y), 0);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(pxInvRotateX(110, 200), 0);
    EXPECT_EQ(pxInvRotateY(110, 200), 10);
    EXPECT_EQ(pxSetRotation(nullptr), -1);
    EXPECT_EQ(pxGetRotation(nullptr), -1);
    pxSetRotation(&PX_UNIT_ROTATION);
}

// The round trip is exact only because the scales are whole numbers of size 1 or more. At 0.5 both
// 3 and 4 would land on 2, as 1.5 rounds away from zero, and no inverse could tell them apart.
TEST(RotMapping, InverseUndoesEveryOrientationAndScale) {
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> d(-5000, 5000);
    for (float scale : {1.f, 2.f, -3.f}) {
        for (int f : kOrientations) {
            // Without 0x4000 the scale would be ignored and all three passes would test the same
            // mapping.
            PX_ROTATION r = rot(d(gen), d(gen), d(gen), d(gen), f | 0x4000, scale);
            pxSetRotation(&r);
            for (int i = 0; i < 50; ++i) {
                int x = d(gen), y = d(gen), sx, sy, bx, by;
                pxRotate(x, y, &sx, &sy);
                pxInvRotate(sx, sy, &bx, &by);
                ASSERT_EQ(bx, x) << "flags 0x" << std::hex << f << " scale " << scale;
                ASSERT_EQ(by, y) << "flags 0x" << std::hex << f << " scale " << scale;
            }
            // The reference point lands on its screen point.
            EXPECT_EQ(pxRotateX(r.user_x, r.user_y), r.screen_x);
            EXPECT_EQ(pxRotateY(r.user_x, r.user_y), r.screen_y);
        }
    }
    pxSetRotation(&PX_UNIT_ROTATION);
}

TEST(RotMapping, TranslationKeepsTurnMirrorAndScale) {
    PX_ROTATION r = rot(0, 0, 100, 200, 0x1100 | 0x4000, 2);
    pxSetRotation(&r);
    EXPECT_EQ(pxSetTranslation(10, 20, 300, 400), 0);
    int ux, uy, sx, sy;
    pxGetTranslation(&ux, &uy, &sx, &sy);
    // Each check packs two coordinates into one number, with a factor large enough that the
    // expected pairs stay readable: 10 and 20 give 10000020.
    EXPECT_EQ(ux * 1000000 + uy, 10 * 1000000 + 20);
    EXPECT_EQ(sx * 1000 + sy, 300 * 1000 + 400);
    // One user unit along y is -2 screen units along x (quarter turn, mirror).
    EXPECT_EQ(pxRotateX(10, 21), 298);
    EXPECT_EQ(pxRotateY(11, 20), 398);
    // User corner (10, 20) maps to (300, 400) and (11, 21) to (298, 398), so both axes run
    // backwards. The rectangle calls must therefore sort their results, giving 298 to 300 and 398
    // to 400, and 10 to 11 and 20 to 21 on the way back.
    int x0, y0, x1, y1;
    pxRotateRect(10, 20, 11, 21, &x0, &y0, &x1, &y1);
    EXPECT_EQ(x0 * 1000 + x1, 298 * 1000 + 300);
    EXPECT_EQ(y0 * 1000 + y1, 398 * 1000 + 400);
    pxInvRotateRect(298, 398, 300, 400, &x0, &y0, &x1, &y1);
    EXPECT_EQ(x0 * 1000 + x1, 10 * 1000 + 11);
    EXPECT_EQ(y0 * 1000 + y1, 20 * 1000 + 21);
    pxSetRotation(&PX_UNIT_ROTATION);
}

TEST(RotMapping, FarAndNonFiniteResultsAreClamped) {
    // At this scale every offset but 0 leaves the int range, so the result must stop at the limit
    // on the side of its sign, while the reference point itself still maps to 0.
    PX_ROTATION r = rot(0, 0, 0, 0, 0x4000, 1e30f);
    pxSetRotation(&r);
    EXPECT_EQ(pxRotateX(INT_MAX, 0), INT_MAX);
    EXPECT_EQ(pxRotateX(-5, 0), INT_MIN);
    EXPECT_EQ(pxRotateY(0, 0), 0);
    // The reference lies at the opposite end of the range from the point mapped below, so even the
    // plain difference INT_MIN - INT_MAX does not fit in an int.
    r = rot(INT_MAX, INT_MIN, INT_MIN, INT_MAX, 0x2200 | 0x4000, 3e38f);
    pxSetRotation(&r);
    int sx, sy;
    // Neither result is compared. Converting an out-of-range floating value to int is undefined in
    // C++, so a mistake here would surface only in a build that checks for it.
    pxRotate(INT_MIN, INT_MAX, &sx, &sy); // no undefined conversion
    pxInvRotate(INT_MIN, INT_MAX, &sx, &sy);
    pxSetRotation(&PX_UNIT_ROTATION);
}

// ---- Flag conversion ----------------------------------------------------------------

TEST(RotAlign, AlignmentAndDirectionFollowTheTransformation) {
    struct Case {
        int rot_flags, flags, turn, align, text_align;
    };
    // Directions behave as quarter turns added modulo 4, with 0x100, 0x200 and 0x400 as one, two
    // and three. Rotation 0x200 with direction 0x400 is 2 + 3 = 5, which leaves 1, or 0x100. The
    // last argument of the calls turns this on; with 0 the direction stays as given. In the 0x1100
    // row 1 + 1 gives 0x200: pxRotAlign adds the mirror bit, whereas pxRotTextAlign adds a half
    // turn and arrives at 0.
    const Case cases[] = {
        {0x100, 0x41, 0, 0xA0, 0xA0},
        {0x200, 0x41, 0, 0x44, 0x44},
        {0x400, 0x41, 0, 0x88, 0x88},
        {0x000, 0xE5, 0, 0xE5, 0xE5},
        {0x200, 0x40 | 2 | 0x80 | 0x10, 0, 0xC0, 0xC0}, // centres are not carried
        {0x100, 0x40 | 2 | 0x80 | 8, 0, 0xC0 | 0x10 | 1, 0xC0 | 0x10 | 1},
        {0x400, 0x80 | 0x20 | 0x40 | 4, 0, 0xC0 | 1 | 0x20, 0xC0 | 1 | 0x20},
        {0x2000, 0x41, 0, 0x44, 0x44},           // mirror left to right
        {0x2000, 0x01, 0, 0x01, 0x01},           // only with the switch on
        {0x1000, 0x88, 0, 0xA0, 0xA0},           // mirror top to bottom
        {0x1100, 0x88, 0, 0x44, 0x44},           // mirror, then the turn
        {0x000, 0x100, 0, 0x100, 0x100},         // turn 0: direction as given
        {0x100, 0x300, 0, 0x300, 0x300},
        {0x100, 0x100, 1, 0x200, 0x200},         // directions add up
        {0x400, 0x100, 1, 0x000, 0x000},
        {0x200, 0x400, 1, 0x100, 0x100},
        {0x1100, 0x100, 1, 0x1200, 0x000},       // one mirror: bits, or a half turn
        {0x3100, 0x100, 1, 0x3200, 0x200},       // two mirrors: no half turn
        {0x2000, 0x000, 1, 0x2000, 0x200},
        {0x000, 0xF841, 1, 0xF841, 0xF841},      // high bits kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "rot 0x" << c.rot_flags << " flags 0x"
                                        << c.flags << " turn " << c.turn);
        PX_ROTATION r = rot(0, 0, 0, 0, c.rot_flags);
        pxSetRotation(&r);
        EXPECT_EQ(pxRotAlign(c.flags, c.turn), c.align);
        EXPECT_EQ(pxRotTextAlign(c.flags, c.turn), c.text_align);
    }
    pxSetRotation(&PX_UNIT_ROTATION);
}

// ---- Transformed primitives ----------------------------------------------------------

TEST_F(RotTest, UnderTheUnitRotationEveryPrimitiveDrawsAsThePlainOne) {
    const int fx[] = {20, 120, 150, 90, 30}, fy[] = {20, 30, 110, 160, 100};
    struct Case {
        const char* what;
        std::function<int()> rotated, plain;
    };
    const Case cases[] = {
        {"line", [] { return pxRotLine(10, 20, 170, 95); }, [] { return pxLine(10, 20, 170, 95); }},
        {"rect", [] { return pxRotRect(150, 20, 30, 80); }, [] { return pxRect(150, 20, 30, 80); }},
        {"fill", [&] { return pxRotFill(5, fx, fy); }, [&] { return pxFill(5, fx, fy); }},
        {"arc", [] { return pxRotArc(40, 25, 100, 100, 140, 100, 100, 75, 0); },
         [] { return pxArc(40, 25, 100, 100, 140, 100, 100, 75, 0); }},
        {"move",
         [] {
             pxRect(10, 10, 40, 30);
             pxLine(0, 0, 60, 50);
             return pxRotMove(5, 5, 50, 40, 70, 55);
         },
         [] {
             pxRect(10, 10, 40, 30);
             pxLine(0, 0, 60, 50);
             return pxMove(5, 5, 50, 40, 70, 55);
         }},
        {"triangle", [] { return pxRotTri(10, 10, 150, 40, 60, 170); },
         [] { return pxTri(10, 10, 150, 40, 60, 170); }},
        {"grid", [] { return pxRotTriGrid(10, 10, 0.f, 150, 40, 3.f, 60, 170, 7.f, 0.5f); },
         [] { return pxTriGrid(10, 10, 0.f, 150, 40, 3.f, 60, 170, 7.f, 0.5f); }},
        {"view",
         [] {
             // The corners are given in the opposite order from the plain call, so this case also
             // checks that pxRotView sorts them. The line that follows makes the viewport visible
             // through its clipping.
             int r = pxRotView(150, 120, 40, 30);
             pxLine(0, 0, 199, 199);
             return r;
         },
         [] {
             int r = pxView(40, 30, 150, 120);
             pxLine(0, 0, 199, 199);
             return r;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The view case leaves a smaller viewport behind, which would clip whatever is drawn next,
        // so the full one is set before each of the two drawings.
        pxView(0, 0, PXScreen.width - 1, PXScreen.height - 1);
        clear(0);
        int r1 = c.plain();
        auto want = screen();
        pxView(0, 0, PXScreen.width - 1, PXScreen.height - 1);
        clear(0);
        int r2 = c.rotated();
        EXPECT_EQ(r1, r2);
        EXPECT_TRUE(screen() == want);
        // Two blank screens would also compare equal; this makes sure the case drew something.
        EXPECT_GT(points(kWhite).size(), 0u);
    }
    pxView(0, 0, PXScreen.width - 1, PXScreen.height - 1);
}

TEST_F(RotTest, PrimitivesUnderATurnDrawTheMappedShape) {
    // A quarter turn with a mirror about (100, 100): each primitive equals
    // the plain one on the mapped points.
    PX_ROTATION r = rot(0, 0, 100, 100, 0x1100);
    int xs[60], ys[60], mx[60], my[60];
    // The points form a star with radii 70 and 40 in turn, flattened to 0.8 in y. They are rounded
    // to integers before being mapped, so both fills get exactly matching corners: point 0 is (70,
    // 0) and maps to (100, 30).
    for (int i = 0; i < 60; ++i) {
        double a = 2 * M_PI * i / 60, rad = i % 2 ? 40 : 70;
        xs[i] = int(std::lround(rad * std::cos(a))), ys[i] = int(std::lround(rad * std::sin(a) * 0.8));
        mx[i] = 100 - ys[i], my[i] = 100 - xs[i]; // (x, y) -> (-y, -x) + (100, 100)
    }
    struct Case {
        const char* what;
        std::function<int()> rotated, plain;
    };
    const Case cases[] = {
        {"line", [] { return pxRotLine(-50, 10, 60, -30); }, [] { return pxLine(90, 150, 130, 40); }},
        {"rect", [] { return pxRotRect(-50, 10, 60, -30); }, [] { return pxRect(90, 40, 130, 150); }},
        {"fill of 60 points", [&] { return pxRotFill(60, xs, ys); },
         [&] { return pxFill(60, mx, my); }},
        {"fill of 50 points", [&] { return pxRotFill(50, xs, ys); },
         [&] { return pxFill(50, mx, my); }},
        // Radii (40, 25) map to (25, 40); the single mirror reverses the sense.
        {"arc", [] { return pxRotArc(40, 25, 0, 0, 40, 0, 0, 25, 0); },
         [] { return pxArc(25, 40, 100, 100, 100, 60, 75, 100, -1); }},
        {"triangle", [] { return pxRotTri(0, 0, 60, 10, -20, 70); },
         [] { return pxTri(100, 100, 90, 40, 30, 120); }},
        {"grid", [] { return pxRotTriGrid(0, 0, 0.f, 60, 10, 3.f, -20, 70, 7.f, 0.5f); },
         [] { return pxTriGrid(100, 100, 0.f, 90, 40, 3.f, 30, 120, 7.f, 0.5f); }},
        // The block (-10, -10)..(20, 30) moved by the user vector (5, 30).
        {"move",
         [] {
             // pxRect ignores the transformation, so the same background appears in both drawings.
             // The block's corners map to (110, 110) and (70, 80), which the plain call takes
             // sorted, and the vector (5, 30) turns into (-30, -5) without the offset of 100.
             pxRect(75, 75, 115, 115);
             return pxRotMove(-10, -10, 20, 30, 5, 30);
         },
         [] {
             pxRect(75, 75, 115, 115);
             return pxMove(70, 80, 110, 110, -30, -5);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The turn of the previous case is still in force here, so it is removed before the plain
        // drawing and set again for the transformed one.
        pxSetRotation(&PX_UNIT_ROTATION);
        clear(0);
        int r1 = c.plain();
        auto want = screen();
        pxSetRotation(&r);
        clear(0);
        int r2 = c.rotated();
        EXPECT_EQ(r1, r2);
        EXPECT_TRUE(screen() == want);
        EXPECT_GT(points(kWhite).size(), 0u);
    }
}

TEST_F(RotTest, MirroredArcKeepsItsSideOfTheUserFrame) {
    // In the plain frame the arc from the direction (1, 0) to (0, 1) with
    // dir 0 or -1 takes one of the two ways round; under each mirror the
    // drawn pixels must map back onto the same way round.
    for (int dir : {0, -1, 2}) {
        for (int f : kOrientations) {
            SCOPED_TRACE(testing::Message() << "dir " << dir << " flags 0x" << std::hex << f);
            pxSetRotation(&PX_UNIT_ROTATION);
            clear(0);
            pxArc(40, 25, 100, 100, 140, 100, 100, 125, dir);
            // The short way round stays in the quadrant where both coordinates exceed the
            // centre's; pixels in the other three belong to the long way. An arc with pixels in
            // both groups could not tell the two ways apart, hence the assertion below.
            int plain_short = 0, plain_long = 0;
            for (auto& p : points(kWhite)) // points on the axes belong to both ways
                if (p.first != 100 && p.second != 100)
                    (p.first > 100 && p.second > 100 ? plain_short : plain_long)++;
            ASSERT_TRUE(plain_short == 0 || plain_long == 0);
            PX_ROTATION r = rot(0, 0, 100, 100, f);
            pxSetRotation(&r);
            clear(0);
            pxRotArc(40, 25, 0, 0, 40, 0, 0, 25, dir);
            int short_way = 0, long_way = 0;
            // Mapping the pixels back puts the centre at (0, 0), so the same quadrant test applies
            // whatever the orientation. Only the presence of pixels on each way is compared, not
            // their number.
            for (auto& p : points(kWhite)) {
                int x, y;
                pxInvRotate(p.first, p.second, &x, &y);
                if (x != 0 && y != 0) (x > 0 && y > 0 ? short_way : long_way)++;
            }
            EXPECT_EQ(short_way > 0, plain_short > 0);
            EXPECT_EQ(long_way > 0, plain_long > 0);
        }
    }
}

TEST_F(RotTest, ViewportMapsBothWays) {
    PX_ROTATION r = rot(0, 0, 100, 100, 0x100);
    pxSetRotation(&r);
    // Under 0x100 a user point (x, y) lands on (100 + y, 100 - x). The corners become (60, 120)
    // and (150, 70), so the y values have to be swapped before they make a viewport of 60 to 150
    // by 70 to 120.
    EXPECT_EQ(pxRotView(-20, -40, 30, 50), 0);
    int x0, y0, x1, y1;
    pxQVwp(&x0, &y0, &x1, &y1);
    EXPECT_EQ(x0 * 1000 + x1, 60 * 1000 + 150);
    EXPECT_EQ(y0 * 1000 + y1, 70 * 1000 + 120);
    EXPECT_EQ(pxRotQVwp(&x0, &y0, &x1, &y1), 0);
    EXPECT_EQ(x0 * 1000 + x1, -20 * 1000 + 30);
    EXPECT_EQ(y0 * 1000 + y1, -40 * 1000 + 50);
    pxView(0, 0, PXScreen.width - 1, PXScreen.height - 1);
}

TEST_F(RotTest, FillErrorsAndFarCoordinates) {
    int xs[3] = {0, 10, 0}, ys[3] = {0, 0, 10};
    // For a count of 0 the test asks only that both calls agree; a negative count or a null array
    // must return -1. None of these calls may draw, which is checked before the calls below that
    // can.
    EXPECT_EQ(pxRotFill(0, xs, ys), pxFill(0, xs, ys));
    EXPECT_EQ(pxRotFill(-4, xs, ys), -1);
    EXPECT_EQ(pxRotFill(3, nullptr, ys), -1);
    EXPECT_EQ(pxRotFill(3, xs, nullptr), -1);
    EXPECT_TRUE(points(kWhite).empty());
    // Far-off corners under a huge scale draw what lies in the viewport.
    PX_ROTATION r = rot(0, 0, 100, 100, 0x4100 | 0x2000, 1e9f);
    // A coordinate of 3 becomes 3e9 here, already past INT_MAX. The calls that follow have no
    // expected picture; they only have to come back.
    pxSetRotation(&r);
    pxRotLine(-3, -3, 3, 3);
    pxRotRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    pxRotTri(0, 0, INT_MAX, 1, 1, INT_MAX);
    pxRotArc(INT_MAX, INT_MAX, 0, 0, 1, 0, 0, 1, 0);
    pxRotMove(0, 0, 1, 1, INT_MAX, INT_MAX);
    pxRotFill(3, xs, ys);
}

} // namespace
