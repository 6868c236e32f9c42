// Scrollable areas and their sliders: a window onto a larger picture that
// the client draws itself, the sliders' geometry and looks, the wheel, and
// the engines a press runs: the arrows held, the thumb dragged, the area
// panned with the mouse. One code serves both slider directions: it works
// along the slider's axis and across its strip.
#include "sheet_int.h"

#include "qvegraf.h"
#include "qvekeys.h"
#include "qvemouse.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The fields start as zero and no constructor runs, so the record types must stay plain data. Null
// when memory runs out.
template <class T> T* new_record() { return static_cast<T*>(std::calloc(1, sizeof(T))); }

void say(const char* fn, const char* what) { std::printf("Property-Sheet(%s): %s\n", fn, what); }

// The area member `index`, or null after the function's message: the first
// for an index not below the member count, the second for another type.
PS_SCROLL_AREA* area_of(int index, const char* fn_range, const char* fn_type) {
    PS_MEMBER* m = PS_Added_Member(index);
    if (!m) {
        say(fn_range, "wrong member");
        return nullptr;
    }
    if (m->type != PS_SCROLL_AREA_MEMBER || !m->data) {
        say(fn_type, "no Scroll-Area-member");
        return nullptr;
    }
    return static_cast<PS_SCROLL_AREA*>(m->data);
}

// A slider member of the type, or null after "wrong member".
PS_SLIDER* slider_of(int index, int type, const char* fn) {
    PS_MEMBER* m = PS_Added_Member(index);
    if (!m || m->type != type || !m->data) {
        say(fn, "wrong member");
        return nullptr;
    }
    return static_cast<PS_SLIDER*>(m->data);
}

// Fills a slot from PS_New_Slot and counts the member, so callers do this last, when their own
// record is already allocated.
void fill_member(PS_MEMBER* m, int type, int code, int activity, int x1, int y1, int x2, int y2,
                 void* data) {
    m->x1 = x1, m->y1 = y1, m->x2 = x2, m->y2 = y2;
    m->type = type;
    m->return_code = code;
    m->aux1 = m->aux2 = 0;
    m->padded = 1;
    m->activity = m->initial_activity = activity;
    m->action_state = -1;
    m->dont_copy = 0;
    m->data = data;
    ++PS_Member_Count;
}

// ---- geometry along a slider -----------------------------------------------------------

struct Axis {
    PS_SLIDER* sl = nullptr;
    PS_SCROLL_AREA* area = nullptr;
    bool vertical = false;
    int a1 = 0, a2 = 0; // the area's box along the axis
    int s = 0;          // first row (column) of the 15-pixel strip
    // L is the area's extent, V the picture's, T the thumb's room between the buttons, B its
    // length and R its largest offset. axis_of works them out once; the position is read from the
    // slider when needed.
    int L = 0, V = 1, T = 0, B = 0, R = 1;

    int largest() const { return V - L; }
    int offset(int position) const {
        // Position to pixels, cut to whole ones. With V 1000, L 200 and T 174, position 400 gives
        // 69.6, so 69. The largest position, 800, would give 139, one short of R = 140, so it is
        // mapped to R outright and the thumb reaches the end button.
        int off = position == largest() ? R : int(double(T) * position / V);
        return std::clamp(off, 0, R);
    }
    int mouse() const { return vertical ? M_YPOS : M_XPOS; }
    // A rectangle and a line given along and across the strip.
    void box(int k, int al1, int ac1, int al2, int ac2) const {
        if (vertical) PS_Box(k, ac1, al1, ac2, al2);
        else PS_Box(k, al1, ac1, al2, ac2);
    }
    // `ac` counts from the strip's first row here, whereas box takes screen coordinates in both
    // directions.
    void line(int k, int al1, int ac, int al2) const {
        if (vertical) PS_Line(k, s + ac, al1, s + ac, al2);
        else PS_Line(k, al1, s + ac, al2, s + ac);
    }
    // Upper-left corner of the button starting at `along`.
    int bx(int along) const { return vertical ? s : along; }
    int by(int along) const { return vertical ? along : s; }
    RASTER_PICTURE* start_picture() const {
        return vertical ? &FLY_UP_BUTTON_RASTER : &FLY_XM_BUTTON_RASTER;
    }
    RASTER_PICTURE* end_picture() const {
        return vertical ? &FLYDWN_BUTTON_RASTER : &FLY_XP_BUTTON_RASTER;
    }
};

