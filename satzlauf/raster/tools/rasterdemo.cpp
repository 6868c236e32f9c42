// rasterdemo SCRIPT OUT.png: draws blocks from a script of commands, one a
// line, composes the page row by row from the placed blocks as the page
// output does, and writes it as PNG. rasterdemo --bmp FILE: the header
// fields of a BMP file.
//
// Commands ('#' starts a comment):
//   page W H DEPTH                 page size and the row depth to start from
//   block X Y TURN DEPTH W H       a new block at byte column X, row Y
//   stripe W H DEPTH / append      a stripe drawn apart, appended to the block
//   fg R G B / bg R G B            colours of the block (or stripe)
//   fill TRANSPARENT OPAQUE        fill-mode flags; output 0|1: page output
//   colour 0|1                     colour output of the run (picture lookup)
//   pattern N HEX...               defines user pattern N (65..75)
//   pixel X Y FLAG / line X1 Y1 X2 Y2 / erase X1 Y1 X2 Y2
//   span X1 X2 Y PATTERN / rect X1 Y1 X2 Y2 PATTERN   (clipped spans)
//   bits X1 Y1 X2 Y2 OFFSET BPR HEX...   (the box inside the block)
//   glyph X1 Y1 X2 Y2 BPR HEX...
//   mask X Y OX OY W H BPR ERASE DRAW    (planes as hex digits or -)
//   bmp X Y SCALE FILE / picture X Y NAME
//   ocm X Y FILE | ocm X Y !!INLINE_OCM!!  (inline: hex numbers up to ffff)
//   trim / rotate TURN
#include "kvlraster/block.h"
#include "kvlraster/bmp.h"
#include "kvlraster/draw.h"
#include "kvlraster/picture.h"
#include "kvlraster/state.h"

#include "plat/png.h"
#include "plat/text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Failure {
    std::string why;
};

struct Demo {
    std::string folder; // of the script: relative file names start there
    int page_w = 0, page_h = 0, page_depth = 1;
    std::vector<KVL_PLACED_BLOCK*> blocks;
    KVL_RASTER* stripe = nullptr;
    std::vector<std::vector<unsigned char>> keep; // glyph and mask data

    ~Demo()
    {
        for (KVL_PLACED_BLOCK* b : blocks) {
            Raster_Free(b->raster);
            delete b;
        }
        Raster_Free(stripe);
    }
    KVL_RASTER* target()
    {
        if (stripe)
            return stripe;
        if (blocks.empty() || !blocks.back()->raster)
            throw Failure{"kein Block offen"};
        return blocks.back()->raster;
    }
    std::string file(const std::string& name) const
    {
        if (name.empty() || name[0] == '/' || name.rfind(KVL_INLINE_OCM, 0) == 0)
            return name;
        return folder + name;
    }
};

long number(const std::string& t, long lo, long hi)
{
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(t.c_str(), &end, 10);
    if (t.empty() || *end || errno)
        throw Failure{"keine Zahl: \"" + t + "\""};
    if (v < lo || v > hi)
        throw Failure{"Wert " + t + " ausserhalb von " + std::to_string(lo) + ".." +
                      std::to_string(hi)};
    return v;
}

unsigned char hex_byte(const std::string& t)
{
    char* end = nullptr;
    unsigned long v = std::strtoul(t.c_str(), &end, 16);
    if (t.empty() || *end || v > 255)
        throw Failure{"kein Hexbyte: \"" + t + "\""};
    return (unsigned char)v;
}

// Hex digits in pairs ("f00f") or "-" for none.
std::vector<unsigned char> hex_string(const std::string& t)
{
    std::vector<unsigned char> out;
    if (t == "-")
        return out;
    if (t.size() % 2)
        throw Failure{"ungerade Zahl von Hexziffern: \"" + t + "\""};
    for (size_t i = 0; i < t.size(); i += 2)
        out.push_back(hex_byte(t.substr(i, 2)));
    return out;
}

int depth_of(const std::string& t)
{
    long d = number(t, 1, 32);
    if (d != 1 && d != 24 && d != 32)
        throw Failure{"Tiefe " + t + " ist nicht 1, 24 oder 32"};
    return int(d);
}

constexpr long BIG = 1L << 20;

void need(const std::vector<std::string>& w, size_t n, bool more = false)
{
    if (w.size() - 1 < n || (!more && w.size() - 1 != n))
        throw Failure{"\"" + w[0] + "\" erwartet " + std::to_string(n) + (more ? " oder mehr" : "") +
                      " Werte"};
}

