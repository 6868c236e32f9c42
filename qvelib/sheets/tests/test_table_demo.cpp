// table_demo end to end on the headless display: paging and the wheel
// through Set_Tabel_Scroll, the dump through the Get functions, and
// screenshots against reviewed goldens.
#include "demo_script_util.h"
#include "x11_demo_util.h"
#include "golden_png.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string k_table_demo = std::string(TROV_BIN_DIR) + "/table_demo";
const std::string k_table_golden = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/tabledemo/";

// What the demo printed after "Bereit" up to its closing dump.
std::string scrolled(const std::string& out) {
    std::string shown = after_ready(out);
    size_t dump = shown.find(" Zeilen\n");
    if (dump == std::string::npos) return shown;
    return shown.substr(0, shown.rfind('\n', dump) == std::string::npos ? 0 : shown.rfind('\n', dump) + 1);
}

class TableDemo : public ScriptedDemoTest {
  protected:
    std::string demo(const std::vector<std::string>& lines, const std::vector<std::string>& args,
                     int* code) {
        return run_script(k_table_demo, timed_script(lines, 200, "key Escape"), args, code);
    }
};

TEST_F(TableDemo, PagingAndTheWheelTable) {
    struct Run {
        const char* name;
        std::vector<std::string> args, lines;
        std::string want;
    } runs[] = {
        {"two pages down and one up", {}, {"key Next", "key Next", "key Prior"},
         "Zeile 21 oben\nZeile 41 oben\nZeile 21 oben\n"},
        {"the wheel moves three lines", {}, {"move 300 200", "wheel -120 300 200", "wheel -240 300 200", "wheel 120 300 200"},
         "Zeile 4 oben\nZeile 10 oben\nZeile 7 oben\n"},
        {"the last page stops at the end, the first at the start", {"--lines", "50"},
         {"key Next", "key Next", "key Next", "key Prior", "key Prior", "key Prior"},
         "Zeile 21 oben\nZeile 31 oben\nZeile 11 oben\nZeile 1 oben\n"},
        {"a table shorter than a page does not move", {"--lines", "12"}, {"key Next"}, ""},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.name);
        int code = -1;
        std::string out = demo(r.lines, r.args, &code);
        EXPECT_EQ(scrolled(out), r.want) << out;
        EXPECT_EQ(code, 0);
    }
}

