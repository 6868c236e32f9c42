// Builds the stroke fonts from the Hershey fonts of hershey-fonts-data.
//
// The window library's built-in font comes from the Roman simplex font
// (rowmans.jhf) as a C++ source holding the int16 table:
//
//   word 0 glyph count (223), 1 first code (32), 2 cell height (28),
//   3 x origin (0), 4 baseline (7), 5 index of the advance table (8),
//   6 index of the glyph starts (231), 7 index of the first point (455),
//   then 223 advances, 224 glyph starts, and the points: bit 15 draw (clear:
//   move), bits 8..14 x (0..127), bits 0..7 y (0..255), y up from the cell
//   bottom.
//
// The print manager's stroke fonts are the same tables, one glyph file per
// family in the data folder (48 bytes of label, an int16 word count N, then
// the N words, little-endian), listed in STROKES.CHC (family count and name
// width, then per family its name and its file name, each between the
// bytes 0xAE and 0xAF). Fonts whose strokes reach left of a glyph's bearing
// or below the simplex descenders (the script fonts) get an x origin and a
// baseline of their own, so the table's unsigned coordinates hold them.
//
// Codes 32..126 come straight from the Hershey font. Codes 127..254 follow
// code page 850: accented letters are the base glyph with accent strokes,
// box-drawing characters are strokes through the whole cell, the other signs
// are composed from Hershey glyphs or drawn as simple strokes here.
//
// Hershey coordinates: x to the right around the glyph's centre, y downwards,
// capitals from -12 to the baseline at 9, small letters from -5, descenders
// to 16. Font units: x from the glyph's left bearing, y = 16 - Hershey y, so
// the cell runs from 0 (lowest descender) to 28 (capital height) with the
// baseline at 7.
//
// Usage: strokefont_gen ROWMANS.JHF OUTPUT.cpp
//        strokefont_gen --families HERSHEY-FOLDER DATA-FOLDER
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Pt {
    double x, y;
};
using Stroke = std::vector<Pt>;

struct Glyph {
    double left = 0, right = 0;
    std::vector<Stroke> strokes;
};

constexpr int kCount = 223;
constexpr int kFirst = 32;
constexpr int kCell = 28;
constexpr int kBaseline = 7;
constexpr double kBottom = 16; // Hershey y of the cell bottom

// ---- Reading the Hershey file -----------------------------------------------------

// The glyphs in file order. A glyph is "NNNNNCCC" (number, vertex count
// including the bearing pair) and then the pairs, each coordinate a letter
// offset from 'R'; " R" lifts the pen. Long glyphs may continue on the next
// line.
std::vector<Glyph> read_jhf(const char* path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(std::string("cannot open ") + path);
    std::string all, line;
    std::vector<Glyph> out;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        all += line;
        if (all.size() < 8) continue;
        int count = std::stoi(all.substr(5, 3));
        if (int(all.size()) < 8 + 2 * count) continue; // continued on the next line
        Glyph g;
        g.left = all[8] - 'R';
        g.right = all[9] - 'R';
        Stroke cur;
        for (int i = 1; i < count; ++i) {
            char cx = all[8 + 2 * i], cy = all[9 + 2 * i];
            if (cx == ' ' && cy == 'R') {
                if (!cur.empty()) g.strokes.push_back(cur);
                cur.clear();
                continue;
            }
            cur.push_back({double(cx - 'R'), double(cy - 'R')});
        }
        if (!cur.empty()) g.strokes.push_back(cur);
        out.push_back(g);
        all.clear();
    }
    return out;
}

// ---- Building blocks -------------------------------------------------------------

struct Box {
    double x0, y0, x1, y1;
};

Box ink(const Glyph& g) {
    Box b{1e9, 1e9, -1e9, -1e9};
    for (const Stroke& s : g.strokes)
        for (Pt p : s) {
            b.x0 = std::min(b.x0, p.x), b.x1 = std::max(b.x1, p.x);
            b.y0 = std::min(b.y0, p.y), b.y1 = std::max(b.y1, p.y);
        }
    return b;
}

Glyph moved(Glyph g, double dx, double dy) {
    for (Stroke& s : g.strokes)
        for (Pt& p : s) p.x += dx, p.y += dy;
    return g;
}

