// Kraftwahl under Xvfb on a copy of the demo installation with the real
// picture view, as a user works it: named cuts "Anfang" and "Ende" given by
// clicks through the menu, on to the selection, cut 1 opened, its extreme
// row selected and confirmed. TEMP then holds the multi-cut result, and
// the picture view has taken its description. Every click waits for the
// program to be at rest and is repeated, at most twice, while the table
// does not show its effect.
#include "demo_x11_test.h"
#include "golden_png.h"
#include "tool_run_util.h"
#include "x11_demo_util.h"

#include "trov_test_dir.h"

#include "plat/png.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace test_kraftwahl_x11 {

// The whole title, as Lastaus looks for it (in code page 850 there).
const char* const TITLE = "^QVE - Schnittgrößenauswahl$";
const char* const VIEWER = "^QVE - Bildraum$";

// Colours of the table that tell how far the user has come.
constexpr uint32_t BAND_BLUE = 0x0080FF;    // a cut's band
constexpr uint32_t MENU_GREY = 0xECEAE6;    // the menu's face
constexpr uint32_t NAME_LABEL = 0xFF3C00;   // a cut's name box, once named
constexpr uint32_t COMMENT_BAND = 0xECF5FF; // under an open cut's band
constexpr uint32_t SELECTED_ROW = 0xCCEAEA;

// Kraftwahl's frame and process beside the picture view's process. Every
// new picture brings the view to the front, over the table, whenever the
// view gets to it; so each click waits until the view has taken the last
// description and all are at rest, and raises the table's frame first.
struct KwHands {
    X11Demo& x11;
    X11Demo::Frame& f;
    int pid;
    int viewer_pid;
    std::string look;        // a picture of the screen
    std::string description; // the picture view's description file

    bool ready() {
        wait_until([&] { return !std::filesystem::exists(description); }, 20000);
        std::vector<int> pids = {pid, x11.x.proc.pid};
        if (viewer_pid > 0) pids.push_back(viewer_pid);
        if (!wait_until_all_idle(pids, 150, 20000)) return false;
        x11.act(f, TITLE, {"windowraise", "WIN"});
        return x11.settle(pid);
    }
    // The colour (0xRRGGBB) at (x, y) of the frame as the server shows it
    // now, or 0xFFFFFFFF when no picture could be taken.
    uint32_t colour(int x, int y) {
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        if (!x11.grab(f, look) || plat_png_read(look.c_str(), px, &w, &h) != 0 || x >= w || y >= h)
            return 0xFFFFFFFFu;
        return px[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFF;
    }
    // A click at (x, y) of the frame, repeated until done() holds: each
    // time once all is ready and only while allowed() holds, then done()
    // looked at for ten seconds (a loaded machine may take its time), at
    // most three times. A click is repeated only when the one before shows
    // no effect at all, since the clicks here toggle.
    bool click_until(const char* x, const char* y, const std::function<bool()>& done,
                     const std::function<bool()>& allowed = nullptr) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!ready()) return false;
            if (done()) return true;
            if (allowed && !allowed()) return false;
            // Moved there first and at rest, as a user's hand: a press that
            // comes with the move into an area reaches the program before
            // the area waits for it, and is lost.
            if (x11.act(f, TITLE, x_at(x, y, {})) != 0 || !x11.settle(pid)) return false;
            if (x11.act(f, TITLE, {"click", "1"}) != 0) return false;
            x11.settle(pid);
            if (wait_until(done, 10000)) return true;
        }
        return done();
    }
    // A name given to the cut whose band has its base line at row_y: the
    // menu opened by a click on the band, the name's entry chosen (entries
    // from 12 pixels below the click, 18 apart). Each click waits for the
    // menu to show or to go: a click that reaches the program before its
    // menu is up is taken by the program, not the menu.
    bool assign_name(int row_y, int entry) {
        const std::string row = std::to_string(row_y), item = std::to_string(row_y + 12 + 18 * entry);
        // The open menu covers the band's right part just below the click;
        // looked at under the cut's description, where the band shows no
        // text whatever the fonts' widths.
        auto menu_open = [&] { return colour(505, row_y + 12) == MENU_GREY; };
        auto menu_closed = [&] { return colour(505, row_y + 12) == BAND_BLUE; };
        auto named = [&] { return colour(16, row_y) == NAME_LABEL; };
        // Each step looks at the table anew, once all is at rest: a look in
        // between may catch the table half drawn or the view over it.
        for (int step = 0; step < 6; ++step) {
            if (!ready()) return false;
            if (named()) return wait_until(menu_closed, 10000);
            // The entry is clicked only while the menu is up, the band only
            // while it is not: the entry's place with the menu gone opens
            // the menu of the cut below, the band's closes it.
            if (menu_open())
                click_until("430", item.c_str(), [&] { return named() || menu_closed(); },
                            menu_open);
            else
                click_until("400", row.c_str(), menu_open, menu_closed);
        }
        return false;
    }
};

