// B-tree index files: slots, node cache, key stores, error reporting, and
// the tree operations (search, insert, delete, cursor).
#include "treeio_int.h"

#include "qvestdio.h"

#include <plat/env.h>
#include <plat/fs.h>
#include <plat/path.h>

#include <algorithm>
#include <cerrno>
#include <sys/mman.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

using namespace tio;

namespace {

// ---------------------------------------------------------------- errors

const char* const kMessages[16] = {
    "Alle Files in Arbeit.",
    "Falscher File-Deskriptor.",
    "Schluessel existiert nicht.",
    "Falscher File-Name.",
    "File-System fehlerhaft ???",
    "File-System existiert bereits.",
    "File-System kann nicht erzeugt werden.",
    "File-System kann nicht eroeffnet werden.",
    "File-System kann nicht geschlossen werden.",
    "Lesefehler.",
    "Schreibfehler.",
    "",
    "",
    "",
    "Nicht genuegend Speicher vorhanden.",
    "Unzulaessige Parameter.",
};

int last_error = 0;
const char* last_message = "";
const char* op_name = "";

[[gnu::noinline]] void set_error(int code)
{
    last_error = code;
    last_message = kMessages[code];
    if (code == TIO_ERR_NO_KEY) return;
    std::printf("treeio: \"%s\": %s\n", op_name, last_message);
    std::fflush(stdout);
}

int fail(int code)
{
    set_error(code);
    return -1;
}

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

Slot slots[TIO_MAX_FILES];
int16_t open_files = 0;
int cur_slot = -1; // slot of the operation in progress

// ---------------------------------------------------------------- key stores

// Room for the keys of one in-memory node. Taken per node during one public
// operation and given back together when it ends.
struct KeyStore {
    KeyStore* link;
    uint8_t bytes[kMaxKeys * kMaxKeyLen]; // keys packed at the file's key length
};

KeyStore* free_stores = nullptr;
KeyStore* taken_stores = nullptr;

KeyStore* take_store()
{
    KeyStore* s = free_stores;
    if (s) {
        free_stores = s->link;
    } else {
        s = static_cast<KeyStore*>(QVEMemMalloc(__FILE__, __LINE__, "null", sizeof(KeyStore)));
        if (!s) return nullptr;
    }
    s->link = taken_stores;
    taken_stores = s;
    return s;
}

void give_back_stores()
{
    while (taken_stores) {
        KeyStore* s = taken_stores;
        taken_stores = s->link;
        s->link = free_stores;
        free_stores = s;
    }
}

void free_all_stores()
{
    give_back_stores();
    while (free_stores) {
        KeyStore* s = free_stores;
        free_stores = s->link;
        QVEMemFree(__FILE__, __LINE__, "null", s);
    }
}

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
    uint8_t* key(int i) { return store->bytes + i * kl; }
    int32_t value(int i) const { return data[i]; }
    int32_t down(int pos) const { return pos < 0 ? child0 : child[pos]; }
};

bool read_node(int32_t off, Node& n);
inline bool load(Node& n, int32_t off, int32_t* = nullptr) { return read_node(off, n); }

