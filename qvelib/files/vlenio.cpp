// Variable-length record files: slots, the directory entry in memory, block
// chains, error reporting, the compacting copy and the dumps.
#include "vlenio_int.h"

#include "qvehexdump.h"
#include "qvestdio.h"

#include <plat/fs.h>
#include <plat/path.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace vio;

namespace {

// ---------------------------------------------------------------- errors

const char* const kMessages[14] = {
    "Alle Files in Arbeit.",
    "Falscher File-Deskriptor.",
    "Falsche Record-Nummer.",
    "Falscher File-Name.",
    "File-System fehlerhaft ???",
    "File-System existiert bereits.",
    "File-System kann nicht erzeugt werden.",
    "File-System kann nicht eroeffnet werden.",
    "File-System kann nicht geschlossen werden.",
    "Lesefehler.",
    "Schreibfehler.",
    "Fehler beim Positionieren.",
    "Record ist geloescht.",
    "File-System kann nicht geloescht werden.",
};

int last_error = 0;
const char* last_message = "";
const char* op_name = "";

int fail(int code)
{
    last_error = code;
    last_message = kMessages[code];
    std::printf("vlenio: %s: %s\n", op_name, last_message);
    std::fflush(stdout);
    return -1;
}

struct Op {
    explicit Op(const char* name) { op_name = name; }
};

// ---------------------------------------------------------------- slots

struct Slot {
    char state; // 0 free, '!' open and written out, '*' changed
    bool readonly;
    int fd;
    uint8_t raw[kHeaderSize]; // signature, state byte and the header bytes as read
    Header h;
    int32_t entNo; // -1: none in memory
    int32_t entFirst, entLen;
    char entState;
    bool entDirty;
    uint8_t* entKey;
    int64_t curOff, curStart; // current block (-1 none)
    int32_t curNext, curLen;
    char path[kPathMax + 1];
    char* native;
    // The directory mapped into memory (shared with the file), so that
    // entries move without a system call each; null when not mapped.
    uint8_t* dirMap;
    size_t dirMapLen;
    int64_t dirMapBase;              // file offset of the mapping's start
    int32_t dirMapPos, dirMapSize;   // the directory it was made for
    bool dirMapRefused;              // mapping that directory failed
    bool dirWritten;                 // the directory was written whole since it moved last
    // The block header this file wrote last: taking that block again (the
    // head of the free list, mostly) then needs no read.
    int64_t hdrOff; // -1: none
    int32_t hdrNext, hdrLen;
    // Room taken ahead at the file's end for a run of small records (and
    // moving directories), which then go through a mapping shared with the
    // file instead of a write each: the file's contents end at fileEnd
    // (where writes alone would have ended it); blocks up to reserveEnd are
    // allocated, so that no store through the mapping can find the disk
    // full. The room is cut off again at every sync, flush and close.
    int64_t fileEnd, reserveEnd;
    uint8_t* tailMap; // null when not mapped
    size_t tailLen;
    int64_t tailBase;   // file offset of the mapping's start
    int64_t tailChunk;  // room taken last, 0 none since the last cut
    int64_t tailReady;  // pages of the mapping entered writable up to here
    int64_t tailWindow; // and how many are entered at a time
    int64_t tailRun;    // bytes appended by writes since the last cut
    bool tailRefused;   // taking room failed: writes only, until the next cut
    // A file opened to read only with a read buffer: small reads are served
    // from one window of the file read at once (null: every read is a
    // read of the file), and the directory's entries from a second window
    // of the same size (null: from the mapped directory).
    uint8_t* ahead;
    int64_t aheadCap, aheadOff, aheadLen;
    uint8_t* dirAhead;
    int64_t dirAheadOff, dirAheadLen;
};

Slot** slots = nullptr;
int slot_count = 0;
bool exit_hook = false;

Slot* slot_of(int h)
{
    if (h < 0 || h >= slot_count || !slots[h] || !slots[h]->state) return nullptr;
    return slots[h];
}

Slot* checked(int h)
{
    Slot* s = slot_of(h);
    if (!s) fail(VIO_ERR_HANDLE);
    return s;
}

int take_slot()
{
    for (int i = 0; i < slot_count; ++i)
        if (!slots[i]->state) return i;
    int grown = slot_count + 20;
    auto** t = static_cast<Slot**>(QVEMemRealloc(__FILE__, __LINE__, "VLEN_SLOT", slots, sizeof(Slot*) * grown));
    if (!t) return -1;
    slots = t;
    for (int i = slot_count; i < grown; ++i) {
        slots[i] = static_cast<Slot*>(QVEMemCalloc(__FILE__, __LINE__, "VLEN_SLOT", 1, sizeof(Slot)));
        if (!slots[i]) {
            int got = i;
            int first = slot_count;
            slot_count = got;
            return got > first ? first : -1;
        }
    }
    int first = slot_count;
    slot_count = grown;
    return first;
}

int64_t capacity_of(const Slot* s, int32_t len)
{
    return roundup(int64_t(len) + 8, s->h.blockUnit) - 8;
}

// Steps a chain may take before it must have ended: one per unit of the
// storage area. More means a cycle.
int64_t chain_limit(const Slot* s)
{
    return int64_t(s->h.storageEnd) / s->h.blockUnit + 1;
}

void forget_block(Slot* s)
{
    s->curOff = -1;
    s->curStart = -1;
}

// ---------------------------------------------------------------- raw I/O

// Bytes [off, off + len) of the file through a window of aheadCap bytes
// (len at most that), read anew from `off` on when they lie outside it.
bool window_read(Slot* s, uint8_t* window, int64_t* windowOff, int64_t* windowLen, void* buf,
                 int64_t len, int64_t off)
{
    if (off < *windowOff || off + len > *windowOff + *windowLen) {
        // The window from here on; short at the file's end as the read
        // itself would be.
        int64_t n = plat_fs_pread(s->fd, window, static_cast<size_t>(s->aheadCap), off);
        *windowOff = off;
        *windowLen = n < 0 ? 0 : n;
        if (*windowLen < len) return false;
    }
    std::memcpy(buf, window + (off - *windowOff), static_cast<size_t>(len));
    return true;
}

bool pread_all(Slot* s, void* buf, int64_t len, int64_t off)
{
    // The room ahead reads as zeros; past the contents a read fails as
    // it would at the file's end.
    if (off + len > s->fileEnd && s->reserveEnd > s->fileEnd) return false;
    if (s->ahead && len <= s->aheadCap) return window_read(s, s->ahead, &s->aheadOff, &s->aheadLen, buf, len, off);
    return plat_fs_pread(s->fd, buf, static_cast<size_t>(len), off) == len;
}

// Room is taken in growing pieces: a small one first (a file that gets a
// few records between flushes takes little), then whole large pages, whose
// mappings need one entry per 2 MB instead of one per page.
constexpr int64_t kHugeUnit = int64_t(2) << 20;
constexpr int64_t kFirstChunk = 256 << 10, kLastChunk = int64_t(16) << 20;
constexpr int64_t kSmallWindow = 64 << 10;
constexpr int64_t kRunBeforeRoom = 64 << 10;

void unmap_tail(Slot* s)
{
    if (s->tailMap) munmap(s->tailMap, s->tailLen);
    s->tailMap = nullptr;
}

// Takes room ahead for a write that ends at `need` past the file's end and
// maps the file from `from` to the room's end. False when that cannot be
// had (no space, a file system without allocation ahead, no mapping): the
// write then goes the ordinary way and fails there if it must.
bool take_room(Slot* s, int64_t from, int64_t need)
{
    int64_t page = sysconf(_SC_PAGESIZE);
    if (page <= 0) return false;
    int64_t chunk = !s->tailChunk ? kFirstChunk : std::min(std::max(s->tailChunk * 2, kHugeUnit), kLastChunk);
    bool huge = chunk >= kHugeUnit;
    int64_t base = from / page * page, end = roundup(need, huge ? kHugeUnit : page) + chunk;
    unmap_tail(s);
    // The whole mapped range is allocated, holes left by earlier writes too.
    int rc;
    do rc = fallocate(s->fd, 0, base, end - base);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // A part may have been taken: the file goes back to its length.
        if (plat_fs_size(s->fd) != s->reserveEnd && ftruncate(s->fd, s->reserveEnd) != 0)
            s->reserveEnd = std::max(s->reserveEnd, plat_fs_size(s->fd));
        s->tailRefused = true;
        return false;
    }
    s->reserveEnd = std::max(s->reserveEnd, end);
    s->tailChunk = chunk;
    size_t len = size_t(end - base);
    void* m = MAP_FAILED;
    if (huge) {
        // An address that lies to the large pages as the file offset does:
        // taken from a larger reservation, whose rest is given back.
        void* r = mmap(nullptr, len + size_t(kHugeUnit), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (r != MAP_FAILED) {
            uintptr_t lo = reinterpret_cast<uintptr_t>(r), want = uintptr_t(base % kHugeUnit);
            uintptr_t at = (lo + uintptr_t(kHugeUnit) - 1) / uintptr_t(kHugeUnit) * uintptr_t(kHugeUnit) + want;
            if (at - lo >= uintptr_t(kHugeUnit)) at -= uintptr_t(kHugeUnit);
            m = mmap(reinterpret_cast<void*>(at), len, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, s->fd, base);
            if (m == MAP_FAILED) {
                munmap(r, len + size_t(kHugeUnit));
            } else {
                if (at > lo) munmap(r, at - lo);
                uintptr_t hi = lo + len + uintptr_t(kHugeUnit);
                if (at + len < hi) munmap(reinterpret_cast<void*>(at + len), hi - (at + len));
#ifdef MADV_HUGEPAGE
                madvise(m, len, MADV_HUGEPAGE);
#endif
            }
        }
    } else {
        m = mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_SHARED, s->fd, base);
    }
    if (m == MAP_FAILED) {
        s->tailRefused = true; // the room stays until the next cut
        return false;
    }
    // No reading ahead when pages are entered: it would fill the next large
    // page's place with small ones.
    madvise(m, len, MADV_RANDOM);
    s->tailMap = static_cast<uint8_t*>(m);
    s->tailLen = len;
    s->tailBase = base;
    s->tailReady = base;
    s->tailWindow = huge ? kHugeUnit : kSmallWindow;
    return true;
}

