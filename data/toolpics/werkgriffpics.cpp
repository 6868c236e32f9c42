// werkgriffpics DATADIR: the external-component tool's pictures as
// uncompressed 24-bit bitmaps.
//  - WerkgriffButs.bmp, 148 x 374 on the strip colour (198, 222, 228), which
//    counts as transparent: the ten buttons of the working screen, each a
//    row of four cells (disabled, normal, hover, pressed) as a view area's
//    bitmap button takes them, 37 high, at the rows 0 (data state, 37
//    wide), 37 (work on the component), 74 (print), 111 (plan), 148
//    (other), 185 (cancel, 36), 222 (help, 36), 258 (save and close, 36),
//    295 (notes, 30) and 337 (update the archive, 36);
//  - WerkgriffWarning.bmp, 330 x 330 on white: the cancel warning's picture
//    (0,0 to 329,270: a warning sign, the program draws the text beside it)
//    and its two buttons, 61 x 26, at the rows 277 (back) and 304 (give up);
//  - WerkgriffWarnin2.bmp, 414 x 300 on white: the lock warning's picture
//    (0,0 to 413,257: a locked archive, the program draws the texts) and
//    the take-over button, 63 x 36, at the row 264;
//  - datamini.bmp (172 x 27): the rail behind the data-state sheet's four
//    buttons on the transparent grey (the buttons' faces are the desk's
//    DataCondButs.bmp).
// The package sheet's parcel, Postpack.bmp, is the desktop's (deskpics): both
// programs show the same sheet "Paketdienst" and read the one picture.
#include "../picgen/picgen.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>

using namespace picgen;

