// The table dialog run in the test's process with hooks that end its
// passes: placement of bar, relief and table, passes asked for by a hook,
// the words given back, the help item, and search terms kept between
// dialogs.
#include "kvlsearch.h"

#include "table_sheet_util.h"

#include "qvegraf.h"
#include "qvemenu.h"

#include <gtest/gtest.h>

#include <vector>

using tabletest::TableSheet;

namespace {

struct Seen {
    int passes = 0;
    int polls = 0;
    std::vector<int> answers; // what the poll hook answers, pass by pass
    int help_active = -1;
    int bar_x = 0, bar_y = 0;
    KVL_TABLE_AREA area{};
    int history = -1;
    int mouse_x = -1, mouse_y = -1; // where the poll hook found the mouse in the last pass
};

void on_start(KVL_TABLE* t, void* data) {
    Seen& s = *static_cast<Seen*>(data);
    ++s.passes;
    s.area = t->area;
    s.bar_x = KVLTableSheetSearchButtons()->x;
    s.bar_y = KVLTableSheetSearchButtons()->y;
    s.history = KVLTableSheetEditList()->entries;
}
int on_poll(KVL_TABLE*, void* data) {
    Seen& s = *static_cast<Seen*>(data);
    ++s.polls;
    s.help_active = PROP_SHEET_MENUE && PROP_SHEET_MENUE->n == 3 ? PROP_SHEET_MENUE->items[1].active : -1;
    msStat(&s.mouse_x, &s.mouse_y);
    const int answer = s.answers[size_t(s.passes - 1)];
    // A pass that asks for another leaves the mouse somewhere else first.
    if (answer & 2) msStCu(300, 200);
    return answer;
}

class TableDialog : public TableSheet {
protected:
    void SetUp() override {
        TableSheet::SetUp();
        Undefine_Prop_Sheet(); // the dialog makes its own
        table = rows_table(100, 20);
        ASSERT_NE(table, nullptr);
        block = KVL_TABLE_AREA{};
        block.x1 = 0;
        block.y1 = 0;
        block.x2 = 639;
        block.y2 = 479;
        block.centre_x = 300;
        block.centre_y = 240;
        block.top_row = 7;
        block.first_column = 3;
    }
    void TearDown() override {
        deleteKVLTable(table);
        TableSheet::TearDown();
    }
    int run(Seen& seen, const char* help = nullptr) {
        KVL_TABLE_SHEET_HOOKS hooks = {on_start, &seen, on_poll, &seen, nullptr, nullptr};
        return KVLTablePropSheetEx("Tabelle", help, table, &block, &hooks);
    }
    KVL_TABLE* table = nullptr;
    KVL_TABLE_AREA block{};
};

TEST_F(TableDialog, PlacementOfBarAndTable) {
    Seen seen;
    seen.answers = {1};
    run(seen);
    ASSERT_EQ(seen.passes, 1);
    const int left = seen.bar_x, top = seen.bar_y - 33;
    EXPECT_EQ(seen.area.x1, left + 8);
    EXPECT_EQ(seen.area.y1, top + 76);
    EXPECT_EQ(seen.area.button_base, 21);
    // A narrow table still gets a sheet as wide as the bar and its edges.
    EXPECT_EQ(seen.area.x2 + 8 - left + 1, 511);
    // Centred on the block's centre, as high as the rectangle allows.
    EXPECT_EQ(left, 300 + 255 - 511 + 1);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(seen.area.y2, 479 - 8);
    EXPECT_FALSE(table->state & 2) << "the table is no longer shown";
}

TEST_F(TableDialog, PollHookAsksForPassesAndClosing) {
    Seen seen;
    seen.answers = {2, 1};
    block.options = 1; // the mouse at words 7 and 8
    block.mouse_x = 5000;
    block.mouse_y = 10;
    const int column = run(seen);
    EXPECT_EQ(seen.passes, 2);
    EXPECT_EQ(seen.mouse_x, 300) << "the next pass puts the mouse where the last one left it";
    EXPECT_EQ(seen.mouse_y, 200);
    // The first pass gave back the position it showed; the second closed.
    EXPECT_EQ(block.top_row, 7);
    EXPECT_EQ(block.first_column, 1) << "20 characters fit: column 3 is no possible first column";
    EXPECT_EQ(column, 1);
    EXPECT_EQ(block.options & 1, 0);

    Seen closing;
    closing.answers = {1};
    block.options = 1;
    block.top_row = 7;
    block.first_column = 3;
    EXPECT_EQ(run(closing), 3);
    EXPECT_EQ(closing.passes, 1);
    EXPECT_EQ(block.top_row, 7) << "a closed dialog leaves words 11 and 12 as given";
    EXPECT_EQ(block.first_column, 3);
    EXPECT_EQ(block.options & 1, 0);
}

TEST_F(TableDialog, HelpItemNeedsAHelpKey) {
    Seen without;
    without.answers = {1};
    run(without);
    EXPECT_EQ(without.help_active, 0);
    Seen with;
    with.answers = {1};
    run(with, "TABELLE");
    EXPECT_EQ(with.help_active, 1);
    EXPECT_EQ(PROP_SHEET_MENUE, nullptr) << "the sheets' menu is put back after the pass";
}

TEST_F(TableDialog, TermsStayForTheNextDialog) {
    Seen first;
    first.answers = {1};
    run(first);
    ASSERT_NE(KVLTableSheetSearchButtons(), nullptr);
    clearSearchButtonsEditList(KVLTableSheetSearchButtons());
    addSearchButtonsString(KVLTableSheetSearchButtons(), "Stahl");
    Seen second;
    second.answers = {1};
    run(second);
    EXPECT_EQ(second.history, 1);
    EXPECT_STREQ(KVLTableSheetEditList()->ring[KVLTableSheetEditList()->newest], "Stahl           ");
}

TEST_F(TableDialog, NullTableOrBlock) {
    EXPECT_EQ(KVLTablePropSheet("x", nullptr, nullptr, &block), 0);
    EXPECT_EQ(KVLTablePropSheet("x", nullptr, table, nullptr), 0);
    KVL_TABLE invalid{};
    KVL_TABLE_AREA before = block;
    EXPECT_EQ(KVLTablePropSheet("x", nullptr, &invalid, &block), 3);
    EXPECT_EQ(block.top_row, before.top_row);
}

} // namespace
