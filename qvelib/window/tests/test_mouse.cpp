// The mouse queue, the counters, the wheel, the ms* functions, the client
// event API and the stacks.
#include "frame_test_util.h"

#include "plat/clock.h"

#include <cstring>

namespace {

using MouseTest = FrameInputTest;

// Each press carries its number as x. 65 presses into 64 slots push out x 0, so the oldest one
// left, which msStat takes first, has x 1.
TEST_F(MouseTest, QueueKeepsTheNewestSixtyFour) {
    for (int i = 0; i < 65; ++i) mouse_button(PLAT_EV_BUTTON_DOWN, PLAT_BUTTON_RIGHT, i, 0);
    EXPECT_EQ(Mouse_Queue.count, 64);
    int x = -1, y = -1;
    msStat(&x, &y);
    EXPECT_EQ(x, 1); // the first event was overwritten
}

// The time stamps are set back in the queue itself, so the test needs no two seconds of sleep.
// With a limit of 2000 ms, the events aged 2500 and 2001 are skipped and the fresh press at 30 is
// reported; one msStat call empties all three slots.
TEST_F(MouseTest, EventsOlderThanTwoSecondsAreNeverReported) {
    mouse_button(PLAT_EV_BUTTON_DOWN, PLAT_BUTTON_LEFT, 10, 10);
    mouse_button(PLAT_EV_BUTTON_UP, PLAT_BUTTON_LEFT, 20, 20);
    mouse_button(PLAT_EV_BUTTON_DOWN, PLAT_BUTTON_LEFT, 30, 30);
    uint64_t now = plat_clock_ms();
    Mouse_Queue.ev[Mouse_Queue.read].time = now - 2500;
    // The queue is a ring: the slot after read has to wrap at 64, as the write position may
    // already have passed the end of the array.
    Mouse_Queue.ev[(Mouse_Queue.read + 1) % 64].time = now - 2001;
    int x = 0, y = 0;
    EXPECT_EQ(msStat(&x, &y), 1);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(Mouse_Queue.count, 0);
    // all old: the current state stands
    mouse_button(PLAT_EV_BUTTON_UP, PLAT_BUTTON_LEFT, 40, 40);
    Mouse_Queue.ev[Mouse_Queue.read].time = now - 3000;
    // 41 differs from the stale event's 40, so the result shows which of the two msStat took its
    // position from.
    Mouse_State.x = 41;
    EXPECT_EQ(msStat(&x, &y), 0);
    EXPECT_EQ(x, 41);
}

TEST_F(MouseTest, CtrlClickIsADoubleClickWhenTheOptionIsOn) {
    struct Rec {
        int buttons, dbl;
    };
    // Lists the queue from the oldest event on without taking anything out, so the same events can
    // still be checked or counted afterwards.
    auto queued = [] {
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i < Mouse_Queue.count; ++i) {
            const MOUSE_EVENT& e = Mouse_Queue.ev[(Mouse_Queue.read + i) % 64];
            out.push_back({e.buttons, e.double_click});
        }
        return out;
    };
    mouse_button(PLAT_EV_BUTTON_DOWN, PLAT_BUTTON_LEFT, 5, 5, PLAT_MOD_CTRL);
    mouse_button(PLAT_EV_BUTTON_UP, PLAT_BUTTON_LEFT, 5, 5, PLAT_MOD_CTRL);
    using V = std::vector<std::pair<int, int>>;
    // One Ctrl click is queued as two whole clicks: press, release, press marked as double,
    // release. A program that knows nothing of Ctrl sees an ordinary double click.
    EXPECT_EQ(queued(), (V{{1, 0}, {0, 0}, {1, 1}, {0, 0}}));
    int count = 0, x = 0, y = 0;
    // The button counters have to agree with the queue: the one real press and release count as
    // two of each.
    msGtPr(0, &count, &x, &y);
    EXPECT_EQ(count, 2);
    msGtRl(0, &count, &x, &y);
    EXPECT_EQ(count, 2);
    Mouse_Queue.read = Mouse_Queue.write = Mouse_Queue.count = 0;

