// Placed blocks: trimming, page rows, turned copies, stripes, device contexts.
#include "kvlraster/block.h"

#include "plat/display.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Draws placed 1-, 24- and 32-bit rasters into output rows or a device context, and trims, turns
// and joins rasters. Trim_Block_Raster narrows the view that origin, width and height give of the
// stored rows and shifts the block by what it cut. Block_Row_To_Output serves one output row per
// call, fetching turned source pixels through gather8 or a pointer step, so it needs no turned
// copy. The caller's content flag decides whether a block overwrites the row or only adds its ink.
// Raster_Rotate builds a separate turned raster, while the joining functions replace the first
// raster's rows with a new, longer buffer.
const unsigned char white32[4] = {255, 255, 255, 0};

bool valid_depth(int d) { return d == 1 || d == 24 || d == 32; }

// Starts from origin, not from rows: trimming moves origin into the buffer, while rows stays the
// pointer to free. The product is formed in 64 bits so that tall, wide rasters do not overflow
// int.
unsigned char* row_at(const KVL_RASTER* r, int y) { return r->origin + (long long)y * r->stride; }

bool turned_quarter(int turn) { return turn == KVL_TURN_LEFT || turn == KVL_TURN_RIGHT; }

// Width of a row in trimming units: bytes for 1 bit, pixels for colour.
int units(const KVL_RASTER* r) { return r->depth == 1 ? (r->width + 7) / 8 : r->width; }

// In 1-bit rasters a set bit is ink, so a unit is white only if all eight pixels of its byte are
// clear. A 32-bit pixel must also have a fourth byte of 0: 255, 255, 255, 255 does not count as
// white.
bool unit_white(const KVL_RASTER* r, const unsigned char* row, int i)
{
    if (r->depth == 1)
        return row[i] == 0;
    if (r->depth == 24) {
        const unsigned char* p = row + (long long)i * 3;
        return p[0] == 255 && p[1] == 255 && p[2] == 255;
    }
    return std::memcmp(row + (long long)i * 4, white32, 4) == 0;
}

// Both ends are included. Units are bytes or pixels as counted by units(), so callers must not
// pass pixel columns for a 1-bit raster.
bool range_white(const KVL_RASTER* r, int y, int from, int to)
{
    const unsigned char* row = row_at(r, y);
    for (int i = from; i <= to; ++i)
        if (!unit_white(r, row, i))
            return false;
    return true;
}

// Source coordinates of pixel (x, y) of the turned picture.
inline void source_of(int turn, int w, int h, int x, int y, int* sx, int* sy)
{
    // w and h are the size of the unturned source. With w = 4 and h = 3, pixel (0, 0) of the left
    // turn comes from (3, 0), so the right column becomes the top row; for the right turn it comes
    // from (0, 2), so the left column is read from the bottom up.
    switch (turn) {
    case KVL_TURN_LEFT:
        *sx = w - 1 - y;
        *sy = x;
        break;
    case KVL_TURN_HALF:
        *sx = w - 1 - x;
        *sy = h - 1 - y;
        break;
    case KVL_TURN_RIGHT:
        *sx = y;
        *sy = h - 1 - x;
        break;
    default:
        *sx = x;
        *sy = y;
    }
}

