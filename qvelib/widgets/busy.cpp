// Busy indicators and the busy scale, timed by the monotonic clock.
#include "qvebusy.h"

#include "qvemouse.h"
#include "screen_int.h"

#include "plat/clock.h"

#include <algorithm>
#include <cmath>

namespace {

// Shows running jobs as small buttons in which a dot circles, and the share done as one growing
// bar. A button passes through Draw_Busy, which fixes its centre, then Init_Busy, repeated
// Show_Busy calls and Exit_Busy. Show_Busy draws only when the step time has run out, so a work
// loop may call it freely. The bar and the step time are shared by the seven buttons, so two
// counted jobs at once would grow the same bar.
BUSY_BUTTON g_busy[7];
double g_interval = 0.2;
int g_step_ms = 200;

PX_COLOR g_scale_back = 0, g_light = 0, g_dark = 0, g_running = 0, g_done = 0, g_dot = 0,
         g_check = 0;

// The inner area of the bar, inside its edge lines; length is the number of columns already filled
// from x0.
struct Scale {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int length = 0;
} g_scale;

// Dot places relative to the button's centre, clockwise from the top, since y grows downwards.
const int k_dots[12][2] = {{0, -6}, {3, -5}, {5, -3}, {6, 0},  {5, 3},   {3, 5},
                           {0, 6},  {-3, 5}, {-5, 3}, {-6, 0}, {-5, -3}, {-3, -5}};
const unsigned char k_dot[5] = {0x70, 0xB8, 0xF8, 0xF8, 0x70};

// The check mark: a tick whose short arm falls to the bottom vertex and
// whose long arm rises to the right; layer 0 its body, layer 1 its outline.
struct CheckMark {
    unsigned char layer[2][32 * 4] = {};
    CheckMark() {
        const float pts[3][2] = {{2.5f, 18.5f}, {9.0f, 26.0f}, {29.0f, 3.5f}};
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                float d = 1e9f;
                for (int s = 0; s < 2; ++s) {
                    float ax = pts[s][0], ay = pts[s][1], bx = pts[s + 1][0], by = pts[s + 1][1];
                    float vx = bx - ax, vy = by - ay, wx = x - ax, wy = y - ay;
                    // The clamp keeps the nearest point on the stroke itself; without it the
                    // distance would be to the endless line and the strokes would run on past
                    // their ends.
                    float t = std::clamp((wx * vx + wy * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
                    float dx = wx - t * vx, dy = wy - t * vy;
                    d = std::min(d, std::sqrt(dx * dx + dy * dy));
                }
                int l = d <= 2.0f ? 0 : d <= 3.3f ? 1 : -1;
                // Four bytes make a row and the leftmost pixel is the highest bit: x = 10 sets
                // 0x20 in the second byte.
                if (l >= 0) layer[l][y * 4 + x / 8] |= uint8_t(0x80 >> (x % 8));
            }
    }
};
const CheckMark k_check;

bool valid(int i) { return i >= 0 && i < 7; }

// Keeps the caller's drawing state and collects the drawing in the buffer.
struct Keep {
    // The initializer runs before the constructor's body, so the state is copied before that body
    // changes it.
    PX_STATE saved = PXState;
    Keep() {
        msHdCu();
        pxBuff(-1);
        pxSBop(0);
        pxSFA(0);
    }
    ~Keep() {
        PXState = saved;
        msShCu();
    }
};

void box(PX_COLOR c, int x0, int y0, int x1, int y1) {
    pxFgc(c);
    pxRect(x0, y0, x1, y1);
}

void line(PX_COLOR c, int x0, int y0, int x1, int y1) {
    pxFgc(c);
    pxLine(x0, y0, x1, y1);
}

void dot(PX_COLOR c, int x, int y) {
    pxFgc(c);
    pxMask(x - 2, y - 2, x + 2, y + 2, k_dot, 1);
}

void edge(const BUSY_BUTTON& b, PX_COLOR top_left, PX_COLOR bottom_right) {
    int l = b.x - 10, t = b.y - 10, r = b.x + 10, u = b.y + 10;
    line(bottom_right, l, u, r, u);
    line(bottom_right, r, t, r, u);
    line(top_left, l, t, r, t);
    line(top_left, l, t, l, u);
}

int64_t now() { return int64_t(plat_clock_ms()); }

// The bar only grows: a smaller count than before, or a total of zero or less, changes nothing.
// With 100 columns, 25 of 50 gives length 50, and only the columns not yet filled are painted.
void grow_bar(int count, int total) {
    if (total <= 0) return;
    int width = g_scale.x1 - g_scale.x0 + 1;
    // The product is taken in 64 bits, as width times count can exceed an int.
    int len = int(int64_t(width) * count / total);
    len = std::min(len, width);
    if (len <= g_scale.length) return;
    box(g_done, g_scale.x0 + g_scale.length, g_scale.y0, g_scale.x0 + len - 1, g_scale.y1);
    g_scale.length = len;
}

} // namespace

const BUSY_BUTTON* Busy_Button(int index) { return valid(index) ? &g_busy[index] : nullptr; }

void Set_Busy_Button_TimeDelay(double seconds) { g_interval = seconds; }

void Set_Ignore_State_of_Busy_Button(int index, int flag) {
    if (valid(index)) g_busy[index].ignore = flag;
}

void Set_Busy_Button_Colours(PX_COLOR, PX_COLOR, PX_COLOR, PX_COLOR, PX_COLOR, PX_COLOR dot_colour,
                             PX_COLOR check) {
    g_scale_back = GetQVEColor(-1);
    g_light = GetQVEColor(-2);
    g_dark = GetQVEColor(-3);
    g_running = GetQVEColor(-4);
    g_done = GetQVEColor(-6);
    g_dot = dot_colour;
    g_check = check;
}

int Draw_Busy(int index, int x, int y) {
    if (!valid(index)) return 0;
    BUSY_BUTTON& b = g_busy[index];
    if (b.ignore) return b.ignore;
    // The caller gives the top-left corner but the centre is kept; the edge lies 10 pixels from
    // it, making a square of 21.
    b.x = x + 10;
    b.y = y + 10;
    b.state = 0;
    b.total = 0;
    b.reserved = 0;
    Keep keep;
    edge(b, g_light, g_dark);
    pxFlsh();
    return 0;
}

void Init_Busy(int index, int total) {
    if (!valid(index)) return;
    BUSY_BUTTON& b = g_busy[index];
    // A new delay takes effect here, not at once: 0.2 seconds become 200 ms.
    g_step_ms = int(g_interval * 1000);
    Keep keep;
    // The fill stops one pixel short of the edge, which therefore stays as Draw_Busy left it.
    box(g_running, b.x - 9, b.y - 9, b.x + 9, b.y + 9);
    b.total = total;
    b.state = 1;
    b.position = 0;
    b.ignore = 0;
    b.reserved = 0;
    g_scale.length = 0;
    b.next = int(now() + g_step_ms);
    pxFlsh();
    dot(g_done, b.x, b.y);
    dot(g_dot, b.x + k_dots[0][0], b.y + k_dots[0][1]);
    pxFlsh();
}

void Show_Busy(int index, int count) {
    if (!valid(index)) return;
    BUSY_BUTTON& b = g_busy[index];
    int64_t t = now();
    // The step time is kept in 32 bits: compare the difference.
    if (b.ignore || int32_t(uint32_t(t) - uint32_t(b.next)) < 0) return;
    Keep keep;
    pxFlsh();
    if (b.total) grow_bar(count, b.total);
    // The old dot is painted over in the running colour before position moves on; after place 11
    // comes place 0.
    dot(g_running, b.x + k_dots[b.position][0], b.y + k_dots[b.position][1]);
    b.position = (b.position + 1) % 12;
    dot(g_dot, b.x + k_dots[b.position][0], b.y + k_dots[b.position][1]);
    b.next = int(t + g_step_ms);
    pxFlsh();
}

void Exit_Busy(int index) {
    if (!valid(index)) return;
    BUSY_BUTTON& b = g_busy[index];
    if (b.ignore) return;
    Keep keep;
    box(g_done, b.x - 9, b.y - 9, b.x + 9, b.y + 9);
    edge(b, g_dark, g_light);
    pxFgc(g_check);
    // The mark is 32 pixels square and reaches beyond the button at the top and right.
    pxMask(b.x - 8, b.y - 19, b.x + 23, b.y + 12, k_check.layer[0], 4);
    pxFgc(g_dot);
    pxMask(b.x - 8, b.y - 19, b.x + 23, b.y + 12, k_check.layer[1], 4);
    if (b.total) box(g_scale_back, g_scale.x0, g_scale.y0, g_scale.x1, g_scale.y1);
    b.state = 2;
    pxFlsh();
}

void Init_Busy_Scale(int x0, int y0, int x1, int y1) {
    Keep keep;
    box(g_scale_back, x0, y0, x1, y1);
    line(g_dark, x0, y0, x1, y0);
    line(g_dark, x0, y0, x0, y1);
    line(g_light, x0, y1, x1, y1);
    line(g_light, x1, y0, x1, y1);
    g_scale = {x0 + 1, y0 + 1, x1 - 1, y1 - 1, 0};
    pxFlsh();
}

void Draw_Busy_Scale(int count, int total) {
    Keep keep;
    grow_bar(count, total);
    pxFlsh();
}

int Wait_Seconds(double seconds) {
    // Negative, infinite and NaN times become no wait at all.
    int64_t want = std::isfinite(seconds) && seconds > 0 ? int64_t(seconds * 1000) : 0;
    int64_t start = now(), passed = 0;
    // Sleeping in slices of at most 10 ms and reading the clock again keeps the wait tied to the
    // time really passed, which is also the result in milliseconds.
    while ((passed = now() - start) < want)
        plat_sleep_ms(unsigned(std::min<int64_t>(want - passed, 10)));
    return int(passed);
}