// Where bytes [off, off + len) are to be stored in the mapping, or null
// when they go through a write. Bytes that fall into the mapped room go
// there whatever their size; only writes marked `grow` take room when they
// pass its end: the block of a small record and a moving directory.
// Large records go the ordinary way.
uint8_t* mapped_place(Slot* s, int64_t off, int64_t len, bool grow)
{
    if (s->readonly) return nullptr;
    bool inside = s->tailMap && off >= s->tailBase && off + len <= s->tailBase + int64_t(s->tailLen);
    if (!inside) {
        if (!grow || off + len <= s->reserveEnd || s->tailRefused) return nullptr;
        // A few records between flushes are written as they come: room
        // pays only for a run of them.
        if (s->tailRun < kRunBeforeRoom) {
            s->tailRun += len;
            return nullptr;
        }
        if (!take_room(s, off, off + len)) return nullptr;
    }
#ifdef MADV_POPULATE_WRITE
    // Pages are entered writable a window at a time, in place of a fault
    // at the first store to each.
    if (off + len > s->tailReady) {
        int64_t from = std::max(s->tailReady, off / s->tailWindow * s->tailWindow);
        int64_t to = std::min(s->tailBase + int64_t(s->tailLen), roundup(off + len, s->tailWindow));
        // Where that is refused the stores fault page by page.
        bool ready = madvise(s->tailMap + (from - s->tailBase), size_t(to - from), MADV_POPULATE_WRITE) == 0;
        s->tailReady = ready ? to : s->tailBase + int64_t(s->tailLen);
    }
#endif
    return s->tailMap + (off - s->tailBase);
}

// Cuts the room ahead off: the file ends where its contents end.
bool cut_room(Slot* s)
{
    unmap_tail(s);
    s->tailChunk = 0;
    s->tailRun = 0;
    s->tailRefused = false;
    if (s->reserveEnd > s->fileEnd) {
        if (ftruncate(s->fd, s->fileEnd) != 0) return false;
        s->reserveEnd = s->fileEnd;
    }
    return true;
}

bool pwrite_all(Slot* s, const void* buf, int64_t len, int64_t off, bool grow = false)
{
    if (off < s->hdrOff + 8 && s->hdrOff < off + len) s->hdrOff = -1;
    if (uint8_t* m = mapped_place(s, off, len, grow)) {
        std::memcpy(m, buf, static_cast<size_t>(len));
        s->fileEnd = std::max(s->fileEnd, off + len);
        return true;
    }
    bool ok = plat_fs_pwrite(s->fd, buf, static_cast<size_t>(len), off) == len;
    if (ok) {
        s->fileEnd = std::max(s->fileEnd, off + len);
        s->reserveEnd = std::max(s->reserveEnd, s->fileEnd);
    } else {
        // A write that failed on its way may have made the file longer.
        int64_t size = plat_fs_size(s->fd);
        if (size > s->reserveEnd) s->reserveEnd = size;
        s->fileEnd = std::max(s->fileEnd, std::min(size, off + len));
    }
    return ok;
}

// A block header: read and checked (offset, length inside the storage area).
bool read_block(Slot* s, int64_t off, int32_t* next, int32_t* len)
{
    if (!block_offset_ok(s->h, off)) return false;
    int32_t n, l;
    if (off == s->hdrOff) {
        n = s->hdrNext;
        l = s->hdrLen;
    } else {
        uint8_t b[8];
        if (!pread_all(s, b, 8, off)) return false;
        n = get32(b);
        l = get32(b + 4);
    }
    if (l < 0 || off + capacity_of(s, l) + 8 > s->h.storageEnd) return false;
    *next = n;
    *len = l;
    return true;
}

void remember_block(Slot* s, int64_t off, int32_t next, int32_t len)
{
    s->hdrOff = off;
    s->hdrNext = next;
    s->hdrLen = len;
}

bool write_block(Slot* s, int64_t off, int32_t next, int32_t len)
{
    uint8_t b[8];
    put32(b, next);
    put32(b + 4, len);
    if (!pwrite_all(s, b, 8, off)) return false;
    remember_block(s, off, next, len);
    return true;
}

bool write_signature(Slot* s)
{
    return pwrite_all(s, s->raw, 8, 0);
}

