// B-tree index files: search and the walks of the cursor (descent, steps,
// the scan's steps on the images the cursor keeps) and the operations that
// read the tree.
#include "treeio_core.h"

#include <cstdint>
#include <cstring>

using namespace tio;

// ---------------------------------------------------------------- keys

namespace tio {

// Keys of the other types (see compare).
[[gnu::noinline]] int compare_by_function(const Slot& s, const uint8_t* a, const uint8_t* b)
{
    int r = s.cmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b), static_cast<size_t>(s.userlen));
    if (r != 0 || !s.dup) return r;
    int32_t sa = get32(a + s.userlen), sb = get32(b + s.userlen);
    return (sa > sb) - (sa < sb);
}

bool same_user_key(const Slot& s, const uint8_t* a, const uint8_t* b)
{
    return s.cmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b), static_cast<size_t>(s.userlen)) == 0;
}

// The operation key: the user key in a buffer of the stored length, serial 0.
void op_key(const Slot& s, const void* key, uint8_t* out)
{
    std::memset(out, 0, kMaxKeyLen);
    std::memcpy(out, key, static_cast<size_t>(s.userlen));
}

} // namespace tio

// ---------------------------------------------------------------- descent

namespace {

// A damaged file can hold child offsets that lead back up the path or into
// another subtree, and keys out of order. A walk must end all the same, so
// it refuses such nodes (code 9, as for any node it cannot read): no node
// twice on one path, no key that is not beyond the one before (keys with
// duplicates differ in their serials), and a bounded number of moves
// between nodes per walk in one direction. A sound walk enters and leaves
// every node at most once, far below that bound.

// The cursor is placed anew: a walk starts from here.
void place_cursor(Cursor& c)
{
    c.exact_at = 0;
    c.kept_at = 0;
    c.depth = 1;
    c.run = 0;
    c.moves = 0;
}

[[gnu::always_inline]] inline bool count_move(Slot& s)
{
    if (++s.cur.moves <= int64_t(s.slots) * kMaxDepth) return true;
    set_error(TIO_ERR_READ);
    return false;
}

// Goes down from the end of the path to the node at `down` by way `way`.
[[gnu::always_inline]] inline bool enter(Slot& s, int32_t down, int way)
{
    Cursor& c = s.cur;
    if (c.depth >= kMaxDepth) {
        set_error(TIO_ERR_READ); // deeper than any sound file
        return false;
    }
    for (int d = 0; d < c.depth; ++d)
        if (c.path[d] == down) {
            set_error(TIO_ERR_READ);
            return false;
        }
    if (!count_move(s)) return false;
    c.way[c.depth - 1] = static_cast<int16_t>(way);
    c.ent[c.depth] = down == c.ahead ? c.ahead_entry : -1;
    c.path[c.depth++] = down;
    return true;
}

// The cursor on key k of n, which is known to lie beyond the current key.
// Data values are never negative: one that is would read as a failure or
// the end, so it counts as damage (the cursor stays on its key all the same,
// so that the next step goes beyond it).
[[gnu::always_inline]] inline int settle(Slot& s, const View& n, int k)
{
    Cursor& c = s.cur;
    c.index = static_cast<int16_t>(k);
    copy_bytes(c.key, n.key(k), static_cast<size_t>(s.keylen));
    c.exact_at = node_changes + 1;
    c.img = n.img;
    c.kept_at = image_events;
    int32_t v = n.value(k);
    if (v < 0) {
        set_error(TIO_ERR_READ);
        return -1;
    }
    return v;
}

// The cursor on key k of n when it lies beyond the current key in the
// walk's direction; damage otherwise.
[[gnu::always_inline]] inline int land(Slot& s, const View& n, int k, bool forward)
{
    int r = compare(s, n.key(k), s.cur.key);
    if (forward ? r <= 0 : r >= 0) {
        set_error(TIO_ERR_READ);
        return -1;
    }
    return settle(s, n, k);
}

} // namespace

