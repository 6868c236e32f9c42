// The keyword walk over a print list that hands every readable text to the
// callbacks of a converter record, and the #CONVERT rewrite in the print
// manager's form.
#include "druckhof/convert.h"
#include "druckhof/devices.h"
#include "druckhof/printrun.h"

#include "kvl/graphic.h"
#include "kvl/interp.h"
#include "kvl/layout.h"
#include "kvl/subst.h"

#include "plat/text.h"

#include "qvecurob.h"
#include "qveframe.h"
#include "qvesheet.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

// Reads a print list keyword by keyword, hands the texts in it to the callbacks of a KVL_CONVERTER
// and, when copy_structure is set, writes the structure around them to the converter's output.
// Convert_KVLFile enters walk_file, which opens a file and lets walk_lines match the keywords; the
// members of Walk then read what follows a keyword, and an include goes through walk_file again.
// Numbers are scanned and printed anew, so fields must be read in the exact order of the list. A
// refused text or an unreadable field mostly ends the walk with 0. Messages go to a sink, the
// console or a message box.
void (*Druckhof_Message_Sink)(const char* const* lines, int count) = nullptr;

// A sink that is set takes the message alone. The console gets the lines joined by blanks into
// one, the message box gets them one by one.
void Druckhof_Message(const char* const* lines, int count) {
    if (Druckhof_Message_Sink) {
        Druckhof_Message_Sink(lines, count);
        return;
    }
    if (!Druckhof_Watched()) {
        // Nobody to see a message box: the console.
        std::string text;
        for (int i = 0; i < count; ++i) text += std::string(i ? " " : "") + lines[i];
        plat_message(KVL_APP_CONSOLE ? KVL_APP_CONSOLE : stderr, "Druckhof: %s\n", text.c_str());
        return;
    }
    Init_Message();
    for (int i = 0; i < count; ++i) Fill_Message(lines[i]);
    Draw_Message();
}

// Splits at the breaks: "a\nb" gives two lines, a break at the end gives a last empty line, and an
// empty text gives one empty line.
void Druckhof_Message_Text(const char* text) {
    std::vector<std::string> parts;
    for (const char* at = text;;) {
        const char* nl = std::strchr(at, '\n');
        parts.emplace_back(at, nl ? size_t(nl - at) : std::strlen(at));
        if (!nl) break;
        at = nl + 1;
    }
    // The pointers are taken after the last part is stored, since a growing vector moves its
    // strings and would leave earlier pointers dangling.
    std::vector<const char*> lines;
    for (const std::string& p : parts) lines.push_back(p.c_str());
    Druckhof_Message(lines.data(), int(lines.size()));
}

// The interpreter's layout code says what fails in the print manager's way.
const bool g_layout_message_set = (KVL_LAYOUT_MESSAGE = Druckhof_Message_Text, true);

int Druckhof_Watched() { return !KVL_UNATTENDED_RUN && QVEFrameHandle() != nullptr; }

namespace {

// Brings three separate arguments into the array form of Druckhof_Message, so that it can be
// passed as the message callback of the marker rewrite.
void three_lines(const char* a, const char* b, const char* c) {
    const char* lines[] = {a, b, c};
    Druckhof_Message(lines, 3);
}

} // namespace

// The substitution table is looked for in the program folder. A separator is added only where the
// folder lacks one, and without a folder the bare file name is used. A result other than 0 makes
// walk_lines read the file again.
int Substitute_KVL_Markers(char marker, const char* path) {
    const char* folder = CurOb_Programpath();
    std::string subst = folder ? folder : "";
    if (!subst.empty() && subst.back() != '\\' && subst.back() != '/') subst += '\\';
    subst += "KVLSUBST.TXT";
    return Rewrite_KVL_Markers(marker, path, subst.c_str(), KVL_SUBST_CONSUME_BLANK, three_lines);
}

