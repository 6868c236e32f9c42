// The chooser's reading of the template index (as the desktop writes it)
// and its result file.
#include "templateindex.h"
#include "objects/templates.h"

#include "trov_test_dir.h"

#include "plat/env.h"
#include "plat/process.h"
#include "qveenv.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace template_index_test {

class TemplateIndex : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        std::filesystem::create_directories(dir_ / "RAM/Templates/17");
        std::filesystem::create_directories(dir_ / "TMP");
        QVESetEnv("DRAM", (dir_ / "RAM").c_str(), 1);
        QVESetEnv("TEMP", (dir_ / "TMP").c_str(), 1);
        index_ = dir_ / "RAM/Templates/17/index.17";
    }
    void TearDown() override {
        QVESetEnv("DRAM", nullptr, 1);
        QVESetEnv("TEMP", nullptr, 1);
    }
    TempDir dir_{"templateindex"};
    std::string index_;
};

// Entries written by the desktop's writer come back in their order, with
// names, descriptions (line feeds, more than one chunk) and paths.
TEST_F(TemplateIndex, ReadsWhatTheDesktopWrites) {
    const std::string long_text(250, 'x');
    ASSERT_EQ(1, Append_Template_Index_Entry(index_.c_str(), 2, "  Dach  ", "Zeile 1\nZeile 2"));
    ASSERT_EQ(1, Append_Template_Index_Entry(index_.c_str(), 1, "Dach", long_text.c_str()));
    ASSERT_EQ(1, Append_Template_Index_Entry(index_.c_str(), 5, "leer", ""));
    const std::vector<TEMPLATE_ENTRY> e = Read_Template_Index(17);
    ASSERT_EQ(3u, e.size());
    EXPECT_EQ(2, e[0].number);
    EXPECT_EQ("Dach", e[0].name);
    EXPECT_EQ("Zeile 1\nZeile 2", e[0].description);
    EXPECT_EQ((dir_ / "RAM") + "\\Templates\\17\\2.ppd", e[0].package);
    EXPECT_EQ((dir_ / "RAM") + "\\Templates\\17\\2.msk", e[0].symbol);
    EXPECT_EQ(1, e[1].number);
    EXPECT_EQ(long_text, e[1].description);
    EXPECT_EQ(5, e[2].number);
    EXPECT_EQ("leer", e[2].name);
    EXPECT_EQ("", e[2].description);
    // Another class has none.
    EXPECT_TRUE(Read_Template_Index(18).empty());
}

TEST_F(TemplateIndex, ResultFileHoldsThePathAsOneLine) {
    ASSERT_EQ(1, Write_Template_Result(17, "C:\\RAM\\Templates\\17\\2.ppd"));
    EXPECT_EQ("C:\\RAM\\Templates\\17\\2.ppd\n", trov_read_file(dir_ / "TMP/Template.17"));
    QVESetEnv("TEMP", (dir_ / "fehlt").c_str(), 1);
    EXPECT_EQ(0, Write_Template_Result(17, "x"));
}

} // namespace template_index_test

namespace template_demo_test {

// The demo installation's desk "Büro" holds two templates of class 101,
// filed in the build from its sample components: their packages carry the
// input data of "Dachträger" and "Pfette".
TEST(TemplateDemo, DeskHoldsTwoTemplatesOfClass101) {
    TempDir dir("templatedemo");
    ASSERT_TRUE(dir.ok());
    const std::string demo = dir / "demo", log = dir / "make_demo.txt";
    PLAT_SPAWN_OPTS o;
    o.output_file = log.c_str();
    o.stop_pipe = false;
    PLAT_PROC maker;
    ASSERT_EQ(0, plat_spawn({"/bin/bash", TROV_MAKE_DEMO, demo, std::string(TROV_DATA_OUT) + "/../bin", TROV_DATA_OUT},
                            &o, &maker));
    ASSERT_EQ(0, plat_proc_wait(&maker)) << trov_read_file(log);
    const std::string ram = demo + "/TROV/USER.1/RAM";
    QVESetEnv("DRAM", ram.c_str(), 1);
    const std::vector<TEMPLATE_ENTRY> e = Read_Template_Index(101);
    QVESetEnv("DRAM", nullptr, 1);
    ASSERT_EQ(2u, e.size());
    EXPECT_EQ(1, e[0].number);
    EXPECT_EQ("Dachtr\x84ger Einfeld", e[0].name);
    EXPECT_EQ(2, e[1].number);
    EXPECT_EQ("Pfette Halle", e[1].name);
    EXPECT_NE(std::string::npos, e[1].description.find('\n'));
    for (int n : {1, 2}) {
        const std::string p = trov_read_file(ram + "/Templates/101/" + std::to_string(n) + ".ppd");
        EXPECT_EQ(0u, p.find("QVE-PostPack V1\r\n")) << n;
        EXPECT_NE(std::string::npos, p.find("CNM=Eingabedaten\r\n")) << n;
        EXPECT_NE(std::string::npos, p.find(n == 1 ? "OBJ=Dachtr\x84ger" : "OBJ=Pfette")) << n;
        EXPECT_FALSE(trov_read_file(ram + "/Templates/101/" + std::to_string(n) + ".msk").empty()) << n;
    }
}

} // namespace template_demo_test
