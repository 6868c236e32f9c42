// Damaged index files: refused at open (code 4) or failing at the node that
// is wrong (code 9); never a crash, never an endless walk.
#include "qvetreeio.h"
#include "test_treeio_util.h"

#include <plat/text.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace test_treeio_damage {

using namespace keystest;

namespace {

// Room for 14 keys of 8 bytes and 120 bytes besides: 112 + 120 = 232. The cases below use the same
// formula for other key lengths.
constexpr int kNodeSize = 8 * 14 + 120;

// Keys have a fixed length of 8, so the rest is filled with zero bytes: K(7) is "k007" and four
// zeros.
std::string K(int i) {
    std::string k(8, '\0');
    std::snprintf(k.data(), 8, "k%03d", i);
    return k;
}

// A clean file of 100 keys (three levels are not needed: two suffice) with
// a free list of two nodes.
std::string sound_file(const TempDir& d) {
    // Keys 0 to 99 go in with their number as value and 99 down to 80 go out again, so 80 keys, 0
    // to 79, remain.
    std::string path = d / "base.idx";
    EXPECT_EQ(0, tioCreat(path.c_str(), 8, 7, 0));
    int h = tioOpen(path.c_str(), 1, nullptr);
    for (int i = 0; i < 100; ++i) tioInsert(h, K(i).data(), i);
    // Emptying the last leaves frees nodes through merges.
    for (int i = 99; i >= 80; --i) tioDelete(h, K(i).data());
    EXPECT_EQ(0, tioClose(h));
    // Read only after the close, when the pending changes are in the file and its mark is cleared.
    std::string b = trov_read_file(path);
    // The cyclic case needs two different nodes, a first and a last, to build its ring.
    EXPECT_GE(free_list(b).size(), 2u);
    return b;
}

int32_t root_of(const std::string& b) { return le32(b, 84); }
// Nodes follow a header of 116 bytes: slot(0) is 116, slot(1) is 348. An offset that is not 116
// plus a multiple of 232 lies between slots.
int32_t slot(int n) { return 116 + n * kNodeSize; }

// Runs every kind of operation; counts failures with code 9. Bounded: a
// damaged tree must not make stepping endless.
int exercise(int h, int& read_errors) {
    char out[9];
    int calls = 0;
    // Only -1 is an error, and its code must be 9. Other negative results, such as -2 for a key
    // not found, are ordinary answers and are not counted as failures.
    auto note = [&](int r) {
        ++calls;
        if (r == -1) {
            EXPECT_EQ(9, tioGetErr());
            ++read_errors;
        }
        return r;
    };
    // Goes up to 98, so keys 84, 91 and 98, which the sound file no longer has, are looked for as
    // well.
    for (int i = 0; i < 100; i += 7) note(tioSearch(h, K(i).data()));
    note(tioSrPrtl(h, K(50).data(), out));
    int steps = 0;
    // Any negative result ends the walk, be it the end or an error. With 80 keys, 1000 steps are
    // reached only if the walk goes in circles.
    for (int r = note(tioFirst(h, out)); r >= 0 && steps < 1000; r = note(tioNext(h, out))) ++steps;
    EXPECT_LT(steps, 1000);
    steps = 0;
    for (int r = note(tioLast(h, out)); r >= 0 && steps < 1000; r = note(tioPrev(h, out))) ++steps;
    EXPECT_LT(steps, 1000);
    // K(500) is greater than all other keys and so goes down the right edge of the tree; the
    // deletions then change it nearer its two ends.
    note(tioInsert(h, K(500).data(), 500));
    note(tioDelete(h, K(10).data()));
    note(tioDelete(h, K(70).data()));
    return calls;
}

} // namespace

