// The page: #NEWPAGE, #SETYPOS, #STOREPAGENR, the print range, the spreading
// of groups at the page end and the rows the driver receives.
#include "kvl_test_util.h"

#include <cmath>

namespace {

// A block of h rows with ink in every row, placed at y.
KVL_PAGE_BLOCK* place(int y, int h, int group) {
    KVL_RASTER* r = Raster_Create_Page(64, h);
    for (int i = 0; i < h; ++i) r->origin[(long long)i * r->stride] = 0x80;
    KVL_BLOCK_SEQUENCE = group;
    return Add_Placed_Block_At(r, 0, y);
}

TEST_F(Interpreter, NewPageEndsOnlyPagesWithContent) {
    Run_KVL_List(list("a.KVL", "#NEWPAGE\n#SHOWTEXT\n Text\n#END_OF_TEXT\n#NEWPAGE\n#NEWPAGE\n").c_str());
    ASSERT_EQ(recorded_pages().size(), 1u);
    EXPECT_EQ(recorded_pages()[0].number, 1);
    EXPECT_GT(recorded_pages()[0].rows, 0);
    EXPECT_EQ(KVL_PAGE_NUMBER, 2);
    EXPECT_EQ(KVL_SHEET_NUMBER, 2);
}

TEST_F(Interpreter, SetYPosCheckEndsThePageOnlyWhenRoomIsShort) {
    place(0, 10, 1);
    KVL_CURRENT_Y = 3000 - cm(1.5) + 1; // one dot less than 1.5 cm left
    open("4353 1.5\n4353 1.5\n");
    SETYPOS_Handler();
    EXPECT_EQ(recorded_pages().size(), 1u);
    EXPECT_EQ(KVL_CURRENT_Y, 0);
    place(0, 10, 1);
    KVL_CURRENT_Y = 3000 - cm(1.5);
    SETYPOS_Handler();
    EXPECT_EQ(recorded_pages().size(), 1u);
    EXPECT_EQ(KVL_CURRENT_Y, 3000 - cm(1.5));
}

TEST_F(Interpreter, SetYPosStoreAndRestoreSlots) {
    place(0, 10, 1);
    KVL_CURRENT_Y = 400;
    open("768 3\n1024 3\n1024 3\n768 12\n");
    SETYPOS_Handler();
    KVL_CURRENT_Y = 900;
    SETYPOS_Handler();
    EXPECT_EQ(KVL_CURRENT_Y, 400);
    Output_Page();
    EXPECT_EQ(KVL_Y_SLOTS[3], 0);
    KVL_CURRENT_Y = 50;
    SETYPOS_Handler();
    EXPECT_EQ(KVL_CURRENT_Y, 0);
    SETYPOS_Handler(); // slot 12: nothing
    EXPECT_EQ(KVL_CURRENT_Y, 0);
}

TEST_F(Interpreter, SetYPosPairForPageStartAndContent) {
    const char* pair = "16640 2.0\n8448 0.5\n";
    open(std::string(pair) + pair);
    SETYPOS_Handler();
    SETYPOS_Handler();
    EXPECT_EQ(KVL_CURRENT_Y, cm(0.5)); // page start
    place(0, 10, 1);
    KVL_CURRENT_Y = 100;
    SETYPOS_Handler();
    SETYPOS_Handler();
    EXPECT_EQ(KVL_CURRENT_Y, 100 + cm(2.0)); // below content
}

TEST_F(Interpreter, SetYPosReferencesAndGroups) {
    struct Case {
        const char* operands;
        int y;
    } cases[] = {
        {"0x202 500", 500},   // dots from the top of the body
        {"0x203 -500", 2500}, // from the bottom limit
        {"0x200 -9999", 0},   // above the body: its top
        {"0x204 10", 1310},   // from the lowest y reached (1300)
        {"0x200 25", 1325},   // relative
    };
    place(1000, 100, 1);
    place(1200, 100, 2);
    for (const Case& c : cases) {
        KVL_CURRENT_Y = 1300;
        KVL_LOWEST_Y = 0;
        Close_All_KVL_Files();
        open(std::string(c.operands) + "\n");
        SETYPOS_Handler();
        EXPECT_EQ(KVL_CURRENT_Y, c.y) << c.operands;
    }
    // The new content joins the group of the blocks above it.
    EXPECT_EQ(KVL_BLOCK_SEQUENCE, 2);
    Close_All_KVL_Files();
    open("0x202 1150\n");
    SETYPOS_Handler();
    EXPECT_EQ(KVL_BLOCK_SEQUENCE, 1);
}

TEST_F(Interpreter, PagesOutsideTheSelectionAreLaidOutNotSent) {
    KVL_PRINT_SELECTION = 1;
    for (int i = 0; i < 3; ++i) {
        place(100, 10, 1);
        Output_Page();
    }
    ASSERT_EQ(recorded_pages().size(), 2u);
    EXPECT_EQ(recorded_pages()[0].number, 1);
    EXPECT_EQ(recorded_pages()[1].number, 3);
    EXPECT_EQ(KVL_PAGE_NUMBER, 4);
}

TEST_F(Interpreter, NoKeywordIsReadPastThePrintRange) {
    KVL_LAST_PAGE = 1;
    Run_KVL_List(list("a.KVL", "#SHOWTEXT\n A\n#END_OF_TEXT\n#NEWPAGE\n#SHOWTEXT\n B\n#END_OF_TEXT\n#FOO\n").c_str());
    EXPECT_EQ(recorded_pages().size(), 1u);
    EXPECT_EQ(KVL_UNKNOWN_KEYWORD_LINE, 0);
    EXPECT_EQ(KVL_PLACED_BLOCKS, nullptr);
}

TEST_F(Interpreter, SpreadingMovesLaterGroupsDown) {
    place(0, 10, 1);
    place(20, 10, 2); // last row 29: 2970 rows free, gap min(1485, V(60))
    Output_Page();
    ASSERT_EQ(recorded_pages().size(), 1u);
    EXPECT_EQ(recorded_pages()[0].rows, 20);
    int gap = Scale_To_Device_X(60);
    // The second block's rows follow after the gap.
    EXPECT_EQ(kvltest::row, 20 + gap + 10);

    recorded_pages().clear();
    open("0x200\n");
    SETFLAGS_Handler();
    place(0, 10, 1);
    place(20, 10, 2);
    Output_Page();
    EXPECT_EQ(kvltest::row, 30);
}

TEST_F(Interpreter, StoredPageNumbers) {
    KVL_PAGE_NUMBER = 4;
    open("150\n100000\n-1\n");
    STOREPAGENR_Handler();
    STOREPAGENR_Handler();
    STOREPAGENR_Handler();
    EXPECT_EQ(Get_Stored_Page_Number(150), 4);
    EXPECT_EQ(Get_Stored_Page_Number(100000), -1);
    EXPECT_EQ(Get_Stored_Page_Number(149), -1);
    EXPECT_EQ(Get_Stored_Page_Number(7), -1);
    Clear_Stored_Page_Numbers();
    EXPECT_EQ(Get_Stored_Page_Number(150), -1);
}

TEST_F(Interpreter, SortBlocksByRowThenColumn) {
    KVL_PAGE_BLOCK* a = place(50, 1, 0);
    KVL_PAGE_BLOCK* b = place(10, 1, 0);
    KVL_PAGE_BLOCK* c = place(10, 1, 0);
    c->placed.x = 0, b->placed.x = 5;
    KVL_PAGE_BLOCK *head, *tail;
    Sort_Blocks(KVL_PLACED_BLOCKS, nullptr, &head, &tail);
    EXPECT_EQ(head, c);
    EXPECT_EQ(head->next, b);
    EXPECT_EQ(tail, a);
    KVL_PLACED_BLOCKS = head;
    Sort_Block_Nodes(KVL_PLACED_BLOCKS, nullptr, &head, &tail);
    EXPECT_EQ(head, c);
    EXPECT_EQ(head->next, a);
    EXPECT_EQ(tail, b);
    KVL_PLACED_BLOCKS = head;
    KVL_PLACED_TAIL = tail;
}

TEST_F(Interpreter, MergeOverlappingBlocksSharesTheirInk) {
    KVL_RASTER* r1 = Raster_Create_Page(16, 4);
    KVL_RASTER* r2 = Raster_Create_Page(16, 4);
    r1->origin[0] = 0x80; // (0,0) of r1
    r2->origin[r2->stride * 2] = 0x01; // (7,2) of r2
    Add_Placed_Block_At(r1, 0, 0);
    Add_Placed_Block_At(r2, 1, 0); // x 8..23 on the page
    Merge_Overlapping_Blocks();
    // Page (15, 2) lies in both: r1's pixel there gains the ink.
    EXPECT_TRUE(r1->origin[r1->stride * 2 + 1] & 0x01);
    EXPECT_FALSE(r2->origin[0] & 0x80); // (0,0) of r1 is outside r2
}

} // namespace
