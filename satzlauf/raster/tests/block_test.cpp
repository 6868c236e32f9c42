// Placed blocks: trimming, composing page rows, turned copies, stripes and
// drawing into a device context.
#include "raster_test_util.h"

#include "plat/display.h"

#include <vector>

namespace {

// Builds small rasters, runs them through the block calls and compares exact pixels, sizes and
// margins with values worked out by hand. Most tests wrap a raster with place() and then trim it
// or compose one page row from it; the rest rotate, append or draw rasters directly. Ink is black:
// a set bit at depth 1, zero bytes in colour. Block x positions count bytes of eight pixels, while
// y counts pixel rows, and turns 1 and 3 swap width and height. GoogleTest makes a new fixture for
// each test, so each one starts with its own RunState.
class Block : public ::testing::Test {
protected:
    RunState state;
};

// The x given here is in units of eight pixels, so x = 10 starts the block at pixel 80; y is a
// plain row number. The block only points at the raster, so the caller's RasterPtr has to outlive
// it. Turn is 0 to 3 in quarter turns, and fields not set here stay zero.
KVL_PLACED_BLOCK place(KVL_RASTER* r, int x, int y, int turn)
{
    KVL_PLACED_BLOCK b{};
    b.raster = r;
    b.x = x;
    b.y = y;
    b.turn = (unsigned char)turn;
    return b;
}

// Trimming narrows width and height and moves the origin inside the same storage. With a stride of
// 4, ink in row 2 at columns 9 and 10 gives offset 2 * 4 + 1 = 9 at turn 0: two rows down and one
// whole byte in. At turn 2 the raster's bottom row comes out on top, so the single white row below
// the ink becomes the leading and y moves by 1, not 2. The quarter turns leave everything as it
// was.
TEST_F(Block, TrimSixteenByFourAtEachTurn)
{
    struct Case {
        int turn;
        int x, y, width, height, leading, trailing, origin_offset;
    } cases[] = {
        {0, 1, 2, 8, 1, 2, 1, 2 * 4 + 1},
        {2, 0, 1, 16, 1, 1, 2, 2 * 4},
        {1, 0, 0, 16, 4, 0, 0, 0},
        {3, 0, 0, 16, 4, 0, 0, 0},
    };
    for (const Case& c : cases) {
        RasterPtr r = make_raster(16, 4);
        Raster_Draw_Line(9, 2, 11, 2, r.get()); // columns 9 and 10
        KVL_PLACED_BLOCK b = place(r.get(), 0, 0, c.turn);
        unsigned char* rows = r->rows;
        Trim_Block_Raster(&b);
        EXPECT_EQ(b.x, c.x) << c.turn;
        EXPECT_EQ(b.y, c.y) << c.turn;
        EXPECT_EQ(r->width, c.width) << c.turn;
        EXPECT_EQ(r->height, c.height) << c.turn;
        EXPECT_EQ(r->leading, c.leading) << c.turn;
        EXPECT_EQ(r->trailing, c.trailing) << c.turn;
        EXPECT_EQ(r->origin - r->rows, c.origin_offset) << c.turn;
        EXPECT_EQ(r->rows, rows); // the storage never moves
    }
}

// The block's x can only move by whole groups of eight pixels, at colour depths too. Ink in
// columns 11 to 13 therefore cuts 8 columns, not 11: x goes from 2 to 3, the width is 14 - 8 = 6,
// and the first ink lands in column 11 - 8 = 3 with white still before it.
TEST_F(Block, TrimColourRoundsTheLeftMarginToBytes)
{
    for (int depth : {24, 32}) {
        RasterPtr r = white_raster(20, 3, depth);
        for (int y = 0; y < 3; ++y)
            Raster_Draw_Line(11, y, 14, y, r.get());
        KVL_PLACED_BLOCK b = place(r.get(), 2, 5, 0);
        Trim_Block_Raster(&b);
        EXPECT_EQ(b.x, 3);
        EXPECT_EQ(r->width, 6);
        EXPECT_EQ(r->height, 3);
        EXPECT_EQ(rgb(r.get(), 3, 0), 0u);
        EXPECT_EQ(rgb(r.get(), 2, 0), 0xFFFFFFu);
    }
    // A cut right edge of a 1-bit raster lies on a byte.
    RasterPtr m = make_raster(40, 2);
    // Columns 17 and 18 lie in byte 2, which covers columns 16 to 23, so x becomes 2 and the width
    // 8 although the ink is only two pixels wide. Within that byte they are bits 0x40 and 0x20,
    // together 0x60.
    Raster_Draw_Line(17, 1, 19, 1, m.get());
    KVL_PLACED_BLOCK b = place(m.get(), 0, 0, 0);
    Trim_Block_Raster(&b);
    EXPECT_EQ(b.x, 2);
    EXPECT_EQ(m->width, 8);
    EXPECT_EQ(m->height, 1);
    EXPECT_EQ(m->origin[0], 0x60);
}

// With no ink at all, an upright block gives its 5 rows to the trailing margin and keeps y. At
// turn 2 they join the leading instead, 1 + 5 = 6, and y moves on from 10 to 15. Quarter turns
// keep their full size.
TEST_F(Block, TrimWhiteRasters)
{
    for (int turn : {0, 1, 2, 3}) {
        RasterPtr r = white_raster(12, 5, turn == 1 ? 32 : 1);
        r->leading = 1;
        KVL_PLACED_BLOCK b = place(r.get(), 0, 10, turn);
        Trim_Block_Raster(&b);
        if (turn == 0) {
            EXPECT_EQ(r->width, 0);
            EXPECT_EQ(r->height, 0);
            EXPECT_EQ(r->trailing, 5);
            EXPECT_EQ(b.y, 10);
        } else if (turn == 2) {
            EXPECT_EQ(r->height, 0);
            EXPECT_EQ(r->leading, 6);
            EXPECT_EQ(b.y, 15);
        } else {
            EXPECT_EQ(r->width, 12);
            EXPECT_EQ(r->height, 5);
        }
    }
    // A block without a raster and a null block are both accepted.
    KVL_PLACED_BLOCK none{};
    Trim_Block_Raster(&none);
    Trim_Block_Raster(nullptr);
}

// The page pixel at column x of row y as composed by every turn, against
// the turn table applied by hand.
TEST_F(Block, RowsFollowTheTurnTable)
{
    const int W = 11, H = 6;
    for (int depth : {1, 24, 32}) {
        RasterPtr r = white_raster(W, H, depth);
        // The steps 7 and 5 share no factor with 11 and 6, so the 17 points put ink in every
        // column and every row. A swapped or mirrored axis then shows up as a mismatch.
        for (int i = 0; i < W + H; ++i)
            Raster_Put_Pixel((i * 7) % W, (i * 5) % H, 1, r.get());
        Raster_Put_Pixel(0, 0, 1, r.get());
        for (int turn = 0; turn < 4; ++turn) {
            KVL_PLACED_BLOCK b = place(r.get(), 1, 3, turn);
            int tw = turn % 2 ? H : W, th = turn % 2 ? W : H;
            for (int rd : {1, 24, 32}) {
                // Rows shallower than the block are left to the tests below, which cover 32 bits
                // into 24 and colour into 1 bit.
                if (rd < depth)
                    continue;
                for (int y = 3; y < 3 + th; ++y) {
                    // The buffer starts at zero, which reads as black in a colour row. The white
                    // pixels of the block must therefore really be written for the comparison to
                    // hold.
                    std::vector<unsigned char> row(64 * 4, 0);
                    int content = 0;
                    Block_Row_To_Output(&b, y, &content, row.data(), 40, rd);
                    EXPECT_EQ(content, 1);
                    for (int x = 0; x < tw; ++x) {
                        // Maps a page pixel back to its source pixel. For the first pixel of the
                        // first row this gives source (10, 0) at turn 1, (10, 5) at turn 2 and (0,
                        // 5) at turn 3, so turn 1 is a quarter turn counterclockwise.
                        int sx = x, sy = y - 3;
                        if (turn == 1)
                            sx = W - 1 - (y - 3), sy = x;
                        else if (turn == 2)
                            sx = W - 1 - x, sy = H - 1 - (y - 3);
                        else if (turn == 3)
                            sx = y - 3, sy = H - 1 - x;
                        // The block was placed at x = 1, which is pixel 8 of the row.
                        int px = 8 + x;
                        bool got = rd == 1 ? (row[px / 8] & (0x80 >> (px % 8))) != 0
                                           : row[px * (rd / 8)] == 0;
                        ASSERT_EQ(got, ink(r.get(), sx, sy))
                            << "depth " << depth << " row depth " << rd << " turn " << turn
                            << " at " << x << "," << y;
                    }
                }
            }
        }
    }
}

TEST_F(Block, LaterBlocksWriteOnlyTheirInk)
{
    RasterPtr a = white_raster(8, 1, 24);
    RasterPtr c = white_raster(8, 1, 24);
    Raster_Set_Fg_Color(a.get(), 10, 20, 30);
    Raster_Set_Depth(a.get(), 24);
    Raster_Put_Pixel(2, 0, 1, c.get()); // black at 2, white elsewhere
    unsigned char row[8 * 3];
    std::memset(row, 0x11, sizeof row);
    KVL_PLACED_BLOCK b = place(c.get(), 0, 0, 0);
    // A set content flag says that the row already holds an earlier block. White pixels then leave
    // the 0x11 bytes alone, and only the black pixel in column 2 is written.
    int content = 1;
    Block_Row_To_Output(&b, 0, &content, row, 8, 24);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(row[3 * x], x == 2 ? 0 : 0x11) << x;
    // With the flag clear the block counts as the first in its row: its white is written as well,
    // and the call sets the flag.
    content = 0;
    Block_Row_To_Output(&b, 0, &content, row, 8, 24);
    EXPECT_EQ(row[0], 255);
    EXPECT_EQ(content, 1);
}

// The first three bytes of each pixel go over in the same order and the fourth is dropped.
// Although the flag starts clear, only the block's own pixels 8 to 15 change; the rest of the row
// keeps 0x77.
TEST_F(Block, ThirtyTwoBitsIntoATwentyFourBitRow)
{
    RasterPtr r = white_raster(8, 1, 32);
    for (int x = 0; x < 8; ++x)
        std::memcpy(r->origin + 4 * x, "\x01\x02\x03\x00", 4);
    std::vector<unsigned char> row(24 * 3, 0x77);
    KVL_PLACED_BLOCK b = place(r.get(), 1, 0, 0);
    int content = 0;
    Block_Row_To_Output(&b, 0, &content, row.data(), 24, 24);
    for (int x = 0; x < 24; ++x) {
        bool in = x >= 8 && x < 16;
        EXPECT_EQ(row[3 * x], in ? 1 : 0x77) << x;
        EXPECT_EQ(row[3 * x + 2], in ? 3 : 0x77) << x;
    }
}

TEST_F(Block, BlockIsCutAtTheRowEnd)
{
    for (int depth : {1, 32}) {
        RasterPtr r = make_raster(100, 1, 1);
        for (int x = 0; x < 100; ++x)
            Raster_Put_Pixel(x, 0, 1, r.get());
        if (depth == 32)
            Raster_Set_Depth(r.get(), 32);
        // The buffer is longer than the 150-pixel row, so a write past the row's end would change
        // a 0x5A byte that the checks can see.
        std::vector<unsigned char> row(160 * 4 + 16, 0x5A);
        KVL_PLACED_BLOCK b = place(r.get(), 10, 0, 0);
        int content = 0;
        Block_Row_To_Output(&b, 0, &content, row.data(), 150, depth);
        if (depth == 32) {
            // The block starts at pixel 80 and would reach 180, so 150 - 80 = 70 black pixels
            // remain. The loop runs on to 160 so that it would also count pixels written beyond
            // the end.
            int written = 0;
            for (int x = 0; x < 160; ++x)
                written += row[4 * x] == 0;
            EXPECT_EQ(written, 70);
            EXPECT_EQ(row[4 * 150], 0x5A);
        } else {
            // 150 pixels are 19 bytes: bytes 10..18 take the block.
            EXPECT_EQ(row[18], 0xFF);
            EXPECT_EQ(row[19], 0x5A);
            EXPECT_EQ(row[9], 0x5A);
        }
        // A block past the row's end writes nothing and leaves the flag.
        KVL_PLACED_BLOCK far = place(r.get(), 19, 0, 0);
        // Byte 19 begins at pixel 152, already past the 150 pixels of the row.
        content = 0;
        Block_Row_To_Output(&far, 0, &content, row.data(), 150, depth);
        EXPECT_EQ(content, 0);
    }
    // A colour block never goes into a 1-bit row.
    RasterPtr c = white_raster(8, 1, 24);
    KVL_PLACED_BLOCK b = place(c.get(), 0, 0, 0);
    unsigned char row[4] = {0x33, 0, 0, 0};
    int content = 0;
    Block_Row_To_Output(&b, 0, &content, row, 8, 1);
    EXPECT_EQ(content, 0);
    EXPECT_EQ(row[0], 0x33);
}

// A rotated copy follows the same turn table as the composed rows. In a 3 by 2 raster the top
// right pixel (2, 0) comes to (0, 0) at turn 1, and the bottom left (0, 1) comes to (0, 0) at turn
// 3 and to (2, 0) at turn 2. Turn 0 still yields a raster of its own, which the caller frees like
// the others.
TEST_F(Block, RotateThreeByTwo)
{
    for (int depth : {1, 24, 32}) {
        RasterPtr r = white_raster(3, 2, depth);
        Raster_Put_Pixel(2, 0, 1, r.get());
        RasterPtr left(Raster_Rotate(r.get(), 1));
        ASSERT_TRUE(left);
        EXPECT_EQ(left->width, 2);
        EXPECT_EQ(left->height, 3);
        EXPECT_EQ(left->depth, depth);
        EXPECT_EQ(ink_points(left.get()), (std::set<std::pair<int, int>>{{0, 0}}));

        RasterPtr s = white_raster(3, 2, depth);
        Raster_Put_Pixel(0, 1, 1, s.get());
        RasterPtr right(Raster_Rotate(s.get(), 3));
        EXPECT_EQ(ink_points(right.get()), (std::set<std::pair<int, int>>{{0, 0}}));
        RasterPtr half(Raster_Rotate(s.get(), 2));
        EXPECT_EQ(ink_points(half.get()), (std::set<std::pair<int, int>>{{2, 0}}));
        RasterPtr same(Raster_Rotate(s.get(), 0));
        EXPECT_EQ(ink_points(same.get()), ink_points(s.get()));
    }
    EXPECT_EQ(Raster_Rotate(nullptr, 1), nullptr);
}

// Both calls fail and return null, but the message is counted once. The inner scope ends the
// forced failure before the captured text is fetched.
TEST_F(Block, RotateWithoutMemoryIsToldOnce)
{
    RasterPtr r = make_raster(30, 20);
    testing::internal::CaptureStderr();
    {
        FailAfter one(1); // the record, not its rows
        EXPECT_EQ(Raster_Rotate(r.get(), 1), nullptr);
        EXPECT_EQ(Raster_Rotate(r.get(), 1), nullptr);
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Raster_Memory_Message_Count(), 1);
    EXPECT_NE(err.find("Der Ausdruck ist deshalb"), std::string::npos);
}

// The narrower target grows to the stripe's width, and its old rows are padded with white in
// columns 40 to 49. The 1-bit stripe is taken over at the target's depth of 32. Its rows follow
// the 2 existing ones, so its ink at (49, 2) ends up at (49, 4). The leading is not touched.
TEST_F(Block, StripeOntoANarrowerColourBlock)
{
    RasterPtr a = white_raster(40, 2, 32);
    Raster_Put_Pixel(39, 1, 1, a.get());
    KVL_RASTER* b = Raster_Create_Page(50, 3);
    Raster_Put_Pixel(49, 2, 1, b);
    a->leading = 4;
    Raster_Append_Stripe(a.get(), b); // b is released
    EXPECT_EQ(a->depth, 32);
    EXPECT_EQ(a->width, 50);
    EXPECT_EQ(a->height, 5);
    EXPECT_EQ(a->leading, 4);
    for (int x = 40; x < 50; ++x)
        EXPECT_EQ(rgb(a.get(), x, 0), 0xFFFFFFu) << x;
    EXPECT_EQ(rgb(a.get(), 39, 1), 0u);
    EXPECT_EQ(rgb(a.get(), 49, 4), 0u);
    EXPECT_EQ(ink_points(a.get()).size(), 2u);
}

TEST_F(Block, OneBitStripesAndFailures)
{
    RasterPtr a = make_raster(16, 1);
    a->origin[0] = 0x81;
    KVL_RASTER* b = Raster_Create_Page(40, 2);
    // This is byte 4 of the stripe's second row. Below the target's single row it becomes row 2,
    // and as the target's stride grows to 8 the byte is found at 2 * 8 + 4.
    b->origin[b->stride + 4] = 0x0F;
    Raster_Append_Stripe(a.get(), b);
    EXPECT_EQ(a->height, 3);
    EXPECT_EQ(a->width, 40);
    EXPECT_EQ(a->stride, 8);
    EXPECT_EQ(a->origin[0], 0x81);
    EXPECT_EQ(a->origin[2 * 8 + 4], 0x0F);

    // No memory: the block stays, the stripe is dropped; a protected stripe stays.
    KVL_RASTER* c = Raster_Create_Page(16, 1);
    KVL_RASTER* p = Raster_Protect(Raster_Create_Page(16, 1));
    {
        FailAfter none(0);
        Raster_Append_Stripe(a.get(), c);
        Raster_Append_Stripe(a.get(), p);
    }
    EXPECT_EQ(a->height, 3);
    EXPECT_EQ(p->width, 16);
    // The failed append left the protected stripe with the test, which lifts the protection and
    // then frees it. Stripe c was given up to the call and must not be used again.
    Raster_Unprotect(p);
    Raster_Free(p);
    Raster_Append_Stripe(nullptr, Raster_Create_Page(4, 4));
}

// The surface draws straight into the pixels vector, 20 to a row, so index 20 + 11 is column 11 of
// row 1, the last pixel of the line. Only the 12 by 3 area of the raster is painted, white
// included; the rest keeps its fill value.
TEST_F(Block, ToDeviceContextLeavesTheRasterAlone)
{
    std::vector<uint32_t> pixels(20 * 10, 0x123456);
    PLAT_SURFACE s;
    s.pixels = pixels.data();
    s.width = 20;
    s.height = 10;
    s.stride = 20;
    PLAT_DC* dc = plat_dc_create_surface(&s);
    ASSERT_NE(dc, nullptr);
    RasterPtr r = make_raster(12, 3);
    Raster_Draw_Line(0, 1, 12, 1, r.get());
    std::vector<unsigned char> before(r->rows, r->rows + 4 * r->stride);
    Raster_To_DC(dc, r.get());
    EXPECT_EQ(std::vector<unsigned char>(r->rows, r->rows + 4 * r->stride), before);
    EXPECT_EQ(pixels[0], 0xFFFFFFu);
    EXPECT_EQ(pixels[20 + 11], 0x000000u);
    EXPECT_EQ(pixels[2 * 20 + 5], 0xFFFFFFu);
    EXPECT_EQ(pixels[12], 0x123456u); // beyond the raster
    EXPECT_EQ(pixels[3 * 20], 0x123456u);

    RasterPtr c = white_raster(4, 2, 24);
    Raster_Set_Fg_Color(c.get(), 200, 100, 50);
    Raster_Set_Depth(c.get(), 24);
    Raster_Put_Pixel(1, 1, 1, c.get());
    Raster_To_DC(dc, c.get());
    // 200, 100 and 50 are 0xC8, 0x64 and 0x32, with red in the highest of the three bytes.
    EXPECT_EQ(pixels[20 + 1], 0xC86432u);
    EXPECT_EQ(pixels[0], 0xFFFFFFu);
    EXPECT_EQ(pixels[20 + 11], 0x000000u); // outside the second raster
    plat_dc_destroy(dc);
}

// Block_X answers in pixels, 2 * 8 = 16, while Block_Y returns the row as stored. The raster
// itself stays 30 by 7; only the reported size swaps at an odd turn, and a null block has height
// 0.
TEST_F(Block, BlockSizesFollowTheTurn)
{
    RasterPtr r = make_raster(30, 7);
    KVL_PLACED_BLOCK b = place(r.get(), 2, 9, 1);
    EXPECT_EQ(Block_X(&b), 16);
    EXPECT_EQ(Block_Y(&b), 9);
    EXPECT_EQ(Block_Width(&b), 7);
    EXPECT_EQ(Block_Height(&b), 30);
    b.turn = 2;
    EXPECT_EQ(Block_Width(&b), 30);
    EXPECT_EQ(Block_Height(nullptr), 0);
}

} // namespace
