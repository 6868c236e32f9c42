// Code page tables and conversions. The system keeps every text in code
// page 850; Linux file names, terminals and window titles want UTF-8, and
// RTF and a few peers want code page 1252.
#include "plat/text.h"

#include <array>
#include <cstdarg>
#include <unistd.h>

// Converts text between code page 850, code page 1252 and UTF-8, with Unicode code points as the
// common middle step. The two tables lead from byte to code point; reverse tables and case tables
// are derived from them on first use and then only read. The UTF-8 decoder and encoder carry the
// string conversions, and the output functions at the end take code page 850 text and pass it
// through the same conversion before it reaches a stream. A character the target lacks becomes the
// caller's replacement character.
const uint16_t plat_cp850_unicode[256] = {
    0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007, 0x0008, 0x0009, 0x000A, 0x000B,
    0x000C, 0x000D, 0x000E, 0x000F, 0x0010, 0x0011, 0x0012, 0x0013, 0x0014, 0x0015, 0x0016, 0x0017,
    0x0018, 0x0019, 0x001A, 0x001B, 0x001C, 0x001D, 0x001E, 0x001F, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x007F, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00F8,
    0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x00D2,
    0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9,
    0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no character in code page 1252.
const uint16_t plat_cp1252_unicode[256] = {
    0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007, 0x0008, 0x0009, 0x000A, 0x000B,
    0x000C, 0x000D, 0x000E, 0x000F, 0x0010, 0x0011, 0x0012, 0x0013, 0x0014, 0x0015, 0x0016, 0x0017,
    0x0018, 0x0019, 0x001A, 0x001B, 0x001C, 0x001D, 0x001E, 0x001F, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x007F, 0x20AC, 0xFFFF, 0x201A, 0x0192,
    0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFF, 0x017D, 0xFFFF,
    0xFFFF, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A,
    0x0153, 0xFFFF, 0x017E, 0x0178, 0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, 0x00B0, 0x00B1, 0x00B2, 0x00B3,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB,
    0x00CC, 0x00CD, 0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF, 0x00E0, 0x00E1, 0x00E2, 0x00E3,
    0x00E4, 0x00E5, 0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7, 0x00F8, 0x00F9, 0x00FA, 0x00FB,
    0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

namespace {

// Marks the holes in the 1252 table. U+FFFF is not a character, so the mark cannot collide with a
// real entry.
constexpr uint16_t kNone = 0xFFFF;

// Reverse tables for the code points below 0x100 (the Latin-1 block, which
// holds nearly every character the system writes); the rest of each code
// page (box drawing, typographic quotes, the euro) is searched.
struct Reverse {
    // Holds the byte 0 to 255, or -1 for no such character, hence a signed type wider than a byte.
    std::array<int16_t, 256> latin1;
};

// Inverts one table for code points below 0x100. Byte 0x82 of code page 850 is U+00E9, so
// latin1[0xE9] becomes 0x82; code points the page lacks keep -1.
Reverse make_reverse(const uint16_t (&table)[256]) {
    Reverse r;
    r.latin1.fill(-1);
    // Walk downwards so that the lowest byte wins should a code point ever
    // appear twice.
    for (int b = 255; b >= 0; --b) {
        uint16_t u = table[b];
        if (u < 0x100) r.latin1[u] = int16_t(b);
    }
    return r;
}

const Reverse& reverse850() {
    static const Reverse r = make_reverse(plat_cp850_unicode);
    return r;
}

const Reverse& reverse1252() {
    static const Reverse r = make_reverse(plat_cp1252_unicode);
    return r;
}

// Returns the byte for cp, or -1. The table passed must be the one r was made from. The euro,
// U+20AC, is above the direct range and is found by the search at 0x80 in code page 1252, but
// gives -1 for 850.
int lookup(const Reverse& r, const uint16_t (&table)[256], uint32_t cp) {
    if (cp < 0x100) return r.latin1[cp];
    // Without this test, asking for U+FFFF would match a hole in the 1252 table and return its
    // byte.
    if (cp >= kNone) return -1;
    // The search can start at 0x80 because the lower half of both tables is plain ASCII, which the
    // direct table has already answered.
    for (int b = 0x80; b < 256; ++b)
        if (table[b] == cp) return b;
    return -1;
}

// Case tables derived from the code points: in the Latin-1 block the
// capital of U+00E0..U+00FE (but U+00F7, the division sign) lies 0x20
// lower. A pair counts only when CP850 holds both letters.
struct CaseTables {
    std::array<uint8_t, 256> upper;
    std::array<uint8_t, 256> lower;
};

// Built once, on the first call. Every byte starts out mapped to itself, so digits, box drawing
// and letters without a pair come back unchanged.
const CaseTables& case_tables() {
    static const CaseTables t = [] {
        CaseTables c;
        for (int b = 0; b < 256; ++b)
            c.upper[b] = c.lower[b] = uint8_t(b);
        for (int b = 0; b < 256; ++b) {
            uint32_t u = plat_cp850_unicode[b];
            // Byte 0x82 is U+00E9; 0x20 lower is U+00C9, byte 0x90, so upper[0x82] is 0x90 and
            // lower[0x90] is 0x82. U+00FF stays out because its capital, U+0178, lies outside this
            // block.
            bool small = (u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7);
            if (!small) continue;
            int cap = plat_unicode_to_cp850(u - 0x20);
            if (cap < 0) continue;
            c.upper[b] = uint8_t(cap);
            c.lower[cap] = uint8_t(b);
        }
        return c;
    }();
    return t;
}

} // namespace

int plat_unicode_to_cp850(uint32_t cp) {
    return lookup(reverse850(), plat_cp850_unicode, cp);
}

int plat_unicode_to_cp1252(uint32_t cp) {
    return lookup(reverse1252(), plat_cp1252_unicode, cp);
}

std::string plat_cp850_to_utf8(std::string_view cp850) {
    std::string out;
    // The extra quarter is only an estimate: a byte above 0x7F grows to two or three, and the
    // string makes more room when needed.
    out.reserve(cp850.size() + cp850.size() / 4);
    for (char ch : cp850) {
        unsigned char b = static_cast<unsigned char>(ch);
        if (b < 0x80)
            out.push_back(ch);
        else
            plat_utf8_append(out, plat_cp850_unicode[b]);
    }
    return out;
}

// Never fails: bytes that are not valid UTF-8 are read one at a time as code page 1252, so text
// mixing both encodings still comes through.
std::string plat_utf8_to_cp850(std::string_view utf8, char repl) {
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        unsigned char b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out.push_back(char(b));
            ++i;
            continue;
        }
        // The decoder moves i even when it fails, so the position of the offending byte is kept
        // for the lookup below.
        size_t at = i;
        int32_t cp = plat_utf8_decode(utf8, i);
        if (cp < 0) {
            // A stray byte: most likely text from a Windows peer in code
            // page 1252 (which is Latin-1 above 0x9F).
            uint16_t u = plat_cp1252_unicode[static_cast<unsigned char>(utf8[at])];
            // A lone 0xE9 becomes U+00E9 and then byte 0x82. A lone 0x81 is a hole in code page
            // 1252 and becomes repl.
            int c = u == kNone ? -1 : plat_unicode_to_cp850(u);
            out.push_back(c < 0 ? repl : char(c));
            continue;
        }
        int c = plat_unicode_to_cp850(uint32_t(cp));
        // One replacement stands for the whole character: the three bytes of the euro sign become
        // a single repl.
        out.push_back(c < 0 ? repl : char(c));
    }
    return out;
}

