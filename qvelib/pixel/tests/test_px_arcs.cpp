// Arcs, circles and thick lines.
#include "pixel_test_util.h"
#include "px_test_util.h"
#include "pxint.h"

#include <cmath>

using PxArcs = PxTest;

TEST_F(PxArcs, RadiusFiveCircle) {
    const Points lower = {{-5, 0}, {-5, 1}, {-5, 2}, {-4, 3}, {-3, 4}, {-2, 5}, {-1, 5}, {0, 5},
                          {1, 5},  {2, 5},  {3, 4},  {4, 3},  {5, 2},  {5, 1},  {5, 0}};
    Points all = lower;
    for (auto& p : lower) all.insert({p.first, -p.second});
    // Under exclusive-or every point drawn an odd number of times shows:
    // each point once, the left and right points three times.
    pxSBop(3);
    EXPECT_EQ(pxCrcl(50, 50, 5), 0);
    EXPECT_EQ(points(kWhite, 0, 0, 100, 100), shifted(all, 50, 50));
    // The lower half alone.
    clear(0);
    pxSBop(0);
    EXPECT_EQ(pxArc3(5, 5, 45, 50, 50, 55, 55, 50), 0);
    EXPECT_EQ(points(kWhite, 0, 0, 100, 100), shifted(lower, 50, 50));
    clear(0);
    EXPECT_EQ(pxCrcl(50, 50, 0), 0);
    EXPECT_EQ(points(kWhite, 0, 0, 100, 100), (Points{{50, 50}}));
}

TEST_F(PxArcs, QuartersInBothSenses) {
    const int c = 100;
    EXPECT_EQ(pxArc(10, 10, c, c, c + 10, c, c, c + 10, 0), 0);
    Points q = points(kWhite, 0, 0, 200, 200);
    clear(0);
    EXPECT_EQ(pxArc(10, 10, c, c, c + 10, c, c, c + 10, -1), 0);
    Points rest = points(kWhite, 0, 0, 200, 200);
    for (auto& p : q) EXPECT_TRUE(p.first >= c && p.second >= c) << p.first << "," << p.second;
    Points both;
    for (auto& p : q)
        if (rest.count(p)) both.insert(p);
    EXPECT_EQ(both, (Points{{c + 10, c}, {c, c + 10}}));
    EXPECT_TRUE(rest.count({c - 10, c}) && rest.count({c, c - 10}));
    // Together: a closed circle, symmetric in both axes.
    Points circle = q;
    circle.insert(rest.begin(), rest.end());
    for (auto& p : circle) {
        EXPECT_TRUE(circle.count({2 * c - p.first, p.second}));
        EXPECT_TRUE(circle.count({p.first, 2 * c - p.second}));
    }
}

TEST_F(PxArcs, SpecialArcs) {
    const int c = 100;
    // Start and end in one direction: a single point.
    EXPECT_EQ(pxArc(10, 10, c, c, c + 10, c, c + 10, c, 0), 0);
    EXPECT_EQ(points(kWhite, 0, 0, 200, 200), (Points{{c + 10, c}}));
    // Three quarters and more, ending just above the right-hand point.
    clear(0);
    EXPECT_EQ(pxArc(10, 10, c, c, c + 10, c + 2, c + 10, c + 1, 0), 0);
    Points p = points(kWhite, 0, 0, 200, 200);
    EXPECT_TRUE(p.count({c + 10, c - 1}));
    EXPECT_FALSE(p.count({c + 10, c}));
    EXPECT_TRUE(p.count({c, c + 10}) && p.count({c - 10, c}) && p.count({c, c - 10}));
    // Failures.
    EXPECT_EQ(pxArc(10, 10, c, c, c, c, c + 10, c, 0), -1);
    EXPECT_EQ(pxArc(10, 10, c, c, c + 10, c, c, c, 0), -1);
    EXPECT_EQ(pxArc3(5, 5, 0, 0, 10, 10, 20, 20), -1);
    EXPECT_EQ(pxArc3(0, 5, 0, 0, 10, 5, 20, 0), -1);
    clear(0);
    EXPECT_EQ(pxArc(0, 0, 7, 8, 1, 1, 2, 2, 0), 0);
    EXPECT_EQ(points(kWhite, 0, 0, 200, 200), (Points{{7, 8}}));
}

