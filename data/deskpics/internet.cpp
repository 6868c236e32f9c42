// Internet.bmp: the internet panel of the desk tool row, 229 x 122, three
// areas the panel reacts to:
//   (5, 8)-(217, 34)   the installation's web address (a globe, "INTERNET");
//   (5, 43)-(215, 79)  the patch installer Nachzug (an arrow into a box,
//                      "UPDATES");
//   (5, 91)-(120, 117) nothing but closing the panel ("ZURUECK").
#include "deskpics.h"

#include <cstring>

using namespace picgen;

namespace {

const Rgb PANEL{236, 232, 222}, FACE{214, 210, 202}, DARK{96, 96, 96}, WHITE{255, 255, 255},
    INK{20, 20, 20}, BLUE{40, 90, 180}, SEA{150, 190, 235}, GREEN{40, 140, 60}, RED{190, 40, 40};

// The capitals the labels need, 5 x 7, a row a byte (bit 4 the left).
struct Glyph {
    char c;
    uint8_t rows[7];
};
const Glyph GLYPHS[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
};

// A label in capitals, each pixel doubled.
void label(Picture& p, int x, int y, const char* text, Rgb c) {
    for (; *text; ++text, x += 12) {
        for (const Glyph& g : GLYPHS) {
            if (g.c != *text) continue;
            for (int r = 0; r < 7; ++r)
                for (int k = 0; k < 5; ++k)
                    if (g.rows[r] & (0x10 >> k))
                        p.box(x + 2 * k, y + 2 * r, x + 2 * k + 1, y + 2 * r + 1, c);
        }
    }
}

// A raised field of the panel.
void field(Picture& p, int x0, int y0, int x1, int y1) {
    p.box(x0, y0, x1, y1, FACE);
    p.line(x0, y0, x1, y0, WHITE);
    p.line(x0, y0, x0, y1, WHITE);
    p.line(x0, y1, x1, y1, DARK);
    p.line(x1, y0, x1, y1, DARK);
}

std::vector<uint8_t> draw() {
    Picture p(229, 122, PANEL);
    p.frame(0, 0, 228, 121, DARK);
    field(p, 5, 8, 217, 34);
    field(p, 5, 43, 215, 79);
    field(p, 5, 91, 120, 117);
    // The globe.
    p.disc(21, 21, 10, SEA);
    p.ring(21, 21, 10, BLUE);
    p.line(11, 21, 31, 21, BLUE);
    p.line(21, 11, 21, 31, BLUE);
    p.ring(21, 21, 5, BLUE);
    label(p, 40, 14, "INTERNET", INK);
    // The arrow into the box.
    p.frame(12, 60, 32, 74, INK);
    p.line(22, 47, 22, 66, GREEN, 3);
    p.line(16, 60, 22, 67, GREEN, 2);
    p.line(28, 60, 22, 67, GREEN, 2);
    label(p, 40, 54, "UPDATES", INK);
    // Back.
    p.line(12, 104, 24, 97, RED, 2);
    p.line(12, 104, 24, 111, RED, 2);
    label(p, 30, 98, "ZURUECK", INK);
    return bmp24(p);
}

const int registered = Register_Desk_Picture("Internet.bmp", draw);

} // namespace
