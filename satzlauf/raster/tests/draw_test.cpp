// Drawing primitives: lines, spans and patterns, packed bits, glyphs, masks,
// and the page-output gate, in 1 bit and in colour.
#include "raster_test_util.h"

#include <vector>

namespace {

using Points = std::set<std::pair<int, int>>;

// Each test draws on a small raster and reads the result back, either as a set of inked points,
// per pixel, or as raw row bytes where the bit layout matters. Most tests repeat the same drawing
// at several depths against one expected result, so the 1-bit and colour paths are held to the
// same pixels. Fill flags, the page-output switch and the user patterns are global, so a test sets
// what it depends on. GoogleTest builds a new fixture, and with it a new RunState, for each test.
class Draw : public ::testing::Test {
protected:
    RunState state;
};

TEST_F(Draw, LinesStopOneStepShortExceptVertical)
{
    // Points is the exact set, so an extra pixel fails as well as a missing one. From 0,0 to 10,0
    // the line has ten points and leaves out column 10, while the vertical 0,0 to 0,10 has eleven
    // and keeps its end. A line of no length counts as vertical and draws its one point.
    struct Case {
        int x1, y1, x2, y2;
        Points points;
    } cases[] = {
        {0, 0, 10, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}}},
        {0, 0, 4, 4, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {0, 0, 10, 3, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1}, {6, 2}, {7, 2}, {8, 2}, {9, 2}}},
        {0, 0, 1, 0, {{0, 0}}},
        {0, 0, 1, 1, {{0, 0}}},
        {0, 0, 0, 10, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7}, {0, 8}, {0, 9}, {0, 10}}},
        {2, 5, 2, 5, {{2, 5}}},
        {0, 4, 4, 0, {{0, 4}, {1, 3}, {2, 2}, {3, 1}}},
    };
    for (int depth : {1, 24, 32}) {
        for (const Case& c : cases) {
            RasterPtr r = white_raster(16, 12, depth);
            Raster_Draw_Line(c.x1, c.y1, c.x2, c.y2, r.get());
            EXPECT_EQ(ink_points(r.get()), c.points)
                << depth << ": " << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
        }
    }
}

TEST_F(Draw, ClippedLineStopsAtTheEdge)
{
    for (int depth : {1, 24}) {
        RasterPtr r = white_raster(16, 6, depth);
        // Columns -5 to 20 are cut to 0 to 15. The right end lies outside, so here the last column
        // of the raster is inked and no step is left out.
        Raster_Draw_Line(-5, 3, 20, 3, r.get());
        Points want;
        for (int x = 0; x < 16; ++x)
            want.insert({x, 3});
        EXPECT_EQ(ink_points(r.get()), want) << depth;
        if (depth == 1) {
            EXPECT_EQ(r->origin[4 * r->stride], 0); // the guard row stays clean
        }
    }
    // Outside altogether, or crossing the top and bottom.
    RasterPtr r = make_raster(16, 6);
    // The four lines pass left, right, above and below. Two of them begin at column 16 and row 6,
    // the first positions outside a 16 x 6 raster, to catch a bound that is one too large.
    Raster_Draw_Line(-10, 0, -1, 5, r.get());
    Raster_Draw_Line(16, 0, 20, 5, r.get());
    Raster_Draw_Line(0, -3, 5, -1, r.get());
    Raster_Draw_Line(0, 6, 5, 9, r.get());
    EXPECT_TRUE(ink_points(r.get()).empty());
    // Rows -4 to 10 are cut to 0 to 5, which makes six points.
    Raster_Draw_Line(3, -4, 3, 10, r.get());
    EXPECT_EQ(ink_points(r.get()).size(), 6u);
}

TEST_F(Draw, EraseRemovesExactlyWhatTheLineSet)
{
    for (int depth : {1, 32}) {
        RasterPtr r = white_raster(24, 10, depth);
        Raster_Set_Bg_Color(r.get(), 255, 255, 255);
        for (int y = 0; y < 10; ++y)
            Raster_Fill_Span(0, 23, y, 13, r.get()); // some background texture
        Points before = ink_points(r.get());
        Raster_Draw_Line(1, 8, 22, 2, r.get());
        Points drawn = ink_points(r.get());
        Raster_Erase_Line(1, 8, 22, 2, r.get());
        Points after = ink_points(r.get());
        // Points that the line added to the texture must be gone. Texture points under the line
        // are not checked here, because erasing may take them too.
        for (const auto& p : drawn)
            if (!before.count(p)) {
                EXPECT_FALSE(after.count(p)) << depth;
            }
        Points untouched;
        for (const auto& p : before)
            if (after.count(p))
                untouched.insert(p);
        // Equality with the surviving texture means that erasing added no ink of its own; it may
        // only remove.
        EXPECT_EQ(after, untouched);
        EXPECT_LT(after.size(), drawn.size());
    }
}

