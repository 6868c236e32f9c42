// Items made by Create_Tree_Entry: the view owns them and frees them with
// their elements, and their fields reach the elements unchanged.
#include "treeview.h"

#include <gtest/gtest.h>

#include <cstring>

namespace treeview_entry_test {

TEST(TreeViewEntry, OwnedCopyWithFlagsPictureAndUserData) {
    char text[] = "Stirnplattenanschluss";
    TREEVIEW_ITEM* item = Create_Tree_Entry(text, TV_LEAF, 1, 4711);
    ASSERT_NE(item, nullptr);
    text[0] = 'X'; // the item keeps its own copy
    EXPECT_STREQ(item->text, "Stirnplattenanschluss");
    EXPECT_EQ(item->flags, TV_LEAF | TV_OWNED);
    EXPECT_EQ(item->value, 1);
    EXPECT_EQ(item->id, 4711);
    EXPECT_EQ(Create_Tree_Entry(nullptr, 0, 0, 0), nullptr);

    // Built into a view and freed with it (the sanitizer pass sees a leak or
    // a double free).
    TREEVIEW* view = newTreeView();
    ASSERT_NE(view, nullptr);
    TREEVIEW_ELEMENT* root = addTreeViewItem(view, nullptr, Create_Tree_Entry("Detailnachweise", 2, 0, 0));
    ASSERT_NE(root, nullptr);
    TREEVIEW_ELEMENT* leaf = addTreeViewItem(view, root, item);
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->item, item);
    EXPECT_EQ(searchTreeViewItemID(view, root, 4711), leaf);
    deleteTreeView(view);
}

} // namespace treeview_entry_test
