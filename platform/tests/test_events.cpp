// Events on the headless backend: the TROVINPUT script, double clicks,
// waits with time-outs and wake-ups, put-back order.
#include "../src/display_backend.h"
#include "plat/clock.h"
#include "plat/display.h"
#include "plat/env.h"
#include "plat/text.h"
#include "plat/events.h"
#include "plat/png.h"
#include "plat/process.h"
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// One event in a short form: D41+c (key down 0x41 with Ctrl), U41, C61+a
// (character 0x61 with Alt), B1@10,20 (button 1 down), b1@.. (up),
// W1@.. (double click), M@x,y, H120@x,y (wheel), X (close), Q (quit),
// S10000 (system command), R300x200 (resize).
std::string brief(const PLAT_EVENT& e) {
    char buf[64];
    std::string mods;
    if (e.mods & PLAT_MOD_SHIFT) mods += 's';
    if (e.mods & PLAT_MOD_CTRL) mods += 'c';
    if (e.mods & PLAT_MOD_ALT) mods += 'a';
    if (!mods.empty()) mods = "+" + mods;
    switch (e.type) {
    case PLAT_EV_KEY_DOWN: std::snprintf(buf, sizeof buf, "D%02X", e.key); return buf + mods;
    case PLAT_EV_KEY_UP: std::snprintf(buf, sizeof buf, "U%02X", e.key); return buf + mods;
    case PLAT_EV_CHAR: std::snprintf(buf, sizeof buf, "C%02X", e.ch); return buf + mods;
    case PLAT_EV_BUTTON_DOWN: std::snprintf(buf, sizeof buf, "B%d@%d,%d", e.button, e.x, e.y); return buf + mods;
    case PLAT_EV_BUTTON_UP: std::snprintf(buf, sizeof buf, "b%d@%d,%d", e.button, e.x, e.y); return buf + mods;
    case PLAT_EV_DOUBLE_CLICK: std::snprintf(buf, sizeof buf, "W%d@%d,%d", e.button, e.x, e.y); return buf + mods;
    case PLAT_EV_MOTION: std::snprintf(buf, sizeof buf, "M@%d,%d", e.x, e.y); return buf + mods;
    case PLAT_EV_LEAVE: std::snprintf(buf, sizeof buf, "L@%d,%d", e.x, e.y); return buf + mods;
    case PLAT_EV_WHEEL: std::snprintf(buf, sizeof buf, "H%d@%d,%d", e.wheel, e.x, e.y); return buf + mods;
    case PLAT_EV_CLOSE: return "X";
    case PLAT_EV_QUIT: return "Q";
    case PLAT_EV_RAISE: return "Raise";
    case PLAT_EV_SYSCOMMAND: return "S" + std::to_string(e.command);
    case PLAT_EV_RESIZE: return "R" + std::to_string(e.width) + "x" + std::to_string(e.height);
    case PLAT_EV_SCREENSHOT: return "P";
    case PLAT_EV_WAKE: return "Wake";
    default: return "?" + std::to_string(e.type);
    }
}

struct ScriptFrame {
    TempDir tmp{"trovevents"};
    std::string dir = tmp.path(), file;
    PLAT_WINDOW* win = nullptr;
    explicit ScriptFrame(const std::string& script) {
        file = dir + "/input.txt";
        std::ofstream(file) << script;
        plat_env_set("TROVINPUT", file.c_str());
        plat_env_set("XDG_RUNTIME_DIR", dir.c_str());
        plat_script_reset();
        PLAT_WINDOW_OPTS o;
        o.width = 320;
        o.height = 200;
        PLAT_FRAME_OPTS f;
        f.wclass = "QVE-Frame";
        win = plat_frame_create(&o, &f);
    }
    ~ScriptFrame() {
        plat_window_destroy(win);
        plat_env_unset("TROVINPUT");
        plat_script_reset();
    }
    // Every event until the script ends.
    std::string all() {
        std::string out;
        PLAT_EVENT ev;
        while (plat_events_next(win, &ev, -1) == 1) out += (out.empty() ? "" : " ") + brief(ev);
        return out;
    }
};

} // namespace

