// Sorted tree collections: TreeBase (AVL tree of element pointers), StrMap
// (string-keyed entries) and StrTranslation (a StrMap used through four
// C-style operations).
#pragma once
#include "cltn/collection.h"

struct BlockPool;

struct TreeNode {
    TreeNode* parent;
    TreeNode* left;
    TreeNode* right;
    void* elem;
    char balance; // 'L' left higher, '=' even, 'R' right higher
};

struct TreeCursor : CltnCursor {
    TreeNode* current;    // null = past the last element
    TreeNode* remembered; // cached predecessor of current (or last); null = unknown
};

class TreeBase : public SortCltnBase {
public:
    TreeNode* root;
    TreeNode* first;
    TreeNode* last;
    int32_t count;

    explicit TreeBase(const ElemFuncs* funcs = nullptr); // TreeBase_Construct
    TreeBase(const TreeBase& other);                     // copy (Clone)
    // A tree has no stored form: both stream constructors build an empty tree
    // and report failure (text: bad state; object: status flag cleared).
    explicit TreeBase(std::istream& in);
    explicit TreeBase(std::streambuf& in);
    ~TreeBase() override;

    Thing* NewInstance() override;
    Thing* Clone() override;
    TextFactoryFn TextFactory() override;
    ObjectFactoryFn ObjectFactory() override;
    void WriteText(std::ostream& out) override;
    void ReadText(std::istream& in) override;
    void WriteObject(std::streambuf& out) override;
    void ReadObject(std::streambuf& in) override;
    const ClassDescriptor* ClassDesc() override;
    bool IsKindOf(const ClassDescriptor* desc) override;
    Thing* CastTo(const ClassDescriptor* desc) override;

    CltnCursor* NewCursor() override;
    void FreeCursor(CltnCursor* c) override;
    void CopyCursor(CltnCursor* dest, CltnCursor* src) override;
    void CursorFirst(CltnCursor* c) override;
    void CursorLast(CltnCursor* c) override;
    bool CursorAtFirst(CltnCursor* c) override;
    bool CursorAtEnd(CltnCursor* c) override;
    void* CursorNext(CltnCursor* c) override;
    void* CursorPrev(CltnCursor* c) override;
    void* CursorCurrent(CltnCursor* c) override;
    void* CursorPeekPrev(CltnCursor* c) override;
    void* CursorRemove(CltnCursor* c) override;
    void* CursorRemovePrev(CltnCursor* c) override;
    void* CursorFindNext(CltnCursor* c, const void* key) override;
    void* CursorFindPrev(CltnCursor* c, const void* key) override;
    void* CursorSeekNext(CltnCursor* c, CltnSeekFn fn, void* data) override;
    void* CursorSeekPrev(CltnCursor* c, CltnSeekFn fn, void* data) override;
    void* CursorScanNext(CltnCursor* c, CltnApplyFn pred, void* data) override;
    void* CursorScanPrev(CltnCursor* c, CltnApplyFn pred, void* data) override;

    int Count() override { return count; }
    void* Add(void* elem) override;
    void* Remove(const void* key) override;
    void RemoveAll() override;
    void* Find(const void* key) override;
    void* FindBy(CltnSeekFn fn, void* data) override;
    int Occurrences(const void* key) override;
    bool Apply(CltnApplyFn fn, void* data) override;
    bool IsEmpty() override { return count == 0; }
    void* First() override { return first ? first->elem : nullptr; }
    void* Last() override { return last ? last->elem : nullptr; }
    void* RemoveFirst() override;
    void* RemoveLast() override;
    void Sort() override {}

    // The node holding the key, or null. A kind of tree whose order it knows
    // better may walk with a comparison of its own (see findNodeBy).
    virtual TreeNode* FindNode(const void* key);
    // Unlinks the node (cursors on it move to its successor), disposes its
    // element and answers the element pointer.
    void* RemoveNode(TreeNode* node);

protected:
    // Where a new element goes: below parent, on its left when asLeft; a null
    // parent means an element with an equal key is there. cmp answers an
    // element's order against the new key as findNodeBy's does. The first
    // and the last element are asked before the walk from the root, so a
    // sorted run of additions costs two comparisons each.
    struct Place {
        TreeNode* parent = nullptr;
        bool asLeft = false, newFirst = false, newLast = false;
    };
    template <class Cmp> Place placeBy(Cmp cmp) const
    {
        Place at;
        int v = cmp(first->elem);
        if (v > 0) {
            at.parent = first;
            at.asLeft = at.newFirst = true;
        } else if (v < 0) {
            int w = cmp(last->elem);
            if (w < 0) {
                at.parent = last;
                at.newLast = true;
            } else if (w > 0) {
                TreeNode* p = root;
                for (;;) {
                    int x = cmp(p->elem);
                    if (x == 0)
                        break;
                    TreeNode* next = x < 0 ? p->right : p->left;
                    if (!next) {
                        at.parent = p;
                        at.asLeft = x > 0;
                        break;
                    }
                    p = next;
                }
            }
        }
        return at;
    }
    // The steps of Add around the search for the place: the element of an
    // empty tree, the cursors' remembered predecessors dropped before an
    // addition to a non-empty one, and the new node linked in and balanced.
    void* addFirst(void* elem);
    void forgetRemembered();
    void* linkAt(void* elem, const Place& at);

    // The walk from the root to the node for which cmp(elem) is 0: cmp
    // answers the element's order against the sought key (below 0: the
    // element comes first), as ElemCompare does.
    template <class Cmp> TreeNode* findNodeBy(Cmp cmp) const
    {
        TreeNode* p = root;
        while (p) {
            int v = cmp(p->elem);
            if (v == 0)
                return p;
            p = v < 0 ? p->right : p->left;
        }
        return nullptr;
    }

private:
    template <class Cmp> void* seekNext(TreeCursor* c, Cmp cmp);
    template <class Cmp> void* seekPrev(TreeCursor* c, Cmp cmp);
    void unlink(TreeNode* node);
    void clearAll(); // post-order free with Dispose, cursors reset
};

// A string-keyed entry: a private copy of the key and the caller's value.
// Entries are made by StrTranslation_Add and by the element functions' copy
// (the key copies come from the map's own blocks and go back there).
struct StrMapEntry {
    char* key;
    void* value;
};

extern const ElemFuncs* StrMap_Elem_Funcs;
// The pool all StrMap entries come from.
BlockPool* StrMap_Entry_Pool();

class StrMap : public TreeBase {
public:
    StrMap(); // StrMap_Construct
    void* Add(void* elem) override;
    TreeNode* FindNode(const void* key) override;
};

class StrTranslation : public StrMap {
public:
    StrTranslation() = default;
};

// 1 when inserted; 0 (the new entry freed, the old one unchanged) when the
// key is present or either argument is null.
int StrTranslation_Add(StrMap* map, const char* key, void* value);
void* StrTranslation_Find(StrMap* map, const char* key);
// The value of the removed entry (never freed), null when absent.
void* StrTranslation_Remove(StrMap* map, const char* key);
using StrTranslationFn = int (*)(const char* key, void* value, void* data);
// Ascending key order; stops at the first call whose low byte is 0 and
// answers 0; 1 when every entry was visited (also when empty).
int StrTranslation_For_Each(StrMap* map, StrTranslationFn fn, void* data);

// The stream constructors as functions: null when the stream failed (for a
// tree: always).
TreeBase* New_TreeBase_From_Text(std::istream& in);
TreeBase* New_TreeBase_From_Object(std::streambuf& in);

// Start-up and exit of the StrMap entry pool.
void StrMap_Pool_Startup();
void StrMap_Pool_Shutdown();
