// The component from the chooser and the forces selection, with stand-ins
// of Teilwahl and Kraftwahl in a private EXEC: usable or not, an external
// component's AAAA.EX2 extracted and removed again, the result as a block,
// no block for a cancelled selection (an old result file is gone first),
// a selection program whose window never shows.
#include "lastaus.h"

#include "kraftwahl.h"

#include "qvefont.h"
#include "qvegraf.h"
#include "qveproc.h"
#include "qvepx.h"
#include "qvescreen.h"

#include "plat/clock.h"
#include "plat/env.h"
#include "plat/process.h"
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace test_lastaus_selection {

namespace fs = std::filesystem;

struct SetEnv {
    const char* name;
    std::string old;
    bool had;
    SetEnv(const char* n, const std::string& value) : name(n) {
        had = plat_env_get(n, old);
        plat_env_set(n, value.c_str());
    }
    ~SetEnv() { plat_env_set(name, had ? old.c_str() : nullptr); }
};

// Members are initialised in the order of declaration, so t has to stay ahead of the paths built
// from it.
class LastausSelection : public ::testing::Test {
  protected:
    TempDir t{"lastaus-sel"};
    std::string exec = t / "exec", temp = t / "temp", work = t / "work";
    void SetUp() override {
        for (const std::string& d : {exec, temp, work}) fs::create_directories(d);
        // Both tool names link to the same program, fake_tool; the log nevertheless lists its
        // starts as teilwahl and kraftwahl.
        for (const char* tool : {"Teilwahl", "Kraftwahl"})
            fs::create_symlink(std::string(TROV_TESTBIN_DIR) + "/fake_tool", exec + "/" + tool);
        ASSERT_EQ(pxGmd(8), 0);
        Init_RFont();
        ASSERT_EQ(Init_Screen_Rectangle((t / "#00500001").c_str()), 0);
        // Both globals outlive a test. Without the reset, blocks, flags or a usable component of
        // an earlier test would change the counts expected here.
        WIZARD = WIZARD_STATE{};
        COMPONENT = EXPORT_COMPONENT{};
    }
    // Child processes are ended before the screen rectangle is given up.
    void TearDown() override {
        TerminateAllQVEProcesses();
        Exit_Screen_Rectangle();
    }
    // The chooser's answer for a component at `path` (without extension).
    void answer(const std::string& name, const std::string& path, const std::string& archive = "") {
        // The bytes AE and AF enclose each text. In order they become name, type, an unused third
        // text, path, folder and desk; a 1 and the archive follow for an external component,
        // otherwise a 0. The literal is split before B\x81ro because B is a hexadecimal digit and
        // would be read as part of \xAE.
        std::string s = "1 2 \xAE" + name + "\xAF \xAETRAEGER\xAF \xAE\xAF \xAE" + path + "\xAF \xAEHalle\xAF \xAE" "B\x81ro\xAF " +
                        (archive.empty() ? "0" : "1 \xAE" + archive + "\xAF");
        trov_write_file(t / "answer", s);
    }
    // The log grows over the whole test, so a comparison covers every start so far and not just
    // the last one.
    std::string starts() { return trov_read_file(temp + "/starts.txt"); }
};

TEST_F(LastausSelection, AComponentWithAndWithoutExportFile) {
    SetEnv e1("EXEC", exec), e2("TEMP", temp), e3("TOOLTEST_ANSWER", t / "answer");
    // Only AAAB has an export file. The component at AAAC is therefore chosen but not usable.
    trov_write_file(work + "/AAAB.EX2", "export");
    answer("Ohne", work + "/AAAC");
    EXPECT_EQ(Choose_Export_Component(), 0);
    EXPECT_TRUE(COMPONENT.chosen);
    EXPECT_FALSE(COMPONENT.usable);
    answer("Tr\x84ger", work + "/AAAB");
    EXPECT_EQ(Choose_Export_Component(), 1);
    EXPECT_EQ(COMPONENT.name, "Tr\x84ger");
    EXPECT_EQ(COMPONENT.folder, "Halle");
    EXPECT_EQ(COMPONENT.desk, "B\x81ro");
    // The 3 is the mode that Choose_Export_Component hands to the chooser.
    EXPECT_EQ(starts(), "teilwahl 3\nteilwahl 3\n");
    // A cancelled choice keeps the component.
    fs::remove(t / "answer");
    // The result is 1 although nothing new was chosen, because it reports whether the component
    // kept from before is usable.
    EXPECT_EQ(Choose_Export_Component(), 1);
    EXPECT_EQ(COMPONENT.name, "Tr\x84ger");
}

TEST_F(LastausSelection, TheResultBecomesABlockAndAnOldOneNeverComesBack) {
    SetEnv e1("EXEC", exec), e2("TEMP", temp), e3("TOOLTEST_ANSWER", t / "answer");
    trov_write_file(work + "/AAAB.EX2", "export");
    answer("Tr\x84ger", work + "/AAAB");
    ASSERT_EQ(Choose_Export_Component(), 1);
    // Two flags are set, so Add_Export_Block copies two values of a row. The sum 33 appears again
    // in the block and in the arguments of the selection, and values[2] stays 0.
    WIZARD.flags = 1 | 32;
    WIZARD.kind = 1;
    {
        // The inner scope removes TOOLTEST_RESULT again at its end, so the second selection below
        // finds no result to deliver and acts as a cancelled one.
        SetEnv e4("TOOLTEST_RESULT", std::string(TROV_KRAFTWAHL_FIXTURES) + "/single.res");
        EXPECT_EQ(Select_Internal_Forces(), 1);
    }
    ASSERT_EQ(WIZARD.blocks.size(), 1u);
    const EXPORT_BLOCK& b = WIZARD.blocks[0];
    EXPECT_EQ(b.flags, 33);
    EXPECT_EQ(b.kind, 1);
    EXPECT_EQ(b.component, "Tr\x84ger");
    ASSERT_EQ(b.rows.size(), 2u);
    EXPECT_FLOAT_EQ(b.rows[0].values[0], 10.0f);
    EXPECT_FLOAT_EQ(b.rows[0].values[1], -3.0f);
    EXPECT_FLOAT_EQ(b.rows[0].values[2], 0.0f);
    // The first two texts of a result row become row_text and the next five info, so row_text[1]
    // is text 1 and info[0] is text 2.
    EXPECT_EQ(b.rows[1].row_text[1], "LK 1");
    EXPECT_EQ(b.rows[0].info[0], "Schnitt 1: Stab 1 bei s = 0.00 m");
    EXPECT_EQ(b.rows[1].info[1], "");
    EXPECT_NE(starts().find("kraftwahl " + work + "/AAAB.EX2 -1 33 1 255\n"), std::string::npos) << starts();
    // The result file stays after the run; a cancelled selection (no new
    // file) must not read it again as a block.
    ASSERT_TRUE(fs::exists(temp + "/Kraftwahl.res"));
    EXPECT_EQ(Select_Internal_Forces(), 0);
    EXPECT_EQ(WIZARD.blocks.size(), 1u);
    // No component flag: nothing is started.
    WIZARD.flags = 0;
    const std::string before = starts();
    // Comparing the log before and after shows that the call returned before it started the tool;
    // the result 0 alone would not tell this from a cancelled selection.
    EXPECT_EQ(Select_Internal_Forces(), 0);
    EXPECT_EQ(starts(), before);
}

TEST_F(LastausSelection, AWindowThatNeverShowsIsWaitedForThreeSeconds) {
    SetEnv e1("EXEC", exec), e2("TEMP", temp), e3("TOOLTEST_ANSWER", t / "answer");
    trov_write_file(work + "/AAAB.EX2", "export");
    answer("Tr\x84ger", work + "/AAAB");
    ASSERT_EQ(Choose_Export_Component(), 1);
    // The substitute still delivers a result here, so the selection has to succeed after the wait.
    SetEnv e4("TOOLTEST_RESULT", std::string(TROV_KRAFTWAHL_FIXTURES) + "/single.res"),
        e5("TOOLTEST_NO_WINDOW", "1");
    const uint64_t t0 = plat_clock_ms();
    EXPECT_EQ(Select_Internal_Forces(), 1);
    // The limit is 100 ms below the three seconds to allow for timer inaccuracy. There is no upper
    // limit, so a slow machine does not fail the test.
    EXPECT_GE(plat_clock_ms() - t0, 2900u);
    EXPECT_EQ(WIZARD.blocks.size(), 1u);
}

TEST_F(LastausSelection, AnExternalComponentsExportFileIsExtractedAndRemoved) {
    SetEnv e1("EXEC", exec), e2("TEMP", temp), e3("TOOLTEST_ANSWER", t / "answer");
    // The archive of an external component holding AAAA.EX2.
    fs::create_directories(t / "pack");
    trov_write_file(t / "pack/AAAA.EX2", "export");
    PLAT_SPAWN_OPTS o;
    o.stop_pipe = false;
    o.cwd = (t / "pack").c_str();
    const std::string cwd = t / "pack";
    o.cwd = cwd.c_str();
    o.output_file = "/dev/null";
    PLAT_PROC p;
    // Packing from inside the folder stores the member as plain AAAA.EX2, the fixed name that the
    // extraction asks for.
    ASSERT_EQ(plat_spawn({"7za", "a", t / "extern.7z", "AAAA.EX2"}, &o, &p), 0);
    ASSERT_EQ(plat_proc_wait(&p), 0);
    fs::create_symlink("/usr/bin/7za", exec + "/7za");
    // No AAAE.EX2 exists in the work folder, so the component can only become usable through its
    // archive.
    answer("Extern", work + "/AAAE", t / "extern.7z");
    EXPECT_EQ(Choose_Export_Component(), 1);
    EXPECT_TRUE(COMPONENT.external);
    SetEnv e4("TOOLTEST_RESULT", std::string(TROV_KRAFTWAHL_FIXTURES) + "/single.res");
    // The choice has already extracted the file once to check it; the selection extracts it again
    // for its own run.
    EXPECT_EQ(Select_Internal_Forces(), 1);
    // The backslash comes from the system path that export_file puts together; 63 and 0 are the
    // flags and kind a fresh WIZARD_STATE starts with.
    EXPECT_NE(starts().find("kraftwahl " + temp + "\\AAAA.EX2 -1 63 0 255\n"), std::string::npos) << starts();
    EXPECT_FALSE(fs::exists(temp + "/AAAA.EX2"));
}

// The result file of the real selection (its probe, run on the demo's
// sections with a row clicked) becomes one block with its rows and values.
TEST_F(LastausSelection, TheSelectionProgramsOwnResultReadsAsABlock) {
    const std::string probe_dir = t / "probe";
    fs::create_directories(probe_dir);
    trov_write_file(t / "commands.txt", "click 3\nwrite\n");
    {
        // The probe gets its own TEMP, which keeps its result file apart from the temp folder
        // where the selection deletes Kraftwahl.res before each run.
        const std::vector<std::string> env = {"TEMP=" + probe_dir, "DATA=" + std::string(TROV_DATA_DIR),
                                              "PATH=/usr/bin:/bin", "HOME=" + t.path()};
        const std::string in = t / "commands.txt", log = t / "probe.txt";
        FILE* commands = std::fopen(in.c_str(), "r");
        ASSERT_NE(commands, nullptr);
        PLAT_SPAWN_OPTS o;
        o.env = &env;
        o.stop_pipe = false;
        // The child reads its commands from this descriptor; the stream stays open until the child
        // has ended.
        o.stdin_fd = fileno(commands);
        o.output_file = log.c_str();
        PLAT_PROC p;
        ASSERT_EQ(plat_spawn({std::string(TROV_BIN_DIR) + "/kraftwahl-probe",
                              std::string(TROV_DEMO_DATA_DIR) + "/BEISPIELE/SCHNITTE.QXP", "-1", "63", "0", "255"},
                             &o, &p),
                  0);
        EXPECT_EQ(plat_proc_wait(&p), 0) << trov_read_file(log);
        std::fclose(commands);
    }
    const std::string result = probe_dir + "/Kraftwahl.res";
    SELECTION_RESULT want{};
    // A failed ASSERT returns from the test at once. The destructor frees the result on that path
    // too, and want, declared earlier, still exists then.
    struct Freed {
        SELECTION_RESULT* r;
        ~Freed() { Free_Selection_Result(r); }
    } freed{&want};
    ASSERT_TRUE(Read_Selection_Result_File(result.c_str(), &want));
    // The check before accepts any value other than 0, so this one makes sure there are rows to
    // compare.
    ASSERT_GT(want.rows, 0);

    SetEnv e1("EXEC", exec), e2("TEMP", temp), e3("TOOLTEST_ANSWER", t / "answer");
    trov_write_file(work + "/AAAB.EX2", "export");
    answer("Schnitte", work + "/AAAB");
    ASSERT_EQ(Choose_Export_Component(), 1);
    // The probe's file is now what the substitute delivers, so the block below is built from a
    // real result.
    SetEnv e4("TOOLTEST_RESULT", result);
    EXPECT_EQ(Select_Internal_Forces(), 1);
    ASSERT_EQ(WIZARD.blocks.size(), 1u);
    const EXPORT_BLOCK& b = WIZARD.blocks[0];
    ASSERT_EQ(int(b.rows.size()), want.rows);
    std::vector<float> values(size_t(want.values));
    for (int i = 0; i < want.rows; ++i) {
        Result_Row_Values(&want, i, values.data());
        // The 7 is the size of EXPORT_ROW::values. The default flags have six bits set, so up to
        // six values of a row are copied into the block.
        for (int k = 0; k < want.values && k < 7; ++k) EXPECT_FLOAT_EQ(b.rows[size_t(i)].values[k], values[size_t(k)]);
    }
}

} // namespace test_lastaus_selection
