// The parameter blocks of timber verifications: every writer on small
// records against reviewed golden lines (fixtures/blocks.txt), and the
// kmod cases, the accidental and earthquake choice, the deflection parts
// and the creep scaling checked on their own.
#include "nad.h"
#include "nw_test_util.h"
#include "nwblocks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>

namespace test_nwblocks {

// The golden file lies in the source tree, so a rewritten one shows up as a change to the sources.
const std::string kGolden = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/blocks.txt";

// Actions 1..5 of the load-duration classes 0..4, 6 wind with a derived
// class, 7 a special load, 8 an earthquake; load case 10 + n of action n.
void blocks_lists() {
    // The third argument separates ordinary actions from the special load (99) and the earthquake
    // (100), the sixth is the load-duration class, and the final 1 of the wind marks its class as
    // derived. The tests rely on these numbers.
    Init_Einwirkung_Items(8);
    Add_Einwirkung_Item(1, "Eigengewicht", 1, 0, 0, 0, 0);
    Add_Einwirkung_Item(2, "lang", 2, 0, 0, 1, 0);
    Add_Einwirkung_Item(3, "Nutzlast", 2, 0, 0, 2, 0);
    Add_Einwirkung_Item(4, "Schnee", 2, 6, 0, 3, 0);
    Add_Einwirkung_Item(5, "sehr kurz", 2, 0, 0, 4, 0);
    Add_Einwirkung_Item(6, "Wind", 2, 7, 0, 3, 1);
    Add_Einwirkung_Item(7, "Anprall", 99, 0, 0, 4, 0);
    Add_Einwirkung_Item(8, "Erdbeben", 100, 0, 0, 4, 0);
    Init_Ordner_Items(0);
    Init_Lastfall_Items(8);
    // Load cases refer to their action by its position from 0, not by its number: load case 17 has
    // position 6 and so belongs to action 7.
    for (int a = 0; a < 8; ++a)
        Add_Lastfall_Item(11 + a, "LF", a, 0);
    Init_Imperfektion_Items(0);
}

class Blocks : public ::testing::Test {
  protected:
    // Declared before the environment scope and therefore destroyed after it, so DRAM no longer
    // points into the folder when the folder object goes.
    TempDir t{"nwblocks"};
    NwScopedEnv scope;
    // Tests write straight into the current EC5 parameters and the model's globals; these copies
    // let TearDown undo that.
    EC5_PARAMS saved{};
    NACHWEIS_GLOBALS saved_globals{};
    void SetUp() override {
        scope.set("DATA", TROV_DATA_DIR);
        scope.set("DRAM", t / "");
        // Nw_Fresh empties the action and load case lists, so blocks_lists has to come after it.
        // The copies are taken after the resets, so they hold the starting values.
        Nw_Fresh(t);
        Reset_Current_NAD();
        saved = *Get_Current_EC5_Params();
        saved_globals = Model.globals;
        blocks_lists();
    }
    // Runs while the environment of the scope is still set, since the members are destroyed only
    // afterwards.
    void TearDown() override {
        *Get_Current_EC5_Params() = saved;
        Model.globals = saved_globals;
        Init_Einwirkung_Items(0);
        Init_Lastfall_Items(0);
        Reset_Current_NAD();
    }
};

// An extremisation with the given targets; the values of element k are
// 1 + k/10, 0.5 + k/10, 1.35, 1.0.
struct TestExtr {
    // The record points into the array beside it, so the object must outlive each use of x and
    // should not be copied: a copy would still point at the first one's elements. There is room
    // for ten targets.
    EXTR_RECORD x{};
    EXTR_ELEMENT e[10];
    TestExtr(int number, const char* name, std::initializer_list<int> targets, int per_load_case = 0) {
        x.number = number;
        std::snprintf(x.name, sizeof x.name, "%-30s", name);
        // With this setting the targets are load case numbers such as 11 or 16, otherwise action
        // numbers.
        x.settings[2] = per_load_case;
        x.automatic_kind = 1;
        int k = 0;
        for (int target : targets) {
            e[k] = {target, {1 + k / 10.0, 0.5 + k / 10.0, 1.35, 1.0}};
            ++k;
        }
        x.n_elements = k;
        x.elements = k ? e : nullptr;
    }
};

// A load collective built the same way, with the pointer into its own array. Element k holds 0.7 +
// k/10, the factor 1.5 and their product, so the first one has 0.7, 1.5 and 1.05.
struct TestLkom {
    LKOM_RECORD l{};
    LKOM_ELEMENT e[10];
    TestLkom(int number, std::initializer_list<int> cases) {
        l.number = number;
        std::snprintf(l.name, sizeof l.name, "%-30s", "Lastkollektiv Auto");
        int k = 0;
        for (int c : cases) {
            e[k] = {c, 0, 0.7 + k / 10.0, 1.5, (0.7 + k / 10.0) * 1.5};
            ++k;
        }
        l.n_elements = k;
        l.elements = k ? e : nullptr;
    }
};

// Runs a writer on a temporary stream and returns all it wrote; Nw_Slurp rewinds, so the writer
// can leave the position at the end.
std::string capture(const std::function<void(FILE*)>& write) {
    FILE* f = std::tmpfile();
    write(f);
    std::string s = Nw_Slurp(f);
    std::fclose(f);
    return s;
}

// The sections are joined into one text and compared as a whole, so their titles and order belong
// to the golden file as much as the writers' output.
TEST_F(Blocks, EveryWriterEqualsTheGolden) {
    EC5_PARAMS* ec5 = Get_Current_EC5_Params();
    ec5->na_table_na1 = 1;
    ec5->sls3_switch = 2;
    ec5->gamma_M_fire = 1.05;
    NACHWEIS_RECORD v{};
    // All three deflection parts are requested, so the deflection sections cover each of them.
    v.properties[0] = v.properties[1] = v.properties[2] = 1;
    std::string out;
    auto section = [&](const char* title, const std::function<void(FILE*)>& write) {
        out += std::string("== ") + title + "\n" + capture(write);
    };
    TestLkom plain(1, {11, 13, 16});
    // Load cases 17 and 18 bring in the special load and the earthquake, which the plain
    // collective lacks.
    TestLkom special(2, {11, 17, 18});
    TestLkom quake(3, {11, 18});
    TestLkom empty(4, {});
    section("EC5 Holz", [&](FILE* f) { Write_EC5_Timber_Block(f, &v, &plain.l, 0); });
    section("EC5 Holz Sonderlast und Erdbeben",
            [&](FILE* f) { Write_EC5_Timber_Block(f, &v, &special.l, 0x300); });
    section("EC5 Holz ohne Elemente", [&](FILE* f) { Write_EC5_Timber_Block(f, &v, &empty.l, 0); });
    section("alte Holzregeln", [&](FILE* f) { Write_Old_Timber_Block(f, &v, &plain.l, 0); });
    section("alte Holzregeln Erdbeben", [&](FILE* f) { Write_Old_Timber_Block(f, &v, &quake.l, 0x200); });
    section("EC5 Brand", [&](FILE* f) { Write_EC5_Fire_Block(f, &v, &plain.l, 0); });

    // Target 99 is the number of no action in the list, so this also covers a missing action.
    TestExtr seven(20, "sieben kmod", {1, 2, 3, 4, 5, 6, 99});
    TestExtr accidental(21, "Sonderlast", {1, 7, 8});
    TestExtr by_case(22, "je Lastfall", {11, 16, 13}, 1);
    TestExtr none(23, "leer", {});
    section("EC5 kmod-Faelle", [&](FILE* f) { Write_EC5_Timber_Cases(f, &v, &seven.x, 0); });
    section("EC5 kmod-Faelle je Lastfall", [&](FILE* f) { Write_EC5_Timber_Cases(f, &v, &by_case.x, 0); });
    section("EC5 Sonderlast und Erdbeben", [&](FILE* f) { Write_EC5_Timber_Cases(f, &v, &accidental.x, 0); });
    section("alte kmod-Faelle", [&](FILE* f) { Write_Old_Timber_Cases(f, &v, &seven.x, 0); });
    section("alte Sonderlast und Erdbeben", [&](FILE* f) { Write_Old_Timber_Cases(f, &v, &accidental.x, 0); });
    section("EC5 Durchbiegung", [&](FILE* f) { Write_EC5_Deflection_Block(f, &v, &by_case.x, 0); });
    section("alte Durchbiegung", [&](FILE* f) { Write_Old_Deflection_Block(f, &v, &by_case.x, 0); });
    section("Kriechen", [&](FILE* f) { Write_Creep_Scaled_Rows(f, &v, &by_case.x, 0); });
    section("EC5 Brand Extremierung", [&](FILE* f) { Write_EC5_Fire_Rows(f, &v, &by_case.x, 0); });
    section("leer", [&](FILE* f) { Write_EC5_Timber_Cases(f, &v, &none.x, 0); });
    // With the variable set, the file is written first and then read back, so such a run compares
    // the output with itself. The new file has to be read through by hand.
    if (std::getenv("TROVWRITEGOLDEN")) trov_write_file(kGolden, out);
    EXPECT_EQ(out, trov_read_file(kGolden));
}

TEST_F(Blocks, KmodCases) {
    EC5_PARAMS* ec5 = Get_Current_EC5_Params();
    ec5->na_table_na1 = 1;
    NACHWEIS_RECORD v{};
    // Seven values: six cases, the largest only in the final list.
    TestExtr seven(20, "sieben", {1, 2, 3, 4, 5, 6, 99});
    // In the header line, 20 is the extremisation's number, the first 7 the last argument and the
    // second 7 the element count. The five classes, the wind mean and the unknown target 99 make
    // seven different values, hence six cases. The mean of 0.9 and 1.1 gives the sixth, 1.00.
    std::string s = capture([&](FILE* f) { Write_EC5_Timber_Cases(f, &v, &seven.x, 7); });
    EXPECT_NE(s.find("    20 7 7 'sieben                        ' 2 /\n    6 / \n"), std::string::npos) << s;
    EXPECT_NE(s.find("'Fall 6 (kmod=1.00)'"), std::string::npos) << s;
    EXPECT_EQ(s.find("Fall 7"), std::string::npos);
    // Action 5 (very short, 1.1) is in no case, only in the element list.
    EXPECT_EQ(s.find("   5    "), std::string::npos) << s;
    // The wider indent belongs to the element list, which still has to name action 5.
    EXPECT_NE(s.find("        5 "), std::string::npos);
    // The mean for a wind action with a derived class, only with the option.
    EXPECT_DOUBLE_EQ(EC5_Kmod_Of_Action(Find_Einwirkung_Item(6)), (ec5->kmod[3][0] + ec5->kmod[4][0]) / 2);
    ec5->na_table_na1 = 0;
    EXPECT_DOUBLE_EQ(EC5_Kmod_Of_Action(Find_Einwirkung_Item(6)), ec5->kmod[3][0]);
    // 0.9 and 0.90005 are one case.
    ec5->kmod[2][0] = 0.90005;
    // Both values print as 0.90 in the case title, so splitting them would give two cases with the
    // same name.
    ec5->kmod[3][0] = 0.9;
    TestExtr close(24, "nah", {3, 4});
    s = capture([&](FILE* f) { Write_EC5_Timber_Cases(f, &v, &close.x, 0); });
    EXPECT_NE(s.find("    1 / \n    1 0 2 'Fall 1 (kmod=0.90)' 1 /\n"), std::string::npos) << s;
    // The snow load of the North German plain takes the accidental factor.
    ec5->gamma_M_accidental = 1.11;
    close.x.automatic_kind = 4;
    s = capture([&](FILE* f) { Write_EC5_Timber_Cases(f, &v, &close.x, 0); });
    // The middle number is the kmod of class 3; the 0.90005 of class 2 would print as 0.900050.
    EXPECT_NE(s.find("    0 3 0 1.110000 0.900000 1.110000 \n"), std::string::npos) << s;
    // Old rules: the built-in values.
    EXPECT_DOUBLE_EQ(Old_Kmod(0), 0.6);
    EXPECT_DOUBLE_EQ(Old_Kmod(4), 1.1);
    // Classes run from 0 to 4; a class outside them gives 0, as does a missing action below.
    EXPECT_DOUBLE_EQ(Old_Kmod(5), 0.0);
    EXPECT_DOUBLE_EQ(EC5_Kmod_Of_Action(nullptr), 0.0);
}

TEST_F(Blocks, SpecialLoadTogetherWithEarthquakeTakesTheAccidentalFactors) {
    EC5_PARAMS* ec5 = Get_Current_EC5_Params();
    // Every factor gets a value of its own, so the printed number shows which field the writer
    // took.
    ec5->gamma_M_accidental = 1.11;
    ec5->gamma_M_solid = 1.22;
    ec5->gamma_M_glulam = 1.33;
    Model.globals.holz[1] = 1.44; // old earthquake factor
    Model.globals.holz[2] = 1.55; // old accidental factor
    NACHWEIS_RECORD v{};
    TestLkom both(1, {11, 17, 18}), quake(2, {11, 18});
    std::string s = capture([&](FILE* f) { Write_EC5_Timber_Block(f, &v, &both.l, 0); });
    EXPECT_NE(s.find("    0 3 0 1.110000 "), std::string::npos) << s;
    // The earthquake alone takes the factors for solid timber (1.22) and glulam (1.33) instead of
    // the accidental 1.11.
    s = capture([&](FILE* f) { Write_EC5_Timber_Block(f, &v, &quake.l, 0); });
    EXPECT_NE(s.find("    0 3 0 1.220000 "), std::string::npos) << s;
    EXPECT_NE(s.find(" 1.330000 \n"), std::string::npos) << s;
    s = capture([&](FILE* f) { Write_Old_Timber_Block(f, &v, &both.l, 0); });
    // The 1.100000 is the old kmod of class 4, which prevails over the 0.6 of the dead load in the
    // same collective.
    EXPECT_NE(s.find("    0 2 0 1.550000 1.100000 \n"), std::string::npos) << s;
    s = capture([&](FILE* f) { Write_Old_Timber_Block(f, &v, &quake.l, 0); });
    EXPECT_NE(s.find("    0 2 0 1.440000 1.100000 \n"), std::string::npos) << s;
    // The earthquake comes before the special load here, so the choice must not depend on the
    // order of the elements.
    TestExtr x(21, "beide", {1, 8, 7});
    s = capture([&](FILE* f) { Write_Old_Timber_Cases(f, &v, &x.x, 0); });
    EXPECT_NE(s.find("    0 2 0 1.550000 1.100000 \n"), std::string::npos) << s;
}

TEST_F(Blocks, DeflectionPartsFollowTheFlagsAndTheMethodSwitch) {
    EC5_PARAMS* ec5 = Get_Current_EC5_Params();
    ec5->kdef[0] = 0.5;
    NACHWEIS_RECORD v{};
    TestExtr x(22, "w", {1, 3}); // permanent, then imposed (psi2 of class 0)
    double psi2 = Psi2_of_Action(Find_Einwirkung_Item(3));
    // The three properties request parts A, B and C in turn; here only B.
    v.properties[1] = 1;
    ec5->sls3_switch = 1;
    std::string s = capture([&](FILE* f) { Write_EC5_Deflection_Block(f, &v, &x.x, 0); });
    // One part is announced and numbered 1, while the row below it ends in 2 for part B.
    EXPECT_NE(s.find("    1 / \n    1 0 2 'Teil B: wfin' 1 /\n    1 0 0   2 \n"), std::string::npos) << s;
    char row[80];
    // Switch 1 adds kdef times psi2 to the coefficients and leaves the factors alone. With a psi2
    // of 0.3, for example, the row would read 1.15 and 0.75.
    std::snprintf(row, sizeof row, "%4d   %5.2f %5.2f  %5.2f %5.2f\n", 3, 1 + 0.5 * psi2, 0.6 + 0.5 * psi2, 1.35, 1.0);
    EXPECT_NE(s.find(row), std::string::npos) << s;
    // For the permanent action both coefficients become 1 + kdef = 1.50, although the element's
    // second value is 0.5.
    EXPECT_NE(s.find("   1    1.50  1.50   1.35  1.00\n"), std::string::npos) << s;
    v.properties[0] = v.properties[2] = 1;
    v.properties[1] = 0;
    ec5->sls3_switch = 2;
    s = capture([&](FILE* f) { Write_EC5_Deflection_Block(f, &v, &x.x, 0); });
    EXPECT_NE(s.find("    2 / \n    1 0 2 'Teil A: winst' 1 /"), std::string::npos) << s;
    // Part C becomes the second entry because B is missing, but its row still ends in 3.
    EXPECT_NE(s.find("    2 0 2 'Teil C: wnet,fin' 1 /\n    1 0 0   3 \n"), std::string::npos) << s;
    // Switch 2: psi2 for both coefficients, the factors times 1 + kdef.
    std::snprintf(row, sizeof row, "%4d   %5.2f %5.2f  %5.2f %5.2f\n", 3, psi2, psi2, 1.35 * 1.5, 1.5);
    EXPECT_NE(s.find(row), std::string::npos) << s;
    // No part requested.
    v.properties[0] = v.properties[2] = 0;
    s = capture([&](FILE* f) { Write_EC5_Deflection_Block(f, &v, &x.x, 0); });
    // Even without parts the block is written, with a count of 0 and its end mark.
    EXPECT_NE(s.find("    0 / \n / #EOF\n"), std::string::npos) << s;
    // Creep-scaled rows: the factors times 1 + the old kdef.
    Model.globals.holz[3] = 0.6;
    s = capture([&](FILE* f) { Write_Creep_Scaled_Rows(f, &v, &x.x, 5); });
    // Here the coefficients stay as given and only the factors grow: 1.35 * 1.6 = 2.16 and 1.0 *
    // 1.6 = 1.6. The 5 in the header is the last argument.
    EXPECT_EQ(s, "    22 5 2 'w                             ' /\n"
                 "        1 1.000000 0.500000 2.160000 1.600000 /\n"
                 "        3 1.100000 0.600000 2.160000 1.600000 /\n");
}

// Only the return values are checked: 1 if the kind has a block for this sort of record, 0 if not.
// The text itself goes to a stream that is thrown away.
TEST_F(Blocks, TheTypeCodeChoosesTheWriter) {
    NACHWEIS_RECORD v{};
    TestLkom l(1, {11});
    TestExtr x(2, "x", {1});
    FILE* f = std::tmpfile();
    // Each kind pairs with the expected result at the same position, so both arrays must grow
    // together.
    int lkom[] = {121, 125, 221, 225, 224, 122, 11};
    int lkom_expected[] = {1, 1, 1, 1, 1, 0, 0};
    for (size_t i = 0; i < std::size(lkom); ++i) {
        v.kind = lkom[i];
        EXPECT_EQ(Write_Lkom_With_Block(f, &v, &l.l, 0), lkom_expected[i]) << lkom[i];
    }
    // Kinds 121, 221 and 224 have a block for both sorts of record, 125 and 225 only for
    // collectives, and 122 only for extremisations.
    int extr[] = {121, 122, 123, 221, 222, 224, 125, 225};
    int extr_expected[] = {1, 1, 1, 1, 1, 1, 0, 0};
    for (size_t i = 0; i < std::size(extr); ++i) {
        v.kind = extr[i];
        EXPECT_EQ(Write_Extr_With_Block(f, &v, &x.x, 0), extr_expected[i]) << extr[i];
    }
    std::fclose(f);
}

} // namespace test_nwblocks
