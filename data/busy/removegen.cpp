// removegen OUTFILE: draws the picture of the print manager's question
// before it deletes print lists, KVL-Remove.bmp: a 16-colour bitmap of
// 64 x 64 pixels, a printed sheet dropping into a waste bin with a red
// cross beside it, on the light green of the print manager's sheets.
// removegen --vergleich FILE: 0 when FILE is the picture the generator
// draws (the installation's copy stands in data/kvl).
#include "bmp16.h"

#include <cstdlib>

namespace {

const Rgb BACK{236, 246, 238}, BIN{120, 134, 150}, RIB{70, 84, 100}, RIM{40, 48, 60}, PAPER{250, 250, 246},
    LINE{120, 130, 150}, EDGE{90, 96, 110}, CROSS{200, 30, 30};
const int W = 64, H = 64;

Canvas pic(W, H, BACK);

// The bin narrows towards its foot; ribs run down its front.
void bin() {
    for (int y = 28; y <= 60; ++y) {
        const int inset = (y - 28) / 8;
        const int x0 = 14 + inset, x1 = 49 - inset;
        pic.put(x0, y, RIM);
        pic.put(x1, y, RIM);
        for (int x = x0 + 1; x < x1; ++x) pic.put(x, y, (x - 14) % 7 == 3 && y > 30 && y < 58 ? RIB : BIN);
    }
    pic.box(18, 60, 45, 61, RIM);
    pic.box(11, 24, 52, 27, RIM); // the lid
    pic.box(12, 25, 51, 26, BIN);
    pic.box(26, 21, 37, 23, RIM); // its grip
    pic.box(28, 22, 35, 22, BIN);
}

// A sheet with text lines, tilted, halfway into the bin.
void sheet() {
    for (int y = 2; y <= 22; ++y) {
        const int x0 = 16 + (y - 2) / 3, x1 = x0 + 18;
        pic.put(x0, y, EDGE);
        pic.put(x1, y, EDGE);
        for (int x = x0 + 1; x < x1; ++x) pic.put(x, y, y == 2 ? EDGE : (y % 4 == 1 && x > x0 + 2 && x < x1 - 2) ? LINE : PAPER);
    }
}

void cross() {
    for (int i = 0; i < 13; ++i)
        for (int t = 0; t < 3; ++t) {
            pic.put(47 + i + t, 4 + i, CROSS);
            pic.put(59 - i + t - 2, 4 + i, CROSS);
        }
}

} // namespace

int main(int argc, char** argv) {
    bin();
    sheet();
    cross();
    return Run_Bmp16_Generator(argc, argv, "removegen", Encode_Bmp16(pic));
}
