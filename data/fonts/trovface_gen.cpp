// trovface_gen: writes "trov", the product's small sign face, as a Type 1
// font (PFA). Its six letters are cross-section signs of structural
// members, drawn as outlines on a 1000-unit em:
//   A  I-beam      B  channel     C  angle
//   D  T-section   E  pipe        F  hollow rectangle
// The face is ours; the print-list fonts take their codes 208..213 from it.
//
//   trovface_gen OUTPUT.pfa
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Builds a complete Type 1 font in memory and writes it out in one go. signs() supplies the
// outlines as absolute points, charstring() turns each glyph into relative drawing commands
// through num(), and main() wraps the results in PostScript. Encryption happens twice: first each
// charstring by itself, then the whole private section that holds them, which is finally spelled
// out as hex digits. The cleartext header has to come first, because its closing eexec tells the
// interpreter to decrypt what follows.
struct Pt {
    int x, y;
};
using Contour = std::vector<Pt>;

// Type 1 charstring numbers and commands.
void num(std::vector<uint8_t>& o, int v) {
    if (v >= -107 && v <= 107) {
        o.push_back(uint8_t(v + 139));
    } else if (v >= 108 && v <= 1131) {
        v -= 108;
        o.push_back(uint8_t(247 + v / 256));
        o.push_back(uint8_t(v % 256));
    } else if (v >= -1131 && v <= -108) {
        v = -v - 108;
        o.push_back(uint8_t(251 + v / 256));
        o.push_back(uint8_t(v % 256));
    } else {
        o.push_back(255);
        for (int s = 24; s >= 0; s -= 8) o.push_back(uint8_t((uint32_t(v) >> s) & 0xFF));
    }
}

// An empty contour list is fine and gives a blank glyph, but each contour needs at least one point
// because c[0] is read unchecked.
std::vector<uint8_t> charstring(int width, const std::vector<Contour>& contours) {
    std::vector<uint8_t> o;
    num(o, 0);
    num(o, width);
    o.push_back(13); // hsbw
    Pt at{0, 0};
    for (const Contour& c : contours) {
        num(o, c[0].x - at.x);
        num(o, c[0].y - at.y);
        o.push_back(21); // rmoveto
        at = c[0];
        for (std::size_t i = 1; i < c.size(); ++i) {
            num(o, c[i].x - at.x);
            num(o, c[i].y - at.y);
            o.push_back(5); // rlineto
            at = c[i];
        }
        // closepath leaves the current point at the last vertex, so `at` is not reset and the next
        // rmoveto is measured from there.
        o.push_back(9); // closepath
    }
    o.push_back(14); // endchar
    return o;
}

std::vector<uint8_t> encrypt(const std::vector<uint8_t>& plain, uint16_t r) {
    std::vector<uint8_t> out;
    for (uint8_t p : plain) {
        uint8_t c = uint8_t(p ^ (r >> 8));
        // Each cipher byte feeds the next key, so bytes must be processed in order. The unsigned
        // factors matter: the product can exceed the int range before the cast keeps its low 16
        // bits.
        r = uint16_t((c + r) * 52845u + 22719u);
        out.push_back(c);
    }
    return out;
}

// Outer contours run counter-clockwise, holes clockwise.
Contour rect(int x1, int y1, int x2, int y2, bool hole = false) {
    if (hole) return {{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}};
    return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
}

Contour circle(int cx, int cy, int r, bool hole) {
    Contour c;
    const int n = 32;
    for (int i = 0; i < n; ++i) {
        // Counting the angle down reverses the direction for a hole, so the nonzero winding fill
        // leaves it empty. The start point is not repeated, since closepath draws the last edge.
        double a = 2 * M_PI * (hole ? n - i : i) / n;
        c.push_back({int(std::lround(cx + r * std::cos(a))), int(std::lround(cy + r * std::sin(a)))});
    }
    return c;
}

struct Sign {
    const char* name;
    std::vector<Contour> contours;
};