bool give_store(Node& n)
{
    n.kl = slots[cur_slot].keylen;
    if (n.store) return true;
    n.store = take_store();
    if (!n.store) {
        set_error(TIO_ERR_MEMORY);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- cache

// The node cache: entries shared by all open index files; an entry not
// used for a while makes room for the next node and is written back first
// when it holds changes. Its size is a setting; entries take memory only as
// they fill, in chunks, so a program with small files pays only for what it
// holds. A hash table finds the entry of (file, offset).
//
// Which entry makes room: a clock hand goes round the entries; one used
// since the hand last passed it gets another round, the first one not used
// since is taken. A use only sets a bit in the entry itself, so walks that
// touch many nodes once (a scan) do not pay for keeping a recency order in
// memory all over the cache.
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
};
static_assert(sizeof(Chunk) <= kHugePage, "a chunk fills one large page");

// A place of the hash table: the offset and, packed, slot and entry.
struct Place {
    int32_t off;
    int32_t tag; // slot << 24 | entry; -1: empty
};

// Plain storage, never destroyed: the flush at process end still uses it.
Chunk* chunks[kMaxChunks];
int cache_capacity = 0;  // the setting; 0 until first needed
int cache_allocated = 0; // entries of the chunks taken so far
int cache_used = 0;      // entries handed out at least once
int free_entry = -1;     // emptied entries below cache_used
int hand = 0;            // the clock hand
// Counts, from 1, every time an entry takes another node or is emptied and
// every change of a node's image: while it stays, every image a walk found
// is still that node's, unchanged, still checked and still marked used
// (only a miss moves the clock hand).
uint64_t image_events = 1;
Place* table = nullptr; // open addressing, linear probing
int table_bits = 0;
int table_filled = 0;

inline CacheEntry& entry(int e) { return chunks[e >> kChunkBits]->entries[e & (kChunk - 1)]; }
inline uint8_t* image_of(int e) { return chunks[e >> kChunkBits]->images[e & (kChunk - 1)]; }
inline uint8_t& lines_of(int e) { return chunks[e >> kChunkBits]->lines[e & (kChunk - 1)]; }

inline uint32_t home_of(int slot, int32_t off)
{
    uint64_t k = uint64_t(uint32_t(off)) << 4 | uint32_t(slot);
    return static_cast<uint32_t>((k * 0x9E3779B97F4A7C15ull) >> (64 - table_bits));
}

bool grow_table()
{
    int bits = table_bits ? table_bits + 1 : 8;
    auto* t = new (std::nothrow) Place[size_t(1) << bits];
    if (!t) return false;
    std::fill(t, t + (size_t(1) << bits), Place{0, -1});
    Place* old = table;
    int old_bits = table_bits;
    table = t;
    table_bits = bits;
    uint32_t mask = (uint32_t(1) << bits) - 1;
    for (size_t i = 0; old && i < (size_t(1) << old_bits); ++i) {
        if (old[i].tag < 0) continue;
        uint32_t h = home_of(old[i].tag >> 24, old[i].off);
        while (table[h].tag >= 0) h = (h + 1) & mask;
        table[h] = old[i];
    }
    delete[] old;
    return true;
}

int last_found = -1; // the entry found last: steps ask for it again and again

// The entry of (slot, off) in the hash table, or -1.
int probe_entry(int slot, int32_t off)
{
    if (!table_filled) return -1;
    uint32_t mask = (uint32_t(1) << table_bits) - 1;
    for (uint32_t h = home_of(slot, off);; h = (h + 1) & mask) {
        const Place& p = table[h];
        if (p.tag < 0) return -1;
        if (p.off == off && (p.tag >> 24) == slot) return p.tag & 0xFFFFFF;
    }
}

int find_entry(int slot, int32_t off)
{
    if (last_found >= 0) {
        const CacheEntry& c = entry(last_found);
        if (c.off == off && c.slot == slot) return last_found;
    }
    int e = probe_entry(slot, off);
    if (e >= 0) last_found = e;
    return e;
}

// The table holds at most half its places, so probes stay short.
bool index_entry(int e)
{
    if (2 * (table_filled + 1) > (table ? 1 << table_bits : 0) && !grow_table()) return false;
    uint32_t mask = (uint32_t(1) << table_bits) - 1;
    const CacheEntry& c = entry(e);
    uint32_t h = home_of(c.slot, c.off);
    while (table[h].tag >= 0) h = (h + 1) & mask;
    table[h] = Place{c.off, int32_t(c.slot) << 24 | e};
    ++table_filled;
    return true;
}

void unindex_entry(int e)
{
    uint32_t mask = (uint32_t(1) << table_bits) - 1;
    const CacheEntry& c = entry(e);
    uint32_t i = home_of(c.slot, c.off);
    while ((table[i].tag & 0xFFFFFF) != e || table[i].tag < 0) i = (i + 1) & mask;
    // Moves later members of the probe run back into the hole.
    for (uint32_t j = (i + 1) & mask; table[j].tag >= 0; j = (j + 1) & mask) {
        uint32_t k = home_of(table[j].tag >> 24, table[j].off);
        bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
        if (stays) continue;
        table[i] = table[j];
        i = j;
    }
    table[i] = Place{0, -1};
    --table_filled;
}

inline void stamp_entry(int e) { entry(e).used = true; }

// The entry that makes room: the first the hand reaches that was not used
// since it last passed (the hand clears the marks it passes); -1 when no
// entry holds a node.
int victim_entry()
{
    for (int64_t passed = 0; passed <= 2 * int64_t(cache_used); ++passed) {
        if (hand >= cache_used) hand = 0;
        CacheEntry& c = entry(hand++);
        if (c.off == 0) continue;
        if (!c.used) return hand - 1;
        c.used = false;
    }
    return -1;
}

// Empties an entry (its node must be clean or no longer wanted).
void forget_entry(int e)
{
    CacheEntry& c = entry(e);
    if (c.off == 0) return;
    ++image_events;
    unindex_entry(e);
    c.off = 0;
    c.slot = -1;
    c.dirty = false;
    c.used = false;
    c.next_free = free_entry;
    free_entry = e;
}

// The size setting: the environment's TROVTIOCACHE (entries) when it holds
// a number in range, else the default.
void settle_capacity()
{
    if (cache_capacity) return;
    cache_capacity = TIO_CACHE_DEFAULT;
    std::string v;
    if (plat_env_get("TROVTIOCACHE", v)) {
        char* end = nullptr;
        long n = std::strtol(v.c_str(), &end, 10);
        if (end != v.c_str() && *end == 0 && n >= TIO_CACHE_MIN && n <= TIO_CACHE_MAX) cache_capacity = int(n);
    }
}

// An entry never used before, or -1 when the setting is reached or no
// memory is left for another chunk.
int fresh_entry()
{
    settle_capacity();
    if (cache_used >= cache_capacity) return -1;
    if (cache_used == cache_allocated) {
        auto* chunk = static_cast<Chunk*>(std::aligned_alloc(kHugePage, kHugePage));
        if (!chunk) return -1;
#ifdef MADV_HUGEPAGE
        // Few large pages: fewer faults while the cache fills, fewer misses
        // of the address translation while it is searched.
        madvise(chunk, kHugePage, MADV_HUGEPAGE);
#endif
        chunks[cache_allocated >> kChunkBits] = chunk;
        cache_allocated += kChunk;
    }
    int e = cache_used++;
    CacheEntry& c = entry(e);
    c.off = 0;
    c.slot = -1;
    c.dirty = c.checked = c.used = false;
    c.next_free = -1;
    return e;
}

// Writes the unsaved-changes mark into the file's header on disk: at the
// first change of a node after an open or a flush, before that node can
// reach the file. Committed (once) before the first changed node is
// written back.
bool mark_file(Slot& s)
{
    put16(s.header + kOffMark, 1);
    if (plat_fs_pwrite(s.fd, s.header, kHeaderSize, 0) != kHeaderSize) {
        put16(s.header + kOffMark, 0);
        set_error(TIO_ERR_WRITE);
        return false;
    }
    s.header_marked = true;
    s.mark_committed = false;
    return true;
}

// The mark on disk and committed, before a changed node may follow it.
bool ready_for_write_back(Slot& s)
{
    if (!s.header_marked && !mark_file(s)) return false;
    if (!s.mark_committed) {
        if (plat_fs_sync(s.fd) != 0) {
            set_error(TIO_ERR_WRITE);
            return false;
        }
        s.mark_committed = true;
    }
    return true;
}

bool write_back(int e)
{
    CacheEntry& c = entry(e);
    Slot& s = slots[c.slot];
    if (!ready_for_write_back(s)) return false;
    if (plat_fs_pwrite(s.fd, image_of(e), static_cast<size_t>(s.node_size), c.off) != s.node_size) {
        set_error(TIO_ERR_WRITE);
        return false;
    }
    c.dirty = false;
    return true;
}

// The entry for (current slot, off): a hit, else an empty entry, else the
// one the clock hand gives up (written back first when dirty). `hit` tells
// whether the image holds the node. -1 on a failed write-back.
int claim_entry(int32_t off, bool& hit)
{
    int e = find_entry(cur_slot, off);
    if (e >= 0) {
        hit = true;
        stamp_entry(e);
        return e;
    }
    hit = false;
    ++image_events;
    if (free_entry >= 0) {
        e = free_entry;
        free_entry = entry(e).next_free;
        entry(e).next_free = -1;
    } else {
        e = fresh_entry();
    }
    if (e < 0) {
        e = victim_entry();
        if (e < 0) {
            set_error(TIO_ERR_MEMORY);
            return -1;
        }
        if (entry(e).dirty && !write_back(e)) return -1;
        unindex_entry(e);
    }
    CacheEntry& c = entry(e);
    c.slot = static_cast<int16_t>(cur_slot);
    c.off = off;
    c.dirty = false;
    c.checked = false;
    lines_of(e) = 0;
    if (!index_entry(e)) {
        c.off = 0;
        c.slot = -1;
        c.used = false;
        c.next_free = free_entry;
        free_entry = e;
        set_error(TIO_ERR_MEMORY);
        return -1;
    }
    stamp_entry(e);
    return e;
}

// The entry of the node at `off` of the current slot, read through the
// cache; -1 with code 9 for an offset that is no node slot or a failed read.
int fetch_entry(int32_t off, int32_t* hint = nullptr)
{
    int e = -1;
    if (hint) {
        e = *hint;
        if (e < 0 || e >= cache_used || entry(e).off != off || entry(e).slot != cur_slot) e = -1;
    }
    if (e < 0) e = find_entry(cur_slot, off);
    if (e >= 0) {
        stamp_entry(e);
        if (hint) *hint = e;
        return e; // its offset was checked when it came in
    }
    Slot& s = slots[cur_slot];
    if (!slot_offset_ok(off, s.node_size, s.slots)) {
        set_error(TIO_ERR_READ);
        return -1;
    }
    bool hit;
    e = claim_entry(off, hit);
    if (e < 0) return -1;
    if (!hit) {
        if (plat_fs_pread(s.fd, image_of(e), static_cast<size_t>(s.node_size), off) != s.node_size) {
            forget_entry(e);
            set_error(TIO_ERR_READ);
            return -1;
        }
    }
    if (hint) *hint = e;
    return e;
}

const uint8_t* fetch_image(int32_t off)
{
    int e = fetch_entry(off);
    return e < 0 ? nullptr : image_of(e);
}

// The image of a node of the tree: checked once per stay in the cache.
const uint8_t* fetch_node(int32_t off, int32_t* hint = nullptr)
{
    int e = fetch_entry(off, hint);
    if (e < 0) return nullptr;
    CacheEntry& c = entry(e);
    if (!c.checked) {
        Slot& s = slots[cur_slot];
        if (node_fault(image_of(e), s.node_size, s.slots)) {
            set_error(TIO_ERR_READ);
            return nullptr;
        }
        c.checked = true;
        lines_of(e) = static_cast<uint8_t>((8 + (8 + s.keylen) * img_count(image_of(e)) + 63) / 64);
    }
    return image_of(e);
}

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
    // A walk's own node, still where the walk found it: no further ado.
    if (CacheEntry* c = hint ? still_there(*hint, off) : nullptr) {
        c->used = true;
        img = image_of(*hint);
    }
    if (!img) img = fetch_node(off, hint);
    if (!img) return false;
    v = View::of(img);
    return true;
}

