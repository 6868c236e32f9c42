// The batch list: JOBS.SH opened on Sunday 5 March 2006 at 9.05 with one
// job (golden, byte for byte), control characters in its texts made
// blanks, the marks of the batch-capable entries, BATCH.OPEN across
// starts, the "hinzufügen" choice and the list sheet's pages.
#include "sheet_answer_util.h"

#include "batchlist.h"
#include "desk/deskdispatch.h"
#include "desk_test_util.h"
#include "desk/deskdraw.h"
#include "proctable.h"
#include "progreg.h"

#include "qveenv.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <chrono>
#include <thread>

extern int PX_Color_Map[281];

namespace batchlist_test {

namespace fs = std::filesystem;

// The desk's folders, the clock at Sunday 5 March 2006 9.05 (UTC), two
// batch-capable entries; all put back afterwards.
struct BatchDesk {
    TempDir dir{"batchlist"};
    char entry1[24] = "Statik berechnen    ";
    char entry2[24] = "Nachweis    ";
    int saved_count = 0;
    char* saved_items[2] = {};
    std::string saved_tz;
    bool had_tz = false;
    void set_up() {
        fs::create_directories(dir / "USER.1/RAM");
        QVESetEnv("HOME", (dir / "USER.1").c_str(), 1);
        QVESetEnv("DRAM", (dir / "USER.1/RAM").c_str(), 1);
        QVESetEnv("EXEC", "C:\\QVE\\EXEC", 1);
        QVESetEnv("TEMP", "C:\\QVE\\TEMP", 1);
        QVESetEnv("BATCH.OPEN", nullptr, 1);
        setenv("TROVCLOCK", "1141549500", 1);
        const char* tz = std::getenv("TZ");
        had_tz = tz != nullptr;
        saved_tz = tz ? tz : "";
        setenv("TZ", "UTC", 1);
        tzset();
        saved_count = Batch_Menu_Item_Count;
        saved_items[0] = Batch_Menu_Items[0], saved_items[1] = Batch_Menu_Items[1];
        Batch_Menu_Items[0] = entry1, Batch_Menu_Items[1] = entry2;
        Batch_Menu_Item_Count = 2;
        Batch_List_Open = 0;
        desk_said().clear();
        Desk_Message_Sink = record_desk_message;
    }
    void tear_down() {
        Desk_Message_Sink = nullptr;
        Batch_Menu_Items[0] = saved_items[0], Batch_Menu_Items[1] = saved_items[1];
        Batch_Menu_Item_Count = saved_count;
        Batch_List_Open = 0;
        for (int& a : Batch_Menu_Active) a = 0;
        Batch_Menu_Active[BATCH_MENU_OPEN] = 1;
        for (const char* v : {"HOME", "DRAM", "EXEC", "TEMP", "BATCH.OPEN"}) QVESetEnv(v, nullptr, 1);
        unsetenv("TROVCLOCK");
        if (had_tz)
            setenv("TZ", saved_tz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    std::string list() { return dir / "USER.1/JOBS.SH"; }
    std::vector<int> menu() { return std::vector<int>(Batch_Menu_Active, Batch_Menu_Active + 5); }
};

BATCH_JOB sample_job(const char* display, const char* suffix) {
    return BATCH_JOB{"Projekte \x1A Halle", display, "\xF0\x19\xF0 Statik berechnen", "Halle", display, suffix,
                     "STAB", 101, 4711, "C:\\QVE\\ROOT\\ABCD", "stabwerk", "EFGH"};
}

class BatchList : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(desk_.dir.ok());
        desk_.set_up();
    }
    void TearDown() override { desk_.tear_down(); }
    BatchDesk desk_;
};

// Opened without a list: the opening block dated by the clock, one job
// for a component without a title ("echo - >>"); the entries marked, the
// menu states, BATCH.OPEN and the message; closing puts the texts back.
TEST_F(BatchList, OpenedOnASundayWithOneJob) {
    Open_Batch_List();
    EXPECT_EQ(Batch_List_Open, 1);
    EXPECT_EQ(desk_.menu(), (std::vector<int>{0, 1, 1, 1, 1}));
    EXPECT_STREQ(QVEGetEnv("BATCH.OPEN"), "00001");
    EXPECT_STREQ(desk_.entry1, "\xF0\x19\xF0 Statik berechnen");
    EXPECT_STREQ(desk_.entry2, "\xF0\x19\xF0 Nachweis");
    ASSERT_EQ(desk_said().size(), 1u);
    EXPECT_EQ(desk_said()[0].substr(0, 32), std::string(CP850("Die Auftragsliste ist eröffnet!")) + "|");
    ASSERT_EQ(1, Append_Batch_Job(sample_job("Binder", "")));
    EXPECT_EQ(read_file(desk_.list()), read_file(std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/batchlist/JOBS.SH"));
    EXPECT_NE(read_file(desk_.dir / "USER.1/RAM/DESKCONF.BAT").find("SET BATCH.OPEN=00001"), std::string::npos);

    Close_Batch_List();
    EXPECT_EQ(Batch_List_Open, 0);
    EXPECT_EQ(desk_.menu(), (std::vector<int>{1, 0, 1, 1, 1}));
    EXPECT_STREQ(QVEGetEnv("BATCH.OPEN"), "00000");
    EXPECT_STREQ(desk_.entry1, "Statik berechnen    ");
    EXPECT_STREQ(desk_.entry2, "Nachweis    ");
    EXPECT_EQ(desk_said().back(), "Auftragsliste geschlossen");
}

// Control characters of every text become blanks: a display name with a
// line break cannot add a line; the extension's block.
TEST_F(BatchList, TextsStayOnTheirLines) {
    const std::string text = Batch_Job_Text(sample_job("Bin\nder\x07\r$(x) `y` & \"z\" > w", "Pos\t3"));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 15);
    EXPECT_NE(text.find("REM Bauteil: Projekte \xAF Halle \xAF Bin der  $(x) `y` & \"z\" > w\n"), std::string::npos);
    EXPECT_NE(text.find("echo Pos 3 >> C:\\QVE\\TEMP\\__CURJOB.OBJ\n"), std::string::npos);
    EXPECT_EQ(Batch_Opening_Block(1),
              std::string("REM \nREM \xF0\x19\xF0") + CP850(" Auftragsergänzungen vom ") + "So 05.03.2006  9.05 Uhr\nREM \n");
}

// BATCH.OPEN across starts: "00001" without JOBS.SH starts closed; with it
// open and marked; "00000" with it closed with the three actions.
TEST_F(BatchList, StateRestoredAtStart) {
    struct Case {
        const char* open;
        bool file;
        int list_open;
        std::vector<int> menu;
    } cases[] = {
        {"00001", false, 0, {1, 0, 0, 0, 0}},
        {"00001", true, 1, {0, 1, 1, 1, 1}},
        {"00000", true, 0, {1, 0, 1, 1, 1}},
        {nullptr, true, 0, {1, 0, 1, 1, 1}},
        {"kaputt", true, 0, {1, 0, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        fs::remove(desk_.list());
        if (c.file) write_file(desk_.list(), "REM \n");
        QVESetEnv("BATCH.OPEN", c.open, 1);
        Mark_Batch_Entries(0);
        Restore_Batch_State();
        EXPECT_EQ(Batch_List_Open, c.list_open) << (c.open ? c.open : "-") << c.file;
        EXPECT_EQ(desk_.menu(), c.menu) << (c.open ? c.open : "-") << c.file;
        EXPECT_EQ(desk_.entry1[0] == '\xF0', c.list_open == 1);
    }
    Mark_Batch_Entries(0);
}

// A list that cannot be created: a message naming the file, the list
// stays closed.
TEST_F(BatchList, UnwritableListStaysClosed) {
    QVESetEnv("HOME", (desk_.dir / "NICHT/DA").c_str(), 1);
    Open_Batch_List();
    EXPECT_EQ(Batch_List_Open, 0);
    ASSERT_EQ(desk_said().size(), 1u);
    EXPECT_EQ(desk_said()[0], "Die Auftragsliste|" + (desk_.dir / "NICHT/DA") + "\\JOBS.SH|kann nicht geschrieben werden.");
    EXPECT_STREQ(desk_.entry1, "Statik berechnen    ");
}

// With programs of the desktop still running the start is refused with
// its message; without a list nothing happens.
TEST_F(BatchList, StartRefusedWhileProgramsRun) {
    write_file(desk_.list(), "REM \n");
    // A program of the desktop that waits for the test.
    Reset_Process_Table();
    const std::string program = std::string(TROV_TESTBIN_DIR) + "/component_standin";
    const std::string go = desk_.dir / "go";
    QVESetEnv("STANDIN_WAIT", go.c_str(), 1);
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("ABCD"), nullptr};
    ASSERT_EQ(Start_Object_Process(argv, program.c_str(), (desk_.dir / "ABCD").c_str(), "", "", ""), 1);
    QVESetEnv("STANDIN_WAIT", nullptr, 1);
    Start_Batch_List();
    write_file(go, "go");
    for (int i = 0; i < 1500 && Running_Process_Count() > 0; ++i) {
        Refresh_Process_States();
        Poll_Processes();
        if (Running_Process_Count() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(Running_Process_Count(), 0);
    Reset_Process_Table();
    EXPECT_EQ(desk_said(), (std::vector<std::string>{"Es sind noch QVE-Prozesse aktiv.|" +
                                                     std::string(CP850("Zum Starten der Auftragsliste müssen diese erst beendet werden"))}));
    fs::remove(desk_.list());
    desk_said().clear();
    Start_Batch_List();
    EXPECT_TRUE(desk_said().empty());
}

// 45 lines: 1-20, down 21-40, down again 27-45 and the end line, up 7-26.
TEST_F(BatchList, PageSteps) {
    int first = 0;
    const int expected[][2] = {{3, 20}, {3, 26}, {3, 26}, {2, 6}, {2, 0}, {2, 0}};
    for (const auto& e : expected) {
        first = Batch_Page_Step(first, 45, e[0]);
        EXPECT_EQ(first, e[1]);
    }
    EXPECT_EQ(Batch_Page_Step(0, 12, 3), 0);
}

// The sheets: "hinzufügen" keeps the jobs and appends an extension block;
// the list of 45 display lines paged down twice (PNG: 27 to 45 and the
// end line).
class BatchListSheet : public DeskSheetTest {
  protected:
    void SetUp() override {
        DeskSheetTest::SetUp();
        ASSERT_TRUE(desk_.dir.ok());
        desk_.set_up();
        old_x_ = NPIXEL_X, old_y_ = NPIXEL_Y;
        NPIXEL_X = PXScreen.width, NPIXEL_Y = PXScreen.height;
        std::copy(PX_Color_Map, PX_Color_Map + 23, saved_map_);
        std::copy(PS_COLORS, PS_COLORS + 15, saved_ps_);
        saved_ci_ = {BLACK_CI, BUTTON_CI, MENUE_CI, MENUE_SHAD_CI, MENUE_SUN_CI, MENUE_LIN_CI};
        Setup_Desk_Palette();
        Activate_Call_Allways_Function(1);
        for (int k = 1; k <= 15; ++k) PS_COLORS[k - 1] = -k;
    }
    void TearDown() override {
        desk_.tear_down();
        std::copy(saved_map_, saved_map_ + 23, PX_Color_Map);
        std::copy(saved_ps_, saved_ps_ + 15, PS_COLORS);
        BLACK_CI = saved_ci_[0], BUTTON_CI = saved_ci_[1], MENUE_CI = saved_ci_[2];
        MENUE_SHAD_CI = saved_ci_[3], MENUE_SUN_CI = saved_ci_[4], MENUE_LIN_CI = saved_ci_[5];
        NPIXEL_X = old_x_, NPIXEL_Y = old_y_;
        DeskSheetTest::TearDown();
    }
    BatchDesk desk_;
    int old_x_ = 0, old_y_ = 0;
    int saved_map_[23];
    PX_COLOR saved_ps_[15];
    std::vector<int> saved_ci_;
};

TEST_F(BatchListSheet, AddToTheListAndPageThroughIt) {
    write_file(desk_.list(), Batch_Opening_Block(0));
    ASSERT_EQ(1, Append_Batch_Job(sample_job("Binder", "Pos 1")));
    const std::string before = read_file(desk_.list());
    answer_with({{"Es existiert bereits eine Auftragsliste!", 2, ""}});
    Open_Batch_List();
    EXPECT_TRUE(g_answers.empty());
    EXPECT_EQ(Batch_List_Open, 1);
    EXPECT_EQ(read_file(desk_.list()), before + Batch_Opening_Block(1));
    Mark_Batch_Entries(0);

    std::string text;
    for (int i = 1; i <= 45; ++i) text += "REM Zeile " + std::to_string(i) + (i % 10 == 1 ? " \xAF Ordner" : "") + "\necho x\n";
    text[4] = '\xF0', text[5] = '\x19', text[6] = '\xF0'; // the first line marked
    write_file(desk_.list(), text);
    answer_with({{"Auftragsliste", 3, ""}, {"Auftragsliste", 3, ""}, {"Auftragsliste", 0, "look"}, {"Auftragsliste", 1, ""}});
    Show_Batch_List();
    EXPECT_TRUE(g_answers.empty());
    ASSERT_EQ(g_seen_sheets.size(), 2u);
    const SeenSheet& s = g_seen_sheets[1];
    const std::string shot = dir + "/pages.png";
    ASSERT_EQ(0, plat_png_write(shot.c_str(), s.pixels.data(), s.x2 - s.x1 + 1, s.y2 - s.y1 + 11, s.x2 - s.x1 + 1));
    EXPECT_TRUE(png_equals_new_golden(shot, std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/batchlist/pages.png"));
}

} // namespace batchlist_test
