// Info texts: the row store (add, set, append, clear, truncate), the layout
// of the rows for a window, the frame, the rows' drawing, the scrollable
// area with its sliders when the content does not fit, and the automatic
// scrolling that moves the shown content and draws only the newest row.
#include "infotext.h"

#include "kvltext.h"

#include "qvefont.h"
#include "qvepx.h"
#include "qvesheet.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Formatted rows hold at most this many characters.
constexpr int k_format_size = 1012;

// Stands in for a style number that names no style, so callers of style_of get no null style.
const INFO_TEXT_STYLE k_default_style = {-1, -1, 0, 0, 0, 0};

// Shared by all info texts: entry 0 clears the content's background, entry 1 is the text colour of
// rows without a colour of their own.
int32_t g_colours[3];
bool g_colours_filled = false;

void fill_colours() {
    // The colours are read once, so a later change of BLACK_CI does not reach them. Without the
    // flag a second call would overwrite what setInfoTextColours stored.
    if (g_colours_filled) return;
    g_colours[0] = GetQVEColor(-21);
    g_colours[1] = BLACK_CI;
    g_colours[2] = GetQVEColor(-24);
    g_colours_filled = true;
}

bool valid(const INFO_TEXT* t) { return t && (t->state & INFO_TEXT_VALID); }
bool shown(const INFO_TEXT* t) { return valid(t) && (t->state & INFO_TEXT_SHOWN); }
// Does not test t itself, so callers check valid or shown first. Hidden is an activity of a shown
// text, not the opposite of shown: the layout is kept, but no rows are drawn.
bool hidden(const INFO_TEXT* t) { return t->state & INFO_TEXT_HIDDEN; }
bool autoscrolling(const INFO_TEXT* t) { return shown(t) && (t->state & INFO_TEXT_AUTOSCROLL); }

// The activity the state stands for: -1 shown but inactive, 0 hidden, 1 active.
int state_activity(const INFO_TEXT* t) {
    if (t->state & INFO_TEXT_HIDDEN) return 0;
    if (t->state & INFO_TEXT_INACTIVE) return -1;
    return 1;
}

void set_activity_state(INFO_TEXT* t, int activity) {
    // Both bits are cleared first so that at most one is set afterwards. A value other than 0 and
    // -1 leaves both clear and so counts as active.
    t->state &= ~(INFO_TEXT_HIDDEN | INFO_TEXT_INACTIVE);
    if (activity == 0)
        t->state |= INFO_TEXT_HIDDEN;
    else if (activity == -1)
        t->state |= INFO_TEXT_INACTIVE;
}

const INFO_TEXT_STYLE* style_of(const INFO_TEXT_AREA& a, int index) {
    // A negative number, one past the end and a null entry of the table give the default style, so
    // a row may carry a style number that the current area does not define.
    if (index < 0 || (index & 0x8000) || index >= a.style_count || !a.styles ||
        !a.styles[index])
        return &k_default_style;
    return a.styles[index];
}

// A style colour that stands for the default text colour: negative, also
// as the int16 of a colour number.
bool default_colour(int32_t colour) {
    // 65535 meets the second case, since as int16 it is -1. A number such as 0x20A00000 lies above
    // 0xFFFF and counts as a colour of its own.
    return colour < 0 || (colour <= 0xFFFF && int16_t(colour) < 0);
}

void clear_row(INFO_TEXT_ROW& r) {
    // The text pointer must be null or owned by the row. The row keeps its place in the array.
    std::free(r.text);
    r = INFO_TEXT_ROW{};
    r.style = -1;
    r.font = -1;
    r.colour = -1;
}

// Room for row `index`: the array grows geometrically so that adding many
// rows costs the same per row. False (nothing changed) when out of memory.
bool reserve(INFO_TEXT* t, int index) {
    if (index < t->capacity) return true;
    // An empty text starts with room for 100 rows; row 100 then asks for 200 and row 200 for 400,
    // where doubling overtakes the fixed step.
    long want = std::max<long>(long(index) + 100, 2L * t->capacity);
    // When the generous size would pass 0x7FFFFFFF bytes, only as many rows as needed are asked
    // for.
    if (want > 0x7FFFFFFF / long(sizeof(INFO_TEXT_ROW))) want = long(index) + 1;
    void* p = std::realloc(t->rows, size_t(want) * sizeof(INFO_TEXT_ROW));
    // On failure realloc leaves the old block alone, so the rows stay usable.
    if (!p) return false;
    t->rows = static_cast<INFO_TEXT_ROW*>(p);
    for (long i = t->capacity; i < want; ++i) {
        // Memory added by realloc is uninitialised and clear_row frees the old text, so the
        // pointer has to be null first. Rows from count up to capacity are kept cleared, which
        // put_row relies on when it skips rows.
        t->rows[i].text = nullptr;
        clear_row(t->rows[i]);
    }
    t->capacity = int32_t(want);
    return true;
}

