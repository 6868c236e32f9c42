// The scan of the verification types: which programs qualify, the ICONS.DEF
// grammar, overlays, replacements, lookups and display paths.
#include "plat/text.h"
#include "details_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace details_test;

namespace typescan_test {

// The tests write small installations below EXEC, scan them and look at the resulting global tree
// and tables. EXEC starts out without any program, so each test sees just the folders it makes,
// and TearDown frees the tree so that nothing is carried into the next test.
class TypeScan : public ::testing::Test {
protected:
    TempDir dir{"details-types"};
    // Declared after dir, which it is built from, and before exec_env, which needs it.
    std::string exec = dir / "EXEC";
    EnvGuard exec_env{"EXEC", exec.c_str()};
    EnvGuard obj_env{"TROVOBJ", (dir / "none.obj").c_str()};

    void TearDown() override { Free_Verification_Types(); }

    // A program folder with its definition and type tree.
    std::string program(const char* name, const std::string& appdef, const char* app_file, const std::string& icons) {
        const std::string d = exec + "/" + name;
        put_file(d + "/" + app_file, appdef);
        // Empty text means that no ICONS.DEF is written, which gives a program without a type tree
        // rather than one with an empty file.
        if (!icons.empty()) put_file(d + "/ICONS.DEF", icons);
        return d;
    }
};

// Walks the tree in the order of Next_Type_Node. Group nodes carry type number 0 and are left out,
// so a group with two types counts as 2.
int count_types() {
    int n = 0;
    for (VERIFICATION_TYPE_NODE* t = Next_Type_Node(nullptr); t; t = Next_Type_Node(t))
        if (t->type_number > 0) ++n;
    return n;
}

// APP12.DEF has 9 characters instead of 11 and fails by its name, GROUP2 fails by the 2 after
// #GROUP. NOICONS qualifies with its definition alone: it takes a place in the program table
// although the tree stays empty, so a result of 1 does not promise any type.
TEST_F(TypeScan, QualifyingDefinitionsAndMissingTypeTree) {
    // Only APP + four digits + .DEF with "#GROUP" followed by 1 qualify.
    program("SHORT", app_def(20), "APP12.DEF", "1 \xAE" "A\xAF \xAE" "A\xAF");
    program("GROUP2", "#GROUP\n2 \xAE" "x\xAF 21\n", "APP0013.DEF", "1 \xAE" "A\xAF \xAE" "A\xAF");
    program("NOICONS", app_def(22, "Ohne Typen"), "APP0014.DEF", "");
    ASSERT_EQ(Scan_Verification_Types(), 1);
    EXPECT_STREQ(Program_Directories[0].name, "NOICONS");
    // The title comes from #NAME and is turned to upper case by the scan; without #NAME it would
    // be the folder name.
    EXPECT_STREQ(Program_Directories[0].title, "OHNE TYPEN");
    EXPECT_EQ(Program_Directories[0].program_group, 22);
    EXPECT_EQ(Verification_Types, nullptr);
}

// One failed entry costs the whole list. In the third case "x" is no number, so the innermost list
// fails, then H, then G, and the good entry after the last "+" is never read. In the last case ";"
// merely ends the list, and the type already read is kept.
TEST_F(TypeScan, MalformedListsYieldNothing) {
    struct Case {
        const char* icons;
        int types;
    } cases[] = {
        {"0 \xAEG\xAF \xAEG\xAF { 1 \xAE" "A\xAF \xAE" "A\xAF + 2 \xAE" "B\xAF \xAE" "B\xAF }", 2},
        // a "+" with no entry after it empties the child list, so the parent too
        {"0 \xAEG\xAF \xAEG\xAF { 1 \xAE" "A\xAF \xAE" "A\xAF + }", 0},
        {"0 \xAEG\xAF \xAEG\xAF { 0 \xAEH\xAF \xAEH\xAF { x } } + 1 \xAE" "A\xAF \xAE" "A\xAF", 0},
        {"0 \xAEG\xAF \xAEG\xAF { }", 0},
        // any other character after an entry ends the list
        {"1 \xAE" "A\xAF \xAE" "A\xAF ; 2 \xAE" "B\xAF \xAE" "B\xAF", 1},
    };
    for (const Case& c : cases) {
        // The same folder is used for each case; its ICONS.DEF is written anew, while the files of
        // types 1 and 2 stay the same.
        const std::string d = program("P", app_def(20), "APP0089.DEF", c.icons);
        put_type(d, 1);
        put_type(d, 2);
        Scan_Verification_Types();
        EXPECT_EQ(count_types(), c.types) << c.icons;
        Free_Verification_Types();
    }
}

TEST_F(TypeScan, NodesFlagsIconsAndPrograms) {
    // Byte 0xB3 parts title from subtitle. The flags "(xRz)" show that R counts anywhere between
    // the parentheses and that other letters are passed over.
    const std::string d = program("BASE", app_def(20, "Basis"), "APP0089.DEF",
                                  "0 \xAEG\xAF \xAEGruppe-\xB3titel\xAF {\n"
                                  "  1 \xAEONE\xAF \xAE" "Eins\xB3Unter\xAF (xRz) +\n"
                                  "  2 \xAETWO\xAF \xAEZwei\xAF +\n"
                                  "  3 \xAETHREE\xAF \xAE" "Drei\xAF\n}\n");
    put_type(d, 1);
    // Only key ONE has a picture, so type 1 keeps ONE.bmp and type 2 falls back to DETAILS.BMP.
    put_file(d + "/data/ONE.bmp", "BM");
    // The first line after #EXECUTE is the program, the second the input template; the blanks
    // around them are stripped. No file called missing exists, yet the path is kept in the node
    // and only a console line tells of it.
    put_file(d + "/data/2.def", "#EXECUTE\n  missing  \n  tmpl.inp\n");
    // type 3 has no .def at all
    ASSERT_EQ(Scan_Verification_Types(), 1);
    VERIFICATION_TYPE_NODE* g = Verification_Types;
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->type_number, 0);
    EXPECT_STREQ(Type_Display_Path(g), "Gruppetitel");
    VERIFICATION_TYPE_NODE* one = Find_Verification_Type(20, 1);
    ASSERT_NE(one, nullptr);
    EXPECT_STREQ(Type_Display_Path(one), "Eins Unter");
    EXPECT_EQ(one->refresh, 1);
    EXPECT_STREQ(one->icon, "ONE.bmp");
    EXPECT_EQ(one->application_number, 89);
    EXPECT_EQ(one->parent, g);
    EXPECT_EQ(std::string(one->program), exec + "\\BASE\\calc");
    VERIFICATION_TYPE_NODE* two = Find_Verification_Type(20, 2);
    ASSERT_NE(two, nullptr);
    EXPECT_STREQ(two->icon, "DETAILS.BMP");
    EXPECT_EQ(std::string(two->program), exec + "\\BASE\\missing");
    EXPECT_EQ(std::string(two->input_template), exec + "\\BASE\\tmpl.inp");
    ASSERT_NE(Find_Verification_Type(20, 3), nullptr);
    // Without a .def file the type stays in the tree, with an empty program.
    EXPECT_STREQ(Find_Verification_Type(20, 3)->program, "");
    EXPECT_EQ(Find_Verification_Type(20, 4), nullptr);
    EXPECT_EQ(Find_Verification_Type(21, 1), nullptr);

