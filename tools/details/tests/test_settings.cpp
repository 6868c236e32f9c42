// Settings file, symbol copy, list order, sorting and the history lines.
#include "details_test_support.h"

#include "deskhist.h"
#include "qvereg.h"

#include <plat/registry.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace details_test;

namespace settings_test {

// Each test gets a folder of its own with one installed program, whose group node holds the types
// 1 to 3 of program group 20, and works inside PROJ because files such as ABCDprop.def are named
// relative to the working directory. Settings, type tree, positions and sort order are globals, so
// a test starts clean only because TearDown puts them back.
class DetailsSettings : public ::testing::Test {
protected:
    // Must stay the first member: the guards below build their values from it, and members are
    // initialised in the order of their declaration and destroyed in reverse.
    TempDir dir{"details-set"};
    EnvGuard exec_env{"EXEC", (dir / "EXEC").c_str()};
    EnvGuard data_env{"DATA", (dir / "DATA").c_str()};
    EnvGuard obj_env{"TROVOBJ", (dir / "none.obj").c_str()};
    EnvGuard reg_env{"TROVREGISTRY", (dir / "registry").c_str()};
    // The clock is fixed because the history lines are compared as whole text, date and time
    // included.
    EnvGuard clock_env{"TROVCLOCK", "1710000000"};
    std::unique_ptr<CwdGuard> cwd;

