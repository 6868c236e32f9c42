// The generation of load collectives: small rules on the selection lists
// with their expected collectives, the filters and alternatives, the
// duplicate test, the limit, the three procedures, the automatic factors,
// and a reference that walks every state of small random rules with nested
// loops and counts the distinct collectives the generation must keep.
#include "nw_test_util.h"
#include "nwlkgen.h"
#include "nwsituation.h"
#include "treecomp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace test_nwlkgen {

// Kinds: 12 Eurocode, 13 DIN 18800 with imperfections, 14 old standard
// (global factor 1.75), 15 DIN 1055-100 with imperfections, 71 a special
// situation code.
std::string gen_def() {
    // Builds one definition: the first eleven values, the names, then the values 12 to 14 in more,
    // a -1 for no buttons, a 0 and the factor. The kinds 13 and 15, those with imperfections, have
    // 2 as the first value of more; the others have 0.
    auto kind = [](const char* values, const char* name, const char* more, const char* factor) {
        return std::string(values) + "\n" NW_O + name + NW_C " " NW_O NW_C " " NW_O NW_C "\n" + more +
               "\n-1\n0\n" + factor + "\n";
    };
    // Kind 14 alone has a factor other than 1.0, which lets a test see where the global factor is
    // applied.
    return NW_O NW_C "\n" + kind("12 0 1 0 -1 0 1 -1 1 -1 2", "Eurocode", "0 0 0", "1.0") +
           kind("13 0 1 0 -1 0 1 -1 1 -1 4", "DIN 18800", "2 0 0", "1.0") +
           kind("14 0 1 0 -1 0 1 -1 1 -1 8", "alte Norm", "0 0 0", "1.75") +
           kind("15 0 1 0 -1 0 1 -1 1 -1 1", "DIN 1055 Imperfektionen", "2 0 0", "1.0") +
           kind("71 0 1 0 -1 0 1 -1 1 -1 1", "Sonderlast", "0 0 0", "1.0") +
           "#COLORS\n0 0 0 0\n-1 0 0 0\n#STRUCTURE\n*12(0 1 1 1 1)\n#\n";
}

// Type 1 is permanent, 2 and 4 are variable actions, 99 is a special load and 100 an earthquake.
// The number is what rules and factor rows refer to; the tests count it from 1.
struct GenAction {
    int number, type, psi;
};
// The parent is the index of another folder, or -1 at the top. Type code 1 makes the contents of
// the folder alternatives to each other.
struct GenFolder {
    const char* name;
    int action, parent, type_code, number;
};
// The action is an index into the action list and so one less than the action's number in these
// tests. A positive group joins alternative load cases, 0 means none, and -2 puts the case into
// folder 1.
struct GenCase {
    int number, action, group; // group -(k+1): in folder k
};

// Sets up the lists and rules for a test. The order is lists, rule, rows and entries, then
// generate: rows reads the number of imperfections from the lists, and a rule needs the
// definitions that SetUp has read.
class Gen : public ::testing::Test {
  protected:
    TempDir t{"nwlkgen"};
    // The verification that holds the rules, made by the first call of rule. A test that frees the
    // model must set it back to null, or rule would write into a freed record.
    NACHWEIS_RECORD* v = nullptr;
    void SetUp() override {
        Nw_Fresh(t, gen_def());
        ASSERT_EQ(Read_Nachweis_Def(), 1);
        // Global switches of the generation, set here so that a test does not depend on what ran
        // before it.
        Gen_Key_Poll_Interval = 1024;
        Gen_No_RBTree = 0;
    }
    void TearDown() override {
        // The model goes before the definitions, so no verification is left pointing at a
        // definition that is already freed.
        Free_Generation_Tables();
        Free_Verification_Model();
        Init_Einwirkung_Items(0);
        Init_Ordner_Items(0);
        Init_Lastfall_Items(0);
        Init_Imperfektion_Items(0);
        // A test may end with the linear scan switched on, and a failed ASSERT leaves a test
        // early, so the switches are put back here and not in the test.
        Gen_No_RBTree = 0;
        Gen_Key_Poll_Interval = 1024;
        Free_Nachweis_Def();
        // One test writes a value of its own into a factor table; the reset keeps it from reaching
        // later tests.
        Reset_Nachweis_Val();
    }
    void lists(const std::vector<GenAction>& actions, const std::vector<GenFolder>& folders,
               const std::vector<GenCase>& cases, int imperfections) {
        // The four lists are set to their sizes before the items go in. Calling lists a second
        // time starts the lists anew, which the tests with several setups rely on.
        Init_Einwirkung_Items(int(actions.size()));
        Init_Ordner_Items(int(folders.size()));
        Init_Lastfall_Items(int(cases.size()));
        Init_Imperfektion_Items(imperfections);
        for (const GenAction& a : actions)
            Add_Einwirkung_Item(a.number, "E", a.type, a.psi, 0, 2, 0);
        for (const GenFolder& f : folders)
            Add_Ordner_Item(f.name, f.action, f.parent, f.type_code, f.number);
        for (const GenCase& c : cases)
            Add_Lastfall_Item(c.number, "LF", c.action, c.group);
        for (int i = 1; i <= imperfections; ++i)
            Add_Imperfektion_Item(i, "Imp");
        // The alternative groups come from both the folders and the load cases, so they are
        // numbered after the last item is in.
        Number_Alternative_Groups();
    }
    LKOM_GEN_RULE* rule(int kind, int mode) {
        // Later calls add a further rule to the same verification; its kind and definition are
        // then overwritten for the earlier rules too.
        if (!v) {
            v = New_Nachweis_Record();
            v->number = 1;
        }
        v->kind = kind;
        // Kind and definition must change together: a test that sets another kind looks up the
        // definition again as well.
        v->definition = Find_Nachweis_Definition(kind);
        LKOM_GEN_RULE* r = New_Generation_Rule(v);
        // The count is raised by hand, whereas Store_Generation_Rule raises it itself when it
        // makes a rule.
        ++v->n_rules;
        r->number = 1;
        r->mode = mode;
        r->automatic = 0;
        // With automatic 0 this 1 stands for factors per action. With automatic 1 the same field
        // holds the design situation 0, 1 or 2.
        r->situation_or_per_action = 1;
        r->all_variable_together = 0;
        return r;
    }
    // Factor rows per action number (lead, accompany, unfavourable,
    // favourable); imperfections get factor 1.
    void rows(LKOM_GEN_RULE* r, const std::map<int, std::vector<double>>& by_action) {
        // A row is the action number, a valid mark and the four factors in the order given above.
        // The map sorts the rows by action number. Each vector must have four values, as they are
        // read without a check of the size.
        r->n_action_rows = int(by_action.size());
        // The extra byte keeps the request above zero when there are no rows.
        r->action_rows = static_cast<RULE_FACTOR_ROW*>(
            Alloc_With_Source("test", __LINE__, __func__, sizeof(RULE_FACTOR_ROW) * by_action.size() + 1));
        int i = 0;
        for (const auto& [number, f] : by_action)
            r->action_rows[i++] = {number, 1, f[0], f[1], f[2], f[3]};
        // One row for each imperfection in the list, numbered from 1, so lists has to run first.
        r->n_imperfection_rows = Imperfektion_Items.count;
        r->imperfection_rows = static_cast<RULE_FACTOR_ROW*>(Alloc_With_Source(
            "test", __LINE__, __func__, sizeof(RULE_FACTOR_ROW) * size_t(Imperfektion_Items.count) + 1));
        for (int k = 0; k < Imperfektion_Items.count; ++k)
            r->imperfection_rows[k] = {k + 1, 1, 1, 1, 1, 1};
    }
    // An entry is kind, number and two values. Kind 1 sets whether an action is selected. Kind 2
    // gives a load case its constraint and coupling group, and kind 3 an imperfection its
    // constraint. Constraint 1 allows the favourable state alone, 2 the unfavourable one alone, 3
    // both; for an imperfection 1 means absent and 2 acting. So {2, 3, 1, 0} holds load case 3
    // favourable and uncoupled.
    void entries(LKOM_GEN_RULE* r, const std::vector<LKOM_RULE_ENTRY>& e) {
        r->n_entries = int(e.size());
        r->entries = static_cast<LKOM_RULE_ENTRY*>(
            Alloc_With_Source("test", __LINE__, __func__, sizeof(LKOM_RULE_ENTRY) * e.size() + 1));
        for (size_t i = 0; i < e.size(); ++i)
            r->entries[i] = e[i];
    }
    // The order matters: the rule sets the lists and options, the factor tables are built for
    // them, the rule's own rows are put back into the tables, and the enumeration then multiplies
    // with what stands there. A second call replaces the collectives of the first.
    void generate(LKOM_GEN_RULE* r) {
        Apply_Generation_Rule(r);
        Build_Factor_Tables();
        Restore_Rule_Factor_Rows(r);
        Do_Generate_Lkoms();
    }
};

