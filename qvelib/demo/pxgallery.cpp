// pxgallery: every pixel primitive of the window library in one picture.
//
//   TROVDISPLAY=headless TROVSCREENSHOT=gallery.png pxgallery
//       draws the gallery; the screenshot is written when the program ends.
//   pxgallery --palette palette.txt
//       writes the 256 palette entries (index red green blue) and the 25
//       special colours (number entry).
#include "qvepx.h"

#include "plat/clock.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// ---- bitmap files of our own, for the picture section ----
void put16(std::vector<unsigned char>& b, unsigned v) {
    // Low byte first, the order a BMP header needs on any host.
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}
// Also low byte first. A negative number passed as unsigned keeps its two's complement bytes,
// which write_bmp uses for the height of top-down files.
void put32(std::vector<unsigned char>& b, unsigned v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<unsigned char>(v >> (8 * k)));
}

// The picture: a 31 x 21 badge (odd width: padded rows), 0x00RRGGBB; two
// corners in magenta, which the transparent drawings leave out.
constexpr int kBadgeW = 31, kBadgeH = 21;
// Computes one pixel from its position, so write_bmp can ask for the same picture in any row
// order. The corner test comes before the border test, so the magenta corners cut into the black
// frame. At 4 bits the picture has just five colours: magenta, black, yellow, blue and red.
uint32_t badge(int x, int y, int bpp) {
    if ((x < 6 && y < 5) || (x > 24 && y > 15)) return 0xFF00FF;
    if (x == 0 || y == 0 || x == kBadgeW - 1 || y == kBadgeH - 1) return 0x000000;
    if (bpp == 4) return (x + y) % 5 == 0 ? 0xFFFF00 : (x < 15 ? 0x0000FF : 0xFF0000);
    if (bpp == 8) return uint32_t(x * 8) << 16 | uint32_t(y * 12) << 8 | uint32_t((x + y) % 4 * 60);
    return uint32_t(255 - x * 8) << 16 | uint32_t(40 + y * 10) << 8 | uint32_t(x * y / 3);
}

