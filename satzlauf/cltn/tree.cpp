// TreeBase: AVL tree of element pointers with first/last shortcuts and
// registered cursors.
#include "cltn/tree.h"
#include "cltn/objstream.h"
#include "cltn/blockpool.h"
#include "alloc.h"

#include <cstdio>
#include <cstdlib>

#include <istream>
#include <ostream>
#include <vector>

// Keeps a sorted set of element pointers in a height-balanced tree whose nodes also carry parent
// links, so walking in either direction needs no stack. Add finds a place by key, links a node
// there and retraces upwards; removals go through RemoveNode, which unlinks, retraces, frees the
// node and then disposes of the element. Cursors hold node pointers, so each change also walks the
// guards list and repairs the registered cursors. Rebalancing relinks nodes and leaves elements in
// their nodes, which keeps cursors on surviving nodes valid.
ClassDescriptor TreeBase_Desc = {nullptr, nullptr, "TreeBase", 17};

namespace {

// Nodes of all trees come from one pool: a tree of many elements costs one
// system allocation per chunk of nodes, not one per node.
BlockPool* node_pool()
{
    // Built once, on first use; the lambda lets BlockPool_Init run as part of initialising the
    // static.
    static BlockPool pool = [] {
        BlockPool p;
        BlockPool_Init(&p, int(sizeof(TreeNode)), 128);
        return p;
    }();
    return &pool;
}

void free_node(TreeNode* n) { BlockPool_Free(node_pool(), n); }

// Sets every link itself, because a pool block comes without a constructor run. The caller must
// still hook the node into its parent or the root.
TreeNode* new_node(void* elem, TreeNode* parent, char balance)
{
    auto* n = static_cast<TreeNode*>(BlockPool_Alloc(node_pool()));
    if (!n) {
        // The handler returned from NOMEM: a tree cannot go on without its node.
        std::fflush(stderr);
        std::exit(3);
    }
    n->parent = parent;
    n->left = nullptr;
    n->right = nullptr;
    n->elem = elem;
    n->balance = balance;
    return n;
}

TreeNode* leftmost(TreeNode* n)
{
    while (n->left)
        n = n->left;
    return n;
}

TreeNode* rightmost(TreeNode* n)
{
    while (n->right)
        n = n->right;
    return n;
}

// Without a right subtree, the next node is the first ancestor reached from its left side.
// Climbing past the root gives null, which is how the last node reports that nothing follows.
TreeNode* successor(TreeNode* n)
{
    if (n->right)
        return leftmost(n->right);
    TreeNode* p = n->parent;
    while (p && n == p->right) {
        n = p;
        p = p->parent;
    }
    return p;
}

TreeNode* predecessor(TreeNode* n)
{
    if (n->left)
        return rightmost(n->left);
    TreeNode* p = n->parent;
    while (p && n == p->left) {
        n = p;
        p = p->parent;
    }
    return p;
}

// The next guard is read after f returns, so f must not unlink or free the guard it is working on.
// Every cursor registered with a tree must really be a TreeCursor, as the cast is unchecked.
template <class F>
void for_cursors(CursorGuard* g, F f)
{
    for (; g; g = g->next)
        f(static_cast<TreeCursor*>(g->cursor));
}

// Builds a balanced tree from sorted elements [lo, hi); answers its height.
int build_balanced(void** elems, int lo, int hi, TreeNode* parent, TreeNode** out)
{
    if (lo >= hi) {
        *out = nullptr;
        return 0;
    }
    // The middle rounds up, so the left part has as many elements as the right or one more. For
    // four elements mid is 2: the left part gets two (height 2), the right part one (height 1), so
    // the node is marked 'L' and the height answered is 3.
    int mid = lo + (hi - lo) / 2;
    TreeNode* n = new_node(elems[mid], parent, '=');
    int hl = build_balanced(elems, lo, mid, n, &n->left);
    int hr = build_balanced(elems, mid + 1, hi, n, &n->right);
    n->balance = hl > hr ? 'L' : (hr > hl ? 'R' : '=');
    *out = n;
    return 1 + (hl > hr ? hl : hr);
}

} // namespace

// ---- rotations ----

namespace {

// Relinks nodes below a root pointer that it can change in place. The plain rotations left and
// right do not touch balance characters; whoever calls them must set those afterwards.
struct Rot {
    TreeNode** root;

