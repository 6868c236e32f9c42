// The desk start-up: the only desk occupied without a sheet, the desk
// environment a started program inherits, the scratch folders emptied of
// files, the locks of a network installation, the pre-selection from
// LastDesktop, cancelling at start-up (the desktop ends, its locks gone)
// and on a desk change (the old desk kept), the desk change itself, and
// the desktop's end steps.
#include "desk_test_util.h"
#include "child_run.h"
#include "sheet_events_util.h"
#include "sheet_test_util.h"

#include "deskend.h"
#include "desklist.h"
#include "desklock.h"
#include "desknodes.h"
#include "desksel.h"
#include "deskstart.h"
#include "deskstate.h"
#include "messenger.h"
#include "startchecks.h"
#include "startscreen.h"
#include "qvemenu.h"

#include "plat/env.h"
#include "plat/process.h"
#include "plat/registry.h"
#include "qvereg.h"

#include <sys/stat.h>

#include <map>

namespace {

namespace fs = std::filesystem;

const char* const DESK_VARIABLES[] = {"NAME", "HOME", "DRAM", "TEMP", "ROOT", "WORK", "NODE", "HARD", "DRAW", "TMPNR"};

// A desk folder with files and a sub-folder in TMP and SPOOL.
void make_start_desk(const std::string& path) {
    for (const char* d : {"ROOT", "TMP/SUB", "RAM", "SPOOL/SUB"})
        fs::create_directories(path + "/" + d);
    write_file(path + "/RAM/DRAWER.DEF", "");
    write_file(path + "/MAXOID.NUM", "17\n");
    write_file(path + "/TMP/ALT.TMP", "x");
    write_file(path + "/TMP/SUB/BLEIBT", "x");
    write_file(path + "/SPOOL/LISTE.SPL", "x");
}

// The calls into the later parts of the desktop, in order.
std::vector<std::string> g_start_calls;
DESK_START_OPERATIONS recording_operations() {
    DESK_START_OPERATIONS o{};
    o.write_desktop_index = [](int keep) { g_start_calls.push_back("write_desktop_index " + std::to_string(keep)); };
    o.read_desktop_index = [] { g_start_calls.push_back("read_desktop_index"); };
    o.write_navigation = [] { g_start_calls.push_back("write_navigation"); };
    o.read_navigation = [] { g_start_calls.push_back("read_navigation"); };
    o.ensure_folder_symbol = [] { g_start_calls.push_back("ensure_folder_symbol"); };
    o.integrity_test = [](const char*) { g_start_calls.push_back("integrity_test"); };
    o.recover_external_work_copies = [] { g_start_calls.push_back("recover_external_work_copies"); };
    o.main_sheet_ready = [] { return 1; };
    o.reset_storage_panel = [] { g_start_calls.push_back("reset_storage_panel"); };
    o.reload_storage_lists = [] { g_start_calls.push_back("reload_storage_lists"); };
    o.remind_storage_not_empty = [] { g_start_calls.push_back("remind_storage_not_empty"); };
    o.redraw_desk_area = [] { g_start_calls.push_back("redraw_desk_area"); };
    o.write_organizer_list = [] { g_start_calls.push_back("write_organizer_list"); };
    o.write_program_lists = [] { g_start_calls.push_back("write_program_lists"); };
    o.save_number_store = [] { g_start_calls.push_back("save_number_store"); };
    o.close_desktop_index = [] { g_start_calls.push_back("close_desktop_index"); };
    return o;
}

// The selection sheet as it first waits: the entry selected and the flag
// that keeps the desktop from ending. g_occupy >= 0: that entry is then
// selected and occupied.
struct ChoiceSeen {
    int times = 0, selected = -1, sheet_open = 0;
};
ChoiceSeen g_choice;
int g_occupy = -1;
bool choice_waiting() {
    const PROP_SHEET* s = PS_Current();
    return s && s->activated && std::string(s->title) == "Schreibtischauswahl";
}
void look_at_choice() {
    if (!choice_waiting() || g_sheet_polls != 1) return;
    ++g_choice.times;
    g_choice.selected = DESK.selected;
    g_choice.sheet_open = DESK.sheet_open;
    msStCu(PS_Current()->x1 + 3, PS_Current()->y2 - 3);
}
// The occupy button of the choice view: at (297, 50) of the view, which
// lies from (6, 37) of the sheet's top-left corner (10 above y1).
bool click_occupy() {
    if (!choice_waiting()) return false;
    const PROP_SHEET* s = PS_Current();
    DESK.selected = g_occupy;
    const int x = s->x1 + 6 + 297 + 19, y = s->y1 - 10 + 37 + 50 + 19;
    for (int type : {PLAT_EV_BUTTON_DOWN, PLAT_EV_BUTTON_UP}) {
        PLAT_EVENT ev;
        ev.type = type;
        ev.button = PLAT_BUTTON_LEFT;
        ev.x = x;
        ev.y = y;
        sheet_input_stages().front().events.push_back(ev);
    }
    return true;
}

class DeskStart : public SheetTest {
  protected:
    void SetUp() override {
        SheetTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(c_.ok() && home_.ok());
        for (const char* v : DESK_VARIABLES) {
            const char* value = QVEGetEnv(v);
            saved_[v] = value ? std::optional<std::string>(value) : std::nullopt;
            QVESetEnv(v, nullptr, 1);
        }
        FlushQVEMessageQueue();
        M_LEFT = M_RIGHT = M_MIDDLE = 0;
        sheet_input_stages().clear();
        g_choice = ChoiceSeen{};
        g_occupy = -1;
        g_start_calls.clear();
        g_sheet_probe = look_at_choice;
        Define_Call_Allways_Function(sheet_input_feed);
        Activate_Call_Allways_Function(1);
        PS_Short_Keys[0] = PS_Short_Keys[1] = 1;
        plat_env_set("DATA", (std::string(TROV_DATA_OUT) + "/DATA").c_str());
        top_ = c_ / "TROV";
        fs::create_directories(top_);
        QVESetEnv("TROVTOP", top_.c_str(), 1);
        QVESetEnv("TROVUSERHOME", home_.path().c_str(), 1);
        QVESetEnv("XDG_CONFIG_HOME", (home_ / ".config").c_str(), 1);
        QVESetEnv("TROVNET", nullptr, 1);
        QVESetEnv("TROVDRIVES", ("C:=" + c_.path()).c_str(), 1);
        Free_Desk_List(DESK.list);
        Free_Desk_List(DESK.other);
        DESK = DESK_STATE{};
        DESK_TEMP_NUMBER = 0;
        Desk_Start_Operations = recording_operations();
        // The start screen's steps, recorded where each would pause (an
        // open start screen without pictures and animation).
        saved_start_screen_ = Start_Screen;
        Start_Screen.open = 1;
        Start_Screen.animation_flag = 0;
        Start_Screen.step = 1;
        Start_Screen.progress = 0;
        Start_Screen.status[0] = Start_Screen.software[0] = Start_Screen.os[0] = 0;
        Start_Screen_Pause = [](int) {
            g_start_calls.push_back("step " + std::to_string(Start_Screen.progress) + " " + Start_Screen.status);
        };
        Start_Check_Hooks = START_CHECK_HOOKS{};
        desk_messages().clear();
        Desk_Message_Sink = [](const char* const* lines, int n) {
            for (int i = 0; i < n; ++i)
                desk_messages().emplace_back(lines[i]);
        };
        Desk_Choice_Question = [](const char* const*, int) { return 0; };
        Define_Prop_Sheet(20, 20, 980, 680, 1, 0, "QVE - Kalmwerk", 1, 0);
        Activate_Prop_Sheet();
    }
    void TearDown() override {
        Stop_Chat_Receiver();
        ASSERT_EQ(0, chdir(trov_test_private_root()));
        Desk_Message_Sink = nullptr;
        Desk_Choice_Question = nullptr;
        Desk_Start_Operations = DESK_START_OPERATIONS{};
        Start_Screen = saved_start_screen_;
        Start_Screen_Pause = QVESleep;
        Start_Check_Hooks = START_CHECK_HOOKS{};
        Release_Desk_Management_Lock();
        Free_Desk_List(DESK.list);
        Free_Desk_List(DESK.other);
        DESK = DESK_STATE{};
        for (const char* v : {"TROVTOP", "TROVUSERHOME", "XDG_CONFIG_HOME", "TROVNET", "TROVDRIVES", "DATA"})
            QVESetEnv(v, nullptr, 1);
        for (const auto& [name, value] : saved_) QVESetEnv(name.c_str(), value ? value->c_str() : nullptr, 1);
        QVECloseAllDIBs();
        FlushQVEMessageQueue();
        M_LEFT = M_RIGHT = M_MIDDLE = 0;
        g_sheet_probe = nullptr;
        sheet_input_stages().clear();
        PS_Short_Keys[0] = PS_Short_Keys[1] = 0;
        SheetTest::TearDown();
    }
    // The register with these desks ("name=C:\TROV\USER.<n>"), each made.
    void desks(const std::vector<std::pair<std::string, int>>& list) {
        std::string def;
        for (const auto& [name, n] : list) {
            make_start_desk(top_ + "/USER." + std::to_string(n));
            def += name + "=C:\\TROV\\USER." + std::to_string(n) + "\n";
        }
        write_file(top_ + "/LOCATION.DEF", cp850(def));
    }
    std::string desk(int n) const { return top_ + "/USER." + std::to_string(n); }
    // What a program started now sees of the desk environment.
    std::string child_sees() {
        const std::string out = dir + "/child.txt";
        fs::remove(out); // the output file is appended to
        std::vector<std::string> env = plat_env_native();
        PLAT_SPAWN_OPTS o;
        o.env = &env;
        o.output_file = out.c_str();
        o.stop_pipe = false;
        PLAT_PROC p;
        if (plat_spawn({std::string(TROV_TESTBIN_DIR) + "/deskenv_print"}, &o, &p) != 0) return "not started";
        int code = -1;
        if (plat_proc_wait_ms(&p, 20000, &code) != 1) return "did not end";
        return read_file(out);
    }
    static std::string last_desktop() {
        char buf[DESK_PATH_MAX + 1] = "";
        QVEGetUserString("LastDesktop", buf, sizeof buf);
        return buf;
    }
    TempDir c_{"startc"}, home_{"starthome"};
    std::string top_;
    std::map<std::string, std::optional<std::string>> saved_;
    START_SCREEN_STATE saved_start_screen_{};
};

// The only desk of the list is occupied without a sheet; a program started
// afterwards inherits the desk environment. Outside a network: no node,
// 0.HWD, no lock file; in a network the node's number names the hardware
// file, the desk is locked and the management lock given back; a DRAW
// handed to the desktop at start-up stays.
TEST_F(DeskStart, OnlyDeskIsOccupiedAndItsEnvironmentInherited) {
    struct Case {
        const char* net;  // TROVNET, null: unset
        const char* draw; // DRAW handed over, null: unset
        std::string node, hard_file, draw_seen;
        bool locked;
    };
    const Case cases[] = {
        // The child reads the environment as the system keeps it (UTF-8).
        {nullptr, nullptr, "(netzunabhängig)", "0.HWD", "OFF", false},
        {"ws7", "ON", "ws7", "1.HWD", "ON", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.net ? c.net : "no TROVNET");
        fs::remove_all(top_);
        fs::create_directories(top_);
        QVESetEnv("TROVNET", c.net, 1);
        QVESetEnv("DRAW", c.draw, 1);
        DESK = DESK_STATE{};
        g_start_calls.clear();
        desks({{"Abc", 1}});
        chmod((desk(1) + "/ROOT").c_str(), 0755);
        write_file(desk(1) + "/ROOT/#DESKTOP", "");
        chmod((desk(1) + "/ROOT/#DESKTOP").c_str(), 0444);
        DESK.startup_mode = 1;
        Select_Desk();
        EXPECT_EQ(g_choice.times, 0);
        const std::string h = "C:\\TROV\\USER.1";
        const std::string expected = "NAME=[Abc           ]\nHOME=[" + h + "]\nDRAM=[" + h + "\\RAM]\nTEMP=[" + h +
                                     "\\TMP]\nROOT=[" + h + "\\ROOT]\nWORK=[" + h + "\\ROOT]\nNODE=[" + c.node +
                                     "]\nHARD=[" + top_ + "\\" + c.hard_file + "]\nDRAW=[" + c.draw_seen + "]\n";
        EXPECT_EQ(child_sees(), expected);
        EXPECT_EQ(last_desktop(), h);
        EXPECT_STREQ(DESK.name, "Abc");
        EXPECT_STREQ(DESK.home, h.c_str());
        EXPECT_EQ(DESK.max_oid, 17);
        EXPECT_EQ(DESK.sheet_open, 0);
        // Files go, folders and what lies in them stay.
        EXPECT_FALSE(fs::exists(desk(1) + "/TMP/ALT.TMP"));
        EXPECT_FALSE(fs::exists(desk(1) + "/SPOOL/LISTE.SPL"));
        EXPECT_TRUE(fs::exists(desk(1) + "/TMP/SUB/BLEIBT"));
        EXPECT_TRUE(fs::is_directory(desk(1) + "/SPOOL/SUB"));
        EXPECT_EQ(fs::exists(desk(1) + "/LOCKFILE"), c.locked);
        if (c.locked) {
            EXPECT_EQ(read_file(desk(1) + "/LOCKFILE"), std::string(c.net) + "\n");
        }
        EXPECT_FALSE(fs::exists(top_ + "/LOCATION.BAT"));
        EXPECT_EQ(DESK.list, nullptr);
        const std::vector<std::string> calls = {
            CP850("step 1 bereinige temporäre Verzeichnisse"),
            CP850("step 2 überprüfe Schreibberechtigungen"),
            "integrity_test",
            "ensure_folder_symbol",
            "step 3 verriegele Schreibtischzugang",
            "step 4 initialisiere globalen Schreibtischspeicher",
            "step 5 lese Schreibtischnavigation",
            "read_navigation",
            "recover_external_work_copies",
            "step 6 lade Schreibtischdaten",
            "read_desktop_index",
            "reset_storage_panel",
            CP850("step 7 überprüfe Schreibtischablage"),
            "reload_storage_lists",
            "remind_storage_not_empty",
            // The start screen shown once more at the end.
            CP850("step 7 überprüfe Schreibtischablage"),
        };
        EXPECT_EQ(g_start_calls, calls);
        Stop_Chat_Receiver();
        Release_Desk_Lock(0);
    }
}

// A TMP folder that is missing is made; an empty path does nothing.
TEST_F(DeskStart, CleaningMakesTmpAndEmptiesSpool) {
    fs::create_directories(desk(4) + "/SPOOL");
    write_file(desk(4) + "/SPOOL/A", "x");
    Clean_Desk_Temp_Folders(desk(4).c_str());
    EXPECT_TRUE(fs::is_directory(desk(4) + "/TMP"));
    EXPECT_FALSE(fs::exists(desk(4) + "/SPOOL/A"));
    Clean_Desk_Temp_Folders("");
    Clean_Desk_Temp_Folders(nullptr);
}

// At start-up the sheet selects the desk LastDesktop names (without regard
// to case), else the first; cancelling ends the desktop with code 0, the
// management lock given back and no desk touched.
TEST_F(DeskStart, StartUpPreselectsLastDesktopAndCancelEndsTheDesktop) {
    struct Case {
        std::string last;
        int selected;
    };
    const Case cases[] = {{"c:\\trov\\user.2", 1}, {"C:\\TROV\\USER.9", 0}, {"", 0}};
    QVESetEnv("TROVNET", "ws2", 1);
    desks({{"Archiv", 1}, {"Büro", 2}, {"Statik", 3}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        ASSERT_EQ(QVESetUserString("LastDesktop", c.last.c_str()), 1);
        SheetInput().then(true).key("Escape");
        const ChildResult r = run_in_child(dir + "/out.txt", [] {
            DESK.startup_mode = 1;
            Select_Desk();
            std::printf("returned\n");
        });
        sheet_input_stages().clear();
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.out.find("returned"), std::string::npos);
        // The child's look at the sheet is in its own memory: it tells
        // through the lock and the files only; the selection is checked
        // in-process below.
        EXPECT_FALSE(fs::exists(top_ + "/LOCATION.BAT"));
        for (int n = 1; n <= 3; ++n) {
            EXPECT_FALSE(fs::exists(desk(n) + "/LOCKFILE"));
            EXPECT_TRUE(fs::exists(desk(n) + "/TMP/ALT.TMP"));
        }
    }
    // The pre-selection, seen in this process with occupy in place of
    // cancel.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        ASSERT_EQ(QVESetUserString("LastDesktop", c.last.c_str()), 1);
        DESK = DESK_STATE{};
        DESK.startup_mode = 1;
        g_choice = ChoiceSeen{};
        g_occupy = 2;
        SheetInput().then(true, click_occupy);
        Select_Desk();
        EXPECT_EQ(g_choice.times, 1);
        EXPECT_EQ(g_choice.selected, c.selected);
        EXPECT_EQ(g_choice.sheet_open, 1);
        EXPECT_EQ(DESK.sheet_open, 0);
        EXPECT_STREQ(DESK.name, "Statik");
        EXPECT_EQ(last_desktop(), "C:\\TROV\\USER.3");
        Stop_Chat_Receiver();
        Release_Desk_Lock(0);
    }
}

