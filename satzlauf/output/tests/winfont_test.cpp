// Windows font sets rendered with FreeType: refusals, metrics and their
// overrides, fixed pitch, the code-207 cut, kerning, the class-7 font set
// and the export mapping.
#include "font_test_util.h"
#include "text_test_util.h"

#include "golden_png.h"
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Frees the font when the test leaves its scope, also when an ASSERT returns early. A refused set
// gives a null font, so the destructor tests for it. The type can still be copied, and a copy
// would free the same font twice, so keep one Owned per font.
struct Owned {
    BITFONT* f;
    explicit Owned(BITFONT* font) : f(font) {}
    ~Owned() {
        if (f) Bitfont_Free(f);
    }
};

// The factor multiplies the weight before it is sorted into 200, 400 or 700: 400 x 1.5 = 600 gives
// 700, while 400 x 1.3 = 520 stays at 400. The pair 549 and 551 pins the upper step between those
// two values.
TEST(WinFontNumbers, Weights) {
    struct Case {
        double weight, factor;
        int want;
    } cases[] = {{400, 1.5, 700}, {250, 1.0, 200}, {400, 1.0, 400}, {400, 1.3, 400},
                 {500, 1.0, 400}, {700, 1.0, 700}, {300, 1.0, 200}, {549, 1.0, 400},
                 {551, 1.0, 700}};
    for (const Case& c : cases)
        EXPECT_EQ(Windows_Font_Weight(c.weight, c.factor), c.want) << c.weight << " " << c.factor;
}

// At 300 dpi a point is 300/72 = 4.1667 pixels. A height of 35 is 8.4 points and falls to 8, which
// is 33.333 pixels; 36.7 is 8.8 points and rises to 9, which is 37.5. A zero height stays zero and
// still counts as success.
TEST(WinFontNumbers, RoundingToWholePoints) {
    struct Case {
        double height, want;
    } cases[] = {{33.333, 33.333}, {35, 33.333}, {36.7, 37.5}, {0, 0}};
    for (const Case& c : cases) {
        KVL_WIN_FONT_FACE f{};
        f.height = c.height;
        EXPECT_EQ(Round_Font_Height(&f), 1);
        EXPECT_NEAR(f.height, c.want, 0.001) << c.height;
    }
    EXPECT_EQ(Round_Font_Height(nullptr), 0);
}

// Each test starts at 300 dpi with font class 7, because gtest runs SetUp before every test body.
// A test that needs another class calls use again itself.
class WinFonts : public GeneratedFonts {
protected:
    void SetUp() override { use(300, 7); }
    // A copy of the default set whose code range and map the test changes.
    struct Set {
        // The set points into faces and map of the same object, so a test can change them without
        // touching the shared default set. A copied Set would still point into its source;
        // construct a new one instead.
        KVL_WIN_FONT_FACE faces[3];
        std::vector<int> map;
        KVL_WIN_FONT_SET set;
        explicit Set(const KVL_WIN_FONT_SET* from) : set(*from) {
            // Exactly three faces are copied, so the source set must have its first three face
            // pointers filled.
            for (int k = 0; k < 3; ++k) faces[k] = *from->faces[k], set.faces[k] = &faces[k];
            // The map holds one entry per code from first to last, both included, hence the + 1.
            map.assign(from->char_map, from->char_map + (from->last - from->first + 1));
            set.char_map = map.data();
        }
        // Gives every code in the range the same entry. An entry is the face index times 1000 plus
        // the character: 65 is character 65 of face 0, and 10065 is character 65 of face 10.
        void range(int first, int last, int entry) {
            map.assign(last - first + 1, entry);
            set.first = first, set.last = last;
            set.default_code = first;
            // Assigning a longer map may move the vector's storage, so the pointer in the set has
            // to be taken again.
            set.char_map = map.data();
        }
    };
};

