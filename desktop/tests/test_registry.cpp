// The program registry loader: entries, groups, masks, categories, limits,
// the alias list, hooks, and the messages of broken definition files.
#include "child_run.h"
#include "desk_test_util.h"

#include "qvemenu.h"

#include <cstring>
#include <vector>

namespace {

// Tests the loader by writing definition files into program folders, calling Load_Program_Registry
// and inspecting the global Program_Class_Table. Indices 0 to 2 are built in, so file entries
// start at 3, in byte order of their folders. The hook tests record calls in the vectors here,
// which the fixture empties before each test. Definitions that end the process or print messages
// are loaded in a child, whose exit code and exact output are compared.
std::vector<std::pair<int, std::string>> drawer_calls;
std::vector<int> auftakt_calls;
std::vector<std::string> help_calls;

class Registry : public Installation {
  protected:
    void SetUp() override {
        Installation::SetUp();
        // The vectors are globals, so calls recorded by an earlier test would otherwise count in
        // the next one.
        drawer_calls.clear();
        auftakt_calls.clear();
        help_calls.clear();
    }
};

TEST_F(Registry, BuiltInEntriesComeFirstAndFilesFollowFromEntryThree) {
    def("PROG", "APP0101.DEF", simple_def(""));
    // A load that runs to its end removes this variable. Other tests use the same marker to show
    // that the load stopped early.
    QVESetEnv("TROVOBJ", "x", 1);
    Load_Program_Registry();
    ASSERT_EQ(4, Program_Class_Count);
    const PROGRAM_CLASS& e0 = Program_Class_Table[0];
    EXPECT_EQ(0, e0.class_no);
    EXPECT_STREQ("keine Zuordnung", e0.class_name);
    EXPECT_STREQ("#NOCLASS.MSK", e0.mask_file);
    EXPECT_STREQ("-?-", e0.default_name);
    EXPECT_STREQ("QVE-intern", e0.program_name);
    ASSERT_EQ(2, e0.category_count);
    EXPECT_STREQ("Drucklisten   ", e0.categories[0].long_name);
    EXPECT_STREQ("*.kvl", e0.categories[0].patterns->text);
    EXPECT_EQ(cp850("Grafiken/Pläne"), e0.categories[1].long_name);
    EXPECT_STREQ("*.upf", e0.categories[1].patterns->text);
    // Both names are 14 characters: "Drucklisten" is 11 plus three blanks, and "Grafiken/Pläne" is
    // 14 because ä is a single byte in CP850.
    EXPECT_EQ(14, e0.longest_long_name);

    const PROGRAM_CLASS& link = Program_Class_Table[1];
    const PROGRAM_CLASS& notes = Program_Class_Table[2];
    EXPECT_EQ(1, link.class_no);
    EXPECT_STREQ("externes Verzeichnis", link.class_name);
    EXPECT_STREQ("#LINK.MSK", link.mask_file);
    EXPECT_EQ(2, notes.class_no);
    EXPECT_STREQ("Notizen", notes.class_name);
    EXPECT_STREQ("#NOTES.MSK", notes.mask_file);
    for (const PROGRAM_CLASS* p : {&link, &notes}) {
        EXPECT_EQ(0xFFFF, p->os_mask);
        EXPECT_EQ(0, p->category_count);
        EXPECT_STREQ("QVE-intern", p->program_name);
    }

    const PROGRAM_CLASS& e = Program_Class_Table[3];
    EXPECT_EQ(101, e.class_no);
    EXPECT_STREQ("PROG", e.folder);
    EXPECT_STREQ("PROG", e.program_name);
    EXPECT_STREQ("", e.version);
    EXPECT_EQ(nullptr, QVEGetEnv("TROVOBJ"));
    // The lookup returns a pointer into the table itself, not a copy.
    EXPECT_EQ(&Program_Class_Table[3], Find_Program_Class(101));
    EXPECT_EQ(nullptr, Find_Program_Class(555));
}

TEST_F(Registry, WithoutProgramFoldersOnlyTheBuiltInEntriesStand)
{
    write_file(data_ + "/ALIAS1.LST", "101 102\n");
    QVESetEnv("TROVOBJ", "x", 1);
    // The first pass has no EXEC at all; the second has an EXEC folder whose only definition lies
    // loose in it, outside a program folder.
    for (const char* exec : {"", "leer"}) {
        SCOPED_TRACE(exec);
        if (*exec) {
            QVESetEnv("EXEC", exec_.c_str(), 1);
            write_file(exec_ + "/APP0101.DEF", cp850(simple_def(""))); // not in a program folder
        } else
            QVESetEnv("EXEC", nullptr, 1);
        Load_Program_Registry();
        EXPECT_EQ(3, Program_Class_Count);
        // With nothing to scan, the load ends before the alias list is read and before TROVOBJ is
        // removed, although ALIAS1.LST exists.
        EXPECT_EQ(0, Alias_List.count);
        EXPECT_NE(nullptr, QVEGetEnv("TROVOBJ"));
    }
}

TEST_F(Registry, GroupsOsMasksAndNamesFollowTheirSections) {
    // Folders come in byte order: A1, A2, B, C, D.
    def("A1", "APP0102.DEF",
        simple_def("#GROUP\n3 «Stahl» 7\n«Beschreibung»\n#NAMEXYZ\n«Stütze»\n"));
    // Group 3 already belongs to class 102, so this class gets -3. The #OSTEST value is
    // hexadecimal: 1f becomes 0x1F.
    def("A1", "APP0103.DEF", simple_def("#GROUP\n3 «Stahl» 8\n«B»\n#OSTEST\n1f\n"));
    // Group numbers 0 and 10 are both refused, which leaves the group at 0. Of the two #EGROUP
    // sections the last one counts, giving display group 5.
    def("A2", "APP0104.DEF",
        simple_def("#GROUP\n0 «Null» 1\n«B»\n#GROUP\n10 «Zehn» 1\n«B»\n#EGROUP\n4\n#EGROUP\n5\n"));
    // Only the number decides whether a group is taken: a different name and second number still
    // give -3.
    def("B", "APP0105.DEF", simple_def("#GROUP\n3 «Holz» 9\n«B»\n"));
    // The last valid occurrence gives the group, but the one it overrides
    // has used its number too.
    def("C", "APP0106.DEF", simple_def("#GROUP\n6 «Sechs» 1\n«B»\n#GROUP\n5 «Fünf» 2\n«B»\n"));
    // Class 106 ends in group 5, yet its overridden section has used up 6, so this class becomes
    // -6.
    def("D", "APP0107.DEF", simple_def("#GROUP\n6 «Sechs» 1\n«B»\n"));
    Load_Program_Registry();
    ASSERT_EQ(9, Program_Class_Count);
    struct {
        int class_no, group, os_mask, display_group;
        const char* program;
    } want[] = {{102, 3, 6, 0, "Stütze"},
                {103, -3, 0x1F, 0, "A1"},
                {104, 0, 6, 5, "A2"},
                {105, -3, 6, 0, "B"},
                {106, 5, 6, 0, "C"},
                {107, -6, 6, 0, "D"}};
    // The rows of the table above stand in load order, so row i is compared with entry 3 + i.
    // Without a #NAME section the program name is the folder's name; #NAMEXYZ is accepted as such
    // a section.
    for (int i = 0; i < 6; ++i) {
        const PROGRAM_CLASS& e = Program_Class_Table[3 + i];
        SCOPED_TRACE(e.class_no);
        EXPECT_EQ(want[i].class_no, e.class_no);
        EXPECT_EQ(want[i].group, e.group);
        EXPECT_EQ(want[i].os_mask, e.os_mask);
        EXPECT_EQ(want[i].display_group, e.display_group);
        EXPECT_EQ(cp850(want[i].program), e.program_name);
    }
    EXPECT_STREQ("Stahl", Program_Class_Table[3].group_name);
    EXPECT_EQ(7, Program_Class_Table[3].group_number2);
    EXPECT_STREQ("Beschreibung", Program_Class_Table[3].group_description);
}

TEST_F(Registry, CategoriesPatternsLayersAndCutTexts) {
    // A layer is a colour followed by 256 hexadecimal words; here the colour is 5, the first word
    // 0x8001 and the others 0.
    std::string layer = "5";
    for (int i = 0; i < 256; ++i)
        layer += i == 0 ? " 8001" : " 0";
    write_file(exec_ + "/P/DATA/X.MSK", "0\n");
    // The second layer ends early and is dropped.
    write_file(exec_ + "/P/DATA/X.SUP", layer + "\n7 ffff ffff\n");
    std::string long_name(40, 'L');
    def("P", "APP0101.DEF",
        "#SERVICE\n«" + std::string(40, 'K') +
            "»\n«X.MSK»\n«X.SUP»\n«Neu»\n3\n"
            "DEF «Eingabe» { *.EIN }\nERG «" +
            long_name + "» {\n*.E1 *.E2\n}\nLST «Listen» { *.kvl }\n-\n");
    Load_Program_Registry();
    const PROGRAM_CLASS& e = Program_Class_Table[3];
    EXPECT_EQ(std::string(32, 'K'), e.class_name);
    ASSERT_EQ(3, e.category_count);
    std::vector<std::string> def_patterns;
    for (CATEGORY_PATTERN* p = e.categories[0].patterns; p; p = p->next)
        def_patterns.push_back(p->text);
    // The DEF category gets .BEM and *.BMP ahead of the pattern from its file, so one written
    // pattern gives a count of 3. ERG keeps just its own two.
    EXPECT_EQ((std::vector<std::string>{".BEM", "*.BMP", "*.EIN"}), def_patterns);
    EXPECT_EQ(3, e.categories[0].pattern_count);
    EXPECT_EQ(2, e.categories[1].pattern_count);
    EXPECT_EQ(std::string(33, 'L'), e.categories[1].long_name);
    // The longest name is measured after cutting: 33, not the 40 characters in the file.
    EXPECT_EQ(33, e.longest_long_name);
    ASSERT_NE(nullptr, e.layers);
    EXPECT_EQ(5, e.layers->colour);
    EXPECT_EQ(0x8001, e.layers->words[0]);
    // The second layer has two of its 256 words, so the list ends after the first.
    EXPECT_EQ(nullptr, e.layers->next);
    EXPECT_EQ(nullptr, e.service_menu);
    std::string data_path = Program_Data_Path(&e);
    // This program has a DATA folder of its own, which becomes its data path. The built-in entry
    // and a null entry fall back to the common data folder.
    EXPECT_NE(std::string::npos, data_path.find("P\\DATA"));
    EXPECT_EQ(data_, Program_Data_Path(&Program_Class_Table[0]));
    EXPECT_EQ(data_, Program_Data_Path(nullptr));
}

TEST_F(Registry, TheTableHoldsTwoHundredEntriesAndThenStops) {
    // The files carry class numbers 101 to 298. With three built-in entries there is room for 197
    // of them, so the last one kept is 297, at index 199, and 298 is left out.
    for (int i = 1; i <= 198; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "APP%04d.DEF", i + 100);
        def("P", name, simple_def(""));
    }
    write_file(data_ + "/ALIAS1.LST", "101 102\n");
    QVESetEnv("TROVOBJ", "x", 1);
    Load_Program_Registry();
    EXPECT_EQ(200, Program_Class_Count);
    EXPECT_EQ(297, Program_Class_Table[199].class_no);
    // Running into the limit also ends the load before its closing steps: the alias list stays
    // unread and TROVOBJ stays set.
    EXPECT_EQ(0, Alias_List.count);
    EXPECT_NE(nullptr, QVEGetEnv("TROVOBJ"));
}

