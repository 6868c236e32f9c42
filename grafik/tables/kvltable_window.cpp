// The table window: a table laid out in a rectangle of the current sheet,
// its frame, the body that scrolls through a scrollable-area member, the
// selection, and the colours all tables of the process share.
#include "kvltable.h"
#include "kvltable_int.h"

#include "kvltext.h"
#include "qvefont.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qvestdio.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace {

constexpr int kMembers = 10;
// Indices into the window's member array. Added to button_base they also give the button numbers,
// so both uses change together.
constexpr int kSlotHSlider = 0, kSlotVSlider = 3, kSlotArea = 7;
// Pixels one slider takes from the body's width or height.
constexpr int kSliderRoom = 16;
// Bounds the width of row numbers; the number buffer in drawKVLTableBody is sized from it.
constexpr int kMaxDigits = 99;

KVL_TABLE_COLOURS g_colours;
bool g_colours_set = false;

// Fills the shared colours once. The setter and getter call it too, so colours set before the
// first table is shown are not overwritten later. The drawing uses 0 and 1 for rows, 3 for the
// selection, 4 for bands, 5 and 6 for separators, 7 for text, 8 and 9 for the headers.
void init_colours() {
    if (g_colours_set) return;
    int* c = g_colours.colour;
    c[0] = GetQVEColor(-21);
    c[1] = GetQVEColor(-22);
    c[2] = GetQVEColor(-24);
    c[3] = GetQVEColor(-23);
    c[4] = c[1];
    c[5] = BLACK_CI;
    c[6] = EDIT_BG_CI;
    c[7] = BLACK_CI;
    c[8] = GetQVEColor(-4);
    c[9] = BLACK_CI;
    g_colours_set = true;
}

int colour(int k) { return g_colours.colour[k]; }

// State bit 1 marks a usable table, bit 2 one that is shown; shown needs both.
bool valid(const KVL_TABLE* t) { return t && (t->state & 1); }
bool shown(const KVL_TABLE* t) { return valid(t) && (t->state & 2); }

struct CELLS {
    int cw, ch, base, font;
};
CELLS cells_of(const KVL_TABLE_WINDOW& w) {
    const KVL_TABLE_FONT* f = KVL_Table_Body_Font(w.font_index);
    // Width and height are at least 1 because the layout and the scroll call-back divide by them.
    // The base is added to a cell's lower edge to give the baseline.
    return {std::max(1, int(f->width)), std::max(1, int(f->height)), int(f->base), int(f->font)};
}