// The bit switches translation off, so the flags 0 with which walk_file starts a file mean that it
// is on. A null converter answers 0.
int Converter_Translates(const KVL_CONVERTER* converter) {
    return converter && !(converter->conversion_flags & 0x1);
}

// Same sense as above with the second bit: after "#CONVERSION 2" a text is translated but no
// templates are used.
int Converter_Uses_Templates(const KVL_CONVERTER* converter) {
    return converter && !(converter->conversion_flags & 0x2);
}

namespace {

enum { LINE = 2000, NAME = KVL_PATH_MAX + 1 };

// The paragraph texts, collected once per paragraph (one buffer per process).
std::string PARAGRAPH_BUFFER;

// The reading state of one open file. All readers share the one line buffer, so a pointer into it
// holds the next line's text after the next read. The copy switch guards the output made here, but
// the callbacks are called either way and get the output file too. walk_lines replaces f when the
// file is reopened or an include returns.
struct Walk {
    KVL_CONVERTER* c;
    FILE* f;
    bool copy;
    char line[LINE];

    // A line of at most 1999 characters (a longer line comes in pieces);
    // false at the end of the file.
    bool read_line() { return std::fgets(line, sizeof line, f) != nullptr; }
    static bool has_break(const char* s) {
        const size_t n = std::strlen(s);
        return n && s[n - 1] == '\n';
    }
    void write(const char* s) {
        if (copy) std::fputs(s, c->out);
    }
    void echo() { write(line); }
    template <class... A> void print(const char* format, A... a) {
        if (copy) std::fprintf(c->out, format, a...);
    }
    // The rest of the current line, echoed (in pieces when it is long).
    void rest_of_line() {
        // A scan stops in the middle of a line. Without taking the rest here, the next read_line
        // would return that tail as if it were the next text line. The end of the file ends the
        // loop as well.
        while (read_line()) {
            echo();
            if (has_break(line)) return;
        }
    }
    // Like rest_of_line, but for text that must not reach the output.
    void skip_rest() {
        while (read_line())
            if (has_break(line)) return;
    }
    // The rest of the current line into `rest` (echoed as well).
    void rest_of_line(std::string& rest) {
        rest.clear();
        while (read_line()) {
            echo();
            rest += line;
            if (has_break(line)) return;
        }
    }

    // One text element: the line without its break and one leading blank.
    bool text_element(const char* source, KVL_CONVERTER_TEXT_FN fn) {
        // The callback has to write the text itself; the blank before it and the break after it
        // are written here. From " Hallo\r\n" it gets "Hallo", and the output gets a blank,
        // whatever the callback writes, and CR LF. Without a callback the text counts as accepted,
        // but just the blank and the break are written.
        std::string text = source;
        // The break as it stood (CR LF lists keep theirs).
        const char* brk = "";
        if (!text.empty() && text.back() == '\n') {
            text.pop_back();
            brk = "\n";
            if (!text.empty() && text.back() == '\r') text.pop_back(), brk = "\r\n";
        }
        // An empty line stays empty: the interpreter sets it at half height
        // and a line of one blank at full height, so the blank written before
        // every other text would move everything below it.
        const bool empty = text.empty();
        if (!empty && text[0] == ' ') text.erase(0, 1);
        if (copy && !empty) std::fputc(' ', c->out);
        const int ok = fn ? fn(c->out, text.c_str(), c) : 1;
        // A refused text gets no break, and neither does a piece of a long line that had none.
        if (copy && *brk && ok) std::fputs(brk, c->out);
        return ok != 0;
    }
    bool read_text_element(KVL_CONVERTER_TEXT_FN fn) { return read_line() && text_element(line, fn); }
    // A callback that is not set counts as consent, so a converter may fill in just those it
    // needs.
    bool begin(KVL_CONVERTER_COUNT_FN fn, int n) { return !fn || fn(c->out, n, c); }
    bool end(KVL_CONVERTER_END_FN fn) { return !fn || fn(c->out, c); }

