// Frame windows on the headless backend: the recorded options and changes,
// and the per-user registry through which programs find each other's
// frames and send them requests.
#include "../src/display_backend.h"
#include "plat/display.h"
#include "plat/env.h"
#include "plat/events.h"
#include "plat/process.h"
#include "plat_test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void remove_tree(const std::string& dir) {
    std::vector<std::string> args = {"rm", "-rf", dir};
    PLAT_PROC p;
    PLAT_SPAWN_OPTS o;
    o.stop_pipe = false;
    if (plat_spawn(args, &o, &p) == 0) plat_proc_wait(&p);
}

// A frame_peer child with its output on a pipe.
struct FramePeer {
    PLAT_PROC proc;
    FILE* out = nullptr;
    uint64_t id = 0;
    bool start(const char* cls, const char* title, const char* ms = "20000") {
        int fds[2];
        if (pipe(fds) != 0) return false;
        PLAT_SPAWN_OPTS o;
        o.stdout_fd = fds[1];
        o.stop_pipe = false;
        std::vector<std::string> argv = {std::string(TROV_TEST_HELPER_DIR) + "/frame_peer", cls, title, ms};
        int rc = plat_spawn(argv, &o, &proc);
        close(fds[1]);
        out = fdopen(fds[0], "r");
        if (rc != 0) return false;
        std::string l = line();
        if (l.rfind("ready ", 0) != 0) return false;
        id = std::strtoull(l.c_str() + 6, nullptr, 10);
        return true;
    }
    std::string line() {
        char buf[256];
        if (!out || !fgets(buf, sizeof buf, out)) return "";
        std::string s = buf;
        if (!s.empty() && s.back() == '\n') s.pop_back();
        return s;
    }
    ~FramePeer() {
        if (proc.pid > 0 && !proc.ended) plat_proc_terminate(&proc, 100);
        if (out) fclose(out);
    }
};

struct RuntimeFixture : testing::Test {
    std::string dir;
    void SetUp() override {
        plat_env_set("TROVDISPLAY", "headless");
        plat_env_unset("TROVINPUT");
        plat_script_reset();
        dir = make_temp_dir("trovframes");
        ASSERT_FALSE(dir.empty());
        plat_env_set("XDG_RUNTIME_DIR", dir.c_str());
    }
    void TearDown() override { remove_tree(dir); }
};

} // namespace

