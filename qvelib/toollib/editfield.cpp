// The multi-line edit field of view areas: its state, word wrapping into
// the line table and the drawing of the visible lines with the selection.
// The caller's buffer holds at least limit + 1 bytes, zero beyond the text,
// and the text ends with a line feed that the cursor never passes.
#include "viewarea_int.h"
#include "editfield_int.h"

#include "qveclip.h"
#include "qvefont.h"
#include "qvekeys.h"
#include "qvemenu.h"
#include "qvemouse.h"
#include "qvesheet.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

// Wraps a caller's text into a table of line starts, draws the visible rows and runs the loop that
// edits the text in place. ef_layout rebuilds that table, and the cursor, mouse and scroll
// functions look positions up in it, so a changed text has to be laid out again before they are
// called. Edit_Field_Mouse fills in the screen box and colours, makes its field the active one and
// feeds keys, wheel and clicks to the helpers until an ending event. The active field also decides
// how Edit_Text_Width measures.
EDIT_FIELD_STATE* Active_Edit_Field = nullptr;

namespace {
// Pixels from one baseline to the next. The cursor and mouse functions write the same 14 out as a
// number, so a change here has to be made there too.
constexpr int kPitch = 14;
} // namespace

// The state borrows item->text and owns only itself and the line table. The 50 entries are a
// starting size; ef_append_line enlarges the table when it is full.
EDIT_FIELD_STATE* va_new_edit_state(VIEW_AREA_ITEM* item, int limit, int dialect) {
    auto* st = static_cast<EDIT_FIELD_STATE*>(va_alloc(sizeof(EDIT_FIELD_STATE)));
    st->capacity = 50;
    st->lines = static_cast<char**>(va_alloc(sizeof(char*) * size_t(st->capacity)));
    st->font = 0x1003;
    st->limit = limit;
    st->length = int(std::strlen(item->text));
    st->text = item->text;
    st->cursor = item->text;
    st->item = item;
    st->dialect = dialect;
    item->edit = st;
    return st;
}

void va_free_edit_state(VIEW_AREA_ITEM* item) {
    if (!item->edit) return;
    // Cleared before the memory goes, since Edit_Text_Width reads the font through this pointer on
    // its next call.
    if (Active_Edit_Field == item->edit) Active_Edit_Field = nullptr;
    std::free(item->edit->lines);
    std::free(item->edit);
    item->edit = nullptr;
}

void Free_Edit_Field_State(VIEW_AREA_ITEM* item) {
    if (item) va_free_edit_state(item);
}

// Font 0 is taken as fixed pitch, 8 pixels a character less 3, so 4 characters give 29. The test
// looks at the active field, not at the one being drawn.
int Edit_Text_Width(const char* text, int n) {
    if (!text || n <= 0) return 0;
    if (Active_Edit_Field && Active_Edit_Field->font == 0) return 8 * n - 3;
    return va_extent(text, n);
}

namespace {
// One glyph measured alone in the current font: pen advance and the ink's
// left and right end relative to its pen.
struct GlyphMetric {
    int advance = 0, left = 0, right = 0;
    bool known = false;
};

// The glyphs of the current font as far as measured; one per layout, as the
// font stays put while a text is wrapped.
struct GlyphCache {
    GlyphMetric glyph[256];
    bool failed = false;
    // Measures a character on its first request only. On failure the entry stays unknown and null
    // is returned, which makes PrefixWidth turn to whole-prefix measuring.
    const GlyphMetric* of(unsigned char c) {
        GlyphMetric& g = glyph[c];
        if (!g.known) {
            char t = char(c);
            int ex, ey, xs[4], ys[4];
            if (pxQTxX(&t, 1, &ex, &ey, xs, ys) != 0) {
                failed = true;
                return nullptr;
            }
            g.advance = ex;
            g.left = xs[0];
            // Kept as one past the last ink column; take() subtracts the one again. Ink from 1 to
            // 7 gives left 1, right 8 and a width of 8 - 1 - 1 = 6.
            g.right = xs[1] + 1;
            g.known = true;
        }
        return &g;
    }
};

// The widths of the growing prefixes of a text, each from the one before:
// the numbers Edit_Text_Width gives for 1, 2, 3 ... characters, without
// measuring the whole prefix again. The ink box of a prefix spans the least
// left and greatest right end of its glyphs placed at their pens; a pen
// moves by the glyph's advance and the pair's kerning, which a measure of
// the pair alone shows.
class PrefixWidth {
  public:
    PrefixWidth(const char* text, GlyphCache& cache)
        : text_(text), cache_(cache),
          fixed_metric_(Active_Edit_Field && Active_Edit_Field->font == 0) {}

