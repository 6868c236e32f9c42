// The red-black tree of the load-collective generation.
#include "treecomp.h"

#include "ptrarr.h"
#include "qvenumber.h"

namespace {

const char kModule[] = "TreeCompare";

// Both sentinels are black and their links lead to nil, which for nil means to itself. Code can
// therefore read a colour or a link through them without testing for null.
void init_sentinel(RB_NODE* node, RB_NODE* nil)
{
    node->key = nullptr;
    node->info = nullptr;
    node->red = 0;
    node->left = node->right = node->parent = nil;
}

} // namespace

// This is an ordinary function, not the assert macro, so its checks stay in when NDEBUG is
// defined.
void RB_Assert(int condition, const char* text)
{
    if (!condition) PrintMessage("Assertion Failed: %s", text ? text : "");
}

// Returns null without a compare function or without memory. Both sentinels live inside the tree
// block, so the tree must not be copied by value, and freeing the block releases them too. The
// first real node hangs at root->left; in an empty tree that link is nil.
RB_TREE* RBTreeCreate(RB_COMPARE_FCT compare, RB_FREE_FCT free_key, RB_FREE_FCT free_info, int allow_duplicates)
{
    if (!compare) return nullptr;
    auto* tree = static_cast<RB_TREE*>(Alloc_With_Source(kModule, __LINE__, __func__, sizeof(RB_TREE)));
    if (!tree) return nullptr;
    tree->allow_duplicates = allow_duplicates;
    tree->n_nodes = 0;
    tree->compare = compare;
    tree->free_key = free_key;
    tree->free_info = free_info;
    tree->nil = &tree->nil_node;
    tree->root = &tree->root_node;
    init_sentinel(tree->nil, tree->nil);
    init_sentinel(tree->root, tree->nil);
    tree->spare = nullptr;
    return tree;
}

// Lifts x's right child y into x's place and puts x on its left. The subtree between them changes
// sides, so the sorted order is kept. x->right must be a real node, or nil would be linked in as a
// parent.
void LeftRotate(RB_TREE* tree, RB_NODE* x)
{
    RB_NODE* nil = tree->nil;
    RB_NODE* y = x->right;
    x->right = y->left;
    // nil is shared by all leaves, so its parent link must stay untouched.
    if (y->left != nil) y->left->parent = x;
    y->parent = x->parent;
    // x->parent is never nil: the sentinel root stands above the real root.
    if (x == x->parent->left)
        x->parent->left = y;
    else
        x->parent->right = y;
    y->left = x;
    x->parent = y;
    RB_Assert(!nil->red, "nil_node not red in LeftRotate");
}

// Mirror image of LeftRotate; here x->left must be a real node.
void RightRotate(RB_TREE* tree, RB_NODE* x)
{
    RB_NODE* nil = tree->nil;
    RB_NODE* y = x->left;
    x->left = y->right;
    if (y->right != nil) y->right->parent = x;
    y->parent = x->parent;
    if (x == x->parent->left)
        x->parent->left = y;
    else
        x->parent->right = y;
    y->right = x;
    x->parent = y;
    RB_Assert(!nil->red, "nil_node not red in RightRotate");
}

// Hangs z in as a leaf and returns 1, or returns 0 with the tree unchanged. Colours are left to
// RBTreeInsert. Where duplicates are allowed, an equal key goes right and so sorts after its
// equals.
int TreeInsertHelp(RB_TREE* tree, RB_NODE* z, int allow_duplicates)
{
    RB_NODE* const nil = tree->nil;
    const RB_COMPARE_FCT compare = tree->compare;
    const void* const key = z->key;
    z->left = z->right = nil;
    RB_NODE* y = tree->root;
    RB_NODE* x = y->left;
    // The leaf's side is the one the last comparison chose.
    int last = 0;
    while (x != nil) {
        y = x;
        // Both children are fetched while the comparison runs: the descent
        // waits on memory more than on the comparisons themselves.
        __builtin_prefetch(x->left);
        __builtin_prefetch(x->right);
        // The stored key comes first: if compare subtracts, stored 5 and new 3 give 2, and the
        // descent goes left.
        last = compare(x->key, key);
        if (last > 0)
            x = x->left;
        else if (last == 0 && !allow_duplicates)
            return 0;
        else
            x = x->right;
    }
    z->parent = y;
    // In an empty tree no comparison ran and last is still 0, yet the first node must go left of
    // the root sentinel.
    if (y == tree->root || last > 0)
        y->left = z;
    else
        y->right = z;
    RB_Assert(!nil->red, "nil_node not red in TreeInsertHelp");
    return 1;
}