// The geometry comes from the area's box and the slider's distance, not from the slider member's
// own box. The area and its member must be set.
Axis axis_of(PS_SLIDER* sl, bool vertical) {
    Axis a;
    a.sl = sl;
    a.area = sl->area;
    a.vertical = vertical;
    const PS_MEMBER* am = a.area->member;
    a.a1 = vertical ? am->y1 : am->x1;
    a.a2 = vertical ? am->y2 : am->x2;
    a.s = (vertical ? am->x2 : am->y2) + sl->distance;
    a.L = a.a2 - a.a1;
    // V is a divisor below and in offset, so it must not be 0.
    a.V = std::max(1, vertical ? a.area->virtual_height : a.area->virtual_width);
    // The buttons cover 15 pixels each, from a1 - 2 and from a2 - 12, which leaves a1 + 13 to a2 -
    // 13 for the thumb. That is T + 1 pixels, hence the + 1 in R: a thumb at offset R ends at a2 -
    // 13.
    a.T = a.L - 26;
    // The thumb takes the share of T that the area shows of the picture: L 200 and V 1000 give
    // 34.8 + 1, so B is 35 and R is 140.
    a.B = int(double(a.T) * a.L / a.V + 1);
    if (a.B > a.T) {
        a.B = a.T;
        a.R = 1;
    } else if (a.B > 11 || a.T <= 15) {
        a.R = a.T - a.B + 1;
    } else {
        // A very large picture would shrink the thumb to a few pixels; V 10000 with L 200 gives 4.
        // It is held at 12, which makes R 163. Positions near the end then compute past R, and the
        // clamp in offset stops them.
        a.B = 12;
        a.R = a.L - 37;
    }
    return a;
}

bool is_vertical(const PS_MEMBER* m) { return m->type == PS_VSLIDER; }

// The groove of an active trough between along positions from and to.
void draw_groove(const Axis& a, int from, int to) {
    if (to < from) return;
    a.box(1, from, a.s, to, a.s + 14);
    a.line(6, from, 7, to);
    a.line(6, from, 8, to);
    a.line(6, from, 12, to);
    a.line(4, from, 3, to);
    a.line(4, from, 9, to);
    a.line(3, from, 6, to);
}

void draw_thumb(const Axis& a, int off, int state) {
    int t1 = a.a1 + 13 + off, t2 = a.a1 + 12 + off + a.B;
    if (a.vertical) Draw_Plain_Button_Face(a.s, t1, a.s + 14, t2, state);
    else Draw_Plain_Button_Face(t1, a.s, t2, a.s + 14, state);
}

// The thumb moved from offset `from` to `to`: the trough it leaves, the
// thumb at its new place.
void move_thumb(const Axis& a, int from, int to, int state) {
    // The whole old thumb is wiped first; in the other order the groove would cut into the new
    // thumb where the two places overlap.
    draw_groove(a, a.a1 + 13 + from, a.a1 + 12 + from + a.B);
    draw_thumb(a, to, state);
}

void draw_slider(PS_MEMBER* m) {
    PS_SLIDER* sl = static_cast<PS_SLIDER*>(m->data);
    if (!sl || !sl->area || !sl->area->member) return;
    Axis a = axis_of(sl, is_vertical(m));
    bool active = m->activity > 0;
    PS_Keep_Fg keep;
    msHdCu();
    a.box(1, a.a1 - 2, a.s, a.a2 + 2, a.s + 14);
    if (active) {
        // The groove runs along the whole strip; the buttons and the thumb are then drawn over it.
        draw_groove(a, a.a1 - 2, a.a2 + 2);
        Draw_Small_Button(a.bx(a.a1 - 2), a.by(a.a1 - 2), 0, a.start_picture());
        Draw_Small_Button(a.bx(a.a2 - 12), a.by(a.a2 - 12), 0, a.end_picture());
    } else {
        a.line(6, a.a1 - 2, 12, a.a2 + 2);
        a.line(6, a.a1 - 2, 6, a.a2 + 2);
        a.line(4, a.a1 - 2, 9, a.a2 + 2);
        a.line(4, a.a1 - 2, 3, a.a2 + 2);
        // An inactive slider gets its buttons from plain lines, with the picture in colour 6,
        // instead of from Draw_Small_Button.
        for (int b : {a.a1 - 2, a.a2 - 12}) {
            int x = a.bx(b), y = a.by(b);
            PS_Line(4, x, y, x + 14, y);
            PS_Line(4, x, y, x, y + 14);
            PS_Line(6, x, y + 14, x + 14, y + 14);
            PS_Line(6, x + 14, y, x + 14, y + 14);
            PS_Fg(6);
            PS_Draw_Picture(b == a.a1 - 2 ? a.start_picture() : a.end_picture(), x, y);
        }
    }
    draw_thumb(a, a.offset(sl->position), active ? 0 : -1);
    msShCu();
}