    // Takes the next character; returns the width of all taken so far.
    int take() {
        int i = n_++;
        if (fixed_metric_) return 8 * n_ - 3;
        if (exact_) return Edit_Text_Width(text_, n_);
        const GlyphMetric* g = cache_.of(static_cast<unsigned char>(text_[i]));
        if (!g) return fall_back();
        if (i > 0) {
            int ex, ey, xs[4], ys[4];
            if (pxQTxX(text_ + i - 1, 2, &ex, &ey, xs, ys) != 0) return fall_back();
            // The pair's advance less the second glyph's own is the first glyph's advance with
            // kerning. A pair of 15 whose second glyph takes 8 alone moves the pen by 7.
            pen_ += ex - g->advance;
        }
        int l = pen_ + g->left, r = pen_ + g->right;
        // The first glyph sets both ends outright; compared with the initial 0, a glyph whose ink
        // starts right of its pen would be measured too wide.
        if (i == 0 || l < left_) left_ = l;
        if (i == 0 || r > right_) right_ = r;
        // Far out the measure keeps its ends in 16 bits; leave that to it.
        if (std::abs(pen_) > 30000 || right_ - left_ > 30000) return fall_back();
        return right_ - 1 - left_;
    }

  private:
    // There is no way back from here: pen and ink ends are no longer kept up, so each later take()
    // must measure its whole prefix.
    int fall_back() {
        exact_ = true;
        return Edit_Text_Width(text_, n_);
    }
    const char* text_;
    GlyphCache& cache_;
    bool fixed_metric_;
    bool exact_ = false;
    int n_ = 0, pen_ = 0, left_ = 0, right_ = 0;
};

// Characters of the line at p: up to the first prefix wider than the wrap
// width, then back to after the last blank of that prefix, else cut hard.
int line_length(const char* p, int wrap, GlyphCache& cache) {
    if (*p == 0) return -1;
    if (*p == '\n') return 1;
    PrefixWidth width(p, cache);
    // Starting at 1 puts at least one character on a line however narrow the wrap width is, so the
    // loop in ef_layout moves on with each line.
    int k = 1;
    while (p[k] && p[k] != '\n' && width.take() <= wrap) ++k;
    // The loop looks at p[k] before it measures, so the character just before a line feed or the
    // end of the text stays on its line unmeasured.
    if (p[k] == '\n') return k + 1;
    if (p[k] == 0) return k;
    // The search starts at the character after the prefix, so a blank there still joins this line.
    // For "ab cd" with "ab c" too wide, k is 4, the blank is found at 2 and the line takes 3
    // characters. Without a blank the cut falls at k, which keeps the character that crossed the
    // width.
    for (int j = k; j >= 1; --j)
        if (p[j] == ' ') return j + 1;
    return k;
}
} // namespace

int ef_line_length(const char* p, int wrap) {
    GlyphCache cache;
    return line_length(p, wrap, cache);
}

// The table grows fourfold, 50 to 200 to 800, and moves to a new block, so a pointer into the old
// table must not be kept across this call.
void ef_append_line(EDIT_FIELD_STATE* st, char* start) {
    if (st->line_count >= st->capacity) {
        int grown = st->capacity * 4;
        auto* table = static_cast<char**>(va_alloc(sizeof(char*) * size_t(grown)));
        std::memcpy(table, st->lines, sizeof(char*) * size_t(st->line_count));
        std::free(st->lines);
        st->lines = table;
        st->capacity = grown;
    }
    st->lines[st->line_count++] = start;
}

