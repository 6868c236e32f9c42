// The engines of open lists: a string list or a symbol list drops down
// below its box, follows the mouse (string lists also the cursor keys),
// scrolls by its buttons, its thumb and its edges, and closes writing the
// chosen entry into the client's int.
#include "sheet_int.h"

#include "qvefont.h"
#include "qvekeys.h"
#include "qvemouse.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Opens a list below its box, tracks the user's choice and puts the screen back. The two public
// runners check the member and hand it to run_list, which fills an OpenList with either a string
// or a symbol list. open() has to come first, since it derives the row height, frame, first
// visible row and thumb and saves the pixels underneath. run() then loops over keys, mouse
// position and button, moving the highlight or the visible rows until the list closes. It returns
// 0 after a click on a row or key 13, and 1 when the list was dropped.
constexpr int k_string_row = 13;

// Exactly one of sl and yl is set, and most steps branch on sl. The pixel fields mean nothing
// until open() has run.
struct OpenList {
    PS_MEMBER* m = nullptr;
    PS_STRINGLIST* sl = nullptr; // one of the two
    PS_SYMBOLLIST* yl = nullptr;
    // Rows first to first + vis - 1 are on screen. hl is an index into the whole list, may lie
    // outside that window after scrolling, and is -1 when no row is marked.
    int count = 0, vis = 1, first = 0, hl = -1;
    int x1 = 0, x2 = 0, top = 0, bottom = 0;
    int row_h = 1;
    int ch = 0;
    int thumb_len = 0, thumb_pos = 0, track = 0;
    PS_SAVED_RECT saved{};
    QVE_MESSAGE rec{};

    int sel() const {
        int* p = sl ? sl->selection : yl->selection;
        return p ? *p : -1;
    }
    void set_sel(int v) {
        if (int* p = sl ? sl->selection : yl->selection) *p = v;
    }
    // Compares the pointer, so an entry with its own text of five dashes remains an ordinary,
    // selectable row.
    bool separator(int i) const { return sl && sl->texts[i] == STRING_LIST_SEPARATOR; }
    bool scrolling() const { return count > vis; }
    // String rows: baseline; symbol rows: top of the row.
    int row_y(int i) const {
        return sl ? top + ch + 1 + k_string_row * (i - first) : top + 4 + (i - first) * row_h;
    }
    // Undoes row_y: string row k of the window covers the 13 pixels from top + ch - 8 + 13k, so
    // with ch 16 and first 0 a y of top + 22 gives d = 14 and row 1. The clamp lets callers pass a
    // y above or below the rows and still get a visible one.
    int row_at(int y) const {
        int d = sl ? y - top - ch + 8 : y - top - 7;
        int r = (d >= 0 ? d / row_h : -1) + first;
        return std::clamp(r, first, first + vis - 1);
    }
    void move_mouse_to(int i) {
        int y = sl ? row_y(i) : row_y(i) + row_h / 2;
        int x = (x1 + x2) / 2;
        msStCu(x, y);
        // The loop in run() reads M_XPOS and M_YPOS on its next turn, so in this mode they are set
        // by hand. A string row's baseline maps back to the same row through row_at, where d is
        // 13k + 9.
        if (Get_msStCu_Mode() != 0) {
            M_XPOS = x, M_YPOS = y;
            rec.x = x, rec.y = y;
        }
    }

