// Annexpult on the headless display with the EN 1990 and EN 1991 sheets:
// their pictures for "Deutschland", and edits of a user copy's wind value
// and snow switch that reach BRAX-NADs.def on saving, while the same clicks
// change nothing of a shipped document.
#include "annex_test_util.h"

#include "golden_png.h"
#include "script_run_util.h"

#include <filesystem>
#include <string>

namespace test_annexpult_ec01 {

const std::string GOLDENS = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/";

// Screen places on 1024 x 768: the chapter tabs EC0 and EC1, the openers of
// the first two wind tables, of the snow topic (all topics closed, nine
// tables) and the check of snow rule 1 below it; the first field of the
// opened first wind table; toolbar save, copy and leave; the third list row
// and the name sheet's confirm button.
const char* const TAB_EC0 = "253 76";
const char* const TAB_EC1 = "298 76";
const char* const WALLS = "257 204";
const char* const FLAT_ROOFS = "257 229";
const char* const SNOW = "257 454";
const char* const SNOW_RULE_1 = "290 686";
const char* const FIRST_WIND_FIELD = "360 313";
const char* const SAVE = "265 29";
const char* const COPY = "78 28";
const char* const LEAVE = "491 30";
const char* const THIRD_ROW = "108 126";
const char* const NAME_OK = "612 450";

class Ec01Editor : public annex_test::Program {
  protected:
    ::testing::AssertionResult golden(const std::string& name) {
        return png_equals_new_golden(dir / name, GOLDENS + name);
    }
    // Opens the first wind table, types into its first field, closes it
    // again, opens the snow topic and clicks the check of rule 1.
    std::string edit_wind_and_snow(const std::string& value) {
        return click(TAB_EC1) + click(WALLS) + click(FIRST_WIND_FIELD) + "+200 text " + value +
               "\n+200 key Return\n" + click(WALLS) + click(SNOW) +
               click(SNOW_RULE_1);
    }
};

TEST_F(Ec01Editor, FactorAndActionSheetsOfDeutschland) {
    std::string out;
    EXPECT_EQ(run({"Deutschland"},
                  click(TAB_EC0) + shot("annex_ec0.png") + click(TAB_EC1) + click(FLAT_ROOFS) +
                      shot("annex_ec1.png") + click(FLAT_ROOFS) + click(LEAVE),
                  &out),
              0)
        << out;
    EXPECT_TRUE(golden("annex_ec0.png"));
    EXPECT_TRUE(golden("annex_ec1.png"));
}

TEST_F(Ec01Editor, WindValueAndSnowSwitchOfAUserCopyAreSaved) {
    user_nad(1, "Eins", 3);
    std::string out;
    const std::string script = click(THIRD_ROW) + edit_wind_and_snow("-1.35") + click(SAVE) +
                               "+200 key Return\n" + click(LEAVE);
    EXPECT_EQ(run({}, script, &out), 0) << out;
    const std::string tables = trov_read_file(dram + "/BRAX-NADs.def");
    // The first value of the first table, and rule 1 switched on (the
    // standard values hold rules 4 and 5 only).
    EXPECT_NE(tables.find("~TAB1\nEmpfehlung EN 1991-1-4\n -1.350 -1.400"), std::string::npos)
        << tables.substr(0, 300) << out;
    EXPECT_NE(tables.find("~TAB99\n 10 0 1 0 0 1 1 0 0 0 0 0\n"), std::string::npos) << tables;
}

TEST_F(Ec01Editor, TheSameClicksChangeNothingOfAShippedDocument) {
    std::string out;
    // The attempt on "Deutschland", then a copy of it saved: the copy holds
    // the shipped values.
    const std::string script = edit_wind_and_snow("9.99") + click(COPY) + click(NAME_OK) +
                               click(SAVE) + "+200 key Return\n" + click(LEAVE);
    EXPECT_EQ(run({"Deutschland"}, script, &out), 0) << out;
    const std::string tables = trov_read_file(dram + "/BRAX-NADs.def");
    ASSERT_NE(tables.find("~TAB1\n"), std::string::npos) << out;
    EXPECT_EQ(tables.find("9.990"), std::string::npos);
    EXPECT_NE(tables.find("~TAB99\n 10 0 1 1 1 0 2 2 1 1 1 1\n"), std::string::npos) << tables;
}

} // namespace test_annexpult_ec01
