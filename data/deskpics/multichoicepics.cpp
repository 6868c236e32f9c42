// The picture of multiple choice:
//   winlogo.bmp  64 x 64: laid over an object that can never be chosen
//                while the button is held: a small program window with a
//                red stop ring across it. Light grey (192, 192, 192) is
//                transparent.
#include "deskpics.h"

#include <vector>

namespace {

using picgen::Picture;
using picgen::Rgb;

const Rgb CLEAR{192, 192, 192};
const Rgb FRAME{40, 48, 72};
const Rgb TITLE{52, 92, 168};
const Rgb PANE{250, 250, 246};
const Rgb LINE{150, 160, 180};
const Rgb STOP{210, 24, 24};

std::vector<uint8_t> draw_refusal() {
    Picture p(64, 64, CLEAR);
    // The window: title bar, three lines of text, a frame.
    p.box(6, 10, 57, 53, PANE);
    p.box(6, 10, 57, 18, TITLE);
    p.box(50, 12, 55, 16, PANE);
    p.frame(6, 10, 57, 53, FRAME);
    for (int y = 25; y <= 45; y += 7)
        p.line(11, y, 52, y, LINE);
    // The stop ring with its bar from the upper left to the lower right.
    for (int r = 24; r >= 20; --r)
        p.ring(32, 32, r, STOP);
    p.line(16, 16, 48, 48, STOP, 5);
    return picgen::bmp24(p);
}

int registered = Register_Desk_Picture("winlogo.bmp", draw_refusal);

} // namespace
