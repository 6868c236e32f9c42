// The busy box: polled, never event-driven; the animation steps at most
// every 0.1 seconds however often the run polls.
#include "druckhof/busybox.h"

#include "kvl/interp.h"

#include "qvefont.h"
#include "qvegraf.h"
#include "qvekeys.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qvetoolutil.h"

#include <cstring>

namespace {

// Keeps a progress box on the screen that the running work must poll: Show_Busy_Box opens the
// sheet and resets the shared state in B, Check_Busy_Box then steps the picture, draws the text
// line and looks for a click or ESC, and Close_Busy_Box takes the sheet down. A poll answers 1 to
// go on and 0 to stop; interpreter_check turns that round for the interpreter's abort hook. Once
// suppressed, showing and closing do nothing and a poll answers 1 at once.
const char* const PICTURE = "KVL\\KVL-Busy.bmp";

struct {
    int suppressed = 0;
    int shown = 0;
    int text_line = 0;
    int x = 0, y = 0;           // now
    int open_x = 0, open_y = 0; // when opened
    int dx = 0, dy = 0;         // dragged so far (kept up by the sheet system)
    int frame = 0, direction = 1;
    int strip = 0;
} B;

void close_box() {
    Undefine_Prop_Sheet();
    B.shown = 0;
}

// The frames lie 56 rows apart in the bitmap, so frame 3 is cut from row 168. The moving strip
// from row 280 goes over it, so the frame has to be drawn first.
void step_animation() {
    const int x = B.x, y = B.y;
    pxDrawPartialDIB(PICTURE, 0, 56 * B.frame, 300, 54, x + 11, y + 42, x + 311, y + 96, 201,
                     PX_COLOR(0x80000000u));
    B.frame += B.direction;
    // Turning at both ends gives the frames 0 1 2 3 4 3 2 1 0 and so on.
    if (B.frame >= 4) B.direction = -1;
    else if (B.frame <= 0) B.direction = 1;
    pxDrawPartialTransparentDIB(PICTURE, B.strip, 280, 300, 55, x + 11, y + 42, x + 310, y + 96, 201,
                                PX_COLOR(0x80000000u), 255, 255, 255);
    B.strip += 2;
    if (B.strip >= 60) B.strip = 0;
    Set_Timeout(0.1);
}

int interpreter_check(const char* text) { return Check_Busy_Box(text) ? 0 : 1; }

} // namespace

void Show_Busy_Box(const char* title, int text_line, int cancel_button) {
    if (B.suppressed) return;
    int previous = pxBuff(-1);
    const int cx = NPIXEL_X / 2, cy = NPIXEL_Y / 2;
    const int left = cx - 161, right = cx + 160;
    const int top = text_line ? cy - 66 : cy - 54;
    const int bottom = top + (text_line ? 132 : 108);
    Define_Prop_Sheet(left, top, right, bottom, 1, 0, title ? title : "Bitte warten", 5, 1);
    Draw_Funny_Area_to_PS(4, cx - 152, top + 40, cx + 151, top + 98, 0);
    if (cancel_button) Set_Windows_Break_Button(1);
    Activate_Prop_Sheet();
    B.dx = B.dy = 0;
    Prop_Sheet_Displacement(&B.dx, &B.dy);
    pxBuff(previous);
    B.shown = 1;
    B.text_line = text_line;
    B.x = B.open_x = left;
    B.y = B.open_y = top;
    B.frame = 0;
    B.direction = 1;
    B.strip = 0;
    // A timeout of zero lets the first poll draw the picture without waiting 0.1 seconds.
    Set_Timeout(0);
}

int Check_Busy_Box(const char* text) {
    if (B.suppressed) return 1;
    // Without an open box the answer is 0, the same as after a confirmed cancel.
    if (!B.shown) return 0;
    if (Timeout_Reached()) step_animation();
    if (B.text_line && text) {
        Pop_RFont(4096);
        pxFgc(GetQVEColor(-1));
        pxRect(B.x + 5, B.y + 103, B.x + 300, B.y + 120);
        pxFgc(BLACK_CI);
        pxText(B.x + 10, B.y + 116, text, int(std::strlen(text)));
        Push_RFont();
    }
    pxFlsh();
    int code = Quick_Check_Prop_Sheet();
    // The quick poll looks at the mouse only: ESC is the cancel button's key.
    if (code < 0 && hitkey() == 27) {
        getkey();
        code = 1;
    }
    // The user may have dragged the sheet.
    B.x = B.open_x + B.dx;
    B.y = B.open_y + B.dy;
    if (code == 0) return 1;
    if (code > 0) {
        Init_Message();
        Fill_Message("Prozess abbrechen?");
        // A declined question leaves the box open and the run going.
        if (!Answer_is_Yes(0)) return 1;
        if (B.shown) close_box();
        return 0;
    }
    return 1;
}

void Close_Busy_Box() {
    if (B.suppressed || !B.shown) return;
    close_box();
}

void Suppress_Busy_Box() { B.suppressed = 1; }

void Attach_Busy_Box_To_Interpreter() { KVL_CHECK_ABORT = interpreter_check; }

int Busy_Box_Shown(int* x, int* y) {
    if (x) *x = B.x;
    if (y) *y = B.y;
    return B.shown;
}
