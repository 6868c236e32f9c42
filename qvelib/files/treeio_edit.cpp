// B-tree index files: insertion (in place, or by splits up the path) and
// deletion (taking the predecessor, borrowing from a sibling or merging).
#include "treeio_core.h"

#include <cstdint>
#include <cstring>

using namespace tio;

namespace {

// ---------------------------------------------------------------- insertion

struct Entry {
    uint8_t key[kMaxKeyLen];
    int32_t value;
    int32_t child;
};

void put_entry(Slot& s, Node& n, int i, const Entry& e)
{
    std::memcpy(n.key(i), e.key, static_cast<size_t>(s.keylen));
    n.data[i] = e.value;
    n.child[i] = e.child;
}

Entry get_entry(Slot& s, Node& n, int i)
{
    Entry e;
    std::memcpy(e.key, n.key(i), static_cast<size_t>(s.keylen));
    e.value = n.data[i];
    e.child = n.child[i];
    return e;
}

// Places entry e at position p of the node at `off` in its cache image,
// when the node has room: 1 done, 0 the node is full (nothing changed),
// -1 on error. The image ends as a write of the decoded node would leave
// it (keys and pairs moved over, the rest zero), without decoding it.
int place_in_image(Slot& s, int32_t off, int p, const Entry& e, int32_t hint)
{
    int32_t at = hint;
    const uint8_t* cur = fetch_node(off, &at);
    if (!cur) return -1;
    const int n = img_count(cur);
    if (n >= kMaxKeys) return 0;
    if (p < 0 || p > n) {
        set_error(TIO_ERR_READ);
        return -1;
    }
    int ent = change_entry(off, at); // the entry just fetched
    if (ent < 0) return -1;
    uint8_t* img = image_of(ent);
    const size_t kl = static_cast<size_t>(s.keylen);
    uint8_t* old_keys = img + 8 + 8 * n;
    uint8_t* new_keys = old_keys + 8;
    // Right to left: the keys behind p, the keys before it, then the pairs.
    std::memmove(new_keys + kl * size_t(p + 1), old_keys + kl * size_t(p), kl * size_t(n - p));
    std::memmove(new_keys, old_keys, kl * size_t(p));
    std::memcpy(new_keys + kl * size_t(p), e.key, kl);
    std::memmove(img + 8 + 8 * (p + 1), img + 8 + 8 * p, size_t(8 * (n - p)));
    put32(img + 8 + 8 * p, e.child);
    put32(img + 12 + 8 * p, e.value);
    put32(img, n + 1);
    size_t used = 8 + (8 + kl) * size_t(n + 1);
    std::memset(img + used, 0, size_t(s.node_size) - used);
    return 1;
}

// Places entry e at position p of n; a full node splits and `up` receives
// the entry for the parent. Returns -1 on error, 0 done, 1 when `up` is set.
int place(Slot& s, Node& n, int p, const Entry& e, Entry& up)
{
    if (n.count < kMaxKeys) {
        for (int i = n.count; i > p; --i) {
            std::memcpy(n.key(i), n.key(i - 1), static_cast<size_t>(s.keylen));
            n.data[i] = n.data[i - 1];
            n.child[i] = n.child[i - 1];
        }
        put_entry(s, n, p, e);
        ++n.count;
        return write_node(n) ? 0 : -1;
    }
    Entry all[kMaxKeys + 1];
    for (int i = 0, k = 0; i <= kMaxKeys; ++i) all[i] = i == p ? e : get_entry(s, n, k++);
    Node r;
    if (!nodNew(r)) return -1;
    constexpr int half = kMaxKeys / 2; // 7
    for (int i = 0; i < half; ++i) put_entry(s, n, i, all[i]);
    n.count = half;
    up = all[half];
    r.child0 = up.child;
    for (int i = half + 1; i <= kMaxKeys; ++i) put_entry(s, r, i - half - 1, all[i]);
    r.count = kMaxKeys - half;
    up.child = r.off;
    if (!write_node(n) || !write_node(r)) return -1;
    return 1;
}

// ---------------------------------------------------------------- deletion

void remove_at(Slot& s, Node& n, int i)
{
    for (int k = i; k < n.count - 1; ++k) {
        std::memcpy(n.key(k), n.key(k + 1), static_cast<size_t>(s.keylen));
        n.data[k] = n.data[k + 1];
        n.child[k] = n.child[k + 1];
    }
    --n.count;
}

// Child j of p (-1: the leftmost) fell short: borrow from a sibling or merge.
// `known`: that child as the caller just wrote it, if it holds it (its key
// store is shared from then on: the caller does not use it again).
bool rebalance(Slot& s, Node& p, int j, const Node* known = nullptr)
{
    // Where descents found p's children last: hints for the child and its
    // sibling.
    auto kid = [&](int way) {
        int32_t h = p.ent >= 0 && p.ent < cache_used && way >= -1 && way < kMaxKeys ? kids_of(p.ent)[way + 1] : -1;
        return h;
    };
    Node n, o;
    int32_t hint = kid(j);
    if (known && known->off == way_down(p, j)) {
        n = *known;
    } else if (!read_node(way_down(p, j), n, &hint)) {
        return false;
    }
    const size_t kl = static_cast<size_t>(s.keylen);
    if (j < p.count - 1) {
        // Right sibling r, separator p.key(j+1).
        Node& r = o;
        hint = kid(j + 1);
        if (!read_node(p.child[j + 1], r, &hint)) return false;
        int m = (r.count - 6) / 2;
        int si = j + 1;
        if (m >= 1) {
            std::memcpy(n.key(n.count), p.key(si), kl);
            n.data[n.count] = p.data[si];
            n.child[n.count] = r.child0;
            for (int k = 0; k < m - 1; ++k) {
                std::memcpy(n.key(n.count + 1 + k), r.key(k), kl);
                n.data[n.count + 1 + k] = r.data[k];
                n.child[n.count + 1 + k] = r.child[k];
            }
            std::memcpy(p.key(si), r.key(m - 1), kl);
            p.data[si] = r.data[m - 1];
            r.child0 = r.child[m - 1];
            for (int k = m; k < r.count; ++k) {
                std::memcpy(r.key(k - m), r.key(k), kl);
                r.data[k - m] = r.data[k];
                r.child[k - m] = r.child[k];
            }
            n.count += m;
            r.count -= m;
            return write_node(r) && write_node(n);
        }
        std::memcpy(n.key(n.count), p.key(si), kl);
        n.data[n.count] = p.data[si];
        n.child[n.count] = r.child0;
        ++n.count;
        for (int k = 0; k < r.count; ++k) {
            std::memcpy(n.key(n.count), r.key(k), kl);
            n.data[n.count] = r.data[k];
            n.child[n.count] = r.child[k];
            ++n.count;
        }
        remove_at(s, p, si);
        return release_node(r.off) && write_node(n);
    }
    // Last child: left sibling l, separator p.key(j).
    Node& l = o;
    hint = kid(j - 1);
    if (!read_node(way_down(p, j - 1), l, &hint)) return false;
    int m = (l.count - 6) / 2;
    if (m >= 1) {
        for (int k = n.count - 1; k >= 0; --k) {
            std::memcpy(n.key(k + m), n.key(k), kl);
            n.data[k + m] = n.data[k];
            n.child[k + m] = n.child[k];
        }
        std::memcpy(n.key(m - 1), p.key(j), kl);
        n.data[m - 1] = p.data[j];
        n.child[m - 1] = n.child0;
        for (int k = 0; k < m - 1; ++k) {
            int from = l.count - m + 1 + k;
            std::memcpy(n.key(k), l.key(from), kl);
            n.data[k] = l.data[from];
            n.child[k] = l.child[from];
        }
        int up = l.count - m;
        std::memcpy(p.key(j), l.key(up), kl);
        p.data[j] = l.data[up];
        n.child0 = l.child[up];
        l.count -= m;
        n.count += m;
        return write_node(l) && write_node(n);
    }
    std::memcpy(l.key(l.count), p.key(j), kl);
    l.data[l.count] = p.data[j];
    l.child[l.count] = n.child0;
    ++l.count;
    for (int k = 0; k < n.count; ++k) {
        std::memcpy(l.key(l.count), n.key(k), kl);
        l.data[l.count] = n.data[k];
        l.child[l.count] = n.child[k];
        ++l.count;
    }
    remove_at(s, p, j);
    return release_node(n.off) && write_node(l);
}

// Removes the last key of the subtree at `off` into e; `short_` when the
// node there fell below the minimum.
bool take_predecessor(Slot& s, int32_t off, int depth, Entry& e, bool& short_)
{
    if (depth > kMaxDepth) {
        set_error(TIO_ERR_READ);
        return false;
    }
    // Nodes on the way down are only looked at; those that change are
    // taken apart.
    View v;
    if (!load(v, off)) return false;
    int last = v.count - 1;
    int32_t down = v.down(last);
    Node n;
    if (down == 0) {
        if (!read_node(off, n)) return false;
        e = get_entry(s, n, last);
        --n.count;
        short_ = n.count < kMinKeys;
        return write_node(n);
    }
    bool child_short = false;
    if (!take_predecessor(s, down, depth + 1, e, child_short)) return false;
    if (child_short) {
        if (!read_node(off, n)) return false;
        if (!rebalance(s, n, last)) return false;
        if (!write_node(n)) return false;
    }
    short_ = child_short && n.count < kMinKeys;
    return true;
}

struct Deletion {
    bool found = false;
    int32_t value = 0;
};

bool delete_in(Slot& s, int32_t off, uint8_t* key, int depth, Deletion& d, bool& short_, Node& n)
{
    short_ = false;
    if (depth > kMaxDepth) {
        set_error(TIO_ERR_READ);
        return false;
    }
    // Found here, or a child fell short: only then is the node taken apart.
    // The search before went down the same way: where it found the nodes
    // is a hint.
    int32_t* at = &s.cur.ent[depth - 1];
    View v;
    if (!load(v, off, at)) return false;
    Seek sk;
    int pos;
    if (node_search(s, v, key, sk, pos)) {
        if (!read_node(off, n, at)) return false;
        d.found = true;
        d.value = n.data[pos];
        --s.keys;
        int32_t left = way_down(n, pos - 1);
        if (left == 0) {
            remove_at(s, n, pos);
        } else {
            Entry e;
            bool child_short = false;
            if (!take_predecessor(s, left, depth + 1, e, child_short)) return false;
            std::memcpy(n.key(pos), e.key, static_cast<size_t>(s.keylen));
            n.data[pos] = e.value;
            if (child_short && !rebalance(s, n, pos - 1)) return false;
        }
        short_ = n.count < kMinKeys;
        return write_node(n);
    }
    int32_t down = way_down(v, pos);
    if (down == 0) return true;
    Node child;
    bool child_short = false;
    if (!delete_in(s, down, key, depth + 1, d, child_short, child)) return false;
    if (!child_short) return true;
    if (!read_node(off, n, at)) return false;
    if (!rebalance(s, n, pos, &child)) return false;
    short_ = n.count < kMinKeys;
    return write_node(n);
}

// Takes the key the cursor stands on out of its node's cache image, when
// that node is a leaf that keeps enough keys without it: 1 done, 0 when the
// full deletion is needed (nothing changed), -1 on error. The image ends as
// a write of the decoded node would leave it (the pairs and keys behind the
// key moved over, the rest zero).
int remove_in_image(Slot& s)
{
    Cursor& c = s.cur;
    const int32_t off = c.path[c.depth - 1];
    const uint8_t* cur = fetch_node(off, &c.ent[c.depth - 1]);
    if (!cur) return -1;
    const int n = img_count(cur), p = c.index;
    if (img_child0(cur) != 0 || n - 1 < kMinKeys) return 0;
    if (p < 0 || p >= n) {
        set_error(TIO_ERR_READ);
        return -1;
    }
    --s.keys;
    int ent = change_entry(off, c.ent[c.depth - 1]); // the entry just fetched
    if (ent < 0) return -1;
    uint8_t* img = image_of(ent);
    const size_t kl = static_cast<size_t>(s.keylen);
    uint8_t* old_keys = img + 8 + 8 * n;
    uint8_t* new_keys = old_keys - 8;
    // Left to right: the pairs behind p, the keys before it, then those
    // behind it.
    std::memmove(img + 8 + 8 * p, img + 8 + 8 * (p + 1), size_t(8 * (n - 1 - p)));
    std::memmove(new_keys, old_keys, kl * size_t(p));
    std::memmove(new_keys + kl * size_t(p), old_keys + kl * size_t(p + 1), kl * size_t(n - 1 - p));
    put32(img, n - 1);
    size_t used = 8 + (8 + kl) * size_t(n - 1);
    std::memset(img + used, 0, size_t(s.node_size) - used);
    return 1;
}

bool refuse_readonly(const Slot& s)
{
    if (!s.readonly) return false;
    set_error(TIO_ERR_WRITE);
    return true;
}

} // namespace

