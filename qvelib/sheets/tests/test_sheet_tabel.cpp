// Tables in the test's own process: filling, reading and their lines, the
// check with its repairs, line ids and the line operations, choice-list
// lookups, and the drawing of cells, line numbers and the ridge.
#include "sheet_events_util.h"

#include "qvemenu.h"
#include "qvetabel.h"

#include <cstring>
#include <functional>
#include <string>

namespace {

// Builds tables on an open sheet and checks their contents, console lines and pixels. A table and
// its columns are members of the sheet, addressed by the index their add function returns. Filling
// appends cells to one column or to the lock list; Re_Check_Tabel or activating the sheet then
// settles the line count, evens out the lists and numbers the lines. The line operations come
// after that and work on the PS_TABEL itself, and they have to keep the columns, ids and locks at
// equal length.
class SheetTabel : public SheetTest {
  protected:
    // The base fixture has to be ready before a sheet can be opened on it.
    void SetUp() override {
        SheetTest::SetUp();
        open_sheet();
    }
    // A test stopped by an ASSERT may leave the failure counter armed or input staged. Both are
    // cleared, along with the message queue, before the base fixture ends.
    void TearDown() override {
        PS_Tabel_Fail_After = -1;
        sheet_input_stages().clear();
        FlushQVEMessageQueue();
        SheetTest::TearDown();
    }
    static void open_sheet(int members = 40) {
        Define_Prop_Sheet(50, 50, 900, 700, 0, 0, nullptr, members, 0);
    }
    // Gives the next case an empty member list, so its indices start at 0 again. It expects a
    // sheet to be open.
    static void reopen() {
        Undefine_Prop_Sheet();
        open_sheet();
    }
    // The cast is unchecked: the index must be that of a table, not of one of its columns.
    static PS_TABEL* tabel(int t) { return static_cast<PS_TABEL*>(member(t).data); }
    // The pixel value a colour gives in the back buffer.
    static uint32_t colour_px(PX_COLOR c) {
        // The value is found by drawing a single pixel and reading it back. The spot lies outside
        // the test's sheet, and both the pixel and the foreground colour are put back, so the
        // helper can be called between drawing checks.
        int keep = 0;
        pxQFgc(&keep);
        uint32_t old = at(1020, 760);
        pxFgc(c);
        pxRect(1020, 760, 1020, 760);
        uint32_t v = at(1020, 760);
        PXScreen.bits[760 * PXScreen.stride + 1020] = old;
        pxFgc(keep);
        return v;
    }
};

// %g drops trailing zeros, so 7.0 reads "7" and 1.5 stays "1.5" in the expected strings.
std::string num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}

// The wanted text is the console output followed directly by what run returns, so one comparison
// covers both.
struct Case {
    const char* name;
    std::function<std::string()> run; // what it shows, with its console lines
    std::string want;
};

