// #SHOWPARA: a run of formatted paragraphs read whole, then laid out down
// the page line by line, pages ended only at the break points the keep
// rules allow; each page's part is set as one text raster between the
// run's captions. Also the table layout the monospaced paragraphs measure
// with.
#include "kvl/paragraph.h"
#include "kvl/furniture.h"
#include "kvl/graphic.h"

#include "kvloutput/bitfonts.h"
#include "kvloutput/geometry.h"
#include "kvloutput/viewer.h"
#include "kvlraster/state.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Reads a run of paragraph records from the current list into a linked chain, with their text in
// the shared run_lines. lay_out then measures each line, stores its top and bottom there and
// decides where pages end. Each finished stretch goes through Place_Paragraph_Rasters to
// Driver_Paragraph, and Default_Paragraph_Raster draws from the stored positions. The records and
// run_lines must therefore stay alive until the last stretch is placed; SHOWPARA_Handler keeps
// that order and clears everything afterwards.
int KVL_TABLE_LAYOUT[KVL_TABLE_METRIC_COUNT];
// Tab stops for drawing a paragraph that brings none of its own; may be null.
const KVL_TAB_RECORD* KVL_PAGE_TABS = nullptr;

// Fills all metrics from the fonts in slots 0 and 1; a slot without a font gives zeros. Returns 0
// only for a null table.
int Init_Table_Layout(int* t) {
    if (!t) return 0;
    const BITFONT* f0 = KVL_FONT_TABLE[0];
    const BITFONT* f1 = KVL_FONT_TABLE[1];
    int excess = 0;
    // The zeros matter: the space above the text is added further down with +=.
    std::fill(t, t + KVL_TABLE_METRIC_COUNT, 0);
    t[KVL_TL_GAP_BELOW] = Scale_To_Device_X(70);
    t[KVL_TL_CAPTION_GAP] = Scale_To_Device_X(30);
    t[KVL_TL_HEAD_BELOW] = Scale_To_Device_X(7) + Scale_To_Device_X(5);
    t[KVL_TL_RULE] = Scale_To_Device_X(7);
    t[KVL_TL_ROW] = f0 ? f0->height : 0;
    t[KVL_TL_HEAD2_ROW] = f1 ? f1->height : 0;
    t[KVL_TL_CHAR] = f0 ? Bit_Font_Char_Width(f0, &excess) : 0;
    // Must follow the Bit_Font_Char_Width call, which supplies excess.
    t[KVL_TL_LEFT] = t[KVL_TL_RIGHT] = Scale_To_Device_Y(3) + excess;
    t[KVL_TL_BASE0] = f0 ? f0->baseline : 0;
    t[KVL_TL_BASE1] = f1 ? f1->baseline : 0;
    t[KVL_TL_SLICE_GAP] = Scale_To_Device_Y(85);
    t[KVL_TL_MIN_ROWS] = 4;
    // Both line kinds get the same height: the shorter one is padded above
    // its text, so that rows of either kind stand on one grid.
    int d = t[KVL_TL_ROW] - t[KVL_TL_HEAD2_ROW];
    // With a row height of 30 and a second head height of 24, d is 6: the second becomes 30 and
    // its text gets 6 above it. With the heights swapped, d is -6 and subtracting it gives the row
    // the same treatment.
    if (d > 0) {
        t[KVL_TL_HEAD2_ROW] += d;
        t[KVL_TL_ABOVE1] += d;
    } else if (d < 0) {
        t[KVL_TL_ROW] -= d;
        t[KVL_TL_ABOVE0] -= d;
    }
    return 1;
}

