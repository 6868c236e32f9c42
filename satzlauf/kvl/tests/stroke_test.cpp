// Stroke fonts: the family list and glyph files, drawing and measuring
// through the line callback, and the stroke-text records of graphic blocks.
#include "kvl_test_util.h"

#include "kvl/graphic.h"
#include "kvl/stroke.h"
#include "qvestroke.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A glyph file: "A" a diagonal from (0, 0) to (10, 10), width 10; "B" a
// base line from (0, 0) to (5, 0), width 5; cell height 10.
std::string glyph_file(int index_end = 16) {
    const int words[16] = {2, 65, 10, 0, 0, 7, 9, 10, 5, 12, 14, index_end,
                           0x0000, int(0x8A0A), 0x0000, int(0x8500)};
    std::string s(48, '\0');
    auto put = [&s](int v) {
        s += char(v & 0xFF);
        s += char((v >> 8) & 0xFF);
    };
    put(16);
    for (int w : words) put(w);
    return s;
}

struct Stroke {
    double x1, y1, x2, y2, width;
};
std::vector<Stroke> strokes;
void record(double x1, double y1, double x2, double y2, double w) {
    strokes.push_back({x1, y1, x2, y2, w});
}

class StrokeFonts : public ConsoleInterpreter {
protected:
    std::string data_before;
    void SetUp() override {
        ConsoleInterpreter::SetUp();
        plat_env_get("DATA", data_before);
        plat_env_set("DATA", dir.path().c_str());
        list("STROKES.CHC", "3 12\n\xAESimplex\xAF \xAEsimp.chr\xAF\n"
                            "\xAE" "Duplex\xAF\n\xAE" "dupl.chr\xAF\n"
                            "\xAETriplex\xAF \xAEviel-zu-lang.chr\xAF\n");
        list("simp.chr", glyph_file());
        list("dupl.chr", glyph_file(99)); // the index reaches past the block
        Free_Stroke_Fonts();
        strokes.clear();
    }
    void TearDown() override {
        Free_Stroke_Fonts();
        Set_Stroke_Line_Callback(nullptr);
        plat_env_set("DATA", data_before.c_str());
        ConsoleInterpreter::TearDown();
    }
};

TEST_F(StrokeFonts, FamilyListNamesAndRefusals) {
    EXPECT_EQ(Init_Stroke_Fonts(), 3);
    EXPECT_EQ(Init_Stroke_Fonts(), 1); // once per run
    EXPECT_EQ(Stroke_Family_Count(), 3);
    EXPECT_STREQ(Stroke_Family_Name(0), "Simplex     ");
    EXPECT_STREQ(Stroke_Family_Name(1), "Duplex      ");
    // A glyph file name too long for its field refuses the family.
    EXPECT_EQ(Stroke_Family_Name(2), nullptr);
    EXPECT_EQ(Stroke_Family_Name(20), nullptr);
    EXPECT_EQ(Ensure_Stroke_Glyphs(0), 1);
    EXPECT_EQ(Stroke_Fixed_Width(0), 8); // 7.5 + 0.5 + 0.1 x 2.5
    // A damaged glyph file: the index runs past the block.
    EXPECT_EQ(Ensure_Stroke_Glyphs(1), 0);
    EXPECT_EQ(Ensure_Stroke_Glyphs(2), 0);

    // Without the list, and with a bad first line.
    Free_Stroke_Fonts();
    list("STROKES.CHC", "drei\n");
    EXPECT_EQ(Init_Stroke_Fonts(), 0);
    Free_Stroke_Fonts();
    std::remove((dir / "STROKES.CHC").c_str());
    EXPECT_EQ(Init_Stroke_Fonts(), 0);
    EXPECT_EQ(Stroke_Family_Count(), 0);
    EXPECT_EQ(console_text(), "Init_Stroke_Fonts: Format-Error in STROKES.CHC\n"
                              "Init_Stroke_Fonts: Can't open STROKES.CHC\n");
}

