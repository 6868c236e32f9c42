// Triangles: the edge walker, solid triangles, edges, iso-line grids, and
// far-off corners.
#include "tri_int.h"
#include "pixel_test_util.h"
#include "px_test_util.h"

#include <climits>
#include <cmath>
#include <map>
#include <random>

namespace {

class TriTest : public PxTest {
protected:
    void SetUp() override {
        PxTest::SetUp();
        pxSetFlags(0);
    }
    void TearDown() override {
        pxSetFlags(0);
        PxTest::TearDown();
    }
};

using Spans = std::map<int, std::pair<int, int>>; // row -> first .. last x

// The drawn pixels of value v, row by row; fails when a row is not one run.
Spans spans_of(uint32_t v, int x0 = 0, int y0 = 0, int x1 = 200, int y1 = 200) {
    Spans out;
    for (int y = y0; y <= y1; ++y) {
        int first = INT_MAX, last = INT_MIN, count = 0;
        for (int x = x0; x <= x1; ++x)
            if (PxTest::at(x, y) == v) {
                first = std::min(first, x), last = std::max(last, x), ++count;
            }
        if (!count) continue;
        EXPECT_EQ(count, last - first + 1) << "row " << y << " is not one run";
        out[y] = {first, last};
    }
    return out;
}

struct EdgeRun {
    int64_t a, b;
    bool operator==(const EdgeRun& o) const { return a == o.a && b == o.b; }
};

// ---- Edge walker ----------------------------------------------------------------

TEST(TriEdgeWalker, RunsAndFillXOfTheExamples) {
    struct Case {
        int x1, y1;
        std::vector<EdgeRun> runs;     // rows 0 .. y1
        std::vector<int64_t> fill; // rows 1 .. y1
    };
    const Case cases[] = {
        {10, 3, {{0, 1}, {2, 5}, {6, 8}, {9, 10}}, {3, 7, 10}},
        {8, 4, {{0, 1}, {2, 2}, {3, 5}, {6, 6}, {7, 8}}, {2, 4, 6, 8}},
        {3, 10,
         {{0, 0}, {0, 0}, {1, 1}, {1, 1}, {1, 1}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {3, 3}, {3, 3}},
         {0, 1, 1, 1, 2, 2, 2, 2, 3, 3}},
        {-10, 3, {{0, -1}, {-2, -5}, {-6, -8}, {-9, -10}}, {-4, -7, -10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "edge to (" << c.x1 << "," << c.y1 << ")");
        for (int left = 0; left < 2; ++left) {
            TRI_EDGE e;
            Tri_Edge_Setup(&e, 0, 0, c.x1, c.y1, left);
            std::vector<EdgeRun> runs = {{e.run_x, e.next_x}};
            std::vector<int64_t> fill;
            for (int y = 1; y <= c.y1; ++y) {
                fill.push_back(Tri_Edge_Step(&e));
                runs.push_back({e.run_x, e.next_x});
            }
            EXPECT_EQ(runs, c.runs);
            EXPECT_EQ(fill, c.fill);
        }
    }
}

// Jumping over rows (for corners far above the viewport) leaves the walker
// exactly where stepping would.
TEST(TriEdgeWalker, SkipEqualsStepping) {
    auto check = [](int64_t x0, int64_t x1, int64_t dy, int64_t j) {
        TRI_EDGE stepped, skipped;
        Tri_Edge_Setup(&stepped, x0, 0, x1, dy, 0);
        Tri_Edge_Setup(&skipped, x0, 0, x1, dy, 0);
        for (int64_t r = 0; r < j; ++r) Tri_Edge_Step(&stepped);
        Tri_Edge_Skip(&skipped, j);
        SCOPED_TRACE(testing::Message() << "dx " << x1 - x0 << " dy " << dy << " rows " << j);
        ASSERT_EQ(skipped.next_x, stepped.next_x);
        ASSERT_EQ(skipped.run_x, stepped.run_x);
        ASSERT_EQ(skipped.steps_left, stepped.steps_left);
        ASSERT_EQ(skipped.err_run, stepped.err_run);
        ASSERT_EQ(skipped.err_minor, stepped.err_minor);
        // And the rows after it come out the same.
        for (int64_t r = j; r < dy && r < j + 3; ++r) {
            ASSERT_EQ(Tri_Edge_Step(&skipped), Tri_Edge_Step(&stepped));
            ASSERT_EQ(skipped.run_x, stepped.run_x);
            ASSERT_EQ(skipped.next_x, stepped.next_x);
        }
    };
    for (int dx = -45; dx <= 45; ++dx)
        for (int dy = 2; dy <= 40; ++dy)
            for (int j = 1; j < dy; ++j) check(7, 7 + dx, dy, j);
    // Far-off corners: spans of the whole int32 range.
    std::mt19937 rng(12);
    for (int k = 0; k < 300; ++k) {
        const int64_t x0 = int64_t(INT_MIN) + int64_t(rng() % 1000);
        const int64_t x1 = int64_t(INT_MAX) - int64_t(rng() % 100000000);
        const int64_t dy = 2 + int64_t(rng() % 5000);
        check(x0, x1, dy, 1 + int64_t(rng() % (dy - 1)));
        check(x1, x0, dy, 1 + int64_t(rng() % (dy - 1)));
    }
    for (int64_t dy : {int64_t(4294967295LL), int64_t(123456789)}) {
        check(0, 1000, dy, 77777);
        check(INT_MIN, INT_MAX, dy, 50000);
    }
}

// ---- Solid triangles ----------------------------------------------------------

TEST_F(TriTest, TriangleSpansFromTheTable) {
    struct Case {
        const char* what;
        int x[3], y[3];
        int option;
        Spans spans;
    };
    const Case cases[] = {
        {"flat bottom", {0, 10, 0}, {0, 3, 3}, 0, {{0, {0, 0}}, {1, {0, 3}}, {2, {0, 7}}, {3, {0, 10}}}},
        {"flat bottom, edge option", {0, 10, 0}, {0, 3, 3}, 1, {{1, {1, 3}}, {2, {1, 7}}, {3, {1, 10}}}},
        {"flat top", {0, 10, 5}, {0, 0, 5}, 0,
         {{0, {0, 10}}, {1, {1, 9}}, {2, {2, 8}}, {3, {3, 7}}, {4, {4, 6}}, {5, {5, 5}}}},
        {"flat top, edge option", {0, 10, 5}, {0, 0, 5}, 1,
         {{1, {2, 9}}, {2, {3, 8}}, {3, {4, 7}}, {4, {5, 6}}}},
        {"one row", {5, 1, 9}, {7, 7, 7}, 0, {{7, {1, 9}}}},
        {"one row, edge option", {5, 1, 9}, {7, 7, 7}, 1, {}},
        {"collinear column", {0, 0, 0}, {0, 8, 4}, 0,
         {{0, {0, 0}}, {1, {0, 0}}, {2, {0, 0}}, {3, {0, 0}}, {4, {0, 0}}, {5, {0, 0}},
          {6, {0, 0}}, {7, {0, 0}}, {8, {0, 0}}}},
        {"one pixel", {4, 4, 4}, {4, 4, 4}, 0, {{4, {4, 4}}}},
    };
    const int perm[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (const Case& c : cases) {
        for (auto& p : perm) {
            SCOPED_TRACE(testing::Message() << c.what << ", corners " << p[0] << p[1] << p[2]);
            clear(0);
            pxSetFlags(c.option);
            // Shifted away from the screen's edge so clipping plays no part.
            const int ox = 20, oy = 30;
            EXPECT_EQ(pxTri(c.x[p[0]] + ox, c.y[p[0]] + oy, c.x[p[1]] + ox, c.y[p[1]] + oy,
                            c.x[p[2]] + ox, c.y[p[2]] + oy),
                      0);
            Spans want;
            for (auto& [y, s] : c.spans) want[y + oy] = {s.first + ox, s.second + ox};
            EXPECT_EQ(spans_of(kWhite), want);
        }
    }
}

// A triangle is its spans drawn with pxScan: fill pattern (anchored to the
// screen) and exclusive-or apply the same way.
TEST_F(TriTest, TriangleDrawsLikeItsScanSpans) {
    const Spans spans = {{30, {20, 20}}, {31, {20, 23}}, {32, {20, 27}}, {33, {20, 30}}};
    for (int pattern : {0, 3, 18}) {
        for (int op : {0, 3}) {
            SCOPED_TRACE(testing::Message() << "pattern " << pattern << " op " << op);
            pxSFA(pattern);
            pxSBop(op);
            clear(0x123456);
            pxTri(20, 30, 30, 33, 20, 33);
            const auto drawn = screen();
            clear(0x123456);
            for (auto& [y, s] : spans) pxScan(s.first, s.second, y);
            EXPECT_TRUE(drawn == screen());
        }
    }
}

TEST_F(TriTest, TriangleWithDrawingOffDrawsNothingAndRestoresTheUpdateMode) {
    pxDrawMode(0);
    EXPECT_EQ(pxTri(0, 0, 50, 10, 0, 40), 0);
    pxDrawMode(1);
    EXPECT_TRUE(spans_of(kWhite).empty());
    // The update mode is restored after the triangle.
    pxBuff(0);
    pxTri(0, 0, 50, 10, 0, 40);
    EXPECT_EQ(pxBuff(1), 0);
    EXPECT_FALSE(PX_Dirty_Pending());
}

// ---- Edges ----------------------------------------------------------------------

TEST_F(TriTest, EdgeRunsFromTheTable) {
    struct Case {
        int x0, y0, x1, y1;
        Spans spans;
    };
    const Spans flat = {{0, {0, 1}}, {1, {2, 5}}, {2, {6, 8}}, {3, {9, 10}}};
    const Case cases[] = {
        {0, 0, 10, 3, flat},
        {10, 3, 0, 0, flat},
        {0, 0, 8, 4, {{0, {0, 1}}, {1, {2, 2}}, {2, {3, 5}}, {3, {6, 6}}, {4, {7, 8}}}},
        // Falling to the left: the mirror image of the flat edge.
        {10, 0, 0, 3, {{0, {9, 10}}, {1, {5, 8}}, {2, {2, 4}}, {3, {0, 1}}}},
        {3, 0, 3, 4, {{0, {3, 3}}, {1, {3, 3}}, {2, {3, 3}}, {3, {3, 3}}, {4, {3, 3}}}},
        {7, 2, 1, 2, {{2, {1, 7}}}},
        {0, 0, 3, 10,
         {{0, {0, 0}}, {1, {0, 0}}, {2, {1, 1}}, {3, {1, 1}}, {4, {1, 1}}, {5, {2, 2}},
          {6, {2, 2}}, {7, {2, 2}}, {8, {2, 2}}, {9, {3, 3}}, {10, {3, 3}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x0 << "," << c.y0 << ")-(" << c.x1 << ","
                                        << c.y1 << ")");
        clear(0);
        const int ox = 40, oy = 50;
        EXPECT_EQ(pxTriEdge(c.x0 + ox, c.y0 + oy, c.x1 + ox, c.y1 + oy), 0);
        Spans want;
        for (auto& [y, s] : c.spans) want[y + oy] = {s.first + ox, s.second + ox};
        EXPECT_EQ(spans_of(kWhite, 0, 0, 300, 300), want);
    }
}

// Outlines meet fills: on every row of a triangle both ends of its span lie
// on pixels of its edges, and the edges leave no gap in themselves.
TEST_F(TriTest, EdgesHoldTheEndsOfEveryFillSpan) {
    std::mt19937 rng(5);
    const uint32_t kEdge = 0x00FF00;
    for (int k = 0; k < 300; ++k) {
        int x[3], y[3];
        for (int i = 0; i < 3; ++i) x[i] = 10 + int(rng() % 180), y[i] = 10 + int(rng() % 180);
        SCOPED_TRACE(testing::Message() << x[0] << "," << y[0] << " " << x[1] << "," << y[1]
                                        << " " << x[2] << "," << y[2]);
        clear_region(0, 0, 400, 400, 0);
        pxFgc(kWhiteC);
        pxTri(x[0], y[0], x[1], y[1], x[2], y[2]);
        const Spans fill = spans_of(kWhite);
        clear_region(0, 0, 400, 400, 0);
        pxFgc(0x2000FF00);
        for (int i = 0; i < 3; ++i) pxTriEdge(x[i], y[i], x[(i + 1) % 3], y[(i + 1) % 3]);
        const int top = std::min({y[0], y[1], y[2]});
        for (auto& [row, s] : fill) {
            if (row == top) continue; // the top row is the corner alone
            EXPECT_EQ(at(s.first, row), kEdge) << "left end, row " << row;
            EXPECT_EQ(at(s.second, row), kEdge) << "right end, row " << row;
        }
        // Each edge is one unbroken line: consecutive rows touch.
        for (int i = 0; i < 3; ++i) {
            clear_region(0, 0, 400, 400, 0);
            pxTriEdge(x[i], y[i], x[(i + 1) % 3], y[(i + 1) % 3]);
            const Spans e = spans_of(kEdge);
            ASSERT_EQ(int(e.size()), std::abs(y[i] - y[(i + 1) % 3]) + 1);
            for (auto it = e.begin(); std::next(it) != e.end(); ++it) {
                auto nx = std::next(it);
                EXPECT_LE(std::max(it->second.first, nx->second.first),
                          std::min(it->second.second, nx->second.second) + 1);
            }
        }
    }
}

// Triangles that share an edge, drawn with exclusive-or and the edge option,
// set every pixel once: no seam, no hole.
TEST_F(TriTest, SharedEdgesLeaveNoSeam) {
    std::mt19937 rng(9);
    for (int k = 0; k < 150; ++k) {
        // Shared edge P-Q; A and B on either side of it.
        int px = 20 + int(rng() % 160), py = 20 + int(rng() % 60);
        int qx = 20 + int(rng() % 160), qy = 120 + int(rng() % 60);
        int ax = int(rng() % 200), ay = int(rng() % 200);
        int64_t side = int64_t(qx - px) * (ay - py) - int64_t(qy - py) * (ax - px);
        if (side == 0) continue;
        int bx = 2 * ((px + qx) / 2) - ax, by = 2 * ((py + qy) / 2) - ay; // opposite side
        int64_t side_b = int64_t(qx - px) * (by - py) - int64_t(qy - py) * (bx - px);
        if ((side < 0) == (side_b < 0) || side_b == 0) continue;
        SCOPED_TRACE(testing::Message() << "P " << px << "," << py << " Q " << qx << "," << qy
                                        << " A " << ax << "," << ay << " B " << bx << "," << by);
        pxSBop(3);
        for (int option : {1, 0}) {
            pxSetFlags(option);
            clear_region(0, 0, 400, 400, 0);
            pxTri(px, py, qx, qy, ax, ay);
            const Points a = points(kWhite, 0, 0, 400, 400);
            clear_region(0, 0, 400, 400, 0);
            pxTri(qx, qy, px, py, bx, by);
            const Points b = points(kWhite, 0, 0, 400, 400);
            size_t both = 0;
            for (auto& p : a) both += b.count(p);
            if (option == 1) {
                EXPECT_EQ(both, 0u);
                clear_region(0, 0, 400, 400, 0);
                pxTri(px, py, qx, qy, ax, ay);
                pxTri(qx, qy, px, py, bx, by);
                EXPECT_EQ(points(kWhite, 0, 0, 400, 400).size(), a.size() + b.size());
            } else {
                // Without the option the shared edge is drawn twice.
                EXPECT_GT(both, 0u);
            }
        }
    }
}

TEST_F(TriTest, MeshWithEdgeOptionCoversEachPixelOnce) {
    // A mesh of skewed cells, each split into two triangles, exclusive-or on
    // black: inside the mesh (without its top row and left column, which the
    // option leaves out) every pixel must be lit exactly once.
    const int nx = 8, ny = 6;
    auto X = [](int i, int j) { return 10 + i * 17 + j * 3; };
    auto Y = [](int i, int j) { return 10 + j * 13 + (i % 2) * 4; };
    pxSBop(3);
    pxSetFlags(1);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            pxTri(X(i, j), Y(i, j), X(i + 1, j), Y(i + 1, j), X(i + 1, j + 1), Y(i + 1, j + 1));
            pxTri(X(i, j), Y(i, j), X(i + 1, j + 1), Y(i + 1, j + 1), X(i, j + 1), Y(i, j + 1));
        }
    // Probe the inner part: rows between the mesh's top and bottom boundary,
    // columns between its left and right boundary, away from the outline.
    int dark = 0, probed = 0;
    for (int y = 30; y < 80; ++y)
        for (int x = 40; x < 130; ++x) {
            ++probed;
            if (at(x, y) != kWhite) ++dark;
        }
    EXPECT_EQ(dark, 0) << "of " << probed;
}

// ---- Iso-line grids -----------------------------------------------------------

TEST_F(TriTest, GridDotsThePixelsWhoseRangeHoldsAMultiple) {
    // Values with exact binary gradients (1/16 per pixel), so the expected
    // set follows from integers: the pixel's value range [v - 1/16, v + 1/16]
    // holds a multiple of 1 where the diagonal index is 15, 0 or 1 mod 16.
    struct Case {
        const char* what;
        int x[3], y[3];
        float v[3];
        int (*index)(int x, int y);
    };
    const Case cases[] = {
        {"rising", {0, 16, 0}, {0, 0, 32}, {0, 1, 2}, [](int x, int y) { return x + y; }},
        {"falling", {0, 16, 0}, {0, 0, 32}, {1, 0, 3}, [](int x, int y) { return 16 - x + y; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int ox = 30, oy = 20;
        clear(0);
        pxTri(c.x[0] + ox, c.y[0] + oy, c.x[1] + ox, c.y[1] + oy, c.x[2] + ox, c.y[2] + oy);
        const Points inside = points(kWhite);
        Points want;
        for (auto& [x, y] : inside) {
            int m = ((c.index(x - ox, y - oy) % 16) + 16) % 16;
            if (m == 15 || m == 0 || m == 1) want.insert({x, y});
        }
        ASSERT_TRUE(want.count({ox, oy}) && want.count({ox + 16, oy}) && want.count({ox, oy + 32}));
        clear(0);
        EXPECT_EQ(pxTriGrid(c.x[0] + ox, c.y[0] + oy, c.v[0], c.x[1] + ox, c.y[1] + oy, c.v[1],
                            c.x[2] + ox, c.y[2] + oy, c.v[2], 1.0f),
                  0);
        const Points got = points(kWhite);
        for (auto& p : got)
            if (!want.count(p)) ADD_FAILURE() << "extra dot " << p.first - ox << "," << p.second - oy;
        for (auto& p : want)
            if (!got.count(p)) ADD_FAILURE() << "missing dot " << p.first - ox << "," << p.second - oy;
    }
}

TEST_F(TriTest, GridWithoutAPositiveStepOrOnALineDrawsOnlyWhatItShould) {
    for (float step : {0.0f, -1.0f, NAN, INFINITY}) {
        clear(0);
        EXPECT_EQ(pxTriGrid(10, 10, 0, 50, 10, 1, 10, 50, 2, step), 0);
        EXPECT_TRUE(points(kWhite).empty()) << "step " << step;
    }
    // Collinear corners: every pixel or none, by the top value alone.
    clear(0);
    pxTriGrid(10, 10, 2.0f, 14, 14, 7.3f, 18, 18, 1.1f, 1.0f);
    EXPECT_EQ(points(kWhite).size(), 9u);
    clear(0);
    pxTriGrid(10, 10, 2.5f, 14, 14, 7.3f, 18, 18, 1.1f, 1.0f);
    EXPECT_TRUE(points(kWhite).empty());
}

// ---- Far-off corners and bad values ---------------------------------------------

TEST_F(TriTest, FarOffCornersDrawWhatLiesOnScreen) {
    // A huge triangle around the whole screen fills all of it.
    clear(0);
    pxTri(0, -2000000000, 2000000000, 2000000000, -2000000000, 2000000000);
    EXPECT_EQ(points(kWhite, 0, 0, PXScreen.width - 1, PXScreen.height - 1).size(),
              size_t(PXScreen.width) * PXScreen.height);

    // A corner two thousand million rows above: the visible rows end where
    // the edge's row formula puts them.
    clear(0);
    const int64_t ty = -2000000000;
    pxTri(100, int(ty), 600, 500, 100, 500);
    const Spans got = spans_of(kWhite, 0, 0, PXScreen.width - 1, 500);
    ASSERT_EQ(got.size(), 501u);
    for (int y = 0; y <= 500; y += 1) {
        const tri_i128 k = y - ty, a = 500, b = 500 - ty;
        const int64_t x = 100 + int64_t((2 * a * k + b) / (2 * b));
        ASSERT_EQ(got.at(y), std::make_pair(100, int(x))) << "row " << y;
    }
}

TEST_F(TriTest, ExtremeInputStaysInsideTheViewport) {
    clear(0x010101);
    pxView(20, 30, 60, 70);
    const int big = INT_MAX, small = INT_MIN;
    pxTri(small, small, big, small, small, big);
    pxTri(big, big, small, big, big, small);
    pxTri(small, 40, big, 41, 0, 45);
    pxTriEdge(small, small, big, big);
    pxTriEdge(big, 50, small, 51);
    pxTriEdge(40, small, 41, big);
    pxTriGrid(small, small, 0, big, 0, 1e30f, 0, big, -1e30f, 0.5f);
    pxTriGrid(small, 35, 0, big, 36, 1, 25, big, 2, 1e-30f);
    pxTriGrid(0, 0, NAN, 100, 0, INFINITY, 0, 100, 1, 1);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 150; ++x)
            if (x < 20 || x > 60 || y < 30 || y > 70) {
                ASSERT_EQ(at(x, y), 0x010101u) << x << "," << y;
            }
    EXPECT_GT(points(kWhite, 20, 30, 60, 70).size(), 0u);
}

} // namespace