    char lines[4][260];
    ASSERT_EQ(Type_Text_Lines(one, lines, 4), 2);
    EXPECT_STREQ(lines[1], "Zeile zwei");
}

TEST_F(TypeScan, OverlayJoinsReplacesAndFamilyLookup) {
    // The base has SUB with type 1, then types 2 and 5; the overlay has SUB with type 3, then
    // types 2 and 6. Joined they give SUB with 1 and 3, type 2 with the overlay's data, and 6 at
    // the end; type 5 then leaves because (20,6) replaces it.
    const std::string base = program("A_BASE", app_def(20), "APP0089.DEF",
                                     "0 \xAEG\xAF \xAEG\xAF { 0 \xAESUB\xAF \xAESub\xAF { 1 \xAEONE\xAF \xAE" "Eins\xAF } +"
                                     " 2 \xAETWO\xAF \xAEZwei\xAF + 5 \xAE" "OLD\xAF \xAE" "Alt\xAF }");
    const std::string over = program("B_OVER", app_def(20, nullptr, 1), "APP0096.DEF",
                                     "0 \xAEG\xAF \xAEG\xAF { 0 \xAESUB\xAF \xAESub\xAF { 3 \xAETHREE\xAF \xAE" "Drei\xAF } +"
                                     " 2 \xAETWO2\xAF \xAEZwei neu\xAF + 6 \xAENEW\xAF \xAENeu\xAF }\n"
                                     "#REPLACE 2\n(20,5) (20,6)\n(20,9) (20,1)\n");
    const std::string other = program("C_OTHER", app_def(30), "APP0120.DEF",
                                      "0 \xAEH\xAF \xAEH\xAF { 1 \xAE" "X\xAF \xAEX\xAF + 8 \xAEY\xAF \xAEY\xAF }");
    for (int n : {1, 2, 5}) put_type(base, n);
    for (int n : {2, 3, 6}) put_type(over, n);
    put_type(other, 1);
    put_type(other, 8);
    // All three folders count here, the overlay too, although its top node disappears from the
    // tree.
    ASSERT_EQ(Scan_Verification_Types(), 3);

    // One top-level node per program group: the overlay went into its base.
    int tops = 0;
    for (VERIFICATION_TYPE_NODE* t = Verification_Types; t; t = t->next) ++tops;
    EXPECT_EQ(tops, 2);
    VERIFICATION_TYPE_NODE* two = Find_Verification_Type(20, 2);
    ASSERT_NE(two, nullptr);
    EXPECT_STREQ(two->title, "Zwei neu");
    EXPECT_EQ(two->application_number, 96);
    EXPECT_STREQ(two->program_name, "B_OVER");
    VERIFICATION_TYPE_NODE* three = Find_Verification_Type(20, 3);
    ASSERT_NE(three, nullptr);
    EXPECT_STREQ(three->parent->key, "SUB");
    EXPECT_EQ(three->prev, Find_Verification_Type(20, 1)); // appended at the end of its group
    // 5 is replaced by 6: the old node is gone, its pair finds the new type.
    VERIFICATION_TYPE_NODE* six = Find_Verification_Type(20, 6);
    ASSERT_NE(six, nullptr);
    EXPECT_EQ(Find_Verification_Type(20, 5), six);
    for (VERIFICATION_TYPE_NODE* t = Next_Type_Node(nullptr); t; t = Next_Type_Node(t))
        EXPECT_STRNE(t->key, "OLD");
    // A replacement whose new pair exists keeps a pair without type harmless.
    EXPECT_EQ(Find_Verification_Type(20, 9), Find_Verification_Type(20, 1));
    // A type number of another program never answers for this group.
    EXPECT_EQ(Find_Verification_Type(20, 8), nullptr);
    // Type 8 does exist, but in group 30. The search for (20,8) walks on into that program's nodes
    // and passes it over because the group differs.
    ASSERT_NE(Find_Verification_Type(30, 8), nullptr);
    EXPECT_EQ(Find_Verification_Type(30, 1)->program_group, 30);

    // 96 and 97 find the types of 89 and the other way round.
    VERIFICATION_TYPE_NODE* one = Find_Verification_Type(20, 1);
    EXPECT_EQ(one->application_number, 89);
    // Type 1 carries 89 and type 6 carries 96, yet each is found through another number of the
    // same family. Application 120 belongs to no family and answers just for itself; 121 is not
    // installed.
    EXPECT_EQ(Find_Type_By_Application(96, 1), one);
    EXPECT_EQ(Find_Type_By_Application(97, 1), one);
    EXPECT_EQ(Find_Type_By_Application(89, 6), six);
    EXPECT_EQ(Find_Type_By_Application(120, 1), Find_Verification_Type(30, 1));
    EXPECT_EQ(Find_Type_By_Application(121, 1), nullptr);
}

