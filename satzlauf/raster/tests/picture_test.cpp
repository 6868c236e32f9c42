// Pictures on the raster: lookup by extension, BMP placement and scaling,
// hex bitmaps and run-coded bitmaps from files and inline data.
#include "bmp_test_util.h"
#include "raster_test_util.h"

#include "kvlraster/picture.h"

namespace {

class Picture : public FilesTest {
protected:
    RunState state;

    std::string save_text(const std::string& name, const std::string& text)
    {
        return save(name, Bytes(text.begin(), text.end()));
    }
};

// A 24-bit BMP of w x h pixels, each 0xRRGGBB from `colour(x, y)` (top row first).
template <class F> Bytes bmp24(int w, int h, F colour)
{
    BmpFile f;
    f.width = w;
    f.height = -h;
    const int row = ((24 * w + 31) / 32) * 4;
    f.data.assign(size_t(row) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t c = colour(x, y);
            unsigned char* p = f.data.data() + size_t(y) * row + 3 * x;
            p[0] = (unsigned char)c;
            p[1] = (unsigned char)(c >> 8);
            p[2] = (unsigned char)(c >> 16);
        }
    return f.bytes();
}

TEST_F(Picture, LookupFollowsTheColourOutput)
{
    Bytes logo = bmp24(3, 2, [](int, int) { return 0x000000u; });
    save("LOGO.bmp", logo);
    std::string base = dir / "LOGO";
    int w = 0, h = 0, colour = -1, pos = -2;
    char path[261];
    // Colour output on: the colour BMP comes first.
    EXPECT_EQ(Read_Picture_Header(base.c_str(), 1, path, sizeof path, &w, &h, &colour, &pos), 1);
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(colour, 1);
    EXPECT_EQ(w * 10 + h, 32);
    EXPECT_EQ(std::string(path), base + ".bmp");
    // Off: LOGO.bmp is ignored; LOGO_M.bmp, then LOGO.pix.
    EXPECT_EQ(Read_Picture_Header(base.c_str(), 0, path, sizeof path, &w, &h, &colour, &pos), 0);
    EXPECT_EQ(pos, -1);
    EXPECT_EQ(w + h, 0);
    save_text("LOGO.pix", "20 3 3\n");
    EXPECT_EQ(Read_Picture_Header((base + ".xyz").c_str(), 0, nullptr, 0, &w, &h, &colour, &pos), 1);
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(w, 20);
    EXPECT_EQ(colour, 0);
    save("LOGO_M.bmp", bmp24(5, 4, [](int, int) { return 0u; }));
    EXPECT_EQ(Read_Picture_Header(base.c_str(), 0, nullptr, 0, &w, &h, &colour, &pos), 1);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(w, 5);
    KVL_COLOR_OUTPUT = 0;
    EXPECT_EQ(Read_Picture_Size(base.c_str(), &w, &h, &colour), 1);
    EXPECT_EQ(h, 4);
    KVL_COLOR_OUTPUT = 1;
    EXPECT_EQ(Read_Picture_Size(base.c_str(), &w, &h, &colour), 1);
    EXPECT_EQ(h, 2);
    // A .pix of fewer than three numbers has no size.
    save_text("BAD.pix", "20 3\n");
    EXPECT_EQ(Read_Picture_Size((dir / "BAD").c_str(), &w, &h, nullptr), 0);
    EXPECT_EQ(Read_Picture_Size((dir / "NONE").c_str(), &w, &h, nullptr), 0);
    EXPECT_EQ(w, 0);

    // The inline name needs no file; an installed finder takes over.
    const char* const ocm[] = {".ocm"};
    EXPECT_EQ(Find_Picture_Plain("!!INLINE_OCM!!", path, sizeof path, ocm, 1, &pos), 1);
    EXPECT_STREQ(path, "!!INLINE_OCM!!");
    auto finder = [](const char*, char* out, int, const char* const*, int, int* p) {
        std::strcpy(out, "elsewhere.pix");
        *p = 2;
        return 1;
    };
    Set_Picture_Finder(finder);
    EXPECT_EQ(Read_Picture_Header("X", 1, path, sizeof path, nullptr, nullptr, nullptr, &pos), 0);
    EXPECT_STREQ(path, "elsewhere.pix");
    Set_Picture_Finder(nullptr);
}

TEST_F(Picture, ColourBmpRaisesAPageToThirtyTwoBits)
{
    save("PIC.bmp", bmp24(2, 2, [](int x, int y) { return x == 1 && y == 1 ? 0x102030u : 0xFFFFFFu; }));
    RasterPtr r = make_raster(10, 5);
    Raster_Put_Pixel(9, 4, 1, r.get());
    EXPECT_EQ(Raster_Draw_Picture_File(3, 2, (dir / "PIC").c_str(), r.get()), 1);
    EXPECT_EQ(r->depth, 32);
    EXPECT_EQ(rgb(r.get(), 4, 3), 0x102030u);
    EXPECT_EQ(rgb(r.get(), 3, 3), 0xFFFFFFu);
    EXPECT_EQ(rgb(r.get(), 9, 4), 0u);
    EXPECT_EQ(Raster_Draw_Picture_File(0, 0, (dir / "NONE").c_str(), r.get()), 0);
    EXPECT_EQ(Raster_Draw_Picture_File(0, 0, "", r.get()), 0);
    EXPECT_EQ(Raster_Draw_Picture_File(0, 0, "x", nullptr), 0);
}

TEST_F(Picture, ScaleFactors)
{
    std::string path = save("ten.bmp", bmp24(10, 10, [](int, int) { return 0u; }));
    struct Case {
        float scale;
        int flags;
        int size;
    } cases[] = {{2.4f, 1, 20}, {0.3f, 1, 10}, {2.6f, 1, 30}, {3.0f, 0, 10}, {1e30f, 1, 0}};
    for (const Case& c : cases) {
        RasterPtr r = white_raster(40, 40, 24);
        KVL_PICTURE_OPTIONS o{c.flags, c.scale};
        Raster_Draw_BMP_File(0, 0, &o, path.c_str(), r.get());
        auto p = ink_points(r.get());
        EXPECT_EQ(p.size(), size_t(c.size * c.size)) << c.scale;
        if (c.size) {
            EXPECT_TRUE(p.count({c.size - 1, c.size - 1})) << c.scale;
        }
    }
}

TEST_F(Picture, LeftOfTheRasterStartsAtAWholeSourceColumn)
{
    // Column x of the picture has the blue value x.
    std::string path = save("cols.bmp", bmp24(6, 1, [](int x, int) { return uint32_t(x); }));
    RasterPtr r = white_raster(10, 4, 32);
    KVL_PICTURE_OPTIONS two{KVL_PICTURE_SCALE, 2.0f};
    Raster_Draw_BMP_File(-5, 1, &two, path.c_str(), r.get());
    // The picture ends at column -5 + 12 = 7: three source columns from 2
    // on, each twice; the half replica in column 6 is not drawn.
    const uint32_t want[10] = {2, 2, 3, 3, 4, 4, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    for (int y : {1, 2})
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(rgb(r.get(), x, y), want[x]) << x << "," << y;
    EXPECT_EQ(rgb(r.get(), 0, 3), 0xFFFFFFu);
    EXPECT_EQ(r->origin[3], 0);
    // Past the right and bottom edges: only whole replicas.
    RasterPtr s = white_raster(7, 3, 24);
    Raster_Draw_BMP_File(2, 0, &two, path.c_str(), s.get());
    EXPECT_EQ(rgb(s.get(), 5, 1), 1u);
    EXPECT_EQ(rgb(s.get(), 6, 1), 0xFFFFFFu);
    EXPECT_EQ(rgb(s.get(), 2, 2), 0xFFFFFFu);
}

TEST_F(Picture, OneBitThresholdAt450)
{
    std::string path = save("grey.bmp", bmp24(2, 1, [](int x, int) {
        return x == 0 ? 0x969695u : 0x969696u; // sums 449 and 450
    }));
    RasterPtr r = make_raster(8, 1);
    Raster_Draw_BMP_File(1, 0, nullptr, path.c_str(), r.get());
    EXPECT_EQ(r->origin[0], 0x40);
}

TEST_F(Picture, InlineRunCodes)
{
    for (int depth : {1, 32}) {
        RasterPtr r = white_raster(32, 4, depth);
        if (depth == 32)
            Raster_Set_Fg_Color(r.get(), 0, 0, 255);
        FILE* list = fopen(save_text("list.kvl", " c2\n01 ffff 42\nnext line\n").c_str(), "r");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(Raster_Draw_OCM_Picture(0, 0, KVL_INLINE_OCM, list, r.get()), 1);
        std::set<std::pair<int, int>> want;
        for (int x = 0; x < 16; ++x)
            want.insert({x, 0});
        EXPECT_EQ(ink_points(r.get()), want);
        if (depth == 32) {
            EXPECT_EQ(rgb(r.get(), 15, 0), 0x0000FFu);
        }
        // The list reads on after ffff.
        unsigned next = 0;
        EXPECT_EQ(fscanf(list, " %x", &next), 1);
        EXPECT_EQ(next, 0x42u);
        fclose(list);
    }
}

TEST_F(Picture, RunCodedColumnsRoundToBytes)
{
    // A literal of two bytes 0xF0 0x0F, then a fill of one byte, in row 1.
    Bytes file = {0x00, 0x42, 0xF0, 0x0F, 0xC1};
    std::string path = save("pic.ocm", file);
    struct Case {
        int x;
        int first_column; // byte column of the literal; -1: its first byte dropped
    } cases[] = {{3, 0}, {4, 1}, {-4, 0}, {-12, -1}};
    for (int depth : {1, 24}) {
        for (const Case& c : cases) {
            RasterPtr r = white_raster(40, 3, depth);
            Raster_Draw_OCM_Picture(c.x, 0, path.c_str(), nullptr, r.get());
            std::set<std::pair<int, int>> want;
            const unsigned char bytes[3] = {0xF0, 0x0F, 0xFF};
            for (int i = 0; i < 3; ++i) {
                int col = c.first_column + i;
                if (col < 0)
                    continue;
                for (int b = 0; b < 8; ++b)
                    if (bytes[i] & (0x80 >> b))
                        want.insert({8 * col + b, 1});
            }
            EXPECT_EQ(ink_points(r.get()), want) << depth << " x " << c.x;
        }
    }
}

TEST_F(Picture, RunCodesCutAtTheRasterAndEndEarly)
{
    // Skip 3 bytes, fill 4 bytes (past a 36-pixel raster); a literal of 5
    // with only 2 data bytes; a row far below.
    Bytes file = {0x83, 0xC4, 0x00, 0x45, 0xAA, 0x55};
    for (int depth : {1, 32}) {
        RasterPtr r = white_raster(36, 3, depth);
        Raster_Draw_OCM_Picture(0, 0, save("cut.ocm", file).c_str(), nullptr, r.get());
        std::set<std::pair<int, int>> want;
        for (int x = 24; x < 36; ++x)
            want.insert({x, 0});
        for (int x = 0; x < 16; ++x)
            if ((x < 8 ? 0xAA : 0x55) & (0x80 >> (x % 8)))
                want.insert({x, 1});
        auto got = ink_points(r.get());
        if (depth == 1) { // whole bytes: the last byte's padding bits are set too
            for (int x = 36; x < 40; ++x)
                EXPECT_TRUE(bit(r.get(), x, 0));
        }
        EXPECT_EQ(got, want) << depth;
        EXPECT_EQ(r->origin[3 * r->stride], 0);
    }
    RasterPtr r = make_raster(8, 2);
    Raster_Draw_OCM_Picture(0, 0, (dir / "missing.ocm").c_str(), nullptr, r.get());
    Raster_Draw_OCM_Picture(0, 0, KVL_INLINE_OCM, nullptr, r.get());
    EXPECT_TRUE(ink_points(r.get()).empty());
    int column, row, length;
    const unsigned char* data;
    EXPECT_EQ(OCM_Read_Record(&column, &row, &length, &data), KVL_OCM_END);
}

TEST_F(Picture, HexBitmaps)
{
    // 12 wide, 2 rows of 2 bytes.
    save_text("P.pix", "12 2 2\nff f0\n81 ff\n");
    std::string name = dir / "P";
    KVL_COLOR_OUTPUT = 0;
    for (int depth : {1, 24, 32}) {
        RasterPtr r = white_raster(32, 3, depth);
        EXPECT_EQ(Raster_Draw_Picture_File(5, 1, name.c_str(), r.get()), 1);
        std::set<std::pair<int, int>> want;
        const unsigned rows[2] = {0xFFF0, 0x81FF};
        for (int y = 0; y < 2; ++y)
            for (int b = 0; b < 16; ++b)
                if ((rows[y] & (0x8000 >> b)) && (depth == 1 || b < 12))
                    want.insert({5 + b, 1 + y});
        EXPECT_EQ(ink_points(r.get()), want) << depth;
    }
    // Width 20 at x = 90 of 100 pixels: nothing. Rows below the raster drop.
    save_text("W.pix", "20 4 3\nff ff ff ff ff ff ff ff ff ff ff ff\n");
    RasterPtr r = make_raster(100, 2);
    Raster_Draw_Picture_File(90, 0, (dir / "W").c_str(), r.get());
    Raster_Draw_Picture_File(0, -1, (dir / "W").c_str(), r.get());
    EXPECT_TRUE(ink_points(r.get()).empty());
    Raster_Draw_Picture_File(80, 1, (dir / "W").c_str(), r.get());
    EXPECT_EQ(ink_points(r.get()).size(), 20u);
    EXPECT_EQ(r->origin[2 * r->stride], 0);
}

TEST_F(Picture, HexBitmapBytesStayInTheirRow)
{
    // A file that claims 40 bytes a row in an 8-pixel picture: a 1-bit
    // raster takes only the bytes its row holds.
    std::string text = "8 2 40\n";
    for (int i = 0; i < 80; ++i)
        text += "ff ";
    save_text("L.pix", text);
    KVL_COLOR_OUTPUT = 0;
    RasterPtr r = make_raster(64, 3);
    Raster_Draw_Picture_File(3, 0, (dir / "L").c_str(), r.get());
    for (int y = 0; y < 2; ++y)
        for (int i = 0; i < r->stride; ++i)
            EXPECT_EQ(r->origin[y * r->stride + i], i == 0 ? 0x1F : 0xFF) << y << " " << i;
    for (int i = 0; i < r->stride; ++i)
        EXPECT_EQ(r->origin[2 * r->stride + i], 0) << i;
    // A file that ends early draws what it holds.
    save_text("E.pix", "16 3 2\nff 0f 80");
    RasterPtr e = make_raster(16, 3);
    Raster_Draw_Picture_File(0, 0, (dir / "E").c_str(), e.get());
    EXPECT_EQ(e->origin[0], 0xFF);
    EXPECT_EQ(e->origin[1], 0x0F);
    EXPECT_EQ(e->origin[e->stride], 0x80);
    EXPECT_EQ(ink_points(e.get()).size(), 13u);
}

} // namespace
