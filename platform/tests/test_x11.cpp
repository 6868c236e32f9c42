// The X11 backend under a private Xvfb: keys and clicks sent with xdotool
// arrive as our events, the transferred back buffer is what the screen
// shows (with and without shared memory), frames find each other and take
// requests, message boxes answer the keyboard.
#include "test_x11_server.h"

#include "../src/display_backend.h"
#include "plat/clock.h"
#include "plat/dialog.h"
#include "plat/events.h"
#include "plat/png.h"
#include "plat/text.h"
#include "plat_test_util.h"

#include <cstdio>
#include <string>
#include <atomic>
#include <memory>
#include <poll.h>
#include <thread>

#ifdef TROV_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace {

// The events that matter for input checks, in a short form: D41+c key down
// with Ctrl, C61 character, B1@x,y press, b1 release, W1 double click,
// H120 wheel, X close, S10000 system command, L@x,y leave. Modifier keys, key releases,
// motions and window housekeeping are left out.
//
// Everything that reached the server before is taken, however slow the
// machine: a tool that sent input has ended only after its last request was
// carried out (its display's close waits for the server), and the server
// sends us the events that input caused ahead of the reply to our own
// round trip.
std::string drain(PLAT_WINDOW* w, bool with_mod_keys = false) {
    std::string out;
    PLAT_EVENT e;
    plat_display_sync(w);
    while (plat_events_next(w, &e, 0) == 1) {
        char buf[64];
        std::string mods;
        if (e.mods & PLAT_MOD_SHIFT) mods += 's';
        if (e.mods & PLAT_MOD_CTRL) mods += 'c';
        if (e.mods & PLAT_MOD_ALT) mods += 'a';
        if (!mods.empty()) mods = "+" + mods;
        bool mod_key = e.key == PLAT_VK_SHIFT || e.key == PLAT_VK_CONTROL || e.key == PLAT_VK_MENU;
        switch (e.type) {
        case PLAT_EV_KEY_DOWN:
            if (mod_key && !with_mod_keys) continue;
            std::snprintf(buf, sizeof buf, "D%02X", e.key);
            break;
        case PLAT_EV_CHAR: std::snprintf(buf, sizeof buf, "C%02X", e.ch); break;
        case PLAT_EV_BUTTON_DOWN: std::snprintf(buf, sizeof buf, "B%d@%d,%d", e.button, e.x, e.y); break;
        case PLAT_EV_BUTTON_UP: std::snprintf(buf, sizeof buf, "b%d", e.button); mods.clear(); break;
        case PLAT_EV_DOUBLE_CLICK: std::snprintf(buf, sizeof buf, "W%d@%d,%d", e.button, e.x, e.y); break;
        case PLAT_EV_WHEEL: std::snprintf(buf, sizeof buf, "H%d", e.wheel); break;
        case PLAT_EV_CLOSE: std::snprintf(buf, sizeof buf, "X"); break;
        case PLAT_EV_SYSCOMMAND: std::snprintf(buf, sizeof buf, "S%d", e.command); break;
        case PLAT_EV_RAISE: std::snprintf(buf, sizeof buf, "Raise"); break;
        case PLAT_EV_LEAVE: std::snprintf(buf, sizeof buf, "L@%d,%d", e.x, e.y); break;
        default: continue;
        }
        out += (out.empty() ? "" : " ") + std::string(buf) + mods;
    }
    return out;
}

// Runs xdotool while the frame takes its events, as a waiting program does:
// the keys it borrows for characters the keyboard lacks are mapped only for
// a moment, so they must be looked up while they are.
std::string while_running(XvfbServer* server, PLAT_WINDOW* w, std::vector<std::string> argv,
                          bool with_mod_keys = false) {
    std::atomic<bool> done{false};
    int rc = -1;
    std::thread t([&] {
        rc = server->run(argv);
        done = true;
    });
    // Translate what arrives at once (into the queue), without taking it.
    while (!done) {
        plat_display_pump(w);
        pollfd p{w->backend->wait_fd(w), POLLIN, 0};
        poll(&p, 1, 20);
    }
    t.join();
    EXPECT_EQ(rc, 0);
    return drain(w, with_mod_keys);
}