    // The setter answers the previous setting, here 1. With the option off, the Ctrl press is
    // queued once, as a plain press.
    EXPECT_EQ(msSetMouseCntrlLeftDblClickActivity(0), 1);
    mouse_button(PLAT_EV_BUTTON_DOWN, PLAT_BUTTON_LEFT, 5, 5, PLAT_MOD_CTRL);
    EXPECT_EQ(queued(), (V{{1, 0}}));
    msSetMouseCntrlLeftDblClickActivity(1);
}

// A step needs 120 units. 60 + 60 gives one step; 60 then -120 gives -1, because the 60 is
// dropped, whereas carrying it would leave -60 and no step. Four times 40 is 160: one step at the
// third event, and 40 remains.
TEST_F(MouseTest, WheelRemaindersCarryOnlyWithTheSameSign) {
    msSetMouseWheelActivity(1);
    struct Case {
        const char* what;
        std::vector<int> amounts;
        std::vector<int> steps;
    };
    const Case cases[] = {
        {"two halves make a step", {60, 60}, {1}},
        {"a remainder of the other sign is dropped", {60, -120}, {-1}},
        {"whole notches", {120, 240, -120}, {1, 2, -1}},
        {"small amounts add up", {40, 40, 40, 40}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case may end with a remainder, as 40 of the 160 units do. It must not count towards
        // the next case, nor may that case find old events in the queue.
        msResetMouseWheel();
        Mouse_Queue.read = Mouse_Queue.write = Mouse_Queue.count = 0;
        for (int a : c.amounts) wheel(a);
        std::vector<int> got;
        for (int i = 0; i < Mouse_Queue.count; ++i)
            got.push_back(Mouse_Queue.ev[(Mouse_Queue.read + i) % 64].wheel);
        EXPECT_EQ(got, c.steps);
    }
    // without wheel reporting nothing is queued
    msSetMouseWheelActivity(0);
    Mouse_Queue.read = Mouse_Queue.write = Mouse_Queue.count = 0;
    wheel(120);
    EXPECT_EQ(Mouse_Queue.count, 0);
}

// The divisor is 120 * delta / 100 in whole numbers: 50 gives 60, and 1 gives 1.2, cut to 1. Delta
// 0 brings back the default of 100 with divisor 120. Each set call answers the delta before it,
// and ending with 0 leaves the default for tests that count on 120 units a step.
TEST(MouseWheel, DeltaSetsTheDivisor) {
    // first use: step 100, divisor 120
    EXPECT_EQ(msSetMouseWheelDelta(50), 100);
    EXPECT_EQ(Wheel_Divisor(), 60);
    EXPECT_EQ(msSetMouseWheelDelta(1), 50);
    EXPECT_EQ(Wheel_Divisor(), 1);
    EXPECT_EQ(msSetMouseWheelDelta(0), 1);
    EXPECT_EQ(Wheel_Divisor(), 120);
    EXPECT_EQ(msGetMouseWheelDelta(), 100);
}

// Four events are queued and each poll takes one of them, so the double click shows at the third
// poll and not as soon as it is in the queue.
TEST_F(MouseTest, DoubleClickIsSeenAtTheFirstPollWithTheButtonDown) {
    mouse_button(PLAT_EV_BUTTON_DOWN, PLAT_BUTTON_LEFT, 100, 50);
    mouse_button(PLAT_EV_BUTTON_UP, PLAT_BUTTON_LEFT, 100, 50);
    mouse_button(PLAT_EV_DOUBLE_CLICK, PLAT_BUTTON_LEFT, 100, 50);
    mouse_button(PLAT_EV_BUTTON_UP, PLAT_BUTTON_LEFT, 100, 50);
    Get_Mouse_Event();
    EXPECT_EQ(M_LEFT, 1);
    EXPECT_EQ(DOUBLE_CLICK, 0);
    Get_Mouse_Event();
    EXPECT_EQ(M_LEFT, 0);
    Get_Mouse_Event();
    EXPECT_EQ(M_LEFT, 1);
    EXPECT_EQ(DOUBLE_CLICK, 1);
    EXPECT_EQ(M_XPOS, 100);
    EXPECT_EQ(M_YPOS, 50);
    Get_Mouse_Event();
    EXPECT_EQ(DOUBLE_CLICK, 1); // stays until the next press is seen
    mouse_button(PLAT_EV_BUTTON_DOWN, PLAT_BUTTON_LEFT, 100, 50);
    Get_Mouse_Event();
    EXPECT_EQ(DOUBLE_CLICK, 0);
}

// With the buttons swapped, a left press arrives as M_RIGHT. After an unget, the next
// Get_Mouse_Event answers 1 without touching the queue, so the release queued in between is still
// there.
TEST_F(MouseTest, SwappedButtonsAndUnget) {
    EXPECT_EQ(Config_Mouse_Event(0.3, 1), 1);
    mouse_button(PLAT_EV_BUTTON_DOWN, PLAT_BUTTON_LEFT, 1, 1);
    EXPECT_EQ(Get_Mouse_Event(), 1);
    EXPECT_EQ(M_LEFT, 0);
    EXPECT_EQ(M_RIGHT, 1);
    Config_Mouse_Event(0.3, 0);
    UnGet_Mouse_Event();
    mouse_button(PLAT_EV_BUTTON_UP, PLAT_BUTTON_LEFT, 1, 1);
    EXPECT_EQ(Get_Mouse_Event(), 1); // nothing polled
    EXPECT_EQ(Mouse_Queue.count, 1);
}

// One row of the flags test: the flags asked for, the events posted before the call, and the
// expected answer. In these rows the answer is the flag met plus 0x8000, so the wheel's 0x4000
// comes back as 0xC000.
struct FlagCase {
    const char* what;
    unsigned flags;
    std::vector<PLAT_EVENT> events;
    unsigned result;
};

// Builds the event without delivering it, so that a table row can hold it until its case runs.
PLAT_EVENT button_event(int type, int button, int x, int y) {
    PLAT_EVENT ev = plat_event(type);
    ev.button = button;
    ev.x = x;
    ev.y = y;
    return ev;
}

TEST_F(MouseTest, LeavingTheWindowMovesTheMouseOutside) {
    PLAT_EVENT mv = plat_event(PLAT_EV_MOTION);
    mv.x = 40;
    mv.y = 30;
    feed(mv);
    int x = 0, y = 0;
    msStat(&x, &y);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 30);
    PLAT_EVENT lv = plat_event(PLAT_EV_LEAVE);
    lv.x = -6;
    lv.y = 31;
    feed(lv);
    // Mouse_State is read directly because msStat holds positions inside the allowed range and
    // would hide the -6.
    EXPECT_EQ(Mouse_State.x, -6);
    EXPECT_EQ(Mouse_State.y, 31);
}

