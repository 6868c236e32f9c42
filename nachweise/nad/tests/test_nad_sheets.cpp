// The NAD sheets end to end through nadtool on the headless display: the
// selection sheet (rows, cancel, OK and the annex editor started from it),
// the warning of a document that is not found and the display options with
// the demo's applications, against reviewed goldens.
#include "demo_run_util.h"
#include "test_env_util.h"
#include "x11_demo_util.h"
#include "golden_png.h"
#include "nad.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace test_nad_sheets {

// Paths come from the build's macros.
const std::string NADTOOL = std::string(TROV_BIN_DIR) + "/nadtool";
const std::string BUILT_NAD = TROV_BUILT_NAD_DIR;
// This folder offers applications to the options sheet; the fixture's own EXEC starts empty, and
// the tests choose between the two.
const std::string DEMO_EXEC = std::string(TROV_NAD_DATA_DIR) + "/../demo/EXEC";
// The closing slash is needed, because picture names are appended directly.
const std::string GOLDENS = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/";

// The mouse away from the sheet, so that no hover text shows in a picture.
const char* const AWAY = "+100 move 100 700\n~600 ";

// Gives each test an installation of its own under `dir`, so user documents and a planted editor
// cannot reach another test. The programs learn of it only through `env`.
class NadSheets : public DemoRunTest {
  protected:
    void SetUp() override {
        DemoRunTest::SetUp();
        namespace fs = std::filesystem;
        fs::create_directories(dir + "/DATA/NAD");
        fs::create_directories(dir + "/DRAM/NADS");
        fs::create_directories(dir + "/EXEC");
        // copy_file throws on a failure or on a subfolder, so a missing or odd build folder stops
        // the test here rather than showing an incomplete list later.
        for (const auto& e : fs::directory_iterator(BUILT_NAD))
            fs::copy_file(e.path(), dir + "/DATA/NAD/" + e.path().filename().string());
        // The installation's screen fonts, as the sheets show them.
        fs::create_directories(dir + "/DATA/SCREEN");
        for (const auto& e : fs::directory_iterator(TROV_SCREEN_FONT_DIR))
            fs::copy_file(e.path(), dir + "/DATA/SCREEN/" + e.path().filename().string());
        env.push_back("DATA=" + dir + "/DATA");
        env.push_back("DRAM=" + dir + "/DRAM");
    }
    // An ASSERT leaves only this helper, not the test that calls it; a failed write is reported,
    // but the caller goes on.
    void user_nad(int number, const char* name, int code) {
        NAD_DOCUMENT d{};
        Set_Standard_Document(&d, name);
        // Must follow the standard values, which bring a national code of their own.
        d.national_code = code;
        ASSERT_EQ(Write_NAD_File((dir + "/DRAM/NADS/" + std::to_string(number) + ".NAD").c_str(), &d),
                  1);
    }
    // nadtool with the arguments and the event script ("SHOT" stands for
    // the picture's file); its output.
    std::string tool(std::vector<std::string> args, std::string script, const std::string& exec,
                     int* code, const std::string& shot = "") {
        // A call that names a picture must have "SHOT" in its script: otherwise find gives npos
        // and replace throws. Only the first one is replaced.
        if (!shot.empty()) script.replace(script.find("SHOT"), 4, dir + "/" + shot);
        // The temporary stream closes at the end of the statement, so the script is complete on
        // disk before the program starts.
        std::ofstream(dir + "/in.txt") << script;
        // A copy, so that the script and EXEC of one call do not pile up in the fixture's `env`
        // for the next.
        std::vector<std::string> e = env;
        e.push_back("TROVINPUT=" + dir + "/in.txt");
        e.push_back("EXEC=" + exec);
        args.insert(args.begin(), NADTOOL);
        return run_argv(args, e, code);
    }
    ::testing::AssertionResult golden(const std::string& shot) {
        return png_equals_new_golden(dir + "/" + shot, GOLDENS + shot);
    }
};

