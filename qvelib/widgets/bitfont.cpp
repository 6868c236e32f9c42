// Bitmap-font files (".BFF"): loading with every count and offset checked,
// character mapping, kerning, extents, turned and aligned strings. Glyphs go
// to the caller's callback; nothing here draws.
#include "qvefont.h"
#include "qvestdio.h"

#include "plat/fs.h"
#include "plat/path.h"
#include "plat/text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Code of the latest failure, kept until Bitfont_Clear_Error; a successful call does not reset it,
// so a caller must clear it first to tell an old failure from a new one.
int g_error = 0;
// Read when a font is loaded, to pick its character map; changing it later leaves fonts already
// loaded as they were.
int g_code_mode = 1;

// Records the code and hands it back, so that a caller can write "return fail(4)". Codes used
// here: 2 not a valid font file, 4 bad argument, 5 stopped by the callback, 6 file could not be
// read, 7 out of memory.
int fail(int code) {
    g_error = code;
    return code;
}

int16_t rd16(const unsigned char* p) { return int16_t(p[0] | (p[1] << 8)); }
uint16_t ru16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
// File numbers are little-endian and put together byte by byte, so neither alignment nor the
// host's byte order matters. The shifts are done unsigned because a top byte of 0x80 or more would
// not fit a signed int.
int32_t rd32(const unsigned char* p) {
    return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                   (uint32_t(p[3]) << 24));
}

// Decodes one glyph record field by field, so the struct's padding need not match the file.
// Offsets read as unsigned can still act as negative ones, since glyph_box cuts its sums to 16
// bits: 0xFFFE added to x = 10 gives 65544, which becomes 8.
BITFONT_GLYPH parse_glyph(const unsigned char* p) {
    BITFONT_GLYPH g;
    g.offset = rd32(p);
    g.first_pair = rd16(p + 4);
    g.bytes_per_row = rd16(p + 6);
    g.pairs = rd16(p + 8);
    g.x_offset = ru16(p + 10);
    g.y_offset = ru16(p + 12);
    g.width = ru16(p + 14);
    g.height = rd16(p + 16);
    g.advance_x = rd16(p + 18);
    g.advance_y = ru16(p + 20);
    return g;
}

// ---- character maps -------------------------------------------------------------
// Unicode of the Windows-1252 bytes 0x80..0x9F (0 where the code is unused);
// 0xA0..0xFF are Latin-1.
const uint16_t kCp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// Returns 0 for the five unused bytes, so callers must test for 0 before looking the result up.
uint32_t cp1252_unicode(int b) {
    if (b >= 0x80 && b < 0xA0) return kCp1252High[b - 0x80];
    return uint32_t(b);
}

// One exception to a map: byte "from" is shown as byte "to".
struct Pair {
    unsigned char from, to;
};
const Pair k850to1252[] = {
    {15, 164}, {20, 182}, {21, 167}, {176, 95}, {177, 95}, {178, 95}, {179, 166}, {180, 166},
    {185, 166}, {186, 166}, {187, 43}, {188, 43}, {191, 43}, {192, 43}, {193, 45}, {194, 45},
    {195, 43}, {196, 45}, {197, 43}, {200, 43}, {201, 43}, {202, 45}, {203, 45}, {204, 166},
    {205, 45}, {206, 43}, {213, 105}, {217, 43}, {218, 43}, {219, 95}, {220, 95}, {223, 183},
    {242, 95}, {254, 95}, {255, 32}};
const Pair k1252to850[] = {
    {128, 128}, {129, 129}, {130, 44}, {132, 44}, {133, 95}, {134, 253}, {135, 252},
    {136, 136}, {137, 37}, {138, 83}, {139, 60}, {140, 79}, {141, 141}, {142, 142}, {143, 143},
    {144, 144}, {145, 96}, {146, 39}, {147, 34}, {148, 34}, {149, 149}, {150, 45}, {151, 95},
    {152, 152}, {153, 153}, {154, 115}, {155, 62}, {156, 111}, {157, 157}, {158, 158},
    {159, 89}, {160, 32}, {183, 223}};
