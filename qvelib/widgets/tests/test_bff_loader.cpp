// The bitmap-font module against hand-made font files: loading and the
// refusal of damaged files, mapping, kerning, extents, drawing, turning and
// alignment.
#include "qvefont.h"
#include "test_bff_util.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Drawn {
    std::vector<GLYPH_RASTER> glyphs;
    int stop_at = -1; // 1-based glyph that stops the drawing
};
int record(const GLYPH_RASTER* r, void* user) {
    auto* d = static_cast<Drawn*>(user);
    d->glyphs.push_back(*r);
    return int(d->glyphs.size()) == d->stop_at ? 1 : 0;
}

BITFONT* load(const TempDir& dir, const BffBuilder& b, const char* name = "F.BFF") {
    b.write(dir / name);
    return Bitfont_Load((dir / name).c_str());
}

TEST(BffLoader, ReadsHeaderTablesAndKerning) {
    TempDir dir;
    BITFONT* f = load(dir, small_font());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(int16_t(f->header[40] | f->header[41] << 8), 10);
    EXPECT_EQ(f->baseline, 8);
    EXPECT_EQ(f->glyph_count, 3);
    EXPECT_EQ(Bitfont_Kerning(f, 'A', 'C'), -2);
    EXPECT_EQ(Bitfont_Kerning(f, 'A', 'B'), -1);
    EXPECT_EQ(Bitfont_Kerning(f, 'B', 'A'), 0);
    EXPECT_EQ(Bitfont_Kerning(nullptr, 'A', 'B'), 0);
    unsigned char info[54];
    ASSERT_EQ(Bitfont_Get_Info(f, info), 0);
    EXPECT_EQ(info[40 - 32], 10); // height
    EXPECT_EQ(Bitfont_Free(f), 0);
    EXPECT_EQ(Bitfont_Free(nullptr), 4);
}

// Damaged files: each breaks one thing the loader must not trust.
TEST(BffLoader, RefusesDamagedFiles) {
    struct Case {
        const char* what;
        std::function<void(BffBuilder&)> damage;
        int error;
    };
    const Case cases[] = {
        {"signature without zero byte", [](BffBuilder& b) { b.zero_in_signature = false; }, 2},
        {"default below first", [](BffBuilder& b) { b.fallback = 'A' - 1; }, 2},
        {"default above last", [](BffBuilder& b) { b.fallback = 'D'; }, 2},
        {"first above last", [](BffBuilder& b) { b.first = 'D', b.fallback = 'D'; }, 2},
        {"glyph table too short", [](BffBuilder& b) { b.last = 'D'; }, 2},
        {"glyph rows beyond raster", [](BffBuilder& b) { b.glyphs[2].offset = 15; }, 2},
        {"negative glyph offset", [](BffBuilder& b) { b.glyphs[1].offset = -1; }, 2},
        {"bytes per row too small", [](BffBuilder& b) { b.glyphs[0].w = 9; }, 2},
        {"pair range beyond table", [](BffBuilder& b) { b.glyphs[0].pairs = 3; }, 2},
        {"negative first pair", [](BffBuilder& b) { b.glyphs[0].first_pair = -1; }, 2},
        {"raster block beyond file end", [](BffBuilder& b) { b.raster_size = 5000; }, 2},
        {"glyph count beyond file end", [](BffBuilder& b) { b.glyph_count = 300, b.last = 'A' + 200; }, 2},
        {"fixed cell rows beyond raster",
         [](BffBuilder& b) {
             b.fixed = true;
             b.cell = {0, 0, 1, 0, 0, 8, 8, 10, 8, 0};
             b.raster.assign(25, 0); // 3 glyphs need 30
         },
         2},
    };
    TempDir dir;
    for (const Case& c : cases) {
        BffBuilder b = small_font();
        c.damage(b);
        Bitfont_Clear_Error();
        EXPECT_EQ(load(dir, b), nullptr) << c.what;
        EXPECT_EQ(Bitfont_Get_Error(), c.error) << c.what;
    }
    // Unreadable: missing file, short header.
    Bitfont_Clear_Error();
    EXPECT_EQ(Bitfont_Load((dir / "NONE.BFF").c_str()), nullptr);
    EXPECT_EQ(Bitfont_Get_Error(), 6);
    std::vector<unsigned char> v = small_font().bytes();
    v.resize(40);
    FILE* fp = std::fopen((dir / "SHORT.BFF").c_str(), "wb");
    std::fwrite(v.data(), 1, v.size(), fp);
    std::fclose(fp);
    EXPECT_EQ(Bitfont_Load((dir / "SHORT.BFF").c_str()), nullptr);
    EXPECT_EQ(Bitfont_Get_Error(), 6);
}

