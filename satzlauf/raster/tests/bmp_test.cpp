// BMP files: ImageMagick's files of every form decode to the pixels it reads
// itself; the reader's rules on hand-built files; damaged files are refused
// or drawn only as far as they reach.
#include "bmp_test_util.h"
#include "raster_test_util.h"

#include "kvlraster/bmp.h"
#include "kvlraster/picture.h"

namespace {

class Bmp : public FilesTest {
protected:
    RunState state;

    // Makes ImageMagick's files from one source picture: the paths, or
    // none when ImageMagick failed.
    std::vector<std::string> magick_files();
};

// The fixture picture: 13 x 7 (odd, so rows are padded), many colours.
std::string make_source(const TempDir& dir)
{
    std::string src = dir / "source.png";
    if (!magick("-size 13x7 gradient:'#ff2000-#0040c0' -fill white -draw 'point 0,0' "
                "-fill black -draw 'line 0,6 8,0' -fill '#00ff00' -draw 'rectangle 9,1 11,2' '" +
                src + "'"))
        return "";
    return src;
}

struct MagickCase {
    const char* name;
    const char* options; // between the source and the output
    int bits, compression;
};

const MagickCase magick_cases[] = {
    {"m1.bmp", "-monochrome BMP3:", 1, 0},
    {"p4.bmp", "-colors 16 -type palette BMP3:", 4, 0},
    {"p8.bmp", "-type palette -compress none BMP3:", 8, 0},
    {"rle.bmp", "-type palette -compress RLE BMP3:", 8, 1},
    {"t24.bmp", "-type truecolor BMP3:", 24, 0},
    {"t32.bmp", "-alpha set -define bmp:format=bmp4 BMP:", 32, 3},
    // Bit fields of 5 and 6 bits: only full and empty channels, on which
    // every way of widening them agrees.
    {"565.bmp", "-fill '#ff0000' -draw 'rectangle 0,0 12,2' -fill '#00ffff' -draw 'rectangle 0,3 6,6' "
                "-fill '#ffff00' -draw 'rectangle 7,3 12,6' -fill black -draw 'point 8,4' "
                "-alpha off -define bmp:subtype=RGB565 BMP:", 16, 3},
};

std::vector<std::string> Bmp::magick_files()
{
    std::string src = make_source(dir);
    std::vector<std::string> paths;
    for (const MagickCase& c : magick_cases) {
        std::string path = dir / c.name;
        if (src.empty() || !magick("'" + src + "' " + c.options + "'" + path + "'"))
            return {};
        paths.push_back(path);
    }
    return paths;
}

void expect_same_pixels(const TempDir& dir, const std::string& path, const char* what)
{
    Bytes want = magick_pixels(dir, path);
    KVL_BMP_IMAGE img;
    ASSERT_EQ(Load_BMP_Image(&img, path.c_str()), 1) << what;
    const int w = BMP_Width(&img), h = BMP_Height(&img);
    ASSERT_EQ(want.size(), size_t(w) * size_t(h) * 3) << what;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = BMP_Pixel(&img, x, y);
            const unsigned char* q = want.data() + 3 * (size_t(y) * w + x);
            ASSERT_EQ(p[0] << 16 | p[1] << 8 | p[2], q[0] << 16 | q[1] << 8 | q[2])
                << what << " at " << x << "," << y;
        }
    Free_BMP_Image(&img);
}

