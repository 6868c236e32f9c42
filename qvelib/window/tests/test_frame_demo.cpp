// framedemo end to end: the same key and mouse table typed through the
// headless event script and, under a private Xvfb, with xdotool; closing
// through FindQVEWindow/CloseQVEWindow, the saved placement and the next
// start there; the screen against the back buffer; a work-tool frame at the
// pointer.
#include "../../../platform/tests/xvfb_server.h"
#include "trov_test_dir.h"
#include "x11_rest_util.h"
#include "plat/clock.h"
#include "plat/display.h"
#include "plat/env.h"
#include "plat/events.h"
#include "plat/png.h"
#include "plat/process.h"
#include "plat/registry.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::string k_frame_demo = std::string(TROV_BIN_DIR) + "/framedemo";

// One row of the input table: an event-script line, the same input for
// xdotool (WIN stands for the frame's window id), and what framedemo prints.
struct InputRow {
    const char* what;
    const char* script;
    std::vector<std::string> xdotool;
    int pause_ms; // quiet time before (so that clicks do not pair up)
    std::string expect;
};

const std::vector<InputRow>& input_table() {
    static const std::vector<InputRow> rows = {
        {"keys",
         "key F1 Up shift+Tab ctrl+a alt+a",
         {"key", "F1", "Up", "shift+Tab", "ctrl+a", "alt+a"},
         0,
         "key 315\nkey 328\nkey 271\nkey 1\nkey 286\n"},
        // Typed on the server's German keyboard (see FrameDemoX11): keys of
        // their own, no key code lent by xdotool for a moment, which a busy
        // program would look up after it was taken back.
        {"umlauts",
         "text äöü",
         {"key", "adiaeresis", "odiaeresis", "udiaeresis"},
         0,
         "key 132\nkey 148\nkey 129\n"},
        {"click at 100, 50",
         "click left 100 50",
         {"mousemove", "--window", "WIN", "100", "50", "click", "1"},
         0,
         "msg 0x8002 x 100 y 50 dbl 0 wheel 0\nmsg 0x8001 x 100 y 50 dbl 0 wheel 0\n"},
        {"wheel away", "wheel 120", {"click", "4"}, 0, "msg 0xc000 x 100 y 50 dbl 0 wheel 1\n"},
        {"double click",
         "dblclick left 100 50",
         {"click", "--repeat", "2", "--delay", "80", "1"},
         700,
         "msg 0x8002 x 100 y 50 dbl 0 wheel 0\nmsg 0x8001 x 100 y 50 dbl 0 wheel 0\n"
         "msg 0x8002 x 100 y 50 dbl 1 wheel 0\nmsg 0x8001 x 100 y 50 dbl 1 wheel 0\n"},
    };
    return rows;
}

