// Print-list writers: SHOWPARA paragraph records, tab lists and closing
// lines, the running text writer, and the SHOWGRAFIC block header, end and
// picture record.
#include "kvl/writers.h"
#include "put.h"

#include "qvetext.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

void Default_Para_Record(KVL_WRITE_PARA_RECORD* record) {
    if (!record) return;
    *record = KVL_WRITE_PARA_RECORD{};
    // With these defaults no optional part is written: the lengths are 0 and the line factor is
    // 1.0, so the record comes out as "0x0" and "4".
    record->font = 4;
    record->space_before_unit = record->line_addition_unit = 2;
    record->left_indent_unit = record->second_indent_unit = 2;
    record->line_factor = 1.0;
}

int Para_Unit_Code(int unit_flags) {
    // The value 2 is tested before 1, so flags 2 and 3 both give 2, 1 gives 1, and flags with
    // neither bit give 4.
    return unit_flags & 2 ? 2 : unit_flags & 1 ? 1 : 4;
}

// A tab stop's kind word is read by the text run with its own unit codes
// (1 centimetres, 2 character cells, otherwise dots), not the lengths' ones:
// written with the length code a stop in centimetres was set in cells.
int Tab_Unit_Code(int unit_flags) {
    // Tests the same bits in the same order as Para_Unit_Code but gives other numbers: 2 and 3
    // become 1, 1 becomes 0, 0 becomes 2.
    return unit_flags & 2 ? 1 : unit_flags & 1 ? 0 : 2;
}

namespace {

int set_bit(int flags, int bit, bool on) {
    return on ? flags | bit : flags & ~bit;
}

int para_flags(const KVL_WRITE_PARA_RECORD& r) {
    int f = r.flags;
    f = set_bit(f, 0x01, r.upper_caption != nullptr);
    f = set_bit(f, 0x02, r.lower_caption != nullptr);
    f = set_bit(f, 0x10, r.space_before != 0);
    f = set_bit(f, 0x20, r.left_indent != 0 || r.second_indent != 0);
    f = set_bit(f, 0x40, r.tab_writer != nullptr);
    f = set_bit(f, 0x200, r.keep_start != 0 || r.keep_end != 0);
    f = set_bit(f, 0x400, r.line_factor != 1.0);
    f = set_bit(f, 0x800, r.line_addition != 0);
    return f;
}

// Group writers return nonzero for success; this turns their answer into the 0 and -1 used by the
// record writers.
int group(FILE* file, KVL_GROUP_WRITER writer, int user) {
    return writer(file, user) ? 0 : -1;
}

} // namespace

// Writes the flags word and then just the parts it announces, in a fixed order. A null record
// writes the defaults. Without the keyword the record continues a block already begun, as after a
// closing line.
int Write_SHOWPARA_Record(FILE* file, const KVL_WRITE_PARA_RECORD* record, int with_keyword) {
    if (!file) return -1;
    KVL_WRITE_PARA_RECORD r;
    if (record)
        r = *record;
    else
        Default_Para_Record(&r);
    if (with_keyword && Kvl_Put(file, "\n#SHOWPARA\n")) return -1;
    // The same computed word is written and steers the lines below, so what is announced and what
    // follows cannot differ.
    const int f = para_flags(r);
    if (Kvl_Put(file, "0x%x\n", f)) return -1;
    if ((f & 0x01) && group(file, r.upper_caption, r.user)) return -1;
    if ((f & 0x02) && group(file, r.lower_caption, r.user)) return -1;
    if (Kvl_Put(file, "%d\n", r.font)) return -1;
    if ((f & 0x10) &&
        Kvl_Put(file, "%d %.6g\n", Para_Unit_Code(r.space_before_unit), r.space_before))
        return -1;
    if ((f & 0x20) && Kvl_Put(file, "%d %.6g %d %.6g\n", Para_Unit_Code(r.left_indent_unit),
                              r.left_indent, Para_Unit_Code(r.second_indent_unit), r.second_indent))
        return -1;
    if ((f & 0x40) && group(file, r.tab_writer, r.user)) return -1;
    if ((f & 0x400) && Kvl_Put(file, "%.6g\n", r.line_factor)) return -1;
    if ((f & 0x800) &&
        Kvl_Put(file, "%d %.6g\n", Para_Unit_Code(r.line_addition_unit), r.line_addition))
        return -1;
    // This part comes last, after those of the higher bits 0x400 and 0x800. The order of the lines
    // does not follow the order of the bits.
    if ((f & 0x200) && Kvl_Put(file, "%d %d\n", r.keep_start, r.keep_end)) return -1;
    return 0;
}

