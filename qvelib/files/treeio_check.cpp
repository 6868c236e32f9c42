// Maintenance of index files on disk: dump, check and repair. These read
// the file directly, so they also work on files left in change, which
// tioOpen refuses.
#include "treeio_int.h"

#include <plat/fs.h>
#include <plat/path.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace tio;

namespace {

// Opens an index file by its header, walks its tree in key order and its free list, and compares
// what it finds with the header's counts. Dump, check and repair each get the file through
// open_raw; the RawFile owns the descriptor and closes it when it goes out of scope. Dump prints
// slot after slot, while check and repair hand a Walk to check_raw. Repair chooses by the result:
// with no fault in the tree it rewrites free list and header in place, otherwise it inserts the
// keys the Walk collected into a new file and swaps the two by renaming.
struct RawFile {
    int fd = -1;
    Header h{};
    int64_t length = 0;
    int64_t slots = 0;
    int userlen = 0;
    TIO_CMP_FCT cmp = nullptr;
    ~RawFile() {
        if (fd >= 0) plat_fs_close(fd);
    }
};

int cmp_memcmp(const char* a, const char* b, size_t n) { return std::memcmp(a, b, n); }
int cmp_strncmp(const char* a, const char* b, size_t n) { return std::strncmp(a, b, n); }

void say(FILE* out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void say(FILE* out, const char* fmt, ...)
{
    // A null `out` silences every report, so callers need not test it; the faults are still
    // counted.
    if (!out) return;
    va_list args;
    va_start(args, fmt);
    std::vfprintf(out, fmt, args);
    va_end(args);
}

// -1 when the file has no usable header (reported to `out`).
int open_raw(const char* path, TIO_CMP_FCT cmp, RawFile& f, FILE* out, bool writable = false)
{
    std::string native = plat_native(path ? path : "");
    f.fd = plat_fs_open(native.c_str(), writable ? PLAT_FS_READWRITE : PLAT_FS_READ);
    if (f.fd < 0) {
        // The literal is split after the escape because a hex escape takes every hex digit that
        // follows, and the two f would become part of it. A failed open gives the negated error
        // number.
        say(out, "%s: kann nicht ge\x94""ffnet werden (%s)\n", path ? path : "", std::strerror(-f.fd));
        return -1;
    }
    uint8_t raw[kHeaderSize];
    if (plat_fs_pread(f.fd, raw, kHeaderSize, 0) != kHeaderSize) {
        say(out, "%s: Kopf unvollst\x84ndig\n", path);
        return -1;
    }
    f.h = decode_header(raw);
    // The header has to pass before its node size and key length are used for the slot count and
    // the user length below.
    if (const char* why = header_fault(f.h)) {
        say(out, "%s: Kopf fehlerhaft: %s\n", path, why);
        return -1;
    }
    f.length = plat_fs_size(f.fd);
    f.slots = slots_for(f.length, f.h.node_size);
    // With duplicates the stored key ends in a 4-byte serial number that the comparison function
    // must not see: a stored length of 24 leaves 20 bytes for the user's key.
    f.userlen = f.h.keylen - (f.h.dup ? 4 : 0);
    // A file of the user type opened without a function falls back to strncmp, so keys that follow
    // another order can then be reported as not ascending.
    f.cmp = f.h.type == TIO_CMP_MEMCMP ? cmp_memcmp : f.h.type == TIO_CMP_USER && cmp ? cmp : cmp_strncmp;
    return 0;
}

bool read_image(const RawFile& f, int64_t off, uint8_t* img)
{
    // Cleared first, so that after a short read the rest of the image is zero; the dump still
    // prints such a slot.
    std::memset(img, 0, kImageSize);
    return plat_fs_pread(f.fd, img, static_cast<size_t>(f.h.node_size), off) == f.h.node_size;
}

// Orders two stored keys as the tree does: the user part first, then, in files with duplicates,
// the serial number. Equal user keys are therefore still distinct entries with a fixed order.
int compare(const RawFile& f, const uint8_t* a, const uint8_t* b)
{
    int r = f.cmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b), static_cast<size_t>(f.userlen));
    if (r != 0 || !f.h.dup) return r;
    int32_t sa = get32(a + f.userlen), sb = get32(b + f.userlen);
    // Two comparisons instead of a subtraction, which could overflow: 5 against 3 gives 1 - 0 = 1,
    // and 3 against 5 gives 0 - 1 = -1.
    return (sa > sb) - (sa < sb);
}