// ---- layout --------------------------------------------------------------------------

// The position of row i below row i - 1, with the margins of the area and
// the default font; the raster font is selected on the font stack's top.
void place_row(INFO_TEXT* t, const INFO_TEXT_AREA& a, int default_font, int i) {
    INFO_TEXT_ROW& r = t->rows[i];
    const INFO_TEXT_STYLE* s = style_of(a, r.style);
    int left = std::max(a.left_margin, 0);
    // A row starts one line below the bottom of the row before it, so rows have to be placed in
    // ascending order.
    int top = i == 0 ? std::max(a.top_margin, 0) : t->rows[i - 1].bottom + 1;
    r.left = left, r.top = top;
    if (r.text) {
        int font = s->font >= 0 ? s->font : default_font;
        // The font has to be selected before the RFONT_ measures are read below.
        Set_RFont(unsigned(font));
        int n = MT_String_Length(r.text);
        r.font = int16_t(font);
        r.length = int16_t(std::min(n, 0x7FFF));
        // Each character counts 1.5 font widths plus the spacing: left 3, width 8, spacing 1 and
        // 10 characters give 3 + 10 * 13 = 133. The full n counts here, even where the stored
        // length is capped to fit its int16.
        r.right = int(left + n * (1.5 * RFONT_WIDTH + RFONT_SPACE));
        r.bottom = top + RFONT_HEIGHT - 1;
        r.text_x = left + RFONT_X0;
        r.text_y = top + RFONT_Y0;
        r.colour = default_colour(s->colour) ? int16_t(-1) : int16_t(s->colour);
    } else {
        // A row without text is still one line high, because its bottom equals its top and the
        // next row starts below that. A row with an empty string has the full font height instead.
        r.right = left, r.bottom = top;
        r.text_x = left, r.text_y = top;
        r.length = 0;
    }
    // y_offset and extra_height enter the bottom and so push the following rows down too; x_offset
    // and extra_width concern this row alone. Top 20, font height 16, y_offset 2 and extra_height
    // 3 give top 22 and bottom 40, so the next row starts at 41.
    r.left += s->x_offset, r.text_x += s->x_offset;
    r.right += s->x_offset + s->extra_width;
    r.top += s->y_offset, r.text_y += s->y_offset;
    r.bottom += s->y_offset + s->extra_height;
}

// Content size from the rows' positions.
void content_size(const INFO_TEXT* t, const INFO_TEXT_AREA& a, int* width, int* height) {
    int w = 0;
    for (int i = 0; i < t->count; ++i) w = std::max(w, t->rows[i].right);
    *width = w;
    *height = t->count > 0 ? t->rows[t->count - 1].bottom + 1 : std::max(a.top_margin, 0);
}

// The limits of the first row and column from the content and visible sizes.
void limits(INFO_TEXT_WINDOW& w) {
    w.max_first_column = std::max(w.content_width - w.visible_width + 1, 1);
    w.max_first_row = std::max(w.content_height - w.visible_height + 1, 1);
}