    // Hangs y where x hung, but leaves x's own parent link and both nodes' children to the caller.
    void replace(TreeNode* x, TreeNode* y)
    {
        TreeNode* p = x->parent;
        y->parent = p;
        if (!p)
            *root = y;
        else if (p->left == x)
            p->left = y;
        else
            p->right = y;
    }

    void left(TreeNode* x)
    {
        TreeNode* y = x->right;
        x->right = y->left;
        if (y->left)
            y->left->parent = x;
        // Must run before x->parent is overwritten, since replace reads x->parent to find the link
        // to change.
        replace(x, y);
        y->left = x;
        x->parent = y;
    }

    void right(TreeNode* x)
    {
        TreeNode* y = x->left;
        x->left = y->right;
        if (y->right)
            y->right->parent = x;
        replace(x, y);
        y->right = x;
        x->parent = y;
    }

    // r leans left, its left child s leans right: g = s->right takes r's place.
    TreeNode* left_right(TreeNode* r)
    {
        TreeNode* s = r->left;
        TreeNode* g = s->right;
        left(s);
        right(r);
        // After both rotations s owns g's old left subtree and r its old right one. If g leaned
        // left with subtrees of heights h and h-1, s now has h on both sides and is even, while r
        // has h-1 against h and leans right. g itself ends up even in all three cases.
        if (g->balance == 'L') {
            r->balance = 'R';
            s->balance = '=';
        } else if (g->balance == 'R') {
            r->balance = '=';
            s->balance = 'L';
        } else {
            r->balance = s->balance = '=';
        }
        g->balance = '=';
        return g;
    }

    // Mirror image: r leans right, s = r->right leans left, g = s->left.
    TreeNode* right_left(TreeNode* r)
    {
        TreeNode* s = r->right;
        TreeNode* g = s->left;
        right(s);
        left(r);
        if (g->balance == 'R') {
            r->balance = 'L';
            s->balance = '=';
        } else if (g->balance == 'L') {
            r->balance = '=';
            s->balance = 'R';
        } else {
            r->balance = s->balance = '=';
        }
        g->balance = '=';
        return g;
    }

    // Climbs from s, whose subtree has just grown by one level. An even parent starts to lean and
    // passes the growth on; a parent leaning the other way becomes even and absorbs it. A parent
    // already leaning this way is rotated, which restores the height it had before the insertion,
    // so one single or double rotation is enough. Adding 1, 2, 3 in ascending order makes 1 lean
    // right twice over; left(1) then puts 2 on top with both nodes even.
    void after_insert(TreeNode* s)
    {
        while (TreeNode* r = s->parent) {
            bool from_left = s == r->left;
            if (r->balance == '=') {
                r->balance = from_left ? 'L' : 'R';
                s = r;
                continue;
            }
            if ((r->balance == 'L') != from_left) {
                r->balance = '=';
                return;
            }
            if (from_left) {
                if (s->balance == 'L') {
                    right(r);
                    r->balance = s->balance = '=';
                } else {
                    left_right(r);
                }
            } else {
                if (s->balance == 'R') {
                    left(r);
                    r->balance = s->balance = '=';
                } else {
                    right_left(r);
                }
            }
            return;
        }
    }

    // p lost a level on one side; retrace up to the root.
    void after_delete(TreeNode* p, bool shrank_left)
    {
        while (p) {
            TreeNode* top;
            if (shrank_left) {
                // An even node only starts to lean: its height is still set by the other side, so
                // nothing above it changes and the retrace ends.
                if (p->balance == '=') {
                    p->balance = 'R';
                    return;
                }
                if (p->balance == 'L') {
                    p->balance = '=';
                    top = p;
                } else {
                    TreeNode* s = p->right;
                    // With an even sibling the rotation keeps the total height, so the retrace
                    // stops. If the left side shrank to h, s has h+2 with two children of h+1: p
                    // ends with h against h+1 ('R'), s with h+2 against h+1 ('L'), and the whole
                    // is h+3 as before.
                    if (s->balance == '=') {
                        left(p);
                        p->balance = 'R';
                        s->balance = 'L';
                        return;
                    }
                    if (s->balance == 'R') {
                        left(p);
                        p->balance = s->balance = '=';
                        top = s;
                    } else {
                        top = right_left(p);
                    }
                }
            } else {
                if (p->balance == '=') {
                    p->balance = 'L';
                    return;
                }
                if (p->balance == 'R') {
                    p->balance = '=';
                    top = p;
                } else {
                    TreeNode* s = p->left;
                    if (s->balance == '=') {
                        right(p);
                        p->balance = 'L';
                        s->balance = 'R';
                        return;
                    }
                    if (s->balance == 'L') {
                        right(p);
                        p->balance = s->balance = '=';
                        top = s;
                    } else {
                        top = left_right(p);
                    }
                }
            }
            // Reaching this point means the subtree under top is one level lower than before. The
            // side is worked out from top, not p, because a rotation may have put another node in
            // p's place.
            TreeNode* parent = top->parent;
            if (!parent)
                return;
            shrank_left = top == parent->left;
            p = parent;
        }
    }
};

} // namespace