namespace {

int V(int n) { return Scale_To_Device_X(n); }
int H(int n) { return Scale_To_Device_Y(n); }
int rounded(double v) { return int(v + 0.1); }

// Positions count from the top of the text raster the line is set in, not from the page; lay_out
// overwrites them when a line moves to another page.
struct Line {
    std::string text;
    int top = 0, bottom = 0;
};
// Text of all records of the run, one after the other. Records refer to it by first_line and
// line_count, because growing the vector moves its elements and would break pointers.
std::vector<Line> run_lines;

// Holds one caption raster for the length of a run, since the same raster is placed again with
// each page's part.
struct Caption {
    KVL_RASTER* raster = nullptr;
    void replace(KVL_RASTER* r) {
        release();
        raster = r ? Raster_Protect(r) : nullptr;
    }
    // No longer used: a caption on the current page goes with it.
    void release() {
        Release_Unless_Placed(raster);
        raster = nullptr;
    }
    // Includes the V(30) gap to the text, matching what Place_Paragraph_Rasters adds to
    // KVL_CURRENT_Y; without a caption neither height nor gap counts.
    int height() const { return raster ? Raster_Outer_Height(raster) + V(30) : 0; }
};
Caption upper_caption, lower_caption;

FILE* in() { return KVL_CURRENT_FILE; }

const BITFONT* para_font(const KVL_PARA_RECORD* p) {
    return KVL_FONT_TABLE[p->font] ? KVL_FONT_TABLE[p->font] : KVL_FONT_NORMAL;
}

// A whole line of the list (CR LF as LF), newline dropped; false at the end.
bool read_whole_line(std::string& line) {
    line.clear();
    int c;
    bool any = false;
    while ((c = std::getc(in())) != EOF) {
        // Set before the newline test, so a blank line is returned as an empty line and not taken
        // for the end of the list.
        any = true;
        if (c == '\n') break;
        if (c == '\r') {
            int next = std::getc(in());
            if (next == '\n') break;
            // A lone CR is part of the text, so the character looked at behind it goes back into
            // the stream.
            if (next != EOF) std::ungetc(next, in());
        }
        line += char(c);
    }
    return any;
}

KVL_RASTER* caption_raster() {
    KVL_CAPTION_LINES lines;
    char* store = nullptr;
    if (!Read_Caption_Lines("#SHOWPOS", &lines, &store)) return nullptr;
    KVL_RASTER* r = Driver_Render_Caption(nullptr, &lines);
    Free_Caption_Lines(&lines, store);
    return r;
}

// Sums up to three operands chosen by the bits of the units word: device units, a metric length,
// character widths. They stand in that order in the list. Units 5 with operands 4 and 2 and a
// character width of 20 gives 4 + 40 = 44. On a failed read the output is left as it was.
bool read_horizontal(double char_width, int* out) {
    int units;
    double v, sum = 0;
    if (std::fscanf(in(), " %i", &units) != 1) return false;
    if (units & 0x1) {
        if (std::fscanf(in(), " %lf", &v) != 1) return false;
        sum += v;
    }
    if (units & 0x2) {
        if (std::fscanf(in(), " %lf", &v) != 1) return false;
        // Centimetres to dots for a resolution per inch: at 300, a value of 2 gives 6000 / 25.4,
        // about 236.2, which ends as 236.
        sum += int(KVL_DEVICE_RES_X * 10.0 * v) / 25.4;
    }
    if (units & 0x4) {
        if (std::fscanf(in(), " %lf", &v) != 1) return false;
        sum += v * char_width;
    }
    *out = rounded(sum);
    return true;
}

bool read_vertical(const BITFONT* font, int* out) {
    double v;
    if (!Read_Length_Operand(font ? font->height : 0, &v)) return false;
    *out = rounded(v);
    return true;
}

// The width of a character for the indents: the table layout's for a
// monospaced paragraph in a table font, else the paragraph font's.
int indent_char_width(const KVL_PARA_RECORD* p) {
    static const int table_fonts[] = {0, 1, 6, 7, 8, 9};
    if ((p->flags & KVL_PARA_MONO) && std::count(std::begin(table_fonts), std::end(table_fonts), p->font)) {
        // A local table, so that KVL_TABLE_LAYOUT is not touched. Its character width comes from
        // font 0, whichever of the listed fonts the paragraph uses.
        int layout[KVL_TABLE_METRIC_COUNT];
        Init_Table_Layout(layout);
        return layout[KVL_TL_CHAR];
    }
    return Bit_Font_Char_Width(para_font(p), nullptr);
}

void free_records(KVL_PARA_RECORD* p) {
    while (p) {
        // The link has to be read before the record holding it is freed.
        KVL_PARA_RECORD* next = p->next;
        std::free(p->tabs);
        std::free(p);
        p = next;
    }
}

// One record; null at a flags word of -1 or when a read fails (what the
// record had read is dropped, the run goes on with what came before).
KVL_PARA_RECORD* read_record(bool* more) {
    *more = false;
    int flags;
    // %i also takes hexadecimal with 0x and octal with a leading 0.
    if (!in() || std::fscanf(in(), " %i", &flags) != 1 || flags == -1) return nullptr;
    auto* p = static_cast<KVL_PARA_RECORD*>(std::calloc(1, sizeof(KVL_PARA_RECORD)));
    if (!p) return nullptr;
    p->flags = flags;
    p->line_factor = 1.0;
    p->first_line = int(run_lines.size());
    auto fail = [p]() -> KVL_PARA_RECORD* {
        run_lines.resize(size_t(p->first_line));
        std::free(p->tabs);
        std::free(p);
        return nullptr;
    };
    // A later record's caption replaces an earlier one, so the whole run is laid out with the last
    // pair read. The captions come before the font in the list; the order of all reads here is the
    // order of the fields.
    if (flags & KVL_PARA_UPPER) upper_caption.replace(caption_raster());
    if (flags & KVL_PARA_LOWER) lower_caption.replace(caption_raster());
    int font;
    if (std::fscanf(in(), " %d", &font) != 1) return fail();
    // An index outside the font table falls back to 4, which keeps later lookups by p->font in
    // range.
    p->font = font >= 0 && font < KVL_FONT_INDICES ? font : 4;
    const BITFONT* f = para_font(p);
    if ((flags & 0x10) && !read_vertical(f, &p->space_before)) return fail();
    if (flags & 0x20) {
        double cw = indent_char_width(p);
        if (!read_horizontal(cw, &p->indent_left) || !read_horizontal(cw, &p->indent_second)) return fail();
    }
    if (flags & 0x40) {
        int count = 1;
        if (std::fscanf(in(), " %i", &p->tab_flags) != 1) return fail();
        // With bit 0x2 the list holds no count and exactly one entry follows.
        if (!(p->tab_flags & 0x2) && std::fscanf(in(), " %d", &count) != 1) return fail();
        if (count < 0 || count > 1000) return fail();
        p->tabs = static_cast<KVL_TAB_ENTRY*>(std::calloc(size_t(std::max(count, 1)), sizeof(KVL_TAB_ENTRY)));
        if (!p->tabs) return fail();
        for (int i = 0; i < count; ++i)
            if (std::fscanf(in(), " %i%lf", &p->tabs[i].kind, &p->tabs[i].value) != 2) return fail();
        p->tab_count = count;
    }
    if ((flags & 0x400) && std::fscanf(in(), " %lf", &p->line_factor) != 1) return fail();
    if ((flags & 0x800) && !read_vertical(f, &p->line_add)) return fail();
    if ((flags & 0x200) && std::fscanf(in(), " %d%d", &p->keep_start, &p->keep_end) != 2) return fail();
    int count;
    if (std::fscanf(in(), " %d", &count) != 1) return fail();
    // Drops the rest of the count's line, otherwise it would be read as the first text line.
    Skip_Line(in());
    std::string line;
    // A negative count means text up to #END_OF_TEXT. The marker is compared before the lead
    // character is cut off, so a text line with its lead blank can't be mistaken for it.
    for (int i = 0; count < 0 || i < count; ++i) {
        if (!read_whole_line(line)) break;
        if (count < 0 && line.compare(0, 12, "#END_OF_TEXT") == 0) break;
        // The first character is the lead blank of every text line.
        std::string text = line.empty() ? line : line.substr(1);
        if (text.find("\xCEt") != std::string::npos) p->flags |= KVL_PARA_TABS_INLINE;
        run_lines.push_back({text, 0, 0});
    }
    // Counted from what was really read, as the list may end before the announced count.
    p->line_count = int(run_lines.size()) - p->first_line;
    int end;
    // From here on a failed read keeps the record and its text; more stays false, so the run ends
    // with it.
    if (std::fscanf(in(), " %i", &end) != 1) return p;
    p->flags |= end & KVL_PARA_WITH_NEXT;
    if (end & 0x1000) {
        if (!read_vertical(f, &p->space_after)) return p;
    }
    if (end & 0x2000) p->space_after += V(30);
    *more = (end & 0x4) != 0;
    return p;
}

// Borrows the record's tab array; the result must not outlive the record.
KVL_TAB_RECORD tab_record(const KVL_PARA_RECORD* p) { return {p->tab_flags, p->tab_count, p->tabs}; }

// A place between lines, named by the line that follows it. As the end of a stretch it is
// exclusive, and a null para means the end of the run.
struct Pos {
    KVL_PARA_RECORD* para;
    int line;
};

// Height left for text on the current page. Captions and a waiting heading are taken off first
// because they are placed together with the text.
int room() {
    return KVL_BOTTOM_LIMIT - KVL_CURRENT_Y - upper_caption.height() - lower_caption.height() -
           Pending_Heading_Height();
}

void place(Pos from, Pos to, int w, int h) {
    Place_Paragraph_Rasters(w + 2 * H(3), h, upper_caption.raster, lower_caption.raster, from.para,
                            from.line, to.para, to.line);
}

// Lays the run out; false when a page end went back to an open block.
bool lay_out(KVL_PARA_RECORD* head) {
    ++KVL_BLOCK_SEQUENCE;
    const bool may_end = !(KVL_DRIVER_FLAGS & KVL_DRV_TABLE_FREE);
    int h = 0, w = 0, brk_h = 0, brk_w = 0, R = 0;
    Pos start{head, 0}, brk{nullptr, 0};
    bool have_break = false, ended = false;
    bool fresh = KVL_PLACED_BLOCKS == nullptr; // nothing else stands on the page
    KVL_PARA_RECORD* p = head;
    int P = 0, kS = 0, kE = 0, step = 0;
    bool enter = true;
    KVL_TAB_RECORD tabs{};
    const KVL_TAB_RECORD* current = KVL_PAGE_TABS;
    // Ends the page and restarts the walk at cont. Heights return to zero because the next stretch
    // gets its own raster, and enter makes the room be computed again.
    auto end_page = [&](Pos cont) {
        if (Output_Page()) return false;
        KVL_BLOCK_SEQUENCE = 1;
        h = w = 0;
        have_break = false;
        ended = fresh = true;
        start = cont;
        p = cont.para;
        P = cont.line;
        enter = true;
        return true;
    };
    while (p) {
        if (enter) {
            R = room();
            // Not even the captions fit. Checking ended limits this to one page end; captions
            // higher than a whole page would otherwise end pages forever.
            if (R < 0 && !ended && may_end) {
                if (!end_page({p, P})) return false;
                continue;
            }
            enter = false;
            // Clamped so that keep_start 5 in a paragraph of 3 lines doesn't by itself forbid a
            // break after the last line.
            kS = std::min(p->keep_start, p->line_count);
            kE = std::min(p->keep_end, p->line_count);
            if (p->tabs) {
                tabs = tab_record(p);
                current = &tabs;
            }
            const BITFONT* f = para_font(p);
            // Extra space above every line: font height 30, factor 1.5 and line_add 2 give 2 + 15
            // = 17.
            step = int(p->line_add + (f ? f->height : 0) * (p->line_factor - 1));
        }
        // Also passes over a paragraph without lines, whose space before and after then doesn't
        // count.
        if (P >= p->line_count) {
            p = p->next;
            P = 0;
            enter = true;
            continue;
        }
        const BITFONT* f = para_font(p);
        const Line& line = run_lines[size_t(p->first_line + P)];
        KVL_TEXT_CONTEXT ctx;
        Init_Text_Context(&ctx, nullptr, f, KVL_INDEX_FONT_TABLE[p->font], (p->flags & KVL_PARA_MONO) ? 1 : 0,
                          KVL_COLOR_OUTPUT, current);
        ctx.measure_only = 1;
        // Measured without its tabs, a line's raster ended at its first tab
        // stop and cut off the text behind it.
        ctx.on_tab = Advance_To_Tab;
        int width = Text_Measure_Run(0, f ? f->baseline : 0, 0, 0, 32000, 32000, line.text.data(),
                                     int(line.text.size()), &ctx);
        // Text reaching beyond the font's height makes its line taller; low or empty text still
        // takes the full font height.
        int text_height = ctx.bounds_valid ? std::max(ctx.y_max - ctx.y_min + 1, f ? f->height : 0)
                                           : (f ? f->height : 0);
        const bool first = P == 0, last = P == p->line_count - 1;
        const int above = step + (first ? p->space_before : 0);
        // With h 100, space before 10, space after 20, no step and text height 30, the only line
        // of a paragraph gets top 110 and bottom 161.
        const int fbottom = h + above + (last ? p->space_after : 0) + 1 + text_height;
        // A line that opens a stretch on an otherwise empty page is accepted even if too high,
        // since a new page wouldn't help and the loop would never end. If h is above 0 but there
        // is neither a break nor a fresh page, nothing is placed and the whole stretch moves to
        // the next page.
        if (may_end && fbottom > R && (h > 0 || (!ended && !fresh))) {
            Pos cont = start;
            if (have_break) {
                place(start, brk, brk_w, brk_h);
                cont = brk;
            } else if (h > 0 && fresh) {
                // Kept together but higher than the page: nothing else is
                // on it, so the run breaks before the line that does not fit.
                place(start, {p, P}, w, h);
                cont = {p, P};
            }
            if (!end_page(cont)) return false;
            continue;
        }
        w = std::max(w, width + p->indent_left + p->indent_second);
        Line& stored = run_lines[size_t(p->first_line + P)];
        stored.top = h + above;
        stored.bottom = fbottom;
        h = fbottom;
        const bool keep = p->flags & KVL_PARA_KEEP;
        // A kept paragraph can break only after its last line, and not there if it is tied to the
        // next. Otherwise P + 1 lines stand before the break and line_count - P - 1 behind it:
        // with 5 lines and both keep values 2, breaks after the second and third lines pass, those
        // after the first and fourth don't.
        const bool allowed = (!keep || (!(p->flags & KVL_PARA_WITH_NEXT) && last)) && P + 1 >= kS &&
                             kE < p->line_count - P;
        if (allowed) {
            brk = last ? Pos{p->next, 0} : Pos{p, P + 1};
            brk_h = h;
            brk_w = w;
            have_break = true;
        }
        ++P;
    }
    // Places what is left after the last page end; a run without any lines places nothing,
    // captions included.
    if (h > 0) place(start, {nullptr, 0}, w, h);
    return true;
}

} // namespace