bool write_header(Slot* s)
{
    encode_header(s->h, s->raw);
    return pwrite_all(s, s->raw + 8, kHeaderSize - 8, 8);
}

// ---------------------------------------------------------------- entries

void unmap_directory(Slot* s)
{
    if (s->dirMap) munmap(s->dirMap, s->dirMapLen);
    s->dirMap = nullptr;
    s->dirMapRefused = false;
}

// Where entry r lies in the mapped directory, or null: the directory is
// mapped when first needed and again after it moved. The mapping shares
// the file's pages, so what is written there is in the file as a write
// would have put it (a killed program loses none of it, a sync commits
// it); without a mapping the entries go through reads and writes.
uint8_t* mapped_entry(Slot* s, int32_t r)
{
    const Header& h = s->h;
    if (h.dirPos < 0) return nullptr;
    if (s->dirMapPos != h.dirPos || s->dirMapSize != h.dirSize || (!s->dirMap && !s->dirMapRefused)) {
        unmap_directory(s);
        s->dirMapPos = h.dirPos;
        s->dirMapSize = h.dirSize;
        // Only a directory that the file holds whole: a page beyond the
        // file's end cannot be touched.
        int64_t page = sysconf(_SC_PAGESIZE), end = int64_t(h.dirPos) + h.dirSize;
        int64_t base = page > 0 ? h.dirPos / page * page : -1;
        void* m = MAP_FAILED;
        if (base >= 0 && plat_fs_size(s->fd) >= end)
            m = mmap(nullptr, size_t(end - base), s->readonly ? PROT_READ : PROT_READ | PROT_WRITE, MAP_SHARED,
                     s->fd, base);
        if (m == MAP_FAILED) {
            s->dirMapRefused = true;
            return nullptr;
        }
        s->dirMap = static_cast<uint8_t*>(m);
        s->dirMapLen = size_t(end - base);
        s->dirMapBase = base;
#ifdef MADV_POPULATE_WRITE
        // A directory that was just written whole (it moved) holds only
        // changed pages: they are entered writable at once, in place of a
        // fault at the first entry of each page.
        if (s->dirWritten && !s->readonly) madvise(m, s->dirMapLen, MADV_POPULATE_WRITE);
#endif
        s->dirWritten = false;
    }
    if (!s->dirMap) return nullptr;
    return s->dirMap + (h.dirPos - s->dirMapBase) + int64_t(r) * h.entrySize;
}

bool move_directory(Slot* s)
{
    Header& h = s->h;
    forget_block(s);
    int64_t old_pos = h.dirPos, old_size = h.dirSize, dest = h.storageEnd;
    // Large pieces: a directory of a file with many records moves in a
    // few transfers.
    static uint8_t buf[65536];
    for (int64_t done = 0; done < old_size;) {
        int64_t piece = std::min<int64_t>(sizeof buf, old_size - done);
        if (!pread_all(s, buf, piece, old_pos + done) || !pwrite_all(s, buf, piece, dest + done, true)) return false;
        done += piece;
    }
    int64_t grow = roundup(int64_t(std::max(h.nRec, 128)) * h.entrySize, h.blockUnit);
    if (dest + old_size + grow > INT32_MAX) return false;
    std::memset(buf, 0, sizeof buf);
    for (int64_t done = 0; done < grow;) {
        int64_t piece = std::min<int64_t>(sizeof buf, grow - done);
        if (!pwrite_all(s, buf, piece, dest + old_size + done, true)) return false;
        done += piece;
    }
    if (old_pos >= 0) {
        if (!write_block(s, old_pos, h.freeBlockHead, static_cast<int32_t>(old_size - 8))) {
            fail(VIO_ERR_WRITE);
            return false;
        }
        h.freeBlockHead = static_cast<int32_t>(old_pos);
    }
    h.dirPos = static_cast<int32_t>(dest);
    h.dirSize = static_cast<int32_t>(old_size + grow);
    h.storageEnd = h.dirPos + h.dirSize;
    s->dirWritten = true;
    // The header on disk follows at once (the file stays marked in work):
    // a repair after a crash then finds the directory where it now is.
    return write_header(s);
}

bool write_back(Slot* s)
{
    if (s->entNo < 0 || s->entNo >= s->h.nRec || !s->entDirty) return true;
    if (s->entState == kInWork) s->entState = kClean;
    if (int64_t(s->entNo + 1) * s->h.entrySize > s->h.dirSize && !move_directory(s)) return false;
    // The small entries of the system's files need no allocation.
    uint8_t small[64];
    std::vector<uint8_t> large;
    uint8_t* e = small;
    if (s->h.entrySize > int32_t(sizeof small)) {
        large.resize(static_cast<size_t>(s->h.entrySize));
        e = large.data();
    }
    put32(e, s->entFirst);
    put32(e + 4, s->entLen);
    e[8] = static_cast<uint8_t>(s->entState);
    if (s->h.keyLen) std::memcpy(e + 9, s->entKey, static_cast<size_t>(s->h.keyLen));
    uint8_t* m = s->readonly ? nullptr : mapped_entry(s, s->entNo);
    if (m)
        std::memcpy(m, e, static_cast<size_t>(s->h.entrySize));
    else if (!pwrite_all(s, e, s->h.entrySize, int64_t(s->h.dirPos) + int64_t(s->entNo) * s->h.entrySize))
        return false;
    s->entDirty = false;
    return true;
}

// Makes record r the entry in memory. -1 after a failure (code 2 and a
// damaged entry are reported, transfer failures are silent).
int load(Slot* s, int32_t r)
{
    if (r < 0 || r >= s->h.nRec) return fail(VIO_ERR_RECORD);
    if (r == s->entNo) return 0;
    if (!write_back(s)) return -1;
    forget_block(s);
    s->entNo = -1;
    int64_t at = int64_t(s->h.dirPos) + int64_t(r) * s->h.entrySize;
    // The whole entry in one transfer when it is small, as all of ours are.
    uint8_t small[64];
    uint8_t* fixed = small;
    if (s->h.entrySize <= int32_t(sizeof small)) {
        // A file read with a buffer reads its entries through their own
        // window: reading all of them in turn then costs a few reads,
        // where the mapping costs a fault per page and its removal.
        if (s->dirAhead) {
            if (!window_read(s, s->dirAhead, &s->dirAheadOff, &s->dirAheadLen, small, s->h.entrySize, at))
                return -1;
        } else if (const uint8_t* m = mapped_entry(s, r))
            std::memcpy(small, m, static_cast<size_t>(s->h.entrySize));
        else if (!pread_all(s, small, s->h.entrySize, at))
            return -1;
        if (s->h.keyLen) std::memcpy(s->entKey, small + kEntryFixed, static_cast<size_t>(s->h.keyLen));
    } else {
        if (!pread_all(s, fixed, kEntryFixed, at)) return -1;
        if (s->h.keyLen && !pread_all(s, s->entKey, s->h.keyLen, at + kEntryFixed)) return -1;
    }
    int32_t first = get32(fixed), len = get32(fixed + 4);
    char st = static_cast<char>(fixed[8]);
    // An entry is not trusted either: its chain must start in the storage
    // area and its state be one the file knows.
    bool ok = (st == kClean || st == kFreed) && len >= 0 &&
              (first == -1 ? len == 0 : block_offset_ok(s->h, first));
    if (!ok) return fail(VIO_ERR_READ);
    s->entNo = r;
    s->entFirst = first;
    s->entLen = len;
    s->entState = st;
    s->entDirty = false;
    return 0;
}