TEST_F(MouseTest, GetQVEMessageFlags) {
    PLAT_EVENT move = plat_event(PLAT_EV_MOTION);
    move.x = 7;
    move.y = 9;
    PLAT_EVENT wh = plat_event(PLAT_EV_WHEEL);
    wh.wheel = 120;
    const FlagCase cases[] = {
        {"left up at once", 0x1, {}, 0x8001},
        {"left down", 0x2, {button_event(PLAT_EV_BUTTON_DOWN, PLAT_BUTTON_LEFT, 100, 50)}, 0x8002},
        {"right down", 0x8, {button_event(PLAT_EV_BUTTON_DOWN, PLAT_BUTTON_RIGHT, 3, 4)}, 0x8008},
        {"middle down", 0x400, {button_event(PLAT_EV_BUTTON_DOWN, PLAT_BUTTON_MIDDLE, 3, 4)},
         0x8400},
        {"left change", 0x100, {button_event(PLAT_EV_BUTTON_DOWN, PLAT_BUTTON_LEFT, 1, 1)}, 0x8100},
        {"movement", 0x20, {move}, 0x8020},
        {"double click",
         0x10,
         {button_event(PLAT_EV_DOUBLE_CLICK, PLAT_BUTTON_LEFT, 8, 8)},
         0x8010},
        {"wheel", 0x4000, {wh}, 0xC000},
    };
    msSetMouseWheelActivity(1);
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The flush leaves queued mouse events alone, so the queue is emptied by hand as well. The
        // poll then brings the M_ variables in line with the cleared state; otherwise a button
        // left down by the case before could count as a change.
        FlushQVEMessageQueue();
        Mouse_Queue.read = Mouse_Queue.write = Mouse_Queue.count = 0;
        Mouse_State = MOUSE_STATE{};
        DOUBLE_CLICK = 0;
        Get_Mouse_Event();
        QVE_MESSAGE rec;
        InitQVEMessage(&rec);
        for (const PLAT_EVENT& ev : c.events) {
            // The events are posted, not handled here: GetQVEMessage itself has to fetch and
            // process them while it waits.
            PX_MSG m;
            ASSERT_TRUE(Translate_Event(&ev, &m));
            Post_PX_Message(&m);
        }
        EXPECT_EQ(GetQVEMessage(c.flags, &rec), c.result);
        if (c.flags == 0x2) {
            EXPECT_EQ(rec.x, 100);
            EXPECT_EQ(rec.y, 50);
            EXPECT_EQ(rec.left, 1);
        }
        if (c.flags == 0x4000) {
            EXPECT_EQ(rec.wheel, 1);
        }
    }
    msSetMouseWheelActivity(0);
    EXPECT_EQ(GetQVEMessage(0, nullptr), 0u);
}

