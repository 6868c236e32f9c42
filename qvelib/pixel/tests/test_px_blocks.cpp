// Pixel blocks, moves, raster copies, colour masks and the cross cursor.
#include "px_test_util.h"

#include <numeric>

using PxBlocks = PxTest;

namespace {
// Each pixel gets its own value while y stays below 256: (2, 3) becomes 0x000203. A block that
// lands one column or row off therefore never compares equal to the right one.
void paint_gradient(int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) PxTest::set(x, y, uint32_t(x * 256 + y) & 0xFFFFFF);
}
// Both corners are inclusive and rows follow each other without padding, so pixel (x, y) sits at
// (y - y0) * (x1 - x0 + 1) + x - x0. The tests compare this directly with the buffers of the
// library, which use the same order.
std::vector<uint32_t> grab(int x0, int y0, int x1, int y1) {
    std::vector<uint32_t> v;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) v.push_back(PxTest::at(x, y));
    return v;
}
} // namespace

TEST_F(PxBlocks, SaveAndRestoreRectanglesAndRows) {
    int bpp = 0, bytes = 0;
    EXPECT_EQ(pxQSvR(0, 0, 9, 4, &bpp, &bytes), 0);
    EXPECT_EQ(bpp, 32);
    // Inclusive corners give 10 x 5 pixels, at 4 bytes each 200.
    EXPECT_EQ(bytes, 200);
    EXPECT_EQ(pxQSvR(5, 0, 4, 4, &bpp, &bytes), -1);
    EXPECT_EQ(pxQSvR(0, 0, 100000, 100000, &bpp, &bytes), -1); // would not fit an int
    paint_gradient(0, 0, 20, 20);
    std::vector<uint32_t> buf(50);
    EXPECT_EQ(pxSvRc(2, 3, 11, 7, buf.data()), 0);
    EXPECT_EQ(buf, grab(2, 3, 11, 7));
    clear(0);
    EXPECT_EQ(pxStRc(12, 13, 21, 17, buf.data()), 0);
    EXPECT_EQ(grab(12, 13, 21, 17), buf);
    // Off the screen or inverted: -1, nothing touched.
    EXPECT_EQ(pxSvRc(-1, 0, 5, 5, buf.data()), -1);
    // The right edge is inclusive, so PXScreen.width is already one column too far.
    EXPECT_EQ(pxStRc(PXScreen.width - 5, 0, PXScreen.width, 4, buf.data()), -1);
    EXPECT_EQ(pxStRc(5, 5, 4, 5, buf.data()), -1);
    // Drawing off: saving works, restoring does nothing.
    pxDrawMode(0);
    EXPECT_EQ(pxSvRc(12, 13, 21, 17, buf.data()), 0);
    EXPECT_EQ(pxStRc(0, 0, 9, 4, buf.data()), 0);
    // The buffer's first element is 0x000203, the gradient at (2, 3), so a restore that did draw
    // would show here.
    EXPECT_EQ(at(0, 0), 0u);
    pxDrawMode(1);

    EXPECT_EQ(pxQSav(7, &bpp, &bytes), 0);
    EXPECT_EQ(bytes, 28);
    EXPECT_EQ(pxQSav(0, &bpp, &bytes), -1);
    paint_gradient(0, 0, 20, 20);
    std::vector<uint32_t> row(11);
    // The arguments run x0, x1, y, then the buffer: this is row 2 from column 5 to 15, 11 pixels.
    EXPECT_EQ(pxSave(5, 15, 2, row.data()), 0);
    EXPECT_EQ(row, grab(5, 2, 15, 2));
    EXPECT_EQ(pxStor(5, 15, 30, row.data()), 0);
    EXPECT_EQ(grab(5, 30, 15, 30), row);
    EXPECT_EQ(pxSave(5, 4, 2, row.data()), -1);
    // Part of a row buffer: element p - x0.
    std::vector<uint32_t> part(11, 0xABCDEF);
    // The buffer stands for the whole row 5 to 15, of which only columns 8 to 10 are saved. They
    // go to elements 3 to 5, and element 2 must keep its filler.
    EXPECT_EQ(pxPSav(5, 15, 3, 8, 10, part.data()), 0);
    EXPECT_EQ(part[3], at(8, 3));
    EXPECT_EQ(part[5], at(10, 3));
    EXPECT_EQ(part[2], 0xABCDEFu);
    EXPECT_EQ(pxPSav(5, 15, 3, 4, 10, part.data()), -1);
    EXPECT_EQ(pxPSto(5, 15, 40, 8, 10, part.data()), 0);
    EXPECT_EQ(at(8, 40), part[3]);
    // Element 6 still holds the filler 0xABCDEF, so a 0 here proves that the store stopped at
    // column 10.
    EXPECT_EQ(at(11, 40), 0u);
    uint32_t a[4] = {1, 2, 3, 4}, b[4] = {0, 0, 0, 0};
    // Target and its index come first, then source, index and count: a[2] and a[3] land in b[1]
    // and b[2].
    EXPECT_EQ(pxBCpy(b, 1, a, 2, 2), 0);
    EXPECT_EQ(b[1], 3u);
    EXPECT_EQ(b[2], 4u);
    EXPECT_EQ(pxBCpy(b, 0, a, 0, -1), -1);
}

