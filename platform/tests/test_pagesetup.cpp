// The page set-up window on X11 under a private Xvfb: keys sent with
// xdotool change the device, the orientation, a margin and the file name;
// Enter takes them, Escape and Abbrechen cancel, unusable fields keep the
// window open.
#include "plat/clock.h"
#include "plat/env.h"
#include "plat/print.h"

#include "test_x11_server.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

class PageSetupX11 : public X11Test {
protected:
    std::string dir;
    void SetUp() override {
        X11Test::SetUp();
        if (IsSkipped()) return;
        if (!have("xdotool")) GTEST_SKIP() << "xdotool nicht installiert";
        char tmpl[] = "/tmp/trovpagesetup-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        std::ofstream(dir + "/drucker.def") << "Plotter A | 600 | 420 | 594 | 5 | plottera\n";
        plat_env_set("TROVPRINTERS", (dir + "/drucker.def").c_str());
        plat_env_set("TROVANSWER", "Abbrechen"); // the window must answer, not the setting
    }
    void TearDown() override {
        plat_env_unset("TROVPRINTERS");
        plat_env_unset("TROVANSWER");
        if (!dir.empty()) std::filesystem::remove_all(dir);
        X11Test::TearDown();
    }
    // The set-up windows of the cases before: closed, though the server
    // may not have seen their end yet.
    std::vector<std::string> closed_windows;
    // Waits until a new set-up window is shown and has the keyboard (keys
    // go to the window with the focus); its id, empty when none came.
    std::string wait_for_window() {
        std::string id = XvfbServer::wait_for_focused_window("^Seite einrichten", 60000, false,
                                                             closed_windows);
        if (!id.empty()) closed_windows.push_back(id);
        return id;
    }
    // Waits until the window has given its answer (a loaded machine may
    // take its time over the keys); a window still open then is a fault,
    // and Escape closes it so that the test ends.
    bool wait_for_answer(std::atomic<bool>& done) {
        if (wait_until([&] { return done.load(); }, 60000)) return true;
        for (int i = 0; i < 5 && !done; ++i) {
            if (!XvfbServer::wait_for_focused_window("^Seite einrichten", 10000).empty())
                server->run({"xdotool", "key", "Escape"});
            wait_until([&] { return done.load(); }, 10000);
        }
        return false;
    }
};

// A step: keys for xdotool key, or "type:TEXT" for xdotool type.
struct Case {
    const char* name;
    std::vector<std::string> steps;
    int expect;
    const char* printer;
    bool landscape;
    int margin;   // which margin (left, top, right, bottom) to look at
    double value; // in 1/100 mm
    const char* file;
};

TEST_F(PageSetupX11, KeysChangeTheSetUpAndEnterTakesItEscapeCancels) {
    const std::string pdf = dir + "/ausgabe.pdf";
    const std::string type_pdf = "type:" + pdf;
    const Case cases[] = {
        // Tab to the orientation, flip it, Tab to the left margin, replace it.
        {"Quer und Rand", {"Tab", "Right", "Tab", "type:2,5", "Return"}, 1, "Plotter A", true, 0, 2500, ""},
        // Up from the first device wraps to the last: the PDF writer, which needs a file.
        {"PDF writer", {"Up", "shift+Tab", "shift+Tab", "shift+Tab", type_pdf.c_str(), "Return"}, 1,
         "PDF writer", false, 0, 1000, pdf.c_str()},
        {"Escape", {"Tab", "Right", "Escape"}, 0, "Plotter A", false, 0, 1000, ""},
        {"Abbrechen", {"shift+Tab", "Return"}, 0, "Plotter A", false, 0, 1000, ""},
        // Not a number: the window stays open; Escape then cancels.
        {"Rand falsch", {"Tab", "Tab", "type:x", "Return", "Escape"}, 0, "Plotter A", false, 1, 1000, ""},
        // After the reason, the focus is on the bad margin: a new value is taken.
        {"Rand korrigiert", {"Tab", "Tab", "Tab", "type:1a", "Return", "type:0,75", "Return"}, 1,
         "Plotter A", false, 1, 750, ""},
        // The PDF writer without a file name stays open until one is typed.
        {"Datei fehlt", {"Up", "Return", "type:" + std::string("x.pdf"), "Return"}, 1, "PDF writer", false,
         3, 1000, "x.pdf"},
    };
    for (const Case& c : cases) {
        PLAT_PAGE_SETUP ps;
        ps.printer = "plotter a"; // found regardless of case
        for (double& m : ps.margin) m = 1000;
        int answer = -1;
        std::atomic<bool> done{false};
        std::thread t([&] {
            answer = plat_page_setup(nullptr, &ps);
            done = true;
        });
        bool up = !wait_for_window().empty();
        for (const std::string& step : c.steps) {
            if (!up) break;
            if (step.rfind("type:", 0) == 0)
                EXPECT_EQ(server->run({"xdotool", "type", "--delay", "30", step.substr(5)}), 0);
            else
                EXPECT_EQ(server->run({"xdotool", "key", "--delay", "30", step}), 0);
        }
        bool closed = wait_for_answer(done);
        t.join();
        EXPECT_TRUE(closed) << c.name << ": Fenster nach den Tasten noch offen";
        ASSERT_TRUE(up) << c.name;
        EXPECT_EQ(answer, c.expect) << c.name;
        EXPECT_EQ(ps.printer, c.expect ? c.printer : "plotter a") << c.name;
        EXPECT_EQ(ps.landscape, c.landscape) << c.name;
        EXPECT_DOUBLE_EQ(ps.margin[c.margin], c.value) << c.name;
        EXPECT_EQ(ps.file, c.file) << c.name;
    }
}

// The mouse: a click on the orientation flips it, a click on OK takes the
// set-up. The positions are those of the window's layout in the 6x13 fixed
// font: rows 31 pixels apart from y 16, fields from x 130, OK at (240, 258).
TEST_F(PageSetupX11, ClicksFlipTheOrientationAndOkTakesIt) {
    PLAT_PAGE_SETUP ps;
    ps.printer = "Plotter A";
    std::atomic<bool> done{false};
    int answer = -1;
    std::thread t([&] {
        answer = plat_page_setup(nullptr, &ps);
        done = true;
    });
    std::string id = wait_for_window();
    bool up = !id.empty();
    if (up) {
        EXPECT_EQ(server->run({"xdotool", "mousemove", "--window", id, "200", "58", "click", "1"}), 0);
        EXPECT_EQ(server->run({"xdotool", "mousemove", "--window", id, "285", "270", "click", "1"}), 0);
    }
    bool closed = wait_for_answer(done);
    t.join();
    ASSERT_TRUE(up);
    EXPECT_TRUE(closed) << "Fenster nach den Klicks noch offen";
    EXPECT_EQ(answer, 1);
    EXPECT_TRUE(ps.landscape);
    EXPECT_EQ(ps.printer, "Plotter A");
}

} // namespace
