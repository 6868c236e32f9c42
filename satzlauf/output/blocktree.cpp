// The block tree of a page. The page is cut recursively: a band of blocks
// that share rows becomes a columns node, cut again from left to right,
// and so on; a band that cannot be cut any further becomes a group. The
// fit pass then moves on what small overlaps let through and takes the
// growth back out of the free space left between the rows and columns.
#include "kvloutput/blocktree.h"
#include "kvloutput/geometry.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

namespace {

// Turns a linked list of placed blocks into a tree whose rows and columns nodes alternate, with
// one leaf for each block. Build_Block_Tree sorts the list by y, and Split_Block_Tree cuts it
// recursively, relinking the blocks in reading order as it goes. The optional fit, the clipping
// and the level limit then work on the finished tree, in that order. Every node holds an area, the
// space it may use, and a content box, the space its blocks take. Nodes come from a shared pool
// and go back there when a tree is freed.
const int FAR = 1000000000;

// New_Block_Node takes from the head and release puts back there; pool_count has to change with
// every such step.
KVL_BLOCK_NODE* pool = nullptr; // free nodes, linked through pool_next
int pool_count = 0;

// Axis 0 is x, axis 1 is y.
int& area1(KVL_BLOCK_NODE* n, int ax) { return ax ? n->area_y1 : n->area_x1; }
int& area2(KVL_BLOCK_NODE* n, int ax) { return ax ? n->area_y2 : n->area_x2; }
int& content2(KVL_BLOCK_NODE* n, int ax) { return ax ? n->content_y2 : n->content_x2; }

int start(const KVL_PLACED_BLOCK* b, int ax) { return ax ? Block_Y(b) : Block_X(b); }
// Ends are inclusive: a block at y 100 with height 20 ends at 119.
int end(const KVL_PLACED_BLOCK* b, int ax) {
    return start(b, ax) + (ax ? Block_Height(b) : Block_Width(b)) - 1;
}

// A new node has content from 0 to -1, which counts as empty here.
bool content_empty(const KVL_BLOCK_NODE* n) {
    return n->content_x2 < n->content_x1 || n->content_y2 < n->content_y1;
}

// The area reaches at least over the content.
void widen_to_content(KVL_BLOCK_NODE* n) {
    // Without this test the 0 to -1 of an empty node would pull the area towards the origin.
    if (content_empty(n)) return;
    n->area_x1 = std::min(n->area_x1, n->content_x1);
    n->area_y1 = std::min(n->area_y1, n->content_y1);
    n->area_x2 = std::max(n->area_x2, n->content_x2);
    n->area_y2 = std::max(n->area_y2, n->content_y2);
}

// Children keep the order in which they are appended, and the fit pass relies on it to find the
// neighbour before each child.
void append_child(KVL_BLOCK_NODE* parent, KVL_BLOCK_NODE* child) {
    child->parent = parent;
    child->next = nullptr;
    child->prev = nullptr;
    if (!parent->children) {
        parent->children = child;
        return;
    }
    KVL_BLOCK_NODE* last = parent->children;
    while (last->next) last = last->next;
    last->next = child;
    child->prev = last;
}

// The content of every node above takes in the child's; areas grow with it.
void merge_up(KVL_BLOCK_NODE* child) {
    // Goes all the way to the root, so a new leaf shows at once in the boxes of all nodes above
    // it.
    for (KVL_BLOCK_NODE *c = child, *p = child->parent; p; c = p, p = p->parent) {
        if (!content_empty(c)) {
            // Empty content is replaced, not merged, or its 0 start would count as a real
            // position.
            if (content_empty(p)) {
                p->content_x1 = c->content_x1, p->content_y1 = c->content_y1;
                p->content_x2 = c->content_x2, p->content_y2 = c->content_y2;
            } else {
                p->content_x1 = std::min(p->content_x1, c->content_x1);
                p->content_y1 = std::min(p->content_y1, c->content_y1);
                p->content_x2 = std::max(p->content_x2, c->content_x2);
                p->content_y2 = std::max(p->content_y2, c->content_y2);
            }
        }
        widen_to_content(p);
    }
}

// A stable sort of the blocks from `first` up to `stop` by the main axis,
// then the other; the sorted part is linked in front of `stop`.
void sort_blocks(KVL_PLACED_BLOCK* first, KVL_PLACED_BLOCK* stop, int ax, KVL_PLACED_BLOCK** head,
                 KVL_PLACED_BLOCK** tail) {
    // Only the links inside the range change. Whatever pointed to the old first block still does,
    // so the caller has to go on from the returned head.
    std::vector<KVL_PLACED_BLOCK*> v;
    for (KVL_PLACED_BLOCK* b = first; b && b != stop; b = b->next) v.push_back(b);
    std::stable_sort(v.begin(), v.end(), [ax](const KVL_PLACED_BLOCK* a, const KVL_PLACED_BLOCK* b) {
        if (start(a, ax) != start(b, ax)) return start(a, ax) < start(b, ax);
        return start(a, 1 - ax) < start(b, 1 - ax);
    });
    for (size_t i = 0; i + 1 < v.size(); ++i) v[i]->next = v[i + 1];
    if (!v.empty()) v.back()->next = stop;
    *head = v.empty() ? stop : v.front();
    *tail = v.empty() ? nullptr : v.back();
}

// A leaf of block b with the area given, widened to the block.
KVL_BLOCK_NODE* add_leaf(KVL_BLOCK_NODE* parent, KVL_PLACED_BLOCK* b, int x1, int y1, int x2, int y2) {
    // On failure nothing has been attached yet, so the tree stays as it was.
    KVL_BLOCK_NODE* leaf = New_Block_Node(b, KVL_NODE_LEAF);
    if (!leaf) return nullptr;
    leaf->area_x1 = x1, leaf->area_y1 = y1, leaf->area_x2 = x2, leaf->area_y2 = y2;
    widen_to_content(leaf);
    append_child(parent, leaf);
    merge_up(leaf);
    return leaf;
}

// ---- Clipping and the level limit ----------------------------------------------------

void clip(KVL_BLOCK_NODE* n, int x1, int y1, int x2, int y2) {
    n->area_x1 = std::max(n->area_x1, x1);
    n->area_y1 = std::max(n->area_y1, y1);
    n->area_x2 = std::min(n->area_x2, x2);
    n->area_y2 = std::min(n->area_y2, y2);
    int b[4] = {x1, y1, x2, y2};
    // Children of a rows node are held to its content in y but keep the x limits from above;
    // columns and group nodes pass on their content box in both directions.
    if (n->kind == KVL_NODE_ROWS) {
        b[1] = n->content_y1, b[3] = n->content_y2;
    } else if (n->kind == KVL_NODE_COLUMNS || n->kind == KVL_NODE_GROUP) {
        b[0] = n->content_x1, b[1] = n->content_y1, b[2] = n->content_x2, b[3] = n->content_y2;
    }
    for (KVL_BLOCK_NODE* c = Block_Node_First_Child(n); c; c = c->next) clip(c, b[0], b[1], b[2], b[3]);
}

void make_inner(KVL_BLOCK_NODE* n) {
    for (KVL_BLOCK_NODE* c = Block_Node_First_Child(n); c; c = c->next) {
        if (c->children) {
            c->kind = KVL_NODE_INNER;
            make_inner(c);
        }
    }
}

// With maximum 2, a node with children at level 3 turns its ancestor just below the root into a
// group, and the nodes with children between and below into inner nodes.
void limit_levels(KVL_BLOCK_NODE* n, int level, int maximum, KVL_BLOCK_NODE* root) {
    if (n->kind == KVL_NODE_GROUP || (n->children && level > maximum)) {
        // The child of the root that holds the node keeps it together; a
        // deeper node turns everything with children inside into inner nodes.
        KVL_BLOCK_NODE* top = n;
        while (top->parent && top->parent != root) top = top->parent;
        top->kind = KVL_NODE_GROUP;
        if (top != n) make_inner(top);
    }
    for (KVL_BLOCK_NODE* c = Block_Node_First_Child(n); c; c = c->next)
        limit_levels(c, level + 1, maximum, root);
}

// ---- The fit pass -------------------------------------------------------------------

struct Space {
    // Free space in each direction, as lay_out reports it to the node above.
    int x, y;
};

bool is_line(const KVL_BLOCK_NODE* n) {
    return n->children && (n->kind == KVL_NODE_ROWS || n->kind == KVL_NODE_COLUMNS);
}

// Content that reaches past the area counts as no free space, not as negative space.
Space own_space(KVL_BLOCK_NODE* n) {
    return {std::max(0, n->area_x2 - n->content_x2), std::max(0, n->area_y2 - n->content_y2)};
}

// Moves the node by (dx, dy) with everything the moves of its children push
// on; returns its free space.
Space lay_out(KVL_BLOCK_NODE* n, int dx, int dy, int right, int bottom) {
    // The amount by which the content end moves; along the main axis of a line it is replaced by
    // the growth of the last child.
    int e[2] = {dx, dy};
    Space space{0, 0};
    if (is_line(n)) {
        const int ax = n->kind == KVL_NODE_ROWS ? 1 : 0;
        int sum = 0, least = INT_MAX, growth = 0;
        KVL_BLOCK_NODE* before = nullptr;
        for (KVL_BLOCK_NODE* c = Block_Node_First_Child(n); c; c = c->next) {
            int s[2] = {dx, dy};
            // The child before has already been moved and this one has not, so the overlap
            // includes that move. If the former now ends at 120 and this area starts at 101, it
            // moves by 20; without overlap it stays.
            if (before) s[ax] = std::max(0, area2(before, ax) - (area1(c, ax) - 1));
            const int old_end = area2(c, ax);
            Space cs = lay_out(c, s[0], s[1], right, bottom);
            growth = std::max(0, area2(c, ax) - old_end);
            // Free space adds up along the line, but across it the tightest child decides.
            sum += ax ? cs.y : cs.x;
            least = std::min(least, ax ? cs.x : cs.y);
            before = c;
        }
        e[ax] = growth;
        space = ax ? Space{least, sum} : Space{sum, least};
    } else {
        for (KVL_BLOCK_NODE* c = Block_Node_First_Child(n); c; c = c->next) lay_out(c, dx, dy, right, bottom);
    }
    n->area_x1 += dx, n->area_y1 += dy;
    n->content_x1 += dx, n->content_y1 += dy;
    const int limit[2] = {right, bottom};
    for (int ax = 0; ax < 2; ++ax) {
        // Content that already stuck out of the area widens it, on top of the move.
        const int over = std::max(0, content2(n, ax) - area2(n, ax));
        content2(n, ax) += e[ax];
        if (e[ax] + over > 0) area2(n, ax) += e[ax] + over;
        // The page limit wins over the area, but not over the content, which may still end beyond
        // it. This is the growth that fit measures at the root.
        if (area2(n, ax) > limit[ax]) area2(n, ax) = std::max(limit[ax], content2(n, ax));
    }
    return is_line(n) ? space : own_space(n);
}

// Moves the node by (dx, dy) and cuts the free space behind its children
// by the factors; the area ends no further than the limits.
void shrink(KVL_BLOCK_NODE* n, int dx, int dy, int cx, int cy, double fx, double fy) {
    int s[2] = {dx, dy};
    if (is_line(n)) {
        const int ax = n->kind == KVL_NODE_ROWS ? 1 : 0;
        const double f = ax ? fy : fx;
        for (KVL_BLOCK_NODE* c = Block_Node_First_Child(n); c; c = c->next) {
            int limit[2] = {cx, cy};
            const int moved_end = content2(c, ax) + s[ax];
            int g, cut = 0;
            // The last child gives nothing up, since no child behind it would gain; it may use the
            // space up to the limit.
            if (c->next) {
                g = std::max(0, area2(c, ax) - content2(c, ax));
                // Adding 0.9 rounds nearly every fraction up, so that enough is taken back: a
                // factor of 0.5 on a gap of 5 gives 3.4, cut to 3. The gap itself is the most that
                // can go.
                cut = std::min(g, int(f * g + 0.9));
            } else {
                g = std::max(0, limit[ax] - moved_end);
            }
            limit[ax] = moved_end + g - cut;
            shrink(c, s[0], s[1], limit[0], limit[1], fx, fy);
            // Cuts accumulate, so each later child moves back by all the gaps cut before it, and
            // the content end of the node follows by the same sum.
            s[ax] -= cut;
        }
    } else if (n->kind == KVL_NODE_GROUP) {
        for (KVL_BLOCK_NODE* c = Block_Node_First_Child(n); c; c = c->next) shrink(c, dx, dy, cx, cy, fx, fy);
    }
    n->area_x1 += dx, n->area_y1 += dy;
    n->content_x1 += dx, n->content_y1 += dy;
    const int limit[2] = {cx, cy};
    for (int ax = 0; ax < 2; ++ax) {
        content2(n, ax) += s[ax];
        area2(n, ax) = std::max(content2(n, ax), std::min(limit[ax], area2(n, ax) + s[ax]));
    }
}

void fit(KVL_BLOCK_NODE* root) {
    // Taken before lay_out, which may push the ends of the root outwards.
    const int right = root->area_x2, bottom = root->area_y2;
    Space space = lay_out(root, 0, 0, right, bottom);
    // The share of the free space to take back: growth of 30 with 120 free gives 0.25. Growth
    // larger than the free space gives 1, and the rest remains as overrun.
    auto factor = [](int grown, int free_space) {
        if (grown <= 0) return 0.0;
        if (free_space <= 0 || double(grown) / free_space > 1) return 1.0;
        return double(grown) / free_space;
    };
    const int wx = root->area_x2 - right, wy = root->area_y2 - bottom;
    if (wx <= 0 && wy <= 0) return;
    shrink(root, 0, 0, right, bottom, factor(wx, space.x), factor(wy, space.y));
}

// Leaves the links of parent and siblings alone; Free_Block_Tree takes the top node out of them
// first.
void release(KVL_BLOCK_NODE* n) {
    KVL_BLOCK_NODE* c = n->children;
    while (c && c->prev) c = c->prev;
    while (c) {
        // Read before the call, because release clears the node.
        KVL_BLOCK_NODE* next = c->next;
        release(c);
        c = next;
    }
    *n = KVL_BLOCK_NODE{};
    n->pool_next = pool;
    if (pool) pool->pool_prev = n;
    pool = n;
    ++pool_count;
}

} // namespace

