// The pictures of the data-condition sheet "Datenzustand" and its package
// sheet, on the transparent light grey (192, 192, 192) unless said:
//   datacond.bmp       307 x 26   the rail behind the seven buttons;
//   DataCondButs.bmp   252 x 68   seven button faces of 36 x 34 side by side
//                                 (compress, expand, back up, delete, parcel,
//                                 help, end), the active look in the upper
//                                 row, the inactive (greyed) look below;
//   DataCondZip.bmp     10 x 11   the mark of a compressed category (a clamp);
//   DataCondData.bmp    10 x 11   the mark of a category holding changed
//                                 data (a small green disk);
//   DataCondLoad.bmp    64 x 64   the desk's symbol of loading backups (a
//                                 medium with an arrow into a folder), shown
//                                 in the confirmation "QVE-Paketdienst";
//   Postpack.bmp       318 x 226  the package sheet's parcel with its label,
//                                 on the transparent red (255, 0, 0).
#include "deskpics.h"

using namespace picgen;

namespace {

const Rgb GREY{192, 192, 192}, FACE{214, 210, 202}, LIGHT{250, 250, 250}, DARK{110, 110, 110},
    BLACK{0, 0, 0}, BLUE{40, 80, 170}, LIGHT_BLUE{120, 160, 220}, GREEN{40, 150, 60}, RED{200, 40, 40},
    CARD{222, 196, 150}, CARD_DARK{176, 146, 98}, TAPE{236, 222, 178}, INK{90, 70, 40}, PAPER{250, 250, 240},
    FOLDER{236, 196, 70}, FOLDER_EDGE{140, 105, 20}, STEEL{110, 120, 135};

std::vector<uint8_t> draw_rail() {
    Picture p(307, 26, GREY);
    p.box(0, 9, 306, 16, Rgb{176, 186, 204});
    p.line(0, 9, 306, 9, LIGHT);
    p.line(0, 16, 306, 16, DARK);
    // Small rivets between the button places.
    for (int x = 38; x < 300; x += 45) p.disc(x, 12, 2, STEEL);
    return bmp24(p);
}

void arrow_right(Picture& p, int x0, int x1, int y, Rgb c) {
    p.line(x0, y, x1, y, c, 2);
    p.line(x1, y, x1 - 4, y - 4, c, 2);
    p.line(x1, y, x1 - 4, y + 4, c, 2);
}

void arrow_left(Picture& p, int x0, int x1, int y, Rgb c) {
    p.line(x0, y, x1, y, c, 2);
    p.line(x0, y, x0 + 4, y - 4, c, 2);
    p.line(x0, y, x0 + 4, y + 4, c, 2);
}

// One button's picture at (ox, 0) of the strip.
void button(Picture& p, int ox, int k) {
    p.box(ox + 1, 1, ox + 34, 32, FACE);
    p.line(ox + 1, 1, ox + 34, 1, LIGHT);
    p.line(ox + 1, 1, ox + 1, 32, LIGHT);
    p.line(ox + 1, 32, ox + 34, 32, DARK);
    p.line(ox + 34, 1, ox + 34, 32, DARK);
    const int cx = ox + 18, cy = 17;
    switch (k) {
    case 0: // compress: a block squeezed by two arrows
        p.box(cx - 4, cy - 8, cx + 4, cy + 8, BLUE);
        arrow_right(p, ox + 4, cx - 7, cy, BLACK);
        arrow_left(p, cx + 7, ox + 31, cy, BLACK);
        break;
    case 1: // expand: the block's pages going apart
        for (int i = 0; i < 3; ++i) {
            p.box(cx - 10 + 7 * i, cy - 8 + 3 * i - 3, cx - 4 + 7 * i, cy + 4 + 3 * i - 3, PAPER);
            p.frame(cx - 10 + 7 * i, cy - 8 + 3 * i - 3, cx - 4 + 7 * i, cy + 4 + 3 * i - 3, BLUE);
        }
        break;
    case 2: // back up: a disk
        p.box(cx - 10, cy - 10, cx + 10, cy + 10, BLUE);
        p.box(cx - 6, cy - 10, cx + 5, cy - 3, LIGHT);
        p.box(cx + 1, cy - 9, cx + 3, cy - 4, DARK);
        p.box(cx - 7, cy + 2, cx + 7, cy + 10, PAPER);
        break;
    case 3: // delete: a red cross
        p.line(cx - 9, cy - 9, cx + 9, cy + 9, RED, 4);
        p.line(cx - 9, cy + 9, cx + 9, cy - 9, RED, 4);
        break;
    case 4: // package: a parcel
        p.box(cx - 11, cy - 5, cx + 7, cy + 11, CARD);
        p.frame(cx - 11, cy - 5, cx + 7, cy + 11, INK);
        for (int d = 0; d <= 4; ++d) {
            p.line(cx - 11 + d, cy - 5 - d, cx + 7 + d, cy - 5 - d, CARD_DARK);
            p.line(cx + 7 + d, cy - 5 - d, cx + 7 + d, cy + 11 - d, CARD_DARK);
        }
        p.box(cx - 3, cy - 4, cx - 1, cy + 10, TAPE);
        break;
    case 5: // help: a question mark on a blue disk
        p.disc(cx, cy, 12, LIGHT_BLUE);
        p.line(cx - 4, cy - 5, cx - 2, cy - 8, LIGHT, 3);
        p.line(cx - 2, cy - 8, cx + 3, cy - 8, LIGHT, 3);
        p.line(cx + 4, cy - 7, cx + 4, cy - 3, LIGHT, 3);
        p.line(cx + 3, cy - 2, cx, cy + 1, LIGHT, 3);
        p.line(cx, cy + 1, cx, cy + 3, LIGHT, 3);
        p.box(cx - 1, cy + 6, cx + 1, cy + 8, LIGHT);
        break;
    default: // end: an open door and an arrow leaving
        p.box(cx - 2, cy - 12, cx + 10, cy + 12, Rgb{150, 100, 60});
        p.frame(cx - 2, cy - 12, cx + 10, cy + 12, INK);
        arrow_left(p, ox + 4, cx - 4, cy, GREEN);
        break;
    }
}

std::vector<uint8_t> draw_buttons() {
    Picture p(252, 68, GREY);
    for (int k = 0; k < 7; ++k) button(p, k * 36, k);
    // The inactive row: the active one in light greys.
    for (int y = 0; y < 34; ++y)
        for (int x = 0; x < 252; ++x) {
            const Rgb c = p.px[size_t(y) * 252 + x];
            if (c.r == GREY.r && c.g == GREY.g && c.b == GREY.b) continue;
            const int lum = (c.r * 30 + c.g * 59 + c.b * 11) / 100;
            const uint8_t g = uint8_t(std::min(248, 150 + lum / 3));
            p.put(x, y + 34, Rgb{g, g, g});
        }
    return bmp24(p);
}

std::vector<uint8_t> draw_zip_mark() {
    // A yellow archive box with its black clamp band.
    Picture p(10, 11, GREY);
    p.box(1, 0, 8, 10, Rgb{240, 200, 40});
    p.frame(1, 0, 8, 10, BLACK);
    p.box(2, 4, 7, 6, BLACK);
    return bmp24(p);
}

std::vector<uint8_t> draw_data_mark() {
    Picture p(10, 11, GREY);
    p.disc(4, 5, 4, GREEN);
    p.put(3, 3, LIGHT);
    return bmp24(p);
}

std::vector<uint8_t> draw_load_symbol() {
    Picture p(64, 64, GREY);
    // The medium above, the folder below, the arrow from one to the other.
    p.box(8, 4, 40, 26, BLUE);
    p.box(14, 4, 33, 12, LIGHT);
    p.box(28, 5, 31, 11, DARK);
    p.box(13, 17, 35, 26, PAPER);
    p.box(18, 40, 60, 60, FOLDER);
    p.box(18, 36, 32, 40, FOLDER);
    p.frame(18, 40, 60, 60, FOLDER_EDGE);
    p.line(18, 36, 32, 36, FOLDER_EDGE);
    p.line(46, 22, 46, 46, GREEN, 3);
    p.line(46, 48, 39, 40, GREEN, 3);
    p.line(46, 48, 53, 40, GREEN, 3);
    return bmp24(p);
}

std::vector<uint8_t> draw_postpack() {
    const Rgb clear{255, 0, 0};
    Picture p(318, 226, clear);
    // The parcel at the left of the sheet's texts, its address label and
    // a band of tape.
    const int x0 = 10, y0 = 40, x1 = 104, y1 = 140, depth = 18;
    for (int d = 0; d <= depth; ++d) {
        p.line(x0 + depth - d, y0 + d - depth, x1 + depth - d, y0 + d - depth, CARD);
        p.line(x1 + d, y0 - d, x1 + d, y1 - d, CARD_DARK);
    }
    p.box(x0, y0, x1, y1, CARD);
    p.frame(x0, y0, x1, y1, INK);
    p.line(x0, y0, x0 + depth, y0 - depth, INK);
    p.line(x1, y0, x1 + depth, y0 - depth, INK);
    p.line(x0 + depth, y0 - depth, x1 + depth, y0 - depth, INK);
    p.line(x1 + depth, y0 - depth, x1 + depth, y1 - depth, INK);
    p.line(x1, y1, x1 + depth, y1 - depth, INK);
    p.box(x0 + 1, y0 + 44, x1 - 1, y0 + 54, TAPE);
    p.box(x0 + 14, y0 + 64, x0 + 70, y0 + 90, PAPER);
    p.frame(x0 + 14, y0 + 64, x0 + 70, y0 + 90, INK);
    for (int y = y0 + 70; y < y0 + 88; y += 6) p.line(x0 + 19, y, x0 + 62, y, STEEL);
    return bmp24(p);
}

int registered = Register_Desk_Picture("datacond.bmp", draw_rail) +
                 Register_Desk_Picture("DataCondButs.bmp", draw_buttons) +
                 Register_Desk_Picture("DataCondZip.bmp", draw_zip_mark) +
                 Register_Desk_Picture("DataCondData.bmp", draw_data_mark) +
                 Register_Desk_Picture("DataCondLoad.bmp", draw_load_symbol) +
                 Register_Desk_Picture("Postpack.bmp", draw_postpack);

} // namespace
