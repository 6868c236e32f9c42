// The finite-element demo against its reviewed golden picture, pixel for
// pixel (decoded): triangles, bands of all four modes, contour lines, grids,
// edges and dots under a quarter turn with a mirror, with stroke and raster
// labels.
#include <gtest/gtest.h>

#include "plat/env.h"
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
    char tmpl[] = "/tmp/fe-demo-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl, shot = dir + "/fe.png";
    ASSERT_EQ(run_fe_demo(shot), 0);
    std::vector<uint32_t> got, want;
    int gw = 0, gh = 0, ww = 0, wh = 0;
    ASSERT_EQ(plat_png_read(shot.c_str(), got, &gw, &gh), 0);
    unlink(shot.c_str());
    rmdir(dir.c_str());
    const std::string golden = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/fe/fe_demo.png";
    ASSERT_EQ(plat_png_read(golden.c_str(), want, &ww, &wh), 0);
    ASSERT_EQ(gw, ww);
    ASSERT_EQ(gh, wh);
    size_t diff = 0, first = 0;
    for (size_t i = 0; i < got.size(); ++i)
        if ((got[i] & 0xFFFFFF) != (want[i] & 0xFFFFFF) && diff++ == 0) first = i;
    EXPECT_EQ(diff, 0u) << "first difference at " << first % size_t(gw) << ","
                        << first / size_t(gw);
}
