// nadpics DIR: draws the pictures of the national annex documents into DIR
// as uncompressed 24-bit bitmaps.
//  - Buttons.bmp, 176 x 656 on the transparent cream (255, 251, 240): the
//    buttons of the annex editor and of the NAD sheets, each a row of four
//    cells (disabled, normal, hover, pressed) from x 0 as a view area's
//    bitmap button takes them, at the strip rows
//      0 new (34 x 41), 42 duplicate (34 x 39), 82 rename (34 x 39),
//      122 export (37 x 44), 168 import (42 x 38), 207 print (38 x 45),
//      253 delete (37 x 44), 298 help (39 x 46), 344 cancel editing
//      (38 x 42), 387 save and close (37 x 42), 435 cancel (20 x 20),
//      458 ok (20 x 21), 481 filter (43 x 37), 526 save (38 x 44),
//      577 small edit mark (10 x 10) and 587 small pencil (10 x 11) of the
//      selection sheet's header, both on its grey (212, 208, 200),
//      598 "choose a document" (40 x 40);
//    and the document state icons, 11 x 14 at (11 f, 642): f = 0 an empty
//    sheet (standard tables), 1 a sheet with the national mark (own tables).
//  - EuroFlags.bmp, 25 x 380: the 25 x 19 flag of national code k at
//    y = 19 k: 0 Österreich, 1 Belgien, 2 Dänemark, 3 Finnland, 4 Frankreich,
//    5 Griechenland, 6 Irland, 7 Italien, 8 Luxemburg, 9 Niederlande,
//    10 Norwegen, 11 Portugal, 12 Schweden, 13 Spanien, 14 Schweiz,
//    15 Vereinigtes Königreich, 16 Polen, 17 a white flag (no country),
//    18 Deutschland, 19 the EC standard (blue with a ring of yellow stars).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Paints two pictures in memory and encodes them as bitmap files. main lets buttons() and flags()
// each return a finished Canvas and calls save on it, so the two pictures share no drawing state.
// buttons() walks the CELLS table, works out ink, accent and offset for each state and hands the
// box to draw_symbol; flags() stacks its flags with stripes, nordic_cross and direct primitives.
// Later strokes replace earlier pixels without blending, so the order of calls decides what stays
// visible. Colours are 0xRRGGBB until save reorders them into file bytes.
struct Canvas {
    int w, h;
    std::vector<uint32_t> px;
    // The initialiser of px reads the members w and h, which works because they are declared
    // before it. Pixel (x, y) lies at y * w + x.
    Canvas(int width, int height, uint32_t fill) : w(width), h(height), px(size_t(w * h), fill) {}
    void set(int x, int y, uint32_t c) {
        // Pixels outside the canvas are dropped here, so the shapes below may run over an edge
        // without checks of their own.
        if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y * w + x)] = c;
    }
    // Both corners are included, so a box of width w ends at x + w - 1; reversed corners draw
    // nothing.
    void fill(int x1, int y1, int x2, int y2, uint32_t c) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) set(x, y, c);
    }
    void frame(int x1, int y1, int x2, int y2, uint32_t c) {
        for (int x = x1; x <= x2; ++x) set(x, y1, c), set(x, y2, c);
        for (int y = y1; y <= y2; ++y) set(x1, y, c), set(x2, y, c);
    }
    // Takes one step per pixel of the longer axis and interpolates the other in integers: from (0,
    // 0) to (4, 2) n is 4 and y runs 0, 0, 1, 1, 2. When both ends coincide n is 0, and the
    // conditionals avoid dividing by it and set the single point.
    void line(int x1, int y1, int x2, int y2, uint32_t c, int thick = 1) {
        int n = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
        for (int i = 0; i <= n; ++i) {
            int x = n ? x1 + (x2 - x1) * i / n : x1, y = n ? y1 + (y2 - y1) * i / n : y1;
            // Thickness grows only to the right and downwards from each point, so a thick line
            // reaches thick - 1 pixels past its end coordinates on those sides.
            for (int d = 0; d < thick; ++d) set(x + d, y, c), set(x, y + d, c);
        }
    }
    void disc(int cx, int cy, double r, uint32_t c) {
        for (int y = int(cy - r); y <= int(cy + r); ++y)
            for (int x = int(cx - r); x <= int(cx + r); ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) set(x, y, c);
    }
    bool save(const std::string& path) const {
        // Bitmap rows are padded to a multiple of 4 bytes: 25 pixels need 75 bytes and take 76,
        // while 176 pixels need 528 and take no padding.
        int row = (w * 3 + 3) & ~3;
        // The 54 bytes are the 14-byte file header and the 40-byte info header. Zero filling also
        // supplies the row padding and the header fields not set below, among them the compression
        // field, where 0 means uncompressed.
        std::vector<unsigned char> data(size_t(54 + row * h), 0);
        auto put32 = [&](int at, uint32_t v) {
            for (int i = 0; i < 4; ++i) data[size_t(at + i)] = uint8_t(v >> (8 * i));
        };
        data[0] = 'B';
        data[1] = 'M';
        put32(2, uint32_t(data.size()));
        put32(10, 54);
        put32(14, 40);
        put32(18, uint32_t(w));
        put32(22, uint32_t(h));
        // One byte is enough for the 16-bit plane count and bit depth, as their high bytes are
        // already zero.
        data[26] = 1;
        data[28] = 24;
        put32(34, uint32_t(row * h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint32_t c = px[size_t(y * w + x)];
                // A positive height in the header means that rows are stored bottom-up, so canvas
                // row 0 goes to the last row of the file. The three bytes of a pixel follow in the
                // order blue, green, red.
                size_t at = size_t(54 + (h - 1 - y) * row + x * 3);
                data[at] = uint8_t(c);
                data[at + 1] = uint8_t(c >> 8);
                data[at + 2] = uint8_t(c >> 16);
            }
        // If the file can't be opened the stream is in a failed state, the write does nothing and
        // the result is false.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        return bool(out);
    }
};

