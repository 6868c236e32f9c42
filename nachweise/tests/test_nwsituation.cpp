// Design situations and factor sets: the choice of tables for every row of
// the table-choice table (checked by the tables' default values and the
// message it shows), the snow tables, nachweis.val overrides, suppressed
// messages, the factors of a verification kind, the bridge records by
// action code, the message lines as the frameless box shows them, the
// automatic extremisations of the model, and message A as a sheet.
#include "demo_run_util.h"
#include "golden_png.h"
#include "nad.h"
#include "nw_test_util.h"
#include "nwrules.h"
#include "nwsituation.h"
#include "tool_run_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace test_nwsituation {

const std::string kFixtures = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/";

// The properties of a kind that the choice of tables depends on; the remaining values of a
// definition are the same for the whole list. A mask without bit 0 makes Compute_Kind_Factors
// return nothing.
struct SIT_KIND {
    int kind, mask, limit_state, combination, standard;
};

// A nachweis.def with one definition per kind (values 1, 3, 7, 9, 11).
std::string situation_def(const std::vector<SIT_KIND>& kinds) {
    // Two texts grow side by side: the definitions, and the structure entries that list the same
    // kinds. The structure can be appended only after the loop, because it follows the color
    // block, which in turn follows the last definition.
    std::string text = NW_O NW_C "\n";
    std::string structure;
    for (const SIT_KIND& k : kinds) {
        text += std::to_string(k.kind) + " 0 " + std::to_string(k.mask) + " 0 -1 0 " +
                std::to_string(k.limit_state) + " -1 " + std::to_string(k.combination) + " -1 " +
                std::to_string(k.standard) + "\n" NW_O "Art " + std::to_string(k.kind) +
                NW_C " " NW_O NW_C " " NW_O NW_C "\n0 0 0\n-1\n0\n1.0\n";
        structure += " *" + std::to_string(k.kind) + "(0 0 0 0 0)";
    }
    return text + "#COLORS\n0 0 0 0\n-1 0 0 0\n#STRUCTURE\n" + structure + "\n#\n";
}

// The numbers from 1001 up serve as kinds not named in a rule and show what standard, limit state
// and combination choose by themselves; 33, 43, 71, 81, 214, 331, 1 and 2 are there for choices
// that go by the kind's number. 5001 has mask 0 for the case in KindFactors where nothing comes
// back.
const std::vector<SIT_KIND> kKinds = {
    {1001, 1, 1, 2, 1}, // DIN 1055-100, ultimate, not rare
    {1002, 1, 1, 1, 1}, // DIN 1055-100 with combination code 1
    {71, 1, 1, 2, 1},   {81, 1, 1, 2, 1},   {1003, 1, 2, 1, 1}, // DIN serviceability
    {43, 1, 1, 1, 2},   {2001, 1, 1, 1, 2}, {214, 1, 1, 1, 2},  {2002, 1, 2, 1, 2},
    {4001, 1, 1, 1, 4}, {1, 1, 1, 1, 8},    {2, 1, 1, 1, 8},    {8001, 1, 1, 1, 8},
    {3001, 1, 1, 1, 3}, {331, 1, 1, 1, 16}, {5001, 0, 1, 1, 2}, {33, 1, 1, 2, 1},
};

// Hands out the table in force and not fixed numbers, so the expectations follow the defaults or a
// nachweis.val. The pointer leads to the live table: the test of Update_Verification_Model writes
// through such a pointer, and the factors change.
const double* tab(const char* word) {
    const double* t = Nachweis_Val_Table(word);
    EXPECT_NE(t, nullptr) << word;
    return t;
}

