// Pictures on the page raster.
#include "kvlraster/picture.h"
#include "kvlraster/bmp.h"
#include "kvlraster/state.h"

#include "plat/fs.h"
#include "plat/path.h"
#include "plat/text.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Finds picture files by name, reads their sizes and draws them into a raster of 1, 24 or 32 bits.
// A finder tries a list of extensions and hands back a path with the position of the match, and
// that position selects the BMP or the hex bitmap decoder. Run-coded pictures take a separate way:
// Raster_Draw_OCM_Picture opens one shared reader, OCM_Read_Record steps through it record by
// record, and the end code closes it. Because that reader is shared, two run-coded pictures cannot
// be read in turns.
KVL_PICTURE_FINDER picture_finder = nullptr;

// The index in these lists is compared with the KVL_PICTURE_ constants, so the order is both the
// search priority and the file kind. The mono list holds an empty first entry so that the other
// two keep their positions.
const char* const color_list[3] = {".bmp", "_M.bmp", ".pix"};
const char* const mono_list[3] = {"", "_M.bmp", ".pix"};

// Cuts the text to length - 1 characters and always terminates it: a buffer of 261 takes at most
// 260 characters. A null buffer or a length below 1 is left alone.
void copy_out(const std::string& s, char* path, int length)
{
    if (!path || length <= 0)
        return;
    size_t n = s.size() < size_t(length - 1) ? s.size() : size_t(length - 1);
    std::memcpy(path, s.data(), n);
    path[n] = 0;
}

// ---- The hex bitmap ------------------------------------------------------------

struct Pix {
    // Owned by this object and closed in its destructor, so a Pix is handed on by reference; a
    // copy would close the file twice.
    FILE* f = nullptr;
    int width = 0, height = 0, bytes = 0;
    ~Pix()
    {
        if (f)
            std::fclose(f);
    }
    // Opens the file and reads its three numbers.
    bool open(const char* path)
    {
        f = std::fopen(plat_native(path).c_str(), "r");
        // All three numbers must be there. The file then stays open just behind them, where next()
        // goes on reading.
        return f && std::fscanf(f, "%d %d %d", &width, &height, &bytes) == 3;
    }
    // The next byte of the rows; false at the end of the data.
    bool next(unsigned char* b)
    {
        unsigned v;
        // %x skips white space, so line breaks in the file carry no meaning; a row ends after
        // `bytes` values. A token that is not hexadecimal ends the data just like the end of the
        // file.
        if (std::fscanf(f, "%x", &v) != 1)
            return false;
        *b = (unsigned char)v;
        return true;
    }
};

// A 1-bit raster takes every bit of each byte, but only the bytes that fit
// in its row: a file claiming more bytes per row than the raster holds must
// not write into the next row or past the storage.
void pix_draw_mono(int x, int y, Pix& pix, KVL_RASTER* r)
{
    // A byte that starts within a raster byte is split over two: x = 13 gives shift 5 from byte 1,
    // so b >> 5 goes to byte 1 and b << 3 to byte 2.
    const int shift = x & 7;
    for (int row = 0; row < pix.height; ++row) {
        const int ry = y + row;
        unsigned char* dst = ry < r->height ? r->origin + (long long)ry * r->stride : nullptr;
        for (int i = 0; i < pix.bytes; ++i) {
            unsigned char b;
            if (!pix.next(&b))
                return;
            if (!dst)
                continue;
            const long long j = (long long)(x >> 3) + i;
            if (j < r->stride)
                dst[j] |= (unsigned char)(b >> shift);
            if (shift && j + 1 < r->stride)
                dst[j + 1] |= (unsigned char)(b << (8 - shift));
        }
    }
}

// Set bits are painted in the foreground and zero bits leave the raster as it is. The caller must
// have checked pix_fits, since neither x nor y is tested here.
void pix_draw_color(int x, int y, Pix& pix, KVL_RASTER* r, const KVL_PIXEL_SET* set)
{
    for (int row = 0; row < pix.height; ++row) {
        const int ry = y + row;
        for (int i = 0; i < pix.bytes; ++i) {
            unsigned char b;
            if (!pix.next(&b))
                return;
            if (ry >= r->height)
                continue;
            unsigned char* dst = r->origin + (long long)ry * r->stride;
            for (int bit = 0; bit < 8; ++bit) {
                const long long col = 8LL * i + bit;
                // Drops the padding bits of the last byte. As pix_fits has checked x + width, this
                // test also keeps the pixels inside the row.
                if (col >= pix.width)
                    break;
                if (b & (0x80 >> bit))
                    set->put(dst + (x + col) * set->bytes, set->fg);
            }
        }
    }
}

