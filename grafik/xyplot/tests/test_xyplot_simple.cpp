// Simple frames: the block parts written from a value call-back, read back
// as one plot; the mapping handed to the caller; direct drawing, plain and
// turned.
#include "xyplot_test_util.h"
#include "xyplotwin.h"

#include "qvefont.h"
#include "qvepx.h"
#include "qverot.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A beam of two spans (nodes 1, 2, 3 at 0, 4, 10) in four segments; curve 1
// a moment line, curve 2 a shear line.
struct Beam {
    // Entry i of both lists belongs to segment i, which runs from params[i] to params[i + 1], so
    // four segments need five parameters. The 0, the -1 and the 2.95 exercise the writer's rules
    // for missing and fractional node numbers.
    std::vector<double> nodes1 = {1, -1, 2, 0}, nodes2 = {-1, 2, 0, 2.95};
    std::vector<double> params = {0, 2, 4, 7, 10};
    // At the five parameters curve 1 takes the values -12, 4, 12, 9 and -12, so it crosses zero in
    // the first and last segment. Both curves stay inside the frame's value range of -15 to 15.
    double value(int curve, double x) const { return curve == 1 ? x * (10 - x) - 12 : 5 - x; }
};

// Answers three kinds of question through the same two outputs: which -1 asks for the node numbers
// of a segment, 0 for its end parameters, and anything else for that curve's values at both ends,
// curves counting from 1. Neighbouring segments read the same parameter, so the curves join
// without a step.
void beam_values(int which, int segment, void* data, double* first, double* second) {
    const Beam& b = *static_cast<const Beam*>(data);
    if (which == -1) {
        *first = b.nodes1[size_t(segment)];
        *second = b.nodes2[size_t(segment)];
    } else if (which == 0) {
        *first = b.params[size_t(segment)];
        *second = b.params[size_t(segment) + 1];
    } else {
        *first = b.value(which, b.params[size_t(segment)]);
        *second = b.value(which, b.params[size_t(segment) + 1]);
    }
}

class SimpleFrames : public ::testing::Test {
  protected:
    void SetUp() override {
        register_xy_client();
        // The frame keeps a pointer to this fixture's beam, and the tests' copies of the frame
        // share it. The rectangle is (100, 50) to (500, 250), with four segments, two curves and
        // parameters from 0 to 10.
        frame =
            XYPLOT_SIMPLE_FRAME{0, 100, 50, 500, 250, 4, 2, beam_values, &beam, 0, 10, -15, 15, 0};
    }
    void TearDown() override { QVESetStdioFctPtr(nullptr); }
    Beam beam;
    XYPLOT_SIMPLE_FRAME frame;
};

