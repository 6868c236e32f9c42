// Uncompressed bitmap files (4, 8 and 24 bits per pixel) drawn unscaled
// into the back buffer: part of the picture, aligned in a target rectangle,
// clipped to it and to the viewport, with a transparent colour and a fill
// of the uncovered part. The last file read stays open.
//
// Sheets redraw the same pictures at every scroll step, so a picture is
// kept decoded while its file stays as it was (same resolved name,
// modification time and size), up to a bound on the memory held; a file
// changed within the last seconds is read again at every draw, since a
// rewrite in the same clock tick would keep its time.
//
// Every size taken from a file is checked in 64 bits against the file's
// real length before anything is read, so a damaged or hostile file never
// leads to a read or write outside a buffer.
#include "pxint.h"
#include "qvedatapath.h"

#include "plat/path.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <list>
#include <string>
#include <system_error>
#include <vector>

namespace {

FILE* g_file = nullptr;
std::string g_name;
int g_trans[3] = {-1, -1, -1};

struct Dib {
    int64_t width = 0, height = 0; // height as a positive row count
    bool top_down = false;
    int bpp = 0;
    uint32_t colors[256] = {};
    bool drawn[256] = {}; // false for the transparent colour
    int ncolors = 0;
    int64_t offset = 0, row_bytes = 0;
};

uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

bool transparent(int r, int g, int b) {
    return g_trans[0] >= 0 && g_trans[1] >= 0 && g_trans[2] >= 0 && r == g_trans[0] &&
           g == g_trans[1] && b == g_trans[2];
}

bool open_file(const std::string& resolved) {
    if (g_file && resolved == g_name) {
        if (fseeko(g_file, 0, SEEK_SET) == 0) return true;
        std::fclose(g_file);
        g_file = nullptr;
    } else if (g_file) {
        std::fclose(g_file);
        g_file = nullptr;
    }
    g_name.clear();
    g_file = std::fopen(plat_native(resolved).c_str(), "rb");
    if (!g_file) return false;
    g_name = resolved;
    return true;
}

bool read_exact(void* buf, size_t n) { return std::fread(buf, 1, n, g_file) == n; }

bool read_header(Dib& d) {
    if (fseeko(g_file, 0, SEEK_END) != 0) return false;
    const int64_t file_size = ftello(g_file);
    if (file_size < 54 || fseeko(g_file, 0, SEEK_SET) != 0) return false;
    uint8_t fh[14], ih[40];
    if (!read_exact(fh, 14) || !read_exact(ih, 40)) return false;
    if (le16(fh) != 0x4D42) return false;
    d.offset = le32(fh + 10);
    if (le32(ih) != 40) return false; // later header forms are not read
    const int64_t w = int32_t(le32(ih + 4)), h = int32_t(le32(ih + 8));
    if (w <= 0 || h == 0 || h == INT32_MIN) return false;
    if (le16(ih + 12) != 1) return false;
    d.bpp = le16(ih + 14);
    if (d.bpp != 4 && d.bpp != 8 && d.bpp != 24) return false;
    if (le32(ih + 16) != 0) return false; // compressed
    d.width = w;
    d.top_down = h < 0;
    d.height = h < 0 ? -h : h;
    if (d.bpp != 24) {
        const uint32_t full = d.bpp == 4 ? 16 : 256, used = le32(ih + 32);
        d.ncolors = int(used == 0 || used > full ? full : used);
        uint8_t table[256 * 4];
        if (!read_exact(table, size_t(d.ncolors) * 4)) return false;
        for (int i = 0; i < d.ncolors; ++i) {
            const uint8_t* e = table + 4 * i;
            d.colors[i] = uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
            d.drawn[i] = !transparent(e[2], e[1], e[0]);
        }
    }
    // The rows must lie wholly inside the file.
    d.row_bytes = ((d.width * d.bpp + 31) / 32) * 4;
    if (d.offset < 54 || d.offset > file_size) return false;
    if (d.row_bytes > (file_size - d.offset) / d.height) return false;
    return true;
}

// Placement along one axis: target start and count, first source pixel, and
// the part of the rectangle the picture covers (before the viewport).
struct Span {
    int64_t start = 0, n = 0, src = 0;
    int64_t area_start = 0, area_n = 0;
};

Span place(int64_t pic, int64_t s, int64_t len, int64_t r0, int64_t r1, bool aligned, bool lo,
           bool hi, int64_t v0, int64_t v1) {
    Span sp;
    int64_t shift = 0;
    if (s < 0) { // a negative source start moves the picture on
        shift = -s;
        s = 0;
    }
    int64_t n = (len < 0 || len > pic - s) ? pic - s : len;
    if (n < 0) n = 0;
    int64_t avail = r1 - r0 + 1 - shift;
    if (avail < 0) avail = 0;
    int64_t cut = 0;
    if (n > avail) {
        cut = n - avail;
        n = avail;
    }
    int64_t start, skip;
    if (aligned && lo) {
        start = r0 + shift;
        skip = 0;
    } else if (aligned && hi) {
        start = r1 - n + 1;
        skip = cut;
    } else if (aligned) {
        start = r0 + shift + (avail - n) / 2;
        skip = cut / 2;
    } else {
        start = r0 + shift;
        skip = 0;
    }
    sp.area_start = start;
    sp.area_n = n;
    sp.src = s + skip;
    if (start < v0) {
        sp.src += v0 - start;
        n -= v0 - start;
        start = v0;
    }
    if (start + n > v1) n = v1 - start;
    sp.start = start;
    sp.n = n < 0 ? 0 : n;
    return sp;
}

void fill_around(int x0, int y0, int x1, int y1, const Span& h, const Span& v) {
    if (h.area_n <= 0 || v.area_n <= 0) {
        pxRect(x0, y0, x1, y1);
        return;
    }
    const int64_t ax0 = h.area_start, ax1 = h.area_start + h.area_n - 1;
    const int64_t ay0 = v.area_start, ay1 = v.area_start + v.area_n - 1;
    if (ay0 > y0) pxRect(x0, y0, x1, int(ay0 - 1));
    if (ay1 < y1) pxRect(x0, int(ay1 + 1), x1, y1);
    if (ax0 > x0) pxRect(x0, int(ay0), int(ax0 - 1), int(ay1));
    if (ax1 < x1) pxRect(int(ax1 + 1), int(ay0), x1, int(ay1));
}

// ---- Decoded pictures ---------------------------------------------------------------
// Pixels 0xRRGGBB, rows from the top; NEVER_DRAWN marks a palette index
// beyond the file's colour table.
constexpr uint32_t NEVER_DRAWN = 0x01000000u;
constexpr size_t CACHE_BYTES = size_t(48) << 20;
// A file younger than this may still change within its time stamp's tick.
constexpr auto RACY = std::chrono::seconds(2);

struct Decoded {
    std::string name;
    std::filesystem::file_time_type time;
    uintmax_t size = 0;
    int64_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    // The runs of drawn pixels for one transparent colour (sheet pictures
    // are mostly background): per row, pairs of first and end column from
    // run_rows[row] to run_rows[row + 1].
    bool runs_made = false;
    uint32_t runs_key = 0;
    std::vector<uint32_t> run_rows;
    std::vector<int32_t> runs;
    size_t bytes() const {
        return pixels.size() * sizeof(uint32_t) + run_rows.capacity() * sizeof(uint32_t) +
               runs.capacity() * sizeof(int32_t);
    }
};
std::list<Decoded> g_decoded; // most recently used first
size_t g_decoded_bytes = 0;

void forget_decoded() {
    g_decoded.clear();
    g_decoded_bytes = 0;
}

// The whole picture of the open file, rows top-down; false on a read error.
bool decode_all(const Dib& d, Decoded& out) {
    out.width = d.width;
    out.height = d.height;
    out.pixels.assign(size_t(d.width * d.height), 0);
    std::vector<uint8_t> row(static_cast<size_t>(d.row_bytes));
    if (fseeko(g_file, off_t(d.offset), SEEK_SET) != 0) return false;
    for (int64_t fr = 0; fr < d.height; ++fr) {
        if (!read_exact(row.data(), row.size())) return false;
        const int64_t pr = d.top_down ? fr : d.height - 1 - fr;
        uint32_t* p = out.pixels.data() + pr * d.width;
        for (int64_t i = 0; i < d.width; ++i) {
            if (d.bpp == 24) {
                const uint8_t* q = row.data() + 3 * i;
                p[i] = uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
                continue;
            }
            const uint8_t b = d.bpp == 8 ? row[size_t(i)] : row[size_t(i / 2)];
            const int idx = d.bpp == 8 ? b : (i & 1) ? b & 15 : b >> 4;
            p[i] = idx < d.ncolors ? d.colors[idx] : NEVER_DRAWN;
        }
    }
    return true;
}

// The decoded picture of the resolved file, from the cache or read now and
// kept; null when the file is not to be kept (too large, changed just now)
// or cannot be read, and the caller reads it row by row.
Decoded* decoded_picture(const std::string& resolved) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path path(plat_native(resolved));
    const fs::file_time_type time = fs::last_write_time(path, ec);
    if (ec) return nullptr;
    const uintmax_t size = fs::file_size(path, ec);
    if (ec) return nullptr;
    for (auto it = g_decoded.begin(); it != g_decoded.end(); ++it) {
        if (it->name != resolved) continue;
        if (it->time == time && it->size == size) {
            g_decoded.splice(g_decoded.begin(), g_decoded, it);
            return &g_decoded.front();
        }
        g_decoded_bytes -= it->bytes();
        g_decoded.erase(it);
        break;
    }
    if (fs::file_time_type::clock::now() - time < RACY) return nullptr;
    if (!open_file(resolved)) return nullptr;
    Dib d;
    if (!read_header(d)) return nullptr;
    const size_t bytes = size_t(d.width) * size_t(d.height) * sizeof(uint32_t);
    if (d.width > int64_t(CACHE_BYTES) || bytes > CACHE_BYTES / 4) return nullptr;
    Decoded entry;
    if (!decode_all(d, entry)) return nullptr;
    entry.name = resolved;
    entry.time = time;
    entry.size = size;
    while (!g_decoded.empty() && g_decoded_bytes + bytes > CACHE_BYTES) {
        g_decoded_bytes -= g_decoded.back().bytes();
        g_decoded.pop_back();
    }
    g_decoded.push_front(std::move(entry));
    g_decoded_bytes += bytes;
    return &g_decoded.front();
}

