// The page end for a driver that takes the page as a block tree: the tree
// of the page's blocks with the page's top and bottom, the rows besides it
// but no page bitmaps, the driver's fit and level flags, and the tree's
// nodes given back after the page.
#include "kvl_test_util.h"

#include "kvloutput/blocktree.h"

#include <cstdlib>

namespace {

struct TreeCall {
    std::string shape;
    int top = 0, top2 = 0, bottom = 0;
    std::vector<const KVL_RASTER*> leaves;
    int second_row_y = 0; // content top of the root's second child
};
std::vector<TreeCall> tree_calls;
int bitmap_calls = 0;
int driver_flags = 0;

void describe(const KVL_BLOCK_NODE* n, TreeCall& c, std::string& s) {
    static const char* kinds = "BRCLGI";
    s += kinds[n->kind];
    if (n->kind == KVL_NODE_LEAF) {
        c.leaves.push_back(n->block->raster);
        return;
    }
    s += "(";
    for (KVL_BLOCK_NODE* k = Block_Node_First_Child(n); k; k = k->next) {
        if (k != Block_Node_First_Child(n)) s += ",";
        describe(k, c, s);
    }
    s += ")";
}

int put_blocks(KVL_BLOCK_NODE* tree, int top, int top2, int bottom) {
    TreeCall c;
    c.top = top, c.top2 = top2, c.bottom = bottom;
    describe(tree, c, c.shape);
    if (KVL_BLOCK_NODE* first = Block_Node_First_Child(tree); first && first->next)
        c.second_row_y = first->next->content_y1;
    tree_calls.push_back(c);
    return 1;
}
int put_bitmap(KVL_RASTER*, int, int, int, int, int, int, int) {
    ++bitmap_calls;
    return 1;
}
int query_flags() { return driver_flags; }

class BlockTreePage : public Interpreter {
protected:
    void SetUp() override {
        Interpreter::SetUp();
        tree_calls.clear();
        bitmap_calls = 0;
        driver_flags = 0;
        driver.put_blocks = put_blocks;
        driver.put_page_bitmap = put_bitmap;
        driver.query_flags = query_flags;
        KVL_HEADER_HEIGHT = 40;
        KVL_BOTTOM_LIMIT = 2900;
    }
    // A block of w x h dots with ink in every row, at a pixel column.
    KVL_RASTER* place(int x, int y, int w, int h) {
        KVL_RASTER* r = Raster_Create_Page(w, h);
        for (int i = 0; i < h; ++i) r->origin[(long long)i * r->stride] = 0x80;
        Add_Placed_Block_At(r, x / 8, y);
        return r;
    }
};

TEST_F(BlockTreePage, TheDriverGetsThePageAsATreeAndAsRows) {
    KVL_RASTER* below = place(0, 300, 80, 20);
    KVL_RASTER* right = place(400, 100, 80, 20);
    KVL_RASTER* left = place(0, 100, 80, 20);
    const int free_before = Block_Node_Pool_Free_Count();
    Output_Page();
    ASSERT_EQ(tree_calls.size(), 1u);
    const TreeCall& c = tree_calls[0];
    EXPECT_EQ(c.shape, "R(C(L,L),L)");
    EXPECT_EQ(c.leaves, (std::vector<const KVL_RASTER*>{left, right, below}));
    EXPECT_EQ(c.top, 40);
    EXPECT_EQ(c.top2, 40);
    EXPECT_EQ(c.bottom, 2900);
    EXPECT_EQ(bitmap_calls, 0); // the tree stands for the page bitmaps
    ASSERT_EQ(recorded_pages().size(), 1u);
    EXPECT_EQ(recorded_pages()[0].rows, 40); // every row with ink still goes out
    EXPECT_EQ(recorded_pages()[0].first_row, 100);
    EXPECT_EQ(KVL_PLACED_BLOCKS, nullptr);
    EXPECT_GE(Block_Node_Pool_Free_Count(), free_before + 5); // the tree went back
}

TEST_F(BlockTreePage, DriverFlagsChooseFitAndLevels) {
    struct Case {
        int flags;
        const char* shape;
        int second_row_y;
    } cases[] = {
        // Two rows sharing 4 dots: one group without the fit, two rows
        // with it, the second moved on by 4.
        {0, "R(G(L,L))", 0},
        {KVL_DRV_TREE_FIT, "R(L,L)", 204},
        // Columns holding rows: kept with two levels, grouped with one.
        {0x100, "R(C(R(L,L),L))", 0},
        {0x100 | KVL_DRV_TREE_SHALLOW, "R(G(I(L,L),L))", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        tree_calls.clear();
        driver_flags = c.flags & ~0x100;
        if (c.flags & 0x100) {
            place(0, 100, 80, 50);
            place(0, 160, 80, 50);
            place(400, 100, 80, 110);
        } else {
            place(0, 100, 80, 104);
            place(0, 200, 80, 50);
        }
        Output_Page();
        ASSERT_EQ(tree_calls.size(), 1u);
        EXPECT_EQ(tree_calls[0].shape, c.shape);
        if (c.second_row_y) {
            EXPECT_EQ(tree_calls[0].second_row_y, c.second_row_y);
        }
    }
}

TEST_F(BlockTreePage, AnEmptyPageGivesAnEmptyTree) {
    Output_Page();
    ASSERT_EQ(tree_calls.size(), 1u);
    EXPECT_EQ(tree_calls[0].shape, "R()");
    // Outside the print range no tree is made.
    KVL_PRINT_SELECTION = 1; // odd pages only; this is page 2
    place(0, 100, 80, 20);
    Output_Page();
    EXPECT_EQ(tree_calls.size(), 1u);
}

void* no_memory(size_t) { return nullptr; }

TEST_F(BlockTreePage, WithoutNodesThePageGoesOutAsRows) {
    std::vector<KVL_BLOCK_NODE*> held; // the pool emptied: nodes must be allocated
    while (Block_Node_Pool_Free_Count() > 0) held.push_back(New_Block_Node(nullptr, KVL_NODE_BLANK));
    KVL_BLOCK_NODE_ALLOCATOR = no_memory;
    place(400, 100, 80, 20);
    place(0, 100, 80, 20);
    place(0, 300, 80, 20);
    Output_Page();
    KVL_BLOCK_NODE_ALLOCATOR = std::malloc;
    for (KVL_BLOCK_NODE* n : held) Free_Block_Tree(n);
    EXPECT_TRUE(tree_calls.empty());
    EXPECT_EQ(bitmap_calls, 3); // as to any page-bitmap driver
    ASSERT_EQ(recorded_pages().size(), 1u);
    EXPECT_EQ(KVL_PLACED_BLOCKS, nullptr);
}

} // namespace
