// Zeilwerk once under a private Xvfb, driven with xdotool: a job for a copy
// of a demo history and a title with '~'; a line typed, two lines marked
// (Alt+L twice) and copied (Alt+Z), a word replaced throughout through F1's
// sheet, the window kept as a picture, then F3. The file holds the expected
// bytes, the exit code is 0 and the frame's placement stands in the
// registry.
#include "golden_png.h"
#include "x11_demo_util.h"

#include "plat/text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class ZeilwerkX11 : public DemoRunTest {};

TEST_F(ZeilwerkX11, TypeMarkCopyReplaceAndSave) {
    X11Demo x11;
    const std::string why_not = x11.start(env, dir);
    if (!why_not.empty()) GTEST_SKIP() << why_not;
    x11.xenv.push_back("DATA=" + std::string(TROV_DATA_OUT) + "/DATA");

    const std::string work = dir + "/work";
    fs::create_directory(work);
    const std::string demo = std::string(TROV_TEST_SOURCE_DIR) + "/../../../data/demo/PROJEKT/AAAA/AAAA.HIS";
    ASSERT_TRUE(fs::copy_file(demo, work + "/AAAA.HIS"));
    ASSERT_EQ(slurp(work + "/AAAA.HIS"), "Di 05.03.2024 (08:30) - Bauteil angelegt\n"
                                         "Di 05.03.2024 (10:15) - Berechnung (Ergebnis 2)\n");
    std::ofstream(dir + "/temp/#EDIT.JOB") << "AAAA.HIS\n22 76 15 140\n";

    const std::string out_file = dir + "/zeilwerk.txt";
    // The title with blanks in place of '~'.
    const char* const title = "^QVE-Editor \\[Geschichte des Bauteils\\]$";
    X11Program run;
    ASSERT_NO_FATAL_FAILURE(x11_start_program(x11, run,
                                              {std::string(TROV_BIN_DIR) + "/Zeilwerk", "Geschichte~des~Bauteils"},
                                              out_file, title, nullptr, work.c_str()));
    X11Demo::Frame& f = run.f;
    std::string said;
    ASSERT_EQ(x11.act(f, title, {"windowfocus", "--sync", "WIN"}, &said), 0) << said;

    // Each step once the editor is at rest, as a user waits to see what a
    // key did.
    auto step = [&](std::vector<std::string> args) {
        std::string s;
        EXPECT_EQ(x11.act(f, title, args, &s), 0) << s;
        ASSERT_TRUE(x11.settle(run.pid));
    };
    // A click in the first line, a new line after it.
    step({"mousemove", "--window", "WIN", "60", "43"});
    step({"click", "1"});
    step({"key", "End", "Return"});
    step({"type", "Neue Zeile"});
    // The first two lines marked and copied behind the block.
    step({"key", "Up", "alt+l", "Down", "alt+l"});
    step({"key", "alt+z"});
    // F1: the search text goes into its field at once; the replacement
    // field and "global" take a click to end the field before and one to
    // act (the sheet lies in the middle of the 641 x 413 frame).
    step({"key", "F1"});
    step({"type", "Berechnung"});
    step({"mousemove", "--window", "WIN", "280", "183"});
    step({"click", "1"});
    step({"click", "1"});
    step({"type", "Nachweis"});
    step({"mousemove", "--window", "WIN", "200", "266"});
    step({"click", "1"});
    step({"click", "1"});
    step({"mousemove", "--window", "WIN", "477", "306"});
    step({"click", "1"});
    // The pointer off the buttons for the picture.
    step({"mousemove", "--window", "WIN", "500", "300"});
    ASSERT_TRUE(x11.drawn(run.pid));
    ASSERT_TRUE(x11.grab(f, dir + "/before_save.png"));
    EXPECT_TRUE(png_equals_new_golden(dir + "/before_save.png",
                                      std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/x11_before_save.png"));

    int code = -1;
    ASSERT_TRUE(x11.end_with_key(&run, "F3", &code)) << slurp(out_file);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(slurp(work + "/AAAA.HIS"), "Di 05.03.2024 (08:30) - Bauteil angelegt\n"
                                         "Neue Zeile\n"
                                         "Di 05.03.2024 (08:30) - Bauteil angelegt\n"
                                         "Neue Zeile\n"
                                         "Di 05.03.2024 (10:15) - Nachweis (Ergebnis 2)\n");
    EXPECT_NE(reg_value("ZEILEDSize"), "");
}

} // namespace