TEST_F(PxArcs, DashContinuesAcrossArcs) {
    const int c = 100;
    pxSBop(3);
    pxArc(10, 10, c, c, c + 10, c, c, c + 10, 0);
    size_t n = points(kWhite, 0, 0, 200, 200).size(); // points of the quarter
    clear(0);
    pxSBop(0);
    pxSLn(2);
    pxArc(10, 10, c, c, c + 10, c, c, c + 10, 0);
    EXPECT_EQ(PXState.line_bit, px_bit_after(0x8000, int64_t(n)));
    uint16_t bit = PXState.line_bit;
    pxArc(10, 10, c, c, c, c + 10, c - 10, c, 0); // the next quarter goes on
    EXPECT_EQ(PXState.line_bit, px_bit_after(bit, int64_t(n)));
    EXPECT_EQ(points(kWhite, 0, 0, 200, 200).size(), (2 * n + 3) / 4);
}

TEST_F(PxArcs, LargeRadiiStayOnTheEllipse) {
    // Radii beyond what 32-bit coefficients could carry: every pixel lies
    // within one pixel of the true ellipse.
    struct Case {
        int rx, ry;
        bool circle;
    };
    for (Case k : {Case{200, 100, false}, Case{300, 280, false}, Case{400, 200, false},
                   Case{2000, 2000, true}}) {
        clear(0);
        const int cx = 512, cy = k.circle ? 2300 : 384; // the big circle's top crosses the screen
        if (k.circle) pxCrcl(cx, cy, k.rx);
        else {
            pxArc(k.rx, k.ry, cx, cy, cx + 1, cy, cx - 1, cy, 0);
            pxArc(k.rx, k.ry, cx, cy, cx - 1, cy, cx + 1, cy, 0);
        }
        Points p = points(kWhite, 0, 0, PXScreen.width - 1, PXScreen.height - 1);
        ASSERT_FALSE(p.empty()) << k.rx;
        for (auto& q : p) {
            double x = q.first - cx, y = q.second - cy;
            double r = std::sqrt(x * x / (double(k.rx) * k.rx) + y * y / (double(k.ry) * k.ry));
            double tol = 1.5 / std::min(k.rx, k.ry);
            ASSERT_NEAR(r, 1.0, tol) << k.rx << "x" << k.ry << " at " << x << "," << y;
        }
        if (!k.circle) {
            EXPECT_TRUE(p.count({cx, cy + k.ry}) && p.count({cx, cy - k.ry}));
        }
    }
}

// The walk's 64-bit and 128-bit forms side by side: every drawing is made
// once as the library chooses and once with the wide form forced, and must
// set the same pixels.
class PxArcWalks : public PxTest {
public:
    void TearDown() override {
        px_arc_wide_only = false;
        PxTest::TearDown();
    }
    struct Drawn {
        Points points;
        bool wide;
    };
    template <typename F> static Drawn draw(F f, bool wide_only) {
        clear(0);
        px_arc_wide_only = wide_only;
        f();
        px_arc_wide_only = false;
        return {points(kWhite, 0, 0, PXScreen.width - 1, PXScreen.height - 1), px_arc_went_wide};
    }
    // Draws f both ways; returns whether the library chose the wide form.
    template <typename F> static bool same_both_ways(F f, const char* what, long long r) {
        Drawn chosen = draw(f, false), wide = draw(f, true);
        EXPECT_TRUE(wide.wide);
        EXPECT_FALSE(chosen.points.empty()) << what << " " << r;
        EXPECT_EQ(chosen.points, wide.points) << what << " " << r;
        return chosen.wide;
    }
};

