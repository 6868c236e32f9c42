// BMP reader. The whole file is read into memory and every size, offset,
// run and palette index is checked against what the file holds.
#include "kvlraster/bmp.h"
#include "kvlraster/raster.h"

#include "plat/path.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Loads BMP pictures into four-byte red, green, blue, alpha pixels and reads their headers.
// Load_BMP_Image takes the file into memory, checks the header, reads the colour table and fills
// the pixels with white before a Decoder handles plain rows, bit fields or 8-bit runs. Missing
// pixel data therefore leaves white, while a palette index beyond the entries read refuses the
// picture. Rows are stored in file order; BMP_Pixel turns a y counted from the top into the stored
// row. Free_BMP_Image releases what the image owns.
uint32_t le32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

unsigned le16(const unsigned char* p) { return unsigned(p[0]) | unsigned(p[1]) << 8; }

// Appends to data rather than replacing it. False means that the file could not be opened or
// memory ran out; the exception is caught inside the loop so that the file is closed in that case
// too.
bool read_file(const char* path, std::vector<unsigned char>& data)
{
    std::string native = plat_native(path);
    FILE* f = std::fopen(native.c_str(), "rb");
    if (!f)
        return false;
    unsigned char buf[65536];
    size_t n;
    bool ok = true;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        try {
            data.insert(data.end(), buf, buf + n);
        } catch (...) {
            ok = false;
            break;
        }
    }
    std::fclose(f);
    return ok;
}

int popcount(uint32_t v)
{
    int n = 0;
    for (; v; v &= v - 1)
        ++n;
    return n;
}

int trailing_zeros(uint32_t v)
{
    // Without this test the loop below would never end, as a zero mask has no set bit to find.
    if (!v)
        return 0;
    int n = 0;
    while (!(v & 1)) {
        v >>= 1;
        ++n;
    }
    return n;
}

// Brings one masked field to 8 bits. For the mask 0xF800 the 5-bit value 31 becomes 248 and then
// 255 as the low bits are filled with ones; 1 becomes 15, and 0 stays 0. Fields wider than 8 bits
// lose their low bits, so 1023 of 10 bits gives 255. A zero mask gives 0. The mask's bits must be
// adjacent.
unsigned char channel(uint32_t px, uint32_t mask)
{
    uint32_t v = (px & mask) >> trailing_zeros(mask);
    int b = popcount(mask);
    if (b <= 8) {
        v <<= (8 - b);
        if (v)
            v |= (1u << (8 - b)) - 1;
    } else {
        v >>= (b - 8);
    }
    return (unsigned char)v;
}

// Holds references to the caller's file data and image for one decoding run and owns neither. Its
// decoding methods return false only to refuse the picture; data that merely ends early counts as
// success.
struct Decoder {
    const std::vector<unsigned char>& data;
    KVL_BMP_IMAGE* img;
    int w, h, bits;
    int entries; // colour-table entries actually read

    void set(unsigned char* p, unsigned r, unsigned g, unsigned b, unsigned a)
    {
        p[0] = (unsigned char)r;
        p[1] = (unsigned char)g;
        p[2] = (unsigned char)b;
        p[3] = (unsigned char)a;
    }
    bool entry(unsigned char* p, unsigned index)
    {
        // Compares with the entries really read, not with palette_count, which is the full table
        // size for the bit depth.
        if (int(index) >= entries)
            return false;
        // The table stores blue, green, red and a fourth byte, hence the reversed order; the
        // fourth byte becomes alpha.
        const unsigned char* e = img->palette + 4 * index;
        set(p, e[2], e[1], e[0], e[3]);
        return true;
    }
    unsigned char* at(long long i) { return img->pixels + 4 * i; }

