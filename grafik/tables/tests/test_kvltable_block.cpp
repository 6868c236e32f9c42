// The table block: reading with counted and terminated groups, the option
// line by how many values it holds, failures that release everything, and
// the writer with its row numbers, shift and footer escapes, read back.
#include "kvltable.h"

#include "table_test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tabletest::MemIn;
using tabletest::MemOut;

namespace {

class TableBlock : public ::testing::Test {
protected:
    void SetUp() override { tabletest::register_stdio(); }
    // WriterFailures leaves the address of a function table on its own stack registered. Clearing
    // the pointer after each test keeps a dead address from reaching the next one.
    void TearDown() override { QVESetStdioFctPtr(nullptr); }
};

// Owns a table read in a test.
struct Table {
    // Null when the read was refused, which the destructor allows for. A Table must not be copied,
    // because both copies would delete the same pointer.
    KVL_TABLE* t;
    explicit Table(KVL_TABLE* p) : t(p) {}
    ~Table() {
        if (t) deleteKVLTable(t);
    }
    KVL_TABLE* operator->() { return t; }
};

// The caller must pass a count that the array really holds. A count of 0 gives an empty vector.
std::vector<std::string> lines(char** a, int n) { return std::vector<std::string>(a, a + n); }

TEST_F(TableBlock, KeywordOrCountsFirstReadTheSame) {
    // "1 0 0" holds the line counts of the three header groups. "0 0 2 4" holds two column-head
    // counts, then 2 lines and a width of 4. The first character of a text line is not part of the
    // text, so " abcd" is stored as "abcd".
    const std::string body = "1 0 0\n header\n0 0 2 4\n abcd\n ef\n";
    for (std::string text : {"#SHOWTABLE\n" + body, body, "  # SHOWTABLE trailing words\n" + body}) {
        MemIn in(text);
        Table t(readKVLTableFromFILE(in.f));
        ASSERT_NE(t.t, nullptr) << text;
        EXPECT_EQ(lines(t->header[0], 1), std::vector<std::string>{"header"});
        EXPECT_EQ(lines(t->row, t->rows), (std::vector<std::string>{"abcd", "ef"}));
        EXPECT_EQ(t->width, 4);
        EXPECT_EQ(t->state, 1);
    }
}

// In the footer case the last two values ask for 2 and 1 footer lines. That makes 3, but the sizes
// line announces only 2 lines, so the block is refused although a third line follows.
TEST_F(TableBlock, RefusedBlocks) {
    struct Case {
        const char* what;
        const char* text;
    } cases[] = {
        {"keyword with one letter more", "#SHOWTABLES\n0 0 0\n0 0 1 1\n a\n"},
        {"other keyword", "#SHOWPLOT\n0 0 0\n0 0 1 1\n a\n"},
        {"short counts line", "#SHOWTABLE\n0 0\n"},
        {"nothing at all", "   \n"},
        {"stream ends in a counted group", "#SHOWTABLE\n-1 0 0\n a\n b\n"},
        {"stream ends in the header lines", "#SHOWTABLE\n3 0 0\n a\n"},
        {"short sizes line", "#SHOWTABLE\n0 0 0\n0 0 1\n a\n"},
        {"negative column-head count", "#SHOWTABLE\n0 0 0\n-1 0 1 1\n a\n"},
        {"footers more than the lines", "#SHOWTABLE\n0 0 0\n0 0 2 3 0 1 1 0 1 -1 2 1\n a\n b\n c\n"},
        {"stream ends in the rows", "#SHOWTABLE\n0 0 0\n0 0 3 3\n a\n b\n"},
        {"stream ends before expected column heads", "#SHOWTABLE\n0 0 0\n1 0 -1 -1\n"},
    };
    for (const Case& c : cases) {
        MemIn in(c.text);
        KVL_TABLE* t = readKVLTableFromFILE(in.f);
        EXPECT_EQ(t, nullptr) << c.what;
        // Does nothing for the expected null, and frees the table if a case is wrongly accepted,
        // so the loop can go on to the next case.
        deleteKVLTable(t);
    }
    EXPECT_EQ(readKVLTableFromFILE(nullptr), nullptr);
}

TEST_F(TableBlock, CountedHeaderGroupEndsAtTerminator) {
    // The -1 makes the first group run up to #END_OF_TEXT, which is consumed but not counted, so
    // the group has 2 lines. The third group has a plain count of 2 and needs no terminator.
    MemIn in("#SHOWTABLE\n-1 0 2\n h1\n h2\n#END_OF_TEXT\n g1\n g2\n0 0 1 2\n xy\nBEHIND\n");
    Table t(readKVLTableFromFILE(in.f));
    ASSERT_NE(t.t, nullptr);
    EXPECT_EQ(t->header_count[0], 2);
    EXPECT_EQ(t->header_count[1], 0);
    EXPECT_EQ(t->header_count[2], 2);
    EXPECT_EQ(lines(t->header[0], 2), (std::vector<std::string>{"h1", "h2"}));
    EXPECT_EQ(lines(t->header[2], 2), (std::vector<std::string>{"g1", "g2"}));
    EXPECT_EQ(lines(t->row, 1), std::vector<std::string>{"xy"});
    // Reading must stop right behind the last row, so that a caller can go on with whatever
    // follows the block in the same stream.
    EXPECT_EQ(in.rest(), "BEHIND\n");
}

TEST_F(TableBlock, EightOptionValuesWithMeasuredWidth) {
    // After the sizes "1 0 5 -1" come eight option values, the last two being the footer counts 2
    // and 0. The 5 lines include the footers, so 3 rows remain.
    MemIn in("#SHOWTABLE\n0 0 0\n1 0 5 -1 0 0 0 0 0 0 2 0\n head\n r1\n row two\n r3\n f1\n "
             "footer number two\nBEHIND\n");
    Table t(readKVLTableFromFILE(in.f));
    ASSERT_NE(t.t, nullptr);
    EXPECT_EQ(lines(t->head[0], t->head_count[0]), std::vector<std::string>{"head"});
    EXPECT_EQ(lines(t->row, t->rows), (std::vector<std::string>{"r1", "row two", "r3"}));
    EXPECT_EQ(lines(t->footer[0], t->footer_count[0]),
              (std::vector<std::string>{"f1", "footer number two"}));
    EXPECT_EQ(t->footer_count[1], 0);
    // The width of -1 is measured over the footers too: "footer number two" has 17 characters,
    // while the longest row has 7.
    EXPECT_EQ(t->width, 17);
    EXPECT_EQ(t->scroll_first, 1);
    EXPECT_EQ(t->scroll_last, 0);
    EXPECT_EQ(t->column_count, 0);
    EXPECT_EQ(in.rest(), "BEHIND\n");
}

TEST_F(TableBlock, TerminatedBlockWithDefaults) {
    MemIn in("#SHOWTABLE\n0 0 0\n0 0 -1 -1\n one\n two two\n \316bthree\316n\n#END_OF_TEXT\nBEHIND\n");
    Table t(readKVLTableFromFILE(in.f));
    ASSERT_NE(t.t, nullptr);
    EXPECT_EQ(lines(t->row, t->rows), (std::vector<std::string>{"one", "two two", "\316bthree\316n"}));
    // "two two" sets the width with 7 characters. The third line is 9 bytes long, but its two
    // escapes of two bytes each count nothing, which leaves 5.
    EXPECT_EQ(t->width, 7);
    EXPECT_EQ(t->row_group, 1);
    EXPECT_EQ(t->fixed_first, 1);
    EXPECT_EQ(t->fixed_last, 0);
    EXPECT_EQ(t->scroll_first, 1);
    EXPECT_EQ(t->scroll_last, 7);
    EXPECT_EQ(t->column_count, 0);
    EXPECT_EQ(t->columns, nullptr);
    EXPECT_EQ(t->print_options, 0);
    EXPECT_EQ(in.rest(), "BEHIND\n");
}

// How many option values the line holds decides which of them apply.
TEST_F(TableBlock, OptionValuesApplyByTheirNumber) {
    // Values apply in groups. With five values the column ranges keep their defaults, because they
    // need the sixth. A seventh value alone changes nothing, as the footer counts come as a pair.
    // The ninth is read with C prefixes, so 010 gives 8. In the last case bad values fall back:
    // group 0 becomes 1, a first column of -5 becomes 1, a last column of 40 is cut to the width
    // of 10, and negative footers and print options become 0.
    struct Case {
        const char* options;
        int columns, group, fixed_first, fixed_last, scroll_first, scroll_last, f0, f1, print;
    } cases[] = {
        {"", 0, 1, 1, 0, 1, 10, 0, 0, 0},
        {" 2", 2, 1, 1, 0, 1, 10, 0, 0, 0},
        {" 2 3 2 4 3", 2, 3, 1, 0, 1, 10, 0, 0, 0},
        {" 2 3 2 4 3 8", 2, 3, 2, 4, 3, 8, 0, 0, 0},
        {" 2 3 2 4 3 8 1", 2, 3, 2, 4, 3, 8, 0, 0, 0},
        {" 2 3 2 4 3 8 1 1", 2, 3, 2, 4, 3, 8, 1, 1, 0},
        {" 2 3 2 4 3 8 1 1 0x30", 2, 3, 2, 4, 3, 8, 1, 1, 0x30},
        {" 2 3 2 4 3 8 1 1 010", 2, 3, 2, 4, 3, 8, 1, 1, 8},
        {" 2 0 -5 40 -1 -1 -1 -1 -3", 2, 1, 1, 10, 1, 10, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::string text = std::string("0 0 0\n0 0 4 10") + c.options + "\n";
        // Column positions stand between the sizes line and the text, and only when their count is
        // not 0. Words behind a number are ignored.
        if (c.columns) text += "1.5\n 4.25 rest\n";
        text += " r1\n r2\n r3\n r4\n";
        MemIn in(text);
        Table t(readKVLTableFromFILE(in.f));
        ASSERT_NE(t.t, nullptr) << c.options;
        EXPECT_EQ(t->column_count, c.columns) << c.options;
        EXPECT_EQ(t->row_group, c.group) << c.options;
        EXPECT_EQ(t->fixed_first, c.fixed_first) << c.options;
        EXPECT_EQ(t->fixed_last, c.fixed_last) << c.options;
        EXPECT_EQ(t->scroll_first, c.scroll_first) << c.options;
        EXPECT_EQ(t->scroll_last, c.scroll_last) << c.options;
        EXPECT_EQ(t->footer_count[0], c.f0) << c.options;
        EXPECT_EQ(t->footer_count[1], c.f1) << c.options;
        // The sizes line announces 4 lines with the footers included, so footer counts of 1 and 1
        // leave 2 rows.
        EXPECT_EQ(t->rows, 4 - c.f0 - c.f1) << c.options;
        EXPECT_EQ(t->print_options, c.print) << c.options;
        if (c.columns) {
            EXPECT_FLOAT_EQ(t->columns[0], 1.5f);
            EXPECT_FLOAT_EQ(t->columns[1], 4.25f);
        }
    }
}

TEST_F(TableBlock, UnreadableColumnPositionsGiveNone) {
    // Two positions are announced but only 1.0 can be read. The reader then drops both instead of
    // keeping a partial list, and the row behind them must still be read whole.
    MemIn in("0 0 0\n0 0 1 3 2\n1.0 x\n abc\n");
    Table t(readKVLTableFromFILE(in.f));
    ASSERT_NE(t.t, nullptr);
    EXPECT_EQ(t->column_count, 0);
    EXPECT_EQ(t->columns, nullptr);
    EXPECT_EQ(lines(t->row, 1), std::vector<std::string>{"abc"});
}

TEST_F(TableBlock, LongLinesAreCut) {
    std::string longline(400, 'x');
    MemIn in("0 0 0\n0 0 2 -1\n " + longline + "\n next\n");
    Table t(readKVLTableFromFILE(in.f));
    ASSERT_NE(t.t, nullptr);
    // Of the 400 characters 298 are kept. The rest of the line has to be skipped, or it would turn
    // up as the second row in place of "next".
    EXPECT_EQ(std::string(t->row[0]), std::string(298, 'x'));
    EXPECT_EQ(std::string(t->row[1]), "next");
    EXPECT_EQ(t->width, 298);
}

TEST_F(TableBlock, RowNumberDigits) {
    struct Case {
        int rows, digits;
    } cases[] = {{0, 1}, {1, 1}, {9, 1}, {10, 2}, {99, 2}, {100, 3}};
    // The counts lie on both sides of each change in length, 9 to 10 and 99 to 100. A table with
    // no rows is valid and still gets one digit.
    for (const Case& c : cases) {
        std::string text = "0 0 0\n0 0 " + std::to_string(c.rows) + " 3\n";
        for (int i = 0; i < c.rows; ++i) text += " r\n";
        MemIn in(text);
        Table t(readKVLTableFromFILE(in.f));
        ASSERT_NE(t.t, nullptr);
        EXPECT_EQ(t->rows, c.rows);
        EXPECT_EQ(t->digits, c.digits) << c.rows;
    }
}

// Counts far beyond the stream fail at its end without reserving for them.
TEST_F(TableBlock, HugeCountsFailWithoutHugeAllocations) {
    // The largest 32-bit int stands in the header counts, then in the column-head and line counts,
    // then in the line and column-position counts. Adding two of them would overflow an int.
    for (const char* text : {"2147483647 2147483647 2147483647\n a\n",
                             "0 0 0\n2147483647 2147483647 2147483647 5\n a\n",
                             "0 0 0\n0 0 2147483647 5 2147483647\n1\n a\n"}) {
        MemIn in(text);
        EXPECT_EQ(readKVLTableFromFILE(in.f), nullptr) << text;
    }
}

TEST_F(TableBlock, NeverShownTableWritesTwoBlanksAndShiftsByOne) {
    MemIn in("#SHOWTABLE\n1 0 0\n title\n1 0 4 6 2 2\n1\n3.5\n head\n aaa\n bbb\n ccc\n ddd\n");
    Table t(readKVLTableFromFILE(in.f));
    ASSERT_NE(t.t, nullptr);
    MemOut out;
    EXPECT_EQ(printKVLTable(out.f, t.t), 1);
    // The width grows from 6 to 7 and the positions 1 and 3.5 move to 2 and 4.5. A new first
    // position at 0.50 makes the column count 3. The title above the table is not shifted.
    EXPECT_EQ(out.text(), "\n#SHOWTABLE\n1 0 0\n title\n1 0 4 7 3\n0.50\n2.00\n4.50\n  head\n"
                          "  aaa\n  bbb\n  ccc\n  ddd\n");
}

TEST_F(TableBlock, WriterNumbersGroupsAndBoldensFooterB) {
    MemIn in("0 0 0\n0 0 5 4 0 2 1 0 1 -1 1 1 0x11\n r1\n r2\n r3\n fa\n fb\n");
    Table t(readKVLTableFromFILE(in.f));
    ASSERT_NE(t.t, nullptr);
    // As the window leaves it after laying the table out.
    t->win.digits = 2;
    // Gives "%2d". The number in the format has to agree with win.digits, as the shift of the text
    // is taken from the digits.
    std::snprintf(t->win.format, sizeof t->win.format, "%%%dd", 2);
    MemOut out;
    EXPECT_EQ(printKVLTable(out.f, t.t), 1);
    // Two digits and a blank shift the text by 3, so the width 4 becomes 7 and the added separator
    // stands at 2.50. With a row group of 2 only rows 1 and 3 are numbered. Footers are written as
    // rows, with both footer counts 0, and the second one is enclosed in escapes.
    EXPECT_EQ(out.text(), "\n#SHOWTABLE\n0 0 0\n0 0 5 7 1 0 0 0 0 -1 0 0 17\n2.50\n"
                          "  1 r1\n    r2\n  3 r3\n    fa\n \316b   fb\316r\n");

    // Without row numbers: no shift, one blank.
    t->win.options = KVL_TABLE_NO_ROW_NUMBERS;
    MemOut plain;
    EXPECT_EQ(printKVLTable(plain.f, t.t), 1);
    // The values between the column count and the 17 are written even here, because print options
    // are read only from the ninth place.
    EXPECT_EQ(plain.text(), "\n#SHOWTABLE\n0 0 0\n0 0 5 4 0 0 0 0 0 -1 0 0 17\n"
                            " r1\n r2\n r3\n fa\n \316bfb\316r\n");
}

// A written block reads back: footers become rows, the scrolled part stays
// whole, the print options and column positions survive.
TEST_F(TableBlock, WrittenBlockReadsBack) {
    MemIn in("1 0 1\n a title\n z\n1 1 3 5 1 1 1 0 1 -1 0 0 0x20\n2.0\n HEAD\n head\n 12345\n "
             "abcde\n xyz\n");
    Table t(readKVLTableFromFILE(in.f));
    ASSERT_NE(t.t, nullptr);
    MemOut out;
    ASSERT_EQ(printKVLTable(out.f, t.t), 1);
    MemIn back(out.text());
    Table u(readKVLTableFromFILE(back.f));
    ASSERT_NE(u.t, nullptr);
    EXPECT_EQ(lines(u->header[0], 1), std::vector<std::string>{"a title"});
    EXPECT_EQ(lines(u->header[2], 1), std::vector<std::string>{"z"});
    // The writer puts two blanks before the text and the reader removes one, so each head and row
    // comes back one character longer. The width therefore goes from 5 to 6.
    EXPECT_EQ(lines(u->head[0], 1), std::vector<std::string>{" HEAD"});
    EXPECT_EQ(lines(u->row, u->rows), (std::vector<std::string>{" 12345", " abcde", " xyz"}));
    EXPECT_EQ(u->width, 6);
    EXPECT_EQ(u->scroll_last, 6);
    EXPECT_EQ(u->print_options, 0x20);
    ASSERT_EQ(u->column_count, 2);
    // 0.5 is the separator the writer added, and 3.0 is the original 2.0 shifted by one.
    EXPECT_FLOAT_EQ(u->columns[0], 0.5f);
    EXPECT_FLOAT_EQ(u->columns[1], 3.0f);
}

int failing_fprintf(FILE*, const char*, ...) { return -1; }

TEST_F(TableBlock, WriterFailures) {
    Table t(newEmptyKVLTable());
    ASSERT_NE(t.t, nullptr);
    MemOut out;
    EXPECT_EQ(printKVLTable(nullptr, t.t), 0);
    EXPECT_EQ(printKVLTable(out.f, nullptr), 0);
    // A client whose fprintf fails.
    QVE_STDIO_FCT_TABLE failing{};
    failing.count = QVE_STDIO_FCT_COUNT;
    failing.fprintf = failing_fprintf;
    QVESetStdioFctPtr(&failing);
    EXPECT_EQ(printKVLTable(out.f, t.t), 0);
}

TEST_F(TableBlock, EmptyTableAndDeletion) {
    KVL_TABLE* t = newEmptyKVLTable();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->rows, 1);
    EXPECT_STREQ(t->row[0], " ");
    EXPECT_EQ(t->width, 1);
    EXPECT_EQ(t->scroll_first, 1);
    EXPECT_EQ(t->scroll_last, 1);
    EXPECT_EQ(t->state, 1);
    EXPECT_EQ(deleteKVLTable(t), 1);
    EXPECT_EQ(deleteKVLTable(nullptr), 0);
    // A zeroed table has state 0, whereas one made by the library has state 1. Deletion must
    // refuse it with 0, since this one lives on the stack.
    KVL_TABLE invalid{};
    EXPECT_EQ(deleteKVLTable(&invalid), 0);
}

TEST_F(TableBlock, CountingLines) {
    // With both values already given there is nothing to count: the result is -1 and neither value
    // is touched. A value of -1 asks for counting.
    int n = 2, w = 5;
    MemIn a(" a\n b\n");
    EXPECT_EQ(Count_KVL_Table_Text_Lines(a.f, &n, &w), -1);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(w, 5);
    MemIn b(" a\n bcd\n#END_OF_TEXT more\n x\n");
    n = -1;
    w = -1;
    long pos = Count_KVL_Table_Text_Lines(b.f, &n, &w);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(w, 3);
    // The offset just behind the terminator line: 3 bytes for " a", 5 for " bcd" and 18 for
    // "#END_OF_TEXT more", each with its newline.
    EXPECT_EQ(pos, 26);
    MemIn c(" a\n b\n");
    n = -1;
    w = -1;
    EXPECT_EQ(Count_KVL_Table_Text_Lines(c.f, &n, &w), -1);
    // Without a terminator the lines seen so far do not count. Both values are set to 0 rather
    // than left at -1.
    EXPECT_EQ(n, 0);
    EXPECT_EQ(w, 0);
}

} // namespace
