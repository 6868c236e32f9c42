// Tables on the page: column lines, head and rows rasters, slices side by
// side and across pages under repeated captions and heads.
#include "graphic_test_util.h"
#include "kvl_test_util.h"

#include "kvl/graphic.h"
#include "kvl/paragraph.h"
#include "kvl/table.h"

#include "kvltable.h"

#include <cstdlib>

namespace {

struct Source {
    KVL_TABLE_VIEW view{};
    std::vector<std::string> texts;
    std::vector<char*> rows;
    std::vector<char*> heads;
    std::vector<std::pair<int, int>> asked; // first row and rows of each slice made
    explicit Source(int n, int width = 10) {
        for (int i = 0; i < n; ++i) texts.push_back("Zeile " + std::to_string(i));
        texts.push_back("Kopf");
        for (int i = 0; i < n; ++i) rows.push_back(texts[size_t(i)].data());
        heads.push_back(texts.back().data());
        view.head_count[0] = 1;
        view.head[0] = heads.data();
        view.width = width;
        view.row_count = n;
        view.rows = rows.data();
    }
    static KVL_RASTER* head(void* c) { return Table_Head_Raster(&static_cast<Source*>(c)->view, KVL_TABLE_LAYOUT); }
    static KVL_RASTER* body(void* c, int first, int count) {
        auto* s = static_cast<Source*>(c);
        KVL_RASTER* r = Table_Rows_Raster(&s->view, KVL_TABLE_LAYOUT, first, count);
        s->asked.push_back({first, r ? r->height / KVL_TABLE_LAYOUT[KVL_TL_ROW] : 0});
        return r;
    }
    KVL_TABLE_SOURCE source() { return {this, head, body, nullptr}; }
};

class Tables : public Interpreter {
protected:
    KVL_RASTER* caption = nullptr;
    int E = 0, N = 0, row = 0;
    void SetUp() override {
        Interpreter::SetUp();
        caption = Raster_Protect(Raster_Create_Page(200, 30));
        Init_Table_Layout(KVL_TABLE_LAYOUT);
        row = KVL_TABLE_LAYOUT[KVL_TL_ROW];
        E = 30 + KVL_TABLE_LAYOUT[KVL_TL_CAPTION_GAP];
        N = row + KVL_TABLE_LAYOUT[KVL_TL_HEAD_BELOW];
    }
    void TearDown() override {
        Unpack_Text_Flags(0);
        Reset_Page_State();
        Raster_Unprotect(caption);
        Raster_Free(caption);
        Interpreter::TearDown();
    }
};

TEST_F(Tables, ColumnLinePositions) {
    int t[KVL_TABLE_METRIC_COUNT] = {};
    t[KVL_TL_LEFT] = 5;
    t[KVL_TL_CHAR] = 20;
    EXPECT_EQ(Table_Column_X(12.5, t), 255);
    EXPECT_EQ(Table_Column_X(0, t), 5);
    EXPECT_EQ(Table_Column_X(3.25, t), 70);
}

TEST_F(Tables, TenRowsInSlicesOfFourFourAndTwo) {
    Source s(10);
    KVL_TABLE_SOURCE src = s.source();
    const int y = KVL_CURRENT_Y;
    ASSERT_EQ(Set_Table_On_Page(&src, caption, 1, 0, 10, 10), 1);
    EXPECT_TRUE(recorded_pages().empty());
    EXPECT_EQ(s.asked, (std::vector<std::pair<int, int>>{{0, 4}, {4, 4}, {8, 2}}));
    EXPECT_EQ(KVL_CURRENT_Y, y + E + N + 4 * row + KVL_TABLE_LAYOUT[KVL_TL_GAP_BELOW]);
    EXPECT_EQ(blocks_on_page(), 1 + 3 * 2); // the caption, three heads and three slices
}

TEST_F(Tables, OneSlicePerPageRepeatsCaptionAndHeads) {
    Unpack_Text_Flags(0x100);
    KVL_BOTTOM_LIMIT = E + N + 4 * row + row / 2;
    Source s(10);
    KVL_TABLE_SOURCE src = s.source();
    ASSERT_EQ(Set_Table_On_Page(&src, caption, 1, 0, 10, 10), 1);
    EXPECT_EQ(s.asked, (std::vector<std::pair<int, int>>{{0, 4}, {4, 4}, {8, 2}}));
    EXPECT_EQ(recorded_pages().size(), 2u);
    EXPECT_EQ(blocks_on_page(), 3); // caption, head, rows on the last page too
}

TEST_F(Tables, NoRoomForARowStillAdvances) {
    KVL_BOTTOM_LIMIT = E + N + row / 2;
    Source s(3);
    KVL_TABLE_SOURCE src = s.source();
    ASSERT_EQ(Set_Table_On_Page(&src, caption, 1, 0, 3, 10), 1);
    EXPECT_EQ(s.asked, (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}, {2, 1}}));
}