TEST_F(TypeScan, TablesBeyondTheirLimitsKeepTheFirstEntries) {
    // 22 application definitions in one folder, 51 replacements in its tree.
    std::string icons = "0 \xAEG\xAF \xAEG\xAF { 1 \xAE" "A\xAF \xAE" "A\xAF }\n#REPLACE 51\n";
    // The old types run from 100 to 150, each replaced by type 1. The table holds 50 entries, so
    // 149 is the last that still leads to type 1 and 150 finds nothing.
    for (int i = 0; i < 51; ++i) icons += "(20," + std::to_string(100 + i) + ") (20,1)\n";
    const std::string d = program("MANY", app_def(20), "APP0100.DEF", icons);
    // With APP0100.DEF this makes 22 definitions, 100 to 121. The files are taken in sorted order,
    // so the 20 places hold 100 to 119.
    for (int n = 101; n < 122; ++n) put_file(d + "/APP0" + std::to_string(n) + ".DEF", app_def(20));
    put_type(d, 1);
    // 51 qualifying folders.
    for (int i = 0; i < 50; ++i) program(("P" + std::to_string(100 + i)).c_str(), app_def(30 + i), "APP0001.DEF", "");
    testing::internal::CaptureStdout();
    EXPECT_EQ(Scan_Verification_Types(), DETAILS_MAX_PROGRAMS);
    const std::string out = testing::internal::GetCapturedStdout();
    // MANY sorts before P100 to P149, so it takes the first place and P149 is the one left out.
    EXPECT_STREQ(Program_Directories[0].name, "MANY");
    EXPECT_EQ(Program_Directories[0].application_count, DETAILS_MAX_APPLICATIONS);
    EXPECT_EQ(Program_Directories[0].applications[DETAILS_MAX_APPLICATIONS - 1], 119);
    EXPECT_EQ(Type_Replacement_Count, DETAILS_MAX_REPLACEMENTS);
    EXPECT_EQ(Find_Verification_Type(20, 149), Find_Verification_Type(20, 1));
    EXPECT_EQ(Find_Verification_Type(20, 150), nullptr);
    // one console line per table
    EXPECT_EQ(out, "MANY: more than 20 application numbers: the rest is ignored\n"
                   "more than 50 verification programs: the rest is ignored\n"
                   "more than 50 replacements: the rest is ignored\n");
}

