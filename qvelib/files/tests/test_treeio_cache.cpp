// The node cache as a setting: its size, the unsaved-changes mark at the
// first change whatever the size, files that leave and enter a slot, and
// the crash, damage and model tests run again at the smallest size of old
// (ten entries) and at the default.
#include "qvetreeio.h"
#include "test_treeio_util.h"

#include <plat/env.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace test_treeio_cache {

using namespace keystest;

namespace {

std::string K(int i) {
    char b[16] = {};
    std::snprintf(b, sizeof b, "k%06d", i);
    return std::string(b, 8);
}

// Restores the size the process had when a test changes it.
struct CacheSize : testing::Test {
    int before = tioCacheSize();
    void TearDown() override { EXPECT_EQ(0, tioSetCacheSize(before)); }
};

int16_t mark_on_disk(const std::string& path) { return le16(trov_read_file(path), 104); }

TEST_F(CacheSize, SettingTakesSizesInRangeOnly) {
    EXPECT_GE(tioCacheSize(), TIO_CACHE_MIN);
    EXPECT_EQ(-1, tioSetCacheSize(TIO_CACHE_MIN - 1));
    EXPECT_EQ(TIO_ERR_PARAM, tioGetErr());
    EXPECT_EQ(-1, tioSetCacheSize(TIO_CACHE_MAX + 1));
    EXPECT_EQ(0, tioSetCacheSize(10));
    EXPECT_EQ(10, tioCacheSize());
    EXPECT_EQ(0, tioSetCacheSize(TIO_CACHE_DEFAULT));
    EXPECT_EQ(TIO_CACHE_DEFAULT, tioCacheSize());
}

// Changes pending when the size changes reach the file as an eviction
// would write them: the file is in change on disk until its flush.
TEST_F(CacheSize, ChangingTheSizeWritesPendingNodesBack) {
    ASSERT_EQ(0, tioSetCacheSize(TIO_CACHE_DEFAULT)); // room for all changes
    TempDir d;
    std::string f = d / "t.idx";
    ASSERT_EQ(0, tioCreat(f.c_str(), 8, TIO_CMP_MEMCMP, 0));
    int h = tioOpen(f.c_str(), 1, nullptr);
    ASSERT_GE(h, 0);
    for (int i = 0; i < 500; ++i) ASSERT_EQ(i, tioInsert(h, K(i * 7 % 500).data(), i));
    size_t before = trov_read_file(f).size();
    ASSERT_EQ(0, tioSetCacheSize(10));
    std::string bytes = trov_read_file(f);
    EXPECT_GT(bytes.size(), before);
    EXPECT_EQ(1, le16(bytes, 104));
    // Still the same tree through the small cache.
    for (int i = 0; i < 500; ++i) ASSERT_EQ(i, tioSearch(h, K(i * 7 % 500).data())) << i;
    ASSERT_EQ(0, tioClose(h));
    TIO_CHECK_RESULT r;
    EXPECT_EQ(0, tioCheckFile(f.c_str(), nullptr, nullptr, &r));
    EXPECT_EQ(500, r.keys);
    EXPECT_EQ(0, r.counters_off);
}

// However large the cache, a change after an open or a flush marks the file
// on disk at once; looking only leaves it clean.
TEST_F(CacheSize, FirstChangeMarksTheFileAtEverySize) {
    for (int size : {10, TIO_CACHE_DEFAULT}) {
        SCOPED_TRACE(size);
        ASSERT_EQ(0, tioSetCacheSize(size));
        TempDir d;
        std::string f = d / "t.idx";
        ASSERT_EQ(0, tioCreat(f.c_str(), 8, TIO_CMP_MEMCMP, 0));
        int h = tioOpen(f.c_str(), 1, nullptr);
        ASSERT_GE(h, 0);
        EXPECT_EQ(-2, tioSearch(h, K(1).data()));
        EXPECT_EQ(0, mark_on_disk(f));
        ASSERT_EQ(1, tioInsert(h, K(1).data(), 1));
        EXPECT_EQ(1, mark_on_disk(f));
        ASSERT_EQ(0, tioFlush(h));
        EXPECT_EQ(0, mark_on_disk(f));
        EXPECT_EQ(1, tioSearch(h, K(1).data()));
        EXPECT_EQ(1, tioInsert(h, K(1).data(), 5)); // there already: no change
        EXPECT_EQ(0, mark_on_disk(f));
        ASSERT_EQ(-2, tioDelete(h, K(2).data()));
        EXPECT_EQ(0, mark_on_disk(f));
        ASSERT_EQ(1, tioDelete(h, K(1).data()));
        EXPECT_EQ(1, mark_on_disk(f));
        ASSERT_EQ(0, tioClose(h));
        EXPECT_EQ(0, mark_on_disk(f));
    }
}

// A file closed leaves nothing behind in the cache: the next file in the
// same slot, with other nodes at the same offsets, reads its own.
TEST_F(CacheSize, NextFileInASlotReadsItsOwnNodes) {
    TempDir d;
    std::string a = d / "a.idx", b = d / "b.idx";
    for (const std::string* f : {&a, &b}) {
        ASSERT_EQ(0, tioCreat(f->c_str(), 8, TIO_CMP_MEMCMP, 0));
        int h = tioOpen(f->c_str(), 1, nullptr);
        ASSERT_GE(h, 0);
        int base = f == &a ? 0 : 1000;
        for (int i = 0; i < 200; ++i) ASSERT_EQ(base + i, tioInsert(h, K(i).data(), base + i));
        ASSERT_EQ(0, tioClose(h));
    }
    for (int round = 0; round < 2; ++round) {
        for (const std::string* f : {&a, &b}) {
            int h = tioOpen(f->c_str(), 1, nullptr);
            ASSERT_EQ(0, h); // the same slot each time
            int base = f == &a ? 0 : 1000;
            for (int i = 0; i < 200; i += 7) EXPECT_EQ(base + i, tioSearch(h, K(i).data())) << *f;
            ASSERT_EQ(0, tioClose(h));
        }
    }
}

// Two files share the cache: flushing one writes the other's changes back
// too (it stays in change), and both end sound.
TEST_F(CacheSize, FlushOfOneFileWritesBackTheOthers) {
    ASSERT_EQ(0, tioSetCacheSize(TIO_CACHE_DEFAULT)); // no evictions before the flush
    TempDir d;
    std::string a = d / "a.idx", b = d / "b.idx";
    ASSERT_EQ(0, tioCreat(a.c_str(), 8, TIO_CMP_MEMCMP, 0));
    ASSERT_EQ(0, tioCreat(b.c_str(), 8, TIO_CMP_MEMCMP, 0));
    int ha = tioOpen(a.c_str(), 1, nullptr), hb = tioOpen(b.c_str(), 1, nullptr);
    ASSERT_GE(ha, 0);
    ASSERT_GE(hb, 0);
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(i, tioInsert(ha, K(i).data(), i));
        ASSERT_EQ(i, tioInsert(hb, K(299 - i).data(), i));
    }
    size_t b_before = trov_read_file(b).size();
    ASSERT_EQ(0, tioFlush(ha));
    EXPECT_EQ(0, mark_on_disk(a));
    EXPECT_EQ(1, mark_on_disk(b));
    EXPECT_GT(trov_read_file(b).size(), b_before);
    ASSERT_EQ(0, tioClose(hb));
    ASSERT_EQ(0, tioClose(ha));
    for (const std::string& f : {a, b}) {
        TIO_CHECK_RESULT r;
        EXPECT_EQ(0, tioCheckFile(f.c_str(), nullptr, nullptr, &r)) << f;
        EXPECT_EQ(300, r.keys) << f;
        EXPECT_EQ(0, r.counters_off) << f;
    }
}