    void draw_string_row(int i, bool marked) {
        int by = row_y(i);
        int lx = x1 + 8, rx = lx + sl->width * PS_Char_Width;
        int v[4];
        pxQVwp(&v[0], &v[1], &v[2], &v[3]);
        pxView(x1, std::max(top, by - 9), x2 - 20, std::min(bottom, by + 3));
        if (marked)
            pxFgc(PS_MARK_BACK);
        else
            PS_Fg(8);
        pxRect(lx, by - 9, rx, by + 3);
        const char* t = sl->texts[i];
        if (marked)
            pxFgc(PS_MARK_TEXT);
        else
            pxFgc(sl->values[i]);
        if (t == STRING_LIST_SEPARATOR)
            PS_Draw_Separator(lx, x2 - 25, by);
        else if (t)
            pxText(lx, by, t, int(std::strlen(t)));
        pxView(v[0], v[1], v[2], v[3]);
    }
    // The ridge frame around a hovered picture, or its erasure.
    void symbol_frame(int i, bool on) {
        const PS_SYMBOL_ENTRY& e = yl->entries[i];
        if (e.layers <= 0) return;
        int px = x1 + e.x_offset, py = row_y(i) + e.y_offset;
        int a = px - 2, b = py - 2, c = px + e.width + 1, d = py + e.height + 1;
        // Colour 8 is the one draw_rows fills the background with, so drawing the same lines in it
        // removes the frame without touching the picture.
        int lt = on ? 2 : 8, rb = on ? 3 : 8;
        PS_Line(lt, a, b, c, b);
        PS_Line(lt, a, b, a, d);
        PS_Line(rb, a + 1, b + 1, c - 1, b + 1);
        PS_Line(rb, a + 1, b + 1, a + 1, d - 1);
        PS_Line(rb, a, d, c, d);
        PS_Line(rb, c, b, c, d);
        PS_Line(lt, a + 1, d - 1, c - 1, d - 1);
        PS_Line(lt, c - 1, b + 1, c - 1, d - 1);
    }
    void draw_row(int i, bool marked) {
        // highlight() can ask for a row that scroll_to has just moved out of view.
        if (i < first || i >= first + vis) return;
        if (sl) {
            draw_string_row(i, marked);
        } else {
            int v[4];
            pxQVwp(&v[0], &v[1], &v[2], &v[3]);
            pxView(x1, top + 2, x2 - 20, bottom - 2);
            symbol_frame(i, marked);
            pxView(v[0], v[1], v[2], v[3]);
        }
    }
    void draw_rows() {
        if (sl) {
            for (int i = first; i < first + vis; ++i) draw_string_row(i, i == hl);
            return;
        }
        int v[4];
        pxQVwp(&v[0], &v[1], &v[2], &v[3]);
        pxView(x1, top + 2, x2 - 20, bottom - 2);
        PS_Box(8, x1 + 2, top + 2, x2 - 20, bottom - 2);
        for (int i = first; i < first + vis; ++i) {
            Draw_Symbol_Picture(x1, row_y(i), &yl->entries[i], 0xffff);
            if (i == hl) symbol_frame(i, true);
        }
        pxView(v[0], v[1], v[2], v[3]);
    }
    void highlight(int i) {
        if (i == hl) return;
        if (hl >= 0) draw_row(hl, false);
        hl = i;
        if (hl >= 0) draw_row(hl, true);
        pxFlsh();
    }

    int track_top() const { return top + 18; }
    // Needs count > vis, because the thumb's place is divided by count - vis. Five visible string
    // rows of 20 make bottom - top 73, track 22, thumb_len 5 and room 17, so first 7 puts the
    // thumb at 8 and first 15 at 17, its lowest place.
    void place_thumb() {
        track = bottom - top - 51;
        thumb_len = std::max(4, int(std::lround(double(bottom - top - 53) * vis / count)));
        thumb_len = std::min(thumb_len, track);
        int room = track - thumb_len;
        thumb_pos = room > 0 ? int(std::lround(double(first) * room / (count - vis))) : 0;
    }
    void draw_bar(bool pressed = false) {
        if (!scrolling()) return;
        PS_Draw_Trough(x2 - 17, track_top(), bottom - 33);
        Draw_Scroll_Thumb(x2 - 17, track_top(), thumb_len, thumb_pos, bottom - 33, 1,
                          pressed ? 1 : 0);
    }
    // Clamps so that the last page stays full: 20 entries with 5 visible stop at first 15. An
    // unchanged first returns at once, which also keeps place_thumb away from lists that fit. hl
    // is left as it is, so the caller marks the row it wants.
    void scroll_to(int f) {
        f = std::clamp(f, 0, count - vis);
        if (f == first) return;
        first = f;
        draw_rows();
        place_thumb();
        draw_bar();
        pxFlsh();
    }

