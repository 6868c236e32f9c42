// Windows font sets rendered with FreeType into bit fonts, and the export
// font mapping of the text-file writers.
#include "kvloutput/winfont.h"
#include "kvloutput/bitfonts.h"
#include "kvloutput/geometry.h"
#include "kvloutput/afmkern.h"
#include "kvloutput/kvlcodes.h"

#include "qvestdio.h"

#include "plat/env.h"
#include "plat/path.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// ---- Face map -----------------------------------------------------------------

struct FaceLine {
    std::string name, file;
    int bold, italic;
};

std::string g_face_map_file; // empty: DATA\FONTS\FACEMAP.TXT
// Path of the last read attempt, as given rather than in native form. An empty value forces the
// next lookup to read the map again.
std::string g_loaded_from;
// Kept in file order, which matters twice: the first entry is the substitute for unknown names,
// and the earlier of two equally good lines wins.
std::vector<FaceLine> g_faces;

// A string of nothing but blanks gives an empty result. Cutting "\r" also lets a map with Windows
// line ends parse cleanly.
std::string trim(const std::string& s) {
    std::size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Compares without regard to case. The casts are needed because tolower is undefined for negative
// values, which a plain char above 127 may have.
bool same_name(const std::string& a, const char* b) {
    std::size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
    return true;
}

// Fills g_faces from lines of the form name|bold|italic|file, for example "Arial|1|0|bold.ttf".
// Lookups call this every time, and the path check makes the repeated calls cheap.
void load_face_map() {
    std::string path = g_face_map_file.empty()
                           ? plat_env_str("DATA") + "\\FONTS\\FACEMAP.TXT"
                           : g_face_map_file;
    // The comparison uses the path alone: a changed DATA leads to a fresh read, while an edit to
    // the same file goes unseen until Set_Face_Map_File is called.
    if (path == g_loaded_from) return;
    // Noted before the file is opened, so a missing map leaves an empty list and is not tried
    // again on each lookup.
    g_loaded_from = path;
    g_faces.clear();
    std::string native = plat_native(path);
    // Keeps the trailing slash. With no slash in the path, npos + 1 wraps to 0 and the folder is
    // empty, which means the current directory.
    std::string folder = native.substr(0, native.find_last_of('/') + 1);
    FILE* f = std::fopen(native.c_str(), "r");
    if (!f) return;
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
        std::string s = line;
        if (trim(s).empty() || trim(s)[0] == '#') continue;
        std::string part[4];
        int n = 0;
        std::size_t at = 0;
        while (n < 4) {
            std::size_t bar = s.find('|', at);
            // Reads up to the next bar or to the end of the line. The loop stops after four
            // fields, so text behind a fourth bar is ignored.
            part[n++] = trim(s.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
            if (bar == std::string::npos) break;
            at = bar + 1;
        }
        // Lines with fewer than four fields, no face name or no file name are skipped without a
        // message.
        if (n != 4 || part[0].empty() || part[3].empty()) continue;
        // The files lie beside the map; a name never leaves that folder.
        if (part[3].find('/') != std::string::npos || part[3].find('\\') != std::string::npos)
            continue;
        // atoi turns text that is not a number into 0, so an empty or odd flag field means not
        // bold or not italic.
        g_faces.push_back({part[0], folder + part[3], std::atoi(part[1].c_str()) != 0,
                           std::atoi(part[2].c_str()) != 0});
    }
    std::fclose(f);
}

} // namespace

// Null or an empty string goes back to the default map. Clearing g_loaded_from makes the next
// lookup read the file even if the path is the same.
void Set_Face_Map_File(const char* path) {
    g_face_map_file = path ? path : "";
    g_loaded_from.clear();
}

// Returns a path owned by g_faces, so the pointer holds only until the map is read again; copy it
// to keep it. The result is never null, and an empty string means that the map has no entries.
const char* Face_Map_Lookup(const char* name, int bold, int italic) {
    load_face_map();
    if (g_faces.empty()) return "";
    // A name the map lacks gets the map's first face, as Windows gives a
    // substitute for a face it does not have.
    std::string want = g_faces[0].name;
    for (const FaceLine& l : g_faces)
        if (name && same_name(l.name, name)) {
            want = l.name;
            break;
        }
    const FaceLine* best = nullptr;
    int best_score = -1;
    for (const FaceLine& l : g_faces) {
        if (l.name != want) continue;
        // Bold counts 2 and italic 1, so weight outranks slant. If bold italic is wanted and the
        // face has regular (0), italic (1) and bold (2), the bold file is taken.
        int score = (l.bold == (bold != 0)) * 2 + (l.italic == (italic != 0));
        if (score > best_score) best = &l, best_score = score;
    }
    return best ? best->file.c_str() : "";
}

