// The mouse: the button messages of the window procedure that fill the
// mouse queue and the counters, the ms* functions in the manner of a DOS
// mouse driver, the cursor shapes, and the client event API on top
// (Get_Mouse_Event, Wait_For_DoubleClick, GetQVEMessage).
#include "frameint.h"
#include "qvereg.h"

#include "plat/clock.h"
#include "plat/events.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Window messages enter through Mouse_Message_Dispatch, which updates the live Mouse_State, the
// button counters and a ring of 64 events. msStatScroll takes one event at a time from that ring,
// poll_into_globals copies the answer into the M_* globals, and GetQVEMessage and
// Wait_For_DoubleClick loop over those globals until something they wait for turns up. msInit has
// to run first: until then the polling functions answer with zeros. Mouse_State and the ring hold
// positions with the scroll offset added, the button counters hold plain client positions. The
// pointer's look is worked out anew in Update_Mouse_Cursor from the show count, the visibility,
// the range and the shape.
int M_LEFT, M_RIGHT, M_MIDDLE, M_XPOS, M_YPOS, M_SCROLL, DOUBLE_CLICK;

MOUSE_BUTTON_COUNTER Mouse_Counters[3];
MOUSE_QUEUE Mouse_Queue;
MOUSE_STATE Mouse_State;
int Mouse_Initialised = 0;
// Wheel travel that has not yet made a full step; it carries the sign of its direction.
int Wheel_Remainder = 0;
int Wheel_Reporting = 0;
int Ctrl_Double_Click = 1;
int Waiting_For_Child = 0;

namespace {

// The state msSave copies: the three counter references first, as the
// programs' saved blocks expect.
struct MOUSE_BLOCK {
    MOUSE_BUTTON_COUNTER* left;
    MOUSE_BUTTON_COUNTER* middle;
    MOUSE_BUTTON_COUNTER* right;
    int buttons, x, y, scroll_x, scroll_y;
    int range_x0, range_x1, range_y0, range_y1;
    int cond[4];
    int spare;
};

// The upper ends are exclusive: a range set as 0 to 639 is held as 0 and 640, so tests use >= and
// clamping uses the end minus 1.
int g_range_x0 = 0, g_range_x1 = 0, g_range_y0 = 0, g_range_y1 = 0;
int g_cond[4] = {0, 0, 0, 0};
int g_visibility = 0;
// The cursor shows only while this is above 0. Hide and show calls nest through it, so it may well
// be negative.
int g_show_counter = 0; // 16 bits
int g_shape = 0;
bool g_cursor_saved = false;
int g_saved_cursor = PLAT_CURSOR_ARROW;
bool g_graphics_cursor = false;
unsigned short g_graphics_words[32];
// -1 means not yet read from the user's settings, 0 keeps msStCu from moving the pointer, other
// values let it.
int g_stcu_mode = -1;
int g_wheel_step = 100, g_wheel_divisor = 120;
bool g_wheel_init = false;
int g_shift_scroll = 0;
bool g_unget = false;
int g_swap = 0;
double g_config_value = 0.3;
// True once the left button was seen up; the next poll that sees it down may then set
// DOUBLE_CLICK.
bool g_latch_armed = true;
int g_dbl_mark = 0;
QVE_HOOK_FCT g_call_always = nullptr;
int g_call_always_on = 0;
int* g_signal_word = nullptr;
QVE_HOOK_FCT g_signal_fn = nullptr;
QVE_HOOK_FCT g_session_end_fn = nullptr;
QVE_SCREEN_CARE_FCT g_care_fn = nullptr;
void* g_care_param = nullptr;
int g_care_on = 0;
bool g_care_restart = false;
// Where the program last put the pointer, while the user has not moved it
// on (frame coordinates with the scroll offset, as Mouse_State).
bool g_placed = false;
int g_placed_x = 0, g_placed_y = 0;
// Where the mouse polling last drew the cross cursor.
int g_cross_x = -1, g_cross_y = -1;

struct Rect {
    int x0, y0, x1, y1;
};
// Entry 0 is the base rectangle and up to 20 more lie on it, hence 21 places; g_restrict_top is
// the index of the one in force, -1 before the first use.
Rect g_restrict[21];
int g_restrict_top = -1;
int g_positions[20][2];
int g_position_count = 0;

bool minimized() { return PXScreen.win && plat_window_minimized(PXScreen.win); }

// Brings the window up; true when the mouse functions may answer.
bool mouse_ready() {
    // Pumps messages as a side effect, so Mouse_State and the queue may change during the call;
    // callers read them only afterwards.
    DispatchPXMessage();
    return Mouse_Initialised && PXScreen.win;
}

void init_wheel() {
    if (g_wheel_init) return;
    g_wheel_step = 100;
    g_wheel_divisor = 120;
    Wheel_Remainder = 0;
    g_wheel_init = true;
}

int platform_shape(int shape) {
    switch (shape) {
    case 2: return PLAT_CURSOR_PLUS;
    case 6: return PLAT_CURSOR_WAIT;
    case 7: return PLAT_CURSOR_IBEAM;
    case 12: case 13: case 14: case 15: case 16: return PLAT_CURSOR_SIZE_ALL;
    case 18: return PLAT_CURSOR_FINGER;
    // Also reached with the shape -1 that msGrCu sets.
    default: return PLAT_CURSOR_ARROW;
    }
}

void set_platform_cursor(int c) {
    if (!PXScreen.win) return;
    if (!g_cursor_saved) {
        g_cursor_saved = true;
        g_saved_cursor = PLAT_CURSOR_ARROW;
    }
    plat_window_set_cursor(PXScreen.win, c);
}

// bit is the button's mask in Mouse_State.buttons (1 left, 2 right, 4 middle), counter its index
// in Mouse_Counters (0 left, 1 middle, 2 right); the two orders differ, so both are passed. The
// buttons are changed before the event is queued, so a queued event shows the state after the
// press or release.
void queue_press(int bit, int counter, int cx, int cy, int dbl, bool down) {
    g_placed = false;
    MOUSE_BUTTON_COUNTER& c = Mouse_Counters[counter];
    if (down) {
        Mouse_State.buttons |= uint16_t(bit);
        ++c.press_count;
        c.press_x = cx;
        c.press_y = cy;
    } else {
        Mouse_State.buttons &= uint16_t(~bit);
        ++c.release_count;
        c.release_x = cx;
        c.release_y = cy;
    }
    Mouse_State.x = cx + FrameGeo.scroll_x;
    Mouse_State.y = cy + FrameGeo.scroll_y;
    Mouse_Queue_Put(Mouse_State.buttons, Mouse_State.x, Mouse_State.y, dbl, 0);
}

void call_hooks() {
    if (g_call_always_on && g_call_always) g_call_always();
    // The function is called on each pass for as long as the word is non-zero; nothing here sets
    // it back.
    if (g_signal_fn && g_signal_word && *g_signal_word) g_signal_fn();
}

void poll_into_globals() {
    int x = 0, y = 0, wheel = 0;
    int b = msStatScroll(&x, &y, &wheel);
    // The globals hold the masked bit, not 0 or 1: a pressed middle button gives 4, a pressed
    // right one 2.
    M_MIDDLE = b & 4;
    M_LEFT = b & 1;
    M_RIGHT = b & 2;
    M_XPOS = x;
    M_YPOS = y;
    M_SCROLL = wheel;
    // DOUBLE_CLICK changes only on the poll where the left button goes from up to down, and keeps
    // its value through the hold and the release until the next press. Without the latch, later
    // polls during the hold could overwrite it with the mark of another event.
    if (!(b & 1)) {
        g_latch_armed = true;
    } else if (g_latch_armed) {
        g_latch_armed = false;
        DOUBLE_CLICK = g_dbl_mark;
    }
    // Swapped after the latch, so double clicks still follow the physical left button. M_LEFT is
    // then 0 or 2 and M_RIGHT 0 or 1.
    if (g_swap) {
        M_LEFT = b & 2;
        M_RIGHT = b & 1;
    }
}

void set_range_x(int low, int high) {
    g_range_x0 = low;
    g_range_x1 = high + 1;
}
void set_range_y(int low, int high) {
    g_range_y0 = low;
    g_range_y1 = high + 1;
}

} // namespace