// Bits j0 .. j0 + count - 1 (count 1..8) of row `ry` of the turned
// picture of a 1-bit raster, gathered into one byte (first pixel in bit 7).
// Quarter turns walk one raster column from row to row, the half turn a
// raster row from its right end.
inline unsigned gather8(const KVL_RASTER* r, int turn, int ry, int j0, int count)
{
    unsigned v = 0;
    switch (turn) {
    case KVL_TURN_LEFT: { // R(W - 1 - ry, j)
        // Row ry of the left turn is one fixed source column, so byte offset and bit mask are
        // worked out once and only the row changes with i.
        const int sx = r->width - 1 - ry;
        const unsigned char* p = row_at(r, j0) + (sx >> 3);
        const unsigned m = 0x80u >> (sx & 7);
        const long long s = r->stride;
        for (int i = 0; i < count; ++i)
            if (p[i * s] & m)
                v |= 0x80u >> i;
        break;
    }
    case KVL_TURN_RIGHT: { // R(ry, H - 1 - j)
        // Same column walk as for the left turn, but starting at the lowest source row that is
        // needed and going up, hence the negative index.
        const unsigned char* p = row_at(r, r->height - 1 - j0) + (ry >> 3);
        const unsigned m = 0x80u >> (ry & 7);
        const long long s = r->stride;
        for (int i = 0; i < count; ++i)
            if (p[-i * s] & m)
                v |= 0x80u >> i;
        break;
    }
    case KVL_TURN_HALF: { // R(W - 1 - j, H - 1 - ry)
        const unsigned char* row = row_at(r, r->height - 1 - ry);
        for (int i = 0, sx = r->width - 1 - j0; i < count; ++i, --sx)
            if (row[sx >> 3] & (0x80u >> (sx & 7)))
                v |= 0x80u >> i;
        break;
    }
    default: // j0 is a multiple of 8
        // Needs no shifting because j0 falls on a byte boundary. The mask keeps the first count
        // pixels: for count = 3, 0xFF00 >> 3 is 0x1FE0, whose low byte 0xE0 keeps bits 7 to 5 and
        // drops padding bits.
        v = row_at(r, ry)[j0 >> 3] & (0xFF00u >> count);
    }
    return v;
}

// ORs n bytes of src into dst, eight at a time where it can.
void or_bytes(unsigned char* dst, const unsigned char* src, long long n)
{
    long long i = 0;
    for (; i + 8 <= n; i += 8) {
        // memcpy into locals avoids unaligned access, as dst may start at any byte of the row. OR
        // works bit by bit, so the byte order of the machine does not matter.
        uint64_t a, b;
        std::memcpy(&a, dst + i, 8);
        std::memcpy(&b, src + i, 8);
        a |= b;
        std::memcpy(dst + i, &a, 8);
    }
    for (; i < n; ++i)
        dst[i] |= src[i];
}

// A 1-bit block's T row into a colour row of D bits: ink black; paper white
// unless only content is written. Whole white bytes of a later block are
// skipped.
template <int D>
void mono_to_colour(const KVL_RASTER* r, int turn, int ry, int pixels, bool content_only,
                    unsigned char* dst)
{
    constexpr int B = D / 8;
    static const unsigned char ink[4] = {0, 0, 0, 0};
    for (int j0 = 0; j0 < pixels; j0 += 8, dst += 8 * B) {
        const int count = pixels - j0 < 8 ? pixels - j0 : 8;
        const unsigned v = gather8(r, turn, ry, j0, count);
        // dst still moves on by eight pixels here, since the step sits in the loop header; what
        // earlier blocks wrote there stays visible.
        if (!v && content_only)
            continue;
        for (int i = 0; i < count; ++i) {
            if (v & (0x80u >> i))
                std::memcpy(dst + i * B, ink, B);
            else if (!content_only)
                std::memcpy(dst + i * B, white32, B); // 255, 255, 255 (, 0)
        }
    }
}

// A colour block's T row (S bits) into a colour row of D bits. The source
// is walked by a pointer step: a pixel for turns 0 and 2, a row for the
// quarter turns.
template <int S, int D>
void colour_to_colour(const KVL_RASTER* r, int turn, int ry, int pixels, bool content_only,
                      unsigned char* dst)
{
    constexpr int SB = S / 8, DB = D / 8;
    int sx, sy;
    // Only the first pixel of the row goes through source_of; the step chosen below leads to the
    // others. It has to agree with source_of: for the left turn sy grows with x, so one pixel to
    // the right means one source row down.
    source_of(turn, r->width, r->height, 0, ry, &sx, &sy);
    const unsigned char* p = row_at(r, sy) + (long long)sx * SB;
    long long step = SB;
    if (turn == KVL_TURN_HALF)
        step = -SB;
    else if (turn == KVL_TURN_LEFT)
        step = r->stride;
    else if (turn == KVL_TURN_RIGHT)
        step = -(long long)r->stride;
    for (int j = 0; j < pixels; ++j, p += step, dst += DB) {
        // p[3] is read only for 32-bit sources; a 24-bit pixel has no fourth byte, and p[3] would
        // belong to its neighbour.
        const bool white = p[0] == 255 && p[1] == 255 && p[2] == 255 && (S == 24 || p[3] == 0);
        if (white) {
            if (!content_only)
                std::memcpy(dst, white32, DB);
            continue;
        }
        dst[0] = p[0];
        dst[1] = p[1];
        dst[2] = p[2];
        if (D == 32)
            dst[3] = S == 32 ? p[3] : 0;
    }
}

} // namespace