// The factor records of the selection: the selection lists with actions
// (permanent, variable of class 0 with or without the fatigue flag, and
// the given special and earthquake loads) and load cases.
class NwSituation : public ::testing::Test {
  protected:
    TempDir t{"nwsituation"};
    NwScopedEnv scope;
    // The paths and the definitions have to be in place before Read_Nachweis_Def, on whose result
    // verification() relies for its lookup. The globals are put to neutral values, as an earlier
    // test in the same process may have left others.
    void SetUp() override {
        scope.set("DATA", TROV_DATA_DIR);
        scope.set("DRAM", t / "");
        Nw_Fresh(t, situation_def(kKinds));
        ASSERT_EQ(Read_Nachweis_Def(), 1);
        Reset_Current_NAD();
        Suppress_Situation_Messages = 0;
        Force_Special_Situation = 0;
        Snow_Psi_Variant = 0;
        Rule_Situation = -1;
    }
    void TearDown() override {
        Suppress_Situation_Messages = 0;
        Snow_Psi_Variant = 0;
        Rule_Application_Number = CurOb_Application_Number;
        Rule_Situation = -1;
        Free_Verification_Model();
        Free_Action_Model();
        Reset_Current_NAD();
    }
    // Actions 1 permanent, 2 variable (class 0), then special loads 10..
    // and earthquake loads 20..; all selected.
    void actions(int special, int earthquake, int fatigue = 0, int psi_class = 0) {
        // Room is made for the total first, then the items are added: actions(2, 0) gives the
        // numbers 1, 2, 10 and 11. The type sorts them: 1 permanent, 2 variable, 99 special load,
        // 100 earthquake.
        Init_Einwirkung_Items(2 + special + earthquake);
        Add_Einwirkung_Item(1, "G", 1, 0, 0, 0, 0);
        Add_Einwirkung_Item(2, "Q", 2, psi_class, fatigue, 2, 0);
        for (int i = 0; i < special; ++i)
            Add_Einwirkung_Item(10 + i, "A", 99, 0, 0, 4, 0);
        for (int i = 0; i < earthquake; ++i)
            Add_Einwirkung_Item(20 + i, "E", 100, 0, 0, 4, 0);
        // Selecting is a separate step because the factors are computed for selected actions.
        // Compute_Kind_Factors may clear the flag again for special loads.
        for (int i = 0; i < Einwirkung_Items.count; ++i)
            Einwirkung_Items.items[i].selected = 1;
    }
    NACHWEIS_RECORD* verification(int kind) {
        NACHWEIS_RECORD* v = New_Nachweis_Record();
        v->kind = kind;
        v->definition = Find_Nachweis_Definition(kind);
        EXPECT_NE(v->definition, nullptr) << kind;
        return v;
    }
    // Records and the message box's text.
    std::vector<FACTOR_RECORD> situation(NACHWEIS_RECORD* v, int standard, int limit_state,
                                         int combination, int variant, std::string* box,
                                         int per_load_case = 0) {
        // Without a window the message box is printed to stderr, so capturing it gives the box's
        // text. The capture ends right after the call; what the later checks print stays out of
        // box.
        testing::internal::CaptureStderr();
        // Starts at -1 so that a call which returns null without setting the count is caught by
        // the check below: null has to come with the count 0, and an array with another count.
        int n = -1;
        FACTOR_RECORD* r = Compute_Situation_Factors(v, &n, standard, per_load_case, limit_state,
                                                     combination, variant);
        *box = testing::internal::GetCapturedStderr();
        // Copied so that the array can go back through Free_Factor_Records here and the tests have
        // nothing to free. For null the count is taken as 0, which gives an empty vector.
        std::vector<FACTOR_RECORD> records(r, r + (r ? n : 0));
        EXPECT_EQ(r == nullptr, n == 0);
        Free_Factor_Records(r);
        return records;
    }
};

const FACTOR_RECORD* record_of(const std::vector<FACTOR_RECORD>& records, int number) {
    for (const FACTOR_RECORD& r : records)
        if (r.number == number) return &r;
    return nullptr;
}

// ---- The table-choice table ----------------------------------------------------------------

struct CHOICE {
    // inf, sup, lead and accompany name tables that tab() looks up. If lead is null the row
    // expects no records, except with builtin 2, where the Eurocode earthquake tables take the
    // place of the four names. With builtin 1 just the pair inf and sup is replaced, and the psi
    // names still count.
    const char* what;
    int kind, standard, limit_state, combination, variant, special, earthquake;
    const char* inf; // null: the built-in pair named by builtin
    const char* sup;
    const char* lead; // psi tables
    const char* accompany;
    char message; // 'A' .. 'F', 'a' for A with the Eurocode wording, 0 none
    int builtin;  // 1 serviceability pair, 2 earthquake pair and coefficients
};