TEST_F(Tables, WithoutRowsOnlyTheCaptionIsPlaced) {
    Source s(0);
    KVL_TABLE_SOURCE src = s.source();
    const int y = KVL_CURRENT_Y;
    ASSERT_EQ(Set_Table_On_Page(&src, caption, 1, 0, 0, 10), 1);
    EXPECT_TRUE(s.asked.empty());
    EXPECT_EQ(blocks_on_page(), 1);
    EXPECT_EQ(KVL_CURRENT_Y, y + E + N + KVL_TABLE_LAYOUT[KVL_TL_GAP_BELOW]);
}

TEST_F(Tables, TableThatDoesNotFitStartsANewPage) {
    Add_Placed_Block_At(Raster_Create_Page(8, 1), 0, 0);
    KVL_CURRENT_Y = KVL_BOTTOM_LIMIT - E - N - 3 * row;
    Source s(10);
    KVL_TABLE_SOURCE src = s.source();
    ASSERT_EQ(Set_Table_On_Page(&src, caption, 1, 0, 10, 10), 1);
    EXPECT_EQ(recorded_pages().size(), 1u);
    EXPECT_EQ(s.asked.front(), std::make_pair(0, 4));
}

TEST_F(Tables, RastersHoldTheirLines) {
    Source s(5, 12);
    const float columns[2] = {0, 11.5};
    s.view.columns = columns;
    s.view.column_count = 2;
    const int* t = KVL_TABLE_LAYOUT;
    KVL_RASTER* head = Table_Head_Raster(&s.view, t);
    KVL_RASTER* rows = Table_Rows_Raster(&s.view, t, 3, 9);
    ASSERT_NE(head, nullptr);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->height, 2 * row); // cut to the rows there are
    EXPECT_EQ(head->height, N);
    const int x = Table_Column_X(11.5, t);
    for (KVL_RASTER* r : {head, rows})
        for (int y = 0; y < r->height; ++y) EXPECT_TRUE(r->origin[(long long)y * r->stride + x / 8] & (0x80 >> (x % 8)));
    EXPECT_EQ(Table_Rows_Raster(&s.view, t, 5, 1), nullptr);
    EXPECT_EQ(Table_Rows_Raster(&s.view, t, 0, 0), nullptr);
    s.view.head_count[0] = 0;
    EXPECT_EQ(Table_Head_Raster(&s.view, t), nullptr);
    Raster_Free(head);
    Raster_Free(rows);
}

// ---- The table keyword ------------------------------------------------------------

// A table block of `rows` rows of width 10 with one caption line and one
// head line, the given tail of its sizes line.
std::string table_block(int rows, const std::string& sizes_tail = " 0 5") {
    std::string s = "#SHOWTABLE\n1 0 0\n Tabelle 1\n1 0 " + std::to_string(rows) + " 10" + sizes_tail + "\n 5\n Kopf\n";
    for (int i = 0; i < rows; ++i) s += " Zeile " + std::to_string(i) + "\n";
    return s;
}

const std::string after = "#SHOWTEXT\n Danach\n#END_OF_TEXT\n";

struct Exported {
    std::vector<std::pair<int, int>> rows;
    int begun = 0, ended = 0, answer = 1;
};
Exported exported;
int export_begin(KVL_TABLE*) {
    ++exported.begun;
    return exported.answer;
}
int export_end(KVL_TABLE*) { return ++exported.ended; }
KVL_RASTER* export_rows(KVL_TABLE* t, int first, int count) {
    exported.rows.push_back({first, count});
    return Default_Table_Rows_Raster(t, first, count);
}