// ---- construction ----

TreeBase::TreeBase(const ElemFuncs* funcs)
    : SortCltnBase(funcs), root(nullptr), first(nullptr), last(nullptr), count(0)
{
}

TreeBase::TreeBase(const TreeBase& other)
    : SortCltnBase(other), root(nullptr), first(nullptr), last(nullptr), count(0)
{
    if (!other.root)
        return;
    // Pre-order copy keeping the balance characters. A null CopyOnCopy leaves
    // a hole; the copied rest is then rebuilt as a balanced tree so that the
    // copy stays a valid AVL tree.
    bool holes = false;
    // Work item for the copy: a source node, the parent of its copy, and the link field that must
    // point to that copy.
    struct Frame {
        const TreeNode* src;
        TreeNode* parent;
        TreeNode** link;
    };
    std::vector<Frame> stack;
    stack.push_back({other.root, nullptr, &root});
    while (!stack.empty()) {
        Frame f = stack.back();
        stack.pop_back();
        void* copy = elemFuncs->CopyOnCopy(f.src->elem);
        if (!copy)
            holes = true;
        TreeNode* n = new_node(copy, f.parent, f.src->balance);
        *f.link = n;
        ++count;
        // The right child is pushed first so that the left one is popped first.
        if (f.src->right)
            stack.push_back({f.src->right, n, &n->right});
        if (f.src->left)
            stack.push_back({f.src->left, n, &n->left});
    }
    if (holes) {
        // Gathers the surviving elements in order before any node is freed. The walk relies on the
        // copied shape being complete, so nodes with a null element stay linked until it is over.
        std::vector<void*> elems;
        elems.reserve(size_t(count));
        for (TreeNode* n = leftmost(root); n; n = successor(n))
            if (n->elem)
                elems.push_back(n->elem);
        // Frees leaves only, cutting each from its parent before going back up. The elements are
        // not disposed of, as the new tree takes them over.
        TreeNode* n = root;
        while (n) {
            if (n->left) {
                n = n->left;
            } else if (n->right) {
                n = n->right;
            } else {
                TreeNode* p = n->parent;
                if (p)
                    (p->left == n ? p->left : p->right) = nullptr;
                free_node(n);
                n = p;
            }
        }
        // Reset first, since build_balanced writes the new top node through &root and sets it to
        // null if no element survived. The count drops to the number of elements kept.
        root = nullptr;
        count = int32_t(elems.size());
        build_balanced(elems.data(), 0, count, nullptr, &root);
    }
    first = root ? leftmost(root) : nullptr;
    last = root ? rightmost(root) : nullptr;
}

// Yields an empty tree and marks the stream bad, so New_TreeBase_From_Text sees a stream that is
// not good, deletes the object and answers null.
TreeBase::TreeBase(std::istream& in) : TreeBase() { in.setstate(std::ios::badbit); }
TreeBase::TreeBase(std::streambuf&) : TreeBase() { Obj_Stream_Fail(); }

TreeBase::~TreeBase()
{
    Detach_Guards(this);
    clearAll();
}

Thing* TreeBase::NewInstance() { return new TreeBase; }
Thing* TreeBase::Clone() { return new TreeBase(*this); }

TextFactoryFn TreeBase::TextFactory()
{
    return [](std::istream& in) -> Thing* { return new TreeBase(in); };
}

