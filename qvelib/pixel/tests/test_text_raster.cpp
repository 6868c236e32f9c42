// Raster text of the pixel layer: font selection and fall-back, the built-in
// fonts, drawing in four directions, measuring and box placement.
#include "px_test_util.h"
#include "qvefont.h"
#include "test_bff_util.h"

#include "plat/env.h"

#include <cstring>

namespace {

class Text : public PxTest {
public:
    void SetUp() override {
        PxTest::SetUp();
        plat_env_unset("DATA");
        pxSetFontDirectory(nullptr);
        ASSERT_EQ(pxSFnt(0), 0);
    }
    // The pixels a fixed-cell glyph should set with its cell at (x0, y0).
    static Points glyph_points(const unsigned char* glyphs, int h, int code, int x0, int y0) {
        Points p;
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < 8; ++c)
                if (glyphs[code * h + r] & (0x80 >> c)) p.insert({x0 + c, y0 + r});
        return p;
    }
};

TEST_F(Text, BuiltInFontsHaveTheSymbolsAndLetters) {
    struct Font {
        const unsigned char* g;
        int h;
    } fonts[] = {{PX_BUILTIN_FONT0, 12}, {PX_BUILTIN_FONT1, 16}, {PX_BUILTIN_FONT2, 9}};
    for (const Font& f : fonts) {
        auto count = [&](int code) {
            int n = 0;
            for (int r = 0; r < f.h; ++r) n += __builtin_popcount(f.g[code * f.h + r]);
            return n;
        };
        EXPECT_EQ(count(' '), 0) << f.h;
        for (int code : {int('A'), int('g'), int('0'), 0x81, 0x84, 0xE1, 0x18, 0x19, 0x1A, 0x01, 0xC4})
            EXPECT_GT(count(code), 2) << f.h << " code " << code;
        EXPECT_GT(count(0xDB), f.h * 5) << f.h; // the full block
        EXPECT_NE(std::memcmp(f.g + 'A' * f.h, f.g + 0x8E * f.h, f.h), 0); // A and Ä differ
    }
}

TEST_F(Text, DrawsFixedCellGlyphsAtTheBaseline) {
    ASSERT_EQ(pxText(20, 40, "Ab", 2), 0);
    Points want = glyph_points(PX_BUILTIN_FONT0, 12, 'A', 20, 32);
    Points b = glyph_points(PX_BUILTIN_FONT0, 12, 'b', 28, 32);
    want.insert(b.begin(), b.end());
    EXPECT_EQ(points(kWhite, 0, 0, 100, 100), want);

    // 0x84 and -124 are the same glyph.
    clear(0);
    ASSERT_EQ(pxChar(50, 60, 0x84), 0);
    Points a = points(kWhite, 0, 0, 120, 120);
    clear(0);
    ASSERT_EQ(pxChar(50, 60, -124), 0);
    EXPECT_EQ(points(kWhite, 0, 0, 120, 120), a);
    EXPECT_EQ(a, glyph_points(PX_BUILTIN_FONT0, 12, 0x84, 50, 52));

    // Font 1 advances by 9.
    clear(0);
    ASSERT_EQ(pxSFnt(1), 0);
    ASSERT_EQ(pxText(0, 20, "MM", 2), 0);
    Points m = glyph_points(PX_BUILTIN_FONT1, 16, 'M', 0, 9);
    Points m2 = glyph_points(PX_BUILTIN_FONT1, 16, 'M', 9, 9);
    m.insert(m2.begin(), m2.end());
    EXPECT_EQ(points(kWhite, 0, 0, 100, 100), m);
}

