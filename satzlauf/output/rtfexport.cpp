// The RTF content exporter: texts, captions and SHOWTEXT blocks become
// content rasters that carry the interpreter's pixels and, in their byte
// stream, the same text as RTF runs with attributes and Windows fonts.
#include "kvloutput/rtfexport.h"
#include "kvloutput/rtfwriter.h"

#include "druckhof/devices.h"
#include "kvltable.h"

#include "kvloutput/bitfonts.h"
#include "kvloutput/pararecord.h"
#include "kvloutput/tablemetrics.h"
#include "kvloutput/textrun.h"
#include "kvlraster/state.h"

#include "qvepx.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The state of the run being written.
struct RunState {
    // Compared with the wanted state before each character, so that control words are written on a
    // change only.
    KVL_TEXT_STATE written{}; // attributes last written
    // -1 matches no real font, so the first character always brings its font words.
    int slot = -1, face = -1; // export font last written
    int size_override = 0;    // half points, 0: none
    struct Group {
        int kind; // 1 sub/super, 2 underline/bold
        int slot, face;
    };
    Group groups[10];
    int depth = 0;
    std::string* out = nullptr;
    KVL_TEXT_CONTEXT* ctx = nullptr;
    // Characters seen so far in the line, including those that produced no output; it is compared
    // with RTF_TEXT_COLUMN::first.
    int position = 0;
    struct Split* split = nullptr; // a table line cut into cells
};

// The cells of a table line being written.
struct Split {
    const std::vector<RTF_TEXT_COLUMN>* columns;
    // The next cell to finish. Cells are written strictly from left to right, and close_cell moves
    // this on.
    size_t column = 0;
    // wrote tells whether the open cell has received a character yet; leading blanks dropped from
    // right-aligned cells do not count.
    bool open = false, wrote = false;
    bool relative = true;
};

// Back to the start of a run, keeping the output string only. The white background matches the
// plain state used for closing, so the background never differs there.
void reset(RunState& s) {
    std::string* out = s.out;
    s = RunState{};
    s.out = out;
    s.written.back_rgb[0] = s.written.back_rgb[1] = s.written.back_rgb[2] = 255;
}

// Finds the font by pointer in KVL_FONT_TABLE; the index is also the export font's number. -1
// stands for a null or unlisted font, for which no font words are written.
int slot_of(const BITFONT* font) {
    if (!font) return -1;
    for (int i = 0; i < KVL_FONT_INDICES; ++i)
        if (KVL_FONT_TABLE[i] == font) return i;
    return -1;
}

void append_f(std::string& out, const char* fmt, int a, int b = 0) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, a, b);
    out += buf;
}

// Pops groups until none of the given kind is left; the test is for equality despite the
// parameter's name. With a kind 2 group inside a kind 1 group, closing kind 1 writes two braces,
// while closing kind 2 writes one.
void close_groups(RunState& s, int kind_at_least) {
    // Groups nest; closing one closes everything opened inside it.
    while (s.depth > 0) {
        int k = 0;
        for (int i = 0; i < s.depth; ++i)
            if (s.groups[i].kind == kind_at_least) k = 1;
        if (!k) break;
        const RunState::Group& g = s.groups[--s.depth];
        *s.out += "}";
        // The closing brace makes an RTF reader return to the font from before the group, so the
        // record of the last written font must go back too, or a needed font change would be left
        // out.
        s.slot = g.slot;
        s.face = g.face;
        // Marking the attributes as off makes RTF_Run_Attributes open them again if they are still
        // wanted after an enclosing group was closed.
        if (g.kind == 1) s.written.lowered = s.written.raised = 0;
        else s.written.marker = s.written.underline = s.written.overline = s.written.half_bold = 0;
    }
}

void open_group(RunState& s, int kind) {
    // Remembers the font for close_groups. RTF_Run_Attributes closes a kind before it opens it
    // again, so no more than two groups are nested.
    if (s.depth < 10) s.groups[s.depth++] = {kind, s.slot, s.face};
    *s.out += "{";
}

void font_words(RunState& s, int slot, int face) {
    if (slot == s.slot && face == s.face) return;
    s.slot = slot;
    s.face = face;
    if (slot < 0) return;
    const KVL_EXPORT_FONT* f = RTF_Export_Font(slot);
    // RTF sizes are half points: 12.0 gives 24. The 0.005 saves a size such as 11.996 from
    // dropping to 11; fractions of a point are lost, so 9.5 gives 18.
    int e = f ? 2 * int(f->sizes[face] + 0.005) : 24;
    // The override can only make the font smaller, never larger.
    if (s.size_override >= 1 && s.size_override < e) e = s.size_override;
    append_f(*s.out, "\\f%d\\fs%d ", RTF_Font_Number(slot, face), e);
}

} // namespace

// Brings the RTF from the last written attributes to those in a. Sub- and superscript is the outer
// group, underline and bold the inner one, so a change of the outer ends both and the second test
// then opens the inner again.
void RTF_Run_Attributes(void* state, const KVL_TEXT_STATE* a) {
    RunState& s = *static_cast<RunState*>(state);
    if (a->lowered != s.written.lowered || a->raised != s.written.raised) {
        close_groups(s, 1);
        // Needed when an inner group was opened without an outer one around it; otherwise the new
        // sub or super group would land inside it.
        close_groups(s, 2);
        if (a->lowered || a->raised) {
            open_group(s, 1);
            *s.out += a->lowered ? "\\sub " : "\\super ";
        }
        s.written.lowered = a->lowered;
        s.written.raised = a->raised;
    }
    if (a->marker != s.written.marker || a->underline != s.written.underline ||
        a->overline != s.written.overline || a->half_bold != s.written.half_bold) {
        close_groups(s, 2);
        // marker and overline open a group as well but write no control word of their own.
        if (a->marker || a->underline || a->overline || a->half_bold) {
            open_group(s, 2);
            if (a->underline) *s.out += "\\ul ";
            if (a->half_bold) *s.out += "\\b ";
        }
        s.written.marker = a->marker;
        s.written.underline = a->underline;
        s.written.overline = a->overline;
        s.written.half_bold = a->half_bold;
    }
    if (std::memcmp(a->text_rgb, s.written.text_rgb, sizeof a->text_rgb) != 0) {
        // The flag bit is removed first; with it set, no index would pass the range test below.
        int index = Nearest_Color_Index(a->text_rgb[0], a->text_rgb[1], a->text_rgb[2]) & ~0x10000000;
        if (index >= 0 && index < 256) append_f(*s.out, "\\cf%d ", index);
        // Recorded even if no colour word was written, so the lookup is not repeated for each
        // following character.
        std::memcpy(s.written.text_rgb, a->text_rgb, sizeof a->text_rgb);
    }
}

