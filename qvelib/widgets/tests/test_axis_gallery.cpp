// axis_gallery end to end: the panels of Draw_Axis and the rulers with the
// marks left by its scripted mouse moves, against a reviewed picture.
#include "demo_run_util.h"
#include "golden_png.h"

#include <string>

namespace {

class AxisGallery : public DemoRunTest {};

TEST_F(AxisGallery, PanelsAndRulerMarksEqualGolden) {
    std::vector<std::string> e = env;
    e.push_back("TROVSCREENSHOT=" + dir + "/axes.png");
    int code = -1;
    const std::string out = run_argv({std::string(TROV_BIN_DIR) + "/axis_gallery"}, e, &code);
    ASSERT_EQ(code, 0) << out;
    // The same position twice changes nothing; a move into a band erases.
    EXPECT_EQ(out, "Maus 300 500: Marken bewegt\nMaus 300 500: unveraendert\n"
                   "Maus 520 600: Marken bewegt\nMaus 45 600: Marken bewegt\n"
                   "Maus 700 650: Marken bewegt\n");
    EXPECT_TRUE(png_equals_new_golden(dir + "/axes.png", std::string(TROV_TEST_SOURCE_DIR) +
                                                             "/fixtures/axis_gallery.png"));
}

} // namespace