TEST_F(SheetTabel, FillCheckAndReadTable) {
    const Case cases[] = {
        {"the length is 0 until the check",
         [] {
             // Filling lengthens the column but not the table: Inquire_Tabel_Length gives 0 after
             // five fills and 5 once Re_Check_Tabel has run.
             int t = Add_Tabel_to_PS(0, 8, -1);
             int c = Add_Doub_Column_to_Tabel(100, 100, 1, t, 8, "%8.2f", 0.0);
             for (int i = 0; i < 5; ++i) Fill_Doub_Column_of_Tabel(c, i);
             std::string s = std::to_string(Inquire_Tabel_Length(t));
             Re_Check_Tabel(t);
             return s + " " + std::to_string(Inquire_Tabel_Length(t));
         },
         "0 5"},
        {"texts cut and padded to the width",
         [] {
             int t = Add_Tabel_to_PS(0, 8, -1);
             int c = Add_Text_Column_to_Tabel(100, 100, 1, t, 5);
             Fill_Text_Column_of_Tabel(c, "Stahlbeton");
             Fill_Text_Column_of_Tabel(c, "Ho");
             // A null text still adds a cell. The ReSet on index 2 needs it, since it replaces
             // cells that exist and adds none.
             Fill_Text_Column_of_Tabel(c, nullptr);
             ReSet_Text_Column_of_Tabel(c, 2, "Holzbau");
             return std::string("[") + Get_Text_Column_of_Tabel(c, 0) + "][" +
                    Get_Text_Column_of_Tabel(c, 1) + "][" + Get_Text_Column_of_Tabel(c, 2) + "]";
         },
         "[Stahl][Ho   ][Holzb]"},
        {"ReSet at the cell count and at -1 change nothing",
         [] {
             int t = Add_Tabel_to_PS(0, 8, -1);
             int c = Add_Doub_Column_to_Tabel(100, 100, 1, t, 8, "%8.2f", 0.0);
             int e = Add_Doub_Column_to_Tabel(300, 100, 1, t, 8, "%8.2f", 0.0);
             Fill_Doub_Column_of_Tabel(c, 1.5);
             Fill_Doub_Column_of_Tabel(c, 2.5);
             // Three refusals with a line each: index 2 in a column of two cells, a negative
             // index, and a column still empty. The fourth call hits a real cell, hence "0001",
             // and the 7 shows that it alone changed something.
             int a = ReSet_Doub_Column_of_Tabel(c, 2, 9.0);
             int b = ReSet_Doub_Column_of_Tabel(c, -1, 9.0);
             int d = ReSet_Doub_Column_of_Tabel(e, 0, 9.0);
             int f = ReSet_Doub_Column_of_Tabel(c, 1, 7.0);
             return std::to_string(a) + std::to_string(b) + std::to_string(d) + std::to_string(f) +
                    " " + num(Get_Doub_Column_of_Tabel(c, 0)) + " " + num(Get_Doub_Column_of_Tabel(c, 1));
         },
         "ReSet_Doub_Column_of_Tabel: line-Entry out of range!\n"
         "ReSet_Doub_Column_of_Tabel: line-Entry < 0!\n"
         "ReSet_Doub_Column_of_Tabel: no Values defined!\n"
         "0001 1.5 7"},
        {"Get and ReSet on the wrong kind",
         [] {
             int t = Add_Tabel_to_PS(0, 8, -1);
             int c = Add_Text_Column_to_Tabel(100, 100, 1, t, 5);
             int d = Add_Doub_Column_to_Tabel(300, 100, 1, t, 8, "%8.2f", 0.0);
             Fill_Text_Column_of_Tabel(c, "a");
             Fill_Doub_Column_of_Tabel(d, 4.0);
             // A getter on the wrong kind of column answers 0 or a null pointer, and a setter
             // answers 0. The 4 read at the end shows that the refused text did not reach the
             // number column, and its index 1 lies past the single cell, which again gives 0.
             double v = Get_Doub_Column_of_Tabel(c, 0);
             char* s = Get_Text_Column_of_Tabel(d, 0);
             int r = ReSet_Text_Column_of_Tabel(d, 0, "x");
             int f = Fill_Doub_Column_of_Tabel(c, 1.0);
             return num(v) + (s ? " text" : " null") + " " + std::to_string(r) + std::to_string(f) +
                    " " + num(Get_Doub_Column_of_Tabel(d, 0)) + " " + num(Get_Doub_Column_of_Tabel(d, 1));
         },
         "Get_Doub_Column_of_Tabel: wrong Column-Type!\n"
         "Get_Text_Column_of_Tabel: wrong Column-Type!\n"
         "ReSet_Text_Column_of_Tabel:  wrong Column-Type!\n"
         "Fill_Doub_Column_of_Tabel: wrong Column-Type!\n"
         "Get_Doub_Column_of_Tabel: Inquire out of range!\n"
         "0 null 00 4 0"},
        {"ten values in a table of 8 visible lines without more",
         [] {
             // The last argument 0 makes a table that may not grow beyond its visible lines. Ten
             // lines in eight are reported but kept, so the length is still 10.
             int t = Add_Tabel_to_PS(0, 8, 0);
             int c = Add_Doub_Column_to_Tabel(100, 100, 1, t, 8, "%8.2f", 0.0);
             for (int i = 0; i < 10; ++i) Fill_Doub_Column_of_Tabel(c, i);
             Re_Check_Tabel(t);
             return std::to_string(Inquire_Tabel_Length(t));
         },
         "Check_Tabel: too much Lines added\n10"},
        {"a table without columns",
         [] {
             int t = Add_Tabel_to_PS(0, 8, 0);
             Re_Check_Tabel(t);
             return std::to_string(Inquire_Tabel_Length(t));
         },
         "Check_Tabel: 0 Columns defined\n0"},
        {"wrong members",
         [] {
             int t = Add_Tabel_to_PS(0, 8, 0);
             int c = Add_Doub_Column_to_Tabel(100, 100, 1, t, 8, "%8.2f", 0.0);
             // A column index is handed over as a table here, and a table as a column in the last
             // call. There is one call to a statement, so the console lines come in a fixed order.
             std::string r = std::to_string(Add_Text_Column_to_Tabel(100, 100, 1, c, 8));
             r += " " + std::to_string(Inquire_Tabel_Length(c));
             r += " " + std::to_string(Fill_Lock_Column_of_Tabel(c, 1));
             r += " " + std::to_string(Get_Tabel_Line_Id(c, 0));
             return r + " " + std::to_string(Set_Doub_Columns_Default_Offset(t, 1.0));
         },
         "Add_Text_Column_to_Tabel: illegal 'tabel'-Entry!\n"
         "Inquire_Tabel_Length: illegal 'tabel'-Entry!\n"
         "Fill_Lock_Column_of_Tabel: illegal 'tabel'-Entry!\n"
         "Get_Tabel_Line_Id: illegal Tabel-Entry!\n"
         "Set_Doub_Columns_Default_Offset: illegal Column-Entry!\n"
         "-1 -1 -1 0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string shown;
        std::string out = out_of([&] { shown = c.run(); });
        EXPECT_EQ(out + shown, c.want);
        // Cases must not see each other's members.
        reopen();
    }
}

// Follows one table through the line operations. A line present at activation has its number as
// id, a new line has 0, and a copy has the negative id of the line it came from.
TEST_F(SheetTabel, LineIdsOffsetsAndTheLineOperations) {
    int t = Add_Tabel_to_PS(0, 8, -1);
    int n = Add_Doub_Column_to_Tabel(100, 100, 1, t, 6, "%6.1f", 9.0);
    int s = Add_Text_Column_to_Tabel(200, 100, 1, t, 4);
    // The offset counts when a line is appended: the last value 2.0 plus 0.5 gives 2.5. A line
    // inserted in between takes the column's default, 9.0.
    Set_Doub_Columns_Default_Offset(n, 0.5);
    Set_Text_Column_Defaultstring(s, "neuer Text");
    Add_Lock_Column_to_Tabel(t, nullptr);
    const double values[] = {1.0, 1.5, 2.0};
    for (double v : values) {
        Fill_Doub_Column_of_Tabel(n, v);
        Fill_Text_Column_of_Tabel(s, "z");
        Fill_Lock_Column_of_Tabel(t, v == 1.5 ? 1 : 0);
    }
    Activate_Prop_Sheet();
    PS_TABEL* tb = tabel(t);
    // Both lambdas read the table at the moment they are called, so they serve again after each
    // operation.
    auto ids = [&] {
        std::string r;
        for (int i = 0; i < Inquire_Tabel_Length(t); ++i) r += std::to_string(Get_Tabel_Line_Id(t, i)) + " ";
        return r;
    };
    auto column = [&] {
        std::string r;
        for (int i = 0; i < Inquire_Tabel_Length(t); ++i) r += num(Get_Doub_Column_of_Tabel(n, i)) + " ";
        return r;
    };
    EXPECT_EQ(ids(), "1 2 3 ");
    ASSERT_EQ(Insert_Tabel_Line(tb, -1), 1); // appended: the last value plus the offset
    ASSERT_EQ(Insert_Tabel_Line(tb, 1), 1);  // inserted: the default
    EXPECT_EQ(column(), "1 9 1.5 2 2.5 ");
    EXPECT_EQ(ids(), "1 0 2 3 0 ");
    // The default string is cut to the column's four characters like any other text.
    EXPECT_STREQ(Get_Text_Column_of_Tabel(s, 1), "neue");
    ASSERT_EQ(Copy_Tabel_Line(tb, 3, 0), 1); // a copy of the line with id 3
    // The source already has id -3, and its copy gets -3 as well: the sign is not turned back.
    ASSERT_EQ(Copy_Tabel_Line(tb, 0, -1), 1); // a copy of that copy
    EXPECT_EQ(ids(), "-3 1 0 2 3 0 -3 ");
    EXPECT_EQ(column(), "2 1 9 1.5 2 2.5 2 ");
    Swap_Tabel_Lines(tb, 0, 3);
    EXPECT_EQ(ids(), "2 1 0 -3 3 0 -3 ");
    EXPECT_EQ(column(), "1.5 1 9 2 2 2.5 2 ");
    // The line with 1.5 was the locked one. It stood at index 3 before the swap and is at index 0
    // now.
    EXPECT_EQ(tb->locks[0], 1) << "the lock moves with its line";
    // A console line appears, but the line is removed all the same: together the two deletes take
    // the table from seven lines to five.
    EXPECT_EQ(out_of([&] { Delete_Tabel_Line(tb, 0); }), "!Autsch\n");
    EXPECT_EQ(out_of([&] { Delete_Tabel_Line(tb, 1); }), "");
    EXPECT_EQ(ids(), "1 -3 3 0 -3 ");
    EXPECT_EQ(column(), "1 2 2 2.5 2 ");
    // Every per-line list still has one entry a line.
    EXPECT_EQ(tb->line_count, 5);
    EXPECT_EQ(tb->id_count, 5);
    EXPECT_EQ(tb->lock_count, 5);
    for (int i = 0; i < tb->column_count; ++i) EXPECT_EQ(tb->columns[i]->count, 5);
    Copy_Tabel_Line_Values(tb, 0, 3);
    EXPECT_EQ(column(), "2.5 2 2 2.5 2 ");
    EXPECT_EQ(ids(), "1 -3 3 0 -3 ") << "values only";
}

// A shortened text is enough for a match, and the earlier entry wins: "Ho" gives Holz, not Hohl.
// Without a match the default index decides, and the answer is an empty string if that index is
// out of range, like 5, or leads to the null entry 1.
TEST_F(SheetTabel, ChoiceListLookups) {
    char stahl[] = "Stahl", holz[] = "Holz", hohl[] = "Hohl";
    char* entries[] = {stahl, nullptr, holz, hohl};
    struct Lookup {
        const char* text;
        int default_index, ignore_case;
        const char* want;
    } lookups[] = {
        {"Ho", 0, 0, "Holz"}, {"ho", 0, 0, "Stahl"}, {"ho", 5, 0, ""},   {"ho", 0, 1, "Holz"},
        {"Hohl", 0, 0, "Hohl"}, {"", 2, 0, "Holz"},  {"x", 1, 0, ""},    {nullptr, 3, 0, "Hohl"},
    };
    for (const Lookup& l : lookups) {
        SCOPED_TRACE(l.text ? l.text : "null");
        EXPECT_STREQ(Check_SelectMenue_Text(l.text, 4, entries, l.default_index, l.ignore_case), l.want);
    }
    // An empty text, a count of 0 and a null list each give -1. This function takes no default
    // index.
    EXPECT_EQ(SelectMenue_Text_Index("", 4, entries, 0), -1);
    EXPECT_EQ(SelectMenue_Text_Index("Ho", 0, entries, 0), -1);
    EXPECT_EQ(SelectMenue_Text_Index("Ho", 4, nullptr, 0), -1);
    // Holz fails at the third letter, so the search goes on past it to Hohl at index 3.
    EXPECT_EQ(SelectMenue_Text_Index("HOH", 4, entries, 1), 3);
    EXPECT_EQ(SelectMenue_Text_Index("HOH", 4, entries, 0), -1);

    // The list a column gets: its entries, the longest length, and a
    // connected list replaced by a later one (both freed with the sheet).
    int t = Add_Tabel_to_PS(0, 8, -1);
    int c = Add_Text_Column_to_Tabel(100, 100, 1, t, 8);
    Connect_SelectMenue_to_TabelColumn(c, 2, entries);
    Connect_SelectMenue_to_TabelColumn(c, 4, entries);
    QVE_MENUE* m = static_cast<PS_TABEL_COLUMN*>(member(c).data)->choice_list;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->n, 4);
    // Five is the length of "Stahl", the longest entry.
    EXPECT_EQ(m->reserved[0], 5);
    // Pointers are compared, not texts: the menu refers to the caller's strings, which therefore
    // have to live as long as it is used.
    EXPECT_EQ(m->items[2].text, holz);
    // Stands in for the user's click: the text is put where the menu would leave it, and the
    // item's function passes it on to TABEL_CHOICE.
    MENUE_EXEC_TEXT = holz;
    m->items[2].fct();
    EXPECT_EQ(TABEL_CHOICE, holz);
}

