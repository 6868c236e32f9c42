// Busy displays on the headless back buffer: progress bars (slots, lengths,
// drawing only the change, closing boxed and unboxed bars), the screen box,
// the animation thread, the sand clock, the zoom rectangle, the pick test
// and the key question.
#include "qvetoolbusy.h"

#include "qvedatapath.h"
#include "qvegraf.h"
#include "qveframe.h"
#include "qvekeys.h"
#include "qvescreen.h"

#include "trov_test_dir.h"

#include "plat/clock.h"
#include "plat/display.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Fixture that puts a known pixel pattern on the back buffer before each test, so that a test can
// tell drawn, cleared and restored pixels from untouched ones. The screen box gets its file in the
// temporary directory, which as a member lives until after TearDown, so Exit_Screen_Rectangle
// still finds it there.
class BusyTest : public ::testing::Test {
  protected:
    TempDir dir{"trov-busy"};
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        ASSERT_EQ(pxGmd(8), 0);
        pxBuff(1);
        pxDrawMode(1);
        pxSBop(0);
        ASSERT_EQ(Init_Screen_Rectangle((dir / "#00500001").c_str()), 0);
        Set_QVE_Data_Path(TROV_DATA_DIR);
        paint_pattern();
        pxFlsh();
        // The log is switched on after the pattern has been flushed and is then emptied, so
        // transfers() counts what the test itself shows and not the setup.
        plat_window_log_transfers(QVEFrameHandle(), true);
        plat_window_clear_transfer_log(QVEFrameHandle());
    }
    void TearDown() override {
        // The animation ends first because its thread draws into the same back buffer that the
        // removal of the bars and the later reads work on.
        Stop_Animation();
        // All six slots are given back whether the test used them or not. A test cut short by an
        // ASSERT would otherwise leave its bars in the slots, and the next one could not count on
        // starting with slot 0.
        for (int i = 0; i < 6; ++i)
            Remove_Progress_Bar(i);
        plat_window_log_transfers(QVEFrameHandle(), false);
        Exit_Screen_Rectangle();
        Set_QVE_Data_Path("");
    }
    static PLAT_SURFACE* back() { return plat_window_back_buffer(QVEFrameHandle()); }
    // Reads one pixel by the stride, which may be larger than the width. The coordinates are not
    // checked, so they must lie on the surface. While an animation runs, the caller has to hold
    // the back buffer lock.
    static uint32_t at(int x, int y) {
        PLAT_SURFACE* s = back();
        return s->pixels[y * s->stride + x];
    }
    // Pixels that differ from their neighbours, so that any stray drawing shows.
    static void paint_pattern() {
        // The products wrap in 32 bits and the mask keeps the low 24, so the top byte stays zero.
        // Pixel (0, 0) becomes 0 and pixel (1, 0) becomes 0x3779B1.
        PLAT_SURFACE* s = back();
        for (int y = 0; y < s->height; ++y)
            for (int x = 0; x < s->width; ++x)
                s->pixels[y * s->stride + x] =
                    (uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u) & 0xFFFFFF;
    }
    // Both corners belong to the rectangle, so x to x + 83 gives 84 columns. Two grabs can be
    // compared only if they were taken with the same size, as the vector holds the pixels row by
    // row without any shape.
    static std::vector<uint32_t> grab(int x0, int y0, int x1, int y1) {
        std::vector<uint32_t> out;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                out.push_back(at(x, y));
        return out;
    }
    // Copies the full stride of each row, padding included, so that two copies compare equal only
    // if nothing in the buffer changed. The copy stays valid while drawing goes on.
    static std::vector<uint32_t> whole() {
        PLAT_SURFACE* s = back();
        return std::vector<uint32_t>(s->pixels, s->pixels + size_t(s->stride) * s->height);
    }
    // Goes through the nearest palette index, so an expected colour is the one the palette really
    // holds and not the exact triple asked for.
    static uint32_t rgb(int r, int g, int b) {
        return Get_PX_Pixel_Value(Nearest_Color_Index(r, g, b));
    }
    static uint32_t background() { return Get_PX_Pixel_Value(GetQVEColor(-1)); }
    static size_t transfers() { return plat_window_transfer_log(QVEFrameHandle()).size(); }
};

