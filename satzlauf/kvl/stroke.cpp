// Stroke fonts: the family list, glyph files loaded on first use, the text
// attributes, and drawing and measuring a text stroke by stroke.
#include "kvl/stroke.h"

#include "kvl/graphic.h"

#include "plat/env.h"
#include "plat/path.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Turns text into line segments taken from glyph blocks of 16-bit words, and computes the four
// corners of a text's box. Init_Stroke_Fonts fills the family table from STROKES.CHC and sets the
// default attributes; a family's glyphs are read when a text first needs them. The setters write
// one shared attribute record, so a text takes whatever was set last. Drawing and measuring run
// the same walk over the strokes in unturned coordinates, and place turns the results into output
// coordinates.
enum { NAME_FIELD = 50, FILE_FIELD = 14, GLYPH_HEADER = 48 };

// A family can be defined and still not loaded: defined comes from the catalogue, loaded only from
// a block that passed block_ok. The entry owns words, which comes from calloc and must be freed
// before the entry is overwritten.
struct Family {
    int defined, loaded;
    int fixed_width;
    char name[NAME_FIELD];
    char file[FILE_FIELD];
    int16_t* words; // the glyph data block
    int count;      // its words
};
Family families[KVL_STROKE_FAMILIES];
int family_count = 0;
bool initialised = false;

// cos_d, sin_d and tan_s are derived from the angles when these are set, so the angles must be
// changed through their setters. A negative line_width is an absolute width, a positive one a
// factor of the height, and zero means no drawing.
struct Attributes {
    double height, width_factor, spacing, direction, cos_d, sin_d, slant, tan_s, line_width;
    int family;
    const void* fixed;
} attr;
KVL_STROKE_LINE line_callback = nullptr;
int x_sign = 1, y_sign = 1;

void say(const char* text) { std::fprintf(KVL_CONSOLE, "%s\n", text); }

// An unset DATA gives an empty path, which Init_Stroke_Fonts reports separately from a file that
// cannot be opened.
std::string data_path(const char* name) {
    std::string data;
    if (!plat_env_get("DATA", data)) return "";
    return plat_native(data + "\\" + name);
}

// The glyph block's word i, 0 outside it.
int word(const Family& f, long i) { return i >= 0 && i < f.count ? f.words[i] : 0; }

// A glyph block whose tables lie inside it and whose stroke index runs
// forward within it; anything else is a damaged file.
bool block_ok(const Family& f) {
    // Word 0 is the number of characters, words 5 and 6 are where the width table and the stroke
    // index start. word answers 0 beyond the block, so they can be read before the length is
    // tested.
    const int n = word(f, 0), widths = word(f, 5), index = word(f, 6);
    // walk divides by word 2, so a zero there is refused.
    if (f.count < 7 || n < 0 || word(f, 2) == 0) return false;
    if (widths < 7 || long(widths) + n > f.count) return false;
    // The index has one entry more than there are characters, because the last glyph needs an end
    // too. With n = 2 and the index at word 7, words 7 to 9 must exist, so count must be at least
    // 10.
    if (index < 7 || long(index) + n + 1 > f.count) return false;
    for (int k = 0; k < n; ++k) {
        // A glyph's strokes are the words from a up to but not including b. Equal values are a
        // glyph without strokes, and b may equal count.
        const int a = word(f, index + k), b = word(f, index + k + 1);
        if (a < 7 || b < a || b > f.count) return false;
    }
    return true;
}

// The family of a text, with its glyphs; null after the message.
Family* text_family() {
    const int n = attr.family;
    if (n < 0 || n >= KVL_STROKE_FAMILIES || !families[n].defined) {
        say("Draw_Stroke_Font: Fontfamily does not exist");
        return nullptr;
    }
    if (!Ensure_Stroke_Glyphs(n)) {
        say("Draw_Stroke_Font: Can't Load Fontfamily");
        return nullptr;
    }
    return &families[n];
}