// The runs of pixels that are neither the key nor never drawn.
void make_runs(Decoded& d, uint32_t key) {
    g_decoded_bytes -= d.bytes();
    d.run_rows.assign(size_t(d.height + 1), 0);
    d.runs.clear();
    for (int64_t r = 0; r < d.height; ++r) {
        d.run_rows[size_t(r)] = uint32_t(d.runs.size());
        const uint32_t* q = d.pixels.data() + r * d.width;
        for (int64_t i = 0; i < d.width;) {
            while (i < d.width && (q[i] == key || q[i] == NEVER_DRAWN)) ++i;
            const int64_t first = i;
            while (i < d.width && q[i] != key && q[i] != NEVER_DRAWN) ++i;
            if (i > first) {
                d.runs.push_back(int32_t(first));
                d.runs.push_back(int32_t(i));
            }
        }
    }
    d.run_rows[size_t(d.height)] = uint32_t(d.runs.size());
    d.runs.shrink_to_fit();
    d.runs_made = true;
    d.runs_key = key;
    g_decoded_bytes += d.bytes();
}

// Steps 3 to 8 from a decoded picture.
void draw_decoded(Decoded& d, int sx, int sy, int sw, int sh, int x0, int y0, int x1, int y1,
                  int flags, bool do_fill) {
    const Span h = place(d.width, sx, sw, x0, x1, flags & 0x40, flags & 0x1, flags & 0x4,
                         PXState.view_x0, PXState.view_x1);
    const Span v = place(d.height, sy, sh, y0, y1, flags & 0x80, flags & 0x8, flags & 0x20,
                         PXState.view_y0, PXState.view_y1);
    if (do_fill) fill_around(x0, y0, x1, y1, h, v);
    if (h.n <= 0 || v.n <= 0) return;
    // The transparent colour as a pixel value (a component outside 0..255
    // matches no pixel).
    bool keyed = true;
    for (int c : g_trans) keyed = keyed && c >= 0 && c <= 255;
    const uint32_t key =
        keyed ? uint32_t(g_trans[0]) << 16 | uint32_t(g_trans[1]) << 8 | uint32_t(g_trans[2])
              : NEVER_DRAWN;
    if (!d.runs_made || d.runs_key != key) make_runs(d, key);
    const int64_t left = h.src, right = h.src + h.n;
    for (int64_t t = 0; t < v.n; ++t) {
        const int64_t r = v.src + t;
        const uint32_t* q = d.pixels.data() + r * d.width;
        uint32_t* p = PXScreen.bits + ptrdiff_t(v.start + t) * PXScreen.stride + h.start;
        for (uint32_t k = d.run_rows[size_t(r)]; k < d.run_rows[size_t(r + 1)]; k += 2) {
            const int64_t a = std::max<int64_t>(d.runs[k], left);
            const int64_t b = std::min<int64_t>(d.runs[k + 1], right);
            if (a < b) std::memcpy(p + (a - left), q + a, size_t(b - a) * sizeof(uint32_t));
        }
    }
}