    // The default format %i also takes hexadecimal and octal numbers. The callers print them back
    // in decimal, so 0x10 comes out as 16.
    bool scan_int(int* v, const char* format = " %i") { return std::fscanf(f, format, v) == 1; }
    bool scan_float(float* v) { return std::fscanf(f, " %f", v) == 1; }
    bool scan_double(double* v) { return std::fscanf(f, " %lf", v) == 1; }

    // Three counts announce three groups of text lines. "2 0 1" reads three lines: a group of two
    // and a group of one, each between its own begin and end call. A count of zero or less makes
    // no calls.
    bool header_texts() {
        int n[3];
        if (std::fscanf(f, " %d%d%d", &n[0], &n[1], &n[2]) != 3) return false;
        print(" %d %d %d", n[0], n[1], n[2]);
        // The texts start on the line after the counts, so the remainder of this one has to go
        // first.
        rest_of_line();
        for (int g : n) {
            if (g <= 0) continue;
            if (!begin(c->on_text_begin, g)) return false;
            for (int i = 0; i < g; ++i)
                if (!read_text_element(c->on_text_line)) return false;
            if (!end(c->on_text_end)) return false;
        }
        return true;
    }

    // Header texts, four counts, perhaps a row of numbers, the h1 + h2 head lines under one begin
    // and end, and then the body lines without such a pair.
    bool table() {
        if (!header_texts()) return false;
        int h1, h2, r, fourth;
        if (std::fscanf(f, " %d%d%d%d", &h1, &h2, &r, &fourth) != 4) return false;
        print(" %d %d\n %d %d ", h1, h2, r, fourth);
        std::string rest;
        rest_of_line(rest);
        int p = 0;
        // The count line may carry a fifth number, which is looked for in the remainder already
        // echoed. If it is 3, three numbers follow before the head lines and are written with two
        // decimals; if it is missing or not positive, the head lines follow directly.
        if (std::sscanf(rest.c_str(), "%d", &p) == 1 && p > 0) {
            for (int i = 0; i < p; ++i) {
                float x;
                if (!scan_float(&x)) return false;
                print(" %.2f ", double(x));
            }
            rest_of_line();
        }
        if (h1 + h2 > 0) {
            if (!begin(c->on_table_head_begin, h1 + h2)) return false;
            for (int i = 0; i < h1 + h2; ++i)
                if (!read_text_element(c->on_table_head_line)) return false;
            if (!end(c->on_table_head_end)) return false;
        }
        // With r = 0 there is no body, a negative r reads up to #END_OF_TEXT or the end of the
        // file, and a positive r reads at most r lines, with the marker still ending it early.
        for (int i = 0; r != 0 && (r < 0 || i < r); ++i) {
            if (!read_line()) break;
            if (std::strncmp(line, "#END_OF_TEXT", 12) == 0) {
                echo();
                break;
            }
            if (!text_element(line, c->on_table_body_line)) return false;
        }
        return true;
    }

    bool showtext() {
        // The begin callback wants the number of lines before the first one, so they are counted
        // ahead and then read a second time. Both passes use the same buffer size and so cut long
        // lines into the same pieces.
        const long at = std::ftell(f);
        int n = 0;
        while (read_line() && std::strncmp(line, "#END_OF_TEXT", 12) != 0) ++n;
        std::clearerr(f);
        std::fseek(f, at, SEEK_SET);
        // No text, no callbacks. The marker line is left unread in either case, and walk_lines
        // copies it like an ordinary line.
        if (n == 0) return true;
        if (!begin(c->on_text_begin, n)) return false;
        for (int i = 0; i < n; ++i)
            if (!read_text_element(c->on_showtext_line)) return false;
        return end(c->on_text_end);
    }

