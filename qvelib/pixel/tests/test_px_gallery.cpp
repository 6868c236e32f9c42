// The gallery program against its reviewed golden files: the picture pixel
// for pixel (decoded), the palette listing byte for byte.
#include <gtest/gtest.h>

#include "plat/env.h"
#include "golden_png.h"
#include "trov_test_dir.h"
#include "plat/png.h"
#include "plat/process.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Runs pxgallery with a fixed display set-up; the exit code.
int run_gallery(const std::vector<std::string>& args, const std::string& screenshot) {
    std::vector<std::string> env;
    // Variables of the caller that would change the picture are dropped, so the goldens do not
    // depend on the shell that runs the tests. An entry without '=' counts as a name as a whole.
    for (const std::string& e : plat_env_native()) {
        std::string name = e.substr(0, e.find('='));
        if (name == "TROVSCREENSHOT" || name == "TROVMONITORS" || name == "TROVTHEME" ||
            name == "TROVDISPLAY")
            continue;
        env.push_back(e);
    }
    env.push_back("TROVDISPLAY=headless");
    env.push_back("TROVMONITORS=1024x768+0+0");
    // With an empty path the variable stays unset, as the palette run wants it.
    if (!screenshot.empty()) env.push_back("TROVSCREENSHOT=" + screenshot);
    std::vector<std::string> argv = {std::string(TROV_BIN_DIR) + "/pxgallery"};
    argv.insert(argv.end(), args.begin(), args.end());
    PLAT_SPAWN_OPTS opts;
    opts.env = &env;
    PLAT_PROC proc;
    // A failed start gives -1, which the callers' check for 0 turns into a test failure.
    if (plat_spawn(argv, &opts, &proc) != 0) return -1;
    return plat_proc_wait(&proc);
}

class PxGallery : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the six X's, so this must be a writable array, not a
        // pointer to a literal.
        char tmpl[] = "/tmp/pxgallery-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        std::vector<std::string> argv = {"/bin/rm", "-rf", dir};
        PLAT_PROC p;
        if (plat_spawn(argv, nullptr, &p) == 0) plat_proc_wait(&p);
    }
    std::string dir;
    const std::string fixtures = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/px";
};

TEST_F(PxGallery, PictureEqualsGolden) {
    std::string shot = dir + "/gallery.png";
    // Fatal on failure, since without a finished run there is no picture to compare.
    ASSERT_EQ(run_gallery({}, shot), 0);
    EXPECT_TRUE(png_equals_golden(shot, (fixtures + "/gallery.png")));
}

TEST_F(PxGallery, PaletteListingEqualsGolden) {
    std::string out = dir + "/palette.txt";
    ASSERT_EQ(run_gallery({"--palette", out}, ""), 0);
    EXPECT_EQ(trov_read_file(out), trov_read_file(fixtures + "/palette.txt"));
}

TEST_F(PxGallery, ScreenshotThatCannotBeWrittenIsReported) {
    // The parent folders do not exist under the fresh directory, so the picture has nowhere to go.
    std::string shot = dir + "/no/such/folder/gallery.png";
    std::string log = dir + "/stderr.txt";
    std::vector<std::string> env = plat_env_native();
    env.push_back("TROVDISPLAY=headless");
    env.push_back("TROVSCREENSHOT=" + shot);
    std::vector<std::string> argv = {std::string(TROV_BIN_DIR) + "/pxgallery"};
    PLAT_SPAWN_OPTS opts;
    opts.env = &env;
    // The log lies directly in the test's directory, which exists, so the message can be read back
    // after the program ends.
    opts.output_file = log.c_str();
    PLAT_PROC proc;
    ASSERT_EQ(plat_spawn(argv, &opts, &proc), 0);
    // A lost screenshot does not change the exit code; only the printed text tells of it.
    EXPECT_EQ(plat_proc_wait(&proc), 0);
    std::string text = trov_read_file(log);
    // The message must name the full path as given, and below also the reason, the missing folder.
    EXPECT_NE(text.find("Bildschirmfoto " + shot), std::string::npos) << text;
    EXPECT_NE(text.find("Ordner nicht vorhanden"), std::string::npos) << text;
}

} // namespace