namespace {

void put_char(RunState& s, int code);
void split_char(RunState& s, int code);

// Writes one character with whatever attribute and font words it needs first. While a table line
// is being cut into cells, split_char does the work instead.
void put_char(RunState& s, int code) {
    if (s.split) {
        split_char(s, code);
        return;
    }
    RTF_Run_Attributes(&s, &s.ctx->state);
    int slot = slot_of(s.ctx->state.font);
    int face = 0, ch = code;
    if (slot >= 0) {
        // The mapping gives both the character's code in the export font and the face that holds
        // it, so the face can change from one character to the next; one outside 0 to 2 is taken
        // as 0.
        ch = Map_Export_Char(RTF_Export_Font(slot), code & 0xFF, &face);
        if (face < 0 || face > 2) face = 0;
    }
    font_words(s, slot, face);
    ch &= 0xFF;
    // A plain brace would open or close an RTF group, so braces go out in hex, as do codes outside
    // 32 to 126: code 0x84 becomes \'84.
    if (ch == '{' || ch == '}' || ch < 32 || ch > 126) append_f(*s.out, "\\'%2.2x", ch);
    else *s.out += char(ch);
    ++s.position;
}

// Writes a binary record into the stream: the byte 0xCE, the tag, then each value as four bytes,
// lowest first. 300 becomes 2C 01 00 00. The unsigned cast keeps the shifts well defined for
// negative values.
void marker(std::string& out, const char* tag, std::initializer_list<int> values) {
    out += '\xCE';
    out += tag;
    for (int v : values)
        for (int k = 0; k < 4; ++k) out += char((uint32_t(v) >> (8 * k)) & 0xFF);
}

// The plain state a cell starts from.
KVL_TEXT_STATE plain_state() {
    KVL_TEXT_STATE p{};
    p.back_rgb[0] = p.back_rgb[1] = p.back_rgb[2] = 255;
    return p;
}

void open_cell(RunState& s) {
    Split& sp = *s.split;
    const RTF_TEXT_COLUMN& c = (*sp.columns)[sp.column];
    marker(*s.out, "cb\n", {});
    *s.out += c.align == 4 ? "\\qr " : c.align == 1 ? "\\ql " : "\\qc ";
    if (sp.relative) *s.out += "\\nowrap\n";
    // Every cell carries its own attributes and font words.
    std::string* out = s.out;
    KVL_TEXT_CONTEXT* ctx = s.ctx;
    Split* keep = s.split;
    int position = s.position, override_size = s.size_override;
    // Clearing the state sets the font back to -1, which forces the font words out again. It also
    // forgets open groups, which is sound because close_cell has ended them before the next cell
    // opens.
    s = RunState{};
    s.out = out, s.ctx = ctx, s.split = keep, s.position = position, s.size_override = override_size;
    s.written = plain_state();
    RTF_Run_Attributes(&s, &ctx->state);
    int slot = slot_of(ctx->state.font), face = 0;
    // A blank is mapped only to learn its face, so that the cell opens with a font even if no text
    // follows.
    if (slot >= 0) Map_Export_Char(RTF_Export_Font(slot), ' ', &face);
    font_words(s, slot, face < 0 || face > 2 ? 0 : face);
    sp.open = true;
    sp.wrote = false;
}

void close_cell(RunState& s) {
    Split& sp = *s.split;
    KVL_TEXT_STATE plain = plain_state();
    // Taking over the current colour confines this call to closing groups; the colour is handled
    // on its own just below.
    std::memcpy(plain.text_rgb, s.written.text_rgb, sizeof plain.text_rgb);
    RTF_Run_Attributes(&s, &plain);
    // Back to black, but only when another colour was in force, to save a colour word in ordinary
    // cells.
    if (s.written.text_rgb[0] || s.written.text_rgb[1] || s.written.text_rgb[2])
        append_f(*s.out, "\\cf%d ", Nearest_Color_Index(0, 0, 0) & ~0x10000000);
    s.written.text_rgb[0] = s.written.text_rgb[1] = s.written.text_rgb[2] = 0;
    marker(*s.out, "ce\n", {});
    sp.open = false;
    ++sp.column;
}

// Writes one character as a cell's; characters outside every column's
// text only count.
void split_char(RunState& s, int code) {
    Split& sp = *s.split;
    const auto& cols = *sp.columns;
    const int pos = s.position;
    // Finishes all columns that end before this position. Those that got no text are opened first,
    // so that the row has as many cells as cell_definitions declares.
    while (sp.column < cols.size()) {
        const RTF_TEXT_COLUMN& c = cols[sp.column];
        if (pos >= c.first + c.length && c.length > 0) {
            if (!sp.open) open_cell(s);
            close_cell(s);
            continue;
        }
        if (c.length == 0 && pos >= c.first) {
            if (!sp.open) open_cell(s);
            close_cell(s);
            continue;
        }
        break;
    }
    // For columns at 0 to 4 and 8 to 11, the character at position 5 closes the first cell, and
    // positions 5 to 7 are only counted.
    if (sp.column >= cols.size() || pos < cols[sp.column].first) {
        ++s.position;
        return;
    }
    if (!sp.open) open_cell(s);
    // Leading blanks are left out of right-aligned cells, where the alignment itself does the
    // placing.
    if (code == ' ' && cols[sp.column].align == 4 && !sp.wrote) {
        ++s.position;
        return;
    }
    Split* keep = s.split;
    s.split = nullptr;
    RTF_Run_Attributes(&s, &s.ctx->state);
    int slot = slot_of(s.ctx->state.font), face = 0, ch = code;
    if (slot >= 0) {
        ch = Map_Export_Char(RTF_Export_Font(slot), code & 0xFF, &face);
        if (face < 0 || face > 2) face = 0;
    }
    font_words(s, slot, face);
    ch &= 0xFF;
    // \~ is RTF's non-breaking space: it keeps the words of a cell on one line.
    if (ch == ' ') *s.out += "\\~";
    else if (ch == '{' || ch == '}' || ch < 32 || ch > 126) append_f(*s.out, "\\'%2.2x", ch);
    else *s.out += char(ch);
    s.split = keep;
    sp.wrote = true;
    ++s.position;
}

// The end of a split line: the columns not yet written are opened and
// closed; centred and right-aligned cells that got text are filled with
// blanks to their last position.
void end_split(RunState& s) {
    Split& sp = *s.split;
    const auto& cols = *sp.columns;
    while (sp.column < cols.size()) {
        const RTF_TEXT_COLUMN& c = cols[sp.column];
        if (!sp.open) open_cell(s);
        // Left-aligned cells need no filling, and a right-aligned one without text stays empty.
        if (c.align != 1 && !(c.align == 4 && !sp.wrote)) {
            int face = 0, slot = slot_of(s.ctx->state.font);
            int blank = slot >= 0 ? Map_Export_Char(RTF_Export_Font(slot), ' ', &face) & 0xFF : ' ';
            // Keeps short text from sliding to the cell's right edge: for a column at 10 to 17 and
            // a line that ended at position 15, three blanks are added.
            for (int p = s.position; p < c.first + c.length; ++p) {
                if (blank == ' ') *s.out += "\\~";
                else append_f(*s.out, "\\'%2.2x", blank);
            }
        }
        close_cell(s);
    }
}

int on_glyph(int code, const GLYPH_RASTER*, void* user) {
    put_char(*static_cast<RunState*>(user), code);
    return 0;
}

int on_tab(int x, int y, int left, int top, int right, int bottom, const char* text, int remaining,
           KVL_TEXT_CONTEXT* ctx) {
    *static_cast<RunState*>(ctx->user_data)->out += "\\tab ";
    return Advance_To_Tab(x, y, left, top, right, bottom, text, remaining, ctx);
}

int on_brace(int x, int y, int left, int top, int right, int bottom, const char* text, int length,
             KVL_TEXT_CONTEXT* ctx) {
    // The flag is set for this call only; the caller's value must return, because the same context
    // serves the rest of the run.
    int saved = ctx->measure_only;
    ctx->measure_only = 1;
    int end = Text_Inline_Items(x, y, left, top, right, bottom, text, length, ctx);
    ctx->measure_only = saved;
    return end;
}

// Over-struck (half-bold) text reaches the RTF once.
int on_bold(int x, int y, const char* text, int length, int, int, KVL_TEXT_CONTEXT* ctx) {
    return Draw_Glyphs_If_Any(x, y, 0, 0, text, length, ctx);
}

// Appends the raster's stream; false when memory is short.
bool append(KVL_RASTER* r, const std::string& text) {
    // Empty text counts as success without touching the raster.
    return text.empty() || Raster_Append_Bytes(text.data(), int(text.size()), r);
}

// The interpreter's pixels for the slot, turned into an RTF text raster.
KVL_RASTER* as_text_raster(KVL_RASTER* r, const std::string& text) {
    if (!r) return nullptr;
    r->kind = KVL_RTF_TEXT_RASTER;
    if (!append(r, text)) {
        Raster_Free(r);
        return nullptr;
    }
    return r;
}

} // namespace

