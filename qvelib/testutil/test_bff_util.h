// Hand-made bitmap-font files for the tests: a builder that lays out the
// header, glyph table, kerning pairs and raster block byte by byte, so that
// single fields can be damaged.
#pragma once
// The tests write the files into a TempDir.
#include "trov_test_dir.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

// Turns plain fields into a font file. BffBuilder::bytes() sets four blocks one behind the other,
// an 86-byte header, 22 bytes per glyph, 6 per pair and the raster, and enters their offsets and
// counts in the header; write() saves the result. No field is checked against another, so a test
// can take the font of small_font(), change a field and get a file that contradicts itself.
struct BffGlyphSpec {
    int offset, first_pair, bpr, pairs, xo, yo, w, h, ax, ay;
};
struct BffPairSpec {
    int second, offset;
};

struct BffBuilder {
    bool fixed = false;
    int height = 10, baseline = 8, spacing = 0, width = 6, charset = 1;
    int first = 'A', last = 'C', fallback = 'A';
    BffGlyphSpec cell{0, 0, 1, 0, 0, 8, 6, 10, 6, 0};
    std::vector<BffGlyphSpec> glyphs;
    std::vector<BffPairSpec> pairs;
    std::vector<unsigned char> raster;
    bool zero_in_signature = true;
    // A count of 0 or more goes into the header alone; the table keeps its real length.
    int glyph_count = -1; // -1: glyphs.size()
    int raster_size = -1; // -1: raster.size()

    // Low byte first, higher bits dropped: -2 becomes FE FF. The vector must already reach past
    // the field.
    static void p16(std::vector<unsigned char>& v, size_t at, int x) {
        v[at] = uint8_t(x);
        v[at + 1] = uint8_t(x >> 8);
    }
    static void p32(std::vector<unsigned char>& v, size_t at, int64_t x) {
        for (int i = 0; i < 4; ++i) v[at + i] = uint8_t(x >> (8 * i));
    }
    // 4 bytes and nine times 2 make the 22 that bytes() steps by.
    static void rec(std::vector<unsigned char>& v, size_t at, const BffGlyphSpec& g) {
        p32(v, at, g.offset);
        p16(v, at + 4, g.first_pair);
        p16(v, at + 6, g.bpr);
        p16(v, at + 8, g.pairs);
        p16(v, at + 10, g.xo);
        p16(v, at + 12, g.yo);
        p16(v, at + 14, g.w);
        p16(v, at + 16, g.h);
        p16(v, at + 18, g.ax);
        p16(v, at + 20, g.ay);
    }
    std::vector<unsigned char> bytes() const {
        std::vector<unsigned char> v(86, 0);
        const char* sig = zero_in_signature ? "BITFONT\0" : "BITFONTX";
        for (int i = 0; i < 8; ++i) v[i] = uint8_t(sig[i]);
        // For small_font(): glyphs at 86, pairs at 86 + 3 * 22 = 152, raster at 152 + 2 * 6 = 164.
        // A fixed font has no glyph table, so its pairs start at 86.
        size_t goff = 86, koff = goff + (fixed ? 0 : glyphs.size() * 22),
               roff = koff + pairs.size() * 6;
        p32(v, 8, int64_t(roff));
        p32(v, 12, int64_t(koff));
        p32(v, 16, int64_t(goff));
        p32(v, 24, raster_size < 0 ? int64_t(raster.size()) : raster_size);
        p16(v, 28, int(pairs.size()));
        p16(v, 30, glyph_count < 0 ? int(glyphs.size()) : glyph_count);
        p32(v, 36, fixed ? 1 : 0);
        p16(v, 40, height);
        p16(v, 42, baseline);
        p16(v, 48, spacing);
        p16(v, 50, width);
        p16(v, 54, charset);
        p16(v, 56, first);
        p16(v, 58, last);
        p16(v, 60, fallback);
        // Written for both kinds of font; its 22 bytes from 64 on fill the header to its end.
        rec(v, 64, cell);
        if (!fixed) {
            size_t at = v.size();
            v.resize(at + glyphs.size() * 22);
            for (size_t i = 0; i < glyphs.size(); ++i) rec(v, at + i * 22, glyphs[i]);
        }
        size_t at = v.size();
        v.resize(at + pairs.size() * 6);
        for (size_t i = 0; i < pairs.size(); ++i) {
            p16(v, at + i * 6, 0);
            p16(v, at + i * 6 + 2, pairs[i].second);
            p16(v, at + i * 6 + 4, pairs[i].offset);
        }
        v.insert(v.end(), raster.begin(), raster.end());
        return v;
    }
    void write(const std::string& path) const {
        std::vector<unsigned char> v = bytes();
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(v.data(), 1, v.size(), f);
        std::fclose(f);
    }
};

// A small proportional font: A (5 wide, advance 6), B (4 wide, advance 5),
// C (3 wide, advance 4), each a filled block 7 rows tall standing on the
// baseline; pairs A-C -2 and A-B -1 (descending second code).
inline BffBuilder small_font() {
    BffBuilder b;
    // The raster offsets step by 7, seven rows of one byte. A owns both pairs, from index 0; the
    // default codes 'A' to 'C' fit the three glyphs.
    b.glyphs = {{0, 0, 1, 2, 0, 7, 5, 7, 6, 0},
                {7, 0, 1, 0, 1, 7, 4, 7, 5, 0},
                {14, 0, 1, 0, 0, 7, 3, 7, 4, 0}};
    b.pairs = {{'C', -2}, {'B', -1}};
    b.raster.assign(21, 0);
    // The set bits start at the left and match the widths: F8 has five, F0 four, E0 three.
    for (int r = 0; r < 7; ++r) b.raster[r] = 0xF8, b.raster[7 + r] = 0xF0, b.raster[14 + r] = 0xE0;
    return b;
}