TEST_F(Bmp, ImageMagickFilesDecodeToItsOwnPixels)
{
    if (!have_imagemagick())
        GTEST_SKIP() << "ImageMagick's convert is missing";
    const std::vector<std::string> paths = magick_files();
    ASSERT_EQ(paths.size(), std::size(magick_cases));
    for (size_t i = 0; i < paths.size(); ++i) {
        const MagickCase& c = magick_cases[i];
        const std::string& path = paths[i];
        Bytes b = read_bytes(path);
        ASSERT_EQ(b[28], c.bits) << c.name;
        ASSERT_EQ(b[30], c.compression) << c.name;
        expect_same_pixels(dir, path, c.name);
    }
    // 32 bits without bit fields: the same file with compression 0.
    Bytes b = read_bytes(dir / "t32.bmp");
    put32(b, 30, 0);
    expect_same_pixels(dir, save("t32plain.bmp", b), "t32plain");
    // Top-down: the 24-bit rows in the other order, the height negative.
    Bytes t = read_bytes(dir / "t24.bmp");
    const size_t offset = t[10] | t[11] << 8, row = ((24 * 13 + 31) / 32) * 4;
    Bytes flipped(t.begin(), t.begin() + long(offset));
    for (int y = 6; y >= 0; --y)
        flipped.insert(flipped.end(), t.begin() + long(offset + row * y),
                       t.begin() + long(offset + row * (y + 1)));
    put32(flipped, 22, uint32_t(-7));
    expect_same_pixels(dir, save("topdown.bmp", flipped), "topdown");
}

TEST_F(Bmp, ReaderRules)
{
    // 1 bit, 9 wide: 4 bytes a row; the ninth pixel is the second byte's top bit.
    BmpFile one;
    one.width = 9;
    one.bits = 1;
    one.palette = {0x000000, 0xFF8000};
    one.data = {0x00, 0x80, 0x00, 0x00};
    KVL_BMP_IMAGE img;
    ASSERT_EQ(Load_BMP_Image(&img, save("one.bmp", one.bytes()).c_str()), 1);
    EXPECT_EQ(BMP_Pixel(&img, 8, 0)[0], 0xFF);
    EXPECT_EQ(BMP_Pixel(&img, 8, 0)[1], 0x80);
    EXPECT_EQ(BMP_Pixel(&img, 7, 0)[0], 0x00);
    EXPECT_EQ(img.palette_count, 2);
    Free_BMP_Image(&img);

    // 16 bits without bit fields: five bits each, shifted by 3.
    BmpFile sixteen;
    sixteen.width = 2;
    sixteen.bits = 16;
    sixteen.data = {0xFF, 0x7F, 0x1F, 0x00};
    ASSERT_EQ(Load_BMP_Image(&img, save("16.bmp", sixteen.bytes()).c_str()), 1);
    const unsigned char* p = BMP_Pixel(&img, 0, 0);
    EXPECT_EQ(p[0] + p[1] + p[2], 3 * 248);
    EXPECT_EQ(p[3], 255);
    EXPECT_EQ(BMP_Pixel(&img, 1, 0)[2], 248); // blue only
    EXPECT_EQ(BMP_Pixel(&img, 1, 0)[0], 0);
    Free_BMP_Image(&img);

    // Bit fields: 5-bit masks widen 31 to 255 and 0 to 0, 16 to 135.
    BmpFile fields;
    fields.header = 108;
    fields.width = 3;
    fields.bits = 16;
    fields.compression = 3;
    fields.masks[0] = 0x7C00;
    fields.masks[1] = 0x03E0;
    fields.masks[2] = 0x001F;
    fields.data = {0x00, 0x7C, 0x00, 0x40, 0x1F, 0x00, 0, 0};
    ASSERT_EQ(Load_BMP_Image(&img, save("fields.bmp", fields.bytes()).c_str()), 1);
    EXPECT_EQ(BMP_Pixel(&img, 0, 0)[0], 255);
    EXPECT_EQ(BMP_Pixel(&img, 0, 0)[1], 0);
    EXPECT_EQ(BMP_Pixel(&img, 1, 0)[0], 135);
    EXPECT_EQ(BMP_Pixel(&img, 2, 0)[2], 255);
    Free_BMP_Image(&img);

    // Height -2: rows stored top first.
    BmpFile down;
    down.width = 1;
    down.height = -2;
    down.data = {1, 2, 3, 0, 4, 5, 6, 0};
    ASSERT_EQ(Load_BMP_Image(&img, save("down.bmp", down.bytes()).c_str()), 1);
    EXPECT_EQ(BMP_Pixel(&img, 0, 0)[2], 1);
    EXPECT_EQ(BMP_Pixel(&img, 0, 1)[2], 4);
    EXPECT_EQ(BMP_Height(&img), 2);
    Free_BMP_Image(&img);
    down.height = 2;
    ASSERT_EQ(Load_BMP_Image(&img, save("up.bmp", down.bytes()).c_str()), 1);
    EXPECT_EQ(BMP_Pixel(&img, 0, 0)[2], 4);
    Free_BMP_Image(&img);

    // Header fields for size queries.
    KVL_BMP_INFO info;
    ASSERT_EQ(Read_BMP_Info(&info, (dir / "down.bmp").c_str()), 1);
    EXPECT_EQ(BMP_Header_Height(info.info_header), -2);
    EXPECT_EQ(Read_BMP_Info(&info, (dir / "none.bmp").c_str()), 0);
    EXPECT_EQ(Load_BMP_Image(&img, nullptr), 0);
    EXPECT_EQ(BMP_Pixel(&img, 0, 0), nullptr);
}

