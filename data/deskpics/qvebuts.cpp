// QVEButs.bmp: the pictures of the desk's tool bar and folder bar, one
// strip 595 x 37 on the transparent grey (192, 192, 192).
//   x 0 .. 517   fourteen tool-bar pictures of 37 x 37, picture k for the
//                button of code 11 + k: change desk, new project folder,
//                new component, copy component, paste copy, data state /
//                backup, open / edit, print, plan, delete, job list,
//                multiple choice, more, close / end;
//   x 518 .. 594 four folder-bar pictures of 20 x 19 at 518, 537, 556 and
//                575 (each overlapping the next by one column, which they
//                leave grey): search folders, recently opened, back, return.
#include "deskpics.h"

using namespace picgen;

namespace {

const Rgb GREY{192, 192, 192}, BLACK{0, 0, 0}, WHITE{255, 255, 255}, INK{40, 50, 70},
    PAPER{250, 250, 244}, FOLDER{236, 196, 70}, FOLDER_EDGE{140, 105, 20}, GREEN{40, 150, 60},
    RED{200, 40, 40}, BLUE{50, 90, 180}, STEEL{110, 120, 135}, WOOD{200, 150, 90},
    SHADE{150, 150, 150}, OPEN_FOLDER{210, 170, 50};

// Top of the folder bar's folder picture.
constexpr int BAR_FOLDER_TOP = 3;

void sheet(Picture& p, int x0, int y0, int x1, int y1) {
    p.box(x0, y0, x1, y1, PAPER);
    p.frame(x0, y0, x1, y1, INK);
    for (int y = y0 + 4; y <= y1 - 3; y += 3)
        p.line(x0 + 3, y, x1 - 3, y, SHADE);
}

void folder(Picture& p, int x0, int y0, int x1, int y1) {
    p.box(x0, y0 + 3, x1, y1, FOLDER);
    p.box(x0, y0, x0 + (x1 - x0) / 3, y0 + 3, FOLDER);
    p.frame(x0, y0 + 3, x1, y1, FOLDER_EDGE);
    p.line(x0, y0, x0 + (x1 - x0) / 3, y0, FOLDER_EDGE);
    p.line(x0, y0, x0, y0 + 3, FOLDER_EDGE);
    p.line(x0 + (x1 - x0) / 3, y0, x0 + (x1 - x0) / 3 + 3, y0 + 3, FOLDER_EDGE);
}

void plus(Picture& p, int cx, int cy, Rgb c) {
    p.disc(cx, cy, 6, WHITE);
    p.box(cx - 4, cy - 1, cx + 4, cy + 1, c);
    p.box(cx - 1, cy - 4, cx + 1, cy + 4, c);
}

// A component: a beam on two supports on a small sheet.
void component(Picture& p, int x0, int y0, int w, int h) {
    p.box(x0, y0, x0 + w, y0 + h, Rgb{232, 236, 240});
    p.frame(x0, y0, x0 + w, y0 + h, INK);
    const int y = y0 + h / 2;
    p.box(x0 + 3, y - 1, x0 + w - 3, y + 1, INK);
    for (int x : {x0 + 5, x0 + w - 5}) {
        p.line(x, y + 2, x - 3, y + 5, INK);
        p.line(x, y + 2, x + 3, y + 5, INK);
    }
}

void arrow_right(Picture& p, int x0, int x1, int y, Rgb c, int thick = 2) {
    p.line(x0, y, x1, y, c, thick);
    p.line(x1 - 4, y - 4, x1, y, c, thick);
    p.line(x1 - 4, y + 4, x1, y, c, thick);
}
void arrow_left(Picture& p, int x0, int x1, int y, Rgb c, int thick = 2) {
    p.line(x0, y, x1, y, c, thick);
    p.line(x0 + 4, y - 4, x0, y, c, thick);
    p.line(x0 + 4, y + 4, x0, y, c, thick);
}

void tool(Picture& p, int k) {
    const int x = 37 * k, y = 0;
    switch (k) {
    case 0: // change desk: a desk and a turning arrow
        p.box(x + 5, y + 18, x + 31, y + 21, WOOD);
        p.frame(x + 5, y + 18, x + 31, y + 21, INK);
        p.box(x + 7, y + 22, x + 9, y + 31, WOOD);
        p.box(x + 27, y + 22, x + 29, y + 31, WOOD);
        p.box(x + 20, y + 22, x + 29, y + 27, WOOD);
        p.frame(x + 20, y + 22, x + 29, y + 27, INK);
        p.ring(x + 18, y + 11, 7, BLUE);
        p.box(x + 11, y + 11, x + 17, y + 18, GREY);
        p.line(x + 9, y + 9, x + 12, y + 12, BLUE, 2);
        p.line(x + 15, y + 9, x + 12, y + 12, BLUE, 2);
        break;
    case 1: // new project folder
        folder(p, x + 4, y + 8, x + 30, y + 30);
        plus(p, x + 27, y + 10, GREEN);
        break;
    case 2: // new component
        component(p, x + 4, y + 10, 24, 20);
        plus(p, x + 27, y + 10, GREEN);
        break;
    case 3: // copy component: two components
        component(p, x + 4, y + 5, 20, 16);
        component(p, x + 12, y + 15, 20, 16);
        break;
    case 4: // paste the copy: a clipboard with a component
        p.box(x + 7, y + 6, x + 29, y + 32, WOOD);
        p.frame(x + 7, y + 6, x + 29, y + 32, INK);
        p.box(x + 13, y + 3, x + 23, y + 8, STEEL);
        p.frame(x + 13, y + 3, x + 23, y + 8, INK);
        component(p, x + 10, y + 12, 16, 16);
        break;
    case 5: // data state / backup: a disk with a green arrow
        p.box(x + 6, y + 6, x + 28, y + 30, BLUE);
        p.frame(x + 6, y + 6, x + 28, y + 30, INK);
        p.box(x + 11, y + 6, x + 23, y + 13, WHITE);
        p.box(x + 19, y + 7, x + 21, y + 12, INK);
        p.box(x + 10, y + 19, x + 24, y + 30, PAPER);
        arrow_right(p, x + 20, x + 33, y + 26, GREEN);
        break;
    case 6: // open / edit: an open folder
        p.box(x + 4, y + 8, x + 13, y + 11, FOLDER);
        p.box(x + 4, y + 11, x + 28, y + 30, OPEN_FOLDER);
        p.frame(x + 4, y + 11, x + 28, y + 30, FOLDER_EDGE);
        sheet(p, x + 8, y + 6, x + 26, y + 24);
        for (int r = 0; r <= 12; ++r)
            p.line(x + 4 + r / 2, y + 30 - r, x + 33 - r / 3, y + 30 - r, FOLDER);
        p.line(x + 4, y + 30, x + 33, y + 30, FOLDER_EDGE);
        p.line(x + 10, y + 18, x + 33, y + 18, FOLDER_EDGE);
        p.line(x + 33, y + 18, x + 28, y + 30, FOLDER_EDGE);
        p.line(x + 4, y + 30, x + 10, y + 18, FOLDER_EDGE);
        break;
    case 7: // print: a printer with a sheet
        sheet(p, x + 11, y + 4, x + 25, y + 15);
        p.box(x + 5, y + 15, x + 31, y + 26, STEEL);
        p.frame(x + 5, y + 15, x + 31, y + 26, INK);
        p.box(x + 10, y + 24, x + 26, y + 32, PAPER);
        p.frame(x + 10, y + 24, x + 26, y + 32, INK);
        p.disc(x + 27, y + 19, 1, GREEN);
        break;
    case 8: // plan: a drawing with a set square
        p.box(x + 4, y + 5, x + 32, y + 31, Rgb{225, 235, 250});
        p.frame(x + 4, y + 5, x + 32, y + 31, INK);
        p.line(x + 8, y + 26, x + 28, y + 26, BLUE);
        p.line(x + 8, y + 12, x + 8, y + 26, BLUE);
        p.line(x + 8, y + 12, x + 20, y + 12, BLUE);
        p.line(x + 20, y + 12, x + 28, y + 26, BLUE);
        p.line(x + 16, y + 30, x + 31, y + 15, RED, 2);
        p.line(x + 16, y + 30, x + 31, y + 30, RED, 2);
        p.line(x + 31, y + 15, x + 31, y + 30, RED, 2);
        break;
    case 9: // delete: a waste bin
        p.box(x + 9, y + 11, x + 27, y + 32, STEEL);
        p.frame(x + 9, y + 11, x + 27, y + 32, INK);
        p.box(x + 6, y + 7, x + 30, y + 10, STEEL);
        p.frame(x + 6, y + 7, x + 30, y + 10, INK);
        p.box(x + 15, y + 4, x + 21, y + 7, INK);
        for (int lx : {14, 18, 22})
            p.line(x + lx, y + 14, x + lx, y + 29, INK);
        break;
    case 10: // job list: a list with bullets
        p.box(x + 6, y + 4, x + 30, y + 32, PAPER);
        p.frame(x + 6, y + 4, x + 30, y + 32, INK);
        for (int r = 0; r < 5; ++r) {
            p.box(x + 9, y + 8 + 5 * r, x + 11, y + 10 + 5 * r, BLUE);
            p.line(x + 14, y + 9 + 5 * r, x + 27, y + 9 + 5 * r, INK);
        }
        break;
    case 11: // multiple choice: three boxes, two ticked
        for (int r = 0; r < 3; ++r) {
            const int by = y + 5 + 10 * r;
            p.box(x + 6, by, x + 14, by + 8, WHITE);
            p.frame(x + 6, by, x + 14, by + 8, INK);
            p.line(x + 18, by + 4, x + 31, by + 4, INK);
            if (r != 1) {
                p.line(x + 7, by + 4, x + 9, by + 7, GREEN, 2);
                p.line(x + 9, by + 7, x + 14, by + 1, GREEN, 2);
            }
        }
        break;
    case 12: // more: three dots
        for (int d = 0; d < 3; ++d)
            p.disc(x + 9 + 9 * d, y + 18, 3, INK);
        break;
    case 13: // close / end: a door and an arrow out
        p.box(x + 6, y + 4, x + 22, y + 32, WOOD);
        p.frame(x + 6, y + 4, x + 22, y + 32, INK);
        p.disc(x + 19, y + 18, 1, INK);
        arrow_right(p, x + 16, x + 33, y + 18, RED, 3);
        break;
    }
}

// The folder bar's pictures (20 x 19, the last column left to the next).
void bar_picture(Picture& p, int k) {
    const int x = 518 + 19 * k;
    switch (k) {
    case 0: // search folders: a folder and a magnifier
        folder(p, x + 1, BAR_FOLDER_TOP, x + 14, BAR_FOLDER_TOP + 12);
        p.ring(x + 12, 9, 4, INK);
        p.line(x + 15, 12, x + 18, 16, INK, 2);
        break;
    case 1: // recently opened: a clock face
        p.disc(x + 9, 9, 7, WHITE);
        p.ring(x + 9, 9, 7, INK);
        p.line(x + 9, 9, x + 9, 4, INK);
        p.line(x + 9, 9, x + 13, 9, INK);
        break;
    case 2: // back: an arrow to the left
        arrow_left(p, x + 2, x + 16, 9, BLUE, 3);
        break;
    case 3: // return: an arrow to the right
        arrow_right(p, x + 2, x + 16, 9, GREEN, 3);
        break;
    }
}

std::vector<uint8_t> draw_strip() {
    Picture p(595, 37, GREY);
    for (int k = 0; k < 14; ++k)
        tool(p, k);
    for (int k = 0; k < 4; ++k)
        bar_picture(p, k);
    return bmp24(p);
}

const int registered = Register_Desk_Picture("QVEButs.bmp", draw_strip);

} // namespace