    bool graphic_block_header() {
        long kind;
        if (std::fscanf(f, " %ld", &kind) != 1) return false;
        // The value -999 is a prefix: flags and the real kind follow it, and the flag 0x10000 adds
        // four more numbers. The test for -3 further down therefore sees the real kind in both
        // forms.
        if (kind == -999) {
            int flags;
            if (std::fscanf(f, " %i%ld", &flags, &kind) != 2) return false;
            print(" -999 %d\n%ld", flags, kind);
            if (flags & 0x10000) {
                float v[4];
                if (std::fscanf(f, " %f%f%f%f", &v[0], &v[1], &v[2], &v[3]) != 4) return false;
                print("\n%.6g %.6g %.6g %.6g", double(v[0]), double(v[1]), double(v[2]), double(v[3]));
            }
        } else {
            print(" %ld", kind);
        }
        float b[4];
        if (std::fscanf(f, " %f%f%f%f", &b[0], &b[1], &b[2], &b[3]) != 4) return false;
        print("\n%.6g %.6g %.6g %.6g", double(b[0]), double(b[1]), double(b[2]), double(b[3]));
        if (kind == -3) {
            float e;
            if (!scan_float(&e)) return false;
            print("\n%.6g", double(e));
        }
        // The first record must start on a fresh line, because graphic_records notes its position
        // and copies whole lines from there.
        rest_of_line();
        return true;
    }

    // A whole line from the current position, echoed; false at the end.
    bool whole_line() {
        // False means that nothing was left to read; a last line without a break still counts as a
        // line.
        if (!read_line()) return false;
        echo();
        if (!has_break(line)) rest_of_line();
        return true;
    }

    // A text record: numbers, perhaps a flag word, the delimited text.
    // 1 done, 0 failed, -1 not readable as a text record.
    int text_record(int opcode, char after, int numbers, bool flag) {
        // Nothing is written until numbers, flag word and text have all been read. A result of -1
        // therefore leaves the output untouched, and the caller can copy the line from its start.
        float v[6];
        for (int i = 0; i < numbers; ++i)
            if (!scan_float(&v[i])) return -1;
        int word = 0;
        if (flag && !scan_int(&word)) return -1;
        static char text[LINE];
        if (!Read_Delimited_String(f, text, sizeof text)) return -1;
        print("%d%c", opcode, after);
        for (int i = 0; i < numbers; ++i) print(" %.6g", double(v[i]));
        if (flag) print(" %d ", word);
        else print(" ");
        if (copy) std::fputc(0xAE, c->out);
        // The result 2 tells the caller that the callback refused the text; it does not end the
        // walk.
        if (c->on_graphic_text && !c->on_graphic_text(c->out, text, c)) return 2;
        if (copy) std::fputc(0xAF, c->out);
        rest_of_line();
        return 1;
    }

    // Copies records up to and including the one with opcode 0. Records with text go through
    // text_record, the others are copied line by line.
    bool graphic_records() {
        for (;;) {
            const long at = std::ftell(f);
            int opcode;
            char after;
            // A line that does not start with a number, such as the next keyword, ends the
            // records. The position is put back so that the caller sees that line whole.
            if (std::fscanf(f, " %d%c", &opcode, &after) != 2) {
                std::clearerr(f);
                std::fseek(f, at, SEEK_SET);
                return true;
            }
            int numbers = -1;
            bool flag = false;
            // Opcodes 2 and 3 have two numbers before the text, 9 and 10 have four and a flag
            // word, 49 has six and a flag word. Other opcodes keep -1 and are copied unread.
            if (opcode == 2 || opcode == 3) numbers = 2;
            else if (opcode == 9 || opcode == 10) numbers = 4, flag = true;
            else if (opcode == 49) numbers = 6, flag = true;
            // The character after the opcode must end the number: "2.5 1" scans as opcode 2
            // followed by a point and is copied as it stands.
            if (numbers >= 0 && (after == ' ' || after == '\n')) {
                const long text_at = std::ftell(f);
                const int r = text_record(opcode, after, numbers, flag);
                if (r == 1) continue;
                std::clearerr(f);
                if (r == 2) {
                    // The callback refused the text: the record's line from
                    // after its opcode goes on as it stands.
                    std::fseek(f, text_at - 1, SEEK_SET);
                    rest_of_line();
                    continue;
                }
                // Not readable as a text record: copied as it stands.
                std::fseek(f, at, SEEK_SET);
                if (!whole_line()) return false;
                continue;
            }
            // The scan has eaten the opcode, so the line is read again from its start.
            std::fseek(f, at, SEEK_SET);
            // A record line starts on a line of its own after the previous one.
            if (!whole_line()) return false;
            if (opcode == 0) return true;
        }
    }