// Makes a key printable: zero bytes at its end are padding and are cut, other bytes outside
// printable ASCII, quotes and backslashes appear as hex. The bytes 41 42 07 00 00 come out as AB
// followed by the escape for 07. Zeros before the last non-zero byte stay visible.
std::string show_key(const RawFile& f, const uint8_t* k)
{
    int n = f.userlen;
    while (n > 0 && k[n - 1] == 0) --n;
    std::string s = "\"";
    for (int i = 0; i < n; ++i) {
        if (k[i] >= 0x20 && k[i] < 0x7f && k[i] != '"' && k[i] != '\\') {
            s += static_cast<char>(k[i]);
        } else {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02X", k[i]);
            s += b;
        }
    }
    s += "\"";
    if (f.h.dup) s += " #" + std::to_string(get32(k + f.userlen));
    return s;
}

// The reverse of kHeaderSize + i * node_size; slots count from 0, so the node right behind the
// header is slot 0.
int64_t slot_of(const RawFile& f, int64_t off) { return (off - kHeaderSize) / f.h.node_size; }

// The free list as far as it is sound: offsets in order; `fault` says why
// it ends early.
std::vector<int32_t> walk_free(const RawFile& f, const char*& fault)
{
    std::vector<int32_t> list;
    std::set<int32_t> seen;
    fault = nullptr;
    for (int32_t link = f.h.free_head; link != 0;) {
        // Tested before the link is followed, so a damaged link never becomes a read position.
        if (!slot_offset_ok(link, f.h.node_size, f.slots)) {
            fault = "Verweis ausserhalb der Datei";
            break;
        }
        // A link to a slot already listed would make the walk endless; the list collected up to
        // there is kept.
        if (!seen.insert(link).second) {
            fault = "Kreis in der Freiliste";
            break;
        }
        // Listed before its own link is read: a slot whose link cannot be read still counts as
        // free.
        list.push_back(link);
        uint8_t w[4];
        if (plat_fs_pread(f.fd, w, 4, link) != 4) {
            fault = "Lesefehler";
            break;
        }
        link = get32(w);
    }
    return list;
}

// State of one walk through the tree. The depth-first visit feeds key_seen in key order, and the
// order test spans node borders because `prev` lives here and not in the visit of a node. One Walk
// serves one file, as nothing resets its counts.
struct Walk {
    const RawFile* f = nullptr;
    FILE* out = nullptr;
    bool salvage = false;          // collect keys, go on past faults
    std::set<int32_t> visited;
    int problems = 0;
    int32_t keys = 0, nodes = 0;
    int32_t leaf_depth = -1, max_depth = 0;
    int32_t max_serial = 0;
    std::vector<uint8_t> prev;     // last key in order
    bool have_prev = false;
    std::vector<std::pair<std::vector<uint8_t>, int32_t>> collected;

    void problem(int64_t off, const char* what) {
        ++problems;
        if (off) say(out, "Fehler: Slot %lld (@%lld): %s\n", (long long)slot_of(*f, off), (long long)off, what);
        else say(out, "Fehler: %s\n", what);
    }

    // Takes the next key in tree order. Equal keys count as a fault too, since with duplicates the
    // serial already tells them apart. `prev` moves on even after a fault, so one stray key does
    // not condemn all that follow: in 1, 9, 3, 4 only the 3 is reported.
    void key_seen(int64_t off, const uint8_t* k, int32_t value) {
        ++keys;
        if (f->h.dup) max_serial = std::max(max_serial, get32(k + f->userlen));
        if (have_prev && compare(*f, prev.data(), k) >= 0) problem(off, "Schl\x81ssel nicht aufsteigend");
        // Data values are never negative: a walk could not hand such a key out.
        if (value < 0) problem(off, "Datenwert negativ");
        prev.assign(k, k + f->h.keylen);
        have_prev = true;
        // Keys with a negative value are collected as well; tioRepairFile drops and counts them
        // when it fills the new file.
        if (salvage) collected.emplace_back(std::vector<uint8_t>(k, k + f->h.keylen), value);
    }

