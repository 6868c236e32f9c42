// Shared set-up of the pixel-layer tests: a fresh drawing state on a black
// screen, helpers to read pixels and collect drawn points.
#pragma once
#include "screen_int.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

// Gives each test the same drawing state, then lets it look at the result in two ways: the words
// in PXScreen.bits, and the transfers the window logged. Switching the log on and emptying it is
// the last step of the set-up, so transfers() reports the test's own; tear-down switches it off
// again.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr PX_COLOR kWhiteC = 0x20FFFFFF; // direct RGB white

class PxTest : public ::testing::Test {
public:
    void SetUp() override {
        // A failure here leaves SetUp at once, and the test body is not run.
        ASSERT_EQ(pxGmd(8), 0);
        pxBuff(1);
        pxDrawMode(1);
        pxSFA(0);
        pxSLn(0);
        pxSBop(0);
        pxFgc(kWhiteC);
        clear(0);
        // Flushed before the log is emptied, so that the set-up's own drawing is not counted.
        pxFlsh();
        plat_window_log_transfers(QVEFrameHandle(), true);
        plat_window_clear_transfer_log(QVEFrameHandle());
    }
    void TearDown() override { plat_window_log_transfers(QVEFrameHandle(), false); }

    static void clear(uint32_t v) {
        for (int y = 0; y < PXScreen.height; ++y)
            for (int x = 0; x < PXScreen.width; ++x) PXScreen.bits[y * PXScreen.stride + x] = v;
    }
    // Both corners are included and nothing is clipped: the rectangle must lie on the screen.
    static void clear_region(int x0, int y0, int x1, int y1, uint32_t v) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) PXScreen.bits[y * PXScreen.stride + x] = v;
    }
    // The whole word, top byte included; rows are stride words apart.
    static uint32_t at(int x, int y) { return PXScreen.bits[y * PXScreen.stride + x]; }
    static void set(int x, int y, uint32_t v) { PXScreen.bits[y * PXScreen.stride + x] = v; }
    // Points of value v inside [x0, x1] x [y0, y1].
    static std::set<std::pair<int, int>> points(uint32_t v, int x0 = 0, int y0 = 0, int x1 = 200,
                                                int y1 = 200) {
        std::set<std::pair<int, int>> out;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (at(x, y) == v) out.insert({x, y});
        return out;
    }
    static std::vector<PLAT_TRANSFER> transfers() {
        return plat_window_transfer_log(QVEFrameHandle());
    }
    static void clear_transfers() { plat_window_clear_transfer_log(QVEFrameHandle()); }
};

using Points = std::set<std::pair<int, int>>;