TEST_F(Registry, AliasesMapToTheFirstInstalledMemberInTableOrder) {
    def("A", "APP0102.DEF", simple_def(""));
    def("B", "app0101.def", simple_def(""));
    // Reading stops at the first word that is not a number, so the list holds 100, 101 and 102,
    // and 104 is never seen.
    write_file(data_ + "/ALIAS1.LST", "100 101 102 x 104\n");
    Load_Program_Registry();
    ASSERT_EQ(5, Program_Class_Count);
    EXPECT_EQ(101, Program_Class_Table[4].class_no); // a lower-case name is found too
    EXPECT_EQ(3, Alias_List.count);
    // Class 101 is installed itself, but 102 comes from folder A and stands earlier in the table,
    // so the whole alias list maps to 102. The order within the list does not matter.
    EXPECT_EQ(102, Map_Program_Class(101));
    EXPECT_EQ(102, Map_Program_Class(100));
    // 103 is not in the list, and 104 stands behind the x; both therefore give -1.
    EXPECT_EQ(-1, Map_Program_Class(103));
    EXPECT_EQ(-1, Map_Program_Class(104));
}

TEST_F(Registry, HooksSeeTheEntryAndTheFileAtTheDrawerSection) {
    def("A", "APP0902.DEF", simple_def("", "Auftakt", "#DRAWER\n1 120 80 WERK «Werkzeug»\n"));
    def("B", "APP0101.DEF", simple_def(""));
    // Static, because the hook and the table entry keep its address after this function has
    // returned.
    static QVE_MENUE document_menu{};
    Program_Registry_Hooks.document_menu = &document_menu;
    Program_Registry_Hooks.auftakt_class = [](int entry) { auftakt_calls.push_back(entry); };
    // The hook gets the open file positioned in the drawer section, reads the tool line itself and
    // notes the entry index with the values. The first number is read only to get past it.
    Program_Registry_Hooks.drawer_tool = [](FILE* f, int entry) {
        int a = 0, x = 0, y = 0;
        char name[20] = "";
        if (std::fscanf(f, "%d %d %d %19s", &a, &x, &y, name) == 4)
            drawer_calls.emplace_back(entry,
                                      std::to_string(x) + "," + std::to_string(y) + "," + name);
        else
            drawer_calls.emplace_back(entry, std::feof(f) || std::fgetc(f) == EOF ? "EOF" : "?");
    };
    Load_Program_Registry();
    // The hook runs for each file, even for one without a #DRAWER section; that one hands over a
    // stream at its end, recorded as "EOF" for entry 4.
    EXPECT_EQ((std::vector<std::pair<int, std::string>>{{3, "120,80,WERK"}, {4, "EOF"}}),
              drawer_calls);
    EXPECT_EQ(std::vector<int>{3}, auftakt_calls);
    // Entry 3 is class 902, the one reported to auftakt_class. Its menu is the borrowed static
    // object, which a reload must not free like a menu read from a file.
    EXPECT_EQ(&document_menu, Program_Class_Table[3].service_menu);
    // A reload leaves the desktop's menu alone.
    Load_Program_Registry();
    EXPECT_EQ(5, Program_Class_Count);
}

