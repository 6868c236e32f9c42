// treeview_demo end to end on the headless display: the verification tree
// in the tree dialog with its pictures against reviewed pictures, a label
// click that propagates, Cancel putting the marks back, the whole-tree
// search opening a closed branch (and finding nothing without it), the
// small-font pass, a pick, the check list, and the refusals; once under
// Xvfb, clicked with xdotool.
#include "demo_run_util.h"
#include "golden_png.h"
#include "x11_demo_util.h"

#include "plat/clock.h"
#include "plat/process.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string k_demo = std::string(TROV_BIN_DIR) + "/treeview_demo";
const std::string k_fixtures = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/";
const std::string k_tree =
    std::string(TROV_TEST_SOURCE_DIR) + "/../../../data/demo/DATA/BAUM/PRUEFUNG.TRE";

// Places on the screen of the verification tree's sheet (bar at 257, 267,
// first tree line at y 313, 15 pixels apart).
const char* const k_field = "click left 319 272";
const char* const k_down = "click left 494 273";
const char* const k_small = "click left 566 280";
const char* const k_cancel = "click left 687 273";
const char* const k_ok = "click left 745 273";
const char* const k_querkraft = "click left 368 358";
const char* const k_biegung = "click left 360 343";

class TreeViewDemo : public DemoRunTest {
  protected:
    // Runs the demo with the script lines, 300 ms apart unless a line
    // brings its own "+N"; output and exit code.
    std::string demo(const std::vector<std::string>& args, const std::vector<std::string>& lines,
                     int* code) {
        std::string script;
        bool first = true;
        for (const std::string& l : lines) {
            script += (l[0] == '+' ? "" : first ? "+1500 " : "+300 ") + l + "\n";
            first = false;
        }
        std::ofstream(dir + "/in.txt") << script;
        std::vector<std::string> e = env;
        e.push_back("TROVINPUT=" + dir + "/in.txt");
        std::vector<std::string> argv = {k_demo};
        argv.insert(argv.end(), args.begin(), args.end());
        return run_argv(argv, e, code);
    }
    std::string shot(const char* name) { return dir + "/" + name + ".png"; }
    static bool has(const std::string& out, const std::string& part) {
        return out.find(part) != std::string::npos;
    }
};

// Labels of the tree in code page 850 as the demo prints them.
const std::string k_biegung_path = "11\tNachweise\\Tragf\x84higkeit\\Biegung\n";
const std::string k_querkraft_path = "12\tNachweise\\Tragf\x84higkeit\\Querkraft\n";
const std::string k_riss_path = "22\tNachweise\\Gebrauchstauglichkeit\\Ri\xe1"
                                "breite\n";

TEST_F(TreeViewDemo, LabelClickChecksAndOkListsTheMarks) {
    int code = 0;
    const std::string out = demo(
        {k_tree},
        {"screenshot " + shot("start"), k_querkraft, "screenshot " + shot("checked"), k_ok}, &code);
    ASSERT_EQ(code, 0) << out;
    EXPECT_TRUE(has(out, "Bereit\nDurchgang 1, Baum bei 273 306, Zeilenabstand 15\n")) << out;
    // Tragfähigkeit is now partly checked (not listed), its three leaves
    // two of three.
    EXPECT_TRUE(has(out, "Markiert: 11 12 22\nErgebnis 1, Wort 0: 0x0\nPfad: -\n" + k_biegung_path +
                             k_querkraft_path + k_riss_path))
        << out;
    EXPECT_TRUE(png_equals_new_golden(shot("start"), k_fixtures + "demo_start.png"));
    EXPECT_TRUE(png_equals_new_golden(shot("checked"), k_fixtures + "demo_checked.png"));
}