std::string plat_cp850_to_cp1252(std::string_view cp850, char repl) {
    std::string out;
    out.reserve(cp850.size());
    for (char ch : cp850) {
        unsigned char b = static_cast<unsigned char>(ch);
        // ASCII is the same in both pages and skips the lookup. Box drawing has no counterpart:
        // 0xC4, U+2500, becomes repl. Either way one byte in gives one byte out.
        int c = b < 0x80 ? b : plat_unicode_to_cp1252(plat_cp850_unicode[b]);
        out.push_back(c < 0 ? repl : char(c));
    }
    return out;
}

std::string plat_cp1252_to_cp850(std::string_view cp1252, char repl) {
    std::string out;
    out.reserve(cp1252.size());
    for (char ch : cp1252) {
        unsigned char b = static_cast<unsigned char>(ch);
        uint16_t u = plat_cp1252_unicode[b];
        // Holes are sorted out before the lookup, so they end as repl like characters that code
        // page 850 lacks.
        int c = b < 0x80 ? b : (u == kNone ? -1 : plat_unicode_to_cp850(u));
        out.push_back(c < 0 ? repl : char(c));
    }
    return out;
}

// Reads one character at i and moves i past it. A malformed sequence returns -1 and moves i by
// exactly one byte, so a loop over the text always advances.
int32_t plat_utf8_decode(std::string_view s, size_t& i) {
    // At the end i does not move, so a caller must test i against the size itself, or it would
    // loop forever on -1.
    if (i >= s.size()) return -1;
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    uint32_t cp;
    size_t len;
    // The smallest code point that needs len bytes. E0 80 80 yields 0, which is below 0x800 and so
    // is refused as overlong.
    uint32_t min;
    if (c >= 0xC2 && c <= 0xDF) {
        cp = c & 0x1F;
        len = 2;
        min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        cp = c & 0x0F;
        len = 3;
        min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        cp = c & 0x07;
        len = 4;
        min = 0x10000;
    } else {
        ++i;
        return -1;
    } // continuation byte, C0/C1 lead, F5..FF
    // i is below the size here, so the subtraction cannot wrap. It keeps the loop below from
    // reading past a sequence that the text cuts short.
    if (s.size() - i < len) {
        ++i;
        return -1;
    }
    for (size_t k = 1; k < len; ++k) {
        unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) {
            // Only the lead byte is skipped, since the byte that broke the sequence may start a
            // character: in E2 41 the 41 is still read as "A".
            ++i;
            return -1;
        }
        // Each continuation byte adds six bits: C3 A9 starts with 3, and 3 * 64 + 0x29 gives 0xE9.
        cp = (cp << 6) | (d & 0x3F);
    }
    // Overlong forms, UTF-16 surrogates and code points past U+10FFFF are
    // not characters.
    if (cp < min || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        ++i;
        return -1;
    }
    i += len;
    return int32_t(cp);
}