TEST_F(PxArcWalks, CirclesAroundTheSwitchOver) {
    // The circle's top crosses the screen.
    auto circle = [](int r) { return [r] { pxCrcl(512, 300 + r, r); }; };
    // Bisection for the smallest radius drawn wide.
    int lo = 500, hi = 1 << 23;
    ASSERT_FALSE(draw(circle(lo), false).wide);
    ASSERT_TRUE(draw(circle(hi), false).wide);
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        (draw(circle(mid), false).wide ? hi : lo) = mid;
    }
    for (int r = hi - 2; r <= hi + 1; ++r)
        EXPECT_EQ(same_both_ways(circle(r), "circle", r), r >= hi) << r;
    // A dashed circle: the same dashes, the line pattern moved on alike.
    for (int r : {hi - 1, hi}) {
        pxSLn(2);
        const Points chosen = draw(circle(r), false).points;
        const uint16_t bit = PXState.line_bit;
        pxSLn(2);
        EXPECT_EQ(draw(circle(r), true).points, chosen) << r;
        EXPECT_EQ(PXState.line_bit, bit) << r;
    }
}

TEST_F(PxArcWalks, HugeRadii) {
    // Short arcs over the screen's top of circles and ellipses far beyond
    // the switch-over.
    for (int r : {3000000, 12000000, 17000000}) {
        EXPECT_TRUE(
            same_both_ways([r] { pxArc(r, r, 500, 300 + r, 470, 300, 530, 300, 0); }, "arc", r));
        EXPECT_TRUE(same_both_ways(
            [r] { pxArc(r, r / 3, 500, 300 + r / 3, 400, 300, 600, 300, 0); }, "ellipse", r));
    }
    // Through three points with a sagitta of one pixel: radii of about
    // h^2 / 2.
    for (int h : {2000, 4000, 6000})
        EXPECT_TRUE(same_both_ways([h] { pxArc3(100, 100, 500 - h, 301, 500, 300, 500 + h, 301); },
                                   "arc3", h));
    // A start far off a steep conic, on the screen: the residual there is
    // beyond 64 bits.
    for (int x0 : {1 << 17, 1 << 20})
        EXPECT_TRUE(same_both_ways(
            [x0] { pxAr10(1 << 30, 1 << 30, -(1 << 30), 512 - x0, 384, x0, 5, -1, 1, 0); }, "conic",
            x0));
}

TEST_F(PxArcs, ThickLines) {
    pxTkLn(0, 10, 20, 10, 3);
    Points expect;
    for (int y = 9; y <= 11; ++y)
        for (int x = 0; x <= 21; ++x) expect.insert({x, y});
    EXPECT_EQ(points(kWhite, 0, 0, 40, 40), expect);
    // Width 1: the plain line, its end pixel set again (seen under XOR).
    clear(0);
    pxSBop(3);
    pxTkLn(0, 0, 10, 5, 1);
    Points line = points(kWhite, 0, 0, 40, 40);
    clear(0);
    pxSBop(0);
    pxLine(0, 0, 10, 5);
    Points plain = points(kWhite, 0, 0, 40, 40);
    plain.erase({10, 5});
    EXPECT_EQ(line, plain);
    // Every width in eight directions covers the pen square at both ends
    // and leaves the update mode alone.
    pxBuff(-2);
    for (int w = 1; w <= 6; ++w)
        for (int d = 0; d < 8; ++d) {
            const int dx[8] = {30, 30, 0, -30, -30, -30, 0, 30}, dy[8] = {0, 20, 30, 20, 0, -20, -30, -20};
            clear_region(0, 0, 200, 200, 0);
            pxTkLn(100, 100, 100 + dx[d], 100 + dy[d], w);
            for (int k = 0; k < w; ++k) {
                EXPECT_EQ(at(100 - w / 2 + k, 100 - w / 2), kWhite) << w << " " << d;
                EXPECT_EQ(at(100 + dx[d] - w / 2 + k, 100 + dy[d] - w / 2 + w - 1), kWhite);
            }
        }
    EXPECT_EQ(pxBuff(1), -2);
}

TEST_F(PxArcs, EdgeOption) {
    EXPECT_EQ(pxGetFlags(), 0);
    EXPECT_EQ(pxSetFlags(3), 0);
    EXPECT_EQ(pxGetFlags(), 1);
    pxSetFlags(0);
}
