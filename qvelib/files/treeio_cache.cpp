// B-tree index files: the node cache all open files read and write their
// nodes through, the nodes of an operation, and the key stores they take.
#include "treeio_core.h"

#include "qvestdio.h"

#include <plat/env.h>
#include <plat/fs.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <sys/mman.h>
#include <vector>

using namespace tio;

// ---------------------------------------------------------------- key stores

namespace {

KeyStore* free_stores = nullptr;
KeyStore* taken_stores = nullptr;

} // namespace

namespace tio {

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

} // namespace tio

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

namespace tio {

// Plain storage, never destroyed: the flush at process end still uses it.
Chunk* chunks[kMaxChunks];
int cache_used = 0; // entries handed out at least once
// Counts, from 1, every time an entry takes another node or is emptied and
// every change of a node's image: while it stays, every image a walk found
// is still that node's, unchanged, still checked and still marked used
// (only a miss moves the clock hand).
uint64_t image_events = 1;
Place* table = nullptr; // open addressing, linear probing
int table_bits = 0;
int table_filled = 0;

} // namespace tio

namespace {

int cache_capacity = 0;  // the setting; 0 until first needed
int cache_allocated = 0; // entries of the chunks taken so far
int free_entry = -1;     // emptied entries below cache_used
int hand = 0;            // the clock hand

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

} // namespace

namespace tio {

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

} // namespace tio

namespace {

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

} // namespace

namespace tio {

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

} // namespace tio

namespace {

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
    std::fill_n(kids_of(e), 16, -1);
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
        ask_for_image(e, slots[cur_slot].node_size);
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

} // namespace

namespace tio {

// The image of a node of the tree: checked once per stay in the cache.
const uint8_t* fetch_node(int32_t off, int32_t* hint)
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

bool read_node(int32_t off, Node& n, int32_t* hint)
{
    Slot& s = slots[cur_slot];
    int32_t e = hint ? *hint : -1;
    const uint8_t* img = fetch_node(off, &e);
    if (!img) return false;
    if (hint) *hint = e;
    n.ent = e;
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
int change_entry(int32_t off, int32_t hint)
{
    Slot& s = slots[cur_slot];
    ++node_changes;
    ++image_events;
    if (!s.header_marked && !mark_file(s)) return -1;
    int e = hint;
    if (e >= 0 && e < cache_used && entry(e).off == off && entry(e).slot == cur_slot) {
        stamp_entry(e);
    } else {
        bool hit;
        e = claim_entry(off, hit);
        if (e < 0) return -1;
    }
    entry(e).dirty = true;
    entry(e).checked = false;
    return e;
}

bool write_node(Node& n)
{
    Slot& s = slots[cur_slot];
    int e = change_entry(n.off, n.ent);
    if (e < 0) return false;
    n.ent = e;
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
    n.ent = -1;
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

} // namespace tio

namespace {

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

} // namespace

namespace tio {

// Drops the entries of a file that closes (all clean after its flush), so
// that no later file in the same slot sees them.
void drop_entries(int h)
{
    for (int e = 0; e < cache_used; ++e)
        if (entry(e).off != 0 && entry(e).slot == h) forget_entry(e);
}

} // namespace tio

// ================================================================ cache size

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