TEST_F(StrokeFonts, DrawingScalesTurnsAndSkipsUnknownCharacters) {
    Init_Stroke_Fonts();
    Set_Stroke_Line_Callback(record);
    Set_Stroke_Height(20); // k = 2
    Draw_Stroke_Font(100, 50, "AZA", 10);
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_DOUBLE_EQ(strokes[0].x1, 100);
    EXPECT_DOUBLE_EQ(strokes[0].x2, 120);
    EXPECT_DOUBLE_EQ(strokes[0].y2, 70);
    // "Z" is outside the font: neither drawn nor advanced.
    EXPECT_DOUBLE_EQ(strokes[1].x1, 120);
    EXPECT_DOUBLE_EQ(strokes[0].width, 1); // line width -1
    // max_len, width factor, spacing and a quarter turn.
    strokes.clear();
    Set_Stroke_Width_Factor(2);
    Set_Stroke_Spacing(5);
    Set_Stroke_Direction(M_PI / 2);
    Draw_Stroke_Font(0, 0, "BB", 2);
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_NEAR(strokes[0].x2, 0, 1e-9);
    EXPECT_NEAR(strokes[0].y2, 20, 1e-9);
    EXPECT_NEAR(strokes[1].y1, (5 + 5) * 2 * 2, 1e-9);
    // Pen widths: 0.1 of a height of 20 is 2; a width 0 draws nothing.
    strokes.clear();
    Reset_Stroke_State();
    Set_Stroke_Height(20);
    Set_Stroke_Line_Width(0.1);
    Draw_Stroke_Font(0, 0, "A", 1);
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_DOUBLE_EQ(strokes[0].width, 2);
    strokes.clear();
    Set_Stroke_Line_Width(0);
    Draw_Stroke_Font(0, 0, "A", 1);
    EXPECT_TRUE(strokes.empty());
    // Slant: tan(45 degrees) moves the top by its height.
    Reset_Stroke_State();
    Set_Stroke_Height(10);
    Set_Stroke_Slant(M_PI / 4);
    Draw_Stroke_Font(0, 0, "A", 1);
    EXPECT_NEAR(strokes.back().x2, 20, 1e-9);
}

TEST_F(StrokeFonts, FixedPitchWidensNarrowsAndCentres) {
    Init_Stroke_Fonts();
    Set_Stroke_Line_Callback(record);
    Set_Stroke_Height(10);
    static const int on = 1;
    Set_Stroke_Fixed_Pitch(&on);
    Draw_Stroke_Font(0, 0, "BA", 2);
    ASSERT_EQ(strokes.size(), 2u);
    // "B" (5) in a pitch of 8: widened by 1.2 and centred by 1.
    EXPECT_DOUBLE_EQ(strokes[0].x1, 1);
    EXPECT_DOUBLE_EQ(strokes[0].x2, 7);
    // "A" (10) narrowed to 0.95 x 8 / 10, starting one pitch on.
    EXPECT_DOUBLE_EQ(strokes[1].x1, 8);
    EXPECT_NEAR(strokes[1].x2, 8 + 10 * 0.76, 1e-9);
}

TEST_F(StrokeFonts, ExtentAndMissingFamilies) {
    Init_Stroke_Fonts();
    Set_Stroke_Height(10);
    double xs[4], ys[4];
    Stroke_Font_Extent(0, 0, "A", 1, xs, ys);
    const double ex[4] = {0, 10, 10, 0}, ey[4] = {10, 10, 0, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(xs[i], ex[i]) << i;
        EXPECT_DOUBLE_EQ(ys[i], ey[i]) << i;
    }
    // A positive line width grows the box by the pen.
    Set_Stroke_Line_Width(0.3); // pen 3: q = -1, p + q = 2
    Stroke_Font_Extent(0, 0, "A", 1, xs, ys);
    EXPECT_DOUBLE_EQ(xs[1], 13);
    EXPECT_DOUBLE_EQ(ys[1], 13);
    EXPECT_DOUBLE_EQ(xs[0], -1.5);
    EXPECT_DOUBLE_EQ(ys[3], -4.5);
    // The damaged family: its message, nothing drawn, the arrays untouched.
    Reset_Stroke_State();
    Set_Stroke_Line_Callback(record);
    Select_Stroke_Family(1);
    Draw_Stroke_Font(0, 0, "A", 1);
    xs[0] = 77;
    Stroke_Font_Extent(0, 0, "A", 1, xs, ys);
    EXPECT_EQ(xs[0], 77);
    EXPECT_TRUE(strokes.empty());
    EXPECT_EQ(console_text(), "Draw_Stroke_Font: Can't Load Fontfamily\n"
                              "Draw_Stroke_Font: Can't Load Fontfamily\n");
}

