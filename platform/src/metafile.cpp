// Metafile recording and reading: see plat/metafile.h. The byte layouts are
// those of the public descriptions of the enhanced metafile (EMF) and the
// Windows metafile (WMF) formats, all numbers little-endian.
#include "plat/metafile.h"

#include "plat/display.h"
#include "plat/path.h"
#include "plat/text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// EMF record types.
enum : uint32_t {
    EMR_HEADER = 1,
    EMR_SETWINDOWEXTEX = 9,
    // Only read: emf_bytes writes no record for the window origin.
    EMR_SETWINDOWORGEX = 10,
    EMR_SETVIEWPORTEXTEX = 11,
    EMR_EOF = 14,
    EMR_SETMAPMODE = 17,
    EMR_STRETCHDIBITS = 81,
};
constexpr uint32_t EMF_SIGNATURE = 0x464D4520; // " EMF"
constexpr uint32_t EMF_VERSION = 0x00010000;
// 88 bytes of base header, 12 for the first extension (pixel format, OpenGL) and 8 for the second
// (screen size in micrometres).
constexpr uint32_t EMF_HEADER_SIZE = 108;      // with both header extensions
// 8 bytes type and size, 16 bounds, 8 destination, 16 source, 16 offsets and sizes, 8 usage and
// raster operation, 8 destination size. The bitmap's info header follows at this offset.
constexpr uint32_t EMF_STRETCHDIBITS_FIXED = 80;

// WMF record functions.
enum : uint16_t {
    META_EOF = 0x0000,
    META_SETMAPMODE = 0x0103,
    META_SETWINDOWORG = 0x020B,
    META_SETWINDOWEXT = 0x020C,
    META_STRETCHDIB = 0x0F43,
};
// Marks a 22-byte header in front of the real WMF header. read_wmf skips it; wmf_bytes does not
// write one.
constexpr uint32_t WMF_PLACEABLE_KEY = 0x9AC6CDD7;
// 6 bytes record head, 4 raster operation, 2 colour usage and eight 16-bit coordinates.
constexpr int WMF_STRETCHDIB_FIXED = 28;

constexpr int MM_ANISOTROPIC = 8;
constexpr uint32_t ROP_SRCCOPY = 0x00CC0020;
// The top byte sets it apart from drawn pixels: plat_metafile_draw_mono and plat_metafile_draw_bgr
// store 0x00RRGGBB, so even black differs from paper.
constexpr uint32_t UNDRAWN = 0xFF000000u; // the canvas before anything lands on it

// A recording in progress. g_recordings owns it from plat_metafile_create until take() moves it
// out for closing or discarding.
struct Recording {
    int kind = 0;
    PLAT_METAFILE_SETUP setup;
    // Wholly UNDRAWN when handed out; only the first window_w x window_h
    // pixels are the canvas, the rest is spare room of a reused buffer.
    std::vector<uint32_t> canvas;
    // Its pixels pointer leads into canvas, and the device context is created from its address. So
    // canvas must not be resized and the Recording must not move while the context exists; the
    // unique_ptr keeps the address fixed.
    PLAT_SURFACE surface;
    std::string native, temp; // the file and its temporary name (empty: memory)
    // -1 also marks a recording in memory: the file steps at the end and the WMF type depend on
    // this value, not on the names.
    int fd = -1;
};

// Guards the map and the spare canvas but not the pixels of a recording. Drawing runs without the
// lock, so a recording must not be closed or discarded while another thread draws into it.
std::mutex g_mutex;
std::map<PLAT_DC*, std::unique_ptr<Recording>> g_recordings;

// One canvas buffer kept between recordings, wholly UNDRAWN: exports record
// a picture for every block, and clearing fresh memory of a window's size
// each time (page faults included) cost more than all the rest of a
// recording. Buffers above this size are given back to the system.
constexpr size_t SPARE_CANVAS_MAX = size_t(1) << 22;
std::vector<uint32_t> g_spare_canvas; // guarded by g_mutex

// A canvas of at least n pixels, all UNDRAWN.
std::vector<uint32_t> take_canvas(size_t n) {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // The buffer is handed out whole and may be larger than n. The swap leaves the spare
        // empty, so a second recording running at the same time gets a buffer of its own.
        if (g_spare_canvas.size() >= n) {
            std::vector<uint32_t> c;
            c.swap(g_spare_canvas);
            return c;
        }
    }
    // Runs after the lock is released, so clearing a large canvas holds nobody up. It may throw
    // when memory runs out; plat_metafile_create catches that.
    return std::vector<uint32_t>(n, UNDRAWN);
}

// Hands a canvas back; it must be wholly UNDRAWN again.
void give_canvas(std::vector<uint32_t>&& c) {
    if (c.size() > SPARE_CANVAS_MAX) return;
    std::lock_guard<std::mutex> lock(g_mutex);
    // Only the larger of the two buffers is kept. In the other cases c is not moved from and is
    // freed together with its Recording.
    if (c.size() > g_spare_canvas.size()) g_spare_canvas = std::move(c);
}

// Umlauts are single CP850 bytes, as in the other messages here. An error without a text of its
// own appears as its number, for example "Fehler 5".
std::string reason_of(int e) {
    switch (e) {
    case ENOENT:
    case ENOTDIR: return "Ordner nicht vorhanden";
    case EACCES:
    case EPERM: return "keine Berechtigung";
    case ENOSPC: return "kein Platz auf dem Datentr\x84ger";
    case EROFS: return "Datentr\x84ger schreibgesch\x81tzt";
    case EISDIR: return "ist ein Ordner";
    default: return "Fehler " + std::to_string(e);
    }
}

// ---- little-endian output -----------------------------------------------------
struct Out {
    std::vector<uint8_t> b;
    void u8(uint8_t v) { b.push_back(v); }
    // Only the low 16 bits of v are written; u32 relies on this for its two halves.
    void u16(uint32_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    }
    void u32(uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    // The steps through 16 bits cut off the sign extension: -1 is written as FF FF.
    void i16(int v) { u16(uint32_t(uint16_t(int16_t(v)))); }
    void i32(int v) { u32(uint32_t(v)); }
    // Overwrites four bytes that are already there, so at + 4 must not exceed size(). Used for
    // totals known only once everything else is written.
    void put32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
    }
    size_t size() const { return b.size(); }
};

// The drawn part of a canvas as a device-independent bitmap: the info
// header (with its colour table) and the bottom-up rows.
struct Dib {
    int x = 0, y = 0, w = 0, h = 0; // where on the canvas
    int bit_count = 0;
    std::vector<uint8_t> info, bits;
};