TEST_F(NwSituation, EveryRowOfTheTableChoice) {
    // clang-format off
    const CHOICE rows[] = {
        {"DIN GZT Sonderlast Variante 0", 1001, 1, 1, 2, 0, 1, 0, "DIN1045_gamma_inf1_linear_spec:", "DIN1045_gamma_sup1_linear_spec:", "DIN1045_psi_1:", "DIN1045_psi_2:", 'A', 0},
        {"DIN GZT Sonderlast Variante 1", 1001, 1, 1, 2, 1, 1, 0, "DIN1045_gamma_inf1_linear_spe1:", "DIN1045_gamma_sup1_linear_spe1:", "DIN1045_psi_1:", "DIN1045_psi_2:", 'A', 0},
        {"DIN GZT Sonderlast Variante 2", 1001, 1, 1, 2, 2, 1, 0, "DIN1045_gamma_inf1_linear_spe2:", "DIN1045_gamma_sup1_linear_spe2:", "DIN1045_psi_1:", "DIN1045_psi_2:", 'A', 0},
        {"DIN GZT Sonderlast Variante 3", 1001, 1, 1, 2, 3, 1, 0, nullptr, nullptr, nullptr, nullptr, 'A', 0},
        {"DIN GZT Erdbeben", 1001, 1, 1, 2, 0, 0, 1, "DIN1045_gamma_inf1_linear_spec:", "DIN1045_gamma_sup1_linear_spec:", "DIN1045_psi_2:", "DIN1045_psi_2:", 'B', 0},
        {"DIN GZT Kombinationscode 1", 1002, 1, 1, 1, 0, 0, 0, "DIN1045_gamma_inf1_linear_mued:", "DIN1045_gamma_sup1_linear_mued:", "DIN1045_psi_mued:", "DIN1045_psi_mued:", 0, 0},
        {"DIN GZT Typ 71", 71, 1, 1, 2, 0, 0, 0, "DIN1045_gamma_inf1_linear_spec:", "DIN1045_gamma_sup1_linear_spec:", "DIN1045_psi_1:", "DIN1045_psi_2:", 0, 0},
        {"DIN GZT Typ 81", 81, 1, 1, 2, 0, 0, 0, "DIN1045_gamma_inf1_linear_spec:", "DIN1045_gamma_sup1_linear_spec:", "DIN1045_psi_2:", "DIN1045_psi_2:", 0, 0},
        {"DIN GZT Variante 0", 1001, 1, 1, 2, 0, 0, 0, "DIN1045_gamma_inf1_linear_norm:", "DIN1045_gamma_sup1_linear_norm:", "DIN1045_psi_X:", "DIN1045_psi_0:", 0, 0},
        {"DIN GZT Variante 1", 1001, 1, 1, 2, 1, 0, 0, "DIN1045_gamma_inf1_linear_nor1:", "DIN1045_gamma_sup1_linear_nor1:", "DIN1045_psi_X:", "DIN1045_psi_0:", 0, 0},
        {"DIN GZT Variante 2", 1001, 1, 1, 2, 2, 0, 0, "DIN1045_gamma_inf1_linear_nor2:", "DIN1045_gamma_sup1_linear_nor2:", "DIN1045_psi_X:", "DIN1045_psi_0:", 0, 0},
        {"DIN GZT Variante 3", 1001, 1, 1, 2, 3, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, 0},
        {"DIN GZG selten, Sonderlast", 1003, 1, 2, 1, 0, 1, 0, "gamma_inf_gebrauch_allways:", "gamma_sup_gebrauch_allways:", "DIN1045_psi_X:", "DIN1045_psi_0:", 'C', 0},
        {"DIN GZG häufig", 1003, 1, 2, 2, 0, 0, 0, "gamma_inf_gebrauch_allways:", "gamma_sup_gebrauch_allways:", "DIN1045_psi_1:", "DIN1045_psi_2:", 0, 0},
        {"DIN GZG quasi-ständig", 1003, 1, 2, 4, 0, 0, 0, "gamma_inf_gebrauch_allways:", "gamma_sup_gebrauch_allways:", "DIN1045_psi_2:", "DIN1045_psi_2:", 0, 0},
        {"DIN GZG Kombination 3", 1003, 1, 2, 3, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, 0},
        {"EC Ermüdung 43", 43, 2, 1, 1, 0, 1, 0, nullptr, nullptr, "Eurocode_psi_1:", "Eurocode_psi_2:", 'D', 1},
        {"EC GZT Sonderlast", 2001, 2, 1, 1, 0, 1, 0, "Eurocode_gamma_inf1_spec:", "Eurocode_gamma_sup1_spec:", "Eurocode_psi_1:", "Eurocode_psi_2:", 'a', 0},
        {"EC GZT Erdbeben", 2001, 2, 1, 1, 0, 0, 1, nullptr, nullptr, nullptr, nullptr, 'B', 2},
        {"EC GZT Typ 214", 214, 2, 1, 1, 0, 0, 0, "Eurocode_gamma_inf1_spec:", "Eurocode_gamma_sup1_spec:", "Eurocode_psi_1:", "Eurocode_psi_2:", 0, 0},
        {"EC GZT", 2001, 2, 1, 1, 0, 0, 0, "Eurocode_gamma_inf1_norm:", "Eurocode_gamma_sup1_norm:", "Eurocode_psi_X:", "Eurocode_psi_0:", 0, 0},
        {"EC GZG selten, Erdbeben", 2002, 2, 2, 1, 0, 0, 1, nullptr, nullptr, "Eurocode_psi_X:", "Eurocode_psi_0:", 'E', 1},
        {"EC GZG häufig", 2002, 2, 2, 2, 0, 0, 0, nullptr, nullptr, "Eurocode_psi_1:", "Eurocode_psi_2:", 0, 1},
        {"EC GZG quasi-ständig", 2002, 2, 2, 4, 0, 0, 0, nullptr, nullptr, "Eurocode_psi_2:", "Eurocode_psi_2:", 0, 1},
        {"DIN 18800 Sonderlast", 4001, 4, 1, 1, 0, 1, 0, "DIN18800_gamma_inf1_spec:", "DIN18800_gamma_sup1_spec:", "DIN18800_psi_H:", "DIN18800_psi_H:", 'F', 0},
        {"DIN 18800", 4001, 4, 2, 1, 0, 0, 0, "DIN18800_gamma_inf1_norm:", "DIN18800_gamma_sup1_norm:", "DIN18800_psi_N:", "DIN18800_psi_H:", 0, 0},
        {"alte Norm Typ 1", 1, 8, 1, 1, 0, 0, 0, "gamma_altenorm_allways_inf:", "gamma_altenorm_NCHW001_sup:", "DIN1045_psi_X:", "DIN1045_psi_X:", 0, 0},
        {"alte Norm Typ 2", 2, 8, 2, 1, 0, 0, 0, "gamma_altenorm_allways_inf:", "gamma_altenorm_NCHW002_sup:", "DIN1045_psi_X:", "DIN1045_psi_X:", 0, 0},
        {"alte Norm andere", 8001, 8, 1, 1, 0, 0, 0, "gamma_altenorm_allways_inf:", "gamma_altenorm_allways_sup:", "DIN1045_psi_X:", "DIN1045_psi_X:", 0, 0},
        {"andere Norm", 3001, 3, 1, 1, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, 0},
    };
    // clang-format on
    const std::pair<char, const char*> letters[] = {
        {'A', "außergewöhnliche Bemessungssituation\"!"},
        {'a', "außergewöhnliche Bemessungssituation\"!"},
        {'B', "Erdbeben-Bemessungssituation"},
        {'C', "Sonderlasten werden beim"},
        {'D', "beim Ermüdungsnachweis"},
        {'E', "beim Gebrauchstauglichkeitsnachweis"},
        {'F', "außergewöhnliche Kombination"}};
    // The fire alternatives of 81 and 214 stay out of this (tested below).
    EC1_TABLES* tables = Get_Current_EC1_Tables();
    const int saved = tables->fire_psi_index_variable;
    // With 1 the row for 214 finds psi_1 for the leading action; 2 would put psi_2 there. The old
    // value is put back after the loop, since later tests get the same tables from
    // Get_Current_EC1_Tables.
    tables->fire_psi_index_variable = 1;
    for (const CHOICE& c : rows) {
        // Each row starts with an empty verification model, and actions() sets up the selection
        // list again. Kind 43 is the one that gets the fatigue flag on its variable action.
        Free_Verification_Model();
        actions(c.special, c.earthquake, c.kind == 43 ? 1 : 0);
        NACHWEIS_RECORD* v = verification(c.kind);
        std::string box;
        std::vector<FACTOR_RECORD> records =
            situation(v, c.standard, c.limit_state, c.combination, c.variant, &box);
        // Checked in both directions: the wanted message has to be there and the others must be
        // missing. 'A' and 'a' share one search text, so both entries match the same box and each
        // has to accept the other letter; with 0 in the row no entry is wanted.
        for (const auto& letter : letters) {
            bool shown = box.find(letter.second) != std::string::npos;
            bool wanted = c.message == letter.first || (c.message == 'a' && letter.first == 'A') ||
                          (c.message == 'A' && letter.first == 'a');
            EXPECT_EQ(shown, wanted) << c.what << ": " << letter.first << " in " << box;
        }
        // builtin 2 has no table names either but does yield records, so it must not be taken for
        // a row without a result.
        if (!c.lead && c.builtin != 2) {
            EXPECT_TRUE(records.empty()) << c.what;
            continue;
        }
        // Every selected action has a record (all kept).
        ASSERT_EQ(records.size(), size_t(2 + c.special + c.earthquake)) << c.what;
        // The gamma tables are read by position: 0 for the permanent action, 1 for the variable
        // one, 5 for a special load. The psi tables are read by the action's psi class, which is 0
        // here.
        const double* inf = c.builtin == 1   ? Eurocode_gamma_inf_service
                            : c.builtin == 2 ? Eurocode_gamma_inf_earthquake
                                             : tab(c.inf);
        const double* sup = c.builtin == 1   ? Eurocode_gamma_sup_service
                            : c.builtin == 2 ? Eurocode_gamma_sup_earthquake
                                             : tab(c.sup);
        const double* lead = c.builtin == 2 ? Eurocode_psi_earthquake : tab(c.lead);
        const double* accompany = c.builtin == 2 ? Eurocode_psi_earthquake : tab(c.accompany);
        const FACTOR_RECORD* g = record_of(records, 1);
        const FACTOR_RECORD* q = record_of(records, 2);
        ASSERT_TRUE(g && q) << c.what;
        EXPECT_EQ(g->lead, 1.0) << c.what;
        EXPECT_EQ(g->accompany, 1.0) << c.what;
        EXPECT_EQ(g->unfavourable, sup[0]) << c.what;
        EXPECT_EQ(g->favourable, inf[0]) << c.what;
        // The fatigue flag of kind 43's variable action: full coefficients.
        EXPECT_EQ(q->lead, c.kind == 43 ? 1.0 : lead[0]) << c.what;
        EXPECT_EQ(q->accompany, c.kind == 43 ? 1.0 : accompany[0]) << c.what;
        EXPECT_EQ(q->unfavourable, sup[1]) << c.what;
        EXPECT_EQ(q->favourable, inf[1]) << c.what;
        if (c.special) {
            const FACTOR_RECORD* a = record_of(records, 10);
            ASSERT_TRUE(a) << c.what;
            EXPECT_EQ(a->unfavourable, sup[5]) << c.what;
            EXPECT_EQ(a->favourable, inf[5]) << c.what;
        }
    }
    tables->fire_psi_index_variable = saved;
}