// A desk change: the old desk's folder, navigation and receiver put away;
// occupying another desk moves the lock, cleans both desks and sets DRAW
// to OFF; cancelling keeps the old desk and sets NAME again.
TEST_F(DeskStart, DeskChangeOccupiesOrKeepsTheOldDesk) {
    QVESetEnv("TROVNET", "ws5", 1);
    desks({{"Abc", 1}});
    DESK.startup_mode = 1;
    Select_Desk();
    ASSERT_STREQ(DESK.name, "Abc");
    ASSERT_TRUE(fs::exists(desk(1) + "/LOCKFILE"));
    desks({{"Abc", 1}, {"Büro", 2}, {"Statik", 3}});
    DESK.startup_mode = 0;
    ASSERT_GT(Start_Chat_Receiver(), 0);

    // Cancelled: the same desk, NAME as it was.
    g_start_calls.clear();
    QVESetEnv("NAME", "verdorben", 1);
    write_file(desk(1) + "/TMP/NEU.TMP", "x");
    SheetInput().then(true).key("Escape");
    Select_Desk();
    EXPECT_EQ(g_choice.times, 1);
    EXPECT_EQ(g_choice.selected, 0);
    EXPECT_STREQ(QVEGetEnv("NAME"), "Abc           ");
    EXPECT_STREQ(QVEGetEnv("HOME"), "C:\\TROV\\USER.1");
    EXPECT_TRUE(fs::exists(desk(1) + "/LOCKFILE"));
    EXPECT_TRUE(fs::exists(desk(1) + "/TMP/NEU.TMP"));
    EXPECT_FALSE(fs::exists(top_ + "/LOCATION.BAT"));
    EXPECT_EQ(Chat_Receiver_State(), CHAT_RECEIVER_RUNNING);
    EXPECT_EQ(g_start_calls, (std::vector<std::string>{"write_desktop_index 0", "write_navigation", "read_navigation",
                                                 "recover_external_work_copies", "read_desktop_index",
                                                 "reset_storage_panel", "reload_storage_lists",
                                                 "remind_storage_not_empty", "redraw_desk_area"}));

    // Occupied: Statik, DRAW off, the lock moved, the old desk cleaned.
    g_start_calls.clear();
    g_choice = ChoiceSeen{};
    QVESetEnv("DRAW", "ON", 1);
    g_occupy = 2;
    SheetInput().then(true, click_occupy);
    Select_Desk();
    EXPECT_EQ(g_choice.times, 1);
    EXPECT_EQ(g_choice.selected, 0);
    EXPECT_STREQ(QVEGetEnv("NAME"), "Statik        ");
    EXPECT_STREQ(QVEGetEnv("DRAW"), "OFF");
    EXPECT_STREQ(DESK.home, "C:\\TROV\\USER.3");
    EXPECT_FALSE(fs::exists(desk(1) + "/LOCKFILE"));
    EXPECT_FALSE(fs::exists(desk(1) + "/TMP/NEU.TMP"));
    EXPECT_EQ(read_file(desk(3) + "/LOCKFILE"), "ws5\n");
    EXPECT_FALSE(fs::exists(desk(3) + "/TMP/ALT.TMP"));
    EXPECT_FALSE(fs::exists(top_ + "/LOCATION.BAT"));
    EXPECT_EQ(last_desktop(), "C:\\TROV\\USER.3");
    EXPECT_EQ(Chat_Receiver_State(), CHAT_RECEIVER_RUNNING);
    EXPECT_EQ(g_start_calls, (std::vector<std::string>{"write_desktop_index 0", "write_navigation",
                                                 "ensure_folder_symbol", "write_organizer_list",
                                                 "write_program_lists", "read_navigation",
                                                 "recover_external_work_copies", "read_desktop_index",
                                                 "reset_storage_panel", "reload_storage_lists",
                                                 "remind_storage_not_empty", "redraw_desk_area"}));
    Release_Desk_Lock(0);
}

