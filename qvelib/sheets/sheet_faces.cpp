// Button faces with a coloured picture snapshot, rounded corners, the
// plain raised face, the layout and drawing of button labels, the mouse
// feedback over a sheet (cursor shape, hover frame of link buttons, frames
// of mouse-layout areas), comment boxes, the flash of the sheet frame, and
// moving a sheet's record.
#include "sheet_int.h"

#include "qvetabel.h"

#include "qvefont.h"
#include "qvekeys.h"
#include "qvemouse.h"
#include "screen_int.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// One corner pattern: a line (or dot) in a sheet colour.
struct Seg {
    int k;
    int ax, ay, bx, by; // offsets from the corner named by the flags
    int corners;        // which coordinates are relative to x2 / y2
};

// Corner reference bits: 1 ax from x2, 2 ay from y2, 4 bx from x2, 8 by from y2.
enum { AX2 = 1, AY2 = 2, BX2 = 4, BY2 = 8 };

// Each of the four coordinates picks its own base, so one table fits a box of any size. With x2 =
// 100 and y1 = 20, {1, -1, 0, -1, 1, AX2 | BX2} becomes a line from (99, 20) to (99, 21).
void draw_segs(const Seg* segs, int n, int x1, int y1, int x2, int y2) {
    for (int i = 0; i < n; ++i) {
        const Seg& s = segs[i];
        int ax = (s.corners & AX2 ? x2 : x1) + s.ax, ay = (s.corners & AY2 ? y2 : y1) + s.ay;
        int bx = (s.corners & BX2 ? x2 : x1) + s.bx, by = (s.corners & BY2 ? y2 : y1) + s.by;
        PS_Line(s.k, ax, ay, bx, by);
    }
}

// Copies the bits of the first end to the second. Without that, a dot at x2 or y2 would become a
// line reaching back to x1 or y1.
#define DOT(k, ax, ay, c) {k, ax, ay, ax, ay, (c) | ((c)&AX2 ? BX2 : 0) | ((c)&AY2 ? BY2 : 0)}

// These patterns reach x2 + 1 and y2 + 1 but not x1 - 1: the outer top-left edge of a raised
// coloured face is already in colour 1.
const Seg k_raised[] = {
    {1, 0, 0, 2, 0, 0},
    {1, 0, 1, 1, 1, 0},
    DOT(1, 0, 2, 0),
    DOT(1, -2, 0, AX2),
    {1, -1, 0, -1, 1, AX2 | BX2},
    {1, 0, 0, 0, 3, AX2 | BX2},
    {1, 1, 0, 1, 5, AX2 | BX2},
    DOT(1, 0, -2, AY2),
    {1, 0, -1, 2, -1, AY2 | BY2},
    {1, 0, 0, 3, 0, AY2 | BY2},
    {1, 0, 1, 5, 1, AY2 | BY2},
    {2, 2, 1, 3, 1, 0},
    {2, 1, 2, 1, 3, 0},
    DOT(2, -2, 1, AX2),
    DOT(2, 1, -2, AY2),
    DOT(4, 3, 0, 0),
    DOT(4, 0, 3, 0),
    DOT(4, -3, 0, AX2),
    DOT(4, 0, -3, AY2),
};