// The box around every pixel that is not UNDRAWN: rows are searched from
// both ends, so a canvas drawn from edge to edge costs two reads a row.
bool drawn_box(const Recording& r, Dib* d) {
    // Returns false, with d unchanged, when nothing was drawn; otherwise d receives position and
    // size. Rows are W pixels apart even if the buffer is larger.
    const int W = r.setup.window_w, H = r.setup.window_h;
    int x0 = W, y0 = H, x1 = -1, y1 = -1;
    for (int y = 0; y < H; ++y) {
        const uint32_t* row = r.canvas.data() + size_t(y) * size_t(W);
        int first = 0;
        while (first < W && row[first] == UNDRAWN) ++first;
        // Besides saving work, this guarantees a drawn pixel in the row, which is what stops the
        // backward search below; it has no limit of its own.
        if (first == W) continue;
        int last = W - 1;
        while (row[last] == UNDRAWN) --last;
        x0 = std::min(x0, first), x1 = std::max(x1, last);
        y0 = std::min(y0, y), y1 = y;
    }
    if (x1 < 0) return false;
    // The corners are inclusive, hence the + 1: columns 3 to 10 are 8 wide.
    d->x = x0, d->y = y0, d->w = x1 - x0 + 1, d->h = y1 - y0 + 1;
    return true;
}

inline bool mono_px(uint32_t v) { return v == 0 || v == 0xFFFFFFu || v == UNDRAWN; }

// 24-bit bitmaps store blue first. The top byte of v is dropped.
inline void put_bgr(uint8_t* out, uint32_t v) {
    out[0] = uint8_t(v);
    out[1] = uint8_t(v >> 8);
    out[2] = uint8_t(v >> 16);
}

// Eight canvas pixels into one byte of a 1-bit DIB row (the first pixel
// the most significant bit, 1 for white or paper) and back to UNDRAWN;
// false, with the pixels untouched, when one of them is neither black nor
// white nor paper.
inline bool pack8(uint32_t* p, int* byte) {
#if defined(__SSE2__)
    const __m128i black = _mm_setzero_si128(), white = _mm_set1_epi32(0xFFFFFF),
                  paper = _mm_set1_epi32(int(UNDRAWN));
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4));
    const __m128i ka = _mm_cmpeq_epi32(a, black), kb = _mm_cmpeq_epi32(b, black);
    const __m128i ok = _mm_and_si128(_mm_or_si128(ka, _mm_or_si128(_mm_cmpeq_epi32(a, white), _mm_cmpeq_epi32(a, paper))),
                                     _mm_or_si128(kb, _mm_or_si128(_mm_cmpeq_epi32(b, white), _mm_cmpeq_epi32(b, paper))));
    // A matching lane is all ones, so the mask is 0xFFFF only if all eight pixels match one of the
    // three values. Nothing has been stored yet, so the caller finds the pixels as they were.
    if (_mm_movemask_epi8(ok) != 0xFFFF) return false;
    // Bit k of `dark`: pixel k is black.
    const unsigned dark = unsigned(_mm_movemask_ps(_mm_castsi128_ps(ka))) |
                          unsigned(_mm_movemask_ps(_mm_castsi128_ps(kb))) << 4;
    // The mask has pixel 0 in bit 0, but the bitmap wants it in bit 7. The table of reversed bytes
    // is worked out at compile time.
    static constexpr auto reversed = [] {
        std::array<uint8_t, 256> t{};
        for (unsigned i = 0; i < 256; ++i)
            for (unsigned k = 0; k < 8; ++k)
                if (i & (1u << k)) t[i] |= uint8_t(0x80u >> k);
        return t;
    }();
    *byte = reversed[~dark & 0xFFu];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), paper);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 4), paper);
#else
    // The same result pixel by pixel: the first one ends up in bit 7 after the shifts, and
    // UNDRAWN, being non-zero, counts as white.
    unsigned b = 0;
    for (int k = 0; k < 8; ++k) {
        if (!mono_px(p[k])) return false;
        b = (b << 1) | unsigned(p[k] != 0);
    }
    *byte = int(b);
    std::fill_n(p, 8, UNDRAWN);
#endif
    return true;
}

// The drawn box as DIB rows, in one pass that also gives the box back to
// UNDRAWN (the canvas is reused). Pixels inside the box that were never
// drawn on are paper (white); the picture is black and white while every
// pixel is black, white or paper. The first other pixel turns it into a
// colour picture: the rows done so far come back from their bits, which
// held nothing but black and white.
void make_dib(Recording& r, Dib* d) {
    // Needs the box from drawn_box, with w and h at least 1. As the box encloses everything drawn,
    // clearing it makes the whole canvas UNDRAWN again, which give_canvas requires.
    const size_t W = size_t(r.setup.window_w);
    const int w = d->w, h = d->h;
    // Bitmap rows are padded to four bytes. A width of 33 takes 8 bytes in black and white, and
    // 100 bytes in colour (99 plus one of padding).
    const size_t mono_stride = size_t((w + 31) / 32) * 4, colour_stride = size_t((w * 24 + 31) / 32) * 4;
    bool mono = true;
    // Zero bits are black, so from here on only white pixels have to set a bit.
    d->bits.assign(mono_stride * size_t(h), 0);
    for (int row = 0; row < h; ++row) {
        uint32_t* p = r.canvas.data() + size_t(d->y + row) * W + size_t(d->x);
        // Bottom-up: the first stored row is the lowest.
        const size_t at = size_t(h - 1 - row);
        // Counts the finished pixels of this row across all the loops below; the colour loop goes
        // on exactly where the black and white ones stopped.
        int c = 0;
        if (mono) {
            uint8_t* out = d->bits.data() + at * mono_stride;
            // 1: white (colour 1), paper included; 0 only for black.
            for (; c + 8 <= w; c += 8) {
                int byte;
                // The eight pixels are still untouched here, so the next loop can take them singly
                // up to the one that is a colour.
                if (!pack8(p + c, &byte)) break;
                out[c >> 3] = uint8_t(byte);
            }
            // Takes the last one to seven pixels of a row, or those in front of a colour pixel.
            // Non-zero means white or paper at this point.
            for (; c < w && mono_px(p[c]); ++c) {
                if (p[c]) out[c >> 3] |= uint8_t(0x80 >> (c & 7));
                p[c] = UNDRAWN;
            }
            if (c == w) continue;
            // A colour: the black and white done so far as 24 bits.
            std::vector<uint8_t> colour(colour_stride * size_t(h), 0);
            // The canvas can no longer supply these pixels, as they were set back to UNDRAWN on
            // the way, so they are rebuilt from the bits.
            for (int done = 0; done <= row; ++done) {
                const size_t k = size_t(h - 1 - done);
                const uint8_t* bits = d->bits.data() + k * mono_stride;
                uint8_t* to = colour.data() + k * colour_stride;
                // Earlier rows are complete, the current one only up to c. If the first colour is
                // at row 2, column 5, then rows 0 and 1 are converted whole and row 2 for five
                // pixels.
                const int n = done < row ? w : c;
                for (int i = 0; i < n; ++i) put_bgr(to + 3 * i, bits[i >> 3] & (0x80 >> (i & 7)) ? 0xFFFFFFu : 0u);
            }
            // The old bits are freed with the local vector. There is no way back to black and
            // white, so the conversion happens once at most.
            d->bits.swap(colour);
            mono = false;
        }
        uint8_t* out = d->bits.data() + at * colour_stride;
        for (; c < w; ++c) {
            put_bgr(out + 3 * c, p[c] == UNDRAWN ? 0xFFFFFFu : p[c]);
            p[c] = UNDRAWN;
        }
    }
    d->bit_count = mono ? 1 : 24;
    Out o;
    o.u32(40);                 // biSize
    o.i32(d->w);               // biWidth
    o.i32(d->h);               // biHeight: positive, bottom-up
    o.u16(1);                  // biPlanes
    o.u16(uint32_t(d->bit_count));
    o.u32(0);                  // BI_RGB
    o.u32(uint32_t(d->bits.size()));
    o.i32(0), o.i32(0);        // pixels per metre: unspecified
    o.u32(mono ? 2 : 0);       // colours used
    o.u32(0);                  // colours important: all
    // With its two table entries the info block has 48 bytes, without them 40. The order of the
    // entries must match the bits set above: 0 for black, 1 for white.
    if (mono) {
        o.u32(0x00000000);     // 0: black
        o.u32(0x00FFFFFF);     // 1: white
    }
    d->info = std::move(o.b);
}

