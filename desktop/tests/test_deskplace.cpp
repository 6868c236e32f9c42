// The places the desk chooses by itself, nearest to where an object would
// stand: the place itself when nothing is there, else the free place of
// the grid nearest to it, where the object's box (symbol and label) meets
// nothing and does not reach left of the layout or above it.
#include "deskplace.h"

#include <gtest/gtest.h>

#include <vector>

namespace deskplace_test {

// An object whose symbol (64 x 64, frame lines around) and short label lie
// within its grid cell; one with a label 130 pixels wide.
constexpr DESK_BOX SHORT{-2, -2, 70, 80};
constexpr DESK_BOX WIDE{-33, -2, 97, 80};
// What an object of the short kind takes standing at (x, y).
DESK_BOX at(int x, int y) { return {x + SHORT.x0, y + SHORT.y0, x + SHORT.x1, y + SHORT.y1}; }

TEST(DeskPlace, NearestFreePlace) {
    struct Case {
        const char* what;
        std::vector<DESK_BOX> taken;
        DESK_BOX own;
        int layout_width, want_x, want_y, x, y;
    } cases[] = {
        {"a free place is kept", {at(100, 200)}, SHORT, 800, 30, 10, 30, 10},
        {"off the grid and touching nothing", {at(100, 200)}, SHORT, 800, 173, 200, 173, 200},
        // (156, 179), (81, 179), (156, 264) and (81, 264) touch the object
        // at (100, 200); of the rest (231, 179) is nearest to (130, 210).
        {"beside the object it would lie on", {at(100, 200)}, SHORT, 800, 130, 210, 231, 179},
        {"a label reaching left of the layout", {}, WIDE, 800, 10, 10, 84, 9},
        // (9, 9) and (6, 94) lie equally far from (50, 53); nearer ones
        // are taken.
        {"equally near: the first row first",
         {{45, 48, 60, 60}, {80, 5, 95, 20}, {78, 90, 93, 105}},
         {0, 0, 10, 10},
         800, 50, 53, 9, 9},
        // One place a row, where the wide label always reaches left: the
        // first row below everything taken.
        {"nowhere on a narrow desk", {at(9, 9)}, WIDE, 100, 9, 9, 6, 94},
        {"nowhere on an empty narrow desk", {}, WIDE, 100, 9, 9, 9, 9},
    };
    for (const Case& c : cases) {
        int x = c.want_x, y = c.want_y;
        Nearest_Free_Desk_Place(c.layout_width, c.taken, c.own, &x, &y);
        EXPECT_EQ(c.x, x) << c.what;
        EXPECT_EQ(c.y, y) << c.what;
    }
}

// Far down a full desk the search still ends: every grid place of the
// first rows is taken, the nearest free one lies below them.
TEST(DeskPlace, NearestBelowAFullDesk) {
    std::vector<DESK_BOX> taken;
    for (int row = 0; row < 20; ++row)
        for (int x = row == 0 ? 9 : 6; x + 150 < 800 - 14 + 75; x += DESK_GRID_STEP_X)
            taken.push_back(at(x, 9 + row * DESK_GRID_STEP_Y));
    int x = 300, y = 40;
    Nearest_Free_Desk_Place(800, taken, SHORT, &x, &y);
    EXPECT_EQ(9 + 20 * DESK_GRID_STEP_Y, y);
    EXPECT_EQ(306, x);
}

} // namespace deskplace_test
