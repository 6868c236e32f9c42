// Integer expressions of the shell (conditions of if and while, @ and
// eval) with file tests and string comparison, and the pattern matcher of
// strcmp and case labels. The evaluator reads variables itself, so a loop's
// condition is evaluated afresh on every pass.
#include "shellint.h"

#include "qveenv.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {
struct EXPR {
    const char* start;  // for the error display
    const char* p;      // cursor
};

// Values are 32-bit and wrap around as the machine words of the stored
// scripts did; the arithmetic is done unsigned so that an overflow is no
// undefined behaviour.
int32_t wrap(int64_t v)
{
    return int32_t(uint32_t(uint64_t(v)));
}

// Decimal digits as a 32-bit value: digits beyond the word's range wrap
// around as the arithmetic does.
int32_t wrap_digits(const char* p, const char** end)
{
    uint32_t n = 0;
    while (*p >= '0' && *p <= '9') n = n * 10u + uint32_t(*p++ - '0');
    if (end) *end = p;
    return int32_t(n);
}

void skip(EXPR& e)
{
    while (*e.p == ' ' || *e.p == '"') ++e.p;
}

void show_error(const EXPR& e, const char* message)
{
    std::fflush(stderr);
    std::string text = e.start;
    text += '\n';
    text.append(size_t(e.p - e.start), '_');
    text += "^ ";
    text += message;
    text += '\n';
    Shell_Puts(stdout, text.c_str());
    std::fflush(stdout);
}

bool starts_with(const char* p, const char* word)
{
    return std::strncmp(p, word, std::strlen(word)) == 0;
}

int32_t logical(EXPR& e);

// An argument of a function: "$name" is the variable's value (the text
// itself when there is none).
std::string function_arg(std::string text)
{
    size_t a = text.find_first_not_of(' ');
    size_t b = text.find_last_not_of(' ');
    text = a == std::string::npos ? std::string() : text.substr(a, b - a + 1);
    if (!text.empty() && text[0] == '$') {
        const char* v = Shell_Get_Var(text.c_str() + 1);
        if (v) return v;
    }
    return text;
}

int32_t function(EXPR& e, const char* name)
{
    e.p += std::strlen(name);
    const char* open = std::strchr(e.p, '(');
    if (!open) {
        char m[40];
        std::snprintf(m, sizeof m, "missing %c in expression", '(');
        show_error(e, m);
        e.p += std::strlen(e.p);
        return 0;
    }
    e.p = open + 1;
    bool two = std::strcmp(name, "strcmp") == 0;
    std::string first, second;
    if (two) {
        const char* comma = std::strchr(e.p, ',');
        if (!comma) {
            show_error(e, "missing , in expression");
            e.p += std::strlen(e.p);
            return 0;
        }
        first.assign(e.p, size_t(comma - e.p));
        e.p = comma + 1;
    }
    const char* close = std::strchr(e.p, ')');
    if (!close) {
        show_error(e, "missing ) in expression");
        e.p += std::strlen(e.p);
        return 0;
    }
    second.assign(e.p, size_t(close - e.p));
    e.p = close + 1;
    if (two) return Shell_Match(function_arg(first).c_str(), function_arg(second).c_str());
    std::string path = function_arg(second);
    std::string sys = Shell_System_Abs(path.c_str());
    if (!QVEPathExist(sys.c_str())) return 0;
    if (name[0] == 'e') return 1;
    return Shell_Is_Directory(path.c_str()) ? 0 : 1;
}

int32_t factor(EXPR& e)
{
    skip(e);
    char sign = 0;
    while (*e.p == '-' || *e.p == '!') {
        // A '!' takes the place of a sign before it; two '-' cancel.
        if (*e.p == '-' && sign == '-')
            sign = 0;
        else
            sign = *e.p;
        ++e.p;
        skip(e);
    }
    int32_t v;
    if (*e.p == '(') {
        ++e.p;
        v = logical(e);
        skip(e);
        if (*e.p == ')')
            ++e.p;
        else
            show_error(e, "Mis-matched parenthesis");
    } else if (starts_with(e.p, "exists")) {
        v = function(e, "exists");
    } else if (starts_with(e.p, "isfile")) {
        v = function(e, "isfile");
    } else if (starts_with(e.p, "strcmp")) {
        v = function(e, "strcmp");
    } else if (*e.p >= '0' && *e.p <= '9') {
        v = wrap_digits(e.p, &e.p);
    } else {
        if (*e.p == '$' || *e.p == '%') ++e.p;
        const char* end = Shell_Name_End(e.p, nullptr);
        v = 0;
        if (end != e.p) {
            const char* value = Shell_Get_Var(e.p);
            if (value && ((*value >= '0' && *value <= '9') || *value == '-'))
                v = *value == '-' ? wrap(-int64_t(wrap_digits(value + 1, nullptr))) : wrap_digits(value, nullptr);
            else if (value && *value)
                v = 1;
            e.p = end;
            if (Shell_Modchar && static_cast<unsigned char>(*e.p) == Shell_Modchar && e.p[1]) e.p += 2;
        }
    }
    if (sign == '-') v = wrap(-int64_t(v));
    if (sign == '!') v = v == 0 ? 1 : 0;
    return v;
}

