// Walks over damaged index and key files: every walk ends, never hands out
// a key out of order, and either succeeds or reports the damage (code 9).
#include "qvekey.h"
#include "qvetreeio.h"
#include "test_treeio_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace test_treeio_walk {

using namespace keystest;

namespace {

constexpr int kKeyLen = 8;

std::string K(int i) {
    char k[kKeyLen + 1];
    std::snprintf(k, sizeof k, "K%07d", i);
    return std::string(k, kKeyLen);
}

int node_size_of(const std::string& b) { return le32(b, 100); }
int slots_of(const std::string& b) {
    int ns = node_size_of(b);
    return b.size() <= 116 ? 0 : int((b.size() - 116 + ns - 1) / ns);
}

// Offsets of the nodes on the way from the root down by random children,
// `levels` nodes at most.
std::vector<int32_t> random_path(const std::string& b, std::mt19937& rng, int levels) {
    std::vector<int32_t> path;
    int32_t off = le32(b, 84);
    while (off > 0 && int(path.size()) < levels && off + 8 <= int32_t(b.size())) {
        path.push_back(off);
        int n = le32(b, off);
        if (n < 1 || n > 14 || le32(b, off + 4) == 0) break;
        int i = std::uniform_int_distribution<int>(-1, n - 1)(rng);
        off = le32(b, off + (i < 0 ? 4 : 8 + 8 * i));
    }
    return path;
}

// The field of child i (-1: the leftmost) of the node at off.
size_t child_field(int32_t off, int i) { return size_t(off) + (i < 0 ? 4 : 8 + 8 * size_t(i)); }

// Damages an index image the ways disks and killed programs do; says how.
std::string damage(std::string& b, std::mt19937& rng) {
    auto any = [&](long lo, long hi) { return std::uniform_int_distribution<long>(lo, hi)(rng); };
    const int ns = node_size_of(b);
    const int slots = slots_of(b);
    const long end = long(b.size()) - 1;
    // The header now and then, the nodes mostly.
    const long from = any(0, 9) == 0 ? 0 : 116;
    switch (any(0, 6)) {
    case 0: {
        long at = any(117, end);
        b.resize(size_t(at));
        return "cut at " + std::to_string(at);
    }
    case 1: {
        std::string what = "bytes changed at";
        for (long n = any(1, 8); n > 0; --n) {
            long at = any(from, end);
            b[size_t(at)] = char(any(0, 255));
            what += " " + std::to_string(at);
        }
        return what;
    }
    case 2: {
        std::string what = "bits flipped at";
        for (long n = any(1, 4); n > 0; --n) {
            long at = any(from, end);
            b[size_t(at)] = char(b[size_t(at)] ^ (1 << any(0, 7)));
            what += " " + std::to_string(at);
        }
        return what;
    }
    case 3: {
        long at = any(116, end), len = any(1, 3L * ns);
        for (long i = at; i <= end && i < at + len; ++i) b[size_t(i)] = 0;
        return "zeroed " + std::to_string(len) + " at " + std::to_string(at);
    }
    case 4: {
        // A child offset pointed at any node of the file.
        auto path = random_path(b, rng, 10);
        int32_t off = path[size_t(any(0, long(path.size()) - 1))];
        int n = le32(b, off);
        if (le32(b, off + 4) == 0) n = 0; // a leaf: its leftmost field only
        int i = int(any(-1, n - 1));
        int32_t to = 116 + int32_t(any(0, slots - 1)) * ns;
        put_le32(b, child_field(off, i), to);
        return "child " + std::to_string(i) + " of " + std::to_string(off) + " to " + std::to_string(to);
    }
    case 5: {
        // A child offset pointed back up the path.
        auto path = random_path(b, rng, 10);
        size_t at = size_t(any(0, long(path.size()) - 1));
        int32_t off = path[at];
        int n = le32(b, off);
        int i = int(any(-1, n - 1));
        int32_t to = path[size_t(any(0, long(at)))];
        put_le32(b, child_field(off, i), to);
        return "child " + std::to_string(i) + " of " + std::to_string(off) + " to ancestor " + std::to_string(to);
    }
    default: {
        // One node copied over another: a subtree reachable twice.
        int32_t a = 116 + int32_t(any(0, slots - 1)) * ns, c = 116 + int32_t(any(0, slots - 1)) * ns;
        if (a + ns <= int32_t(b.size()) && c + ns <= int32_t(b.size())) {
            std::string node = b.substr(size_t(a), size_t(ns));
            b.replace(size_t(c), size_t(ns), node);
        }
        return "node " + std::to_string(a) + " copied over " + std::to_string(c);
    }
    }
}

// Keeps the module's messages of one damaged file out of the log, unless
// a check failed while they were kept: then they show with the failure.
struct Quiet {
    Quiet() { testing::internal::CaptureStdout(); }
    ~Quiet() {
        std::string kept = testing::internal::GetCapturedStdout();
        if (testing::Test::HasFailure()) std::fputs(kept.c_str(), stdout);
    }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;
};

// One walk's outcome: keys handed out, and how it ended.
struct Walk {
    long keys = 0;
    bool damaged = false;
    bool ended = true;
};

// Every key strictly beyond the one before (for files with duplicates: the
// same user key no more often than it is stored); ends at -2 or with code 9.
Walk walk(int h, bool forward, bool dup, long bound, int first, std::string* from = nullptr) {
    Walk w;
    std::string prev, key(kKeyLen + 1, '\0');
    int repeats = 0;
    int r = first;
    while (r != -2) {
        if (r == -1) {
            EXPECT_EQ(TIO_ERR_READ, tioGetErr());
            w.damaged = true;
            break;
        }
        if (w.keys > bound) {
            ADD_FAILURE() << "walk does not end";
            w.ended = false;
            break;
        }
        std::string k(key.data(), kKeyLen);
        if (from) k = from->substr(0, kKeyLen);
        from = nullptr;
        if (w.keys > 0) {
            int c = std::memcmp(k.data(), prev.data(), kKeyLen);
            if (!forward) c = -c;
            repeats = c == 0 ? repeats + 1 : 0;
            if (dup ? c < 0 || repeats > 2 : c <= 0) {
                ADD_FAILURE() << "key out of order: " << k << " after " << prev;
                break;
            }
        }
        prev = k;
        ++w.keys;
        r = forward ? tioNext(h, key.data()) : tioPrev(h, key.data());
    }
    return w;
}

struct Base {
    std::string bytes;
    bool dup;
};

// A sound file of a few thousand keys; with duplicates, every third user
// key is stored three times.
Base sound_index(const TempDir& d, bool dup) {
    std::string path = d / (dup ? "dup.idx" : "base.idx");
    EXPECT_EQ(0, tioCreat(path.c_str(), kKeyLen, TIO_CMP_MEMCMP, dup ? 1 : 0));
    int h = tioOpen(path.c_str(), 1, nullptr);
    std::mt19937 rng(7);
    std::vector<int> order(3000);
    for (int i = 0; i < 3000; ++i) order[size_t(i)] = i;
    std::shuffle(order.begin(), order.end(), rng);
    for (int i : order)
        for (int copy = 0; copy < (dup && i % 3 == 0 ? 3 : 1); ++copy) EXPECT_LE(0, tioInsert(h, K(i).data(), i));
    // Some deletions leave a free list and nodes of every fill.
    for (int i = 0; i < 3000; i += 5) tioDelete(h, K(i).data());
    EXPECT_EQ(0, tioClose(h));
    return Base{trov_read_file(path), dup};
}

} // namespace