TEST_F(NwSituation, EurocodeUltimateLimitStateWithTheDefaults) {
    actions(0, 0);
    NACHWEIS_RECORD* v = verification(2001);
    std::string box;
    std::vector<FACTOR_RECORD> r = situation(v, 2, 1, 1, 0, &box);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].number, 1);
    EXPECT_EQ(r[1].number, 2);
    // The columns are leading, accompanying, unfavourable, favourable. The variable action leads
    // with 1 and accompanies with psi_0 = 0.7, so in an unfavourable effect it counts 1.5 * 1 =
    // 1.5 when leading and 1.5 * 0.7 = 1.05 when accompanying; the favourable factor 0 takes it
    // out where it relieves.
    const double want[2][4] = {{1, 1, 1.35, 1}, {1, 0.7, 1.5, 0}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(r[size_t(i)].lead, want[i][0]);
        EXPECT_EQ(r[size_t(i)].accompany, want[i][1]);
        EXPECT_EQ(r[size_t(i)].unfavourable, want[i][2]);
        EXPECT_EQ(r[size_t(i)].favourable, want[i][3]);
    }
    EXPECT_TRUE(box.empty()) << box;
}

TEST_F(NwSituation, SnowTablesOverridesAndSuppressedMessages) {
    // Class 6 (index 6): DIN psi_0 0.5, its snow form 0.7.
    actions(0, 0, 0, 6);
    NACHWEIS_RECORD* v = verification(1001);
    std::string box;
    EXPECT_EQ(situation(v, 1, 1, 2, 0, &box)[1].accompany, 0.5);
    Snow_Psi_Variant = 1;
    EXPECT_EQ(Model.globals.snow, 1); // the same value under both names
    EXPECT_EQ(situation(v, 1, 1, 2, 0, &box)[1].accompany, 0.7);
    Snow_Psi_Variant = 0;
    // nachweis.val reaches the records.
    std::string val = "Eurocode_psi_0: 0.11 0.7 1 0.7 0.7 0 0.5 0.6 0.6 1 0.8\n"
                      "Eurocode_gamma_sup1_norm: 1.25 1.45 1.35 1 1 0\n";
    // Nw_Fresh starts over with both texts, so the definitions have to be read again and the
    // verification made again: the earlier v still refers to a definition from before.
    Nw_Fresh(t, situation_def(kKinds), &val);
    ASSERT_EQ(Read_Nachweis_Def(), 1);
    actions(0, 0);
    v = verification(2001);
    std::vector<FACTOR_RECORD> r = situation(v, 2, 1, 1, 0, &box);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].unfavourable, 1.25);
    EXPECT_EQ(r[1].accompany, 0.11);
    EXPECT_EQ(r[1].unfavourable, 1.45);
    // Suppressed: no message, the same tables.
    Free_Verification_Model();
    actions(2, 0);
    v = verification(1001);
    std::vector<FACTOR_RECORD> shown = situation(v, 1, 1, 2, 0, &box);
    EXPECT_NE(box.find("WARNUNG"), std::string::npos);
    Suppress_Situation_Messages = 1;
    std::vector<FACTOR_RECORD> quiet = situation(v, 1, 1, 2, 0, &box);
    EXPECT_TRUE(box.empty()) << box;
    EXPECT_EQ(
        Factor_Records_Differ(shown.data(), int(shown.size()), quiet.data(), int(quiet.size())), 0);
    // Equal records could also be wrong in the same way; the leading coefficient from psi_1 shows
    // that the accidental tables were chosen although no message appeared.
    EXPECT_EQ(quiet[1].lead, tab("DIN1045_psi_1:")[0]);
}

