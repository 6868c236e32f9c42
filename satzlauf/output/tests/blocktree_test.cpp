// The block tree: how pages of blocks are cut into rows, columns and groups,
// the level limit, the blocks attached to others, the fit pass that moves
// on small overlaps and takes the growth back out of the free space, and
// the node pool.
#include "kvloutput/blocktree.h"
#include "kvloutput/geometry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <set>
#include <string>
#include <vector>

namespace {

struct Box {
    int x, y, w, h; // x in pixels, a multiple of 8
    int attached_to = -1;
};

// Blocks of the sizes given (the rasters hold no pixels: the tree reads
// only sizes and places).
class Page {
public:
    explicit Page(const std::vector<Box>& boxes) {
        for (const Box& b : boxes) {
            KVL_RASTER r{};
            r.width = b.w, r.height = b.h;
            rasters.push_back(r);
        }
        for (size_t i = 0; i < boxes.size(); ++i) {
            KVL_PLACED_BLOCK p{};
            p.x = boxes[i].x / 8, p.y = boxes[i].y;
            p.raster = &rasters[i];
            blocks.push_back(p);
        }
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (i + 1 < boxes.size()) blocks[i].next = &blocks[i + 1];
            if (boxes[i].attached_to >= 0) blocks[i].parent = &blocks[size_t(boxes[i].attached_to)];
        }
    }
    KVL_PLACED_BLOCK* list() { return blocks.empty() ? nullptr : &blocks[0]; }
    int index(const KVL_PLACED_BLOCK* b) const { return int(b - &blocks[0]); }

    // The tree written as text: R rows, C columns, G group, I inner, L<n>
    // a leaf of block n, B blank.
    std::string shape(const KVL_BLOCK_NODE* n) const {
        static const char* kinds = "BRCLGI";
        std::string s(1, kinds[n->kind]);
        if (n->kind == KVL_NODE_LEAF) return s + std::to_string(index(n->block));
        s += "(";
        for (KVL_BLOCK_NODE* c = Block_Node_First_Child(n); c; c = c->next) {
            if (c != Block_Node_First_Child(n)) s += ",";
            s += shape(c);
        }
        return s + ")";
    }

    std::deque<KVL_RASTER> rasters;
    std::deque<KVL_PLACED_BLOCK> blocks;
};

// Every leaf in sibling order, depth first.
void leaves(const KVL_BLOCK_NODE* n, std::vector<const KVL_BLOCK_NODE*>& out) {
    if (n->kind == KVL_NODE_LEAF) out.push_back(n);
    for (KVL_BLOCK_NODE* c = Block_Node_First_Child(n); c; c = c->next) leaves(c, out);
}

std::string areas(const KVL_BLOCK_NODE* n) {
    std::string s = std::to_string(n->area_x1) + "," + std::to_string(n->area_y1) + "," +
                    std::to_string(n->area_x2) + "," + std::to_string(n->area_y2) + "/" +
                    std::to_string(n->content_x1) + "," + std::to_string(n->content_y1) + "," +
                    std::to_string(n->content_x2) + "," + std::to_string(n->content_y2);
    for (KVL_BLOCK_NODE* c = Block_Node_First_Child(n); c; c = c->next) s += " [" + areas(c) + "]";
    return s;
}

class BlockTree : public ::testing::Test {
protected:
    void SetUp() override { Set_Device_Resolution(300, 300); } // the fit gap is 10 dots
    KVL_BLOCK_NODE* build(Page& page, int flags, int levels, KVL_PLACED_BLOCK** first = nullptr,
                          KVL_PLACED_BLOCK** last = nullptr) {
        KVL_PLACED_BLOCK *f = nullptr, *l = nullptr;
        KVL_BLOCK_NODE* t = Build_Block_Tree(page.list(), 0, 0, 999, 999, flags, levels, &f, &l);
        if (first) *first = f;
        if (last) *last = l;
        return t;
    }
};