TEST(TreeIoWalk, RandomDamageNeverHangsNorBreaksTheOrder) {
    TempDir d;
    const Base bases[] = {sound_index(d, false), sound_index(d, true)};
    const std::string path = d / "damaged.idx";
    const std::string tiotool = tool("tiotool");
    for (int n = 0; n < 300; ++n) {
        const Base& base = bases[n % 3 == 2];
        Quiet quiet; // the module's messages
        std::mt19937 rng(55000 + n);
        std::string bytes = base.bytes;
        std::string how = damage(bytes, rng);
        SCOPED_TRACE("file " + std::to_string(n) + (base.dup ? " (duplicates)" : "") + ": " + how);
        trov_write_file(path, bytes);
        const long bound = 14L * slots_of(bytes) + 1;

        TIO_CHECK_RESULT cr{};
        int checked = tioCheckFile(path.c_str(), nullptr, nullptr, &cr);
        EXPECT_TRUE(checked >= -1 && checked <= 1);

        int h = tioOpen(path.c_str(), 0, nullptr);
        if (h < 0) {
            EXPECT_NE(0, checked); // a file the check calls sound opens
            continue;
        }
        std::string key(kKeyLen + 1, '\0');
        Walk fw = walk(h, true, base.dup, bound, tioFirst(h, key.data()), &key);
        Walk bw = walk(h, false, base.dup, bound, tioLast(h, key.data()), &key);
        if (checked == 0 && !cr.counters_off) {
            // A sound tree (the damage hit unused bytes or data values).
            EXPECT_FALSE(fw.damaged || bw.damaged);
            EXPECT_EQ(cr.keys, fw.keys);
            EXPECT_EQ(cr.keys, bw.keys);
        }
        // A partial search, then on with next.
        for (int t = 0; t < 3; ++t) {
            std::string want = K(int(rng() % 3100));
            int r = tioSrPrtl(h, want.data(), key.data());
            if (r >= 0) {
                EXPECT_GE(std::memcmp(key.data(), want.data(), kKeyLen), 0);
            }
            std::string at(key.data(), kKeyLen);
            if (r == -2) continue;
            Walk sw = walk(h, true, base.dup, bound, r, &at);
            EXPECT_TRUE(sw.ended);
        }
        EXPECT_EQ(0, tioClose(h));

        // The tools end too, with the keys a walk reads and then the damage.
        if (n % 10 == 0) {
            for (bool reverse : {false, true}) {
                std::vector<std::string> argv = {tiotool, "damaged.idx", "scan"};
                if (reverse) argv.push_back("--reverse");
                RunResult rr = run(argv, d.path());
                const Walk& w = reverse ? bw : fw;
                long lines = 0;
                for (size_t p = rr.out.find(" = "); p != std::string::npos; p = rr.out.find(" = ", p + 1)) ++lines;
                if (w.damaged) {
                    EXPECT_EQ(2, rr.code) << rr.out;
                    EXPECT_NE(std::string::npos,
                              rr.out.find("tiotool: damaged.idx: Index beschädigt, nach " + std::to_string(w.keys) +
                                          " Schlüsseln abgebrochen\n"))
                        << rr.out;
                } else {
                    EXPECT_EQ(0, rr.code) << rr.out;
                }
                EXPECT_EQ(w.keys, lines) << rr.out;
            }
        }
    }
}

