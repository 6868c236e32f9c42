// Reading the headless back buffer in tests of sheets and view areas: pixels
// as 0xRRGGBB, rectangles compared with one value, and what a call prints.
#pragma once
#include "screen_int.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct ScreenPixels {
    static void clear(uint32_t v) {
        for (int y = 0; y < PXScreen.height; ++y)
            for (int x = 0; x < PXScreen.width; ++x) PXScreen.bits[y * PXScreen.stride + x] = v;
    }
    static uint32_t at(int x, int y) { return PXScreen.bits[y * PXScreen.stride + x] & 0xFFFFFF; }
    static std::vector<uint32_t> grab(int x0, int y0, int x1, int y1) {
        std::vector<uint32_t> out;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) out.push_back(at(x, y));
        return out;
    }
    // Whether every pixel of the rectangle has value v.
    static bool all(int x0, int y0, int x1, int y1, uint32_t v) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (at(x, y) != v) return false;
        return true;
    }
    static int count(int x0, int y0, int x1, int y1, uint32_t v) {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) n += at(x, y) == v;
        return n;
    }
    // Output of f on standard output.
    template <class F> static std::string out_of(F f) {
        testing::internal::CaptureStdout();
        f();
        return testing::internal::GetCapturedStdout();
    }
};
