// Scale bands drawn by Draw_Axis and the rulers with their cursor marks, on
// the headless screen.
#include "px_test_util.h"
#include "qveaxis.h"
#include "qvefont.h"
#include "qvemouse.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

constexpr PX_COLOR kBand = 0x20304050; // direct RGB colours: their pixels are known
constexpr uint32_t kBandPx = 0x504030;
constexpr PX_COLOR kLine = 0x20FFFFFF;
constexpr uint32_t kLinePx = 0xFFFFFF;

class Axis : public PxTest {
  protected:
    void SetUp() override {
        PxTest::SetUp();
        Init_RFont();
    }
    static std::vector<uint32_t> screen() {
        std::vector<uint32_t> v;
        for (int y = 0; y < PXScreen.height; ++y)
            for (int x = 0; x < PXScreen.width; ++x)
                v.push_back(PXScreen.bits[y * PXScreen.stride + x]);
        return v;
    }
    // Positions along a row (or column) where the pixel has the line colour.
    static std::vector<int> lit_x(int y, int x0, int x1) {
        std::vector<int> out;
        for (int x = x0; x <= std::min(x1, PXScreen.width - 1); ++x)
            if (at(x, y) == kLinePx) out.push_back(x);
        return out;
    }
    static std::vector<int> lit_y(int x, int y0, int y1) {
        std::vector<int> out;
        for (int y = y0; y <= std::min(y1, PXScreen.height - 1); ++y)
            if (at(x, y) == kLinePx) out.push_back(y);
        return out;
    }
    static int spacing(const std::vector<int>& v) {
        int g = 0;
        for (size_t i = 1; i < v.size(); ++i)
            g = std::gcd(g, v[i] - v[i - 1]);
        return g;
    }
};

TEST_F(Axis, NoFlagsDrawNothingAndRestoreTheViewport) {
    pxView(10, 20, 300, 200);
    const auto before = screen();
    EXPECT_EQ(Draw_Axis(0, 17, 0, 0, 0, 0, 50, 50, 250, 150, nullptr, nullptr, nullptr, nullptr,
                        kBand, kLine),
              0);
    EXPECT_EQ(screen(), before);
    int v[4];
    pxQVwp(&v[0], &v[1], &v[2], &v[3]);
    EXPECT_EQ(v[0], 10);
    EXPECT_EQ(v[1], 20);
    EXPECT_EQ(v[2], 300);
    EXPECT_EQ(v[3], 200);
}

TEST_F(Axis, BandsFilledAndLinesAtTheInnerEdges) {
    Draw_Axis(AXIS_LEFT | AXIS_BOTTOM | AXIS_ARROW_UP | AXIS_ARROW_RIGHT, 17, 0, 0, 0, 0, 40, 30,
              400, 300, nullptr, nullptr, nullptr, nullptr, kBand, kLine);
    // Bottom band rows 284..300, left band columns 40..56; lines at their inner edges.
    EXPECT_EQ(at(200, 295), kBandPx);
    EXPECT_EQ(at(45, 100), kBandPx);
    EXPECT_EQ(at(200, 284), kLinePx);
    EXPECT_EQ(at(56, 100), kLinePx);
    EXPECT_EQ(at(200, 283), 0u); // the area above the band stays
    // Arrowheads: strokes across the left line near its top, across the bottom line near its right
    // end.
    EXPECT_EQ(at(55, 32), kLinePx);
    EXPECT_EQ(at(57, 32), kLinePx);
    EXPECT_EQ(at(54, 34), kLinePx);
    EXPECT_EQ(at(398, 283), kLinePx);
    EXPECT_EQ(at(396, 282), kLinePx);
}