const Pair k850toCompact[] = {
    {15, 164}, {20, 182}, {21, 167}, {129, 128}, {132, 129}, {134, 207}, {135, 203}, {136, 204},
    {137, 202}, {140, 213}, {142, 130}, {143, 208}, {144, 209}, {145, 210}, {146, 211},
    {147, 212}, {148, 131}, {153, 132}, {154, 133}, {160, 150}, {161, 151}, {162, 152},
    {163, 153}, {164, 154}, {165, 155}, {166, 156}, {167, 157}, {168, 158}, {169, 159},
    {170, 160}, {171, 217}, {172, 218}, {173, 163}, {174, 164}, {175, 165}, {176, 166},
    {177, 167}, {178, 168}, {179, 169}, {181, 171}, {182, 172}, {183, 173}, {184, 174},
    {185, 175}, {186, 176}, {187, 177}, {188, 178}, {189, 179}, {190, 180}, {191, 181},
    {192, 182}, {193, 183}, {194, 184}, {197, 187}, {198, 188}, {199, 189}, {200, 190},
    {201, 191}, {202, 192}, {203, 193}, {204, 194}, {207, 197}, {208, 198}, {209, 199},
    {210, 200}, {211, 201}, {212, 196}, {213, 186}, {214, 195}, {215, 161}, {216, 162},
    {217, 170}, {218, 185}, {223, 222}, {224, 134}, {225, 149}, {226, 136}, {227, 137},
    {228, 138}, {229, 139}, {230, 140}, {231, 141}, {232, 142}, {233, 143}, {234, 144},
    {235, 145}, {236, 216}, {237, 146}, {238, 147}, {241, 214}, {242, 205}, {243, 206},
    {247, 215}, {248, 148}, {249, 221}, {250, 220}, {253, 219}};
const Pair k1252toCompact[] = {{15, 164},  {20, 182},  {21, 167},  {176, 148},
                               {183, 222}, {196, 130}, {214, 132}, {220, 133},
                               {223, 149}, {228, 129}, {246, 131}, {252, 128}};

// The 256-byte maps from a text byte to a font code. Each starts as identity; high bytes are then
// matched through Unicode or, for the compact maps, set to 0; the pair tables come last, so they
// win over both.
struct Maps {
    unsigned char identity[256], m850to1252[256], m1252to850[256], m850toCompact[256],
        m1252toCompact[256];
    Maps() {
        for (int i = 0; i < 256; ++i) {
            identity[i] = m850to1252[i] = m1252to850[i] = m850toCompact[i] =
                m1252toCompact[i] = (unsigned char)i;
        }
        for (int b = 128; b < 256; ++b) {
            // Bytes whose character has no Windows-1252 counterpart keep their own value unless a
            // pair below replaces it.
            uint32_t u = plat_cp850_unicode[b];
            for (int c = 128; c < 256; ++c)
                if (cp1252_unicode(c) == u) {
                    m850to1252[b] = (unsigned char)c;
                    break;
                }
            uint32_t w = cp1252_unicode(b);
            int c = w ? plat_unicode_to_cp850(w) : -1;
            if (c >= 0) m1252to850[b] = (unsigned char)c;
            // The compact maps know only the high bytes listed in their tables. The others become
            // 0, which glyph_code turns into the fallback glyph unless the font's range starts at
            // 0.
            m850toCompact[b] = 0;
            m1252toCompact[b] = 0;
        }
        // Must follow the loop above, which would otherwise overwrite these entries. The tables
        // also hold bytes below 128, such as 15 and 20, which the loop does not visit.
        for (const Pair& p : k850to1252) m850to1252[p.from] = p.to;
        for (const Pair& p : k1252to850) m1252to850[p.from] = p.to;
        for (const Pair& p : k850toCompact) m850toCompact[p.from] = p.to;
        for (const Pair& p : k1252toCompact) m1252toCompact[p.from] = p.to;
    }
};
// Built on first use and kept until the program ends, so loaded fonts can hold plain pointers into
// it and must not free them.
const Maps& maps() {
    static const Maps m;
    return m;
}

// ---- glyph lookup ---------------------------------------------------------------
int glyph_code(const BITFONT* f, int character) {
    // Only the low byte counts, so a negative char value picks the same glyph as its unsigned
    // form. check_font has made sure the fallback lies within first..last, so the result can be
    // used as an index after subtracting first.
    int code = f->map[character & 0xFF];
    if (code < f->first || code > f->last) code = f->fallback;
    return code;
}

