// kvltable_view end to end on the headless display: the showcase table in
// the dialog, a search typed into the bar (hit scrolled into view, the
// search round the table, a missing term, upwards without regard to case),
// the small-font pass, against reviewed pictures; the program's refusals.
#include "demo_run_util.h"
#include "golden_png.h"
#include "x11_demo_util.h"

#include "plat/clock.h"
#include "plat/process.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string k_view = std::string(TROV_BIN_DIR) + "/kvltable_view";
const std::string k_fixtures = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/";
const std::string k_showcase = k_fixtures + "showcase.KVL";

// Places on the screen of the showcase's sheet (its bar at 257, 33).
const char* const k_field = "click left 318 50";
const char* const k_down = "click left 493 50";
const char* const k_up = "click left 521 50";
const char* const k_small = "click left 566 57";
const char* const k_close = "click left 687 50";

class KvlTableView : public DemoRunTest {
protected:
    // Runs the viewer on the showcase with the script lines, 300 ms apart
    // unless a line brings its own "+N".
    std::string view(const std::vector<std::string>& lines, int* code,
                     const std::vector<std::string>& args = {}) {
        std::string script;
        bool first = true;
        for (const std::string& l : lines) {
            script += (l[0] == '+' ? "" : first ? "+1500 " : "+300 ") + l + "\n";
            first = false;
        }
        std::ofstream(dir + "/in.txt") << script;
        std::vector<std::string> e = env;
        e.push_back("TROVINPUT=" + dir + "/in.txt");
        std::vector<std::string> argv = {k_view, k_showcase};
        argv.insert(argv.end(), args.begin(), args.end());
        return run_argv(argv, e, code);
    }
    std::string shot(const char* name) { return dir + "/" + name + ".png"; }
};

std::vector<std::string> erase_term(std::vector<std::string> lines) {
    lines.push_back(k_field);
    for (int i = 0; i < 15; ++i) lines.push_back("key Delete");
    return lines;
}

TEST_F(KvlTableView, ShowcaseAndSearchEqualGoldens) {
    std::vector<std::string> lines = {"screenshot " + shot("start"), k_field, "text Zielzeile",
                                      "key Return", k_down, "+800 screenshot " + shot("found"),
                                      k_down};
    lines = erase_term(lines);
    lines.insert(lines.end(), {"text fehlt", "key Return", k_down, "+800 screenshot " + shot("missing"),
                               "key Return"});
    lines = erase_term(lines);
    lines.insert(lines.end(), {"text p4", "key Return", k_up, k_up, "+800 screenshot " + shot("upwards"),
                               k_close});
    int code = 0;
    const std::string out = view(lines, &code);
    ASSERT_EQ(code, 0) << out;
    EXPECT_NE(out.find("Bereit\nDurchgang 1, Suchleiste bei 257 33\n"), std::string::npos) << out;
    // Upwards from P42 at 1-2 (found again at once, as the search starts
    // left of the selection) the next hit is P41.
    EXPECT_NE(out.find("Auswahl 41 1 2, oberste Zeile 41, erste Spalte 9\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Wort 0: 0x0, Wort 11: 1, Wort 12: 1\n"), std::string::npos) << out;
    for (const char* name : {"start", "found", "missing", "upwards"})
        EXPECT_TRUE(png_equals_new_golden(shot(name), k_fixtures + "view_" + name + ".png")) << name;
}

TEST_F(KvlTableView, SmallFontPassReopensInPlace) {
    int code = 0;
    const std::string out =
        view({"+300 click left 600 400", k_small, "+1000 screenshot " + shot("small"), k_close}, &code,
             {"-o", "0x200"});
    ASSERT_EQ(code, 0) << out;
    EXPECT_NE(out.find("Durchgang 2, Suchleiste bei 257 33\n"), std::string::npos) << out;
    // The first pass gives back the small font and its scroll position; the
    // close button clears bit 0 and leaves them.
    EXPECT_NE(out.find("Wort 0: 0x300, Wort 11: 1, Wort 12: 9\n"), std::string::npos) << out;
    EXPECT_TRUE(png_equals_new_golden(shot("small"), k_fixtures + "view_small.png"));
}

