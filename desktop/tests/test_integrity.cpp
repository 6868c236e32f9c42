// The integrity test on desks of the tests' own: a damaged fixture desk
// repaired into reviewed files with its protocol and counts, the single
// repairs one folder at a time, and when the test runs (space check, the
// open folder around it, the folder reader's guard once per folder).
#include "desk_test_util.h"

#include "deskstate.h"
#include "integrity.h"

#include "plat/fsattr.h"

#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;

std::vector<std::string>& protocol() {
    static std::vector<std::string> lines;
    return lines;
}

// The protocol as text: one line per protocol line ("H " heading, "P "
// plain, "R " repair, "I " information), "----" for a separator and one
// "*" per progress mark on a line of their own.
void record_line(int kind, const char* text) {
    static const char* const prefix[] = {"H ", "P ", "R ", "I "};
    protocol().push_back(std::string(prefix[kind & 3]) + text);
}
void record_separator() {
    protocol().push_back("----");
}
void record_mark() {
    if (protocol().empty() || protocol().back().find_first_not_of('*') != std::string::npos)
        protocol().push_back("");
    protocol().back() += '*';
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines)
        s += l + "\n";
    return s;
}

// An index line in the folder-index format (display name in UTF-8).
std::string index_line(int kind, int sub, int mask, int state, int x, int y, long id, const std::string& name,
                       const std::string& display) {
    char head[160];
    std::snprintf(head, sizeof head, "%d %d %04x %04x %04x %d %d %ld %s ", kind, sub, mask, 0, state, x, y, id,
                  name.c_str());
    return head + std::string("\xAE") + cp850(display) + "\xAF\n";
}

bool read_only(const std::string& path) {
    unsigned a = 0;
    return plat_fs_get_attrib(path.c_str(), &a) == 0 && (a & PLAT_ATTR_READONLY);
}
void make_read_only(const std::string& path) {
    ASSERT_EQ(0, plat_fs_change_attrib(path.c_str(), PLAT_ATTR_READONLY, 0)) << path;
}

// The files of a tree (relative paths) with their bytes.
std::map<std::string, std::string> tree(const std::string& root) {
    std::map<std::string, std::string> files;
    for (auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = read_file(e.path().string());
    return files;
}

class Integrity : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(c_.ok());
        QVESetEnv("TROVDRIVES", ("C:=" + c_.path()).c_str(), 1);
        QVESetEnv("NAME", cp850("Büro          ").c_str(), 1);
        DESK = DESK_STATE{};
        std::snprintf(DESK.home, sizeof DESK.home, "C:\\USER.1");
        home_ = c_ / "USER.1";
        fs::create_directories(home_ + "/ROOT");
        saved_count_ = Program_Class_Count;
        register_classes({104});
        protocol().clear();
        desk_messages().clear();
        Desk_Message_Sink = [](const char* const* lines, int n) {
            for (int i = 0; i < n; ++i)
                desk_messages().emplace_back(lines[i]);
        };
        Integrity_Hooks = INTEGRITY_HOOKS{};
        Integrity_Hooks.line = record_line;
        Integrity_Hooks.separator = record_separator;
        Integrity_Hooks.progress_mark = record_mark;
        Forget_Integrity_Runs();
    }
    void TearDown() override {
        Integrity_Hooks = INTEGRITY_HOOKS{};
        Desk_Message_Sink = nullptr;
        Forget_Integrity_Runs();
        Program_Class_Count = saved_count_;
        DESK = DESK_STATE{};
        for (const char* v : {"TROVDRIVES", "NAME"})
            QVESetEnv(v, nullptr, 1);
    }
    static void register_classes(std::initializer_list<int> classes) {
        Program_Class_Count = 0;
        for (int c : classes) {
            Program_Class_Table[Program_Class_Count] = PROGRAM_CLASS{};
            Program_Class_Table[Program_Class_Count++].class_no = int16_t(c);
        }
    }
    TempDir c_{"integrity"};
    std::string home_;
    int saved_count_ = 0;
};

const std::string FIXTURES = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/integrity";

