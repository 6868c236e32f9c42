// Number templates of translation keys: a text is looked up in the
// translation table with every number replaced by "###", so that one
// translation serves every value.
#include "kvloutput/textrun.h"

#include <cctype>
#include <cstring>

namespace {

const unsigned char ESC = KVL_TEXT_ESCAPE;

bool is_blank(unsigned char c) { return c == ' '; }
bool number_char(unsigned char c) { return std::isdigit(c) || std::strchr("+-.Ee", c); }

// May a number start at s (not directly after the previous one)?
bool may_start(const unsigned char* t, int s) {
    if (s == 0) return true;
    unsigned char c = t[s - 1];
    if (s >= 2 && t[s - 2] == ESC) return c != '\\' && c != '/';
    if (c == ' ' || c == '/') return true;
    return c && std::strchr("(*+,-.:;=[", c);
}

} // namespace

int Text_Has_No_Words(const char* text) {
    if (!text) return 1;
    const auto* t = reinterpret_cast<const unsigned char*>(text);
    for (std::size_t i = 0; t[i];) {
        unsigned char c = t[i];
        if (c == ESC) {
            if (!t[i + 1]) return 1;
            if (t[i + 1] == '{') {
                i += 2;
                while (t[i] && t[i] != '}') ++i;
                if (t[i]) ++i;
            } else {
                i += 2;
            }
            continue;
        }
        if (!(std::isspace(c) || std::isdigit(c) || std::strchr("()*+,-./:;", c))) return 0;
        ++i;
    }
    return 1;
}

int Find_Numbers(const char* text, int* starts, int* ends, int n) {
    if (!text || !starts || !ends || n <= 0) return 0;
    const auto* t = reinterpret_cast<const unsigned char*>(text);
    const int len = int(std::strlen(text));
    int count = 0, prev = 0, pos = 0;
    while (count < n && pos < len) {
        int d = pos;
        // The text holds no 0 before len: the run up to the next digit is
        // measured by the library's scan.
        d += int(std::strcspn(text + d, "0123456789"));
        if (d >= len) break;
        int s = d;
        if (s > pos && (t[s - 1] == '+' || t[s - 1] == '-')) --s;
        int e = d;
        while (e < len && number_char(t[e])) ++e;
        bool follows = count > 0 && s == prev;
        if (!follows && !may_start(t, s)) {
            pos = e; // passed over, e.g. an exponent or a number after a letter
            continue;
        }
        // The blanks before it back to the previous number but the first,
        // the blanks after it but the last.
        int a = s;
        while (a > prev && is_blank(t[a - 1])) --a;
        if (a < s && is_blank(t[a])) ++a;
        int b = e;
        while (b < len && is_blank(t[b])) ++b;
        if (b > e) --b;
        starts[count] = a;
        ends[count] = b;
        ++count;
        prev = pos = b;
    }
    return count;
}

int Make_Number_Template(const char* text, const int* starts, const int* ends, int n, char* buffer,
                         int size) {
    if (!text || !buffer || size <= 0 || n < 0 || (n > 0 && (!starts || !ends))) return -1;
    const int len = int(std::strlen(text));
    int out = 0, at = 0;
    // As much of the piece as fits; false when not all of it did.
    auto put = [&](const char* p, int k) {
        if (k <= 0) return true;
        const int take = k < size - 1 - out ? k : size - 1 - out;
        std::memcpy(buffer + out, p, std::size_t(take));
        out += take;
        return take == k;
    };
    bool fits = true;
    for (int i = 0; i < n && fits; ++i) {
        int s = starts[i] < at ? at : starts[i], e = ends[i] > len ? len : ends[i];
        fits = put(text + at, s - at) && put("###", 3);
        at = e > s ? e : s;
    }
    if (fits) fits = put(text + at, len - at);
    buffer[out] = 0;
    return fits ? n : -1;
}

int Write_Number_Template(FILE* stream, const char* text) {
    if (!stream || !text) return 0;
    int starts[100], ends[100];
    int n = Find_Numbers(text, starts, ends, 100);
    char buffer[500];
    Make_Number_Template(text, starts, ends, n, buffer, sizeof buffer);
    std::fputs(buffer, stream);
    return 1;
}

int Find_Number_Placeholder(const char* translated, int* out_length, const char* source,
                            int* start, int* end) {
    if (out_length) *out_length = 0;
    if (!translated) return -1;
    const char* hit = std::strstr(translated, "###");
    if (!hit) return -1;
    int pos = int(hit - translated), length = 3;
    while (pos > 0 && translated[pos - 1] == '~') {
        --pos, ++length;
        if (source && start && end && *start < *end && source[*start] == ' ') ++*start;
    }
    for (const char* p = hit + 3; *p == '~'; ++p) {
        ++length;
        if (source && start && end && *end > *start && source[*end - 1] == ' ') --*end;
    }
    if (out_length) *out_length = length;
    return pos;
}