// Waits until the new frame has the keyboard focus, which it takes itself
// once the server reports it mapped (there is no window manager), then
// takes what arrived meanwhile. Keys sent through XTEST go to the window
// with the focus and would be lost before; a click before the window is
// viewable would land on the root window. A loaded server may take
// seconds for that.
bool settle(PLAT_WINDOW* w) {
    const uint64_t t0 = plat_clock_ms();
    PLAT_EVENT e;
    bool focused = false;
    while (!focused && plat_clock_ms() - t0 < 60000)
        focused = plat_events_next(w, &e, 1000) == 1 && e.type == PLAT_EV_FOCUS_IN;
    drain(w);
    return focused;
}

PLAT_WINDOW* make_frame(const char* cls = "QVE-Frame", const char* title = "QVE - Testrahmen",
                        int w = 320, int h = 200) {
    PLAT_WINDOW_OPTS o;
    o.x = 50;
    o.y = 40;
    o.width = w;
    o.height = h;
    o.title = title;
    PLAT_FRAME_OPTS f;
    f.wclass = cls;
    return plat_frame_create(&o, &f);
}

std::string id_text(PLAT_WINDOW* w) { return std::to_string(plat_window_frame_id(w)); }

} // namespace

TEST_F(X11Test, KeysArriveAsVirtualKeysAndCharacters) {
    if (!have("xdotool")) GTEST_SKIP() << "xdotool nicht installiert";
    ASSERT_EQ(plat_display_backend(), PLAT_BACKEND_X11);
    PLAT_WINDOW* w = make_frame();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(settle(w));
    ASSERT_EQ(server->run({"xdotool", "key", "F1", "Up", "shift+Tab", "ctrl+a", "alt+a"}), 0);
    // Shift+Tab reaches X as ISO_Left_Tab: still the Tab key with its character.
    EXPECT_EQ(drain(w, true),
              "D70 D26 D10+s D09+s C09+s D11+c D41+c C01+c D12+a D41+a C61+a");
    // xdotool gives each borrowed key back after the delay: a long one lets
    // a loaded machine look the key up while it is still mapped. One that
    // got its turn only after the key was given back read another key;
    // the characters are typed again then (a few times at most).
    const std::string umlauts = "DDE CE4 DC0 CF6 DBA CFC";
    std::string typed;
    for (int attempt = 0; attempt < 3 && typed != umlauts; ++attempt)
        typed = while_running(server, w, {"xdotool", "type", "--delay", "400", "äöü"});
    // CP1252 characters; the keys get the places of the German keyboard.
    EXPECT_EQ(typed, umlauts);
    ASSERT_EQ(server->run({"xdotool", "key", "Return", "BackSpace", "Delete", "KP_Enter", "ctrl+BackSpace"}), 0);
    EXPECT_EQ(drain(w), "D0D C0D D08 C08 D2E D0D C0D D08+c C7F+c");
    plat_window_destroy(w);
}

TEST_F(X11Test, ClicksDoubleClicksAndWheel) {
    if (!have("xdotool")) GTEST_SKIP() << "xdotool nicht installiert";
    PLAT_WINDOW* w = make_frame();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(settle(w));
    std::string id = id_text(w);
    ASSERT_EQ(server->run({"xdotool", "mousemove", "--window", id, "100", "50", "click", "1"}), 0);
    EXPECT_EQ(drain(w), "B1@100,50 b1");
    int x, y, b;
    ASSERT_TRUE(plat_pointer_state(w, &x, &y, &b));
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    EXPECT_EQ(b, 0);
    // The user's pause before the next click: more than the 500 ms in
    // which a second press would pair with the first as a double click.
    plat_sleep_ms(600);
    ASSERT_EQ(server->run({"xdotool", "click", "--repeat", "2", "--delay", "80", "1"}), 0);
    EXPECT_EQ(drain(w), "B1@100,50 b1 W1@100,50 b1");
    plat_sleep_ms(600); // the user's pause again
    ASSERT_EQ(server->run({"xdotool", "click", "3", "click", "2", "click", "4", "click", "5"}), 0);
    EXPECT_EQ(drain(w), "B2@100,50 b2 B3@100,50 b3 H120 H-120");
    plat_window_warp_pointer(w, 20, 30);
    plat_display_sync(w);
    ASSERT_EQ(server->run({"xdotool", "keydown", "ctrl", "click", "1", "keyup", "ctrl"}), 0);
    EXPECT_EQ(drain(w), "B1@20,30+c b1");
    // Out of the window: where the pointer went.
    ASSERT_EQ(server->run({"xdotool", "mousemove", "--window", id, "500", "50"}), 0);
    EXPECT_EQ(drain(w), "L@500,50");
    plat_window_destroy(w);
}

