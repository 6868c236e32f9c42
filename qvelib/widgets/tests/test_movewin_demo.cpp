// movewin_demo end to end on the headless display: event scripts that
// click, drag and fold its windows, with the lines it prints and its
// screenshots compared with each other; and one drag under Xvfb with
// xdotool against the headless run.
#include "demo_run_util.h"
#include "golden_png.h"
#include "x11_demo_util.h"

#include "plat/clock.h"
#include "plat/png.h"
#include "plat/process.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::string k_movewin_demo = std::string(TROV_BIN_DIR) + "/movewin_demo";

struct Shot {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    uint32_t at(int x, int y) const { return px[size_t(y) * w + x] & 0xFFFFFF; }
};

class MoveWinDemo : public DemoRunTest {
protected:
    // Runs the demo with the script lines (each 300 ms after the one before,
    // the first after 800 ms, unless a line brings its own "+N"); "shot N"
    // lines write screenshot N. The demo
    // ends with q and one more key.
    std::string demo(const std::vector<std::string>& lines, const std::vector<std::string>& args,
                     int* code) {
        std::string s;
        bool first = true;
        for (const std::string& l : lines) {
            size_t space = l.find(' ');
            std::string time = l[0] == '+' ? l.substr(0, space + 1) : first ? "+800 " : "+300 ";
            std::string line = l[0] == '+' ? l.substr(space + 1) : l;
            if (line.rfind("shot ", 0) == 0) line = "screenshot " + shot_file(line.substr(5));
            s += time + line + "\n";
            first = false;
        }
        s += "+300 key q\n+300 screenshot " + shot_file("end") + "\n+200 key Escape\n";
        std::ofstream(dir + "/in.txt") << s;
        std::vector<std::string> e = env;
        e.push_back("TROVINPUT=" + dir + "/in.txt");
        std::vector<std::string> argv = {k_movewin_demo};
        argv.insert(argv.end(), args.begin(), args.end());
        return run_argv(argv, e, code);
    }
    std::string shot_file(const std::string& name) { return dir + "/" + name + ".png"; }
    Shot shot(const std::string& name) {
        Shot s;
        EXPECT_EQ(plat_png_read(shot_file(name).c_str(), s.px, &s.w, &s.h), 0) << name;
        return s;
    }
    static size_t differ(const Shot& a, const Shot& b) {
        if (a.w != b.w || a.h != b.h) return size_t(-1);
        size_t n = 0;
        for (size_t i = 0; i < a.px.size(); ++i) n += (a.px[i] & 0xFFFFFF) != (b.px[i] & 0xFFFFFF);
        return n;
    }
    static std::string after_ready(const std::string& out) {
        size_t at = out.find("Bereit\n");
        return at == std::string::npos ? "<nicht bereit>" + out : out.substr(at + 7);
    }
    // Only the window lines (reposition and sheet calls) of the output.
    static std::string window_lines(const std::string& out) {
        std::string r, rest = after_ready(out);
        size_t at = 0;
        while (at < rest.size()) {
            size_t end = rest.find('\n', at);
            std::string l = rest.substr(at, end - at);
            if (l.rfind("Fenster", 0) == 0 || l.rfind("Blatt", 0) == 0) r += l + "\n";
            if (end == std::string::npos) break;
            at = end + 1;
        }
        return r;
    }
};

// The third window ("Querschnitt") lies on top at (380, 100)-(619, 279).
TEST_F(MoveWinDemo, APressThatMovesSevenPixelsMovesNothingAndADragMovesByTheDistance) {
    int code = 0;
    std::string out = demo({"shot start", "press left 380 100", "move 384 104", "move 387 107",
                            "release left 387 107", "shot still", "press left 380 100",
                            "move 400 110", "move 430 140", "release left 430 140", "shot moved",
                            "key h", "shot hidden"},
                           {}, &code);
    ASSERT_EQ(code, 0) << out;
    EXPECT_EQ(window_lines(out), "Fenster 3: Grund 1 Flag 1 bei 430 140\n") << out;
    Shot start = shot("start"), still = shot("still"), moved = shot("moved");
    Shot hidden = shot("hidden"), end = shot("end");
    EXPECT_EQ(differ(start, still), 0u);
    // The whole window now 50, 40 further, the background where it was.
    size_t wrong = 0;
    for (int y = 100; y <= 279; ++y)
        for (int x = 380; x <= 619; ++x) wrong += start.at(x, y) != moved.at(x + 50, y + 40);
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(moved.at(600, 110), hidden.at(600, 110));
    // After q nothing of the windows is left.
    EXPECT_EQ(differ(hidden, end), 0u);
    EXPECT_NE(differ(hidden, start), 0u);
}

struct FoldRun {
    const char* name;
    std::vector<std::string> args;
};

TEST_F(MoveWinDemo, ADoubleClickFoldsIntoAPanelAndOpensAtTheOldPlace) {
    const FoldRun runs[] = {{"no animation", {}}, {"animated", {"--animate"}}};
    for (const FoldRun& r : runs) {
        SCOPED_TRACE(r.name);
        int code = 0;
        // "Bauteil" at (60, 60)-(339, 239): a click raises it, a double click
        // folds it into a panel at the mouse, one on the panel opens it.
        std::string out = demo({"click left 120 210", "shot raised", "dblclick left 120 210",
                                "shot folded", "dblclick left 125 215", "shot opened"},
                               r.args, &code);
        ASSERT_EQ(code, 0) << out;
        EXPECT_EQ(window_lines(out), "Fenster 1: Grund 2 Flag 0 bei 120 210\n"
                                     "Fenster 1: Grund 2 Flag 1 bei 60 60\n")
            << out;
        Shot raised = shot("raised"), folded = shot("folded"), opened = shot("opened");
        EXPECT_EQ(differ(raised, opened), 0u) << "the old picture at the old place";
        EXPECT_NE(raised.at(70, 70), folded.at(70, 70));
    }
}