// The file on disk is marked in work before its first change.
bool mark_file(Slot* s)
{
    if (s->state != kInWork) {
        s->raw[7] = kInWork;
        if (!write_signature(s)) {
            fail(VIO_ERR_WRITE);
            return false;
        }
        s->state = kInWork;
    }
    return true;
}

bool mark_changed(Slot* s)
{
    if (s->state != kInWork) {
        s->raw[7] = kInWork;
        if (!write_signature(s)) {
            fail(VIO_ERR_WRITE);
            return false;
        }
        s->state = kInWork;
    }
    if (s->entNo >= 0) {
        s->entState = kInWork;
        s->entDirty = true;
    }
    return true;
}

bool new_record(Slot* s)
{
    if (!write_back(s)) return false;
    if (s->h.nRec == INT32_MAX) return false;
    s->h.nRec++;
    s->entNo = s->h.nRec - 1;
    s->entFirst = -1;
    s->entLen = 0;
    s->entState = kInWork;
    s->entDirty = true;
    if (s->h.keyLen) std::memset(s->entKey, 0, static_cast<size_t>(s->h.keyLen));
    forget_block(s);
    // The entry reaches the disk with the next write-back; only a directory
    // that is too small moves at once.
    if (int64_t(s->entNo + 1) * s->h.entrySize > s->h.dirSize && !move_directory(s)) return false;
    return true;
}

// Positions on record byte p of the entry in memory: the block holding it
// becomes the current block; returns the bytes from p to that block's end
// and the file offset of p, or -1 (reported, code 9).
int64_t seek_pos(Slot* s, int64_t p, int64_t* file_off)
{
    if (s->curOff < 0 || p < s->curStart) {
        if (s->entFirst < 0) return fail(VIO_ERR_READ);
        int32_t next, len;
        if (!read_block(s, s->entFirst, &next, &len)) return fail(VIO_ERR_READ);
        s->curOff = s->entFirst;
        s->curStart = 0;
        s->curNext = next;
        s->curLen = len;
    }
    int64_t steps = 0, limit = chain_limit(s);
    for (;;) {
        int64_t c = capacity_of(s, s->curLen);
        if (p < s->curStart + c) {
            *file_off = s->curOff + 8 + (p - s->curStart);
            return s->curStart + c - p;
        }
        if (s->curNext < 0 || s->curNext == s->curOff || ++steps > limit) return fail(VIO_ERR_READ);
        int32_t next, len;
        int64_t off = s->curNext;
        if (!read_block(s, off, &next, &len)) return fail(VIO_ERR_READ);
        s->curStart += c;
        s->curOff = off;
        s->curNext = next;
        s->curLen = len;
    }
}

// Reads n bytes from record position p of the entry in memory.
bool read_at(Slot* s, int64_t p, uint8_t* buf, int64_t n)
{
    while (n > 0) {
        int64_t off;
        int64_t room = seek_pos(s, p, &off);
        if (room < 0) return false;
        int64_t m = std::min(room, n);
        if (!pread_all(s, buf, m, off)) {
            fail(VIO_ERR_READ);
            return false;
        }
        buf += m;
        p += m;
        n -= m;
    }
    return true;
}

constexpr int64_t kJoinedWrite = 8192 - 8;

// A block and the first n bytes of its data in one transfer (n at most
// kJoinedWrite).
bool write_joined(Slot* s, int64_t off, int32_t next, int32_t len, const uint8_t* data, int64_t n)
{
    uint8_t joined[8 + kJoinedWrite];
    put32(joined, next);
    put32(joined + 4, len);
    std::memcpy(joined + 8, data, static_cast<size_t>(n));
    if (!pwrite_all(s, joined, 8 + n, off, true)) return false;
    remember_block(s, off, next, len);
    return true;
}

// Appends n bytes to the entry in memory (length L, target L + n).
bool append_data(Slot* s, const uint8_t* data, int64_t n)
{
    Header& h = s->h;
    int64_t L = s->entLen, T = L + n;
    if (T > INT32_MAX) return fail(VIO_ERR_WRITE), false;
    int64_t placed = L;
    int64_t next_place = h.freeBlockHead >= 0 ? h.freeBlockHead : h.storageEnd;
    auto put = [&](int64_t off, int64_t count) -> bool {
        if (!pwrite_all(s, data + (placed - L), count, off)) {
            fail(VIO_ERR_WRITE);
            return false;
        }
        placed += count;
        return true;
    };
    // The rest of the data as the chain's last block at `off`: header and
    // data joined unless the data is large.
    auto put_last = [&](int64_t off, int64_t count) -> bool {
        if (count > kJoinedWrite) {
            if (!write_block(s, off, -1, static_cast<int32_t>(count))) return fail(VIO_ERR_WRITE), false;
            return put(off + 8, count);
        }
        if (!write_joined(s, off, -1, static_cast<int32_t>(count), data + (placed - L), count))
            return fail(VIO_ERR_WRITE), false;
        placed += count;
        return true;
    };

    if (s->entFirst < 0) {
        s->entFirst = static_cast<int32_t>(next_place);
        forget_block(s);
    } else {
        int64_t off;
        if (seek_pos(s, L > 0 ? L - 1 : 0, &off) < 0) return false;
        int64_t bstart = s->curStart, boff = s->curOff;
        int64_t cap = capacity_of(s, s->curLen);
        int64_t used = L - bstart;
        int64_t slack = cap - used;
        int32_t bnext = static_cast<int32_t>(next_place);
        int64_t blen = used;
        if (slack < n && boff + cap + 8 >= h.storageEnd) {
            // The last block of the storage area grows in place.
            int64_t end = boff + roundup(T - bstart + 8, h.blockUnit);
            if (end > INT32_MAX) return fail(VIO_ERR_WRITE), false;
            h.storageEnd = static_cast<int32_t>(end);
            slack = n;
        }
        if (slack > 0) {
            int64_t k = std::min(slack, n);
            if (!put(boff + 8 + used, k)) return false;
            blen = used + k;
            if (placed == T) bnext = -1;
        }
        if (!write_block(s, boff, bnext, static_cast<int32_t>(blen))) return fail(VIO_ERR_WRITE), false;
        s->curNext = bnext;
        s->curLen = static_cast<int32_t>(blen);
        if (placed == T) {
            s->entLen = static_cast<int32_t>(T);
            return true;
        }
    }

    int64_t steps = 0, limit = chain_limit(s);
    while (h.freeBlockHead >= 0) {
        int64_t foff = h.freeBlockHead;
        int32_t fnext, flen;
        if (++steps > limit || !read_block(s, foff, &fnext, &flen)) return fail(VIO_ERR_READ), false;
        h.freeBlockHead = fnext;
        int64_t c = capacity_of(s, flen);
        int64_t r = T - placed;
        int64_t start = placed;
        if (r <= c) {
            if (!put_last(foff, r)) return false;
            int64_t u = roundup(r + 8, h.blockUnit);
            if (c > u) {
                int64_t tail = foff + u;
                if (!write_block(s, tail, h.freeBlockHead, static_cast<int32_t>(c - u)))
                    return fail(VIO_ERR_WRITE), false;
                h.freeBlockHead = static_cast<int32_t>(tail);
            }
            s->curOff = foff;
            s->curStart = start;
            s->curNext = -1;
            s->curLen = static_cast<int32_t>(r);
            s->entLen = static_cast<int32_t>(T);
            return true;
        }
        if (h.freeBlockHead >= 0) {
            if (!put(foff + 8, c)) return false;
        } else if (c <= kJoinedWrite) {
            // The free list's last block leads on to the rest at the end.
            fnext = h.storageEnd;
            if (!write_joined(s, foff, fnext, flen, data + (placed - L), c)) return fail(VIO_ERR_WRITE), false;
            placed += c;
        } else {
            if (!put(foff + 8, c)) return false;
            fnext = h.storageEnd;
            if (!write_block(s, foff, fnext, flen)) return fail(VIO_ERR_WRITE), false;
        }
        s->curOff = foff;
        s->curStart = start;
        s->curNext = fnext;
        s->curLen = flen;
    }

    int64_t rest = T - placed, start = placed, boff = h.storageEnd;
    int64_t end = boff + roundup(rest + 8, h.blockUnit);
    if (end > INT32_MAX) return fail(VIO_ERR_WRITE), false;
    if (!put_last(boff, rest)) return false;
    h.storageEnd = static_cast<int32_t>(end);
    s->curOff = boff;
    s->curStart = start;
    s->curNext = -1;
    s->curLen = static_cast<int32_t>(rest);
    s->entLen = static_cast<int32_t>(T);
    return true;
}