TEST(BffLoader, CharacterMapsAndDefaultGlyph) {
    // 0x81 (u umlaut in code page 850) by the font's character set.
    EXPECT_EQ(Bitfont_Char_Map(1, 0)[0x81], 252);
    EXPECT_EQ(Bitfont_Char_Map(1, 2)[0x81], 128);
    EXPECT_EQ(Bitfont_Char_Map(1, 1)[0x81], 129);
    EXPECT_EQ(Bitfont_Char_Map(0, 1)[0xFC], 0x81);
    EXPECT_EQ(Bitfont_Char_Map(0, 1)[0x80], 128);    // listed: stays
    EXPECT_EQ(Bitfont_Char_Map(1, 0)[0xC4], 45);     // box drawing becomes '-'
    EXPECT_EQ(Bitfont_Char_Map(1, 2)[0xF0], 0);      // not in the compact set
    EXPECT_EQ(Bitfont_Char_Map(2, 0)[0x81], 0x81);   // mode 2: identity
    EXPECT_EQ(Bitfont_Set_Code_Mode(2), 4);
    EXPECT_EQ(Bitfont_Get_Code_Mode(), 1);

    // A 256-glyph font whose glyph k has its row at raster offset k: the
    // drawn glyph tells its code.
    BffBuilder b;
    b.first = 0, b.last = 255, b.fallback = 0;
    b.raster.assign(256, 0xFF);
    b.pairs.clear();
    for (int k = 0; k < 256; ++k) b.glyphs.push_back({k, 0, 1, 0, 0, 1, 1, 1, 1, 0});
    TempDir dir;
    for (auto [set, code] : {std::pair{0, 252}, std::pair{1, 129}, std::pair{2, 128}}) {
        b.charset = set;
        BITFONT* f = load(dir, b);
        ASSERT_NE(f, nullptr);
        Drawn d;
        ASSERT_EQ(Bitfont_Draw_String(f, 0, 0, "\x81", 1, record, &d), 0);
        ASSERT_EQ(d.glyphs.size(), 1u);
        EXPECT_EQ(d.glyphs[0].bits - f->raster, code) << "set " << set;
        Bitfont_Free(f);
    }
    // The code mode counts when a font is loaded: texts in Windows-1252
    // (0xFC is u umlaut there) reach glyph 129 of a code-page-850 font.
    b.charset = 1;
    ASSERT_EQ(Bitfont_Set_Code_Mode(0), 0);
    BITFONT* w = load(dir, b);
    ASSERT_EQ(Bitfont_Set_Code_Mode(1), 0);
    ASSERT_NE(w, nullptr);
    GLYPH_RASTER wr;
    ASSERT_EQ(Bitfont_Glyph_Box(w, 0, 0, 0xFC, &wr), 0);
    EXPECT_EQ(wr.bits - w->raster, 0x81);
    Bitfont_Free(w);

    // Outside first..last: the default glyph.
    BITFONT* f = load(dir, small_font());
    GLYPH_RASTER r;
    ASSERT_EQ(Bitfont_Glyph_Box(f, 0, 0, 'z', &r), 0);
    EXPECT_EQ(r.bits, f->raster); // glyph A
    Bitfont_Free(f);
}

