// Kraftwahl as a program on the headless display: command lines and
// environments that end at once, a row selected and confirmed against the
// probe's result for the same selection, cancel and close box, the status
// texts, the rule sheet, the named-cut identification and its
// failure message.
#include "test_env_util.h"
#include "kw_test_util.h"

#include "golden_png.h"
#include "script_run_util.h"

#include "plat/env.h"

#include <filesystem>
#include <chrono>
#include <fstream>
#include <thread>

namespace test_kraftwahl_app {

namespace fs = std::filesystem;

const std::string GOLDENS = kFixtures + "screens/";
const std::string SCHNITTE = kSamples + "SCHNITTE.QXP";

// Screen places on 1024 x 768: header buttons and rows of cut 1 when it is
// open (the first cut's check item, the extreme row, the load-collective
// rows, the group buttons of "Lastkollektive").
const char* const OPEN_CUT_1 = "16 62";
const char* const ROW_EXTREME = "400 246";
const char* const ROW_LK1 = "400 282";
const char* const ROW_LK2 = "400 298";
const char* const ROW_LC1 = "400 174";
const char* const CANCEL = "939 18";
const char* const CONFIRM = "1004 18";
const char* const DESELECT = "60 18";

class Program : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        for (const char* d : {"DATA", "DRAM", "TEMP", "EXEC"})
            fs::create_directories(dir / d);
        fs::copy(TROV_DATA_DIR, dir / "DATA", fs::copy_options::recursive);
        for (const std::string& e : plat_env_native()) {
            const std::string name = e.substr(0, e.find('='));
            if (name == "DATA" || name == "DRAM" || name == "TEMP" || name == "EXEC" ||
                name == "DISPLAY" || Trov_Own_Variable(name))
                continue;
            env.push_back(e);
        }
        for (const char* d : {"DATA", "DRAM", "TEMP", "EXEC"})
            env.push_back(std::string(d) + "=" + (dir / d));
        env.push_back("TROVDISPLAY=headless");
        env.push_back("TROVREGISTRY=" + (dir / "reg"));
        temp = dir / "TEMP";
    }
    // Runs the program with the event script; its exit code (-2 when it
    // had to be stopped), its output in *out.
    int run(const std::vector<std::string>& args, const std::string& script,
            std::string* out = nullptr, const std::vector<std::string>* environment = nullptr) {
        return Run_With_Event_Script(std::string(TROV_BIN_DIR) + "/Kraftwahl", args, script, dir.path(),
                                     environment ? *environment : env, out);
    }
    static std::string click(const std::string& where) { return Script_Click(where); }
    std::string shot(const std::string& name) { return Script_Shot(dir / name, "700 740"); }
    ::testing::AssertionResult golden(const std::string& name) {
        return png_equals_new_golden(dir / name, GOLDENS + name);
    }
    std::string result() const {
        const std::string path = temp + "/Kraftwahl.res";
        return fs::exists(path) ? trov_read_file(path) : std::string("(keine)");
    }
    // The probe's result for the same command line and commands.
    std::string probe_result(const std::vector<std::string>& args, const std::string& commands) {
        TempDir t("kwapp_probe");
        ToolRun r = run_probe(t, args, commands + "write\n");
        EXPECT_EQ(r.err, "");
        return trov_read_file(t / "Kraftwahl.res");
    }
    TempDir dir{"kwapp"};
    std::string temp;
    std::vector<std::string> env;
};