// Every sign is centred on x = 400, half the advance width set in main(), and stands 700 units
// high on the baseline.
std::vector<Sign> signs() {
    return {
        // I-beam: flanges 100 thick, web 90.
        {"A", {{{100, 0}, {700, 0}, {700, 100}, {445, 100}, {445, 600}, {700, 600}, {700, 700},
                {100, 700}, {100, 600}, {355, 600}, {355, 100}, {100, 100}}}},
        // Channel open to the right.
        {"B", {{{150, 0}, {650, 0}, {650, 100}, {250, 100}, {250, 600}, {650, 600}, {650, 700},
                {150, 700}}}},
        // Angle.
        {"C", {{{150, 0}, {650, 0}, {650, 100}, {250, 100}, {250, 700}, {150, 700}}}},
        // T-section.
        {"D", {{{355, 0}, {445, 0}, {445, 600}, {700, 600}, {700, 700}, {100, 700}, {100, 600},
                {355, 600}}}},
        // Pipe.
        {"E", {circle(400, 350, 350, false), circle(400, 350, 260, true)}},
        // Hollow rectangle.
        {"F", {rect(100, 0, 700, 700), rect(190, 90, 610, 610, true)}},
    };
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: trovface_gen OUTPUT.pfa\n");
        return 1;
    }
    const int width = 800;
    std::vector<Sign> all = signs();
    std::string clear =
        "%!PS-AdobeFont-1.0: Trov 001.000\n"
        "11 dict begin\n"
        "/FontInfo 3 dict dup begin\n"
        "/FullName (trov) readonly def\n/FamilyName (trov) readonly def\n"
        "/Weight (Regular) readonly def\nend readonly def\n"
        "/FontName /Trov def\n"
        "/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\n";
    // The one-letter name serves as both glyph name and character code: "A" gives "dup 65 /A put".
    for (const Sign& s : all)
        clear += "dup " + std::to_string(int(s.name[0])) + " /" + s.name + " put\n";
    clear += "readonly def\n/PaintType 0 def\n/FontType 1 def\n"
             "/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n"
             "/FontBBox {0 -200 800 800} readonly def\n"
             "currentdict end\ncurrentfile eexec\n";

    // The private dictionary has room for exactly the eight entries defined here, so a new entry
    // needs a larger count. CharStrings goes into the font dictionary instead, which "2 index"
    // fetches.
    std::string priv =
        "dup /Private 8 dict dup begin\n"
        "/RD {string currentfile exch readstring pop} executeonly def\n"
        "/ND {noaccess def} executeonly def\n/NP {noaccess put} executeonly def\n"
        "/BlueValues [-10 0 700 710] ND\n/MinFeature {16 16} ND\n/password 5839 def\n"
        "/lenIV 4 def\n/Subrs 0 array ND\n"
        "2 index /CharStrings " +
        std::to_string(all.size() + 1) + " dict dup begin\n";
    std::vector<uint8_t> body(priv.begin(), priv.end());
    auto add_glyph = [&](const std::string& name, const std::vector<Contour>& contours) {
        std::vector<uint8_t> cs = {0, 0, 0, 0}; // lenIV bytes
        std::vector<uint8_t> plain = charstring(width, contours);
        cs.insert(cs.end(), plain.begin(), plain.end());
        cs = encrypt(cs, 4330);
        // The length includes the four lead bytes, so .notdef announces 9 for its 5 command bytes.
        // Exactly one space may follow RD, as the binary data starts right after it.
        std::string head = "/" + name + " " + std::to_string(cs.size()) + " RD ";
        body.insert(body.end(), head.begin(), head.end());
        body.insert(body.end(), cs.begin(), cs.end());
        std::string tail = " ND\n";
        body.insert(body.end(), tail.begin(), tail.end());
    };
    add_glyph(".notdef", {});
    for (const Sign& s : all) add_glyph(s.name, s.contours);
    std::string end = "end\nend\nreadonly put\nnoaccess put\n"
                      "dup /FontName get exch definefont pop\nmark currentfile closefile\n";
    body.insert(body.end(), end.begin(), end.end());
    // eexec discards the first four decrypted bytes, so these fillers keep the real text intact.
    std::vector<uint8_t> plain = {0, 0, 0, 0};
    plain.insert(plain.end(), body.begin(), body.end());
    std::vector<uint8_t> enc = encrypt(plain, 55665);

    std::string out = clear;
    static const char hex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < enc.size(); ++i) {
        out += hex[enc[i] >> 4];
        out += hex[enc[i] & 15];
        // A break after 32 bytes gives lines of 64 digits.
        if (i % 32 == 31) out += '\n';
    }
    out += '\n';
    // The 512 zeros are the customary trailer after the encrypted part, and cleartomark then
    // clears the stack down to the mark set before closefile.
    for (int i = 0; i < 8; ++i) out += std::string(64, '0') + "\n";
    out += "cleartomark\n";
    FILE* f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "trovface_gen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