TEST_F(X11Test, ScreenShowsTheTransferredBackBuffer) {
    if (!have("import")) GTEST_SKIP() << "import (imagemagick) nicht installiert";
    std::string dir = make_temp_dir("trovx11");
    for (const char* shm : {"1", "0"}) {
        plat_display_close(); // the next window opens the display anew
        plat_env_set("TROVX11SHM", shm);
        PLAT_WINDOW_OPTS o;
        o.x = 50;
        o.y = 40;
        o.width = 200;
        o.height = 120;
        o.buffer_width = 260;
        o.buffer_height = 150;
        PLAT_WINDOW* w = plat_frame_create(&o, nullptr);
        ASSERT_NE(w, nullptr);
        PLAT_SURFACE* bb = plat_window_back_buffer(w);
        for (int r = 0; r < bb->height; ++r)
            for (int c = 0; c < bb->width; ++c)
                bb->pixels[size_t(r) * bb->stride + c] = uint32_t((c * 7 & 0xFF) << 16 | (r * 13 & 0xFF) << 8 | ((r ^ c) & 0xFF));
        // The whole client, then a scrolled dirty part on top of it.
        plat_window_transfer(w, 0, 0, 200, 120);
        plat_window_transfer(w, 100, 60, 160, 100, 50, 30);
        plat_window_fill(w, 190, 0, 10, 10, 0xFFFFFF);
        plat_display_sync(w);
        std::string png = dir + "/root" + shm + ".png";
        ASSERT_EQ(server->run({"import", "-window", "root", png}), 0);
        std::vector<uint32_t> px;
        int iw = 0, ih = 0;
        ASSERT_EQ(plat_png_read(png.c_str(), px, &iw, &ih), 0);
        ASSERT_EQ(iw, 800);
        int bad = 0;
        for (int r = 0; r < 120; ++r)
            for (int c = 0; c < 200; ++c) {
                uint32_t want = bb->pixels[size_t(r) * bb->stride + c];
                if (c >= 50 && c < 110 && r >= 30 && r < 70)
                    want = bb->pixels[size_t(r + 30) * bb->stride + c + 50];
                if (c >= 190 && r < 10) want = 0xFFFFFF;
                if (px[size_t(40 + r) * iw + 50 + c] != want) ++bad;
            }
        EXPECT_EQ(bad, 0) << "TROVX11SHM=" << shm;
        // The back buffer grows and keeps its picture on either path.
        ASSERT_EQ(plat_window_resize_buffer(w, 300, 160), 0);
        bb = plat_window_back_buffer(w);
        EXPECT_EQ(bb->pixels[size_t(149) * bb->stride + 259], uint32_t((259 * 7 & 0xFF) << 16 | (149 * 13 & 0xFF) << 8 | ((149 ^ 259) & 0xFF)));
        EXPECT_EQ(bb->pixels[size_t(159) * bb->stride + 299], 0u);
        plat_window_transfer(w, 0, 0, 300, 160);
        plat_display_sync(w);
        plat_window_destroy(w);
        std::remove(png.c_str());
    }
    plat_env_unset("TROVX11SHM");
    plat_display_close();
    rmdir(dir.c_str());
}