    void open() {
        count = sl ? sl->count : yl->count;
        // v refers to the list's own record, so a row count cut down here, such as 5 to 3 for
        // three entries, stays there for later openings.
        int& v = sl ? sl->visible : yl->visible;
        v = std::max(1, std::min(v, count));
        vis = v;
        // row_at divides by row_h, so it must not be zero.
        row_h = sl ? k_string_row : std::max(1, yl->entry_height);
        ch = PS_Char_Height;
        x1 = m->x1, x2 = m->x2;
        top = m->y2 + 1;
        bottom = m->y2 + 9 + row_h * vis;
        // Moves the whole frame up, keeping its height: with PS_Base_Y2 480 and bottom 490, d is
        // 11 and bottom becomes 479.
        if (bottom >= PS_Base_Y2) {
            int d = bottom - PS_Base_Y2 + 1;
            top -= d, bottom -= d;
        }
        // Has to precede the first line drawn, and reaches one pixel further out to include the
        // outline.
        PS_Save_Rect(&saved, x1 - 1, top - 1, x2 + 1, bottom + 1);
        pxFgc(PS_Sheet_Color(1));
        pxLine(x1 - 1, top - 1, x2 + 1, top - 1);
        pxLine(x1 - 1, bottom + 1, x2 + 1, bottom + 1);
        pxLine(x1 - 1, top - 1, x1 - 1, bottom + 1);
        pxLine(x2 + 1, top - 1, x2 + 1, bottom + 1);
        PS_Box(8, x1 + 2, top + 2, x2 - 2, bottom - 2);
        PS_Line(2, x1, bottom, x2, bottom);
        PS_Line(2, x2, top, x2, bottom);
        PS_Line(3, x1 + 1, top + 1, x2 - 1, top + 1);
        PS_Line(3, x1 + 1, top + 1, x1 + 1, bottom - 1);
        PS_Line(6, x1, top, x2 - 1, top);
        PS_Line(6, x1, top, x1, bottom - 1);
        PS_Line(4, x1 + 1, bottom - 1, x2 - 1, bottom - 1);
        PS_Line(4, x2 - 1, top + 1, x2 - 1, bottom - 1);
        int s = sel();
        // Centres the selection: entry 10 of 20 with 5 visible gives first 8. A selection outside
        // the list leaves first at 0.
        if (s >= 0 && s < count) first = std::clamp(s - vis / 2, 0, count - vis);
        draw_rows();
        Draw_Small_Button(x2 - 17, bottom - 17, 0, &BREAK_BUTTON_RASTER);
        if (scrolling()) {
            place_thumb();
            draw_bar();
            Draw_Small_Button(x2 - 17, top + 3, 0, &FLY_UP_BUTTON_RASTER);
            Draw_Small_Button(x2 - 17, bottom - 32, 0, &FLYDWN_BUTTON_RASTER);
        }
        pxFlsh();
    }

    // The thumb follows the mouse while the button is held.
    void drag_thumb() {
        // The distance from the thumb's top to the mouse is kept, so the thumb does not jump when
        // grabbed.
        int grip = M_YPOS - (track_top() + thumb_pos);
        draw_bar(true);
        msVisi(-1);
        pxFlsh();
        QVE_MESSAGE r;
        InitQVEMessage(&r);
        while (M_LEFT) {
            PS_Wait(QVE_LEFT_UP | QVE_MOVE, &r);
            int room = track - thumb_len;
            int p = std::clamp(M_YPOS - grip - track_top(), 0, std::max(room, 0));
            if (p == thumb_pos) continue;
            thumb_pos = p;
            int f = room > 0 ? int(std::lround(double(p) * (count - vis) / room)) : 0;
            if (f != first) {
                first = std::clamp(f, 0, count - vis);
                draw_rows();
            }
            draw_bar(true);
            pxFlsh();
        }
        msVisi(0);
        place_thumb();
        draw_bar();
        pxFlsh();
    }

    // A click into the button column: 1 when it closes the list.
    bool column_click() {
        int y = M_YPOS;
        if (y >= bottom - 17) {
            Draw_Small_Button(x2 - 17, bottom - 17, 1, &BREAK_BUTTON_RASTER);
            pxFlsh();
            PS_Wait_Left_Up();
            return true;
        }
        if (scrolling()) {
            int dir = 0, bx = x2 - 17, by = 0;
            RASTER_PICTURE* pic = nullptr;
            if (y >= bottom - 31 && first + vis < count)
                dir = 1, by = bottom - 32, pic = &FLYDWN_BUTTON_RASTER;
            else if (y <= top + 17 && first > 0)
                dir = -1, by = top + 3, pic = &FLY_UP_BUTTON_RASTER;
            if (dir) {
                Draw_Small_Button(bx, by, 1, pic);
                PS_Repeat_While_Held([&] {
                    int f = first;
                    scroll_to(first + dir);
                    return first != f;
                });
                PS_Wait_Left_Up();
                Draw_Small_Button(bx, by, 0, pic);
                pxFlsh();
                return false;
            }
            int t = track_top() + thumb_pos;
            if (y >= t && y < t + thumb_len) {
                drag_thumb();
                return false;
            }
        }
        PS_Wait_Left_Up();
        return false;
    }

