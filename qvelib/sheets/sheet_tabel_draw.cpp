// Drawing of tables: a whole column as activation draws it, a range of
// lines of every column while the table is scrolled or edited, the line
// numbers beside the table and the ridge under a table that ends in view.
// All with raster font 0; the foreground colour is given back.
#include "sheet_int.h"

#include "qvetabel.h"

#include "qvefont.h"
#include "qvemouse.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Turns table cells into text of fixed width and paints them, either a whole column with its frame
// or a range of lines across the columns. Both ways of drawing share one cell text routine and the
// same row pitch of H() + 2. Draw_Column_of_Tabel stores the column's corner in c->x and c->y, and
// Draw_Tabel_Lines later paints from those stored values, so they must be current before it runs.
// Each public drawing routine pairs Pop_RFont with Push_RFont and msHdCu with msShCu, so an early
// return has to come before the pair is opened.
void Tabel_Cell_Text(const PS_TABEL_COLUMN* c, int line, char* out) {
    int w = c->width;
    if (c->kind == 2) {
        const char* t = line >= 0 && line < c->count ? c->cells.text[line].text : "";
        // The scan stops at the column width, so a cell filled to its last character needs no
        // terminator. "AB" in a column of width 5 comes out as "AB" and three blanks.
        int n = int(strnlen(t, size_t(w)));
        std::memcpy(out, t, size_t(n));
        std::memset(out + n, ' ', size_t(w - n));
        // The terminator goes behind the width, so out must have room for width + 1 characters.
        out[w] = 0;
        return;
    }
    char buf[128];
    double v = line >= 0 && line < c->count ? c->cells.doub[line].value : 0.0;
    int n = std::snprintf(buf, sizeof buf, c->format ? c->format : "%g", v);
    // snprintf returns the length the text would have had, or a negative value on failure. The
    // clamp keeps n within what buf really holds.
    n = std::clamp(n, 0, int(sizeof buf) - 1);
    // A number is never shown with a trailing point: the point moves out.
    if (w >= 1 && n >= w && buf[w - 1] == '.') {
        // With width 4 and the text "123.456", buf[3] is the point, so the cell shows " 123"
        // instead of "123.".
        std::memmove(buf + 1, buf, size_t(w - 1));
        buf[0] = ' ';
    }
    // A text longer than the column is cut, not rounded: 12345 in width 3 shows "123".
    int k = std::min(n, w);
    std::memcpy(out, buf, size_t(k));
    std::memset(out + k, ' ', size_t(w - k));
    out[w] = 0;
}

namespace {

int H() { return PS_Char_Height; }
int W() { return PS_Char_Width; }

void cell_text(const PS_TABEL_COLUMN* c, int line, int x, int baseline) {
    char text[512];
    // The text needs width + 1 bytes, so 511 is the widest column drawn; the cells of a wider one
    // stay empty.
    if (c->width >= int(sizeof text)) return;
    Tabel_Cell_Text(c, line, text);
    pxText(x, baseline, text, c->width);
}

void text_colour(const PS_TABEL_COLUMN* c) {
    if (c->activity == 1) PS_Fg(9);
    else pxFgc(c->inactive_colour);
}

bool marked(const PS_TABEL* t, int line) {
    // A single marked line has no end yet.
    int s = t->mark_start, e = t->mark_end;
    return s >= 0 && (line == s || (line > s && line <= e));
}

// The box of the line-number column.
struct NumberBox {
    int left, right, top, bottom;
};
NumberBox number_box(const PS_TABEL* t) {
    int X = t->member->x1, Y = t->member->y1, d = t->count_digits;
    NumberBox b;
    // The right edge is fixed by count_x and the box grows to the left with the number of digits.
    b.left = X + t->count_x - d * W() - 2;
    b.right = X + t->count_x + 2;
    b.top = Y + t->count_y;
    b.bottom = b.top + t->visible * (H() + 2) + 8;
    return b;
}

void draw_numbers(const PS_TABEL* t) {
    int d = std::clamp(t->count_digits, 0, 16);
    int x = t->member->x1 + t->count_x - d * W();
    int y = t->member->y1 + t->count_y + H() + 3;
    PS_Fg(13);
    for (int i = 0; i < t->visible; ++i) {
        char text[40];
        int n = std::snprintf(text, sizeof text, "                %d", t->scroll + i + 1);
        pxText(x, y + i * (H() + 2), text + n - d, d);
    }
}

// The ridge at the bottom of a table that ends in view.
void ridge(const PS_TABEL_COLUMN* c, int x1, int x2, int y) {
    bool on = c->activity == 1;
    PS_Line(on ? 2 : 4, x1, y, x2, y);
    PS_Line(on ? 3 : 6, x1, y + 2, x2, y + 2);
}

} // namespace

void PS_Draw_Line_Numbers(PS_TABEL* t, bool activity) {
    if (!t->member) return;
    PS_Keep_Fg keep;
    Pop_RFont(0);
    msHdCu();
    NumberBox b = number_box(t);
    // An inactive table has its number box cleared together with the border and gets nothing more.
    // For an active table with activity unset only the inside is cleared, because the four lines
    // below paint over the border anyway.
    if (activity || !t->active) PS_Box(1, b.left - 1, b.top - 1, b.right + 1, b.bottom + 1);
    if (t->active) {
        if (!activity) PS_Box(1, b.left, b.top, b.right, b.bottom);
        int rb = activity ? 4 : 2, lt = activity ? 11 : 15;
        PS_Line(rb, b.right + 1, b.top, b.right + 1, b.bottom + 1);
        PS_Line(rb, b.left - 1, b.bottom + 1, b.right + 1, b.bottom + 1);
        PS_Line(lt, b.left - 1, b.top, b.left - 1, b.bottom);
        PS_Line(lt, b.left - 1, b.top, b.right, b.top);
        draw_numbers(t);
    }
    msShCu();
    Push_RFont();
}