TEST_F(MouseTest, GetQVEMessageKeysStayOrGo) {
    type_key('A', 0, 'a');
    QVE_MESSAGE rec;
    InitQVEMessage(&rec);
    // 0x10000 reports the key and leaves it, so hitkey still sees 97; 0x20000 takes it out, and
    // hitkey then answers -1. A key found adds 0x80000 to the flag.
    EXPECT_EQ(GetQVEMessage(0x10000, &rec), 0x90000u);
    EXPECT_EQ(rec.key, 97);
    EXPECT_EQ(hitkey(), 97);
    EXPECT_EQ(GetQVEMessage(0x20000, &rec), 0xA0000u);
    EXPECT_EQ(hitkey(), -1);
    type_key(0x25, PLAT_MOD_CTRL | PLAT_MOD_ALT);
    EXPECT_EQ(GetQVEMessage(0x120000, &rec), 0x1A0000u);
    // The shift binds tighter than the |, so this is (6 << 16) + 411 = 393627: the upper half
    // holds Ctrl and Alt, the lower half the key word. The extended field has the same upper half
    // over the virtual key 0x25.
    EXPECT_EQ(rec.key, 6 << 16 | 411);
    EXPECT_EQ(rec.extended, 6 << 16 | 0x25);
    // a menu-bar command
    MAIN_MENU_COMMAND = 6001;
    EXPECT_EQ(GetQVEMessage(0x20000000, &rec), 0x20000000u);
    MAIN_MENU_COMMAND = -1;
}

TEST_F(MouseTest, GetQVEMessageTimeOutEndsTheWait) {
    QVE_MESSAGE rec;
    InitQVEMessage(&rec);
    rec.timeout = 60;
    uint64_t t0 = plat_clock_ms();
    // 0x40000000 makes the call heed rec.timeout, in milliseconds. No key comes, so 0x10000 is
    // absent from the answer, which is the time-out flag plus 0x8000.
    EXPECT_EQ(GetQVEMessage(0x40000000 | 0x10000, &rec), 0x40008000u);
    EXPECT_GE(plat_clock_ms() - t0, 60u);
}

