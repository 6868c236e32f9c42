// Code pages: the tables, the conversions between CP850, CP1252 and UTF-8,
// and the compile-time literal helper.
#include "plat/text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <set>
#include <string>
#include <vector>

namespace {

std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b)
        s.push_back(char(c));
    return s;
}

std::string hex(std::string_view s) {
    std::string out;
    char buf[4];
    for (unsigned char c : s) {
        snprintf(buf, sizeof buf, "%02X ", c);
        out += buf;
    }
    return out;
}

} // namespace

TEST(TextTables, Cp850KnownCodesAndBijective) {
    struct Case {
        int byte;
        uint32_t cp;
    };
    // German letters, the odd ones out (dotless i, double low line), box
    // drawing and the non-breaking space at the very end.
    const Case cases[] = {
        {0x41, 'A'},    {0x7F, 0x7F},   {0x80, 0x00C7}, {0x81, 0x00FC}, {0x84, 0x00E4},
        {0x8E, 0x00C4}, {0x94, 0x00F6}, {0x99, 0x00D6}, {0x9A, 0x00DC}, {0xE1, 0x00DF},
        {0x9F, 0x0192}, {0xB0, 0x2591}, {0xC4, 0x2500}, {0xCD, 0x2550}, {0xD5, 0x0131},
        {0xEE, 0x00AF}, {0xF2, 0x2017}, {0xF8, 0x00B0}, {0xFD, 0x00B2}, {0xFE, 0x25A0},
        {0xFF, 0x00A0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat_cp850_unicode[c.byte], c.cp) << "byte " << c.byte;
        EXPECT_EQ(plat_unicode_to_cp850(c.cp), c.byte) << "code point " << c.cp;
    }
    std::set<uint16_t> seen(plat_cp850_unicode, plat_cp850_unicode + 256);
    EXPECT_EQ(seen.size(), 256u) << "two bytes share a code point";
    for (int b = 0; b < 128; ++b)
        EXPECT_EQ(plat_cp850_unicode[b], b);
}

TEST(TextTables, CompileTimeTableAgreesWithRuntimeTable) {
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(plat_detail::cp850_of(plat_cp850_unicode[b]), b) << "byte " << b;
    EXPECT_EQ(plat_detail::cp850_of(0x20AC), -1); // the euro sign
}

TEST(TextTables, Cp1252KnownCodesAndGaps) {
    for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        EXPECT_EQ(plat_cp1252_unicode[b], 0xFFFF) << b;
    int gaps = 0;
    for (int b = 0; b < 256; ++b)
        gaps += plat_cp1252_unicode[b] == 0xFFFF;
    EXPECT_EQ(gaps, 5);
    EXPECT_EQ(plat_cp1252_unicode[0x80], 0x20AC);
    EXPECT_EQ(plat_cp1252_unicode[0x84], 0x201E);
    EXPECT_EQ(plat_cp1252_unicode[0x9F], 0x0178);
    for (int b = 0xA0; b < 256; ++b)
        EXPECT_EQ(plat_cp1252_unicode[b], b) << b;
    EXPECT_EQ(plat_unicode_to_cp1252(0x20AC), 0x80);
    EXPECT_EQ(plat_unicode_to_cp1252(0x00E4), 0xE4);
    EXPECT_EQ(plat_unicode_to_cp1252(0x2500), -1);
    EXPECT_EQ(plat_unicode_to_cp1252(0xFFFF), -1);
    EXPECT_EQ(plat_unicode_to_cp1252(0x81), -1); // a gap is no mapping back
    EXPECT_EQ(plat_unicode_to_cp850(0x20AC), -1);
    EXPECT_EQ(plat_unicode_to_cp850(0x1F600), -1);
}

TEST(TextUtf8, EveryCp850CodeRoundTrips) {
    for (int b = 0; b < 256; ++b) {
        std::string one(1, char(b));
        std::string u = plat_cp850_to_utf8(one);
        EXPECT_TRUE(plat_is_utf8(u)) << "byte " << b;
        EXPECT_EQ(u.size(), b < 0x80 ? 1u : (plat_cp850_unicode[b] < 0x800 ? 2u : 3u)) << b;
        size_t i = 0;
        EXPECT_EQ(plat_utf8_decode(u, i), int32_t(plat_cp850_unicode[b])) << b;
        EXPECT_EQ(i, u.size());
        EXPECT_EQ(plat_utf8_to_cp850(u), one) << "byte " << b;
    }
    // And all of them in one string, NUL included.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(char(b));
    EXPECT_EQ(plat_utf8_to_cp850(plat_cp850_to_utf8(all)), all);
}

