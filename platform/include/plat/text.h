// Code pages. Inside the system every text is code page 850; Linux sees
// UTF-8 (file names, terminal, window titles, clipboard); RTF and some
// peers use code page 1252.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// Unicode code point of each CP850 byte (0..127 are ASCII).
extern const uint16_t plat_cp850_unicode[256];
// Unicode code point of each CP1252 byte; 0xFFFF for the five unassigned codes.
extern const uint16_t plat_cp1252_unicode[256];

// CP850 byte for a code point, or -1 when CP850 has none.
int plat_unicode_to_cp850(uint32_t cp);
// CP1252 byte for a code point, or -1.
int plat_unicode_to_cp1252(uint32_t cp);

std::string plat_cp850_to_utf8(std::string_view cp850);
// Characters without a CP850 code become `repl`; invalid UTF-8 bytes are
// taken as CP1252/Latin-1 bytes when that maps, else `repl`.
std::string plat_utf8_to_cp850(std::string_view utf8, char repl = '?');
// Byte for byte; a character the other page lacks becomes `repl`.
std::string plat_cp850_to_cp1252(std::string_view cp850, char repl = '?');
std::string plat_cp1252_to_cp850(std::string_view cp1252, char repl = '?');
// Decodes one UTF-8 sequence at s[i]; returns the code point and advances i,
// or returns -1 (and advances i by one) for an invalid sequence.
int32_t plat_utf8_decode(std::string_view s, size_t& i);
void plat_utf8_append(std::string& out, uint32_t cp);
// True when s is valid UTF-8 (plain ASCII included).
bool plat_is_utf8(std::string_view s);

// Text for people on stdout or stderr: the CP850 text leaves as UTF-8,
// whether the stream leads to a terminal, a pipe or a log file. Arguments
// of plat_message are CP850 as well (convert Linux strings first).
void plat_write_message(FILE* stream, std::string_view cp850);
void plat_message(FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Data a tool prints (listings, dumps): code page 850 as it is into files
// and pipes, where other programs read it, UTF-8 when `stream` is a
// terminal. Flushes the stream.
void plat_write_data(FILE* stream, std::string_view cp850);
// printf onto the end of `out`, however long the result.
void plat_appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A stream for code that writes its reports to a FILE* in CP850 (checks,
// dumps): every write leaves on `to` as UTF-8, in order and unbuffered.
// fclose it when done; `to` stays open. nullptr when no stream can be made.
FILE* plat_message_stream(FILE* to);

// Case mapping of one CP850 byte (ASCII letters and the accented Latin
// letters that have both cases in CP850, e.g. 0x84 'ä' <-> 0x8E 'Ä'); other
// bytes come back unchanged. Takes and returns 0..255 (a char may be passed
// as is, negative values are taken modulo 256).
int plat_cp850_toupper(int c);
int plat_cp850_tolower(int c);
// Compares two CP850 texts without regard to case: <0, 0, >0.
int plat_cp850_icompare(std::string_view a, std::string_view b);

// Compile-time conversion of a UTF-8 source literal into CP850 bytes:
//   const char* s = "Länge"_cp850;   // 4C 84 6E 67 65 00
//   CP850("Länge")                   // the same, as a macro
// A character without a CP850 code is a compile error.
namespace plat_detail {
template <std::size_t N> struct Utf8Lit {
    char s[N];
    constexpr Utf8Lit(const char (&in)[N]) {
        for (std::size_t i = 0; i < N; ++i) s[i] = in[i];
    }
};
constexpr int cp850_of(uint32_t cp) {
    constexpr uint16_t hi[128] = {
        0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
        0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
        0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1,
        0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD,
        0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2,
        0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534,
        0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
        0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,
        0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4,
        0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD,
        0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8, 0x00B0,
        0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0};
    if (cp < 0x80) return int(cp);
    for (int i = 0; i < 128; ++i)
        if (hi[i] == cp) return 0x80 + i;
    return -1;
}
template <std::size_t N> struct Cp850Buf {
    char s[N]{};
};
template <Utf8Lit L> consteval auto to_cp850() {
    Cp850Buf<sizeof(L.s)> out{};
    std::size_t o = 0;
    for (std::size_t i = 0; i + 1 < sizeof(L.s);) {
        unsigned char c = static_cast<unsigned char>(L.s[i]);
        uint32_t cp;
        int len;
        if (c < 0x80) { cp = c; len = 1; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
        else { cp = c & 0x07; len = 4; }
        for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(L.s[i + k]) & 0x3F);
        int b = cp850_of(cp);
        if (b < 0) throw "character has no code page 850 byte";
        out.s[o++] = static_cast<char>(b);
        i += len;
    }
    out.s[o] = 0;
    return out;
}
template <Utf8Lit L> inline constexpr auto cp850_v = to_cp850<L>();
} // namespace plat_detail

template <plat_detail::Utf8Lit L> constexpr const char* operator""_cp850() {
    return plat_detail::cp850_v<L>.s;
}
#define CP850(lit) (plat_detail::cp850_v<plat_detail::Utf8Lit(lit)>.s)
