// The tree of a tree view: creation, the tree-file reader, adding and
// removing elements with the check propagation, item states, walks,
// searches, sorting, copying states between views and element paths.
//
// Every element keeps its last child and the numbers of its children, of
// its fully checked and of its marked children, so that adding to a long
// child list does not look at the siblings again.
#include "treeview_int.h"

#include "kvltext.h"
#include "qvestdio.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const int32_t kClearRgb[3] = {-1, -1, -1};

} // namespace

const int32_t* const TREEVIEW_CLEAR_RGB = kClearRgb;

// ---- counts and propagation ----------------------------------------------------------

void tv_set_flags(TREEVIEW_ELEMENT* e, int32_t flags) {
    // The parent's two counts move by the difference between old and new flags: a child that
    // becomes full adds 1 to full_children, one that stays full adds 0. Flags changed by direct
    // assignment leave these counts stale until tv_recount rebuilds them. Ancestors' own flags are
    // not touched here; the propagate functions do that.
    int32_t old = e->item->flags;
    e->item->flags = flags;
    if (TREEVIEW_ELEMENT* p = e->parent) {
        p->full_children += int(tv_full(flags)) - int(tv_full(old));
        p->marked_children += int(tv_marked(flags)) - int(tv_marked(old));
    }
}

namespace {

void set_bits(TREEVIEW_ELEMENT* e, int32_t bits) {
    tv_set_flags(e, e->item->flags | bits);
}
void clear_bits(TREEVIEW_ELEMENT* e, int32_t bits) {
    tv_set_flags(e, e->item->flags & ~bits);
}

// Partly checked from p upwards, up to an ancestor that already is.
void mark_partly_up(TREEVIEW_ELEMENT* p) {
    // Stopping early relies on the ancestors of a partly checked element being partly checked too.
    // TV_CHECKED is left as it was, so an element can carry both bits.
    for (; p && !(p->item->flags & TV_PARTLY); p = p->parent)
        set_bits(p, TV_PARTLY);
}

// A checked child came to p: p becomes fully checked when all its children
// are, and so on upwards; otherwise p and its ancestors become partly
// checked.
void propagate_checked(TREEVIEW_ELEMENT* p) {
    while (p) {
        // The child's flags must already be in p's counts. With three children of which two are
        // full, 2 != 3 and p becomes partly checked; when the third becomes full, p is checked and
        // the loop moves up.
        if (p->full_children != p->children) {
            mark_partly_up(p);
            return;
        }
        // If p was full before, its parent has already counted it, so nothing changes further up.
        if (tv_full(p->item->flags)) return;
        // Going through tv_set_flags also updates the count in p's parent, which the next round of
        // the loop compares.
        tv_set_flags(p, (p->item->flags | TV_CHECKED) & ~TV_PARTLY);
        p = p->parent;
    }
}

// An unchecked child came to p: p stays marked as partly checked while some
// child is marked; otherwise its marks go, and so on upwards.
void propagate_unchecked(TREEVIEW_ELEMENT* p) {
    while (p) {
        if (p->marked_children > 0) {
            mark_partly_up(p);
            return;
        }
        // An element without marks adds nothing to its parent's marked_children, so the climb can
        // end here.
        if (!tv_marked(p->item->flags)) return;
        clear_bits(p, TV_STATE_BITS);
        p = p->parent;
    }
}

// Next element in forward order (parent before children) within the tree.
TREEVIEW_ELEMENT* next_forward(TREEVIEW_ELEMENT* e) {
    if (e->first_child) return e->first_child;
    // Climbs until an ancestor has a next sibling. The walk is not confined to the subtree it
    // began in; it ends with null after the last element of the whole tree.
    for (; e; e = e->parent)
        if (e->next_sibling) return e->next_sibling;
    return nullptr;
}

// Backward order: parent before children, children last to first.
struct BackOrder {
    std::vector<TREEVIEW_ELEMENT*> stack;
    explicit BackOrder(TREEVIEW_ELEMENT* root) {
        if (root) stack.push_back(root);
    }
    TREEVIEW_ELEMENT* next() {
        if (stack.empty()) return nullptr;
        TREEVIEW_ELEMENT* e = stack.back();
        stack.pop_back();
        // Pushing first to last makes the last child come off the stack first. A root with
        // children A and B, where B has b1 and b2, gives root, B, b2, b1, A. This is not the exact
        // reverse of next_forward, since parents still come first.
        for (TREEVIEW_ELEMENT* c = e->first_child; c; c = c->next_sibling)
            stack.push_back(c);
        return e;
    }
};

int level_of(const TREEVIEW_ELEMENT* e) {
    int n = 0;
    for (; e; e = e->parent)
        ++n;
    return n;
}

// Links a new element for the item under the parent (or as the root) and
// updates counts and check states; `level` is the new element's level.
TREEVIEW_ELEMENT* link_element(TREEVIEW* view, TREEVIEW_ELEMENT* parent, TREEVIEW_ITEM* item,
                               int level) {
    // The zeroed memory gives the element empty links, counts and saved state. On failure the view
    // is unchanged and the item still belongs to the caller.
    auto* e = static_cast<TREEVIEW_ELEMENT*>(std::calloc(1, sizeof(TREEVIEW_ELEMENT)));
    if (!e) return nullptr;
    e->item = item;
    e->parent = parent;
    if (!parent) {
        view->root = e;
    } else {
        if (parent->last_child)
            parent->last_child->next_sibling = e;
        else
            parent->first_child = e;
        parent->last_child = e;
        // The parent's counts must include the new child before the propagation below reads them.
        ++parent->children;
        parent->full_children += tv_full(item->flags);
        parent->marked_children += tv_marked(item->flags);
        view->largest_child_count = std::max(view->largest_child_count, parent->children);
    }
    ++view->element_count;
    view->depth = std::max(view->depth, level);
    if (parent) {
        // An unchecked child can take marks away: a checked parent without children loses its
        // check when its first child arrives unchecked. When reading a file, the marks of parents
        // therefore follow from the children that come after them.
        if (item->flags & TV_CHECKED)
            propagate_checked(parent);
        else
            propagate_unchecked(parent);
    }
    return e;
}

void free_element(TREEVIEW_ELEMENT* e) {
    // Without TV_OWNED the item and its text belong to the caller and outlive the element. With
    // it, both must come from malloc, as they are released with free.
    if (e->item && (e->item->flags & TV_OWNED)) {
        std::free(e->item->text);
        std::free(e->item);
    }
    std::free(e);
}

// _stricmp as in the C locale: only ASCII letters fold.
int ascii_stricmp(const char* a, const char* b) {
    // Folding to lower case puts characters such as '_' (95) before the letters, 'A' and 'a' both
    // counting as 97. Reading bytes as unsigned sorts those above 127 after ASCII.
    auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : int(c); };
    for (;; ++a, ++b) {
        int ca = fold(static_cast<unsigned char>(*a)), cb = fold(static_cast<unsigned char>(*b));
        if (ca != cb || ca == 0) return ca - cb;
    }
}

