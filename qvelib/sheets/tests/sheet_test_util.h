// Shared set-up of the sheet tests: the window layer on the headless
// display (1024 x 768), raster fonts, a private registry with the user key,
// the sheet system started, and distinct test colours for the fifteen sheet
// colours so that every drawn part can be told apart. Every sheet a test
// leaves open is closed after it.
#pragma once
#include "sheet_int.h"

#include "qvefont.h"
#include "qveframe.h"
#include "qvemouse.h"
#include "screen_int.h"
#include "screen_pixels_util.h"
#include "golden_png.h"

#include "plat/env.h"
#include "plat/png.h"
#include "plat/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

// Direct RGB colour and its back-buffer pixel value.
constexpr PX_COLOR rgb(int r, int g, int b) { return 0x20000000 | b << 16 | g << 8 | r; }
constexpr uint32_t px(int r, int g, int b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }

// Test colour of sheet colour k: (10 k, 100 + k, 200 - k).
constexpr PX_COLOR sheet_rgb(int k) { return rgb(10 * k, 100 + k, 200 - k); }
constexpr uint32_t sheet_px(int k) { return px(10 * k, 100 + k, 200 - k); }

class SheetTest : public ::testing::Test, public ScreenPixels {
public:
    static void SetUpTestSuite() {
        static const char* const strings[15] = {nullptr, "0", "QVE - Blatttest", "1024", "768"};
        QVESetClientStrings(strings, 5);
    }
    void SetUp() override {
        char tmpl[] = "/tmp/trov-sheets-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        had_reg = plat_env_get("TROVREGISTRY", old_reg);
        plat_env_set("TROVREGISTRY", (dir + "/reg").c_str());
        // The number store of this test alone (none unless a test makes it).
        had_tag = plat_env_get("TROVSTORAGETAG", old_tag);
        plat_env_set("TROVSTORAGETAG", ("test-" + std::to_string(getpid())).c_str());
        Unmap_Global_Data_Storage();
        plat_reg_create_key(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH");
        plat_env_unset("DATA");
        pxSetFontDirectory(nullptr);
        ASSERT_EQ(pxGmd(8), 0);
        ASSERT_EQ(PXScreen.width, 1024);
        ASSERT_EQ(PXScreen.height, 768);
        pxBuff(1);
        pxSFA(0);
        pxSBop(0);
        pxView(0, 0, 1023, 767);
        Init_RFont();
        Init_Mouse_Move_Restriction(0, 0, 1023, 767);
        Init_Prop_Sheets();
        for (int k = 1; k <= 15; ++k) PS_COLORS[k - 1] = sheet_rgb(k);
        BLACK_CI = rgb(1, 2, 3);
        Set_Prop_Sheet_Screen_Base(0, 0, 1000, 700);
        Set_Prop_Sheet_Shadow(9, 9, 0, 28);
        clear(px(7, 7, 7));
    }
    void TearDown() override {
        Activate_Call_Allways_Function(0);
        Define_Call_Allways_Function(nullptr);
        while (PS_Level >= 0) Undefine_Prop_Sheet();
        Remove_Hover_Marks(1);
        for (int k = 1; k <= 15; ++k) PS_COLORS[k - 1] = -k;
        BLACK_CI = 0;
        plat_env_set("TROVREGISTRY", had_reg ? old_reg.c_str() : nullptr);
        Unmap_Global_Data_Storage();
        plat_env_set("TROVSTORAGETAG", had_tag ? old_tag.c_str() : nullptr);
        std::filesystem::remove_all(dir);
    }

    static PS_MEMBER& member(int i) { return PS_Stack[PS_Level].members[i]; }
    static PROP_SHEET& sheet() { return PS_Stack[PS_Level]; }

    std::string dir, old_reg, old_tag;
    bool had_reg = false, had_tag = false;
};

inline const char* const k_full_line =
    "Add_?Member?_to_PS: maximale Anzahl Prop-Sheet-Members erreicht\n";

// The rectangle of the back buffer as a PNG file.
inline bool write_region_png(const std::string& path, int x0, int y0, int x1, int y1) {
    return plat_png_write(path.c_str(), PXScreen.bits + y0 * PXScreen.stride + x0, x1 - x0 + 1,
                          y1 - y0 + 1, PXScreen.stride) == 0;
}
// Whether the PNG equals the reviewed golden of the sheet tests' fixtures.
// A missing golden is written from the PNG when TROVWRITEGOLDEN is set (to
// be looked at before it is kept), and the comparison fails.
inline ::testing::AssertionResult sheet_golden(const std::string& got, const std::string& name) {
    return png_equals_new_golden(got, std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/" + name);
}