// Logical to reference-screen units along one axis (window origin 0,
// viewport origin 0): the device rectangle [lo, hi] covered by [a, a + n).
void to_device(long long a, long long n, long long wext, long long vext, long long* lo, long long* hi) {
    *lo = (a * vext) / wext;
    *hi = ((a + n) * vext + wext - 1) / wext - 1;
}
// The products are formed in 64 bits and only the results narrowed. lo rounds down, and hi is the
// last unit touched: with window 800, viewport 400, a = 100 and n = 3, lo is 50 and hi is 41999 /
// 800 - 1 = 51.
void to_device(int a, int n, int wext, int vext, int* lo, int* hi) {
    long long l, h;
    to_device((long long)a, (long long)n, (long long)wext, (long long)vext, &l, &h);
    *lo = int(l), *hi = int(h);
}

// d is null when nothing was drawn. The file then holds just the header, the mapping records and
// the end record.
std::vector<uint8_t> emf_bytes(const Recording& r, const Dib* d) {
    const PLAT_METAFILE_SETUP& s = r.setup;
    Out o;
    // Header, counts filled in at the end.
    std::u16string desc;
    // Each byte becomes one 16-bit unit, with no terminator added. read_emf refuses a description
    // that does not end with two zeros, so the setup must supply them. Going through unsigned char
    // keeps bytes from 0x80 on positive.
    for (unsigned char c : s.description) desc.push_back(char16_t(c));
    const uint32_t desc_bytes = uint32_t(desc.size() * 2);
    // The description is padded to four bytes: 7 characters are 14 bytes, padded to 16, which
    // makes the header 124 bytes long.
    const uint32_t header_size = EMF_HEADER_SIZE + ((desc_bytes + 3) & ~3u);
    o.b.reserve(header_size + 44 + (d ? EMF_STRETCHDIBITS_FIXED + d->info.size() + d->bits.size() : 0) + 20);
    // The right and bottom edges are inclusive, so -1 against 0 describes an empty rectangle for a
    // picture without content.
    int bounds[4] = {0, 0, -1, -1};
    if (d) {
        to_device(d->x, d->w, s.window_w, s.viewport_w, &bounds[0], &bounds[2]);
        to_device(d->y, d->h, s.window_h, s.viewport_h, &bounds[1], &bounds[3]);
    }
    o.u32(EMR_HEADER);
    o.u32(header_size);
    for (int v : bounds) o.i32(v);
    for (int v : s.frame) o.i32(v);
    o.u32(EMF_SIGNATURE);
    o.u32(EMF_VERSION);
    // This and the record count are placeholders; both are filled in at the end.
    o.u32(0); // bytes (at 48)
    o.u32(0); // records (at 52)
    o.u16(1); // handles: only the reserved index 0
    o.u16(0);
    o.u32(uint32_t(desc.size()));
    o.u32(desc.empty() ? 0 : EMF_HEADER_SIZE);
    o.u32(0); // palette entries
    o.i32(PLAT_METAFILE_SCREEN_PX_W), o.i32(PLAT_METAFILE_SCREEN_PX_H);
    o.i32(PLAT_METAFILE_SCREEN_MM_W), o.i32(PLAT_METAFILE_SCREEN_MM_H);
    o.u32(0), o.u32(0), o.u32(0); // no pixel format, no OpenGL
    o.u32(PLAT_METAFILE_SCREEN_MM_W * 1000), o.u32(PLAT_METAFILE_SCREEN_MM_H * 1000);
    for (char16_t c : desc) o.u16(c);
    while (o.size() < header_size) o.u8(0);
    uint32_t records = 1;

    // The mode comes first because the extents take effect only in a mapping mode that lets them
    // be set.
    o.u32(EMR_SETMAPMODE), o.u32(12), o.u32(MM_ANISOTROPIC);
    o.u32(EMR_SETWINDOWEXTEX), o.u32(16), o.i32(s.window_w), o.i32(s.window_h);
    o.u32(EMR_SETVIEWPORTEXTEX), o.u32(16), o.i32(s.viewport_w), o.i32(s.viewport_h);
    records += 3;

    if (d) {
        const uint32_t bmi = uint32_t(d->info.size()), bits = uint32_t(d->bits.size());
        o.u32(EMR_STRETCHDIBITS);
        // Record lengths must be multiples of four. The info block (40 or 48 bytes) and the padded
        // rows already are, so no filler is needed.
        o.u32(EMF_STRETCHDIBITS_FIXED + bmi + bits);
        for (int v : bounds) o.i32(v);
        o.i32(d->x), o.i32(d->y);          // destination
        o.i32(0), o.i32(0), o.i32(d->w), o.i32(d->h); // source: the whole DIB
        // Offsets count from the start of the record: for a black and white picture the info is at
        // 80 and the bits at 80 + 48 = 128.
        o.u32(EMF_STRETCHDIBITS_FIXED), o.u32(bmi);
        o.u32(EMF_STRETCHDIBITS_FIXED + bmi), o.u32(bits);
        o.u32(0);                          // DIB_RGB_COLORS
        o.u32(ROP_SRCCOPY);
        o.i32(d->w), o.i32(d->h);          // destination size
        o.b.insert(o.b.end(), d->info.begin(), d->info.end());
        o.b.insert(o.b.end(), d->bits.begin(), d->bits.end());
        ++records;
    }
    // No palette entries, and the record's length once more as its last number; read_emf checks
    // that repetition.
    o.u32(EMR_EOF), o.u32(20), o.u32(0), o.u32(16), o.u32(20);
    ++records;
    o.put32(48, uint32_t(o.size()));
    o.put32(52, records);
    // A member is not moved out of a local object by itself; without std::move the whole file
    // would be copied.
    return std::move(o.b);
}