// ---- window procedure: mouse messages ---------------------------------------

void Mouse_Queue_Put(int buttons, int x, int y, int dbl, int wheel) {
    MOUSE_QUEUE& q = Mouse_Queue;
    // When the ring is full the oldest event gives way, so the newest button state gets through.
    // Read and write are equal both when the ring is empty and when it is full; count tells the
    // two apart.
    if (q.count == 64) {
        q.read = (q.read + 1) % 64;
        --q.count;
    }
    q.ev[q.write] = MOUSE_EVENT{buttons, x, y, dbl, wheel, plat_clock_ms()};
    q.write = (q.write + 1) % 64;
    ++q.count;
}

int Mouse_Events_Waiting() { return Mouse_Queue.count; }

int Wheel_Divisor() {
    init_wheel();
    return g_wheel_divisor;
}

// Returns 0 for a message dealt with here and 1 for one that is not a mouse message. Wheel
// messages return early, as they leave the cursor's look alone.
int Mouse_Message_Dispatch(const PX_MSG* m) {
    int cx = m->x, cy = m->y;
    switch (m->type) {
    case PXM_LBUTTONDOWN:
        // Ctrl with the left button stands for a double click: down, up and a second down marked
        // as double are queued. The press count rises by 2 and the release count by 1, and the
        // button stays down until the real release arrives, which evens the counts.
        if (Ctrl_Double_Click && (m->mods & PLAT_MOD_CTRL)) {
            queue_press(1, 0, cx, cy, 0, true);
            queue_press(1, 0, cx, cy, 0, false);
            queue_press(1, 0, cx, cy, 1, true);
        } else {
            queue_press(1, 0, cx, cy, 0, true);
        }
        break;
    case PXM_LBUTTONDBLCLK: queue_press(1, 0, cx, cy, 1, true); break;
    case PXM_LBUTTONUP: queue_press(1, 0, cx, cy, 0, false); break;
    case PXM_RBUTTONDOWN: queue_press(2, 2, cx, cy, 0, true); break;
    case PXM_RBUTTONUP: queue_press(2, 2, cx, cy, 0, false); break;
    case PXM_MBUTTONDOWN: queue_press(4, 1, cx, cy, 0, true); break;
    case PXM_MBUTTONUP: queue_press(4, 1, cx, cy, 0, false); break;
    case PXM_MOUSEMOVE:
        Mouse_State.x = cx + FrameGeo.scroll_x;
        Mouse_State.y = cy + FrameGeo.scroll_y;
        // The window system reports a placing as a move to that point.
        if (Mouse_State.x != g_placed_x || Mouse_State.y != g_placed_y) g_placed = false;
        break;
    case PXM_MOUSELEAVE:
        // Where the pointer went, outside the client: the program sees it
        // leave rather than rest on the last point inside.
        Mouse_State.x = cx + FrameGeo.scroll_x;
        Mouse_State.y = cy + FrameGeo.scroll_y;
        g_placed = false;
        break;
    case PXM_MOUSEWHEEL: {
        g_placed = false;
        if (!Wheel_Reporting) return 0;
        int d = m->wheel;
        // Travel in the same direction adds up, a change of direction drops the rest. With a
        // divisor of 120, a turn of 50 gives no step and leaves 50; a further 80 makes 130, one
        // step with 10 left; then -60 starts afresh and leaves -60.
        if ((d >= 0) == (Wheel_Remainder >= 0) || Wheel_Remainder == 0) d += Wheel_Remainder;
        int div = Wheel_Divisor();
        int steps = d / div;
        Wheel_Remainder = d - steps * div;
        if (steps != 0)
            Mouse_Queue_Put(Mouse_State.buttons, Mouse_State.x, Mouse_State.y, 0, steps);
        return 0;
    }
    default:
        return 1;
    }
    Update_Mouse_Cursor();
    return 0;
}

