// The pictures of the backup paths:
//   SaveMedia.bmp     255 x 40: the heading of the sheet "Sicherungspfade"
//                     (a shelf of media beside the words SICHERUNGSPFADE).
//   SaveMedia0.bmp    199 x 196: the source chooser in four bands of 49
//                     rows, top to bottom: backup paths, packages, zip
//                     archives of project folders, cancel.
//   SaveButs.bmp      the seven buttons of the sheet (new, edit, delete,
//                     free space, cancel, help, ok): faces of 34 x 34 in
//                     rows, each in four columns inactive, normal, under the
//                     pointer, pressed; magenta is transparent.
//   Save-Symbols.bmp  330 x 495: the symbols of the entries in cells of
//                     33 x 33 (the symbol is the 32 x 32 area from pixel 1),
//                     10 columns, 15 rows: row 0 the kinds of media (5.25"
//                     and 3.5" disks, hard disk, optical disk, clipboard,
//                     server, USB stick, tape, network drive, archive box),
//                     then one kind per row in ten colours: folders, open
//                     folders, servers, USB sticks, disks, optical disks,
//                     hard disks, network drives, archive boxes, computers,
//                     favourite folders (the new entry's 9/11), tapes,
//                     houses, numbered tags. Magenta is transparent.
#include "deskpics.h"

#include <cstring>
#include <vector>

namespace {

using picgen::Picture;
using picgen::Rgb;

// A 24-bit bitmap has no alpha channel, so transparency has to be one agreed colour. A drawing
// that uses exactly this value makes a hole; tag does so on purpose, and draw_buttons also uses it
// to tell undrawn pixels from drawn ones.
const Rgb MAGENTA{255, 0, 255};
const Rgb BLACK{0, 0, 0};
const Rgb WHITE{255, 255, 255};
const Rgb GREY{128, 128, 128};
const Rgb LIGHT{208, 208, 208};
const Rgb DARK{64, 64, 64};
const Rgb PAPER{255, 251, 240};
const Rgb INK{30, 50, 100};

// Capital letters of 5 x 7 cells (bit 4 left).
struct Glyph {
    char c;
    // Row 0 is the top row; label adds the index to y.
    uint8_t rows[7];
};
// The table is searched by character, so the order of entries is free. Q, X and Y and the small
// letters have no entry; a text that needs one must get its glyph here first.
const Glyph GLYPHS[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}}, {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}}, {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}}, {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
    {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}}, {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}}, {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}}, {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}}, {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}}, {'.', {0, 0, 0, 0, 0, 0x0C, 0x0C}},
    {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}}, {'+', {0, 0x04, 0x04, 0x1F, 0x04, 0x04, 0}},
};

// (x, y) is the top left of the first letter. Only set bits are painted, so the background shows
// through. The pen moves 6 pixels for every character, found or not: an unknown one, such as a
// space, leaves a gap. A text of n letters is 6n - 1 pixels wide, so 15 letters take 89.
void label(Picture& p, int x, int y, const char* text, Rgb c) {
    for (; *text; ++text, x += 6)
        for (const Glyph& g : GLYPHS)
            if (g.c == *text)
                for (int r = 0; r < 7; ++r)
                    for (int b = 0; b < 5; ++b)
                        if (g.rows[r] & (0x10 >> b)) p.put(x + b, y + r, c);
}

// Lightens (d > 0) or darkens (d < 0) all three channels by the same amount. The clamp comes
// before the cast because uint8_t would wrap: 232 + 60 = 292 would turn into 36 instead of 255,
// and 72 - 90 becomes 0.
Rgb shade(Rgb c, int d) {
    auto f = [d](int v) { return uint8_t(std::clamp(v + d, 0, 255)); };
    return Rgb{f(c.r), f(c.g), f(c.b)};
}

// ---- The symbols: each drawn into the 32 x 32 box from (x, y) ----