TEST(TypeDisplayPath, HyphenAndBlankJoins) {
    // The hyphen is dropped only where a subtitle follows it; "Knagge-" without one keeps it.
    // Without a hyphen a blank joins the two parts.
    struct Case {
        const char* title;
        const char* subtitle;
        const char* path;
    } cases[] = {
        {"Stirnplatten-", "anschluss", "Stirnplattenanschluss"},
        {"Stirnplatte", "b\x81ndig", "Stirnplatte b\x81ndig"},
        {"Knagge-", "", "Knagge-"},
        {"Fu\xE1platte", "", "Fu\xE1platte"},
    };
    for (const Case& c : cases) {
        VERIFICATION_TYPE_NODE n{};
        std::strcpy(n.title, c.title);
        std::strcpy(n.subtitle, c.subtitle);
        EXPECT_STREQ(Type_Display_Path(&n), c.path);
    }
}

// The tool on the demo installation, compared with the reviewed text; the
// installation's folder is written as %EXEC%.
TEST(DetailsInfo, TypesOfTheDemoInstallation) {
    TempDir dir{"details-info"};
    // The demo's programs with the icons the build draws for them.
    const std::string exec = dir / "EXEC";
    namespace fs = std::filesystem;
    // Overwriting is needed because the second round of copies goes into program folders that the
    // first may already have made.
    const auto how = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
    fs::copy(TROV_DEMO_EXEC_DIR, exec, how);
    for (const char* program : {"VSTAHL", "VSTAHLX", "VHOLZ"})
        fs::copy(std::string(TROV_GEN_EXEC_DIR) + "/" + program, exec + "/" + program, how);
    ToolRun r = run_details_tool(dir.path(), "detailsinfo", {"types", exec});
    EXPECT_EQ(r.status, 0);
    // The temporary folder differs from run to run, so its path is replaced before the comparison.
    const std::string got = replace_all(r.out, exec, "%EXEC%");
    const std::string golden = std::string(TROV_DETAILS_FIXTURES) + "/types_demo.txt";
    // With TROVWRITEGOLDEN set, the stored text is rewritten before it is read below, so such a
    // run compares the output with itself and checks nothing.
    if (std::getenv("TROVWRITEGOLDEN")) trov_write_file(golden, got);
    EXPECT_EQ(got, trov_read_file(golden));
}