TEST_F(BusyTest, SixSlotsAndTheFreedSlotComesBackFirst) {
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Create_Progress_Bar(10, 20 + 20 * i, 50, 0), i);
    // Taken with all six bars standing, so a seventh that drew before noticing the lack of a slot
    // would show up in the comparison.
    std::vector<uint32_t> before = whole();
    EXPECT_EQ(Open_Progress_Bar(10, 200, 50, 0), -1);
    EXPECT_EQ(whole(), before); // the refused seventh draws nothing
    Close_Progress_Bar(2);
    // A freed slot still has a record, with in_use at 0, whereas an index past the last slot gives
    // null, as the end of the test checks for 6.
    EXPECT_EQ(Progress_Bar(2)->in_use, 0);
    EXPECT_EQ(Create_Progress_Bar(10, 60, 50, 0), 2);
    // Bad and free slots are ignored.
    Remove_Progress_Bar(5);
    before = whole();
    // One index for each way to be wrong: below the range, inside it but just freed, the first one
    // past the end, and far beyond.
    for (int slot : {-1, 5, 6, 99}) {
        Set_Progress(slot, 0.5);
        Set_Progress_Bar(slot, 0.5);
        Close_Progress_Bar(slot);
    }
    EXPECT_EQ(whole(), before);
    EXPECT_EQ(Progress_Bar(6), nullptr);
}

TEST_F(BusyTest, BarLengthsDrawOnlyTheChange) {
    const int x = 100, y = 100, w = 200;
    int slot = Open_Progress_Bar(x, y, w, 0);
    ASSERT_GE(slot, 0);
    const uint32_t empty = rgb(235, 245, 225), black = rgb(0, 0, 0), light = rgb(255, 251, 240);
    // The empty bar with its edges.
    EXPECT_EQ(at(x, y), empty);
    // The inside is w + 1 columns wide, here 100 to 300, and 8 rows high. The extra column leaves
    // room for the end line when the bar is full.
    EXPECT_EQ(at(x + w, y + 7), empty);
    // The edge lies one pixel outside the inside: black at the left and top, light at the bottom
    // (y + 8) and the right (x + w + 1).
    EXPECT_EQ(at(x - 1, y - 1), black);
    EXPECT_EQ(at(x - 1, y + 7), black);
    EXPECT_EQ(at(x + w, y - 1), black);
    EXPECT_EQ(at(x, y + 8), light);
    EXPECT_EQ(at(x + w + 1, y), light);

    const uint32_t rows[8] = {rgb(32, 96, 192),   rgb(0, 127, 207),   rgb(113, 175, 229),
                              rgb(166, 202, 240), rgb(113, 175, 229), rgb(0, 127, 207),
                              rgb(32, 96, 192),   rgb(32, 64, 128)};
    // Fractions outside 0 to 1 are clamped, so 1.7 fills 200 pixels and -0.2 none; inside the
    // range 0.25 * 200 gives 50. The order makes the bar grow and shrink in turn, from 100 to 200,
    // down to 50 and 0, up to 200 and back to 0, so leftovers of a longer bar would be noticed.
    struct Case {
        double fraction;
        int filled;
    } cases[] = {{0.5, 100}, {1.7, 200}, {0.25, 50}, {-0.2, 0}, {1.0, 200}, {0.0, 0}};
    for (const Case& c : cases) {
        Set_Progress_Bar(slot, c.fraction);
        EXPECT_EQ(Progress_Bar(slot)->filled, c.filled) << c.fraction;
        for (int r = 0; r < 8; ++r) {
            for (int i = 0; i < c.filled; ++i)
                ASSERT_EQ(at(x + i, y + r), rows[r]) << c.fraction << " at " << i << "," << r;
            // The end line stands directly after the filled columns, even at length 0, where it
            // takes the first inner column.
            EXPECT_EQ(at(x + c.filled, y + r), black) << c.fraction; // the end line
            // At 200 filled pixels the end line is on the last inner column, 300. The next one,
            // 301, is already the right edge, so there is no empty pixel to look at.
            if (c.filled + 1 <= w) {
                EXPECT_EQ(at(x + c.filled + 1, y + r), empty) << c.fraction;
            }
        }
        // The same fraction again draws nothing.
        plat_window_clear_transfer_log(QVEFrameHandle());
        std::vector<uint32_t> before = whole();
        Set_Progress_Bar(slot, c.fraction);
        EXPECT_EQ(whole(), before);
        // Redrawing the same pixels would leave the buffer equal as well. The empty transfer log
        // is what shows that the repeated call really did no output.
        EXPECT_EQ(transfers(), 0u);
    }
}