namespace tio {

// Search descent from the root; leaves the cursor on the key or where it
// would stand. With `nodes`, the in-memory nodes of the path and the
// positions are kept (insertion).
template <class N>
Lookup descend_with(Slot& s, uint8_t* key, Seek& sk, N* nodes, int* positions)
{
    Lookup r;
    Cursor& c = s.cur;
    place_cursor(c);
    c.path[0] = s.root;
    c.index = 0;
    std::memset(c.key, 0, sizeof c.key);
    if (s.root == 0) {
        std::memcpy(c.key, key, static_cast<size_t>(s.keylen));
        c.depth = 0;
        return r;
    }
    N local;
    // The entry of the node just left and the way taken from it.
    int32_t parent = -1;
    int way = 0;
    for (;;) {
        N& n = nodes ? nodes[c.depth - 1] : local;
        int32_t& at = c.ent[c.depth - 1];
        if (parent >= 0 && at < 0) at = kids_of(parent)[way + 1];
        if (!load(n, c.path[c.depth - 1], &at)) {
            r.status = -1;
            return r;
        }
        if (parent >= 0 && kids_of(parent)[way + 1] != at) kids_of(parent)[way + 1] = at;
        int pos;
        bool found = node_search(s, n, key, sk, pos);
        if (positions) positions[c.depth - 1] = pos;
        if (found) {
            c.index = static_cast<int16_t>(pos);
            std::memcpy(c.key, key, static_cast<size_t>(s.keylen));
            r.found = true;
            r.value = n.value(pos);
            return r;
        }
        int32_t down = way_down(n, pos);
        c.index = static_cast<int16_t>(pos < 0 ? 0 : pos);
        if (down == 0) {
            std::memcpy(c.key, key, static_cast<size_t>(s.keylen));
            return r;
        }
        if (!enter(s, down, pos)) {
            r.status = -1;
            return r;
        }
        parent = at;
        way = pos;
    }
}

Lookup descend(Slot& s, uint8_t* key, Seek& sk)
{
    return descend_with<View>(s, key, sk, nullptr, nullptr);
}

// Both walks that descend read nodes in place.
template Lookup descend_with<View>(Slot& s, uint8_t* key, Seek& sk, View* nodes, int* positions);

} // namespace tio

// ---------------------------------------------------------------- cursor steps

namespace {

// Follows leftmost (or last) children from the node at the end of the path
// down to a leaf; `n` ends as that leaf.
bool down_to_leaf(Slot& s, View& n, bool leftmost)
{
    Cursor& c = s.cur;
    for (;;) {
        if (!load(n, c.path[c.depth - 1], &c.ent[c.depth - 1])) return false;
        int way = leftmost ? -1 : n.count - 1;
        int32_t down = n.down(way);
        if (down == 0) return true;
        if (!enter(s, down, way)) return false;
    }
}

// Rebuilds the cursor on the first or last key; its data value, -1 on error.
int to_end(Slot& s, bool first)
{
    Cursor& c = s.cur;
    place_cursor(c);
    c.path[0] = s.root;
    View n;
    if (!down_to_leaf(s, n, first)) {
        c.depth = 0;
        return -1;
    }
    return settle(s, n, first ? 0 : n.count - 1);
}

// An unset cursor starts on the root's key 0.
bool set_cursor_if_unset(Slot& s)
{
    Cursor& c = s.cur;
    if (c.depth != 0) return true;
    place_cursor(c);
    c.path[0] = s.root;
    c.index = 0;
    View n;
    if (!load(n, s.root, &c.ent[0])) {
        c.depth = 0;
        return false;
    }
    std::memcpy(c.key, n.key(0), static_cast<size_t>(s.keylen));
    return true;
}

// When a step enters a leaf, the memory of the leaves after it (the
// siblings beside the way from the parent) is asked for ahead, so that it
// has arrived when a step needs it: the entry and image of the next one
// (whose hash place was asked for one leaf earlier), which the cursor
// keeps for the step that enters it, and the hash place of the one after.
// Only nodes the cache holds already; nothing changes in the cache.
//
// This one is for the leaf entered below way w of the node whose image `img` is (in
// the cache, unchanged since the walk came down from it).
void look_ahead_below(Slot& s, const uint8_t* img, int w, bool forward)
{
    Cursor& c = s.cur;
    const int count = img_count(img);
    auto child = [&](int way) { return way < -1 || way >= count ? 0 : way < 0 ? img_child0(img) : img_child(img, way); };
    int32_t next = child(forward ? w + 1 : w - 1);
    if (next == 0) return;
    int32_t after = child(forward ? w + 2 : w - 2);
    if (after != 0 && table_filled) __builtin_prefetch(&table[home_of(cur_slot, after)]);
    int e = probe_entry(cur_slot, next);
    c.ahead = next;
    c.ahead_entry = e;
    if (e < 0) return;
    __builtin_prefetch(&entry(e));
    const uint8_t* image = image_of(e);
    // Only the lines that hold the node: asking for more would keep the
    // memory busy with bytes a scan never reads.
    const int lines = lines_of(e);
    const uint8_t* end = image + (lines ? lines * 64 : slots[cur_slot].node_size);
    for (const uint8_t* line = image; line < end; line += 64) __builtin_prefetch(line);
}

// The same for the leaf the cursor stands in, below the node before it on
// the path.
void look_ahead(Slot& s, const View& n, bool forward)
{
    Cursor& c = s.cur;
    if (c.index != (forward ? 0 : n.count - 1) || c.depth < 2) return;
    int d = c.depth - 2;
    int w = c.way[d];
    int32_t pe = c.ent[d];
    if (w == kWayUnknown || !still_there(pe, c.path[d])) return;
    look_ahead_below(s, image_of(pe), w, forward);
}

// Climbing from the node below way w of n: the key beside that way when
// the keys there say that it follows the cursor's key, else -1.
[[gnu::always_inline]] inline int beside_way(const Slot& s, const View& n, int w, bool forward)
{
    const uint8_t* key = s.cur.key;
    int k = forward ? w + 1 : w;
    if (w == kWayUnknown || k < 0 || k >= n.count) return -1;
    bool follows = forward ? compare(s, n.key(k), key) > 0 && (k == 0 || compare(s, n.key(k - 1), key) <= 0)
                           : compare(s, n.key(k), key) < 0 && (k == n.count - 1 || compare(s, n.key(k + 1), key) >= 0);
    return follows ? k : -1;
}

} // namespace

