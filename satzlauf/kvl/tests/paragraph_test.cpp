// #SHOWPARA: reading paragraph records, the break points of the keep
// rules, runs higher than a page, and the table layout.
#include "kvl_test_util.h"

#include "kvl/paragraph.h"

#include <cstring>

namespace {

// One call of the paragraph raster function as record_part saw it. The indices count through the
// lines of the whole list, so a run that crosses from one record into the next is still a single
// range. Tests feed text through run() and then compare these entries with the page breaks they
// expect.
struct Part {
    int first, end; // line indices of the run, end exclusive
    int width, height;
    std::string first_text;
};
std::vector<Part> parts;

// A null record stands for the end of the list, so its index is the line count. Otherwise i counts
// within the record and is shifted by the record's first line.
int line_index(KVL_PARA_RECORD* p, int i) { return p ? p->first_line + i : Para_Line_Count(); }

KVL_RASTER* record_part(int width, int height, KVL_PARA_RECORD* first, int first_index, KVL_PARA_RECORD* last,
                        int last_index) {
    parts.push_back({line_index(first, first_index), line_index(last, last_index), width, height,
                     Para_Line_Text(line_index(first, first_index))});
    // Handing on to the default raster keeps the layout real: positions and page ends follow from
    // true heights, not from a dummy.
    return Default_Paragraph_Raster(width, height, first, first_index, last, last_index);
}

// A paragraph record: flags, font 4, the optional fields, its lines and the
// end flags (0x4 when another record follows).
std::string para(int flags, const std::string& fields, int lines, int end, const std::string& name = "Z") {
    // The optional fields stand between the font and the line count, so para(0x200, "0 1\n", 3,
    // 0x4) begins with 512, 4, "0 1" and 3.
    std::string s = std::to_string(flags) + "\n4\n" + fields + std::to_string(lines) + "\n";
    // The leading blank marks a text line and is not part of the text the tests get back.
    for (int i = 0; i < lines; ++i) s += " " + name + std::to_string(i) + "\n";
    return s + std::to_string(end) + "\n";
}

class Paragraphs : public Interpreter {
protected:
    KVL_CONTENT_EXPORTER exporter{};
    int line = 0; // the height of one plain line of font 4
    void SetUp() override {
        Interpreter::SetUp();
        exporter.paragraph = record_part;
        driver.exporter = &exporter;
        parts.clear();
        // A trial paragraph of one line measures the line height. The exporter must be installed
        // before it, because the height comes from the recorded part.
        run("#SHOWPARA\n" + para(0, "", 1, 0));
        line = parts.at(0).height;
        // The trial leaves its block and its output behind; without this reset the tests would not
        // start on an empty page.
        Reset_Page_State();
        parts.clear();
        recorded_pages().clear();
    }
    // Runs the handlers until no keyword is left, so keywords after a paragraph list are carried
    // out too.
    void run(const std::string& text) {
        open(text);
        while (const KVL_KEYWORD* k = Find_Next_Keyword()) k->handler();
    }
    std::vector<std::pair<int, int>> ranges() const {
        std::vector<std::pair<int, int>> r;
        for (const Part& p : parts) r.push_back({p.first, p.end});
        return r;
    }
};

using Ranges = std::vector<std::pair<int, int>>;

TEST_F(Paragraphs, BreakPointsOfTheKeepRules) {
    ASSERT_GT(line, KVL_FONT_TABLE[4]->height);
    struct Case {
        const char* what;
        std::string records;
        int room_lines; // lines that fit below the current position
        Ranges want;
    } cases[] = {
        {"fits", para(0, "", 3, 0x4) + para(0, "", 2, 0), 10, {{0, 5}}},
        {"free breaks", para(0, "", 3, 0x4) + para(0, "", 3, 0), 4, {{0, 4}, {4, 6}}},
        {"keep at end 1 goes on with the next", para(0x200, "0 1\n", 3, 0x4) + para(0, "", 3, 0), 3,
         {{0, 2}, {2, 6}}},
        {"keep at start 2", para(0, "", 2, 0x4) + para(0x200, "2 0\n", 3, 0), 3, {{0, 2}, {2, 5}}},
        {"kept together moves whole", para(0x80, "", 3, 0x4) + para(0, "", 2, 0), 2, {{0, 5}}},
        {"kept together after a free one", para(0, "", 2, 0x4) + para(0x80, "", 3, 0), 3, {{0, 2}, {2, 5}}},
        {"kept with the next", para(0x80, "", 2, 0x104) + para(0x80, "", 2, 0), 3, {{0, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        parts.clear();
        Reset_Page_State();
        Add_Placed_Block_At(Raster_Create_Page(8, 1), 0, 0); // the page is not empty
        // Half a line of extra room keeps the case clear of rounding: with room_lines 4 there are
        // about 4.5 lines left, so four fit and a fifth does not.
        KVL_CURRENT_Y = KVL_BOTTOM_LIMIT - c.room_lines * line - line / 2;
        run("#SHOWPARA\n" + c.records);
        EXPECT_EQ(ranges(), c.want);
    }
    Reset_Page_State();
}

TEST_F(Paragraphs, OneLineGetsSpaceBeforeAndAfter) {
    // The space before (20) is a field ahead of the line count, while the space after (30) follows
    // the end flags. Both go into the height of the run. End flag 0x2000 below takes no operand
    // and adds a fixed space instead.
    run("#SHOWPARA\n" + para(0x10, "1 20\n", 1, 0x1000) + "1 30\n");
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].height, line + 20 + 30);
    parts.clear();
    run("#SHOWPARA\n" + para(0, "", 1, 0x2000));
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].height, line + Scale_To_Device_X(30));
}