// A collective as text: "number:product" per element, products to 3 places.
std::string lkom_text(const LKOM_RECORD* l) {
    // Load cases show their number and imperfections a negative one, as in "1:1.350 -2:-1.000". An
    // empty collective would give an empty text.
    std::string s;
    char item[64];
    for (int i = 0; i < l->n_elements; ++i) {
        std::snprintf(item, sizeof item, "%s%d:%.3f", i ? " " : "", l->elements[i].number,
                      l->elements[i].product);
        s += item;
    }
    return s;
}

// The list is read in the order of generation, so tests that compare the result also fix the order
// in which states are visited.
std::vector<std::string> generated() {
    std::vector<std::string> out;
    for (const LKOM_RECORD* l = Auto_Lkom_Verification()->lkom_first; l; l = l->next)
        out.push_back(lkom_text(l));
    return out;
}

// Stored names are padded with blanks; Nw_Name gives them without, so the expected names can be
// written plainly.
std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const LKOM_RECORD* l = Auto_Lkom_Verification()->lkom_first; l; l = l->next)
        out.push_back(Nw_Name(l->name));
    return out;
}

TEST_F(Gen, EurocodeLeadsEachVariableActionAndKeepsThePermanentAloneOnce) {
    lists({{1, 1, 0}, {2, 2, 0}, {3, 2, 1}}, {}, {{1, 0, 0}, {2, 1, 0}, {3, 2, 0}}, 0);
    LKOM_GEN_RULE* r = rule(12, 1);
    // The favourable factor 0 of the variable actions makes their product 0, and an element with
    // product 0 is left out. Load case 1 is held unfavourable and so stands in every collective.
    rows(r, {{1, {1, 1, 1.35, 1.0}}, {2, {1, 0.7, 1.5, 0}}, {3, {1, 0.6, 1.5, 0}}});
    entries(r, {{2, 1, 2, 0}});
    generate(r);
    // The first four have action 2 leading: 1.0 * 1.5 = 1.5 for load case 2 and 0.6 * 1.5 = 0.9
    // for load case 3. The other three have action 3 leading, with 0.7 * 1.5 = 1.05 for load case
    // 2. Load case 1 alone comes up under both leaders and is kept once, hence 7 and not 8.
    EXPECT_EQ(generated(), (std::vector<std::string>{"1:1.350", "1:1.350 2:1.500", "1:1.350 3:0.900",
                                                     "1:1.350 2:1.500 3:0.900", "1:1.350 2:1.050",
                                                     "1:1.350 3:1.500", "1:1.350 2:1.050 3:1.500"}));
    EXPECT_EQ(N_GENERATED_LKOMS_EXIST, 7);
    // Two leaders times 2^3 states of the load cases. States that the constraint of load case 1
    // refuses are counted as visited too.
    EXPECT_EQ(Gen_Combinations_Visited, 16);
    EXPECT_EQ(names().back(), "Lastkollektiv Auto #7");
    // The leading coefficient sits in the element: 1.0 for the leader.
    const LKOM_RECORD* l = Auto_Lkom_Verification()->lkom_last;
    EXPECT_DOUBLE_EQ(l->elements[2].factor, 1.0);
    EXPECT_DOUBLE_EQ(l->elements[1].factor, 0.7);
    EXPECT_EQ(l->settings[0], 2);
    EXPECT_EQ(l->settings[7], 2);
    // Every action is selected afterwards; the rule keeps its own choice.
    for (int i = 0; i < Einwirkung_Items.count; ++i)
        EXPECT_EQ(Einwirkung_Items.items[i].selected, 1);
}