// The comparison of the sort running now (qsort takes no data).
TREEVIEW_CMP_FCT g_sort_cmp;
// Handed unchanged to g_sort_cmp; sortTreeViewElements sets both before the sort and puts the
// former values back afterwards.
void* g_sort_data;

int sort_trampoline(const void* a, const void* b) {
    // The array holds element pointers, so qsort passes pointers to those pointers and one level
    // has to be taken off.
    return g_sort_cmp(*static_cast<TREEVIEW_ELEMENT* const*>(a),
                      *static_cast<TREEVIEW_ELEMENT* const*>(b), g_sort_data);
}

// Sorts the child list of e through the buffer (grown when a list is longer
// than the largest child count says); false when out of memory.
bool sort_children(TREEVIEW_ELEMENT* e, std::vector<TREEVIEW_ELEMENT*>& buffer) {
    size_t n = 0;
    for (TREEVIEW_ELEMENT* c = e->first_child; c; c = c->next_sibling) {
        // The buffer is shared by the child lists of one sort and may be longer than this list.
        // Only its first n entries belong to e; the rest are left from earlier lists.
        if (n == buffer.size())
            buffer.push_back(c);
        else
            buffer[n] = c;
        ++n;
    }
    if (n < 2) return true;
    // qsort is not stable, so children that compare equal may end up in a different order than
    // before.
    std::qsort(buffer.data(), n, sizeof(TREEVIEW_ELEMENT*), sort_trampoline);
    e->first_child = buffer[0];
    for (size_t i = 0; i + 1 < n; ++i)
        buffer[i]->next_sibling = buffer[i + 1];
    // The element now at the end may have had a successor before the sort; without this the list
    // could run in a circle.
    buffer[n - 1]->next_sibling = nullptr;
    e->last_child = buffer[n - 1];
    return true;
}

