// menu_demo end to end on the headless display: a scripted run chooses
// items of the pop-up with mouse and keys, an inactive item runs nothing,
// and the screenshot taken while the pop-up is open shows it.
#include "demo_run_util.h"
#include "plat/png.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string k_menu_demo = std::string(TROV_BIN_DIR) + "/menu_demo";
// The menu bar's strip: script positions are of the window, whose client
// (and so the back buffer's row 0) starts below it.
const int k_bar = 20;

class MenuDemo : public DemoRunTest {
protected:
    std::string run(const std::string& script, int* code) { return DemoRunTest::run(k_menu_demo, script, code); }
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
    std::string want = "font " + std::to_string(h) + "\ngewählt Öffnen 1\ngewählt Grün g\n"
                       "gewählt Ende 4\n";
    EXPECT_EQ(out, want);
    // Returning from main ends the window layer as the process ends: the
    // placement is saved.
    std::string placement = reg_value("MenuDemoWindowSize");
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
        "+150 key Down Down Return\n"          // Schließen (Drucken skipped)
        "+200 click left 10 10\n"
        "+150 click left 10 10\n"              // the bar again: closes, runs nothing
        "+200 click right 100 " + std::to_string(k_bar + 60) + "\n"
        "+150 key Up Return\n";                // the pop-up's Ende
    std::string out = run(script, &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(out, "font " + std::to_string(h) + "\ngewählt Neu n\ngewählt Schließen s\n"
                   "gewählt Ende 4\n");
}

TEST_F(MenuDemo, AltAloneWorksTheBarFromTheKeyboard) {
    int code = 0;
    std::string script =
        "+300 key Alt_L\n"
        "+150 key Return\n"      // Datei opens with Neu hot
        "+150 key Down\n"        // Drucken is inactive: Schließen
        "+150 key Return\n"
        "+300 key Alt_L\n"
        "+150 key Right\n"       // Hilfe, a plain item
        "+150 key Return\n"
        "+300 key Alt_L\n"
        "+150 key Down\n"        // Datei open ...
        "+150 key Left\n"        // ... Left leads round to Hilfe
        "+150 key Return\n"
        "+300 key Alt_L\n"
        "+150 key Alt_L\n"       // Alt again leaves the bar
        "+150 key Return\n"      // a key for the program, not the bar
        "+300 key ctrl+Alt_L\n"  // Alt with Ctrl is no way into the bar
        "+150 key Return\n"
        "+300 quit\n";
    std::string out = run(script, &code);
    EXPECT_EQ(code, 0);
    std::string body = out.substr(out.find('\n') + 1);
    EXPECT_EQ(body, "gewählt Schließen s\ngewählt Hilfe h\ngewählt Hilfe h\n");
}

} // namespace
