// Screen update: when drawing reaches the window, by update mode and call.
#include "px_test_util.h"

using PxUpdate = PxTest;

namespace {
// The corner x1, y1 lies one past the last pixel, so a dot at (5, 5) must be logged as 5, 5, 6, 6.
bool same(const PLAT_TRANSFER& t, int x0, int y0, int x1, int y1) {
    return t.x0 == x0 && t.y0 == y0 && t.x1 == x1 && t.y1 == y1;
}
} // namespace

TEST_F(PxUpdate, ModesTimesCalls) {
    struct Case {
        const char* call;
        int mode;
        size_t transfers; // what the log holds after the call
    };
    // One dot is drawn first; then the call. Counts include the dot's own
    // transfer in immediate mode.
    const Case cases[] = {
        {"nothing", 0, 1},   {"nothing", -1, 0},  {"nothing", 1, 0},   {"nothing", -2, 0},
        {"flush", 0, 1},     {"flush", -1, 1},    {"flush", 1, 1},     {"flush", -2, 1},
        {"timer", 0, 1},     {"timer", -1, 0},    {"timer", 1, 1},     {"timer", -2, 0},
        {"buff 0", -1, 1},   {"buff 0", 1, 1},    {"buff 2", 1, 0},    {"buff 2", -1, 1},
        {"buff -2", -1, 1},  {"buff -1", 1, 0},   {"drawmode", -1, 1}, {"drawmode same", -1, 0},
        {"drawmode", 1, 1},
    };
    for (const Case& c : cases) {
        // The flush empties whatever the previous case left pending and the log is wiped after it,
        // so the sizes below count only the dot and the call under test.
        pxBuff(c.mode);
        pxFlsh();
        clear_transfers();
        pxDot(5, 5);
        std::string call = c.call;
        // For the mode changes, the table expects the pending dot to be sent when -1 is left for
        // 0, 2 or -2; leaving 1 sends it for 0 but not for 2 or -1.
        if (call == "flush") pxFlsh();
        else if (call == "timer") PX_Timer_Tick();
        else if (call == "buff 0") pxBuff(0);
        else if (call == "buff 2") pxBuff(2);
        else if (call == "buff -2") pxBuff(-2);
        else if (call == "buff -1") pxBuff(-1);
        else if (call == "drawmode") {
            // Going to 0 and back sends the pending dot; setting 1 again, as the next branch does,
            // is no change and must send nothing.
            pxDrawMode(0);
            pxDrawMode(1);
        } else if (call == "drawmode same") pxDrawMode(1);
        std::vector<PLAT_TRANSFER> log = transfers();
        EXPECT_EQ(log.size(), c.transfers) << c.call << " in mode " << c.mode;
        if (!log.empty()) {
            EXPECT_TRUE(same(log[0], 5, 5, 6, 6)) << c.call << " mode " << c.mode;
        }
    }
}

TEST_F(PxUpdate, EarlyTransferOfRule2) {
    struct Case {
        int mode;
        bool early;
    };
    for (Case c : {Case{1, true}, Case{-2, true}, Case{-1, false}}) {
        pxBuff(c.mode);
        pxFlsh();
        clear_transfers();
        // In modes 1 and -2 the rectangle pushes the waiting dot out and then waits itself; mode
        // -1 merges both into one area until the flush.
        pxDot(0, 0);
        pxRect(100, 100, 199, 199); // union 200 x 200 > 6400 and > 10 x 1
        std::vector<PLAT_TRANSFER> log = transfers();
        if (c.early) {
            ASSERT_EQ(log.size(), 1u) << c.mode;
            EXPECT_TRUE(same(log[0], 0, 0, 1, 1));
            pxFlsh();
            // The log still holds the dot's entry, so the rectangle is the second one.
            log = transfers();
            ASSERT_EQ(log.size(), 2u);
            EXPECT_TRUE(same(log[1], 100, 100, 200, 200));
        } else {
            EXPECT_TRUE(log.empty());
            pxFlsh();
            log = transfers();
            ASSERT_EQ(log.size(), 1u);
            EXPECT_TRUE(same(log[0], 0, 0, 200, 200));
        }
    }
    // Small unions grow: 60 x 60 = 3600 <= 6400.
    pxBuff(1);
    pxFlsh();
    clear_transfers();
    // This union, too, is more than ten times the dot's one pixel, so the 6400 limit alone keeps
    // the two together.
    pxDot(0, 0);
    pxRect(50, 50, 59, 59);
    EXPECT_TRUE(transfers().empty());
    pxFlsh();
    ASSERT_EQ(transfers().size(), 1u);
    EXPECT_TRUE(same(transfers()[0], 0, 0, 60, 60));
}

TEST_F(PxUpdate, ImmediateDotsReachTheWindowAndMinimisedFramesWait) {
    pxBuff(0);
    clear_transfers();
    for (int i = 0; i < 5; ++i) pxDot(10 + i, 20);
    EXPECT_EQ(transfers().size(), 5u);
    PLAT_SURFACE* img = plat_window_image(QVEFrameHandle());
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->pixels[20 * img->stride + 12], kWhite);

    plat_window_set_minimized(QVEFrameHandle(), true);
    clear_transfers();
    pxDot(30, 30);
    // Flushing a minimised window logs nothing but must keep the dirty area, or the dot would
    // never arrive; the flush after restoring delivers it.
    pxFlsh();
    EXPECT_TRUE(transfers().empty());
    EXPECT_TRUE(PX_Dirty_Pending());
    plat_window_set_minimized(QVEFrameHandle(), false);
    pxFlsh();
    ASSERT_EQ(transfers().size(), 1u);
    EXPECT_TRUE(same(transfers()[0], 30, 30, 31, 31));
    EXPECT_EQ(img->pixels[30 * img->stride + 30], kWhite);
}

TEST_F(PxUpdate, ClearTransfersUnlessCollecting) {
    // The low byte 0x80 ends up as the high colour byte of the pixel, hence 0x800000 below.
    pxBgc(0x20000080);
    pxBuff(-1);
    clear_transfers();
    EXPECT_EQ(pxCls(), 0);
    EXPECT_TRUE(transfers().empty());
    EXPECT_EQ(at(PXScreen.width - 1, PXScreen.height - 1), 0x800000u);
    // Leaving mode -1 sends the collected clear; in mode 1 pxCls sends at once, with no flush.
    pxBuff(1);
    ASSERT_EQ(transfers().size(), 1u);
    EXPECT_TRUE(same(transfers()[0], 0, 0, PXScreen.width, PXScreen.height));
    clear_transfers();
    pxCls();
    EXPECT_EQ(transfers().size(), 1u);
}