// Lays the rows out for the area with the options and fills the window
// state and the geometry; the first row and column asked for are kept
// within their limits.
void layout(INFO_TEXT* t, const INFO_TEXT_AREA& a, int options, INFO_TEXT_WINDOW& w,
            INFO_TEXT_GEOMETRY& g, int first_row, int first_column) {
    w.options = options;
    w.default_font = (options & INFO_TEXT_FONT2) ? 2 : 0;
    // place_row changes the raster font, so the loop runs between Pop_RFont and Push_RFont.
    // draw_rows and row_changed bracket their font changes the same way.
    Pop_RFont(unsigned(w.default_font));
    for (int i = 0; i < t->count; ++i) place_row(t, a, w.default_font, i);
    Push_RFont();
    content_size(t, a, &w.content_width, &w.content_height);
    // right_margin and bottom_margin only switch a margin on; its size is that of the left or top
    // margin.
    if (a.right_margin > 0) w.content_width += std::max(a.left_margin, 0);
    if (a.bottom_margin > 0) w.content_height += std::max(a.top_margin, 0);
    // A border of 4 pixels on each side separates the content from the area's edge, hence the 8 in
    // the geometry below.
    w.content_left = a.x0 + 4, w.content_top = a.y0 + 4;
    w.content_right = a.x1 - 4, w.content_bottom = a.y1 - 4;
    g.members = 10;
    // The geometry is the size the content would need, not the size of the area; each slider adds
    // 16 pixels.
    g.width = 8 + std::max(w.content_width, 1);
    g.height = 8 + std::max(w.content_height, 1);
    bool h = false, v = false;
    if (!(options & INFO_TEXT_NO_HSLIDER) &&
        (w.content_right - w.content_left + 1 < w.content_width || (options & INFO_TEXT_HSLIDER))) {
        h = true;
        w.content_bottom -= 16;
        g.height += 16;
    }
    // The horizontal slider has already taken 16 lines, so it can make the vertical one necessary:
    // an area from y 10 to 200 shows 183 lines, or 167 above a horizontal slider, and content of
    // 175 lines then no longer fits.
    if (!(options & INFO_TEXT_NO_VSLIDER) &&
        (w.content_bottom - w.content_top + 1 < w.content_height || (options & INFO_TEXT_VSLIDER))) {
        v = true;
        w.content_right -= 16;
        g.width += 16;
    }
    // From here on the slider bits hold what was decided instead of what was asked for;
    // activateInfoTextEx creates the sliders from them.
    w.options &= ~(INFO_TEXT_HSLIDER | INFO_TEXT_VSLIDER);
    if (h) w.options |= INFO_TEXT_HSLIDER;
    if (v) w.options |= INFO_TEXT_VSLIDER;
    w.visible_width = w.content_right - w.content_left + 1;
    w.visible_height = w.content_bottom - w.content_top + 1;
    w.box_left = a.x0, w.box_top = a.y0;
    // The box ends before the sliders: with x1 at 600 and a vertical slider, content_right is 580
    // and box_right 584. Without one, box_right is x1 itself.
    w.box_right = w.content_right + 4, w.box_bottom = w.content_bottom + 4;
    limits(w);
    // Needs the limits just computed. A first row far past the end thus means the end of the
    // content, which the automatic scrolling makes use of.
    w.first_column = std::clamp(first_column, 1, w.max_first_column);
    w.first_row = std::clamp(first_row, 1, w.max_first_row);
}

// ---- drawing ----------------------------------------------------------------------------

// Saves and restores what the drawing changes: viewport, colour, operation.
struct KeepDrawing {
    int v[4], fg, op;
    KeepDrawing() {
        pxQVwp(&v[0], &v[1], &v[2], &v[3]);
        pxQFgc(&fg);
        pxQBop(&op);
        // The drawing starts from operation 0, whatever the caller had set.
        pxSBop(0);
    }
    ~KeepDrawing() {
        pxView(v[0], v[1], v[2], v[3]);
        pxFgc(fg);
        pxSBop(op);
    }
};

// The row's colour. Direct colours do not fit the row's int16, so a styled
// row takes the full colour from its style.
PX_COLOR row_colour(const INFO_TEXT* t, const INFO_TEXT_ROW& r) {
    return r.colour < 0 ? g_colours[1] : style_of(t->area, r.style)->colour;
}

void draw_frame(const INFO_TEXT* t) {
    const INFO_TEXT_WINDOW& w = t->win;
    const INFO_TEXT_AREA& a = t->area;
    int ox = w.origin_x, oy = w.origin_y;
    KeepDrawing keep;
    pxFgc(GetQVEColor(-1));
    // A hidden text has its place filled but gets no frame.
    if (hidden(t)) {
        pxRect(a.x0 + ox, a.y0 + oy, w.box_right + ox, w.box_bottom + oy);
        return;
    }
    // The fill reaches towards the area's far corner, so it covers the sliders' strip too, while
    // the frame goes round the box alone.
    pxRect(a.x0 + 2 + ox, a.y0 + 2 + oy, a.x1 - 2 + ox, a.y1 - 2 + oy);
    Draw_Funny_Area_to_PS(4, a.x0 + ox, a.y0 + oy, w.box_right + ox, w.box_bottom + oy, 0);
}

// The content rectangle widened by 2 on the screen.
struct Clip {
    int x0, y0, x1, y1;
};
Clip clip_of(const INFO_TEXT* t) {
    const INFO_TEXT_WINDOW& w = t->win;
    return {w.content_left - 2 + w.origin_x, w.content_top - 2 + w.origin_y,
            w.content_right + 2 + w.origin_x, w.content_bottom + 2 + w.origin_y};
}

// Draws one row with its font and colour; the viewport is the clip.
void draw_row(const INFO_TEXT* t, const INFO_TEXT_ROW& r) {
    // The row must have text and must have been placed: place_row sets font and length for drawing
    // only then. Both callers test r.text first.
    const INFO_TEXT_WINDOW& w = t->win;
    Set_RFont(unsigned(r.font));
    pxFgc(row_colour(t, r));
    int x = w.content_left + w.origin_x + r.text_x - w.first_column + 1;
    int y = r.text_y + w.content_top + w.origin_y - w.first_row + 1;
    Draw_Text_Line(r.font, x, y, r.text, 0, r.length, 0);
}