TEST_F(BusyTest, ClosingGivesTheScreenBack) {
    // Unboxed: one pixel around the inside is cleared, nothing further.
    const int x = 40, y = 50, w = 120;
    // The row at y - 2 is the first one above the strip that closing clears, which begins at y -
    // 1.
    std::vector<uint32_t> outside_before = grab(x - 2, y - 2, x + w + 2, y - 2);
    int slot = Create_Progress_Bar(x, y, w, 0);
    Set_Progress(slot, 0.6);
    Remove_Progress_Bar(slot);
    for (int yy = y - 1; yy <= y + 8; ++yy)
        for (int xx = x - 1; xx <= x + w + 1; ++xx)
            ASSERT_EQ(at(xx, yy), background()) << xx << "," << yy;
    EXPECT_EQ(grab(x - 2, y - 2, x + w + 2, y - 2), outside_before);
    EXPECT_NE(at(x - 2, y), background());
    EXPECT_NE(at(x + w + 2, y), background());

    // Boxed: the back buffer comes back byte for byte.
    paint_pattern();
    // The pattern was painted afresh because the unboxed bar has left a strip of background
    // behind. This copy is what the boxed bar has to bring back.
    std::vector<uint32_t> before = whole();
    slot = Open_Progress_Bar(300, 300, 150, 1);
    EXPECT_EQ(Progress_Bar(slot)->boxed, 1);
    EXPECT_EQ(at(300 + 150 + 20, 300 + 28), background()); // the saved box's corner
    Set_Progress_Bar(slot, 0.7);
    Close_Progress_Bar(slot);
    EXPECT_EQ(whole(), before);

    // A second boxed bar while the box is taken stands without a box, and
    // closing it cannot take the first bar's saved screen.
    std::vector<uint32_t> under_box = grab(290, 290, 470, 328);
    slot = Open_Progress_Bar(300, 300, 150, 1);
    // The box is asked for but refused, since there is one saved screen and the first bar holds
    // it. The bar itself is still created, and boxed tells which case it was.
    int second = Open_Progress_Bar(300, 500, 100, 1);
    EXPECT_EQ(Progress_Bar(second)->boxed, 0);
    Close_Progress_Bar(second);
    // The first bar's box must still be standing here. If closing the second bar had restored the
    // saved screen, this rectangle would already show the pattern again.
    EXPECT_NE(grab(290, 290, 470, 328), under_box);
    Close_Progress_Bar(slot);
    EXPECT_EQ(grab(290, 290, 470, 328), under_box);
}

TEST_F(BusyTest, ScreenBoxSavesFillsAndRestores) {
    std::vector<uint32_t> before = whole();
    Clear_Screen_Box(10, 10, 60, 40);
    EXPECT_EQ(at(10, 10), background());
    // The second corner is part of the box: (60, 40) is filled and (61, 40) is not.
    EXPECT_EQ(at(60, 40), background());
    EXPECT_NE(at(61, 40), background());
    Restore_Screen_Box();
    EXPECT_EQ(whole(), before);
    Restore_Screen_Box(); // once only: nothing more happens
    EXPECT_EQ(whole(), before);
}