// Turns one line into RTF by running the text interpreter without a raster: its callbacks receive
// the characters and tabs, and put_char or split_char writes them. Bit 0 of braces wraps the run
// in a group. With columns the line becomes one cell per column and line_break is not used.
// Returns the number of characters counted.
int RTF_Write_Run(std::string& out, const BITFONT* font, const BITFONT* bold, const char* text,
                  int length, int text_flags, int line_break, int braces,
                  const std::vector<RTF_TEXT_COLUMN>* columns, bool relative) {
    RunState s;
    s.out = &out;
    reset(s);
    int run_slot = slot_of(font);
    if ((text_flags & 0x4000) && run_slot >= 0) {
        int face = 0;
        // The face that holds 'M' sets the upper limit for the whole run, so characters mapped to
        // a larger face are brought down to its size.
        Map_Export_Char(RTF_Export_Font(run_slot), 'M', &face);
        if (face < 0 || face > 2) face = 0;
        s.size_override = 2 * int(RTF_Export_Font(run_slot)->sizes[face] + 0.005);
    }
    if (braces & 1) out += "{";
    KVL_TEXT_CONTEXT c;
    Init_Text_Context(&c, nullptr, font, bold, (text_flags & 0x4000) ? 1 : 0, KVL_COLOR_OUTPUT,
                      nullptr);
    c.on_glyph = on_glyph;
    c.on_tab = on_tab;
    c.on_brace_escape = on_brace;
    c.on_bold_run = on_bold;
    c.user_data = &s;
    s.ctx = &c;
    Split split;
    if (columns) {
        split.columns = columns;
        split.relative = relative;
        s.split = &split;
    }
    // The rectangle is made far larger than a line, as the clipping of the page plays no part
    // here.
    if (text && length > 0) Text_Draw_Run(0, 0, -32000, -32000, 32000, 32000, text, length, &c);
    if (columns) {
        // Must run while s.split is still set, since closing the remaining cells works through it.
        // close_cell leaves the state plain, so the ending below is not needed.
        end_split(s);
        s.split = nullptr;
        if (braces & 1) out += "}\n";
        return s.position;
    }
    // The font of the last character, when no character wrote it.
    int slot = slot_of(c.state.font);
    // Only an empty run gets here with no font written; the words give a blank line its proper
    // font size.
    if (slot != s.slot && s.position == 0) font_words(s, slot, 0);
    KVL_TEXT_STATE plain{};
    plain.back_rgb[0] = plain.back_rgb[1] = plain.back_rgb[2] = 255;
    std::memcpy(plain.text_rgb, s.written.text_rgb, sizeof plain.text_rgb);
    // Ends the groups still open before the line break and the final brace. Keeping the colour
    // avoids a useless colour word.
    RTF_Run_Attributes(&s, &plain);
    if (line_break) out += "\\line ";
    if (braces & 1) out += "}\n";
    return s.position;
}