TEST(TextUtf8, Utf8ToCp850Replacements) {
    struct Case {
        const char* what;
        std::string in;
        char repl;
        std::string out;
    };
    const Case cases[] = {
        {"plain", "Länge", '?', bytes({0x4C, 0x84, 0x6E, 0x67, 0x65})},
        {"no CP850 code", "5 €", '?', "5 ?"},
        {"own replacement", "a€b", '_', "a_b"},
        {"emoji", "x\xF0\x9F\x98\x80y", '?', "x?y"},
        {"stray Latin-1 byte", "M\xFCller", '?', bytes({'M', 0x81, 'l', 'l', 'e', 'r'})},
        {"stray CP1252 quote", "\x84Zitat\x93", '?', "?Zitat?"},
        {"CP1252 gap", "a\x81z", '#', "a#z"},
        {"truncated sequence", "ab\xC3", '?', "ab" + bytes({0xC7})}, // Ã
        {"overlong slash", "\xC0\xAF", '?', bytes({0xB7, 0xEE})},    // À¯, never '/'

        {"C1 control", "\xC2\x85", '?', "?"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hex(plat_utf8_to_cp850(c.in, c.repl)), hex(c.out)) << c.what;
}

TEST(TextUtf8, DecodeValidAndInvalid) {
    struct Case {
        const char* what;
        std::string in;
        int32_t cp;
        size_t next;
    };
    const Case cases[] = {
        {"ascii", "A", 'A', 1},
        {"two bytes", "\xC3\xA4", 0xE4, 2},
        {"last two-byte", "\xDF\xBF", 0x7FF, 2},
        {"three bytes", "\xE2\x82\xAC", 0x20AC, 3},
        {"last BMP", "\xEF\xBF\xBF", 0xFFFF, 3},
        {"four bytes", "\xF0\x9F\x98\x80", 0x1F600, 4},
        {"highest", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
        {"lone continuation", "\x80", -1, 1},
        {"overlong two", "\xC1\x81", -1, 1},
        {"overlong three", "\xE0\x80\xAF", -1, 1},
        {"overlong four", "\xF0\x80\x80\xAF", -1, 1},
        {"surrogate", "\xED\xA0\x80", -1, 1},
        {"above U+10FFFF", "\xF4\x90\x80\x80", -1, 1},
        {"F5 lead", "\xF5\x80\x80\x80", -1, 1},
        {"truncated", "\xE2\x82", -1, 1},
        {"broken continuation", "\xE2\x28\xA1", -1, 1},
    };
    for (const Case& c : cases) {
        size_t i = 0;
        EXPECT_EQ(plat_utf8_decode(c.in, i), c.cp) << c.what;
        EXPECT_EQ(i, c.next) << c.what;
        EXPECT_EQ(plat_is_utf8(c.in), c.cp >= 0) << c.what;
    }
    size_t end = 3;
    EXPECT_EQ(plat_utf8_decode("abc", end), -1);
    EXPECT_TRUE(plat_is_utf8(""));
    // A decode in the middle of a text starts where it is told.
    std::string s = "a\xC3\xB6"
                    "b";
    size_t i = 1;
    EXPECT_EQ(plat_utf8_decode(s, i), 0xF6);
    EXPECT_EQ(plat_utf8_decode(s, i), 'b');
}

TEST(TextUtf8, AppendEncodesEveryLengthAndRejectsNonCharacters) {
    struct Case {
        uint32_t cp;
        std::string out;
    };
    const Case cases[] = {
        {0x00, std::string(1, '\0')},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFD, "\xEF\xBF\xBD"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0xD800, "\xEF\xBF\xBD"},   // surrogates are no characters
        {0x110000, "\xEF\xBF\xBD"}, // nor is anything past U+10FFFF
    };
    for (const Case& c : cases) {
        std::string out = "x";
        plat_utf8_append(out, c.cp);
        EXPECT_EQ(hex(out), hex("x" + c.out)) << "U+" << std::hex << c.cp;
    }
}

TEST(TextCp1252, EveryCodeInBothPagesTranslatesBothWays) {
    int shared = 0;
    for (int b = 0; b < 256; ++b) {
        uint16_t u = plat_cp850_unicode[b];
        int w = plat_unicode_to_cp1252(u);
        std::string to1252 = plat_cp850_to_cp1252(std::string(1, char(b)), '~');
        if (w < 0) {
            EXPECT_EQ(to1252, "~") << "CP850 byte " << b << " has no CP1252 code";
            continue;
        }
        ++shared;
        ASSERT_EQ(to1252.size(), 1u);
        EXPECT_EQ(static_cast<unsigned char>(to1252[0]), w) << b;
        EXPECT_EQ(plat_cp1252_unicode[w], u) << b;
        EXPECT_EQ(plat_cp1252_to_cp850(to1252), std::string(1, char(b))) << b;
    }
    // Everything but 31 codes: box drawing, shades, block elements, the
    // square, the dotless i and the double low line.
    EXPECT_EQ(shared, 225);
    for (int w = 0; w < 256; ++w) {
        std::string to850 = plat_cp1252_to_cp850(std::string(1, char(w)), '~');
        uint16_t u = plat_cp1252_unicode[w];
        int b = u == 0xFFFF ? -1 : plat_unicode_to_cp850(u);
        EXPECT_EQ(to850, b < 0 ? std::string("~") : std::string(1, char(b))) << "CP1252 byte " << w;
    }
    EXPECT_EQ(hex(plat_cp850_to_cp1252(CP850("Länge ß ÄÖÜ"))), hex("L\xE4nge \xDF \xC4\xD6\xDC"));
    EXPECT_EQ(hex(plat_cp1252_to_cp850("\x80 \xE9t\xE9 \x84x\x93")),
              hex(bytes({'?', ' ', 0x82, 't', 0x82, ' ', '?', 'x', '?'})));
}

TEST(TextLiteral, CompileTimeHelperGivesCp850Bytes) {
    const char* a = CP850("Länge");
    const char* b = "Länge"_cp850;
    const char want[] = {0x4C, char(0x84), 0x6E, 0x67, 0x65, 0};
    EXPECT_EQ(std::strlen(a), 5u);
    EXPECT_EQ(std::memcmp(a, want, sizeof want), 0) << hex(a);
    EXPECT_EQ(std::memcmp(b, want, sizeof want), 0) << hex(b);
    // The same literal is one object; the helper agrees with the run-time path.
    EXPECT_EQ(CP850("Länge"), a);
    struct Case {
        const char* compiled;
        const char* utf8;
    };
    const Case cases[] = {
        {CP850("Größe"), "Größe"},
        {CP850("Übersicht über Maße"), "Übersicht über Maße"},
        {CP850("½ ° ± ² µ"), "½ ° ± ² µ"},
        {CP850("╔═╗░▒▓■"), "╔═╗░▒▓■"},
        {CP850(""), ""},
        {"ÄÖÜäöüß"_cp850, "ÄÖÜäöüß"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hex(c.compiled), hex(plat_utf8_to_cp850(c.utf8))) << c.utf8;
    static_assert(plat_detail::cp850_v<plat_detail::Utf8Lit("März")>.s[1] == char(0x84));
}

TEST(TextCase, Cp850UpperAndLower) {
    struct Case {
        int lower, upper;
    };
    const Case pairs[] = {
        {'a', 'A'},   {'z', 'Z'},   {0x84, 0x8E}, {0x94, 0x99}, {0x81, 0x9A},
        {0x82, 0x90}, {0x87, 0x80}, {0x86, 0x8F}, {0x91, 0x92}, {0x9B, 0x9D},
        {0xA4, 0xA5}, {0xE7, 0xE8}, {0xEC, 0xED}, {0xD0, 0xD1},
    };
    for (const Case& c : pairs) {
        EXPECT_EQ(plat_cp850_toupper(c.lower), c.upper) << c.lower;
        EXPECT_EQ(plat_cp850_tolower(c.upper), c.lower) << c.upper;
        EXPECT_EQ(plat_cp850_toupper(c.upper), c.upper);
        EXPECT_EQ(plat_cp850_tolower(c.lower), c.lower);
        EXPECT_EQ(plat_cp850_toupper(char(c.lower)), c.upper) << "signed char";
    }
    // No capital in CP850 (ß, ÿ, µ) or no letter at all: unchanged.
    for (int b : {0xE1, 0x98, 0xE6, 0xD5, int('0'), int('_'), 0xC4, 0x00, 0xFF})
        EXPECT_EQ(plat_cp850_toupper(b), b) << b;
    for (int b = 0; b < 256; ++b) {
        int u = plat_cp850_toupper(b);
        if (u != b) {
            EXPECT_EQ(plat_cp850_tolower(u), b) << b;
        }
    }
}

TEST(TextCase, CaseInsensitiveCompare) {
    EXPECT_EQ(plat_cp850_icompare(CP850("Länge"), CP850("LÄNGE")), 0);
    EXPECT_EQ(plat_cp850_icompare("Path", "PATH"), 0);
    EXPECT_NE(plat_cp850_icompare(CP850("Straße"), "STRASSE"), 0);
    EXPECT_LT(plat_cp850_icompare("abc", "ABD"), 0);
    EXPECT_GT(plat_cp850_icompare("ABD", "abc"), 0);
    EXPECT_LT(plat_cp850_icompare("ab", "ABC"), 0);
    EXPECT_GT(plat_cp850_icompare("abc", "AB"), 0);
    EXPECT_EQ(plat_cp850_icompare("", ""), 0);
}

TEST(TextData, AppendfKeepsLongResultsWhole) {
    std::string out = "a";
    std::string name(3000, 'n');
    plat_appendf(out, "<%s> %d", name.c_str(), 42);
    EXPECT_EQ(out, "a<" + name + "> 42");
    plat_appendf(out, "%c", '!');
    EXPECT_EQ(out.back(), '!');
}

// Into a pipe the data stay code page 850 (another program reads them).
TEST(TextData, DataIntoAPipeStayCodePage850) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    FILE* w = fdopen(fds[1], "w");
    ASSERT_NE(w, nullptr);
    plat_write_data(w, "L\x84nge");
    std::fclose(w);
    char buf[16] = {};
    ssize_t n = read(fds[0], buf, sizeof buf);
    close(fds[0]);
    EXPECT_EQ(std::string(buf, size_t(n > 0 ? n : 0)), "L\x84nge");
}

namespace {

// A byte of code page 850 that stands for a letter beyond ASCII.
bool cp850_letter(unsigned char b) {
    const std::string u = plat_cp850_to_utf8(std::string(1, char(b)));
    size_t i = 0;
    const int32_t cp = plat_utf8_decode(u, i);
    return (cp >= 0xC0 && cp <= 0xFF && cp != 0xD7 && cp != 0xF7) || cp == 0x131 || cp == 0x192;
}

// The bytes of a C++ string literal's body (escapes resolved).
std::string literal_bytes(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const char n = s[++i];
        if (n == 'x') {
            unsigned v = 0;
            size_t k = i + 1;
            while (k < s.size() && std::isxdigit(static_cast<unsigned char>(s[k])))
                v = v * 16 + unsigned(std::isdigit(static_cast<unsigned char>(s[k])) ? s[k] - '0' : (s[k] | 0x20) - 'a' + 10), ++k;
            out += char(v & 0xFF);
            i = k - 1;
        } else if (n >= '0' && n <= '7') {
            unsigned v = 0;
            size_t k = i;
            while (k < s.size() && k < i + 3 && s[k] >= '0' && s[k] <= '7') v = v * 8 + unsigned(s[k] - '0'), ++k;
            out += char(v & 0xFF);
            i = k - 1;
        } else {
            out += n == 'n' ? '\n' : n == 't' ? '\t' : n == 'r' ? '\r' : n;
        }
    }
    return out;
}

// The string literals of one source line (comments and character
// literals passed over).
std::vector<std::string> line_literals(const std::string& line) {
    std::vector<std::string> out;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line.compare(i, 2, "//") == 0) break;
        if (line[i] == '\'') {
            for (++i; i < line.size() && line[i] != '\''; ++i)
                if (line[i] == '\\') ++i;
        } else if (line[i] == '"') {
            if (i > 0 && line[i - 1] == 'R') break; // raw strings hold no escapes
            size_t k = i + 1;
            for (; k < line.size() && line[k] != '"'; ++k)
                if (line[k] == '\\') ++k;
            out.push_back(literal_bytes(std::string_view(line).substr(i + 1, k - i - 1)));
            i = k;
        }
    }
    return out;
}

} // namespace