TEST_F(Paragraphs, RunsHigherThanAPageEnd) {
    // Whole lines per page, rounded down. The first case therefore needs at least three pages and
    // the second at least two, which with the closing paragraph gives the three parts asserted
    // below.
    const int page_lines = KVL_BOTTOM_LIMIT / line;
    struct Case {
        const char* what;
        int flags, lines;
    } cases[] = {{"kept together", 0x80, page_lines * 2 + 5}, {"with the next", 0x180, page_lines + 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        parts.clear();
        Reset_Page_State();
        run("#SHOWPARA\n" + para(c.flags, "", c.lines, 0) + "#SHOWPARA\n" + para(0, "", 1, 0, "Danach"));
        ASSERT_GE(parts.size(), 3u);
        int next = 0;
        // The last part belongs to the second #SHOWPARA and is left out. The others must join
        // without a gap or repeat, each starting where the one before ended.
        for (size_t i = 0; i + 1 < parts.size(); ++i) {
            EXPECT_EQ(parts[i].first, next);
            EXPECT_LE(parts[i].height, KVL_BOTTOM_LIMIT);
            next = parts[i].end;
        }
        EXPECT_EQ(next, c.lines);
        EXPECT_EQ(parts.back().first_text, "Danach0"); // the list went on
    }
}

// A record that cannot be read adds no lines, but the records before it are still set. The
// #STOREPAGENR after each list shows that the interpreter finds the next keyword after such an
// end.
TEST_F(Paragraphs, ReadingEndsAtFlagsMinusOneOrABadRecord) {
    struct Case {
        const char* what;
        std::string records;
        Ranges want;
    } cases[] = {
        {"flags -1", "-1\n", {}},
        {"flags -1 after a record", para(0, "", 2, 0x4) + "-1\n", {{0, 2}}},
        {"unreadable font", para(0, "", 2, 0x4) + "0\nx\n", {{0, 2}}},
        {"lines up to END_OF_TEXT", "0\n4\n-1\n a\n b\n#END_OF_TEXT\n0\n", {{0, 2}}},
        {"unreadable tab stops", para(0, "", 1, 0x4) + "64\n4\n0\nx\n", {{0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        parts.clear();
        run("#SHOWPARA\n" + c.records + "#STOREPAGENR\n42\n");
        EXPECT_EQ(ranges(), c.want);
        EXPECT_EQ(Get_Stored_Page_Number(42), KVL_PAGE_NUMBER);
        // Otherwise a number stored by an earlier case could satisfy the check of a later one.
        Clear_Stored_Page_Numbers();
    }
}

// If the long line were split while reading, its pieces would count as lines and the end index
// would exceed 2.
TEST_F(Paragraphs, LongLinesStayWhole) {
    std::string long_line(700, 'x');
    run("#SHOWPARA\n0\n4\n2\n " + long_line + "\n kurz\n0\n");
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].first_text, long_line);
    EXPECT_EQ(parts[0].end, 2);
}

// The caption is a block of its own that does not pass through record_part: two blocks on the
// page, but one recorded part.
TEST_F(Paragraphs, CaptionsFrameEachPagesPart) {
    const std::string upper = "1 0 0\n Oben\n";
    run("#SHOWPARA\n" + std::to_string(0x1) + "\n" + upper + "4\n" + "3\n a\n b\n c\n0\n");
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(blocks_on_page(), 2);
    EXPECT_GT(KVL_CURRENT_Y, parts[0].height + Scale_To_Device_X(30));
}

TEST_F(Paragraphs, TableLayoutEvensTheLineHeights) {
    int t[KVL_TABLE_METRIC_COUNT];
    EXPECT_EQ(Init_Table_Layout(nullptr), 0);
    ASSERT_EQ(Init_Table_Layout(t), 1);
    EXPECT_EQ(t[KVL_TL_ROW], t[KVL_TL_HEAD2_ROW]);
    const int h0 = KVL_FONT_TABLE[0]->height, h1 = KVL_FONT_TABLE[1]->height;
    EXPECT_EQ(t[KVL_TL_ROW], std::max(h0, h1));
    // The shorter kind is padded above its text; the baseline stands below
    // that padding.
    EXPECT_EQ(t[KVL_TL_ABOVE0], std::max(0, h1 - h0));
    // With heights 20 and 26 the row is 26, ABOVE0 is 6 and ABOVE1 is 0.
    EXPECT_EQ(t[KVL_TL_ABOVE1], std::max(0, h0 - h1));
    EXPECT_EQ(t[KVL_TL_BELOW0], 0);
    EXPECT_EQ(t[KVL_TL_BELOW1], 0);
    // Since ABOVE0 is already the padding, this holds BASE0 to the font's own baseline, counted
    // from the top of the text and not of the row.
    EXPECT_EQ(t[KVL_TL_ABOVE0] + t[KVL_TL_BASE0], KVL_FONT_TABLE[0]->baseline + std::max(0, h1 - h0));
    int excess = 0;
    // Fills excess as well, which the left margin checked next needs, so the order of these two
    // checks matters.
    EXPECT_EQ(t[KVL_TL_CHAR], Bit_Font_Char_Width(KVL_FONT_TABLE[0], &excess));
    EXPECT_EQ(t[KVL_TL_LEFT], Scale_To_Device_Y(3) + excess);
    EXPECT_EQ(t[KVL_TL_MIN_ROWS], 4);
    EXPECT_EQ(t[KVL_TL_GAP_BELOW], Scale_To_Device_X(70));
}

} // namespace
