// The picture for the print list: the bitmap read back, the OCM codes as
// the Part's rows, the block with its numbers, the list written once with
// its head, and the numbered picture files.
#include "printpic.h"

#include "kvlraster/picture.h"
#include "kvlraster/raster.h"
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace test_printpic {

// The OCM text of a raster.
std::string ocm_text(const PICTURE_RASTER& r) {
    char* buf = nullptr;
    size_t len = 0;
    // open_memstream allocates and grows the buffer itself. buf and len hold the final text only
    // once the stream is flushed or closed, so the fclose must come before the copy, and the
    // buffer is the caller's to free.
    FILE* f = open_memstream(&buf, &len);
    Write_OCM(f, r);
    std::fclose(f);
    std::string s(buf, len);
    std::free(buf);
    return s;
}

// Splits at any white space, so the line breaks in the text make no difference, and reads each
// word as hexadecimal: "5e" gives 94. A word that is no number makes std::stoi throw, which fails
// the test.
std::vector<int> values(const std::string& text) {
    std::vector<int> v;
    std::istringstream in(text);
    std::string w;
    while (in >> w) v.push_back(std::stoi(w, nullptr, 16));
    return v;
}

// A raster from rows of bytes (each bit one pixel, 1 = set).
PICTURE_RASTER from_bytes(const std::vector<std::vector<unsigned char>>& rows, int width) {
    PICTURE_RASTER r;
    r.width = width, r.height = int(rows.size()), r.colors = 2;
    // One byte per pixel, all clear at first, so a row with too few bytes simply stays clear at
    // its right end. The highest bit is the leftmost pixel: 0x12 sets x = 3 and x = 6.
    r.pixels.assign(size_t(width) * rows.size(), 0);
    for (size_t y = 0; y < rows.size(); ++y)
        for (int x = 0; x < width; ++x)
            if (size_t(x / 8) < rows[y].size() && (rows[y][size_t(x / 8)] & (0x80 >> (x % 8))))
                r.pixels[y * size_t(width) + size_t(x)] = 1;
    return r;
}

TEST(BildraumOcm, CodesOfThePartsRows) {
    // 70 zero bytes and 0x81.
    std::vector<unsigned char> row(71, 0);
    // A run code holds at most 63 bytes, so the 70 zero bytes become 0x80 + 63 and 0x80 + 7. 0x41
    // is 0x40 + 1, one byte that follows as it is; 0 ends the row and 0xFFFF the picture.
    row[70] = 0x81;
    EXPECT_EQ(values(ocm_text(from_bytes({row}, 71 * 8))),
              (std::vector<int>{0xBF, 0x87, 0x41, 0x81, 0, 0xFFFF}));
    // Only 0xFF bytes: runs of 0xC0 + n.
    EXPECT_EQ(values(ocm_text(from_bytes({std::vector<unsigned char>(70, 0xFF)}, 70 * 8))),
              (std::vector<int>{0xC0 + 63, 0xC0 + 7, 0, 0xFFFF}));
    // 64 empty rows before a row: 0x3F 0x01; empty rows at the bottom are
    // not written; trailing zero bytes are dropped.
    std::vector<std::vector<unsigned char>> rows(64, std::vector<unsigned char>(2, 0));
    rows.push_back({0x12, 0x00});
    rows.push_back({0, 0});
    // 0x3F + 0x01 is 63 + 1 = 64 skipped rows. Of the row 0x12 0x00 only the first byte remains,
    // hence the count 0x41.
    EXPECT_EQ(values(ocm_text(from_bytes(rows, 16))), (std::vector<int>{0x3F, 0x01, 0x41, 0x12, 0, 0xFFFF}));
    // Twenty values a line.
    const std::string t = ocm_text(from_bytes({std::vector<unsigned char>(30, 0x5A)}, 240));
    // 0x40 + 30 = 0x5e, the count before the thirty plain bytes. It is itself one of the twenty
    // values, so 19 bytes follow it and the line break stands at 20 * 3 = 60.
    EXPECT_EQ(t.substr(0, 4), " 5e ");
    EXPECT_EQ(t.find('\n'), std::string(" 5e").size() + 19 * std::string(" 5a").size());
    // More than two colours: nothing.
    PICTURE_RASTER colourful = from_bytes({{0xFF}}, 8);
    colourful.colors = 256;
    EXPECT_EQ(ocm_text(colourful), "");
}

// A 1-bit BMP with the header fields at their offsets; rows bottom-up
// unless top_down.
std::string bmp(int w, int h, const std::vector<std::vector<unsigned char>>& rows_top_first, bool top_down = false,
                int bits = 1, int compression = 0) {
    // Bytes per row, rounded up to a multiple of four as BMP requires: 10 pixels of 1 bit need 2
    // bytes and take 4.
    const int row = ((w * bits + 7) / 8 + 3) / 4 * 4;
    // The pixels start at 62: 14 bytes of file header, 40 of info header and two palette entries
    // of 4 bytes. The field at offset 10 repeats this number.
    std::string s(62 + size_t(row) * size_t(h), '\0');
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) s[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    };
    // 19778 is 0x4D42; put stores the low byte first, which gives the letters "BM".
    put(0, 19778, 2);
    put(2, uint32_t(s.size()), 4);
    put(10, 62, 4);
    put(14, 40, 4);
    put(18, uint32_t(w), 4);
    // A negative height marks rows stored from the top; the cast keeps its two's complement bits.
    put(22, uint32_t(top_down ? -h : h), 4);
    put(26, 1, 2);
    put(28, uint32_t(bits), 2);
    put(30, uint32_t(compression), 4);
    put(54, 0x000000, 4);
    put(58, 0xFFFFFF, 4);
    for (int y = 0; y < h; ++y) {
        const int stored = top_down ? y : h - 1 - y;
        for (size_t i = 0; i < rows_top_first[size_t(y)].size(); ++i)
            s[62 + size_t(stored) * size_t(row) + i] = char(rows_top_first[size_t(y)][i]);
    }
    return s;
}