// Sheet corners on the 1024 x 768 screen: the selection sheet at
// (367, 240), its rows 25 pixels apart from y 316, cancel (393, 511) and
// OK (627, 511), the editor's button (635, 285).
TEST_F(NadSheets, SelectionSheetKeepsTheDocumentUnlessConfirmed) {
    // Shown in the third row: 316 + 2 * 25 = 366, the y that the scripts below click.
    user_nad(1, "Norden", 10);
    // The literal is split after \x81 because "d" is a hexadecimal digit and would otherwise be
    // taken into the escape.
    user_nad(2, "Nordrhein-Westfalen-S\x81" "d", 17);
    struct Case {
        const char* what;
        const char* script;
        const char* want;
    } cases[] = {
        {"nothing done, cancelled", "+300 move 393 511\n+200 click left 393 511\n",
         "NAD = Deutschland"},
        {"another row, then cancel",
         "+300 move 479 366\n+200 click left 479 366\n+300 move 393 511\n+200 click left 393 511\n",
         "NAD = Deutschland"},
        {"another row, then Escape",
         "+300 move 479 366\n+200 click left 479 366\n+300 move 100 700\n+200 key Escape\n",
         "NAD = Deutschland"},
        {"another row, then OK",
         "+300 move 479 366\n+200 click left 479 366\n+300 move 627 511\n+200 click left 627 511\n",
         "NAD = Norden"},
        {"right of the rows, where no button lies, then OK",
         "+300 move 615 366\n+200 click left 615 366\n+300 move 627 511\n+200 click left 627 511\n",
         "NAD = Deutschland"},
    };
    // Each case starts the program afresh, so a row chosen in one cannot carry over into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts at -1, so an exit code that is not filled in cannot pass for success.
        int code = -1;
        std::string out = tool({"choose"}, c.script, dir + "/EXEC", &code);
        EXPECT_EQ(code, 0) << out;
        EXPECT_NE(out.find(c.want), std::string::npos) << out;
    }
    int code = -1;
    const Layout_Report layout(dir + "/layout.tsv");
    // Has to come before the run, since `tool` copies `env` when called. The clicking cases above
    // run without the report.
    layout.into(env);
    std::string out =
        tool({"choose"}, std::string(AWAY) + "screenshot SHOT\n+100 key Escape\n", dir + "/EXEC",
             &code, "nad_selection.png");
    EXPECT_EQ(code, 0) << out;
    EXPECT_TRUE(golden("nad_selection.png"));
    // No button hides under the list.
    EXPECT_EQ(layout.findings("nadtool", "Nationale Anwendungsdokumente"), "");
}

// The editor is asked for by the header's picture buttons (590, 286) and
// (635, 285).
TEST_F(NadSheets, TheEditorStartedFromTheSheetAddsADocument) {
    struct Case {
        const char* what;
        int x, y;
    } cases[] = {{"first picture button", 590, 286}, {"second picture button", 635, 285}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Leftovers of the first round would hide a failure in the second: file 2 would offer
        // "Neu" without any editor, and the record is appended to, so its first line would be the
        // old one.
        std::filesystem::remove(dir + "/DRAM/NADS/2.NAD");
        std::filesystem::remove(dir + "/editor.txt");
        user_nad(1, "Norden", 10);
        // A stand-in editor: records its arguments, writes user file 2 and
        // ends with code 7.
        std::string editor = dir + "/EXEC/Annexpult";
        // In the shell's printf, \256 and \257 are octal for the bytes 0xAE and 0xAF, which
        // enclose the name in a NAD file. The 16 before them is the national code.
        std::ofstream(editor) << "#!/bin/sh\n"
                                 "printf '%s|%s\\n' \"$0\" \"$1\" >> \"" + dir + "/editor.txt\"\n"
                                 "printf 'NAD/Version 1\\n 16 \\256Neu\\257\\n0\\n' > \"" + dir +
                                     "/DRAM/NADS/2.NAD\"\n"
                                 "exit 7\n";
        // A file just written is not executable; without this the sheet could not start it.
        std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
        const std::string at = std::to_string(c.x) + " " + std::to_string(c.y);
        int code = -1;
        // After the editor the script clicks y 391, the fourth row (316 + 3 * 25), which exists
        // only once user file 2 is there and the list has been read again. OK then takes it.
        std::string out = tool({"choose"},
                               "+300 move " + at + "\n+200 click left " + at +
                                   "\n+800 move 479 391\n+200 click left 479 391\n+300 move 627 "
                                   "511\n+200 click left 627 511\n",
                               dir + "/EXEC", &code);
        // The editor's exit code 7 must neither become the tool's own nor keep the new document
        // out of the list.
        EXPECT_EQ(code, 0) << out;
        EXPECT_NE(out.find("NAD = Neu"), std::string::npos) << out;
        std::ifstream in(dir + "/editor.txt");
        std::string line;
        std::getline(in, line);
        // Guards the substr below, which would throw on npos if nothing was recorded.
        ASSERT_NE(line.find('|'), std::string::npos) << "the editor did not run";
        // Compared from the bar on, because the path before it depends on the test folder. The
        // argument is the document current when the button was pressed.
        EXPECT_EQ(line.substr(line.find('|')), "|Deutschland") << line;
        EXPECT_NE(line.find("Annexpult"), std::string::npos) << line;
    }
}