TEST_F(Program, CommandLinesAndEnvironmentsThatEndAtOnce) {
    std::vector<std::string> no_dram;
    for (const std::string& e : env)
        if (e.rfind("DRAM=", 0) != 0) no_dram.push_back(e);
    std::vector<std::string> eleven = {SCHNITTE, "-1", "63", "0", "255", "11"};
    for (int i = 0; i < 11; ++i)
        eleven.push_back("N" + std::to_string(i));
    const struct {
        const char* what;
        std::vector<std::string> args;
        const std::vector<std::string>* environment;
        const char* said;
    } cases[] = {
        {"four arguments", {SCHNITTE, "-1", "63", "0"}, nullptr, ""},
        {"no integer", {SCHNITTE, "-1", "x", "0", "255"}, nullptr, ""},
        {"no DRAM", {SCHNITTE, "-1", "63", "0", "255"}, &no_dram, ""},
        {"eleven names", eleven, nullptr, "10"},
    };
    for (const auto& c : cases) {
        trov_write_file(temp + "/Kraftwahl.res", "alt");
        std::string out;
        const std::string picture = dir / "never.png";
        EXPECT_EQ(run(c.args, "~100 screenshot " + picture + "\n", &out, c.environment), 0)
            << c.what;
        EXPECT_FALSE(fs::exists(picture)) << c.what << ": a window was made";
        EXPECT_EQ(result(), "alt") << c.what;
        if (*c.said) {
            EXPECT_NE(out.find(c.said), std::string::npos) << c.what << ": " << out;
        }
    }
    // A good line deletes the old result once the export file was read;
    // cancelling writes none.
    EXPECT_EQ(run({SCHNITTE, "-1", "63", "0", "255"}, click(CANCEL)), 0);
    EXPECT_EQ(result(), "(keine)");
}

TEST_F(Program, RowClickedAndConfirmedGivesTheCoresResult) {
    const std::vector<std::string> args = {SCHNITTE, "-1", "63", "0", "255"};
    std::string out;
    const std::string script = click(OPEN_CUT_1) + click(ROW_EXTREME) + shot("kw_sheet.png") +
                               click(CONFIRM);
    EXPECT_EQ(run(args, script, &out), 0) << out;
    EXPECT_TRUE(golden("kw_sheet.png"));
    EXPECT_EQ(result(), probe_result(args, "click 3\n"));
    // The close box and "abbrechen" leave none, with rows selected.
    EXPECT_EQ(run(args, click(OPEN_CUT_1) + click(ROW_EXTREME) + "~300 close\n"), 0);
    EXPECT_EQ(result(), "(keine)");
    EXPECT_EQ(run(args, click(OPEN_CUT_1) + click(ROW_EXTREME) + click(CANCEL)), 0);
    EXPECT_EQ(result(), "(keine)");
}

TEST_F(Program, MaximaAndTheirStatusTexts) {
    // Maximum 1 moves the selection; maximum 3 refuses the fourth row with
    // the message (confirmed with Return); the header tells the count.
    const struct {
        const char* maximum;
        std::string clicks;
        const char* probe;
        const char* status;
    } cases[] = {
        {"1", click(ROW_EXTREME) + click(ROW_LK1), "click 4\n", "kw_status_1.png"},
        {"3",
         click(ROW_LC1) + click(ROW_EXTREME) + click(ROW_LK1) + click(ROW_LK2) +
             "~400 key Return\n",
         "click 1\nclick 3\nclick 4\n", "kw_status_3.png"},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> args = {SCHNITTE, c.maximum, "63", "0", "255"};
        std::string out;
        EXPECT_EQ(run(args, click(OPEN_CUT_1) + c.clicks + shot(c.status) + click(CONFIRM), &out),
                  0)
            << out;
        EXPECT_TRUE(golden(c.status));
        EXPECT_EQ(result(), probe_result(args, c.probe)) << c.maximum;
    }
}

TEST_F(Program, DeselectButtonAndMaskZero) {
    // Button 6 clears the selection: confirm is then disabled, so cancel.
    const std::vector<std::string> args = {SCHNITTE, "-1", "0", "0", "255"};
    std::string out;
    EXPECT_EQ(run(args, click(OPEN_CUT_1) + click(ROW_EXTREME) + click(CONFIRM) +
                            shot("kw_mask0.png") + "~400 key Return\n",
                  &out),
              0)
        << out;
    // Mask 0: the program says why nothing was written.
    EXPECT_TRUE(golden("kw_mask0.png"));
    EXPECT_EQ(result(), "(keine)");
    const std::vector<std::string> all = {SCHNITTE, "-1", "63", "0", "255"};
    EXPECT_EQ(run(all, click(OPEN_CUT_1) + click(ROW_EXTREME) + click(DESELECT) + click(CONFIRM) +
                           click(CANCEL)),
              0);
    EXPECT_EQ(result(), "(keine)");
}

