// Pixel blocks: saving and restoring screen rectangles and row parts,
// moving blocks, raster copies from device contexts, colour masks.
#include "pxint.h"
#include "px_watch.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies 32-bit pixels between the back buffer, caller memory and device contexts, and within the
// buffer itself. Functions that touch the screen call px_prologue before reading or writing it;
// those that change it do nothing and return 0 while drawing is off, and otherwise finish by
// reporting the changed area and calling px_after_draw. Saving and restoring refuse a rectangle
// not wholly on screen, because pixel() checks nothing, while pxMove and QVEBitBlt clip their
// target. Corners are inclusive except in pxColorMask.
bool on_screen(int x0, int y0, int x1, int y1) {
    return x1 >= x0 && y1 >= y0 && x0 >= 0 && y0 >= 0 && x1 < PXScreen.width &&
           y1 < PXScreen.height;
}

uint32_t* pixel(int x, int y) { return PXScreen.bits + ptrdiff_t(y) * PXScreen.stride + x; }

} // namespace

// Gives the buffer size for pxSvRc and pxStRc at 4 bytes a pixel: corners (0,0) and (9,4) need 10
// * 5 * 4 = 200 bytes. Either result pointer may be null.
int pxQSvR(int x0, int y0, int x1, int y1, int* bits_per_pixel, int* bytes) {
    if (PXState.mode == 0) return -1;
    int64_t w = int64_t(x1) - x0 + 1, h = int64_t(y1) - y0 + 1;
    if (w <= 0 || h <= 0) return -1;
    int64_t n = w * h * 4;
    if (n > 2147483647) return -1; // the size must fit the int the caller gets
    if (bits_per_pixel) *bits_per_pixel = 32;
    if (bytes) *bytes = int(n);
    return 0;
}

int pxSvRc(int x0, int y0, int x1, int y1, void* buf) {
    if (px_prologue() != 0) return -1;
    if (!buf || !on_screen(x0, y0, x1, y1)) return -1;
    size_t w = size_t(x1 - x0 + 1);
    uint32_t* out = static_cast<uint32_t*>(buf);
    // Rows are packed without the screen's stride, so pxStRc must be given the same width to put
    // them back.
    for (int y = y0; y <= y1; ++y, out += w) std::memcpy(out, pixel(x0, y), w * 4);
    return 0;
}

int pxStRc(int x0, int y0, int x1, int y1, const void* buf) {
    if (px_prologue() != 0) return -1;
    if (!PXState.drawing_on) return 0;
    if (!buf || !on_screen(x0, y0, x1, y1)) return -1;
    size_t w = size_t(x1 - x0 + 1);
    const uint32_t* in = static_cast<const uint32_t*>(buf);
    for (int y = y0; y <= y1; ++y, in += w) std::memcpy(pixel(x0, y), in, w * 4);
    if (PX_Watch.cover) PX_Watch.cover(x0, y0, x1, y1);
    Mark_Dirty_Rect(x0, y0, x1, y1);
    px_after_draw();
    return 0;
}

int pxQSav(int n, int* bits_per_pixel, int* bytes) {
    if (n <= 0 || PXState.mode == 0) return -1;
    // The largest n accepted is 536870911, which gives 2147483644 bytes.
    if (int64_t(n) * 4 > 2147483647) return -1;
    if (bits_per_pixel) *bits_per_pixel = 32;
    if (bytes) *bytes = n * 4;
    return 0;
}

int pxSave(int x0, int x1, int y, void* buf) {
    if (px_prologue() != 0) return -1;
    if (!buf || !on_screen(x0, y, x1, y)) return -1;
    std::memcpy(buf, pixel(x0, y), size_t(x1 - x0 + 1) * 4);
    return 0;
}

int pxStor(int x0, int x1, int y, const void* buf) {
    if (px_prologue() != 0) return -1;
    if (!PXState.drawing_on) return 0;
    if (!buf || !on_screen(x0, y, x1, y)) return -1;
    std::memcpy(pixel(x0, y), buf, size_t(x1 - x0 + 1) * 4);
    Mark_Dirty_Rect(x0, y, x1, y);
    px_after_draw();
    return 0;
}

// The buffer stands for the whole part x0..x1, but only p0..p1 is copied, to its own place in it:
// x0 = 10 and p0 = 14 start at element 4. Only p0..p1 has to be on screen.
int pxPSav(int x0, int x1, int y, int p0, int p1, void* buf) {
    if (!(x0 <= p0 && p0 <= p1 && p1 <= x1)) return -1;
    if (px_prologue() != 0) return -1;
    if (!buf || !on_screen(p0, y, p1, y)) return -1;
    std::memcpy(static_cast<uint32_t*>(buf) + (int64_t(p0) - x0), pixel(p0, y),
                size_t(p1 - p0 + 1) * 4);
    return 0;
}

// Counterpart of pxPSav with the same buffer layout; elements outside p0..p1 are not read.
int pxPSto(int x0, int x1, int y, int p0, int p1, const void* buf) {
    if (!PXState.drawing_on) return 0;
    if (!(x0 <= p0 && p0 <= p1 && p1 <= x1)) return -1;
    if (px_prologue() != 0) return -1;
    if (!buf || !on_screen(p0, y, p1, y)) return -1;
    std::memcpy(pixel(p0, y), static_cast<const uint32_t*>(buf) + (int64_t(p0) - x0),
                size_t(p1 - p0 + 1) * 4);
    Mark_Dirty_Rect(p0, y, p1, y);
    px_after_draw();
    return 0;
}