TEST_F(BusyTest, AnimationRunsWhileTheCallerSleepsAndLeavesNoTrace) {
    std::vector<uint32_t> before = whole();
    const int x = 200, y = 150;
    std::vector<uint32_t> under = grab(x, y, x + 83, y + 83);
    Start_Animation(x, y);
    EXPECT_EQ(Animation_Running(), 1);
    // Frames are drawn and change while this thread only sleeps.
    std::vector<std::vector<uint32_t>> seen;
    for (int i = 0; i < 8; ++i) {
        plat_sleep_ms(60);
        // The animation thread draws into this buffer at the same time, so the square is copied
        // under the lock. Without it a sample could mix two frames.
        plat_back_buffer_lock();
        std::vector<uint32_t> square = grab(x, y, x + 83, y + 83);
        plat_back_buffer_unlock();
        // Keeps a sample if it differs from the bare screen and from the last one kept. A frame
        // that comes round again later counts once more, so the number measures changes and not
        // distinct pictures.
        if (square != under && (seen.empty() || square != seen.back())) seen.push_back(square);
    }
    // Eight samples 60 ms apart need to give three changes, which leaves room for a slow machine
    // to miss some.
    EXPECT_GE(seen.size(), 3u);
    Stop_Animation();
    EXPECT_EQ(Animation_Running(), 0);
    // Read without the lock, so no frame may be drawn any more once Stop_Animation has returned.
    // The copy after a further 250 ms would reveal one that came late.
    EXPECT_EQ(whole(), before);
    plat_sleep_ms(250);
    EXPECT_EQ(whole(), before);
    Stop_Animation(); // harmless when none runs
}

TEST_F(BusyTest, SandClockStepsOnlyWhenDue) {
    const int x = 20, y = 300;
    PX_COLOR white = 0x20FFFFFF;
    Start_Sand_Clock(x, y, white);
    Step_Sand_Clock();
    std::vector<uint32_t> first = grab(x, y, x + 31, y + 61);
    // The box is filled: the corner keeps the transparent grey's background.
    EXPECT_EQ(at(x + 31, y + 61), 0xFFFFFFu);
    EXPECT_EQ(at(x + 5, y + 1), 0x606060u); // the frame's top plate
    Step_Sand_Clock();                      // not due yet
    // The second step follows the first at once, before the interval is over, and has to leave the
    // picture alone. After the 70 ms pause the next step must change it.
    EXPECT_EQ(grab(x, y, x + 31, y + 61), first);
    plat_sleep_ms(70);
    Step_Sand_Clock();
    EXPECT_NE(grab(x, y, x + 31, y + 61), first);
}

TEST_F(BusyTest, ZoomLeavesTheScreenAsItWas) {
    std::vector<uint32_t> before = whole();
    Set_Zoom_Animation(3, 0);
    Animate_Zoom(10, 10, 20, 20, 100, 100, 300, 200);
    EXPECT_EQ(whole(), before);
    // An unchanged buffer would also result from drawing nothing at all. The log, empty since
    // SetUp, proves that intermediate pictures reached the window.
    EXPECT_GE(transfers(), 4u); // every step was shown
    Set_Zoom_Animation(-1, 0);
}

TEST_F(BusyTest, PickTolerance) {
    EXPECT_EQ(Get_Pick_Tolerance(), 3);
    // The limit itself still counts: 3 pixels beside the line or beyond its end hit, 4 miss. On
    // the diagonal the true distance decides: (50, 52) is 2 / sqrt(2) = 1.4 away and hits, (50,
    // 56) is 4.2 away and misses. A segment without length is not hit even by its own point.
    struct Case {
        int x1, y1, x2, y2, px, py, tolerance, want;
    } cases[] = {
        {0, 0, 100, 0, 50, 3, 3, 1},    {0, 0, 100, 0, 50, 4, 3, 0},
        {0, 0, 100, 0, 103, 0, 3, 1},   {0, 0, 100, 0, 104, 0, 3, 0},
        {0, 0, 100, 100, 50, 52, 3, 1}, {0, 0, 100, 100, 50, 56, 3, 0},
        {5, 5, 5, 5, 5, 5, 3, 0},       {0, 0, 0, 100, 10, 50, 10, 1},
    };
    for (const Case& c : cases) {
        Set_Pick_Tolerance(c.tolerance);
        EXPECT_EQ(Point_Near_Segment(c.x1, c.y1, c.x2, c.y2, c.px, c.py), c.want)
            << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2 << " / " << c.px << "," << c.py;
    }
    // The tolerance is kept between calls, so it goes back to the default that the first check
    // expects.
    Set_Pick_Tolerance(3);
}

