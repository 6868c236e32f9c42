// The configuration sheets on the headless screen as the desktop shows
// them: each sheet's look against its reviewed golden, the files their OK
// writes (DESKCONF.BAT, WINCOLS.DEF), and the hardware sheet's printer and
// plotter symbols, also after the sheet was moved.
#include "sheet_answer_util.h"

#include "druckhof/job.h"

#include "desk_test_util.h"
#include "deskconf.h"
#include "deskconfigsheets.h"
#include "deskdraw.h"
#include "desklist.h"
#include "desksettings.h"
#include "tools/desktools.h"
#include "deskpointer.h"
#include "deskview.h"
#include "tools/installtool.h"
#include "progreg.h"

#include "qveenv.h"
#include "qvegraf.h"
#include "qvemouse.h"
#include "qveviewarea.h"

#include <unistd.h>

// The pixel layer's colour-number map, set back after the desk's palette.
extern int PX_Color_Map[281];

namespace configsheets_test {

namespace fs = std::filesystem;

class ConfigSheets : public DeskSheetTest {
  protected:
    void SetUp() override {
        DeskSheetTest::SetUp();
        ASSERT_TRUE(inst_.ok());
        home_ = inst_ / "USER.1";
        for (const char* d : {"USER.1/RAM", "EXEC", "TEMP"})
            fs::create_directories(inst_ / d);
        QVESetEnv("HOME", home_.c_str(), 1);
        QVESetEnv("DRAM", (home_ + "/RAM").c_str(), 1);
        QVESetEnv("EXEC", (inst_ / "EXEC").c_str(), 1);
        QVESetEnv("TEMP", (inst_ / "TEMP").c_str(), 1);
        fs::create_directories(dir + "/configsheets");
        // The desktop's screen: its sheets are placed from the screen's
        // size and fitted into the desk's screen base.
        old_x_ = NPIXEL_X, old_y_ = NPIXEL_Y;
        NPIXEL_X = PXScreen.width, NPIXEL_Y = PXScreen.height;
        std::copy(PX_Color_Map, PX_Color_Map + 23, saved_map_);
        saved_ci_ = {BLACK_CI, BUTTON_CI, MENUE_CI, MENUE_SHAD_CI, MENUE_SUN_CI, MENUE_LIN_CI};
        QVESetEnv("SCREENSAVE.FUNC", "0", 1);
        // The desk's palette also sets the screen base from NPIXEL_X and
        // NPIXEL_Y (without them every sheet is "zu breit" and lies off the
        // screen) and switches the always-called function off, which answers
        // the sheets here: on again.
        Setup_Desk_Palette();
        Activate_Call_Allways_Function(1);
        // The sheets in the desktop's own colours (the special colours), not
        // the sheet tests' colours.
        for (int k = 1; k <= 15; ++k)
            PS_COLORS[k - 1] = -k;
        saved_switches_ = Desk_Mark_Switches;
        for (int i = 0; i < 5; ++i)
            saved_colours_[i] = Desk_Colours[i];
        saved_keys_ = View_Area_Short_Keys;
        clear_desk_view();
        DESKV.left = 2, DESKV.top = 73, DESKV.right = 1000, DESKV.bottom = 700;
        desk_said().clear();
        Desk_Message_Sink = record_desk_message;
        ASSERT_EQ(chdir(home_.c_str()), 0);
    }
    void TearDown() override {
        clear_desk_view();
        Desk_Message_Sink = nullptr;
        Desk_Mark_Switches = saved_switches_;
        for (int i = 0; i < 5; ++i)
            Desk_Colours[i] = saved_colours_[i];
        Desktop_Settings.loaded = 0;
        Desk_Config_Hooks = DESK_CONFIG_HOOKS{};
        Desk_Config_Reload_Animation = nullptr;
        Desk_Config_Write_Settings = nullptr;
        Desk_Pointer_Hooks.animation_flags = nullptr;
        View_Area_Short_Keys = saved_keys_;
        Activate_Screen_Care_Function(0);
        // The display settings too: the next case's palette set-up would
        // take their click times.
        for (const char* v : {"HOME",
                              "DRAM",
                              "EXEC",
                              "TEMP",
                              "ANIMATION",
                              "MENUE.FONT",
                              "MENUE.COLOR",
                              "MENUE.SPACE",
                              "INFO.LOCK",
                              "INFO.SAVE",
                              "INFO.RESULT",
                              "INFO.MEM",
                              "SCREENSAVE.FUNC",
                              "SCREENSAVE.DELAY",
                              "BUTTON.CI",
                              "MENUE.CI",
                              "SHADOW.CI",
                              "SUNNY.CI",
                              "DARK.CI",
                              "MOUSE.CKEY",
                              "MOUSE.DCDT",
                              "MENUE.CLKT",
                              "BATCH.OPEN"})
            QVESetEnv(v, nullptr, 1);
        Config_Mouse_Event(0.3, 0);
        std::copy(saved_map_, saved_map_ + 23, PX_Color_Map);
        BLACK_CI = saved_ci_[0], BUTTON_CI = saved_ci_[1], MENUE_CI = saved_ci_[2];
        MENUE_SHAD_CI = saved_ci_[3], MENUE_SUN_CI = saved_ci_[4], MENUE_LIN_CI = saved_ci_[5];
        NPIXEL_X = old_x_, NPIXEL_Y = old_y_;
        ASSERT_EQ(0, chdir(trov_test_private_root()));
        DeskSheetTest::TearDown();
    }
    ::testing::AssertionResult shows(const std::string& title, const std::string& png) {
        return looks(title, "configsheets/" + png);
    }
    TempDir inst_{"configsheets"};
    std::string home_;
    int old_x_ = 0, old_y_ = 0;
    int saved_map_[23];
    std::vector<int> saved_ci_;
    DESK_MARK_SWITCHES saved_switches_{};
    PX_COLOR saved_colours_[5];
    VIEW_AREA_SHORT_KEYS saved_keys_{};
};

// The hardware sheet: its two symbols on the blue field; the open folder's
// objects and its active object are back afterwards.
TEST_F(ConfigSheets, HardwareSheetLooks) {
    DESKTOP_OBJECT* a = New_Desk_Object("<empty>");
    DESKTOP_OBJECT* b = New_Desk_Object("<empty>");
    DESKV.head = a, a->next = b, DESKV.tail = b;
    Active_Desk_Object = b;
    answer_with({{"Hardware Konfiguration", 8, ""}});
    Hardware_Configuration_Sheet();
    EXPECT_EQ(titles(), (std::vector<std::string>{"Hardware Konfiguration"}));
    EXPECT_TRUE(shows("Hardware Konfiguration", "hardware.png"));
    EXPECT_EQ(DESKV.head, a);
    EXPECT_EQ(DESKV.tail, b);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->next, nullptr);
    EXPECT_EQ(Active_Desk_Object, b);
}

