// The object info box (golden picture, the box left of an object at the
// right edge, rows missing without title or history) and the program
// lists of the demo registry (golden files; news.exe started once).
#include "desk_test_util.h"
#include "golden_png.h"
#include "sheet_answer_util.h"
#include "sheet_test_util.h"

#include "deskservices.h"
#include "deskstate.h"
#include "deskview.h"
#include "progreg.h"

#include "plat/clock.h"
#include "plat/png.h"
#include "qveenv.h"

#include <sys/stat.h>
#include <unistd.h>

namespace deskservices_test {

namespace fs = std::filesystem;
const std::string FIXTURES = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/deskservices";

class DeskServices : public DeskSheetTest {
  protected:
    void SetUp() override {
        DeskSheetTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(dir_.ok());
        ASSERT_EQ(0, chdir(dir_.path().c_str()));
        DESKV = DESK_VIEW{};
        DESKV.left = 2, DESKV.top = 73, DESKV.right = 860, DESKV.bottom = 700;
        obj_ = DESKTOP_OBJECT{};
        std::snprintf(obj_.name, sizeof obj_.name, "ABCD");
        std::snprintf(obj_.display_name, sizeof obj_.display_name, "%s", cp850("Träger Pos. 4").c_str());
        obj_.kind = 1;
        obj_.x = 100, obj_.y = 40, obj_.width = obj_.height = 64;
        cls_ = PROGRAM_CLASS{};
        std::snprintf(cls_.class_name, sizeof cls_.class_name, "Durchlauftr\x84ger");
    }
    void TearDown() override {
        DESKV = DESK_VIEW{};
        ASSERT_EQ(0, chdir(trov_test_private_root()));
        DeskSheetTest::TearDown();
    }
    TempDir dir_{"deskservices"};
    DESKTOP_OBJECT obj_;
    PROGRAM_CLASS cls_;
};

TEST_F(DeskServices, InfoBox) {
    write_file(dir_ / "ABCD.TIT", cp850("  Halle Nord  \nFeld 1\n\n   Achse B\n"));
    write_file(dir_ / "ABCD.HIS", "So 01.03.2020 (09:05) - als Tr\x84ger erzeugt\nMo 02.03.2020 (10:15) - berechnet\n");
    obj_.class_entry = &cls_;
    clear(px(200, 200, 200));
    Draw_Object_Info(&obj_);
    int x1, y1, x2, y2;
    Object_Info_Box(&obj_, &x1, &y1, &x2, &y2);
    // Right of the symbol with 10 pixels gap; the top 50 above the
    // object's (at 73 + 40 on the screen).
    EXPECT_EQ(x1, 2 + 100 + 64 + 10);
    EXPECT_EQ(y1, 73 + 40 - 50);
    const std::vector<uint32_t> pixels = grab(x1 - 2, y1 - 2, x2 + 2, y2 + 2);
    const std::string path = dir_ / "info.png";
    ASSERT_EQ(0, plat_png_write(path.c_str(), pixels.data(), x2 - x1 + 5, y2 - y1 + 5, x2 - x1 + 5));
    EXPECT_TRUE(png_equals_new_golden(path, FIXTURES + "/info.png"));
    // At the right edge the box opens to the left; low down it is moved
    // up to end 20 above the bottom.
    obj_.x = int16_t(NPIXEL_X - 80);
    obj_.y = int16_t(NPIXEL_Y - 120);
    Object_Info_Box(&obj_, &x1, &y1, &x2, &y2);
    EXPECT_EQ(x2, 2 + NPIXEL_X - 80 - 10 - 1);
    EXPECT_EQ(y2, NPIXEL_Y - 20);
    // Without title and history: only name and class, a smaller box.
    int w1 = x2 - x1, h1 = y2 - y1;
    fs::remove(dir_ / "ABCD.TIT");
    fs::remove(dir_ / "ABCD.HIS");
    Object_Info_Box(&obj_, &x1, &y1, &x2, &y2);
    EXPECT_LE(x2 - x1, w1);
    EXPECT_LT(y2 - y1, h1);
}

bool news_ran_once(const std::string& log) {
    return fs::exists(log) && read_file(log) == "news\n";
}

TEST_F(DeskServices, ProgramLists) {
    const std::string temp = dir_ / "TEMP", exec = dir_ / "EXEC";
    fs::create_directories(temp);
    fs::copy(TROV_DEMO_EXEC, exec, fs::copy_options::recursive);
    write_file(exec + "/news.exe", "#!/bin/sh\necho news >> \"" + (dir_ / "news.log") + "\"\n");
    chmod((exec + "/news.exe").c_str(), 0755);
    QVESetEnv("EXEC", exec.c_str(), 1);
    QVESetEnv("DATA", TROV_DEMO_DATA, 1);
    QVESetEnv("TEMP", temp.c_str(), 1);
    Program_Registry_Hooks.help_file = [](const char*) {};
    Load_Program_Registry();
    Program_Registry_Hooks = PROGRAM_REGISTRY_HOOKS{};
    ASSERT_GT(Program_Class_Count, 3);
    Write_Organizer_List();
    Write_Program_Lists();
    Write_Program_Lists();
    for (const char* f : {"organizer.lst", "apps.lst", "progs.lst"}) {
        const std::string golden = FIXTURES + "/" + f;
        if (!fs::exists(golden) && std::getenv("TROVWRITEGOLDEN")) fs::copy_file(temp + "/" + f, golden);
        EXPECT_EQ(read_file(temp + "/" + f), read_file(golden)) << f;
    }
    // news.exe: once, however often the lists are written.
    const uint64_t until = plat_clock_ms() + 10000;
    while (!news_ran_once(dir_ / "news.log") && plat_clock_ms() < until) usleep(20000);
    EXPECT_TRUE(news_ran_once(dir_ / "news.log"));
    QVESetEnv("EXEC", nullptr, 1);
    QVESetEnv("TEMP", nullptr, 1);
}

} // namespace deskservices_test

namespace deskservices_test {

// The film strip of the batch screen: bands, bars and sprocket holes.
TEST_F(DeskServices, BatchScreen) {
    clear(px(50, 100, 150));
    Draw_Batch_Screen();
    const uint32_t black = px(0, 0, 0), white = px(255, 255, 255), ground = px(50, 100, 150);
    const int H = NPIXEL_Y;
    struct { int x, y; uint32_t want; } cases[] = {
        {30, 100, black}, {30, 101, white}, {30, 104, black}, {30, 106, ground},
        {30, H - 104, white}, {30, H - 100, black}, {30, H - 99, ground},
        {13, 300, black}, {15, 300, white}, {18, 300, black}, {22, 300, black}, {23, 300, ground},
        {47, 300, black}, {12, 99, white}, {11, 98, black}, {24, 107, black}, {25, 300, ground},
    };
    for (auto& c : cases) EXPECT_EQ(at(c.x, c.y), c.want) << c.x << "," << c.y;
}

} // namespace deskservices_test
