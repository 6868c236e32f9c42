// B-tree index files: creating, opening, flushing and closing them, the
// slots of the open files, and the error report of every operation.
#include "treeio_core.h"

#include <plat/fs.h>
#include <plat/path.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

} // namespace

namespace tio {

const char* op_name = "";

// The code indexes kMessages directly, so it must lie between 0 and 15. A missing key is recorded
// but not printed, because searches and walks report it as an ordinary result.
[[gnu::noinline]] void set_error(int code)
{
    last_error = code;
    last_message = kMessages[code];
    if (code == TIO_ERR_NO_KEY) return;
    std::printf("treeio: \"%s\": %s\n", op_name, last_message);
    std::fflush(stdout);
}

// Returns -1 so that an operation can record its error and leave in one statement.
int fail(int code)
{
    set_error(code);
    return -1;
}

// ---------------------------------------------------------------- slots

Slot slots[TIO_MAX_FILES];
int cur_slot = -1; // slot of the operation in progress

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

} // namespace tio

namespace {

int16_t open_files = 0;

std::string native_of(const char* path)
{
    return plat_native(path);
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
        // Starting from the kept header preserves any bytes that the fields below do not cover.
        std::memcpy(hd, s.header, kHeaderSize);
        // The whole name field is cleared first, so a shorter path leaves no tail of a longer one.
        // At most 79 bytes are copied, which keeps a terminating zero.
        std::memset(hd, 0, kNameSize);
        std::memcpy(hd, s.path.data(), std::min<size_t>(s.path.size(), kNameSize - 1));
        put32(hd + kOffFree, s.free_head);
        put32(hd + kOffRoot, s.root);
        put32(hd + kOffKeys, s.keys);
        put32(hd + kOffNodes, s.nodes);
        put32(hd + kOffSerial, s.serial);
        // tioOpen refuses a file whose mark is not 0, so this may be written only after the nodes
        // are synced.
        put16(hd + kOffMark, 0);
        // Nothing changed since the last flush: the file holds this header.
        if (s.header_marked || std::memcmp(hd, s.header, kHeaderSize) != 0) {
            if (plat_fs_pwrite(s.fd, hd, kHeaderSize, 0) != kHeaderSize) return fail(TIO_ERR_WRITE);
            if (plat_fs_sync(s.fd) != 0) return fail(TIO_ERR_WRITE);
            // The kept copy changes only after write and sync both succeed. After a failure it
            // still differs or the mark flag is still set, so the next flush writes the header
            // again.
            std::memcpy(s.header, hd, kHeaderSize);
        }
        s.header_marked = false;
    }
    // Closed and opened again, as the file's users have always seen it.
    int rc = plat_fs_close(s.fd);
    // Cleared before the result is tested, so a failed close or reopen leaves no stale descriptor
    // in the slot.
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
    // A slot whose reopen failed is still in use but has descriptor -1, and is passed over. The
    // result of each flush is ignored so that one bad file does not keep the others from being
    // flushed.
    for (int h = 0; h < TIO_MAX_FILES; ++h)
        if (slots[h].in_use && slots[h].fd >= 0) {
            cur_slot = h;
            flush_slot(h);
        }
}

int cmp_memcmp(const char* a, const char* b, size_t n) { return std::memcmp(a, b, n); }
// Unlike memcmp, this stops at a zero byte, so bytes behind a terminator do not distinguish two
// keys.
int cmp_strncmp(const char* a, const char* b, size_t n) { return std::strncmp(a, b, n); }

} // namespace

// ================================================================ files