// Scales the weight, rounds it to the nearest hundred and sorts it into one of three classes. 400
// with factor 1.5 gives 600 and so 700; 549 rounds to 500 and gives 400. The added 0.1 keeps a
// product just below a whole number from losing one when cut.
int Windows_Font_Weight(double weight, double factor) {
    int v = int(factor * weight + 0.1);
    v = (v + 50) / 100 * 100;
    if (v <= 300) return 200;
    if (v <= 500) return 400;
    return 700;
}

// Snaps a height in 1/300 inch pixels to whole points and converts it back. With only 0.2 added, a
// size goes up from a fraction of about .8: 50 becomes 12.2, then 12 points, and stays 50, while
// 48 becomes 11.72, then 11 points, and ends at 45.83.
int Round_Font_Height(KVL_WIN_FONT_FACE* face) {
    if (!face) return 0;
    face->height = int(face->height * 0.24 + 0.2) * 300.0 / 72.0;
    return 1;
}

// Order for qsort: by first code, then by second, both ascending. Render_Windows_Font_Set relies
// on it, since it takes the pairs of one glyph as one unbroken run.
int Compare_Kerning_Pairs(const void* a, const void* b) {
    const auto* p = static_cast<const KVL_KERN_PAIR*>(a);
    const auto* q = static_cast<const KVL_KERN_PAIR*>(b);
    if (p->first != q->first) return p->first < q->first ? -1 : 1;
    if (p->second != q->second) return p->second < q->second ? -1 : 1;
    return 0;
}

// ---- Built-in sets ------------------------------------------------------------------

namespace {

// Has static storage, so the built-in sets can point into it for as long as the program runs.
constexpr auto kDefaultMap = Kvl_Default_Char_Map();

KVL_WIN_FONT_FACE face_of(const char* name) {
    KVL_WIN_FONT_FACE f{};
    std::snprintf(f.name, sizeof f.name, "%s", name);
    // 33.333 pixels at 300 per inch are 8 points. The width of 0 below asks for the face's natural
    // width.
    f.height = 33.333;
    f.width = 0;
    f.weight = 400;
    f.italic = 0;
    f.pitch = 2;
    return f;
}

// The set points into the face array of the same object. A copy would still point at the faces of
// the original, so these objects are used in place, as function statics.
struct BuiltinSet {
    KVL_WIN_FONT_FACE face[3];
    KVL_WIN_FONT_SET set;
    explicit BuiltinSet(const char* first) {
        face[0] = face_of(first);
        face[1] = face_of("Symbol");
        face[2] = face_of("trov");
        set = {};
        for (int i = 0; i < 3; ++i) set.faces[i] = &face[i];
        set.face_count = 3;
        set.char_map = kDefaultMap.data();
        set.pitch = 2;
        set.charset = 2;
        set.first = KVL_CODE_FIRST;
        set.last = KVL_CODE_LAST;
        set.default_code = KVL_CODE_DEFAULT;
        set.break_code = KVL_CODE_BREAK;
        // A negative override keeps the metric measured from the face. Zero would not do, because
        // it counts as a value and replaces the metric.
        for (double& o : set.overrides) o = -1;
    }
};

} // namespace

// Built on the first call and kept until the program ends, so callers may hold the pointer and
// must not free it.
const KVL_WIN_FONT_SET* Default_Win_Font_Set() {
    static const BuiltinSet s("Arial");
    return &s.set;
}
// Same contents as the default set but a separate object, so the two can be told apart by address.
const KVL_WIN_FONT_SET* Text_Win_Font_Set_Template() {
    static const BuiltinSet s("Arial");
    return &s.set;
}
const KVL_WIN_FONT_SET* Table_Win_Font_Set_Template() {
    static const BuiltinSet s("Lucida Console");
    return &s.set;
}

// ---- Rendering --------------------------------------------------------------------

