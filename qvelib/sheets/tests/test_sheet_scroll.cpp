// Scrollable areas and sliders in the test's own process: thumb geometry,
// the setters and their messages, the wheel, and the engines run by
// scripted mouse input (arrows held, the trough, the thumb dragged,
// panning with and without Shift).
#include "sheet_events_util.h"

#include "plat/clock.h"

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// One call of the drawing function as the recorder saw it. Equality looks at mode and position
// only, so expected values can be written as three numbers while time and mouse position stay
// available to the tests that need them.
struct Call {
    int mode, x, y;
    uint64_t ms = 0;
    int mouse_y = 0; // the library's mouse y at the call
    bool operator==(const Call& o) const { return mode == o.mode && x == o.x && y == o.y; }
};
// Global because the recorder is passed to the library as a plain function and cannot carry a test
// object. It keeps its content between tests unless it is cleared, which SetUp does.
std::vector<Call> g_calls;
// The vertical slider of the area an engine case runs on: a thumb drag's next
// event waits until the engine has taken the previous one into the position.
PS_SLIDER* g_vslider = nullptr;

// Stands in for an area's drawing function: it draws nothing and notes the mode, the origin, the
// time and the library's mouse position. The box and the user value are ignored.
int record(int mode, int x, int y, int, int, int, int, intptr_t) {
    g_calls.push_back(Call{mode, x, y, plat_clock_ms(), M_YPOS});
    return 0;
}

// Turns a list of calls into one string, so that a failed comparison prints both sequences in
// full, for example "1(0,40) 2(0,40) ".
std::string text(const std::vector<Call>& calls) {
    std::string s;
    for (const Call& c : calls)
        s += std::to_string(c.mode) + "(" + std::to_string(c.x) + "," + std::to_string(c.y) + ") ";
    return s;
}

// Defines a sheet for each test and supplies the ways to feed it. Input that must be taken in
// before an engine starts goes through press_now and shift_down; input meant for a running engine
// is queued in stages by SheetInput. Since mouse, keyboard and probe state outlives a sheet,
// settle has to run between engine cases and at the end.
class SheetScroll : public SheetTest {
  protected:
    void SetUp() override {
        SheetTest::SetUp();
        g_calls.clear();
        Define_Prop_Sheet(50, 50, 900, 650, 0, 0, nullptr, 20, 0);
    }
    // Input is settled while the sheet still exists, before the base class takes it down. The
    // Shift option belongs to the library and not to the sheet, so it is put back for the next
    // test.
    void TearDown() override {
        settle();
        msSetMouseShiftLeftScrollActivity(0);
        SheetTest::TearDown();
    }
    // Brings input back to rest: scripted stages, probe, waiting messages, mouse buttons and wheel
    // are cleared, then Shift is released. Without it a release left over from one case could end
    // the next one's drag.
    static void settle() {
        sheet_input_stages().clear();
        g_sheet_probe = nullptr;
        FlushQVEMessageQueue();
        M_LEFT = M_RIGHT = M_MIDDLE = M_SCROLL = 0;
        // Posted after the flush, which would otherwise throw it away.
        PLAT_EVENT up;
        up.type = PLAT_EV_KEY_UP;
        up.key = PLAT_VK_SHIFT;
        plat_events_post(QVEFrameHandle(), &up);
        QVE_MESSAGE r;
        InitQVEMessage(&r);
        // The short timeout lets the loop take in the key event and come back, as no other message
        // is waited for.
        r.timeout = 1;
        GetQVEMessage(QVE_TIMEOUT, &r);
    }
    // An area at (100, 100) of the size with its sliders (distance 2).
    static int area(int w, int h, int vw, int vh, bool vertical, bool horizontal, int live = 1,
                    int code = 0, int increment = 10) {
        // Returns the area's index a. The sliders follow directly: the vertical one is a + 1, the
        // horizontal one a + 2, or a + 1 if it is alone. Tests use these offsets without asking
        // the library.
        int a = Add_Scrollable_Area_to_PS(100, 100, 100 + w, 100 + h, 1, code, vw, vh, record, 0, live);
        if (vertical) Add_VSlider_to_Scrollable_Area(a, 2, increment, 1, 0);
        if (horizontal) Add_HSlider_to_Scrollable_Area(a, 2, increment, 1, 0);
        return a;
    }
    static void inquire(int a, int* x, int* y) { Inquire_Scrollable_Area_PS(a, x, y); }
    // A press read as the edit loop reads it before it hands the click on.
    static void press_now(int x, int y, uint32_t mods = 0) {
        PLAT_EVENT ev;
        ev.type = PLAT_EV_BUTTON_DOWN;
        ev.button = PLAT_BUTTON_LEFT;
        ev.x = x, ev.y = y, ev.mods = mods;
        plat_events_post(QVEFrameHandle(), &ev);
        QVE_MESSAGE r;
        InitQVEMessage(&r);
        GetQVEMessage(QVE_LEFT_DOWN, &r);
    }
    // Lets the library see Shift go down before the press is posted. The read is expected to end
    // by its timeout, since nobody asks for the key itself.
    static void shift_down() {
        PLAT_EVENT ev;
        ev.type = PLAT_EV_KEY_DOWN;
        ev.key = PLAT_VK_SHIFT;
        ev.mods = PLAT_MOD_SHIFT;
        plat_events_post(QVEFrameHandle(), &ev);
        QVE_MESSAGE r;
        InitQVEMessage(&r);
        r.timeout = 1;
        GetQVEMessage(QVE_TIMEOUT, &r);
    }
};

