// toolsheet_demo end to end on the headless display: its sheet and the open
// selector list against reviewed goldens, and event scripts whose printed
// variables show what the clicks and keys changed.
#include "demo_run_util.h"
#include "x11_demo_util.h"
#include "golden_png.h"

#include "qvereg.h"

#include <string>

namespace {
const std::string kDemo = std::string(TROV_BIN_DIR) + "/toolsheet_demo";
// The "Ende" button, left with a move first so the area's wait ends; each
// line waits until the program waits for input again, so that on a loaded
// machine the click does not come together with the move that ends the wait.
const std::string kEnd = "~100 move 80 522\n~100 click left 80 522\n";

std::string last_line(const std::string& out) {
    std::string line;
    size_t end = out.rfind("Pruefung=");
    if (end != std::string::npos) line = out.substr(end, out.find('\n', end) - end);
    return line;
}
class ToolSheetDemo : public DemoRunTest {};

TEST_F(ToolSheetDemo, TheSheetAndTheOpenSelectorListEqualTheirGoldens) {
    struct Case {
        const char* golden;
        const char* script;
    } cases[] = {
        // Taken while the sheet waits, before the mouse enters the area.
        {"toolsheet.png", "+500 screenshot SHOT\n+100 move 300 300\n"},
        // The 40-entry selector opens its list with a scroll bar.
        {"toolsheet_selector.png", "move 300 300\n+100 click left 240 310\n+300 screenshot "
                                   "SHOT\n+100 move 240 330\n+100 key Escape\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        std::string shot = dir + "/" + c.golden;
        std::string script = c.script;
        script.replace(script.find("SHOT"), 4, shot);
        int code = -1;
        std::string out = run(kDemo, script + kEnd, &code);
        EXPECT_EQ(code, 0) << out;
        EXPECT_TRUE(png_equals_new_golden(shot, std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/" +
                                                    c.golden));
    }
}

TEST_F(ToolSheetDemo, ClicksAndKeysChangeTheVariables) {
    struct Case {
        const char* name;
        const char* script;
        const char* want; // part of the last printed line
    } cases[] = {
        {"nothing done", "", "Pruefung=1 0 1 Art=2 Bauteil=0 Klick=0"},
        {"a click on the check box toggles it", "+100 click left 86 180\n", "Pruefung=1 1 1"},
        {"a click on a disabled check item does not", "+100 click left 86 200\n", "Pruefung=1 0 1"},
        {"a radio mark", "+100 click left 266 160\n", "Art=1"},
        {"a hot text", "+100 click left 460 165\n", "Bauteil=1"},
        {"the hot rectangle", "+100 click left 250 387\n", "Klick=13"},
        {"a bitmap button", "+100 click left 118 388\n", "Klick=11"},
        {"Down, Down, Enter in the selector list, then Escape in the next field",
         "+100 click left 240 310\n+300 key Down\n+100 key Down\n+100 key Return\n+300 key "
         "Escape\n",
         "Profil=9"},
        {"Escape keeps the selector", "+100 click left 240 310\n+300 key Down\n+100 key Escape\n",
         "Profil=7"},
        {"typing at the end of the edit field's first line",
         "+100 click left 200 450\n+200 key End\n+100 text Hallo\n+100 click left 600 200\n",
         "Bemerkung=\"Zeile einsHallo|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int code = -1;
        std::string out = run(kDemo, std::string("move 300 300\n") + c.script + kEnd, &code);
        EXPECT_EQ(code, 0) << out;
        EXPECT_NE(last_line(out).find(c.want), std::string::npos) << out;
    }
}

TEST_F(ToolSheetDemo, EnterOverTheAreaStoresItsValueOnlyWithTheUsersEnterShortKey) {
    // The screenshot holds what follows until the demo first waits: a key
    // that came before the sheet's edit loop started would be thrown away
    // with the keys found waiting there.
    const std::string script = "+100 screenshot " + dir +
                               "/start.png\n+100 move 300 300\n+300 move 310 300\n+300 key "
                               "Return\n+300 move 300 300\n";
    int code = -1;
    std::string out = run(kDemo, script + kEnd, &code);
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(last_line(out).find("Klick=0 "), std::string::npos) << out;

    with_registry([] { QVESetUserString("UseSheetOkShortKey", "1"); });
    out = run(kDemo, script + kEnd, &code);
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(last_line(out).find("Klick=77 "), std::string::npos) << out;
}

// ---- under Xvfb ------------------------------------------------------------------------
// Open the 40-entry selector with a click, turn the wheel in its list and
// pick with a click; click into the edit field, type at the end of its first
// line, Ctrl+A, Ctrl+C, and paste once more at the text's end (the platform
// clipboard read back); the clipboard goes to a file while the demo still
// owns it; a click outside the field, then "Ende".
std::vector<XStep> x_steps(const std::string& clip_file) {
    return {
        {"move 300 300", x_at("300", "300", {}), 300},
        {"click left 240 310", x_at("240", "310", {"click", "1"}), 700},
        {"wheel -120 260 200", x_at("260", "200", {"click", "5"}), 500},
        {"click left 260 150", x_at("260", "150", {"click", "1"}), 700},
        {"click left 200 450", x_at("200", "450", {"click", "1"}), 500},
        {"key End", {"key", "End"}, 300},
        {"text Hallo", {"type", "--delay", "80", "Hallo"}, 500},
        {"key ctrl+a", {"key", "ctrl+a"}, 300},
        {"key ctrl+c", {"key", "ctrl+c"}, 300},
        {"key ctrl+End", {"key", "ctrl+End"}, 300},
        {"key ctrl+v", {"key", "ctrl+v"}, 500},
        {"move 201 450",
         x_at("201", "450",
              {"exec", "--sync", "sh", "-c", "xclip -o -selection clipboard > " + clip_file}),
         300},
        {"click left 600 200", x_at("600", "200", {"click", "1"}), 500},
        {"move 80 522", x_at("80", "522", {}), 300},
        {"click left 80 522", {"click", "1"}, 500},
    };
}

// The demo's lines of variables.
std::string variable_lines(const std::string& out) {
    std::string kept;
    for (size_t a = 0, b; (b = out.find('\n', a)) != std::string::npos; a = b + 1)
        if (out.compare(a, 9, "Pruefung=") == 0) kept += out.substr(a, b - a + 1);
    return kept;
}

class ToolSheetDemoX11 : public ToolSheetDemo {
  protected:
    X11Demo x11;
    void SetUp() override {
        ToolSheetDemo::SetUp();
        const std::string why_not = x11.start(env, dir, {"xdotool", "import", "xclip"});
        if (!why_not.empty()) GTEST_SKIP() << why_not;
    }
};

TEST_F(ToolSheetDemoX11, TheSameLinesAsHeadlessTheClipboardAndTheScreen) {
    const std::string clip_file = dir + "/clip.txt";
    const std::vector<XStep> steps = x_steps(clip_file);
    int code = -1;
    const std::string headless = variable_lines(run(kDemo, x_steps_script(steps), &code));
    EXPECT_EQ(code, 0);
    // The text without its final newline, pasted once more before it.
    const std::string typed = "Zeile einsHallo|ein etwas l\xc3\xa4ngerer Text, der umbrochen wird.";
    // The wheel moved the list by one row: the row at y 150 is entry 9.
    ASSERT_NE(headless.find("Profil=9 "), std::string::npos) << headless;
    ASSERT_NE(headless.find("Bemerkung=\"" + typed + typed + "|\""), std::string::npos) << headless;

    X11StepsRun r = x11_run_steps(x11, kDemo, {}, "^QVE - Werkzeugblatt$", steps);
    ASSERT_EQ(r.width, 800);
    ASSERT_EQ(r.height, 600);
    EXPECT_EQ(variable_lines(r.out), headless) << r.out;
    EXPECT_EQ(r.code, 0);
    // The whole text but its final newline, in UTF-8.
    EXPECT_EQ(slurp(clip_file),
              "Zeile einsHallo\nein etwas l\xc3\xa4ngerer Text, der umbrochen wird.");
    EXPECT_TRUE(png_equals_golden(r.screen_png, r.back_buffer_png));
}

} // namespace