// Overwrites from p, appending what lies past the record's end.
bool write_at(Slot* s, int64_t p, const uint8_t* data, int64_t n)
{
    int64_t L = s->entLen;
    while (n > 0 && p < L) {
        int64_t off;
        int64_t room = seek_pos(s, p, &off);
        if (room < 0) return false;
        int64_t m = std::min({room, n, L - p});
        if (!pwrite_all(s, data, m, off)) return fail(VIO_ERR_WRITE), false;
        data += m;
        p += m;
        n -= m;
    }
    if (n > 0) {
        if (!mark_changed(s)) return false;
        return append_data(s, data, n);
    }
    return true;
}

// Links the record's chain in front of the free list (truncate step 2).
bool chain_into_free_list(Slot* s)
{
    if (s->h.freeBlockHead < 0) return true;
    int64_t off;
    if (seek_pos(s, s->entLen - 1, &off) < 0) return false;
    int32_t cap = static_cast<int32_t>(capacity_of(s, s->curLen));
    if (!write_block(s, s->curOff, s->h.freeBlockHead, cap)) return fail(VIO_ERR_WRITE), false;
    s->curNext = s->h.freeBlockHead;
    s->curLen = cap;
    s->h.freeBlockHead = -1;
    return true;
}

bool truncate_to(Slot* s, int64_t N)
{
    if (!mark_changed(s)) return false;
    if (s->entFirst >= 0 && s->entLen > 0 && !chain_into_free_list(s)) return false;
    if (N == 0) {
        if (s->entFirst >= 0) s->h.freeBlockHead = s->entFirst;
        s->entFirst = -1;
        s->entLen = 0;
        forget_block(s);
        return true;
    }
    int64_t off;
    if (seek_pos(s, N - 1, &off) < 0) return false;
    int64_t bstart = s->curStart, boff = s->curOff;
    int64_t cap = capacity_of(s, s->curLen);
    s->h.freeBlockHead = s->curNext;
    int64_t keep = N - bstart;
    if (!write_block(s, boff, -1, static_cast<int32_t>(keep))) return fail(VIO_ERR_WRITE), false;
    s->curNext = -1;
    s->curLen = static_cast<int32_t>(keep);
    int64_t u = roundup(keep + 8, s->h.blockUnit);
    if (cap > u) {
        if (!write_block(s, boff + u, s->h.freeBlockHead, static_cast<int32_t>(cap - u)))
            return fail(VIO_ERR_WRITE), false;
        s->h.freeBlockHead = static_cast<int32_t>(boff + u);
    }
    s->entLen = static_cast<int32_t>(N);
    return true;
}

// ---------------------------------------------------------------- flush

int flush_slot(Slot* s)
{
    if (s->raw[7] == kClean) return 0;
    if (!s->readonly) {
        // Data and entry first, committed; then the header that calls them clean.
        // The directory's mapping goes before the commit: pages that no
        // mapping holds are written out without being taken from it one by one.
        if (!write_back(s)) return fail(VIO_ERR_WRITE);
        unmap_directory(s);
        if (!cut_room(s) || plat_fs_sync(s->fd) != 0) return fail(VIO_ERR_WRITE);
        s->raw[7] = kClean;
        encode_header(s->h, s->raw);
        if (!pwrite_all(s, s->raw, kHeaderSize, 0) || plat_fs_sync(s->fd) != 0) {
            s->raw[7] = kInWork;
            return fail(VIO_ERR_WRITE);
        }
    }
    s->raw[7] = kClean;
    unmap_directory(s);
    int rc = plat_fs_close(s->fd);
    s->fd = plat_fs_open(s->native, s->readonly ? PLAT_FS_READ : PLAT_FS_READWRITE);
    if (rc != 0 || s->fd < 0) return fail(VIO_ERR_WRITE);
    s->state = kClean;
    return 0;
}

void release_slot(Slot* s)
{
    unmap_directory(s);
    unmap_tail(s);
    std::free(s->ahead);
    s->ahead = nullptr;
    std::free(s->dirAhead);
    s->dirAhead = nullptr;
    QVEMemFree(__FILE__, __LINE__, "VLEN_SLOT", s->entKey);
    QVEMemFree(__FILE__, __LINE__, "VLEN_SLOT", s->native);
    s->entKey = nullptr;
    s->native = nullptr;
    s->fd = -1;
    s->state = 0;
}

// Files still open reach the disk clean when the program ends normally.
void flush_at_exit()
{
    Op op("vioFlush");
    for (int i = 0; i < slot_count; ++i)
        if (slots[i] && slots[i]->state && slots[i]->fd >= 0) flush_slot(slots[i]);
}

// Record numbers of the writing operations: an existing record, or exactly
// nRec for a new one.
int prepare_write(Slot* s, int32_t rec)
{
    if (rec < 0 || rec > s->h.nRec) return fail(VIO_ERR_RECORD);
    if (rec == s->h.nRec) {
        if (!mark_file(s) || !new_record(s)) return -1;
        return 0;
    }
    return load(s, rec);
}

void set_in_use(Slot* s)
{
    s->entState = kInWork;
    s->entDirty = true;
}

} // namespace

// ================================================================ shared helpers