TEST_F(Bmp, RunLengthCodes)
{
    BmpFile rle;
    rle.width = 4;
    rle.height = -3; // top row first, to read the cases in order
    rle.bits = 8;
    rle.compression = 1;
    rle.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    rle.data = {3, 1, 0, 0,          // row 0: three red, the rest entry 0
                0, 3, 2, 3, 2, 0,    // row 1: literal green, blue, green (padded)
                0, 2, 1, 0,          // delta: one pixel on, to row 1 column 0
                0, 1};               // end of picture: row 2 stays white
    KVL_BMP_IMAGE img;
    ASSERT_EQ(Load_BMP_Image(&img, save("rle.bmp", rle.bytes()).c_str()), 1);
    auto red = [&](int x, int y) { return BMP_Pixel(&img, x, y)[0]; };
    auto green = [&](int x, int y) { return BMP_Pixel(&img, x, y)[1]; };
    EXPECT_EQ(red(2, 0), 255);
    EXPECT_EQ(red(3, 0) + green(3, 0), 0);
    EXPECT_EQ(green(0, 1), 255);
    EXPECT_EQ(BMP_Pixel(&img, 1, 1)[2], 255);
    EXPECT_EQ(green(3, 1), 0); // the delta's pixel: entry 0
    EXPECT_EQ(red(0, 2) + green(0, 2), 510);
    Free_BMP_Image(&img);
}

