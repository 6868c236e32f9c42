// Page furniture end to end: devices of a device list with their header
// kinds, a print job's title lines, and the viewer control lines of a
// list with bookmarks, each printed by kvlrender.
#include "druckhof/devices.h"
#include "golden_png.h"
#include "kvl_test_util.h"
#include "trov_test_dir.h"

#include "plat/png.h"
#include "plat/text.h"
#include "viewer_test_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

void text(char* field, size_t size, const char* utf8) {
    std::snprintf(field, size, "%s", plat_utf8_to_cp850(utf8).c_str());
}

class RenderFurniture : public ::testing::Test {
protected:
    TempDir dir{"kvlfurniture"};
    std::string err;
    void SetUp() override { write_devices(); }
    int run(const std::string& args) {
        std::string cmd = "cd '" + dir.path() + "' && DATA='" + TROV_DATA_OUT + "/DATA' TROVTOP='" +
                          TROV_DATA_OUT + "' EXEC='" + dir.path() + "/EXEC' TROVOBJ='" + dir.path() + "/CUR.OBJ' '" + TROV_BIN_DIR + "/kvlrender' " + args +
                          " 2>stderr.txt";
        int rc = std::system(cmd.c_str());
        std::ifstream in(dir / "stderr.txt");
        std::stringstream s;
        s << in.rdbuf();
        err = s.str();
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    // Four devices: header kinds 1, 2 and 3 and kind 1 printing English.
    void write_devices() {
        Clear_Device_List();
        setenv("TROVTOP", TROV_DATA_OUT, 1);
        Load_Company_Logos();
        const char* names[4] = {"Kopf1", "Kopf2", "Kopf3", "Englisch"};
        const int kinds[4] = {1, 2, 3, 1};
        for (int i = 0; i < 4; ++i) {
            KVL_DEVICE* d = Create_Device_Record();
            Set_Device_Name(d, names[i]);
            KVL_DEVICE_SETTINGS& s = d->settings;
            Init_Device_Settings(&s);
            s.header_kind = kinds[i];
            s.logo_on = 1;
            s.logo = Get_Company_Logo(0);
            s.date_on = 1;
            s.date_mode = 2;
            text(s.date_text, sizeof s.date_text, "14.12.2026");
            s.sheet_numbers_on = s.page_numbers_on = 1;
            s.sheet_prefix_on = 0;
            s.first_sheet_number = 3;
            s.first_page_number = 7;
            text(s.header_text_1, sizeof s.header_text_1, "Ingenieurbüro Muster");
            text(s.header_text_2, sizeof s.header_text_2, "Tragwerksplanung");
            text(s.header_text_3, sizeof s.header_text_3, "Hauptstraße 1, 12345 Musterstadt");
            s.title_flag_1 = s.title_flag_2 = s.title_flag_3 = s.title_flag_4 = s.title_flag_5 = s.title_flag_6 = 1;
            text(s.title_text_1, sizeof s.title_text_1, "4711");
            text(s.title_text_2, sizeof s.title_text_2, "Brücke über die Aue");
            text(s.title_text_3, sizeof s.title_text_3, "Bauwerk 12");
            text(s.title_text_4, sizeof s.title_text_4, "Widerlager");
            text(s.title_text_5, sizeof s.title_text_5, "Nachweise");
            text(s.title_text_6, sizeof s.title_text_6, "A-33");
            s.title_value_1 = 0;
            s.title_value_2 = 0;
            s.title_value_3 = 30;
            text(s.language_name, sizeof s.language_name, i == 3 ? "englisch" : "deutsch");
            s.language_index = i == 3 ? 1 : 0;
        }
        // English is language 1 because the current object's program has
        // an English translation file (an empty one: the labels alone tell).
        fs::create_directories(dir / "EXEC/STAB/LANG");
        std::ofstream(dir / "EXEC/STAB/APP0001.DEF", std::ios::binary) << "#PRT\nA\n#NAME\n\xAESTAB\xAF\n";
        std::ofstream(dir / "EXEC/STAB/LANG/STAB#englisch.trn", std::ios::binary) << "\xAE\xAF\n";
        std::ofstream(dir / "CUR.OBJ", std::ios::binary) << "Filer\nBasic\nSuffix\nSTAB\n1\n7\n1.0\nABCD\n";
        FILE* f = std::fopen((dir / "DEVICES.KVL").c_str(), "w");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(Write_Device_List_To(f), 1);
        std::fclose(f);
        Clear_Device_List();
        // The job: the three title lines, program name and version, program string.
        std::ofstream(dir / "DRUCK.JOB", std::ios::binary)
            << plat_utf8_to_cp850("0 1 2 3 4 5 6 7 8 9 10 11\n0\n0 1 0\nBrücke Nord\nÜberbau Feld 1\nVariante 2\n"
                                  "STAB\nV 3.1\nC:\\PROG\n10 100\n$PRNTWIN.DEF\n")
            << "\xAEWindows-Drucker\xAF\nPRN1_WIN.DEF\nABCD\nST-42\nWINSPOOL 0 0 0 0 0\nspool\n0\n0\n";
    }
};

TEST_F(RenderFurniture, HeaderKindsAt300Dpi) {
    struct Case {
        const char* device;
        const char* golden;
    } cases[] = {{"Kopf1", "furniture_kopf1"}, {"Kopf2", "furniture_kopf2"}, {"Kopf3", "furniture_kopf3"},
                 {"Englisch", "furniture_englisch"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        ASSERT_EQ(run(kvl_fixture("furniture.KVL") + " --dpi 300 --devices DEVICES.KVL --device " + c.device +
                      " --date 01.02.2026 --first-page 7 --job DRUCK.JOB --out " + c.device + "-%d.png"),
                  0)
            << err;
        EXPECT_TRUE(png_equals_golden(dir / (std::string(c.device) + "-7.png"), kvl_fixture(c.golden + std::string(".png"))));
        EXPECT_TRUE(fs::exists(dir / (std::string(c.device) + "-8.png")));
    }
}

TEST_F(RenderFurniture, UnknownDeviceEndsTheRun) {
    EXPECT_EQ(run(kvl_fixture("furniture.KVL") + " --devices DEVICES.KVL --device Fehlt --out x-%d.png"), 1);
    EXPECT_NE(err.find("Fehlt"), std::string::npos) << err;
    EXPECT_EQ(run(kvl_fixture("furniture.KVL") + " --device Kopf1 --out x-%d.png"), 2); // without the list
    EXPECT_FALSE(fs::exists(dir / "x-1.png"));
}

TEST_F(RenderFurniture, ViewerControlLinesOfBookmarksAndContents) {
    std::ofstream(dir / "inner.KVL", std::ios::binary) << "#BOOKMARK\n16\n Anhang\n";
    std::ofstream(dir / "marks.KVL", std::ios::binary)
        << plat_utf8_to_cp850("#BOOKMARK\n16\n Kapitel 1\n#CONTENTS\n  Träger\n#SHOWTEXT\n Text\n#END_OF_TEXT\n"
                              "#BOOKMARK\n17\n#INCLUDE\n")
        << (dir / "inner.KVL") << "\n";
    ASSERT_EQ(run("marks.KVL --viewer-ctrl marks.ctl --out m-%d.png"), 0) << err;
    std::ifstream in(dir / "marks.ctl", std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(in)), {});
    std::ifstream want_in(kvl_fixture("marks.ctl"), std::ios::binary);
    std::string want((std::istreambuf_iterator<char>(want_in)), {});
    EXPECT_EQ(got, want);
}

TEST_F(RenderFurniture, ViewerFilesHoldThePrintedPages) {
    // Two pages: a block that would cross the first page's end goes whole
    // to the second. The viewer's rows are the pictures' printable areas.
    std::string list = "#BOOKMARK\n1\n Anfang\n#SHOWTEXT\n";
    for (int i = 1; i <= 30; ++i) list += " Zeile " + std::to_string(i) + " vor dem Block\n";
    list += "#END_OF_TEXT\n#OPENBLOCK\n0\n#BOOKMARK\n2\n Block\n#SHOWTEXT\n";
    for (int i = 1; i <= 20; ++i) list += " Blockzeile " + std::to_string(i) + "\n";
    list += "#END_OF_TEXT\n#CLOSEBLOCK\n0\n";
    std::ofstream(dir / "block.KVL", std::ios::binary) << list;
    const std::string geometry = " --paper 100x150 --margins 10,12,8,9";
    ASSERT_EQ(run("block.KVL" + geometry + " --out b-%d.png"), 0) << err;
    ASSERT_EQ(run("block.KVL" + geometry + " --viewer ansicht"), 0) << err;
    EXPECT_FALSE(fs::exists(dir / "ansicht-1.png"));
    EXPECT_EQ(run("block.KVL --viewer ansicht --out b-%d.png"), 2); // one or the other

    std::ifstream c(dir / "ansicht.CTR", std::ios::binary), d(dir / "ansicht.DAT", std::ios::binary);
    const std::string ctr((std::istreambuf_iterator<char>(c)), {}), dat((std::istreambuf_iterator<char>(d)), {});
    std::vector<ViewerPage> pages;
    ASSERT_TRUE(Decode_Viewer_Data(dat, &pages));
    ASSERT_EQ(pages.size(), 2u);
    // 180 dpi: the printable area 82 x 129 mm, margins 10, 12, 8, 9 mm.
    EXPECT_EQ(ctr, " 0: 582 914 70 85 56 63 0 0\n 5:\n22:Anfang\n 3: 1 0\n23:Block\n 3: 2 " +
                       std::to_string(pages[1].offset) + "\n 4: End of Dokument\n");
    for (int p = 0; p < 2; ++p) {
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        ASSERT_EQ(plat_png_read((dir / ("b-" + std::to_string(p + 1) + ".png")).c_str(), px, &w, &h), 0);
        std::vector<std::vector<int>> ink(size_t(h), std::vector<int>(size_t(w), 0));
        for (const ViewerRow& r : pages[size_t(p)].rows)
            for (size_t i = 0; i < r.bytes.size() * 8; ++i)
                if (r.bytes[i / 8] & (0x80 >> (i % 8))) ink[size_t(85 + r.number)][70 + i] = 1;
        int differing = 0, inked = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int black = px[size_t(y) * size_t(w) + size_t(x)] != 0xFFFFFF;
                differing += black != ink[size_t(y)][size_t(x)];
                inked += black;
            }
        EXPECT_EQ(differing, 0) << "page " << p + 1;
        EXPECT_GT(inked, 1000) << "page " << p + 1;
    }
}