// The damaged desk: read-only files, an entry in lower case, a three-letter
// description, an entry without description (in a sub-folder), a lost
// component, an outdated class (14 with 104 registered), a folder without
// index whose descriptions include one in lower case, a damaged one and a
// six-letter one, and a sub-folder in order. Every index and description
// afterwards is the reviewed one, nothing else is left read-only, and
// protocol and counts tell what was done.
TEST_F(Integrity, DamagedDeskIsRepairedAsReviewed) {
    fs::remove_all(home_);
    fs::copy(FIXTURES + "/desk/USER.1", home_, fs::copy_options::recursive);
    for (const char* f : {"ROOT/#DESKTOP", "ROOT/ABCD.MSK", "RAM/DRAWER.DEF"})
        make_read_only(home_ + "/" + f);
    ASSERT_FALSE(HasFatalFailure());

    Integrity_Test();

    const auto after = tree(home_);
    const auto expected = tree(FIXTURES + "/expected/USER.1");
    std::set<std::string> names, want;
    for (auto& [name, bytes] : after)
        names.insert(name);
    for (auto& [name, bytes] : expected) {
        want.insert(name);
        auto it = after.find(name);
        if (it != after.end()) {
            EXPECT_EQ(it->second, bytes) << name;
        }
    }
    EXPECT_EQ(names, want);
    for (auto& [name, bytes] : after)
        EXPECT_FALSE(read_only(home_ + "/" + name)) << name;

    const INTEGRITY_COUNTS& c = Integrity_Counts;
    EXPECT_EQ(c.read_only_cleared, 3);
    EXPECT_EQ(c.read_only_failed, 0);
    EXPECT_EQ(c.folders, 4);
    EXPECT_EQ(c.components, 6);
    EXPECT_EQ(c.recreated, 1);
    EXPECT_EQ(c.taken_back, 3);
    EXPECT_EQ(c.irreparable, 1);
    EXPECT_EQ(c.removed, 3);
    EXPECT_EQ(c.adapted, 1);
    EXPECT_EQ(c.memory_failed, 0);
    EXPECT_EQ(joined(protocol()), read_file(FIXTURES + "/protocol.txt"));
    EXPECT_TRUE(desk_messages().empty());
}

// One folder (ROOT) at a time: what stands in it before, what the index
// and the folder's files are afterwards.
struct FolderCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files; // name, bytes ("#DESKTOP" the index)
    std::vector<int> classes;                               // registered class numbers
    const char* index_after;                                // null: no index afterwards
    std::vector<std::string> present, absent;               // files afterwards
    bool rewritten;                                         // " .... restauriere Projekt"
    int removed, recreated, taken_back, irreparable, adapted;
};

const std::string L_AAAA = index_line(1, 101, 0, 0, 100, 60, 1, "AAAA", "Träger A");
const std::string L_ABCD = index_line(1, 101, 1, 3, 200, 60, 2, "ABCD", "Pfette");
const std::string L_ABCE = index_line(1, 102, 0, 1, 300, 60, 3, "ABCE", "Stütze S1");
const std::string L_C14 = index_line(1, 14, 0, 0, 100, 60, 4, "AAAA", "alt");
const std::string L_C104 = index_line(1, 104, 0, 0, 100, 60, 4, "AAAA", "alt");
const std::string L_LINK = index_line(7, 1, 0, 0, 400, 60, 5, "AAAG", "Liste");
const std::string LONG_NAME = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