    // The order is fixed: two blocks of header texts, the block header, then the records.
    bool grafic() {
        if (!header_texts() || !header_texts() || !graphic_block_header()) return false;
        return graphic_records();
    }

    // Further record blocks after a #STRIPEGRAFIC picture, each led by a pair of numbers. A pair
    // starting with 0 ends them, and so does a line without a number, which is put back for
    // walk_lines.
    bool stripes() {
        for (;;) {
            const long at = std::ftell(f);
            int h, space;
            const int n = std::fscanf(f, " %d %d", &h, &space);
            if (n == 2) {
                print(" %d %d", h, space);
                rest_of_line();
                if (h == 0) return true;
                if (!graphic_records()) return false;
            } else if (n == 1) {
                std::clearerr(f);
                print(" %d", h);
                rest_of_line();
                return true;
            } else {
                std::clearerr(f);
                std::fseek(f, at, SEEK_SET);
                return true;
            }
        }
    }

    // The count s is read once near the top and holds for all plots: s column lines come first,
    // and later each plot of each frame brings s pairs of numbers. With 2 frames of 3 plots and s
    // = 4 that makes 24 pairs. A negative count fails the walk.
    bool xyplot() {
        if (!header_texts()) return false;
        // The variables type, a and b are used again for later fields, so each value has to be
        // printed before the next scan.
        int type;
        float a, b, d;
        if (std::fscanf(f, " %i %f %f %f", &type, &a, &b, &d) != 4) return false;
        print(" %d %.6g %.6g %.6g\n", type, double(a), double(b), double(d));
        int s;
        if (std::fscanf(f, " %d %f %f", &s, &a, &b) != 3 || s < 0) return false;
        print(" %d %.6g %.6g\n", s, double(a), double(b));
        for (int i = 0; i < s; ++i) {
            int n1, n2;
            if (std::fscanf(f, " %d %f %d %f", &n1, &a, &n2, &b) != 4) return false;
            print(" %d %.6g %d %.6g\n", n1, double(a), n2, double(b));
        }
        int frames;
        if (std::fscanf(f, " %i %d", &type, &frames) != 2 || frames < 0) return false;
        print(" %d %d\n", type, frames);
        rest_of_line();
        for (int fr = 0; fr < frames; ++fr) {
            if (!header_texts()) return false;
            int plots;
            if (std::fscanf(f, " %i %d", &type, &plots) != 2 || plots < 0) return false;
            print(" %d %d\n", type, plots);
            if (std::fscanf(f, " %f %f", &a, &b) != 2) return false;
            print(" %.6g %.6g\n", double(a), double(b));
            rest_of_line();
            for (int k = 0; k < plots; ++k) {
                if (!header_texts()) return false;
                if (std::fscanf(f, " %i", &type) != 1) return false;
                print(" %d\n", type);
                for (int i = 0; i < s; ++i) {
                    if (std::fscanf(f, " %f %f", &a, &b) != 2) return false;
                    print(" %.6g %.6g\n", double(a), double(b));
                }
                rest_of_line();
            }
        }
        return true;
    }

    // The low three bits of a record's first number say which values follow, lowest bit first: 5
    // is followed by two numbers, 0 by none.
    bool measure_records(int n) {
        for (int i = 0; i < n; ++i) {
            int kind;
            if (!scan_int(&kind)) return false;
            print(" %d", kind);
            for (int bit : {0x1, 0x2, 0x4}) {
                if (!(kind & bit)) continue;
                double v;
                if (!scan_double(&v)) return false;
                print(" %.6g", v);
            }
            if (copy) std::fputc('\n', c->out);
        }
        return true;
    }