// The block's x counts bytes of a 1-bit row, that is steps of 8 pixels, at every depth; its y
// counts rows.
int Block_X(const KVL_PLACED_BLOCK* b) { return b && b->raster ? 8 * b->x : 0; }
int Block_Y(const KVL_PLACED_BLOCK* b) { return b && b->raster ? b->y : 0; }

// Height as placed on the page: a quarter turn swaps the raster's sides. Block_Width mirrors this.
int Block_Height(const KVL_PLACED_BLOCK* b)
{
    if (!b || !b->raster)
        return 0;
    return turned_quarter(b->turn) ? b->raster->width : b->raster->height;
}

int Block_Width(const KVL_PLACED_BLOCK* b)
{
    if (!b || !b->raster)
        return 0;
    return turned_quarter(b->turn) ? b->raster->height : b->raster->width;
}

// Cuts white margins by changing origin, width and height only; no pixel is moved, no memory is
// freed and stride stays. Code that walks the rows must therefore use stride and never derive it
// from width. Rows cut off are added to leading and trailing, and the block's position shifts so
// that the remaining ink stays in place on the page.
void Trim_Block_Raster(KVL_PLACED_BLOCK* b)
{
    if (!b || !b->raster)
        return;
    KVL_RASTER* r = b->raster;
    if (!r->origin || r->width <= 0 || r->height <= 0 || !valid_depth(r->depth))
        return;
    const int w = r->width, h = r->height, u = units(r);
    // Right margin: the fewest white units at a row's right end.
    int k = u;
    // The scan may stop early once k is 0, but then some row ended in ink and all_white is already
    // false.
    bool all_white = true;
    for (int y = 0; y < h && k > 0; ++y) {
        const unsigned char* row = row_at(r, y);
        int n = 0;
        while (n < u && unit_white(r, row, u - 1 - n))
            ++n;
        if (n < u)
            all_white = false;
        if (n < k)
            k = n;
    }
    if (all_white && k == u) {
        // A wholly white raster is reduced to height 0. Unturned, its rows count as trailing and y
        // stays; after a half turn they count as leading and y moves down by h. Quarter-turned
        // blocks are left as they are.
        if (b->turn == KVL_TURN_NONE) {
            r->trailing += h;
            r->height = 0;
            r->width = 0;
        } else if (b->turn == KVL_TURN_HALF) {
            r->leading += h;
            r->height = 0;
            b->y += h;
        }
        return;
    }
    if (turned_quarter(b->turn))
        return;
    // Left margin, leaving at least one unit.
    int m = u - k - 1;
    // m can only shrink: each row is searched no further than the smallest margin found so far. A
    // row that is white up to m leaves it unchanged.
    for (int y = 0; y < h && m > 0; ++y) {
        const unsigned char* row = row_at(r, y);
        int n = 0;
        while (n < m && unit_white(r, row, n))
            ++n;
        if (n < m)
            m = n;
    }
    const int last = u - k - 1;
    int bottom = 0;
    // Columns outside m..last are white in every row, so testing this range is enough. At least
    // one row holds ink here, which stops both this loop and the one for top and leaves rows_left
    // at 1 or more.
    while (bottom < h && range_white(r, h - 1 - bottom, m, last))
        ++bottom;
    int top = 0;
    while (top < h - bottom && range_white(r, top, m, last))
        ++top;
    const int rows_left = h - top - bottom;
    // Upside down, the raster's bottom rows are the first on the page, so bottom goes to leading
    // and to y, and top to trailing. The side margins stay in this case; width and x are not
    // touched.
    if (b->turn == KVL_TURN_HALF) {
        r->origin += (long long)top * r->stride;
        r->height = rows_left;
        r->leading += bottom;
        r->trailing += top;
        b->y += bottom;
        return;
    }
    int cut_bytes;
    if (r->depth == 1) {
        cut_bytes = m;
        r->origin += (long long)top * r->stride + m;
        // With nothing cut on the right, the true pixel width must survive: w = 20, m = 1 gives
        // 12. Otherwise the last kept byte is a full one: w = 20, so u = 3, with k = 1 and m = 1
        // gives 8.
        r->width = k == 0 ? w - 8 * m : 8 * (u - k - m);
    } else {
        // The block's x can only express steps of 8 pixels, so the left cut is rounded down. For m
        // = 13, 8 pixels go, x grows by 1 and 5 white pixels remain. The right cut k needs no
        // rounding.
        int m8 = m - m % 8;
        cut_bytes = m8 / 8;
        r->origin += (long long)top * r->stride + (long long)m8 * (r->depth / 8);
        r->width = w - k - m8;
    }
    r->height = rows_left;
    r->leading += top;
    r->trailing += bottom;
    b->y += top;
    b->x += cut_bytes;
}