ObjectFactoryFn TreeBase::ObjectFactory()
{
    return [](std::streambuf& in) -> Thing* { return new TreeBase(in); };
}

void TreeBase::WriteText(std::ostream& out) { out.setstate(std::ios::badbit); }
void TreeBase::WriteObject(std::streambuf&) { Obj_Stream_Fail(); }

// The tree is emptied while the old elemFuncs are still set, so the old elements are disposed of
// under the functions they were stored with; only then does it switch to Plain_Elem_Funcs.
void TreeBase::ReadText(std::istream& in)
{
    Detach_Guards(this);
    clearAll();
    elemFuncs = Plain_Elem_Funcs;
    in.setstate(std::ios::badbit);
}

void TreeBase::ReadObject(std::streambuf&)
{
    Detach_Guards(this);
    clearAll();
    elemFuncs = Plain_Elem_Funcs;
    Obj_Stream_Fail();
}

const ClassDescriptor* TreeBase::ClassDesc() { return &TreeBase_Desc; }
bool TreeBase::IsKindOf(const ClassDescriptor* d) { return d == &TreeBase_Desc || SortCltnBase::IsKindOf(d); }
Thing* TreeBase::CastTo(const ClassDescriptor* d) { return d == &TreeBase_Desc ? this : SortCltnBase::CastTo(d); }

TreeBase* New_TreeBase_From_Text(std::istream& in)
{
    auto* t = new TreeBase(in);
    if (in.good())
        return t;
    delete t;
    return nullptr;
}

TreeBase* New_TreeBase_From_Object(std::streambuf& in)
{
    auto* t = new TreeBase(in);
    if (Obj_Stream_Ok())
        return t;
    delete t;
    return nullptr;
}

// ---- changes ----

void* TreeBase::addFirst(void* elem)
{
    TreeNode* n = new_node(elem, nullptr, '=');
    root = first = last = n;
    count = 1;
    for_cursors(guards, [n](TreeCursor* c) {
        c->current = n;
        c->remembered = nullptr;
    });
    return elem;
}

// remembered caches the node just before a cursor's position. An insertion may land between the
// two, so the cache must be dropped; previous_of can work it out again from current.
void TreeBase::forgetRemembered()
{
    for_cursors(guards, [](TreeCursor* c) { c->remembered = nullptr; });
}

// Needs a non-null at.parent whose chosen side is free. first and last can be set before
// rebalancing because rotations do not change the order of the nodes.
void* TreeBase::linkAt(void* elem, const Place& at)
{
    TreeNode* n = new_node(elem, at.parent, '=');
    (at.asLeft ? at.parent->left : at.parent->right) = n;
    if (at.newFirst)
        first = n;
    if (at.newLast)
        last = n;
    ++count;
    Rot{&root}.after_insert(n);
    return elem;
}

// Null is turned away because Find, Remove and the cursor calls use null to say that there is no
// element. If the key is already present the answer is null too, and elem is neither stored nor
// disposed of here.
void* TreeBase::Add(void* elem)
{
    if (!elem)
        return nullptr;
    if (count <= 0)
        return addFirst(elem);
    forgetRemembered();
    const void* key = ElemKeyOf(elem);
    Place at = placeBy([&](void* e) { return ElemCompare(e, key); });
    // The key is released once the place is known, before linking; linkAt works from the place
    // alone and makes no comparisons.
    ElemReleaseKey(elem, key);
    return at.parent ? linkAt(elem, at) : nullptr; // null parent: duplicate key
}

