// The sheets' symbols (Greek letters and the greater-or-equal sign at their
// code-page-850 codes) in every raster font the sheets use: the screen
// fonts FONT0 to FONT7 (FONT4 keeps its Windows order) and the three
// built-in fonts, drawn large against a reviewed golden picture.
#include "golden_png.h"
#include "trov_test_dir.h"

#include "qvefont.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvepx.h"

#include "plat/display.h"
#include "plat/png.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_symbol_fonts {

const unsigned char CODES[] = {0xA3, 0xB0, 0xB8, 0xBB, 0xBC, 0xBE, 0xC0, 0xC1, 0xC5,
                               0xC6, 0xC7, 0xCB, 0xD1, 0xD3, 0xE0, 0xE5, 0xF2};

TEST(SymbolFonts, EverySymbolCodeInEveryFontEqualsTheGolden) {
    ASSERT_EQ(pxGmd(8), 0);
    ASSERT_EQ(pxSetFontDirectory(TROV_SCREEN_FONT_DIR), 0);
    pxBuff(1);
    pxFgc(Nearest_RGB_Color(255, 255, 255));
    const int W = 17 * 24 + 60, fonts[] = {0, 1, 2, 0x1000, 0x1001, 0x1002, 0x1003, 0x1005,
                                            0x1006, 0x1007};
    const int H = 10 * 30 + 10;
    pxRect(0, 0, W - 1, H - 1);
    PX_COLOR black = Nearest_RGB_Color(0, 0, 0), grey = Nearest_RGB_Color(200, 200, 200);
    int y = 24;
    for (int font : fonts) {
        SCOPED_TRACE(font);
        pxFgc(grey);
        pxLine(0, y + 5, W - 1, y + 5);
        pxSFnt(0);
        pxFgc(black);
        char label[8];
        std::snprintf(label, sizeof label, "%s%d", font >= 0x1000 ? "F" : "B", font & 0xFF);
        pxText(4, y, label, int(std::strlen(label)));
        ASSERT_EQ(pxSFnt(font), 0);
        for (int i = 0; i < 17; ++i) pxChar(60 + 24 * i, y, CODES[i]);
        y += 30;
    }
    pxFlsh();
    PLAT_SURFACE* s = plat_window_back_buffer(QVEFrameHandle());
    ASSERT_NE(s, nullptr);
    TempDir dir;
    std::string shot = dir / "symbols.png";
    ASSERT_EQ(plat_png_write(shot.c_str(), s->pixels, W, H, s->stride), 0);
    EXPECT_TRUE(png_equals_new_golden(shot, std::string(TROV_FONT_GOLDEN_DIR) + "/symbols.png"));
}

} // namespace test_symbol_fonts