// Here the patterns also start at -1, because the outer top-left edge of a pressed face has colour
// 6 and its corner must be painted over.
const Seg k_pressed[] = {
    {1, -1, -1, -1, 2, 0},
    {1, -1, -1, 2, -1, 0},
    DOT(1, 0, 0, 0),
    {1, -4, -1, 1, -1, AX2 | BX2},
    {1, -2, 0, 1, 0, AX2 | BX2},
    {1, 0, 1, 1, 1, AX2 | BX2},
    DOT(1, 1, 2, AX2),
    {1, -1, -4, -1, 1, AY2 | BY2},
    {1, 0, -2, 0, 1, AY2 | BY2},
    {1, 1, 0, 1, 1, AY2 | BY2},
    DOT(1, 2, 1, AY2),
    {6, 1, 0, 2, 0, 0},
    {6, 0, 1, 0, 2, 0},
    DOT(6, -3, 0, AX2),
    DOT(6, 0, -3, AY2),
    {3, 1, 1, 1, 2, 0},
    DOT(3, 2, 1, 0),
    DOT(3, -2, 1, AX2),
    DOT(3, 1, -2, AY2),
    {2, 0, 2, 0, 3, AX2 | BX2},
    {2, 2, 0, 3, 0, AY2 | BY2},
    DOT(2, -1, 1, AX2),
    DOT(2, 1, -1, AY2),
};

// Some entries mix the bases to draw whole sides: {6, 0, 3, 0, 0, AX2 | BX2 | BY2} runs from (x2,
// y1 + 3) down to (x2, y2).
const Seg k_inactive[] = {
    {1, 0, 0, 3, 0, 0},
    {1, 0, 1, 1, 1, 0},
    {1, 0, 2, 0, 3, 0},
    DOT(1, -2, 0, AX2),
    {1, -1, 0, -1, 3, AX2 | BX2},
    {1, 0, 0, 0, 3, AX2 | BX2},
    DOT(1, 0, -2, AY2),
    {1, 0, -1, 3, -1, AY2 | BY2},
    {1, 0, 0, 3, 0, AY2 | BY2},
    {1, 1, 0, 1, 1, AX2 | BX2 | BY2},
    {1, 0, 1, 1, 1, AY2 | BX2 | BY2},
    {6, 0, 3, 0, 0, AX2 | BX2 | BY2},
    {6, 3, 0, 0, 0, AY2 | BX2 | BY2},
    {4, 2, 1, 3, 1, 0},
    {4, 1, 2, 1, 3, 0},
    DOT(4, -2, 1, AX2),
    DOT(4, 1, -2, AY2),
};
#undef DOT

} // namespace

// The sides stand two pixels outside the box, while top and bottom lie on y1 and y2. The
// bottom-right colour is drawn last and so takes the two shared corners. The foreground colour
// stays changed, so callers must keep it.
void PS_Link_Frame(int x1, int y1, int x2, int y2, PX_COLOR top_left, PX_COLOR bottom_right) {
    pxFgc(top_left);
    pxLine(x1 - 2, y1, x2 + 2, y1);
    pxLine(x1 - 2, y1, x1 - 2, y2);
    pxFgc(bottom_right);
    pxLine(x1 - 2, y2, x2 + 2, y2);
    pxLine(x2 + 2, y1, x2 + 2, y2);
}