TEST_F(Gen, AnEmptyCollectiveIsDroppedWithoutUsingUpANumber) {
    lists({{1, 2, 0}}, {}, {{1, 0, 0}}, 0);
    LKOM_GEN_RULE* r = rule(12, 1);
    rows(r, {{1, {1, 0.7, 1.5, 0}}});
    // The favourable state comes first and gives 0, so the collective is empty. The unfavourable
    // one after it must still be called #1.
    generate(r);
    EXPECT_EQ(generated(), (std::vector<std::string>{"1:1.500"}));
    EXPECT_EQ(names(), (std::vector<std::string>{"Lastkollektiv Auto #1"}));
}

TEST_F(Gen, ImperfectionOptions) {
    // No imperfections at all: "none allowed" 0 suppresses nothing and
    // stays 0 afterwards.
    lists({{1, 1, 0}}, {}, {{1, 0, 0}}, 0);
    LKOM_GEN_RULE* r = rule(13, 3);
    rows(r, {{1, {1, 1, 1.35, 1.0}}});
    r->allow_no_imperfection = 0;
    generate(r);
    EXPECT_EQ(generated(), (std::vector<std::string>{"1:1.000", "1:1.350"}));
    EXPECT_EQ(Gen_Allow_No_Imperfection, 0);

    // Three imperfections, one at a time, each with both signs.
    Free_Verification_Model();
    // The record was freed with the model; null makes rule create a new one.
    v = nullptr;
    lists({{1, 1, 0}}, {}, {{1, 0, 0}}, 3);
    r = rule(13, 3);
    rows(r, {{1, {1, 1, 1.35, 1.0}}});
    // With load case 1 held unfavourable the collectives differ in their imperfections alone.
    entries(r, {{2, 1, 2, 0}});
    r->allow_several_imperfections = 0;
    r->imperfection_signs = 1;
    generate(r);
    // Three imperfections with two signs make six; none is without an imperfection.
    EXPECT_EQ(generated(), (std::vector<std::string>{"1:1.350 -1:1.000", "1:1.350 -1:-1.000",
                                                     "1:1.350 -2:1.000", "1:1.350 -2:-1.000",
                                                     "1:1.350 -3:1.000", "1:1.350 -3:-1.000"}));
    // Several allowed, no signs, none allowed: every subset.
    r->allow_several_imperfections = 1;
    r->allow_no_imperfection = 1;
    r->imperfection_signs = 0;
    generate(r);
    // Each of the three is absent or acts with a plus sign: 2^3 = 8, the empty choice included.
    EXPECT_EQ(generated().size(), 8u);
    // A kind without imperfections takes none into its collectives.
    v->kind = 12;
    v->definition = Find_Nachweis_Definition(12);
    generate(r);
    // The rule still has its three imperfection rows. The definition of the kind decides that they
    // are not used.
    EXPECT_EQ(generated(), (std::vector<std::string>{"1:1.350"}));
}

// Every kept collective of a list of load-case numbers holds at most one.
int max_together(const std::vector<int>& members) {
    // Counts the elements whose number is among the members and keeps the highest count found. A 1
    // proves that alternatives stay apart; 2 would mean that two of them act in one collective.
    int most = 0;
    for (const LKOM_RECORD* l = Auto_Lkom_Verification()->lkom_first; l; l = l->next) {
        int n = 0;
        for (int i = 0; i < l->n_elements; ++i)
            for (int m : members)
                if (l->elements[i].number == m) ++n;
        most = std::max(most, n);
    }
    return most;
}

// Complements max_together, which would also be satisfied if some of the alternatives were missing
// altogether.
bool appears(int number) {
    for (const LKOM_RECORD* l = Auto_Lkom_Verification()->lkom_first; l; l = l->next)
        for (int i = 0; i < l->n_elements; ++i)
            if (l->elements[i].number == number) return true;
    return false;
}

TEST_F(Gen, AlternativesNeverActTogether) {
    // Load cases 1, 2 in group 1; folder 0 (alternatives) holds load case 3
    // and the sub-folders 1 and 2 (alternatives too), which hold the
    // permanent load cases 5 and 6; load case 4 stands apart.
    lists({{1, 1, 0}, {2, 2, 0}},
          {{"Alternativen", 0, -1, 1, 0}, {"Teil A", 0, 0, 1, 1}, {"Teil B", 0, 0, 1, 2}},
          {{1, 1, 1}, {2, 1, 1}, {3, 1, -1}, {4, 1, 0}, {5, 0, -2}, {6, 0, -3}}, 0);
    LKOM_GEN_RULE* r = rule(12, 3);
    // No favourable factor is 0, so a load case that takes part shows up in both of its states and
    // no two states give the same collective. That is what makes the count at the end exact.
    rows(r, {{1, {1, 1, 1.35, 1.0}}, {2, {1, 1, 1.5, 0.5}}});
    generate(r);
    EXPECT_EQ(max_together({1, 2}), 1);
    EXPECT_EQ(max_together({3, 5, 6}), 1);
    EXPECT_EQ(max_together({5, 6}), 1);
    for (int n : {1, 2, 3, 4, 5, 6})
        EXPECT_TRUE(appears(n)) << n;
    // (1 or 2) x (3, or 5, or 6) x 4, each with two states: 3 * 2 * 4 * 2.
    EXPECT_EQ(N_GENERATED_LKOMS_EXIST, 48);
}