void draw_rows(const INFO_TEXT* t) {
    if (hidden(t)) return;
    const INFO_TEXT_WINDOW& w = t->win;
    int old_buffer = pxBuff(-1);
    {
        // The inner block ends before the flush, so viewport, colour and operation are restored
        // first; afterwards pxBuff gets back the value it returned.
        KeepDrawing keep;
        Clip c = clip_of(t);
        pxView(c.x0, c.y0, c.x1, c.y1);
        pxFgc(g_colours[0]);
        pxRect(c.x0, c.y0, c.x1, c.y1);
        int d = w.content_top + w.origin_y - w.first_row + 1;
        Pop_RFont(unsigned(w.default_font));
        for (int i = 0; i < t->count; ++i) {
            const INFO_TEXT_ROW& r = t->rows[i];
            // Rows wholly above the clip are skipped and the first one below it ends the loop, as
            // the rows are stacked downwards. A row cut by the edge is still drawn.
            if (!r.text || r.bottom + d < c.y0) continue;
            if (r.top + d > c.y1) break;
            draw_row(t, r);
        }
        Push_RFont();
    }
    pxFlsh();
    pxBuff(old_buffer);
}

// ---- the scrollable area ----------------------------------------------------------------

int virtual_width(const INFO_TEXT* t) {
    const INFO_TEXT_WINDOW& w = t->win;
    // The box width plus the part of the content that does not fit: a box from 320 to 584 is 265
    // wide, and content of 300 with 257 visible makes it 308.
    return w.box_right + w.content_width - t->area.x0 - w.visible_width + 1;
}
int virtual_height(const INFO_TEXT* t) {
    const INFO_TEXT_WINDOW& w = t->win;
    return w.box_bottom + w.content_height - t->area.y0 - w.visible_height + 1;
}

// A slider of an active text that has nothing to scroll stays inactive.
int slider_activity(int activity, int largest_first) {
    return activity == 1 && largest_first < 2 ? -1 : activity;
}

int scrolled(int mode, int x, int y, int x1, int y1, int, int, intptr_t data) {
    INFO_TEXT* t = reinterpret_cast<INFO_TEXT*>(data);
    // deactivateInfoText leaves the sheet's area in place, so a call for a text no longer shown
    // has to end here.
    if (!shown(t)) return 0;
    INFO_TEXT_WINDOW& w = t->win;
    // x and y count from 0, the window's first column and row from 1.
    int column = std::max(std::min(x + 1, w.max_first_column), 1);
    int row = std::max(std::min(y + 1, w.max_first_row), 1);
    // In mode 0 an unchanged position needs no drawing; the other modes redraw even then, as the
    // place on the screen may differ.
    if (mode == 0 && column == w.first_column && row == w.first_row) return 0;
    w.first_column = column, w.first_row = row;
    // The area was registered 2 pixels inside the box, so the 2 comes off again. With box_left 320
    // an x1 of 322 means origin 0, and 372 means 50.
    w.origin_x = x1 - w.box_left - 2;
    w.origin_y = y1 - w.box_top - 2;
    draw_rows(t);
    return 0;
}

void set_slider_activities(INFO_TEXT* t, int activity) {
    const INFO_TEXT_WINDOW& w = t->win;
    if (t->members[INFO_TEXT_HSLIDER_SLOT] >= 0)
        Change_Activity_PS(t->members[INFO_TEXT_HSLIDER_SLOT],
                           slider_activity(activity, w.max_first_column));
    if (t->members[INFO_TEXT_VSLIDER_SLOT] >= 0)
        Change_Activity_PS(t->members[INFO_TEXT_VSLIDER_SLOT],
                           slider_activity(activity, w.max_first_row));
}

// The options with the sliders in force: present ones forced, absent ones
// forbidden.
int options_in_force(const INFO_TEXT* t) {
    // Sliders are created on activation only, so a new layout must neither make room for one that
    // is missing nor give away the room of one that exists. The area's own wishes are dropped
    // first, because a forbidding bit would win over a forcing one.
    int o = t->area.options & ~(INFO_TEXT_HSLIDER | INFO_TEXT_VSLIDER | INFO_TEXT_NO_HSLIDER |
                                 INFO_TEXT_NO_VSLIDER);
    o |= t->members[INFO_TEXT_HSLIDER_SLOT] >= 0 ? INFO_TEXT_HSLIDER : INFO_TEXT_NO_HSLIDER;
    o |= t->members[INFO_TEXT_VSLIDER_SLOT] >= 0 ? INFO_TEXT_VSLIDER : INFO_TEXT_NO_VSLIDER;
    return o;
}