// Expects a code within first..last. A fixed font has one shared cell, and the glyph's place
// follows from its code: with 2 bytes a row, 16 rows and first = 32, code 65 starts at 33 * 32 =
// 1056. Other fonts store a record for each code.
BITFONT_GLYPH glyph_of_code(const BITFONT* f, int code) {
    if (f->fixed) {
        BITFONT_GLYPH g = f->cell;
        g.offset = int32_t((code - f->first) * g.bytes_per_row * g.height);
        return g;
    }
    return f->glyphs[code - f->first];
}

// Cuts a coordinate to 16 bits, wrapping round rather than stopping at the limits.
int16_t w16(int v) { return int16_t(uint16_t(unsigned(v))); }

// Places a glyph with its pen origin at (x, y). The corners are inclusive: x = 10, offset 2 and
// width 5 give columns 12 to 16, and a glyph of width 0 ends one column before it starts. The next
// pen position includes the font's spacing but no kerning, which the string functions add
// themselves.
void glyph_box(const BITFONT* f, const BITFONT_GLYPH& g, int x, int y, GLYPH_RASTER* out) {
    out->bits = f->raster ? f->raster + g.offset : nullptr;
    out->x0 = w16(x + g.x_offset);
    out->y0 = w16(y - g.y_offset);
    out->x1 = w16(out->x0 + g.width - 1);
    out->y1 = w16(out->y0 + g.height - 1);
    out->pen_x = w16(x + f->spacing + g.advance_x);
    out->pen_y = w16(y + g.advance_y);
    out->bytes_per_row = g.bytes_per_row;
}

int kerning_codes(const BITFONT* f, int code_a, int code_b) {
    if (f->fixed || !f->pairs || !f->glyphs) return 0;
    // Both codes must already have gone through glyph_code; code_a is used as an index without
    // another test.
    const BITFONT_GLYPH& g = f->glyphs[code_a - f->first];
    if (g.pairs <= 0) return 0;
    // Pairs of one first glyph are ordered by descending second code.
    int lo = g.first_pair, hi = g.first_pair + g.pairs - 1;
    // Binary search; as the codes descend, a larger one means going on to the right. With seconds
    // 90, 70, 65 and 65 wanted, the middle 70 is too large, so the search moves to the last entry
    // and finds it.
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = f->pairs[mid].second;
        if (c == code_b) return f->pairs[mid].offset;
        if (c > code_b)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return 0;
}

// Maps both characters first, so a character outside the font is kerned as the fallback glyph that
// is drawn for it.
int kerning_chars(const BITFONT* f, int a, int b) {
    return kerning_codes(f, glyph_code(f, a), glyph_code(f, b));
}

// Also used on a half-loaded font: the struct was cleared when allocated, so blocks not reached
// yet are null. The map is left alone because it belongs to the shared Maps, and the struct goes
// last because its fields are read until then.
void free_font(BITFONT* f) {
    if (!f) return;
    QVEMemFree(__FILE__, __LINE__, "bitfont", f->header);
    QVEMemFree(__FILE__, __LINE__, "bitfont", f->raster);
    QVEMemFree(__FILE__, __LINE__, "bitfont", f->pairs);
    QVEMemFree(__FILE__, __LINE__, "bitfont", f->glyphs);
    QVEMemFree(__FILE__, __LINE__, "bitfont", f->turn_buffer);
    QVEMemFree(__FILE__, __LINE__, "bitfont", f);
}

// The invariants the rest of the module relies on; a file that breaks any
// of them is refused as not being a font file.
bool glyph_fits(const BITFONT* f, const BITFONT_GLYPH& g, int64_t offset) {
    // These fields are signed in the file, and a negative one would make the length below
    // meaningless.
    if (g.height < 0 || g.bytes_per_row < 0) return false;
    // A row holds one bit a pixel, rounded up to whole bytes: a width of 9 needs at least 2.
    if (g.width > 0 && g.bytes_per_row < (int(g.width) + 7) / 8) return false;
    if (g.width > 0 && g.height > 0 && g.bytes_per_row == 0) return false;
    // Worked out in 64 bits, so that large sizes cannot wrap round and pass the test.
    int64_t len = int64_t(g.bytes_per_row) * g.height;
    return offset >= 0 && offset + len <= int64_t(f->raster_size);
}