void ef_layout(EDIT_FIELD_STATE* st, int x0, int y0, int x1, int y1) {
    // Drawing is limited to the overlap of the caller's view and the inside of the frame; the
    // caller's view is put back at the end.
    int vx1, vy1, vx2, vy2;
    pxQVwp(&vx1, &vy1, &vx2, &vy2);
    pxView(std::max(vx1, x0 + 1), std::max(vy1, y0 + 1), std::min(vx2, x1 - 1),
           std::min(vy2, y1 - 1));
    pxFgc(st->background);
    pxRect(x0 + 1, y0 + 1, x1 - 1, y1 - 1);
    // This is the index of the last row shown, not the number of rows: a box 106 high gives 84 /
    // 14 = 6, and rows 0 to 6 are drawn.
    st->visible_lines = (y1 - y0 - 22) / kPitch;
    Pop_RFont(unsigned(st->font));
    int wrap = x1 - x0 - 20;
    st->line_count = 0;
    char* p = st->text;
    GlyphCache cache;
    for (int line = 0;; ++line) {
        // The entry is added before the end of the text is tested, so the table closes with one
        // that points at the terminating zero. "ab\n" gives two entries, text and text + 3. Hence
        // line_count - 2 is the index of the last line with characters.
        ef_append_line(st, p);
        int n = line_length(p, wrap, cache);
        if (n < 0) break;
        int rel = line - st->first_line;
        if (rel >= 0 && rel <= st->visible_lines) {
            int base = y0 + 16 + kPitch * rel;
            int shown = n > 0 && p[n - 1] == '\n' ? n - 1 : n;
            // The overlap test needs sel_start to lie before sel_end; drag_select stores them in
            // that order. The bar is painted first so that the text lies on top of it.
            if (st->sel_start != st->sel_end && st->sel_start && p + n >= st->sel_start &&
                p <= st->sel_end) {
                char* a = std::max(p, st->sel_start);
                char* b = std::min(p + n, st->sel_end);
                pxFgc(Edit_Field_Selection_Colour());
                pxRect(x0 + 7 + Edit_Text_Width(p, int(a - p)) + 1, base - 10,
                       x0 + 7 + Edit_Text_Width(p, int(b - p)) + 1, base + 2);
            }
            pxFgc(st->colour);
            if (shown > 0) pxText(x0 + 7, base, p, shown);
        }
        p += n;
    }
    // The background fill has already wiped the cursor line, so zero tells Hide_Edit_Cursor that
    // nothing is left to erase. Whoever wants the cursor back calls Show_Edit_Cursor after a
    // layout.
    st->cursor_x = 0;
    Push_RFont();
    pxView(vx1, vy1, vx2, vy2);
}

void va_draw_edit_field(VIEW_AREA_ITEM* item, int dx, int dy) {
    EDIT_FIELD_STATE* st = item->edit;
    if (!st) return;
    int x0 = item->x1 + dx, y0 = item->y1 + dy, x1 = item->x2 + dx, y1 = item->y2 + dy;
    if (item->frame)
        va_dotted_frame(x0, y0, x1, y1,
                        va_enabled(item) ? Nearest_Color_Index(0, 0, 0)
                                         : Nearest_Color_Index(190, 190, 190));
    // The active field got its text and colours when editing began; other fields take them from
    // the item at each drawing.
    if (st != Active_Edit_Field) {
        st->text = item->text;
        st->background = item->background;
        st->colour = item->colour;
    }
    ef_layout(st, x0, y0, x1, y1);
}

void Draw_Edit_Field(VIEW_AREA_ITEM* item, int dx, int dy) {
    if (item && item->type == VA_EDIT_FIELD) va_draw_edit_field(item, dx, dy);
}

PX_COLOR Edit_Field_Selection_Colour() { return Nearest_RGB_Color(153, 180, 209); }

// ---- Buffers and text blocks ---------------------------------------------------------
char* Make_Edit_Buffer(const char* text, int n) {
    if (n < 1) n = 1;
    auto* buffer = static_cast<char*>(std::calloc(size_t(n) + 1, 1));
    if (!buffer) return nullptr;
    if (text)
        std::strncpy(buffer, text, size_t(n));
    else
        buffer[0] = '\n';
    return buffer;
}

