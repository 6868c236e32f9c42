// The fonts the build makes with bffgen: a round trip through the loader,
// and the eight screen fonts of the installation.
#include "qvefont.h"
#include "test_bff_util.h"

#include "plat/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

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

// The codes whose glyph pictures leave the font's line (its height, the
// pen on its baseline row): above its first row or below its last.
std::vector<int> codes_leaving_the_line(const BITFONT* f) {
    std::vector<int> out;
    for (int code = 0; code < 256; ++code) {
        GLYPH_RASTER r;
        if (Bitfont_Glyph_Box(f, 0, f->baseline, code, &r) != 0) {
            out.push_back(code);
            continue;
        }
        if (r.y1 < r.y0) continue; // nothing drawn
        if (r.y0 < 0 || r.y1 > int(f->height) - 1) out.push_back(code);
    }
    return out;
}

// Topmost and lowest inked row of a text drawn with its pen on the
// baseline row of the font's line (row 0 the line's top).
struct Ink {
    int top = 1000, bottom = -1000;
};
Ink ink_of(const BITFONT* f, const char* text) {
    Ink ink;
    auto cb = [](const GLYPH_RASTER* r, void* u) {
        auto* k = static_cast<Ink*>(u);
        for (int y = 0; y <= r->y1 - r->y0; ++y)
            for (int x = 0; x <= r->x1 - r->x0; ++x)
                if ((r->bits[y * r->bytes_per_row + (x >> 3)] >> (7 - (x & 7))) & 1) {
                    k->top = std::min(k->top, r->y0 + y);
                    k->bottom = std::max(k->bottom, r->y0 + y);
                }
        return 0;
    };
    Bitfont_Draw_String(f, 0, f->baseline, text, int(std::strlen(text)), cb, &ink);
    return ink;
}