void Update_Mouse_Cursor() {
    PLAT_WINDOW* win = PXScreen.win;
    if (!win) return;
    int px = 0, py = 0, b = 0;
    if (plat_pointer_state(win, &px, &py, &b)) {
        int cw = 0, ch = 0;
        plat_window_client_size(win, &cw, &ch);
        // Outside the client area the pointer is not this window's to shape, so it is left as it
        // is.
        if (px < 0 || py < 0 || px >= cw || py >= ch) return;
    }
    int c;
    if (Waiting_For_Child) {
        c = PLAT_CURSOR_WAIT;
    } else if (Frame_Active) {
        int x = Mouse_State.x, y = Mouse_State.y;
        CROSS_CURSOR_STATE cs;
        GetCrossCursorState(&cs);
        // Hidden when any one condition holds: visibility -1, a show count not above 0, a position
        // outside the range, or one inside the active cross cursor's rectangle. The position is
        // Mouse_State's, with the scroll offset, to match the range.
        bool hidden = g_visibility == -1 || g_show_counter <= 0 || x < g_range_x0 ||
                      x >= g_range_x1 || y < g_range_y0 || y >= g_range_y1 ||
                      (cs.active && x >= cs.x0 && x <= cs.x1 && y >= cs.y0 && y <= cs.y1);
        c = hidden ? PLAT_CURSOR_NONE : platform_shape(g_shape);
    } else {
        c = PLAT_CURSOR_ARROW;
    }
    set_platform_cursor(c);
}

void Restore_Saved_Cursor() {
    if (g_cursor_saved && PXScreen.win && Frame_Active && !minimized())
        plat_window_set_cursor(PXScreen.win, g_saved_cursor);
    // Cleared even when the cursor could not be set, so the next set_platform_cursor starts a new
    // saving.
    g_cursor_saved = false;
}

void Mouse_Range(int* x0, int* x1, int* y0, int* y1) {
    *x0 = g_range_x0;
    *x1 = g_range_x1;
    *y0 = g_range_y0;
    *y1 = g_range_y1;
}

void Mouse_Forget() {
    Mouse_Initialised = 0;
    g_visibility = 0;
    g_show_counter = 0;
    g_shape = 0;
}

// ---- mouse interface ---------------------------------------------------------

int msInit() {
    DispatchPXMessage();
    if (!PXScreen.win) return 0;
    Mouse_State = MOUSE_STATE{};
    std::memset(Mouse_Counters, 0, sizeof Mouse_Counters);
    g_range_x0 = 0;
    g_range_y0 = 0;
    g_range_x1 = PXScreen.width;
    g_range_y1 = PXScreen.height;
    std::memset(g_cond, 0, sizeof g_cond);
    g_visibility = 0;
    g_show_counter = 0;
    g_shape = 0;
    g_placed = false;
    Mouse_Initialised = 1;
    if (Frame_Active && !minimized()) {
        set_platform_cursor(PLAT_CURSOR_NONE);
        // The state was just zeroed, so this sets the position to the scroll offset, the point at
        // the client's top left corner: with scroll_x 100, x becomes 100.
        Mouse_State.x += FrameGeo.scroll_x - Mouse_State.scroll_x;
        Mouse_State.y += FrameGeo.scroll_y - Mouse_State.scroll_y;
        Mouse_State.scroll_x = FrameGeo.scroll_x;
        Mouse_State.scroll_y = FrameGeo.scroll_y;
    }
    // Every machine this system runs on has a pointer.
    return -1;
}

