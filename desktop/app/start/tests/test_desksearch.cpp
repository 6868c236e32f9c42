// The desk search without its sheet: which folders are desks, the depth
// searched, the keys that skip a drive or stop, and the registers stored
// from the choice, keeping what the search could not see.
#include "desk_test_util.h"

#include "desklist.h"
#include "desksearch.h"
#include "deskstate.h"

#include <deque>

namespace {

namespace fs = std::filesystem;

void make_search_desk(const std::string& path, const std::string& id = "") {
    for (const char* d : {"ROOT", "TMP", "RAM", "SPOOL"})
        fs::create_directories(path + "/" + d);
    write_file(path + "/RAM/DRAWER.DEF", "");
    if (!id.empty()) write_file(path + "/USER.id", cp850(id));
}

std::deque<int> g_keys;
int scripted_key() {
    if (g_keys.empty()) return -1;
    int k = g_keys.front();
    g_keys.pop_front();
    return k;
}

class DeskSearch : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(c_.ok() && d_.ok() && e_.ok() && home_.ok());
        top_ = home_ / "TROV";
        fs::create_directories(top_);
        QVESetEnv("TROVTOP", top_.c_str(), 1);
        QVESetEnv("TROVUSERHOME", home_.path().c_str(), 1);
        QVESetEnv("XDG_CONFIG_HOME", (home_ / ".config").c_str(), 1);
        QVESetEnv("TROVNET", nullptr, 1);
        QVESetEnv("TROVDRIVES", ("C:=" + c_.path() + ";D:=" + d_.path() + ";E:=" + e_.path()).c_str(), 1);
        Free_Desk_List(DESK.list);
        Free_Desk_List(DESK.other);
        DESK = DESK_STATE{};
        DESK.list_source = DESK_LIST_GLOBAL;
        Free_Found_Desks();
        Desk_Search.max_depth = 3;
        g_keys.clear();
        Desk_Search_Key = scripted_key;
    }
    void TearDown() override {
        Free_Found_Desks();
        Free_Desk_List(DESK.list);
        Free_Desk_List(DESK.other);
        DESK = DESK_STATE{};
        for (const char* v : {"TROVTOP", "TROVUSERHOME", "XDG_CONFIG_HOME", "TROVDRIVES"})
            QVESetEnv(v, nullptr, 1);
    }
    static std::vector<std::string> found_paths() {
        std::vector<std::string> v;
        for (FOUND_DESK* d = Desk_Search.found; d; d = d->next)
            v.emplace_back(d->path);
        return v;
    }
    static FOUND_DESK* found(int n) {
        FOUND_DESK* d = Desk_Search.found;
        while (d && n--)
            d = d->next;
        return d;
    }
    std::string global() { return top_ + "/LOCATION.DEF"; }
    std::string local() { return home_ / "Documents/trov/location.def"; }
    // Paths found in the order found; the order of folders within one
    // folder is the file system's.
    static std::vector<std::string> sorted_paths() {
        std::vector<std::string> v = found_paths();
        std::sort(v.begin(), v.end());
        return v;
    }
    static FOUND_DESK* at(const char* path) {
        for (FOUND_DESK* d = Desk_Search.found; d; d = d->next)
            if (std::string(d->path) == path) return d;
        ADD_FAILURE() << path << " not found";
        static FOUND_DESK none;
        return &none;
    }
    TempDir c_{"drivec"}, d_{"drived"}, e_{"drivee"}, home_{"deskhome"};
    std::string top_;
};

// Folder names and parts that make a desk.
TEST_F(DeskSearch, WhichFoldersAreDesks) {
    struct Case {
        const char* name;
        bool complete;
        int desk;
    } cases[] = {
        {"USER.1", true, 1},  {"user.7", true, 1},   {"USER.999", true, 1}, {"USER.0", true, 0},
        {"USER.1000", true, 0}, {"USER.", true, 0},  {"USER", true, 0},     {"USERX7", true, 0},
        {"USER.x", true, 0},  {"USER.2", false, 0},
    };
    for (const Case& c : cases) {
        const std::string path = c_ / c.name;
        make_search_desk(path);
        if (!c.complete) fs::remove(path + "/RAM/DRAWER.DEF");
        const std::string sys = std::string("C:\\") + c.name;
        EXPECT_EQ(Check_Desk_Directory(sys.c_str(), c.name), c.desk) << c.name;
        fs::remove_all(path);
    }
    ASSERT_EQ(Desk_Search.count, 3);
    EXPECT_EQ(found(1)->number, 7u);
    EXPECT_STREQ(found(1)->path, "C:\\user.7");
}

