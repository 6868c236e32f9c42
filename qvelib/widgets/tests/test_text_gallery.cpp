// The text gallery program against its reviewed picture: built-in and screen
// fonts, four directions, box alignments and kerned pairs in one screenshot.
#include "test_bff_util.h"
#include "golden_png.h"

#include "plat/env.h"
#include "plat/png.h"
#include "plat/process.h"

#include <gtest/gtest.h>

namespace {

#ifdef TROV_SCREEN_FONTS
// Runs the gallery as a separate process without a display and compares its screenshot with the
// stored picture. The macro that enables the test is also the program's argument.
TEST(TextGallery, PictureEqualsGolden) {
    TempDir dir;
    std::string shot = dir / "text.png";
    std::vector<std::string> env;
    for (const std::string& e : plat_env_native()) {
        std::string name = e.substr(0, e.find('='));
        // These variables are left out so that the caller's settings cannot change the picture,
        // and so that the three set below do not appear twice.
        if (name == "TROVSCREENSHOT" || name == "TROVMONITORS" || name == "TROVTHEME" ||
            name == "TROVDISPLAY" || name == "DATA")
            continue;
        env.push_back(e);
    }
    env.push_back("TROVDISPLAY=headless");
    env.push_back("TROVMONITORS=1024x768+0+0");
    env.push_back("TROVSCREENSHOT=" + shot);
    std::vector<std::string> argv = {std::string(TROV_BIN_DIR) + "/text_gallery", TROV_SCREEN_FONTS};
    PLAT_SPAWN_OPTS opts;
    opts.env = &env;
    PLAT_PROC proc;
    ASSERT_EQ(plat_spawn(argv, &opts, &proc), 0);
    // The screenshot is compared after the program has ended with status 0.
    ASSERT_EQ(plat_proc_wait(&proc), 0);
    std::string golden = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/fonts/text_gallery.png";
    EXPECT_TRUE(png_equals_new_golden(shot, golden));
}
#endif

} // namespace