    // One round reads a flags word, the optional parts it announces, the text and an end word. The
    // parts stand in the order of the tests below, which is not the order of the bits: 0x200 comes
    // after 0x400 and 0x800. Moving a test would make the scans read the wrong fields.
    bool paragraph() {
        for (;;) {
            int flags;
            if (!scan_int(&flags)) return false;
            print(" %d", flags);
            // A flags word of -1 closes the paragraph without any further part.
            if (flags == -1) {
                rest_of_line();
                return true;
            }
            rest_of_line();
            if ((flags & 0x1) && !header_texts()) return false;
            if ((flags & 0x2) && !header_texts()) return false;
            int number;
            if (!scan_int(&number, " %d")) return false;
            print(" %d\n", number);
            if ((flags & 0x10) && !measure_records(1)) return false;
            if ((flags & 0x20) && !measure_records(2)) return false;
            if (flags & 0x40) {
                int word;
                if (!scan_int(&word)) return false;
                print(" %d\n", word);
                // With bit 0x2 in the word there is one entry and no count in the list; reading a
                // count then would swallow the entry's first number.
                int entries = 1;
                if (!(word & 0x2)) {
                    if (!scan_int(&entries, " %d")) return false;
                    print(" %d\n", entries);
                }
                for (int i = 0; i < entries; ++i) {
                    int kind;
                    double v;
                    if (std::fscanf(f, " %i%lf", &kind, &v) != 2) return false;
                    print(" %d %.6g\n", kind, v);
                }
            }
            if (flags & 0x400) {
                double v;
                if (!scan_double(&v)) return false;
                print(" %.6g\n", v);
            }
            if ((flags & 0x800) && !measure_records(1)) return false;
            if (flags & 0x200) {
                int a, b;
                if (std::fscanf(f, " %d%d", &a, &b) != 2) return false;
                print(" %d %d\n", a, b);
            }
            int count;
            if (!scan_int(&count, " %d")) return false;
            print(" %d", count);
            rest_of_line();
            // A negative count is passed on as it is and means text up to #END_OF_TEXT.
            if (!paragraph_text(count)) return false;
            int end_word;
            if (!scan_int(&end_word)) return false;
            print(" %d\n", end_word);
            if ((end_word & 0x1000) && !measure_records(1)) return false;
            // Bit 0x4 announces another round: the next flags word is scanned straight on,
            // skipping blanks and breaks.
            if (end_word & 0x4) continue;
            rest_of_line();
            return true;
        }
    }

    bool paragraph_text(int count) {
        // The texts are collected before any callback runs, because begin needs their number and
        // with a negative count that is known only at the marker or the end of the file.
        std::string& buffer = PARAGRAPH_BUFFER;
        buffer.clear();
        int lines = 0;
        bool marker = false;
        try {
            while (count < 0 || lines < count) {
                if (!read_line()) break;
                if (count < 0 && std::strncmp(line, "#END_OF_TEXT", 12) == 0) {
                    marker = true;
                    break;
                }
                const size_t n = std::strlen(line);
                // Growing with 1000 bytes to spare saves a new allocation for each short line. The
                // extra byte is for the zero that may follow a piece.
                if (buffer.capacity() < buffer.size() + n + 1) buffer.reserve(buffer.size() + n + 1000);
                buffer.append(line, n);
                // A line of 2499 characters and its break arrives as 1999 characters and then 500
                // with the break. The zero after the first piece lets the loop below find two
                // elements, the first without a break.
                if (!has_break(line)) buffer += '\0'; // a piece of a long line: no break of its own
                ++lines;
            }
        } catch (const std::bad_alloc&) {
            // Running out of memory while collecting fails the walk like any unreadable field,
            // before a callback has been called for this text.
            return false;
        }
        if (lines > 0) {
            if (!begin(c->on_text_begin, lines)) return false;
            size_t at = 0;
            for (int i = 0; i < lines; ++i) {
                size_t stop = at;
                while (stop < buffer.size() && buffer[stop] != '\n' && buffer[stop] != '\0') ++stop;
                const bool brk = stop < buffer.size() && buffer[stop] == '\n';
                std::string one = buffer.substr(at, stop - at) + (brk ? "\n" : "");
                if (!text_element(one.c_str(), c->on_text_line)) return false;
                // Steps over the break or the zero that ended this piece.
                at = stop + 1;
            }
            if (!end(c->on_text_end)) return false;
        }
        // The marker was used up while collecting, so it is written anew, after the end callback.
        // A text that ended with its count or with the file gets none.
        if (marker) write("#END_OF_TEXT\n");
        return true;
    }