namespace {
// Supplies the pixels for the exporters here. It has to be a different exporter from
// KVL_RTF_EXPORTER, or the functions below would call themselves without end.
const KVL_CONTENT_EXPORTER* interpreter() { return KVL_DEFAULT_EXPORTER; }
} // namespace

KVL_RASTER* RTF_Convert_Text(const char* text) {
    RTF_Write_Tables();
    if (!text || !interpreter() || !interpreter()->convert_text) return nullptr;
    KVL_RASTER* r = interpreter()->convert_text(text);
    if (!r) return nullptr;
    // The pixels were made from the full text; the leading blank is left out of the RTF only.
    if (*text == ' ') ++text;
    std::string rtf;
    RTF_Write_Run(rtf, KVL_FONT_BIG, nullptr, text, int(std::strlen(text)), 0, 0, 1);
    return as_text_raster(r, rtf);
}

KVL_RASTER* RTF_Text_Block(int count, char** lines) {
    RTF_Write_Tables();
    if (!lines || count <= 0 || !interpreter() || !interpreter()->text_block) return nullptr;
    KVL_RASTER* r = interpreter()->text_block(count, lines);
    if (!r) return nullptr;
    // The last line that is present must not end in a break, even if null entries follow: for A,
    // null, B, null this is 2, so A gets a break and B none.
    int last = -1;
    for (int i = 0; i < count; ++i)
        if (lines[i]) last = i;
    std::string rtf;
    for (int i = 0; i < count; ++i) {
        if (!lines[i]) continue;
        RTF_Write_Run(rtf, KVL_FONT_ROLES.mono_normal_m, KVL_FONT_ROLES.mono_normal_s, lines[i],
                      int(std::strlen(lines[i])), KVL_FONT_ROLES.mono_text_flags, i != last, 1);
    }
    return as_text_raster(r, rtf);
}

KVL_RASTER* RTF_Render_Caption(const void* owner, const KVL_CAPTION_LINES* caption) {
    RTF_Write_Tables();
    if (!caption || !interpreter() || !interpreter()->caption_raster) return nullptr;
    KVL_RASTER* r = interpreter()->caption_raster(owner, caption);
    if (!r) return nullptr;
    const BITFONT* fonts[3][2] = {{KVL_FONT_BIG, KVL_FONT_NORMAL},
                                  {KVL_FONT_NORMAL, KVL_FONT_SMALL},
                                  {KVL_FONT_SMALL, KVL_FONT_TINY}};
    // Counts lines under the same font condition as the loop below; otherwise n < total would put
    // the break after the last line wrong.
    int total = 0;
    for (int g = 0; g < 3; ++g)
        if (fonts[g][0]) total += caption->count[g];
    std::string rtf;
    int n = 0;
    for (int g = 0; g < 3; ++g) {
        if (!fonts[g][0]) continue;
        for (int i = 0; i < caption->count[g]; ++i) {
            // Each counted line must be a valid string, as its length is taken without a null
            // test.
            const char* line = caption->lines[g][i];
            ++n;
            RTF_Write_Run(rtf, fonts[g][0], fonts[g][1], line, int(std::strlen(line)), 0, n < total, 1);
        }
    }
    return as_text_raster(r, rtf);
}


// ---- Tables -------------------------------------------------------------------------

namespace {

// The column analysis of the table being set (table begin to table end).
struct TableAnalysis {
    bool active = false;
    // First the number of lines with ink at each character position, later scaled to a share of
    // 100000.
    std::vector<int> counts;
    std::vector<RTF_TEXT_COLUMN> columns;
    // In the order analyse_columns visits the lines: body flags by row number, head flags running
    // on through both head groups. The raster functions look them up by the same index.
    std::vector<int> body_flags, head_flags; // bit 0: the line draws a box
    double twips_per_char = 0;
};
// One table at a time: RTF_Table_Begin fills it, the head and rows rasters read it, and
// RTF_Table_End clears it.
TableAnalysis g_table;

struct Measure {
    std::vector<int>* marks;
    std::vector<char> seen;
    bool head;
    int position = 0;
    bool box = false;
};

int count_column_char(int code, const GLYPH_RASTER*, void* user) {
    Measure& m = *static_cast<Measure*>(user);
    // Blanks move the position on as well, so that p stays the character's place in the line.
    // Positions beyond the table's width are not counted.
    const int p = m.position++;
    if (code == ' ' || p < 0) return 0;
    if (size_t(p) >= m.marks->size()) return 0;
    if (m.head) {
        if (!m.seen[size_t(p)]) (*m.marks)[size_t(p)] += 1;
        m.seen[size_t(p)] = 1;
    } else {
        (*m.marks)[size_t(p)] += 1;
    }
    return 0;
}

void flag_box(int, int, int, int, int, int, int, int, void* user) { static_cast<Measure*>(user)->box = true; }

const BITFONT* table_font() { return KVL_FONT_TABLE[0]; }
const BITFONT* table_second() { return KVL_INDEX_FONT_TABLE[0]; }

// A table's body rows of all groups: the closing groups lie together
// behind the ordinary rows (as the table keyword counts them).
int row_count(const KVL_TABLE* t) {
    return std::max(0, t->rows) + std::max(0, t->footer_count[0]) + std::max(0, t->footer_count[1]);
}
const char* row_text(const KVL_TABLE* t, int n) {
    if (n < 0 || n >= row_count(t)) return nullptr;
    // Row numbers run on from the ordinary rows into the footers: with 10 rows and footers of 2
    // and 1, row 12 is footer[0][2], the second group's first row.
    return n < t->rows ? t->row[n] : t->footer[0][n - t->rows];
}

} // namespace

