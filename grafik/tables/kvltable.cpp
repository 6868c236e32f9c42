// Tables of print lists: the "#SHOWTABLE" block read into a table object and
// written back, creation and release, and the font cells the table window
// lays its lines out with.
#include "kvltable.h"

#include "kvltext.h"
#include "qvefont.h"
#include "qvestdio.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr const char* kTerminator = "#END_OF_TEXT";
constexpr size_t kTerminatorLength = 12;
constexpr int kLineSize = 300;

bool is_terminator(const char* line) { return std::strncmp(line, kTerminator, kTerminatorLength) == 0; }

void free_lines(char** lines, int64_t n) {
    if (!lines) return;
    for (int64_t i = 0; i < n; ++i) std::free(lines[i]);
    std::free(lines);
}

// Lines read so far for one array of the table. The array grows with the
// lines actually read, so a count in the block larger than the stream never
// turns into one large allocation.
struct LINES {
    // Lines still held here are freed by the destructor, so the reader's early returns need no
    // clean-up. give() sets the slots it hands over to null, which free ignores. A copy would free
    // the same strings twice.
    std::vector<char*> v;
    LINES() = default;
    LINES(const LINES&) = delete;
    ~LINES() {
        for (char* s : v) std::free(s);
    }
    // Reads n lines; false at end of file or out of memory.
    bool read(FILE* stream, int64_t n) {
        for (int64_t i = 0; i < n; ++i) {
            char* s = MT_Next_String_Ex(stream, 0);
            if (!s) return false;
            try {
                v.push_back(s);
            } catch (const std::bad_alloc&) {
                // Not in the vector yet, so the destructor wouldn't free it.
                std::free(s);
                return false;
            }
        }
        return true;
    }
    // Hands lines first .. first + n - 1 over into the array at `to`.
    void give(char** to, size_t first, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            to[i] = v[first + i];
            v[first + i] = nullptr;
        }
    }
};

// One allocation of n pointers (at least one, so that an empty group still
// owns its place); null out of memory.
char** new_array(size_t n) { return static_cast<char**>(std::calloc(n ? n : 1, sizeof(char*))); }

// Skips the terminator line behind a counted group.
bool skip_line(FILE* stream) {
    char line[kLineSize];
    return MT_KVL_fgets(line, sizeof line, stream) != nullptr;
}

// The lines of a group of the header: known count, or up to the terminator.
bool read_group(FILE* stream, int count, LINES& into, int32_t* got) {
    if (count >= 0) {
        *got = count;
        return into.read(stream, count);
    }
    long pos = QVE_STDIO_FCT->ftell(stream);
    if (pos < 0) return false;
    // n = -1 asks for the count and w = 0 says that the width isn't wanted. The pass runs over the
    // terminator, so the stream goes back to pos, the lines are read, and the terminator is then
    // skipped.
    int n = -1, w = 0;
    if (Count_KVL_Table_Text_Lines(stream, &n, &w) < 0) return false;
    if (QVE_STDIO_FCT->fseek(stream, pos, SEEK_SET) != 0) return false;
    *got = n;
    return into.read(stream, n) && skip_line(stream);
}

void release_contents(KVL_TABLE* t) {
    // Slot 0 of footer, head and header owns one array for all its groups; the other slots point
    // into that array and must not be freed themselves.
    if (t->footer[0]) free_lines(t->footer[0], int64_t(t->footer_count[0]) + t->footer_count[1]);
    free_lines(t->row, t->rows);
    if (t->head[0]) free_lines(t->head[0], int64_t(t->head_count[0]) + t->head_count[1]);
    if (t->header[0])
        free_lines(t->header[0],
                   int64_t(t->header_count[0]) + t->header_count[1] + t->header_count[2]);
    std::free(t->columns);
}

KVL_TABLE_FONT g_header_fonts[3];
KVL_TABLE_FONT g_body_fonts[2];
bool g_fonts_measured = false;