// On a terminal the same listing arrives as UTF-8 (the types' titles hold
// umlauts); `script` gives the tool a terminal of its own.
TEST(DetailsInfo, ATerminalGetsUtf8) {
    // Tries script once with a harmless command and skips the test where it is missing or cannot
    // be run.
    if (std::system("script -qec true /dev/null >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1)";
    TempDir dir{"details-info"};
    const std::string exec = dir / "EXEC";
    namespace fs = std::filesystem;
    const auto how = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
    fs::copy(TROV_DEMO_EXEC_DIR, exec, how);
    for (const char* program : {"VSTAHL", "VSTAHLX", "VHOLZ"})
        fs::copy(std::string(TROV_GEN_EXEC_DIR) + "/" + program, exec + "/" + program, how);
    const std::string inner = "'" + std::string(TROV_BIN_DIR) + "/detailsinfo' types '" + exec + "' 2>/dev/null";
    // Runs a shell command in the test folder and returns its standard output. If popen fails the
    // result is empty, which the search for "Anschl\x81sse" below turns into a failure instead of
    // a match of two empty texts.
    auto run = [&](const std::string& cmd) {
        std::string out;
        FILE* p = popen(("cd '" + dir.path() + "' && " + cmd).c_str(), "r");
        if (!p) return out;
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        pclose(p);
        return out;
    };
    const std::string piped = run(inner);
    // A terminal turns each line feed into carriage return and line feed; this undoes it so that
    // only the character encoding differs from the piped text.
    const std::string shown = replace_all(run("script -qec \"" + inner + "\" /dev/null"), "\r\n", "\n");
    // The listing holds umlauts: code page 850 through a pipe, UTF-8 on the
    // terminal, otherwise the same.
    ASSERT_NE(piped.find("Anschl\x81sse"), std::string::npos);
    EXPECT_TRUE(plat_is_utf8(shown));
    EXPECT_EQ(shown, plat_cp850_to_utf8(piped));
}

TEST(DetailsInfo, MissingExecAndNoPrograms) {
    TempDir dir{"details-info"};
    // With EXEC unset and no folder on the command line, the scan reports the unknown variable
    // before the tool adds its own line. The second run names an existing folder, so only the line
    // about the types remains.
    EnvGuard unset{"EXEC", nullptr};
    ToolRun r = run_details_tool(dir.path(), "detailsinfo", {"types"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "unknown EXEC (Environment)\nSorry ...: Keine freigegebenen Nachweistypen gefunden!\n");
    std::filesystem::create_directories(dir / "EXEC/EMPTY");
    r = run_details_tool(dir.path(), "detailsinfo", {"types", dir / "EXEC"});
    EXPECT_EQ(r.out, "Sorry ...: Keine freigegebenen Nachweistypen gefunden!\n");
}

} // namespace typescan_test