TEST(EventScript, LinesBecomeEvents) {
    plat_env_set("TROVDISPLAY", "headless");
    struct Case {
        const char* script;
        const char* events;
    };
    const Case cases[] = {
        // The keys of the window library's checks, as xdotool would send them.
        {"key F1 Up shift+Tab ctrl+a alt+a\n",
         "D70 U70 D26 U26 D10+s D09+s C09+s U09+s U10 D11+c D41+c C01+c U41+c U11 "
         "D12+a D41+a C61+a U41+a U12"},
        {"text äöü\n", "DDE CE4 UDE DC0 CF6 UC0 DBA CFC UBA"},
        {"text Ab\n", "D10+s D41+s C41+s U41+s U10 D42 C62 U42"},
        {"key A\n", "D10+s D41+s C41+s U41+s U10"},
        {"key shift+1 shift+ä\n", "D10+s D31+s C21+s U31+s U10 D10+s DDE+s CC4+s UDE+s U10"},
        {"key ctrl+BackSpace ctrl+Return Delete BackSpace\n",
         "D11+c D08+c C7F+c U08+c U11 D11+c D0D+c C0A+c U0D+c U11 D2E U2E D08 C08 U08"},
        {"key KP_1 KP_End Escape space\n", "D61 C31 U61 D23 U23 D1B C1B U1B D20 C20 U20"},
        // AltGr is Ctrl+Alt; without a third level nothing is typed.
        {"key altgr+q\n", "D11+c D12+ca D51+ca U51+ca U12+c U11"},
        {"key ctrl+2 ctrl+Tab\n", "D11+c D32+c U32+c U11 D11+c D09+c U09+c U11"},
        {"move 5 6\nclick left 100 50\nclick right\n", "M@5,6 B1@100,50 b1@100,50 B2@100,50 b2@100,50"},
        {"move 5 6\nleave -3 6\n", "M@5,6 L@-3,6"},
        {"dblclick left 10 20\n", "B1@10,20 b1@10,20 W1@10,20 b1@10,20"},
        {"dblclick 1 10 20\nclick 1\n", "B1@10,20 b1@10,20 W1@10,20 b1@10,20 B1@10,20 b1@10,20"},
        {"click middle 10 10\nclick middle 13 14\nclick middle 20 14\n",
         "B3@10,10 b3@10,10 W3@13,14 b3@13,14 B3@20,14 b3@20,14"},
        {"click left 10 10\nclick right 10 10\n", "B1@10,10 b1@10,10 B2@10,10 b2@10,10"},
        {"keydown ctrl\nclick left 1 2\nkeyup ctrl\n", "D11+c B1@1,2+c b1@1,2+c U11"},
        {"wheel 120 7 8\nwheel -60\n", "H120@7,8 H-60@7,8"},
        {"# comment\n\n  close\nquit\nraise\nsyscommand 10000\nresize 300 200\n",
         "X Q Raise S10000 R300x200"},
        {"key plus ctrl++ +\n", "DBB C2B UBB D11+c DBB+c UBB+c U11 DBB C2B UBB"},
    };
    for (const Case& c : cases) {
        ScriptFrame f(c.script);
        ASSERT_NE(f.win, nullptr);
        EXPECT_EQ(f.all(), c.events) << c.script;
    }
}

TEST(EventScript, TimesAndTheInputState) {
    plat_env_set("TROVDISPLAY", "headless");
    {
        // A double click needs the second press within 500 ms.
        ScriptFrame f("click left 10 10\n+600 click left 10 10\n");
        EXPECT_EQ(f.all(), "B1@10,10 b1@10,10 B1@10,10 b1@10,10");
    }
    {
        ScriptFrame f("+300 key a\n@100 move 3 4\nkeydown shift\npress left\nresize 400 300\n"
                      "screenshot\nhold\n");
        PLAT_EVENT ev;
        uint64_t t0 = plat_clock_ms();
        EXPECT_EQ(plat_events_next(f.win, &ev, 0), 0); // not yet due
        ASSERT_EQ(plat_events_next(f.win, &ev, -1), 1);
        EXPECT_GE(plat_clock_ms() - t0, 250u);
        EXPECT_EQ(brief(ev), "D41");
        // "@100" has passed already: at once, with what follows.
        std::string rest;
        while (plat_events_next(f.win, &ev, 0) == 1) rest += brief(ev) + " ";
        // The screenshot is left to the next wait.
        EXPECT_EQ(rest, "C61 U41 M@3,4 D10+s B1@3,4+s R400x300 ");
        ASSERT_EQ(plat_events_next(f.win, &ev, 50), 1);
        EXPECT_EQ(brief(ev), "P");
        int x, y, b;
        ASSERT_TRUE(plat_pointer_state(f.win, &x, &y, &b));
        EXPECT_EQ(x, 3);
        EXPECT_EQ(y, 4);
        EXPECT_EQ(b, 1);
        EXPECT_EQ(plat_key_mods(f.win), uint32_t(PLAT_MOD_SHIFT));
        EXPECT_TRUE(plat_key_down(f.win, PLAT_VK_SHIFT));
        EXPECT_FALSE(plat_key_down(f.win, 'A'));
        int w, h;
        plat_window_client_size(f.win, &w, &h);
        EXPECT_EQ(w, 400);
        EXPECT_EQ(plat_window_image(f.win)->height, 300);
        // "hold": the script has ended but the wait goes on until its time.
        EXPECT_EQ(plat_events_next(f.win, &ev, 50), 0);
    }
}