bool read_node(int32_t off, Node& n)
{
    Slot& s = slots[cur_slot];
    const uint8_t* img = fetch_node(off);
    if (!img) return false;
    if (!give_store(n)) return false;
    n.off = off;
    n.count = img_count(img);
    n.child0 = img_child0(img);
    for (int i = 0; i < n.count; ++i) {
        n.child[i] = img_child(img, i);
        n.data[i] = img_data(img, i);
    }
    std::memcpy(n.key(0), img_key(img, n.count, s.keylen, 0), static_cast<size_t>(n.count * s.keylen));
    return true;
}

uint64_t node_changes = 0; // images changed in the cache, ever

// The entry that takes a changed node at `off`; the file is marked first.
int change_entry(int32_t off)
{
    Slot& s = slots[cur_slot];
    ++node_changes;
    ++image_events;
    if (!s.header_marked && !mark_file(s)) return -1;
    bool hit;
    int e = claim_entry(off, hit);
    if (e < 0) return -1;
    entry(e).dirty = true;
    entry(e).checked = false;
    return e;
}

bool write_node(Node& n)
{
    Slot& s = slots[cur_slot];
    int e = change_entry(n.off);
    if (e < 0) return false;
    uint8_t* img = image_of(e);
    // Unused bytes stay zero, so equal trees give equal files.
    std::memset(img, 0, static_cast<size_t>(s.node_size));
    put32(img, n.count);
    put32(img + 4, n.child0);
    for (int i = 0; i < n.count; ++i) {
        put32(img + 8 + 8 * i, n.child[i]);
        put32(img + 12 + 8 * i, n.data[i]);
    }
    std::memcpy(img + 8 + 8 * n.count, n.key(0), static_cast<size_t>(n.count * s.keylen));
    return true;
}