// Files the reader refuses: nothing is loaded, nothing drawn.
TEST_F(Bmp, DamagedFilesAreRefused)
{
    BmpFile good;
    good.width = 4;
    good.height = 2;
    good.bits = 8;
    good.palette = {0x000000, 0xFFFFFF};
    good.data = {1, 1, 0, 1, 0, 0, 1, 1};
    struct Case {
        const char* what;
        Bytes bytes;
    };
    std::vector<Case> cases;
    auto variant = [&](const char* what, auto change) {
        BmpFile f = good;
        change(f);
        cases.push_back({what, f.bytes()});
    };
    variant("bits 2", [](BmpFile& f) { f.bits = 2; });
    variant("compression 2", [](BmpFile& f) { f.compression = 2; });
    variant("run-length 4 bits", [](BmpFile& f) { f.compression = 1, f.bits = 4; });
    variant("palette index", [](BmpFile& f) { f.data[2] = 7; f.palette.resize(2); });
    variant("too many pixels", [](BmpFile& f) { f.width = 1 << 14, f.height = (1 << 13) + 1; });
    variant("run past the image", [](BmpFile& f) { f.compression = 1, f.data = {9, 1}; });
    variant("delta past the image", [](BmpFile& f) { f.compression = 1, f.data = {0, 2, 1, 2}; });
    variant("literal past the image", [](BmpFile& f) {
        f.compression = 1, f.data = {0, 9, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
    });
    variant("bit fields of 8 bits", [](BmpFile& f) { f.compression = 3; });
    Bytes sig = good.bytes();
    sig[1] = 'A';
    cases.push_back({"signature", sig});
    Bytes small = good.bytes();
    put32(small, 14, 11);
    cases.push_back({"header below 12", small});
    Bytes past = good.bytes();
    put32(past, 14, 5000);
    cases.push_back({"header past the file", past});
    Bytes wide = good.bytes();
    put32(wide, 18, 0x80000000u);
    cases.push_back({"width of int's end", wide});

    RasterPtr r = white_raster(16, 4, 32);
    Bytes before(r->rows, r->rows + 5 * r->stride);
    for (const Case& c : cases) {
        std::string path = save("bad.bmp", c.bytes);
        KVL_BMP_IMAGE img;
        EXPECT_EQ(Load_BMP_Image(&img, path.c_str()), 0) << c.what;
        EXPECT_EQ(img.pixels, nullptr) << c.what;
        EXPECT_EQ(img.palette, nullptr) << c.what;
        EXPECT_EQ(Raster_Draw_BMP_File(0, 0, nullptr, path.c_str(), r.get()), 1);
        EXPECT_EQ(Bytes(r->rows, r->rows + 5 * r->stride), before) << c.what;
    }
}

TEST_F(Bmp, TruncatedFilesKeepTheirMissingRowsWhite)
{
    BmpFile f;
    f.width = 2;
    f.height = 3; // bottom row first
    f.data = {0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0};
    Bytes b = f.bytes();
    b.resize(b.size() - 8 - 3); // the top row and one pixel of the middle row
    KVL_BMP_IMAGE img;
    ASSERT_EQ(Load_BMP_Image(&img, save("short.bmp", b).c_str()), 1);
    EXPECT_EQ(BMP_Pixel(&img, 0, 2)[0], 0);
    EXPECT_EQ(BMP_Pixel(&img, 0, 1)[0], 0);
    EXPECT_EQ(BMP_Pixel(&img, 1, 1)[0], 255);
    EXPECT_EQ(BMP_Pixel(&img, 0, 0)[1], 255);
    Free_BMP_Image(&img);
}

// Every truncation and many bit flips of each ImageMagick file: the reader
// either refuses or gives a picture that draws inside the raster (run under
// AddressSanitizer too).
TEST_F(Bmp, TruncatedAndFlippedFixturesStayInside)
{
    if (!have_imagemagick())
        GTEST_SKIP() << "ImageMagick's convert is missing";
    const std::vector<std::string> paths = magick_files();
    ASSERT_EQ(paths.size(), std::size(magick_cases));
    unsigned seed = 12345;
    auto next = [&]() { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    for (size_t f = 0; f < paths.size(); ++f) {
        const MagickCase& c = magick_cases[f];
        const Bytes whole = read_bytes(paths[f]);
        std::vector<Bytes> variants;
        for (size_t n = 0; n < whole.size(); n += whole.size() > 200 ? 7 : 1)
            variants.emplace_back(whole.begin(), whole.begin() + long(n));
        for (int i = 0; i < 300; ++i) {
            Bytes b = whole;
            for (int k = 0; k < 1 + i % 4; ++k) {
                // Width and height stay: the largest sizes are refused in
                // their own test, and filling 2^27 pixels here only costs time.
                size_t at = next() % b.size();
                if (at < 18 || at >= 26)
                    b[at] ^= (unsigned char)(1u << (next() % 8));
            }
            variants.push_back(b);
        }
        for (int depth : {1, 24, 32}) {
            for (const Bytes& v : variants) {
                std::string bad = save("variant.bmp", v);
                RasterPtr r = white_raster(20, 9, depth);
                KVL_PICTURE_OPTIONS twice{KVL_PICTURE_SCALE, 2.0f};
                Raster_Draw_BMP_File(-3, 1, &twice, bad.c_str(), r.get());
                // The guard row is never written.
                for (int i = 0; i < r->stride; ++i)
                    ASSERT_EQ(r->rows[9 * r->stride + i], 0) << c.name;
            }
        }
    }
}

} // namespace