// Returns null for a null tree, a failed allocation or a refused key; only the refusal sets
// *duplicate to 1. After null, key and info still belong to the caller.
RB_NODE* RBTreeInsert(RB_TREE* tree, void* key, void* info, int* duplicate)
{
    if (duplicate) *duplicate = 0;
    if (!tree) return nullptr;
    // A refused key leaves its node for the next one: generations refuse
    // many duplicates, each of which would cost an allocation and a free.
    RB_NODE* node = tree->spare;
    tree->spare = nullptr;
    if (!node) node = static_cast<RB_NODE*>(Alloc_With_Source(kModule, __LINE__, __func__, sizeof(RB_NODE)));
    if (!node) return nullptr;
    node->key = key;
    node->info = info;
    node->red = 0;
    if (!TreeInsertHelp(tree, node, tree->allow_duplicates)) {
        if (duplicate) *duplicate = 1;
        tree->spare = node;
        return nullptr;
    }
    ++tree->n_nodes;
    RB_NODE* x = node;
    // A red leaf leaves the black heights alone, so the one rule it can break is that a red node
    // has no red parent.
    x->red = 1;
    // The black root sentinel ends the climb. A red parent is never the topmost node, which is
    // kept black, so grand is always a real node.
    while (x->parent->red) {
        RB_NODE* grand = x->parent->parent;
        if (x->parent == grand->left) {
            RB_NODE* uncle = grand->right;
            // With 1, 2, 3 inserted, 2 is black above red 1 and 3. Adding 4 makes 1 and 3 black
            // and 2 red, and the check moves up to 2.
            if (uncle->red) {
                x->parent->red = 0;
                uncle->red = 0;
                grand->red = 1;
                x = grand;
            } else {
                // An inner grandchild is first turned outward: for 3, 1, 2 the left rotation at 1
                // puts 2 above it, then the right rotation at 3 brings 2 to the top.
                if (x == x->parent->right) {
                    x = x->parent;
                    LeftRotate(tree, x);
                }
                x->parent->red = 0;
                x->parent->parent->red = 1;
                RightRotate(tree, x->parent->parent);
            }
        } else {
            RB_NODE* uncle = grand->left;
            if (uncle->red) {
                x->parent->red = 0;
                uncle->red = 0;
                grand->red = 1;
                x = grand;
            } else {
                if (x == x->parent->left) {
                    x = x->parent;
                    RightRotate(tree, x);
                }
                x->parent->red = 0;
                x->parent->parent->red = 1;
                LeftRotate(tree, x->parent->parent);
            }
        }
    }
    tree->root->left->red = 0;
    RB_Assert(!tree->nil->red, "nil_node not red in RBTreeInsert");
    RB_Assert(!tree->root->red, "root not red in RBTreeInsert");
    return node;
}

// Children go first because their links are read from the node being freed.
void TreeDestHelper(RB_TREE* tree, RB_NODE* x)
{
    // A degenerate tree is never deeper than twice its black height, so
    // the recursion stays within about 2 log2(n) frames.
    if (!x || x == tree->nil) return;
    TreeDestHelper(tree, x->left);
    TreeDestHelper(tree, x->right);
    if (tree->free_key) tree->free_key(x->key);
    if (tree->free_info) tree->free_info(x->info);
    Free_With_Source(kModule, __LINE__, __func__, x);
}

void RBTreeDestroy(RB_TREE* tree)
{
    if (!tree) return;
    TreeDestHelper(tree, tree->root->left);
    // The spare's key and info were refused, so they are not passed to the free functions.
    if (tree->spare) Free_With_Source(kModule, __LINE__, __func__, tree->spare);
    Free_With_Source(kModule, __LINE__, __func__, tree);
}
