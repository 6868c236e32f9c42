// Metafile pictures of raster blocks: see kvloutput/metafile.h.
#include "kvloutput/metafile.h"

#include "kvloutput/geometry.h"
#include "kvlraster/block.h"
#include "plat/metafile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Extents are lengths in inches times dots per inch; a raster's width
// divided by the resolution must come back as the same number of dots, so
// the tiny error of the division is not allowed to cost a dot.
int dots(double inches, double per_inch) {
    const double v = inches * per_inch + 1e-6;
    return v <= 0 ? 0 : v >= 2147483647.0 ? 2147483647 : int(v);
}

bool known_kind(int kind) { return kind == KVL_METAFILE_WMF || kind == KVL_METAFILE_EMF; }

bool row_blank(const unsigned char* row, int bytes) {
    for (int i = 0; i < bytes; ++i)
        if (row[i]) return false;
    return true;
}

bool column_blank(const unsigned char* origin, int stride, int rows, int column) {
    for (int y = 0; y < rows; ++y)
        if (origin[(long long)y * stride + column]) return false;
    return true;
}

} // namespace

KVL_RASTER* Crop_Block_Raster(KVL_RASTER* result, const KVL_RASTER* raster, int flags, int x, int y,
                              int first_row, int last_row, int* out_x, int* out_y) {
    if (!result) return nullptr;
    if (!raster) {
        std::memset(result, 0, sizeof *result);
        if (out_x) *out_x = x;
        if (out_y) *out_y = y;
        return result;
    }
    std::memcpy(static_cast<void*>(result), raster, sizeof *result);
    unsigned char* origin = raster->origin;
    int count = raster->height, width = raster->width;
    if (width > 0 && origin) {
        if (first_row > y) {
            const int skip = first_row - y;
            // Past the last row the pointer stops there: nothing is read.
            origin += (long long)std::min(skip, std::max(count, 0)) * raster->stride;
            count -= skip;
            y = first_row;
        }
        if ((long long)y + count - 1 > last_row && count > 0) count = last_row - y + 1;
        // Trimming looks at bytes: blank means 0, which is paper only in a
        // 1-bit raster; colour rasters keep their border.
        if ((flags & KVL_CROP_TRIM) && count > 0 && raster->depth == 1) {
            const int stride = raster->stride;
            while (count > 0 && row_blank(origin, (width + 7) / 8)) origin += stride, ++y, --count;
            while (count > 0 && row_blank(origin + (long long)(count - 1) * stride, (width + 7) / 8)) --count;
            if (count > 0) {
                while (width > 0 && column_blank(origin, stride, count, 0)) ++origin, x += 8, width -= 8;
                if (width > 0) {
                    const int columns = (width + 7) / 8;
                    if (column_blank(origin, stride, count, columns - 1)) {
                        int last = columns - 1;
                        while (last >= 0 && column_blank(origin, stride, count, last)) --last;
                        width = 8 * (last + 1);
                    }
                }
                if (width < 0) width = 0;
            }
        }
    } else {
        count = 0;
    }
    result->height = count;
    result->width = width;
    result->origin = origin;
    result->leading = 0;
    result->trailing = 0;
    result->rows = nullptr;
    // The copy owns nothing: no stream either.
    result->stream_total = 0;
    result->first = KVL_STREAM_CHUNK{};
    result->tail = nullptr;
    if (out_x) *out_x = x;
    if (out_y) *out_y = y;
    return result;
}

PLAT_DC* Create_Metafile_DC(const char* file, int kind, double width, double height) {
    if (!known_kind(kind) || !(width > 0) || !(height > 0)) return nullptr;
    PLAT_METAFILE_SETUP setup;
    setup.window_w = dots(width, KVL_DEVICE_RES_X);
    setup.window_h = dots(height, KVL_DEVICE_RES_Y);
    if (kind == KVL_METAFILE_EMF) {
        setup.viewport_w = dots(width, plat_metafile_screen_ppi_x());
        setup.viewport_h = dots(height, plat_metafile_screen_ppi_y());
        setup.frame[2] = dots(width, 2540);
        setup.frame[3] = dots(height, 2540);
        // Application name and picture title, each ended by a zero, the
        // pair by a second zero.
        setup.description.assign("trov\0..\0\0", 9);
    }
    return plat_metafile_create(kind, file, &setup);
}

void Raster_To_Metafile(PLAT_DC* dc, KVL_RASTER* r) {
    if (!dc || !r || !r->origin || r->width <= 0 || r->height <= 0) return;
    // A 1-bit raster holds ink as 1: black.
    const int done = r->depth == 1 ? plat_metafile_draw_mono(dc, 0, 0, r->width, r->height, r->origin, r->stride, true)
                     : r->depth == 24 || r->depth == 32
                         ? plat_metafile_draw_bgr(dc, 0, 0, r->width, r->height, r->origin, r->stride, r->depth / 8)
                         : 0;
    if (done != 0) Raster_To_DC(dc, r);
}

PLAT_METAFILE* Close_Metafile(int kind, PLAT_DC* dc, unsigned char** bytes, long* size) {
    if (bytes) *bytes = nullptr;
    if (!known_kind(kind) || !dc) return nullptr;
    PLAT_METAFILE* mf = plat_metafile_close(dc);
    if (!mf) return nullptr;
    if (size) {
        *size = long(mf->bytes.size());
        if (bytes && !mf->bytes.empty()) {
            unsigned char* copy = static_cast<unsigned char*>(std::malloc(mf->bytes.size()));
            if (copy) std::memcpy(copy, mf->bytes.data(), mf->bytes.size());
            *bytes = copy;
        }
    }
    return mf;
}

void Delete_Metafile(int kind, PLAT_METAFILE* handle) {
    if (known_kind(kind)) plat_metafile_delete(handle);
}

void Write_Hex_Lines(std::string& out, const unsigned char* bytes, long count) {
    if (!bytes || count <= 0) return;
    static const char digits[] = "0123456789abcdef";
    out.reserve(out.size() + size_t(count) * 2 + size_t(count) / 64 + 1);
    for (long i = 0; i < count; ++i) {
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 15]);
        if (i % 64 == 63 || i == count - 1) out.push_back('\n');
    }
}

int Write_Hex_Lines(FILE* stream, const unsigned char* bytes, long count) {
    if (!stream) return 0;
    if (!bytes || count <= 0) return 1;
    // In pieces, so a large picture needs no second copy of itself.
    constexpr long piece = 64 * 1024;
    std::string text;
    for (long at = 0; at < count; at += piece) {
        text.clear();
        Write_Hex_Lines(text, bytes + at, count - at < piece ? count - at : piece);
        if (std::fwrite(text.data(), 1, text.size(), stream) != text.size()) return 0;
    }
    return std::ferror(stream) ? 0 : 1;
}
