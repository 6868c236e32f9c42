// sheet_demo end to end on the headless display: event scripts and what the
// program prints and returns, the user's short-key settings in the test's
// registry, help shown through a stand-in viewer, and screenshots against
// reviewed goldens.
#include "demo_run_util.h"
#include "x11_demo_util.h"
#include "golden_png.h"

#include "qvereg.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string k_sheet_demo = std::string(TROV_BIN_DIR) + "/sheet_demo";
const std::string k_sheet_golden = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/demo/";

// Places of the dialog in the 800 x 600 frame.
const char* const k_name = "click left 289 135";    // "Bezeichnung", column 0
const char* const k_remark = "click left 289 170";  // "Bemerkung", column 0
const char* const k_bearing = "click left 205 213"; // the label "tragend"
const char* const k_steel = "click left 305 253";   // the label "Stahl"
const char* const k_sheet_ok = "click left 200 450";      // "bestätigen"
const char* const k_cancel = "click left 370 450";  // "abbrechen"
const char* const k_window = "click left 636 102";  // the title bar's window button

std::string sheet_values(const std::string& name, const std::string& remark, int bearing, int material) {
    return "Bezeichnung=\"" + name + "\" Bemerkung=\"" + remark +
           "\" tragend=" + std::to_string(bearing) + " Werkstoff=" + std::to_string(material) +
           "\n";
}

// Event-script lines, each 150 ms after the one before (the first after
// the dialog is up).
std::string sheet_script(const std::vector<std::string>& lines) {
    std::string s;
    bool first = true;
    for (const std::string& l : lines) {
        // A line with a time of its own keeps it.
        s += (l[0] == '+' ? "" : first ? "+700 " : "+150 ") + l + "\n";
        first = false;
    }
    return s;
}

class SheetDemo : public DemoRunTest {
  protected:
    std::string exec, zedazur;
    void SetUp() override {
        DemoRunTest::SetUp();
        env.push_back(std::string("DATA=") + TROV_DATA_DIR);
        // The help set DEMO and a viewer that only notes what it was asked.
        exec = dir + "/exec", zedazur = dir + "/zedazur";
        std::filesystem::create_directories(exec);
        std::filesystem::create_directories(zedazur + "/WINHELP");
        std::ofstream(zedazur + "/WINHELP/QVE_DEMO.qch") << "qch";
        std::ofstream(zedazur + "/WINHELP/QVE_DEMO.HH") << "#define Bauteil 0 bauteil\n"
                                                        << "#define Werkstoff 0 werkstoff\n";
        const std::string viewer = exec + "/Hilfeleser";
        std::ofstream(viewer) << "#!/bin/sh\necho \"$*\" >> " << dir << "/hilfe.log\n";
        chmod(viewer.c_str(), 0755);
        env.push_back("EXEC=" + exec);
        env.push_back("ZEDAZUR=" + zedazur);
    }
    void set_user(const char* name, const char* value) {
        with_registry([&] { QVESetUserString(name, value); });
    }
    std::string demo(const std::vector<std::string>& args, const std::string& in, int* code) {
        std::vector<std::string> argv = {k_sheet_demo};
        argv.insert(argv.end(), args.begin(), args.end());
        std::ofstream(dir + "/in.txt") << in;
        std::vector<std::string> e = env;
        e.push_back("TROVINPUT=" + dir + "/in.txt");
        PLAT_SPAWN_OPTS o;
        o.env = &e;
        std::string out = dir + "/out.txt";
        std::filesystem::remove(out);
        o.output_file = out.c_str();
        o.stop_pipe = false;
        PLAT_PROC p;
        if (plat_spawn(argv, &o, &p) != 0) return "<no start>";
        int c = 0;
        if (plat_proc_wait_ms(&p, 30000, &c) != 1) {
            plat_proc_terminate(&p);
            c = -1;
        }
        *code = c;
        return slurp(out);
    }
};

// The golden of the demo fixtures; a missing one is written from the
// picture when TROVWRITEGOLDEN is set (to be looked at before it is kept).
::testing::AssertionResult sheet_demo_golden(const std::string& got, const std::string& name) {
    return png_equals_new_golden(got, k_sheet_golden + name);
}

struct DialogRun {
    const char* name;
    std::vector<std::pair<const char*, const char*>> settings;
    std::vector<std::string> lines;
    std::string want;
    int code;
};

