/*
 * Checks the PNG writer and reader against real files in a temporary folder. One test writes a
 * padded picture, reads it back and compares pixels; another feeds the reader images assembled
 * byte by byte in memory, so its conversions do not depend on the writer; the last hands damaged
 * files and bad arguments to both. The hand-made images come from make_png, which strings chunks
 * together through chunk and put_be32. Pixels are 32-bit values of the form 0x00RRGGBB, and a
 * failed call is expected to return -1.
 */
#include "plat/clock.h"
#include "plat/png.h"
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

// Gives a test its own folder, so tests running at the same time can use the same file names
// without meeting.
class PngFiles : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        // A writable array, because mkdtemp puts the final name over the X's in place.
        char tmpl[] = "/tmp/trov-png-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        // With an error code remove_all reports a failure there instead of throwing out of the
        // clean-up.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// PNG files of the colour types our writer never makes, built by hand from
// their chunks so that the reader's conversions are checked against known
// values.
void put_be32(std::string& s, uint32_t v) {
    // Highest byte first, as PNG stores its numbers: 13 becomes 00 00 00 0D.
    for (int sh = 24; sh >= 0; sh -= 8) s += char((v >> sh) & 0xFF);
}

// Appends one chunk: length, type, data, CRC. The length counts the data alone, but the CRC covers
// type and data, which is why those two are joined first. An empty IEND thus has length 0 and a
// CRC over its four letters.
void chunk(std::string& png, const char* type, const std::string& data) {
    put_be32(png, uint32_t(data.size()));
    std::string body = std::string(type, 4) + data;
    png += body;
    put_be32(png, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// rows: unfiltered scanline bytes without the filter byte.
std::string make_png(uint32_t w, uint32_t h, int depth, int colour_type,
                     const std::vector<std::string>& rows, const std::string& palette = "") {
    // Width, height and rows are not checked against each other here; the huge picture further
    // down relies on that.
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    put_be32(ihdr, w);
    put_be32(ihdr, h);
    ihdr += char(depth);
    ihdr += char(colour_type);
    ihdr += std::string(3, '\0'); // deflate, adaptive filtering, no interlace
    chunk(png, "IHDR", ihdr);
    // The palette has to stand before the first IDAT chunk.
    if (!palette.empty()) chunk(png, "PLTE", palette);
    std::string raw;
    // The zero byte in front of a row is its filter type, meaning the bytes are stored unfiltered.
    for (const auto& r : rows) raw += '\0' + r;
    // compressBound gives the worst-case size; compress then sets len to the bytes really used,
    // and the resize cuts off the rest so that no padding gets into IDAT.
    uLongf len = compressBound(uLong(raw.size()));
    std::string z(len, '\0');
    compress(reinterpret_cast<Bytef*>(z.data()), &len, reinterpret_cast<const Bytef*>(raw.data()),
             uLong(raw.size()));
    z.resize(len);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", "");
    return png;
}

} // namespace

TEST_F(PngFiles, WriteReadRoundTrip) {
    // An odd size, a stride wider than the picture, and junk in the top byte
    // and in the padding that must not show.
    const int w = 7, h = 5, stride = 9;
    // Columns 7 and 8 of every row keep this filler; reading them as pixels would shift the rows
    // that follow.
    std::vector<uint32_t> buf(size_t(stride) * h, 0xDEADBEEFu);
    plat_srand15(99);
    // The shift by 17 carries the first number into bits 24 to 31, the byte that must be gone
    // after reading.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            buf[size_t(y) * stride + x] = (uint32_t(plat_rand15()) << 17) ^ uint32_t(plat_rand15());
    buf[0] = 0xFF000000u; // black with a set top byte
    buf[1] = 0x00FFFFFFu;
    const std::string file = dir + "/pic.png";
    ASSERT_EQ(plat_png_write(file.c_str(), buf.data(), w, h, stride), 0);
    EXPECT_EQ(trov_read_file(file).substr(0, 8), "\x89PNG\r\n\x1a\n");

    std::vector<uint32_t> back;
    int rw = 0, rh = 0;
    ASSERT_EQ(plat_png_read(file.c_str(), back, &rw, &rh), 0);
    ASSERT_EQ(rw, w);
    ASSERT_EQ(rh, h);
    // The result is packed without padding: 35 pixels, although the source buffer holds 45.
    ASSERT_EQ(back.size(), size_t(w * h));
    // The two buffers step differently: the start of row 1 is back[7] but buf[9].
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            EXPECT_EQ(back[size_t(y) * w + x], buf[size_t(y) * stride + x] & 0xFFFFFFu) << x << "," << y;

    // Writing again replaces the file; a system path with backslashes works.
    uint32_t one = 0x123456;
    // Names the same file as above, so reading it through the slash form shows where the backslash
    // path ended up.
    const std::string syspath = dir + "\\pic.png";
    ASSERT_EQ(plat_png_write(syspath.c_str(), &one, 1, 1, 1), 0);
    ASSERT_EQ(plat_png_read(file.c_str(), back, &rw, &rh), 0);
    EXPECT_EQ(rw, 1);
    EXPECT_EQ(rh, 1);
    // The vector still held 35 pixels, so this also shows that the reader replaces old contents
    // rather than adding to them.
    EXPECT_EQ(back, std::vector<uint32_t>{0x123456u});
}

TEST_F(PngFiles, ReadsEveryColourType) {
    // Samples below 8 bits are packed from the high bit down: 0xA5 is 10100101, giving white,
    // black, white, black, black, white, black, white, and 0x1B is 00 01 10 11, palette entries 0
    // to 3. The 16-bit samples repeat one byte, as 0x1212 does, so they scale to exactly 0x12.
    // Strings get an explicit length because a zero byte would otherwise end them.
    struct Case {
        const char* what;
        std::string png;
        std::vector<uint32_t> pixels;
    } cases[] = {
        {"grey 8", make_png(3, 1, 8, 0, {std::string("\x00\x80\xFF", 3)}),
         {0x000000, 0x808080, 0xFFFFFF}},
        {"grey 1", make_png(8, 1, 1, 0, {std::string("\xA5", 1)}),
         {0xFFFFFF, 0, 0xFFFFFF, 0, 0, 0xFFFFFF, 0, 0xFFFFFF}},
        {"palette 8", make_png(2, 2, 8, 3, {std::string("\x00\x01", 2), std::string("\x01\x00", 2)},
                               std::string("\x10\x20\x30\xA0\xB0\xC0", 6)),
         {0x102030, 0xA0B0C0, 0xA0B0C0, 0x102030}},
        // 16 bits are scaled to 8 as stored, without any gamma conversion.
        {"rgb 16", make_png(2, 1, 16, 2, {std::string("\x12\x12\x34\x34\xAB\xAB\xFF\xFF\x00\x00\x80\x80", 12)}),
         {0x1234AB, 0xFF0080}},
        {"grey 16", make_png(1, 1, 16, 0, {std::string("\x40\x40", 2)}), {0x404040}},
        {"palette 2", make_png(4, 1, 2, 3, {std::string("\x1B", 1)},
                               std::string("\x00\x00\x00\x11\x11\x11\x22\x22\x22\x33\x33\x33", 12)),
         {0x000000, 0x111111, 0x222222, 0x333333}},
        // Alpha is dropped, not blended: a transparent pixel keeps its colour.
        {"rgba 8", make_png(2, 1, 8, 6, {std::string("\x11\x22\x33\x00\x44\x55\x66\x80", 8)}),
         {0x112233, 0x445566}},
        {"grey+alpha 8", make_png(1, 1, 8, 4, {std::string("\x40\x00", 2)}), {0x404040}},
    };
    for (const auto& c : cases) {
        const std::string file = dir + "/in.png";
        trov_write_file(file, c.png);
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        ASSERT_EQ(plat_png_read(file.c_str(), px, &w, &h), 0) << c.what;
        EXPECT_EQ(size_t(w) * size_t(h), c.pixels.size()) << c.what;
        EXPECT_EQ(px, c.pixels) << c.what;
    }
}

TEST_F(PngFiles, BadInputIsRefused) {
    uint32_t px[4] = {1, 2, 3, 4};
    const std::string good = dir + "/good.png";
    ASSERT_EQ(plat_png_write(good.c_str(), px, 2, 2, 2), 0);
    // A valid file to cut short: half of it, or just the eight signature bytes.
    const std::string whole = trov_read_file(good);

    // Reading.
    std::string huge = make_png(100000, 100000, 8, 2, {std::string(3, '\0')});
    // The huge picture has a well-formed header but only three bytes of pixel data. At four bytes
    // a pixel, 100000 x 100000 would need 40 GB, so the reader has to give up rather than deliver
    // it.
    struct Case {
        const char* what;
        std::string bytes; // empty: no file at all
    } cases[] = {
        {"missing", ""},
        {"not a png", "GIF89a this is something else"},
        {"truncated", whole.substr(0, whole.size() / 2)},
        {"header only", whole.substr(0, 8)},
        {"huge", huge},
    };
    for (const auto& c : cases) {
        const std::string file = dir + "/bad.png";
        // Clears what the previous case left; without this the "missing" case would depend on its
        // place in the table.
        unlink(file.c_str());
        if (!c.bytes.empty()) trov_write_file(file, c.bytes);
        std::vector<uint32_t> out = {42};
        int w = -1, h = -1;
        EXPECT_EQ(plat_png_read(file.c_str(), out, &w, &h), -1) << c.what;
    }
    std::vector<uint32_t> out;
    EXPECT_EQ(plat_png_read(nullptr, out, nullptr, nullptr), -1);

    // Writing.
    const std::string file = dir + "/out.png";
    // Each call spoils one argument of an otherwise valid one: width, height, a stride below the
    // width, pixels, then a null and an empty name.
    EXPECT_EQ(plat_png_write(file.c_str(), px, 0, 2, 2), -1);
    EXPECT_EQ(plat_png_write(file.c_str(), px, 2, 0, 2), -1);
    EXPECT_EQ(plat_png_write(file.c_str(), px, 2, 2, 1), -1);
    EXPECT_EQ(plat_png_write(file.c_str(), nullptr, 2, 2, 2), -1);
    EXPECT_EQ(plat_png_write(nullptr, px, 2, 2, 2), -1);
    EXPECT_EQ(plat_png_write("", px, 2, 2, 2), -1);
    // The refused calls must not leave even an empty file behind.
    EXPECT_NE(access(file.c_str(), F_OK), 0);
    // Here the arguments are fine and only the folder is missing, so the failure comes from the
    // file system.
    const std::string nowhere = dir + "/no/such/folder/x.png";
    EXPECT_EQ(plat_png_write(nowhere.c_str(), px, 2, 2, 2), -1);
}
