// busygen OUTFILE: draws the print manager's busy picture KVL-Busy.bmp, a
// 16-colour bitmap of 360 x 336 pixels: five animation frames of 300 x 54
// pixels at rows 0, 56, 112, 168 and 224 (a sheet of paper coming out of a
// printer, a little further in each frame), and in rows 280 to 334 a strip
// of diagonal arrows on white that the busy box lays over the frame,
// shifted two pixels a step, white counting as transparent.
// busygen --vergleich FILE: 0 when FILE is the picture the generator draws
// (the installation's copy stands in data/kvl beside the sample lists).
#include "bmp16.h"

namespace {

const Rgb WHITE{255, 255, 255}, BACK{222, 232, 226}, BODY{70, 84, 100}, SLOT{30, 36, 44}, PAPER{250, 250, 246},
    LINE{120, 130, 150}, ARROW{0, 90, 160};
const int W = 360, H = 336;

Canvas pic(W, H, WHITE);

void put(int x, int y, Rgb c) { pic.put(x, y, c); }
void box(int x0, int y0, int x1, int y1, Rgb c) { pic.box(x0, y0, x1, y1, c); }

// Frame k: the printer to the right, the sheet leaving it to the left.
void frame(int k) {
    const int top = 56 * k;
    box(0, top, 299, top + 53, BACK);
    box(190, top + 12, 280, top + 44, BODY); // the printer
    box(192, top + 22, 196, top + 34, SLOT);
    const int out = 20 + 30 * k; // how far the sheet came out
    const int left = 192 - out;
    box(left, top + 18, 192, top + 38, PAPER);
    for (int y = top + 22; y <= top + 34; y += 4)
        for (int x = left + 4; x < 188; ++x) put(x, y, LINE);
    box(260, top + 16, 270, top + 20, Rgb{120, 200, 120}); // the lamp
}

// The strip: arrows every 30 pixels pointing left, on white.
void strip() {
    for (int x0 = 0; x0 < W; x0 += 30)
        for (int i = 0; i < 10; ++i) {
            put(x0 + i, 307 - i, ARROW);
            put(x0 + i, 307 + i, ARROW);
            put(x0 + i, 306 - i, ARROW);
            put(x0 + i, 308 + i, ARROW);
        }
}

} // namespace

int main(int argc, char** argv) {
    for (int k = 0; k < 5; ++k) frame(k);
    strip();
    return Run_Bmp16_Generator(argc, argv, "busygen", Encode_Bmp16(pic));
}