TEST_F(NwSituation, KindFactors) {
    // Without bit 0 of the application mask: nothing.
    actions(1, 0);
    NACHWEIS_RECORD* v = verification(5001);
    // The odd start values show what the call writes: the count has to become 0 even when nothing
    // is computed.
    int n = 7, standard = 0, by_code = 9, limit_state = 0, combination = 0;
    EXPECT_EQ(Compute_Kind_Factors(v, &n, &standard, &by_code, &limit_state, &combination),
              nullptr);
    EXPECT_EQ(n, 0);
    // Eurocode: the special load is not selected; the outputs are the kind's.
    v = verification(2001);
    FACTOR_RECORD* r = Compute_Kind_Factors(v, &n, &standard, &by_code, &limit_state, &combination);
    // Three actions are in the list but the count is 2, because the call deselects action 10 under
    // this standard. With 8001 below the count is 3 again, so the selection is worked out anew and
    // not merely narrowed from call to call.
    ASSERT_EQ(n, 2);
    EXPECT_EQ(r[1].accompany, 0.7);
    EXPECT_EQ(standard, 2);
    EXPECT_EQ(by_code, 0);
    EXPECT_EQ(limit_state, 1);
    EXPECT_EQ(combination, 1);
    Free_Factor_Records(r);
    // The old standard keeps the special load.
    v = verification(8001);
    r = Compute_Kind_Factors(v, &n, &standard, &by_code, &limit_state, &combination);
    EXPECT_EQ(n, 3);
    Free_Factor_Records(r);
    // DIN fatigue (33): the mued tables; class 0 of psi_mued is 1.
    v = verification(33);
    r = Compute_Kind_Factors(v, &n, &standard, &by_code, &limit_state, &combination);
    ASSERT_EQ(n, 2);
    // Position 1 is the gamma of the variable action. The mued table shows that 33 is chosen by
    // its number: 1001 has the same values in its definition and takes the norm table.
    EXPECT_EQ(r[1].unfavourable, tab("DIN1045_gamma_sup1_linear_mued:")[1]);
    Free_Factor_Records(r);
    // keep_all: class 5 has psi_1 and psi_2 0 under 214; the kind drops the
    // record, the situation keeps it.
    actions(0, 0, 0, 5);
    v = verification(214);
    r = Compute_Kind_Factors(v, &n, &standard, &by_code, &limit_state, &combination);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(r[0].number, 1);
    Free_Factor_Records(r);
    std::string box;
    // Same action, same kind: the record with both coefficients 0 remains here, so the count is 2
    // against 1 above. Code that sets the two results side by side can't rely on equal lengths.
    std::vector<FACTOR_RECORD> kept = situation(v, 2, 1, 1, 0, &box);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1].lead, 0);
    EXPECT_EQ(kept[1].accompany, 0);
}