    // Checks a node and everything below it, children and keys alternating so that keys arrive in
    // order. The root has depth 1.
    void visit(int32_t off, int depth, bool is_root) {
        if (depth > kMaxDepth) {
            problem(off, "Baum tiefer als 10 Ebenen");
            return;
        }
        // Entered before the node is read, so faulty nodes are in the set too. A second arrival
        // ends here, which also stops a child link that leads back up the tree.
        if (!visited.insert(off).second) {
            problem(off, "Knoten mehrfach verwendet");
            return;
        }
        // Each level needs its own image: the loop below goes on reading keys from it after the
        // visits to the children return.
        uint8_t img[kImageSize];
        if (!read_image(*f, off, img)) {
            problem(off, "Knoten unvollst\x84ndig");
            return;
        }
        // A faulty node is not counted in `nodes` and its children are not followed, even when
        // salvaging: their links are not to be relied on, so keys reachable only through it are
        // lost.
        if (const char* why = node_fault(img, f->h.node_size, f->slots)) {
            problem(off, why);
            if (!salvage) return;
            // Keys of a node with a believable count are still worth keeping.
            int32_t n = img_count(img);
            // The keys lie behind the count's child and data pairs, so the count decides where
            // each key starts; outside this range no key can be located.
            if (n < 1 || n > kMaxKeys) return;
            for (int i = 0; i < n; ++i) key_seen(off, img_key(img, n, f->h.keylen, i), img_data(img, i));
            return;
        }
        ++nodes;
        max_depth = std::max(max_depth, depth);
        int32_t n = img_count(img);
        // Only the root may hold fewer than kMinKeys keys.
        if (!is_root && n < kMinKeys) problem(off, "Knoten unterf\x81llt");
        bool leaf = img_child0(img) == 0;
        if (leaf) {
            // The first leaf reached, the leftmost, sets the depth that all later leaves must
            // match.
            if (leaf_depth < 0) leaf_depth = depth;
            else if (leaf_depth != depth) problem(off, "Bl\x84tter auf verschiedenen Ebenen");
        }
        // Child 0 holds the keys below key 0, and child i those just above key i; hence the order
        // child0, key 0, child 0, key 1, child 1.
        if (!leaf) visit(img_child0(img), depth + 1, false);
        for (int i = 0; i < n; ++i) {
            key_seen(off, img_key(img, n, f->h.keylen, i), img_data(img, i));
            if (!leaf) visit(img_child(img, i), depth + 1, false);
        }
    }
};

