// The block tree of a page: for drivers that cannot place pictures freely
// (RTF, the text product) the page's placed blocks are cut into nested rows
// and columns. A rows node stacks its children from top to bottom, a
// columns node places them from left to right; blocks that overlap too much
// to be cut stay together in a group.
#pragma once
#include "kvlraster/block.h"

#include <cstddef>

enum KVL_BLOCK_NODE_KIND {
    KVL_NODE_BLANK = 0,
    KVL_NODE_ROWS = 1,
    KVL_NODE_COLUMNS = 2,
    KVL_NODE_LEAF = 3,  // one block
    KVL_NODE_GROUP = 4, // children kept together
    KVL_NODE_INNER = 5, // a node with children inside a group
};

// Flags of the build and the split.
enum {
    KVL_TREE_FIT = 0x1,      // small overlaps are cut, then resolved by the fit pass
    KVL_TREE_ATTACHED = 0x2, // a band reaches down to the blocks attached to its blocks
};

struct KVL_BLOCK_NODE {
    KVL_BLOCK_NODE* parent; // null for the root
    KVL_BLOCK_NODE *prev, *next; // siblings: top to bottom in rows, left to right in columns
    KVL_BLOCK_NODE* children;    // the first child appended; the first child lies along prev
    KVL_PLACED_BLOCK* block;     // a leaf's block, else null
    int kind;                    // KVL_BLOCK_NODE_KIND
    // The page region of the node, inclusive; a new node spans everything.
    int area_x1, area_y1, area_x2, area_y2;
    // The union of the blocks below, inclusive; empty is 0, 0, -1, -1.
    int content_x1, content_y1, content_x2, content_y2;
    KVL_BLOCK_NODE *pool_next, *pool_prev;
};

// The tree of the block list inside the page area (x1, y1)-(x2, y2). The
// list is re-linked in y, x order as the cut needs it; its new first and
// last block come back through `first` and `last` (also on failure).
// `levels`: split levels below the root that keep inner structure (-1 and
// values above 2 count as 2; below -1 the root is a group). Null when
// memory runs out or a split fails (nothing of the tree is left).
KVL_BLOCK_NODE* Build_Block_Tree(KVL_PLACED_BLOCK* blocks, int x1, int y1, int x2, int y2, int flags,
                                 int levels, KVL_PLACED_BLOCK** first, KVL_PLACED_BLOCK** last);
// Unlinks the node from its parent and siblings and gives it and its
// subtree back to the node pool. Null is ignored.
void Free_Block_Tree(KVL_BLOCK_NODE* node);
// A node from the pool spanning everything, of the kind given; with a
// block, its content is the block's box.
KVL_BLOCK_NODE* New_Block_Node(KVL_PLACED_BLOCK* block, int kind);
// Cuts the blocks from `first` up to `stop` into children of `parent` (a
// rows or columns node). 1, or 0 when a node cannot be had or the parent
// is of another kind; the blocks handled are linked back in their new
// order either way.
int Split_Block_Tree(KVL_PLACED_BLOCK* first, KVL_PLACED_BLOCK* stop, KVL_BLOCK_NODE* parent,
                     int flags, KVL_PLACED_BLOCK** out_first, KVL_PLACED_BLOCK** out_last);
// Where nodes come from when the pool is empty (malloc; tests put in one
// that runs out).
extern void* (*KVL_BLOCK_NODE_ALLOCATOR)(size_t size);
// The first child in sibling order (null when none).
KVL_BLOCK_NODE* Block_Node_First_Child(const KVL_BLOCK_NODE* node);
// Nodes the pool holds free (for the tests of the pool's reuse).
int Block_Node_Pool_Free_Count();