// The children pointer may stand on a later sibling after Free_Block_Tree has removed a node, so
// the walk goes back to the front.
KVL_BLOCK_NODE* Block_Node_First_Child(const KVL_BLOCK_NODE* node) {
    if (!node) return nullptr;
    KVL_BLOCK_NODE* c = node->children;
    while (c && c->prev) c = c->prev;
    return c;
}

int Block_Node_Pool_Free_Count() { return pool_count; }

// Can be replaced; it is called only when the pool is empty, and a null result is passed on as a
// failure.
void* (*KVL_BLOCK_NODE_ALLOCATOR)(size_t size) = std::malloc;

KVL_BLOCK_NODE* New_Block_Node(KVL_PLACED_BLOCK* block, int kind) {
    KVL_BLOCK_NODE* n = pool;
    if (n) {
        pool = n->pool_next;
        if (pool) pool->pool_prev = nullptr;
        --pool_count;
    } else {
        n = static_cast<KVL_BLOCK_NODE*>(KVL_BLOCK_NODE_ALLOCATOR(sizeof(KVL_BLOCK_NODE)));
        if (!n) return nullptr;
    }
    *n = KVL_BLOCK_NODE{};
    n->kind = kind;
    // An unbounded area until the caller sets one. The span from -FAR to FAR is 2000000000 and
    // still fits a 32-bit int.
    n->area_x1 = n->area_y1 = -FAR;
    n->area_x2 = n->area_y2 = FAR;
    n->content_x2 = n->content_y2 = -1;
    if (block) {
        n->block = block;
        n->content_x1 = Block_X(block);
        n->content_y1 = Block_Y(block);
        n->content_x2 = n->content_x1 + Block_Width(block) - 1;
        n->content_y2 = n->content_y1 + Block_Height(block) - 1;
    }
    return n;
}