TEST_F(TableDemo, TheDumpReadsEveryCellAndId) {
    int code = -1;
    std::string out = demo({}, {"--lines", "1000", "--dump"}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_NE(out.find("1000 Zeilen\n"), std::string::npos) << out.substr(0, 400);
    for (const char* line : {"0: Id 1 Nr 1 Bezeichnung \"Eigengewicht 1          \" Wert 1.25\n",
                             "6: Id 7 Nr 7 Bezeichnung \"Schnee 2                \" Wert 8.75\n",
                             "999: Id 1000 Nr 1000 Bezeichnung \"Temperatur 200          \" Wert 1250.00\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line;
    EXPECT_EQ(out.find("1000: "), std::string::npos);
}

TEST_F(TableDemo, PicturesEqualTheGoldens) {
    struct Shot {
        std::vector<std::string> args, lines;
        const char* golden;
    } shots[] = {
        {{}, {"screenshot " + dir + "/oben.png"}, "oben.png"},
        {{},
         {"key Next", "key Next", "key Next", "key Next", "key Next", "key Next", "key Next",
          "key Next", "key Next", "key Next", "+300 screenshot " + dir + "/ende.png"},
         "ende.png"},
        {{"--lines", "1000"},
         {"key Next", "key Next", "key Next", "key Next", "key Next", "move 300 200", "wheel -120 300 200",
          "+300 screenshot " + dir + "/tausend.png"},
         "tausend.png"},
    };
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.golden);
        int code = -1;
        demo(s.lines, s.args, &code);
        EXPECT_TRUE(png_equals_new_golden(dir + "/" + s.golden, k_table_golden + s.golden));
    }
}

// The ids of the closing dump, in line order ("1 2 -3 "), and the
// "Wert" of each line.
std::string ids_of(const std::string& out) {
    std::istringstream in(out);
    std::string line, ids;
    while (std::getline(in, line)) {
        size_t at = line.find(": Id ");
        if (at == std::string::npos || line.find("Tabelle") != std::string::npos) continue;
        ids += line.substr(at + 5, line.find(' ', at + 5) - at - 5) + " ";
    }
    return ids;
}

struct EditRun {
    const char* name;
    std::vector<std::string> args, lines;
    std::string ids;
    const char* also = nullptr; // a line the run prints
};

// The runs of the table; each is a test of its own, so that the test
// runner spreads their scripted seconds over its slots.
std::vector<EditRun> editing_runs() {
    return {
        {"Alt+L on 2 and 3, Alt+Z on 3: copies -3 and -4 at 4 and 5", {"--lines", "6"},
         {"key Down", "key Down", "key alt+l", "key Down", "key alt+l", "key alt+z", "key Escape"},
         "1 2 3 4 -3 -4 5 6 "},
        {"copying onto the block itself is refused", {"--lines", "6"},
         {"key Down", "key Down", "key alt+l", "key Down", "key alt+l", "key Up", "key alt+z",
          "+600 key Return", "key Escape"},
         "1 2 3 4 5 6 "},
        {"block 4..5 moved behind line 0", {"--lines", "6"},
         {"key Down", "key Down", "key Down", "key Down", "key alt+l", "key Down", "key alt+l",
          "key Up", "key Up", "key Up", "key Up", "key Up", "key alt+m", "key Escape"},
         "1 5 6 2 3 4 "},
        {"Alt+D keeps the locked line and says why", {"--lines", "6"},
         {"key alt+l", "key Down", "key Down", "key alt+l", "key alt+d", "key Escape"}, "2 4 5 6 ",
         "Zeile 2 ist gesperrt: sie traegt das Eigengewicht.\n"},
        {"F7 on the only line leaves an empty table", {"--lines", "1"}, {"key F7"}, "",
         "0 Zeilen\n"},
        {"F10 and F9 insert before and after", {"--lines", "3"},
         {"key Down", "key F10", "key F9", "key Escape"}, "1 0 2 0 3 "},
        {"Enter in the last cell appends a line", {"--lines", "2"},
         {"key Down", "key Tab", "key Tab", "key Return", "key Escape"}, "1 2 0 "},
        {"with --max 2 it only goes back to the first column", {"--lines", "2", "--max", "2"},
         {"key Down", "key Tab", "key Tab", "key Return", "key Escape"}, "1 2 "},
    };
}

class TableEditDemo : public TableDemo, public ::testing::WithParamInterface<size_t> {};

TEST_P(TableEditDemo, EditingScript) {
    const EditRun r = editing_runs()[GetParam()];
    std::vector<std::string> args = r.args;
    args.push_back("--bearbeiten");
    int code = -1;
    std::string out = demo(r.lines, args, &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ids_of(after_ready(out)), r.ids) << out;
    if (r.also) {
        EXPECT_NE(out.find(r.also), std::string::npos) << out;
    }
    EXPECT_NE(out.find("Tabelle: erste 1 letzte 0 linke 1 rechte 0 Marke 0 Art 1"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Runs, TableEditDemo, ::testing::Range(size_t(0), editing_runs().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return Case_Test_Name(editing_runs()[info.param].name);
                         });

// The cell menu: opened by the right button in the cell being edited (a
// reviewed golden of it), its entries do what their keys do.
TEST_F(TableDemo, TheCellMenuTable) {
    int code = -1;
    demo({"+300 click right 160 102", "+600 screenshot " + dir + "/zellmenue.png", "+300 key Escape",
          "+300 key Escape"},
         {"--lines", "3", "--bearbeiten"}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(png_equals_new_golden(dir + "/zellmenue.png", k_table_golden + "zellmenue.png"));
    struct Run {
        const char* name;
        std::vector<std::string> lines;
        std::string ids;
    } runs[] = {
        {"Zeile entfernen (F7)", {"+300 click right 160 102", "+600 click left 230 132"}, "2 3 "},
        {"Zeile einfuegen, vor aktuelle Zeile (F10)",
         {"+300 click right 160 102", "+600 click left 240 114", "+600 click left 450 114"},
         "0 1 2 3 "},
        {"Zeile einfuegen, hinter aktuelle Zeile (F9)",
         {"+300 click right 160 102", "+600 click left 240 114", "+600 click left 450 132"},
         "1 0 2 3 "},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.name);
        std::vector<std::string> lines = r.lines;
        lines.push_back("+600 key Escape");
        std::string out = demo(lines, {"--lines", "3", "--bearbeiten"}, &code);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(ids_of(after_ready(out)), r.ids) << out;
    }
}

// The closing dump without the lines of the table editor.
std::string table_of(const std::string& out) {
    std::string shown = after_ready(out), rows;
    std::istringstream in(shown);
    std::string line;
    while (std::getline(in, line))
        if (line.find(": Id ") != std::string::npos) rows += line + "\n";
    return rows;
}

TEST_F(TableDemo, TheCopyButtonSavesAndARestartLoads) {
    std::string dram = dir + "/dram";
    std::filesystem::create_directories(dram);
    env.push_back("DRAM=" + dram);
    // The library sheet lies around the middle of the 800 x 600 client. The
    // script waits long between the steps: keys that come while no editor
    // waits for them are not for the sheet and are dropped.
    const int LX = 400 - 184, LY = 300 - 69;
    auto at = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y); };
    int code = -1;
    std::string saved = demo({"key Tab", "key Tab", "key F5", "text 99", "key Return", "key Escape",
                              "click left " + at(150, 420), "+1500 click left " + at(LX + 90, LY + 52),
                              "+1000 text Probe", "+1000 key Return",
                              "+1000 click left " + at(LX + 337, LY + 118), "+1500 move 5 5"},
                             {"--lines", "3", "--bearbeiten"}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_NE(saved.find("0: Id 1 Nr 1 Bezeichnung \"Eigengewicht 1          \" Wert 99.00"),
              std::string::npos) << saved;
    EXPECT_TRUE(std::filesystem::exists(dram + "/TABDEMO.KEY"));
    std::string loaded = demo({"click left " + at(150, 420), "+1500 click left " + at(LX + 16, LY + 80),
                               "+1000 click left " + at(LX + 337, LY + 118), "+1500 move 5 5"},
                              {"--lines", "0"}, &code);
    EXPECT_EQ(code, 0);
    // The loaded lines are the client's lines again: ids from 1.
    EXPECT_EQ(table_of(loaded), table_of(saved)) << loaded;
}

// ---- under Xvfb ----------------------------------------------------------------

// The library sheet lies around the middle of the 800 x 600 client.
constexpr int k_lx = 400 - 184, k_ly = 300 - 69;

// A cell clicked and typed into, Tab, F9 and a number in the new line, the
// line marked with Alt+L twice and copied with Alt+Z, the editor left; then
// the copy button, the name "Probe", Return and OK save the table, and the
// demo is left with Escape. The library steps wait long: keys that come
// while no editor waits for them are dropped.
const std::vector<XStep>& table_x_steps() {
    static const std::vector<XStep> s = {
        {"click left 250 116", x_at("250", "116", {"click", "1"}), 500},
        {"text X", {"type", "X"}, 400},
        {"key Tab", {"key", "Tab"}, 400},
        {"key F9", {"key", "F9"}, 500},
        {"text 5", {"type", "5"}, 400},
        {"key alt+l", {"key", "alt+l"}, 400},
        {"key alt+l", {"key", "alt+l"}, 400},
        {"key alt+z", {"key", "alt+z"}, 500},
        {"key Escape", {"key", "Escape"}, 600},
        {"click left 150 420", x_at("150", "420", {"click", "1"}), 1500},
        {"click left " + std::to_string(k_lx + 90) + " " + std::to_string(k_ly + 52),
         x_at(std::to_string(k_lx + 90).c_str(), std::to_string(k_ly + 52).c_str(), {"click", "1"}), 1000},
        {"text Probe", {"type", "--delay", "80", "Probe"}, 1000},
        {"key Return", {"key", "Return"}, 1000},
        {"click left " + std::to_string(k_lx + 337) + " " + std::to_string(k_ly + 118),
         x_at(std::to_string(k_lx + 337).c_str(), std::to_string(k_ly + 118).c_str(), {"click", "1"}),
         1500},
        {"move 5 5", x_at("5", "5", {}), 500},
        {"key Escape", {"key", "Escape"}, 800},
    };
    return s;
}

class TableDemoX11 : public TableDemo {
  protected:
    X11Demo x11;
    void SetUp() override {
        TableDemo::SetUp();
        const std::string why_not = x11.start(env, dir);
        if (!why_not.empty()) GTEST_SKIP() << why_not;
    }
};

TEST_F(TableDemoX11, SameTableAsHeadlessAndTheEntrySaved) {
    const std::vector<std::string> args = {"--lines", "3"};
    const std::string headless_dram = dir + "/dram_headless", x_dram = dir + "/dram_x11";
    std::filesystem::create_directories(headless_dram);
    std::filesystem::create_directories(x_dram);
    env.push_back("DRAM=" + headless_dram);
    x11.xenv.push_back("DRAM=" + x_dram);
    int code = -1;
    const std::string headless = table_of(run_script(k_table_demo, x_steps_script(table_x_steps()), args, &code));
    EXPECT_EQ(code, 0);
    // F9 put a new line behind the clicked one, Alt+Z a copy of the marked
    // line (id -2) behind it.
    EXPECT_EQ(ids_of(headless), "1 2 -2 0 3 ") << headless;
    EXPECT_TRUE(std::filesystem::exists(headless_dram + "/TABDEMO.KEY"));

    X11StepsRun r = x11_run_steps(x11, k_table_demo, args, "^QVE - Tabellendemo$", table_x_steps());
    EXPECT_EQ(table_of(r.out), headless) << r.out;
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(std::filesystem::exists(x_dram + "/TABDEMO.KEY"));
    EXPECT_TRUE(png_equals_golden(r.screen_png, r.back_buffer_png));
}

} // namespace