// Builds the whole file in memory and writes it in one go. The first pass collects the distinct
// colours and each pixel's index, because the header needs the table size before any row is
// written. With 24 bits the table stays empty and the rows hold the colours themselves. Returns
// false when the file cannot be opened, written in full or closed.
bool write_bmp(const std::string& path, int bpp, bool top_down) {
    const int w = kBadgeW, h = kBadgeH;
    std::vector<uint32_t> table;
    std::vector<int> index(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t c = badge(x, y, bpp);
            if (bpp == 24) continue;
            size_t k = 0;
            while (k < table.size() && table[k] != c) ++k;
            // A new colour goes to the end, so the indices follow the order of first appearance.
            // At 4 bits the scan from the top left gives magenta 0, black 1, blue 2, yellow 3, red
            // 4.
            if (k == table.size()) table.push_back(c);
            index[y * w + x] = int(k);
        }
    // Rows are rounded up to a multiple of 4 bytes. With w = 31 and 24 bits: (744 + 31) / 32 = 24,
    // times 4 = 96 bytes, of which 93 hold pixels; with 4 bits the result is 16 bytes.
    const int row = ((w * bpp + 31) / 32) * 4;
    const unsigned colors = bpp == 24 ? 0 : unsigned(table.size());
    // 54 is the file header of 14 bytes plus the info header of 40; each table entry adds 4. Five
    // colours put the pixels at 54 + 20 = 74.
    const unsigned offset = 54 + 4 * colors;
    std::vector<unsigned char> b;
    b.push_back('B');
    b.push_back('M');
    put32(b, offset + unsigned(row * h));
    put32(b, 0);
    put32(b, offset);
    put32(b, 40);
    put32(b, unsigned(w));
    // A negative height tells the reader that the first stored row is the top one; it must agree
    // with the choice of y in the row loop below.
    put32(b, unsigned(top_down ? -h : h));
    put16(b, 1);
    put16(b, unsigned(bpp));
    put32(b, 0);
    put32(b, unsigned(row * h));
    put32(b, 2835);
    put32(b, 2835);
    put32(b, colors);
    put32(b, 0);
    for (uint32_t c : table) put32(b, c); // blue, green, red, 0
    for (int r = 0; r < h; ++r) {
        // Bottom-up files start with the last row: r = 0 stores y = 20.
        const int y = top_down ? r : h - 1 - r;
        // Filled with zeros, so the padding is defined and the 4-bit case can OR its halves in.
        std::vector<unsigned char> line(size_t(row), 0);
        for (int x = 0; x < w; ++x) {
            if (bpp == 24) {
                uint32_t c = badge(x, y, 24);
                line[size_t(3 * x)] = c & 0xFF;
                line[size_t(3 * x + 1)] = c >> 8 & 0xFF;
                line[size_t(3 * x + 2)] = c >> 16 & 0xFF;
            } else if (bpp == 8) {
                line[size_t(x)] = static_cast<unsigned char>(index[y * w + x]);
            } else {
                // Two pixels share a byte, the even x in the high half. The last pixel, x = 30,
                // goes into the high half of byte 15 and leaves the low half 0.
                line[size_t(x / 2)] |= static_cast<unsigned char>(index[y * w + x] << (x % 2 ? 0 : 4));
            }
        }
        b.insert(b.end(), line.begin(), line.end());
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    // fclose stands first so that the file is closed even after a short write; its own result
    // counts because buffered data may fail only then.
    return std::fclose(f) == 0 && ok;
}

PX_COLOR rgb(int r, int g, int b) { return Nearest_RGB_Color(r, g, b); }
PX_COLOR entry(int n) { return 0x10000000 | n; }

// ---- sections ----
void palette_swatches() {
    // 16 swatches to a row: entry 37 has column 5 and row 2, so its corner is at 84, 16.
    for (int i = 0; i < 256; ++i) {
        pxFgc(entry(i));
        int x = 4 + (i % 16) * 16, y = 4 + (i / 16) * 6;
        pxRect(x, y, x + 14, y + 4);
    }
    for (int k = 1; k <= 25; ++k) {
        // The first 24 special colours are -1 to -24, the 25th is 280. write_palette uses the same
        // mapping, so change both together.
        pxFgc(k <= 24 ? -k : 280);
        int x = 4 + (k - 1) * 10;
        pxRect(x, 104, x + 8, 116);
    }
    // Colour numbers through the map: number 7 remapped to orange.
    pxSCR(7, 239, 150, 0);
    pxFgc(7);
    pxRect(4, 120, 254, 124);
}

void line_styles() {
    pxFgc(rgb(255, 255, 255));
    for (int s = 0; s <= 5; ++s) {
        pxSLn(s);
        pxLine(270, 8 + s * 8, 520, 8 + s * 8);
    }
    pxSULn(0xAAAA);
    pxLine(270, 58, 520, 58);
    pxSLn(2);
    // The 64 points step 4 to the right and drop one pixel after every fourth, giving a shallow
    // staircase from 270, 66 to 522, 81.
    for (int k = 0; k < 64; ++k) pxLnDt(270 + k * 4, 66 + k / 4);
    // Lines in every octant from one point, and a clipped fan.
    pxSLn(0);
    pxFgc(rgb(120, 220, 255));
    // The offsets cover the four axes, the four diagonals and one slope inside each octant.
    for (int k = 0; k < 16; ++k) {
        const int dx[16] = {40, 40, 40, 20, 0, -20, -40, -40, -40, -40, -40, -20, 0, 20, 40, 40};
        const int dy[16] = {0, 15, 40, 40, 40, 40, 40, 15, 0, -15, -40, -40, -40, -40, -40, -15};
        pxLine(590, 56, 590 + dx[k], 56 + dy[k]);
    }
    // The fan runs from x = 640 to 760, so both ends of each line lie outside this viewport and
    // must be cut.
    pxView(660, 20, 740, 90);
    pxFgc(rgb(255, 160, 60));
    for (int k = 0; k < 12; ++k) pxLine(640, 10 + k * 8, 760, 100 - k * 5);
    pxView(0, 0, 1023, 767);
    pxFgc(rgb(90, 90, 110));
    // These frame lines lie one pixel outside the clipped area, so they can only be drawn after
    // the viewport is reset.
    pxLine(659, 19, 741, 19);
    pxLine(659, 91, 741, 91);
}

void patterns() {
    // Each pattern is drawn twice, as a rectangle and below it scan line by scan line, so that
    // both ways can be compared. The highest colour entry is 10 + 31 * 7 = 227.
    for (int n = 1; n <= 31; ++n) {
        pxSFA(n);
        pxFgc(entry(10 + n * 7));
        int x = 4 + (n - 1) * 32;
        pxRect(x, 132, x + 27, 159);
        for (int y = 164; y <= 191; ++y) pxScan(x, x + 27, y);
    }
    pxSFA(0);
}

void figures() {
    // Even-odd star: the centre stays empty.
    int sx[5] = {70, 99, 23, 117, 41}, sy[5] = {200, 290, 234, 234, 290};
    pxFgc(rgb(255, 220, 0));
    // The points visit every second tip, so the edges cross and enclose the centre twice.
    pxFill(5, sx, sy);
    // A hatched star beside it (no outline).
    int hx[5], hy[5];
    for (int k = 0; k < 5; ++k) {
        hx[k] = sx[k] + 110;
        hy[k] = sy[k];
    }
    pxSFA(8);
    pxFgc(rgb(255, 120, 200));
    pxFill(5, hx, hy);
    pxSFA(0);
    // A solid triangle over a dashed style: the outline is solid.
    pxSLn(4);
    int tx[3] = {250, 330, 270}, ty[3] = {205, 240, 295};
    pxFgc(rgb(60, 200, 90));
    pxFill(3, tx, ty);
    pxLine(250, 300, 340, 300); // the dashed style still holds
    pxSLn(0);
    // Masks and RGB spans.
    static const unsigned char arrow[2 * 12] = {0x80, 0x00, 0xC0, 0x00, 0xE0, 0x00, 0xF0, 0x00,
                                                0xF8, 0x00, 0xFC, 0x00, 0xFE, 0x00, 0xFF, 0x00,
                                                0xFC, 0x00, 0xCC, 0x00, 0x86, 0x00, 0x06, 0x00};
    pxFgc(rgb(255, 255, 255));
    for (int k = 0; k < 4; ++k) pxMask(350 + k * 14, 205, 350 + k * 14 + 8, 216, arrow, 2);
    std::vector<unsigned char> span(120 * 3);
    // One buffer serves all 40 rows. The factors keep the values within a byte: 119 * 2 = 238 and
    // 39 * 6 = 234.
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 120; ++x) {
            span[size_t(3 * x)] = static_cast<unsigned char>(x * 2);
            span[size_t(3 * x + 1)] = static_cast<unsigned char>(y * 6);
            span[size_t(3 * x + 2)] = static_cast<unsigned char>(255 - x * 2);
        }
        pxRGBScan(350, 469, 222 + y, span.data());
    }
    // The bit pattern shifts by one each row and repeats after four: 0x5A, 0x2D, 0x16, 0x0B.
    for (int y = 0; y < 20; ++y) pxDScn(350, 469, 268 + y, rgb(0, 0, 80), rgb(200, 200, 255), 0x5A >> (y % 4));
    pxCScn(350, 469, 290, rgb(255, 0, 0));
    // Exclusive-or: overlapping rectangles and lines toggle.
    pxSBop(3);
    pxFgc(rgb(255, 255, 255));
    pxRect(480, 205, 540, 260);
    pxRect(510, 230, 570, 290);
    pxFgc(rgb(0, 255, 255));
    pxLine(480, 205, 570, 290);
    pxLine(480, 290, 570, 205);
    // Without this reset the sections that follow would still combine with the picture instead of
    // replacing it.
    pxSBop(0);
    // An overlapping move: a striped block moved half its width right.
    for (int k = 0; k < 8; ++k) {
        pxFgc(entry(200 + k * 5));
        pxRect(590 + k * 5, 205, 594 + k * 5, 244);
    }
    // Source and target share 20 columns and 15 rows, so a copy in the wrong order would overwrite
    // stripes not yet read.
    pxMove(590, 205, 629, 244, 20, 25);
    // The cross cursor over a grey field.
    pxFgc(rgb(90, 90, 90));
    pxRect(680, 205, 780, 295);
    SetCrossCursorRectangle(685, 210, 775, 290);
    SetCrossCursorColor(rgb(255, 255, 0));
    SetCrossCursorActivity(1);
    Draw_Cross_Cursor(720, 240); // as the mouse poll draws it at the mouse
    // Arcs in both senses, an arc through three points, circles.
    pxFgc(rgb(255, 90, 90));
    pxArc(40, 25, 840, 250, 900, 250, 840, 300, 0);
    pxFgc(rgb(90, 160, 255));
    pxArc(40, 25, 840, 250, 900, 250, 840, 300, -1);
    pxFgc(rgb(255, 255, 255));
    pxArc3(3, 2, 890, 290, 930, 210, 975, 280);
    pxSLn(1);
    pxCrcl(990, 250, 25);
    pxSLn(0);
    for (int r = 2; r <= 30; r += 7) pxCrcl(940, 250, r);
}