TEST_F(Gen, CouplingGroupsShareOneStateAndConstraintsHold) {
    lists({{1, 2, 0}}, {}, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, 0);
    LKOM_GEN_RULE* r = rule(12, 3);
    // Different non-zero factors make the state readable from the product: 2.000 is unfavourable,
    // 1.000 favourable.
    rows(r, {{1, {1, 1, 2.0, 1.0}}});
    // 1 and 2 coupled; 3 always favourable; 4 free.
    entries(r, {{2, 1, 3, 1}, {2, 2, 3, 1}, {2, 3, 1, 0}});
    generate(r);
    // The pair 1 and 2 has two common states and load case 4 has two of its own, so 4 of the 16
    // states remain.
    EXPECT_EQ(generated(), (std::vector<std::string>{"1:1.000 2:1.000 3:1.000 4:1.000",
                                                     "1:2.000 2:2.000 3:1.000 4:1.000",
                                                     "1:1.000 2:1.000 3:1.000 4:2.000",
                                                     "1:2.000 2:2.000 3:1.000 4:2.000"}));
    // The rule stored back carries the coupling and the constraints.
    Store_Generation_Rule(v, r);
    // Three entries went in and five come out: storing writes one for the action and one for each
    // of the four load cases, including load case 4, which had none. So entries[3] is load case 3.
    ASSERT_EQ(r->n_entries, 5);
    EXPECT_EQ(r->entries[1].kind, 2);
    EXPECT_EQ(r->entries[1].value2, 1);
    EXPECT_EQ(r->entries[3].value1, 1);
    EXPECT_EQ(r->entries[4].value1, 3);
    EXPECT_EQ(r->n_generated, 4);
}

TEST_F(Gen, ProductsWithinTheToleranceAreDuplicates) {
    // Equal numbers throughout ea, eb and ec, so the second product decides: 0.001 apart is still
    // equal, 0.0011 is not.
    LKOM_ELEMENT ea[2] = {{1, 0, 1, 1, 1.0}, {2, 0, 1, 1, 2.0}};
    LKOM_ELEMENT eb[2] = {{1, 0, 1, 1, 1.0}, {2, 0, 1, 1, 2.001}};
    LKOM_ELEMENT ec[2] = {{1, 0, 1, 1, 1.0}, {2, 0, 1, 1, 2.0011}};
    LKOM_ELEMENT ed[2] = {{1, 0, 1, 1, 1.0}, {3, 0, 1, 1, 2.0}};
    LKOM_RECORD a{}, b{}, c{}, d{};
    a.elements = ea, b.elements = eb, c.elements = ec, d.elements = ed;
    a.n_elements = b.n_elements = c.n_elements = d.n_elements = 2;
    EXPECT_EQ(Compare_Generated_Lkoms(&a, &b), 0);
    EXPECT_EQ(Compare_Generated_Lkoms(&a, &c), -1);
    // The arguments swapped give the opposite sign, which a sorted tree needs to find its way.
    EXPECT_EQ(Compare_Generated_Lkoms(&c, &a), 1);
    EXPECT_LT(Compare_Generated_Lkoms(&a, &d), 0);
    d.n_elements = 1;
    // With one element less d now sorts before a, although its second element made it the greater
    // one above.
    EXPECT_GT(Compare_Generated_Lkoms(&a, &d), 0);
}

TEST_F(Gen, TreeAndLinearScanKeepTheSameCollectives) {
    // Load cases 2 and 3 are alternatives and 4 and 5 are free, so several collectives recur under
    // the two leaders and the duplicate test has work to do.
    lists({{1, 1, 0}, {2, 2, 0}, {3, 2, 1}}, {}, {{1, 0, 0}, {2, 1, 1}, {3, 1, 1}, {4, 2, 0}, {5, 2, 0}},
          0);
    LKOM_GEN_RULE* r = rule(12, 1);
    rows(r, {{1, {1, 1, 1.35, 1.0}}, {2, {1, 0.7, 1.5, 0}}, {3, {1, 0.7, 1.5, 0}}});
    generate(r);
    std::vector<std::string> tree = generated();
    Gen_No_RBTree = 1;
    generate(r);
    // The order is compared too: the tree serves to find duplicates and must not change the
    // sequence of the list.
    EXPECT_EQ(generated(), tree);
    // Keeps the comparison from passing on two nearly empty lists.
    EXPECT_GT(tree.size(), 5u);
}

TEST_F(Gen, TheLimitStopsAndIsStoredNegated) {
    std::vector<GenCase> cases;
    // Twelve free load cases have 2^12 = 4096 states, all different because the favourable factor
    // is 1 and not 0. That is more than the limit lets through.
    for (int i = 1; i <= 12; ++i)
        cases.push_back({i, 0, 0});
    lists({{1, 2, 0}}, {}, cases, 0);
    LKOM_GEN_RULE* r = rule(12, 3);
    rows(r, {{1, {1, 1, 2.0, 1.0}}});
    generate(r);
    EXPECT_EQ(N_GENERATED_LKOMS_EXIST, 3001);
    EXPECT_EQ(Gen_Limit_Reached, 1);
    Store_Generation_Rule(v, r);
    // The sign carries the information that the generation was cut off; whoever reads the count
    // must take its absolute value.
    EXPECT_EQ(r->n_generated, -3001);
}