// The layout of the table for the area under the working options `options`
// into `w`; the wanted first column and top row brought within the limits.
void layout(const KVL_TABLE* t, const KVL_TABLE_AREA& a, int options, KVL_TABLE_WINDOW& w,
            int* column, int* top) {
    // W starts as the wanted options and ends as the effective ones: a part the table lacks gets
    // its NO bit, so the drawing needs to look only at w.options.
    int W = options;
    w.font_index = (W & KVL_TABLE_SMALL_FONT) ? 1 : 0;
    const CELLS c = cells_of(w);
    const int cw = c.cw, ch = c.ch;
    // The caller's least width is bounded, so that the format and the
    // numbers it makes fit their buffers.
    const int nd = std::clamp(std::max(int(t->digits), int(a.min_digits)), 1, kMaxDigits);
    w.digits = nd;
    // With nd = 4 this gives "%4d", which sets the row numbers flush right.
    QVE_STDIO_FCT->sprintf(w.format, "%%%dd", nd);
    const int x1 = a.x1, y1 = a.y1, x2 = a.x2, y2 = a.y2;

    // With x1 = 100, four digits and cells 8 wide, the numbers take 108 to 139 and the next part
    // starts at 152. The gap of 12 leaves room for the 4 pixels each frame stands out.
    w.xn1 = x1 + 8;
    w.xn2 = x1 + 8 + nd * cw - 1;
    w.xf = (W & KVL_TABLE_NO_ROW_NUMBERS) ? x1 + 8 : x1 + 8 + nd * cw + 12;

    const int fixed_n = t->fixed_last - t->fixed_first + 1;
    if (fixed_n < 1 || (W & KVL_TABLE_NO_FIXED_PART)) {
        W |= KVL_TABLE_NO_FIXED_PART;
        // The range 1 to 0 is an empty one, and the scrolled part moves left into the place of the
        // fixed part.
        w.fixed_first = 1;
        w.fixed_last = 0;
        w.xfe = w.xf - 1;
        w.xs = w.xf;
    } else {
        w.fixed_first = t->fixed_first;
        w.fixed_last = t->fixed_last;
        w.xfe = w.xf + fixed_n * cw - 1;
        // Ten fixed characters of 8 pixels from 152 end at 231, and the scrolled part starts at
        // 241. With 4 pixels of frame on each side, one free pixel column remains between the
        // frames.
        w.xs = w.xf + fixed_n * cw + 9;
    }
    w.xr = x2 - 8;
    w.scroll_first = t->scroll_first;
    w.scroll_last = t->scroll_last;
    const int scount = std::max(1, t->scroll_last - t->scroll_first + 1);

    int yb = y1, header_width = 0;
    const int hsum = t->header_count[0] + t->header_count[1] + t->header_count[2];
    if (hsum < 1 || (W & KVL_TABLE_NO_HEADERS)) {
        W |= KVL_TABLE_NO_HEADERS;
    } else {
        yb = y1 + 12;
        for (int g = 0; g < 3; ++g) {
            const KVL_TABLE_FONT* f = KVL_Table_Header_Font(g);
            yb += t->header_count[g] * f->height;
            // Each line is measured in the font of its own group, as draw_frame will draw it.
            for (int i = 0; i < t->header_count[g]; ++i)
                header_width = std::max(header_width, MT_String_Length(t->header[g][i]) * f->width);
        }
        header_width += 18;
    }
    w.header_x = x1 + 12;
    w.header_top = y1 + 6;
    w.head_top = yb + 8;
    const int heads = t->head_count[0] + t->head_count[1];
    if (heads < 1 || (W & KVL_TABLE_NO_COLUMN_HEADS)) {
        W |= KVL_TABLE_NO_COLUMN_HEADS;
        // An empty band, its bottom above its top; the body then starts where the heads would have
        // been.
        w.head_bottom = w.head_top - 1;
        w.yt = yb + 8;
    } else {
        w.head_bottom = w.head_top + heads * ch - 1;
        w.yt = w.head_top + heads * ch + 8;
    }
    const int feet = t->footer_count[0] + t->footer_count[1];
    w.foot_bottom = y2 - 8;
    if (feet < 1 || (W & KVL_TABLE_NO_FOOTERS)) {
        W |= KVL_TABLE_NO_FOOTERS;
        w.foot_top = w.foot_bottom + 1;
        w.yb = y2 - 8;
    } else {
        w.foot_top = y2 - 8 - feet * ch + 1;
        // The body ends 8 pixels above the footers, enough for the frames of both.
        w.yb = y2 - 8 - feet * ch - 8;
    }
    // The size that would show the whole table. Only differences of coordinates go in, so the
    // result does not depend on how large the given area is.
    int need_w = (w.xs - x1) + 8 + scount * cw;
    int need_h = (y2 - w.yb) + (w.yt - y1) + std::max(1, int(t->rows)) * ch;

    // Sliders: the horizontal one first; a vertical one narrows the body,
    // which may call for the horizontal one after all.
    const int requested = W;
    W &= ~(KVL_TABLE_HSLIDER | KVL_TABLE_VSLIDER);
    auto try_horizontal = [&] {
        if ((W & KVL_TABLE_NO_HSLIDER) || (W & KVL_TABLE_HSLIDER)) return;
        // Example for the second call: 50 characters of 8 pixels just fit a body of 400. A
        // vertical slider takes 16, only 48 characters fit, and now the horizontal slider is
        // needed too.
        if (!(requested & KVL_TABLE_HSLIDER) && (w.xr - w.xs + 1) / cw >= scount) return;
        W |= KVL_TABLE_HSLIDER;
        w.yb -= kSliderRoom;
        need_h += kSliderRoom;
    };
    try_horizontal();
    if (!(W & KVL_TABLE_NO_VSLIDER) &&
        ((requested & KVL_TABLE_VSLIDER) || (w.yb - w.yt + 1) / ch < t->rows)) {
        W |= KVL_TABLE_VSLIDER;
        w.xr -= kSliderRoom;
        need_w += kSliderRoom;
        try_horizontal();
    }
    // Long header lines widen the wanted size unless the caller accepts narrow headers.
    if (!(W & KVL_TABLE_NARROW_HEADERS)) need_w = std::max(need_w, header_width);

    // At least one character and one row count as visible even in an area too small for them,
    // which keeps the scroll limits below in order.
    w.visible_chars = std::max(1, (w.xr - w.xs + 1) / cw);
    w.visible_rows = std::max(1, (w.yb - w.yt + 1) / ch);
    // The horizontal slider goes below the footers, so these move up by its room; yb was already
    // raised in try_horizontal.
    if (W & KVL_TABLE_HSLIDER) {
        w.foot_top -= kSliderRoom;
        w.foot_bottom -= kSliderRoom;
    }
    w.frame_l = w.xs - 4;
    w.frame_t = w.yt - 4;
    w.frame_r = w.xr + 4;
    w.frame_b = w.yb + 4;
    w.fixed_frame_l = w.xf - 4;
    w.fixed_frame_r = w.xfe + 4;

    // The last position that still fills the body: with characters 11 to 80 and 50 visible it is
    // 31, with 200 rows and 20 visible the top row 181. If everything fits, the limit is the start
    // itself.
    w.max_column = std::max(t->scroll_last - w.visible_chars + 1, int(t->scroll_first));
    w.max_top = std::max(t->rows - w.visible_rows + 1, 1);
    *column = std::clamp(*column, int(t->scroll_first), int(w.max_column));
    *top = std::clamp(*top, 1, int(w.max_top));

    if (t->selection.row > 0) {
        W |= KVL_TABLE_SELECTION_SHOWN;
        // The window keeps its own copy, so that show_selection still knows the marked row after
        // the table's selection has changed.
        w.selection = t->selection;
    } else {
        W &= ~KVL_TABLE_SELECTION_SHOWN;
        w.selection = {0, 0, 0};
    }
    w.options = W;
    w.info = {kMembers, need_w, need_h};
}