bool check_font(BITFONT* f) {
    // This also proves first <= last, so the range holds at least one code.
    if (!(f->first <= f->fallback && f->fallback <= f->last)) return false;
    int turn = 0;
    if (f->fixed) {
        for (int code = f->first; code <= f->last; ++code) {
            BITFONT_GLYPH g = glyph_of_code(f, code);
            if (!glyph_fits(f, g, int64_t(code - f->first) * f->cell.bytes_per_row * f->cell.height))
                return false;
        }
        turn = Rotated_Glyph_Bytes(f->cell.width, f->cell.height);
    } else {
        // Every code of the range needs its own record, since glyph_of_code indexes the table
        // without a test.
        if (int(f->glyph_count) < f->last - f->first + 1) return false;
        for (int i = 0; i <= f->last - f->first; ++i) {
            const BITFONT_GLYPH& g = f->glyphs[i];
            if (!glyph_fits(f, g, g.offset)) return false;
            if (g.pairs < 0 || g.first_pair < 0) return false;
            // Keeps the binary search in kerning_codes inside the pair table.
            if (g.pairs > 0 && int(g.first_pair) + g.pairs > int(f->pair_count)) return false;
            turn = std::max(turn, Rotated_Glyph_Bytes(g.width, g.height));
        }
    }
    f->turn_bytes = turn;
    return true;
}

} // namespace

// Room for a glyph's bits either upright or on its side, with rows padded to 16-bit words. For 20
// by 5 pixels, upright takes 2 words * 5 rows = 20 bytes and turned 1 word * 20 rows = 40, so the
// answer is 40. An empty glyph needs none.
int Rotated_Glyph_Bytes(int w, int h) {
    if (w <= 0 || h <= 0) return 0;
    int straight = 2 * ((w + 15) >> 4) * h;
    int turned = 2 * ((h + 15) >> 4) * w;
    return std::max(straight, turned);
}

