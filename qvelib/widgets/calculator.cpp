// The pocket calculator: the calculator program of the desk when the
// desk's shared block exists, else a sheet of 40 buttons with a display of
// 14 characters, four memories, degrees or radians and an evaluator that
// multiplies and divides before it adds and subtracts.
#include "qvecalc.h"
#include "calc_int.h"

#include "qveframe.h"
#include "qvefont.h"
#include "qvekeys.h"
#include "qvemouse.h"
#include "qveproc.h"
#include "qvepx.h"
#include "qvescreen.h"
#include "qvesheet.h"

#include "plat/env.h"
#include "plat/events.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

// Runs a calculator on the screen, or hands over to a separate calculator program when the shared
// block is there. On the sheet a mouse click or a key becomes a button code, press shows the
// button going down and act changes the Calc state, from which draw_display makes the text.
// CALC_MEM carries the number from one run to the next, while the four memories and the angle mode
// stay in globals. Calculator_Run_Keys drives the same key_code and act without drawing, so a
// change to the evaluator shows in both.
double CALC_MEM = 0.0;

namespace {

constexpr int k_width = 170, k_height = 269;
constexpr double k_pi = 3.141592653589793;

char k_store_text[] = "Zahlenablage";
// The menu offered by a right click while typing in the display, until Set_Calculator_Menue puts
// another in its place.
QVE_MENUE_ITEM g_store_item[1] = {{k_store_text, 1, nullptr, 0, nullptr, Get_Number_from_Storage}};
QVE_MENUE g_store_menu = {1, {0, 0, 0, 0}, g_store_item};

struct Settings {
    int left = 300, top = 50;
    // The screen area that the sheet must stay inside together with its shadow, as x0, y0, x1, y1.
    int base[4] = {0, 0, 639, 479};
    // face, edge A, edge B, label up, label down and display text, face up,
    // face down and display, display while typed
    int colours[8] = {1, 4, 3, 5, 5, 7, 7, 0};
    // Width and height of the shadow, its colour and its fill pattern.
    int shadow[4] = {9, 9, 0, 28};
    QVE_MENUE* menu = &g_store_menu;
    int call_always = 0;
} g_set;

double g_memory[4] = {0, 0, 0, 0};
// 0 reckons in radians and shows BOG, 1 in degrees and shows GRD. Like the memories it outlives
// the sheet.
int g_degree = 0;

// Button codes: row * 4 + column; the two wide buttons of the plain mode.
enum { B_CLR = 36, B_TAKE = 37, B_GIVE = 38, B_END = 39, B_WIDE_CLR = 40, B_ENDE = 41 };
// The codes start at 1 so that act can keep them negated in one table with the digits.
enum { OP_MUL = 1, OP_DIV = 2, OP_ADD = 3, OP_SUB = 4, OP_EQ = 5 };

// The index is the button code, so the rows here are the rows on the sheet.
const unsigned char k_labels[40][3] = {
    {'x', 0x1A, 'A'}, {'x', 0x1A, 'B'}, {'x', 0x1A, 'C'}, {'x', 0x1A, 'D'},
    {'A', 0x1A, 'x'}, {'B', 0x1A, 'x'}, {'C', 0x1A, 'x'}, {'D', 0x1A, 'x'},
    {'g', 'r', 'd'},  {' ', 0xE3, ' '}, {' ', 'E', ' '},  {'e', 0x18, 'x'},
    {'a', 'r', 'c'},  {'s', 'i', 'n'},  {'c', 'o', 's'},  {'t', 'a', 'n'},
    {'x', 0xFD, ' '}, {0xFB, 'x', ' '}, {'1', '/', 'x'},  {' ', 0xF1, ' '},
    {' ', '7', ' '},  {' ', '8', ' '},  {' ', '9', ' '},  {' ', '*', ' '},
    {' ', '4', ' '},  {' ', '5', ' '},  {' ', '6', ' '},  {' ', 0xF6, ' '},
    {' ', '1', ' '},  {' ', '2', ' '},  {' ', '3', ' '},  {' ', '+', ' '},
    {' ', '0', ' '},  {' ', '.', ' '},  {' ', '=', ' '},  {' ', '-', ' '},
    {'C', 'L', 'R'},  {' ', 0x18, ' '}, {' ', 0x19, ' '}, {'E', 'N', 'D'},
};
// Font 0 is code page 850 here, where 0xE3 and 0xFB are letters: pi and the
// root sign are drawn from masks of their own (8 x 12, one byte per row).
const unsigned char k_pi_mask[12] = {0, 0, 0, 0xFE, 0x6C, 0x6C, 0x6C, 0x6C, 0x6C, 0x6E, 0, 0};
const unsigned char k_root_mask[12] = {0x0F, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C,
                                       0xEC, 0x6C, 0x3C, 0x1C, 0x0C, 0};

// State of one calculator run. The number is kept as magnitude and sign.
struct Calc {
    double mag = 0;
    int sign = 1;
    // The number shown is finished: the next digit starts a new one instead of being appended.
    bool new_number = true;
    // -2 marks a result, shown without trailing zeros; -1 a number typed without a point; 0 or
    // more counts the digits typed after the point.
    int decimals = -2;
    // Place value of the last decimal typed, 0.01 after two of them.
    double scale = 1;
    bool exp_entry = false;
    int exponent = 0, exp_digits = 0;
    bool arc = false, error = false;
    // Each entry holds a value and the operator pressed after it. Three places are enough, because
    // operate never leaves more than two filled.
    struct {
        double v;
        int op;
    } stack[3];
    int depth = 0;
    bool extern_mode = false;
    bool done = false;
    bool confined = false; // holds a level of the mouse's restriction stack
    int l = 0, t = 0;      // top-left corner
};

double value(const Calc& c) { return c.sign * c.mag; }

void set_number(Calc& c, double v) {
    c.mag = std::fabs(v);
    c.sign = v < 0 ? -1 : 1;
}

void show_result(Calc& c, double v) {
    set_number(c, v);
    c.decimals = -2;
    c.new_number = true;
}

// Zero is allowed although it lies below the lower limit.
bool out_of_range(double m) { return m != 0 && (m > 1e30 || m < 1e-30); }

// ---- the display text ---------------------------------------------------------------------

std::string display_text(const Calc& c) {
    if (c.error) return "  F e h l e r ";
    char buf[64];
    double v = value(c);
    // The cast cuts towards zero, so 0.00005 (log -4.3) gives -4 and is written out, while
    // 0.000005 (log -5.3) gives -5 and takes the exponent form.
    int lg = c.mag > 0 ? int(std::log10(c.mag)) : 0;
    if (c.exp_entry || (c.mag > 0 && (lg < -4 || lg > 13))) {
        std::snprintf(buf, sizeof buf, "%14.7E", v);
        return std::string(buf).substr(0, 14);
    }
    // The wide field puts blanks before the number, and these later fill the display on the left.
    // From here on, end is the index of the last character to show.
    std::snprintf(buf, sizeof buf, "%44.22f", v);
    std::string s = buf;
    size_t begin = s.find_first_not_of(' ');
    size_t point = s.find('.');
    size_t end = std::min(begin + 13, s.size() - 1);
    if (c.decimals == -2) {
        // Zeros are dropped only behind the point, and the point itself stays: a result of 5 shows
        // as "5.", while a typed 5 shows without it.
        if (point < end)
            while (end > point && s[end] == '0')
                --end;
    } else if (c.decimals == -1) {
        end = point - 1;
    } else {
        end = point + size_t(c.decimals);
    }
    // The 14 characters ending at end are taken, which sets the number flush right.
    size_t from = end >= 13 ? end - 13 : 0;
    return s.substr(from, 14);
}

// ---- drawing ----------------------------------------------------------------------------------

int advance() { return RFONT_WIDTH + RFONT_SPACE; }

void rect(int colour, int x0, int y0, int x1, int y1) {
    pxFgc(colour);
    pxRect(x0, y0, x1, y1);
}

void line(int colour, int x0, int y0, int x1, int y1) {
    pxFgc(colour);
    pxLine(x0, y0, x1, y1);
}

// Text in font 0 with the two mask glyphs.
void text(int x, int y, const unsigned char* t, int n, int colour) {
    pxFgc(colour);
    for (int i = 0; i < n; ++i) {
        int cx = x + i * advance();
        if (t[i] == 0xE3 || t[i] == 0xFB) {
            int xs[4], ys[4], ex, ey;
            // The masks know no base line, so the top edge measured for an X tells how far above y
            // they begin.
            pxQTxX("X", 1, &ex, &ey, xs, ys);
            int top = std::min(std::min(ys[0], ys[1]), std::min(ys[2], ys[3]));
            pxMask(cx, y + top, cx + 7, y + top + 11, t[i] == 0xE3 ? k_pi_mask : k_root_mask, 1);
        } else {
            pxText(cx, y, reinterpret_cast<const char*>(t + i), 1);
        }
    }
}

struct Button {
    int x0, y0, x1, y1;
    const unsigned char* label;
    int n;
};

// Place and label of a button. Columns are 40 and rows 22 pixels apart, with base as the lower
// edge: code 27 is column 3 of row 6, so x is l + 128 and base t + 194. A wide button spans two
// columns of row 9. run_sheet finds the button under the mouse with the same spacing, so both must
// change together.
Button button(const Calc& c, int code) {
    static const unsigned char wide_clr[8] = {' ', ' ', 'C', 'L', 'R', ' ', ' ', ' '};
    static const unsigned char wide_end[8] = {' ', ' ', 'E', 'N', 'D', 'E', ' ', ' '};
    int col = code >= B_WIDE_CLR ? (code - B_WIDE_CLR) * 2 : code % 4;
    int row = code >= B_WIDE_CLR ? 9 : code / 4;
    int n = code >= B_WIDE_CLR ? 8 : 3;
    int x = c.l + 8 + 40 * col, base = c.t + 62 + 22 * row;
    int w = n * RFONT_WIDTH + (n - 1) * RFONT_SPACE;
    const unsigned char* label = code == B_WIDE_CLR ? wide_clr : code == B_ENDE ? wide_end : k_labels[code];
    return {x, base - 6 - RFONT_HEIGHT, x + 10 + w, base, label, n};
}

void draw_button(const Calc& c, int code, bool pressed) {
    Button b = button(c, code);
    const int* k = g_set.colours;
    rect(pressed ? k[6] : k[5], b.x0, b.y0, b.x1, b.y1);
    // Light and dark edges change places when pressed, which makes the button look sunk.
    int tl = pressed ? k[1] : k[2], br = pressed ? k[2] : k[1];
    line(tl, b.x0, b.y0, b.x1, b.y0);
    line(tl, b.x0, b.y0, b.x0, b.y1);
    line(br, b.x0, b.y1, b.x1, b.y1);
    line(br, b.x1, b.y0, b.x1, b.y1);
    text(b.x0 + 5, b.y1 - 5, b.label, b.n, pressed ? k[4] : k[3]);
}

// Room for 17 characters: three for the angle mode and 14 for the number.
int display_right() { return 18 + 17 * RFONT_WIDTH + 16 * RFONT_SPACE; }

// Draws the field, the number and the angle mode. If typed is given it must hold at least 14
// characters, and cursor must be below 14, as it indexes the text.
void draw_display(const Calc& c, bool typing = false, int cursor = -1, const char* typed = nullptr) {
    const int* k = g_set.colours;
    int x0 = c.l + 8, y0 = c.t + 19 - RFONT_HEIGHT, x1 = c.l + display_right(), y1 = c.t + 25;
    rect(typing ? k[7] : k[6], x0, y0, x1, y1);
    line(k[1], x0, y0, x1, y0);
    line(k[1], x0, y0, x0, y1);
    line(k[2], x0, y1, x1, y1);
    line(k[2], x1, y0, x1, y1);
    std::string s = typed ? std::string(typed, 14) : display_text(c);
    int tx = c.l + 13 + 3 * RFONT_WIDTH + 2 * RFONT_SPACE, ty = c.t + 20;
    text(tx, ty, reinterpret_cast<const unsigned char*>(s.data()), int(s.size()), k[4]);
    if (cursor >= 0) {
        // The character under the cursor, inverted on a full block.
        unsigned char block = 0xDB;
        text(tx + cursor * advance(), ty, &block, 1, k[4]);
        text(tx + cursor * advance(), ty, reinterpret_cast<const unsigned char*>(&s[size_t(cursor)]), 1,
             typing ? k[7] : k[6]);
    }
    // The angle mode is drawn in another font; font 0 must be current again afterwards, because
    // the text positions are worked out from RFONT_WIDTH and RFONT_SPACE.
    Pop_RFont(2);
    Push_RFont();
    pxFgc(k[4]);
    pxText(c.l + 12, c.t + 15, g_degree ? "GRD" : "BOG", 3);
    Pop_RFont(0);
    Push_RFont();
}

// Paints the sheet's ground, shadow and edges but neither buttons nor display, so these have to be
// drawn or pasted afterwards.
void draw_face(const Calc& c) {
    const int* k = g_set.colours;
    int l = c.l, t = c.t, r = c.l + k_width, b = c.t + k_height;
    rect(k[0], l, t, r, b);
    pxSFA(g_set.shadow[3]);
    rect(g_set.shadow[2], r + 1, t + g_set.shadow[1], r + g_set.shadow[0], b);
    rect(g_set.shadow[2], l + g_set.shadow[0], b + 1, r + g_set.shadow[0], b + g_set.shadow[1]);
    // Back to the plain fill, or the buttons and the display would take on the shadow's pattern.
    pxSFA(0);
    line(k[5], l, t, r, t);
    line(k[5], l, t, l, b);
    line(k[2], l + 1, t + 1, r - 1, t + 1);
    line(k[2], l + 1, t + 1, l + 1, b - 1);
    line(k[1], l, b, r, b);
    line(k[1], r, t, r, b);
    line(k[6], l + 1, b - 1, r - 1, b - 1);
    line(k[6], r - 1, t + 1, r - 1, b - 1);
    line(k[1], l + 2, t + 32, r - 2, t + 32);
    line(k[2], l + 2, t + 33, r - 2, t + 33);
}

void draw_buttons(const Calc& c) {
    for (int i = 0; i < 36; ++i)
        draw_button(c, i, false);
    if (c.extern_mode)
        for (int i = 36; i < 40; ++i)
            draw_button(c, i, false);
    else {
        draw_button(c, B_WIDE_CLR, false);
        draw_button(c, B_ENDE, false);
    }
}

// Returns at once when the left button is already up.
void wait_left_up() {
    QVE_MESSAGE m;
    InitQVEMessage(&m);
    while (M_LEFT)
        GetQVEMessage(QVE_LEFT_UP, &m);
}

// ---- the evaluator --------------------------------------------------------------------------

double combine(Calc& c, double a, int op, double b) {
    switch (op) {
    case OP_MUL: return a * b;
    case OP_DIV:
        // A zero divisor sets the error; the 0 returned only gives the caller a number to carry on
        // with.
        if (b == 0) {
            c.error = true;
            return 0;
        }
        return a / b;
    case OP_ADD: return a + b;
    case OP_SUB: return a - b;
    default: return b;
    }
}

// Takes the number shown together with the operator pressed after it. For 2 + 3 * 4 = the stack
// holds {2,+} and {3,*}, since the product must come first; "=" adds {4,=}, the top two become
// {12,=}, and then 2 + 12 gives 14. An operator pressed straight after another uses the number
// shown again, so 5 + = gives 10.
void operate(Calc& c, int op) {
    c.exp_entry = false;
    c.new_number = true;
    c.stack[c.depth++] = {value(c), op};
    if (c.depth == 1) {
        // A lone "=" has nothing to work out and must not stay behind as a pending operator.
        if (op == OP_EQ) c.depth = 0;
        return;
    }
    // Three entries arise only when an addition or subtraction waits below a product or quotient,
    // so the upper pair is worked out first.
    if (c.depth == 3) {
        double r = combine(c, c.stack[1].v, c.stack[1].op, c.stack[2].v);
        c.stack[1] = {r, c.stack[2].op};
        c.depth = 2;
        show_result(c, r);
    }
    int first = c.stack[0].op;
    bool mul = first == OP_MUL || first == OP_DIV;
    // Only a multiplication or division pressed after a waiting addition or subtraction leaves
    // both entries standing.
    if (mul || op == OP_ADD || op == OP_SUB || op == OP_EQ) {
        double r = combine(c, c.stack[0].v, first, c.stack[1].v);
        c.stack[0] = {r, op};
        c.depth = 1;
        show_result(c, r);
    }
    if (out_of_range(c.mag)) c.error = true;
    if (op == OP_EQ) c.depth = 0;
}

double to_radians(double v) { return g_degree ? v * k_pi / 180 : v; }
double from_radians(double v) { return g_degree ? v * 180 / k_pi : v; }

// Replaces the number shown by a function of it; waiting operators on the stack are not touched.
// On an error the old number remains.
void function(Calc& c, int code) {
    double v = value(c), r = v;
    switch (code) {
    case 9: r = k_pi; break;
    case 16:
        r = c.mag * c.mag;
        if (out_of_range(r)) c.error = true;
        break;
    case 17:
        if (c.sign < 0 && c.mag != 0) c.error = true;
        else r = std::sqrt(c.mag);
        break;
    case 18:
        if (c.mag == 0) c.error = true;
        else r = c.sign / c.mag;
        break;
    case 19: r = -v; break;
    case 11:
        if (v > 70) c.error = true;
        else r = std::exp(v);
        // Needed besides the test above: 69.5 passes the limit of 70, yet its result is about
        // 1.5e30. Very negative arguments are caught here as well.
        if (out_of_range(r)) c.error = true;
        break;
    case 13:
    case 14:
        if (c.arc) {
            if (c.mag > 1) c.error = true;
            else r = from_radians(code == 13 ? std::asin(v) : std::acos(v));
        } else {
            r = code == 13 ? std::sin(to_radians(v)) : std::cos(to_radians(v));
        }
        break;
    case 15:
        if (c.arc) {
            r = from_radians(std::atan(v));
        } else {
            double m = to_radians(c.mag);
            // Counts the quarter turns. Whole half turns are then taken off, because the tangent
            // repeats after each: for 225 degrees q is 2.5, k is 2, and 45 degrees remain with the
            // tangent 1.
            double q = 2 * m / k_pi;
            if (q > 32700) {
                c.error = true;
                break;
            }
            int k = int(q);
            if (k > 0) m -= (k / 2) * k_pi;
            // A quarter turn left over has no tangent.
            if (m == k_pi / 2) {
                c.error = true;
                break;
            }
            // The reduction worked on the magnitude, so the sign comes back in here.
            r = std::tan(m * c.sign);
            if (out_of_range(std::fabs(r))) c.error = true;
        }
        break;
    }
    if (c.error) return;
    show_result(c, r);
}

void digit(Calc& c, int d) {
    if (c.new_number) {
        c.sign = 1;
        c.decimals = -1;
        c.mag = d;
        c.exp_entry = false;
        c.new_number = false;
    } else if (c.exp_entry) {
        // The exponent acts on the number at once, digit by digit. Typing 5, E, 1, 2 gives 50
        // after the 1; the 2 makes the exponent 12, so 50 is divided by 10 and multiplied by 1e12,
        // giving 5e12.
        if (c.exp_digits == 0) {
            c.mag *= std::pow(10.0, d);
            c.exponent = d;
        } else {
            int q = 10 * c.exponent + d;
            c.mag = c.mag / std::pow(10.0, c.exponent) * std::pow(10.0, q);
            c.exponent = q;
        }
        ++c.exp_digits;
        if (c.exponent >= 32) {
            c.mag = 1e32;
            c.error = true;
        }
    } else if (c.decimals < 0) {
        c.mag = c.mag * 10 + d;
    } else {
        // After "3." the digits 2 and 5 add 0.2 and 0.05, and decimals ends at 2.
        c.scale /= 10;
        c.mag += d * c.scale;
        ++c.decimals;
    }
    // Zero is left out because it has no logarithm.
    if (c.mag != 0 && std::fabs(std::log10(c.mag)) > 30) c.error = true;
}

// Leaves a typed 0 rather than a result, so the next digit is appended to it, which comes to the
// same number. The memories and the angle mode are kept.
void clear(Calc& c) {
    c.mag = 0;
    c.sign = 1;
    c.depth = 0;
    c.error = c.arc = c.exp_entry = false;
    c.decimals = -1;
    c.new_number = false;
}

// One button's action; false when the display is not to be redrawn.
bool act(Calc& c, int code) {
    // After an error only clearing, the angle mode, arc, E and the two ways of ending get through;
    // the other buttons just have the display redrawn.
    if (c.error && code != B_CLR && code != B_WIDE_CLR && code != 8 && code != 12 && code != 10 &&
        code != B_END && code != B_ENDE)
        return true;
    if (code >= 20 && code < 36) {
        // Digits stand as themselves, operators as negated OP codes, and -10 is the decimal point,
        // clear of both.
        static const int kind[16] = {7, 8, 9, -OP_MUL, 4, 5, 6, -OP_DIV,
                                     1, 2, 3, -OP_ADD, 0, -10, -OP_EQ, -OP_SUB};
        int k = kind[code - 20];
        if (k >= 0) digit(c, k);
        else if (k == -10) {
            // A point pressed first starts a new number at "0."; a second point in the same number
            // does nothing.
            if (c.new_number) {
                c.mag = 0, c.sign = 1, c.decimals = 0, c.scale = 1;
                c.new_number = false, c.exp_entry = false;
            } else if (c.decimals < 0) {
                c.decimals = 0, c.scale = 1;
            }
        } else {
            operate(c, -k);
        }
        return true;
    }
    if (code < 4) {
        g_memory[code] = value(c);
        return true;
    }
    if (code < 8) {
        show_result(c, g_memory[code - 4]);
        return true;
    }
    switch (code) {
    case 8: g_degree = !g_degree; return true;
    case 12: c.arc = true; return false;
    case 10:
        // An exponent can only follow a number being typed, not a result.
        if (!c.new_number && !c.error) {
            c.exp_entry = true;
            c.exponent = c.exp_digits = 0;
        }
        return true;
    case B_CLR:
    case B_WIDE_CLR: clear(c); return true;
    case B_TAKE: show_result(c, FLOAT_EXTERN_VALUE); return true;
    case B_GIVE:
        // A number in error is not handed out, and the sheet stays open.
        if (c.error) return true;
        FLOAT_EXTERN_VALUE = value(c);
        c.done = true;
        return true;
    case B_END:
        // Handing a value out leaves this flag alone while END clears it, so the caller can tell
        // the two exits apart.
        GET_FLOAT_EXTERN_MODE = 0;
        c.done = true;
        return true;
    case B_ENDE: c.done = true; return true;
    default: function(c, code); return true;
    }
}

void press(Calc& c, int code, bool by_mouse) {
    draw_button(c, code, true);
    pxFlsh();
    // Keeps the button drawn as pressed while the mouse button is held; the action follows the
    // release.
    if (by_mouse) wait_left_up();
    draw_button(c, code, false);
    if (act(c, code)) draw_display(c);
    pxFlsh();
}

int key_code(const Calc& c, int k) {
    if (k >= '0' && k <= '9') {
        // Indexed by the digit: the keys 7, 8 and 9 lead to the top row of digits, codes 20 to 22.
        static const int codes[10] = {32, 28, 29, 30, 24, 25, 26, 20, 21, 22};
        return codes[k - '0'];
    }
    switch (k) {
    case '.':
    case ',': return 33;
    case '*': return 23;
    case '/': return 27;
    case '+': return 31;
    case '-': return 35;
    case '=': return 34;
    case 3: return c.extern_mode ? B_CLR : B_WIDE_CLR;
    }
    // The letters run parallel to the codes below, in either case: "s" is at index 5 and gives 13,
    // the sine.
    static const char letters[] = "GPEFASCTQWKV";
    static const int codes[] = {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    // Special keys have codes above 255, which toupper does not accept.
    if (k < 256) {
        const char* p = std::strchr(letters, std::toupper(k));
        // The test of k is needed because strchr also finds the terminating zero.
        if (k && p) return codes[p - letters];
    }
    return -1;
}

// ---- the mouse's range ----------------------------------------------------------------------

// The calculator holds one level of the mouse's restriction stack from its
// opening to its end; a new range replaces that level, so that the range
// the program had comes back when the calculator ends. Without a level of
// its own (the stack was full) the range is set directly.
void confine(const Calc& c, int x0, int y0, int x1, int y1) {
    if (c.confined) {
        // Despite their names, the push gives the held level back and the pop takes one with the
        // new range, so this order leaves the depth as it was.
        Push_Mouse_Move_Restriction();
        Pop_Mouse_Move_Restriction(x0, y0, x1, y1);
    } else {
        msStAx(x0, x1);
        msStAy(y0, y1);
    }
}

void confine_to_sheet(const Calc& c) { confine(c, c.l, c.t, c.l + k_width, c.t + k_height); }

// ---- typing into the display ----------------------------------------------------------------

void edit_display(Calc& c, int mouse_x) {
    const int* k = g_set.colours;
    std::string s = display_text(c);
    int tx = c.l + 13 + 3 * RFONT_WIDTH + 2 * RFONT_SPACE;
    // The character under the mouse becomes the cursor, held within 0 to 13; the lower bound of 1
    // on the width avoids a division by zero.
    int cur = std::clamp((mouse_x - tx) / std::max(advance(), 1), 0, 13);
    draw_display(c, true);
    pxFlsh();
    wait_left_up();
    bool right = false;
    for (;;) {
        draw_display(c, true, cur, s.data());
        pxFlsh();
        QVE_MESSAGE m;
        InitQVEMessage(&m);
        GetQVEMessage(QVE_KEY | QVE_LEFT_DOWN | QVE_RIGHT_DOWN, &m);
        if (hitkey() >= 0) {
            int key = getkey();
            if (key == 13) break;
            if (key >= 32 && key <= 126) {
                s[size_t(cur)] = char(key);
                cur = std::min(cur + 1, 13);
            } else if (key == 331) {
                cur = std::max(cur - 1, 0);
            } else if (key == 333) {
                cur = std::min(cur + 1, 13);
            } else if (key == 8 && cur > 0) {
                // Each character taken out is made up by a blank at the end, because the drawing
                // relies on 14 characters.
                s.erase(size_t(cur - 1), 1);
                s += ' ';
                --cur;
            } else if (key == 339) {
                s.erase(size_t(cur), 1);
                s += ' ';
            } else if (key == 327) {
                s.assign(14, ' ');
                cur = 0;
            }
            (void)k;
            continue;
        }
        if (M_RIGHT) {
            right = true;
            break;
        }
        if (M_LEFT) break;
    }
    double v = 0;
    // Only a leading number counts, so "12 x" gives 12. Text without one, or with an infinite
    // value, leaves the old number in place.
    if (std::sscanf(s.c_str(), "%lf", &v) == 1 && std::isfinite(v)) {
        show_result(c, v);
        c.arc = false;
    }
    if (right && g_set.menu) {
        // The external value and its mode serve as the channel to the menu's functions: the number
        // goes out, whatever they leave comes back, and both are then restored for the program
        // that called the calculator.
        int mode = GET_FLOAT_EXTERN_MODE;
        double was = FLOAT_EXTERN_VALUE;
        FLOAT_EXTERN_VALUE = value(c);
        GET_FLOAT_EXTERN_MODE = 1;
        Menue_Manager(g_set.menu);
        if (std::isfinite(FLOAT_EXTERN_VALUE)) show_result(c, FLOAT_EXTERN_VALUE);
        GET_FLOAT_EXTERN_MODE = mode;
        FLOAT_EXTERN_VALUE = was;
        QVE_MESSAGE up;
        InitQVEMessage(&up);
        // Waits for the release, so that the press which opened the menu is not met again.
        while (M_RIGHT)
            GetQVEMessage(QVE_RIGHT_UP, &up);
    }
    confine_to_sheet(c);
    if (out_of_range(c.mag)) c.error = true;
    draw_display(c);
    pxFlsh();
    if (!c.error) Fill_Number_Storage(value(c));
}

// ---- moving ----------------------------------------------------------------------------------------

void outline(int x, int y) {
    pxSBop(3);
    pxFgc(1);
    pxLine(x, y, x + k_width, y);
    pxLine(x + k_width, y, x + k_width, y + k_height);
    pxLine(x + k_width, y + k_height, x, y + k_height);
    pxLine(x, y + k_height, x, y);
    pxSBop(0);
}

void move_sheet(Calc& c, int x, int y) {
    QVE_MESSAGE m;
    InitQVEMessage(&m);
    int mx = x, my = y;
    // Movement of up to 7 pixels still counts as a click, and releasing within it leaves the sheet
    // where it is.
    while (M_LEFT && std::abs(mx - x) <= 7 && std::abs(my - y) <= 7) {
        GetQVEMessage(QVE_MOVE | QVE_LEFT_UP, &m);
        mx = M_XPOS, my = M_YPOS;
    }
    if (!M_LEFT && std::abs(mx - x) <= 7 && std::abs(my - y) <= 7) return;
    int r = c.l + k_width, b = c.t + k_height;
    // The finished sheet is copied before the background comes back over it; the copy is pasted at
    // the new place, which saves redrawing buttons and display.
    Copy_Screen_Rectangle(c.l, c.t, r, b);
    Restore_Screen_Rectangle(c.l, c.t, r + g_set.shadow[0], b + g_set.shadow[1]);
    // The furthest left edge that still fits sheet and shadow: 639 - 170 - 9 = 460 with the
    // default settings.
    int bx1 = g_set.base[2] - k_width - g_set.shadow[0];
    int by1 = g_set.base[3] - k_height - g_set.shadow[1];
    // If the area is too small for the sheet, the upper bound is raised to the lower one, because
    // clamp needs them in order; the sheet then sits at the area's left edge.
    auto clampx = [&](int v) { return std::clamp(v, g_set.base[0], std::max(g_set.base[0], bx1)); };
    auto clampy = [&](int v) { return std::clamp(v, g_set.base[1], std::max(g_set.base[1], by1)); };
    int nx = clampx(c.l + mx - x), ny = clampy(c.t + my - y);
    // The mouse's range is shifted by the point where the sheet was grabbed, so the pointer stops
    // where the frame does.
    confine(c, g_set.base[0] + (x - c.l), g_set.base[1] + (y - c.t),
            std::max(g_set.base[0], bx1) + (x - c.l), std::max(g_set.base[1], by1) + (y - c.t));
    outline(nx, ny);
    pxFlsh();
    while (M_LEFT) {
        GetQVEMessage(QVE_MOVE | QVE_LEFT_UP, &m);
        int tx = clampx(c.l + M_XPOS - x), ty = clampy(c.t + M_YPOS - y);
        if (tx != nx || ty != ny) {
            outline(nx, ny);
            nx = tx, ny = ty;
            outline(nx, ny);
            pxFlsh();
        }
    }
    outline(nx, ny);
    // The shift is measured from the old corner, so this must come before c.l and c.t change.
    Set_NewPosition_of_PS(nx - c.l, ny - c.t);
    c.l = nx, c.t = ny;
    g_set.left = nx, g_set.top = ny;
    // The new background has to be saved before anything is drawn over it.
    Save_Screen_Rectangle(c.l, c.t, c.l + k_width + g_set.shadow[0], c.t + k_height + g_set.shadow[1]);
    draw_face(c);
    Paste_Screen_Rectangle(c.l, c.t, c.l + k_width, c.t + k_height);
    confine_to_sheet(c);
    msStCu(c.l + k_width / 2, c.t + k_height / 2);
    pxFlsh();
}

// ---- the calculator program -----------------------------------------------------------------

// The registered calculator window, when it is a frame of another of this
// user's programs. The block holds 32 bits of it; frame ids of the headless
// display carry their process in the upper half, so the same lower half
// may belong to several programs (this one too): a word that names more
// than one frame names none.
bool raise_program() {
    unsigned char* b = Map_Global_Data_Storage();
    if (!b) return false;
    uint32_t window = 0;
    std::memcpy(&window, b + CALC_LINK_WINDOW, 4);
    if (window == 0) return false;
    const int self = int(getpid());
    uint64_t found = 0;
    int count = 0;
    // This process is left out, and the matches are counted, because only a single one may be
    // raised.
    for (const PLAT_FRAME_INFO& f : plat_frames_find(nullptr, nullptr))
        if (uint32_t(f.id) == window && f.pid != self) found = f.id, ++count;
    return count == 1 && ShowQVEWindow(found, 4) == 0;
}

int run_sheet() {
    Calc c;
    // Fixed at the opening, so the bottom row keeps its buttons for the whole run.
    c.extern_mode = GET_FLOAT_EXTERN_MODE != 0;
    int x1 = g_set.left, y1 = g_set.top;
    int bx1 = std::max(g_set.base[0], g_set.base[2] - k_width - g_set.shadow[0]);
    int by1 = std::max(g_set.base[1], g_set.base[3] - k_height - g_set.shadow[1]);
    c.l = std::clamp(x1, g_set.base[0], bx1);
    c.t = std::clamp(y1, g_set.base[1], by1);
    // -1 means that nothing was switched off and nothing needs restoring at the end.
    int call_always = -1;
    if (g_set.call_always) call_always = Activate_Call_Allways_Function(0);
    int keep_x = M_XPOS, keep_y = M_YPOS;
    Pop_RFont(0);
    Push_RFont();
    int update = pxBuff(-1);
    Define_Prop_Sheet(c.l, c.t, c.l + k_width, c.t + k_height, 0, 0, nullptr, 0, -2);
    c.confined = Pop_Mouse_Move_Restriction(c.l, c.t, c.l + k_width, c.t + k_height) == 0;
    int cursor = currentMouseCursor();
    setMouseCursor(0);
    msHdCu();
    // Includes the shadow, and must come before draw_face, as this is what the end puts back on
    // the screen.
    Save_Screen_Rectangle(c.l, c.t, c.l + k_width + g_set.shadow[0], c.t + k_height + g_set.shadow[1]);
    draw_face(c);
    draw_buttons(c);
    // A fresh Calc already counts its number as a result, so the first digit replaces the value
    // carried over.
    set_number(c, CALC_MEM);
    draw_display(c);
    msShCu();
    msStCu(c.l + 85, c.t + 135);
    pxFlsh();
    // Keys typed before the sheet opened must not press its buttons.
    clearkeybuffer();
    while (!c.done) {
        QVE_MESSAGE m;
        InitQVEMessage(&m);
        GetQVEMessage(QVE_KEY | QVE_LEFT_DOWN, &m);
        if (M_LEFT) {
            int x = M_XPOS, y = M_YPOS;
            int l = c.l, t = c.t;
            if (x < l || x > l + k_width || y < t || y > t + k_height) {
                wait_left_up();
                continue;
            }
            // Tested before the margins, since the display lies inside the strip at the top that
            // moves the sheet.
            if (y > t + 8 && y <= t + 24 && x > l + 10 && x < l + 160) {
                edit_display(c, x);
                continue;
            }
            if (y <= t + 45 || y >= t + 260 || x <= l + 9 || x >= l + 161) {
                move_sheet(c, x, y);
                continue;
            }
            // A click at l + 130, t + 190 gives column 122 / 40 = 3 and row 150 / 22 = 6, so code
            // 27.
            int col = (x - l - 8) / 40, row = (y - t - 62 + 22) / 22;
            if (col > 3 || row > 9) {
                wait_left_up();
                continue;
            }
            int code = row * 4 + col;
            if (row == 9 && !c.extern_mode) code = col < 2 ? B_WIDE_CLR : B_ENDE;
            press(c, code, true);
            continue;
        }
        if (hitkey() >= 0) {
            int code = key_code(c, getkey());
            if (code >= 0) press(c, code, false);
        }
    }
    // An error is not carried into the next run, which then starts from 0.
    CALC_MEM = c.error ? 0 : value(c);
    msHdCu();
    Restore_Screen_Rectangle(c.l, c.t, c.l + k_width + g_set.shadow[0], c.t + k_height + g_set.shadow[1]);
    pxFlsh();
    Undefine_Prop_Sheet();
    setMouseCursor(cursor);
    pxBuff(update);
    Pop_RFont(0);
    // Gives back the level only if one was taken at the opening; otherwise a range belonging to
    // the program would be dropped.
    if (c.confined) Push_Mouse_Move_Restriction();
    msShCu();
    msStCu(keep_x, keep_y);
    if (call_always >= 0) Activate_Call_Allways_Function(call_always);
    return 0;
}

} // namespace

// Unknown keys are skipped. CALC_MEM is read but not written, whereas the memories and the angle
// mode keep what the keys did to them, so one call can affect the next.
std::string Calculator_Run_Keys(const std::string& keys, double* value_out) {
    Calc c;
    set_number(c, CALC_MEM);
    for (unsigned char k : keys) {
        int code = key_code(c, k);
        if (code >= 0) act(c, code);
    }
    if (value_out) *value_out = c.error ? 0 : value(c);
    return display_text(c);
}

// With the shared block present, a calculator already running is raised first, then a new one is
// started; the sheet is used only if neither succeeds.
int Calculator() {
    if (Map_Global_Data_Storage()) {
        if (raise_program()) return 0;
        std::string exec = plat_env_str("EXEC");
        std::string path = exec + "\\CALCULATOR.EXE";
        char* argv[] = {path.data(), nullptr};
        int r = QVESpawnv(1, path.c_str(), argv);
        // The calculator program lies outside the system: without it the
        // sheet serves.
        if (r >= 0) return r;
    }
    return run_sheet();
}

// The position is taken unchecked; run_sheet fits it into the screen area when the sheet opens.
int Set_Calculator_Position(int left, int top) {
    g_set.left = left, g_set.top = top;
    return top;
}

int Set_Calc_Sheet_Screen_Base(int x0, int y0, int x1, int y1) {
    g_set.base[0] = x0, g_set.base[1] = y0, g_set.base[2] = x1, g_set.base[3] = y1;
    return y1;
}

// The order of the arguments is the order of the colours array, which the drawing reads by index.
int Set_Calculator_Colours(int face, int edge_a, int edge_b, int label_up, int label_down,
                           int face_up, int face_down, int face_typing) {
    int k[8] = {face, edge_a, edge_b, label_up, label_down, face_up, face_down, face_typing};
    std::memcpy(g_set.colours, k, sizeof k);
    return face_typing;
}

int Set_Calculator_Shadow(int dx, int dy, int colour, int pattern) {
    g_set.shadow[0] = dx, g_set.shadow[1] = dy, g_set.shadow[2] = colour, g_set.shadow[3] = pattern;
    return pattern;
}

// The pointer itself is kept, so the menu must outlive its use here. With null, a right click
// merely ends the typing.
QVE_MENUE* Set_Calculator_Menue(QVE_MENUE* menu) {
    g_set.menu = menu;
    return menu;
}

// With a flag other than 0, run_sheet calls Activate_Call_Allways_Function(0) while the sheet is
// open and afterwards passes back the value it returned.
int ReSet_Calculator_Call_Allways_Flag(int flag) {
    g_set.call_always = flag;
    return flag;
}