// ================================================================ tree

int tioInsert(int handle, const void* key, int32_t value)
{
    Operation op("tioInsert");
    if (!check_handle(handle)) return -1;
    Slot& s = slots[handle];
    if (value < 0) return fail(TIO_ERR_PARAM);
    if (refuse_readonly(s)) return -1;
    uint8_t k[kMaxKeyLen];
    op_key(s, key, k);
    int positions[kMaxDepth];
    Seek sk;
    sk.insert = true;
    node_allocated = false;
    // The descent only looks; nodes are decoded where they change.
    Lookup r = descend_with<View>(s, k, sk, nullptr, positions);
    if (r.status < 0) return -1;
    if (r.found) return r.value;

    Entry e;
    std::memcpy(e.key, k, kMaxKeyLen);
    e.value = value;
    e.child = 0;
    int depth = s.root == 0 ? 0 : s.cur.depth;
    int32_t path[kMaxDepth], ents[kMaxDepth];
    std::memcpy(path, s.cur.path, sizeof path);
    std::memcpy(ents, s.cur.ent, sizeof ents);
    int placed_at = 0;
    bool handed_up = true;
    for (int level = depth - 1; level >= 0; --level) {
        Entry up;
        int p = positions[level] + 1;
        // A node with room takes the entry in place; a full one splits.
        int in_place = place_in_image(s, path[level], p, e, ents[level]);
        if (in_place < 0) return -1;
        if (in_place > 0) {
            placed_at = p;
            handed_up = false;
            break;
        }
        Node n;
        if (!read_node(path[level], n, &ents[level])) return -1;
        int rc = place(s, n, p, e, up);
        if (rc < 0) return -1;
        if (rc == 0) {
            placed_at = p;
            handed_up = false;
            break;
        }
        e = up;
    }
    if (handed_up) {
        Node root;
        if (!nodNew(root)) return -1;
        root.count = 1;
        root.child0 = s.root;
        put_entry(s, root, 0, e);
        if (!write_node(root)) return -1;
        s.root = root.off;
    }
    ++s.keys;
    if (node_allocated) {
        // Splits moved keys between nodes: find the caller's key again.
        uint8_t again[kMaxKeyLen];
        op_key(s, key, again);
        Seek plain;
        if (descend(s, again, plain).status < 0) return -1;
    } else {
        s.cur.index = static_cast<int16_t>(placed_at);
        std::memcpy(s.cur.key, k, static_cast<size_t>(s.keylen));
    }
    return value;
}

