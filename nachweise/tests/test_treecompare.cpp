// The red-black tree: balance and colour invariants over ascending,
// descending and random insertions, refused and kept duplicates, and the
// destroy callbacks.
#include "treecomp.h"

#include "qvenumber.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

namespace {

int compare_ints(const void* a, const void* b)
{
    // Comparing instead of subtracting keeps the sign right for operands whose difference would
    // overflow an int.
    int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

// What one walk over a tree finds out. height counts the nodes on the longest path from the real
// root down to nil.
struct Shape {
    int nodes = 0;
    int height = 0;
    int black_height = -1; // -1: the black heights of the paths differ
    bool red_red = false;
    bool order = true;
};

// Walks the tree and returns the black height of the subtree (-1 when
// its paths differ).
int walk(const RB_TREE* t, const RB_NODE* x, int depth, Shape& s)
{
    // nil counts as one black node. A lone black root therefore has height 1 and black height 2.
    if (x == t->nil) {
        s.height = std::max(s.height, depth);
        return 1;
    }
    ++s.nodes;
    if (x->red && (x->left->red || x->right->red)) s.red_red = true;
    // Equal keys may stand on either side after rotations; order is weak.
    if (x->left != t->nil && (x->left->parent != x || t->compare(x->key, x->left->key) < 0)) s.order = false;
    if (x->right != t->nil && (x->right->parent != x || t->compare(x->key, x->right->key) > 0)) s.order = false;
    // Both sides are walked before they are compared, so that nodes and height are complete even
    // when the black heights differ.
    int l = walk(t, x->left, depth + 1, s), r = walk(t, x->right, depth + 1, s);
    // A -1 from below is handed up unchanged, so a mismatch anywhere reaches the caller.
    if (l < 0 || r < 0 || l != r) return -1;
    return l + (x->red ? 0 : 1);
}

Shape shape_of(const RB_TREE* t)
{
    Shape s;
    // t->root is a sentinel without a key; the real tree hangs on its left side.
    s.black_height = walk(t, t->root->left, 0, s);
    return s;
}

// Gives the numbers 0 to n-1, each once; a word other than "desc" or "random" leaves them
// ascending. The fixed seed makes a failing random order repeatable.
std::vector<int> keys(int n, const char* how)
{
    std::vector<int> k(n);
    for (int i = 0; i < n; ++i) k[i] = i;
    if (std::string(how) == "desc") std::reverse(k.begin(), k.end());
    if (std::string(how) == "random") std::shuffle(k.begin(), k.end(), std::mt19937(7));
    return k;
}

TEST(RedBlackTree, StaysBalancedForEveryOrder)
{
    // The tree's own assertions come out as messages; the old mode is put back at the end for the
    // other tests.
    int old_mode = SetPrintMessageMode(1);
    for (const char* how : {"asc", "desc", "random"}) {
        std::vector<int> k = keys(1000, how);
        RB_TREE* t = RBTreeCreate(compare_ints, nullptr, nullptr, 0);
        ASSERT_NE(t, nullptr);
        testing::internal::CaptureStderr();
        // The loop needs references: the tree keeps the address of each key, so k must neither be
        // resized nor die before the tree.
        for (int& key : k) {
            // Starting from -1 proves that the insertion itself wrote the 0.
            int dup = -1;
            ASSERT_NE(RBTreeInsert(t, &key, nullptr, &dup), nullptr) << how;
            EXPECT_EQ(dup, 0);
        }
        std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_EQ(messages.find("Assertion Failed"), std::string::npos) << how << messages;
        Shape s = shape_of(t);
        EXPECT_EQ(t->n_nodes, 1000) << how;
        EXPECT_EQ(s.nodes, 1000) << how;
        EXPECT_GT(s.black_height, 0) << how;
        // The real root is black and no red node has a red child, so at most every second node of
        // a path is red. With 1000 nodes the black height is at most 10 (2^9 - 1 = 511 nodes fit,
        // 2^10 - 1 = 1023 do not), which limits the height to 20.
        EXPECT_LE(s.height, 2 * s.black_height) << how;
        EXPECT_FALSE(s.red_red) << how;
        EXPECT_TRUE(s.order) << how;
        EXPECT_FALSE(t->root->left->red);
        EXPECT_FALSE(t->nil->red);
        EXPECT_FALSE(t->root->red);
        RBTreeDestroy(t);
    }
    SetPrintMessageMode(old_mode);
}

TEST(RedBlackTree, FirstKeyIsTheBlackRoot)
{
    RB_TREE* t = RBTreeCreate(compare_ints, nullptr, nullptr, 0);
    int k = 5;
    RB_NODE* n = RBTreeInsert(t, &k, nullptr, nullptr);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(t->root->left, n);
    EXPECT_EQ(n->red, 0);
    EXPECT_EQ(n->parent, t->root);
    EXPECT_EQ(t->n_nodes, 1);
    RBTreeDestroy(t);
    // Without a comparison function no tree is made.
    EXPECT_EQ(RBTreeCreate(nullptr, nullptr, nullptr, 0), nullptr);
}

TEST(RedBlackTree, DuplicatesRefusedOrKeptToTheRight)
{
    std::vector<int> k = {10, 20, 10, 30, 20};
    RB_TREE* refuse = RBTreeCreate(compare_ints, nullptr, nullptr, 0);
    int dup = -1;
    ASSERT_NE(RBTreeInsert(refuse, &k[0], nullptr, &dup), nullptr);
    ASSERT_NE(RBTreeInsert(refuse, &k[1], nullptr, &dup), nullptr);
    // Null together with dup == 1 marks a refusal; the node count must stay as it was.
    EXPECT_EQ(RBTreeInsert(refuse, &k[2], nullptr, &dup), nullptr);
    EXPECT_EQ(dup, 1);
    EXPECT_EQ(refuse->n_nodes, 2);
    EXPECT_NE(RBTreeInsert(refuse, &k[3], nullptr, &dup), nullptr);
    EXPECT_EQ(dup, 0);
    // The duplicate flag is optional, and a refusal works the same without it.
    EXPECT_EQ(RBTreeInsert(refuse, &k[4], nullptr, nullptr), nullptr);
    EXPECT_EQ(refuse->n_nodes, 3);
    EXPECT_EQ(shape_of(refuse).nodes, 3);
    RBTreeDestroy(refuse);

    // Refusals between acceptances over many nodes: every node handed out
    // keeps its own key and info, none is handed out twice.
    RB_TREE* many = RBTreeCreate(compare_ints, nullptr, nullptr, 0);
    std::vector<int> values = keys(5000, "random");
    std::vector<RB_NODE*> nodes;
    for (int i = 0; i < 5000; ++i) {
        RB_NODE* n = RBTreeInsert(many, &values[i], &values[i], &dup);
        ASSERT_NE(n, nullptr) << i;
        nodes.push_back(n);
        // Index i / 2 never lies beyond i, so this value is already in the tree. The copy has an
        // address of its own, so a refused key that got stored would show in the pointer checks
        // below.
        int again = values[i / 2];
        EXPECT_EQ(RBTreeInsert(many, &again, nullptr, &dup), nullptr) << i;
        EXPECT_EQ(dup, 1);
    }
    EXPECT_EQ(many->n_nodes, 5000);
    Shape sm = shape_of(many);
    EXPECT_EQ(sm.nodes, 5000);
    EXPECT_TRUE(sm.order);
    for (int i = 0; i < 5000; ++i) {
        EXPECT_EQ(nodes[i]->key, &values[i]) << i;
        EXPECT_EQ(nodes[i]->info, &values[i]) << i;
    }
    // Sorting by address puts a node handed out twice next to itself. It has to follow the loop
    // above, which needs nodes[i] to belong to values[i].
    std::sort(nodes.begin(), nodes.end());
    EXPECT_EQ(std::adjacent_find(nodes.begin(), nodes.end()), nodes.end());
    RBTreeDestroy(many);

    // Kept equal keys go right of those in the tree: in order, equal keys
    // stand in the order of their insertion.
    RB_TREE* keep = RBTreeCreate(compare_ints, nullptr, nullptr, 1);
    std::vector<int> same(60);
    for (int i = 0; i < 60; ++i) same[i] = i % 3; // the value is same[i]; the cell's address tells the insertion
    for (int& key : same) {
        ASSERT_NE(RBTreeInsert(keep, &key, nullptr, &dup), nullptr);
        EXPECT_EQ(dup, 0);
    }
    EXPECT_EQ(keep->n_nodes, 60);
    Shape s = shape_of(keep);
    EXPECT_EQ(s.nodes, 60);
    EXPECT_TRUE(s.order);
    EXPECT_LE(s.height, 2 * s.black_height);
    std::vector<const int*> in_order;
    // A std::function, because the lambda has to call itself.
    std::function<void(const RB_NODE*)> visit = [&](const RB_NODE* x) {
        if (x == keep->nil) return;
        visit(x->left);
        in_order.push_back(static_cast<const int*>(x->key));
        visit(x->right);
    };
    visit(keep->root->left);
    ASSERT_EQ(in_order.size(), 60u);
    for (size_t i = 1; i < in_order.size(); ++i) {
        EXPECT_LE(*in_order[i - 1], *in_order[i]);
        if (*in_order[i - 1] == *in_order[i]) {
            // The cells of one vector have rising addresses. The twenty zeros stand in cells 0, 3,
            // 6 and so on, and must come out in just that order.
            EXPECT_LT(in_order[i - 1], in_order[i]) << i;
        }
    }
    RBTreeDestroy(keep);
}

// Counters outside the test, because the destroy callbacks capture nothing.
int g_keys_freed = 0;
int g_infos_freed = 0;

TEST(RedBlackTree, DestroyCallsEachCallbackOncePerNode)
{
    g_keys_freed = g_infos_freed = 0;
    RB_TREE* t = RBTreeCreate(
        compare_ints,
        [](void* key) {
            ++g_keys_freed;
            delete static_cast<int*>(key);
        },
        [](void* info) { g_infos_freed += info ? 1 : 100; }, 0);
    for (int i = 0; i < 200; ++i) {
        // 37 and 200 have no common factor, so the products modulo 200 hit each value from 0 to
        // 199 once (i = 6 gives 222 % 200 = 22) and no insertion is refused.
        int* key = new int((i * 37) % 200);
        // One pointer serves as key and info. The key callback deletes it, while the info callback
        // merely tests it against null and so may run before or after.
        ASSERT_NE(RBTreeInsert(t, key, key, nullptr), nullptr);
    }
    // A refused key stays the caller's.
    int again = 3;
    // again lives on the stack: had the tree taken it, the destroy would delete it and count 201
    // keys.
    EXPECT_EQ(RBTreeInsert(t, &again, nullptr, nullptr), nullptr);
    RBTreeDestroy(t);
    EXPECT_EQ(g_keys_freed, 200);
    EXPECT_EQ(g_infos_freed, 200);
    RBTreeDestroy(nullptr);
    // Without callbacks the keys stay untouched (ASan sees no free).
    std::vector<int> k = keys(100, "random");
    RB_TREE* plain = RBTreeCreate(compare_ints, nullptr, nullptr, 0);
    for (int& key : k) RBTreeInsert(plain, &key, nullptr, nullptr);
    RBTreeDestroy(plain);
    EXPECT_EQ(k.size(), 100u);
}

TEST(RedBlackTree, AssertReportsThroughPrintMessage)
{
    int old_mode = SetPrintMessageMode(1);
    testing::internal::CaptureStderr();
    // A true condition must stay silent; a false one prints its text behind "Assertion Failed: ".
    RB_Assert(1, "never shown");
    RB_Assert(0, "nil_node not red in Test");
    std::string err = testing::internal::GetCapturedStderr();
    SetPrintMessageMode(old_mode);
    EXPECT_EQ(err.find("never shown"), std::string::npos);
    EXPECT_NE(err.find("Assertion Failed: nil_node not red in Test"), std::string::npos) << err;
}

} // namespace