namespace tio {

int step(Slot& s, bool forward)
{
    Cursor& c = s.cur;
    if (s.keys == 0 || s.root == 0) {
        set_error(TIO_ERR_NO_KEY);
        return -2;
    }
    if (!set_cursor_if_unset(s)) return -1;
    if (c.depth < 1 || c.depth > kMaxDepth) {
        set_error(TIO_ERR_READ);
        return -1;
    }
    if (c.run != (forward ? 1 : -1)) {
        c.run = forward ? 1 : -1;
        c.moves = 0;
    }
    View n;
    if (!load(n, c.path[c.depth - 1], &c.ent[c.depth - 1])) return -1;
    int i;
    int32_t down;
    // The place of the current key: where the cursor's index says when the
    // key still stands there (keys ascend, so the scan would stop there too).
    // No node changed since the last step put it there: it does.
    bool at_index = c.index >= 0 && c.index < n.count &&
                    (c.exact_at == node_changes + 1 || compare(s, n.key(c.index), c.key) == 0);
    c.exact_at = 0;
    c.kept_at = 0;
    if (forward) {
        if (at_index) {
            i = c.index;
        } else {
            for (i = n.count - 1; i >= 0 && compare(s, n.key(i), c.key) > 0; --i) {
            }
        }
        down = way_down(n, i);
    } else {
        if (at_index) {
            i = c.index;
        } else {
            for (i = 0; i < n.count && compare(s, n.key(i), c.key) < 0; ++i) {
            }
        }
        down = way_down(n, i - 1);
    }
    if (down != 0) {
        if (!enter(s, down, forward ? i : i - 1)) return -1;
        if (!down_to_leaf(s, n, forward)) return -1;
        int v = land(s, n, forward ? 0 : n.count - 1, forward);
        if (v >= 0) look_ahead(s, n, forward);
        return v;
    }
    if (forward ? i < n.count - 1 : i > 0) {
        int v = land(s, n, forward ? i + 1 : i - 1, forward);
        if (v >= 0) look_ahead(s, n, forward);
        return v;
    }
    // Up the path until a node holds a key beyond the current one.
    while (--c.depth > 0) {
        if (!count_move(s)) return -1;
        if (!load(n, c.path[c.depth - 1], &c.ent[c.depth - 1])) return -1;
        // Beside the way we came down, when the keys there still say so.
        if (int k = beside_way(s, n, c.way[c.depth - 1], forward); k >= 0) return settle(s, n, k);
        if (forward) {
            for (int k = 0; k < n.count; ++k)
                if (compare(s, n.key(k), c.key) > 0) return settle(s, n, k);
        } else {
            for (int k = n.count - 1; k >= 0; --k)
                if (compare(s, n.key(k), c.key) < 0) return settle(s, n, k);
        }
    }
    // No neighbour: the cursor stays on the last (first) key.
    if (to_end(s, !forward) < 0) return -1;
    set_error(TIO_ERR_NO_KEY);
    return -2;
}

} // namespace tio