// What a desk found carries: USER.id's name and owner, the listed name when
// USER.id has none, new or listed, the workstation occupying it.
TEST_F(DeskSearch, WhatIsRecordedOfADesk) {
    make_search_desk(c_ / "TROV/USER.1", "#NAME\n«Büro»\n#OWNER\n«Erika»\n«Muster»\n«Statik»\n");
    make_search_desk(c_ / "TROV/USER.2", "#OWNER\n«»\n«Muster»\n«»\n");
    write_file(c_ / "TROV/USER.2/LOCKFILE", "ws2\n");
    make_search_desk(c_ / "TROV/USER.3");
    write_file(c_ / "TROV/USER.3/LOCKFILE", "");
    write_file(global(), "  Gelistet  =c:\\trov\\user.2\n");
    Load_Desk_Lists();
    for (const char* n : {"USER.1", "USER.2", "USER.3"})
        ASSERT_EQ(Check_Desk_Directory((std::string("C:\\TROV\\") + n).c_str(), n), 1);
    EXPECT_EQ(std::string(found(0)->name), cp850("Büro"));
    EXPECT_STREQ(found(0)->user, "Erika Muster");
    EXPECT_STREQ(found(0)->remark, "Statik");
    EXPECT_EQ(found(0)->is_new, 1);
    EXPECT_EQ(found(0)->chosen, 0);
    EXPECT_EQ(found(0)->occupied, 0);
    EXPECT_STREQ(found(1)->name, "Gelistet");
    EXPECT_STREQ(found(1)->user, "Muster");
    EXPECT_EQ(found(1)->is_new, 0);
    EXPECT_EQ(found(1)->chosen, 1);
    EXPECT_EQ(found(1)->occupied, 1);
    EXPECT_STREQ(found(1)->workstation, "ws2");
    EXPECT_STREQ(found(2)->name, "");
    EXPECT_EQ(found(2)->occupied, 1);
    EXPECT_STREQ(found(2)->workstation, "unbekannt");
    EXPECT_EQ(Desk_Search.count, 3);
    EXPECT_EQ(Desk_Search.new_count, 2);
}

// Depth: m lets the search test folders down to m + 1 levels; a desk is
// not searched further; drives from the table only, in letter order.
TEST_F(DeskSearch, DepthAndDrives) {
    make_search_desk(c_ / "USER.1");
    make_search_desk(c_ / "USER.1/ROOT/USER.9"); // inside a desk: not looked at
    make_search_desk(c_ / "A/USER.2");
    make_search_desk(c_ / "A/B/USER.3");
    make_search_desk(d_ / "USER.4");
    struct Case {
        double depth;
        std::vector<std::string> paths;
    } cases[] = {
        {0, {"C:\\USER.1", "D:\\USER.4"}},
        {1.9, {"C:\\A\\USER.2", "C:\\USER.1", "D:\\USER.4"}},
        {2, {"C:\\A\\B\\USER.3", "C:\\A\\USER.2", "C:\\USER.1", "D:\\USER.4"}},
    };
    for (const Case& c : cases) {
        Desk_Search.max_depth = c.depth;
        Run_Desk_Search();
        EXPECT_EQ(sorted_paths(), c.paths) << "depth " << c.depth;
        EXPECT_EQ(Desk_Search.drives_done, (1u << 2) | (1u << 3) | (1u << 4));
    }
}

// Page Down leaves the drive for the next, Escape ends the search; keys
// are read after each folder.
TEST_F(DeskSearch, PageDownAndEscape) {
    make_search_desk(c_ / "E1/USER.1");
    make_search_desk(c_ / "E2/USER.2");
    make_search_desk(d_ / "USER.3");
    Desk_Search.max_depth = 1;
    g_keys = {337};
    Run_Desk_Search();
    // One of the two folders of C:, then D:.
    ASSERT_EQ(Desk_Search.count, 2);
    EXPECT_TRUE(std::string(found(0)->path).rfind("C:\\E", 0) == 0) << found(0)->path;
    EXPECT_STREQ(found(1)->path, "D:\\USER.3");
    EXPECT_EQ(Desk_Search.drives_done, (1u << 3) | (1u << 4));
    g_keys = {'x', 27};
    Run_Desk_Search();
    EXPECT_EQ(Desk_Search.count, 1);
    EXPECT_EQ(Desk_Search.drives_done, 0u);
    Desk_Search.max_depth = 0; // the first folder of C: is no desk
    g_keys = {27};
    Run_Desk_Search();
    EXPECT_EQ(Desk_Search.count, 0);
    EXPECT_EQ(Desk_Search.skip, DESK_SEARCH_STOP);
}