void msTerm() {
    if (Frame_Active && !minimized()) Restore_Saved_Cursor();
    Mouse_Forget();
}

// Takes at most one usable event per call, so a press and release that both happened between two
// polls are still seen one after the other. With no usable event the live state is the answer. The
// out pointers may be null.
int msStatScroll(int* x, int* y, int* wheel) {
    if (!mouse_ready()) {
        if (x) *x = 0;
        if (y) *y = 0;
        if (wheel) *wheel = 0;
        return 0;
    }
    Blit_Back_Buffer();
    int b = Mouse_State.buttons, px = Mouse_State.x, py = Mouse_State.y, w = 0;
    MOUSE_QUEUE& q = Mouse_Queue;
    if (q.count > 0) {
        // Cleared before the search, so that a queue holding only outdated events leaves no old
        // double click behind.
        g_dbl_mark = 0;
        uint64_t now = plat_clock_ms();
        while (q.count > 0) {
            MOUSE_EVENT e = q.ev[q.read];
            q.read = (q.read + 1) % 64;
            --q.count;
            if (now - e.time > 2000) continue; // too old to mean anything
            b = e.buttons;
            px = e.x;
            py = e.y;
            w = Wheel_Reporting ? e.wheel : 0;
            g_dbl_mark = e.double_click == 1;
            break;
        }
    }
    // Only the reported position is clamped; Mouse_State keeps the real one. The lower end is
    // applied last and so wins if the range is empty.
    px = std::max(g_range_x0, std::min(px, g_range_x1 - 1));
    py = std::max(g_range_y0, std::min(py, g_range_y1 - 1));
    CROSS_CURSOR_STATE cs;
    GetCrossCursorState(&cs);
    // The cross follows the mouse only while it is shown (msShCu/msHdCu).
    if (cs.active && g_show_counter > 0 && (px != g_cross_x || py != g_cross_y)) {
        // The old point is drawn again before the new one, and the new one is remembered, because
        // msHdCu draws at the remembered point once more when it hides the cross.
        Draw_Cross_Cursor(g_cross_x, g_cross_y);
        Draw_Cross_Cursor(px, py);
        g_cross_x = px;
        g_cross_y = py;
    }
    if (x) *x = px;
    if (y) *y = py;
    if (wheel) *wheel = w;
    return b;
}

int msStat(int* x, int* y) { return msStatScroll(x, y, nullptr); }

// Clears the live buttons only; events already queued keep the buttons they were recorded with.
int msResetStat() {
    Mouse_State.buttons = 0;
    return 0;
}

int Get_msStCu_Mode() { return g_stcu_mode; }
int Set_msStCu_Mode(int mode) {
    int prev = g_stcu_mode;
    g_stcu_mode = mode;
    return prev;
}
// Back to -1, so the next msStCu reads the user's setting again.
int Reset_msStCu_Mode() { return Set_msStCu_Mode(-1); }
int Temporary_Forbidden_msStCu_Mode() { return Set_msStCu_Mode(1); }

namespace {

void move_cursor(int x, int y) {
    if (!mouse_ready()) return;
    Blit_Back_Buffer();
    Mouse_State.x = x;
    Mouse_State.y = y;
    // The placing is recorded before the pointer is warped, so the move the warp causes finds
    // matching values and g_placed stays true.
    g_placed = true;
    g_placed_x = x;
    g_placed_y = y;
    const FRAME_GEOMETRY& g = FrameGeo;
    // Mouse_State takes any point, but the real pointer is warped only to one visible in the
    // client. Warping needs client coordinates: with scroll_x 100, x 250 goes to 150.
    if (!minimized() && Frame_Active && x >= g.scroll_x && x < g.scroll_x + g.client_w &&
        y >= g.scroll_y && y < g.scroll_y + g.client_h) {
        plat_window_warp_pointer(PXScreen.win, x - g.scroll_x, y - g.scroll_y);
        Update_Mouse_Cursor();
    }
}

} // namespace

void msStCu(int x, int y) {
    if (g_stcu_mode == -1) {
        char buf[32];
        int v = 0;
        // Set before the lookup, so a missing or unreadable setting leaves moving switched on, and
        // the lookup is not repeated on each call.
        g_stcu_mode = 1;
        if (QVEGetUserString("AutoMouseMoveMode", buf, sizeof buf) &&
            std::sscanf(buf, " %d", &v) == 1)
            g_stcu_mode = v;
    }
    if (g_stcu_mode == 0) return;
    move_cursor(x, y);
}

void msStCu_forced(int x, int y) { move_cursor(x, y); }

int Mouse_Rests_Where_Placed() { return g_placed ? 1 : 0; }

