// The text-run engine: escapes, segments, glyph placement, over-strike,
// markers, tabs and inline items.
#include "kvloutput/textrun.h"
#include "kvloutput/bitfonts.h"
#include "kvloutput/geometry.h"

#include "qvepx.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Null until the program installs its hooks. Every use tests both this pointer and the single
// function: without them a header field draws nothing, a page number prints as -1 and storing a
// page does nothing.
const KVL_TEXT_RUN_HOOKS* KVL_TEXT_HOOKS = nullptr;

namespace {

const unsigned char ESC = KVL_TEXT_ESCAPE;

// Ten state slots kept between runs.
KVL_TEXT_STATE g_slots[10];

// The font a segment is set in: the second font while raised or lowered
// (the first when there is none, as after the Huge font).
const BITFONT* segment_font(const KVL_TEXT_STATE& s) {
    if ((s.raised || s.lowered) && s.second_font) return s.second_font;
    return s.font;
}

// The width used as the unit for marker fields, bold offsets and the cell of fixed pitch, so all
// of these grow with the font.
int unit_width(const BITFONT* f) { return Bit_Font_Char_Width(f, nullptr); }

// Choosing a font also ends bold, since both offsets return to 0. Raised, lowered, underline,
// marker and half bold stay as they are. With grid_off false the pitch setting is left alone; it
// is never switched on here.
void set_pair(KVL_TEXT_STATE& s, const BITFONT* first, const BITFONT* second, bool grid_off) {
    s.font = first;
    s.second_font = second;
    s.bold_dx = s.bold_dy = 0;
    if (grid_off) s.fixed_pitch = 0;
}

// Colour changes are reported to the output only while drawing; a measuring run changes the state
// silently.
void text_colour(KVL_TEXT_CONTEXT* c) {
    if (!c->measure_only && c->on_text_colour)
        c->on_text_colour(c->state.text_rgb[0], c->state.text_rgb[1], c->state.text_rgb[2],
                          c->user_data);
}
void back_colour(KVL_TEXT_CONTEXT* c) {
    if (!c->measure_only && c->on_back_colour)
        c->on_back_colour(c->state.back_rgb[0], c->state.back_rgb[1], c->state.back_rgb[2],
                          c->user_data);
}

// Numbers of a brace argument, read like the formatted reads of the lists.
int scan_ints(const std::string& s, int* v, int n) {
    const char* p = s.c_str();
    int k = 0;
    while (k < n) {
        char* end;
        while (std::isspace((unsigned char)*p)) ++p;
        // The first number may be written in hex or octal, as flags are: 0x101 reads as 257. Later
        // numbers are decimal, so 010 there is 10. Entries past the returned count are left
        // untouched, and callers that use them must preset them.
        long x = std::strtol(p, &end, k == 0 ? 0 : 10);
        if (end == p) break;
        v[k++] = int(x);
        p = end;
    }
    return k;
}

// A page-number format of a print list may only print one integer: any
// other conversion would read arguments that are not there.
bool safe_int_format(const std::string& f) {
    // "Page %03d" passes. "%d/%d" fails with two conversions and a text without any fails with
    // none.
    int conversions = 0;
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') continue;
        // A doubled percent sign prints itself and takes no argument, so both characters are
        // passed over.
        if (++i < f.size() && f[i] == '%') continue;
        while (i < f.size() && std::strchr("-+ #0", f[i])) ++i;
        while (i < f.size() && std::isdigit((unsigned char)f[i])) ++i;
        if (i < f.size() && f[i] == '.') {
            ++i;
            while (i < f.size() && std::isdigit((unsigned char)f[i])) ++i;
        }
        // Length letters and the star are not accepted, so "%ld" and "%*d" are refused here, as is
        // a percent sign at the very end.
        if (i >= f.size() || !std::strchr("diouxX", f[i])) return false;
        ++conversions;
    }
    return conversions == 1;
}

// A negative component means "leave as it is", which is how missing values arrive; values above
// 255 are capped, so 300 becomes 255.
void set_rgb(int* rgb, const int* v) {
    for (int i = 0; i < 3; ++i)
        if (v[i] >= 0) rgb[i] = std::min(v[i], 255);
}