// Named cuts: the menu opens at the mouse, its entries 12 pixels below it
// and 18 apart.
std::string assign(int cut_y, int entry) {
    const std::string line = "400 " + std::to_string(cut_y);
    const std::string item = "430 " + std::to_string(cut_y + 12 + 18 * entry);
    return "~300 move " + line + "\n+200 click left " + line + "\n~300 move " + item +
           "\n+200 click left " + item + "\n";
}
const int CUT_1_Y = 70, CUT_2_Y = 103;

TEST_F(Program, NamedCutsIdentifiedSelectedAndWritten) {
    const std::vector<std::string> args = {SCHNITTE, "-1", "63", "0", "255", "2", "Anfang", "Ende"};
    std::string out;
    // Name 1 first given to cut 2 and moved to cut 1; button 8 does nothing
    // before both names are given; the menu of the unnamed cut 3 shows
    // "<abwählen>" disabled and is left with Escape; then button 8, cut 1
    // opened, its extreme row selected and confirmed.
    const std::string cut_3 = "~300 move 400 136\n+200 click left 400 136\n";
    const std::string script = shot("kw_ident_empty.png") + assign(CUT_2_Y, 0) +
                               assign(CUT_1_Y, 0) + click(CONFIRM) + assign(CUT_2_Y, 1) + cut_3 +
                               shot("kw_ident.png") + "~300 key Escape\n" + click(CONFIRM) +
                               click(OPEN_CUT_1) + click(ROW_EXTREME) +
                               shot("kw_named_sheet.png") + click(CONFIRM);
    EXPECT_EQ(run(args, script, &out), 0) << out;
    EXPECT_TRUE(golden("kw_ident_empty.png"));
    EXPECT_TRUE(golden("kw_ident.png"));
    EXPECT_TRUE(golden("kw_named_sheet.png"));
    EXPECT_EQ(result(), probe_result(args, "name 1 1\nname 2 2\nclick 3\n"));
    EXPECT_NE(result().find("MULTICUT 1"), std::string::npos);
    // Without a bar file to show, no picture description is left behind
    // once the picture view took it; here none runs, so the last overview
    // stays for it.
}

TEST_F(Program, TooFewQualifyingCutsEndTheProgram) {
    // Three names, material mask 2: only the two steel cuts qualify.
    const std::vector<std::string> args = {SCHNITTE, "-1", "63", "0", "2", "3", "A", "B", "C"};
    std::string out;
    EXPECT_EQ(run(args, shot("kw_das_wird_nix.png") + "~400 key Return\n", &out), 0) << out;
    EXPECT_TRUE(golden("kw_das_wird_nix.png"));
    EXPECT_EQ(result(), "(keine)");
}

TEST_F(Program, InteractiveExtremeTableAsksBeforeDroppingDuplicates) {
    // Options 0x40 and 0x20: the evaluation in the table, the question
    // answered "ja"; the file as the core writes it for the same selection.
    const std::vector<std::string> args = {SCHNITTE, "-1", std::to_string(63 | 0x4000 | 0x2000),
                                           "0", "255", "2", "Anfang", "Ende"};
    std::string out;
    const std::string script = assign(CUT_1_Y, 0) + assign(CUT_2_Y, 1) + click(CONFIRM) +
                               click(OPEN_CUT_1) + click(ROW_EXTREME) + click(ROW_LK1) +
                               click(CONFIRM) + shot("kw_extreme_question.png") +
                               "~400 key Return\n";
    EXPECT_EQ(run(args, script, &out), 0) << out;
    EXPECT_TRUE(golden("kw_extreme_question.png"));
    EXPECT_EQ(result(), probe_result(args, "name 1 1\nname 2 2\nclick 3\nclick 4\n"));
}