// Saves and restores what the drawing changes.
struct KEEP {
    int view[4];
    int fg;
    // Reads the viewport and colour at the point of declaration; the destructor puts them back on
    // every way out of the scope.
    KEEP() {
        pxQVwp(&view[0], &view[1], &view[2], &view[3]);
        pxQFgc(&fg);
    }
    ~KEEP() {
        pxView(view[0], view[1], view[2], view[3]);
        pxFgc(fg);
    }
    // Clips to the rectangle within the viewport found at the start; false
    // when nothing of it is left.
    bool clip(int x1, int y1, int x2, int y2) const {
        // Cut against the viewport saved at the start, not the present one, so one clip does not
        // narrow the next. On false the viewport stays as it was, and the caller has to skip its
        // drawing.
        x1 = std::max(x1, view[0]);
        y1 = std::max(y1, view[1]);
        x2 = std::min(x2, view[2]);
        y2 = std::min(y2, view[3]);
        if (x1 > x2 || y1 > y2) return false;
        pxView(x1, y1, x2, y2);
        return true;
    }
};

void box(int k, int x1, int y1, int x2, int y2) {
    pxFgc(colour(k));
    pxRect(x1, y1, x2, y2);
}

// One part of a line (scrolled or fixed) at (left, top) to `right`, its
// first shown character c0 and `count` characters to the end of its range.
struct PART {
    // Characters count from 1. `count` runs to the end of the range, not of the visible part; what
    // goes beyond `right` is cut off by the viewport.
    int left, right, c0, count;
};

void separators(const KVL_TABLE* t, const PART& p, int cw, int y1, int y2) {
    for (int i = 0; i < t->column_count; ++i) {
        // The line stands behind character columns[i]: with columns[i] = 20, c0 = 11 and cells 8
        // wide it is at left + 80, where character 21 begins.
        int x = p.left + int((t->columns[i] - (p.c0 - 1)) * cw);
        // Ending the loop here relies on the column positions being in ascending order.
        if (x > p.right) break;
        if (x <= p.left) continue;
        pxFgc(colour(5));
        pxLine(x, y1, x, y2);
        pxFgc(colour(6));
        pxLine(x - 1, y1, x - 1, y2);
    }
}

void text(const CELLS& c, const PART& p, int baseline, const char* line, int flags) {
    if (!line) return;
    pxFgc(colour(7));
    // Draw_Text_Line is given the number of characters to skip, hence c0 - 1.
    Draw_Text_Line(c.font, p.left, baseline, line, p.c0 - 1, p.count, flags);
}

// A band of column heads or footers in one part: background, separators and
// the lines, group A with bold_a, group B with bold_b.
void band(const KVL_TABLE* t, const CELLS& c, const PART& p, int top, int bottom, char** a, int na,
          char** b, int nb, int bold_a, int bold_b, const KEEP& keep) {
    // Part and rows come in already displaced, unlike those for row_in_part. The clip also stops
    // the text, which is passed with its full remaining length.
    if (!keep.clip(p.left - 3, top - 3, p.right + 3, bottom + 3)) return;
    box(4, p.left - 3, top - 3, p.right + 3, bottom + 3);
    separators(t, p, c.cw, top - 3, bottom + 3);
    // The baseline runs on through both groups, so group B follows directly below group A.
    int y = top + c.ch + c.base;
    for (int i = 0; i < na; ++i, y += c.ch) text(c, p, y, a[i], bold_a);
    for (int i = 0; i < nb; ++i, y += c.ch) text(c, p, y, b[i], bold_b);
}

PART fixed_part(const KVL_TABLE_WINDOW& w) {
    // Without the displacement: row_in_part adds it itself, while callers of band and separators
    // have to add it first.
    return {w.xf, w.xfe, w.fixed_first, w.fixed_last - w.fixed_first + 1};
}
bool has_fixed(const KVL_TABLE_WINDOW& w) { return !(w.options & KVL_TABLE_NO_FIXED_PART); }

int row_colour(const KVL_TABLE* t, int r) {
    const int i = r - 1, g = t->row_group;
    // Groups below 2 mean single rows in turn, which also keeps a zero out of the division. With a
    // group of 5, rows 1 to 5 get colour 0 and rows 6 to 10 colour 1.
    if (g < 2) return (i % 2) ? 1 : 0;
    return ((i / g) % 2) ? 1 : 0;
}

// Row r of one part at its place below the top row `top`.
void row_in_part(const KVL_TABLE* t, const CELLS& c, const PART& p, int r, int top,
                 const KEEP& keep, int dx, int dy) {
    const KVL_TABLE_WINDOW& w = t->win;
    const int y = w.yt + dy + (r - top) * c.ch;
    // The part is displaced here, so callers pass it undisplaced; adding dx before the call would
    // move the row twice.
    PART q = {p.left + dx, p.right + dx, p.c0, p.count};
    if (!keep.clip(q.left - 2, w.yt + dy - 2, q.right + 2, w.yb + dy + 2)) return;
    box(row_colour(t, r), q.left - 1, y, q.right + 1, y + c.ch - 1);
    // Lines beyond the last row get their background only, which wipes what an earlier position
    // showed there.
    if (r > t->rows) return;
    const KVL_SELECTION& s = w.selection;
    if ((w.options & KVL_TABLE_SELECTION_SHOWN) && s.row == r) {
        const int visible = (q.right - q.left + 1) / c.cw;
        // Selection and visible characters are intersected. For 15 to 30 with c0 = 11 and cells 8
        // wide the bar runs from left + 32 to left + 159. A selection across fixed and scrolled
        // part gets its piece in each.
        const int from = std::max(s.first, q.c0), to = std::min(s.last, q.c0 + visible - 1);
        if (from <= to)
            box(3, q.left + (from - q.c0) * c.cw, y, q.left - 1 + (to - q.c0 + 1) * c.cw,
                y + c.ch - 1);
    }
    // Drawn after the selection's bar, so that lines and text stay visible on it.
    separators(t, q, c.cw, y, y + c.ch - 1);
    text(c, q, y + c.ch + c.base, t->row[r - 1], 0);
}