// The working data of one call of Text_Draw_Run. Pen and text state live in the context and
// outlast it; the stack of saved states does not, so an open bracket cannot be closed in a later
// run.
struct Run {
    KVL_TEXT_CONTEXT* c;
    const unsigned char* text;
    int length;
    int left, top, right, bottom;
    // A copy of the context's initial state, taken before the first escape. The reset escape and
    // the colour resets return to it.
    KVL_TEXT_STATE saved_initial;
    KVL_TEXT_STATE stack[9];
    int depth = 0;

    // Handles the text between the braces, its first character choosing the action. Unknown
    // selectors and malformed numbers are ignored and leave the pen where it is.
    void brace(const std::string& arg) {
        KVL_TEXT_CONTEXT* c = this->c;
        if (arg.empty()) return;
        char sel = arg[0];
        std::string rest = arg.substr(1);
        int v[7];
        if (sel == 'D') {
            if (scan_ints(rest, v, 1) != 1) return;
            const char* t = KVL_TEXT_HOOKS && KVL_TEXT_HOOKS->header_field_text
                                ? KVL_TEXT_HOOKS->header_field_text(v[0])
                                : nullptr;
            // The field goes straight to the segment drawing, so escape bytes inside it are not
            // interpreted but treated as characters.
            if (t && *t) c->x = Draw_Text_Segment(c->x, c->y, t, int(std::strlen(t)), c);
        } else if (sel == 'P') {
            if (scan_ints(rest, v, 1) != 1) return;
            int page = KVL_TEXT_HOOKS && KVL_TEXT_HOOKS->stored_page_number
                           ? KVL_TEXT_HOOKS->stored_page_number(v[0])
                           : -1;
            std::string format = "%d";
            // An optional format may follow the number in quotes: 3"- %d -" with page 12 stored
            // under 3 prints "- 12 -". Without a closing quote, or with a format that is refused,
            // plain %d is used.
            std::size_t q1 = rest.find('"');
            if (q1 != std::string::npos) {
                std::size_t q2 = rest.find('"', q1 + 1);
                if (q2 != std::string::npos) {
                    std::string f = rest.substr(q1 + 1, q2 - q1 - 1);
                    if (safe_int_format(f)) format = f;
                }
            }
            char buf[256];
            // A format with a huge field width is cut at 255 characters, since snprintf stops at
            // the buffer's end.
            std::snprintf(buf, sizeof buf, format.c_str(), page);
            c->x = Draw_Text_Segment(c->x, c->y, buf, int(std::strlen(buf)), c);
        } else if (sel == 's' && !rest.empty() && rest[0] == 'P') {
            if (scan_ints(rest.substr(1), v, 1) != 1) return;
            if (KVL_TEXT_HOOKS && KVL_TEXT_HOOKS->store_page_number)
                KVL_TEXT_HOOKS->store_page_number(v[0]);
        } else if (sel == '>' || sel == '<') {
            if (scan_ints(rest, v, 1) != 1 || v[0] < 0 || v[0] > 9) return;
            // The slots outlive the run and the context, and they hold font pointers, so a stored
            // state may only be fetched while its fonts still exist. A slot never stored is all
            // zero: it has no font, and segments drawn with it produce nothing.
            if (sel == '>') g_slots[v[0]] = c->state;
            else c->state = g_slots[v[0]];
        } else if (sel == 'U') {
            marker_cells(rest);
        } else if (sel == 'C') {
            colours(rest);
        } else if ((unsigned char)sel == ESC) {
            // The callback gets the argument without its selector, together with the box of the
            // run, and returns the new pen position.
            if (c->on_brace_escape)
                c->x = c->on_brace_escape(c->x, c->y, left, top, right, bottom, rest.data(),
                                          int(rest.size()), c);
        }
    }