// Reads the header, then each block it points to, and checks the whole before handing the font
// out. Returns null on failure, with the reason in g_error; a font that is returned belongs to the
// caller, who ends it with Bitfont_Free.
BITFONT* Bitfont_Load(const char* path) {
    if (!path) {
        fail(6);
        return nullptr;
    }
    int fd = plat_fs_open(plat_native(path).c_str(), PLAT_FS_READ);
    if (fd < 0) {
        fail(6);
        return nullptr;
    }
    unsigned char h[BITFONT_HEADER_SIZE];
    int64_t file_size = plat_fs_size(fd);
    if (file_size < 0 || plat_fs_pread(fd, h, sizeof h, 0) != ssize_t(sizeof h)) {
        plat_fs_close(fd);
        fail(6);
        return nullptr;
    }
    // Eight bytes are compared, so the zero after the seven letters must be in the file too.
    if (std::memcmp(h, "BITFONT", 8) != 0) {
        plat_fs_close(fd);
        fail(2);
        return nullptr;
    }
    // Must be zeroed: free_font reads all the pointers even when loading stops early.
    auto* f = static_cast<BITFONT*>(QVEMemCalloc(__FILE__, __LINE__, "bitfont", 1, sizeof(BITFONT)));
    if (!f) {
        plat_fs_close(fd);
        fail(7);
        return nullptr;
    }
    // From here on a failure only sets err. The later steps are then skipped, and one exit at the
    // end closes the file, frees what exists and records the code.
    int err = 0;
    int32_t raster_off = rd32(h + 8), kern_off = rd32(h + 12), glyph_off = rd32(h + 16);
    int32_t raster_size = rd32(h + 24);
    f->pair_count = ru16(h + 28);
    f->glyph_count = ru16(h + 30);
    f->fixed = (rd32(h + 36) & 1) != 0;
    f->height = ru16(h + 40);
    f->baseline = rd16(h + 42);
    f->default_spacing = rd16(h + 48);
    f->width = ru16(h + 50);
    f->charset = rd16(h + 54);
    f->first = ru16(h + 56);
    // Text bytes map to codes of at most 255, so higher ones cannot be reached; the limit also
    // bounds the loops in check_font.
    f->last = std::min<uint16_t>(ru16(h + 58), 256);
    f->fallback = ru16(h + 60);
    f->cell = parse_glyph(h + 64);
    // Refused, but still held at 0 below so that it does not turn into a huge unsigned size.
    if (raster_size < 0) err = 2;
    f->raster_size = uint32_t(std::max(raster_size, 0));
    // Every block must lie inside the file.
    auto inside = [&](int32_t off, int64_t len) {
        // An empty block may have any offset, as nothing is read from it. The sum is made in 64
        // bits so that an offset near the 32-bit limit cannot wrap.
        return len == 0 || (off >= 0 && int64_t(off) + len <= file_size);
    };
    if (!err && !(inside(raster_off, f->raster_size) &&
                  inside(kern_off, int64_t(f->pair_count) * BITFONT_PAIR_SIZE) &&
                  inside(glyph_off, f->fixed ? 0 : int64_t(f->glyph_count) * BITFONT_GLYPH_SIZE)))
        err = 2;
    if (!err) {
        // The raw header stays with the font because Bitfont_Get_Info copies from it.
        f->header = static_cast<unsigned char*>(QVEMemMalloc(__FILE__, __LINE__, "bitfont", sizeof h));
        if (!f->header) err = 7;
        else std::memcpy(f->header, h, sizeof h);
    }
    if (!err && f->raster_size) {
        f->raster = static_cast<unsigned char*>(QVEMemMalloc(__FILE__, __LINE__, "bitfont", f->raster_size));
        if (!f->raster) err = 7;
        else if (plat_fs_pread(fd, f->raster, f->raster_size, raster_off) != ssize_t(f->raster_size))
            err = 6;
    }
    if (!err && f->pair_count) {
        std::size_t n = std::size_t(f->pair_count) * BITFONT_PAIR_SIZE;
        // The file's bytes go to a temporary block and are decoded from there. That block is freed
        // whatever happens, while f->pairs is left to free_font on failure.
        auto* raw = static_cast<unsigned char*>(QVEMemMalloc(__FILE__, __LINE__, "bitfont", n));
        f->pairs = static_cast<BITFONT_KERN_PAIR*>(
            QVEMemMalloc(__FILE__, __LINE__, "bitfont", f->pair_count * sizeof(BITFONT_KERN_PAIR)));
        if (!raw || !f->pairs) err = 7;
        else if (plat_fs_pread(fd, raw, n, kern_off) != ssize_t(n)) err = 6;
        else
            for (int i = 0; i < f->pair_count; ++i) {
                const unsigned char* p = raw + i * BITFONT_PAIR_SIZE;
                f->pairs[i] = {ru16(p), ru16(p + 2), rd16(p + 4)};
            }
        QVEMemFree(__FILE__, __LINE__, "bitfont", raw);
    }
    // Fixed fonts have no glyph table to read; their cell came from the header.
    if (!err && !f->fixed && f->glyph_count) {
        std::size_t n = std::size_t(f->glyph_count) * BITFONT_GLYPH_SIZE;
        auto* raw = static_cast<unsigned char*>(QVEMemMalloc(__FILE__, __LINE__, "bitfont", n));
        f->glyphs = static_cast<BITFONT_GLYPH*>(
            QVEMemMalloc(__FILE__, __LINE__, "bitfont", f->glyph_count * sizeof(BITFONT_GLYPH)));
        if (!raw || !f->glyphs) err = 7;
        else if (plat_fs_pread(fd, raw, n, glyph_off) != ssize_t(n)) err = 6;
        else
            for (int i = 0; i < f->glyph_count; ++i)
                f->glyphs[i] = parse_glyph(raw + i * BITFONT_GLYPH_SIZE);
        QVEMemFree(__FILE__, __LINE__, "bitfont", raw);
    }
    plat_fs_close(fd);
    // Must come before the turning buffer is allocated, because check_font works out turn_bytes.
    if (!err && !check_font(f)) err = 2;
    if (!err && f->turn_bytes > 0) {
        f->turn_buffer = static_cast<unsigned char*>(QVEMemMalloc(__FILE__, __LINE__, "bitfont", f->turn_bytes));
        if (!f->turn_buffer) err = 7;
    }
    if (err) {
        free_font(f);
        fail(err);
        return nullptr;
    }
    f->spacing = f->default_spacing;
    // Chosen once, from the code mode in force now and the font's own character set.
    f->map = Bitfont_Char_Map(g_code_mode, f->charset);
    return f;
}

// The pointer is dead afterwards, and so are raster bits a callback may have kept from this font.
int Bitfont_Free(BITFONT* font) {
    if (!font) return fail(4);
    free_font(font);
    return 0;
}