// A viewport edge may cut through a glyph's byte at any column: the pixels
// of the glyphs inside are set, none outside, with both operations that
// set pixels (exclusive-or drawn twice leaves nothing).
TEST_F(Text, GlyphsCutByTheViewportKeepTheirPixelsInside) {
    Points glyphs = glyph_points(PX_BUILTIN_FONT0, 12, 'A', 20, 32);
    for (auto [code, x] : {std::pair{'b', 28}, std::pair{char(0xDB), 36}}) {
        Points g = glyph_points(PX_BUILTIN_FONT0, 12, (unsigned char)code, x, 32);
        glyphs.insert(g.begin(), g.end());
    }
    for (int cut = 0; cut < 8; ++cut) {
        for (int op : {0, 3}) {
            SCOPED_TRACE(testing::Message() << "cut " << cut << " operation " << op);
            // Left edge in the first glyph, right edge in the block, top
            // and bottom edges through the rows.
            const int x0 = 20 + cut, x1 = 36 + cut, y0 = 33 + cut / 2, y1 = 41 - cut / 3;
            clear(0);
            ASSERT_EQ(pxView(x0, y0, x1, y1), 0);
            ASSERT_EQ(pxSBop(op), 0);
            ASSERT_EQ(pxText(20, 40, "Ab\xdb", 3), 0);
            Points want;
            for (auto [x, y] : glyphs)
                if (x >= x0 && x <= x1 && y >= y0 && y <= y1) want.insert({x, y});
            EXPECT_EQ(points(kWhite, 0, 0, 100, 100), want);
            EXPECT_EQ(points(0, 0, 0, 100, 100).size(), 101u * 101u - want.size());
            if (op == 3) {
                ASSERT_EQ(pxText(20, 40, "Ab\xdb", 3), 0);
                EXPECT_EQ(points(0, 0, 0, 100, 100).size(), 101u * 101u);
            }
            ASSERT_EQ(pxSBop(0), 0);
            ASSERT_EQ(pxView(0, 0, PXScreen.width - 1, PXScreen.height - 1), 0);
        }
    }
}

TEST_F(Text, TurnedTextMapsEveryPixel) {
    ASSERT_EQ(pxText(100, 100, "Fg", 2), 0);
    Points flat = points(kWhite, 0, 0, 200, 200);
    struct Case {
        int flags;
        int (*mx)(int, int);
        int (*my)(int, int);
    };
    const Case cases[] = {
        {0x100, [](int, int y) { return 100 + (y - 100); }, [](int x, int) { return 100 - (x - 100); }},
        {0x200, [](int x, int) { return 200 - x; }, [](int, int y) { return 200 - y; }},
        {0x400, [](int, int y) { return 100 - (y - 100); }, [](int x, int) { return 100 + (x - 100); }},
    };
    for (const Case& c : cases) {
        clear(0);
        ASSERT_EQ(pxRTxt(100, 100, "Fg", 2, c.flags), 0);
        Points want;
        for (auto [x, y] : flat) want.insert({c.mx(x, y), c.my(x, y)});
        EXPECT_EQ(points(kWhite, 0, 0, 200, 200), want) << c.flags;
    }
}

TEST_F(Text, MeasuresFixedCellTexts) {
    struct Case {
        int font, len, end_x, left, right, top, bottom;
    };
    const Case cases[] = {{0, 5, 40, 0, 39, -8, 3}, {1, 5, 45, 0, 43, -11, 4}, {2, 3, 21, 0, 20, -6, 2}};
    for (const Case& c : cases) {
        ASSERT_EQ(pxSFnt(c.font), 0);
        int ex = -1, ey = -1, xs[4], ys[4];
        ASSERT_EQ(pxQTxX("Hallo", c.len, &ex, &ey, xs, ys), 0);
        EXPECT_EQ(ex, c.end_x) << c.font;
        EXPECT_EQ(ey, 0);
        EXPECT_EQ(xs[0], c.left) << c.font;
        EXPECT_EQ(xs[1], c.right) << c.font;
        EXPECT_EQ(xs[2], c.right);
        EXPECT_EQ(xs[3], c.left);
        EXPECT_EQ(ys[0], c.bottom) << c.font;
        EXPECT_EQ(ys[1], c.bottom);
        EXPECT_EQ(ys[2], c.top) << c.font;
        EXPECT_EQ(ys[3], c.top);
    }
    int ex = 9, ey = 9, xs[4] = {9, 9, 9, 9}, ys[4] = {9, 9, 9, 9};
    ASSERT_EQ(pxQTxX("x", 0, &ex, &ey, xs, ys), 0);
    EXPECT_EQ(ex, 0);
    EXPECT_EQ(xs[2], 0);
}

