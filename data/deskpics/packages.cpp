// The package sheet's pictures, on the transparent magenta (255, 0, 255)
// that the information area leaves in its own background:
//   ppd-Background.bmp       195 x 190  a parcel, faint, behind the texts;
//   PPD-Details-Message.bmp  288 x 272  a parcel with a welded detail and a
//                                       red no-entry sign: a package of the
//                                       detail-verifications program;
//   PPD-Duno-Message.bmp     313 x 288  a parcel with an I section and the
//                                       sign: a package of the cross-section
//                                       program.
// The export sheet of the annex editor, on the transparent red (255, 0, 0):
//   ppd-logo.bmp             136 x 61   a parcel on its way: the parcel
//                                       with speed lines and an arrow.
#include "deskpics.h"

using namespace picgen;

namespace {

const Rgb CLEAR{255, 0, 255}, CARD{222, 196, 150}, CARD_DARK{176, 146, 98}, TAPE{236, 222, 178},
    INK{90, 70, 40}, FAINT_CARD{238, 230, 214}, FAINT_INK{205, 195, 178}, RED{200, 30, 30},
    WHITE{255, 255, 255}, STEEL{70, 90, 120}, WELD{150, 60, 20};

// A parcel seen from the front and above in the box x0..x1, y0..y1.
void parcel(Picture& p, int x0, int y0, int x1, int y1, Rgb card, Rgb side, Rgb ink, Rgb tape) {
    const int depth = (x1 - x0) / 5;
    const int fx1 = x1 - depth, fy0 = y0 + depth;
    // Top and side faces as parallelograms, row by row.
    for (int d = 0; d <= depth; ++d) {
        p.line(x0 + depth - d, y0 + d, fx1 + depth - d, y0 + d, card);
        p.line(fx1 + d, fy0 - d, fx1 + d, y1 - d, side);
    }
    p.box(x0, fy0, fx1, y1, card);
    p.frame(x0, fy0, fx1, y1, ink);
    p.line(x0, fy0, x0 + depth, y0, ink);
    p.line(fx1, fy0, fx1 + depth, y0, ink);
    p.line(fx1, y1, fx1 + depth, y1 - depth, ink);
    p.line(x0 + depth, y0, fx1 + depth, y0, ink);
    p.line(fx1 + depth, y0, fx1 + depth, y1 - depth, ink);
    // The tape across the middle of front and top.
    const int mid = (x0 + fx1) / 2;
    p.box(mid - 6, fy0 + 1, mid + 6, y1 - 1, tape);
    for (int d = 0; d < depth; ++d)
        p.line(mid - 6 + depth - d, y0 + d, mid + 6 + depth - d, y0 + d, tape);
}

void no_entry(Picture& p, int cx, int cy, int r) {
    p.disc(cx, cy, r, RED);
    p.box(cx - r * 2 / 3, cy - r / 5, cx + r * 2 / 3, cy + r / 5, WHITE);
}

std::vector<uint8_t> draw_background() {
    Picture p(195, 190, CLEAR);
    parcel(p, 15, 25, 180, 170, FAINT_CARD, FAINT_INK, FAINT_INK, Rgb{244, 238, 226});
    return bmp24(p);
}

std::vector<uint8_t> draw_details() {
    Picture p(288, 272, CLEAR);
    parcel(p, 20, 40, 250, 250, CARD, CARD_DARK, INK, TAPE);
    // A plate welded to a column: the detail on the parcel's front.
    p.box(60, 120, 80, 225, STEEL);
    p.box(80, 160, 160, 172, STEEL);
    p.line(80, 172, 92, 184, WELD, 3);
    p.line(80, 160, 92, 148, WELD, 3);
    no_entry(p, 230, 55, 40);
    return bmp24(p);
}

std::vector<uint8_t> draw_duno() {
    Picture p(313, 288, CLEAR);
    parcel(p, 20, 45, 270, 265, CARD, CARD_DARK, INK, TAPE);
    // An I section on the parcel's front.
    p.box(55, 125, 135, 137, STEEL);
    p.box(89, 137, 101, 215, STEEL);
    p.box(55, 215, 135, 227, STEEL);
    no_entry(p, 255, 58, 42);
    return bmp24(p);
}

std::vector<uint8_t> draw_logo() {
    const Rgb clear{255, 0, 0}, arrow{40, 90, 160};
    Picture p(136, 61, clear);
    // Speed lines behind the parcel, then the parcel and the arrow ahead.
    for (int i = 0; i < 3; ++i)
        p.line(4 + 6 * i, 22 + 10 * i, 34 + 6 * i, 22 + 10 * i, FAINT_INK, 2);
    parcel(p, 40, 6, 96, 56, CARD, CARD_DARK, INK, TAPE);
    p.box(102, 28, 118, 36, arrow);
    for (int d = 0; d <= 12; ++d)
        p.line(118 + d, 20 + d, 118 + d, 44 - d, arrow);
    return bmp24(p);
}

int registered = Register_Desk_Picture("ppd-logo.bmp", draw_logo) +
                 Register_Desk_Picture("ppd-Background.bmp", draw_background) +
                 Register_Desk_Picture("PPD-Details-Message.bmp", draw_details) +
                 Register_Desk_Picture("PPD-Duno-Message.bmp", draw_duno);

} // namespace