void thick_lines() {
    const int dx[8] = {50, 50, 0, -50, -50, -50, 0, 50}, dy[8] = {0, 35, 50, 35, 0, -35, -50, -35};
    for (int w = 1; w <= 6; ++w) {
        pxFgc(entry(40 + w * 30));
        // Centres are 168 apart and the strokes reach 50 to each side, so neighbouring stars stay
        // clear of each other.
        const int cx = 80 + (w - 1) * 168, cy = 385;
        for (int d = 0; d < 8; ++d) pxTkLn(cx, cy, cx + dx[d], cy + dy[d], w);
    }
    // A patterned pen end and a dashed stroke.
    pxSLn(3);
    pxSFA(26);
    pxFgc(rgb(200, 200, 200));
    pxTkLn(20, 470, 1000, 490, 5);
    pxSLn(0);
    pxSFA(0);
}

// Needs an existing directory: the badge files are written first and then drawn by name. The 8-bit
// file is stored top-down and the other two bottom-up, so both row orders are read.
void pictures(const std::string& dir) {
    const char* files[3] = {"badge24.bmp", "badge8.bmp", "badge4.bmp"};
    write_bmp(dir + "/" + files[0], 24, false);
    write_bmp(dir + "/" + files[1], 8, true);
    write_bmp(dir + "/" + files[2], 4, false);
    // The three columns of this table differ in 0x1, neither, or 0x4, the three rows in 0x8,
    // neither, or 0x20; 0x40 and 0x80 are set throughout.
    const int align[9] = {0x40 | 0x1 | 0x80 | 0x8, 0x40 | 0x80 | 0x8, 0x40 | 0x4 | 0x80 | 0x8,
                          0x40 | 0x1 | 0x80,       0x40 | 0x80,       0x40 | 0x4 | 0x80,
                          0x40 | 0x1 | 0x80 | 0x20, 0x40 | 0x80 | 0x20, 0x40 | 0x4 | 0x80 | 0x20};
    for (int f = 0; f < 3; ++f) {
        std::string name = dir + "/" + files[f];
        for (int a = 0; a < 9; ++a) {
            const int x0 = 4 + a * 112, y0 = 510 + f * 62;
            // Alternate plain and transparent drawings over a hatched field.
            pxSFA(24);
            pxFgc(rgb(150, 150, 150));
            pxRect(x0, y0, x0 + 105, y0 + 55);
            pxSFA(0);
            // Even cells pass a background colour; odd ones pass 255, 0, 255 as the colour to
            // leave out, which must stay equal to the corner colour of badge().
            if (a % 2 == 0)
                pxDrawDIB(name.c_str(), x0, y0, x0 + 105, y0 + 55, align[a], rgb(40, 60, 90));
            else
                pxDrawTransparentDIB(name.c_str(), x0, y0, x0 + 105, y0 + 55, align[a],
                                     int(0x80000000), 255, 0, 255);
        }
    }
    // A part of the picture, and a picture cut by the viewport.
    pxDrawPartialDIB((dir + "/" + files[0]).c_str(), 3, 2, 6, 5, 1010, 510, 1020, 520, 0, rgb(255, 255, 255));
    // Narrower than the picture's rectangle, 995 to 1023, so the picture is cut at the left and
    // the right.
    pxView(1005, 530, 1018, 600);
    pxDrawDIB((dir + "/" + files[1]).c_str(), 995, 530, 1023, 570, 0, rgb(0, 120, 0));
    pxView(0, 0, 1023, 767);
    // Broken files fill their rectangle: a missing one and a run-length one.
    pxDrawDIB((dir + "/missing.bmp").c_str(), 4, 700, 100, 760, 0, rgb(120, 30, 30));
    for (int k = 0; k < 8; ++k) {
        pxFgc(entry(60 + k * 20));
        pxRect(120 + k * 12, 700, 130 + k * 12, 760);
    }
    pxDrawTransparentDIB((dir + "/" + files[2]).c_str(), 110, 700, 220, 760, 0xC0, int(0x80000000), 255, 0, 255);
    pxView(0, 0, 1023, 767);
    // Done while the badge files still exist; main deletes their directory right after this
    // function.
    QVECloseAllDIBs();
}

