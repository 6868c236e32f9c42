// Number formats for labels and axes, tick steps, tensor and polar values,
// and PrintMessage, the short way in which programs report errors.
#include "qvenumber.h"
#include "qvegraf.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "screen_int.h"

#include "plat/dialog.h"
#include "plat/text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

NUMBER_FORMAT g_shared = {0x02, 0, "%g"};
char g_texts[20][NUMBER_TEXT_SIZE];
int g_turn = 0;
int g_message_mode = 0;

// Appends to the format text; the 22 bytes are never overrun (a format that
// would not fit is cut, which only a width of more than 12 digits can cause).
void append(char* format, const char* piece) {
    size_t used = std::strlen(format);
    std::snprintf(format + used, sizeof NUMBER_FORMAT::format - used, "%s", piece);
}

// log10 truncated towards zero, as the format choice counts digits. An
// infinite or undefined value counts as 0 (printf shows it as "inf", "nan").
int magnitude(double v) { return v == 0 || !std::isfinite(v) ? 0 : int(std::log10(v) + 0.000001); }

// log10 truncated towards zero (0 for an infinite value).
int whole_log(double v) { return std::isfinite(v) ? int(std::log10(v)) : 0; }

// Removes the last run of "0" that reaches the end of the fraction digits;
// whatever follows the digits (the exponent part) moves up. With
// `point_too` a "." directly before the run goes as well.
void trim_zeros(char* text, bool point_too) {
    char* dot = std::strchr(text, '.');
    if (!dot) return;
    char* end = dot + 1;
    while (std::isdigit(static_cast<unsigned char>(*end))) ++end;
    char* run = end;
    while (run > dot + 1 && run[-1] == '0') --run;
    if (run == end) return;
    if (point_too && run == dot + 1) run = dot;
    std::memmove(run, end, std::strlen(end) + 1);
}

} // namespace

NUMBER_FORMAT* numberFormat(double a, double b, int flags, int W, int D, int P,
                            NUMBER_FORMAT* record) {
    NUMBER_FORMAT* r = record ? record : &g_shared;
    char* fmt = r->format;
    char piece[32];
    r->min_exponent = 0;

    const int m = magnitude(std::max(std::fabs(a), std::fabs(b)));
    std::strcpy(fmt, "%");
    int e = 0; // characters given back to the printed width
    if (!(flags & NUMBER_NO_POINT)) {
        append(fmt, "#");
        --W;
        e = 1;
    }
    bool sign_kept = false;
    if (!(flags & NUMBER_NO_SIGN) && a < 0 && !(b > 0 && whole_log(-a) < whole_log(b))) {
        append(fmt, " ");
        --W;
        ++e;
        sign_kept = true;
    }
    const size_t prefix = std::strlen(fmt);

    if (!(flags & NUMBER_EXPONENT)) {
        int i, L, ef = e;
        bool limited;
        if (m < 0) {
            --W; // the leading zero, for the exponent format too
            ef = e + 1;
            i = 0;
            limited = D > 0;
            L = limited ? D - m - 1 : D;
        } else {
            i = m;
            L = D;
            limited = false;
        }
        int d, t;
        bool as_limited = (flags & NUMBER_DIGIT_LIMIT) != 0;
        if (!as_limited) {
            t = i + P;
            int rest = P;
            if (t > W) {
                t = W;
                rest = W - i;
            }
            if (rest < 0) {
                as_limited = true;
            } else if (limited) {
                d = std::max(rest, L);
                t = i + d;
            } else {
                d = rest;
            }
        }
        if (as_limited) {
            d = limited ? L : 0;
            t = limited ? i + L : i;
        }
        if (t < L) {
            d = L - i;
            t = L;
        }
        // Under the digit limit the decimals are an upper bound only.
        if ((flags & NUMBER_DIGIT_LIMIT) && P < d) {
            d = P < 0 ? 0 : P;
            t = i + d;
        }
        if (t <= W) {
            if (flags & NUMBER_NO_WIDTH)
                std::snprintf(piece, sizeof piece, ".%df", d);
            else
                std::snprintf(piece, sizeof piece, "%d.%df", W + ef, d);
            append(fmt, piece);
            r->flags = int16_t(((flags & ~NUMBER_EXPONENT) | 0x02) & 0xFFFF);
            return r;
        }
    }

    // Exponent format: the mantissa, then the exponent's digits printed apart.
    fmt[prefix] = '\0';
    r->flags = int16_t(((flags & ~0x02) | NUMBER_EXPONENT) & 0xFFFF);
    const int n = std::max({P + 1, D, 1});
    const char* exp_sign;
    int k, q;
    if (m < 0) {
        exp_sign = "-";
        if (m >= -9) k = 1, q = 3, r->min_exponent = -9;
        else if (m >= -99) k = 2, q = 4, r->min_exponent = -99;
        else k = 3, q = 5, r->min_exponent = -999;
    } else {
        exp_sign = (flags & NUMBER_EXP_PLUS) ? "+" : "";
        k = m < 10 ? 1 : m < 100 ? 2 : 3;
        q = *exp_sign ? k + 2 : k + 1;
    }
    if (!sign_kept && a < 0) {
        append(fmt, " ");
        ++e;
    }
    const int f = std::max(W - q, 1);
    int g, v;
    if (f >= n) {
        g = n;
        v = f;
    } else if (flags & NUMBER_SHRINK) {
        g = v = f;
    } else {
        g = v = n;
    }
    if (flags & NUMBER_NO_WIDTH)
        std::snprintf(piece, sizeof piece, ".%dfE%s%%%d.%dd", g - 1, exp_sign, k, k);
    else
        std::snprintf(piece, sizeof piece, "%d.%dfE%s%%%d.%dd", v + e, g - 1, exp_sign, k, k);
    append(fmt, piece);
    return r;
}

