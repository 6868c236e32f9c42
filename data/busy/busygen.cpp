// busygen OUTFILE: draws the print manager's busy picture KVL-Busy.bmp, a
// 16-colour bitmap of 360 x 336 pixels: five animation frames of 300 x 54
// pixels at rows 0, 56, 112, 168 and 224 (a sheet of paper coming out of a
// printer, a little further in each frame), and in rows 280 to 334 a strip
// of diagonal arrows on white that the busy box lays over the frame,
// shifted two pixels a step, white counting as transparent.
// busygen --vergleich FILE: 0 when FILE is the picture the generator draws
// (the installation's copy stands in data/kvl beside the sample lists).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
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

// The picture as a 4-bit bitmap file: its colours make the palette.
std::vector<uint8_t> encode() {
    std::vector<Rgb> palette;
    std::vector<uint8_t> index(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        const Rgb& c = pixels[i];
        size_t k = 0;
        while (k < palette.size() && !(palette[k].r == c.r && palette[k].g == c.g && palette[k].b == c.b)) ++k;
        if (k == palette.size()) palette.push_back(c);
        index[i] = uint8_t(k);
    }
    const unsigned row = (W / 2 + 3) / 4 * 4, offset = 54 + 16 * 4;
    std::vector<uint8_t> o;
    o.push_back('B');
    o.push_back('M');
    put32(o, offset + row * H);
    put32(o, 0);
    put32(o, offset);
    put32(o, 40);
    put32(o, W);
    put32(o, H);
    put16(o, 1);
    put16(o, 4);
    put32(o, 0);
    put32(o, row * H);
    put32(o, 2835);
    put32(o, 2835);
    put32(o, 16);
    put32(o, 0);
    for (int k = 0; k < 16; ++k) {
        Rgb c = k < int(palette.size()) ? palette[size_t(k)] : WHITE;
        o.push_back(c.b);
        o.push_back(c.g);
        o.push_back(c.r);
        o.push_back(0);
    }
    for (int y = H - 1; y >= 0; --y) {
        const size_t start = o.size();
        for (int x = 0; x < W; x += 2)
            o.push_back(uint8_t(index[size_t(y) * W + x] << 4 | index[size_t(y) * W + x + 1]));
        while (o.size() - start < row) o.push_back(0);
    }
    return o;
}

} // namespace

int main(int argc, char** argv) {
    const bool compare = argc == 3 && std::string(argv[1]) == "--vergleich";
    if (argc != 2 && !compare) {
        std::fprintf(stderr, "Aufruf: busygen AUSGABE.bmp | busygen --vergleich DATEI.bmp\n");
        return 2;
    }
    for (int k = 0; k < 5; ++k) frame(k);
    strip();
    const std::vector<uint8_t> o = encode();
    const char* path = argv[argc - 1];
    if (compare) {
        FILE* f = std::fopen(path, "rb");
        std::vector<uint8_t> have(o.size() + 1);
        size_t got = f ? std::fread(have.data(), 1, have.size(), f) : 0;
        if (f) std::fclose(f);
        if (got == o.size() && std::equal(o.begin(), o.end(), have.begin())) return 0;
        std::fprintf(stderr, "busygen: %s ist nicht das Bild des Generators\n", path);
        return 1;
    }
    FILE* f = std::fopen(path, "wb");
    if (!f || std::fwrite(o.data(), 1, o.size(), f) != o.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "busygen: %s nicht schreibbar\n", path);
        return 1;
    }
    return 0;
}
