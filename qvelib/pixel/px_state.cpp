// The drawing state: viewport, colours, drawing operation, line style, fill
// pattern, the drawing switch and the screen-update mode.
#include "pxint.h"

// Keeps the shared drawing state in one PXState record and offers setters and queries over it.
// Setters that check their arguments call px_prologue first and return -1 with the state unchanged
// when either test fails; the colour setters, pxDrawMode and pxBuff store what they are given.
// Line and fill setters keep a solid marker in step with the pattern they store. Turning the
// drawing switch or the update mode can also push the back buffer out through Blit_Back_Buffer.
PX_STATE PXState;

namespace {

// Indexed by the style number of pxSLn. Entry 0 has all 16 bits set, which is why that style alone
// gets line_bit 0.
const uint16_t k_line_styles[6] = {0xFFFF, 0xF81F, 0x4444, 0xF087, 0xF00F, 0xE223};

// Fill patterns 1..31 as 8 x 8 tiles, one byte per row, bit 7 leftmost.
const uint8_t k_fill_tiles[32][8] = {
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, // 0: solid (not used as a tile)
    {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11},
    {0xC0, 0x60, 0x30, 0x18, 0x0C, 0x06, 0x03, 0x81},
    {0x88, 0x55, 0x22, 0x55, 0x88, 0x55, 0x22, 0x55},
    {0xC0, 0xE1, 0x33, 0x1E, 0x0C, 0x1E, 0x33, 0xE1},
    {0x01, 0x01, 0x01, 0xFF, 0x10, 0x10, 0x10, 0xFF},
    {0x08, 0x14, 0x22, 0xC1, 0x80, 0x41, 0x22, 0x1C},
    {0x11, 0xB8, 0x7C, 0x3A, 0x11, 0xA3, 0xC7, 0x8B},
    {0x11, 0x28, 0x44, 0x82, 0x11, 0x28, 0x44, 0x82},
    {0x81, 0xC3, 0xE7, 0xFF, 0xFF, 0xE7, 0xC3, 0x81},
    {0xFD, 0x00, 0xDF, 0xDF, 0xDF, 0x00, 0xFD, 0xFD},
    {0x06, 0x28, 0x6E, 0x82, 0xEC, 0x28, 0xC0, 0x82},
    {0x82, 0x06, 0x08, 0x28, 0x6E, 0x88, 0x80, 0xE0},
    {0x0C, 0x0C, 0x0C, 0x0C, 0xFC, 0xFC, 0x00, 0x00},
    {0x08, 0x0C, 0x0C, 0x1C, 0xFC, 0x78, 0x00, 0x00},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0xC0, 0x60, 0x30, 0x18, 0x0C, 0x06, 0x03, 0x81},
    {0x81, 0x03, 0x06, 0x0C, 0x18, 0x30, 0x60, 0xC0},
    {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00},
    {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0},
    {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1},
    {0x0F, 0x1E, 0x3C, 0x78, 0xF0, 0xE1, 0xC3, 0x87},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0x88, 0x00, 0x00, 0x00, 0x88, 0x00, 0x00, 0x00},
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},
    {0xAA, 0x00, 0x22, 0x00, 0xAA, 0x00, 0x22, 0x00},
    {0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00},
    {0xAA, 0x44, 0xAA, 0x11, 0xAA, 0x44, 0xAA, 0x22},
    {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
    {0xEE, 0x55, 0xBB, 0x55, 0xEE, 0x55, 0xBB, 0x55},
    {0xEE, 0xDD, 0xBB, 0x77, 0xEE, 0xDD, 0xBB, 0x77},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
};

} // namespace

int pxTst() { return 0; }

// Takes inclusive corners and clips them to the screen before the order test, so a box wholly off
// screen is refused and the old viewport stays.
int pxView(int x0, int y0, int x1, int y1) {
    if (px_prologue() != 0) return -1;
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 > PXScreen.width - 1) x1 = PXScreen.width - 1;
    if (y1 > PXScreen.height - 1) y1 = PXScreen.height - 1;
    if (x1 < x0 || y1 < y0) return -1;
    PXState.view_x0 = x0;
    PXState.view_y0 = y0;
    // The far edges are stored exclusive: on a screen 640 wide, x1 = 700 is clipped to 639 and
    // kept as 640. pxQVwp takes the 1 off again.
    PXState.view_x1 = x1 + 1;
    PXState.view_y1 = y1 + 1;
    return 0;
}

int pxQVwp(int* x0, int* y0, int* x1, int* y1) {
    Pump_PX_Messages();
    if (PXState.mode == 0) return -1;
    if (x0) *x0 = PXState.view_x0;
    if (y0) *y0 = PXState.view_y0;
    if (x1) *x1 = PXState.view_x1 - 1;
    if (y1) *y1 = PXState.view_y1 - 1;
    return 0;
}