    bool bookmark() {
        int level;
        if (!scan_int(&level)) return false;
        print(" %d", level);
        rest_of_line();
        // The first group of levels has nothing after the level line, the second has one more
        // number, and any other level has a single text line reported as a group of one.
        switch (level) {
        case 14: case 15: case 17: case 19: case 20: case 24:
            return true;
        case 18: case 21: case 22: case 23: {
            int n;
            if (!scan_int(&n, "%d")) return false;
            print(" %d", n);
            rest_of_line();
            return true;
        }
        default:
            if (!begin(c->on_text_begin, 1) || !read_text_element(c->on_text_line)) return false;
            return end(c->on_text_end);
        }
    }
};

// Compares the beginning only, so a keyword may be followed by blanks, a CR or anything else on
// its line.
bool starts(const char* line, const char* keyword) {
    return std::strncmp(line, keyword, std::strlen(keyword)) == 0;
}

// Declared ahead because walk_lines calls it for an include and it calls walk_lines in turn.
int walk_file(const char* path, KVL_CONVERTER* c, FILE** current);

// The keywords of one open file: 1 at its end, 0 on failure, -1 when the
// file is no longer on the stack (a rewritten file that did not open again,
// or no includer left after an include).
int walk_lines(const char* path, KVL_CONVERTER* c, Walk& w) {
    while (w.read_line()) {
        // This points into the shared buffer, so a keyword has to be matched before any further
        // read.
        const char* line = w.line;
        if (starts(line, "#CONVERT")) {
            if (!w.read_line()) return 0;
            const char marker = w.line[0];
            // Neither the keyword nor the marker line is copied.
            if (!Walk::has_break(w.line)) w.skip_rest();
            if (Substitute_KVL_Markers(marker, path)) {
                // The rewritten file is read again from its start.
                Close_KVL_File();
                w.f = Open_KVL_File(path, "r");
                // The file is already closed here. The result -1 keeps walk_file from closing
                // another entry of the stack in its place.
                if (!w.f) return -1;
            }
            // Without a rewrite reading goes on after the marker line.
            continue;
        }
        // Without follow_includes this test fails, and the keyword and the name after it are
        // copied like ordinary lines.
        if (starts(line, "#INCLUDE") && c->follow_includes) {
            w.echo();
            if (!w.read_line()) return 0;
            std::string name = w.line;
            if (!name.empty() && name.back() == '\n') name.pop_back();
            char found[NAME];
            // An include that cannot be located is passed over and the walk goes on; one that is
            // found but fails ends the whole walk.
            if (!Locate_KVL_File(name.c_str(), found, sizeof found)) continue;
            FILE* back = w.f;
            if (!walk_file(found, c, &back)) return 0;
            if (!back) return -1;
            // Closing the included file hands back the file now on top of the stack, and reading
            // continues from that one.
            w.f = back;
            continue;
        }
        if (starts(line, "#CONTENTS") || starts(line, "#ACTIONSTRING")) {
            w.echo();
            if (!w.read_text_element(c->on_single_text)) return 0;
            continue;
        }
        // Each branch copies the keyword line before its reader runs, since the reader overwrites
        // the buffer.
        bool ok = true;
        if (starts(line, "#SHOWTABLE")) w.echo(), ok = w.table();
        else if (starts(line, "#SHOWTEXT")) w.echo(), ok = w.showtext();
        else if (starts(line, "#SHOWGRAFIC")) w.echo(), ok = w.grafic();
        else if (starts(line, "#STRIPEGRAFIC")) w.echo(), ok = w.grafic() && w.stripes();
        else if (starts(line, "#SHOWCON") || starts(line, "#SHOWCUT") || starts(line, "#SHOWNET") ||
                 starts(line, "#SHOWPOS"))
            w.echo(), ok = w.header_texts() && w.header_texts();
        else if (starts(line, "#SHOWXYPLOT")) w.echo(), ok = w.xyplot();
        else if (starts(line, "#CONVERSION")) {
            w.echo();
            int flags;
            ok = w.scan_int(&flags);
            if (ok) {
                // The new flags hold from here to the end of this file, and the callbacks can ask
                // for them through Converter_Translates and Converter_Uses_Templates.
                c->conversion_flags = flags;
                w.print(" %d", flags);
                w.rest_of_line();
            }
        } else if (starts(line, "#SHOWPARA")) w.echo(), ok = w.paragraph();
        else if (starts(line, "#SETPROGNAME")) {
            w.echo();
            ok = w.read_line();
            if (ok) {
                std::string name = w.line;
                if (!name.empty() && name.back() == '\n') name.pop_back();
                if (!name.empty() && name.back() == '\r') name.pop_back();
                // The callback gets the name without CR and LF, while the copy keeps the line as
                // it stood. A refusal ends the walk before the line is copied.
                ok = !c->on_program_name || c->on_program_name(c->out, name.c_str(), c);
                if (ok) w.echo();
            }
        } else if (starts(line, "#BOOKMARK")) w.echo(), ok = w.bookmark();
        else w.echo();
        if (!ok) return 0;
    }
    return 1;
}

// Walks one file opened on the include-file stack; passes back the file
// the stack then has on top.
int walk_file(const char* path, KVL_CONVERTER* c, FILE** current) {
    // A missing path, converter or output fails before anything is opened. The null passed back
    // tells an including walk that it has no file to go on with.
    if (!path || !c || !c->out) {
        if (current) *current = nullptr;
        return 0;
    }
    FILE* f = Open_KVL_File(path, "r");
    if (!f) {
        if (current) *current = nullptr;
        return 0;
    }
    // A file starts with flags of 0, and the old value is put back afterwards, so a #CONVERSION in
    // an included file does not reach its includer.
    const int32_t saved = c->conversion_flags;
    c->conversion_flags = 0;
    Walk w{c, f, c->copy_structure != 0, {}};
    const int r = walk_lines(path, c, w);
    c->conversion_flags = saved;
    if (r < 0) { // the file could not be opened again
        if (current) *current = nullptr;
        return 0;
    }
    // The file is closed after a failed walk too, which keeps the stack balanced for the includer.
    FILE* top = Close_KVL_File();
    if (current) *current = top;
    return r;
}

} // namespace

// Returns 1 when the list was walked to its end and 0 otherwise, also for a null converter.
int Convert_KVLFile(const char* path, KVL_CONVERTER* converter) {
    if (!converter) return 0;
    // The walk reads the lists as they are; their translated copies are
    // made by this walk.
    const int translating = KVL_TRANSLATION_ACTIVE;
    KVL_TRANSLATION_ACTIVE = 0;
    // Following includes starts from an empty stack and leaves an empty one, also after a failure,
    // so files the caller had open on it are closed. Without includes the rest of the stack is not
    // cleared.
    if (converter->follow_includes) Close_KVL_File_Stack();
    FILE* current = nullptr;
    const int r = walk_file(path, converter, &current);
    if (converter->follow_includes) Close_KVL_File_Stack();
    // The switch is global, so it is put back whatever the result of the walk was.
    KVL_TRANSLATION_ACTIVE = translating;
    return r;
}