void origin(const PS_SCROLL_AREA* a, int* x, int* y) {
    *x = a->horizontal ? a->horizontal->position : 0;
    *y = a->vertical ? a->vertical->position : 0;
}

// Mode 0 comes from the arrows, the thumb and the pan, mode 1 from the first drawing and mode 2
// from later ones, those of the wheel included.
void call_client(PS_SCROLL_AREA* a, int mode, int x, int y) {
    const PS_MEMBER* m = a->member;
    if (a->draw) a->draw(mode, x, y, m->x1, m->y1, m->x2, m->y2, a->data);
}

// Mode 0 with the area's origin, while the area member is active.
void changed_origin(PS_SCROLL_AREA* a) {
    if (a->member->activity <= 0) return;
    int x, y;
    origin(a, &x, &y);
    call_client(a, 0, x, y);
}

// The largest origin in one direction. It can fall to 0 or below when Reshape_Scrollable_Area_PS
// enlarges the box, because the virtual size is not raised there.
int largest_of(const PS_SCROLL_AREA* a, bool vertical) {
    const PS_MEMBER* m = a->member;
    return vertical ? a->virtual_height - (m->y2 - m->y1) : a->virtual_width - (m->x2 - m->x1);
}

int ms(double seconds) { return int(seconds * 1000); }

// ---- the engines -----------------------------------------------------------------------------

void run_arrow(const Axis& a, int direction) {
    PS_SLIDER* sl = a.sl;
    int b = direction < 0 ? a.a1 - 2 : a.a2 - 12;
    RASTER_PICTURE* pic = direction < 0 ? a.start_picture() : a.end_picture();
    Draw_Small_Button(a.bx(b), a.by(b), 1, pic);
    PS_Repeat_While_Held(
        [&] {
            // The old offset must be taken before the position changes, since move_thumb has to
            // know where the thumb stands. The client is called at each step, whatever `live`
            // says.
            int off = a.offset(sl->position);
            sl->position = std::clamp(sl->position + direction * sl->increment, 0,
                                      std::max(0, a.largest()));
            changed_origin(a.area);
            PS_Keep_Fg keep;
            msHdCu();
            move_thumb(a, off, a.offset(sl->position), 0);
            msShCu();
            return true;
        },
        ms(sl->first_delay), ms(sl->repeat_delay));
    Draw_Small_Button(a.bx(b), a.by(b), 0, pic);
    pxFlsh();
}

// The mouse and the cursor put on the thumb (when the user lets programs
// move the mouse); the library's position follows at once.
void set_mouse(const Axis& a, int along) {
    int x = a.vertical ? a.s + 6 : along, y = a.vertical ? along : a.s + 6;
    msStCu(x, y);
    if (Get_msStCu_Mode() != 0) M_XPOS = x, M_YPOS = y;
}

void run_thumb(const Axis& a, int F) {
    PS_SLIDER* sl = a.sl;
    PS_SCROLL_AREA* area = a.area;
    auto centre = [&](int off) { return a.a1 + 12 + off + a.B / 2; };
    set_mouse(a, centre(F));
    msVisi(-1);
    {
        PS_Keep_Fg keep;
        draw_thumb(a, F, 1);
    }
    pxFlsh();
    // `ref` is the mouse coordinate that stands for offset F. It is read back after set_mouse, so
    // when programs may not move the mouse, the drag counts from the point of the press.
    int ref = a.mouse();
    QVE_MESSAGE rec;
    InitQVEMessage(&rec);
    while (M_LEFT) {
        PS_Wait(QVE_MOVE | QVE_LEFT_UP, &rec);
        if (!M_LEFT) break;
        int now = a.mouse();
        if (now != ref) {
            int t = F + (now - ref);
            // The reverse of offset. With V 1000 and T 174, a drag of 10 pixels from F 69 gives t
            // 79 and position 454. Turned back into pixels that is 78, as both ways cut the
            // fraction, and F takes this value rather than t.
            int pos = std::max(0, int(double(a.V) * t / a.T));
            int off;
            if (pos > a.largest()) {
                pos = a.largest();
                off = a.R;
            } else {
                off = a.offset(pos);
            }
            sl->position = pos;
            // The position can change while the thumb keeps its pixel: t 70 gives position 402,
            // which is offset 69 again. F and `ref` then stay, so small movements add up, and the
            // client is not called.
            if (off != F) {
                {
                    PS_Keep_Fg keep;
                    msHdCu();
                    move_thumb(a, F, off, 1);
                    msShCu();
                }
                F = off;
                // `ref` and the library's mouse position go to the thumb's centre together;
                // otherwise the gap between them would be read as movement.
                ref = centre(F);
                if (a.vertical) M_XPOS = a.s + 6, M_YPOS = ref;
                else M_XPOS = ref, M_YPOS = a.s + 6;
                if (area->live) changed_origin(area);
                pxFlsh();
            }
        }
    }
    {
        PS_Keep_Fg keep;
        draw_thumb(a, F, 0);
    }
    // Without `live` the client draws once, at the end of the drag.
    if (!area->live) changed_origin(area);
    set_mouse(a, centre(F));
    msVisi(0);
    pxFlsh();
}