TEST_F(RenderFurniture, ParagraphsAndBlocksMoveAsTheyMust) {
    // Page 2: the last line of a paragraph kept with the next one; page 3
    // without the block that would cross its end, page 4 with it; page 5 a
    // block longer than a page, broken normally; page 7 a table of 10 rows
    // in slices of 4, 4 and 2 side by side; page 8 an x/y plot with a band
    // frame and a one-sided frame with cut marks, extreme labels and
    // lettered nodes.
    ASSERT_EQ(run(kvl_fixture("structure.KVL") + " --out s-%d.png"), 0) << err;
    for (int page : {2, 3, 4, 5, 7, 8})
        EXPECT_TRUE(png_equals_golden(dir / ("s-" + std::to_string(page) + ".png"),
                                      kvl_fixture("structure_180_00" + std::to_string(page) + ".png")))
            << page;
    EXPECT_TRUE(fs::exists(dir / "s-6.png"));
    EXPECT_FALSE(fs::exists(dir / "s-9.png"));
}

TEST_F(RenderFurniture, PlotOnAColourDevice) {
    // Areas in colour and the extreme labels on a yellow ground.
    ASSERT_EQ(run(kvl_fixture("structure.KVL") + " --colour --pages 8 --out c-%d.png"), 0) << err;
    EXPECT_TRUE(png_equals_golden(dir / "c-8.png", kvl_fixture("structure_colour_008.png")));
}

} // namespace
