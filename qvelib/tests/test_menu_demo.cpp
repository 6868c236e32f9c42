// menu_demo end to end on the headless display: a scripted run chooses
// items of the pop-up with mouse and keys, an inactive item runs nothing,
// and the screenshot taken while the pop-up is open shows it.
#include "plat/env.h"
#include "plat/png.h"
#include "plat/process.h"
#include "plat/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const std::string k_demo = std::string(TROV_BIN_DIR) + "/menu_demo";
// The menu bar's strip: script positions are of the window, whose client
// (and so the back buffer's row 0) starts below it.
const int k_bar = 20;

std::string slurp(const std::string& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class MenuDemo : public ::testing::Test {
protected:
    std::string dir;
    std::vector<std::string> env;
    void SetUp() override {
        char tmpl[] = "/tmp/trov-menudemo-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        for (const std::string& e : plat_env_native()) {
            std::string name = e.substr(0, e.find('='));
            if (name.rfind("TROV", 0) == 0 || name == "DISPLAY") continue;
            env.push_back(e);
        }
        env.push_back("TROVREGISTRY=" + dir + "/reg");
        // The user key exists, as on an installed system: the demo saves
        // its placement there when it ends.
        with_registry([] { plat_reg_create_key(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH"); });
        env.push_back("TROVDISPLAY=headless");
        env.push_back("TROVMONITORS=1024x768+0+0");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Runs f with this test's registry as the process's.
    template <class F> void with_registry(F f) {
        std::string old;
        bool had = plat_env_get("TROVREGISTRY", old);
        plat_env_set("TROVREGISTRY", (dir + "/reg").c_str());
        f();
        plat_env_set("TROVREGISTRY", had ? old.c_str() : nullptr);
    }

    // Runs the demo with the script; its output (exit code in *code).
    std::string run(const std::string& script, int* code) {
        std::ofstream(dir + "/in.txt") << script;
        std::vector<std::string> e = env;
        e.push_back("TROVINPUT=" + dir + "/in.txt");
        PLAT_SPAWN_OPTS o;
        o.env = &e;
        std::string out = dir + "/out.txt";
        std::filesystem::remove(out); // the output file is appended to
        o.output_file = out.c_str();
        o.stop_pipe = false;
        PLAT_PROC p;
        if (plat_spawn({k_demo}, &o, &p) != 0) return "<no start>";
        int c = 0;
        if (plat_proc_wait_ms(&p, 30000, &c) != 1) {
            plat_proc_terminate(&p);
            c = -1;
        }
        *code = c;
        return slurp(out);
    }
};

TEST_F(MenuDemo, ScriptedRunChoosesItemsAndShowsThePopup) {
    // The font line comes first; rows of the pop-up opened at (100, 80) are
    // H + 6 high and start at y 83.
    int code = 0;
    std::string first = run("+200 quit\n", &code);
    ASSERT_EQ(first.rfind("font ", 0), 0u) << first;
    int h = std::atoi(first.c_str() + 5);
    ASSERT_GT(h, 0);
    auto row = [&](int k) { return std::to_string(83 + k * (h + 6) + (h + 6) / 2); };

    std::string shot = dir + "/shot.png";
    std::string script =
        "+300 click right 100 80\n"
        "+150 move 130 " + row(0) + "\n"
        "+150 screenshot " + shot + "\n"
        "+100 click left 130 " + row(0) + "\n"     // Öffnen
        "+200 click right 100 80\n"
        "+150 click left 130 " + row(1) + "\n"     // Speichern is inactive: stays open
        "+150 key Escape\n"
        "+200 click right 100 80\n"
        "+150 key Down Down Right Down Return\n"   // Farbe, Grün
        "+200 click right 100 80\n"
        "+150 click left 400 300\n"                // beside the menu: closes it
        "+200 click right 100 80\n"
        "+150 key Up Return\n";                    // Ende
    std::string out = run(script, &code);
    EXPECT_EQ(code, 0);
    std::string want = "font " + std::to_string(h) + "\ngewaehlt \x99" "ffnen 1\ngewaehlt Gr\x81n g\n"
                       "gewaehlt Ende 4\n";
    EXPECT_EQ(out, want);
    // Returning from main ends the window layer as the process ends: the
    // placement is saved.
    std::string placement;
    with_registry([&] {
        PLAT_REG_TYPE type;
        plat_reg_get_string(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH", "MenuDemoWindowSize", &type, placement);
    });
    EXPECT_NE(placement.find("0x"), std::string::npos) << placement;

    // The screenshot: the pop-up's light face below and right of the mouse,
    // the first row highlighted, the picture's colour beside it.
    std::vector<uint32_t> px;
    int w = 0, hh = 0;
    ASSERT_EQ(plat_png_read(shot.c_str(), px, &w, &hh), 0);
    ASSERT_EQ(w, 480);
    auto at = [&](int x, int y) { return px[(size_t)y * w + x] & 0xFFFFFF; };
    uint32_t picture = at(60, 200);
    const int top = 83 - k_bar; // the pop-up's first row in the client
    EXPECT_EQ(at(60, top - 3), picture);                    // left of the menu
    EXPECT_NE(at(104, top + 1 * (h + 6) + 1), picture);     // inside the second row
    EXPECT_NE(at(104, top + 1), at(104, top + 1 * (h + 6) + 1)); // the hot row differs from the others
}

TEST_F(MenuDemo, BarDropDownSendsItsCommandToTheProgram) {
    int code = 0;
    std::string first = run("+200 quit\n", &code);
    int h = std::atoi(first.c_str() + 5);
    ASSERT_GT(h, 0) << first;
    // "Datei" is the bar's first item (from x 4); its drop-down opens under
    // it, its rows H + 6 high from the window's y k_bar + 2.
    auto row = [&](int k) { return std::to_string(k_bar + 2 + k * (h + 6) + (h + 6) / 2); };
    std::string script =
        "+300 click left 10 10\n"
        "+150 click left 20 " + row(0) + "\n"   // Neu
        "+200 click left 10 10\n"
        "+150 click left 20 " + row(1) + "\n"   // Drucken is inactive: stays open
        "+150 key Escape\n"
        "+200 click left 10 10\n"
        "+150 key Down Down Return\n"          // Schliessen (Drucken skipped)
        "+200 click left 10 10\n"
        "+150 click left 10 10\n"              // the bar again: closes, runs nothing
        "+200 click right 100 " + std::to_string(k_bar + 60) + "\n"
        "+150 key Up Return\n";                // the pop-up's Ende
    std::string out = run(script, &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(out, "font " + std::to_string(h) + "\ngewaehlt Neu n\ngewaehlt Schliessen s\n"
                   "gewaehlt Ende 4\n");
}

} // namespace
