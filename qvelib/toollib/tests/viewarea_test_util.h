// Set-up of the view-area tests: the window layer on the headless display
// (1024 x 768), raster fonts, a private registry, the sheet system with
// one sheet defined at (0, 0) so that sheet and screen coordinates agree,
// and every area freed after each test.
#pragma once
#include "qveviewarea.h"

#include "qvefont.h"
#include "qveframe.h"
#include "qvemouse.h"
#include "qvescreen.h"
#include "qvesheet.h"
#include "screen_int.h"
#include "screen_pixels_util.h"

#include "plat/env.h"
#include "plat/registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

constexpr PX_COLOR va_rgb(int r, int g, int b) { return 0x20000000 | b << 16 | g << 8 | r; }
constexpr uint32_t va_px(int r, int g, int b) {
    return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

class ViewAreaTest : public ::testing::Test, public ScreenPixels {
  public:
    static void SetUpTestSuite() {
        static const char* const strings[15] = {nullptr, "0", "QVE - Ansichtstest", "1024", "768"};
        QVESetClientStrings(strings, 5);
    }
    void SetUp() override {
        char tmpl[] = "/tmp/trov-viewarea-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        had_reg = plat_env_get("TROVREGISTRY", old_reg);
        plat_env_set("TROVREGISTRY", (dir + "/reg").c_str());
        plat_reg_create_key(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH");
        plat_env_unset("DATA");
        pxSetFontDirectory(nullptr);
        ASSERT_EQ(pxGmd(8), 0);
        pxBuff(1);
        pxSFA(0);
        pxSBop(0);
        pxSLn(0);
        pxView(0, 0, 1023, 767);
        Init_RFont();
        // Fresh swap files of its own: an earlier test of the program may
        // have ended the screen-save stack.
        ASSERT_EQ(Init_Screen_Rectangle((dir + "/#00500001").c_str()), 0);
        Init_Mouse_Move_Restriction(0, 0, 1023, 767);
        Init_Prop_Sheets();
        Set_Prop_Sheet_Screen_Base(0, 0, 1023, 767);
        clear(va_px(7, 7, 7));
        Define_Prop_Sheet(0, 0, 1000, 700, 0, 0, nullptr, 60, 0);
        wheel_was = Set_MouseWheel_Activity(1);
    }
    void TearDown() override {
        Set_MouseWheel_Activity(wheel_was);
        Release_All_View_Areas();
        out_of([] { Undefine_Prop_Sheet(); });
        Exit_Screen_Rectangle();
        plat_env_set("TROVREGISTRY", had_reg ? old_reg.c_str() : nullptr);
        std::filesystem::remove_all(dir);
    }

    // Draws the area as the sheet would, at its offsets.
    static void draw(int slot) {
        SCROLLABLE_VIEW_AREA& a = Scrollable_View_Areas[slot];
        Draw_Scrollable_View_Area(a.scroll_x, a.scroll_y, a.x1, a.y1, a.x2, a.y2, &a);
    }

    std::string dir, old_reg;
    bool had_reg = false;
    int wheel_was = 0;
};