char* New_Edit_Text_Buffer(const char* text, int length) { return Make_Edit_Buffer(text, length); }

// Counts the terminating zero: "abc" gives 4 and an empty text 1, while 0 is left for a null
// pointer.
int Text_Block_Size(const char* text) { return text ? int(std::strlen(text)) + 1 : 0; }

void Free_Text_Block(char* text) { std::free(text); }

// ---- Editing ---------------------------------------------------------------------------
namespace {
constexpr int kCtrlA = 1, kCtrlC = 3, kBackspace = 8, kEnter = 13, kCtrlV = 22, kCtrlX = 24;
// These codes lie above 255, so they cannot be mistaken for the characters that key() inserts.
constexpr int kHome = 327, kUp = 328, kPageUp = 329, kLeft = 331, kRight = 333, kEnd = 335,
              kDown = 336, kPageDown = 337, kDelete = 339, kCtrlEnd = 373, kCtrlHome = 375;

PX_COLOR cursor_colour() { return Nearest_RGB_Color(0, 0, 255); }

bool has_selection(const EDIT_FIELD_STATE* st) {
    return st->sel_start && st->sel_end && st->sel_start != st->sel_end;
}

// The place of the last character, not the one after it: text + 2 for "ab\n". An empty text gives
// its start.
char* last_position(const EDIT_FIELD_STATE* st) {
    size_t n = std::strlen(st->text);
    return n ? st->text + n - 1 : st->text;
}

// Takes the last entry that starts at or before p, so a position on a wrap boundary belongs to the
// lower line. It relies on the table matching the text as it is now.
int line_of(const EDIT_FIELD_STATE* st, const char* p) {
    int line = 0;
    for (int i = 0; i < st->line_count; ++i)
        if (st->lines[i] <= p) line = i;
    return line;
}

// Start of the line after line i (the end of the text for the last).
char* next_start(const EDIT_FIELD_STATE* st, int i) {
    return i + 1 < st->line_count ? st->lines[i + 1] : st->text + std::strlen(st->text);
}

// Uses the screen box that Edit_Field_Mouse stored in the state, not the item's own coordinates.
void redraw(EDIT_FIELD_STATE* st) { ef_layout(st, st->x1, st->y1, st->x2, st->y2); }
} // namespace

void Hide_Edit_Cursor(EDIT_FIELD_STATE* st) {
    if (st->cursor_x) {
        pxFgc(st->background);
        pxLine(st->cursor_x, st->cursor_y - 10, st->cursor_x, st->cursor_y + 4);
    }
    st->cursor_x = 0;
}

void Show_Edit_Cursor(EDIT_FIELD_STATE* st) {
    Hide_Edit_Cursor(st);
    int line = line_of(st, st->cursor);
    // A cursor outside the drawn rows stays hidden; scrolling to it is the caller's step, taken
    // beforehand.
    if (line < st->first_line || line > st->first_line + st->visible_lines) return;
    char* start = st->lines[line];
    Pop_RFont(unsigned(st->font));
    int w = st->cursor == start ? 0 : Edit_Text_Width(start, int(st->cursor - start)) + 2;
    Push_RFont();
    st->cursor_x = st->x1 + 7 + w;
    st->cursor_y = st->y1 + 16 + 14 * (line - st->first_line);
    pxFgc(cursor_colour());
    pxLine(st->cursor_x, st->cursor_y - 10, st->cursor_x, st->cursor_y + 4);
}

void Scroll_Edit_Field_To_Cursor(EDIT_FIELD_STATE* st) {
    int line = line_of(st, st->cursor), first = st->first_line;
    if (line < first) first = line;
    if (first < line - st->visible_lines) first = line - st->visible_lines;
    if (first == st->first_line) return;
    st->first_line = first;
    redraw(st);
}

void Clear_Edit_Selection(EDIT_FIELD_STATE* st) {
    st->sel_start = st->sel_end = nullptr;
    redraw(st);
    Show_Edit_Cursor(st);
}