// Collects a call's drawing in the back buffer and shows it with one flush
// at the end of the outermost call.
struct COLLECT {
    // pxBuff hands back the previous setting. An inner COLLECT gets -1, sees that an outer one is
    // already collecting, and leaves flush and reset to it.
    int prev = pxBuff(-1);
    ~COLLECT() {
        if (prev == -1) return;
        pxFlsh();
        pxBuff(prev);
    }
};

// Draws what does not move when the table scrolls: background, headers, frames, and the fixed
// part's heads and footers. The text of the scrolled bands is left to drawKVLTableBody, which has
// to follow.
void draw_frame(KVL_TABLE* t) {
    KVL_TABLE_WINDOW& w = t->win;
    const KVL_TABLE_AREA& a = t->area;
    const int dx = w.dx, dy = w.dy;
    const int x1 = a.x1 + dx, y1 = a.y1 + dy, x2 = a.x2 + dx, y2 = a.y2 + dy;
    KEEP keep;
    Pop_RFont(0);
    if (keep.clip(x1, y1, x2, y2)) {
        pxFgc(GetQVEColor(-1));
        pxRect(x1, y1, x2, y2);
        Draw_Funny_Area_to_PS(6, x1, y1, x2, y2, 0);
        // Declared while the viewport is cut to the table's area, so no later clip through it can
        // reach outside that area.
        KEEP inside;
        if (inside.clip(x1 + 2, y1 + 2, x2 - 2, y2 - 2)) {
            const CELLS c = cells_of(w);
            if (!(w.options & KVL_TABLE_NO_HEADERS)) {
                box(8, x1 + 1, y1 + 1, x2 - 1, w.head_top + dy - 9);
                static const unsigned kScreenFont[3] = {0x1001, 0x1000, 0x1002};
                int top = w.header_top + dy;
                pxFgc(colour(9));
                for (int g = 0; g < 3; ++g) {
                    const KVL_TABLE_FONT* f = KVL_Table_Header_Font(g);
                    Set_RFont(kScreenFont[g]);
                    for (int i = 0; i < t->header_count[g]; ++i, top += f->height) {
                        const char* line = t->header[g][i];
                        pxFgc(colour(9));
                        Draw_Text_Line(int(kScreenFont[g]), w.header_x + dx, top + f->height + f->base,
                                       line, 0, MT_String_Length(line), 0);
                    }
                }
                Set_RFont(0);
                const int yb = w.head_top - 8 + dy;
                Draw_Funny_Line_to_PS(1, x1 + 2, yb, x2 - 2, yb);
            }
            Set_RFont(unsigned(c.font));
            // Takes undisplaced coordinates and adds dx and dy itself, whereas the band calls
            // below get displaced ones.
            auto band_frame = [&](int left, int right, int top, int bottom) {
                box(4, left - 4 + dx, top - 4 + dy, right + 4 + dx, bottom + 4 + dy);
                Draw_Funny_Area_to_PS(1, left - 4 + dx, top - 4 + dy, right + 4 + dx, bottom + 4 + dy, 0);
            };
            PART fixed = fixed_part(w);
            fixed.left += dx;
            fixed.right += dx;
            if (!(w.options & KVL_TABLE_NO_COLUMN_HEADS)) {
                band_frame(w.xs, w.xr, w.head_top, w.head_bottom);
                if (has_fixed(w)) {
                    band_frame(w.xf, w.xfe, w.head_top, w.head_bottom);
                    band(t, c, fixed, w.head_top + dy, w.head_bottom + dy, t->head[0], t->head_count[0],
                         t->head[1], t->head_count[1], 1, 0, inside);
                }
            }
            if (!(w.options & KVL_TABLE_NO_FOOTERS)) {
                band_frame(w.xs, w.xr, w.foot_top, w.foot_bottom);
                if (has_fixed(w)) {
                    band_frame(w.xf, w.xfe, w.foot_top, w.foot_bottom);
                    band(t, c, fixed, w.foot_top + dy, w.foot_bottom + dy, t->footer[0],
                         t->footer_count[0], t->footer[1], t->footer_count[1], 0, 1, inside);
                }
            }
            // The last band left the viewport narrowed to itself; without this reset the frames
            // below would be cut off.
            inside.clip(x1 + 2, y1 + 2, x2 - 2, y2 - 2);
            if (!(w.options & KVL_TABLE_NO_ROW_NUMBERS)) {
                box(4, w.xn1 - 4 + dx, w.frame_t + dy, w.xn2 + 4 + dx, w.frame_b + dy);
                Draw_Funny_Area_to_PS(1, w.xn1 - 4 + dx, w.frame_t + dy, w.xn2 + 4 + dx,
                                      w.frame_b + dy, 0);
            }
            box(0, w.frame_l + 2 + dx, w.frame_t + 2 + dy, w.frame_r - 2 + dx, w.frame_b - 2 + dy);
            Draw_Funny_Area_to_PS(4, w.frame_l + dx, w.frame_t + dy, w.frame_r + dx, w.frame_b + dy, 0);
            if (has_fixed(w)) {
                box(0, w.fixed_frame_l + 2 + dx, w.frame_t + 2 + dy, w.fixed_frame_r - 2 + dx,
                    w.frame_b - 2 + dy);
                Draw_Funny_Area_to_PS(4, w.fixed_frame_l + dx, w.frame_t + dy, w.fixed_frame_r + dx,
                                      w.frame_b + dy, 0);
                PART f = fixed_part(w);
                f.left += dx;
                f.right += dx;
                if (inside.clip(f.left - 2, w.frame_t + 2 + dy, f.right + 2, w.frame_b - 2 + dy))
                    separators(t, f, c.cw, w.frame_t + 2 + dy, w.frame_b - 2 + dy);
            }
        }
    }
    Push_RFont();
    // Everything the body draws has to be drawn again.
    w.top_drawn = 0;
    w.column_drawn = 0;
}

} // namespace

