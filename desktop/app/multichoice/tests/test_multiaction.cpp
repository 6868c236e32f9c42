// The actions of multiple choice on a desk of the test's own: the counting
// pass over chosen components and folders, saving their data categories on
// a medium (the sheets answered in the process, the drive's space from a
// fixed table, a medium that fills in a child process with a file-size
// limit), deleting categories and deleting several objects into a waste bin
// that records what each object still had.
#include "sheet_answer_util.h"

#include "desk_test_util.h"

#include "catwalk.h"
#include "deskcopy.h"
#include "deskdata.h"
#include "objects/deskdelete.h"
#include "deskindex.h"
#include "desk/desklayout.h"
#include "desk/deskoperations.h"
#include "deskstate.h"
#include "deskview.h"
#include "multiaction.h"
#include "multichoice.h"

#include "qvesheet.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <optional>

namespace multiaction_test {

namespace fs = std::filesystem;

const char* const KEPT_VARIABLES[] = {"EXEC", "HOME", "ROOT", "TEMP", "TROVDRIVES"};

std::vector<std::string> g_asked;  // first line of every question
std::vector<int> g_replies;        // answers in order (missing: no)
std::vector<std::string> g_binned; // "NAME: files it still had"
std::vector<DESKTOP_OBJECT*> g_bin; // the binned objects, freed at the end
std::string g_medium;               // the medium the path choice gives
int g_drive_asked = 0;
int g_free_result = 0;

int fixed_disk_free(int drive, DISK_SPACE_INFO* info) {
    g_drive_asked = drive;
    info->total_clusters = 500000;
    info->free_clusters = 256000;
    info->sectors_per_cluster = 8;
    info->bytes_per_sector = 512;
    return g_free_result;
}

int choose_medium() {
    std::snprintf(Current_Backup_Path, sizeof Current_Backup_Path, "%s", g_medium.c_str());
    return 1;
}

// The files below a folder (or beside it, for a component's name), sorted.
std::string files_of(const std::string& name) {
    std::vector<std::string> found;
    if (fs::is_directory(name)) {
        for (const auto& e : fs::recursive_directory_iterator(name))
            if (e.is_regular_file()) found.push_back(fs::relative(e.path(), name).string());
    } else {
        for (const auto& e : fs::directory_iterator("."))
            if (e.is_regular_file() && e.path().filename().string().compare(0, name.size(), name) == 0)
                found.push_back(e.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    std::string s;
    for (const std::string& f : found) s += (s.empty() ? "" : " ") + f;
    return s;
}

// The waste bin: what the object still holds is recorded, then it leaves
// the folder with its files.
int record_bin(DESKTOP_OBJECT* o) {
    const std::string name = o->name;
    g_binned.push_back(name + ": " + files_of(name));
    Remove_Object_From_List(o);
    o->next = nullptr;
    g_bin.push_back(o);
    if (fs::is_directory(name)) fs::remove_all(name);
    else Delete_Object_Files(name.c_str());
    fs::remove(name + ".QVE");
    return 1;
}

const std::string SAVE_SHEET = "Datenkategorien sichern";
const std::string START_SHEET = "Sicherung starten";
const std::string REMOVE_SHEET = CP850("Datenkategorien löschen");
const std::string ACTION_SHEET = CP850("Löschaktion");
const std::string OBJECTS_SHEET = CP850("Mehrfachauswahl löschen");

class MultiAction : public DeskSheetTest {
  protected:
    void SetUp() override {
        DeskSheetTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(t_.ok());
        saved_.keep(KEPT_VARIABLES);
        saved_condition_ = Data_Condition;
        std::snprintf(saved_path_, sizeof saved_path_, "%s", Current_Backup_Path);
        const std::string exec = t_ / "EXEC", data = t_ / "DATA";
        desk_ = t_ / "USER.7";
        root_ = desk_ + "/ROOT";
        fs::create_directories(root_);
        fs::create_directories(desk_ + "/TMP");
        write_file(exec + "/TRAEGER/APP0101.DEF",
                   cp850("#NAME\n«Träger»\n#SERVICE\n«Einfeldträger»\n«X.MSK»\n«*»\n«Träger»\n4\n"
                         "DEF «Eingabedaten» { *.DEF }\nERG «Ergebnisse» { *.ERG }\nNUM «Nummernlisten» { .E@@ }\n"
                         "LOG «Protokolle» { *.LOG }\n-\n"));
        write_file(exec + "/STUETZE/APP0102.DEF",
                   cp850("#NAME\n«Stütze»\n#SERVICE\n«Stütze»\n«X.MSK»\n«*»\n«Stütze»\n2\n"
                         "DEF «Eingabedaten» { *.DEF }\nPLT «Pläne» { *.PLT }\n-\n"));
        write_file(data + "/X.MSK", "0\n");
        load_test_registry(exec, data);
        QVESetEnv("DATA", (std::string(TROV_DATA_OUT) + "/DATA").c_str(), 1);
        set_test_desk(t_.path(), desk_, root_, desk_ + "/TMP");
        DESK = DESK_STATE{};
        std::snprintf(DESK.home, sizeof DESK.home, "%s", desk_.c_str());
        std::snprintf(DESK.root, sizeof DESK.root, "%s", root_.c_str());
        make_folder();
        ASSERT_EQ(0, chdir(root_.c_str()));
        DESKV = DESK_VIEW{};
        DESKV.scroll_area = -1;
        Compute_Desk_Geometry();
        std::snprintf(DESKV.folder_path, sizeof DESKV.folder_path, "%s", root_.c_str());
        DESKV.multiple_choice = 1;
        Forget_Folder_Listings();
        Read_Desktop_Index();
        ASSERT_NE(DESKV.head, nullptr);
        Active_Desk_Object = nullptr;
        // Built as multiple-choice mode builds it when it starts.
        Reset_Overall_Category_Table();
        Build_Overall_Category_Table();
        Empty_Choice_List();
        Clear_Copy_Mark();
        desk_said().clear();
        Desk_Message_Sink = record_desk_message;
        g_asked.clear(), g_replies.clear(), g_binned.clear();
        g_medium = "C:\\SICHERUNG";
        medium_ = t_ / "SICHERUNG";
        fs::create_directories(medium_);
        g_drive_asked = 0, g_free_result = 0;
        Multi_Action_Hooks = MULTI_ACTION_HOOKS{};
        Multi_Action_Hooks.disk_free = fixed_disk_free;
        Multi_Action_Hooks.choose_backup_path = choose_medium;
        Desk_Object_Hooks = DESK_OBJECT_HOOKS{};
        Desk_Object_Hooks.question = [](const char* const* lines, int, int, int, int, int, int) {
            g_asked.emplace_back(lines[0]);
            if (g_replies.empty()) return 0;
            const int r = g_replies.front();
            g_replies.erase(g_replies.begin());
            return r;
        };
        Desk_Object_Hooks.move_object_to_waste_bin = record_bin;
        Backup_Medium_Full = 0;
    }
    void TearDown() override {
        Empty_Choice_List();
        Reset_Overall_Category_Table();
        // Before the view lets go of the folder symbol the binned folders share.
        for (DESKTOP_OBJECT* o : g_bin) Free_Desk_Object(o);
        g_bin.clear();
        clear_desk_view();
        Forget_Folder_Listings();
        Desk_Message_Sink = nullptr;
        Desk_Object_Hooks = DESK_OBJECT_HOOKS{};
        Multi_Action_Hooks = MULTI_ACTION_HOOKS{};
        Clear_Copy_Mark();
        Consider_Folders = Recursive_Folders = 0;
        Backup_Medium_Full = 0;
        Data_Condition = saved_condition_;
        std::snprintf(Current_Backup_Path, sizeof Current_Backup_Path, "%s", saved_path_);
        DESK = DESK_STATE{};
        ASSERT_EQ(0, chdir(trov_test_private_root()));
        saved_.put_back();
        DeskSheetTest::TearDown();
    }

    // ROOT: components ABCD (all four categories, with the names the
    // pattern .E@@ must tell apart), ABCE (input data only), ABCG (its
    // plans compressed), the folder ABCF (a component and the folder AAAB
    // with another), the link ABCH and the folder ABCI without directory.
    void make_folder() {
        write_file(root_ + "/#DESKTOP", cp850("1 101 0003 0000 0000 10 10 11 ABCD «Träger»\n"
                                              "1 101 0001 0000 0000 100 10 12 ABCE «Zweiter»\n"
                                              "2 3 0000 0000 0000 200 10 13 ABCF «Ordner»\n"
                                              "1 102 0003 0002 0000 300 10 14 ABCG «Stütze»\n"
                                              "6 0 0000 0000 0000 400 10 15 ABCH «Extern»\n"
                                              "2 4 0000 0000 0000 10 120 16 ABCI «Weg»\n"));
        write_file(root_ + "/ABCD.DEF", std::string(10, 'd'));
        write_file(root_ + "/ABCD.ERG", std::string(2000, 'e'));
        write_file(root_ + "/ABCD.E12", std::string(300, 'n'));
        write_file(root_ + "/ABCD.E1", std::string(7, 'n'));
        write_file(root_ + "/ABCD.E123", std::string(9, 'n'));
        write_file(root_ + "/ABCD.LOG", std::string(50, 'l'));
        write_file(root_ + "/ABCE.DEF", std::string(20, 'd'));
        write_file(root_ + "/ABCG.DEF", std::string(30, 'd'));
        write_file(root_ + "/ABCG_PLT.#C#", std::string(400, 'c'));
        write_file(root_ + "/ABCH.QVE", "x");
        write_file(root_ + "/ABCF/#DESKTOP", cp850("1 101 0003 0000 0000 10 10 21 AAAA «Innen»\n"
                                                   "2 3 0000 0000 0000 100 10 22 AAAB «Tiefer»\n"
                                                   // A damaged line naming the parent: never entered.
                                                   "2 3 0000 0000 0000 200 10 23 .. «Hinauf»\n"));
        write_file(root_ + "/ABCF/AAAA.DEF", std::string(40, 'd'));
        write_file(root_ + "/ABCF/AAAA.ERG", std::string(500, 'e'));
        write_file(root_ + "/ABCF/AAAB/#DESKTOP", cp850("1 102 0003 0000 0000 10 10 31 AAAA «Ganz innen»\n"));
        write_file(root_ + "/ABCF/AAAB/AAAA.DEF", std::string(60, 'd'));
        write_file(root_ + "/ABCF/AAAB/AAAA.PLT", std::string(700, 'p'));
    }
    DESKTOP_OBJECT* listed(const char* name) {
        for (DESKTOP_OBJECT* o = DESKV.head; o; o = o->next)
            if (std::strcmp(o->name, name) == 0) return o;
        return nullptr;
    }
    void choose(std::initializer_list<const char*> names) {
        for (const char* n : names) {
            DESKTOP_OBJECT* o = listed(n);
            ASSERT_NE(o, nullptr) << n;
            ASSERT_EQ(Add_Object_To_Choice(o), 1) << n;
        }
    }
    const OVERALL_CATEGORY* row(const char* short_name) {
        for (int i = 0; i < Overall_Category_Table.count; ++i)
            if (std::strcmp(Overall_Category_Table.rows[i].short_name, short_name) == 0)
                return &Overall_Category_Table.rows[i];
        ADD_FAILURE() << "no row " << short_name;
        static OVERALL_CATEGORY none{};
        return &none;
    }
    int row_index(const char* short_name) {
        for (int i = 0; i < Overall_Category_Table.count; ++i)
            if (std::strcmp(Overall_Category_Table.rows[i].short_name, short_name) == 0) return i;
        return -1;
    }
    // The changed-data mask of an object as its folder's index holds it.
    std::string mask_in_index(const std::string& folder, const std::string& name) {
        const std::string line = desk_index_line(folder, name);
        char kind[8], sub[8], mask[8];
        if (std::sscanf(line.c_str(), "%7s %7s %7s", kind, sub, mask) != 3) return "?";
        return mask;
    }
    std::vector<std::string> medium_files() {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(medium_))
            if (e.is_regular_file()) out.push_back(fs::relative(e.path(), medium_).string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // The desk's state a visit of a folder must leave as it found it.
    void expect_open_folder_kept(DESKTOP_OBJECT* head) {
        EXPECT_EQ(std::string(DESKV.folder_path), root_);
        EXPECT_EQ(DESKV.depth, 0);
        EXPECT_EQ(DESKV.head, head);
        EXPECT_EQ(fs::current_path().string(), fs::path(root_).string());
    }
    // A click on the check item of a row in the category sheet.
    SheetAnswer check_row(const std::string& title, const char* short_name) {
        return {title, 1, "", 6 + 28 - 14, 24 + 52 + 17 * row_index(short_name) - 4};
    }
    // A click on the box "rekursiv" of "Löschaktion" with n rows listed
    // (its code is 0, so the click goes by place; the box of
    // "berücksichtigen", code 4, must exist).
    SheetAnswer recursive_box(int n) { return {ACTION_SHEET, 4, "", 110 + 6, 56 + 15 * n + 6 + 16 + 30 + 28 + 6 - 10}; }
    ::testing::AssertionResult look(const std::string& title, const std::string& golden) {
        return looks(title, "multiaction/" + golden);
    }
    // The same without the ten rows above the sheet: there the desk shows
    // its objects, drawn with whatever the tests before left loaded.
    ::testing::AssertionResult look_without_desk(const std::string& title, const std::string& golden) {
        for (const SeenSheet& seen : g_seen_sheets) {
            if (seen.title != title) continue;
            const int w = seen.x2 - seen.x1 + 1, h = seen.y2 - seen.y1 + 11;
            std::vector<uint32_t> pixels = seen.pixels;
            for (int y = 0; y < 10 && y < h; ++y)
                for (int x = 0; x < w; ++x) pixels[size_t(y) * w + x] = 0xFF000000u;
            const std::string shot = dir + "/" + golden;
            if (plat_png_write(shot.c_str(), pixels.data(), w, h, w) != 0)
                return ::testing::AssertionFailure() << "not written: " << shot;
            return png_equals_new_golden(shot, std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/multiaction/" + golden);
        }
        return ::testing::AssertionFailure() << "no sheet " << title << " seen";
    }

    TempDir t_{"multiaction"};
    std::string desk_, root_, medium_;
    KeptVariables saved_;
    DATA_CONDITION saved_condition_{};
    char saved_path_[261] = {};
};


// ---- Counting -------------------------------------------------------------------------

TEST_F(MultiAction, CountingVisitsComponentsAndFoldersAndRestoresTheOpenFolder) {
    Build_Overall_Category_Table();
    choose({"ABCD", "ABCE", "ABCF", "ABCG", "ABCH", "ABCI"});
    DESKTOP_OBJECT* head = DESKV.head;
    Count_Chosen_Categories();
    // Components: ABCD, ABCE, ABCG and two inside ABCF; the link and the
    // folder without directory are passed over but counted as folders.
    EXPECT_EQ(Chosen_Component_Count, 5);
    EXPECT_EQ(Chosen_Folder_Count, 3);
    const struct {
        const char* name;
        int files;
        double bytes;
    } expected[] = {
        {"DEF", 5, 10 + 20 + 30 + 40 + 60},
        {"ERG", 2, 2500},
        {"NUM", 1, 300}, // ABCD.E12; not ABCD.E1 nor ABCD.E123
        {"LOG", 1, 50},
        {"PLT", 2, 400 + 700}, // the archive of ABCG counts as one file
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(row(e.name)->files, e.files);
        EXPECT_EQ(row(e.name)->bytes, e.bytes);
    }
    EXPECT_EQ(Consider_Folders, 1);
    EXPECT_EQ(Recursive_Folders, 1);
    expect_open_folder_kept(head);
    // The choice is the user's still.
    EXPECT_EQ(Choice_List.count, 6);

    // Without "rekursiv" only the components right inside a chosen folder.
    Recursive_Folders = 0;
    for (int i = 0; i < Overall_Category_Table.count; ++i) Overall_Category_Table.rows[i].files = 0;
    Process_Chosen_Folder(CHOICE_COUNT, listed("ABCF"));
    EXPECT_EQ(row("DEF")->files, 1);
    EXPECT_EQ(row("PLT")->files, 0);
    expect_open_folder_kept(head);
}

// ---- Saving -----------------------------------------------------------------------------

TEST_F(MultiAction, SavingOnlyInputDataPreselectsItAndGreysTheRest) {
    choose({"ABCE"});
    answer_with({{SAVE_SHEET, 2, ""}, {START_SHEET, 1, ""}});
    Save_Chosen_Objects();
    EXPECT_TRUE(look(SAVE_SHEET, "save_def_only.png"));
    EXPECT_TRUE(look(START_SHEET, "start.png"));
    EXPECT_EQ(row("DEF")->selected, 1);
    for (const char* other : {"ERG", "NUM", "LOG", "PLT"}) EXPECT_EQ(row(other)->selected, 0) << other;
    EXPECT_EQ(g_drive_asked, 3);
    EXPECT_EQ(medium_files(), (std::vector<std::string>{"12.7", "DEF/12.7"}));
    EXPECT_EQ(desk_said(), std::vector<std::string>{"1 Bauteile gesichert"});
    EXPECT_EQ(listed("ABCE")->changed_mask, 0);
    EXPECT_EQ(mask_in_index(root_, "ABCE"), "0000");
    // Saving keeps the choice.
    EXPECT_EQ(Choice_List.count, 1);
}

TEST_F(MultiAction, SavingWritesOneBackupPerComponentAlsoInsideChosenFolders) {
    choose({"ABCD", "ABCF"});
    DESKTOP_OBJECT* head = DESKV.head;
    answer_with({{SAVE_SHEET, 2, ""}, {START_SHEET, 1, ""}});
    Save_Chosen_Objects();
    EXPECT_EQ(medium_files(),
              (std::vector<std::string>{"11.7", "21.7", "31.7", "DEF/11.7", "DEF/21.7", "DEF/31.7"}));
    EXPECT_EQ(desk_said(), std::vector<std::string>{"3 Bauteile gesichert"});
    // Only the saved category's bit is cleared: the results stay unsaved.
    EXPECT_EQ(listed("ABCD")->changed_mask, 0x0002);
    EXPECT_EQ(mask_in_index(root_, "ABCD"), "0002");
    EXPECT_EQ(mask_in_index(root_ + "/ABCF", "AAAA"), "0002");
    EXPECT_EQ(mask_in_index(root_ + "/ABCF/AAAB", "AAAA"), "0002");
    expect_open_folder_kept(head);
}

TEST_F(MultiAction, SavingShowsCountsAndFreeSpaceOrStopsAtADriveNotReady) {
    choose({"ABCD"});
    // ERG ticked as well: 2 files, (10 / 1024 + 2000 / 1024) kB = 1 kB,
    // 0 MB.
    answer_with({check_row(SAVE_SHEET, "ERG"), {SAVE_SHEET, 0, "look"}, {SAVE_SHEET, 2, ""}, {START_SHEET, 2, ""}});
    Save_Chosen_Objects();
    EXPECT_EQ(row("ERG")->selected, 1);
    ASSERT_GE(g_seen_sheets.size(), 3u);
    EXPECT_EQ(g_seen_sheets[2].title, START_SHEET);
    EXPECT_TRUE(medium_files().empty());
    EXPECT_TRUE(desk_said().empty());
    // The drive does not answer: the message, no sheet, nothing written.
    g_free_result = -1;
    answer_with({{SAVE_SHEET, 2, ""}});
    desk_said().clear();
    Save_Chosen_Objects();
    EXPECT_EQ(desk_said(), std::vector<std::string>{CP850("Das gewählte Laufwerk") + std::string("|ist nicht bereit.")});
    EXPECT_EQ(titles(), std::vector<std::string>{SAVE_SHEET});
    EXPECT_TRUE(medium_files().empty());
    EXPECT_EQ(listed("ABCD")->changed_mask, 0x0003);
}

TEST_F(MultiAction, AMediumThatFillsDuringTheThirdComponentEndsTheSaveWithoutItsMessage) {
    // The third component's input data do not fit under the file-size
    // limit of the child that saves.
    write_file(root_ + "/ABCG.DEF", std::string(50000, 'g'));
    Forget_Folder_Listings();
    choose({"ABCD", "ABCE", "ABCG"});
    answer_with({{SAVE_SHEET, 2, ""}, {START_SHEET, 1, ""}});
    const std::string said_file = t_ / "said.txt";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit before, limit;
        getrlimit(RLIMIT_FSIZE, &before);
        limit = before;
        limit.rlim_cur = 20000;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(90);
        Save_Chosen_Objects();
        setrlimit(RLIMIT_FSIZE, &before);
        std::string said;
        for (const std::string& m : desk_said()) said += m + "\n";
        write_file(said_file, said);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    const std::string said = read_file(said_file);
    EXPECT_NE(said.find("zu klein"), std::string::npos) << said;
    EXPECT_EQ(said.find("gesichert"), std::string::npos) << said;
    // The first two backups are whole; of the third no category file.
    EXPECT_EQ(read_file(medium_ + "/DEF/11.7").find(std::string(10, 'd')) != std::string::npos, true);
    EXPECT_EQ(read_file(medium_ + "/DEF/12.7").find(std::string(20, 'd')) != std::string::npos, true);
    EXPECT_FALSE(fs::exists(medium_ + "/DEF/14.7"));
    EXPECT_EQ(mask_in_index(root_, "ABCD"), "0002");
    EXPECT_EQ(mask_in_index(root_, "ABCE"), "0000");
    // Not saved, so still marked as changed.
    EXPECT_EQ(mask_in_index(root_, "ABCG"), "0003");
}

// ---- Deleting categories ------------------------------------------------------------------

TEST_F(MultiAction, DeletingCategoriesNeverOffersInputDataAndDeletesArchives) {
    choose({"ABCD", "ABCG", "ABCF"});
    answer_with({check_row(REMOVE_SHEET, "DEF"), check_row(REMOVE_SHEET, "NUM"), check_row(REMOVE_SHEET, "PLT"),
                 {REMOVE_SHEET, 2, ""}, {ACTION_SHEET, 0, "look"}, {ACTION_SHEET, 1, ""}});
    Remove_Chosen_Categories();
    EXPECT_TRUE(look(REMOVE_SHEET, "remove_choice.png"));
    EXPECT_TRUE(look(ACTION_SHEET, "remove_action.png"));
    EXPECT_EQ(row("DEF")->selected, 0);
    // ABCD.E12, the archive of ABCG and the plans inside ABCF/AAAB.
    EXPECT_EQ(desk_said(), std::vector<std::string>{"1 kB|in 3 Dateien|" + std::string(CP850("gelöscht"))});
    for (const char* kept : {"ABCD.DEF", "ABCD.E1", "ABCD.E123", "ABCD.ERG", "ABCD.LOG", "ABCG.DEF",
                             "ABCF/AAAA.DEF", "ABCF/AAAB/AAAA.DEF"})
        EXPECT_TRUE(fs::exists(root_ + "/" + kept)) << kept;
    for (const char* gone : {"ABCD.E12", "ABCG_PLT.#C#", "ABCF/AAAB/AAAA.PLT"})
        EXPECT_FALSE(fs::exists(root_ + "/" + gone)) << gone;
    // The archive's bits in both masks are cleared; written to the index.
    EXPECT_EQ(desk_index_line(root_, "ABCG").substr(0, 16), "1 102 0001 0000 ");
    EXPECT_EQ(mask_in_index(root_ + "/ABCF/AAAB", "AAAA"), "0001");
    // Deleting empties the choice.
    EXPECT_EQ(Choice_List.count, 0);
}

TEST_F(MultiAction, DeletingCategoriesHonoursFolderSwitches) {
    const struct Case {
        bool consider, recursive;
        bool inner_gone, deeper_gone;
    } cases[] = {
        {false, false, false, false},
        {true, false, true, false},
        {true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.consider) + std::to_string(c.recursive));
        write_file(root_ + "/ABCF/AAAA.ERG", "e");
        write_file(root_ + "/ABCF/AAAB/AAAA.DEF", "d");
        write_file(root_ + "/ABCF/AAAB/AAAA.PLT", "p");
        Forget_Folder_Listings();
        choose({"ABCF"});
        // Both boxes start set: clearing "berücksichtigen" greys "rekursiv".
        std::vector<SheetAnswer> a = {check_row(REMOVE_SHEET, "ERG"), check_row(REMOVE_SHEET, "PLT"),
                                      {REMOVE_SHEET, 2, ""}};
        if (!c.consider) {
            a.push_back({ACTION_SHEET, 4, ""});
        } else if (!c.recursive) {
            a.push_back(recursive_box(2));
        }
        a.push_back({ACTION_SHEET, 1, ""});
        answer_with(a);
        Remove_Chosen_Categories();
        EXPECT_EQ(Consider_Folders, c.consider ? 1 : 0);
        // Without "berücksichtigen" the box "rekursiv" is grey and left as it was.
        if (c.consider) {
            EXPECT_EQ(Recursive_Folders, c.recursive ? 1 : 0);
        }
        EXPECT_EQ(!fs::exists(root_ + "/ABCF/AAAA.ERG"), c.inner_gone);
        EXPECT_EQ(!fs::exists(root_ + "/ABCF/AAAB/AAAA.PLT"), c.deeper_gone);
        EXPECT_TRUE(fs::exists(root_ + "/ABCF/AAAB/AAAA.DEF"));
    }
}

// A file the system refuses to delete: the folder made read-only, or for
// the superuser the file made immutable. False when neither can be had.
bool make_undeletable(const std::string& file, bool on) {
    if (geteuid() != 0) return chmod(fs::path(file).parent_path().c_str(), on ? 0555 : 0755) == 0;
    const int fd = open(file.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return ok;
}

TEST_F(MultiAction, FilesThatCannotBeDeletedAreNotCountedButNamed) {
    const std::string stuck = root_ + "/ABCD.LOG";
    if (!make_undeletable(stuck, true)) GTEST_SKIP() << "no file can be kept from deletion here";
    choose({"ABCD"});
    answer_with({check_row(REMOVE_SHEET, "NUM"), check_row(REMOVE_SHEET, "LOG"), {REMOVE_SHEET, 2, ""},
                 {ACTION_SHEET, 1, ""}});
    Remove_Chosen_Categories();
    make_undeletable(stuck, false);
    EXPECT_TRUE(fs::exists(stuck));
    EXPECT_FALSE(fs::exists(root_ + "/ABCD.E12"));
    EXPECT_EQ(desk_said(), (std::vector<std::string>{"0 kB|in 1 Dateien|" + std::string(CP850("gelöscht")),
                                                     "1 Dateien konnten nicht|" + std::string(CP850("gelöscht werden:")) +
                                                         "|ABCD.LOG"}));
}

TEST_F(MultiAction, CadDrawingsUnderTheObjectIdAreCountedAndDeleted) {
    // A class with drawings: they lie in the desk's CAD folder named by the
    // component's object id (as the backup takes them), not beside it.
    write_file(t_ / "EXEC/BINDER/APP0104.DEF",
               cp850("#NAME\n«Dachbinder»\n#SERVICE\n«Dachbinder»\n«X.MSK»\n«*»\n«Binder»\n2\n"
                     "DEF «Eingabedaten» { *.DEF }\nCAD «Werkpläne» { *.DWG *.DXF }\n-\n"));
    clear_desk_view();
    load_test_registry(t_ / "EXEC", t_ / "DATA");
    QVESetEnv("DATA", (std::string(TROV_DATA_OUT) + "/DATA").c_str(), 1);
    write_file(root_ + "/#DESKTOP", cp850("1 104 0003 0000 0000 10 10 15 ABCK «Binder»\n"));
    write_file(root_ + "/ABCK.DEF", std::string(10, 'd'));
    write_file(desk_ + "/CAD/15.DWG", std::string(3000, 'w'));
    write_file(desk_ + "/CAD/15_Schnitt.DXF", std::string(1000, 'x'));
    write_file(desk_ + "/CAD/150.DWG", std::string(70, 'f')); // object 150's
    Forget_Folder_Listings();
    Read_Desktop_Index();
    Reset_Overall_Category_Table();
    Build_Overall_Category_Table();
    choose({"ABCK"});
    Count_Chosen_Categories();
    EXPECT_EQ(row("CAD")->files, 2);
    EXPECT_EQ(row("CAD")->bytes, 4000);
    answer_with({check_row(REMOVE_SHEET, "CAD"), {REMOVE_SHEET, 2, ""}, {ACTION_SHEET, 1, ""}});
    Remove_Chosen_Categories();
    EXPECT_EQ(desk_said(), std::vector<std::string>{"4 kB|in 2 Dateien|" + std::string(CP850("gelöscht"))});
    EXPECT_FALSE(fs::exists(desk_ + "/CAD/15.DWG"));
    EXPECT_FALSE(fs::exists(desk_ + "/CAD/15_Schnitt.DXF"));
    EXPECT_TRUE(fs::exists(desk_ + "/CAD/150.DWG"));
    EXPECT_TRUE(fs::exists(root_ + "/ABCK.DEF"));
    // The drawings' changed mark went with them.
    EXPECT_EQ(mask_in_index(root_, "ABCK"), "0001");
}

// ---- Deleting objects -------------------------------------------------------------------

TEST_F(MultiAction, DeletingSeveralObjectsKeepsTheCopyMarkedOneAfterNo) {
    write_file(root_ + "/ABCE.ERG", std::string(80, 'e'));
    Forget_Folder_Listings();
    Set_Copy_Mark(listed("ABCE"), root_.c_str(), 1);
    choose({"ABCD", "ABCE", "ABCG", "ABCF", "ABCH"});
    g_replies = {0, 1}; // the copy: no; the folders: yes
    answer_with({{OBJECTS_SHEET, 2, ""}});
    Remove_Chosen_Objects();
    EXPECT_TRUE(look_without_desk(OBJECTS_SHEET, "remove_objects.png"));
    EXPECT_EQ(g_asked, (std::vector<std::string>{"Ein Bauteil wurde zur Erstellung",
                                                 CP850("Mit dem Löschen eines Projektordners")}));
    // Into the bin with their input data only (the folder's components too).
    EXPECT_EQ(g_binned, (std::vector<std::string>{"ABCD: ABCD.DEF ABCD.E1 ABCD.E123", "ABCG: ABCG.DEF",
                                                  "ABCF: #DESKTOP AAAA.DEF AAAB/#DESKTOP AAAB/AAAA.DEF",
                                                  "ABCH: ABCH.QVE"}));
    ASSERT_NE(listed("ABCE"), nullptr);
    EXPECT_TRUE(fs::exists(root_ + "/ABCE.DEF"));
    EXPECT_TRUE(fs::exists(root_ + "/ABCE.ERG"));
    EXPECT_TRUE(Copy_Is_Marked());
    EXPECT_NE(listed("ABCI"), nullptr);
    EXPECT_EQ(Choice_List.count, 0);
    EXPECT_EQ(DESKV.multiple_choice, 1);
    EXPECT_TRUE(desk_said().empty());
}

TEST_F(MultiAction, CancellingOrAnsweringNoForFoldersKeepsThem) {
    choose({"ABCD", "ABCF"});
    answer_with({{OBJECTS_SHEET, 1, ""}});
    Remove_Chosen_Objects();
    EXPECT_TRUE(g_binned.empty());
    EXPECT_EQ(Choice_List.count, 0);
    EXPECT_TRUE(fs::exists(root_ + "/ABCD.ERG"));
    // "no" for the folders: the component goes, the folder stays whole.
    choose({"ABCF", "ABCD"});
    g_replies = {0};
    answer_with({{OBJECTS_SHEET, 2, ""}});
    Remove_Chosen_Objects();
    EXPECT_EQ(g_binned, std::vector<std::string>{"ABCD: ABCD.DEF ABCD.E1 ABCD.E123"});
    EXPECT_NE(listed("ABCF"), nullptr);
    EXPECT_TRUE(fs::exists(root_ + "/ABCF/AAAA.ERG"));
    EXPECT_TRUE(fs::exists(root_ + "/ABCF/AAAB/AAAA.PLT"));
}

TEST_F(MultiAction, AFolderHoldingTheCopyMarkIsAskedForAgain) {
    Set_Copy_Mark(listed("ABCD"), (root_ + "\\ABCF").c_str(), 1);
    choose({"ABCF", "ABCE"});
    g_replies = {1, 0}; // the folders: yes; the marked copy inside: no
    answer_with({{OBJECTS_SHEET, 2, ""}});
    Remove_Chosen_Objects();
    ASSERT_EQ(g_asked.size(), 2u);
    EXPECT_EQ(g_asked[1], "In einem der zu l\x94schenden Ordner befindet");
    EXPECT_NE(listed("ABCF"), nullptr);
    EXPECT_TRUE(fs::exists(root_ + "/ABCF/AAAA.ERG"));
    EXPECT_TRUE(Copy_Is_Marked());
    EXPECT_EQ(g_binned, std::vector<std::string>{"ABCE: ABCE.DEF"});
}

TEST_F(MultiAction, DeletingEveryObjectEndsMultipleChoice) {
    choose({"ABCD", "ABCE", "ABCF", "ABCG", "ABCH", "ABCI"});
    g_replies = {1};
    answer_with({{OBJECTS_SHEET, 2, ""}});
    Remove_Chosen_Objects();
    EXPECT_EQ(DESKV.head, nullptr);
    EXPECT_EQ(g_binned.size(), 6u);
    EXPECT_EQ(DESKV.multiple_choice, 0);
    EXPECT_EQ(desk_said(), std::vector<std::string>{"Mehrfachauswahl beendet"});
    EXPECT_EQ(read_file(root_ + "/#DESKTOP"), "");
}

TEST_F(MultiAction, OneChosenObjectGoesThroughTheDesksOwnDeletion) {
    choose({"ABCD"});
    g_replies = {0};
    Remove_Chosen_Objects();
    EXPECT_EQ(g_asked, std::vector<std::string>{"Das Bauteil soll"});
    EXPECT_NE(listed("ABCD"), nullptr);
    EXPECT_EQ(Choice_List.count, 1);
    EXPECT_TRUE(fs::exists(root_ + "/ABCD.ERG"));
    g_replies = {1};
    Remove_Chosen_Objects();
    EXPECT_EQ(listed("ABCD"), nullptr);
    EXPECT_EQ(g_binned, std::vector<std::string>{"ABCD: ABCD.DEF ABCD.E1 ABCD.E123"});
    EXPECT_EQ(Choice_List.count, 0);
    // The choice is not touched by the stripping itself.
    choose({"ABCE"});
    Remove_Categories_Except_DEF(listed("ABCF"));
    EXPECT_EQ(Choice_List.count, 1);
    EXPECT_FALSE(fs::exists(root_ + "/ABCF/AAAA.ERG"));
    EXPECT_FALSE(fs::exists(root_ + "/ABCF/AAAB/AAAA.PLT"));
    EXPECT_TRUE(fs::exists(root_ + "/ABCF/AAAB/AAAA.DEF"));
}

TEST_F(MultiAction, InstallerFillsTheThreeEntries) {
    const DESK_OPERATION saved[3] = {Desk_Operations[OP_SAVE_CHOSEN_OBJECTS], Desk_Operations[OP_MC_REMOVE],
                                     Desk_Operations[OP_MC_REMCAT]};
    Install_Multiple_Choice_Action_Operations();
    EXPECT_EQ(Desk_Operations[OP_SAVE_CHOSEN_OBJECTS].run, Save_Chosen_Objects);
    EXPECT_EQ(Desk_Operations[OP_MC_REMOVE].run, Remove_Chosen_Objects);
    EXPECT_EQ(Desk_Operations[OP_MC_REMCAT].run, Remove_Chosen_Categories);
    // Nothing chosen: saving says so, the others do nothing.
    Run_Desk_Operation(OP_SAVE_CHOSEN_OBJECTS);
    Run_Desk_Operation(OP_MC_REMOVE);
    Run_Desk_Operation(OP_MC_REMCAT);
    EXPECT_EQ(desk_said(), std::vector<std::string>{"Es sind keine|" + std::string(CP850("Objekte ausgewählt."))});
    EXPECT_TRUE(g_seen_sheets.empty());
    Desk_Operations[OP_SAVE_CHOSEN_OBJECTS] = saved[0];
    Desk_Operations[OP_MC_REMOVE] = saved[1];
    Desk_Operations[OP_MC_REMCAT] = saved[2];
}

} // namespace multiaction_test