TEST_F(Axis, BandWidthOnePutsTheLinesOnTheEdges) {
    Draw_Axis(AXIS_BOTTOM | AXIS_LEFT, 1, 0, 0, 0, 0, 20, 20, 420, 200, nullptr, nullptr, nullptr,
              nullptr, kBand, kLine);
    // The axis lines are the area's bottom row and left column; the bands
    // are those lines alone.
    EXPECT_EQ(lit_x(200, 20, 420).size(), 401u);
    EXPECT_EQ(lit_y(20, 20, 200).size(), 181u);
    EXPECT_EQ(at(200, 199), 0u);
    EXPECT_EQ(at(21, 100), 0u);
}

TEST_F(Axis, BothDirectionsShareTheStep) {
    ASSERT_GT(PXScreen.width, 1000);
    // x spans about 1000 units, y about 185: alone, y would take a finer step.
    auto left_majors = [&](int flags) {
        clear(0);
        Draw_Axis(flags, 16, 0, 0, 0, 0, 0, 0, 1000, 200, nullptr, nullptr, nullptr, nullptr, -1,
                  kLine);
        // Majors reach t = 5 pixels left of the left line (x = 15); minors only 2.
        return lit_y(15 - 5, 0, 185);
    };
    const int alone = spacing(left_majors(AXIS_LEFT));
    const int both = spacing(left_majors(AXIS_LEFT | AXIS_BOTTOM));
    const std::vector<int> bottom = lit_x(185 + 5, 15, 1000);
    ASSERT_GE(bottom.size(), 2u);
    EXPECT_EQ(both, spacing(bottom)); // one pixel per unit in both directions
    EXPECT_LT(alone, both);
}

float tiny_world(int s) {
    return float(s - 100) * 0.0002f;
}
int tiny_screen(float v) {
    return int(v / 0.0002f) + 100;
}

TEST_F(Axis, StepBelowTheFormatsFallsBackToOne) {
    // 0 .. 0.04 wants a step of 0.005; with step 1 only the tick at 0 is in view.
    Draw_Axis(AXIS_BOTTOM, 16, 0, 0, 0, 0, 100, 50, 300, 150, tiny_screen, nullptr, tiny_world,
              nullptr, -1, kLine);
    const std::vector<int> majors = lit_x(135 + 5, 100, 300);
    ASSERT_EQ(majors.size(), 1u);
    EXPECT_EQ(majors[0], 100);
}

float huge_world(int s) {
    return 1.0e9f + float(s) * 0.01f;
}
int huge_screen(float v) {
    return int((v - 1.0e9f) / 0.01f);
}

TEST_F(Axis, TickLoopEndsWhenTheSumStopsGrowing) {
    // Steps far below the resolution of the values: the loop must still end.
    EXPECT_EQ(Draw_Axis(AXIS_BOTTOM | AXIS_LEFT | AXIS_GRID_X | AXIS_GRID_Y, 16, 0, 0, 0, 0, 0, 0,
                        400, 300, huge_screen, huge_screen, huge_world, huge_world, -1, kLine),
              0);
}

TEST_F(Axis, GridLinesAreDotted) {
    Draw_Axis(AXIS_GRID_X, 16, 0, 0, 0, 0, 0, 0, 400, 100, nullptr, nullptr, nullptr, nullptr, -1,
              kLine);
    // Some column carries a dotted line: every fourth pixel.
    int dotted = 0;
    for (int x = 0; x <= 400; ++x) {
        const std::vector<int> ys = lit_y(x, 0, 100);
        if (ys.size() > 20 && spacing(ys) == 4) ++dotted;
    }
    EXPECT_GE(dotted, 3);
}

// ---- rulers -----------------------------------------------------------------------------------

class Rulers : public Axis {
  protected:
    void SetUp() override {
        Axis::SetUp();
        Set_Lineal_Transform(nullptr, nullptr, nullptr, nullptr);
        Set_Lineal_Color(kBand, kLine, 0x20FF0000);
        Set_Lineal_Type(0xFFFF);
        Set_Lineal_Viewport(17, 50, 40, 450, 340);
    }
    void TearDown() override {
        Set_Lineal_Viewport(17, 0, 0, 0, 0);
        Axis::TearDown();
    }
};