// The runs of the table; each is a test of its own, so that the test
// runner spreads their scripted seconds over its slots.
std::vector<DialogRun> dialog_runs() {
    return {
        {"Stütze typed into Bezeichnung",
         {},
         {k_name, "text Stütze", "key Return", k_sheet_ok},
         "Code 1\n" + sheet_values("Stütze", "", 0, 1),
         0},
        {"the remark scrolls over 60",
         {},
         {k_remark, "text Eine lange Bemer", "text kung zur Stütze ", "text im Erdgeschoss",
          "key Return", k_sheet_ok},
         "Code 1\n" + sheet_values("", "Eine lange Bemerkung zur Stütze im Erdgeschoss", 0, 1),
         0},
        {"Tab moves the cursor to column 8",
         {},
         {k_name, "text ab", "key Tab", "text x", "key Return", k_sheet_ok},
         "Code 1\n" + sheet_values("ab      x", "", 0, 1),
         0},
        {"Tab in jump mode ends the edit",
         {{"UseSheetJumpShortKey", "1"}},
         {k_name, "text ab", "key Tab", "text x", k_sheet_ok},
         "Code 1\n" + sheet_values("ab", "", 0, 1),
         0},
        {"Enter with the OK short key",
         {{"UseSheetOkShortKey", "1"}},
         {k_bearing, "key Return"},
         "Code 1\n" + sheet_values("", "", 1, 1),
         0},
        {"Enter without it does nothing",
         {},
         {"key Return", k_steel, k_cancel},
         "Code 2\n" + sheet_values("", "", 0, 2),
         0},
        {"ESC with the break short key",
         {{"UseSheetBreakShortKey", "1"}},
         {"key Escape"},
         "Code 2\n" + sheet_values("", "", 0, 1),
         0},
        {"the keys on the main sheet do nothing",
         {{"UseSheetBreakShortKey", "1"}, {"UseSheetOkShortKey", "1"}},
         {"click left 420 340", "key Return", "key Escape", "click left 50 550", k_cancel},
         "Code 12\nHauptblatt Code 30\nCode 2\n" + sheet_values("", "", 0, 1),
         0},
        {"a push button released outside still returns its code",
         {},
         {"press left 190 340", "move 600 520", "release left 600 520", "key Left", "key Return",
          k_cancel},
         "Code 10\nAntwort 0\nCode 2\n" + sheet_values("", "", 0, 1),
         0},
        {"a check box changes at the release",
         {},
         {k_bearing, k_bearing, k_bearing, k_sheet_ok},
         "Code 1\n" + sheet_values("", "", 1, 1),
         0},
        {"a border click counts as outside, a face click is nothing",
         {},
         {"click left 150 300", "click left 152 300", k_sheet_ok},
         "Code 1\n" + sheet_values("", "", 0, 1),
         0},
        {"after the message the remark is edited at once",
         {},
         {"click left 300 340", "key Return", "text Hinweis gelesen", "key Return", k_sheet_ok},
         "Code 11\nHinweis geschlossen\nCode 1\n" + sheet_values("", "Hinweis gelesen", 0, 1),
         0},
        {"the return flag set from the call-sometimes function",
         {},
         {"text z", k_cancel},
         "Code 0\nCode 2\n" + sheet_values("", "", 0, 1),
         0},
        {"the link button and the escape area",
         {},
         {"click left 460 287", "click left 560 230", k_window},
         "Code 20\nCode 21\nCode 2\n" + sheet_values("", "", 0, 1),
         0},
        {"the window button", {}, {k_window}, "Code 2\n" + sheet_values("", "", 0, 1), 0},
    };
}

class SheetDialogDemo : public SheetDemo, public ::testing::WithParamInterface<size_t> {};

TEST_P(SheetDialogDemo, ScriptedDialog) {
    const DialogRun r = dialog_runs()[GetParam()];
    for (auto& [name, value] : r.settings)
        set_user(name, value);
    int code = -1;
    EXPECT_EQ(demo({}, sheet_script(r.lines), &code), r.want);
    EXPECT_EQ(code, r.code);
    for (auto& [name, value] : r.settings)
        set_user(name, "0");
}

INSTANTIATE_TEST_SUITE_P(Runs, SheetDialogDemo, ::testing::Range(size_t(0), dialog_runs().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return Case_Test_Name(dialog_runs()[info.param].name);
                         });

TEST_F(SheetDemo, F1WithoutAnF1CodeShowsEveryHelpButtonsHelp) {
    set_user("UseSheetHelpShortKey", "1");
    int code = -1;
    EXPECT_EQ(demo({}, sheet_script({"key F1", "+1500 " + std::string(k_cancel)}), &code),
              "Code 2\n" + sheet_values("", "", 0, 1));
    std::string log = slurp(dir + "/hilfe.log");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
}