int Write_SHOWPARA(FILE* file, const KVL_WRITE_PARA_RECORD* record) {
    return Write_SHOWPARA_Record(file, record, 1);
}

// Returns 1 on success and 0 on failure, as a group writer must. With units given each stop has
// its own, otherwise all share unit. A count of 0 or less writes an empty list, "0x0 0".
int Write_Tab_List(FILE* file, int unit, const int* units, const double* positions, int count) {
    count = std::max(count, 0);
    if (!file || (count > 0 && !positions)) return 0;
    if (Kvl_Put(file, "0x%x %d\n", 0, count)) return 0;
    for (int i = 0; i < count; ++i)
        if (Kvl_Put(file, "%d %.6g\n", Tab_Unit_Code(units ? units[i] : unit), positions[i]))
            return 0;
    return 1;
}

int Write_Single_Tab(FILE* file, int unit, double position) {
    // The flag 2 stands in place of the list's "0x0" and count, and exactly one stop follows.
    if (Kvl_Put(file, "0x%x\n", 2)) return 0;
    return Kvl_Put(file, "%d %.6g\n", Tab_Unit_Code(unit), position) ? 0 : 1;
}

// Ends one paragraph and starts the next in the same block. Bit 0x04 goes with the record that
// follows without a keyword, bit 0x1000 with a line for the space after.
int Write_Text_Closing(FILE* file, const KVL_TEXT_CLOSING* closing,
                       const KVL_WRITE_PARA_RECORD* record) {
    if (!file) return -1;
    if (!closing) {
        if (Kvl_Put(file, "0x4\n")) return -1;
    } else if (closing->space_after != 0) {
        // With closing flags 0 and a space of 0.5 this writes "0x1004" and then the unit and 0.5.
        // Without a space 0x1000 is removed even if the caller set it, since no such line follows.
        if (Kvl_Put(file, "0x%x\n", closing->flags | 0x1004)) return -1;
        if (Kvl_Put(file, "%d %.6g\n", Para_Unit_Code(closing->unit), closing->space_after))
            return -1;
    } else if (Kvl_Put(file, "0x%x\n", (closing->flags & ~0x1000) | 0x04)) {
        return -1;
    }
    return Write_SHOWPARA_Record(file, record, 0);
}

// The counterpart of Write_Text_Closing for the last paragraph: bit 0x04 is cleared because no
// record follows, and -1 ends the block.
int Write_Text_End(FILE* file, const KVL_TEXT_CLOSING* closing) {
    if (!file) return -1;
    if (closing && closing->space_after != 0) {
        if (Kvl_Put(file, "0x%x\n", (closing->flags | 0x1000) & ~0x04)) return -1;
        if (Kvl_Put(file, "%d %.6g\n", Para_Unit_Code(closing->unit), closing->space_after))
            return -1;
    } else if (Kvl_Put(file, "0x%x\n", closing ? closing->flags & ~0x1004 : 0)) {
        return -1;
    }
    return Kvl_Put(file, "%d\n", -1);
}

int Write_Minus_One(FILE* file) {
    return Kvl_Put(file, "-1\n");
}
int Write_End_Of_Text(FILE* file) {
    return Kvl_Put(file, "#END_OF_TEXT\n");
}

// ---- Graphic blocks --------------------------------------------------------------

void Default_Graphic_Header_Record(KVL_GRAPHIC_HEADER_RECORD* record) {
    if (!record) return;
    *record = KVL_GRAPHIC_HEADER_RECORD{};
    record->size_code = 1;
    record->xmax = 10;
    record->ymax = 5;
}