namespace {
// Callers number the buttons left, right, middle; the counters lie left, middle, right. Other
// numbers give -1, which read_counter answers with zeros.
int button_counter(int button) {
    switch (button) {
    case 0: return 0;
    case 1: return 2;
    case 2: return 1;
    default: return -1;
    }
}
int read_counter(int button, int* count, int* x, int* y, bool press) {
    int k = button_counter(button);
    // Zeroed first, so a call that fails still leaves defined values.
    if (count) *count = 0;
    if (x) *x = 0;
    if (y) *y = 0;
    if (k < 0 || !mouse_ready()) return 0;
    MOUSE_BUTTON_COUNTER& c = Mouse_Counters[k];
    if (press) {
        if (count) *count = c.press_count;
        if (x) *x = c.press_x;
        if (y) *y = c.press_y;
        // Reading uses the count up, even if the caller passed no place for it; the position of
        // the last press stays. The returned buttons are the live ones, not those at the time of
        // the press.
        c.press_count = 0;
    } else {
        if (count) *count = c.release_count;
        if (x) *x = c.release_x;
        if (y) *y = c.release_y;
        c.release_count = 0;
    }
    return Mouse_State.buttons;
}
} // namespace

int msGtPr(int button, int* count, int* x, int* y) { return read_counter(button, count, x, y, true); }
int msGtRl(int button, int* count, int* x, int* y) { return read_counter(button, count, x, y, false); }

// high is the last allowed position; the result is the exclusive end. While the window is
// minimized the range stays unchanged, though the result is the same.
int msStAx(int low, int high) {
    if (!minimized()) set_range_x(low, high);
    return high + 1;
}
int msStAy(int low, int high) {
    if (!minimized()) set_range_y(low, high);
    return high + 1;
}

void msRdCn(int* h, int* v) {
    if (h) *h = 8;
    if (v) *v = 8;
}

int msCond(int x0, int y0, int x1, int y1) {
    g_cond[0] = x0;
    g_cond[1] = y0;
    g_cond[2] = x1;
    g_cond[3] = y1;
    return y1;
}

// Only the sign of v counts. -1 hides the cursor whatever the show count says, while 0 and 1 both
// leave it to the count. Returns the previous value, so a caller can put it back.
int msVisi(int v) {
    int prev = g_visibility;
    g_visibility = v > 0 ? 1 : (v == 0 ? 0 : -1);
    Update_Mouse_Cursor();
    return prev;
}

// words must point to at least 32 values, as the whole block is copied. The first two arguments
// are not used.
void msGrCu(int, int, const unsigned short* words) {
    if (!words) return;
    // The display offers its own shapes only: the cursor made from the
    // masks is kept, and the arrow stands for it.
    std::memcpy(g_graphics_words, words, sizeof g_graphics_words);
    g_graphics_cursor = true;
    g_shape = -1;
    if (!minimized()) Update_Mouse_Cursor();
}

void setMouseCursor(int number) {
    if (number == g_shape) return;
    g_shape = number;
    if (!minimized()) Update_Mouse_Cursor();
}

int currentMouseCursor() { return g_shape; }

int msBfSz() { return int(sizeof(MOUSE_BLOCK)); }

// buffer must hold at least msBfSz() bytes. The block keeps the addresses of the counters, not
// their values, so counts read through a saved block are the current ones. The copy by memcpy asks
// no alignment of the buffer.
void msSave(void* buffer) {
    if (!buffer) return;
    MOUSE_BLOCK b{};
    b.left = &Mouse_Counters[0];
    b.middle = &Mouse_Counters[1];
    b.right = &Mouse_Counters[2];
    b.buttons = Mouse_State.buttons;
    b.x = Mouse_State.x;
    b.y = Mouse_State.y;
    b.scroll_x = Mouse_State.scroll_x;
    b.scroll_y = Mouse_State.scroll_y;
    b.range_x0 = g_range_x0;
    b.range_x1 = g_range_x1;
    b.range_y0 = g_range_y0;
    b.range_y1 = g_range_y1;
    std::memcpy(b.cond, g_cond, sizeof g_cond);
    std::memcpy(buffer, &b, sizeof b);
}

void msStor() {}
void msTxCu() {}
void msLpOn() {}
void msLpOf() {}
void msStRt() {}
void msThrH() {}

int msShCu() {
    g_show_counter = int16_t(g_show_counter + 1);
    // Only the step from 0 to 1 makes anything appear. After two msHdCu from 1 the count is -1,
    // and it takes two msShCu to show the cursor again.
    if (g_show_counter == 1 && !minimized()) {
        Update_Mouse_Cursor();
        CROSS_CURSOR_STATE cs;
        GetCrossCursorState(&cs);
        if (cs.active) {
            // Clamped as in msStatScroll, so the cross appears at the point a poll would report.
            int x = std::max(g_range_x0, std::min(Mouse_State.x, g_range_x1 - 1));
            int y = std::max(g_range_y0, std::min(Mouse_State.y, g_range_y1 - 1));
            Draw_Cross_Cursor(x, y);
            g_cross_x = x;
            g_cross_y = y;
        }
    }
    return g_show_counter;
}