// "~N": the time runs from the program's next wait for input, however long
// it was busy before; the lines after it keep their distance to it.
TEST(EventScript, TildeTimesCountFromTheProgramsNextWait) {
    plat_env_set("TROVDISPLAY", "headless");
    ScriptFrame f("key a\n~200 key b\n+100 key c\n");
    PLAT_EVENT ev;
    std::string first;
    while (plat_events_next(f.win, &ev, 0) == 1) first += brief(ev) + " ";
    EXPECT_EQ(first, "D41 C61 U41 ");
    // Busy, only polling: "b" does not come, long after its plain time.
    const uint64_t busy = plat_clock_ms();
    while (plat_clock_ms() - busy < 400) {
        EXPECT_EQ(plat_events_next(f.win, &ev, 0), 0);
        plat_sleep_ms(20);
    }
    const uint64_t waits = plat_clock_ms();
    ASSERT_EQ(plat_events_next(f.win, &ev, -1), 1);
    EXPECT_GE(plat_clock_ms() - waits, 190u);
    EXPECT_EQ(brief(ev), "D42");
    std::string rest;
    while (plat_events_next(f.win, &ev, 0) == 1) rest += brief(ev) + " ";
    EXPECT_EQ(rest, "C62 U42 ");
    ASSERT_EQ(plat_events_next(f.win, &ev, -1), 1);
    EXPECT_GE(plat_clock_ms() - waits, 290u);
    EXPECT_EQ(brief(ev), "D43");
    // A wait that times out first still gives the line its time.
    ScriptFrame g("~300 key d\n");
    const uint64_t t0 = plat_clock_ms();
    EXPECT_EQ(plat_events_next(g.win, &ev, 50), 0);
    ASSERT_EQ(plat_events_next(g.win, &ev, -1), 1);
    EXPECT_GE(plat_clock_ms() - t0, 290u);
    EXPECT_EQ(brief(ev), "D44");
}

TEST(EventScript, ResizesAreHeldToTheWindowsLimits) {
    ScriptFrame f("resize 1000 900\nresize 50 40\nresize 300 200\n");
    plat_window_set_size_limits(f.win, 100, 80, 400, 350);
    EXPECT_EQ(f.all(), "R400x350 R100x80 R300x200");
    int w, h;
    plat_window_client_size(f.win, &w, &h);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 200);
    // The program's own resize is its business.
    plat_window_move_resize(f.win, 0, 0, 600, 500);
    plat_window_client_size(f.win, &w, &h);
    EXPECT_EQ(w, 600);
}

TEST(EventScript, ScreenshotLineWritesTheBackBuffer) {
    plat_env_set("TROVDISPLAY", "headless");
    TempDir tmp("trovevents");
    std::string png = tmp / "shot.png";
    ScriptFrame f("screenshot " + png + "\n");
    plat_window_back_buffer(f.win)->pixels[0] = 0x123456;
    PLAT_EVENT ev;
    ASSERT_EQ(plat_events_next(f.win, &ev, -1), 1);
    EXPECT_EQ(ev.type, PLAT_EV_SCREENSHOT);
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_EQ(plat_png_read(png.c_str(), px, &w, &h), 0);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(px[0], 0x123456u);
}

