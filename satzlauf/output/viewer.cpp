// The viewer's control and data files: control lines held until content is
// placed, the page index written as pages start, and page rows coded in
// runs of equal bytes (1-bit rows) or pixels (colour rows).
#include "kvloutput/viewer.h"
#include "kvloutput/driver.h"
#include "kvloutput/geometry.h"

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unistd.h>

namespace {

// State shared by the functions below. Both files belong to the caller: Close_Viewer_Files drops
// the pointers without closing them. A null control file turns the control functions into no-ops,
// and a null data file does the same for rows. While direct_write is 0, lines gather in pending.
struct {
    FILE* control = nullptr;
    FILE* data = nullptr;
    std::string pending;
    int direct_write = 0;
    int content_written = 0; // " 5:"
    // Pages up to this number get no index line. Opening sets it one below the current page, so on
    // page 1 it is 0 and page 1 can still be indexed.
    int last_indexed = 0;
} v;

std::vector<unsigned char> coded; // kept for the next row

void put_line(const char* line) {
    if (!v.control) return;
    if (v.direct_write) {
        std::fputs(line, v.control);
        return;
    }
    // An append that throws leaves pending as it was, so the handler can still write the held
    // lines whole and before the new one.
    try {
        v.pending += line;
    } catch (const std::bad_alloc&) {
        // Without room to hold it the line goes out now, after those held.
        std::fputs(v.pending.c_str(), v.control);
        v.pending.clear();
        std::fputs(line, v.control);
        std::printf("Speicherfehler in ADD_VIEWER_CTRL_BUFFER\n");
    }
}

// Least significant byte first, whatever the machine's own order: 300 goes out as 2C 01 00 00. The
// shifts work on the unsigned value, so negative numbers are well defined.
void put_int32(FILE* f, int32_t n) {
    const uint32_t u = uint32_t(n);
    unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                          static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
    std::fwrite(b, 1, 4, f);
}

// The length counts the payload without tag and length field, so three bytes make a record of
// eight. The callers have already checked that v.data is set.
void put_record(int tag, const unsigned char* bytes, size_t n) {
    std::fputc(tag, v.data);
    put_int32(v.data, int32_t(n));
    if (n) std::fwrite(bytes, 1, n, v.data);
}

const KVL_VIEWER_FILE_OPS writers = {Viewer_Ctrl_Page_Index, Viewer_Put_Row, Viewer_Put_Row_Index,
                                     Viewer_End_Page};

} // namespace

void Open_Viewer_Files(FILE* control, FILE* data) {
    v.control = control;
    v.data = data;
    v.pending.clear();
    v.direct_write = 0;
    v.content_written = 0;
    v.last_indexed = KVL_PAGE_NUMBER - 1;
    KVL_VIEWER_FILE_WRITER = &writers;
}

void Close_Viewer_Files() {
    v.control = v.data = nullptr;
    v.pending.clear();
    // A table that someone else installed meanwhile is left in place.
    if (KVL_VIEWER_FILE_WRITER == &writers) KVL_VIEWER_FILE_WRITER = nullptr;
}

FILE* Viewer_Control_File() { return v.control; }
FILE* Viewer_Data_File() { return v.data; }

// ---- Control lines -----------------------------------------------------------------

void Viewer_Ctrl_Printf(const char* format, ...) {
    if (!v.control) return;
    char line[1000];
    va_list args;
    va_start(args, format);
    // The result is the length the full line would have had, so 1000 or more means it was cut. The
    // buffer then holds 999 characters, and the last of them, at index 998, becomes the line end.
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // A cut line still ends its line, or it would swallow the next one.
    if (n >= int(sizeof line) && format[std::strlen(format) - 1] == '\n') line[sizeof line - 2] = '\n';
    put_line(line);
}

void Viewer_Ctrl_Text(int code, const char* text) { Viewer_Ctrl_Printf("%2d:%s\n", code, text ? text : ""); }
void Viewer_Ctrl_Int(int code, int n) { Viewer_Ctrl_Printf("%2d:%d\n", code, n); }

// Unlike Flush_Viewer_Ctrl_Buffer this writes no " 5:" mark, so lines can go out before the page
// counts as having content.
void Write_Viewer_Ctrl_Pending() {
    if (!v.control || v.direct_write) return;
    std::fputs(v.pending.c_str(), v.control);
    v.pending.clear();
}