constexpr uint32_t CREAM = 0xFFFBF0, SHEET_GREY = 0xD4D0C8, BLACK = 0x000000,
                   WHITE = 0xFFFFFF, DARK = 0x404040;

enum Symbol {
    NEW, DUPLICATE, RENAME, EXPORT, IMPORT, PRINT, REMOVE, HELP, BREAK, CLOSE, CANCEL, OK,
    FILTER, SAVE, EDIT_MARK, PENCIL, CHOOSE
};

struct Cell {
    int row, w, h;
    Symbol symbol;
    uint32_t background;
};

// The four cells of an entry stand side by side, so 4 * w must stay within the canvas width of
// 176; the widest, 43, takes 172. An entry must also end before the next row begins, as with 0 +
// 41 before 42, because buttons() fills the whole cell and would paint over its neighbour.
const Cell CELLS[] = {
    {0, 34, 41, NEW, CREAM},        {42, 34, 39, DUPLICATE, CREAM}, {82, 34, 39, RENAME, CREAM},
    {122, 37, 44, EXPORT, CREAM},   {168, 42, 38, IMPORT, CREAM},   {207, 38, 45, PRINT, CREAM},
    {253, 37, 44, REMOVE, CREAM},   {298, 39, 46, HELP, CREAM},     {344, 38, 42, BREAK, CREAM},
    {387, 37, 42, CLOSE, CREAM},    {435, 20, 20, CANCEL, CREAM},   {458, 20, 21, OK, CREAM},
    {481, 43, 37, FILTER, CREAM},   {526, 38, 44, SAVE, CREAM},     {577, 10, 10, EDIT_MARK, SHEET_GREY},
    {587, 10, 11, PENCIL, SHEET_GREY}, {598, 40, 40, CHOOSE, CREAM},
};

// A sheet of paper with a folded corner inside the box.
void paper(Canvas& c, int x1, int y1, int x2, int y2, uint32_t ink) {
    // The white fill covers what lies beneath, so a second sheet drawn over a first hides the
    // overlapped part, which DUPLICATE and PRINT rely on.
    c.fill(x1, y1, x2, y2, WHITE);
    c.frame(x1, y1, x2, y2, ink);
    c.line(x2 - 5, y1, x2, y1 + 5, ink);
}

