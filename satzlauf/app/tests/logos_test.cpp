// Company logos: which files make the two variants of an entry, where they
// are looked up, and the scaled-down drawing of a PIX logo on the screen.
#include "app_test_util.h"

#include "screen_int.h"

#include "qvepx.h"

namespace {

// A 24-bit bitmap of w x h pixels in one colour.
void write_bmp(const std::string& path, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    // Rows of a bitmap file are padded to a multiple of four bytes: at w = 30 the 90 colour bytes
    // become 92, at w = 4 the 12 stay 12.
    const int row = (w * 3 + 3) / 4 * 4;
    std::string o = "BM";
    auto u32 = [&](unsigned v) {
        for (int i = 0; i < 4; ++i) o += char((v >> (8 * i)) & 0xFF);
    };
    auto u16 = [&](unsigned v) {
        o += char(v & 0xFF);
        o += char(v >> 8);
    };
    // The fields must come in this order: 14 bytes of file header ending with the offset of the
    // pixels (54), then the 40-byte info header. The six zeros at its end mean, among other
    // things, no compression and no palette.
    u32(unsigned(54 + row * h));
    u32(0);
    u32(54);
    u32(40);
    u32(unsigned(w));
    u32(unsigned(h));
    u16(1);
    u16(24);
    for (int i = 0; i < 6; ++i) u32(0);
    for (int y = 0; y < h; ++y) {
        // Bitmap files store blue first. The file's rows run from the bottom up, which does not
        // show here because every pixel has the same colour.
        for (int x = 0; x < w; ++x) o += {char(b), char(g), char(r)};
        o.append(size_t(row - w * 3), '\0');
    }
    write_file(path, o);
}

// A PIX picture of w x h pixels with `bytes` a row, rows given as the byte
// each row repeats.
void write_pix(const std::string& path, int w, int h, int bytes, const std::vector<int>& row_bytes) {
    // The text header gives width, height and bytes a row; the pixels follow as hex numbers, eight
    // pixels a byte.
    std::string o = std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(bytes) + "\n";
    for (int y = 0; y < h; ++y) {
        for (int i = 0; i < bytes; ++i) {
            char hex[4];
            // The row patterns repeat when the picture is higher than their list, so {0xff} alone
            // sets every bit of the picture. "ff " and its terminator just fill the four
            // characters.
            std::snprintf(hex, sizeof hex, "%x ", row_bytes[size_t(y) % row_bytes.size()]);
            o += hex;
        }
        o += "\n";
    }
    write_file(path, o);
}

class LogoTest : public AppTest {
protected:
    std::string layout() { return dir / "top/layout"; }
    void SetUp() override {
        AppTest::SetUp();
        // The folder has to exist even for a test that puts nothing into it: without it the logos
        // are looked up in DATA.
        std::filesystem::create_directories(layout());
        plat_env_set("TROVTOP", (dir / "top").c_str());
    }
};

TEST_F(LogoTest, ALoneBlackAndWhiteBitmapIsNoColourVariant) {
    write_bmp(layout() + "/PRT_LOG3_M.bmp", 8, 4, 0, 0, 0);
    Load_Company_Logos();
    EXPECT_EQ(KVL_COMPANY_LOGOS_FOUND, 1);
    // Entries count from 0 and file names from 1, so PRT_LOG3 is entry 2. Variant 0 is the
    // black-and-white one, variant 1 the colour one.
    KVL_COMPANY_LOGO* e = Get_Company_Logo(2);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Get_Company_Logo(0), nullptr);
    EXPECT_EQ(Get_Company_Logo(9), nullptr);
    EXPECT_EQ(e->variant[0].present, 1);
    EXPECT_EQ(e->variant[0].kind, KVL_LOGO_MONO_BMP);
    EXPECT_EQ(e->variant[0].width, 8);
    EXPECT_EQ(e->variant[1].present, 0);
    EXPECT_EQ(Get_Company_Logo_Index(e), 2);
    // A slot inside the table still has no index as long as no file was found for it.
    EXPECT_EQ(Get_Company_Logo_Index(&KVL_COMPANY_LOGOS[0]), -1);
    EXPECT_EQ(Get_Company_Logo_Index(nullptr), -1);
    int outside = 0;
    // A pointer that does not point into the table must give -1 as well.
    EXPECT_EQ(Get_Company_Logo_Index(reinterpret_cast<KVL_COMPANY_LOGO*>(&outside)), -1);
    // The device's logo number.
    KVL_DEVICE* d = add("d", KVL_KIND_VIEWER);
    KVL_CURRENT_DEVICE = d;
    d->settings.logo = e;
    EXPECT_EQ(Current_Logo_Number(), 0); // logo off
    d->settings.logo_on = 1;
    // The device's number counts from 1 like the file names (entry 2 gives 3), which leaves 0 free
    // for "no logo".
    EXPECT_EQ(Current_Logo_Number(), 3);
}