// Writes the keyword, both captions, the size code with optional flags, the margins, the
// coordinate range and, for size code -3, the ratio. A null record writes the defaults, a range of
// 0 to 10 by 0 to 5.
int Write_Graphic_Block_Header(FILE* file, const KVL_GRAPHIC_HEADER_RECORD* record) {
    if (!file) return -1;
    KVL_GRAPHIC_HEADER_RECORD r;
    if (record)
        r = *record;
    else
        Default_Graphic_Header_Record(&r);
    if (Kvl_Put(file, "\n\n#SHOWGRAFIC\n")) return -1;
    // The upper caption comes before the lower, and a missing one still writes "0 0 0" to hold its
    // place.
    for (KVL_GROUP_WRITER w : {r.upper_caption, r.lower_caption}) {
        if (w ? group(file, w, r.user) : Kvl_Put(file, "0 0 0\n")) return -1;
    }
    // The flags share the line of the size code behind the mark -999: flags 0x10000 and size code
    // 1 give "-999 65536 1", while flags of 0 give just "1".
    if (r.flags && Kvl_Put(file, "-999 %d ", r.flags)) return -1;
    if (Kvl_Put(file, "%d\n", r.size_code)) return -1;
    if ((r.flags & 0x10000) && Kvl_Put(file, "%.6g %.6g %.6g %.6g\n", r.margin_left, r.margin_right,
                                       r.margin_top, r.margin_bottom))
        return -1;
    if (Kvl_Put(file, "%.6g %.6g %.6g %.6g\n", r.xmin, r.xmax, r.ymin, r.ymax)) return -1;
    if (r.size_code == -3 && Kvl_Put(file, "%.6g\n", r.scale_ratio)) return -1;
    return 0;
}

int Write_Graphic_Block_End(FILE* file) {
    return Kvl_Put(file, "0\n\n");
}

// With flags 0 none of the other values is written; they matter only once a caller sets the
// matching flag.
void Default_Picture_Options(KVL_WRITE_PICTURE_OPTIONS* options) {
    if (!options) return;
    *options = KVL_WRITE_PICTURE_OPTIONS{0, 300, 1.0, 1.0, 10.0, 10.0};
}

// Writes "75", the flags and the position, then the optional values whose flags are set, then the
// delimited name. An embedded picture follows as hexadecimal digits in braces. Returns 0 on
// success, otherwise -1.
int Write_Picture_Record(FILE* file, double x, double y, const char* path,
                         const KVL_WRITE_PICTURE_OPTIONS* options) {
    if (!file || !path) return -1;
    KVL_WRITE_PICTURE_OPTIONS o;
    if (options)
        o = *options;
    else
        Default_Picture_Options(&o);
    const bool embed = (o.flags & KVL_PICTURE_EMBED) != 0;
    // The embedded file is opened before anything is written, so that a
    // missing picture leaves no half record behind.
    FILE* picture = nullptr;
    const char* name = path;
    if (embed) {
        picture = std::fopen(path, "rb");
        if (!picture) return -1;
        // Only the extension travels: the reader needs the picture's kind.
        const char* base = path;
        for (const char* p = path; *p; ++p)
            if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
        // The dot is looked for behind the last separator only, so "D:\v1.2\plan" gives an empty
        // name and not ".2\plan"; "D:\v1.2\plan.bmp" gives ".bmp".
        const char* dot = std::strrchr(base, '.');
        name = dot ? dot : "";
    }
    int result = -1;
    // The loop body runs once. It lets every failure leave by break, so that the picture file is
    // closed in one place.
    do {
        if (Kvl_Put(file, "75 %d %.6g %.6g", o.flags, x, y)) break;
        if ((o.flags & KVL_PICTURE_RESOLUTION) && Kvl_Put(file, " %d", o.resolution)) break;
        if ((o.flags & KVL_PICTURE_FACTORS) && Kvl_Put(file, " %.6g %.6g", o.x_factor, o.y_factor))
            break;
        if ((o.flags & KVL_PICTURE_SIZE) && Kvl_Put(file, " %.6g %.6g", o.width, o.height)) break;
        if (Kvl_Put(file, " ") ||
            Write_Delimited_Field(file, name, QVE_TEXT_OPEN, QVE_TEXT_CLOSE) || Kvl_Put(file, "\n"))
            break;
        if (!embed) {
            result = 0;
            break;
        }
        if (Kvl_Put(file, "{")) break;
        unsigned char chunk[64];
        size_t n;
        bool failed = false;
        // Each full chunk of 64 bytes makes a row of 128 digits. A picture of 100 bytes gives one
        // such row and then 72 digits directly followed by the closing brace.
        while (!failed && (n = std::fread(chunk, 1, sizeof chunk, picture)) > 0) {
            // Room for 128 digits, the line break and the terminating zero.
            char hex[2 * sizeof chunk + 2];
            for (size_t i = 0; i < n; ++i)
                std::snprintf(hex + 2 * i, 3, "%.2x", chunk[i]);
            if (n == sizeof chunk) std::strcpy(hex + 2 * n, "\n");
            failed = Kvl_Put(file, "%s", hex) != 0;
            // A short chunk means the end of the file or a read error; ferror below tells them
            // apart, and after an error the closing brace is not written.
            if (n < sizeof chunk) break;
        }
        if (failed || std::ferror(picture)) break;
        result = Kvl_Put(file, "}\n");
    } while (false);
    if (picture) std::fclose(picture);
    return result;
}