    void SetUp() override {
        const std::string d = dir / "EXEC/PROG";
        put_file(d + "/APP0089.DEF", app_def(20));
        // The literals are broken before A, B and C because a hex escape swallows every hex digit
        // that follows it. G is not a hex digit and needs no break.
        put_file(d + "/ICONS.DEF", "0 \xAEG\xAF \xAEG\xAF { 1 \xAE" "A\xAF \xAE" "A\xAF + 2 \xAE" "B\xAF \xAE" "B\xAF + 3 \xAE" "C\xAF \xAE" "C\xAF }");
        for (int n = 1; n <= 3; ++n) put_type(d, n);
        std::filesystem::create_directories(dir / "PROJ");
        std::filesystem::create_directories(dir / "registry");
        cwd = std::make_unique<CwdGuard>(dir / "PROJ");
        // The result counts program directories, not types, so three types in one folder give 1.
        // The files above must exist by now, and the tests need the tree built here for
        // Find_Verification_Type.
        ASSERT_EQ(Scan_Verification_Types(), 1);
        Set_Component_Key("ABCD");
        Default_Settings();
    }
    void TearDown() override {
        Default_Settings();
        List_Sort_Key = SORT_BY_TYPE;
        List_Sort_Direction = 0;
        Free_Positions();
        Free_Verification_Types();
        Set_Component_Key("");
        cwd.reset();
    }
};

// The first text has all four numbers out of range and gives the defaults 1, 0, 1, 1. In the last
// one 2 would do as a symbol and 3 as a print key, yet the defaults are expected: a line with
// fewer than four numbers counts for nothing.
TEST_F(DetailsSettings, ValuesOutOfRangeTakeTheirDefaults) {
    struct Case {
        const char* text;
        int symbol, key, direction, view;
    } cases[] = {
        {" 7 9 0 5\n", 1, 0, 1, 1},
        {" 4 4 2 3\n", 4, 4, 2, 3},
        {"kaputt\n", 1, 0, 1, 1},
        {" 2 3\n", 1, 0, 1, 1},
    };
    for (const Case& c : cases) {
        Default_Settings();
        trov_write_file("ABCDprop.def", c.text);
        Read_Settings();
        EXPECT_EQ(Details_Settings.symbol, c.symbol) << c.text;
        EXPECT_EQ(Details_Settings.print_sort_key, c.key) << c.text;
        EXPECT_EQ(Details_Settings.print_direction, c.direction) << c.text;
        EXPECT_EQ(Details_Settings.current_view, c.view) << c.text;
    }
}

TEST_F(DetailsSettings, TreeStateRoundTripAndMismatch) {
    Details_Settings.current_view = 2;
    Details_Settings.symbol = 3;
    Details_Settings.selected_tree_node = Find_Verification_Type(20, 2);
    Verification_Types->tree_flags = 2;
    Find_Verification_Type(20, 3)->tree_flags = 16;
    ASSERT_EQ(Write_Settings(), 1);
    // The first line holds symbol, print key, print direction and view. After #TREEDEF comes the
    // selected pair, here group 20 type 2, then one line per node in tree order with group, type
    // and flags: "20 0 2" is the group node with flags 2, "20 3 16" is type 3 with flags 16.
    EXPECT_EQ(trov_read_file("ABCDprop.def"), " 3 0 1 2\n\n#TREEDEF\n20 2\n20 0 2\n20 1 0\n20 2 0\n20 3 16\n");
    // Flags and settings are cleared first, so the values checked below can only come from the
    // file.
    Verification_Types->tree_flags = 0;
    Find_Verification_Type(20, 3)->tree_flags = 0;
    Default_Settings();
    Read_Settings();
    EXPECT_EQ(Details_Settings.symbol, 3);
    EXPECT_EQ(Details_Settings.selected_tree_node, Find_Verification_Type(20, 2));
    EXPECT_EQ(Verification_Types->tree_flags, 2);
    EXPECT_EQ(Find_Verification_Type(20, 3)->tree_flags, 16);

    // Type 2 left the installation: the lines stop matching at it.
    Verification_Types->tree_flags = 0;
    Find_Verification_Type(20, 3)->tree_flags = 0;
    // The third flag line names type 5 where the tree has type 2. Restoring ends there: the group
    // node and type 1 get their flags, while "20 3 2" is not applied although type 3 exists, and
    // the selection 20 3 is not taken over either.
    trov_write_file("ABCDprop.def", " 1 0 1 2\n\n#TREEDEF\n20 3\n20 0 2\n20 1 2\n20 5 2\n20 3 2\n");
    Default_Settings();
    Read_Settings();
    EXPECT_EQ(Verification_Types->tree_flags, 2);
    EXPECT_EQ(Find_Verification_Type(20, 1)->tree_flags, 2);
    EXPECT_EQ(Find_Verification_Type(20, 3)->tree_flags, 0);
    EXPECT_EQ(Details_Settings.selected_tree_node, nullptr);
}

TEST_F(DetailsSettings, SymbolCopiedOnlyAfterOk) {
    put_file(dir / "DATA/DETAILS.MSK", "eins");
    put_file(dir / "DATA/DETAILS3.MSK", "drei");
    trov_write_file("ABCD.MSK", "alt");
    // Break: nothing confirmed.
    Details_Settings.symbol = 3;
    // A chosen symbol alone is not enough; without symbol_confirmed the call returns 0 and the old
    // ABCD.MSK keeps its text.
    EXPECT_EQ(Copy_Component_Symbol(), 0);
    EXPECT_EQ(trov_read_file("ABCD.MSK"), "alt");
    // OK without a change still copies the current symbol.
    Default_Settings();
    // The default symbol is 1, whose file carries no number: 1 is taken from DETAILS.MSK, 3 from
    // DETAILS3.MSK.
    Details_Settings.symbol_confirmed = 1;
    EXPECT_EQ(Copy_Component_Symbol(), 1);
    EXPECT_EQ(trov_read_file("ABCD.MSK"), "eins");
    Details_Settings.symbol = 3;
    EXPECT_EQ(Copy_Component_Symbol(), 1);
    EXPECT_EQ(trov_read_file("ABCD.MSK"), "drei");
}

DETAIL_POSITION* make(const char* number, const char* name, int group, int type, int64_t created, int64_t changed) {
    // The positions come from a ring of eight static records, so the caller frees nothing, but the
    // ninth call overwrites the record handed out by the first. Number and name are padded with
    // blanks to 5 and 45 characters.
    static DETAIL_POSITION pool[8];
    static int next = 0;
    DETAIL_POSITION* p = &pool[next++ % 8];
    *p = DETAIL_POSITION{};
    std::snprintf(p->number, sizeof p->number, "%-5s", number);
    std::snprintf(p->name, sizeof p->name, "%-45s", name);
    p->program_group = group, p->type_number = type, p->created = created, p->changed = changed;
    return p;
}

TEST_F(DetailsSettings, ComparisonsByEveryKey) {
    DETAIL_POSITION* a = make("10", "beta", 20, 2, 300, 100);
    DETAIL_POSITION* b = make("9", "Alpha", 20, 1, 200, 300);
    DETAIL_POSITION* c = make("A1", "gamma", 10, 5, 100, 200);
    DETAIL_POSITION* d = make("a1", "ALPHA", 20, 1, 200, 300);
    // Expected ascending order per key. Numbers compare by value, 9 before 10, with A1 after both;
    // names ignore case, Alpha before beta; for the type the program group counts first, so c in
    // group 10 precedes b (20,1) and a (20,2).
    struct Case {
        int key;
        DETAIL_POSITION* first;
        DETAIL_POSITION* second;
        DETAIL_POSITION* third;
    } cases[] = {
        {SORT_BY_NUMBER, b, a, c},  {SORT_BY_NAME, b, a, c},    {SORT_BY_TYPE, c, b, a},
        {SORT_BY_CREATED, c, b, a}, {SORT_BY_CHANGED, a, c, b},
    };
    for (const Case& k : cases) {
        DETAIL_POSITION* v[3] = {a, b, c};
        std::sort(v, v + 3, [&](auto* x, auto* y) { return Compare_Positions(x, y, k.key, 0) < 0; });
        EXPECT_EQ(v[0], k.first) << k.key;
        EXPECT_EQ(v[1], k.second) << k.key;
        EXPECT_EQ(v[2], k.third) << k.key;
        std::sort(v, v + 3, [&](auto* x, auto* y) { return Compare_Positions(x, y, k.key, 1) < 0; });
        EXPECT_EQ(v[0], k.third) << k.key;
    }
    // Ties stay ties: c and d differ in name, type and dates, yet A1 and a1 compare as 0 by
    // number. No other field is brought in to decide, and the direction does not change a 0.
    EXPECT_EQ(Compare_Positions(c, d, SORT_BY_NUMBER, 0), 0);
    EXPECT_EQ(Compare_Positions(b, d, SORT_BY_NAME, 0), 0);
    EXPECT_EQ(Compare_Positions(b, d, SORT_BY_NAME, 1), 0);
}

TEST_F(DetailsSettings, SortedListWithFilter) {
    VERIFICATION_TYPE_NODE* t1 = Find_Verification_Type(20, 1);
    VERIFICATION_TYPE_NODE* t2 = Find_Verification_Type(20, 2);
    ASSERT_NE(Create_Position(t1, "10", "x", 1), nullptr);
    ASSERT_NE(Create_Position(t2, "A1", "y", 1), nullptr);
    ASSERT_NE(Create_Position(t1, "9", "z", 1), nullptr);
    DETAIL_POSITION* v[8];
    // Group 0 and type 0 mean no filter, so all three positions come back; with 20 and 1 below
    // only the two of t1 remain, and descending order puts 10 before 9.
    ASSERT_EQ(Sort_Positions_By(v, 8, 0, 0, SORT_BY_NUMBER, 0), 3);
    EXPECT_STREQ(v[0]->number, "9    ");
    EXPECT_STREQ(v[1]->number, "10   ");
    EXPECT_STREQ(v[2]->number, "A1   ");
    ASSERT_EQ(Sort_Positions_By(v, 8, 20, 1, SORT_BY_NUMBER, 1), 2);
    EXPECT_STREQ(v[0]->number, "10   ");
}

// The list's sort against the comparison it stands for, on a library with
// many ties, signs, blanks, letters and case in the numbers and names: the
// same order for every key and direction, ties included.
TEST_F(DetailsSettings, SortedListOrdersAsTheComparison) {
    static const char* const numbers[] = {"10", "9", " 7", "-3", "+4", "A1", "a1", "x", "", "007", "1 2", "B", "b0",
                                          "-", "99999", "0"};
    static const char* const names[] = {"Alpha", "alpha", "ALPHA Achse B", "Beta", "beta", "", "Zeta", "Position 01",
                                        "position 01", "Position 01 ", "\x8e" "hre", "\x84hre", "Ende", "aaaaaaaaab",
                                        "AAAAAAAAAA"};
    // A fixed seed gives the same 300 positions on every run, so a failure can be repeated. The
    // unsigned arithmetic wraps by definition of the language.
    unsigned seed = 11;
    for (int i = 0; i < 300; ++i) {
        seed = seed * 1103515245u + 12345u;
        DETAIL_POSITION* p = Create_Position(Find_Verification_Type(20, 1 + int(seed >> 8) % 3), "1",
                                             names[(seed >> 12) % 15], 1);
        ASSERT_NE(p, nullptr);
        // Padded as the library keeps them, or cut short as an old file may.
        std::snprintf(p->number, sizeof p->number, seed % 3 ? "%-5s" : "%s", numbers[(seed >> 4) % 16]);
        p->created = int64_t((seed >> 16) % 7) - 3;
        // The minus binds before the shift, giving minus 2 to the 40th. Its low 32 bits are zero,
        // so a comparison cut down to 32 bits would take this date for 0 and show up as a wrong
        // order.
        p->changed = (seed >> 20) % 2 ? -int64_t(1) << 40 : int64_t((seed >> 5) % 4);
    }
    const int n = Count_Positions();
    std::vector<DETAIL_POSITION*> in_list;
    for (DETAIL_POSITION* p = Position_Head; p; p = p->next) in_list.push_back(p);
    ASSERT_EQ(int(in_list.size()), n);
    for (int key = SORT_BY_TYPE; key <= SORT_BY_CHANGED; ++key)
        for (int descending : {0, 1}) {
            // std::sort promises no order for equal elements, so the order of ties depends on the
            // order it starts from; each run therefore begins with a fresh copy of the list order.
            // The four spare places in got show that the result is the number of positions and not
            // the capacity.
            std::vector<DETAIL_POSITION*> expected = in_list, got(size_t(n) + 4, nullptr);
            std::sort(expected.begin(), expected.end(), [&](const DETAIL_POSITION* a, const DETAIL_POSITION* b) {
                return Compare_Positions(a, b, key, descending) < 0;
            });
            ASSERT_EQ(Sort_Positions_By(got.data(), int(got.size()), 0, 0, key, descending), n);
            got.resize(size_t(n));
            EXPECT_EQ(got, expected) << "key " << key << " descending " << descending;
        }
}

TEST(DetailsPrintOrder, MapsThePrintKeyToTheListKey) {
    const int expected_key[5] = {SORT_BY_NUMBER, SORT_BY_NAME, SORT_BY_CREATED, SORT_BY_CHANGED, SORT_BY_TYPE};
    for (int k = 0; k < 5; ++k)
        for (int dir = 1; dir <= 2; ++dir) {
            // Both start at -1, a value no mapping yields, so a result that was not written is
            // noticed. Print direction 1 becomes 0 and 2 becomes 1.
            int key = -1, descending = -1;
            Print_Sort_Order(k, dir, &key, &descending);
            EXPECT_EQ(key, expected_key[k]);
            EXPECT_EQ(descending, dir == 2 ? 1 : 0);
        }
}

TEST_F(DetailsSettings, SortCriteriaRoundTrip) {
    Read_Sort_Criteria();
    EXPECT_EQ(List_Sort_Key, SORT_BY_TYPE); // no user string yet
    ASSERT_EQ(plat_reg_create_key(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH"), 0);
    List_Sort_Key = SORT_BY_NAME;
    List_Sort_Direction = 1;
    ASSERT_EQ(Write_Sort_Criteria(), 1);
    // Both values are overwritten before reading, otherwise the check would pass without anything
    // having been stored.
    List_Sort_Key = 0;
    List_Sort_Direction = 0;
    Read_Sort_Criteria();
    EXPECT_EQ(List_Sort_Key, SORT_BY_NAME);
    EXPECT_EQ(List_Sort_Direction, 1);
}

TEST_F(DetailsSettings, HistoryLines) {
    // Each call adds one line to ABCD.HIS and keeps the earlier ones; the two calls here give two
    // lines in the order they were made.
    ASSERT_EQ(Write_History_Line("Bearbeitung begonnen."), 1);
    char text[80];
    std::snprintf(text, sizeof text, "Bearbeitung beendet. Bilanz: %d Positionen", 3);
    ASSERT_EQ(Write_History_Line(text), 1);
    // TROVCLOCK 1710000000 is Saturday 9 March 2024, 16:00 in Berlin.
    EXPECT_EQ(trov_read_file("ABCD.HIS"), "Sa 09.03.2024 (16:00) - Bearbeitung begonnen.\n"
                                          "Sa 09.03.2024 (16:00) - Bearbeitung beendet. Bilanz: 3 Positionen\n");
}

} // namespace settings_test

namespace settings_test {

// A whole run without the screens: begin, a position, the symbol chosen,
// the end twice.
TEST_F(DetailsSettings, BeginAndEndOfARun) {
    ASSERT_EQ(plat_reg_create_key(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH"), 0);
    put_file(dir / "DATA/DETAILS2.MSK", "zwei");
    // An existing ABCD.mpl is expected to be gone after the begin, with ABCD#OLD in its place, and
    // ABCD#OLD is gone again after the end.
    trov_write_file("ABCD.mpl", "alt");
    trov_write_file("ABCDprop.def", " 1 1 2 3\n");
    ASSERT_EQ(Details_Begin("ABCD"), 1);
    EXPECT_FALSE(std::filesystem::exists("ABCD.mpl"));
    EXPECT_TRUE(std::filesystem::exists("ABCD#OLD"));
    EXPECT_EQ(Details_Settings.current_view, 3);
    ASSERT_NE(Create_Position(Find_Verification_Type(20, 1), "1", "eins", 1710000000), nullptr);
    ASSERT_NE(Create_Position(Find_Verification_Type(20, 2), "2", "zwei", 1710000000), nullptr);
    // Two positions were created and one is deleted, which is why the closing history line reports
    // 1.
    ASSERT_EQ(Delete_Position_Part(Position_Head), 1);
    Details_Settings.symbol = 2;
    Details_Settings.symbol_confirmed = 1;
    List_Sort_Key = SORT_BY_CHANGED;
    EXPECT_EQ(Details_End(), 1);
    EXPECT_EQ(Details_End(), 0); // a second close does nothing
    // This global outlives the test and TearDown does not touch it, so it is set back by hand.
    Details_Ending = 0;
    EXPECT_EQ(trov_read_file("ABCD.HIS"), "Sa 09.03.2024 (16:00) - Bearbeitung begonnen.\n"
                                          "Sa 09.03.2024 (16:00) - Bearbeitung beendet. Bilanz: 1 Positionen\n");
    EXPECT_EQ(trov_read_file("ABCD.MSK"), "zwei");
    // Only the symbol changed, from 1 to 2; print key, direction and view are those read at the
    // begin. The test selects no node and sets no tree flags, and no #TREEDEF part is expected.
    EXPECT_EQ(trov_read_file("ABCDprop.def"), " 2 1 2 3\n");
    EXPECT_FALSE(std::filesystem::exists("ABCD#OLD"));
    EXPECT_FALSE(std::filesystem::exists("ABCD#TMP"));
    char text[16];
    ASSERT_EQ(QVEGetUserString("DetailsSortCriteria", text, sizeof text), 1);
    EXPECT_STREQ(text, "4 0");
    // Reading the library back shows what the end stored: the surviving position, created second,
    // is now the head of the list and has part_id 0.
    ASSERT_EQ(Read_Positions_Library(), 1);
    EXPECT_EQ(Position_Head->part_id, 0);
    EXPECT_STREQ(Position_Head->number, "2    ");
}

TEST_F(DetailsSettings, BeginWithoutProgramsEndsAtOnce) {
    // Takes the place of the fixture's EXEC for this test alone. The folder exists but holds no
    // program, so the begin returns 0 and must leave neither a history nor a library file behind.
    EnvGuard no_exec{"EXEC", (dir / "LEER").c_str()};
    std::filesystem::create_directories(dir / "LEER");
    EXPECT_EQ(Details_Begin("ABCD"), 0);
    EXPECT_FALSE(std::filesystem::exists("ABCD.HIS"));
    EXPECT_FALSE(std::filesystem::exists("ABCD#LIB"));
}

} // namespace settings_test