void Place_Edit_Cursor_At_Mouse(EDIT_FIELD_STATE* st) {
    if (st->line_count <= 0) return;
    int line = std::clamp((M_YPOS - st->y1 - 7) / 14 + st->first_line, 0, st->line_count - 1);
    // The closing table entry holds no characters, so a click at or below it goes to the last
    // position of the text.
    if (line == st->line_count - 1) {
        st->cursor = last_position(st);
        return;
    }
    char* start = st->lines[line];
    int length = int(next_start(st, line) - start);
    int target = M_XPOS - st->x1 - 7;
    Pop_RFont(unsigned(st->font));
    GlyphCache cache;
    PrefixWidth width(start, cache);
    int k = 0, b = 2, prev = b;
    while (b <= target && k < length && start[k] != '\n' && start[k] != 0) {
        ++k;
        prev = b;
        b = width.take() + 2;
    }
    Push_RFont();
    // Picks the nearer of the two boundaries around the click, the right one on a tie. Between 20
    // and 28 a target of 23 steps back, 24 does not.
    if (k > 0 && target - prev < b - target) --k;
    // start + length would already be the start of the next line, so the cursor stops on this
    // line's last character.
    k = std::min(k, std::max(length - 1, 0));
    st->cursor = start + k;
}

void Move_Edit_Cursor(EDIT_FIELD_STATE* st, int characters, int lines) {
    if (has_selection(st)) Clear_Edit_Selection(st);
    st->sel_start = st->sel_end = nullptr;
    st->cursor += characters;
    st->cursor = std::clamp(st->cursor, st->text, last_position(st));
    if (lines != 0) {
        int i = line_of(st, st->cursor);
        // The lower bound is line_count - 2 because the table's last entry marks only the end of
        // the text.
        bool blocked = (i == 0 && lines < 0) || (i >= st->line_count - 2 && lines > 0);
        if (!blocked) {
            char* start = st->lines[i];
            Pop_RFont(unsigned(st->font));
            int w = Edit_Text_Width(start, int(st->cursor - start));
            // A page down may land on the closing entry; the clamp after this block then brings
            // the cursor back to the last position.
            int j = std::clamp(i + lines, 0, st->line_count - 1);
            char* p = st->lines[j];
            char* end = next_start(st, j);
            GlyphCache cache;
            PrefixWidth width(p, cache);
            auto inside_line = [&](int k) { return p + k < end - 1 && p[k] != '\n' && p[k]; };
            int k = 0;
            // The two dialects choose different columns. With w = 20 and prefix widths 8, 16 and
            // 24, the tool loop goes on while 0 + 3, 8 + 3 and 16 + 3 fit and ends at k = 3. The
            // other loop passes 8 + 2 and 16 + 2, stops at 24 + 2 and leaves k = 2.
            if (st->dialect == VA_DIALECT_TOOL) {
                // The first boundary right of the cursor's offset.
                for (int wk = 0; inside_line(k) && wk + 3 <= w; wk = width.take()) ++k;
            } else {
                // The first character whose right edge reaches the offset.
                while (inside_line(k) && width.take() + 2 < w) ++k;
            }
            p += k;
            Push_RFont();
            st->cursor = p;
        }
    }
    st->cursor = std::clamp(st->cursor, st->text, last_position(st));
    Hide_Edit_Cursor(st);
    Scroll_Edit_Field_To_Cursor(st);
    Show_Edit_Cursor(st);
}

void Delete_Edit_Selection(EDIT_FIELD_STATE* st) {
    if (!has_selection(st)) return;
    char* s = std::min(st->sel_start, st->sel_end);
    char* e = std::max(st->sel_start, st->sel_end);
    size_t old = std::strlen(st->text);
    std::memmove(s, e, std::strlen(e) + 1);
    size_t now = std::strlen(st->text);
    // Clears the bytes the shorter text gave up. Cutting "bc" from "abcdef\n" takes the length
    // from 7 to 5 and zeroes the two bytes behind it.
    std::memset(st->text + now, 0, old - now);
    st->cursor = s;
    st->sel_start = st->sel_end = nullptr;
    st->length = int(now);
    redraw(st);
    Scroll_Edit_Field_To_Cursor(st);
    Show_Edit_Cursor(st);
}

