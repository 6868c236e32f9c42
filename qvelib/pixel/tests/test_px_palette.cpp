// Graphics mode, palette, colour numbers and special colours.
#include "px_test_util.h"
#include "trov_test_dir.h"
#include "pxint.h"

#include "plat/env.h"

#include <cstdio>
#include <fstream>
#include <unistd.h>

using PxPalette = PxTest;

namespace {
uint32_t value_of(int entry) { return PX_Pixel_Value[entry]; }
uint32_t rgbv(int r, int g, int b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }
int special_entry(int k) { return pxGetInternalColor(k <= 24 ? -k : 280); }

// Rebuilds the palette with a theme file holding `text` (empty: the fixed
// theme) as the frame creation would.
void rebuild_with_theme(const std::string& text) {
    TempDir tmp("pxtheme");
    if (text.empty()) {
        plat_env_unset("TROVTHEME");
    } else {
        ASSERT_TRUE(tmp.ok());
        std::string file = tmp / "theme.txt";
        std::ofstream(file) << text;
        plat_env_set("TROVTHEME", file.c_str());
    }
    // The theme is read here; the file is not needed afterwards.
    plat_sys_color_reload();
    Create_PX_Palette();
}
} // namespace

TEST_F(PxPalette, PartEdgeCases) {
    EXPECT_EQ(Nearest_Color_Index(0, 0, 0), 0x10000000);
    EXPECT_EQ(Nearest_Color_Index(255, 255, 255), 0x100000FF);
    EXPECT_EQ(Nearest_RGB_Color(1, 2, 3), 0x20030201);
    EXPECT_EQ(Nearest_RGB_Color(0x101, 2, 3), 0x20030201);
    EXPECT_EQ(GetQVEColor(-24), 279);
    EXPECT_EQ(GetQVEColor(-1), 256);
    EXPECT_EQ(GetQVEColor(5), 5);
    int before = PX_Color_Map[255];
    EXPECT_EQ(pxSCR(256, 1, 2, 3), -1);
    EXPECT_EQ(pxSCR(-1, 1, 2, 3), -1);
    EXPECT_EQ(PX_Color_Map[255], before);
    PX_INFO info;
    EXPECT_EQ(pxInfo(12345, &info), 0);
    EXPECT_EQ((std::vector<int>{info.mode, info.width, info.height, info.aspect_x, info.aspect_y,
                                info.colors}),
              (std::vector<int>{8, 1024, 768, 0, 0, 256}));
    pxTmd();
    EXPECT_EQ(pxInfo(0, &info), 0);
    EXPECT_EQ((std::vector<int>{info.mode, info.width, info.height, info.colors}),
              (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(pxCls(), -1);
    EXPECT_EQ(pxSCR(1, 1, 2, 3), -1);
    int r;
    EXPECT_EQ(pxQCR(1, &r, &r, &r), -1);
    pxGmd(8);
}

TEST_F(PxPalette, TheTableAndTheColoursItMustHold) {
    static const uint32_t low[10] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
                                     0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0};
    static const uint32_t high[10] = {0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00,
                                      0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(value_of(i), low[i]) << i;
        EXPECT_EQ(value_of(246 + i), high[i]) << 246 + i;
    }
    // The cube keeps its formula except where a colour was placed.
    int placed = 0;
    for (int i = 10; i < 246; ++i)
        if (value_of(i) != rgbv(32 * (i % 8), 32 * ((i / 8) % 8), 64 * (i / 64))) ++placed;
    EXPECT_LE(placed, 8 + 25 + 1 + 33);
    // Every fixed colour is in the palette exactly.
    static const int fixed[33][3] = {
        {177, 139, 95}, {148, 116, 79}, {97, 76, 52}, {229, 175, 113}, {46, 36, 24},
        {200, 200, 170}, {150, 150, 127}, {100, 100, 85}, {50, 50, 42}, {16, 16, 16},
        {32, 32, 32}, {48, 48, 48}, {64, 64, 64}, {80, 80, 80}, {96, 96, 96},
        {112, 112, 112}, {144, 144, 144}, {160, 160, 160}, {176, 176, 176}, {208, 208, 208},
        {224, 224, 224}, {240, 240, 240}, {239, 0, 0}, {239, 75, 0}, {239, 150, 0},
        {239, 195, 0}, {239, 239, 0}, {183, 239, 0}, {127, 239, 0}, {63, 215, 95},
        {0, 191, 191}, {0, 127, 207}, {0, 64, 223}};
    for (auto& c : fixed) {
        int e = Nearest_Color_Index(c[0], c[1], c[2]) & 0xFF;
        EXPECT_EQ(value_of(e), rgbv(c[0], c[1], c[2])) << c[0] << "," << c[1] << "," << c[2];
    }
    // Special colours 21..25 are fixed values held exactly.
    EXPECT_EQ(value_of(special_entry(21)), 0xFFFBF0u);
    EXPECT_EQ(value_of(special_entry(22)), 0xEBF5E1u);
    EXPECT_EQ(value_of(special_entry(23)), 0xFFFF00u);
    EXPECT_EQ(value_of(special_entry(24)), 0xA0E080u);
    EXPECT_EQ(value_of(special_entry(25)), 0x000000u);
    // Button face (214, 210, 202) of the theme, scaled to the length of grey
    // 208: (213, 209, 201), placed exactly; button text black is entry 0.
    EXPECT_EQ(value_of(special_entry(1)), 0xD5D1C9u);
    EXPECT_EQ(special_entry(5), 0);
    EXPECT_EQ(special_entry(2), 255);
}

TEST_F(PxPalette, ColourValuesResolve) {
    pxSCR(3, 255, 0, 0);
    struct Case {
        PX_COLOR c;
        int entry;      // pxGetInternalColor
        uint32_t value; // pixel value
    };
    const Case cases[] = {
        {0, 0, 0x000000},
        {3, 249, 0xFF0000},                       // through the map
        {256, special_entry(1), value_of(special_entry(1))}, // the map's special part
        {-1, special_entry(1), value_of(special_entry(1))},
        {-24, special_entry(24), 0xA0E080},
        {280, special_entry(25), 0x000000},
        {-25, 0, 0x000000},
        {0x10000000 | 252, 252, 0x0000FF},
        {0x10000000 | 300, 0, 0x000000},
        {0x20030201, 0, 0x010203},
        {281, 0, 0x000000},
        {0x30000001, 0, 0x000000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pxGetInternalColor(c.c), c.entry) << std::hex << c.c;
        EXPECT_EQ(Get_PX_Pixel_Value(c.c), c.value) << std::hex << c.c;
        int r, g, b;
        EXPECT_EQ(pxQCR(c.c, &r, &g, &b), 0);
        EXPECT_EQ(rgbv(r, g, b), c.value);
    }
    // A map entry that carries the palette-entry bit is read without it.
    PX_Color_Map[9] = 0x10000000 | 251;
    EXPECT_EQ(Get_PX_Pixel_Value(9), 0xFFFF00u);
    PX_Color_Map[9] = 9;
    pxSCR(3, 128, 128, 0);
}

TEST_F(PxPalette, ClearWithBackgroundColourNumber) {
    pxSCR(12, 0, 0, 255);
    pxBgc(12);
    EXPECT_EQ(pxCls(), 0);
    EXPECT_EQ(at(0, 0), 0x0000FFu);
    EXPECT_EQ(at(1023, 767), 0x0000FFu);
    // Graphics mode resets colours, operation and styles, not the map.
    pxFgc(5);
    pxSBop(3);
    pxSLn(2);
    pxSFA(4);
    pxView(1, 1, 5, 5);
    pxGmd(8);
    int v[4], op, fg, bg, pat;
    pxQVwp(&v[0], &v[1], &v[2], &v[3]);
    pxQBop(&op);
    pxQFgc(&fg);
    pxQBgc(&bg);
    pxQLn(&pat);
    EXPECT_EQ((std::vector<int>{v[0], v[1], v[2], v[3], op, fg, bg, pat, PXState.fill_solid}),
              (std::vector<int>{0, 0, 1023, 767, 0, 1, 0, 0xFFFF, 1}));
    EXPECT_EQ(Get_PX_Pixel_Value(12), 0x0000FFu);
    pxSCR(12, 192, 220, 192);
}

TEST_F(PxPalette, ThemeRulesGreyScalingAndTheSeparated3DLight) {
    // A grey button face scales to grey 208 exactly.
    rebuild_with_theme("ButtonFace = 100 100 100\n");
    EXPECT_EQ(value_of(special_entry(1)), 0xD0D0D0u);
    // Button face and 3D light both red: both land on entry 249, so 3D
    // light takes the average of face and highlight in a cube entry.
    rebuild_with_theme("ButtonFace = 255 0 0\n3DLight = 255 0 0\nButtonHighlight = 255 255 255\n"
                       "# a comment\n");
    EXPECT_EQ(special_entry(1), 249);
    int e4 = special_entry(4);
    EXPECT_NE(e4, 249);
    EXPECT_GE(e4, 10);
    EXPECT_LE(e4, 245);
    EXPECT_EQ(value_of(e4), 0xFF7F7Fu);
    // Black stays black when scaled.
    rebuild_with_theme("3DDarkShadow = 0 0 0\n");
    EXPECT_EQ(value_of(special_entry(3)), 0u);
    rebuild_with_theme("");
    EXPECT_EQ(value_of(special_entry(1)), 0xD5D1C9u);
}