char* formatNumberFormat(const NUMBER_FORMAT* record, double value, char* buffer) {
    if (!buffer) {
        buffer = g_texts[g_turn];
        g_turn = (g_turn + 1) % 20;
    }
    // The format comes from numberFormat; a value far outside the range it
    // was made for is cut to the buffer.
    if (record->flags & NUMBER_EXPONENT) {
        int x = 0;
        if (value != 0 && std::isfinite(value)) {
            float s = float(std::log10(std::fabs(value)) + 0.000001);
            x = s >= 0 ? int(s) : int(s - 1);
        }
        if (x < record->min_exponent) x = record->min_exponent;
        double mantissa = double(float(value * std::pow(10.0, -x)));
        std::snprintf(buffer, NUMBER_TEXT_SIZE, record->format, mantissa, std::abs(x));
    } else {
        std::snprintf(buffer, NUMBER_TEXT_SIZE, record->format, double(float(value)));
    }
    if (record->flags & NUMBER_TRIM_ZEROS) trim_zeros(buffer, record->flags & NUMBER_NO_POINT);
    return buffer;
}

char* formatNumber(double value, int flags, int W, int D, int P, char* buffer) {
    numberFormat(value, value, flags, W, D, P, nullptr);
    return formatNumberFormat(&g_shared, value, buffer);
}

double calcNumberStep(double a, double b, int n) {
    if (a == b) return 1;
    double lo = std::min(a, b), hi = std::max(a, b);
    double f = std::max(std::fabs(lo), std::fabs(hi));
    if (!std::isfinite(f) || !std::isfinite(hi - lo)) return a > b ? -1 : 1;
    int k = int(f * (n + 0.5) / (hi - lo));
    if (k > 0) f /= k;
    int p = 0;
    while (f >= 10) f *= 0.1, ++p;
    while (f < 1) f *= 10, --p;
    double step = f > 6 ? 10 : f > 2.75 ? 5 : f > 2.1 ? 2.5 : f > 1.1 ? 2 : 1;
    for (; p > 0; --p) step *= 10;
    for (; p < 0; ++p) step *= 0.1;
    return a > b ? -step : step;
}

void calcEigenValues(double a, double b, double s, double* first, double* second, double* angle) {
    double r = std::sqrt((a - b) * (a - b) + 4 * s * s);
    if (first) *first = (a + b + r) / 2;
    if (second) *second = (a + b - r) / 2;
    if (angle) *angle = (a - b == 0 && s == 0) ? 0 : std::atan2(2 * s, a - b) * 28.64788975654116;
}