// Checks the thumb's numbers first and its pixels afterwards. For a box of 200 the track is 174,
// the thumb trunc(174 * 200 / 1000 + 1) = 35 and the range 174 - 35 + 1 = 140.
TEST_F(SheetScroll, ThumbLengthRangeAndPlace) {
    struct Case {
        int L, V;
        // In the row with 60 the same sum over a track of 34 would give 1, but 12 is expected, so
        // a smallest length applies there. The row with 40 has a track of only 14 and keeps the
        // length 1.
        int length, range;
    } cases[] = {{200, 1000, 35, 140}, {40, 10000, 1, 14}, {60, 10000, 12, 23}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.L);
        int a = area(150, c.L, 150, c.V, true, false);
        int length = 0, range = 0, offset = -1;
        PS_Slider_Thumb(&member(a + 1), &length, &range, &offset);
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(range, c.range);
        EXPECT_EQ(offset, 0);
        // The virtual size itself is beyond the largest position, so the setter has to hold it
        // back; 1000 becomes 800 for the first row.
        Set_Scrollable_Area_PS(a, -1, c.V);
        PS_Slider_Thumb(&member(a + 1), &length, &range, &offset);
        EXPECT_EQ(offset, c.range) << "the largest position puts the thumb at its range";
        // A new sheet for each row makes the area's index start at 0 again and leaves no old
        // members behind.
        Undefine_Prop_Sheet();
        Define_Prop_Sheet(50, 50, 900, 650, 0, 0, nullptr, 20, 0);
    }
    // Drawn: the thumb's face (sheet colour 4) starts 13 pixels below the
    // area's top at offset 0, the groove (sheet colour 6 at strip offset 7)
    // shows below it; at the end it stands R pixels further.
    int a = area(150, 200, 150, 1000, true, false);
    Activate_Prop_Sheet();
    // The strip begins at the area's right edge 250 plus the distance 2, and the thumb's track 13
    // pixels below the top. With a length of 35 the thumb covers top to top + 34: row 17 is its
    // middle, row 36 already groove.
    int s = 250 + 2, top = 100 + 13;
    EXPECT_EQ(at(s + 5, top + 17), sheet_px(4));
    EXPECT_EQ(at(s + 7, top + 36), sheet_px(6));
    Set_Scrollable_Area_PS(a, -1, 800);
    // The setter only changes the position. The refresh is what brings the thumb to its new place
    // on the screen.
    Refresh_Scrollable_Area_PS(a);
    EXPECT_EQ(at(s + 7, top + 17), sheet_px(6));
    EXPECT_EQ(at(s + 5, top + 140 + 17), sheet_px(4));
    // The buttons carry their arrows: the up arrow's middle column, in the
    // picture colour of a raised button.
    EXPECT_EQ(at(s + 7, 100 - 2 + 8), sheet_px(5));
    EXPECT_EQ(at(s + 7, 100 - 2 + 11), sheet_px(4));
}

