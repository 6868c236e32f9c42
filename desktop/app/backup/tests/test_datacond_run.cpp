// The data-condition sheet as the user works it: the desktop headless on
// the demo installation with an event script, "Büro" occupied, the beam
// "Dachträger" selected, the tool bar's sixth button opens "Datenzustand";
// its results chosen and compressed, the sheet ended; then "Ende" and
// " ja ". The folder holds the results' archive instead of the file, the
// history tells it and the folder's index keeps the compressed mark.
#include "desk_run_util.h"
#include "desk_test_util.h"

#include "golden_png.h"
#include "script_run_util.h"

#include "plat/png.h"

namespace datacond_run_test {

namespace fs = std::filesystem;

TEST(DataConditionRun, SixthButtonOpensTheSheetAndCompressesTheResults) {
    // The desktop's start-up connects the sheet to code 16; until it does,
    // the button only shows its notice.
    if (read_file(std::string(TROV_TEST_SOURCE_DIR) + "/../../deskmain.cpp").find("Install_Data_Condition_Operations") ==
        std::string::npos)
        GTEST_SKIP() << "the desktop's start-up does not install the data-condition sheet yet";
    TempDir dir("datacondrun");
    ASSERT_TRUE(dir.ok());
    DemoInstallation inst = Lay_Out_Desk_Run(dir.path());
    ASSERT_TRUE(inst.failure.empty()) << inst.failure;
    const std::string root = inst.demo + "/TROV/USER.1/ROOT";
    const std::string results = read_file(root + "/ABCD.ERG");
    ASSERT_FALSE(results.empty());
    // The beam at (40, 40) of the desk area (which begins at (2, 73)); the
    // sixth tool button at (192, 1) of the bar. The sheet (355 x 200, three
    // categories) in the middle of the 1024 x 768 screen: its corner at
    // (335, 284); the results' box at (96, 130), "komprimieren" at (14, 39)
    // and "Ende Datenzustand" at (284, 39) of it, 36 x 34 each.
    const std::string sheet = dir / "datacond.png";
    const std::string script = Script_Click("528 290") + "~2500 move 600 500\n" + Script_Click("76 140") +
                               Script_Click("212 22") + Script_Shot(sheet, "600 600") + Script_Click("437 420") +
                               Script_Click("367 340") + "~1500 move 600 600\n" + Script_Click("637 340") +
                               "~1000 move 600 500\n" + Script_Click("516 22") + Script_Click("565 425");
    std::string out;
    const int code = Run_With_Event_Script(std::string(TROV_DATA_OUT) + "/../bin/qvedesk", {}, script, dir.path(),
                                           inst.env, &out, 120000);
    EXPECT_EQ(code, 0) << out;
    // The sheet alone (the desk around it shows the clock).
    std::vector<uint32_t> screen;
    int w = 0, h = 0;
    ASSERT_EQ(plat_png_read(sheet.c_str(), screen, &w, &h), 0) << out;
    ASSERT_GE(w, 700);
    ASSERT_GE(h, 500);
    const int x0 = 330, y0 = 290, cw = 370, ch = 205;
    std::vector<uint32_t> part(size_t(cw) * ch);
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) part[size_t(y) * cw + x] = screen[size_t(y0 + y) * w + x0 + x];
    const std::string cut = dir / "datacond_sheet.png";
    ASSERT_EQ(plat_png_write(cut.c_str(), part.data(), cw, ch, cw), 0);
    EXPECT_TRUE(png_equals_new_golden(cut, std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/datacond/run.png"));
    EXPECT_FALSE(fs::exists(root + "/ABCD.ERG"));
    EXPECT_TRUE(fs::exists(root + "/ABCD_ERG.#C#"));
    EXPECT_NE(read_file(root + "/ABCD.HIS").find(" - Ergebnisse komprimiert\n"), std::string::npos)
        << read_file(root + "/ABCD.HIS");
    const std::string index = read_file(root + "/#DESKTOP");
    const size_t beam = index.find(" ABCD ");
    ASSERT_NE(beam, std::string::npos) << index;
    const size_t line = index.rfind('\n', beam) == std::string::npos ? 0 : index.rfind('\n', beam) + 1;
    // The print lists hold no file of their patterns: their changed mark
    // went with the sheet's count.
    EXPECT_EQ(index.substr(line, 20), "1 101 0003 0002 0001") << index;
    const std::string keep = plat_env_str("TROVFAILEDSHOTS");
    if (HasFailure() && !keep.empty() && fs::exists(sheet))
        fs::copy_file(sheet, keep + "/datacondrun-datacond.png", fs::copy_options::overwrite_existing);
    EXPECT_FALSE(fs::exists(inst.demo + "/TROV/USER.1/LOCKFILE"));
}

} // namespace datacond_run_test