TEST_F(SimpleFrames, HeaderAndTwoFramesReadBackAsOnePlot) {
    TextOut out;
    ASSERT_EQ(
        printXYPlotSimpleHeader(out.f, &frame, 7, 4.5f, 13.0f, 3.456f, "1 0 0\n Tr\x84ger", 2), 1);
    XYPLOT_SIMPLE_FRAME second = frame;
    second.nPlots = 1;
    second.type = XYPLOT_FRAME_DOWNWARDS;
    // The header announced two frames, so exactly two must follow for the text to read back as one
    // plot.
    ASSERT_EQ(printXYPlotSimpleFrame(out.f, &frame, "1 0 0\n My"), 1);
    ASSERT_EQ(printXYPlotSimpleFrame(out.f, &second, nullptr), 1);
    // text() closes the stream, so nothing more can be printed to it after this point.
    const std::string text = out.text();
    EXPECT_EQ(text.rfind("\n#SHOWXYPLOT\n1 0 0\n Tr\x84ger\n7 4.50 13.00 3.46\n4 ", 0), 0u) << text;
    // Node numbers: none (0, -1) are written as -1, 2.95 becomes 3.
    EXPECT_NE(text.find(" 1 0.000000e+00 -1 2.000000e+00\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" -1 7.000000e+00 3 1.000000e+01\n"), std::string::npos) << text;

    PlotPtr p = read_plot(text);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->nFrames, 2);
    EXPECT_EQ(p->nSegments, 4);
    EXPECT_STREQ(p->header.lines[0], "Tr\x84ger");
    EXPECT_FLOAT_EQ(p->printSizes[2], 3.46f);
    EXPECT_EQ(p->frames[0].nPlots, 2);
    EXPECT_EQ(p->frames[1].nPlots, 1);
    EXPECT_EQ(p->frames[1].type, XYPLOT_FRAME_DOWNWARDS);
    EXPECT_STREQ(p->frames[0].header.lines[0], "My");
    EXPECT_EQ(p->frames[1].header.lines, nullptr);
    // A curve holds two values per segment, start then end. Index 3 is therefore the end of
    // segment 1 at parameter 4, where curve 1 is 4 * 6 - 12 = 12, and index 7 is the end of the
    // last segment.
    EXPECT_FLOAT_EQ(p->frames[0].curves[0].values[3], float(beam.value(1, 4)));
    EXPECT_FLOAT_EQ(p->frames[0].curves[1].values[7], float(beam.value(2, 10)));
}

TEST_F(SimpleFrames, WritersRefuseUnusableFrames) {
    TextOut out;
    XYPLOT_SIMPLE_FRAME f = frame;
    f.minparam = f.maxparam = 5; // equal is fine
    EXPECT_EQ(printXYPlotSimpleHeader(out.f, &f, 0, 0, 0, 0, nullptr, 1), 1);
    const struct {
        const char* what;
        void (*change)(XYPLOT_SIMPLE_FRAME&);
    } cases[] = {
        {"no segments", [](XYPLOT_SIMPLE_FRAME& x) { x.nSegments = 0; }},
        {"reversed range", [](XYPLOT_SIMPLE_FRAME& x) { x.minparam = 11; }},
        {"no call-back", [](XYPLOT_SIMPLE_FRAME& x) { x.values = nullptr; }},
    };
    for (const auto& c : cases) {
        // A fresh stream for each case, so that the empty text shows both writers refused before
        // printing a single character.
        TextOut o;
        XYPLOT_SIMPLE_FRAME x = frame;
        c.change(x);
        EXPECT_EQ(printXYPlotSimpleHeader(o.f, &x, 0, 0, 0, 0, nullptr, 1), 0) << c.what;
        EXPECT_EQ(printXYPlotSimpleFrame(o.f, &x, nullptr), 0) << c.what;
        EXPECT_EQ(o.text(), "") << c.what;
    }
    XYPLOT_SIMPLE_FRAME none = frame;
    none.nPlots = 0;
    EXPECT_EQ(printXYPlotSimpleFrame(out.f, &none, nullptr), 0);
    EXPECT_EQ(printXYPlotSimpleHeader(nullptr, &frame, 0, 0, 0, 0, nullptr, 1), 0);
    EXPECT_EQ(printXYPlotSimpleFrame(out.f, nullptr, nullptr), 0);
}

TEST_F(SimpleFrames, TransformationAndItsInverse) {
    ASSERT_EQ(pxGmd(8), 0);
    Init_RFont();
    XYPLOT_TRANSFORMATION t{};
    ASSERT_EQ(getXYPlotSimpleFrameTransformation(&frame, &t), 1);
    float x = 0, y = 0;
    ASSERT_EQ(trfXYPlotPoint(&t, 0, 15, &x, &y), 1);
    EXPECT_FLOAT_EQ(x, 100.5f); // minparam at x0, with the half pixel of rounding
    // The largest value lies 18 pixels below the top edge, the same as the 6 and 12 pixels that
    // Draw_XY_Plot_Value_Axis() leaves free in a row without an axis.
    EXPECT_FLOAT_EQ(y, 50 + 18 + 0.5f);
    trfXYPlotPoint(&t, 10, -15, &x, &y);
    EXPECT_FLOAT_EQ(x, 500.5f);
    EXPECT_FLOAT_EQ(y, 250 - 18 + 0.5f);
    for (float px : {0.0f, 3.3f, 7.25f, 10.0f})
        for (float v : {-15.0f, -2.5f, 0.0f, 9.75f}) {
            float fx, fy, bx, by;
            trfXYPlotPoint(&t, px, v, &fx, &fy);
            invTrfXYPlotPoint(&t, fx, fy, &bx, &by);
            // The forward mapping adds half a pixel and the inverse does not take it off, so a
            // round trip is off by exactly that half pixel. With 400 pixels for 10 units the scale
            // is 40, which makes the error 0.0125 in the parameter.
            EXPECT_NEAR((bx - px) * t.x_scale, 0.5f, 0.001f);
            EXPECT_NEAR(std::fabs((by - v) * t.y_scale), 0.5f, 0.001f);
        }
    // Values growing downwards put minvalue at the top.
    XYPLOT_SIMPLE_FRAME down = frame;
    down.type = XYPLOT_FRAME_DOWNWARDS;
    getXYPlotSimpleFrameTransformation(&down, &t);
    trfXYPlotPoint(&t, 0, -15, &x, &y);
    EXPECT_FLOAT_EQ(y, 68.5f);
    EXPECT_EQ(getXYPlotSimpleFrameTransformation(nullptr, &t), 0);
    EXPECT_EQ(getXYPlotSimpleFrameTransformation(&frame, nullptr), 0);
    EXPECT_EQ(trfXYPlotPoint(nullptr, 0, 0, &x, &y), 0);
    EXPECT_EQ(invTrfXYPlotPoint(&t, 0, 0, nullptr, &y), 0);
}

class SimpleDrawing : public SimpleFrames {
  protected:
    void SetUp() override {
        SimpleFrames::SetUp();
        ASSERT_EQ(pxGmd(8), 0);
        pxBuff(1);
        pxSFA(0);
        pxSBop(0);
        Init_RFont();
        pxView(0, 0, 1023, 767);
        // The low 24 bits of this colour are zero, and those are the bits lit() looks at, so the
        // cleared screen counts as unlit.
        pxFgc(0x20000000);
        pxRect(0, 0, 1023, 767);
    }
    static std::vector<uint32_t> grab() {
        std::vector<uint32_t> v(1024u * 768u);
        pxSvRc(0, 0, 1023, 767, v.data());
        return v;
    }
    // Counts pixels with both corners included. The rectangle must lie within the 1024 x 768
    // picture, as the index is not checked.
    static size_t lit(const std::vector<uint32_t>& v, int x0, int y0, int x1, int y1) {
        size_t n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                n += (v[size_t(y) * 1024 + size_t(x)] & 0xFFFFFF) != 0;
        return n;
    }
};

TEST_F(SimpleDrawing, DrawsInsideItsRectangleOnly) {
    // The result is 0 for refused frames too, as the next test shows, so only the pixels tell
    // whether something was drawn.
    EXPECT_EQ(drawXYPlotSimpleFrame(&frame), 0);
    const auto v = grab();
    const size_t all = lit(v, 0, 0, 1023, 767);
    EXPECT_GT(lit(v, 100, 50, 500, 250), 5000u);
    // Only the labels may stand out of the rectangle, a little.
    EXPECT_LT(all - lit(v, 100, 50, 500, 250), 2000u);
    EXPECT_EQ(lit(v, 600, 300, 1023, 767), 0u);
}

TEST_F(SimpleDrawing, UnusableFramesDrawNothing) {
    const auto before = grab();
    // The unary plus turns each lambda into a plain function pointer, giving the list the one
    // element type it needs.
    for (auto change : {+[](XYPLOT_SIMPLE_FRAME& x) { x.nSegments = 0; },
                        +[](XYPLOT_SIMPLE_FRAME& x) { x.nPlots = 0; },
                        +[](XYPLOT_SIMPLE_FRAME& x) { x.minparam = 20; },
                        +[](XYPLOT_SIMPLE_FRAME& x) { x.values = nullptr; }}) {
        XYPLOT_SIMPLE_FRAME x = frame;
        change(x);
        EXPECT_EQ(drawXYPlotSimpleFrame(&x), 0);
        EXPECT_EQ(grab(), before);
    }
    EXPECT_EQ(drawXYPlotSimpleFrame(nullptr), 0);
}

TEST_F(SimpleDrawing, TurnedFrameGoesWhereTheTransformationMapsIt) {
    // A quarter turn that puts the user frame's (0, 0) on screen (700, 600):
    // user x runs up the screen.
    PX_ROTATION rot{0, 0, 700, 600, 0, PX_ROT_QUARTER};
    ASSERT_EQ(pxSetRotation(&rot), 0);
    XYPLOT_SIMPLE_FRAME turned = frame;
    turned.x0 = 0, turned.y0 = 0, turned.x1 = 400, turned.y1 = 200;
    turned.type |= XYPLOT_FRAME_TURNED | XYPLOT_FRAME_NO_HATCH;
    drawXYPlotSimpleFrame(&turned);
    pxSetRotation(&PX_UNIT_ROTATION);
    const auto v = grab();
    int sx0, sy0, sx1, sy1;
    pxSetRotation(&rot);
    // The corners are mapped by the same rotation the drawing used, so the expected rectangle does
    // not depend on a hand-made calculation.
    pxRotateRect(0, 0, 400, 200, &sx0, &sy0, &sx1, &sy1);
    pxSetRotation(&PX_UNIT_ROTATION);
    // After a quarter turn the first corner need not be the upper left one, hence the sorting.
    // Width and height change places: 400 x 200 becomes 200 x 400.
    const int l = std::min(sx0, sx1), r = std::max(sx0, sx1);
    const int t = std::min(sy0, sy1), b = std::max(sy0, sy1);
    EXPECT_EQ(r - l, 200);
    EXPECT_EQ(b - t, 400);
    EXPECT_GT(lit(v, l, t, r, b), 5000u);
    // The upright rectangle of the description stays empty.
    EXPECT_EQ(lit(v, 0, 0, 400, 200), 0u);
    // Back to the direct operations afterwards.
    drawXYPlotSimpleFrame(&frame);
    EXPECT_GT(lit(grab(), 100, 50, 500, 250), 5000u);
}

} // namespace