int tioCreat(const char* path, int32_t keylen, int32_t type, char dup)
{
    Operation op("tioCreat");
    if (keylen <= 0) return fail(TIO_ERR_PARAM);
    // With duplicates, each stored key carries a 4-byte serial behind the user key. A user length
    // of 10 is stored as 14, and the limit applies to the stored length.
    int32_t stored = keylen + (dup ? 4 : 0);
    if (stored > kMaxKeyLen) return fail(TIO_ERR_PARAM);
    if (!path || !*path) return fail(TIO_ERR_CREATE);
    // The zeroed fields already describe an empty index: no root, no free list, no keys or nodes,
    // and a clear mark.
    uint8_t h[kHeaderSize] = {};
    std::memcpy(h, path, std::min<size_t>(std::strlen(path), kNameSize - 1));
    std::string native = native_of(path);
    if (plat_fs_exists(native.c_str())) return fail(TIO_ERR_EXISTS);
    int fd = plat_fs_open(native.c_str(), PLAT_FS_CREATE_NEW);
    // The file may appear between the check above and this open; the caller gets the same code
    // either way.
    if (fd == -EEXIST) return fail(TIO_ERR_EXISTS);
    if (fd < 0) return fail(TIO_ERR_CREATE);
    // A stored length of 14 gives 14 * 14 + 120 = 316 bytes per node. header_fault recomputes this
    // at every open, so both must use the same formula.
    put32(h + kOffNodeSize, node_size_for(stored));
    // Going through unsigned char keeps a flag with the high bit set from becoming negative.
    put16(h + kOffDup, static_cast<int16_t>(static_cast<unsigned char>(dup)));
    put16(h + kOffFormat, TIO_FORMAT);
    // An unknown type is stored as TIO_CMP_STRNCMP rather than refused.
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
    // The lowest free slot becomes the handle. It stays untouched until every check on the file
    // has passed.
    int h = 0;
    while (h < TIO_MAX_FILES && slots[h].in_use) ++h;
    if (h == TIO_MAX_FILES) return fail(TIO_ERR_ALL_BUSY);
    if (!path || !*path) return fail(TIO_ERR_OPEN);
    std::string native = native_of(path);
    bool readonly = mode == 0;
    int fd = plat_fs_open(native.c_str(), readonly ? PLAT_FS_READ : PLAT_FS_READWRITE);
    if (fd < 0) return fail(TIO_ERR_OPEN);
    // Every refusal after the open must go through here, or the descriptor would leak.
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
    // Rounded up: with 316-byte nodes, 317 bytes behind the header count as 2 slots.
    int64_t nslots = slots_for(length, hd.node_size);
    if (nslots > INT32_MAX) return refuse(TIO_ERR_DAMAGED);
    if (hd.root != 0 && !slot_offset_ok(hd.root, hd.node_size, nslots)) return refuse(TIO_ERR_DAMAGED);
    // The free list: every link a node slot, and an end within as many
    // steps as there are slots (a cycle never ends).
    int32_t free_count = 0;
    // The first four bytes of a free node hold the offset of the next one, and 0 ends the list.
    // With 3 slots, a cycle passes at counts 0, 1 and 2 and is refused at 3.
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
    // The caller's function is used only for a file of type TIO_CMP_USER; if it is null there,
    // strncmp takes its place.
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

    // A node holds at most 14 keys, so 100 keys in 5 nodes cannot be right. With 12 slots and 2 of
    // them free, the node count becomes 10; the key count stays. The 64-bit product cannot
    // overflow.
    if (s.keys >= 1 && int64_t(s.keys) > int64_t(kMaxKeys) * s.nodes) {
        std::printf("tioOpen(%s): nKeys = %ld, numRecs = %ld falsch !!!\n", path, long(s.keys), long(s.nodes));
        int32_t remainder = s.slots - free_count;
        if (remainder > 0) {
            s.nodes = remainder;
            std::printf("tioOpen: numFileRecs = %ld, numRecs = %ld korrigiert !!!\n", long(s.slots), long(s.nodes));
        }
        std::fflush(stdout);
    }
    // One registration is enough, since the handler goes through all slots.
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
    // If the flush fails, the slot is not released and the handle stays in use.
    if (flush_slot(handle) != 0) return -1;
    // Cached nodes are found by slot number and offset, so they must go before another file can
    // take this slot.
    drop_entries(handle);
    Slot& s = slots[handle];
    // Saved because the slot is released before the close; even a failing close frees the handle.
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

// Failures return -1 without recording or printing an error.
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

// Bypasses check_handle, so a bad handle gives 0, the same as a file without duplicates, and
// records no error.
char tioDup(int handle)
{
    if (handle < 0 || handle >= TIO_MAX_FILES || !slots[handle].in_use) return 0;
    return static_cast<char>(slots[handle].dup);
}

// Successful operations do not reset this, so it is meaningful only after a failure.
int tioGetErr(void) { return last_error; }

void tioPrErr(FILE* stream)
{
    if (!stream) return;
    std::fprintf(stream, "\"%s\": %s\n", op_name, last_message);
    std::fflush(stream);
}

// Reads in pieces and stops at the first short one. Asked for 40000 bytes with 20000 left, it gets
// 16384, then 3616, and returns 20000. An error returns -1 even when earlier pieces arrived.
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

// A short piece ends the loop too, so the caller must compare the result with len to know that
// everything was written.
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
