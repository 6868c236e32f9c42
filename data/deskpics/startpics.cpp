// The pictures of the desktop's start and of the class choice:
//   Startup1/2/3.bmp  850 x 638, 24 bits: the start screen's three
//       pictures (dawn, morning, day over a framework of beams and
//       columns); the right half keeps a calm panel behind the progress
//       boxes (from x 465, y 421) and the texts (y 333 to 416);
//   littlecloud.bmp   151 x 63: the cloud of the start's end, on the key
//       colour (0, 128, 0) that the start screen leaves out;
//   trov-logo.bmp     94 x 67: the maker's mark above the tool column, on
//       the transparent (212, 208, 200);
//   DetNchwSelectString.bmp  the lettering "DETAILNACHWEISE" that the class
//       choice shows for the detail verifications (on (192, 192, 192));
//   R7Logo.bmp        the "R7" family mark in front of the programs named
//       "R7-..." (on (192, 192, 192));
//   PDFDoku.MSK       64 x 64 picture symbol of a linked PDF document.
#include "deskpics.h"

using namespace picgen;

namespace {

const Rgb GREY{192, 192, 192}, BLACK{0, 0, 0}, WHITE{255, 255, 255};

Rgb mix(Rgb a, Rgb b, double t) {
    auto f = [t](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (y - x) * t)); };
    return Rgb{f(a.r, b.r), f(a.g, b.g), f(a.b, b.b)};
}

// Capital letters and digits of 5 x 7 cells, rows top down, bit 4 left.
struct Glyph {
    char c;
    uint8_t rows[7];
};
const Glyph GLYPHS[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}}, {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}}, {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}}, {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
};

// Text in the cell font, each cell scale x scale pixels, 6 cells a letter.
void letters(Picture& p, int x, int y, const char* text, int scale, Rgb c) {
    for (; *text; ++text, x += 6 * scale) {
        for (const Glyph& g : GLYPHS) {
            if (g.c != *text) continue;
            for (int r = 0; r < 7; ++r)
                for (int k = 0; k < 5; ++k)
                    if (g.rows[r] & (0x10 >> k))
                        p.box(x + k * scale, y + r * scale, x + (k + 1) * scale - 1, y + (r + 1) * scale - 1, c);
        }
    }
}

// A start picture: sky from `top` to `horizon`, ground, a framework of two
// storeys whose steel shows `steel`, and the calm panel on the right.
std::vector<uint8_t> start_picture(Rgb top, Rgb horizon, Rgb ground, Rgb steel, double sun) {
    Picture p(850, 638, top);
    for (int y = 0; y < 638; ++y) {
        const Rgb row = y < 470 ? mix(top, horizon, y / 470.0) : mix(ground, mix(ground, BLACK, 0.3), (y - 470) / 168.0);
        for (int x = 0; x < 850; ++x) p.put(x, y, row);
    }
    // The sun rises with the pictures.
    const int sun_y = int(380 - 260 * sun);
    p.disc(160, sun_y, 38, mix(Rgb{255, 170, 80}, Rgb{255, 245, 200}, sun));
    // The framework: columns, beams and bracing of two storeys.
    for (int i = 0; i < 4; ++i) {
        const int x = 60 + 120 * i;
        p.box(x, 250, x + 9, 470, steel);
    }
    for (int level : {250, 360}) p.box(60, level, 429, level + 9, steel);
    for (int i = 0; i < 3; ++i) {
        const int x = 60 + 120 * i;
        p.line(x + 9, 469, x + 120, 369, steel, 3);
        p.line(x + 9, 359, x + 120, 259, steel, 3);
    }
    // The panel behind progress and texts.
    const Rgb panel = mix(horizon, WHITE, 0.75);
    p.box(450, 310, 830, 450, panel);
    p.frame(450, 310, 830, 450, mix(panel, BLACK, 0.35));
    // The product's name in the upper right.
    letters(p, 470, 60, "TROV", 8, mix(steel, BLACK, 0.2));
    return bmp24(p);
}

