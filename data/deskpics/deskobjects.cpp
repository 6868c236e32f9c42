// The pictures of the desk's objects, on the transparent grey (192, 192,
// 192):
//   Red/Yellow/Blue/Green/WhiteFolder.bmp  44 x 64, a project folder in its
//       colour (a tab on the left, the front flap lighter);
//   DetailFolderBeton/Stahl/Holz/Norm.bmp  64 x 64, the binder of a detail
//       verification with its material on the spine label: concrete
//       (grey with gravel), steel (an I-section), timber (grain), standard
//       (a paragraph sheet);
//   XObject.msk  64 x 128, the link to an external component: a component
//       block with an arrow out of it, normal above, selected below.
#include "deskpics.h"

using namespace picgen;

namespace {

const Rgb GREY{192, 192, 192}, BLACK{0, 0, 0}, WHITE{255, 255, 255}, DARK{70, 70, 70};

Rgb scale(Rgb c, double k) {
    auto f = [k](uint8_t v) { return uint8_t(std::min(255.0, std::max(0.0, v * k))); };
    return Rgb{f(c.r), f(c.g), f(c.b)};
}
Rgb lighten(Rgb c, double t) {
    auto f = [t](uint8_t v) { return uint8_t(v + (255 - v) * t); };
    return Rgb{f(c.r), f(c.g), f(c.b)};
}

// A folder 44 x 64: back with its tab, the papers, the front flap.
std::vector<uint8_t> folder(Rgb colour) {
    Picture p(44, 64, GREY);
    const Rgb back = scale(colour, 0.78), edge = scale(colour, 0.45), front = lighten(colour, 0.12);
    // The back and its tab.
    p.box(2, 12, 16, 17, back);
    p.line(16, 12, 20, 17, back);
    p.box(2, 16, 41, 58, back);
    p.frame(2, 16, 41, 58, edge);
    p.line(2, 12, 16, 12, edge);
    p.line(2, 12, 2, 16, edge);
    p.line(16, 12, 20, 16, edge);
    // Papers sticking out.
    p.box(6, 19, 38, 30, WHITE);
    p.frame(6, 19, 38, 30, DARK);
    for (int y = 22; y <= 28; y += 3)
        p.line(9, y, 33, y, Rgb{150, 150, 150});
    // The front flap, slightly lower, with a highlight along its top.
    p.box(2, 26, 41, 58, front);
    p.frame(2, 26, 41, 58, edge);
    p.line(3, 27, 40, 27, lighten(colour, 0.55));
    p.line(3, 27, 3, 57, lighten(colour, 0.35));
    // A label on the flap.
    p.box(12, 36, 31, 44, lighten(colour, 0.7));
    p.frame(12, 36, 31, 44, edge);
    // Shadow under the folder.
    p.line(4, 59, 42, 59, scale(GREY, 0.7));
    p.line(42, 18, 42, 59, scale(GREY, 0.7));
    return bmp24(p);
}

std::vector<uint8_t> red_folder() {
    return folder(Rgb{210, 50, 45});
}
std::vector<uint8_t> yellow_folder() {
    return folder(Rgb{240, 200, 50});
}
std::vector<uint8_t> blue_folder() {
    return folder(Rgb{60, 100, 205});
}
std::vector<uint8_t> green_folder() {
    return folder(Rgb{55, 165, 75});
}
std::vector<uint8_t> white_folder() {
    return folder(Rgb{238, 238, 232});
}

// A binder seen from the front: cover, spine on the left, a label with
// the material.
enum Material { BETON, STAHL, HOLZ, NORM };

std::vector<uint8_t> detail_folder(Material m) {
    Picture p(64, 64, GREY);
    const Rgb cover{95, 120, 150}, spine{60, 80, 105}, edge{30, 40, 55};
    p.box(10, 4, 55, 59, cover);
    p.box(10, 4, 19, 59, spine);
    p.frame(10, 4, 55, 59, edge);
    p.line(19, 4, 19, 59, edge);
    // Pages along the right edge.
    p.line(56, 6, 56, 60, WHITE);
    p.line(57, 8, 57, 61, Rgb{220, 220, 220});
    p.line(12, 60, 56, 60, WHITE);
    // Ring of the spine.
    p.disc(15, 50, 3, Rgb{200, 200, 210});
    p.ring(15, 50, 3, edge);
    // The label.
    const int x0 = 24, y0 = 12, x1 = 51, y1 = 42;
    p.box(x0, y0, x1, y1, WHITE);
    p.frame(x0, y0, x1, y1, edge);
    switch (m) {
    case BETON: {
        p.box(x0 + 3, y0 + 3, x1 - 3, y1 - 3, Rgb{165, 165, 160});
        const int dots[][2] = {{29, 17}, {35, 20}, {42, 16}, {46, 23}, {31, 26}, {39, 28},
                               {45, 33}, {28, 35}, {35, 37}, {42, 38}, {38, 22}, {32, 31}};
        for (const auto& d : dots)
            p.disc(d[0], d[1], 1, Rgb{95, 95, 90});
        // Reinforcement bars.
        p.disc(30, 36, 2, BLACK);
        p.disc(45, 36, 2, BLACK);
        break;
    }
    case STAHL: {
        const Rgb steel{70, 90, 130};
        p.box(x0 + 5, y0 + 4, x1 - 5, y0 + 8, steel);
        p.box(x0 + 5, y1 - 8, x1 - 5, y1 - 4, steel);
        p.box(36, y0 + 8, 39, y1 - 8, steel);
        break;
    }
    case HOLZ: {
        const Rgb wood{205, 150, 85}, grain{140, 90, 40};
        p.box(x0 + 3, y0 + 3, x1 - 3, y1 - 3, wood);
        for (int k = 0; k < 5; ++k) {
            const int y = y0 + 7 + 5 * k;
            p.line(x0 + 4, y, x0 + 12, y - 1, grain);
            p.line(x0 + 12, y - 1, x1 - 8, y + 1, grain);
            p.line(x1 - 8, y + 1, x1 - 4, y, grain);
        }
        p.ring(41, 28, 3, grain);
        break;
    }
    case NORM: {
        // A sheet with a paragraph sign drawn in strokes.
        const Rgb ink{30, 30, 90};
        p.frame(x0 + 6, y0 + 3, x1 - 6, y1 - 3, Rgb{120, 120, 120});
        p.ring(38, 22, 4, ink);
        p.ring(37, 31, 4, ink);
        p.box(34, 18, 36, 22, WHITE);
        p.box(39, 31, 41, 35, WHITE);
        for (int y = 38; y <= 38; ++y)
            p.line(x0 + 9, y, x1 - 9, y, Rgb{150, 150, 150});
        break;
    }
    }
    return bmp24(p);
}

std::vector<uint8_t> detail_beton() {
    return detail_folder(BETON);
}
std::vector<uint8_t> detail_stahl() {
    return detail_folder(STAHL);
}
std::vector<uint8_t> detail_holz() {
    return detail_folder(HOLZ);
}
std::vector<uint8_t> detail_norm() {
    return detail_folder(NORM);
}

// The external component: a component block (a beam on two supports) on
// a sheet and an arrow leaving it to the top right. The selected half has
// the sheet in the highlight and the arrow in red.
void xobject(Picture& p, int y0, bool selected) {
    const Rgb sheet = selected ? Rgb{255, 255, 210} : Rgb{232, 236, 240};
    const Rgb ink = selected ? Rgb{0, 0, 0} : Rgb{40, 60, 90};
    const Rgb arrow = selected ? Rgb{210, 30, 30} : Rgb{30, 120, 60};
    p.box(6, y0 + 10, 50, y0 + 57, sheet);
    p.frame(6, y0 + 10, 50, y0 + 57, ink);
    p.line(7, y0 + 58, 51, y0 + 58, DARK);
    p.line(51, y0 + 11, 51, y0 + 58, DARK);
    // The beam and its supports.
    p.box(11, y0 + 30, 45, y0 + 34, ink);
    for (int x : {14, 42}) {
        p.line(x, y0 + 35, x - 4, y0 + 42, ink);
        p.line(x, y0 + 35, x + 4, y0 + 42, ink);
        p.line(x - 5, y0 + 43, x + 5, y0 + 43, ink);
    }
    // Load arrows.
    for (int x : {20, 28, 36}) {
        p.line(x, y0 + 19, x, y0 + 27, ink);
        p.line(x - 2, y0 + 25, x, y0 + 28, ink);
        p.line(x + 2, y0 + 25, x, y0 + 28, ink);
    }
    // The link arrow.
    p.line(38, y0 + 26, 56, y0 + 8, arrow, 3);
    p.line(47, y0 + 6, 58, y0 + 6, arrow, 3);
    p.line(58, y0 + 6, 58, y0 + 17, arrow, 3);
}

std::vector<uint8_t> xobject_picture() {
    Picture p(64, 128, GREY);
    xobject(p, 0, false);
    xobject(p, 64, true);
    return bmp24(p);
}

const int registered = (Register_Desk_Picture("RedFolder.bmp", red_folder),
                        Register_Desk_Picture("YellowFolder.bmp", yellow_folder),
                        Register_Desk_Picture("BlueFolder.bmp", blue_folder),
                        Register_Desk_Picture("GreenFolder.bmp", green_folder),
                        Register_Desk_Picture("WhiteFolder.bmp", white_folder),
                        Register_Desk_Picture("DetailFolderBeton.bmp", detail_beton),
                        Register_Desk_Picture("DetailFolderStahl.bmp", detail_stahl),
                        Register_Desk_Picture("DetailFolderHolz.bmp", detail_holz),
                        Register_Desk_Picture("DetailFolderNorm.bmp", detail_norm),
                        Register_Desk_Picture("XObject.msk", xobject_picture));

} // namespace