// The columns hold 5, 3 and 7 cells and the lock list 2. All are brought to five, the count of the
// first column: the short text column gets blank cells, the long one loses its last two, and the
// locks are filled up with 0. Each list that differs is reported once.
TEST_F(SheetTabel, UnevenColumnsAreReportedAndRepaired) {
    int t = Add_Tabel_to_PS(0, 8, -1);
    int a = Add_Doub_Column_to_Tabel(100, 100, 1, t, 6, "%6.1f", 4.0);
    int b = Add_Text_Column_to_Tabel(200, 100, 1, t, 4);
    int c = Add_Doub_Column_to_Tabel(300, 100, 1, t, 6, "%6.1f", 0.0);
    Add_Lock_Column_to_Tabel(t, nullptr);
    for (int i = 0; i < 5; ++i) Fill_Doub_Column_of_Tabel(a, i);
    for (int i = 0; i < 3; ++i) Fill_Text_Column_of_Tabel(b, "t");
    for (int i = 0; i < 7; ++i) Fill_Doub_Column_of_Tabel(c, 10 + i);
    Fill_Lock_Column_of_Tabel(t, 1);
    Fill_Lock_Column_of_Tabel(t, 0);
    EXPECT_EQ(out_of([&] { Re_Check_Tabel(t); }),
              "Check_Tabel: Column-Length differs\nCheck_Tabel: Column-Length differs\n"
              "Check_Tabel: LOCK-Column-Length differs\n");
    PS_TABEL* tb = tabel(t);
    EXPECT_EQ(tb->line_count, 5);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(tb->columns[i]->count, 5);
    EXPECT_EQ(tb->lock_count, 5);
    EXPECT_EQ(tb->id_count, 5);
    EXPECT_STREQ(Get_Text_Column_of_Tabel(b, 4), "    ");
    EXPECT_EQ(Get_Doub_Column_of_Tabel(c, 4), 14.0);
    EXPECT_EQ(tb->locks[0], 1);
    EXPECT_EQ(tb->locks[4], 0);
    // The repaired table works: lines come and go in every list.
    ASSERT_EQ(Insert_Tabel_Line(tb, 2), 1);
    // The insert made six lines, so index 5 is the last one.
    Delete_Tabel_Line(tb, 5);
    EXPECT_EQ(tb->line_count, 5);
    // A silent check means that insert and delete kept all the lists at the same length.
    EXPECT_EQ(out_of([&] { Re_Check_Tabel(t); }), "");

    // Emptied and filled again without lock values: no locks are left over.
    Destroy_Tabel_Contents(t);
    EXPECT_EQ(tb->lock_count, 0);
    EXPECT_EQ(tb->mark_start, -1);
    // Two lines are filled with no lock value at all. The check adds the locks without a report,
    // unlike the partly filled list above.
    for (int i = 0; i < 2; ++i) {
        Fill_Doub_Column_of_Tabel(a, i);
        Fill_Text_Column_of_Tabel(b, "u");
        Fill_Doub_Column_of_Tabel(c, i);
    }
    EXPECT_EQ(out_of([&] { Re_Check_Tabel(t); }), "");
    EXPECT_EQ(tb->line_count, 2);
    EXPECT_EQ(tb->lock_count, 2) << "a lock column gets a value a line";
    // Numbering starts over after the table has been emptied, so the second line has id 2.
    EXPECT_EQ(Get_Tabel_Line_Id(t, 1), 2);
}