// ---- Running text -----------------------------------------------------------------

namespace {

struct TextWriter {
    int state = 0; // 0 not initialised, 1 ready, 2 at a line start, 3 within a line
    // The setters change current, while written holds the record last put into the file.
    // KVL_Print_Text compares the two to decide whether a new paragraph is due.
    KVL_WRITE_PARA_RECORD current, written;
    // The counter covers what the records cannot show: new positions in the tab arrays, or a
    // paragraph begun again with equal settings.
    int changes = 0, written_changes = 0;
    int tab_count = 0; // -1: one single stop
    double tab_positions[KVL_TAB_STOPS_MAX];
    int tab_units[KVL_TAB_STOPS_MAX];
};
// One writer serves the whole program and does not remember the file, so a text must be ended
// before another file is written to.
TextWriter g_text;

// Sets everything to defaults on first use or after a reset; in any other state it does nothing,
// so the setters can call it freely.
void ensure_ready() {
    if (g_text.state != 0) return;
    Default_Para_Record(&g_text.current);
    Default_Para_Record(&g_text.written);
    g_text.tab_count = 0;
    g_text.changes = g_text.written_changes = 0;
    g_text.state = 1;
}

// Compares field by field, since padding bytes could differ in equal records. A field added to the
// record has to be added here too, or its change would start no new paragraph.
bool same_record(const KVL_WRITE_PARA_RECORD& a, const KVL_WRITE_PARA_RECORD& b) {
    return a.flags == b.flags && a.upper_caption == b.upper_caption &&
           a.lower_caption == b.lower_caption && a.font == b.font &&
           a.space_before == b.space_before && a.line_addition == b.line_addition &&
           a.space_before_unit == b.space_before_unit &&
           a.line_addition_unit == b.line_addition_unit && a.left_indent == b.left_indent &&
           a.second_indent == b.second_indent && a.left_indent_unit == b.left_indent_unit &&
           a.second_indent_unit == b.second_indent_unit && a.line_factor == b.line_factor &&
           a.keep_start == b.keep_start && a.keep_end == b.keep_end &&
           a.tab_writer == b.tab_writer && a.user == b.user;
}

// The writer pointer is the same for every set of stops, so only the counter shows that their
// contents changed. It stays set after clearing, so that the emptied list is written as well.
void tabs_changed() {
    ++g_text.changes;
    g_text.current.tab_writer = Write_Tab_Stops;
}

// The flags of the line after "#END_OF_TEXT" for the paragraph written last.
int end_flags(double space_after) {
    int f = 0;
    // Bit 0x100 needs 0x80 in both the paragraph just written and the settings for what comes
    // next.
    if ((g_text.current.flags & 0x80) && (g_text.written.flags & 0x80)) f |= 0x100;
    if (space_after != 0) f |= 0x1000;
    // Carries over the mark that KVL_Mark_Space_After puts into the written record.
    f |= g_text.written.flags & 0x2000;
    return f;
}

// Puts one blank in front of each line, also across calls, because the state remembers whether a
// line is open. From a line start "a\n\nb" becomes " a", " " and " b", and the last line stays
// open.
int write_text(FILE* file, const char* text) {
    for (const char* p = text; *p;) {
        const char* nl = std::strchr(p, '\n');
        const size_t n = nl ? size_t(nl - p) : std::strlen(p);
        if (g_text.state == 2 && (n > 0 || nl)) {
            if (Kvl_Put(file, " ")) return -1;
            g_text.state = 3;
        }
        if (n > 0 && Kvl_Put(file, "%.*s", int(n), p)) return -1;
        if (!nl) break;
        if (Kvl_Put(file, "\n")) return -1;
        // The blank for the next line is held back until more text arrives, so text ending in a
        // line break leaves nothing behind it.
        g_text.state = 2;
        p = nl + 1;
    }
    return 0;
}

} // namespace