namespace {
const KVL_PARA_LINE_STORE line_store = {Para_Line_Text, Para_Line_Top, Para_Line_Bottom};
} // namespace
// Gives code outside access to the lines, which are local to this file.
const KVL_PARA_LINE_STORE* const KVL_PARA_LINE_HOOKS = &line_store;

int Para_Line_Count() { return int(run_lines.size()); }
// The pointer holds only until run_lines changes, at the latest until the handler clears it. An
// index out of range gives null.
const char* Para_Line_Text(int i) {
    return i >= 0 && size_t(i) < run_lines.size() ? run_lines[size_t(i)].text.c_str() : nullptr;
}
int Para_Line_Top(int i) { return i >= 0 && size_t(i) < run_lines.size() ? run_lines[size_t(i)].top : 0; }
int Para_Line_Bottom(int i) {
    return i >= 0 && size_t(i) < run_lines.size() ? run_lines[size_t(i)].bottom : 0;
}

// Draws the lines from first_index of first up to, but not including, last_index of last; a null
// last means to the end of the chain. lay_out must have stored the positions for this stretch
// before.
KVL_RASTER* Default_Paragraph_Raster(int width, int height, KVL_PARA_RECORD* first, int first_index,
                                     KVL_PARA_RECORD* last, int last_index) {
    if (width <= 0 || height <= 0 || !first) return nullptr;
    int saved = Get_Page_Output();
    Set_Page_Output(1);
    KVL_RASTER* r = Raster_Create_Page(width, height);
    for (KVL_PARA_RECORD* p = first; r && p; p = p->next) {
        const BITFONT* f = para_font(p);
        KVL_TAB_RECORD tabs = tab_record(p);
        const KVL_TAB_RECORD* current = p->tabs ? &tabs : KVL_PAGE_TABS;
        for (int P = p == first ? first_index : 0; P < p->line_count; ++P) {
            if (p == last && P >= last_index) break;
            const Line& line = run_lines[size_t(p->first_line + P)];
            int x = H(3) + p->indent_left + (P > 0 ? p->indent_second : 0);
            const int box[6] = {x, line.top + (f ? f->baseline : 0), 0, line.top, width - 1, line.bottom};
            Raster_Draw_Text_Tabs(f, KVL_INDEX_FONT_TABLE[p->font], box, line.text.data(), int(line.text.size()), r,
                                  (p->flags & KVL_PARA_MONO) ? 0x4000 : 0, current);
        }
        if (p == last) break;
    }
    // Reached also when no raster could be created, so the former output setting always comes
    // back.
    Set_Page_Output(saved);
    return r;
}