TEST_F(X11Test, FramesFindEachOtherAndTakeRequests) {
    PLAT_WINDOW* w = make_frame("QVE-Frame", "QVE - Veriduvavara [2]");
    ASSERT_NE(w, nullptr);
    const char* ours[] = {"QVE-Frame", "QVE-FixedFrame", nullptr};
#ifdef TROV_HAVE_X11
    // Windows that look like ours but are not: a process that has ended, no
    // process at all, a stranger's class.
    Display* d = XOpenDisplay(server->display.c_str());
    ASSERT_NE(d, nullptr);
    PLAT_PROC gone;
    PLAT_SPAWN_OPTS so;
    so.stop_pipe = false;
    ASSERT_EQ(plat_spawn({"true"}, &so, &gone), 0);
    plat_proc_wait(&gone);
    auto fake = [&](const char* cls, long pid) {
        Window f = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
        XClassHint ch;
        ch.res_name = const_cast<char*>(cls);
        ch.res_class = const_cast<char*>(cls);
        XSetClassHint(d, f, &ch);
        XStoreName(d, f, "QVE - Veriduvavara");
        if (pid) XChangeProperty(d, f, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32,
                                 PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);
        XMapWindow(d, f);
        return f;
    };
    Window dead = fake("QVE-Frame", gone.pid);
    fake("QVE-Frame", 0);
    Window stranger = fake("XTerm", getpid());
    XSync(d, False);
#endif
    PLAT_WINDOW* fixed = make_frame("QVE-FixedFrame", "QVE - Veriduvavara");
    ASSERT_NE(fixed, nullptr);
    std::vector<PLAT_FRAME_INFO> found = plat_frames_find(ours, "QVE - Veriduvavara");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].id, plat_window_frame_id(fixed)); // most recent first
    EXPECT_EQ(found[1].id, plat_window_frame_id(w));
    EXPECT_EQ(found[1].pid, int(getpid()));
    EXPECT_EQ(found[1].wclass, "QVE-Frame");
    EXPECT_EQ(found[1].title, "QVE - Veriduvavara [2]");
    EXPECT_EQ(plat_frames_find(ours, "QVE - Veriduvavara [").size(), 1u);
    plat_window_set_title(w, CP850("Länge"));
    found = plat_frames_find(nullptr, CP850("Län"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].title, CP850("Länge"));
#ifdef TROV_HAVE_X11
    EXPECT_EQ(plat_frame_send(uint64_t(dead), PLAT_EV_CLOSE), -1);
    EXPECT_EQ(plat_frame_send(uint64_t(stranger), PLAT_EV_KEY_DOWN), -1);
    XCloseDisplay(d);
#endif
    drain(w);
    EXPECT_EQ(plat_frame_send(plat_window_frame_id(w), PLAT_EV_SYSCOMMAND, 10002), 0);
    EXPECT_EQ(plat_frame_send(plat_window_frame_id(w), PLAT_EV_CLOSE), 0);
    EXPECT_EQ(drain(w), "S10002 X");
    EXPECT_EQ(plat_frame_send(0, PLAT_EV_CLOSE), -1);
    plat_window_destroy(fixed);

    // Another program's frame: found and closed.
    PLAT_PROC peer;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    PLAT_SPAWN_OPTS po;
    po.stdout_fd = fds[1];
    po.stop_pipe = false;
    ASSERT_EQ(plat_spawn({std::string(TROV_TEST_HELPER_DIR) + "/frame_peer", "QVE-BatchFrame", "QVE - Nachbar"},
                         &po, &peer),
              0);
    close(fds[1]);
    FILE* out = fdopen(fds[0], "r");
    char line[128] = {};
    ASSERT_NE(fgets(line, sizeof line, out), nullptr);
    EXPECT_EQ(std::string(line).rfind("ready ", 0), 0u) << line;
    const char* batch[] = {"QVE-BatchFrame", nullptr};
    found = plat_frames_find(batch, "QVE - Nach");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].pid, peer.pid);
    EXPECT_EQ(plat_frame_send(found[0].id, PLAT_EV_CLOSE), 0);
    ASSERT_NE(fgets(line, sizeof line, out), nullptr);
    EXPECT_STREQ(line, "close\n");
    EXPECT_EQ(plat_proc_wait(&peer), 1);
    fclose(out);
    plat_window_destroy(w);
}

TEST_F(X11Test, WaitsBlockUntilTimeOrWake) {
    PLAT_WINDOW* w = make_frame();
    ASSERT_NE(w, nullptr);
    // Its mapping, exposure and focus are in: nothing else may come.
    ASSERT_TRUE(settle(w));
    PLAT_EVENT ev;
    uint64_t t0 = plat_clock_ms();
    EXPECT_EQ(plat_events_next(w, &ev, 150), 0);
    EXPECT_GE(plat_clock_ms() - t0, 150u);
    std::thread waker([w] {
        // Meant to come while the wait below blocks; a wake that comes
        // earlier is kept for it, so the pause only shapes the case.
        plat_sleep_ms(100);
        plat_events_wake(w);
    });
    int r;
    do r = plat_events_next(w, &ev, -1);
    while (r == 1 && ev.type != PLAT_EV_WAKE);
    EXPECT_EQ(r, 1);
    waker.join();
    plat_window_destroy(w);
}

