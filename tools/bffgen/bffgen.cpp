// bffgen: makes the system's bitmap fonts from free fonts (PCF bitmap fonts
// or TrueType outlines rendered without anti-aliasing, read with FreeType).
//
//   bffgen [--size PX] [--fixed] [--kern] [--native] [--charset 0|1]
//          [--cell W H BASELINE] [--fit ROWS] INPUT OUTPUT.BFF
//   bffgen --cpp NAME --cell W H BASELINE [--native] INPUT OUTPUT.cpp
//   bffgen --kvl --size PX --symbol SYMBOLFONT --signs SIGNFONT INPUT OUTPUT.BFF
//   --afm METRICS takes the kerning pairs (with --kern) from a metrics file.
//   --embolden PERMILLE widens the outlines' strokes by that share of the
//   em before rendering (a heavier cut where the face has none of its own).
//   --fit ROWS sets a proportional font in a line of ROWS rows: the
//   header's height, and the baseline placed where every glyph of text
//   stays inside the line (the face's ascender as far as that allows); box
//   and block characters are cut to the line. Fails when the glyphs at
//   --size need more rows.
//   --screen puts the sheets' symbols at their codes (screencodes.h);
//   --symbols FONT:PAGE (869 or 437, repeatable) names a font in that code
//   page from which a face without Unicode codes (--native) takes them.
//
// --fixed writes a fixed-cell font (one glyph record for all codes), else a
// proportional font with a glyph table; --kern adds the face's kerning
// pairs. The 256 codes are code page 850 (--charset 1, default) or
// Windows-1252 (--charset 0); --native takes the input font's own codes
// (a font already in code page 850). --cpp writes a C++ array of 256
// fixed-cell glyphs, one byte per row, for fonts compiled into the library.
// --kvl writes a print-list font: the codes 32..222 of the print lists
// (character set 2), each glyph taken from INPUT (text characters), the
// symbol font or the sign font as the print-list code map says; its ascent
// and descent cover every text character, so that the dots of capital
// umlauts stay inside the line the font sets. A monospaced --kvl font
// keeps one advance for all its characters: the face's advance plus
// --cell-room PX.
#include "kvloutput/afmkern.h"
#include "kvloutput/kvlcodes.h"
#include "plat/text.h"
#include "screencodes.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The PC symbols that code page 850 shows for codes 1..31 and 127.
const uint32_t kPcSymbols[32] = {
    0,      0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

const uint16_t kCp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

uint32_t unicode_of(int code, int charset) {
    if (code == 0) return 0;
    if (code < 32) return kPcSymbols[code];
    if (code == 127) return 0x2302;
    if (charset == 0) return code >= 0x80 && code < 0xA0 ? kCp1252High[code - 0x80] : uint32_t(code);
    return plat_cp850_unicode[code];
}

struct Glyph {
    int left = 0, top = 0, width = 0, height = 0, advance = 0;
    std::vector<unsigned char> rows; // (width + 7) / 8 bytes per row
    bool present = false;
};

[[noreturn]] void die(const std::string& why) {
    std::fprintf(stderr, "bffgen: %s\n", why.c_str());
    std::exit(1);
}

struct Options {
    int size = 0;
    bool fixed = false, kern = false, native = false;
    int charset = 1;
    int cell_w = 0, cell_h = 0, cell_base = -1;
    std::string cpp_name, input, output;
    std::string fallback; // Unicode font for characters the input lacks
    bool kvl = false;
    std::string symbol, signs; // the print-list fonts' second and third face
    std::string afm;           // kerning pairs of INPUT
    int embolden = 0;          // stroke widening of INPUT in thousandths of the em
    int cell_room = 0;         // pixels a monospaced --kvl font's cell adds to the face's advance
    bool screen = false;       // the sheets' symbols at their codes
    int fit = 0;               // rows of the cell a proportional font is set in (0: the face's own)
    std::vector<std::pair<std::string, int>> symbol_fonts; // file, code page
};

// The faces of --symbols, opened once.
std::vector<std::pair<FT_Face, int>> g_symbol_faces;

FT_Pos g_embolden = 0; // stroke widening of INPUT's outlines, 26.6 pixels

FT_UInt index_of(FT_Face face, const Options& o, int code) {
    const SCREEN_SYMBOL* symbol = o.screen ? Screen_Symbol(code) : nullptr;
    // A face in code page 850 has box characters there: the symbol comes
    // from a font of its code page (symbol_glyph).
    if (o.native) return code && !symbol ? FT_Get_Char_Index(face, FT_ULong(code)) : 0;
    uint32_t u = symbol ? symbol->unicode : unicode_of(code, o.charset);
    return u ? FT_Get_Char_Index(face, u) : 0;
}

Glyph render(FT_Face face, FT_UInt index, FT_Pos embolden = 0) {
    Glyph g;
    FT_Int32 load = FT_LOAD_TARGET_MONO | (embolden ? 0 : FT_LOAD_RENDER | FT_LOAD_MONOCHROME);
    if (FT_Load_Glyph(face, index, load)) return g;
    FT_GlyphSlot s = face->glyph;
    // Widened to the right only: the advance stays, the left side bearing too.
    if (embolden && s->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Outline_EmboldenXY(&s->outline, embolden, 0);
        FT_Outline_Translate(&s->outline, embolden / 2, 0);
    }
    if (s->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(s, FT_RENDER_MODE_MONO)) return g;
    const FT_Bitmap& b = s->bitmap;
    g.present = true;
    g.left = s->bitmap_left;
    g.top = s->bitmap_top;
    g.width = int(b.width);
    g.height = int(b.rows);
    g.advance = int((s->advance.x + 32) >> 6);
    int bpr = (g.width + 7) / 8;
    g.rows.assign(std::size_t(bpr) * g.height, 0);
    for (int r = 0; r < g.height; ++r)
        for (int c = 0; c < g.width; ++c) {
            bool on;
            if (b.pixel_mode == FT_PIXEL_MODE_MONO)
                on = b.buffer[r * b.pitch + (c >> 3)] & (0x80 >> (c & 7));
            else
                on = b.buffer[r * b.pitch + c] >= 128;
            if (on) g.rows[r * bpr + (c >> 3)] |= 0x80 >> (c & 7);
        }
    return g;
}

// A screen symbol from the --symbols fonts (by their code page) or, failing
// that, from the Unicode fallback font.
Glyph symbol_glyph(const Options& o, FT_Face spare, int code) {
    const SCREEN_SYMBOL* symbol = o.screen ? Screen_Symbol(code) : nullptr;
    if (!symbol) return Glyph{};
    for (const auto& [face, page] : g_symbol_faces) {
        int c = page == 869 ? symbol->cp869 : page == 437 ? symbol->cp437 : 0;
        FT_UInt idx = c ? FT_Get_Char_Index(face, FT_ULong(c)) : 0;
        if (idx) {
            Glyph g = render(face, idx);
            if (g.present) return g;
        }
    }
    FT_UInt idx = spare ? FT_Get_Char_Index(spare, symbol->unicode) : 0;
    return idx ? render(spare, idx) : Glyph{};
}

// The character a code shows: the sheets' symbol there, else its own.
uint32_t shown_char(const Options& o, int code) {
    const SCREEN_SYMBOL* symbol = o.screen ? Screen_Symbol(code) : nullptr;
    return symbol ? symbol->unicode : unicode_of(code, o.native ? 1 : o.charset);
}

// Box drawing, blocks and the inverse bullets fill the whole line.
bool fills_cell(uint32_t u) { return (u >= 0x2500 && u <= 0x259F) || u == 0x25D8 || u == 0x25D9; }

// Drops the rows of a glyph above `above` rows over the baseline and below
// `below` rows under it.
void cut_to_rows(Glyph& g, int above, int below) {
    const int from = std::max(0, g.top - above), to = std::min(g.height, g.top + below);
    if (from == 0 && to == g.height) return;
    const int bpr = (g.width + 7) / 8;
    if (to <= from) {
        g.rows.clear();
        g.height = 0;
        g.top = 0;
        return;
    }
    g.rows = std::vector<unsigned char>(g.rows.begin() + std::ptrdiff_t(from) * bpr,
                                        g.rows.begin() + std::ptrdiff_t(to) * bpr);
    g.top -= from;
    g.height = to - from;
}

bool bit(const Glyph& g, int c, int r) {
    int bpr = (g.width + 7) / 8;
    return g.rows[r * bpr + (c >> 3)] & (0x80 >> (c & 7));
}

void put16(std::vector<unsigned char>& v, std::size_t at, int x) {
    v[at] = uint8_t(x & 0xFF);
    v[at + 1] = uint8_t((x >> 8) & 0xFF);
}
void put32(std::vector<unsigned char>& v, std::size_t at, int64_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = uint8_t((x >> (8 * i)) & 0xFF);
}
void glyph_record(std::vector<unsigned char>& v, std::size_t at, int offset, int first_pair,
                  int bpr, int pairs, int xo, int yo, int w, int h, int ax, int ay) {
    put32(v, at, offset);
    put16(v, at + 4, first_pair);
    put16(v, at + 6, bpr);
    put16(v, at + 8, pairs);
    put16(v, at + 10, xo);
    put16(v, at + 12, yo);
    put16(v, at + 14, w);
    put16(v, at + 16, h);
    put16(v, at + 18, ax);
    put16(v, at + 20, ay);
}

// A fixed cell of all 256 codes: each glyph placed by its bearing with the
// baseline at row `base`; a source cell narrower than ours is centred.
std::vector<unsigned char> cells(FT_Face face, FT_Face spare, const Options& o, int w, int h,
                                 int base, int src_ascent, int src_width) {
    int bpr = (w + 7) / 8;
    std::vector<unsigned char> out(std::size_t(256) * h * bpr, 0);
    // Keep the source cell whole: when its ascent is larger than ours the
    // glyphs move up by the difference rather than losing their tops.
    int dy = std::min(0, base - src_ascent);
    int dx = std::max(0, (w - src_width) / 2);
    for (int code = 0; code < 256; ++code) {
        FT_UInt idx = index_of(face, o, code);
        Glyph g;
        if (idx) g = render(face, idx);
        if (!g.present) g = symbol_glyph(o, spare, code);
        if (!g.present && spare) {
            uint32_t u = o.screen && Screen_Symbol(code) ? Screen_Symbol(code)->unicode
                                                         : unicode_of(code, o.charset);
            FT_UInt sidx = u ? FT_Get_Char_Index(spare, u) : 0;
            if (sidx) g = render(spare, sidx);
        }
        if (!g.present) continue;
        unsigned char* cell = out.data() + std::size_t(code) * h * bpr;
        for (int r = 0; r < g.height; ++r)
            for (int c = 0; c < g.width; ++c) {
                if (!bit(g, c, r)) continue;
                int x = dx + g.left + c, y = base - g.top + r - dy;
                if (x < 0 || x >= w || y < 0 || y >= h) continue;
                cell[y * bpr + (x >> 3)] |= 0x80 >> (x & 7);
            }
    }
    return out;
}

void write_file(const std::string& path, const std::vector<unsigned char>& data) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) die("cannot write " + path);
    if (std::fwrite(data.data(), 1, data.size(), f) != data.size()) die("cannot write " + path);
    if (std::fclose(f) != 0) die("cannot write " + path);
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto need = [&](int n) {
            if (i + n >= argc) die("missing value after " + a);
        };
        if (a == "--size") need(1), o.size = std::atoi(argv[++i]);
        else if (a == "--fixed") o.fixed = true;
        else if (a == "--kern") o.kern = true;
        else if (a == "--native") o.native = true;
        else if (a == "--charset") need(1), o.charset = std::atoi(argv[++i]) == 0 ? 0 : 1;
        else if (a == "--cpp") need(1), o.cpp_name = argv[++i];
        else if (a == "--fallback") need(1), o.fallback = argv[++i];
        else if (a == "--kvl") o.kvl = true;
        else if (a == "--symbol") need(1), o.symbol = argv[++i];
        else if (a == "--signs") need(1), o.signs = argv[++i];
        else if (a == "--afm") need(1), o.afm = argv[++i];
        else if (a == "--embolden") need(1), o.embolden = std::atoi(argv[++i]);
        else if (a == "--cell-room") need(1), o.cell_room = std::atoi(argv[++i]);
        else if (a == "--screen") o.screen = true;
        else if (a == "--fit") need(1), o.fit = std::atoi(argv[++i]);
        else if (a == "--symbols") {
            need(1);
            std::string v = argv[++i];
            size_t colon = v.rfind(':');
            if (colon == std::string::npos) die("--symbols needs FONT:PAGE");
            o.symbol_fonts.emplace_back(v.substr(0, colon), std::atoi(v.c_str() + colon + 1));
        }
        else if (a == "--cell") {
            need(3);
            o.cell_w = std::atoi(argv[++i]);
            o.cell_h = std::atoi(argv[++i]);
            o.cell_base = std::atoi(argv[++i]);
        } else if (o.input.empty()) o.input = a;
        else if (o.output.empty()) o.output = a;
        else die("too many arguments");
    }
    if (o.input.empty() || o.output.empty()) die("usage: bffgen [options] INPUT OUTPUT");
    if (o.fit && (o.fit < 0 || o.fixed || o.kvl || !o.cpp_name.empty()))
        die("--fit ROWS sets a proportional screen font in a line of ROWS > 0 rows");

    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib)) die("FreeType did not start");
    // Releases the library and every face it opened on each way out.
    struct FreeTypeDone {
        FT_Library lib;
        ~FreeTypeDone() { FT_Done_FreeType(lib); }
    } freetype_done{lib};
    if (FT_New_Face(lib, o.input.c_str(), 0, &face)) die("cannot read font " + o.input);
    if (o.native && face->num_charmaps > 0) FT_Set_Charmap(face, face->charmaps[0]);
    if (o.fit && !FT_IS_SCALABLE(face)) die("--fit needs a scalable font");
    if (FT_IS_SCALABLE(face)) {
        if (o.size <= 0) die("a scalable font needs --size");
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(o.size));
        g_embolden = FT_Pos(o.size) * 64 * o.embolden / 1000;
    } else if (face->num_fixed_sizes > 0) {
        FT_Select_Size(face, 0);
    }
    FT_Face spare = nullptr;
    if (!o.fallback.empty()) {
        if (FT_New_Face(lib, o.fallback.c_str(), 0, &spare)) die("cannot read font " + o.fallback);
        if (!FT_IS_SCALABLE(spare) && spare->num_fixed_sizes > 0) FT_Select_Size(spare, 0);
    }
    for (const auto& [file, page] : o.symbol_fonts) {
        FT_Face f;
        if (FT_New_Face(lib, file.c_str(), 0, &f)) die("cannot read font " + file);
        if (f->num_charmaps > 0) FT_Set_Charmap(f, f->charmaps[0]);
        if (FT_IS_SCALABLE(f)) FT_Set_Pixel_Sizes(f, 0, FT_UInt(o.size));
        else if (f->num_fixed_sizes > 0) FT_Select_Size(f, 0);
        g_symbol_faces.emplace_back(f, page);
    }
    int ascent = int(face->size->metrics.ascender >> 6);
    int descent = int(-(face->size->metrics.descender >> 6));
    int src_height = ascent + descent;
    int src_width = FT_IS_SCALABLE(face) ? int(face->size->metrics.max_advance >> 6)
                                         : face->available_sizes[0].width;

    if (!o.cpp_name.empty()) {
        if (o.cell_w <= 0 || o.cell_w > 8 || o.cell_h <= 0) die("--cpp needs --cell W<=8 H BASE");
        std::vector<unsigned char> c = cells(face, spare, o, o.cell_w, o.cell_h, o.cell_base, ascent, src_width);
        std::string s = "// Generated by bffgen from " + o.input + ". Do not edit.\n";
        s += "extern const unsigned char " + o.cpp_name + "[256 * " + std::to_string(o.cell_h) + "];\n";
        s += "const unsigned char " + o.cpp_name + "[256 * " + std::to_string(o.cell_h) + "] = {";
        for (std::size_t i = 0; i < c.size(); ++i) {
            if (i % 16 == 0) s += "\n   ";
            char buf[8];
            std::snprintf(buf, sizeof buf, " 0x%02X,", c[i]);
            s += buf;
        }
        s += "\n};\n";
        write_file(o.output, std::vector<unsigned char>(s.begin(), s.end()));
        return 0;
    }

    const int header = 86;
    std::vector<unsigned char> out(header, 0);
    std::memcpy(out.data(), "BITFONT", 8);
    int first = 0, last = 255, fallback = '?';
    put16(out, 54, o.native ? 1 : o.charset);
    put16(out, 56, first);
    put16(out, 58, last);
    put16(out, 60, fallback);
    put16(out, 48, 0);

    if (o.fixed) {
        int w = o.cell_w > 0 ? o.cell_w : src_width;
        int h = o.cell_h > 0 ? o.cell_h : src_height;
        int base = o.cell_base >= 0 ? o.cell_base : ascent;
        std::vector<unsigned char> c = cells(face, spare, o, w, h, base, ascent, src_width);
        int bpr = (w + 7) / 8;
        put32(out, 8, header);
        put32(out, 24, int64_t(c.size()));
        put32(out, 36, 1);
        put16(out, 40, h);
        put16(out, 42, base);
        put16(out, 50, w);
        put16(out, 52, w);
        glyph_record(out, 64, 0, 0, bpr, 0, 0, base, w, h, w, 0);
        out.insert(out.end(), c.begin(), c.end());
        put32(out, 20, int64_t(out.size()));
        write_file(o.output, out);
        return 0;
    }

    // Proportional: glyph table, kerning pairs, raster block.
    if (o.kvl) {
        if (o.symbol.empty() || o.signs.empty()) die("--kvl needs --symbol and --signs");
        first = KVL_CODE_FIRST;
        last = KVL_CODE_LAST;
        fallback = KVL_CODE_DEFAULT;
        put16(out, 54, 2);
        put16(out, 56, first);
        put16(out, 58, last);
        put16(out, 60, fallback);
        put16(out, 62, KVL_CODE_BREAK);
    }
    FT_Face faces[3] = {face, nullptr, nullptr};
    if (o.kvl) {
        const std::string* names[3] = {nullptr, &o.symbol, &o.signs};
        for (int k = 1; k < 3; ++k) {
            if (FT_New_Face(lib, names[k]->c_str(), 0, &faces[k])) die("cannot read font " + *names[k]);
            if (FT_IS_SCALABLE(faces[k])) FT_Set_Pixel_Sizes(faces[k], 0, FT_UInt(o.size));
        }
    }
    static constexpr auto kvl_map = Kvl_Default_Char_Map();
    const int count = last - first + 1;
    std::vector<Glyph> glyphs(count);
    std::vector<FT_UInt> index(count);
    std::vector<int> source(count, 0); // face of each glyph
    int max_adv = 0;
    for (int i = 0; i < count; ++i) {
        int code = first + i;
        if (o.kvl) {
            int entry = kvl_map[i], f = entry / 1000, ch = entry % 1000;
            source[i] = f;
            if (f == 0) {
                uint32_t u = ch >= 32 && ch != 127 ? unicode_of(ch, 0) : 0;
                index[i] = u ? FT_Get_Char_Index(face, u) : 0;
            } else {
                index[i] = FT_Get_Char_Index(faces[f], FT_ULong(ch));
            }
            if (index[i]) glyphs[i] = render(faces[f], index[i], f == 0 ? g_embolden : 0);
        } else {
            index[i] = index_of(face, o, code);
            if (index[i]) glyphs[i] = render(face, index[i], g_embolden);
            if (!glyphs[i].present) {
                glyphs[i] = symbol_glyph(o, spare, code);
                // Not of the face: no kerning pairs.
                if (glyphs[i].present) source[i] = 1;
            }
        }
        if (!glyphs[i].present) {
            // A missing character shows as an empty box the size of a digit.
            Glyph& g = glyphs[i];
            g = Glyph{};
            g.present = true;
            g.width = std::max(3, src_width / 2);
            g.height = std::max(3, ascent * 2 / 3);
            g.left = 1;
            g.top = g.height;
            g.advance = g.width + 2;
            int bpr = (g.width + 7) / 8;
            g.rows.assign(std::size_t(bpr) * g.height, 0);
            for (int r = 0; r < g.height; ++r)
                for (int c = 0; c < g.width; ++c)
                    if (r == 0 || r == g.height - 1 || c == 0 || c == g.width - 1)
                        g.rows[r * bpr + (c >> 3)] |= 0x80 >> (c & 7);
        }
        Glyph& g = glyphs[i];
        if (g.left < 0) g.left = 0; // offsets are unsigned in the file
        max_adv = std::max(max_adv, g.advance);
    }
    for (int k = 1; k < 3; ++k)
        if (faces[k]) FT_Done_Face(faces[k]);
    // A monospaced print-list font stays monospaced: the symbols and signs
    // of the other faces stand centred on the face's advance, and every cell
    // is that advance (and --cell-room on its right). The widest character
    // of the header is what table columns and margins in characters are
    // measured from: a sign a whole em wide counted there set every table
    // wider than its text (a tenth at 300 dpi), so that tables placed side
    // by side at their fixed distances ran into each other and wide tables
    // past the edge of the page.
    if (o.kvl && FT_IS_FIXED_WIDTH(face) && glyphs['0' - first].advance > 0) {
        const int advance = glyphs['0' - first].advance;
        for (Glyph& g : glyphs) {
            g.left = std::max(0, g.left + (advance - g.advance) / 2);
            g.advance = advance + o.cell_room;
        }
        max_adv = advance + o.cell_room;
    }
    if (o.kvl) {
        // The line a print-list font sets holds all of its text characters:
        // the face's own ascender stops below the dots of capital umlauts.
        for (int i = 0; i < count; ++i) {
            const Glyph& g = glyphs[i];
            if (source[i] != 0 || !index[i] || !g.present || g.height <= 0) continue;
            ascent = std::max(ascent, g.top);
            descent = std::max(descent, g.height - g.top);
        }
        src_height = ascent + descent;
    }
    if (o.fit > 0) {
        // The line the font is set in: --fit rows, the baseline where every
        // glyph of text stays inside them. The box and block characters are
        // drawn to join the lines above and below; they span the cell and
        // are cut to it.
        int top = 0, bottom = 0;
        for (int i = 0; i < count; ++i) {
            const Glyph& g = glyphs[i];
            if (g.height <= 0 || fills_cell(shown_char(o, first + i))) continue;
            top = std::max(top, g.top);
            bottom = std::max(bottom, g.height - g.top);
        }
        if (top + bottom > o.fit)
            die("the glyphs of " + o.input + " at " + std::to_string(o.size) + " pixels need " +
                std::to_string(top + bottom) + " rows, --fit gives " + std::to_string(o.fit));
        // Rows to spare go where the face has its own room: the baseline
        // stays at the face's ascender as far as the glyphs allow.
        ascent = std::clamp(ascent, top, o.fit - bottom);
        descent = o.fit - ascent;
        src_height = o.fit;
        for (Glyph& g : glyphs) cut_to_rows(g, ascent, descent);
    }
    struct KPair {
        int first, second, offset;
    };
    std::vector<KPair> pairs;
    if (o.kern && FT_HAS_KERNING(face)) {
        for (int a = std::max(first, 32); a <= last; ++a) {
            if (!index[a - first] || source[a - first] != 0) continue;
            std::vector<KPair> mine;
            for (int b = last; b >= std::max(first, 32); --b) { // descending second code
                if (!index[b - first] || source[b - first] != 0) continue;
                FT_Vector k;
                if (FT_Get_Kerning(face, index[a - first], index[b - first], FT_KERNING_DEFAULT, &k))
                    continue;
                int off = int((k.x + 32) >> 6);
                if (off != 0) mine.push_back({a, b, off});
            }
            pairs.insert(pairs.end(), mine.begin(), mine.end());
        }
    } else if (o.kern && !o.afm.empty()) {
        if (FILE* f = std::fopen(o.afm.c_str(), "r")) std::fclose(f);
        else die("cannot read " + o.afm);
        // A monospaced face's metrics hold no pairs at all.
        std::vector<AFM_GLYPH_PAIR> afm = Afm_Kerning_Pairs(face, o.afm.c_str());
        for (const AFM_GLYPH_PAIR& k : afm)
            for (int a = std::max(first, 32); a <= last; ++a) {
                if (index[a - first] != k.first || source[a - first] != 0) continue;
                for (int b = std::max(first, 32); b <= last; ++b)
                    if (index[b - first] == k.second && source[b - first] == 0)
                        pairs.push_back({a, b, k.amount});
            }
        // By first code, then by descending second code, each pair once.
        std::sort(pairs.begin(), pairs.end(), [](const KPair& x, const KPair& y) {
            return x.first != y.first ? x.first < y.first : x.second > y.second;
        });
        pairs.erase(std::unique(pairs.begin(), pairs.end(),
                                [](const KPair& x, const KPair& y) {
                                    return x.first == y.first && x.second == y.second;
                                }),
                    pairs.end());
    }
    std::vector<unsigned char> raster;
    std::vector<unsigned char> table(std::size_t(count) * 22, 0);
    std::size_t pi = 0;
    for (int i = 0; i < count; ++i) {
        int code = first + i;
        Glyph& g = glyphs[i];
        int bpr = (g.width + 7) / 8;
        int first_pair = int(pi), count = 0;
        while (pi < pairs.size() && pairs[pi].first == code) ++pi, ++count;
        glyph_record(table, std::size_t(i) * 22, int(raster.size()), count ? first_pair : 0, bpr,
                     count, g.left, g.top, g.width, g.height, g.advance, 0);
        raster.insert(raster.end(), g.rows.begin(), g.rows.end());
    }
    std::vector<unsigned char> kern(pairs.size() * 6, 0);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        put16(kern, i * 6, pairs[i].first);
        put16(kern, i * 6 + 2, pairs[i].second);
        put16(kern, i * 6 + 4, pairs[i].offset);
    }
    int64_t glyph_off = header, kern_off = glyph_off + int64_t(table.size()),
            raster_off = kern_off + int64_t(kern.size());
    put32(out, 8, raster_off);
    put32(out, 12, kern_off);
    put32(out, 16, glyph_off);
    put32(out, 24, int64_t(raster.size()));
    put16(out, 28, int(pairs.size()));
    put16(out, 30, count);
    put16(out, 40, src_height);
    put16(out, 42, ascent);
    int digit = glyphs['0' - first].advance;
    put16(out, 50, digit > 0 ? digit : max_adv);
    put16(out, 52, max_adv);
    out.insert(out.end(), table.begin(), table.end());
    out.insert(out.end(), kern.begin(), kern.end());
    out.insert(out.end(), raster.begin(), raster.end());
    put32(out, 20, int64_t(out.size()));
    write_file(o.output, out);
    std::printf("%s: %d pairs\n", o.output.c_str(), int(pairs.size()));
    return 0;
}