TEST_F(Gen, EntriesOfMissingItemsAreSkipped) {
    lists({{1, 2, 0}, {2, 1, 0}}, {}, {{1, 0, 0}, {2, 1, 0}}, 0);
    LKOM_GEN_RULE* r = rule(12, 3);
    rows(r, {{1, {1, 1, 2.0, 1.0}}, {2, {1, 1, 3.0, 1.0}}});
    // Action 77, load case 99 and imperfection 5 are not in the lists. The last two entries do
    // exist and must still take effect after the skipped ones.
    entries(r, {{1, 77, 1, 0}, {2, 99, 2, 4}, {3, 5, 2, 0}, {2, 2, 2, 0}, {1, 1, 0, 0}});
    Apply_Generation_Rule(r);
    EXPECT_EQ(Einwirkung_Items.items[0].selected, 0);
    EXPECT_EQ(Einwirkung_Items.items[1].selected, 0);
    EXPECT_EQ(Lastfall_Items.items[1].constraint, 2);
    // Load case 1 has no entry, so it keeps 3, both states allowed.
    EXPECT_EQ(Lastfall_Items.items[0].constraint, 3);
    generate(r);
    // Action 1 is not selected, yet its load case takes part in both states: the plain mode does
    // not go by the selection.
    EXPECT_EQ(generated(), (std::vector<std::string>{"1:1.000 2:3.000", "1:2.000 2:3.000"}));
}

TEST_F(Gen, PerActionModeAndPlainMode) {
    lists({{1, 1, 0}, {2, 2, 0}, {3, 2, 1}}, {}, {{1, 0, 0}, {2, 1, 0}, {3, 2, 0}}, 0);
    LKOM_GEN_RULE* r = rule(12, 2);
    rows(r, {{1, {1.0, 1.0, 1.35, 1.0}}, {2, {0.9, 0.8, 1.5, 0}}, {3, {0.9, 0.7, 1.5, 0}}});
    // Selecting the permanent action makes it a leader of its own; load case 1 is held
    // unfavourable.
    entries(r, {{2, 1, 2, 0}, {1, 1, 1, 0}});
    generate(r);
    // Each selected action alone with the leading coefficient: the
    // permanent one, then 2, then 3 (their favourable states drop out).
    EXPECT_EQ(generated(), (std::vector<std::string>{"1:1.350", "1:1.350 2:1.350", "1:1.350 3:1.350"}));
    // This setting tells the procedures apart: the collectives of mode 1 carry 2 here.
    EXPECT_EQ(Auto_Lkom_Verification()->lkom_last->settings[7], 1);
    // First all variable actions together with the accompanying one.
    r->all_variable_together = 1;
    generate(r);
    // The second to fourth come from the joint pass with the accompanying coefficients, 0.8 * 1.5
    // = 1.2 and 0.7 * 1.5 = 1.05. The last two are the single passes with 0.9 * 1.5 = 1.35. The
    // permanent load alone recurs in the single passes and is kept from the first one.
    EXPECT_EQ(generated(), (std::vector<std::string>{"1:1.350", "1:1.350 2:1.200", "1:1.350 3:1.050",
                                                     "1:1.350 2:1.200 3:1.050", "1:1.350 2:1.350",
                                                     "1:1.350 3:1.350"}));
    // Plain: every coefficient 1.0.
    r->mode = 3;
    generate(r);
    EXPECT_EQ(generated(), (std::vector<std::string>{"1:1.350", "1:1.350 2:1.500", "1:1.350 3:1.500",
                                                     "1:1.350 2:1.500 3:1.500"}));
    for (const LKOM_RECORD* l = Auto_Lkom_Verification()->lkom_first; l; l = l->next)
        for (int i = 0; i < l->n_elements; ++i)
            EXPECT_DOUBLE_EQ(l->elements[i].factor, 1.0);
}

TEST_F(Gen, AutomaticFactors) {
    // Permanent, imposed (type 2), special load (99), earthquake (100).
    lists({{1, 1, 0}, {2, 2, 0}, {3, 99, 0}, {4, 100, 0}}, {},
          {{1, 0, 0}, {2, 1, 0}, {3, 2, 0}, {4, 3, 0}}, 0);
    LKOM_GEN_RULE* r = rule(12, 1);
    r->automatic = 1;
    // One digit for each action, so a failure shows the whole pattern. "1110" means that all but
    // the earthquake take part.
    auto valid = [] {
        std::string s;
        for (int i = 0; i < N_Action_Factors; ++i)
            s += Action_Factors[i].valid ? '1' : '0';
        return s;
    };
    // Situation 0 leaves out both the special load and the earthquake, 1 takes in the special
    // load, 2 the earthquake.
    for (int situation : {0, 1, 2}) {
        r->situation_or_per_action = situation;
        Apply_Generation_Rule(r);
        Build_Factor_Tables();
        Restore_Rule_Factor_Rows(r);
        EXPECT_EQ(Design_Situation, situation);
        EXPECT_EQ(valid(), situation == 0 ? "1100" : situation == 1 ? "1110" : "1101") << situation;
        // The selection is what the rule chose, not the factor choice's.
        EXPECT_EQ(Einwirkung_Items.items[0].selected, 0);
        EXPECT_EQ(Einwirkung_Items.items[1].selected, 1);
    }
    // The load-case rows follow their action's row.
    EXPECT_EQ(Load_Case_Factors[3].valid, 1);
    EXPECT_DOUBLE_EQ(Load_Case_Factors[0].unfavourable, Action_Factors[0].unfavourable);
    // A special situation code never takes them.
    v->kind = 71;
    v->definition = Find_Nachweis_Definition(71);
    r->situation_or_per_action = 1;
    Apply_Generation_Rule(r);
    Build_Factor_Tables();
    Restore_Rule_Factor_Rows(r);
    EXPECT_EQ(valid(), "1100");

    // Without an action of type 99 or 100 the situation falls back to 0.
    Free_Generation_Tables();
    // The rule stays as it is and only the lists change, so the situation it asks for no longer
    // fits the actions.
    lists({{1, 1, 0}, {2, 2, 0}}, {}, {{1, 0, 0}, {2, 1, 0}}, 0);
    for (int situation : {1, 2}) {
        r->situation_or_per_action = situation;
        Apply_Generation_Rule(r);
        Build_Factor_Tables();
        Restore_Rule_Factor_Rows(r);
        EXPECT_EQ(Design_Situation, 0);
    }
}