int Bitfont_Get_Error() { return g_error; }
void Bitfont_Clear_Error() { g_error = 0; }

// Hands out stored file bytes from header offset 32 on, undecoded and little-endian: the height,
// at offset 40 of the file, is found at out[8].
int Bitfont_Get_Info(const BITFONT* font, unsigned char out[54]) {
    if (!font || !out) return fail(4);
    std::memcpy(out, font->header + 32, 54);
    return 0;
}

// Mode 0 takes text as Windows-1252 and mode 1 as code page 850; charset 0 is a Windows-1252 font,
// 1 a code page 850 font and 2 a compact one. Text and font of the same kind need no change and
// get the identity map. Unknown values count as 0. The result is shared and must not be freed.
const unsigned char* Bitfont_Char_Map(int code_mode, int charset) {
    const Maps& m = maps();
    if (code_mode == 2) return m.identity;
    if (code_mode < 0 || code_mode > 2) code_mode = 0;
    if (charset < 0 || charset > 2) charset = 0;
    if (code_mode == 0) return charset == 0 ? m.identity : charset == 1 ? m.m1252to850 : m.m1252toCompact;
    return charset == 0 ? m.m850to1252 : charset == 1 ? m.identity : m.m850toCompact;
}

int Bitfont_Get_Code_Mode() { return g_code_mode; }
int Bitfont_Set_Code_Mode(int mode) {
    if (mode < 0 || mode > 1) return fail(4);
    g_code_mode = mode;
    return 0;
}

// Gives the extra over the font's default. A null font also gives 0, so only g_error tells the two
// apart.
int Bitfont_Get_Spacing(const BITFONT* font) {
    if (!font) {
        fail(4);
        return 0;
    }
    return font->spacing - font->default_spacing;
}
int Bitfont_Set_Spacing(BITFONT* font, int extra) {
    if (!font) return fail(4);
    // Counted from the default and not from the present spacing: with a default of 2, an extra of
    // 3 gives 5, and a later extra of 1 gives 3.
    font->spacing = w16(font->default_spacing + extra);
    return 0;
}

int Bitfont_Glyph_Metrics(const BITFONT* font, int character, BITFONT_GLYPH* out) {
    if (!font || !out) return fail(4);
    *out = glyph_of_code(font, glyph_code(font, character));
    return 0;
}

// Unlike its neighbours, it answers a null font with 0 and records no error.
int Bitfont_Kerning(const BITFONT* font, int first, int second) {
    if (!font) return 0;
    return kerning_chars(font, first, second);
}

int Bitfont_Glyph_Box(const BITFONT* font, int x, int y, int character, GLYPH_RASTER* out) {
    if (!font || !out) return fail(4);
    glyph_box(font, glyph_of_code(font, glyph_code(font, character)), x, y, out);
    return 0;
}

int Bitfont_Draw_Char(const BITFONT* font, int x, int y, int character, GLYPH_CALLBACK cb,
                      void* user) {
    if (!font || !cb) return fail(4);
    GLYPH_RASTER r;
    glyph_box(font, glyph_of_code(font, glyph_code(font, character)), x, y, &r);
    // Any non-zero answer from the callback counts as a stop. The raster record is a local, so the
    // callback must copy what it wants to keep.
    if (cb(&r, user) != 0) return fail(5);
    return 0;
}

int Bitfont_Char_Cell(const BITFONT* font, int x, int y, int character, BITFONT_BOX* out) {
    if (!font || !out) return fail(4);
    BITFONT_GLYPH g = glyph_of_code(font, glyph_code(font, character));
    out->ox = w16(x);
    out->oy = w16(y);
    out->x0 = w16(x + g.x_offset);
    out->x1 = w16(out->x0 + g.width - 1);
    // The height comes from the font and not from the glyph, so all characters on a line get
    // equally tall cells: height 16 and baseline 12 at y = 100 give rows 88 to 103.
    out->y0 = w16(y - font->baseline);
    out->y1 = w16(y + font->height - font->baseline - 1);
    out->px = w16(x + font->spacing + g.advance_x);
    out->py = w16(y + g.advance_y);
    return 0;
}