// Draws what the scroll position (column c, top row top) changes.
void drawKVLTableBody(KVL_TABLE* t, int dx, int dy, int column, int top) {
    KVL_TABLE_WINDOW& w = t->win;
    // Remembered for drawKVLTableRow, which gets no displacement of its own.
    w.dx = dx;
    w.dy = dy;
    COLLECT collect;
    KEEP keep;
    const CELLS c = cells_of(w);
    Pop_RFont(unsigned(c.font));
    // A new column changes the heads and footers, a new top row the row numbers and the fixed
    // part; the scrolled rows are drawn for either.
    const bool new_column = column != w.column_drawn, new_top = top != w.top_drawn;
    const PART scrolled = {w.xs + dx, w.xr + dx, column, w.scroll_last - column + 1};
    if (new_column) {
        if (!(w.options & KVL_TABLE_NO_COLUMN_HEADS))
            band(t, c, scrolled, w.head_top + dy, w.head_bottom + dy, t->head[0], t->head_count[0],
                 t->head[1], t->head_count[1], 1, 0, keep);
        if (!(w.options & KVL_TABLE_NO_FOOTERS))
            band(t, c, scrolled, w.foot_top + dy, w.foot_bottom + dy, t->footer[0],
                 t->footer_count[0], t->footer[1], t->footer_count[1], 0, 1, keep);
    }
    // Counts whole rows only; the strip left below them is filled separately.
    const int last = top + w.visible_rows - 1;
    if (new_top && !(w.options & KVL_TABLE_NO_ROW_NUMBERS) &&
        keep.clip(w.xn1 - 3 + dx, w.frame_t + 1 + dy, w.xn2 + 3 + dx, w.frame_b - 1 + dy)) {
        box(4, w.xn1 - 3 + dx, w.frame_t + 1 + dy, w.xn2 + 3 + dx, w.frame_b - 1 + dy);
        pxFgc(colour(7));
        // Numbers stop at the last row, even if the body has room for more.
        for (int r = top; r <= std::min(last, int(t->rows)); ++r) {
            char number[kMaxDigits + 16];
            QVE_STDIO_FCT->sprintf(number, w.format, r);
            pxText(w.xn1 + dx, w.yt + dy + (r - top) * c.ch + c.ch + c.base, number,
                   int(std::strlen(number)));
        }
    }
    if (keep.clip(w.xs - 2 + dx, w.yt - 2 + dy, w.xr + 2 + dx, w.yb + 2 + dy)) {
        box(0, w.xs - 2 + dx, w.yt - 2 + dy, w.xr + 2 + dx, w.yt - 1 + dy);
        const PART p = {w.xs, w.xr, column, w.scroll_last - column + 1};
        for (int r = top; r <= last; ++r) row_in_part(t, c, p, r, top, keep, dx, dy);
        keep.clip(w.xs - 2 + dx, w.yt - 2 + dy, w.xr + 2 + dx, w.yb + 2 + dy);
        // A body 165 pixels high holds ten rows of 16; the remaining 5 pixels and the 2 of margin
        // get background, and the column separators run on through them.
        const int below = w.yt + dy + w.visible_rows * c.ch;
        if (below <= w.yb + 2 + dy) {
            box(0, w.xs - 2 + dx, below, w.xr + 2 + dx, w.yb + 2 + dy);
            separators(t, scrolled, c.cw, below, w.yb + 2 + dy);
        }
    }
    if (new_top && has_fixed(w)) {
        const PART f = fixed_part(w);
        for (int r = top; r <= last; ++r) row_in_part(t, c, f, r, top, keep, dx, dy);
        PART fd = f;
        fd.left += dx;
        fd.right += dx;
        const int below = w.yt + dy + w.visible_rows * c.ch;
        if (keep.clip(fd.left - 2, below, fd.right + 2, w.yb + 2 + dy)) {
            box(0, fd.left - 2, below, fd.right + 2, w.yb + 2 + dy);
            separators(t, fd, c.cw, below, w.yb + 2 + dy);
        }
    }
    Push_RFont();
    // Recorded at the end, since the tests above compare with the old position; drawKVLTableRow
    // and the scroll call-back rely on these values.
    w.column_drawn = column;
    w.top_drawn = top;
}