int pxFgc(PX_COLOR color) {
    PXState.foreground = color;
    return 0;
}
int pxBgc(PX_COLOR color) {
    PXState.background = color;
    return 0;
}
int pxQFgc(int* color) {
    if (color) *color = PXState.foreground;
    return 0;
}
int pxQBgc(int* color) {
    if (color) *color = PXState.background;
    return 0;
}

int pxSBop(int op) {
    if (px_prologue() != 0) return -1;
    if (op < 0 || op > 3) return -1;
    // The mix of the back-buffer DC is set only on a change, so operation has to stay equal to
    // what the DC was last given.
    if (op != PXState.operation) {
        PXState.operation = op;
        plat_dc_set_mix(plat_window_dc(PXScreen.win, PLAT_DC_BACK_BUFFER), op);
    }
    return 0;
}

int pxQBop(int* op) {
    Pump_PX_Messages();
    if (PXState.mode == 0) return -1;
    if (op) *op = PXState.operation;
    return 0;
}

int pxSLn(int style) {
    if (px_prologue() != 0) return -1;
    if (style < 0 || style > 5) return -1;
    PXState.line_pattern = k_line_styles[style];
    // line_bit 0 marks a solid line; otherwise the pattern starts at its top bit.
    PXState.line_bit = style == 0 ? 0 : 0x8000;
    return 0;
}

int pxSULn(int pattern) {
    if (px_prologue() != 0) return -1;
    PXState.line_pattern = uint16_t(pattern & 0xFFFF);
    // A caller's pattern of 0xFFFF gets the same solid marker as style 0.
    PXState.line_bit = PXState.line_pattern == 0xFFFF ? 0 : 0x8000;
    return 0;
}

int pxQLn(int* pattern) {
    if (px_prologue() != 0) return -1;
    if (pattern) *pattern = PXState.line_pattern;
    return 0;
}

int pxSFA(int n) {
    if (px_prologue() != 0) return -1;
    if (n < 0 || n > 31) return -1;
    if (n == 0) {
        // The rows are rewritten only when the fill was not solid, since fill_solid = 1 already
        // implies sixteen rows of 0xFFFF.
        if (!PXState.fill_solid) {
            for (uint16_t& r : PXState.fill_pattern) r = 0xFFFF;
            PXState.fill_solid = 1;
        }
        return 0;
    }
    // Multiplying by 257 copies the tile byte into both halves of the word, 0x88 giving 0x8888,
    // and r % 8 repeats the eight rows, so the tile fills 16 x 16.
    for (int r = 0; r < 16; ++r) PXState.fill_pattern[r] = uint16_t(k_fill_tiles[n][r % 8] * 257);
    PXState.fill_solid = 0;
    return 0;
}

int pxSUFA(const int rows[16]) {
    if (px_prologue() != 0) return -1;
    if (!rows) return -1;
    int solid = 1;
    for (int r = 0; r < 16; ++r) {
        PXState.fill_pattern[r] = uint16_t(rows[r] & 0xFFFF);
        // One row with a clear bit is enough to make the fill count as patterned.
        if (PXState.fill_pattern[r] != 0xFFFF) solid = 0;
    }
    PXState.fill_solid = solid;
    return 0;
}

int pxQFA(int rows[16]) {
    Pump_PX_Messages();
    if (PXState.mode == 0) return -1;
    if (rows)
        for (int r = 0; r < 16; ++r) rows[r] = PXState.fill_pattern[r];
    return 0;
}

int pxDrawMode(int on) {
    int prev = PXState.drawing_on;
    PXState.drawing_on = on;
    // Any change of the switch, on or off, shows the back buffer; setting the same value again
    // does not.
    if (on != prev) Blit_Back_Buffer();
    return prev;
}

int pxBuff(int mode) {
    int prev = PXState.update_mode;
    PXState.update_mode = mode;
    // Mode 0 blits each time it is set, and leaving mode -1 blits once: -1 to 2 does, 1 to 2 does
    // not.
    if (mode == 0 || (mode != -1 && prev == -1)) Blit_Back_Buffer();
    return prev;
}

int pxFlsh() {
    Blit_Back_Buffer();
    return 0;
}

// Moves a one-bit pattern mask n pixels along the 16-bit pattern, from the top bit down and round
// again: 0x8000 after 3 is 0x1000, and 0x0001 after 1 is 0x8000.
uint16_t px_bit_after(uint16_t bit, int64_t n) {
    // The solid marker 0 has no bit to find, and __builtin_clz is undefined for 0, so it counts as
    // the start of the pattern.
    if (bit == 0) bit = 0x8000;
    int p = 31 - __builtin_clz(unsigned(bit));
    // The remainder in C++ may be negative, so 16 is added before the second reduction; a negative
    // n therefore steps backwards, 0x8000 after -1 giving 0x0001.
    int q = int(((int64_t(p) - n % 16) % 16 + 16) % 16);
    return uint16_t(1u << q);
}