const FolderCase FOLDER_CASES[] = {
    {"an entry in lower case is dropped",
     {{"#DESKTOP", L_AAAA + index_line(1, 101, 0, 0, 1, 1, 9, "abcd", "klein")}, {"AAAA.QVE", L_AAAA}},
     {104}, "AAAA", {"AAAA.QVE"}, {}, true, 1, 0, 0, 0, 0},
    {"a three-letter description is deleted",
     {{"#DESKTOP", L_AAAA}, {"AAAA.QVE", L_AAAA}, {"XYZ.QVE", L_ABCD}},
     {104}, "AAAA", {"AAAA.QVE"}, {"XYZ.QVE"}, true, 1, 0, 0, 0, 0},
    {"a missing description is written, the index alone is not rewritten",
     {{"#DESKTOP", L_ABCD}}, {104}, "ABCD", {"ABCD.QVE"}, {}, false, 0, 1, 0, 0, 0},
    {"a lost description is taken back at the end",
     {{"#DESKTOP", L_AAAA}, {"AAAA.QVE", L_AAAA}, {"ABCE.QVE", L_ABCE}},
     {104}, "AAAA ABCE", {"AAAA.QVE", "ABCE.QVE"}, {}, true, 0, 0, 1, 0, 0},
    {"a description in another case gets capitals and is taken back",
     {{"#DESKTOP", L_AAAA}, {"AAAA.QVE", L_AAAA}, {"abce.qve", L_ABCE}},
     {104}, "AAAA ABCE", {"ABCE.QVE"}, {"abce.qve"}, true, 0, 0, 1, 0, 0},
    {"a description in another case beside its capital form is left alone",
     {{"#DESKTOP", L_AAAA}, {"AAAA.QVE", L_AAAA}, {"aaaa.qve", L_AAAA}},
     {104}, "AAAA", {"AAAA.QVE", "aaaa.qve"}, {}, false, 0, 0, 0, 0, 0},
    {"class 14 becomes 104 where 104 is registered",
     {{"#DESKTOP", L_C14}, {"AAAA.QVE", L_C14}}, {101, 104}, "AAAA", {}, {}, true, 0, 0, 0, 0, 1},
    {"class 14 stays when 104 is not registered",
     {{"#DESKTOP", L_C14}, {"AAAA.QVE", L_C14}}, {101}, "AAAA", {}, {}, false, 0, 0, 0, 0, 0},
    {"class 14 stays without any registered class",
     {{"#DESKTOP", L_C14}, {"AAAA.QVE", L_C14}}, {}, "AAAA", {}, {}, false, 0, 0, 0, 0, 0},
    {"a missing index is rebuilt from the descriptions",
     {{"AAAA.QVE", L_AAAA}, {"AAAG.QVE", L_LINK}}, {104}, "AAAA AAAG", {}, {}, true, 0, 0, 2, 0, 0},
    {"a damaged description stays and is reported",
     {{"#DESKTOP", L_AAAA}, {"AAAA.QVE", L_AAAA}, {"AAAH.QVE", "kaputt\n"}},
     {104}, "AAAA", {"AAAH.QVE"}, {}, false, 0, 0, 0, 1, 0},
    {"a name longer than its field is dropped without harm",
     {{"#DESKTOP", index_line(1, 101, 0, 0, 1, 1, 9, LONG_NAME, "lang") + L_AAAA}, {"AAAA.QVE", L_AAAA}},
     {104}, "AAAA", {}, {}, true, 1, 0, 0, 0, 0},
};

class IntegrityFolder : public Integrity, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(IntegrityFolder, RepairsTheFolder) {
    const FolderCase& k = GetParam();
    const std::string root = home_ + "/ROOT";
    std::string index_before;
    for (auto& [name, bytes] : k.files) {
        write_file(root + "/" + name, bytes);
        if (name == "#DESKTOP") index_before = bytes;
    }
    Program_Class_Count = 0;
    for (int c : k.classes) {
        Program_Class_Table[Program_Class_Count] = PROGRAM_CLASS{};
        Program_Class_Table[Program_Class_Count++].class_no = int16_t(c);
    }

    Integrity_Test();