TEST_F(NwSituation, FireAlternativesTakePsi2ForTheLeadingAction) {
    actions(0, 0);
    NACHWEIS_RECORD* v = verification(214);
    EC1_TABLES* tables = Get_Current_EC1_Tables();
    const int saved = tables->fire_psi_index_variable;
    std::string box;
    tables->fire_psi_index_variable = 1;
    std::vector<FACTOR_RECORD> plain = situation(v, 2, 1, 1, 0, &box);
    tables->fire_psi_index_variable = 2;
    std::vector<FACTOR_RECORD> fire = situation(v, 2, 1, 1, 0, &box);
    // Put back before the first ASSERT, since a failed one would leave the test with the changed
    // index still in the shared tables.
    tables->fire_psi_index_variable = saved;
    ASSERT_EQ(plain.size(), 2u);
    ASSERT_EQ(fire.size(), 2u);
    // Class 0 has psi_1 = 0.5 and psi_2 = 0.3. Index 2 moves the leading coefficient from 0.5 to
    // 0.3; the accompanying one was psi_2 already and stays, and so does the unfavourable gamma.
    EXPECT_EQ(plain[1].lead, 0.5);
    EXPECT_EQ(plain[1].accompany, 0.3);
    EXPECT_EQ(fire[1].lead, 0.3);
    EXPECT_EQ(fire[1].accompany, 0.3);
    EXPECT_EQ(fire[1].unfavourable, plain[1].unfavourable);
    EXPECT_EQ(fire[0].lead, 1.0); // permanent: no coefficient pair to replace
}

// Load cases 1..n in folders with the given action codes (0: no folder).
void bridge_load_cases(const std::vector<int>& codes) {
    Init_Einwirkung_Items(1);
    Add_Einwirkung_Item(1, "Bruecke", 1, 0, 0, 0, 0);
    Init_Ordner_Items(int(codes.size()));
    Init_Lastfall_Items(int(codes.size()));
    for (size_t i = 0; i < codes.size(); ++i) {
        // Folder and load case both derive their link from i and not from the number of folders
        // added, so a code 0 in between does not shift it. For {101, 120, 119, 0, 109} the fifth
        // load case refers to -5 although the list has four folders, and the fourth refers to 0,
        // no folder.
        if (codes[i]) Add_Ordner_Item("Ordner", 0, -1, codes[i], int(i));
        Add_Lastfall_Item(int(i) + 1, "LF", 0, codes[i] ? -(int(i) + 1) : 0);
        Lastfall_Items.items[i].selected = 1;
    }
}

int32_t application_114() {
    return 114;
}

TEST_F(NwSituation, BridgeRecordsByActionCode) {
    // Under an application number that the rules do not accept the situation would stay at -1, and
    // the checks of Rule_Situation below would fail. TearDown puts the pointer back.
    Rule_Application_Number = application_114;
    NACHWEIS_RECORD* v = verification(331);
    // Special load and earthquake together: the accidental situation with
    // the warning; a load case without code gets four zeros.
    bridge_load_cases({101, 120, 119, 0});
    std::string box;
    // The last argument asks for records per load case, so number is the load case here and not
    // the action.
    std::vector<FACTOR_RECORD> r = situation(v, 16, 1, 1, 0, &box, 1);
    EXPECT_EQ(Rule_Situation, 1);
    EXPECT_EQ(box, "[Warnung] Die aktuelle Auswahl enthält sowohl Sonderlasten als\n"
                   "auch Lasten vom Typ \"Erdbeben\". Diese Kombination\n"
                   "ist von der Norm nicht abgedeckt. Sie wird hier als\n"
                   "außergewöhnliche Bemessungssituation behandelt!\n-> OK\n");
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].unfavourable, 1.35); // 331 is U1 whatever the situation
    EXPECT_EQ(r[1].favourable, 1.5);
    EXPECT_EQ(r[3].number, 4);
    EXPECT_EQ(r[3].lead + r[3].accompany + r[3].unfavourable + r[3].favourable, 0);
    // Earthquake alone: situation 2.
    bridge_load_cases({101, 119});
    r = situation(v, 16, 1, 1, 0, &box, 1);
    EXPECT_EQ(Rule_Situation, 2);
    EXPECT_NE(box.find("Bemessungssituation vom Typ \"Erdbeben\"."), std::string::npos);
    // The class-1 form (report 0): special and earthquake load cases are
    // deselected, records that do not act dropped, none without a code.
    bridge_load_cases({101, 120, 119, 0, 109});
    int n = 0, standard, by_code, limit_state, combination;
    FACTOR_RECORD* k = Compute_Kind_Factors(v, &n, &standard, &by_code, &limit_state, &combination);
    // Of five load cases one is left: 120 and 119 are deselected, the one without a code gets no
    // record, and 109 does not act under 331, which leaves 101. Rule_Situation has to be 0
    // afterwards and not the 2 of the call before.
    ASSERT_EQ(n, 1);
    EXPECT_EQ(k[0].number, 1);
    EXPECT_EQ(by_code, 1);
    EXPECT_EQ(Rule_Situation, 0);
    EXPECT_EQ(Lastfall_Items.items[1].selected, 0);
    Free_Factor_Records(k);
    // Nothing left: null with count 0, not the count from before.
    bridge_load_cases({120});
    n = 7;
    EXPECT_EQ(Check_Special_And_Earthquake(v, &n, 0), nullptr);
    EXPECT_EQ(n, 0);
}