// Cancelling a desk change when the list shown last does not name the
// current desk: while its folder is there the desk is kept (NAME from the
// desk's own name); when the folder is gone there is no desk to go back to
// and the desktop ends with code 0, its management lock given back.
TEST_F(DeskStart, CancelledChangeWithTheCurrentDeskNotListed) {
    QVESetEnv("TROVNET", "ws5", 1);
    desks({{"Abc", 1}});
    DESK.startup_mode = 1;
    Select_Desk();
    ASSERT_STREQ(DESK.name, "Abc");
    DESK.startup_mode = 0;
    desks({{"Statik", 3}}); // USER.1 no longer listed
    QVESetEnv("NAME", "verdorben", 1);
    SheetInput().then(true).key("Escape");
    Select_Desk();
    EXPECT_EQ(g_choice.times, 1);
    EXPECT_STREQ(QVEGetEnv("NAME"), "Abc           ");
    EXPECT_STREQ(DESK.home, "C:\\TROV\\USER.1");
    EXPECT_TRUE(fs::exists(desk(1) + "/LOCKFILE"));
    EXPECT_FALSE(fs::exists(top_ + "/LOCATION.BAT"));

    Stop_Chat_Receiver(); // it works in the desk folder
    fs::remove_all(desk(1));
    SheetInput().then(true).key("Escape");
    const ChildResult r = run_in_child(dir + "/out.txt", [] {
        Select_Desk();
        std::printf("returned\n");
    });
    sheet_input_stages().clear();
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out.find("returned"), std::string::npos);
    EXPECT_FALSE(fs::exists(top_ + "/LOCATION.BAT"));
    Stop_Chat_Receiver();
}

