// infotext_demo end to end on the headless display: the rows written while
// scrolling automatically end at the bottom of the window, and afterwards
// the wheel and the slider scroll back.
#include "demo_run_util.h"

#include "plat/png.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::string k_demo = std::string(TROV_BIN_DIR) + "/infotext_demo";

class InfoTextDemo : public DemoRunTest {
protected:
    // The top byte of each pixel is cleared, so two shots compare by their low 24 bits alone. A
    // picture that can't be read fails the test under its name but doesn't stop it.
    std::vector<uint32_t> shot(const std::string& name) {
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        EXPECT_EQ(plat_png_read((dir + "/" + name).c_str(), px, &w, &h), 0) << name;
        for (uint32_t& p : px) p &= 0xFFFFFF;
        return px;
    }
};

TEST_F(InfoTextDemo, WrittenWhileScrollingThenScrolledBack) {
    // The pictures go to the fixture's directory under the names shot() opens after the run. The
    // drag is a press at y 300, a move to y 100 and a release there, 200 pixels upwards at x 610.
    std::ofstream(dir + "/in.txt") << "+1500 screenshot " << dir << "/end.png\n"
                                   << "+300 wheel 120 300 200\n"
                                   << "+300 screenshot " << dir << "/wheel.png\n"
                                   << "+300 press left 610 300\n"
                                   << "+300 move 610 100\n"
                                   << "+300 release left 610 100\n"
                                   << "+300 screenshot " << dir << "/top.png\n"
                                   << "+300 click left 40 510\n";
    std::vector<std::string> e = env;
    e.push_back("TROVINPUT=" + dir + "/in.txt");
    e.push_back(std::string("DATA=") + TROV_DATA_DIR);
    int code = 0;
    std::string out = run_argv({k_demo, "60"}, e, &code);
    ASSERT_EQ(code, 0) << out;
    EXPECT_NE(out.find("Zeilen 62\nBereit\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Code 99\n"), std::string::npos) << out;
    std::vector<uint32_t> end = shot("end.png"), wheel = shot("wheel.png"), top = shot("top.png");
    // Sizes come first: vectors of different lengths are unequal anyway, so the checks below would
    // pass without any scrolling.
    ASSERT_EQ(end.size(), wheel.size());
    ASSERT_EQ(end.size(), top.size());
    EXPECT_NE(end, wheel) << "the wheel scrolls once the scrolling has ended";
    EXPECT_NE(wheel, top) << "the slider's thumb dragged to the top";
}

} // namespace