int pxBCpy(void* dst, int dst_index, const void* src, int src_index, int count) {
    if (count < 0) return -1;
    if (count == 0) return 0;
    if (!dst || !src) return -1;
    // Indices and count are in pixels, not bytes, and the two ranges may overlap.
    std::memmove(static_cast<uint32_t*>(dst) + dst_index,
                 static_cast<const uint32_t*>(src) + src_index, size_t(count) * 4);
    return 0;
}

int pxMove(int x0, int y0, int x1, int y1, int dx, int dy) {
    if (px_prologue() != 0) return -1;
    if (!PXState.drawing_on) return 0;
    if (!on_screen(x0, y0, x1, y1)) return -1;
    if (dx == 0 && dy == 0) return 0;
    // The target, clipped to the screen; the source follows the clipping.
    int64_t tx0 = std::max<int64_t>(int64_t(x0) + dx, 0);
    int64_t tx1 = std::min<int64_t>(int64_t(x1) + dx, PXScreen.width - 1);
    int64_t ty0 = std::max<int64_t>(int64_t(y0) + dy, 0);
    int64_t ty1 = std::min<int64_t>(int64_t(y1) + dy, PXScreen.height - 1);
    if (tx1 < tx0 || ty1 < ty0) return -1;
    size_t w = size_t(tx1 - tx0 + 1);
    // For columns 0..99 and dx = -30 the target is clipped to 0..69, so the source starts at 30.
    int sx = int(tx0 - dx);
    auto copy_row = [&](int64_t ty) {
        std::memmove(pixel(int(tx0), int(ty)), pixel(sx, int(ty - dy)), w * 4);
    };
    // Moving down copies the bottom row first, else a source row would be overwritten before it is
    // read. Overlap within a row is left to memmove.
    if (dy > 0)
        for (int64_t ty = ty1; ty >= ty0; --ty) copy_row(ty);
    else
        for (int64_t ty = ty0; ty <= ty1; ++ty) copy_row(ty);
    if (PX_Watch.move) PX_Watch.move(sx, int(ty0 - dy), sx + int(w) - 1, int(ty1 - dy), dx, dy);
    // The target is marked dirty only when the scroll call reports false.
    if (!Scroll_Screen_Rect(int(tx0), int(ty0), int(tx1), int(ty1), dx, dy))
        Mark_Dirty_Rect(int(tx0), int(ty0), int(tx1), int(ty1));
    px_after_draw();
    return 0;
}

int QVEBitBlt(PLAT_DC* src, int sx, int sy, int x0, int y0, int x1, int y1, uint32_t rop) {
    if (px_prologue() != 0) return -1;
    if (!PXState.drawing_on) return 0;
    int64_t l = std::max(x0, PXState.view_x0), t = std::max(y0, PXState.view_y0);
    // The viewport's end is exclusive and x1, y1 are inclusive, hence the - 1. An empty
    // intersection counts as success.
    int64_t r = std::min(x1, PXState.view_x1 - 1), b = std::min(y1, PXState.view_y1 - 1);
    if (r < l || b < t) return 0;
    // Clipped at the left or top, the source moves along by the clipped
    // amount, so the picture keeps its place.
    int64_t ssx = int64_t(sx) + (l - x0), ssy = int64_t(sy) + (t - y0);
    if (ssx > 2147483647 || ssy > 2147483647) return 0;
    PLAT_DC* dst = plat_window_dc(PXScreen.win, PLAT_DC_BACK_BUFFER);
    if (plat_dc_blit(dst, int(l), int(t), int(r - l + 1), int(b - t + 1), src, int(ssx), int(ssy),
                     rop) != 0)
        return -1;
    Mark_Dirty_Rect(int(l), int(t), int(r), int(b));
    px_after_draw();
    return 0;
}

// Writes one bit per pixel, leftmost in the highest bit, set where the screen has the colour. x1
// and y1 are exclusive here, and pixels off screen stay 0.
int pxColorMask(int x0, int y0, int x1, int y1, unsigned char* out, int bytes_per_row,
                PX_COLOR color) {
    if (px_prologue() != 0) return -1;
    if (!out || bytes_per_row <= 0) return -1;
    if (x1 <= x0 || y1 <= y0) return 0;
    uint32_t v = Get_PX_Pixel_Value(color);
    int64_t w = int64_t(x1) - x0;
    int64_t nbytes = (w + 7) / 8;
    // For w = 10 two bytes are needed; with bytes_per_row = 1 only the first 8 columns are tested.
    // Bytes of a row beyond nbytes are not touched.
    if (nbytes > bytes_per_row) nbytes = bytes_per_row; // never past a row
    for (int64_t r = 0; r < int64_t(y1) - y0; ++r) {
        unsigned char* row = out + r * bytes_per_row;
        std::memset(row, 0, size_t(nbytes));
        int64_t y = y0 + r;
        for (int64_t c = 0; c < std::min(w, nbytes * 8); ++c) {
            int64_t x = x0 + c;
            if (x < 0 || y < 0 || x >= PXScreen.width || y >= PXScreen.height) continue;
            // The buffer pixel's top byte is masked off before comparing. Column 9 sets 0x40 in
            // byte 1.
            if ((*pixel(int(x), int(y)) & 0xFFFFFFu) == v) row[c >> 3] |= uint8_t(0x80 >> (c & 7));
        }
    }
    return 0;
}