// Row r again at the current position, when it is visible.
void drawKVLTableRow(KVL_TABLE* t, int r) {
    KVL_TABLE_WINDOW& w = t->win;
    const int top = w.top_drawn;
    // A top row of 0 means the body has not been drawn since the last frame, so there is no
    // position to draw the row at.
    if (top < 1 || r < top || r >= top + w.visible_rows) return;
    COLLECT collect;
    KEEP keep;
    const CELLS c = cells_of(w);
    Pop_RFont(unsigned(c.font));
    row_in_part(t, c, {w.xs, w.xr, w.column_drawn, w.scroll_last - w.column_drawn + 1}, r, top,
                keep, w.dx, w.dy);
    if (has_fixed(w)) row_in_part(t, c, fixed_part(w), r, top, keep, w.dx, w.dy);
    Push_RFont();
}

int KVLTable_Draw_Fct(int, int sx, int sy, int ax, int ay, int, int, intptr_t data) {
    KVL_TABLE* t = reinterpret_cast<KVL_TABLE*>(data);
    // The area may still call after deactivateKVLTable, which only clears the state bit; such
    // calls draw nothing.
    if (!shown(t)) return 0;
    KVL_TABLE_WINDOW& w = t->win;
    const CELLS c = cells_of(w);
    // Pixels become cells: with first column 11 and cells of 8 by 16, sx = 80 gives column 21 and
    // sy = 48 gives top row 4. Parts of a cell are dropped, so the body moves by whole characters
    // and rows.
    const int column = std::clamp(w.scroll_first + sx / c.cw, int(w.scroll_first), int(w.max_column));
    const int top = std::clamp(sy / c.ch + 1, 1, int(w.max_top));
    // A position already drawn is left alone. The area was registered at frame_l + 2 and frame_t +
    // 2, so the difference to ax and ay is the sheet's displacement.
    if (column != w.column_drawn || top != w.top_drawn)
        drawKVLTableBody(t, ax - w.frame_l - 2, ay - w.frame_t - 2, column, top);
    return 0;
}

namespace {

// Is -1 when the table was shown without sliders, as it then has no scrollable area.
int area_member(const KVL_TABLE* t) { return t->win.member[kSlotArea]; }

// The scrollable area's size and sliders for the layout now in the table.
void shape_scroll_area(KVL_TABLE* t) {
    KVL_TABLE_WINDOW& w = t->win;
    const int m = area_member(t);
    if (m < 0) return;
    const CELLS c = cells_of(w);
    const int x1 = w.frame_l + 2, y1 = w.frame_t + 2, x2 = w.frame_r - 2, y2 = w.frame_b - 2;
    const int scount = std::max(1, w.scroll_last - w.scroll_first + 1);
    // The virtual size is the visible size plus the hidden cells: of 55 characters 48 are visible,
    // so 7 times 8 = 56 pixels are added, and the end of the scroll range is just max_column.
    // activateKVLTable computes the same, so change both together.
    const int vw = (x2 - x1) + 1 + std::max(0, scount - w.visible_chars) * c.cw;
    const int vh = (y2 - y1) + 1 + std::max(0, t->rows - w.visible_rows) * c.ch;
    Reshape_Scrollable_Area_PS(m, x1, y1, x2, y2, 4, c.ch, w.foot_bottom + 8 - w.frame_b, c.cw);
    Resize_Origin_of_Scrollable_Area_PS(m, vw, vh);
    // A slider that has nothing left to scroll is made inactive, not removed, because
    // relayout_shown keeps the room for it.
    if (w.member[kSlotHSlider] >= 0)
        Change_Activity_PS(w.member[kSlotHSlider], w.scroll_first < w.max_column ? 1 : -1);
    if (w.member[kSlotVSlider] >= 0)
        Change_Activity_PS(w.member[kSlotVSlider], w.max_top > 1 ? 1 : -1);
}

void set_scroll_origin(KVL_TABLE* t, int column, int top) {
    const int m = area_member(t);
    if (m < 0) return;
    const CELLS c = cells_of(t->win);
    // The reverse of the sum in KVLTable_Draw_Fct: column 21 with first column 11 and cells 8 wide
    // gives 80. The two must stay in step, or the body would jump after being placed.
    Set_Scrollable_Area_PS(m, std::max(0, (column - t->win.scroll_first) * c.cw),
                           std::max(0, (top - 1) * c.ch));
}

// Lays a shown table out again with the sliders it has, keeps its place and
// draws it whole.
void relayout_shown(KVL_TABLE* t) {
    COLLECT collect;
    KVL_TABLE_WINDOW& w = t->win;
    // Sliders are added as members only in activateKVLTable. Each one present is therefore
    // demanded and each one absent forbidden, whatever the new contents would call for.
    int options = t->area.options & ~(KVL_TABLE_HSLIDER | KVL_TABLE_VSLIDER | KVL_TABLE_NO_HSLIDER |
                                      KVL_TABLE_NO_VSLIDER);
    options |= (w.options & KVL_TABLE_HSLIDER) ? KVL_TABLE_HSLIDER : KVL_TABLE_NO_HSLIDER;
    options |= (w.options & KVL_TABLE_VSLIDER) ? KVL_TABLE_VSLIDER : KVL_TABLE_NO_VSLIDER;
    // Read before draw_frame resets it; if nothing has been drawn yet, the place given at
    // activation counts. layout then brings both values within the new limits.
    int column = w.column_drawn ? w.column_drawn : t->area.first_column;
    int top = w.top_drawn ? w.top_drawn : t->area.top_row;
    layout(t, t->area, options, w, &column, &top);
    // The frame first: it clears what the old layout showed (the row
    // numbers' band) before the area takes its new place over it.
    draw_frame(t);
    shape_scroll_area(t);
    set_scroll_origin(t, column, top);
    drawKVLTableBody(t, w.dx, w.dy, column, top);
    // The sliders last: the area finds its body drawn at the position.
    if (area_member(t) >= 0) Refresh_Scrollable_Area_PS(area_member(t));
}

} // namespace