TEST_F(SheetDemo, Question) {
    struct Case {
        std::vector<std::string> lines;
        std::string want;
        int code;
    } cases[] = {
        {{"key Left", "key Return"}, "Antwort 0\n", 0},
        {{"key Right", "key Return"}, "Antwort 1\n", 1},
        {{"key Escape", "key Return"}, "Antwort 1\n", 1},
        {{"click left 355 327"}, "Antwort 0\n", 0},
    };
    for (const Case& c : cases) {
        int code = -1;
        EXPECT_EQ(demo({"frage"}, sheet_script(c.lines), &code), c.want);
        EXPECT_EQ(code, c.code);
    }
}

TEST_F(SheetDemo, MessageSwallowsOtherKeys) {
    int code = -1;
    EXPECT_EQ(demo({"hinweis", "2"}, sheet_script({"key a", "key b", "key Escape"}), &code),
              "Hinweis geschlossen\n");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(demo({"hinweis", "1"}, sheet_script({"key Return"}), &code), "Hinweis geschlossen\n");
}

TEST_F(SheetDemo, SpecialCharacters) {
    // The sheet centred in 800 x 600: its corner (265, 211).
    int code = -1;
    EXPECT_EQ(demo({"sonderzeichen"}, sheet_script({"click left 490 305"}), &code), "Zeichen 248\n");
    EXPECT_EQ(demo({"sonderzeichen"}, sheet_script({"click left 500 305", "click left 521 233"}), &code),
              "Zeichen -1\n");
}

TEST_F(SheetDemo, PollAndStore) {
    int code = -1;
    EXPECT_EQ(demo({"poll"},
                   sheet_script({"click left 70 125", "click left 5 5", "click left 170 310",
                           "click left 300 200", "click left 80 310"}),
                   &code),
              "Mitglied 1 Schalter 1\nMitglied 3 Schalter 1\n");
    EXPECT_EQ(demo({"ablage"}, "", &code), "Ablageplatz 0 Ebene -1\n"
                                           "geholt Ebene 0 Verschiebung 10 0\n"
                                           "Rückgabe-Code 1\n"
                                           "wieder geholt Verschiebung 50 50\n"
                                           "zurückgestellt -1\n"
                                           "zerstört Ebene -1\n");
    EXPECT_EQ(code, 0);
}

TEST_F(SheetDemo, ShownMessagesTakenBackInTurn) {
    int code = -1;
    EXPECT_EQ(demo({"zeige", "3"}, sheet_script({"key a", "key b", "key c", "key d"}), &code),
              "3 gezeigt\nzurück 3\nzurück 2\nzurück 1\n");
    std::vector<std::string> keys(12, "key a");
    std::string out = demo({"zeige", "11"}, sheet_script(keys), &code);
    EXPECT_EQ(out.substr(0, 41), "Quit_Message - Stack Overflow\n11 gezeigt\n");
    EXPECT_EQ(code, 0);
}

// ---- pictures ----

TEST_F(SheetDemo, PicturesEqualTheGoldens) {
    struct Shot {
        std::vector<std::string> args;
        std::vector<std::string> lines;
        const char* golden;
    } shots[] = {
        {{}, {"screenshot " + dir + "/bauteil.png", k_cancel}, "bauteil.png"},
        {{"hinweis", "2"}, {"screenshot " + dir + "/hinweis.png", "key Return"}, "hinweis.png"},
        {{"frage"}, {"screenshot " + dir + "/nachfrage.png", "key Return"}, "nachfrage.png"},
        {{"sonderzeichen"},
         {"move 490 305", "screenshot " + dir + "/sonderzeichen.png", "click left 490 305"},
         "sonderzeichen.png"},
        {{"zeige", "3"},
         {"screenshot " + dir + "/zeige.png", "key a", "key a", "key a", "key a"},
         "zeige.png"},
    };
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.golden);
        int code = -1;
        demo(s.args, sheet_script(s.lines), &code);
        EXPECT_TRUE(sheet_demo_golden(dir + "/" + s.golden, s.golden));
    }
}