    void marker_cells(const std::string& rest) {
        KVL_TEXT_CONTEXT* c = this->c;
        // Defaults for a missing start and end: the field begins at the pen, and a negative end
        // stands for the visible length of the run.
        double a = 0, b = -1;
        const char* p = rest.c_str();
        char* end;
        double x = std::strtod(p, &end);
        if (end != p) {
            a = x;
            p = end;
            x = std::strtod(p, &end);
            if (end != p) b = x;
        }
        // The count covers the whole run, not only what follows this escape, and it caps the end
        // of the field.
        int n = Text_Run_Visible_Length(reinterpret_cast<const char*>(text), length);
        if (a < 0) a = 0;
        if (b < 0 || b > n) b = n;
        // The field lies after the pen, in character widths of the font
        // the text now stands in: a list marks the words that follow.
        const BITFONT* f = segment_font(c->state);
        int h = unit_width(f);
        // The 0.1 keeps a product that lands just under a whole number from being cut to the pixel
        // before. With the pen at 100 and a unit of 10, a field "2 5" runs from 120 to 150.
        int x1 = int(c->x + h * a + 0.1), x2 = int(c->x + h * b + 0.1);
        BITFONT_BOX box{};
        // Only the top and bottom of this box are used; the M stands for the line height of the
        // font at the pen.
        if (f) Bitfont_String_Extent(f, c->x, c->y, "M", 1, &box);
        if (!c->measure_only) Draw_Marker_Box(x1, box.y0, x2, box.y1, int(a), int(b), c);
        Extend_Text_Bounds(x1, box.y0, x2, box.y1, c);
    }

    void colours(const std::string& rest) {
        KVL_TEXT_CONTEXT* c = this->c;
        if (!c->colours_allowed) return;
        // Flags first, then up to six values. Missing values stay at -1, which set_rgb takes as
        // "unchanged".
        int v[7] = {0, -1, -1, -1, -1, -1, -1};
        if (scan_ints(rest, v, 7) < 1) return;
        int flags = v[0];
        if (flags & 0x100) {
            std::memcpy(c->state.text_rgb, saved_initial.text_rgb, sizeof c->state.text_rgb);
            text_colour(c);
        }
        if (flags & 0x200) {
            std::memcpy(c->state.back_rgb, saved_initial.back_rgb, sizeof c->state.back_rgb);
            back_colour(c);
        }
        // Text and background draw their values from one list, and used remembers how far it has
        // been read. In "0x6 4 10 20 30" the text takes the single colour 4 and the background
        // takes 10, 20, 30. The text group must therefore run first.
        const int* val = v + 1;
        int used = 0;
        auto group = [&](int three, int one, int* rgb, void (*notify)(KVL_TEXT_CONTEXT*)) {
            // The old colour is kept so that the output is told only about a real change.
            int before[3] = {rgb[0], rgb[1], rgb[2]};
            if (flags & three) {
                int want[3] = {used < 6 ? val[used] : -1, used + 1 < 6 ? val[used + 1] : -1,
                               used + 2 < 6 ? val[used + 2] : -1};
                set_rgb(rgb, want);
                used += 3;
            } else if (flags & one) {
                int colour = used < 6 ? val[used] : -1;
                ++used;
                int r, g, b;
                // A colour number that cannot be resolved leaves the colour as it was, but its
                // place in the list is still used up.
                if (colour >= 0 && pxQCR(colour, &r, &g, &b) == 0) {
                    int want[3] = {r, g, b};
                    set_rgb(rgb, want);
                }
            } else {
                return;
            }
            if (std::memcmp(before, rgb, sizeof before) != 0) notify(c);
        };
        group(0x1, 0x4, c->state.text_rgb, text_colour);
        group(0x2, 0x8, c->state.back_rgb, back_colour);
    }