// Steps 3 to 8; false on any failure of the file.
bool draw_file(const char* name, int sx, int sy, int sw, int sh, int x0, int y0, int x1, int y1,
               int flags, bool do_fill) {
    char resolved[261];
    if (!name || QVE_Data_File_Name(name, resolved, sizeof resolved) != 0) return false;
    if (Decoded* kept = decoded_picture(resolved)) {
        draw_decoded(*kept, sx, sy, sw, sh, x0, y0, x1, y1, flags, do_fill);
        return true;
    }
    if (!open_file(resolved)) return false;
    Dib d;
    if (!read_header(d)) return false;

    const Span h = place(d.width, sx, sw, x0, x1, flags & 0x40, flags & 0x1, flags & 0x4,
                         PXState.view_x0, PXState.view_x1);
    const Span v = place(d.height, sy, sh, y0, y1, flags & 0x80, flags & 0x8, flags & 0x20,
                         PXState.view_y0, PXState.view_y1);
    if (do_fill) fill_around(x0, y0, x1, y1, h, v);
    if (h.n <= 0 || v.n <= 0) return true;

    const int64_t c0 = h.src, n = h.n;
    int64_t byte0, nbytes;
    if (d.bpp == 24) {
        byte0 = c0 * 3;
        nbytes = n * 3;
    } else if (d.bpp == 8) {
        byte0 = c0;
        nbytes = n;
    } else {
        byte0 = c0 / 2;
        nbytes = (c0 + n - 1) / 2 - byte0 + 1;
    }
    std::vector<uint8_t> row(static_cast<size_t>(nbytes));
    // Rows in file order: a bottom-up file fills the target from below.
    for (int64_t k = 0; k < v.n; ++k) {
        const int64_t t = d.top_down ? k : v.n - 1 - k;     // target row index
        const int64_t pr = v.src + t;                         // picture row from the top
        const int64_t fr = d.top_down ? pr : d.height - 1 - pr; // row in the file
        if (fseeko(g_file, off_t(d.offset + fr * d.row_bytes + byte0), SEEK_SET) != 0 ||
            !read_exact(row.data(), row.size()))
            break; // a read error ends the rows
        uint32_t* p = PXScreen.bits + ptrdiff_t(v.start + t) * PXScreen.stride + h.start;
        for (int64_t i = 0; i < n; ++i, ++p) {
            if (d.bpp == 24) {
                const uint8_t* q = row.data() + 3 * i;
                if (transparent(q[2], q[1], q[0])) continue;
                *p = uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
                continue;
            }
            int idx;
            if (d.bpp == 8) idx = row[size_t(i)];
            else {
                const int64_t col = c0 + i;
                const uint8_t byte = row[size_t(col / 2 - byte0)];
                idx = (col & 1) ? byte & 15 : byte >> 4;
            }
            if (idx < d.ncolors && d.drawn[idx]) *p = d.colors[idx];
        }
    }
    return true;
}

} // namespace