TEST_F(BlockTree, ShapesOfPages) {
    const int fit = KVL_TREE_FIT;
    struct Case {
        const char* what;
        std::vector<Box> boxes;
        int flags, levels;
        const char* shape;
    } cases[] = {
        {"no blocks", {}, 0, -1, "R()"},
        {"one block", {{0, 0, 80, 20}}, 0, -1, "R(L0)"},
        {"stacked", {{0, 0, 80, 20}, {0, 40, 80, 20}}, 0, -1, "R(L0,L1)"},
        {"side by side", {{0, 0, 80, 20}, {200, 0, 80, 20}}, 0, -1, "R(C(L0,L1))"},
        {"side by side, given right first", {{200, 0, 80, 20}, {0, 0, 80, 20}}, 0, -1, "R(C(L1,L0))"},
        {"overlapping both ways", {{0, 0, 80, 50}, {40, 30, 80, 50}}, 0, -1, "R(G(L0,L1))"},
        // Five shared rows: within the fit gap they are cut, without it not.
        {"small overlap", {{0, 0, 80, 105}, {0, 100, 80, 50}}, 0, -1, "R(G(L0,L1))"},
        {"small overlap, fit", {{0, 0, 80, 105}, {0, 100, 80, 50}}, fit, -1, "R(L0,L1)"},
        {"overlap beyond the gap, fit", {{0, 0, 80, 120}, {0, 100, 80, 50}}, fit, -1, "R(G(L0,L1))"},
        {"a row, then a block", {{0, 0, 80, 20}, {200, 0, 80, 20}, {0, 50, 80, 20}}, 0, -1, "R(C(L0,L1),L2)"},
        {"levels 0 groups every child with children",
         {{0, 0, 80, 20}, {200, 0, 80, 20}, {0, 50, 80, 20}}, 0, 0, "R(G(L0,L1),L2)"},
        // Left a column of two blocks, right a tall one.
        {"rows inside columns", {{0, 0, 80, 50}, {0, 60, 80, 50}, {200, 0, 80, 110}}, 0, -1, "R(C(R(L0,L1),L2))"},
        {"levels 2", {{0, 0, 80, 50}, {0, 60, 80, 50}, {200, 0, 80, 110}}, 0, 2, "R(C(R(L0,L1),L2))"},
        {"levels above 2", {{0, 0, 80, 50}, {0, 60, 80, 50}, {200, 0, 80, 110}}, 0, 7, "R(C(R(L0,L1),L2))"},
        {"levels 1 keeps one inner level",
         {{0, 0, 80, 50}, {0, 60, 80, 50}, {200, 0, 80, 110}}, 0, 1, "R(G(I(L0,L1),L2))"},
        {"levels below -1 make the root a group", {{0, 0, 80, 20}, {200, 0, 80, 20}}, 0, -2, "G(G(L0,L1))"},
        // A block below reaches the band of the block it is attached to.
        {"not attached", {{0, 0, 80, 50}, {200, 0, 80, 20}, {0, 100, 80, 20}}, 0, -1, "R(C(L0,L1),L2)"},
        {"attached", {{0, 0, 80, 50}, {200, 0, 80, 20}, {0, 100, 80, 20, 1}}, 0, -1, "R(C(R(L0,L2),L1))"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        Page page(c.boxes);
        KVL_BLOCK_NODE* t = build(page, c.flags, c.levels);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(page.shape(t), c.shape);
        Free_Block_Tree(t);
    }
}

TEST_F(BlockTree, AreasFollowTheCutsAndTheContent) {
    Page page({{0, 10, 80, 20}, {200, 0, 100, 40}, {0, 100, 80, 30}});
    KVL_BLOCK_NODE* t = build(page, 0, -1);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(page.shape(t), "R(C(L0,L1),L2)");
    // The band's columns cover the page's width; the leaves of a columns
    // node lie inside its content, the last leaf reaches the page's end.
    EXPECT_EQ(areas(t), "0,0,999,999/0,0,299,129"
                        " [0,0,999,99/0,0,299,39 [0,0,199,39/0,10,79,29] [200,0,299,39/200,0,299,39]]"
                        " [0,100,999,129/0,100,79,129]");
    Free_Block_Tree(t);
}

TEST_F(BlockTree, TheListIsRelinkedInPageOrder) {
    Page page({{0, 100, 80, 20}, {200, 0, 80, 20}, {0, 0, 80, 20}, {0, 200, 80, 20}});
    KVL_PLACED_BLOCK *first = nullptr, *last = nullptr;
    KVL_BLOCK_NODE* t = build(page, 0, -1, &first, &last);
    ASSERT_NE(t, nullptr);
    std::string order;
    for (KVL_PLACED_BLOCK* b = first; b; b = b->next) order += std::to_string(page.index(b));
    EXPECT_EQ(order, "2103"); // the first row left to right, then down
    EXPECT_EQ(page.index(last), 3);
    std::vector<const KVL_BLOCK_NODE*> ls;
    leaves(t, ls);
    ASSERT_EQ(ls.size(), 4u);
    for (size_t i = 0; i < ls.size(); ++i) EXPECT_EQ(page.index(ls[i]->block), order[i] - '0');
    Free_Block_Tree(t);
}

TEST_F(BlockTree, TurnedBlocksTakeTheirTurnedSize) {
    Page page({{0, 0, 100, 20}, {0, 50, 80, 20}});
    page.blocks[0].turn = 1; // 20 wide, 100 high: reaches over the second
    KVL_BLOCK_NODE* t = build(page, 0, -1);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(page.shape(t), "R(G(L0,L1))");
    std::vector<const KVL_BLOCK_NODE*> ls;
    leaves(t, ls);
    EXPECT_EQ(ls[0]->content_x2, 19);
    EXPECT_EQ(ls[0]->content_y2, 99);
    Free_Block_Tree(t);
}

TEST_F(BlockTree, FitPassWithoutOverlapsChangesNothing) {
    std::vector<Box> boxes = {{0, 0, 80, 50}, {0, 60, 80, 50}, {200, 0, 80, 110}, {0, 300, 80, 20}};
    Page a(boxes), b(boxes);
    KVL_BLOCK_NODE* plain = build(a, 0, -1);
    KVL_BLOCK_NODE* fitted = build(b, KVL_TREE_FIT, -1);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(fitted, nullptr);
    EXPECT_EQ(areas(fitted), areas(plain));
    Free_Block_Tree(plain);
    Free_Block_Tree(fitted);
}

TEST_F(BlockTree, FitPassMovesLaterRowsOnByTheOverlap) {
    // The first block reaches 4 rows into the second row's area.
    Page page({{0, 0, 80, 104}, {0, 100, 80, 50}, {0, 200, 80, 50}});
    KVL_BLOCK_NODE* t = build(page, KVL_TREE_FIT, -1);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(page.shape(t), "R(L0,L1,L2)");
    std::vector<const KVL_BLOCK_NODE*> ls;
    leaves(t, ls);
    EXPECT_EQ(ls[0]->content_y1, 0);
    EXPECT_EQ(ls[1]->content_y1, 104);
    EXPECT_EQ(ls[1]->content_y2, 153);
    EXPECT_EQ(ls[2]->content_y1, 204);
    EXPECT_EQ(ls[2]->content_y2, 253);
    Free_Block_Tree(t);
}

TEST_F(BlockTree, FitPassTakesTheGrowthOutOfTheFreeSpace) {
    // As before, with the last row reaching the page's end: moved on by 4
    // it runs 4 rows past it. The free space of 50 below the second row's
    // content gives 4 (4 / 50 of it, rounded up), the last row moves back
    // up by that and keeps its own free space (none).
    Page page({{0, 0, 80, 104}, {0, 100, 80, 50}, {0, 200, 80, 800}});
    KVL_BLOCK_NODE* t = build(page, KVL_TREE_FIT, -1);
    ASSERT_NE(t, nullptr);
    std::vector<const KVL_BLOCK_NODE*> ls;
    leaves(t, ls);
    ASSERT_EQ(ls.size(), 3u);
    EXPECT_EQ(ls[1]->content_y1, 104);
    EXPECT_EQ(ls[1]->area_y2 - ls[1]->content_y2, 46);
    EXPECT_EQ(ls[2]->content_y1, 200);
    EXPECT_EQ(ls[2]->content_y2, 999);
    EXPECT_EQ(t->area_y2, 999);
    Free_Block_Tree(t);
}

TEST_F(BlockTree, FitPassShrinksEveryRowButTheLast) {
    // Two rows with free space (40 and 160 rows) share a growth of 6:
    // factor 6 / 200, cuts int(1.2 + 0.9) = 2 and int(4.8 + 0.9) = 5.
    Page page({{0, 0, 80, 106}, {0, 100, 80, 60}, {0, 200, 80, 40}, {0, 400, 80, 600}});
    KVL_BLOCK_NODE* t = build(page, KVL_TREE_FIT, -1);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(page.shape(t), "R(L0,L1,L2,L3)");
    std::vector<const KVL_BLOCK_NODE*> ls;
    leaves(t, ls);
    EXPECT_EQ(ls[1]->content_y1, 106);                     // moved on by 6
    EXPECT_EQ(ls[1]->area_y2 - ls[1]->content_y2, 40 - 2); // its free space cut by 2
    EXPECT_EQ(ls[2]->content_y1, 200 + 6 - 2);             // moved back by the cut above
    EXPECT_EQ(ls[2]->area_y2 - ls[2]->content_y2, 160 - 5);
    EXPECT_EQ(ls[3]->content_y1, 400 + 6 - 2 - 5);
    EXPECT_EQ(ls[3]->content_y2, 999 + 6 - 7);
    Free_Block_Tree(t);
}

int allocations_left = 0;
void* scarce(size_t n) { return allocations_left-- > 0 ? std::malloc(n) : nullptr; }

TEST_F(BlockTree, RunningOutOfNodesLeavesNoTreeButTheWholeList) {
    // With the pool empty every node is allocated; the tree of these five
    // blocks, R(C(L,L),L,C(L,L)), takes eight.
    std::vector<KVL_BLOCK_NODE*> held;
    auto drain = [&] {
        while (Block_Node_Pool_Free_Count() > 0) held.push_back(New_Block_Node(nullptr, KVL_NODE_BLANK));
    };
    drain();
    KVL_BLOCK_NODE_ALLOCATOR = scarce;
    const std::vector<Box> boxes = {{0, 100, 80, 20}, {200, 0, 80, 20}, {0, 0, 80, 20}, {0, 200, 80, 20}, {200, 200, 80, 20}};
    for (int n = 0; n <= 8; ++n) {
        SCOPED_TRACE(n);
        Page page(boxes);
        allocations_left = n;
        KVL_PLACED_BLOCK *first = nullptr, *last = nullptr;
        KVL_BLOCK_NODE* t = build(page, KVL_TREE_FIT, -1, &first, &last);
        std::set<int> seen;
        KVL_PLACED_BLOCK* end = nullptr;
        for (KVL_PLACED_BLOCK* b = first; b && seen.size() <= boxes.size(); b = b->next) {
            seen.insert(page.index(b));
            end = b;
        }
        EXPECT_EQ(seen.size(), boxes.size()); // every block once, none lost
        EXPECT_EQ(last, end);
        if (n < 8) {
            EXPECT_EQ(t, nullptr);
            EXPECT_EQ(Block_Node_Pool_Free_Count(), n); // the part made went back
        } else {
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(page.shape(t), "R(C(L2,L1),L0,C(L3,L4))");
            Free_Block_Tree(t);
        }
        drain();
    }
    KVL_BLOCK_NODE_ALLOCATOR = std::malloc;
    for (KVL_BLOCK_NODE* n : held) Free_Block_Tree(n);
}

TEST_F(BlockTree, SplitRefusesParentsThatAreNotRowsOrColumns) {
    Page page({{0, 0, 80, 20}, {0, 40, 80, 20}});
    KVL_BLOCK_NODE* leaf = New_Block_Node(nullptr, KVL_NODE_LEAF);
    KVL_PLACED_BLOCK *first = nullptr, *last = nullptr;
    EXPECT_EQ(Split_Block_Tree(page.list(), nullptr, leaf, 0, &first, &last), 0);
    EXPECT_EQ(leaf->children, nullptr);
    EXPECT_EQ(first, page.list()); // the list is handed back whole
    EXPECT_EQ(page.index(last), 1);
    Free_Block_Tree(leaf);
}

TEST_F(BlockTree, NodesGoBackToThePoolAndComeAgain) {
    Page page({{0, 0, 80, 20}, {200, 0, 80, 20}, {0, 50, 80, 20}});
    KVL_BLOCK_NODE* t = build(page, 0, -1);
    ASSERT_NE(t, nullptr);
    const int before = Block_Node_Pool_Free_Count();
    // Freeing the first child: the next one takes its place.
    KVL_BLOCK_NODE* columns = Block_Node_First_Child(t);
    ASSERT_EQ(t->children, columns);
    Free_Block_Tree(columns);
    EXPECT_EQ(Block_Node_Pool_Free_Count(), before + 3);
    EXPECT_EQ(page.shape(t), "R(L2)");
    EXPECT_EQ(t->children->prev, nullptr);
    Free_Block_Tree(t);
    EXPECT_EQ(Block_Node_Pool_Free_Count(), before + 5);
    KVL_BLOCK_NODE* again = build(page, 0, -1);
    EXPECT_EQ(Block_Node_Pool_Free_Count(), before); // the same five nodes
    Free_Block_Tree(again);
    Free_Block_Tree(nullptr);
    KVL_BLOCK_NODE* n = New_Block_Node(page.list(), KVL_NODE_LEAF);
    EXPECT_EQ(n->area_x1, -1000000000);
    EXPECT_EQ(n->area_y2, 1000000000);
    EXPECT_EQ(n->content_x2, 79);
    Free_Block_Tree(n);
}

} // namespace