TREEVIEW* alloc_view() {
    auto* v = static_cast<TREEVIEW*>(std::calloc(1, sizeof(TREEVIEW)));
    if (!v) return nullptr;
    v->state = TV_VALID;
    for (int32_t& m : v->members)
        m = -1;
    return v;
}

void free_tree(TREEVIEW* view) {
    tv_free_subtree(view->root);
    view->root = nullptr;
}

// Reads one tree into the empty view; false on failure (the caller frees).
bool read_tree(TREEVIEW* view, FILE* stream) {
    // An element whose children are still being read, with the number of child records yet to
    // come.
    struct Open {
        TREEVIEW_ELEMENT* element;
        int remaining;
    };
    // Depth is unlimited: the open elements are kept here, not on the call
    // stack.
    std::vector<Open> open;
    // Reads one record: the label, then flags, id, value and the number of children. The label is
    // freed on each failure path until an item takes it over; once linked, the element is released
    // with the view's tree.
    auto read_one = [&](TREEVIEW_ELEMENT* parent, int* children) -> TREEVIEW_ELEMENT* {
        char* label = MT_Next_String(stream);
        if (!label) return nullptr;
        int flags = 0, id = 0, value = 0;
        // %i also takes hexadecimal flags with 0x and octal ones with a leading 0. A record with
        // fewer than four numbers ends the reading as a failure.
        if (QVE_STDIO_FCT->fscanf(stream, " %i%d%d%d", &flags, &id, &value, children) < 4) {
            std::free(label);
            return nullptr;
        }
        MT_Next_Inputline(stream);
        // A leaf cannot have children, so a file that gives it some is rejected, just as
        // addTreeViewItem refuses them.
        if (parent && (parent->item->flags & TV_LEAF)) {
            std::free(label);
            return nullptr;
        }
        auto* item = static_cast<TREEVIEW_ITEM*>(std::malloc(sizeof(TREEVIEW_ITEM)));
        if (!item) {
            std::free(label);
            return nullptr;
        }
        *item = TREEVIEW_ITEM{label, flags | TV_OWNED, id, value};
        // The stack holds the parent and its ancestors at this point, so its size plus one is the
        // new level: 1 for the root, 2 for its children.
        TREEVIEW_ELEMENT* e = link_element(view, parent, item, int(open.size()) + 1);
        if (!e) {
            std::free(label);
            std::free(item);
        }
        return e;
    };
    int children = 0;
    TREEVIEW_ELEMENT* root = read_one(nullptr, &children);
    if (!root) return false;
    open.push_back({root, children});
    while (!open.empty()) {
        Open& top = open.back();
        // A child count of zero or below ends the element at once. With root (2), A (1), A1 (0), B
        // (0) the stack grows to root, A, A1, drops back to root, then takes B.
        if (top.remaining <= 0) {
            open.pop_back();
            continue;
        }
        // Count down before reading on: the push below may move the vector's storage, after which
        // top must not be used.
        --top.remaining;
        TREEVIEW_ELEMENT* e = read_one(top.element, &children);
        if (!e) return false;
        open.push_back({e, children});
    }
    return true;
}

} // namespace