void calcPolarValues(double x, double y, double* length, double* angle) {
    if (length) *length = std::sqrt(x * x + y * y);
    if (angle) *angle = (x == 0 && y == 0) ? 0 : std::atan2(y, x) * 57.29577951308232;
}

int StringIsSpace(const char* text) {
    if (!text) return 1;
    for (; *text; ++text)
        if (!std::isspace(static_cast<unsigned char>(*text))) return 0;
    return 1;
}

// ---- Messages ----------------------------------------------------------------

const unsigned char QVE_CP850_TO_CP1252[256] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0xA4,
    0x10, 0x11, 0x12, 0x13, 0xB6, 0xA7, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F,
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F,
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xF8, 0xA3, 0xD8, 0xD7, 0x83,
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA, 0xBF, 0xAE, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,
    0x5F, 0x5F, 0x5F, 0xA6, 0xA6, 0xC1, 0xC2, 0xC0, 0xA9, 0xA6, 0xA6, 0x2B, 0x2B, 0xA2, 0xA5, 0x2B,
    0x2B, 0x2D, 0x2D, 0x2B, 0x2D, 0x2B, 0xE3, 0xC3, 0x2B, 0x2B, 0x2D, 0x2D, 0xA6, 0x2D, 0x2B, 0xA4,
    0xF0, 0xD0, 0xCA, 0xCB, 0xC8, 0x69, 0xCD, 0xCE, 0xCF, 0x2B, 0x2B, 0x5F, 0x5F, 0xA6, 0xCC, 0xB7,
    0xD3, 0xDF, 0xD4, 0xD2, 0xF5, 0xD5, 0xB5, 0xFE, 0xDE, 0xDA, 0xDB, 0xD9, 0xFD, 0xDD, 0xAF, 0xB4,
    0xAD, 0xB1, 0x5F, 0xBE, 0xB6, 0xA7, 0xF7, 0xB8, 0xB0, 0xA8, 0xB7, 0xB9, 0xB3, 0xB2, 0x5F, 0x20,
};

int SetPrintMessageMode(int mode) {
    int old = g_message_mode;
    g_message_mode = mode;
    return old;
}

int GetPrintMessageMode() { return g_message_mode; }

namespace {

// The text without the in-line escapes of print-list lines: 0xCE with one
// further byte, or 0xCE "{" up to the next "}". A line break inside the
// braces ends the escape and stays; the end of the text ends any escape.
std::string without_escapes(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (static_cast<unsigned char>(*p) != 0xCE) {
            out += *p;
            continue;
        }
        if (!p[1]) break;
        ++p;
        if (*p != '{') continue;
        while (p[1] && p[1] != '}' && p[1] != '\n') ++p;
        if (p[1] == '}') ++p;
    }
    return out;
}

void show_in_box(const char* text) {
    std::string shown = without_escapes(text);
    for (char& c : shown) c = char(QVE_CP850_TO_CP1252[static_cast<unsigned char>(c)]);
    // The platform's box takes code page 850: the table's characters are
    // turned back, so umlauts stay and box drawing shows as + - ¦ _.
    shown = plat_cp1252_to_cp850(shown);
    plat_message_box(nullptr, "QVE-Meldung", shown.c_str(), PLAT_MB_OK, PLAT_MB_ICON_WARNING);
}

} // namespace

void PrintMessage(const char* format, ...) {
    if (!format) return;
    char text[1004];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n <= 0) return;
    // Without a frame there is no screen for the sheet (a reader in a tool
    // or a test): the box keeps the message (on stderr when headless)
    // instead of a sheet waiting for ever for input that cannot come.
    if (g_message_mode == 1 || !PXScreen.win) {
        show_in_box(text);
        return;
    }
    // The message sheet, over the whole screen, one message line per line
    // of the text.
    int view[4];
    pxQVwp(&view[0], &view[1], &view[2], &view[3]);
    pxView(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    Init_Message();
    for (char* line = text;;) {
        char* end = std::strchr(line, '\n');
        if (end) *end = 0;
        Fill_Message(line);
        if (!end) break;
        line = end + 1;
    }
    QVE_MESSAGE rec;
    InitQVEMessage(&rec);
    GetQVEMessage(QVE_LEFT_UP, &rec);
    Draw_Message();
    pxView(view[0], view[1], view[2], view[3]);
}