// Unlinks the node from its parent and siblings, then returns it to the pool with everything below
// it. The blocks themselves are not freed.
void Free_Block_Tree(KVL_BLOCK_NODE* node) {
    if (!node) return;
    if (KVL_BLOCK_NODE* p = node->parent) {
        if (p->children == node) p->children = node->next ? node->next : node->prev;
    }
    if (node->prev) node->prev->next = node->next;
    if (node->next) node->next->prev = node->prev;
    release(node);
}

int Split_Block_Tree(KVL_PLACED_BLOCK* first, KVL_PLACED_BLOCK* stop, KVL_BLOCK_NODE* parent,
                     int flags, KVL_PLACED_BLOCK** out_first, KVL_PLACED_BLOCK** out_last) {
    KVL_PLACED_BLOCK *head = nullptr, *tail = nullptr;
    // Appends the handled run from f to l to the output chain; an empty run is ignored.
    auto take = [&](KVL_PLACED_BLOCK* f, KVL_PLACED_BLOCK* l) {
        if (!f || f == stop) return;
        if (tail) tail->next = f;
        else head = f;
        tail = l;
    };
    // Links what is left unhandled behind what was handled.
    auto finish = [&](KVL_PLACED_BLOCK* rest, int result) {
        // On failure too the caller gets one chain with all its blocks, ending at stop.
        if (rest && rest != stop) {
            KVL_PLACED_BLOCK* l = rest;
            while (l->next && l->next != stop) l = l->next;
            take(rest, l);
        }
        if (tail) tail->next = stop;
        if (out_first) *out_first = head ? head : stop;
        if (out_last) *out_last = tail;
        return result;
    };
    if (!parent || (parent->kind != KVL_NODE_ROWS && parent->kind != KVL_NODE_COLUMNS))
        return finish(first, 0);

    const int ax = parent->kind == KVL_NODE_ROWS ? 1 : 0, cross = 1 - ax;
    // The overlap that still allows a cut when the tree is fitted later; without KVL_TREE_FIT
    // blocks must not overlap at all.
    const int gap = !(flags & KVL_TREE_FIT) ? 0 : ax ? Scale_To_Device_X(10) : Scale_To_Device_Y(10);
    const bool root = parent->parent == nullptr;
    int cursor = area1(parent, ax);
    KVL_PLACED_BLOCK* b = first;
    while (b && b != stop) {
        KVL_PLACED_BLOCK* n = b->next;
        const bool last = !n || n == stop;
        // The list is sorted along this axis, so looking at the next block is enough. With a gap
        // of 10, a block ending at 109 and one starting at 100 are still cut apart; a start of 99
        // makes a band.
        if (last || start(n, ax) + gap > end(b, ax)) {
            int a[4];
            a[cross] = area1(parent, cross), a[2 + cross] = area2(parent, cross);
            a[ax] = cursor, a[2 + ax] = last ? area2(parent, ax) : start(n, ax) - 1;
            KVL_BLOCK_NODE* leaf = add_leaf(parent, b, a[0], a[1], a[2], a[3]);
            if (!leaf) return finish(b, 0);
            // Taken from the leaf and not from the next block, as the leaf may have been widened
            // past its share.
            cursor = area2(leaf, ax) + 1;
            take(b, b);
            b = n;
            continue;
        }
        // A band: every block that starts above the bottom reached so far.
        int bottom = INT_MIN;
        KVL_PLACED_BLOCK* c = b;
        while (c && c != stop && (c == b || start(c, ax) <= bottom)) {
            bottom = std::max(bottom, end(c, ax));
            // Blocks attached to a member stretch the band to their own end, so they are not cut
            // off from it.
            if (flags & KVL_TREE_ATTACHED)
                for (KVL_PLACED_BLOCK* d = c->next; d && d != stop; d = d->next)
                    if (d->parent == c) bottom = std::max(bottom, end(d, ax));
            c = c->next;
        }
        KVL_PLACED_BLOCK* after = c;
        const bool to_stop = !after || after == stop;
        // A band that fills a parent below the root has already failed to split along the other
        // axis, so another node would repeat the same blocks without end. The root has not tried
        // the other axis yet and therefore gets a node even for a single band.
        if (parent->children || root || !to_stop) {
            KVL_BLOCK_NODE* node =
                New_Block_Node(nullptr, ax ? KVL_NODE_COLUMNS : KVL_NODE_ROWS);
            if (!node) return finish(b, 0);
            area1(node, cross) = area1(parent, cross), area2(node, cross) = area2(parent, cross);
            area1(node, ax) = cursor, area2(node, ax) = to_stop ? area2(parent, ax) : start(after, ax) - 1;
            append_child(parent, node);
            cursor = area2(node, ax) + 1;
            KVL_PLACED_BLOCK *sorted, *sorted_tail, *f = nullptr, *l = nullptr;
            sort_blocks(b, after, cross, &sorted, &sorted_tail);
            const int ok = Split_Block_Tree(sorted, after, node, flags, &f, &l);
            // Taken even when the inner split failed, so that its blocks stay in the chain.
            take(f, l);
            if (!ok) return finish(after, 0);
            b = after;
            continue;
        }
        // Nothing to cut: the parent keeps its blocks together.
        parent->kind = KVL_NODE_GROUP;
        for (c = b; c && c != stop; c = c->next) {
            // Every leaf of a group gets the whole area of the parent, as there is no cut to
            // divide it.
            if (!add_leaf(parent, c, parent->area_x1, parent->area_y1, parent->area_x2, parent->area_y2))
                return finish(c, 0);
            take(c, c);
        }
        b = stop;
    }
    return finish(nullptr, 1);
}

