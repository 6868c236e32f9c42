// Check and repair of record files on disk: read directly, whether clean or
// left in work by a program that ended before its flush.
#include "vlenio_int.h"

#include <plat/fs.h>
#include <plat/path.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace vio;

namespace {

// One link of a record's chain. off is where the 8-byte block head starts, so the payload begins
// at off + 8; cap is the payload room after the head.
struct Block {
    int64_t off;
    int64_t cap;
    int32_t used; // bytes of the record in this block
};

// first is -1 for a record without storage. chain is filled by Scan::walk and can be trusted only
// when sound is set, since a failed walk leaves the blocks it had passed.
struct Entry {
    int32_t first = -1, len = 0;
    char state = 0;
    std::vector<uint8_t> key;
    bool sound = false;
    std::vector<Block> chain;
};

// Working state of one pass over a file. take and walk rely on h and owner, so the header must be
// decoded and owner sized before either is called.
struct Scan {
    int fd = -1;
    int64_t size = 0;
    Header h;
    bool in_work = false;
    std::vector<Entry> entries; // header's records and sound ones found past them
    std::vector<uint8_t> owner; // per unit: 0 unused, 1 taken
    VIO_CHECK_RESULT r{};
    FILE* out = nullptr;

    ~Scan() {
        if (fd >= 0) plat_fs_close(fd);
    }
    // Counts the problem even without an output stream, so the result does not depend on
    // reporting. The format may use up to two %ld.
    void note(const char* fmt, long a = 0, long b = 0) {
        ++r.problems;
        if (out) {
            std::fprintf(out, fmt, a, b);
            std::fputc('\n', out);
        }
    }
    bool read(void* buf, int64_t len, int64_t off) const {
        return plat_fs_pread(fd, buf, static_cast<size_t>(len), off) == len;
    }
    // Marks the units of a region; false when one was taken already.
    bool take(int64_t off, int64_t bytes, std::vector<int64_t>* taken) {
        // With a unit of 64, a region at 128 of 100 bytes gives u0 = 2 and u1 = 291 / 64 = 4, so
        // units 2 and 3.
        int64_t u0 = off / h.blockUnit, u1 = (off + bytes + h.blockUnit - 1) / h.blockUnit;
        for (int64_t u = u0; u < u1; ++u)
            if (u >= int64_t(owner.size()) || owner[size_t(u)]) {
                // A clash also gives back what the caller had collected in taken, that is, the
                // chain so far. The region itself is not marked yet, because marking waits until
                // all its units are found unused.
                for (int64_t t : *taken) owner[size_t(t)] = 0;
                taken->clear();
                return false;
            }
        for (int64_t u = u0; u < u1; ++u) {
            owner[size_t(u)] = 1;
            taken->push_back(u);
        }
        return true;
    }
    // Follows a chain from `first`; false for a damaged one.
    bool walk(int64_t first, int64_t len, std::vector<Block>* chain, bool is_free) {
        // Each block covers at least one unit, so a chain with more steps than units must be
        // damaged.
        int64_t off = first, have = 0, steps = 0, limit = h.storageEnd / h.blockUnit + 1;
        std::vector<int64_t> taken;
        while (off != -1) {
            if (++steps > limit || !block_offset_ok(h, off)) return false;
            uint8_t b[8];
            if (!read(b, 8, off)) return false;
            int32_t next = get32(b), blen = get32(b + 4);
            if (blen < 0) return false;
            // The stored length is rounded up to whole units including the head: with a unit of
            // 64, a length of 100 gives 128 - 8 = 120. The sum is 64-bit so that a huge damaged
            // length cannot overflow.
            int64_t cap = roundup(int64_t(blen) + 8, h.blockUnit) - 8;
            if (off + cap + 8 > h.storageEnd || !take(off, cap + 8, &taken)) return false;
            // For a record of 150 bytes in blocks of 56 and 120, used becomes 56 and then 94.
            int64_t used = is_free ? 0 : std::min(cap, len - have);
            if (!is_free && used <= 0) return false; // more blocks than the record needs
            // The storage end can lie past the end of the file, so the bytes in use must really be
            // there; the unused tail of a block may be missing.
            if (!is_free && used > 0 && off + 8 + used > size) return false;
            if (chain) chain->push_back({off, cap, static_cast<int32_t>(used)});
            have += cap;
            off = next;
        }
        return is_free || have >= len;
    }
};

// Returns -1 when the file cannot be examined, 1 when problems were found, else 0. Records found
// past the header's count, or an outdated free list in a file in work, do not make it 1.
int scan(const char* path, FILE* out, Scan& s)
{
    s.out = out;
    std::string full;
    if (!full_name(path, full)) return -1;
    s.fd = plat_fs_open(plat_native(full).c_str(), PLAT_FS_READ);
    if (s.fd < 0) {
        if (out) std::fprintf(out, "%s: nicht lesbar\n", full.c_str());
        return -1;
    }
    s.size = plat_fs_size(s.fd);
    uint8_t raw[kHeaderSize];
    // Only seven bytes are compared, because the eighth holds the clean or in-work state.
    if (s.size < kHeaderSize || !s.read(raw, kHeaderSize, 0) || std::memcmp(raw, kSignature, 7) != 0) {
        if (out) std::fprintf(out, "%s: keine Satzdatei\n", full.c_str());
        return -1;
    }
    s.h = decode_header(raw);
    const char* fault = header_fault(s.h, s.size);
    if (fault) {
        if (out) std::fprintf(out, "%s: Kopf fehlerhaft (%s)\n", full.c_str(), fault);
        return -1;
    }
    s.in_work = raw[7] != kClean;
    s.r.in_work = s.in_work;
    // A file left in work has its header as of the last flush or directory
    // move: blocks added since lie past its storage end.
    if (s.in_work) s.h.storageEnd = static_cast<int32_t>(std::max<int64_t>(s.h.storageEnd, roundup(s.size, s.h.blockUnit)));
    s.r.records = s.h.nRec;
    // Sized after the storage end was raised, since take refuses units beyond this table. A file
    // in work with 5000 bytes and a unit of 64 may end at 5056, which gives 79 units.
    s.owner.assign(size_t(s.h.storageEnd / s.h.blockUnit), 0);
    std::vector<int64_t> taken;
    // Header and directory are claimed before any chain, so a chain pointing into them fails in
    // take.
    s.take(0, roundup(kHeaderSize, s.h.blockUnit), &taken);
    if (s.h.dirPos >= 0) {
        // Cleared so that a clash of the directory cannot release the header's units.
        taken.clear();
        s.take(s.h.dirPos, s.h.dirSize, &taken);
    }
    // Entries: the header's count, and past it (a program that ended before
    // its flush leaves the count behind) as long as entries in use follow.
    int32_t capacity = s.h.dirPos >= 0 ? s.h.dirSize / s.h.entrySize : 0;
    std::vector<uint8_t> e(size_t(s.h.entrySize));
    for (int32_t i = 0; i < capacity; ++i) {
        if (!s.read(e.data(), s.h.entrySize, int64_t(s.h.dirPos) + int64_t(i) * s.h.entrySize)) break;
        Entry en;
        en.first = get32(e.data());
        en.len = get32(e.data() + 4);
        en.state = static_cast<char>(e[8]);
        en.key.assign(e.begin() + kEntryFixed, e.end());
        // Past the count the test is stricter: an entry in work is accepted within the count but
        // ends the search here.
        if (i >= s.h.nRec && en.state != kClean) break;
        if (en.state == kFreed) {
            en.sound = en.first == -1 && en.len == 0;
            if (!en.sound) s.note("Satz %ld: gel\x94scht, aber mit Speicherblock", i);
        } else if (en.state == kClean || en.state == kInWork) {
            // A record without a block is sound only when its length is 0. Negative lengths never
            // reach walk.
            en.sound = en.len >= 0 && (en.first == -1 ? en.len == 0 : s.walk(en.first, en.len, &en.chain, false));
            if (!en.sound) {
                // Beyond the count a bad chain just ends the search and is not a problem of the
                // file.
                if (i >= s.h.nRec) break;
                s.note("Satz %ld: Kette fehlerhaft (L\x84nge %ld)", i, en.len);
            }
        } else {
            s.note("Satz %ld: Status %ld unbekannt", i, static_cast<unsigned char>(en.state));
        }
        if (i >= s.h.nRec) ++s.r.beyond;
        if (!en.sound) ++s.r.bad_records;
        else if (en.state == kFreed) ++s.r.freed;
        else ++s.r.in_use;
        // The index in entries is the record number, which the repair relies on; entries are
        // therefore never skipped, the loop ends instead.
        s.entries.push_back(std::move(en));
    }
    if (int32_t(s.entries.size()) < s.h.nRec) {
        s.note("Verzeichnis unvollst\x84ndig: %ld von %ld Eintr\x84gen", long(s.entries.size()), s.h.nRec);
    }
    std::vector<Block> free_chain;
    // Walked after the records, so a unit claimed by both counts against the free list and not the
    // record.
    if (s.h.freeBlockHead != -1) {
        if (!s.walk(s.h.freeBlockHead, 0, &free_chain, true)) {
            // In work, the list on disk may be older than the blocks it names;
            // a repair builds the file anew either way.
            if (s.in_work) {
                if (out) std::fprintf(out, "Freiliste veraltet (Datei in Arbeit)\n");
            } else {
                s.note("Freiliste fehlerhaft");
            }
        }
        s.r.free_blocks = int32_t(free_chain.size());
    }
    if (s.r.beyond && out)
        std::fprintf(out, "%ld S\x84tze hinter der Satzzahl des Kopfes (%ld) gefunden\n", long(s.r.beyond), long(s.h.nRec));
    return s.r.problems || s.r.bad_records ? 1 : 0;
}

} // namespace