// A driver's exporter that records the row slices asked of it; the head
// comes from the interpreter's defaults.
const KVL_CONTENT_EXPORTER recording_exporter{nullptr, nullptr,     nullptr,    nullptr, export_begin,
                                              nullptr, export_rows, export_end, nullptr};

// A driver that widens the table's characters and heightens its rows at
// table begin, as the RTF exporter does: 3 pixels of the row's growth
// above the text, the rest below.
struct Enlarged {
    bool seen_metrics = false;
    int32_t* metrics = nullptr;
};
Enlarged enlarged;
int enlarge_begin(KVL_TABLE*) {
    int32_t* m = KVL_TABLE_METRICS;
    enlarged.seen_metrics = m != nullptr;
    if (!m) return 1;
    m[KVL_TL_CHAR] += 4;
    m[KVL_TL_SPACING0] += 4;
    m[KVL_TL_SPACING1] += 4;
    m[KVL_TL_ROW] += 10;
    m[KVL_TL_ABOVE0] += 3;
    m[KVL_TL_BELOW0] += 7;
    return 1;
}
const KVL_CONTENT_EXPORTER enlarging_exporter{nullptr, nullptr, nullptr, nullptr, enlarge_begin,
                                              nullptr, nullptr, nullptr, nullptr};

int widen_by_four(int32_t* m) {
    m[KVL_TL_CHAR] += 4;
    return 1;
}
const KVL_CONTENT_EXPORTER widening_exporter{nullptr, nullptr, nullptr, widen_by_four, nullptr,
                                             nullptr, nullptr, nullptr, nullptr};

std::vector<std::pair<int, std::string>> viewer_entries;
void viewer_entry(int code, const char* text) { viewer_entries.push_back({code, text}); }

class TableKeyword : public ConsoleInterpreter {
protected:
    void SetUp() override {
        ConsoleInterpreter::SetUp();
        Select_Text_Fonts(1);
        exported = {};
        viewer_entries.clear();
    }
    void TearDown() override {
        Select_Text_Fonts(0);
        KVL_VIEWER_CTRL_TEXT = nullptr;
        KVL_VIEWER_RUN = 0;
        ConsoleInterpreter::TearDown();
    }
    // Runs every keyword of the list.
    void run(const std::string& text) {
        open(text);
        while (const KVL_KEYWORD* k = Find_Next_Keyword()) k->handler();
    }
    // Blocks of one kind on the page (0x300000: captions and heads).
    int blocks_of_kind(int kind) {
        int n = 0;
        for (KVL_PAGE_BLOCK* b = KVL_PLACED_BLOCKS; b; b = b->next) n += b->kind == kind;
        return n;
    }
};

TEST_F(TableKeyword, BlockIsSetInSlicesAndTheListGoesOn) {
    const int y = KVL_CURRENT_Y;
    run(table_block(10) + after);
    // Caption, three heads, three row slices and the text after the table.
    EXPECT_EQ(blocks_on_page(), 1 + 3 + 3 + 1);
    EXPECT_EQ(blocks_of_kind(0x300000), 1 + 3);
    EXPECT_GT(KVL_CURRENT_Y, y + 4 * KVL_TABLE_LAYOUT[KVL_TL_ROW]);
    EXPECT_EQ(KVL_MONO_SIZE_OPTION, 1); // the body's option is given back
    EXPECT_EQ(console_text(), "");
}

TEST_F(TableKeyword, WithoutAMonospacedSizeTheBlockIsNotRead) {
    Select_Text_Fonts(0);
    run(table_block(3) + after);
    EXPECT_EQ(blocks_on_page(), 1); // the text after it only
}

TEST_F(TableKeyword, DriverExporterTakesTheTableOver) {
    driver.exporter = &recording_exporter;
    run(table_block(10));
    // The driver is asked for whole slices; the last one has fewer rows.
    EXPECT_EQ(exported.rows, (std::vector<std::pair<int, int>>{{0, 4}, {4, 4}, {8, 4}}));
    EXPECT_EQ(exported.begun, 1);
    EXPECT_EQ(exported.ended, 1);
    // A driver that refuses the table: nothing of it is placed.
    Reset_Page_State();
    exported = {};
    exported.answer = 0;
    run(table_block(10) + after);
    EXPECT_TRUE(exported.rows.empty());
    EXPECT_EQ(exported.ended, 0);
    EXPECT_EQ(blocks_on_page(), 1);
    driver.exporter = nullptr;
}