TEST(Frames, OptionsAndChangesAreRecorded) {
    plat_env_set("TROVDISPLAY", "headless");
    std::string dir = make_temp_dir("trovframes");
    plat_env_set("XDG_RUNTIME_DIR", dir.c_str());
    PLAT_WINDOW_OPTS o;
    o.x = 10;
    o.y = 20;
    o.width = 40;
    o.height = 30;
    o.buffer_width = 60;
    o.buffer_height = 50;
    o.title = "Titel";
    PLAT_FRAME_OPTS f;
    f.wclass = "QVE-FixedFrame";
    f.fixed_size = true;
    f.close_box = false;
    f.show = PLAT_SHOW_MAXIMIZED;
    PLAT_WINDOW* w = plat_frame_create(&o, &f);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(plat_window_class(w), "QVE-FixedFrame");
    EXPECT_EQ(plat_window_show_state(w), PLAT_SHOW_MAXIMIZED);
    EXPECT_NE(plat_window_frame_id(w), 0u);
    plat_window_show(w, PLAT_SHOW_MINIMIZED);
    EXPECT_TRUE(plat_window_minimized(w));
    plat_window_show(w, PLAT_SHOW_NORMAL);
    EXPECT_FALSE(plat_window_minimized(w));
    plat_window_show(w, 17); // not a state: ignored
    EXPECT_EQ(plat_window_show_state(w), PLAT_SHOW_NORMAL);

    // The image follows the client size and keeps what it showed.
    PLAT_SURFACE* b = plat_window_back_buffer(w);
    for (int i = 0; i < 60 * 50; ++i) b->pixels[i] = uint32_t(i);
    plat_window_transfer(w, 0, 0, 60, 50);
    plat_window_move_resize(w, 5, 6, 50, 20);
    int x, y, cw, chh;
    plat_window_position(w, &x, &y);
    plat_window_client_size(w, &cw, &chh);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 6);
    EXPECT_EQ(cw, 50);
    EXPECT_EQ(chh, 20);
    PLAT_SURFACE* img = plat_window_image(w);
    ASSERT_EQ(img->width, 50);
    ASSERT_EQ(img->height, 20);
    EXPECT_EQ(img->pixels[19 * 50 + 39], uint32_t(19 * 60 + 39));
    EXPECT_EQ(img->pixels[19 * 50 + 45], 0u); // beyond the old client: empty
    PLAT_EVENT ev;
    EXPECT_EQ(plat_events_next(w, &ev, 0), 0); // asked for: no event
    plat_window_move_resize(w, 0, 0, 0, 10); // bad size: nothing changes
    plat_window_client_size(w, &cw, &chh);
    EXPECT_EQ(cw, 50);

    // The parts beyond the screen are filled in the image only.
    plat_window_fill(w, 45, -5, 100, 10, 0xFFFFFF);
    EXPECT_EQ(img->pixels[0 * 50 + 45], 0xFFFFFFu);
    EXPECT_EQ(img->pixels[4 * 50 + 49], 0xFFFFFFu);
    EXPECT_EQ(img->pixels[5 * 50 + 45], 0u); // below the filled strip
    EXPECT_EQ(img->pixels[4 * 50 + 39], uint32_t(4 * 60 + 39)); // left of it
    EXPECT_EQ(b->pixels[45], 45u);

    // A new back buffer keeps the overlap.
    ASSERT_EQ(plat_window_resize_buffer(w, 30, 70), 0);
    b = plat_window_back_buffer(w);
    EXPECT_EQ(b->width, 30);
    EXPECT_EQ(b->stride, 30);
    EXPECT_EQ(b->pixels[49 * 30 + 29], uint32_t(49 * 60 + 29));
    EXPECT_EQ(b->pixels[69 * 30 + 0], 0u);
    EXPECT_EQ(plat_dc_surface(plat_window_dc(w, PLAT_DC_BACK_BUFFER))->pixels, b->pixels);
    EXPECT_EQ(plat_window_resize_buffer(w, 0, 5), -1);
    int sw, sh;
    plat_window_screen_size(w, &sw, &sh);
    EXPECT_LE(sw, 30);

    plat_window_set_cursor(w, PLAT_CURSOR_PLUS);
    plat_window_warp_pointer(w, 7, 8);
    int px, py, bt;
    ASSERT_TRUE(plat_pointer_state(w, &px, &py, &bt));
    EXPECT_EQ(px, 7);
    EXPECT_EQ(py, 8);
    plat_window_destroy(w);
    remove_tree(dir);
}

TEST_F(RuntimeFixture, FindByClassAndTitleAcrossProcesses) {
    FramePeer a, b;
    ASSERT_TRUE(a.start("QVE-Frame", "QVE - Veriduvavara [2]"));
    ASSERT_TRUE(b.start("QVE-BatchFrame", "QVE - Veriduvavara"));
    // Our own frame counts too.
    PLAT_WINDOW_OPTS o;
    o.width = o.height = 10;
    o.title = "Eigenes";
    PLAT_FRAME_OPTS f;
    f.wclass = "QVE-Frame";
    PLAT_WINDOW* own = plat_frame_create(&o, &f);
    ASSERT_NE(own, nullptr);

    const char* frame_only[] = {"QVE-Frame", nullptr};
    const char* both[] = {"QVE-Frame", "QVE-BatchFrame", nullptr};
    struct Case {
        const char* const* classes;
        const char* prefix;
        std::vector<uint64_t> ids;
    };
    const Case cases[] = {
        {frame_only, "QVE - Veriduvavara", {a.id}},
        {both, "QVE - Veriduvavara", {b.id, a.id}}, // most recent first
        {both, "QVE - Veriduvavara [", {a.id}},
        {nullptr, "", {plat_window_frame_id(own), b.id, a.id}},
        {nullptr, "qve", {}}, // case as written
        {frame_only, "Eigen", {plat_window_frame_id(own)}},
    };
    for (const Case& c : cases) {
        std::vector<PLAT_FRAME_INFO> found = plat_frames_find(c.classes, c.prefix);
        std::vector<uint64_t> ids;
        for (const PLAT_FRAME_INFO& i : found) ids.push_back(i.id);
        EXPECT_EQ(ids, c.ids) << c.prefix;
    }
    std::vector<PLAT_FRAME_INFO> one = plat_frames_find(frame_only, "QVE - Veriduvavara [2]");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].pid, a.proc.pid);
    EXPECT_EQ(one[0].wclass, "QVE-Frame");
    EXPECT_EQ(one[0].title, "QVE - Veriduvavara [2]");

    // A new title is what others see.
    plat_window_set_title(own, "Umbenannt");
    EXPECT_EQ(plat_frames_find(nullptr, "Umbenannt").size(), 1u);
    EXPECT_TRUE(plat_frames_find(nullptr, "Eigen").empty());

    // Requests: the peer reports them; close ends it with 1.
    EXPECT_EQ(plat_frame_send(a.id, PLAT_EV_SYSCOMMAND, 10002), 0);
    EXPECT_EQ(a.line(), "syscommand 10002");
    EXPECT_EQ(plat_frame_send(a.id, PLAT_EV_MINIMIZE), 0);
    EXPECT_EQ(a.line(), "minimize");
    EXPECT_EQ(plat_frame_send(a.id, PLAT_EV_KEY_DOWN), -1); // not a request
    EXPECT_EQ(plat_frame_send(a.id, PLAT_EV_CLOSE), 0);
    EXPECT_EQ(a.line(), "close");
    EXPECT_EQ(plat_proc_wait(&a.proc), 1);
    EXPECT_EQ(plat_frame_send(a.id, PLAT_EV_CLOSE), -1); // gone
    EXPECT_EQ(plat_frames_find(frame_only, "QVE - Veriduvavara").size(), 0u);
    EXPECT_EQ(plat_frame_send(b.id, PLAT_EV_QUIT), 0);
    EXPECT_EQ(b.line(), "quit");
    EXPECT_EQ(plat_proc_wait(&b.proc), 3);
    // A request to a frame of our own arrives as an event.
    EXPECT_EQ(plat_frame_send(plat_window_frame_id(own), PLAT_EV_RAISE), 0);
    PLAT_EVENT ev;
    ASSERT_EQ(plat_events_next(own, &ev, 2000), 1);
    EXPECT_EQ(ev.type, PLAT_EV_RAISE);
    plat_window_destroy(own);
    EXPECT_TRUE(plat_frames_find(nullptr, "").empty());
}