TEST_F(TreeViewDemo, CancelPutsTheMarksBackEndeKeepsThem) {
    struct Case {
        const char* name;
        std::vector<std::string> close;
        const char* expect;
    };
    const std::vector<Case> cases = {
        {"cancel", {k_cancel}, "Markiert: 11 22\nErgebnis 0, Wort 0: 0x0\n"},
        // The menu's "Ende" is its third entry, below the mouse.
        {"ende",
         {"click right 600 450", "+500 click left 620 496"},
         "Markiert: 12 22\nErgebnis 0, Wort 0: 0x0\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = {k_querkraft, k_biegung};
        lines.insert(lines.end(), c.close.begin(), c.close.end());
        int code = 0;
        const std::string out = demo({k_tree}, lines, &code);
        EXPECT_EQ(code, 0) << c.name << out;
        EXPECT_TRUE(has(out, c.expect)) << c.name << "\n" << out;
    }
}

TEST_F(TreeViewDemo, SearchOpensClosedBranchOnlyForTheWholeTree) {
    int code = 0;
    std::string out = demo(
        {k_tree, "--flags", "2080"},
        {k_field, "text Ziegel", "key Return", k_down, "+800 screenshot " + shot("found"), k_ok},
        &code);
    ASSERT_EQ(code, 0) << out;
    EXPECT_TRUE(has(out, "Auswahl: Nachweise\\Bauteile\\Dach\\Ziegel\n")) << out;
    EXPECT_TRUE(png_equals_new_golden(shot("found"), k_fixtures + "demo_found.png"));

    // Only the visible lines: the not-found message, confirmed, then Cancel.
    out = demo({k_tree},
               {k_field, "text Ziegel", "key Return", k_down, "+800 screenshot " + shot("missing"),
                "key Return", k_cancel},
               &code);
    ASSERT_EQ(code, 0) << out;
    EXPECT_TRUE(has(out, "Auswahl: -\n")) << out;
    EXPECT_TRUE(png_equals_new_golden(shot("missing"), k_fixtures + "demo_missing.png"));
}

TEST_F(TreeViewDemo, SmallFontReopensAtTheSameCentre) {
    int code = 0;
    const std::string out = demo(
        {k_tree, "--flags", "20"},
        {"click left 600 450", k_small, "+1000 screenshot " + shot("small"), "click left 745 288"},
        &code);
    ASSERT_EQ(code, 0) << out;
    // The sheet is lower by the smaller pitch and keeps its centre.
    EXPECT_TRUE(has(out, "Durchgang 2, Baum bei ")) << out;
    EXPECT_TRUE(has(out, "Zeilenabstand 13\n")) << out;
    EXPECT_TRUE(has(out, "Ergebnis 1, Wort 0: 0x120\n")) << out;
    EXPECT_TRUE(png_equals_new_golden(shot("small"), k_fixtures + "demo_small.png"));
}

TEST_F(TreeViewDemo, PickEndsWithOneAndThePath) {
    int code = 0;
    const std::string out = demo({k_tree, "--flags", "1000"}, {k_querkraft}, &code);
    ASSERT_EQ(code, 0) << out;
    EXPECT_TRUE(
        has(out, "Ergebnis 1, Wort 0: 0x1000\nPfad: Nachweise\\Tragf\x84higkeit\\Querkraft\n"))
        << out;
}

TEST_F(TreeViewDemo, CheckListHandsBackTheMarks) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        const char* expect;
    };
    // "eins" at y 417, "zwei" at y 429; the sheet's bar at y 361.
    const std::vector<Case> cases = {
        {"ok", {"click left 311 429", "click left 743 367"}, "Ergebnis 1\nMarken 1 1\n"},
        {"ok, one off", {"click left 311 417", "click left 743 367"}, "Ergebnis 1\nMarken 0 0\n"},
        {"cancel", {"click left 311 429", "click left 685 367"}, "Ergebnis 0\nMarken 1 0\n"},
    };
    for (const Case& c : cases) {
        int code = 0;
        const std::string out = demo({"--list", "eins", "zwei"}, c.lines, &code);
        EXPECT_EQ(code, 0) << c.name << out;
        EXPECT_TRUE(has(out, c.expect)) << c.name << "\n" << out;
    }
}

TEST_F(TreeViewDemo, Refusals) {
    std::ofstream(dir + "/kaputt.TRE") << " Wurzel\n0x2 1 0 2\n Kind\n0x10 2 1 0\n";
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{}, 2, "Aufruf"},
        {{dir + "/fehlt.TRE"}, 1, "Baumdatei kann nicht gelesen werden: " + dir + "/fehlt.TRE\n"},
        {{dir + "/kaputt.TRE"}, 1, "Baumdatei kann nicht gelesen werden: " + dir + "/kaputt.TRE\n"},
        {{k_tree, "--flags", "zwei"}, 2, "ungueltig"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {k_demo};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        int code = 0;
        const std::string out = run_argv(argv, env, &code);
        EXPECT_EQ(code, c.code) << out;
        EXPECT_TRUE(has(out, c.message)) << out;
    }
}

// ---- under Xvfb ----------------------------------------------------------------

class TreeViewDemoX11 : public TreeViewDemo {
  protected:
    X11Demo x11;
    void SetUp() override {
        TreeViewDemo::SetUp();
        const std::string why_not = x11.start(env, dir);
        if (!why_not.empty()) GTEST_SKIP() << why_not;
    }
};

TEST_F(TreeViewDemoX11, ClickedAndEndedWithOk) {
    const std::string out_file = dir + "/x11.txt";
    const char* const title = "^QVE - Baumansicht$";
    // Mapped and its first exposures answered before the click.
    X11Program demo;
    ASSERT_NO_FATAL_FAILURE(x11_start_program(x11, demo, {k_demo, k_tree}, out_file, title));
    ASSERT_NE(XvfbServer::wait_for_text(out_file, "Bereit\n", 10000).find("Bereit"), std::string::npos);
    X11Demo::Frame& f = demo.f;
    // Querkraft's label, then OK.
    ASSERT_EQ(x11.act(f, title, {"mousemove", "--window", "WIN", "368", "358", "click", "1"}), 0);
    int code = -1;
    ASSERT_TRUE(x11.end_with_click(&demo, f, title, "745", "273", &code));
    EXPECT_EQ(code, 0);
    const std::string out = slurp(out_file);
    EXPECT_TRUE(has(out, "Ergebnis 1, Wort 0: 0x0\nPfad: -\n" + k_biegung_path + k_querkraft_path +
                             k_riss_path))
        << out;
}

} // namespace
