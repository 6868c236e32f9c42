// Other frames and the own frame's limits.
#include "frame_test_util.h"

namespace {

// Drives the test program's own frame through the QVE calls for size limits, lookup by title, show
// and close requests, position and work area. Where the screen matters, a test sets the monitor
// layout before start() creates the frame from strings keyed by number. Later calls act on that
// one frame and on globals such as Max_Screen_W, so the steps within a test depend on their order.
TEST_F(FrameStartTest, MinMaxLimitsAreClampedAndShrinkTheFrame) {
    env("TROVMONITORS", "1024x768+0+0");
    start({{3, "800"}, {4, "600"}});
    EXPECT_EQ(QVESetMinMaxSize(100, 50, 500, 400), 0);
    int w, h;
    client(&w, &h);
    // The frame started at 800x600, so the new maximum alone pulls it down to 500x400.
    EXPECT_EQ(w, 500);
    EXPECT_EQ(h, 400);
    EXPECT_EQ(Max_Screen_W, 500);
    EXPECT_EQ(Min_Screen_H, 50);
    // requests beyond the screen are limited, and given back as asked
    QVESetMinMaxSize(-5, 3000, 5000, -1);
    // On the 1024x768 screen a minimum width of -5 becomes 0 and a maximum of 5000 becomes 1024.
    // The maximum height of -1 gives the full 768, which also caps the minimum of 3000.
    EXPECT_EQ(Min_Screen_W, 0);
    EXPECT_EQ(Max_Screen_W, 1024);
    EXPECT_EQ(Max_Screen_H, 768);
    EXPECT_EQ(Min_Screen_H, 768);
    int a, b, c, d;
    QVEGetMinMaxSize(&a, &b, &c, &d);
    EXPECT_EQ(a, -5);
    EXPECT_EQ(b, 3000);
    EXPECT_EQ(c, 5000);
    EXPECT_EQ(d, -1);
    EXPECT_EQ(Clamp_MinMax_Size(), 0);
}

TEST_F(FrameStartTest, FindQVEWindowTakesOnlyOurFramesByTitle) {
    env("TROVMONITORS", "1024x768+0+0");
    start({{2, "QVE - Veriduvavara [2]"}});
    QVE_HWND own = plat_window_frame_id(QVEFrameHandle());
    // a window of another class with the same beginning is never taken
    PLAT_WINDOW_OPTS o;
    o.width = o.height = 10;
    o.title = "QVE - Veriduvavara";
    PLAT_FRAME_OPTS fo;
    fo.wclass = "SomethingElse";
    PLAT_WINDOW* other = plat_frame_create(&o, &fo);
    ASSERT_NE(other, nullptr);
    // Length 0 compares whole titles: ours ends in " [2]", and the exact match has the wrong
    // class.
    EXPECT_EQ(FindQVEWindow("QVE - Veriduvavara", 0), 0u);
    // 18 is the length of the given text, so only that beginning has to match.
    EXPECT_EQ(FindQVEWindow("QVE - Veriduvavara", 18), own);
    EXPECT_EQ(FindQVEWindow("QVE - Veriduvavara [2]", 0), own);
    EXPECT_EQ(FindQVEWindow(nullptr, 0), 0u);
    plat_window_destroy(other);
}

TEST_F(FrameStartTest, RequestsToFrames) {
    start({});
    EXPECT_EQ(CloseQVEWindow(0), 10000);
    EXPECT_EQ(ShowQVEWindow(0, 5), 10000);
    EXPECT_EQ(SetQVEForegroundWindow(0), 10000);
    EXPECT_EQ(ShowQVEConsole(5), 0);
    // the library folder goes in front of the children's search path; a
    // second call takes the first one's place
    env("LD_LIBRARY_PATH", "/usr/lib/eigen");
    EXPECT_EQ(SetQVEDllDirectory(""), 0);
    EXPECT_EQ(SetQVEDllDirectory(nullptr), 0);
    EXPECT_EQ(plat_env_str("LD_LIBRARY_PATH"), "/usr/lib/eigen");
    EXPECT_EQ(SetQVEDllDirectory("/opt/trov/EXEC/Raumschau"), 1);
    EXPECT_EQ(plat_env_str("LD_LIBRARY_PATH"), "/opt/trov/EXEC/Raumschau:/usr/lib/eigen");
    EXPECT_EQ(SetQVEDllDirectory("/opt/trov/EXEC/Andere"), 1);
    EXPECT_EQ(plat_env_str("LD_LIBRARY_PATH"), "/opt/trov/EXEC/Andere:/usr/lib/eigen");
    // With the variable unset no colon may follow the folder, since the loader reads an empty
    // entry as the current folder.
    env("LD_LIBRARY_PATH", nullptr);
    EXPECT_EQ(SetQVEDllDirectory("/opt/trov/EXEC/Raumschau"), 1);
    EXPECT_EQ(plat_env_str("LD_LIBRARY_PATH"), "/opt/trov/EXEC/Raumschau");
    QVE_HWND own = plat_window_frame_id(QVEFrameHandle());
    // closing the own frame whose close box is off: refused, still alive
    EXPECT_EQ(CloseQVEWindow(own), 0);
    // A close still waiting as a message would take effect here, before the frame is checked.
    Pump_Messages();
    EXPECT_NE(QVEFrameHandle(), nullptr);
    EXPECT_EQ(ShowQVEWindow(own, 3), 0);
    EXPECT_TRUE(plat_window_minimized(QVEFrameHandle()));
    EXPECT_EQ(ShowQVEWindow(own, 4), 0);
    EXPECT_FALSE(plat_window_minimized(QVEFrameHandle()));
}

TEST_F(FrameStartTest, WindowPositionAndWorkArea) {
    env("TROVMONITORS", "1024x768+0+0,800x600+1024+0");
    int l, t, w, h;
    QVEGetWorkArea(&l, &t, &w, &h);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(w, 1024);
    // Left edge 1200 lies on the second monitor (1024 to 1823), so the work area now follows the
    // frame there.
    start({{3, "400"}, {4, "300"}, {5, "1200"}, {6, "10"}});
    QVEGetWorkArea(&l, &t, &w, &h);
    EXPECT_EQ(l, 1024);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(QVESetWindowPos(50, 60, 300, 200), 0);
    int x, y;
    EXPECT_EQ(QVEGetWindowPos(&x, &y, &w, &h), 0);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 60);
    EXPECT_EQ(w, 300);
    Shutdown_Window_Layer();
    // Without a frame the call returns 1, sets -1 and accepts null for unwanted values.
    EXPECT_EQ(QVEGetWindowPos(&x, nullptr, &w, nullptr), 1);
    EXPECT_EQ(x, -1);
    int s;
    EXPECT_EQ(QVEGetCreateWindowPos(&x, &y, &w, &h, &s), 1);
    EXPECT_EQ(s, -1);
    EXPECT_EQ(QVESetWindowPos(1, 2, 3, 4), 1);
}

} // namespace