TEST_F(WinFonts, RefusedSets) {
    EXPECT_EQ(Render_Windows_Font_Set(nullptr, nullptr), nullptr);
    Set s(Default_Win_Font_Set());
    s.range(0, 255, 65);
    EXPECT_EQ(Render_Windows_Font_Set(&s.set, nullptr), nullptr); // 256 codes
    s.range(0, 254, 65);
    // The accepted set differs from the refused one by a single code, which shows that the count
    // alone caused the refusal.
    Owned ok(Render_Windows_Font_Set(&s.set, nullptr));
    EXPECT_NE(ok.f, nullptr); // 255 codes
    s.range(32, 40, 10065);
    EXPECT_EQ(Render_Windows_Font_Set(&s.set, nullptr), nullptr); // face 10
    s.range(32, 40, 255);
    EXPECT_EQ(Render_Windows_Font_Set(&s.set, nullptr), nullptr); // character 255
    // A fresh copy is used here because s still carries the refused character 255, which would
    // hide the effect of the face count.
    Set t(Default_Win_Font_Set());
    t.set.face_count = 0;
    EXPECT_EQ(Render_Windows_Font_Set(&t.set, nullptr), nullptr);
    t.set.face_count = 11;
    EXPECT_EQ(Render_Windows_Font_Set(&t.set, nullptr), nullptr);
    // The missing face map comes last: once it is set, even the default set fails, and the
    // refusals above would no longer prove anything about their own cause.
    Set_Face_Map_File("/nonexistent/FACEMAP.TXT");
    EXPECT_EQ(Render_Windows_Font_Set(Default_Win_Font_Set(), nullptr), nullptr);
}

// Counts the set pixels of one glyph. Rows are bytes_per_row apart and the leftmost pixel is the
// highest bit, so column 10 sits in byte 1 at bit 5. The box edges are inclusive, and a glyph
// without bits counts as 0.
int glyph_ink(const BITFONT* f, int ch) {
    GLYPH_RASTER g;
    Bitfont_Glyph_Box(f, 0, 0, ch, &g);
    int n = 0;
    for (int r = 0; g.bits && r <= g.y1 - g.y0; ++r)
        for (int c = 0; c <= g.x1 - g.x0; ++c) n += (g.bits[r * g.bytes_per_row + c / 8] >> (7 - c % 8)) & 1;
    return n;
}

TEST_F(WinFonts, TheDefaultSetRendersEveryFace) {
    KVL_FONT_REQUEST req{1.0, 1.0, 1.0};
    Owned f(Render_Windows_Font_Set(Default_Win_Font_Set(), &req));
    ASSERT_NE(f.f, nullptr);
    EXPECT_EQ(f.f->first, 32);
    EXPECT_EQ(f.f->last, 222);
    EXPECT_EQ(f.f->charset, 2);
    // 8 points at 300 dpi: an em of 33 pixels, ascent and descent beyond it.
    EXPECT_GE(f.f->height, 33);
    EXPECT_LE(f.f->height, 45);
    EXPECT_GT(f.f->baseline, 20);
    EXPECT_GT(glyph_ink(f.f, 'A'), 0);
    // The umlaut must have more ink than the plain letter, so a glyph that lost its dots would
    // fail here.
    EXPECT_GT(glyph_ink(f.f, 0x84), glyph_ink(f.f, 'a')); // ä from the text face
    EXPECT_GT(glyph_ink(f.f, 0xE0), 0);             // α from the symbol face
    EXPECT_GT(glyph_ink(f.f, 0x8F), 50);            // the I-beam of the sign face
    EXPECT_GT(glyph_ink(f.f, 0x8C), 50);            // the hollow rectangle
    // The bit-font module reads it like a loaded font.
    unsigned char info[54];
    EXPECT_EQ(Bitfont_Get_Info(f.f, info), 0);
    EXPECT_EQ(Bit_Font_Char_Width(f.f, nullptr) > 10, true);
}

