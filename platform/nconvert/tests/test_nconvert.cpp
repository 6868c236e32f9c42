// nconvert as the picture view calls it: brightness and contrast after the
// resize, and the Floyd-Steinberg step to a 1-bit BMP whose header fields
// are read at their offsets; options it does not know are refused; -info
// as the picture-information tool calls it.
#include "plat/process.h"
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace test_nconvert {

const std::string NCONVERT = std::string(TROV_BIN_DIR) + "/nconvert";

uint32_t le(const std::string& s, size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + size_t(i)]);
    return v;
}

// A 24-bit BMP of w x h in one grey, or a left-to-right ramp.
std::string bmp24(int w, int h, int grey, bool ramp = false) {
    const int row = (w * 3 + 3) / 4 * 4;
    std::string s(54 + size_t(row) * size_t(h), '\0');
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) s[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    };
    put(0, 19778, 2);
    put(2, uint32_t(s.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, uint32_t(w), 4);
    put(22, uint32_t(h), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) s[54 + size_t(y * row + x * 3 + c)] = char(ramp ? x * 255 / (w - 1) : grey);
    return s;
}

int run(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {NCONVERT};
    argv.insert(argv.end(), args.begin(), args.end());
    PLAT_SPAWN_OPTS o;
    o.stop_pipe = false;
    PLAT_PROC p;
    if (plat_spawn(argv, &o, &p) != 0) return -100;
    int code = -1;
    if (plat_proc_wait_ms(&p, 30000, &code) != 1) plat_proc_terminate(&p);
    return code;
}

// The share of set (white) bits in a 1-bit BMP's picture.
double white_share(const std::string& b) {
    const uint32_t w = le(b, 18, 4), h = le(b, 22, 4), off = le(b, 10, 4);
    const uint32_t row = ((w + 7) / 8 + 3) / 4 * 4;
    long white = 0;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            if (static_cast<unsigned char>(b[off + y * row + x / 8]) & (0x80 >> (x % 8))) ++white;
    return double(white) / (w * h);
}

TEST(Nconvert, FloydToOneBitBmp) {
    TempDir dir("nconvert");
    const std::string in = dir / "in.bmp", out = dir / "out.bmp";
    trov_write_file(in, bmp24(30, 10, 0, true));
    ASSERT_EQ(run({"-quiet", "-out", "bmp", "-o", out, "-resize", "64", "20", "-brightness", "0", "-contrast", "0", in}), 0);
    ASSERT_EQ(run({"-quiet", "-out", "bmp", "-o", dir / "bin.bmp", "-binary", "floyd", out}), 0);
    const std::string b = trov_read_file(dir / "bin.bmp");
    ASSERT_GE(b.size(), 62u);
    EXPECT_EQ(b.substr(0, 2), "BM");
    EXPECT_EQ(le(b, 2, 4), b.size());
    EXPECT_EQ(le(b, 10, 4), 62u);    // data offset
    EXPECT_EQ(le(b, 14, 4), 40u);    // info header size
    EXPECT_EQ(le(b, 18, 4), 64u);    // width
    EXPECT_EQ(le(b, 22, 4), 20u);    // height, bottom-up
    EXPECT_EQ(le(b, 26, 2), 1u);     // planes
    EXPECT_EQ(le(b, 28, 2), 1u);     // bits per pixel
    EXPECT_EQ(le(b, 30, 4), 0u);     // uncompressed
    EXPECT_EQ(le(b, 46, 4), 2u);     // colours used
    EXPECT_EQ(le(b, 54, 4), 0u);     // entry 0 black
    EXPECT_EQ(le(b, 58, 4), 0xFFFFFFu); // entry 1 white
    EXPECT_EQ(b.size(), 62u + 8u * 20u);
    // A ramp dithers to about half white, dark at its left end.
    EXPECT_NEAR(white_share(b), 0.5, 0.08);
    EXPECT_EQ(static_cast<unsigned char>(b[62]) & 0x80, 0);
}

TEST(Nconvert, BrightnessAndContrastComeAfterTheResize) {
    TempDir dir("nconvert");
    const std::string in = dir / "in.bmp";
    trov_write_file(in, bmp24(8, 8, 100));
    struct Case {
        const char* brightness;
        const char* contrast;
        int below, above; // the resulting grey lies between
    };
    for (const Case& c : {Case{"0", "0", 99, 101}, Case{"50", "0", 220, 235}, Case{"-50", "0", 0, 1},
                          Case{"0", "50", 70, 75}, Case{"0", "-100", 126, 129}}) {
        const std::string out = dir / "o.bmp";
        ASSERT_EQ(run({"-quiet", "-out", "bmp", "-o", out, "-resize", "4", "4", "-brightness", c.brightness,
                       "-contrast", c.contrast, in}),
                  0)
            << c.brightness << " " << c.contrast;
        const std::string b = trov_read_file(out);
        ASSERT_EQ(le(b, 18, 4), 4u);
        const int grey = static_cast<unsigned char>(b[le(b, 10, 4)]);
        EXPECT_GE(grey, c.below) << c.brightness << " " << c.contrast;
        EXPECT_LE(grey, c.above) << c.brightness << " " << c.contrast;
    }
    // Darkened all the way, the dithered picture is black.
    ASSERT_EQ(run({"-quiet", "-out", "bmp", "-o", dir / "d.bmp", "-brightness", "-100", in}), 0);
    ASSERT_EQ(run({"-quiet", "-out", "bmp", "-o", dir / "e.bmp", "-binary", "floyd", dir / "d.bmp"}), 0);
    EXPECT_EQ(white_share(trov_read_file(dir / "e.bmp")), 0.0);
}

TEST(Nconvert, OtherOptionsAreRefused) {
    TempDir dir("nconvert");
    const std::string in = dir / "in.bmp", out = dir / "out.bmp";
    trov_write_file(in, bmp24(4, 4, 100));
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{"-binary", "ordered"}, {"-brightness", "101"}, {"-contrast", "x"}, {"-rotate", "90"}}) {
        std::vector<std::string> args = {"-quiet", "-out", "bmp", "-o", out};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(in);
        EXPECT_EQ(run(args), 2) << extra[0] << " " << extra[1];
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

// -info: the three lines from the header; a picture it cannot read gives
// a non-zero exit and no line on standard output.
TEST(Nconvert, InfoPrintsNameWidthAndHeight) {
    TempDir dir("nconvert");
    trov_write_file(dir / "Stahl Halle.bmp", bmp24(1200, 600, 90));
    trov_write_file(dir / "text.bmp", "kein Bild\n");
    struct Case {
        std::string picture;
        int code;
        std::string out;
    } cases[] = {
        {dir / "Stahl Halle.bmp", 0, "Name : Stahl Halle.bmp\nWidth : 1200\nHeight : 600\n"},
        {dir / "text.bmp", 3, ""},
        {dir / "fehlt.bmp", 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        const std::string out = dir / "out.txt";
        std::filesystem::remove(out);
        PLAT_SPAWN_OPTS o;
        o.stop_pipe = false;
        o.output_file = out.c_str();
        PLAT_PROC p;
        ASSERT_EQ(plat_spawn({NCONVERT, "-quiet", "-info", c.picture}, &o, &p), 0);
        int code = -1;
        if (plat_proc_wait_ms(&p, 30000, &code) != 1) plat_proc_terminate(&p);
        EXPECT_EQ(code, c.code);
        // Standard error goes to the same file: only the lines count.
        std::string got = trov_read_file(out);
        if (c.code != 0) got = got.find("Width") == std::string::npos ? "" : got;
        EXPECT_EQ(got, c.out);
    }
}

} // namespace test_nconvert
