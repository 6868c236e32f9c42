// The fonts the build makes with bffgen: a round trip through the loader,
// and the eight screen fonts of the installation.
#include "qvefont.h"
#include "test_bff_util.h"

#include "plat/process.h"

#include <gtest/gtest.h>

namespace {

int run_bffgen(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {std::string(TROV_BIN_DIR) + "/bffgen"};
    argv.insert(argv.end(), args.begin(), args.end());
    PLAT_PROC proc;
    if (plat_spawn(argv, nullptr, &proc) != 0) return -1;
    return plat_proc_wait(&proc);
}

int bits_of(const GLYPH_RASTER& r) {
    int n = 0;
    for (int y = 0; y <= r.y1 - r.y0; ++y)
        for (int x = 0; x <= r.x1 - r.x0; ++x)
            n += (r.bits[y * r.bytes_per_row + (x >> 3)] >> (7 - (x & 7))) & 1;
    return n;
}

TEST(BffGenerated, FixedCellRoundTripMatchesTheBuiltInFont) {
    // Built-in font 1 and a fixed-cell BFF made from the same Terminus face
    // with the same cell must hold the same glyphs.
    TempDir dir;
    std::string out = dir / "T16.BFF";
    ASSERT_EQ(run_bffgen({"--fixed", "--native", "--cell", "8", "16", "11",
                          "/usr/share/fonts/X11/misc/ter-u16n_ibm850.pcf.gz", out}),
              0);
    BITFONT* f = Bitfont_Load(out.c_str());
    ASSERT_NE(f, nullptr) << Bitfont_Get_Error();
    EXPECT_TRUE(f->fixed);
    EXPECT_EQ(f->height, 16);
    EXPECT_EQ(f->baseline, 11);
    EXPECT_EQ(f->width, 8);
    EXPECT_EQ(f->charset, 1);
    for (int code : {int('A'), int('g'), 0x81, 0x8E, 0xDB, 0x18}) {
        GLYPH_RASTER r;
        ASSERT_EQ(Bitfont_Glyph_Box(f, 0, 11, code, &r), 0);
        EXPECT_EQ(r.x0, 0);
        EXPECT_EQ(r.y0, 0);
        EXPECT_EQ(r.y1, 15);
        EXPECT_EQ(std::vector<unsigned char>(r.bits, r.bits + 16),
                  std::vector<unsigned char>(PX_BUILTIN_FONT1 + code * 16, PX_BUILTIN_FONT1 + code * 16 + 16))
            << code;
    }
    Bitfont_Free(f);
    // Bad input to the generator: a missing font file.
    EXPECT_NE(run_bffgen({"--fixed", dir / "none.pcf", dir / "X.BFF"}), 0);
}

TEST(BffGenerated, KernedRoundTrip) {
    TempDir dir;
    std::string out = dir / "K.BFF";
    ASSERT_EQ(run_bffgen({"--size", "20", "--kern", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", out}), 0);
    BITFONT* f = Bitfont_Load(out.c_str());
    ASSERT_NE(f, nullptr) << Bitfont_Get_Error();
    EXPECT_FALSE(f->fixed);
    EXPECT_EQ(f->glyph_count, 256);
    EXPECT_GT(f->pair_count, 50);
    // Classic pairs pull together; the loader's bisection finds them.
    EXPECT_LT(Bitfont_Kerning(f, 'A', 'V'), 0);
    EXPECT_LT(Bitfont_Kerning(f, 'T', 'o'), 0);
    EXPECT_EQ(Bitfont_Kerning(f, 'H', 'H'), 0);
    // Proportional: i narrower than W; the umlaut drawn from code page 850.
    BITFONT_GLYPH i, w, ue, u;
    Bitfont_Glyph_Metrics(f, 'i', &i);
    Bitfont_Glyph_Metrics(f, 'W', &w);
    Bitfont_Glyph_Metrics(f, 0x81, &ue);
    Bitfont_Glyph_Metrics(f, 'u', &u);
    EXPECT_LT(i.advance_x * 2, w.advance_x);
    EXPECT_EQ(ue.advance_x, u.advance_x);
    EXPECT_GT(ue.height, u.height); // the dots above
    BITFONT_BOX av, a, v;
    Bitfont_String_Extent(f, 0, 0, "AV", 2, &av);
    Bitfont_String_Extent(f, 0, 0, "A", 1, &a);
    Bitfont_String_Extent(f, 0, 0, "V", 1, &v);
    EXPECT_LT(av.px, a.px + v.px);
    Bitfont_Free(f);
}

#ifdef TROV_SCREEN_FONTS
TEST(BffGenerated, TheEightScreenFontsLoad) {
    int kerned = 0, fixed = 0;
    for (int n = 0; n < 8; ++n) {
        std::string path = std::string(TROV_SCREEN_FONTS) + "/FONT" + std::to_string(n) + ".BFF";
        BITFONT* f = Bitfont_Load(path.c_str());
        ASSERT_NE(f, nullptr) << path << " error " << Bitfont_Get_Error();
        kerned += f->pair_count > 0;
        fixed += f->fixed;
        // "Übergröße" in code page 850: every glyph drawn with ink.
        const char text[] = "\x9A" "bergr\x94\xE1" "e";
        struct Ink {
            int glyphs = 0, empty = 0;
        } ink;
        auto cb = [](const GLYPH_RASTER* r, void* u) {
            auto* k = static_cast<Ink*>(u);
            ++k->glyphs;
            if (bits_of(*r) == 0) ++k->empty;
            return 0;
        };
        ASSERT_EQ(Bitfont_Draw_String(f, 0, 20, text, 9, cb, &ink), 0);
        EXPECT_EQ(ink.glyphs, 9);
        EXPECT_EQ(ink.empty, 0) << n;
        if (n == 0) {
            // Messages and lists: near built-in font 0's height.
            EXPECT_GE(f->height, 11);
            EXPECT_LE(f->height, 16);
        }
        Bitfont_Free(f);
    }
    EXPECT_GE(kerned, 1);
    EXPECT_GE(fixed, 1);
}
#endif

} // namespace
