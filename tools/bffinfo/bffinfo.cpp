// bffinfo FILE [code]: the header of a bitmap font, its kerning pairs and,
// with a code (decimal, 0x.. or one character), that glyph drawn in text.
#include "qvefont.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Low byte first; the cast brings the sign back, so FF FF gives 65535 and then -1.
int16_t i16(const unsigned char* p) { return int16_t(p[0] | (p[1] << 8)); }
// Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more never shifts
// into the sign of an int. Bytes 10 01 00 00 give 272.
int32_t i32(const unsigned char* p) {
    return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: bffinfo FILE [code]\n");
        return 2;
    }
    BITFONT* f = Bitfont_Load(argv[1]);
    if (!f) {
        std::fprintf(stderr, "bffinfo: %s: error %d\n", argv[1], Bitfont_Get_Error());
        return 1;
    }
    const unsigned char* h = f->header;
    std::printf("file          %s\n", argv[1]);
    std::printf("kind          %s\n", f->fixed ? "fixed-cell" : "proportional");
    std::printf("height        %u\n", unsigned(f->height));
    std::printf("baseline      %d\n", int(f->baseline));
    std::printf("width         %u\n", unsigned(f->width));
    std::printf("spacing       %d\n", int(f->default_spacing));
    std::printf("charset       %d\n", int(f->charset));
    std::printf("codes         %u..%u default %u\n", unsigned(f->first), unsigned(f->last),
                unsigned(f->fallback));
    // Counts come from the loaded font, file positions straight from the raw header bytes.
    std::printf("glyphs        %u at %d\n", unsigned(f->glyph_count), int(i32(h + 16)));
    std::printf("pairs         %u at %d\n", unsigned(f->pair_count), int(i32(h + 12)));
    std::printf("raster        %u bytes at %d\n", unsigned(f->raster_size), int(i32(h + 8)));
    std::printf("size          %d\n", int(i32(h + 20)));
    (void)i16;
    for (int i = 0; i < f->pair_count; ++i) {
        // The first glyph of a pair is the one whose range holds it.
        int a = -1;
        // The range is half open: with first code 32, glyph 2 holding 3 pairs from 5 owns pairs 5
        // to 7, shown as code 34. A pair in no range keeps -1.
        for (int g = 0; g < f->glyph_count && a < 0; ++g)
            if (i >= f->glyphs[g].first_pair && i < f->glyphs[g].first_pair + f->glyphs[g].pairs)
                a = f->first + g;
        std::printf("pair %5d    %3d %3d %+d\n", i, a, int(f->pairs[i].second), int(f->pairs[i].offset));
    }
    if (argc == 3) {
        const char* s = argv[2];
        // A single character stands for itself, so "7" is code 55, and the cast keeps codes above
        // 127 positive. Base 0 takes 0x41 as 65; text without a number gives 0.
        int code = std::strlen(s) == 1 ? (unsigned char)s[0] : int(std::strtol(s, nullptr, 0));
        BITFONT_GLYPH g;
        Bitfont_Glyph_Metrics(f, code, &g);
        std::printf("glyph %d: offset %d, %d x %d, x offset %d, y offset %d, advance %d, %d pairs\n",
                    code, int(g.offset), int(g.width), int(g.height), int(int16_t(g.x_offset)),
                    int(int16_t(g.y_offset)), int(g.advance_x), int(g.pairs));
        // Without a raster the metrics line still appears and only the drawing is skipped.
        const unsigned char* bits = f->raster ? f->raster + g.offset : nullptr;
        for (int r = 0; r < g.height && bits; ++r) {
            // The leftmost pixel is the highest bit: column 10 tests mask 0x20 of the row's second
            // byte.
            for (int c = 0; c < g.width; ++c)
                std::putchar(bits[r * g.bytes_per_row + (c >> 3)] & (0x80 >> (c & 7)) ? '#' : '.');
            std::putchar('\n');
        }
    }
    // The bits drawn above point into the font's raster, so it is released last.
    Bitfont_Free(f);
    return 0;
}