TEST_F(PxBlocks, MovesOverlapSafely) {
    paint_gradient(10, 10, 29, 19);
    std::vector<uint32_t> src = grab(10, 10, 29, 19);
    EXPECT_EQ(pxMove(10, 10, 29, 19, 0, 0), 0);
    EXPECT_EQ(grab(10, 10, 29, 19), src);
    struct Case {
        int dx, dy;
    };
    // The block is 20 x 10, so a shift of 20 just touches the source and the others overlap it.
    // Copied left to right, a shift of 7 would overwrite column 17 before it was read, while a
    // shift of -7 needs just that order; the rows have the same conflict for 4 and -4.
    for (Case c : {Case{20, 0}, Case{7, 0}, Case{-7, 0}, Case{0, 4}, Case{0, -4}, Case{5, 3}}) {
        clear_region(0, 0, 80, 60, 0);
        paint_gradient(10, 10, 29, 19);
        EXPECT_EQ(pxMove(10, 10, 29, 19, c.dx, c.dy), 0);
        EXPECT_EQ(grab(10 + c.dx, 10 + c.dy, 29 + c.dx, 19 + c.dy), src) << c.dx << "," << c.dy;
    }
    // Clipped at the left: the part still on the screen lands in place.
    clear_region(0, 0, 80, 60, 0);
    paint_gradient(10, 10, 29, 19);
    // Column 10 would go to -5, so the first one to stay on the screen is column 15, element 5 of
    // the row, at x = 0. The last pixel moves from (29, 19) to (14, 19).
    EXPECT_EQ(pxMove(10, 10, 29, 19, -15, 0), 0);
    EXPECT_EQ(at(0, 10), src[5]);
    EXPECT_EQ(at(14, 19), src[9 * 20 + 19]);
    EXPECT_EQ(pxMove(-1, 0, 5, 5, 1, 1), -1);
    EXPECT_EQ(pxMove(0, 0, 5, 5, -100, 0), -1);
}

TEST_F(PxBlocks, BitBltRasterOperationsAndClipping) {
    std::vector<uint32_t> pix(16 * 16);
    // The low byte is the pixel's index, which lets the clipping check below tell which source
    // pixel arrived.
    for (int i = 0; i < 256; ++i) pix[i] = 0x0F0F00u + uint32_t(i);
    PLAT_SURFACE s{pix.data(), 16, 16, 16};
    PLAT_DC* src = plat_dc_create_surface(&s);
    struct Case {
        uint32_t rop;
        uint32_t expect; // for destination 0x00FF0F and source 0x0F0F00 (index 0)
    };
    // Worked out per byte for 0x00FF0F and 0x0F0F00: OR gives 0x0FFF0F, AND 0x000F00, XOR
    // 0x0FF00F, and the inverted source 0xF0F0FF.
    const Case cases[] = {
        {PLAT_ROP_SRCCOPY, 0x0F0F00},   {PLAT_ROP_SRCPAINT, 0x0FFF0F},
        {PLAT_ROP_SRCAND, 0x000F00},    {PLAT_ROP_SRCINVERT, 0x0FF00F},
        {PLAT_ROP_NOTSRCCOPY, 0xF0F0FF}, {PLAT_ROP_BLACKNESS, 0x000000},
        {PLAT_ROP_WHITENESS, 0xFFFFFF}, {0x00123456, 0x0F0F00}, // unknown: a copy
    };
    for (const Case& c : cases) {
        clear_region(0, 0, 40, 40, 0x00FF0F);
        // The numbers after the source origin are inclusive target corners, so 5 to 20 takes
        // exactly the 16 source pixels each way.
        EXPECT_EQ(QVEBitBlt(src, 0, 0, 5, 5, 20, 20, c.rop), 0);
        EXPECT_EQ(at(5, 5), c.expect) << std::hex << c.rop;
        EXPECT_EQ(at(4, 5), 0x00FF0Fu);
    }
    // Clipped at the left and top, the source moves along by the clipped
    // amount: the picture keeps its place.
    clear_region(0, 0, 40, 40, 0);
    // The target starts at (5, 5) and the viewport at (8, 9): 3 columns and 4 rows fall away, so
    // source pixel (3, 4) appears at (8, 9).
    pxView(8, 9, 100, 100);
    EXPECT_EQ(QVEBitBlt(src, 0, 0, 5, 5, 20, 20, PLAT_ROP_SRCCOPY), 0);
    EXPECT_EQ(at(8, 9), pix[4 * 16 + 3]);
    EXPECT_EQ(at(7, 9), 0u);
    EXPECT_EQ(QVEBitBlt(src, 0, 0, 5, 5, 4, 20, PLAT_ROP_SRCCOPY), 0); // empty after clipping
    plat_dc_destroy(src);

    // The frame's 1-bit scratch context: 1 white, 0 black.
    PLAT_DC* mono = plat_window_dc(QVEFrameHandle(), PLAT_DC_SCRATCH);
    ASSERT_EQ(plat_dc_mono_resize(mono, 8, 1), 0);
    int w, h, stride;
    // 0xA0 is 1010 0000 and the highest bit is the leftmost pixel, so pixels 0 and 2 are white.
    // The others must turn black rather than keep the 0x123456 beneath.
    plat_dc_mono_bits(mono, &w, &h, &stride)[0] = 0xA0;
    pxView(0, 0, 1023, 767);
    clear_region(0, 0, 40, 40, 0x123456);
    QVEBitBlt(mono, 0, 0, 0, 0, 3, 0, PLAT_ROP_SRCCOPY);
    EXPECT_EQ(grab(0, 0, 3, 0), (std::vector<uint32_t>{kWhite, 0, kWhite, 0}));
}

