// The drawer's files saved to a backup folder and loaded back: only the
// chosen groups, a group of empty files inactive, two patterns of one file
// name overwriting each other in the backup and each going back to its own
// folder, #DRAWER right below a path given with its trailing separator; a
// damaged list read as far as it goes; the refresh puts the prototype in
// place.
#include "desk_test_util.h"
#include "sheet_answer_util.h"
#include "sheet_test_util.h"

#include "deskmsg.h"
#include "deskview.h"
#include "drawer.h"
#include "drawerbackup.h"

#include "qveenv.h"

#include <unistd.h>

#include <sys/time.h>

#include <ctime>

namespace drawerbackup_test {

namespace fs = std::filesystem;

std::string g_backup;
std::vector<int> g_choice;

class DrawerBackup : public DeskSheetTest {
  protected:
    void SetUp() override {
        DeskSheetTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(dir_.ok());
        data_ = dir_ / "DATA", dram_ = dir_ / "USER.1/RAM";
        for (const std::string& d : {data_, dram_, std::string(dir_ / "ZEDAZUR/USER/RAM"), std::string(dir_ / "A"),
                                     std::string(dir_ / "B"), std::string(dir_ / "MEDIUM")})
            fs::create_directories(d);
        QVESetEnv("DATA", data_.c_str(), 1);
        QVESetEnv("DRAM", dram_.c_str(), 1);
        QVESetEnv("ZEDAZUR", (dir_ / "ZEDAZUR").c_str(), 1);
        QVESetEnv("TESTROOT", dir_.path().c_str(), 1);
        clear_desk_view();
        DESKV.drawer_open = 1;
        Drawer_Backup_Hooks.choose_backup_path = [](int) { return g_backup; };
        // The user takes the offered choice, or the test's.
        Drawer_Backup_Hooks.sheet = [](const char*) {
            for (size_t i = 0; i < g_choice.size() && i < Drawer_Group_Flags.size(); ++i)
                Drawer_Group_Flags[i] = Drawer_Group_Flags[i] && g_choice[i];
            return 1;
        };
        desk_said().clear();
        Desk_Message_Sink = record_desk_message;
        ASSERT_EQ(chdir(data_.c_str()), 0);
        // Group 1: the A files and one of B; group 2: B's other file; group
        // 3: empty files only; then a group without name.
        write_file(data_ + "/$DRWSAVE.DEF", cp850("5 Gruppen\n"
                                                  "«Werkzeuge A» 2\n<TESTROOT>\\A\\*.CFG  die Einstellungen\n"
                                                  "<TESTROOT>\\B\\GLEICH.CFG\n"
                                                  "«Zweite»\n1\n<TESTROOT>\\B\\*.DAT\n"
                                                  "«Leer» 1\n<TESTROOT>\\A\\*.NUL\n"
                                                  "ohne Namen\n"
                                                  "«Letzte» 1\n<TESTROOT>\\B\\*.TXT\n"));
    }
    void TearDown() override {
        clear_desk_view();
        DESKV.drawer_open = 0;
        Drawer_Backup_Hooks = DRAWER_BACKUP_HOOKS{};
        Desk_Message_Sink = nullptr;
        g_choice.clear();
        for (const char* v : {"DATA", "DRAM", "ZEDAZUR", "TESTROOT"}) QVESetEnv(v, nullptr, 1);
        ASSERT_EQ(0, chdir(trov_test_private_root()));
        DeskSheetTest::TearDown();
    }
    TempDir dir_{"drawerbackup"};
    std::string data_, dram_;
};

TEST_F(DrawerBackup, ListRead) {
    std::vector<DRAWER_BACKUP_GROUP> groups;
    ASSERT_TRUE(Read_Drawer_Backup_List(groups));
    ASSERT_EQ(groups.size(), 5u);
    EXPECT_EQ(groups[0].name, "Werkzeuge A");
    EXPECT_EQ(groups[0].patterns, (std::vector<std::string>{"<TESTROOT>\\A\\*.CFG", "<TESTROOT>\\B\\GLEICH.CFG"}));
    EXPECT_EQ(groups[1].name, "Zweite");
    EXPECT_EQ(groups[2].name, "Leer");
    EXPECT_EQ(groups[3].name, "");
    EXPECT_TRUE(groups[3].patterns.empty());
    // The next group is read from the same place, which is no name either:
    // the list is read only as far as it is sound.
    EXPECT_EQ(groups[4].name, "");
    EXPECT_TRUE(groups[4].patterns.empty());
    EXPECT_EQ(Expand_Drawer_Pattern("<TESTROOT>\\A\\<FEHLT>x"), dir_.path() + "\\A\\x");
    // Cut off inside a group: what was read stays.
    write_file(data_ + "/$DRWSAVE.DEF", cp850("3\n«Eins» 2\nA\\X.CFG\n"));
    ASSERT_TRUE(Read_Drawer_Backup_List(groups));
    ASSERT_GE(groups.size(), 1u);
    EXPECT_EQ(groups[0].patterns, (std::vector<std::string>{"A\\X.CFG"}));
    fs::remove(data_ + "/$DRWSAVE.DEF");
    EXPECT_EQ(Drawer_Backup_Sheet(nullptr), 0);
    ASSERT_EQ(desk_said().size(), 1u);
    EXPECT_EQ(desk_said()[0], cp850("Dateieröffnungsfehler:|Die angeforderte Aktion kann|nicht durchgeführt werden!"));
}

TEST_F(DrawerBackup, SaveAndLoad) {
    write_file(dir_ / "A/EINS.CFG", "a1");
    write_file(dir_ / "A/GLEICH.CFG", "aus A");
    write_file(dir_ / "B/GLEICH.CFG", "aus B");
    write_file(dir_ / "B/ZWEI.DAT", "b2");
    write_file(dir_ / "A/LEER.NUL", "");
    write_file(dram_ + "/DRAWER.DEF", "3 10 10 NOTIZ  \xAENotiz|X:N\xAF\n");
    Read_Drawer();

    // Saved to a path given with its trailing separator: #DRAWER below it.
    g_backup = std::string(dir_ / "MEDIUM") + "\\";
    g_choice = {1, 1, 1, 1, 1};
    Save_Drawer();
    const std::string backup = dir_ / "MEDIUM/#DRAWER";
    EXPECT_EQ(read_file(backup + "/EINS.CFG"), "a1");
    EXPECT_EQ(read_file(backup + "/ZWEI.DAT"), "b2");
    // Two patterns of one name: the later one's file is kept.
    EXPECT_EQ(read_file(backup + "/GLEICH.CFG"), "aus B");
    // The group of empty files was inactive.
    EXPECT_EQ(Drawer_Group_Flags[2], 0);
    EXPECT_FALSE(fs::exists(backup + "/LEER.NUL"));
    // The drawer was written and read again.
    ASSERT_NE(DESKV.head, nullptr);
    EXPECT_STREQ(DESKV.head->name, "NOTIZ");

    // Loaded back, only the first group chosen.
    write_file(dir_ / "A/EINS.CFG", "neu");
    write_file(dir_ / "A/GLEICH.CFG", "neu");
    write_file(dir_ / "B/ZWEI.DAT", "neu");
    fs::remove(dir_ / "B/GLEICH.CFG");
    g_backup = dir_ / "MEDIUM";
    g_choice = {1, 0, 0, 0, 0};
    Load_Drawer();
    EXPECT_EQ(read_file(dir_ / "A/EINS.CFG"), "a1");
    // Each pattern takes the backed-up file into its own folder.
    EXPECT_EQ(read_file(dir_ / "A/GLEICH.CFG"), "aus B");
    EXPECT_EQ(read_file(dir_ / "B/GLEICH.CFG"), "aus B");
    EXPECT_EQ(read_file(dir_ / "B/ZWEI.DAT"), "neu");
    EXPECT_TRUE(desk_said().empty());

    // A medium without a drawer backup.
    g_backup = dir_ / "A";
    Load_Drawer();
    ASSERT_EQ(desk_said().size(), 1u);
    EXPECT_EQ(desk_said()[0], cp850("Auf dem ausgewählten Medium|befindet sich keine|Schubladensicherung!"));
    // No path chosen: nothing.
    g_backup = "";
    Save_Drawer();
    EXPECT_EQ(desk_said().size(), 1u);
}

// The group sheet as the user sees it: every head and date whole inside
// the list (the files' times fixed).
TEST_F(DrawerBackup, GroupSheetShowsItsDatesWhole) {
    for (const char* f : {"A/EINS.CFG", "B/ZWEI.DAT", "B/LETZTE.TXT"}) {
        write_file(dir_ / f, "x");
        struct tm t{};
        t.tm_year = 2024 - 1900, t.tm_mon = 2, t.tm_mday = 14, t.tm_hour = 9, t.tm_min = 26, t.tm_isdst = -1;
        const time_t when = mktime(&t);
        struct timeval tv[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(utimes((dir_ / f).c_str(), tv), 0);
    }
    Drawer_Backup_Hooks.sheet = nullptr;
    const std::string title = "Schubladeninhalt sichern";
    answer_with({{title, 3, ""}});
    EXPECT_EQ(Drawer_Backup_Sheet(nullptr), 0);
    EXPECT_TRUE(looks(title, "drawer/backup_sheet.png"));
}

// "aktualisieren" asks with its sheet "Schubladeninhalt aktualisieren"
// (its help under "_REFRESHDRAWER"): cancelled, the desk's drawer stays;
// confirmed, the prototype's drawer replaces it.
TEST_F(DrawerBackup, Refresh) {
    write_file(dram_ + "/DRAWER.DEF", "3 10 10 ALT  \xAE" "Alt\xAF\n");
    write_file(dir_ / "ZEDAZUR/USER/RAM/DRAWER.DEF", "3 20 20 NEU  \xAENeu\xAF\n");
    Read_Drawer();
    const std::string title = "Schubladeninhalt aktualisieren";
    answer_with({{title, 2, ""}});
    Refresh_Drawer();
    EXPECT_EQ(titles(), std::vector<std::string>{title});
    ASSERT_NE(DESKV.head, nullptr);
    EXPECT_STREQ(DESKV.head->name, "ALT");
    EXPECT_EQ(read_file(dram_ + "/DRAWER.DEF"), "3 10 10 ALT  \xAE" "Alt\xAF\n");
    ASSERT_EQ(g_seen_sheets.size(), 1u);
    std::vector<std::string> help;
    for (const PS_MEMBER& m : g_seen_sheets[0].members)
        if (m.type == PS_HELP_BUTTON) help.push_back(static_cast<const PS_HELP*>(m.data)->help_key);
    EXPECT_EQ(help, std::vector<std::string>{"_REFRESHDRAWER"});
    EXPECT_TRUE(looks(title, "drawer/refresh_sheet.png"));
    answer_with({{title, 1, ""}});
    Refresh_Drawer();
    EXPECT_EQ(titles(), std::vector<std::string>{title});
    EXPECT_EQ(read_file(dram_ + "/DRAWER.DEF"), "3 20 20 NEU  \xAENeu\xAF\n");
    ASSERT_NE(DESKV.head, nullptr);
    EXPECT_STREQ(DESKV.head->name, "NEU");
    EXPECT_EQ(DESKV.head->next, nullptr);
}

} // namespace drawerbackup_test