// A selection is deleted first, so typing over one works in a full field as well. The line table
// is not rebuilt after the insertion; the caller has to run after_change, which lets a paste
// insert many characters with one layout at the end.
void Insert_Edit_Field_Char(EDIT_FIELD_STATE* st, int ch) {
    if (has_selection(st)) Delete_Edit_Selection(st);
    st->sel_start = st->sel_end = nullptr;
    if (st->length >= st->limit) return;
    std::memmove(st->cursor + 1, st->cursor, std::strlen(st->cursor) + 1);
    *st->cursor = ch == kEnter ? '\n' : char(ch);
    ++st->cursor;
    ++st->length;
}

// The end is exclusive, and ends in the wrong order copy nothing. The string supplies the
// terminating zero that a stretch inside the text lacks.
void Copy_Text_To_Clipboard(const char* start, const char* end) {
    if (!start || !end || start >= end) return;
    std::string text(start, size_t(end - start));
    QVESetClipboardText(text.c_str());
}

// As a menu callback it gets no field and finds it through Active_Edit_Field. Edit_Field_Mouse
// redraws once the menu returns.
void Insert_Special_Character() {
    int ch = Get_UserSelected_SpecialCharacter();
    if (ch < 0 || !Active_Edit_Field) return;
    Insert_Edit_Field_Char(Active_Edit_Field, ch);
}

void Draw_Edit_Field_Gauges(EDIT_FIELD_STATE* st) {
    bool tool = st->dialect == VA_DIALECT_TOOL;
    // The tool dialect cuts fractions off, the other rounds: 12.6 becomes 12 or 13.
    auto scale = [tool](double v) { return tool ? int(v) : int(std::lround(v)); };
    if (st->limit > 0) {
        int g = scale(double(st->length) / st->limit * (st->x2 - st->x1 - 7));
        pxFgc(Nearest_RGB_Color(255, 140, 140));
        pxRect(st->x1 + 2, st->y2 - 3, st->x1 + 2 + g, st->y2 - 2);
    }
    int lines = st->line_count - 1;
    if (st->line_count > st->visible_lines && lines > 0) {
        double h = st->y2 - st->y1 - 4;
        int a = scale(double(st->first_line) / lines * h);
        int b = scale(double(st->first_line + st->visible_lines + 1) / lines * h);
        pxFgc(Nearest_RGB_Color(88, 199, 143));
        pxRect(st->x2 - 3, st->y1 + 2 + a, st->x2 - 2, st->y1 + 2 + b);
    }
}

