// The search-bar-free pieces of the tree dialogs: the selection list's
// check list and its marks, and the placement of a dialog's sheet and tree.
#include "treeview_dialog_int.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

// Checks the parts of the tree dialogs that need no screen, with fixed numbers. The first test
// builds a check list from texts and marks, toggles two entries through the default check event
// and writes their states back into the same marks array. The other two compute a sheet's
// rectangle from a wanted tree size and the tree's rectangle from a given sheet. Both directions
// have to agree on the margins: 8 pixels left, right and below, 76 above.
TEST(TreeViewSelectionView, BuildsTheCheckListAndHandsTheMarksBack) {
    const char* texts[3] = {"Eins", nullptr, "Drei"};
    int marks[3] = {1, 7, 0};
    const char heading[] = "Auswahl";
    TREEVIEW* v = tv_new_selection_view(heading, texts, 3, marks);
    ASSERT_NE(v, nullptr);
    TREEVIEW_ELEMENT* root = v->root;
    EXPECT_STREQ(root->item->text, "Auswahl");
    EXPECT_NE(root->item->text, heading); // a copy the view owns
    EXPECT_EQ(root->item->id, -1);
    // The mask 0xFFFA drops bits 0 and 2, the checked and partly state, so the root's own mark is
    // not pinned here.
    EXPECT_EQ(root->item->flags & 0xFFFA, 0x8002);
    ASSERT_EQ(noOfTreeViewElementChildren(root), 2);
    TREEVIEW_ELEMENT* eins = root->first_child;
    TREEVIEW_ELEMENT* drei = eins->next_sibling;
    EXPECT_EQ(eins->item->flags, 0x8011);
    EXPECT_EQ(eins->item->id, 0);
    EXPECT_EQ(drei->item->flags, 0x8010);
    // An id is the index into texts, not the position among the children. The null text at index 1
    // makes no child, so Drei is the second child but keeps id 2, and its state returns to
    // marks[2].
    EXPECT_EQ(drei->item->id, 2);
    EXPECT_EQ(drei->item->value, 0);
    // The user unchecks Eins and checks Drei: the marks follow, the entry
    // without a child stays.
    Default_TreeView_Check_Event_Fct(nullptr, eins, 1);
    Default_TreeView_Check_Event_Fct(nullptr, drei, 1);
    tv_selection_marks(v, marks, 3);
    EXPECT_EQ((std::array<int, 3>{marks[0], marks[1], marks[2]}), (std::array<int, 3>{0, 7, 1}));
    EXPECT_EQ(deleteTreeView(v), 1);
    EXPECT_EQ(tv_new_selection_view(nullptr, texts, 3, marks), nullptr);
    // No texts: the heading alone.
    v = tv_new_selection_view("leer", nullptr, 0, nullptr);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->element_count, 1);
    deleteTreeView(v);
}

// A sheet is the wanted size plus 16 across and 84 down, centred, then shifted into bounds and cut
// only where the rectangle is smaller. For a wanted height of 200 that is 284 rows: 400 - 141 =
// 259 down to 542.
TEST(TreeViewDialogPlace, SheetRectangles) {
    const struct {
        const char* what;
        std::array<int, 6> block; // x1, y1, x2, y2, centre x, centre y
        int wanted_w, wanted_h;
        std::array<int, 4> want;
    } cases[] = {
        {"centred", {0, 0, 1023, 767, 500, 400}, 300, 200, {245, 259, 755, 542}},
        {"as large as the rectangle allows",
         {100, 100, 700, 500, 400, 300},
         2000,
         2000,
         {100, 100, 700, 500}},
        {"never narrower than 495 + 16", {0, 0, 1023, 767, 500, 400}, 10, 0, {245, 359, 755, 442}},
        {"pushed off the screen's corner", {0, 0, 1023, 767, 50, 50}, 100, 100, {0, 0, 510, 183}},
        {"kept inside the rectangle",
         {200, 150, 1023, 767, 50, 50},
         100,
         100,
         {200, 150, 710, 333}},
    };
    for (const auto& c : cases) {
        TREEVIEW_AREA b{};
        b.x1 = c.block[0], b.y1 = c.block[1], b.x2 = c.block[2], b.y2 = c.block[3];
        b.centre_x = c.block[4], b.centre_y = c.block[5];
        int r[4];
        tv_dialog_sheet_rect(&b, c.wanted_w, c.wanted_h, 1024, 768, r);
        EXPECT_EQ((std::array<int, 4>{r[0], r[1], r[2], r[3]}), c.want) << c.what;
    }
}

TEST(TreeViewDialogPlace, TreeAreaInsideTheSheet) {
    TREEVIEW_AREA b{};
    b.flags = 0x100;
    b.x1 = 0, b.y1 = 0, b.x2 = 1023, b.y2 = 767;
    b.button_base = 5;
    b.first_line = 3;
    TREEVIEW_AREA want;
    tv_dialog_wanted_area(&b, &want);
    EXPECT_EQ((std::array<int, 4>{want.x1, want.y1, want.x2, want.y2}),
              (std::array<int, 4>{8, 76, 1015, 759}));
    const int sheet[4] = {245, 259, 755, 542};
    TREEVIEW_AREA t;
    tv_dialog_tree_area(&b, sheet, &t);
    EXPECT_EQ((std::array<int, 4>{t.x1, t.y1, t.x2, t.y2}),
              (std::array<int, 4>{253, 335, 747, 534}));
    EXPECT_EQ(t.centre_x, 500);
    // The middle of 335 and 534 is 434.5, cut to 434.
    EXPECT_EQ(t.centre_y, 434);
    // The tree's buttons start 16 above the block's own base: 5 + 16 = 21.
    EXPECT_EQ(t.button_base, 21);
    EXPECT_EQ(t.first_line, 3);
    EXPECT_EQ(t.flags, 0x100);
    EXPECT_EQ(t.mouse_x, 500);
    EXPECT_EQ(t.mouse_y, 434);
    // With option bit 0 the block's mouse, kept in the sheet.
    b.flags |= TV_DIALOG_PLACE_MOUSE;
    b.mouse_x = 1000, b.mouse_y = 10;
    tv_dialog_tree_area(&b, sheet, &t);
    // The limits are the sheet's edges, not the tree's: 1000 becomes 755, and 10 becomes 259
    // although the tree starts at 335.
    EXPECT_EQ(t.mouse_x, 755);
    EXPECT_EQ(t.mouse_y, 259);
    b.mouse_x = 300, b.mouse_y = 400;
    tv_dialog_tree_area(&b, sheet, &t);
    EXPECT_EQ(t.mouse_x, 300);
    EXPECT_EQ(t.mouse_y, 400);
}

} // namespace
