// The finite-element demo against its reviewed golden picture, pixel for
// pixel (decoded): triangles, bands of all four modes, contour lines, grids,
// edges and dots under a quarter turn with a mirror, with stroke and raster
// labels.
#include <gtest/gtest.h>

#include "plat/env.h"
#include "golden_png.h"
#include "trov_test_dir.h"
#include "plat/png.h"
#include "plat/process.h"

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

int run_fe_demo(const std::string& screenshot) {
    std::vector<std::string> env;
    for (const std::string& e : plat_env_native()) {
        std::string name = e.substr(0, e.find('='));
        if (name == "TROVSCREENSHOT" || name == "TROVMONITORS" || name == "TROVTHEME" ||
            name == "TROVDISPLAY")
            continue;
        env.push_back(e);
    }
    env.push_back("TROVDISPLAY=headless");
    env.push_back("TROVMONITORS=1024x768+0+0");
    env.push_back("TROVSCREENSHOT=" + screenshot);
    std::vector<std::string> argv = {std::string(TROV_BIN_DIR) + "/fe_demo"};
    PLAT_SPAWN_OPTS opts;
    opts.env = &env;
    PLAT_PROC proc;
    if (plat_spawn(argv, &opts, &proc) != 0) return -1;
    return plat_proc_wait(&proc);
}

} // namespace

TEST(FeDemo, PictureEqualsGolden) {
    TempDir dir("fe-demo-test");
    const std::string shot = dir / "fe.png";
    ASSERT_EQ(run_fe_demo(shot), 0);
    EXPECT_TRUE(png_equals_golden(shot, std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/fe/fe_demo.png"));
}
