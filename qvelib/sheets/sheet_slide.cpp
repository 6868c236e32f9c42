// Slide controls: a knob dragged along a bar sets a double between a
// minimum and a maximum; a coupled float field shows the value.
#include "sheet_int.h"

#include "qvemouse.h"

#include <algorithm>

namespace {

// Null covers a missing member, another member type and a member without a record, so callers need
// this one test before they use the slide.
PS_SLIDE* slide_of(PS_MEMBER* m) {
    return m && m->type == PS_SLIDE_CONTROL && m->data ? static_cast<PS_SLIDE*>(m->data)
                                                       : nullptr;
}

// The client's value held inside the range and written back.
double clamped(PS_SLIDE* s) {
    if (!s->value) return s->start;
    // std::clamp needs the smaller bound first, and a slide may run downwards: with start 10 and
    // end 0, a value of 12 becomes 10.
    double lo = std::min(s->start, s->end), hi = std::max(s->start, s->end);
    *s->value = std::clamp(*s->value, lo, hi);
    return *s->value;
}

// Where the value lies in the range; an empty range keeps the knob at the
// start.
double fraction(PS_SLIDE* s, double v) {
    double d = s->end - s->start;
    // The signed span also serves reversed ranges: start 10, end 0 and v 7.5 give -2.5 / -10 =
    // 0.25.
    return d != 0.0 ? (v - s->start) / d : 0.0;
}

bool horizontal(PS_SLIDE* s) { return s->style != 0; }

// One cross line of the bar at position p (x of a horizontal bar, y of a
// vertical one), from a to b.
void cross(bool h, int p, int a, int b) {
    if (h)
        pxLine(p, a, p, b);
    else
        pxLine(a, p, b, p);
}

void knob(bool h, int p, int a, int b, int activity) {
    if (h)
        Draw_Slide_Knob(p, a, b, activity);
    else
        Draw_Slide_Knob_Vertical(p, a, b, activity);
}

} // namespace

// The knob is 16 pixels long, from p to p + 15, and overhangs the bar's edges a and b by two
// pixels on both sides. Whoever moves it must repaint that overhang as well as the bar. The
// vertical version is the same drawing with x and y exchanged.
void Draw_Slide_Knob(int p, int a, int b, int activity) {
    PS_Keep_Fg keep;
    int light = activity > 0 ? 2 : 4, dark = activity > 0 ? 3 : 15;
    PS_Box(1, p, a - 2, p + 15, b + 2);
    PS_Line(light, p, a - 2, p + 15, a - 2);
    PS_Line(light, p, a - 2, p, b + 1);
    PS_Box(light, p + 2, a, p + 12, b);
    PS_Line(dark, p + 15, a - 1, p + 15, b + 2);
    PS_Line(dark, p, b + 2, p + 15, b + 2);
    for (int g = 3; g <= 13; g += 2) PS_Line(dark, p + g, a, p + g, b);
}

void Draw_Slide_Knob_Vertical(int p, int a, int b, int activity) {
    PS_Keep_Fg keep;
    int light = activity > 0 ? 2 : 4, dark = activity > 0 ? 3 : 15;
    PS_Box(1, a - 2, p, b + 2, p + 15);
    PS_Line(light, a - 2, p, a - 2, p + 15);
    PS_Line(light, a - 2, p, b + 1, p);
    PS_Box(light, a, p + 2, b, p + 12);
    PS_Line(dark, a - 1, p + 15, b + 2, p + 15);
    PS_Line(dark, b + 2, p, b + 2, p + 15);
    for (int g = 3; g <= 13; g += 2) PS_Line(dark, a, p + g, b, p + g);
}