TEST_F(NadSheets, ANameNotFoundIsWarnedAboutAndGermanyTaken) {
    int code = -1;
    const Layout_Report layout(dir + "/layout.tsv");
    layout.into(env);
    std::string out = tool({"select", "Norge"}, std::string(AWAY) + "screenshot SHOT\n+100 key Escape\n",
                           dir + "/EXEC", &code, "nad_warning.png");
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(out.find("NAD = Deutschland"), std::string::npos) << out;
    EXPECT_TRUE(golden("nad_warning.png"));
    // Every text read whole and nothing over another, whatever the font.
    EXPECT_EQ(layout.findings("nadtool", "Warnung"), "");
    // The names that mean Germany show nothing: no script is needed.
    out = tool({"select", "lokale Definitionen"}, "", dir + "/EXEC", &code);
    EXPECT_EQ(code, 0) << out;
    // An empty script could not have closed a sheet, so reaching this result shows that none was
    // opened.
    EXPECT_NE(out.find("NAD = Deutschland"), std::string::npos) << out;
}

// The options sheet with the demo's two applications at (352, 301):
// "optimieren" (378, 375), the rows from (398, 395), cancel (612, 449),
// ok (634, 449).
TEST_F(NadSheets, DisplayOptionsSetTheFilterOnlyOnOk) {
    // Switches to "optimieren" and then clicks y 413, one row of 18 pixels below the first at 395.
    // Rows count from 0, hence "Index = 1" after ok.
    const std::string choose_beam = "+300 move 378 375\n+200 click left 378 375\n+300 move 398 413\n"
                                    "+200 click left 398 413\n";
    struct Case {
        const char* what;
        std::string script;
        const char* want;
    } cases[] = {
        {"an application and ok", choose_beam + "+300 move 634 449\n+200 click left 634 449\n",
         "Ergebnis = 1\nFilter = 1\nAnwendung = 101\nIndex = 1\nKapitel = 11\nAlle Regeln = 0\n"},
        {"an application and cancel", choose_beam + "+300 move 612 449\n+200 click left 612 449\n",
         "Ergebnis = 0\nFilter = 0\nAnwendung = 0\nIndex = 0\nKapitel = 623\nAlle Regeln = 1\n"},
        {"an application and Escape", choose_beam + "+300 move 100 700\n+200 key Escape\n",
         "Ergebnis = 0\nFilter = 0\nAnwendung = 0\nIndex = 0\nKapitel = 623\nAlle Regeln = 1\n"},
        {"an application and the title bar",
         choose_beam + "+300 move 657 324\n+200 click left 657 324\n",
         "Ergebnis = 0\nFilter = 0\nAnwendung = 0\nIndex = 0\nKapitel = 623\nAlle Regeln = 1\n"},
    };
    // Cancel, Escape and the title bar must all give the same untouched state: no filter, chapter
    // 623 and all rules on, even though an application had been clicked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int code = -1;
        std::string out = tool({"options"}, c.script, DEMO_EXEC, &code);
        EXPECT_EQ(code, 0) << out;
        EXPECT_NE(out.find(c.want), std::string::npos) << out;
    }
    int code = -1;
    std::string out = tool({"options"}, std::string(AWAY) + "screenshot SHOT\n+100 key Escape\n",
                           DEMO_EXEC, &code, "nad_options.png");
    EXPECT_EQ(code, 0) << out;
    EXPECT_TRUE(golden("nad_options.png"));
}