// Adds the line's ink to marks and returns 0. For a line that draws a box it returns 1 and leaves
// marks alone, since its characters would spoil the columns of the others.
int Measure_Line_Columns(const char* text, std::vector<int>& marks, bool head) {
    if (!text) return 0;
    // Collected apart, because a box may turn up only after some characters have been counted.
    std::vector<int> line(marks.size(), 0);
    Measure m{&line, std::vector<char>(marks.size(), 0), head};
    KVL_TEXT_CONTEXT c;
    Init_Text_Context(&c, nullptr, table_font(), table_second(), 1, KVL_COLOR_OUTPUT, nullptr);
    c.on_glyph = count_column_char;
    c.on_box = flag_box;
    c.on_brace_escape = Text_Inline_Items;
    c.on_tab = Advance_To_Tab;
    c.user_data = &m;
    Text_Draw_Run(0, 0, -32000, -32000, 32000, 32000, text, int(std::strlen(text)), &c);
    if (m.box) return 1;
    for (size_t i = 0; i < marks.size(); ++i) marks[i] += line[i];
    return 0;
}

// Each unbroken stretch of non-zero counts becomes a column, and the separators in seps, ascending
// positions in characters, add borders or empty columns. d is the left edge of the next column, n
// the next position to scan and s the next separator. In borders, bit 0 is a rule on the right and
// bit 1 one on the left.
int Find_Text_Columns(std::vector<RTF_TEXT_COLUMN>& out, const std::vector<int>& counts,
                      const float* seps, int nsep, size_t capacity) {
    const double tol = 0.01;
    const int P = int(counts.size());
    out.clear();
    double d = 0;
    int n = 0, pending = 0, s = 0;
    if (!seps) nsep = 0;
    for (;;) {
        int k = n;
        while (k < P && counts[size_t(k)] == 0) ++k;
        while (s < nsep && seps[s] <= k + tol) {
            // A separator that falls inside the text of the column just written is ignored.
            if (seps[s] <= d - tol) {
                ++s;
                continue;
            }
            double sum = seps[s];
            int cnt = 1, e = s + 1;
            while (e < nsep && seps[e] - seps[e - 1] < 0.7) sum += seps[e++], ++cnt;
            s = e;
            const double h = sum / cnt;
            if (h < d + tol) {
                // The rule stands right at the next column's left edge, so the border is held back
                // until that column exists.
                pending |= 2;
                continue;
            }
            // The column before reaches up to the rule. If it already ends in one, the space
            // between the two rules becomes an empty column instead.
            if (!out.empty() && !(out.back().borders & 1)) {
                out.back().width += h - d;
                out.back().blank_after += h - d;
                out.back().borders |= 1;
            } else if (out.size() < capacity) {
                out.push_back({d, h - d, 1.0, 0, 0, n, 0, pending | 1, 0});
                pending = 0;
            }
            d = h;
        }
        if (k >= P) break;
        int e = k;
        while (e < P && counts[size_t(e)] != 0) ++e;
        // Right-aligned if the last position is used in over 40 percent of the lines and at least
        // as often as the first. Numbers with 20000 at the start and 95000 at the end give 4;
        // words with 95000 and 5000 give 1.
        const int align = counts[size_t(e - 1)] > 40000 && counts[size_t(e - 1)] >= counts[size_t(k)] ? 4 : 1;
        if (out.size() >= capacity && !out.empty()) {
            out.back().width = e - out.back().start;
        } else {
            out.push_back({d, e - d, 1.0, k - d, 0, k, e - k, pending, align});
            pending = 0;
        }
        n = e;
        d = e;
    }
    // The rest of the width goes to the last column, or to an extra empty one if a rule closes it.
    // A table without any ink gets a single column.
    if (P > d + tol || out.empty()) {
        if (!out.empty() && !(out.back().borders & 1)) {
            out.back().width += P - d;
            out.back().blank_after += P - d;
        } else {
            out.push_back({d, std::max(0.0, P - d), 1.0, 0, 0, P, 0, pending, 1});
        }
    }
    // Neighbours with no rule between them share the blanks that so far lie wholly before the
    // right-hand one. Only the boundary moves, so the total width stays the same.
    for (size_t i = 0; i + 1 < out.size(); ++i) {
        RTF_TEXT_COLUMN& p = out[i];
        RTF_TEXT_COLUMN& q = out[i + 1];
        if (p.align == 1 && p.blank_after > 0.5) p.blank_after = 0.5;
        if (p.align == 4 && p.blank_before > 0.5) p.blank_before = 0.5;
        if (p.borders & 1 || q.borders & 2) continue;
        const int t = q.first - (p.first + p.length);
        if (t < 1) continue;
        // Half each by default, shifted towards the side where text can grow. Two left-aligned
        // columns at 0 to 4 and 8 to 11 have t = 3, so the first takes 2.5: it becomes 7.5 wide
        // and the second starts at 7.5.
        double u = t / 2.0;
        if (p.align == 4 && q.align != 1) u = std::min(u, 0.5);
        if (p.align != 4 && q.align == 1 && u > 0.5) u = t - 0.5;
        p.width += u;
        p.blank_after += u;
        q.start += u;
        q.width -= u;
        q.blank_before -= u;
    }
    return int(out.size());
}