int msHdCu() {
    g_show_counter = int16_t(g_show_counter - 1);
    // Only the step from 1 to 0 hides; below that the cursor is hidden already. The cross is drawn
    // over at its remembered point, since the mouse may have moved on since.
    if (g_show_counter == 0) {
        if (!minimized()) Update_Mouse_Cursor();
        CROSS_CURSOR_STATE cs;
        GetCrossCursorState(&cs);
        if (cs.active && !minimized()) Draw_Cross_Cursor(g_cross_x, g_cross_y);
    }
    return g_show_counter;
}

int Get_Mouse_Cursor_Counters() {
    // The show count goes into the low 16 bits and the visibility into the high 16: count 1 with
    // visibility -1 gives 0xFFFF0001. The unsigned casts keep a negative count from spilling into
    // the upper half.
    return int(uint32_t(uint16_t(g_show_counter)) | uint32_t(uint16_t(g_visibility)) << 16);
}

void Set_Mouse_Cursor_Counters(int word) {
    // The casts to int16_t bring the signs back, so 0xFFFF is -1 again.
    g_show_counter = int16_t(uint32_t(word) & 0xFFFF);
    g_visibility = int16_t(uint32_t(word) >> 16);
    if (PXScreen.win && !minimized()) Update_Mouse_Cursor();
}

// ---- wheel and options ----------------------------------------------------------

int msGetMouseWheelDelta() {
    init_wheel();
    return g_wheel_step;
}

// Sets how much travel makes a step and returns the previous value; 0 or less restores the
// default.
int msSetMouseWheelDelta(int n) {
    init_wheel();
    int prev = g_wheel_step;
    if (n <= 0) {
        g_wheel_step = 100;
        g_wheel_divisor = 120;
    } else {
        g_wheel_step = n;
        // The divisor is 1.2 times n, rounded: 100 gives 120, and 33 gives (396 + 5) / 10 = 40.
        // The long long keeps a large n from overflowing in the product, and the lower bound of 1
        // protects the division in the wheel message.
        g_wheel_divisor = std::max(1, int((12LL * n + 5) / 10));
    }
    return prev;
}

int msResetMouseWheel() {
    init_wheel();
    Wheel_Remainder = 0;
    return 0;
}

int msGetMouseWheelActivity() { return Wheel_Reporting; }
int msSetMouseWheelActivity(int on) {
    int prev = Wheel_Reporting;
    Wheel_Reporting = on ? 1 : 0;
    return prev;
}
int msGetMouseCntrlLeftDblClickActivity() { return Ctrl_Double_Click; }
int msSetMouseCntrlLeftDblClickActivity(int on) {
    int prev = Ctrl_Double_Click;
    Ctrl_Double_Click = on ? 1 : 0;
    return prev;
}
int msGetMouseShiftLeftScrollActivity() { return g_shift_scroll; }
int msSetMouseShiftLeftScrollActivity(int on) {
    int prev = g_shift_scroll;
    g_shift_scroll = on ? 1 : 0;
    return prev;
}
int Reset_MouseWheel() { return msResetMouseWheel(); }
int Get_MouseWheel_Delta() { return msGetMouseWheelDelta(); }
int Set_MouseWheel_Delta(int n) { return msSetMouseWheelDelta(n); }
int Get_MouseWheel_Activity() { return msGetMouseWheelActivity(); }
int Set_MouseWheel_Activity(int on) { return msSetMouseWheelActivity(on); }

// ---- client event API ----------------------------------------------------------

int Get_Mouse_Event() {
    call_hooks();
    // An event put back is served by leaving the globals as the last poll set them. It is a single
    // flag, so putting back twice still gives one repeat.
    if (g_unget) {
        g_unget = false;
        return 1;
    }
    poll_into_globals();
    return g_swap ? g_swap : 0;
}

void UnGet_Mouse_Event() { g_unget = true; }

// Call it after a poll has seen the first press: M_XPOS and M_YPOS at entry are the point from
// which movement is measured. It gives up after 500 ms or once the mouse is more than 3 pixels
// away on either axis.
int Wait_For_DoubleClick() {
    const uint64_t limit = 500; // the double-click time of the display
    uint64_t start = plat_clock_ms();
    int sx = M_XPOS, sy = M_YPOS;
    for (;;) {
        call_hooks();
        if (g_unget) {
            g_unget = false;
        } else {
            poll_into_globals();
        }
        if (DOUBLE_CLICK) return DOUBLE_CLICK;
        uint64_t now = plat_clock_ms();
        if (now - start >= limit || std::abs(M_XPOS - sx) > 3 || std::abs(M_YPOS - sy) > 3)
            return DOUBLE_CLICK;
        // Sleeps only with an empty queue, since each poll takes one event and others may be
        // waiting. The time left is at least 1 here, because the limit was checked just before.
        if (Mouse_Queue.count == 0 && Wait_PX_Message(int(limit - (now - start))) < 0)
            return DOUBLE_CLICK;
    }
}

int Config_Mouse_Event(double value, int swap) {
    g_config_value = value;
    // The swap takes effect at the next poll and only in the M_* globals; msStat and the counters
    // go on reporting the physical buttons.
    g_swap = swap != 0 ? 1 : 0;
    return g_swap;
}