void Draw_Column_of_Tabel(PS_MEMBER* m) {
    PS_TABEL_COLUMN* c = static_cast<PS_TABEL_COLUMN*>(m->data);
    if (!c || !c->tabel || c->activity == 0) return;
    const PS_TABEL* t = c->tabel;
    // Draw_Tabel_Lines does not look at the member, so the corner is kept here for it.
    c->x = m->x1, c->y = m->y1;
    int x = c->x, y = c->y, R = t->visible;
    // The text starts 8 to the right of x, and the 16 added to its width leave the same 8 on the
    // other side.
    int x2 = x + c->width * W() + 16, yb = y + R * (H() + 2) + 9;
    PS_Keep_Fg keep;
    Pop_RFont(0);
    msHdCu();
    PS_Box(1, x, y, x2, yb - 1);
    if (c->activity == 1 || c->activity == -1) {
        bool on = c->activity == 1;
        PS_Line(on ? 2 : 4, x, yb, x2, yb);
        PS_Line(on ? 2 : 4, x2, y, x2, yb);
        PS_Line(on ? 3 : 6, x, y, x2, y);
        PS_Line(on ? 3 : 6, x, y, x, yb);
    }
    int rows = 0;
    // The loop ends at the view height or at the column's own count, whichever comes first; rows
    // then tells where the empty part begins.
    for (int i = 0; i < R && t->scroll + i < c->count; ++i, ++rows) {
        // The first row starts right under the frame and is taller than the rest. With H() = 14
        // the rows cover 1 to 22, 22 to 38 and so on, each starting where the one before ended.
        int top = i == 0 ? y + 1 : y + i * (H() + 2) + 6;
        int bottom = y + (i + 1) * (H() + 2) + 6;
        if (c->activity == 1) pxFgc(TABEL_CELL_CI);
        else PS_Fg(1);
        pxRect(x + 1, top, x2 - 1, bottom);
        text_colour(c);
        cell_text(c, t->scroll + i, x + 8, y + i * (H() + 2) + H() + 2);
    }
    int below = rows == 0 ? y + 1 : y + rows * (H() + 2) + 6;
    // When all lines fit into the view, the table visibly ends with a ridge. Otherwise, and also
    // with max_lines 0, the cell colour runs on down to the frame.
    if (t->line_count <= R && t->max_lines != 0) {
        PS_Box(1, x + 1, below, x2 - 1, y + R * (H() + 2) + 7);
        ridge(c, x + 1, x2 - 1, below);
    } else {
        if (c->activity == 1) pxFgc(TABEL_CELL_CI);
        else PS_Fg(1);
        pxRect(x + 1, below, x2 - 1, y + R * (H() + 2) + 8);
    }
    msShCu();
    Push_RFont();
}

// Draws lines from up to but not including to, clipped to the view and to each column's count, and
// then repaints what lies below the last line drawn.
void Draw_Tabel_Lines(PS_TABEL* t, int from, int to) {
    PS_Keep_Fg keep;
    Pop_RFont(0);
    msHdCu();
    // count_scroll holds the scroll position the numbers were last drawn for, so they are painted
    // again only after scrolling. A caller that needs them at an unchanged position must call
    // PS_Draw_Line_Numbers.
    if (t->count_on && t->scroll != t->count_scroll && t->member) {
        NumberBox b = number_box(t);
        if (t->active) {
            PS_Box(1, b.left, b.top + 1, b.right, b.bottom);
            draw_numbers(t);
        } else {
            PS_Box(1, b.left - 1, b.top - 1, b.right + 1, b.bottom + 1);
        }
        t->count_scroll = t->scroll;
    }
    for (int i = 0; i < t->column_count; ++i) {
        PS_TABEL_COLUMN* c = t->columns[i];
        if (c->activity == 0) continue;
        int x = c->x, y = c->y, xr = x + c->width * W() + 15;
        bool on = c->activity == 1;
        int last_bottom = -1;
        for (int line = std::max(from, t->scroll); line < to && line < c->count; ++line) {
            int r = line - t->scroll;
            if (r >= t->visible) break;
            int top = r == 0 ? y + 3 : y + r * (H() + 2) + 6;
            int bottom = r == 0 ? top + H() + 7 : top + H() + 2;
            if (on) {
                pxFgc(marked(t, line) ? TABEL_MARK_CI : TABEL_CELL_CI);
                pxRect(x + 1, top - 2, xr, bottom - 2);
            } else {
                PS_Box(1, x + 1, top, xr, bottom);
            }
            text_colour(c);
            cell_text(c, line, x + 8, y + H() + 2 + r * (H() + 2));
            last_bottom = bottom;
        }
        // A column without a line in the range is left untouched, the space under its lines
        // included.
        if (last_bottom < 0) continue;
        int end = y + t->visible * (H() + 2) + 8;
        // Here to decides whether the table goes on: with to = 10, a table of 20 lines is filled
        // to the frame and one of 10 lines gets the ridge.
        if (t->line_count > to || t->max_lines == 0) {
            if (on) pxFgc(TABEL_CELL_CI);
            else PS_Fg(1);
            pxRect(x + 1, last_bottom - 1, xr, end);
        } else {
            PS_Box(1, x + 1, last_bottom, xr, end);
            if (t->line_count > 0) PS_Line(1, x + 1, last_bottom - 1, xr, last_bottom - 1);
            ridge(c, x + 1, xr, last_bottom);
        }
    }
    msShCu();
    Push_RFont();
    pxFlsh();
}
