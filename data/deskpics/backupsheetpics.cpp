// The pictures of the backup selection sheet:
//   LoadLobs.bmp     243 x 35: the band behind the sheet's six buttons at
//                    the top right (light grey (192, 192, 192) is
//                    transparent): a shelf edge with six recesses 40 apart.
//   LoadLobsBG.bmp   486 x 273: the background of the list and the tree, a
//                    pale green paper with a faint grid of the item cells.
//   FolderStruc.bmp  145 x 29: the tree's icons, (255, 251, 240) transparent:
//                    columns 0-32 the desk, then folders of 16 columns
//                    each (rows 2-23 used), by the folders' colours: 33
//                    orange, 49 red, 65 blue, 81 green, 97 yellow, 113
//                    white (also a deleted folder),
//                    129 a folder of another desk (with a question mark).
//   LoadButs.bmp     160 x 20: the faces of the eight buttons side by side,
//                    drawn where they are not white: multiple choice, sort
//                    order, information, delete, load, cancel, choose all,
//                    choose none.
//   LoadCompr.bmp    13 x 13: the mark of a compressed category (a clamp),
//                    (255, 255, 255) outside the mark.
#include "deskpics.h"

#include <algorithm>
#include <vector>

namespace {

using picgen::Picture;
using picgen::Rgb;

const Rgb WHITE{255, 255, 255};
const Rgb BLACK{0, 0, 0};
const Rgb GREY_KEY{192, 192, 192};
const Rgb PAPER_KEY{255, 251, 240};

std::vector<uint8_t> draw_lobs() {
    Picture p(243, 35, GREY_KEY);
    const Rgb shelf{150, 130, 100}, dark{90, 74, 52}, light{214, 200, 170};
    p.box(0, 29, 242, 34, shelf);
    p.line(0, 29, 242, 29, light);
    p.line(0, 34, 242, 34, dark);
    // The recesses around the buttons (36 x 28, 40 apart).
    for (int k = 0; k < 6; ++k) {
        const int x = k * 40;
        p.line(x, 0, x, 28, dark);
        p.line(x + 37, 0, x + 37, 28, light);
    }
    return picgen::bmp24(p);
}

std::vector<uint8_t> draw_lobs_background() {
    const Rgb paper{205, 220, 208}, grid{190, 208, 194}, dot{176, 198, 182};
    Picture p(486, 273, paper);
    for (int x = 0; x < 486; x += 80) p.line(x, 0, x, 272, grid);
    for (int y = 0; y < 273; y += 100) p.line(0, y, 485, y, grid);
    for (int y = 5; y < 273; y += 20)
        for (int x = 5; x < 486; x += 20) p.put(x, y, dot);
    return picgen::bmp24(p);
}

void folder(Picture& p, int x, Rgb c, bool question) {
    const Rgb edge{60, 50, 40};
    const Rgb tab{uint8_t(std::max(0, c.r - 30)), uint8_t(std::max(0, c.g - 30)), uint8_t(std::max(0, c.b - 30))};
    p.box(x + 1, 4, x + 7, 7, tab);
    p.frame(x + 1, 4, x + 7, 7, edge);
    p.box(x + 1, 7, x + 14, 21, c);
    p.frame(x + 1, 7, x + 14, 21, edge);
    if (question) {
        p.line(x + 5, 11, x + 7, 10, edge);
        p.line(x + 7, 10, x + 10, 11, edge);
        p.line(x + 10, 11, x + 8, 15, edge);
        p.put(x + 8, 18, edge);
    }
}

std::vector<uint8_t> draw_folder_structure() {
    Picture p(145, 29, PAPER_KEY);
    // The desk: a table top on two legs with a monitor.
    const Rgb wood{150, 100, 50}, dark{80, 50, 20}, screen{60, 110, 170};
    p.box(1, 16, 31, 19, wood);
    p.frame(1, 16, 31, 19, dark);
    p.box(4, 20, 6, 27, dark);
    p.box(26, 20, 28, 27, dark);
    p.box(9, 3, 23, 13, screen);
    p.frame(9, 3, 23, 13, BLACK);
    p.box(15, 14, 17, 15, BLACK);
    folder(p, 33, Rgb{240, 150, 60}, false);
    folder(p, 49, Rgb{220, 70, 60}, false);
    folder(p, 65, Rgb{80, 130, 220}, false);
    folder(p, 81, Rgb{90, 180, 90}, false);
    folder(p, 97, Rgb{240, 210, 70}, false);
    folder(p, 113, Rgb{250, 250, 250}, false);
    folder(p, 129, Rgb{210, 200, 230}, true);
    return picgen::bmp24(p);
}

// Each face drawn into 28 x 28 from (x, 0).
void face(Picture& p, int x, int n) {
    const Rgb ink{20, 40, 110}, red{190, 20, 20}, green{20, 120, 40};
    switch (n) {
    case 0: // multiple choice: three stacked frames with ticks
        for (int k = 0; k < 3; ++k) {
            p.frame(x + 4, 3 + 8 * k, x + 10, 9 + 8 * k, ink);
            p.line(x + 5, 6 + 8 * k, x + 7, 8 + 8 * k, green, 2);
            p.line(x + 7, 8 + 8 * k, x + 10, 4 + 8 * k, green, 2);
            p.line(x + 13, 6 + 8 * k, x + 24, 6 + 8 * k, ink, 2);
        }
        break;
    case 1: // sort order: arrow down beside bars of growing length
        p.line(x + 6, 3, x + 6, 24, ink, 2);
        p.line(x + 2, 19, x + 6, 24, ink, 2);
        p.line(x + 10, 19, x + 6, 24, ink, 2);
        for (int k = 0; k < 4; ++k) p.box(x + 12, 4 + 6 * k, x + 15 + 3 * k, 6 + 6 * k, ink);
        break;
    case 2: // information: an i in a ring
        p.ring(x + 14, 14, 11, ink);
        p.ring(x + 14, 14, 10, ink);
        p.box(x + 13, 7, x + 15, 9, ink);
        p.box(x + 13, 12, x + 15, 21, ink);
        p.box(x + 11, 20, x + 17, 21, ink);
        break;
    case 3: // delete: a bin with a cross
        p.frame(x + 7, 8, x + 21, 25, ink);
        p.line(x + 4, 6, x + 24, 6, ink, 2);
        p.box(x + 11, 3, x + 17, 4, ink);
        p.line(x + 10, 12, x + 18, 21, red, 2);
        p.line(x + 18, 12, x + 10, 21, red, 2);
        break;
    case 4: // load: an arrow into a tray
        p.line(x + 14, 2, x + 14, 17, green, 3);
        p.line(x + 8, 11, x + 14, 18, green, 3);
        p.line(x + 20, 11, x + 14, 18, green, 3);
        p.line(x + 3, 20, x + 3, 25, ink, 2);
        p.line(x + 3, 25, x + 25, 25, ink, 2);
        p.line(x + 25, 20, x + 25, 25, ink, 2);
        break;
    case 5: // cancel: a cross
        p.line(x + 5, 5, x + 22, 22, red, 3);
        p.line(x + 22, 5, x + 5, 22, red, 3);
        break;
    case 6: // choose all: a box with a tick and "alle" bars
        p.frame(x + 3, 3, x + 24, 24, ink);
        p.line(x + 7, 13, x + 12, 19, green, 3);
        p.line(x + 12, 19, x + 21, 7, green, 3);
        break;
    default: // choose none: an empty box with a dash
        p.frame(x + 3, 3, x + 24, 24, ink);
        p.line(x + 8, 14, x + 19, 14, red, 3);
        break;
    }
}

// Drawn at 28 x 28, kept at 20 x 20.
std::vector<uint8_t> draw_buttons() {
    Picture big(8 * 28, 28, WHITE), p(8 * 20, 20, WHITE);
    for (int n = 0; n < 8; ++n) face(big, n * 28, n);
    for (int n = 0; n < 8; ++n)
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) p.put(n * 20 + x, y, big.px[size_t(y * 28 / 20) * big.w + n * 28 + x * 28 / 20]);
    return picgen::bmp24(p);
}

std::vector<uint8_t> draw_compressed_mark() {
    Picture p(13, 13, WHITE);
    const Rgb steel{60, 60, 120};
    p.frame(1, 1, 11, 11, steel);
    p.line(3, 4, 9, 4, steel);
    p.line(6, 4, 6, 9, steel, 2);
    p.line(3, 9, 9, 9, steel);
    return picgen::bmp24(p);
}

int registered = Register_Desk_Picture("LoadLobs.bmp", draw_lobs) +
                 Register_Desk_Picture("LoadLobsBG.bmp", draw_lobs_background) +
                 Register_Desk_Picture("FolderStruc.bmp", draw_folder_structure) +
                 Register_Desk_Picture("LoadButs.bmp", draw_buttons) +
                 Register_Desk_Picture("LoadCompr.bmp", draw_compressed_mark);

} // namespace