// Writes the part of the block that falls on output row y; row_width is in pixels. If *content is
// 0 the block lays down its paper as well as its ink, otherwise white leaves the row as it was.
// *content becomes 1 once the block has reached the row, even if all its pixels there are white;
// on the early returns it stays unchanged. Colour is never reduced: a 1-bit output row accepts
// 1-bit blocks only.
void Block_Row_To_Output(const KVL_PLACED_BLOCK* b, int y, int* content, unsigned char* row,
                         int row_width, int row_depth)
{
    if (!b || !b->raster || !content || !row)
        return;
    const KVL_RASTER* r = b->raster;
    const int s = r->depth, d = row_depth;
    if (!valid_depth(d) || !valid_depth(s) || (d == 1 && s != 1) || !r->origin)
        return;
    const int turn = b->turn & 3;
    const int tw = turned_quarter(turn) ? r->height : r->width;
    const int th = turned_quarter(turn) ? r->width : r->height;
    const int ry = y - b->y;
    if (ry < 0 || ry >= th)
        return;
    const int flag = *content;
    if (d == 1) {
        // Room is counted in whole bytes: a row of 100 pixels has 13, and a block at x = 2 may
        // fill 11 of them.
        const long long room = ((long long)row_width + 7) / 8 - b->x;
        if (room <= 0 || b->x < 0)
            return;
        unsigned char* dst = row + b->x;
        if (turn == KVL_TURN_NONE) {
            const unsigned char* src = row_at(r, ry);
            int n = int(room < r->stride ? room : r->stride);
            if (n <= 0)
                return;
            if (flag)
                or_bytes(dst, src, n);
            else
                std::memcpy(dst, src, size_t(n));
        } else {
            // Turned rows are ORed in whatever the flag says, so the row has to be zeroed before
            // the first block is drawn into it.
            long long pixels = room * 8 < tw ? room * 8 : tw;
            if (pixels <= 0)
                return;
            for (int j0 = 0; j0 < pixels; j0 += 8) {
                const int count = pixels - j0 < 8 ? int(pixels - j0) : 8;
                if (unsigned v = gather8(r, turn, ry, j0, count))
                    dst[j0 >> 3] |= (unsigned char)v;
            }
        }
        *content = 1;
        return;
    }
    // Here room is in pixels, and the block is clipped at the right edge of the row. A block
    // starting left of the row is not drawn at all.
    const long long room = (long long)row_width - 8LL * b->x;
    const int pixels = int(room < tw ? room : tw);
    if (pixels <= 0 || b->x < 0)
        return;
    unsigned char* dst = row + 8LL * b->x * (d / 8);
    // The plain copy also carries white pixels over, which is right only while the row has no
    // content yet. With the flag set, the same depths go through colour_to_colour, which leaves
    // white out.
    if (turn == KVL_TURN_NONE && s == d && !flag)
        std::memcpy(dst, row_at(r, ry), size_t(pixels) * size_t(d / 8));
    else if (s == 1)
        (d == 24 ? mono_to_colour<24> : mono_to_colour<32>)(r, turn, ry, pixels, flag, dst);
    else if (s == 24)
        (d == 24 ? colour_to_colour<24, 24> : colour_to_colour<24, 32>)(r, turn, ry, pixels, flag,
                                                                        dst);
    else
        (d == 24 ? colour_to_colour<32, 24> : colour_to_colour<32, 32>)(r, turn, ry, pixels, flag,
                                                                        dst);
    *content = 1;
}

