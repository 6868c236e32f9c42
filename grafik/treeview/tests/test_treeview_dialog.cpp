// The tree dialog run in the test's process with hooks that end its
// passes: placement of bar and tree, the pass asked for by a hook with the
// mouse kept, the words given back, the help item, Cancel's marks, and the
// refusals.
#include "treeview_dialog_int.h"
#include "treeview_test_util.h"

#include "kvlsearch.h"
#include "qvemenu.h"

namespace {

struct Seen {
    int passes = 0;
    std::vector<int> answers; // what the poll hook answers, pass by pass
    int help_active = -1;
    int bar_x = 0, bar_y = 0;
    TREEVIEW_AREA area{};
    int mouse_x = -1, mouse_y = -1; // where the poll hook found the mouse in the last pass
    int ended = 0;
    bool shown_at_end = true;
};

void on_start(TREEVIEW* v, void* data) {
    Seen& s = *static_cast<Seen*>(data);
    ++s.passes;
    s.area = v->area;
    s.bar_x = TreeViewSheetSearchButtons()->x;
    s.bar_y = TreeViewSheetSearchButtons()->y;
}
int on_poll(TREEVIEW*, void* data) {
    Seen& s = *static_cast<Seen*>(data);
    s.help_active =
        PROP_SHEET_MENUE && PROP_SHEET_MENUE->n == 3 ? PROP_SHEET_MENUE->items[1].active : -1;
    msStat(&s.mouse_x, &s.mouse_y);
    const int answer = s.answers[size_t(s.passes - 1)];
    // A pass that asks for another leaves the mouse somewhere else first.
    if (answer & 2) msStCu(300, 200);
    return answer;
}
void on_end(TREEVIEW* v, void* data) {
    Seen& s = *static_cast<Seen*>(data);
    ++s.ended;
    s.shown_at_end = v->state & 2;
}

class TreeViewDialog : public TreeViewScreen {
  public:
    void SetUp() override {
        TreeViewScreen::SetUp();
        view = read_view(
            " Haus\n2 1 0 3\n Dach\n0x10 2 0 0\n Keller\n0x11 3 0 0\n Garten\n0x10 4 0 0\n");
        ASSERT_NE(view, nullptr);
        block = TREEVIEW_AREA{};
        block.x1 = 0, block.y1 = 0, block.x2 = 639, block.y2 = 479;
        block.centre_x = 300, block.centre_y = 240;
        block.first_line = 1, block.first_column = 1;
    }
    int run(Seen& seen, const char* help = nullptr) {
        TREEVIEW_SHEET_HOOKS hooks = {on_start, &seen, on_poll, &seen, on_end, &seen};
        return TreeViewPropSheetEx("Baum", help, view, &block, &hooks);
    }
    TREEVIEW* view = nullptr;
    TREEVIEW_AREA block{};
};

TEST_F(TreeViewDialog, PlacementOfBarAndTree) {
    Seen seen;
    seen.answers = {1};
    EXPECT_EQ(run(seen), 0);
    ASSERT_EQ(seen.passes, 1);
    const int left = seen.bar_x, top = seen.bar_y - 33;
    EXPECT_EQ(seen.area.x1, left + 8);
    EXPECT_EQ(seen.area.y1, top + 76);
    EXPECT_EQ(seen.area.button_base, 21);
    // A small tree still gets a sheet as wide as the bar and its edges,
    // centred on the block's centre.
    EXPECT_EQ(seen.area.x2 + 8 - left + 1, 511);
    EXPECT_EQ(left, 300 + 255 - 511 + 1);
    EXPECT_EQ(seen.ended, 1);
    EXPECT_FALSE(seen.shown_at_end) << "the end hook runs with the view taken out";
    EXPECT_EQ(Inquire_Prop_Sheet_Stack(), -1) << "the sheet is closed";
}

TEST_F(TreeViewDialog, PassesKeepMouseAndGiveBackTheWords) {
    struct Case {
        std::vector<int> answers;
        int result, passes;
    };
    const Case cases[] = {
        {{0x6, 0x1}, 0, 2},
        {{0x11}, 1, 1},
        {{0x6, 0x15}, 1, 2},
    };
    for (const Case& c : cases) {
        Seen seen;
        seen.answers = c.answers;
        block.flags = TV_DIALOG_PLACE_MOUSE;
        block.mouse_x = 5000, block.mouse_y = 250;
        block.centre_x = 300, block.centre_y = 240;
        EXPECT_EQ(run(seen), c.result);
        EXPECT_EQ(seen.passes, c.passes);
        if (c.passes == 2) {
            EXPECT_EQ(seen.mouse_x, 300) << "the next pass puts the mouse where the last left it";
            EXPECT_EQ(seen.mouse_y, 200);
        } else {
            // Clamped into the sheet.
            EXPECT_EQ(seen.mouse_x, seen.bar_x + 510);
            EXPECT_EQ(seen.mouse_y, 250);
        }
        EXPECT_EQ(block.flags & TV_DIALOG_PLACE_MOUSE, 0);
        EXPECT_EQ(block.centre_x, 300);
        EXPECT_EQ(block.first_line, 1);
    }
}

TEST_F(TreeViewDialog, HelpItemNeedsAHelpKey) {
    Seen without;
    without.answers = {1};
    run(without);
    EXPECT_EQ(without.help_active, 0);
    Seen with;
    with.answers = {1};
    run(with, "BAUM");
    EXPECT_EQ(with.help_active, 1);
    EXPECT_EQ(PROP_SHEET_MENUE, nullptr) << "the sheets' menu is put back after the pass";
}

TEST_F(TreeViewDialog, CancelButtonPutsTheMarksBack) {
    // Open the dialog with a hook that changes the marks first; Cancel is
    // then clicked on the bar's cancel button.
    struct Hook {
        static void start(TREEVIEW* v, void* data) {
            Seen& s = *static_cast<Seen*>(data);
            ++s.passes;
            s.bar_x = TreeViewSheetSearchButtons()->x;
            s.bar_y = TreeViewSheetSearchButtons()->y;
            TREEVIEW_ELEMENT* garten = searchTreeViewItemID(v, nullptr, 4);
            setTreeViewItemState(v, 0, garten, TV_CHECKED);
            clearTreeViewItemState(v, 0, searchTreeViewItemID(v, nullptr, 3), TV_CHECKED);
            click(s.bar_x + 417 + 6, s.bar_y + 6 + 6);
        }
    };
    const int32_t root_before = view->root->item->flags;
    Seen seen;
    TREEVIEW_SHEET_HOOKS hooks = {Hook::start, &seen, nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(TreeViewPropSheetEx("Baum", nullptr, view, &block, &hooks), 0);
    EXPECT_EQ(seen.passes, 1);
    EXPECT_FALSE(searchTreeViewItemID(view, nullptr, 4)->item->flags & TV_CHECKED);
    EXPECT_TRUE(searchTreeViewItemID(view, nullptr, 3)->item->flags & TV_CHECKED);
    EXPECT_EQ(view->root->item->flags, root_before);
}

TEST_F(TreeViewDialog, Refusals) {
    EXPECT_EQ(TreeViewPropSheet("x", nullptr, nullptr, &block), 0);
    EXPECT_EQ(TreeViewPropSheet("x", nullptr, view, nullptr), 0);
    TREEVIEW invalid{};
    TREEVIEW_AREA before = block;
    EXPECT_EQ(TreeViewPropSheet("x", nullptr, &invalid, &block), 0);
    EXPECT_EQ(block.first_line, before.first_line);
    int marks[2] = {1, 0};
    const char* texts[2] = {"a", "b"};
    EXPECT_EQ(TreeViewSelectionList(0, 0, 639, 479, "x", nullptr, nullptr, texts, marks, 2, nullptr,
                                    nullptr),
              0);
    EXPECT_EQ(marks[0], 1);
}

} // namespace