// Without TROVTOP nothing is changed and the installation error is told.
TEST_F(DeskStart, WithoutTrovtopNothingChanges) {
    QVESetEnv("TROVTOP", nullptr, 1);
    DESK.startup_mode = 1;
    Select_Desk();
    EXPECT_EQ(QVEGetEnv("NAME"), nullptr);
    ASSERT_FALSE(desk_messages().empty());
    EXPECT_EQ(desk_messages()[0], "INSTALLATIONSFEHLER:");
    EXPECT_TRUE(g_start_calls.empty());
}

// The close function refuses while the selection sheet is open, without
// asking.
TEST_F(DeskStart, CloseRefusedWhileTheSelectionIsOpen) {
    DESK.sheet_open = 1;
    Desk_Start_Operations.close_desktop_index = [] { g_start_calls.push_back("close_desktop_index"); };
    EXPECT_EQ(Desktop_Close(), 0);
    ASSERT_EQ(desk_messages().size(), 3u);
    EXPECT_EQ(desk_messages()[0], cp850("Bitte schließen Sie zunächst"));
    EXPECT_TRUE(g_start_calls.empty());
}

// The orderly end gives back what the desktop held: the management lock,
// the desk's lock, its temp-number mark (not another desktop's) and the
// desk's scratch files; the process ends with code 0.
TEST_F(DeskStart, EndDesktopReleasesLocksAndTempFiles) {
    QVESetEnv("TROVNET", "ws5", 1);
    desks({{"Abc", 1}});
    fs::create_directories(top_ + "/TEMP");
    write_file(top_ + "/TEMP/#000000", "");
    ASSERT_EQ(Claim_Temp_Number(), 1);
    ASSERT_EQ(DESK_TEMP_NUMBER, 1);
    ASSERT_TRUE(fs::exists(top_ + "/TEMP/#001000"));
    DESK.startup_mode = 1;
    Select_Desk();
    DESK.startup_mode = 0;
    ASSERT_TRUE(fs::exists(desk(1) + "/LOCKFILE"));
    ASSERT_EQ(Take_Desk_Management_Lock(), 1);
    ASSERT_TRUE(fs::exists(top_ + "/LOCATION.BAT"));
    write_file(desk(1) + "/TMP/NEU.TMP", "x");
    const ChildResult r = run_in_child(dir + "/out.txt", [] { End_Desktop(); });
    EXPECT_EQ(r.code, 0);
    EXPECT_FALSE(fs::exists(top_ + "/LOCATION.BAT"));
    EXPECT_FALSE(fs::exists(desk(1) + "/LOCKFILE"));
    EXPECT_FALSE(fs::exists(top_ + "/TEMP/#001000"));
    EXPECT_TRUE(fs::exists(top_ + "/TEMP/#000000"));
    EXPECT_FALSE(fs::exists(desk(1) + "/TMP/NEU.TMP"));
    Release_Desk_Management_Lock();
    Release_Desk_Lock(0);
}

} // namespace