QVE_HOOK_FCT Define_Call_Allways_Function(QVE_HOOK_FCT fn) {
    g_call_always = fn;
    return fn;
}
int Activate_Call_Allways_Function(int on) {
    g_call_always_on = on;
    return on;
}
int Inquire_Call_Allways_Switch() { return g_call_always_on; }
// The address is kept and read on later passes, so the word must live as long as it is registered.
// A null word or function switches the response off.
QVE_HOOK_FCT Put_Signal_Response_to_Event_Loop(int* word, QVE_HOOK_FCT fn) {
    g_signal_word = word;
    g_signal_fn = fn;
    return fn;
}
QVE_HOOK_FCT Put_Session_End_Response(QVE_HOOK_FCT fn) {
    g_session_end_fn = fn;
    return fn;
}
QVE_HOOK_FCT Session_End_Response() { return g_session_end_fn; }
void* Define_Screen_Care_Function(QVE_SCREEN_CARE_FCT fn, void* parameter) {
    g_care_fn = fn;
    g_care_param = parameter;
    return parameter;
}
int Activate_Screen_Care_Function(int on) {
    g_care_on = on;
    return on;
}
void Reset_Screen_Care_Intervall() { g_care_restart = true; }

// Fills the record with the present state, which becomes the baseline for the change and move
// flags of GetQVEMessage.
QVE_MESSAGE* InitQVEMessage(QVE_MESSAGE* r) {
    if (!r) return nullptr;
    r->left = M_LEFT;
    r->right = M_RIGHT;
    r->middle = M_MIDDLE;
    r->x = M_XPOS;
    r->y = M_YPOS;
    r->double_click = DOUBLE_CLICK;
    r->wheel = M_SCROLL;
    r->key = -1;
    r->timeout = 0;
    r->extended = 0;
    return r;
}

// Waits until at least one condition in flags holds and returns those that do. The record is input
// as well: its buttons and position are what changes are measured against, and its timeout is the
// limit in milliseconds, a negative one counting as 0.
unsigned GetQVEMessage(unsigned flags, QVE_MESSAGE* record) {
    if (flags == 0) return 0;
    Get_Mouse_Event();
    QVE_MESSAGE local;
    // Without a record the baseline is taken after the poll above, so changes count from now on,
    // and the timeout is 0: with QVE_TIMEOUT the call then returns on its first pass.
    QVE_MESSAGE* r = record ? record : InitQVEMessage(&local);
    bool timed = flags & QVE_TIMEOUT;
    uint64_t start = plat_clock_ms();
    uint64_t limit = timed ? uint64_t(std::max(r->timeout, 0)) : 0;
    unsigned result = 0;
    for (;;) {
        uint64_t now = plat_clock_ms();
        // The result is rebuilt on each pass, and conditions that hold when the time runs out are
        // reported together with the timeout.
        result = (timed && now - start >= limit) ? unsigned(QVE_TIMEOUT) : 0u;
        if ((flags & QVE_LEFT_UP) && !M_LEFT) result |= QVE_LEFT_UP;
        if ((flags & QVE_LEFT_DOWN) && M_LEFT) result |= QVE_LEFT_DOWN;
        if ((flags & QVE_RIGHT_UP) && !M_RIGHT) result |= QVE_RIGHT_UP;
        if ((flags & QVE_RIGHT_DOWN) && M_RIGHT) result |= QVE_RIGHT_DOWN;
        if ((flags & QVE_MIDDLE_UP) && !M_MIDDLE) result |= QVE_MIDDLE_UP;
        if ((flags & QVE_MIDDLE_DOWN) && M_MIDDLE) result |= QVE_MIDDLE_DOWN;
        if ((flags & QVE_DOUBLE_CLICK) && DOUBLE_CLICK) result |= QVE_DOUBLE_CLICK;
        if ((flags & QVE_MOVE) && (M_XPOS != r->x || M_YPOS != r->y)) result |= QVE_MOVE;
        if ((flags & QVE_LEFT_CHANGE) && M_LEFT != r->left) result |= QVE_LEFT_CHANGE;
        if ((flags & QVE_RIGHT_CHANGE) && M_RIGHT != r->right) result |= QVE_RIGHT_CHANGE;
        if ((flags & QVE_MIDDLE_CHANGE) && M_MIDDLE != r->middle) result |= QVE_MIDDLE_CHANGE;
        if ((flags & QVE_WHEEL) && M_SCROLL) result |= QVE_WHEEL;
        // Done before keys and menu commands are looked at, so this line marks only what was found
        // above it, a timeout included.
        if (result) result |= QVE_MOUSE;
        if (flags & (QVE_KEY | QVE_KEY_REMOVE)) {
            if (flags & QVE_EXTENDED_KEYS) {
                int vk = 0, mask = 0;
                // Looks at the key first and takes it only with QVE_KEY_REMOVE; otherwise the same
                // key will answer the next call too.
                int k = hitExtendedKey(&vk, &mask);
                if (k >= 0) {
                    if (flags & QVE_KEY_REMOVE) {
                        getExtendedKey(&vk, &mask);
                        result |= 0x1A0000;
                    } else {
                        result |= 0x190000;
                    }
                    r->key = k;
                    // The low 12 bits of mask go to bits 16 to 27 and the low 12 bits of vk to
                    // bits 0 to 11: mask 3 with vk 0x70 gives 0x30070.
                    r->extended = ((mask << 16) & 0x0FFF0000) | (vk & 0xFFF);
                }
            } else {
                int k = hitkey();
                if (k >= 0) {
                    r->key = k;
                    r->extended = 0;
                    if (flags & QVE_KEY_REMOVE) {
                        getkey();
                        result |= 0xA0000;
                    } else {
                        result |= 0x90000;
                    }
                }
            }
        }
        if ((flags & QVE_MENU_COMMAND) && MAIN_MENU_COMMAND > 0) result |= QVE_MENU_COMMAND;
        if (result) break;
        // Shows what has been drawn so far before the wait may block.
        Blit_Back_Buffer();
        int wait = -1;
        if (timed) {
            uint64_t used = plat_clock_ms() - start;
            // Worked out anew on each pass, so messages of no interest do not lengthen the wait:
            // with a limit of 200 and 150 used, 50 remain. The comparison comes first because the
            // unsigned difference would wrap once the limit is passed.
            wait = used >= limit ? 0 : int(limit - used);
        }
        // Each poll takes one event, so with more in the queue it must not sleep.
        int w = Mouse_Queue.count > 0 ? 1 : Wait_PX_Message(wait);
        if (w < 0) {
            result = QVE_LOOP_ENDED;
            break;
        }
        Get_Mouse_Event();
    }
    // The new state becomes the baseline of the next call with the same record. The timeout stays
    // as the caller set it, and key and extended change only when a key was found.
    if (record) {
        record->left = M_LEFT;
        record->right = M_RIGHT;
        record->middle = M_MIDDLE;
        record->x = M_XPOS;
        record->y = M_YPOS;
        record->wheel = M_SCROLL;
        record->double_click = DOUBLE_CLICK;
    }
    return result;
}