// The picture fits when it starts inside and does not pass the right edge.
bool pix_fits(int x, int y, const Pix& pix, const KVL_RASTER* r)
{
    // The height is not checked, because both drawing functions skip rows below the raster. The
    // sum is taken in 64 bits, as the width comes straight from the file.
    return x >= 0 && y >= 0 && (long long)x + pix.width <= r->width;
}

// ---- The run-coded reader -----------------------------------------------------------

struct OcmReader {
    FILE* file = nullptr;   // an .ocm file we opened
    FILE* list = nullptr;   // the print list of inline data
    // Position within the picture, kept between records: rows in raster lines, columns in bytes of
    // eight pixels.
    long long row = 0, column = 0;
    // The count of a record has six bits, so a literal brings at most 63 bytes. The next literal
    // overwrites them.
    unsigned char data[64];
} ocm;

// Positions grow with every skip; held far below int's end.
constexpr long long OCM_POSITION_LIMIT = 1LL << 30;

// Also harmless with nothing open. The print list is merely forgotten, not closed, since it
// belongs to the caller.
void ocm_close()
{
    if (ocm.file)
        std::fclose(ocm.file);
    else
        Inline_Picture_Close();
    ocm.file = nullptr;
    ocm.list = nullptr;
}

// The next byte of the picture; -1 at its end. A code byte of ffff ends
// inline data.
long ocm_byte(bool code)
{
    if (ocm.file) {
        int c = std::fgetc(ocm.file);
        return c == EOF ? -1 : c;
    }
    if (!ocm.list)
        return -1;
    long v = Inline_Picture_Read();
    // ffff ends the picture only where a code is expected; inside a literal it is data and becomes
    // 0xFF by the mask below.
    if (v < 0 || (code && v == 0xFFFF))
        return -1;
    return v & 0xFF;
}

void ocm_advance(long long* pos, long long n)
{
    *pos += n;
    if (*pos > OCM_POSITION_LIMIT)
        *pos = OCM_POSITION_LIMIT;
}

} // namespace

// ---- Lookup ----------------------------------------------------------------------

KVL_PICTURE_FINDER Set_Picture_Finder(KVL_PICTURE_FINDER finder)
{
    // The old finder is returned so that a caller can put it back. Null brings Find_Picture_Plain
    // into use again.
    KVL_PICTURE_FINDER old = picture_finder;
    picture_finder = finder;
    return old;
}

const char* const* Picture_Extensions(int color) { return color ? color_list : mono_list; }

// Replaces the extension of the name by each entry in turn and takes the first one that exists as
// a file and is no directory.
int Find_Picture_Plain(const char* name, char* path, int length, const char* const* extensions,
                       int count, int* position)
{
    if (position)
        *position = -1;
    if (!name || !*name || !extensions)
        return 0;
    std::string base = name;
    size_t slash = base.find_last_of("/\\:");
    size_t dot = base.rfind('.');
    // A dot counts as the start of an extension only behind the last separator: "a.b/logo" keeps
    // its whole name, while "a.b/logo.x" becomes "a.b/logo".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        base.erase(dot);
    for (int i = 0; i < count; ++i) {
        const char* ext = extensions[i];
        // An empty entry is skipped but still counted, which keeps the reported position in step
        // with the list.
        if (!ext || !*ext)
            continue;
        // Inline data lies in the print list and not on disk, so the marker name is accepted
        // without a file test.
        if (plat_cp850_icompare(ext, ".ocm") == 0 &&
            std::strncmp(name, KVL_INLINE_OCM, std::strlen(KVL_INLINE_OCM)) == 0) {
            copy_out(KVL_INLINE_OCM, path, length);
            if (position)
                *position = i;
            return 1;
        }
        std::string candidate = base + ext;
        std::string native;
        // The native form serves just this test. The caller receives the unconverted candidate,
        // and the open calls here convert it again.
        if (plat_path_to_native(candidate, native) != PLAT_PATH_OK || !plat_fs_exists(native.c_str()) ||
            plat_fs_is_dir(native.c_str()))
            continue;
        copy_out(candidate, path, length);
        if (position)
            *position = i;
        return 1;
    }
    return 0;
}

