// The patch list: reading, the states against an installation, the patch
// names and their texts, the pages.
#include "nachzug.h"
#include "trov_test_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace test_patchlist {

// A program tree with the system at 2.05 and programs with PROG.ID.
struct Tree {
    TempDir dir{"nzlist"};
    std::string trovwin;
    Tree() {
        trovwin = dir / "TROV-WIN";
        mkdir(trovwin.c_str(), 0755);
        mkdir((trovwin + "/EXEC").c_str(), 0755);
        mkdir((trovwin + "/DATA").c_str(), 0755);
        // Compare_Entries reads the system's version from here. The test of the missing version
        // file overwrites this text or deletes the file to provoke the errors.
        trov_write_file(trovwin + "/DATA/VERSION", "QVE - Version: 2.05\n");
    }
    // Only the second text differs between the programs. It carries product, version and patch
    // level, as in "R7-TRAEGER:5/2004-4a"; the first and third texts are mere filling here.
    void program(const std::string& folder, const std::string& second) {
        std::string f = trovwin + "/EXEC/" + folder;
        mkdir(f.c_str(), 0755);
        Write_Prog_Id(f + "/PROG.ID", {"Kennung", second, "0"});
    }
};

// The length of 300 is smaller than the list that follows it in StatesAndNames, where the last
// entry begins after byte 300. All eight entries are expected all the same.
const char* kHeader = "HTTP/1.1 200 OK\r\nContent-Length: 300\r\nServer: x\r\n\r\n";

} // namespace test_patchlist

TEST(PatchList, StatesAndNames) {
    test_patchlist::Tree t;
    // 4a lies between the entry's start 3a and its target 4b: state 1, the patch fits.
    t.program("TRAEGER", "R7-TRAEGER:5/2004-4a");
    // 2c lies before the start 3a, so the patch cannot be applied yet: state 2.
    t.program("STUETZE", "R7-STUETZE:5/2004-2c");
    // 3/2003 is installed while the entry is for 5/2004: state 3.
    t.program("RAHMEN", "R7-RAHMEN:3/2003-7a");
    // There is no folder PLATTE. The entry is found through the alternative ALTB in its braces,
    // which gives state 4.
    t.program("ALTB", "R7-PLATTE:1/2002-1a");
    // The folder fits the entry R7-WAND but its PROG.ID names another product: error 3, and the
    // program does not count as installed.
    t.program("WAND", "R7-FALSCH:5/2004-1a");
    t.program("DECKE", "R7-DECKE:kaputt");
    // Words before and after the version mark on its line are skipped. NACHZUG-READY ends the
    // list, so R7-DANACH is not read and eight entries remain.
    std::string list = std::string(test_patchlist::kHeader) +
                       "Vorspann Worte NACHZUG-VERSION: 1 und Rest der Zeile\n"
                       "QVE QVE 2.10 1.2.3 2.00\n"
                       "R7-TRAEGER TRAEGER 5/2004-4b 1.0.0 3a\n"
                       "R7-STUETZE STUETZE 5/2004-4b 1.0.0 3a\n"
                       "R7-RAHMEN RAHMEN 5/2004-2a 1.0.0 1a\n"
                       "R7-PLATTE PLATTE 5/2004-2a 1.0.0 1a { ALTA ALTB }\n"
                       "R7-WAND WAND 5/2004-2a 1.0.0 1a\n"
                       "R7-DECKE DECKE 5/2004-2a 1.0.0 1a\n"
                       "R7-NEU NEU 5/2004-2a 1.0.0 1a\n"
                       "NACHZUG-READY R7-DANACH X 1/2000-1a 1.0.0 1a\n";
    std::vector<PATCH_LIST_ENTRY> e;
    ASSERT_TRUE(Read_Patch_List_Text(list, e));
    ASSERT_EQ(e.size(), 8u);
    Compare_Entries(e, t.trovwin);
    struct Want {
        int installed, state, error;
    };
    const Want want[] = {{1, 1, 0}, {1, 1, 0}, {1, 2, 0}, {1, 3, 0}, {1, 4, 0}, {0, 0, 3}, {0, 0, 4}, {0, 0, 0}};
    for (size_t i = 0; i < 8; i++) {
        EXPECT_EQ(e[i].installed, want[i].installed) << e[i].name;
        EXPECT_EQ(e[i].state, want[i].state) << e[i].name;
        EXPECT_EQ(e[i].error, want[i].error) << e[i].name;
    }
    EXPECT_EQ(e[4].alternatives, (std::vector<std::string>{"ALTA", "ALTB"}));
    // Only the two entries in state 1 get a file name.
    auto names = Patch_File_Names(e);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "QVE-2-0-10.exe");
    // The name takes the start 3a from the list, not the installed 4a, and the slash of 5/2004
    // becomes an underscore.
    EXPECT_EQ(names[1], "R7-TRAEGER-5_2004-3a-4b.exe");
}