// pxQFnt gets no font number, so the caller must set the font first; the argument is only
// recorded.
KVL_TABLE_FONT measure(int font) {
    int x0 = 0, y0 = 0, w = 0, h = 0, s = 0;
    pxQFnt(&x0, &y0, &w, &h, &s);
    return {font, w + s, h + 2, y0 - h - 1};
}

} // namespace

// A negative count or width asks for that value; with both known the result is -1. A known count
// limits the pass, though a terminator ends it earlier. The result is the position behind the last
// line read, the terminator included; at the end of the stream both values become 0 and the result
// is -1.
long Count_KVL_Table_Text_Lines(FILE* stream, int* count, int* width) {
    if (*count >= 0 && *width >= 0) return -1;
    char line[kLineSize];
    int n = 0, widest = 0;
    while (*count < 0 || n < *count) {
        if (!MT_KVL_fgets(line, sizeof line, stream)) {
            *count = 0;
            *width = 0;
            return -1;
        }
        if (is_terminator(line)) break;
        if (n == INT_MAX) return -1;
        ++n;
        widest = std::max(widest, MT_String_Length(line) - 1);
    }
    if (*count < 0) *count = n;
    if (*width < 0) *width = widest;
    return QVE_STDIO_FCT->ftell(stream);
}

void Init_KVL_Table_Font_Metrics() {
    if (g_fonts_measured) return;
    // Font 0 is measured straight after this call; each later measure() must directly follow the
    // Set_RFont for the font it records.
    Pop_RFont(0);
    KVL_TABLE_FONT f0 = measure(0);
    Set_RFont(1);
    KVL_TABLE_FONT f1 = measure(1);
    Set_RFont(2);
    KVL_TABLE_FONT f2 = measure(2);
    Push_RFont();
    g_header_fonts[0] = f1;
    g_header_fonts[1] = f0;
    g_header_fonts[2] = f2;
    g_body_fonts[0] = f0;
    g_body_fonts[1] = f2;
    g_fonts_measured = true;
}

// A group outside 0 to 2 gets the nearest one. The pointer goes to a static array and isn't to be
// freed.
const KVL_TABLE_FONT* KVL_Table_Header_Font(int group) {
    Init_KVL_Table_Font_Metrics();
    return &g_header_fonts[std::clamp(group, 0, 2)];
}

const KVL_TABLE_FONT* KVL_Table_Body_Font(int index) {
    Init_KVL_Table_Font_Metrics();
    return &g_body_fonts[index ? 1 : 0];
}

KVL_TABLE* newEmptyKVLTable() {
    auto* t = static_cast<KVL_TABLE*>(std::calloc(1, sizeof(KVL_TABLE)));
    if (!t) return nullptr;
    t->row = new_array(1);
    if (t->row) t->row[0] = strdup(" ");
    if (!t->row || !t->row[0]) {
        std::free(t->row);
        std::free(t);
        return nullptr;
    }
    t->rows = 1;
    t->width = 1;
    t->row_group = 1;
    t->fixed_first = 1;
    t->scroll_first = 1;
    t->scroll_last = 1;
    t->digits = 1;
    t->state = 1;
    return t;
}

// Returns the offset of the keyword line and leaves the stream there, ready for
// readKVLTableFromFILE; without a match the stream has been read to its end and the result is -1.
long findKVLTableBlock(FILE* stream) {
    if (!stream) return -1;
    const QVE_STDIO_FCT_TABLE& io = *QVE_STDIO_FCT;
    char line[300];
    long at = io.ftell(stream);
    bool line_start = true;
    while (io.fgets(line, sizeof line, stream)) {
        if (line_start && std::strncmp(line, "#SHOWTABLE", 10) == 0 && std::strchr(" \r\n", line[10] ? line[10] : ' ')) {
            io.fseek(stream, at, SEEK_SET);
            return at;
        }
        // A line longer than the buffer goes on in the next piece.
        line_start = std::strchr(line, '\n') != nullptr;
        at = io.ftell(stream);
    }
    return -1;
}