// The tests of crashes, damaged files, the model and the golden file of
// mixed operations, in a child of this program whose cache has the size
// given by the environment.
TEST(CacheSizeRuns, CrashDamageAndModelTestsPassAtTheOldAndTheDefaultSize) {
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    for (int size : {10, TIO_CACHE_DEFAULT}) {
        SCOPED_TRACE(size);
        TempDir d;
        std::vector<std::string> env;
        for (const std::string& v : plat_env_native())
            if (v.rfind("TROVTIOCACHE=", 0) != 0) env.push_back(v);
        env.push_back("TROVTIOCACHE=" + std::to_string(size));
        std::string out = d / "out.txt";
        PLAT_SPAWN_OPTS opts;
        opts.cwd = d.path().c_str();
        opts.env = &env;
        opts.output_file = out.c_str();
        opts.stop_pipe = false;
        PLAT_PROC proc;
        ASSERT_EQ(0, plat_spawn({self, "--gtest_filter=TreeIoCrash.*:TreeIoDamage.*:TreeIoModel.*:KeyFileCrash.*:"
                                       "TreeIo.MixedInsertions*:CacheSize.FirstChange*:CacheSize.Reports*"},
                                &opts, &proc));
        int code = plat_proc_wait(&proc);
        std::string text = trov_read_file(out);
        EXPECT_EQ(0, code) << text;
        EXPECT_NE(std::string::npos, text.find("Knotencache: " + std::to_string(size) + " Eintraege")) << text;
        EXPECT_NE(std::string::npos, text.find("TreeIoModel.RandomOperationsOnThreeFilesMatchTheMaps")) << text;
        EXPECT_NE(std::string::npos, text.find("TreeIo.MixedInsertionsAndDeletionsMatchTheGoldenFile")) << text;
        EXPECT_EQ(std::string::npos, text.find("FAILED")) << text;
    }
}

// Tells the parent run which size this process's cache has.
TEST_F(CacheSize, ReportsItsSize) {
    std::printf("Knotencache: %d Eintraege\n", tioCacheSize());
    std::string v;
    if (plat_env_get("TROVTIOCACHE", v)) {
        EXPECT_EQ(v, std::to_string(tioCacheSize()));
    }
}

} // namespace

} // namespace test_treeio_cache
