// The clipboard: the picture encodings, the per-user headless clipboard file,
// and the choice of backend.
#include "plat/clipboard.h"
#include "plat/display.h"
#include "plat/env.h"
#include "plat/runtime.h"

#include <png.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef TROV_HAVE_X11
// clipboard_x11.cpp
int plat_x11_clip_set(const std::string& text, const std::string& bmp, bool is_image);
int plat_x11_clip_get(bool image, std::string& out);
// Returns how many waiting selection requests and ownership losses it handled, 0 when there is no
// connection or no window yet.
int plat_x11_clip_service();
#endif

namespace {

// Writes the low byte first, whatever the host's byte order: 0x1234 becomes 34 12.
void put16(std::string& s, unsigned v) {
    s.push_back(char(v & 0xFF));
    s.push_back(char((v >> 8) & 0xFF));
}
void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
}
// Starts at the highest byte, at + 3, and shifts down to the lowest. There is no bounds check, so
// callers first prove that at + 4 fits in s. The uint8_t cast keeps bytes above 0x7F from being
// sign-extended.
uint32_t get32(std::string_view s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(s[at + size_t(i)]);
    return v;
}
unsigned get16(std::string_view s, size_t at) {
    return unsigned(uint8_t(s[at])) | unsigned(uint8_t(s[at + 1])) << 8;
}

std::string runtime_dir() { return plat_runtime_dir(); }

// Headless clipboard file: one line naming the kind ("TEXT" or "BMP"), then
// the bytes. Written beside and renamed, so a reader never sees half of it.
int headless_set(const char* kind, const std::string& data) {
    std::string dir = runtime_dir();
    if (dir.empty()) return -1;
    std::string path = dir + "/clipboard";
    // The process id keeps two processes that set the clipboard at once from writing into the same
    // temporary file; the last rename wins.
    std::string tmp = path + ".new." + std::to_string(getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    std::string all = std::string(kind) + "\n" + data;
    size_t off = 0;
    while (off < all.size()) {
        ssize_t n = ::write(fd, all.data() + off, all.size() - off);
        // A signal before any byte was written only repeats the call; a short write goes on from
        // the new offset.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        off += size_t(n);
    }
    // close() runs here only when every byte was written, and the failure branch closes only in
    // the other case, so the descriptor is closed exactly once. An error from close() counts as a
    // failed write.
    bool ok = off == all.size() && ::close(fd) == 0;
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        if (off != all.size()) ::close(fd);
        ::unlink(tmp.c_str());
        return -1;
    }
    return 0;
}

// Gives -1 and leaves data untouched when the file holds the other kind, so asking for text while
// a picture is stored fails.
int headless_get(const char* kind, std::string& data) {
    std::string dir = runtime_dir();
    if (dir.empty()) return -1;
    int fd = ::open((dir + "/clipboard").c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    // Checked on the open descriptor, so the file examined is the very one read below.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
        ::close(fd);
        return -1;
    }
    std::string all;
    char buf[65536];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) all.append(buf, size_t(n));
    ::close(fd);
    // Only the first newline separates the kind from the data; later newlines and zero bytes
    // belong to the data.
    size_t nl = all.find('\n');
    if (nl == std::string::npos || all.compare(0, nl, kind) != 0) return -1;
    data = all.substr(nl + 1);
    return 0;
}

// Decided at run time even in a build with X11, since such a build can also run on another
// backend.
bool use_x11() {
#ifdef TROV_HAVE_X11
    return plat_display_backend() == PLAT_BACKEND_X11;
#else
    return false;
#endif
}

void png_append(png_structp p, png_bytep data, png_size_t len) {
    static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), len);
}
void png_noflush(png_structp) {}

} // namespace

// stride counts pixels, not bytes. An empty result means the arguments were refused. The pixels
// start at 14 + 52 = 66, so a 2x1 picture takes 66 + 8 = 74 bytes. Rows need no padding, as four
// bytes per pixel already end on a 4-byte boundary.
std::string plat_bmp32_encode(const uint32_t* px, int w, int h, int stride) {
    if (!px || w <= 0 || h <= 0 || stride < w || w > 65535 || h > 65535) return {};
    const uint32_t header_block = 40 + 12, off = 14 + header_block;
    uint64_t image = uint64_t(w) * uint64_t(h) * 4;
    std::string s;
    s.reserve(off + image);
    s += "BM";
    put32(s, uint32_t(off + image));
    put16(s, 0);
    put16(s, 0);
    put32(s, off);
    put32(s, 40);
    put32(s, uint32_t(w));
    put32(s, uint32_t(h)); // positive: rows bottom-up
    put16(s, 1);
    put16(s, 32);
    put32(s, 3); // bit fields
    put32(s, uint32_t(image));
    put32(s, 3780); // 96 dpi
    put32(s, 3780);
    put32(s, 0);
    put32(s, 0);
    put32(s, 0x00FF0000);
    put32(s, 0x0000FF00);
    put32(s, 0x000000FF);
    for (int y = h - 1; y >= 0; --y) {
        const uint32_t* row = px + size_t(y) * size_t(stride);
        // The top byte is cleared, so alpha does not survive the clipboard.
        for (int x = 0; x < w; ++x) put32(s, row[x] & 0x00FFFFFF);
    }
    return s;
}