void run_slider(PS_MEMBER* m) {
    PS_SLIDER* sl = static_cast<PS_SLIDER*>(m->data);
    if (!sl || !sl->area || !sl->area->member) return;
    Axis a = axis_of(sl, is_vertical(m));
    int mouse = a.mouse();
    int F = a.offset(sl->position);
    // The buttons are tested first. For a1 100, F 69 and B 35 the thumb covers 182 to 216; a press
    // elsewhere in the trough moves nothing.
    if (mouse >= a.a2 - 12) run_arrow(a, 1);
    else if (mouse <= a.a1 + 12) run_arrow(a, -1);
    else if (mouse > a.a1 + 12 + F && mouse <= a.a1 + 12 + F + a.B) run_thumb(a, F);
}

void run_pan(PS_MEMBER* m) {
    PS_SCROLL_AREA* area = static_cast<PS_SCROLL_AREA*>(m->data);
    if (!area) return;
    // An area with a return code keeps the plain press for that code; it pans only with a key mask
    // of exactly 1 and the setting switched on.
    if (m->return_code != 0 && !(getkeymask() == 1 && msGetMouseShiftLeftScrollActivity())) return;
    int x1 = m->x1, y1 = m->y1, x2 = m->x2, y2 = m->y2;
    {
        PS_Keep_Fg keep;
        msHdCu();
        pxFgc(1);
        pxLine(x1 - 1, y1 - 1, x2 + 1, y1 - 1);
        pxLine(x2 + 1, y1 - 1, x2 + 1, y2 + 1);
        pxLine(x2 + 1, y2 + 1, x1 - 1, y2 + 1);
        pxLine(x1 - 1, y2 + 1, x1 - 1, y1 - 1);
        msShCu();
    }
    // A restriction on the mouse is lifted for the pan; the result tells whether there was one to
    // put back at the end.
    bool restricted = Pop_Mouse_Move_Restriction(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1) == 0;
    // Mouse and origin at the press. `follow` measures from these each time and not from the last
    // step, so errors do not add up.
    int mx0 = M_XPOS, my0 = M_YPOS;
    if (!area->live) Pan_Grid(x1, y1, x2, y2, mx0, my0);
    pxFlsh();
    int ox0, oy0;
    origin(area, &ox0, &oy0);
    PS_SLIDER* h = area->horizontal;
    PS_SLIDER* v = area->vertical;
    // A missing or inactive slider blocks the pan in its direction, and its Axis stays unused.
    bool h_on = h && h->member && h->member->activity > 0;
    bool v_on = v && v->member && v->member->activity > 0;
    Axis ha, va;
    if (h_on) ha = axis_of(h, false);
    if (v_on) va = axis_of(v, true);
    msVisi(-1);
    int ox = ox0, oy = oy0;
    int gx = mx0, gy = my0;       // where the grid stands
    int last_x = mx0, last_y = my0; // the mouse as the engine left it
    QVE_MESSAGE rec;
    InitQVEMessage(&rec);
    // One axis: the origin follows the mouse, the mouse stops where the
    // picture stops; the thumb follows the origin.
    auto follow = [](const Axis& a, int o0, int m0, int* o, int* mouse) {
        // Pulling the mouse left moves the origin right. From origin 790 and mouse 250, the mouse
        // at 200 asks for 840; with a largest position of 800 the origin stops there and the mouse
        // is set to 240, so that turning back takes effect at once.
        int old = a.offset(*o);
        *o = std::clamp(o0 + m0 - *mouse, 0, std::max(0, a.largest()));
        *mouse = m0 + o0 - *o;
        int off = a.offset(*o);
        if (off != old) {
            PS_Keep_Fg keep;
            msHdCu();
            move_thumb(a, old, off, 0);
            msShCu();
        }
    };
    while (M_LEFT) {
        PS_Wait(QVE_MOVE | QVE_LEFT_UP, &rec);
        // The release ends the pan where the last movement left it.
        if (!M_LEFT) break;
        // Compared with the mouse as `follow` corrected it, so a wake-up without movement draws
        // nothing.
        if (M_XPOS == last_x && M_YPOS == last_y) continue;
        if (h_on) follow(ha, ox0, mx0, &ox, &M_XPOS);
        if (v_on) follow(va, oy0, my0, &oy, &M_YPOS);
        if (area->live) {
            // The origin is passed directly because the sliders' positions are written after the
            // loop; changed_origin would still hand over the old one.
            if (m->activity > 0) call_client(area, 0, ox, oy);
        } else {
            int nx = h_on ? M_XPOS : gx, ny = v_on ? M_YPOS : gy;
            if (nx != gx || ny != gy) {
                // The grid drawn again at the same place takes itself away, so gx and gy must
                // match what stands on the screen.
                Pan_Grid(x1, y1, x2, y2, gx, gy);
                Pan_Grid(x1, y1, x2, y2, nx, ny);
                gx = nx, gy = ny;
            }
        }
        last_x = M_XPOS, last_y = M_YPOS;
        pxFlsh();
    }
    if (h_on) h->position = ox;
    if (v_on) v->position = oy;
    if (!area->live) {
        // The grid goes before the client draws; removed later, it would leave its lines in the
        // new picture.
        Pan_Grid(x1, y1, x2, y2, gx, gy);
        if (m->activity > 0) call_client(area, 0, ox, oy);
    }
    // The outline drawn at the start lies within the frame's rectangle, so the frame is renewed.
    if (area->frame) Draw_Funny_Area_to_PS(4, x1 - 2, y1 - 2, x2 + 2, y2 + 2, 0);
    if (restricted) Push_Mouse_Move_Restriction();
    msVisi(0);
    pxFlsh();
}

} // namespace