// The symbol of a cell drawn in the box (x, y, w, h) with the ink colour.
void draw_symbol(Canvas& c, Symbol s, int x, int y, int w, int h, uint32_t ink, uint32_t accent) {
    // Positions are taken from the box passed in, not from the cell, so the shifted and smaller
    // box of the pressed state moves the whole symbol.
    int cx = x + w / 2, cy = y + h / 2;
    switch (s) {
    case NEW:
        paper(c, x + 7, y + 6, x + w - 8, y + h - 7, ink);
        c.line(cx - 5, cy, cx + 5, cy, accent, 2);
        c.line(cx, cy - 5, cx, cy + 5, accent, 2);
        break;
    case DUPLICATE:
        paper(c, x + 5, y + 5, x + w - 12, y + h - 12, ink);
        paper(c, x + 11, y + 11, x + w - 6, y + h - 6, ink);
        break;
    case RENAME:
        paper(c, x + 6, y + 6, x + w - 7, y + h - 7, ink);
        for (int k = 0; k < 3; ++k) c.line(x + 10, y + 14 + 6 * k, x + w - 12, y + 14 + 6 * k, ink);
        c.line(x + 10, y + h - 10, x + w - 6, y + 12, accent, 2);
        break;
    case EXPORT:
    case IMPORT: {
        paper(c, x + 5, y + 8, x + w / 2 + 2, y + h - 8, ink);
        // The arrow runs from a to b with its head at b, and IMPORT swaps the two ends. For EXPORT
        // with w 37 it goes from x + 16 to x + 32.
        int a = s == EXPORT ? x + w / 2 - 2 : x + w - 5, b = s == EXPORT ? x + w - 5 : x + w / 2 - 2;
        c.line(a, cy, b, cy, accent, 3);
        // Points from the head back towards the tail, so that both barbs trail behind the tip
        // whichever way the arrow runs.
        int dir = b > a ? -1 : 1;
        c.line(b, cy, b + 6 * dir, cy - 6, accent, 2);
        c.line(b, cy, b + 6 * dir, cy + 6, accent, 2);
        break;
    }
    case PRINT:
        paper(c, x + 11, y + 5, x + w - 12, y + 18, ink);
        c.fill(x + 5, y + 18, x + w - 6, y + h - 12, 0x909090);
        c.frame(x + 5, y + 18, x + w - 6, y + h - 12, ink);
        // Drawn after the body because it overlaps the body's lower edge and must lie in front of
        // it.
        paper(c, x + 11, y + h - 16, x + w - 12, y + h - 5, ink);
        break;
    case REMOVE:
    case BREAK:
    case CANCEL: {
        // The 20-pixel cross gets a smaller margin and thinner strokes than the large ones. The
        // extra 2 taken off the far ends makes room for the thickness: with w 20 the strokes start
        // at x + 4 and cover up to x + 15, leaving 4 pixels on either side.
        int m = w < 25 ? 4 : 9;
        c.line(x + m, y + m, x + w - m - 2, y + h - m - 2, accent, w < 25 ? 2 : 4);
        c.line(x + w - m - 2, y + m, x + m, y + h - m - 2, accent, w < 25 ? 2 : 4);
        break;
    }
    case HELP:
        c.disc(cx, cy, std::min(w, h) / 2.0 - 5, accent);
        c.line(cx - 4, cy - 7, cx + 3, cy - 7, WHITE, 2);
        c.line(cx + 3, cy - 7, cx + 3, cy - 1, WHITE, 2);
        c.line(cx + 3, cy - 1, cx, cy - 1, WHITE, 2);
        c.line(cx, cy - 1, cx, cy + 3, WHITE, 2);
        c.fill(cx, cy + 6, cx + 1, cy + 7, WHITE);
        break;
    case CLOSE:
    case SAVE:
        // Body, label, shutter and frame are painted in this order because each overlaps what came
        // before.
        c.fill(x + 7, y + 7, x + w - 8, y + h - 8, accent);
        c.fill(x + 11, y + 7, x + w - 12, y + 17, WHITE);
        c.fill(x + 12, y + h - 17, x + w - 13, y + h - 8, 0x303030);
        c.frame(x + 7, y + 7, x + w - 8, y + h - 8, ink);
        if (s == CLOSE) c.line(x + w - 14, y + h - 14, x + w - 4, y + h - 4, 0xC00000, 3);
        break;
    case OK:
        c.line(x + 4, cy, x + 8, y + h - 5, accent, 2);
        c.line(x + 8, y + h - 5, x + w - 4, y + 4, accent, 2);
        break;
    case FILTER:
        // Each row loses one pixel at both ends, from 29 pixels at k = 0 to 3 at k = 13, which
        // ends at y + 21 just above the stem.
        for (int k = 0; k < 14; ++k) c.line(cx - 14 + k, y + 8 + k, cx + 14 - k, y + 8 + k, accent);
        c.fill(cx - 2, y + 22, cx + 2, y + h - 7, accent);
        c.frame(cx - 15, y + 7, cx + 15, y + 8, ink);
        break;
    case EDIT_MARK:
        c.frame(x + 1, y + 1, x + w - 2, y + h - 2, ink);
        c.line(x + 3, y + 5, x + w - 4, y + 5, accent);
        break;
    case PENCIL:
        c.line(x + 1, y + h - 2, x + w - 2, y + 1, accent, 2);
        c.set(x + 1, y + h - 1, ink);
        break;
    case CHOOSE:
        c.frame(x + 4, y + 4, x + w - 5, y + h - 5, ink);
        for (int k = 0; k < 4; ++k) {
            c.fill(x + 8, y + 9 + 7 * k, x + 12, y + 12 + 7 * k, k == 1 ? accent : 0x0064A0);
            c.line(x + 15, y + 10 + 7 * k, x + w - 9, y + 10 + 7 * k, ink);
        }
        break;
    }
}