TEST_F(TableKeyword, ClosingRowGroupsFollowTheRows) {
    // Five rows of which the last two form the closing groups g1 = 1, g2 = 1.
    driver.exporter = &recording_exporter;
    run(table_block(5, " 0 1 1 0 1 -1 1 1"));
    EXPECT_EQ(exported.rows, (std::vector<std::pair<int, int>>{{0, 3}, {3, 3}}));
    driver.exporter = nullptr;

    KVL_TABLE t{};
    char a[] = "a", b[] = "b", c[] = "c", d[] = "d";
    char* rows[2] = {a, b};
    char* closing[2] = {c, d};
    t.rows = 2, t.row = rows;
    t.footer_count[0] = t.footer_count[1] = 1;
    t.footer[0] = closing, t.footer[1] = closing + 1;
    EXPECT_EQ(KVL_Table_Row_Count(&t), 4);
    const char* want[] = {"a", "b", "c", "d"};
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(KVL_Table_Row(&t, i), want[i]);
    EXPECT_EQ(KVL_Table_Row(&t, 4), nullptr);
    EXPECT_EQ(KVL_Table_Row(&t, -1), nullptr);
    EXPECT_EQ(KVL_Table_Row(nullptr, 0), nullptr);
    EXPECT_EQ(KVL_Table_Row_Count(nullptr), 0);
}

TEST_F(TableKeyword, WidthZeroBecomesOne) {
    driver.exporter = &recording_exporter;
    run("#SHOWTABLE\n0 0 0\n0 0 2 0\n a\n b\n");
    EXPECT_EQ(exported.rows, (std::vector<std::pair<int, int>>{{0, 2}}));
    ASSERT_NE(KVL_PLACED_TAIL, nullptr);
    const int* t = KVL_TABLE_LAYOUT;
    EXPECT_EQ(KVL_PLACED_TAIL->placed.raster->width, t[KVL_TL_LEFT] + t[KVL_TL_CHAR] + t[KVL_TL_RIGHT]);
    driver.exporter = nullptr;
}

// The ink of a one-row table whose only mark is an "X" after 20 blanks:
// its leftmost column and its top row.
struct Mark {
    int left = -1, top = -1, width = 0, height = 0;
};
Mark mark_of(const KVL_RASTER* r) {
    Mark m;
    if (!r) return m;
    m.width = r->width, m.height = r->height;
    for (int y = 0; y < r->height; ++y)
        for (int x = 0; x < r->width; ++x)
            if (ink(r, x, y)) {
                if (m.left < 0 || x < m.left) m.left = x;
                if (m.top < 0) m.top = y;
            }
    return m;
}

TEST_F(TableKeyword, TheDriversEnlargedMetricsSetTheTable) {
    const std::string list = "#SHOWTABLE\n0 0 0\n0 0 1 30\n" + std::string(21, ' ') + "X\n";
    run(list);
    ASSERT_NE(KVL_PLACED_TAIL, nullptr);
    const Mark plain = mark_of(KVL_PLACED_TAIL->placed.raster);
    int t[KVL_TABLE_METRIC_COUNT];
    std::copy(KVL_TABLE_LAYOUT, KVL_TABLE_LAYOUT + KVL_TABLE_METRIC_COUNT, t);

    Reset_Page_State();
    driver.exporter = &enlarging_exporter;
    run(list);
    driver.exporter = nullptr;
    EXPECT_TRUE(enlarged.seen_metrics);
    EXPECT_EQ(KVL_TABLE_METRICS, nullptr); // only while the table is set
    ASSERT_NE(KVL_PLACED_TAIL, nullptr);
    const Mark wide = mark_of(KVL_PLACED_TAIL->placed.raster);
    // The raster and the glyph pitch follow the wider character: the "X"
    // stands in the 21st of the wider cells; the row is 10 higher and its
    // text 3 lower.
    EXPECT_EQ(wide.width, plain.width + 30 * 4);
    EXPECT_EQ(wide.height, plain.height + 10);
    ASSERT_GE(plain.left, 0);
    EXPECT_GE(wide.left, plain.left + 20 * 4);
    EXPECT_GE(wide.left, t[KVL_TL_LEFT] + 20 * (t[KVL_TL_CHAR] + 4));
    EXPECT_LT(wide.left, t[KVL_TL_LEFT] + 21 * (t[KVL_TL_CHAR] + 4));
    EXPECT_EQ(wide.top, plain.top + 3);
    // The fonts' spacing is given back after the table.
    EXPECT_EQ(Bit_Font_Char_Width(KVL_FONT_TABLE[0], nullptr), t[KVL_TL_CHAR]);
}

