// Bitmap files on the screen. The files are made at test time by
// ImageMagick from pictures of our own, and what we draw is compared with
// ImageMagick's own decoding of the same file.
#include "px_test_util.h"
#include "qvedatapath.h"

#include "plat/process.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>

namespace {

// Each test works in its own temporary directory. make() writes a picture and has it converted,
// decode() supplies the pixels to expect from the same file, and the test draws that file and
// compares the screen with them.
class PxBmp : public PxTest {
public:
    // The library keeps a file open and a transparent colour set from one draw to the next, so
    // both are reset here to keep tests independent of their order.
    void SetUp() override {
        PxTest::SetUp();
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/pxbmp-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ASSERT_TRUE(plat_find_program("convert", convert)) << "ImageMagick is needed";
        QVECloseAllDIBs();
        pxSetDIBTransparentColor(-1, -1, -1);
    }
    void TearDown() override {
        // The library's hold on the last file ends before the directory is removed.
        QVECloseAllDIBs();
        std::vector<std::string> argv = {"/bin/rm", "-rf", dir};
        PLAT_PROC p;
        if (plat_spawn(argv, nullptr, &p) == 0) plat_proc_wait(&p);
        PxTest::TearDown();
    }

    // Callers pass only the arguments, since the program's path is put in front here. The result
    // is -1 if the program could not be started, otherwise what waiting for it returned; the
    // callers expect 0.
    int run(std::vector<std::string> argv) {
        argv.insert(argv.begin(), convert);
        PLAT_PROC p;
        if (plat_spawn(argv, nullptr, &p) != 0) return -1;
        return plat_proc_wait(&p);
    }

    // A picture of `colours` distinct colours (seeded), written as PPM and
    // converted by ImageMagick with the given options.
    std::string make(const std::string& name, int w, int h, int colours,
                     std::vector<std::string> opts, uint32_t magenta_every = 0) {
        // The seed depends on size and colour count, not on the name: two 4 x 4 pictures with 4
        // colours are both seeded with 4044 and come out identical.
        std::mt19937 rng(uint32_t(w * 1000 + h * 10 + colours));
        std::vector<uint32_t> pal;
        for (int i = 0; i < colours; ++i) pal.push_back(rng() & 0xFFFFFF);
        std::string ppm = dir + "/" + name + ".ppm";
        std::ofstream out(ppm);
        out << "P3 " << w << " " << h << " 255\n";
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The index moves by 7 per column and 3 per row, so neighbours usually differ and
                // a shifted or skewed row shows up. With 40 colours, pixel (6, 1) takes entry 45 %
                // 40 = 5.
                uint32_t c = pal[(x * 7 + y * 3) % colours];
                // With 3, the pixels (0, 0), (3, 0) and (2, 1) become magenta; 0 leaves the
                // picture as it is. The transparency test repeats this formula to know which
                // pixels to expect untouched.
                if (magenta_every && (x + y) % magenta_every == 0) c = 0xFF00FF;
                out << (c >> 16) << " " << (c >> 8 & 255) << " " << (c & 255) << "\n";
            }
        // Closing flushes the text to disk before the converter, a separate process, reads it.
        out.close();
        std::string bmp = dir + "/" + name + ".bmp";
        std::vector<std::string> argv = {ppm, "-compress", "None"};
        argv.insert(argv.end(), opts.begin(), opts.end());
        // The BMP3 prefix asks for the plain 40-byte header, and the option above for uncompressed
        // rows. Longer headers and run-length data are refused by the library, as the bad files
        // test checks.
        argv.push_back("BMP3:" + bmp);
        EXPECT_EQ(run(argv), 0);
        return bmp;
    }