// Enlarges the metrics in place, so a second call on the same array would enlarge them again. Null
// is accepted and left alone.
int RTF_Adjust_Table_Metrics(int32_t* m) {
    if (!m) return 1;
    const KVL_RTF_SETTINGS* s = RTF_Current_Settings();
    double height = 1.2, width = 1.03;
    if (s && s->table_form == 2) {
        height = 1.1, width = 1.01;
    } else if (s) {
        // A factor of nothing would squeeze the table to no size.
        if (s->row_height > 0) height = s->row_height * 0.01;
        if (s->row_width > 0) width = s->row_width * 0.01;
    }
    // The 0.75 makes most fractions round up: a width of 10 at factor 1.03 gives 11. Both spacings
    // grow by the same difference.
    const int w = int(width * m[KVL_TL_CHAR] + 0.75);
    const int dw = w - m[KVL_TL_CHAR];
    m[KVL_TL_CHAR] = w;
    m[KVL_TL_SPACING0] += dw;
    m[KVL_TL_SPACING1] += dw;
    const int rows[2][3] = {{KVL_TL_ROW, KVL_TL_ABOVE0, KVL_TL_BELOW0}, {KVL_TL_HEAD2_ROW, KVL_TL_ABOVE1, KVL_TL_BELOW1}};
    for (const auto& r : rows) {
        const int h = int(height * m[r[0]] + 0.75);
        const int d = h - m[r[0]];
        m[r[0]] = h;
        // The extra height goes about 3 to 7 above and below. A row of 20 at factor 1.2 becomes
        // 24, with 1 added above and 3 below; taking the remainder for the second part loses no
        // pixel.
        m[r[1]] += int(0.3 * d);
        m[r[2]] += d - int(0.3 * d);
    }
    return 1;
}

namespace {

// The column analysis of the table's lines (nothing to analyse unless the
// table has heads and rows, or separators).
void analyse_columns(KVL_TABLE* t) {
    const int heads = std::max(0, t->head_count[0]) + std::max(0, t->head_count[1]);
    const int rows = row_count(t);
    if (!((heads > 0 && rows > 0) || (t->columns && t->column_count > 0))) return;
    const int width = std::max(1, t->width);
    g_table.counts.assign(size_t(width), 0);
    int counted = 0;
    for (int i = 0; i < rows; ++i) {
        const int flag = Measure_Line_Columns(row_text(t, i), g_table.counts, false);
        // A flag is stored for boxed lines too, or the indices would no longer match the row
        // numbers.
        g_table.body_flags.push_back(flag);
        if (!flag) ++counted;
    }
    for (int g = 0; g < 2; ++g)
        for (int i = 0; i < std::max(0, t->head_count[g]); ++i) {
            const int flag = Measure_Line_Columns(t->head[g][i], g_table.counts, true);
            g_table.head_flags.push_back(flag);
            if (!flag) ++counted;
        }
    if (counted > 0)
        for (int& c : g_table.counts) c = int(c * 100000.0 / counted + 0.5);
    Find_Text_Columns(g_table.columns, g_table.counts, t->columns, t->columns ? t->column_count : 0,
                      size_t(width));
    g_table.active = true;
}

} // namespace

int RTF_Table_Begin(KVL_TABLE* t) {
    RTF_Write_Tables();
    // Cleared before the analysis, so that no flags or columns of an earlier table are appended
    // to.
    g_table = TableAnalysis{};
    if (t) analyse_columns(t);
    // The table is set in enlarged metrics, so that the RTF fonts, a bit
    // wider than the bit fonts, fit the cells the pixels give.
    int char_width = 0;
    if (int32_t* m = KVL_TABLE_METRICS) {
        RTF_Adjust_Table_Metrics(m);
        char_width = m[KVL_TL_CHAR];
        // The enlarged values are copied, as all the cell records written later read them from
        // RTF_Table_Parameters.
        std::copy(m, m + KVL_TABLE_METRIC_COUNT, RTF_Table_Parameters());
    } else if (const BITFONT* f = table_font()) {
        char_width = Bit_Font_Char_Width(f, nullptr);
    }
    // 4.8 twips a pixel corresponds to 300 pixels an inch at RTF's 1440 twips an inch. A character
    // 25 pixels wide gives 120; the result is cut to thousandths.
    g_table.twips_per_char = int(char_width * 1000 * 4.8) * 0.001;
    return 1;
}

int RTF_Table_End(KVL_TABLE*) {
    g_table = TableAnalysis{};
    return 1;
}