namespace {

// Indexed by code minus 0x80. A zero entry sends glyph_index straight to its second attempt with
// the raw code.
const uint16_t kCp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// A character of a face: its Windows-1252 meaning first; a symbol face
// maps its byte codes directly.
FT_UInt glyph_index(FT_Face face, int ch) {
    uint32_t u = ch >= 0x80 && ch < 0xA0 ? kCp1252High[ch - 0x80] : uint32_t(ch);
    FT_UInt i = u ? FT_Get_Char_Index(face, u) : 0;
    // Index 0 means that the face has no such character. Code 0x80, for instance, is looked up as
    // U+20AC first and only then as 0x80 itself.
    if (!i && ch > 0) i = FT_Get_Char_Index(face, FT_ULong(ch));
    return i;
}

// One rendered character in pixels, where lb + bw + rb is the advance and top is the distance from
// the baseline up to the first row. Rows are padded to 16 bits: a width of 17 takes 4 bytes, a
// width of 16 takes 2.
struct Glyph {
    int lb = 0, bw = 0, rb = 0, top = 0, height = 0, advance = 0, vinc = 0;
    std::vector<unsigned char> rows; // bytes per row = ((bw + 15) / 16) * 2
    int bpr = 0;
};

// The FreeType side of one render: library and the opened faces, all
// released however the render ends.
struct Faces {
    FT_Library lib = nullptr;
    FT_Face face[KVL_WIN_FONT_FACES] = {};
    // Kept for the kerning step, which looks for an .afm file of the same base name.
    std::string file[KVL_WIN_FONT_FACES];
    // The faces go first, because closing the library also destroys the faces still open in it.
    ~Faces() {
        for (FT_Face f : face)
            if (f) FT_Done_Face(f);
        if (lib) FT_Done_FreeType(lib);
    }
};

struct FaceSize {
    int height_px; // character height (em) in pixels
    int width_px;  // average character width asked for, 0 natural
    bool bold, italic;
};

// Opens a face at the LOGFONT size the set asks for.
bool open_face(Faces& fs, int k, const KVL_WIN_FONT_FACE& f, const FaceSize& sz) {
    const char* file = Face_Map_Lookup(f.name, sz.bold, sz.italic);
    if (!file || !*file) return false;
    if (FT_New_Face(fs.lib, file, 0, &fs.face[k])) return false;
    fs.file[k] = file;
    FT_Face face = fs.face[k];
    // A height of zero or less becomes an em of one pixel.
    int em = std::max(1, sz.height_px);
    // The face is already stored in fs, so a failure here leaves nothing open: the Faces
    // destructor closes it.
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(em))) return false;
    if (sz.width_px > 0) {
        // A width asked for is an average character width: the em is
        // widened or narrowed so that the face's average becomes it.
        double avg = 0;
        TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        // From design units to pixels: an average of 904 in a 2048 unit em at 33 pixels is about
        // 14.57.
        if (os2 && os2->xAvgCharWidth > 0) avg = double(os2->xAvgCharWidth) * em / face->units_per_EM;
        // Without a usable OS/2 table the advance of the letter x stands in for the average.
        // FreeType gives it in 1/64 pixel.
        if (avg <= 0) {
            FT_UInt x = FT_Get_Char_Index(face, 'x');
            if (x && !FT_Load_Glyph(face, x, FT_LOAD_DEFAULT)) avg = face->glyph->advance.x / 64.0;
        }
        if (avg > 0) {
            // Only the horizontal em changes. With em 33, a natural average of 14.57 and 20 asked
            // for, the em becomes about 45.3 pixels wide, or 2900 in 1/64 pixel.
            FT_F26Dot6 w = FT_F26Dot6(std::lround(em * 64.0 * sz.width_px / avg));
            // At 72 dpi one point is one pixel, so both sizes are pixels in 26.6 form. The lower
            // bound of 64 keeps the em at least one pixel wide.
            FT_Set_Char_Size(face, std::max<FT_F26Dot6>(w, 64), FT_F26Dot6(em) * 64, 72, 72);
        }
    }
    return true;
}

// Uses the current horizontal scale, so the result includes the widening done by open_face. If
// there is neither an OS/2 value nor an x, half the horizontal em is taken.
int average_width(FT_Face face) {
    TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->xAvgCharWidth > 0)
        return int(std::lround(FT_MulFix(os2->xAvgCharWidth, face->size->metrics.x_scale) / 64.0));
    FT_UInt x = FT_Get_Char_Index(face, 'x');
    if (x && !FT_Load_Glyph(face, x, FT_LOAD_DEFAULT)) return int((face->glyph->advance.x + 32) >> 6);
    return int(face->size->metrics.x_ppem) / 2;
}

