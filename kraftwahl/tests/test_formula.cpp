// Summation formulas: the text of the selected rows and its evaluation on
// a cut's load-case results.
#include "kw_test_util.h"

#include <plat/text.h>

namespace {

const float LF1[6] = {-10, 2, -3, 0.5f, 12, -4};
const float LF2[6] = {-4, 1, -1, 0.2f, 6, -2};
const float LF3[6] = {1, 1, 1, 1, 1, 1};
const float LK1[6] = {-19.5f, 4.2f, -5.55f, 0.975f, 25.2f, -8.4f};

void row_with(const char* text, const float* forces, const char* label = nullptr) {
    static const char* const kLabels[6] = {"N", "V\xC1", "V\xD3", "T", "M\xC1", "M\xD3"};
    Add_Row(text);
    for (int c = 0; c < 6; ++c)
        Set_Row_Component(kLabels[c], forces[c]);
    if (label) Set_Row_Label(label);
}

// One cut with three load cases, a verification with a load collective, an
// extremisation and summaries, and a second cut without load cases.
void build_cuts() {
    Add_Cut("Schnitt 1");
    Add_Group("Einwirkung 1");
    row_with("Lastfall 1: G", LF1);
    row_with("Lastfall 2: Q", LF2);
    row_with("Lastfall 3: W", LF3);
    Add_Group("Nachweis 1");
    row_with("Lastkollektiv 1: LK 1", LK1, "LK 1");
    row_with("Extremierung 1: max My", LK1, "1.35*Lf1+1.5*Lf2");
    row_with("Zusammenfassung Nachweis 1 [a]", LK1, "Ex:1.35*Lf1+1.5*Lf2");
    row_with("Zusammenfassung Nachweis 1 [b]", LK1, "LK 1");
    Add_Group("Bemessung");
    row_with("Lastkollektiv 7", LK1, "LK 7");
    Add_Cut("Schnitt 2");
    Add_Group("Nachweis 2");
    row_with("Lastkollektiv 1: LK 1", LF3, "LK 1");
}

struct FormulaCase {
    const char* text;
    std::vector<std::string> labels; // of the new rows
    std::vector<std::vector<float>> forces;
    const char* console;
};

std::vector<float> sum(std::initializer_list<std::pair<float, const float*>> terms) {
    std::vector<float> out(6, 0.0f);
    for (int c = 0; c < 6; ++c) {
        float s = 0.0f;
        for (const auto& t : terms)
            s += t.first * t.second[c];
        out[static_cast<size_t>(c)] = s;
    }
    return out;
}

TEST(KraftwahlFormulas, EvaluationLineByLine) {
    const std::vector<float> zero(6, 0.0f);
    const std::string not_found = "*** Fehler: Lastkollektiv nicht gefunden";
    const std::string error = "Make_Result: Error in MainLoop\n";
    const FormulaCase cases[] = {
        {"Ex:1.35*Lf1+1.5*Lf2\n", {"Ex:1.35*Lf1+1.5*Lf2"}, {sum({{1.35f, LF1}, {1.5f, LF2}})}, ""},
        {"X:Lf3", {"X:Lf3"}, {sum({{1.0f, LF3}})}, ""},
        // A factor after a load case ends everything, this line included.
        {"X:Lf1*1.5\nY:Lf2\n", {}, {}, error.c_str()},
        {"A:1.5\nB:Lf2", {}, {}, error.c_str()},
        {"A:(Lf1)Lf2", {}, {}, error.c_str()},
        // A line without ":" ends the evaluation.
        {"A:Lf1\nohne Doppelpunkt\nB:Lf2", {"A:Lf1"}, {sum({{1.0f, LF1}})}, ""},
        // Factors before a parenthesis hold for every load case in it.
        {"P:1.35*(Lf1+Lf2)+1.5*Lf3",
         {"P:1.35*(Lf1+Lf2)+1.5*Lf3"},
         {sum({{1.35f, LF1}, {1.35f, LF2}, {1.5f, LF3}})},
         ""},
        {"P:2*(0.5*Lf1+Lf2)", {"P:2*(0.5*Lf1+Lf2)"}, {sum({{1.0f, LF1}, {1.0f, LF2}})}, ""},
        {"A:Lf1)", {"A:Lf1)"}, {sum({{1.0f, LF1}})}, ""},
        // Tokens that begin no term end silently; blanks are no exception.
        {"A:-Lf1\nB:Lf2", {}, {}, ""},
        {"A:Lf 1", {}, {}, ""},
        // An empty formula and an unknown load case give zeros.
        {"A:\nB:Lf9\n", {"A:", "B:Lf9"}, {zero, zero}, ""},
        // References to load collectives: found, not found (evaluation goes on),
        // unreadable (an error row, then the end).
        {"Lk[1]:LK 1", {"Lk[1]:LK 1"}, {std::vector<float>(LK1, LK1 + 6)}, ""},
        {"Lk[3]:LK 1\nA:Lf2", {not_found, "A:Lf2"}, {zero, sum({{1.0f, LF2}})}, ""},
        {"Lk[1]:LK 9\n", {not_found}, {zero}, ""},
        {"Lkx:LK 1\nA:Lf2", {not_found}, {zero}, ""},
        {"Lk[0]:LK 1\nA:Lf2", {not_found}, {zero}, ""},
    };
    for (const FormulaCase& c : cases) {
        KwState state({"X.QXP", "-1", "63", "0", "255"});
        build_cuts();
        testing::internal::CaptureStdout();
        SELECT_SUBGROUP* sub = Evaluate_Formulas(0, c.text);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.console) << c.text;
        ASSERT_NE(sub, nullptr);
        EXPECT_STREQ(sub->name, "Satz kopierter Summierungsformeln");
        EXPECT_EQ(sub->kind, KW_SUB_FORMULA_SET);
        std::vector<std::string> labels;
        int line = 0;
        for (const FORCE_ROW* row = sub->rows; row; row = row->next, ++line) {
            labels.push_back(row->label);
            EXPECT_EQ(row->kind, 4);
            EXPECT_EQ(std::string(row->name), "Zeile " + std::to_string(line + 1) + ":") << c.text;
            if (line >= static_cast<int>(c.forces.size())) continue;
            for (int k = 0; k < 6; ++k)
                EXPECT_EQ(row->forces[k],
                          c.forces[static_cast<size_t>(line)][static_cast<size_t>(k)])
                    << c.text << " line " << line << " component " << k;
        }
        EXPECT_EQ(labels, c.labels) << c.text;
        EXPECT_EQ(g_kw.formula_subgroup, sub);
        EXPECT_EQ(g_kw.cuts->open, 1);
    }
}