TEST(BildraumOcm, ReadBitmapAcceptsOnlyWhatTheDitheringMakes) {
    TempDir dir("bildraum-bmp");
    const std::string p = dir / "b.bmp";
    // Bit 0 (palette entry 0, black) is a set raster pixel.
    for (bool top_down : {false, true}) {
        // Clear bits are black: 0x7F clears only pixel 0 of the upper row, 0x3F clears pixels 8
        // and 9 of the lower one. The raster has no row padding, so the lower row starts at index
        // 10.
        trov_write_file(p, bmp(10, 2, {{0x7F, 0xFF}, {0xFF, 0x3F}}, top_down));
        PICTURE_RASTER r;
        ASSERT_EQ(Read_Bitmap(p.c_str(), r, nullptr), 1);
        EXPECT_EQ(r.width, 10);
        EXPECT_EQ(r.height, 2);
        EXPECT_EQ(r.pixels[0], 1) << top_down;
        EXPECT_EQ(r.pixels[1], 0);
        EXPECT_EQ(r.pixels[10 + 8], 1) << top_down;
        EXPECT_EQ(r.pixels[10 + 7], 0);
    }
    struct Case {
        std::string bytes;
        const char* line;
    };
    // Each entry breaks one condition: the signature, the compression, the bits per pixel, the
    // width, and the length. The last file would have 62 + 4 * 4 = 78 bytes and is cut to 70, so
    // half its pixel rows are gone.
    const Case bad[] = {
        {"GIF89a", "ist keine Bitmap-Datei!"},
        {bmp(8, 1, {{0}}, false, 1, 1), "Komprimierte Bitmaps"},
        {bmp(8, 1, {{0}}, false, 8), "Bitmap der Konvertierung!"},
        {bmp(3000, 1, {{0}}), "Bitmap der Konvertierung!"},
        {bmp(8, 4, {{0}, {0}, {0}, {0}}).substr(0, 70), "ist keine Bitmap-Datei!"},
    };
    for (const Case& c : bad) {
        trov_write_file(p, c.bytes);
        PICTURE_RASTER r;
        std::vector<std::string> msg;
        EXPECT_EQ(Read_Bitmap(p.c_str(), r, &msg), 0) << c.line;
        // Must stop the test here when lines are missing, since the next checks index msg
        // directly.
        ASSERT_GE(msg.size(), 3u);
        EXPECT_EQ(msg[0], "Fehler");
        EXPECT_EQ(msg[1], p);
        bool found = false;
        for (const std::string& l : msg) found |= l.find(c.line) != std::string::npos;
        EXPECT_TRUE(found) << c.line;
        EXPECT_EQ(r.width * r.height, 0);
    }
    std::vector<std::string> msg;
    PICTURE_RASTER r;
    EXPECT_EQ(Read_Bitmap((dir / "fehlt.bmp").c_str(), r, &msg), 0);
    // The literal is split because a hex escape takes in every hex digit after it; unsplit, the
    // two letters f would become part of \x94.
    EXPECT_EQ(msg.back(), "kann nicht ge\x94" "ffnet werden!");
}