// Fills g with a one-bit image and its measures, or returns false if FreeType cannot load or draw
// the glyph. The ascent is used only as the top of a blank glyph.
bool render_glyph(FT_Face face, int ch, int ascent, Glyph& g) {
    FT_UInt index = glyph_index(face, ch);
    // An index of 0 is not refused here: it draws the face's own glyph for missing characters.
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME))
        return false;
    FT_GlyphSlot s = face->glyph;
    if (s->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(s, FT_RENDER_MODE_MONO)) return false;
    const FT_Bitmap& b = s->bitmap;
    g.lb = s->bitmap_left;
    g.bw = int(b.width);
    g.advance = int((s->advance.x + 32) >> 6);
    // The right bearing is what the advance leaves over, and it is negative where the image
    // reaches past it.
    g.rb = g.advance - g.lb - g.bw;
    g.vinc = 0;
    if (g.bw == 0 || b.rows == 0) {
        // No black box: the height is the font's, the top its ascent.
        g.height = 0;
        g.top = ascent;
        g.bpr = ((g.bw + 15) / 16) * 2;
        return true;
    }
    g.top = s->bitmap_top;
    g.height = int(b.rows);
    g.bpr = ((g.bw + 15) / 16) * 2;
    g.rows.assign(std::size_t(g.bpr) * g.height, 0);
    for (int r = 0; r < g.height; ++r)
        for (int c = 0; c < g.bw; ++c) {
            // FreeType's row length can differ from bpr, so the bits are copied one by one.
            // One-bit bitmaps hold the leftmost pixel in the highest bit; with one byte per pixel,
            // 128 and above count as black.
            bool on = b.pixel_mode == FT_PIXEL_MODE_MONO
                          ? (b.buffer[r * b.pitch + (c >> 3)] & (0x80 >> (c & 7))) != 0
                          : b.buffer[r * b.pitch + c] >= 128;
            if (on) g.rows[std::size_t(r) * g.bpr + (c >> 3)] |= 0x80 >> (c & 7);
        }
    return true;
}

// Tests whole bytes, padding included. That works because render_glyph starts from zeroed rows and
// sets bits only inside the width.
bool row_empty(const Glyph& g, int r) {
    for (int i = 0; i < g.bpr; ++i)
        if (g.rows[std::size_t(r) * g.bpr + i]) return false;
    return true;
}

// Empty rows go at the bottom, then at the top (the top moves down with
// them); code 207 loses its lower third and is drawn that much lower.
void trim_glyph(Glyph& g, int code) {
    // A glyph without an image keeps its top but ends with height 0 and no rows.
    if (g.height <= 0 || g.bpr == 0) {
        g.height = 0;
        g.rows.clear();
        return;
    }
    while (g.height > 0 && row_empty(g, g.height - 1)) --g.height;
    int cut = 0;
    while (cut < g.height && row_empty(g, cut)) ++cut;
    if (cut) {
        g.rows.erase(g.rows.begin(), g.rows.begin() + std::ptrdiff_t(cut) * g.bpr);
        g.height -= cut;
        g.top -= cut;
    }
    if (code == 207 && g.height > 0) {
        // A height of 30 loses 11 rows and keeps 19. The min covers a height of 1, where the whole
        // glyph goes.
        int c = std::min(g.height, g.height / 3 + 1);
        g.height -= c;
        g.top -= c;
    }
    // Drops the rows cut at the bottom. From here on rows holds exactly height times bpr bytes,
    // which the raster size and the copying depend on.
    g.rows.resize(std::size_t(g.height) * g.bpr);
}

// Writes the low 16 bits, low byte first, whatever the byte order of the machine. A negative value
// is stored in two's complement, so -2 becomes FE FF.
void put16(unsigned char* h, int at, int v) {
    h[at] = uint8_t(v & 0xFF);
    h[at + 1] = uint8_t((v >> 8) & 0xFF);
}
void put32(unsigned char* h, int at, int64_t v) {
    for (int i = 0; i < 4; ++i) h[at + i] = uint8_t((v >> (8 * i)) & 0xFF);
}

// Asks for at least one element, so that a raster without any bytes is not mistaken for a failed
// allocation.
template <typename T> T* mem_alloc(std::size_t n) {
    return static_cast<T*>(QVEMemCalloc(__FILE__, __LINE__, "winfont", n ? n : 1, sizeof(T)));
}

} // namespace

