// The pictures of the desk selection and the desk search: the background of
// the selection view (desktops.bmp, 430 x 230), the strip of their picture
// buttons (deskbuts.bmp: 13 faces of 38 x 39 in rows, each in four columns
// inactive, normal, under the pointer, pressed), the drive-search button
// (dskfind.bmp, 40 x 40 in the same four columns) and the desk of each
// search result (Desktop.bmp, 64 x 52). Magenta is the transparent colour
// of the buttons.
#include "deskpics.h"

#include <vector>

namespace {

using picgen::Picture;
using picgen::Rgb;

const Rgb MAGENTA{255, 0, 255};
const Rgb BLACK{0, 0, 0};
const Rgb WHITE{255, 255, 255};
const Rgb WOOD{164, 112, 64};
const Rgb WOOD_DARK{112, 72, 36};
const Rgb WOOD_LIGHT{204, 156, 100};

// A desk seen from the front, its top from (x, y) over the width w.
void desk(Picture& p, int x, int y, int w, int h) {
    p.box(x, y, x + w, y + h / 6, WOOD_LIGHT);
    p.frame(x, y, x + w, y + h / 6, WOOD_DARK);
    p.box(x + 3, y + h / 6 + 1, x + w / 3, y + h, WOOD);
    p.frame(x + 3, y + h / 6 + 1, x + w / 3, y + h, WOOD_DARK);
    for (int k = 1; k < 3; ++k) {
        int dy = y + h / 6 + k * (h * 5 / 6) / 3;
        p.line(x + 3, dy, x + w / 3, dy, WOOD_DARK);
        p.box(x + w / 6 - 2, dy - 5, x + w / 6 + 2, dy - 4, WOOD_DARK);
    }
    p.box(x + w - w / 12, y + h / 6 + 1, x + w - 3, y + h, WOOD);
    p.frame(x + w - w / 12, y + h / 6 + 1, x + w - 3, y + h, WOOD_DARK);
}

std::vector<uint8_t> desktops() {
    Picture p(430, 230, Rgb{214, 222, 230});
    // A soft band at the top behind the list choice, a panel behind the
    // buttons at the right.
    for (int y = 0; y < 230; ++y) {
        uint8_t v = uint8_t(236 - y / 10);
        for (int x = 0; x < 430; ++x)
            p.put(x, y, Rgb{uint8_t(v - 20), uint8_t(v - 12), v});
    }
    p.box(286, 36, 424, 224, Rgb{196, 206, 218});
    p.frame(286, 36, 424, 224, Rgb{140, 152, 170});
    p.line(290, 100, 420, 100, Rgb{160, 170, 186});
    p.line(290, 166, 420, 166, Rgb{160, 170, 186});
    // The desks of an office.
    desk(p, 16, 150, 100, 60);
    desk(p, 130, 160, 90, 52);
    // A monitor on the first desk.
    p.box(40, 118, 78, 146, Rgb{60, 60, 70});
    p.box(43, 121, 75, 141, Rgb{90, 150, 210});
    p.box(56, 146, 62, 150, Rgb{60, 60, 70});
    p.frame(0, 0, 429, 229, Rgb{120, 130, 150});
    return picgen::bmp24(p);
}

// The faces in the order of their rows.
enum Face { OCCUPY, RENAME, REMOVE, CREATE, SEARCH, HELP, CANCEL, START, ALL, NONE, GLOBAL, LOCAL, CLOSE, FACES };

void icon(Picture& p, int x, int y, Face f, Rgb ink) {
    const int cx = x + 19, cy = y + 19;
    switch (f) {
    case OCCUPY: // a tick on a desk
        p.box(x + 7, cy + 6, x + 30, cy + 9, WOOD);
        p.line(x + 10, cy - 2, x + 16, cy + 4, ink, 3);
        p.line(x + 16, cy + 4, x + 29, cy - 10, ink, 3);
        break;
    case RENAME: // a pencil
        p.line(x + 9, y + 29, x + 28, y + 10, ink, 4);
        p.line(x + 8, y + 31, x + 11, y + 28, BLACK, 2);
        break;
    case REMOVE: // a cross
        p.line(x + 10, y + 10, x + 28, y + 28, Rgb{190, 20, 20}, 4);
        p.line(x + 28, y + 10, x + 10, y + 28, Rgb{190, 20, 20}, 4);
        break;
    case CREATE: // a plus on a desk
        p.box(x + 7, cy + 8, x + 30, cy + 11, WOOD);
        p.box(cx - 2, y + 7, cx + 1, y + 24, Rgb{20, 140, 40});
        p.box(cx - 9, y + 14, cx + 8, y + 17, Rgb{20, 140, 40});
        break;
    case SEARCH:
    case START: // a magnifier
        p.ring(cx - 3, cy - 3, 9, ink);
        p.line(cx + 4, cy + 4, cx + 12, cy + 12, ink, 4);
        break;
    case HELP: // a question mark
        p.ring(cx, cy - 5, 7, ink);
        p.box(cx - 8, cy - 5, cx - 1, cy + 3, Rgb{230, 230, 230});
        p.line(cx + 6, cy - 3, cx, cy + 4, ink, 2);
        p.box(cx - 1, cy + 4, cx + 1, cy + 7, ink);
        p.box(cx - 1, cy + 10, cx + 1, cy + 12, ink);
        break;
    case CANCEL:
    case CLOSE: // an open door: leave
        p.frame(x + 11, y + 8, x + 26, y + 30, ink);
        p.line(x + 11, y + 8, x + 20, y + 12, ink, 2);
        p.line(x + 20, y + 12, x + 20, y + 32, ink, 2);
        break;
    case ALL: // three ticked boxes
    case NONE:
        for (int k = 0; k < 3; ++k) {
            int by = y + 7 + 9 * k;
            p.frame(x + 9, by, x + 15, by + 6, ink);
            if (f == ALL) p.line(x + 10, by + 3, x + 14, by + 1, Rgb{20, 140, 40}, 2);
            p.line(x + 18, by + 3, x + 29, by + 3, ink);
        }
        break;
    case GLOBAL: // a globe
        p.ring(cx, cy, 11, ink);
        p.line(cx - 11, cy, cx + 11, cy, ink);
        p.line(cx, cy - 11, cx, cy + 11, ink);
        p.ring(cx, cy, 6, ink);
        break;
    case LOCAL: // a single workstation
        p.box(cx - 10, cy - 9, cx + 10, cy + 5, ink);
        p.box(cx - 8, cy - 7, cx + 8, cy + 3, Rgb{90, 150, 210});
        p.box(cx - 3, cy + 6, cx + 3, cy + 8, ink);
        p.box(cx - 8, cy + 9, cx + 8, cy + 10, ink);
        break;
    default:
        break;
    }
}

std::vector<uint8_t> deskbuts() {
    const int W = 38, H = 39;
    Picture p(4 * W, FACES * H, MAGENTA);
    for (int f = 0; f < FACES; ++f)
        for (int column = 0; column < 4; ++column) {
            const int x = column * W, y = f * H;
            const bool off = column == 0, hot = column == 2, pressed = column == 3;
            Rgb face = off ? Rgb{200, 200, 200} : hot ? Rgb{248, 244, 220} : Rgb{232, 232, 228};
            const int d = pressed ? 1 : 0;
            p.box(x + 1 + d, y + 1 + d, x + W - 3 + d, y + H - 3 + d, face);
            p.frame(x + 1 + d, y + 1 + d, x + W - 3 + d, y + H - 3 + d, off ? Rgb{150, 150, 150} : Rgb{70, 80, 100});
            if (!pressed) {
                p.line(x + 3, y + H - 2, x + W - 2, y + H - 2, Rgb{120, 120, 120});
                p.line(x + W - 2, y + 3, x + W - 2, y + H - 2, Rgb{120, 120, 120});
            }
            Picture cell(W, H, MAGENTA);
            icon(cell, 0, 0, Face(f), off ? Rgb{150, 150, 150} : Rgb{20, 40, 110});
            for (int yy = 0; yy < H - 3; ++yy)
                for (int xx = 0; xx < W - 3; ++xx) {
                    Rgb c = cell.px[size_t(yy) * W + xx];
                    if (c.r == 255 && c.g == 0 && c.b == 255) continue;
                    // An inactive face shows its symbol in grey.
                    if (off) {
                        const uint8_t v = uint8_t(120 + (c.r + c.g + c.b) / 12);
                        c = Rgb{v, v, v};
                    }
                    p.put(x + xx + d, y + yy + d, c);
                }
        }
    return picgen::bmp24(p);
}

// Four columns like the buttons: inactive, normal, under the pointer,
// pressed.
std::vector<uint8_t> dskfind() {
    Picture p(160, 40, MAGENTA);
    for (int column = 0; column < 4; ++column) {
        const int x = column * 40 + (column == 3 ? 1 : 0), y = column == 3 ? 1 : 0;
        const bool off = column == 0;
        const Rgb ink = off ? Rgb{150, 150, 150} : Rgb{30, 40, 110};
        // A network drive with a magnifier over it.
        p.box(x + 3, y + 18, x + 30, y + 32, off ? Rgb{210, 210, 210} : column == 2 ? Rgb{196, 200, 214} : Rgb{170, 175, 185});
        p.frame(x + 3, y + 18, x + 30, y + 32, off ? ink : Rgb{60, 64, 80});
        p.box(x + 6, y + 27, x + 10, y + 29, off ? ink : Rgb{40, 200, 60});
        p.line(x + 16, y + 33, x + 16, y + 37, ink);
        p.line(x + 4, y + 37, x + 28, y + 37, ink);
        p.disc(x + 25, y + 13, 9, off ? Rgb{230, 230, 230} : Rgb{220, 236, 250});
        p.ring(x + 25, y + 13, 10, ink);
        p.line(x + 32, y + 20, x + 37, y + 25, ink, 4);
    }
    return picgen::bmp24(p);
}

std::vector<uint8_t> desktop() {
    Picture p(64, 52, Rgb{255, 255, 255});
    desk(p, 2, 20, 60, 30);
    p.box(22, 2, 46, 18, Rgb{60, 60, 70});
    p.box(24, 4, 44, 15, Rgb{90, 150, 210});
    p.box(32, 18, 36, 20, Rgb{60, 60, 70});
    return picgen::bmp24(p);
}

int r1 = Register_Desk_Picture("desktops.bmp", desktops);
int r2 = Register_Desk_Picture("deskbuts.bmp", deskbuts);
int r3 = Register_Desk_Picture("dskfind.bmp", dskfind);
int r4 = Register_Desk_Picture("Desktop.bmp", desktop);

} // namespace
