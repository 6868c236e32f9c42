// Frame drawing on the headless screen: fills split at sign changes,
// hatching, the envelope's wrong signs and warning marks, extreme-value
// labels, the zero line, and the colour table.
#include "xyplot_test_util.h"
#include "xyplotwin.h"

#include "qvefont.h"
#include "qvepx.h"
#include "golden_png.h"

#include "plat/png.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr PX_COLOR rgb(int r, int g, int b) {
    return 0x20000000 | b << 16 | g << 8 | r;
}
constexpr uint32_t px(int r, int g, int b) {
    return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// Distinct colours for every role, so each drawn part can be told apart.
const int32_t kColours[16] = {
    rgb(10, 10, 10),  rgb(20, 20, 20),  rgb(30, 30, 30),  rgb(40, 40, 40),
    rgb(50, 50, 50),  rgb(250, 0, 0),   rgb(0, 0, 250),   rgb(0, 120, 0),
    rgb(200, 200, 0), rgb(0, 200, 200), rgb(90, 90, 90),  rgb(255, 255, 255),
    rgb(60, 60, 60),  rgb(0, 250, 0),   rgb(200, 0, 200), rgb(250, 250, 0)};
const uint32_t kNegative = px(250, 0, 0), kPositive = px(0, 0, 250), kEnvelope = px(0, 120, 0);
const uint32_t kHatch = px(255, 255, 255), kCurve = px(200, 200, 0), kLabelLine = px(200, 0, 200);
const uint32_t kLabelBox = px(250, 250, 0);

// A plot over the parameters 0 .. 10 with the given segment ends and one
// frame whose curves hold (start, end) pairs per segment.
XYPLOT* make_plot(const std::vector<float>& ends, const std::vector<std::vector<float>>& curves,
                  int type, float minvalue, float maxvalue) {
    XYPLOT* p = newEmptyXYPlot();
    p->minparam = 0, p->maxparam = 10;
    const int n = int(ends.size()) - 1;
    p->nSegments = std::max(n, 0);
    if (n > 0) {
        p->segments = static_cast<XYPLOT_SEGMENT*>(std::calloc(size_t(n), sizeof(XYPLOT_SEGMENT)));
        for (int i = 0; i < n; ++i)
            p->segments[i] = {i + 1, i + 2, ends[i], ends[i + 1]};
    }
    p->nFrames = 1;
    p->rows = 1;
    p->frames = static_cast<XYPLOT_FRAME*>(std::calloc(1, sizeof(XYPLOT_FRAME)));
    XYPLOT_FRAME& f = p->frames[0];
    f.type = type, f.minvalue = minvalue, f.maxvalue = maxvalue;
    f.nPlots = int(curves.size());
    f.curves = static_cast<XYPLOT_CURVE*>(std::calloc(curves.size(), sizeof(XYPLOT_CURVE)));
    for (size_t c = 0; c < curves.size(); ++c) {
        if (n <= 0) continue;
        f.curves[c].values = static_cast<float*>(std::malloc(curves[c].size() * sizeof(float)));
        std::memcpy(f.curves[c].values, curves[c].data(), curves[c].size() * sizeof(float));
    }
    return p;
}

class FrameDrawing : public ::testing::Test {
  protected:
    // The frame's rectangle: values map to 68 .. 232, parameters to 100 .. 300.
    static constexpr int L = 100, T = 50, R = 300, B = 250;

    void SetUp() override {
        ASSERT_EQ(pxGmd(8), 0);
        pxBuff(1);
        pxDrawMode(1);
        pxSFA(0);
        pxSBop(0);
        pxSLn(0);
        Init_RFont();
        register_xy_client();
        getXYPlotColours(saved);
        ASSERT_EQ(setXYPlotColours(kColours), 1);
        pxFgc(rgb(0, 0, 0));
        pxView(0, 0, 1023, 767);
        pxRect(0, 0, 639, 479);
    }
    void TearDown() override {
        setXYPlotColours(saved);
        QVESetStdioFctPtr(nullptr);
    }

    static uint32_t at(int x, int y) {
        uint32_t v = 0;
        pxSvRc(x, y, x, y, &v);
        return v & 0xFFFFFF;
    }
    static int count(uint32_t v, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                n += at(x, y) == v;
        return n;
    }
    // Draws the frame as the window does it, without a value axis.
    static void draw(XYPLOT* p) {
        setXYPlotParamMapping(p, L, R);
        Draw_XY_Plot_Value_Axis(p->nSegments, p->segments, &p->frames[0], L, T, L - 1, B, L, R);
        Draw_XY_Plot_Curves(p, &p->frames[0], L, T, R, B);
    }
    int32_t saved[16];
};

using Plot = std::unique_ptr<XYPLOT, PlotDeleter>;

TEST_F(FrameDrawing, SignChangeSplitsTheFillAtTheCrossing) {
    // 10 at the left, -10 at the right: the crossing lies in the middle (x 200),
    // the zero line at y 150.
    Plot p(make_plot({0, 10}, {{10, -10}}, XYPLOT_FRAME_NO_HATCH, -10, 10));
    draw(p.get());
    EXPECT_EQ(at(150, 140), kPositive);
    EXPECT_EQ(at(150, 160), px(0, 0, 0));
    EXPECT_EQ(at(250, 160), kNegative);
    EXPECT_EQ(at(250, 140), px(0, 0, 0));
    EXPECT_EQ(at(195, 148), kPositive);
    EXPECT_EQ(at(205, 152), kNegative);
    // No hatching was asked for; the curve line joins the two ends.
    EXPECT_EQ(count(kHatch, L, T, R, B), 0);
    EXPECT_GT(count(kCurve, 150, 105, 150, 114), 0);
    // The thick zero line under the segment, in the label colour once labels stand.
    EXPECT_EQ(at(200, 150), kLabelLine);
    EXPECT_EQ(at(200, 149), kCurve);
    EXPECT_EQ(at(200, 151), kCurve);
}

TEST_F(FrameDrawing, HatchingAtEveryTenthColumnFromTheCentre) {
    Plot p(make_plot({0, 10}, {{8, 8}}, 0, -10, 10));
    draw(p.get());
    // Vertical white lines every 10 pixels through the centre (x 200).
    for (int x : {120, 150, 200, 250, 290})
        EXPECT_EQ(at(x, 120), kHatch) << x;
    for (int x : {125, 201, 255})
        EXPECT_EQ(at(x, 120), kPositive) << x;
    EXPECT_EQ(count(kHatch, L, 160, R, B), 0); // only inside the filled area
}

TEST_F(FrameDrawing, EnvelopeDrawsWrongSignsAsZeroWithAMark) {
    // Curve 0 starts at -5 (wrong sign): drawn as 0 there, with an upward
    // mark above the zero line at the segment's start.
    Plot p(make_plot({0, 10}, {{-5, 5}}, XYPLOT_FRAME_ENVELOPE | XYPLOT_FRAME_NO_HATCH, -10, 10));
    draw(p.get());
    const uint32_t red = Get_PX_Pixel_Value(Nearest_Color_Index(255, 0, 0)) & 0xFFFFFF;
    const int z = 150;
    EXPECT_GT(count(red, L, z - 19, L + 11, z - 2), 10);
    EXPECT_EQ(count(red, L, z + 2, R, B), 0);
    // Nothing below the zero line: the -5 became 0.
    EXPECT_EQ(at(L + 20, z + 5), px(0, 0, 0));
    EXPECT_EQ(at(R - 10, z - 20), kEnvelope);
}

TEST_F(FrameDrawing, WithoutSegmentsOnlyTheZeroLine) {
    Plot p(make_plot({}, {{}}, 0, -10, 10));
    draw(p.get());
    EXPECT_EQ(count(kCurve, L, T, R, B), R - L + 1);
    for (int x = L; x <= R; x += 20)
        EXPECT_EQ(at(x, 150), kCurve);
}

TEST_F(FrameDrawing, LabelEndsKeepsTheValuesAtTheDiagramEnds) {
    // A rising line: its left end is no local maximum and lies near zero.
    const std::vector<float> line = {0.5f, 9.0f};
    auto boxes_near = [&](int type, int x0, int x1) {
        Plot p(make_plot({0, 10}, {line}, type | XYPLOT_FRAME_NO_HATCH, -10, 10));
        pxFgc(rgb(0, 0, 0));
        pxRect(0, 0, 639, 479);
        draw(p.get());
        return count(kLabelBox, x0, T, x1, B);
    };
    EXPECT_EQ(boxes_near(0, L - 30, L + 20), 0);
    EXPECT_GT(boxes_near(XYPLOT_FRAME_LABEL_ENDS, L - 30, L + 20), 0);
    EXPECT_GT(boxes_near(0, R - 60, R + 60), 0); // the largest value keeps its label
}

TEST_F(FrameDrawing, EqualFirstBinsKeepOneLabel) {
    // A wide frame (x 20 .. 1000): -6 at x 20 (bin 0) and at x 118 (bin 1),
    // rising to 8 at the right end.
    Plot p(make_plot({0, 1.0f, 10}, {{-6, -6, -6, 8}}, XYPLOT_FRAME_NO_HATCH, -10, 10));
    setXYPlotParamMapping(p.get(), 20, 1000);
    Draw_XY_Plot_Value_Axis(p->nSegments, p->segments, &p->frames[0], 20, T, 19, B, 20, 1000);
    Draw_XY_Plot_Curves(p.get(), &p->frames[0], 20, T, 1000, B);
    std::vector<int> starts;
    bool in = false;
    for (int x = 0; x <= 1023; ++x) {
        const bool box = count(kLabelBox, x, T - 20, x, B + 20) > 0;
        if (box && !in) starts.push_back(x);
        in = box;
    }
    ASSERT_EQ(starts.size(), 2u); // the first -6 and the 8 at the right end
    EXPECT_LT(starts[0], 60);
    EXPECT_GT(starts[1], 900);
}

TEST_F(FrameDrawing, ModesSideBySideEqualGolden) {
    // The fixture's single, envelope and band frames in the default colours,
    // each with its value axis, grid and node lines as the window draws them.
    setXYPlotColours(saved);
    PlotPtr p = read_plot(read_fixture("beam.kvl"));
    ASSERT_TRUE(p);
    pxFgc(Nearest_Color_Index(255, 255, 255));
    pxRect(0, 0, 1023, 330);
    for (int k = 0; k < 3; ++k) {
        XYPLOT_FRAME& f = p->frames[k];
        f.type |= XYPLOT_FRAME_GRID_Y | XYPLOT_FRAME_NODE_LINES;
        const int x0 = 8 + k * 340, dl = x0 + 26, dr = x0 + 330;
        setXYPlotParamMapping(p.get(), dl, dr);
        pxView(x0, 10, dr, 320);
        Draw_XY_Plot_Value_Axis(p->nSegments, p->segments, &f, x0, 10, dl - 1, 320, dl, dr);
        pxView(dl, 10, dr, 320);
        Draw_XY_Plot_Curves(p.get(), &f, dl, 10, dr, 320);
    }
    pxView(0, 0, 1023, 767);
    std::vector<uint32_t> v(1024u * 331u);
    pxSvRc(0, 0, 1023, 330, v.data());
    for (uint32_t& c : v)
        c |= 0xFF000000u;
    const std::string shot = std::string(::testing::TempDir()) + "/modes.png";
    ASSERT_EQ(plat_png_write(shot.c_str(), v.data(), 1024, 331, 1024), 0);
    EXPECT_TRUE(png_equals_new_golden(shot, kXYFixtures + "/frame_modes.png"));
    std::remove(shot.c_str());
}

TEST_F(FrameDrawing, ColourTable) {
    int32_t before[16], after[16];
    ASSERT_EQ(getXYPlotColours(before), 1);
    int32_t keep[16];
    for (int32_t& c : keep)
        c = -10000;
    EXPECT_EQ(setXYPlotColours(keep), 1);
    getXYPlotColours(after);
    EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
    keep[7] = rgb(1, 2, 3);
    setXYPlotColours(keep);
    getXYPlotColours(after);
    EXPECT_EQ(after[7], rgb(1, 2, 3));
    EXPECT_EQ(after[6], before[6]);
    EXPECT_EQ(setXYPlotColours(nullptr), 0);
    EXPECT_EQ(getXYPlotColours(nullptr), 0);
}

} // namespace