// WMF measures records in 16-bit words and stores coordinates in 16 bits; the limit of 32767 in
// plat_metafile_create keeps these in range. disk selects type 2 for a file, otherwise type 1 for
// memory.
std::vector<uint8_t> wmf_bytes(const Recording& r, const Dib* d, bool disk) {
    const PLAT_METAFILE_SETUP& s = r.setup;
    Out o;
    o.b.reserve(18 + 8 + 10 + (d ? WMF_STRETCHDIB_FIXED + d->info.size() + d->bits.size() : 0) + 6);
    o.u16(disk ? 2 : 1);
    o.u16(9);      // header words
    o.u16(0x0300);
    o.u32(0);      // size in words (at 6)
    o.u16(0);      // objects
    o.u32(0);      // largest record in words (at 12)
    o.u16(0);
    uint32_t largest = 0;
    // Each record has to be reported here, the end record included: the header names the largest
    // one, and read_wmf compares it.
    auto record = [&](uint32_t words) { largest = std::max(largest, words); };

    o.u32(4), o.u16(META_SETMAPMODE), o.u16(MM_ANISOTROPIC);
    record(4);
    // WMF stores parameters in reverse order, so height precedes width and y precedes x, here and
    // in the picture record.
    o.u32(5), o.u16(META_SETWINDOWEXT), o.i16(s.window_h), o.i16(s.window_w);
    record(5);
    if (d) {
        const uint32_t bytes = uint32_t(WMF_STRETCHDIB_FIXED + d->info.size() + d->bits.size());
        // The division leaves no remainder: the fixed part is even, and the info and the rows are
        // multiples of four bytes.
        o.u32(bytes / 2), o.u16(META_STRETCHDIB);
        o.u32(ROP_SRCCOPY);
        o.u16(0);                      // DIB_RGB_COLORS
        o.i16(d->h), o.i16(d->w);      // source size
        o.i16(0), o.i16(0);            // source y, x
        o.i16(d->h), o.i16(d->w);      // destination size
        o.i16(d->y), o.i16(d->x);      // destination y, x
        o.b.insert(o.b.end(), d->info.begin(), d->info.end());
        o.b.insert(o.b.end(), d->bits.begin(), d->bits.end());
        record(bytes / 2);
    }
    o.u32(3), o.u16(META_EOF);
    record(3);
    // Both numbers are in words, and the total includes the 18-byte header.
    o.put32(6, uint32_t(o.size() / 2));
    o.put32(12, largest);
    return std::move(o.b);
}

// Goes on after partial writes and repeats interrupted ones. err is set only when the result is
// false.
bool write_all(int fd, const std::vector<uint8_t>& b, int* err) {
    size_t done = 0;
    while (done < b.size()) {
        ssize_t n = ::write(fd, b.data() + done, b.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            *err = errno;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// Look-up and removal share one lock, so of two calls for the same context only one gets the
// recording. From then on the drawing functions return -1 for it.
std::unique_ptr<Recording> take(PLAT_DC* dc) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_recordings.find(dc);
    if (it == g_recordings.end()) return nullptr;
    std::unique_ptr<Recording> r = std::move(it->second);
    g_recordings.erase(it);
    return r;
}

} // namespace

double plat_metafile_screen_ppi_x() { return PLAT_METAFILE_SCREEN_PX_W * 25.4 / PLAT_METAFILE_SCREEN_MM_W; }
double plat_metafile_screen_ppi_y() { return PLAT_METAFILE_SCREEN_PX_H * 25.4 / PLAT_METAFILE_SCREEN_MM_H; }

// Without a file name the picture is kept in memory only. A returned context must end in
// plat_metafile_close or plat_metafile_discard; on failure the result is null and why, if given,
// holds the reason.
PLAT_DC* plat_metafile_create(int kind, const char* file, const PLAT_METAFILE_SETUP* setup, std::string* why) {
    auto fail = [&](const std::string& w) -> PLAT_DC* {
        if (why) *why = w;
        return nullptr;
    };
    if (kind != PLAT_METAFILE_WMF && kind != PLAT_METAFILE_EMF) return fail("unbekannte Metadatei-Art");
    // The literal is split because a hexadecimal escape would otherwise take the following "e" as
    // another digit.
    if (!setup) return fail("keine Ma\xE1" "e");
    const int w = setup->window_w, h = setup->window_h;
    // 32767 is the largest value a signed 16-bit WMF coordinate can hold.
    if (w < 1 || h < 1 || w > 32767 || h > 32767 || (long long)w * h > PLAT_METAFILE_MAX_PIXELS)
        return fail("Bildgr\x94\xE1" "e au\xE1" "erhalb der Grenzen");
    // Only emf_bytes uses the viewport; a WMF from here contains no viewport record.
    if (kind == PLAT_METAFILE_EMF && (setup->viewport_w < 1 || setup->viewport_h < 1))
        return fail("Bildgr\x94\xE1" "e au\xE1" "erhalb der Grenzen");
    auto r = std::make_unique<Recording>();
    r->kind = kind;
    r->setup = *setup;
    try {
        r->canvas = take_canvas(size_t(w) * size_t(h));
    } catch (...) {
        return fail("kein Speicher");
    }
    if (file) {
        std::string reason;
        if (plat_path_to_native(file, r->native, &reason) != PLAT_PATH_OK)
            return fail(reason.empty() ? "Pfad nicht abbildbar" : reason);
        // The temporary file lies beside the target, so the final rename stays within one file
        // system. Creating it now reports a missing folder or lacking permission before anything
        // is drawn.
        std::string tmpl = r->native + ".XXXXXX";
        std::vector<char> tmp(tmpl.begin(), tmpl.end());
        // mkstemp replaces the X characters in place and needs a writable, zero-terminated buffer.
        tmp.push_back(0);
        r->fd = mkstemp(tmp.data());
        if (r->fd < 0) return fail(reason_of(errno));
        // The mask can be read only by setting it, so it is put back at once. mkstemp creates
        // files for the owner alone; fchmod grants what a normal creation would, for example 0644
        // with a mask of 022.
        mode_t mask = umask(0);
        umask(mask);
        fchmod(r->fd, 0666 & ~mask);
        r->temp = tmp.data();
    }
    r->surface.pixels = r->canvas.data();
    r->surface.width = w;
    r->surface.height = h;
    r->surface.stride = w;
    PLAT_DC* dc = plat_dc_create_surface(&r->surface);
    if (!dc) {
        // Nothing has been drawn yet, so the canvas is still UNDRAWN and can be returned without
        // clearing.
        give_canvas(std::move(r->canvas));
        if (r->fd >= 0) {
            ::close(r->fd);
            unlink(r->temp.c_str());
        }
        return fail("kein Ger\x84tekontext");
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    // Registered last, when everything is set up: from here on the drawing functions find the
    // recording.
    g_recordings[dc] = std::move(r);
    return dc;
}

bool plat_metafile_is_recording(PLAT_DC* dc) {
    std::lock_guard<std::mutex> lock(g_mutex);
    return dc && g_recordings.count(dc);
}

namespace {

// The lock covers only the look-up. The map stays the owner, and the pointer holds until take()
// removes the entry.
Recording* recording_of(PLAT_DC* dc) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_recordings.find(dc);
    return it == g_recordings.end() ? nullptr : it->second.get();
}

// The part of a w x h bitmap at (x, y) that lands on the canvas: source
// columns [c0, c1) and rows [r0, r1); false when none does.
bool visible(const Recording& r, int x, int y, int w, int h, int* c0, int* c1, int* r0, int* r1) {
    // 64 bits keep W - x from overflowing for positions far outside. With W = 100 and w = 20, x =
    // -5 gives columns 5 to 19 and x = 95 gives columns 0 to 4.
    const long long W = r.setup.window_w, H = r.setup.window_h;
    *c0 = int(std::max<long long>(0, -(long long)x));
    *r0 = int(std::max<long long>(0, -(long long)y));
    *c1 = int(std::min<long long>(w, W - x));
    *r1 = int(std::min<long long>(h, H - y));
    return *c0 < *c1 && *r0 < *r1;
}

} // namespace

// The leftmost pixel is the highest bit of each byte. Returns -1 for bad arguments or a context
// that is not recording, and 0 also when the bitmap lies wholly off the canvas.
int plat_metafile_draw_mono(PLAT_DC* dc, int x, int y, int w, int h, const uint8_t* bits, long stride,
                            bool one_is_black) {
    Recording* r = recording_of(dc);
    if (!r || !bits || w <= 0 || h <= 0 || stride < (w + 7L) / 8) return -1;
    int c0, c1, r0, r1;
    if (!visible(*r, x, y, w, h, &c0, &c1, &r0, &r1)) return 0;
    // The exclusive or swaps black and white, so zero is the opposite of one.
    const uint32_t one = one_is_black ? 0u : 0xFFFFFFu, zero = one ^ 0xFFFFFFu;
    const size_t W = size_t(r->setup.window_w);
    for (int row = r0; row < r1; ++row) {
        const uint8_t* src = bits + row * stride;
        uint32_t* line = r->canvas.data() + size_t(y + row) * W;
        int c = c0;
        // Single pixels up to the next source byte: with c0 = 5 these are 5, 6 and 7. After that
        // whole bytes can be spread eight pixels at a time.
        for (; c < c1 && (c & 7); ++c) line[x + c] = (src[c >> 3] >> (7 - (c & 7))) & 1 ? one : zero;
        for (; c + 8 <= c1; c += 8) {
            uint32_t* out = line + (x + c);
#if defined(__SSE2__)
            // Each lane tests its own bit of the byte: set lanes take `one`.
            const __m128i b = _mm_set1_epi32(src[c >> 3]);
            // _mm_set_epi32 names the highest lane first, so lane 0 tests 0x80, the leftmost
            // pixel.
            const __m128i hi = _mm_set_epi32(0x10, 0x20, 0x40, 0x80), lo = _mm_set_epi32(0x01, 0x02, 0x04, 0x08);
            const __m128i vone = _mm_set1_epi32(int(one)), vzero = _mm_set1_epi32(int(zero));
            // Comparing with the mask itself gives all ones where the bit is set, which then
            // selects between the two colours without a branch.
            const __m128i sa = _mm_cmpeq_epi32(_mm_and_si128(b, hi), hi), sb = _mm_cmpeq_epi32(_mm_and_si128(b, lo), lo);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                             _mm_or_si128(_mm_and_si128(sa, vone), _mm_andnot_si128(sa, vzero)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4),
                             _mm_or_si128(_mm_and_si128(sb, vone), _mm_andnot_si128(sb, vzero)));
#else
            const unsigned b = src[c >> 3];
            for (int k = 0; k < 8; ++k) out[k] = b & (0x80u >> k) ? one : zero;
#endif
        }
        for (; c < c1; ++c) line[x + c] = (src[c >> 3] >> (7 - (c & 7))) & 1 ? one : zero;
    }
    return 0;
}