// The result is filled even when -1 is returned, with whatever was found up to then.
int vioCheckFile(const char* path, FILE* out, VIO_CHECK_RESULT* result)
{
    Scan s;
    int rc = scan(path, out, s);
    if (result) *result = s.r;
    if (rc >= 0 && out)
        std::fprintf(out, "S\x84tze %ld (Kopf %ld), in Gebrauch %ld, gel\x94scht %ld, defekt %ld, freie Bl\x94""cke %ld%s\n",
                     long(s.entries.size()), long(s.r.records), long(s.r.in_use), long(s.r.freed),
                     long(s.r.bad_records), long(s.r.free_blocks), s.in_work ? ", in Arbeit" : "");
    return rc;
}

// Builds a new file beside the old one from the sound records and swaps the two only once it is
// complete. Record numbers stay the same. n_dropped gets the full number of losses on success,
// which may exceed max_dropped.
int vioRepairFile(const char* path, FILE* out, int32_t* dropped, int32_t max_dropped, int32_t* n_dropped)
{
    if (n_dropped) *n_dropped = 0;
    Scan s;
    if (scan(path, out, s) < 0) return -1;
    std::string full;
    full_name(path, full);
    std::string temp = full + ".rep";
    std::string native_temp = plat_native(temp);
    plat_fs_delete_file(native_temp.c_str()); // a left-over of an earlier attempt
    if (vioCreat(temp.c_str(), s.h.blockUnit - 8, s.h.keyLen) != 0) return -1;
    int h = vioOpen(temp.c_str(), 2, 0);
    if (h < 0) return -1;
    int32_t lost = 0;
    std::vector<uint8_t> buf;
    bool ok = true;
    for (int32_t i = 0; ok && i < int32_t(s.entries.size()); ++i) {
        const Entry& en = s.entries[size_t(i)];
        bool keep = en.sound && en.state != kFreed;
        if (keep) {
            // The empty append comes first so that a record of length 0, which has no blocks to
            // copy, is made too.
            ok = vioApp(h, i, nullptr, 0) == 0;
            for (const Block& b : en.chain) {
                if (!ok || b.used <= 0) break;
                buf.resize(size_t(b.used));
                if (!s.read(buf.data(), b.used, b.off + 8)) {
                    // Unreadable after all: the record is dropped.
                    keep = false;
                    break;
                }
                ok = vioApp(h, i, buf.data(), b.used) == b.used;
            }
            if (ok && keep && s.h.keyLen) ok = vioSetKey(h, i, en.key.data(), s.h.keyLen) == 0;
            // A record that became unreadable halfway already has part of its data in the new file
            // and is freed again.
            if (ok && !keep) ok = vioFree(h, i) >= 0 || vioRecLen(h, i) < 0;
        } else {
            // Freed and damaged records are created and freed at once, so that the records after
            // them keep their numbers.
            ok = vioApp(h, i, nullptr, 0) == 0 && vioFree(h, i) >= 0;
        }
        if (!keep && en.state != kFreed) {
            if (dropped && lost < max_dropped) dropped[lost] = i;
            ++lost;
            if (out) std::fprintf(out, "Satz %ld verworfen\n", long(i));
        }
    }
    // The close stands first in the condition so that it also runs after a failed copy.
    if (vioClose(h) != 0 || !ok) {
        plat_fs_delete_file(native_temp.c_str());
        return -1;
    }
    std::string native = plat_native(full);
    std::string backup;
    // Tries .bak, .bak1 and so on up to .bak999, so earlier backups are kept.
    for (int n = 0; n < 1000; ++n) {
        backup = native + (n ? ".bak" + std::to_string(n) : std::string(".bak"));
        if (!plat_fs_exists(backup.c_str())) break;
    }
    // Closed before the rename, as some systems refuse to rename an open file; the -1 keeps the
    // destructor from closing it again.
    plat_fs_close(s.fd);
    s.fd = -1;
    if (plat_fs_rename_noreplace(native.c_str(), backup.c_str()) != 0) {
        plat_fs_delete_file(native_temp.c_str());
        return -1;
    }
    if (plat_fs_rename_noreplace(native_temp.c_str(), native.c_str()) != 0) {
        // The new file could not take the name, so the original is moved back to it.
        plat_fs_rename_noreplace(backup.c_str(), native.c_str());
        return -1;
    }
    if (n_dropped) *n_dropped = lost;
    if (out)
        std::fprintf(out, "%ld S\x84tze \x81""bernommen, %ld verworfen, Original als %s\n",
                     long(s.entries.size()) - lost, long(lost), plat_path_from_native(backup).c_str());
    return 0;
}