int Bitfont_Draw_String(const BITFONT* font, int x, int y, const char* text, int len,
                        GLYPH_CALLBACK cb, void* user) {
    if (!font || !cb || (!text && len > 0)) return fail(4);
    const auto* t = reinterpret_cast<const unsigned char*>(text);
    int px = x, py = y;
    for (int i = 0; i < len; ++i) {
        GLYPH_RASTER r;
        glyph_box(font, glyph_of_code(font, glyph_code(font, t[i])), px, py, &r);
        // Glyphs before the stop have already been handed out and are not taken back.
        if (cb(&r, user) != 0) return fail(5);
        px = r.pen_x;
        py = r.pen_y;
        // Kerning is added after the advance and only between two characters, so the last one gets
        // none.
        if (i + 1 < len) px = w16(px + kerning_chars(font, t[i], t[i + 1]));
    }
    return 0;
}

namespace {
// Running measure of a text: least left edge, greatest right end, advance.
struct Measure {
    int left = 0, right = 0, advance = 0;
};
// Uses full ints, so a long text does not wrap before the caller cuts the result. Two glyphs of
// offset 1, width 5 and advance 6, without spacing or kerning, give left 1, right 6 + 1 + 5 = 12
// and advance 12.
Measure measure(const BITFONT* f, const unsigned char* t, int len) {
    Measure m;
    int s = 0;
    for (int i = 0; i < len; ++i) {
        if (i > 0) s += kerning_chars(f, t[i - 1], t[i]);
        BITFONT_GLYPH g = glyph_of_code(f, glyph_code(f, t[i]));
        int l = s + int16_t(g.x_offset), r = l + g.width;
        // The first glyph sets both limits, so the zeros in the struct do not count as ink.
        if (i == 0 || l < m.left) m.left = l;
        if (i == 0 || r > m.right) m.right = r;
        s += f->spacing + g.advance_x;
    }
    m.advance = s;
    return m;
}
} // namespace

int Bitfont_String_Extent(const BITFONT* font, int x, int y, const char* text, int len,
                          BITFONT_BOX* out) {
    if (!font || !out || (!text && len > 0)) return fail(4);
    out->ox = w16(x);
    out->oy = w16(y);
    out->y0 = w16(y - font->baseline);
    out->y1 = w16(y + font->height - font->baseline - 1);
    out->py = w16(y);
    if (len <= 0) {
        // An empty text is given a box one column wide at the pen, which does not move.
        out->x0 = out->x1 = out->px = w16(x);
        return 0;
    }
    Measure m = measure(font, reinterpret_cast<const unsigned char*>(text), len);
    out->x0 = w16(x + m.left);
    out->x1 = w16(x + m.right - 1);
    out->px = w16(x + m.advance);
    return 0;
}

int Bitfont_Draw_String_Oriented(const BITFONT* font, int x, int y, const char* text, int len,
                                 int flags, GLYPH_CALLBACK cb, void* user) {
    if (!font || !cb || (!text && len > 0)) return fail(4);
    // When several turn bits are set, the first in this order wins.
    int turn = (flags & 0x100) ? 0x100 : (flags & 0x200) ? 0x200 : (flags & 0x400) ? 0x400 : 0;
    if (!turn) return Bitfont_Draw_String(font, x, y, text, len, cb, user);
    const auto* t = reinterpret_cast<const unsigned char*>(text);
    int px = x, py = y;
    for (int i = 0; i < len; ++i) {
        if (i > 0) {
            // Kerning follows the direction of the text: upwards for 0x100, leftwards for 0x200,
            // downwards for 0x400. It is applied before the glyph because the pen returned by the
            // turn does not include it.
            int k = kerning_chars(font, t[i - 1], t[i]);
            if (turn == 0x100) py = w16(py - k);
            else if (turn == 0x200) px = w16(px - k);
            else py = w16(py + k);
        }
        GLYPH_RASTER r, o;
        glyph_box(font, glyph_of_code(font, glyph_code(font, t[i])), px, py, &r);
        // The working buffer was sized at load for the font's largest glyph.
        Rotate_Glyph_Raster(px, py, &r, font->turn_buffer, &o, turn);
        // The buffer is used again for the next glyph, so the callback must be done with the bits
        // when it returns. Drawings with one font must not overlap in time either, even though the
        // font is const here.
        if (cb(&o, user) != 0) return fail(5);
        px = o.pen_x;
        py = o.pen_y;
    }
    return 0;
}