TEST(TreeIoDamage, DamagedFilesAreRefusedOrFailCleanly) {
    TempDir d;
    const std::string base = sound_file(d);
    // A case spoils one thing and keeps the fields that depend on it in step. Key length 51, for
    // one, comes with the node size 51 * 14 + 120 = 834, so that the refusal is due to the length
    // and not to a size that does not match.
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
        int open_error; // -1: opens, then operations fail with code 9
    } cases[] = {
        {"format word 6", [](std::string& b) { put_le16(b, 108, 6); }, 4},
        {"key length 0", [](std::string& b) { put_le16(b, 112, 0); }, 4},
        {"key length 51", [](std::string& b) { put_le16(b, 112, 51); put_le32(b, 100, 51 * 14 + 120); }, 4},
        {"node size off by one", [](std::string& b) { put_le32(b, 100, kNodeSize + 1); }, 4},
        {"node size 0", [](std::string& b) { put_le32(b, 100, 0); }, 9},
        {"compare type 3", [](std::string& b) { put_le16(b, 110, 3); }, 4},
        {"unsaved-changes mark", [](std::string& b) { put_le16(b, 104, 1); }, 4},
        {"root outside the file", [](std::string& b) { put_le32(b, 84, slot(500)); }, 4},
        {"root between slots", [](std::string& b) { put_le32(b, 84, root_of(b) + 4); }, 4},
        {"free head outside the file", [](std::string& b) { put_le32(b, 80, slot(400)); }, 4},
        {"cyclic free list",
         [](std::string& b) {
             auto list = free_list(b);
             // The first four bytes of a free node lead to the next. With the list A, B this makes
             // B lead back to A, and following the links would never reach an end.
             put_le32(b, list.back(), list.front());
         },
         4},
        {"negative key count", [](std::string& b) { put_le32(b, 88, -5); }, 4},
        {"header cut short", [](std::string& b) { b.resize(60); }, 9},
        {"root holds 15 keys", [](std::string& b) { put_le32(b, root_of(b), 15); }, -1},
        {"root holds 0 keys", [](std::string& b) { put_le32(b, root_of(b), 0); }, -1},
        {"child outside the file", [](std::string& b) { put_le32(b, root_of(b) + 4, slot(300)); }, -1},
        {"child between slots", [](std::string& b) { put_le32(b, root_of(b) + 8, slot(0) + 12); }, -1},
        {"child is the root itself (cycle)", [](std::string& b) { put_le32(b, root_of(b) + 8, root_of(b)); }, -1},
        {"root count huge", [](std::string& b) { put_le32(b, root_of(b), 0x7fffffff); }, -1},
        {"child in a slot cut short",
         [](std::string& b) {
             // A partly present last slot counts as a slot; reading it fails.
             int32_t partial = static_cast<int32_t>(b.size());
             // The old end of the file is where the next slot would begin, so the offset looks
             // like a proper child. Only 20 of the 232 bytes are there.
             b.append(20, '\0');
             put_le32(b, root_of(b) + 4, partial);
         },
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh copy, so damage does not add up.
        std::string bytes = base;
        c.damage(bytes);
        std::string path = d / "damaged.idx";
        trov_write_file(path, bytes);
        // The library prints its error messages to stdout. Capturing has to begin before the open,
        // since that is where some of the cases fail.
        testing::internal::CaptureStdout();
        int h = tioOpen(path.c_str(), 1, nullptr);
        int read_errors = 0;
        if (h >= 0) {
            exercise(h, read_errors);
            tioClose(h);
        }
        std::string out = testing::internal::GetCapturedStdout();
        if (c.open_error >= 0) {
            EXPECT_EQ(-1, h);
            // The code is that of the failed open: no other call into the library has come
            // between.
            EXPECT_EQ(c.open_error, tioGetErr());
            EXPECT_NE(std::string::npos, out.find(c.open_error == 4 ? "treeio: \"tioOpen\": File-System fehlerhaft ???"
                                                                    : "treeio: \"tioOpen\": Lesefehler."))
                << out;
        } else {
            EXPECT_GE(h, 0);
            // One failure is enough. Operations whose path does not touch the damaged place may
            // well succeed.
            EXPECT_GT(read_errors, 0) << out;
            EXPECT_NE(std::string::npos, out.find("Lesefehler.")) << out;
        }
        // The maintenance side sees the damage too, without crashing.
        TIO_CHECK_RESULT r;
        // Runs after the close, on the file as the operations left it. The damage must still be
        // found then.
        int rc = tioCheckFile(path.c_str(), nullptr, nullptr, &r);
        EXPECT_NE(0, rc);
        std::filesystem::remove(path);
    }
    // All slots are free again: nothing stayed open.
    for (int h = 0; h < TIO_MAX_FILES; ++h) EXPECT_EQ(-1, tioNumKeys(h));
}

TEST(TreeIoDamage, RepairKeepsTheOriginalAndMakesTheFileOpen) {
    TempDir d;
    const std::string base = sound_file(d);
    // A node starts with its key count, and the offset of its leftmost child follows at +4.
    const int32_t leaf = le32(base, root_of(base) + 4); // the root's leftmost child
    const int leaf_keys = le32(base, leaf);
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
        const char* verdict;
        // Keys expected after the repair, in the check's count, and in the opened file's own
        // counter.
        int kept;
    } cases[] = {
        {"left in change with stale counters",
         [](std::string& b) {
             put_le16(b, 104, 1);
             // The header now claims 3 keys while the tree holds 80. The repair has to count the
             // tree itself to arrive at 80.
             put_le32(b, 88, 3);
             put_le32(b, 92, 1);
         },
         CP850("Baum in Ordnung: 80 Schlüssel"), 80},
        {"cyclic free list",
         [](std::string& b) {
             auto list = free_list(b);
             put_le32(b, list.back(), list.front());
         },
         CP850("Baum in Ordnung: 80 Schlüssel"), 80},
        {"a leaf with 15 keys",
         [leaf](std::string& b) {
             put_le16(b, 104, 1);
             // One more than the 14 a node can hold. The leaf is given up as a whole, while the
             // keys in the root and the other leaves stay: if it had 7 keys, 73 are kept.
             put_le32(b, leaf, 15);
         },
         "Baum fehlerhaft", 80 - leaf_keys},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A directory for each case, so that the .bak file compared below comes from this repair.
        TempDir w;
        std::string bytes = base;
        c.damage(bytes);
        std::string path = w / "r.idx";
        trov_write_file(path, bytes);
        testing::internal::CaptureStdout();
        int rc = tioRepairFile(path.c_str(), nullptr, stdout);
        std::string out = testing::internal::GetCapturedStdout();
        ASSERT_EQ(0, rc) << out;
        EXPECT_NE(std::string::npos, out.find(c.verdict)) << out;
        // The copy must equal the damaged bytes, not the sound base.
        EXPECT_EQ(bytes, trov_read_file(path + ".bak")); // the original, untouched
        TIO_CHECK_RESULT r;
        EXPECT_EQ(0, tioCheckFile(path.c_str(), nullptr, nullptr, &r));
        EXPECT_EQ(c.kept, r.keys);
        int h = tioOpen(path.c_str(), 1, nullptr);
        ASSERT_GE(h, 0);
        EXPECT_EQ(c.kept, tioNumKeys(h));
        // The damaged leaf is the leftmost and holds the lowest keys, at most 14 of them, so key
        // 30 is never in it. The value must have stayed with its key.
        EXPECT_EQ(30, tioSearch(h, K(30).data())); // outside the damaged leaf
        EXPECT_EQ(0, tioClose(h));
        // The file starts with its path, ended by a zero byte; c_str() cuts the content there.
        EXPECT_EQ(path, std::string(trov_read_file(path).c_str())); // its own name in the header
    }
}

} // namespace test_treeio_damage
