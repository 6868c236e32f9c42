// Index files against a model: random operations on three files open at
// once (one node cache for all), compared with std::map after every step.
#include "qvetreeio.h"
#include "test_treeio_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <utility>

namespace test_treeio_model {

using namespace keystest;

namespace {

// One index file and its model. Stored keys are (user key, serial); files
// without duplicates keep serial 0.
struct Modelled {
    std::string path;
    int keylen = 0;
    // Type 1 makes operate() draw letter keys padded with zero bytes; another type gets keys of
    // arbitrary bytes.
    int type = 7;
    bool dup = false;
    int h = -1;
    std::map<std::pair<std::string, int>, int> model;
    // Counts up over the whole file, not per key, so a new copy sorts behind the copies of its key
    // already in the map.
    int last_serial = 0;
    // Need not be a stored key. An empty string means the position is unknown, which no drawn key
    // can be mistaken for, as those are keylen bytes long.
    std::pair<std::string, int> cursor; // a position: steps go from here

    void create(const std::string& p, int len, int t, bool d) {
        path = p;
        keylen = len;
        type = t;
        dup = d;
        ASSERT_EQ(0, tioCreat(path.c_str(), keylen, type, dup ? 1 : 0));
        open();
    }
    void open() {
        h = tioOpen(path.c_str(), 1, nullptr);
        ASSERT_GE(h, 0);
    }
    void close() { ASSERT_EQ(0, tioClose(h)); }
    // Reads the file by its path, not through h, so the handle has to be flushed or closed first.
    void check(const char* when) {
        TIO_CHECK_RESULT r;
        testing::internal::CaptureStdout();
        int rc = tioCheckFile(path.c_str(), nullptr, stdout, &r);
        std::string report = testing::internal::GetCapturedStdout();
        EXPECT_EQ(0, rc) << when << ": " << path << "\n" << report;
        EXPECT_EQ(int(model.size()), r.keys) << when;
    }