int Bitfont_Draw_String_Aligned(const BITFONT* font, int x1, int y1, int x2, int y2,
                                const char* text, int len, int flags, GLYPH_CALLBACK cb,
                                void* user) {
    // A reversed rectangle or a negative length is answered directly, without touching g_error.
    if (x2 < x1 || y2 < y1 || len < 0) return 2;
    if (!font || !cb || (!text && len > 0)) return fail(4);
    Measure m = measure(font, reinterpret_cast<const unsigned char*>(text), len);
    int L = m.left, R = m.right, g = font->baseline, n = font->height;
    int left, right, top, bottom;
    // The text's box relative to the pen, for each turn. With L = 1, R = 12, baseline 12 and
    // height 16, upright text covers columns 1 to 11 and rows -12 to 3; turned by 0x100 it covers
    // columns -12 to 3 and rows -11 to -1.
    if (flags & 0x100) left = -g, right = n - g - 1, top = 1 - R, bottom = -L;
    else if (flags & 0x200) left = 1 - R, right = -L, top = g + 1 - n, bottom = g;
    else if (flags & 0x400) left = g + 1 - n, right = g, top = L, bottom = R - 1;
    else left = L, right = R - 1, top = -g, bottom = n - g - 1;
    int px = x1, py = y1;
    // 0x40 turns on alignment across: bit 1 left, bit 4 right, otherwise centred. Centring columns
    // 1 to 11 in 0 to 99 puts the pen at (99 - 12) / 2 = 43, so the text covers 44 to 54. Without
    // 0x40 the pen itself, not the box, goes to x1; 0x80 does the same for the rows.
    if (flags & 0x40) px = (flags & 1) ? x1 - left : (flags & 4) ? x2 - right : (x1 + x2 - right - left) / 2;
    if (flags & 0x80) py = (flags & 8) ? y1 - top : (flags & 0x20) ? y2 - bottom : (y1 + y2 - bottom - top) / 2;
    return Bitfont_Draw_String_Oriented(font, px, py, text, len, flags, cb, user);
}

void Bitfont_Rotate_Box(int x1, int y1, int x2, int y2, int flags, const BITFONT_BOX* b,
                        BITFONT_BOX* out) {
    if (!b || !out) return;
    // Working on a copy lets b and out be the same box.
    BITFONT_BOX c = *b;
    if (flags & 0x100) {
        // A point (x, y) goes to (y, -x). Negating swaps which end is smaller, so the old x1
        // supplies the new y0 and the corners stay in order.
        c = {b->oy, w16(-b->ox), b->y0, w16(-b->x1), b->y1, w16(-b->x0), b->py, w16(-b->px)};
    } else if (flags & 0x200) {
        c = {w16(-b->ox), w16(-b->oy), w16(-b->x1), w16(-b->y1), w16(-b->x0), w16(-b->y0),
             w16(-b->px), w16(-b->py)};
    } else if (flags & 0x400) {
        c = {w16(-b->oy), b->ox, w16(-b->y1), b->x0, w16(-b->y0), b->x1, w16(-b->py), b->px};
    }
    // Without alignment bits the box is shifted so that its origin lands on (x1, y1).
    int t = x1 - c.ox, u = y1 - c.oy;
    if (flags & 0x40) t = (flags & 1) ? x1 - c.x0 : (flags & 4) ? x2 - c.x1 : (x1 + x2 - c.x0 - c.x1) / 2;
    if (flags & 0x80) u = (flags & 8) ? y1 - c.y0 : (flags & 0x20) ? y2 - c.y1 : (y1 + y2 - c.y0 - c.y1) / 2;
    *out = {w16(c.ox + t), w16(c.oy + u), w16(c.x0 + t), w16(c.y0 + u),
            w16(c.x1 + t), w16(c.y1 + u), w16(c.px + t), w16(c.py + u)};
}

// Measures at the origin, then turns and shifts the box. For non-empty text this follows the same
// rules as Bitfont_Draw_String_Aligned, so a change to the placing in one must be made in the
// other.
int Bitfont_String_Box(const BITFONT* font, int x1, int y1, int x2, int y2, const char* text,
                       int len, int flags, BITFONT_BOX* out) {
    if (!font || !out || (!text && len > 0)) return fail(4);
    BITFONT_BOX rel;
    Bitfont_String_Extent(font, 0, 0, text, len, &rel);
    rel.py = 0;
    Bitfont_Rotate_Box(x1, y1, x2, y2, flags, &rel, out);
    return 0;
}