TEST(BffLoader, DrawingPlacesGlyphsWithKerningAndStops) {
    TempDir dir;
    BITFONT* f = load(dir, small_font());
    ASSERT_NE(f, nullptr);
    Drawn d;
    ASSERT_EQ(Bitfont_Draw_String(f, 100, 50, "ACB", 3, record, &d), 0);
    ASSERT_EQ(d.glyphs.size(), 3u);
    // A at 100; C after advance 6 and kerning -2; B after C's 4.
    EXPECT_EQ(d.glyphs[0].x0, 100);
    EXPECT_EQ(d.glyphs[0].y0, 43);
    EXPECT_EQ(d.glyphs[0].y1, 49);
    EXPECT_EQ(d.glyphs[1].x0, 104);
    EXPECT_EQ(d.glyphs[2].x0, 108 + 1);
    BITFONT_BOX box;
    ASSERT_EQ(Bitfont_String_Extent(f, 100, 50, "ACB", 3, &box), 0);
    EXPECT_EQ(box.x0, 100);
    EXPECT_EQ(box.x1, 112);
    EXPECT_EQ(box.px, 113);
    EXPECT_EQ(box.y0, 42);
    EXPECT_EQ(box.y1, 51);
    ASSERT_EQ(Bitfont_String_Extent(f, 7, 9, "", 0, &box), 0);
    EXPECT_EQ(box.x0, 7);
    EXPECT_EQ(box.x1, 7);
    EXPECT_EQ(box.px, 7);
    EXPECT_EQ(box.y1 - box.y0 + 1, 10);

    // The callback stops the drawing at the third glyph of five.
    Drawn s;
    s.stop_at = 3;
    Bitfont_Clear_Error();
    EXPECT_EQ(Bitfont_Draw_String(f, 0, 20, "ABCAB", 5, record, &s), 5);
    EXPECT_EQ(s.glyphs.size(), 3u);
    EXPECT_EQ(Bitfont_Get_Error(), 5);

    // Extra spacing widens every advance.
    ASSERT_EQ(Bitfont_Set_Spacing(f, 2), 0);
    EXPECT_EQ(Bitfont_Get_Spacing(f), 2);
    Drawn w;
    Bitfont_Draw_String(f, 0, 20, "BB", 2, record, &w);
    EXPECT_EQ(w.glyphs[1].x0 - w.glyphs[0].x0, 7);
    EXPECT_EQ(Bitfont_Draw_String(nullptr, 0, 0, "A", 1, record, &w), 4);
    Bitfont_Free(f);
}

TEST(BffLoader, TurnedAndAlignedStrings) {
    TempDir dir;
    BITFONT* f = load(dir, small_font());
    ASSERT_NE(f, nullptr);
    // A quarter turn runs up the screen by the advances.
    Drawn q;
    ASSERT_EQ(Bitfont_Draw_String_Oriented(f, 50, 50, "BB", 2, 0x100, record, &q), 0);
    ASSERT_EQ(q.glyphs.size(), 2u);
    EXPECT_EQ(q.glyphs[0].pen_y, 45);
    EXPECT_EQ(q.glyphs[1].pen_y, 40);
    EXPECT_EQ(q.glyphs[0].pen_x, 50);
    // B's block (x 51..54, y 43..49) turned: x 43..49, y 46..49.
    EXPECT_EQ(q.glyphs[0].x0, 43);
    EXPECT_EQ(q.glyphs[0].x1, 49);
    EXPECT_EQ(q.glyphs[0].y0, 46);
    EXPECT_EQ(q.glyphs[0].y1, 49);

    // A box the size of the extent, centred: the extent lands on the box.
    BITFONT_BOX ext;
    Bitfont_String_Extent(f, 0, 0, "ACB", 3, &ext);
    int w = ext.x1 - ext.x0, h = ext.y1 - ext.y0;
    Drawn c;
    ASSERT_EQ(Bitfont_Draw_String_Aligned(f, 200, 100, 200 + w, 100 + h, "ACB", 3, 0xC0, record, &c), 0);
    EXPECT_EQ(c.glyphs.front().x0, 200);
    EXPECT_EQ(c.glyphs.front().y0, 101); // pen y 108, glyph A 7 rows above it
    BITFONT_BOX sb;
    ASSERT_EQ(Bitfont_String_Box(f, 200, 100, 200 + w, 100 + h, "ACB", 3, 0xC0, &sb), 0);
    EXPECT_EQ(sb.x0, 200);
    EXPECT_EQ(sb.x1, 200 + w);
    EXPECT_EQ(sb.y0, 100);
    EXPECT_EQ(sb.y1, 100 + h);

    Drawn none;
    EXPECT_EQ(Bitfont_Draw_String_Aligned(f, 10, 0, 5, 10, "A", 1, 0, record, &none), 2);
    EXPECT_TRUE(none.glyphs.empty());
    Bitfont_Free(f);
}