void folder(Picture& p, int x, int y, Rgb c) {
    // The tab goes first, since the body then covers its lowest row at y + 10 and the two join
    // without a gap. Outline and highlight derive from c, so one colour is enough for a whole
    // folder.
    p.box(x + 3, y + 7, x + 13, y + 10, shade(c, -30));
    p.box(x + 2, y + 10, x + 29, y + 27, c);
    p.frame(x + 2, y + 10, x + 29, y + 27, shade(c, -90));
    p.line(x + 3, y + 11, x + 28, y + 11, shade(c, 60));
}
// Painted from back to front: the rear wall, the sheet, then the front flap, which hides the
// sheet's rows from y + 16 down.
void open_folder(Picture& p, int x, int y, Rgb c) {
    p.box(x + 2, y + 8, x + 26, y + 27, shade(c, -40));
    p.frame(x + 2, y + 8, x + 26, y + 27, shade(c, -90));
    p.box(x + 6, y + 5, x + 24, y + 18, WHITE);
    p.frame(x + 6, y + 5, x + 24, y + 18, GREY);
    // The integer division narrows the flap by one pixel on each side every three rows: it runs
    // from x + 4 to x + 29 at k = 0 and from x + 7 to x + 26 at k = 9.
    for (int k = 0; k < 10; ++k) p.line(x + 4 + k / 3, y + 16 + k, x + 29 - k / 3, y + 16 + k, c);
    p.line(x + 4, y + 16, x + 29, y + 16, shade(c, -90));
}
void disk525(Picture& p, int x, int y, Rgb c) {
    p.box(x + 2, y + 2, x + 29, y + 29, c);
    p.frame(x + 2, y + 2, x + 29, y + 29, BLACK);
    p.disc(x + 16, y + 16, 5, PAPER);
    p.disc(x + 16, y + 16, 2, BLACK);
    p.box(x + 14, y + 22, x + 18, y + 28, DARK);
    p.box(x + 6, y + 4, x + 25, y + 9, PAPER);
}
void disk350(Picture& p, int x, int y, Rgb c) {
    p.box(x + 3, y + 3, x + 28, y + 28, c);
    p.frame(x + 3, y + 3, x + 28, y + 28, BLACK);
    // The shutter here and the paper label below are painted after the frame, so they interrupt
    // the black outline at the top and bottom edges.
    p.box(x + 9, y + 3, x + 22, y + 12, LIGHT);
    p.box(x + 17, y + 5, x + 20, y + 10, DARK);
    p.box(x + 7, y + 16, x + 24, y + 28, PAPER);
    for (int k = 19; k < 28; k += 3) p.line(x + 9, y + k, x + 22, y + k, Rgb{160, 160, 200});
}
// The body takes only the rows y + 9 to y + 23. network relies on the free space when it moves
// this symbol up to make room for its cable.
void hard_disk(Picture& p, int x, int y, Rgb c) {
    p.box(x + 2, y + 9, x + 29, y + 23, c);
    p.frame(x + 2, y + 9, x + 29, y + 23, BLACK);
    p.line(x + 3, y + 10, x + 28, y + 10, shade(c, 70));
    p.box(x + 22, y + 17, x + 25, y + 19, Rgb{40, 220, 40});
    for (int k = 5; k < 18; k += 3) p.line(x + k, y + 19, x + k, y + 21, DARK);
}
void optical(Picture& p, int x, int y, Rgb c) {
    p.disc(x + 16, y + 16, 13, c);
    // The ring's radius is one more than the disc's, so it closes around the coloured area; its
    // extent of x + 2 to x + 30 still fits the symbol's box.
    p.ring(x + 16, y + 16, 14, GREY);
    p.disc(x + 16, y + 16, 9, shade(c, 50));
    p.disc(x + 16, y + 16, 4, WHITE);
    p.ring(x + 16, y + 16, 4, GREY);
    p.line(x + 8, y + 10, x + 12, y + 7, WHITE, 2);
}
void clipboard(Picture& p, int x, int y, Rgb c) {
    p.box(x + 5, y + 4, x + 26, y + 30, c);
    p.frame(x + 5, y + 4, x + 26, y + 30, shade(c, -90));
    p.box(x + 8, y + 8, x + 23, y + 27, WHITE);
    // The clip comes after board and frame because it overlaps the board's upper edge.
    p.box(x + 11, y + 2, x + 20, y + 6, GREY);
    for (int k = 12; k < 26; k += 4) p.line(x + 10, y + k, x + 21, y + k, INK);
}
void server(Picture& p, int x, int y, Rgb c) {
    p.box(x + 8, y + 2, x + 23, y + 29, c);
    p.frame(x + 8, y + 2, x + 23, y + 29, BLACK);
    // Four slots, at k = 6, 12, 18 and 24, each with a green light two rows below; the last light
    // at y + 26 stays inside the case.
    for (int k = 6; k < 26; k += 6) {
        p.line(x + 10, y + k, x + 21, y + k, shade(c, -80));
        p.put(x + 20, y + k + 2, Rgb{40, 220, 40});
    }
}
void usb(Picture& p, int x, int y, Rgb c) {
    p.box(x + 4, y + 11, x + 22, y + 21, c);
    p.frame(x + 4, y + 11, x + 22, y + 21, shade(c, -90));
    p.box(x + 23, y + 12, x + 29, y + 20, LIGHT);
    p.frame(x + 23, y + 12, x + 29, y + 20, DARK);
    p.box(x + 25, y + 14, x + 26, y + 15, DARK);
    p.box(x + 25, y + 17, x + 26, y + 18, DARK);
}
void tape(Picture& p, int x, int y, Rgb c) {
    p.box(x + 2, y + 7, x + 29, y + 25, c);
    p.frame(x + 2, y + 7, x + 29, y + 25, BLACK);
    p.box(x + 6, y + 10, x + 25, y + 19, PAPER);
    p.disc(x + 11, y + 15, 3, DARK);
    p.disc(x + 20, y + 15, 3, DARK);
    // The tape runs at y + 18, which is the lowest row of both reels (centre y + 15, radius 3), so
    // it touches them from below.
    p.line(x + 11, y + 18, x + 20, y + 18, DARK);
}
void network(Picture& p, int x, int y, Rgb c) {
    // Shifted up by 5, the disk ends at y + 18, and the cable starts on the very next row. A
    // change to hard_disk's height must be matched here.
    hard_disk(p, x, y - 5, c);
    p.line(x + 16, y + 19, x + 16, y + 27, BLACK, 2);
    p.line(x + 5, y + 28, x + 27, y + 28, BLACK, 2);
}
void archive(Picture& p, int x, int y, Rgb c) {
    p.box(x + 3, y + 9, x + 28, y + 28, c);
    p.frame(x + 3, y + 9, x + 28, y + 28, shade(c, -90));
    // The lid follows the body so that it covers the body's upper edge; it is one pixel wider on
    // each side.
    p.box(x + 2, y + 5, x + 29, y + 10, shade(c, 30));
    p.frame(x + 2, y + 5, x + 29, y + 10, shade(c, -90));
    p.box(x + 12, y + 14, x + 19, y + 17, shade(c, -60));
}
void computer(Picture& p, int x, int y, Rgb c) {
    p.box(x + 3, y + 3, x + 28, y + 21, c);
    p.frame(x + 3, y + 3, x + 28, y + 21, BLACK);
    p.box(x + 6, y + 6, x + 25, y + 18, Rgb{40, 60, 120});
    p.box(x + 13, y + 22, x + 18, y + 25, DARK);
    p.box(x + 7, y + 26, x + 24, y + 28, DARK);
}
void favourite(Picture& p, int x, int y, Rgb c) {
    folder(p, x, y, c);
    // A star on the folder's front.
    const int cx = x + 16, cy = y + 19;
    // Each stroke joins a corner to the one after next. The angle starts at -pi/2, which is
    // upwards because y grows downwards, and b lies 4 pi/5 further on. For k = 0 the line goes
    // from the top corner at -90 degrees to the one at 54 degrees; five such strokes close the
    // star.
    for (int k = 0; k < 5; ++k) {
        const double a = -1.5708 + k * 2 * 3.14159265 / 5, b = a + 2 * 2 * 3.14159265 / 5;
        p.line(cx + 6 * std::cos(a), cy + 6 * std::sin(a), cx + 6 * std::cos(b), cy + 6 * std::sin(b),
               Rgb{255, 230, 40}, 2);
    }
}
void house(Picture& p, int x, int y, Rgb c) {
    // The roof widens by one pixel per side and row, from x + 14 to x + 18 at y + 4 down to x + 3
    // to x + 29 at y + 15. The walls begin on the next row.
    for (int k = 0; k < 12; ++k) p.line(x + 16 - k - 2, y + 4 + k, x + 16 + k + 2, y + 4 + k, shade(c, -50));
    p.box(x + 6, y + 16, x + 26, y + 29, c);
    p.frame(x + 6, y + 16, x + 26, y + 29, shade(c, -90));
    p.box(x + 14, y + 21, x + 18, y + 29, DARK);
}
void tag(Picture& p, int x, int y, Rgb c, int n) {
    p.box(x + 3, y + 8, x + 28, y + 24, c);
    p.frame(x + 3, y + 8, x + 28, y + 24, shade(c, -90));
    // The hole is painted in the transparent colour, so the background shows through it. This
    // works only in pictures that are keyed on magenta.
    p.disc(x + 7, y + 16, 2, MAGENTA);
    // Room for three digits and the terminating zero; draw_symbols passes 1 to 10.
    char text[4];
    std::snprintf(text, sizeof text, "%d", n);
    // Centres the number on x + 17, right of the hole: half of a 6-pixel cell per digit is taken
    // off, so "7" starts at x + 14 and "10" at x + 11. The cast keeps the arithmetic signed.
    label(p, x + 17 - 3 * int(std::strlen(text)), y + 13, text, WHITE);
}