namespace vio {

const char* header_fault(const Header& h, int64_t size)
{
    if (h.blockUnit < 16) return "block unit";
    if (h.keyLen < 0 || h.keyLen > kMaxKeyLen) return "key length";
    if (h.entrySize != h.keyLen + kEntryFixed) return "entry size";
    int64_t first = roundup(kHeaderSize, h.blockUnit);
    if (h.storageEnd < first || h.storageEnd % h.blockUnit != 0 || h.storageEnd >= size + h.blockUnit)
        return "storage end";
    if (h.nRec < 0) return "record count";
    if (h.dirPos == -1) {
        if (h.dirSize != 0 || h.nRec != 0) return "directory";
    } else {
        if (h.dirPos < first || h.dirPos % h.blockUnit != 0 || h.dirSize <= 0 || h.dirSize % h.blockUnit != 0 ||
            int64_t(h.dirPos) + h.dirSize > h.storageEnd || int64_t(h.dirPos) + h.dirSize > size)
            return "directory";
        if (int64_t(h.nRec) * h.entrySize > h.dirSize) return "record count";
    }
    if (h.freeBlockHead != -1 && !block_offset_ok(h, h.freeBlockHead)) return "free list";
    if (h.freeRecHint < -1 || h.freeRecHint > h.nRec) return "free record";
    return nullptr;
}

int record_in_use(int handle, int32_t rec)
{
    Slot* s = slot_of(handle);
    if (!s || rec < 0 || rec >= s->h.nRec) return -1;
    // Only a damaged entry is reported; the error state stays as it was.
    const char* keep = op_name;
    int code = last_error;
    const char* msg = last_message;
    int r = load(s, rec);
    op_name = keep;
    last_error = code;
    last_message = msg;
    if (r != 0) return -1;
    return s->entState == kFreed ? 0 : 1;
}

bool full_name(const char* path, std::string& full)
{
    if (!path) return false;
    std::string name = path;
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
    if (name.empty() || name.size() > size_t(kPathMax)) return false;
    if (!plat_path_is_absolute(name)) {
        std::error_code ec;
        std::string cwd = std::filesystem::current_path(ec).string();
        if (ec) return false;
        name = plat_path_from_native(cwd) + "/" + name;
    }
    full = plat_path_normalize(name);
    return !full.empty() && full.size() <= size_t(kPathMax);
}

} // namespace vio

// ================================================================ files

int vioCreat(const char* path, int32_t minBlock, int32_t keyLen)
{
    Op op("vioCreat");
    std::string full;
    if (!full_name(path, full)) return fail(VIO_ERR_NAME);
    if (keyLen < 0) keyLen = 0;
    if (keyLen > kMaxKeyLen) return fail(VIO_ERR_CREATE);
    if (minBlock > (1 << 24)) return fail(VIO_ERR_CREATE);
    std::string native = plat_native(full);
    if (plat_fs_exists(native.c_str())) return fail(VIO_ERR_EXISTS);
    int fd = plat_fs_open(native.c_str(), PLAT_FS_CREATE_NEW, 0666);
    if (fd == -EEXIST) return fail(VIO_ERR_EXISTS);
    if (fd < 0) return fail(VIO_ERR_CREATE);
    Header h;
    h.blockUnit = std::max(minBlock, 8) + 8;
    h.storageEnd = static_cast<int32_t>(roundup(kHeaderSize, h.blockUnit));
    h.keyLen = keyLen;
    h.entrySize = keyLen + kEntryFixed;
    uint8_t raw[kHeaderSize] = {};
    std::memcpy(raw, kSignature, 7);
    raw[7] = kClean;
    encode_header(h, raw);
    raw[44] = kClean;
    if (plat_fs_pwrite(fd, raw, kHeaderSize, 0) != kHeaderSize || plat_fs_sync(fd) != 0) {
        plat_fs_close(fd);
        // A file without its start would block every later attempt.
        plat_fs_delete_file(native.c_str());
        return fail(VIO_ERR_WRITE);
    }
    if (plat_fs_close(fd) != 0) return fail(VIO_ERR_CLOSE);
    return 0;
}

int vioUnlink(const char* path)
{
    Op op("vioUnlink");
    std::string full;
    if (!full_name(path, full)) return fail(VIO_ERR_NAME);
    std::string native = plat_native(full);
    if (plat_fs_delete_file(native.c_str()) == 0) return 0;
    if (plat_fs_exists(native.c_str())) return fail(VIO_ERR_UNLINK);
    return -1;
}

int vioRename(const char* oldpath, const char* newpath)
{
    Op op("vioRename");
    std::string a, b;
    if (!full_name(oldpath, a) || !full_name(newpath, b)) return fail(VIO_ERR_NAME);
    if (plat_fs_rename_noreplace(plat_native(a).c_str(), plat_native(b).c_str()) != 0) return fail(VIO_ERR_NAME);
    return 0;
}

int vioExist(const char* path)
{
    Op op("vioExist");
    std::string full;
    if (!full_name(path, full)) {
        fail(VIO_ERR_NAME);
        return 0;
    }
    return plat_fs_exists(plat_native(full).c_str()) ? 1 : 0;
}

int vioOpen(const char* path, int32_t mode, int32_t bufSize)
{
    // The caller's read buffer serves a file opened to read only (nothing
    // this handle could write may then stand stale in it); it changes
    // nothing for a file opened to write.
    if (static_cast<uint32_t>(mode) > 2) return -1;
    Op op("vioOpen");
    int idx = take_slot();
    if (idx < 0) return fail(VIO_ERR_ALL_BUSY);
    std::string full;
    if (!full_name(path, full)) return fail(VIO_ERR_NAME);
    std::string native = plat_native(full);
    bool readonly = mode == 0;
    int fd = plat_fs_open(native.c_str(), readonly ? PLAT_FS_READ : PLAT_FS_READWRITE);
    if (fd < 0) return fail(VIO_ERR_OPEN);
    auto refuse = [&](int code) {
        plat_fs_close(fd);
        return fail(code);
    };
    uint8_t raw[kHeaderSize];
    if (plat_fs_pread(fd, raw, kHeaderSize, 0) != kHeaderSize) return refuse(VIO_ERR_READ);
    if (std::memcmp(raw, kSignature, 7) != 0 || raw[7] != kClean) return refuse(VIO_ERR_DAMAGED);
    int64_t size = plat_fs_size(fd);
    if (size < 0) return refuse(VIO_ERR_READ);
    Header h = decode_header(raw);
    if (header_fault(h, size)) return refuse(VIO_ERR_DAMAGED);

    Slot* s = slots[idx];
    s->entKey = static_cast<uint8_t*>(QVEMemCalloc(__FILE__, __LINE__, "VLEN_ENTRY", 1, size_t(h.entrySize)));
    s->native = QVEMemStrdup(__FILE__, __LINE__, "VLEN_SLOT", native.c_str());
    if (!s->entKey || !s->native) {
        QVEMemFree(__FILE__, __LINE__, "VLEN_ENTRY", s->entKey);
        QVEMemFree(__FILE__, __LINE__, "VLEN_SLOT", s->native);
        s->entKey = nullptr;
        s->native = nullptr;
        return refuse(VIO_ERR_OPEN);
    }
    s->readonly = readonly;
    s->fd = fd;
    std::memcpy(s->raw, raw, kHeaderSize);
    s->h = h;
    s->entNo = -1;
    s->entDirty = false;
    s->dirMap = nullptr;
    s->dirMapRefused = false;
    s->dirWritten = false;
    s->dirMapPos = s->dirMapSize = -1;
    s->hdrOff = -1;
    s->fileEnd = s->reserveEnd = size;
    s->tailMap = nullptr;
    s->tailChunk = 0;
    s->tailRun = 0;
    s->tailRefused = false;
    s->ahead = s->dirAhead = nullptr;
    s->aheadCap = s->aheadOff = s->aheadLen = s->dirAheadOff = s->dirAheadLen = 0;
    if (readonly && bufSize > 0) {
        s->ahead = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bufSize)));
        if (s->ahead) {
            s->aheadCap = bufSize;
            s->dirAhead = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bufSize)));
        }
    }
    forget_block(s);
    std::snprintf(s->path, sizeof s->path, "%s", full.c_str());
    s->state = kClean;
    if (!exit_hook) {
        exit_hook = true;
        std::atexit(flush_at_exit);
    }
    return idx;
}