TEST_F(LogoTest, VariantsByTheFilesPresent) {
    // 403 pixels need 51 bytes a row, as 50 bytes hold 400. Quartering drops the remainder: 403 /
    // 4 = 100 and 21 / 4 = 5.
    write_pix(layout() + "/PRT_LOG1.pix", 403, 21, 51, {0xff});
    write_bmp(layout() + "/PRT_LOG2.bmp", 30, 10, 200, 0, 0);
    write_bmp(layout() + "/PRT_LOG2_M.bmp", 20, 10, 0, 0, 0);
    write_bmp(layout() + "/PRT_LOG4.bmp", 12, 6, 0, 0, 200);
    // With a PIX and a plain bitmap under one number, the PIX becomes the black-and-white variant
    // and the bitmap the colour variant.
    write_pix(layout() + "/PRT_LOG5.pix", 40, 8, 5, {0xff});
    write_bmp(layout() + "/PRT_LOG5.bmp", 10, 2, 0, 200, 0);
    struct Case {
        int n;
        int bw_kind, bw_width, bw_height; // kind -1: absent
        int colour_kind, colour_width;
    } cases[] = {
        {1, KVL_LOGO_PIX, 100, 5, -1, 0}, // PIX sizes are quartered
        {2, KVL_LOGO_MONO_BMP, 20, 10, KVL_LOGO_BMP, 30},
        {3, -1, 0, 0, -1, 0},
        {4, -1, 0, 0, KVL_LOGO_BMP, 12},
        {5, KVL_LOGO_PIX, 10, 2, KVL_LOGO_BMP, 10},
    };
    Load_Company_Logos();
    // Entries are counted, not files: six files make the logos 1, 2, 4 and 5.
    EXPECT_EQ(KVL_COMPANY_LOGOS_FOUND, 4);
    for (const Case& c : cases) {
        // The table is read directly because entry 3 has no files and Get_Company_Logo would give
        // no pointer for it.
        const KVL_COMPANY_LOGO& e = KVL_COMPANY_LOGOS[c.n - 1];
        EXPECT_EQ(e.variant[0].present, c.bw_kind >= 0) << c.n;
        EXPECT_EQ(e.variant[1].present, c.colour_kind >= 0) << c.n;
        if (c.bw_kind >= 0) {
            EXPECT_EQ(e.variant[0].kind, c.bw_kind) << c.n;
            EXPECT_EQ(e.variant[0].width, c.bw_width) << c.n;
            EXPECT_EQ(e.variant[0].height, c.bw_height) << c.n;
            EXPECT_NE(std::string(e.variant[0].file).find("PRT_LOG" + std::to_string(c.n)), std::string::npos);
        }
        if (c.colour_kind >= 0) {
            EXPECT_EQ(e.variant[1].kind, c.colour_kind) << c.n;
            EXPECT_EQ(e.variant[1].width, c.colour_width) << c.n;
        }
    }
    // Without the layout folder the logos come from DATA.
    std::filesystem::remove_all(layout());
    write_bmp(dir / "DATA/PRT_LOG7.bmp", 4, 4, 1, 2, 3);
    // Loading again starts afresh: the four logos found before are gone and PRT_LOG7 alone counts.
    Load_Company_Logos();
    EXPECT_EQ(KVL_COMPANY_LOGOS_FOUND, 1);
    EXPECT_NE(Get_Company_Logo(6), nullptr);
}