TEST_F(WinFonts, Code207LosesItsLowerThird) {
    Set s(Default_Win_Font_Set());
    // Entry 1221 is character 221 of face 1. With the same character at both codes, any difference
    // between the two glyphs can only come from the special treatment of code 207.
    s.range(206, 207, 1221); // the symbol face's double arrow at both codes
    s.set.charset = 0;
    Owned f(Render_Windows_Font_Set(&s.set, nullptr));
    ASSERT_NE(f.f, nullptr);
    const BITFONT_GLYPH& full = f.f->glyphs[0];
    const BITFONT_GLYPH& cut = f.f->glyphs[1];
    // The cut takes a third of the rows plus one: a glyph 20 rows high loses 7 and keeps 13. Its
    // y_offset falls by the same 7.
    int c = std::min<int>(full.height, full.height / 3 + 1);
    EXPECT_GT(full.height, 5);
    EXPECT_EQ(cut.height, full.height - c);
    // Both offsets are read as signed 16-bit values, since a glyph may reach below the baseline
    // and the difference must keep its sign.
    EXPECT_EQ(int16_t(cut.y_offset), int16_t(full.y_offset) - c);
    EXPECT_EQ(cut.offset == 0 ? 0 : 1, 1);
}

TEST_F(WinFonts, FixedPitchAndOverrides) {
    Set s(Table_Win_Font_Set_Template());
    s.set.pitch = 1;
    // Overrides are scaled by the request's first factor, 1.5: the width 20 becomes 30, the extra
    // spacing 2 becomes 3 and the ascent 30 becomes a baseline of 45.
    s.set.overrides[KVL_OVR_AVERAGE_WIDTH] = 20;
    s.set.overrides[KVL_OVR_EXTRA_SPACING] = 2;
    s.set.overrides[KVL_OVR_ASCENT] = 30;
    KVL_FONT_REQUEST req{1.5, 1.0, 1.0};
    Owned f(Render_Windows_Font_Set(&s.set, &req));
    ASSERT_NE(f.f, nullptr);
    EXPECT_EQ(f.f->width, 30);
    EXPECT_EQ(f.f->baseline, 45);
    // The spacing function answers 0 for this fixed-pitch font although the spacing field itself
    // holds 3, so the two must not be used for each other.
    EXPECT_EQ(Bitfont_Get_Spacing(f.f), 0);
    EXPECT_EQ(f.f->spacing, 3);
    for (int i = 0; i < f.f->glyph_count; ++i) EXPECT_EQ(f.f->glyphs[i].advance_x, 30) << i;
    EXPECT_EQ(f.f->pair_count, 0);
}

TEST_F(WinFonts, KerningPairsOnlyBetweenMappedCharacters) {
    TempDir dir{"kvlkern"};
    // The test needs this font installed on the machine; copy_file throws when it is not there.
    // The copy lies beside the map, which names it without a directory.
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", dir / "k.ttf");
    std::ofstream(dir / "FACEMAP.TXT") << "Kern|0|0|k.ttf\n";
    Set_Face_Map_File((dir / "FACEMAP.TXT").c_str());
    KVL_WIN_FONT_FACE face{};
    std::strcpy(face.name, "Kern");
    face.height = 40, face.weight = 400, face.pitch = 2;
    std::vector<int> map;
    // Every entry is below 1000, so all 26 letters come from face 0, the only one in the set.
    for (int c = 'A'; c <= 'Z'; ++c) map.push_back(c);
    KVL_WIN_FONT_SET set{};
    set.faces[0] = &face;
    set.face_count = 1;
    set.char_map = map.data();
    set.pitch = 2;
    set.charset = 1;
    set.first = 'A', set.last = 'Z', set.default_code = 'A', set.break_code = 'A';
    for (double& o : set.overrides) o = -1;
    Owned all(Render_Windows_Font_Set(&set, nullptr));
    ASSERT_NE(all.f, nullptr);
    EXPECT_LT(Bitfont_Kerning(all.f, 'A', 'V'), 0);
    EXPECT_LT(Bitfont_Kerning(all.f, 'T', 'A'), 0);
    // Without V in the map its pairs are dropped.
    set.last = 'U';
    Owned some(Render_Windows_Font_Set(&set, nullptr));
    ASSERT_NE(some.f, nullptr);
    // Only the range end was moved: the map still has 26 entries, but the 21 codes from A to U are
    // now in use. Pairs that remain must keep their value, as T with A shows.
    EXPECT_LT(some.f->pair_count, all.f->pair_count);
    for (int i = 0; i < some.f->pair_count; ++i) EXPECT_LE(some.f->pairs[i].second, 'U');
    EXPECT_EQ(Bitfont_Kerning(some.f, 'T', 'A'), Bitfont_Kerning(all.f, 'T', 'A'));
}