// ---- drawing ----------------------------------------------------------------------------------

void PS_Draw_Scroll_Area(PS_MEMBER* m) {
    PS_SCROLL_AREA* a = static_cast<PS_SCROLL_AREA*>(m->data);
    if (!a) return;
    // An inactive area is wiped without touching `drawn`, so one drawn before comes back with mode
    // 2, not 1.
    if (m->activity <= 0) {
        PS_Keep_Fg keep;
        PS_Box(1, m->x1, m->y1, m->x2, m->y2);
        return;
    }
    int x, y;
    origin(a, &x, &y);
    if (a->drawn) {
        call_client(a, 2, x, y);
        return;
    }
    if (a->frame) Draw_Funny_Area_to_PS(4, m->x1 - 2, m->y1 - 2, m->x2 + 2, m->y2 + 2, 0);
    call_client(a, 1, x, y);
    a->drawn = 1;
}

void PS_Draw_Slider(PS_MEMBER* m) { draw_slider(m); }

void PS_Slider_Thumb(const PS_MEMBER* m, int* length, int* range, int* offset) {
    PS_SLIDER* sl = static_cast<PS_SLIDER*>(m->data);
    // For a slider without its area the three results are left as they were.
    if (!sl || !sl->area || !sl->area->member) return;
    Axis a = axis_of(sl, is_vertical(m));
    *length = a.B, *range = a.R, *offset = a.offset(sl->position);
}

void Pan_Grid(int x1, int y1, int x2, int y2, int x, int y) {
    PS_Keep_Fg keep;
    pxSBop(3);
    pxFgc(1);
    // The first line past `lo` that lies a multiple of 50 from `at`. The remainder keeps its sign
    // in C++, hence the added 50: lo 100 and at 90 give -11, then 39, so the line is at 140.
    auto first = [](int lo, int at) { return lo + 1 + (((at - lo - 1) % 50) + 50) % 50; };
    for (int c = first(x1, x); c < x2; c += 50) pxLine(c, y1, c, y2);
    for (int r = first(y1, y); r < y2; r += 50) pxLine(x1, r, x2, r);
    pxSBop(0);
}

