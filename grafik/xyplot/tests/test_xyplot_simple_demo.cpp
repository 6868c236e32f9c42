// xyplot_simple end to end: the list it writes reads back as one plot of
// two frames; its direct drawing, one frame turned, against a reviewed
// picture.
#include "demo_run_util.h"
#include "golden_png.h"
#include "xyplot_test_util.h"

#include <string>

namespace {

const std::string k_simple = std::string(TROV_BIN_DIR) + "/xyplot_simple";

class XYPlotSimpleDemo : public DemoRunTest {
  protected:
    void SetUp() override {
        DemoRunTest::SetUp();
        register_xy_client();
    }
    void TearDown() override {
        QVESetStdioFctPtr(nullptr);
        DemoRunTest::TearDown();
    }
};

TEST_F(XYPlotSimpleDemo, ListReadsBackAsTwoFramesOverOneBeam) {
    int code = -1;
    const std::string out = run_argv({k_simple, dir + "/beam.kvl"}, env, &code);
    ASSERT_EQ(code, 0) << out;
    PlotPtr p = read_plot(slurp(dir + "/beam.kvl"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->nFrames, 2);
    EXPECT_EQ(p->nSegments, 12);
    EXPECT_FLOAT_EQ(p->maxparam, 9.0f);
    EXPECT_EQ(p->segments[0].nr1, 1);
    EXPECT_EQ(p->segments[5].nr2, 2);
    EXPECT_EQ(p->segments[11].nr2, 3);
    EXPECT_EQ(p->segments[3].nr1, -1);
    // The middle support's moment: -q (L1^3 + L2^3) / (8 (L1 + L2)).
    EXPECT_NEAR(p->frames[0].curves[0].values[11], -10.0 * (125 + 64) / 72, 1e-3);
    EXPECT_STREQ(p->frames[1].header.lines[0], "Vz");
}

TEST_F(XYPlotSimpleDemo, DirectDrawingEqualsGolden) {
    std::vector<std::string> e = env;
    e.push_back("TROVSCREENSHOT=" + dir + "/direct.png");
    int code = -1;
    const std::string out = run_argv({k_simple, "-d"}, e, &code);
    ASSERT_EQ(code, 0) << out;
    EXPECT_TRUE(
        png_equals_new_golden(dir + "/direct.png", kXYFixtures + "/xyplot_simple_direct.png"));
}

TEST_F(XYPlotSimpleDemo, Usage) {
    int code = -1;
    run_argv({k_simple}, env, &code);
    EXPECT_EQ(code, 2);
    run_argv({k_simple, dir + "/kein/ordner.kvl"}, env, &code);
    EXPECT_EQ(code, 1);
}

} // namespace