Glyph scaled(Glyph g, double f) {
    for (Stroke& s : g.strokes)
        for (Pt& p : s) p.x *= f, p.y *= f;
    g.left *= f, g.right *= f;
    return g;
}

// Turned by a half turn about the centre of its ink, then moved by dy.
Glyph turned(Glyph g, double dy) {
    Box b = ink(g);
    double cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2;
    for (Stroke& s : g.strokes)
        for (Pt& p : s) p.x = 2 * cx - p.x, p.y = 2 * cy - p.y + dy;
    return g;
}

void add(Glyph& g, const Glyph& other) {
    g.strokes.insert(g.strokes.end(), other.strokes.begin(), other.strokes.end());
}
void add(Glyph& g, Stroke s) { g.strokes.push_back(std::move(s)); }

Glyph empty(double left, double right) {
    Glyph g;
    g.left = left, g.right = right;
    return g;
}

Glyph of(double left, double right, std::vector<Stroke> strokes) {
    Glyph g = empty(left, right);
    g.strokes = std::move(strokes);
    return g;
}

// A small diamond, the dot of the Hershey font.
Stroke dot(double x, double y) { return {{x, y - 1}, {x - 1, y}, {x, y + 1}, {x + 1, y}, {x, y - 1}}; }

Stroke circle(double cx, double cy, double r, int n) {
    Stroke s;
    for (int i = 0; i <= n; ++i) {
        double a = 2 * M_PI * i / n;
        s.push_back({cx + r * std::cos(a), cy - r * std::sin(a)});
    }
    return s;
}

// A glyph scaled down and placed with its ink's top-left corner at (x, y).
Glyph small_at(const Glyph& g, double f, double x, double y) {
    Glyph s = scaled(g, f);
    Box b = ink(s);
    return moved(s, x - b.x0, y - b.y0);
}

// ---- Accents -------------------------------------------------------------------------

enum Accent { ACUTE, GRAVE, CIRC, DIAER, TILDE, RING, CEDILLA };

// The strokes of an accent centred on x, for small letters; capitals take
// them 5 units higher.
std::vector<Stroke> accent(Accent a, double x, double dy) {
    auto P = [&](double px, double py) { return Pt{x + px, py + dy}; };
    switch (a) {
    case ACUTE: return {{P(2, -12), P(-1, -8)}};
    case GRAVE: return {{P(-2, -12), P(1, -8)}};
    case CIRC: return {{P(-3, -9), P(0, -12), P(3, -9)}};
    case DIAER: return {dot(x - 3, -10 + dy), dot(x + 3, -10 + dy)};
    case TILDE: return {{P(-4, -9), P(-3, -11), P(-1, -11), P(1, -9), P(3, -9), P(4, -11)}};
    case RING:
        return {{P(-1, -12), P(1, -12), P(2, -11), P(2, -9), P(1, -8), P(-1, -8), P(-2, -9),
                 P(-2, -11), P(-1, -12)}};
    case CEDILLA: return {{P(0, 9), P(0, 11), P(2, 12), P(2, 13), P(0, 14), P(-2, 14)}};
    }
    return {};
}

Glyph with_accent(Glyph g, Accent a, bool capital) {
    Box b = ink(g);
    double x = std::round((b.x0 + b.x1) / 2);
    double dy = capital && a != CEDILLA ? -5 : 0;
    for (Stroke& s : accent(a, x, dy)) add(g, s);
    return g;
}

// ---- Box drawing -------------------------------------------------------------------

constexpr double kBoxL = -8, kBoxR = 8, kBoxT = -12, kBoxB = kBottom, kBoxC = 2;

// Arms up, down, left, right: 0 none, 1 single, 2 double. Lines run to the
// cell's edges so that neighbouring characters join.
Glyph box(int up, int down, int left, int right) {
    Glyph g = empty(kBoxL, kBoxR);
    const double cx = 0, cy = kBoxC;
    if (up == 1) add(g, {{cx, kBoxT}, {cx, cy}});
    if (down == 1) add(g, {{cx, kBoxB}, {cx, cy}});
    if (left == 1) add(g, {{kBoxL, cy}, {cx, cy}});
    if (right == 1) add(g, {{kBoxR, cy}, {cx, cy}});
    if (up == 2 || down == 2 || left == 2 || right == 2) {
        // Each quadrant joins the inner lines of its two arms at its corner
        // point, or carries a straight line on to the axis, or (with neither
        // arm) closes the outer corner between its neighbours' lines.
        for (int sx : {-1, 1})
            for (int sy : {-1, 1}) {
                bool v = (sy < 0 ? up : down) == 2, h = (sx < 0 ? left : right) == 2;
                double ex = sx < 0 ? kBoxL : kBoxR, ey = sy < 0 ? kBoxT : kBoxB;
                Pt q{cx + 2 * sx, cy + 2 * sy};
                if (v && h) add(g, {{q.x, ey}, q, {ex, q.y}});
                else if (v) add(g, {{q.x, ey}, {q.x, cy}});
                else if (h) add(g, {{ex, q.y}, {cx, q.y}});
                else add(g, {{cx, q.y}, q, {q.x, cy}});
            }
    }
    return g;
}