// Stacks upper caption, text and lower caption from KVL_CURRENT_Y down, moving it past each. The
// waiting heading goes first, as it belongs above them.
void Place_Paragraph_Rasters(int width, int height, KVL_RASTER* upper, KVL_RASTER* lower,
                             KVL_PARA_RECORD* first, int first_index, KVL_PARA_RECORD* last,
                             int last_index) {
    Place_Pending_Heading_Block();
    Flush_Viewer_Ctrl_Buffer();
    if (upper) {
        Add_Placed_Block_At(upper, KVL_LEFT_COLUMN, KVL_CURRENT_Y);
        KVL_CURRENT_Y += Raster_Outer_Height(upper) + V(30);
    }
    if (KVL_RASTER* text = Driver_Paragraph(width, height, first, first_index, last, last_index))
        Add_Placed_Block_At(text, KVL_LEFT_COLUMN, KVL_CURRENT_Y);
    // Advances even if the driver returned no raster, so the space lay_out reckoned with stays
    // taken.
    KVL_CURRENT_Y += height;
    if (lower) {
        KVL_CURRENT_Y += V(30);
        Add_Placed_Block_At(lower, KVL_LEFT_COLUMN, KVL_CURRENT_Y);
        KVL_CURRENT_Y += Raster_Outer_Height(lower);
    }
}

void SHOWPARA_Handler() {
    if (!KVL_TEXTS_SWITCH) return;
    const int margin_x = KVL_BLOCK_MARGIN_X, margin_y = KVL_BLOCK_MARGIN_Y;
    // The run is placed with no block margins; the saved values are put back at the end.
    KVL_BLOCK_MARGIN_X = KVL_BLOCK_MARGIN_Y = 0;
    const KVL_TAB_RECORD* page_tabs = KVL_PAGE_TABS;
    run_lines.clear();
    KVL_PARA_RECORD *head = nullptr, *tail = nullptr;
    bool more = true;
    while (more) {
        KVL_PARA_RECORD* p = read_record(&more);
        if (!p) break;
        if (tail) tail->next = p;
        else head = p;
        tail = p;
    }
    // A run without records still counts as a block, as lay_out would have counted it.
    if (head) lay_out(head);
    else ++KVL_BLOCK_SEQUENCE;
    KVL_PAGE_TABS = page_tabs;
    // Only now, since placing the stretches reads both the records and their tabs.
    free_records(head);
    run_lines.clear();
    upper_caption.release();
    lower_caption.release();
    KVL_BLOCK_MARGIN_X = margin_x;
    KVL_BLOCK_MARGIN_Y = margin_y;
}
