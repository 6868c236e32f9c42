// The desk's settings files: DESKCONF.BAT read into the environment (only
// the desk's own display variables) and the switches taken from it;
// WINCOLS.DEF read with its defaults and written.
#include "desk_test_util.h"

#include "deskconf.h"
#include "deskstate.h"

namespace {

class DeskConfig : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dram_.ok());
        DESK = DESK_STATE{};
        std::snprintf(DESK.dram, sizeof DESK.dram, "%s", dram_.path().c_str());
        for (const char* v : {"INFO.SAVE", "INFO.LOCK", "INFO.RESULT", "INFO.MEM", "MENUE.FONT", "BUTTON.CI",
                              "ANIMATION", "TROVFREMD"})
            QVESetEnv(v, nullptr, 1);
        Desk_Mark_Switches = {7, 7, 7, 7};
    }
    void TearDown() override {
        DESK = DESK_STATE{};
        Desk_Config_Reload_Animation = nullptr;
    }
    static std::string env(const char* name) {
        const char* v = QVEGetEnv(name);
        return v ? v : "(unset)";
    }
    TempDir dram_{"dram"};
};

int reloads = 0;

// SET in either case, the value up to the line end; a line without "=",
// a line of another command and names outside the desk's settings change
// nothing, the latter named on the console; the switches from the
// environment, 1 when missing or no number.
TEST_F(DeskConfig, ReadSetsOnlyTheDesksVariables) {
    const std::string path_before = env("PATH");
    write_file(dram_ / "DESKCONF.BAT",
               "SET MENUE.FONT=3\n"
               "set BUTTON.CI=12 13\r\n"
               "SET INFO.LOCK\n"
               "SET INFO.RESULT=0\n"
               "SET INFO.MEM=viel\n"
               "ECHO INFO.SAVE=0\n"
               "SET PATH=/tmp/boese\n"
               "SET TROVFREMD=1\n"
               "SET ANIMATION=0000001f\n");
    reloads = 0;
    Desk_Config_Reload_Animation = [] { ++reloads; };
    testing::internal::CaptureStdout();
    Read_Desk_Config();
    std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(env("MENUE.FONT"), "3");
    EXPECT_EQ(env("BUTTON.CI"), "12 13");
    EXPECT_EQ(env("ANIMATION"), "0000001f");
    EXPECT_EQ(env("INFO.LOCK"), "(unset)");
    EXPECT_EQ(env("INFO.SAVE"), "(unset)");
    EXPECT_EQ(env("PATH"), path_before);
    EXPECT_EQ(env("TROVFREMD"), "(unset)");
    EXPECT_NE(console.find("SET PATH"), std::string::npos) << console;
    EXPECT_NE(console.find("SET TROVFREMD"), std::string::npos) << console;
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(Desk_Mark_Switches.save, 1);
    EXPECT_EQ(Desk_Mark_Switches.lock, 1);
    EXPECT_EQ(Desk_Mark_Switches.result, 0);
    EXPECT_EQ(Desk_Mark_Switches.mem, 1);
}

TEST_F(DeskConfig, MissingFileChangesNothing) {
    QVESetEnv("MENUE.FONT", "2", 1);
    testing::internal::CaptureStdout();
    Read_Desk_Config();
    std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(console, "Can't open " + dram_.path() + "\\DESKCONF.BAT\n");
    EXPECT_EQ(env("MENUE.FONT"), "2");
    EXPECT_EQ(Desk_Mark_Switches.save, 7);
}

// Missing: the defaults; a number that cannot be read keeps its colour;
// written and read back; the desk background follows colour 5.
TEST_F(DeskConfig, ColoursFile) {
    const PX_COLOR P = 0x10000000;
    Desk_Colours_File(1);
    EXPECT_EQ(std::vector<PX_COLOR>(Desk_Colours, Desk_Colours + 5),
              (std::vector<PX_COLOR>{P + 171, P + 239, P + 191, P + 191, P + 243}));
    EXPECT_EQ(DESK.background, P + 243);
    write_file(dram_ / "WINCOLS.DEF", "1 2 x 4 5\n");
    Desk_Colours_File(1);
    EXPECT_EQ(std::vector<PX_COLOR>(Desk_Colours, Desk_Colours + 5),
              (std::vector<PX_COLOR>{1, 2, P + 191, P + 191, P + 243}));
    std::memcpy(Desk_Colours, DESK_COLOUR_PRESET, sizeof Desk_Colours);
    Desk_Colours_File(0);
    EXPECT_EQ(read_file(dram_ / "WINCOLS.DEF"), "268435627 268435695 268435647 268435647 268435691\n");
    Desk_Colours[4] = 0;
    Desk_Colours_File(1);
    EXPECT_EQ(DESK.background, P + 235);
}

} // namespace
