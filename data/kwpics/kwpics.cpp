// The forces selection's pictures (DATA): the strip Kraftwahl.bmp with the
// table's small pictures (subgroup kinds, cut icons, tick, candidate mark)
// and its buttons (group select and deselect, identification, header,
// transformation rules), and KwaFotoSymbols.bmp with the axis labels,
// bar-end labels and the cut marker that the picture view places in 3D.
//
//   kwpics <DATA folder>
#include "../picgen/picgen.h"

#include <cstdio>
#include <string>

namespace {

using picgen::Picture;
using picgen::Rgb;

const Rgb PAPER{255, 251, 240}, BLACK{0, 0, 0}, WHITE{255, 255, 255}, BLUE{0, 90, 180},
    RED{210, 30, 30}, GREEN{20, 140, 60}, GREY{160, 160, 160}, FACE{228, 228, 222},
    SHADE{120, 120, 120}, ORANGE{255, 60, 0}, YELLOW{250, 200, 40};

// A raised button face w x h at (x, y); `sunk` draws it pressed.
void button(Picture& p, int x, int y, int w, int h, bool sunk) {
    p.box(x, y, x + w - 1, y + h - 1, FACE);
    const Rgb a = sunk ? SHADE : WHITE, b = sunk ? WHITE : SHADE;
    p.line(x, y, x + w - 1, y, a);
    p.line(x, y, x, y + h - 1, a);
    p.line(x + w - 1, y, x + w - 1, y + h - 1, b);
    p.line(x, y + h - 1, x + w - 1, y + h - 1, b);
}

using Symbol = void (*)(Picture&, int, int, int, int, Rgb);

// A button row: column 0 disabled (grey symbol), 1 enabled, 2 pressed.
void button_row(Picture& p, int row, int w, int h, Symbol symbol, Rgb colour) {
    for (int col = 0; col < 3; ++col) {
        const int x = col * w;
        button(p, x, row, w, h, col == 2);
        const int d = col == 2 ? 1 : 0;
        symbol(p, x + d, row + d, w, h, col == 0 ? GREY : colour);
    }
}

void sym_plus(Picture& p, int x, int y, int w, int h, Rgb c) {
    p.line(x + w / 2, y + 4, x + w / 2, y + h - 5, c, 2);
    p.line(x + 5, y + h / 2, x + w - 6, y + h / 2, c, 2);
}
void sym_minus(Picture& p, int x, int y, int w, int h, Rgb c) {
    p.line(x + 5, y + h / 2, x + w - 6, y + h / 2, c, 2);
}
void sym_check(Picture& p, int x, int y, int w, int h, Rgb c) {
    p.line(x + w / 4, y + h / 2, x + w / 2 - 1, y + 3 * h / 4, c, 2);
    p.line(x + w / 2 - 1, y + 3 * h / 4, x + 3 * w / 4 + 1, y + h / 4, c, 2);
}
void sym_cross(Picture& p, int x, int y, int w, int h, Rgb c) {
    p.line(x + w / 4, y + h / 4, x + 3 * w / 4, y + 3 * h / 4, c, 2);
    p.line(x + 3 * w / 4, y + h / 4, x + w / 4, y + 3 * h / 4, c, 2);
}
void sym_question(Picture& p, int x, int y, int w, int h, Rgb c) {
    p.ring(x + w / 2, y + h / 2 - 3, 6, c);
    p.box(x + w / 2 - 8, y + h / 2 - 3, x + w / 2 - 4, y + h / 2 + 3, FACE);
    p.box(x + w / 2 - 1, y + h / 2 + 3, x + w / 2, y + h / 2 + 5, c);
    p.box(x + w / 2 - 1, y + h / 2 + 8, x + w / 2, y + h / 2 + 9, c);
}
void sym_arrow_right(Picture& p, int x, int y, int w, int h, Rgb c) {
    p.line(x + 6, y + h / 2, x + w - 7, y + h / 2, c, 2);
    p.line(x + w - 7, y + h / 2, x + w - 12, y + h / 2 - 5, c, 2);
    p.line(x + w - 7, y + h / 2, x + w - 12, y + h / 2 + 5, c, 2);
}
void sym_arrow_left(Picture& p, int x, int y, int w, int h, Rgb c) {
    p.line(x + 6, y + h / 2, x + w - 7, y + h / 2, c, 2);
    p.line(x + 6, y + h / 2, x + 11, y + h / 2 - 5, c, 2);
    p.line(x + 6, y + h / 2, x + 11, y + h / 2 + 5, c, 2);
}
void sym_sigma(Picture& p, int x, int y, int w, int h, Rgb c) {
    const int x0 = x + 8, x1 = x + w - 9, y0 = y + 6, y1 = y + h - 7;
    p.line(x1, y0, x0, y0, c, 2);
    p.line(x0, y0, x + w / 2, y + h / 2, c, 2);
    p.line(x + w / 2, y + h / 2, x0, y1, c, 2);
    p.line(x0, y1, x1, y1, c, 2);
}
void sym_rows_off(Picture& p, int x, int y, int w, int h, Rgb c) {
    for (int i = 0; i < 3; ++i)
        p.line(x + 7, y + 8 + 6 * i, x + w - 8, y + 8 + 6 * i, c);
    sym_cross(p, x, y, w, h, c);
}
void sym_double(Picture& p, int x, int y, int w, int h, Rgb c) {
    p.frame(x + 6, y + 6, x + w - 12, y + h - 12, c);
    p.frame(x + 11, y + 11, x + w - 7, y + h - 7, c);
}
void sym_axes(Picture& p, int x, int y, int w, int h, Rgb c) {
    p.line(x + 4, y + h - 5, x + w - 5, y + h - 5, c);
    p.line(x + 4, y + h - 5, x + 4, y + 4, c);
}
void sym_pin(Picture& p, int x, int y, int w, int h, Rgb c) {
    p.disc(x + w / 2, y + h / 2 - 2, 5, c);
    p.line(x + w / 2, y + h / 2, x + w / 2, y + h - 4, c, 2);
}

Picture kraftwahl_strip() {
    Picture p(400, 600, PAPER);
    // Subgroup kinds 1 to 6: a coloured tile with its own mark.
    const Rgb kinds[6] = {GREEN, BLUE, RED, SHADE, ORANGE, YELLOW};
    for (int k = 0; k < 6; ++k) {
        const int x = 287, y = 2 + 17 * k;
        p.box(x + 1, y + 1, x + 15, y + 13, kinds[k]);
        p.frame(x + 1, y + 1, x + 15, y + 13, BLACK);
        for (int i = 0; i <= k; ++i)
            p.box(x + 3 + 2 * i, y + 9 - i, x + 3 + 2 * i, y + 11, WHITE);
    }
    // Kinds 7 (formula set) and 8 (summary): sheets of paper.
    for (int k = 0; k < 2; ++k) {
        const int x = k ? 325 : 306, y = 6;
        p.box(x, y, x + 10, y + 12, WHITE);
        p.frame(x, y, x + 10, y + 12, BLACK);
        for (int i = 0; i < 3; ++i)
            p.line(x + 2, y + 3 + 3 * i, x + 8, y + 3 + 3 * i, k ? RED : BLUE);
    }
    // Cut icons 0 to 3: a bar, a plate, a point, a node.
    for (int i = 0; i < 4; ++i) {
        const int x = 287, y = 166 + 12 * i;
        switch (i) {
        case 0: p.box(x + 1, y + 4, x + 15, y + 6, BLUE); break;
        case 1: p.box(x + 2, y + 1, x + 14, y + 9, GREY), p.frame(x + 2, y + 1, x + 14, y + 9, BLUE); break;
        case 2: p.disc(x + 8, y + 5, 4, BLUE); break;
        default: p.line(x + 1, y + 9, x + 8, y + 2, BLUE, 2), p.line(x + 8, y + 2, x + 15, y + 9, BLUE, 2);
        }
    }
    // The tick behind a selected row.
    p.line(390, 12, 393, 16, GREEN, 2);
    p.line(393, 16, 397, 7, GREEN, 2);
    // The candidate mark: an orange arrow pointing right.
    p.box(316, 173, 333, 177, ORANGE);
    for (int i = 0; i < 8; ++i)
        p.line(334 + i, 167 + i, 334 + i, 182 - i, ORANGE);
    // Group select / deselect buttons, 107 x 16.
    button_row(p, 117, 107, 16, sym_check, GREEN);
    button_row(p, 135, 107, 16, sym_minus, RED);
    // Identification buttons, 24 x 24.
    button_row(p, 278, 24, 24, sym_pin, ORANGE);
    button_row(p, 304, 24, 24, sym_pin, BLUE);
    // Header buttons, 30 x 29.
    button_row(p, 330, 30, 29, sym_sigma, BLUE);
    button_row(p, 360, 30, 29, sym_arrow_left, BLUE);
    button_row(p, 390, 30, 29, sym_rows_off, RED);
    button_row(p, 420, 30, 29, sym_double, RED);
    button_row(p, 450, 30, 29, sym_cross, RED);
    button_row(p, 480, 30, 29, sym_question, BLUE);
    button_row(p, 510, 30, 29, sym_arrow_right, GREEN);
    button_row(p, 540, 30, 29, sym_check, GREEN);
    // Transformation rules, 20 x 19.
    button_row(p, 570, 20, 19, sym_axes, BLUE);
    (void)sym_plus;
    return p;
}

// Axis letters drawn as strokes into their rectangles (white background,
// which the picture view leaves transparent).
Picture foto_symbols() {
    Picture p(60, 262, WHITE);
    auto letter_x = [&](int x0, int y0, int x1, int y1, Rgb c) {
        p.line(x0, y0, x1, y1, c, 2);
        p.line(x1, y0, x0, y1, c, 2);
    };
    auto letter_y = [&](int x0, int y0, int x1, int y1, Rgb c) {
        const int mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
        p.line(x0, y0, mx, my, c, 2);
        p.line(x1, y0, mx, my, c, 2);
        p.line(mx, my, mx, y1, c, 2);
    };
    auto letter_z = [&](int x0, int y0, int x1, int y1, Rgb c) {
        p.line(x0, y0, x1, y0, c, 2);
        p.line(x1, y0, x0, y1, c, 2);
        p.line(x0, y1, x1, y1, c, 2);
    };
    // Labels of bars: first axis (9, 0)-(26, 37), second (32, 39)-(56, 66),
    // third (21, 68)-(40, 103); of plates in the left column.
    letter_x(11, 4, 24, 33, RED);
    letter_y(34, 42, 54, 63, GREEN);
    letter_z(23, 72, 38, 99, BLUE);
    p.line(3, 3, 3, 25, RED, 2);                  // plates: first axis, a stroke
    letter_x(2, 42, 28, 58, GREEN);               // second
    letter_z(2, 71, 17, 86, BLUE);                // third
    letter_x(3, 120, 23, 140, BLACK);             // global x
    letter_y(3, 150, 22, 170, BLACK);             // global y
    // Bar start and end: a ring and a filled disc.
    p.ring(17, 193, 14, SHADE);
    p.disc(17, 230, 14, SHADE);
    p.box(12, 226, 22, 234, WHITE);
    // The cut marker.
    p.box(0, 251, 7, 258, RED);
    return p;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Aufruf: kwpics <DATA-Ordner>\n");
        return 2;
    }
    const std::string dir = argv[1];
    const bool ok =
        picgen::write_file(dir + "/Kraftwahl.bmp", picgen::bmp24(kraftwahl_strip())) &&
        picgen::write_file(dir + "/KwaFotoSymbols.bmp", picgen::bmp24(foto_symbols()));
    if (!ok) {
        std::fprintf(stderr, "kwpics: %s kann nicht beschrieben werden\n", dir.c_str());
        return 1;
    }
    return 0;
}
