// textexportgen OUTFILE: draws the picture of the print manager's text
// export sheet, KVL-Textexport.bmp: a 16-colour bitmap of 438 x 200 pixels,
// a printed page with a title, a table and text lines on the left, an arrow,
// and a plain text file with its folded corner on the right. The light grey
// (192, 192, 192) is transparent on the sheet; the lower part stays free
// for the sheet's check box and file-name field.
// textexportgen --vergleich FILE: 0 when FILE is the picture the generator
// draws (the installation's copy stands in data/kvl).
#include "bmp16.h"

namespace {

const Rgb CLEAR{192, 192, 192}, PAPER{252, 252, 248}, EDGE{70, 78, 92}, SHADOW{150, 150, 156}, TITLE{30, 60, 140},
    TEXT{110, 118, 134}, HEAD{200, 214, 236}, GRID{140, 150, 170}, ARROW{40, 140, 70}, NOTE{255, 255, 236},
    MONO{40, 40, 40}, FOLD{220, 220, 200};
const int W = 438, H = 200;

Canvas pic(W, H, CLEAR);

void frame(int x0, int y0, int x1, int y1, Rgb fill) {
    pic.box(x0 + 4, y0 + 4, x1 + 4, y1 + 4, SHADOW);
    pic.box(x0, y0, x1, y1, EDGE);
    pic.box(x0 + 1, y0 + 1, x1 - 1, y1 - 1, fill);
}

// The print list's page: a title, a table with its head, paragraphs.
void page() {
    const int x0 = 70, y0 = 8, x1 = 170, y1 = 128;
    frame(x0, y0, x1, y1, PAPER);
    pic.box(x0 + 10, y0 + 10, x0 + 70, y0 + 14, TITLE);
    pic.box(x0 + 10, y0 + 17, x0 + 70, y0 + 17, TITLE);
    pic.box(x0 + 10, y0 + 26, x1 - 10, y0 + 33, HEAD);
    for (int r = 0; r < 5; ++r) pic.box(x0 + 10, y0 + 33 + 8 * r, x1 - 10, y0 + 33 + 8 * r, GRID);
    for (int x : {x0 + 10, x0 + 40, x0 + 65, x1 - 10}) pic.box(x, y0 + 26, x, y0 + 65, GRID);
    pic.box(x0 + 10, y0 + 26, x1 - 10, y0 + 26, GRID);
    for (int l = 0; l < 5; ++l) pic.box(x0 + 10, y0 + 76 + 8 * l, x1 - 10 - (l % 3) * 12, y0 + 78 + 8 * l, TEXT);
}

// The arrow from the page to the file.
void arrow() {
    pic.box(186, 68, 236, 77, ARROW);
    for (int i = 0; i < 16; ++i) pic.box(236 + i, 57 + i, 236 + i, 88 - i, ARROW);
}

// The text file: monospaced lines, the title underlined with "=".
void file() {
    const int x0 = 268, y0 = 8, x1 = 368, y1 = 128;
    frame(x0, y0, x1, y1, NOTE);
    for (int i = 0; i < 14; ++i) pic.box(x1 - 14 + i, y0, x1, y0 + i, CLEAR); // the corner cut away
    for (int i = 0; i < 14; ++i) {
        pic.put(x1 - 14 + i, y0 + i, EDGE);
        pic.box(x1 - 14, y0 + i, x1 - 14 + i - 1, y0 + i, FOLD);
    }
    pic.box(x1 - 14, y0, x1 - 14, y0 + 14, EDGE);
    pic.box(x1 - 14, y0 + 14, x1, y0 + 14, EDGE);
    // Characters as small blocks of a fixed pitch.
    auto word = [](int x, int y, int n, Rgb c) {
        for (int i = 0; i < n; ++i) pic.box(x + 5 * i, y, x + 5 * i + 3, y + 4, c);
    };
    word(x0 + 8, y0 + 12, 9, MONO);
    for (int i = 0; i < 9; ++i) pic.box(x0 + 8 + 5 * i, y0 + 19, x0 + 11 + 5 * i, y0 + 19, MONO);
    word(x0 + 8, y0 + 30, 3, MONO), word(x0 + 28, y0 + 30, 4, MONO), word(x0 + 53, y0 + 30, 4, MONO);
    for (int i = 0; i < 16; ++i) pic.box(x0 + 8 + 5 * i, y0 + 37, x0 + 10 + 5 * i, y0 + 37, MONO);
    for (int r = 0; r < 3; ++r)
        word(x0 + 8, y0 + 43 + 8 * r, 2, MONO), word(x0 + 28, y0 + 43 + 8 * r, 4, MONO),
            word(x0 + 53, y0 + 43 + 8 * r, 4, MONO);
    for (int l = 0; l < 5; ++l) word(x0 + 8, y0 + 76 + 8 * l, 16 - (l % 3) * 2 - (l == 4 ? 6 : 0), MONO);
}

} // namespace

int main(int argc, char** argv) {
    page();
    arrow();
    file();
    return Run_Bmp16_Generator(argc, argv, "textexportgen", Encode_Bmp16(pic));
}