TEST_F(Draw, SolidSpanOrsItsBits)
{
    RasterPtr r = make_raster(32, 3);
    // Bits set beforehand on both sides of the span show that its edge bytes are merged and not
    // overwritten. Columns 3 to 7 add 0x1F to 0x80 and give 0x9F, columns 8 to 12 give 0xF8, and
    // the 0x01 in the third byte stays.
    r->origin[r->stride] = 0x80;
    r->origin[r->stride + 2] = 0x01;
    Raster_Fill_Span(3, 12, 1, -1, r.get());
    const unsigned char want[4] = {0x9F, 0xF8, 0x01, 0x00};
    EXPECT_EQ(std::memcmp(r->origin + r->stride, want, 4), 0);
    EXPECT_EQ(r->origin[0] | r->origin[2 * r->stride + 1], 0);
}

TEST_F(Draw, PatternZeroClearsUnlessTransparent)
{
    for (int depth : {1, 24, 32}) {
        for (int transparent : {0, 1}) {
            RasterPtr r = white_raster(40, 2, depth);
            Raster_Set_Fg_Color(r.get(), 0, 0, 0);
            if (depth != 1)
                Raster_Set_Bg_Color(r.get(), 0, 0, 200);
            // The row is inked first, since clearing would not show on a blank one.
            for (int x = 0; x < 40; ++x)
                Raster_Put_Pixel(x, 0, 1, r.get());
            KVL_FILL_TRANSPARENT = transparent;
            Raster_Fill_Span(5, 30, 0, 0, r.get());
            for (int x = 0; x < 40; ++x) {
                // Both ends belong to the span: columns 5 and 30 are cleared, 4 and 31 keep their
                // ink.
                bool inside = x >= 5 && x <= 30 && !transparent;
                if (depth == 1)
                    EXPECT_EQ(bit(r.get(), x, 0), !inside) << x;
                else
                    EXPECT_EQ(rgb(r.get(), x, 0), inside ? 0x0000C8u : 0u) << depth << " " << x;
            }
        }
    }
}

// Every pattern in every mode draws the same pixels in 1 bit and in colour,
// and the 1-bit result is the pattern byte placed by absolute column.
TEST_F(Draw, PatternsAgreeAcrossDepths)
{
    // The spans cover the ways a run can meet byte borders: whole bytes, two partial bytes, a
    // single pixel, one pixel on each side of a border, partial bytes around whole ones, and a run
    // inside one byte.
    const int spans[][2] = {{0, 63}, {3, 12}, {5, 5}, {7, 8}, {9, 50}, {1, 6}};
    for (int opaque : {0, 1}) {
        for (int transparent : {0, 1}) {
            KVL_FILL_OPAQUE = opaque;
            KVL_FILL_TRANSPARENT = transparent;
            for (int p = -1; p <= 64; ++p) {
                for (const auto& s : spans) {
                    RasterPtr m = make_raster(64, 14);
                    RasterPtr c = white_raster(64, 14, 32);
                    for (int y = 0; y < 14; ++y) {
                        // a known background: every third column inked
                        for (int x = 0; x < 64; x += 3) {
                            Raster_Put_Pixel(x, y, 1, m.get());
                            Raster_Put_Pixel(x, y, 1, c.get());
                        }
                        Raster_Fill_Span(s[0], s[1], y, p, m.get());
                        Raster_Fill_Span(s[0], s[1], y, p, c.get());
                    }
                    for (int y = 0; y < 14; ++y) {
                        unsigned char b = Get_Fill_Pattern_Row(p, y);
                        // In transparent mode a pattern row without ink is skipped altogether,
                        // even when the opaque flag is set.
                        bool painted = !(b == 0 && transparent);
                        // Pattern 0 clears whatever the opaque flag says; other patterns clear
                        // their blank columns only in opaque mode.
                        bool opq = p == 0 || opaque;
                        for (int x = 0; x < 64; ++x) {
                            bool old = x % 3 == 0;
                            bool in = x >= s[0] && x <= s[1] && painted;
                            // The bit is chosen by the raster column and not by the distance from
                            // the span's start, so a span from column 9 begins with bit 0x40.
                            // Adjoining spans therefore join without a seam.
                            bool pb = (b & (0x80 >> (x % 8))) != 0;
                            bool want = in ? (pb || (!opq && old)) : old;
                            ASSERT_EQ(bit(m.get(), x, y), want)
                                << "pattern " << p << " x " << x << " y " << y;
                            ASSERT_EQ(ink(c.get(), x, y), want)
                                << "pattern " << p << " x " << x << " y " << y;
                        }
                    }
                }
            }
        }
    }
}

