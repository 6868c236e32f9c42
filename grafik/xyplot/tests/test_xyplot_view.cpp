// xyplot_view end to end on the headless display: the plot window against
// reviewed pictures, scrolled by a click on the vertical slider's arrow,
// and the block written back twice with -p.
#include "demo_run_util.h"
#include "golden_png.h"
#include "test_env_util.h"
#include "x11_demo_util.h"

#include "plat/clock.h"

#include "plat/png.h"

#include <string>
#include <vector>

namespace {

const std::string k_view = std::string(TROV_BIN_DIR) + "/xyplot_view";
const std::string k_fixtures = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures";

class XYPlotView : public DemoRunTest {
  protected:
    std::string view(const std::vector<std::string>& args, const std::string& script, int* code) {
        std::ofstream(dir + "/in.txt") << script;
        std::vector<std::string> e = env;
        e.push_back("TROVINPUT=" + dir + "/in.txt");
        std::vector<std::string> argv = {k_view};
        argv.insert(argv.end(), args.begin(), args.end());
        return run_argv(argv, e, code);
    }
};

TEST_F(XYPlotView, WindowAndVerticalScrollEqualGoldens) {
    // Two of the three rows at once, no horizontal slider; the down arrow of
    // the vertical slider moves one row on; "Ende" ends.
    const std::string script = "+800 screenshot " + dir + "/start.png\n+300 click left 778 505\n" +
                               "+300 screenshot " + dir + "/scrolled.png\n+300 click left 40 570\n";
    const Layout_Report layout(dir + "/layout.tsv");
    layout.into(env);
    int code = -1;
    const std::string out =
        view({k_fixtures + "/beam.kvl", "-r", "2", "-n", "2", "-o", "0x4"}, script, &code);
    ASSERT_EQ(code, 0) << out;
    EXPECT_NE(out.find("Bereit\nCode 99\n"), std::string::npos) << out;
    EXPECT_TRUE(png_equals_new_golden(dir + "/start.png", k_fixtures + "/xyplot_view_start.png"));
    EXPECT_TRUE(
        png_equals_new_golden(dir + "/scrolled.png", k_fixtures + "/xyplot_view_scrolled.png"));
    // Scrolling by rows left the parameter-axis band as it was.
    std::vector<uint32_t> a, b;
    int w = 0, h = 0;
    ASSERT_EQ(plat_png_read((dir + "/start.png").c_str(), a, &w, &h), 0);
    ASSERT_EQ(plat_png_read((dir + "/scrolled.png").c_str(), b, &w, &h), 0);
    for (int y = 515; y < 545; ++y)
        for (int x = 14; x < 770; ++x)
            ASSERT_EQ(a[size_t(y) * w + x], b[size_t(y) * w + x]) << x << "," << y;
    // The label column, drawn with the rows it belongs to, reads as one
    // text per label before and after scrolling.
    EXPECT_EQ(layout.findings("xyplot_view", ""), "");
}

TEST_F(XYPlotView, WrittenBackTwiceGivesTheSameText) {
    int code = -1;
    const std::string once = view({k_fixtures + "/beam.kvl", "-p"}, "", &code);
    ASSERT_EQ(code, 0) << once;
    ASSERT_NE(once.find("#SHOWXYPLOT"), std::string::npos);
    std::ofstream(dir + "/once.kvl") << "Kommentar\n" << once;
    const std::string twice = view({dir + "/once.kvl", "-p"}, "", &code);
    ASSERT_EQ(code, 0) << twice;
    EXPECT_EQ(twice, once);
}

TEST_F(XYPlotView, ListsWithoutAPlot) {
    int code = -1;
    std::ofstream(dir + "/table.kvl") << "#SHOWTABLE\n1 2\n";
    const std::string out = view({dir + "/table.kvl", "-p"}, "", &code);
    EXPECT_EQ(code, 1);
    EXPECT_NE(out.find("kein lesbares XY-Diagramm"), std::string::npos) << out;
    std::ofstream(dir + "/broken.kvl") << "#SHOWXYPLOT\n0 0 0\n0 1 1 1\n3 0 1\n 1 0 2\n";
    EXPECT_EQ((view({dir + "/broken.kvl", "-p"}, "", &code), code), 1);
    EXPECT_EQ((view({dir + "/fehlt.kvl"}, "", &code), code), 1);
    EXPECT_EQ((view({"-x"}, "", &code), code), 2);
}

// The horizontal slider's right arrow with both sliders present: one
// column on.
const char* const k_right_arrow[2] = {"762", "538"};

TEST_F(XYPlotView, HorizontalScrollEqualsGolden) {
    const std::string script = std::string("+800 click left ") + k_right_arrow[0] + " " +
                               k_right_arrow[1] + "\n+300 screenshot " + dir +
                               "/hscrolled.png\n+300 click left 40 570\n";
    int code = -1;
    const std::string out = view({k_fixtures + "/beam.kvl", "-r", "2", "-n", "2"}, script, &code);
    ASSERT_EQ(code, 0) << out;
    EXPECT_TRUE(
        png_equals_new_golden(dir + "/hscrolled.png", k_fixtures + "/xyplot_view_hscrolled.png"));
}

// Under Xvfb: the same click typed with xdotool gives the same picture on
// the X11 screen.
TEST_F(XYPlotView, X11ScreenAfterAClickEqualsTheHeadlessGolden) {
    X11Demo x11;
    const std::string why_not = x11.start(env, dir);
    if (!why_not.empty()) GTEST_SKIP() << why_not;
    const std::string out_file = dir + "/x11.txt";
    const char* const title = "^QVE - XY-Diagramm$";
    // Mapped and its first exposures answered before the click.
    X11Program demo;
    ASSERT_NO_FATAL_FAILURE(
        x11_start_program(x11, demo, {k_view, k_fixtures + "/beam.kvl", "-r", "2", "-n", "2"}, out_file, title));
    ASSERT_NE(XvfbServer::wait_for_text(out_file, "Bereit\n", 10000).find("Bereit"), std::string::npos);
    X11Demo::Frame& f = demo.f;
    ASSERT_EQ(f.width, 800);
    ASSERT_EQ(f.height, 600);
    ASSERT_EQ(
        x11.act(f, title,
                {"mousemove", "--window", "WIN", k_right_arrow[0], k_right_arrow[1], "click", "1"}),
        0);
    ASSERT_TRUE(x11.drawn(demo.pid));
    ASSERT_TRUE(x11.grab(f, dir + "/root.png"));
    int code = -1;
    ASSERT_TRUE(x11.end_with_click(&demo, f, title, "40", "570", &code));
    EXPECT_EQ(code, 0);
    EXPECT_NE(slurp(out_file).find("Code 99\n"), std::string::npos);
    EXPECT_TRUE(png_equals_golden(dir + "/root.png", k_fixtures + "/xyplot_view_hscrolled.png"));
}

} // namespace
