// appdefinfo as a program: the demo installation's registry listing, the
// category walk and the error files from the command line.
#include "desk_test_util.h"
#include "golden_png.h"
#include "tool_run_util.h"
#include "x11_rest_util.h"
#include "xvfb_server.h"

#include "plat/clock.h"

// Runs appdefinfo as a separate process on the demo installation and compares its output, and for
// one menu also a picture, with expected results. The fixture prepares the environment and a
// temporary folder. Three of the tests go through run_tool, two of its menu runs fed by an event
// script named in TROVINPUT. The last test starts its own X server and sends real key presses with
// xdotool, for which it builds a separate environment from environ.
extern char** environ;

namespace {

class AppDefInfo : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        QVESetEnv("DATA", TROV_DEMO_DATA, 1);
        QVESetEnv("EXEC", nullptr, 1);
        // A script left in the environment would otherwise feed events to runs that are meant to
        // have none.
        QVESetEnv("TROVINPUT", nullptr, 1);
    }
    TempDir dir_{"appdefinfo"};
};

TEST_F(AppDefInfo, TheDemoRegistryEqualsItsReviewedListing) {
    ToolRun r = run_tool(dir_, "appdefinfo", {TROV_DEMO_EXEC});
    EXPECT_EQ(0, r.code) << r.err;
    EXPECT_EQ(read_file(std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/appdefinfo_demo.txt"),
              r.out);
}

TEST_F(AppDefInfo, WalkAndErrorFilesFromTheCommandLine) {
    // The sizes differ so that the totals tell which files were counted. Two files with 5 bytes
    // can only be ABCD12.DAT (2) and ABCD.ERG (3); ABCD.EIN has 5 bytes alone but would count as
    // one file.
    write_file(dir_ / "P/ABCD.EIN", "12345");
    write_file(dir_ / "P/ABCD12.DAT", "12");
    write_file(dir_ / "P/ABCD.ERG", "123");
    write_file(dir_ / "P/ABCD_ERG.#C#", "1234567");
    ToolRun r =
        run_tool(dir_, "appdefinfo", {TROV_DEMO_EXEC, "--walk", "101", "1", dir_ / "P/ABCD"});
    EXPECT_EQ("Bytes 5, Dateien 2\n", r.out);
    r = run_tool(dir_, "appdefinfo",
                 {TROV_DEMO_EXEC, "--walk", "101", "1", dir_ / "P/ABCD", "--packed", "--delete"});
    // The packed walk counts just the 7 bytes of ABCD_ERG.#C#, and its delete must leave the
    // unpacked ABCD.ERG in place.
    EXPECT_EQ("Bytes 7, Dateien 1\n", r.out);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "P/ABCD_ERG.#C#"));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "P/ABCD.ERG"));

    write_file(dir_ / "P/ABCD.ERF", "#NO 17 X5 2.5\n#NO 18 A1 12\n");
    r = run_tool(dir_, "appdefinfo",
                 {TROV_DEMO_EXEC, "--errors", dir_ / "P/ABCD", "--class", "101", "--kvl",
                  dir_ / "P/ABCD.KVL"});
    EXPECT_EQ(0, r.code) << r.err;
    EXPECT_EQ("#RD\nStab X5: Ausnutzung 2.5\nAuflager A1 abgehoben (Kraft 12 kN)\n", r.out);
    // The list file carries the same message as the output, with a blank in front.
    EXPECT_NE(std::string::npos, read_file(dir_ / "P/ABCD.KVL").find(" Stab X5: Ausnutzung 2.5\n"));

    r = run_tool(dir_, "appdefinfo",
                 {TROV_DEMO_EXEC, "--errors", dir_ / "P/ABCD", "--class", "101", "--cancelled"});
    EXPECT_EQ(read_file(std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/cancelled.erf"), r.out);
}

TEST_F(AppDefInfo, TheServiceMenuOpensItsSubMenuAndRunsTheChosenEntry) {
    // Down to "Service" (the grey item is passed over), into its sub-menu,
    // the picture, then the second entry of the sub-menu.
    write_file(dir_ / "in.txt", "+300 key Down\n+50 key Down\n+50 key Right\n+100 screenshot " +
                                    (dir_ / "menu.png") +
                                    "\n+50 key Down\n+50 key Return\n+3000 key Escape\n");
    QVESetEnv("TROVINPUT", (dir_ / "in.txt").c_str(), 1);
    ToolRun r = run_tool(dir_, "appdefinfo", {TROV_DEMO_EXEC, "--menu", "101"});
    // Cleared straight after the run, so that the script is not replayed by a later one.
    QVESetEnv("TROVINPUT", nullptr, 1);
    EXPECT_EQ(0, r.code) << r.err;
    // Art 9 is MENU_KIND_INTERNAL: the entry names something inside the program, not a program
    // file to start.
    EXPECT_EQ(
        cp850(
            "Gewählt: «Fehlermeldungen» Art 9 (intern), Programm «_SHOW_ERROR_FILE», Maske 0x0000\n"
            "Menü-Ergebnis 0\n"),
        r.out);
    // The picture was taken after Right and before the next Down, so it shows the sub-menu just
    // opened.
    EXPECT_TRUE(png_equals_new_golden(dir_ / "menu.png", std::string(TROV_TEST_SOURCE_DIR) +
                                                         "/fixtures/menu_101_service.png"));

    // The print menu: its first entry. (Escape, should a key go amiss,
    // closes the menu instead of leaving it waiting.)
    write_file(dir_ / "in.txt", "+300 key Down\n+50 key Return\n+3000 key Escape\n");
    QVESetEnv("TROVINPUT", (dir_ / "in.txt").c_str(), 1);
    r = run_tool(dir_, "appdefinfo", {TROV_DEMO_EXEC, "--menu", "101", "print"});
    QVESetEnv("TROVINPUT", nullptr, 1);
    EXPECT_EQ(cp850("Gewählt: «Drucken» Art 1 (Programm), Programm «trprint», Maske "
                    "0x0004\nMenü-Ergebnis 0\n"),
              r.out);
}

TEST_F(AppDefInfo, X11MenuEntryIsChosenWithXdotool) {
    XvfbServer x;
    const std::string why_not = x.start_for_programs("1024x768x24", {"xdotool"});
    // A machine without a usable X server or xdotool skips the test instead of failing it.
    if (!why_not.empty()) GTEST_SKIP() << why_not;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        // rfind with position 0 matches only at the start, so "DISPLAY=" does not catch
        // "TROVDISPLAY=", which needs its own test. DISPLAY and DATA are set anew below; the two
        // TROV variables stay out, so that the keys come from the X server alone.
        if (v.rfind("TROVDISPLAY=", 0) != 0 && v.rfind("TROVINPUT=", 0) != 0 &&
            v.rfind("DISPLAY=", 0) != 0 && v.rfind("DATA=", 0) != 0)
            env.push_back(v);
    }
    env.push_back("DISPLAY=" + x.display);
    env.push_back(std::string("DATA=") + TROV_DEMO_DATA);
    auto run = [&](std::vector<std::string> argv, const std::string& out, PLAT_PROC* p) {
        PLAT_SPAWN_OPTS o;
        o.env = &env;
        o.output_file = out.c_str();
        o.stop_pipe = false;
        return plat_spawn(argv, &o, p);
    };
    std::string out = dir_ / "x11.txt";
    PLAT_PROC program;
    ASSERT_EQ(0, run({std::string(TROV_BIN_DIR) + "/appdefinfo", TROV_DEMO_EXEC, "--menu", "101"},
                     out, &program));
    // A failed ASSERT returns from the test at once. This destructor then ends the program, and
    // since it is declared after x it does so while the X server object still exists.
    struct Ender {
        PLAT_PROC* p;
        ~Ender() {
            if (p->pid > 0 && !p->ended) plat_proc_terminate(p, 200);
        }
    } ender{&program};
    auto xdotool = [&](std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        PLAT_PROC p;
        int code = -1;
        // -1 covers both a tool that did not start and one still running after 20 seconds;
        // otherwise the result is xdotool's own exit code.
        if (run(args, dir_ / "tool.txt", &p) != 0) return -1;
        if (plat_proc_wait_ms(&p, 20000, &code) != 1) {
            plat_proc_terminate(&p, 200);
            return -1;
        }
        return code;
    };
    // With --sync the search waits until a visible window with such a title appears, so no key is
    // sent before there is a menu.
    ASSERT_EQ(0, xdotool({"search", "--sync", "--onlyvisible", "--name", "^QVE - "}));
    // The menu mapped and waiting for keys.
    ASSERT_TRUE(wait_until_all_idle({program.pid, x.proc.pid}));
    // Down to "Service" (the grey item is passed over), into its sub-menu,
    // its second entry: a key at a time, each once the menu has taken the
    // one before (Right opens the sub-menu).
    for (const char* key : {"Down", "Down", "Right", "Down", "Return"}) {
        SCOPED_TRACE(key);
        ASSERT_EQ(0, xdotool({"key", key}));
        ASSERT_TRUE(wait_until_all_idle({program.pid, x.proc.pid}));
    }
    int code = -1;
    // The program has to end by itself after Return. Its output file is read only after that, when
    // it is complete.
    ASSERT_EQ(1, plat_proc_wait_ms(&program, 10000, &code));
    EXPECT_EQ(0, code);
    EXPECT_EQ(
        cp850(
            "Gewählt: «Fehlermeldungen» Art 9 (intern), Programm «_SHOW_ERROR_FILE», Maske 0x0000\n"
            "Menü-Ergebnis 0\n"),
        read_file(out));
}

} // namespace