// ================================================================ tree

int tioSearch(int handle, const void* key)
{
    Operation op("tioSearch");
    if (!check_handle(handle)) return -1;
    Slot& s = slots[handle];
    if (s.keys == 0) {
        set_error(TIO_ERR_NO_KEY);
        return -2;
    }
    uint8_t k[kMaxKeyLen];
    op_key(s, key, k);
    Seek sk;
    Lookup r = descend(s, k, sk);
    if (r.status < 0) return -1;
    if (r.found) return r.value;
    if (!s.dup) return -2;
    // The copy with serial 0 is gone: the next copy of the user key counts.
    int v = step(s, true);
    if (v == -1) return -1;
    if (v >= 0 && same_user_key(s, s.cur.key, k)) return v;
    return -2;
}

int tioSrPrtl(int handle, const void* key, void* keyout)
{
    Operation op("tioSrPrtl");
    if (!check_handle(handle)) return -1;
    Slot& s = slots[handle];
    if (s.keys == 0) {
        set_error(TIO_ERR_NO_KEY);
        return -2;
    }
    uint8_t k[kMaxKeyLen];
    op_key(s, key, k);
    Seek sk;
    Lookup r = descend(s, k, sk);
    if (r.status < 0) return -1;
    int answer = r.found ? r.value : step(s, true);
    if (answer < -2) return fail(TIO_ERR_READ); // a negative data value: damage
    if (answer == -1) return -1;
    if (answer >= 0) {
        if (compare(s, k, s.cur.key) > 0) answer = -2;
        copy_out(s, s.cur.key, keyout);
    }
    return answer;
}

namespace {

// tioFirst and tioLast.
int end_key(const char* name, int handle, bool first, void* keyout)
{
    Operation op(name);
    if (!check_handle(handle)) return -1;
    Slot& s = slots[handle];
    if (s.keys == 0 || s.root == 0) {
        set_error(TIO_ERR_NO_KEY);
        return -2;
    }
    int v = to_end(s, first);
    if (v >= 0) copy_out(s, s.cur.key, keyout);
    return v;
}

} // namespace

int tioFirst(int handle, void* keyout) { return end_key("tioFirst", handle, true, keyout); }

int tioLast(int handle, void* keyout) { return end_key("tioLast", handle, false, keyout); }

