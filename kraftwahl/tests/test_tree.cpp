// The tree of cuts, groups, subgroups and rows: the builders on their own
// and the walk over an export file's links.
#include "kw_test_util.h"

#include "ptrarr.h"

#include <cstring>

namespace {

struct SubgroupView {
    std::string name;
    int kind, open;
    std::vector<std::string> rows; // "kind name"
};

std::vector<SubgroupView> subgroups_of(const SELECT_GROUP* group) {
    std::vector<SubgroupView> out;
    for (const SELECT_SUBGROUP* sub = group ? group->subgroups : nullptr; sub; sub = sub->next) {
        SubgroupView v{sub->name, sub->kind, sub->open, {}};
        for (const FORCE_ROW* row = sub->rows; row; row = row->next)
            v.rows.push_back(std::to_string(row->kind) + " " + row->name);
        out.push_back(v);
    }
    return out;
}

TEST(KraftwahlTreeBuilders, SubgroupsAndRowNamesFromTheTexts) {
    KwState state({"X.QXP", "-1", "63", "0", "255"});
    Add_Cut("Schnitt 1");
    Add_Group("Nachweis 1");
    Add_Row("Lastkollektiv 1 [LK 1]");
    Add_Row("Lastkollektiv 2 [LK 2]");
    Add_Row("Extremierung 2 [Druck]: max My");
    Add_Row("Extremierung 2 [Zug]: max My");
    Add_Row("Zusammenfassung Nachweis 1");
    Add_Row("Generierung 3 [G]");
    Add_Group("Einwirkung 1");
    Add_Row("Lastfall 3 [Eigengewicht]");
    Add_Row("Lastfall 4");
    Add_Row("Lastfall 5 []");
    // A later action joins the cut's one load-case group, wherever the
    // current group is.
    Add_Group("Nachweis 2");
    Add_Group("Einwirkung 2: Wind");
    Add_Row("Lastfall 6: Wind links");
    ASSERT_EQ(g_kw.cut_count, 1);
    SELECT_GROUP* verification = g_kw.cuts->groups;
    ASSERT_NE(verification, nullptr);
    EXPECT_STREQ(verification->name, "Nachweis 1");
    std::vector<SubgroupView> subs = subgroups_of(verification);
    ASSERT_EQ(subs.size(), 4u);
    // All load collectives share one subgroup; only the first row is named by its bracket.
    EXPECT_EQ(subs[0].name, "Lastkollektive");
    EXPECT_EQ(subs[0].kind, KW_SUB_COLLECTIVE);
    EXPECT_EQ(subs[0].rows, (std::vector<std::string>{"4 LK 1", "4 Lastkollektiv 2 [LK 2]"}));
    EXPECT_EQ(subs[1].name, "Extremierung 2 : max My");
    EXPECT_EQ(subs[1].kind, KW_SUB_EXTREME);
    EXPECT_EQ(subs[1].rows,
              (std::vector<std::string>{"4 Druck", "4 Extremierung 2 [Zug]: max My"}));
    EXPECT_EQ(subs[2].kind, KW_SUB_SUMMARY);
    EXPECT_EQ(subs[2].rows, (std::vector<std::string>{"4 Zusammenfassung Nachweis 1"}));
    EXPECT_EQ(subs[3].name, "Generierung 3 ");
    EXPECT_EQ(subs[3].kind, KW_SUB_GENERATED);
    // Actions open one "Lastfallergebnisse" group, a subgroup each.
    SELECT_GROUP* results = verification->next;
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results, g_kw.cuts->results);
    EXPECT_STREQ(results->name, "Lastfallergebnisse");
    ASSERT_NE(results->next, nullptr);
    EXPECT_STREQ(results->next->name, "Nachweis 2");
    EXPECT_EQ(results->next->subgroups, nullptr);
    subs = subgroups_of(results);
    ASSERT_EQ(subs.size(), 2u);
    EXPECT_EQ(subs[0].name, "Einwirkung 1");
    EXPECT_EQ(subs[0].kind, KW_SUB_ACTION);
    EXPECT_EQ(subs[0].rows,
              (std::vector<std::string>{"2 Eigengewicht", "2 Lastfall 4", "2 Lastfall 5 []"}));
    EXPECT_EQ(subs[1].rows, (std::vector<std::string>{"2 Lastfall 6: Wind links"}));
    // Sequence numbers run over groups and subgroups of the whole program.
    EXPECT_EQ(verification->sequence, 1);
    EXPECT_EQ(verification->subgroups->sequence, 2);
    EXPECT_EQ(results->sequence, 6);
    EXPECT_EQ(results->subgroups->sequence, 7);
    // Every row starts with the default label and no forces.
    FORCE_ROW* row = results->subgroups->rows;
    EXPECT_STREQ(row->label, "Lastfallergebnis (charakteristisch)");
    EXPECT_EQ(row->forces[0], 0.0f);
}

