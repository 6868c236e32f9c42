// The data-condition sheet "Datenzustand" on the headless screen with a
// desk of the test's own: a beam ABCD of a class with four categories
// (input data, results kept compressed, print lists of 1023 bytes, empty
// protocols marked as changed). Its look, the activity of its buttons by
// the choice, compressing, expanding, deleting and backing up the chosen
// categories, the package sheet "Paketdienst" with its confirmation and
// mail, and the expansion of all archives before a program needs them.
#include "sheet_answer_util.h"

#include "desk_test_util.h"

#include "catwalk.h"
#include "datacond.h"
#include "deskdata.h"
#include "objects/deskdelete.h"
#include "deskhist.h"
#include "deskindex.h"
#include "desk/deskoperations.h"
#include "deskstate.h"
#include "deskview.h"
#include "packsheet.h"

#include "qvesheet.h"

#include <unistd.h>

#include <algorithm>
#include <map>
#include <optional>

namespace datacond_test {

namespace fs = std::filesystem;

const char* const KEPT_VARIABLES[] = {"EXEC", "DATA", "HOME", "ROOT", "TEMP", "NAME", "TZ", "TROVCLOCK", "TROVDRIVES",
                                      "XDG_DESKTOP_DIR", "XDG_CONFIG_HOME", "TROVUSERHOME"};

const std::string SHEET = "Datenzustand";
const std::string PACKAGE = "Paketdienst";
const std::string CONFIRMATION = "QVE-Paketdienst";

// The activity of the seven buttons each time an answer was taken: the
// state the sheet was in when the user acted next.
std::vector<std::vector<int>> g_states;

void record_states() {
    const size_t before = g_answers.size();
    answer_sheets();
    if (g_answers.size() < before) {
        const DATA_CONDITION_BUTTONS b = Data_Condition_Button_State();
        g_states.emplace_back(b.active, b.active + 7);
    }
}

// Sheet coordinates of the answers: the sheet's frame begins 10 rows above
// the sheet struct (its title bar).
constexpr int TITLE_ROWS = 10;

// The answer that ticks row j's choice box (code 8 at its place).
SheetAnswer row(int j) {
    SheetAnswer a{SHEET, 8, ""};
    a.at_x = 96 + 6;
    a.at_y = 110 + 20 * j + 6 - TITLE_ROWS;
    return a;
}

SheetAnswer look(const std::string& title) { return SheetAnswer{title, 0, "look"}; }

std::vector<int> states(std::initializer_list<int> s) { return s; }
const std::vector<int> NONE_CHOSEN = {-1, -1, -1, -1, -1, 1, 1};

// Answers of the package sheet's file dialog and the mail module.
std::vector<std::string> g_chosen_files;
std::vector<std::string> g_mailed;
int answer_choose_file(char* path) {
    if (g_chosen_files.empty()) return 0;
    std::snprintf(path, 261, "%s", g_chosen_files.front().c_str());
    g_chosen_files.erase(g_chosen_files.begin());
    return 1;
}
int record_mail(const char* path) {
    g_mailed.push_back(std::string(path) + "|" + trov_read_file(plat_native(path)));
    return 1;
}

int g_question_answer = 1;
std::vector<std::string> g_questions;
int answer_question(const char* const* lines, int n) {
    std::string q;
    for (int i = 0; i < n; ++i) q += std::string(i ? "|" : "") + lines[i];
    g_questions.push_back(q);
    return g_question_answer;
}

class DataConditionSheet : public DeskSheetTest {
  protected:
    void SetUp() override {
        DeskSheetTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(t_.ok());
        saved_condition_ = Data_Condition;
        saved_question_ = Data_Question;
        saved_clock_ = History_Clock;
        std::snprintf(saved_backup_path_, sizeof saved_backup_path_, "%s", Current_Backup_Path);
        saved_.keep(KEPT_VARIABLES);
        const std::string exec = t_ / "EXEC", data = t_ / "DATA";
        desk_ = t_ / "USER.7";
        root_ = desk_ + "/ROOT";
        temp_ = desk_ + "/TMP";
        desktop_ = t_ / "Schreibtisch";
        for (const std::string& d : {root_, temp_, desktop_}) fs::create_directories(d);
        write_file(exec + "/TRAEGER/APP0101.DEF",
                   cp850("#NAME\n«Träger»\n#SERVICE\n«Einfeldträger»\n«X.MSK»\n«*»\n«Träger»\n4\n"
                         "DEF «Eingabedaten» { *.DEF }\nERG «Ergebnisse» { *.ERG }\nLST «Drucklisten» { *.kvl }\n"
                         "LOG «Protokolle» { *.LOG }\n-\n"));
        write_file(exec + "/TRAEGER/VERSION", cp850("Träger 1.0\r\n"));
        write_file(data + "/ALIAS1.LST", "555 101\n");
        write_file(data + "/X.MSK", "0\n");
        load_test_registry(exec, data);
        QVESetEnv("DATA", (std::string(TROV_DATA_OUT) + "/DATA").c_str(), 1);
        set_test_desk(t_.path(), desk_, root_, temp_);
        QVESetEnv("NAME", cp850("Büro").c_str(), 1);
        QVESetEnv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
        QVESetEnv("TROVCLOCK", "1710000000", 1); // Sa 09.03.2024 (17:00)
        History_Clock = [] { return int64_t(1710000000); };
        QVESetEnv("XDG_DESKTOP_DIR", desktop_.c_str(), 1);
        QVESetEnv("XDG_CONFIG_HOME", (t_ / ".config").c_str(), 1);
        DESK = DESK_STATE{};
        std::snprintf(DESK.home, sizeof DESK.home, "%s", desk_.c_str());
        ASSERT_EQ(0, chdir(root_.c_str()));
        DESKV = DESK_VIEW{};
        DESKV.scroll_area = -1;
        // The desk's geometry: the progress strip lies in the band below
        // the desk area.
        DESKV.left = 2, DESKV.top = 73, DESKV.right = NPIXEL_X - 120, DESKV.bottom = NPIXEL_Y - 23;
        std::snprintf(DESKV.folder_path, sizeof DESKV.folder_path, "%s", root_.c_str());
        // The beam: changed data in the results and the (empty) protocols,
        // its results kept compressed.
        write_file(root_ + "/#DESKTOP", cp850("1 101 000A 0000 0000 40 60 17 ABCD «Träger»\n"));
        write_file(root_ + "/ABCD.DEF", std::string(2500, 'd'));
        write_file(root_ + "/ABCD.kvl", std::string(1023, 'k'));
        write_file(root_ + "/ABCD.ERG", std::string(5000, 'e'));
        Forget_Folder_Listings();
        Read_Desktop_Index();
        ASSERT_NE(DESKV.head, nullptr);
        obj_ = DESKV.head;
        ASSERT_EQ(obj_->class_entry, Find_Program_Class(101));
        Fill_Data_Condition(&Data_Condition, obj_);
        Data_Condition.chosen[1] = 1;
        Compress_Chosen_Categories(&Data_Condition);
        ASSERT_TRUE(fs::exists(root_ + "/ABCD_ERG.#C#"));
        obj_->compressed_mask = 2;
        Forget_Folder_Listings();
        Active_Desk_Object = obj_;
        desk_said().clear();
        Desk_Message_Sink = record_desk_message;
        Reset_Data_Condition_Sheets();
        Data_Condition_Hooks = DATA_CONDITION_HOOKS{};
        Data_Condition_Hooks.choose_file = answer_choose_file;
        Data_Condition_Hooks.mail = record_mail;
        g_chosen_files.clear();
        g_mailed.clear();
        g_states.clear();
        g_questions.clear();
        g_question_answer = 1;
        Data_Question = answer_question;
        g_sheet_probe = record_states;
    }
    void TearDown() override {
        clear_desk_view();
        Forget_Folder_Listings();
        Desk_Message_Sink = nullptr;
        Data_Condition_Hooks = DATA_CONDITION_HOOKS{};
        Reset_Data_Condition_Sheets();
        DESK = DESK_STATE{};
        ASSERT_EQ(0, chdir(trov_test_private_root()));
        saved_.put_back();
        tzset();
        Data_Condition = saved_condition_;
        Data_Question = saved_question_;
        History_Clock = saved_clock_;
        std::snprintf(Current_Backup_Path, sizeof Current_Backup_Path, "%s", saved_backup_path_);
        DeskSheetTest::TearDown();
    }
    // The n-th look of the sheet with that title against its golden; the
    // rectangle (from the sheet's top left corner, title bar included)
    // painted over first when given.
    ::testing::AssertionResult look_matches(const std::string& title, int n, const std::string& golden,
                                            int mx1 = 0, int my1 = 0, int mx2 = -1, int my2 = -1) {
        for (const SeenSheet& s : g_seen_sheets) {
            if (s.title != title || n-- > 0) continue;
            const int w = s.x2 - s.x1 + 1, h = s.y2 - s.y1 + 11;
            std::vector<uint32_t> pixels = s.pixels;
            for (int y = my1; y <= my2 && y < h; ++y)
                for (int x = mx1; x <= mx2 && x < w; ++x) pixels[size_t(y) * w + x] = 0xFF000000u;
            const std::string shot = dir + "/" + fs::path(golden).filename().string();
            if (plat_png_write(shot.c_str(), pixels.data(), w, h, w) != 0)
                return ::testing::AssertionFailure() << "not written: " << shot;
            return png_equals_new_golden(shot, std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/" + golden);
        }
        return ::testing::AssertionFailure() << "no look " << n << " of " << title;
    }
    // The sheet for the beam, selected as the desk does before each use
    // (the sheet's end deselects it).
    void run_sheet() {
        Active_Desk_Object = obj_;
        Edit_Data_Condition();
    }
    std::string history() const { return read_file(root_ + "/ABCD.HIS"); }
    std::string index_line() const { return read_file(root_ + "/#DESKTOP"); }

    TempDir t_{"datacond"};
    std::string desk_, root_, temp_, desktop_;
    DESKTOP_OBJECT* obj_ = nullptr;
    KeptVariables saved_;
    DATA_CONDITION saved_condition_{};
    int (*saved_question_)(const char* const*, int) = nullptr;
    int64_t (*saved_clock_)() = nullptr;
    char saved_backup_path_[261] = {};
};

SheetAnswer button(int action, const std::string& title = SHEET) { return SheetAnswer{title, action, ""}; }

// ---- Look and opening ---------------------------------------------------------------

TEST_F(DataConditionSheet, LooksAsReviewedWithFourCategoriesAndEndsWritingTheIndex) {
    // Reached through the desktop's table, as code 16 and "_DATACONDITION"
    // reach it.
    void (*const saved_run)() = Desk_Operations[OP_EDIT_DATA_CONDITION].run;
    Install_Data_Condition_Operations();
    EXPECT_EQ(Desk_Operations[OP_EDIT_DATA_CONDITION].run, &Edit_Data_Condition);
    obj_->size = 3.5;
    answer_with({button(7)});
    EXPECT_EQ(Run_Desk_Operation(OP_EDIT_DATA_CONDITION), 1);
    Desk_Operations[OP_EDIT_DATA_CONDITION].run = saved_run;
    ASSERT_EQ(titles(), std::vector<std::string>{SHEET});
    const SeenSheet& s = g_seen_sheets[0];
    EXPECT_EQ(s.x2 - s.x1 + 1, 355);
    EXPECT_EQ(s.y2 - (s.y1 - TITLE_ROWS) + 1, 204);
    EXPECT_TRUE(look_matches(SHEET, 0, "datacond/sheet.png"));
    // Rows with bytes can be chosen; the empty protocols cannot, and lost
    // their changed mark.
    std::vector<int> choice;
    for (const PS_MEMBER& m : s.members)
        if (m.type != 0 && m.return_code == 8) choice.push_back(m.activity);
    EXPECT_EQ(choice, (std::vector<int>{1, 1, 1, -1}));
    EXPECT_EQ(Data_Condition.size[0], 2500);
    EXPECT_EQ(Data_Condition.size[2], 1023);
    EXPECT_EQ(Data_Condition.size[3], 0);
    EXPECT_GT(Data_Condition.size[1], 0);
    EXPECT_EQ(obj_->changed_mask, 0x2);
    // The end wrote the folder's index and the description and let the
    // size be counted anew.
    EXPECT_NE(obj_->size, 3.5);
    EXPECT_EQ(index_line().rfind("1 101 0002 0002 0000 ", 0), 0u) << index_line();
    EXPECT_TRUE(fs::exists(root_ + "/ABCD.QVE"));
    EXPECT_TRUE(desk_said().empty());
}

TEST_F(DataConditionSheet, WithoutProgramClassOnlyTheMessage) {
    obj_->class_entry = nullptr;
    obj_->sub = 999;
    answer_with({button(7)});
    Edit_Data_Condition();
    EXPECT_TRUE(g_seen_sheets.empty());
    ASSERT_EQ(desk_said().size(), 1u);
    EXPECT_EQ(desk_said()[0], "UNBEKANNTE PROBLEMKLASSE|Es existieren keine|Datenzustandsinformationen");
    // Without an active object nothing at all.
    Active_Desk_Object = nullptr;
    Edit_Data_Condition();
    EXPECT_EQ(desk_said().size(), 1u);
}

TEST_F(DataConditionSheet, ButtonsFollowTheChoice) {
    // Rows: 0 input data, 1 results (compressed), 2 print lists.
    answer_with({row(0), row(2), row(0), row(1), row(2), row(1), button(7)});
    run_sheet();
    const std::vector<std::vector<int>> expected = {
        NONE_CHOSEN,
        {-1, -1, 1, 1, 1, 1, 1}, // input data alone: nothing to compress
        {-1, -1, 1, 1, 1, 1, 1}, // with the print lists still not
        {1, -1, 1, 1, 1, 1, 1},  // print lists alone
        {-1, -1, 1, 1, 1, 1, 1}, // plain and compressed: neither
        {-1, 1, 1, 1, 1, 1, 1},  // compressed alone: only "extrahieren"
        NONE_CHOSEN,
    };
    EXPECT_EQ(g_states, expected);
    EXPECT_TRUE(desk_said().empty());
}

// ---- Compress, expand, delete, back up ---------------------------------------------------

TEST_F(DataConditionSheet, CompressAndExpandWriteArchiveHistoryAndMask) {
    answer_with({row(2), button(1), button(2), button(7)});
    run_sheet();
    ASSERT_EQ(g_states.size(), 4u);
    EXPECT_EQ(g_states[1], states({1, -1, 1, 1, 1, 1, 1}));
    // After compressing: only "extrahieren" of the two.
    EXPECT_EQ(g_states[2], states({-1, 1, 1, 1, 1, 1, 1}));
    // After expanding: "komprimieren" again.
    EXPECT_EQ(g_states[3], states({1, -1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(read_file(root_ + "/ABCD.kvl"), std::string(1023, 'k'));
    EXPECT_FALSE(fs::exists(root_ + "/ABCD_LST.#C#"));
    EXPECT_EQ(history(), "Sa 09.03.2024 (17:00) - Drucklisten komprimiert\n"
                         "Sa 09.03.2024 (17:00) - Drucklisten dekomprimiert\n");
    EXPECT_EQ(obj_->compressed_mask, 0x2);
    EXPECT_TRUE(desk_said().empty());
}

TEST_F(DataConditionSheet, CompressLeavesArchiveAndMaskBit) {
    answer_with({row(2), button(1), look(SHEET), button(7)});
    run_sheet();
    EXPECT_FALSE(fs::exists(root_ + "/ABCD.kvl"));
    ASSERT_TRUE(fs::exists(root_ + "/ABCD_LST.#C#"));
    EXPECT_EQ(obj_->compressed_mask, 0x6);
    EXPECT_EQ(Data_Condition.compressed[2], 1);
    EXPECT_EQ(Data_Condition.size[2], int(fs::file_size(root_ + "/ABCD_LST.#C#")));
    EXPECT_EQ(history(), "Sa 09.03.2024 (17:00) - Drucklisten komprimiert\n");
    EXPECT_NE(index_line().find("ABCD"), std::string::npos);
    EXPECT_NE(index_line().find(" 0002 0006 "), std::string::npos) << index_line();
    EXPECT_TRUE(look_matches(SHEET, 1, "datacond/compressed.png"));
}

TEST_F(DataConditionSheet, DeleteClearsRowsMasksAndButtons) {
    // Declined: nothing changes.
    g_question_answer = 0;
    answer_with({row(0), row(1), button(4), button(7)});
    run_sheet();
    ASSERT_EQ(g_questions.size(), 1u);
    EXPECT_EQ(g_questions[0], cp850("Die ausgewählten Daten-Kategorien|sollen gelöscht werden ??||WARNUNG!|"
                                    "Die Löschaktion kann nicht|rückgängig gemacht werden!"));
    EXPECT_TRUE(fs::exists(root_ + "/ABCD.DEF"));
    EXPECT_TRUE(fs::exists(root_ + "/ABCD_ERG.#C#"));
    EXPECT_FALSE(fs::exists(root_ + "/ABCD.HIS"));
    ASSERT_EQ(g_states.size(), 4u);
    EXPECT_EQ(g_states[3], states({-1, -1, 1, 1, 1, 1, 1}));

    g_question_answer = 1;
    g_states.clear();
    answer_with({row(0), row(1), button(4), look(SHEET), button(7)});
    run_sheet();
    EXPECT_FALSE(fs::exists(root_ + "/ABCD.DEF"));
    EXPECT_FALSE(fs::exists(root_ + "/ABCD_ERG.#C#"));
    EXPECT_TRUE(fs::exists(root_ + "/ABCD.kvl"));
    EXPECT_EQ(history(), cp850("Sa 09.03.2024 (17:00) - Eingabedaten gelöscht\n"
                               "Sa 09.03.2024 (17:00) - Ergebnisse gelöscht\n"));
    EXPECT_EQ(obj_->changed_mask, 0);
    EXPECT_EQ(obj_->compressed_mask, 0);
    for (int j : {0, 1}) {
        EXPECT_EQ(Data_Condition.size[j], 0);
        EXPECT_EQ(Data_Condition.chosen[j], 0);
        EXPECT_EQ(Data_Condition.file_count[j], 0);
        EXPECT_EQ(Data_Condition.compressed[j], 0);
    }
    // Every action button greyed, the rows shown with "(0 Bytes)".
    ASSERT_GE(g_states.size(), 4u);
    EXPECT_EQ(g_states[3], NONE_CHOSEN);
    EXPECT_TRUE(look_matches(SHEET, 1, "datacond/deleted.png"));
}

TEST_F(DataConditionSheet, BackupSavesTheChosenAndClearsTheirChangedMarks) {
    const std::string medium = t_ / "MEDIUM";
    fs::create_directories(medium);
    static std::string s_medium;
    s_medium = medium;
    Data_Condition_Hooks.backup = [] {
        std::snprintf(Current_Backup_Path, sizeof Current_Backup_Path, "%s", s_medium.c_str());
        return Write_Backup(&Data_Condition);
    };
    obj_->changed_mask = 0x3;
    answer_with({row(0), row(1), button(3), button(7)});
    run_sheet();
    EXPECT_EQ(obj_->changed_mask, 0);
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(medium))
        if (e.is_regular_file()) names.push_back(e.path().filename().string());
    EXPECT_GE(names.size(), 3u) << "header and two category files";
    // Cancelled: the marks stay.
    Data_Condition_Hooks.backup = [] { return 0; };
    obj_->changed_mask = 0x3;
    answer_with({row(0), button(3), button(7)});
    run_sheet();
    EXPECT_EQ(obj_->changed_mask, 0x3);
}

// ---- The package sheet --------------------------------------------------------------

TEST_F(DataConditionSheet, ProposedPackageFileNamesTheDesktopFolder) {
    EXPECT_EQ(Proposed_Package_File(), desktop_ + "/" + cp850("Träger.ppd"));
    // Without an XDG desktop folder: the Desktop folder in the user's real
    // home, not in the desk that HOME names; made when it is missing.
    QVESetEnv("XDG_DESKTOP_DIR", nullptr, 1);
    QVESetEnv("TROVUSERHOME", (t_ / "heim").c_str(), 1);
    EXPECT_EQ(Proposed_Package_File(), t_ / "heim/Desktop/" + cp850("Träger.ppd"));
    EXPECT_TRUE(fs::is_directory(t_ / "heim/Desktop"));
    EXPECT_FALSE(fs::exists(desk_ + "/Desktop"));
    Active_Desk_Object = nullptr;
    EXPECT_EQ(Proposed_Package_File(), "Versand.ppd");
}

TEST_F(DataConditionSheet, ProposalIsWrittenAsItStandsIntoAMissingDesktopFolder) {
    // A new user: the XDG desktop folder does not exist yet. OK and the
    // mail button take the proposal unchanged; the folder is made, the
    // package written, and only a written file is mailed.
    fs::remove_all(desktop_);
    answer_with({row(0), button(5), button(1, PACKAGE), button(1, CONFIRMATION), button(7)});
    run_sheet();
    EXPECT_TRUE(desk_said().empty()) << desk_said()[0];
    EXPECT_EQ(titles(), (std::vector<std::string>{SHEET, PACKAGE, CONFIRMATION, SHEET}));
    const std::string written = desktop_ + "/Träger.ppd";
    ASSERT_TRUE(fs::exists(written));
    EXPECT_EQ(read_file(written).rfind("\r\nbegin 666 QVE-Postpack\r\n", 0), 0u);
    fs::remove_all(desktop_);
    answer_with({row(0), button(5), button(4, PACKAGE), button(7)});
    run_sheet();
    EXPECT_TRUE(desk_said().empty()) << desk_said()[0];
    ASSERT_EQ(g_mailed.size(), 1u);
    const std::string mailed = g_mailed[0].substr(0, g_mailed[0].find('|'));
    EXPECT_EQ(mailed, cp850(written));
    EXPECT_EQ(mailed.find('\\'), std::string::npos);
    EXPECT_EQ(g_mailed[0].substr(g_mailed[0].find('|') + 1), read_file(written));
    // A package that cannot be written is not mailed.
    QVESetEnv("TEMP", (t_ / "gibt-es-nicht").c_str(), 1);
    g_mailed.clear();
    desk_said().clear();
    answer_with({row(0), button(5), button(4, PACKAGE), button(7)});
    run_sheet();
    EXPECT_TRUE(g_mailed.empty());
    EXPECT_EQ(desk_said().size(), 1u) << "the package writer's own message";
}

TEST_F(DataConditionSheet, PackageWrittenPlainReplacesTheFileAndIsConfirmed) {
    const std::string target = t_ / "Träger.ppd";
    write_file(target, "alter Inhalt, der ersetzt wird");
    g_chosen_files = {cp850("C:\\Träger.ppd")};
    // Row 0 chosen; in the package sheet both boxes switched off, the file
    // chosen by the dialog, OK; the confirmation.
    SheetAnswer box1{PACKAGE, 5, ""}, box2{PACKAGE, 5, ""};
    box1.at_x = 136 + 6, box1.at_y = 164 + 6 - TITLE_ROWS;
    box2.at_x = 136 + 6, box2.at_y = 182 + 6 - TITLE_ROWS;
    answer_with({row(0), button(5), box1, box2, button(3, PACKAGE), button(1, PACKAGE), button(1, CONFIRMATION),
                 button(7)});
    run_sheet();
    EXPECT_EQ(titles(), (std::vector<std::string>{SHEET, PACKAGE, CONFIRMATION, SHEET}));
    const std::string package = read_file(target);
    EXPECT_EQ(package.rfind("QVE-PostPack V1\r\n", 0), 0u) << package.substr(0, 60);
    EXPECT_NE(package.find("OBJ=" + cp850("Träger")), std::string::npos);
    EXPECT_FALSE(fs::exists(temp_ + "/POSTPACK.PCK"));
    EXPECT_TRUE(g_mailed.empty());
    EXPECT_TRUE(desk_said().empty()) << desk_said()[0];
    EXPECT_TRUE(look_matches(CONFIRMATION, 0, "datacond/confirmation.png"));
    // The proposal painted over: it holds the test's folder.
    EXPECT_TRUE(look_matches(PACKAGE, 0, "datacond/package.png", 76, 205, 296, 236));
}

TEST_F(DataConditionSheet, MailButtonHandsTheEncodedPackageToTheMailModule) {
    g_chosen_files = {cp850("C:\\Post.ppd")};
    answer_with({row(0), button(5), button(3, PACKAGE), button(4, PACKAGE), button(7)});
    run_sheet();
    EXPECT_EQ(titles(), (std::vector<std::string>{SHEET, PACKAGE, SHEET}));
    ASSERT_EQ(g_mailed.size(), 1u);
    EXPECT_EQ(g_mailed[0].substr(0, g_mailed[0].find('|')), "C:\\Post.ppd");
    EXPECT_EQ(g_mailed[0].find("\r\nbegin 666 QVE-Postpack\r\n"), g_mailed[0].find('|') + 1);
    EXPECT_EQ(read_file(t_ / "Post.ppd").rfind("\r\nbegin 666 QVE-Postpack\r\n", 0), 0u);
    EXPECT_FALSE(fs::exists(temp_ + "/POSTPACK.PCK"));
}

TEST_F(DataConditionSheet, UnwritableNameKeepsTheSheetAndExistingFilesKeepTheirBytes) {
    // A folder that does not exist: the message, the sheet stays; cancel.
    g_chosen_files = {"C:\\fehlt\\P.ppd"};
    answer_with({row(0), button(5), button(3, PACKAGE), button(1, PACKAGE), button(2, PACKAGE), button(7)});
    run_sheet();
    ASSERT_EQ(desk_said().size(), 1u);
    EXPECT_EQ(desk_said()[0], cp850("Die Datei|C:\\fehlt\\P.ppd|kann nicht geöffnet werden!|"
                                    "Bitte kontrollieren Sie den Dateinamen."));
    EXPECT_EQ(titles(), (std::vector<std::string>{SHEET, PACKAGE, SHEET}));
    // The package cannot be written (no TEMP folder): an existing file of
    // the chosen name keeps its bytes, a new one stays empty.
    QVESetEnv("TEMP", (t_ / "gibt-es-nicht").c_str(), 1);
    write_file(t_ / "Alt.ppd", "bleibt");
    desk_said().clear();
    g_chosen_files = {"C:\\Alt.ppd"};
    answer_with({row(0), button(5), button(3, PACKAGE), button(1, PACKAGE), button(7)});
    run_sheet();
    EXPECT_EQ(read_file(t_ / "Alt.ppd"), "bleibt");
    EXPECT_EQ(desk_said().size(), 1u) << "the package writer's own message";
    g_chosen_files = {"C:\\Neu.ppd"};
    answer_with({row(0), button(5), button(3, PACKAGE), button(1, PACKAGE), button(7)});
    run_sheet();
    EXPECT_TRUE(fs::exists(t_ / "Neu.ppd"));
    EXPECT_EQ(fs::file_size(t_ / "Neu.ppd"), 0u);
    EXPECT_TRUE(g_mailed.empty());
}

TEST_F(DataConditionSheet, FailedCopyIsReportedWithItsPath) {
    // A name that can be made, but leaves no room for the work file of the
    // copy beside it (the longest name a folder allows).
    const std::string name = std::string(251, 'p') + ".ppd";
    g_chosen_files = {"C:\\" + name};
    answer_with({row(0), button(5), button(3, PACKAGE), button(4, PACKAGE), button(7)});
    run_sheet();
    ASSERT_EQ(desk_said().size(), 1u);
    EXPECT_EQ(desk_said()[0], "Die Paketdatei kann nicht gespeichert werden:|C:\\" + name);
    EXPECT_TRUE(fs::exists(t_ / name));
    EXPECT_TRUE(g_mailed.empty());
    EXPECT_FALSE(fs::exists(temp_ + "/POSTPACK.PCK"));
}

// ---- Expanding every archive before use -----------------------------------------------

TEST_F(DataConditionSheet, AskDecompressExpandsAllOrRefusesWhenAnArchiveFails) {
    // Two categories compressed; answered "jetzt dekomprimieren".
    Data_Condition.chosen[1] = 0;
    Data_Condition.chosen[2] = 1;
    Compress_Chosen_Categories(&Data_Condition);
    Forget_Folder_Listings();
    obj_->compressed_mask = 0x6;
    // Any text between "_" and ".#C#" names an archive of the beam, none
    // at all too.
    fs::rename(root_ + "/ABCD_LST.#C#", root_ + "/ABCD_.#C#");
    Forget_Folder_Listings();
    DESK_OBJECT_HOOKS saved_hooks = Desk_Object_Hooks;
    Desk_Object_Hooks.decompress_question = [] { return 1; };
    EXPECT_EQ(Ensure_Categories_Decompressed(0x4), 0);
    EXPECT_EQ(obj_->compressed_mask, 0);
    EXPECT_EQ(read_file(root_ + "/ABCD.ERG"), std::string(5000, 'e'));
    EXPECT_EQ(read_file(root_ + "/ABCD.kvl"), std::string(1023, 'k'));
    EXPECT_FALSE(fs::exists(root_ + "/ABCD_ERG.#C#"));
    EXPECT_FALSE(fs::exists(root_ + "/ABCD_.#C#"));
    // A broken archive: its warning, the mask stays and the function is
    // not run on the component.
    write_file(root_ + "/ABCD_ERG.#C#", std::string("x.ERG*0 0") + '\0' + "\x10");
    obj_->compressed_mask = 0x2;
    desk_said().clear();
    EXPECT_EQ(Ask_Decompress(), 1);
    EXPECT_EQ(obj_->compressed_mask, 0x2);
    EXPECT_EQ(desk_said().size(), 1u);
    // Cancelled: nothing expanded.
    Desk_Object_Hooks.decompress_question = [] { return 0; };
    EXPECT_EQ(Ask_Decompress(), 1);
    Desk_Object_Hooks = saved_hooks;
}

} // namespace datacond_test