TEST_F(Registry, HelpFilesOfMatchingFoldersOnTheFirstLoadOnly) {
    // The threadsafe style runs the test binary anew for the statement, so no earlier test has
    // used up the first load of the process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Folder A has a numbered definition, B none, and C a file that matches APP*.DEF without a
    // number. A and C report a help file, but only A adds a class, hence the count of 4.
    def("A", "APP0101.DEF", simple_def(""));
    def("B", "README.TXT", "nichts\n");
    def("C", "APPX.DEF", "keine Nummer\n");
    // Recorded calls stay in the child's memory, so the result comes back as the exit code: 0 when
    // the first load reported both paths and the second added none, 3 otherwise.
    EXPECT_EXIT(
        {
            Program_Registry_Hooks.help_file = [](const char* p) { help_calls.emplace_back(p); };
            Load_Program_Registry();
            bool first = help_calls.size() == 2 && help_calls[0] == exec_ + "\\A\\HELPFILE" &&
                         help_calls[1] == exec_ + "\\C\\HELPFILE";
            Load_Program_Registry();
            std::exit(first && help_calls.size() == 2 && Program_Class_Count == 4 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

struct Broken {
    const char* what;
    // The complete text of the definition file; out is the exact output expected from loading it.
    std::string def;
    const char* out;
};

TEST_F(Registry, BrokenFilesStopWithTheirMessage) {
    // A valid beginning up to the default name. Cases that append to it fail in the categories or
    // the menu; earlier failures need a shorter text of their own.
    const std::string head = "#SERVICE\n«K»\n«X.MSK»\n«*»\n«Neu»\n";
    const Broken cases[] = {
        {"class 0", "", "Error APP0000.DEF: Class-Id <=0\n"},
        {"no service", "#NAME\n«P»\n",
         "Error in APP0101.DEF: invalid Class-Name\nor no #SERVICE-Description\n"},
        {"empty class name", "#SERVICE\n«»\n",
         "Error in APP0101.DEF: invalid Class-Name\nor no #SERVICE-Description\n"},
        {"no mask", "#SERVICE\n«K»\n", "Error in APP0101.DEF: invalid Maskfile-Name\n"},
        {"no layer name", "#SERVICE\n«K»\n«X.MSK»\n",
         "Error in APP0101.DEF: invalid SupMaskfile-Name\n"},
        {"no default name", "#SERVICE\n«K»\n«X.MSK»\n«*»\n",
         "Error in APP0101.DEF: invalid Default-Name\n"},
        {"no count", head + "x\n", "Error in APP0101.DEF: invalid Number of Categories\n"},
        {"short name", head + "1 DATA «D» { *.D }\n",
         "Error in APP???.DEF: Shortname of Category too long\n"},
        {"long name", head + "1 DAT { *.D }\n",
         "Error in APP???.DEF: invalid Longname of Category\n"},
        {"no brace", head + "1 DAT «D» *.D }\n",
         "Error in APP???.DEF: Missing '{' in Category-Description\n"},
        {"long pattern", head + "1 DAT «D» { ABCDEFGHIJ.XYZ }\n",
         "Error in APP???.DEF: WildCard too long\n"},
        {"empty braces", head + "1 DAT «D» {}\n",
         "Error in APP???.DEF: Missing WildCards in Category-Discription\n"},
        {"braces apart", head + "1 DAT «D» { }\n",
         "Error in APP???.DEF: Missing WildCards in Category-Discription\n"},
        {"menu count", head + "0 { x", "Formatfehler in ?.DEF: Anzahl der Menuepunkte fehlt\n"},
        {"menu zero", head + "0 { 0 }", "Formatfehler in ?.DEF: Anzahl der Menuepunkte <= 0\n"},
        {"too many items", head + "0 { 1 # X «A» «H» «p» «1» - # X «B» «H» «p» «1» - }",
         "Error in ?.DEF: falsche Anzahl der Menuepunkte\n"},
        {"no text", head + "0 { 1 # X «» «H» «p» «1» - }", "Error in ?.DEF: invalid Menuetext\n"},
        {"empty help key", head + "0 { 1 # X «A» «» «p» «1» - }",
         "Error in ?.DEF: invalid HelpText-Id\n"},
        {"empty program", head + "0 { 1 # X «A» «H» «» «1» - }",
         "Error in ?.DEF: invalid ExeFile-Name\n"},
    };
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case's file has to go first: APP0000.DEF, for instance, would stop every
        // later load with its own message.
        std::filesystem::remove_all(exec_);
        // The case named "class 0" is about the file name, not the text, so renaming it would
        // change what is tested.
        def("P", std::string(c.what) == "class 0" ? "APP0000.DEF" : "APP0101.DEF", c.def);
        ChildResult r = run_in_child(dir_ / "out.txt", [] { Load_Program_Registry(); });
        // Each of these errors ends the process with code 1 after its message, which is why every
        // case needs its own child.
        EXPECT_EQ(1, r.code);
        EXPECT_EQ(c.out, r.out);
    }
}

TEST_F(Registry, TheTextPoolOverflowsWithItsMessageBeforeItIsOverrun) {
    // 100 items of 98 + 1 and 2 + 1 bytes per item: 10,200 bytes a class.
    std::string menu = "{ 100";
    for (int i = 0; i < 100; ++i)
        menu += " # X «" + std::string(98, 'T') + "» «HK» «p» «1» -";
    menu += " }";
    // Three such classes need 30,600 bytes in the shared pool, more than it holds; the pool is not
    // emptied between classes.
    for (int i = 1; i <= 3; ++i)
        def("P", "APP010" + std::to_string(i) + ".DEF",
            "#SERVICE\n«K»\n«X.MSK»\n«*»\n«Neu»\n0\n" + menu);
    ChildResult r = run_in_child(dir_ / "out.txt", [] {
        Load_Program_Registry();
        std::printf("loaded %d\n", Program_Class_Count);
    });
    EXPECT_EQ(1, r.code);
    // The "loaded" line is absent, so the process ended inside the load.
    EXPECT_EQ("Character-Buffer-Overflow in ?.DEF\n", r.out);
}

TEST_F(Registry, MissingMaskAndLayerFilesOnlyWarn) {
    // Naming Y.SUP makes the loader look for a layer file; the "*" used in other definitions
    // stands for none and gives no message.
    def("P", "APP0101.DEF", "#SERVICE\n«K»\n«Y.MSK»\n«Y.SUP»\n«Neu»\n0\n-\n");
    ChildResult r = run_in_child(dir_ / "out.txt", [] {
        Load_Program_Registry();
        std::printf("loaded %d, layers %s\n", Program_Class_Count,
                    Program_Class_Table[3].layers ? "yes" : "no");
    });
    EXPECT_EQ(0, r.code);
    // Both messages are warnings: the class is still entered as the fourth entry, only without
    // layers, and the process ends normally.
    EXPECT_EQ("Error in APP0101.DEF: Maskfile doesn't exist\nError in APP0101.DEF: Can't open "
              "SupMaskfile\n"
              "loaded 4, layers no\n",
              r.out);
}

} // namespace