TEST_F(Draw, PatternTable)
{
    EXPECT_EQ(Get_Fill_Pattern_Row(-3, 7), 0xFF);
    EXPECT_EQ(Get_Fill_Pattern_Row(0, 7), 0x00);
    EXPECT_EQ(Get_Fill_Pattern_Row(1, 5), 0x08);
    // Row 17 reads like row 5, twelve rows earlier.
    EXPECT_EQ(Get_Fill_Pattern_Row(1, 17), 0x08);
    EXPECT_EQ(Get_Fill_Pattern_Row(1, 11), 0x80);
    EXPECT_EQ(Get_Fill_Pattern_Row(33, 8), 0x20);
    EXPECT_EQ(Get_Fill_Pattern_Row(55, 3), 0xFF);
    EXPECT_EQ(Get_Fill_Pattern_Row(64, 1), 0xFF);
    EXPECT_EQ(Get_Fill_Pattern_Row(64, 0), 0x44);
    EXPECT_EQ(Get_Fill_Pattern_Row(76, 0), 0x00);
    // Numbers 65 to 75 read as blank until they are defined, and 67 and 75 are defined below.
    for (int p = 65; p <= 75; ++p)
        EXPECT_EQ(Get_Fill_Pattern_Row(p, 4), 0x00) << p;
    const unsigned char rows[] = {0x81, 0x42, 0x24};
    EXPECT_EQ(Define_Fill_Pattern(67, rows, 3), 1);
    // A pattern repeats after its own number of rows: with three rows, row 4 is row 1, 0x42.
    EXPECT_EQ(Get_Fill_Pattern_Row(67, 4), 0x42);
    // A definition without rows is accepted and reads as solid.
    EXPECT_EQ(Define_Fill_Pattern(75, nullptr, 0), 1);
    EXPECT_EQ(Get_Fill_Pattern_Row(75, 9), 0xFF);
    // Pattern 64 is built in and cannot be replaced, so the call returns 0.
    EXPECT_EQ(Define_Fill_Pattern(64, rows, 3), 0);
    const unsigned char zero[12] = {0};
    // Zero rows make both numbers read as blank again, as the loop above expects to find them.
    Define_Fill_Pattern(67, zero, 12);
    Define_Fill_Pattern(75, zero, 12);
}

TEST_F(Draw, ClippedSpan)
{
    RasterPtr r = make_raster(100, 4);
    Raster_Fill_Span_Clipped(-10, 1000, 1, -1, r.get());
    // Row 4 is the first below the raster and row -1 lies above it; the reversed span and the null
    // raster must also do nothing.
    Raster_Fill_Span_Clipped(-10, 1000, 4, -1, r.get());
    Raster_Fill_Span_Clipped(-10, 1000, -1, -1, r.get());
    Raster_Fill_Span_Clipped(50, 40, 2, -1, r.get());
    Raster_Fill_Span_Clipped(0, 5, 2, -1, nullptr);
    Points want;
    for (int x = 0; x < 100; ++x)
        want.insert({x, 1});
    EXPECT_EQ(ink_points(r.get()), want);
    // Byte 12 holds columns 96 to 103, of which 96 to 99 exist, hence 0xF0.
    EXPECT_EQ(r->origin[r->stride + 12], 0xF0); // not past the width
    EXPECT_EQ(r->origin[4 * r->stride], 0);
}