TEST_F(TableKeyword, MarginsInTheDriversCharactersGrowWithThem) {
    struct Case {
        const char* list;
        int grown; // pixels the left margin grows by
    } cases[] = {
        {"#SETMARGINS\n0x700 20 0 0 0\n", 20 * 4}, // the driver's characters
        {"#SETMARGINS\n0x700 20 1 0 0\n", 20 * 4},
        {"#SETMARGINS\n0x300 20 0 0 0\n", 0},      // the font's characters
        {"#SETMARGINS\n0x700 20 4 0 0\n", 0},      // a proportional font
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        run(c.list);
        const int plain = 8 * KVL_LEFT_COLUMN;
        driver.exporter = &widening_exporter;
        run(c.list);
        driver.exporter = nullptr;
        EXPECT_EQ(8 * KVL_LEFT_COLUMN - plain, c.grown);
    }
}

TEST_F(TableKeyword, ViewerGetsTheCaption) {
    KVL_VIEWER_RUN = 1;
    KVL_VIEWER_CTRL_TEXT = viewer_entry;
    run(table_block(3));
    ASSERT_EQ(viewer_entries.size(), 1u);
    EXPECT_EQ(viewer_entries[0], std::make_pair(22, std::string("Tabelle 1")));
    // Without a title line in group 1 and without rows, only a numbered
    // caption is named.
    struct Case {
        const char* caption;
        bool sent;
    } cases[] = {{"0 1 0\n Lastannahmen\n", false}, {"0 1 0\n 3. Lastannahmen\n", true}};
    for (const Case& c : cases) {
        viewer_entries.clear();
        Reset_Page_State();
        run(std::string("#SHOWTABLE\n") + c.caption + "0 0 0 10\n");
        EXPECT_EQ(viewer_entries.size(), c.sent ? 1u : 0u) << c.caption;
    }
}

TEST_F(TableKeyword, DamagedBlocksEndQuietly) {
    struct Case {
        const char* name;
        std::string list;
        bool goes_on; // the text after the block is still set
    } cases[] = {
        // The reader takes a keyword line of its own: the next keyword goes.
        {"no counts line", "#SHOWTABLE\n" + after, false},
        {"no sizes line", "#SHOWTABLE\n0 0 0\n" + after, true},
        {"negative head count", "#SHOWTABLE\n0 0 0\n-1 0 2 10\n a\n b\n" + after, true},
        {"rows fewer than the closing groups", "#SHOWTABLE\n0 0 0\n0 0 2 10 0 1 1 0 1 -1 2 1\n a\n b\n" + after, true},
        {"negative row count without end", "#SHOWTABLE\n1 0 0\n Titel\n1 0 -1 10\n Kopf\n a\n b\n", false},
        {"file ends inside the rows", "#SHOWTABLE\n1 0 0\n Titel\n1 0 5 10\n Kopf\n a\n b\n", false},
        {"file ends inside the caption", "#SHOWTABLE\n3 0 0\n Titel\n", false},
        {"huge counts", "#SHOWTABLE\n0 0 0\n0 0 2147483647 2147483647\n a\n" + after, false},
        {"column positions missing", "#SHOWTABLE\n0 0 0\n0 0 1 10 3\n1 x\n a\n" + after, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset_Page_State();
        run(c.list);
        EXPECT_EQ(blocks_of_kind(0x300000), 0) << "no caption or head was placed";
        EXPECT_EQ(KVL_MONO_SIZE_OPTION, 1);
        if (c.goes_on) EXPECT_GE(blocks_on_page(), 1);
        else EXPECT_EQ(blocks_on_page(), 0);
    }
    EXPECT_EQ(console_text(), ""); // silently
}

} // namespace