// Lays out again with the sliders it has, draws the frame, brings the area
// and its sliders up to date and draws the rows.
void relayout(INFO_TEXT* t) {
    INFO_TEXT_WINDOW& w = t->win;
    // The first row and column are passed by value, so the position survives the refilling of w
    // and is merely clamped to the new limits.
    layout(t, t->area, options_in_force(t), w, t->geometry, w.first_row, w.first_column);
    draw_frame(t);
    int area = t->members[INFO_TEXT_AREA_SLOT];
    if (area >= 0) {
        int ox = w.origin_x, oy = w.origin_y;
        Reshape_Scrollable_Area_PS(area, t->area.x0 + 2 + ox, t->area.y0 + 2 + oy,
                                   w.box_right - 2 + ox, w.box_bottom - 2 + oy, 4, 1, 4, 1);
        Resize_Origin_of_Scrollable_Area_PS(area, virtual_width(t), virtual_height(t));
        set_slider_activities(t, state_activity(t));
        Set_Scrollable_Area_PS(area, w.first_column - 1, w.first_row - 1);
        if (!hidden(t)) {
            // The area's drawing must not move the origin of a text that the
            // program placed itself.
            int keep_x = w.origin_x, keep_y = w.origin_y;
            Refresh_Scrollable_Area_PS(area);
            w.origin_x = keep_x, w.origin_y = keep_y;
        }
    }
    draw_rows(t);
}

// ---- rows added while shown ----------------------------------------------------------------

// Positions row i of a shown text and, with automatic scrolling, moves the
// content so that the row is seen and draws it.
void row_changed(INFO_TEXT* t, int i) {
    // Without automatic scrolling the row is only stored and gets its position from the next
    // layout.
    if (!autoscrolling(t)) return;
    INFO_TEXT_WINDOW& w = t->win;
    Pop_RFont(unsigned(w.default_font));
    place_row(t, t->area, w.default_font, i);
    // Rows below keep their place until the next layout.
    INFO_TEXT_ROW& r = t->rows[i];
    // The width can only grow here; a shorter text shows in it at the next layout.
    w.content_width = std::max(w.content_width, r.right);
    if (i == t->count - 1) {
        w.content_height = r.bottom + 1;
        if (t->area.bottom_margin > 0) w.content_height += std::max(t->area.top_margin, 0);
    }
    limits(w);
    int T = w.content_top + w.origin_y, B = w.content_bottom + w.origin_y;
    int d = T - w.first_row + 1;
    int s = 0;
    // Only the excess is scrolled: a bottom at 330 with B at 316 gives s = -14, first_row grows by
    // 14 and the row ends exactly on B.
    if (r.bottom + d > B) {
        s = -(r.bottom + d - B);
    } else if (r.top + d < T) {
        // This happens after truncateInfoTextRows, which leaves first_row alone, or when an
        // earlier row is set. With T 24 and first_row 101, a row with top 60 would lie at -16, so
        // s is 40 and first_row becomes 61.
        s = T - (r.top + d);
    }
    w.first_row -= s;
    // A hidden text keeps its first row up to date as well; only the drawing is left out.
    if (!hidden(t) && r.text) {
        int old_buffer = pxBuff(-1);
        {
            KeepDrawing keep;
            Clip c = clip_of(t);
            pxView(c.x0, c.y0, c.x1, c.y1);
            pxFgc(g_colours[0]);
            // pxMove takes the part that stays inside the clip along.
            int height = c.y1 - c.y0 + 1;
            if (s < 0) {
                // With s = -14 the picture from 14 lines below the clip's top moves up by 14. If
                // the shift is as large as the clip, nothing of the old picture remains and
                // clearing is enough.
                if (-s < height) pxMove(c.x0, c.y0 - s, c.x1, c.y1, 0, s);
                // The strip starts at B + 1 + s because the two lines of the clip below B moved up
                // as well and must go.
                pxRect(c.x0, B + 1 + s, c.x1, B + 2);
            } else if (s > 0) {
                if (s < height) pxMove(c.x0, c.y0, c.x1, c.y1 - s, 0, s);
                pxRect(c.x0, T - 2, c.x1, T - 3 + s);
            } else {
                // Nothing moves, so clearing the row's own rectangle before drawing is enough.
                int dx = w.content_left + w.origin_x - w.first_column + 1;
                pxRect(r.left + dx, r.top + d, r.right + dx, r.bottom + d);
            }
            draw_row(t, r);
        }
        pxFlsh();
        pxBuff(old_buffer);
    }
    Push_RFont();
}