TEST(BildraumOcm, HeadingLinesFromATable) {
    // Trailing blanks go but leading ones stay, lines left empty are dropped, and 60 characters
    // are cut to 48.
    EXPECT_EQ(Heading_Lines({"Halle  ", "   ", "", " Ansicht Nord", std::string(60, 'x')}),
              (std::vector<std::string>{"Halle", " Ansicht Nord", std::string(48, 'x')}));
    EXPECT_TRUE(Heading_Lines({"  ", ""}).empty());
}

TEST(BildraumOcm, BlockNumbersAndArguments) {
    PICTURE_HEADINGS h;
    // The block writes the groups in threes, first the three line counts and then their lines.
    // Group 0 thus gives "1 0 0" and group 4, the middle of the second three, "0 2 0".
    h.group[0] = {"Halle"};
    h.group[4] = {"Ansicht", "Nord"};
    char* buf = nullptr;
    size_t len = 0;
    FILE* f = open_memstream(&buf, &len);
    Write_Picture_Block(f, h, 2.0, from_bytes({{0xFF}}, 8));
    std::fclose(f);
    const std::string s(buf, len);
    std::free(buf);
    // The ratio 2.0 enters twice: 2.0 * 500000 = 1000000 and 17 * 2.0 = 34.
    EXPECT_EQ(s, "#SETFLAGS\n 7\n#SHOWGRAFIC\n 1 0 0\n Halle\n 0 2 0\n Ansicht\n Nord\n 1000000\n"
                 " 0.000000 17.000000 34.000000 0.000000\n27 0.0 0.0 !!INLINE_OCM!! c1 0\n ffff\n0\n");
    // The height is 2000 * 2.0 = 4000, and brightness and contrast are cut towards zero, -12.7 to
    // -12. This step reads tmp1 and writes tmp2, while the dithering goes back from tmp2 to tmp1,
    // so it has to run second.
    const std::vector<std::string> a = Resize_Arguments("ABCD", 2.0, -12.7, 40.2);
    EXPECT_EQ(a, (std::vector<std::string>{"-quiet", "-out", "bmp", "-o", "ABCDtmp2.bmp", "-resize", "2000", "4000",
                                           "-brightness", "-12", "-contrast", "40", "ABCDtmp1.bmp"}));
    EXPECT_EQ(Dither_Arguments("ABCD"), (std::vector<std::string>{"-quiet", "-out", "bmp", "-o", "ABCDtmp1.bmp",
                                                                  "-binary", "floyd", "ABCDtmp2.bmp"}));
}