class PixLogoTest : public LogoTest {
protected:
    void SetUp() override {
        LogoTest::SetUp();
        ASSERT_EQ(pxGmd(8), 0);
        pxBuff(1);
        pxDrawMode(1);
        for (int y = 0; y < PXScreen.height; ++y)
            for (int x = 0; x < PXScreen.width; ++x) PXScreen.bits[y * PXScreen.stride + x] = kBackground;
    }
    // A colour that none of the drawings below produces, so every pixel that differs from it was
    // drawn.
    static constexpr uint32_t kBackground = 0x123456;
    static uint32_t at(int x, int y) { return PXScreen.bits[y * PXScreen.stride + x]; }
    // Counts the drawn pixels of a rectangle, both corners included.
    static int changed(int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) n += at(x, y) != kBackground;
        return n;
    }
    // Makes the variant by hand, without Load_Company_Logos. Width and height stay 0, so the
    // drawing has to take the size from the file itself.
    KVL_LOGO_VARIANT pix(const std::string& name) {
        KVL_LOGO_VARIANT v{};
        v.present = 1;
        v.kind = KVL_LOGO_PIX;
        std::snprintf(v.file, sizeof v.file, "%s", (dir / name).c_str());
        return v;
    }
};

TEST_F(PixLogoTest, ScaledDownInGreyStepsAndCentred) {
    // 400 pixels wide into 132: four source pixels a dot. The first four
    // rows are black, the next four every other pixel.
    write_pix(dir / "logo.pix", 400, 8, 50, {0xff, 0xff, 0xff, 0xff, 0xaa, 0xaa, 0xaa, 0xaa});
    KVL_LOGO_VARIANT v = pix("logo.pix");
    const int box[4] = {0, 0, 132, 40};
    // 400 / 4 = 100 dots a row and 8 / 4 = 2 rows make 200 dots.
    EXPECT_EQ(Draw_PIX_Logo(box, &v), 200);
    // 100 dots a row, from (0 + 132 - 100) / 2 = 16; rows from (0 + 40 - 2) / 2 = 19.
    EXPECT_EQ(changed(0, 0, 200, 60), 200);
    EXPECT_EQ(changed(16, 19, 115, 19), 100);
    EXPECT_EQ(at(16, 19), 0x000000u);
    EXPECT_EQ(at(115, 19), 0x000000u);
    // A dot stands for 4 x 4 source pixels. In the lower rows 0xaa sets 8 of the 16, which gives
    // 255 * 8 / 16 = 127. The expected value goes through the nearest palette colour, since the
    // screen need not have that exact grey.
    EXPECT_EQ(at(16, 20), Get_PX_Pixel_Value(Nearest_RGB_Color(127, 127, 127)));
    // The dots end at 16 + 100 - 1 = 115, so the columns 15 and 116 must be untouched.
    EXPECT_EQ(at(15, 19), kBackground);
    EXPECT_EQ(at(116, 19), kBackground);
    // 4000 pixels into 1000: five a dot, 800 dots, but never more than 499
    // columns are drawn.
    write_pix(dir / "wide.pix", 4000, 5, 500, {0xff});
    KVL_LOGO_VARIANT w = pix("wide.pix");
    const int wide[4] = {0, 100, 1000, 110};
    EXPECT_EQ(Draw_PIX_Logo(wide, &w), 499);
    EXPECT_EQ(changed(0, 100, 1023, 110), 499);
    EXPECT_EQ(at(100, 104), 0x000000u); // from (1000 - 800) / 2, row (210 - 1) / 2
    // The 499th column is 100 + 499 - 1 = 598; the rest of the 800 dots is cut off at the right.
    EXPECT_EQ(at(598, 104), 0x000000u);
    EXPECT_EQ(at(599, 104), kBackground);
}