// Source pixels are blue, green, red; a fourth byte is skipped over. The stored value has a zero
// top byte and so cannot equal UNDRAWN.
int plat_metafile_draw_bgr(PLAT_DC* dc, int x, int y, int w, int h, const uint8_t* pixels, long stride,
                           int bytes_per_pixel) {
    Recording* r = recording_of(dc);
    if (!r || !pixels || w <= 0 || h <= 0 || (bytes_per_pixel != 3 && bytes_per_pixel != 4) ||
        stride < (long)w * bytes_per_pixel)
        return -1;
    int c0, c1, r0, r1;
    if (!visible(*r, x, y, w, h, &c0, &c1, &r0, &r1)) return 0;
    const size_t W = size_t(r->setup.window_w);
    for (int row = r0; row < r1; ++row) {
        // Starts at the first visible column, so p and c advance together from there.
        const uint8_t* p = pixels + row * stride + size_t(c0) * size_t(bytes_per_pixel);
        uint32_t* line = r->canvas.data() + size_t(y + row) * W;
        for (int c = c0; c < c1; ++c, p += bytes_per_pixel)
            line[x + c] = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    return 0;
}

// Drops the recording without a result: the temporary file goes and an existing target file stays
// as it was. A context that is not recording is ignored.
void plat_metafile_discard(PLAT_DC* dc) {
    std::unique_ptr<Recording> r = take(dc);
    if (!r) return;
    // The context works on the canvas through the surface, so it has to go before the buffer can
    // pass to another recording.
    plat_dc_destroy(dc);
    // Whatever was drawn goes: the canvas is clean for the next recording.
    std::fill_n(r->canvas.begin(), size_t(r->setup.window_w) * size_t(r->setup.window_h), UNDRAWN);
    give_canvas(std::move(r->canvas));
    if (r->fd >= 0) {
        ::close(r->fd);
        unlink(r->temp.c_str());
    }
}

// Ends the recording whatever the outcome: the context is gone even when null is returned for a
// later error. On success the caller owns the result and frees it with plat_metafile_delete.
PLAT_METAFILE* plat_metafile_close(PLAT_DC* dc, std::string* why) {
    std::unique_ptr<Recording> r = take(dc);
    if (!r) {
        if (why) *why = "keine Aufzeichnung";
        return nullptr;
    }
    plat_dc_destroy(dc);
    auto mf = std::make_unique<PLAT_METAFILE>();
    mf->kind = r->kind;
    try {
        Dib d;
        const bool drawn = drawn_box(*r, &d);
        if (drawn) make_dib(*r, &d);
        // Clean at this point either way: make_dib has cleared the box, or nothing was drawn.
        // Returning it before the bytes are built lets another recording use it sooner.
        give_canvas(std::move(r->canvas));
        mf->bytes = r->kind == PLAT_METAFILE_EMF ? emf_bytes(*r, drawn ? &d : nullptr)
                                                 : wmf_bytes(*r, drawn ? &d : nullptr, r->fd >= 0);
    } catch (...) {
        // Memory ran out: only the temporary file exists so far, so removing it leaves the target
        // untouched.
        if (r->fd >= 0) {
            ::close(r->fd);
            unlink(r->temp.c_str());
        }
        if (why) *why = "kein Speicher";
        return nullptr;
    }
    if (r->fd >= 0) {
        int err = 0;
        bool ok = write_all(r->fd, mf->bytes, &err);
        // The data should be on disk before the target name points to it. EINVAL means that this
        // kind of file cannot be synchronised and is accepted.
        if (ok && fsync(r->fd) != 0 && errno != EINVAL) ok = false, err = errno;
        // The descriptor is closed in either case, but an earlier error keeps its place in err.
        if (::close(r->fd) != 0 && ok) ok = false, err = errno;
        r->fd = -1;
        // Replaces the target in one step, so other programs see either the old file or the
        // complete new one.
        if (ok && rename(r->temp.c_str(), r->native.c_str()) != 0) ok = false, err = errno;
        if (!ok) {
            unlink(r->temp.c_str());
            if (why) *why = reason_of(err);
            return nullptr;
        }
    }
    return mf.release();
}

void plat_metafile_delete(PLAT_METAFILE* mf) { delete mf; }

// ---- Reading ----------------------------------------------------------------------
namespace {

struct In {
    const uint8_t* p;
    size_t n;
    // Reading past the end gives 0 instead of failing, so the callers can fetch fields first and
    // judge them afterwards.
    uint32_t u16(size_t at) const { return at + 2 <= n ? uint32_t(p[at]) | uint32_t(p[at + 1]) << 8 : 0; }
    uint32_t u32(size_t at) const { return at + 4 <= n ? u16(at) | u16(at + 2) << 16 : 0; }
    // The way through 16 bits restores the sign: FF FF becomes -1.
    int i16(size_t at) const { return int16_t(uint16_t(u16(at))); }
    int i32(size_t at) const { return int32_t(u32(at)); }
};

// A DIB (info header, colour table, bits) into top-down 0x00RRGGBB pixels.
bool decode_dib(const In& in, size_t info_at, size_t info_size, size_t bits_at, size_t bits_size,
                PLAT_METAFILE_BITMAP* bm, std::string* why) {
    // All positions count from the start of in. The caller must have made sure that both the info
    // and the bits lie inside it, because the pixel loop reads in.p directly, without the checks
    // of u16 and u32.
    if (info_size < 40 || in.u32(info_at) < 40 || in.u32(info_at) > info_size) {
        *why = "Bitmap-Kopf zu kurz";
        return false;
    }
    const int w = in.i32(info_at + 4), h_raw = in.i32(info_at + 8);
    const int planes = int(in.u16(info_at + 12)), bc = int(in.u16(info_at + 14));
    const uint32_t compression = in.u32(info_at + 16), used = in.u32(info_at + 32);
    if (planes != 1 || (bc != 1 && bc != 4 && bc != 8 && bc != 24 && bc != 32) || compression != 0) {
        *why = "Bitmap-Format nicht unterst\x81tzt";
        return false;
    }
    // A negative height means that the rows are stored top-down. It is widened before the sign
    // changes, as the smallest int has no positive counterpart.
    const long long h_abs = h_raw < 0 ? -(long long)h_raw : h_raw;
    if (w <= 0 || h_abs <= 0 || (long long)w * h_abs > PLAT_METAFILE_MAX_PIXELS) {
        *why = "Bitmap-Gr\x94\xE1" "e ung\x81ltig";
        return false;
    }
    const int h = int(h_abs);
    // 0 stands for a full table, for example 16 entries at 4 bits; more entries than the depth can
    // address are refused below.
    const size_t colours = bc <= 8 ? (used ? used : (1u << bc)) : 0;
    if (bc <= 8 && (colours > (1u << bc) || in.u32(info_at) + colours * 4 > info_size)) {
        *why = "Farbtabelle au\xE1" "erhalb des Bitmap-Kopfs";
        return false;
    }
    // Rows are padded to four bytes: five pixels of 4 bits are 20 bits and take 4 bytes.
    const size_t stride = ((size_t(w) * size_t(bc) + 31) / 32) * 4;
    if (bits_size < stride * size_t(h)) {
        *why = "Bitmap-Daten zu kurz";
        return false;
    }
    // The table follows the header at the length the header itself states, which may be more than
    // 40.
    const size_t table = info_at + in.u32(info_at);
    bm->bit_count = bc, bm->width = w, bm->height = h;
    bm->pixels.assign(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y) {
        // In a bottom-up bitmap of three rows the top row, y = 0, is stored row 2.
        const int stored = h_raw < 0 ? y : h - 1 - y;
        const size_t row = bits_at + size_t(stored) * stride;
        uint32_t* out = bm->pixels.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            uint32_t v = 0;
            if (bc <= 8) {
                const size_t bit = size_t(x) * size_t(bc);
                const unsigned byte = in.p[row + bit / 8];
                // The leftmost pixel has the highest bits. At 4 bits, x = 3 starts at bit 12: byte
                // 1, shift 8 - 4 - 4 = 0, so the low half.
                const unsigned idx = (byte >> (8 - bc - bit % 8)) & ((1u << bc) - 1);
                // Entries are stored blue, green, red and a spare byte; read as one number and
                // masked, they are already 0x00RRGGBB. An index beyond a shortened table gives
                // black.
                v = idx < colours ? in.u32(table + idx * 4) & 0xFFFFFFu : 0;
            } else {
                const size_t at = row + size_t(x) * size_t(bc / 8);
                v = uint32_t(in.p[at]) | uint32_t(in.p[at + 1]) << 8 | uint32_t(in.p[at + 2]) << 16;
            }
            out[x] = v;
        }
    }
    return true;
}

// Checks the file strictly: lengths, record count, description and picture bounds have to agree
// with each other. On failure info keeps what was read up to that point.
int read_emf(const In& in, PLAT_METAFILE_INFO* info, std::string* why) {
    info->kind = PLAT_METAFILE_EMF;
    // 88 bytes are the header without extensions; the size in micrometres is read only when the
    // header reaches 108.
    const uint32_t hsize = in.u32(4);
    if (hsize < 88 || hsize > in.n) {
        *why = "Kopfsatz hat eine ung\x81ltige L\x84nge";
        return -1;
    }
    for (int i = 0; i < 4; ++i) {
        info->bounds[i] = in.i32(8 + 4 * size_t(i));
        info->frame[i] = in.i32(24 + 4 * size_t(i));
    }
    info->signature = in.u32(40);
    info->version = in.u32(44);
    info->total_bytes = in.u32(48);
    info->record_count = in.u32(52);
    info->handles = int(in.u16(56));
    const uint32_t ndesc = in.u32(60), offdesc = in.u32(64);
    info->device_px[0] = in.i32(72), info->device_px[1] = in.i32(76);
    info->device_mm[0] = in.i32(80), info->device_mm[1] = in.i32(84);
    if (hsize >= 108) info->micrometers[0] = in.i32(100), info->micrometers[1] = in.i32(104);
    if (info->signature != EMF_SIGNATURE) {
        *why = "keine EMF-Signatur";
        return -1;
    }
    if (info->total_bytes != in.n) {
        *why = "Kopfsatz nennt " + std::to_string(info->total_bytes) + " Bytes, die Datei hat " +
               std::to_string(in.n);
        return -1;
    }
    if (ndesc) {
        // Summed in 64 bits, so a huge character count cannot wrap round and seem to fit.
        if (offdesc < 88 || (unsigned long long)offdesc + 2ull * ndesc > hsize) {
            *why = "Beschreibung liegt au\xE1" "erhalb des Kopfsatzes";
            return -1;
        }
        for (uint32_t i = 0; i < ndesc; ++i) info->description.push_back(char16_t(in.u16(offdesc + 2 * i)));
        const std::u16string& d = info->description;
        // The description is a list of zero-terminated strings, and a second zero closes the list.
        if (d.size() < 2 || d[d.size() - 1] != 0 || d[d.size() - 2] != 0) {
            *why = "Beschreibung endet nicht mit zwei Nullen";
            return -1;
        }
    }
    size_t at = 0;
    uint32_t count = 0;
    uint32_t last_type = 0;
    while (at < in.n) {
        if (at + 8 > in.n) {
            *why = "Satz bei " + std::to_string(at) + " abgeschnitten";
            return -1;
        }
        const uint32_t type = in.u32(at), size = in.u32(at + 4);
        // The minimum of 8 makes sure that at advances. Comparing with the remaining bytes avoids
        // a sum that could overflow.
        if (size < 8 || size % 4 || size > in.n - at) {
            *why = "Satz bei " + std::to_string(at) + " hat die ung\x81ltige L\x84nge " + std::to_string(size);
            return -1;
        }
        // Both sides must agree: the first record has to be a header, and no later one may be.
        if ((count == 0) != (type == EMR_HEADER)) {
            *why = count == 0 ? "erster Satz ist kein Kopfsatz" : "zweiter Kopfsatz";
            return -1;
        }
        info->records.push_back({type, uint32_t(at), size});
        switch (type) {
        case EMR_SETMAPMODE: info->map_mode = in.i32(at + 8); break;
        case EMR_SETWINDOWEXTEX:
            info->window_ext[0] = in.i32(at + 8), info->window_ext[1] = in.i32(at + 12);
            break;
        case EMR_SETWINDOWORGEX:
            info->window_org[0] = in.i32(at + 8), info->window_org[1] = in.i32(at + 12);
            break;
        case EMR_SETVIEWPORTEXTEX:
            info->viewport_ext[0] = in.i32(at + 8), info->viewport_ext[1] = in.i32(at + 12);
            break;
        case EMR_STRETCHDIBITS: {
            if (size < EMF_STRETCHDIBITS_FIXED) {
                *why = "Bildsatz zu kurz";
                return -1;
            }
            PLAT_METAFILE_BITMAP bm;
            for (int i = 0; i < 4; ++i) bm.bounds[i] = in.i32(at + 8 + 4 * size_t(i));
            bm.dest_x = in.i32(at + 24), bm.dest_y = in.i32(at + 28);
            bm.src_x = in.i32(at + 32), bm.src_y = in.i32(at + 36);
            bm.src_w = in.i32(at + 40), bm.src_h = in.i32(at + 44);
            const uint32_t off_bmi = in.u32(at + 48), cb_bmi = in.u32(at + 52);
            const uint32_t off_bits = in.u32(at + 56), cb_bits = in.u32(at + 60);
            bm.rop = in.u32(at + 68);
            bm.dest_w = in.i32(at + 72), bm.dest_h = in.i32(at + 76);
            // Both offsets count from the record's start and must lie behind the fixed part and
            // end within the record. This gives decode_dib the guarantee it needs for its direct
            // reads.
            if (off_bmi < EMF_STRETCHDIBITS_FIXED || (unsigned long long)off_bmi + cb_bmi > size ||
                off_bits < EMF_STRETCHDIBITS_FIXED || (unsigned long long)off_bits + cb_bits > size) {
                *why = "Bitmap liegt au\xE1" "erhalb ihres Satzes";
                return -1;
            }
            if (!decode_dib(in, at + off_bmi, cb_bmi, at + off_bits, cb_bits, &bm, why)) return -1;
            const int we0 = info->window_ext[0], we1 = info->window_ext[1];
            // Uses the mapping as set by the records so far. Without positive extents the
            // comparison is left out, which also keeps to_device from dividing by zero.
            if (we0 > 0 && we1 > 0 && info->viewport_ext[0] > 0 && info->viewport_ext[1] > 0) {
                long long lo, hi, lo2, hi2;
                // to_device assumes a window origin of 0, so the origin is taken off first.
                to_device((long long)bm.dest_x - info->window_org[0], (long long)bm.dest_w, we0,
                          info->viewport_ext[0], &lo, &hi);
                to_device((long long)bm.dest_y - info->window_org[1], (long long)bm.dest_h, we1,
                          info->viewport_ext[1], &lo2, &hi2);
                // Each edge may differ by one unit, which leaves room for another way of rounding.
                if (std::llabs(bm.bounds[0] - lo) > 1 || std::llabs(bm.bounds[2] - hi) > 1 ||
                    std::llabs(bm.bounds[1] - lo2) > 1 || std::llabs(bm.bounds[3] - hi2) > 1) {
                    *why = "Grenzen des Bildsatzes passen nicht zur Abbildung";
                    return -1;
                }
            }
            if (bm.bounds[0] < info->bounds[0] || bm.bounds[1] < info->bounds[1] ||
                bm.bounds[2] > info->bounds[2] || bm.bounds[3] > info->bounds[3]) {
                *why = "Bildsatz liegt au\xE1" "erhalb der Grenzen des Kopfsatzes";
                return -1;
            }
            info->bitmaps.push_back(std::move(bm));
            break;
        }
        default: break;
        }
        last_type = type;
        ++count;
        at += size;
        // Stops at the first end record, so that bytes behind it show up as a difference between
        // at and the file size.
        if (type == EMR_EOF) break;
    }
    if (last_type != EMR_EOF) {
        *why = "kein Endsatz";
        return -1;
    }
    if (at != in.n) {
        *why = "Daten nach dem Endsatz";
        return -1;
    }
    if (count != info->record_count) {
        *why = "Kopfsatz nennt " + std::to_string(info->record_count) + " S\x84tze, gefunden " +
               std::to_string(count);
        return -1;
    }
    // Here at equals the file size and the last record is the end record, so the four bytes before
    // at are its repeated length.
    const uint32_t eof_size = in.u32(at - 4);
    if (eof_size != info->records.back().size) {
        *why = "Endsatz nennt eine falsche L\x84nge";
        return -1;
    }
    return 0;
}

int read_wmf(const In& all, PLAT_METAFILE_INFO* info, std::string* why) {
    info->kind = PLAT_METAFILE_WMF;
    size_t start = 0;
    if (all.u32(0) == WMF_PLACEABLE_KEY) start = 22;
    In in{all.p + start, all.n - start};
    if (in.n < 18) {
        *why = "Kopf zu kurz";
        return -1;
    }
    info->wmf_type = int(in.u16(0));
    info->wmf_header_words = int(in.u16(2));
    info->wmf_version = int(in.u16(4));
    info->wmf_size_words = in.u32(6);
    info->wmf_objects = int(in.u16(10));
    info->wmf_max_record_words = in.u32(12);
    if ((info->wmf_type != 1 && info->wmf_type != 2) || info->wmf_header_words != 9 ||
        (info->wmf_version != 0x0100 && info->wmf_version != 0x0300)) {
        *why = "kein WMF-Kopf";
        return -1;
    }
    // The header counts words, so an odd number of bytes cannot be right; the product is formed in
    // 64 bits.
    if (in.n % 2 || (unsigned long long)info->wmf_size_words * 2 != in.n) {
        *why = "Kopf nennt " + std::to_string(info->wmf_size_words) + " Worte, die Datei hat " +
               std::to_string(in.n / 2);
        return -1;
    }
    // The nine header words checked above are 18 bytes; the first record follows them directly.
    size_t at = 18;
    uint32_t largest = 0;
    bool ended = false;
    while (at < in.n) {
        if (at + 6 > in.n) {
            *why = "Satz bei " + std::to_string(at + start) + " abgeschnitten";
            return -1;
        }
        const uint32_t words = in.u32(at), fn = in.u16(at + 4);
        // Length and function number alone take three words, so a smaller count is invalid, and a
        // count of 0 would stop the loop from advancing.
        if (words < 3 || (unsigned long long)words * 2 > in.n - at) {
            *why = "Satz bei " + std::to_string(at + start) + " hat die ung\x81ltige L\x84nge " +
                   std::to_string(words) + " Worte";
            return -1;
        }
        const uint32_t size = words * 2;
        largest = std::max(largest, words);
        // Positions are given from the start of the file, with a placeable header counted in, as
        // in the messages.
        info->records.push_back({fn, uint32_t(at + start), size});
        switch (fn) {
        case META_SETMAPMODE: info->map_mode = int(in.u16(at + 6)); break;
        case META_SETWINDOWEXT: info->window_ext[1] = in.i16(at + 6), info->window_ext[0] = in.i16(at + 8); break;
        case META_SETWINDOWORG: info->window_org[1] = in.i16(at + 6), info->window_org[0] = in.i16(at + 8); break;
        case META_STRETCHDIB: {
            // Makes sure that the 40-byte info header is there before its fields are used below.
            if (size < WMF_STRETCHDIB_FIXED + 40) {
                *why = "Bildsatz zu kurz";
                return -1;
            }
            PLAT_METAFILE_BITMAP bm;
            bm.rop = in.u32(at + 6);
            bm.src_h = in.i16(at + 12), bm.src_w = in.i16(at + 14);
            bm.src_y = in.i16(at + 16), bm.src_x = in.i16(at + 18);
            bm.dest_h = in.i16(at + 20), bm.dest_w = in.i16(at + 22);
            bm.dest_y = in.i16(at + 24), bm.dest_x = in.i16(at + 26);
            const size_t info_at = at + WMF_STRETCHDIB_FIXED;
            // The record holds no offset for the bits: they follow the header and the colour
            // table, whose length is worked out here. A black and white picture has 40 + 2 * 4 =
            // 48 bytes, so its bits begin 28 + 48 = 76 bytes into the record.
            const size_t info_size = in.u32(info_at);
            const int bc = int(in.u16(info_at + 14));
            const uint32_t used = in.u32(info_at + 32);
            const size_t colours = bc <= 8 ? (used ? used : (1u << (bc & 15))) : 0;
            const size_t header = info_size + colours * 4;
            if (header > size - WMF_STRETCHDIB_FIXED) {
                *why = "Bitmap liegt au\xE1" "erhalb ihres Satzes";
                return -1;
            }
            if (!decode_dib(in, info_at, header, info_at + header, size - WMF_STRETCHDIB_FIXED - header, &bm, why))
                return -1;
            info->bitmaps.push_back(std::move(bm));
            break;
        }
        default: break;
        }
        at += size;
        if (fn == META_EOF) {
            // An end record longer than its three words does not count, and the file is refused as
            // having none.
            ended = words == 3;
            break;
        }
    }
    if (!ended) {
        *why = "kein Endsatz";
        return -1;
    }
    if (at != in.n) {
        *why = "Daten nach dem Endsatz";
        return -1;
    }
    // The end record takes part in the maximum, just as in wmf_bytes.
    if (largest != info->wmf_max_record_words) {
        *why = "Kopf nennt als gr\x94\xE1ten Satz " + std::to_string(info->wmf_max_record_words) +
               " Worte, gefunden " + std::to_string(largest);
        return -1;
    }
    return 0;
}

} // namespace