void Flush_Viewer_Ctrl_Buffer() {
    if (!v.control) return;
    // The mark bypasses pending and so stands ahead of the held lines. It is written once, until
    // opening or restoring resets the flag; with a page out of range the held lines go out without
    // it.
    if (!v.content_written && Page_Number_In_Range(KVL_PAGE_NUMBER)) {
        std::fputs(" 5:\n", v.control);
        v.content_written = 1;
    }
    Write_Viewer_Ctrl_Pending();
}

void Viewer_Ctrl_Page_Geometry(int width, int height, int left, int top, int right, int bottom,
                               int duplex_mode) {
    Viewer_Ctrl_Printf(" 0: %d %d %d %d %d %d %d %d\n", width, height, left, top, right, bottom,
                       duplex_mode == KVL_DUPLEX_SWAP_SIDES ? 1 : 0,
                       duplex_mode == KVL_DUPLEX_SWAP_TOP_BOTTOM ? 1 : 0);
    Write_Viewer_Ctrl_Pending();
}

void Viewer_Ctrl_Object_Name(const char* name) {
    Viewer_Ctrl_Printf(" 9: 0: %s\n", name ? name : "");
    Write_Viewer_Ctrl_Pending();
}

void Viewer_Set_Last_Indexed_Page(int page) { v.last_indexed = page; }

void Viewer_Ctrl_Page_Index() {
    if (!v.control || KVL_PAGE_NUMBER <= v.last_indexed) return;
    // The offset is where the page's first data record will start; without a data file it is 0.
    const long offset = v.data ? std::ftell(v.data) : 0L;
    const int saved = v.direct_write;
    // Direct mode lets the index line overtake the held lines, which stay pending until their
    // content is placed. Page 3 at offset 4096 gives " 3: 3 4096".
    v.direct_write = 1;
    Viewer_Ctrl_Printf(" 3: %d %ld\n", KVL_PAGE_NUMBER, offset);
    v.direct_write = saved;
    v.last_indexed = KVL_PAGE_NUMBER;
}

// Record and text share one block, the text right behind the record, so a single free releases
// both. The caller owns the result and must expect null when memory is short.
VIEWER_CTRL_STATE* Save_Viewer_Ctrl_State() {
    const size_t n = v.pending.size();
    auto* s = static_cast<VIEWER_CTRL_STATE*>(std::malloc(sizeof(VIEWER_CTRL_STATE) + n + 50));
    if (!s) return nullptr;
    s->pending_count = int(n);
    s->direct_write = v.direct_write;
    s->pending_text = reinterpret_cast<char*>(s + 1);
    std::memcpy(s->pending_text, v.pending.data(), n);
    s->pending_text[n] = 0;
    s->file = v.control;
    s->content_written = v.content_written;
    // The state stays invalid unless flush and position both succeed. Restore_Viewer_Ctrl_State
    // then leaves file and buffer alone, as it does when no control file was open.
    s->invalid = 1;
    s->position = -1;
    if (v.control && std::fflush(v.control) == 0) {
        s->position = std::ftell(v.control);
        s->invalid = s->position < 0;
    }
    return s;
}

// What was written after the saved position came from content that is set
// again: it is cut off, so no line of the first setting stays behind.
void Restore_Viewer_Ctrl_State(const VIEWER_CTRL_STATE* s) {
    if (!s || s->invalid || !v.control || s->file != v.control) return;
    // Flushing has to come before the cut, or buffered bytes would reach the file after it. The
    // seek puts the next write at the new end instead of leaving a gap.
    if (std::fflush(v.control) != 0 || std::fseek(v.control, s->position, SEEK_SET) != 0) return;
    if (ftruncate(fileno(v.control), s->position) != 0) return;
    v.pending.assign(s->pending_text, size_t(s->pending_count));
    v.direct_write = s->direct_write;
    v.content_written = s->content_written;
}

// Returns null so that the caller can overwrite its pointer in the same statement.
VIEWER_CTRL_STATE* Free_Viewer_Ctrl_State(VIEWER_CTRL_STATE* s) {
    std::free(s);
    return nullptr;
}

// ---- Data records --------------------------------------------------------------------