TEST_F(MouseTest, MouseRangeClampsAndTheStacksReportMisuse) {
    msStAx(10, 19);
    msStAy(5, 9);
    Mouse_State.x = 500;
    Mouse_State.y = 0;
    int x, y;
    msStat(&x, &y);
    EXPECT_EQ(x, 19);
    EXPECT_EQ(y, 5);

    testing::internal::CaptureStdout();
    // The two names work the other way round from a usual stack: Push_ takes a rectangle off and
    // Pop_ puts one on. So Push_ on the empty stack reports the underflow, and the twenty-first
    // Pop_ the overflow.
    EXPECT_EQ(Push_Mouse_Move_Restriction(), 1);
    Init_Mouse_Move_Restriction(0, 0, 99, 99);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Pop_Mouse_Move_Restriction(i, i, 50, 50), 0);
    EXPECT_EQ(Pop_Mouse_Move_Restriction(1, 1, 2, 2), 1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Push_Mouse_Move_Restriction: Stack Underflow"), std::string::npos);
    EXPECT_NE(out.find("Pop_Mouse_Move_Restriction: Stack Overflow"), std::string::npos);
    // the overflow changed nothing: the top is still (19, 19, 50, 50)
    Mouse_State.x = 0;
    msStat(&x, &y);
    EXPECT_EQ(x, 19);
    // With the mouse at 0, the x reported is the left edge of the rectangle in force: 19, then 18
    // with one taken off. msStat does not write the clamped value back; a stored 19 would lie
    // within 18 to 50 and stay 19.
    EXPECT_EQ(Push_Mouse_Move_Restriction(), 0);
    msStat(&x, &y);
    EXPECT_EQ(x, 18);
    for (int i = 0; i < 19; ++i) Push_Mouse_Move_Restriction();
    msStat(&x, &y);
    EXPECT_EQ(x, 0); // the base rectangle again
    msStAx(0, PXScreen.width - 1);
    msStAy(0, PXScreen.height - 1);
}

// When the stack is full, further saves are dropped and the older ones kept: of 0 to 24, the first
// position restored is 19, not 24.
TEST_F(MouseTest, PositionStackSavesTwentyAndRestoresNothingWhenEmpty) {
    for (int i = 0; i < 25; ++i) {
        M_XPOS = i;
        M_YPOS = 2 * i;
        Save_Mouse_Position();
    }
    int last = -1;
    int n = 0;
    while (Restore_Mouse_Position()) {
        if (n == 0) last = M_XPOS;
        ++n;
    }
    EXPECT_EQ(n, 20);
    EXPECT_EQ(last, 19);
    EXPECT_EQ(Restore_Mouse_Position(), 0);
}

TEST_F(MouseTest, SaveBlockIsTheSizeItReports) {
    int size = msBfSz();
    ASSERT_GE(size, 68);
    // The 16 bytes behind the reported size are a guard: if msSave wrote past msBfSz bytes, one of
    // them would no longer be 0xAB.
    std::vector<unsigned char> buf(size_t(size) + 16, 0xAB);
    msCond(1, 2, 3, 4);
    msSave(buf.data());
    for (size_t i = size_t(size); i < buf.size(); ++i) ASSERT_EQ(buf[i], 0xAB);
    MOUSE_BUTTON_COUNTER* left = nullptr;
    // The saved block begins with the address of the left button's counter. memcpy reads it
    // because a byte buffer cannot simply be read as a pointer.
    std::memcpy(&left, buf.data(), sizeof left);
    EXPECT_EQ(left, &Mouse_Counters[0]);
}

TEST_F(MouseTest, CrossFollowsShowAndHide) {
    pxGmd(8);
    CROSS_CURSOR_STATE saved;
    GetCrossCursorState(&saved);
    auto snapshot = [] {
        return std::vector<uint32_t>(PXScreen.bits, PXScreen.bits + PXScreen.stride * 100);
    };
    std::vector<uint32_t> before = snapshot();
    SetCrossCursorRectangle(0, 0, 99, 99);
    SetCrossCursorColor(0x20FFFFFF);
    Mouse_State.x = 40;
    Mouse_State.y = 30;
    SetCrossCursorActivity(1); // drawn at its last position, outside: nothing
    msShCu();
    EXPECT_NE(snapshot(), before);
    // The cross is a line through the mouse in each direction, so with the mouse at (40, 30) the
    // point (10, 30) lies on the horizontal one. The checks in row 10 below test the vertical one:
    // x 40 must have its picture back and x 60 be drawn.
    EXPECT_EQ(PXScreen.bits[30 * PXScreen.stride + 10], 0xFFFFFFu);
    // a poll at a new position moves it
    Mouse_State.x = 60;
    int x, y;
    msStat(&x, &y);
    EXPECT_EQ(PXScreen.bits[10 * PXScreen.stride + 40], before[10 * PXScreen.stride + 40]);
    EXPECT_EQ(PXScreen.bits[10 * PXScreen.stride + 60], 0xFFFFFFu);
    SetCrossCursorActivity(0);
    msHdCu();
    EXPECT_EQ(snapshot(), before);
    SetCrossCursorState(&saved);
}