// Checks the set, opens its faces, settles the metrics, collects kerning, renders the glyphs and
// only then allocates the font, so that the earlier refusals have no BITFONT to release. Null
// means a refused set, a FreeType failure or no memory. The caller owns the result.
BITFONT* Render_Windows_Font_Set(const KVL_WIN_FONT_SET* set, const KVL_FONT_REQUEST* request) {
    if (!set || !set->char_map || set->face_count < 1 || set->face_count > KVL_WIN_FONT_FACES)
        return nullptr;
    // A factor of zero or less counts as not given and leaves the size as it is.
    auto factor = [](double v) { return v > 0 ? v : 1.0; };
    double h = request ? factor(request->height_factor) : 1.0;
    double w = request ? factor(request->width_factor) : 1.0;
    double g = request ? factor(request->weight_factor) : 1.0;

    // Step 4 first: a set that cannot be rendered is refused before any work.
    if (set->last - set->first >= 255 || set->last < set->first) return nullptr;
    const int count = set->last - set->first + 1;
    for (int i = 0; i < count; ++i) {
        // An entry is face times 1000 plus character: 1065 is character 65 of face 1.
        int e = set->char_map[i];
        if (e < 0 || e / 1000 >= KVL_WIN_FONT_FACES || e % 1000 >= 255) return nullptr;
    }

    Faces fs;
    if (FT_Init_FreeType(&fs.lib)) return nullptr;
    int faces = 0;
    for (int k = 0; k < set->face_count; ++k) {
        const KVL_WIN_FONT_FACE* f = set->faces[k];
        // A null face ends the list early. A map entry that needs a later face makes the render
        // fail in the glyph loop.
        if (!f) break;
        FaceSize sz;
        // The 0.1 keeps a product such as 49.9999 from being cut to 49.
        sz.height_px = int(h * f->height + 0.1);
        int width = f->width > 0 ? int(h * f->width + 0.1) : 0;
        if (w != 1.0 && f->width > 0) width = int(f->width * h * w);
        sz.width_px = width;
        // The weight only chooses between the files of the face map; strokes are not thickened
        // here.
        sz.bold = Windows_Font_Weight(f->weight, g) >= 700;
        sz.italic = f->italic != 0;
        if (!open_face(fs, k, *f, sz)) return nullptr;
        if (w != 1.0 && f->width <= 0) {
            // The natural average, widened or narrowed by the width factor.
            sz.width_px = int(average_width(fs.face[k]) * h * w / h);
            // open_face overwrites the slot without closing what is in it, so the first face has
            // to be released before the second opening.
            FT_Done_Face(fs.face[k]);
            fs.face[k] = nullptr;
            if (!open_face(fs, k, *f, sz)) return nullptr;
        }
        ++faces;
    }
    if (faces == 0) return nullptr;

    // Metrics of face 0, replaced by the set's overrides where given.
    FT_Face f0 = fs.face[0];
    const FT_Size_Metrics& m = f0->size->metrics;
    int ascent = int((m.ascender + 63) >> 6);
    // FreeType's descender is negative below the baseline. It is turned positive and rounded up to
    // whole pixels: -461/64, about -7.2, gives 8.
    int descent = int((-m.descender + 63) >> 6);
    // A Windows font's ascent and descent hold all of its characters; a
    // face's own ascender may stop below the dots of capital umlauts, which
    // would then stand outside the line the font sets.
    for (int i = 0; i < count; ++i) {
        int e = set->char_map[i];
        // Only characters of face 0 stretch the line; taller ones from the other faces do not
        // count.
        if (e / 1000 != 0) continue;
        FT_UInt gi = glyph_index(f0, e % 1000);
        if (!gi || FT_Load_Glyph(f0, gi, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME))
            continue;
        const FT_GlyphSlot s = f0->glyph;
        if (s->format != FT_GLYPH_FORMAT_BITMAP || s->bitmap.rows == 0) continue;
        ascent = std::max(ascent, int(s->bitmap_top));
        // Rows below the baseline: an image of 12 rows with its top at 9 reaches 3 below it.
        descent = std::max(descent, int(s->bitmap.rows) - int(s->bitmap_top));
    }
    int height = ascent + descent;
    int em = int(m.y_ppem);
    int metric[KVL_OVR_COUNT];
    metric[KVL_OVR_HEIGHT] = height;
    metric[KVL_OVR_ASCENT] = ascent;
    metric[KVL_OVR_INTERNAL_LEADING] = std::max(0, height - em);
    metric[KVL_OVR_EXTERNAL_LEADING] = std::max(0, int((m.height >> 6)) - height);
    metric[KVL_OVR_EXTRA_SPACING] = 0;
    metric[KVL_OVR_AVERAGE_WIDTH] = average_width(f0);
    metric[KVL_OVR_MAXIMUM_WIDTH] = int((m.max_advance + 32) >> 6);
    for (int i = 0; i < KVL_OVR_COUNT; ++i) {
        // Negative keeps the measured value, zero replaces it unscaled, and a positive value is
        // scaled first. The metrics from extra spacing onwards are horizontal and take the width
        // factor as well.
        int v = int(set->overrides[i]);
        if (v > 0) {
            bool horizontal = i >= KVL_OVR_EXTRA_SPACING;
            v = int(v * (horizontal ? h * w : h));
        }
        if (v >= 0) metric[i] = v;
    }
    if (metric[KVL_OVR_EXTRA_SPACING] < 0) metric[KVL_OVR_EXTRA_SPACING] = 0;
    const bool fixed = set->pitch == 1;
    // Read after the overrides, so an average width given by the set also decides the cell width
    // of a fixed-pitch font.
    const int fixed_advance = metric[KVL_OVR_AVERAGE_WIDTH];
    const int max_width = metric[KVL_OVR_MAXIMUM_WIDTH];

    // Kerning, face by face, between characters the map uses.
    std::vector<KVL_KERN_PAIR> pairs;
    for (int k = 0; k < faces; ++k) {
        FT_Face face = fs.face[k];
        // The face's pairs: its own table, else the metrics file beside it.
        std::vector<AFM_GLYPH_PAIR> afm;
        if (!FT_HAS_KERNING(face)) {
            std::string file = fs.file[k];
            std::size_t dot = file.find_last_of('.');
            if (dot != std::string::npos) afm = Afm_Kerning_Pairs(face, (file.substr(0, dot) + ".afm").c_str());
            if (afm.empty()) continue;
        }
        std::vector<std::pair<int, FT_UInt>> used; // (code, glyph) of first map position
        for (int i = 0; i < count; ++i) {
            int e = set->char_map[i];
            if (e / 1000 != k) continue;
            bool seen = false;
            // When several codes share one entry, only the first of them gets kerning pairs.
            for (int j = 0; j < i && !seen; ++j) seen = set->char_map[j] == e;
            if (seen) continue;
            FT_UInt gi = glyph_index(face, e % 1000);
            if (gi) used.push_back({set->first + i, gi});
        }
        auto keep = [&](int a, int b, int amount) {
            // Drops pairs that move nothing and amounts larger than the widest character.
            if (amount == 0 || amount < -max_width || amount > max_width) return;
            pairs.push_back({uint16_t(a), uint16_t(b), int16_t(amount)});
        };
        if (afm.empty()) {
            for (const auto& a : used)
                for (const auto& b : used) {
                    FT_Vector v;
                    if (FT_Get_Kerning(face, a.second, b.second, FT_KERNING_DEFAULT, &v)) continue;
                    // Rounds 1/64 pixel to whole pixels: -40 becomes -1, while -32 becomes 0.
                    keep(a.first, b.first, int((v.x + 32) >> 6));
                }
        } else {
            for (const AFM_GLYPH_PAIR& p : afm) {
                int a = -1, b = -1;
                for (const auto& u : used) {
                    // Several codes can lead to the same glyph. The lowest code takes the pair,
                    // since used is in ascending code order.
                    if (u.second == p.first && a < 0) a = u.first;
                    if (u.second == p.second && b < 0) b = u.first;
                }
                if (a >= 0 && b >= 0) keep(a, b, p.amount);
            }
        }
        // Sorts the whole list again after each face that may have added pairs. A face skipped
        // above added none, so the list is still in order at the end.
        if (!pairs.empty())
            std::qsort(pairs.data(), pairs.size(), sizeof(KVL_KERN_PAIR), Compare_Kerning_Pairs);
    }
    // Kerning would push characters out of their equal cells.
    if (fixed) pairs.clear();

    // Glyphs.
    std::vector<Glyph> glyphs(count);
    std::size_t raster_size = 0;
    for (int i = 0; i < count; ++i) {
        int e = set->char_map[i], k = e / 1000, ch = e % 1000;
        FT_Face face = k < faces ? fs.face[k] : nullptr;
        // One map entry with an unopened face refuses the whole set.
        if (!face) return nullptr;
        Glyph& gl = glyphs[i];
        if (!render_glyph(face, ch, metric[KVL_OVR_ASCENT], gl)) {
            gl = Glyph{};
            gl.advance = metric[KVL_OVR_AVERAGE_WIDTH];
            gl.bw = 0;
            gl.height = 0;
            gl.top = metric[KVL_OVR_ASCENT];
        }
        if (std::size_t(gl.bpr) * gl.height >= 0x8000) return nullptr;
        trim_glyph(gl, set->first + i);
        // Must follow trim_glyph, because the raster is allocated for the trimmed rows and filled
        // with exactly those.
        raster_size += gl.rows.size();
    }

    BITFONT* f = mem_alloc<BITFONT>(1);
    if (!f) return nullptr;
    f->header = mem_alloc<unsigned char>(BITFONT_HEADER_SIZE);
    f->raster = mem_alloc<unsigned char>(raster_size);
    f->glyphs = mem_alloc<BITFONT_GLYPH>(std::size_t(count));
    f->pairs = pairs.empty() ? nullptr : mem_alloc<BITFONT_KERN_PAIR>(pairs.size());
    if (!f->header || !f->raster || !f->glyphs || (!pairs.empty() && !f->pairs)) {
        Bitfont_Free(f); // takes a half-built font as well
        return nullptr;
    }
    // The bit-font module looks a glyph's pairs up by descending second
    // code: each glyph's run of the sorted list is stored reversed.
    std::size_t pi = 0;
    std::size_t offset = 0;
    int turn = 0;
    for (int i = 0; i < count; ++i) {
        int code = set->first + i;
        Glyph& gl = glyphs[i];
        // Both the codes and the sorted pairs ascend, so one pass with pi is enough. For a run
        // from 3 to 6, the entries 3, 4 and 5 are filled from 5, 4 and 3.
        std::size_t run = pi;
        while (pi < pairs.size() && pairs[pi].first == code) ++pi;
        for (std::size_t j = run; j < pi; ++j) {
            const KVL_KERN_PAIR& p = pairs[pi - 1 - (j - run)];
            f->pairs[j] = {0, p.second, p.amount};
        }
        BITFONT_GLYPH& out = f->glyphs[i];
        out.offset = gl.rows.empty() ? 0 : int32_t(offset);
        out.first_pair = int16_t(pi > run ? run : 0);
        out.pairs = int16_t(pi - run);
        out.bytes_per_row = int16_t(gl.bpr);
        int lb = gl.lb, advance = gl.lb + gl.bw + gl.rb;
        if (fixed) {
            // Centres the glyph in its cell: an advance of 10 in a cell of 20 moves it 5 pixels to
            // the right.
            lb = gl.lb + (fixed_advance - advance) / 2;
            advance = fixed_advance;
        }
        // Negative bearings wrap in 16 bits, as the module adds them in 16 bits.
        out.x_offset = uint16_t(int16_t(lb));
        out.y_offset = uint16_t(int16_t(gl.top));
        out.width = uint16_t(gl.bw);
        out.height = int16_t(gl.height);
        out.advance_x = int16_t(advance);
        out.advance_y = uint16_t(gl.vinc);
        if (!gl.rows.empty()) {
            std::memcpy(f->raster + offset, gl.rows.data(), gl.rows.size());
            offset += gl.rows.size();
        }
        // One buffer serves all glyphs, so it takes the size of the largest need.
        turn = std::max(turn, Rotated_Glyph_Bytes(gl.bw, gl.height));
    }
    unsigned char* hd = f->header;
    // Eight bytes, which is the seven letters and the closing zero.
    std::memcpy(hd, "BITFONT", 8);
    put32(hd, 24, int64_t(raster_size));
    put16(hd, 28, int(pairs.size()));
    put16(hd, 30, count);
    put32(hd, 36, 0);
    // Get_Export_Font_Mapping reads the height at 40 and the internal leading at 44 back from the
    // header, so these positions must change in both places together.
    put16(hd, 40, metric[KVL_OVR_HEIGHT]);
    put16(hd, 42, metric[KVL_OVR_ASCENT]);
    put16(hd, 44, metric[KVL_OVR_INTERNAL_LEADING]);
    put16(hd, 46, metric[KVL_OVR_EXTERNAL_LEADING]);
    put16(hd, 48, metric[KVL_OVR_EXTRA_SPACING]);
    put16(hd, 50, metric[KVL_OVR_AVERAGE_WIDTH]);
    put16(hd, 52, metric[KVL_OVR_MAXIMUM_WIDTH]);
    put16(hd, 54, set->charset);
    put16(hd, 56, set->first);
    put16(hd, 58, set->last);
    put16(hd, 60, set->default_code);
    put16(hd, 62, set->break_code);
    put16(hd, 64 + 18, fixed ? fixed_advance : 0);
    f->raster_size = uint32_t(raster_size);
    f->pair_count = uint16_t(pairs.size());
    f->glyph_count = uint16_t(count);
    f->fixed = false;
    f->height = uint16_t(metric[KVL_OVR_HEIGHT]);
    f->baseline = int16_t(metric[KVL_OVR_ASCENT]);
    f->default_spacing = int16_t(metric[KVL_OVR_EXTRA_SPACING]);
    f->spacing = f->default_spacing;
    f->width = uint16_t(metric[KVL_OVR_AVERAGE_WIDTH]);
    f->charset = int16_t(set->charset);
    f->first = uint16_t(set->first);
    f->last = uint16_t(set->last);
    // The header keeps the set's default code as given, while the working copy is forced into the
    // range of existing glyphs.
    f->fallback = uint16_t(std::clamp(set->default_code, set->first, set->last));
    f->map = Bitfont_Char_Map(Bitfont_Get_Code_Mode(), set->charset);
    f->turn_bytes = turn;
    if (turn > 0) {
        f->turn_buffer = mem_alloc<unsigned char>(std::size_t(turn));
        if (!f->turn_buffer) {
            Bitfont_Free(f); // takes a half-built font as well
            return nullptr;
        }
    }
    return f;
}