TEST_F(KvlTableView, Refusals) {
    int code = 0;
    std::string out = run_argv({k_view}, env, &code);
    EXPECT_EQ(code, 2) << out;
    EXPECT_NE(out.find("Aufruf"), std::string::npos);
    out = run_argv({k_view, dir + "/fehlt.KVL"}, env, &code);
    EXPECT_EQ(code, 1) << out;
    EXPECT_NE(out.find("nicht lesbar"), std::string::npos);
    std::ofstream(dir + "/kaputt.KVL") << "#SHOWTABLE\n0 0 0\n0 0 5 3\n a\n";
    out = run_argv({k_view, dir + "/kaputt.KVL"}, env, &code);
    EXPECT_EQ(code, 1) << out;
    EXPECT_NE(out.find("keine lesbare Tabelle"), std::string::npos);
    out = run_argv({k_view, k_showcase, "-o", "zwei"}, env, &code);
    EXPECT_EQ(code, 2) << out;
}

// ---- under Xvfb ----------------------------------------------------------------

// The vertical thumb dragged down, a term typed and searched downwards.
const std::vector<XStep>& x_steps() {
    static const std::vector<XStep> s = {
        {"move 747 250", x_at("747", "250", {}), 300},
        {"press left 747 250", {"mousedown", "1"}, 300},
        {"move 747 330", x_at("747", "330", {}), 300},
        {"move 747 400", x_at("747", "400", {}), 300},
        {"release left 747 400", {"mouseup", "1"}, 500},
        {"click left 318 50", x_at("318", "50", {"click", "1"}), 400},
        {"text Wind", {"type", "--delay", "80", "Wind"}, 400},
        {"key Return", {"key", "Return"}, 400},
        {"click left 493 50", x_at("493", "50", {"click", "1"}), 800},
    };
    return s;
}

class KvlTableViewX11 : public KvlTableView {
protected:
    X11Demo x11;
    void SetUp() override {
        KvlTableView::SetUp();
        const std::string why_not = x11.start(env, dir);
        if (!why_not.empty()) GTEST_SKIP() << why_not;
    }
};

TEST_F(KvlTableViewX11, SameScreenAsHeadless) {
    std::vector<std::string> lines;
    for (const XStep& st : x_steps()) lines.push_back(st.script);
    lines.push_back("+800 screenshot " + shot("headless"));
    lines.push_back(k_close);
    int code = -1;
    const std::string headless = view(lines, &code);
    ASSERT_EQ(code, 0) << headless;
    EXPECT_TRUE(png_equals_new_golden(shot("headless"), k_fixtures + "view_dragged.png"));

    const std::string out_file = dir + "/x11.txt";
    const char* const title = "^QVE - Tabellenansicht$";
    // Mapped and its first exposures answered before the first input.
    X11Program demo;
    ASSERT_NO_FATAL_FAILURE(x11_start_program(x11, demo, {k_view, k_showcase}, out_file, title));
    ASSERT_NE(XvfbServer::wait_for_text(out_file, "Bereit\n", 10000).find("Bereit"), std::string::npos);
    X11Demo::Frame& f = demo.f;
    ASSERT_EQ(f.width, 1024);
    ASSERT_EQ(f.height, 768);
    ASSERT_TRUE(x11_do_steps(x11, demo.pid, f, title, x_steps()));
    ASSERT_TRUE(x11.drawn(demo.pid));
    ASSERT_TRUE(x11.grab(f, dir + "/root.png"));
    // The close button.
    ASSERT_TRUE(x11.end_with_click(&demo, f, title, "687", "50", &code));
    EXPECT_EQ(code, 0);
    const std::string x_out = slurp(out_file);
    // The same search result on both displays.
    const size_t at = headless.find("Auswahl");
    ASSERT_NE(at, std::string::npos) << headless;
    EXPECT_NE(x_out.find(headless.substr(at, headless.find('\n', at) - at)), std::string::npos) << x_out;
    EXPECT_TRUE(png_equals_golden(dir + "/root.png", shot("headless")));
}

} // namespace