// Parents before their children, the children last to first: an element's
// child list, turned round, is put in front of the elements still to come
// (through their sibling links), so that no list of them is kept, which for
// a long child list grew as long as the list.
void tv_free_subtree(TREEVIEW_ELEMENT* e) {
    TREEVIEW_ELEMENT* x = e;
    while (x) {
        // The siblings of e lie outside the subtree and must survive, so its own link is not
        // followed. Below e the sibling links serve as the list of elements still to free.
        TREEVIEW_ELEMENT* next = x == e ? nullptr : x->next_sibling;
        // For children a and b, a is linked to what was pending and b to a, so b and its
        // descendants are freed before a.
        for (TREEVIEW_ELEMENT* c = x->first_child; c;) {
            TREEVIEW_ELEMENT* after = c->next_sibling;
            c->next_sibling = next;
            next = c;
            c = after;
        }
        free_element(x);
        x = next;
    }
}

bool tv_walk(TREEVIEW_ELEMENT* start, int depth,
             const std::function<bool(TREEVIEW_ELEMENT*, int)>& fn) {
    // Levels count from start, which is level 0. A depth of 0 visits start alone, a negative one
    // the whole subtree. A null start visits nothing and gives true.
    TREEVIEW_ELEMENT* e = start;
    int level = 0;
    while (e) {
        // The links of e are read after the call, so fn may reorder the children of e, as sorting
        // does, but must not free e.
        if (!fn(e, level)) return false;
        if (e->first_child && (depth < 0 || level < depth)) {
            e = e->first_child;
            ++level;
            continue;
        }
        // The climb stops at start, so its siblings are never visited.
        while (e != start && !e->next_sibling) {
            e = e->parent;
            --level;
        }
        if (e == start) break;
        e = e->next_sibling;
    }
    return true;
}

bool tv_recount(TREEVIEW* view) {
    int depth = 0, count = 0, largest = 0;
    // Forward order with levels; taken backwards, children come before
    // their parents.
    std::vector<TREEVIEW_ELEMENT*> order;
    tv_walk(view->root, -1, [&](TREEVIEW_ELEMENT* e, int level) {
        order.push_back(e);
        depth = std::max(depth, level + 1);
        return true;
    });
    count = int(order.size());
    // Children are finished before their parent looks at their flags. Flags are assigned directly
    // because the parent's counts are rebuilt from scratch anyway.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        TREEVIEW_ELEMENT* e = *it;
        int32_t flags = e->item->flags & ~TV_PARTLY;
        int n = 0, s = 0, full = 0, marked = 0;
        TREEVIEW_ELEMENT* last = nullptr;
        for (TREEVIEW_ELEMENT* c = e->first_child; c; c = c->next_sibling) {
            ++n;
            s += (c->item->flags & TV_CHECKED) != 0;
            full += tv_full(c->item->flags);
            marked += tv_marked(c->item->flags);
            last = c;
        }
        // An element without children keeps its own TV_CHECKED and merely loses TV_PARTLY. With
        // children they decide: of three, none checked clears the parent, three check it, and one
        // or two make it partly checked.
        if (n > 0) {
            largest = std::max(largest, n);
            if (s == 0)
                flags &= ~TV_CHECKED;
            else if (s == n)
                flags |= TV_CHECKED;
            else
                flags |= TV_PARTLY;
        }
        e->item->flags = flags;
        e->children = n;
        e->full_children = full;
        e->marked_children = marked;
        e->last_child = last;
    }
    // Only the three totals are compared; corrected check marks alone do not count as a change.
    bool changed = depth != view->depth || count != view->element_count ||
                   largest != view->largest_child_count;
    view->depth = depth;
    view->element_count = count;
    view->largest_child_count = largest;
    return changed;
}

void tv_toggle_check(TREEVIEW_ELEMENT* e) {
    if (e->item->flags & TV_CHECKED) {
        // The walk covers e and all its descendants, and clearing e also updates its parent's
        // counts, which the propagation afterwards needs.
        tv_walk(e, -1, [](TREEVIEW_ELEMENT* x, int) {
            clear_bits(x, TV_STATE_BITS);
            return true;
        });
        propagate_unchecked(e->parent);
    } else {
        // An element that is partly checked but lacks TV_CHECKED comes here too, so toggling it
        // checks the whole subtree.
        tv_walk(e, -1, [](TREEVIEW_ELEMENT* x, int) {
            tv_set_flags(x, (x->item->flags | TV_CHECKED) & ~TV_PARTLY);
            return true;
        });
        propagate_checked(e->parent);
    }
}