namespace {
QVE_MENUE_ITEM g_menu_items[1] = {
    {const_cast<char*>("Sonderzeichen"), 1, nullptr, 0, nullptr, Insert_Special_Character}};
QVE_MENUE g_menu = {1, {0, 0, 0, 0}, g_menu_items};

constexpr int kEscape = 27;
int g_escape_ends = 0;


void drag_select(EDIT_FIELD_STATE* st) {
    // The caller has just placed the cursor at the click, so that position becomes the fixed end
    // of the selection.
    char* anchor = st->cursor;
    int px = M_XPOS, py = M_YPOS;
    bool dragging = false;
    while (M_LEFT) {
        if (va_wait(QVE_MOVE | QVE_LEFT_UP, 50) & QVE_LOOP_ENDED) break;
        // Up to 5 pixels of movement still count as a click. Once passed, the threshold is not
        // tested again, so the pointer may return to its start.
        if (!dragging && (std::abs(M_XPOS - px) > 5 || std::abs(M_YPOS - py) > 5)) dragging = true;
        if (!dragging || !M_LEFT) continue;
        if (M_YPOS >= st->y2 && st->first_line + st->visible_lines < st->line_count - 2) {
            ++st->first_line;
            redraw(st);
            QVESleep(50);
        } else if (M_YPOS <= st->y1 && st->first_line > 0) {
            --st->first_line;
            redraw(st);
            QVESleep(50);
        }
        Place_Edit_Cursor_At_Mouse(st);
        char* s = std::min(anchor, st->cursor);
        char* e = std::max(anchor, st->cursor);
        if (s != e && (s != st->sel_start || e != st->sel_end)) {
            st->sel_start = s;
            st->sel_end = e;
            redraw(st);
        }
        Show_Edit_Cursor(st);
    }
    // A plain click drops whatever was selected before.
    if (!dragging || !has_selection(st)) {
        st->sel_start = st->sel_end = nullptr;
        redraw(st);
    }
    Show_Edit_Cursor(st);
}

// The order matters: the layout renews the line table, scrolling looks the cursor's line up in it,
// and only then is the cursor's place on screen known.
void after_change(EDIT_FIELD_STATE* st) {
    Hide_Edit_Cursor(st);
    redraw(st);
    Scroll_Edit_Field_To_Cursor(st);
    Show_Edit_Cursor(st);
}

void jump(EDIT_FIELD_STATE* st, int key) {
    st->sel_start = st->sel_end = nullptr;
    redraw(st);
    int i = line_of(st, st->cursor);
    if (key == kHome) st->cursor = st->lines[i];
    // One before the next line's start is this line's last character, be it a line feed or the
    // blank it wrapped at. In an empty text that lies before the buffer, which the clamp below
    // corrects.
    if (key == kEnd) st->cursor = next_start(st, i) - 1;
    if (key == kCtrlHome) st->cursor = st->text;
    if (key == kCtrlEnd) st->cursor = last_position(st);
    st->cursor = std::clamp(st->cursor, st->text, last_position(st));
    Hide_Edit_Cursor(st);
    Scroll_Edit_Field_To_Cursor(st);
    Show_Edit_Cursor(st);
}

// Cases that break share the redraw at the end. Those that return have either changed nothing or
// done their own drawing.
void key(EDIT_FIELD_STATE* st, int k) {
    switch (k) {
    case kCtrlC:
        if (has_selection(st)) Copy_Text_To_Clipboard(st->sel_start, st->sel_end);
        return;
    case kCtrlX:
        if (has_selection(st)) Copy_Text_To_Clipboard(st->sel_start, st->sel_end);
        Delete_Edit_Selection(st);
        break;
    case kCtrlV: {
        Delete_Edit_Selection(st);
        char* buffer = static_cast<char*>(std::malloc(5001));
        if (!buffer) break;
        int n = QVEGetClipboardText(buffer, 5001);
        // Inserting stops at the field's limit, so a long clipboard text is cut there.
        for (int i = 0; i < n && st->length < st->limit; ++i)
            Insert_Edit_Field_Char(st, static_cast<unsigned char>(buffer[i]));
        std::free(buffer);
        break;
    }
    // The selection ends on the last character without including it, so deleting everything still
    // leaves the closing line feed.
    case kCtrlA:
        st->sel_start = st->text;
        st->sel_end = last_position(st);
        st->cursor = st->sel_end;
        break;
    case kLeft:
    case kRight:
        Move_Edit_Cursor(st, k == kLeft ? -1 : 1, 0);
        return;
    case kUp:
    case kDown:
        Move_Edit_Cursor(st, 0, k == kUp ? -1 : 1);
        return;
    case kPageUp:
    case kPageDown:
        Move_Edit_Cursor(st, 0, k == kPageUp ? -st->visible_lines : st->visible_lines);
        return;
    case kHome:
    case kEnd:
    case kCtrlHome:
    case kCtrlEnd:
        jump(st, k);
        return;
    case kBackspace:
        if (has_selection(st)) {
            Delete_Edit_Selection(st);
        } else if (st->cursor > st->text) {
            size_t old = std::strlen(st->text);
            std::memmove(st->cursor - 1, st->cursor, std::strlen(st->cursor) + 1);
            st->text[old - 1] = 0;
            --st->cursor;
            st->length = int(old - 1);
        }
        break;
    // Without a selection, a character is removed only if another follows it, which keeps the last
    // one in place.
    case kDelete:
        if (has_selection(st)) {
            Delete_Edit_Selection(st);
        } else if (*st->cursor && st->cursor[1]) {
            size_t old = std::strlen(st->text);
            std::memmove(st->cursor, st->cursor + 1, std::strlen(st->cursor + 1) + 1);
            st->text[old - 1] = 0;
            st->length = int(old - 1);
        }
        break;
    default:
        if ((k >= 32 && k <= 255) || k == kEnter) Insert_Edit_Field_Char(st, k);
        break;
    }
    after_change(st);
}
} // namespace

