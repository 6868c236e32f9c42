// Tables on the page: column lines, head and rows rasters, slices side by
// side and across pages under repeated captions and heads.
#include "kvl_test_util.h"

#include "kvl/paragraph.h"
#include "kvl/table.h"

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
    KVL_TABLE_SOURCE source() { return {this, head, body}; }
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
    const float columns[2] = {0, 12.5};
    s.view.columns = columns;
    s.view.column_count = 2;
    const int* t = KVL_TABLE_LAYOUT;
    KVL_RASTER* head = Table_Head_Raster(&s.view, t);
    KVL_RASTER* rows = Table_Rows_Raster(&s.view, t, 3, 9);
    ASSERT_NE(head, nullptr);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->height, 2 * row); // cut to the rows there are
    EXPECT_EQ(head->height, N);
    const int x = Table_Column_X(12.5, t);
    for (KVL_RASTER* r : {head, rows})
        for (int y = 0; y < r->height; ++y) EXPECT_TRUE(r->origin[(long long)y * r->stride + x / 8] & (0x80 >> (x % 8)));
    EXPECT_EQ(Table_Rows_Raster(&s.view, t, 5, 1), nullptr);
    EXPECT_EQ(Table_Rows_Raster(&s.view, t, 0, 0), nullptr);
    s.view.head_count[0] = 0;
    EXPECT_EQ(Table_Head_Raster(&s.view, t), nullptr);
    Raster_Free(head);
    Raster_Free(rows);
}

} // namespace
