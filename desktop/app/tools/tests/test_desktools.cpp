// The desk tools' dispatcher: built-in keys compared whole (a name only
// beginning with one runs its item key), #KVLHEAD only deselected, help by
// the tool's name, the internet panel's choices; the settings (ANIMATION,
// user strings, the sheet's OK and cancel, line 19 of DESKCONF.BAT); the
// configuration's files (DESKCONF.BAT, WINCOLS.DEF, the print manager's
// settings job) and the colour sheet's palette and preview choices.
#include "desk_test_util.h"
#include "sheet_test_util.h"

#include "deskconf.h"
#include "desk/deskconfigsheets.h"
#include "desk/deskdispatch.h"
#include "desk/deskdraw.h"
#include "deskmsg.h"
#include "desk/desksettings.h"
#include "desktools.h"
#include "deskview.h"
#include "drawer.h"

#include "plat/events.h"
#include "plat/registry.h"
#include "qveenv.h"
#include "qveframe.h"
#include "qvekeys.h"
#include "qvepx.h"
#include "qvereg.h"
#include "qvesheet.h"
#include "qveviewarea.h"

#include <unistd.h>

namespace desktools_test {

namespace fs = std::filesystem;

std::vector<std::string> g_called;
int g_ended = 0;

class DeskTools : public SheetTest {
  protected:
    void SetUp() override {
        SheetTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(dir_.ok());
        home_ = dir_ / "USER.1";
        fs::create_directories(home_ + "/RAM");
        fs::create_directories(dir_ / "EXEC");
        fs::create_directories(dir_ / "TEMP");
        QVESetEnv("HOME", home_.c_str(), 1);
        QVESetEnv("DRAM", (home_ + "/RAM").c_str(), 1);
        QVESetEnv("EXEC", (dir_ / "EXEC").c_str(), 1);
        QVESetEnv("TEMP", (dir_ / "TEMP").c_str(), 1);
        clear_desk_view();
        g_called.clear();
        g_ended = 0;
        Desk_Tool_Hooks.calculator = [] { g_called.push_back("calc"); };
        Desk_Tool_Hooks.hardware_sheet = [] { g_called.push_back("hardware"); };
        Desk_Tool_Hooks.desk_config_sheet = [] { g_called.push_back("desk"); };
        Desk_Tool_Hooks.installations_tool = [] { g_called.push_back("install"); };
        Desk_Tool_Hooks.messenger_sheet = [] { g_called.push_back("chat"); };
        Desk_Tool_Hooks.help = [](const char* key) {
            g_called.push_back(std::string("help ") + key);
            return 1;
        };
        Desk_Tool_Hooks.open_address = [](const char* a) {
            g_called.push_back(std::string("open ") + a);
            return 1;
        };
        Drawer_Hooks.end_desktop = [] { ++g_ended; };
        desk_said().clear();
        Desk_Message_Sink = record_desk_message;
        ASSERT_EQ(chdir(home_.c_str()), 0);
    }
    void TearDown() override {
        clear_desk_view();
        Desk_Tool_Hooks = DESK_TOOL_HOOKS{};
        Drawer_Hooks = DRAWER_HOOKS{};
        Desk_Message_Sink = nullptr;
        Desktop_Settings.loaded = 0;
        for (const char* v : {"HOME", "DRAM", "EXEC", "TEMP", "ANIMATION", "INFO.SAVE", "INFO.LOCK", "INFO.RESULT",
                              "INFO.MEM", "MENUE.FONT"})
            QVESetEnv(v, nullptr, 1);
        ASSERT_EQ(0, chdir(trov_test_private_root()));
        SheetTest::TearDown();
    }
    static DESKTOP_OBJECT* tool(const char* name, const char* text) {
        DESKTOP_OBJECT* o = New_Desk_Object("<empty>");
        std::snprintf(o->name, sizeof o->name, "%s", name);
        std::snprintf(o->display_name, sizeof o->display_name, "%s", text);
        o->kind = 3;
        Active_Desk_Object = o;
        return o;
    }
    TempDir dir_{"desktools"};
    std::string home_;
};

// Each name against the table: exactly the built-in tool runs, a longer
// name runs its item key (here an X: item, which ends the desktop), and the
// tool is deselected afterwards in every case.
TEST_F(DeskTools, RunCookieDispatch) {
    write_file(dir_ / "EXEC/Lastaus", "");
    const std::string action = home_ + "/ACTION.BAT";
    struct Case {
        const char* name;
        const char* called; // "" nothing
        int ends;
    } cases[] = {
        {"#CALC", "calc", 0},
        {"#CALCULATOR", "", 1},
        {"#HILFE", "help Index", 0},
        {"#HILFE2", "", 1},
        {"#KVLHEAD", "", 0},
        {"#HARDW", "hardware", 0},
        {"#DESK", "desk", 0},
        {"#DESKTOP", "", 1},
        {"#INSTALL", "install", 0},
        {"#CHAT", "chat", 0},
        {"#chat", "", 1},
    };
    for (const Case& c : cases) {
        fs::remove(action);
        g_called.clear();
        g_ended = 0;
        clear_desk_view();
        tool(c.name, "Lastaus|X:Lastaus");
        Run_Cookie();
        const std::string got = g_called.empty() ? "" : g_called[0];
        EXPECT_EQ(got, c.called) << c.name;
        EXPECT_LE(g_called.size(), 1u) << c.name;
        EXPECT_EQ(g_ended, c.ends) << c.name;
        EXPECT_EQ(fs::exists(action), c.ends == 1) << c.name;
        EXPECT_EQ(Active_Desk_Object, nullptr) << c.name;
    }
    EXPECT_EQ(read_file(action), "SET DRAW=OFF\r\n" + std::string(dir_ / "EXEC") + "\\Lastaus \r\n");
    // The menu keys reach the same functions.
    Install_Desk_Tools();
    g_called.clear();
    tool("#CALC", "");
    EXPECT_EQ(Dispatch_Desk_Key("_RUNCOOKIE"), 1);
    tool("#HARDW", "");
    EXPECT_EQ(Dispatch_Desk_Key("_HELPCOOKIE"), 1);
    EXPECT_EQ(Active_Desk_Object, nullptr);
    tool("#DESK", "");
    EXPECT_EQ(Dispatch_Desk_Key("_DEAKTIVATECOOKIE"), 1);
    EXPECT_EQ(Active_Desk_Object, nullptr);
    EXPECT_EQ(g_called, (std::vector<std::string>{"calc", "help #HARDW"}));
}

// What reaches the start script: a plain program of EXEC, plain arguments
// (a '#' would make the rest of the line a comment of the shell).
TEST_F(DeskTools, CommandsForTheStartScript) {
    write_file(dir_ / "EXEC/Zeilwerk", "");
    const struct {
        const char* command;
        int allowed;
    } cases[] = {{"Zeilwerk Notizen", 1}, {"Zeilwerk", 1},        {"Zeilwerk #x", 0}, {"Zeilwerk a\\b", 0},
                 {"Fehlt", 0},            {"..\\Zeilwerk", 0},  {"", 0},            {"Zeilwerk $HOME", 0}};
    for (const auto& c : cases) EXPECT_EQ(Drawer_Command_Allowed(c.command), c.allowed) << c.command;
}

// The internet panel: leaving it (0) or its third area starts nothing; the
// first opens the installation's address from the machine hive; without an
// address nothing is opened.
TEST_F(DeskTools, InternetPanel) {
    static int area = 0;
    Desk_Tool_Hooks.internet_panel = [] { return area; };
    for (int a : {0, 1}) {
        area = a;
        g_called.clear();
        tool("#INTERNET", "");
        Run_Cookie();
        EXPECT_TRUE(g_called.empty()) << a;
        EXPECT_EQ(Active_Desk_Object, nullptr);
    }
    plat_reg_set(PLAT_HIVE_MACHINE, Get_Install_Key_Path(), DESK_WEB_ADDRESS_VALUE, PLAT_REG_SZ,
                 "C:\\TROV\\HILFE\\web.htm", true);
    area = 1;
    tool("#INTERNET", "");
    Run_Cookie();
    EXPECT_EQ(g_called, (std::vector<std::string>{"open C:\\TROV\\HILFE\\web.htm"}));
}

// ANIMATION and the user strings: a missing or damaged value keeps the
// default, 0 switches every animation off; OK takes exactly the three
// edited bits and line 19 says 00000007; cancel keeps changed short keys
// for the run without storing them.
TEST_F(DeskTools, Settings) {
    struct Case {
        const char* animation; // null: unset
        int flags;
    } cases[] = {{nullptr, -1}, {"0", 0}, {"zz", -1}, {"5", 5}, {"ff", 0xff}};
    for (const Case& c : cases) {
        QVESetEnv("ANIMATION", c.animation, 1);
        Reload_Desktop_Settings();
        EXPECT_EQ(Get_Animation_Flags(~0), c.flags) << (c.animation ? c.animation : "unset");
    }
    QVESetEnv("ANIMATION", "0", 1);
    Reload_Desktop_Settings();
    EXPECT_EQ(Get_Animation_Flags(DESK_ANIMATE_FOLDER | DESK_ANIMATE_DRAWER | DESK_ANIMATE_INFO), 0);

    // Damaged user strings keep the defaults.
    QVESetUserString("SetAddedTextFlag", "kaputt");
    QVESetUserString("ConsoleOpenFlag", "3");
    QVESetEnv("ANIMATION", "ff", 1);
    Reload_Desktop_Settings();
    EXPECT_EQ(Get_Added_Text_Flag(), 1);
    EXPECT_EQ(Desktop_Settings.console, 3);

    // Cancel: a changed short key holds for the run, unstored.
    Set_Desk_Short_Key(0, 1);
    EXPECT_EQ(View_Area_Short_Keys.escape, 1);
    char buf[16] = "";
    EXPECT_EQ(QVEGetUserString("UseSheetBreakShortKey", buf, sizeof buf), 0);

    // OK with the three boxes ticked.
    DESKTOP_SETTINGS_EDIT e = Desktop_Settings_Edit_Copy();
    e.folder_animation = e.drawer_animation = e.info_flags = 1;
    e.added_text = 0;
    Confirm_Desktop_Settings(e);
    EXPECT_EQ(QVEGetUserString("UseSheetBreakShortKey", buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "1");
    Install_Desktop_Settings();
    QVESetEnv("MENUE.FONT", "2", 1);
    ASSERT_EQ(Write_Desk_Config(), 1);
    const std::string conf = read_file(home_ + "/RAM/DESKCONF.BAT");
    EXPECT_EQ(conf.substr(0, 18), "SET MENUE.FONT=2\nS");
    EXPECT_NE(conf.find("SET BATCH.OPEN=\nSET ANIMATION=00000007\n"), std::string::npos) << conf;
    EXPECT_EQ(std::count(conf.begin(), conf.end(), '\n'), 19);
    EXPECT_EQ(QVEGetUserString("SetAddedTextFlag", buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "0");
    // Read back: the settings follow the file.
    QVESetEnv("ANIMATION", nullptr, 1);
    Read_Desk_Config();
    EXPECT_EQ(Get_Animation_Flags(~0), 7);
    Desk_Config_Reload_Animation = nullptr;
    Desk_Config_Write_Settings = nullptr;
}

// The Escape of the settings holds for the run's sheets at once: switched
// on, Escape ends a sheet with the code of its cancel button; switched off
// it does nothing (the sheet goes on until the test ends it).
TEST_F(DeskTools, EscapeOfTheSettingsHoldsForTheSheetsAtOnce) {
    static int passes, done;
    // The short keys act on sheets above the program's main sheet.
    ASSERT_EQ(Define_Prop_Sheet(0, 0, 639, 479, 0, 0, "", 2, -2), 0);
    Add_Escape_Area_to_PS(0, 0, 10, 10, 1, 0);
    Activate_Prop_Sheet();
    for (const int on : {1, 0}) {
        SCOPED_TRACE(on ? "on" : "off");
        Set_Desk_Short_Key(0, on);
        clearkeybuffer();
        ASSERT_EQ(Define_Prop_Sheet(100, 100, 300, 220, 1, 1, "Kurz", 4, 1), 0);
        Add_Single_Button_to_PS(120, 170, 1, 5, "abbrechen", nullptr);
        passes = done = 0;
        Set_Prop_Sheet_ReturnFlag(&done);
        // Escape waits before the first pass; ten passes later it was not
        // taken.
        Set_CallSometimesFunc_to_PS([] {
            if (++passes >= 10) done = 1;
        });
        Activate_Prop_Sheet();
        PLAT_EVENT escape;
        escape.type = PLAT_EV_CHAR;
        escape.key = 0;
        escape.ch = 27;
        escape.mods = 0;
        plat_events_post(QVEFrameHandle(), &escape);
        const int code = Edit_Prop_Sheet();
        Undefine_Prop_Sheet();
        EXPECT_EQ(code, on ? 5 : 0);
        clearkeybuffer();
    }
    Undefine_Prop_Sheet();
}

// The configuration's files: changed switches as "%05d"; the preset and OK
// give the colours of the installation; a file that cannot be written is
// reported by name.
TEST_F(DeskTools, ConfigurationFiles) {
    Desk_Mark_Switches = {1, 1, 1, 1};
    QVESetEnv("INFO.SAVE", "1", 1);
    const int values[4] = {0, 1, 1, 12};
    Store_Mark_Switches(values);
    EXPECT_STREQ(QVEGetEnv("INFO.SAVE"), "00000");
    EXPECT_STREQ(QVEGetEnv("INFO.MEM"), "00012");
    EXPECT_EQ(QVEGetEnv("INFO.LOCK"), nullptr);
    const std::string conf = read_file(home_ + "/RAM/DESKCONF.BAT");
    EXPECT_NE(conf.find("SET INFO.SAVE=00000\n"), std::string::npos);
    EXPECT_NE(conf.find("SET INFO.LOCK=\n"), std::string::npos);

    int preset[5];
    for (int i = 0; i < 5; ++i) preset[i] = DESK_COLOUR_PRESET[i];
    ASSERT_EQ(Store_Desk_Colours(preset), 1);
    EXPECT_EQ(read_file(home_ + "/RAM/WINCOLS.DEF"), "268435627 268435695 268435647 268435647 268435691\n");

    // A folder in the file's place: both writes fail with a message.
    fs::remove(home_ + "/RAM/WINCOLS.DEF");
    fs::remove(home_ + "/RAM/DESKCONF.BAT");
    fs::create_directories(home_ + "/RAM/WINCOLS.DEF");
    fs::create_directories(home_ + "/RAM/DESKCONF.BAT");
    desk_said().clear();
    EXPECT_EQ(Store_Desk_Colours(preset), 0);
    EXPECT_EQ(Write_Desk_Config(), 0);
    ASSERT_EQ(desk_said().size(), 2u);
    EXPECT_NE(desk_said()[0].find("WINCOLS.DEF"), std::string::npos) << desk_said()[0];
    EXPECT_NE(desk_said()[1].find("DESKCONF.BAT"), std::string::npos) << desk_said()[1];
}

// A desk without its configuration file yet: the mark switches the desk
// starts with (data mark and size off) are written into the file at the
// session's end and read back as they stood at the next start, not as
// "on" (the value an empty variable gives).
TEST_F(DeskTools, MarkSwitchesKeptThroughTheConfigurationFile) {
    const char* const names[] = {"INFO.SAVE", "INFO.LOCK", "INFO.RESULT", "INFO.MEM"};
    for (const char* v : names) QVESetEnv(v, nullptr, 1);
    Read_Desk_Display_Settings();
    const DESK_MARK_SWITCHES shown = Desk_Mark_Switches;
    EXPECT_EQ(shown.save, 0);
    EXPECT_EQ(shown.mem, 0);
    ASSERT_EQ(Write_Desk_Config(), 1);
    const std::string conf = read_file(home_ + "/RAM/DESKCONF.BAT");
    EXPECT_NE(conf.find("SET INFO.SAVE=00000\n"), std::string::npos) << conf;
    EXPECT_NE(conf.find("SET INFO.MEM=00000\n"), std::string::npos) << conf;
    // The next start: the environment fresh, the file read.
    for (const char* v : names) QVESetEnv(v, nullptr, 1);
    Desk_Mark_Switches = {1, 1, 1, 1};
    Read_Desk_Config();
    EXPECT_EQ(Desk_Mark_Switches.save, shown.save);
    EXPECT_EQ(Desk_Mark_Switches.lock, shown.lock);
    EXPECT_EQ(Desk_Mark_Switches.result, shown.result);
    EXPECT_EQ(Desk_Mark_Switches.mem, shown.mem);
    for (const char* v : names) QVESetEnv(v, nullptr, 1);
}

// Palette squares by block, row and column; the gap between blocks and the
// places outside choose nothing; the preview's places in their order.
TEST_F(DeskTools, ColourSheetChoices) {
    struct P {
        int x, y, index;
    } palette[] = {
        {16 + 152 + 5 * 18 + 3, 233 + 2 * 18 + 3, 85}, // block 1, row 2, column 5
        {16, 233, 0},
        {16 + 3 * 152 + 7 * 18 + 14, 233 + 7 * 18 + 15, 255},
        {16 + 152 - 4, 240, -1}, // the gap after block 0
        {15, 240, -1},
        {100, 232, -1},
        {100, 378, -1},
    };
    for (const P& p : palette) EXPECT_EQ(Colour_Palette_Index_At(p.x, p.y, 628), p.index) << p.x << "," << p.y;
    struct C {
        int x, y, colour;
    } preview[] = {{100, 150, 4}, {250, 100, 2}, {320, 80, 2}, {420, 70, 3}, {420, 150, 3}, {420, 130, 0},
                   {100, 70, 5},  {300, 70, 1},  {300, 50, 0}, {220, 100, 0}};
    for (const C& c : preview) EXPECT_EQ(Colour_Preview_Choice_At(c.x, c.y), c.colour) << c.x << "," << c.y;
}

// The settings job: eight lines, twelve colour numbers first, mode 3.
TEST_F(DeskTools, HardwarePrintJob) {
    const std::string job = dir_ / "TEMP/#PRINT.JOB";
    ASSERT_EQ(Write_Hardware_Print_Job(job.c_str()), 1);
    char first[200];
    std::snprintf(first, sizeof first, "%d 6 2 7 15 1 4 %d %d %d %d %d\n", BLACK_CI, BUTTON_CI, MENUE_CI,
                  MENUE_SHAD_CI, MENUE_SUN_CI, MENUE_LIN_CI);
    EXPECT_EQ(read_file(job), std::string(first) + " 3 0 0\n$PRNTWIN.DEF\n\xAEWindows-Drucker\xAF\nPRN1_WIN.DEF\n"
                                                   "0000\nKVL-TEST\nWINSPOOL 0 0 0 0 0\n");
    // A job that cannot be made: the message, no print manager.
    QVESetEnv("TEMP", (dir_ / "fehlt").c_str(), 1);
    EXPECT_EQ(Hardware_Printer_Action(), 0);
    ASSERT_EQ(desk_said().size(), 1u);
    EXPECT_NE(desk_said()[0].find("kann nicht erzeugt werden."), std::string::npos);
}

} // namespace desktools_test