void Viewer_Code_Runs(const unsigned char* units, int count, int unit, std::vector<unsigned char>* out) {
    // Headers: literal runs 1..127, repeats 128 + 2..127.
    size_t header = 0;
    int length = 0;
    bool repeat = false;
    auto same = [&](int i, int j) { return std::memcmp(units + i * unit, units + j * unit, size_t(unit)) == 0; };
    auto start = [&](int i, bool rep, int n) {
        // An index is kept, not a pointer, because the vector may move its storage while the run
        // grows. The zero pushed here is a placeholder that close() fills in.
        header = out->size();
        out->push_back(0);
        out->insert(out->end(), units + i * unit, units + (i + 1) * unit);
        repeat = rep;
        length = n;
    };
    auto close = [&] {
        if (length) (*out)[header] = static_cast<unsigned char>(repeat ? 128 + length : length);
    };
    // The units A A A B C become 131 A, 2 B C: a repeat of three, then a literal run of two.
    for (int i = 0; i < count; ++i) {
        if (length == 0) {
            start(i, false, 1);
        } else if (repeat) {
            // Lengths stop at 127 so that 128 + length fits a byte. Of 130 equal units the first
            // 127 give 255 A; the next opens a new run, which ends as 131 A.
            if (same(i, i - 1) && length < 127) {
                ++length;
            } else {
                close();
                start(i, false, 1);
            }
        } else if (same(i, i - 1)) {
            // The single unit is already in the output, so the run turns into a repeat without
            // writing anything.
            if (length == 1) {
                repeat = true;
                length = 2;
            } else {
                // The literal run gives its last unit to a repeat of two.
                out->resize(out->size() - size_t(unit));
                // For A B B the literal run A B shrinks to 1 A, and the repeat follows as 130 B.
                --length;
                close();
                start(i, true, 2);
            }
        } else if (length < 127) {
            out->insert(out->end(), units + i * unit, units + (i + 1) * unit);
            ++length;
        } else {
            close();
            start(i, false, 1);
        }
    }
    close();
}

void Viewer_Put_Mono_Row(const unsigned char* row, int pixels) {
    if (!v.data || !row || pixels <= 0) return;
    const int bytes = (pixels + 7) / 8;
    try {
        coded.clear();
        coded.reserve(size_t(bytes) + 10002);
        Viewer_Code_Runs(row, bytes, 1, &coded);
        put_record(VIEWER_TAG_MONO, coded.data(), coded.size());
    } catch (const std::bad_alloc&) {
        // Whatever can throw comes before the coded record is written, so this plain record does
        // not follow half of another one.
        put_record(VIEWER_TAG_MONO_PLAIN, row, size_t(bytes));
    }
}

void Viewer_Put_Color_Row(int depth, const unsigned char* row, int pixels) {
    if (!v.data || !row || pixels <= 0 || (depth != 24 && depth != 32)) return;
    const int b = depth / 8;
    try {
        // Units of red, green, blue: the pixel's first three bytes reversed.
        std::vector<unsigned char> units(size_t(pixels) * 3);
        for (int x = 0; x < pixels; ++x) {
            // With 32 bits per pixel the fourth byte is left out of the coded units.
            const unsigned char* p = row + size_t(x) * size_t(b);
            units[size_t(x) * 3] = p[2], units[size_t(x) * 3 + 1] = p[1], units[size_t(x) * 3 + 2] = p[0];
        }
        coded.clear();
        coded.reserve(units.size() + 10004);
        Viewer_Code_Runs(units.data(), pixels, 3, &coded);
        put_record(VIEWER_TAG_COLOR, coded.data(), coded.size());
    } catch (const std::bad_alloc&) {
        // The plain row keeps its own byte order and its fourth byte, if it has one, so the tag
        // must tell the two depths apart.
        put_record(depth == 24 ? VIEWER_TAG_RGB_PLAIN : VIEWER_TAG_RGBA_PLAIN, row, size_t(pixels) * size_t(b));
    }
}

void Viewer_Put_Row(int depth, const unsigned char* row, int pixels) {
    if (depth == 1) Viewer_Put_Mono_Row(row, pixels);
    else Viewer_Put_Color_Row(depth, row, pixels);
}

// This record has no length field: the tag and four bytes of number, five bytes altogether.
void Viewer_Put_Row_Index(int n) {
    if (!v.data) return;
    std::fputc(VIEWER_TAG_ROW_INDEX, v.data);
    put_int32(v.data, n);
}

void Viewer_End_Page() {
    if (v.data) std::fputc(VIEWER_TAG_END_PAGE, v.data);
}