// The index is the column in the sheet, so reordering these entries changes the colour of every
// entry symbol that is picked by its column.
const Rgb COLOURS[10] = {{232, 196, 72}, {200, 40, 40}, {40, 120, 200}, {60, 160, 60}, {240, 140, 30},
                         {140, 80, 180}, {150, 150, 150}, {40, 170, 170}, {190, 120, 70}, {220, 90, 150}};

std::vector<uint8_t> draw_symbols() {
    Picture p(330, 495, MAGENTA);
    // The added 1 leaves the first row and column of each cell transparent. Column 9 starts at 298
    // and ends at 329, row 14 starts at 463 and ends at 494, which just fills 330 x 495.
    auto at = [&](int column, int row, auto draw) { draw(p, column * 33 + 1, row * 33 + 1); };
    // Row 0: the kinds of media, in the order of the old media list's types.
    at(0, 0, [](Picture& q, int x, int y) { disk525(q, x, y, DARK); });
    // The small lambdas bind a fixed colour to each symbol, so that functions with a colour
    // parameter fit the plain call made by at.
    at(1, 0, [](Picture& q, int x, int y) { disk350(q, x, y, Rgb{40, 60, 140}); });
    at(2, 0, [](Picture& q, int x, int y) { hard_disk(q, x, y, LIGHT); });
    at(3, 0, [](Picture& q, int x, int y) { optical(q, x, y, Rgb{200, 200, 220}); });
    at(4, 0, [](Picture& q, int x, int y) { clipboard(q, x, y, Rgb{180, 130, 70}); });
    at(5, 0, [](Picture& q, int x, int y) { server(q, x, y, LIGHT); });
    at(6, 0, [](Picture& q, int x, int y) { usb(q, x, y, Rgb{40, 80, 160}); });
    at(7, 0, [](Picture& q, int x, int y) { tape(q, x, y, DARK); });
    at(8, 0, [](Picture& q, int x, int y) { network(q, x, y, LIGHT); });
    at(9, 0, [](Picture& q, int x, int y) { archive(q, x, y, Rgb{180, 140, 90}); });
    // A symbol is identified by its place alone, so the row numbers below are fixed: a new kind
    // belongs after the last row, together with a taller picture.
    for (int column = 0; column < 10; ++column) {
        const Rgb c = COLOURS[column];
        const int x = column * 33 + 1;
        folder(p, x, 1 * 33 + 1, c);
        open_folder(p, x, 2 * 33 + 1, c);
        server(p, x, 3 * 33 + 1, c);
        usb(p, x, 4 * 33 + 1, c);
        disk350(p, x, 5 * 33 + 1, c);
        optical(p, x, 6 * 33 + 1, c);
        hard_disk(p, x, 7 * 33 + 1, c);
        network(p, x, 8 * 33 + 1, c);
        archive(p, x, 9 * 33 + 1, c);
        computer(p, x, 10 * 33 + 1, c);
        favourite(p, x, 11 * 33 + 1, c);
        tape(p, x, 12 * 33 + 1, c);
        house(p, x, 13 * 33 + 1, c);
        // The numbers start at 1, so the last column is the one case with two digits.
        tag(p, x, 14 * 33 + 1, c, column + 1);
    }
    return bmp24(p);
}