int Read_Picture_Header(const char* name, int color, char* path, int length, int* width,
                        int* height, int* color_bmp, int* position)
{
    char own[261];
    // The header is read through this path, so a buffer is needed even when the caller does not
    // want the path; its length argument is then replaced.
    if (!path) {
        path = own;
        length = sizeof own;
    }
    int w = 0, h = 0, pos = -1, found = 0;
    KVL_PICTURE_FINDER find = picture_finder ? picture_finder : Find_Picture_Plain;
    if (name && *name && find(name, path, length, Picture_Extensions(color), 3, &pos)) {
        if (pos == KVL_PICTURE_COLOR_BMP || pos == KVL_PICTURE_MONO_BMP) {
            KVL_BMP_INFO info;
            if (Read_BMP_Info(&info, path)) {
                // A BMP height may be negative for rows stored from the top, hence the absolute
                // value. It is taken in 64 bits, and the mask turns 2147483648, which no int
                // holds, into 0.
                w = int(std::llabs((long long)BMP_Header_Width(info.info_header)) & 0x7FFFFFFF);
                h = int(std::llabs((long long)BMP_Header_Height(info.info_header)) & 0x7FFFFFFF);
                found = 1;
            }
        } else if (pos == KVL_PICTURE_PIX) {
            Pix pix;
            if (pix.open(path)) {
                w = pix.width;
                h = pix.height;
                found = 1;
            }
        }
    }
    // The outputs are written on failure too. If a file was found but its header could not be
    // read, the sizes are 0 while the position still names the kind.
    if (width)
        *width = w;
    if (height)
        *height = h;
    if (color_bmp)
        *color_bmp = pos == KVL_PICTURE_COLOR_BMP ? 1 : 0;
    if (position)
        *position = pos;
    return found;
}

int Read_Picture_Size(const char* name, int* width, int* height, int* color_bmp)
{
    return Read_Picture_Header(name, KVL_COLOR_OUTPUT == 1, nullptr, 0, width, height, color_bmp,
                               nullptr);
}

// ---- Drawing -------------------------------------------------------------------------

int Raster_Draw_Picture_File(int x, int y, const char* name, KVL_RASTER* r)
{
    if (!r || !name || !*name)
        return 0;
    char path[261];
    int pos = -1;
    KVL_PICTURE_FINDER find = picture_finder ? picture_finder : Find_Picture_Plain;
    // 0 means that no file was found. Once there is one the result is 1, even if it cannot be read
    // or does not fit.
    if (!find(name, path, sizeof path, Picture_Extensions(KVL_COLOR_OUTPUT == 1), 3, &pos))
        return 0;
    if (pos == KVL_PICTURE_COLOR_BMP) {
        // Raises the depth before the picture is drawn; a raster already at 32 bits is unchanged.
        // If memory is short, the picture is still drawn at the old depth, on a 1-bit raster by
        // the brightness threshold.
        Raster_Set_Depth(r, 32);
        Raster_Draw_BMP_File(x, y, nullptr, path, r);
    } else if (pos == KVL_PICTURE_MONO_BMP) {
        Raster_Draw_BMP_File(x, y, nullptr, path, r);
    } else if (pos == KVL_PICTURE_PIX && r->origin) {
        Pix pix;
        if (!pix.open(path) || !pix_fits(x, y, pix, r))
            return 1;
        if (r->depth == 1)
            pix_draw_mono(x, y, pix, r);
        else if (r->depth == 24 || r->depth == 32)
            pix_draw_color(x, y, pix, r, Raster_Pixel_Set(r));
    }
    return 1;
}

// The pixel set must match the depth of the raster, because set->bytes is the step along the row.
void PIX_Draw_Color(int x, int y, const char* path, KVL_RASTER* r, const KVL_PIXEL_SET* set)
{
    if (!r || !r->origin || !set || !path)
        return;
    Pix pix;
    if (pix.open(path) && pix_fits(x, y, pix, r))
        pix_draw_color(x, y, pix, r, set);
}