TEST_F(Gen, AutomaticFactorsOfTheOldStandardAndOfDinWithImperfections) {
    lists({{1, 1, 0}, {2, 4, 0}}, {}, {{1, 0, 0}, {2, 1, 0}}, 1);
    LKOM_GEN_RULE* r = rule(14, 3);
    r->automatic = 1;
    r->situation_or_per_action = 0;
    // Runs the steps up to the factor tables and generates nothing. It takes the index of the
    // action, not its number.
    auto unfavourable = [&](int action) {
        Apply_Generation_Rule(r);
        Build_Factor_Tables();
        Restore_Rule_Factor_Rows(r);
        return Action_Factors[action].unfavourable;
    };
    double scaled = unfavourable(0);
    // The definition is shared, so the factor is put back right after the second reading; the
    // checks below count on 1.75.
    v->definition->factor = 1.0;
    double plain = unfavourable(0);
    v->definition->factor = 1.75;
    EXPECT_GT(plain, 0);
    // Same rule and same lists, so the global factor is the only difference between the two
    // readings.
    EXPECT_NEAR(scaled, 1.75 * plain, 1e-12);
    // Imperfections always take factor 1.
    EXPECT_EQ(Imperfection_Factors[0].valid, 1);
    EXPECT_DOUBLE_EQ(Imperfection_Factors[0].unfavourable, 1.0);

    // DIN 1055-100 (mode 0) with imperfections: type 4 takes the fourth
    // "nonlin" value.
    Nachweis_Val_Table("DIN1045_gamma_sup1_nonlin_norm:")[3] = 1.77;
    v->kind = 15;
    v->definition = Find_Nachweis_Definition(15);
    r->mode = 0;
    // Index 1 is the action of type 4. Action 0, of type 1, must not pick up the changed value.
    EXPECT_DOUBLE_EQ(unfavourable(1), 1.77);
    EXPECT_NE(unfavourable(0), 1.77);
    v->kind = 12;
    v->definition = Find_Nachweis_Definition(12);
    // The same lists and the same mode with a kind without imperfections: the value is then taken
    // from elsewhere, although the list still has an imperfection.
    EXPECT_NE(unfavourable(1), 1.77);
}

TEST_F(Gen, KeepingTheSelectionRestoresEveryFlag) {
    std::vector<GenAction> actions;
    std::vector<GenCase> cases;
    for (int i = 0; i < 140; ++i) {
        actions.push_back({i + 1, 2, 0});
        if (i < 3) cases.push_back({i + 1, i, 0});
    }
    lists(actions, {}, cases, 0);
    LKOM_GEN_RULE* r = rule(12, 1);
    rows(r, {{1, {1, 0.7, 1.5, 0}}});
    Apply_Generation_Rule(r);
    // A plain generation leaves every action selected. Alternating flags show both that and a
    // restore that is shifted by one.
    for (int i = 0; i < 140; ++i)
        Einwirkung_Items.items[i].selected = i % 2;
    Build_Factor_Tables();
    Restore_Rule_Factor_Rows(r);
    Generate_Lkoms_Keeping_Selection();
    for (int i = 0; i < 140; ++i)
        ASSERT_EQ(Einwirkung_Items.items[i].selected, i % 2) << i;
    Store_Generation_Rule(v, r);
    // The action entries come first and in list order, so index 139 is the last action. The
    // restored selection, not the one the generation worked with, goes into the rule.
    EXPECT_EQ(r->entries[139].value1, 1);
    EXPECT_EQ(r->entries[138].value1, 0);
}

TEST_F(Gen, StoringANewRuleNumbersAndNamesIt) {
    lists({{1, 2, 0}}, {}, {{1, 0, 0}}, 0);
    LKOM_GEN_RULE* first = rule(12, 1);
    // A number that differs from the count of rules shows that the new one gets 4 + 1 = 5, and not
    // 2.
    first->number = 4;
    Apply_Generation_Rule(first);
    Build_Factor_Tables();
    // Without a rule to store into, the options are taken from these globals, which have to be set
    // beforehand.
    Automatic_Factors = 0;
    Factors_Per_Action = 1;
    LKOM_GEN_RULE* made = Store_Generation_Rule(v, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->number, 5);
    // Padded with blanks to 30 characters, 24 and 6.
    EXPECT_EQ(std::string(made->name), "Generierungsvorschrift 5      ");
    EXPECT_EQ(v->n_rules, 2);
    EXPECT_EQ(made->n_action_rows, 1);
    EXPECT_EQ(made->automatic, 0);
}

TEST_F(Gen, TheRuleLoadGroupTextHasPlainLinesAndFlags) {
    // A special load (type 99) in situation 1: its collectives carry 0x100.
    lists({{1, 1, 0}, {2, 99, 0}}, {}, {{1, 0, 0}, {2, 1, 0}}, 0);
    LKOM_GEN_RULE* r = rule(12, 3);
    rows(r, {{1, {1, 1, 1.35, 1.0}}, {2, {1, 1, 1.0, 0}}});
    // Load case 1 is fixed and load case 2 drops out when favourable, which leaves the two
    // collectives expected below.
    entries(r, {{2, 1, 2, 0}});
    FILE* f = std::tmpfile();
    EXPECT_EQ(Write_Rule_Load_Groups(0, 0, f), 2);
    // The first line is the number of collectives. A collective has its number, the flags in
    // decimal (256 is 0x100), the number of elements and its name padded to 30 characters; its
    // elements follow, one to a line.
    EXPECT_EQ(Nw_Slurp(f), " 2 /\n"
                           "    1 0 1 'Lastkollektiv Auto #1         ' /\n"
                           "        1 1.000000 1.350000 /\n"
                           "    2 256 2 'Lastkollektiv Auto #2         ' /\n"
                           "        1 1.000000 1.350000 /\n"
                           "        2 1.000000 1.000000 /\n");
    std::fclose(f);
    // Emptied afterwards; a rule or verification that is not there gives 0.
    EXPECT_EQ(Auto_Lkom_Verification()->lkom_first, nullptr);
    f = std::tmpfile();
    EXPECT_EQ(Write_Rule_Load_Groups(0, 1, f), 0);
    EXPECT_EQ(Write_Rule_Load_Groups(1, 0, f), 0);
    EXPECT_EQ(Nw_Slurp(f), "");
    std::fclose(f);
    // The model update runs the rule and keeps its count.
    r->n_generated = 0;
    EXPECT_EQ(Update_Verification_Model(), 1);
    EXPECT_EQ(r->n_generated, 2);
    // Nothing has changed since the first call, so the second finds the model up to date.
    EXPECT_EQ(Update_Verification_Model(), 0);
}