// One switch for all edit fields. The earlier value is returned so that a caller can set it back.
int Set_Edit_Field_Escape_Ends(int on) {
    int previous = g_escape_ends;
    g_escape_ends = on ? 1 : 0;
    return previous;
}

void Edit_Field_Mouse(VIEW_AREA_ITEM* item, int dx, int dy) {
    if (!item || item->type != VA_EDIT_FIELD || !item->edit) return;
    EDIT_FIELD_STATE* st = item->edit;
    int vx1, vy1, vx2, vy2;
    pxQVwp(&vx1, &vy1, &vx2, &vy2);
    st->x1 = item->x1 + dx;
    st->y1 = item->y1 + dy;
    st->x2 = item->x2 + dx;
    st->y2 = item->y2 + dy;
    pxView(std::max(vx1, st->x1), std::max(vy1, st->y1), std::min(vx2, st->x2),
           std::min(vy2, st->y2));
    st->background = item->background;
    st->colour = item->colour;
    st->text = item->text;
    st->item = item;
    st->length = int(std::strlen(st->text));
    // The cursor survives from the last editing, while the item's text may have become shorter or
    // moved since.
    st->cursor = std::clamp(st->cursor, st->text, last_position(st));
    // Set before the first layout, because measuring asks the active field for its font.
    Active_Edit_Field = st;
    Pop_RFont(unsigned(st->font));
    redraw(st);
    Place_Edit_Cursor_At_Mouse(st);
    Show_Edit_Cursor(st);
    Draw_Edit_Field_Gauges(st);
    va_wait_release();
    for (;;) {
        QVE_MESSAGE r;
        InitQVEMessage(&r);
        unsigned got = GetQVEMessage(QVE_KEY | QVE_WHEEL | QVE_LEFT_DOWN | QVE_RIGHT_DOWN, &r);
        if (got & QVE_LOOP_ENDED) break;
        if (got & QVE_KEY) {
            // Left waiting for the caller, whose sheet ends on it.
            if (g_escape_ends && hitkey() == kEscape) break;
            key(st, getkey());
        } else if (M_SCROLL != 0) {
            if (M_SCROLL < 0 && st->first_line + st->visible_lines < st->line_count - 2) {
                ++st->first_line;
                Move_Edit_Cursor(st, 0, 1);
                // Move_Edit_Cursor lays out again only if it has to scroll or clear a selection,
                // so the new first line needs its own redraw. That wipes the cursor, which is
                // shown again below.
                redraw(st);
            } else if (M_SCROLL > 0 && st->first_line > 0) {
                --st->first_line;
                Move_Edit_Cursor(st, 0, -1);
                redraw(st);
            }
            M_SCROLL = 0;
            Reset_MouseWheel();
            Show_Edit_Cursor(st);
        } else if (M_LEFT) {
            if (M_XPOS < st->x1 || M_XPOS > st->x2 || M_YPOS < st->y1 || M_YPOS > st->y2) break;
            Hide_Edit_Cursor(st);
            Place_Edit_Cursor_At_Mouse(st);
            Show_Edit_Cursor(st);
            drag_select(st);
        } else if (M_RIGHT) {
            while (M_RIGHT)
                if (va_wait(QVE_RIGHT_UP) & QVE_LOOP_ENDED) break;
            Menue_Manager(&g_menu);
            after_change(st);
        }
        Draw_Edit_Field_Gauges(st);
    }
    Hide_Edit_Cursor(st);
    st->first_line = 0;
    st->sel_start = st->sel_end = nullptr;
    redraw(st);
    Push_RFont();
    pxView(vx1, vy1, vx2, vy2);
    // Reset last, since the closing redraw still measures through the active field.
    Active_Edit_Field = nullptr;
}