// Diagonal hatching of the cell, lines `step` apart rising to the right,
// and falling too when `cross`.
Glyph hatch(double step, bool cross) {
    Glyph g = empty(kBoxL, kBoxR);
    const double w = kBoxR - kBoxL;
    for (int dir : {1, -1}) {
        if (dir < 0 && !cross) break;
        // The line through (kBoxL, c) with y = c - dir * (x - kBoxL).
        double c0 = dir > 0 ? kBoxT : kBoxT - w, c1 = dir > 0 ? kBoxB + w : kBoxB;
        for (double c = c0 + step / 2; c <= c1; c += step) {
            Pt a{kBoxL, c}, b{kBoxR, c - dir * w};
            auto clip = [&](Pt& p, const Pt& o) {
                if (p.y < kBoxT) p = {p.x + (o.x - p.x) * (kBoxT - p.y) / (o.y - p.y), kBoxT};
                if (p.y > kBoxB) p = {p.x + (o.x - p.x) * (kBoxB - p.y) / (o.y - p.y), kBoxB};
            };
            if ((a.y < kBoxT && b.y < kBoxT) || (a.y > kBoxB && b.y > kBoxB)) continue;
            clip(a, b);
            clip(b, a);
            if (std::fabs(a.x - b.x) < 1) continue;
            add(g, {{std::round(a.x), std::round(a.y)}, {std::round(b.x), std::round(b.y)}});
        }
    }
    return g;
}

// Horizontal strokes every unit between y0 and y1: a filled area.
Glyph block(double x0, double x1, double y0, double y1, double left, double right) {
    Glyph g = empty(left, right);
    for (double y = y0; y <= y1; ++y) add(g, {{x0, y}, {x1, y}});
    return g;
}

// ---- The font ------------------------------------------------------------------------

struct Font {
    std::vector<Glyph> ascii; // codes 32..127 of the Hershey file
    const Glyph& operator[](char c) const { return ascii.at(size_t((unsigned char)c - 32)); }
};

Glyph dotless_i(const Font& f) {
    Glyph g = f['i'];
    std::vector<Stroke> keep;
    for (const Stroke& s : g.strokes) {
        double maxy = -1e9;
        for (Pt p : s) maxy = std::max(maxy, p.y);
        if (maxy > -5) keep.push_back(s);
    }
    g.strokes = keep;
    return g;
}

Glyph fraction(const Font& f, char a, char b) {
    Glyph g = empty(-12, 12);
    add(g, small_at(f[a], 0.45, -9, -12));
    add(g, small_at(f[b], 0.45, 1, 0));
    add(g, {{-7, 10}, {7, -12}});
    return g;
}

Glyph superscript(const Font& f, char c) {
    Glyph g = empty(-6, 6);
    Glyph s = scaled(f[c], 0.5);
    Box b = ink(s);
    add(g, moved(s, -(b.x0 + b.x1) / 2, -12 - b.y0));
    return g;
}

Glyph ordinal(const Font& f, char c) {
    Glyph g = empty(-7, 7);
    Glyph s = scaled(f[c], 0.5);
    Box b = ink(s);
    add(g, moved(s, -(b.x0 + b.x1) / 2, -5 - b.y1));
    add(g, {{-4, -3}, {4, -3}});
    return g;
}

Glyph ringed(const Font& f, char c) {
    Glyph g = empty(-14, 14);
    add(g, circle(0, -2, 11, 32));
    Glyph s = scaled(f[c], 0.45);
    Box b = ink(s);
    add(g, moved(s, -(b.x0 + b.x1) / 2, -2 - (b.y0 + b.y1) / 2));
    return g;
}

