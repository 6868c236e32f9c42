// The wizard as a user works it, headless (TROVINPUT, TROVSCREENSHOT), with
// stand-ins of Teilwahl and Kraftwahl in a private EXEC: "weiter" stays
// inactive until a usable component is chosen, then phases 2 to 4, the text
// output typed into the file-name field, "fertigstellen".
#include "golden_png.h"
#include "qveframe.h"
#include "plat/clock.h"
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
        // The frames of this test's programs are found where its own are.
        std::string runtime;
        if (plat_env_get("XDG_RUNTIME_DIR", runtime)) env.push_back("XDG_RUNTIME_DIR=" + runtime);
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

// "weiter" in phase 3 reaches phase 4 without a selection, where
// "fertigstellen" stays inactive; back in phase 3 each selection adds a
// block: the page counts the rows of both blocks, the text file holds both.
TEST_F(LastausRun, TwoSelectionsGiveTwoBlocks) {
    const std::string file = t / "zwei.txt";
    std::string out;
    const std::string back = "~300 move 22 334\n+200 click left 22 334\n";
    const std::string big = "~300 move 303 93\n+200 click left 303 93\n";
    const std::string next = "~300 move 310 334\n+200 click left 310 334\n";
    const std::string script = "+500 move 303 93\n+200 click left 303 93\n" + next + next +
                               // phase 4 without rows: "fertigstellen" does nothing
                               next + back + big + back + big +
                               "~300 move 200 52\n+200 click left 200 52\n"
                               "+300 move 200 84\n+200 click left 200 84\n"
                               "~300 move 26 284\n+200 click left 26 284\n"
                               "~300 screenshot " + (t / "phase4_zwei.png") + "\n"
                               "+300 move 100 252\n+200 click left 100 252\n" +
                               typed(file) + "+300 key Return\n" + next;
    ASSERT_EQ(run(script, &out), 0) << out;
    EXPECT_TRUE(golden("phase4_zwei.png"));
    const std::string text = trov_read_file(file);
    size_t blocks = 0;
    for (size_t at = 0; (at = text.find("aus QVE-Bauteil", at)) != std::string::npos; ++at) ++blocks;
    EXPECT_EQ(blocks, 2u) << text;
    EXPECT_EQ(trov_read_file(temp + "/starts.txt"), "teilwahl 3\nkraftwahl " + work + "/AAAB.EX2 -1 63 0 255\n" +
                                                        "kraftwahl " + work + "/AAAB.EX2 -1 63 0 255\n");
}

// While a selection window is open (a stand-in holding its frame) the big
// button of phase 3 says so and starts nothing.
TEST_F(LastausRun, ARunningSelectionIsNotStartedTwice) {
    std::vector<std::string> env = {"EXEC=" + exec, "TEMP=" + temp, "HOME=" + t.path(),
                                    "TROVREGISTRY=" + (t / "reg"), "TOOLTEST_HOLD_MS=20000", "PATH=/usr/bin:/bin"};
    std::string runtime;
    if (plat_env_get("XDG_RUNTIME_DIR", runtime)) env.push_back("XDG_RUNTIME_DIR=" + runtime);
    PLAT_SPAWN_OPTS o;
    o.env = &env;
    o.stop_pipe = false;
    PLAT_PROC running;
    ASSERT_EQ(plat_spawn({exec + "/Kraftwahl", "offen"}, &o, &running), 0);
    struct Ender {
        PLAT_PROC* p;
        ~Ender() {
            if (p->pid > 0 && !p->ended) plat_proc_terminate(p, 200);
        }
    } ender{&running};
    const char* title = "QVE - Schnittgr\x94\xE1" "enauswahl";
    for (int i = 0; i < 250 && !FindQVEWindow(title, 26); ++i) plat_sleep_ms(20);
    ASSERT_NE(FindQVEWindow(title, 26), 0u);
    std::string out;
    ASSERT_EQ(run("+500 move 303 93\n+200 click left 303 93\n~300 move 310 334\n+200 click left 310 334\n"
                  "~300 move 303 93\n+200 click left 303 93\n~500 screenshot " + (t / "kraftwahl_aktiv.png") +
                      "\n+300 key Return\n~300 move 136 334\n+200 click left 136 334\n",
                  &out),
              0)
        << out;
    EXPECT_TRUE(golden("kraftwahl_aktiv.png"));
    EXPECT_EQ(trov_read_file(temp + "/starts.txt"), "kraftwahl offen\nteilwahl 3\n");
}

// "abbrechen" ends at once; without a usable component the forces
// selection is never reached.
TEST_F(LastausRun, CancelEndsWithoutWriting) {
    std::string out;
    ASSERT_EQ(run("+500 move 136 334\n+200 click left 136 334\n", &out), 0) << out;
    EXPECT_FALSE(fs::exists(temp + "/starts.txt"));
}

} // namespace test_lastaus_wizard