// ---- Export mapping ----------------------------------------------------------------

namespace {
// The cache holds one mapping and knows its font by address alone.
const BITFONT* g_cached_font = nullptr;
KVL_EXPORT_FONT g_cached;
bool g_cache_valid = false;
} // namespace

// Needed when a font goes away or its descriptor changes: a new font at the same address would
// otherwise get the old mapping.
void Forget_Export_Font_Mapping() {
    g_cached_font = nullptr;
    g_cache_valid = false;
}

// Returns 1 with a filled mapping. It returns 0 without an output, or without a font, in which
// case the sizes are set to 12 points.
int Get_Export_Font_Mapping(const BITFONT* font, KVL_EXPORT_FONT* out) {
    if (!out) return 0;
    *out = {};
    if (!font) {
        for (double& s : out->sizes) s = 12;
        return 0;
    }
    if (g_cache_valid && font == g_cached_font) {
        *out = g_cached;
        return 1;
    }
    int res = KVL_DEVICE_RES_Y;
    // Points per pixel. The fallback of 0.24 is 72/300.
    double per_pixel = res > 0 ? 72.0 / res : 0.24;
    const unsigned char* hd = font->header;
    int height = hd ? int16_t(hd[40] | (hd[41] << 8)) : font->height;
    int internal = hd ? int16_t(hd[44] | (hd[45] << 8)) : 0;
    // Height less internal leading is the em: 40 - 7 = 33 pixels at 300 per inch give 7.92 points.
    // A set found below replaces these sizes for its faces.
    for (double& s : out->sizes) s = per_pixel * (height - internal);

    const KVL_WIN_FONT_SET* set = nullptr;
    if (KVL_FONT_CLASS == 7)
        for (int i = 0; i < KVL_FONT_INDICES && !set; ++i)
            if (KVL_FONT_TABLE[i] == font && KVL_EXPORT_FONT_DESCRIPTORS[i].set) {
                set = KVL_EXPORT_FONT_DESCRIPTORS[i].set;
                int n = set->face_count;
                // The set's heights are in 1/300 inch, hence 0.24: 33.333 with factor 1 gives 8
                // points.
                double fct = KVL_EXPORT_FONT_DESCRIPTORS[i].request.height_factor * 0.24;
                if (n >= 1 && n <= 3)
                    for (int k = 0; k < n; ++k) {
                        out->sizes[k] = fct * set->faces[k]->height;
                        std::snprintf(out->names[k], sizeof out->names[k], "%.99s",
                                      set->faces[k]->name);
                    }
            }
    // Only the names come from the default set; the sizes keep the values worked out from the font
    // itself.
    if (!set) {
        set = Default_Win_Font_Set();
        for (int k = 0; k < 3; ++k)
            std::snprintf(out->names[k], sizeof out->names[k], "%.99s", set->faces[k]->name);
    }
    const unsigned char* cm = Bitfont_Char_Map(1, set->charset);
    for (int code = 0; code < 256; ++code) {
        int r = cm ? cm[code] : code;
        // Codes outside the set take its default code. If that lies outside too, the next line
        // maps the code to itself, which for codes below 256 means face 0.
        if (r < set->first || r > set->last) r = set->default_code;
        out->map[code] = r >= set->first && r <= set->last ? set->char_map[r - set->first] : code;
    }
    out->pitch = set->pitch;
    out->mapped = 1;
    out->first = 0;
    out->last = 255;
    g_cached_font = font;
    g_cached = *out;
    g_cache_valid = true;
    return 1;
}

// Splits a map entry into its face and character: 1097 returns 97 and sets the face to 1. Without
// a font, or outside its range, the code comes back unchanged with face 0. out_face may be null.
int Map_Export_Char(const KVL_EXPORT_FONT* font, int code, int* out_face) {
    if (!font) {
        if (out_face) *out_face = 0;
        return code;
    }
    if (code >= font->first && code <= font->last) {
        int e = font->map[code];
        if (out_face) *out_face = e / 1000;
        return e % 1000;
    }
    if (out_face) *out_face = 0;
    return code;
}