KVL_TABLE* readKVLTableFromFILE(FILE* stream) {
    if (!stream) return nullptr;
    const QVE_STDIO_FCT_TABLE& io = *QVE_STDIO_FCT;

    // Keyword line, or the counts line directly.
    char first[2] = {};
    // One character decides: '#' starts the keyword, which must be SHOWTABLE; anything else is put
    // back as the start of the counts.
    if (io.fscanf(stream, " %1s", first) != 1) return nullptr;
    if (first[0] == '#') {
        char word[20] = {};
        if (io.fscanf(stream, " %19s", word) != 1 || std::strcmp(word, "SHOWTABLE") != 0)
            return nullptr;
        MT_Next_Inputline(stream);
    } else if (io.ungetc(static_cast<unsigned char>(first[0]), stream) == EOF) {
        return nullptr;
    }

    int h[3];
    if (io.fscanf(stream, " %d%d%d", &h[0], &h[1], &h[2]) != 3) return nullptr;
    MT_Next_Inputline(stream);

    LINES headers;
    int32_t hc[3] = {};
    for (int g = 0; g < 3; ++g)
        if (!read_group(stream, h[g], headers, &hc[g])) return nullptr;

    // Sizes and options.
    int s[4];
    if (io.fscanf(stream, " %d%d%d%d", &s[0], &s[1], &s[2], &s[3]) != 4) return nullptr;
    // The two head counts must be given; the line count and the width may be negative and are then
    // measured below.
    if (s[0] < 0 || s[1] < 0) return nullptr;
    char rest[200];
    int o[9] = {0, 1, 1, 0, 1, -1, 0, 0, 0};
    int given = 0;
    if (MT_KVL_fgets(rest, sizeof rest, stream)) {
        int v[9];
        given = io.sscanf(rest, " %d%d%d%d%d%d%d%d%i", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                          &v[6], &v[7], &v[8]);
        if (given < 0) given = 0;
        // Options count in sets of 1, 2, 6, 8 or 9; a set that is begun but not complete keeps its
        // defaults. A line of five numbers, "3 5 1 0 1", sets three columns and a row group of 5,
        // and the last three numbers are ignored.
        int applied = given >= 9 ? 9 : given == 8 ? 8 : given >= 6 ? 6 : given >= 2 ? 2 : given;
        for (int k = 0; k < applied; ++k) o[k] = v[k];
    }
    const int column_count = given >= 1 ? o[0] : 0;
    const int row_group = o[1] > 0 ? o[1] : 1;
    const int fixed_first = o[2] >= 0 ? o[2] : 1;
    const int fixed_last = o[3] >= 0 ? o[3] : 0;
    const int scroll_first = o[4] >= 0 ? o[4] : 1;
    const int scroll_limit = o[5];
    const int f0 = o[6] >= 0 ? o[6] : 0;
    const int f1 = o[7] >= 0 ? o[7] : 0;
    const int print_options = o[8] > 0 ? o[8] : 0;

    // Column positions, one by one, on one line or on several.
    std::vector<float> columns;
    if (column_count > 0) {
        bool read_all = true;
        for (int i = 0; i < column_count; ++i) {
            float p;
            if (io.fscanf(stream, " %f", &p) != 1) {
                read_all = false;
                break;
            }
            try {
                columns.push_back(p);
            } catch (const std::bad_alloc&) {
                return nullptr;
            }
        }
        // One bad number drops all positions: the table is then built without columns, not
        // refused.
        if (!read_all) columns.clear();
        MT_Next_Inputline(stream);
    }

    // Row count and width measured in one pass over the lines ahead.
    int body = s[2], width = s[3];
    long end_of_pass = -1;
    if (body < 0 || width < 0) {
        long pos = io.ftell(stream);
        if (pos < 0) return nullptr;
        // The pass starts at the head lines, so they are added to the body: sizes 1 1 20 -1 give
        // 22 lines to measure. The sum is taken in 64 bits and cut to INT_MAX.
        int64_t known = int64_t(s[0]) + s[1] + body;
        int n = body < 0 ? -1 : known > INT_MAX ? INT_MAX : int(known);
        int w = width < 0 ? -1 : width;
        end_of_pass = Count_KVL_Table_Text_Lines(stream, &n, &w);
        if (end_of_pass < 0) {
            // The stream ended: only a table without lines can still be read.
            body = 0;
            width = 1;
        } else {
            // Takes the head lines off again: 25 lines up to the terminator with one line in each
            // head group leave 23. A terminator among the head lines makes it negative, and the
            // reader gives up.
            if (body < 0) body = n - s[0] - s[1];
            if (width < 0) width = w;
            if (body < 0 || io.fseek(stream, pos, SEEK_SET) != 0) return nullptr;
        }
    }
    if (width < 1) width = 1;
    // The footers are the last f0 + f1 lines of the body: 20 lines with f0 = 2 and f1 = 1 leave 17
    // rows.
    if (int64_t(body) < int64_t(f0) + f1) return nullptr;
    const int rows = body - f0 - f1;

    LINES heads, lines;
    if (!heads.read(stream, int64_t(s[0]) + s[1])) return nullptr;
    if (!lines.read(stream, body)) return nullptr;
    // After a measuring pass the stream ends behind what was counted, so a terminator that closed
    // the lines is skipped too.
    if (end_of_pass >= 0 && io.fseek(stream, end_of_pass, SEEK_SET) != 0) return nullptr;

    // Everything read: build the table.
    auto* t = static_cast<KVL_TABLE*>(std::calloc(1, sizeof(KVL_TABLE)));
    if (!t) return nullptr;
    const size_t nh = headers.v.size(), nk = heads.v.size();
    t->header[0] = new_array(nh);
    t->head[0] = new_array(nk);
    t->row = new_array(size_t(rows));
    t->footer[0] = new_array(size_t(f0) + f1);
    float* positions = columns.empty()
                           ? nullptr
                           : static_cast<float*>(std::malloc(columns.size() * sizeof(float)));
    // The strings still belong to the LINES objects here, so freeing the bare arrays is enough.
    if (!t->header[0] || !t->head[0] || !t->row || !t->footer[0] ||
        (!columns.empty() && !positions)) {
        std::free(t->header[0]);
        std::free(t->head[0]);
        std::free(t->row);
        std::free(t->footer[0]);
        std::free(positions);
        std::free(t);
        return nullptr;
    }
    headers.give(t->header[0], 0, nh);
    for (int g = 0; g < 3; ++g) t->header_count[g] = hc[g];
    // With counts 2, 1 and 3 the groups start at slots 0, 2 and 3 of the one array.
    t->header[1] = t->header[0] + hc[0];
    t->header[2] = t->header[1] + hc[1];
    heads.give(t->head[0], 0, nk);
    t->head_count[0] = s[0];
    t->head_count[1] = s[1];
    t->head[1] = t->head[0] + s[0];
    lines.give(t->row, 0, size_t(rows));
    lines.give(t->footer[0], size_t(rows), size_t(f0) + f1);
    t->footer_count[0] = f0;
    t->footer_count[1] = f1;
    t->footer[1] = t->footer[0] + f0;
    t->rows = rows;
    t->width = width;
    if (positions) std::copy(columns.begin(), columns.end(), positions);
    t->columns = positions;
    t->column_count = int32_t(columns.size());
    t->row_group = row_group;
    t->fixed_first = std::max(1, fixed_first);
    t->fixed_last = std::min(width, fixed_last);
    t->scroll_first = std::max(1, scroll_first);
    t->scroll_last = scroll_limit < 0 ? width : std::min(width, scroll_limit);
    // Half a row more keeps log10 off zero and off exact powers of ten: 99 rows give log10(99.5) =
    // 1.998 and 2 digits, 100 give 2.002 and 3, and no rows give -0.30, cut to 0, and 1 digit.
    t->digits = std::max(1, int(std::trunc(std::log10(rows + 0.5))) + 1);
    t->print_options = print_options;
    t->state = 1;
    return t;
}