class FrameDemo : public ::testing::Test {
protected:
    std::string dir, reg;
    std::vector<std::string> base_env;
    void SetUp() override {
        char tmpl[] = "/tmp/trov-framedemo-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        reg = dir + "/reg";
        for (const std::string& e : plat_env_native()) {
            std::string name = e.substr(0, e.find('='));
            if (name == "TROVINPUT" || name == "TROVSCREENSHOT" || name == "TROVMONITORS" ||
                name == "TROVDISPLAY" || name == "TROVREGISTRY" || name == "TROVANSWER" ||
                name == "TROVHWND" || name == "DISPLAY")
                continue;
            base_env.push_back(e);
        }
        base_env.push_back("TROVREGISTRY=" + reg);
        // the registry of this test with the user key
        std::string old;
        bool had = plat_env_get("TROVREGISTRY", old);
        plat_env_set("TROVREGISTRY", reg.c_str());
        plat_reg_create_key(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH");
        plat_env_set("TROVREGISTRY", had ? old.c_str() : nullptr);
        title = "QVE - Framedemo " + std::to_string(getpid());
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string title;

    std::string placement() {
        std::string old, v;
        bool had = plat_env_get("TROVREGISTRY", old);
        plat_env_set("TROVREGISTRY", reg.c_str());
        PLAT_REG_TYPE t;
        if (plat_reg_get_string(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH", "FramedemoWindowSize", &t, v) != 0)
            v = "<none>";
        plat_env_set("TROVREGISTRY", had ? old.c_str() : nullptr);
        return v;
    }

    // Starts a program; its output goes to `out`.
    bool spawn(std::vector<std::string> argv, const std::vector<std::string>& env,
               const std::string& out, PLAT_PROC* proc) {
        PLAT_SPAWN_OPTS o;
        o.env = &env;
        o.output_file = out.c_str();
        o.stop_pipe = false;
        return plat_spawn(argv, &o, proc) == 0;
    }
    int run(std::vector<std::string> argv, const std::vector<std::string>& env) {
        PLAT_PROC p;
        if (!spawn(argv, env, dir + "/run.txt", &p)) return -1;
        return plat_proc_wait(&p);
    }
    static std::string wait_for(const std::string& file, const std::string& text, int ms = 10000) {
        return XvfbServer::wait_for_text(file, text, ms);
    }
    // "frame X Y W H id N" of the output.
    static bool frame_line(const std::string& out, int* x, int* y, int* w, int* h,
                           unsigned long long* id) {
        size_t p = out.find("frame ");
        return p != std::string::npos &&
               std::sscanf(out.c_str() + p, "frame %d %d %d %d id %llu", x, y, w, h, id) == 5;
    }
    // Closes the frame through a second framedemo; the frame's exit code.
    int close_frame(const std::vector<std::string>& env, PLAT_PROC* frame) {
        EXPECT_EQ(run({k_frame_demo, "--close", title}, env), 0) << trov_read_file(dir + "/run.txt");
        int code = -1;
        if (plat_proc_wait_ms(frame, 10000, &code) != 1) {
            plat_proc_terminate(frame, 200);
            return -1;
        }
        return code;
    }
};

TEST_F(FrameDemo, HeadlessInputTableCloseAndPlacement) {
    std::string script;
    std::string expect;
    for (const InputRow& r : input_table()) {
        script += "+" + std::to_string(100 + r.pause_ms) + " " + r.script + "\n";
        expect += r.expect;
    }
    script += "hold\n";
    std::ofstream(dir + "/input.txt") << script;
    std::vector<std::string> env = base_env;
    env.push_back("TROVDISPLAY=headless");
    env.push_back("TROVMONITORS=1024x768+0+0");
    std::vector<std::string> env_in = env;
    env_in.push_back("TROVINPUT=" + dir + "/input.txt");
    PLAT_PROC frame;
    std::string out_file = dir + "/out.txt";
    ASSERT_TRUE(spawn({k_frame_demo, "--title", title}, env_in, out_file, &frame));
    std::string out = wait_for(out_file, "dbl 1 wheel 0\nmsg 0x8001 x 100 y 50 dbl 1");
    int x, y, w, h;
    unsigned long long id;
    ASSERT_TRUE(frame_line(out, &x, &y, &w, &h, &id)) << out;
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 400);
    EXPECT_EQ(out.substr(out.find('\n') + 1), expect);
    EXPECT_EQ(close_frame(env, &frame), 1);
    char want[80];
    std::snprintf(want, sizeof want, "%d %d 640 400 0x", x, y);
    EXPECT_EQ(placement().rfind(want, 0), 0u) << placement();

    // the next start opens there
    std::ofstream(dir + "/hold.txt") << "hold\n";
    env_in = env;
    env_in.push_back("TROVINPUT=" + dir + "/hold.txt");
    std::string out2 = dir + "/out2.txt";
    ASSERT_TRUE(spawn({k_frame_demo, "--title", title}, env_in, out2, &frame));
    int x2, y2;
    ASSERT_TRUE(frame_line(wait_for(out2, " id "), &x2, &y2, &w, &h, &id));
    EXPECT_EQ(x2, x);
    EXPECT_EQ(y2, y);
    EXPECT_EQ(close_frame(env, &frame), 1);
}

TEST_F(FrameDemo, CloseWithoutTheFrameFails) {
    std::vector<std::string> env = base_env;
    env.push_back("TROVDISPLAY=headless");
    EXPECT_EQ(run({k_frame_demo, "--close", "QVE - Kein solcher Rahmen " + std::to_string(getpid())}, env), 3);
}

// ---- under Xvfb --------------------------------------------------------------

class FrameDemoX11 : public FrameDemo {
protected:
    XvfbServer x;
    std::vector<std::string> env;
    void SetUp() override {
        FrameDemo::SetUp();
        const std::string why_not =
            x.start_for_programs("1024x768x24", {"xdotool", "import", "setxkbmap"});
        if (!why_not.empty()) GTEST_SKIP() << why_not;
        env = base_env;
        env.push_back("DISPLAY=" + x.display);
        // A German keyboard, as the users have: the umlauts on keys of their own.
        ASSERT_EQ(run({"setxkbmap", "-display", x.display, "-layout", "de"}, env), 0)
            << trov_read_file(dir + "/run.txt");
    }
    // The program (pid) and the server are at rest together: the program
    // has taken what it was sent.
    bool settle(int pid) { return wait_until_all_idle({pid, x.proc.pid}); }
    int xdo(std::vector<std::string> args, unsigned long long id) {
        std::vector<std::string> argv = {"xdotool"};
        for (std::string& a : args) argv.push_back(a == "WIN" ? std::to_string(id) : a);
        return run(argv, env);
    }
};

TEST_F(FrameDemoX11, InputTableScreenCloseAndPlacement) {
    std::string out_file = dir + "/out.txt", shot = dir + "/shot.png";
    std::vector<std::string> env_shot = env;
    env_shot.push_back("TROVSCREENSHOT=" + shot);
    PLAT_PROC frame;
    ASSERT_TRUE(spawn({k_frame_demo, "--title", title}, env_shot, out_file, &frame));
    int x0, y0, w, h;
    unsigned long long id;
    ASSERT_TRUE(frame_line(wait_for(out_file, " id "), &x0, &y0, &w, &h, &id)) << trov_read_file(out_file);
    // The frame viewable (input goes to mapped windows only) and its first
    // exposures answered.
    ASSERT_EQ(
        run({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^" + title + "$"}, env), 0)
        << trov_read_file(dir + "/run.txt");
    ASSERT_TRUE(settle(frame.pid));
    for (const InputRow& r : input_table()) {
        SCOPED_TRACE(r.what);
        // The user's pause that keeps the clicks apart (the script's too),
        // then the program at rest again.
        if (r.pause_ms) plat_sleep_ms(unsigned(r.pause_ms));
        ASSERT_TRUE(settle(frame.pid));
        size_t before = trov_read_file(out_file).size();
        ASSERT_EQ(xdo(r.xdotool, id), 0);
        std::string out = wait_for(out_file, r.expect, 20000);
        EXPECT_EQ(out.substr(before), r.expect);
    }
    // what the screen shows of the client area is the back buffer
    ASSERT_TRUE(wait_until_drawn(frame.pid, x.proc.pid));
    std::string grab = dir + "/root.png";
    char crop[64];
    std::snprintf(crop, sizeof crop, "%dx%d+%d+%d", w, h, x0, y0);
    ASSERT_EQ(run({"import", "-display", x.display, "-window", "root", "-crop", crop, "+repage",
                   grab},
                  env),
              0);
    EXPECT_EQ(close_frame(env, &frame), 1);
    std::vector<uint32_t> a, b;
    int aw, ah, bw, bh;
    ASSERT_EQ(plat_png_read(grab.c_str(), a, &aw, &ah), 0);
    ASSERT_EQ(plat_png_read(shot.c_str(), b, &bw, &bh), 0);
    ASSERT_EQ(aw, bw);
    ASSERT_EQ(ah, bh);
    size_t diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF);
    EXPECT_EQ(diff, 0u);
    // the placement was saved, and the next start opens there
    char want[80];
    std::snprintf(want, sizeof want, "%d %d 640 400 0x", x0, y0);
    EXPECT_EQ(placement().rfind(want, 0), 0u) << placement();
    ASSERT_TRUE(spawn({k_frame_demo, "--title", title}, env, dir + "/out2.txt", &frame));
    int x2, y2;
    ASSERT_TRUE(frame_line(wait_for(dir + "/out2.txt", " id "), &x2, &y2, &w, &h, &id));
    EXPECT_EQ(x2, x0);
    EXPECT_EQ(y2, y0);
    EXPECT_EQ(close_frame(env, &frame), 1);
}

// A copy of framedemo with a string file beside it that makes it a
// work-tool frame; the path of the copy.
std::string work_tool_copy(const std::string& dir) {
    std::string copy = dir + "/werkdemo";
    std::filesystem::copy_file(k_frame_demo, copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
    // unreadable lines and unknown numbers keep the compiled-in strings
    std::ofstream(dir + "/werkdemo.str")
        << "# work tool\r\n1=3\r\n9=423\n10=350\n13=0x9\n14=\nx=7\n99=9\n3\n";
    return copy;
}

TEST_F(FrameDemoX11, WorkToolFrameOpensAtThePointer) {
    // Put the pointer at (300, 200) through a probe window of our own
    // (xdotool's mousemove does not move it on a bare Xvfb) and check that
    // the display reports it before any pointer event. The probe stays
    // connected until the frame is up: Xvfb resets (pointer back to the
    // centre) when its last client leaves.
    PLAT_WINDOW* probe = nullptr;
    std::string old, old_td;
    bool had = false, had_td = false;
    {
        had = plat_env_get("DISPLAY", old);
        had_td = plat_env_get("TROVDISPLAY", old_td);
        plat_env_set("DISPLAY", x.display.c_str());
        plat_env_set("TROVDISPLAY", nullptr);
        PLAT_WINDOW_OPTS o;
        o.x = 600;
        o.y = 500;
        o.width = o.height = 20;
        probe = plat_frame_create(&o, nullptr);
        int px = 0, py = 0, b = 0;
        if (probe) plat_window_warp_pointer(probe, 300 - 600, 200 - 500);
        bool known = probe && plat_pointer_state(probe, &px, &py, &b);
        ASSERT_TRUE(known) << "die Anzeige nennt die Zeigerposition nicht";
        ASSERT_EQ(px, 300 - 600);
        ASSERT_EQ(py, 200 - 500);
    }
    std::string copy = work_tool_copy(dir);
    PLAT_PROC frame;
    ASSERT_TRUE(spawn({copy, "--title", title}, env, dir + "/out.txt", &frame));
    int x0, y0, w, h;
    unsigned long long id;
    ASSERT_TRUE(frame_line(wait_for(dir + "/out.txt", " id "), &x0, &y0, &w, &h, &id));
    EXPECT_EQ(x0, 300);
    EXPECT_EQ(y0, 200);
    EXPECT_EQ(w, 423);
    EXPECT_EQ(h, 350);
    if (probe) plat_window_destroy(probe);
    plat_display_close();
    plat_env_set("DISPLAY", had ? old.c_str() : nullptr);
    plat_env_set("TROVDISPLAY", had_td ? old_td.c_str() : nullptr);
    // the close box is on: the request ends it
    EXPECT_EQ(close_frame(env, &frame), 1);
}

TEST_F(FrameDemo, StringFileMakesAWorkToolFrame) {
    std::string copy = work_tool_copy(dir);
    std::ofstream(dir + "/hold.txt") << "hold\n";
    std::vector<std::string> env = base_env;
    env.push_back("TROVDISPLAY=headless");
    env.push_back("TROVMONITORS=1024x768+0+0");
    std::vector<std::string> env_in = env;
    env_in.push_back("TROVINPUT=" + dir + "/hold.txt");
    PLAT_PROC frame;
    ASSERT_TRUE(spawn({copy, "--title", title}, env_in, dir + "/out.txt", &frame));
    int x0, y0, w, h;
    unsigned long long id;
    ASSERT_TRUE(frame_line(wait_for(dir + "/out.txt", " id "), &x0, &y0, &w, &h, &id));
    EXPECT_EQ(w, 423);
    EXPECT_EQ(h, 350);
    EXPECT_EQ(close_frame(env, &frame), 1);
    // string 14 is empty: no placement saved
    EXPECT_EQ(placement(), "<none>");
}

TEST_F(FrameDemo, BadInputStopsWithExitCodeTwo) {
    std::ofstream(dir + "/bad.txt") << "key F1\nwobble 3\n";
    std::vector<std::string> env = base_env;
    env.push_back("TROVDISPLAY=headless");
    env.push_back("TROVINPUT=" + dir + "/bad.txt");
    EXPECT_EQ(run({k_frame_demo, "--title", title}, env), 2);
    std::string err = trov_read_file(dir + "/run.txt");
    EXPECT_NE(err.find("bad.txt"), std::string::npos) << err;
    EXPECT_NE(err.find("2"), std::string::npos) << err;
    EXPECT_EQ(err.find("key 315"), std::string::npos) << "nothing ran before the check";
}

} // namespace
