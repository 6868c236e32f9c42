// busygen OUTFILE: draws the print manager's busy picture KVL-Busy.bmp, a
// 24-bit bitmap of 360 x 336 pixels: five animation frames of 300 x 54
// pixels at rows 0, 56, 112, 168 and 224 (a sheet of paper coming out of a
// printer, a little further in each frame), and in rows 280 to 334 a strip
// of diagonal arrows on white that the busy box lays over the frame,
// shifted two pixels a step, white counting as transparent.
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

struct Rgb {
    uint8_t r, g, b;
};
const Rgb WHITE{255, 255, 255}, BACK{222, 232, 226}, BODY{70, 84, 100}, SLOT{30, 36, 44}, PAPER{250, 250, 246},
    LINE{120, 130, 150}, ARROW{0, 90, 160};
const int W = 360, H = 336;

std::vector<Rgb> pixels(size_t(W) * H, WHITE);

void put(int x, int y, Rgb c) {
    if (x >= 0 && y >= 0 && x < W && y < H) pixels[size_t(y) * W + x] = c;
}
void box(int x0, int y0, int x1, int y1, Rgb c) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) put(x, y, c);
}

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

void put16(std::vector<uint8_t>& o, unsigned v) {
    o.push_back(uint8_t(v));
    o.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& o, unsigned v) {
    put16(o, v & 0xFFFF);
    put16(o, v >> 16);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Aufruf: busygen AUSGABE.bmp\n");
        return 2;
    }
    for (int k = 0; k < 5; ++k) frame(k);
    strip();
    const unsigned row = (W * 3 + 3) / 4 * 4;
    std::vector<uint8_t> o;
    o.push_back('B');
    o.push_back('M');
    put32(o, 54 + row * H);
    put32(o, 0);
    put32(o, 54);
    put32(o, 40);
    put32(o, W);
    put32(o, H);
    put16(o, 1);
    put16(o, 24);
    put32(o, 0);
    put32(o, row * H);
    put32(o, 2835);
    put32(o, 2835);
    put32(o, 0);
    put32(o, 0);
    for (int y = H - 1; y >= 0; --y) {
        for (int x = 0; x < W; ++x) {
            const Rgb& c = pixels[size_t(y) * W + x];
            o.push_back(c.b);
            o.push_back(c.g);
            o.push_back(c.r);
        }
        while ((o.size() - 54) % 4) o.push_back(0);
    }
    FILE* f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(o.data(), 1, o.size(), f) != o.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "busygen: %s nicht schreibbar\n", argv[1]);
        return 1;
    }
    return 0;
}