class KraftwahlX11 : public DemoX11Test {
  protected:
    KraftwahlX11() : DemoX11Test("kwx11") {}
    void SetUp() override {
        DemoX11Test::SetUp();
        if (HasFatalFailure()) return;
        temp = demo.value("TEMP");
        data = demo.value("DATA");
        ASSERT_FALSE(temp.empty());
    }
    std::string temp, data;
};

TEST_F(KraftwahlX11, NamedCutsAssignedSelectedAndConfirmed) {
    const std::string out_file = dir / "kraftwahl.txt";
    X11Program run;
    ASSERT_NO_FATAL_FAILURE(x11_start_program(x11, run,
                                              {std::string(TROV_BIN_DIR) + "/Kraftwahl",
                                               data + "/BEISPIELE/SCHNITTE.QXP", "-1", "63", "0", "255", "2",
                                               "Anfang", "Ende"},
                                              out_file, TITLE));
    X11Demo::Frame& f = run.f;
    // The picture view started for the overview.
    X11Demo::Frame viewer = x11.frame(VIEWER);
    ASSERT_FALSE(viewer.id.empty());
    // The view opens inside the screen, though its description asks for
    // more than the screen's height.
    EXPECT_GE(viewer.x, 0);
    EXPECT_GE(viewer.y, 0);
    EXPECT_LE(viewer.x + viewer.width, 1024) << viewer.x << "+" << viewer.width;
    EXPECT_LE(viewer.y + viewer.height, 768) << viewer.y << "+" << viewer.height;
    std::string viewer_pid;
    x11.tool({"xdotool", "getwindowpid", viewer.id}, &viewer_pid);
    KwHands hands{x11, f, run.pid, std::atoi(viewer_pid.c_str()), dir / "look.png",
                  temp + "/~~~~foto.inp"};
    ASSERT_TRUE(hands.assign_name(70, 0)) << "Anfang";
    ASSERT_TRUE(hands.assign_name(103, 1)) << "Ende";
    ASSERT_TRUE(hands.ready());
    x11.act(f, TITLE, x_at("700", "700", {}));
    ASSERT_TRUE(x11.settle(run.pid));
    // The picture view shows the overview with both named bars; it is then
    // put aside, since it stays on top of the table.
    // Its place depends on where the table's frame lies: moved into the
    // screen's corner, so that all of it shows, and taken once three looks
    // in a row agree.
    // The table's frame was raised last: the view is brought over it.
    x11.tool({"xdotool", "windowmove", "--sync", viewer.id, "0", "0"});
    x11.tool({"xdotool", "windowraise", viewer.id});
    int same = 0;
    wait_until(
        [&] {
            X11Demo::Frame now = x11.frame(VIEWER);
            same = now.id == viewer.id && now.width == viewer.width && now.height == viewer.height &&
                           now.x == viewer.x && now.y == viewer.y
                       ? same + 1
                       : 0;
            viewer = now;
            return same >= 3;
        },
        10000);
    ASSERT_FALSE(viewer.id.empty());
    // The view reads the newest description when it looks for one: the
    // picture is taken again until it shows it (at most twenty seconds).
    const std::string viewer_golden = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/screens/kw_x11_viewer.png";
    wait_until([&] { return x11.grab(viewer, dir / "viewer.png") && png_equals_golden(dir / "viewer.png", viewer_golden); },
               20000);
    EXPECT_TRUE(png_equals_new_golden(dir / "viewer.png", viewer_golden));
    x11.tool({"xdotool", "windowunmap", "--sync", viewer.id});
    ASSERT_TRUE(hands.ready());
    // The table comes back from under the view once it is drawn again.
    const std::string ident_golden =
        std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/screens/kw_x11_ident.png";
    wait_until([&] { return x11.grab(f, dir / "ident.png") && png_equals_golden(dir / "ident.png", ident_golden); },
               10000);
    EXPECT_TRUE(png_equals_new_golden(dir / "ident.png", ident_golden));
    // On to the selection (the table's first cut band reaches the left
    // edge), cut 1 opened, its extreme row selected.
    ASSERT_TRUE(hands.click_until("1004", "18", [&] { return hands.colour(8, 62) == BAND_BLUE; }));
    ASSERT_TRUE(hands.click_until("16", "62", [&] { return hands.colour(16, 103) == COMMENT_BAND; }));
    ASSERT_TRUE(
        hands.click_until("400", "246", [&] { return hands.colour(400, 246) == SELECTED_ROW; }));
    // Confirmed with the mouse already resting on the button (see click_until).
    ASSERT_TRUE(hands.ready());
    x11.act(f, TITLE, x_at("1004", "18", {}));
    int code = -1;
    ASSERT_TRUE(x11.end_with_click(&run, f, TITLE, "1004", "18", &code)) << trov_read_file(out_file);
    EXPECT_EQ(code, 0);
    const std::string result = trov_read_file(temp + "/Kraftwahl.res");
    EXPECT_EQ(result.rfind("\nMULTICUT 1\n2\n", 0), 0u) << result.substr(0, 60);
    EXPECT_NE(result.find("RESULTS\n 1 0\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(temp + "/~~~~foto.inp"));
}

} // namespace test_kraftwahl_x11