// A glyph much larger than the old fixed working buffer turns correctly.
TEST(BffLoader, LargeGlyphsTurnWhole) {
    BffBuilder b;
    b.first = b.last = b.fallback = 'A';
    b.height = 80, b.baseline = 70;
    b.glyphs = {{0, 0, 8, 0, 0, 70, 64, 80, 64, 0}};
    b.pairs.clear();
    b.raster.assign(8 * 80, 0xFF);
    TempDir dir;
    BITFONT* f = load(dir, b);
    ASSERT_NE(f, nullptr);
    struct Count {
        long bits = 0;
        int w = 0, h = 0;
    } n;
    auto count = [](const GLYPH_RASTER* r, void* u) {
        auto* c = static_cast<Count*>(u);
        c->w = r->x1 - r->x0 + 1, c->h = r->y1 - r->y0 + 1;
        for (int y = 0; y < c->h; ++y)
            for (int x = 0; x < c->w; ++x)
                c->bits += (r->bits[y * r->bytes_per_row + (x >> 3)] >> (7 - (x & 7))) & 1;
        return 0;
    };
    for (int flags : {0x100, 0x200, 0x400}) {
        n = Count{};
        ASSERT_EQ(Bitfont_Draw_String_Oriented(f, 300, 300, "A", 1, flags, count, &n), 0);
        EXPECT_EQ(n.bits, 64L * 80) << flags;
        EXPECT_EQ(n.w * n.h, 64 * 80) << flags;
    }
    Bitfont_Free(f);
}

TEST(BffLoader, RotateBoxPlacesTurnedBoxes) {
    BITFONT_BOX rel{0, 0, 0, -8, 19, 3, 20, 0};
    struct Case {
        int flags;
        BITFONT_BOX want;
    };
    const Case cases[] = {
        {0x40 | 1 | 0x80 | 8, {10, 28, 10, 20, 29, 31, 30, 28}},
        {0x40 | 4 | 0x80 | 0x20, {80, 46, 80, 38, 99, 49, 100, 46}},
        {0x100 | 0x40 | 1 | 0x80 | 8, {18, 39, 10, 20, 21, 39, 18, 19}},
        {0, {10, 20, 10, 12, 29, 23, 30, 20}},
    };
    for (const Case& c : cases) {
        BITFONT_BOX out;
        Bitfont_Rotate_Box(10, 20, 99, 49, c.flags, &rel, &out);
        EXPECT_EQ(out.ox, c.want.ox) << c.flags;
        EXPECT_EQ(out.oy, c.want.oy) << c.flags;
        EXPECT_EQ(out.x0, c.want.x0) << c.flags;
        EXPECT_EQ(out.y0, c.want.y0) << c.flags;
        EXPECT_EQ(out.x1, c.want.x1) << c.flags;
        EXPECT_EQ(out.y1, c.want.y1) << c.flags;
        EXPECT_EQ(out.px, c.want.px) << c.flags;
        EXPECT_EQ(out.py, c.want.py) << c.flags;
    }
}

} // namespace
