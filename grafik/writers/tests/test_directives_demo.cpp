// The directives demo: its list against the list written out by hand from
// the directive table, and the hand-off of that list.
#include "print_run_util.h"

namespace {

class DirectivesDemo : public PrintInstallTest {};

TEST_F(DirectivesDemo, ListEqualsGoldenAndIsHandedOn) {
    int code = -1;
    std::string out = run_args(std::string(TROV_BIN_DIR) + "/directives_demo", {dir + "/a.kvl"}, &code);
    ASSERT_EQ(0, code) << out;
    EXPECT_EQ(slurp(std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/directives.kvl"), slurp(dir + "/a.kvl"));
    EXPECT_FALSE(recorded()); // without -p nothing is handed on

    // -p: the print manager gets the list and writes the spool file.
    set("STANDIN_SPOOL", "1");
    out = run_args(std::string(TROV_BIN_DIR) + "/directives_demo", {dir + "/b.kvl", "-p", "0x10"}, &code);
    EXPECT_EQ(0, code) << out;
    EXPECT_EQ("1\n", out);
    std::string job = recorded_job();
    EXPECT_NE(std::string::npos, job.find("\n1\n" + dir + "/b.kvl\n16\n")) << job;
    EXPECT_TRUE(std::filesystem::exists(spool + "/1.SRC"));
}

TEST_F(DirectivesDemo, UnwritableListFails) {
    int code = -1;
    std::string out = run_args(std::string(TROV_BIN_DIR) + "/directives_demo", {dir + "/no/such/a.kvl"}, &code);
    EXPECT_EQ(1, code) << out;
    EXPECT_NE(std::string::npos, out.find("kann nicht angelegt werden"));
}

} // namespace