void KVL_Reset_Text_Writer() {
    // Nothing is written to end a text still open. The defaults return with the next call of
    // ensure_ready.
    g_text.state = 0;
}

void KVL_Begin_Paragraph() {
    ensure_ready();
    Default_Para_Record(&g_text.current);
    g_text.tab_count = 0;
    // Counted as a change, so the next text starts a paragraph of its own even if the settings
    // come out equal to the old ones.
    ++g_text.changes;
}

void KVL_Set_Para_Font(int index) {
    ensure_ready(), g_text.current.font = index;
}
void KVL_Add_Vertical_Space(double x) {
    // Spaces add up until the next paragraph is written: two calls with 0.5 give 1.0.
    // KVL_Print_Text then sets the sum back to 0.
    ensure_ready(), g_text.current.space_before += x;
}
void KVL_Set_Line_Spacing_Addition(double x) {
    ensure_ready(), g_text.current.line_addition = x;
}
void KVL_Set_Left_Indent(double x) {
    ensure_ready(), g_text.current.left_indent = x;
}
void KVL_Set_Second_Indent(double x) {
    ensure_ready(), g_text.current.second_indent = x;
}
void KVL_Set_Line_Spacing_Factor(double x) {
    ensure_ready(), g_text.current.line_factor = x;
}
void KVL_Set_Para_Flags(int f) {
    ensure_ready();
    // Only the bits 0x100, 0x80 and 0x08 can be changed here: for f = 0x90 bit 0x80 is set, the
    // other two are cleared and 0x10 is ignored.
    g_text.current.flags = (g_text.current.flags & ~0x188) | (f & 0x188);
}
void KVL_Set_Para_Value_Kind(int kind) {
    ensure_ready(), g_text.current.space_before_unit = kind;
}
void KVL_Add_Para_Value(double x) {
    ensure_ready(), g_text.current.space_before += x;
}
int KVL_Get_Para_Font() {
    // Getters prepare the writer as well, so they give the defaults before anything was set.
    return ensure_ready(), g_text.current.font;
}
double KVL_Get_Line_Spacing_Addition() {
    return ensure_ready(), g_text.current.line_addition;
}
double KVL_Get_Left_Indent() {
    return ensure_ready(), g_text.current.left_indent;
}
double KVL_Get_Second_Indent() {
    return ensure_ready(), g_text.current.second_indent;
}
double KVL_Get_Line_Spacing_Factor() {
    return ensure_ready(), g_text.current.line_factor;
}

// Copies the stops, so the caller's arrays are free afterwards; stops beyond KVL_TAB_STOPS_MAX are
// dropped. A count of 0 or null positions clears the list. If it was empty already, nothing is
// counted as changed and no new paragraph starts.
void KVL_Set_Tab_Stops(int unit, const int* units, const double* positions, int count) {
    ensure_ready();
    if (count > 0 && positions) {
        const int n = std::min(count, int(KVL_TAB_STOPS_MAX));
        for (int i = 0; i < n; ++i) {
            g_text.tab_positions[i] = positions[i];
            g_text.tab_units[i] = units ? units[i] : unit;
        }
        g_text.tab_count = n;
    } else if (g_text.tab_count != 0) {
        g_text.tab_count = 0;
    } else {
        return;
    }
    tabs_changed();
}

void KVL_Set_Single_Tab(int unit, double x) {
    ensure_ready();
    if (x > 0) {
        g_text.tab_positions[0] = x;
        g_text.tab_units[0] = unit;
        // The count -1 marks the single stop held in entry 0, which Write_Tab_Stops writes in its
        // short form. A position of 0 or less clears the stops instead.
        g_text.tab_count = -1;
    } else if (g_text.tab_count != 0) {
        g_text.tab_count = 0;
    } else {
        return;
    }
    tabs_changed();
}