KVL_BLOCK_NODE* Build_Block_Tree(KVL_PLACED_BLOCK* blocks, int x1, int y1, int x2, int y2, int flags,
                                 int levels, KVL_PLACED_BLOCK** first, KVL_PLACED_BLOCK** last) {
    KVL_PLACED_BLOCK *head = blocks, *tail = nullptr;
    for (KVL_PLACED_BLOCK* b = blocks; b; b = b->next) tail = b;
    // Set early so that the caller still has its list if no root can be allocated.
    if (first) *first = head;
    if (last) *last = tail;
    KVL_BLOCK_NODE* root = New_Block_Node(nullptr, KVL_NODE_ROWS);
    if (!root) return nullptr;
    root->area_x1 = x1, root->area_y1 = y1, root->area_x2 = x2, root->area_y2 = y2;
    sort_blocks(blocks, nullptr, 1, &head, &tail);
    // Attached blocks are respected at every level, since the flags are handed down. On failure
    // the tree goes back to the pool, while the relinked list stays reachable through first and
    // last.
    if (!Split_Block_Tree(head, nullptr, root, flags | KVL_TREE_ATTACHED, first, last)) {
        Free_Block_Tree(root);
        return nullptr;
    }
    // Has to run before the clipping, which uses the moved content boxes, and before the level
    // limit, which overwrites the rows and columns kinds the fit depends on.
    if (flags & KVL_TREE_FIT) fit(root);
    for (KVL_BLOCK_NODE* c = Block_Node_First_Child(root); c; c = c->next)
        clip(c, root->area_x1, root->content_y1, root->area_x2, root->content_y2);
    // -1 stands for the maximum of 2. With 0, or anything below -1, each child of the root that
    // has children becomes a group; below -1 the root does too.
    if (levels == -1 || levels > 2) levels = 2;
    if (levels < -1) root->kind = KVL_NODE_GROUP;
    for (KVL_BLOCK_NODE* c = Block_Node_First_Child(root); c; c = c->next) limit_levels(c, 1, levels, root);
    return root;
}