// ---- The heading and the chooser ----

std::vector<uint8_t> draw_heading() {
    Picture p(255, 40, Rgb{236, 232, 216});
    p.box(0, 32, 254, 39, Rgb{150, 110, 60});
    p.line(0, 32, 254, 32, Rgb{100, 70, 30});
    // The symbols paint only their own pixels, which lets them stand on this beige ground as well
    // as on magenta. Their 32-pixel boxes may overlap: the optical disk ends at x 66 and the USB
    // stick's body starts at 68.
    disk350(p, 6, 1, Rgb{40, 60, 140});
    optical(p, 36, 1, Rgb{200, 200, 220});
    usb(p, 64, 1, Rgb{40, 80, 160});
    server(p, 90, 1, LIGHT);
    // The 15 letters reach from x 128 to 216.
    label(p, 128, 14, "SICHERUNGSPFADE", INK);
    return bmp24(p);
}

std::vector<uint8_t> draw_chooser() {
    Picture p(199, 196, PAPER);
    const Rgb bands[4] = {{224, 236, 248}, {248, 236, 216}, {228, 244, 224}, {240, 232, 232}};
    const char* const texts[4][2] = {{"SICHERUNGS", "PFADE"}, {"PAKETE", "PPD"}, {"PROJEKTORDNER", "ZIP"},
                                     {"ABBRECHEN", ""}};
    for (int k = 0; k < 4; ++k) {
        const int y = k * 49;
        // Each band leaves its outermost pixels in the paper colour, so two light rows separate
        // neighbours. The last band starts at 147 and is filled from 148 to 194.
        p.box(1, y + 1, 197, y + 47, bands[k]);
        p.frame(1, y + 1, 197, y + 47, GREY);
        // The dark lines replace the grey frame at the bottom and on the right, which makes the
        // band look raised; they must come after the frame.
        p.line(2, y + 47, 197, y + 47, DARK);
        p.line(197, y + 2, 197, y + 47, DARK);
        label(p, 52, y + 14, texts[k][0], INK);
        label(p, 52, y + 27, texts[k][1], INK);
    }
    // Backup paths: a disk over a hard disk.
    hard_disk(p, 10, 12, LIGHT);
    // Painted second to lie in front: the floppy disk reaches down to y 30, and the hard disk's
    // rows 31 to 35 stay visible below it.
    disk350(p, 8, 2, Rgb{40, 60, 140});
    // Packages: a parcel.
    p.box(12, 49 + 12, 40, 49 + 40, Rgb{204, 164, 108});
    p.frame(12, 49 + 12, 40, 49 + 40, Rgb{120, 84, 40});
    // The strip follows the frame and therefore runs across the parcel's outline. The term 49 in
    // these coordinates is the top of the second band, as 98 and 147 are for the next two.
    p.box(24, 49 + 12, 28, 49 + 40, Rgb{230, 210, 150});
    p.line(12, 49 + 24, 40, 49 + 24, Rgb{120, 84, 40});
    // Zip archives: a folder with a zipper.
    folder(p, 9, 98 + 8, Rgb{232, 196, 72});
    // Seven teeth, each one row high with a free row between them, from y 117 to 129 on the
    // folder's front.
    for (int k = 0; k < 14; k += 2) p.box(24, 98 + 19 + k, 26, 98 + 19 + k, DARK);
    // Cancel: a red cross.
    p.line(14, 147 + 12, 36, 147 + 34, Rgb{200, 30, 30}, 4);
    p.line(36, 147 + 12, 14, 147 + 34, Rgb{200, 30, 30}, 4);
    return bmp24(p);
}