// Reference: source bit `offset + (x - x1)` of each row.
Points expected_bits(int x1, int y1, int x2, int y2, const unsigned char* bits, int bpr,
                     int offset)
{
    Points p;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            // The offset counts from the start of each row, and b runs on into later bytes: offset
            // 5 at the fourth pixel gives bit 8, the top bit of byte 1.
            int b = offset + (x - x1);
            if (bits[(y - y1) * bpr + b / 8] & (0x80 >> (b % 8)))
                p.insert({x, y});
        }
    return p;
}

TEST_F(Draw, PackedBitsWithOffset)
{
    const unsigned char bits[] = {0xB5, 0x3C, 0xE1, 0x0F, 0x96, 0x69, 0xFF, 0x81};
    for (int depth : {1, 24, 32}) {
        for (int offset = 0; offset < 8; ++offset) {
            for (int x1 : {0, 3, 8, 13}) {
                RasterPtr r = white_raster(40, 4, depth);
                // The box narrows as the offset grows, so the last source bit is always 23 and the
                // fourth byte of a row is never drawn.
                int x2 = x1 + 23 - offset;
                Raster_Put_Bits_At(x1, 1, x2, 2, bits, 4, r.get(), offset);
                EXPECT_EQ(ink_points(r.get()), expected_bits(x1, 1, x2, 2, bits, 4, offset))
                    << depth << " offset " << offset << " x1 " << x1;
            }
        }
    }
    // Zero bits leave what is there; bits outside the box stay.
    RasterPtr r = make_raster(16, 1);
    r->origin[0] = 0xFF;
    r->origin[1] = 0xFF;
    const unsigned char none[2] = {0, 0};
    Raster_Put_Bits(2, 0, 12, 0, none, 2, r.get());
    // The AND is 0xFF only if both bytes kept all their bits.
    EXPECT_EQ(r->origin[0] & r->origin[1], 0xFF);
}

TEST_F(Draw, GlyphClippedOnTheLeftSkipsWholeBytes)
{
    // At x1 = -3 the first byte would cover columns -3 to 4. It is dropped whole, leaving 0 to 4
    // blank, and the second byte starts at column 5: 0xAA inks 5, 7, 9 and 11.
    const unsigned char glyph[3 * 2] = {0xFF, 0xAA, 0xFF, 0x55, 0xFF, 0xFF};
    struct Case {
        short x1;
        Points want;
    } cases[] = {
        {-3, {{5, 0}, {7, 0}, {9, 0}, {11, 0}, {6, 1}, {8, 1}, {10, 1}, {12, 1}, {5, 2}, {6, 2}, {7, 2}, {8, 2}, {9, 2}, {10, 2}, {11, 2}, {12, 2}}},
        {-8, {{0, 0}, {2, 0}, {4, 0}, {6, 0}, {1, 1}, {3, 1}, {5, 1}, {7, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}}},
    };
    for (int depth : {1, 32}) {
        for (const Case& c : cases) {
            RasterPtr r = white_raster(20, 3, depth);
            // The box reaches down to row 5 but the array holds three rows. The raster's height of
            // 3 must end the drawing first, so a taller raster here would need more glyph data.
            KVL_GLYPH_BITMAP g{glyph, c.x1, 0, short(c.x1 + 15), 5, 0, 0, 2};
            Raster_Draw_Mono_Bitmap(&g, r.get());
            EXPECT_EQ(ink_points(r.get()), c.want) << depth << " x1 " << c.x1;
        }
    }
    // Above the raster and past the right edge.
    RasterPtr r = make_raster(12, 2);
    // Source row 0 falls above the raster, so rows 1 and 2 land on 0 and 1. Both begin with 0xFF,
    // which fills columns 6 to 11 up to the right edge.
    KVL_GLYPH_BITMAP g{glyph, 6, -1, 21, 1, 0, 0, 2};
    Raster_Draw_Mono_Bitmap(&g, r.get());
    Points want;
    for (int x = 6; x < 12; ++x)
        want.insert({x, 0});
    for (int x = 6; x < 12; ++x)
        want.insert({x, 1});
    EXPECT_EQ(ink_points(r.get()), want);
    EXPECT_EQ(r->origin[2 * r->stride], 0);
}