// ---- adding and changing -------------------------------------------------------------------------

int Add_Scrollable_Area_to_PS(int x1, int y1, int x2, int y2, int activity, int code,
                              int virtual_width, int virtual_height, PS_SCROLL_DRAW_FCT draw,
                              intptr_t data, int live) {
    int index = 0;
    PS_MEMBER* m = PS_New_Slot(&index);
    if (!m) return -1;
    PS_SCROLL_AREA* a = new_record<PS_SCROLL_AREA>();
    if (!a) return -1;
    // A picture smaller than the box is enlarged to it: a box from 100 to 300 gives at least 201.
    a->virtual_width = std::max(virtual_width, x2 - x1 + 1);
    a->virtual_height = std::max(virtual_height, y2 - y1 + 1);
    a->live = live;
    a->frame = 1;
    a->draw = draw;
    a->data = data;
    // The area, and later its sliders, reach their members through such addresses, so these must
    // stay valid as long as the records are used.
    a->member = m;
    fill_member(m, PS_SCROLL_AREA_MEMBER, code, activity, x1, y1, x2, y2, a);
    return index;
}

namespace {

int add_slider(int area, int distance, int increment, int activity, int code, bool vertical) {
    const char* fn = vertical ? "Add_VSlider_to_Scrollable_Area" : "Add_HSlider_to_Scrollable_Area";
    PS_MEMBER* am = PS_Added_Member(area);
    if (!am) {
        say(fn, "wrong member");
        return -1;
    }
    if (am->type != PS_SCROLL_AREA_MEMBER || !am->data) {
        say(fn, "no Scroll-Area-member");
        return -1;
    }
    int index = 0;
    PS_MEMBER* m = PS_New_Slot(&index);
    if (!m) return -1;
    PS_SLIDER* sl = new_record<PS_SLIDER>();
    if (!sl) return -1;
    PS_SCROLL_AREA* a = static_cast<PS_SCROLL_AREA*>(am->data);
    *sl = PS_SLIDER{distance, 0, increment, 0.4, 0.05, a, m};
    int d = distance;
    if (vertical) {
        a->vertical = sl;
        // With the area ending at x 300 and a distance of 5, the member spans 306 to 319, while
        // the strip is drawn from 305.
        fill_member(m, PS_VSLIDER, code, activity, am->x2 + d + 1, am->y1 - 1, am->x2 + d + 14,
                    am->y2 + 1, sl);
    } else {
        a->horizontal = sl;
        fill_member(m, PS_HSLIDER, code, activity, am->x1, am->y2 + d + 1, am->x2 + 1,
                    am->y2 + d + 13, sl);
    }
    return index;
}

} // namespace

int Add_VSlider_to_Scrollable_Area(int area, int distance, int increment, int activity, int code) {
    return add_slider(area, distance, increment, activity, code, true);
}

int Add_HSlider_to_Scrollable_Area(int area, int distance, int increment, int activity, int code) {
    return add_slider(area, distance, increment, activity, code, false);
}

// The increment is for the arrows, which read it at each step; the wheel works out its own.
void Set_VSlider_Increment(int slider, int increment) {
    if (PS_SLIDER* sl = slider_of(slider, PS_VSLIDER, "Set_VSlider_Increment"))
        sl->increment = increment;
}

void Set_HSlider_Increment(int slider, int increment) {
    if (PS_SLIDER* sl = slider_of(slider, PS_HSLIDER, "Set_HSlider_Increment"))
        sl->increment = increment;
}

// The delays are in seconds; run_arrow turns 0.4 and 0.05 into 400 and 50 milliseconds.
void Set_VSlider_Speed(int slider, double first_delay, double repeat_delay) {
    if (PS_SLIDER* sl = slider_of(slider, PS_VSLIDER, "Set_VSlider_Speed"))
        sl->first_delay = first_delay, sl->repeat_delay = repeat_delay;
}

void Set_HSlider_Speed(int slider, double first_delay, double repeat_delay) {
    if (PS_SLIDER* sl = slider_of(slider, PS_HSLIDER, "Set_HSlider_Speed"))
        sl->first_delay = first_delay, sl->repeat_delay = repeat_delay;
}