// Copies the string into row `row`; false (row unchanged) when out of memory.
bool put_row(INFO_TEXT* t, int row, int style, const char* string) {
    // The copy is made before the old text is freed, so the string may be the row's own text, and
    // a failure leaves the row as it was.
    char* copy = nullptr;
    if (string) {
        copy = strdup(string);
        if (!copy) return false;
    }
    if (!reserve(t, row)) {
        std::free(copy);
        return false;
    }
    INFO_TEXT_ROW& r = t->rows[row];
    std::free(r.text);
    r.text = copy;
    r.style = int16_t(style);
    // Setting a row past the end makes the skipped ones part of the text; they are already
    // cleared. Row 5 of an empty text gives a count of 6.
    if (row >= t->count) t->count = row + 1;
    row_changed(t, row);
    return true;
}

// Formats into the buffer behind `used` characters already there, at most
// 1011 characters in all; a cut text ends with "...". The characters added.
int format_into(char* buffer, int used, const char* format, va_list args) {
    int room = k_format_size - used;
    if (room <= 0) return 0;
    // vsnprintf returns the length the whole text would have had, so n >= room means it was cut.
    // With 1000 characters used, room is 12: of 50 more, 8 stay before the dots and 11 is
    // returned.
    int n = std::vsnprintf(buffer + used, size_t(room), format, args);
    if (n < 0) {
        // After an error the buffer may hold part of the output, so the old end is put back.
        buffer[used] = 0;
        return 0;
    }
    if (n >= room) {
        std::memcpy(buffer + k_format_size - 4, "...", 4);
        return room - 1;
    }
    return n;
}

} // namespace

// ---- the row store -----------------------------------------------------------------------------

INFO_TEXT* newEmptyInfoText() {
    INFO_TEXT* t = static_cast<INFO_TEXT*>(std::calloc(1, sizeof(INFO_TEXT)));
    if (!t) return nullptr;
    t->state = INFO_TEXT_VALID;
    // 0 is a possible member number, so the zeros from calloc would look like existing members.
    for (int& m : t->members) m = -1;
    return t;
}

int nInfoTextRows(INFO_TEXT* text) { return valid(text) ? text->count : 0; }

const char* getInfoText(INFO_TEXT* text, int row) {
    // The pointer returned is the row's own memory and holds until the row is set, cleared or
    // freed.
    if (!valid(text) || row < 0 || row >= text->count || !text->rows[row].text) return "";
    return text->rows[row].text;
}

int addInfoTextRow(INFO_TEXT* text, int style, const char* string) {
    if (!valid(text)) return -1;
    int row = text->count;
    return put_row(text, row, style, string) ? row : -1;
}

int setInfoTextRow(INFO_TEXT* text, int row, int style, const char* string) {
    if (!valid(text) || row < 0) return 0;
    return put_row(text, row, style, string) ? 1 : 0;
}

int addInfoText(INFO_TEXT* text, int style, const char* format, ...) {
    if (!valid(text) || !format) return -1;
    char buffer[k_format_size];
    va_list a;
    va_start(a, format);
    int n = format_into(buffer, 0, format, a);
    va_end(a);
    // An empty result is not an error in the text but adds no row; addInfoTextRow can store an
    // empty string.
    if (n == 0) return -1;
    return addInfoTextRow(text, style, buffer);
}

int appendInfoText(INFO_TEXT* text, const char* format, ...) {
    if (!valid(text) || !format) return 0;
    if (text->count == 0) return -1;
    int last = text->count - 1;
    char buffer[k_format_size];
    const char* old = getInfoText(text, last);
    // A row stored by addInfoTextRow may be longer than the buffer. If 1011 or more characters are
    // there already, nothing can be added, n is 0 and the row stays as it is.
    int used = int(std::min(std::strlen(old), size_t(k_format_size - 1)));
    std::memcpy(buffer, old, size_t(used));
    buffer[used] = 0;
    va_list a;
    va_start(a, format);
    int n = format_into(buffer, used, format, a);
    va_end(a);
    if (n == 0) return -1;
    return put_row(text, last, text->rows[last].style, buffer) ? 1 : 0;
}

int setInfoText(INFO_TEXT* text, int row, int style, const char* format, ...) {
    if (!valid(text) || row < 0 || !format) return 0;
    char buffer[k_format_size];
    va_list a;
    va_start(a, format);
    int n = format_into(buffer, 0, format, a);
    va_end(a);
    if (n == 0) return 0;
    return setInfoTextRow(text, row, style, buffer);
}

int clearInfoTextRow(INFO_TEXT* text, int row) {
    if (!valid(text) || row < 0 || row >= text->count) return 0;
    clear_row(text->rows[row]);
    // The count drops by one at most, even if the rows before are empty too. Clearing a row in the
    // middle leaves the numbers of the others unchanged.
    if (row == text->count - 1) --text->count;
    return 1;
}