TEST(KeyFileWalk, RandomDamageEndsListingsAndChecks) {
    TempDir d;
    const std::string name = d / "BASE";
    int k = QVEKeyFileOpen(name.c_str());
    ASSERT_GE(k, 0);
    QVE_KEY_DATA kd;
    for (int i = 0; i < 2000; ++i) {
        std::string n = "teil" + std::to_string(i);
        ASSERT_EQ(0, QVEKeyFileNew(k, 2 + i % 3, n.c_str(), &kd));
        ASSERT_EQ(int(n.size()), QVEKeyFileWrite(&kd, n.data(), int(n.size())));
    }
    ASSERT_EQ(0, QVEKeyFileClose(k));
    const std::string index = trov_read_file(name + ".KEY"), records = trov_read_file(name + ".DAT");
    const std::string keyfile = tool("keyfile");

    for (int n = 0; n < 100; ++n) {
        Quiet quiet;
        std::mt19937 rng(56000 + n);
        std::string bytes = index;
        std::string how = damage(bytes, rng);
        SCOPED_TRACE("file " + std::to_string(n) + ": " + how);
        const std::string part = d / "PART";
        trov_write_file(part + ".KEY", bytes);
        trov_write_file(part + ".DAT", records);
        const long bound = 14L * slots_of(bytes) + 1;

        long listed = 0;
        bool damaged = false;
        int pk = QVEKeyFileOpen(part.c_str());
        if (pk >= 0) {
            // Keys compare as stored: the type's bytes, then the name.
            auto stored = [](const QVE_KEY_DATA& x) {
                std::string s(QVE_KEY_SIZE, '\0');
                for (int i = 0; i < 4; ++i) s[size_t(i)] = char(uint32_t(x.type) >> (8 * i));
                std::memcpy(s.data() + 4, x.name, strnlen(x.name, QVE_KEY_SIZE - 4));
                return s;
            };
            std::string prev;
            int r = QVEKeyFileBegin(pk, &kd);
            for (; r == 0; r = QVEKeyFileNext(&kd)) {
                std::string s = stored(kd);
                if (listed > 0 && s <= prev) {
                    ADD_FAILURE() << "key out of order: " << kd.name;
                    break;
                }
                if (listed > bound) {
                    ADD_FAILURE() << "listing does not end";
                    break;
                }
                prev = s;
                ++listed;
            }
            if (r != 0) {
                int e = QVEKeyFileError();
                EXPECT_TRUE(e == TIO_ERR_NO_KEY || e == TIO_ERR_READ) << e;
                damaged = e == TIO_ERR_READ;
            }
            EXPECT_EQ(0, QVEKeyFileClose(pk));
        }
        int checked = QVEKeyFileCheck(part.c_str(), nullptr);
        EXPECT_TRUE(checked >= -1 && checked <= 1);
        if (checked == 0) {
            EXPECT_FALSE(damaged);
        }

        if (pk >= 0 && n % 5 == 0) {
            RunResult rr = run({keyfile, "PART", "list"}, d.path());
            long lines = 0;
            for (char c : rr.out) lines += c == '\t' ? 1 : 0;
            EXPECT_EQ(listed, lines / 3) << rr.out;
            if (damaged) {
                EXPECT_EQ(1, rr.code);
                EXPECT_NE(std::string::npos, rr.out.find("keyfile: PART: Index beschädigt, Liste nach " +
                                                         std::to_string(listed) + " Schlüsseln abgebrochen\n"))
                    << rr.out;
            } else {
                EXPECT_EQ(0, rr.code) << rr.out;
            }
        }
        for (const char* ext : {".KEY", ".DAT"}) std::remove((part + ext).c_str());
    }
}