void Set_Scrollable_Area_PS(int area, int x, int y) {
    PS_SCROLL_AREA* a = area_of(area, "Set_Scrollable_Area", "Set_Scrollable_Area_PS");
    if (!a) return;
    // A negative coordinate leaves its direction alone. The position is only stored;
    // Refresh_Scrollable_Area_PS brings it to the screen.
    if (y >= 0 && a->vertical) a->vertical->position = std::min(y, largest_of(a, true));
    if (x >= 0 && a->horizontal) a->horizontal->position = std::min(x, largest_of(a, false));
}

void Inquire_Scrollable_Area_PS(int area, int* x, int* y) {
    PS_SCROLL_AREA* a = area_of(area, "Set_Scrollable_Area", "Set_Scrollable_Area_PS");
    if (!a) return;
    int ox, oy;
    origin(a, &ox, &oy);
    if (x) *x = ox;
    if (y) *y = oy;
}

void Resize_Origin_of_Scrollable_Area_PS(int area, int virtual_width, int virtual_height) {
    PS_MEMBER* m = PS_Added_Member(area);
    if (!m) {
        say("Set_Scrollable_Area", "wrong member");
        std::printf("mem=%d\n", area);
        return;
    }
    if (m->type != PS_SCROLL_AREA_MEMBER || !m->data) {
        say("Resize_Origin_of_Scrollable_Area_PS", "no Scroll-Area-member");
        return;
    }
    PS_SCROLL_AREA* a = static_cast<PS_SCROLL_AREA*>(m->data);
    a->virtual_width = std::max(virtual_width, m->x2 - m->x1 + 1);
    a->virtual_height = std::max(virtual_height, m->y2 - m->y1 + 1);
    // A position past the new end is pulled back: with y2 - y1 of 200, a height cut from 1000 to
    // 600 turns 800 into 400. Nothing is redrawn here.
    if (a->vertical) a->vertical->position = std::min(a->vertical->position, largest_of(a, true));
    if (a->horizontal)
        a->horizontal->position = std::min(a->horizontal->position, largest_of(a, false));
}

void Refresh_Scrollable_Area_PS(int area) {
    PS_SCROLL_AREA* a =
        area_of(area, "Refresh_Scrollable_Area", "Refresh_Scrollable_Area");
    if (!a || !a->drawn) return;
    PS_Draw_Scroll_Area(a->member);
    // A slider with activity 0 is left out; one with a negative activity is drawn in its inactive
    // look.
    for (PS_SLIDER* sl : {a->vertical, a->horizontal})
        if (sl && sl->member->activity != 0) draw_slider(sl->member);
    pxFlsh();
}

void Drawfunc_Of_Scrollable_Area_PS(int area, PS_SCROLL_DRAW_FCT draw, intptr_t data, int live) {
    PS_SCROLL_AREA* a = area_of(area, "Set_Scrollable_Area", "Drawfunc_Of_Scrollable_Area_PS");
    if (!a) return;
    // `drawn` is not reset, so a function given to an area already shown does not get mode 1.
    a->draw = draw;
    a->data = data;
    a->live = live;
}

void Reshape_Scrollable_Area_PS(int area, int x1, int y1, int x2, int y2, int v_distance,
                                int v_increment, int h_distance, int h_increment) {
    PS_SCROLL_AREA* a = area_of(area, "Set_Scrollable_Area", "Reshape_Scrollable_Area_PS");
    if (!a) return;
    PS_MEMBER* m = a->member;
    // The box is set first because largest_of reads it for the positions below.
    m->x1 = x1, m->y1 = y1, m->x2 = x2, m->y2 = y2;
    if (PS_SLIDER* v = a->vertical) {
        PS_MEMBER* vm = v->member;
        vm->x1 = x2 + v_distance + 1, vm->y1 = y1 - 1, vm->x2 = x2 + v_distance + 13,
        vm->y2 = y2 + 1;
        // axis_of places the strip by this distance, so it must change together with the member's
        // box.
        v->distance = v_distance;
        if (v_increment > 0) v->increment = v_increment;
        // The virtual size stays, so a larger box can make largest_of negative; without the max,
        // clamp would get its bounds in the wrong order, which is undefined.
        v->position = std::clamp(v->position, 0, std::max(0, largest_of(a, true)));
    }
    if (PS_SLIDER* h = a->horizontal) {
        PS_MEMBER* hm = h->member;
        hm->x1 = x1, hm->y1 = y2 + h_distance + 1, hm->x2 = x2 + 1, hm->y2 = y2 + h_distance + 13;
        h->distance = h_distance;
        if (h_increment > 0) h->increment = h_increment;
        h->position = std::clamp(h->position, 0, std::max(0, largest_of(a, false)));
    }
}