std::vector<uint8_t> startup1() {
    return start_picture(Rgb{18, 24, 70}, Rgb{200, 110, 90}, Rgb{40, 45, 40}, Rgb{60, 60, 70}, 0.0);
}
std::vector<uint8_t> startup2() {
    return start_picture(Rgb{50, 90, 160}, Rgb{240, 190, 140}, Rgb{70, 90, 60}, Rgb{150, 70, 50}, 0.5);
}
std::vector<uint8_t> startup3() {
    return start_picture(Rgb{70, 140, 220}, Rgb{200, 230, 250}, Rgb{90, 140, 70}, Rgb{200, 60, 40}, 1.0);
}

std::vector<uint8_t> little_cloud() {
    const Rgb key{0, 128, 0};
    Picture p(151, 63, key);
    const struct {
        int x, y, r;
    } puffs[] = {{30, 40, 18}, {55, 30, 24}, {85, 26, 26}, {113, 34, 21}, {130, 43, 15}, {75, 44, 18}};
    for (const auto& f : puffs) p.disc(f.x, f.y, f.r, Rgb{225, 230, 238});
    for (const auto& f : puffs) p.disc(f.x - 3, f.y - 4, f.r - 5, WHITE);
    return bmp24(p);
}

std::vector<uint8_t> trov_logo() {
    Picture p(94, 67, Rgb{212, 208, 200});
    const Rgb blue{20, 70, 150};
    // The desk area begins on the box's last row (y 71 on the screen, the
    // picture's row 66): the mark ends five rows above it.
    p.box(4, 2, 89, 44, blue);
    // A truss in the badge.
    p.line(10, 37, 83, 37, WHITE, 2);
    p.line(10, 9, 83, 9, WHITE, 2);
    for (int i = 0; i < 5; ++i) {
        const int x = 10 + i * 73 / 5, next = 10 + (i + 1) * 73 / 5;
        p.line(x, 37, next, 9, WHITE, 1);
        p.line(next, 9, next, 37, WHITE, 1);
    }
    letters(p, 24, 47, "TROV", 2, blue);
    return bmp24(p);
}

std::vector<uint8_t> detail_string() {
    Picture p(6 * 15 + 4, 11, GREY);
    letters(p, 2, 2, "DETAILNACHWEISE", 1, Rgb{0, 0, 128});
    return bmp24(p);
}

std::vector<uint8_t> r7_logo() {
    Picture p(22, 13, GREY);
    p.box(0, 0, 21, 12, Rgb{170, 20, 30});
    letters(p, 4, 3, "R7", 1, WHITE);
    return bmp24(p);
}

std::vector<uint8_t> pdf_symbol() {
    Picture p(64, 64, GREY);
    // A sheet with a folded corner and red lettering.
    p.box(14, 6, 50, 58, WHITE);
    p.frame(14, 6, 50, 58, BLACK);
    for (int k = 0; k < 10; ++k) p.line(40 + k, 6, 50, 16 - k, GREY);
    p.line(40, 6, 40, 16, BLACK);
    p.line(40, 16, 50, 16, BLACK);
    p.line(40, 6, 50, 16, BLACK);
    p.box(14, 26, 50, 38, Rgb{190, 20, 20});
    letters(p, 18, 29, "PDF", 1, WHITE);
    for (int y = 44; y <= 52; y += 4) p.line(19, y, 45, y, Rgb{120, 120, 120});
    return bmp24(p);
}

const int registered = (Register_Desk_Picture("Startup1.bmp", startup1),
                        Register_Desk_Picture("Startup2.bmp", startup2),
                        Register_Desk_Picture("Startup3.bmp", startup3),
                        Register_Desk_Picture("littlecloud.bmp", little_cloud),
                        Register_Desk_Picture("trov-logo.bmp", trov_logo),
                        Register_Desk_Picture("DetNchwSelectString.bmp", detail_string),
                        Register_Desk_Picture("R7Logo.bmp", r7_logo),
                        Register_Desk_Picture("PDFDoku.MSK", pdf_symbol));

} // namespace
