// The start chain on the demo installation under a private Xvfb: qvestart
// brings up the desktop, a second start only raises it, and leaving its
// desk choice ends the chain.
#include "../../../platform/tests/xvfb_server.h"
#include "../../../qvelib/testutil/x11_rest_util.h"
#include "chain_fixture.h"

#include <plat/png.h>

#include <set>

// The fixture's names for this file only: the test files of a program
// are compiled together.
namespace start_xvfb_tests {
using namespace chaintest;

namespace {

class StartChainX11 : public ::testing::Test {
  protected:
    XvfbServer x;
    TempDir t{"trov-demo-x11"};
    std::string demo, temp, out;
    std::vector<std::string> env;
    const std::string title = "QVE - Kalmwerk - trov GmbH";

    void SetUp() override {
        const std::string why_not = x.start_for_programs("1024x768x24");
        if (!why_not.empty()) GTEST_SKIP() << why_not;
        demo = t / "demo";
        temp = demo + "/TROV/TEMP";
        out = t / "out.txt";
        for (const std::string& e : plat_env_native()) {
            std::string name = e.substr(0, e.find('='));
            static const char* const drop[] = {"TROVTOP",      "TROVWIN",    "TROVNET",
                                               "TROVMEM",      "EXEC",       "DATA",
                                               "TROVINPUT",    "DISPLAY",    "TROVDISPLAY",
                                               "TROVREGISTRY", "TROVANSWER", "TROVSCREENSHOT"};
            bool keep = true;
            for (const char* d : drop)
                keep = keep && name != d;
            if (keep) env.push_back(e);
        }
        env.push_back("DISPLAY=" + x.display);
        env.push_back("TROVREGISTRY=" + demo + "/registry");
        ASSERT_EQ(run({"/bin/bash", TROV_MAKE_DEMO, demo, k_bin, TROV_DATA_OUT}), 0) << slurp(out);
    }
    int run(const std::vector<std::string>& argv, std::string* output = nullptr) {
        PLAT_SPAWN_OPTS o;
        o.env = &env;
        o.stop_pipe = false;
        std::string file = t / "run.txt";
        std::filesystem::remove(file);
        o.output_file = file.c_str();
        PLAT_PROC p;
        if (plat_spawn(argv, &o, &p) != 0) return -2;
        int code = -1;
        if (plat_proc_wait_ms(&p, 60000, &code) != 1) plat_proc_terminate(&p, 200);
        std::string text = slurp(file);
        write(out, slurp(out) + text);
        if (output) *output = text;
        return code;
    }
    // The windows of that title (xdotool's ids).
    std::set<std::string> windows() {
        std::string ids;
        run({"xdotool", "search", "--name", "^" + title + "$"}, &ids);
        std::set<std::string> out_ids;
        size_t a = 0;
        while (a < ids.size()) {
            size_t b = ids.find('\n', a);
            if (b == std::string::npos) b = ids.size();
            if (b > a) out_ids.insert(ids.substr(a, b - a));
            a = b + 1;
        }
        return out_ids;
    }
};

TEST_F(StartChainX11, QvestartBringsUpTheDesktopOnceAndClosingEndsTheChain) {
    const std::string exec = demo + "/TROV/WIN/EXEC";
    ASSERT_EQ(run({exec + "/qvestart"}), 0) << slurp(out);
    std::set<std::string> ids;
    ASSERT_TRUE(chaintest::wait_until([&] { return !(ids = windows()).empty(); }, 20000))
        << slurp(temp + "/trovsh.log") << slurp(temp + "/QVEX0000.log");
    ASSERT_EQ(ids.size(), 1u);
    const std::string id = *ids.begin();
    // what the screen shows of it, once the desktop has put its picture
    // there (mapped, then drawn at a tick of its frame timer)
    std::string shot = t / "desk.png";
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    std::set<uint32_t> colours;
    bool grabbed = false;
    chaintest::wait_until(
        [&] {
            colours.clear();
            grabbed = run({"import", "-display", x.display, "-window", id, shot}) == 0 &&
                      plat_png_read(shot.c_str(), px, &w, &h) == 0;
            for (uint32_t p : px)
                colours.insert(p & 0xFFFFFF);
            return grabbed && colours.size() > 4;
        },
        20000);
    ASSERT_TRUE(grabbed) << slurp(out);
    EXPECT_GE(w, 640);
    EXPECT_GE(h, 400);
    EXPECT_GT(colours.size(), 4u); // the demo's picture, not an empty window

    // the script logged the start variables, the copy is gone
    std::string log = XvfbServer::wait_for_text(temp + "/trovsh.log", "EXEC=");
    EXPECT_NE(log.find("QVE-Start: TROVTOP=" + demo + "/TROV\n"), std::string::npos) << log;
    EXPECT_NE(log.find("QVE-Start: TROVMEM="), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(temp + "/QVEX0000"));

    // a second start finds the desktop and raises it
    EXPECT_EQ(run({exec + "/qvestart"}), 1) << slurp(out);
    // Every program on the display at rest (a second desktop, had one been
    // started, up and waiting): still the one window.
    EXPECT_TRUE(wait_until_display_idle(x.display, x.proc.pid));
    EXPECT_EQ(windows(), ids);

    // Leaving the desk choice on its start screen (the door button) ends
    // the desktop in order and the chain: the script runs to its end.
    log.clear();
    for (int attempt = 0; attempt < 3 && log.find("QVE-Start: Ende") == std::string::npos; ++attempt) {
        EXPECT_TRUE(wait_until_display_idle(x.display, x.proc.pid));
        run({"xdotool", "mousemove", "--window", id, "607", "422", "sleep", "0.3", "click", "1"});
        log = XvfbServer::wait_for_text(temp + "/trovsh.log", "QVE-Start: Ende", 10000);
    }
    EXPECT_NE(log.find("QVE-Start: Ende 0"), std::string::npos) << log;
    EXPECT_TRUE(chaintest::wait_until([&] { return windows().empty(); }, 20000));
}

} // namespace

} // namespace start_xvfb_tests