// Bytes of the box's rows, all present.
void need_bytes(size_t have, long rows, long bpr)
{
    if (rows <= 0 || bpr <= 0 || (long long)rows * bpr > (long long)have)
        throw Failure{"zu wenige Datenbytes f\x81r " + std::to_string(rows) + " Zeilen zu " +
                      std::to_string(bpr) + " Bytes"};
}

KVL_RASTER* new_raster(long w, long h, int depth)
{
    KVL_RASTER* r = Raster_Create(0, int(w), int(h), 0, 0, 0);
    if (!r || !Raster_Set_Depth(r, depth)) {
        Raster_Free(r);
        throw Failure{"kein Speicher f\x81r den Raster"};
    }
    return r;
}

// Runs one command; `rest` is the script after this line (inline data).
void run(Demo& d, const std::vector<std::string>& w, FILE* rest)
{
    const std::string& c = w[0];
    auto n = [&](size_t i, long lo = -BIG, long hi = BIG) { return int(number(w[i], lo, hi)); };
    if (c == "page") {
        need(w, 3);
        d.page_w = n(1, 1, 20000);
        d.page_h = n(2, 1, 20000);
        d.page_depth = depth_of(w[3]);
    } else if (c == "block") {
        need(w, 6);
        if (d.stripe)
            throw Failure{CP850("Streifen nicht angehängt")};
        // Every word is checked before the block exists: a bad one leaves nothing behind.
        const int x = n(1, 0, 4000), y = n(2, 0, 40000), turn = n(3, 0, 3);
        const int depth = depth_of(w[4]), width = n(5, 1, 20000), height = n(6, 1, 20000);
        auto* b = new KVL_PLACED_BLOCK{};
        b->x = x;
        b->y = y;
        b->turn = (unsigned char)turn;
        b->number = int(d.blocks.size());
        d.blocks.push_back(b);
        b->raster = new_raster(width, height, depth);
    } else if (c == "stripe") {
        need(w, 3);
        d.target();
        if (d.stripe)
            throw Failure{"Streifen schon offen"};
        d.stripe = new_raster(n(1, 1, 20000), n(2, 1, 20000), depth_of(w[3]));
    } else if (c == "append") {
        need(w, 0);
        if (!d.stripe)
            throw Failure{"kein Streifen offen"};
        KVL_RASTER* s = d.stripe;
        d.stripe = nullptr;
        Raster_Append_Stripe(d.target(), s);
    } else if (c == "fg" || c == "bg") {
        need(w, 3);
        (c == "fg" ? Raster_Set_Fg_Color : Raster_Set_Bg_Color)(d.target(), n(1), n(2), n(3));
    } else if (c == "fill") {
        need(w, 2);
        KVL_FILL_TRANSPARENT = n(1, 0, 1);
        KVL_FILL_OPAQUE = n(2, 0, 1);
    } else if (c == "output") {
        need(w, 1);
        Set_Page_Output(n(1, 0, 1));
    } else if (c == "colour") {
        need(w, 1);
        KVL_COLOR_OUTPUT = n(1, 0, 1);
    } else if (c == "pattern") {
        need(w, 1, true);
        std::vector<unsigned char> rows;
        for (size_t i = 2; i < w.size(); ++i)
            rows.push_back(hex_byte(w[i]));
        if (!Define_Fill_Pattern(n(1, 65, 75), rows.data(), int(rows.size())))
            throw Failure{"Muster nicht definiert"};
    } else if (c == "pixel") {
        need(w, 3);
        Raster_Put_Pixel(n(1), n(2), n(3), d.target());
    } else if (c == "line" || c == "erase") {
        need(w, 4);
        if (n(1) > n(3))
            throw Failure{"x1 liegt rechts von x2"};
        (c == "line" ? Raster_Draw_Line : Raster_Erase_Line)(n(1), n(2), n(3), n(4), d.target());
    } else if (c == "span") {
        need(w, 4);
        Raster_Fill_Span_Clipped(n(1), n(2), n(3), n(4, -1, 75), d.target());
    } else if (c == "rect") {
        need(w, 5);
        for (int y = n(2); y <= n(4); ++y)
            Raster_Fill_Span_Clipped(n(1), n(3), y, n(5, -1, 75), d.target());
    } else if (c == "bits") {
        need(w, 6, true);
        KVL_RASTER* r = d.target();
        int x1 = n(1), y1 = n(2), x2 = n(3), y2 = n(4), off = n(5, 0, 7), bpr = n(6, 1, 1000);
        if (x1 < 0 || y1 < 0 || x1 > x2 || y1 > y2 || x2 >= r->width || y2 >= r->height)
            throw Failure{"Kasten liegt nicht im Raster"};
        if ((off + x2 - x1) / 8 >= bpr)
            throw Failure{"Zeilen zu kurz f\x81r den Kasten"};
        std::vector<unsigned char> bytes;
        for (size_t i = 7; i < w.size(); ++i)
            bytes.push_back(hex_byte(w[i]));
        need_bytes(bytes.size(), y2 - y1 + 1, bpr);
        Raster_Put_Bits_At(x1, y1, x2, y2, bytes.data(), bpr, r, off);
    } else if (c == "glyph") {
        need(w, 5, true);
        int x1 = n(1, -30000, 30000), y1 = n(2, -30000, 30000), x2 = n(3, -30000, 30000),
            y2 = n(4, -30000, 30000), bpr = n(5, 1, 1000);
        if (x1 > x2 || y1 > y2 || (x2 - x1) / 8 >= bpr)
            throw Failure{"Glyphenkasten passt nicht zu den Zeilen"};
        std::vector<unsigned char> bytes;
        for (size_t i = 6; i < w.size(); ++i)
            bytes.push_back(hex_byte(w[i]));
        need_bytes(bytes.size(), y2 - y1 + 1, bpr);
        KVL_GLYPH_BITMAP g{bytes.data(), short(x1), short(y1), short(x2), short(y2), 0, 0,
                           short(bpr)};
        Raster_Draw_Mono_Bitmap(&g, d.target());
    } else if (c == "mask") {
        need(w, 9);
        KVL_MASK m{n(3), n(4), n(5, 1, 10000), n(6, 1, 10000), n(7, 1, 1000), nullptr, nullptr,
                   "demo"};
        if ((m.width - 1) / 8 >= m.bytes_per_row)
            throw Failure{"Maskenzeilen zu kurz"};
        d.keep.push_back(hex_string(w[8]));
        d.keep.push_back(hex_string(w[9]));
        auto& erase = d.keep[d.keep.size() - 2];
        auto& draw = d.keep.back();
        for (auto* plane : {&erase, &draw})
            if (!plane->empty())
                need_bytes(plane->size(), m.height, m.bytes_per_row);
        m.erase = erase.empty() ? nullptr : erase.data();
        m.draw = draw.empty() ? nullptr : draw.data();
        Raster_Draw_Masked_Bitmap(n(1), n(2), &m, d.target());
    } else if (c == "bmp") {
        need(w, 4);
        std::string path = d.file(w[4]);
        KVL_BMP_INFO info;
        if (!Read_BMP_Info(&info, path.c_str()))
            throw Failure{"keine BMP-Datei: " + w[4]};
        KVL_PICTURE_OPTIONS o{KVL_PICTURE_SCALE, float(std::strtod(w[3].c_str(), nullptr))};
        Raster_Draw_BMP_File(n(1), n(2), &o, path.c_str(), d.target());
    } else if (c == "picture") {
        need(w, 3);
        if (!Raster_Draw_Picture_File(n(1), n(2), d.file(w[3]).c_str(), d.target()))
            throw Failure{"Bild nicht gefunden: " + w[3]};
    } else if (c == "ocm") {
        need(w, 3);
        Raster_Draw_OCM_Picture(n(1), n(2), d.file(w[3]).c_str(), rest, d.target());
    } else if (c == "trim") {
        need(w, 0);
        if (d.stripe || d.blocks.empty())
            throw Failure{"kein Block offen"};
        Trim_Block_Raster(d.blocks.back());
    } else if (c == "rotate") {
        need(w, 1);
        if (d.stripe || d.blocks.empty())
            throw Failure{"kein Block offen"};
        KVL_RASTER* t = Raster_Rotate(d.blocks.back()->raster, n(1, 0, 3));
        if (!t)
            throw Failure{"Drehung misslungen"};
        Raster_Free(d.blocks.back()->raster);
        d.blocks.back()->raster = t;
    } else {
        throw Failure{"unbekannter Befehl \"" + c + "\""};
    }
}