// The raster engine's reader of inline pictures gives back the raster.
TEST(BildraumOcm, EngineDecodesTheBlock) {
    // 37 pixels end inside the fifth byte, which tests a partly used last byte. Row 4 is fully set
    // and gives a run, the other rows mixed bytes.
    PICTURE_RASTER pic;
    pic.width = 37, pic.height = 9, pic.colors = 2;
    pic.pixels.resize(37 * 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 37; ++x) pic.pixels[size_t(y * 37 + x)] = (x * 7 + y * 3) % 5 == 0 || y == 4;
    char* buf = nullptr;
    size_t len = 0;
    FILE* f = open_memstream(&buf, &len);
    Write_OCM(f, pic);
    std::fclose(f);
    // The stream reads straight from buf, so buf may be freed only after this stream is closed.
    FILE* in = fmemopen(buf, len, "r");
    KVL_RASTER* r = Raster_Create_Page(40, 12);
    ASSERT_NE(r, nullptr);
    // The comparison below picks single bits out of the page and holds only for one bit per pixel.
    ASSERT_EQ(r->depth, 1);
    Raster_Draw_OCM_Picture(0, 0, KVL_INLINE_OCM, in, r);
    std::fclose(in);
    std::free(buf);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 37; ++x) {
            const bool set = r->origin[y * r->stride + x / 8] & (0x80 >> (x % 8));
            EXPECT_EQ(set, pic.pixels[size_t(y * 37 + x)] == 1) << x << "," << y;
        }
    Raster_Free(r);
}

TEST(BildraumOcm, PrintListHeadOnceAndPictureFiles) {
    TempDir dir("bildraum-list");
    const std::string list = dir / "ABCD_DTL.KVL";
    PICTURE_HEADINGS h;
    const PICTURE_RASTER r = from_bytes({{0x80}}, 8);
    ASSERT_EQ(Append_To_Print_List(list.c_str(), h, 1.0, r), 1);
    ASSERT_EQ(Append_To_Print_List(list.c_str(), h, 1.0, r), 1);
    const std::string s = trov_read_file(list);
    EXPECT_EQ(s.rfind("\n#CONTENTS\n Details, Ansichten\n\n#SETFLAGS\n", 0), 0u);
    // The head's own "#CONTENTS" is at index 1, so a search from 5 finds only a second head.
    EXPECT_EQ(s.find("#CONTENTS", 5), std::string::npos);
    EXPECT_NE(s.find("#SETFLAGS", s.find("#SETFLAGS") + 1), std::string::npos);

    const std::string test = dir / "ABCDTEST.KVL";
    ASSERT_EQ(Write_Test_List(test.c_str(), h, 1.0, r), 1);
    EXPECT_NE(trov_read_file(test).find("0\n\n#SHOWTABLE\n 1 2 0\n Hinweis\n"), std::string::npos);

    const std::string here = std::filesystem::current_path();
    // The picture names are relative, so the test works inside the temporary folder. The working
    // directory belongs to the whole process and is set back at the end; the checks in between are
    // EXPECTs so that a failure still reaches that line.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    EXPECT_EQ(Free_Picture_Name("ABCD"), 1);
    // Only the key followed by three digits counts: the x in the third name and the foreign key in
    // the fourth keep both out, so the next free number is 3 and both files survive the deletion.
    for (const char* n : {"ABCD001BQ.OCM", "ABCD002BQ.OCM", "ABCDx01BQ.OCM", "EFGH003BQ.OCM"}) trov_write_file(n, "x");
    EXPECT_EQ(Free_Picture_Name("ABCD"), 3);
    Delete_Print_List_Pictures("ABCD");
    EXPECT_FALSE(std::filesystem::exists("ABCD_DTL.KVL"));
    EXPECT_FALSE(std::filesystem::exists("ABCD001BQ.OCM"));
    EXPECT_FALSE(std::filesystem::exists("ABCD002BQ.OCM"));
    EXPECT_TRUE(std::filesystem::exists("ABCDx01BQ.OCM"));
    EXPECT_TRUE(std::filesystem::exists("EFGH003BQ.OCM"));
    EXPECT_EQ(Free_Picture_Name("ABCD"), 1);
    ASSERT_EQ(chdir(here.c_str()), 0);
}

} // namespace test_printpic
