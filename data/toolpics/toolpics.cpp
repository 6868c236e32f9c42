// toolpics DATADIR: draws the pictures of the tool utilities as
// uncompressed 24-bit bitmaps into DATADIR (Anima2, animsandclock, Davod3,
// UComment, Schraffur).
// toolpics --leiste FILE: the print manager's toolbar strip KVL-Buts.bmp
// (16 colours), whose copy stands in data/kvl beside the sample lists;
// toolpics --vergleich FILE: 0 when FILE is the strip the generator draws.
//  - KVL-Buts.bmp: the print manager's toolbar strip, 740 x 340; every
//    button is 67 pixels high and lies in its own column at y 68 (normal),
//    136 (hover), 204 (pressed) and 272 (disabled), on the transparent grey
//    (192, 192, 192);
//  - Anima2.bmp: twelve 84 x 84 frames of the busy animation at
//    x = 1 + 85 k, y = 1 (a hand going round a dial), yellow (255, 255, 0)
//    counting as transparent;
//  - animsandclock.bmp: twelve 31 x 62 frames of the sand clock at x = 31 k,
//    the sand running from the upper bulb into the lower one;
//  - Davod3.bmp: three 36 x 36 buttons (cancel, help, confirm) in the rows
//    0, 36 and 72, each a row of four cells (disabled, normal, hover,
//    pressed), as a view area's bitmap button takes them;
//  - UComment.bmp: the comment sheet's picture, 62 x 66, on the
//    transparent grey;
//  - Schraffur.bmp: twelve hatchings of 40 x 16 one under the other,
//    column 0 in ink, column 1 grey (a picture selector's strip).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

struct Rgb {
    uint8_t r, g, b;
};
const Rgb GREY{192, 192, 192}, WHITE{255, 255, 255}, BLACK{0, 0, 0}, DARK{96, 96, 96},
    FACE{214, 210, 202}, HOVER{236, 232, 222}, PRESS{170, 166, 160}, OFF{150, 150, 150},
    BLUE{0, 90, 170}, RED{190, 30, 30}, GREEN{30, 140, 60}, YELLOW{255, 255, 0}, SAND{214, 170, 60},
    GLASS{220, 236, 246};

struct Picture {
    int w, h;
    std::vector<Rgb> px;
    Picture(int w_, int h_, Rgb fill) : w(w_), h(h_), px(size_t(w_) * h_, fill) {}
    void put(int x, int y, Rgb c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * w + x] = c;
    }
    void box(int x0, int y0, int x1, int y1, Rgb c) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                put(x, y, c);
    }
    void frame(int x0, int y0, int x1, int y1, Rgb c) {
        for (int x = x0; x <= x1; ++x)
            put(x, y0, c), put(x, y1, c);
        for (int y = y0; y <= y1; ++y)
            put(x0, y, c), put(x1, y, c);
    }
    void line(double x0, double y0, double x1, double y1, Rgb c, int thick = 1) {
        int n = int(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
        for (int i = 0; i <= n; ++i) {
            double t = double(i) / n;
            int x = int(std::lround(x0 + t * (x1 - x0))), y = int(std::lround(y0 + t * (y1 - y0)));
            box(x - thick / 2, y - thick / 2, x + (thick - 1) / 2, y + (thick - 1) / 2, c);
        }
    }
    void disc(int cx, int cy, int r, Rgb c) {
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x)
                if (x * x + y * y <= r * r) put(cx + x, cy + y, c);
    }
    void ring(int cx, int cy, int r, Rgb c) {
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x) {
                int d = x * x + y * y;
                if (d <= r * r && d > (r - 2) * (r - 2)) put(cx + x, cy + y, c);
            }
    }
};

void put16(std::vector<uint8_t>& o, unsigned v) {
    o.push_back(uint8_t(v));
    o.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& o, unsigned v) {
    put16(o, v & 0xFFFF);
    put16(o, v >> 16);
}

void header(std::vector<uint8_t>& o, const Picture& p, int bits, unsigned row, unsigned colours) {
    const unsigned offset = 54 + 4 * colours;
    o.push_back('B');
    o.push_back('M');
    put32(o, offset + row * unsigned(p.h));
    put32(o, 0);
    put32(o, offset);
    put32(o, 40);
    put32(o, unsigned(p.w));
    put32(o, unsigned(p.h));
    put16(o, 1);
    put16(o, unsigned(bits));
    put32(o, 0); // no compression
    put32(o, row * unsigned(p.h));
    put32(o, 2835);
    put32(o, 2835);
    put32(o, colours);
    put32(o, 0);
}

