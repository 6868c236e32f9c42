// The progress strip: the band below the desk area shows a bold label and
// the bars and labelled segments of one long operation; what it covered is
// saved at opening and put back at closing.
#include "data_int.h"

#include "deskview.h"

#include "qvefont.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvelayoutcheck.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvetext.h"
#include "qvetoolbusy.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int FONT_LABEL = 4096;
constexpr int FONT_SEGMENT = 4098;
constexpr int SEGMENT_MAX = 16;
constexpr PX_COLOR BLACK = 0x20000000;

struct Strip {
    int open;
    void* saved;
    int x0, y0, x1, y1;
    int x;
    int cursor;
    int segment_x[SEGMENT_MAX];
    int segment_w[SEGMENT_MAX];
    int segments;
};
Strip strip{};

void draw_segment_frame(int x, int w) {
    pxFgc(-4);
    pxRect(x, strip.y0 + 3, x + w, strip.y1 - 4);
    pxFgc(-2);
    pxLine(x, strip.y1 - 4, x + w, strip.y1 - 4);
    pxLine(x + w, strip.y0 + 3, x + w, strip.y1 - 4);
    pxFgc(-3);
    pxLine(x, strip.y0 + 3, x + w, strip.y0 + 3);
    pxLine(x, strip.y0 + 3, x, strip.y1 - 4);
}

// The strip lies over the band below the desk (its slider) while the
// operation runs and puts back what it covered: its texts belong to it.
struct OverBand {
    OverBand() { PS_Layout_Popup_Begin(strip.x0, strip.y0, strip.x1, strip.y1); }
    ~OverBand() { PS_Layout_Popup_End(); }
};

} // namespace

int Open_Progress_Strip(const char* label) {
    // Without a frame (a tool at work) the operation runs without a strip:
    // drawing would bring a window up.
    if (strip.open || !QVEFrameHandle()) return 0;
    strip.x0 = DESKV.left - 2;
    strip.y0 = DESKV.bottom + 3;
    strip.x1 = NPIXEL_X - 1;
    strip.y1 = NPIXEL_Y - 1;
    int bits = 0, bytes = 0;
    if (strip.x1 < strip.x0 || strip.y1 < strip.y0 ||
        pxQSvR(strip.x0, strip.y0, strip.x1, strip.y1, &bits, &bytes) != 0 || bytes <= 0)
        return 0;
    strip.saved = std::malloc(size_t(bytes));
    if (!strip.saved) return 0;
    strip.open = 1;
    pxSvRc(strip.x0, strip.y0, strip.x1, strip.y1, strip.saved);
    OverBand over;
    pxFgc(GetQVEColor(-1));
    pxRect(strip.x0, strip.y0, strip.x1, strip.y1);
    Pop_RFont(FONT_LABEL);
    pxFgc(BLACK);
    const char* text = label ? label : "";
    const int len = int(std::strlen(text));
    pxText(strip.x0 + 5, strip.y1 - 5, text, len);
    pxText(strip.x0 + 6, strip.y1 - 5, text, len);
    strip.x = strip.x0 + Text_Width_in_Current_Font(text) + 16;
    Push_RFont();
    pxFlsh();
    strip.segments = 0;
    strip.cursor = currentMouseCursor();
    setMouseCursor(6);
    return 1;
}

int Step_Progress_Strip(int width) {
    if (!strip.open) return -1;
    const int bar = Create_Progress_Bar(strip.x, strip.y0 + 6, width, 0);
    strip.x += width + 10;
    return bar;
}

int Add_Progress_Segment(int width) {
    if (!strip.open || strip.segments >= SEGMENT_MAX) return -1;
    draw_segment_frame(strip.x, width);
    pxFlsh();
    const int n = strip.segments++;
    strip.segment_x[n] = strip.x;
    strip.segment_w[n] = width;
    strip.x += width + 10;
    return n;
}

void Label_Progress_Segment(int n, const char* text) {
    if (!strip.open || n < 0 || n >= strip.segments) return;
    const int x = strip.segment_x[n], w = strip.segment_w[n];
    OverBand over;
    pxFgc(-4);
    pxRect(x + 1, strip.y0 + 4, x + w - 1, strip.y1 - 5);
    int vx0 = 0, vy0 = 0, vx1 = 0, vy1 = 0;
    pxQVwp(&vx0, &vy0, &vx1, &vy1);
    pxView(x + 1, strip.y0 + 4, x + w - 1, strip.y1 - 5);
    Pop_RFont(FONT_SEGMENT);
    pxFgc(BLACK);
    const char* t = text ? text : "";
    pxText(x + 5, strip.y1 - 6, t, int(std::strlen(t)));
    Push_RFont();
    pxView(vx0, vy0, vx1, vy1);
    pxFlsh();
}

void Close_Progress_Strip() {
    if (!strip.open) return;
    pxStRc(strip.x0, strip.y0, strip.x1, strip.y1, strip.saved);
    pxFlsh();
    std::free(strip.saved);
    strip.saved = nullptr;
    setMouseCursor(strip.cursor);
    strip.open = 0;
}

int Progress_Strip_Open() {
    return strip.open;
}

int Progress_Strip_Position() {
    return strip.open ? strip.x : -1;
}
