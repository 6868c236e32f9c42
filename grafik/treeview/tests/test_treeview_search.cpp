// The search bar's label search in a shown tree view: the visible lines
// downwards and upwards with wrapping, hidden items skipped, case, the whole
// tree opening a closed branch, scrolling to a hit below the window, and
// the refusals.
#include "treeview_test_util.h"

#include "kvlsearch.h"

namespace {

// Haus (open) > {Dach (closed) > {Ziegel}, ABC, "Versteckt abc" (hidden),
// "abc Raum"}, and then twenty leaves "Blatt N".
std::string search_text() {
    std::string t = " Haus\n2 1 0 24\n Dach\n0 2 0 1\n Ziegel\n0x10 3 0 0\n ABC\n0x10 4 0 0\n"
                    " Versteckt abc\n0x18 5 0 0\n abc Raum\n0x10 6 0 0\n";
    for (int i = 0; i < 20; ++i)
        t += " Blatt " + std::to_string(i) + "\n0x10 " + std::to_string(100 + i) + " 0 0\n";
    return t;
}

class TreeViewSearch : public TreeViewScreen {
  public:
    void SetUp() override {
        TreeViewScreen::SetUp();
        list = newEditList(15, 10);
        ASSERT_NE(list, nullptr);
    }
    void TearDown() override {
        deleteEditList(list);
        TreeViewScreen::TearDown();
    }
    TREEVIEW* shown(int flags) {
        TREEVIEW* v = read_view(search_text());
        EXPECT_NE(v, nullptr);
        TREEVIEW_AREA a{};
        a.flags = TVA_RASTER_FONTS | flags;
        a.x1 = 20, a.y1 = 20, a.x2 = 300, a.y2 = 150;
        a.button_base = 40;
        a.first_line = 1;
        a.first_column = 1;
        EXPECT_EQ(Define_Prop_Sheet(0, 0, 600, 500, 0, 0, "", 30, -1), 0);
        EXPECT_EQ(activateTreeView(v, &a), 1);
        Activate_Prop_Sheet();
        return v;
    }
    int search(TREEVIEW* v, const char* term, int flags) {
        setEditListString(list, term);
        return selectTreeViewString(list, v, flags);
    }
    static int selected_id(const TREEVIEW* v) {
        return v->selected_item ? v->selected_item->id : 0;
    }
    EDIT_LIST* list = nullptr;
};

TEST_F(TreeViewSearch, VisibleLinesInTurnAndRound) {
    // Each step searches from the selection the step before left.
    struct Step {
        const char* term;
        int flags;
        int found, id;
    };
    const Step steps[] = {
        {"abc", 0, 1, 4},                 // no selection: from the first line, case folded
        {"abc", 0, 1, 6},                 // the hidden item between is skipped
        {"abc", 0, 1, 4},                 // round past the end to ABC
        {"abc", SEARCH_UPWARDS, 1, 6},    // upwards round past the top
        {"abc", SEARCH_EXACT_CASE, 1, 6}, // only "abc Raum" has it in lower case: itself again
        {"ABC", SEARCH_EXACT_CASE, 1, 4},
        {"Ziegel", 0, 0, 4}, // inside the closed branch: nothing, nothing changes
        {"fehlt", SEARCH_UPWARDS, 0, 4},
    };
    TREEVIEW* v = shown(0);
    for (const Step& s : steps) {
        EXPECT_EQ(search(v, s.term, s.flags), s.found) << s.term << " " << s.flags;
        EXPECT_EQ(selected_id(v), s.id) << s.term << " " << s.flags;
        if (v->selected_item) {
            EXPECT_EQ(v->table[v->selected_position - 1], v->selected_element);
        }
    }
    EXPECT_FALSE(searchTreeViewItemID(v, nullptr, 2)->item->flags & TV_OPEN);
}

TEST_F(TreeViewSearch, WholeTreeOpensTheBranch) {
    TREEVIEW* v = shown(TVA_WHOLE_TREE);
    ASSERT_EQ(search(v, "Ziegel", 0), 1);
    EXPECT_EQ(selected_id(v), 3);
    EXPECT_TRUE(searchTreeViewItemID(v, nullptr, 2)->item->flags & TV_OPEN);
    EXPECT_EQ(v->table[v->selected_position - 1]->item->id, 3);
    // Hidden items are not found in the whole tree either; upwards from
    // Ziegel round to "abc Raum".
    EXPECT_EQ(search(v, "Versteckt", 0), 0);
    EXPECT_EQ(search(v, "abc", SEARCH_UPWARDS), 1);
    EXPECT_EQ(selected_id(v), 6);
}

TEST_F(TreeViewSearch, HitBelowTheWindowBecomesTheFirstLine) {
    TREEVIEW* v = shown(0);
    ASSERT_LT(v->geo.lines_fit, 20);
    ASSERT_EQ(search(v, "Blatt 12", 0), 1);
    EXPECT_EQ(selected_id(v), 112);
    ASSERT_LE(v->selected_position, v->geo.last_first_line);
    EXPECT_EQ(v->geo.first_line, v->selected_position);
    // A hit already in the window leaves the first line.
    const int first = v->geo.first_line;
    ASSERT_EQ(search(v, "Blatt 13", 0), 1);
    EXPECT_EQ(v->geo.first_line, first);
    // Near the end the window stops at its last first line.
    ASSERT_EQ(search(v, "Blatt 19", 0), 1);
    EXPECT_EQ(v->geo.first_line, v->geo.last_first_line);
    EXPECT_EQ(v->table[v->selected_position - 1]->item->id, 119);
}

TEST_F(TreeViewSearch, Refusals) {
    TREEVIEW* v = shown(0);
    EXPECT_EQ(search(v, "", 0), 0);
    setEditListString(list, "abc");
    EXPECT_EQ(selectTreeViewString(nullptr, v, 0), 0);
    EXPECT_EQ(selectTreeViewString(list, nullptr, 0), 0);
    deactivateTreeView(v);
    EXPECT_EQ(selectTreeViewString(list, v, 0), 0);
    EXPECT_EQ(v->selected_item, nullptr);
}

} // namespace