TEST(KraftwahlTreeBuilders, NothingWithoutTheRecordTheyNeed) {
    KwState state({"X.QXP", "-1", "63", "0", "255"});
    // No cut: no group, no row, no values anywhere.
    Add_Group("Nachweis 1");
    Add_Row("Lastfall 1");
    Set_Row_Component("N", 5.0);
    Set_Cut_Comment("x");
    EXPECT_EQ(g_kw.cuts, nullptr);
    // A cut without group: rows are dropped.
    Add_Cut("Schnitt 1");
    Add_Row("Lastfall 1");
    Add_Row("Extremierung 1");
    EXPECT_EQ(g_kw.cuts->groups, nullptr);
    // A load case before any subgroup of its group: dropped too.
    Add_Group("Nachweis 1");
    Add_Row("Lastfall 1");
    EXPECT_EQ(g_kw.cuts->groups->subgroups, nullptr);
    // Labels of both kinds of objects are accepted; others ignored.
    Add_Row("Lastkollektiv 1");
    Set_Row_Component("V\xD3", 2.5);
    Set_Row_Component("AMs", -1.25);
    Set_Row_Component("ul", 9.0);
    Set_Row_Component("Vm", 9.0);
    const FORCE_ROW* row = g_kw.cuts->groups->subgroups->rows;
    EXPECT_EQ(row->forces[2], 2.5f);
    EXPECT_EQ(row->forces[4], -1.25f);
    EXPECT_EQ(row->forces[0] + row->forces[1] + row->forces[3] + row->forces[5], 0.0f);
    // The widest value text: "%.2f" at 8 pixels a character.
    EXPECT_EQ(g_kw.widest_value[4], 5 * 8);
}

TEST(KraftwahlTreeBuilders, OptionsCloseGroupsAndSummaries) {
    KwState state({"X.QXP", "-1", std::to_string(0x10 << 8 | 0x80 << 8 | 63), "0", "255"});
    Add_Cut("Schnitt 1");
    Add_Group("Einwirkung 1");
    Add_Group("Nachweis 1");
    Add_Row("Zusammenfassung [x]");
    Add_Row("Extremierung 1");
    EXPECT_EQ(g_kw.cuts->results->open, 0);
    SELECT_GROUP* verification = g_kw.cuts->results->next;
    EXPECT_EQ(verification->open, 1);
    EXPECT_EQ(verification->subgroups->kind, KW_SUB_SUMMARY);
    EXPECT_EQ(verification->subgroups->open, 0);
    EXPECT_EQ(verification->subgroups->next->open, 1);
}