// Composes the page from its blocks and writes the PNG.
int compose(Demo& d, const char* out)
{
    int depth = d.page_depth;
    for (KVL_PLACED_BLOCK* b : d.blocks)
        if (b->raster->depth > depth)
            depth = b->raster->depth;
    const int bytes = depth == 1 ? (d.page_w + 7) / 8 : d.page_w * depth / 8;
    std::vector<unsigned char> row(size_t(bytes) + 4);
    std::vector<uint32_t> pixels(size_t(d.page_w) * size_t(d.page_h), 0xFFFFFF);
    for (int y = 0; y < d.page_h; ++y) {
        std::memset(row.data(), depth == 1 ? 0 : 255, row.size());
        int content = 0;
        for (KVL_PLACED_BLOCK* b : d.blocks) {
            if (Block_Width(b) <= 0 || Block_Height(b) <= 0)
                continue;
            if (y >= b->y && y < b->y + Block_Height(b))
                Block_Row_To_Output(b, y, &content, row.data(), d.page_w, depth);
        }
        if (!content)
            continue;
        uint32_t* px = pixels.data() + size_t(y) * size_t(d.page_w);
        for (int x = 0; x < d.page_w; ++x) {
            if (depth == 1) {
                px[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 0 : 0xFFFFFF;
            } else {
                const unsigned char* p = row.data() + size_t(x) * size_t(depth / 8);
                px[x] = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            }
        }
    }
    if (plat_png_write(out, pixels.data(), d.page_w, d.page_h, d.page_w) != 0) {
        std::fprintf(stderr, "rasterdemo: %s kann nicht geschrieben werden\n", out);
        return 1;
    }
    return 0;
}

int show_bmp(const char* path)
{
    KVL_BMP_INFO info;
    if (!Read_BMP_Info(&info, path)) {
        std::fprintf(stderr, "rasterdemo: %s ist keine BMP-Datei\n", path);
        return 1;
    }
    const unsigned char* h = info.info_header;
    auto u32 = [&](int at) {
        return unsigned(h[at]) | unsigned(h[at + 1]) << 8 | unsigned(h[at + 2]) << 16 |
               unsigned(h[at + 3]) << 24;
    };
    plat_message(stdout, "Kopfgr\x94\xe1""e %d\nBreite %d\nH\x94he %d\nEbenen %u\nBits %d\nKompression %d\n"
                "Bildgr\x94\xe1""e %u\nAufl\x94sung %d x %d\nFarben %u\nWichtige Farben %u\n"
                "Masken %08x %08x %08x %08x\n",
                BMP_Header_Size(h), BMP_Header_Width(h), BMP_Header_Height(h),
                unsigned(h[12]) | unsigned(h[13]) << 8, BMP_Header_Bits(h),
                BMP_Header_Compression(h), u32(20), int(u32(24)), int(u32(28)), u32(32), u32(36),
                u32(40), u32(44), u32(48), u32(52));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--bmp") == 0)
        return show_bmp(argv[2]);
    if (argc != 3) {
        std::fprintf(stderr, "Aufruf: rasterdemo SKRIPT AUSGABE.png | rasterdemo --bmp DATEI\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "rasterdemo: %s kann nicht gelesen werden\n", argv[1]);
        return 2;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Demo d;
    std::string script = argv[1];
    size_t slash = script.rfind('/');
    d.folder = slash == std::string::npos ? "" : script.substr(0, slash + 1);
    size_t pos = 0;
    int line = 0;
    try {
        while (pos < text.size()) {
            ++line;
            size_t end = text.find('\n', pos);
            if (end == std::string::npos)
                end = text.size();
            std::string l = text.substr(pos, end - pos);
            pos = end + 1;
            if (size_t hash = l.find('#'); hash != std::string::npos)
                l.erase(hash);
            std::istringstream words(l);
            std::vector<std::string> w;
            for (std::string t; words >> t;)
                w.push_back(t);
            if (w.empty())
                continue;
            // Inline data follows the command in the script: read on there.
            FILE* rest = nullptr;
            std::string tail = pos < text.size() ? text.substr(pos) : std::string();
            if (w[0] == "ocm" && w.size() == 4 && w[3] == KVL_INLINE_OCM)
                rest = fmemopen(tail.data(), tail.size() ? tail.size() : 1, "r");
            try {
                run(d, w, rest);
            } catch (...) {
                if (rest)
                    std::fclose(rest);
                throw;
            }
            if (rest) {
                long used = std::ftell(rest);
                std::fclose(rest);
                // Past the data: to the end of the line that held ffff.
                size_t stop = used > 0 ? size_t(used) : 0;
                for (size_t i = 0; i < stop && i < tail.size(); ++i)
                    line += tail[i] == '\n';
                size_t eol = tail.find('\n', stop);
                pos += eol == std::string::npos ? tail.size() : eol + 1;
                ++line;
                if (eol == std::string::npos)
                    --line;
            }
        }
        if (d.stripe)
            throw Failure{CP850("Streifen nicht angehängt")};
        if (d.page_w <= 0)
            throw Failure{"keine Seite (\"page\") angegeben"};
    } catch (const Failure& f) {
        plat_message(stderr, "rasterdemo: Zeile %d: %s\n", line, f.why.c_str());
        return 2;
    }
    return compose(d, argv[2]);
}