TEST_F(NadSheets, WithoutApplicationsOkLeavesTheFilterOff) {
    // Two choices only (the sheet at (352, 319)): "optimieren", then ok.
    int code = -1;
    // Without the two application rows the sheet is 36 pixels shorter and stays centred, so its
    // top moves down by 18 and its foot up by 18: "optimieren" from 375 to 393, ok from 449 to
    // 431.
    std::string out = tool({"options"},
                           "+300 move 378 393\n+200 click left 378 393\n+300 move 634 431\n+200 click "
                           "left 634 431\n",
                           dir + "/EXEC", &code);
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(out.find("Filter = 0\nAnwendung = 0\nIndex = 0\nKapitel = 623\nAlle Regeln = 1\n"),
              std::string::npos)
        << out;
}

// ---- under Xvfb ---------------------------------------------------------------------------
// The display options worked as a user does: "optimieren", the beam, ok.
class NadSheetsX11 : public NadSheets {
  protected:
    X11Demo x11;
    void SetUp() override {
        NadSheets::SetUp();
        // Must be in `env` before the display is started with it. `tool` adds the same value again
        // to its own copy, which changes nothing.
        env.push_back("EXEC=" + DEMO_EXEC);
        const std::string why_not = x11.start(env, dir);
        // Skipping in SetUp also keeps the test body from running, so a machine without a usable X
        // server reports a skip, not a failure.
        if (!why_not.empty()) GTEST_SKIP() << why_not;
    }
};

TEST_F(NadSheetsX11, DisplayOptionsAsHeadless) {
    // Each step carries the script line for the headless run and the matching arguments for the
    // X11 run. Change both together, or the two runs no longer do the same thing.
    const std::vector<XStep> steps = {
        {"move 378 375", x_at("378", "375", {}), 300},
        {"click left 378 375", x_at("378", "375", {"click", "1"}), 500},
        {"move 398 413", x_at("398", "413", {}), 300},
        {"click left 398 413", x_at("398", "413", {"click", "1"}), 500},
        {"move 634 449", x_at("634", "449", {}), 300},
        {"click left 634 449", x_at("634", "449", {"click", "1"}), 500},
    };
    const std::string want = "Ergebnis = 1\nFilter = 1\nAnwendung = 101\nIndex = 1\nKapitel = 11\n";
    int code = -1;
    std::string headless = tool({"options"}, x_steps_script(steps), DEMO_EXEC, &code);
    EXPECT_EQ(code, 0);
    // The headless result is settled first; a wrong one ends the test before the X11 run, so a
    // later failure points to the X11 side.
    ASSERT_NE(headless.find(want), std::string::npos) << headless;
    X11StepsRun r = x11_run_steps(x11, NADTOOL, {"options"}, "^QVE - Nationale Anwendungsdokumente$", steps);
    // The click positions hold only for a 1024 x 768 window; another size would make them miss.
    EXPECT_EQ(r.width, 1024);
    EXPECT_EQ(r.height, 768);
    EXPECT_NE(r.out.find(want), std::string::npos) << r.out;
    EXPECT_EQ(r.code, 0);
}

} // namespace test_nad_sheets