int truncateInfoTextRows(INFO_TEXT* text, int first) {
    if (!valid(text)) return 0;
    // A negative number removes all rows, one past the end removes none.
    first = std::clamp(first, 0, text->count);
    int old_count = text->count;
    for (int i = first; i < old_count; ++i) clear_row(text->rows[i]);
    text->count = first;
    if (autoscrolling(text) && !hidden(text) && first < old_count) {
        INFO_TEXT_WINDOW& w = text->win;
        Clip c = clip_of(text);
        int d = w.content_top + w.origin_y - w.first_row + 1;
        // The freed part begins right below the last row left, or at the clip's top if none is
        // left.
        int top = first > 0 ? text->rows[first - 1].bottom + 1 + d : c.y0;
        if (top <= c.y1) {
            int old_buffer = pxBuff(-1);
            {
                KeepDrawing keep;
                pxView(c.x0, c.y0, c.x1, c.y1);
                pxFgc(g_colours[0]);
                pxRect(c.x0, std::max(top, c.y0), c.x1, c.y1);
            }
            pxFlsh();
            pxBuff(old_buffer);
        }
        int width = 0;
        // Only the height is taken over; content_width keeps its value until the next layout.
        content_size(text, text->area, &width, &w.content_height);
        limits(w);
    }
    return 1;
}

int readInfoTextFromFILE() { return 0; }
int updateInfoText() { return 0; }
int refreshInfoText() { return 0; }

// ---- showing ------------------------------------------------------------------------------------

int getInfoTextInfo(INFO_TEXT* text, const INFO_TEXT_AREA* area, INFO_TEXT_GEOMETRY* geometry) {
    if (!valid(text) || !area) return 0;
    // Window and geometry are temporary, but layout writes the row positions into the text itself.
    INFO_TEXT_WINDOW w{};
    INFO_TEXT_GEOMETRY g{};
    layout(text, *area, area->options, w, g, area->first_row, area->first_column);
    if (geometry) *geometry = g;
    return 1;
}

int activateInfoText(INFO_TEXT* text, const INFO_TEXT_AREA* area) {
    return activateInfoTextEx(text, area, 1);
}

int activateInfoTextEx(INFO_TEXT* text, const INFO_TEXT_AREA* area, int activity) {
    if (!valid(text) || shown(text) || !area) return 0;
    // The record is copied for later layouts, but the style table is only pointed to and must
    // outlive the showing.
    text->area = *area;
    fill_colours();
    // Member numbers of an earlier showing are still there, as deactivateInfoText does not reset
    // them.
    for (int& m : text->members) m = -1;
    INFO_TEXT_WINDOW& w = text->win;
    w.origin_x = w.origin_y = 0;
    layout(text, text->area, text->area.options, w, text->geometry, text->area.first_row,
           text->area.first_column);
    set_activity_state(text, activity);
    draw_frame(text);
    // Content that fits needs no scrollable area, and its slot stays -1.
    if (w.options & (INFO_TEXT_HSLIDER | INFO_TEXT_VSLIDER)) {
        int state = state_activity(text);
        // The text's address goes along as the data for scrolled, so the record must exist as long
        // as the sheet may call it.
        int area_member = Add_Scrollable_Area_to_PS(
            text->area.x0 + 2, text->area.y0 + 2, w.box_right - 2, w.box_bottom - 2, state, 0,
            virtual_width(text), virtual_height(text), scrolled, reinterpret_cast<intptr_t>(text),
            1);
        text->members[INFO_TEXT_AREA_SLOT] = area_member;
        if (area_member >= 0) {
            if ((w.options & INFO_TEXT_HSLIDER) && w.visible_width > 1)
                text->members[INFO_TEXT_HSLIDER_SLOT] = Add_HSlider_to_Scrollable_Area(
                    area_member, 4, 1, slider_activity(state, w.max_first_column), 0);
            if ((w.options & INFO_TEXT_VSLIDER) && w.visible_height > 1)
                text->members[INFO_TEXT_VSLIDER_SLOT] = Add_VSlider_to_Scrollable_Area(
                    area_member, 4, 1, slider_activity(state, w.max_first_row), 0);
            Set_Scrollable_Area_PS(area_member, w.first_column - 1, w.first_row - 1);
        }
    }
    // Set only now, so that a call of scrolled during the set-up does nothing and the rows are
    // drawn once, below.
    text->state |= INFO_TEXT_SHOWN;
    draw_rows(text);
    return 1;
}

int moveInfoText(INFO_TEXT* text, int x, int y) {
    if (!shown(text)) return 0;
    // Only the rows follow the new origin here; redrawInfoText also redraws the frame and reshapes
    // the area.
    text->win.origin_x = x, text->win.origin_y = y;
    draw_rows(text);
    return 1;
}