    bool plain(size_t offset)
    {
        // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words,
        // so 12 bytes.
        const long long row_bytes = (((long long)bits * w + 31) / 32) * 4;
        for (int y = 0; y < h; ++y) {
            const long long start = (long long)offset + row_bytes * y;
            if (start >= (long long)data.size())
                break; // rows the file lacks stay white
            const unsigned char* row = data.data() + start;
            const long long have = (long long)data.size() - start;
            unsigned char* out = at((long long)y * w);
            for (int x = 0; x < w; ++x, out += 4) {
                // Bytes the row must have for pixel x to be complete. At 4 bits, x = 2 needs (12 +
                // 7) / 8 = 2. A row that breaks off keeps white for its remaining pixels.
                const long long need = ((long long)(x + 1) * bits + 7) / 8;
                if (need > have)
                    break;
                switch (bits) {
                case 1:
                    if (!entry(out, (row[x >> 3] >> (7 - (x & 7))) & 1))
                        return false;
                    break;
                case 4:
                    if (!entry(out, (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4))
                        return false;
                    break;
                case 8:
                    if (!entry(out, row[x]))
                        return false;
                    break;
                case 16: {
                    // Five bits per channel with the top bit ignored. The shift leaves the low
                    // bits 0, so full intensity is 248 here, whereas channel() would give 255.
                    unsigned v = le16(row + 2 * x);
                    set(out, ((v >> 10) & 31) << 3, ((v >> 5) & 31) << 3, (v & 31) << 3, 255);
                    break;
                }
                case 24:
                    set(out, row[3 * x + 2], row[3 * x + 1], row[3 * x], 255);
                    break;
                default: // 32
                    set(out, row[4 * x + 2], row[4 * x + 1], row[4 * x], row[4 * x + 3]);
                }
            }
        }
        return true;
    }

    // Like plain(), but each channel is cut out by its mask from the header. No palette is
    // involved, so nothing in the pixel data can refuse the picture.
    bool fields(size_t offset)
    {
        const unsigned char* info = img->info_header;
        const uint32_t masks[4] = {le32(info + 40), le32(info + 44), le32(info + 48),
                                   le32(info + 52)};
        const int bytes = bits / 8;
        const long long row_bytes = (((long long)bits * w + 31) / 32) * 4;
        for (int y = 0; y < h; ++y) {
            const long long start = (long long)offset + row_bytes * y;
            if (start >= (long long)data.size())
                break;
            const unsigned char* row = data.data() + start;
            const long long have = (long long)data.size() - start;
            unsigned char* out = at((long long)y * w);
            for (int x = 0; x < w && (long long)(x + 1) * bytes <= have; ++x, out += 4) {
                uint32_t px = bits == 16 ? le16(row + 2 * x) : le32(row + 4 * x);
                set(out, channel(px, masks[0]), channel(px, masks[1]), channel(px, masks[2]),
                    channel(px, masks[3]));
            }
        }
        return true;
    }

    // Runs and literals may reach into the row's padding (some writers code
    // whole padded rows); what lies past the width is dropped. Anything
    // past the padding or below the last row refuses the file.
    bool rle8(size_t offset)
    {
        const long long padded = (w + 3LL) & ~3LL;
        long long x = 0, y = 0;
        size_t i = offset;
        // Columns in the padding are accepted without a write or an index check; otherwise they
        // would land in the next row of the packed pixels.
        auto put = [&](long long col, unsigned index) {
            return col >= w || entry(at(y * w + col), index);
        };
        while (y < h && i + 1 < data.size()) {
            const unsigned count = data[i], value = data[i + 1];
            i += 2;
            if (count > 0) {
                if (x + count > padded)
                    return false;
                for (unsigned k = 0; k < count; ++k)
                    if (!put(x + k, value))
                        return false;
                x += count;
            } else if (value == 0) { // end of line: the rest of the row is entry 0
                for (; x < w; ++x)
                    if (!put(x, 0))
                        return false;
                ++y;
                x = 0;
            } else if (value == 1) { // end of picture
                break;
            } else if (value == 2) { // delta: the pixels passed over are entry 0
                if (i + 1 >= data.size())
                    break;
                const long long nx = x + data[i], ny = y + data[i + 1];
                i += 2;
                if (nx > padded || ny > h || (ny == h && nx > 0))
                    return false;
                // Walks pixel by pixel to the target, changing rows at the padded width. With w =
                // 6, a delta of 2, 1 from (3, 0) fills columns 3 to 5 of row 0, drops 6 and 7,
                // then fills 0 to 4 of row 1 and stops at (5, 1).
                while (y < ny || x < nx) {
                    if (!put(x, 0))
                        return false;
                    if (++x >= padded && y < ny) {
                        x = 0;
                        ++y;
                    }
                }
            } else { // literal run
                if (x + value > padded)
                    return false;
                for (unsigned k = 0; k < value; ++k) {
                    if (i >= data.size())
                        return true; // the file ends inside the run
                    if (!put(x + k, data[i++]))
                        return false;
                }
                // Literal runs are padded to an even number of bytes; without this skip the next
                // code pair would be read one byte off.
                if (value & 1)
                    ++i;
                x += value;
            }
        }
        return true;
    }
};

} // namespace

// These readers take the start of the info header, which follows the file header. Width and height
// are signed, and a positive height means that the bottom row comes first.
int BMP_Header_Size(const unsigned char* info) { return int(le32(info)); }
int BMP_Header_Width(const unsigned char* info) { return int(le32(info + 4)); }
int BMP_Header_Height(const unsigned char* info) { return int(le32(info + 8)); }
int BMP_Header_Bits(const unsigned char* info) { return int(le16(info + 14)); }
int BMP_Header_Compression(const unsigned char* info) { return int(le32(info + 16)); }

// Reads the headers only and returns 1 or 0, with info zeroed on failure. An info header cut short
// is accepted as long as one byte of it exists; the remaining fields are 0.
int Read_BMP_Info(KVL_BMP_INFO* info, const char* path)
{
    if (!info)
        return 0;
    std::memset(info, 0, sizeof *info);
    if (!path)
        return 0;
    FILE* f = std::fopen(plat_native(path).c_str(), "rb");
    if (!f)
        return 0;
    unsigned char fh[KVL_BMP_FILE_HEADER];
    int ok = std::fread(fh, 1, sizeof fh, f) == sizeof fh && fh[0] == 'B' && fh[1] == 'M';
    if (ok && std::fread(info->info_header, 1, sizeof info->info_header, f) == 0)
        ok = 0;
    std::fclose(f);
    if (!ok)
        std::memset(info, 0, sizeof *info);
    return ok;
}