namespace {

// ---- hover state ----
int g_shape = 0;
// Points at the data of the marked member. Taking the mark off reads its background and picture,
// so that must happen before the data is freed.
PS_HTMLSTYLE_BUTTON* g_hover = nullptr;
// The box as it was when the mark was drawn. Set_NewPosition_of_PS does not shift it, so marks
// have to come off before a sheet moves.
int g_hx1 = 0, g_hy1 = 0, g_hx2 = 0, g_hy2 = 0;
int g_frame = 0;
int g_fx1 = 0, g_fy1 = 0, g_fx2 = 0, g_fy2 = 0;

// Drawing the same frame a second time removes it. The four lines therefore share no corner pixel,
// since one drawn twice would cancel itself. The view is narrowed to the clip area only for these
// lines and then put back.
void xor_frame(int x1, int y1, int x2, int y2) {
    int v[4];
    bool clip = PS_Area_Clip != 0;
    if (clip) {
        pxQVwp(&v[0], &v[1], &v[2], &v[3]);
        pxView(PS_Area_Clip_X1, PS_Area_Clip_Y1, PS_Area_Clip_X2, PS_Area_Clip_Y2);
    }
    PS_Keep_Fg keep;
    pxSBop(3);
    pxFgc(1);
    pxLine(x1, y1, x2, y1);
    pxLine(x2, y1 + 1, x2, y2);
    pxLine(x2 - 1, y2, x1, y2);
    pxLine(x1, y2 - 1, x1, y1 + 1);
    pxSBop(0);
    if (clip) pxView(v[0], v[1], v[2], v[3]);
}

// Needs g_hover and its box to be set. Switching off draws the same picture and frame in the
// link's background colour, so nothing has to be saved from the screen.
void link_mark(bool on) {
    PS_Keep_Fg keep;
    msHdCu();
    if (on) PS_Fg(2);
    else pxFgc(g_hover->background);
    PS_Draw_Picture(g_hover->hover_picture, g_hx1, g_hy1);
    if (on) PS_Link_Frame(g_hx1, g_hy1, g_hx2, g_hy2, PS_Sheet_Color(2), PS_Sheet_Color(3));
    else PS_Link_Frame(g_hx1, g_hy1, g_hx2, g_hy2, g_hover->background, g_hover->background);
    msShCu();
}

void unmark_link() {
    if (!g_hover) return;
    // g_hover may be cleared only after this call, which still reads the link through it.
    link_mark(false);
    g_hover = nullptr;
}

bool inside(const PS_MEMBER& m, int x, int y) {
    return x >= m.x1 && x <= m.x2 && y >= m.y1 && y <= m.y2;
}

} // namespace

int PS_Hover_Shape() { return g_shape; }

// The test for null matters: with no link marked g_hover is null too, and the comparison alone
// would say yes.
bool PS_Link_Marked(const PS_HTMLSTYLE_BUTTON* link) { return link && link == g_hover; }

// ---- faces ---------------------------------------------------------------------------

int Round_Button_Corners(int x1, int y1, int x2, int y2, int state) {
    PS_Keep_Fg keep;
    if (state > 0) draw_segs(k_pressed, int(std::size(k_pressed)), x1, y1, x2, y2);
    else if (state == 0) draw_segs(k_raised, int(std::size(k_raised)), x1, y1, x2, y2);
    else draw_segs(k_inactive, int(std::size(k_inactive)), x1, y1, x2, y2);
    return 0;
}

// Paints in layers: saved pixels, mask picture, edges, then corners over the edges. A state other
// than 0, even a negative one, counts as pressed. The outer edges lie one pixel outside the box,
// so a face needs room from x1 - 1 to x2 + 1.
int Draw_Colored_Button_Face(int x1, int y1, int x2, int y2, int state, const void* face,
                             const RASTER_PICTURE* mask, int action) {
    if (!face || !mask) return 0;
    msHdCu();
    PS_Keep_Fg keep;
    pxStRc(x1, y1, x2, y2, face);
    PS_Fg(state ? 6 : 4);
    PS_Draw_Picture(mask, x1, y1);
    // inner bottom-right, outer bottom-right, inner top-left, outer top-left
    const int pressed[4] = {1, 2, 3, 6}, raised[4] = {6, 3, 2, 1};
    const int* c = state ? pressed : raised;
    PS_Line(c[0], x1 + 1, y2, x2, y2);
    PS_Line(c[0], x2, y1 + 1, x2, y2);
    PS_Line(c[1], x1, y2 + 1, x2 + 1, y2 + 1);
    PS_Line(c[1], x2 + 1, y1, x2 + 1, y2 + 1);
    PS_Line(c[2], x1, y1, x2 - 1, y1);
    PS_Line(c[2], x1, y1, x1, y2 - 1);
    PS_Line(c[3], x1 - 1, y1 - 1, x2, y1 - 1);
    PS_Line(c[3], x1 - 1, y1 - 1, x1 - 1, y2);
    if (action > 0) Round_Button_Corners(x1, y1, x2, y2, state ? 1 : 0);
    msShCu();
    return 0;
}

