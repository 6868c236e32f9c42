// Screen utilities the tools share: the zoom rectangle, the rubber-band
// rectangle, the pick test of line segments, the picture sheet and the
// question asked when a key was typed.
#include "qvetoolbusy.h"

#include "qvekeys.h"
#include "qvemouse.h"
#include "qvesheet.h"

#include "plat/clock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <cstdlib>
#include <vector>

namespace {

int zoom_steps = 10;
int zoom_delay_ms = 15;
int pick_tolerance = 3;

// Each line starts where the last one ended. Both callers below draw every frame twice under
// pxSBop(3), the second time to take it off again, so both calls need the same corners.
void frame(int x1, int y1, int x2, int y2) {
    pxLine(x1, y1, x2, y1);
    pxLine(x2, y1, x2, y2);
    pxLine(x2, y2, x1, y2);
    pxLine(x1, y2, x1, y1);
}

// The OK button's picture: 32 x 21 pixels, one bit each, the letters OK.
unsigned char ok_bits[21 * 4];
RASTER_PICTURE ok_picture() {
    static const char* rows[13] = {
        "  #######    ###     ###  ", " ##     ##   ###    ###   ", "##       ##  ###   ###    ",
        "##       ##  ###  ###     ", "##       ##  ### ###      ", "##       ##  ######       ",
        "##       ##  #######      ", "##       ##  ###  ###     ", "##       ##  ###   ###    ",
        "##       ##  ###    ###   ", "##       ##  ###     ###  ", " ##     ##   ###      ### ",
        "  #######    ###       ###",
    };
    std::fill(std::begin(ok_bits), std::end(ok_bits), 0);
    for (int r = 0; r < 13; ++r)
        for (int c = 0; rows[r][c]; ++c)
            if (rows[r][c] == '#') {
                // The letters are 26 columns by 13 rows, so starting at 3 and 4 centres them in 32
                // x 21.
                int x = 3 + c, y = 4 + r;
                // Four bytes a row, leftmost pixel in the top bit: r = 0, c = 2 gives x = 5, y =
                // 4, so byte 16 gets 0x04.
                ok_bits[y * 4 + x / 8] |= uint8_t(0x80 >> (x % 8));
            }
    return RASTER_PICTURE{32, 21, 4, ok_bits};
}

} // namespace

// A negative step count restores both defaults and ignores delay_ms; zero steps still shows one
// frame, at the start rectangle.
void Set_Zoom_Animation(int steps, int delay_ms) {
    if (steps < 0) {
        zoom_steps = 10;
        zoom_delay_ms = 15;
    } else {
        zoom_steps = steps;
        zoom_delay_ms = std::max(delay_ms, 0);
    }
}

void Animate_Zoom(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    int fg = 0, op = 0;
    pxQFgc(&fg);
    pxQBop(&op);
    pxFgc(100);
    pxSBop(3);
    for (int i = 0; i <= zoom_steps; ++i) {
        // Dividing by one more than the step count keeps zero steps from dividing by zero and
        // stops short of the target: with 10 steps, an edge going from 0 to 100 ends at 90.
        double t = double(i) / double(zoom_steps + 1);
        auto at = [t](int a, int b) { return int(std::trunc(a + t * (b - a))); };
        int a = at(x1, x3), b = at(y1, y3), c = at(x2, x4), d = at(y2, y4);
        frame(a, b, c, d);
        pxFlsh();
        if (zoom_delay_ms > 0) plat_sleep_ms(unsigned(zoom_delay_ms));
        frame(a, b, c, d);
    }
    // The loop flushes before it erases, so the last erasure is still waiting here.
    pxFlsh();
    pxFgc(fg);
    pxSBop(0);
}