bool node_allocated = false; // set by nodNew for the running insertion

// Allocates a node (from the free list, else at the end of the file) and
// prepares `n` as an empty node there.
bool nodNew(Node& n)
{
    Slot& s = slots[cur_slot];
    int32_t off;
    if (s.free_head != 0) {
        const uint8_t* img = fetch_image(s.free_head);
        if (!img) return false;
        int32_t next = get32(img);
        if (next != 0 && !slot_offset_ok(next, s.node_size, s.slots)) {
            set_error(TIO_ERR_READ);
            return false;
        }
        off = s.free_head;
        s.free_head = next;
        ++s.nodes;
    } else {
        if (s.nodes != s.slots) {
            std::printf("nodNew: nKeys = %ld, numFileRecs(%ld) != numRecs (%ld) falsch!!!\n", long(s.keys),
                        long(s.slots), long(s.nodes));
            std::fflush(stdout);
            s.nodes = s.slots;
        }
        if (int64_t(kHeaderSize) + int64_t(s.slots + 1) * s.node_size > INT32_MAX) {
            set_error(TIO_ERR_WRITE); // offsets are 32 bits
            return false;
        }
        off = kHeaderSize + s.slots * s.node_size;
        ++s.slots;
        ++s.nodes;
    }
    if (!give_store(n)) return false;
    n.off = off;
    n.count = 0;
    n.child0 = 0;
    node_allocated = true;
    return true;
}