// Unlike the coloured face, this one stays inside the box in each of its three states: below 0,
// above 0 and 0.
int Draw_Plain_Button_Face(int x1, int y1, int x2, int y2, int state) {
    msHdCu();
    PS_Keep_Fg keep;
    if (state < 0) {
        PS_Box(1, x1, y1, x2, y2);
        PS_Line(4, x1 + 1, y1 + 1, x2, y1 + 1);
        PS_Line(4, x1 + 1, y1 + 1, x1 + 1, y2);
        PS_Line(6, x1 + 1, y2, x2, y2);
        PS_Line(6, x2, y1 + 1, x2, y2);
    } else if (state > 0) {
        PS_Box(4, x1, y1, x2, y2);
        pxFgc(1);
        pxLine(x1, y1, x2, y1);
        pxLine(x2, y1, x2, y2);
        pxLine(x2, y2, x1, y2);
        pxLine(x1, y2, x1, y1);
    } else {
        PS_Box(4, x1, y1, x2, y2);
        PS_Line(6, x1 + 2, y2 - 1, x2 - 1, y2 - 1);
        PS_Line(6, x2 - 1, y1 + 2, x2 - 1, y2 - 1);
        PS_Line(2, x1 + 1, y1 + 1, x2 - 1, y1 + 1);
        PS_Line(2, x1 + 1, y1 + 1, x1 + 1, y2 - 1);
        PS_Line(3, x1 + 1, y2, x2, y2);
        PS_Line(3, x2, y1 + 1, x2, y2);
    }
    msShCu();
    return 0;
}

// Either both results are set or both are null, and Draw_Colored_Button_Face draws nothing for
// null ones. The caller owns them and hands them to PS_Free_Snapshot. The mouse cursor is not
// hidden here.
void PS_Snapshot(int x1, int y1, int x2, int y2, void** face, RASTER_PICTURE** mask) {
    *face = nullptr;
    *mask = nullptr;
    int bytes = 0;
    if (pxQSvR(x1, y1, x2, y2, nullptr, &bytes) != 0) return;
    void* pixels = std::malloc(size_t(bytes));
    // Both corners belong to the box: x1 = 10 and x2 = 26 give w = 17, which takes 3 bytes a row.
    int w = x2 - x1 + 1, h = y2 - y1 + 1, bpr = (w + 7) / 8;
    RASTER_PICTURE* m = static_cast<RASTER_PICTURE*>(std::malloc(sizeof(RASTER_PICTURE)));
    unsigned char* bits = static_cast<unsigned char*>(std::calloc(size_t(h), size_t(bpr)));
    // One test covers all three allocations and the copying; free accepts null, so the clean-up
    // need not know which one failed.
    if (!pixels || !m || !bits || pxSvRc(x1, y1, x2, y2, pixels) != 0) {
        std::free(pixels), std::free(m), std::free(bits);
        return;
    }
    // The mask is keyed to the colour of the top-left pixel, so that pixel decides which part is
    // recoloured later.
    pxColorMask(x1, y1, x2 + 1, y2 + 1, bits, bpr, pxQDot(x1, y1));
    *m = RASTER_PICTURE{w, h, bpr, bits};
    *face = pixels;
    *mask = m;
}

void PS_Free_Snapshot(void** face, RASTER_PICTURE** mask) {
    std::free(*face);
    *face = nullptr;
    // The bits go first, because their pointer sits in the record freed next.
    if (*mask) std::free((*mask)->bits);
    std::free(*mask);
    *mask = nullptr;
}

// ---- button labels --------------------------------------------------------------------