// '*', '/' and '%' bind to the right: the right operand is the whole rest
// of the chain (8/2*2 is 2), as the stored scripts expect.
int32_t term(EXPR& e)
{
    int32_t left = factor(e);
    skip(e);
    char op = *e.p;
    if (op != '*' && op != '/' && op != '%') return left;
    ++e.p;
    int32_t right = term(e);
    if (op == '*') return wrap(int64_t(left) * right);
    if (right == 0) {
        show_error(e, "Divide by 0");
        return left;
    }
    // INT_MIN / -1 does not fit: it wraps like the other results.
    if (op == '/') return wrap(int64_t(left) / right);
    return wrap(int64_t(left) % right);
}

int32_t sum(EXPR& e)
{
    int32_t v = term(e);
    for (;;) {
        skip(e);
        if (*e.p == '+') {
            ++e.p;
            v = wrap(int64_t(v) + term(e));
        } else if (*e.p == '-') {
            ++e.p;
            v = wrap(int64_t(v) - term(e));
        } else {
            return v;
        }
    }
}

int32_t relation(EXPR& e)
{
    int32_t v = sum(e);
    for (;;) {
        skip(e);
        const char* p = e.p;
        int op;
        if (p[0] == '<' && p[1] == '=') op = 1;
        else if (p[0] == '>' && p[1] == '=') op = 2;
        else if (p[0] == '=' && p[1] == '=') op = 3;
        else if (p[0] == '!' && p[1] == '=') op = 4;
        else if (p[0] == '<') op = 5;
        else if (p[0] == '>') op = 6;
        else return v;
        e.p += op <= 4 ? 2 : 1;
        int32_t r = sum(e);
        switch (op) {
        case 1: v = v <= r; break;
        case 2: v = v >= r; break;
        case 3: v = v == r; break;
        case 4: v = v != r; break;
        case 5: v = v < r; break;
        default: v = v > r; break;
        }
    }
}

int32_t logical(EXPR& e)
{
    int32_t v = relation(e);
    for (;;) {
        skip(e);
        if (e.p[0] == '&' && e.p[1] == '&') {
            e.p += 2;
            int32_t r = relation(e);   // both sides are always evaluated
            v = (v != 0 && r != 0);
        } else if (e.p[0] == '|' && e.p[1] == '|') {
            e.p += 2;
            int32_t r = relation(e);
            v = (v != 0 || r != 0);
        } else {
            return v;
        }
    }
}
} // namespace

int Shell_Eval_Expr(const char* text)
{
    if (!text || !*text) return 0;
    EXPR e{text, text};
    int32_t v = logical(e);
    skip(e);
    char c = *e.p;
    if (c && c != ')' && !std::strchr("&|<>=!%*/(", c) && !starts_with(e.p, "exists") &&
        !starts_with(e.p, "isfile") && !starts_with(e.p, "strcmp")) {
        show_error(e, "Illegal symbol in expression");
        Shell_Printf(stdout, "<%c>\n", c);
        std::fflush(stdout);
    }
    return v;
}

int Shell_Match(const char* a, const char* b)
{
    for (;;) {
        while (*a == ' ') ++a;
        while (*b == ' ') ++b;
        if (*a == '*' || *b == '*') {
            // The star's text jumps: the other one goes to the last place of
            // the character after the star (or to its end).
            const char*& star = *a == '*' ? a : b;
            const char*& other = *a == '*' ? b : a;
            while (*star == '*' || *star == ' ') ++star;
            const char* at = *star ? std::strrchr(other, *star) : nullptr;
            other = at ? at : other + std::strlen(other);
            continue;
        }
        if (*a == '?' || *b == '?') {
            const char*& q = *a == '?' ? a : b;
            const char*& other = *a == '?' ? b : a;
            ++q;
            if (*other) ++other;
            continue;
        }
        if (*a != *b) return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
        if (!*a) return 0;
        ++a;
        ++b;
    }
}

int Shell_Is_Directory(const char* path)
{
    if (!path) return 0;
    std::string native = Shell_Native(path);
    struct stat st;
    if (::stat(native.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 1 : 0;
    std::string p = path;
    if (p.size() >= 2 && p[1] == ':' && ((p[0] | 32) >= 'a' && (p[0] | 32) <= 'z')) p.erase(0, 2);
    return p.empty() || p == "." || p == ".." || p == "/" || p == "\\";
}