namespace {

constexpr int kNotInLeaf = -100;

// The steps a scan makes: to the next key of the same leaf, up from a
// leaf's last key to the key beside it in the parent, and down from a key
// of an inner node to the first key of the leaf beside it. Taken while no
// node changed since the cursor was put on its key and no cache entry took
// another node, so that the image the cursor keeps is still its node's.
// The full step would come to the same; kNotInLeaf when it is needed.
//
// The step within the leaf is most of a scan and stays in line; leaving
// the leaf is a call of its own.
[[gnu::noinline]] int leave_leaf(Slot& s, bool forward, void* keyout)
{
    Cursor& c = s.cur;
    if (s.keys == 0 || s.root == 0 || c.depth < 1 || c.depth > kMaxDepth) return kNotInLeaf;
    View n = View::of(c.img);
    const int i = c.index;
    if (i < 0 || i >= n.count) return kNotInLeaf;
    if (n.child0 != 0) {
        // Down beside the key, to the leftmost (rightmost) leaf.
        const int way = forward ? i : i - 1;
        const int32_t down = n.down(way);
        if (down == 0) return kNotInLeaf;
        c.exact_at = 0;
        c.kept_at = 0;
        // The leaf looked up ahead is entered at once: a leaf is none of the
        // inner nodes on the path above it, so it closes no circle.
        CacheEntry* lc = down == c.ahead && c.depth < kMaxDepth ? still_there(c.ahead_entry, down) : nullptr;
        if (lc && img_child0(image_of(c.ahead_entry)) == 0) {
            if (!count_move(s)) return -1;
            c.way[c.depth - 1] = static_cast<int16_t>(way);
            c.ent[c.depth] = c.ahead_entry;
            c.path[c.depth++] = down;
            lc->used = true;
            const uint8_t* parent = n.img;
            n = View::of(image_of(c.ahead_entry), s.keylen);
            int v = land(s, n, forward ? 0 : n.count - 1, forward);
            if (v >= 0) {
                look_ahead_below(s, parent, way, forward);
                copy_out(s, c.key, keyout);
            }
            return v;
        }
        if (!enter(s, down, way) || !down_to_leaf(s, n, forward)) return -1;
        int v = land(s, n, forward ? 0 : n.count - 1, forward);
        if (v >= 0) {
            look_ahead(s, n, forward);
            copy_out(s, c.key, keyout);
        }
        return v;
    }
    // Up the path to the key beside the way the walk came down, when the
    // keys there say so; past nodes that the walk left by their last way
    // and whose keys all lie behind the cursor's key, as the full step
    // climbs past them.
    if ((forward ? i + 1 < n.count : i > 0) || c.depth < 2) return kNotInLeaf;
    int d = c.depth - 2;
    View p;
    int pk;
    for (;; --d) {
        if (d < 0 || !still_there(c.ent[d], c.path[d])) return kNotInLeaf;
        p = View::of(image_of(c.ent[d]), s.keylen);
        pk = beside_way(s, p, c.way[d], forward);
        if (pk >= 0) break;
        if (c.way[d] != (forward ? p.count - 1 : -1)) return kNotInLeaf;
        for (int k = 0; k < p.count; ++k) {
            const int r = compare(s, p.key(k), c.key);
            if (forward ? r > 0 : r < 0) return kNotInLeaf;
        }
    }
    c.exact_at = 0;
    c.kept_at = 0;
    while (c.depth > d + 1) {
        --c.depth;
        if (!count_move(s)) return -1;
        entry(c.ent[c.depth - 1]).used = true;
    }
    int v = settle(s, p, pk);
    if (v >= 0) copy_out(s, p.key(pk), keyout);
    return v;
}

// The image the cursor keeps is still its node's, and the walk goes on in
// the same direction.
[[gnu::always_inline]] inline bool on_kept_image(const Cursor& c, bool forward)
{
    return c.kept_at == image_events && c.run == (forward ? 1 : -1);
}

// The step within the leaf, on the kept image, with what it reads taken
// into locals before it writes the cursor's key (a write of bytes could
// change anything else).
[[gnu::always_inline]] inline int in_leaf_step(Slot& s, bool forward, void* keyout)
{
    Cursor& c = s.cur;
    const uint8_t* img = c.img;
    if (img_child0(img) != 0) return kNotInLeaf;
    const int count = img_count(img), i = c.index, k = forward ? i + 1 : i - 1;
    if (i < 0 || i >= count || k < 0 || k >= count) return kNotInLeaf;
    const int keylen = s.keylen, userlen = s.userlen;
    const uint8_t* key = img_key(img, count, keylen, k);
    // The cursor's key stands at i in the same image: compared there.
    const int r = compare(s, key, img_key(img, count, keylen, i));
    if (forward ? r <= 0 : r >= 0) {
        c.exact_at = 0;
        c.kept_at = 0;
        set_error(TIO_ERR_READ);
        return -1;
    }
    const int32_t v = img_data(img, k);
    c.index = static_cast<int16_t>(k);
    copy_bytes(c.key, key, static_cast<size_t>(keylen));
    if (v < 0) {
        set_error(TIO_ERR_READ);
        return -1;
    }
    if (keyout) copy_bytes(static_cast<uint8_t*>(keyout), key, static_cast<size_t>(userlen));
    return v;
}

// Every other step of tioNext and tioPrev.
[[gnu::noinline]] int step_on(const char* name, int handle, bool forward, void* keyout)
{
    Operation op(name);
    if (!check_handle(handle)) return -1;
    Slot& s = slots[handle];
    int v = step(s, forward);
    if (v >= 0) copy_out(s, s.cur.key, keyout);
    return v;
}

// The steps a scan makes on the kept image take no key store, so they need
// nothing of an operation but its name (set by the caller, as the slot).
[[gnu::noinline]] int scan_step(const char* name, int handle, bool forward, void* keyout)
{
    Slot& s = slots[handle];
    if (on_kept_image(s.cur, forward)) {
        int v = in_leaf_step(s, forward, keyout);
        if (v == kNotInLeaf) v = leave_leaf(s, forward, keyout);
        if (v != kNotInLeaf) return v;
    }
    return step_on(name, handle, forward, keyout);
}

// tioNext and tioPrev. The step within a leaf of a file of plain keys is
// in line; it calls nothing on its way, so it saves no registers.
[[gnu::always_inline]] inline int step_key(const char* name, int handle, bool forward, void* keyout)
{
    if (handle < 0 || handle >= TIO_MAX_FILES || !slots[handle].in_use) return step_on(name, handle, forward, keyout);
    op_name = name;
    cur_slot = handle;
    Slot& s = slots[handle];
    if (s.type == TIO_CMP_MEMCMP && !s.dup && on_kept_image(s.cur, forward)) {
        int v = in_leaf_step(s, forward, keyout);
        if (v != kNotInLeaf) return v;
    }
    return scan_step(name, handle, forward, keyout);
}

} // namespace