int Layout_Button_Label(int index) {
    PS_MEMBER* m = PS_Member(index);
    if (!m || m->type != PS_BUTTON_LABEL_MEMBER || !m->data) return 0;
    PS_BUTTON_LABEL* l = static_cast<PS_BUTTON_LABEL*>(m->data);
    // The label follows its button's activity; if the button is not found it keeps its own.
    if (PS_MEMBER* b = PS_Member(l->button)) m->activity = b->activity;
    PS_Layout_Scope scope(PS_Level, index);
    // The anchor is the box corner plus the stored offset. Both are rewritten below so that their
    // sum stays the same and repeated calls do not drift: with px = 100 and xs[3] = -4, the offset
    // becomes 5 and x1 becomes 95.
    int px = m->x1 + l->x_offset, py = m->y1 + l->y_offset;
    int len = l->text ? int(std::strlen(l->text)) : 0;
    int xs[4] = {0, 0, 0, 0}, ys[4] = {0, 0, 0, 0};
    Pop_RFont(unsigned(l->font));
    // Measured around (0, 0), so xs and ys are distances from the anchor. Entry 3 serves as the
    // top left of the box, entry 1 as the bottom right.
    pxBTxX(0, 0, 0, 0, l->text, len, l->flags, nullptr, nullptr, nullptr, nullptr, xs, ys);
    bool turned = l->flags & 0x500;
    l->x_offset = 1 - xs[3];
    l->y_offset = 1 - ys[3];
    m->x1 = px - l->x_offset;
    m->y1 = py - l->y_offset;
    // Bold text is drawn twice, one pixel apart, so the box grows by that pixel: to the right, or
    // downwards for turned text.
    m->x2 = px + xs[1] + 1 + (l->bold && !turned ? 1 : 0);
    m->y2 = py + ys[1] + 1 + (l->bold && turned ? 1 : 0);
    // With activity 0 the box is still brought up to date, but nothing is drawn.
    if (m->activity != 0 && len > 0) {
        PS_Keep_Fg keep;
        msHdCu();
        pxFgc(m->activity > 0 ? l->normal : l->inactive);
        pxBTxt(px, py, px, py, l->text, len, l->flags);
        if (l->bold) {
            if (turned) pxBTxt(px, py + 1, px, py + 1, l->text, len, l->flags);
            else pxBTxt(px + 1, py, px + 1, py, l->text, len, l->flags);
        }
        msShCu();
    }
    Push_RFont();
    return 0;
}

// A second call with the box unchanged takes the dotted frame off again, so remove it before
// laying out the label anew.
int Mark_Button_Label(int index) {
    PS_MEMBER* m = PS_Member(index);
    if (!m || m->type != PS_BUTTON_LABEL_MEMBER) return 0;
    PS_Keep_Fg keep;
    msHdCu();
    pxSBop(3);
    pxSULn(0x5555);
    pxFgc(1);
    pxLine(m->x1, m->y1, m->x2, m->y1);
    pxLine(m->x2, m->y1, m->x2, m->y2);
    pxLine(m->x2, m->y2, m->x1, m->y2);
    pxLine(m->x1, m->y2, m->x1, m->y1);
    // Drawing mode and line pattern are both put back, or later lines would come out dotted or
    // combined with the screen.
    pxSBop(0);
    pxSULn(0xFFFF);
    msShCu();
    return 0;
}

// ---- mouse feedback -------------------------------------------------------------------

