// Pictures of the desk objects' sheets:
//   expl_but.bmp        20 x 20  the browse buttons of the sheets: an open
//                                folder and a magnifying glass, on the
//                                transparent red (255, 0, 0);
//   TemplatesMenue.bmp 212 x 264 a strip of menu pictures (the top 35
//                                rows); the name sheet shows its part from
//                                (173, 1), 39 x 33: a sheet with a stamp,
//                                "load a template"; the template sheet its
//                                part (4, 197)-(81, 261), a pile of stamped
//                                sheets on the transparent light grey
//                                (225, 225, 225).
#include "deskpics.h"

using namespace picgen;

namespace {

const Rgb RED_CLEAR{255, 0, 0}, FOLDER{236, 196, 92}, FOLDER_DARK{184, 140, 44}, INK{60, 50, 30},
    GLASS{200, 230, 245}, STEEL{90, 100, 110}, PAPER{250, 250, 246}, LINES{150, 160, 175},
    STAMP{40, 110, 170}, FACE{228, 232, 236};

std::vector<uint8_t> draw_browse() {
    Picture p(20, 20, RED_CLEAR);
    // The folder: its tab, back and the opened front.
    p.box(1, 4, 6, 5, FOLDER_DARK);
    p.box(1, 5, 13, 16, FOLDER_DARK);
    p.frame(1, 5, 13, 16, INK);
    for (int y = 9; y <= 16; ++y) p.line(0 + (16 - y) / 3, y, 13 + (16 - y) / 3, y, FOLDER);
    p.line(3, 9, 16, 9, INK);
    p.line(0, 16, 13, 16, INK);
    // The magnifier over its corner.
    p.disc(13, 6, 4, GLASS);
    p.ring(13, 6, 5, STEEL);
    p.line(16, 10, 19, 14, STEEL, 2);
    return bmp24(p);
}

// One menu picture: a sheet of paper with ruled lines in the 39 x 33 cell
// from x0; with the stamp, the template picture.
void sheet(Picture& p, int x0, bool stamp) {
    p.box(x0 + 8, 3, x0 + 28, 29, PAPER);
    p.frame(x0 + 8, 3, x0 + 28, 29, INK);
    for (int y = 8; y <= 24; y += 4) p.line(x0 + 11, y, x0 + 25, y, LINES);
    if (!stamp) return;
    p.disc(x0 + 28, 24, 7, STAMP);
    p.ring(x0 + 28, 24, 7, INK);
    p.box(x0 + 26, 14, x0 + 30, 19, STAMP);
}

std::vector<uint8_t> draw_templates() {
    // The template sheet's part lies on light grey (225, 225, 225), its
    // transparent colour; the menu strip keeps its face colour, as the
    // programs that show its cells draw them whole.
    const Rgb CLEAR{225, 225, 225};
    Picture p(212, 264, CLEAR);
    p.box(0, 0, 211, 34, FACE);
    // Four plain sheets for the menu's other rows, then the template.
    for (int i = 0; i < 4; ++i) sheet(p, 1 + i * 43, false);
    sheet(p, 173, true);
    // The template sheet's symbol in (4, 197)-(81, 261): a pile of three
    // filed sheets, the front one ruled and stamped.
    for (int k = 2; k >= 0; --k) {
        const int x0 = 14 + k * 6, y0 = 200 + (2 - k) * 4;
        p.box(x0, y0, x0 + 40, y0 + 50, k ? Rgb{236, 236, 230} : PAPER);
        p.frame(x0, y0, x0 + 40, y0 + 50, INK);
    }
    for (int y = 214; y <= 246; y += 5) p.line(18, y, 50, y, LINES);
    p.disc(56, 240, 12, STAMP);
    p.ring(56, 240, 12, INK);
    p.box(52, 222, 60, 230, STAMP);
    p.frame(52, 222, 60, 230, INK);
    p.line(50, 240, 62, 240, PAPER, 2);
    return bmp24(p);
}

int registered = Register_Desk_Picture("expl_but.bmp", draw_browse) +
                 Register_Desk_Picture("TemplatesMenue.bmp", draw_templates);

} // namespace