int Draw_Slide_Control(PS_MEMBER* m) {
    PS_SLIDE* s = slide_of(m);
    if (!s) return 0;
    PS_Keep_Fg keep;
    msHdCu();
    double v = clamped(s);
    double f = fraction(s, v);
    bool active = m->activity > 0, h = horizontal(s);
    int x1 = m->x1, y1 = m->y1, x2 = m->x2, y2 = m->y2;
    int start = h ? x1 : y1, len = h ? x2 - x1 : y2 - y1;
    // The knob's own 16 pixels are taken off the travel. For a bar from 100 to 316 and a fraction
    // of 0.25 this gives 100 + int(0.25 * 200) = 150, so the knob covers 150 to 165 and the empty
    // part starts at 166.
    int k = start + int(f * (len - 16));
    if (active)
        pxFgc(s->color);
    else
        PS_Fg(1);
    if (h) {
        pxRect(x1, y1, k, y2);
        PS_Box(active ? 11 : 1, k + 16, y1, x2, y2);
        // The two lines beside each long edge wipe out the overhang of a knob drawn earlier at
        // another position.
        PS_Line(1, x1, y1 - 1, x2, y1 - 1);
        PS_Line(1, x1, y1 - 2, x2, y1 - 2);
        PS_Line(1, x1, y2 + 1, x2, y2 + 1);
        PS_Line(1, x1, y2 + 2, x2, y2 + 2);
    } else {
        pxRect(x1, y1, x2, k);
        PS_Box(active ? 11 : 1, x1, k + 16, x2, y2);
        PS_Line(1, x1 - 1, y1, x1 - 1, y2);
        PS_Line(1, x1 - 2, y1, x1 - 2, y2);
        PS_Line(1, x2 + 1, y1, x2 + 1, y2);
        PS_Line(1, x2 + 2, y1, x2 + 2, y2);
    }
    int lr = active ? 2 : 4, tl = active ? 13 : 15;
    PS_Line(lr, x1 + 1, y2, x2, y2);
    PS_Line(lr, x2, y1 + 1, x2, y2);
    PS_Line(tl, x1, y1, x2 - 1, y1);
    PS_Line(tl, x1, y1, x1, y2 - 1);
    if (h)
        knob(true, k, y1, y2, m->activity);
    else
        knob(false, k, x1, x2, m->activity);
    // Kept relative to the bar's start, as Run_Slide_Control begins its drag from this offset and
    // not from the value.
    s->knob = k - start;
    msShCu();
    // The value is the field's text, drawn on the field's face.
    if (PS_MEMBER* fm = PS_Member(s->float_member)) {
        PS_Layout_Scope scope(PS_Level, s->float_member);
        PS_Show_Float_Value(fm, v);
    }
    return 0;
}

void Run_Slide_Control(PS_MEMBER* m) {
    PS_SLIDE* s = slide_of(m);
    if (!s) return;
    PS_Keep_Fg keep;
    clamped(s);
    msHdCu();
    bool h = horizontal(s);
    int x1 = m->x1, y1 = m->y1, x2 = m->x2, y2 = m->y2;
    int start = h ? x1 : y1, len = h ? x2 - x1 : y2 - y1;
    // A bar shorter than the knob leaves no travel. The max keeps last from falling below start,
    // which the clamps below rely on.
    int last = start + std::max(len - 16, 0);
    int a = h ? y1 : x1, b = h ? y2 : x2;
    int k = std::clamp(start + s->knob, start, last);
    bool restricted = (h ? Pop_Mouse_Move_Restriction(x1, y1, last, y2)
                         : Pop_Mouse_Move_Restriction(x1, y1, x2, last)) == 0;
    int mp = h ? M_XPOS : M_YPOS;
    // A press on the knob moves the pointer to the knob's near edge, so that p can equal k at once
    // and the knob does not jump. With k at 150 and the pointer at 158, the loop would otherwise
    // push the knob 8 pixels on. A press beside the knob makes it travel to the pointer.
    if (mp >= k && mp <= k + 15) {
        if (h)
            msStCu(k, M_YPOS), M_XPOS = Get_msStCu_Mode() ? k : M_XPOS;
        else
            msStCu(M_XPOS, k), M_YPOS = Get_msStCu_Mode() ? k : M_YPOS;
    }
    QVE_MESSAGE rec;
    InitQVEMessage(&rec);
    rec.x = M_XPOS, rec.y = M_YPOS, rec.left = M_LEFT;
    // The knob moves one pixel per pass, so a single cross line has to be repainted behind it. The
    // wait is reached once the knob has caught up with the pointer.
    while (M_LEFT) {
        int p = std::clamp(h ? M_XPOS : M_YPOS, start, last);
        if (p < k) {
            // The knob's far end becomes empty bar.
            PS_Fg(1);
            // The wide line clears the overhang first; the bar colour and the two edge pixels then
            // go over its middle part.
            cross(h, k + 15, a - 2, b + 2);
            PS_Fg(11);
            cross(h, k + 15, a, b);
            PS_Fg(13);
            cross(h, k + 15, a, a);
            PS_Fg(2);
            cross(h, k + 15, b, b);
            --k;
            knob(h, k, a, b, 1);
        } else if (p > k) {
            // Moving forward frees the knob's near line, which now belongs to the filled part and
            // takes the slide's own colour.
            PS_Fg(1);
            cross(h, k, a - 2, b + 2);
            pxFgc(s->color);
            cross(h, k, a, b);
            PS_Fg(13);
            cross(h, k, a, a);
            PS_Fg(2);
            cross(h, k, b, b);
            ++k;
            knob(h, k, a, b, 1);
        } else {
            msShCu();
            pxFlsh();
            PS_Wait(QVE_MOVE | QVE_LEFT_CHANGE, &rec);
            msHdCu();
        }
    }
    // This inverts the position formula of Draw_Slide_Control: range 0 to 10, len 216 and an
    // offset of 50 give 10 * 50 / 200 = 2.5. The offset s->knob and the float field are left alone
    // here; the next Draw_Slide_Control brings both up to date from the value.
    if (s->value)
        *s->value = len > 16 ? s->start + (s->end - s->start) * (k - start) / (len - 16)
                             : s->start;
    if (restricted) Push_Mouse_Move_Restriction();
    msShCu();
}