TEST(KraftwahlFormulas, EveryEvaluationAddsASetToOneGroup) {
    KwState state({"X.QXP", "-1", "63", "0", "255"});
    build_cuts();
    // A cut without load cases gives zeros.
    SELECT_SUBGROUP* first = Evaluate_Formulas(1, "A:Lf1\n");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->rows->forces[0], 0.0f);
    SELECT_SUBGROUP* second = Evaluate_Formulas(1, "A:Lf1\n");
    SELECT_GROUP* group = g_kw.cuts->next->groups->next;
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(plat_cp850_to_utf8(group->name), "temporäre, benutzerdefinierte Kombinationen");
    EXPECT_EQ(group->next, nullptr);
    EXPECT_EQ(group->subgroups, first);
    EXPECT_EQ(first->next, second);
    EXPECT_EQ(Evaluate_Formulas(2, "A:Lf1\n"), nullptr);
}

TEST(KraftwahlFormulas, SumsInSinglePrecisionOneAdditionAtATime) {
    KwState state({"X.QXP", "-1", "63", "0", "255"});
    const float big[6] = {16777216.0f, 0, 0, 0, 0, 0}, one[6] = {1, 0, 0, 0, 0, 0};
    Add_Cut("S");
    Add_Group("Einwirkung 1");
    row_with("Lastfall 1: G", big);
    row_with("Lastfall 2: Q", one);
    row_with("Lastfall 3: W", one);
    // In double the sum would be 2^24 + 2, which a float holds; each single
    // addition of 1 to 2^24 is lost.
    SELECT_SUBGROUP* sub = Evaluate_Formulas(0, "A:Lf1+Lf2+Lf3\n");
    ASSERT_NE(sub, nullptr);
    ASSERT_NE(sub->rows, nullptr);
    EXPECT_EQ(sub->rows->forces[0], 16777216.0f);
}