// The records, in a block of raster pixels: Map(x, y) = (x + 6, 106 - y).
class StrokeRecords : public StrokeFonts {
protected:
    KVL_RASTER* raster = nullptr;
    void run(const std::string& records) {
        Reset_Page_State();
        Close_All_KVL_Files();
        open("#SHOWGRAFIC\n0 0 0\n0 0 0\n-2\n0 100 0 100\n0\n");
        Find_Next_Keyword()->handler();
        raster = KVL_PLACED_TAIL->placed.raster;
        Close_All_KVL_Files();
        open(records);
        int saved;
        Begin_Graphic_Block(raster, &saved);
        Run_Graphic_Records(KVL_CURRENT_FILE, raster);
    }
    bool ink(int x, int y) {
        return (raster->origin[(long long)y * raster->stride + x / 8] & (0x80 >> (x % 8))) != 0;
    }
    int count() {
        int n = 0;
        for (int y = 0; y < raster->height; ++y)
            for (int x = 0; x < raster->width; ++x) n += ink(x, y);
        return n;
    }
};

TEST_F(StrokeRecords, TextsSettingsAndFamilies) {
    // Height 30 base pixels: k = 3; "A" is a diagonal up and right.
    run("11 30\n3 10 20 \xAE" "A\xAF\n");
    EXPECT_EQ(KVL_GSTATE.stroke_pen, 2); // a twelfth of the height
    EXPECT_TRUE(ink(16, 86));
    EXPECT_TRUE(ink(16 + 29, 86 - 29) || ink(16 + 29, 86 - 28));
    EXPECT_FALSE(ink(16, 56));
    run("11 30 4\n");
    EXPECT_EQ(KVL_GSTATE.stroke_pen, 4);
    // 25 with a name's beginning selects the family; no match ends the block.
    run("25 \xAE" "Dup\xAF\n4 5\n");
    EXPECT_EQ(Get_Stroke_Family(), 1);
    EXPECT_EQ(KVL_GSTATE.line_width, 5);
    run("8 0\n25 \xAEXyz\xAF\n4 5\n");
    EXPECT_EQ(KVL_GSTATE.line_width, 1);
    EXPECT_EQ(KVL_GSTATE.stroke_family, 0);
    // A pop restores the width factor's default with the state.
    run("30\n15 2\n16 3\n");
    EXPECT_DOUBLE_EQ(Get_Stroke_Width_Factor(), 2);
    run("30\n15 2\n31\n");
    EXPECT_DOUBLE_EQ(Get_Stroke_Width_Factor(), 1);
    // A turned, slanted text: direction and slant reach the module.
    run("14 90 30\n");
    EXPECT_NEAR(Get_Stroke_Direction(), M_PI / 2, 1e-6);
    EXPECT_NEAR(Get_Stroke_Slant(), M_PI / 6, 1e-6);
}