// 24 bits a pixel, rows bottom-up.
std::vector<uint8_t> bmp24(const Picture& p) {
    const unsigned row = unsigned(p.w * 3 + 3) & ~3u;
    std::vector<uint8_t> o;
    header(o, p, 24, row, 0);
    for (int y = p.h - 1; y >= 0; --y) {
        size_t start = o.size();
        for (int x = 0; x < p.w; ++x) {
            Rgb c = p.px[size_t(y) * p.w + x];
            o.push_back(c.b);
            o.push_back(c.g);
            o.push_back(c.r);
        }
        while (o.size() - start < row)
            o.push_back(0);
    }
    return o;
}

// 16 colours (4 bits a pixel) from the colours the picture uses: the
// toolbar strip travels with the sample lists, so it is kept small.
std::vector<uint8_t> bmp4(const Picture& p) {
    std::vector<Rgb> palette;
    auto index = [&palette](Rgb c) {
        for (size_t i = 0; i < palette.size(); ++i)
            if (palette[i].r == c.r && palette[i].g == c.g && palette[i].b == c.b) return int(i);
        palette.push_back(c);
        return int(palette.size()) - 1;
    };
    std::vector<int> idx(p.px.size());
    for (size_t i = 0; i < p.px.size(); ++i)
        idx[i] = index(p.px[i]);
    if (palette.size() > 16) return {};
    const unsigned row = unsigned((p.w + 1) / 2 + 3) & ~3u;
    std::vector<uint8_t> o;
    header(o, p, 4, row, 16);
    palette.resize(16, BLACK);
    for (const Rgb& c : palette) {
        o.push_back(c.b);
        o.push_back(c.g);
        o.push_back(c.r);
        o.push_back(0);
    }
    for (int y = p.h - 1; y >= 0; --y) {
        size_t start = o.size();
        for (int x = 0; x < p.w; x += 2) {
            int hi = idx[size_t(y) * p.w + x], lo = x + 1 < p.w ? idx[size_t(y) * p.w + x + 1] : 0;
            o.push_back(uint8_t(hi << 4 | lo));
        }
        while (o.size() - start < row)
            o.push_back(0);
    }
    return o;
}

bool write_file(const std::string& path, const std::vector<uint8_t>& o) {
    if (o.empty()) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(o.data(), 1, o.size(), f) == o.size();
    return std::fclose(f) == 0 && ok;
}

// A raised button face with a symbol in the given state (0 normal, 1 hover,
// 2 pressed, 3 disabled).
void button(Picture& p, int x0, int y0, int w, int h, int state, int symbol) {
    Rgb face = state == 1 ? HOVER : state == 2 ? PRESS : FACE;
    int d = state == 2 ? 1 : 0;
    p.box(x0 + 1, y0 + 1, x0 + w - 2, y0 + h - 2, face);
    Rgb light = state == 2 ? DARK : WHITE, shade = state == 2 ? WHITE : DARK;
    p.line(x0 + 1, y0 + 1, x0 + w - 2, y0 + 1, light);
    p.line(x0 + 1, y0 + 1, x0 + 1, y0 + h - 2, light);
    p.line(x0 + 1, y0 + h - 2, x0 + w - 2, y0 + h - 2, shade);
    p.line(x0 + w - 2, y0 + 1, x0 + w - 2, y0 + h - 2, shade);
    const int cx = x0 + w / 2 + d, cy = y0 + h / 2 + d;
    const Rgb ink = state == 3 ? OFF : BLUE, warn = state == 3 ? OFF : RED,
              ok = state == 3 ? OFF : GREEN;
    const int r = std::min(w, h) / 3;
    switch (symbol) {
    case 0: // a sheet with a plus: new
        p.frame(cx - r + 2, cy - r, cx + r - 2, cy + r, ink);
        p.line(cx, cy - r / 2, cx, cy + r / 2, ok, 3);
        p.line(cx - r / 2, cy, cx + r / 2, cy, ok, 3);
        break;
    case 1: // a cross: delete, cancel
        p.line(cx - r, cy - r, cx + r, cy + r, warn, 3);
        p.line(cx - r, cy + r, cx + r, cy - r, warn, 3);
        break;
    case 2: // an arrow to the right: output
        p.line(cx - r, cy, cx + r, cy, ink, 3);
        p.line(cx + r, cy, cx + r / 3, cy - r / 2, ink, 3);
        p.line(cx + r, cy, cx + r / 3, cy + r / 2, ink, 3);
        break;
    case 3: // an eye: view
        p.ring(cx, cy, r, ink);
        p.disc(cx, cy, r / 3, ink);
        break;
    case 4: // lines with a cross: delete lists
        for (int k = -1; k <= 1; ++k)
            p.line(cx - r, cy + k * r / 2, cx + r / 2, cy + k * r / 2, ink);
        p.line(cx, cy, cx + r, cy + r, warn, 3);
        p.line(cx, cy + r, cx + r, cy, warn, 3);
        break;
    case 5: // a speech box: remarks
        p.frame(cx - r, cy - r, cx + r, cy + r / 2, ink);
        p.line(cx - r / 2, cy + r / 2, cx - r, cy + r, ink);
        break;
    case 6: // two boxes with arrows: translation files
        p.frame(cx - r, cy - r, cx - 2, cy, ink);
        p.frame(cx + 2, cy, cx + r, cy + r, ink);
        p.line(cx - r / 2, cy + 2, cx - r / 2, cy + r, ok);
        break;
    case 7: // a question mark: help
        p.ring(cx, cy - r / 3, r / 2, ink);
        p.box(cx - 1, cy, cx + 1, cy + r / 3, ink);
        p.box(cx - 1, cy + r / 2 + 1, cx + 1, cy + r / 2 + 3, ink);
        break;
    case 8: // a check mark: end with saving, confirm
        p.line(cx - r, cy, cx - r / 3, cy + r, ok, 3);
        p.line(cx - r / 3, cy + r, cx + r, cy - r, ok, 3);
        break;
    default: // a disk: save settings
        p.box(cx - r, cy - r, cx + r, cy + r, ink);
        p.box(cx - r / 2, cy - r, cx + r / 2, cy - r / 3, WHITE);
        p.box(cx - r / 2, cy + r / 3, cx + r / 2, cy + r, WHITE);
        break;
    }
}