std::vector<Glyph> build(const Font& f) {
    std::vector<Glyph> out(kCount);
    for (int c = 32; c < 127; ++c) out[size_t(c - kFirst)] = f[char(c)];
    auto set = [&](int code, Glyph g) { out.at(size_t(code - kFirst)) = std::move(g); };
    auto acc = [&](int code, char base, Accent a) { set(code, with_accent(f[base], a, base < 'a')); };
    const Glyph idot = dotless_i(f);
    auto acc_i = [&](int code, Accent a) { set(code, with_accent(idot, a, false)); };

    // 127, the house.
    set(127, of(-9, 9, {{{-6, 9}, {-6, -2}, {0, -8}, {6, -2}, {6, 9}, {-6, 9}}}));

    // Accented letters.
    struct A {
        int code;
        char base;
        Accent accent;
    };
    const A letters[] = {
        {0x80, 'C', CEDILLA}, {0x81, 'u', DIAER}, {0x82, 'e', ACUTE}, {0x83, 'a', CIRC},
        {0x84, 'a', DIAER},   {0x85, 'a', GRAVE}, {0x86, 'a', RING},  {0x87, 'c', CEDILLA},
        {0x88, 'e', CIRC},    {0x89, 'e', DIAER}, {0x8A, 'e', GRAVE}, {0x8E, 'A', DIAER},
        {0x8F, 'A', RING},    {0x90, 'E', ACUTE}, {0x93, 'o', CIRC},  {0x94, 'o', DIAER},
        {0x95, 'o', GRAVE},   {0x96, 'u', CIRC},  {0x97, 'u', GRAVE}, {0x98, 'y', DIAER},
        {0x99, 'O', DIAER},   {0x9A, 'U', DIAER}, {0xA0, 'a', ACUTE}, {0xA2, 'o', ACUTE},
        {0xA3, 'u', ACUTE},   {0xA4, 'n', TILDE}, {0xA5, 'N', TILDE}, {0xB5, 'A', ACUTE},
        {0xB6, 'A', CIRC},    {0xB7, 'A', GRAVE}, {0xC6, 'a', TILDE}, {0xC7, 'A', TILDE},
        {0xD2, 'E', CIRC},    {0xD3, 'E', DIAER}, {0xD4, 'E', GRAVE}, {0xD6, 'I', ACUTE},
        {0xD7, 'I', CIRC},    {0xD8, 'I', DIAER}, {0xDE, 'I', GRAVE}, {0xE0, 'O', ACUTE},
        {0xE2, 'O', CIRC},    {0xE3, 'O', GRAVE}, {0xE4, 'o', TILDE}, {0xE5, 'O', TILDE},
        {0xE9, 'U', ACUTE},   {0xEA, 'U', CIRC},  {0xEB, 'U', GRAVE}, {0xEC, 'y', ACUTE},
        {0xED, 'Y', ACUTE},
    };
    for (const A& a : letters) acc(a.code, a.base, a.accent);
    acc_i(0x8B, DIAER);
    acc_i(0x8C, CIRC);
    acc_i(0x8D, GRAVE);
    acc_i(0xA1, ACUTE);
    set(0xD5, idot);

    // Other letters.
    {
        Glyph g = empty(-14, 15);
        add(g, moved(f['a'], -6, 0));
        add(g, moved(f['e'], 6, 0));
        set(0x91, g); // ae
    }
    set(0x92, of(-12, 13,
                 {{{-10, 9}, {1, -12}, {10, -12}},
                  {{1, -12}, {1, 9}, {10, 9}},
                  {{1, -2}, {8, -2}},
                  {{-5, 2}, {1, 2}}})); // AE
    {
        Glyph g = f['o'];
        add(g, {{-6, 10}, {7, -6}});
        set(0x9B, g); // o slash
        g = f['O'];
        add(g, {{-9, 11}, {9, -14}});
        set(0x9D, g); // O slash
    }
    set(0x9C, of(-9, 10,
                 {{{7, -10}, {6, -11}, {4, -12}, {1, -12}, {-1, -11}, {-2, -9}, {-2, 4}, {-3, 7},
                   {-5, 9}, {7, 9}},
                  {{-6, -2}, {4, -2}}})); // pound
    set(0x9E, of(-9, 9, {{{-5, -5}, {5, 5}}, {{5, -5}, {-5, 5}}})); // times
    {
        Glyph g = f['f'];
        add(g, {{0, 9}, {-1, 13}, {-3, 15}, {-5, 15}});
        set(0x9F, g); // florin
    }
    set(0xA6, ordinal(f, 'a'));
    set(0xA7, ordinal(f, 'o'));
    set(0xA8, turned(f['?'], 7));
    set(0xA9, ringed(f, 'R'));
    set(0xAA, of(-11, 11, {{{-8, -2}, {8, -2}, {8, 3}}})); // not
    set(0xAB, fraction(f, '1', '2'));
    set(0xAC, fraction(f, '1', '4'));
    set(0xAD, turned(f['!'], 7));
    set(0xAE, of(-9, 9, {{{-2, -3}, {-6, 1}, {-2, 5}}, {{4, -3}, {0, 1}, {4, 5}}}));
    set(0xAF, of(-9, 9, {{{2, -3}, {6, 1}, {2, 5}}, {{-4, -3}, {0, 1}, {-4, 5}}}));
    set(0xB8, ringed(f, 'C'));
    {
        Glyph g = f['c'];
        add(g, {{0, -8}, {0, 12}});
        set(0xBD, g); // cent
        g = f['Y'];
        add(g, {{-5, 1}, {5, 1}});
        add(g, {{-5, 4}, {5, 4}});
        set(0xBE, g); // yen
    }
    {
        Glyph g = empty(-9, 9);
        add(g, circle(0, 1, 5, 16));
        add(g, {{-7, -6}, {-4, -3}});
        add(g, {{7, -6}, {4, -3}});
        add(g, {{-7, 8}, {-4, 5}});
        add(g, {{7, 8}, {4, 5}});
        set(0xCF, g); // currency
    }
    {
        Glyph g = f['o'];
        add(g, {{6, -1}, {5, -6}, {2, -10}, {-2, -13}});
        add(g, {{-1, -8}, {5, -12}});
        set(0xD0, g); // eth
        g = f['D'];
        add(g, {{-10, -2}, {-2, -2}});
        set(0xD1, g); // capital eth
    }
    set(0xDD, of(-5, 5, {{{0, -12}, {0, -1}}, {{0, 5}, {0, 16}}})); // broken bar
    set(0xE1, of(-9, 9,
                 {{{-6, 9}, {-6, -7}, {-5, -10}, {-3, -12}, {0, -12}, {2, -11}, {3, -9}, {3, -7},
                   {2, -5}, {0, -4}, {-2, -4}, {0, -4}, {3, -3}, {5, -1}, {6, 1}, {6, 4}, {5, 7},
                   {3, 9}, {0, 9}, {-2, 8}}})); // sharp s
    {
        Glyph g = f['u'];
        add(g, {{-5, -5}, {-5, 16}});
        set(0xE6, g); // micro
        g = f['p'];
        add(g, {{-6, -12}, {-6, -5}});
        set(0xE7, g); // thorn
    }
    set(0xE8, of(-10, 9,
                 {{{-7, -12}, {-7, 9}},
                  {{-7, -7}, {2, -7}, {5, -6}, {6, -5}, {7, -3}, {7, 0}, {6, 2}, {5, 3}, {2, 4},
                   {-7, 4}}})); // capital thorn
    set(0xEE, of(-8, 8, {{{-6, -12}, {6, -12}}})); // macron
    set(0xEF, with_accent(empty(-6, 6), ACUTE, false));
    set(0xF0, f['-']); // soft hyphen
    set(0xF1, of(-13, 13, {{{0, -9}, {0, 3}}, {{-8, -3}, {8, -3}}, {{-8, 8}, {8, 8}}}));
    set(0xF2, of(-8, 8, {{{-8, 11}, {8, 11}}, {{-8, 14}, {8, 14}}})); // double low line
    set(0xF3, fraction(f, '3', '4'));
    set(0xF4, of(-9, 9,
                 {{{2, -12}, {2, 14}},
                  {{6, -12}, {6, 14}},
                  {{6, -12}, {-2, -12}, {-5, -11}, {-6, -9}, {-6, -6}, {-5, -4}, {-2, -3},
                   {2, -3}}})); // pilcrow
    {
        Glyph g = empty(-9, 9);
        add(g, moved(f['s'], -0.5, -5));
        add(g, moved(f['s'], -0.5, 3));
        set(0xF5, g); // section
    }
    {
        Glyph g = f['-'];
        add(g, dot(0, -5));
        add(g, dot(0, 5));
        set(0xF6, g); // divide
    }
    set(0xF7, with_accent(empty(-5, 5), CEDILLA, false));
    set(0xF8, f['\x7f']); // the Hershey font's code 127 is a degree circle
    set(0xF9, with_accent(empty(-6, 6), DIAER, false));
    set(0xFA, of(-5, 5, {dot(0, 2)})); // middle dot
    set(0xFB, superscript(f, '1'));
    set(0xFC, superscript(f, '3'));
    set(0xFD, superscript(f, '2'));
    set(0xFE, block(-5, 5, -3, 7, -8, 8)); // black square

    // Box drawing and shades.
    struct B {
        int code, up, down, left, right;
    };
    const B boxes[] = {
        {0xB3, 1, 1, 0, 0}, {0xB4, 1, 1, 1, 0}, {0xB9, 2, 2, 2, 0}, {0xBA, 2, 2, 0, 0},
        {0xBB, 0, 2, 2, 0}, {0xBC, 2, 0, 2, 0}, {0xBF, 0, 1, 1, 0}, {0xC0, 1, 0, 0, 1},
        {0xC1, 1, 0, 1, 1}, {0xC2, 0, 1, 1, 1}, {0xC3, 1, 1, 0, 1}, {0xC4, 0, 0, 1, 1},
        {0xC5, 1, 1, 1, 1}, {0xC8, 2, 0, 0, 2}, {0xC9, 0, 2, 0, 2}, {0xCA, 2, 0, 2, 2},
        {0xCB, 0, 2, 2, 2}, {0xCC, 2, 2, 0, 2}, {0xCD, 0, 0, 2, 2}, {0xCE, 2, 2, 2, 2},
        {0xD9, 1, 0, 1, 0}, {0xDA, 0, 1, 0, 1},
    };
    for (const B& b : boxes) set(b.code, box(b.up, b.down, b.left, b.right));
    set(0xB0, hatch(6, false));
    set(0xB1, hatch(4, true));
    set(0xB2, hatch(2, true));
    set(0xDB, block(kBoxL, kBoxR, kBoxT, kBoxB, kBoxL, kBoxR));
    set(0xDC, block(kBoxL, kBoxR, kBoxC, kBoxB, kBoxL, kBoxR));
    set(0xDF, block(kBoxL, kBoxR, kBoxT, kBoxC, kBoxL, kBoxR));
    return out;
}

