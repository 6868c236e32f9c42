// The print manager's small pictures as 16-colour bitmap files: a canvas
// of RGB pixels, its colours making the palette in the order they first
// appear, and the run of a generator (write the file, or tell whether a
// file is the picture it draws).
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct Rgb {
    uint8_t r, g, b;
};
inline bool operator==(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

struct Canvas {
    int w, h;
    std::vector<Rgb> px;
    Canvas(int width, int height, Rgb fill) : w(width), h(height), px(size_t(width) * height, fill) {}
    void put(int x, int y, Rgb c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * w + x] = c;
    }
    void box(int x0, int y0, int x1, int y1, Rgb c) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) put(x, y, c);
    }
};

namespace bmp16 {
inline void put16(std::vector<uint8_t>& o, unsigned v) {
    o.push_back(uint8_t(v));
    o.push_back(uint8_t(v >> 8));
}
inline void put32(std::vector<uint8_t>& o, unsigned v) {
    put16(o, v & 0xFFFF);
    put16(o, v >> 16);
}
} // namespace bmp16

// The canvas as a 4-bit bitmap file (at most 16 colours; rows bottom-up).
inline std::vector<uint8_t> Encode_Bmp16(const Canvas& c) {
    using namespace bmp16;
    std::vector<Rgb> palette;
    std::vector<uint8_t> index(c.px.size());
    for (size_t i = 0; i < c.px.size(); ++i) {
        size_t k = 0;
        while (k < palette.size() && !(palette[k] == c.px[i])) ++k;
        if (k == palette.size()) palette.push_back(c.px[i]);
        index[i] = uint8_t(k);
    }
    const unsigned row = (unsigned(c.w) / 2 + 3) / 4 * 4, offset = 54 + 16 * 4;
    std::vector<uint8_t> o;
    o.push_back('B');
    o.push_back('M');
    put32(o, offset + row * c.h);
    put32(o, 0);
    put32(o, offset);
    put32(o, 40);
    put32(o, c.w);
    put32(o, c.h);
    put16(o, 1);
    put16(o, 4);
    put32(o, 0);
    put32(o, row * c.h);
    put32(o, 2835);
    put32(o, 2835);
    put32(o, 16);
    put32(o, 0);
    for (int k = 0; k < 16; ++k) {
        Rgb p = k < int(palette.size()) ? palette[size_t(k)] : Rgb{255, 255, 255};
        o.push_back(p.b);
        o.push_back(p.g);
        o.push_back(p.r);
        o.push_back(0);
    }
    for (int y = c.h - 1; y >= 0; --y) {
        const size_t start = o.size();
        for (int x = 0; x < c.w; x += 2) {
            const size_t i = size_t(y) * c.w + x;
            o.push_back(uint8_t(index[i] << 4 | (x + 1 < c.w ? index[i + 1] : 0)));
        }
        while (o.size() - start < row) o.push_back(0);
    }
    return o;
}

// GEN OUTFILE writes the picture; GEN --vergleich FILE answers 0 when FILE
// is the picture the generator draws.
inline int Run_Bmp16_Generator(int argc, char** argv, const char* program, const std::vector<uint8_t>& o) {
    const bool compare = argc == 3 && std::string(argv[1]) == "--vergleich";
    if (argc != 2 && !compare) {
        std::fprintf(stderr, "Aufruf: %s AUSGABE.bmp | %s --vergleich DATEI.bmp\n", program, program);
        return 2;
    }
    const char* path = argv[argc - 1];
    if (compare) {
        FILE* f = std::fopen(path, "rb");
        std::vector<uint8_t> have(o.size() + 1);
        size_t got = f ? std::fread(have.data(), 1, have.size(), f) : 0;
        if (f) std::fclose(f);
        if (got == o.size() && std::equal(o.begin(), o.end(), have.begin())) return 0;
        std::fprintf(stderr, "%s: %s ist nicht das Bild des Generators\n", program, path);
        return 1;
    }
    FILE* f = std::fopen(path, "wb");
    if (!f || std::fwrite(o.data(), 1, o.size(), f) != o.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "%s: %s nicht schreibbar\n", program, path);
        return 1;
    }
    return 0;
}
