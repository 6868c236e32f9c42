// kvlwrite-demo end to end: its list byte for byte, the pages kvlrender
// prints of it on a device with sheet and page numbers (the numbers start
// again at 5 with the prefix "S." after the change, and the pop brings the
// device's settings back), and its picture-info and DEVMODE files.
#include "druckhof/devices.h"
#include "golden_png.h"
#include "kvl_test_util.h"
#include "trov_test_dir.h"

#include "plat/text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

class KvlWriteDemo : public ::testing::Test {
  protected:
    TempDir dir{"kvlwritedemo"};
    std::string err;
    int run(const std::string& program, const std::string& args) {
        std::string cmd = "cd '" + dir.path() + "' && DATA='" + TROV_DATA_OUT + "/DATA' TROVTOP='" +
                          TROV_DATA_OUT + "' EXEC='" + TROV_BIN_DIR + "' '" + TROV_BIN_DIR + "/" +
                          program + "' " + args + " 2>stderr.txt";
        int rc = std::system(cmd.c_str());
        err = trov_read_file(dir / "stderr.txt");
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    // A device of header kind 1 with sheet and page numbers; its prefix
    // "A-" is switched off.
    void write_devices() {
        Clear_Device_List();
        KVL_DEVICE* d = Create_Device_Record();
        Set_Device_Name(d, "Zaehler");
        KVL_DEVICE_SETTINGS& s = d->settings;
        Init_Device_Settings(&s);
        s.header_kind = KVL_HEADER_TROV;
        s.logo_on = 0;
        s.date_on = 1;
        s.date_mode = 2;
        s.sheet_numbers_on = s.page_numbers_on = 1;
        s.sheet_prefix_on = 0;
        std::snprintf(s.sheet_prefix, sizeof s.sheet_prefix, "A-   ");
        s.first_sheet_number = s.first_page_number = 1;
        std::snprintf(s.header_text_1, sizeof s.header_text_1, "%s", "Ingenieurbuero Muster");
        FILE* f = std::fopen((dir / "DEVICES.KVL").c_str(), "w");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(Write_Device_List_To(f), 1);
        std::fclose(f);
        Clear_Device_List();
    }
};

TEST_F(KvlWriteDemo, TheListAndItsPages) {
    ASSERT_EQ(run("kvlwrite-demo", "demo.KVL"), 0) << err;
    EXPECT_EQ(trov_read_file(dir / "demo.KVL"), trov_read_file(kvl_fixture("kvlwrite_demo.KVL")));
    write_devices();
    ASSERT_EQ(run("kvlrender",
                  "demo.KVL --dpi 180 --devices DEVICES.KVL --device Zaehler --date 01.02.2026 "
                  "--out seite-%d.png"),
              0)
        << err;
    // Page 1, then 5 after the change and 6 after the pop.
    std::vector<std::string> pages;
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.path().filename().string().rfind("seite-", 0) == 0)
            pages.push_back(e.path().filename());
    std::sort(pages.begin(), pages.end());
    EXPECT_EQ(pages, (std::vector<std::string>{"seite-1.png", "seite-5.png", "seite-6.png"}));
    for (int n : {1, 5, 6}) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(png_equals_new_golden(dir / ("seite-" + std::to_string(n) + ".png"),
                                          kvl_fixture("kvlwrite_demo_" + std::to_string(n) + ".png")));
    }
}

TEST_F(KvlWriteDemo, PictureInfoAndDevmodeFiles) {
    // A DEVMODE block of 156 bytes and 12 driver bytes.
    std::string block(168, '\0');
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = char(i * 5 + 1);
    block[36] = char(156), block[37] = 0, block[38] = 12, block[39] = 0;
    std::ofstream(dir / "block.bin", std::ios::binary) << block;
    ASSERT_EQ(
        run("kvlwrite-demo", "demo.KVL --picture-info bild.txt --devmode block.bin devmode.txt"), 0)
        << err;
    EXPECT_EQ(trov_read_file(dir / "bild.txt"), "KVL_GRAPHIC_Picture_Info\n\xAE"
                                           "demo.png\xAF\n24 12\n300\n0.2032 0.1016\n");
    const std::string text = trov_read_file(dir / "devmode.txt");
    EXPECT_EQ(text.substr(0, 7), "156 12\n");
    EXPECT_EQ(text.substr(7, 22), "1 6 11 16 21 26 31 36 ");
    // A block whose fields do not match its length is refused.
    block.pop_back();
    std::ofstream(dir / "kurz.bin", std::ios::binary) << block;
    EXPECT_EQ(run("kvlwrite-demo", "demo.KVL --devmode kurz.bin kurz.txt"), 1);
    EXPECT_EQ(run("kvlwrite-demo", "--devmode"), 2);
}

} // namespace