TEST_F(WinFonts, Class7LoadsTheWholeSetAndItsDescriptors) {
    // Both set pointers have to be in place before Load_Bit_Fonts, which renders the class-7 fonts
    // from them.
    KVL_TEXT_FONT_SET = Text_Win_Font_Set_Template();
    KVL_TABLE_FONT_SET = Table_Win_Font_Set_Template();
    ASSERT_EQ(Load_Bit_Fonts(), 1);
    for (int i = 0; i < 11; ++i) ASSERT_NE(KVL_FONT_TABLE[i], nullptr) << i;
    EXPECT_EQ(KVL_FONT_TABLE[11], KVL_FONT_HUGE);
    EXPECT_NE(KVL_FONT_TINY, KVL_FONT_MONO_TINY);
    EXPECT_LT(KVL_FONT_SMALL->height, KVL_FONT_NORMAL->height);
    EXPECT_LT(KVL_FONT_NORMAL->height, KVL_FONT_BIG->height);
    // The text face's pairs come from its metrics file; fixed pitch has none.
    EXPECT_LT(Bitfont_Kerning(KVL_FONT_NORMAL, 'A', 'V'), 0);
    EXPECT_EQ(KVL_FONT_MONO_NORMAL_M->pair_count, 0);
    EXPECT_EQ(KVL_EXPORT_FONT_DESCRIPTORS[5].set, KVL_TEXT_FONT_SET);
    EXPECT_DOUBLE_EQ(KVL_EXPORT_FONT_DESCRIPTORS[5].request.weight_factor, 1.5);
    EXPECT_EQ(KVL_EXPORT_FONT_DESCRIPTORS[9].set, KVL_TABLE_FONT_SET);
    EXPECT_DOUBLE_EQ(KVL_EXPORT_FONT_DESCRIPTORS[0].request.height_factor, 0.75);
    // Export mapping of a rendered font: the set's faces at its sizes.
    KVL_EXPORT_FONT e;
    ASSERT_EQ(Get_Export_Font_Mapping(KVL_FONT_BIG, &e), 1);
    EXPECT_STREQ(e.names[0], "Arial");
    EXPECT_STREQ(e.names[2], "trov");
    EXPECT_NEAR(e.sizes[0], 10.0, 0.001); // 1.25 x 8 points
    int face = -1;
    // Map_Export_Char returns the character in the target face and writes the face index through
    // the pointer. Starting face at -1 proves that it was written.
    EXPECT_EQ(Map_Export_Char(&e, 0x84, &face), 228); // ä of code page 850
    EXPECT_EQ(face, 0);
    EXPECT_EQ(Map_Export_Char(&e, 0x8F, &face), 'A'); // the I-beam sign
    EXPECT_EQ(face, 2);
    // A failing face ends the run.
    Free_Bit_Fonts();
    Set_Face_Map_File("/nonexistent/FACEMAP.TXT");
    // Load_Bit_Fonts ends the process, so it runs in a child. A death test matches only what the
    // child writes to stderr; dup2 therefore sends stdout there, and the message is found on
    // either stream.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            Load_Bit_Fonts();
        },
        ::testing::ExitedWithCode(2), "Loading Small BitFont failed");
}