// Fills `r` and returns 0 for a sound file, else 1. Two kinds of fault are kept apart: `problems`
// are faults of the tree itself, `counters_off` faults of what merely describes it. tioRepairFile
// relies on this split to decide whether the nodes can stay.
int check_raw(const RawFile& f, TIO_CMP_FCT, FILE* out, TIO_CHECK_RESULT& r, Walk& w)
{
    r = TIO_CHECK_RESULT{};
    r.header_keys = f.h.keys;
    r.header_nodes = f.h.nodes;
    r.slots = static_cast<int32_t>(f.slots);
    r.in_change = f.h.mark != 0;
    w.f = &f;
    w.out = out;
    // Root 0 is an empty tree, not a fault; all counts found then stay 0.
    if (f.h.root != 0) {
        if (!slot_offset_ok(f.h.root, f.h.node_size, f.slots)) w.problem(0, "Wurzel ausserhalb der Datei");
        else w.visit(f.h.root, 1, true);
    }
    r.problems = w.problems;
    r.keys = w.keys;
    r.nodes = w.nodes;
    r.depth = w.max_depth;
    r.max_serial = w.max_serial;

    const char* free_fault;
    std::vector<int32_t> free_list = walk_free(f, free_fault);
    r.free_nodes = static_cast<int32_t>(free_list.size());
    // Counted as a counter fault because the free list can be rebuilt from the tree: whatever the
    // tree does not use is free.
    if (free_fault) {
        say(out, "Freiliste: %s\n", free_fault);
        ++r.counters_off;
    }
    for (int32_t off : free_list)
        if (w.visited.count(off)) {
            say(out, "Freiliste: Slot %lld ist zugleich Knoten des Baums\n", (long long)slot_of(f, off));
            // Added to `r` only, since the walk's own count was copied above. A slot that is both
            // node and free makes repair take the way through a new file.
            ++r.problems;
        }
    if (r.keys != r.header_keys) {
        say(out, "Z\x84hler: %d Schl\x81ssel gefunden, Kopf sagt %d\n", r.keys, r.header_keys);
        ++r.counters_off;
    }
    if (r.nodes != r.header_nodes) {
        say(out, "Z\x84hler: %d Knoten gefunden, Kopf sagt %d\n", r.nodes, r.header_nodes);
        ++r.counters_off;
    }
    // Every slot must be either in the tree or free. With 10 slots, 7 nodes and 2 free, one slot
    // is lost to both and the line is reported.
    if (int64_t(r.nodes) + r.free_nodes != f.slots) {
        say(out, "Slots: %lld, davon %d im Baum und %d frei\n", (long long)f.slots, r.nodes, r.free_nodes);
        ++r.counters_off;
    }
    // Only a header value that is too small is a fault; a greater one is accepted.
    if (f.h.dup && r.max_serial > f.h.serial) {
        say(out, "Z\x84hler: Seriennummer %d im Baum, Kopf sagt %d\n", r.max_serial, f.h.serial);
        ++r.counters_off;
    }
    if (r.in_change) say(out, "Datei ist in Aenderung (nicht gesichert)\n");
    return r.problems == 0 && r.counters_off == 0 && !r.in_change ? 0 : 1;
}

std::string backup_name(const std::string& native)
{
    // Tries .bak, then .bak1 up to .bak999; an empty result means all of them exist.
    for (int i = 0; i < 1000; ++i) {
        std::string name = native + ".bak" + (i ? std::to_string(i) : "");
        if (!plat_fs_exists(name.c_str())) return name;
    }
    return std::string();
}

} // namespace

int tioDumpFile(const char* path, FILE* out)
{
    RawFile f;
    if (open_raw(path, nullptr, f, out) < 0) return -1;
    const Header& h = f.h;
    say(out, "Name: \"%s\"\n", h.name);
    say(out, "Freiliste %d, Wurzel %d, Schl\x81ssel %d, Knoten %d, Serie %d\n", h.free_head, h.root, h.keys, h.nodes,
        h.serial);
    say(out, "Knotengr\x94\xe1""e %d, \x8enderungsmarke %d, Duplikate %d, Format %d, Vergleich %d, Schl\x81ssell\x84nge %d\n",
        h.node_size, h.mark, h.dup, h.format, h.type, h.keylen);
    say(out, "L\x84nge %lld, Slots %lld\n", (long long)f.length, (long long)f.slots);
    const char* free_fault;
    std::vector<int32_t> free_list = walk_free(f, free_fault);
    std::set<int32_t> free_set(free_list.begin(), free_list.end());
    // Goes by position in the file, not along the tree, so slots that neither the tree nor the
    // free list reaches are shown too.
    for (int64_t i = 0; i < f.slots; ++i) {
        int64_t off = kHeaderSize + i * h.node_size;
        uint8_t img[kImageSize];
        bool whole = read_image(f, off, img);
        // Anything that is neither root nor on the free list is called a node, whether or not the
        // tree reaches it.
        const char* role = off == h.root ? "Wurzel" : free_set.count(static_cast<int32_t>(off)) ? "frei" : "Knoten";
        if (free_set.count(static_cast<int32_t>(off))) {
            say(out, "Slot %lld @%lld: frei, n\x84""chster %d\n", (long long)i, (long long)off, get32(img));
            continue;
        }
        int32_t n = img_count(img);
        say(out, "Slot %lld @%lld: %s, %d Schl\x81ssel, links %d%s\n", (long long)i, (long long)off, role, n,
            img_child0(img), whole ? "" : " (unvollst\x84ndig)");
        // Without a believable count the keys cannot be located; only the slot's heading line is
        // printed.
        if (n < 1 || n > kMaxKeys) continue;
        for (int k = 0; k < n; ++k)
            say(out, "  [%d] %s = %d, rechts %d\n", k, show_key(f, img_key(img, n, h.keylen, k)).c_str(),
                img_data(img, k), img_child(img, k));
    }
    say(out, "Freiliste:");
    if (free_list.empty()) say(out, " leer");
    for (int32_t off : free_list) say(out, " %d", off);
    say(out, "%s%s\n", free_fault ? " -- " : "", free_fault ? free_fault : "");
    return 0;
}

