// editbuts <file>: draws the text editor's tool-bar strip editbuts.bmp, one
// 24-bit bitmap of 406 x 19 pixels whose grey (224, 224, 224) is
// transparent. Each picture stands in the 22 pixels of its button, counted
// from the strip's left edge at x 10 of the editor's window: the current
// line, the marked lines, special characters, search, then save, print,
// cut, copy, paste, settings, help and end.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The last button starts at strip x 381 (391 - 10) and its 22 pixels end at 402, inside W. A
// button further right needs a larger W, or dot() drops its pixels.
constexpr int W = 406, H = 19;

struct RGB {
    unsigned char r, g, b;
};
constexpr RGB GREY{224, 224, 224}, BLACK{0, 0, 0}, WHITE{255, 255, 255}, BLUE{30, 60, 170},
    RED{190, 30, 30}, YELLOW{240, 200, 40}, DARK{90, 90, 90}, GREEN{30, 130, 50}, PAPER{250, 250, 235};

std::vector<RGB> g_pixels(W * H, GREY);
// main() sets this before each picture is drawn; the drawing functions take x relative to it,
// while y is already the strip's.
int g_left = 0; // x of the current picture in the strip

// Clips at the strip's edges, not at the button's: a picture drawn too wide would run into its
// neighbour. The first picture starts at strip x -1, so its column 0 is dropped here.
void dot(int x, int y, RGB c) {
    x += g_left;
    if (x >= 0 && x < W && y >= 0 && y < H) g_pixels[static_cast<size_t>(y * W + x)] = c;
}
// Both corners belong to the box; with x1 < x0 or y1 < y0 nothing is drawn.
void box(int x0, int y0, int x1, int y1, RGB c) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) dot(x, y, c);
}
void frame(int x0, int y0, int x1, int y1, RGB c) {
    for (int x = x0; x <= x1; ++x) dot(x, y0, c), dot(x, y1, c);
    for (int y = y0; y <= y1; ++y) dot(x0, y, c), dot(x1, y, c);
}
// Bresenham's line for all directions, both end points included.
void line(int x0, int y0, int x1, int y1, RGB c) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        dot(x0, y0, c);
        if (x0 == x1 && y0 == y1) break;
        // Both tests use the same e2, so one pass can step in x and y together: from 7,11 to 5,9
        // err is 0, both tests hold and the next dot is 6,10.
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
    }
}
// A sheet of paper with text lines.
void page(int x0, int y0, int x1, int y1) {
    box(x0, y0, x1, y1, PAPER);
    frame(x0, y0, x1, y1, DARK);
    // Rulings stop short of the lower edge: for y0 = 1 and y1 = 17 they lie at 4, 7, 10 and 13.
    for (int y = y0 + 3; y < y1 - 1; y += 3) line(x0 + 2, y, x1 - 2, y, DARK);
}