TEST_F(X11Test, MessageBoxAnswersTheKeyboard) {
    if (!have("xdotool")) GTEST_SKIP() << "xdotool nicht installiert";
    struct Case {
        std::vector<std::string> keys;
        int buttons, default_button, expect;
    };
    const Case cases[] = {
        {{"Return"}, PLAT_MB_YESNOCANCEL, 0, PLAT_ID_YES},
        {{"Right", "Return"}, PLAT_MB_YESNOCANCEL, 0, PLAT_ID_NO},
        {{"shift+Tab", "space"}, PLAT_MB_OKCANCEL, 0, PLAT_ID_CANCEL},
        {{"Escape"}, PLAT_MB_YESNOCANCEL, 0, PLAT_ID_CANCEL},
        {{"Escape"}, PLAT_MB_OK, 0, PLAT_ID_OK},
        {{"Escape", "Return"}, PLAT_MB_YESNO, 1, PLAT_ID_NO}, // no way out but the buttons
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string title = "Frage " + std::to_string(++n);
        // Shared with the box's thread, which may outlive a failed case.
        struct Box {
            std::atomic<int> answer{0};
            std::atomic<bool> done{false};
        };
        auto run = std::make_shared<Box>();
        std::thread box([run, title, c] {
            run->answer = plat_message_box(nullptr, title.c_str(), CP850("Weiter? Änderungen"), c.buttons,
                                           0, c.default_button);
            run->done = true;
        });
        // The keys go to the window with the focus: the box's only once it
        // is on the screen and has taken it.
        const std::string name = "^" + title + "$";
        const bool up = !XvfbServer::wait_for_focused_window(name).empty();
        EXPECT_TRUE(up) << title;
        if (up) {
            std::vector<std::string> argv = {"xdotool", "key", "--delay", "50"};
            argv.insert(argv.end(), c.keys.begin(), c.keys.end());
            EXPECT_EQ(server->run(argv), 0);
        }
        // A box still open after its keys is a fault; Return on its default
        // button ends it, so that the next cases can run.
        const bool closed = wait_until([&] { return run->done.load(); }, 60000);
        EXPECT_TRUE(closed) << title << ": Meldung nach den Tasten noch offen";
        for (int i = 0; i < 5 && !run->done; ++i) {
            if (!XvfbServer::wait_for_focused_window(name, 10000).empty())
                server->run({"xdotool", "key", "Return"});
            wait_until([&] { return run->done.load(); }, 10000);
        }
        if (!run->done) {
            box.detach();
            FAIL() << title << ": Meldung laesst sich nicht schliessen";
        }
        box.join();
        EXPECT_EQ(run->answer, c.expect) << title;
    }
}

TEST_F(X11Test, DisplayThatCannotBeOpenedSaysSo) {
    plat_display_close();
    plat_env_set("DISPLAY", ":64999");
    testing::internal::CaptureStderr();
    PLAT_WINDOW_OPTS o;
    o.width = o.height = 10;
    EXPECT_EQ(plat_frame_create(&o, nullptr), nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("CreateWindow"), std::string::npos) << err;
    EXPECT_NE(err.find(":64999"), std::string::npos) << err;
    plat_env_set("DISPLAY", server->display.c_str());
    PLAT_WINDOW* w = plat_frame_create(&o, nullptr);
    EXPECT_NE(w, nullptr);
    plat_window_destroy(w);
}

