// The desk's backup paths: SAVEMEDIA.DEF read and written byte for byte,
// the old media list of the hardware file, typed paths put in order, the
// checks of a chosen directory (existence, real read and write access,
// missing parents created), and the sheets run in the test's own process:
// adding, editing, deleting and cancelling as the file shows them, the
// buttons that need an entry, the symbol choice and the source chooser.
#include "demo_env_util.h"
#include "desk_test_util.h"
#include "sheet_answer_util.h"

#include "backuppath.h"
#include "objects/deskdelete.h"
#include "desk/deskoperations.h"
#include "deskstate.h"
#include "diskstat.h"
#include "tools/drawerbackup.h"
#include "tools/installtool.h"

#include "plat/env.h"
#include "plat/process.h"
#include "qveenv.h"

#include <sys/stat.h>

namespace backuppath_test {

namespace fs = std::filesystem;

const std::string OPEN = "\xAE", CLOSE = "\xAF";
std::string line(int c, int r, int cur, const std::string& name, const std::string& path) {
    return std::to_string(c) + " " + std::to_string(r) + " " + std::to_string(cur) + " " + OPEN + name + CLOSE + " " +
           OPEN + path + CLOSE + "\n";
}

// A desk on drive D with its DRAM folder, drives C (the root), D and E.
struct DeskDrives {
    TempDir dir{"backuppath"};
    std::string ram, d, e;
    void set_up() {
        ram = dir / "RAM", d = dir / "D", e = dir / "E";
        for (const std::string& f : {ram, d + "/DESK", e}) fs::create_directories(f);
        QVESetEnv("DRAM", ram.c_str(), 1);
        QVESetEnv("TROVDRIVES", ("C:=/;D:=" + d + ";E:=" + e).c_str(), 1);
        QVESetEnv("HARD", nullptr, 1);
        Free_Backup_Paths();
        DESK = DESK_STATE{};
        std::snprintf(DESK.home, sizeof DESK.home, "D:\\DESK");
        Current_Backup_Path[0] = 0;
        desk_said().clear();
        Desk_Message_Sink = record_desk_message;
    }
    void tear_down() {
        Free_Backup_Paths();
        DESK = DESK_STATE{};
        Current_Backup_Path[0] = 0;
        Desk_Message_Sink = nullptr;
        Desk_Object_Hooks = DESK_OBJECT_HOOKS{};
        for (const char* v : {"DRAM", "TROVDRIVES", "HARD"}) QVESetEnv(v, nullptr, 1);
    }
    std::string list() const { return ram + "/SAVEMEDIA.DEF"; }
};

class BackupPathFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(drives_.dir.ok());
        drives_.set_up();
    }
    void TearDown() override { drives_.tear_down(); }
    DeskDrives drives_;
};

