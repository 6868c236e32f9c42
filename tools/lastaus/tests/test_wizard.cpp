// The wizard as a user works it, headless (TROVINPUT, TROVSCREENSHOT), with
// stand-ins of Teilwahl and Kraftwahl in a private EXEC: "weiter" stays
// inactive until a usable component is chosen, then phases 2 to 4, the text
// output typed into the file-name field, "fertigstellen".
#include "golden_png.h"
#include "plat/env.h"
#include "plat/process.h"
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace test_lastaus_wizard {

namespace fs = std::filesystem;

class LastausRun : public ::testing::Test {
  protected:
    TempDir t{"lastaus-run"};
    std::string exec = t / "exec", temp = t / "temp", dram = t / "dram", work = t / "work";
    void SetUp() override {
        for (const std::string& d : {exec, temp, dram, work}) fs::create_directories(d);
        for (const char* tool : {"Teilwahl", "Kraftwahl"})
            fs::create_symlink(std::string(TROV_TESTBIN_DIR) + "/fake_tool", exec + "/" + tool);
        trov_write_file(work + "/AAAB.EX2", "export");
        trov_write_file(t / "answer", "1 2 \xAETr\x84ger\xAF \xAETRAEGER\xAF \xAE\xAF \xAE" + work +
                                          "/AAAB\xAF \xAEHalle\xAF \xAE" "B\x81ro\xAF 0");
    }
    int run(const std::string& script, std::string* out) {
        trov_write_file(t / "in.txt", script);
        std::vector<std::string> env = {"EXEC=" + exec, "TEMP=" + temp, "DRAM=" + dram,
                                        "DATA=" + std::string(TROV_DATA_DIR), "HOME=" + t.path(),
                                        "TROVINPUT=" + (t / "in.txt"), "TROVREGISTRY=" + (t / "reg"),
                                        "TOOLTEST_ANSWER=" + (t / "answer"),
                                        "TOOLTEST_RESULT=" + std::string(TROV_KRAFTWAHL_FIXTURES) + "/single.res",
                                        "PATH=/usr/bin:/bin"};
        const std::string log = t / "out.txt";
        PLAT_SPAWN_OPTS o;
        o.env = &env;
        o.stop_pipe = false;
        o.output_file = log.c_str();
        PLAT_PROC p;
        if (plat_spawn({std::string(TROV_BIN_DIR) + "/Lastaus"}, &o, &p) != 0) return -100;
        int code = -1;
        if (plat_proc_wait_ms(&p, 60000, &code) != 1) plat_proc_terminate(&p);
        *out = trov_read_file(log);
        return code;
    }
    ::testing::AssertionResult golden(const std::string& shot) {
        return png_equals_new_golden(t / shot, std::string(TROV_LASTAUS_FIXTURES) + "/" + shot);
    }
};

// A text in script lines of 20 characters: the key ring holds fewer
// than a long path.
std::string typed(const std::string& text) {
    std::string lines;
    for (size_t i = 0; i < text.size(); i += 20) lines += "+100 text " + text.substr(i, 20) + "\n";
    return lines;
}

// Frame corners: the big button (303, 93), "weiter"/"fertigstellen"
// (310, 334), "abbrechen" (136, 334); phase 4: the output selector
// (200, 52) and its second entry (200, 84), the file-name field (100, 252),
// the start box (26, 284).
TEST_F(LastausRun, FromTheComponentToATextFile) {
    const std::string file = t / "export.txt";
    std::string out;
    const std::string script = "+500 move 310 334\n+200 click left 310 334\n"
                               "~300 screenshot " + (t / "phase1.png") + "\n"
                               "+300 move 303 93\n+200 click left 303 93\n"
                               "~300 screenshot " + (t / "phase2.png") + "\n"
                               "+300 move 310 334\n+200 click left 310 334\n"
                               "~300 move 303 93\n+200 click left 303 93\n"
                               "~300 move 200 52\n+200 click left 200 52\n"
                               "+300 move 200 84\n+200 click left 200 84\n"
                               "~300 move 26 284\n+200 click left 26 284\n"
                               "~300 screenshot " + (t / "phase4.png") + "\n"
                               "+300 move 100 252\n+200 click left 100 252\n"
                               + typed(file) + "+300 key Return\n"
                               "+300 move 310 334\n+200 click left 310 334\n";
    ASSERT_EQ(run(script, &out), 0) << out;
    EXPECT_TRUE(golden("phase1.png"));
    EXPECT_TRUE(golden("phase2.png"));
    EXPECT_TRUE(golden("phase4.png"));
    const std::string want = std::string(TROV_LASTAUS_FIXTURES) + "/wizard_export.txt";
    ASSERT_TRUE(fs::exists(file)) << out;
    if (!fs::exists(want) && std::getenv("TROVWRITEGOLDEN")) fs::copy_file(file, want);
    EXPECT_EQ(trov_read_file(file), trov_read_file(want));
    EXPECT_EQ(trov_read_file(temp + "/starts.txt"), "teilwahl 3\nkraftwahl " + work + "/AAAB.EX2 -1 63 0 255\n");
}

// "abbrechen" ends at once; without a usable component the forces
// selection is never reached.
TEST_F(LastausRun, CancelEndsWithoutWriting) {
    std::string out;
    ASSERT_EQ(run("+500 move 136 334\n+200 click left 136 334\n", &out), 0) << out;
    EXPECT_FALSE(fs::exists(temp + "/starts.txt"));
}

} // namespace test_lastaus_wizard