    bool end_of(const std::pair<std::string, int>& k) const { return k.first.empty(); }
    // First stored key above / below a position.
    const std::pair<const std::pair<std::string, int>, int>* above(const std::pair<std::string, int>& k) const {
        // Strictly greater, so a stored position is skipped and an absent one yields its next
        // neighbour.
        auto it = model.upper_bound(k);
        return it == model.end() ? nullptr : &*it;
    }
    const std::pair<const std::pair<std::string, int>, int>* below(const std::pair<std::string, int>& k) const {
        auto it = model.lower_bound(k);
        if (it == model.begin()) return nullptr;
        return &*std::prev(it);
    }
    auto first_copy(const std::string& user) const {
        // Serial 0 is the lowest, so this finds the oldest copy left: with serials 4 and 9 stored,
        // the one with 4.
        auto it = model.lower_bound({user, 0});
        return it != model.end() && it->first.first == user ? it : model.end();
    }
};

std::string random_key(std::mt19937& rng, int len, bool text, int pool) {
    // A limited pool of keys, so that searches hit and inserts meet.
    int n = std::uniform_int_distribution<int>(0, pool - 1)(rng);
    // The key depends on n alone, so drawing the same n again for a file gives the same key. The
    // product wraps at 32 bits; the odd factor keeps the seeds of different n apart.
    std::mt19937 kr(static_cast<unsigned>(n) * 2654435761u);
    std::string k(static_cast<size_t>(len), '\0');
    int used = text ? std::uniform_int_distribution<int>(1, len)(kr) : len;
    for (int i = 0; i < used; ++i)
        k[i] = text ? static_cast<char>('A' + kr() % 26) : static_cast<char>(kr() % 256);
    return k;
}

// Does one random operation on index and model: of 100 draws 40 insert, 25 delete, 10 search, 10
// search partially, 5 go to an end and 10 step. A failed ASSERT leaves just this function, so the
// caller has to look for it.
void operate(Modelled& f, std::mt19937& rng, int pool) {
    const bool text = f.type == 1;
    std::string k = random_key(rng, f.keylen, text, pool);
    std::vector<char> out(static_cast<size_t>(f.keylen) + 1, 0);
    int what = std::uniform_int_distribution<int>(0, 99)(rng);
    // Takes the full key length, since keys may contain zero bytes.
    auto got_key = [&] { return std::string(out.data(), static_cast<size_t>(f.keylen)); };

    if (what < 40) {
        // About one value in 21 is 0. The mask keeps the others non-negative, so a stored value
        // can't look like the results -1 or -2.
        int value = std::uniform_int_distribution<int>(0, 20)(rng) == 0 ? 0 : int(rng() & 0x7fffffff);
        auto existing = f.first_copy(k);
        int expect = value;
        std::pair<std::string, int> stored{k, 0};
        if (existing != f.model.end()) {
            // Without duplicates, inserting a present key returns the value already stored, and
            // the model keeps that value too.
            if (!f.dup) expect = existing->second;
            else stored.second = ++f.last_serial;
        }
        ASSERT_EQ(expect, tioInsert(f.h, k.data(), value)) << "insert";
        if (f.dup || existing == f.model.end()) f.model[stored] = value;
        ASSERT_EQ(int(f.model.size()), tioNumKeys(f.h));
        // After an insert or delete the model assumes no position; steps are skipped until a
        // search or a jump to an end sets one.
        f.cursor = {};
        return;
    }
    if (what < 65) {
        // Looked up before the delete: of several copies, the oldest is expected to go and its
        // value to be returned.
        auto it = f.first_copy(k);
        int r = tioDelete(f.h, k.data());
        if (it == f.model.end()) {
            ASSERT_EQ(-2, r) << "delete missing";
        } else {
            ASSERT_EQ(it->second, r) << "delete";
            f.model.erase(it);
        }
        ASSERT_EQ(int(f.model.size()), tioNumKeys(f.h));
        f.cursor = {};
        return;
    }
    // The branches below take the entry before end(), which needs at least one key.
    if (f.model.empty()) return;
    if (what < 75) {
        auto it = f.first_copy(k);
        int r = tioSearch(f.h, k.data());
        ASSERT_EQ(it == f.model.end() ? -2 : it->second, r) << "search";
        if (it != f.model.end()) {
            f.cursor = it->first;
        } else if (!f.dup) {
            // With A and C stored, a miss on B makes next give C and prev give A.
            f.cursor = {k, 0}; // where the key would stand
        } else {
            // With duplicates a miss looks one key further for a later copy.
            const auto* a = f.above({k, 0});
            // With A, C and E stored, a miss on B stands on C, so next gives E and prev gives A.
            // With no key above, the position is the last key.
            f.cursor = a ? a->first : std::prev(f.model.end())->first;
        }
        return;
    }
    if (what < 85) {
        auto it = f.model.lower_bound({k, 0});
        int r = tioSrPrtl(f.h, k.data(), out.data());
        if (it == f.model.end()) {
            ASSERT_EQ(-2, r) << "partial at end";
            f.cursor = std::prev(f.model.end())->first;
        } else {
            ASSERT_EQ(it->second, r) << "partial";
            ASSERT_EQ(it->first.first, got_key()) << "partial key";
            f.cursor = it->first;
        }
        return;
    }
    if (what < 90) {
        bool first = what < 88;
        int r = first ? tioFirst(f.h, out.data()) : tioLast(f.h, out.data());
        auto& e = first ? *f.model.begin() : *std::prev(f.model.end());
        ASSERT_EQ(e.second, r) << "first/last";
        ASSERT_EQ(e.first.first, got_key());
        f.cursor = e.first;
        return;
    }
    // Steps, only from a position the model knows.
    if (f.cursor.first.empty()) return;
    int steps = std::uniform_int_distribution<int>(1, 20)(rng);
    bool forward = rng() & 1;
    for (int i = 0; i < steps; ++i) {
        const auto* e = forward ? f.above(f.cursor) : f.below(f.cursor);
        int r = forward ? tioNext(f.h, out.data()) : tioPrev(f.h, out.data());
        if (!e) {
            ASSERT_EQ(-2, r) << "step past the end";
            ASSERT_EQ(2, tioGetErr());
            // A failed step leaves the position on the outermost key. After a miss on D beyond A
            // and C, a failed next stands on C, so a later prev gives A.
            f.cursor = forward ? std::prev(f.model.end())->first : f.model.begin()->first;
        } else {
            ASSERT_EQ(e->second, r) << "step " << (forward ? "next" : "prev");
            ASSERT_EQ(e->first.first, got_key());
            f.cursor = e->first;
        }
    }
}

void compare_scan(Modelled& f) {
    std::vector<char> out(static_cast<size_t>(f.keylen) + 1, 0);
    auto it = f.model.begin();
    // Stored values are non-negative, so -2 can only mean the end. Copies of one key look alike,
    // and their order shows in the values.
    for (int r = tioFirst(f.h, out.data()); r != -2; r = tioNext(f.h, out.data()), ++it) {
        ASSERT_NE(-1, r);
        ASSERT_NE(f.model.end(), it);
        ASSERT_EQ(it->second, r);
        ASSERT_EQ(it->first.first, std::string(out.data(), static_cast<size_t>(f.keylen)));
    }
    // Catches a scan that ended before all stored keys came out.
    ASSERT_EQ(f.model.end(), it);
    auto rit = f.model.rbegin();
    for (int r = tioLast(f.h, out.data()); r != -2; r = tioPrev(f.h, out.data()), ++rit) {
        ASSERT_NE(f.model.rend(), rit);
        ASSERT_EQ(rit->second, r);
    }
    ASSERT_EQ(f.model.rend(), rit);
}

} // namespace

TEST(TreeIoModel, RandomOperationsOnThreeFilesMatchTheMaps) {
    TempDir d;
    Modelled files[3];
    files[0].create(d / "plain.idx", 12, 7, false);
    files[1].create(d / "dup.idx", 8, 7, true);
    files[2].create(d / "text.idx", 20, 1, false);
    // The small pool of the duplicates file makes its inserts often meet a stored key and pile up
    // copies.
    const int pools[3] = {3000, 400, 2000};
    std::mt19937 rng(20240613);
    const int kPhases = 4, kOps = 100000;
    for (int phase = 0; phase < kPhases; ++phase) {
        for (int i = 0; i < kOps / kPhases; ++i) {
            int which = static_cast<int>(rng() % 3);
            operate(files[which], rng, pools[which]);
            if (testing::Test::HasFatalFailure()) {
                ADD_FAILURE() << "phase " << phase << " operation " << i << " on " << files[which].path;
                return;
            }
            // True once per phase, at i = 100000 / 4 / 2 = 12500, for the file just operated on,
            // which stays open during the check.
            if (i == kOps / kPhases / 2) {
                // A flush in the middle: that file is clean and sound on disk.
                ASSERT_EQ(0, tioFlush(files[which].h));
                files[which].check("after flush");
            }
        }
        for (Modelled& f : files) {
            compare_scan(f);
            f.close();
        }
        for (Modelled& f : files) {
            f.check("after close");
            f.open();
            // The scans and the reopening moved the real position, so the old one no longer holds.
            f.cursor = {};
        }
    }
    for (Modelled& f : files) {
        EXPECT_GT(f.model.size(), 100u);
        f.close();
    }
}

} // namespace test_treeio_model