// Runs before anything is drawn, so the remapping of colour 7 in palette_swatches is not in
// effect. The result is the program's exit code: 0, or 1 when the file cannot be opened or closed
// properly.
int write_palette(const char* path) {
    PX_INFO info;
    pxInfo(0, &info);
    FILE* f = std::fopen(path, "w");
    if (!f) {
        std::fprintf(stderr, "pxgallery: %s kann nicht geschrieben werden\n", path);
        return 1;
    }
    std::fprintf(f, "# palette: index red green blue\n");
    for (int i = 0; i < 256; ++i) {
        int r, g, b;
        pxQCR(entry(i), &r, &g, &b);
        std::fprintf(f, "%d %d %d %d\n", i, r, g, b);
    }
    std::fprintf(f, "# special colours: number entry\n");
    for (int k = 1; k <= 25; ++k)
        std::fprintf(f, "%d %d\n", k, pxGetInternalColor(k <= 24 ? -k : 280));
    return std::fclose(f) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // Needs exactly one file name; --palette alone falls through to the usage message and exit
    // code 2.
    if (argc == 3 && std::strcmp(argv[1], "--palette") == 0) return write_palette(argv[2]);
    if (argc != 1) {
        std::fprintf(stderr, "Aufruf: pxgallery [--palette Datei]\n");
        return 2;
    }
    PX_INFO info;
    pxInfo(0, &info);
    pxBuff(-1);
    pxBgc(Nearest_RGB_Color(24, 26, 34));
    pxCls();
    // The drawing state is shared by all sections. They set line style, fill pattern and viewport
    // back when done, and the next one starts from that.
    palette_swatches();
    line_styles();
    patterns();
    figures();
    thick_lines();

    std::error_code ec;
    // Clock and random number keep runs at the same time from sharing a directory. With the error
    // code overload a failed lookup gives an empty path instead of an exception, and the name is
    // then relative to the current directory.
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec) /
                                ("pxgallery-" + std::to_string(plat_clock_ms()) + "-" +
                                 std::to_string(plat_rand15()));
    std::filesystem::create_directories(dir, ec);
    pictures(dir.string());
    // The pictures are already drawn by now, so the files are no longer needed; errors go into ec
    // and do not change the exit code.
    std::filesystem::remove_all(dir, ec);
    pxFlsh();
    return 0;
}