// ---- Encoding ----------------------------------------------------------------------

// The Hershey y of the cell bottom and the x origin that hold every stroke
// of the glyphs: the simplex values unless a glyph reaches beyond them.
struct Frame {
    double bottom = kBottom;
    long x_origin = 0;
};

Frame frame_of(const std::vector<Glyph>& glyphs) {
    Frame fr;
    for (const Glyph& g : glyphs) {
        if (g.strokes.empty()) continue;
        Box b = ink(g);
        fr.bottom = std::max(fr.bottom, std::ceil(b.y1));
        fr.x_origin = std::max(fr.x_origin, long(std::ceil(g.left - b.x0)));
    }
    return fr;
}

std::vector<int16_t> encode(const std::vector<Glyph>& glyphs, Frame fr = {}) {
    const int adv = 8, starts = adv + kCount, first_point = starts + kCount + 1;
    std::vector<int16_t> t(size_t(first_point), 0);
    t[0] = kCount, t[1] = kFirst, t[2] = kCell, t[3] = int16_t(fr.x_origin);
    t[4] = int16_t(kBaseline + (fr.bottom - kBottom));
    t[5] = int16_t(adv), t[6] = int16_t(starts), t[7] = int16_t(first_point);
    for (int k = 0; k < kCount; ++k) {
        const Glyph& g = glyphs[size_t(k)];
        long width = std::lround(g.right - g.left);
        if (width < 0 || width > 127) throw std::runtime_error("advance out of range");
        t[size_t(adv + k)] = int16_t(width);
        t[size_t(starts + k)] = int16_t(t.size());
        for (const Stroke& s : g.strokes)
            for (size_t i = 0; i < s.size(); ++i) {
                long x = std::lround(s[i].x - g.left) + fr.x_origin;
                long y = std::lround(fr.bottom - s[i].y);
                if (x < 0 || x > 127 || y < 0 || y > 255) {
                    char msg[80];
                    std::snprintf(msg, sizeof msg, "glyph %d: point (%ld, %ld) outside the table",
                                  k + kFirst, x, y);
                    throw std::runtime_error(msg);
                }
                t.push_back(int16_t(uint16_t((i ? 0x8000u : 0u) | unsigned(x) << 8 | unsigned(y))));
            }
        if (t.size() > 32767) throw std::runtime_error("font larger than the int16 indices");
    }
    t[size_t(starts + kCount)] = int16_t(t.size());
    return t;
}