int Track_Mouse_Over() {
    PROP_SHEET* s = PS_Current();
    if (!s || !s->members) return 0;
    int x = M_XPOS, y = M_YPOS;
    int wanted = 0;
    bool on_link = false;
    int n = PS_Member_Count < s->capacity ? PS_Member_Count : s->capacity;
    for (int i = 0; i < n; ++i) {
        PS_MEMBER& m = s->members[i];
        if (m.activity <= 0 || !inside(m, x, y)) continue;
        if (m.type == PS_FLOAT_FIELD || m.type == PS_TEXT_FIELD || m.type == PS_TABLE_COLUMN) {
            wanted = 7;
            break;
        }
        if (m.type == PS_LINK_BUTTON && m.data) {
            PS_HTMLSTYLE_BUTTON* l = static_cast<PS_HTMLSTYLE_BUTTON*>(m.data);
            // While the pointer rests on the marked link nothing is drawn again, and the mouse
            // areas are not searched.
            if (l == g_hover) return 0;
            // The old mark must go before g_hover and its box are overwritten, as they are what
            // erases it.
            unmark_link();
            g_hover = l;
            g_hx1 = m.x1, g_hy1 = m.y1, g_hx2 = m.x2, g_hy2 = m.y2;
            link_mark(true);
            wanted = 0;
            on_link = true;
            break;
        }
    }
    if (!on_link) unmark_link();
    int frame = 0;
    const SPEC_MOUSE_LAYOUT_AREA* hit = nullptr;
    for (const SPEC_MOUSE_LAYOUT_AREA* a = s->mouse_areas; a; a = a->next)
        if (x >= a->x1 && x <= a->x2 && y >= a->y1 && y <= a->y2) {
            hit = a;
            wanted = a->cursor;
            frame = a->frame;
            break;
        }
    if (wanted != g_shape) {
        setMouseCursor(wanted);
        g_shape = wanted;
    }
    if (frame != g_frame) {
        msHdCu();
        // The old frame is erased with its old coordinates before the new ones replace them.
        if (g_frame) xor_frame(g_fx1, g_fy1, g_fx2, g_fy2);
        g_frame = frame;
        if (frame) {
            g_fx1 = hit->x1, g_fy1 = hit->y1, g_fx2 = hit->x2, g_fy2 = hit->y2;
            xor_frame(g_fx1, g_fy1, g_fx2, g_fy2);
        }
        msShCu();
    }
    return 0;
}

// With 0 this only tracks the mouse. Otherwise call it while the marks are still on the screen:
// after a repaint, the second drawing of the frame would add one instead of removing it.
int Remove_Hover_Marks(int remove) {
    if (!remove) return Track_Mouse_Over();
    if (g_shape != 0) {
        setMouseCursor(0);
        g_shape = 0;
    }
    if (g_frame) {
        xor_frame(g_fx1, g_fy1, g_fx2, g_fy2);
        g_frame = 0;
    }
    unmark_link();
    return 0;
}

// ---- comment boxes and the frame flash ---------------------------------------------------

int Show_Comment_Box(PS_MEMBER* m) {
    if (!m || !m->comment) return 0;
    // A key still waiting would end the loop below at once.
    clearkeybuffer();
    Pop_RFont(4096);
    std::vector<std::pair<const char*, int>> lines;
    const char* p = m->comment;
    // The lines point into the comment itself without a copy. A newline at the end gives one more,
    // empty line.
    for (;;) {
        const char* e = std::strchr(p, '\n');
        if (!e) {
            lines.push_back({p, int(std::strlen(p))});
            break;
        }
        lines.push_back({p, int(e - p)});
        p = e + 1;
    }
    int w = 0, n = int(lines.size());
    for (auto& l : lines) {
        int ex = 0;
        if (pxQTxX(l.first, l.second, &ex, nullptr, nullptr, nullptr) == 0 && ex > w) w = ex;
    }
    int x1 = M_XPOS, x2 = x1 + w + 10;
    int y1 = M_YPOS + 20, y2 = y1 + n * PS_Char_Height + 5;
    // A box too far right is pushed back inside: with PS_Base_X2 = 639, w = 100 and the mouse at
    // 600, x2 = 710 becomes 634 and x1 becomes 524.
    if (x2 >= PS_Base_X2 - 4) x2 = PS_Base_X2 - 5, x1 = x2 - w - 10;
    if (y2 >= PS_Base_Y2 - 4) y2 = PS_Base_Y2 - 5, y1 = y2 - n * PS_Char_Height - 5;
    PS_Keep_Fg keep;
    msHdCu();
    PS_SAVED_RECT under;
    // Must be saved before the first drawing, as this copy is what removes the box at the end.
    PS_Save_Rect(&under, x1, y1, x2, y2);
    PS_Layout_Scope scope(PS_Level, -1, PS_LAYOUT_POPUP, x1, y1, x2, y2);
    PS_Box(2, x1, y1, x2, y2);
    PS_Line(3, x1, y1, x2, y1);
    PS_Line(3, x2, y1, x2, y2);
    PS_Line(3, x2, y2, x1, y2);
    PS_Line(3, x1, y2, x1, y1);
    PS_Fg(3);
    for (int i = 0; i < n; ++i) pxText(x1 + 5, y1 + (i + 1) * PS_Char_Height, lines[i].first, lines[i].second);
    msShCu();
    QVE_MESSAGE rec;
    InitQVEMessage(&rec);
    for (;;) {
        // Tested before waiting, so a button already held closes the box at once. Leaving the
        // member closes it too, which is why the wait includes mouse moves.
        if (M_LEFT || M_RIGHT || hitkey() >= 0 || !inside(*m, M_XPOS, M_YPOS)) break;
        if (GetQVEMessage(QVE_LEFT_DOWN | QVE_RIGHT_DOWN | QVE_MOVE | QVE_KEY, &rec) &
            QVE_LOOP_ENDED)
            break;
    }
    msHdCu();
    PS_Restore_Rect(&under);
    msShCu();
    Push_RFont();
    return 1;
}

