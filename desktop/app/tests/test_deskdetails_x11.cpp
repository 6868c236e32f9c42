// Details opened from the desk, end to end under a private Xvfb: the system
// as scripts/run starts it on the demo installation, the desk "Büro"
// occupied, the details component "Anschlüsse Halle" double-clicked. The
// details program's window comes up with the component in its title; its
// view "alle Positionen" lists the two positions of the component's
// library (the picture). "Ende" closes it, the desk is there again (the
// picture), and the component's history holds the program's account of
// the run.
#include "deskchain_x11_fixture.h"

#include <fstream>

namespace deskchain_x11_test {

namespace {

// The process is gone or has ended (a zombie its parent has not taken
// yet), waited for at most 60 s.
bool process_ends(int pid) {
    const uint64_t t0 = plat_clock_ms();
    for (;;) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!stat || !std::getline(stat, line)) return true;
        const size_t paren = line.rfind(')');
        if (paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] == 'Z') return true;
        if (plat_clock_ms() - t0 > 60000) return false;
        plat_sleep_ms(100);
    }
}

} // namespace

TEST_F(DeskChainX11, DetailsComponentOpensFromTheDeskAndCloses) {
    const std::string log = top_ + "/TEMP/trovsh.log";
    start_system();
    const std::string root = top_ + "/USER.1/ROOT";
    ASSERT_TRUE(fs::exists(root + "/DETL#LIB"));

    // The component's symbol double-clicked: details opens in the desk's
    // folder with the component.
    const auto [px, py] = chain_component_centre(root, "DETL");
    ASSERT_GT(px, 0) << read_file(root + "/#DESKTOP");
    press(px, py, {"click", "--repeat", "2", "--delay", "80", "1"});
    const char* const details_title = "Anschl.*sse Halle";
    X11Demo::Frame d = x11_.frame(details_title);
    ASSERT_FALSE(d.id.empty()) << read_file(log);
    std::string said;
    ASSERT_EQ(x11_.tool({"xdotool", "getwindowpid", d.id}, &said), 0) << said;
    const int details_pid = std::atoi(said.c_str());
    ASSERT_GT(details_pid, 0);
    ASSERT_NE(details_pid, pid_);
    ASSERT_TRUE(x11_.settle(details_pid));
    ASSERT_EQ(x11_.tool({"xdotool", "getwindowname", d.id}, &said), 0) << said;
    EXPECT_NE(said.find("Anschlüsse Halle"), std::string::npos) << said;

    // Its window opens on the desk view of the position types; the view
    // "alle Positionen" (its view choice) lists the library's two
    // positions, the end plate and the base plate.
    auto details_click = [&](int x, int y) {
        EXPECT_EQ(x11_.act(d, details_title,
                           {"mousemove", "--window", "WIN", std::to_string(x - 1), std::to_string(y - 1)}, &said),
                  0)
            << said;
        ASSERT_TRUE(x11_.settle(details_pid));
        EXPECT_EQ(x11_.act(d, details_title,
                           {"mousemove", "--window", "WIN", std::to_string(x), std::to_string(y), "click", "1"},
                           &said),
                  0)
            << said;
        ASSERT_TRUE(x11_.settle(details_pid));
    };
    details_click(420, 23);
    details_click(405, 70);
    EXPECT_EQ(x11_.act(d, details_title, {"mousemove", "--window", "WIN", "600", "600"}, &said), 0) << said;
    ASSERT_TRUE(x11_.settle(details_pid));
    ASSERT_TRUE(x11_.drawn(details_pid));
    ASSERT_TRUE(x11_.grab(d, dir_ / "details_open.png"));
    EXPECT_TRUE(png_equals_new_golden(dir_ / "details_open.png",
                                      std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/deskchain/details_open.png"));

    // "Ende" at the right of its tool bar, clicked with the pointer at
    // rest on it: the program ends and the desk is there again.
    details_click(1004, 20);
    ASSERT_TRUE(process_ends(details_pid));
    ASSERT_TRUE(chain_text_appears(root + "/DETL.HIS", "Bearbeitung beendet. Bilanz: 2 Positionen"))
        << read_file(root + "/DETL.HIS");
    ASSERT_TRUE(chain_text_appears(root + "/DETL.QVE", "1 89 0000 0000 0000 ")) << read_file(root + "/DETL.QVE");
    EXPECT_NE(read_file(root + "/DETL.HIS").find("Bearbeitung begonnen."), std::string::npos);
    ASSERT_TRUE(find_desktop());
    picture("details_closed.png");

    // The system ended as a user ends it.
    end_system();
}

} // namespace deskchain_x11_test
