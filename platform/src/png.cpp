// PNG files of the 32-bit pixel buffers the drawing code works with
// (0x00RRGGBB). Written through libpng's simplified interface; read through
// the full one, because the simplified reader takes 16-bit files for linear
// light and converts them, which shifts every colour such a file holds.
#include "plat/png.h"
#include "plat/path.h"

#include <cstdio>
#include <cstring>
#include <png.h>
#include <string>

namespace {

// Larger than any page we render (A4 at 600 dpi is 35 million pixels), small
// enough that a damaged or hostile header cannot make us allocate gigabytes.
constexpr uint64_t kMaxPixels = uint64_t(1) << 27;

// libpng reports damage through these; the caller's -1 says it all.
[[noreturn]] void quiet_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void quiet_warning(png_structp, png_const_charp) {}

// Decodes into 8-bit RGB rows. Every object with a destructor lives in the
// caller, so that a longjmp out of libpng skips none.
bool read_rgb(png_structp png, png_infop info, FILE* f, std::vector<uint8_t>& rgb,
              std::vector<png_bytep>& rows, png_uint_32& w, png_uint_32& h) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, f);
    png_read_info(png, info);
    w = png_get_image_width(png, info);
    h = png_get_image_height(png, info);
    if (w == 0 || h == 0 || uint64_t(w) * h > kMaxPixels) return false;
    // The stored values as they are: palette and small greys expanded,
    // 16 bits scaled to 8, grey widened to RGB, alpha dropped, no gamma.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_strip_alpha(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(w) * 3) return false;
    rgb.resize(size_t(w) * h * 3);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = rgb.data() + size_t(y) * w * 3;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    return true;
}

} // namespace

int plat_png_write(const char* path, const uint32_t* pixels, int w, int h, int stride) {
    if (!path || !*path || !pixels || w <= 0 || h <= 0 || stride < w) return -1;
    if (uint64_t(w) * uint64_t(h) > kMaxPixels) return -1;
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
    uint8_t* o = rgb.data();
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = pixels + size_t(y) * size_t(stride);
        for (int x = 0; x < w; ++x) {
            uint32_t p = row[x];
            *o++ = uint8_t(p >> 16);
            *o++ = uint8_t(p >> 8);
            *o++ = uint8_t(p);
        }
    }
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(w);
    img.height = png_uint_32(h);
    img.format = PNG_FORMAT_RGB;
    std::string native = plat_native(path);
    int ok = png_image_write_to_file(&img, native.c_str(), 0, rgb.data(), 0, nullptr);
    png_image_free(&img);
    if (!ok) {
        // Never leave half a file that a reader would take for a picture.
        std::remove(native.c_str());
        return -1;
    }
    return 0;
}

int plat_png_read(const char* path, std::vector<uint32_t>& pixels, int* w, int* h) {
    if (!path || !*path) return -1;
    std::string native = plat_native(path);
    FILE* f = std::fopen(native.c_str(), "rbe");
    if (!f) return -1;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet_error, quiet_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<uint8_t> rgb;
    std::vector<png_bytep> rows;
    png_uint_32 pw = 0, ph = 0;
    bool ok = info && read_rgb(png, info, f, rgb, rows, pw, ph);
    png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
    std::fclose(f);
    if (!ok) return -1;
    const size_t n = size_t(pw) * ph;
    pixels.resize(n);
    const uint8_t* s = rgb.data();
    for (size_t i = 0; i < n; ++i, s += 3)
        pixels[i] = (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | uint32_t(s[2]);
    if (w) *w = int(pw);
    if (h) *h = int(ph);
    return 0;
}
