// The backup selection sheet on the headless screen: a desk of the test's
// own whose components were backed up with the backup writer onto a medium
// of the test's own. The sheet is worked through the answer machine:
// the first call sorted by date, the folder view and its list, the
// multiple choice, the information sheet, loading (one and several, new
// and restored) and deleting; the sort's keys against a small exchange
// sort; a medium without backups.
#include "sheet_answer_util.h"

#include "desk_test_util.h"

#include "backupindex.h"
#include "backupload.h"
#include "backuppath.h"
#include "backupsheet.h"
#include "catwalk.h"
#include "deskconf.h"
#include "deskdata.h"
#include "deskindex.h"
#include "desk/deskoperations.h"
#include "start/deskstart.h"
#include "deskstate.h"
#include "deskview.h"
#include "objects/offercat.h"

#include "plat/clipboard.h"
#include "plat/registry.h"
#include "qvesheet.h"

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <sstream>

namespace backupsheet_test {

namespace fs = std::filesystem;

// ---- The sort and the names, without a screen -----------------------------------------

// An index of entries made by hand (names, DOS dates and times), put back
// as it was at the end.
struct HandIndex {
    BACKUP_INDEX saved = Backup_Index;
    int saved_mode = Backup_Sort_Mode;
    std::vector<BACKUP_INDEX_ENTRY*> made;
    std::vector<DESKTOP_OBJECT*> objects;
    HandIndex() { Backup_Index = BACKUP_INDEX{}; }
    ~HandIndex() {
        for (BACKUP_INDEX_ENTRY* e : made) delete e;
        for (DESKTOP_OBJECT* o : objects) delete o;
        Backup_Index = saved;
        Backup_Sort_Mode = saved_mode;
    }
    BACKUP_INDEX_ENTRY* add(const std::string& name, uint16_t date, uint16_t time) {
        auto* o = new DESKTOP_OBJECT{};
        std::snprintf(o->display_name, sizeof o->display_name, "%s", name.c_str());
        objects.push_back(o);
        auto* e = new BACKUP_INDEX_ENTRY{};
        e->date = date, e->time = time, e->object = o;
        std::snprintf(e->file_name, sizeof e->file_name, "%zu.7", made.size() + 1);
        e->previous = Backup_Index.tail;
        (Backup_Index.tail ? Backup_Index.tail->next : Backup_Index.head) = e;
        Backup_Index.tail = e;
        made.push_back(e);
        return e;
    }
    std::vector<std::string> order() const {
        std::vector<std::string> out;
        const BACKUP_INDEX_ENTRY* last = nullptr;
        for (const BACKUP_INDEX_ENTRY* e = Backup_Index.head; e; last = e, e = e->next) {
            EXPECT_EQ(e->previous, last);
            out.push_back(e->file_name);
        }
        EXPECT_EQ(Backup_Index.tail, last);
        return out;
    }
};

uint16_t dos_date(int d, int m, int y) { return uint16_t(((y - 1980) << 9) | (m << 5) | d); }
uint16_t dos_time(int h, int min) { return uint16_t((h << 11) | (min << 5)); }

TEST(BackupSort, NamesFoldUmlautsAndDatesGoNewestFirst) {
    HandIndex h;
    h.add(CP850("Zug"), dos_date(1, 3, 2024), dos_time(9, 0));         // 1
    h.add(CP850("Äpfel"), dos_date(2, 3, 2024), dos_time(9, 0));       // 2
    h.add(CP850("Straße"), dos_date(2, 3, 2024), dos_time(10, 5));     // 3
    h.add("Apfel", dos_date(28, 2, 2023), dos_time(23, 59));           // 4
    h.add("Strasse", dos_date(2, 3, 2024), dos_time(9, 0));            // 5
    h.add("apfel", dos_date(2, 3, 2024), dos_time(10, 5));             // 6
    Backup_Sort_Mode = 1;
    Sort_Backup_Index();
    // Äpfel, Apfel and apfel are one key and keep the index's order;
    // "STRASE" comes before "STRASSE".
    EXPECT_EQ(h.order(), (std::vector<std::string>{"2.7", "4.7", "6.7", "3.7", "5.7", "1.7"}));
    Backup_Sort_Mode = 2;
    Sort_Backup_Index();
    // Newest first: date, then time; equal times keep the order they had.
    EXPECT_EQ(h.order(), (std::vector<std::string>{"6.7", "3.7", "2.7", "5.7", "1.7", "4.7"}));
    // The folder view is not sorted.
    Backup_Sort_Mode = 3;
    const std::vector<std::string> before = h.order();
    Sort_Backup_Index();
    EXPECT_EQ(h.order(), before);
    const struct {
        const char *a, *b;
        int sign;
    } cases[] = {{"\x84", "A", 0}, {"\x8E", "a", 0}, {"\x94", "o", 0}, {"\x99", "O", 0}, {"\x81", "U", 0},
                 {"\x9A", "u", 0}, {"\xE1", "s", 0}, {"ab", "abc", -1}, {"b", "A", 1},  {"", "", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const int r = Compare_Backup_Names(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
    }
}

// The exchange sort the sheet's order is defined by.
void exchange_sort(std::vector<std::pair<std::string, uint32_t>>& v, int mode) {
    for (size_t i = 0; i + 1 < v.size(); ++i)
        for (size_t j = i + 1; j < v.size(); ++j) {
            const bool swap = mode == 1 ? Compare_Backup_Names(v[i].first.c_str(), v[j].first.c_str()) > 0
                                        : v[i].second < v[j].second;
            if (swap) std::swap(v[i], v[j]);
        }
}

TEST(BackupSort, RandomListsOfDistinctKeysAgreeWithTheExchangeSort) {
    std::mt19937 random(4711);
    const std::string letters = "aAbBsSuUzZ\x84\x8E\x94\x99\x81\x9A\xE1 .-";
    for (int round = 0; round < 40; ++round) {
        HandIndex h;
        std::vector<std::pair<std::string, uint32_t>> keys;
        std::map<std::string, std::string> file_of_name;
        std::map<uint32_t, std::string> file_of_time;
        const int n = 1 + int(random() % 60);
        std::vector<std::string> folded_seen;
        for (int i = 0; i < n; ++i) {
            std::string name;
            uint32_t stamp;
            // Names distinct after folding, stamps distinct.
            for (;;) {
                name.clear();
                for (int k = 1 + int(random() % 8); k > 0; --k) name += letters[random() % letters.size()];
                bool clash = false;
                for (const auto& [other, t] : keys) clash |= Compare_Backup_Names(other.c_str(), name.c_str()) == 0;
                stamp = (uint32_t(dos_date(1 + random() % 28, 1 + random() % 12, 1990 + random() % 40)) << 16) |
                        dos_time(int(random() % 24), int(random() % 60));
                for (const auto& [other, t] : keys) clash |= t == stamp;
                if (!clash) break;
            }
            keys.emplace_back(name, stamp);
            BACKUP_INDEX_ENTRY* e = h.add(name, uint16_t(stamp >> 16), uint16_t(stamp & 0xFFFF));
            file_of_name[name] = e->file_name;
            file_of_time[stamp] = e->file_name;
        }
        for (int mode : {1, 2}) {
            SCOPED_TRACE("round " + std::to_string(round) + " mode " + std::to_string(mode));
            auto expected_keys = keys;
            exchange_sort(expected_keys, mode);
            std::vector<std::string> expected;
            for (const auto& [name, stamp] : expected_keys)
                expected.push_back(mode == 1 ? file_of_name[name] : file_of_time[stamp]);
            Backup_Sort_Mode = mode;
            Sort_Backup_Index();
            EXPECT_EQ(h.order(), expected);
        }
    }
}

TEST(BackupSort, LabelsOfFourteenCharactersAreCutAndIconColumnsFollowTheState) {
    char out[16];
    const struct {
        const char* name;
        const char* shown;
    } names[] = {{"1234567890123", "1234567890123"}, {"12345678901234", "12345678901.."}, {"", ""},
                 {"Ein sehr langer Name", "Ein sehr la.."},
                 // The position part after "|" is not shown, as on the desk.
                 {"Dachtr\x84ger|Pos. 1", "Dachtr\x84ger"}, {"Pfette|Pos. 3", "Pfette"}};
    for (const auto& c : names) {
        Backup_Entry_Label(c.name, out);
        EXPECT_STREQ(out, c.shown);
    }
    const int lefts[] = {113, 113, 33, 113, 49, 97, 65, 113, 113, 81, 113, 113, 129};
    for (int state = -1; state <= 11; ++state) {
        int l = 0, r = 0;
        Backup_Folder_Icon_Columns(state, &l, &r);
        EXPECT_EQ(l, lefts[state + 1]) << state;
        EXPECT_EQ(r, l + 15);
    }
}

TEST(BackupSheetPictures, SizesOfTheInstalledPictures) {
    const struct {
        const char* name;
        int w, h;
    } pictures[] = {{"LoadLobs.bmp", 243, 35},   {"LoadLobsBG.bmp", 486, 273}, {"FolderStruc.bmp", 145, 29},
                    {"LoadButs.bmp", 8 * 20, 20}, {"LoadCompr.bmp", 13, 13}};
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.name);
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        ASSERT_TRUE(plat_bmp_decode(read_file(std::string(TROV_DATA_OUT) + "/DATA/" + p.name), pixels, &w, &h));
        EXPECT_EQ(w, p.w);
        EXPECT_EQ(h, p.h);
        // The tree's icons lie on the transparent paper colour.
        if (std::string(p.name) == "FolderStruc.bmp") {
            EXPECT_EQ(pixels[0] & 0xFFFFFF, 0xFFFBF0u);
        }
    }
}

// ---- The sheet on a desk ------------------------------------------------------------------

const std::string SHEET = "Bauteilauswahl Sicherungen";
const std::string PATHS = "Sicherungspfade";
const std::string INFO = CP850("Informationen zum ausgewählten Bauteil");
const std::string EXISTS = "Das Bauteil existiert";
const std::string OPTIONS = "Optionen zum Laden bei Mehrfachauswahl";
const std::string SORT = "Sortierreihenfolge";

// The source chooser's first band and "ok" of the backup paths.
const SheetAnswer FROM_PATHS{"", 1, "", 105, 36};
const SheetAnswer PATH_OK{PATHS, 8, "", 6 + 2 + 36 * 6 + 17, 32 + 44 + 17};

// A click on the n-th item of the list (6 a row, 4 in the folder view).
SheetAnswer item(int n, bool tree = false) {
    const int per_row = tree ? 4 : 6, left = tree ? 170 : 7;
    return {SHEET, 1, "", left + 10 + 80 * (n % per_row) + 32, 84 + 10 + 100 * (n / per_row) + 32};
}
SheetAnswer code(int c, const std::string& title = SHEET) { return {title, c, ""}; }

// The answer machine, and: a click on a choice or check item of a view
// area is given by its place in the area (at_x, at_y below -1000: -1000 -
// the place), turned into the sheet's coordinates through the member of
// the answer's code.
void answer_in_areas() {
    const PROP_SHEET* s = PS_Current();
    if (s && s->activated && !g_answers.empty() && g_answers.front().at_x <= -1000 &&
        (g_answers.front().title.empty() || g_answers.front().title == s->title)) {
        SheetAnswer& a = g_answers.front();
        for (int i = 0; i < s->capacity; ++i) {
            const PS_MEMBER& m = s->members[i];
            if (m.type == 0 || m.type == PS_TITLE_BAR || m.return_code != a.code) continue;
            a.at_x = m.x1 + (-1000 - a.at_x) - s->x1;
            a.at_y = m.y1 + (-1000 - a.at_y) - s->y1;
            break;
        }
    }
    answer_sheets();
}
SheetAnswer in_area(const std::string& title, int x, int y, int area_code = 1) {
    SheetAnswer a{title, area_code, ""};
    a.at_x = -1000 - x;
    a.at_y = -1000 - y;
    return a;
}

const char* const KEPT_VARIABLES[] = {"EXEC", "DATA", "HOME", "ROOT", "TEMP", "NAME", "DRAM",
                                      "TZ",   "TROVCLOCK", "TROVDRIVES", "HARD"};

class BackupSheet : public DeskSheetTest {
  protected:
    void SetUp() override {
        DeskSheetTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(t_.ok());
        saved_offer_ = Offered_Categories;
        saved_condition_ = Data_Condition;
        saved_switches_ = Desk_Mark_Switches;
        saved_mode_ = Backup_Sort_Mode;
        saved_centre_x_ = Backup_Sort_Centre_X, saved_centre_y_ = Backup_Sort_Centre_Y;
        saved_run_ = Desk_Operations[OP_SELECT_BACKUPS].run;
        saved_.keep(KEPT_VARIABLES);
        const std::string exec = t_ / "EXEC", data = t_ / "DATA";
        desk_ = t_ / "USER.7";
        root_ = desk_ + "/ROOT";
        medium_ = t_ / "SICHERUNG";
        for (const std::string& d : {root_ + "/FOLD", desk_ + "/TMP", t_ / "RAM", medium_}) fs::create_directories(d);
        write_file(exec + "/TRAEGER/APP0101.DEF",
                   cp850("#NAME\n«Träger»\n#SERVICE\n«Einfeldträger»\n«X.MSK»\n«*»\n«Träger»\n2\n"
                         "DEF «Eingabedaten» { *.DEF }\nERG «Ergebnisse» { *.ERG }\n-\n"));
        write_file(exec + "/TRAEGER/VERSION", cp850("Träger 1.0\r\n"));
        write_file(data + "/X.MSK", "0\n");
        write_file(data + "/VERSION", "QVE - Version: 7.2\n");
        load_test_registry(exec, data);
        QVESetEnv("DATA", (std::string(TROV_DATA_OUT) + "/DATA").c_str(), 1);
        QVESetEnv("HARD", nullptr, 1);
        set_test_desk(t_.path(), desk_, root_, desk_ + "/TMP");
        QVESetEnv("DRAM", (t_ / "RAM").c_str(), 1);
        QVESetEnv("NAME", cp850("Büro").c_str(), 1);
        QVESetEnv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
        QVESetEnv("TROVCLOCK", "1710000000", 1);
        write_file(t_ / "RAM/SAVEMEDIA.DEF", "2 0 1 \xAE" "Sicherung\xAF \xAE" "C:\\SICHERUNG\xAF\n");
        Free_Backup_Paths();
        DESK = DESK_STATE{};
        std::snprintf(DESK.home, sizeof DESK.home, "%s", desk_.c_str());
        write_file(desk_ + "/MAXOID.NUM", "40\n");
        Read_Max_Oid();
        desk_said().clear();
        Desk_Message_Sink = record_desk_message;
        Data_Question = [](const char* const*, int) {
            ++g_questions;
            return g_yes;
        };
        g_questions = 0;
        g_yes = 1;
        Backup_Sort_Mode = 2;
        Backup_Sort_Centre_X = Backup_Sort_Centre_Y = -1;
        Backup_Index = BACKUP_INDEX{};
        Backup_Folder_Tree = BACKUP_FOLDER_TREE{};
        Install_Backup_Selection_Operations();
        g_sheet_probe = answer_in_areas;
        // Three components: two in ROOT, one in the folder FOLD (id 30).
        write_file(root_ + "/#DESKTOP", cp850("1 101 0003 0000 0000 40 60 17 ABCD «Träger»\n"
                                              "1 101 0001 0000 0000 140 60 18 ABCE «Stütze mit langem Namen»\n"
                                              "2 4 0000 0000 0000 240 60 30 FOLD «Keller»\n"));
        write_file(root_ + "/FOLD/#DESKTOP", cp850("1 101 0001 0000 0000 40 60 19 ABCF «Decke»\n"));
        for (const char* f : {"ABCD", "ABCE"}) {
            write_file(root_ + "/" + f + ".DEF", std::string("Eingabe ") + f + "\n");
            write_file(root_ + "/" + f + ".HIS", std::string("Mo 04.03.2024 (09:12) - Bauteil ") + f + " angelegt\n");
        }
        write_file(root_ + "/ABCD.ERG", std::string(300, 'e'));
        write_file(root_ + "/FOLD/ABCF.DEF", "Eingabe ABCF\n");
        write_file(root_ + "/FOLD/ABCF.HIS", "Di 05.03.2024 (10:00) - Bauteil ABCF angelegt\n");
        std::snprintf(Current_Backup_Path, sizeof Current_Backup_Path, "%s", medium_.c_str());
        back_up(root_, 0, {"ABCD", "ABCE"});
        back_up(root_ + "/FOLD", 1, {"ABCF"});
        // The times of the last backups: ABCE newest, then ABCF, ABCD oldest.
        stamp("17.7", 1709280000);
        stamp("18.7", 1709900000);
        stamp("19.7", 1709500000);
        Current_Backup_Path[0] = 0;
        open_root();
    }
    void TearDown() override {
        clear_desk_view();
        Free_Backup_Index();
        Free_Backup_Folder_Tree(Backup_Folder_Tree.desks);
        Backup_Folder_Tree = BACKUP_FOLDER_TREE{};
        Backup_Index = BACKUP_INDEX{};
        Backup_Categories = BACKUP_CATEGORIES{};
        Backup_Compressed_Categories = 0;
        Free_Backup_Paths();
        Current_Backup_Path[0] = 0;
        Desk_Message_Sink = nullptr;
        Data_Question = nullptr;
        DESK = DESK_STATE{};
        ASSERT_EQ(0, chdir(trov_test_private_root()));
        saved_.put_back();
        tzset();
        Offered_Categories = saved_offer_;
        Data_Condition = saved_condition_;
        Desk_Mark_Switches = saved_switches_;
        Backup_Sort_Mode = saved_mode_;
        Backup_Sort_Centre_X = saved_centre_x_, Backup_Sort_Centre_Y = saved_centre_y_;
        Desk_Operations[OP_SELECT_BACKUPS].run = saved_run_;
        Backup_Selection_Mode = 0;
        Reset_Folder_Tree_Colours();
        DeskSheetTest::TearDown();
    }
    // Writes the backups of the named components of the folder (depth).
    void back_up(const std::string& folder, int depth, std::initializer_list<const char*> names) {
        clear_desk_view();
        ASSERT_EQ(0, chdir(folder.c_str()));
        std::snprintf(DESKV.folder_path, sizeof DESKV.folder_path, "%s", depth ? (root_ + "\\FOLD").c_str() : root_.c_str());
        DESKV.depth = depth;
        Forget_Folder_Listings();
        Read_Desktop_Index();
        // The entries' trailers carry the files' times in decimal: fixed
        // times keep the category files' sizes, which the sheet shows.
        for (const auto& e : fs::directory_iterator(folder))
            if (e.is_regular_file()) {
                struct utimbuf fixed{1709280000, 1709280000};
                ASSERT_EQ(0, utime(e.path().c_str(), &fixed));
            }
        for (const char* name : names) {
            DESKTOP_OBJECT* o = DESKV.head;
            while (o && std::strcmp(o->name, name) != 0) o = o->next;
            ASSERT_NE(o, nullptr) << name;
            DATA_CONDITION dc{};
            Fill_Data_Condition(&dc, o);
            for (int i = 0; i < DATA_CATEGORY_MAX; ++i) dc.chosen[i] = dc.file_count[i] > 0;
            Active_Desk_Object = o;
            ASSERT_EQ(1, Write_Backup(&dc)) << name;
        }
        Active_Desk_Object = nullptr;
    }
    void stamp(const std::string& file, time_t when) {
        struct utimbuf t{when, when};
        ASSERT_EQ(0, utime((medium_ + "/" + file).c_str(), &t));
    }
    void open_root() {
        clear_desk_view();
        ASSERT_EQ(0, chdir(root_.c_str()));
        std::snprintf(DESKV.folder_path, sizeof DESKV.folder_path, "%s", root_.c_str());
        DESKV.depth = 0;
        Forget_Folder_Listings();
        Read_Desktop_Index();
        ASSERT_NE(DESKV.head, nullptr);
    }
    // Runs the sheet with the answers after the medium was chosen.
    void run(std::vector<SheetAnswer> answers) {
        answers.insert(answers.begin(), {FROM_PATHS, PATH_OK});
        answer_with(answers);
        Desk_Mark_Switches = DESK_MARK_SWITCHES{1, 1, 1, 1};
        ASSERT_EQ(1, Run_Desk_Operation(OP_SELECT_BACKUPS));
        EXPECT_TRUE(g_answers.empty()) << g_answers.size() << " answers left, first for " << g_answers.front().title;
        // Whatever happened, the desk is back as it was left.
        EXPECT_EQ(Backup_Selection_Mode, 0);
        EXPECT_EQ(DESKV.multiple_choice, 0);
        EXPECT_EQ(Desk_Mark_Switches.save, 1);
        EXPECT_EQ(Desk_Mark_Switches.mem, 1);
        EXPECT_EQ(Backup_Index.head, nullptr);
    }
    // The n-th look of the sheet with that title compared with its golden.
    // n < 0 counts from the last look (-1 the last).
    ::testing::AssertionResult look_at(const std::string& title, int n, const std::string& golden) {
        if (n < 0)
            for (const SeenSheet& s : g_seen_sheets) n += s.title == title;
        for (const SeenSheet& s : g_seen_sheets) {
            if (s.title != title || n-- > 0) continue;
            const int w = s.x2 - s.x1 + 1, h = s.y2 - s.y1 + 11;
            const std::string shot = dir + "/" + fs::path(golden).filename().string();
            if (plat_png_write(shot.c_str(), s.pixels.data(), w, h, w) != 0)
                return ::testing::AssertionFailure() << "not written: " << shot;
            return png_equals_new_golden(shot, std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/" + golden);
        }
        return ::testing::AssertionFailure() << "no such look of " << title;
    }
    std::vector<std::string> index_names(const std::string& folder) const {
        std::vector<std::string> out;
        std::istringstream in(read_file(folder + "/#DESKTOP"));
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream f(line);
            std::string w[9];
            for (auto& x : w) f >> x;
            out.push_back(w[8]);
        }
        return out;
    }
    static inline int g_yes = 1;
    static inline int g_questions = 0;
    TempDir t_{"backupsheet"};
    std::string desk_, root_, medium_;
    KeptVariables saved_;
    OFFERED_CATEGORIES saved_offer_{};
    DATA_CONDITION saved_condition_{};
    DESK_MARK_SWITCHES saved_switches_{};
    int saved_mode_ = 2, saved_centre_x_ = -1, saved_centre_y_ = -1;
    void (*saved_run_)() = nullptr;
};

TEST_F(BackupSheet, FoldBoxesAreAPlusAndAMinusInDarkBrownOnWhite) {
    pxFgc(Nearest_RGB_Color(0, 0, 255));
    pxRect(0, 0, 40, 20);
    Draw_Folder_Fold_Box(2, 2, 0);
    Draw_Folder_Fold_Box(20, 2, 1);
    pxFlsh();
    const std::vector<uint32_t> p = grab(0, 0, 39, 19);
    auto at = [&](int x, int y) { return p[size_t(y) * 40 + size_t(x)] & 0xFFFFFF; };
    const uint32_t brown = at(2 + 1, 2 + 1), white = at(2 + 0, 2 + 0);
    EXPECT_NE(brown, white);
    EXPECT_EQ(white, at(2 + 3, 2 + 3));
    // The minus: the horizontal stroke only; the plus: both.
    EXPECT_EQ(at(2 + 4, 2 + 6), brown);
    EXPECT_EQ(at(2 + 6, 2 + 4), white);
    EXPECT_EQ(at(20 + 4, 2 + 6), brown);
    EXPECT_EQ(at(20 + 6, 2 + 4), brown);
    EXPECT_EQ(at(20 + 3, 2 + 3), white);
}

TEST_F(BackupSheet, FirstCallSortsByDateNewestFirstAndCancelPutsTheDeskBack) {
    run({{SHEET, 0, "look"}, code(15)});
    EXPECT_TRUE(look_at(SHEET, -1, "backupsheet/by_date.png"));
    EXPECT_EQ(titles(), (std::vector<std::string>{"", PATHS, SHEET, SHEET}));
    EXPECT_EQ(Backup_Sort_Mode, 2);
    // The open folder is read again: its objects are on the desk.
    std::vector<std::string> names;
    for (DESKTOP_OBJECT* o = DESKV.head; o; o = o->next) names.push_back(o->name);
    EXPECT_EQ(names, (std::vector<std::string>{"ABCD", "ABCE", "FOLD"}));
}

TEST_F(BackupSheet, SortOrderByNameHoldsForTheNextCall) {
    // The second radio button of the sort sheet is "Datum"; the first "Bauteilbezeichnung".
    const SheetAnswer by_name = in_area(SORT, 5, 5);
    run({code(11), by_name, code(2, SORT), {SHEET, 0, "look"}, code(15)});
    EXPECT_EQ(Backup_Sort_Mode, 1);
    EXPECT_TRUE(look_at(SHEET, -1, "backupsheet/by_name.png"));
    run({{SHEET, 0, "look"}, code(15)});
    EXPECT_EQ(Backup_Sort_Mode, 1);
    // The same order; the sort button is not under the pointer now.
    EXPECT_TRUE(look_at(SHEET, -1, "backupsheet/by_name_again.png"));
}

TEST_F(BackupSheet, FolderViewShowsTheSelectedNodesBackupsOnly) {
    Backup_Sort_Mode = 3;
    // The own desk node is selected first: only ROOT's backups (ABCD,
    // ABCE). Then the folder "Keller" (second row of the tree): ABCF.
    run({{SHEET, 0, "look"}, in_area(SHEET, 60, 45, 2), {SHEET, 0, "look"}, code(15)});
    EXPECT_TRUE(looks(SHEET, "backupsheet/tree.png"));
    EXPECT_TRUE(look_at(SHEET, -1, "backupsheet/tree_folder.png"));
    EXPECT_EQ(Backup_Sort_Mode, 3);
    // The desk node's box folds its folders away (a plus box then). Each
    // call reads the index anew, with every node unfolded.
    run({in_area(SHEET, 16, 21, 2), {SHEET, 0, "look"}, code(15)});
    EXPECT_TRUE(look_at(SHEET, -1, "backupsheet/tree_folded.png"));
    // "alle Bauteile auswählen" there chooses the folder's backup only:
    // deleting the chosen ones removes Decke's backup and keeps the others.
    run({in_area(SHEET, 60, 45, 2), code(10), code(21), code(13), code(15)});
    EXPECT_FALSE(fs::exists(medium_ + "/19.7"));
    EXPECT_TRUE(fs::exists(medium_ + "/17.7"));
    EXPECT_TRUE(fs::exists(medium_ + "/18.7"));
}

TEST_F(BackupSheet, MultipleChoiceChoosesAllShownAndOffClearsTheFlags) {
    // Choice on, everything chosen, delete asks once and removes both.
    g_yes = 1;
    // Choice on, everything chosen (framed in red); off clears the frames
    // and the flags: on again, the count line says 0 and nothing is framed.
    run({code(10), code(21), {SHEET, 0, "look"}, code(10), code(10), {SHEET, 0, "look"}, code(21), code(13),
         code(15)});
    EXPECT_TRUE(look_at(SHEET, -2, "backupsheet/all_chosen.png"));
    EXPECT_TRUE(look_at(SHEET, -1, "backupsheet/choice_again.png"));
    EXPECT_EQ(g_questions, 1);
    for (const char* f : {"17.7", "18.7", "19.7", "DEF/17.7", "DEF/18.7", "DEF/19.7", "ERG/17.7"})
        EXPECT_FALSE(fs::exists(medium_ + "/" + f)) << f;
}

TEST_F(BackupSheet, InformationShowsCategoriesOriginAndHistory) {
    Backup_Sort_Mode = 1;
    // By name: Decke, Stütze..., Träger. The third: Träger with DEF and ERG.
    run({item(2), code(12), code(15, INFO), code(15)});
    EXPECT_TRUE(looks(INFO, "backupsheet/info.png"));
}

TEST_F(BackupSheet, InformationOfABackupFromAFolderDeletedSince) {
    // The folder "Keller" is gone from ROOT's index: its level and the
    // component show "(gelöscht) ", the folder's name "(unbekannt)".
    write_file(root_ + "/#DESKTOP", cp850("1 101 0003 0000 0000 40 60 17 ABCD «Träger»\n"
                                          "1 101 0001 0000 0000 140 60 18 ABCE «Stütze mit langem Namen»\n"));
    open_root();
    Backup_Sort_Mode = 1;
    run({item(0), code(12), code(15, INFO), code(15)});
    EXPECT_TRUE(looks(INFO, "backupsheet/info_deleted.png"));
}

TEST_F(BackupSheet, SingleLoadOfAnExistingComponentCreatesNewInTheOpenFolderOrRestores) {
    Backup_Sort_Mode = 1;
    // "Neu Erzeugen" kept: a new component in ROOT with Träger's data.
    run({item(2), code(14), code(2, "Sicherungsauswahl"), {EXISTS, 0, "look"}, code(2, EXISTS)});
    EXPECT_TRUE(looks(EXISTS, "backupsheet/exists.png"));
    EXPECT_EQ(index_names(root_), (std::vector<std::string>{"ABCD", "ABCE", "FOLD", "AAAA"}));
    EXPECT_EQ(read_file(root_ + "/AAAA.DEF"), "Eingabe ABCD\n");
    EXPECT_EQ(read_file(root_ + "/AAAA.ERG"), std::string(300, 'e'));
    // Restored in place: the changed input is overwritten.
    write_file(root_ + "/ABCD.DEF", "kaputt\n");
    open_root();
    run({item(2), code(14), code(2, "Sicherungsauswahl"), in_area(EXISTS, 30 - 14, 40 - 4), code(2, EXISTS)});
    EXPECT_EQ(read_file(root_ + "/ABCD.DEF"), "Eingabe ABCD\n");
    EXPECT_EQ(index_names(root_), (std::vector<std::string>{"ABCD", "ABCE", "FOLD", "AAAA"}));
    // Decke still stands in "Keller": kept "Neu Erzeugen" makes the new one
    // in the open folder ROOT, not in Keller.
    open_root();
    run({item(0), code(14), code(2, "Sicherungsauswahl"), code(2, EXISTS)});
    EXPECT_EQ(index_names(root_), (std::vector<std::string>{"ABCD", "ABCE", "FOLD", "AAAA", "AAAB"}));
    EXPECT_EQ(read_file(root_ + "/AAAB.DEF"), "Eingabe ABCF\n");
    EXPECT_EQ(index_names(root_ + "/FOLD"), (std::vector<std::string>{"ABCF"}));
}

TEST_F(BackupSheet, LoadOfSeveralChosenWithInputDataOnly) {
    Backup_Sort_Mode = 1;
    // Two chosen and no category checked: back to the list, nothing loaded.
    run({code(10), item(0), item(1), code(14), in_area(OPTIONS, 30 - 14, 38 - 4), code(2, OPTIONS), code(15)});
    EXPECT_EQ(index_names(root_), (std::vector<std::string>{"ABCD", "ABCE", "FOLD"}));
    // With DEF (checked at first): Decke is in another folder, Stütze
    // exists in ROOT: both new in the open folder ("Neu erzeugen").
    open_root();
    run({code(10), item(0), item(1), code(14), {OPTIONS, 0, "look"}, code(2, OPTIONS)});
    EXPECT_TRUE(looks(OPTIONS, "backupsheet/options.png"));
    EXPECT_EQ(index_names(root_), (std::vector<std::string>{"ABCD", "ABCE", "FOLD", "AAAA", "AAAB"}));
    EXPECT_EQ(read_file(root_ + "/AAAA.DEF"), "Eingabe ABCF\n");
    EXPECT_EQ(read_file(root_ + "/AAAB.DEF"), "Eingabe ABCE\n");
}

TEST_F(BackupSheet, SeveralRestoredWhereTheyStandAndOneOfAnotherDeskLoadsAsNew) {
    // Träger's backup once more as if from desk 3, the newest of all.
    fs::copy_file(medium_ + "/17.7", medium_ + "/17.3");
    for (const char* c : {"DEF", "ERG"}) fs::copy_file(medium_ + "/" + c + "/17.7", medium_ + "/" + c + "/17.3");
    stamp("17.3", 1709990000);
    write_file(root_ + "/ABCD.DEF", "kaputt\n");
    open_root();
    // By date: 17.3, 18.7, 19.7, 17.7; the first and the last chosen,
    // "Restaurieren" chosen.
    run({code(10), item(0), item(3), code(14), in_area(OPTIONS, 30 - 14, 128 - 4), code(2, OPTIONS)});
    EXPECT_EQ(read_file(root_ + "/ABCD.DEF"), "Eingabe ABCD\n");
    EXPECT_EQ(index_names(root_), (std::vector<std::string>{"ABCD", "ABCE", "FOLD", "AAAA"}));
    EXPECT_EQ(read_file(root_ + "/AAAA.DEF"), "Eingabe ABCD\n");
    EXPECT_FALSE(fs::exists(root_ + "/AAAA.ERG")); // only the input data were checked
}

TEST_F(BackupSheet, MediumWithoutBackupsClosesTheSheetAfterTheIndexMessage) {
    for (const auto& e : fs::directory_iterator(medium_)) fs::remove_all(e.path());
    run({});
    EXPECT_EQ(titles(), (std::vector<std::string>{"", PATHS}));
    ASSERT_FALSE(desk_said().empty());
    EXPECT_NE(desk_said().back().find("Bauteilsicherungen"), std::string::npos) << desk_said().back();
}

} // namespace backupsheet_test