// Returns -1 when the file cannot be opened or its header is unusable, 0 when all is in order, 1
// on any fault or when the file is left in change.
int tioCheckFile(const char* path, TIO_CMP_FCT cmp, FILE* out, TIO_CHECK_RESULT* result)
{
    RawFile f;
    TIO_CHECK_RESULT r{};
    if (open_raw(path, cmp, f, out) < 0) {
        // The caller's result is set to zeros here, so it never keeps values of an earlier check.
        if (result) *result = r;
        return -1;
    }
    Walk w;
    int rc = check_raw(f, cmp, out, r, w);
    say(out, "%d Schl\x81ssel in %d Knoten, Tiefe %d, %d frei, %d Slots: %s\n", r.keys, r.nodes, r.depth, r.free_nodes,
        r.slots, rc == 0 ? "in Ordnung" : "FEHLERHAFT");
    if (result) *result = r;
    return rc;
}

int tioRepairFile(const char* path, TIO_CMP_FCT cmp, FILE* out)
{
    if (!path || !*path) return -1;
    std::string native = plat_native(path);
    TIO_CHECK_RESULT r{};
    Walk w;
    // Must be set before check_raw runs: the same walk that finds the faults also collects the
    // keys for the new file.
    w.salvage = true;
    Header h;
    {
        // The block closes the file before it is copied or renamed below; the header is copied out
        // because it is needed after that.
        RawFile f;
        if (open_raw(path, cmp, f, out) < 0) return -1;
        h = f.h;
        check_raw(f, cmp, out, r, w);
    }
    std::string backup = backup_name(native);
    if (backup.empty()) {
        say(out, "kein freier Name f\x81r die Sicherung\n");
        return -1;
    }

    if (r.problems == 0) {
        // The tree holds: keep its nodes, rebuild what describes them.
        int rc = plat_fs_copy_file(native.c_str(), backup.c_str());
        if (rc != 0) {
            say(out, "Sicherung %s misslungen (%s)\n", backup.c_str(), std::strerror(-rc));
            return -1;
        }
        RawFile f;
        if (open_raw(path, cmp, f, out, true) < 0) return -1;
        // The slots are taken from last to first, each linking to the one freed before it. With
        // slots 1 and 4 free, slot 4 gets link 0, slot 1 links to slot 4, and the head ends at
        // slot 1.
        int32_t head = 0;
        int32_t free_count = 0;
        uint8_t img[kImageSize];
        // Free list in ascending slot order, every free slot zeroed.
        for (int64_t i = f.slots - 1; i >= 0; --i) {
            int32_t off = static_cast<int32_t>(kHeaderSize + i * h.node_size);
            // With no problems found, `visited` holds exactly the tree's nodes. All other slots
            // become free, including those the old list had lost.
            if (w.visited.count(off)) continue;
            std::memset(img, 0, sizeof img);
            put32(img, head);
            if (plat_fs_pwrite(f.fd, img, static_cast<size_t>(h.node_size), off) != h.node_size) {
                say(out, "Schreibfehler\n");
                return -1;
            }
            head = off;
            ++free_count;
        }
        uint8_t hd[kHeaderSize];
        // Read again and patched field by field, so that the fields not set below keep their
        // bytes.
        if (plat_fs_pread(f.fd, hd, kHeaderSize, 0) != kHeaderSize) return -1;
        std::memset(hd, 0, kNameSize);
        // At most kNameSize - 1 bytes, so the cleared field always ends in a zero; a longer path
        // is cut.
        std::memcpy(hd, path, std::min<size_t>(std::strlen(path), kNameSize - 1));
        put32(hd + kOffFree, head);
        put32(hd + kOffKeys, r.keys);
        put32(hd + kOffNodes, r.nodes);
        // The serial number is never lowered: a header value of 40 stays although the greatest
        // serial in the tree is 37.
        put32(hd + kOffSerial, std::max(h.serial, r.max_serial));
        put16(hd + kOffMark, 0);
        // The first sync puts the rewritten free slots on disk before the header that points to
        // them and clears the change mark; the second makes the header itself lasting.
        if (plat_fs_sync(f.fd) != 0 || plat_fs_pwrite(f.fd, hd, kHeaderSize, 0) != kHeaderSize ||
            plat_fs_sync(f.fd) != 0) {
            say(out, "Schreibfehler\n");
            return -1;
        }
        say(out, "Baum in Ordnung: %d Schl\x81ssel in %d Knoten behalten (Kopf: %d Schl\x81ssel, %d Knoten), "
                 "%d freie Knoten; Sicherung %s\n",
            r.keys, r.nodes, r.header_keys, r.header_nodes, free_count, backup.c_str());
        return 0;
    }

    // The tree is broken: every key still reachable goes into a new file.
    RawFile order_ref;
    // Holds no descriptor; it only lends compare() the key layout and order of the old file after
    // that file is closed.
    order_ref.h = h;
    order_ref.userlen = h.keylen - (h.dup ? 4 : 0);
    order_ref.cmp = h.type == TIO_CMP_MEMCMP ? cmp_memcmp : h.type == TIO_CMP_USER && cmp ? cmp : cmp_strncmp;
    // Keys from a broken tree may come in any order. Sorting by the old serial as well puts
    // duplicates into the new file in their old sequence, and the stable sort leaves fully equal
    // keys in the order they were reached.
    std::stable_sort(w.collected.begin(), w.collected.end(), [&](const auto& a, const auto& b) {
        return compare(order_ref, a.first.data(), b.first.data()) < 0;
    });
    std::string fresh;
    for (int i = 0; i < 1000 && fresh.empty(); ++i) {
        std::string name = native + ".neu" + (i ? std::to_string(i) : "");
        if (!plat_fs_exists(name.c_str())) fresh = name;
    }
    if (fresh.empty()) return -1;
    // The tio functions take paths in the program's own form, the plat_fs functions the native
    // one; the name was built from the native path and has to be turned back.
    std::string fresh_sys = plat_path_from_native(fresh);
    // Created with the user length, without the 4 serial bytes that the old header's key length
    // includes.
    if (tioCreat(fresh_sys.c_str(), order_ref.userlen, h.type, static_cast<char>(h.dup)) != 0) return -1;
    int t = tioOpen(fresh_sys.c_str(), 1, cmp);
    if (t < 0) return -1;
    int32_t kept = 0, dropped = 0;
    for (const auto& [key, value] : w.collected) {
        if (value < 0) {
            ++dropped;
            continue;
        }
        // The key count before and after shows whether the insertion added a key: 12 before and 12
        // after means it was already there.
        int before = tioNumKeys(t);
        int v = tioInsert(t, key.data(), value);
        if (v < 0) {
            // The half-filled new file is closed and removed; the original has not been touched up
            // to here.
            tioClose(t);
            plat_fs_delete_file(fresh.c_str());
            return -1;
        }
        if (tioNumKeys(t) > before) ++kept;
        else ++dropped; // the same key reached twice
    }
    if (tioClose(t) != 0) return -1;
    // The original has to leave its name first, because neither rename replaces an existing file.
    // That also guards a backup name that was taken after it was chosen.
    int rc = plat_fs_rename_noreplace(native.c_str(), backup.c_str());
    if (rc == 0) rc = plat_fs_rename_noreplace(fresh.c_str(), native.c_str());
    if (rc != 0) {
        say(out, "Umbenennen misslungen (%s)\n", std::strerror(-rc));
        return -1;
    }
    // One open and close writes the file's own name into its header.
    t = tioOpen(path, 1, cmp);
    if (t < 0 || tioClose(t) != 0) return -1;
    say(out, "Baum fehlerhaft: %d Schl\x81ssel in neue Datei kopiert, %d verworfen (Kopf: %d Schl\x81ssel, %d Knoten); "
             "Sicherung %s\n",
        kept, dropped, r.header_keys, r.header_nodes, backup.c_str());
    return 0;
}