int FlushQVEMessageQueue() {
    // Pumping comes first, so that input still waiting with the window system is taken in before
    // buttons and keys are cleared.
    DispatchPXMessage();
    g_unget = false;
    g_latch_armed = true;
    msResetStat();
    clearkeybuffer();
    return 0;
}

// ---- restriction and position stacks ----------------------------------------------

void Init_Mouse_Move_Restriction(int x0, int y0, int x1, int y1) {
    g_restrict_top = 0;
    g_restrict[0] = Rect{x0, y0, x1, y1};
    msStAx(x0, x1);
    msStAy(y0, y1);
}

// Adds a level: the rectangle goes on top of the stack and becomes the range, and
// Push_Mouse_Move_Restriction takes it off again. Without a base the whole screen is put in as
// entry 0 first. Returns 1 and leaves the range alone when all 20 levels are used.
int Pop_Mouse_Move_Restriction(int x0, int y0, int x1, int y1) {
    if (g_restrict_top < 0) {
        std::printf("Pop_Mouse_Move_Restriction: Stack nicht initialisiert\n");
        Init_Mouse_Move_Restriction(0, 0, PXScreen.width - 1, PXScreen.height - 1);
    }
    if (g_restrict_top >= 20) {
        std::printf("Pop_Mouse_Move_Restriction: Stack Overflow\n");
        return 1;
    }
    g_restrict[++g_restrict_top] = Rect{x0, y0, x1, y1};
    msStAx(x0, x1);
    msStAy(y0, y1);
    return 0;
}

int Push_Mouse_Move_Restriction() {
    // Entry 0 cannot be taken off, so there is a rectangle to return to after each successful
    // call.
    if (g_restrict_top <= 0) {
        std::printf("Push_Mouse_Move_Restriction: Stack Underflow\n");
        return 1;
    }
    // The rectangle below the removed one comes back into force: base 0 to 639, then 10 to 50
    // added, then this call, gives 0 to 639 again.
    --g_restrict_top;
    const Rect& r = g_restrict[g_restrict_top];
    msStAx(r.x0, r.x1);
    msStAy(r.y0, r.y1);
    return 0;
}

void Init_Mouse_Position(int x, int y) {
    g_positions[0][0] = x;
    g_positions[0][1] = y;
    // Any positions saved before are dropped; the given one becomes the lowest entry and can
    // itself be restored.
    g_position_count = 1;
    msStCu(x, y);
}

void Save_Mouse_Position() {
    // With 20 positions held, a further one is silently not saved, so the matching restore returns
    // an earlier position.
    if (g_position_count >= 20) return;
    // Saves the position of the last poll, already clamped to the range, not the live one.
    g_positions[g_position_count][0] = M_XPOS;
    g_positions[g_position_count][1] = M_YPOS;
    ++g_position_count;
}

int Restore_Mouse_Position() {
    if (g_position_count <= 0) return 0;
    --g_position_count;
    // The globals are set directly, so they show the restored position without a poll, even when
    // msStCu is switched off. Returns 0 with nothing changed when no position is held.
    M_XPOS = g_positions[g_position_count][0];
    M_YPOS = g_positions[g_position_count][1];
    msStCu(M_XPOS, M_YPOS);
    return 1;
}