// ---- The sheet's buttons ----

void button_face(Picture& p, int x, int y, int face, Rgb ink) {
    // The face number is also the row in the finished picture, so the cases must keep this order.
    // Only ink changes with the button's state; the fixed colours are greyed by draw_buttons. A
    // face must stay within the pixels 0 to 30 in both directions, because draw_buttons copies no
    // more than that.
    switch (face) {
    case 0: // new entry: a sheet with a plus
        p.box(x + 8, y + 6, x + 22, y + 26, WHITE);
        p.frame(x + 8, y + 6, x + 22, y + 26, ink);
        p.box(x + 19, y + 17, x + 21, y + 29, Rgb{40, 150, 40});
        p.box(x + 14, y + 22, x + 26, y + 24, Rgb{40, 150, 40});
        break;
    case 1: // edit: a pencil over a sheet
        p.box(x + 8, y + 6, x + 22, y + 26, WHITE);
        p.frame(x + 8, y + 6, x + 22, y + 26, ink);
        p.line(x + 12, y + 24, x + 26, y + 10, Rgb{220, 160, 40}, 3);
        p.line(x + 10, y + 26, x + 12, y + 24, ink, 2);
        break;
    case 2: // delete: a sheet crossed out
        p.box(x + 8, y + 6, x + 22, y + 26, WHITE);
        p.frame(x + 8, y + 6, x + 22, y + 26, ink);
        p.line(x + 9, y + 10, x + 25, y + 26, Rgb{200, 30, 30}, 2);
        p.line(x + 25, y + 10, x + 9, y + 26, Rgb{200, 30, 30}, 2);
        break;
    case 3: // free space: a pie
        p.disc(x + 16, y + 16, 10, Rgb{60, 160, 60});
        // Two fans of lines from the centre paint the upper right quarter: the first moves its end
        // along the top from (16, 6) to (26, 6), the second down the side to (26, 16). The ring
        // comes last so that it stays on top of both.
        for (int k = 0; k <= 10; ++k) p.line(x + 16, y + 16, x + 16 + k, y + 6, Rgb{200, 60, 40});
        for (int k = 0; k <= 10; ++k) p.line(x + 16, y + 16, x + 26, y + 6 + k, Rgb{200, 60, 40});
        p.ring(x + 16, y + 16, 11, ink);
        break;
    case 4: // cancel: a cross
        p.line(x + 9, y + 9, x + 23, y + 23, ink, 3);
        p.line(x + 23, y + 9, x + 9, y + 23, ink, 3);
        break;
    case 5: // help: a question mark
        p.disc(x + 16, y + 16, 11, Rgb{40, 90, 180});
        // One 64-bit constant holds the seven rows, a byte each with the top row highest: r = 0
        // shifts by 48 and gives 0x0E, r = 6 shifts by 0. The bits are tested as in label.
        for (int r = 0; r < 7; ++r)
            for (int b = 0; b < 5; ++b)
                if ((0x0E110102040004ull >> (8 * (6 - r)) & 0xFF) & (0x10 >> b)) {
                    // Every set bit becomes a block of 2 x 2 pixels, so the mark spans x + 11 to x
                    // + 20 and y + 9 to y + 22 within the blue disc.
                    p.box(x + 11 + 2 * b, y + 9 + 2 * r, x + 12 + 2 * b, y + 10 + 2 * r, WHITE);
                }
        break;
    default: // ok: a tick
        p.line(x + 8, y + 17, x + 14, y + 23, ink, 3);
        p.line(x + 14, y + 23, x + 25, y + 9, ink, 3);
        break;
    }
}