TEST_F(BackupPathFiles, ListReadOnceAndWrittenBack) {
    const std::string long_path = "E:\\" + std::string(256, 'x');
    const std::string bytes = line(1, 0, 0, "Diskette", "A:") + line(5, 3, 1, cp850("Server Büro"), "\\\\srv\\sich") +
                              line(9, 11, 0, "Lang", long_path);
    write_file(drives_.list(), bytes);
    Load_Backup_Paths();
    ASSERT_EQ(Backup_Path_List.count, 3);
    ASSERT_NE(Backup_Path_List.current, nullptr);
    EXPECT_STREQ(Backup_Path_List.current->name, cp850("Server Büro").c_str());
    EXPECT_EQ(Backup_Path_List.current->symbol_column, 5);
    EXPECT_EQ(Backup_Path_List.current->symbol_row, 3);
    // A path longer than a short marked text is read whole.
    EXPECT_EQ(std::string(Backup_Path_List.tail->path), long_path);
    Write_Backup_Paths();
    EXPECT_EQ(read_file(drives_.list()), bytes);

    // Loaded once a run: a changed file is not read again.
    write_file(drives_.list(), line(0, 0, 1, "Anders", "C:"));
    Load_Backup_Paths();
    EXPECT_EQ(Backup_Path_List.count, 3);
    // Another desk (another DRAM): its own list, and the first desk's file
    // stays as it was.
    const std::string other = drives_.dir / "RAM2";
    fs::create_directories(other);
    write_file(other + "/SAVEMEDIA.DEF", line(0, 0, 1, "Zweiter", "C:"));
    QVESetEnv("DRAM", other.c_str(), 1);
    Load_Backup_Paths();
    ASSERT_EQ(Backup_Path_List.count, 1);
    EXPECT_STREQ(Backup_Path_List.head->name, "Zweiter");
    QVESetEnv("DRAM", drives_.ram.c_str(), 1);
    write_file(drives_.list(), bytes);
    Load_Backup_Paths();
    EXPECT_EQ(Backup_Path_List.count, 3);
    // Entries of another kind are not written.
    Backup_Path_List.head->special = 1;
    Write_Backup_Paths();
    EXPECT_EQ(read_file(drives_.list()), bytes.substr(bytes.find('\n') + 1));

    // A list that cannot be written is named; nothing else is touched.
    const std::string gone = drives_.dir / "FEHLT";
    QVESetEnv("DRAM", gone.c_str(), 1);
    desk_said().clear();
    Write_Backup_Paths();
    EXPECT_EQ(desk_said(), std::vector<std::string>{cp850("Die Sicherungspfade können nicht|gespeichert werden:|") +
                                                    gone + "\\SAVEMEDIA.DEF"});
    EXPECT_FALSE(fs::exists(gone));
    QVESetEnv("DRAM", drives_.ram.c_str(), 1);

    // A broken line ends the reading; what came before stays.
    Free_Backup_Paths();
    write_file(drives_.list(), line(2, 0, 0, "Eins", "E:") + "3 0 0 kein Text\n" + line(2, 0, 0, "Zwei", "E:"));
    Load_Backup_Paths();
    EXPECT_EQ(Backup_Path_List.count, 1);
    EXPECT_EQ(Backup_Path_List.current, nullptr);
}

TEST_F(BackupPathFiles, LegacyMediaList) {
    // Without SAVEMEDIA.DEF and HARD nothing is loaded, and the next call
    // tries again.
    Load_Backup_Paths();
    EXPECT_EQ(Backup_Path_List.count, 0);
    EXPECT_EQ(Backup_Path_List.loaded, 0);

    const std::string hard = drives_.dir / "HARD.DEF";
    // The tag is the type line after its first character.
    write_file(drives_.ram + "/#SERVERNETZ.PTH", "  \\TROV\\SICH  \r\nweiter\n");
    write_file(hard, "KOPF\nSAVEDISKSxx\n"
                     // used, drive flag, A in the drive line
                     "0 1 0 1\nDiskette  \n #350DISK\nfrei\n A:\n"
                     // not used: no drive line follows, no entry
                     "0 1 0 0\nAlt\n #525DISK\nfrei\n"
                     // used, drive and path flag: the path from #SERVERNETZ.PTH
                     "0 1 1 1\nNetz\n #SERVERNETZ\nfrei\n E:\n"
                     // used, a kind the table does not know
                     "0 1 0 1\nBand\n #TAPE\nfrei\n F:\n"
                     // a block that does not fit ends the list
                     "x y\nRest\n #CDISK\nfrei\n G:\n");
    QVESetEnv("HARD", hard.c_str(), 1);
    Load_Backup_Paths();
    EXPECT_EQ(Backup_Path_List.loaded, 1);
    struct Want {
        const char* name;
        int column, row;
        const char* path;
    };
    const Want want[] = {{"Diskette", 1, 0, "A:"}, {"Netz", 5, 0, "E:\\TROV\\SICH"}, {"Band", 2, 0, "F:"}};
    ASSERT_EQ(Backup_Path_List.count, 3);
    const BACKUP_PATH_ENTRY* e = Backup_Path_List.head;
    for (const Want& w : want) {
        ASSERT_NE(e, nullptr);
        EXPECT_STREQ(e->name, w.name);
        EXPECT_EQ(e->symbol_column, w.column) << w.name;
        EXPECT_EQ(e->symbol_row, w.row) << w.name;
        EXPECT_STREQ(e->path, w.path) << w.name;
        e = e->next;
    }
    // A hardware file that cannot be opened: an empty list.
    Free_Backup_Paths();
    QVESetEnv("HARD", (drives_.dir / "FEHLT.DEF").c_str(), 1);
    Load_Backup_Paths();
    EXPECT_EQ(Backup_Path_List.count, 0);
    EXPECT_EQ(Backup_Path_List.loaded, 1);
}

