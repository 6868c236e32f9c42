// Lastaus once under a private Xvfb, worked with xdotool as a user would:
// the component chosen (a stand-in Teilwahl), "weiter", the forces selection
// (a stand-in Kraftwahl), the XML output chosen, the file name typed,
// "fertigstellen"; phase 4 kept as a golden screenshot, the file equal to
// its golden.
#include "demo_run_util.h"
#include "golden_png.h"
#include "x11_demo_util.h"

#include "plat/process.h"
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace test_lastaus_x11 {

namespace fs = std::filesystem;

class LastausX11 : public DemoRunTest {};

TEST_F(LastausX11, FromTheComponentToAnXmlFile) {
    X11Demo x11;
    const std::string why_not = x11.start(env, dir);
    if (!why_not.empty()) GTEST_SKIP() << why_not;
    const std::string exec = dir + "/exec", temp = dir + "/temp", work = dir + "/work";
    for (const std::string& d : {exec, work, dir + "/dram"}) fs::create_directories(d);
    for (const char* tool : {"Teilwahl", "Kraftwahl"})
        fs::create_symlink(std::string(TROV_TESTBIN_DIR) + "/fake_tool", exec + "/" + tool);
    trov_write_file(work + "/AAAB.EX2", "export");
    trov_write_file(dir + "/answer", "1 2 \xAETr\x84ger\xAF \xAETRAEGER\xAF \xAE\xAF \xAE" + work +
                                         "/AAAB\xAF \xAEHalle\xAF \xAE" "B\x81ro\xAF 0");
    for (const std::string& v : {"EXEC=" + exec, "DRAM=" + dir + "/dram", "DATA=" + std::string(TROV_DATA_DIR),
                                 "HOME=" + dir, "TOOLTEST_ANSWER=" + dir + "/answer",
                                 "TOOLTEST_RESULT=" + std::string(TROV_KRAFTWAHL_FIXTURES) + "/single.res"})
        x11.xenv.push_back(v);

    const std::string out_file = dir + "/lastaus.txt";
    const char* const title = "^QVE - Schnittgr";
    X11Program run;
    ASSERT_NO_FATAL_FAILURE(x11_start_program(x11, run, {std::string(TROV_BIN_DIR) + "/Lastaus"}, out_file, title));
    X11Demo::Frame& f = run.f;
    auto click = [&](int x, int y) {
        std::string s;
        EXPECT_EQ(x11.act(f, title, {"mousemove", "--window", "WIN", std::to_string(x), std::to_string(y), "click", "1"},
                          &s),
                  0)
            << s;
        ASSERT_TRUE(x11.settle(run.pid));
    };
    click(303, 93);  // "Bauteil auswählen"
    click(310, 334); // "weiter"
    click(303, 93);  // "Schnittgrößen auswählen"
    // The stand-in's frame came and went: phase 4.
    for (int i = 0; i < 100 && !fs::exists(temp + "/Kraftwahl.res"); ++i) x11.settle(run.pid, 200);
    ASSERT_TRUE(x11.settle(run.pid));
    ASSERT_TRUE(fs::exists(temp + "/Kraftwahl.res")) << trov_read_file(temp + "/starts.txt") << trov_read_file(out_file);
    click(200, 52); // the output selector
    click(200, 97); // "in XML-Datei schreiben"
    click(26, 284); // do not open the file afterwards
    ASSERT_TRUE(x11.drawn(run.pid));
    ASSERT_TRUE(x11.grab(f, dir + "/phase4.png"));
    EXPECT_TRUE(png_equals_new_golden(dir + "/phase4.png", std::string(TROV_LASTAUS_FIXTURES) + "/x11_phase4.png"));
    click(20, 252); // the file-name field
    const std::string file = work + "/export.xml";
    std::string s;
    EXPECT_EQ(x11.act(f, title, {"type", "--window", "WIN", "--delay", "20", file}, &s), 0) << s;
    EXPECT_EQ(x11.act(f, title, {"key", "--window", "WIN", "Return"}, &s), 0) << s;
    ASSERT_TRUE(x11.settle(run.pid));
    click(310, 334); // "fertigstellen"
    int code = -1;
    for (int i = 0; i < 60 && !run.ended; ++i)
        if (plat_proc_wait_ms(&run, 500, &code) == 1) break;
    ASSERT_TRUE(run.ended) << trov_read_file(out_file);
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(fs::exists(file)) << trov_read_file(out_file);
    const std::string want = std::string(TROV_LASTAUS_FIXTURES) + "/x11_export.xml";
    if (!fs::exists(want) && std::getenv("TROVWRITEGOLDEN")) fs::copy_file(file, want);
    EXPECT_EQ(trov_read_file(file), trov_read_file(want));
}

} // namespace test_lastaus_x11
