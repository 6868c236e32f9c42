// Progress bars and the remembered screen box. A boxed bar and the screen
// box share one remembered rectangle on the window library's save stack,
// whose rectangles come back last in, first out: while the rectangle is
// taken, a further boxed bar is opened without its box, so that closing it
// can never pop a rectangle that belongs to someone else.
#include "qvetoolbusy.h"

#include "qvescreen.h"
#include "qvesheet.h"

#include "plat/clock.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int SLOTS = 6;
PROGRESS_BAR bars[SLOTS];

struct Colours {
    PX_COLOR dark, middle, light, lightest, bottom, black, highlight, empty;
};
Colours colours;

// The remembered box (one for the program).
struct Box {
    int x1, y1, x2, y2;
    bool taken;
    int owner; // the bar's slot, or -1 for Clear_Screen_Box
};
Box box{};

void pick_colours() {
    colours.dark = Nearest_Color_Index(32, 96, 192);
    colours.middle = Nearest_Color_Index(0, 127, 207);
    colours.light = Nearest_Color_Index(113, 175, 229);
    colours.lightest = Nearest_Color_Index(166, 202, 240);
    colours.bottom = Nearest_Color_Index(32, 64, 128);
    colours.black = Nearest_Color_Index(0, 0, 0);
    colours.highlight = Nearest_Color_Index(255, 251, 240);
    colours.empty = Nearest_Color_Index(235, 245, 225);
}

void fill(int x1, int y1, int x2, int y2, PX_COLOR c) {
    pxFgc(c);
    pxRect(x1, y1, x2, y2);
}
void line(int x1, int y1, int x2, int y2, PX_COLOR c) {
    pxFgc(c);
    pxLine(x1, y1, x2, y2);
}

bool take_box(int x1, int y1, int x2, int y2, int owner) {
    if (box.taken) return false;
    box = {x1, y1, x2, y2, true, owner};
    Save_Screen_Rectangle(x1, y1, x2, y2);
    fill(x1, y1, x2, y2, GetQVEColor(-1));
    return true;
}

PROGRESS_BAR* slot_in_use(int slot) {
    if (slot < 0 || slot >= SLOTS || !bars[slot].in_use) return nullptr;
    return &bars[slot];
}

} // namespace

int Create_Progress_Bar(int x, int y, int width, int save_screen) {
    int slot = 0;
    while (slot < SLOTS && bars[slot].in_use)
        ++slot;
    if (slot == SLOTS) return -1;
    PROGRESS_BAR& b = bars[slot];
    b = {1, x, y, std::max(width, 0), 0, 0, 0.0};
    int fg = 0;
    pxQFgc(&fg);
    if (save_screen && take_box(x - 10, y - 10, x + b.width + 20, y + 28, slot)) {
        b.boxed = 1;
        Draw_Prop_Sheet_Box(x - 10, y - 10, x + b.width + 10, y + 18);
    }
    pick_colours();
    fill(x, y, x + b.width, y + 7, colours.empty);
    line(x - 1, y - 1, x + b.width, y - 1, colours.black);
    line(x - 1, y - 1, x - 1, y + 7, colours.black);
    line(x, y + 8, x + b.width + 1, y + 8, colours.highlight);
    line(x + b.width + 1, y, x + b.width + 1, y + 7, colours.highlight);
    pxFgc(fg);
    pxFlsh();
    return slot;
}

void Set_Progress(int slot, double fraction) {
    PROGRESS_BAR* b = slot_in_use(slot);
    if (!b) return;
    // NaN and huge values must not reach the integer conversion.
    double want = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0) * b->width;
    int length = std::clamp(int(std::trunc(want)), 0, b->width);
    if (length == b->filled) return;
    int fg = 0;
    pxQFgc(&fg);
    const int x = b->x, y = b->y;
    if (length > b->filled) {
        const PX_COLOR rows[8] = {colours.dark,  colours.middle, colours.light, colours.lightest,
                                  colours.light, colours.middle, colours.dark,  colours.bottom};
        for (int r = 0; r < 8; ++r)
            line(x + b->filled, y + r, x + length, y + r, rows[r]);
    } else {
        fill(x + length, y, x + b->filled, y + 7, colours.empty);
    }
    // The end line marks the new end, whichever way the bar moved.
    line(x + length, y, x + length, y + 7, colours.black);
    b->filled = length;
    pxFgc(fg);
    pxFlsh();
    if (b->delay > 0) plat_sleep_ms(unsigned(std::lround(b->delay * 1000.0)));
}

void Set_Progress_Delay(int slot, double seconds) {
    if (PROGRESS_BAR* b = slot_in_use(slot)) b->delay = seconds > 0 ? seconds : 0.0;
}

void Remove_Progress_Bar(int slot) {
    PROGRESS_BAR* b = slot_in_use(slot);
    if (!b) return;
    if (b->boxed) {
        Restore_Screen_Box();
    } else {
        int fg = 0;
        pxQFgc(&fg);
        fill(b->x - 1, b->y - 1, b->x + b->width + 1, b->y + 8, GetQVEColor(-1));
        pxFgc(fg);
    }
    pxFlsh();
    *b = PROGRESS_BAR{};
}

int Open_Progress_Bar(int x, int y, int width, int boxed) {
    return Create_Progress_Bar(x, y, width, boxed);
}
void Set_Progress_Bar(int slot, double fraction) {
    Set_Progress(slot, fraction);
}
void Close_Progress_Bar(int slot) {
    Remove_Progress_Bar(slot);
}

const PROGRESS_BAR* Progress_Bar(int slot) {
    return slot < 0 || slot >= SLOTS ? nullptr : &bars[slot];
}

void Clear_Screen_Box(int x1, int y1, int x2, int y2) {
    int fg = 0;
    pxQFgc(&fg);
    // An older box goes back first; a bar that owned it is from then on
    // erased as an unboxed one.
    if (box.taken && box.owner >= 0) bars[box.owner].boxed = 0;
    Restore_Screen_Box();
    take_box(x1, y1, x2, y2, -1);
    pxFgc(fg);
    pxFlsh();
}

void Restore_Screen_Box() {
    if (!box.taken) return;
    Restore_Screen_Rectangle(box.x1, box.y1, box.x2, box.y2);
    box.taken = false;
    pxFlsh();
}
