// The raster-font stack, its metric cache and published globals, the nearest
// built-in font, and the turning and mirroring of glyph rasters.
#include "qvefont.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "plat/env.h"

namespace {

class FontStack : public ::testing::Test {
protected:
    void SetUp() override {
        // No screen-font files: numbered fonts fall back or fail.
        plat_env_unset("DATA");
        pxSetFontDirectory(nullptr);
        Init_RFont();
    }
    static int current_id() {
        int id = -5;
        pxQFID(&id);
        return id;
    }
};

TEST_F(FontStack, TwentyPopsOverflowAndUnderflow) {
    EXPECT_EQ(Push_RFont(), 1); // nothing saved yet
    for (int i = 0; i < 19; ++i) ASSERT_EQ(Pop_RFont(i % 2 ? 1 : 2), 0) << i;
    EXPECT_EQ(current_id(), 2); // the 19th selected font 2
    testing::internal::CaptureStdout();
    EXPECT_EQ(Pop_RFont(1), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Pop_RFont: RasterFont Stack Overflow\n");
    EXPECT_EQ(current_id(), 2);
    EXPECT_EQ(RFONT_HEIGHT, 9);
    for (int i = 0; i < 19; ++i) ASSERT_EQ(Push_RFont(), 0) << i;
    EXPECT_EQ(current_id(), 0);
    EXPECT_EQ(RFONT_HEIGHT, 12);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Push_RFont(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Push_RFont: RasterFont Stack Underflow\n");
}

TEST_F(FontStack, PublishesMetricsOfEachBuiltInFont) {
    struct Case {
        unsigned font;
        int x0, y0, w, h, space;
    };
    const Case cases[] = {{0, 0, 8, 8, 12, 0}, {1, 0, 11, 8, 16, 1}, {2, 0, 6, 7, 9, 0},
                          // numbered fonts 0..2 without files: the built-in ones
                          {0x1001, 0, 11, 8, 16, 1}, {0x1000, 0, 8, 8, 12, 0}};
    for (const Case& c : cases) {
        ASSERT_EQ(Pop_RFont(c.font), 0);
        EXPECT_EQ(RFONT_X0, c.x0) << c.font;
        EXPECT_EQ(RFONT_Y0, c.y0) << c.font;
        EXPECT_EQ(RFONT_WIDTH, c.w) << c.font;
        EXPECT_EQ(RFONT_HEIGHT, c.h) << c.font;
        EXPECT_EQ(RFONT_SPACE, c.space) << c.font;
        ASSERT_EQ(Push_RFont(), 0);
    }
}

TEST_F(FontStack, SetReplacesTheTopOnly) {
    ASSERT_EQ(Pop_RFont(1), 0);
    ASSERT_EQ(Pop_RFont(2), 0);
    ASSERT_EQ(Set_RFont(0), 0);
    EXPECT_EQ(current_id(), 0);
    ASSERT_EQ(Push_RFont(), 0);
    EXPECT_EQ(current_id(), 1);
    EXPECT_EQ(RFONT_HEIGHT, 16);
}

// A screen font that cannot be had leaves whatever font was current; its
// metrics must not be remembered under the requested number.
TEST_F(FontStack, FailedSelectionIsNotCached) {
    ASSERT_EQ(Pop_RFont(3), 0); // font 3 has no file: font 0 stays
    EXPECT_EQ(RFONT_HEIGHT, 12);
    ASSERT_EQ(Pop_RFont(1), 0);
    ASSERT_EQ(Pop_RFont(0x1003), 0); // same font, same slot as 3
    EXPECT_EQ(current_id(), 1);
    EXPECT_EQ(RFONT_HEIGHT, 16); // the font really current, not font 0's
    EXPECT_EQ(RFONT_SPACE, 1);
}

TEST_F(FontStack, NearestBuiltInFont) {
    const std::pair<int, int> cases[] = {{40, 1}, {15, 1}, {14, 0}, {11, 0}, {10, 2}, {1, 2}};
    for (auto [wanted, font] : cases) {
        int h = -1, adv = -1;
        EXPECT_EQ(Nearest_RFont(wanted, &h, &adv), font) << wanted;
        EXPECT_EQ(current_id(), font) << wanted;
        int want_h[] = {12, 16, 9}, want_adv[] = {8, 9, 7};
        EXPECT_EQ(h, want_h[font]);
        EXPECT_EQ(adv, want_adv[font]);
    }
    EXPECT_EQ(Nearest_RFont(12, nullptr, nullptr), 0);
}

std::vector<std::vector<int>> pixels(const GLYPH_RASTER& r) {
    std::vector<std::vector<int>> p(r.y1 - r.y0 + 1, std::vector<int>(r.x1 - r.x0 + 1));
    for (size_t y = 0; y < p.size(); ++y)
        for (size_t x = 0; x < p[y].size(); ++x)
            p[y][x] = (r.bits[y * r.bytes_per_row + (x >> 3)] >> (7 - (x & 7))) & 1;
    return p;
}

TEST(GlyphRaster, TurnsAndMirrors) {
    // 9 x 4 raster; row r has its first r + 1 pixels set and pixel 8 in row 0.
    unsigned char bits[8] = {0xFF, 0x80, 0xC0, 0x00, 0xE0, 0x00, 0xF0, 0x00};
    bits[0] = 0x80;
    GLYPH_RASTER in{bits, 10, 20, 18, 23, 19, 24, 2};
    GLYPH_RASTER out;
    auto src = pixels(in);

    // Mirrored top to bottom: rows 3, 2, 1, 0.
    Rotate_Glyph_Raster(10, 24, &in, nullptr, &out, 0x2000);
    auto m = pixels(out);
    for (int r = 0; r < 4; ++r) EXPECT_EQ(m[r], src[3 - r]) << r;
    EXPECT_EQ(out.bytes_per_row, 2);
    std::free(out.bits);

    // Mirrored left to right: the former last pixel comes first.
    Rotate_Glyph_Raster(10, 24, &in, nullptr, &out, 0x1000);
    m = pixels(out);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 9; ++c) EXPECT_EQ(m[r][c], src[r][8 - c]) << r << "," << c;
    EXPECT_EQ(out.bits[0] & 0x80, 0x80);
    std::free(out.bits);

    // Quarter turn about (10, 24): (x, y) -> (10 + y - 24, 24 - x + 10).
    unsigned char buf[64];
    Rotate_Glyph_Raster(10, 24, &in, buf, &out, 0x100);
    EXPECT_EQ(out.bits, buf);
    EXPECT_EQ(out.x0, 10 - 4);
    EXPECT_EQ(out.x1, 10 - 1);
    EXPECT_EQ(out.y0, 24 - 8);
    EXPECT_EQ(out.y1, 24);
    EXPECT_EQ(out.pen_x, 10);
    EXPECT_EQ(out.pen_y, 15);
    m = pixels(out);
    for (int y = in.y0; y <= in.y1; ++y)
        for (int x = in.x0; x <= in.x1; ++x) {
            int nx = 10 + (y - 24), ny = 24 - (x - 10);
            EXPECT_EQ(m[ny - out.y0][nx - out.x0], src[y - in.y0][x - in.x0]) << x << "," << y;
        }
    // Half and three-quarter turns as point mappings.
    for (int flags : {0x200, 0x400}) {
        Rotate_Glyph_Raster(10, 24, &in, buf, &out, flags);
        m = pixels(out);
        for (int y = in.y0; y <= in.y1; ++y)
            for (int x = in.x0; x <= in.x1; ++x) {
                int nx = flags == 0x200 ? 20 - x : 10 - (y - 24);
                int ny = flags == 0x200 ? 48 - y : 24 + (x - 10);
                EXPECT_EQ(m[ny - out.y0][nx - out.x0], src[y - in.y0][x - in.x0]) << flags;
            }
    }
    // An empty box gives no raster.
    GLYPH_RASTER empty{bits, 5, 5, 4, 5, 5, 5, 1};
    Rotate_Glyph_Raster(0, 0, &empty, buf, &out, 0x100);
    EXPECT_EQ(out.bits, nullptr);
    EXPECT_EQ(out.bytes_per_row, 0);
}

} // namespace