std::vector<uint8_t> draw_buttons() {
    const int W = 34, H = 34, FACES = 7;
    Picture p(4 * W, FACES * H, MAGENTA);
    for (int f = 0; f < FACES; ++f)
        for (int column = 0; column < 4; ++column) {
            const int x = column * W, y = f * H;
            const bool off = column == 0, hot = column == 2, pressed = column == 3;
            const Rgb face = off ? Rgb{200, 200, 200} : hot ? Rgb{248, 244, 220} : Rgb{232, 232, 228};
            // A pressed button moves down and to the right by one pixel, plate and symbol
            // together.
            const int d = pressed ? 1 : 0;
            p.box(x + 1 + d, y + 1 + d, x + W - 3 + d, y + H - 3 + d, face);
            p.frame(x + 1 + d, y + 1 + d, x + W - 3 + d, y + H - 3 + d, off ? Rgb{150, 150, 150} : Rgb{70, 80, 100});
            // The shadow lies in column and row 32 of the cell, just the pixels that the shifted
            // plate of a pressed button reaches.
            if (!pressed) {
                p.line(x + 3, y + H - 2, x + W - 2, y + H - 2, Rgb{120, 120, 120});
                p.line(x + W - 2, y + 3, x + W - 2, y + H - 2, Rgb{120, 120, 120});
            }
            // The symbol is drawn in a cell of its own first, so it can be greyed and shifted
            // without touching the plate already in p.
            Picture cell(W, H, MAGENTA);
            button_face(cell, 0, 0, f, off ? Rgb{150, 150, 150} : Rgb{20, 40, 110});
            // Stopping at 30 keeps the symbol on the plate, which ends at 31, or at 32 when
            // pressed.
            for (int yy = 0; yy < H - 3; ++yy)
                for (int xx = 0; xx < W - 3; ++xx) {
                    Rgb c = cell.px[size_t(yy) * W + xx];
                    // Undrawn pixels are skipped, or they would punch transparent holes into the
                    // plate.
                    if (c.r == 255 && c.g == 0 && c.b == 255) continue;
                    if (off) {
                        // Halving the mean and adding 100 gives a pale grey of low contrast
                        // between 100 and 227, which always fits a byte. White becomes 227, and
                        // the green plus (40, 150, 40) becomes 76 / 2 + 100 = 138.
                        const int g = (c.r + c.g + c.b) / 3 / 2 + 100;
                        c = Rgb{uint8_t(g), uint8_t(g), uint8_t(g)};
                    }
                    p.put(x + xx + d, y + yy + d, c);
                }
        }
    return bmp24(p);
}

// The sum puts four calls into one initialiser, which runs with the program's static
// initialisation. The operands of + have no fixed order of evaluation, so no registration may
// depend on another. The drawing functions are handed over, not finished pictures, and each name
// must match the one under which the picture is requested.
int registered = Register_Desk_Picture("Save-Symbols.bmp", draw_symbols) +
                 Register_Desk_Picture("SaveMedia.bmp", draw_heading) +
                 Register_Desk_Picture("SaveMedia0.bmp", draw_chooser) +
                 Register_Desk_Picture("SaveButs.bmp", draw_buttons);

} // namespace