int pxDrawPartialDIB(const char* name, int sx, int sy, int sw, int sh, int x0, int y0, int x1,
                     int y1, int flags, PX_COLOR fill) {
    DispatchPXMessage();
    if (PXState.mode == 0 || !PXScreen.bits) return -1;
    if (x1 < PXState.view_x0 || x0 >= PXState.view_x1 || y1 < PXState.view_y0 ||
        y0 >= PXState.view_y1)
        return 0;
    if (x1 < x0 || y1 < y0) return -1;
    if (!PXState.drawing_on) return 0;
    const PX_COLOR saved = PXState.foreground;
    PXState.foreground = fill;
    const bool do_fill = (uint32_t(fill) & 0x80000000u) == 0;
    int result = 0;
    if (!draw_file(name, sx, sy, sw, sh, x0, y0, x1, y1, flags, do_fill)) {
        if (do_fill) pxRect(x0, y0, x1, y1);
        result = -1;
    } else {
        Mark_Dirty_Rect(std::max(x0, PXState.view_x0), std::max(y0, PXState.view_y0),
                        std::min(x1, PXState.view_x1 - 1), std::min(y1, PXState.view_y1 - 1));
        px_after_draw();
    }
    PXState.foreground = saved;
    return result;
}

int pxDrawDIB(const char* name, int x0, int y0, int x1, int y1, int flags, PX_COLOR fill) {
    return pxDrawPartialDIB(name, 0, 0, -1, -1, x0, y0, x1, y1, flags, fill);
}