TEST_F(StrokeRecords, BoxesAroundTheTextAndAlignment) {
    // A box exactly around the extent (30 x 30), filled.
    run("11 30\n4 1\n23 1 0\n3 10 20 \xAE" "A\xAF\n");
    const int exact = count();
    EXPECT_GE(exact, 30 * 30);
    EXPECT_LE(exact, 32 * 32);
    // 20 % of the height plus one pixel more on every side.
    run("11 30\n23 1 20\n3 10 20 \xAE" "A\xAF\n");
    const int grown = count();
    EXPECT_GE(grown, 42 * 42);
    EXPECT_LE(grown, 45 * 45);
    // A frame without the box flag is not drawn: only the stroke.
    run("11 30\n21 1\n3 10 20 \xAE" "A\xAF\n");
    EXPECT_LE(count(), 4 * 31);
    // Right-aligned and centred in a box: the text ends at the box's right
    // side and is centred between its top and bottom.
    run("11 30\n10 0 0 90 100 0xC4 \xAE" "A\xAF\n");
    int right = 0;
    for (int y = 0; y < raster->height; ++y)
        for (int x = 0; x < raster->width; ++x)
            if (ink(x, y)) right = std::max(right, x);
    EXPECT_NEAR(right, 96, 1);
    int top = raster->height, bottom = 0;
    for (int y = 0; y < raster->height; ++y)
        for (int x = 0; x < raster->width; ++x)
            if (ink(x, y)) top = std::min(top, y), bottom = std::max(bottom, y);
    EXPECT_NEAR((top + bottom) / 2.0, 56, 1.5);
}

// The families the installation carries: the generated list, every glyph
// file readable, every code of the font inked, the baseline where the
// simplex font has it, and the simplex family stroke for stroke the
// window library's built-in font.
class InstalledStrokeFonts : public ConsoleInterpreter {
protected:
    void SetUp() override {
        ConsoleInterpreter::SetUp();
        Free_Stroke_Fonts();
        Set_Stroke_Line_Callback(record);
        strokes.clear();
    }
    void TearDown() override {
        Free_Stroke_Fonts();
        Set_Stroke_Line_Callback(nullptr);
        ConsoleInterpreter::TearDown();
    }
};

TEST_F(InstalledStrokeFonts, FamiliesLoadAndInkEveryCode) {
    ASSERT_EQ(Init_Stroke_Fonts(), 6);
    const char* names[] = {"Simplex", "Duplex", "Triplex", "Italic", "Script", "Gothic"};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(names[i]);
        ASSERT_NE(Stroke_Family_Name(i), nullptr);
        EXPECT_EQ(std::string(Stroke_Family_Name(i)), std::string(names[i]).append(16 - std::strlen(names[i]), ' '));
        ASSERT_EQ(Ensure_Stroke_Glyphs(i), 1);
        Select_Stroke_Family(i);
        Set_Stroke_Height(28); // one unit per glyph unit
        Set_Stroke_Line_Width(-1);
        std::string missing;
        for (int c = 33; c <= 254; ++c) {
            const char text[2] = {char(c), 0};
            strokes.clear();
            Draw_Stroke_Font(0, 0, text, 1);
            if (strokes.empty()) missing += std::to_string(c) + " ";
        }
        EXPECT_EQ(missing, "");
        // Capitals stand on the baseline, descenders reach below it.
        auto lowest = [](const char* text) {
            strokes.clear();
            Draw_Stroke_Font(0, 0, text, 1);
            double y = 1e9;
            for (const Stroke& s : strokes) y = std::min({y, s.y1, s.y2});
            return y;
        };
        EXPECT_NEAR(lowest("H"), 0, 1);
        EXPECT_LT(lowest("p"), -4);
    }
    EXPECT_EQ(console_text(), "");
}

TEST_F(InstalledStrokeFonts, SimplexFileIsTheBuiltInTable) {
    std::ifstream in(std::string(TROV_DATA_OUT) + "/DATA/SIMPLEX.CHR", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GE(bytes.size(), 50u);
    auto word = [&](size_t i) {
        return int16_t(uint8_t(bytes[48 + 2 * i]) | uint8_t(bytes[49 + 2 * i]) << 8);
    };
    ASSERT_EQ(word(0), PX_STROKE_FONT_WORDS);
    ASSERT_EQ(bytes.size(), 50u + 2u * size_t(PX_STROKE_FONT_WORDS));
    int differ = 0;
    for (int i = 0; i < PX_STROKE_FONT_WORDS; ++i) differ += word(size_t(i) + 1) != PX_STROKE_FONT[i];
    EXPECT_EQ(differ, 0);
}

} // namespace