void write_source(const std::vector<int16_t>& t, const char* path) {
    std::ostringstream o;
    o << "// Generated by strokefont_gen from the Hershey Roman simplex font.\n"
         "#include <cstdint>\n\n"
         "extern const int PX_STROKE_FONT_WORDS = "
      << t.size() << ";\nextern const int16_t PX_STROKE_FONT[" << t.size() << "] = {";
    for (size_t i = 0; i < t.size(); ++i) o << (i % 12 ? " " : "\n    ") << t[i] << ",";
    o << "\n};\n";
    std::ofstream out(path, std::ios::binary);
    out << o.str();
    if (!out) throw std::runtime_error(std::string("cannot write ") + path);
}

// ---- Installed families ------------------------------------------------------------

struct FAMILY {
    const char* name; // what opcode 25 selects by prefix
    const char* hershey;
    const char* file; // in the data folder, at most 13 characters
};

// Family 0 is the default of every text block.
const FAMILY kFamilies[] = {
    {"Simplex", "rowmans", "SIMPLEX.CHR"}, {"Duplex", "rowmand", "DUPLEX.CHR"},
    {"Triplex", "rowmant", "TRIPLEX.CHR"}, {"Italic", "timesi", "ITALIC.CHR"},
    {"Script", "scripts", "SCRIPT.CHR"},   {"Gothic", "gothiceng", "GOTHIC.CHR"},
};
constexpr int kNameWidth = 16;
constexpr int kLabel = 48;