// Capital umlauts reach above the faces' own ascenders: the rendered
// fonts' lines hold them, for the text and the table faces at the sizes of
// every resolution; the export mapping names the same characters.
TEST_F(WinFonts, GermanLettersStandInsideTheLine) {
    // Two sets at six height factors make twelve renderings. The smallest, 0.36, is where rounding
    // of the line height weighs most. An empty string from german_letters_fault means that no
    // letter failed.
    for (const KVL_WIN_FONT_SET* set : {Text_Win_Font_Set_Template(), Table_Win_Font_Set_Template()})
        for (double h : {0.6 * 0.6, 0.75 * 0.6, 0.6, 1.0, 1.25, 1.4 * 1.2}) {
            KVL_FONT_REQUEST req{h, 1.0, 1.0};
            Owned f(Render_Windows_Font_Set(set, &req));
            ASSERT_NE(f.f, nullptr);
            EXPECT_EQ(german_letters_fault(f.f), "") << set->faces[0]->name << " x " << h;
        }
    KVL_FONT_REQUEST req{1.0, 1.0, 1.0};
    Owned f(Render_Windows_Font_Set(Default_Win_Font_Set(), &req));
    ASSERT_NE(f.f, nullptr);
    KVL_EXPORT_FONT e;
    // The mapping is cached between calls, so it is dropped first to make sure the answer belongs
    // to this font.
    Forget_Export_Font_Mapping();
    ASSERT_EQ(Get_Export_Font_Mapping(f.f, &e), 1);
    // The order must match kGermanLetters entry by entry, as the loop compares them by index.
    const int windows_1252[] = {0xC4, 0xD6, 0xDC, 0xE4, 0xF6, 0xFC, 0xDF};
    for (std::size_t i = 0; i < std::size(kGermanLetters); ++i) {
        int face = -1;
        EXPECT_EQ(Map_Export_Char(&e, kGermanLetters[i].code, &face), windows_1252[i]) << kGermanLetters[i].name;
        EXPECT_EQ(face, 0) << kGermanLetters[i].name;
    }
}

TEST_F(WinFonts, ExportMappingOfBffFontsAndItsCache) {
    // Replaces the class chosen in SetUp, so that the fonts are loaded and not rendered from a
    // Windows set.
    use(300, 3);
    Load_Bit_Fonts();
    KVL_EXPORT_FONT e;
    ASSERT_EQ(Get_Export_Font_Mapping(KVL_FONT_NORMAL, &e), 1);
    EXPECT_STREQ(e.names[0], "Arial");
    EXPECT_STREQ(e.names[1], "Symbol");
    EXPECT_STREQ(e.names[2], "trov");
    const unsigned char* h = KVL_FONT_NORMAL->header;
    // The expected size is the difference of two little-endian 16-bit header values, turned from
    // pixels at 300 dpi into points: 40 pixels would give 9.6.
    double size = 72.0 / 300 * (int16_t(h[40] | h[41] << 8) - int16_t(h[44] | h[45] << 8));
    EXPECT_DOUBLE_EQ(e.sizes[0], size);
    EXPECT_EQ(e.first, 0);
    EXPECT_EQ(e.last, 255);
    // Asked again for the same font the cache answers, even when the
    // resolution changed meanwhile; after forgetting it does not.
    Set_Device_Resolution(180, 180);
    KVL_EXPORT_FONT again;
    Get_Export_Font_Mapping(KVL_FONT_NORMAL, &again);
    EXPECT_DOUBLE_EQ(again.sizes[0], size);
    Forget_Export_Font_Mapping();
    Get_Export_Font_Mapping(KVL_FONT_NORMAL, &again);
    EXPECT_NE(again.sizes[0], size);
    EXPECT_EQ(Get_Export_Font_Mapping(nullptr, &again), 0);
    // Without a font the call returns 0 but still fills the mapping with empty names and size 12.
    // The next checks show that a null mapping passes the character through and sets the face to
    // 0.
    EXPECT_EQ(again.sizes[2], 12);
    EXPECT_STREQ(again.names[0], "");
    EXPECT_EQ(Get_Export_Font_Mapping(KVL_FONT_NORMAL, nullptr), 0);
    int face = 7;
    EXPECT_EQ(Map_Export_Char(nullptr, 'x', &face), 'x');
    EXPECT_EQ(face, 0);
}

