// spawn_demo end to end on the headless display: a registered child is
// watched until it ends, a running one is stopped with its placement saved,
// and a screenshot taken while the program waits for a child shows what it
// drew just before waiting.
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

const std::string k_bin = TROV_BIN_DIR;

std::string slurp(const std::string& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SpawnDemo : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        char tmpl[] = "/tmp/trov-spawndemo-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        with_registry([] { plat_reg_create_key(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH"); });
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    template <class F> void with_registry(F f) {
        std::string old;
        bool had = plat_env_get("TROVREGISTRY", old);
        plat_env_set("TROVREGISTRY", (dir + "/reg").c_str());
        f();
        plat_env_set("TROVREGISTRY", had ? old.c_str() : nullptr);
    }
    std::string reg_value(const char* name) {
        std::string v;
        with_registry([&] {
            PLAT_REG_TYPE t;
            plat_reg_get_string(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH", name, &t, v);
        });
        return v;
    }
};

// The number after `prefix` on the line that starts with it; -1 without.
int number_after(const std::string& out, const std::string& prefix) {
    size_t at = out.find(prefix);
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + prefix.size());
}

TEST_F(SpawnDemo, WatchesStopsAndWaitsForChildren) {
    std::vector<std::string> env;
    for (const std::string& e : plat_env_native()) {
        std::string name = e.substr(0, e.find('='));
        if (name.rfind("TROV", 0) == 0 || name == "DISPLAY" || name == "EXEC") continue;
        env.push_back(e);
    }
    std::string shot = dir + "/wait.png";
    std::ofstream(dir + "/in.txt") << "+300 key 1\n"
                                      "+2000 key 2\n"
                                      "+3000 key 3\n"
                                      "+900 screenshot " + shot + "\n"
                                      "+6000 key q\n";
    env.push_back("TROVREGISTRY=" + dir + "/reg");
    env.push_back("TROVDISPLAY=headless");
    env.push_back("TROVMONITORS=1024x768+0+0");
    env.push_back("TROVINPUT=" + dir + "/in.txt");
    env.push_back("EXEC=" + k_bin);
    PLAT_SPAWN_OPTS o;
    o.env = &env;
    std::string out_file = dir + "/out.txt";
    o.output_file = out_file.c_str();
    o.stop_pipe = false;
    PLAT_PROC p;
    ASSERT_EQ(plat_spawn({k_bin + "/spawn_demo"}, &o, &p), 0);
    int code = -1;
    if (plat_proc_wait_ms(&p, 60000, &code) != 1) plat_proc_terminate(&p);
    EXPECT_EQ(code, 0);
    std::string out = slurp(out_file);

    // Mode 2: running, then ended with the child's code.
    EXPECT_NE(out.find("Kind gestartet: Slot 1\n"), std::string::npos) << out;
    size_t running = out.find("Pruefen 5\n"), ended = out.find("Pruefen 1 Code 7\n");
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