// Program texts written as code-page-850 escapes use the codes of German
// letters: a letter of another language inside a word ("Schnittgr\xa2\xe1"
// "en", 0xA2 being "ó" where "ö" is 0x94) shows on the screen misspelt, and
// a program that looks for a window by its title does not find it. Every
// literal of the programs and libraries (tests and benchmarks aside) that
// is not UTF-8 is looked at: a non-German letter between two letters, or
// at a word's start before small letters, is such a slip.
TEST(ProgramTexts, CodePage850EscapesSpellGermanLetters) {
    namespace fs = std::filesystem;
    const fs::path top = trov_test_path(0, "");
    ASSERT_TRUE(fs::is_directory(top / "platform"));
    const std::string german = "\x84\x94\x81\x8E\x99\x9A\xE1"; // ä ö ü Ä Ö Ü ß
    std::vector<std::string> slips;
    size_t files = 0;
    for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& p = it->path();
        const std::string name = p.filename().string();
        if (it->is_directory()) {
            if (name[0] == '.' || name.rfind("build", 0) == 0 || name == "tests" || name == "bench")
                it.disable_recursion_pending();
            continue;
        }
        const std::string ext = p.extension().string();
        if (ext != ".cpp" && ext != ".h" && ext != ".c") continue;
        ++files;
        std::ifstream in(p);
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            if (line.find('\\') == std::string::npos) continue; // no escapes: UTF-8 or ASCII
            for (const std::string& b : line_literals(line)) {
                // Text written in UTF-8 in the source (converted when the
                // program is built) stands beside escapes: each character
                // is one UTF-8 sequence or, where none starts, one byte of
                // code page 850. Kinds: 0 other, 1 capital and 4 small ASCII
                // letter, 2 German or UTF-8 letter, 3 another code-page-850
                // letter.
                std::vector<int> kind;
                for (size_t k = 0; k < b.size();) {
                    const unsigned char c = static_cast<unsigned char>(b[k]);
                    size_t next = k;
                    const int32_t cp = c >= 0xC2 ? plat_utf8_decode(b, next) : -1;
                    if (cp >= 0x80 && next > k + 1) {
                        kind.push_back(cp >= 0xC0 && cp <= 0x24F && cp != 0xD7 && cp != 0xF7 ? 2 : 0);
                        k = next;
                        continue;
                    }
                    if (!(c & 0x80)) kind.push_back(std::islower(c) ? 4 : std::isupper(c) ? 1 : 0);
                    else if (german.find(char(c)) != std::string::npos) kind.push_back(2);
                    else kind.push_back(cp850_letter(c) ? 3 : 0);
                    ++k;
                }
                auto at = [&](size_t j) { return j < kind.size() ? kind[j] : 0; };
                for (size_t k = 0; k < kind.size(); ++k) {
                    if (kind[k] != 3) continue;
                    // Between an ASCII letter and a letter, or at a word's
                    // start before two small letters.
                    const bool inside = k > 0 && (at(k - 1) == 1 || at(k - 1) == 4) && at(k + 1) != 0;
                    const bool starts = (k == 0 || at(k - 1) == 0) && at(k + 1) == 4 && at(k + 2) == 4;
                    if (inside || starts)
                        slips.push_back(fs::relative(p, top).string() + ":" + std::to_string(number) + ": " +
                                        plat_cp850_to_utf8(b));
                }
            }
        }
    }
    EXPECT_GT(files, 500u);
    std::string all;
    for (const std::string& s : slips) all += s + "\n";
    EXPECT_TRUE(slips.empty()) << all;
}
