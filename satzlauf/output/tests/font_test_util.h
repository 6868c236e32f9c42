// Shared helpers of the font and text-run tests: the generated fonts of
// the build's installation data.
#pragma once
#include "kvloutput/bitfonts.h"
#include "kvloutput/geometry.h"
#include "kvloutput/winfont.h"

#include "plat/env.h"

#include <gtest/gtest.h>

#include <string>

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
