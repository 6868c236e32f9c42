// Numbers of the lists without fscanf's machinery on the plain forms. The
// characters read are kept; when a number is not of a plain form they all
// go back into the stream (the C library takes back any number of them)
// and fscanf reads it, as it always did.
#include "scan.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <langinfo.h>

namespace {

enum { SCAN_TOKEN_MAX = 40 };

bool scan_digit(int c) { return c >= '0' && c <= '9'; }

// isspace, without its call for the characters of every list.
bool scan_space(int c) {
    if (c == ' ' || c == '\n') return true;
    if (c > ' ' && c < 0x80) return false;
    return c != EOF && std::isspace(c);
}

// Puts back the character that ended a token and the token itself.
void scan_put_back(FILE* f, int end, const char* token, int n) {
    if (end != EOF) std::ungetc(end, f);
    while (n > 0) std::ungetc(static_cast<unsigned char>(token[--n]), f);
}

int scan_skip_space(FILE* f) {
    int c;
    do c = getc_unlocked(f);
    while (scan_space(c));
    return c;
}

// The stream stays locked for a whole number, as fscanf keeps it, so
// that each character costs no lock of its own.
struct Scan_Lock {
    FILE* f;
    explicit Scan_Lock(FILE* s) : f(s) { flockfile(f); }
    ~Scan_Lock() { funlockfile(f); }
    Scan_Lock(const Scan_Lock&) = delete;
    Scan_Lock& operator=(const Scan_Lock&) = delete;
};

// Powers of ten that a float holds exactly.
const float scan_powers[11] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

} // namespace

bool Kvl_Scan_Float(FILE* f, float* v) {
    const Scan_Lock lock(f);
    int c = scan_skip_space(f);
    if (c == EOF) return false;
    char token[SCAN_TOKEN_MAX + 1];
    int n = 0;
    bool negative = false, digits = false, point = false, exact = true;
    std::uint64_t mantissa = 0;
    int exponent = 0;
    // Every character read goes into the token; a token too long for it
    // is no plain number and goes to fscanf.
    auto take = [&](void) -> bool {
        if (n == SCAN_TOKEN_MAX) return false;
        token[n++] = char(c);
        c = getc_unlocked(f);
        return true;
    };
    auto digit = [&](bool fraction) {
        if (mantissa < 100000000000000000ull) {
            mantissa = mantissa * 10 + unsigned(c - '0');
            if (fraction) --exponent;
        } else {
            exact = false;
        }
        digits = true;
    };
    bool plain = true;
    if (c == '+' || c == '-') {
        negative = c == '-';
        plain = take();
    }
    while (plain && scan_digit(c)) {
        digit(false);
        plain = take();
    }
    if (plain && c == '.') {
        point = true;
        plain = take();
        while (plain && scan_digit(c)) {
            digit(true);
            plain = take();
        }
    }
    plain = plain && digits;
    if (plain && (c == 'e' || c == 'E')) {
        plain = take();
        bool below = false;
        if (plain && (c == '+' || c == '-')) {
            below = c == '-';
            plain = take();
        }
        int e = 0;
        bool any = false;
        while (plain && scan_digit(c)) {
            if (e < 100000) e = e * 10 + (c - '0');
            any = true;
            plain = take();
        }
        plain = plain && any;
        exponent += below ? -e : e;
    }
    // The number must end at white space or the end of the stream, and its
    // point must be the one the locale reads.
    plain = plain && (c == EOF || scan_space(c));
    if (plain && point) {
        const char* radix = nl_langinfo(RADIXCHAR);
        plain = radix[0] == '.' && radix[1] == 0;
    }
    if (plain) {
        float value;
        if (exact && mantissa <= (1u << 24) && exponent >= -10 && exponent <= 10) {
            // Both exact, so one rounding: the value strtof gives.
            value = exponent < 0 ? float(mantissa) / scan_powers[-exponent] : float(mantissa) * scan_powers[exponent];
        } else {
            // The digits without their sign, which is given below.
            token[n] = 0;
            const char* digits_from = token + (token[0] == '+' || token[0] == '-' ? 1 : 0);
            char* end = nullptr;
            value = std::strtof(digits_from, &end);
            plain = end == token + n;
        }
        if (plain) {
            if (c != EOF) std::ungetc(c, f);
            *v = negative ? -value : value;
            return true;
        }
    }
    scan_put_back(f, c, token, n);
    return std::fscanf(f, " %f", v) == 1;
}

bool Kvl_Scan_Int(FILE* f, int* v) {
    const Scan_Lock lock(f);
    int c = scan_skip_space(f);
    if (c == EOF) return false;
    char token[12];
    int n = 0;
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        token[n++] = char(c);
        c = getc_unlocked(f);
    }
    int value = 0, count = 0;
    // Nine digits cannot overflow; longer numbers are fscanf's.
    while (scan_digit(c) && count < 9) {
        value = value * 10 + (c - '0');
        token[n++] = char(c);
        ++count;
        c = getc_unlocked(f);
    }
    if (count == 0 || scan_digit(c)) {
        scan_put_back(f, c, token, n);
        return std::fscanf(f, " %d", v) == 1;
    }
    if (c != EOF) std::ungetc(c, f);
    *v = negative ? -value : value;
    return true;
}

bool Kvl_Scan_Skip_Line(FILE* f) {
    const Scan_Lock lock(f);
    int c = getc_unlocked(f);
    if (c == EOF) return false;
    while (c != '\n' && c != EOF) c = getc_unlocked(f);
    if (c == '\n') std::ungetc(c, f);
    return true;
}