    // Plain stretches are drawn as one segment each, so kerning and decorations work on the whole
    // stretch. Every pass moves p forward, and an unknown escape is skipped with its command byte.
    int go() {
        KVL_TEXT_CONTEXT* c = this->c;
        const unsigned char* p = text;
        const unsigned char* end = text + length;
        while (p < end) {
            const unsigned char* seg = p;
            while (p < end && *p != ESC) ++p;
            if (p > seg)
                c->x = Draw_Text_Segment(c->x, c->y, reinterpret_cast<const char*>(seg), int(p - seg), c);
            if (p >= end) break;
            if (p + 1 >= end) break; // an escape at the end ends the run
            unsigned char cmd = p[1];
            p += 2;
            KVL_TEXT_STATE& s = c->state;
            switch (cmd) {
            case '(':
                // Nine states can be saved. A further opening bracket is ignored, and so is a
                // closing one on an empty stack.
                if (depth < 9) stack[depth++] = s;
                break;
            case ')':
                if (depth > 0) s = stack[--depth];
                break;
            // These escapes only switch a property on. It ends with a closing bracket, with the
            // reset escape or by fetching a slot; choosing another font does not end it.
            case '/': s.raised = 1; break;
            case '\\': s.lowered = 1; break;
            case '_': s.underline = 1; break;
            case '^': s.overline = 1; break;
            case 'u': s.marker = 1; break;
            case 'H': s.half_bold = 1; break;
            case 'r': s = saved_initial; break;
            case 'n':
            case 'b':
                if (KVL_MONO_SIZE_OPTION == 1) set_pair(s, KVL_FONT_MONO_NORMAL_M, KVL_FONT_MONO_NORMAL_S, false);
                else set_pair(s, KVL_FONT_MONO_NORMAL_S, KVL_FONT_MONO_TINY, false);
                if (cmd == 'b') {
                    // Has to follow set_pair, which zeroes the offsets. A unit of 52 gives dx 2
                    // and dy 4 - 2 = 2. For small fonts dy is held at 1, because Draw_Text_Segment
                    // recognises bold by a dy other than 0.
                    int h = unit_width(s.font);
                    s.bold_dx = h / 26;
                    s.bold_dy = std::max(1, h / 13 - h / 26);
                }
                break;
            case 's':
                if (KVL_MONO_SIZE_OPTION == 1) set_pair(s, KVL_FONT_MONO_SMALL_M, KVL_FONT_MONO_SMALL_S, false);
                else set_pair(s, KVL_FONT_MONO_SMALL_S, KVL_FONT_MONO_TINY, false);
                break;
            // The proportional fonts leave the fixed pitch. Where both fonts are the same, raised
            // and lowered text keeps its size and is not shifted.
            case 'N': set_pair(s, KVL_FONT_NORMAL, KVL_FONT_NORMAL, true); break;
            case 'T': set_pair(s, KVL_FONT_TINY, KVL_FONT_TINY, true); break;
            case 'S': set_pair(s, KVL_FONT_SMALL, KVL_FONT_TINY, true); break;
            case 'B': set_pair(s, KVL_FONT_BIG, KVL_FONT_NORMAL, true); break;
            case 'X': set_pair(s, KVL_FONT_HUGE, nullptr, true); break;
            case 't':
                // The callback also receives the text after the tab, which centred and
                // right-aligned stops need to measure. Without a callback the tab has no effect.
                if (c->on_tab)
                    c->x = c->on_tab(c->x, c->y, left, top, right, bottom,
                                     reinterpret_cast<const char*>(p), int(end - p), c);
                break;
            case '{': {
                // The first closing brace ends the argument, so braces cannot be nested.
                const unsigned char* close = p;
                while (close < end && *close != '}') ++close;
                if (close >= end) return c->x; // unclosed: the run ends here
                brace(std::string(reinterpret_cast<const char*>(p), std::size_t(close - p)));
                p = close + 1;
                break;
            }
            default: break;
            }
        }
        return c->x;
    }
};

} // namespace

void Init_Text_Context(KVL_TEXT_CONTEXT* ctx, const KVL_TEXT_STATE* start, const BITFONT* font,
                       const BITFONT* second_font, int fixed_pitch, int colours_allowed,
                       const KVL_TAB_RECORD* tabs) {
    if (!ctx) return;
    // Clears the callbacks, the pen, the glyph count and the bounds as well, so callbacks must be
    // connected after this call.
    std::memset(ctx, 0, sizeof *ctx);
    ctx->state.back_rgb[0] = ctx->state.back_rgb[1] = ctx->state.back_rgb[2] = 255;
    // A given start state replaces the defaults, but fonts, pitch and cell sizes are always set
    // from the arguments below. Its tab record survives only when no tabs are passed.
    if (start) ctx->state = *start;
    ctx->state.font = font;
    ctx->state.second_font = second_font;
    ctx->state.fixed_pitch = fixed_pitch;
    ctx->state.font_height = font ? font->height : 0;
    ctx->state.font_baseline = font ? font->baseline : 0;
    ctx->state.cell_width = font ? unit_width(font) : 0;
    if (tabs) ctx->state.tab_record = tabs;
    ctx->colours_allowed = colours_allowed;
    // Must stay last: the reset escapes, the grid and the cell-based tabs read initial and need
    // the finished state.
    ctx->initial = ctx->state;
}

int Text_Draw_Run(int x, int y, int left, int top, int right, int bottom, const char* text,
                  int length, KVL_TEXT_CONTEXT* ctx) {
    // An empty run returns the pen unchanged. State, glyph count and bounds carry on from one run
    // to the next in the same context, so a line may be drawn in several pieces.
    if (!ctx || !text || length <= 0) return x;
    ctx->x = x;
    ctx->y = y;
    Run run;
    run.c = ctx;
    run.text = reinterpret_cast<const unsigned char*>(text);
    run.length = length;
    run.left = left, run.top = top, run.right = right, run.bottom = bottom;
    run.saved_initial = ctx->initial;
    return run.go();
}

