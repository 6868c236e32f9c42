// What the modules of the index files share: the slots of the open files
// and their cursors, the node cache's entries and the nodes read from it,
// key comparison, the descent and the step of a walk. The file format lies
// in treeio_int.h, which the maintenance code reads as well.
//
// Not for other modules. Hidden in the library, so that the library exports
// the tio* operations only and calls between these modules stay direct.
#pragma once
#include "treeio_int.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#pragma GCC visibility push(hidden)

namespace tio {

// ---------------------------------------------------------------- errors

// The operation in progress, for its messages (see Operation).
extern const char* op_name;
// Records an error of the operation in progress and reports it on stdout
// (all but a missing key).
void set_error(int code);
// set_error, then -1.
int fail(int code);

// ---------------------------------------------------------------- slots

constexpr int16_t kWayUnknown = -32768;

struct Cursor {
    int16_t depth = 0;
    int16_t index = 0;
    int32_t path[kMaxDepth] = {};
    uint8_t key[kMaxKeyLen] = {};
    // The way taken from each node of the path to the next (-1 the leftmost
    // child), where known: a hint for steps that climb back up.
    int16_t way[kMaxDepth] = {};
    // The cache entry each node of the path was found in last (-1 none): a
    // walk that comes back to a node finds it without the hash table.
    int32_t ent[kMaxDepth] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    // The leaf a walk will enter next and its cache entry, as looked up
    // ahead (see look_ahead).
    int32_t ahead = 0;
    int32_t ahead_entry = -1;
    // Set when a step placed the cursor on its key in the node at the end
    // of the path: the count of node changes then, plus one. While the
    // count stays, the key stands at the cursor's index.
    uint64_t exact_at = 0;
    // The image of that node, while no node changed and no cache entry
    // took another node or was emptied since: the count of such events
    // then (see image_events), 0 when the cursor was not put on its key.
    const uint8_t* img = nullptr;
    uint64_t kept_at = 0;
    // The walk in progress: its direction (0 none since the cursor was
    // placed) and the moves between nodes it has made.
    int8_t run = 0;
    int64_t moves = 0;
};

struct Slot {
    int32_t keylen = 0;  // stored length
    int32_t userlen = 0; // compared length
    int32_t type = 0;
    TIO_CMP_FCT cmp = nullptr;
    int32_t node_size = 0;
    int fd = -1;
    bool readonly = false;
    int32_t slots = 0; // node slots of the file, allocations included
    int32_t nodes = 0;
    int32_t keys = 0;
    int32_t free_head = 0;
    int32_t root = 0;
    Cursor cur;
    int32_t serial = 0;
    int16_t dup = 0;
    bool header_marked = false;  // the mark is in the file since the last open or flush
    bool mark_committed = false; // and synced to the disk
    uint8_t header[kHeaderSize] = {}; // the header as the file holds it
    std::string path;   // as given (system path)
    std::string native; // for reopening
    bool in_use = false;
};

extern Slot slots[TIO_MAX_FILES];
extern int cur_slot; // slot of the operation in progress

// The slot of an open file becomes the current one; code 2 otherwise.
bool check_handle(int h);

// ---------------------------------------------------------------- key stores

// Room for the keys of one in-memory node. Taken per node during one public
// operation and given back together when it ends.
struct KeyStore {
    KeyStore* link;
    uint8_t bytes[kMaxKeys * kMaxKeyLen]; // keys packed at the file's key length
};

KeyStore* take_store();
void give_back_stores();
void free_all_stores();

// Names the operation for its messages and returns its key stores at the end.
struct Operation {
    explicit Operation(const char* name) { op_name = name; }
    ~Operation() { give_back_stores(); }
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;
};

// ---------------------------------------------------------------- nodes

struct Node {
    int32_t off = 0;
    int32_t count = 0;
    int32_t child0 = 0;
    int32_t child[kMaxKeys] = {};
    int32_t data[kMaxKeys] = {};
    KeyStore* store = nullptr;
    int kl = 0; // the file's key length: keys lie packed as in the file
    int32_t ent = -1; // the cache entry it was read from (a hint, -1 none)
    uint8_t* key(int i) { return store->bytes + i * kl; }
    int32_t value(int i) const { return data[i]; }
    int32_t down(int pos) const { return pos < 0 ? child0 : child[pos]; }
};

// With `hint`, the entry the node was found in last (see fetch_node).
bool read_node(int32_t off, Node& n, int32_t* hint = nullptr);
inline bool load(Node& n, int32_t off, int32_t* hint = nullptr) { return read_node(off, n, hint); }
bool write_node(Node& n);

bool nodNew(Node& n); // an empty node, from the free list or the file's end
extern bool node_allocated; // set by nodNew for the running insertion
bool release_node(int32_t off);

// ---------------------------------------------------------------- cache

constexpr int kChunkBits = 11;
constexpr int kChunk = 1 << kChunkBits;
constexpr size_t kHugePage = 2 << 20;
constexpr int kMaxChunks = (TIO_CACHE_MAX + kChunk - 1) / kChunk;
static_assert(TIO_CACHE_MAX < (1 << 24), "entry numbers share a word with the slot");

// What the cache knows of an entry, apart from its image, so that lookups
// and the clock hand touch little memory.
struct CacheEntry {
    int32_t off; // 0: empty
    int16_t slot;
    bool dirty;
    bool checked; // the image has passed node_fault since it was loaded
    bool used;    // used since the clock hand last passed
    int32_t next_free; // links the emptied entries
};

// Images start on cache lines, so that a node takes as few lines as its
// bytes need.
constexpr int kImageStride = (kImageSize + 63) / 64 * 64;

struct Chunk {
    CacheEntry entries[kChunk];
    alignas(64) uint8_t images[kChunk][kImageStride];
    // The lines of each image that hold the node (0: not known), as it was
    // last checked: how much memory to ask for ahead (see look_ahead).
    uint8_t lines[kChunk];
    // Per entry, the entry each child of its node was found in last (way
    // -1 first; any value, checked before use): a descent goes from a node
    // to its child's image without the hash table.
    alignas(64) int32_t kids[kChunk][16];
};
static_assert(kMaxKeys + 1 <= 16, "a node's children fit its hints");
static_assert(sizeof(Chunk) <= kHugePage, "a chunk fills one large page");

// A place of the hash table: the offset and, packed, slot and entry.
struct Place {
    int32_t off;
    int32_t tag; // slot << 24 | entry; -1: empty
};

extern Chunk* chunks[kMaxChunks]; // taken as the cache fills
extern int cache_used; // entries handed out at least once
// Counts the moves of nodes in and out of entries and the changes of
// images: while it stays, an image a walk found is still its node's.
extern uint64_t image_events;
extern Place* table; // open addressing, linear probing
extern int table_bits;
extern int table_filled;
extern uint64_t node_changes; // images changed in the cache, ever

inline CacheEntry& entry(int e) { return chunks[e >> kChunkBits]->entries[e & (kChunk - 1)]; }
inline uint8_t* image_of(int e) { return chunks[e >> kChunkBits]->images[e & (kChunk - 1)]; }
inline uint8_t& lines_of(int e) { return chunks[e >> kChunkBits]->lines[e & (kChunk - 1)]; }
inline int32_t* kids_of(int e) { return chunks[e >> kChunkBits]->kids[e & (kChunk - 1)]; }

inline uint32_t home_of(int slot, int32_t off)
{
    uint64_t k = uint64_t(uint32_t(off)) << 4 | uint32_t(slot);
    return static_cast<uint32_t>((k * 0x9E3779B97F4A7C15ull) >> (64 - table_bits));
}

// The entry of (slot, off) in the hash table, or -1.
int probe_entry(int slot, int32_t off);
// The size setting, read once.
void settle_capacity();
// The image of a node of the tree: checked once per stay in the cache.
const uint8_t* fetch_node(int32_t off, int32_t* hint = nullptr);
// The entry that takes a changed node at `off`; the file is marked first.
// `hint`: the entry it was found in last, if known.
int change_entry(int32_t off, int32_t hint = -1);
// Writes every dirty entry back, of whichever file.
bool flush_cache();
// Drops the entries of a file that closes.
void drop_entries(int h);

// A node read in place, for walks that only look: valid until the next
// cache access.
struct View {
    const uint8_t* img = nullptr;
    int32_t count = 0;
    int32_t child0 = 0;
    int kl = 0;
    const uint8_t* key(int i) const { return img + 8 + 8 * count + kl * i; }
    int32_t value(int i) const { return img_data(img, i); }
    int32_t down(int pos) const { return pos < 0 ? child0 : img_child(img, pos); }
    static View of(const uint8_t* image, int keylen)
    {
        View v;
        v.img = image;
        v.count = img_count(image);
        v.child0 = img_child0(image);
        v.kl = keylen;
        return v;
    }
    static View of(const uint8_t* image) { return of(image, slots[cur_slot].keylen); }
};

// Asks for the lines of an entry's image that hold its node (all lines of
// the node size when not known yet) and the hints of its children at once:
// a search reads the count in the first line and then keys further on and
// the hint of the way it takes, and each would otherwise be a wait of its
// own.
[[gnu::always_inline]] inline void ask_for_image(int e, int node_size)
{
    const uint8_t* image = image_of(e);
    const int lines = lines_of(e);
    const uint8_t* end = image + (lines ? lines * 64 : node_size);
    for (const uint8_t* line = image; line < end; line += 64) __builtin_prefetch(line);
    __builtin_prefetch(kids_of(e));
}

// The entry a walk found node `off` of the current file in, when it still
// holds that node, checked; null otherwise.
[[gnu::always_inline]] inline CacheEntry* still_there(int32_t e, int32_t off)
{
    if (e < 0 || e >= cache_used) return nullptr;
    CacheEntry& c = entry(e);
    return c.off == off && c.slot == cur_slot && c.checked ? &c : nullptr;
}

[[gnu::always_inline]] inline bool load(View& v, int32_t off, int32_t* hint = nullptr)
{
    const uint8_t* img = nullptr;
    // A walk's own node, still where the walk found it: no further ado. Its
    // image is asked for before the entry is checked, so that both arrive
    // together.
    if (hint && *hint >= 0 && *hint < cache_used) {
        ask_for_image(*hint, slots[cur_slot].node_size);
        if (CacheEntry* c = still_there(*hint, off)) {
            c->used = true;
            img = image_of(*hint);
        }
    }
    if (!img) img = fetch_node(off, hint);
    if (!img) return false;
    v = View::of(img);
    return true;
}

// ---------------------------------------------------------------- keys

// memcmp's order in words of eight bytes, in line: keys are compared at
// every step and every level, and most are a few words long.
inline int compare_bytes(const uint8_t* a, const uint8_t* b, size_t n)
{
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            x = __builtin_bswap64(x); // the first byte decides first
            y = __builtin_bswap64(y);
#endif
            return x < y ? -1 : 1;
        }
    }
    if (i == n) return 0;
    if (n >= 8) {
        // The last word again, from n - 8: the bytes before i are equal.
        uint64_t x, y;
        std::memcpy(&x, a + n - 8, 8);
        std::memcpy(&y, b + n - 8, 8);
        if (x == y) return 0;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        x = __builtin_bswap64(x);
        y = __builtin_bswap64(y);
#endif
        return x < y ? -1 : 1;
    }
    for (; i < n; ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

// Keys in and out of the cursor, in line for the same reason: pieces of
// sixteen bytes from the front and one that ends at n, which may overlap
// the one before it, so that no key takes a loop.
static_assert(kMaxKeyLen <= 64, "four pieces cover the longest key");
[[gnu::always_inline]] inline void copy_bytes(uint8_t* to, const uint8_t* from, size_t n)
{
    if (n >= 16) {
        std::memcpy(to, from, 16);
        if (n > 32) std::memcpy(to + 16, from + 16, 16);
        if (n > 48) std::memcpy(to + 32, from + 32, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else {
        for (size_t i = 0; i < n; ++i) to[i] = from[i];
    }
}

// Keys of the other types: through the file's function (out of line, so
// that the common case in line keeps its registers).
int compare_by_function(const Slot& s, const uint8_t* a, const uint8_t* b);

[[gnu::always_inline]] inline int compare(const Slot& s, const uint8_t* a, const uint8_t* b)
{
    if (s.type == TIO_CMP_MEMCMP && !s.dup) return compare_bytes(a, b, static_cast<size_t>(s.userlen));
    return compare_by_function(s, a, b);
}

bool same_user_key(const Slot& s, const uint8_t* a, const uint8_t* b);

// The operation key: the user key in a buffer of the stored length, serial 0.
void op_key(const Slot& s, const void* key, uint8_t* out);

[[gnu::always_inline]] inline void copy_out(const Slot& s, const uint8_t* key, void* out)
{
    if (out) copy_bytes(static_cast<uint8_t*>(out), key, static_cast<size_t>(s.userlen));
}

// Where `key` stands in node n: found (position in pos), or pos = the last
// key below it (-1 when key 0 is above). In insert mode the first meeting
// with a stored copy of the same user key hands the key its serial.
struct Seek {
    bool insert = false;
    bool serial_given = false;
};

template <class N>
bool node_search(Slot& s, N& n, uint8_t* key, Seek& sk, int& pos)
{
    auto cmp = [&](int i) {
        if (sk.insert && s.dup && !sk.serial_given && same_user_key(s, key, n.key(i))) {
            put32(key + s.userlen, ++s.serial);
            sk.serial_given = true;
        }
        return compare(s, key, n.key(i));
    };
    int r = cmp(0);
    if (r == 0) {
        pos = 0;
        return true;
    }
    if (r < 0) {
        pos = -1;
        return false;
    }
    int low = 1, high = n.count - 1;
    while (low <= high) {
        int mid = (low + high) / 2;
        r = cmp(mid);
        if (r == 0) {
            pos = mid;
            return true;
        }
        if (r > 0) low = mid + 1;
        else high = mid - 1;
    }
    pos = high;
    return false;
}

template <class N>
int32_t way_down(const N& n, int pos) { return n.down(pos); }

// ---------------------------------------------------------------- walks

// Result of a descent: found carried apart from the data value, since 0 is
// a data value like any other.
struct Lookup {
    int status = 0; // 0 ok, -1 error
    bool found = false;
    int32_t value = 0;
};

// The search descent from the root, which leaves the cursor on the key or
// where it would stand (with `positions` for an insertion).
template <class N>
Lookup descend_with(Slot& s, uint8_t* key, Seek& sk, N* nodes, int* positions);

Lookup descend(Slot& s, uint8_t* key, Seek& sk);

// The cursor's step to the next (previous) key: its data value, -1 on an
// error, -2 at the end.
int step(Slot& s, bool forward);

} // namespace tio

#pragma GCC visibility pop