TEST_F(Rulers, FourBandsAndTheInnerArea) {
    Draw_Lineal();
    EXPECT_EQ(at(55, 200), kBandPx);  // left
    EXPECT_EQ(at(445, 200), kBandPx); // right
    EXPECT_EQ(at(250, 45), kBandPx);  // top
    EXPECT_EQ(at(250, 335), kBandPx); // bottom
    int x0, y0, x1, y1;
    Get_Lineal_Viewport(&x0, &y0, &x1, &y1);
    EXPECT_EQ(x0, 50 + 16 + 1);
    EXPECT_EQ(y0, 40 + 16 + 1);
    EXPECT_EQ(x1, 450 - 16 - 1);
    EXPECT_EQ(y1, 340 - 16 - 1);
    Set_Lineal_Type(AXIS_LEFT | AXIS_BOTTOM);
    Get_Lineal_Viewport(&x0, &y0, &x1, &y1);
    EXPECT_EQ(x0, 67);
    EXPECT_EQ(y0, 40);
    EXPECT_EQ(x1, 450);
    EXPECT_EQ(y1, 323);
}

TEST_F(Rulers, WidthOneLeavesTheAreaAndShowsNoMarks) {
    Set_Lineal_Viewport(1, 50, 40, 450, 340);
    int x0, y0, x1, y1;
    Get_Lineal_Viewport(&x0, &y0, &x1, &y1);
    EXPECT_EQ(x0, 50);
    EXPECT_EQ(y0, 40);
    EXPECT_EQ(x1, 450);
    EXPECT_EQ(y1, 340);
    Draw_Lineal();
    const auto before = screen();
    M_XPOS = 200, M_YPOS = 200;
    Lineal_Cursor(1);
    EXPECT_EQ(screen(), before);
}

TEST_F(Rulers, MarksFollowTheMouseAndLeaveInTheBands) {
    Draw_Lineal();
    const auto drawn = screen();
    const uint32_t band_at_mark = at(52, 150);
    M_XPOS = 200, M_YPOS = 150;
    EXPECT_EQ(Lineal_Cursor(1), 1);
    // Marks in all four bands, in exclusive-or over what was there.
    EXPECT_EQ(at(52, 150), band_at_mark ^ 0xFF);
    EXPECT_NE(at(448, 150), drawn[150 * PXScreen.width + 448]);
    EXPECT_NE(at(200, 42), drawn[42 * PXScreen.width + 200]);
    EXPECT_NE(at(200, 338), drawn[338 * PXScreen.width + 200]);
    EXPECT_EQ(at(200, 150), drawn[150 * PXScreen.width + 200]); // the inner area stays
    // The same position again leaves them shown.
    EXPECT_EQ(Lineal_Cursor(1), 0);
    EXPECT_EQ(at(52, 150), band_at_mark ^ 0xFF);
    // A new position moves them.
    M_XPOS = 210, M_YPOS = 160;
    EXPECT_EQ(Lineal_Cursor(1), 1);
    EXPECT_EQ(at(52, 150), band_at_mark);
    EXPECT_NE(at(52, 160), drawn[160 * PXScreen.width + 52]);
    // Into a band: the marks go and none come.
    M_XPOS = 55, M_YPOS = 160;
    EXPECT_EQ(Lineal_Cursor(1), 1);
    EXPECT_EQ(screen(), drawn);
    EXPECT_EQ(Lineal_Cursor(0), 0);
    // Back inside, then removed on request.
    M_XPOS = 300, M_YPOS = 300;
    EXPECT_EQ(Lineal_Cursor(1), 1);
    EXPECT_EQ(Lineal_Cursor(0), 1);
    EXPECT_EQ(screen(), drawn);
    // A redraw forgets marks it covered.
    EXPECT_EQ(Lineal_Cursor(1), 1);
    Draw_Lineal();
    EXPECT_EQ(Lineal_Cursor(0), 0);
    EXPECT_EQ(screen(), drawn);
}

} // namespace