// Gives the accent of the normal and pressed states; buttons() replaces it with grey for disabled
// cells and lightens it for hover. A new symbol without a case here falls to the default blue.
uint32_t accent_of(Symbol s) {
    switch (s) {
    case REMOVE:
    case BREAK:
    case CANCEL:
        return 0xC02020;
    case OK:
        return 0x108020;
    case HELP:
        return 0x2060C0;
    case FILTER:
        return 0xD0A020;
    default:
        return 0x0064A0;
    }
}

Canvas buttons() {
    Canvas c(176, 656, CREAM);
    for (const Cell& cell : CELLS)
        for (int k = 0; k < 4; ++k) {
            int x = k * cell.w, y = cell.row;
            // Needed for the cells whose background differs from the canvas's cream, the two small
            // header marks on grey.
            c.fill(x, y, x + cell.w - 1, y + cell.h - 1, cell.background);
            uint32_t ink = k == 0 ? 0xA0A0A0 : DARK;
            uint32_t accent = k == 0 ? 0xB8B8B8 : accent_of(cell.symbol);
            // Clearing the lowest bit of each channel keeps the halving from carrying a bit into
            // the channel below, and 0x7F + 0x7F stays within a byte. 0x0064A0 becomes 0x003250
            // and then 0x7FB1CF.
            if (k == 2) accent = (accent & 0xFEFEFE) / 2 + 0x7F7F7F; // lighter under the mouse
            int shift = k == 3 ? 1 : 0;                               // pressed: moved down right
            // The outline marks the hover and pressed states; the 10-pixel marks go without it. It
            // comes before the symbol, which may draw over it.
            if (k >= 2 && cell.w > 12) c.frame(x, y, x + cell.w - 1, y + cell.h - 1, 0x808080);
            // The box shrinks by the same pixel it is shifted, so its far edge stays on the edge
            // of the cell.
            draw_symbol(c, cell.symbol, x + shift, y + shift, cell.w - shift, cell.h - shift, ink,
                        accent);
        }
    // The document state icons.
    for (int f = 0; f < 2; ++f) {
        int x = 11 * f, y = 642;
        // A one-pixel cream margin is left inside the 11 x 14 area, so the two icons don't touch.
        c.fill(x + 1, y + 1, x + 9, y + 12, WHITE);
        c.frame(x + 1, y + 1, x + 9, y + 12, DARK);
        if (f == 1) c.fill(x + 3, y + 4, x + 7, y + 8, 0xC00000);
    }
    return c;
}

// Divides the 25 x 19 flag into n equal bands. Each band ends one pixel before the start of the
// next, so integer division leaves no gaps: three horizontal bands start at 0, 6 and 12 and are 6,
// 6 and 7 rows high. Repeating a colour widens its band, as in cases 11 and 13.
void stripes(Canvas& c, int y0, bool vertical, std::initializer_list<uint32_t> colours) {
    int n = int(colours.size()), k = 0;
    for (uint32_t col : colours) {
        if (vertical)
            c.fill(25 * k / n, y0, 25 * (k + 1) / n - 1, y0 + 18, col);
        else
            c.fill(0, y0 + 19 * k / n, 24, y0 + 19 * (k + 1) / n - 1, col);
        ++k;
    }
}

// The cross is 5 pixels wide with its upright left of the centre. An inner colour equal to the
// cross gives a plain cross; a different one adds a 3-pixel cross inside, leaving a one-pixel
// border.
void nordic_cross(Canvas& c, int y0, uint32_t field, uint32_t cross, uint32_t inner) {
    c.fill(0, y0, 24, y0 + 18, field);
    c.fill(6, y0, 10, y0 + 18, cross);
    c.fill(0, y0 + 7, 24, y0 + 11, cross);
    if (inner != cross) {
        c.fill(7, y0, 9, y0 + 18, inner);
        c.fill(0, y0 + 8, 24, y0 + 10, inner);
    }
}