void plat_utf8_append(std::string& out, uint32_t cp) {
    // Values that UTF-8 cannot carry are replaced by U+FFFD, so what is appended is always well
    // formed.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        // U+2500 splits into 2, 0x14 and 0 and is written as E2 94 80.
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

namespace {

// printf into the end of `out`: one pass for short texts, a second one
// into the exact room for long ones.
void append_vformat(std::string& out, const char* format, va_list ap) {
    va_list again;
    // The first vsnprintf uses up ap, so the second pass needs its own copy, which every way out
    // must end.
    va_copy(again, ap);
    char small[512];
    int n = std::vsnprintf(small, sizeof small, format, ap);
    // A formatting error leaves out as it was.
    if (n < 0) {
        va_end(again);
        return;
    }
    // n does not count the terminator: 511 characters still fit in the buffer, 512 take the second
    // pass.
    if (size_t(n) < sizeof small) {
        va_end(again);
        out.append(small, size_t(n));
        return;
    }
    size_t at = out.size();
    // The additional byte is for the terminator vsnprintf writes; the last resize cuts it off
    // again.
    out.resize(at + size_t(n) + 1);
    std::vsnprintf(out.data() + at, size_t(n) + 1, format, again);
    va_end(again);
    out.resize(at + size_t(n));
}

} // namespace

void plat_write_message(FILE* stream, std::string_view cp850) {
    std::string utf8 = plat_cp850_to_utf8(cp850);
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
}

void plat_message(FILE* stream, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string text;
    // The text is formatted as a whole before it is converted, so format and string arguments
    // alike must be in code page 850.
    append_vformat(text, format, ap);
    va_end(ap);
    plat_write_message(stream, text);
}

void plat_write_data(FILE* stream, std::string_view cp850) {
    std::fflush(stream);
    // Only a terminal gets UTF-8. A file or pipe receives the bytes unchanged, so data sent there
    // stays in code page 850.
    if (isatty(fileno(stream))) {
        std::string utf8 = plat_cp850_to_utf8(cp850);
        std::fwrite(utf8.data(), 1, utf8.size(), stream);
    } else {
        std::fwrite(cp850.data(), 1, cp850.size(), stream);
    }
    std::fflush(stream);
}

void plat_appendf(std::string& out, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    append_vformat(out, format, ap);
    va_end(ap);
}

namespace {
ssize_t message_stream_write(void* cookie, const char* buf, size_t size) {
    plat_write_message(static_cast<FILE*>(cookie), std::string_view(buf, size));
    // Reports the bytes taken, not those written: 0x82 goes out as two bytes but counts as 1,
    // because stdio compares the result with what it handed over.
    return ssize_t(size);
}
// Only flushes the target, which stays open and remains its owner's to close.
int message_stream_close(void* cookie) { return std::fflush(static_cast<FILE*>(cookie)); }
} // namespace

FILE* plat_message_stream(FILE* to) {
    // Without a read or seek function the stream can only be written. The target must stay open
    // for as long as it is in use.
    cookie_io_functions_t io{nullptr, message_stream_write, nullptr, message_stream_close};
    FILE* f = fopencookie(to, "w", io);
    // Unbuffered, so text reaches the target at once and keeps its order with anything written
    // there directly.
    if (f) std::setvbuf(f, nullptr, _IONBF, 0);
    return f;
}

bool plat_is_utf8(std::string_view s) {
    size_t i = 0;
    // Stops at the first malformed sequence. Empty text and pure ASCII count as UTF-8.
    while (i < s.size())
        if (plat_utf8_decode(s, i) < 0) return false;
    return true;
}

int plat_cp850_toupper(int c) {
    // The cast makes negative char values usable: 0x82 held in a signed char is -126 and indexes
    // entry 130. An argument of -1 is therefore treated as byte 0xFF.
    return case_tables().upper[static_cast<unsigned char>(c)];
}

int plat_cp850_tolower(int c) {
    return case_tables().lower[static_cast<unsigned char>(c)];
}

// Compares byte by byte after folding to capitals. The order is that of the code page 850 bytes,
// not alphabetical: 0x8E, a capital A with diaeresis, sorts after "Z".
int plat_cp850_icompare(std::string_view a, std::string_view b) {
    const CaseTables& t = case_tables();
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t k = 0; k < n; ++k) {
        int x = t.upper[static_cast<unsigned char>(a[k])];
        int y = t.upper[static_cast<unsigned char>(b[k])];
        if (x != y) return x < y ? -1 : 1;
    }
    // With equal beginnings the shorter text comes first: "ab" against "ABC" gives -1.
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}