// out, w and h change only after every check has passed; w and h must not be null.
bool plat_bmp_decode(std::string_view b, std::vector<uint32_t>& out, int* w, int* h) {
    // 54 bytes are the 14-byte file header and the smallest accepted info header, so the fixed
    // fields read below lie within b.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
    uint32_t off = get32(b, 10), hsize = get32(b, 14);
    if (hsize < 40 || 14 + uint64_t(hsize) > b.size()) return false;
    int32_t width = int32_t(get32(b, 18)), height = int32_t(get32(b, 22));
    unsigned bpp = get16(b, 28);
    uint32_t comp = get32(b, 30);
    // A negative height marks rows stored from the top down.
    bool topdown = height < 0;
    if (topdown) height = -height;
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535) return false;
    if (!(bpp == 32 && (comp == 0 || comp == 3)) && !(bpp == 24 && comp == 0)) return false;
    uint32_t rm = 0x00FF0000, gm = 0x0000FF00, bm = 0x000000FF;
    if (comp == 3) {
        if (14 + uint64_t(hsize) + (hsize == 40 ? 12 : 0) > b.size()) return false;
        // The masks follow a 40-byte header and sit at the same place inside
        // the longer ones.
        rm = get32(b, 54);
        gm = get32(b, 58);
        bm = get32(b, 62);
        // The pixel loop reads blue, green, red in fixed positions, so other masks would give
        // wrong colours.
        if (rm != 0x00FF0000 || gm != 0x0000FF00 || bm != 0x000000FF) return false;
    }
    // Rows are padded to a multiple of four bytes: 5 pixels at 24 bits take 15 bytes, stored as
    // 16.
    uint64_t rowbytes = (uint64_t(width) * bpp / 8 + 3) & ~uint64_t(3);
    // Computed in 64 bits, because the largest accepted size passes 4 GiB and would wrap in 32.
    if (off > b.size() || uint64_t(off) + rowbytes * uint64_t(height) > b.size()) return false;
    out.assign(size_t(width) * size_t(height), 0);
    for (int r = 0; r < height; ++r) {
        size_t src = off + size_t(rowbytes) * size_t(r);
        int y = topdown ? r : height - 1 - r;
        for (int x = 0; x < width; ++x) {
            size_t p = src + size_t(x) * (bpp / 8);
            out[size_t(y) * size_t(width) + size_t(x)] =
                uint32_t(uint8_t(b[p])) | uint32_t(uint8_t(b[p + 1])) << 8 |
                uint32_t(uint8_t(b[p + 2])) << 16;
        }
    }
    *w = width;
    *h = height;
    return true;
}

std::string plat_png_encode(const uint32_t* px, int w, int h, int stride) {
    if (!px || w <= 0 || h <= 0 || stride < w) return {};
    std::string out;
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!p) return {};
    png_infop info = png_create_info_struct(p);
    // Allocated before setjmp, so an error jump from libpng does not skip over its construction.
    std::vector<uint8_t> row(size_t(w) * 3);
    // libpng reports errors by jumping back here; whatever was already written to out is dropped
    // and the caller gets an empty string.
    if (!info || setjmp(png_jmpbuf(p))) {
        png_destroy_write_struct(&p, info ? &info : nullptr);
        return {};
    }
    png_set_write_fn(p, &out, png_append, png_noflush);
    png_set_IHDR(p, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(p, info);
    for (int y = 0; y < h; ++y) {
        const uint32_t* r = px + size_t(y) * size_t(stride);
        for (int x = 0; x < w; ++x) {
            row[size_t(x) * 3] = uint8_t(r[x] >> 16);
            row[size_t(x) * 3 + 1] = uint8_t(r[x] >> 8);
            row[size_t(x) * 3 + 2] = uint8_t(r[x]);
        }
        png_write_row(p, row.data());
    }
    png_write_end(p, nullptr);
    png_destroy_write_struct(&p, &info);
    return out;
}

int plat_clipboard_set_text(std::string_view utf8) {
    std::string t(utf8);
#ifdef TROV_HAVE_X11
    if (use_x11()) return plat_x11_clip_set(t, {}, false);
#endif
    return headless_set("TEXT", t);
}

int plat_clipboard_get_text(std::string& utf8) {
#ifdef TROV_HAVE_X11
    if (use_x11()) return plat_x11_clip_get(false, utf8);
#endif
    return headless_get("TEXT", utf8);
}

int plat_clipboard_set_image(const uint32_t* px, int w, int h, int stride) {
    std::string bmp = plat_bmp32_encode(px, w, h, stride);
    // Refused dimensions stop here, before the present clipboard contents are replaced.
    if (bmp.empty()) return -1;
#ifdef TROV_HAVE_X11
    if (use_x11()) return plat_x11_clip_set({}, bmp, true);
#endif
    return headless_set("BMP", bmp);
}

int plat_clipboard_get_image(std::vector<uint32_t>& px, int* w, int* h) {
    std::string bmp;
    int rc;
#ifdef TROV_HAVE_X11
    if (use_x11())
        rc = plat_x11_clip_get(true, bmp);
    else
#endif
        rc = headless_get("BMP", bmp);
    if (rc != 0) return -1;
    // A picture in a BMP form the decoder does not take counts as no picture, and px stays as it
    // was.
    return plat_bmp_decode(bmp, px, w, h) ? 0 : -1;
}

int plat_clipboard_service() {
#ifdef TROV_HAVE_X11
    if (use_x11()) return plat_x11_clip_service();
#endif
    // The headless clipboard is a plain file that readers open themselves, so there are no
    // requests to answer.
    return 0;
}