int pxDrawPartialTransparentDIB(const char* name, int sx, int sy, int sw, int sh, int x0, int y0,
                                int x1, int y1, int flags, PX_COLOR fill, int red, int green,
                                int blue) {
    int saved[3] = {g_trans[0], g_trans[1], g_trans[2]};
    pxSetDIBTransparentColor(red, green, blue);
    int r = pxDrawPartialDIB(name, sx, sy, sw, sh, x0, y0, x1, y1, flags, fill);
    pxSetDIBTransparentColor(saved[0], saved[1], saved[2]);
    return r;
}

int pxDrawTransparentDIB(const char* name, int x0, int y0, int x1, int y1, int flags,
                         PX_COLOR fill, int red, int green, int blue) {
    return pxDrawPartialTransparentDIB(name, 0, 0, -1, -1, x0, y0, x1, y1, flags, fill, red,
                                       green, blue);
}

int pxSetDIBTransparentColor(int red, int green, int blue) {
    g_trans[0] = red;
    g_trans[1] = green;
    g_trans[2] = blue;
    return 0;
}

void pxGetDIBTransparentColor(int* red, int* green, int* blue) {
    if (red) *red = g_trans[0];
    if (green) *green = g_trans[1];
    if (blue) *blue = g_trans[2];
}

int QVECloseAllDIBs() {
    forget_decoded();
    if (!g_file) return 0;
    int r = std::fclose(g_file);
    g_file = nullptr;
    g_name.clear();
    return r;
}