TEST_F(RuntimeFixture, DeadForeignAndForgedEntriesAreIgnored) {
    std::string rt = dir + "/trov";
    FramePeer live;
    ASSERT_TRUE(live.start("QVE-Frame", "QVE - lebt"));
    // A frame whose process has ended without removing its entry (killed).
    FramePeer dead;
    ASSERT_TRUE(dead.start("QVE-Frame", "QVE - tot"));
    plat_proc_terminate(&dead.proc, 0);
    struct stat st;
    char name[64];
    std::snprintf(name, sizeof name, "/f%llx.info", (unsigned long long)dead.id);
    ASSERT_EQ(stat((rt + name).c_str(), &st), 0);
    // An entry under a name that does not match its id, and one naming a
    // process that does not exist.
    std::ofstream(rt + "/f1234.info") << "id=ffff\npid=" << getpid() << "\nclass=QVE-Frame\ntitle=QVE - x\n";
    std::ofstream(rt + "/f99.info") << "id=99\npid=999999999\nclass=QVE-Frame\ntitle=QVE - y\n";
    std::vector<PLAT_FRAME_INFO> found = plat_frames_find(nullptr, "QVE - ");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].id, live.id);
    EXPECT_NE(stat((rt + name).c_str(), &st), 0); // the stale entry is gone
    EXPECT_NE(stat((rt + "/f99.info").c_str(), &st), 0);
    EXPECT_EQ(plat_frame_send(dead.id, PLAT_EV_CLOSE), -1);
    EXPECT_EQ(plat_frame_send(0x99, PLAT_EV_CLOSE), -1);

    // An entry owned by another user is never taken (needs root to make).
    if (getuid() == 0) {
        std::snprintf(name, sizeof name, "/f%llx.info", (unsigned long long)live.id);
        ASSERT_EQ(chown((rt + name).c_str(), 12345, 12345), 0);
        EXPECT_TRUE(plat_frames_find(nullptr, "QVE - ").empty());
        EXPECT_EQ(plat_frame_send(live.id, PLAT_EV_CLOSE), -1);
        ASSERT_EQ(chown((rt + name).c_str(), 0, 0), 0);
    }
    EXPECT_EQ(plat_frames_find(nullptr, "QVE - ").size(), 1u);

    // A runtime folder that others may read is refused as a whole.
    ASSERT_EQ(chmod(rt.c_str(), 0755), 0);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(plat_frames_find(nullptr, "").empty());
    EXPECT_EQ(plat_frame_send(live.id, PLAT_EV_CLOSE), -1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(rt), std::string::npos) << err;
    ASSERT_EQ(chmod(rt.c_str(), 0700), 0);
    EXPECT_EQ(plat_frame_send(live.id, PLAT_EV_CLOSE), 0);
    EXPECT_EQ(live.line(), "close");
    EXPECT_EQ(plat_proc_wait(&live.proc), 1);
}
