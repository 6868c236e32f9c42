// The frame: kinds and client strings, registry limits and the saved
// placement, the random position, the lazy start and restart, the close
// request, titles, the timer and the size rule.
#include "frame_test_util.h"

#include "plat/clock.h"
#include "plat/display.h"

#include <algorithm>
#include <cstdio>

namespace {

// Starts the window layer under set monitors, client strings and registry values and checks the
// frame that results. A test sets its environment first, calls start, which shuts down any running
// layer and starts anew, and then reads the shared records Frame_Type, FrameGeo and PXScreen or
// asks the display for the position and size. Events go straight to PXWindowProc or through the
// message pump. The fixture's TearDown resets strings, limits and callbacks, because these outlive
// a restart within the process.
TEST_F(FrameStartTest, WithoutStringsAStandardMaximisedFrame) {
    env("TROVMONITORS", "1024x768+0+0");
    start({});
    EXPECT_EQ(Frame_Type->kind, 0);
    EXPECT_STREQ(Frame_Type->class_name, "QVE-Frame");
    EXPECT_STREQ(Frame_Type->title, "QVE - Kalmwerk - trov GmbH");
    EXPECT_EQ(Frame_Type->show, 3);
    EXPECT_EQ(plat_window_show_state(QVEFrameHandle()), int(PLAT_SHOW_MAXIMIZED));
    EXPECT_EQ(PXScreen.width, 1024);
    EXPECT_EQ(PXScreen.height, 768);
    EXPECT_EQ(PXState.mode, 8);
    EXPECT_EQ(Mouse_Initialised, 1);
    // the standard kind has its close box off
    EXPECT_NE(Frame_Type->class_style & 0x200u, 0u);
}

TEST_F(FrameStartTest, RandomPositionSpreadsBetweenTwentyAndEightyPercent) {
    env("TROVMONITORS", "1024x768+0+0");
    int lo_x = 1 << 30, hi_x = -1, lo_y = 1 << 30, hi_y = -1;
    // One start proves little about a random position, so the extremes of 25 starts are collected.
    for (int i = 0; i < 25; ++i) {
        start({{3, "400"}, {4, "300"}});
        int x, y;
        position(&x, &y);
        lo_x = std::min(lo_x, x);
        hi_x = std::max(hi_x, x);
        lo_y = std::min(lo_y, y);
        hi_y = std::max(hi_y, y);
    }
    // The free space is 1024 - 400 = 624 across and 768 - 300 = 468 down. So x lies between 124
    // and 499 and y between 93 and 374, whatever the generator yields.
    EXPECT_GE(lo_x, int(0.2 * 624));
    EXPECT_LE(hi_x, int(0.8 * 624));
    EXPECT_GE(lo_y, int(0.2 * 468));
    EXPECT_LE(hi_y, int(0.8 * 468));
    // the generator's range is what the formula assumes: not every frame
    // lands on the 20 % mark
    EXPECT_GT(hi_x - lo_x, 50);
    EXPECT_GT(hi_y - lo_y, 30);
}

// One set of client strings, given as {id, text}, and the frame expected from it.
struct StringCase {
    const char* what;
    std::vector<std::pair<int, const char*>> strings;
    int kind;
    int flags;
    bool close_box;
    int width, height;
};

TEST_F(FrameStartTest, ClientStringsChooseKindFlagsAndSizes) {
    env("TROVMONITORS", "1024x768+0+0");
    // Numbers are read in C notation, so 0x9 and 011 are both 9. Flag 1 opens the close box and
    // flag 2 shuts it: flags 3 hold both, and the box is off even for kind 2, which has it open by
    // itself.
    const StringCase cases[] = {
        {"kind 7 is kind 0", {{1, "7"}}, 0, 0, false, 1024, 768},
        {"kind 2", {{1, " 2"}}, 2, 0, true, 1024, 768},
        {"flags 0x9 open the close box", {{13, "0x9"}}, 0, 9, true, 1024, 768},
        {"octal flags", {{13, "011"}}, 0, 9, true, 1024, 768},
        {"flag 0x2 wins over 0x1", {{1, "2"}, {13, "3"}}, 2, 3, false, 1024, 768},
        {"unparsable strings keep the defaults", {{1, "x"}, {3, "wide"}, {13, "-"}}, 0, 0, false,
         1024, 768},
        {"sizes", {{3, "500"}, {4, "400"}}, 0, 0, false, 500, 400},
        {"sizes larger than the screen are cut", {{3, "5000"}, {4, "-3"}}, 0, 0, false, 1024,
         768},
        {"work tool 423 x 350", {{1, "3"}, {9, "423"}, {10, "350"}, {13, "0x9"}}, 3, 9, true, 423,
         350},
    };
    for (const StringCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::initializer_list<std::pair<int, const char*>> none{};
        (void)none;
        // The steps of start() are repeated here because an initializer_list cannot be built from
        // the vector of a case.
        Shutdown_Window_Layer();
        Reset_Frame_Types();
        // Ids that a case does not name stay null, which means no string was given.
        const char* table[15] = {};
        for (const auto& p : c.strings) table[p.first] = p.second;
        QVESetClientStrings(table, 15);
        DispatchPXMessage();
        EXPECT_EQ(Frame_Type->kind, c.kind);
        EXPECT_EQ(Frame_Type->flags, c.flags);
        // The bit 0x200 in the class style takes the close box away, so a clear bit means it is
        // open.
        EXPECT_EQ((Frame_Type->class_style & 0x200u) == 0, c.close_box);
        EXPECT_EQ(PXScreen.width, c.width);
        EXPECT_EQ(PXScreen.height, c.height);
        int w, h;
        client(&w, &h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
    // The frame of the last case, the work tool, is still running here.
    EXPECT_STREQ(Frame_Type->class_name, "QVE-WerkgriffFrame");
    EXPECT_EQ(PXScreen.buffer_width, 423);
    EXPECT_EQ(PXScreen.buffer_height, 350);
}

// Registry values to write, and the left edge and screen width expected from them on a monitor
// 1600 wide.
struct LimitCase {
    const char* what;
    std::vector<std::pair<const char*, const char*>> values;
    int x, width;
};

TEST_F(FrameStartTest, RegistryLimitsNarrowThePlacementArea) {
    env("TROVMONITORS", "1600x1200+0+0");
    // MaxPosX moves the left edge and takes its amount off the width: 100 leaves 1500. A limit
    // that would make the area too narrow is dropped: a width of 640 is ignored while 700 is
    // taken, and MaxPosX 1000, which would leave 600, has no effect.
    const LimitCase cases[] = {
        {"none", {}, 0, 1600},
        {"MaxWidth 640 is ignored", {{"MaxWidth", "640"}}, 0, 1600},
        {"MaxWidth 800", {{"MaxWidth", "800"}}, 0, 800},
        {"MaxWidth as hex", {{"MaxWidth", "0x320"}}, 0, 800},
        {"MaxPosX -1 is ignored", {{"MaxPosX", "-1"}}, 0, 1600},
        {"MaxPosX 100", {{"MaxPosX", "100"}}, 100, 1500},
        {"MaxPosX too far right", {{"MaxPosX", "1000"}}, 0, 1600},
        {"MaxPosX and MaxWidth", {{"MaxPosX", "100"}, {"MaxWidth", "700"}}, 100, 700},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The values of the last case would otherwise still be in the registry and narrow this one
        // as well.
        for (const char* n : {"MaxPosX", "MaxPosY", "MaxWidth", "MaxHeight"})
            plat_reg_delete_value(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH", n);
        for (const auto& v : c.values) reg(v.first, v.second);
        start({});
        int x, y;
        position(&x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(PXScreen.width, c.width);
    }
}

TEST_F(FrameStartTest, GivenPositionsAreKeptOnTheMonitors) {
    env("TROVMONITORS", "1024x768+0+0");
    start({{3, "400"}, {4, "300"}, {5, "100"}, {6, "5000"}});
    int x, y;
    position(&x, &y);
    EXPECT_EQ(x, 100);
    // The wanted y of 5000 is pulled back until the frame's lower edge meets the monitor's: 768 -
    // 300 = 468.
    EXPECT_EQ(y, 768 - 300);
    start({{3, "400"}, {4, "300"}, {5, "100"}, {6, "120"}});
    position(&x, &y);
    EXPECT_EQ(y, 120);
    // QVESetCreateWindowPos comes last
    QVESetCreateWindowPos(30, 40, 200, 100, 1);
    // The strings are the same as before, so the new position and width can come from
    // QVESetCreateWindowPos alone.
    start({{3, "400"}, {4, "300"}, {5, "100"}, {6, "120"}});
    position(&x, &y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    EXPECT_EQ(PXScreen.width, 200);
    EXPECT_EQ(Frame_Type->show, 1);
}

// saved holds x, y, width, height and show state as they stand in the registry. An x of -1 means
// that the position is not checked, because no saved one applies.
struct PlacementCase {
    const char* what;
    const char* kind;
    const char* saved;
    int x, y, w, h, show;
};

TEST_F(FrameStartTest, SavedPlacementIsRestored) {
    env("TROVMONITORS", "1024x768+0+0");
    // Kind 0 takes position, size and show state from the registry; kind 1 takes the position
    // alone and keeps its 400 x 300. A line with four fields is dropped as a whole, not used in
    // part.
    const PlacementCase cases[] = {
        {"standard frame: all five", "0", "10 20 500 400 0x1", 10, 20, 500, 400, 1},
        {"a show state other than 1 or 3 is 3", "0", "10 20 500 400 7", 10, 20, 500, 400, 3},
        {"fixed frame: only x and y", "1", "10 20 500 400 3", 10, 20, 400, 300, 1},
        {"fewer than five fields keep the defaults", "1", "10 20 500 400", -1, -1, 400, 300, 1},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.what);
        Shutdown_Window_Layer(); // saves the last frame's placement first
        // Written after the shutdown, because the frame of the last case saves its own placement
        // there and would overwrite this value.
        reg("PlaceTest", c.saved);
        // the fixed kind takes its size from the strings
        if (c.kind[0] == '1')
            start({{1, c.kind}, {3, "400"}, {4, "300"}, {14, "PlaceTest"}});
        else
            start({{1, c.kind}, {14, "PlaceTest"}});
        int x, y;
        position(&x, &y);
        if (c.x >= 0) {
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
        }
        EXPECT_EQ(PXScreen.width, c.w);
        EXPECT_EQ(PXScreen.height, c.h);
        EXPECT_EQ(Frame_Type->show, c.show);
    }
}

TEST_F(FrameStartTest, PlacementOnASecondMonitorUsesItsWorkArea) {
    // The second monitor lies to the right of the first and covers columns 1024 to 1823, so the
    // saved x of 1100 falls on it.
    env("TROVMONITORS", "1024x768+0+0,800x600+1024+0");
    reg("Second", "1100 50 400 300 0x1");
    start({{3, "400"}, {4, "300"}, {14, "Second"}});
    int x, y;
    position(&x, &y);
    EXPECT_EQ(x, 1100);
    EXPECT_EQ(y, 50);
    EXPECT_EQ(FrameGeo.work_x, 1024);
    EXPECT_EQ(FrameGeo.work_w, 800);
    EXPECT_EQ(SavePXWindowPlacement(), 1);
    // Saving writes the same form that is read at the start, so an unmoved frame gives back its
    // line unchanged.
    EXPECT_EQ(reg_value("Second"), "1100 50 400 300 0x1");

    // a normal rectangle on the first monitor of a frame that lies on the
    // second is moved by the difference of the monitors' centres
    Frame_Placement[0] = 100;
    Frame_Placement[1] = 50;
    Frame_Placement[2] = 400;
    Frame_Placement[3] = 300;
    Frame_Placement_Valid = true;
    int px, py, pw, ph, show;
    EXPECT_EQ(QVEGetCreateWindowPos(&px, &py, &pw, &ph, &show), 0);
    // The centres are (512, 384) and (1024 + 400, 300), a shift of 912 across and -84 down. The
    // rectangle moves from (100, 50) to (1012, -34) and keeps its size.
    EXPECT_EQ(px, 100 + (1424 - 512));
    EXPECT_EQ(py, 50 + (300 - 384));
    EXPECT_EQ(pw, 400);
    EXPECT_EQ(ph, 300);
}

TEST_F(FrameStartTest, PlacementIsSavedOnceAndNeedsTheKey) {
    env("TROVMONITORS", "1024x768+0+0");
    start({{3, "400"}, {4, "300"}, {14, "Once"}});
    EXPECT_EQ(SavePXWindowPlacement(), 1);
    EXPECT_NE(reg_value("Once"), "<none>");
    // With the value deleted, a second save would show itself by bringing it back.
    plat_reg_delete_value(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH", "Once");
    EXPECT_EQ(SavePXWindowPlacement(), 0);
    Shutdown_Window_Layer(); // saves at most once as well
    EXPECT_EQ(reg_value("Once"), "<none>");
    // QVESaveCreateWindowPos saves whenever asked
    start({{3, "400"}, {4, "300"}, {14, "Once"}});
    EXPECT_EQ(QVESaveCreateWindowPos(), 1);
    EXPECT_EQ(QVESaveCreateWindowPos(), 1);
    // without the key: a line on standard output, nothing saved, no key made
    plat_reg_delete_key(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH");
    // The complaint goes to standard output, so it has to be captured around the call.
    testing::internal::CaptureStdout();
    EXPECT_EQ(SavePXWindowPlacement(), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "SavePXWindowPlacement(Once): Registry-Eintrag kann nicht zum Schreiben "
                   "geoeffnet werden.\n");
    // A failed save must not create the missing key by the way.
    EXPECT_FALSE(plat_reg_key_exists(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH"));
}

TEST_F(FrameStartTest, ParentWindowFromTROVHWND) {
    env("TROVMONITORS", "1024x768+0+0");
    PLAT_WINDOW_OPTS o;
    o.width = 300;
    o.height = 200;
    o.title = "QVE - Elternfenster";
    PLAT_FRAME_OPTS fo;
    fo.wclass = "QVE-Frame";
    // The parent is a plain frame made by this process; its id goes to the window layer as decimal
    // text, as another program would hand it over.
    PLAT_WINDOW* parent = plat_frame_create(&o, &fo);
    ASSERT_NE(parent, nullptr);
    std::string id = std::to_string(plat_window_frame_id(parent));
    env("TROVHWND", id.c_str());
    // String 12 gives the place inside the parent, here 40 across and 30 down; the leading blank
    // is accepted.
    start({{1, "1"}, {3, "200"}, {4, "100"}, {12, " 40 30"}});
    EXPECT_EQ(Frame_Type->parent, plat_window_frame_id(parent));
    EXPECT_EQ(Frame_Type->style, 0x41000000u);
    EXPECT_TRUE(FrameGeo.embedded);
    int x, y;
    position(&x, &y);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 30);
    // The embedded frame goes before the parent it lies in.
    Shutdown_Window_Layer();
    plat_window_destroy(parent);
    // a window that cannot be found: a box, and the frame is top-level
    env("TROVHWND", "0x7fff0001");
    // The message box of the headless display writes its text to standard error, where the test
    // looks for it.
    testing::internal::CaptureStderr();
    start({});
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("GetWindowText"), std::string::npos);
    EXPECT_EQ(Frame_Type->parent, 0u);
    EXPECT_FALSE(FrameGeo.embedded);
}

TEST_F(FrameStartTest, ANeededWindowComesBackAfterTheShutdown) {
    start({});
    Shutdown_Window_Layer();
    EXPECT_EQ(QVEFrameHandle(), nullptr);
    EXPECT_EQ(Frame_State, 0);
    PX_INFO info;
    // Asking for information needs the window, so this call starts the layer by itself and then
    // answers with the mode of the new screen.
    EXPECT_EQ(pxInfo(0, &info), 0);
    EXPECT_NE(QVEFrameHandle(), nullptr);
    EXPECT_EQ(Frame_State, 3);
    EXPECT_EQ(info.mode, 8);
    // the pixel primitives alone never start it
    Shutdown_Window_Layer();
    // Without a window the pixel call fails with -1, and the handle stays null.
    EXPECT_EQ(pxDot(1, 1), -1);
    EXPECT_EQ(QVEFrameHandle(), nullptr);
}

// s2 is client string 2 and text the argument of QVESetFrameTitle; title is what the two must give
// together.
struct TitleCase {
    const char* what;
    const char* s2;
    const char* text;
    std::string title;
};

TEST_F(FrameStartTest, FrameTitleForms) {
    // Declared before the table, which keeps a pointer into it.
    const std::string long_text(300, 'T');
    const TitleCase cases[] = {
        {"string 2 and a text", "QVE - Veriduvavara", "Datei.dat", "QVE - Veriduvavara [Datei.dat]"},
        {"string 2 and no text", "QVE - Veriduvavara", nullptr, "QVE - Veriduvavara"},
        {"string 2 and an empty text", "QVE - Veriduvavara", "", "QVE - Veriduvavara"},
        {"text alone", nullptr, "Datei.dat", "Datei.dat"},
        {"nothing", nullptr, nullptr, ""},
        {"cut to 254 without the bracket", "S", long_text.c_str(), "S [" + long_text.substr(0, 251)},
    };
    for (const TitleCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A null s2 is the same as not giving string 2.
        start({{2, c.s2}});
        EXPECT_NE(QVESetFrameTitle(c.text), 0);
        // In the long case "S [" takes 3 characters and 251 of the 300 T follow, which makes 254;
        // the closing bracket no longer fits.
        EXPECT_EQ(std::string(Frame_Type->title), c.title);
    }
}

TEST_F(FrameStartTest, TimerIntervalAndItsTransfer) {
    start({});
    // The calls return an interval in milliseconds. The -7 does not become one, as the next call
    // still returns 500, while the 20 shows in the answer of the reset.
    EXPECT_EQ(QVESetTimer(-7), 500);
    EXPECT_EQ(QVESetTimer(20), 500);
    EXPECT_EQ(QVEResetTimer(), 20);
    // With an interval of 0 the next pump sends what is dirty without waiting, so the test needs
    // no pause.
    QVESetTimer(0);
    plat_window_log_transfers(QVEFrameHandle(), true);
    plat_window_clear_transfer_log(QVEFrameHandle());
    Mark_Dirty_Rect(5, 6, 9, 8);
    Pump_Messages();
    auto log = plat_window_transfer_log(QVEFrameHandle());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].x0, 5);
    // Mark_Dirty_Rect takes inclusive corners and the log holds exclusive ends: row 8 is the last
    // one sent, so y1 is 9.
    EXPECT_EQ(log[0].y1, 9);
    // a negative update mode holds the transfer back
    pxBuff(-1);
    Mark_Dirty_Rect(1, 1, 2, 2);
    Pump_Messages();
    // Still the one entry from before: the second rectangle was marked but not sent.
    EXPECT_EQ(plat_window_transfer_log(QVEFrameHandle()).size(), 1u);
    pxBuff(1);
    QVEResetTimer();
}

// Whether the window shows the back buffer everywhere it shows it at all.
bool window_shows_buffer() {
    const PLAT_SURFACE* img = plat_window_image(QVEFrameHandle());
    if (!img) return false;
    // The image covers the menu as well, so row 0 of the back buffer lies that many rows further
    // down in it.
    const int top = Frame_Menu_Height();
    // Both loops stop at the edge of the image, so a window smaller than the screen is compared as
    // far as it reaches.
    for (int y = 0; y < PXScreen.height && y + top < img->height; ++y)
        for (int x = 0; x < PXScreen.width && x < img->width; ++x)
            if ((img->pixels[size_t(y + top) * img->stride + x] & 0xFFFFFF) !=
                (PXScreen.bits[size_t(y) * PXScreen.stride + x] & 0xFFFFFF))
                return false;
    return true;
}
// Neighbouring pixels get different values, and a shift by (dx, dy) changes them by 7 * dx + 131 *
// dy, for 13 rows up by -1703. A window that failed to move its content therefore cannot pass. The
// salt gives the same place new colours.
void paint_pattern(int x0, int y0, int x1, int y1, uint32_t salt) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            PXScreen.bits[size_t(y) * PXScreen.stride + x] = (uint32_t(x * 7 + y * 131) ^ salt) & 0xFFFFFF;
    Mark_Dirty_Rect(x0, y0, x1, y1);
}

// A move of the back buffer's pixels moves what the window shows along when
// the window showed the source, and nothing is sent; when part of the source
// still waits to be sent, or the frame is scrolled, the moved rectangle is
// sent as before. In every case the window ends showing the back buffer.
TEST_F(FrameStartTest, AMoveScrollsTheWindowOrSendsTheRectangle) {
    start({});
    PLAT_WINDOW* w = QVEFrameHandle();
    paint_pattern(0, 0, PXScreen.width - 1, PXScreen.height - 1, 0);
    // All that is drawn goes out now, so the window shows the complete source before the first
    // move.
    Blit_Back_Buffer();
    ASSERT_TRUE(window_shows_buffer());
    plat_window_log_transfers(w, true);
    struct Case {
        const char* what;
        int dx, dy;
        bool dirty_source; // a drawing inside the source waits to be sent
        bool sent;         // the moved rectangle goes out as a transfer
    } cases[] = {
        {"up by a row", 0, -13, false, false},
        {"down and right", 9, 4, false, false},
        {"left", -30, 0, false, false},
        {"a source partly unsent", 0, -13, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Lies inside the source 40..300 x 40..200 and is not sent, so the window's own pixels
        // there are out of date and moving them would keep the old picture.
        if (c.dirty_source) paint_pattern(60, 60, 70, 70, 0xABCDEF);
        plat_window_clear_transfer_log(w);
        ASSERT_EQ(pxMove(40, 40, 300, 200, c.dx, c.dy), 0);
        Blit_Back_Buffer();
        // At least one and not exactly one, since the unsent drawing may go out as a transfer of
        // its own beside the moved rectangle.
        if (c.sent)
            EXPECT_GE(plat_window_transfer_log(w).size(), 1u);
        else
            EXPECT_EQ(plat_window_transfer_log(w).size(), 0u);
        EXPECT_TRUE(window_shows_buffer());
    }
    // A scrolled frame sends the rectangle.
    FrameGeo.scroll_y = 5;
    plat_window_clear_transfer_log(w);
    ASSERT_EQ(pxMove(40, 40, 300, 200, 0, -13), 0);
    Blit_Back_Buffer();
    EXPECT_EQ(plat_window_transfer_log(w).size(), 1u);
    // Set back by hand, because the value was put into the record without scrolling the window.
    FrameGeo.scroll_y = 0;
    plat_window_log_transfers(w, false);
}

// What close_fn answers, set by the test before a close request; g_close_calls counts how often it
// was asked.
int g_close_result = 0;
int g_close_calls = 0;
int close_fn() {
    ++g_close_calls;
    return g_close_result;
}

// Hands the request straight to the window procedure, so its effect is complete on return.
void send_close() {
    PX_MSG m;
    m.type = PXM_CLOSE;
    PXWindowProc(QVEFrameHandle(), &m);
}

TEST_F(FrameStartTest, CloseRequests) {
    env("TROVMONITORS", "1024x768+0+0");
    // the close box is off: the request is refused before anything runs
    start({});
    QVESetCloseFct(close_fn);
    // The counter is global and may hold calls from another test.
    g_close_calls = 0;
    send_close();
    EXPECT_EQ(g_close_calls, 0);
    EXPECT_NE(QVEFrameHandle(), nullptr);
    // a close function without 0x8000 refuses
    start({{13, "1"}});
    g_close_result = 1;
    send_close();
    // The function was asked this time, but its answer 1 lacks the bit 0x8000, so the window
    // stays.
    EXPECT_EQ(g_close_calls, 1);
    EXPECT_NE(QVEFrameHandle(), nullptr);
    // Cancel in the confirmation box refuses too
    QVESetCloseFct(nullptr);
    // Names the button that answers the box; without a user at the headless display the box needs
    // it from here.
    env("TROVANSWER", "Abbrechen");
    testing::internal::CaptureStderr();
    send_close();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Abbruch"), std::string::npos);
    EXPECT_NE(QVEFrameHandle(), nullptr);
}

TEST_F(FrameStartTest, CloseEndsTheProcessWithTheCode) {
    env("TROVMONITORS", "1024x768+0+0");
    start({{13, "1"}, {14, "AtClose"}});
    // The block runs in a child process, because a granted close ends the process. Its close
    // function stays unknown to the parent. The answer 0x8001 carries the permission in 0x8000,
    // and the rest, 1, becomes the exit code.
    EXPECT_EXIT(
        {
            QVESetCloseFct(close_fn);
            g_close_result = 0x8001;
            send_close();
        },
        ::testing::ExitedWithCode(1), "");
    // No close function is set in this child, so the box decides; OK ends the process with 255,
    // and the text Abbruch must appear on standard error.
    EXPECT_EXIT(
        {
            plat_env_set("TROVANSWER", "OK");
            send_close();
        },
        ::testing::ExitedWithCode(255), "Abbruch");
}

// The size last passed to size_fn; a test sets it to 0 first where it must show that no call came.
int g_size_w = 0, g_size_h = 0;
int size_fn(int w, int h) {
    g_size_w = w;
    g_size_h = h;
    return 0;
}

TEST_F(FrameStartTest, SizeRule) {
    env("TROVMONITORS", "1024x768+0+0");
    // a frame that follows its window calls the size function
    start({{13, "4"}, {3, "400"}, {4, "300"}});
    QVESetSizeFct(size_fn);
    PX_MSG m;
    m.type = PXM_SIZE;
    m.size_type = PX_SIZE_RESTORED;
    m.w = 500;
    m.h = 350;
    int wx, wy;
    position(&wx, &wy);
    // The real window is resized before the message is handed over, so that the size in the
    // message and the one the display reports agree.
    plat_window_move_resize(QVEFrameHandle(), wx, wy, 500, 350);
    PXWindowProc(QVEFrameHandle(), &m);
    EXPECT_EQ(g_size_w, 500);
    EXPECT_EQ(g_size_h, 350);
    EXPECT_EQ(PXScreen.width, 500);
    EXPECT_EQ(PXScreen.height, 350);
    m.w = 300;
    m.h = 200;
    plat_window_move_resize(QVEFrameHandle(), wx, wy, 300, 200);
    PXWindowProc(QVEFrameHandle(), &m);
    // With flag 4 the screen shrinks along with the window; without it, as shown further down, it
    // keeps its 400.
    EXPECT_EQ(PXScreen.width, 300);
    int x0, y0, x1, y1;
    pxQVwp(&x0, &y0, &x1, &y1);
    // The viewport has inclusive corners, so a width of 300 ends at 299.
    EXPECT_EQ(x1, 299);
    EXPECT_EQ(y1, 199);
    // the follow flag survives a restart in the same process: shown normal
    Shutdown_Window_Layer();
    // Starts again with the strings still in force.
    DispatchPXMessage();
    EXPECT_EQ(Frame_Type->show, 1);

    // without the flag the screen only grows; a restore beyond the maximum
    // shrinks the window
    start({{3, "400"}, {4, "300"}});
    // Sets the maximum alone; -1 leaves the minimum open.
    QVESetMinMaxSize(-1, -1, 600, 500);
    m.w = 300;
    m.h = 200;
    PXWindowProc(QVEFrameHandle(), &m);
    // The message said 300, but without the follow flag the screen keeps the larger width it had.
    EXPECT_EQ(PXScreen.width, 400);
    m.w = 2000;
    m.h = 2000;
    PXWindowProc(QVEFrameHandle(), &m);
    int w, h;
    // The window asked for 2000 x 2000 is brought back to the maximum of 600 x 500, read here from
    // the display itself.
    client(&w, &h);
    EXPECT_EQ(w, 600);
    EXPECT_EQ(h, 500);
}

// The program's own move and size of its frame reaches the size rule as
// a size the user dragged does: the display reports none of it.
TEST_F(FrameStartTest, OwnWindowPosReachesTheSizeRule) {
    env("TROVMONITORS", "1024x768+0+0");
    start({{13, "4"}, {3, "400"}, {4, "300"}});
    QVESetSizeFct(size_fn);
    g_size_w = g_size_h = 0;
    int x, y;
    position(&x, &y);
    // The call itself runs the size rule: no message is pumped between it and the checks.
    EXPECT_EQ(QVESetWindowPos(x, y, 600, 460), 0);
    EXPECT_EQ(g_size_w, 600);
    EXPECT_EQ(g_size_h, 460);
    EXPECT_EQ(PXScreen.width, 600);
    EXPECT_EQ(PXScreen.height, 460);
    int x0, y0, x1, y1;
    pxQVwp(&x0, &y0, &x1, &y1);
    EXPECT_EQ(x1, 599);
    EXPECT_EQ(y1, 459);
    // a move alone calls nothing
    g_size_w = 0;
    // Same size, ten pixels further right, so the size function has nothing to report and g_size_w
    // stays 0.
    EXPECT_EQ(QVESetWindowPos(x + 10, y, 600, 460), 0);
    EXPECT_EQ(g_size_w, 0);
    // without the follow flag the screen grows with the window
    start({{3, "400"}, {4, "300"}});
    position(&x, &y);
    EXPECT_EQ(QVESetWindowPos(x, y, 500, 350), 0);
    EXPECT_EQ(PXScreen.width, 500);
    EXPECT_EQ(PXScreen.height, 350);
}

TEST_F(FrameStartTest, PaintFillsWhatLiesBeyondTheScreenWhite) {
    env("TROVMONITORS", "1024x768+0+0");
    start({{3, "400"}, {4, "300"}});
    // Background 0 paints the whole window black and sends it, so white found later can come from
    // the paint message alone.
    pxBgc(0);
    pxCls();
    pxFlsh();
    // the screen is smaller than the client area
    PXScreen.width = 300;
    // Shrunk in the record behind the layer's back; the window keeps its 400 x 300.
    PXScreen.height = 250;
    PX_MSG m;
    m.type = PXM_PAINT;
    m.w = 400;
    m.h = 300;
    PXWindowProc(QVEFrameHandle(), &m);
    PLAT_SURFACE* img = plat_window_image(QVEFrameHandle());
    ASSERT_NE(img, nullptr);
    auto px = [&](int x, int y) { return img->pixels[y * img->stride + x] & 0xFFFFFF; };
    // Column 350 lies right of the screen's 300 and row 280 below its 250, so both are white. The
    // last pixel of the screen, (299, 249), is still black, which fixes the border to the pixel.
    EXPECT_EQ(px(350, 10), 0xFFFFFFu);
    EXPECT_EQ(px(10, 280), 0xFFFFFFu);
    EXPECT_EQ(px(10, 10), 0u);
    EXPECT_EQ(px(299, 249), 0u);
}

} // namespace