bool release_node(int32_t off)
{
    Slot& s = slots[cur_slot];
    int e = change_entry(off);
    if (e < 0) return false;
    std::memset(image_of(e), 0, static_cast<size_t>(s.node_size));
    put32(image_of(e), s.free_head);
    --s.nodes;
    s.free_head = off;
    return true;
}

// ---------------------------------------------------------------- handles

bool check_handle(int h)
{
    if (h < 0 || h >= TIO_MAX_FILES || !slots[h].in_use) {
        set_error(TIO_ERR_HANDLE);
        return false;
    }
    cur_slot = h;
    return true;
}

std::string native_of(const char* path)
{
    return plat_native(path);
}

// Writes every dirty entry back, of whichever file. The clean entries stay:
// they hold what the files now hold.
bool flush_cache()
{
    std::vector<int> dirty;
    for (int e = 0; e < cache_used; ++e)
        if (entry(e).off != 0 && entry(e).dirty) dirty.push_back(e);
    // In file order, so that nodes side by side go out in one transfer.
    std::sort(dirty.begin(), dirty.end(), [](int a, int b) {
        const CacheEntry &x = entry(a), &y = entry(b);
        return x.slot != y.slot ? x.slot < y.slot : x.off < y.off;
    });
    static uint8_t run[64 * 1024];
    for (size_t i = 0; i < dirty.size();) {
        const CacheEntry& first = entry(dirty[i]);
        Slot& s = slots[first.slot];
        const int64_t ns = s.node_size;
        size_t j = i + 1;
        while (j < dirty.size() && entry(dirty[j]).slot == first.slot &&
               entry(dirty[j]).off == first.off + int64_t(j - i) * ns && int64_t(j - i + 1) * ns <= int64_t(sizeof run))
            ++j;
        if (j == i + 1) {
            if (!write_back(dirty[i])) return false;
            ++i;
            continue;
        }
        if (!ready_for_write_back(s)) return false;
        for (size_t k = i; k < j; ++k)
            std::memcpy(run + int64_t(k - i) * ns, image_of(dirty[k]), static_cast<size_t>(ns));
        size_t len = static_cast<size_t>(int64_t(j - i) * ns);
        if (plat_fs_pwrite(s.fd, run, len, first.off) != ssize_t(len)) {
            set_error(TIO_ERR_WRITE);
            return false;
        }
        for (size_t k = i; k < j; ++k) entry(dirty[k]).dirty = false;
        i = j;
    }
    return true;
}

// Empties the cache (its changes written back) for a new size; memory
// beyond that size goes back.
void empty_cache(int capacity)
{
    for (int e = 0; e < cache_used; ++e) entry(e).off = 0;
    ++image_events;
    last_found = -1;
    if (table) std::fill(table, table + (size_t(1) << table_bits), Place{0, -1});
    table_filled = 0;
    cache_used = 0;
    free_entry = -1;
    hand = 0;
    int keep = (capacity + kChunk - 1) / kChunk * kChunk;
    while (cache_allocated > keep) {
        cache_allocated -= kChunk;
        std::free(chunks[cache_allocated >> kChunkBits]);
        chunks[cache_allocated >> kChunkBits] = nullptr;
    }
    cache_capacity = capacity;
}

// Drops the entries of a file that closes (all clean after its flush), so
// that no later file in the same slot sees them.
void drop_entries(int h)
{
    for (int e = 0; e < cache_used; ++e)
        if (entry(e).off != 0 && entry(e).slot == h) forget_entry(e);
}

int flush_slot(int h)
{
    Slot& s = slots[h];
    if (!flush_cache()) return -1;
    if (!s.readonly) {
        // Nodes first, then the header that declares them current.
        if (s.header_marked && plat_fs_sync(s.fd) != 0) return fail(TIO_ERR_WRITE);
        // The header as the file holds it: read at the open, kept since.
        uint8_t hd[kHeaderSize];
        std::memcpy(hd, s.header, kHeaderSize);
        std::memset(hd, 0, kNameSize);
        std::memcpy(hd, s.path.data(), std::min<size_t>(s.path.size(), kNameSize - 1));
        put32(hd + kOffFree, s.free_head);
        put32(hd + kOffRoot, s.root);
        put32(hd + kOffKeys, s.keys);
        put32(hd + kOffNodes, s.nodes);
        put32(hd + kOffSerial, s.serial);
        put16(hd + kOffMark, 0);
        // Nothing changed since the last flush: the file holds this header.
        if (s.header_marked || std::memcmp(hd, s.header, kHeaderSize) != 0) {
            if (plat_fs_pwrite(s.fd, hd, kHeaderSize, 0) != kHeaderSize) return fail(TIO_ERR_WRITE);
            if (plat_fs_sync(s.fd) != 0) return fail(TIO_ERR_WRITE);
            std::memcpy(s.header, hd, kHeaderSize);
        }
        s.header_marked = false;
    }
    // Closed and opened again, as the file's users have always seen it.
    int rc = plat_fs_close(s.fd);
    s.fd = -1;
    if (rc != 0) return fail(TIO_ERR_WRITE);
    int fd = plat_fs_open(s.native.c_str(), s.readonly ? PLAT_FS_READ : PLAT_FS_READWRITE);
    if (fd < 0) return fail(TIO_ERR_WRITE);
    s.fd = fd;
    return 0;
}