// ---- creation --------------------------------------------------------------------------

TREEVIEW* newTreeView() {
    return alloc_view();
}

TREEVIEW* readTreeViewFromFILE(FILE* stream) {
    // All or nothing: on a failed read the partly built tree is released and null returned. The
    // stream stays open for the caller.
    if (!stream) return nullptr;
    TREEVIEW* v = alloc_view();
    if (!v) return nullptr;
    if (!read_tree(v, stream)) {
        free_tree(v);
        std::free(v);
        return nullptr;
    }
    return v;
}

int deleteTreeView(TREEVIEW* view) {
    if (!tv_valid(view)) return 0;
    // The mark goes before the memory is released, so the view no longer counts as valid while it
    // is taken apart.
    view->state = 0;
    free_tree(view);
    std::free(view->table);
    std::free(view);
    return 1;
}

int printTreeView(TREEVIEW*, FILE*) {
    return 0;
}

// ---- elements --------------------------------------------------------------------------

TREEVIEW_ITEM* Create_Tree_Entry(const char* text, int32_t flags, int32_t picture, int32_t user_data) {
    if (!text) return nullptr;
    // Both allocations are tested together; free accepts null, so whichever one succeeded is
    // released.
    auto* item = static_cast<TREEVIEW_ITEM*>(std::malloc(sizeof(TREEVIEW_ITEM)));
    char* copy = static_cast<char*>(std::malloc(std::strlen(text) + 1));
    if (!item || !copy) {
        std::free(item);
        std::free(copy);
        return nullptr;
    }
    // The text is copied, so the caller keeps its own. The user data goes into the field the
    // reader fills as id, the picture into the one for value. TV_OWNED makes free_element release
    // item and copy.
    std::strcpy(copy, text);
    *item = TREEVIEW_ITEM{copy, flags | TV_OWNED, user_data, picture};
    return item;
}

TREEVIEW_ELEMENT* addTreeViewItem(TREEVIEW* view, TREEVIEW_ELEMENT* parent, TREEVIEW_ITEM* item) {
    // On each null return the item has not been taken over and stays with the caller.
    if (!view || !item || !item->text) return nullptr;
    if (parent && (parent->item->flags & TV_LEAF)) return nullptr;
    // A second root would be linked nowhere: further top elements go under
    // the root.
    if (!parent && view->root) return nullptr;
    return link_element(view, parent, item, parent ? level_of(parent) + 1 : 1);
}

int removeTreeViewElement(TREEVIEW* view, TREEVIEW_ELEMENT* element) {
    if (!view || !element) return 0;
    if (TREEVIEW_ELEMENT* p = element->parent) {
        TREEVIEW_ELEMENT* prev = nullptr;
        // Siblings are linked forwards only, so the predecessor has to be searched from the first
        // child.
        for (TREEVIEW_ELEMENT* c = p->first_child; c && c != element; c = c->next_sibling)
            prev = c;
        if (prev)
            prev->next_sibling = element->next_sibling;
        else
            p->first_child = element->next_sibling;
        if (p->last_child == element) p->last_child = prev;
        --p->children;
        // These subtractions read the element's flags and must come before the subtree is freed.
        // The view's totals and the ancestors' check marks are left alone; updateTreeViewState
        // recomputes them.
        p->full_children -= tv_full(element->item->flags);
        p->marked_children -= tv_marked(element->item->flags);
    } else if (view->root == element) {
        view->root = nullptr;
    }
    tv_free_subtree(element);
    return 0;
}

int updateTreeViewState(TREEVIEW* view) {
    if (!view) return 0;
    // The result is 1 when depth, element count or largest child count differed from the stored
    // values.
    return tv_recount(view) ? 1 : 0;
}