// Walks the strokes of a text; `line` gets each drawn stroke in the
// unturned coordinates (along, across) and `advance` the pen's move.
template <class Line>
void walk(const Family& f, const char* text, int max_len, Line line, double* along_end) {
    const int n = word(f, 0), first = word(f, 1), widths = word(f, 5), index = word(f, 6);
    // Word 2 is the design height: with a height of 10 and word 2 = 20, one design unit becomes
    // 0.5.
    const double k = attr.height / word(f, 2);
    const int xo = word(f, 3), yo = word(f, 4);
    const int len = std::min(int(std::strlen(text)), max_len);
    double along = 0;
    for (int i = 0; i < len; ++i) {
        const int ch = static_cast<unsigned char>(text[i]) - first;
        // A character the font does not have is skipped without moving the pen.
        if (ch < 0 || ch >= n) continue;
        const int g = word(f, widths + ch), F = f.fixed_width;
        double s = 1, e = 0;
        // In fixed pitch a narrow glyph is widened by at most 1.2 and the rest is split to centre
        // it. With F = 30 and g = 20, s is 1.2 and e is (30 - 24) / 2 = 3.
        if (attr.fixed && g > 0) {
            if (F > g) {
                s = std::min(double(F) / g, 1.2);
                e = std::max((F - g * s) / 2, 0.0);
            } else if (F < g) {
                // A glyph too wide for the pitch is squeezed to 95 percent of it: F = 20 and g =
                // 25 give s = 0.76, so it takes 19 units of the 20.
                s = 0.95 * F / g;
            }
        }
        // The previous point starts at zero for each glyph, so a glyph's first word has to be a
        // move; otherwise a line would run from the start of the text.
        double pu = 0, pv = 0;
        for (int w = word(f, index + ch); w < word(f, index + ch + 1); ++w) {
            // Bit 15 says whether the stroke is drawn, bits 8 to 14 hold x and bits 0 to 7 hold y.
            // 0x8A14 draws to x = 10, y = 20.
            const unsigned v = static_cast<uint16_t>(word(f, w));
            const double gx = ((v >> 8) & 0x7F) * s + e, gy = v & 0xFF;
            const double u = (gy - yo) * k;
            // The slant shifts a point along the line in proportion to its height above the base,
            // and the width factor does not scale that shift.
            const double a = along + (gx - xo) * k * attr.width_factor + u * attr.tan_s;
            if (v & 0x8000) line(pv, pu, a, u);
            pu = u, pv = a;
        }
        // Spacing counts in design units and so grows with the height: g = 20, spacing 2, k = 0.5
        // and a width factor of 1 move the pen by 11.
        along += ((attr.fixed ? F : g) + attr.spacing) * k * attr.width_factor;
    }
    if (along_end) *along_end = along;
}

// A line_width of -1 gives a pen of 1 at whatever height; 0.1 at height 20 gives 2.
double pen_width() { return attr.line_width < 0 ? -attr.line_width : attr.height * attr.line_width; }

// Turns by the text direction first and applies the axis signs last, so an output whose y runs
// downwards needs only y_sign = -1.
void place(double x, double y, double along, double across, double* px, double* py) {
    *px = x + x_sign * (attr.cos_d * along - attr.sin_d * across);
    *py = y + y_sign * (attr.cos_d * across + attr.sin_d * along);
}

} // namespace

// Returns the number of catalogue entries, or 0 on failure. The flag is set before the file is
// tried, so a failed start is not repeated: later calls return 1 until Free_Stroke_Fonts clears
// it.
int Init_Stroke_Fonts() {
    if (initialised) return 1;
    initialised = true;
    for (Family& f : families) f.defined = 0;
    family_count = 0;
    const std::string path = data_path("STROKES.CHC");
    if (path.empty()) {
        say("Init_Stroke_Fonts: DATA-Environmentvariable nicht gesetzt !?!");
        return 0;
    }
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        say("Init_Stroke_Fonts: Can't open STROKES.CHC");
        return 0;
    }
    int n, w;
    if (std::fscanf(file, " %d %d", &n, &w) != 2) {
        say("Init_Stroke_Fonts: Format-Error in STROKES.CHC");
        std::fclose(file);
        return 0;
    }
    n = std::clamp(n, 0, int(KVL_STROKE_FAMILIES));
    // At most 49, so that a name padded to this width still fits its field with the closing zero.
    w = std::clamp(w, 0, NAME_FIELD - 1);
    for (int i = 0; i < n; ++i) {
        char name[101], glyphs[101];
        if (!Read_Delimited_String(file, name, sizeof name) || !name[0] ||
            !Read_Delimited_String(file, glyphs, sizeof glyphs) || !glyphs[0]) {
            say("Init_Stroke_Fonts: Format-Error in STROKES.CHC");
            std::fclose(file);
            return 0;
        }
        // Names longer than the table's fields refuse their family rather
        // than run past them.
        if (std::strlen(name) >= NAME_FIELD || std::strlen(glyphs) >= FILE_FIELD) continue;
        // The index follows the position in the catalogue, so a refused family leaves an undefined
        // gap and the numbers after it do not shift.
        Family& f = families[i];
        std::free(f.words);
        f = Family{};
        std::snprintf(f.name, sizeof f.name, "%-*s", w, name);
        std::memcpy(f.file, glyphs, std::strlen(glyphs) + 1);
        f.defined = 1;
    }
    std::fclose(file);
    Reset_Stroke_State();
    family_count = n;
    return n;
}