bool atexit_registered = false;

// Open indexes reach the disk clean when a program ends without closing
// them (exit from anywhere).
void flush_at_exit()
{
    Operation op("tioFlush");
    for (int h = 0; h < TIO_MAX_FILES; ++h)
        if (slots[h].in_use && slots[h].fd >= 0) {
            cur_slot = h;
            flush_slot(h);
        }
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
[[gnu::noinline]] int compare_by_function(const Slot& s, const uint8_t* a, const uint8_t* b)
{
    int r = s.cmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b), static_cast<size_t>(s.userlen));
    if (r != 0 || !s.dup) return r;
    int32_t sa = get32(a + s.userlen), sb = get32(b + s.userlen);
    return (sa > sb) - (sa < sb);
}

[[gnu::always_inline]] inline int compare(const Slot& s, const uint8_t* a, const uint8_t* b)
{
    if (s.type == TIO_CMP_MEMCMP && !s.dup) return compare_bytes(a, b, static_cast<size_t>(s.userlen));
    return compare_by_function(s, a, b);
}

bool same_user_key(const Slot& s, const uint8_t* a, const uint8_t* b)
{
    return s.cmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b), static_cast<size_t>(s.userlen)) == 0;
}

int cmp_memcmp(const char* a, const char* b, size_t n) { return std::memcmp(a, b, n); }
int cmp_strncmp(const char* a, const char* b, size_t n) { return std::strncmp(a, b, n); }

// The operation key: the user key in a buffer of the stored length, serial 0.
void op_key(const Slot& s, const void* key, uint8_t* out)
{
    std::memset(out, 0, kMaxKeyLen);
    std::memcpy(out, key, static_cast<size_t>(s.userlen));
}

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

// Result of a descent: found carried apart from the data value, since 0 is
// a data value like any other.
struct Lookup {
    int status = 0; // 0 ok, -1 error
    bool found = false;
    int32_t value = 0;
};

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
    for (;;) {
        N& n = nodes ? nodes[c.depth - 1] : local;
        if (!load(n, c.path[c.depth - 1], &c.ent[c.depth - 1])) {
            r.status = -1;
            return r;
        }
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
    }
}

Lookup descend(Slot& s, uint8_t* key, Seek& sk)
{
    return descend_with<View>(s, key, sk, nullptr, nullptr);
}


