// A red-black tree of opaque keys ordered by the caller's comparison. The
// load-collective generation uses it as a set: an insertion that meets an
// equal key tells the caller that the new collective is a duplicate. There
// is no search, deletion or walk: create, insert, destroy.
//
// The real root is the left child of a sentinel root node; one sentinel nil
// node stands for every empty child. Both sentinels live in the tree record
// and are always black. Broken invariants are reported through
// PrintMessage ("Assertion Failed: ...") and the operation goes on.
#pragma once
#include <cstdint>

typedef int (*RB_COMPARE_FCT)(const void* a, const void* b);
typedef void (*RB_FREE_FCT)(void* value);

// The descent reads key, left and right of every node it passes. They
// stand together at the front, so that one cache line holds all three
// unless the node begins in the last 16 bytes of a line; with right behind
// info and red, a node 32 bytes into a line (where malloc's 64-byte blocks
// put them) needed two lines at every step.
struct RB_NODE {
    void* key;
    RB_NODE* left;
    RB_NODE* right;
    RB_NODE* parent;
    void* info;
    int32_t red; // 1 red, 0 black
};

struct RB_TREE {
    int32_t allow_duplicates; // 0: an equal key is refused; else it goes right
    int32_t n_nodes;          // successful insertions
    RB_COMPARE_FCT compare;   // compare(key in the tree, new key)
    RB_FREE_FCT free_key;     // may be null
    RB_FREE_FCT free_info;    // may be null
    RB_NODE* root;            // &root_node
    RB_NODE* nil;             // &nil_node
    RB_NODE root_node;
    RB_NODE nil_node;
    RB_NODE* spare; // the node of the last refused key, kept for the next insertion
};

// Null when compare is null or memory runs out.
RB_TREE* RBTreeCreate(RB_COMPARE_FCT compare, RB_FREE_FCT free_key, RB_FREE_FCT free_info, int allow_duplicates);
// The new node, or null: memory ran out (tree unchanged) or an equal key
// was refused (then *duplicate is 1). *duplicate is 0 otherwise.
RB_NODE* RBTreeInsert(RB_TREE* tree, void* key, void* info, int* duplicate);
// 1 when the node was linked in as a leaf, 0 when an equal key refused it.
int TreeInsertHelp(RB_TREE* tree, RB_NODE* z, int allow_duplicates);
void LeftRotate(RB_TREE* tree, RB_NODE* x);
void RightRotate(RB_TREE* tree, RB_NODE* x);
// Frees every node (post-order, calling free_key and free_info when set),
// the spare node and the tree. Nothing for null.
void RBTreeDestroy(RB_TREE* tree);
void TreeDestHelper(RB_TREE* tree, RB_NODE* x);
// Reports "Assertion Failed: <text>" when the condition is false.
void RB_Assert(int condition, const char* text);