TEST_F(BackupPathFiles, TypedPathsPutInOrder) {
    const struct {
        const char* typed;
        char desk;
        const char* want;
    } cases[] = {
        {"Daten\\Sich", 'D', "D:\\Daten\\Sich"},
        {"\\\\server\\share\\", 'D', "\\\\server\\share"},
        {"  E:\\Daten\\  ", 'D', "E:\\Daten"},
        {"E:Sich", 'D', "E:\\Sich"},
        {"\\Sich", 'C', "C:\\Sich"},
        {"a/b", 'D', "D:\\a\\b"},
        {"Mein Ordner\\x y", 'D', "D:\\Mein Ordner\\x y"},
        {"E:", 'D', "E:"},
        {"   ", 'D', ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Normalise_Backup_Path(c.typed, c.desk), c.want) << c.typed;

    // A folder chosen as a Linux path gets the drive whose root holds it.
    const struct {
        std::string given, want;
    } drives[] = {{drives_.e + "/A/B", "E:\\A\\B"},
                  {drives_.d, "D:\\"},
                  {"/usr/lib", "C:\\usr\\lib"},
                  {"E:\\X", "E:\\X"},
                  {"\\\\srv\\s", "\\\\srv\\s"}};
    for (const auto& c : drives) EXPECT_EQ(Backup_Path_With_Drive(c.given), c.want) << c.given;
}

TEST_F(BackupPathFiles, ExistenceAndAccessTried) {
    write_file(drives_.e + "/datei.txt", "x");
    fs::create_directories(drives_.e + "/A");
    const struct {
        const char* path;
        int exists;
    } exist[] = {{"E:", 1}, {" E:\\A ", 1}, {"E:\\A\\", 1}, {"E:\\nicht", 0}, {"", 0}, {"E:\\datei.txt", 1}};
    for (const auto& c : exist) EXPECT_EQ(Path_Exists(c.path), c.exists) << c.path;

    EXPECT_EQ(Check_Path_Access("E:", BACKUP_ACCESS_READ), 1);
    EXPECT_EQ(Check_Path_Access("E:\\A", BACKUP_ACCESS_WRITE), 1);
    // The probe file is gone again.
    EXPECT_TRUE(fs::is_empty(drives_.e + "/A"));
    EXPECT_TRUE(desk_said().empty());
    // A file is no folder to read; /proc takes no new file, not even from
    // the superuser.
    EXPECT_EQ(Check_Path_Access("E:\\datei.txt", BACKUP_ACCESS_READ), 0);
    EXPECT_EQ(Check_Path_Access("/proc", BACKUP_ACCESS_WRITE), 0);
    EXPECT_EQ(Check_Path_Access("E:\\A", 3), 0);
    EXPECT_EQ(desk_said(), (std::vector<std::string>{"Fehler|Keine Leserechte auf|E:\\datei.txt",
                                                     "Fehler|Keine Schreibrechte auf|/proc"}));
}

TEST_F(BackupPathFiles, MissingParentsCreated) {
    fs::create_directories(drives_.e + "/A");
    write_file(drives_.e + "/datei.txt", "x");
    EXPECT_EQ(Create_Backup_Directory("E:\\A\\B\\C"), 1);
    EXPECT_TRUE(fs::is_directory(drives_.e + "/A/B/C"));
    // Existing: nothing to do; a bare drive is its root.
    EXPECT_EQ(Create_Backup_Directory("E:\\A\\B"), 1);
    EXPECT_EQ(Create_Backup_Directory("E:"), 1);
    EXPECT_TRUE(desk_said().empty());

    const struct {
        const char* path;
        const char* said;
    } failing[] = {
        {"Daten\\X", "Fehler in Laufwerksbezeichnung|Verzeichnis kann nicht erzeugt werden!"},
        {"Q:\\X", "kein Zugriff auf Laufwerk|Verzeichnis kann nicht erzeugt werden!"},
        {"E:\\datei.txt\\X\\Y", "Illegaler Pfadname?|E:\\datei.txt\\X|kann nicht erzeugt werden!"},
    };
    for (const auto& c : failing) {
        desk_said().clear();
        EXPECT_EQ(Create_Backup_Directory(c.path), 0) << c.path;
        EXPECT_EQ(desk_said(), std::vector<std::string>{c.said}) << c.path;
    }
}

TEST_F(BackupPathFiles, DemoDeskHasAMedium) {
    const std::string demo = drives_.dir / "demo";
    ASSERT_EQ(run_make_demo(TROV_MAKE_DEMO, demo, std::string(TROV_DATA_OUT) + "/../bin", TROV_DATA_OUT,
                            drives_.dir / "make_demo.txt"),
              "");
    QVESetEnv("DRAM", (demo + "/TROV/USER.1/RAM").c_str(), 1);
    QVESetEnv("TROVDRIVES", ("C:=/;D:=" + demo + "/TROV").c_str(), 1);
    Load_Backup_Paths();
    ASSERT_EQ(Backup_Path_List.count, 1);
    ASSERT_NE(Backup_Path_List.current, nullptr);
    EXPECT_STREQ(Backup_Path_List.current->name, "Sicherung Server");
    EXPECT_STREQ(Backup_Path_List.current->path, "D:\\SICHERUNG");
    EXPECT_TRUE(fs::is_directory(demo + "/TROV/SICHERUNG"));
    EXPECT_EQ(Check_Path_Access(Backup_Path_List.current->path, BACKUP_ACCESS_WRITE), 1);
}

#ifdef TROV_BIN_DIR
TEST_F(BackupPathFiles, BrowsedFolderGetsItsDrive) {
    std::string old_path, old_answer, old_temp;
    const bool had_path = plat_env_get("PATH", old_path);
    const bool had_answer = plat_env_get("TROVANSWER", old_answer);
    const bool had_temp = plat_env_get("TEMP", old_temp);
    plat_env_set("PATH", (std::string(TROV_BIN_DIR) + ":" + old_path).c_str());
    plat_env_set("TEMP", drives_.dir.path().c_str());
    fs::create_directories(drives_.e + "/A/B");
    char path[261];
    std::snprintf(path, sizeof path, "%-260s", "E:\\A");
    plat_env_set("TROVANSWER", (drives_.e + "/A/B/").c_str());
    EXPECT_EQ(Browse_For_Backup_Path(path), 1);
    EXPECT_EQ(std::string(path), "E:\\A\\B" + std::string(260 - 6, ' '));
    plat_env_set("TROVANSWER", "Abbrechen");
    EXPECT_EQ(Browse_For_Backup_Path(path), 0);
    EXPECT_EQ(std::string(path).substr(0, 7), "E:\\A\\B ");
    plat_env_set("TROVANSWER", had_answer ? old_answer.c_str() : nullptr);
    plat_env_set("TEMP", had_temp ? old_temp.c_str() : nullptr);
    plat_env_set("PATH", had_path ? old_path.c_str() : nullptr);
}
#endif

// ---- The sheets ---------------------------------------------------------------------------

const std::string LIST = "Sicherungspfade";
const std::string ENTRY = "Symbol, Name und Pfad";
constexpr int BUTTONS = 8, ROWS = 9;
// The places of the sheet's buttons and rows from its top left.
SheetAnswer button(int k) { return {LIST, BUTTONS, "", 6 + 2 + 36 * k + 17, 32 + 44 + 17}; }
SheetAnswer row(int i) { return {LIST, ROWS, "", 100, 116 + 35 * i + 17}; }

int g_questions = 0;
std::vector<std::string> g_asked;

class BackupPathSheet : public DeskSheetTest {
  protected:
    void SetUp() override {
        DeskSheetTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(drives_.dir.ok());
        drives_.set_up();
        for (int k = 1; k <= 15; ++k) PS_COLORS[k - 1] = -k;
        g_asked.clear();
        Desk_Object_Hooks.question = [](const char* const* lines, int n, int, int, int, int, int) {
            std::string m;
            for (int i = 0; i < n; ++i) m += std::string(i ? "|" : "") + lines[i];
            g_asked.push_back(m);
            return 1;
        };
        saved_stats_ = Disk_Stat_Queries;
        saved_package_ = Desk_Operations[OP_LOAD_PACKAGE_SHEET].run;
    }
    void TearDown() override {
        Disk_Stat_Queries = saved_stats_;
        Desk_Operations[OP_LOAD_PACKAGE_SHEET].run = saved_package_;
        drives_.tear_down();
        DeskSheetTest::TearDown();
    }
    // The n-th look kept of a sheet with that title against its golden.
    ::testing::AssertionResult looks_at(const std::string& title, int n, const std::string& golden) {
        for (const SeenSheet& s : g_seen_sheets) {
            if (s.title != title || n-- > 0) continue;
            const int w = s.x2 - s.x1 + 1, h = s.y2 - s.y1 + 11;
            const std::string shot = dir + "/" + fs::path(golden).filename().string();
            if (plat_png_write(shot.c_str(), s.pixels.data(), w, h, w) != 0)
                return ::testing::AssertionFailure() << "not written: " << shot;
            return png_equals_new_golden(shot, std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/" + golden);
        }
        return ::testing::AssertionFailure() << "no sheet " << title << " seen";
    }
    DeskDrives drives_;
    DISK_STAT_QUERIES saved_stats_{};
    void (*saved_package_)() = nullptr;
};

TEST_F(BackupPathSheet, AddCancelEditDelete) {
    write_file(drives_.list(), line(2, 0, 1, "Daten", "D:\\Daten"));

    // Added: the new entry edited (its name one letter shorter), then the
    // sheet cancelled: the list is written all the same.
    answer_with({button(0),
                 {ENTRY, 4, ""},
                 {ENTRY, 0, "End"},
                 {ENTRY, 0, "BackSpace"},
                 {ENTRY, 0, "Return"},
                 {ENTRY, 8, ""},
                 button(4)});
    EXPECT_EQ(Choose_Backup_Path(0, BACKUP_ACCESS_WRITE), 0);
    EXPECT_EQ(titles(), (std::vector<std::string>{LIST, ENTRY, LIST}));
    EXPECT_TRUE(looks_at(LIST, 0, "backuppath/list.png"));
    EXPECT_TRUE(looks_at(ENTRY, 0, "backuppath/entry.png"));
    EXPECT_TRUE(looks_at(LIST, 1, "backuppath/list_added.png"));
    EXPECT_EQ(read_file(drives_.list()), line(2, 0, 0, "Daten", "D:\\Daten") + line(9, 11, 1, "neuer Favori", "C:"));
    EXPECT_STREQ(Current_Backup_Path, "");

    // The first row made current and its path typed without drive: put in
    // order on the desk's drive D; OK for writing asks to create it.
    Free_Backup_Paths();
    // Its name is longer than the field shows and stays whole.
    const std::string name = "Datensicherung Hallenbau Nord 1";
    write_file(drives_.list(), line(2, 0, 0, name, "Sich\\Neu") + line(9, 11, 1, "Zweit", "C:"));
    answer_with({row(0), button(1), {ENTRY, 3, ""}, {ENTRY, 0, "Return"}, {ENTRY, 8, ""}, button(6)});
    EXPECT_EQ(Choose_Backup_Path(0, BACKUP_ACCESS_WRITE), 1);
    EXPECT_EQ(g_asked, (std::vector<std::string>{
                           "Das Verzeichnis|D:\\Sich\\Neu|existiert nicht!|Soll das Verzeichnis|erzeugt werden?"}));
    EXPECT_TRUE(fs::is_directory(drives_.d + "/Sich/Neu"));
    EXPECT_STREQ(Current_Backup_Path, "D:\\Sich\\Neu");
    EXPECT_EQ(read_file(drives_.list()), line(2, 0, 1, name, "D:\\Sich\\Neu") + line(9, 11, 0, "Zweit", "C:"));

    // Deleted: the next entry becomes current; a missing directory for
    // reading is only reported.
    g_asked.clear();
    answer_with({button(2), button(6)});
    EXPECT_EQ(Choose_Backup_Path(0, BACKUP_ACCESS_READ), 1);
    EXPECT_EQ(g_asked, (std::vector<std::string>{cp850("Eintrag|" + name + "|löschen?")}));
    EXPECT_STREQ(Current_Backup_Path, "C:");
    EXPECT_EQ(read_file(drives_.list()), line(9, 11, 1, "Zweit", "C:"));
    fs::remove_all(drives_.d + "/Sich");
    std::snprintf(Backup_Path_List.head->path, sizeof Backup_Path_List.head->path, "D:\\Sich\\Neu");
    desk_said().clear();
    answer_with({button(6)});
    EXPECT_EQ(Choose_Backup_Path(0, BACKUP_ACCESS_READ), 0);
    EXPECT_EQ(desk_said(), std::vector<std::string>{"Das Verzeichnis|D:\\Sich\\Neu|existiert nicht!"});
    EXPECT_FALSE(fs::exists(drives_.d + "/Sich"));
    EXPECT_STREQ(Current_Backup_Path, "C:");
}

TEST_F(BackupPathSheet, ButtonsNeedAnEntry) {
    write_file(drives_.list(), line(1, 0, 1, "Einzig", "E:"));
    // The last entry deleted: edit, delete and ok do nothing (the ok
    // below is not taken), the look shows them grey; a new entry brings
    // them back, and its ok is taken.
    answer_with({button(2), {LIST, 0, "look"}, button(6), button(1), button(2), button(0), {ENTRY, 9, ""},
                 button(6)});
    EXPECT_EQ(Choose_Backup_Path(0, BACKUP_ACCESS_READ), 1);
    EXPECT_EQ(titles(), (std::vector<std::string>{LIST, LIST, ENTRY, LIST}));
    EXPECT_TRUE(looks_at(LIST, 1, "backuppath/list_empty.png"));
    EXPECT_TRUE(looks_at(LIST, 2, "backuppath/list_one.png"));
    EXPECT_STREQ(Current_Backup_Path, "C:");
    EXPECT_EQ(read_file(drives_.list()), line(9, 11, 1, cp850("neuer Favorit"), "C:"));
}

TEST_F(BackupPathSheet, SymbolChosen) {
    // A symbol of the first row: the choice opens unscrolled.
    write_file(drives_.list(), line(3, 0, 1, "Ordner", "E:"));
    const std::string title = cp850("Symbol für Favorit Ordner auswählen");
    // The cell of column 6, row 2 (visible without scrolling) chosen.
    const int area_x = 8, area_y = 36;
    answer_with({button(1), {ENTRY, 1, ""}, {title, 10, "", area_x + 6 * 39 + 19, area_y + 2 * 39 + 19},
                 {title, 0, "look"}, {title, 1, ""}, {ENTRY, 8, ""}, button(4)});
    EXPECT_EQ(Choose_Backup_Path(0, BACKUP_ACCESS_READ), 0);
    EXPECT_TRUE(looks_at(title, 0, "backuppath/symbols.png"));
    EXPECT_TRUE(looks_at(title, 1, "backuppath/symbols_chosen.png"));
    EXPECT_EQ(read_file(drives_.list()), line(6, 2, 1, "Ordner", "E:"));
    // A symbol of the last row: the choice opens scrolled to it. Cancelled:
    // the symbol stays.
    Backup_Path_List.current->symbol_column = 4, Backup_Path_List.current->symbol_row = 14;
    answer_with({button(1), {ENTRY, 1, ""}, {title, 10, "", area_x + 19, area_y + 19}, {title, 2, ""},
                 {ENTRY, 8, ""}, button(4)});
    Choose_Backup_Path(0, BACKUP_ACCESS_READ);
    EXPECT_TRUE(looks_at(title, 0, "backuppath/symbols_scrolled.png"));
    EXPECT_EQ(read_file(drives_.list()), line(4, 14, 1, "Ordner", "E:"));
}

int g_package_runs = 0;

TEST_F(BackupPathSheet, SourceChooser) {
    write_file(drives_.list(), line(1, 0, 1, "Einzig", "E:"));
    // A pop-up without title bar.
    const std::string title = "";
    g_package_runs = 0;
    Desk_Operations[OP_LOAD_PACKAGE_SHEET].run = [] { ++g_package_runs; };
    const int at_x = 5 + 100, at_y = 12;
    // The fourth area: nothing; the second: the package sheet, nothing more.
    answer_with({{title, 1, "", at_x, at_y + 3 * 49 + 24}});
    EXPECT_EQ(Choose_Backup_Path(1, BACKUP_ACCESS_READ), 0);
    EXPECT_TRUE(looks_at(title, 0, "backuppath/chooser.png"));
    EXPECT_EQ(titles(), std::vector<std::string>{title});
    answer_with({{title, 1, "", at_x, at_y + 49 + 24}});
    EXPECT_EQ(Choose_Backup_Path(1, BACKUP_ACCESS_READ), 0);
    EXPECT_EQ(g_package_runs, 1);
    EXPECT_EQ(titles(), std::vector<std::string>{title});
    // A click beside the sheet: nothing.
    answer_with({{title, 1, "", 230, 100}});
    EXPECT_EQ(Choose_Backup_Path(1, BACKUP_ACCESS_READ), 0);
    EXPECT_EQ(titles(), std::vector<std::string>{title});
    // The first: the backup paths.
    answer_with({{title, 1, "", at_x, at_y + 24}, button(6)});
    EXPECT_EQ(Choose_Backup_Path(1, BACKUP_ACCESS_READ), 1);
    EXPECT_EQ(titles(), (std::vector<std::string>{title, LIST}));
    EXPECT_STREQ(Current_Backup_Path, "E:");
}

TEST_F(BackupPathSheet, CurrentPathShownShortened) {
    // Paths wider than the rows keep their drive and as much of their end
    // as fits.
    const std::string long_path = "E:\\Projekte\\Hallenbau\\Sicherungen\\2026\\Dezember\\Woche51";
    const std::string shown = Shorten_Backup_Path(long_path.c_str(), 4101);
    EXPECT_EQ(shown.compare(0, 6, "E:\\..."), 0) << shown;
    EXPECT_EQ(long_path.compare(long_path.size() - (shown.size() - 6), std::string::npos, shown.substr(6)), 0) << shown;
    EXPECT_LE(int(shown.size()) * 6, 176);
    EXPECT_GT(int(shown.size() + 1) * 6, 176);
    EXPECT_EQ(Shorten_Backup_Path("  E:\\Kurz  ", 4101), "E:\\Kurz");

    // The box of the backup selection: the current entry, else the path.
    write_file(drives_.list(), line(5, 3, 1, "Server", long_path));
    Load_Backup_Paths();
    clear(px(7, 7, 7));
    Draw_Current_Backup_Path(20, 20);
    std::snprintf(Current_Backup_Path, sizeof Current_Backup_Path, "%s", long_path.c_str());
    Backup_Path_List.current = nullptr;
    Draw_Current_Backup_Path(20, 70);
    pxFlsh();
    const std::vector<uint32_t> shot = grab(10, 10, 249, 119);
    const std::string file = dir + "/current.png";
    ASSERT_EQ(plat_png_write(file.c_str(), shot.data(), 240, 110, 240), 0);
    EXPECT_TRUE(png_equals_new_golden(file, std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/backuppath/current.png"));
}

TEST_F(BackupPathSheet, CallersGetTheChosenPath) {
    write_file(drives_.list(), line(1, 0, 1, "Einzig", "E:"));
    const DRAWER_BACKUP_HOOKS drawer = Drawer_Backup_Hooks;
    const INSTALL_TOOL_HOOKS tool = Install_Tool_Hooks;
    void (*stats)() = Desk_Operations[OP_DISK_STATISTICS].run;
    void (*memory)() = Desk_Operations[OP_MEMORY_SETTING].run;
    Install_Backup_Path_Operations();
    EXPECT_EQ(Desk_Operations[OP_DISK_STATISTICS].run, &Show_Storage_Statistics);
    EXPECT_EQ(Desk_Operations[OP_MEMORY_SETTING].run, &Edit_Memory_Setting);
    ASSERT_NE(Drawer_Backup_Hooks.choose_backup_path, nullptr);
    ASSERT_NE(Install_Tool_Hooks.choose_directory, nullptr);
    answer_with({button(6)});
    EXPECT_EQ(Drawer_Backup_Hooks.choose_backup_path(2), "E:");
    answer_with({button(4)});
    EXPECT_EQ(Install_Tool_Hooks.choose_directory(), "");
    // Saving a component: nothing written when the choice is cancelled.
    answer_with({button(4)});
    DATA_CONDITION dc{};
    EXPECT_EQ(Backup_Active_Component(&dc), 0);
    Drawer_Backup_Hooks = drawer;
    Install_Tool_Hooks = tool;
    Desk_Operations[OP_DISK_STATISTICS].run = stats;
    Desk_Operations[OP_MEMORY_SETTING].run = memory;
}

} // namespace backuppath_test