int tioNext(int handle, void* keyout) { return step_key("tioNext", handle, true, keyout); }

int tioPrev(int handle, void* keyout) { return step_key("tioPrev", handle, false, keyout); }

int tioSerNum(int handle, const void* key, int32_t value)
{
    Operation op("tioSerNum");
    if (!check_handle(handle)) return -1;
    Slot& s = slots[handle];
    if (s.keys == 0 || value < 0) {
        set_error(TIO_ERR_NO_KEY);
        return -2;
    }
    uint8_t k[kMaxKeyLen];
    op_key(s, key, k);
    Seek sk;
    Lookup r = descend(s, k, sk);
    if (r.status < 0) return -1;
    int v = r.found ? r.value : -2;
    if (s.dup) {
        // Walk the copies of the user key in serial order.
        if (!r.found) {
            v = step(s, true);
            if (v >= 0 && !same_user_key(s, s.cur.key, k)) v = -2;
        }
        while (v >= 0 && v != value) {
            v = step(s, true);
            if (v >= 0 && !same_user_key(s, s.cur.key, k)) v = -2;
        }
    }
    if (v == -1) return -1;
    if (v == value) return value;
    set_error(TIO_ERR_NO_KEY);
    return -2;
}

int tioGetCur(int handle, TIO_CURSOR* cursor)
{
    Operation op("tioGetCur");
    if (!check_handle(handle)) return -1;
    Slot& s = slots[handle];
    if (s.cur.depth == 0 && s.keys > 0 && s.root != 0 && !set_cursor_if_unset(s)) return -1;
    if (!cursor) return fail(TIO_ERR_PARAM);
    std::memset(cursor, 0, sizeof *cursor);
    cursor->depth = s.cur.depth;
    cursor->index = s.cur.index;
    for (int i = 0; i < s.cur.depth && i < kMaxDepth; ++i) cursor->path[i] = s.cur.path[i];
    std::memcpy(cursor->key, s.cur.key, kMaxKeyLen);
    return 0;
}

int tioPutCur(int handle, const TIO_CURSOR* cursor)
{
    Operation op("tioPutCur");
    if (!check_handle(handle)) return -1;
    // A path deeper than the cursor holds cannot be a cursor of ours.
    if (!cursor || cursor->depth < 0 || cursor->depth > kMaxDepth) return fail(TIO_ERR_PARAM);
    Slot& s = slots[handle];
    s.cur.depth = cursor->depth;
    s.cur.index = cursor->index;
    s.cur.run = 0;
    s.cur.moves = 0;
    for (int i = 0; i < cursor->depth; ++i) {
        s.cur.path[i] = cursor->path[i];
        s.cur.way[i] = kWayUnknown;
        s.cur.ent[i] = -1;
    }
    s.cur.exact_at = 0;
    s.cur.kept_at = 0;
    std::memcpy(s.cur.key, cursor->key, kMaxKeyLen);
    return 0;
}