int Raster_Draw_BMP_File(int x, int y, const KVL_PICTURE_OPTIONS* options, const char* path,
                         KVL_RASTER* r)
{
    if (!r || !r->origin || (r->depth != 1 && r->depth != 24 && r->depth != 32))
        return 1;
    long long s = 1;
    if (options && (options->flags & KVL_PICTURE_SCALE)) {
        // Rounds the scale to a whole factor of at least 1: 2.5 gives 3 and 0.4 gives 1.
        double f = std::floor(double(options->scale) + 0.5);
        // A factor beyond the raster's size draws nothing either way.
        const double most = double(r->width) + double(r->height) + 1;
        s = f >= 1 ? (long long)(f < most ? f : most) : 1;
    }
    KVL_BMP_IMAGE img;
    if (!Load_BMP_Image(&img, path))
        return 1;
    const long long w = BMP_Width(&img), h = BMP_Height(&img);
    // Clips one axis: first source pixel, number of source pixels and first raster pixel. With at
    // = -5, size = 10, s = 2 and limit = 100 it gives first 2, start 0, end 15 and count 7.
    auto span = [&](long long at, long long size, long long limit, long long* first,
                    long long* count, long long* start) {
        *first = at < 0 ? (-at) / s : 0;
        *start = at < 0 ? 0 : at;
        const long long end = at + size * s < limit ? at + size * s : limit;
        const long long v = end - *start;
        *count = v > 0 ? v / s : 0;
        // For a picture wholly left of or above the raster this makes the count negative, so the
        // loops below do not run: at = -50 with size 10 and s = 1 gives first 50 and count -40.
        if (*count > size - *first)
            *count = size - *first;
    };
    long long sx0, nx, rx0, sy0, ny, ry0;
    span(x, w, r->width, &sx0, &nx, &rx0);
    span(y, h, r->height, &sy0, &ny, &ry0);
    const int bpp = r->depth / 8;
    for (long long j = 0; j < ny; ++j) {
        for (long long rep = 0; rep < s; ++rep) {
            unsigned char* row = r->origin + (ry0 + j * s + rep) * r->stride;
            for (long long i = 0; i < nx; ++i) {
                const unsigned char* p = BMP_Pixel(&img, int(sx0 + i), int(sy0 + j));
                long long col = rx0 + i * s;
                if (r->depth == 1) {
                    // Pixels with a mean brightness of 150 or more count as paper and are skipped;
                    // darker ones are added as black without erasing anything.
                    if (p[0] + p[1] + p[2] >= 450)
                        continue;
                    for (long long k = 0; k < s; ++k, ++col)
                        row[col >> 3] |= (unsigned char)(0x80 >> (col & 7));
                    continue;
                }
                for (long long k = 0; k < s; ++k) {
                    unsigned char* q = row + (col + k) * bpp;
                    // The raster stores blue first and the picture's pixel red first, so the outer
                    // bytes change places. Unlike in the 1-bit case, light pixels overwrite what
                    // was there.
                    q[0] = p[2];
                    q[1] = p[1];
                    q[2] = p[0];
                    if (bpp == 4)
                        q[3] = 0;
                }
            }
        }
    }
    Free_BMP_Image(&img);
    return 1;
}

// ---- Run-coded pictures -----------------------------------------------------------------

long Inline_Picture_Read()
{
    unsigned v;
    if (!ocm.list || std::fscanf(ocm.list, " %x", &v) != 1)
        return -1;
    return long(v);
}

void Inline_Picture_Close() {}