// Returns 0 for a valid metafile and -1 otherwise. info may be null if only the check is wanted;
// why is written on failure only.
int plat_metafile_read(const uint8_t* bytes, size_t size, PLAT_METAFILE_INFO* info, std::string* why) {
    std::string reason;
    PLAT_METAFILE_INFO local;
    // The target is reset before reading, so lists and fields from an earlier call do not mix with
    // the new ones.
    PLAT_METAFILE_INFO* out = info ? info : &local;
    *out = PLAT_METAFILE_INFO{};
    int rc = -1;
    if (!bytes || size < 8) reason = "zu kurz f\x81r eine Metadatei";
    else if (size > 0xFFFFFFFFull) reason = "zu gro\xE1";
    else {
        In in{bytes, size};
        // A WMF of type 1 starts with the words 1 and 9, read together as 0x00090001, so it is not
        // taken for an EMF header. The signature at 40 needs 44 bytes; whatever fails this test
        // goes to read_wmf.
        if (in.u32(0) == EMR_HEADER && size >= 44 && in.u32(40) == EMF_SIGNATURE) rc = read_emf(in, out, &reason);
        else rc = read_wmf(in, out, &reason);
    }
    if (rc != 0 && why) *why = reason;
    return rc;
}

// Loads the whole file and leaves the checks to plat_metafile_read; an empty file is refused there
// as too short.
int plat_metafile_read_file(const char* path, PLAT_METAFILE_INFO* info, std::string* why) {
    if (!path) {
        if (why) *why = "kein Dateiname";
        return -1;
    }
    FILE* f = std::fopen(plat_native(path).c_str(), "rb");
    if (!f) {
        if (why) *why = reason_of(errno);
        return -1;
    }
    std::vector<uint8_t> b;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + n);
    // Has to be asked before fclose: a read error also ends the loop, and the part read so far
    // must not pass for the whole file.
    const bool bad = std::ferror(f);
    std::fclose(f);
    if (bad) {
        if (why) *why = "Lesefehler";
        return -1;
    }
    return plat_metafile_read(b.data(), b.size(), info, why);
}