void KVL_Clear_Tab_Stops() {
    ensure_ready();
    if (g_text.tab_count == 0) return;
    g_text.tab_count = 0;
    tabs_changed();
}

int KVL_Tab_Stop_Count() {
    // Gives -1, not 1, for a single stop set by KVL_Set_Single_Tab.
    return g_text.tab_count;
}

// Called back through the record's tab_writer while a paragraph is written. It takes the stops
// from the shared writer at that moment and has no use for the user value.
int Write_Tab_Stops(FILE* file, int) {
    if (g_text.tab_count == -1)
        return Write_Single_Tab(file, g_text.tab_units[0], g_text.tab_positions[0]);
    return Write_Tab_List(file, 0, g_text.tab_units, g_text.tab_positions, g_text.tab_count);
}

// The first text writes a whole SHOWPARA record. Later calls add to the open paragraph as long as
// the settings are unchanged; after a change they close it and write a new record first.
int KVL_Print_Text(FILE* file, const char* format, ...) {
    if (!file || !format) return -1;
    char text[KVL_PRINT_TEXT_MAX + 1];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Text that is too long is refused before anything is written or the state changes.
    if (n < 0 || n > KVL_PRINT_TEXT_MAX) return -1;
    ensure_ready();
    TextWriter& w = g_text;
    if (w.state == 1) {
        if (Write_SHOWPARA_Record(file, &w.current, 1) || Write_Minus_One(file)) return -1;
        w.state = 2;
        w.written_changes = w.changes;
        // The space has gone out with the record. Left in place, it would be written again with
        // the next paragraph.
        w.current.space_before = 0;
        w.written = w.current;
    } else if (w.state == 2 || w.state == 3) {
        if (!same_record(w.current, w.written) || w.changes != w.written_changes) {
            // An open line is ended first, so that #END_OF_TEXT stands at the start of a line.
            if (w.state == 3 && Kvl_Put(file, "\n")) return -1;
            // Between paragraphs the space goes into the closing lines of the old one. It is set
            // to 0 before the new record is written, so that it does not appear there a second
            // time.
            const double r = w.current.space_before;
            w.current.space_before = 0;
            if (Write_End_Of_Text(file) || Kvl_Put(file, "0x%x\n", 0x04 | end_flags(r))) return -1;
            if (r != 0 && Kvl_Put(file, "%d %.6g\n", 2, r)) return -1;
            // The record below is followed by fresh text, so the next output is at a line start.
            w.state = 2;
            if (Write_SHOWPARA_Record(file, &w.current, 0) || Write_Minus_One(file)) return -1;
            w.written = w.current;
            w.written_changes = w.changes;
        }
    } else {
        return -1;
    }
    return write_text(file, text);
}

void KVL_Mark_Space_After() {
    ensure_ready();
    // The mark sits in the written record and lasts only until the next paragraph replaces that
    // record, so it has to be set after the paragraph's text.
    g_text.written.flags |= 0x2000;
}

// Closes the open text and returns 0, or returns -1 if no text was printed, the file is null or a
// write fails. In each case the writer is left ready with default settings.
int KVL_End_Text(FILE* file) {
    TextWriter& w = g_text;
    int result = -1;
    if (w.state == 0) {
        Default_Para_Record(&w.written);
        w.tab_count = 0;
        w.changes = w.written_changes = 0;
    } else if ((w.state == 2 || w.state == 3) && file) {
        // Space added after the last text has no following paragraph, so it is written here as the
        // space after.
        const double space = w.current.space_before;
        result = 0;
        if ((w.state == 3 && Kvl_Put(file, "\n")) || Write_End_Of_Text(file) ||
            Kvl_Put(file, "0x%x\n", end_flags(space)) ||
            (space != 0 && Kvl_Put(file, "%d %.6g\n", 2, space)) || Kvl_Put(file, "%d\n", -1))
            result = -1;
    }
    Default_Para_Record(&w.current);
    w.tab_count = 0;
    ++w.changes;
    w.state = 1;
    return result;
}