// One child offset of the second level pointed at the root: the walks read
// the keys before it, then give exactly the damage message.
namespace {

// An index of the keys K(0) .. K(count - 1) with values 0 .. count - 1,
// inserted in order.
void write_keys_in_order(const std::string& path, int count) {
    ASSERT_EQ(0, tioCreat(path.c_str(), kKeyLen, TIO_CMP_MEMCMP, 0));
    int h = tioOpen(path.c_str(), 1, nullptr);
    ASSERT_GE(h, 0);
    for (int i = 0; i < count; ++i) ASSERT_EQ(i, tioInsert(h, K(i).data(), i));
    ASSERT_EQ(0, tioClose(h));
}

} // namespace

TEST(TreeIoWalk, ChildPointingAtItsAncestorEndsScanAndListing) {
    TempDir d;
    // The index alone.
    {
        std::string path = d / "t.idx";
        ASSERT_NO_FATAL_FAILURE(write_keys_in_order(path, 400));
        std::string b = trov_read_file(path);
        int32_t root = le32(b, 84);
        int32_t second = le32(b, int(child_field(root, 0))); // below the root's first key
        ASSERT_NE(0, le32(b, second + 4)) << "the tree has three levels";
        put_le32(b, child_field(second, 0), root);
        trov_write_file(path, b);
        // The keys up to the second node's first key come out in order.
        int n = le32(b, second);
        std::string last(b.data() + second + 8 + 8 * n, kKeyLen);
        int reached = std::atoi(last.c_str() + 1) + 1;
        std::string want;
        for (int i = 0; i < reached; ++i) want += "\"" + K(i) + "\" = " + std::to_string(i) + "\n";
        RunResult r = run({tool("tiotool"), "t.idx", "scan"}, d.path());
        EXPECT_EQ(2, r.code);
        EXPECT_EQ(want + "treeio: \"tioNext\": Lesefehler.\n" + "tiotool: t.idx: Index beschädigt, nach " +
                      std::to_string(reached) + " Schlüsseln abgebrochen\n",
                  r.out);
        // Repair keeps the keys it reaches in order and the original.
        r = run({tool("tiotool"), "t.idx", "repair"}, d.path());
        EXPECT_EQ(0, r.code) << r.out;
        EXPECT_TRUE(std::filesystem::exists(path + ".bak"));
        r = run({tool("tiotool"), "t.idx", "scan"}, d.path());
        EXPECT_EQ(0, r.code) << r.out;
        EXPECT_EQ(0u, r.out.find(want)) << r.out;
    }
    // The same damage in a key file's index.
    {
        std::string name = d / "PL";
        int k = QVEKeyFileOpen(name.c_str());
        ASSERT_GE(k, 0);
        QVE_KEY_DATA kd;
        for (int i = 0; i < 400; ++i) ASSERT_EQ(0, QVEKeyFileNew(k, 2, K(i).c_str(), &kd));
        ASSERT_EQ(0, QVEKeyFileClose(k));
        std::string b = trov_read_file(name + ".KEY");
        int32_t root = le32(b, 84);
        int32_t second = le32(b, int(child_field(root, 0)));
        ASSERT_NE(0, le32(b, second + 4));
        put_le32(b, child_field(second, 0), root);
        trov_write_file(name + ".KEY", b);
        int n = le32(b, second);
        std::string last(b.data() + second + 8 + 8 * n + 4, kKeyLen);
        int reached = std::atoi(last.c_str() + 1) + 1;
        std::string want;
        for (int i = 0; i < reached; ++i) want += "2\t" + K(i) + "\t0\t00000000\n";
        RunResult r = run({tool("keyfile"), "PL", "list"}, d.path());
        EXPECT_EQ(1, r.code);
        EXPECT_EQ(want + "treeio: \"tioNext\": Lesefehler.\n" + "keyfile: PL: Index beschädigt, Liste nach " +
                      std::to_string(reached) + " Schlüsseln abgebrochen\n",
                  r.out);
    }
}

