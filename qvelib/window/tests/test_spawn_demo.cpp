// spawn_demo end to end on the headless display: a registered child is
// watched until it ends, a running one is stopped with its placement saved,
// and a screenshot taken while the program waits for a child shows what it
// drew just before waiting.
#include "demo_run_util.h"
#include "plat/png.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string k_bin = TROV_BIN_DIR;

class SpawnDemo : public DemoRunTest {};

// The number after `prefix` on the line that starts with it; -1 without.
int number_after(const std::string& out, const std::string& prefix) {
    size_t at = out.find(prefix);
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + prefix.size());
}

TEST_F(SpawnDemo, WatchesStopsAndWaitsForChildren) {
    std::string shot = dir + "/wait.png";
    env.push_back("EXEC=" + k_bin);
    int code = -1;
    std::string out = run(k_bin + "/spawn_demo",
                          "+300 key 1\n"
                          "+2000 key 2\n"
                          "+3000 key 3\n"
                          "+900 screenshot " + shot + "\n"
                          "+6000 key q\n",
                          &code, 60000);
    EXPECT_EQ(code, 0);

    // Mode 2: running, then ended with the child's code.
    EXPECT_NE(out.find("Kind gestartet: Slot 1\n"), std::string::npos) << out;
    size_t running = out.find("Prüfen 5\n"), ended = out.find("Prüfen 1 Code 7\n");
    EXPECT_NE(running, std::string::npos) << out;
    EXPECT_NE(ended, std::string::npos) << out;
    EXPECT_LT(running, ended);
    // Stopped: 255, quickly, and the child's frame saved its placement.
    EXPECT_NE(out.find("Beendet 1 Code 255 nach "), std::string::npos) << out;
    int stop_ms = number_after(out, "Beendet 1 Code 255 nach ");
    EXPECT_GE(stop_ms, 0);
    EXPECT_LT(stop_ms, 2000);
    EXPECT_NE(reg_value("SpawnChildWindowSize").find(" 320 200 "), std::string::npos);
    // The waited-for child's end was seen long before the 10 s timer tick.
    int waited = number_after(out, "Gewartet Code 9 nach ");
    EXPECT_GE(waited, 2900) << out;
    EXPECT_LT(waited, 8000) << out;

    // The screenshot during the wait shows the mark drawn just before it.
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_EQ(plat_png_read(shot.c_str(), px, &w, &h), 0);
    ASSERT_EQ(w, 560);
    auto at = [&](int x, int y) { return px[size_t(y) * w + x] & 0xFFFFFF; };
    EXPECT_EQ(at(520, 55), 0xFFD700u);
    EXPECT_NE(at(300, 200), 0xFFD700u);
}

} // namespace