int Stroke_Fonts_Initialised() { return initialised ? 1 : 0; }

// Clears the flag as well, so that the next Init_Stroke_Fonts reads the catalogue again. Names
// handed out by Stroke_Family_Name are lost with the entries.
void Free_Stroke_Fonts() {
    for (Family& f : families) {
        std::free(f.words);
        f = Family{};
    }
    family_count = 0;
    initialised = false;
}

// Reads past a 48-byte header, then a little-endian word count and that many words. The family is
// changed only after the new block has passed block_ok, so a failed load leaves the earlier glyphs
// in place.
int Load_Stroke_Glyphs(int n) {
    if (n < 0 || n >= KVL_STROKE_FAMILIES) return 0;
    Family& f = families[n];
    FILE* file = std::fopen(data_path(f.file).c_str(), "rb");
    if (!file) return 0;
    unsigned char head[GLYPH_HEADER + 2];
    int16_t* block = nullptr;
    int count = 0;
    if (std::fread(head, 1, sizeof head, file) == sizeof head) {
        // The count is a signed 16-bit value: one above 32767 turns negative and is refused by the
        // test below.
        count = int16_t(head[GLYPH_HEADER] | head[GLYPH_HEADER + 1] << 8);
        if (count > 0) block = static_cast<int16_t*>(std::calloc(size_t(count), sizeof(int16_t)));
        if (block) {
            std::vector<unsigned char> raw(size_t(count) * 2);
            if (std::fread(raw.data(), 1, raw.size(), file) != raw.size()) {
                std::free(block);
                block = nullptr;
            } else {
                for (int i = 0; i < count; ++i)
                    block[i] = int16_t(raw[size_t(i) * 2] | raw[size_t(i) * 2 + 1] << 8);
            }
        }
    }
    std::fclose(file);
    if (!block) return 0;
    // A local entry lets block_ok judge the block before the family owns it.
    Family probe{};
    probe.words = block;
    probe.count = count;
    if (!block_ok(probe)) {
        std::free(block);
        return 0;
    }
    std::free(f.words);
    f.words = block;
    f.count = count;
    f.loaded = 1;
    const int chars = word(f, 0), widths = word(f, 5);
    if (chars > 0) {
        double sum = 0, most = word(f, widths);
        for (int i = 0; i < chars; ++i) {
            sum += word(f, widths + i);
            most = std::max(most, double(word(f, widths + i)));
        }
        const double a = sum / chars;
        // The pitch is the mean width plus a tenth of the distance to the widest glyph, rounded:
        // mean 20 and widest 30 give int(21.5) = 21.
        f.fixed_width = int(a + 0.5 + 0.1 * (most - a));
    }
    return 1;
}

// A failed load is not remembered, so the next text tries the file again.
int Ensure_Stroke_Glyphs(int n) {
    if (n < 0 || n >= KVL_STROKE_FAMILIES || !families[n].defined) return 0;
    return families[n].loaded ? 1 : Load_Stroke_Glyphs(n);
}

// Gives upright text along the line, height 1, an absolute pen of 1 and family 0. Axis signs and
// the line callback are not part of the record and stay as they are.
void Reset_Stroke_State() {
    attr = Attributes{1.0, 1.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, -1.0, 0, nullptr};
}