// Returns a new raster that the caller owns, or null for bad arguments or lack of memory; the
// source is not changed. Unlike Block_Row_To_Output, it refuses a turn outside 0..3 instead of
// masking it.
KVL_RASTER* Raster_Rotate(const KVL_RASTER* r, int turn)
{
    if (!r || turn < 0 || turn > 3 || !valid_depth(r->depth))
        return nullptr;
    const int tw = turned_quarter(turn) ? r->height : r->width;
    const int th = turned_quarter(turn) ? r->width : r->height;
    KVL_RASTER* t = Raster_Create(0, tw, th, 0, 0, 0);
    if (!t)
        return nullptr;
    if (!Raster_Set_Depth(t, r->depth)) {
        Raster_Free(t);
        Raster_Out_Of_Memory();
        return nullptr;
    }
    if (!r->origin)
        return t;
    if (turn == KVL_TURN_NONE) {
        // Row by row: a trimmed source keeps its wider stride.
        int n = r->stride < t->stride ? r->stride : t->stride;
        for (int y = 0; y < th; ++y)
            std::memcpy(row_at(t, y), row_at(r, y), size_t(n));
        return t;
    }
    const int bpp = r->depth / 8;
    for (int y = 0; y < th; ++y) {
        unsigned char* dst = row_at(t, y);
        if (r->depth == 1) {
            // The last byte of a row may cover fewer than 8 pixels: for tw = 20 the third call
            // asks for 4, and the remaining bits are written as 0.
            for (int x = 0; x < tw; x += 8)
                dst[x >> 3] = (unsigned char)gather8(r, turn, y, x, tw - x < 8 ? tw - x : 8);
            continue;
        }
        for (int x = 0; x < tw; ++x) {
            int sx, sy;
            source_of(turn, r->width, r->height, x, y, &sx, &sy);
            std::memcpy(dst + (long long)x * bpp, row_at(r, sy) + (long long)sx * bpp,
                        size_t(bpp));
        }
    }
    return t;
}

// Puts the rows of b below those of a and returns a, or null with a left unchanged. Both must
// already have the pixel format described by set. b is only read and stays with its owner.
KVL_RASTER* Raster_Concat_Rows(KVL_RASTER* a, const KVL_RASTER* b, const KVL_PIXEL_SET* set)
{
    if (!a || !b || !set || !a->origin || !b->origin)
        return nullptr;
    const int bpp = set->bytes;
    const int stride = a->stride > b->stride ? a->stride : b->stride;
    const int width = a->width > b->width ? a->width : b->width;
    const long long height = (long long)a->height + b->height;
    // One row more than the height is allocated. The sum is taken in 64 bits, so the limits below
    // are tested before anything is narrowed to int or size_t.
    const long long bytes = (height + 1) * stride;
    if (height > 0x7FFFFFFF || bytes > KVL_RASTER_MAX_BYTES ||
        (long long)width * bpp > stride)
        return nullptr;
    auto* rows = static_cast<unsigned char*>(Raster_Alloc(size_t(bytes), 1));
    if (!rows)
        return nullptr;
    const unsigned char white[4] = {255, 255, 255, 0};
    unsigned char* dst = rows;
    const KVL_RASTER* parts[2] = {a, b};
    for (const KVL_RASTER* src : parts) {
        for (int y = 0; y < src->height; ++y, dst += stride) {
            std::memcpy(dst, row_at(src, y), size_t(src->width) * size_t(bpp));
            // The narrower raster is filled up with white on the right to the common width.
            for (int x = src->width; x < width; ++x)
                std::memcpy(dst + (long long)x * bpp, white, size_t(bpp));
        }
    }
    // Only now may the old buffer go, as the loop above read from it. rows is freed rather than
    // origin, which may point inside the buffer after trimming.
    std::free(a->rows);
    a->rows = a->origin = rows;
    a->height = int(height);
    a->width = width;
    a->stride = stride;
    return a;
}