const char* vioFileName(int handle)
{
    Op op("vioFileName");
    Slot* s = checked(handle);
    return s ? s->path : nullptr;
}

int vioInqKeySize(int handle)
{
    Op op("vioInqKeySize");
    Slot* s = checked(handle);
    return s ? s->h.keyLen : 0;
}

int vioClose(int handle)
{
    Op op("vioClose");
    Slot* s = checked(handle);
    if (!s) return -1;
    if (s->state == kInWork || s->raw[7] == kInWork || s->entDirty) {
        if (flush_slot(s) != 0) return fail(VIO_ERR_CLOSE);
    }
    bool cut = cut_room(s); // nothing left after a flush
    int rc = plat_fs_close(s->fd);
    release_slot(s);
    return rc == 0 && cut ? 0 : fail(VIO_ERR_CLOSE);
}

int vioFlush(int handle)
{
    Op op("vioFlush");
    Slot* s = checked(handle);
    if (!s) return -1;
    return flush_slot(s);
}

int vioSync(int handle)
{
    Op op("vioSync");
    Slot* s = checked(handle);
    if (!s) return -1;
    if (s->raw[7] == kClean || s->state == kClean) return 0;
    if (!write_signature(s) || !write_header(s) || !write_back(s) || !cut_room(s) || plat_fs_sync(s->fd) != 0)
        return fail(VIO_ERR_WRITE);
    s->state = kClean;
    return 0;
}

// ================================================================ records

namespace {

// The scan of vioAvl and vioReserve: the first freed record from the hint.
int32_t scan_free(Slot* s, bool* failed)
{
    *failed = false;
    if (s->h.freeRecHint < 0) return s->h.nRec;
    while (s->h.freeRecHint < s->h.nRec) {
        if (load(s, s->h.freeRecHint) != 0) {
            *failed = true;
            return -1;
        }
        if (s->entState == kFreed) return s->h.freeRecHint;
        s->h.freeRecHint++;
    }
    s->h.freeRecHint = -1;
    return s->h.nRec;
}

} // namespace

int vioAvl(int handle)
{
    Op op("vioAvl");
    Slot* s = checked(handle);
    if (!s) return -1;
    bool failed;
    int32_t r = scan_free(s, &failed);
    return failed ? -1 : r;
}

int vioReserve(int handle)
{
    Op op("vioReserve");
    Slot* s = checked(handle);
    if (!s) return -1;
    bool failed;
    int32_t r = scan_free(s, &failed);
    if (failed) return -1;
    if (r < s->h.nRec) {
        if (!mark_changed(s)) return -1;
        s->entFirst = -1;
        s->entLen = 0;
        if (s->h.keyLen) std::memset(s->entKey, 0, size_t(s->h.keyLen));
        return r;
    }
    if (!mark_file(s) || !new_record(s)) return -1;
    return s->entNo;
}

int vioNumRec(int handle)
{
    Op op("vioNumRec");
    Slot* s = checked(handle);
    return s ? s->h.nRec : -1;
}

int vioRecLen(int handle, int32_t rec)
{
    Op op("vioRecLen");
    Slot* s = checked(handle);
    if (!s || load(s, rec) != 0) return -1;
    if (s->entState == kFreed) return fail(VIO_ERR_DELETED);
    return s->entLen;
}

int vioFree(int handle, int32_t rec)
{
    Op op("vioFree");
    Slot* s = checked(handle);
    if (!s || load(s, rec) != 0) return -1;
    if (s->entState == kFreed) return fail(VIO_ERR_DELETED);
    if (s->entLen < 0) return fail(VIO_ERR_SEEK);
    int32_t old = s->entLen;
    if (!mark_changed(s)) return -1;
    if (s->entFirst >= 0) {
        if (s->entLen > 0 && !chain_into_free_list(s)) return -1;
        s->h.freeBlockHead = s->entFirst;
    }
    s->entFirst = -1;
    s->entLen = 0;
    s->entState = kFreed;
    s->entDirty = true;
    if (s->h.keyLen) std::memset(s->entKey, 0, size_t(s->h.keyLen));
    forget_block(s);
    if (s->h.freeRecHint == -1 || s->h.freeRecHint > rec) s->h.freeRecHint = rec;
    return old;
}

int vioTrunc(int handle, int32_t rec, int32_t length)
{
    Op op("vioTrunc");
    Slot* s = checked(handle);
    if (!s || load(s, rec) != 0) return -1;
    if (s->entState == kFreed) return fail(VIO_ERR_DELETED);
    if (length == s->entLen) return 0;
    if (length < 0 || length > s->entLen) return fail(VIO_ERR_SEEK);
    int32_t old = s->entLen;
    if (!truncate_to(s, length)) return -1;
    return old - length;
}

int vioRead(int handle, int32_t rec, void* buf)
{
    Op op("vioRead");
    Slot* s = checked(handle);
    if (!s || load(s, rec) != 0) return -1;
    if (s->entState == kFreed) return fail(VIO_ERR_DELETED);
    if (s->entLen == 0) return 0;
    if (!buf) return fail(VIO_ERR_READ);
    if (!read_at(s, 0, static_cast<uint8_t*>(buf), s->entLen)) return -1;
    return s->entLen;
}

int vioRdPrt(int handle, int32_t rec, int32_t pos, void* buf, int32_t count)
{
    Op op("vioRdPrt");
    Slot* s = checked(handle);
    if (!s) return -1;
    if (count == 0) return 0;
    if (load(s, rec) != 0) return -1;
    if (s->entState == kFreed) return fail(VIO_ERR_DELETED);
    if (count < 0 || pos < 0 || pos >= s->entLen || !buf) return fail(VIO_ERR_READ);
    int32_t n = std::min(count, s->entLen - pos);
    if (!read_at(s, pos, static_cast<uint8_t*>(buf), n)) return -1;
    return n;
}

int vioWrite(int handle, int32_t rec, const void* data, int32_t count)
{
    Op op("vioWrite");
    Slot* s = checked(handle);
    if (!s) return -1;
    if (rec < 0 || rec > s->h.nRec) return fail(VIO_ERR_RECORD);
    if (count < 0) {
        if (rec < s->h.nRec && load(s, rec) == 0 && s->entState != kFreed) return fail(VIO_ERR_SEEK);
        return fail(VIO_ERR_WRITE);
    }
    if (count > 0 && !data) return fail(VIO_ERR_WRITE);
    if (prepare_write(s, rec) != 0) return -1;
    if (s->entState != kFreed && s->entLen > count && !truncate_to(s, count)) return -1;
    if (!mark_changed(s)) return -1;
    set_in_use(s);
    if (count > 0 && !write_at(s, 0, static_cast<const uint8_t*>(data), count)) return -1;
    return count;
}