Canvas flags() {
    Canvas c(25, 380, CREAM);
    const uint32_t RED = 0xCE1126, WHITE_ = 0xFFFFFF, BLUE = 0x0038A8, GREEN = 0x009246,
                   YELLOW = 0xFFD100, ORANGE = 0xFF8200, BLACK_ = 0x000000;
    for (int k = 0; k < 20; ++k) {
        int y = 19 * k;
        switch (k) {
        case 0: stripes(c, y, false, {RED, WHITE_, RED}); break;
        case 1: stripes(c, y, true, {BLACK_, YELLOW, RED}); break;
        case 2: nordic_cross(c, y, RED, WHITE_, WHITE_); break;
        case 3: nordic_cross(c, y, WHITE_, 0x003580, 0x003580); break;
        case 4: stripes(c, y, true, {BLUE, WHITE_, RED}); break;
        case 5:
            // Nine stripes of two rows fill only 18 of the 19 rows; the last row is covered by the
            // frame drawn after the switch.
            for (int s = 0; s < 9; ++s) c.fill(0, y + 2 * s, 24, y + 2 * s + 1, s % 2 ? WHITE_ : 0x0D5EAF);
            c.fill(0, y, 9, y + 9, 0x0D5EAF);
            c.fill(4, y, 5, y + 9, WHITE_);
            c.fill(0, y + 4, 9, y + 5, WHITE_);
            break;
        case 6: stripes(c, y, true, {GREEN, WHITE_, ORANGE}); break;
        case 7: stripes(c, y, true, {GREEN, WHITE_, RED}); break;
        case 8: stripes(c, y, false, {RED, WHITE_, 0x00A1DE}); break;
        case 9: stripes(c, y, false, {0xAE1C28, WHITE_, 0x21468B}); break;
        case 10: nordic_cross(c, y, 0xBA0C2F, WHITE_, 0x00205B); break;
        case 11:
            stripes(c, y, true, {0x006600, 0xFF0000, 0xFF0000});
            c.disc(10, y + 9, 4, YELLOW);
            break;
        case 12: nordic_cross(c, y, 0x006AA7, 0xFECC00, 0xFECC00); break;
        case 13: stripes(c, y, false, {0xAA151B, 0xF1BF00, 0xF1BF00, 0xAA151B}); break;
        case 14:
            c.fill(0, y, 24, y + 18, 0xDA291C);
            // The two bars are 5 x 11 and 11 x 5, both centred on (12, 9), so the arms come out
            // equal.
            c.fill(10, y + 4, 14, y + 14, WHITE_);
            c.fill(7, y + 7, 17, y + 11, WHITE_);
            break;
        case 15:
            c.fill(0, y, 24, y + 18, 0x012169);
            // The thick diagonals run up to two rows below this flag into the next one. That is
            // harmless only because flags are drawn in ascending order and flag 16 then fills its
            // whole area.
            c.line(0, y, 24, y + 18, WHITE_, 3);
            c.line(0, y + 18, 24, y, WHITE_, 3);
            c.fill(0, y + 7, 24, y + 11, WHITE_);
            c.fill(10, y, 14, y + 18, WHITE_);
            // The red cross is 3 wide over the 5-wide white one, which leaves a white edge of one
            // pixel.
            c.fill(0, y + 8, 24, y + 10, 0xC8102E);
            c.fill(11, y, 13, y + 18, 0xC8102E);
            break;
        case 16: stripes(c, y, false, {WHITE_, 0xDC143C}); break;
        case 17: c.fill(0, y, 24, y + 18, WHITE_); break;
        case 18: stripes(c, y, false, {BLACK_, 0xDD0000, 0xFFCE00}); break;
        case 19:
            c.fill(0, y, 24, y + 18, 0x003399);
            for (int s = 0; s < 12; ++s) {
                // Twelve stars at steps of 30 degrees on a radius of 6.5 around (12, 9), each two
                // pixels wide; s = 0 lands on x 19 and 20 in row 9.
                double a = s * 3.14159265358979 / 6;
                int sx = int(std::lround(12 + 6.5 * std::cos(a))), sy = int(std::lround(9 + 6.5 * std::sin(a)));
                c.set(sx, y + sy, 0xFFCC00);
                c.set(sx + 1, y + sy, 0xFFCC00);
            }
            break;
        }
        if (k != 19) c.frame(0, y, 24, y + 18, 0x606060);
    }
    return c;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Aufruf: nadpics ORDNER\n");
        return 2;
    }
    std::string dir = argv[1];
    // The second picture is neither drawn nor written if the first can't be saved. The folder must
    // already exist, since opening a file for output doesn't create it.
    if (!buttons().save(dir + "/Buttons.bmp") || !flags().save(dir + "/EuroFlags.bmp")) {
        std::fprintf(stderr, "nadpics: Bilder nicht schreibbar in %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