int noOfTreeViewElementChildren(const TREEVIEW_ELEMENT* element) {
    if (!element) return 0;
    int n = 0;
    for (const TREEVIEW_ELEMENT* c = element->first_child; c; c = c->next_sibling)
        ++n;
    return n;
}

int levelOfTreeViewElement(const TREEVIEW_ELEMENT* element) {
    return level_of(element);
}

TREEVIEW_ELEMENT* getTreeViewElementAtPosition(const TREEVIEW* view, int position) {
    // Positions start at 1: position 1 is table[0], and visible_count is the last one allowed.
    if (!view || !view->table || position < 1 || position > view->visible_count) return nullptr;
    return view->table[position - 1];
}

char* getTreeViewElementPath(const TREEVIEW_ELEMENT* element, char* buffer, int size,
                             const char* separator) {
    if (!buffer || size <= 0) return nullptr;
    if (!element) {
        buffer[0] = '\0';
        return buffer;
    }
    const char* sep = separator ? separator : "\\";
    int sep_len = int(std::strlen(sep));
    // The path is built from the end of the buffer towards the front, because the walk goes from
    // the element up to the root.
    int pos = size - 1; // text lies at pos .. size - 2
    buffer[pos] = '\0';
    // Puts a piece in front; false when it does not fit into the room left.
    auto put = [&](const char* text, int len) {
        if (len > pos) return false;
        pos -= len;
        std::memcpy(buffer + pos, text, size_t(len));
        return true;
    };
    for (const TREEVIEW_ELEMENT* e = element; e; e = e->parent) {
        const char* label = e->item->text ? e->item->text : "";
        // A separator precedes each label but the element's own, which is written first and ends
        // the path.
        bool fits = (e == element || put(sep, sep_len)) && put(label, int(std::strlen(label)));
        if (!fits) {
            // What does not fit is replaced by dots in the room left. With size 6, "ab" under
            // "root" takes places 3 and 4, the separator place 2, and "root" no longer fits into
            // two characters, giving "..\ab".
            std::memset(buffer, '.', size_t(pos));
            return buffer;
        }
    }
    // Moves the text to the start together with its final zero. Source and target can overlap,
    // hence memmove.
    std::memmove(buffer, buffer + pos, size_t(size - pos));
    return buffer;
}

// ---- item states -----------------------------------------------------------------------

namespace {

// ORs (set) or clears the bits on the element and its descendants down to
// depth levels below it.
int change_item_state(TREEVIEW* view, int depth, TREEVIEW_ELEMENT* element, int bits, bool set) {
    if (!view) return 0;
    // Without an element the whole tree is meant. The counts of parents follow through
    // tv_set_flags, but check marks are not passed on to ancestors.
    tv_walk(element ? element : view->root, depth < 0 ? -1 : depth, [&](TREEVIEW_ELEMENT* e, int) {
        if (set)
            set_bits(e, bits);
        else
            clear_bits(e, bits);
        return true;
    });
    return 1;
}

} // namespace

int setTreeViewItemState(TREEVIEW* view, int depth, TREEVIEW_ELEMENT* element, int bits) {
    return change_item_state(view, depth, element, bits, true);
}

int clearTreeViewItemState(TREEVIEW* view, int depth, TREEVIEW_ELEMENT* element, int bits) {
    return change_item_state(view, depth, element, bits, false);
}

void saveTreeViewElementState(TREEVIEW* view, int mask) {
    if (!view) return;
    tv_walk(view->root, -1, [&](TREEVIEW_ELEMENT* e, int) {
        // The saved bits lie in the element, so a second save replaces the first.
        e->saved_state = e->item->flags & mask;
        return true;
    });
}

void restoreTreeViewElementState(TREEVIEW* view, int mask) {
    if (!view) return;
    tv_walk(view->root, -1, [&](TREEVIEW_ELEMENT* e, int) {
        // Bits outside the mask keep their present value. Bits in this mask that were not in the
        // mask of the save were stored as 0 and are cleared, as are those of elements added since.
        tv_set_flags(e, (e->saved_state & mask) | (e->item->flags & ~mask));
        return true;
    });
}