TEST_F(Text, PlacesTextsInBoxes) {
    // Font 0, "Hallo": box x 0..39, y -8..3 around the pen.
    struct Case {
        int flags, pen_x, pen_y;
    };
    const Case cases[] = {
        {0, 100, 50},                          // pen at (x0, y0)
        {0x40 | 1 | 0x80 | 8, 100, 58},        // top left
        {0x40 | 4 | 0x80 | 0x20, 160, 96},     // bottom right: right 199, bottom 99
        {0x40 | 0x80, (100 + 199 - 39) / 2, (50 + 99 - 3 + 8) / 2}, // centred
        {0x40 | 1, 100, 50},
        {0x80 | 0x20, 100, 96},
    };
    for (const Case& c : cases) {
        int x, y, ex, ey, xs[4], ys[4];
        ASSERT_EQ(pxBTxX(100, 50, 199, 99, "Hallo", 5, c.flags, &x, &y, &ex, &ey, xs, ys), 0);
        EXPECT_EQ(x, c.pen_x) << c.flags;
        EXPECT_EQ(y, c.pen_y) << c.flags;
        EXPECT_EQ(ex, x + 40);
        EXPECT_EQ(xs[3], x);
        EXPECT_EQ(ys[3], y - 8);
    }
    // Bottom right: the drawn text touches the box's right and bottom edges
    // only where the glyphs reach the cell's edge; it never leaves the box.
    ASSERT_EQ(pxBTxt(100, 50, 199, 99, "Hallo", 5, 0x40 | 4 | 0x80 | 0x20), 0);
    Points drawn = points(kWhite, 0, 0, 300, 200);
    ASSERT_FALSE(drawn.empty());
    for (auto [px, py] : drawn) {
        EXPECT_GE(px, 160);
        EXPECT_LE(px, 199);
        EXPECT_GE(py, 88);
        EXPECT_LE(py, 99);
    }
    // A quarter-turned text in the top-left corner: its box turned.
    int x, y, ex, ey, xs[4], ys[4];
    ASSERT_EQ(pxBTxX(100, 50, 199, 199, "Hallo", 5, 0x100 | 0x40 | 1 | 0x80 | 8, &x, &y, &ex, &ey, xs, ys), 0);
    EXPECT_EQ(xs[0], 100); // left edge: -8 turned
    EXPECT_EQ(ys[2], 50);  // top: -39 turned
    EXPECT_EQ(ex, x);
    EXPECT_EQ(ey, y - 40);

    EXPECT_EQ(pxBTxt(100, 50, 99, 99, "Hallo", 5, 0), -1);
    EXPECT_EQ(pxBTxt(100, 50, 199, 49, "Hallo", 5, 0), -1);
    EXPECT_EQ(pxBTxt(100, 50, 199, 99, "Hallo", -1, 0), -1);
    EXPECT_EQ(pxBTxt(100, 50, 199, 99, "Hallo", 0, 0), 0);
}