Picture toolbar() {
    Picture p(740, 340, GREY);
    struct B {
        int width, x, symbol;
    };
    const B buttons[11] = {{52, 297, 0}, {55, 349, 1}, {52, 408, 2}, {50, 460, 3},
                           {48, 510, 4}, {45, 565, 5}, {45, 610, 6}, {33, 655, 7},
                           {43, 688, 8}, {43, 216, 1}, {41, 255, 9}};
    const int rows[4] = {68, 136, 204, 272}; // normal, hover, pressed, disabled
    for (const B& b : buttons)
        for (int s = 0; s < 4; ++s)
            button(p, b.x, rows[s], b.width, 67, s, b.symbol);
    return p;
}

Picture animation() {
    Picture p(1 + 85 * 12, 86, YELLOW);
    for (int k = 0; k < 12; ++k) {
        const int x0 = 1 + 85 * k, cx = x0 + 42, cy = 43;
        p.disc(cx, cy, 38, WHITE);
        p.ring(cx, cy, 38, BLUE);
        for (int m = 0; m < 12; ++m) {
            double a = m * M_PI / 6;
            p.line(cx + 30 * std::sin(a), cy - 30 * std::cos(a), cx + 35 * std::sin(a),
                   cy - 35 * std::cos(a), m == k ? RED : DARK, 2);
        }
        double a = k * M_PI / 6;
        p.line(cx, cy, cx + 26 * std::sin(a), cy - 26 * std::cos(a), RED, 3);
        p.disc(cx, cy, 4, BLUE);
    }
    return p;
}

Picture sand_clock() {
    Picture p(31 * 12, 62, GREY);
    for (int k = 0; k < 12; ++k) {
        const int x0 = 31 * k;
        p.box(x0 + 2, 0, x0 + 28, 3, DARK);
        p.box(x0 + 2, 58, x0 + 28, 61, DARK);
        // The two bulbs: each row narrows towards the waist at row 31.
        for (int y = 4; y <= 57; ++y) {
            int half = 2 + std::abs(y - 31) * 11 / 27;
            p.put(x0 + 15 - half - 1, y, BLACK);
            p.put(x0 + 15 + half + 1, y, BLACK);
            bool upper = y < 31;
            // Sand: the upper bulb empties from the top, the lower one fills
            // from the bottom, one twelfth a frame.
            int upper_top = 6 + k * 24 / 11, lower_top = 57 - k * 24 / 11;
            bool sand = upper ? y >= upper_top && y < 31 : y >= lower_top;
            for (int x = x0 + 15 - half; x <= x0 + 15 + half; ++x)
                p.put(x, y, sand ? SAND : GLASS);
        }
        if (k < 11) p.line(x0 + 15, 31, x0 + 15, 56, SAND); // the running thread of sand
    }
    return p;
}

