// Metafile pictures of raster blocks: cropping a block to the page rows,
// the picture of a raster read back, and hexadecimal lines.
#include "kvloutput/geometry.h"
#include "kvloutput/metafile.h"
#include "kvlraster/block.h"
#include "kvlraster/raster.h"

#include "plat/display.h"
#include "plat/metafile.h"
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Checks three parts of the output code against values the tests work out themselves: hexadecimal
// lines, the cropping of a block, and metafile pictures. Raster owns a page raster, and ink sets
// its dots before it is cropped or drawn. A picture goes from a recording context through
// Close_Metafile to bytes, which the platform's reader turns back into pixels or which are
// compared with a second recording. The picture fixture sets 300 dots per inch first, because
// sizes go in as inches and the expected extents are dots.
struct RasterFree {
    void operator()(KVL_RASTER* r) const { Raster_Free(r); }
};
using Raster = std::unique_ptr<KVL_RASTER, RasterFree>;

// The highest bit of a byte is its leftmost dot: x = 9 sets 0x40 in byte 1 of the row. Nothing is
// range checked, so x and y must lie inside a 1-bit raster.
void ink(KVL_RASTER* r, int x, int y) { r->origin[(long long)y * r->stride + x / 8] |= uint8_t(0x80 >> (x % 8)); }

// ---- Hexadecimal lines ------------------------------------------------------------

std::string hex_of(int n) {
    std::string s;
    static const char d[] = "0123456789abcdef";
    for (int i = 0; i < n; ++i) {
        // Has to stay the same formula as the byte vector in the test below. Byte 0 is 171, hence
        // "ab"; byte 3 is 282, which wraps to 26 and gives "1a".
        const unsigned char b = (unsigned char)(i * 37 + 171);
        s += d[b >> 4];
        s += d[b & 15];
        // At n = 64 both conditions hold for i = 63, yet only one newline is added, so a full last
        // line is not followed by an empty one.
        if (i % 64 == 63 || i == n - 1) s += '\n';
    }
    return s;
}