int Text_Measure_Run(int x, int y, int left, int top, int right, int bottom, const char* text,
                     int length, KVL_TEXT_CONTEXT* ctx) {
    if (!ctx || !text || length <= 0) return 0;
    // The old value is put back, so measuring may be nested. Everything else the run changes stays
    // in the context, such as state, bounds and glyph count; pass a copy when that matters, as
    // Advance_To_Tab does.
    int saved = ctx->measure_only;
    ctx->measure_only = 1;
    int end = Text_Draw_Run(x, y, left, top, right, bottom, text, length, ctx);
    ctx->measure_only = saved;
    return end - x;
}

int Draw_Text_Segment(int x, int y, const char* text, int length, KVL_TEXT_CONTEXT* c) {
    if (!c || !text || length <= 0) return x;
    c->y = y;
    const KVL_TEXT_STATE& s = c->state;
    const BITFONT* f = segment_font(s);
    if (!f) return x;
    int dx = s.bold_dx, dy = s.bold_dy;
    // Half bold divides by 42 where bold divides by 26, and the larger offset wins, so it never
    // thins text that is already bold. A unit of 42 gives 1 for both offsets.
    if (s.half_bold) {
        int h = unit_width(f);
        dx = std::max(dx, h / 42);
        dy = std::max(dy, std::max(1, h / 21 - h / 42));
    }
    if (s.marker || s.underline || s.overline) {
        BITFONT_BOX box;
        Bitfont_String_Extent(f, x, y, text, length, &box);
        int x1 = box.x0, x2 = box.x1;
        // On fixed pitch the decoration covers whole cells and not the ink: five characters in
        // cells of 10 from x = 100 reach 149, the right edge being inclusive.
        if (s.fixed_pitch) x1 = x, x2 = x + s.cell_width * length - 1;
        if (!c->measure_only) {
            // The marker comes before the glyphs so that the text lies on top of it. The values
            // -1, -1 say that no character field belongs to it.
            if (s.marker) Draw_Marker_Box(x1, box.y0, x2, box.y1, -1, -1, c);
            if (s.underline && c->on_line) c->on_line(x1, box.y1, x2, box.y1, 0, c->user_data);
            if (s.overline && c->on_line) c->on_line(x1, box.y0, x2, box.y0, 0, c->user_data);
        }
        Extend_Text_Bounds(x1, box.y0, x2, box.y1, c);
    }
    int end;
    // Bold_Overstrike_Run has the signature this callback needs. Without a callback the text is
    // drawn once, with no offset.
    if (dy != 0 && c->on_bold_run) end = c->on_bold_run(x, y, text, length, dx, dy, c);
    else end = Draw_Glyphs(x, y, 0, 0, text, length, c);
    c->x = end;
    return end;
}