int vioWrPrt(int handle, int32_t rec, int32_t pos, const void* data, int32_t count)
{
    Op op("vioWrPrt");
    Slot* s = checked(handle);
    if (!s) return -1;
    if (rec < 0 || rec > s->h.nRec) return fail(VIO_ERR_RECORD);
    if (count < 0 || (count > 0 && !data)) return fail(VIO_ERR_WRITE);
    if (rec < s->h.nRec) {
        if (load(s, rec) != 0) return -1;
        if (pos < 0 || pos > s->entLen) return fail(VIO_ERR_WRITE);
    } else if (pos != 0) {
        return fail(VIO_ERR_WRITE);
    }
    if (prepare_write(s, rec) != 0 || !mark_changed(s)) return -1;
    set_in_use(s);
    if (count > 0 && !write_at(s, pos, static_cast<const uint8_t*>(data), count)) return -1;
    return count;
}

int vioApp(int handle, int32_t rec, const void* data, int32_t count)
{
    Op op("vioApp");
    Slot* s = checked(handle);
    if (!s) return -1;
    if (rec < 0 || rec > s->h.nRec) return fail(VIO_ERR_RECORD);
    if (count < 0 || (count > 0 && !data)) return fail(VIO_ERR_WRITE);
    if (prepare_write(s, rec) != 0 || !mark_changed(s)) return -1;
    set_in_use(s);
    if (count > 0 && !append_data(s, static_cast<const uint8_t*>(data), count)) return -1;
    return count;
}

int vioSetKey(int handle, int32_t rec, const void* key, int32_t length)
{
    Op op("vioSetKey");
    Slot* s = checked(handle);
    if (!s) return -1;
    if (length > s->h.keyLen || length < 0 || (length > 0 && !key)) return -1;
    if (load(s, rec) != 0 || !mark_changed(s)) return -1;
    set_in_use(s);
    if (length) std::memcpy(s->entKey, key, size_t(length));
    return 0;
}

int vioInqKey(int handle, int32_t rec, void* buf, int32_t length)
{
    Op op("vioInqKey");
    Slot* s = checked(handle);
    if (!s) return -1;
    if (length > s->h.keyLen || length < 0 || (length > 0 && !buf)) return -1;
    if (load(s, rec) != 0) return -1;
    if (length) std::memcpy(buf, s->entKey, size_t(length));
    return 0;
}

int vioGetErr(void)
{
    return last_error;
}

int vioPrErr(FILE* stream)
{
    if (!stream) return EOF;
    std::fprintf(stream, "\"%s\": %s\n", op_name, last_message);
    return std::fflush(stream);
}

// ================================================================ copy and dumps

int vioCopy(int handle, const char* path)
{
    Op op("vioCopy");
    Slot* src = checked(handle);
    if (!src) return -1;
    int32_t blockUnit = src->h.blockUnit, keyLen = src->h.keyLen;
    int copy = -1;
    uint8_t* key = nullptr;
    auto failure = [&]() {
        if (copy >= 0) vioClose(copy);
        QVEMemFree(__FILE__, __LINE__, "vioCopy", key);
        fail(VIO_ERR_WRITE);
        return -1;
    };
    if (vioCreat(path, blockUnit, keyLen) != 0) return failure();
    copy = vioOpen(path, 2, 0);
    if (copy < 0) return failure();
    if (keyLen > 0) {
        key = static_cast<uint8_t*>(QVEMemMalloc(__FILE__, __LINE__, "vioCopy", size_t(keyLen)));
        if (!key) return failure();
    }
    int32_t n = vioNumRec(handle);
    if (n < 0) return failure();
    uint8_t buf[1024];
    for (int32_t i = 0; i < n; ++i) {
        int32_t L = vioRecLen(handle, i);
        if (L > 0) {
            for (int32_t pos = 0; pos < L;) {
                int32_t piece = std::min<int32_t>(1024, L - pos);
                if (vioRdPrt(handle, i, pos, buf, piece) != piece) return failure();
                if (vioApp(copy, i, buf, piece) != piece) return failure();
                pos += piece;
            }
        } else {
            if (vioApp(copy, i, nullptr, 0) != 0) return failure();
            if (L == -1 && vioFree(copy, i) < 0) return failure();
        }
        if (L >= 0 && keyLen > 0) {
            if (vioInqKey(handle, i, key, keyLen) != 0 || vioSetKey(copy, i, key, keyLen) != 0) return failure();
        }
    }
    int rc = vioClose(copy);
    copy = -1;
    if (rc != 0) return failure();
    QVEMemFree(__FILE__, __LINE__, "vioCopy", key);
    return n;
}

namespace {

int dump_record(FILE* f, Slot* s, int32_t rec)
{
    if (load(s, rec) != 0) return -1;
    const char* st = s->entState == kClean ? "ok" : s->entState == kInWork ? "in Arbeit"
                   : s->entState == kFreed ? "geloescht" : "??????";
    std::fprintf(f, "Satz %ld ----->\n", long(rec));
    std::fprintf(f, "....Satz-Status..........%s\n", st);
    std::fprintf(f, "....Satzlaenge...........%ld\n", long(s->entLen));
    std::fprintf(f, "....Schluessel...........\n");
    if (s->h.keyLen > 0) Dump_Hex_Lines(f, s->entKey, s->h.keyLen);
    forget_block(s);
    int64_t off = s->entFirst, steps = 0, limit = chain_limit(s);
    for (long no = 1; off != -1; ++no) {
        int32_t next, len;
        if (++steps > limit || !read_block(s, off, &next, &len)) return fail(VIO_ERR_READ);
        std::fprintf(f, "....Speicherblock %ld ----->\n", no);
        std::fprintf(f, "........Position.........%ld\n", long(off));
        std::fprintf(f, "........Laenge...........%ld\n", long(capacity_of(s, len)));
        off = next;
    }
    return 0;
}

} // namespace

int vioDumpRec(FILE* stream, int handle, int32_t rec)
{
    Op op("vioDumpRec");
    Slot* s = checked(handle);
    if (!s || !stream) return -1;
    return dump_record(stream, s, rec);
}

int vioDump(FILE* stream, int handle)
{
    Op op("vioDump");
    Slot* s = checked(handle);
    if (!s || !stream) return -1;
    const char* st = s->state == kClean ? "ok" : s->state == kInWork ? "in Arbeit" : "??????";
    std::fprintf(stream, "Datei-Name...............%s\n", s->path);
    std::fprintf(stream, "Datei-Status.............%s\n", st);
    std::fprintf(stream, "Anzahl der Mapper........%ld\n", long(s->h.nRec));
    std::fprintf(stream, "Freier Speicherblock.....>=%ld\n", long(s->h.freeRecHint));
    std::fprintf(stream, "Minimale Blockgroesse....%ld\n", long(s->h.blockUnit - 8));
    std::fprintf(stream, "Freier Speicherbereich...%ld\n", long(s->h.storageEnd));
    std::fprintf(stream, "Schluessellaenge.........%d\n", int(s->h.keyLen));
    int result = 0;
    for (int32_t r = 0; r < s->h.nRec; ++r)
        if (dump_record(stream, s, r) != 0) result = -1;
    return result;
}