TEST_F(SheetTabel, TheHundredAndFirstColumnIsRefused) {
    reopen();
    Undefine_Prop_Sheet();
    // The table and all its columns need more slots than the usual sheet has. With the larger
    // sheet it is the column limit that refuses, not a full member list.
    open_sheet(120);
    int t = Add_Tabel_to_PS(0, 2, -1);
    for (int i = 0; i < PS_TABEL_MAX_COLUMNS; ++i) ASSERT_GE(Add_Text_Column_to_Tabel(0, 0, 1, t, 1), 0);
    // Kept to show that the refused column does not use up a member slot.
    int count = PS_Member_Count;
    int r = 0;
    EXPECT_EQ(out_of([&] { r = Add_Doub_Column_to_Tabel(0, 0, 1, t, 1, "%g", 0); }),
              "Add_Doub_Column_to_Tabel: illegal 'tabel'-Entry!\n");
    EXPECT_EQ(r, -1);
    EXPECT_EQ(PS_Member_Count, count);
    EXPECT_EQ(tabel(t)->column_count, PS_TABEL_MAX_COLUMNS);
}

// The number column lies between two text columns, so the failure comes when the first text column
// has already got its buffer. The insert then has to leave every list as it was.
TEST_F(SheetTabel, AnInsertShortOfMemoryLeavesTheTableAsItWas) {
    int t = Add_Tabel_to_PS(0, 8, -1);
    int a = Add_Text_Column_to_Tabel(100, 100, 1, t, 4);
    int d = Add_Doub_Column_to_Tabel(200, 100, 1, t, 6, "%6.1f", 0.0);
    int b = Add_Text_Column_to_Tabel(300, 100, 1, t, 4);
    for (int i = 0; i < 3; ++i) {
        Fill_Text_Column_of_Tabel(a, "a");
        Fill_Doub_Column_of_Tabel(d, i);
        Fill_Text_Column_of_Tabel(b, "b");
    }
    Activate_Prop_Sheet();
    PS_TABEL* tb = tabel(t);
    // The arrays have room; the first text buffer is had, the second not.
    PS_Tabel_Fail_After = 1;
    // The failed insert opens a message sheet and waits for it to be answered, so the key has to
    // be staged before the call.
    SheetInput().then(true).key("Return");
    int r = -1;
    std::string out = out_of([&] { r = Insert_Tabel_Line(tb, 1); });
    // Disarmed at once, as the second insert below must get its memory.
    PS_Tabel_Fail_After = -1;
    EXPECT_EQ(r, 0);
    EXPECT_EQ(tb->line_count, 3);
    EXPECT_EQ(tb->id_count, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(tb->columns[i]->count, 3);
    // Had the number column been shifted, its default 0.0 would stand here instead of 1.0.
    EXPECT_EQ(Get_Doub_Column_of_Tabel(d, 1), 1.0);
    EXPECT_EQ(Get_Tabel_Line_Id(t, 1), 2);
    // Level 0 is the test's own sheet.
    EXPECT_EQ(PS_Level, 0) << "the message was shown and closed";
    EXPECT_EQ(Insert_Tabel_Line(tb, 1), 1);
    EXPECT_EQ(tb->columns[2]->count, 4);
}

// ---- drawing ----------------------------------------------------------------------------

TEST_F(SheetTabel, CellTextsKeepTheirWidth) {
    // 12.0 in "%.1f" needs four characters but the column has three. The decimals go, the point
    // with them, and the rest is right-aligned: " 12". 1234.5 in "%6.2f" would be the seven
    // characters "1234.50" and loses its last digit.
    int t = Add_Tabel_to_PS(0, 4, -1);
    int c = Add_Doub_Column_to_Tabel(100, 100, 1, t, 3, "%.1f", 0.0);
    int w = Add_Doub_Column_to_Tabel(200, 100, 1, t, 6, "%6.2f", 0.0);
    Fill_Doub_Column_of_Tabel(c, 12.0);
    Fill_Doub_Column_of_Tabel(w, 1234.5);
    Activate_Prop_Sheet();
    char text[16];
    struct Cell {
        int column;
        const char* want;
    } cells[] = {{c, " 12"}, {w, "1234.5"}};
    for (const Cell& cl : cells) {
        Tabel_Cell_Text(static_cast<PS_TABEL_COLUMN*>(member(cl.column).data), 0, text);
        EXPECT_STREQ(text, cl.want);
    }
    // Drawn: the first cell shows exactly " 12" in sheet colour 9 on the
    // cell colour.
    int x = member(c).x1, y = member(c).y1;
    // Grabbed before the expected picture is painted over the same spot.
    std::vector<uint32_t> drawn = grab(x + 1, y + 1, x + 3 * PS_Char_Width + 15, y + 19);
    pxFgc(TABEL_CELL_CI);
    pxRect(x + 1, y + 1, x + 3 * PS_Char_Width + 15, y + 19);
    pxFgc(sheet_rgb(9));
    Pop_RFont(0);
    pxText(x + 8, y + PS_Char_Height + 2, " 12", 3);
    Push_RFont();
    std::vector<uint32_t> want = grab(x + 1, y + 1, x + 3 * PS_Char_Width + 15, y + 19);
    ASSERT_EQ(want.size(), drawn.size());
    // The width of the grabbed rectangle, from x+1 to x+3*PS_Char_Width+15 with both ends counted.
    // It turns a position in the vector back into column and row for the failure message.
    size_t row = size_t(3 * PS_Char_Width + 15);
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(drawn[i], want[i]) << "at " << i % row << ", " << i / row;
}

// The count column has room for two digits, and a longer number loses its leading ones.
TEST_F(SheetTabel, LineNumbersShowTheirLastDigits) {
    int t = Add_Tabel_to_PS(0, 3, -1);
    Add_Count_Column_to_Tabel(90, 100, 2, t);
    int c = Add_Doub_Column_to_Tabel(100, 100, 1, t, 4, "%4.0f", 0.0);
    for (int i = 0; i < 120; ++i) Fill_Doub_Column_of_Tabel(c, i);
    Activate_Prop_Sheet();
    EXPECT_EQ(Set_Tabel_Scroll(t, 99), 99);
    // With 120 lines and 3 visible, the last page starts at 120-3 = 117. The function returns the
    // position it settled on, not the one asked for.
    EXPECT_EQ(Set_Tabel_Scroll(t, 500), 117) << "held to the last page";
    Set_Tabel_Scroll(t, 99);
    // Line 100 in two digits: "00", right-aligned against count_x.
    int x = 90 - 2 * PS_Char_Width, y = 100 + PS_Char_Height + 3;
    // Scrolled to 99, the first visible line has index 99 and so number 100. The area is grabbed
    // before the expected digits are painted on the same pixels.
    std::vector<uint32_t> drawn = grab(x, y - 10, x + 2 * PS_Char_Width - 1, y + 3);
    PS_Box(1, x, y - 10, x + 2 * PS_Char_Width - 1, y + 3);
    PS_Fg(13);
    Pop_RFont(0);
    pxText(x, y, "00", 2);
    Push_RFont();
    EXPECT_EQ(grab(x, y - 10, x + 2 * PS_Char_Width - 1, y + 3), drawn);
    // Makes sure that digits were there at all, since two empty rectangles would be equal too.
    EXPECT_NE(count(x, y - 10, x + 2 * PS_Char_Width - 1, y + 3, sheet_px(13)), 0);
}

TEST_F(SheetTabel, HiddenColumnsAndTheRidge) {
    // A colour the table does not use for its cells or edges, so that any drawing in the hidden
    // column's place shows.
    const uint32_t ground = px(7, 7, 7);
    struct Case {
        const char* name;
        int max_lines, lines, scroll;
        bool ridge;
    } cases[] = {
        {"a growing table whose end is in view", -1, 3, 0, true},
        {"a growing table scrolled to its end", -1, 30, 25, true},
        {"a fixed table never", 0, 3, 0, false},
        {"a growing table going on below", -1, 30, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to follow the opening of the sheet, as it paints over the sheet's own face.
        clear(ground);
        int t = Add_Tabel_to_PS(0, 5, c.max_lines);
        int shown = Add_Doub_Column_to_Tabel(100, 100, 1, t, 4, "%4.0f", 0.0);
        int hidden = Add_Doub_Column_to_Tabel(300, 100, 0, t, 4, "%4.0f", 0.0);
        for (int i = 0; i < c.lines; ++i) {
            Fill_Doub_Column_of_Tabel(shown, i);
            // The hidden column is filled as well, because its length counts in the check like
            // that of a visible one.
            Fill_Doub_Column_of_Tabel(hidden, i);
        }
        Activate_Prop_Sheet();
        // Scrolling draws the lines by itself; without it they are drawn by an explicit call.
        if (c.scroll) Set_Tabel_Scroll(t, c.scroll);
        else Draw_Tabel_Lines(tabel(t), 0, 5);
        EXPECT_TRUE(all(300, 100, 300 + 4 * PS_Char_Width + 16, 100 + 5 * (PS_Char_Height + 2) + 9, ground))
            << "a column of activity 0 is not touched";
        // The bottom of the last line drawn and the ridge below it.
        int rows = std::min(5, c.lines - c.scroll);
        // With a character height of 12 a line takes 14 rows. For three lines the bottom edge is
        // at 100+28+20 = 148, for five at 100+56+20 = 176.
        int bottom = 100 + (rows - 1) * (PS_Char_Height + 2) + 6 + PS_Char_Height + 2;
        if (rows == 1) bottom = 100 + 3 + PS_Char_Height + 7;
        int mid = 100 + 20;
        bool upper = at(mid, bottom) == sheet_px(2), lower = at(mid, bottom + 2) == sheet_px(3);
        // The ridge is recognised by two rows together: sheet colour 2 at the bottom edge and
        // colour 3 two rows below.
        EXPECT_EQ(upper && lower, c.ridge);
        if (!c.ridge) {
            EXPECT_EQ(at(mid, bottom), colour_px(TABEL_CELL_CI));
        }
        reopen();
    }
}

// Three activities are told apart by pixels: 1 is normal, -1 greyed and 0 hidden. Before
// activation the change is just stored in the column; afterwards it is drawn at once, so the
// checks need no drawing call of their own.
TEST_F(SheetTabel, ColumnsTakeTheirActivityAndAreDrawnByIt) {
    int t = Add_Tabel_to_PS(0, 3, -1);
    int c = Add_Doub_Column_to_Tabel(100, 100, 1, t, 4, "%4.0f", 0.0);
    Fill_Doub_Column_of_Tabel(c, 5);
    Change_Activity_PS(c, -1);
    EXPECT_EQ(static_cast<PS_TABEL_COLUMN*>(member(c).data)->activity, -1);
    Set_Column_Deactiv_Color(c, rgb(200, 1, 1));
    Activate_Prop_Sheet();
    // Greyed: cells in sheet colour 1, the text in the column's colour,
    // bottom and right edges in sheet colour 4.
    EXPECT_EQ(at(101, 102), sheet_px(1));
    EXPECT_GT(count(101, 101, 140, 120, px(200, 1, 1)), 0);
    EXPECT_EQ(at(120, member(c).y2), sheet_px(4));
    Change_Activity_PS(c, 1);
    EXPECT_EQ(at(101, 102), colour_px(TABEL_CELL_CI));
    EXPECT_EQ(at(120, member(c).y2), sheet_px(2));
    Change_Activity_PS(c, 0);
    // Hiding a column that has been drawn wipes its whole rectangle with sheet colour 1.
    EXPECT_TRUE(all(member(c).x1, member(c).y1, member(c).x2, member(c).y2, sheet_px(1)));
    EXPECT_EQ(static_cast<PS_TABEL_COLUMN*>(member(c).data)->activity, 0);
    // A moved sheet takes its columns along: their lines are drawn there.
    Set_NewPosition_of_PS(5, 7);
    // The 5 and 7 act as an offset, 100+5 and 100+7. The column keeps a position of its own beside
    // the member's rectangle, and the two must move together.
    EXPECT_EQ(static_cast<PS_TABEL_COLUMN*>(member(c).data)->x, 105);
    EXPECT_EQ(static_cast<PS_TABEL_COLUMN*>(member(c).data)->y, 107);
}

} // namespace
