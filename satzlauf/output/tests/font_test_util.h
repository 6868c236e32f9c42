// Shared helpers of the font and text-run tests: the generated fonts of
// the build's installation data.
#pragma once
#include "kvloutput/bitfonts.h"
#include "kvloutput/geometry.h"
#include "kvloutput/winfont.h"

#include "plat/env.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline std::string data_dir() { return std::string(TROV_DATA_OUT) + "/DATA"; }

// DATA of the generated installation data, resolution folders of dpi, the
// face map beside the fonts; everything set back afterwards.
class GeneratedFonts : public ::testing::Test {
protected:
    void use(int dpi, int font_class) {
        plat_env_set("DATA", data_dir().c_str());
        Set_Device_Resolution(dpi, dpi);
        Set_Resolution_Folders(dpi, nullptr);
        Set_Face_Map_File(nullptr);
        KVL_FONT_CLASS = font_class;
    }
    void TearDown() override {
        Free_Bit_Fonts();
        KVL_FONT_CLASS = 0;
        KVL_MONO_SIZE_OPTION = 0;
        KVL_MONO_SIZE_DEFAULT = 0;
        KVL_TEXT_FONT_SET = KVL_TABLE_FONT_SET = nullptr;
        Set_Face_Map_File(nullptr);
        Set_Device_Resolution(300, 300);
    }
};

// The German letters of code page 850 with the letters they are built on.
struct GermanLetter {
    int code, plain;
    const char* name;
};
inline constexpr GermanLetter kGermanLetters[] = {{0x8E, 'A', "Ä"}, {0x99, 'O', "Ö"}, {0x9A, 'U', "Ü"},
                                                  {0x84, 'a', "ä"}, {0x94, 'o', "ö"}, {0x81, 'u', "ü"},
                                                  {0xE1, 's', "ß"}};

// The rows of a glyph set with the pen on the baseline, "#" for ink, one
// string a row; the first row through box.
inline std::vector<std::string> glyph_rows(const BITFONT* f, int ch, GLYPH_RASTER* box = nullptr) {
    GLYPH_RASTER g{};
    std::vector<std::string> rows;
    if (Bitfont_Glyph_Box(f, 0, f->baseline, ch, &g) != 0) return rows;
    if (box) *box = g;
    for (int r = 0; g.bits && r <= g.y1 - g.y0; ++r) {
        std::string row;
        for (int c = 0; c <= g.x1 - g.x0; ++c)
            row += (g.bits[r * g.bytes_per_row + c / 8] >> (7 - c % 8)) & 1 ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// Empty when each German letter has a glyph of its own, not that of its
// plain letter, standing wholly inside the line the font sets (rows
// 0 .. height - 1 with the pen on the baseline); else what is wrong.
inline std::string german_letters_fault(const BITFONT* f) {
    std::string fault;
    for (const GermanLetter& l : kGermanLetters) {
        GLYPH_RASTER g{};
        std::vector<std::string> rows = glyph_rows(f, l.code, &g);
        if (rows.empty() || rows == glyph_rows(f, l.plain))
            fault += std::string(l.name) + " drawn as its plain letter; ";
        else if (g.y0 < 0 || g.y1 >= f->height)
            fault += std::string(l.name) + " rows " + std::to_string(g.y0) + ".." + std::to_string(g.y1) +
                     " outside 0.." + std::to_string(f->height - 1) + "; ";
    }
    return fault;
}