#ifdef TROV_HAVE_X11
TEST_F(X11Test, WindowManagerSeesWhatTheFrameIs) {
    PLAT_WINDOW_OPTS o;
    o.x = 30;
    o.y = 20;
    o.width = 423;
    o.height = 350;
    o.title = CP850("QVE - Größe");
    PLAT_FRAME_OPTS base_opts;
    base_opts.wclass = "QVE-Frame";
    PLAT_WINDOW* base = plat_frame_create(&o, &base_opts);
    ASSERT_NE(base, nullptr);
    PLAT_FRAME_OPTS f;
    f.wclass = "QVE-WerkgriffFrame";
    f.fixed_size = true;
    f.close_box = false;
    f.transient_for = plat_window_frame_id(base);
    PLAT_WINDOW* w = plat_frame_create(&o, &f);
    ASSERT_NE(w, nullptr);
    Display* d = XOpenDisplay(server->display.c_str());
    ASSERT_NE(d, nullptr);
    Window xw = Window(plat_window_frame_id(w));
    XClassHint ch{};
    ASSERT_TRUE(XGetClassHint(d, xw, &ch));
    EXPECT_STREQ(ch.res_class, "QVE-WerkgriffFrame");
    XFree(ch.res_name);
    XFree(ch.res_class);
    Window tf = 0;
    ASSERT_TRUE(XGetTransientForHint(d, xw, &tf));
    EXPECT_EQ(uint64_t(tf), plat_window_frame_id(base));
    // The window to stay above changes after the frame was made.
    plat_window_set_transient_for(w, 0);
    plat_display_sync(w);
    EXPECT_FALSE(XGetTransientForHint(d, xw, &tf));
    plat_window_set_transient_for(w, plat_window_frame_id(base));
    plat_display_sync(w);
    ASSERT_TRUE(XGetTransientForHint(d, xw, &tf));
    EXPECT_EQ(uint64_t(tf), plat_window_frame_id(base));
    XSizeHints sh{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(d, xw, &sh, &supplied));
    EXPECT_TRUE(sh.flags & PMinSize);
    EXPECT_EQ(sh.min_width, 423);
    EXPECT_EQ(sh.max_width, 423);
    EXPECT_EQ(sh.max_height, 350);
    // A resizable frame tells its size limits.
    plat_window_set_size_limits(base, 200, 150, 640, 480);
    plat_display_sync(base);
    sh = XSizeHints{};
    ASSERT_TRUE(XGetWMNormalHints(d, Window(plat_window_frame_id(base)), &sh, &supplied));
    EXPECT_TRUE((sh.flags & PMinSize) && (sh.flags & PMaxSize));
    EXPECT_EQ(sh.min_width, 200);
    EXPECT_EQ(sh.min_height, 150);
    EXPECT_EQ(sh.max_width, 640);
    EXPECT_EQ(sh.max_height, 480);
    auto prop = [&](const char* name, Atom type) {
        Atom t;
        int fmt;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        std::string out;
        if (XGetWindowProperty(d, xw, XInternAtom(d, name, False), 0, 64, False, type, &t, &fmt, &n, &after,
                               &data) == Success && data) {
            out.assign(reinterpret_cast<char*>(data), fmt == 32 ? n * sizeof(long) : n);
            XFree(data);
        }
        return out;
    };
    EXPECT_EQ(prop("_NET_WM_NAME", XInternAtom(d, "UTF8_STRING", False)), "QVE - Größe");
    std::string pid = prop("_NET_WM_PID", XA_CARDINAL);
    ASSERT_EQ(pid.size(), sizeof(long));
    EXPECT_EQ(*reinterpret_cast<const long*>(pid.data()), long(getpid()));
    std::string motif = prop("_MOTIF_WM_HINTS", AnyPropertyType);
    ASSERT_EQ(motif.size(), 5 * sizeof(long));
    EXPECT_EQ(reinterpret_cast<const long*>(motif.data())[1] & 32, 32); // no close function
    // The window manager's close request becomes a close event.
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = xw;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    XSendEvent(d, xw, False, NoEventMask, &e);
    XSync(d, False);
    EXPECT_EQ(drain(w), "X");
    XCloseDisplay(d);
    // The screen of the private server is the one monitor.
    std::vector<PLAT_MONITOR> mons = plat_display_monitors();
    ASSERT_EQ(mons.size(), 1u);
    EXPECT_EQ(mons[0].width, 800);
    EXPECT_EQ(mons[0].height, 600);
    EXPECT_EQ(plat_display_work_area(mons[0]).width, 800);
    plat_window_destroy(w);
    plat_window_destroy(base);
}
#endif