TEST_F(NwSituation, RecordsDiffer) {
    const FACTOR_RECORD a[2] = {{1, 1, 1, 1.35, 1}, {2, 1, 0.7, 1.5, 0}};
    // index names the record of b that is changed, with -1 for none, and field says which member.
    // A count_b of 1 tests lists of unequal length whose common part agrees.
    struct {
        int index;
        int field; // 0 number, 1..4 the values
        int count_b;
        int differ;
    } cases[] = {{-1, 0, 2, 0}, {-1, 0, 1, 1}, {0, 0, 2, 1}, {1, 1, 2, 1},
                 {1, 2, 2, 1},  {0, 3, 2, 1},  {1, 4, 2, 1}};
    for (const auto& c : cases) {
        FACTOR_RECORD b[2] = {a[0], a[1]};
        if (c.index >= 0) {
            FACTOR_RECORD& r = b[c.index];
            if (c.field == 0) r.number += 10;
            // The comparison is exact and has no tolerance: 1.000000001 already differs from 1.
            if (c.field == 1) r.lead += 1e-9;
            if (c.field == 2) r.accompany = 0;
            if (c.field == 3) r.unfavourable = 1.5;
            if (c.field == 4) r.favourable = 0.1;
        }
        EXPECT_EQ(Factor_Records_Differ(a, 2, b, c.count_b), c.differ) << c.index << c.field;
    }
    // Two null lists with count 0 are equal, so an empty result that stays empty is not a change.
    EXPECT_EQ(Factor_Records_Differ(nullptr, 0, nullptr, 0), 0);
}

// ---- The message lines as the box shows them ------------------------------------------------

TEST_F(NwSituation, MessageLines) {
    // The empty line in the box is in fact a line holding one blank, and the expectation repeats
    // it exactly. The cases with standards 1 and 4 share this warning; the Eurocode case has a
    // wording of its own, spelled out below.
    const std::string six = "\n \n------- WARNUNG: -------\nEs sind mehrere\nSonderlastfälle\n"
                            "ausgewählt !?!\n-----------------------------";
    const std::string a = "[QVE-Meldung] Einwirkungen vom Typ \"Sonderlast\" bewirken\n"
                          "eine \"außergewöhnliche Bemessungssituation\"!";
    struct {
        const char* what;
        int kind, standard, limit_state, combination, special, earthquake;
        std::string box;
    } cases[] = {
        {"eine Sonderlast", 1001, 1, 1, 2, 1, 0, a + "\n-> OK\n"},
        {"zwei Sonderlasten", 1001, 1, 1, 2, 2, 0, a + six + "\n-> OK\n"},
        {"zwei Sonderlasten Eurocode", 2001, 2, 1, 1, 2, 0,
         a + "\n \n------- WARNUNG: -------\nEs sind mehr als eine\nSonderlasteinwirkung\n"
             "ausgewählt !?!\n-----------------------------\n-> OK\n"},
        {"zwei Erdbeben", 2001, 2, 1, 1, 0, 2,
         "[QVE-Meldung] Einwirkungen vom Typ \"Erdbeben\" bewirken\n"
         "eine \"Erdbeben-Bemessungssituation\"!\n \n------- WARNUNG: -------\nEs sind mehrere\n"
         "Erdbebenlastfälle\nausgewählt !?!\n-----------------------------\n-> OK\n"},
        {"C", 1003, 1, 2, 1, 1, 0,
         "[Warnung] Sonderlasten werden beim\nGebrauchstauglichkeitsnachweis\n"
         "i.d.R. nicht angesetzt!\n-> OK\n"},
        {"D", 43, 2, 1, 1, 0, 1,
         "[Warnung] Sonder- und Erdbebenlasten werden\nbeim Ermüdungsnachweis\n"
         "i.d.R. nicht angesetzt!\n-> OK\n"},
        {"E", 2002, 2, 2, 1, 1, 1,
         "[Warnung] Sonder- und Erdbebenlasten werden\nbeim Gebrauchstauglichkeitsnachweis\n"
         "i.d.R. nicht angesetzt!\n-> OK\n"},
        {"F", 4001, 4, 1, 1, 2, 0,
         "[QVE-Meldung] Einwirkungen vom Typ \"Sonderlast\" bewirken\n"
         "eine \"außergewöhnliche Kombination\"!" +
             six + "\n-> OK\n"},
    };
    for (const auto& c : cases) {
        Free_Verification_Model();
        actions(c.special, c.earthquake);
        NACHWEIS_RECORD* v = verification(c.kind);
        std::string box;
        situation(v, c.standard, c.limit_state, c.combination, 0, &box);
        // Compared whole, unlike in the table-choice test: the heading, the line breaks and the
        // closing "-> OK" belong to the expectation, and an additional line fails.
        EXPECT_EQ(box, c.box) << c.what;
    }
    // The accidental situation forced by the model counts as one special load.
    Free_Verification_Model();
    actions(0, 0);
    Force_Special_Situation = 1;
    std::string box;
    // No special load is selected, yet the message comes, without the warning about several of
    // them. The flag is cleared right after the call, as TearDown does not touch it.
    situation(verification(1001), 1, 1, 2, 0, &box);
    Force_Special_Situation = 0;
    EXPECT_EQ(box, a + "\n-> OK\n");
}

// ---- The automatic extremisations of the model ---------------------------------------------