TEST_F(BusyTest, AskOnKeyWithoutTheKeyReturnsAtOnce) {
    // An Escape left over in the buffer would be taken as the key asked for, and the question
    // would no longer return -1 at once.
    clearkeybuffer();
    EXPECT_EQ(Ask_On_Key("Abbrechen?", 27), -1);
}

// The busy animation's names on a 1024 x 768 screen.
class BusyCentreTest : public BusyTest {
  protected:
    // Runs once before the first test of this suite, so the screen size is in place when
    // BusyTest::SetUp sets up the display. The array is static, so the pointers in it outlive this
    // function.
    static void SetUpTestSuite() {
        static const char* const strings[5] = {nullptr, "0", "QVE - Beschaeftigt", "1024", "768"};
        QVESetClientStrings(strings, 5);
    }
    // Withdraws the strings again, so that suites running later do not inherit the 1024 x 768
    // screen.
    static void TearDownTestSuite() { QVESetClientStrings(nullptr, 0); }
};

TEST_F(BusyCentreTest, BusyAnimationIsCentredAndLeavesTheScreenAsBefore) {
    PX_INFO info{};
    pxInfo(0, &info);
    // The coordinates used below hold for this size alone, so another size ends the test here. The
    // 84 pixel square at (471, 343) covers 471 to 554 and 343 to 426, which leaves 471 pixels on
    // its left and 469 on its right.
    ASSERT_EQ(info.width, 1024);
    ASSERT_EQ(info.height, 768);
    std::vector<uint32_t> before = whole();
    // No animation: the stop returns at once.
    uint64_t t0 = plat_clock_ms();
    Stop_Busy_Animation();
    EXPECT_LT(plat_clock_ms() - t0, 50u);
    std::vector<uint32_t> under = grab(471, 343, 471 + 83, 343 + 83);
    Start_Busy_Animation(-1, -1);
    bool drawn = false;
    // Polls for at most 40 * 25 ms = 1 second and leaves the loop as soon as the square has
    // changed, since the first frame comes at a time of the thread's choosing.
    for (int i = 0; i < 40 && !drawn; ++i) {
        plat_sleep_ms(25);
        plat_back_buffer_lock();
        drawn = grab(471, 343, 471 + 83, 343 + 83) != under;
        plat_back_buffer_unlock();
    }
    EXPECT_TRUE(drawn);
    // Nothing outside the square.
    plat_back_buffer_lock();
    // One copy under the lock gives a picture that stays still, so the comparison below can run
    // without holding up the animation.
    std::vector<uint32_t> now = whole();
    plat_back_buffer_unlock();
    PLAT_SURFACE* s = back();
    size_t outside = 0;
    for (int y = 0; y < s->height; ++y)
        for (int x = 0; x < s->width; ++x) {
            // The bounds are inclusive, matching the rectangle that grab() copied. Pixels outside
            // are counted rather than reported one by one, so a failure prints a single number.
            bool in = x >= 471 && x <= 471 + 83 && y >= 343 && y <= 343 + 83;
            size_t k = size_t(y) * s->stride + x;
            if (!in && now[k] != before[k]) ++outside;
        }
    EXPECT_EQ(outside, 0u);
    Stop_Busy_Animation();
    EXPECT_EQ(Animation_Running(), 0);
    EXPECT_EQ(whole(), before);
}

} // namespace
