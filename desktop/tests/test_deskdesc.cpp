// Object descriptions of any folder, the index rewritten around named
// objects, objects made from descriptions, free names of a folder and the
// file copy with its time stamp.
#include "desk_test_util.h"

#include "deskdata.h"
#include "deskdesc.h"
#include "deskindex.h"
#include "deskstate.h"
#include "deskview.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace deskdesc_test {

namespace fs = std::filesystem;

std::string desc_line(const std::string& fields, const std::string& display) {
    return fields + " \xAE" + cp850(display) + "\xAF\n";
}

// A project folder with the desk's id counter in HOME.
class DeskDesc : public ProjectFolder {
  protected:
    void SetUp() override {
        ProjectFolder::SetUp();
        clear_desk_view();
        home_ = dir_ / "HOME";
        fs::create_directories(home_);
        saved_home_ = DESK.home;
        saved_max_oid_ = DESK.max_oid;
        std::snprintf(DESK.home, sizeof DESK.home, "%s", home_.c_str());
        write_file(home_ + "/MAXOID.NUM", "41\n");
        Read_Max_Oid();
        write_file(data_ + "/QUESTION.MSK", mask_text({{12, "8001"}}));
        write_file(data_ + "/AKTE.MSK", mask_text({{3, "ffff"}}));
    }
    void TearDown() override {
        clear_desk_view();
        std::snprintf(DESK.home, sizeof DESK.home, "%s", saved_home_.c_str());
        DESK.max_oid = saved_max_oid_;
        Take_Over_Progress = TAKE_OVER_PROGRESS{0, 0, -1};
        ProjectFolder::TearDown();
    }
    void put(const std::string& name, const std::string& bytes) { write_file(folder_ + "/" + name, bytes); }
    std::string file(const std::string& name) { return read_file(folder_ + "/" + name); }
    bool exists(const std::string& name) { return fs::exists(folder_ + "/" + name); }
    std::string home_, saved_home_;
    long saved_max_oid_ = 0;
};