TEST_F(MoveWinDemo, SheetButtonsReachTheSheetFunctionWithTheLimitsFixed) {
    int code = 0;
    // "Rechnen" at (81, 111), "Zeichnen" at (81, 141).
    std::string out = demo({"press left 95 120", "+300 release left 95 120", "press left 95 150",
                            "+300 release left 95 150"},
                           {}, &code);
    ASSERT_EQ(code, 0) << out;
    EXPECT_EQ(window_lines(out), "Blatt: Code 1 Grenzen 800 600 800 600\n"
                                 "Blatt: Code 2 Grenzen 800 600 800 600\n")
        << out;
}

TEST_F(MoveWinDemo, StyleOneFoldButtonAndTitleBar) {
    int code = 0;
    // In style 1 the window "Querschnitt" spans (380, 91)-(619, 286) with its
    // fold button at (607, 95)-(615, 102); "Bauteil" has its title bar from
    // y 51.
    std::string out = demo({"shot start", "click left 611 98", "shot folded",
                            "press left 100 55", "move 120 70", "move 150 100",
                            "release left 150 100"},
                           {"--style", "1"}, &code);
    ASSERT_EQ(code, 0) << out;
    EXPECT_EQ(window_lines(out), "Fenster 3: Grund 2 Flag 0 bei 660 89\n"
                                 "Fenster 1: Grund 1 Flag 1 bei 150 109\n")
        << out;
    Shot start = shot("start"), folded = shot("folded");
    EXPECT_NE(start.at(500, 200), folded.at(500, 200));
}

TEST_F(MoveWinDemo, CutOutRepairedOverTheNewDrawing) {
    int code = 0;
    std::string out = demo({"shot start", "key x", "shot cut"}, {}, &code);
    ASSERT_EQ(code, 0) << out;
    Shot start = shot("start"), cut = shot("cut");
    // Inside a window the window is back; outside every window in the
    // rectangle the program's drawing shows.
    EXPECT_EQ(cut.at(300, 200), start.at(300, 200));
    EXPECT_EQ(cut.at(420, 150), start.at(420, 150));
    EXPECT_NE(cut.at(160, 250), start.at(160, 250));
    EXPECT_EQ(cut.at(160, 250), 0xFFE6C8u);
}

// ---- under Xvfb ----------------------------------------------------------------

class MoveWinDemoX11 : public MoveWinDemo {
protected:
    X11Demo x11;
    void SetUp() override {
        MoveWinDemo::SetUp();
        const std::string why_not = x11.start(env, dir);
        if (!why_not.empty()) GTEST_SKIP() << why_not;
    }
};

TEST_F(MoveWinDemoX11, DraggedWithXdotoolAsHeadless) {
    int code = 0;
    const std::string want = "Fenster 3: Grund 1 Flag 1 bei 430 140\n";
    std::string headless = demo({"+1500 press left 380 100", "move 400 110", "move 430 140",
                                 "release left 430 140", "+600 shot headless"},
                                {}, &code);
    ASSERT_EQ(code, 0) << headless;
    ASSERT_EQ(window_lines(headless), want);

    std::string out_file = dir + "/x11.txt";
    const char* const title = "^QVE - Schiebefenster$";
    // The first picture on the screen before anything moves.
    X11Program run;
    ASSERT_NO_FATAL_FAILURE(x11_start_program(x11, run, {k_movewin_demo}, out_file, title));
    ASSERT_NE(XvfbServer::wait_for_text(out_file, "Bereit\n", 10000).find("Bereit"), std::string::npos);
    X11Demo::Frame& f = run.f;
    ASSERT_EQ(f.width, 800);
    ASSERT_EQ(f.height, 600);
    auto shoot = [&](const std::string& name) { return x11.grab(f, dir + "/" + name); };
    ASSERT_TRUE(shoot("before.png"));
    const std::vector<std::vector<std::string>> steps = {
        {"mousemove", "--window", "WIN", "380", "100", "mousedown", "1"},
        {"mousemove", "--window", "WIN", "400", "110"},
        {"mousemove", "--window", "WIN", "430", "140"},
        {"mouseup", "1"},
    };
    // The program looks at the button when it gets round to it: should the
    // whole drag be over by then, its window still shows what it showed
    // before, and the drag is made once more.
    bool moved = false;
    for (int attempt = 0; attempt < 3 && !moved; ++attempt) {
        for (const auto& step : steps) {
            std::string said;
            ASSERT_EQ(x11.act(f, title, step, &said), 0) << said;
            ASSERT_TRUE(x11.settle(run.pid));
        }
        ASSERT_TRUE(x11.drawn(run.pid));
        ASSERT_TRUE(shoot("root.png"));
        moved = png_equals_golden(dir + "/root.png", shot_file("headless"));
        if (!moved && !png_equals_golden(dir + "/root.png", dir + "/before.png"))
            break; // moved, but not as headless: the comparison below says how
    }
    ASSERT_TRUE(x11.settle(run.pid));
    ASSERT_EQ(x11.tool({"xdotool", "key", "q"}), 0);
    std::string out = XvfbServer::wait_for_text(out_file, "Ende\n", 20000);
    EXPECT_EQ(window_lines(out), want) << out;
    ASSERT_TRUE(x11.end_with_key(&run, "space", &code));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(png_equals_golden(dir + "/root.png", shot_file("headless")));
}

} // namespace
