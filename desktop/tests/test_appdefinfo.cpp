// appdefinfo as a program: the demo installation's registry listing, the
// category walk and the error files from the command line.
#include "desk_test_util.h"
#include "tool_run_util.h"

namespace {

class AppDefInfo : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.ok());
        QVESetEnv("DATA", TROV_DEMO_DATA, 1);
        QVESetEnv("EXEC", nullptr, 1);
        QVESetEnv("TROVINPUT", nullptr, 1);
    }
    TempDir dir_{"appdefinfo"};
};

TEST_F(AppDefInfo, TheDemoRegistryEqualsItsReviewedListing)
{
    ToolRun r = run_tool(dir_, "appdefinfo", {TROV_DEMO_EXEC});
    EXPECT_EQ(0, r.code) << r.err;
    EXPECT_EQ(read_file(std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/appdefinfo_demo.txt"), r.out);
}

TEST_F(AppDefInfo, WalkAndErrorFilesFromTheCommandLine)
{
    write_file(dir_ / "P/ABCD.EIN", "12345");
    write_file(dir_ / "P/ABCD12.DAT", "12");
    write_file(dir_ / "P/ABCD.ERG", "123");
    write_file(dir_ / "P/ABCD_ERG.#C#", "1234567");
    ToolRun r = run_tool(dir_, "appdefinfo", {TROV_DEMO_EXEC, "--walk", "101", "1", dir_ / "P/ABCD"});
    EXPECT_EQ("Bytes 5, Dateien 2\n", r.out);
    r = run_tool(dir_, "appdefinfo", {TROV_DEMO_EXEC, "--walk", "101", "1", dir_ / "P/ABCD", "--packed", "--delete"});
    EXPECT_EQ("Bytes 7, Dateien 1\n", r.out);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "P/ABCD_ERG.#C#"));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "P/ABCD.ERG"));

    write_file(dir_ / "P/ABCD.ERF", "#NO 17 X5 2.5\n#NO 18 A1 12\n");
    r = run_tool(dir_, "appdefinfo", {TROV_DEMO_EXEC, "--errors", dir_ / "P/ABCD", "--class", "101", "--kvl",
                                      dir_ / "P/ABCD.KVL"});
    EXPECT_EQ(0, r.code) << r.err;
    EXPECT_EQ("#RD\nStab X5: Ausnutzung 2.5\nAuflager A1 abgehoben (Kraft 12 kN)\n", r.out);
    EXPECT_NE(std::string::npos, read_file(dir_ / "P/ABCD.KVL").find(" Stab X5: Ausnutzung 2.5\n"));

    r = run_tool(dir_, "appdefinfo", {TROV_DEMO_EXEC, "--errors", dir_ / "P/ABCD", "--class", "101", "--cancelled"});
    EXPECT_EQ(read_file(std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/cancelled.erf"), r.out);
}

} // namespace