TEST_F(Draw, MaskCutsThenDraws)
{
    // 16 x 4 mask: erase all of it, draw a frame.
    unsigned char erase[8], draw[8];
    std::memset(erase, 0xFF, sizeof erase);
    const unsigned char frame[8] = {0xFF, 0xFF, 0x80, 0x01, 0x80, 0x01, 0xFF, 0xFF};
    std::memcpy(draw, frame, sizeof draw);
    KVL_MASK m{4, 4, 16, 4, 2, erase, draw, "frame"};
    for (int depth : {1, 24}) {
        RasterPtr r = white_raster(20, 6, depth);
        // The raster is inked all over so that the erase mask has something to remove.
        for (int y = 0; y < 6; ++y)
            Raster_Fill_Span(0, 19, y, -1, r.get());
        Raster_Draw_Masked_Bitmap(2, 2, &m, r.get());
        // The box starts at source row 2, column 2 and covers 0..13 x 0..1.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 20; ++x) {
                bool want = true;
                // Source row 2 is 0x80 0x01: its left frame pixel is cut off, columns 0 to 12 are
                // cleared and 13 keeps ink from source column 15. Row 1 shows the frame's solid
                // bottom line.
                if (x <= 13 && y <= 1)
                    want = (frame[(y + 2) * 2 + (x + 2) / 8] & (0x80 >> ((x + 2) % 8))) != 0;
                EXPECT_EQ(ink(r.get(), x, y), want) << depth << " " << x << "," << y;
            }
    }
    // A mask 8 columns left of the raster shows its source column 8 at 0.
    const unsigned char left[4] = {0x00, 0xA0, 0x00, 0x50};
    // Without an erase mask the picture is only drawn. Byte 1 of each row, 0xA0 and 0x50, gives
    // columns 0 and 2, then 1 and 3.
    KVL_MASK l{0, 0, 16, 2, 2, nullptr, left, nullptr};
    RasterPtr r = make_raster(16, 2);
    Raster_Draw_Masked_Bitmap(-8, 0, &l, r.get());
    EXPECT_EQ(ink_points(r.get()), (Points{{0, 0}, {2, 0}, {1, 1}, {3, 1}}));
}

TEST_F(Draw, PageOutputOffGatesAllButLines)
{
    const unsigned char bits[2] = {0xFF, 0xFF};
    KVL_GLYPH_BITMAP g{bits, 0, 0, 7, 1, 0, 0, 1};
    KVL_MASK m{0, 0, 8, 2, 1, nullptr, bits, nullptr};
    for (int depth : {1, 32}) {
        RasterPtr r = white_raster(16, 4, depth);
        Set_Page_Output(0);
        EXPECT_EQ(Get_Page_Output(), 0);
        Raster_Put_Pixel(1, 1, 1, r.get());
        Raster_Fill_Span_Clipped(0, 15, 2, -1, r.get());
        Raster_Draw_Mono_Bitmap(&g, r.get());
        Raster_Draw_Masked_Bitmap(0, 0, &m, r.get());
        EXPECT_TRUE(ink_points(r.get()).empty()) << depth;
        // Lines ignore the switch, and a line of no length leaves exactly one point to count.
        Raster_Draw_Line(0, 3, 0, 3, r.get());
        EXPECT_EQ(ink_points(r.get()).size(), 1u);
        Set_Page_Output(1);
        Raster_Put_Pixel(1, 1, 1, r.get());
        // Column 99 is outside the raster and is ignored, so the count is the line's point plus
        // the pixel at 1,1.
        Raster_Put_Pixel(99, 1, 1, r.get());
        EXPECT_EQ(ink_points(r.get()).size(), 2u);
    }
}

TEST_F(Draw, ColourSpansUseTheCurrentColours)
{
    // This raster is made like the one in SolidSpanOrsItsBits, with one bit a pixel, yet full
    // colours are expected back once the two colours are set.
    RasterPtr r = make_raster(30, 1);
    Raster_Set_Fg_Color(r.get(), 255, 0, 0);
    Raster_Set_Bg_Color(r.get(), 0, 255, 0);
    // Opaque mode makes the blank columns green; without it they would keep what was there. Red is
    // expected at columns 0, 8, 16 and 24.
    KVL_FILL_OPAQUE = 1;
    Raster_Fill_Span(0, 29, 0, 22, r.get()); // one ink column in eight
    for (int x = 0; x < 30; ++x)
        EXPECT_EQ(rgb(r.get(), x, 0), x % 8 == 0 ? 0xFF0000u : 0x00FF00u) << x;
}

} // namespace