void current_line() {
    page(3, 1, 18, 17);
    box(4, 8, 17, 10, BLUE);
    line(0, 9, 2, 9, RED);
    line(1, 8, 1, 10, RED);
}
void marked_lines() {
    page(3, 1, 18, 17);
    box(4, 6, 17, 12, RED);
    for (int y = 7; y <= 11; y += 2) line(5, y, 16, y, WHITE);
}
void special_character() {
    // A capital Omega.
    frame(2, 1, 19, 17, DARK);
    line(7, 13, 7, 11, BLACK), line(7, 11, 5, 9, BLACK), line(5, 9, 5, 6, BLACK), line(5, 6, 8, 3, BLACK);
    line(8, 3, 13, 3, BLACK), line(13, 3, 16, 6, BLACK), line(16, 6, 16, 9, BLACK), line(16, 9, 14, 11, BLACK);
    line(14, 11, 14, 13, BLACK), line(5, 14, 8, 14, BLACK), line(13, 14, 16, 14, BLACK);
}
void search() {
    page(1, 1, 13, 17);
    for (int a = 0; a < 2; ++a) frame(9 + a, 6 + a, 17 - a, 14 - a, BLUE);
    // Fills exactly the inside of the two nested frames and hides the page's rulings behind the
    // glass.
    box(11, 8, 15, 12, WHITE);
    line(16, 14, 20, 18, BLACK), line(17, 14, 21, 18, BLACK);
}
void save() {
    box(2, 1, 19, 17, BLUE);
    box(5, 2, 16, 7, WHITE);
    box(6, 11, 15, 17, DARK);
    // GREY is the transparent colour, so this box cuts a hole in the dark one.
    box(12, 12, 14, 16, GREY);
}
void print() {
    // The fill comes first because it covers the edge pixels that the frame then redraws.
    box(5, 1, 16, 7, PAPER), frame(5, 1, 16, 7, DARK);
    box(1, 7, 20, 13, DARK);
    box(3, 9, 4, 10, GREEN);
    box(5, 13, 16, 17, PAPER), frame(5, 13, 16, 17, DARK);
}
void cut() {
    line(6, 1, 13, 11, BLACK), line(15, 1, 8, 11, BLACK);
    for (int a = 0; a < 2; ++a) frame(3 + a, 11 + a, 8 - a, 16 - a, RED), frame(13 + a, 11 + a, 18 - a, 16 - a, RED);
}
void copy() {
    page(1, 1, 12, 13);
    // Drawn second, so that this sheet covers the corner of the first.
    page(8, 5, 19, 17);
}
void paste() {
    box(2, 3, 15, 17, YELLOW), frame(2, 3, 15, 17, DARK);
    box(6, 1, 11, 4, DARK);
    page(9, 7, 20, 17);
}
void settings() {
    // A wheel with eight teeth.
    for (int a = 0; a < 3; ++a) frame(6 + a, 5 + a, 15 - a, 13 - a, DARK);
    box(10, 1, 11, 17, DARK), box(2, 8, 19, 10, DARK);
    line(4, 3, 17, 15, DARK), line(17, 3, 4, 15, DARK);
    // Must come last: the bars and diagonals above run through the hub, which is opened here with
    // the transparent grey.
    box(9, 7, 12, 11, GREY);
}
void help() {
    box(4, 1, 17, 17, BLUE);
    line(7, 5, 9, 3, WHITE), line(9, 3, 12, 3, WHITE), line(12, 3, 14, 5, WHITE), line(14, 5, 14, 7, WHITE);
    line(14, 7, 11, 9, WHITE), line(11, 9, 11, 11, WHITE), line(10, 9, 10, 11, WHITE);
    box(10, 13, 11, 14, WHITE);
}
void end() {
    box(4, 1, 14, 17, DARK);
    // Reaches down to row 17 like the dark box, so the doorway has no sill.
    box(6, 3, 12, 17, PAPER);
    box(10, 9, 11, 10, BLACK);
    line(14, 9, 20, 9, RED), line(18, 7, 20, 9, RED), line(18, 11, 20, 9, RED);
}

bool write_bmp(const char* path) {
    // Rows are padded to a multiple of four bytes: 406 * 3 = 1218 becomes 1220.
    const int row = (W * 3 + 3) & ~3;
    const unsigned size = 54u + static_cast<unsigned>(row * H);
    std::string b;
    // Writes the low byte first, whatever the byte order of the machine.
    auto u16 = [&b](unsigned v) { b += static_cast<char>(v & 255), b += static_cast<char>(v >> 8 & 255); };
    auto u32 = [&u16](unsigned v) { u16(v & 0xFFFF), u16(v >> 16); };
    b += "BM";
    u32(size), u32(0), u32(54), u32(40), u32(W), u32(H), u16(1), u16(24), u32(0), u32(static_cast<unsigned>(row * H));
    u32(2835), u32(2835), u32(0), u32(0);
    // The header's positive height means that the bottom row is stored first.
    for (int y = H - 1; y >= 0; --y) {
        for (int x = 0; x < W; ++x) {
            const RGB& p = g_pixels[static_cast<size_t>(y * W + x)];
            b += static_cast<char>(p.b), b += static_cast<char>(p.g), b += static_cast<char>(p.r);
        }
        b.append(static_cast<size_t>(row - W * 3), '\0');
    }
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    // fclose() stands first so that the file is closed even after a short write; it also reports
    // errors in flushing buffered data.
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Aufruf: editbuts <Datei>\n");
        return 1;
    }
    struct Picture {
        int x; // the button's x in the editor's window
        void (*draw)();
    };
    const Picture pictures[] = {{9, current_line}, {33, marked_lines}, {57, special_character}, {81, search},
                                {202, save},       {226, print},       {257, cut},               {281, copy},
                                {305, paste},      {336, settings},    {367, help},              {391, end}};
    for (const Picture& p : pictures) {
        // Turns the window's x into the strip's, 33 into 23 for example, and must precede draw(),
        // which reads g_left.
        g_left = p.x - 10;
        p.draw();
    }
    if (!write_bmp(argv[1])) {
        std::fprintf(stderr, "editbuts: %s kann nicht geschrieben werden\n", argv[1]);
        return 1;
    }
    return 0;
}