TEST(KraftwahlFormulas, NewRowsAreSelectedUpToTheMaximum) {
    KwState state({"X.QXP", "2", "63", "0", "255"});
    build_cuts();
    ASSERT_EQ(Click_Row(kw_row("Schnitt 1", "Lastfall 1: G")), 1);
    SELECT_SUBGROUP* sub = Evaluate_Formulas(0, "A:Lf1\nB:Lf2\nC:Lf3\nD:Lf1\nE:Lf2\n");
    EXPECT_EQ(sub->rows->selected, 1);
    EXPECT_EQ(sub->rows->next->selected, 1);
    EXPECT_EQ(sub->rows->next->next->selected, 0);
    EXPECT_EQ(kw_row("Schnitt 1", "Lastfall 1: G")->selected, 0);
    EXPECT_EQ(g_kw.selected_count, 2);

    // In named-cut mode the selection stays as it is.
    KwState named({"X.QXP", "2", "63", "0", "255", "1", "links"});
    build_cuts();
    ASSERT_EQ(Click_Row(kw_row("Schnitt 1", "Lastfall 1: G")), 1);
    sub = Evaluate_Formulas(0, "A:Lf1\nB:Lf2\n");
    EXPECT_EQ(sub->rows->selected, 0);
    EXPECT_EQ(kw_row("Schnitt 1", "Lastfall 1: G")->selected, 1);
    EXPECT_EQ(g_kw.selected_count, 1);
}

TEST(KraftwahlFormulas, TextOfTheSelectedRows) {
    KwState state({"X.QXP", "-1", "63", "0", "255"});
    build_cuts();
    EXPECT_EQ(Build_Formula_Text(nullptr), "");
    for (FORCE_ROW* row : kw_rows())
        Click_Row(row);
    SELECT_SUBGROUP* set = Evaluate_Formulas(1, "Ex:1.35*Lf1\n");
    ASSERT_EQ(set->rows->selected, 1);
    // Everything selected again (the evaluation cleared the selection).
    for (FORCE_ROW* row : kw_rows())
        if (!row->selected) Click_Row(row);
    EXPECT_EQ(Build_Formula_Text(g_kw.cuts),
              "Ex:Lf1\nEx:Lf2\nEx:Lf3\n"
              "Lk[1]:LK 1\nEx:1.35*Lf1+1.5*Lf2\nEx:1.35*Lf1+1.5*Lf2\nLk[1]:LK 1\n"
              "Lk[?]:LK 7\n");
    EXPECT_EQ(Build_Formula_Text(g_kw.cuts->next), "Lk[2]:LK 1\nEx:1.35*Lf1\n");
    EXPECT_EQ(Build_Formula_Text(nullptr),
              Build_Formula_Text(g_kw.cuts) + Build_Formula_Text(g_kw.cuts->next));
    // Applied to its own cut, the text gives the rows again.
    std::string text = Build_Formula_Text(g_kw.cuts);
    SELECT_SUBGROUP* again = Evaluate_Formulas(0, text.c_str());
    const FORCE_ROW* row = again->rows;
    for (int i = 0; i < 3; ++i)
        row = row->next;
    ASSERT_NE(row, nullptr);
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(row->forces[c], LK1[c]);
    EXPECT_NEAR(row->next->forces[0], LK1[0], 1e-5);
}

} // namespace