// The string and the stream form must give the same text for each count. A count of zero or below
// writes nothing and still reports success on the stream.
TEST(HexLines, SixtyFourBytesALine) {
    std::vector<unsigned char> bytes(200);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = (unsigned char)(i * 37 + 171);
    struct Case {
        long count;
        std::string want;
    } cases[] = {
        {0, ""},
        {-5, ""},
        {1, "ab\n"},
        {64, hex_of(64)},
        {65, hex_of(65)},
        {128, hex_of(128)},
        {200, hex_of(200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        std::string s;
        Write_Hex_Lines(s, bytes.data(), c.count);
        EXPECT_EQ(s, c.want);
        TempDir dir("hex");
        // Opened for update so that the same stream can be rewound and read back after the write.
        FILE* f = std::fopen((dir / "h.txt").c_str(), "w+");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(Write_Hex_Lines(f, bytes.data(), c.count), 1);
        std::fflush(f);
        std::rewind(f);
        // Ten bytes more than expected are asked for, so that surplus output shows as a difference
        // instead of being cut off by the read.
        std::string back(c.want.size() + 10, '\0');
        back.resize(std::fread(back.data(), 1, back.size(), f));
        std::fclose(f);
        EXPECT_EQ(back, c.want);
    }
    // The edge cases in lines: 64 bytes one line of 128 digits, 65 two.
    std::string s;
    Write_Hex_Lines(s, bytes.data(), 64);
    EXPECT_EQ(s.size(), 129u);
    EXPECT_EQ(s.find('\n'), 128u);
    s.clear();
    Write_Hex_Lines(s, bytes.data(), 65);
    // 65 bytes make 130 digits and two newlines, one after the full line and one after the short
    // one.
    EXPECT_EQ(s.size(), 132u);
    EXPECT_EQ(s.substr(128), "\n" + s.substr(129, 2) + "\n");
}

// On Linux /dev/full opens normally, but each write to it fails for lack of space.
TEST(HexLines, AFullDiskIsReported) {
    FILE* f = std::fopen("/dev/full", "w");
    if (!f) GTEST_SKIP() << "no /dev/full";
    // Without a buffer the error comes up inside Write_Hex_Lines. The 202 characters would
    // otherwise fit into the stdio buffer and the failure would only appear at fclose.
    std::setvbuf(f, nullptr, _IONBF, 0);
    std::vector<unsigned char> bytes(100, 7);
    EXPECT_EQ(Write_Hex_Lines(f, bytes.data(), 100), 0);
    std::fclose(f);
}

// ---- Cropping ------------------------------------------------------------------------

struct CropCase {
    const char* what;
    // The block's top row on the page and the page rows to keep. last_row is inclusive: a block at
    // 100 cut at 105 keeps 6 rows.
    int flags, y, first_row, last_row;
    int want_x, want_y, want_height, want_width;
    int origin_rows, origin_bytes; // where the pixel pointer moved
};

TEST(CropBlockRaster, RowsOfThePageAndBlankMargins) {
    // 28 x 10 pixels; ink in rows 3..6 within byte columns 1 and 2 (pixels
    // 9 and 20), nothing in byte column 0 and 3 (pixels 24..27).
    Raster r(Raster_Create_Page(28, 10));
    ASSERT_TRUE(r);
    ink(r.get(), 9, 3);
    ink(r.get(), 20, 6);
    ink(r.get(), 12, 4);
    // Trimming moves the left edge in whole bytes: ink in byte columns 1 and 2 turns x = 40 into
    // 48 and leaves 16 dots. When the page cut starts at 105, only the dot at (20, 6) remains, so
    // x is 56, y is 106 and the size 8 by 1. A block wholly above the first row gets the height 10
    // - 20 = -10, while its pixel pointer moves by no more than its 10 rows.
    const CropCase cases[] = {
        {"whole block on the page", 0, 100, 0, 1000, 40, 100, 10, 28, 0, 0},
        {"rows above the first page row skipped", 0, 100, 104, 1000, 40, 104, 6, 28, 4, 0},
        {"rows below the last page row cut", 0, 100, 0, 105, 40, 100, 6, 28, 0, 0},
        {"both ends", 0, 100, 102, 107, 40, 102, 6, 28, 2, 0},
        {"block entirely above the first row", 0, 100, 120, 1000, 40, 120, -10, 28, 10, 0},
        {"trimmed to the ink", KVL_CROP_TRIM, 100, 0, 1000, 48, 103, 4, 16, 3, 1},
        {"trimmed after the page cut", KVL_CROP_TRIM, 100, 105, 1000, 56, 106, 1, 8, 6, 2},
        {"cut above the ink: nothing left", KVL_CROP_TRIM, 100, 0, 102, 40, 103, 0, 28, 3, 0},
        {"entirely above: nothing trimmed", KVL_CROP_TRIM, 100, 120, 1000, 40, 120, -10, 28, 10, 0},
    };
    for (const CropCase& c : cases) {
        SCOPED_TRACE(c.what);
        KVL_RASTER out;
        int x = -1, y = -1;
        ASSERT_EQ(Crop_Block_Raster(&out, r.get(), c.flags, 40, c.y, c.first_row, c.last_row, &x, &y), &out);
        EXPECT_EQ(x, c.want_x);
        EXPECT_EQ(y, c.want_y);
        EXPECT_EQ(out.height, c.want_height);
        EXPECT_EQ(out.width, c.want_width);
        // The crop is a view into the pixels of r and copies none, so r has to outlive out.
        EXPECT_EQ(out.origin, r->origin + (long long)c.origin_rows * r->stride + c.origin_bytes);
        EXPECT_EQ(out.rows, nullptr);
        EXPECT_EQ(out.leading, 0);
        EXPECT_EQ(out.trailing, 0);
        // Rows are still stepped by the full stride of r, even where the trimmed width is smaller.
        EXPECT_EQ(out.stride, r->stride);
    }
}

TEST(CropBlockRaster, BlankRastersTrimToNothing) {
    Raster r(Raster_Create_Page(40, 12));
    ASSERT_TRUE(r);
    KVL_RASTER out;
    int x = 0, y = 0;
    Crop_Block_Raster(&out, r.get(), KVL_CROP_TRIM, 8, 50, 0, 1000, &x, &y);
    EXPECT_EQ(out.height, 0);
    // A right margin only counts when its last byte column is blank: ink in
    // the last (partial) column keeps the width.
    Raster p(Raster_Create_Page(21, 2));
    // Dot 20 lies in byte column 2, which holds only dots 16 to 20 of this raster. The width must
    // therefore stay 21 and be neither rounded to 24 nor cut to 16.
    ink(p.get(), 20, 1);
    // Ink in byte column 0 keeps the left margin, so x stays 0.
    ink(p.get(), 3, 0);
    Crop_Block_Raster(&out, p.get(), KVL_CROP_TRIM, 0, 0, 0, 1000, &x, &y);
    EXPECT_EQ(out.width, 21);
    EXPECT_EQ(out.height, 2);
    EXPECT_EQ(x, 0);
}

// ---- Pictures -----------------------------------------------------------------------

class MetafilePictures : public ::testing::Test {
protected:
    // The tests below depend on this value: half an inch becomes 150 dots and 301.0 / 300 inch
    // becomes 301.
    void SetUp() override { Set_Device_Resolution(300, 300); }
};

TEST_F(MetafilePictures, ARasterReadsBackDotForDot) {
    // 301 dots: an inch and a dot, whose extent must not lose the dot.
    Raster r(Raster_Create_Page(301, 37));
    ASSERT_TRUE(r);
    // The pattern blackens 4 of every 11 dots in a row and shifts from row to row, so mirrored,
    // swapped or displaced rows do not match.
    for (int y = 0; y < 37; ++y)
        for (int x = 0; x < 301; ++x)
            if ((x * 7 + y * 3) % 11 < 4) ink(r.get(), x, y);
    for (int kind : {KVL_METAFILE_EMF, KVL_METAFILE_WMF}) {
        SCOPED_TRACE(kind);
        PLAT_DC* dc = Create_Metafile_DC(nullptr, kind, 301.0 / 300, 37.0 / 300);
        ASSERT_NE(dc, nullptr);
        Raster_To_DC(dc, r.get());
        unsigned char* bytes = nullptr;
        long size = 0;
        // Hands out a separate copy of the bytes besides the metafile. The copy is released with
        // free, the metafile with Delete_Metafile.
        PLAT_METAFILE* mf = Close_Metafile(kind, dc, &bytes, &size);
        ASSERT_NE(mf, nullptr);
        ASSERT_NE(bytes, nullptr);
        ASSERT_EQ(size, long(mf->bytes.size()));
        EXPECT_EQ(std::memcmp(bytes, mf->bytes.data(), size_t(size)), 0);
        PLAT_METAFILE_INFO info;
        std::string why;
        ASSERT_EQ(plat_metafile_read(bytes, size_t(size), &info, &why), 0) << why;
        std::free(bytes);
        EXPECT_EQ(info.kind, kind);
        EXPECT_EQ(info.map_mode, 8);
        EXPECT_EQ(info.window_ext[0], 301);
        EXPECT_EQ(info.window_ext[1], 37);
        if (kind == KVL_METAFILE_EMF) {
            EXPECT_EQ(info.frame[2], 2548); // 301 / 300 inch in 1/100 mm
            // 37 / 300 inch is 313.27 hundredths of a millimetre, of which the whole part is kept.
            EXPECT_EQ(info.frame[3], 313);
            EXPECT_EQ(info.viewport_ext[0], 96);
            EXPECT_EQ(info.viewport_ext[1], 11);
            // The length is given because the text contains zero characters; without it the string
            // would end after "trov".
            EXPECT_EQ(info.description, std::u16string(u"trov\0..\0\0", 9));
        }
        ASSERT_EQ(info.bitmaps.size(), 1u);
        const PLAT_METAFILE_BITMAP& bm = info.bitmaps[0];
        EXPECT_EQ(bm.dest_x, 0);
        EXPECT_EQ(bm.dest_y, 0);
        ASSERT_EQ(bm.width, 301);
        ASSERT_EQ(bm.height, 37);
        // Wrong dots are counted, so that a broken picture gives one failure instead of up to
        // 11137.
        int wrong = 0;
        for (int y = 0; y < 37; ++y)
            for (int x = 0; x < 301; ++x) {
                const bool black = r->origin[y * r->stride + x / 8] & (0x80 >> (x % 8));
                // A set bit in the raster is black, 0 in the pixels read back, and a clear bit is
                // white.
                wrong += bm.pixels[size_t(y) * 301 + x] != (black ? 0u : 0xFFFFFFu);
            }
        EXPECT_EQ(wrong, 0);
        Delete_Metafile(kind, mf);
    }
}

// Records one raster with the given drawing function, so that two ways of drawing can be compared
// byte by byte. The size in inches assumes the 300 dots of the fixture. A failure at either end
// gives an empty vector.
std::vector<uint8_t> picture_bytes(int kind, KVL_RASTER* r, void (*draw)(PLAT_DC*, KVL_RASTER*)) {
    PLAT_DC* dc = Create_Metafile_DC(nullptr, kind, r->width / 300.0, r->height / 300.0);
    if (!dc) return {};
    draw(dc, r);
    PLAT_METAFILE* mf = Close_Metafile(kind, dc, nullptr, nullptr);
    if (!mf) return {};
    // Copied before the metafile is deleted, since the bytes belong to it.
    std::vector<uint8_t> b(mf->bytes);
    Delete_Metafile(kind, mf);
    return b;
}

TEST_F(MetafilePictures, RastersGoStraightIntoTheRecordingAsRasterToDCDrawsThem) {
    // 1 bit with ink, and colour rasters of 24 and 32 bits (some black and
    // white only, which stay 1-bit pictures), widths no multiple of 8.
    struct Case {
        int depth, width, height;
        // True gives each channel its own value, x * 5 + y * 11 + k, so dot (1, 0) holds 5, 6, 7.
        // False leaves only 0 and 255 in the dot pattern.
        bool grey;
    } cases[] = {{1, 301, 37, false}, {1, 8, 4, false}, {24, 45, 13, true}, {32, 45, 13, true}, {24, 29, 7, false}};
    for (const Case& c : cases)
        for (int kind : {KVL_METAFILE_EMF, KVL_METAFILE_WMF}) {
            SCOPED_TRACE(std::to_string(c.depth) + " bits, " + std::to_string(c.width) + " wide, kind " +
                         std::to_string(kind));
            Raster r(Raster_Create_Page(c.width, c.height));
            ASSERT_TRUE(r);
            if (c.depth != 1) {
                // The depth is changed before any dot is written, and the loop below reads origin
                // and stride afterwards.
                ASSERT_TRUE(Raster_Set_Depth(r.get(), c.depth));
            }
            const int bpp = c.depth / 8;
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) {
                    const bool dark = (x * 7 + y * 3) % 11 < 4;
                    if (c.depth == 1) {
                        if (dark) ink(r.get(), x, y);
                        continue;
                    }
                    unsigned char* p = r->origin + (long long)y * r->stride + x * bpp;
                    // Three channels are written at either colour depth; the fourth byte of a
                    // 32-bit pixel is left as it was.
                    for (int k = 0; k < 3; ++k) p[k] = c.grey ? uint8_t(x * 5 + y * 11 + k) : dark ? 0 : 255;
                }
            const std::vector<uint8_t> want = picture_bytes(kind, r.get(), Raster_To_DC);
            // Guards the comparison: two failed recordings would both be empty and count as equal.
            ASSERT_FALSE(want.empty());
            EXPECT_EQ(picture_bytes(kind, r.get(), Raster_To_Metafile), want);
        }
}

TEST_F(MetafilePictures, RastersOnOtherContextsGoThroughRasterToDC) {
    Raster r(Raster_Create_Page(20, 3));
    ASSERT_TRUE(r);
    ink(r.get(), 2, 1);
    // The start colour is neither black nor white, so a dot that was never drawn fails the checks
    // below.
    std::vector<uint32_t> a(60, 0x123456), b(60, 0x123456);
    PLAT_SURFACE sa{}, sb{};
    sa.pixels = a.data(), sb.pixels = b.data();
    sa.width = sb.width = sa.stride = sb.stride = 20;
    sa.height = sb.height = 3;
    PLAT_DC* da = plat_dc_create_surface(&sa);
    PLAT_DC* db = plat_dc_create_surface(&sb);
    Raster_To_DC(da, r.get());
    Raster_To_Metafile(db, r.get());
    EXPECT_EQ(b, a);
    // Row 1, column 2 on a surface whose stride is 20 pixels, the dot inked above.
    EXPECT_EQ(b[20 + 2], 0u);
    EXPECT_EQ(b[0], 0xFFFFFFu);
    plat_dc_destroy(da);
    plat_dc_destroy(db);
    Raster_To_Metafile(nullptr, r.get()); // nothing to draw on: nothing happens
}

TEST_F(MetafilePictures, OtherKindsDoNothing) {
    EXPECT_EQ(Create_Metafile_DC(nullptr, 1, 1, 1), nullptr);
    EXPECT_EQ(Create_Metafile_DC(nullptr, 4, 1, 1), nullptr);
    PLAT_DC* dc = Create_Metafile_DC(nullptr, KVL_METAFILE_EMF, 0.1, 0.1);
    ASSERT_NE(dc, nullptr);
    // A value no picture can have, which shows that the refused close leaves the size alone.
    long size = -1;
    // The mismatched kind must leave the context open, because it is closed properly just below.
    EXPECT_EQ(Close_Metafile(1, dc, nullptr, &size), nullptr);
    EXPECT_EQ(size, -1);
    // The size alone, without a copy of the bytes.
    PLAT_METAFILE* mf = Close_Metafile(KVL_METAFILE_EMF, dc, nullptr, &size);
    ASSERT_NE(mf, nullptr);
    EXPECT_EQ(size, long(mf->bytes.size()));
    Delete_Metafile(KVL_METAFILE_EMF, mf);
}

TEST_F(MetafilePictures, AFileThatCannotBeMadeGivesNoContext) {
    TempDir dir("mf");
    // The folder "fehlt" is not created, so the file cannot be opened and no context comes back.
    EXPECT_EQ(Create_Metafile_DC((dir / "fehlt/bild.emf").c_str(), KVL_METAFILE_EMF, 1, 1), nullptr);
    PLAT_DC* dc = Create_Metafile_DC((dir / "bild.wmf").c_str(), KVL_METAFILE_WMF, 0.5, 0.5);
    ASSERT_NE(dc, nullptr);
    PLAT_METAFILE* mf = Close_Metafile(KVL_METAFILE_WMF, dc, nullptr, nullptr);
    ASSERT_NE(mf, nullptr);
    PLAT_METAFILE_INFO info;
    // Reads the picture from disk and not from memory, after closing has completed the file.
    ASSERT_EQ(plat_metafile_read_file((dir / "bild.wmf").c_str(), &info), 0);
    EXPECT_EQ(info.window_ext[0], 150);
    Delete_Metafile(KVL_METAFILE_WMF, mf);
}

} // namespace