// Each row builds an area, applies setters and reads the origin back. The rule under test is that
// a position stays between 0 and the virtual size minus the box, and at 0 in a direction without a
// slider.
TEST_F(SheetScroll, SettersTable) {
    struct Case {
        const char* name;
        std::function<int()> make; // the area
        std::function<void(int)> act;
        int x, y;
    } cases[] = {
        {"a virtual width below the box still has the largest position 1",
         [] { return area(199, 100, 50, 100, false, true); },
         [](int a) { Set_Scrollable_Area_PS(a, 1000, -1); }, 1, 0},
        {"-1, 500 with only a vertical slider and largest 300",
         [] { return area(100, 200, 100, 500, true, false); },
         [](int a) { Set_Scrollable_Area_PS(a, -1, 500); }, 0, 300},
        {"without sliders the origin stays 0, 0",
         [] { return area(100, 100, 1000, 1000, false, false); },
         [](int a) { Set_Scrollable_Area_PS(a, 10, 10); }, 0, 0},
        {"a virtual height resized below the position",
         [] { return area(100, 200, 100, 1000, true, true); },
         [](int a) {
             // 700 is allowed at first, as the largest position is 1000 - 200 = 800. The new
             // virtual height lowers that to 450 - 200 = 250, and the position has to follow.
             Set_Scrollable_Area_PS(a, -1, 700);
             Resize_Origin_of_Scrollable_Area_PS(a, 100, 450);
         },
         0, 250},
        {"a new box holds the position to its new largest one",
         [] { return area(100, 200, 100, 1000, true, false); },
         [](int a) {
             // Here the box grows instead: 600 - 100 = 500 high, which leaves 1000 - 500 = 500 as
             // the largest position and pulls 800 down.
             Set_Scrollable_Area_PS(a, -1, 800);
             Reshape_Scrollable_Area_PS(a, 100, 100, 200, 600, 4, 0, 2, 0);
         },
         0, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int a = c.make();
        c.act(a);
        // Started at -1, a value no row expects, so an inquiry that writes nothing is noticed.
        int x = -1, y = -1;
        inquire(a, &x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_TRUE(g_calls.empty()) << "no setter draws";
        Undefine_Prop_Sheet();
        Define_Prop_Sheet(50, 50, 900, 650, 0, 0, nullptr, 20, 0);
    }
    // The reshaped vertical slider is 13 pixels wide; the horizontal one
    // starts at the area's x1 and is 13 pixels tall.
    int a = area(100, 200, 1000, 1000, true, true);
    Reshape_Scrollable_Area_PS(a, 110, 120, 300, 400, 3, 5, 4, 0);
    // The vertical strip starts at the new right edge plus its distance, 300 + 4, and ends 12
    // further. The horizontal one ends at 400 + 5 + 12 = 417. Along their length both reach one
    // pixel beyond the box, as 119 and 301 show.
    EXPECT_EQ(member(a + 1).x1, 304);
    EXPECT_EQ(member(a + 1).x2, 316);
    EXPECT_EQ(member(a + 1).y1, 119);
    EXPECT_EQ(member(a + 2).x1, 110);
    EXPECT_EQ(member(a + 2).y2, 417);
    EXPECT_EQ(member(a + 2).x2, 301);
}

// Calls each function with a member of the wrong type or an index that does not exist, and
// compares the printed line exactly. Some lines name another function than the one called: the
// inquiry and the origin resize report as the area setter.
TEST_F(SheetScroll, WrongMembersGiveTheirLineAndChangeNothing) {
    int a = area(100, 200, 1000, 1000, true, false);
    // A valid member which is neither area nor slider, so the calls with it reach the type check
    // and not the range check.
    int b = Add_Single_Button_to_PS(500, 500, 1, 3, "x", nullptr);
    int x = 0, y = 0;
    struct Case {
        std::function<void()> call;
        const char* line;
    } cases[] = {
        {[&] { Set_Scrollable_Area_PS(b, 5, 5); },
         "Property-Sheet(Set_Scrollable_Area_PS): no Scroll-Area-member\n"},
        {[&] { Set_Scrollable_Area_PS(99, 5, 5); }, "Property-Sheet(Set_Scrollable_Area): wrong member\n"},
        {[&] { Inquire_Scrollable_Area_PS(b, &x, &y); },
         "Property-Sheet(Set_Scrollable_Area_PS): no Scroll-Area-member\n"},
        {[&] { Resize_Origin_of_Scrollable_Area_PS(-1, 5, 5); },
         "Property-Sheet(Set_Scrollable_Area): wrong member\nmem=-1\n"},
        {[&] { Refresh_Scrollable_Area_PS(99); },
         "Property-Sheet(Refresh_Scrollable_Area): wrong member\n"},
        {[&] { Drawfunc_Of_Scrollable_Area_PS(b, nullptr, 0, 0); },
         "Property-Sheet(Drawfunc_Of_Scrollable_Area_PS): no Scroll-Area-member\n"},
        {[&] { Reshape_Scrollable_Area_PS(b, 0, 0, 9, 9, 1, 1, 1, 1); },
         "Property-Sheet(Reshape_Scrollable_Area_PS): no Scroll-Area-member\n"},
        {[&] { Set_Scrollable_Area_PS_Frameflag(99, 0); },
         "Property-Sheet(Set_Scrollable_Area_PS_Frameflag): wrong member\n"},
        {[&] { Add_Scroll_Limits_Events_to_Scrollable_Area(b, 1, 2); },
         "Property-Sheet(Add_Scroll_Limits_Events_to_Scrollable_Area): no Scroll-Area-member\n"},
        {[&] { EXPECT_EQ(Add_VSlider_to_Scrollable_Area(b, 2, 10, 1, 0), -1); },
         "Property-Sheet(Add_VSlider_to_Scrollable_Area): no Scroll-Area-member\n"},
        {[&] { EXPECT_EQ(Add_HSlider_to_Scrollable_Area(99, 2, 10, 1, 0), -1); },
         "Property-Sheet(Add_HSlider_to_Scrollable_Area): wrong member\n"},
        {[&] { Set_VSlider_Increment(a, 50); }, "Property-Sheet(Set_VSlider_Increment): wrong member\n"},
        {[&] { Set_HSlider_Increment(a + 1, 50); },
         "Property-Sheet(Set_HSlider_Increment): wrong member\n"},
        {[&] { Set_VSlider_Speed(b, 1, 1); }, "Property-Sheet(Set_VSlider_Speed): wrong member\n"},
        {[&] { Set_HSlider_Speed(a + 1, 1, 1); }, "Property-Sheet(Set_HSlider_Speed): wrong member\n"},
    };
    // The adders among the rows must not leave a half-made member behind, so the count is compared
    // after every call.
    int count = PS_Member_Count;
    for (const Case& c : cases) {
        EXPECT_EQ(out_of(c.call), c.line);
        EXPECT_EQ(PS_Member_Count, count);
    }
    // The slider setters expect the slider's own index and its own direction: the area a and the
    // vertical slider a + 1 were refused above. The values from the adder are therefore still in
    // place.
    PS_SLIDER* v = static_cast<PS_SLIDER*>(member(a + 1).data);
    EXPECT_EQ(v->increment, 10);
    EXPECT_EQ(v->first_delay, 0.4);
    EXPECT_EQ(static_cast<PS_SCROLL_AREA*>(member(a).data)->frame, 1);
}

// A refresh before the sheet has been activated must neither call the drawing function nor touch
// the screen. After activation the recorder shows mode 1 for the first drawing and mode 2 for the
// refresh.
TEST_F(SheetScroll, RefreshDrawsOnlyAnAreaDrawnBefore) {
    int a = area(100, 200, 1000, 1000, true, false);
    // This pixel lies two to the left of the box, where the frame goes. Its colour before the
    // drawing is the reference for both checks.
    uint32_t before = at(98, 150);
    Refresh_Scrollable_Area_PS(a);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(at(98, 150), before);
    Set_Scrollable_Area_PS(a, -1, 40);
    Activate_Prop_Sheet();
    Refresh_Scrollable_Area_PS(a);
    EXPECT_EQ(text(g_calls), "1(0,40) 2(0,40) ");
    // The frame of the first drawing: style 4 two pixels outside the box.
    EXPECT_NE(at(98, 150), before);
}

// Turns the wheel over an area directly, without the edit loop. A positive count moves towards 0,
// and the step depends on the largest position. The result is the slider's code if something
// moved, a limit code if it could not, or -1 if no such code is set.
TEST_F(SheetScroll, WheelTable) {
    struct Case {
        const char* name;
        int largest, start, wheel;
        int top_code, bottom_code;
        int slider_activity;
        int want_position, want_result;
    } cases[] = {
        {"largest 100: a step of 15", 100, 100, 1, 0, 0, 1, 85, 7},
        {"largest 3000: a step of 50", 3000, 1000, 1, 0, 0, 1, 950, 7},
        {"towards the end", 3000, 1000, -2, 0, 0, 1, 1100, 7},
        {"at 0 with a top-limit code", 300, 0, 1, 33, 44, 1, 0, 33},
        {"at 0 without a top-limit code", 300, 0, 1, 0, 44, 1, 0, -1},
        {"at the end with a bottom-limit code", 300, 300, -1, 33, 44, 1, 300, 44},
        {"an inactive slider with a top-limit code", 300, 100, 1, 33, 0, -1, 100, 33},
        {"an inactive slider without codes", 300, 100, 1, 0, 0, -1, 100, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_calls.clear();
        // The box is 200 high, so a virtual height of 200 plus the wanted number gives exactly
        // that largest position.
        int a = Add_Scrollable_Area_to_PS(100, 100, 300, 300, 1, 0, 201, 200 + c.largest, record, 0, 1);
        // The code 7 is what a successful turn returns. With the activity -1 the slider stays
        // where it is, and the top-limit code is returned even though the position is not 0.
        int v = Add_VSlider_to_Scrollable_Area(a, 2, 10, c.slider_activity, 7);
        // The bottom code comes before the top code here, the reverse of their order in the table.
        Add_Scroll_Limits_Events_to_Scrollable_Area(a, c.bottom_code, c.top_code);
        Set_Scrollable_Area_PS(a, -1, c.start);
        Activate_Prop_Sheet();
        (void)v;
        EXPECT_EQ(Quick_Scroll_Prop_Sheet(a, c.wheel), c.want_result);
        int x = 0, y = 0;
        inquire(a, &x, &y);
        EXPECT_EQ(y, c.want_position);
        EXPECT_EQ(M_SCROLL, 0);
        bool moved = c.want_position != c.start;
        // The list was cleared before the activation, so one call is the first drawing and a
        // second one comes only from a movement.
        EXPECT_EQ(g_calls.size(), moved ? 2u : 1u) << text(g_calls);
        if (moved) {
            EXPECT_EQ(g_calls.back(), (Call{2, 0, c.want_position, 0}));
        }
        Undefine_Prop_Sheet();
        Define_Prop_Sheet(50, 50, 900, 650, 0, 0, nullptr, 20, 0);
    }
}

// Sends wheel turns through the edit loop to two areas. The slider codes 8 and 9 tell which one
// took the turn, since the loop returns the code of the slider that moved.
TEST_F(SheetScroll, TheEditLoopTurnsTheAreaUnderTheMouseElseTheLastTurned) {
    int a = area(100, 100, 101, 1000, true, false);
    int b = Add_Scrollable_Area_to_PS(400, 100, 500, 200, 1, 0, 101, 1000, record, 1, 1);
    Add_VSlider_to_Scrollable_Area(b, 2, 10, 1, 8);
    // The helper adds its sliders with the code 0, so a code is written straight into the member
    // to make this one recognisable.
    member(a + 1).return_code = 9;
    Activate_Prop_Sheet();
    // The setting outlives the sheet; the former value is kept and restored after the last turn.
    int was = Set_MouseWheel_Activity(1);
    g_calls.clear();
    auto turn_at = [](int x, int y) {
        // The motion goes first so that the library's mouse is over the right spot when the wheel
        // event is read.
        PLAT_EVENT m;
        m.type = PLAT_EV_MOTION;
        m.x = x, m.y = y;
        plat_events_post(QVEFrameHandle(), &m);
        PLAT_EVENT w;
        w.type = PLAT_EV_WHEEL;
        w.wheel = -120;
        w.x = x, w.y = y;
        plat_events_post(QVEFrameHandle(), &w);
        return Edit_Prop_Sheet();
    };
    EXPECT_EQ(turn_at(450, 150), 8);
    // Over no area now: the last one turned takes it again.
    EXPECT_EQ(turn_at(700, 500), 8);
    EXPECT_EQ(turn_at(150, 150), 9);
    Set_MouseWheel_Activity(was);
    int x = 0, y = 0;
    inquire(b, &x, &y);
    // The second area took two turns of 50, one under the mouse and one as the last turned. The
    // first area took one.
    EXPECT_EQ(y, 2 * 50);
    inquire(a, &x, &y);
    EXPECT_EQ(y, 50);
}

// Holds the down arrow for about a second and checks positions and timing of the calls. The
// virtual height of 100000 is far beyond what the steps can reach, so the end never cuts a step
// short.
TEST_F(SheetScroll, AHeldArrowStepsAtOnceThenAfterItsDelayThenRepeatedly) {
    int a = area(200, 200, 201, 100000, true, false);
    Activate_Prop_Sheet();
    g_calls.clear();
    uint64_t start = plat_clock_ms();
    // The down arrow: the strip's lower 15 pixels.
    int bx = 300 + 2 + 7, by = 300 - 5;
    press_now(bx, by);
    // The engine keeps this thread busy while the button is held, so the release has to come from
    // a second one. It is joined before the results are read.
    std::thread waker = release_left_at(start + 1000, bx, by);
    EXPECT_EQ(Quick_Edit_Prop_Sheet(a + 1), a + 1);
    waker.join();
    double held = double(plat_clock_ms() - start) / 1000.0;
    // Stops here when there are too few calls, as the first two are read by index below.
    ASSERT_GE(g_calls.size(), 3u);
    for (size_t i = 0; i < g_calls.size(); ++i)
        EXPECT_EQ(g_calls[i], (Call{0, 0, int(10 * (i + 1)), 0}));
    EXPECT_LT(g_calls[0].ms - start, 200u) << "the first step comes with the press";
    EXPECT_GE(g_calls[1].ms - g_calls[0].ms, 390u) << "the second not before 0.4 s";
    // One at once, one after 0.4 s, then one every 0.05 s; a loaded machine
    // may make fewer, never more.
    double most = 2 + (held - 0.4) / 0.05 + 1;
    EXPECT_LE(double(g_calls.size()), most);
    EXPECT_GE(g_calls.size(), 5u);
}

// One engine run: the area, the input and what it shows afterwards.
struct EngineCase {
    const char* name;
    int live, code, shift_option;
    bool vertical, horizontal;
    int start_x, start_y;
    std::function<int(SheetInput&)> input; // posts the input, gives the member pressed
    std::vector<Call> want_calls;
    int want_x, want_y;
};

// Runs the engines with scripted input and compares calls and final origin. A live area is drawn
// during the drag, one that is not live once at the release. Panning moves the origin against the
// mouse, pixel for pixel.
TEST_F(SheetScroll, EngineScriptsTable) {
    // Area (100,100)-(300,300), virtual 1001 x 1001: largest 801 both ways.
    // Vertical strip at x 302..316, horizontal strip at y 302..316.
    // Thumb: T = 174, B = trunc(174 * 200 / 1001 + 1) = 35.
    const EngineCase cases[] = {
        {"a press on the trough changes nothing", 1, 0, 0, true, false, 0, 0,
         [](SheetInput& in) {
             press_now(309, 250);
             in.then().release(309, 250);
             return 1;
         },
         {}, 0, 0},
        {"the thumb dragged past the end, live: a call per movement, none at the release", 1, 0, 0,
         true, false, 0, 0,
         [](SheetInput& in) {
             press_now(309, 130);
             in.then().move(309, 150);
             // The condition holds the next movement back until the engine has stored the first
             // one. Posted together, the two could be taken as one and the call for 120 would be
             // missing.
             in.then(false, [] { return g_vslider->position == 120; }).move(309, 700);
             in.then(false, [] { return g_vslider->position == 801; }).release(309, 700);
             return 1;
         },
         {{0, 0, 120}, {0, 0, 801}}, 0, 801},
        {"the thumb dragged, not live: one call at the release", 0, 0, 0, true, false, 0, 0,
         [](SheetInput& in) {
             press_now(309, 130);
             in.then().move(309, 150);
             // Nothing is drawn during this drag, so the recorder cannot tell how far the engine
             // is. The slider's position can.
             in.then(false, [] { return g_vslider->position == 120; }).move(309, 170);
             in.then(false, [] { return g_vslider->position == 235; }).release(309, 170);
             return 1;
         },
         {{0, 0, 235}}, 0, 235},
        {"panning with only a vertical slider changes only y", 1, 0, 0, true, false, 0, 300,
         [](SheetInput& in) {
             press_now(200, 200);
             // The mouse goes up by 40, so the origin goes from 300 to 340. The 30 pixels to the
             // right have no effect without a horizontal slider.
             in.then().move(230, 160);
             in.then(false, [] { return !g_calls.empty(); }).release(230, 160);
             return 0;
         },
         {{0, 0, 340}}, 0, 340},
        {"panning both ways, not live: one call at the release", 0, 0, 0, true, true, 100, 100,
         [](SheetInput& in) {
             press_now(200, 200);
             in.then().move(220, 190);
             // Neither calls nor a stored position are waited for here, only the library's mouse.
             // The last point counts: x is 100 + (200 - 150) = 150 and y is 100 + (200 - 250) =
             // 50.
             in.then(false, [] { return M_XPOS == 220; }).move(150, 250);
             in.then(false, [] { return M_XPOS == 150; }).release(150, 250);
             return 0;
         },
         {{0, 150, 50}}, 150, 50},
        {"panning past the edge stops at 0", 1, 0, 0, true, false, 0, 100,
         [](SheetInput& in) {
             press_now(200, 150);
             // 250 pixels down from an origin of 100 would give -150; the origin stops at 0.
             in.then().move(200, 400);
             in.then(false, [] { return !g_calls.empty(); }).release(200, 400);
             return 0;
         },
         {{0, 0, 0}}, 0, 0},
        {"an area with a code and the option off never pans", 1, 5, 0, true, false, 0, 100,
         [](SheetInput& in) {
             // Shift is down, so it is the option alone that prevents panning in this case.
             shift_down();
             press_now(200, 150, PLAT_MOD_SHIFT);
             // No condition between the two events: no movement of the origin is expected which a
             // stage could wait for.
             in.then().move(200, 100).release(200, 100);
             return 0;
         },
         {}, 0, 100},
        {"with Shift held and the option on it pans", 1, 5, 1, true, false, 0, 100,
         [](SheetInput& in) {
             shift_down();
             press_now(200, 150, PLAT_MOD_SHIFT);
             // The same input as in the case with the option off, but now the 50 pixels upwards
             // move the origin from 100 to 150.
             in.then().move(200, 100);
             in.then(false, [] { return !g_calls.empty(); }).release(200, 100);
             return 0;
         },
         {{0, 0, 150}}, 0, 150},
        {"with the option on but no Shift it does not pan", 1, 5, 1, true, false, 0, 100,
         [](SheetInput& in) {
             press_now(200, 150);
             in.then().move(200, 100).release(200, 100);
             return 0;
         },
         {}, 0, 100},
    };
    for (const EngineCase& c : cases) {
        SCOPED_TRACE(c.name);
        msSetMouseShiftLeftScrollActivity(c.shift_option);
        int a = area(200, 200, 1001, 1001, c.vertical, c.horizontal, c.live, c.code);
        Set_Scrollable_Area_PS(a, c.start_x, c.start_y);
        // Has to be set before the input is prepared, because the stage conditions read through it
        // while the engine runs. It is renewed for each case, as the previous record went with its
        // sheet.
        g_vslider = c.vertical ? static_cast<PS_SLIDER*>(member(a + 1).data) : nullptr;
        Activate_Prop_Sheet();
        // The activation draws the area once; that call does not belong to the engine.
        g_calls.clear();
        SheetInput in;
        int pressed = a + c.input(in);
        EXPECT_EQ(Quick_Edit_Prop_Sheet(pressed), pressed);
        EXPECT_EQ(text(g_calls), text(c.want_calls));
        int x = -1, y = -1;
        inquire(a, &x, &y);
        EXPECT_EQ(x, c.want_x);
        EXPECT_EQ(y, c.want_y);
        // Comes before the sheet is undefined so that no stage left waiting can look at a slider
        // record that is gone. It also drops events which a case without panning did not read.
        settle();
        Undefine_Prop_Sheet();
        Define_Prop_Sheet(50, 50, 900, 650, 0, 0, nullptr, 20, 0);
    }
}

// Checks that the mouse is set back when the origin reaches its limit, for an area drawn during
// the drag and for one drawn at the release.
TEST_F(SheetScroll, PanningPastTheEdgeHoldsTheMouseBack) {
    for (int live : {1, 0}) {
        SCOPED_TRACE(live);
        int a = area(200, 200, 1001, 1001, true, false, live);
        Set_Scrollable_Area_PS(a, -1, 100);
        Activate_Prop_Sheet();
        g_calls.clear();
        // Static because the probe is a lambda without captures; the value is reset for each
        // round.
        static int s_seen;
        s_seen = -1;
        g_sheet_probe = [] {
            // 150 is the press and 400 the scripted movement. Any other y while the button is down
            // must have been set by the engine.
            if (M_LEFT && M_YPOS != 150 && M_YPOS != 400) s_seen = M_YPOS;
        };
        press_now(200, 150);
        SheetInput in;
        in.then().move(200, 400);
        // The release waits until the probe has seen the corrected position, since after it the
        // button no longer counts as held.
        in.then(false, [] { return s_seen >= 0; }).release(200, 400);
        Quick_Edit_Prop_Sheet(a);
        // The origin stopped at 0 after 100 of the 250 pixels: the
        // library's mouse stopped there too.
        EXPECT_EQ(s_seen, 250);
        ASSERT_FALSE(g_calls.empty());
        EXPECT_EQ(g_calls.back(), (Call{0, 0, 0}));
        // Only a live area draws during the drag, while the mouse stands at the limit. For the
        // other one the call comes at the release, so its mouse position is not checked.
        if (live) {
            EXPECT_EQ(g_calls.back().mouse_y, 250);
        }
        settle();
        Undefine_Prop_Sheet();
        Define_Prop_Sheet(50, 50, 900, 650, 0, 0, nullptr, 20, 0);
    }
}

// Uses the whole edit loop instead of a direct engine call. The area has a code and the Shift
// option is off, so a click ends the loop with that code and moves nothing.
TEST_F(SheetScroll, TheEditLoopReturnsTheCodeOfAnAreaItDidNotPan) {
    int a = area(200, 200, 1001, 1001, true, false, 1, 5);
    Activate_Prop_Sheet();
    g_calls.clear();
    SheetInput().then(true).click(200, 150);
    EXPECT_EQ(Edit_Prop_Sheet(), 5);
    EXPECT_TRUE(g_calls.empty());
    // A press on the trough of a slider with a code of its own: the code,
    // nothing moved.
    member(a + 1).return_code = 6;
    SheetInput().then(true).click(309, 250);
    EXPECT_EQ(Edit_Prop_Sheet(), 6);
    EXPECT_TRUE(g_calls.empty());
}

// The grid has to vanish when it is drawn a second time at the same place, since the engine has no
// other copy of what was under it in this test. Any ground colour would do, and the comparison
// covers the box with a margin of 10 pixels.
TEST_F(SheetScroll, PanGridDrawnTwiceLeavesNothing) {
    const uint32_t ground = px(20, 30, 40);
    clear(ground);
    // The lines run through the point (150, 170) at steps of 50: columns 150, 200 and 250, rows
    // 120, 170, 220 and 270. Columns 100 and 300 would fall on the edges and are left out.
    Pan_Grid(100, 100, 300, 300, 150, 170);
    EXPECT_NE(at(150, 200), ground);
    EXPECT_NE(at(250, 200), ground);
    EXPECT_NE(at(210, 120), ground);
    EXPECT_NE(at(210, 270), ground);
    EXPECT_EQ(at(200, 120), ground) << "a crossing is drawn twice";
    EXPECT_EQ(at(151, 201), ground);
    // Columns and rows strictly inside the box: none on its edges.
    EXPECT_EQ(at(100, 150), ground);
    EXPECT_EQ(at(300, 150), ground);
    Pan_Grid(100, 100, 300, 300, 150, 170);
    EXPECT_TRUE(all(90, 90, 310, 310, ground));
}

} // namespace