TEST(KraftwahlTreeBuilders, AxisCheckSaysWhatIsWrongAndKeepsTheAxes) {
    KwState state({"X.QXP", "-1", "63", "0", "255"});
    Add_Cut("Schnitt 1");
    struct Case {
        double axes[9];
        std::string said;
    };
    const Case cases[] = {
        {{1, 0, 0, 0, 1, 0, 0, 0, 1}, ""},
        // l twice too long, n leaning.
        {{2, 0, 0, 0, 1, 0.5, 0, 0, 1},
         "l(l)=2.000000 ????\nl(n)=1.118034 ????\nn steht nicht senkrecht auf l und m ????\n"
         "l steht nicht senkrecht auf m und n ????\nm steht nicht senkrecht auf n und l ????\n"},
        // A left-handed system: n is minus l x m.
        {{1, 0, 0, 0, 1, 0, 0, 0, -1},
         "n steht nicht senkrecht auf l und m ????\nl steht nicht senkrecht auf m und n ????\n"
         "m steht nicht senkrecht auf n und l ????\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        Set_Cut_Axes(c.axes);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.said);
        EXPECT_EQ(std::memcmp(g_kw.cuts->axes, c.axes, sizeof c.axes), 0);
    }
}

// The links of the sample, read as the program reads them.
class KraftwahlSampleLinks : public ::testing::Test {
  protected:
    void SetUp() override {
        int32_t pattern[QXP_KEY_WORDS] = {-1, 3, -1, -1, -1, -1, -1};
        ASSERT_EQ(Read_QVEExportFile((kSamples + "SCHNITTE.QXP").c_str(), pattern, &file_, nullptr,
                                     nullptr),
                  1);
    }
    void TearDown() override { Free_QVEExportFile(&file_); }
    QVEExportFile file_;
};

TEST_F(KraftwahlSampleLinks, CutsFollowTheObjectsOfConsecutiveLinks) {
    KwState state({"X.QXP", "-1", "63", "0", "255"});
    Build_Selection_Tree(&file_);
    ASSERT_EQ(g_kw.cut_count, 3);
    EXPECT_STREQ(g_kw.cuts->name, "Schnitt 1: Stab 1 bei s = 0.00 m");
    EXPECT_STREQ(g_kw.cuts->next->next->name, "Plattenbalken Stab 3");
    EXPECT_STREQ(g_kw.cuts->comment, CP850("Stützenanschluss"));
    EXPECT_EQ(g_kw.cuts->next->next->comment, nullptr);
    EXPECT_EQ(g_kw.cuts->next->icon, 1);
    EXPECT_EQ(g_kw.cuts->material_bit, 2);
    EXPECT_EQ(g_kw.cuts->next->next->material_bit, 4);
    EXPECT_EQ(g_kw.cuts->next->origin[1], 4.0);

    // A later link of an earlier object opens a second cut of that name.
    KwState again({"X.QXP", "-1", "63", "0", "255"});
    int n = Count_QVEExportFile_ParamLinks(&file_);
    void* first = Remove_from_PtrArray(file_.links, 0);
    ASSERT_TRUE(Append_to_PtrArray(file_.links, first));
    ASSERT_EQ(Count_QVEExportFile_ParamLinks(&file_), n);
    Build_Selection_Tree(&file_);
    ASSERT_EQ(g_kw.cut_count, 4);
    EXPECT_STREQ(g_kw.cuts_tail->name, g_kw.cuts->name);
    // It holds the one row of that link, in a group of its own.
    ASSERT_NE(g_kw.cuts_tail->results, nullptr);
    EXPECT_STREQ(g_kw.cuts_tail->results->subgroups->rows->name, "Lastfall 1: Eigengewicht");
    EXPECT_EQ(g_kw.cuts_tail->results->subgroups->rows->next, nullptr);
}

TEST_F(KraftwahlSampleLinks, ValuesOfALinkWithoutTargetGoToTheCurrentRow) {
    KwState state({"X.QXP", "-1", "63", "0", "255"});
    // The second link (load case 2 of the first cut) loses its owner.
    QVEExportParamLink* link = Get_QVEExportFile_ParamLink(&file_, 1);
    ASSERT_EQ(link->key[QXP_KEY_TARGET_ID], 112);
    void* owner = link->owner;
    link->owner = nullptr;
    Build_Selection_Tree(&file_);
    link->owner = owner;
    const SELECT_SUBGROUP* action = g_kw.cuts->results->subgroups;
    ASSERT_NE(action->rows, nullptr);
    EXPECT_EQ(action->rows->next, nullptr);
    // Load case 1's row now carries load case 2's values.
    EXPECT_EQ(action->rows->forces[0], -4.0f);
    EXPECT_EQ(action->rows->forces[4], 6.0f);
}

TEST(KraftwahlBarGeometry, RecordsBesideTheExportFile) {
    TempDir t("kwbars");
    KwState state({"X.QXP", "-1", "63", "0", "255"});
    EXPECT_EQ(Read_Bar_Geometry_File((t / "FEHLT.QXP").c_str()), 0);
    EXPECT_EQ(g_kw.bars, nullptr);
    std::ofstream(t / "BOX.XLN") << "0 0 0 0 1 2 3\n";
    EXPECT_EQ(Read_Bar_Geometry_File((t / "BOX.QXP").c_str()), 1);
    EXPECT_EQ(g_kw.bar_count, 1);
    EXPECT_EQ(g_kw.bars->next, nullptr);
    EXPECT_EQ(g_kw.bars->end[2], 3.0f);

    KwState sample({"X.QXP", "-1", "63", "0", "255"});
    EXPECT_EQ(Read_Bar_Geometry_File((kSamples + "SCHNITTE.QXP").c_str()), 1);
    ASSERT_EQ(g_kw.bar_count, 4);
    EXPECT_EQ(g_kw.bars_tail->bar, 3);
    EXPECT_EQ(g_kw.bars_tail->start[0], 4.0f);
    // A record that does not read ends the list.
    std::ofstream(t / "HALB.XLN") << "0 0 0 0 1 1 1\n1 0 0 0 1 0 0\n2 0 0 x\n3 0 0 0 1 0 0\n";
    KwState broken({"X.QXP", "-1", "63", "0", "255"});
    EXPECT_EQ(Read_Bar_Geometry_File((t / "HALB.QXP").c_str()), 1);
    EXPECT_EQ(g_kw.bar_count, 2);
}

} // namespace