int Draw_Glyphs(int x, int y, int dx, int dy, const char* text, int length, KVL_TEXT_CONTEXT* c) {
    if (!c || !text || length <= 0) return x;
    const KVL_TEXT_STATE& s = c->state;
    const BITFONT* f = segment_font(s);
    if (!f) return x;
    // The first font is the reference for the shift below. A pair without one uses the drawn font
    // itself, which makes the shift zero.
    const BITFONT* first = s.font ? s.font : f;
    bool second = f != first;
    // The grid holds only for the font the context began with. After a change to another font the
    // glyphs follow their own widths even if fixed_pitch is still set.
    bool grid = s.fixed_pitch && f == c->initial.font;
    int cell = c->initial.cell_width;
    // Raised text lines up with the tops of the first font, lowered text
    // with its bottoms (the pen y is the baseline).
    int shift = 0;
    // With a first font of height 40 and baseline 30 and a second of 24 and 18, raised text moves
    // by 18 - 30 = -12, which is upwards, and lowered text by 10 - 6 = 4.
    if (second && s.raised) shift = f->baseline - first->baseline;
    else if (second && s.lowered)
        shift = (first->height - first->baseline) - (f->height - f->baseline);
    const auto* t = reinterpret_cast<const unsigned char*>(text);
    int pen = x + dx, end = pen;
    int left = pen;
    for (int i = 0; i < length; ++i) {
        if (grid) {
            // Each position is computed from the start of the grid and the glyph count, so nothing
            // adds up: glyph 3 in cells of 12 from 100 stands at 136. The count runs across
            // segments, which keeps the columns when a line is split by escapes.
            if (c->glyph_count == 0) c->grid_x = x;
            pen = c->grid_x + c->glyph_count * cell + dx;
        } else if (i > 0) {
            // Kerning needs the character before, so none is applied between two segments.
            pen = end + Bitfont_Kerning(f, t[i - 1], t[i]);
        }
        GLYPH_RASTER box;
        // A glyph that has no box ends the drawing at the last good pen position, and the bounds
        // are not extended.
        if (Bitfont_Glyph_Box(f, pen, y + dy, t[i], &box) != 0) return end;
        if (grid) {
            int w = box.x1 - box.x0 + 1;
            // Centres the glyph in its cell: a width of 7 in a cell of 12 starts 2 pixels in, and
            // a wider glyph sticks out on both sides. The pen still advances by exactly one cell.
            int x0 = pen + (cell - w) / 2;
            box.x1 = int16_t(x0 + w - 1);
            box.x0 = int16_t(x0);
            box.pen_x = int16_t(pen + cell);
        }
        box.y0 = int16_t(box.y0 + shift);
        box.y1 = int16_t(box.y1 + shift);
        // A callback can stop the run by returning a value other than 0; that glyph is then not
        // counted.
        if (!c->measure_only && c->on_glyph && c->on_glyph(t[i], &box, c->user_data) != 0)
            return end;
        ++c->glyph_count;
        end = box.pen_x;
        // A glyph may begin left of its pen, and the bounds must include that overhang.
        if (i == 0) left = std::min(pen, int(box.x0));
        else left = std::min(left, int(box.x0));
    }
    // The bounds take the full line height of the font and not the ink, so lines of different
    // letters measure the same height.
    int top = y + dy + shift - f->baseline;
    Extend_Text_Bounds(left, top, std::max(end, left) - 1, top + f->height - 1, c);
    c->x = end;
    return end;
}

int Draw_Glyphs_If_Any(int x, int y, int dx, int dy, const char* text, int length,
                       KVL_TEXT_CONTEXT* ctx) {
    if (!ctx || length <= 0) return x;
    return Draw_Glyphs(x, y, dx, dy, text, length, ctx);
}

void Draw_Marker_Box(int x1, int y1, int x2, int y2, int first, int last, KVL_TEXT_CONTEXT* c) {
    // This function does not look at measure_only. Its callers test it first, and a new caller has
    // to do the same.
    if (!c || !c->on_box) return;
    if (!c->colours_allowed) {
        c->on_box(x1, y1, x2, y2, 0x38, first, last, 1, c->user_data);
        return;
    }
    // The colours are set in the state and reported before the box is drawn; afterwards the old
    // state is restored and reported again. Without the second report the following text would
    // come out in the marker's colours.
    KVL_TEXT_STATE saved = c->state;
    int yellow[3] = {255, 255, 150}, white[3] = {255, 255, 255};
    std::memcpy(c->state.text_rgb, yellow, sizeof yellow);
    std::memcpy(c->state.back_rgb, white, sizeof white);
    text_colour(c);
    back_colour(c);
    c->on_box(x1, y1, x2, y2, 0x40, first, last, 0x10001, c->user_data);
    c->state = saved;
    text_colour(c);
    back_colour(c);
}

int Bold_Overstrike_Run(int x, int y, const char* text, int length, int dx, int dy,
                        KVL_TEXT_CONTEXT* c) {
    if (!c) return x;
    // Every strike starts from the same glyph count. Otherwise each would continue on the grid
    // behind the last one, and the text would be counted several times.
    int count = c->glyph_count, end = x;
    // There are dx + dy + 1 steps in each direction, so offsets 1 and 1 give nine strikes. The
    // returned end is that of the last strike and so includes its offset to the right.
    for (int ox = -dx; ox <= dy; ++ox)
        for (int oy = -dy; oy <= dx; ++oy) {
            c->glyph_count = count;
            end = Draw_Glyphs(x, y, ox, oy, text, length, c);
        }
    return end;
}