// A poll (from a drawing primitive, mid-drawing) leaves a due screenshot and
// what follows it to the next wait, so the picture shows the finished
// drawing; a program that only polls gets it after a second.
TEST(EventScript, ScreenshotWaitsForTheProgramsNextWait) {
    plat_env_set("TROVDISPLAY", "headless");
    TempDir tmp("trovevents");
    std::string png = tmp / "shot.png";
    ScriptFrame f("screenshot " + png + "\nkey a\n");
    PLAT_EVENT ev;
    plat_window_back_buffer(f.win)->pixels[0] = 0x111111;
    EXPECT_EQ(plat_events_next(f.win, &ev, 0), 0);
    EXPECT_EQ(plat_events_next(f.win, &ev, 0), 0);
    EXPECT_FALSE(std::filesystem::exists(png));
    plat_window_back_buffer(f.win)->pixels[0] = 0x222222; // the drawing ends
    ASSERT_EQ(plat_events_next(f.win, &ev, -1), 1);
    EXPECT_EQ(ev.type, PLAT_EV_SCREENSHOT);
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_EQ(plat_png_read(png.c_str(), px, &w, &h), 0);
    EXPECT_EQ(px[0] & 0xFFFFFF, 0x222222u);
    ASSERT_EQ(plat_events_next(f.win, &ev, 0), 1);
    EXPECT_EQ(ev.type, PLAT_EV_KEY_DOWN);

    std::string late = tmp / "late.png";
    ScriptFrame g("screenshot " + late + "\n");
    const uint64_t start = plat_clock_ms();
    int r = 0;
    while ((r = plat_events_next(g.win, &ev, 0)) == 0 && plat_clock_ms() - start < 5000) usleep(10000);
    EXPECT_EQ(r, 1);
    EXPECT_GE(plat_clock_ms() - start, 900u);
    EXPECT_TRUE(std::filesystem::exists(late));
}

TEST(EventScriptDeathTest, UnreadableLineStopsWithFileAndLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    plat_env_set("TROVDISPLAY", "headless");
    const char* bad[] = {
        "jump 1 2",        "key nosuchkey", "key ctrl+",   "move 1",     "+x key a",
        "click left 1",    "click nose",    "wheel abc",   "text",       "resize 0 10",
        "syscommand",      "+ key a",       "hold 1",      "text \x01",  "key \xff",
    };
    for (const char* line : bad) {
        std::string script = std::string("# first\nkey a\n") + line + "\n";
        EXPECT_EXIT(
            {
                ScriptFrame f(script);
                f.all();
                std::exit(0);
            },
            testing::ExitedWithCode(2), "Eingabeskript .*input.txt, Zeile 3: ")
            << line;
    }
    // A script that is not there at all; its name is CP850 inside, and the
    // line on stderr is UTF-8 even in a pipe.
    auto start_without_script = [](const char* file) {
        plat_env_set("TROVINPUT", file);
        plat_script_reset();
        PLAT_WINDOW_OPTS o;
        o.width = o.height = 10;
        PLAT_WINDOW* w = plat_frame_create(&o, nullptr);
        PLAT_EVENT ev;
        plat_events_next(w, &ev, 0);
        std::exit(0);
    };
    EXPECT_EXIT(start_without_script("/nonexistent/trov/input.txt"), testing::ExitedWithCode(2),
                "Eingabeskript /nonexistent/trov/input.txt");
    EXPECT_EXIT(start_without_script("/nonexistent/Größe/input.txt"_cp850), testing::ExitedWithCode(2),
                "Eingabeskript /nonexistent/Größe/input.txt kann nicht gelesen werden");
}

namespace {

// A headless frame without an event script: only time-outs, wake-ups and
// what the test posts reach its waits.
PLAT_WINDOW* quiet_frame(const TempDir& tmp) {
    plat_env_set("TROVDISPLAY", "headless");
    plat_env_unset("TROVINPUT");
    plat_script_reset();
    plat_env_set("XDG_RUNTIME_DIR", tmp.path().c_str());
    PLAT_WINDOW_OPTS o;
    o.width = 50;
    o.height = 40;
    return plat_frame_create(&o, nullptr);
}

} // namespace