// Takes z out of a tree that holds at least one other node and restores the balance; freeing z is
// left to the caller.
void TreeBase::unlink(TreeNode* z)
{
    // Found while z is still linked. A cursor standing on z moves to its successor and may keep
    // remembered, since the node before z now comes just before that successor.
    TreeNode* next = successor(z);
    for_cursors(guards, [z, next](TreeCursor* c) {
        if (c->current == z)
            c->current = next;
        if (c->remembered == z)
            c->remembered = nullptr;
    });
    // The first node has no left child, so what follows it is the leftmost node of its right
    // subtree or, without one, its parent. This too must be read before the links change.
    if (z == first)
        first = z->right ? leftmost(z->right) : z->parent;
    if (z == last)
        last = z->left ? rightmost(z->left) : z->parent;

    Rot rot{&root};
    TreeNode* retrace;
    bool shrank_left = false;
    if (!z->left || !z->right) {
        TreeNode* child = z->left ? z->left : z->right;
        TreeNode* p = z->parent;
        if (child)
            child->parent = p;
        if (!p) {
            root = child;
        } else if (p->left == z) {
            p->left = child;
            shrank_left = true;
        } else {
            p->right = child;
        }
        retrace = p;
    } else {
        // With two children, the successor node y itself moves into z's place. Copying y's element
        // into z instead would leave cursors on y pointing to a freed node.
        TreeNode* y = leftmost(z->right);
        if (y == z->right) {
            // y moves up and keeps its own right subtree, so the lost level is on y's right and
            // the retrace starts at y itself.
            retrace = y;
            shrank_left = false;
        } else {
            TreeNode* yp = y->parent;
            yp->left = y->right;
            if (y->right)
                y->right->parent = yp;
            y->right = z->right;
            z->right->parent = y;
            retrace = yp;
            shrank_left = true;
        }
        y->left = z->left;
        z->left->parent = y;
        // y takes over z's position and so z's balance; after_delete then corrects it if the lost
        // level reaches y.
        y->balance = z->balance;
        rot.replace(z, y);
    }
    rot.after_delete(retrace, shrank_left);
}

// The node must belong to this tree and is gone on return. ElemDispose runs last, when the links,
// cursors and node are already dealt with, and the pointer returned is the one it was given.
void* TreeBase::RemoveNode(TreeNode* node)
{
    void* elem = node->elem;
    // Removing the only element needs no relinking or retracing: the tree is reset to empty and
    // all registered cursors are cleared.
    if (--count <= 0) {
        count = 0;
        root = first = last = nullptr;
        for_cursors(guards, [](TreeCursor* c) {
            c->current = nullptr;
            c->remembered = nullptr;
        });
    } else {
        unlink(node);
    }
    free_node(node);
    ElemDispose(elem);
    return elem;
}

// Frees the tree from the leaves up without recursion: it goes down to a leaf, cuts it off and
// resumes at the parent, which then looks as if it had one child fewer. The parent must be read
// before free_node.
void TreeBase::clearAll()
{
    TreeNode* n = root;
    while (n) {
        if (n->left) {
            n = n->left;
        } else if (n->right) {
            n = n->right;
        } else {
            TreeNode* p = n->parent;
            if (p)
                (p->left == n ? p->left : p->right) = nullptr;
            void* elem = n->elem;
            free_node(n);
            --count;
            ElemDispose(elem);
            n = p;
        }
    }
    count = 0;
    root = first = last = nullptr;
    for_cursors(guards, [](TreeCursor* c) {
        c->current = nullptr;
        c->remembered = nullptr;
    });
}

void TreeBase::RemoveAll() { clearAll(); }

TreeNode* TreeBase::FindNode(const void* key)
{
    return findNodeBy([&](void* elem) { return ElemCompare(elem, key); });
}

void* TreeBase::Remove(const void* key)
{
    TreeNode* n = FindNode(key);
    return n ? RemoveNode(n) : nullptr;
}

void* TreeBase::Find(const void* key)
{
    TreeNode* n = FindNode(key);
    return n ? n->elem : nullptr;
}

// fn must order elements as the tree does: negative when the element lies before the wanted one,
// positive when after, zero on a match.
void* TreeBase::FindBy(CltnSeekFn fn, void* data)
{
    TreeNode* p = root;
    while (p) {
        int v = fn(p->elem, data);
        if (v == 0)
            return p->elem;
        p = v < 0 ? p->right : p->left;
    }
    return nullptr;
}

// Add refuses duplicate keys, so the answer can only be 0 or 1.
int TreeBase::Occurrences(const void* key) { return Find(key) ? 1 : 0; }

bool TreeBase::Apply(CltnApplyFn fn, void* data)
{
    // The successor is looked up after fn returns, so fn must not remove the node being visited.
    // Only the low byte of the result counts: 0x100 stops the walk just as 0 does. An empty tree
    // answers true.
    for (TreeNode* n = first; n; n = successor(n))
        if (!(fn(n->elem, data) & 0xFF))
            return false;
    return true;
}