int printKVLTable(FILE* stream, KVL_TABLE* t) {
    if (!stream || !t) return 0;
    const auto fp = QVE_STDIO_FCT->fprintf;
    const bool numbered = !(t->win.options & KVL_TABLE_NO_ROW_NUMBERS);
    const int n = numbered ? std::max(0, int(t->win.digits)) : 0;
    // With 3 digits everything moves right by 4 columns, the number and a blank. The prefix is
    // five blanks because each line also starts with a blank of its own, as in " 123 text".
    const int shift = numbered ? n + 1 : 0;
    std::vector<char> prefix_buf(size_t(numbered ? n + 2 : 1), ' ');
    prefix_buf.push_back('\0');
    const char* prefix = prefix_buf.data();
    bool ok = true;
    auto put = [&](int r) {
        if (r < 0) ok = false;
    };

    put(fp(stream, "\n#SHOWTABLE\n%d %d %d\n", t->header_count[0], t->header_count[1],
           t->header_count[2]));
    for (int g = 0; g < 3 && ok; ++g)
        for (int i = 0; i < t->header_count[g] && ok; ++i) put(fp(stream, " %s\n", t->header[g][i]));
    // The footers are counted as body lines, and their own counts are written as 0 or left out, so
    // they read back as rows.
    put(fp(stream, "%d %d %d %d %d", t->head_count[0], t->head_count[1],
           t->footer_count[0] + t->rows + t->footer_count[1], t->width + shift,
           t->column_count + (shift > 0 ? 1 : 0)));
    // The scrolled part's end is written as "no limit": a 0 there would
    // read back as an empty scrolled part.
    if (t->print_options > 0) put(fp(stream, " 0 0 0 0 -1 0 0 %d", t->print_options));
    put(fp(stream, "\n"));
    // One more column position, half a character before the shifted text: 3.50 with 3 digits.
    if (shift > 0) put(fp(stream, "%.2f\n", shift - 0.5));
    for (int i = 0; i < t->column_count && ok; ++i)
        put(fp(stream, "%.2f\n", double(t->columns[i]) + shift));
    for (int g = 0; g < 2 && ok; ++g)
        for (int i = 0; i < t->head_count[g] && ok; ++i)
            put(fp(stream, "%s%s\n", prefix, t->head[g][i]));
    // At least 1, as the remainder below would otherwise divide by zero. A group of 3 puts numbers
    // on rows 1, 4 and 7.
    const int group = std::max(1, int(t->row_group));
    for (int i = 0; i < t->rows && ok; ++i) {
        if (!numbered) {
            put(fp(stream, " %s\n", t->row[i]));
        } else if (i % group == 0) {
            // The window bounds the width of its numbers to 99 digits.
            char number[128] = "";
            if (t->win.format[0] && t->win.digits <= 99)
                QVE_STDIO_FCT->sprintf(number, t->win.format, i + 1);
            put(fp(stream, " %s %s\n", number, t->row[i]));
        } else {
            put(fp(stream, "%s%s\n", prefix, t->row[i]));
        }
    }
    for (int i = 0; i < t->footer_count[0] && ok; ++i)
        put(fp(stream, "%s%s\n", prefix, t->footer[0][i]));
    // prefix + 1 drops one blank because the format already starts with one.
    for (int i = 0; i < t->footer_count[1] && ok; ++i)
        put(fp(stream, " \316b%s%s\316r\n", prefix + 1, t->footer[1][i]));
    return ok ? 1 : 0;
}

int deleteKVLTable(KVL_TABLE* t) {
    // Bit 0 of state is set by newEmptyKVLTable and the reader; a table without it is left alone
    // and 0 is returned.
    if (!t || !(t->state & 1)) return 0;
    release_contents(t);
    std::free(t);
    return 1;
}