int scrollInfoText(INFO_TEXT* text, int, int, int column, int row) {
    if (!shown(text)) return 0;
    int area = text->members[INFO_TEXT_AREA_SLOT];
    // Without an area there is nothing to scroll, which counts as success.
    if (area < 0) return 1;
    Set_Scrollable_Area_PS(area, column - 1, row - 1);
    if (!hidden(text)) Refresh_Scrollable_Area_PS(area);
    return 1;
}

int getInfoTextButton(INFO_TEXT* text, int member) {
    // Unused slots hold -1, so a negative member would match one of them.
    if (!shown(text) || member < 0) return -1;
    // The button number is the slot added to button_base: base 100 and slot 7 give 107.
    for (int k = 0; k < 10; ++k)
        if (text->members[k] == member) return text->area.button_base + k;
    return -1;
}

int deactivateInfoText(INFO_TEXT* text) {
    if (!valid(text)) return 0;
    bool was = shown(text);
    // The rows stay, so the text can be activated again.
    text->state &= ~(INFO_TEXT_SHOWN | INFO_TEXT_AUTOSCROLL | INFO_TEXT_INACTIVE | INFO_TEXT_HIDDEN);
    return was ? 1 : 0;
}

int deleteInfoText(INFO_TEXT* text) {
    if (!valid(text)) return 0;
    // Runs to the capacity; the spare rows hold null, which free accepts.
    for (int i = 0; i < text->capacity; ++i) std::free(text->rows[i].text);
    std::free(text->rows);
    text->state = 0;
    std::free(text);
    return 1;
}

int assignInfoText(INFO_TEXT* target, INFO_TEXT* source) {
    if (!valid(target) || !valid(source)) {
        // The source is used up even when the target is invalid, so the caller must not touch it
        // after the call.
        if (valid(source) && source != target) deleteInfoText(source);
        return 0;
    }
    // Without this the text would be deleted as its own source.
    if (source == target) return 1;
    // The target's old rows move to the source and are freed with it. Area, window and members
    // stay with their texts.
    std::swap(target->rows, source->rows);
    std::swap(target->count, source->count);
    std::swap(target->capacity, source->capacity);
    deleteInfoText(source);
    // The rows arrive with the positions they had in the source.
    if (shown(target)) relayout(target);
    return 1;
}

int redrawInfoText(INFO_TEXT* text, int x, int y) {
    if (!valid(text)) return 0;
    // For a text that is not shown the origin is merely stored, and the next activation sets it
    // back to 0.
    text->win.origin_x = x, text->win.origin_y = y;
    if (shown(text)) relayout(text);
    return 1;
}

int setInfoTextColours(const int32_t colours[3]) {
    if (!colours) return 0;
    // The defaults must be in place first: skipped entries keep them, and a later first fill would
    // overwrite the new colours.
    fill_colours();
    for (int i = 0; i < 3; ++i)
        if (colours[i] != -10000) g_colours[i] = colours[i];
    return 1;
}

int getInfoTextColours(int32_t colours[3]) {
    if (!colours) return 0;
    fill_colours();
    for (int i = 0; i < 3; ++i) colours[i] = g_colours[i];
    return 1;
}

int changeActivityInfoText(INFO_TEXT* text, int activity) {
    if (!shown(text)) return 0;
    set_activity_state(text, activity);
    relayout(text);
    int area = text->members[INFO_TEXT_AREA_SLOT];
    if (area >= 0) {
        Change_Activity_PS(area, activity);
        // Repeated after the area's own change, so that a slider with nothing to scroll ends up
        // inactive.
        set_slider_activities(text, state_activity(text));
    }
    return 1;
}

int beginInfoTextAutoScroll(INFO_TEXT* text) {
    if (!shown(text)) return 0;
    if (text->state & INFO_TEXT_AUTOSCROLL) endInfoTextAutoScroll(text);
    // Lies past the largest first row, so the layout clamps it to the end of the content.
    text->win.first_row = text->win.content_height;
    if (!hidden(text)) set_activity_state(text, -1);
    relayout(text);
    set_slider_activities(text, hidden(text) ? 0 : -1);
    // Set after the new layout, which has placed the rows that row_changed builds on.
    text->state |= INFO_TEXT_AUTOSCROLL;
    return 1;
}

int endInfoTextAutoScroll(INFO_TEXT* text) {
    if (!autoscrolling(text)) return 0;
    // The inactive state set at the beginning remains; changeActivityInfoText makes the text
    // active again.
    text->state &= ~INFO_TEXT_AUTOSCROLL;
    text->win.first_row = text->win.content_height;
    relayout(text);
    set_slider_activities(text, state_activity(text));
    return 1;
}