// The desk configuration with each of its three sheets in turn, as a user
// works it: a mark switch turned off and confirmed, the preset colours and
// a palette square confirmed, the settings confirmed, then "Ende". Each
// sheet's look; DESKCONF.BAT and WINCOLS.DEF as the sheets' OK wrote them.
TEST_F(ConfigSheets, DeskConfigurationAsUsed) {
    const char* const settings[][2] = {
        {"MENUE.FONT", "4096"}, {"MENUE.COLOR", "11"},    {"MENUE.SPACE", "2"},
        {"INFO.LOCK", "00001"}, {"INFO.SAVE", "00001"},   {"INFO.RESULT", "00001"},
        {"INFO.MEM", "00001"},  {"SCREENSAVE.FUNC", "0"}, {"SCREENSAVE.DELAY", "300"},
        {"BUTTON.CI", "10"},    {"MENUE.CI", "11"},       {"SHADOW.CI", "12"},
        {"SUNNY.CI", "13"},     {"DARK.CI", "14"},        {"MOUSE.CKEY", "1"},
        {"MOUSE.DCDT", "300"},  {"MENUE.CLKT", "200"},    {"BATCH.OPEN", "0"},
    };
    for (const auto& s : settings)
        QVESetEnv(s[0], s[1], 1);
    QVESetEnv("ANIMATION", "ff", 1);
    Desk_Mark_Switches = {1, 1, 1, 1};
    Install_Desktop_Settings();
    Reload_Desktop_Settings();
    // Block 1, row 2, column 5 of the palette: entry 85 (the sheet's own
    // places count from the top of its title bar, 10 above the struct's y1).
    const int square_x = 16 + 152 + 5 * 18 + 8, square_y = 233 + 2 * 18 + 8 - 10;
    answer_with({{"Schreibtisch Konfiguration", 1, ""},
                 {"Bauteilsymbol Zusatzanzeige", 10, ""}, // the first switch: INFO.SAVE
                 {"Bauteilsymbol Zusatzanzeige", 1, ""},
                 {"Schreibtisch Konfiguration", 2, ""},
                 {"Schreibtisch-Farben", 1, ""},
                 {"Schreibtisch-Farben", 10, "", square_x, square_y},
                 {"Schreibtisch-Farben", 3, ""},
                 {"Schreibtisch Konfiguration", 3, ""},
                 {"Einstellungen", 2, ""},
                 {"Schreibtisch Konfiguration", 8, ""}});
    Desk_Configuration_Sheet();
    EXPECT_TRUE(g_answers.empty());
    EXPECT_TRUE(shows("Schreibtisch Konfiguration", "deskconfig.png"));
    EXPECT_TRUE(shows("Bauteilsymbol Zusatzanzeige", "marks.png"));
    EXPECT_TRUE(shows("Schreibtisch-Farben", "colours.png"));
    EXPECT_TRUE(shows("Einstellungen", "settings.png"));
    EXPECT_EQ(Desk_Mark_Switches.save, 0);
    EXPECT_STREQ(QVEGetEnv("INFO.SAVE"), "00000");
    EXPECT_EQ(read_file(home_ + "/RAM/WINCOLS.DEF"),
              "268435541 268435695 268435647 268435647 268435691\n");
    EXPECT_EQ(read_file(home_ + "/RAM/DESKCONF.BAT"),
              read_file(std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/configsheets/DESKCONF.BAT"));
    EXPECT_TRUE(desk_said().empty());
}

// Stand-ins for the print manager and the plan viewer: each notes its
// start and keeps the job file it found.
void configsheets_standins(const std::string& exec, const std::string& temp) {
    for (const char* name : {"Druckhof", "PLANSCHAU"}) {
        const std::string path = exec + "/" + name;
        write_file(path, std::string("#!/bin/sh\necho ") + name + " >> '" + temp + "/ran.log'\n" +
                             "[ -f '" + temp + "/#PRINT.JOB' ] && cp '" + temp + "/#PRINT.JOB' '" +
                             temp + "/seen.job'\nexit 0\n");
        fs::permissions(path, fs::perms::owner_all);
    }
}

// Moved by its title bar, the sheet takes its symbols along: it looks the
// same at its new place, and a click on the printer's place there starts
// the print manager with the settings job, the plotter's the plan viewer.
TEST_F(ConfigSheets, HardwareSheetMovedAndUsed) {
    const std::string temp = inst_ / "TEMP";
    configsheets_standins(inst_ / "EXEC", temp);
    answer_with({{"Hardware Konfiguration", 0, "", -1, -1, -120, 90},
                 {"Hardware Konfiguration", 1, ""},
                 {"Hardware Konfiguration", 2, ""},
                 {"Hardware Konfiguration", 0, "look"},
                 {"Hardware Konfiguration", 8, ""}});
    Hardware_Configuration_Sheet();
    EXPECT_TRUE(g_answers.empty());
    ASSERT_EQ(g_seen_sheets.size(), 3u);
    // After both symbols were drawn active and normal again at their
    // places: still the same look.
    EXPECT_TRUE(g_seen_sheets[2].pixels == g_seen_sheets[0].pixels)
        << "the symbols did not follow the sheet";
    const SeenSheet &before = g_seen_sheets[0], &after = g_seen_sheets[1];
    // The outline moves in steps of its grid: left and down, about as far.
    EXPECT_LT(std::abs(after.x1 - before.x1 + 120), 30) << after.x1 - before.x1;
    EXPECT_LT(std::abs(after.y1 - before.y1 - 90), 30) << after.y1 - before.y1;
    EXPECT_TRUE(after.pixels == before.pixels) << "the moved sheet looks different";
    EXPECT_EQ(read_file(temp + "/ran.log"), "Druckhof\nPLANSCHAU\n");
    char first[200];
    std::snprintf(first, sizeof first, "%d 6 2 7 15 1 4 %d %d %d %d %d\n", BLACK_CI, BUTTON_CI,
                  MENUE_CI, MENUE_SHAD_CI, MENUE_SUN_CI, MENUE_LIN_CI);
    // The print manager's reader takes it as a settings job.
    ASSERT_EQ(Read_Print_Job((temp + "/seen.job").c_str()), 1);
    EXPECT_EQ(KVL_JOB.mode, 3);
    EXPECT_EQ(KVL_JOB.project_lines, 0);
    EXPECT_EQ(KVL_JOB.options, 0);
    EXPECT_STREQ(KVL_JOB.printer_definition, "$PRNTWIN.DEF");
    EXPECT_STREQ(KVL_JOB.printer_description, "Windows-Drucker");
    EXPECT_STREQ(KVL_JOB.second_definition, "PRN1_WIN.DEF");
    EXPECT_STREQ(KVL_JOB.identification, "0000");
    EXPECT_STREQ(KVL_JOB.program_string, "KVL-TEST");
    EXPECT_STREQ(KVL_JOB.port_word, "WINSPOOL");
    KVL_JOB = KVL_PRINT_JOB{};
    EXPECT_EQ(
        read_file(temp + "/seen.job"),
        std::string(first) +
            " 3 0 0\n$PRNTWIN.DEF\n\xAEWindows-Drucker\xAF\nPRN1_WIN.DEF\n0000\nKVL-TEST\nWINSPOOL "
            "0 0 0 0 0\n");
}

// The Installationen sheet with two programs in the list.
TEST_F(ConfigSheets, InstallationsSheetLooks) {
    const std::string exec = inst_ / "EXEC";
    write_file(exec + "/STUETZE/APP0007.DEF", cp850(simple_def("", "Stütze")));
    write_file(exec + "/TRAEGER/APP0009.DEF", cp850(simple_def("", "Träger")));
    Program_Registry_Hooks = PROGRAM_REGISTRY_HOOKS{};
    Program_Registry_Hooks.help_file = [](const char*) {};
    Load_Program_Registry();
    ASSERT_EQ(Installation_Program_List().size(), 2u);
    answer_with({{"Installationen", 4, ""}});
    Installations_Tool();
    EXPECT_TRUE(shows("Installationen", "installations.png"));
    EXPECT_TRUE(fs::exists(exec + "/STUETZE/APP0007.DEF"));
    Program_Registry_Hooks = PROGRAM_REGISTRY_HOOKS{};
    Program_Class_Count = 0;
}

// The colour sheet by itself: a click into the preview's kind-3 tool
// chooses colour 3 (its radio button follows), a palette square sets it, a
// click into the gap between two blocks changes nothing; OK writes them.
TEST_F(ConfigSheets, ColourChosenInThePreview) {
    const PX_COLOR before[5] = {0x10000000 + 171, 0x10000000 + 239, 0x10000000 + 191,
                                0x10000000 + 191, 0x10000000 + 243};
    for (int i = 0; i < 5; ++i)
        Desk_Colours[i] = before[i];
    // Places from the top of the title bar, 10 above the struct's y1.
    answer_with({{"Schreibtisch-Farben", 20, "", 420, 150 - 10},
                 {"Schreibtisch-Farben", 0, "look"},
                 {"Schreibtisch-Farben", 10, "", 16 + 18 + 8, 233 + 8 - 10},
                 {"Schreibtisch-Farben", 10, "", 16 + 152 - 4, 240 - 10},
                 {"Schreibtisch-Farben", 3, ""}});
    Desk_Colours_Sheet();
    EXPECT_TRUE(g_answers.empty());
    ASSERT_EQ(g_seen_sheets.size(), 2u);
    // The radio button of colour 3 now chosen: the look changed.
    EXPECT_FALSE(g_seen_sheets[1].pixels == g_seen_sheets[0].pixels);
    EXPECT_EQ(read_file(home_ + "/RAM/WINCOLS.DEF"),
              "268435627 268435695 268435457 268435647 268435699\n");
}

// The internet panel at the screen's right edge with the installation's
// picture; its third area closes it without an action.
TEST_F(ConfigSheets, InternetPanelLooks) {
    // The view area lies 3 pixels inside the panel; the third area of the
    // picture spans (5, 91)-(120, 117).
    answer_with({{"", 1, "", 3 + 60, 3 + 104}});
    EXPECT_EQ(Internet_Panel(), 0);
    EXPECT_TRUE(g_answers.empty());
    EXPECT_TRUE(shows("", "internet.png"));
}

// The drawer's tool keys of the demo installation name their programs as
// the table of tool windows does (compared case-sensitively there), so
// that a running tool is brought up instead of started a second time.
TEST(DemoDrawer, ToolKeysAsTheWindowTable) {
    const std::string drawer =
        read_file((fs::path(TROV_DEMO_EXEC).parent_path() / "USER/RAM/DRAWER.DEF").string());
    ASSERT_FALSE(drawer.empty());
    int matched = 0;
    for (int row = 0; DESK_TOOL_TABLE[row].key; ++row) {
        const std::string key = DESK_TOOL_TABLE[row].key;
        for (size_t at = drawer.find("|C:"); at != std::string::npos;
             at = drawer.find("|C:", at + 1)) {
            const std::string item = drawer.substr(at + 1, drawer.find('\xAF', at) - at - 1);
            if (item.size() != key.size() ||
                !std::equal(item.begin(), item.end(), key.begin(), [](char a, char b) {
                    return std::toupper(static_cast<unsigned char>(a)) ==
                           std::toupper(static_cast<unsigned char>(b));
                }))
                continue;
            EXPECT_EQ(item, key);
            ++matched;
        }
    }
    EXPECT_GE(matched, 3); // NACHZUG, Annexpult, Lastaus
}

} // namespace configsheets_test