void* TreeBase::RemoveFirst() { return IsEmpty() ? nullptr : RemoveNode(first); }
void* TreeBase::RemoveLast() { return IsEmpty() ? nullptr : RemoveNode(last); }

// ---- cursors ----

namespace {

TreeCursor* tc(CltnCursor* c) { return static_cast<TreeCursor*>(c); }

} // namespace

// A cursor stands between two elements: current is the one CursorNext will return, and null means
// the end. The memory comes raw from Cltn_Alloc, so each field is set here. The cursor is not
// added to guards, so removals elsewhere do not adjust it unless it gets registered.
CltnCursor* TreeBase::NewCursor()
{
    auto* c = static_cast<TreeCursor*>(Cltn_Alloc(sizeof(TreeCursor)));
    c->collection = this;
    c->current = first;
    c->remembered = nullptr;
    return c;
}

void TreeBase::FreeCursor(CltnCursor* c) { Cltn_Free(c); }

void TreeBase::CopyCursor(CltnCursor* dest, CltnCursor* src)
{
    tc(dest)->collection = src->collection;
    tc(dest)->current = tc(src)->current;
    tc(dest)->remembered = tc(src)->remembered;
}

void TreeBase::CursorFirst(CltnCursor* c)
{
    tc(c)->current = first;
    tc(c)->remembered = nullptr;
}

// Places the cursor behind the last element, so CursorPrev returns that element while CursorNext
// returns null.
void TreeBase::CursorLast(CltnCursor* c)
{
    tc(c)->current = nullptr;
    tc(c)->remembered = last;
}

bool TreeBase::CursorAtFirst(CltnCursor* c) { return tc(c)->current == first; }
bool TreeBase::CursorAtEnd(CltnCursor* c) { return tc(c)->current == nullptr; }

void* TreeBase::CursorNext(CltnCursor* cc)
{
    TreeCursor* c = tc(cc);
    if (!c->current)
        return nullptr;
    TreeNode* n = c->current;
    c->remembered = n;
    c->current = successor(n);
    return n->elem;
}

namespace {

// Must not be called with the cursor at first: there is no node before it, and callers use the
// result without a null check. They test current == first beforehand, which also covers an empty
// tree, where both are null.
TreeNode* previous_of(TreeCursor* c, TreeNode* last)
{
    if (c->remembered)
        return c->remembered;
    return c->current ? predecessor(c->current) : last;
}

} // namespace

void* TreeBase::CursorPrev(CltnCursor* cc)
{
    TreeCursor* c = tc(cc);
    if (c->current == first)
        return nullptr;
    TreeNode* p = previous_of(c, last);
    c->current = p;
    c->remembered = nullptr;
    return p->elem;
}

void* TreeBase::CursorCurrent(CltnCursor* c) { return tc(c)->current ? tc(c)->current->elem : nullptr; }

void* TreeBase::CursorPeekPrev(CltnCursor* cc)
{
    TreeCursor* c = tc(cc);
    if (c->current == first)
        return nullptr;
    TreeNode* p = previous_of(c, last);
    // The result is cached so that a following CursorPrev or CursorRemovePrev need not search
    // again. At the end no cache is needed, since last gives the answer directly.
    if (c->current)
        c->remembered = p;
    return p->elem;
}

void* TreeBase::CursorRemove(CltnCursor* cc)
{
    TreeCursor* c = tc(cc);
    TreeNode* n = c->current;
    if (!n)
        return nullptr;
    // Must be found before RemoveNode, which frees n.
    TreeNode* next = successor(n);
    void* elem = RemoveNode(n);
    // Registered cursors have moved already; this keeps a bare one sound.
    c->current = count ? next : nullptr;
    return elem;
}

void* TreeBase::CursorRemovePrev(CltnCursor* cc)
{
    TreeCursor* c = tc(cc);
    if (c->current == first)
        return nullptr;
    TreeNode* p = previous_of(c, last);
    // Cleared by hand because an unregistered cursor is not reached by unlink and would keep
    // pointing to the freed node. current can stay, as only the node before it goes.
    c->remembered = nullptr;
    return RemoveNode(p);
}

