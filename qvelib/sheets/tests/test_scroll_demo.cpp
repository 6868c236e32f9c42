// scroll_demo end to end on the headless display: event scripts and the
// drawing calls and codes it prints, a held arrow, screenshots against
// reviewed goldens, and one run under Xvfb typed at with xdotool.
#include "demo_script_util.h"
#include "x11_demo_util.h"
#include "golden_png.h"

#include "plat/clock.h"
#include "plat/process.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string k_scroll_demo = std::string(TROV_BIN_DIR) + "/scroll_demo";
const std::string k_scroll_golden = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/scrolldemo/";
const char* const k_end = "click left 40 510"; // "Ende"

std::string scroll_script(const std::vector<std::string>& lines) { return timed_script(lines, 250, k_end); }

// (The wheel lines of a script turn the wheel where the pointer is: a
// "move" puts it there first.)

// What the demo printed after it was ready, up to its end.
std::string shown(const std::string& out) {
    std::string rest = after_ready(out);
    size_t end = rest.find("Code 99\n");
    return end == std::string::npos ? rest : rest.substr(0, end + 8);
}

class ScrollDemo : public ScriptedDemoTest {
  protected:
    std::string demo(const std::vector<std::string>& lines, int* code,
                     const std::vector<std::string>& args = {}) {
        return run_script(k_scroll_demo, scroll_script(lines), args, code);
    }
};

struct ScrollRun {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> lines;
    std::string want;
};

// The runs of the table; each is a test of its own, so that the test
// runner spreads their scripted seconds over its slots.
std::vector<ScrollRun> scroll_runs() {
    // The plan: 400 x 300 onto 2000 x 2000, largest origin 1601, 1701.
    // Its horizontal thumb is 75 pixels long over 373, at x 33 to start.
    const std::vector<std::string> shift_drag = {"keydown shift", "press left 620 140", "move 620 100",
                                                 "move 620 60", "release left 620 60", "keyup shift"};
    return {
        {"the wheel over the plan moves it by 50",
         {},
         {"move 200 200", "wheel -120 200 200", "wheel -120 200 200", "wheel 120 200 200", "wheel 120 200 200",
          "wheel 120 200 200"},
         "Plan: Modus 2 Ursprung 0 50\nPlan: Modus 2 Ursprung 0 100\nPlan: Modus 2 Ursprung 0 50\n"
         "Plan: Modus 2 Ursprung 0 0\nCode 99\n"},
        {"the wheel at the list's ends gives its limit codes",
         {},
         {"move 600 150", "wheel 120 600 150", "press left 778 60", "move 778 400",
          "release left 778 400", "move 600 150", "wheel -120 600 150"},
         "Code 21\nListe: Modus 0 Ursprung 0 1801\nCode 22\nCode 99\n"},
        {"a click on the list gives its code, a press on a trough nothing",
         {},
         {"click left 600 150", "click left 428 200", "click left 300 348"},
         "Code 20\nCode 99\n"},
        {"the list's thumb dragged: one call at the release",
         {},
         {"press left 778 60", "move 778 100", "move 778 140", "release left 778 140"},
         "Liste: Modus 0 Ursprung 0 913\nCode 99\n"},
        {"the plan's thumb dragged past the end: a call per movement",
         {},
         {"press left 60 348", "move 200 348", "move 700 348", "release left 700 348"},
         "Plan: Modus 0 Ursprung 702 0\nPlan: Modus 0 Ursprung 1601 0\nCode 99\n"},
        {"the plan panned, and past its edge", {},
         {"press left 200 200", "move 150 120", "release left 150 120", "press left 200 200",
          "move 300 300", "release left 300 300"},
         "Plan: Modus 0 Ursprung 50 80\nPlan: Modus 0 Ursprung 0 0\nCode 99\n"},
        {"Shift-drag pans the list, drawn once at the release", {}, shift_drag,
         "Liste: Modus 0 Ursprung 0 80\nCode 20\nCode 99\n"},
        {"without the option Shift-drag only gives the code", {"--ohne-shift"}, shift_drag,
         "Code 20\nCode 99\n"},
    };
}

class ScrollScriptDemo : public ScrollDemo, public ::testing::WithParamInterface<size_t> {};

TEST_P(ScrollScriptDemo, ScriptedRun) {
    const ScrollRun r = scroll_runs()[GetParam()];
    int code = -1;
    std::string out = demo(r.lines, &code, r.args);
    EXPECT_EQ(shown(out), r.want) << out;
    EXPECT_EQ(code, 0);
}

INSTANTIATE_TEST_SUITE_P(Runs, ScrollScriptDemo, ::testing::Range(size_t(0), scroll_runs().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return Case_Test_Name(scroll_runs()[info.param].name);
                         });