int activateKVLTable(KVL_TABLE* t, const KVL_TABLE_AREA* area) {
    // A table already shown is refused; it has to be deactivated before it can go to another
    // sheet.
    if (!valid(t) || (t->state & 2) || !area) return 0;
    init_colours();
    COLLECT collect;
    t->area = *area;
    KVL_TABLE_WINDOW& w = t->win;
    w = KVL_TABLE_WINDOW{};
    // -1 marks an empty slot, since 0 can be a member's number.
    std::fill(std::begin(w.member), std::end(w.member), -1);
    int column = area->first_column, top = area->top_row;
    layout(t, t->area, t->area.options, w, &column, &top);
    draw_frame(t);
    const CELLS c = cells_of(w);
    const int base = t->area.button_base;
    // Without a slider no scrollable area is made, and the body is drawn only by direct calls.
    if (w.options & (KVL_TABLE_HSLIDER | KVL_TABLE_VSLIDER)) {
        const int x1 = w.frame_l + 2, y1 = w.frame_t + 2, x2 = w.frame_r - 2, y2 = w.frame_b - 2;
        const int scount = std::max(1, w.scroll_last - w.scroll_first + 1);
        const int vw = (x2 - x1) + 1 + std::max(0, scount - w.visible_chars) * c.cw;
        const int vh = (y2 - y1) + 1 + std::max(0, t->rows - w.visible_rows) * c.ch;
        const int m = Add_Scrollable_Area_to_PS(x1, y1, x2, y2, 1, base + kSlotArea, vw, vh,
                                                KVLTable_Draw_Fct, reinterpret_cast<intptr_t>(t), 1);
        w.member[kSlotArea] = m;
        if (m >= 0 && (w.options & KVL_TABLE_HSLIDER) && w.visible_chars > 1)
            w.member[kSlotHSlider] =
                Add_HSlider_to_Scrollable_Area(m, w.foot_bottom + 8 - w.frame_b, c.cw,
                                               w.scroll_first < w.max_column ? 1 : -1,
                                               base + kSlotHSlider);
        if (m >= 0 && (w.options & KVL_TABLE_VSLIDER) && w.visible_rows > 1)
            w.member[kSlotVSlider] = Add_VSlider_to_Scrollable_Area(
                m, 4, c.ch, w.max_top > 1 ? 1 : -1, base + kSlotVSlider);
    }
    // Must come before the area is refreshed, because its call-back ignores a table that is not
    // shown.
    t->state |= 2;
    set_scroll_origin(t, column, top);
    drawKVLTableBody(t, 0, 0, column, top);
    if (area_member(t) >= 0) Refresh_Scrollable_Area_PS(area_member(t));
    return 1;
}

int getKVLTableInfo(KVL_TABLE* t, const KVL_TABLE_AREA* area, KVL_TABLE_INFO* info) {
    if (!valid(t) || !area || !info) return 0;
    // The layout goes into a local window, so asking for the size changes nothing in the table,
    // even while it is shown.
    KVL_TABLE_WINDOW w{};
    int column = area->first_column, top = area->top_row;
    layout(t, *area, area->options, w, &column, &top);
    *info = w.info;
    return 1;
}

int deactivateKVLTable(KVL_TABLE* t) {
    if (!shown(t)) return 0;
    // Only the mark goes; the members stay with the sheet, and the picture stays until the sheet
    // is removed.
    t->state &= ~2;
    return 1;
}

int redrawKVLTable(KVL_TABLE* t, int flags) {
    if (!valid(t)) return 0;
    constexpr int kMask = 0x3320;
    // Only the options in the mask can be changed here; other bits in `flags` are ignored and the
    // table keeps its own.
    t->area.options = (t->area.options & ~kMask) | (flags & kMask);
    if (shown(t)) relayout_shown(t);
    return 1;
}

int moveKVLTable(KVL_TABLE* t, int dx, int dy) {
    if (!shown(t)) return 0;
    const int column = t->win.column_drawn, top = t->win.top_drawn;
    // Zeroed after the position has been read, so that the body counts as new and is drawn whole.
    // dx and dy replace the old displacement and are not added to it.
    t->win.column_drawn = t->win.top_drawn = 0;
    drawKVLTableBody(t, dx, dy, column, top);
    return 1;
}

int scrollKVLTable(KVL_TABLE* t, int, int, int column, int row) {
    if (!shown(t)) return 0;
    const int m = area_member(t);
    // A table without sliders has no area to move, which still counts as success.
    if (m < 0) return 1;
    COLLECT collect;
    // Column and row may lie beyond the end: the call-back, which does the drawing, clamps them to
    // the limits of the layout.
    set_scroll_origin(t, column, row);
    Refresh_Scrollable_Area_PS(m);
    return 1;
}

