// Transformed raster texts and pictures.
#include "pixel_test_util.h"
#include "px_test_util.h"
#include "qvefont.h"
#include "qverot.h"

#include <climits>
#include <string>

namespace {

// Checks raster texts and bit pictures drawn through the user-frame rotation. A test sets a
// rotation, draws with a pxRot call, collects the white pixels with all() and compares them with a
// picture drawn by the plain calls or built point by point through pxRotate. The rotation is
// library state shared by drawing, measuring and the point conversions, so it has to stay set
// until the expected pixels have been worked out. Each comparison clears the screen between its
// two drawings, since all() can't tell which call set a pixel.
class RotText : public PxTest {
protected:
    void SetUp() override {
        PxTest::SetUp();
        ASSERT_EQ(pxSFnt(0), 0);
        // Start from the unit rotation, under which user and screen coordinates agree.
        pxSetRotation(&PX_UNIT_ROTATION);
    }
    void TearDown() override {
        // The rotation outlives a test, even one stopped early by an ASSERT, so it is put back
        // before the base class tears down.
        pxSetRotation(&PX_UNIT_ROTATION);
        PxTest::TearDown();
    }
    // Scans the whole screen, last column and row included, but sees white pixels only.
    static Points all() { return points(kWhite, 0, 0, PXScreen.width - 1, PXScreen.height - 1); }
};

// An asymmetric 11 x 7 picture: an "L" with a dot, two bytes a row.
const unsigned char kPicture[7 * 2] = {0x80, 0x00, 0x80, 0x00, 0x80, 0x20, 0x80, 0x00,
                                       0x80, 0x00, 0x80, 0x00, 0xFF, 0xE0};

TEST_F(RotText, UnderTheUnitRotationTextsAndMasksDrawAsThePlainOnes) {
    struct Case {
        const char* what;
        int (*rotated)();
        int (*plain)();
    };
    // The box text passes its x corners swapped, 150 before 10, and must still match the ordered
    // box. The mask hangs by its anchor: point (40, 40) less anchor (3, 2) gives the corner (37,
    // 38), and 11 x 7 pixels end at (47, 44).
    const Case cases[] = {
        {"text", [] { return pxRotText(50, 80, "Hallo", 5, 0); },
         [] { return pxBTxt(50, 80, 50, 80, "Hallo", 5, 0xE1); }},
        {"text, turn 1", [] { return pxRotText(50, 80, "Hallo", 5, 1); },
         [] { return pxBTxt(50, 80, 50, 80, "Hallo", 5, 0xE1); }},
        {"turned text", [] { return pxRotRTxt(90, 90, "Hallo", 5, 0x100, 1); },
         [] { return pxRTxt(90, 90, "Hallo", 5, 0x100); }},
        {"box text", [] { return pxRotBTxt(150, 20, 10, 120, "Hallo", 5, 0xC0 | 4 | 8, 1); },
         [] { return pxBTxt(10, 20, 150, 120, "Hallo", 5, 0xC0 | 4 | 8); }},
        {"mask", [] { return pxRotMask(40, 40, 3, 2, 11, 7, kPicture, 2, 1); },
         [] { return pxMask(37, 38, 47, 44, kPicture, 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear(0);
        // The plain call goes first because both its result and its pixels are the expectation.
        int r1 = c.plain();
        Points want = all();
        clear(0);
        EXPECT_EQ(c.rotated(), r1);
        EXPECT_EQ(all(), want);
        // Without this, two calls that both draw nothing would pass as equal.
        EXPECT_FALSE(want.empty());
    }
}

TEST_F(RotText, DirectionOfTurnedTextsUnderMirrors) {
    // A text turned by a quarter in a frame turned by a quarter runs upside
    // down; with one mirror added it is not turned at all, so it stays
    // readable.
    struct Case {
        int rot_flags, want_direction;
    };
    // The text's own 0x100 adds to the frame's 0x100, giving 0x200. Either mirror bit alone brings
    // the sum back to 0, and both together cancel out, giving 0x200 again.
    const Case cases[] = {{0x100, 0x200}, {0x1100, 0}, {0x2100, 0}, {0x3100, 0x200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "0x" << c.rot_flags);
        PX_ROTATION r = rot(0, 0, 100, 100, c.rot_flags);
        pxSetRotation(&r);
        clear(0);
        pxRotRTxt(5, 5, "Ab", 2, 0x100, 1);
        Points got = all();
        int sx, sy;
        // The plain call takes screen coordinates, so the pen is converted while r is still the
        // rotation in force.
        pxRotate(5, 5, &sx, &sy);
        clear(0);
        pxRTxt(sx, sy, "Ab", 2, c.want_direction);
        EXPECT_EQ(got, all());
    }
}

TEST_F(RotText, WhatIsMeasuredIsWhatIsDrawn) {
    for (int f : kOrientations) {
        for (int turn : {0, 1}) {
            SCOPED_TRACE(testing::Message() << std::hex << "0x" << f << " turn " << turn);
            PX_ROTATION r = rot(0, 0, 100, 100, f);
            pxSetRotation(&r);
            clear(0);
            ASSERT_EQ(pxRotText(0, 0, "Wg", 2, turn), 0);
            int ex, ey, xs[4], ys[4];
            ASSERT_EQ(pxRotQTxX("Wg", 2, turn, &ex, &ey, xs, ys), 0);
            // Corner 0 is the bottom left, 1 the bottom right and 3 the top left, with y growing
            // downwards in the user frame.
            EXPECT_LT(xs[0], xs[1]);
            EXPECT_GT(ys[0], ys[3]);
            Points drawn = all();
            ASSERT_FALSE(drawn.empty());
            for (auto& p : drawn) {
                int x, y;
                // Pixels are taken back to the user frame, where the measured box is upright for
                // every orientation and a plain range test is enough.
                pxInvRotate(p.first, p.second, &x, &y);
                EXPECT_TRUE(x >= xs[0] && x <= xs[1] && y >= ys[3] && y <= ys[0])
                    << "pixel " << x << "," << y << " outside the measured box";
            }
            // The point is the box's user-frame bottom-left corner.
            EXPECT_EQ(xs[0], 0);
            EXPECT_EQ(ys[0], 0);
            // A box placement measures the same way as it draws.
            clear(0);
            pxRotBTxt(-60, -50, 60, 50, "Wg", 2, 0xC0, turn);
            int px, py;
            ASSERT_EQ(pxRotBTxX(-60, -50, 60, 50, "Wg", 2, 0xC0, turn, &px, &py, nullptr, nullptr,
                                xs, ys),
                      0);
            Points boxed = all();
            for (auto& p : boxed) {
                int x, y;
                pxInvRotate(p.first, p.second, &x, &y);
                EXPECT_TRUE(x >= xs[0] && x <= xs[1] && y >= ys[3] && y <= ys[0]);
            }
            // The box is symmetric about the origin, so a centred text has opposite edges that sum
            // to 0. Whole pixels allow a difference of 1.
            EXPECT_NEAR(xs[0] + xs[1], 0, 1);
            EXPECT_NEAR(ys[0] + ys[3], 0, 1);
            // Drawing from the measured pen in the drawn direction gives the
            // same text.
            clear(0);
            pxRotRTxt(px, py, "Wg", 2, 0, turn);
            EXPECT_EQ(all(), boxed);
        }
    }
}

TEST_F(RotText, MaskFollowsTheUserFrameLikeItsPoints) {
    for (int f : kOrientations) {
        SCOPED_TRACE(testing::Message() << std::hex << "0x" << f);
        PX_ROTATION r = rot(7, 3, 100, 100, f);
        pxSetRotation(&r);
        Points want;
        // Rows are two bytes long and the high bit comes first: column 10 is bit 0x20 of byte 1,
        // which in row 2 is the dot.
        for (int j = 0; j < 7; ++j)
            for (int i = 0; i < 11; ++i)
                if (kPicture[j * 2 + i / 8] & (0x80 >> (i % 8))) {
                    int sx, sy;
                    // The anchor (4, 5) lies on the point (20, 30), so picture pixel (0, 0)
                    // belongs to user point (16, 25).
                    pxRotate(20 + i - 4, 30 + j - 5, &sx, &sy);
                    want.insert({sx, sy});
                }
        clear(0);
        ASSERT_EQ(pxRotMask(20, 30, 4, 5, 11, 7, kPicture, 2, 1), 0);
        EXPECT_EQ(all(), want);
        // Without turn the picture stays upright with its anchor on the point.
        clear(0);
        pxRotMask(20, 30, 4, 5, 11, 7, kPicture, 2, 0);
        int sx, sy;
        pxRotate(20, 30, &sx, &sy);
        Points upright = all();
        clear(0);
        // Only the anchor point is rotated here; the corners then span 11 x 7 screen pixels around
        // it.
        pxMask(sx - 4, sy - 5, sx + 6, sy + 1, kPicture, 2);
        EXPECT_EQ(upright, all());
    }
}

TEST_F(RotText, TurnedPictureOfItsOwnDirectionAndLargePictures) {
    // A picture with its own quarter turn under the unit rotation is the
    // picture turned as texts turn: (x, y) to (y, -x).
    clear(0);
    pxRotAlignMask(50, 50, 0, 0, 11, 7, kPicture, 2, 0x100, 1);
    Points want;
    // Column i runs up the screen and row j to the right, so the dot at column 10, row 2 lands on
    // (52, 40).
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 11; ++i)
            if (kPicture[j * 2 + i / 8] & (0x80 >> (i % 8))) want.insert({50 + j, 50 - i});
    EXPECT_EQ(all(), want);
    // A picture too large for the stack buffer: a 120 x 90 frame.
    const int w = 120, h = 90, bpr = 15;
    std::vector<unsigned char> pic(size_t(bpr * h), 0);
    // Sets the top row and then the left column, an asymmetric shape that shows which way the turn
    // went.
    for (int i = 0; i < w; ++i) pic[size_t(i / 8)] |= uint8_t(0x80 >> (i % 8));
    for (int j = 0; j < h; ++j) pic[size_t(j * bpr)] |= 0x80;
    PX_ROTATION r = rot(0, 0, 150, 150, 0x100);
    pxSetRotation(&r);
    clear(0);
    ASSERT_EQ(pxRotMask(0, 0, 0, 0, w, h, pic.data(), bpr, 1), 0);
    Points got = all();
    // The corner belongs to both lines and counts once: 120 + 90 - 1 = 209.
    EXPECT_EQ(got.size(), size_t(w + h - 1));
    EXPECT_TRUE(got.count({150, 150}));
    EXPECT_TRUE(got.count({150, 150 - (w - 1)})); // the top row runs up the screen
    EXPECT_TRUE(got.count({150 + h - 1, 150}));
}

TEST_F(RotText, BadPicturesAndFarPoints) {
    EXPECT_EQ(pxRotMask(10, 10, 0, 0, 11, 7, nullptr, 2, 1), -1);
    EXPECT_EQ(pxRotMask(10, 10, 0, 0, 0, 7, kPicture, 2, 1), -1);
    // Eleven columns need two bytes a row, so a row length of 1 is refused.
    EXPECT_EQ(pxRotMask(10, 10, 0, 0, 11, 7, kPicture, 1, 1), -1);
    PX_ROTATION r = rot(0, 0, 0, 0, 0x1100);
    pxSetRotation(&r);
    // Here the point less its anchor doesn't fit an int. Far positions are no error: the call
    // succeeds and leaves the screen empty.
    EXPECT_EQ(pxRotMask(INT_MIN, INT_MAX, INT_MAX, INT_MIN, 11, 7, kPicture, 2, 1), 0);
    EXPECT_EQ(pxRotMask(INT_MAX, INT_MAX, 0, 0, 11, 7, kPicture, 2, 0), 0);
    EXPECT_EQ(pxRotMask(INT_MIN, 5, -3, 0, 11, 7, kPicture, 2, 1), 0);
    EXPECT_TRUE(all().empty());
    pxRotText(INT_MAX, INT_MIN, "far", 3, 1);
}

} // namespace