int copyTreeViewState(TREEVIEW* view, int depth, TREEVIEW_ELEMENT* element, TREEVIEW* other,
                      int other_depth, TREEVIEW_ELEMENT* other_element, TREEVIEW_PAIR_FCT test,
                      void* data) {
    if (!view) return 0;
    if (view == other) return 1;
    if (other) {
        TREEVIEW_PAIR_FCT T = test ? test : Default_TreeView_CopyState_Test_Fct;
        TREEVIEW_ELEMENT* O = other_element ? other_element : other->root;
        TREEVIEW_ELEMENT* E = element ? element : view->root;
        if (O && E) {
            // Finds the element of the other view whose state d takes over: O itself first, at
            // whatever depth d lies, then the first match below O in forward order. The test gets
            // the other view's element first.
            auto partner = [&](TREEVIEW_ELEMENT* d) -> TREEVIEW_ELEMENT* {
                if (T(O, d, data)) return O;
                TREEVIEW_ELEMENT* found = nullptr;
                tv_walk(O, other_depth < 0 ? -1 : other_depth, [&](TREEVIEW_ELEMENT* o, int lv) {
                    if (lv > 0 && T(o, d, data)) found = o;
                    return found == nullptr;
                });
                return found;
            };
            tv_walk(E, depth < 0 ? -1 : depth, [&](TREEVIEW_ELEMENT* d, int) {
                // Elements without a partner keep their state. The flags are written directly,
                // without the counts, which the recount below puts right.
                if (TREEVIEW_ELEMENT* p = partner(d))
                    d->item->flags = (d->item->flags & ~(TV_CHECKED | TV_OPEN)) |
                                     (p->item->flags & (TV_CHECKED | TV_OPEN));
                return true;
            });
        }
    }
    // Also settles the check marks: a parent's copied mark gives way to what its children say.
    tv_recount(view);
    return 1;
}

// ---- walking and searching -------------------------------------------------------------

int applyToTreeViewElements(TREEVIEW* view, int depth, TREEVIEW_ELEMENT* element,
                            TREEVIEW_APPLY_FCT fct, void* data) {
    if (!view || !fct) return 0;
    TREEVIEW_ELEMENT* start = element ? element : view->root;
    if (!start) return 1;
    // The callback goes on by returning non-zero. The result is 1 after a complete walk and 0 when
    // the callback stopped it.
    return tv_walk(start, depth < 0 ? -1 : depth,
                   [&](TREEVIEW_ELEMENT* e, int level) { return fct(e, data, level) != 0; })
               ? 1
               : 0;
}

TREEVIEW_ELEMENT* searchTreeViewElement(TREEVIEW* view, TREEVIEW_ELEMENT* start,
                                        TREEVIEW_TEST_FCT test, void* data) {
    if (!view || !test || !view->root) return nullptr;
    // With the order r, a, b, c and start b, this loop tests c, and the next one r, a and b.
    // Repeating the call with the last hit as start thus steps through all matches in turn.
    if (start)
        for (TREEVIEW_ELEMENT* e = next_forward(start); e; e = next_forward(e))
            if (test(e, data)) return e;
    // Around from the root; the start element comes last.
    for (TREEVIEW_ELEMENT* e = view->root; e; e = next_forward(e)) {
        if (test(e, data)) return e;
        if (e == start) break;
    }
    return nullptr;
}

TREEVIEW_ELEMENT* searchBackTreeViewElement(TREEVIEW* view, TREEVIEW_ELEMENT* start,
                                            TREEVIEW_TEST_FCT test, void* data) {
    if (!view || !test || !view->root) return nullptr;
    if (start) {
        BackOrder order(view->root);
        // Set only after start has gone by, so this pass tests the elements behind it and leaves
        // start itself to the second pass.
        bool after = false;
        while (TREEVIEW_ELEMENT* e = order.next()) {
            if (after && test(e, data)) return e;
            if (e == start) after = true;
        }
    }
    BackOrder order(view->root);
    while (TREEVIEW_ELEMENT* e = order.next()) {
        if (test(e, data)) return e;
        if (e == start) break;
    }
    return nullptr;
}