int Tab_Width_Pixels(const KVL_TAB_ENTRY* e, const KVL_TEXT_CONTEXT* c) {
    if (!e) return 0;
    // The low four bits choose the unit: 1 is centimetres, turned into millimetres here, 2 is cell
    // widths and the rest is pixels. In cells of 12, a value of 2.5 gives 30. Without a context,
    // cell widths count as 0.
    switch (e->kind & 0xF) {
    case 1: return Mm_To_Pixels(float(e->value * 10.0), KVL_DEVICE_RES_X);
    case 2: return int(std::floor(e->value * (c ? c->initial.cell_width : 0) + 0.5));
    default: return int(std::floor(e->value + 0.5));
    }
}

int Advance_To_Tab(int x, int y, int left, int top, int right, int bottom, const char* text,
                   int remaining, KVL_TEXT_CONTEXT* c) {
    if (!c) return x;
    const KVL_TAB_RECORD* tr = c->state.tab_record;
    if (!tr || tr->count <= 0 || !tr->entries) return x;
    // Stops are counted from this fixed origin and not from the left edge of the run's box.
    const int origin = Scale_To_Device_Y(3);
    // Width of the text up to the next tab, for centred and right tabs.
    auto text_width = [&]() {
        int n = 0;
        const auto* t = reinterpret_cast<const unsigned char*>(text);
        while (n < remaining && !(t[n] == ESC && n + 1 < remaining && t[n + 1] == 't')) ++n;
        // Measuring changes state, count and bounds, so it works on a copy. Clearing on_tab keeps
        // the measurement from coming back into this function.
        KVL_TEXT_CONTEXT copy = *c;
        copy.on_tab = nullptr;
        return Text_Measure_Run(x, y, left, top, right, bottom, text, n, &copy);
    };
    auto adjust = [&](int kind) {
        // Alignment sits in the next four bits. A centred stop (0x20) begins half the text's width
        // earlier and a right-aligned one (0x30) the whole width; other kinds need no measuring.
        int a = kind & 0xF0;
        if (a != 0x20 && a != 0x30) return 0;
        int w = text && remaining > 0 ? text_width() : 0;
        return a == 0x20 ? w / 2 : w;
    };
    int target = x;
    bool found = false;
    if (tr->flags & 0x2) {
        // In this mode the first entry alone gives the distance of evenly repeated stops. A width
        // below one pixel is refused, as it would mean a division by zero or a loop without
        // progress.
        int width = Tab_Width_Pixels(&tr->entries[0], c);
        if (width < 1) return x;
        int adj = adjust(tr->entries[0].kind);
        // With origin 3, width 100 and x = 250, k is 247 / 100 + 1 = 3 and the stop lies at 303.
        // Centred text 40 wide gives adj 20, the same k, and a start at 283.
        long long k = (x + adj - origin) / width + 1;
        if (x + adj - origin < 0) k = 0;
        target = int(origin + k * width - adj);
        while (target <= x) target += width;
        found = true;
    } else {
        // The first entry whose start lies right of the pen wins, so the order of the list
        // decides, not the nearest distance.
        for (int i = 0; i < tr->count && !found; ++i) {
            int w = Tab_Width_Pixels(&tr->entries[i], c);
            if (w < 1) continue;
            int t = origin + w - adjust(tr->entries[i].kind);
            if (t > x) target = t, found = true;
        }
    }
    // With no stop to the right the pen stays put; a tab never moves backwards.
    if (!found || target - x <= 0) return x;
    Extend_Text_Bounds(x, y, target, y, c);
    c->x = target;
    return target;
}