// The second argument asks for bold and the third for italic. Symbol yields the same file with
// both set, while the last name ends at NimbusSans and keeps its italic.
TEST_F(WinFonts, FaceMapLookup) {
    std::string map = data_dir() + "/FONTS/";
    EXPECT_EQ(std::string(Face_Map_Lookup("arial", 0, 0)), map + "NimbusSans-Regular.otf");
    EXPECT_EQ(std::string(Face_Map_Lookup("Lucida Console", 1, 0)), map + "NimbusMonoPS-Bold.otf");
    EXPECT_EQ(std::string(Face_Map_Lookup("Symbol", 1, 1)), map + "StandardSymbolsPS.otf");
    EXPECT_EQ(std::string(Face_Map_Lookup("trov", 0, 0)), map + "trov.pfa");
    EXPECT_EQ(std::string(Face_Map_Lookup("Unbekannt", 0, 1)), map + "NimbusSans-Italic.otf");
}

// A suite name of its own lets the image comparison be selected or left out with a gtest filter,
// while the set-up stays shared.
class WinFontGolden : public WinFonts {};

TEST_F(WinFontGolden, Class7ListingAt300Dpi) {
    KVL_TEXT_FONT_SET = Text_Win_Font_Set_Template();
    KVL_TABLE_FONT_SET = Table_Win_Font_Set_Template();
    Load_Bit_Fonts();
    PageRaster page(760, 130);
    KVL_RASTER* r = page.r;
    ASSERT_NE(r, nullptr);
    // A hex escape in a literal takes every hex digit that follows, so the string is split where
    // the next letter is one: \xCE followed by B would otherwise be read as a single number.
    std::string lines[] = {
        "\xCE" "BSt\x81tzweite\xCEr l = 6,50 m  \xCE(\xCE\\" "Ed\xCE) \xE0 \xE5 \xF8 \x8F\x90\x93",
        "Gr\x94\xE1" "e \x8E\x99\x9A \xCE(\xCE_Tr\x84ger\xCE) \xCEnmono 12,5\xCEr",
    };
    int y = 6;
    for (const std::string& s : lines) {
        KVL_TEXT_CONTEXT c;
        // The context is set up before the raster is connected, because Init_Text_Context clears
        // the whole structure, callbacks included. A new context per line also keeps escapes of
        // the first line out of the second.
        Init_Text_Context(&c, nullptr, KVL_FONT_NORMAL, KVL_FONT_SMALL, 0, 0, nullptr);
        connect_raster(&c, r);
        // The baseline is taken from the big font, the tallest used in these lines, so that its
        // text does not rise above the line's top.
        Text_Draw_Run(8, y + KVL_FONT_BIG->baseline, 0, y, 759, y + 50, s.data(), int(s.size()), &c);
        y += KVL_FONT_BIG->height + 8;
    }
    TempDir dir{"kvlwin"};
    std::string golden = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/text_class7_300.png";
    // With TROV_UPDATE_GOLDEN set to 1 the reference image is rewritten and nothing is compared,
    // so look at the new picture before keeping it.
    if (const char* u = std::getenv("TROV_UPDATE_GOLDEN"); u && *u == '1') {
        ASSERT_EQ(raster_to_png(r, golden), 0);
    } else {
        ASSERT_EQ(raster_to_png(r, dir / "got.png"), 0);
        EXPECT_TRUE(png_equals_golden(dir / "got.png", golden));
    }
}

} // namespace