namespace {

// Writes the definition of one table row: a tb record, a cx record for each cell and a te record.
// cell_text calls it with kind 0 before the cells and kind 1 after them, with otherwise equal
// arguments.
void cell_definitions(std::string& out, int kind, int borders, int row_height, int line_length,
                      int header, bool columns) {
    const double tpc = g_table.twips_per_char;
    const int top = RTF_Table_Parameters()[11] > 0 ? int(RTF_Table_Parameters()[11] * 4.8) : 0;
    marker(out, "tb\n", {kind, row_height, header});
    if (columns) {
        for (const RTF_TEXT_COLUMN& c : g_table.columns)
            marker(out, "cx\n",
                   {kind, int((c.start + c.width) * tpc + 0.5), c.align == 1 ? int(c.blank_before * tpc + 0.5) : 0,
                    0, top, c.align == 4 ? int(c.blank_after * tpc + 0.5) : 0, c.borders | borders});
    } else {
        marker(out, "cx\n", {kind, int(line_length * tpc + 0.5), 0, 0, top, 0, borders});
    }
    marker(out, "te\n", {kind});
}

// One table line as RTF: a row of cells, or a line of text.
void cell_text(std::string& out, const BITFONT* font, const BITFONT* second, const char* text, int flag,
               int borders, int row_height, int line_length, int header, bool last, bool text_form,
               bool relative) {
    const int n = text ? int(std::strlen(text)) : 0;
    if (text_form) {
        if (!(borders & 8)) {
            RTF_Write_Run(out, font, second, text, n, 0x4000, !last, 1);
            return;
        }
        // The last head line is filled with blanks to the table's right
        // edge, so that it spans the width the rows below it take.
        RTF_Write_Run(out, font, second, text, n, 0x4000, 0, 1);
        const int cell = RTF_Table_Parameters()[KVL_TL_CHAR] > 0 ? RTF_Table_Parameters()[KVL_TL_CHAR]
                                                                 : Bit_Font_Char_Width(font, nullptr);
        KVL_TEXT_CONTEXT c;
        Init_Text_Context(&c, nullptr, font, second, 1, KVL_COLOR_OUTPUT, nullptr);
        c.on_tab = Advance_To_Tab;
        c.on_brace_escape = Text_Inline_Items;
        const int end = n > 0 ? Text_Measure_Run(0, 0, -32000, -32000, 32000, 32000, text, n, &c) : 0;
        const int right = cell * line_length;
        // The added pixel makes up for a text end that is one too far: with right 1000, end 901
        // and cells of 20 pixels, 100 / 20 gives 5 blanks instead of 4.
        const int blanks = end < right && cell > 0 ? (right - end + 1) / cell : 0;
        const std::string fill(size_t(std::max(0, blanks)), ' ');
        RTF_Write_Run(out, font, second, fill.c_str(), int(fill.size()), 0x4000, !last, 1);
        return;
    }
    // A line that draws a box, or a table without an analysis, goes out as one cell across the
    // whole width.
    const bool split = g_table.active && !flag && !g_table.columns.empty();
    cell_definitions(out, 0, borders, row_height, line_length, header, split);
    if (split) {
        RTF_Write_Run(out, font, second, text, n, 0x4000, 0, 0, &g_table.columns, relative);
    } else {
        marker(out, "cb\n", {});
        out += "\\ql ";
        if (relative) out += "\\nowrap\n";
        RTF_Write_Run(out, font, second, text, n, 0x4000, 0, 0);
        marker(out, "ce\n", {});
    }
    cell_definitions(out, 1, borders, row_height, line_length, header, split);
}

struct TableLine {
    const char* text;
    const BITFONT* font;
    const BITFONT* second;
    int flag;
    int pitch; // the line's row pitch (0: the raster's height shared out)
};

// Takes over r, appends the RTF of all lines and returns it, or frees it and returns null if the
// append fails.
KVL_RASTER* table_raster(KVL_RASTER* r, const KVL_TABLE* t, const std::vector<TableLine>& lines, bool head) {
    if (!r) return nullptr;
    r->kind = KVL_RTF_TABLE_RASTER;
    const KVL_RTF_SETTINGS* s = RTF_Current_Settings();
    const bool text_form = s && s->table_form == 2;
    const bool relative = !s || s->positioning != 2;
    const int shared = lines.empty() ? 0 : r->height / int(lines.size());
    auto pitch_of = [&](const TableLine& l) { return l.pitch > 0 ? l.pitch : shared; };
    std::string rtf;
    if (text_form) {
        char b[32];
        // In text form one line height serves for the whole raster, taken from the last line: 24
        // pixels give \sl116.
        std::snprintf(b, sizeof b, "\\sl%d\n", int((lines.empty() ? 0 : pitch_of(lines.back())) * 4.8 + 0.9));
        rtf += b;
    } else {
        marker(rtf, "tp\n", {});
        // The metrics follow the tp tag as four bytes each, lowest first, in the same form as the
        // values marker writes.
        for (int i = 0; i < KVL_TABLE_METRIC_COUNT; ++i)
            for (int k = 0; k < 4; ++k) rtf += char((uint32_t(RTF_Table_Parameters()[i]) >> (8 * k)) & 0xFF);
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const bool last = i + 1 == lines.size();
        // 8 marks the last head line; cell_text turns it into a border in cell form and into
        // filling blanks in text form.
        cell_text(rtf, lines[i].font, lines[i].second, lines[i].text, lines[i].flag, head && last ? 8 : 0,
                  pitch_of(lines[i]), std::max(1, t->width), head ? 1 : 0, last, text_form, relative);
    }
    if (!append(r, rtf)) {
        Raster_Free(r);
        return nullptr;
    }
    return r;
}

} // namespace

KVL_RASTER* RTF_Table_Head_Raster(KVL_TABLE* t) {
    RTF_Write_Tables();
    if (!t || !interpreter() || !interpreter()->table_head_raster) return nullptr;
    std::vector<TableLine> lines;
    // Runs on through both head groups, to match the order in which head_flags was filled.
    size_t k = 0;
    for (int g = 0; g < 2; ++g)
        for (int i = 0; i < std::max(0, t->head_count[g]); ++i, ++k)
            lines.push_back({t->head[g][i], KVL_FONT_TABLE[g], KVL_INDEX_FONT_TABLE[g],
                             k < g_table.head_flags.size() ? g_table.head_flags[k] : 0,
                             RTF_Table_Parameters()[g ? KVL_TL_HEAD2_ROW : KVL_TL_ROW]});
    // Tested before the interpreter is asked, so no raster has been made that would need freeing.
    if (lines.empty()) return nullptr;
    return table_raster(interpreter()->table_head_raster(t), t, lines, true);
}

KVL_RASTER* RTF_Table_Rows_Raster(KVL_TABLE* t, int first, int count) {
    RTF_Write_Tables();
    if (!t || !interpreter() || !interpreter()->table_rows_raster) return nullptr;
    std::vector<TableLine> lines;
    // The range is cut to the rows that exist, and negative row numbers are passed over.
    for (int i = first; i < first + count && i < row_count(t); ++i)
        if (i >= 0)
            lines.push_back({row_text(t, i), table_font(), table_second(),
                             size_t(i) < g_table.body_flags.size() ? g_table.body_flags[size_t(i)] : 0,
                             RTF_Table_Parameters()[KVL_TL_ROW]});
    if (lines.empty()) return nullptr;
    return table_raster(interpreter()->table_rows_raster(t, first, count), t, lines, false);
}

// ---- Paragraphs -------------------------------------------------------------------------