// ---------------------------------------------------------------- cursor steps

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
int place_in_image(Slot& s, int32_t off, int p, const Entry& e)
{
    const uint8_t* cur = fetch_node(off);
    if (!cur) return -1;
    const int n = img_count(cur);
    if (n >= kMaxKeys) return 0;
    if (p < 0 || p > n) {
        set_error(TIO_ERR_READ);
        return -1;
    }
    int ent = change_entry(off); // the entry just fetched: a hit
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
bool rebalance(Slot& s, Node& p, int j)
{
    Node n, o;
    if (!read_node(way_down(p, j), n)) return false;
    const size_t kl = static_cast<size_t>(s.keylen);
    if (j < p.count - 1) {
        // Right sibling r, separator p.key(j+1).
        Node& r = o;
        if (!read_node(p.child[j + 1], r)) return false;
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
    if (!read_node(way_down(p, j - 1), l)) return false;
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
    View v;
    if (!load(v, off)) return false;
    Seek sk;
    int pos;
    if (node_search(s, v, key, sk, pos)) {
        if (!read_node(off, n)) return false;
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
    if (!read_node(off, n)) return false;
    if (!rebalance(s, n, pos)) return false;
    short_ = n.count < kMinKeys;
    return write_node(n);
}

bool refuse_readonly(const Slot& s)
{
    if (!s.readonly) return false;
    set_error(TIO_ERR_WRITE);
    return true;
}

} // namespace

// ================================================================ files

int tioCreat(const char* path, int32_t keylen, int32_t type, char dup)
{
    Operation op("tioCreat");
    if (keylen <= 0) return fail(TIO_ERR_PARAM);
    int32_t stored = keylen + (dup ? 4 : 0);
    if (stored > kMaxKeyLen) return fail(TIO_ERR_PARAM);
    if (!path || !*path) return fail(TIO_ERR_CREATE);
    uint8_t h[kHeaderSize] = {};
    std::memcpy(h, path, std::min<size_t>(std::strlen(path), kNameSize - 1));
    std::string native = native_of(path);
    if (plat_fs_exists(native.c_str())) return fail(TIO_ERR_EXISTS);
    int fd = plat_fs_open(native.c_str(), PLAT_FS_CREATE_NEW);
    if (fd == -EEXIST) return fail(TIO_ERR_EXISTS);
    if (fd < 0) return fail(TIO_ERR_CREATE);
    put32(h + kOffNodeSize, node_size_for(stored));
    put16(h + kOffDup, static_cast<int16_t>(static_cast<unsigned char>(dup)));
    put16(h + kOffFormat, TIO_FORMAT);
    put16(h + kOffType, static_cast<int16_t>(type == TIO_CMP_MEMCMP || type == TIO_CMP_USER ? type : TIO_CMP_STRNCMP));
    put16(h + kOffKeyLen, static_cast<int16_t>(stored));
    if (plat_fs_pwrite(fd, h, kHeaderSize, 0) != kHeaderSize || plat_fs_sync(fd) != 0) {
        plat_fs_close(fd);
        // A header-less file would block every later attempt with code 5.
        plat_fs_delete_file(native.c_str());
        return fail(TIO_ERR_WRITE);
    }
    if (plat_fs_close(fd) != 0) return fail(TIO_ERR_CLOSE);
    return 0;
}

int tioOpen(const char* path, int32_t mode, TIO_CMP_FCT cmp)
{
    Operation op("tioOpen");
    if (mode < 0 || mode > 2) return fail(TIO_ERR_PARAM);
    settle_capacity();
    int h = 0;
    while (h < TIO_MAX_FILES && slots[h].in_use) ++h;
    if (h == TIO_MAX_FILES) return fail(TIO_ERR_ALL_BUSY);
    if (!path || !*path) return fail(TIO_ERR_OPEN);
    std::string native = native_of(path);
    bool readonly = mode == 0;
    int fd = plat_fs_open(native.c_str(), readonly ? PLAT_FS_READ : PLAT_FS_READWRITE);
    if (fd < 0) return fail(TIO_ERR_OPEN);
    auto refuse = [&](int code) {
        plat_fs_close(fd);
        return fail(code);
    };
    uint8_t raw[kHeaderSize];
    if (plat_fs_pread(fd, raw, kHeaderSize, 0) != kHeaderSize) return refuse(TIO_ERR_READ);
    Header hd = decode_header(raw);
    if (hd.mark != 0) return refuse(TIO_ERR_DAMAGED);
    if (hd.node_size <= 0) return refuse(TIO_ERR_READ);
    // Nothing of the header is trusted before it is checked.
    if (header_fault(hd)) return refuse(TIO_ERR_DAMAGED);
    int64_t length = plat_fs_size(fd);
    if (length < 0) return refuse(TIO_ERR_READ);
    int64_t nslots = slots_for(length, hd.node_size);
    if (nslots > INT32_MAX) return refuse(TIO_ERR_DAMAGED);
    if (hd.root != 0 && !slot_offset_ok(hd.root, hd.node_size, nslots)) return refuse(TIO_ERR_DAMAGED);
    // The free list: every link a node slot, and an end within as many
    // steps as there are slots (a cycle never ends).
    int32_t free_count = 0;
    for (int32_t link = hd.free_head; link != 0; ++free_count) {
        if (free_count >= nslots || !slot_offset_ok(link, hd.node_size, nslots)) return refuse(TIO_ERR_DAMAGED);
        uint8_t w[4];
        if (plat_fs_pread(fd, w, 4, link) != 4) return refuse(TIO_ERR_READ);
        link = get32(w);
    }

    Slot& s = slots[h];
    s = Slot();
    s.keylen = hd.keylen;
    s.dup = hd.dup;
    s.userlen = hd.keylen - (hd.dup ? 4 : 0);
    s.type = hd.type;
    s.cmp = hd.type == TIO_CMP_MEMCMP ? cmp_memcmp : hd.type == TIO_CMP_USER && cmp ? cmp : cmp_strncmp;
    s.node_size = hd.node_size;
    s.fd = fd;
    s.readonly = readonly;
    s.slots = static_cast<int32_t>(nslots);
    s.nodes = hd.nodes;
    s.keys = hd.keys;
    s.free_head = hd.free_head;
    s.root = hd.root;
    s.serial = hd.serial;
    std::memcpy(s.header, raw, kHeaderSize);
    s.path.assign(path, std::min<size_t>(std::strlen(path), 260));
    s.native = native;
    s.in_use = true;
    ++open_files;

    if (s.keys >= 1 && int64_t(s.keys) > int64_t(kMaxKeys) * s.nodes) {
        std::printf("tioOpen(%s): nKeys = %ld, numRecs = %ld falsch !!!\n", path, long(s.keys), long(s.nodes));
        int32_t remainder = s.slots - free_count;
        if (remainder > 0) {
            s.nodes = remainder;
            std::printf("tioOpen: numFileRecs = %ld, numRecs = %ld korrigiert !!!\n", long(s.slots), long(s.nodes));
        }
        std::fflush(stdout);
    }
    if (!atexit_registered) {
        atexit_registered = true;
        std::atexit(flush_at_exit);
    }
    return h;
}

int tioFlush(int handle)
{
    Operation op("tioFlush");
    if (!check_handle(handle)) return -1;
    return flush_slot(handle);
}

int tioClose(int handle)
{
    Operation op("tioClose");
    if (!check_handle(handle)) return -1;
    if (flush_slot(handle) != 0) return -1;
    drop_entries(handle);
    Slot& s = slots[handle];
    int fd = s.fd;
    s.in_use = false;
    s.fd = -1;
    if (--open_files == 0) free_all_stores();
    if (plat_fs_close(fd) != 0) return fail(TIO_ERR_CLOSE);
    return 0;
}

int tioRename(const char* oldpath, const char* newpath)
{
    if (!oldpath || !newpath) return fail(TIO_ERR_NAME);
    if (plat_fs_rename_noreplace(native_of(oldpath).c_str(), native_of(newpath).c_str()) != 0)
        return fail(TIO_ERR_NAME);
    return 0;
}

int tioUnlink(const char* path)
{
    if (!path) return -1;
    return plat_fs_delete_file(native_of(path).c_str()) == 0 ? 0 : -1;
}

int tioExist(const char* path)
{
    if (!path || !*path) return 0;
    return plat_fs_exists(native_of(path).c_str()) ? 1 : 0;
}

int tioNumKeys(int handle)
{
    Operation op("tioNumKeys");
    if (!check_handle(handle)) return -1;
    return slots[handle].keys;
}

int tioKeySize(int handle)
{
    Operation op("tioKeySize");
    if (!check_handle(handle)) return -1;
    return slots[handle].userlen;
}

char tioDup(int handle)
{
    if (handle < 0 || handle >= TIO_MAX_FILES || !slots[handle].in_use) return 0;
    return static_cast<char>(slots[handle].dup);
}

int tioGetErr(void) { return last_error; }

int tioSetCacheSize(int32_t entries)
{
    Operation op("tioSetCacheSize");
    if (entries < TIO_CACHE_MIN || entries > TIO_CACHE_MAX) return fail(TIO_ERR_PARAM);
    if (!flush_cache()) return -1;
    empty_cache(entries);
    return 0;
}

int tioCacheSize(void)
{
    settle_capacity();
    return cache_capacity;
}

void tioPrErr(FILE* stream)
{
    if (!stream) return;
    std::fprintf(stream, "\"%s\": %s\n", op_name, last_message);
    std::fflush(stream);
}

int bioRead(int fd, void* buf, int len)
{
    constexpr int kPiece = 16384;
    int total = 0;
    char* p = static_cast<char*>(buf);
    while (len > 0) {
        int want = len < kPiece ? len : kPiece;
        ssize_t n = plat_fs_read(fd, p + total, static_cast<size_t>(want));
        if (n < 0) return -1;
        total += static_cast<int>(n);
        if (n < want) return total;
        len -= want;
    }
    return total;
}

int bioWrite(int fd, const void* buf, int len)
{
    constexpr int kPiece = 16384;
    int total = 0;
    const char* p = static_cast<const char*>(buf);
    while (len > 0) {
        int want = len < kPiece ? len : kPiece;
        ssize_t n = plat_fs_write(fd, p + total, static_cast<size_t>(want));
        if (n < 0) return -1;
        total += static_cast<int>(n);
        if (n < want) return total;
        len -= want;
    }
    return total;
}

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
    int32_t path[kMaxDepth];
    std::memcpy(path, s.cur.path, sizeof path);
    int placed_at = 0;
    bool handed_up = true;
    for (int level = depth - 1; level >= 0; --level) {
        Entry up;
        int p = positions[level] + 1;
        // A node with room takes the entry in place; a full one splits.
        int in_place = place_in_image(s, path[level], p, e);
        if (in_place < 0) return -1;
        if (in_place > 0) {
            placed_at = p;
            handed_up = false;
            break;
        }
        Node n;
        if (!read_node(path[level], n)) return -1;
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
        if (!r.found) {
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
