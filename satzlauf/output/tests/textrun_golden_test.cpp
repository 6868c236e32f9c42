// German text set into page rasters through the text-run engine and the
// generated fonts, compared with reviewed pictures (TROV_UPDATE_GOLDEN=1
// writes them anew).
#include "font_test_util.h"
#include "text_test_util.h"

#include "golden_png.h"
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {


// Sets lines of German text with escape sequences into page rasters, at three resolutions, and
// compares the pictures with stored PNG files. Each test picks a resolution, loads the bit fonts,
// draws its lines through set_lines() and passes the raster to check(), which either compares it
// or writes the golden file anew. The two functions here answer the page references and fields of
// the first listing. They reach the engine through a global hook pointer that is set only for that
// test.
const char* page_field(int n) { return n == 1 ? "Tragwerksplanung M\x81ller" : nullptr; }
// Page 7 is known and is page 12; any other number gives -1, which the listing uses for its
// reference to page 9.
int page_of(int n) { return n == 7 ? 12 : -1; }
const KVL_TEXT_RUN_HOOKS golden_hooks = {page_field, page_of, nullptr};

class GoldenText : public GeneratedFonts {
protected:
    TempDir dir{"kvltext"};
    void check(const KVL_RASTER* r, const char* name) {
        std::string golden = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/" + name;
        // When writing anew it returns without comparing; otherwise the picture goes to the
        // temporary directory first and the golden file stays untouched.
        if (const char* u = std::getenv("TROV_UPDATE_GOLDEN"); u && *u == '1') {
            ASSERT_EQ(raster_to_png(r, golden), 0);
            return;
        }
        std::string got = dir / name;
        ASSERT_EQ(raster_to_png(r, got), 0);
        EXPECT_TRUE(png_equals_golden(got, golden));
    }
};

// Lines set one under the other in a font pair, as a listing would be.
int set_lines(KVL_RASTER* r, const std::vector<std::string>& lines, const BITFONT* f,
              const BITFONT* second, int fixed, int colours, const KVL_TAB_RECORD* tabs, int y) {
    // Every line gets a context of its own, so an attribute left on at the end of a line does not
    // carry over through it. The y returned is the top of the line that would come next.
    for (const std::string& line : lines) {
        KVL_TEXT_CONTEXT c;
        Init_Text_Context(&c, nullptr, f, second, fixed, colours, tabs);
        connect_raster(&c, r);
        int step = f->height + 2;
        Text_Draw_Run(8, y + f->baseline, 0, y, r->width - 1, y + step - 1, line.data(),
                      int(line.size()), &c);
        y += step;
    }
    return y;
}

TEST_F(GoldenText, GermanListingAt180Dpi) {
    use(180, 3);
    Load_Bit_Fonts();
    KVL_TEXT_HOOKS = &golden_hooks;
    PageRaster page(660, 252);
    KVL_RASTER* r = page.r;
    ASSERT_NE(r, nullptr);
    // Tabs at 4 cm and right-aligned at 9 cm.
    KVL_TAB_ENTRY stops[] = {{1, 4.0}, {0x31, 9.0}};
    KVL_TAB_RECORD tabs{0, 2, stops};
    // Some literals are split after a hex escape because the next letter would be read as another
    // hex digit: the c of "zur\x81" "ck" is one.
    const std::vector<std::string> text = {
        E("~B~_Nachweis der Tragf\x84higkeit~r  ~{D1}"),
        E("Gr\x94\xe1" "e \x8e\x99\x9a \x84\x94\x81 \xe1 \xf8 \xf1 \xfd \xe6 \xe0 \xe5 ~S(kleiner)~r ~TTiny~r ~XHuge"),
        E("Biegespannung ~(~Hhalbfett~) \xe5~(~\\Ed~) = M~(~\\y~)/W~(~\\y~) \x3c f~(~\\yd~) = 23,5 kN/cm~(~/2~)"),
        E("~(~uHervorgehoben~) und ~(~^\x9a" "berstrichen~)"),
        E("Pos.~t12~tTr\x84ger HEA 200"),
        E("Los.~t3a~t1.234,50 \xe6m"),
        E("Profile: \x8f \x90 \x93 \x91 \x92 \x8c  ~{~R 0xF00 0 5 0.05 0.95;L 0 5.5 9 0.5 0.5} Ende"),
        E("siehe Seite ~{P7} und ~{P7\"S. %d\"}, Seite ~{P9} fehlt"),
        E("~_~{>3}gespeichert~r normal ~{<3}zur\x81" "ck~r Ende ~{U0 8}markiert"),
    };
    set_lines(r, text, KVL_FONT_NORMAL, KVL_FONT_SMALL, 0, 0, &tabs, 6);
    check(r, "text_listing_180.png");
    // The hooks are global, so they are taken away again for the tests that follow.
    KVL_TEXT_HOOKS = nullptr;
}

TEST_F(GoldenText, MonospacedListingAt300Dpi) {
    use(300, 3);
    Load_Bit_Fonts();
    PageRaster page(900, 200);
    KVL_RASTER* r = page.r;
    ASSERT_NE(r, nullptr);
    const std::vector<std::string> text = {
        E("Lastfall  g_k     q_k     \xe5~\\zul~)"),
        E("LF 1      12,50   7,25    ~b235,0~n N/mm~/2~)"),
        E("~(~sklein~)    \x8e\x99\x9a\x84\x94\x81\xe1 ~Nproportional~r zur\x81" "ck"),
    };
    set_lines(r, text, KVL_FONT_MONO_NORMAL_M, KVL_FONT_MONO_NORMAL_S, 1, 0, nullptr, 8);
    check(r, "text_mono_300.png");
}

TEST_F(GoldenText, ColoursAndMarkerAt360Dpi) {
    use(360, 4);
    Load_Bit_Fonts();
    PageRaster page(700, 90);
    KVL_RASTER* r = page.r;
    ASSERT_NE(r, nullptr);
    // Set before any text is drawn: at a depth of 1 the PNG writer yields only black and white,
    // and the colours would be lost.
    Raster_Set_Depth(r, 32);
    const std::vector<std::string> text = {
        E("~{C1 200 0 0}Rot~{C0x100} schwarz ~(~uMarker~) ~{C1 0 0 160}blau ~{C0x100}Ende"),
    };
    set_lines(r, text, KVL_FONT_NORMAL, KVL_FONT_SMALL, 0, 1, nullptr, 10);
    check(r, "text_colour_360.png");
}

} // namespace