    // ImageMagick's decoding: w x h pixels 0x00RRGGBB.
    std::vector<uint32_t> decode(const std::string& bmp, int* w, int* h) {
        // The raw output is three bytes per pixel with no header, so the size is taken from the
        // bitmap itself, at offsets 18 and 22. The height is made positive because a top-down file
        // stores it negated.
        std::string raw = bmp + ".rgb";
        EXPECT_EQ(run({bmp, "-depth", "8", "RGB:" + raw}), 0);
        std::vector<unsigned char> bytes = read_bytes(bmp);
        *w = int32_t(le32(bytes, 18));
        *h = std::abs(int32_t(le32(bytes, 22)));
        std::vector<unsigned char> rgb = read_bytes(raw);
        std::vector<uint32_t> px;
        for (size_t i = 0; i + 2 < rgb.size(); i += 3)
            px.push_back(uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2]);
        return px;
    }

    // A file that cannot be opened gives an empty vector, not an error.
    static std::vector<unsigned char> read_bytes(const std::string& f) {
        std::ifstream in(f, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
    }
    static void write_bytes(const std::string& f, const std::vector<unsigned char>& b) {
        std::ofstream out(f, std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    // Bitmap fields are little-endian: 36 00 00 00 in hex reads as 54. Each byte is widened to
    // unsigned first, so that shifting the top one by 24 cannot run into a sign bit.
    static uint32_t le32(const std::vector<unsigned char>& b, size_t o) {
        return uint32_t(b[o]) | uint32_t(b[o + 1]) << 8 | uint32_t(b[o + 2]) << 16 |
               uint32_t(b[o + 3]) << 24;
    }
    // The counterpart of le32: a height of -9 is passed as 0xFFFFFFF7 and stored as F7 FF FF FF.
    static void put32(std::vector<unsigned char>& b, size_t o, uint32_t v) {
        for (int k = 0; k < 4; ++k) b[o + k] = uint8_t(v >> (8 * k));
    }
    // The same picture stored top-down: rows reversed, height negated.
    std::string top_down(const std::string& bmp) {
        // The source must be stored bottom-up with a positive height; with a negative one the row
        // loop would not run at all.
        std::vector<unsigned char> b = read_bytes(bmp);
        int w = int32_t(le32(b, 18)), h = int32_t(le32(b, 22)), bpp = b[28];
        // Rows are padded to whole groups of 4 bytes. For 13 pixels of 24 bits, 312 bits, (312 +
        // 31) / 32 = 10 groups make 40 bytes, one of them padding.
        size_t off = le32(b, 10), row = size_t(((w * bpp + 31) / 32) * 4);
        // Everything before the pixel data, colour table included, is taken over unchanged; only
        // the height is patched afterwards.
        std::vector<unsigned char> out(b.begin(), b.begin() + long(off));
        for (int r = h - 1; r >= 0; --r)
            out.insert(out.end(), b.begin() + long(off + r * row), b.begin() + long(off + (r + 1) * row));
        put32(out, 22, uint32_t(-h));
        std::string f = bmp.substr(0, bmp.size() - 4) + "-td.bmp";
        write_bytes(f, out);
        return f;
    }

    std::string dir, convert;
};

TEST_F(PxBmp, DrawsWhatImageMagickDecodes) {
    struct Case {
        const char* name;
        int w, h, colours;
        std::vector<std::string> opts;
        int bpp;
    };
    // Every width here leaves padding at the end of a row: 7 pixels of 24 bits take 21 bytes of
    // 24. The odd widths at 4 bits also leave half of the last used byte empty. The colour counts
    // steer the depth, as 40 colours need 8 bits while 12 and 5 fit in 4.
    const Case cases[] = {
        {"rgb13x9", 13, 9, 300, {"-type", "TrueColor"}, 24},
        {"rgb7x5", 7, 5, 30, {"-type", "TrueColor"}, 24},
        {"rgb1x3", 1, 3, 3, {"-type", "TrueColor"}, 24},
        {"pal13x9", 13, 9, 40, {"-type", "Palette"}, 8},
        {"pal17x3", 17, 3, 40, {"-type", "Palette"}, 8},
        {"nib13x9", 13, 9, 12, {"-type", "Palette"}, 4},
        {"nib3x4", 3, 4, 5, {"-type", "Palette"}, 4},
    };
    for (const Case& c : cases) {
        std::string bmp = make(c.name, c.w, c.h, c.colours, c.opts);
        ASSERT_EQ(read_bytes(bmp)[28], c.bpp) << c.name; // ImageMagick wrote the depth we want
        // Both storage orders must give the same upright picture.
        for (const std::string& file : {bmp, top_down(bmp)}) {
            int w, h;
            std::vector<uint32_t> expect = decode(file, &w, &h);
            ASSERT_EQ(expect.size(), size_t(w * h)) << file;
            clear_region(0, 0, 300, 300, 0x123456);
            ASSERT_EQ(pxDrawDIB(file.c_str(), 100, 100, 100 + w - 1, 100 + h - 1, 0, int(0x80000000)), 0)
                << file;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(at(100 + x, 100 + y), expect[size_t(y * w + x)])
                        << file << " at " << x << "," << y;
            // The columns on either side keep the background, so neither row padding nor a wrong
            // width has reached the screen.
            EXPECT_EQ(at(99, 100), 0x123456u);
            EXPECT_EQ(at(100 + w, 100), 0x123456u);
        }
    }
}

TEST_F(PxBmp, AlignmentFillAndParts) {
    std::string bmp = make("ten", 10, 10, 50, {"-type", "TrueColor"});
    int w, h;
    std::vector<uint32_t> pic = decode(bmp, &w, &h);
    // Centred both ways with a fill colour, and without fill.
    EXPECT_EQ(pxDrawDIB(bmp.c_str(), 0, 0, 99, 99, 0xC0, 0x20000080), 0);
    EXPECT_EQ(at(45, 45), pic[0]);
    EXPECT_EQ(at(54, 54), pic[99]);
    EXPECT_EQ(at(44, 50), 0x800000u);
    EXPECT_EQ(at(55, 50), 0x800000u);
    EXPECT_EQ(at(0, 0), 0x800000u);
    EXPECT_EQ(at(99, 99), 0x800000u);
    EXPECT_EQ(at(100, 100), 0u);
    clear(0x010101);
    // A fill value of 0x80000000 means no fill, so the area around the picture keeps what was
    // there.
    EXPECT_EQ(pxDrawDIB(bmp.c_str(), 0, 0, 99, 99, 0xC0, int(0x80000000)), 0);
    EXPECT_EQ(at(45, 45), pic[0]);
    EXPECT_EQ(at(44, 45), 0x010101u);
    EXPECT_EQ(PXState.foreground, kWhiteC); // restored after the call

    // Nine alignments: where the top-left pixel lands in (0,0)-(29,19).
    struct Case {
        int flags, x, y;
    };
    // The rectangle is 30 x 20 and leaves 20 columns and 10 rows free. Bit 0x1 puts the picture at
    // the left and 0x4 at the right, 0x8 at the top and 0x20 at the bottom. With neither bit of a
    // pair it is centred, at x = 10 or y = 5.
    const Case nine[] = {{0x40 | 0x1 | 0x80 | 0x8, 0, 0},   {0x40 | 0x80 | 0x8, 10, 0},
                         {0x40 | 0x4 | 0x80 | 0x8, 20, 0},  {0x40 | 0x1 | 0x80, 0, 5},
                         {0x40 | 0x80, 10, 5},               {0x40 | 0x4 | 0x80, 20, 5},
                         {0x40 | 0x1 | 0x80 | 0x20, 0, 10}, {0x40 | 0x80 | 0x20, 10, 10},
                         {0x40 | 0x4 | 0x80 | 0x20, 20, 10}};
    for (const Case& c : nine) {
        clear_region(0, 0, 40, 40, 0);
        EXPECT_EQ(pxDrawDIB(bmp.c_str(), 0, 0, 29, 19, c.flags, int(0x80000000)), 0);
        EXPECT_EQ(at(c.x, c.y), pic[0]) << std::hex << c.flags;
        // The last pixel is checked as well, so a picture that starts in the right place but is
        // cut short fails.
        EXPECT_EQ(at(c.x + 9, c.y + 9), pic[99]) << std::hex << c.flags;
    }
    // A picture larger than the rectangle is cut: centred, the middle shows.
    clear_region(0, 0, 40, 40, 0);
    // Four of ten columns fit, so (10 - 4) / 2 = 3 are cut off on each side and picture pixel (3,
    // 3) comes first.
    EXPECT_EQ(pxDrawDIB(bmp.c_str(), 0, 0, 3, 3, 0xC0, int(0x80000000)), 0);
    EXPECT_EQ(at(0, 0), pic[3 * 10 + 3]);
    EXPECT_EQ(at(4, 0), 0u);
    // Right and bottom: the right and bottom part shows.
    EXPECT_EQ(pxDrawDIB(bmp.c_str(), 10, 10, 13, 13, 0x40 | 0x4 | 0x80 | 0x20, int(0x80000000)), 0);
    // Aligned right and bottom, the first 10 - 4 = 6 columns and rows are lost.
    EXPECT_EQ(at(10, 10), pic[6 * 10 + 6]);
    // Part of the picture from (2, 3), 4 x 2, and the viewport clipping it.
    clear_region(0, 0, 40, 40, 0);
    // The last pixel of the part, (2 + 3, 3 + 1), lands at (23, 21). Beyond it the screen stays
    // black although the rectangle reaches to 39.
    EXPECT_EQ(pxDrawPartialDIB(bmp.c_str(), 2, 3, 4, 2, 20, 20, 39, 39, 0, int(0x80000000)), 0);
    EXPECT_EQ(at(20, 20), pic[3 * 10 + 2]);
    EXPECT_EQ(at(23, 21), pic[4 * 10 + 5]);
    EXPECT_EQ(at(24, 20), 0u);
    EXPECT_EQ(at(20, 22), 0u);
    clear_region(0, 0, 40, 40, 0);
    pxView(3, 4, 100, 100);
    // The viewport cuts the picture without moving it: screen pixel (3, 4) shows picture pixel (3,
    // 4), and the fill does not reach column 2 either.
    EXPECT_EQ(pxDrawDIB(bmp.c_str(), 0, 0, 9, 9, 0, 0x20000080), 0);
    EXPECT_EQ(at(3, 4), pic[4 * 10 + 3]);
    EXPECT_EQ(at(2, 4), 0u);
    // Rectangles: inverted -1, wholly outside the viewport 0.
    EXPECT_EQ(pxDrawDIB(bmp.c_str(), 9, 9, 5, 20, 0, 0), -1);
    EXPECT_EQ(pxDrawDIB(bmp.c_str(), 0, 0, 2, 2, 0, 0), 0);
}

TEST_F(PxBmp, TransparentColour) {
    // The colour has to be recognised both when pixels hold it directly and when they refer to it
    // through a colour table.
    for (const char* type : {"TrueColor", "Palette"}) {
        std::string bmp = make(std::string("tr") + type, 12, 8, 10, {"-type", type}, 3);
        int w, h;
        std::vector<uint32_t> pic = decode(bmp, &w, &h);
        clear_region(0, 0, 40, 40, 0x0A0B0C);
        EXPECT_EQ(pxDrawTransparentDIB(bmp.c_str(), 0, 0, 11, 7, 0, int(0x80000000), 255, 0, 255), 0);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 12; ++x)
                EXPECT_EQ(at(x, y), (x + y) % 3 == 0 ? 0x0A0B0Cu : pic[size_t(y * 12 + x)]) << type;
        int r, g, b;
        pxGetDIBTransparentColor(&r, &g, &b);
        EXPECT_EQ(r, -1); // the call's colour was for that call only
        // Set this way, the colour also applies to plain pxDrawDIB calls until it is changed.
        pxSetDIBTransparentColor(255, 0, 255);
        clear_region(0, 0, 40, 40, 0x0A0B0C);
        pxDrawDIB(bmp.c_str(), 0, 0, 11, 7, 0, int(0x80000000));
        EXPECT_EQ(at(0, 0), 0x0A0B0Cu);
        // One component of -1 is enough to switch transparency off, and the magenta pixel itself
        // is drawn.
        pxSetDIBTransparentColor(-1, 0, 255);
        pxDrawDIB(bmp.c_str(), 0, 0, 11, 7, 0, int(0x80000000));
        EXPECT_EQ(at(0, 0), 0xFF00FFu);
    }
}

TEST_F(PxBmp, BadFilesFillTheRectangleAndFail) {
    std::string good = make("good", 6, 4, 8, {"-type", "TrueColor"});
    std::string pal = make("goodpal", 6, 4, 8, {"-type", "Palette"});
    std::vector<unsigned char> g = read_bytes(good);
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    std::vector<Case> cases;
    // Each case copies the good file and overwrites one little-endian field, so a refusal can only
    // come from that field. The field is 4 bytes wide unless stated otherwise.
    auto patched = [&](const char* name, size_t at, uint32_t v, int width = 4) {
        std::vector<unsigned char> b = g;
        for (int k = 0; k < width; ++k) b[at + k] = uint8_t(v >> (8 * k));
        cases.push_back({name, b});
    };
    // Offsets in the file: 10 start of the pixels, 14 header size, 18 width, 22 height, 26 planes,
    // 28 bits per pixel, 30 compression.
    patched("compressed", 30, 1);
    patched("16 bit", 28, 16, 2);
    patched("32 bit", 28, 32, 2);
    patched("header 108", 14, 108);
    patched("header 124", 14, 124);
    patched("two planes", 26, 2, 2);
    patched("zero width", 18, 0);
    patched("zero height", 22, 0);
    // The extreme sizes test the arithmetic behind the checks: 0x40000000 pixels of 24 bits
    // overflow a 32-bit bit count, and 0x80000000 read as a signed height has no positive
    // counterpart in 32 bits.
    patched("huge width", 18, 0x40000000);
    patched("huge height", 22, 0x7FFFFFFF);
    patched("most negative height", 22, 0x80000000);
    patched("rows beyond end", 10, 0x7FFFFF00);
    patched("not BM", 0, 'X', 1);
    // A row is 18 bytes of pixels and 2 of padding, so taking off 5 bytes removes real pixel data
    // and not just padding.
    cases.push_back({"truncated", std::vector<unsigned char>(g.begin(), g.end() - 5)});
    // The two headers together take 14 + 40 = 54 bytes, so 40 bytes end inside the second one.
    cases.push_back({"header only", std::vector<unsigned char>(g.begin(), g.begin() + 40)});
    std::vector<unsigned char> p = read_bytes(pal);
    // 60 bytes leave 6 for the colour table, one and a half entries of 4 bytes.
    cases.push_back({"short colour table", std::vector<unsigned char>(p.begin(), p.begin() + 60)});
    // A real run-length file as ImageMagick writes it by default.
    std::string rle = dir + "/rle.bmp";
    // Called only for the PPM file it leaves behind; the next line converts that again without
    // switching compression off.
    make("rlesrc", 13, 9, 40, {"-type", "Palette"});
    EXPECT_EQ(run({dir + "/rlesrc.ppm", "-type", "Palette", "BMP3:" + rle}), 0);
    // Makes sure that the file really is compressed, since otherwise the case would test nothing.
    ASSERT_NE(read_bytes(rle)[30], 0);
    cases.push_back({"run-length", read_bytes(rle)});
    for (const Case& c : cases) {
        std::string f = dir + "/bad.bmp";
        // Every case reuses the name bad.bmp, so the file kept from the previous case is closed
        // before the new contents are written.
        QVECloseAllDIBs();
        write_bytes(f, c.bytes);
        clear_region(0, 0, 40, 40, 0);
        // The call fails but still fills the whole rectangle, up to its inclusive corner (20, 20)
        // and not beyond.
        EXPECT_EQ(pxDrawDIB(f.c_str(), 2, 2, 20, 20, 0, 0x20000080), -1) << c.name;
        EXPECT_EQ(at(2, 2), 0x800000u) << c.name;
        EXPECT_EQ(at(20, 20), 0x800000u) << c.name;
        EXPECT_EQ(at(21, 20), 0u) << c.name;
        clear_region(0, 0, 40, 40, 0);
        // With the top bit set in the fill value nothing is painted, whatever the low bits say;
        // the failure is still reported.
        EXPECT_EQ(pxDrawDIB(f.c_str(), 2, 2, 20, 20, 0, int(0x80000080)), -1) << c.name;
        EXPECT_EQ(at(2, 2), 0u) << c.name;
    }
    EXPECT_EQ(pxDrawDIB((dir + "/missing.bmp").c_str(), 2, 2, 20, 20, 0, 0x20000080), -1);
    EXPECT_EQ(at(2, 2), 0x800000u);
}

TEST_F(PxBmp, OpenFileIsKeptAndClosed) {
    std::string bmp = make("keep", 4, 4, 4, {"-type", "TrueColor"});
    // Closing succeeds even when no file is open, here and in the second of the two calls below.
    EXPECT_EQ(QVECloseAllDIBs(), 0);
    EXPECT_EQ(pxDrawDIB(bmp.c_str(), 0, 0, 9, 9, 0, 0), 0);
    EXPECT_EQ(pxDrawDIB(bmp.c_str(), 0, 0, 9, 9, 0, 0), 0);
    EXPECT_EQ(QVECloseAllDIBs(), 0);
    EXPECT_EQ(QVECloseAllDIBs(), 0);
    // The file replaced on disk after it was read: the next draw reads the
    // new contents (the kept file is rewound, not trusted).
    std::string other = make("other", 4, 4, 4, {"-type", "TrueColor", "-negate"});
    int w, h;
    std::vector<uint32_t> pic = decode(other, &w, &h);
    pxDrawDIB(bmp.c_str(), 0, 0, 9, 9, 0, 0);
    // The contents are replaced under the same name while the library still keeps the file from
    // the draw before. The other picture was negated because the same size and colour count would
    // otherwise have produced the same pixels.
    write_bytes(bmp, read_bytes(other));
    pxDrawDIB(bmp.c_str(), 0, 0, 9, 9, 0, 0);
    EXPECT_EQ(at(0, 0), pic[0]);
}

TEST_F(PxBmp, NamesResolveThroughTheDataPathAndBackgroundPicture) {
    std::string bmp = make("pathpic", 4, 2, 4, {"-type", "TrueColor"});
    int w, h;
    std::vector<uint32_t> pic = decode(bmp, &w, &h);
    // The entries are separated by semicolons. The first does not exist, so the bare file name is
    // only found if the search goes on to the second.
    Set_QVE_Data_Path(("/nonexistent;" + dir).c_str());
    EXPECT_EQ(pxDrawDIB("pathpic.bmp", 0, 0, 3, 1, 0, 0), 0);
    EXPECT_EQ(at(0, 0), pic[0]);
    // The path is a global setting and is put back so that later lookups do not search this
    // directory.
    Set_QVE_Data_Path("");

    // pxCls with a background picture: centred over the screen, the rest in
    // the background colour.
    Set_PX_Background_Picture(bmp.c_str());
    pxBgc(0x20000080);
    EXPECT_EQ(pxCls(), 0);
    Set_PX_Background_Picture("");
    // On a screen of 1024 x 768 this is (510, 383). The picture is 4 x 2, so its last pixel,
    // number 7, lies 3 columns to the right and 1 row down.
    int x0 = (PXScreen.width - 4) / 2, y0 = (PXScreen.height - 2) / 2;
    EXPECT_EQ(at(x0, y0), pic[0]);
    EXPECT_EQ(at(x0 + 3, y0 + 1), pic[7]);
    EXPECT_EQ(at(0, 0), 0x800000u);
    EXPECT_EQ(at(PXScreen.width - 1, PXScreen.height - 1), 0x800000u);
}

} // namespace