// The corner x, y stays fixed while button bit 1 is held. If it is already up on entry, the
// current mouse position is returned at once.
void Drag_Rubber_Rectangle(int x, int y, int* out_x, int* out_y) {
    int mx = 0, my = 0;
    int buttons = msStat(&mx, &my);
    int fg = 0;
    pxQFgc(&fg);
    pxFgc(2);
    msVisi(-1);
    pxSBop(3);
    frame(x, y, mx, my);
    pxFlsh();
    while (buttons & 1) {
        plat_sleep_ms(10);
        int nx = 0, ny = 0;
        buttons = msStat(&nx, &ny);
        // A resting mouse causes no redraw; the loop condition still sees the release.
        if (nx == mx && ny == my) continue;
        frame(x, y, mx, my);
        mx = nx;
        my = ny;
        frame(x, y, mx, my);
        pxFlsh();
    }
    frame(x, y, mx, my);
    pxFlsh();
    pxSBop(0);
    pxFgc(fg);
    msVisi(0);
    if (out_x) *out_x = mx;
    if (out_y) *out_y = my;
}

void Set_Pick_Tolerance(int pixels) {
    pick_tolerance = pixels;
}
int Get_Pick_Tolerance() {
    return pick_tolerance;
}

// The box test, widened by the tolerance, keeps points beyond the ends from matching the endless
// line through the segment.
int Point_Near_Segment(int x1, int y1, int x2, int y2, int px, int py) {
    const int g = pick_tolerance;
    if (px < std::min(x1, x2) - g || px > std::max(x1, x2) + g || py < std::min(y1, y2) - g ||
        py > std::max(y1, y2) + g)
        return 0;
    const double dx = double(x2) - x1, dy = double(y2) - y1;
    const double length = std::sqrt(dx * dx + dy * dy);
    // A segment without length is never hit, and the division below stays defined.
    if (length == 0) return 0;
    // Cross product over length is the distance to the line: (0,0)-(30,40) and point (15,24) give
    // 120 / 50 = 2.4, a hit at tolerance 3.
    return std::fabs(dx * (py - y1) - dy * (px - x1)) / length <= g ? 1 : 0;
}

void Reset_Sheet_Button(int button, int coloured, const char* comment) {
    Reset_Button_Frame(button);
    Change_Action_State_PS(button, 0);
    if (coloured) Snap_Colored_Layout_of_Single_Button(button);
    if (comment) Set_Comment_to_Button_PS(button, comment);
}

void Show_Picture_Sheet(const char* title, const char* picture, int width, int height) {
    PX_INFO info{};
    pxInfo(0, &info);
    const int x = info.width / 2 - (width + 4) / 2;
    const int y = info.height / 2 - (height + 66) / 2;
    int mode = pxBuff(-1);
    Define_Prop_Sheet(x, y, x + width + 3, y + height + 65, 1, 1, title, 2, 1);
    // Static, because the button is given its address.
    static RASTER_PICTURE ok;
    ok = ok_picture();
    int button = Add_Single_Button_to_PS(info.width / 2 - 18, y + height + 37, 1, 1, nullptr, &ok);
    Set_Windows_OK_Button(1);
    Activate_Prop_Sheet();
    // Drawn after the sheet is activated, filling exactly width by height pixels inside it.
    pxDrawDIB(picture, x + 2, y + 32, x + width + 1, y + height + 31, 201, -1);
    pxBuff(mode);
    pxFlsh();
    Move_Mouse_Cursor_to_Button_of_PS(button, 0, 0);
    // Any ending of the sheet (the button, the title bar's close, ESC)
    // ends the picture.
    Edit_Prop_Sheet();
    Undefine_Prop_Sheet();
}

int Ask_On_Key(const char* question, int key) {
    bool typed = false;
    // Empties the key queue, so other keys typed before the question are dropped. The result is -1
    // without the key, otherwise 1 for yes and 0 for anything else.
    while (hitkey() >= 0)
        if (getkey() == key) typed = true;
    if (!typed) return -1;
    Init_Message();
    Fill_Message(question);
    return Answer_is_Yes(0) ? 1 : 0;
}
