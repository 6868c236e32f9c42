// The pictures of the folder export's chooser:
//   SaveMedia1.bmp  196 x 76, the sheet "Projektordner zippen"; two areas
//       the sheet reacts to:
//         (11, 9)-(141, 40)   go on to the zip file (a folder closed by a
//                             zipper, "ZIP-DATEI ERZEUGEN");
//         (11, 53)-(160, 75)  end without export (a red cross,
//                             "ABBRECHEN").
// (The link symbol XObject.msk is drawn with the desk objects, the browse
// button expl_but.bmp with the objects' sheets.)
#include "deskpics.h"

using namespace picgen;

namespace {

const Rgb PANEL{236, 232, 222}, FACE{214, 210, 202}, DARK{96, 96, 96}, WHITE{255, 255, 255},
    INK{20, 20, 20}, FOLDER{236, 196, 92}, FOLDER_DARK{184, 140, 44}, STEEL{120, 128, 136},
    RED{190, 40, 40};

// The capitals the labels need, 5 x 7, a row a byte (bit 4 the left).
struct XGlyph {
    char c;
    uint8_t rows[7];
};
const XGlyph XGLYPHS[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
};

// A label in bold capitals (each column doubled), 7 pixels a character.
void label(Picture& p, int x, int y, const char* text, Rgb colour) {
    for (; *text; ++text, x += 7)
        for (const XGlyph& g : XGLYPHS) {
            if (g.c != *text) continue;
            for (int r = 0; r < 7; ++r)
                for (int c = 0; c < 5; ++c)
                    if (g.rows[r] & (0x10 >> c)) p.put(x + c, y + r, colour), p.put(x + c + 1, y + r, colour);
        }
}

// A raised face over an area.
void face(Picture& p, int x0, int y0, int x1, int y1) {
    p.box(x0, y0, x1, y1, FACE);
    p.line(x0, y0, x1, y0, WHITE);
    p.line(x0, y0, x0, y1, WHITE);
    p.line(x0, y1, x1, y1, DARK);
    p.line(x1, y0, x1, y1, DARK);
}

std::vector<uint8_t> draw_chooser() {
    Picture p(196, 76, PANEL);
    // Go on: a folder closed by a zipper.
    face(p, 11, 9, 141, 40);
    p.box(16, 14, 24, 16, FOLDER_DARK);
    p.box(16, 16, 39, 36, FOLDER);
    p.frame(16, 16, 39, 36, INK);
    for (int y = 17; y <= 35; y += 2) {
        p.line(26, y, 28, y, STEEL);
        p.line(28, y + 1, 30, y + 1, STEEL);
    }
    p.box(26, 30, 30, 34, STEEL);
    p.frame(26, 30, 30, 34, INK);
    label(p, 48, 15, "ZIP-DATEI", INK);
    label(p, 48, 27, "ERZEUGEN", INK);
    // End: a red cross.
    face(p, 11, 53, 160, 75);
    p.line(19, 57, 32, 70, RED, 3);
    p.line(32, 57, 19, 70, RED, 3);
    label(p, 44, 61, "ABBRECHEN", INK);
    return bmp24(p);
}

const int registered = Register_Desk_Picture("SaveMedia1.bmp", draw_chooser);

} // namespace