TEST_F(SheetDemo, DraggedHiddenAndClosed) {
    int code = -1;
    // Dragged by its title bar by (100, 50): the screen of defining it there.
    demo({},
         sheet_script({"press left 300 100", "move 250 140", "release left 250 140",
                 "screenshot " + dir + "/gezogen.png", "click left 736 152"}),
         &code);
    demo({"--bei", "100", "50"}, sheet_script({"screenshot " + dir + "/dort.png", "click left 736 152"}),
         &code);
    EXPECT_TRUE(png_equals_golden(dir + "/gezogen.png", dir + "/dort.png"));
    // Hidden while the main sheet is edited, then shown: as before.
    env.push_back("TROVSCREENSHOT=" + dir + "/ende.png");
    demo({},
         sheet_script({"screenshot " + dir + "/vorher.png", "click left 420 340", "click left 50 550",
                 "+300 screenshot " + dir + "/nachher.png", k_cancel}),
         &code);
    EXPECT_TRUE(png_equals_golden(dir + "/nachher.png", dir + "/vorher.png"));
    // Closing everything gives the background back.
    EXPECT_TRUE(sheet_demo_golden(dir + "/ende.png", "hintergrund.png"));
}

} // namespace

// ---- under Xvfb ----------------------------------------------------------------

namespace {

// One step of the dialog: its event-script line and the same for xdotool
// (WIN stands for the frame's window id).
struct DialogStep {
    std::string script;
    std::vector<std::string> xdotool;
};

const std::vector<DialogStep>& sheet_x_steps() {
    static const std::vector<DialogStep> s = {
        {k_name, {"mousemove", "--window", "WIN", "289", "135", "click", "1"}},
        {"text Stütze", {"type", "--delay", "80", "Stütze"}},
        {"key ctrl+a", {"key", "ctrl+a"}},
        {"key ctrl+c", {"key", "ctrl+c"}},
        {"key Tab", {"key", "Tab"}},
        {k_steel, {"mousemove", "--window", "WIN", "305", "253", "click", "1"}},
        {k_bearing, {"mousemove", "--window", "WIN", "205", "213", "click", "1"}},
    };
    return s;
}

class SheetDemoX11 : public SheetDemo {
  protected:
    X11Demo x11;
    void SetUp() override {
        SheetDemo::SetUp();
        const std::string why_not =
            x11.start(env, dir, {"xdotool", "import", "xclip", "setxkbmap"});
        if (!why_not.empty()) GTEST_SKIP() << why_not;
        // A German keyboard, as the users have: "ü" on a key of its own.
        // Otherwise xdotool lends it a spare key code for a moment, and a
        // busy program looks the key up after the loan has ended.
        ASSERT_EQ(x11.tool({"setxkbmap", "-display", x11.x.display, "-layout", "de"}), 0);
    }
    int tool(const std::vector<std::string>& argv, std::string* out = nullptr) {
        return x11.tool(argv, out);
    }
};

TEST_F(SheetDemoX11, DialogTypedWithXdotoolAsHeadless) {
    set_user("UseSheetOkShortKey", "1");
    // The headless run: its final line and its screen before Return.
    std::vector<std::string> lines;
    for (const DialogStep& s : sheet_x_steps())
        lines.push_back(s.script);
    lines.push_back("+400 screenshot " + dir + "/headless.png");
    lines.push_back("key Return");
    int code = -1;
    const std::string want = demo({}, sheet_script(lines), &code);
    // The click on "Stahl" ends the name's edit and chooses steel.
    ASSERT_EQ(want, "Code 1\n" + sheet_values("Stütze", "", 1, 2));

    std::string out_file = dir + "/x11.txt";
    const char* const title = "^QVE - Blattdemo$";
    // Mapped, its first exposures answered and the dialog waiting for input.
    X11Program p;
    ASSERT_NO_FATAL_FAILURE(x11_start_program(x11, p, {k_sheet_demo}, out_file, title));
    X11Demo::Frame& f = p.f;
    ASSERT_EQ(f.width, 800);
    ASSERT_EQ(f.height, 600);
    for (const DialogStep& s : sheet_x_steps()) {
        SCOPED_TRACE(s.script);
        std::string said;
        ASSERT_EQ(x11.act(f, title, s.xdotool, &said), 0) << said;
        ASSERT_TRUE(x11.settle(p.pid));
    }
    // The marked field on the clipboard, in UTF-8 with its padding blanks.
    std::string clip;
    ASSERT_EQ(tool({"xclip", "-o", "-selection", "clipboard"}, &clip), 0);
    EXPECT_EQ(clip, "Stütze" + std::string(14, ' '));
    // The client area shows what the back buffer holds.
    ASSERT_TRUE(x11.drawn(p.pid));
    ASSERT_TRUE(x11.grab(f, dir + "/x11.png"));
    EXPECT_TRUE(png_equals_golden(dir + "/x11.png", dir + "/headless.png"));
    ASSERT_TRUE(x11.end_with_key(&p, "Return", &code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(slurp(out_file), want);
}

} // namespace