// Storing: the chosen desks in found order, those without name numbered
// unbekannt(1), unbekannt(2); globally the global list becomes the source;
// locally with nothing chosen the local register goes.
TEST_F(DeskSearch, StoringGloballyAndLocally) {
    // One drive each, so that the found order is known.
    make_search_desk(c_ / "USER.1", "#NAME\n«Büro»\n");
    make_search_desk(d_ / "USER.2");
    make_search_desk(d_ / "USER.3");
    make_search_desk(e_ / "USER.4");
    Desk_Search.max_depth = 0;
    Run_Desk_Search();
    ASSERT_EQ(Desk_Search.count, 4);
    at("C:\\USER.1")->chosen = at("D:\\USER.2")->chosen = at("E:\\USER.4")->chosen = 1;
    DESK.list_source = DESK_LIST_LOCAL;
    EXPECT_EQ(Store_Desk_Search(2), 1);
    EXPECT_EQ(read_file(global()),
              cp850("Büro=C:\\USER.1\nunbekannt(1)=D:\\USER.2\nunbekannt(2)=E:\\USER.4\n"));
    EXPECT_EQ(DESK.list_source, DESK_LIST_GLOBAL);
    EXPECT_EQ(DESK.global_usable, 1);
    EXPECT_EQ(DESK.count, 3); // loaded again
    EXPECT_FALSE(fs::exists(global() + ".tmp"));

    EXPECT_EQ(Store_Desk_Search(3), 1);
    EXPECT_EQ(read_file(local()), read_file(global()));
    EXPECT_EQ(DESK.list_source, DESK_LIST_LOCAL);
    EXPECT_EQ(DESK.local_usable, 1);

    for (FOUND_DESK* d = Desk_Search.found; d; d = d->next)
        d->chosen = 0;
    EXPECT_EQ(Store_Desk_Search(3), 1);
    EXPECT_FALSE(fs::exists(local()));
    EXPECT_EQ(DESK.local_usable, 0);
    EXPECT_EQ(DESK.list_source, DESK_LIST_GLOBAL);
    // Cancelling writes nothing.
    const std::string before = read_file(global());
    EXPECT_EQ(Store_Desk_Search(4), 0);
    EXPECT_EQ(read_file(global()), before);
}

// Entries of the register the search could not judge stay: on a drive not
// in the table or not searched to the end, or deeper than the search
// looked. Entries the search could see and did not find, or that the user
// took out, go.
TEST_F(DeskSearch, StoringKeepsWhatTheSearchDidNotSee) {
    make_search_desk(c_ / "USER.1", "#NAME\n«Eins»\n");
    make_search_desk(c_ / "USER.2", "#NAME\n«Zwei»\n");
    make_search_desk(c_ / "X/Y/USER.5", "#NAME\n«Tief»\n");
    make_search_desk(d_ / "USER.6", "#NAME\n«Sechs»\n");
    write_file(global(), "Eins=C:\\USER.1\nZwei=C:\\USER.2\nNetz=N:\\TROV\\USER.3\nWeg=C:\\USER.4\n"
                         "Tief=C:\\X\\Y\\USER.5\nSechs=D:\\USER.6\n");
    Load_Desk_Lists();
    Desk_Search.max_depth = 0;
    g_keys = {-1, -1, -1, 337}; // D: left before its end
    Run_Desk_Search();
    ASSERT_EQ(sorted_paths(), (std::vector<std::string>{"C:\\USER.1", "C:\\USER.2", "D:\\USER.6"}));
    at("C:\\USER.2")->chosen = 0; // taken out by the user
    at("D:\\USER.6")->chosen = 1;
    EXPECT_EQ(Store_Desk_Search(2), 1);
    EXPECT_EQ(read_file(global()), "Eins=C:\\USER.1\nSechs=D:\\USER.6\nNetz=N:\\TROV\\USER.3\n"
                                   "Tief=C:\\X\\Y\\USER.5\n");
    EXPECT_EQ(Desk_Search.drives_done, (1u << 2) | (1u << 4));
}

} // namespace