// The upper two bits of a code byte are its kind, the lower six its count: 0x02 goes down 3 rows,
// 0x43 is a literal of 3 bytes, 0x8A skips 10 bytes and 0xC5 fills 5. Line ends and skips are
// worked off in the loop; fills and literals are returned with their start position.
int OCM_Read_Record(int* column, int* row, int* length, const unsigned char** data)
{
    for (;;) {
        long code = ocm_byte(true);
        if (code < 0) {
            ocm_close();
            return KVL_OCM_END;
        }
        const int n = int(code & 0x3F);
        switch (code >> 6) {
        case 0: // end of line
            ocm_advance(&ocm.row, n + 1);
            ocm.column = 0;
            continue;
        case 2: // skip
            ocm_advance(&ocm.column, n);
            continue;
        case 3: // fill run
            *column = int(ocm.column);
            *row = int(ocm.row);
            *length = n;
            if (data)
                *data = nullptr;
            ocm_advance(&ocm.column, n);
            return KVL_OCM_FILL;
        default: { // literal: what the data holds of it
            int got = 0;
            for (; got < n; ++got) {
                long b = ocm_byte(false);
                // A literal cut short is still returned with the bytes that came, while the column
                // advances by the full count.
                if (b < 0)
                    break;
                ocm.data[got] = (unsigned char)b;
            }
            *column = int(ocm.column);
            *row = int(ocm.row);
            *length = got;
            if (data)
                *data = ocm.data;
            ocm_advance(&ocm.column, n);
            return KVL_OCM_LITERAL;
        }
        }
    }
}

// Paints a run pixel by pixel, for colour rasters. A literal needs (pixels + 7) / 8 bytes of data,
// highest bit leftmost; for a fill the data is not read and may be null.
void OCM_Put_Run(int x, int y, int pixels, int kind, const unsigned char* data, KVL_RASTER* r,
                 const KVL_PIXEL_SET* set)
{
    if (!r || !r->origin || !set || y < 0 || y >= r->height || x < 0)
        return;
    unsigned char* row = r->origin + (long long)y * r->stride;
    const long long end = (long long)x + pixels < r->width ? (long long)x + pixels : r->width;
    for (long long px = x; px < end; ++px) {
        const long long i = px - x;
        if (kind == KVL_OCM_LITERAL && !(data[i >> 3] & (0x80 >> (i & 7))))
            continue;
        set->put(row + px * set->bytes, set->fg);
    }
}

int Raster_Draw_OCM_Picture(int x, int y, const char* path, FILE* list, KVL_RASTER* r)
{
    // Ends a picture that an earlier reader left before its end code, so that its file does not
    // stay open.
    ocm_close();
    if (!path || !r)
        return 1;
    ocm.row = ocm.column = 0;
    if (std::strcmp(path, KVL_INLINE_OCM) == 0) {
        if (!list)
            return 1;
        ocm.list = list;
    } else {
        ocm.file = std::fopen(plat_native(path).c_str(), "rb");
        if (!ocm.file)
            return 1;
    }
    // An unsuitable raster does not stop the reading: inline data must be consumed up to its end,
    // or the list would stand in the middle of the picture.
    const bool drawable = r->origin && (r->depth == 1 || r->depth == 24 || r->depth == 32);
    // Pictures start on whole bytes, so that data bytes need no shifting: x = 11 gives column 1
    // and x = 12 gives column 2.
    const int c0 = (x + 4) / 8; // x to the nearest byte column
    const int row_bytes = (r->width + 7) / 8;
    int column, row, length;
    const unsigned char* data;
    int kind;
    while ((kind = OCM_Read_Record(&column, &row, &length, &data)) != KVL_OCM_END) {
        if (!drawable)
            continue;
        long long col = (long long)column + c0;
        const long long ry = (long long)row + y;
        // Skips the record rather than leaving the loop, because the reader closes its file only
        // on reaching the end.
        if (ry < 0 || ry >= r->height)
            continue;
        // Cuts off what lies left of the raster: column -3 with 5 bytes leaves the last 2 bytes at
        // column 0.
        if (col < 0) {
            if (kind == KVL_OCM_LITERAL)
                data += -col;
            length -= int(-col < length ? -col : length);
            col = 0;
        }
        if (length <= 0)
            continue;
        if (r->depth == 1) {
            unsigned char* dst = r->origin + ry * r->stride;
            const long long end = col + length < row_bytes ? col + length : row_bytes;
            for (long long j = col; j < end; ++j) {
                if (kind == KVL_OCM_FILL)
                    dst[j] = 0xFF;
                else
                    dst[j] |= data[j - col];
            }
        } else {
            // Positions may reach 2^30 bytes, and eight times that does not fit an int; after this
            // test the conversion below is exact.
            if (col * 8 >= r->width)
                continue;
            OCM_Put_Run(int(col * 8), int(ry), length * 8, kind, data, r, Raster_Pixel_Set(r));
        }
    }
    return 1;
}