void Set_Stroke_Height(double h) { attr.height = h; }
void Set_Stroke_Width_Factor(double f) { attr.width_factor = f; }
void Set_Stroke_Spacing(double s) { attr.spacing = s; }
void Set_Stroke_Direction(double angle) {
    attr.direction = angle;
    attr.cos_d = std::cos(angle);
    attr.sin_d = std::sin(angle);
}
void Set_Stroke_Slant(double angle) {
    attr.tan_s = std::tan(angle);
    if (std::cos(angle) != 0) attr.slant = angle;
}
void Set_Stroke_Line_Width(double w) { attr.line_width = w; }
// A number without a defined family leaves the earlier choice in force.
void Select_Stroke_Family(int n) {
    if (n >= 0 && n < KVL_STROKE_FAMILIES && families[n].defined) attr.family = n;
}
void Set_Stroke_Axis_Signs(int xs, int ys) { x_sign = xs, y_sign = ys; }
void Set_Stroke_Line_Callback(KVL_STROKE_LINE fn) { line_callback = fn; }
// Only whether the pointer is null matters to the drawing here; what it points to is not read.
void Set_Stroke_Fixed_Pitch(const void* p) { attr.fixed = p; }

double Get_Stroke_Height() { return attr.height; }
double Get_Stroke_Width_Factor() { return attr.width_factor; }
double Get_Stroke_Spacing() { return attr.spacing; }
double Get_Stroke_Direction() { return attr.direction; }
double Get_Stroke_Slant() { return attr.slant; }
double Get_Stroke_Line_Width() { return attr.line_width; }
int Get_Stroke_Family() { return attr.family; }
const void* Get_Stroke_Fixed_Pitch() { return attr.fixed; }
int Stroke_Family_Count() { return family_count; }
const char* Stroke_Family_Name(int n) {
    return n >= 0 && n < KVL_STROKE_FAMILIES && families[n].defined ? families[n].name : nullptr;
}
int Stroke_Fixed_Width(int n) {
    return n >= 0 && n < KVL_STROKE_FAMILIES ? families[n].fixed_width : 0;
}

void Draw_Stroke_Font(double x, double y, const char* text, int max_len) {
    if (!text || attr.line_width == 0) return;
    const Family* f = text_family();
    if (!f) return;
    const double pen = pen_width();
    walk(
        *f, text, max_len,
        [&](double a0, double u0, double a1, double u1) {
            if (!line_callback) return;
            double x0, y0, x1, y1;
            place(x, y, a0, u0, &x0, &y0);
            place(x, y, a1, u1, &x1, &y1);
            line_callback(x0, y0, x1, y1, pen);
        },
        nullptr);
}

// Leaves the corners untouched when the text is null or its family is not available. With a line
// width of 0 all four corners are the start point.
void Stroke_Font_Extent(double x, double y, const char* text, int max_len, double* xs,
                        double* ys) {
    if (!text) return;
    if (attr.line_width == 0) {
        for (int i = 0; i < 4; ++i) xs[i] = x, ys[i] = y;
        return;
    }
    const Family* f = text_family();
    if (!f) return;
    bool any = false;
    double amin = 0, amax = 0, umin = 0, umax = 0;
    walk(
        *f, text, max_len,
        [&](double a0, double u0, double a1, double u1) {
            // The box starts from the first drawn stroke, not from the origin. A text without
            // drawn strokes keeps zeros, and its four corners fall on x, y.
            if (!any) amin = amax = a0, umin = umax = u0, any = true;
            amin = std::min({amin, a0, a1});
            amax = std::max({amax, a0, a1});
            umin = std::min({umin, u0, u1});
            umax = std::max({umax, u0, u1});
        },
        nullptr);
    if (any && attr.line_width > 0) {
        // Widens the box for a pen relative to the height. A pen of 5 gives p = 5 and q = -2: the
        // upper limits grow by 4.5, amin drops by 3 and umin by 6.
        const int p = std::max(int(pen_width()), 1), q = (1 - p) / 2;
        umax += (p + q) * 1.5;
        amax += (p + q) * 1.5;
        amin += q * 1.5;
        umin += q * 1.5 - 3;
    }
    // The corners go round the box: start and end of the upper edge, then end and start of the
    // lower one.
    place(x, y, amin, umax, &xs[0], &ys[0]);
    place(x, y, amax, umax, &xs[1], &ys[1]);
    place(x, y, amax, umin, &xs[2], &ys[2]);
    place(x, y, amin, umin, &xs[3], &ys[3]);
}