    // The loop of the open list: the result.
    int run() {
        // A button still down from opening the list would otherwise pick a row on the first turn.
        PS_Wait_Left_Up();
        Save_Mouse_Position();
        bool restricted = Pop_Mouse_Move_Restriction(x1, top, x2, bottom) == 0;
        InitQVEMessage(&rec);
        rec.x = M_XPOS, rec.y = M_YPOS;
        int s = sel();
        int start = s >= first && s < first + vis ? s : s >= first + vis ? first + vis - 1 : first;
        highlight(start);
        move_mouse_to(start);
        unsigned flags = QVE_LEFT_DOWN | QVE_MOVE | (sl ? unsigned(QVE_KEY) : 0u);
        int result = 1;
        for (;;) {
            unsigned extra = 0;
            if (sl && hitkey() >= 0) {
                int k = getkey();
                int r = hl >= 0 ? hl : row_at(M_YPOS);
                if (k == 328 || k == 336) {
                    r = std::clamp(r + (k == 328 ? -1 : 1), 0, count - 1);
                    if (r < first) scroll_to(r);
                    if (r >= first + vis) scroll_to(r - vis + 1);
                    highlight(r);
                    // Without this the next turn would take the row under the resting mouse and
                    // undo the key.
                    move_mouse_to(r);
                } else if (k == 13) {
                    r = std::clamp(r, 0, count - 1);
                    // A separator closes the list with 0 as well but leaves the client's int
                    // alone.
                    if (!separator(r)) set_sel(r);
                    result = 0;
                    break;
                } else {
                    result = 1;
                    break;
                }
            } else if (M_XPOS >= x2 - 17) {
                highlight(-1);
                if (M_LEFT && column_click()) {
                    result = 1;
                    break;
                }
            } else if (M_YPOS >= bottom - 1 && first + vis < count) {
                scroll_to(first + 1);
                highlight(row_at(M_YPOS));
                // Asking for a timeout lets the list go on scrolling while the mouse rests on the
                // edge.
                extra = QVE_TIMEOUT;
            } else if (M_YPOS <= top + 1 && first > 0) {
                scroll_to(first - 1);
                highlight(row_at(M_YPOS));
                extra = QVE_TIMEOUT;
            } else {
                int r = row_at(M_YPOS);
                highlight(r);
                if (M_LEFT) {
                    if (yl || !separator(r)) set_sel(r);
                    result = 0;
                    break;
                }
            }
            rec.timeout = 20;
            // Held on an edge, the button must not end every wait at once.
            unsigned f = extra ? (flags & ~unsigned(QVE_LEFT_DOWN)) | QVE_LEFT_CHANGE | extra : flags;
            rec.left = M_LEFT;
            PS_Wait(f, &rec);
        }
        PS_Wait_Left_Up();
        if (restricted) Push_Mouse_Move_Restriction();
        Restore_Mouse_Position();
        PS_Restore_Rect(&saved);
        pxFlsh();
        return result;
    }
};

// Sets up view, font and layout for the popup and holds keep and scope until the return. Pop_RFont
// comes before the work and Push_RFont after it, both on the same condition, so that the pair
// stays balanced for symbol lists too.
int run_list(PS_MEMBER* m, PS_STRINGLIST* sl, PS_SYMBOLLIST* yl) {
    PS_Keep_Fg keep;
    int v[4];
    pxQVwp(&v[0], &v[1], &v[2], &v[3]);
    pxView(0, 0, PS_Screen_Width() - 1, PS_Screen_Height() - 1);
    if (sl) Pop_RFont(unsigned(sl->font));
    PS_Layout_Scope scope(PS_Level, -1, PS_LAYOUT_POPUP);
    OpenList o;
    o.m = m, o.sl = sl, o.yl = yl;
    Draw_Small_Button(m->x2 - 17, m->y1 + 3, 1, &FLYDWN_BUTTON_RASTER);
    o.open();
    int r = o.run();
    if (sl) Push_RFont();
    pxView(v[0], v[1], v[2], v[3]);
    return r;
}

} // namespace

// Returns 1, as for a dropped list, when there is nothing to open. An empty list must stop here,
// because open() shows at least one row and would read an entry that was not filled.
int Run_String_List(PS_MEMBER* m, int) {
    if (!m || m->type != PS_STRING_LIST || !m->data) return 1;
    PS_STRINGLIST* l = static_cast<PS_STRINGLIST*>(m->data);
    if (l->count <= 0) return 1;
    return run_list(m, l, nullptr);
}

int Run_Symbol_List(PS_MEMBER* m) {
    if (!m || m->type != PS_SYMBOL_LIST || !m->data) return 1;
    PS_SYMBOLLIST* l = static_cast<PS_SYMBOLLIST*>(m->data);
    if (l->count <= 0) return 1;
    return run_list(m, nullptr, l);
}