// Update_Object_Description as the take-over uses it for both objects, and
// its other arguments; the folder is named, not the current one.
TEST_F(DeskDesc, UpdateRewritesTheDescriptionLine) {
    struct Case {
        const char* what;
        std::string before;
        const char* state;
        int dx, dy, new_id;
        const char* name_field;
        const char* display;
        std::string after;
        long counter_after;
    };
    const std::vector<Case> cases = {
        {"moved, new id, new display name (trimmed)", desc_line("1 104 0003 0001 0005 100 200 17 ABCD", "Träger alt"),
         nullptr, 20, 10, 1, "ABCD", "  Extern 1  ", desc_line("1 104 0003 0001 0005 120 210 42 ABCD", "Extern 1"), 42},
        {"state text and name field, the rest kept", desc_line("1 104 0003 0001 0005 100 200 17 ABCD", "Träger alt"),
         "0000", 0, 0, 0, "AAAA", nullptr, desc_line("1 104 0003 0001 0000 100 200 17 AAAA", "Träger alt"), 41},
        {"a hexadecimal state and a folder's display name", desc_line("2 5 0000 0000 0000 -5 7 9 ABCD", "Mappe"),
         "12ab", -10, 3, 0, "ABCD", "", desc_line("2 5 0000 0000 12ab -15 10 9 ABCD", ""), 41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put("ABCD.QVE", c.before);
        Read_Max_Oid();
        EXPECT_EQ(1, Update_Object_Description(folder_.c_str(), "ABCD", c.state, c.dx, c.dy, c.new_id, c.name_field,
                                               c.display));
        EXPECT_EQ(c.after, file("ABCD.QVE"));
        EXPECT_EQ(c.counter_after, DESK.max_oid);
        EXPECT_EQ(std::to_string(c.counter_after) + "\n", read_file(home_ + "/MAXOID.NUM"));
        write_file(home_ + "/MAXOID.NUM", "41\n");
    }
}

// Descriptions without the display name's marks or with fewer than nine
// fields are no descriptions: nothing reads them, nothing rewrites them,
// no object is made of them.
TEST_F(DeskDesc, BrokenDescriptionsAreSkipped) {
    const std::vector<std::string> broken = {
        "1 104 0003 0001 0005 100 200 17 ABCD Name ohne Zeichen\n",
        "1 104 0003 0001 0005 100 200 17 ABCD \xAEohne Ende\n",
        "1 104 0003 0001 0005 100 200\n",
        "",
    };
    for (const std::string& text : broken) {
        SCOPED_TRACE(text);
        put("ABCD.QVE", text);
        DESK_INDEX_LINE l;
        EXPECT_EQ(0, Read_Object_Description(folder_.c_str(), "ABCD", &l));
        EXPECT_EQ(0, Update_Object_Description(folder_.c_str(), "ABCD", "0000", 20, 10, 1, "ABCD", "Neu"));
        EXPECT_EQ(text, file("ABCD.QVE"));
        EXPECT_EQ(41, DESK.max_oid);
        EXPECT_EQ(nullptr, Load_Object_From_Description("ABCD"));
        EXPECT_EQ(nullptr, DESKV.head);
    }
    // A missing description neither.
    EXPECT_EQ(0, Update_Object_Description(folder_.c_str(), "ZZZZ", nullptr, 1, 1, 0, "ZZZZ", nullptr));
    EXPECT_FALSE(exists("ZZZZ.QVE"));
    // The next line is never taken for a description's missing fields.
    put("ABCD.QVE", "1 104 0003\n0001 0005 100 200 17 ABCD \xAEX\xAF\n");
    DESK_INDEX_LINE l;
    EXPECT_EQ(0, Read_Object_Description(folder_.c_str(), "ABCD", &l));
}

// The index loses the lines of the two names and ends with their
// descriptions; lines it cannot read stay where they were, as they were.
TEST_F(DeskDesc, ReorderKeepsUnreadableLinesAndAppendsTheTwo) {
    const std::string first = desc_line("1 104 0000 0000 0000 10 10 1 AAAB", "Erster");
    const std::string broken = "kaputte Zeile ohne Felder";
    const std::string folder_line = desc_line("2 3 0000 0000 0000 90 10 2 AAAC", "Mappe");
    put("#DESKTOP", first + desc_line("1 104 0000 0000 0000 50 50 3 ABCD", "alt") + broken + "\n" + folder_line +
                        desc_line("1 104 0000 0000 0000 70 70 4 AAAA", "weg"));
    const std::string a = desc_line("1 104 0000 0000 0000 50 50 3 AAAA", "Kopie");
    const std::string b = desc_line("1 104 0000 0000 0000 70 60 44 ABCD", "Extern");
    put("AAAA.QVE", a);
    put("ABCD.QVE", b);
    ASSERT_EQ(1, Reorder_Desktop_Index(folder_.c_str(), "AAAA", "ABCD"));
    EXPECT_EQ(first + broken + "\n" + folder_line + a + b, file("#DESKTOP"));
    EXPECT_FALSE(exists("#Temporary"));

    // A name without a description ("???") only takes its line out; a
    // description without a line end gets one.
    put("AAAD.QVE", "1 7 0000 0000 0000 1 1 45 AAAD \xAEneu\xAF");
    ASSERT_EQ(1, Reorder_Desktop_Index(folder_.c_str(), "AAAD", "???"));
    EXPECT_EQ(first + broken + "\n" + folder_line + a + b + "1 7 0000 0000 0000 1 1 45 AAAD \xAEneu\xAF\n",
              file("#DESKTOP"));

    // A folder without an index gets one; an index that cannot be read is
    // left alone.
    fs::remove(folder_ + "/#DESKTOP");
    ASSERT_EQ(1, Reorder_Desktop_Index(folder_.c_str(), "AAAA", "???"));
    EXPECT_EQ(a, file("#DESKTOP"));
    if (geteuid() != 0) {
        chmod((folder_ + "/#DESKTOP").c_str(), 0);
        EXPECT_EQ(0, Reorder_Desktop_Index(folder_.c_str(), "ABCD", "???"));
        chmod((folder_ + "/#DESKTOP").c_str(), 0644);
        EXPECT_EQ(a, file("#DESKTOP"));
        EXPECT_FALSE(exists("#Temporary"));
    }
}

// An object of the open folder from its description: fields, class,
// symbol; the active object stays last.
TEST_F(DeskDesc, LoadObjectFromDescription) {
    def("TRAEGER", "APP0104.DEF", simple_def(""));
    Load_Program_Registry();
    put("ABCD.QVE", desc_line("1 104 0003 0001 0005 120 210 42 ABCD", "Träger neu"));
    put("ABCD.MSK", mask_text({{4, "00ff"}, {5, "ff00"}}));
    put("AAAC.QVE", desc_line("2 5 0000 0000 0000 30 40 7 AAAC", "Mappe"));
    put("AAAB.QVE", desc_line("1 104 0000 0000 0000 1 2 8 AAAB", "ohne Symbol"));
    DESKTOP_OBJECT* active = Load_Object_From_Description("AAAB");
    ASSERT_NE(nullptr, active);
    Active_Desk_Object = active;

    DESKTOP_OBJECT* o = Load_Object_From_Description("ABCD");
    ASSERT_NE(nullptr, o);
    EXPECT_STREQ("ABCD", o->name);
    EXPECT_EQ(1, o->kind);
    EXPECT_EQ(104, o->sub);
    EXPECT_EQ(3, o->changed_mask);
    EXPECT_EQ(1, o->compressed_mask);
    EXPECT_EQ(5, o->state);
    EXPECT_EQ(120, o->x);
    EXPECT_EQ(210, o->y);
    EXPECT_EQ(42, o->id);
    EXPECT_STREQ(cp850("Träger neu").c_str(), o->display_name);
    EXPECT_EQ(Find_Program_Class(104), o->class_entry);
    ASSERT_NE(nullptr, o->class_entry);
    EXPECT_EQ(2, o->layer_count);
    EXPECT_EQ(0, o->picture);
    // The active object was moved behind the new one.
    EXPECT_EQ(o, DESKV.head);
    EXPECT_EQ(active, DESKV.tail);
    EXPECT_EQ(nullptr, active->next);

    DESKTOP_OBJECT* f = Load_Object_From_Description("AAAC");
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(DESKV.folder_symbol, f->layers);
    EXPECT_EQ(1, f->picture);
    EXPECT_EQ(active, DESKV.tail);
    EXPECT_EQ(f, o->next);
}

// Reloading a symbol by name: the first object of that name, layers or a
// picture; nothing without the object or the file.
TEST_F(DeskDesc, ReloadSymbolByName) {
    put("ABCD.QVE", desc_line("1 104 0000 0000 0000 1 1 1 ABCD", "A"));
    put("ABCD.MSK", mask_text({{4, "00ff"}}));
    DESKTOP_OBJECT* o = Load_Object_From_Description("ABCD");
    ASSERT_NE(nullptr, o);
    ASSERT_EQ(1, o->layer_count);
    put("ABCD.MSK", mask_text({{4, "00ff"}, {5, "0f0f"}, {6, "f0f0"}}));
    Reload_Object_Symbol("ABCE");
    EXPECT_EQ(1, o->layer_count);
    Reload_Object_Symbol("ABCD");
    EXPECT_EQ(3, o->layer_count);
    ASSERT_NE(nullptr, o->layers);
    EXPECT_EQ(4, o->layers->colour);
    put("ABCD.MSK", "BM\x36\x10 Bild");
    Reload_Object_Symbol("ABCD");
    EXPECT_EQ(0, o->layer_count);
    EXPECT_EQ(1, o->picture);
    fs::remove(folder_ + "/ABCD.MSK");
    Reload_Object_Symbol("ABCD");
    EXPECT_EQ(1, o->picture);
}

// Free names of a folder: the same first name as trying AAAA, AAAB, ... one
// by one, only descriptions taking a name.
TEST_F(DeskDesc, FreeNameIsTheFirstWithoutDescription) {
    auto linear = [&](std::string& out) {
        for (int k = 0; k < 26 * 26 * 26 * 26; ++k) {
            std::string n(4, 'A');
            for (int i = 3, v = k; i >= 0; --i, v /= 26)
                n[size_t(i)] = char('A' + v % 26);
            if (!exists(n + ".QVE")) {
                out = n;
                return true;
            }
        }
        return false;
    };
    put("AAAA.QVE", "x");
    put("AAAB.QVE", "x");
    put("AAAC.MSK", "x");  // no description: free
    put("aaac.QVE", "x");  // no name of capitals
    put("AAACQVE", "x");
    char name[5];
    ASSERT_EQ(1, Find_Free_Description_Name(folder_.c_str(), name));
    EXPECT_STREQ("AAAC", name);
    // Random sets of taken names, dense at the start.
    std::mt19937 rng(7);
    for (int round = 0; round < 4; ++round) {
        for (const auto& e : fs::directory_iterator(folder_))
            fs::remove(e.path());
        const int count = 200 + round * 300;
        for (int i = 0; i < count; ++i) {
            const int k = int(rng() % unsigned(count + 30));
            std::string n(4, 'A');
            for (int j = 3, v = k; j >= 0; --j, v /= 26)
                n[size_t(j)] = char('A' + v % 26);
            trov_write_file(folder_ + "/" + n + ".QVE", "x");
        }
        std::string expected;
        ASSERT_TRUE(linear(expected));
        ASSERT_EQ(1, Find_Free_Description_Name(folder_.c_str(), name));
        EXPECT_EQ(expected, name);
    }
    EXPECT_EQ(0, Find_Free_Description_Name((folder_ + "/fehlt").c_str(), name));
}

// The copy: bytes, the owner's permissions, the source's DOS time; the bar
// advanced while it exists; nothing written through a link; a write that
// fails leaves no partial copy.
TEST_F(DeskDesc, CopyFileWithProgress) {
    std::string bytes;
    for (int i = 0; i < 30000; ++i)
        bytes += char(i * 7 % 251);
    put("ABCDdaten.inp", bytes);
    const std::string source = folder_ + "/ABCDdaten.inp";
    // 14 March 2011 10:20:30 local time as a DOS stamp.
    const unsigned date = (31u << 9) | (3u << 5) | 14u, time = (10u << 11) | (20u << 5) | 15u;
    ASSERT_EQ(0, Set_File_Dos_Time(source.c_str(), date, time));
    ASSERT_EQ(1, Copy_File_With_Progress(source.c_str(), (folder_ + "/AAAAdaten.inp").c_str()));
    EXPECT_EQ(bytes, file("AAAAdaten.inp"));
    struct stat st {};
    ASSERT_EQ(0, stat((folder_ + "/AAAAdaten.inp").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    uint16_t d = 0, t = 0;
    ASSERT_EQ(1, Read_File_Dos_Time((folder_ + "/AAAAdaten.inp").c_str(), &d, &t));
    EXPECT_EQ(date, d);
    EXPECT_EQ(time, t);

    // Progress is counted only while a bar exists (the bar number is the
    // caller's; no bar is drawn without a strip).
    Take_Over_Progress = TAKE_OVER_PROGRESS{60000, 0, -1};
    ASSERT_EQ(1, Copy_File_With_Progress(source.c_str(), (folder_ + "/AAABdaten.inp").c_str()));
    EXPECT_EQ(0, Take_Over_Progress.done);

    EXPECT_EQ(0, Copy_File_With_Progress((folder_ + "/fehlt").c_str(), (folder_ + "/AAAC.x").c_str()));
    EXPECT_FALSE(exists("AAAC.x"));
    EXPECT_EQ(0, Copy_File_With_Progress(source.c_str(), (folder_ + "/fehlt/AAAC.x").c_str()));
    write_file(dir_ / "anderswo.txt", "bleibt");
    fs::create_symlink(dir_ / "anderswo.txt", folder_ + "/AAAD.x");
    EXPECT_EQ(0, Copy_File_With_Progress(source.c_str(), (folder_ + "/AAAD.x").c_str()));
    EXPECT_EQ("bleibt", read_file(dir_ / "anderswo.txt"));

    // A full medium, made by a file size limit in a child of the test.
    const std::string target = folder_ + "/AAAEdaten.inp";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim {10000, 10000};
        setrlimit(RLIMIT_FSIZE, &lim);
        _exit(Copy_File_With_Progress(source.c_str(), target.c_str()) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status)) << "the failed copy answers 0";
    EXPECT_FALSE(exists("AAAEdaten.inp"));
}

} // namespace deskdesc_test