void Set_Scrollable_Area_PS_Frameflag(int area, int flag) {
    PS_SCROLL_AREA* a = area_of(area, "Set_Scrollable_Area_PS_Frameflag",
                                "Set_Scrollable_Area_PS_Frameflag");
    // The flag is looked at on the first drawing and after a pan; setting it draws nothing.
    if (a) a->frame = flag;
}

void Add_Scroll_Limits_Events_to_Scrollable_Area(int area, int bottom_code, int top_code) {
    PS_SCROLL_AREA* a = area_of(area, "Add_Scroll_Limits_Events_to_Scrollable_Area",
                                "Add_Scroll_Limits_Events_to_Scrollable_Area");
    if (!a) return;
    // PS_Wheel_Scroll returns these codes when the wheel cannot move the picture; 0 stands for no
    // code.
    a->bottom_limit_code = bottom_code;
    a->top_limit_code = top_code;
}

// ---- the wheel and the engines -------------------------------------------------------------------

bool PS_Wheel_Candidate(const PS_MEMBER* m, int wheel) {
    if (m->type != PS_SCROLL_AREA_MEMBER || m->activity <= 0 || !m->data) return false;
    const PS_SCROLL_AREA* a = static_cast<const PS_SCROLL_AREA*>(m->data);
    // Without a vertical slider the wheel has no use here. With an inactive one the area still
    // takes a turn towards a limit that has a code.
    if (!a->vertical) return false;
    return a->vertical->member->activity > 0 || (a->top_limit_code && wheel > 0) ||
           (a->bottom_limit_code && wheel < 0);
}

int PS_Wheel_Scroll(PS_MEMBER* m, int wheel) {
    PS_SCROLL_AREA* a = static_cast<PS_SCROLL_AREA*>(m->data);
    // Cleared before the first exit, so that one turn of the wheel is not handled twice.
    M_SCROLL = 0;
    if (!a || !a->vertical) return 0;
    if (PROP_SHEET* s = PS_Current())
        for (int i = 0; i < s->capacity; ++i) {
            PS_MEMBER& o = s->members[i];
            if (o.type == PS_SCROLL_AREA_MEMBER && o.activity > 0 && o.data)
                static_cast<PS_SCROLL_AREA*>(o.data)->wheel_target = 0;
        }
    a->wheel_target = 1;
    PS_SLIDER* v = a->vertical;
    int largest = std::max(0, largest_of(a, true));
    // A tenth of the range, held between 15 and 50: a range of 800 gives 50, 300 gives 30 and 100
    // gives 15.
    int step = std::max(std::min(largest / 10, 50), 15);
    // A positive wheel goes towards the top: from 400 with a step of 50, one notch leads to 350.
    int next = std::clamp(v->position - wheel * step, 0, largest);
    if (next != v->position && v->member->activity > 0) {
        v->position = next;
        if (a->drawn) {
            PS_Draw_Scroll_Area(m);
            draw_slider(v->member);
            pxFlsh();
        }
        return v->member->return_code;
    }
    // Reached when the position is already at the end or the slider is inactive.
    if (wheel > 0 && a->top_limit_code) return a->top_limit_code;
    if (wheel < 0 && a->bottom_limit_code) return a->bottom_limit_code;
    return 0;
}

int Quick_Scroll_Prop_Sheet(int index, int wheel) {
    PROP_SHEET* s = PS_Current();
    PS_MEMBER* m = PS_Member(index);
    if (!s || wheel == 0 || !m || m->activity <= 0) return -1;
    // The sheet's own handler is asked first; a nonzero answer means it took the turn.
    if (s->wheel && s->wheel(wheel)) {
        M_SCROLL = 0;
        return -1;
    }
    if (!PS_Wheel_Candidate(m, wheel)) {
        M_SCROLL = 0;
        return -1;
    }
    int code = PS_Wheel_Scroll(m, wheel);
    // A code of 0 also becomes -1, so the area may have scrolled although -1 is returned.
    return code ? code : -1;
}

void PS_Run_Scroll_Engine(PS_MEMBER* m) {
    if (m->type == PS_SCROLL_AREA_MEMBER) run_pan(m);
    else if (m->type == PS_VSLIDER || m->type == PS_HSLIDER) run_slider(m);
    // A press the engine did not take (an area with a code of its own, the
    // trough beside the thumb) ends with its button: one press, one code.
    if (M_LEFT) PS_Wait_Left_Up();
}