TEST_F(NwSituation, UpdateGivesAutomaticExtremisationsTheKindFactors) {
    actions(0, 0);
    Init_Lastfall_Items(1);
    Add_Lastfall_Item(1, "LF", 0, 0);
    NACHWEIS_RECORD* v = verification(2001);
    EXTR_RECORD* automatic = New_Extremierung_Record(v);
    automatic->extr_class = 1; // read without a design situation (0)
    // The class tells the two apart: the record of class 1 gets computed factors, while that of
    // class 2 belongs to the user and has to keep its elements.
    EXTR_RECORD* user = New_Extremierung_Record(v);
    user->extr_class = 2;
    user->n_elements = 1;
    // The array is allocated with the library's own function and not with new, because it passes
    // to the model, which TearDown frees. The recognisable values 1 to 4 show afterwards whether
    // the update has touched them.
    user->elements = static_cast<EXTR_ELEMENT*>(
        Alloc_With_Source("test", __LINE__, __func__, sizeof(EXTR_ELEMENT)));
    user->elements[0] = {5, {1, 2, 3, 4}};
    v->n_extr = 2;
    EXPECT_EQ(Update_Verification_Model(), 1);
    EXPECT_EQ(automatic->automatic_kind, 1);
    EXPECT_EQ(user->automatic_kind, 0);
    ASSERT_EQ(automatic->n_elements, 2);
    EXPECT_EQ(automatic->elements[0].number, 1);
    // values holds leading, accompanying, unfavourable and favourable at 0 to 3. Kind 2001 gives
    // the variable action 0.7 from psi_0 and 1.5, the same numbers as in the test of the defaults.
    EXPECT_EQ(automatic->elements[1].values[1], 0.7);
    EXPECT_EQ(automatic->elements[1].values[2], 1.5);
    ASSERT_EQ(user->n_elements, 1);
    EXPECT_EQ(user->elements[0].values[3], 4);
    // Unchanged the second time.
    EXPECT_EQ(Update_Verification_Model(), 0);
    // An override changes the factors: noted as a change.
    Nachweis_Val_Table("Eurocode_gamma_sup1_norm:")[1] = 1.6;
    // Returns 1 because the new 1.6 differs from the stored 1.5; the call before returned 0 with
    // equal factors. The result thus tells whether something changed, not whether the update
    // worked.
    EXPECT_EQ(Update_Verification_Model(), 1);
    EXPECT_EQ(automatic->elements[1].values[2], 1.6);
}

// ---- Through the probe -------------------------------------------------------------------------

const std::string kBridge = std::string(TROV_DEMO_DATA_DIR) + "/BEISPIELE/BRUECKE.QXP";

class NwSituationProbe : public DemoRunTest {
  protected:
    void SetUp() override {
        DemoRunTest::SetUp();
        // The NADS folder is new and empty, so no user document from elsewhere can enter the
        // results.
        std::filesystem::create_directories(dir + "/DRAM/NADS");
        Nw_Set_Env(env, "DATA", TROV_DATA_DIR);
        Nw_Set_Env(env, "DRAM", dir + "/DRAM");
    }
    ToolRun probe(const std::vector<std::string>& args) {
        TempDir t("nwsituation");
        ToolRunInput input;
        input.env = &env;
        return run_tool(t, "nachweise-probe", args, input);
    }
};

TEST_F(NwSituationProbe, UpdatedBridgeModelEqualsTheGolden) {
    ToolRun run = probe({"model", kBridge, "--update", "--daten", TROV_BUILT_TRAEGER_DATA});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, tool_run_slurp(kFixtures + "BRUECKE.update.txt"));
}

TEST_F(NwSituationProbe, SituationOfAVerification) {
    ToolRun run =
        probe({"situation", kFixtures + "SONDERLAST.TXT", "1", "--daten", TROV_NACHWEIS_DEF_DIR});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("Nachweis 1 Art 11 Norm 1 Grenzzustand 1 Kombination 1"),
              std::string::npos)
        << run.out;
    // The special-load actions 7 and 8: the DIN spec pair at position 6.
    EXPECT_NE(run.out.find("Faktoren: 8\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  Nr 7: 1.0000 1.0000 1.0000 1.0000\n"), std::string::npos);
    // The factors go to standard output and the message to standard error, so a script can read
    // the one without the other.
    EXPECT_NE(run.err.find("Sonderlastfälle\nausgewählt !?!"), std::string::npos) << run.err;
    ToolRun missing =
        probe({"situation", kFixtures + "SONDERLAST.TXT", "9", "--daten", TROV_NACHWEIS_DEF_DIR});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("Einen Nachweis 9 gibt es nicht"), std::string::npos);
}

TEST_F(NwSituationProbe, MessageAWithItsWarningAsASheet) {
    // Picture first, then the key: Return answers the sheet, and the run can go on to print its
    // factors. Both lines form one statement whose temporary stream closes at its end, before the
    // probe starts.
    std::ofstream(dir + "/in.txt") << "~100 screenshot " << dir << "/sonderlast.png\n"
                                   << "+100 key Return\n";
    std::vector<std::string> e = env;
    e.push_back("TROVINPUT=" + dir + "/in.txt");
    int code = 0;
    std::string out =
        run_argv({std::string(TROV_BIN_DIR) + "/nachweise-probe", "situation",
                  kFixtures + "SONDERLAST.TXT", "1", "--daten", TROV_NACHWEIS_DEF_DIR, "--fenster"},
                 e, &code);
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(out.find("Faktoren: 8"), std::string::npos) << out;
    EXPECT_TRUE(png_equals_new_golden(dir + "/sonderlast.png", kFixtures + "sonderlast.png"));
}

} // namespace test_nwsituation