TEST_F(PixLogoTest, NothingForAFlatBoxOrADamagedPicture) {
    write_pix(dir / "logo.pix", 16, 4, 2, {0xff});
    // Five of the eight bytes that the header promises.
    write_file(dir / "short.pix", "16 4 2\nff ff\nff ff\nff\n");
    // The height is not a number.
    write_file(dir / "head.pix", "16 x 2\n");
    write_file(dir / "huge.pix", "16 4 99999999\nff\n");
    // More bytes a row than the width: the bits beyond it are not counted.
    write_pix(dir / "extra.pix", 4, 4, 2, {0xff});
    struct Case {
        const char* file;
        int box[4];
        int dots;
    } cases[] = {
        {"logo.pix", {10, 10, 10, 30}, 0}, {"logo.pix", {10, 10, 30, 10}, 0}, {"logo.pix", {30, 10, 10, 30}, 0},
        {"short.pix", {0, 0, 40, 40}, 0},  {"head.pix", {0, 0, 40, 40}, 0},   {"huge.pix", {0, 0, 40, 40}, 0},
        {"fehlt.pix", {0, 0, 40, 40}, 0},  {"logo.pix", {0, 0, 40, 40}, 64},  {"extra.pix", {0, 0, 40, 40}, 16},
    };
    // The boxes cover no width, no height or run backwards, then come the damaged and the absent
    // files. The last two draw one dot for each source pixel: 16 x 4 = 64 and 4 x 4 = 16.
    for (const Case& c : cases) {
        KVL_LOGO_VARIANT v = pix(c.file);
        // The cases share one screen, so what the case before drew is wiped first; no box reaches
        // beyond 40.
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x) PXScreen.bits[y * PXScreen.stride + x] = kBackground;
        EXPECT_EQ(Draw_PIX_Logo(c.box, &v), c.dots) << c.file;
        // The returned number must agree with the pixels that really changed, also when a picture
        // breaks off in the middle.
        EXPECT_EQ(changed(0, 0, 59, 59), c.dots) << c.file;
        if (c.dots == 16) {
            // The 4 x 4 dots start at (0 + 40 - 4) / 2 = 18 in both directions.
            EXPECT_EQ(at(18, 18), 0x000000u); // every bit of the four columns set
        }
    }
}

TEST_F(PixLogoTest, BitmapLogosAreAlignedIntoTheBox) {
    write_bmp(dir / "rot.bmp", 4, 2, 255, 0, 0);
    KVL_LOGO_VARIANT v{};
    v.present = 1;
    v.kind = KVL_LOGO_BMP;
    std::snprintf(v.file, sizeof v.file, "%s", (dir / "rot.bmp").c_str());
    const int box[4] = {100, 100, 140, 120};
    Paint_Company_Logo(box, &v);
    EXPECT_GT(changed(100, 100, 140, 120), 0);
    // The exact place inside the box is left open; checked are the strip above it and everything
    // to its right from its top down.
    EXPECT_EQ(changed(0, 0, 1023, 99), 0);
    EXPECT_EQ(changed(141, 100, 1023, 767), 0);
    bool red = false;
    // Pure red must arrive as 0xFF0000, which would fail if red and blue changed places on the way
    // from the file.
    for (int y = 100; y <= 120; ++y)
        for (int x = 100; x <= 140; ++x) red |= at(x, y) == 0xFF0000u;
    EXPECT_TRUE(red);
    // The file is still there and readable; the cleared mark alone must stop the painting.
    v.present = 0;
    for (int y = 100; y <= 120; ++y)
        for (int x = 100; x <= 140; ++x) PXScreen.bits[y * PXScreen.stride + x] = kBackground;
    Paint_Company_Logo(box, &v);
    EXPECT_EQ(changed(0, 0, 1023, 767), 0);
}

} // namespace