TEST(EventWaits, TimeOutWakeAndOrder) {
    TempDir tmp("trovevents");
    PLAT_WINDOW* w = quiet_frame(tmp);
    ASSERT_NE(w, nullptr);
    PLAT_EVENT ev;
    // Without a script nothing comes: a time-out ends the wait.
    uint64_t t0 = plat_clock_ms();
    EXPECT_EQ(plat_events_next(w, &ev, 150), 0);
    EXPECT_GE(plat_clock_ms() - t0, 150u);
    EXPECT_EQ(plat_events_next(w, &ev, 0), 0);
    // An endless wait ends by a wake-up from another thread.
    std::thread waker([w] {
        plat_sleep_ms(100);
        plat_events_wake(w);
    });
    ASSERT_EQ(plat_events_next(w, &ev, -1), 1);
    EXPECT_EQ(ev.type, PLAT_EV_WAKE);
    waker.join();
    EXPECT_EQ(plat_events_next(w, &ev, 0), 0); // one wake-up, one event
    // Posted events queue behind, put-back ones come first (last first).
    PLAT_EVENT a, b, c;
    a.type = PLAT_EV_CLOSE;
    b.type = PLAT_EV_QUIT;
    c.type = PLAT_EV_RAISE;
    plat_events_post(w, &a);
    plat_events_unget(w, &b);
    plat_events_unget(w, &c);
    std::string seq;
    while (plat_events_next(w, &ev, 0) == 1) seq += brief(ev) + " ";
    EXPECT_EQ(seq, "Raise Q X ");
    plat_window_destroy(w);
    EXPECT_EQ(plat_events_next(nullptr, &ev, 0), -1);
}

TEST(EventWaits, AWatchedDescriptorWakesOneWaitOnly) {
    TempDir tmp("trovevents");
    PLAT_WINDOW* w = quiet_frame(tmp);
    ASSERT_NE(w, nullptr);
    PLAT_EVENT ev;

    // A child's end descriptor: quiet while it runs, readable once it ended.
    PLAT_PROC p;
    ASSERT_EQ(plat_spawn({std::string(TROV_TEST_HELPER_DIR) + "/proc_child", "stopwait", "30000"}, nullptr, &p), 0);
    const int end_fd = plat_proc_end_fd(&p);
    ASSERT_GE(end_fd, 0);
    EXPECT_EQ(fcntl(end_fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    plat_events_watch(w, end_fd);
    EXPECT_EQ(plat_events_next(w, &ev, 30), 0);
    // What is queued comes first; the endless wait then ends with the child.
    PLAT_EVENT close_ev;
    close_ev.type = PLAT_EV_CLOSE;
    plat_events_post(w, &close_ev);
    ASSERT_EQ(plat_proc_stop(&p), 0);
    std::string seq;
    for (int i = 0; i < 2 && plat_events_next(w, &ev, -1) == 1; ++i) seq += brief(ev) + " ";
    EXPECT_EQ(seq, "X Wake ");
    // The descriptor stays readable, but it woke its one wait: later waits
    // time out instead of returning at once.
    EXPECT_EQ(plat_events_next(w, &ev, 30), 0);
    int code = -1;
    EXPECT_EQ(plat_proc_poll(&p, &code), 1);
    EXPECT_EQ(code, 255);
    EXPECT_EQ(plat_proc_end_fd(&p), -1); // reaped: nothing to wait for
    close(end_fd);
    PLAT_PROC none;
    EXPECT_EQ(plat_proc_end_fd(&none), -1);
    EXPECT_EQ(plat_proc_end_fd(nullptr), -1);

    // A watch ended before its descriptor turns readable wakes nobody.
    int pfd[2];
    ASSERT_EQ(pipe2(pfd, O_CLOEXEC), 0);
    plat_events_watch(w, pfd[0]);
    plat_events_watch(w, -1);
    ASSERT_EQ(write(pfd[1], "x", 1), 1);
    EXPECT_EQ(plat_events_next(w, &ev, 30), 0);
    plat_events_watch(w, pfd[0]);
    ASSERT_EQ(plat_events_next(w, &ev, -1), 1);
    EXPECT_EQ(ev.type, PLAT_EV_WAKE);
    close(pfd[0]);
    close(pfd[1]);
    plat_window_destroy(w);
}

TEST(EventWaits, ScriptEndEndsEndlessWaits) {
    plat_env_set("TROVDISPLAY", "headless");
    ScriptFrame f("key a\n");
    PLAT_EVENT ev;
    int n = 0;
    while (plat_events_next(f.win, &ev, -1) == 1) ++n;
    EXPECT_EQ(n, 3);
    EXPECT_EQ(plat_events_next(f.win, &ev, -1), -1);
    EXPECT_EQ(plat_events_next(f.win, &ev, 20), 0); // a bounded wait still times out
}