TEST_F(MouseTest, WithoutInitialisationTheMouseAnswersZero) {
    msTerm();
    // The values start at 5 to show that the call writes zeros and does not just leave them alone.
    int x = 5, y = 5, w = 5;
    EXPECT_EQ(msStatScroll(&x, &y, &w), 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(msInit(), -1);
}

} // namespace

namespace {

// The hooks are plain functions without an argument, so they can count in globals alone; the test
// sets these to 0 first.
int g_always_calls = 0, g_signal_calls = 0;
void always_fn() { ++g_always_calls; }
void signal_fn() { ++g_signal_calls; }

TEST_F(MouseTest, PollsCallTheHooks) {
    g_always_calls = g_signal_calls = 0;
    int word = 0;
    Define_Call_Allways_Function(always_fn);
    Put_Signal_Response_to_Event_Loop(&word, signal_fn);
    Get_Mouse_Event(); // switch off: only the signal check, word 0
    EXPECT_EQ(g_always_calls, 0);
    EXPECT_EQ(g_signal_calls, 0);
    EXPECT_EQ(Activate_Call_Allways_Function(1), 1);
    EXPECT_EQ(Inquire_Call_Allways_Switch(), 1);
    word = 1;
    Get_Mouse_Event();
    UnGet_Mouse_Event();
    Get_Mouse_Event(); // an unget poll still runs the hooks
    // Two polls give two calls of each hook. The signal function runs again at the second poll
    // because word is still 1; polling does not clear it.
    EXPECT_EQ(g_always_calls, 2);
    EXPECT_EQ(g_signal_calls, 2);
    Activate_Call_Allways_Function(0);
    // The event loop keeps the address of word, a local variable. It has to be taken back before
    // the test returns, or later polls would read a dead stack slot.
    Put_Signal_Response_to_Event_Loop(nullptr, nullptr);
    Define_Call_Allways_Function(nullptr);
}

TEST_F(MouseTest, WaitForDoubleClick) {
    // the double-click press is waiting: at once
    mouse_button(PLAT_EV_DOUBLE_CLICK, PLAT_BUTTON_LEFT, 30, 30);
    EXPECT_EQ(Wait_For_DoubleClick(), 1);
    mouse_button(PLAT_EV_BUTTON_UP, PLAT_BUTTON_LEFT, 30, 30);
    // a first click, seen as the programs see it before they wait
    mouse_button(PLAT_EV_BUTTON_DOWN, PLAT_BUTTON_LEFT, 30, 30);
    mouse_button(PLAT_EV_BUTTON_UP, PLAT_BUTTON_LEFT, 30, 30);
    // Three polls take the release of the double click and then the plain press and release. The
    // press clears DOUBLE_CLICK, so the wait below starts as after a first single click.
    Get_Mouse_Event();
    Get_Mouse_Event();
    Get_Mouse_Event();
    ASSERT_EQ(DOUBLE_CLICK, 0);
    // nothing comes: the double-click time passes
    uint64_t t0 = plat_clock_ms();
    EXPECT_EQ(Wait_For_DoubleClick(), 0);
    EXPECT_GE(plat_clock_ms() - t0, 500u);
    // the mouse moves away: no double click
    PLAT_EVENT mv = plat_event(PLAT_EV_MOTION);
    mv.x = 40;
    mv.y = 30;
    PX_MSG m;
    Translate_Event(&mv, &m);
    // Posted beforehand, the move is met inside the wait, which gives up at once; M_XPOS shows
    // that the new position was taken over.
    Post_PX_Message(&m);
    EXPECT_EQ(Wait_For_DoubleClick(), 0);
    EXPECT_EQ(M_XPOS, 40);
}

TEST_F(MouseTest, FlushKeepsQueuedMouseEventsButNotKeys) {
    type_key('A', 0, 'a');
    mouse_button(PLAT_EV_BUTTON_DOWN, PLAT_BUTTON_LEFT, 3, 3);
    EXPECT_EQ(FlushQVEMessageQueue(), 0);
    EXPECT_EQ(hitkey(), -1);
    EXPECT_EQ(Mouse_Queue.count, 1);
    // The button was never released, yet the flush clears the held state while its press stays in
    // the queue.
    EXPECT_EQ(Mouse_State.buttons, 0);
}

TEST_F(MouseTest, ButtonCountersAndShapes) {
    mouse_button(PLAT_EV_BUTTON_DOWN, PLAT_BUTTON_MIDDLE, 11, 12);
    mouse_button(PLAT_EV_BUTTON_UP, PLAT_BUTTON_MIDDLE, 13, 14);
    int n, x, y;
    // The return value is the button state now, 0 after the release; the count and the place of
    // the press come back through the pointers. Reading clears the count, and a button number
    // without a counter, such as 7, gives 0.
    EXPECT_EQ(msGtPr(2, &n, &x, &y), 0);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(x, 11);
    EXPECT_EQ(msGtPr(2, &n, &x, &y), 0);
    EXPECT_EQ(n, 0); // read and cleared
    EXPECT_EQ(msGtRl(2, &n, &x, &y), 0);
    EXPECT_EQ(y, 14);
    EXPECT_EQ(msGtPr(7, &n, &x, &y), 0);
    EXPECT_EQ(n, 0);
    setMouseCursor(18);
    EXPECT_EQ(currentMouseCursor(), 18);
    unsigned short words[32] = {};
    msGrCu(0, 0, words);
    EXPECT_EQ(currentMouseCursor(), -1);
    msGrCu(0, 0, nullptr);
    EXPECT_EQ(currentMouseCursor(), -1);
    EXPECT_EQ(msVisi(-5), 0);
    EXPECT_EQ(msVisi(3), -1);
    int h, v;
    msRdCn(&h, &v);
    EXPECT_EQ(h, 8);
    EXPECT_EQ(msCond(1, 2, 3, 4), 4);
    // The answer is the width of the range, both ends included: 99 - 0 + 1 = 100.
    EXPECT_EQ(msStAx(0, 99), 100);
}

TEST_F(FrameStartTest, MouseMoveFollowsTheUserSetting) {
    start({{3, "400"}, {4, "300"}});
    struct Case {
        const char* setting; // null: missing
        bool moves;
    };
    // The setting "0" alone stops the movement here; a missing value, another number and text that
    // is no number all let the mouse move.
    const Case cases[] = {{nullptr, true}, {"0", false}, {"2", true}, {"x", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "missing");
        if (c.setting) reg("AutoMouseMoveMode", c.setting);
        else plat_reg_delete_value(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH", "AutoMouseMoveMode");
        // The mode is reset after the setting has changed, so that msStCu goes by the new value
        // and not by the mode of the case before.
        Reset_msStCu_Mode();
        Mouse_State.x = Mouse_State.y = 0;
        msStCu(20, 30);
        EXPECT_EQ(Mouse_State.x == 20 && Mouse_State.y == 30, c.moves);
        Mouse_State.x = 0;
        msStCu_forced(25, 35); // regardless of the mode
        EXPECT_EQ(Mouse_State.x, 25);
    }
    // The order counts: Set answers the old mode 1 and stores 0, the next call answers that 0, and
    // after it the mode reads 1 again.
    EXPECT_EQ(Set_msStCu_Mode(0), 1);
    EXPECT_EQ(Temporary_Forbidden_msStCu_Mode(), 0);
    EXPECT_EQ(Get_msStCu_Mode(), 1);
}

} // namespace
