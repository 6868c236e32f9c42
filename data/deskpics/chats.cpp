// Chats.bmp: the messenger's buttons, 120 x 112 on the transparent grey
// (192, 192, 192). Each button is a row of four cells of 30 x 28 (disabled,
// normal, hover, pressed) from x 0, as a view area's bitmap button takes
// them:
//   row 0   "Nachricht versenden": a letter;
//   row 28  "Dialog starten": two speech bubbles;
//   row 56  "Dialog trotzdem starten": the bubbles with a red "!";
//   row 84  "Status speichern": a disk.
#include "deskpics.h"

using namespace picgen;

namespace {

const Rgb GREY{192, 192, 192}, WHITE{255, 255, 255}, DARK{96, 96, 96}, FACE{214, 210, 202},
    HOVER{236, 232, 222}, PRESS{170, 166, 160}, OFF{150, 150, 150}, BLUE{0, 90, 170},
    GREEN{30, 140, 60}, RED{200, 40, 40}, PAPER{250, 248, 236};

constexpr int W = 30, H = 28;

// The raised (pressed: sunken) face; state 0 disabled, 1 normal, 2 hover,
// 3 pressed.
void face(Picture& p, int x0, int y0, int state) {
    const Rgb f = state == 2 ? HOVER : state == 3 ? PRESS : FACE;
    p.box(x0 + 1, y0 + 1, x0 + W - 2, y0 + H - 2, f);
    const Rgb light = state == 3 ? DARK : WHITE, shade = state == 3 ? WHITE : DARK;
    p.line(x0 + 1, y0 + 1, x0 + W - 2, y0 + 1, light);
    p.line(x0 + 1, y0 + 1, x0 + 1, y0 + H - 2, light);
    p.line(x0 + 1, y0 + H - 2, x0 + W - 2, y0 + H - 2, shade);
    p.line(x0 + W - 2, y0 + 1, x0 + W - 2, y0 + H - 2, shade);
}

void bubble(Picture& p, int x0, int y0, int x1, int y1, Rgb ink, Rgb fill, bool tail_left) {
    p.box(x0, y0, x1, y1, fill);
    p.frame(x0, y0, x1, y1, ink);
    const int tx = tail_left ? x0 + 3 : x1 - 3;
    p.line(tx, y1, tail_left ? tx - 2 : tx + 2, y1 + 3, ink);
}

void symbol(Picture& p, int x0, int y0, int state, int kind) {
    const int d = state == 3 ? 1 : 0;
    const bool off = state == 0;
    const Rgb ink = off ? OFF : BLUE, ink2 = off ? OFF : GREEN, warn = off ? OFF : RED,
              paper = off ? FACE : PAPER;
    const int x = x0 + d, y = y0 + d;
    switch (kind) {
    case 0: // a letter
        p.box(x + 6, y + 8, x + 23, y + 19, paper);
        p.frame(x + 6, y + 8, x + 23, y + 19, ink);
        p.line(x + 6, y + 8, x + 14.5, y + 14, ink);
        p.line(x + 23, y + 8, x + 14.5, y + 14, ink);
        break;
    case 1: // two speech bubbles
    case 2:
        bubble(p, x + 4, y + 5, x + 17, y + 13, ink, paper, true);
        bubble(p, x + 12, y + 12, x + 25, y + 20, ink2, paper, false);
        if (kind == 2) {
            p.disc(x + 22, y + 7, 4, warn);
            p.line(x + 22, y + 5, x + 22, y + 7, WHITE);
            p.put(x + 22, y + 9, WHITE);
        }
        break;
    default: // a disk
        p.box(x + 8, y + 6, x + 21, y + 20, ink);
        p.box(x + 11, y + 6, x + 18, y + 10, off ? FACE : WHITE);
        p.box(x + 10, y + 14, x + 19, y + 20, paper);
        break;
    }
}

std::vector<uint8_t> draw_chats() {
    Picture p(4 * W, 4 * H, GREY);
    for (int kind = 0; kind < 4; ++kind)
        for (int state = 0; state < 4; ++state) {
            face(p, state * W, kind * H, state);
            symbol(p, state * W, kind * H, state, kind);
        }
    return bmp24(p);
}

int registered = Register_Desk_Picture("Chats.bmp", draw_chats);

} // namespace