TREEVIEW_ELEMENT* searchTreeViewItemID(TREEVIEW* view, TREEVIEW_ELEMENT* start, int id) {
    // The lambda captures nothing, so that it converts to a plain function pointer; the id travels
    // through the data pointer.
    return searchTreeViewElement(
        view, start,
        [](TREEVIEW_ELEMENT* e, void* d) { return int(e->item->id == *static_cast<int*>(d)); },
        &id);
}

// ---- sorting ---------------------------------------------------------------------------

int Default_TreeView_Cmp_Fct(TREEVIEW_ELEMENT* a, TREEVIEW_ELEMENT* b, void*) {
    // Elements that are not leaves come first, whatever their labels: a non-leaf "Zoo" stands
    // before a leaf "abc".
    int la = (a->item->flags & TV_LEAF) != 0, lb = (b->item->flags & TV_LEAF) != 0;
    if (la != lb) return la - lb;
    return ascii_stricmp(a->item->text ? a->item->text : "", b->item->text ? b->item->text : "");
}

int Default_TreeView_CopyState_Test_Fct(TREEVIEW_ELEMENT* a, TREEVIEW_ELEMENT* b, void*) {
    // A leaf never matches a non-leaf, even with the same label. Unlike in the sort, case counts
    // here.
    if (((a->item->flags ^ b->item->flags) & TV_LEAF) != 0) return 0;
    return std::strcmp(a->item->text ? a->item->text : "", b->item->text ? b->item->text : "") == 0;
}

int sortTreeViewElements(TREEVIEW* view, int depth, TREEVIEW_ELEMENT* element, TREEVIEW_CMP_FCT cmp,
                         void* data) {
    if (!view) return 0;
    TREEVIEW_ELEMENT* start = element ? element : view->root;
    if (!start) return 1;
    std::vector<TREEVIEW_ELEMENT*> buffer;
    try {
        // Sized once for the longest child list, so that sorting the lists one by one normally
        // needs no further memory.
        buffer.resize(size_t(std::max(view->largest_child_count, 1)));
    } catch (...) {
        return 0;
    }
    // Kept so that a comparison function which itself sorts a tree does not disturb the sort
    // around it.
    TREEVIEW_CMP_FCT saved_cmp = g_sort_cmp;
    void* saved_data = g_sort_data;
    g_sort_cmp = cmp ? cmp : Default_TreeView_Cmp_Fct;
    g_sort_data = data;
    bool ok = true;
    tv_walk(start, depth < 0 ? -1 : depth, [&](TREEVIEW_ELEMENT* e, int) {
        // Each visited element has its children sorted before the walk goes down to them. Depth 0
        // therefore sorts the direct children of start.
        ok = sort_children(e, buffer);
        return ok;
    });
    g_sort_cmp = saved_cmp;
    g_sort_data = saved_data;
    if (!ok) return 0;
    if (tv_shown(view)) redrawTreeView(view);
    return 1;
}

// ---- refreshing ------------------------------------------------------------------------

int refreshTreeView(TREEVIEW* view, FILE* stream) {
    if (!tv_valid(view) || !stream) return 0;
    // The new tree is read completely before the old one is touched, so a failed read leaves the
    // view as it was.
    TREEVIEW* fresh = readTreeViewFromFILE(stream);
    if (!fresh) return 0;
    free_tree(view);
    view->root = fresh->root;
    view->depth = fresh->depth;
    view->element_count = fresh->element_count;
    view->largest_child_count = fresh->largest_child_count;
    // The table may still point to freed elements; with a count of 0, getTreeViewElementAtPosition
    // hands none of them out. The selection is dropped for the same reason.
    view->visible_count = 0;
    view->selected_item = nullptr;
    view->selected_element = nullptr;
    view->selected_position = 0;
    // The tree now belongs to view; without this, deleting fresh would free it as well.
    fresh->root = nullptr;
    deleteTreeView(fresh);
    if (tv_shown(view)) {
        // A new tree starts where the area asks.
        view->geo.first_line = view->area.first_line;
        view->geo.first_column = view->area.first_column;
        redrawTreeView(view);
    }
    return 1;
}