// A step up from a leaf's last key past an inner node goes where a fresh
// walk goes: a key of that node that lies beyond the cursor's key (put
// there by damage) comes next, not the key above the node.
TEST(TreeIoWalk, StepUpPastANodeHandsOutItsKeyBeyondTheCursor) {
    TempDir d;
    std::string path = d / "t.idx";
    ASSERT_NO_FATAL_FAILURE(write_keys_in_order(path, 400));
    std::string b = trov_read_file(path);
    // The root's leftmost child, whose children are leaves; its second key
    // becomes the largest of all (a search for a key of its last leaf
    // never looks at it, with four keys or more).
    int32_t node = le32(b, le32(b, 84) + 4);
    ASSERT_NE(0, node);
    ASSERT_NE(0, le32(b, node + 4));
    ASSERT_EQ(0, le32(b, le32(b, node + 4) + 4)) << "three levels";
    const int n = le32(b, node);
    ASSERT_GE(n, 4);
    b.replace(size_t(node) + 8 + 8 * size_t(n) + kKeyLen, kKeyLen, "K9999999");
    const int32_t damaged_value = le32(b, size_t(node) + 12 + 8);
    trov_write_file(path, b);
    // The last leaf below it, from its first key on.
    const int32_t leaf = le32(b, child_field(node, n - 1));
    const int leaf_keys = le32(b, leaf);
    std::string from(b.data() + leaf + 8 + 8 * leaf_keys, kKeyLen);
    const int at = std::atoi(from.c_str() + 1);

    int h = tioOpen(path.c_str(), 1, nullptr);
    ASSERT_GE(h, 0);
    ASSERT_EQ(at, tioSearch(h, from.data()));
    char out[kKeyLen];
    for (int i = 1; i < leaf_keys; ++i) {
        ASSERT_EQ(at + i, tioNext(h, out));
        EXPECT_EQ(K(at + i), std::string(out, kKeyLen));
    }
    EXPECT_EQ(damaged_value, tioNext(h, out));
    EXPECT_EQ("K9999999", std::string(out, kKeyLen));
    // Below that key lie smaller ones: the walk reports the damage.
    EXPECT_EQ(-1, tioNext(h, out));
    tioClose(h);
}

} // namespace test_treeio_walk