// ---- The reference: every state by nested loops -------------------------------------------

struct RefRule {
    std::vector<GenAction> actions;
    std::vector<GenCase> cases; // group 1: load-case group; -1: in the folder
    // Lead, accompany, unfavourable and favourable, in this order. These lists go by position,
    // whereas the generated elements carry numbers.
    std::vector<std::vector<double>> factors; // per action
    std::vector<int> constraint, coupling;    // per load case
    int imperfections = 0;
    std::vector<int> imp_constraint;
};

// Distinct collectives of a rule and mode, by walking every assignment.
size_t reference_count(const RefRule& rr, int mode, bool uses_imps, int allow_none, int several,
                       int signs, int leading_unfav, int together) {
    // A collective is kept as pairs of number and rounded product, and the set drops repeats. The
    // generation instead compares with a tolerance, so the factors of the random rules must lie
    // far enough apart for both to agree.
    std::set<std::vector<std::pair<int, long>>> kept;
    const int n = int(rr.cases.size());
    std::vector<int> group1, folder;
    for (int i = 0; i < n; ++i) {
        if (rr.cases[i].group == 1) group1.push_back(i);
        if (rr.cases[i].group == -1) folder.push_back(i);
    }
    int imps = uses_imps ? rr.imperfections : 0;
    auto visit = [&](int lead_kind, int leading) {
        // lead_kind: 0 enumeration (leading = action index), 1 per action
        // (leading = action index or -1 for all together), 2 plain.
        for (int a1 = 0; a1 < std::max<int>(1, int(group1.size())); ++a1)
            for (int a2 = 0; a2 < std::max<int>(1, int(folder.size())); ++a2) {
                // One load case of the group and one of the folder are picked by the two loops,
                // the rest of their kind stays out. An empty group still gets one pass, because
                // its loop runs at least once.
                std::vector<int> part;
                for (int i = 0; i < n; ++i) {
                    if (rr.cases[i].group == 1 && i != group1[size_t(a1)]) continue;
                    if (rr.cases[i].group == -1 && i != folder[size_t(a2)]) continue;
                    part.push_back(i);
                }
                // Bit p is the state of the p-th load case that takes part: with three of them,
                // bits 5 makes the first and third unfavourable.
                for (long bits = 0; bits < (1L << part.size()); ++bits)
                    for (int on = 0; on < (1 << imps); ++on)
                        for (int sg = 0; sg < (1 << imps); ++sg) {
                            // A sign counts for acting imperfections alone; with on = 1 and sg = 2
                            // the state would repeat one that is visited anyway.
                            if (sg & ~on) continue;
                            if (!signs && sg) continue;
                            // State 0 means not taking part, 1 favourable and 2 unfavourable, the
                            // same numbers as the constraints.
                            std::vector<int> state(size_t(n), 0);
                            for (size_t p = 0; p < part.size(); ++p)
                                state[size_t(part[p])] = (bits >> p) & 1 ? 2 : 1;
                            bool ok = true;
                            for (int i = 0; i < n; ++i) {
                                int c = rr.constraint[size_t(i)];
                                // A load case left out as an alternative cannot break its
                                // constraint.
                                if (state[size_t(i)] > 0 && (c == 1 || c == 2) && state[size_t(i)] != c) ok = false;
                            }
                            for (int k = 0; k < imps; ++k) {
                                int c = rr.imp_constraint[size_t(k)];
                                int s = (on >> k) & 1 ? 2 : 1;
                                if ((c == 1 || c == 2) && s != c) ok = false;
                            }
                            int active = __builtin_popcount(unsigned(on));
                            // Without imperfections active is 0, so the caller has to pass
                            // allow_none as 1 then, or nothing would be kept.
                            if (uses_imps && ((active == 0 && !allow_none) || (active > 1 && !several)))
                                ok = false;
                            // Coupling: members taking part share a state.
                            std::map<int, int> shared;
                            for (int i = 0; i < n; ++i) {
                                int k = rr.coupling[size_t(i)];
                                if (!k || state[size_t(i)] <= 0) continue;
                                int act = rr.cases[size_t(i)].action;
                                // When one action leads, the other variable actions must stay
                                // favourable. Their load cases are exempt from the coupling, or a
                                // coupled case of the leading action could not become
                                // unfavourable.
                                if (lead_kind == 1 && leading >= 0 && act != leading &&
                                    rr.actions[size_t(act)].type != 1)
                                    continue;
                                if (shared.count(k) && shared[k] != state[size_t(i)]) ok = false;
                                shared[k] = state[size_t(i)];
                            }
                            if (lead_kind == 1 && leading >= 0)
                                for (int i = 0; i < n; ++i) {
                                    int act = rr.cases[size_t(i)].action;
                                    // Permanent actions, type 1, may be unfavourable beside the
                                    // leading one.
                                    if (state[size_t(i)] == 2 && act != leading && rr.actions[size_t(act)].type > 1)
                                        ok = false;
                                }
                            if (lead_kind == 0 && leading_unfav) {
                                bool found = false;
                                for (int i = 0; i < n; ++i)
                                    if (state[size_t(i)] == 2 && rr.cases[size_t(i)].action == leading) found = true;
                                if (!found) ok = false;
                            }
                            if (!ok) continue;
                            std::vector<std::pair<int, long>> key;
                            for (int i = 0; i < n; ++i) {
                                if (state[size_t(i)] <= 0) continue;
                                const std::vector<double>& f = rr.factors[size_t(rr.cases[size_t(i)].action)];
                                double gamma = state[size_t(i)] == 2 ? f[2] : f[3];
                                // A single leader gives the leading coefficient to all load cases,
                                // the permanent ones included; the joint pass uses the
                                // accompanying one. In the enumeration the action of the load case
                                // decides.
                                double factor = lead_kind == 2                 ? 1.0
                                                : lead_kind == 1               ? (leading >= 0 ? f[0] : f[1])
                                                : rr.cases[size_t(i)].action == leading ? f[0]
                                                                                       : f[1];
                                double product = factor * gamma;
                                if (product == 0) continue;
                                // Four places as a whole number, so 0.7 * 1.5 becomes 10500 and
                                // rounding noise cannot split equal products.
                                key.push_back({rr.cases[size_t(i)].number, std::lround(product * 10000)});
                            }
                            for (int k = 0; k < imps; ++k)
                                if ((on >> k) & 1) key.push_back({-(k + 1), (sg >> k) & 1 ? -10000 : 10000});
                            if (!key.empty()) kept.insert(key);
                        }
            }
    };
    if (mode == 3) {
        visit(2, 0);
    } else if (mode == 2) {
        if (together) visit(1, -1);
        // The random rules contain no entries for actions, so the default selection applies, and
        // that is the variable actions.
        for (size_t a = 0; a < rr.actions.size(); ++a)
            if (rr.actions[a].type == 2 || rr.actions[a].type == 4) visit(1, int(a));
    } else {
        int variable = 0;
        for (const GenAction& a : rr.actions)
            if (a.type == 2 || a.type == 4) ++variable;
        for (size_t a = 0; a < rr.actions.size(); ++a) {
            bool selected = rr.actions[a].type == 2 || rr.actions[a].type == 4;
            // Variable actions lead if there are some. Otherwise the permanent one does, so a rule
            // with permanent loads alone still gives collectives.
            if (variable > 0 && (rr.actions[a].type == 1 || !selected)) continue;
            visit(0, int(a));
        }
    }
    return kept.size();
}