int Flash_Prop_Sheet_Frame() {
    PROP_SHEET* s = PS_Current();
    if (!s || !s->framed) return 0;
    int x1 = s->x1, y1 = s->y1, x2 = s->x2, y2 = s->y2;
    PS_Keep_Fg keep;
    msHdCu();
    pxFgc(-18);
    for (int d = 0; d < 2; ++d) {
        pxLine(x1 + d, y1 + d, x2 - d, y1 + d);
        pxLine(x2 - d, y1 + d, x2 - d, y2 - d);
        pxLine(x2 - d, y2 - d, x1 + d, y2 - d);
        pxLine(x1 + d, y2 - d, x1 + d, y1 + d);
    }
    // Brings the frame to the screen before the wait for the left button's release, which decides
    // how long it shows.
    pxFlsh();
    msShCu();
    QVE_MESSAGE rec;
    InitQVEMessage(&rec);
    GetQVEMessage(QVE_LEFT_UP, &rec);
    msHdCu();
    PS_Sheet_Edges(x1, y1, x2, y2);
    msShCu();
    return 0;
}

// ---- the sheet's record ------------------------------------------------------------------

int Set_NewPosition_of_PS(int dx, int dy) {
    PROP_SHEET* s = PS_Current();
    if (!s) return 0;
    s->x1 += dx, s->x2 += dx, s->y1 += dy, s->y2 += dy;
    s->total_dx += dx, s->total_dy += dy;
    PS_Layout_Moved(dx, dy);
    // The client's own variables follow the move; either pointer may be null.
    if (s->displacement_registered) {
        if (s->displacement_x) *s->displacement_x += dx;
        if (s->displacement_y) *s->displacement_y += dy;
    }
    for (int i = 0; s->members && i < s->capacity; ++i) {
        PS_MEMBER& m = s->members[i];
        m.x1 += dx, m.x2 += dx, m.y1 += dy, m.y2 += dy;
        // A table column draws its lines where its box is.
        if (m.type == PS_TABLE_COLUMN && m.data) {
            PS_TABEL_COLUMN* c = static_cast<PS_TABEL_COLUMN*>(m.data);
            c->x = m.x1, c->y = m.y1;
        }
    }
    return 0;
}

int Get_Prop_Sheet_ReturnCode(int index) {
    PROP_SHEET* s = PS_Current();
    if (!s) return 0;
    if (PS_MEMBER* m = PS_Added_Member(index)) return m->return_code;
    // The index just past the members asks for the window button. A result of 0 can also mean no
    // sheet or an unknown index.
    if (index == PS_Member_Count) return s->window_button_code;
    return 0;
}
