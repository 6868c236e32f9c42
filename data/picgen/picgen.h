// The picture generators' canvas and bitmap writers: an RGB canvas with a
// few drawing primitives, written as uncompressed Windows bitmaps of 24 or
// 8 bits a pixel (rows bottom-up), and whole-file reads and writes for the
// generators' compare modes.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace picgen {

// Holds a picture as rows of RGB values and turns it into the bytes of a bitmap file. Drawing goes
// through Picture, whose shapes end in the bounds-checked put; bmp24 or bmp8 then encodes the
// finished picture, both starting with header and appending pixel rows to the same byte vector.
// Encoding is kept apart from file access, so the bytes can go to write_file or be compared with
// what read_file returns. An empty vector serves as the failure value between these steps.
struct Rgb {
    uint8_t r, g, b;
};

struct Picture {
    int w, h;
    std::vector<Rgb> px;
    Picture(int w_, int h_, Rgb fill) : w(w_), h(h_), px(size_t(w_) * h_, fill) {}
    void put(int x, int y, Rgb c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * w + x] = c;
    }
    void box(int x0, int y0, int x1, int y1, Rgb c) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                put(x, y, c);
    }
    void frame(int x0, int y0, int x1, int y1, Rgb c) {
        for (int x = x0; x <= x1; ++x)
            put(x, y0, c), put(x, y1, c);
        for (int y = y0; y <= y1; ++y)
            put(x0, y, c), put(x1, y, c);
    }
    // The step count is at least 1, so a line of no length still draws a point and t never divides
    // by zero. The brush is a square around each point: thick 3 covers x - 1 to x + 1, and thick 2
    // covers x - 1 and x.
    void line(double x0, double y0, double x1, double y1, Rgb c, int thick = 1) {
        int n = int(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
        for (int i = 0; i <= n; ++i) {
            double t = double(i) / n;
            int x = int(std::lround(x0 + t * (x1 - x0))), y = int(std::lround(y0 + t * (y1 - y0)));
            box(x - thick / 2, y - thick / 2, x + (thick - 1) / 2, y + (thick - 1) / 2, c);
        }
    }
    void disc(int cx, int cy, int r, Rgb c) {
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x)
                if (x * x + y * y <= r * r) put(cx + x, cy + y, c);
    }
    // Keeps the pixels between radius r - 2 and r, a band about two pixels wide: with r = 5 those
    // whose squared distance is above 9 and at most 25.
    void ring(int cx, int cy, int r, Rgb c) {
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x) {
                int d = x * x + y * y;
                if (d <= r * r && d > (r - 2) * (r - 2)) put(cx + x, cy + y, c);
            }
    }
};

// Writes the low byte first whatever the byte order of the host, as the bitmap format requires.
inline void put16(std::vector<uint8_t>& o, unsigned v) {
    o.push_back(uint8_t(v));
    o.push_back(uint8_t(v >> 8));
}
inline void put32(std::vector<uint8_t>& o, unsigned v) {
    put16(o, v & 0xFFFF);
    put16(o, v >> 16);
}

// Must be the first thing written to o, because the pixel offset counts from the start of the
// file. The caller then has to append exactly the announced number of 4-byte palette entries and
// p.h rows of row bytes, or the sizes given here no longer match.
inline void header(std::vector<uint8_t>& o, const Picture& p, int bits, unsigned row, unsigned colours) {
    const unsigned offset = 54 + 4 * colours;
    o.push_back('B');
    o.push_back('M');
    put32(o, offset + row * unsigned(p.h));
    put32(o, 0);
    put32(o, offset);
    put32(o, 40);
    put32(o, unsigned(p.w));
    put32(o, unsigned(p.h));
    put16(o, 1);
    put16(o, unsigned(bits));
    put32(o, 0); // no compression
    put32(o, row * unsigned(p.h));
    put32(o, 2835);
    put32(o, 2835);
    put32(o, colours);
    put32(o, 0);
}

// 24 bits a pixel, rows bottom-up.
inline std::vector<uint8_t> bmp24(const Picture& p) {
    // Rounds the row up to a multiple of 4 bytes; the loop after each row adds the missing zero
    // bytes, one for a width of 25.
    const unsigned row = unsigned(p.w * 3 + 3) & ~3u;
    std::vector<uint8_t> o;
    header(o, p, 24, row, 0);
    for (int y = p.h - 1; y >= 0; --y) {
        size_t start = o.size();
        for (int x = 0; x < p.w; ++x) {
            Rgb c = p.px[size_t(y) * p.w + x];
            o.push_back(c.b);
            o.push_back(c.g);
            o.push_back(c.r);
        }
        while (o.size() - start < row)
            o.push_back(0);
    }
    return o;
}

// 8 bits a pixel with the palette of the colours the picture uses: the
// toolbar strip travels with the sample lists, so it is kept small.
inline std::vector<uint8_t> bmp8(const Picture& p) {
    std::vector<Rgb> palette;
    // Indices are kept as int, since the palette may grow past 256 entries before the size is
    // checked.
    std::vector<int> idx(p.px.size());
    int last = -1;
    for (size_t i = 0; i < p.px.size(); ++i) {
        const Rgb c = p.px[i];
        // Neighbouring pixels often share a colour, so the previous index is tried first and the
        // linear search through the palette runs only when the colour changes.
        if (last >= 0 && palette[size_t(last)].r == c.r && palette[size_t(last)].g == c.g &&
            palette[size_t(last)].b == c.b) {
            idx[i] = last;
            continue;
        }
        last = -1;
        for (size_t k = 0; k < palette.size() && last < 0; ++k)
            if (palette[k].r == c.r && palette[k].g == c.g && palette[k].b == c.b) last = int(k);
        if (last < 0) {
            palette.push_back(c);
            last = int(palette.size()) - 1;
        }
        idx[i] = last;
    }
    // More colours than an 8-bit index can address give an empty result, which write_file turns
    // into false.
    if (palette.size() > 256) return {};
    const unsigned row = unsigned(p.w + 3) & ~3u;
    std::vector<uint8_t> o;
    header(o, p, 8, row, unsigned(palette.size()));
    for (const Rgb& c : palette) {
        // A palette entry is stored as blue, green, red and a zero byte.
        o.push_back(c.b);
        o.push_back(c.g);
        o.push_back(c.r);
        o.push_back(0);
    }
    for (int y = p.h - 1; y >= 0; --y) {
        size_t start = o.size();
        for (int x = 0; x < p.w; ++x)
            o.push_back(uint8_t(idx[size_t(y) * p.w + x]));
        while (o.size() - start < row)
            o.push_back(0);
    }
    return o;
}

inline bool write_file(const std::string& path, const std::vector<uint8_t>& o) {
    if (o.empty()) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(o.data(), 1, o.size(), f) == o.size();
    // fclose comes first so that the file is closed even after a short write; its result counts
    // too, because buffered data may fail only when it is flushed.
    return std::fclose(f) == 0 && ok;
}

// A file that can't be opened gives an empty vector, the same as an empty file.
inline std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

} // namespace picgen