// Buffers marked as borrowed are left to their owner. Clearing the struct makes a second call
// harmless, and the constant result 0 lets the loader clean up and report failure in one
// statement.
int Free_BMP_Image(KVL_BMP_IMAGE* image)
{
    if (!image)
        return 0;
    if (!(image->borrowed & KVL_BMP_BORROWED_PIXELS))
        std::free(image->pixels);
    if (!(image->borrowed & KVL_BMP_BORROWED_PALETTE))
        std::free(image->palette);
    std::memset(image, 0, sizeof *image);
    return 0;
}

// Returns 1 on success, otherwise 0 with no buffers held. The struct is cleared without freeing,
// so an image that still owns buffers must go through Free_BMP_Image first.
int Load_BMP_Image(KVL_BMP_IMAGE* image, const char* path)
{
    if (!image)
        return 0;
    std::memset(image, 0, sizeof *image);
    if (!path)
        return 0;
    std::vector<unsigned char> data;
    if (!read_file(path, data) || data.size() < KVL_BMP_FILE_HEADER || data[0] != 'B' ||
        data[1] != 'M')
        return 0;
    std::memcpy(image->file_header, data.data(), KVL_BMP_FILE_HEADER);
    size_t have = data.size() - KVL_BMP_FILE_HEADER;
    std::memcpy(image->info_header, data.data() + KVL_BMP_FILE_HEADER,
                have < size_t(KVL_BMP_INFO_HEADER) ? have : size_t(KVL_BMP_INFO_HEADER));
    const unsigned char* info = image->info_header;
    const long long header = le32(info);
    if (header < 12 || header > (long long)have)
        return 0;
    const int bits = BMP_Header_Bits(info);
    const uint32_t compression = le32(info + 16);
    const bool supported = (compression == 0 && (bits == 1 || bits == 4 || bits == 8 ||
                                                  bits == 16 || bits == 24 || bits == 32)) ||
                           (compression == 1 && bits == 8) ||
                           (compression == 3 && (bits == 16 || bits == 32));
    if (!supported)
        return 0;
    // Widened before taking the absolute value, as the smallest int has no positive counterpart.
    // The product of two such values still fits 64 bits.
    const long long w = std::llabs((long long)BMP_Header_Width(info));
    const long long h = std::llabs((long long)BMP_Header_Height(info));
    if (w == 0 || h == 0 || w * h > KVL_BMP_MAX_PIXELS)
        return 0;

    const int entries = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
    const size_t table = size_t(header) + KVL_BMP_FILE_HEADER;
    int read_entries = 0;
    if (entries) {
        image->palette = static_cast<unsigned char*>(Raster_Alloc(size_t(entries), 4));
        if (!image->palette)
            return Free_BMP_Image(image);
        image->palette_count = entries;
        const size_t avail = data.size() > table ? (data.size() - table) / 4 : 0;
        // A file may end inside its colour table; only complete entries count, and the decoder
        // refuses pixels that refer to later ones.
        read_entries = int(avail < size_t(entries) ? avail : size_t(entries));
        std::memcpy(image->palette, data.data() + table, size_t(read_entries) * 4);
    }
    image->pixels = static_cast<unsigned char*>(Raster_Alloc(size_t(w * h), 4));
    if (!image->pixels)
        return Free_BMP_Image(image);
    std::memset(image->pixels, 255, size_t(w * h) * 4);
    image->pixel_count = int(w * h);
    image->stride = int(w);

    Decoder dec{data, image, int(w), int(h), bits, read_entries};
    // Counted from the start of the file. An offset past its end is no error: the picture then
    // stays white.
    const size_t offset = le32(image->file_header + 10);
    bool ok = compression == 0 ? dec.plain(offset)
              : compression == 1 ? dec.rle8(offset)
                                 : dec.fields(offset);
    if (!ok)
        return Free_BMP_Image(image);
    return 1;
}

int BMP_Width(const KVL_BMP_IMAGE* image)
{
    return image ? int(std::llabs((long long)BMP_Header_Width(image->info_header)) & 0x7FFFFFFF)
                 : 0;
}

int BMP_Height(const KVL_BMP_IMAGE* image)
{
    return image ? int(std::llabs((long long)BMP_Header_Height(image->info_header)) & 0x7FFFFFFF)
                 : 0;
}

// The pointer leads into the image's own buffer and is valid until the image is freed. x and y are
// not checked against the size, so the caller must keep them in range.
unsigned char* BMP_Pixel(const KVL_BMP_IMAGE* image, int x, int y)
{
    if (!image || !image->pixels)
        return nullptr;
    const int h = BMP_Height(image);
    // For a positive height of 10, y = 0 is stored row 9; with a negative height the rows already
    // run from the top.
    const int row = BMP_Header_Height(image->info_header) > 0 ? h - 1 - y : y;
    return image->pixels + 4 * ((long long)row * image->stride + x);
}
