// Selection rules: clicks against the maximum, group buttons, clearing,
// duplicates and the named-cut positions.
#include "kw_test_util.h"

namespace {

// One cut, one subgroup of n rows; row i has N = values[i] and My = 7.
std::vector<FORCE_ROW*> rows_of(const char* cut, const std::vector<float>& n) {
    // The builders work on the record opened last, so the order is cut, group, row, values. A row
    // added while its cut has no group would be dropped.
    Add_Cut(cut);
    Add_Group("Nachweis 1");
    std::vector<FORCE_ROW*> rows;
    for (size_t i = 0; i < n.size(); ++i) {
        // Load collectives of a group share one subgroup, which is what keeps all n rows together.
        Add_Row(("Lastkollektiv " + std::to_string(i + 1)).c_str());
        Set_Row_Component("N", n[i]);
        Set_Row_Component("M\xC1", 7.0);
        // Mz differs between the rows of one cut but agrees between rows of equal index in two
        // cuts. DuplicatesWithinAHundredth relies on both.
        Set_Row_Component("M\xD3", static_cast<double>(i));
        rows.push_back(g_kw.cur_row);
    }
    return rows;
}

// One digit per row in tree order, so the rows of a second cut follow those of the first without a
// gap.
std::string selection() {
    std::string s;
    for (FORCE_ROW* row : kw_rows())
        s += row->selected ? '1' : '0';
    return s;
}

TEST(KraftwahlSelection, ClicksAgainstTheMaximum) {
    struct Step {
        // row is an index from 0; changed is the expected return of Click_Row. With maximum 1,
        // clicking the row already selected returns 1 although the selection looks the same.
        int row, changed;
        const char* after;
    };
    struct Case {
        const char* maximum;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        // One: a click moves the selection; the selected row stays selected.
        {"1", {{0, 1, "1000"}, {2, 1, "0010"}, {2, 1, "0010"}, {3, 1, "0001"}}},
        // Three: the fourth click is held back, a selected row can go.
        {"3",
         {{0, 1, "1000"},
          {1, 1, "1100"},
          {2, 1, "1110"},
          {3, 0, "1110"},
          {1, 1, "1010"},
          {3, 1, "1011"}}},
        {"0", {{0, 0, "0000"}, {3, 0, "0000"}}},
        {"-1", {{0, 1, "1000"}, {1, 1, "1100"}, {2, 1, "1110"}, {3, 1, "1111"}, {0, 1, "0111"}}},
    };
    for (const Case& c : cases) {
        // The state is new for each maximum, but the steps of one case build on each other: each
        // string is the selection left by all clicks so far.
        KwState state({"X.QXP", c.maximum, "63", "0", "255"});
        std::vector<FORCE_ROW*> rows = rows_of("S", {1, 2, 3, 4});
        for (const Step& s : c.steps) {
            EXPECT_EQ(Click_Row(rows[static_cast<size_t>(s.row)]), s.changed)
                << c.maximum << " row " << s.row;
            EXPECT_EQ(selection(), s.after) << c.maximum << " row " << s.row;
            // selected_count is a running counter kept apart from the flags in the rows. Counting
            // the flags anew shows a click that updates only one of the two.
            int count = 0;
            for (char ch : selection())
                count += ch == '1';
            EXPECT_EQ(g_kw.selected_count, count);
        }
    }
}

TEST(KraftwahlSelection, GroupButtonsFillTheRoomLeft) {
    KwState state({"X.QXP", "5", "63", "0", "255"});
    std::vector<FORCE_ROW*> one = rows_of("S1", {1});
    std::vector<FORCE_ROW*> ten = rows_of("S2", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    // Takes one of the five places, so the group button of the second cut can fill only four: its
    // first four rows are selected and six stay out.
    Click_Row(one[0]);
    SELECT_SUBGROUP* sub = g_kw.cuts->next->groups->subgroups;
    Select_Group_Rows(sub->sequence);
    EXPECT_EQ(selection(), "1"
                           "1111000000");
    EXPECT_EQ(g_kw.selected_count, 5);
    // A negative sequence number deselects. It touches only that subgroup, so the row in the first
    // cut keeps its mark.
    Select_Group_Rows(-sub->sequence);
    EXPECT_EQ(selection(), "1"
                           "0000000000");
    EXPECT_EQ(g_kw.selected_count, 1);
    // The group's number marks the rows of all its subgroups.
    KwState unlimited({"X.QXP", "-1", "63", "0", "255"});
    // The new KwState has started g_kw over although the earlier one is still in scope. The row
    // pointers in one and ten belong to the old tree and must not be used from here on.
    rows_of("S1", {1, 2});
    Add_Row("Extremierung 1 [a]");
    Add_Row("Extremierung 1 [b]");
    Select_Group_Rows(g_kw.cuts->groups->sequence);
    EXPECT_EQ(selection(), "1111");
    // The two extremes form the second subgroup; its negative number clears them and leaves the
    // two load collectives selected.
    Select_Group_Rows(-g_kw.cuts->groups->subgroups->next->sequence);
    EXPECT_EQ(selection(), "1100");
    Deselect_All_Rows();
    EXPECT_EQ(selection(), "0000");
    EXPECT_EQ(g_kw.selected_count, 0);
    // The pointer has to go together with the flags, or it would still name a row that is no
    // longer selected.
    EXPECT_EQ(g_kw.last_selected, nullptr);
}

TEST(KraftwahlSelection, WhereButtonsAndClicksAreOffered) {
    // 0x9000 is 0x1000 + 0x8000: the first bit locks load-case results, the second summaries. The
    // last argument, 4, is the material mask, so a cut with material bit 2 does not qualify.
    KwState state({"X.QXP", "3", std::to_string(0x9000 | 63), "0", "4"});
    Add_Cut("S");
    Set_Cut_Material(2, "Stahl");
    Add_Group("Einwirkung 1");
    Add_Group("Nachweis 1");
    Add_Row("Zusammenfassung");
    Add_Row("Extremierung 1");
    SELECT_GROUP* results = g_kw.cuts->groups;
    SELECT_GROUP* verification = results->next;
    EXPECT_EQ(Cut_Qualifies(g_kw.cuts), 0);
    // Acts on the current cut even after groups and rows were added, so the same cut now has bit 4
    // and passes the mask.
    Set_Cut_Material(4, "Stahlbeton");
    EXPECT_EQ(Cut_Qualifies(g_kw.cuts), 1);
    EXPECT_EQ(Row_Is_Selectable(results, results->subgroups), 0);
    EXPECT_EQ(Row_Is_Selectable(verification, verification->subgroups), 0);
    // The row names opened two subgroups, the summary first. Only that one is locked; the extreme
    // after it can be selected.
    EXPECT_EQ(Row_Is_Selectable(verification, verification->subgroups->next), 1);
    EXPECT_EQ(Group_Buttons_Shown(verification, nullptr), 1);
    EXPECT_EQ(Group_Buttons_Shown(results, nullptr), 0);
    // With room for one row or none there are no group buttons.
    KwState single({"X.QXP", "1", "63", "0", "4"});
    Add_Cut("S");
    Add_Group("Nachweis 1");
    EXPECT_EQ(Group_Buttons_Shown(g_kw.cuts->groups, nullptr), 0);
    // Points qualify whatever their material.
    KwState points({"X.QXP", "1", "63", "2", "4"});
    Add_Cut("P");
    EXPECT_EQ(Cut_Qualifies(g_kw.cuts), 1);
}

TEST(KraftwahlSelection, DuplicatesWithinAHundredth) {
    struct Case {
        const char* mask;
        std::vector<float> first, second;
        int named;
        // First cut, then second. Of two equal rows the later one loses its mark: 10 against
        // 10.005 clears the first row of S2, 20 against 20.01 clears nothing.
        const char* after;
    };
    const Case cases[] = {
        // N differs by 0.005: duplicates; by 0.01: not.
        {"1",
         {10.0f, 20.0f},
         {10.005f, 20.01f},
         0,
         "11"
         "01"},
        // Mz (the row number) differs, but is not in the mask of N and My.
        {"17",
         {10.0f, 20.0f},
         {10.0f, 20.0f},
         0,
         "11"
         "00"},
        {"32",
         {10.0f, 20.0f},
         {10.0f, 20.0f},
         0,
         "11"
         "00"},
        // Named cuts: only rows of the same cut.
        {"1",
         {10.0f, 20.0f},
         {10.0f, 20.0f},
         1,
         "11"
         "11"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"X.QXP", "-1", c.mask, "0", "255"};
        if (c.named) args.insert(args.end(), {"1", "a"});
        KwState state(args);
        // Sets the mask once more after the state is built, so the case with a named cut also
        // compares N alone.
        if (c.named) g_kw.args.mask = std::atoi(c.mask);
        std::vector<FORCE_ROW*> a = rows_of("S1", c.first);
        std::vector<FORCE_ROW*> b = rows_of("S2", c.second);
        // All rows start selected, which the maximum -1 allows; each 0 in the expected string is
        // thus the work of the duplicate check.
        for (FORCE_ROW* row : kw_rows())
            Click_Row(row);
        int changed = Deselect_Duplicate_Rows();
        EXPECT_EQ(selection(), c.after) << c.mask;
        // The return value is a flag, not a number of rows: "1100" has lost two rows and still
        // gives 1.
        EXPECT_EQ(changed, std::string(c.after) != "1111") << c.mask;
        int count = 0;
        for (char ch : selection())
            count += ch == '1';
        EXPECT_EQ(g_kw.selected_count, count);
    }
}

TEST(KraftwahlSelection, NamedCutPositionsMove) {
    KwState state({"X.QXP", "-1", "63", "0", "255", "2", "links", "rechts"});
    Add_Cut("A");
    Add_Cut("B");
    Add_Cut("C");
    EXPECT_EQ(Assign_Named_Cut(1, 0), 1);
    EXPECT_EQ(Assign_Named_Cut(2, 1), 1);
    // Name 2 moves to C: B is no longer identified.
    EXPECT_EQ(Assign_Named_Cut(2, 2), 1);
    EXPECT_EQ(Cut_At(1)->identified_as, 0);
    EXPECT_EQ(Cut_At(2)->identified_as, 2);
    // The link is kept on both sides and must agree: identified_as holds the position from 1,
    // while named[] is indexed from 0, so name 2 stands in named[1].
    EXPECT_EQ(g_kw.named[1], Cut_At(2));
    // A takes name 2: its name 1 is free again.
    EXPECT_EQ(Assign_Named_Cut(2, 0), 1);
    EXPECT_EQ(g_kw.named[0], nullptr);
    EXPECT_EQ(g_kw.named[1], Cut_At(0));
    EXPECT_EQ(Cut_At(2)->identified_as, 0);
    // Refused assignments return 0: position 3 with two names requested, position 0, and cut index
    // 3 with three cuts.
    EXPECT_EQ(Assign_Named_Cut(3, 0), 0);
    EXPECT_EQ(Assign_Named_Cut(0, 0), 0);
    EXPECT_EQ(Assign_Named_Cut(1, 3), 0);
}

} // namespace
