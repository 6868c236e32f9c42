// The recently opened project folders and their file NAVIGATE.REM.
#include "desk_test_util.h"

#include "desknav.h"
#include "deskstate.h"

#include <string>
#include <vector>

namespace {

// Exercises the list of recently opened folders and its copy in NAVIGATE.REM, on a real folder
// tree under dir_. The list is global and runs newest first, while the file is written oldest
// first, so reading it from the top and putting each record in front gives the same order back.
// The fixture points DESK.dram at the folder of the file and DESK.root at the folder that entries
// read back must lie in. The tests add folders, write, change the disk or the file, read, and
// compare the result as text through entries().
class Navigation : public Installation {
  protected:
    void SetUp() override {
        Installation::SetUp();
        // The list is a global that outlives a test, so it is emptied here as well as in TearDown.
        Free_Recent_Folders();
        ram_ = dir_ / "RAM";
        std::filesystem::create_directories(ram_);
        std::snprintf(DESK.dram, sizeof DESK.dram, "%s", ram_.c_str());
        // ROOTX lies beside ROOT and begins with the same letters, so a bare comparison of path
        // beginnings would wrongly count it as lying inside ROOT.
        for (const char* f : {"ROOT", "ROOT/AAAA", "ROOT/AAAA/AAAB", "ROOT/AAAC", "ROOTX"})
            std::filesystem::create_directories(dir_ / f);
        std::snprintf(DESK.root, sizeof DESK.root, "%s", (dir_ / "ROOT").c_str());
    }
    void TearDown() override {
        Free_Recent_Folders();
        DESK.dram[0] = 0;
        DESK.root[0] = 0;
        Installation::TearDown();
    }
    std::string folder(const char* sub) { return dir_ / sub; }
    std::string nav() { return read_file(ram_ + "/NAVIGATE.REM"); }
    // The list newest first as "depth:display:directory" texts.
    std::vector<std::string> entries() {
        std::vector<std::string> v;
        for (const RECENT_FOLDER* e = Recent_Folders; e; e = e->next) {
            v.push_back(std::to_string(e->depth) + ":" + e->display_path + ":" + e->directory);
            if (e->next) {
                EXPECT_EQ(e, e->next->previous);
            }
        }
        if (Recent_Folders) {
            EXPECT_EQ(nullptr, Recent_Folders->previous);
        }
        return v;
    }
    std::string ram_;
};

// Stands between the folder names of a display path. The blank after the escape also ends it, so
// no following letter can be taken as a further hex digit.
const std::string SEP = " \x1A ";

TEST_F(Navigation, RoundTripWithoutADeletedFolder) {
    const std::string root = folder("ROOT"), a = folder("ROOT/AAAA"), b = folder("ROOT/AAAA/AAAB"),
                      c = folder("ROOT/AAAC");
    Add_Recent_Folder(0, "Schreibtisch", root.c_str());
    Add_Recent_Folder(1, ("Schreibtisch" + SEP + "Halle").c_str(), a.c_str());
    Add_Recent_Folder(2, ("Schreibtisch" + SEP + "Halle" + SEP + cp850("Dächer")).c_str(), b.c_str());
    Add_Recent_Folder(1, ("Schreibtisch" + SEP + "Brücke").c_str(), c.c_str());
    Write_Navigation();
    // Each record is a depth and the display text in marks, then a line with three blanks and the
    // directory in marks. Only the "ä" goes through cp850(); the "ü" stays as the source has it,
    // and both must come out byte for byte.
    const std::string expected = "0 \xAESchreibtisch\xAF\n   \xAE" + root + "\xAF\n" +
                                 "1 \xAESchreibtisch" + SEP + "Halle\xAF\n   \xAE" + a + "\xAF\n" +
                                 "2 \xAESchreibtisch" + SEP + "Halle" + SEP + cp850("Dächer") + "\xAF\n   \xAE" + b +
                                 "\xAF\n" + "1 \xAESchreibtisch" + SEP + "Brücke\xAF\n   \xAE" + c + "\xAF\n";
    EXPECT_EQ(expected, nav());

    // Two of the four records lose their folder at once, so the read has to skip both and still
    // reach the last one.
    std::filesystem::remove_all(a); // with its sub-folder
    Add_Recent_Folder(9, "fremd", "/gibt/es/nicht"); // replaced by the read
    Read_Navigation();
    EXPECT_EQ((std::vector<std::string>{"1:Schreibtisch" + SEP + "Brücke:" + c, "0:Schreibtisch:" + root}),
              entries());
    Write_Navigation();
    EXPECT_EQ("0 \xAESchreibtisch\xAF\n   \xAE" + root + "\xAF\n" + "1 \xAESchreibtisch" + SEP +
                  "Brücke\xAF\n   \xAE" + c + "\xAF\n",
              nav());
}

TEST_F(Navigation, DamagedOrMissingFiles) {
    const std::string root = folder("ROOT"), c = folder("ROOT/AAAC");
    const std::string entry_root = "0 \xAESchreibtisch\xAF\n   \xAE" + root + "\xAF\n";
    struct Case {
        const char* what;
        std::string file; // "-": no file
        std::vector<std::string> list;
    };
    // Puts a whole record on one line with a single blank between the two texts, a form the reader
    // accepts although the writer breaks the line there.
    auto entry = [](const std::string& display, const std::string& directory) {
        return "0 \xAE" + display + "\xAF \xAE" + directory + "\xAF\n";
    };
    const std::string long_name(150, 'n');
    // A folder whose path fills the whole field.
    const std::string full_field = root + "/" + std::string(DESK_PATH_MAX - root.size() - 1, 'z');
    std::filesystem::create_directories(full_field);
    // Two kinds of damage differ here. A missing number or mark ends the reading and keeps the
    // records before it, whereas a complete record with an unusable path is skipped and the next
    // one still read. The ROOT check works on the resolved place: ROOT/../RAM is dropped,
    // ROOT/AAAC/.. is ROOT itself and is kept in its written spelling.
    const std::vector<Case> cases = {
        {"no file", "-", {}},
        {"empty file", "", {}},
        {"read as far as it goes", entry_root + "1 \xAEhalb\xAF\n   \xAE" + c, {"0:Schreibtisch:" + root}},
        {"a missing mark ends the reading", entry_root + "1 kein Zeichen\n" + entry_root, {"0:Schreibtisch:" + root}},
        {"no number ends the reading", "x " + entry_root, {}},
        {"blanks, tabs, line ends before the marks", "3\t\n\xAEweit\xAF \r\n\t\xAE" + c + "\xAF", {"3:weit:" + c}},
        {"long texts kept whole",
         "1 \xAE" + long_name + "\xAF\n   \xAE" + c + "\xAF\n",
         {"1:" + long_name + ":" + c}},
        {"a path beyond its field is dropped, not cut to a folder that exists",
         "1 \xAEx\xAF\n   \xAE" + full_field + "/AAAA\xAF\n" + entry_root,
         {"0:Schreibtisch:" + root}},
        {"folders outside ROOT are dropped",
         entry("a", folder("RAM")) + entry("b", root + "/../RAM") + entry("c", folder("ROOTX")) + entry("d", "/") +
             entry("e", root + "/AAAC/.."),
         {"0:e:" + root + "/AAAC/.."}},
        {"the same folder twice is kept as written", entry_root + entry_root,
         {"0:Schreibtisch:" + root, "0:Schreibtisch:" + root}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Removed first so that the "-" case does not find the file of an earlier case. The list
        // is not freed between cases, so those expecting nothing also show that a read discards
        // the old entries.
        std::filesystem::remove(ram_ + "/NAVIGATE.REM");
        if (k.file != "-") write_file(ram_ + "/NAVIGATE.REM", k.file);
        Read_Navigation();
        EXPECT_EQ(k.list, entries());
    }
    // Without DRAM nothing is read or written.
    DESK.dram[0] = 0;
    QVESetEnv("DRAM", "", 1);
    // The file still holds the two records of the last case and the list now holds "x", so an
    // empty result means that the read cleared the list without taking anything from the file.
    Add_Recent_Folder(0, "x", root.c_str());
    Write_Navigation();
    Read_Navigation();
    EXPECT_TRUE(entries().empty());
}

TEST_F(Navigation, RecentListRules) {
    const std::string root = folder("ROOT"), a = folder("ROOT/AAAA"), c = folder("ROOT/AAAC");
    Add_Recent_Folder(0, "R", root.c_str());
    // The back target is the folder opened before the current one, so a single entry has none.
    EXPECT_EQ(nullptr, Recent_Back_Target);
    Add_Recent_Folder(1, "A", a.c_str());
    ASSERT_NE(nullptr, Recent_Back_Target);
    EXPECT_STREQ("R", Recent_Back_Target->display_path);
    // The same folder again (in another spelling): once, at the front.
    std::string upper = a;
    // Only the last four letters change, from AAAA to aaaa. Adding R and then this spelling turns
    // A, R into R, A and then A2, R: the match ignores case, and the entry shows the newer text
    // and spelling.
    upper.replace(upper.size() - 4, 4, "aaaa");
    Add_Recent_Folder(0, "R", root.c_str());
    Add_Recent_Folder(1, "A2", upper.c_str());
    EXPECT_EQ((std::vector<std::string>{"1:A2:" + upper, "0:R:" + root}), entries());
    EXPECT_STREQ("R", Recent_Back_Target->display_path);

    // The 21st distinct folder drops the oldest.
    Free_Recent_Folders();
    // F0 to F20 are 21 folders for 20 places, so F0 goes. None of them is created, which shows
    // that adding does not test for existence; Drop_Vanished_Recent_Folders does that.
    for (int i = 0; i < 21; ++i)
        Add_Recent_Folder(1, ("F" + std::to_string(i)).c_str(), ("C:\\ROOT\\F" + std::to_string(i)).c_str());
    auto v = entries();
    ASSERT_EQ(20u, v.size());
    EXPECT_EQ("1:F20:C:\\ROOT\\F20", v.front());
    EXPECT_EQ("1:F1:C:\\ROOT\\F1", v.back());
    EXPECT_EQ(20, Count_Recent_Folders());

    // Vanished folders dropped, the back target with them.
    Free_Recent_Folders();
    Add_Recent_Folder(0, "R", root.c_str());
    Add_Recent_Folder(1, "C", c.c_str());
    Add_Recent_Folder(1, "A", a.c_str());
    EXPECT_STREQ("C", Recent_Back_Target->display_path);
    std::filesystem::remove_all(c);
    Drop_Vanished_Recent_Folders();
    EXPECT_EQ((std::vector<std::string>{"1:A:" + a, "0:R:" + root}), entries());
    // The target was C, the entry just dropped. It becomes null and does not move on to R,
    // although R is still in the list.
    EXPECT_EQ(nullptr, Recent_Back_Target);
}

} // namespace