TEST_F(Text, ScreenFontsLoadFallBackAndAreNotRetried) {
    TempDir dir;
    EXPECT_EQ(pxSetFontDirectory((dir / "fehlt").c_str()), -1);
    ASSERT_EQ(pxSetFontDirectory(dir.path().c_str()), 0);
    EXPECT_EQ(pxSetFontDirectory((dir / "fehlt").c_str()), -1); // old one kept

    EXPECT_EQ(pxSFnt(3), -1);
    // Font 3: missing file, then the file appears: not looked for again.
    ASSERT_EQ(pxSFnt(1), 0);
    EXPECT_EQ(pxSFnt(0x1003), -1);
    int id = 0;
    pxQFID(&id);
    EXPECT_EQ(id, 1); // unchanged
    small_font().write(dir / "FONT3.BFF");
    EXPECT_EQ(pxSFnt(0x1003), -1);

    // Font 4: a good file is loaded and drawn through the bitmap-font module.
    BffBuilder b = small_font();
    b.width = 6;
    b.write(dir / "FONT4.BFF");
    ASSERT_EQ(pxSFnt(0x1004), 0);
    pxQFID(&id);
    EXPECT_EQ(id, 0x1004);
    int xo, yo, w, h, sp;
    ASSERT_EQ(pxQFnt(&xo, &yo, &w, &h, &sp), 0);
    EXPECT_EQ(yo, 8);
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, 10);
    EXPECT_EQ(sp, 0);
    ASSERT_EQ(pxText(10, 30, "AC", 2), 0);
    Points want;
    for (int y = 23; y <= 29; ++y) {
        for (int x = 10; x <= 14; ++x) want.insert({x, y});
        for (int x = 14; x <= 16; ++x) want.insert({x, y}); // C kerned by -2
    }
    EXPECT_EQ(points(kWhite, 0, 0, 60, 60), want);
    int ex, ey, xs[4], ys[4];
    ASSERT_EQ(pxQTxX("AC", 2, &ex, &ey, xs, ys), 0);
    EXPECT_EQ(ex, 8);
    EXPECT_EQ(xs[1], 6);
    EXPECT_EQ(ys[2], -8);
    EXPECT_EQ(ys[0], 1);

    // Font 2: a damaged file falls back to built-in font 2.
    BffBuilder d = small_font();
    d.glyphs[1].offset = 1000;
    d.write(dir / "FONT2.BFF");
    ASSERT_EQ(pxSFnt(0x1002), 0);
    pxQFID(&id);
    EXPECT_EQ(id, 2);
    ASSERT_EQ(pxQFnt(&xo, &yo, &w, &h, &sp), 0);
    EXPECT_EQ(h, 9);
}

TEST_F(Text, WithoutDataNumberedFontsFallBack) {
    // Font 1 is not used by the other test's directory.
    ASSERT_EQ(pxSFnt(0x1001), 0);
    int id = 0;
    pxQFID(&id);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(pxSFnt(0x1008), -1);
    EXPECT_EQ(pxSFnt(-1), -1);
}

TEST_F(Text, DefaultDirectoryComesFromData) {
    TempDir dir;
    std::filesystem::create_directories(dir / "SCREEN");
    small_font().write(dir / "SCREEN/FONT6.BFF");
    ASSERT_EQ(plat_env_set("DATA", dir.path().c_str()), 0);
    EXPECT_EQ(pxSFnt(0x1006), 0);
    int id = 0;
    pxQFID(&id);
    EXPECT_EQ(id, 0x1006);
    plat_env_unset("DATA");
}

TEST_F(Text, GraphicsModeStartsWithFontZero) {
    ASSERT_EQ(pxSFnt(2), 0);
    ASSERT_EQ(pxGmd(8), 0);
    int id = -1, h = 0;
    pxQFID(&id);
    pxQFnt(nullptr, nullptr, nullptr, &h, nullptr);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(h, 12);
}

TEST_F(Text, CallerFont) {
    // Two-pixel-wide glyphs, 3 rows; code 'x' a diagonal.
    static unsigned char glyphs[256 * 3];
    glyphs['x' * 3 + 0] = 0x80;
    glyphs['x' * 3 + 1] = 0x40;
    glyphs['x' * 3 + 2] = 0x80;
    EXPECT_EQ(pxSUFn(nullptr, 0, 2, 2, 3, 1), -1);
    ASSERT_EQ(pxSUFn(glyphs, 0, 2, 2, 3, 1), 0);
    int id = 0, sp = 0;
    pxQFID(&id);
    EXPECT_EQ(id, -1);
    pxQFnt(nullptr, nullptr, nullptr, nullptr, &sp);
    EXPECT_EQ(sp, 1);
    ASSERT_EQ(pxText(10, 10, "xx", 2), 0);
    EXPECT_EQ(points(kWhite, 0, 0, 40, 40),
              (Points{{10, 8}, {11, 9}, {10, 10}, {13, 8}, {14, 9}, {13, 10}}));
    const int16_t* m = nullptr;
    EXPECT_EQ(pxQUFn(&m), glyphs);
    EXPECT_EQ(m[0], -1);
    EXPECT_EQ(m[5], 3);
}

} // namespace
