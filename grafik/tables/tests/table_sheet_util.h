// A sheet to show tables in: the window layer on the headless display, the
// raster fonts, a private registry and temporary folder, distinct table
// colours, and one property sheet defined for the test.
#pragma once
#include "kvltable.h"
#include "table_test_util.h"

#include "qvefont.h"
#include "qveframe.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"

#include "plat/env.h"
#include "plat/registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace tabletest {

constexpr PX_COLOR rgb(int r, int g, int b) { return 0x20000000 | b << 16 | g << 8 | r; }

// The table colours of the tests: entry k is (20 k + 10, 50, 60).
inline PX_COLOR table_rgb(int k) { return rgb(20 * k + 10, 50, 60); }
inline uint32_t table_px(int k) { return Get_PX_Pixel_Value(table_rgb(k)); }

class TableSheet : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        static const char* const strings[15] = {nullptr, "0", "Tabellentest", "1024", "768"};
        QVESetClientStrings(strings, 5);
    }
    void SetUp() override {
        char tmpl[] = "/tmp/trov-tables-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        had_reg = plat_env_get("TROVREGISTRY", old_reg);
        plat_env_set("TROVREGISTRY", (dir + "/reg").c_str());
        had_tag = plat_env_get("TROVSTORAGETAG", old_tag);
        plat_env_set("TROVSTORAGETAG", ("tables-" + std::to_string(getpid())).c_str());
        Unmap_Global_Data_Storage();
        plat_reg_create_key(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH");
        ASSERT_EQ(pxGmd(8), 0);
        pxBuff(1);
        pxSFA(0);
        pxSBop(0);
        pxView(0, 0, 1023, 767);
        Init_RFont();
        Init_Mouse_Move_Restriction(0, 0, 1023, 767);
        Init_Prop_Sheets();
        BLACK_CI = rgb(1, 2, 3);
        Set_Prop_Sheet_Screen_Base(0, 0, 1000, 700);
        register_stdio();
        KVL_TABLE_COLOURS c;
        for (int k = 0; k < 10; ++k) c.colour[k] = table_rgb(k);
        setKVLTableColours(&c);
        pxFgc(rgb(7, 7, 7));
        pxRect(0, 0, 1023, 767);
        Define_Prop_Sheet(20, 20, 1000, 740, 0, 0, nullptr, 40, 0);
    }
    void TearDown() override {
        while (Inquire_Prop_Sheet_Stack() >= 0) Undefine_Prop_Sheet();
        QVESetStdioFctPtr(nullptr);
        BLACK_CI = 0;
        plat_env_set("TROVREGISTRY", had_reg ? old_reg.c_str() : nullptr);
        Unmap_Global_Data_Storage();
        plat_env_set("TROVSTORAGETAG", had_tag ? old_tag.c_str() : nullptr);
        std::filesystem::remove_all(dir);
    }

    static uint32_t at(int x, int y) {
        uint32_t v = 0;
        pxSvRc(x, y, x, y, &v);
        return v & 0xFFFFFF;
    }

    // A table of n rows "row <i>" padded to `width`, read from a block with
    // the option values given.
    static KVL_TABLE* rows_table(int n, int width, const std::string& options = "",
                                 const std::string& heads = "0 0") {
        std::string text = "0 0 0\n" + heads + " " + std::to_string(n) + " " +
                           std::to_string(width) + options + "\n";
        for (int i = 1; i <= n; ++i) text += " row " + std::to_string(i) + "\n";
        MemIn in(text);
        return readKVLTableFromFILE(in.f);
    }

    std::string dir, old_reg, old_tag;
    bool had_reg = false, had_tag = false;
};

} // namespace tabletest