namespace {

const BITFONT* para_font(const KVL_PARA_RECORD* p) {
    const BITFONT* f = p->font >= 0 && p->font < KVL_FONT_INDICES ? KVL_FONT_TABLE[p->font] : nullptr;
    return f ? f : KVL_FONT_NORMAL;
}
const BITFONT* para_second(const KVL_PARA_RECORD* p) {
    return p->font >= 0 && p->font < KVL_FONT_INDICES ? KVL_INDEX_FONT_TABLE[p->font] : nullptr;
}

void put_int(std::string& out, int v) {
    for (int k = 0; k < 4; ++k) out += char((uint32_t(v) >> (8 * k)) & 0xFF);
}

// The tab stops of a paragraph as RTF, measured from `edge` (pixels from
// the text's left); a repeating interval gives a stop at each multiple
// up to `width`.
void tab_stops(std::string& out, const KVL_PARA_RECORD* p, int edge, int width) {
    // Tab widths depend on the paragraph's font, so they are measured in a context set up like the
    // one for its text.
    KVL_TEXT_CONTEXT c;
    Init_Text_Context(&c, nullptr, para_font(p), para_second(p), (p->flags & KVL_PARA_MONO) ? 1 : 0,
                      KVL_COLOR_OUTPUT, nullptr);
    auto stop = [&](int kind, int at) {
        // Stops at or left of the edge cannot be reached from there and are left out.
        if (at <= edge) return;
        if ((kind & 0xF0) == 0x20) out += "\\tqc";
        else if ((kind & 0xF0) == 0x30) out += "\\tqr";
        // From pixels to twips: a stop 300 pixels from the edge gives \tx1440.
        append_f(out, "\\tx%d\n", int((at - edge) * 4.8 + 0.9));
    };
    if (p->tab_flags & 0x2) {
        const int step = Tab_Width_Pixels(&p->tabs[0], &c);
        // A step of zero would keep the loop below from ending. With a step of 100 and a width of
        // 350 the stops are 100, 200 and 300.
        if (step < 1) return;
        for (int at = step; at <= width; at += step) stop(p->tabs[0].kind, at);
        return;
    }
    for (int i = 0; i < p->tab_count; ++i) stop(p->tabs[i].kind, Tab_Width_Pixels(&p->tabs[i], &c));
}

// The part of one paragraph in the raster: its lines from..to (indices
// within the paragraph, `to` not included).
struct ParaPart {
    const KVL_PARA_RECORD* para;
    int from, to;
};

} // namespace

// Covers the lines from first_index of the first paragraph up to, but not including, last_index of
// the last. Each part is written as seven integers, its tab stops, a line height, its lines and a
// zero byte. Returns null if the interpreter gives no raster or the append fails.
KVL_RASTER* RTF_Paragraph(int width, int height, KVL_PARA_RECORD* first, int first_index,
                          KVL_PARA_RECORD* last, int last_index) {
    RTF_Write_Tables();
    if (!first || !interpreter() || !interpreter()->paragraph || !KVL_PARA_LINES) return nullptr;
    KVL_RASTER* r = interpreter()->paragraph(width, height, first, first_index, last, last_index);
    if (!r) return nullptr;
    r->kind = KVL_RTF_PARAGRAPH_RASTER;
    std::vector<ParaPart> parts;
    for (const KVL_PARA_RECORD* p = first; p; p = p->next) {
        const int from = p == first ? std::max(0, first_index) : 0;
        const int to = p == last ? std::min(last_index, p->line_count) : p->line_count;
        // Parts without lines are left out, so the division by lines further down never meets a
        // zero.
        if (to > from) parts.push_back({p, from, to});
        if (p == last) break;
    }
    const KVL_RTF_SETTINGS* settings = RTF_Current_Settings();
    const bool relative = !settings || settings->positioning != 2;
    const KVL_PARA_LINE_STORE& store = *KVL_PARA_LINES;
    std::string rtf;
    // Each part reaches from where the line before it ended to where its
    // own last line ends (the last part to the raster's bottom): the parts
    // share the raster's height without gaps.
    int y = 0;
    for (size_t k = 0; k < parts.size(); ++k) {
        const ParaPart& part = parts[k];
        const KVL_PARA_RECORD* p = part.para;
        const bool first_line = part.from == 0, last_line = part.to == p->line_count;
        const int end = k + 1 < parts.size() ? store.bottom(p->first_line + part.to - 1) : r->height;
        // The spacing belongs to the paragraph's real start and end; a part cut by the page on
        // that side gets none.
        const int before = first_line ? p->space_before : 0, after = last_line ? p->space_after : 0;
        int flags = 0;
        // Bit 0 marks the raster's first part and bit 1 its last, so a single part gets 3.
        if (k == 0) flags |= 1;
        if (k + 1 == parts.size()) flags |= 2;
        for (int v : {flags, p->indent_left, 0, before, after, y, end - y}) put_int(rtf, v);
        // When positions are relative the stops count from the text's left, otherwise from the
        // paragraph's left indent.
        if (p->tabs && p->tab_count > 0) tab_stops(rtf, p, relative ? 0 : p->indent_left, width);
        const int lines = part.to - part.from;
        // In RTF a negative \sl asks for exactly this line height. A part 100 pixels high with 10
        // before and three lines gives 90 * 4.8 / 3, written as \sl-144.
        append_f(rtf, "\\sl%d\n", -int((end - y - before - after) * 4.8 / lines));
        const int text_flags = (p->flags & KVL_PARA_MONO) ? 0x4000 : 0;
        for (int i = part.from; i < part.to; ++i) {
            const char* text = store.text(p->first_line + i);
            // No break after the part's last line: a paragraph cut by the
            // page goes on in the next page's raster.
            RTF_Write_Run(rtf, para_font(p), para_second(p), text, text ? int(std::strlen(text)) : 0, text_flags,
                          i + 1 < part.to, 1);
        }
        // Ends the part in the stream. The string keeps the zero byte, and append passes the
        // length, so the parts behind it are not lost.
        rtf += '\0';
        y = end;
    }
    if (!append(r, rtf)) {
        Raster_Free(r);
        return nullptr;
    }
    return r;
}

// Positional like the driver table: the functions must stay in the field order of
// KVL_CONTENT_EXPORTER.
const KVL_CONTENT_EXPORTER KVL_RTF_EXPORTER = {
    RTF_Convert_Text,      RTF_Text_Block,        RTF_Render_Caption,
    RTF_Adjust_Table_Metrics, RTF_Table_Begin,    RTF_Table_Head_Raster,
    RTF_Table_Rows_Raster, RTF_Table_End,         RTF_Paragraph,
};