int Text_Inline_Items(int x, int y, int left, int top, int right, int bottom, const char* text,
                      int length, KVL_TEXT_CONTEXT* c) {
    (void)y;
    if (!c || !text || length <= 0) return x;
    std::string all(text, std::size_t(length));
    std::size_t at = 0;
    const int cell = c->state.cell_width, h = bottom - top;
    // The end is marked by moving at past the size. A trailing semicolon gives one last empty
    // item, which is skipped.
    while (at <= all.size()) {
        std::size_t semi = all.find(';', at);
        std::string item = all.substr(at, semi == std::string::npos ? std::string::npos : semi - at);
        at = semi == std::string::npos ? all.size() + 1 : semi + 1;
        std::size_t k = item.find_first_not_of(' ');
        if (k == std::string::npos) continue;
        char kind = item[k];
        if (kind != 'L' && kind != 'R') continue;
        int flags = 0;
        float v[4];
        // The flags may be hex, and up to four numbers follow. n counts the fields read, so got
        // tells how many entries of v are filled; the others must not be used.
        int n = std::sscanf(item.c_str() + k + 1, " %i %f %f %f %f", &flags, &v[0], &v[1], &v[2], &v[3]);
        if (n < 1) flags = 0;
        int got = n < 1 ? 0 : n - 1;
        // Horizontal values are cells from x and vertical ones are fractions of the box height.
        // With x = 100, cell 10, top 0 and height 40, "L 0 0 5 0.5 0.5" is a line from 100 to 150
        // at height 20. With no numbers, a line runs along the top edge and a rectangle fills the
        // box.
        int x1 = got > 0 ? int(x + v[0] * cell + 0.1) : left;
        int x2 = got > 1 ? int(x + v[1] * cell + 0.1) : right;
        int y1 = got > 2 ? int(top + v[2] * h + 0.1) : top;
        int y2 = got > 3 ? int(top + v[3] * h + 0.1) : (kind == 'L' ? top : bottom);
        // Clipping to the run's box can turn the ends around. A rectangle is then dropped, while a
        // line is still drawn and its bounds are sorted.
        x1 = std::max(x1, left);
        x2 = std::min(x2, right);
        y1 = std::max(y1, top);
        y2 = std::min(y2, bottom);
        if (kind == 'L') {
            if (!c->measure_only && c->on_line) c->on_line(x1, y1, x2, y2, 0, c->user_data);
            Extend_Text_Bounds(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2),
                               std::max(y1, y2), c);
        } else if (x2 >= x1 && y2 >= y1) {
            if (!c->measure_only) {
                // The fill comes before the borders so that it does not cover them. The low byte
                // of the flags goes to the box callback; the higher bits choose the top, right,
                // bottom and left edges.
                if (c->on_box)
                    c->on_box(x1, y1, x2, y2, flags & 0xFF, got > 0 ? int(v[0]) : 0,
                              got > 1 ? int(v[1]) : 0, 0, c->user_data);
                if (c->on_line) {
                    if (flags & 0x800) c->on_line(x1, y1, x2, y1, 0, c->user_data);
                    if (flags & 0x400) c->on_line(x2, y1, x2, y2, 0, c->user_data);
                    if (flags & 0x200) c->on_line(x1, y2, x2, y2, 0, c->user_data);
                    if (flags & 0x100) c->on_line(x1, y1, x1, y2, 0, c->user_data);
                }
            }
            Extend_Text_Bounds(x1, y1, x2, y2, c);
        }
    }
    // Inline items do not move the pen, so text continues where it stood.
    return x;
}

void Extend_Text_Bounds(int x1, int y1, int x2, int y2, KVL_TEXT_CONTEXT* c) {
    if (!c) return;
    // The first box replaces the zeros left by Init_Text_Context; merging with them would stretch
    // the bounds to the origin. Edges are inclusive, and measuring runs extend them too.
    if (!c->bounds_valid) {
        c->x_min = x1, c->x_max = x2, c->y_min = y1, c->y_max = y2;
        c->bounds_valid = 1;
        return;
    }
    c->x_min = std::min(c->x_min, x1);
    c->x_max = std::max(c->x_max, x2);
    c->y_min = std::min(c->y_min, y1);
    c->y_max = std::max(c->y_max, y2);
}

void Reset_Text_State(KVL_TEXT_CONTEXT* c) {
    // Restores fonts, colours and properties without reporting the colours. Pen, glyph count and
    // bounds stay.
    if (c) c->state = c->initial;
}

// Counts bytes outside escapes by the same rules as Run::go, so a new escape with another length
// must be added in both. "AB", an opening bracket escape and "C" count 3. Text that a brace escape
// inserts is not counted.
int Text_Run_Visible_Length(const char* text, int length) {
    if (!text) return 0;
    const auto* t = reinterpret_cast<const unsigned char*>(text);
    int n = 0;
    for (int i = 0; i < length;) {
        if (t[i] != ESC) {
            ++n, ++i;
            continue;
        }
        if (i + 1 >= length) break;
        if (t[i + 1] == '{') {
            i += 2;
            while (i < length && t[i] != '}') ++i;
            // Steps over the closing brace. If there is none, i passes the length and the loop
            // ends, just as the run itself ends there.
            ++i;
        } else {
            i += 2;
        }
    }
    return n;
}