TEST_F(PxBlocks, ColorMask) {
    pxFgc(0x20000080);
    pxRect(2, 0, 3, 1);
    // Starting from all ones shows that the call also clears the bits that do not match. Columns 2
    // and 3 are bits 0x20 and 0x10 of a row's first byte.
    unsigned char mask[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(pxColorMask(0, 0, 10, 2, mask, 2, 0x20000080), 0);
    EXPECT_EQ(mask[0], 0x30);
    EXPECT_EQ(mask[1], 0x00);
    EXPECT_EQ(mask[2], 0x30);
    // Off the screen: 0 bits.
    EXPECT_EQ(pxColorMask(-2, 0, 6, 1, mask, 2, 0x20000080), 0);
    // With the mask starting at column -2, columns 2 and 3 become its fifth and sixth bits, 0x08
    // and 0x04.
    EXPECT_EQ(mask[0], 0x0C);
}

TEST_F(PxBlocks, CrossCursorLeavesNoTrace) {
    clear(0x102030);
    std::vector<uint32_t> before = grab(0, 0, 120, 120);
    CROSS_CURSOR_STATE st;
    GetCrossCursorState(&st);
    EXPECT_EQ(st.active, 0);
    EXPECT_EQ(st.x0, -1);
    SetCrossCursorRectangle(10, 10, 100, 100);
    SetCrossCursorColor(kWhiteC);
    // The cross is drawn by exclusive-or, so a second call at the same place restores the screen.
    EXPECT_EQ(Draw_Cross_Cursor(50, 60), 1); // inactive: draws (as the mouse poll does)
    EXPECT_EQ(Draw_Cross_Cursor(50, 60), 1); // and erases
    EXPECT_EQ(grab(0, 0, 120, 120), before);
    // The call takes no position: the cross appears at (50, 60), where it was last drawn, with
    // arms reaching to the edges of the rectangle.
    EXPECT_EQ(SetCrossCursorActivity(1), 1);
    EXPECT_EQ(at(50, 10), 0x102030u ^ kWhite);
    EXPECT_EQ(at(100, 60), 0x102030u ^ kWhite);
    EXPECT_EQ(at(50, 60), 0x102030u); // the crossing keeps its colour
    EXPECT_EQ(at(50, 101), 0x102030u);
    EXPECT_EQ(SetCrossCursorActivity(1), 1); // already active
    // A dashed line style: the erasing cross takes the same bits.
    pxSLn(3);
    // Colour and rectangle change while the cross is on the screen. Each time the old cross must
    // come off with the colour, extent and dash bits it was drawn with, or the comparison below
    // finds leftovers.
    SetCrossCursorColor(0x20000080);
    SetCrossCursorRectangle(20, 20, 90, 90);
    EXPECT_EQ(SetCrossCursorActivity(0), 1);
    EXPECT_EQ(SetCrossCursorActivity(0), 0);
    EXPECT_EQ(grab(0, 0, 120, 120), before);
    EXPECT_EQ(Draw_Cross_Cursor(5, 5), 0); // outside the rectangle
    // The whole record back.
    CROSS_CURSOR_STATE rec = {1, kWhiteC, 0, 0, 30, 30};
    // (15, 15) lies outside the rectangle of 20 to 90 still in force, yet the position is
    // remembered: once the record brings in 0 to 30, the upright arm stands at x = 15.
    Draw_Cross_Cursor(15, 15);
    Draw_Cross_Cursor(15, 15);
    SetCrossCursorState(&rec);
    GetCrossCursorState(&st);
    EXPECT_EQ(st.active, 1);
    EXPECT_EQ(st.x1, 30);
    EXPECT_EQ(at(15, 0), 0x102030u ^ kWhite);
    SetCrossCursorActivity(0);
    EXPECT_EQ(grab(0, 0, 120, 120), before);
}