TEST(PatchList, ListsWithoutVersionOneOrBrokenEntries) {
    std::vector<PATCH_LIST_ENTRY> e;
    EXPECT_FALSE(Read_Patch_List_Text("HTTP/1.1 200 OK\r\n\r\nkeine Liste", e));
    EXPECT_FALSE(Read_Patch_List_Text("NACHZUG-VERSION: 2\nQVE QVE 2.10 1.2.3 2.00\n", e));
    // A word that does not fit ends the list at that entry.
    ASSERT_TRUE(Read_Patch_List_Text("NACHZUG-VERSION: 1\nR7-A A 5/2004-4b 1.0.0 3a\nR7-B B kaputt 1.0.0 3a\nR7-C C 5/2004-1a 1.0.0 1a\n", e));
    // R7-C is well formed but stands after the broken entry and is lost too. The call still
    // returns true.
    EXPECT_EQ(e.size(), 1u);
    // "/" marks alternatives that are no predecessors.
    ASSERT_TRUE(Read_Patch_List_Text("NACHZUG-VERSION: 1\nR7-A A 5/2004-4b 1.0.0 3a { / X Y }\n", e));
    // The vector held an entry from the call before, so each reading replaces the old content.
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].no_predecessor, 1);
    EXPECT_EQ(e[0].alternatives.size(), 2u);
}

TEST(PatchList, SystemNamesAndMissingVersionFile) {
    test_patchlist::Tree t;
    std::vector<PATCH_LIST_ENTRY> e;
    ASSERT_TRUE(Read_Patch_List_Text("NACHZUG-VERSION: 1\nQVE QVE 3.12 0.0.0 3.05\n", e));
    // The parts compare as numbers: 7 lies between 05 and 12. Compared as text, 3.7 would come
    // after 3.12.
    trov_write_file(t.trovwin + "/DATA/VERSION", "QVE - Version: 3.7\n");
    Compare_Entries(e, t.trovwin);
    EXPECT_EQ(e[0].state, 1);
    EXPECT_EQ(Patch_File_Names(e), (std::vector<std::string>{"QVE-3-05-3-12.exe"}));
    trov_write_file(t.trovwin + "/DATA/VERSION", "Version unbekannt\n");
    Compare_Entries(e, t.trovwin);
    EXPECT_EQ(e[0].error, 4);
    unlink((t.trovwin + "/DATA/VERSION").c_str());
    Compare_Entries(e, t.trovwin);
    // A missing file (1) is told apart from one without a readable version (4).
    EXPECT_EQ(e[0].error, 1);
}

TEST(PatchList, EntryTextsSafeNamesAndPages) {
    std::vector<PATCH_ENTRY> p;
    ASSERT_TRUE(Add_Patch_Entry("R7-pelk-5_2004-3b-4a.exe", p));
    EXPECT_EQ(p[0].product, "R7-PELK");
    EXPECT_EQ(p[0].version, "(5/2004)");
    EXPECT_EQ(p[0].from, "3b");
    EXPECT_EQ(p[0].to, "4a");
    // The page keeps the underscore of the file name, though the version text shows a slash.
    EXPECT_EQ(Patch_Page_Path(&p[0]), "/main/download/patches/R7-PELK-5_2004.htm");
    ASSERT_TRUE(Add_Patch_Entry("QVE-2-05-2-10.exe", p));
    EXPECT_EQ(p[1].product, "QVE");
    EXPECT_EQ(p[1].from, "2.05");
    EXPECT_EQ(p[1].to, "2.10");
    EXPECT_EQ(Patch_Page_Path(&p[1]), "/main/download/patches/QVE-Patches.htm");
    EXPECT_EQ(Patch_Page_Path(nullptr), "/main/download/patches.html");
    // Spaces, semicolons, slashes, dot names and the empty name are refused, and a refused name
    // adds no entry.
    for (const char* bad : {"../x.exe", "a b.exe", "a;rm.exe", "..", "a/b.exe", ""}) EXPECT_FALSE(Add_Patch_Entry(bad, p)) << bad;
    EXPECT_EQ(p.size(), 2u);
}