namespace {

const Rgb STRIP{198, 222, 228}, WHITE{255, 255, 255}, BLACK{0, 0, 0}, DARK{96, 96, 96}, GREY{192, 192, 192},
    FACE{214, 222, 230}, HOVER{236, 242, 248}, PRESS{170, 180, 190}, OFF{150, 150, 150}, BLUE{0, 90, 170},
    RED{190, 30, 30}, GREEN{30, 140, 60}, YELLOW{250, 210, 40}, BROWN{150, 100, 50};

void face(Picture& p, int x0, int y0, int w, int h, int state) {
    const Rgb f = state == 1 ? HOVER : state == 2 ? PRESS : FACE;
    p.box(x0 + 1, y0 + 1, x0 + w - 2, y0 + h - 2, f);
    const Rgb light = state == 2 ? DARK : WHITE, shade = state == 2 ? WHITE : DARK;
    p.line(x0 + 1, y0 + 1, x0 + w - 2, y0 + 1, light);
    p.line(x0 + 1, y0 + 1, x0 + 1, y0 + h - 2, light);
    p.line(x0 + 1, y0 + h - 2, x0 + w - 2, y0 + h - 2, shade);
    p.line(x0 + w - 2, y0 + 1, x0 + w - 2, y0 + h - 2, shade);
}

// The symbols of the buttons, centred at (cx, cy) with radius r.
void symbol(Picture& p, int kind, int cx, int cy, int r, bool off) {
    const Rgb ink = off ? OFF : BLUE, warn = off ? OFF : RED, ok = off ? OFF : GREEN, wood = off ? OFF : BROWN;
    switch (kind) {
    case 0: // data state: a stack of discs
        for (int k = -1; k <= 1; ++k) {
            p.box(cx - r, cy + k * r / 2 - 2, cx + r, cy + k * r / 2 + 2, ink);
            p.frame(cx - r, cy + k * r / 2 - 2, cx + r, cy + k * r / 2 + 2, BLACK);
        }
        break;
    case 1: // work: a gear
        p.ring(cx, cy, r, ink);
        p.disc(cx, cy, r / 3, ink);
        for (int k = 0; k < 8; ++k) {
            const double a = k * 3.14159265 / 4;
            p.line(cx + (r - 1) * std::cos(a), cy + (r - 1) * std::sin(a), cx + (r + 2) * std::cos(a),
                   cy + (r + 2) * std::sin(a), ink, 3);
        }
        break;
    case 2: // print: a printer
        p.box(cx - r, cy - 2, cx + r, cy + r / 2 + 2, ink);
        p.box(cx - r / 2, cy - r, cx + r / 2, cy - 2, WHITE);
        p.frame(cx - r / 2, cy - r, cx + r / 2, cy - 2, BLACK);
        p.box(cx - r / 2, cy + r / 2 - 2, cx + r / 2, cy + r, WHITE);
        p.frame(cx - r / 2, cy + r / 2 - 2, cx + r / 2, cy + r, BLACK);
        break;
    case 3: // plan: a sheet with a drawn beam
        p.box(cx - r, cy - r, cx + r, cy + r, WHITE);
        p.frame(cx - r, cy - r, cx + r, cy + r, BLACK);
        p.line(cx - r + 3, cy + r / 2, cx + r - 3, cy + r / 2, ink, 2);
        p.line(cx - r + 3, cy + r / 2, cx, cy - r / 2, ink);
        p.line(cx, cy - r / 2, cx + r - 3, cy + r / 2, ink);
        break;
    case 4: // other: three dots
        for (int k = -1; k <= 1; ++k)
            p.disc(cx + k * r * 2 / 3, cy, 2, ink);
        break;
    case 5: // notes: a note with lines
        p.box(cx - r + 2, cy - r, cx + r - 2, cy + r, Rgb{255, 250, 180});
        p.frame(cx - r + 2, cy - r, cx + r - 2, cy + r, BLACK);
        for (int k = 0; k < 3; ++k)
            p.line(cx - r + 5, cy - r / 2 + k * r / 2, cx + r - 5, cy - r / 2 + k * r / 2, ink);
        break;
    case 6: // cancel: a cross
        p.line(cx - r, cy - r, cx + r, cy + r, warn, 3);
        p.line(cx - r, cy + r, cx + r, cy - r, warn, 3);
        break;
    case 7: // help: a question mark
        p.ring(cx, cy - r / 3, r / 2 + 1, ink);
        p.box(cx - r / 2 - 1, cy - r / 3, cx - 1, cy + 1, off ? OFF : FACE);
        p.line(cx, cy + 1, cx, cy + r / 3, ink, 3);
        p.disc(cx, cy + r * 2 / 3 + 1, 1, ink);
        break;
    case 8: // save and close: a box with a tick
        p.box(cx - r, cy - r / 3, cx + r, cy + r, wood);
        p.frame(cx - r, cy - r / 3, cx + r, cy + r, BLACK);
        p.line(cx - r / 2, cy - r / 3, cx, cy + r / 3, ok, 3);
        p.line(cx, cy + r / 3, cx + r, cy - r, ok, 3);
        break;
    case 9: // update the archive: an arrow into the box
        p.box(cx - r, cy, cx + r, cy + r, wood);
        p.frame(cx - r, cy, cx + r, cy + r, BLACK);
        p.line(cx, cy - r, cx, cy + r / 2, ok, 3);
        p.line(cx - r / 2, cy, cx, cy + r / 2, ok, 3);
        p.line(cx + r / 2, cy, cx, cy + r / 2, ok, 3);
        break;
    case 10: // back: an arrow to the left
        p.line(cx - r, cy, cx + r, cy, ok, 3);
        p.line(cx - r, cy, cx - r / 3, cy - r / 2, ok, 3);
        p.line(cx - r, cy, cx - r / 3, cy + r / 2, ok, 3);
        break;
    case 11: // an open lock
        p.box(cx - r, cy - 2, cx + r, cy + r, off ? OFF : YELLOW);
        p.frame(cx - r, cy - 2, cx + r, cy + r, BLACK);
        p.ring(cx + r / 2, cy - r / 2, r / 2 + 1, BLACK);
        p.box(cx - r, cy - r - 2, cx + r * 2, cy - r / 2, WHITE);
        break;
    }
}

// A row of four cells (disabled, normal, hover, pressed).
void button_row(Picture& p, int y, int w, int h, int kind) {
    const int state_of_cell[4] = {3, 0, 1, 2};
    for (int c = 0; c < 4; ++c) {
        const int s = state_of_cell[c], d = s == 2 ? 1 : 0;
        face(p, c * w, y, w, h, s);
        symbol(p, kind, c * w + w / 2 + d, y + h / 2 + d, std::min(w, h) / 3, s == 3);
    }
}

std::vector<uint8_t> buttons() {
    Picture p(148, 374, STRIP);
    const struct {
        int row, width, kind;
    } rows[10] = {{0, 37, 0},   {37, 37, 1},  {74, 37, 2},  {111, 37, 3}, {148, 37, 4},
                  {185, 36, 6}, {222, 36, 7}, {258, 36, 8}, {295, 30, 5}, {337, 36, 9}};
    for (const auto& r : rows)
        button_row(p, r.row, r.width, 37, r.kind);
    return bmp24(p);
}

void warning_sign(Picture& p, int cx, int top, int size) {
    for (int y = 0; y < size; ++y) {
        const int half = y / 2 + 1;
        p.box(cx - half, top + y, cx + half, top + y, YELLOW);
        p.put(cx - half, top + y, BLACK);
        p.put(cx + half, top + y, BLACK);
    }
    p.box(cx - size / 2 - 1, top + size - 1, cx + size / 2 + 1, top + size, BLACK);
    p.box(cx - 3, top + size / 4, cx + 3, top + size * 2 / 3, BLACK);
    p.disc(cx, top + size * 5 / 6, 4, BLACK);
}

std::vector<uint8_t> cancel_warning() {
    Picture p(330, 330, WHITE);
    p.frame(0, 0, 329, 270, Rgb{200, 0, 0});
    p.frame(1, 1, 328, 269, Rgb{200, 0, 0});
    warning_sign(p, 70, 30, 90);
    // The lines under which the program writes the warning's text.
    p.box(20, 150, 309, 151, Rgb{230, 180, 180});
    button_row(p, 277, 61, 26, 10);
    button_row(p, 304, 61, 26, 6);
    return bmp24(p);
}

std::vector<uint8_t> lock_warning() {
    Picture p(414, 300, WHITE);
    p.frame(0, 0, 413, 257, Rgb{200, 0, 0});
    // A closed archive with a padlock.
    p.box(40, 60, 170, 200, BROWN);
    p.frame(40, 60, 170, 200, BLACK);
    p.box(80, 120, 130, 170, YELLOW);
    p.frame(80, 120, 130, 170, BLACK);
    p.ring(105, 115, 18, BLACK);
    p.box(84, 115, 126, 119, YELLOW);
    p.disc(105, 140, 5, BLACK);
    // The fields where desk and node are written.
    p.frame(255, 48, 405, 68, Rgb{180, 180, 180});
    p.frame(255, 66, 405, 86, Rgb{180, 180, 180});
    button_row(p, 264, 63, 36, 11);
    return bmp24(p);
}

std::vector<uint8_t> data_mini() {
    Picture p(172, 27, GREY);
    p.box(0, 9, 171, 16, Rgb{176, 186, 204});
    p.line(0, 9, 171, 9, WHITE);
    p.line(0, 16, 171, 16, DARK);
    return bmp24(p);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Aufruf: werkgriffpics DATENORDNER\n");
        return 2;
    }
    const std::string dir = argv[1];
    ::mkdir(dir.c_str(), 0755);
    const bool ok = write_file(dir + "/WerkgriffButs.bmp", buttons()) &&
                    write_file(dir + "/WerkgriffWarning.bmp", cancel_warning()) &&
                    write_file(dir + "/WerkgriffWarnin2.bmp", lock_warning()) &&
                    write_file(dir + "/datamini.bmp", data_mini());
    if (!ok) std::fprintf(stderr, "werkgriffpics: %s nicht beschreibbar\n", dir.c_str());
    return ok ? 0 : 1;
}