std::vector<int16_t> font_table(const std::string& jhf) {
    Font f;
    f.ascii = read_jhf(jhf.c_str());
    if (f.ascii.size() != 96)
        throw std::runtime_error(jhf + ": expected the 96 glyphs of codes 32..127");
    std::vector<Glyph> glyphs = build(f);
    return encode(glyphs, frame_of(glyphs));
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path);
}

void write_families(const std::string& hershey, const std::string& data) {
    std::string list = std::to_string(std::size(kFamilies)) + " " + std::to_string(kNameWidth) + "\n";
    for (const FAMILY& fam : kFamilies) {
        const std::vector<int16_t> t = font_table(hershey + "/" + fam.hershey + ".jhf");
        std::string bytes = std::string("Stroke font ") + fam.name + " (Hershey " + fam.hershey +
                            ")\r\n\x1A";
        bytes.resize(kLabel, '\0');
        auto put = [&](int16_t w) {
            bytes += char(uint16_t(w) & 0xFF);
            bytes += char(uint16_t(w) >> 8);
        };
        put(int16_t(t.size()));
        for (int16_t w : t) put(w);
        write_file(data + "/" + fam.file, bytes);
        list += std::string("\xAE") + fam.name + "\xAF \xAE" + fam.file + "\xAF\n";
    }
    write_file(data + "/STROKES.CHC", list);
}

} // namespace

int main(int argc, char** argv) {
    const bool families = argc == 4 && std::string(argv[1]) == "--families";
    if (argc != 3 && !families) {
        std::fprintf(stderr, "usage: strokefont_gen ROWMANS.JHF OUTPUT.cpp\n"
                             "       strokefont_gen --families HERSHEY-FOLDER DATA-FOLDER\n");
        return 2;
    }
    try {
        if (families) {
            write_families(argv[2], argv[3]);
        } else {
            Font f;
            f.ascii = read_jhf(argv[1]);
            if (f.ascii.size() != 96)
                throw std::runtime_error("expected the 96 glyphs of codes 32..127");
            write_source(encode(build(f)), argv[2]);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "strokefont_gen: %s\n", e.what());
        return 1;
    }
    return 0;
}