// Appends b below a and takes b over: every way out releases it unless it is protected, so the
// caller must not use an unprotected b afterwards. If memory or the size limit fails, a keeps its
// old rows and b is still released.
void Raster_Append_Stripe(KVL_RASTER* a, KVL_RASTER* b)
{
    auto release = [&]() {
        if (b && b->protection == KVL_UNPROTECTED)
            Raster_Free(b);
    };
    if (!a || !a->origin || a->stride == 0 || !b || !b->origin || !valid_depth(a->depth) ||
        !valid_depth(b->depth)) {
        release();
        return;
    }
    int depth = a->depth > b->depth ? a->depth : b->depth;
    // A 1-bit raster meeting a 24-bit one becomes 24 bits; anything meeting
    // 32 bits becomes 32.
    if (!Raster_Set_Depth(b, depth) || !Raster_Set_Depth(a, depth)) {
        release();
        return;
    }
    if (depth != 1) {
        Raster_Concat_Rows(a, b, depth == 24 ? Raster_Pixel_Set24(a) : Raster_Pixel_Set32(a));
        release();
        return;
    }
    // 1-bit rows are copied by whole stride bytes, so no bits have to be shifted; the larger
    // stride makes room for both rasters.
    const int stride = a->stride > b->stride ? a->stride : b->stride;
    const long long height = (long long)a->height + b->height;
    const long long bytes = (height + 1) * stride;
    unsigned char* rows = nullptr;
    if (height <= 0x7FFFFFFF && bytes <= KVL_RASTER_MAX_BYTES)
        rows = static_cast<unsigned char*>(Raster_Alloc(size_t(bytes), 1));
    if (rows) {
        unsigned char* dst = rows;
        const KVL_RASTER* parts[2] = {a, b};
        for (const KVL_RASTER* src : parts)
            for (int y = 0; y < src->height; ++y, dst += stride)
                std::memcpy(dst, row_at(src, y), size_t(src->stride));
        std::free(a->rows);
        a->rows = a->origin = rows;
        a->height = int(height);
        a->width = a->width > b->width ? a->width : b->width;
        a->stride = stride;
    }
    release();
}

void Raster_To_DC(PLAT_DC* dc, KVL_RASTER* r)
{
    if (!dc || !r || !r->origin || r->width <= 0 || r->height <= 0 || !valid_depth(r->depth))
        return;
    const int w = r->width, h = r->height;
    if (r->depth == 1) {
        // A monochrome context shows 0 as black, the raster 1 as ink: the
        // bits go over inverted, the raster itself is not touched.
        static PLAT_DC* mono = nullptr;
        // The monochrome context is kept between calls and resized for each raster, so all calls
        // share it and must not overlap.
        if (!mono)
            mono = plat_dc_create_mono(w, h);
        else
            plat_dc_mono_resize(mono, w, h);
        if (!mono)
            return;
        int mw = 0, mh = 0, mstride = 0;
        unsigned char* bits = plat_dc_mono_bits(mono, &mw, &mh, &mstride);
        // The bitmap obtained may be larger than asked for, but never smaller, or the copy would
        // run past its rows.
        if (!bits || mw < w || mh < h)
            return;
        const int n = (w + 7) / 8 < mstride ? (w + 7) / 8 : mstride;
        for (int y = 0; y < h; ++y) {
            const unsigned char* src = row_at(r, y);
            unsigned char* dst = bits + (long long)y * mstride;
            for (int i = 0; i < n; ++i)
                dst[i] = (unsigned char)~src[i];
        }
        plat_dc_blit(dc, 0, 0, w, h, mono, 0, 0, PLAT_ROP_SRCCOPY);
        return;
    }
    std::vector<uint32_t> pixels;
    try {
        pixels.resize(size_t(w) * size_t(h));
    } catch (...) {
        return;
    }
    const int bpp = r->depth / 8;
    for (int y = 0; y < h; ++y) {
        const unsigned char* p = row_at(r, y);
        uint32_t* q = pixels.data() + (size_t)y * size_t(w);
        // Packs the first raster byte into the lowest bits: 16, 32, 48 becomes 0x00302010. A
        // fourth raster byte is ignored.
        for (int x = 0; x < w; ++x, p += bpp)
            q[x] = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    }
    PLAT_SURFACE surface;
    surface.pixels = pixels.data();
    surface.width = w;
    surface.height = h;
    // Counted in pixels, not bytes, since the rows are packed without padding.
    surface.stride = w;
    PLAT_DC* src = plat_dc_create_surface(&surface);
    if (!src)
        return;
    plat_dc_blit(dc, 0, 0, w, h, src, 0, 0, PLAT_ROP_SRCCOPY);
    // The surface points into the vector, so the context has to be destroyed before the function
    // returns and the vector frees its memory.
    plat_dc_destroy(src);
}