TEST(BffGenerated, FitSetsTheLineAndKeepsEveryGlyphInside) {
    // A face set in a line of --fit rows: the header gives that height, and
    // the baseline stands where the tallest capital with its accent and the
    // deepest descender both stay inside; spare rows keep the face's own
    // baseline (11 at 11 pixels). Box and block characters span the line.
    const std::string dv = "/usr/share/fonts/truetype/dejavu/";
    struct Case {
        const char* face;
        const char* size;
        int rows, baseline;
        bool tight; // the text's glyphs fill the line from its top to its bottom
    } cases[] = {
        {"DejaVuSans.ttf", "11", 14, 11, true},
        {"DejaVuSans-Bold.ttf", "10", 12, 10, true},
        {"DejaVuSans.ttf", "11", 17, 11, false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + c.size + " in " + std::to_string(c.rows));
        std::string out = dir / "F.BFF";
        ASSERT_EQ(run_bffgen({"--screen", "--size", c.size, "--fit", std::to_string(c.rows), "--kern",
                              dv + c.face, out}),
                  0);
        BITFONT* f = Bitfont_Load(out.c_str());
        ASSERT_NE(f, nullptr) << Bitfont_Get_Error();
        EXPECT_FALSE(f->fixed);
        EXPECT_GT(f->pair_count, 0);
        EXPECT_EQ(f->height, c.rows);
        EXPECT_EQ(f->baseline, c.baseline);
        EXPECT_EQ(codes_leaving_the_line(f), std::vector<int>{});
        // "Éj_gÄ" in code page 850: the accent on the capital, the
        // descenders.
        Ink ink = ink_of(f, "\x90" "j_g\x8E");
        if (c.tight) {
            EXPECT_EQ(ink.top, 0);
            EXPECT_EQ(ink.bottom, c.rows - 1);
        }
        // The full block, cut to the line, still reaches its last row (in a
        // roomier line the face's lowest); a
        // Greek letter of the sheets' symbols stays where the face has it.
        GLYPH_RASTER block;
        ASSERT_EQ(Bitfont_Glyph_Box(f, 0, f->baseline, 0xDB, &block), 0);
        EXPECT_EQ(block.y1, c.tight ? c.rows - 1 : ink.bottom);
        EXPECT_GT(bits_of(block), 0);
        Ink alpha = ink_of(f, "\xE0");
        EXPECT_LT(alpha.bottom, f->baseline);
        EXPECT_GT(alpha.top, 0);
        Bitfont_Free(f);
    }
    // Too few rows for the glyphs at that size: no font; and --fit is for
    // the proportional fonts of a scalable face only.
    std::string out = dir / "X.BFF";
    EXPECT_NE(run_bffgen({"--size", "10", "--fit", "11", dv + "DejaVuSans-Bold.ttf", out}), 0);
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_NE(run_bffgen({"--size", "10", "--fit", "12", "--fixed", dv + "DejaVuSans-Bold.ttf", out}), 0);
    EXPECT_NE(run_bffgen({"--fit", "9", "/usr/share/fonts/X11/misc/6x9.pcf.gz", out}), 0);
    EXPECT_FALSE(std::filesystem::exists(out));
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

BITFONT* screen_font(int n) {
    std::string path = std::string(TROV_SCREEN_FONTS) + "/FONT" + std::to_string(n) + ".BFF";
    return Bitfont_Load(path.c_str());
}

TEST(BffGenerated, TheScreenFontsFitTheLinesOfTheSheets) {
    // Font 2 is the smaller font of 0: raised or lowered in a line of font
    // 0 (tops or bottoms of the cells aligned) it stays inside that line,
    // and in a small window's title bar (rows 2..14, the pen on row 11) it
    // stays inside the bar. Font 0 writes the comment boxes' and the
    // two-line labels' lines 12 rows apart, font 3 the edit fields' lines 14
    // rows apart, font 6 the names under the desk's symbols and a second
    // line 12 rows under the first.
    BITFONT* f0 = screen_font(0);
    BITFONT* f2 = screen_font(2);
    BITFONT* f3 = screen_font(3);
    BITFONT* f6 = screen_font(6);
    ASSERT_TRUE(f0 && f2 && f3 && f6);
    EXPECT_TRUE(f2->fixed);
    EXPECT_LE(f2->height, f0->height);
    EXPECT_LE(f2->width, 7); // built-in font 2's cell, where the sheets count with it
    EXPECT_GE(11 - f2->baseline, 2);
    EXPECT_LE(11 + f2->height - f2->baseline - 1, 14);
    EXPECT_LE(f0->height, 12);
    EXPECT_EQ(f3->height, 14);
    EXPECT_LE(f6->height, 12);
    for (int n = 0; n < 8; ++n) {
        BITFONT* f = screen_font(n);
        ASSERT_NE(f, nullptr) << n;
        EXPECT_EQ(codes_leaving_the_line(f), std::vector<int>{}) << "font " << n;
        Bitfont_Free(f);
    }
    // The Greek of the formulas is there in the smaller font too.
    for (const char* greek : {"\xE0", "\xBB", "\xC6", "\xE5", "\xF2"}) {
        Ink ink = ink_of(f2, greek);
        EXPECT_GE(ink.top, 0) << int(greek[0] & 0xFF);
        EXPECT_LT(ink.top, f2->height) << int(greek[0] & 0xFF);
    }
    // Kraftwahl's unidentified cut: "nicht" over "identifiziert" in font
    // 6, 12 rows apart, inside the 29 rows of the cut's box (pen rows 11
    // and 23 of it).
    Ink nicht = ink_of(f6, "nicht"), word = ink_of(f6, "identifiziert");
    EXPECT_GE(11 + nicht.top - f6->baseline, 0);
    EXPECT_LE(23 + word.bottom - f6->baseline, 28);
    EXPECT_LT(11 + nicht.bottom - f6->baseline, 23 + word.top - f6->baseline);
    Bitfont_Free(f0);
    Bitfont_Free(f2);
    Bitfont_Free(f3);
    Bitfont_Free(f6);
}
#endif

} // namespace