// The rule sheet of cut 1 (button beside its name), its reverse check, its
// rotation selector and its buttons, on 1024 x 768.
const char* const RULES_OF_CUT_1 = "244 62";
const char* const RULE_REVERSE = "673 336";
const char* const RULE_ROTATION = "681 386";
const char* const RULE_ROTATION_90 = "683 410"; // in the list opened below it
const char* const RULE_CANCEL = "884 463";
const char* const RULE_CONFIRM = "948 463";

// A stand-in picture view in the test's EXEC that records its start and
// every description it takes, and ends on the closing one.
class Handoff : public Program {
  protected:
    void SetUp() override {
        Program::SetUp();
        fs::copy_file(kFixtures + "standin/Bildraum", dir / "EXEC/Bildraum");
        fs::permissions(dir / "EXEC/Bildraum", fs::perms::owner_all);
        env.push_back("KW_STANDIN_LOG=" + (dir / "viewer.log"));
    }
    // The stand-in's record once it is complete (its last line "end").
    std::string viewer_log(size_t ends) {
        const std::string path = dir / "viewer.log";
        for (int i = 0; i < 100; ++i) {
            const std::string log = fs::exists(path) ? trov_read_file(path) : "";
            size_t n = 0;
            for (size_t at = log.find("end\n"); at != std::string::npos; at = log.find("end\n", at + 1))
                ++n;
            if (n >= ends) return log;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return fs::exists(path) ? trov_read_file(path) : "";
    }
};

TEST_F(Handoff, ViewerStartedOnceShownThenStartedAgain) {
    const std::vector<std::string> args = {SCHNITTE, "-1", "63", "0", "255"};
    std::string out;
    const Layout_Report layout(dir / "layout.tsv");
    layout.into(env);
    // Rule sheet opened (start), reverse checked and a quarter turn chosen
    // (the running viewer takes each new picture), confirmed (close
    // picture): the table shows the turned values. Opened again (a new
    // start) and cancelled; then the selection is confirmed.
    const std::string script = click(OPEN_CUT_1) + click(RULES_OF_CUT_1) + click(RULE_REVERSE) +
                               shot("kw_rules.png") + click(RULE_ROTATION) +
                               click(RULE_ROTATION_90) + click(RULE_CONFIRM) +
                               shot("kw_rules_confirmed.png") + click(RULES_OF_CUT_1) +
                               click(RULE_CANCEL) + click(ROW_EXTREME) + click(CONFIRM);
    EXPECT_EQ(run(args, script, &out), 0) << out;
    EXPECT_TRUE(golden("kw_rules.png"));
    EXPECT_TRUE(golden("kw_rules_confirmed.png"));
    // The rule sheet's title holds the cut's name whole.
    const std::string found = layout.findings("Kraftwahl", "Transformationsregeln");
    EXPECT_EQ(found.find("\tshortened\t"), std::string::npos) << found;
    const std::string where = "start ~~~~ in " + temp + "\n";
    EXPECT_EQ(viewer_log(2), where + "picture SetWindowTop\npicture SetWindowTop\n"
                                     "picture SetWindowTop\npicture CloseWindow\nend\n" +
                                 where + "picture SetWindowTop\npicture CloseWindow\nend\n");
    // The confirmed reverse direction and turn act on the written values.
    EXPECT_EQ(result(), probe_result(args, "rule 1 1 1 0 0 0 0 0 0\nclick 3\n"));
    EXPECT_NE(result(), probe_result(args, "rule 1 1 0 0 0 0 0 0 0\nclick 3\n"));
    EXPECT_FALSE(fs::exists(temp + "/~~~~foto.inp"));
}

TEST_F(Handoff, CancelledRulesChangeNothingAndNoViewerNoClose) {
    // Without a picture view in EXEC nothing runs: closing the sheet writes
    // no closing picture; the cancelled reverse leaves the values as read.
    fs::remove(dir / "EXEC/Bildraum");
    const std::vector<std::string> args = {SCHNITTE, "-1", "63", "0", "255"};
    std::string out;
    const std::string script = click(OPEN_CUT_1) + click(RULES_OF_CUT_1) + click(RULE_REVERSE) +
                               click(RULE_CANCEL) + click(ROW_EXTREME) + click(CONFIRM);
    EXPECT_EQ(run(args, script, &out), 0) << out;
    EXPECT_EQ(result(), probe_result(args, "click 3\n"));
    // The last picture is the cut's (reversed), not a closing one.
    const std::string picture = trov_read_file(temp + "/~~~~foto.inp");
    EXPECT_EQ(picture.find("CloseWindow"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "viewer.log"));
}

TEST_F(Program, ResizeKeepsSelectionOpenGroupsAndRules) {
    // Cut 1 opened, its extreme row selected and its direction reversed;
    // a smaller frame (the mouse resting on the table) builds the sheet
    // again at the new size with all of that, and confirming there writes
    // the reversed row.
    const std::vector<std::string> args = {SCHNITTE, "-1", "63", "0", "255"};
    std::string out;
    const std::string script = click(OPEN_CUT_1) + click(ROW_EXTREME) + click(RULES_OF_CUT_1) +
                               click(RULE_REVERSE) + click(RULE_CONFIRM) + "~300 move 400 300\n" +
                               "~300 resize 800 600\n" +
                               Script_Shot(dir / "kw_resized.png", "400 590") +
                               click("780 18");
    EXPECT_EQ(run(args, script, &out), 0) << out;
    EXPECT_TRUE(golden("kw_resized.png"));
    EXPECT_EQ(result(), probe_result(args, "rule 1 1 0 0 0 0 0 0 0\nclick 3\n"));
}

TEST_F(Program, FormulaSheetAppliesTheTextToCut2) {
    // The extreme row's formula applied to cut 2 through the selector: a
    // new subgroup "Satz kopierter Summierungsformeln" there, its row the
    // only selected one, scrolled into view.
    const std::vector<std::string> args = {SCHNITTE, "-1", "63", "0", "255"};
    std::string out;
    const std::string script = click(OPEN_CUT_1) + click(ROW_EXTREME) + click("25 18") +
                               click("140 542") + click("200 568") + click("885 541") +
                               shot("kw_formula_applied.png") + click(CONFIRM);
    EXPECT_EQ(run(args, script, &out), 0) << out;
    EXPECT_TRUE(golden("kw_formula_applied.png"));
    const std::string expected =
        probe_result(args, "click 3\napply 2\nEx:1.35*Lf1+1.5*Lf2\n.\n");
    EXPECT_EQ(result(), expected);
    EXPECT_NE(expected.find("Satz kopierter Summierungsformeln"), std::string::npos);
}

TEST_F(Program, BadExportAndUnwritableResult) {
    // A missing export file: the empty sheet, confirm disabled, cancel ends.
    std::string out;
    EXPECT_EQ(run({(dir / "fehlt.QXP"), "-1", "63", "0", "255"},
                  click(OPEN_CUT_1) + click(CONFIRM) + click(CANCEL), &out),
              0)
        << out;
    EXPECT_EQ(result(), "(keine)");
    // A result that cannot be written: "Fehler" with the path (the folder's
    // name differs from run to run, so no picture), confirmed, then the end.
    const std::vector<std::string> args = {SCHNITTE, "-1", "63", "0", "255"};
    const std::string script = click(OPEN_CUT_1) + click(ROW_EXTREME) +
                               "~300 move 700 740\n+100 move 700 741\n" + click(CONFIRM) +
                               "~400 key Return\n";
    // The old result is deleted at start; a folder of that name is not.
    fs::create_directories(temp + "/Kraftwahl.res/x");
    EXPECT_EQ(run(args, script, &out), 0) << out;
    EXPECT_TRUE(fs::is_directory(temp + "/Kraftwahl.res"));
}

} // namespace test_kraftwahl_app