int tioDelete(int handle, const void* key)
{
    Operation op("tioDelete");
    if (!check_handle(handle)) return -1;
    Slot& s = slots[handle];
    if (refuse_readonly(s)) return -1;
    if (s.keys == 0 || s.root == 0) {
        set_error(TIO_ERR_NO_KEY);
        return -2;
    }
    if (key) {
        uint8_t k[kMaxKeyLen];
        op_key(s, key, k);
        Seek sk;
        Lookup r = descend(s, k, sk);
        if (r.status < 0) return -1;
        if (r.found) {
            // Most keys lie in leaves with keys to spare: taken out in place.
            int in_place = remove_in_image(s);
            if (in_place != 0) s.cur.depth = 0;
            if (in_place < 0) return -1;
            if (in_place > 0) return r.value;
        } else {
            if (!s.dup) return -2;
            int v = step(s, true);
            if (v < 0) return v;
            if (!same_user_key(s, s.cur.key, k)) {
                set_error(TIO_ERR_NO_KEY);
                return -2;
            }
        }
    }
    uint8_t victim[kMaxKeyLen];
    std::memcpy(victim, s.cur.key, kMaxKeyLen);
    s.cur.depth = 0;
    Deletion d;
    bool short_ = false;
    Node root;
    if (!delete_in(s, s.root, victim, 1, d, short_, root)) return -1;
    if (!d.found) return -2;
    if (short_ && root.count == 0) {
        int32_t old = s.root;
        s.root = root.child0;
        if (!release_node(old)) return -1;
    }
    return d.value;
}