TEST_F(ScrollDemo, AHeldArrowStepsByTheIncrement) {
    int code = -1;
    std::string out = demo({"press left 428 335", "+1000 release left 428 335"}, &code);
    std::string lines = shown(out);
    int steps = 0;
    for (size_t at = 0; (at = lines.find("Plan: Modus 0 Ursprung 0 ", at)) != std::string::npos; ++at) {
        ++steps;
        EXPECT_EQ(std::atoi(lines.c_str() + at + 25), 10 * steps) << lines;
    }
    // One at once, one after 0.4 s and one every 0.05 s of the rest of
    // about a second; a loaded machine makes fewer, never more.
    EXPECT_GE(steps, 3) << lines;
    EXPECT_LE(steps, 2 + int((1.1 - 0.4) / 0.05) + 1) << lines;
}

TEST_F(ScrollDemo, PicturesEqualTheGoldens) {
    struct Shot {
        std::vector<std::string> lines;
        const char* golden;
    } shots[] = {
        {{"screenshot " + dir + "/start.png"}, "start.png"},
        {{"move 200 200", "wheel -120 200 200", "wheel -120 200 200",
          "+300 screenshot " + dir + "/wheel.png"},
         "wheel.png"},
        {{"press left 60 348", "move 200 348", "release left 200 348",
          "+300 screenshot " + dir + "/thumb.png"},
         "thumb.png"},
        {{"keydown shift", "press left 620 140", "move 620 100", "move 640 60",
          "+300 screenshot " + dir + "/grid.png", "release left 640 60", "keyup shift"},
         "grid.png"},
        {{"keydown shift", "press left 620 140", "move 620 100", "move 640 60", "release left 640 60",
          "keyup shift", "+300 screenshot " + dir + "/panned.png"},
         "panned.png"},
    };
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.golden);
        int code = -1;
        demo(s.lines, &code);
        EXPECT_TRUE(png_equals_new_golden(dir + "/" + s.golden, k_scroll_golden + s.golden));
    }
}

// ---- under Xvfb ----------------------------------------------------------------

// Wheel down twice and up once over the plan, a short press on the plan's
// down arrow (one step), the plan's horizontal thumb dragged, a Shift-drag
// of the list, "Ende".
const std::vector<XStep>& scroll_x_steps() {
    static const std::vector<XStep> s = {
        {"move 200 200", x_at("200", "200", {}), 300},
        {"wheel -120 200 200", {"click", "5"}, 400},
        {"wheel -120 200 200", {"click", "5"}, 400},
        {"wheel 120 200 200", {"click", "4"}, 400},
        {"press left 428 335", x_at("428", "335", {"mousedown", "1"}), 150, true},
        {"release left 428 335", {"mouseup", "1"}, 400},
        {"press left 60 348", x_at("60", "348", {"mousedown", "1"}), 300},
        {"move 200 348", x_at("200", "348", {}), 300},
        {"release left 200 348", {"mouseup", "1"}, 400},
        {"move 620 140", x_at("620", "140", {}), 300},
        {"keydown shift", {"keydown", "shift"}, 300},
        {"press left 620 140", {"mousedown", "1"}, 300},
        {"move 620 100", x_at("620", "100", {}), 300},
        {"release left 620 100", {"mouseup", "1"}, 300},
        {"keyup shift", {"keyup", "shift"}, 400},
        {"click left 40 510", x_at("40", "510", {"click", "1"}), 400},
    };
    return s;
}

class ScrollDemoX11 : public ScrollDemo {
  protected:
    X11Demo x11;
    void SetUp() override {
        ScrollDemo::SetUp();
        const std::string why_not = x11.start(env, dir);
        if (!why_not.empty()) GTEST_SKIP() << why_not;
    }
};

TEST_F(ScrollDemoX11, SameCallsAsHeadlessAndTheScreenShowsTheBackBuffer) {
    int code = -1;
    const std::string headless = shown(run_script(k_scroll_demo, x_steps_script(scroll_x_steps()), {}, &code));
    EXPECT_EQ(headless, "Plan: Modus 2 Ursprung 0 50\nPlan: Modus 2 Ursprung 0 100\n"
                        "Plan: Modus 2 Ursprung 0 50\nPlan: Modus 0 Ursprung 0 60\n"
                        "Plan: Modus 0 Ursprung 702 60\nListe: Modus 0 Ursprung 0 40\nCode 20\n"
                        "Code 99\n");

    X11StepsRun r = x11_run_steps(x11, k_scroll_demo, {}, "^QVE - Rolldemo$", scroll_x_steps());
    ASSERT_EQ(r.width, 800);
    ASSERT_EQ(r.height, 600);
    EXPECT_EQ(shown(r.out), headless) << r.out;
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(png_equals_golden(r.screen_png, r.back_buffer_png));
}

} // namespace
