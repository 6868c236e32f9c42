// appdefinfo as a program: the demo installation's registry listing, the
// category walk and the error files from the command line.
#include "desk_test_util.h"
#include "golden_png.h"
#include "tool_run_util.h"

namespace {

class AppDefInfo : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        QVESetEnv("DATA", TROV_DEMO_DATA, 1);
        QVESetEnv("EXEC", nullptr, 1);
        QVESetEnv("TROVINPUT", nullptr, 1);
    }
    TempDir dir_{"appdefinfo"};
};

TEST_F(AppDefInfo, TheDemoRegistryEqualsItsReviewedListing) {
    ToolRun r = run_tool(dir_, "appdefinfo", {TROV_DEMO_EXEC});
    EXPECT_EQ(0, r.code) << r.err;
    EXPECT_EQ(read_file(std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/appdefinfo_demo.txt"),
              r.out);
}

TEST_F(AppDefInfo, WalkAndErrorFilesFromTheCommandLine) {
    write_file(dir_ / "P/ABCD.EIN", "12345");
    write_file(dir_ / "P/ABCD12.DAT", "12");
    write_file(dir_ / "P/ABCD.ERG", "123");
    write_file(dir_ / "P/ABCD_ERG.#C#", "1234567");
    ToolRun r =
        run_tool(dir_, "appdefinfo", {TROV_DEMO_EXEC, "--walk", "101", "1", dir_ / "P/ABCD"});
    EXPECT_EQ("Bytes 5, Dateien 2\n", r.out);
    r = run_tool(dir_, "appdefinfo",
                 {TROV_DEMO_EXEC, "--walk", "101", "1", dir_ / "P/ABCD", "--packed", "--delete"});
    EXPECT_EQ("Bytes 7, Dateien 1\n", r.out);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "P/ABCD_ERG.#C#"));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "P/ABCD.ERG"));

    write_file(dir_ / "P/ABCD.ERF", "#NO 17 X5 2.5\n#NO 18 A1 12\n");
    r = run_tool(dir_, "appdefinfo",
                 {TROV_DEMO_EXEC, "--errors", dir_ / "P/ABCD", "--class", "101", "--kvl",
                  dir_ / "P/ABCD.KVL"});
    EXPECT_EQ(0, r.code) << r.err;
    EXPECT_EQ("#RD\nStab X5: Ausnutzung 2.5\nAuflager A1 abgehoben (Kraft 12 kN)\n", r.out);
    EXPECT_NE(std::string::npos, read_file(dir_ / "P/ABCD.KVL").find(" Stab X5: Ausnutzung 2.5\n"));

    r = run_tool(dir_, "appdefinfo",
                 {TROV_DEMO_EXEC, "--errors", dir_ / "P/ABCD", "--class", "101", "--cancelled"});
    EXPECT_EQ(read_file(std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/cancelled.erf"), r.out);
}

TEST_F(AppDefInfo, TheServiceMenuOpensItsSubMenuAndRunsTheChosenEntry) {
    // Down to "Service" (the grey item is passed over), into its sub-menu,
    // the picture, then the second entry of the sub-menu.
    write_file(dir_ / "in.txt", "+300 key Down\n+50 key Down\n+50 key Right\n+100 screenshot " +
                                    (dir_ / "menu.png") +
                                    "\n+50 key Down\n+50 key Return\n+3000 key Escape\n");
    QVESetEnv("TROVINPUT", (dir_ / "in.txt").c_str(), 1);
    ToolRun r = run_tool(dir_, "appdefinfo", {TROV_DEMO_EXEC, "--menu", "101"});
    QVESetEnv("TROVINPUT", nullptr, 1);
    EXPECT_EQ(0, r.code) << r.err;
    EXPECT_EQ(
        cp850(
            "Gewählt: «Fehlermeldungen» Art 9 (intern), Programm «_SHOW_ERROR_FILE», Maske 0x0000\n"
            "Menü-Ergebnis 0\n"),
        r.out);
    EXPECT_TRUE(png_equals_golden(dir_ / "menu.png", std::string(TROV_TEST_SOURCE_DIR) +
                                                         "/fixtures/menu_101_service.png"));

    // The print menu: its first entry. (Escape, should a key go amiss,
    // closes the menu instead of leaving it waiting.)
    write_file(dir_ / "in.txt", "+300 key Down\n+50 key Return\n+3000 key Escape\n");
    QVESetEnv("TROVINPUT", (dir_ / "in.txt").c_str(), 1);
    r = run_tool(dir_, "appdefinfo", {TROV_DEMO_EXEC, "--menu", "101", "print"});
    QVESetEnv("TROVINPUT", nullptr, 1);
    EXPECT_EQ(cp850("Gewählt: «Drucken» Art 1 (Programm), Programm «trprint», Maske "
                    "0x0004\nMenü-Ergebnis 0\n"),
              r.out);
}

} // namespace