// Looks from the cursor onwards for an element where cmp gives zero. A hit leaves the cursor just
// behind it; a miss leaves it before the first greater element or at the end. With 10, 20, 30, 40
// and the cursor at 10, seeking 25 returns null and puts current on 30.
template <class Cmp>
void* TreeBase::seekNext(TreeCursor* c, Cmp cmp)
{
    if (!c->current)
        return nullptr;
    int v = cmp(c->current->elem);
    // The next element is already past the target, so no match can lie ahead and the cursor stays
    // put.
    if (v > 0)
        return nullptr;
    if (v == 0) {
        TreeNode* n = c->current;
        c->remembered = n;
        c->current = successor(n);
        return n->elem;
    }
    // Testing the last element first settles targets at or beyond the end without a descent.
    int w = cmp(last->elem);
    if (w <= 0) {
        c->current = nullptr;
        c->remembered = last;
        return w == 0 ? last->elem : nullptr;
    }
    // Starting at the root is sound here: current lies before the target, so a match found
    // anywhere is ahead of the cursor. greater holds the smallest element seen so far that lies
    // after the target.
    TreeNode* p = root;
    TreeNode* greater = nullptr;
    while (p) {
        int x = cmp(p->elem);
        if (x == 0) {
            c->remembered = p;
            c->current = successor(p);
            return p->elem;
        }
        if (x < 0) {
            p = p->right;
        } else {
            greater = p;
            p = p->left;
        }
    }
    c->current = greater;
    c->remembered = nullptr;
    return nullptr;
}

// Backward counterpart of seekNext. A hit becomes current, so CursorNext would return it again.
// With 10, 20, 30, 40 and the cursor at 40, seeking 25 passes 30, returns null and leaves current
// on 30, so CursorPrev then gives 20.
template <class Cmp>
void* TreeBase::seekPrev(TreeCursor* c, Cmp cmp)
{
    if (c->current == first)
        return nullptr;
    TreeNode* p = previous_of(c, last);
    c->remembered = p;
    int v = cmp(p->elem);
    if (v == 0) {
        c->current = p;
        c->remembered = nullptr;
        return p->elem;
    }
    // The element before the cursor is already below the target. The position is unchanged, and
    // remembered keeps the node just found.
    if (v < 0)
        return nullptr;
    int w = cmp(first->elem);
    // The target is at or before the first element, so the cursor goes to the start; only equality
    // counts as a hit.
    if (w >= 0) {
        c->current = first;
        c->remembered = nullptr;
        return w == 0 ? first->elem : nullptr;
    }
    TreeNode* q = root;
    TreeNode* greater = nullptr;
    while (q) {
        int x = cmp(q->elem);
        if (x == 0) {
            c->current = q;
            c->remembered = nullptr;
            return q->elem;
        }
        if (x < 0) {
            q = q->right;
        } else {
            greater = q;
            q = q->left;
        }
    }
    c->current = greater;
    c->remembered = nullptr;
    return nullptr;
}

void* TreeBase::CursorFindNext(CltnCursor* c, const void* key)
{
    return seekNext(tc(c), [this, key](void* e) { return ElemCompare(e, key); });
}

void* TreeBase::CursorFindPrev(CltnCursor* c, const void* key)
{
    return seekPrev(tc(c), [this, key](void* e) { return ElemCompare(e, key); });
}

void* TreeBase::CursorSeekNext(CltnCursor* c, CltnSeekFn fn, void* data)
{
    return seekNext(tc(c), [fn, data](void* e) { return fn(e, data); });
}

void* TreeBase::CursorSeekPrev(CltnCursor* c, CltnSeekFn fn, void* data)
{
    return seekPrev(tc(c), [fn, data](void* e) { return fn(e, data); });
}

// Leaves the cursor just behind the element accepted, so a repeated call carries on with the next
// one; without a hit it ends at the end. As in Apply, only the low byte of the result counts.
void* TreeBase::CursorScanNext(CltnCursor* c, CltnApplyFn pred, void* data)
{
    while (void* e = TreeBase::CursorNext(c))
        if (pred(e, data) & 0xFF)
            return e;
    return nullptr;
}

// The element accepted becomes current, and a repeated call goes on with the one before it.
// Without a hit the cursor ends on the first element.
void* TreeBase::CursorScanPrev(CltnCursor* c, CltnApplyFn pred, void* data)
{
    while (void* e = TreeBase::CursorPrev(c))
        if (pred(e, data) & 0xFF)
            return e;
    return nullptr;
}