Picture comment_buttons() {
    Picture p(144, 108, GREY);
    const int symbols[3] = {1, 7, 8}; // cancel, help, confirm
    // The columns of a view area's bitmap button: disabled, normal, under
    // the mouse, pressed.
    const int states[4] = {3, 0, 1, 2};
    for (int b = 0; b < 3; ++b)
        for (int c = 0; c < 4; ++c)
            button(p, 36 * c, 36 * b, 36, 36, states[c], symbols[b]);
    return p;
}

// The comment sheet's picture: a sheet of paper with lines of writing, a
// speech bubble over its corner and a pencil across it.
Picture comment_picture() {
    Picture p(62, 66, GREY);
    p.box(6, 10, 43, 61, WHITE);
    p.frame(6, 10, 43, 61, DARK);
    p.line(44, 11, 44, 62, BLACK);
    p.line(7, 62, 44, 62, BLACK);
    for (int y = 20; y <= 54; y += 6)
        p.line(11, y, y == 54 ? 26 : 38, y, BLUE);
    // The bubble.
    p.box(30, 2, 59, 22, HOVER);
    p.frame(30, 2, 59, 22, BLUE);
    p.line(36, 23, 33, 29, BLUE);
    p.line(33, 29, 42, 23, BLUE);
    p.line(34, 23, 40, 23, HOVER);
    for (int x = 36; x <= 52; x += 8)
        p.disc(x, 12, 2, BLUE);
    // The pencil, from the upper right down to its point on the paper.
    p.line(57, 30, 30, 57, SAND, 5);
    p.line(59, 32, 32, 59, DARK);
    p.line(55, 28, 28, 55, DARK);
    p.line(30, 57, 26, 61, BLACK, 2);
    p.line(57, 30, 54, 27, RED, 5);
    return p;
}

// Twelve hatchings of 40 x 16 one under the other, column 0 in ink, column 1
// in grey: the pictures of a view area's picture selector.
Picture hatchings() {
    Picture p(80, 16 * 12, WHITE);
    for (int k = 0; k < 12; ++k)
        for (int c = 0; c < 2; ++c) {
            const Rgb ink = c == 0 ? BLACK : OFF;
            const int x0 = 40 * c, y0 = 16 * k;
            p.frame(x0 + 1, y0 + 1, x0 + 38, y0 + 14, ink);
            const int step = 3 + k / 3;
            for (int x = 2; x < 38; ++x)
                for (int y = 2; y < 14; ++y) {
                    bool on = false;
                    switch (k % 3) {
                    case 0:
                        on = (x + y) % step == 0;
                        break;
                    case 1:
                        on = (x - y + 40) % step == 0;
                        break;
                    default:
                        on = y % step == 0 || x % (2 * step) == 0;
                        break;
                    }
                    if (on) p.put(x0 + x, y0 + y, ink);
                }
        }
    return p;
}

} // namespace

int main(int argc, char** argv) {
    const std::string first = argc > 1 ? argv[1] : "";
    if (argc == 3 && first == "--vergleich") {
        std::ifstream in(argv[2], std::ios::binary);
        std::vector<uint8_t> have((std::istreambuf_iterator<char>(in)), {});
        if (have == bmp4(toolbar())) return 0;
        std::fprintf(stderr, "toolpics: %s ist nicht die gezeichnete Leiste\n", argv[2]);
        return 1;
    }
    if (argc == 3 && first == "--leiste") return write_file(argv[2], bmp4(toolbar())) ? 0 : 1;
    if (argc != 2) {
        std::fprintf(stderr, "Aufruf: toolpics DATENORDNER | --leiste DATEI | --vergleich DATEI\n");
        return 2;
    }
    const std::string dir = argv[1];
    mkdir(dir.c_str(), 0755);
    bool ok = write_file(dir + "/Anima2.bmp", bmp24(animation())) &&
              write_file(dir + "/animsandclock.bmp", bmp24(sand_clock())) &&
              write_file(dir + "/Davod3.bmp", bmp24(comment_buttons())) &&
              write_file(dir + "/UComment.bmp", bmp24(comment_picture())) &&
              write_file(dir + "/Schraffur.bmp", bmp24(hatchings()));
    if (!ok) {
        std::fprintf(stderr, "toolpics: %s nicht beschreibbar\n", dir.c_str());
        return 1;
    }
    return 0;
}