int updateKVLTable(KVL_TABLE*, int, int, int) { return 0; }

int getKVLTableButton(KVL_TABLE* t, int member) {
    // Negative members are refused because empty slots hold -1 and would match. With button_base
    // 12 the vertical slider in slot 3 answers as 15 and the area as 19.
    if (!shown(t) || member < 0) return -1;
    for (int k = 0; k < kMembers; ++k)
        if (t->win.member[k] == member) return t->area.button_base + k;
    return -1;
}

namespace {

// The shown selection follows the table's; old and new rows drawn again.
void show_selection(KVL_TABLE* t) {
    COLLECT collect;
    KVL_TABLE_WINDOW& w = t->win;
    const KVL_SELECTION old = w.selection;
    w.selection = t->selection;
    if (t->selection.row > 0) w.options |= KVL_TABLE_SELECTION_SHOWN;
    else w.options &= ~KVL_TABLE_SELECTION_SHOWN;
    // The window already holds the new selection here, so drawing the old row again removes its
    // mark. If the selection stays in the same row, this one call shows the change.
    if (old.row > 0) drawKVLTableRow(t, old.row);
    if (t->selection.row > 0 && t->selection.row != old.row) drawKVLTableRow(t, t->selection.row);
}

} // namespace

int setKVLTableSelection(KVL_TABLE* t, const KVL_SELECTION* selection) {
    if (!valid(t) || !selection) return 0;
    KVL_SELECTION s = *selection;
    // Limits are cut to the table's width: row 5 from -3 to 200 in a table 80 wide becomes 1 to
    // 80. A row outside the table or an empty range clears the selection, and the call still
    // returns 1.
    s.first = std::max(s.first, 1);
    s.last = std::min(s.last, int(t->width));
    if (s.row < 1 || s.row > t->rows || s.first > t->width || s.last < s.first || s.last < 1)
        s = {0, 0, 0};
    // Compared before the new value is stored, so setting the same selection again draws nothing.
    const bool changed = s.row != t->selection.row || s.first != t->selection.first ||
                         s.last != t->selection.last;
    t->selection = s;
    if (shown(t) && changed) show_selection(t);
    return 1;
}

int clearKVLTableSelection(KVL_TABLE* t) {
    if (!valid(t)) return 0;
    const bool had = t->selection.row > 0;
    t->selection = {0, 0, 0};
    if (shown(t) && had) show_selection(t);
    return 1;
}

int getKVLTableSelection(KVL_TABLE* t, KVL_SELECTION* selection) {
    if (!selection) return 0;
    if (!valid(t)) {
        *selection = {0, 0, 0};
        return 0;
    }
    *selection = t->selection;
    return 1;
}

// Takes over `source` in every case: it is deleted on success and on failure, and the caller must
// not use it afterwards. Only a source that is also the target is left alone.
int assignKVLTable(KVL_TABLE* target, KVL_TABLE* source) {
    if (!valid(target) || !valid(source)) {
        if (source && source != target) deleteKVLTable(source);
        return 0;
    }
    if (source == target) return 1;
    // The contents change hands; place, window and state stay.
    std::swap(target->header_count, source->header_count);
    // Swapping leaves the old contents in `source`, so deleting it frees them. A new content field
    // of KVL_TABLE has to be swapped here as well, or it would stay behind and go with the source.
    std::swap(target->header, source->header);
    std::swap(target->head_count, source->head_count);
    std::swap(target->head, source->head);
    std::swap(target->footer_count, source->footer_count);
    std::swap(target->footer, source->footer);
    std::swap(target->rows, source->rows);
    std::swap(target->width, source->width);
    std::swap(target->column_count, source->column_count);
    std::swap(target->row_group, source->row_group);
    std::swap(target->fixed_first, source->fixed_first);
    std::swap(target->fixed_last, source->fixed_last);
    std::swap(target->scroll_first, source->scroll_first);
    std::swap(target->scroll_last, source->scroll_last);
    std::swap(target->columns, source->columns);
    std::swap(target->row, source->row);
    std::swap(target->digits, source->digits);
    std::swap(target->selection, source->selection);
    std::swap(target->print_options, source->print_options);
    source->state &= ~2;
    deleteKVLTable(source);
    // The window still holds the ranges of the old contents, so the layout is made again; the
    // position is kept as far as the new table reaches.
    if (shown(target)) relayout_shown(target);
    return 1;
}

int refreshKVLTable(KVL_TABLE* t, FILE* stream) {
    if (!valid(t)) return 0;
    KVL_TABLE* fresh = readKVLTableFromFILE(stream);
    // If reading fails, the table keeps its old contents.
    if (!fresh) return 0;
    return assignKVLTable(t, fresh);
}

int setKVLTableColours(const KVL_TABLE_COLOURS* colours) {
    if (!colours) return 0;
    // The defaults have to be there first, since the caller may set only some of the colours.
    init_colours();
    // An entry of -10000 leaves that colour as it is. Tables on the screen are not drawn again
    // here; they take the new colours with their next drawing.
    for (int k = 0; k < 10; ++k)
        if (colours->colour[k] != -10000) g_colours.colour[k] = colours->colour[k];
    return 1;
}

int getKVLTableColours(KVL_TABLE_COLOURS* colours) {
    if (!colours) return 0;
    init_colours();
    *colours = g_colours;
    return 1;
}