    const std::string index = read_file(root + "/#DESKTOP");
    if (!k.index_after) {
        EXPECT_FALSE(fs::exists(root + "/#DESKTOP"));
    } else {
        // The names of the index's lines, in order.
        std::string names;
        for (size_t at = 0; at < index.size();) {
            size_t end = index.find('\n', at);
            if (end == std::string::npos) end = index.size();
            const std::string l = index.substr(at, end - at);
            size_t p = 0;
            for (int field = 0; field < 8; ++field)
                p = l.find(' ', p) + 1;
            names += (names.empty() ? "" : " ") + l.substr(p, l.find(' ', p) - p);
            at = end + 1;
        }
        EXPECT_EQ(names, k.index_after);
        // Each entry's description holds its line.
        for (size_t at = 0; at < index.size();) {
            const size_t end = index.find('\n', at);
            const std::string l = index.substr(at, end - at + 1);
            size_t p = 0;
            for (int field = 0; field < 8; ++field)
                p = l.find(' ', p) + 1;
            EXPECT_EQ(read_file(root + "/" + l.substr(p, 4) + ".QVE"), l);
            at = end + 1;
        }
    }
    if (!k.rewritten && !index_before.empty()) {
        EXPECT_EQ(index, index_before);
    }
    for (const std::string& f : k.present)
        EXPECT_TRUE(fs::exists(root + "/" + f)) << f;
    for (const std::string& f : k.absent)
        EXPECT_FALSE(fs::exists(root + "/" + f)) << f;
    const std::string said = joined(protocol());
    EXPECT_EQ(said.find(" .... restauriere Projekt") != std::string::npos, k.rewritten) << said;
    EXPECT_EQ(said.find(" .... Projekt ist ok") != std::string::npos, !k.rewritten) << said;
    const INTEGRITY_COUNTS& c = Integrity_Counts;
    EXPECT_EQ(c.removed, k.removed);
    EXPECT_EQ(c.recreated, k.recreated);
    EXPECT_EQ(c.taken_back, k.taken_back);
    EXPECT_EQ(c.irreparable, k.irreparable);
    EXPECT_EQ(c.adapted, k.adapted);
    EXPECT_EQ(c.folders, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, IntegrityFolder, ::testing::ValuesIn(FOLDER_CASES),
                         [](const ::testing::TestParamInfo<FolderCase>& i) {
                             std::string n;
                             for (const char* p = i.param.what; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return n;
                         });

// The adapted line of the outdated class, and a display name longer than
// its field cut to 32 characters in the description written anew.
TEST_F(Integrity, WrittenLinesKeepTheFieldWidths) {
    const std::string root = home_ + "/ROOT";
    write_file(root + "/#DESKTOP", L_C14 + index_line(2, 3, 0, 0, 5, 6, 7, "AAAB", std::string(40, 'x')));
    Integrity_Test();
    EXPECT_EQ(read_file(root + "/AAAA.QVE"), L_C104);
    EXPECT_EQ(read_file(root + "/AAAB.QVE"), index_line(2, 3, 0, 0, 5, 6, 7, "AAAB", std::string(32, 'x')));
    EXPECT_EQ(read_file(root + "/#DESKTOP"),
              L_C104 + index_line(2, 3, 0, 0, 5, 6, 7, "AAAB", std::string(32, 'x')));
}

// What is done around the run: the space check first (too little space:
// nothing changes), the open folder written before and read again after
// (not while the desk selection is up), and the folder reader's guard,
// which runs the test for a read-only index once per folder and run and
// leaves the reader's own folder alone.
struct Around {
    int space_asked = 0, writes = 0, rereads = 0, opened = 0, closed = 0;
} g_around;

TEST_F(Integrity, SpaceCheckAndOpenFolderAroundTheRun) {
    const std::string root = home_ + "/ROOT";
    const std::string damaged = L_AAAA + index_line(1, 101, 0, 0, 1, 1, 9, "abcd", "klein");
    write_file(root + "/#DESKTOP", damaged);
    g_around = Around{};
    Integrity_Hooks.write_open_folder = [] { ++g_around.writes; };
    Integrity_Hooks.reread_open_folder = [] { ++g_around.rereads; };
    Integrity_Hooks.open_protocol = [] { ++g_around.opened; };
    Integrity_Hooks.close_protocol = [] { ++g_around.closed; };
    Integrity_Hooks.space_ok = [](const char* path) {
        ++g_around.space_asked;
        EXPECT_STREQ(path, "C:\\USER.1");
        return 0;
    };
    Check_Desktop_Integrity();
    EXPECT_EQ(g_around.space_asked, 1);
    EXPECT_EQ(read_file(root + "/#DESKTOP"), damaged);
    EXPECT_EQ(g_around.opened + g_around.writes, 0);

    Integrity_Hooks.space_ok = [](const char*) { return 1; };
    Check_Desktop_Integrity();
    EXPECT_EQ(read_file(root + "/#DESKTOP"), L_AAAA);
    EXPECT_EQ(g_around.writes, 1);
    EXPECT_EQ(g_around.rereads, 1);
    EXPECT_EQ(g_around.opened, 1);
    EXPECT_EQ(g_around.closed, 1);

    // The desk selection and the start-up: no open folder to write or read.
    DESK.sheet_open = 1;
    Check_Desktop_Integrity();
    DESK.sheet_open = 0;
    DESK.startup_mode = 1;
    Check_Desktop_Integrity();
    EXPECT_EQ(g_around.writes, 1);
    EXPECT_EQ(g_around.rereads, 1);
    EXPECT_EQ(g_around.opened, 3);
}

TEST_F(Integrity, ReadOnlyIndexGuardRunsOncePerFolder) {
    const std::string root = home_ + "/ROOT";
    write_file(root + "/#DESKTOP", L_AAAA);
    write_file(root + "/AAAA.QVE", L_AAAA);
    write_file(root + "/AAAB/#DESKTOP", L_ABCD);
    g_around = Around{};
    Integrity_Hooks.write_open_folder = [] { ++g_around.writes; };
    Integrity_Hooks.reread_open_folder = [] { ++g_around.rereads; };
    Integrity_Hooks.open_protocol = [] { ++g_around.opened; };

    // A writable index: no test.
    EXPECT_EQ(0, Check_Index_Read_Only("C:\\USER.1\\ROOT\\#DESKTOP"));
    EXPECT_EQ(g_around.opened, 0);

    make_read_only(root + "/#DESKTOP");
    EXPECT_EQ(1, Check_Index_Read_Only("C:\\USER.1\\ROOT\\#DESKTOP"));
    EXPECT_EQ(g_around.opened, 1);
    EXPECT_FALSE(read_only(root + "/#DESKTOP"));
    EXPECT_EQ(g_around.writes + g_around.rereads, 0);

    // Read-only again (an attribute that would not stay cleared): the
    // same folder is not tested a second time in this run.
    make_read_only(root + "/#DESKTOP");
    ASSERT_EQ(0, chdir(root.c_str()));
    EXPECT_EQ(0, Check_Index_Read_Only("#DESKTOP"));
    EXPECT_EQ(g_around.opened, 1);

    // Another folder's index is.
    make_read_only(root + "/AAAB/#DESKTOP");
    EXPECT_EQ(1, Check_Index_Read_Only("C:\\USER.1\\ROOT\\AAAB\\#DESKTOP"));
    EXPECT_EQ(g_around.opened, 2);

    ASSERT_EQ(0, chdir(trov_test_private_root()));
}

// A whole run counts for every folder it checked: their indexes, found
// read-only again when read, are not tested once more; a folder outside
// the project tree is.
TEST_F(Integrity, WholeRunCountsForTheFoldersItChecked) {
    const std::string root = home_ + "/ROOT";
    write_file(root + "/#DESKTOP", index_line(2, 3, 0, 0, 1, 1, 1, "AAAB", "Halle"));
    write_file(root + "/AAAB/#DESKTOP", L_ABCD);
    write_file(root + "/ZZZZ/#DESKTOP", L_ABCD);
    Integrity_Test();
    EXPECT_EQ(Integrity_Counts.folders, 2);
    for (const char* f : {"#DESKTOP", "AAAB/#DESKTOP", "ZZZZ/#DESKTOP"})
        make_read_only(root + "/" + f);
    EXPECT_EQ(0, Check_Index_Read_Only("C:\\USER.1\\ROOT\\#DESKTOP"));
    EXPECT_EQ(0, Check_Index_Read_Only("C:\\USER.1\\ROOT\\AAAB\\#DESKTOP"));
    EXPECT_EQ(1, Check_Index_Read_Only("C:\\USER.1\\ROOT\\ZZZZ\\#DESKTOP"));
    EXPECT_TRUE(Integrity_Tested("C:\\USER.1\\ROOT\\ZZZZ\\#DESKTOP"));
}

} // namespace
