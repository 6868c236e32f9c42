// toolsheet_demo end to end on the headless display: its sheet and the open
// selector list against reviewed goldens, and event scripts whose printed
// variables show what the clicks and keys changed.
#include "demo_run_util.h"
#include "golden_png.h"

#include "qvereg.h"

#include <string>

namespace {
const std::string kDemo = std::string(TROV_BIN_DIR) + "/toolsheet_demo";
// The "Ende" button, left with a move first so the area's wait ends.
const std::string kEnd = "+100 move 80 522\n+100 click left 80 522\n";

std::string last_line(const std::string& out) {
    std::string line;
    size_t end = out.rfind("Pruefung=");
    if (end != std::string::npos) line = out.substr(end, out.find('\n', end) - end);
    return line;
}
} // namespace

class ToolSheetDemo : public DemoRunTest {};

TEST_F(ToolSheetDemo, TheSheetAndTheOpenSelectorListEqualTheirGoldens) {
    struct Case {
        const char* golden;
        const char* script;
    } cases[] = {
        // Taken while the sheet waits, before the mouse enters the area.
        {"toolsheet.png", "+500 screenshot SHOT\n+100 move 300 300\n"},
        // The 40-entry selector opens its list with a scroll bar.
        {"toolsheet_selector.png", "move 300 300\n+100 click left 240 310\n+300 screenshot SHOT\n+100 move 240 330\n+100 key Escape\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        std::string shot = dir + "/" + c.golden;
        std::string script = c.script;
        script.replace(script.find("SHOT"), 4, shot);
        int code = -1;
        std::string out = run(kDemo, script + kEnd, &code);
        EXPECT_EQ(code, 0) << out;
        EXPECT_TRUE(png_equals_new_golden(shot, std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/" + c.golden));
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
         "+100 click left 240 310\n+300 key Down\n+100 key Down\n+100 key Return\n+300 key Escape\n",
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
    const std::string script = "move 300 300\n+300 move 310 300\n+300 key Return\n+300 move 300 300\n";
    int code = -1;
    std::string out = run(kDemo, script + kEnd, &code);
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(last_line(out).find("Klick=0 "), std::string::npos) << out;

    with_registry([] { QVESetUserString("UseSheetOkShortKey", "1"); });
    out = run(kDemo, script + kEnd, &code);
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(last_line(out).find("Klick=77 "), std::string::npos) << out;
}