TEST_F(Gen, RandomRulesKeepAsManyAsTheReferenceInEveryMode) {
    // The fixed seed makes a failing round repeatable; the round and mode in the message lead back
    // to it.
    std::mt19937 rng(1234);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    // Two different products of these values are at least 0.01 apart (0.7 * 0.7 = 0.49 and 0.5 *
    // 1.0), well above the tolerance of 0.001, so the generation and the rounded keys see the same
    // duplicates.
    const double values[] = {0, 0.5, 0.7, 1.0, 1.35, 1.5};
    for (int round = 0; round < 40; ++round) {
        RefRule rr;
        int n_actions = 1 + pick(3);
        for (int a = 0; a < n_actions; ++a)
            rr.actions.push_back({a + 1, a == 0 ? 1 : (pick(3) ? 2 : 4), 0});
        // The unfavourable factor starts at index 1 and is never 0. The other three may be, which
        // tests the dropped elements.
        for (int a = 0; a < n_actions; ++a)
            rr.factors.push_back({values[pick(6)], values[pick(6)], values[1 + pick(5)], values[pick(6)]});
        int n_cases = 2 + pick(7);
        for (int i = 0; i < n_cases; ++i) {
            // The value 3 is free as well, so about half of the load cases have no alternative.
            int kind = pick(4); // 0 free, 1 group 1, 2 in the folder
            rr.cases.push_back({i + 1, pick(n_actions), kind == 1 ? 1 : kind == 2 ? -1 : 0});
            rr.constraint.push_back(pick(4) == 0 ? 1 + pick(2) : 3);
            rr.coupling.push_back(pick(4) == 0 ? 1 + pick(2) : 0);
        }
        rr.imperfections = pick(3);
        for (int k = 0; k < rr.imperfections; ++k)
            rr.imp_constraint.push_back(pick(5) == 0 ? 1 + pick(2) : 3);
        bool uses = pick(2);
        for (int mode : {1, 2, 3}) {
            int allow_none = pick(2), several = pick(2), signs = pick(2), unfav = pick(2), together = pick(2);
            // The model of the previous mode is freed before new lists are made, and the pointer
            // to its verification with it.
            Free_Generation_Tables();
            Free_Verification_Model();
            v = nullptr;
            std::vector<GenFolder> folders = {{"Alternativen", 0, -1, 1, 0}};
            lists(rr.actions, folders, rr.cases, rr.imperfections);
            LKOM_GEN_RULE* r = rule(uses ? 13 : 12, mode);
            std::map<int, std::vector<double>> by_action;
            for (int a = 0; a < n_actions; ++a)
                by_action[a + 1] = rr.factors[size_t(a)];
            rows(r, by_action);
            std::vector<LKOM_RULE_ENTRY> e;
            for (int i = 0; i < n_cases; ++i)
                e.push_back({2, i + 1, rr.constraint[size_t(i)], rr.coupling[size_t(i)]});
            for (int k = 0; k < rr.imperfections; ++k)
                e.push_back({3, k + 1, rr.imp_constraint[size_t(k)], 0});
            entries(r, e);
            r->allow_no_imperfection = allow_none;
            r->allow_several_imperfections = several;
            r->imperfection_signs = signs;
            r->leading_must_be_unfavourable = unfav;
            r->all_variable_together = together;
            generate(r);
            // The generation ignores a forbidden "none" when the list has no imperfections; the
            // reference needs to be told.
            int effective_none = rr.imperfections == 0 ? 1 : allow_none;
            size_t expected = reference_count(rr, mode, uses, effective_none, several, signs, unfav, together);
            ASSERT_EQ(size_t(N_GENERATED_LKOMS_EXIST), expected)
                << "round " << round << " mode " << mode << " uses " << uses;
        }
    }
}

} // namespace test_nwlkgen
