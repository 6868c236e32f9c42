// Key index side by side: the B-tree index files (treeio) against SQLite
// (WITHOUT ROWID table, BLOB primary key, prepared statements, one
// transaction) and LMDB (one write transaction), on the same file system,
// with the same random 36-byte keys (int32 type + 32-byte name) and int32
// values. Per size: insert all and commit once, random point lookups of
// every key, a full cursor scan (the median of eleven), delete a random half
// and commit.
//
//   bench_keyindex [--dir FOLDER] [--sizes 100000,1000000] [--cache ENTRIES]
//                  [benchmark flags]
//
// --cache sets the index's node cache (tioSetCacheSize; the library's
// default otherwise). After the runs a table gives each operation's time per
// engine and the ratios treeio/SQLite and treeio/LMDB.
#include "qvetreeio.h"

#include <benchmark/benchmark.h>
#include <lmdb.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>
#include <plat/text.h>

namespace {

// A 4-byte type followed by 32 bytes of name.
constexpr int kKeyLen = 36;
// Odd, so the median is a measured value: the sixth of eleven in order.
constexpr int kScanPasses = 11; // the scan's time is the median of these

// Plain bytes without a terminator; zeros may occur anywhere, so the engines are given the length
// with the pointer.
struct Key {
    unsigned char b[kKeyLen];
};

// Folder for the stores, set by main from --dir or the system's temporary folder before a
// benchmark runs.
std::string g_dir;
// Filled while the benchmarks run and read by main's table, under names such as
// "treeio/100000/insert".
std::map<std::string, double> g_ms; // "engine/size/op" -> milliseconds

// The int vectors hold indices into keys. The index of a key is also the value stored under it,
// which is what makes the lookup sum predictable.
struct Data {
    std::vector<Key> keys;       // insertion order
    std::vector<int> lookup;     // indices, shuffled
    std::vector<int> doomed;     // the half to delete, shuffled
};

Data make_data(int n) {
    Data d;
    // The size goes into the seed: one size gives the same keys in each run, while different sizes
    // get different keys.
    std::mt19937_64 rng(42 + n);
    d.keys.resize(static_cast<size_t>(n));
    for (Key& k : d.keys) {
        int32_t type = static_cast<int32_t>(rng() % 16);
        std::memcpy(k.b, &type, 4);
        // Four draws of 8 bytes fill the bytes 4 to 35. The min cuts the last draw short should
        // the key length stop being 4 plus a multiple of 8.
        for (int i = 4; i < kKeyLen; i += 8) {
            uint64_t r = rng();
            std::memcpy(k.b + i, &r, std::min(8, kKeyLen - i));
        }
    }
    d.lookup.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) d.lookup[i] = i;
    std::shuffle(d.lookup.begin(), d.lookup.end(), rng);
    // Half of a random order is a random half without duplicates; for an odd n it is rounded down,
    // so 5 keys give 2.
    d.doomed.assign(d.lookup.begin(), d.lookup.begin() + n / 2);
    // Shuffled again, otherwise the lookups would begin with exactly the keys that are deleted
    // later, in the same order.
    std::shuffle(d.lookup.begin(), d.lookup.end(), rng);
    return d;
}

// A std::map keeps its elements in place when others are added, so the references the benchmarks
// hold stay valid. main fills it before the first run.
std::map<int, Data>& datasets() {
    static std::map<int, Data> sets;
    return sets;
}

using Clock = std::chrono::steady_clock;

void record(benchmark::State& state, const std::string& name, Clock::time_point start, int64_t items) {
    // The clock is read first, so the bookkeeping below is not part of the time.
    double s = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(s);
    state.SetItemsProcessed(items);
    g_ms[name] = s * 1000.0;
}

// ------------------------------------------------------------- engines

struct Engine {
    virtual ~Engine() = default;
    virtual const char* name() const = 0;
    // Removes leftovers of an earlier run and creates an empty store. The base path comes without
    // a suffix, and each engine adds its own.
    virtual bool open_fresh(const std::string& base) = 0;
    // Stores the key with index i under the value i and commits once at the end.
    virtual void insert_all(const Data& d) = 0;
    // Returns the sum of the values found, which the caller compares with the expected total.
    virtual int64_t lookup_all(const Data& d) = 0;
    // Walks through the whole store and returns the number of entries met.
    virtual int64_t scan() = 0;
    virtual void delete_half(const Data& d) = 0;
    // Also deletes the files, so the store is gone afterwards and the next size starts from
    // nothing.
    virtual void close() = 0;
};

struct TreeIo : Engine {
    int h = -1;
    std::string path;
    const char* name() const override { return "treeio"; }
    bool open_fresh(const std::string& base) override {
        path = base + ".idx";
        std::filesystem::remove(path);
        // Creating the index file and opening it are two calls: the first fixes key length and
        // comparison, the second yields the handle.
        if (tioCreat(path.c_str(), kKeyLen, TIO_CMP_MEMCMP, 0) != 0) return false;
        h = tioOpen(path.c_str(), 1, nullptr);
        return h >= 0;
    }
    void insert_all(const Data& d) override {
        for (size_t i = 0; i < d.keys.size(); ++i) tioInsert(h, d.keys[i].b, static_cast<int32_t>(i));
        // The flush stands where the other engines commit, and it lies inside the measured time.
        tioFlush(h);
    }
    int64_t lookup_all(const Data& d) override {
        int64_t sum = 0;
        for (int i : d.lookup) sum += tioSearch(h, d.keys[static_cast<size_t>(i)].b);
        return sum;
    }
    int64_t scan() override {
        unsigned char out[kKeyLen];
        int64_t n = 0;
        // A negative result ends the walk. The test must let 0 through, since 0 is the value of
        // the first key inserted.
        for (int r = tioFirst(h, out); r >= 0; r = tioNext(h, out)) ++n;
        return n;
    }
    void delete_half(const Data& d) override {
        for (int i : d.doomed) tioDelete(h, d.keys[static_cast<size_t>(i)].b);
        tioFlush(h);
    }
    void close() override {
        tioClose(h);
        std::filesystem::remove(path);
    }
};

struct Sqlite : Engine {
    sqlite3* db = nullptr;
    std::string path;
    const char* name() const override { return "sqlite"; }
    bool open_fresh(const std::string& base) override {
        path = base + ".sqlite";
        std::filesystem::remove(path);
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
        // WITHOUT ROWID keeps the rows in the primary key's own tree, so a lookup descends one
        // tree and not an index plus a table.
        return sqlite3_exec(db, "CREATE TABLE k(key BLOB PRIMARY KEY, v INTEGER) WITHOUT ROWID", nullptr, nullptr,
                            nullptr) == SQLITE_OK;
    }
    // Runs one statement for the keys in the given order inside a single transaction. Parameter 1
    // is the key; with bind_value the index goes in as parameter 2, the value to store.
    void in_transaction(const char* sql, const std::vector<int>& order, const Data& d, bool bind_value) {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        for (int i : order) {
            // Bound without copying: the keys live in datasets() and stay unchanged while the
            // statement runs.
            sqlite3_bind_blob(st, 1, d.keys[static_cast<size_t>(i)].b, kKeyLen, SQLITE_STATIC);
            if (bind_value) sqlite3_bind_int(st, 2, i);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    void insert_all(const Data& d) override {
        // The identity order 0 to n - 1, so the keys go in as they lie in the vector, as with the
        // other engines.
        std::vector<int> order(d.keys.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
        in_transaction("INSERT INTO k(key, v) VALUES(?, ?)", order, d, true);
    }
    int64_t lookup_all(const Data& d) override {
        // One read transaction: no lock taken and dropped per statement.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT v FROM k WHERE key = ?", -1, &st, nullptr);
        int64_t sum = 0;
        for (int i : d.lookup) {
            // Binding and resetting are part of the timed lookup, while the statement is prepared
            // just once for all the keys.
            sqlite3_bind_blob(st, 1, d.keys[static_cast<size_t>(i)].b, kKeyLen, SQLITE_STATIC);
            if (sqlite3_step(st) == SQLITE_ROW) sum += sqlite3_column_int(st, 0);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        return sum;
    }
    int64_t scan() override {
        sqlite3_stmt* st = nullptr;
        // The table is stored in key order already, so ORDER BY needs no sorting step and the scan
        // is a walk along the tree.
        sqlite3_prepare_v2(db, "SELECT key, v FROM k ORDER BY key", -1, &st, nullptr);
        int64_t n = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_blob(st, 0));
            ++n;
        }
        sqlite3_finalize(st);
        return n;
    }
    // The DELETE has a single parameter, hence no value is bound.
    void delete_half(const Data& d) override { in_transaction("DELETE FROM k WHERE key = ?", d.doomed, d, false); }
    void close() override {
        sqlite3_close(db);
        std::filesystem::remove(path);
    }
};

struct Lmdb : Engine {
    MDB_env* env = nullptr;
    // Opened in the first transaction. Once that has committed, the handle stays valid for later
    // transactions of the same environment.
    MDB_dbi dbi = 0;
    std::string path;
    const char* name() const override { return "lmdb"; }
    bool open_fresh(const std::string& base) override {
        path = base + ".mdb";
        std::filesystem::remove(path);
        // With MDB_NOSUBDIR the path names the data file itself, and LMDB puts its lock file
        // beside it with "-lock" appended. Both have to go for a fresh start.
        std::filesystem::remove(path + "-lock");
        if (mdb_env_create(&env) != 0) return false;
        // The map size, here 4 GiB, is the upper limit of the database; writes beyond it fail. It
        // is set before the environment is opened.
        mdb_env_set_mapsize(env, size_t(4) << 30);
        if (mdb_env_open(env, path.c_str(), MDB_NOSUBDIR, 0600) != 0) return false;
        MDB_txn* txn;
        mdb_txn_begin(env, nullptr, 0, &txn);
        // Without a name this is the environment's main database, which needs neither MDB_CREATE
        // nor a limit on named databases.
        mdb_dbi_open(txn, nullptr, 0, &dbi);
        return mdb_txn_commit(txn) == 0;
    }
    void insert_all(const Data& d) override {
        MDB_txn* txn;
        mdb_txn_begin(env, nullptr, 0, &txn);
        for (size_t i = 0; i < d.keys.size(); ++i) {
            int32_t v = static_cast<int32_t>(i);
            // MDB_val holds a plain pointer, hence the cast; mdb_put does not write to the key.
            // The value is copied into the database, so the address of the local v is enough.
            MDB_val k{kKeyLen, const_cast<unsigned char*>(d.keys[i].b)}, val{sizeof v, &v};
            mdb_put(txn, dbi, &k, &val, 0);
        }
        mdb_txn_commit(txn);
    }
    int64_t lookup_all(const Data& d) override {
        MDB_txn* txn;
        mdb_txn_begin(env, nullptr, MDB_RDONLY, &txn);
        int64_t sum = 0;
        for (int i : d.lookup) {
            MDB_val k{kKeyLen, const_cast<unsigned char*>(d.keys[static_cast<size_t>(i)].b)}, val;
            if (mdb_get(txn, dbi, &k, &val) == 0) {
                int32_t v;
                // The result points into the memory map, where an int32 may lie unaligned, so it
                // is copied out. The pointer is good until the transaction ends.
                std::memcpy(&v, val.mv_data, sizeof v);
                sum += v;
            }
        }
        // A read transaction has nothing to commit; aborting it releases the snapshot.
        mdb_txn_abort(txn);
        return sum;
    }
    int64_t scan() override {
        MDB_txn* txn;
        mdb_txn_begin(env, nullptr, MDB_RDONLY, &txn);
        MDB_cursor* c;
        mdb_cursor_open(txn, dbi, &c);
        MDB_val k, v;
        int64_t n = 0;
        // MDB_NEXT returns MDB_NOTFOUND after the last entry, which ends the loop; an empty store
        // ends it at MDB_FIRST.
        for (int r = mdb_cursor_get(c, &k, &v, MDB_FIRST); r == 0; r = mdb_cursor_get(c, &k, &v, MDB_NEXT)) ++n;
        mdb_cursor_close(c);
        mdb_txn_abort(txn);
        return n;
    }
    void delete_half(const Data& d) override {
        MDB_txn* txn;
        mdb_txn_begin(env, nullptr, 0, &txn);
        for (int i : d.doomed) {
            MDB_val k{kKeyLen, const_cast<unsigned char*>(d.keys[static_cast<size_t>(i)].b)};
            mdb_del(txn, dbi, &k, nullptr);
        }
        mdb_txn_commit(txn);
    }
    void close() override {
        // The environment is closed before its files are removed.
        mdb_env_close(env);
        std::filesystem::remove(path);
        std::filesystem::remove(path + "-lock");
    }
};

// One engine's four phases on one size, in order; they share the store.
void register_engine(Engine* e, int n) {
    std::string tag = std::string(e->name()) + "/" + std::to_string(n);
    auto reg = [&](const char* op, auto body) {
        // One iteration is essential: insert opens the store and delete_half closes it, so a
        // second round of a single phase would meet the wrong state. With manual time the reported
        // figure is what SetIterationTime was given.
        benchmark::RegisterBenchmark((tag + "/" + op).c_str(), body)->Iterations(1)->UseManualTime()->Unit(
            benchmark::kMillisecond);
    };
    // The lambdas run long after this function has returned, so n and tag are captured by value.
    // The engine pointer stays good because main's engines are static.
    reg("insert", [e, n, tag](benchmark::State& state) {
        const Data& d = datasets()[n];
        for (auto _ : state) {
            // Creating the store comes before the clock is started, so the insert time covers
            // filling and committing.
            if (!e->open_fresh(g_dir + "/keyindex-" + e->name())) {
                state.SkipWithError("cannot create the store");
                return;
            }
            auto t = Clock::now();
            e->insert_all(d);
            record(state, tag + "/insert", t, n);
        }
    });
    reg("lookup", [e, n, tag](benchmark::State& state) {
        const Data& d = datasets()[n];
        for (auto _ : state) {
            auto t = Clock::now();
            // 64 bits are needed: for 100000 keys the sum is 4999950000, more than an int32 can
            // hold.
            int64_t sum = e->lookup_all(d);
            record(state, tag + "/lookup", t, n);
            // Every key is there: the values 0..n-1 add up.
            if (sum != int64_t(n) * (n - 1) / 2) state.SkipWithError("lookup lost keys");
        }
    });
    // A scan takes a few milliseconds at the smaller size, where one
    // interruption by another program would decide the ratio: the median
    // of several passes counts, for every engine alike (eleven: on a
    // machine shared with builds, five still left the ratio to chance).
    reg("scan", [e, n, tag](benchmark::State& state) {
        for (auto _ : state) {
            std::vector<double> ms;
            int64_t seen = 0;
            for (int pass = 0; pass < kScanPasses; ++pass) {
                auto t = Clock::now();
                seen = e->scan();
                ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t).count());
                // A wrong count ends the passes early. At least one time has been collected by
                // then, so the median below still has a value to pick.
                if (seen != n) break;
            }
            // Puts the middle element in its place without sorting the rest; with eleven times
            // that is index 5.
            std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
            double median = ms[ms.size() / 2];
            state.SetIterationTime(median / 1000.0);
            // The time given is that of one scan, so the entries of one scan are counted and not
            // those of all the passes.
            state.SetItemsProcessed(seen);
            g_ms[tag + "/scan"] = median;
            if (seen != n) state.SkipWithError("scan count differs");
        }
    });
    reg("delete_half", [e, n, tag](benchmark::State& state) {
        const Data& d = datasets()[n];
        for (auto _ : state) {
            auto t = Clock::now();
            e->delete_half(d);
            record(state, tag + "/delete_half", t, n / 2);
            // The check scan runs after the time was taken. What must remain is n - n / 2: 3 of 5
            // keys for an odd count.
            if (e->scan() != n - n / 2) state.SkipWithError("delete count differs");
            e->close();
        }
    });
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes = {100000, 1000000};
    // Arguments not handled here are collected behind the program name and handed to Google
    // Benchmark. An own option without a value lands there too.
    std::vector<char*> rest = {argv[0]};
    g_dir = std::filesystem::temp_directory_path().string();
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--dir") && i + 1 < argc) {
            g_dir = argv[++i];
        } else if (!std::strcmp(argv[i], "--cache") && i + 1 < argc) {
            // Takes effect before an index is opened. A size the library refuses ends the program
            // with exit code 2.
            if (tioSetCacheSize(static_cast<int32_t>(std::strtol(argv[++i], nullptr, 10))) != 0) return 2;
        } else if (!std::strcmp(argv[i], "--sizes") && i + 1 < argc) {
            sizes.clear();
            for (char* p = argv[++i]; *p;) {
                sizes.push_back(static_cast<int>(std::strtol(p, &p, 10)));
                if (*p == ',') ++p;
            }
        } else {
            rest.push_back(argv[i]);
        }
    }
    int rargc = static_cast<int>(rest.size());
    benchmark::Initialize(&rargc, rest.data());
    // The message text is in code page 850, where 0x84 is an a with two dots, so the folder name
    // is converted from UTF-8 to match.
    plat_message(stdout, "Knotencache des Index: %d Eintr\x84ge; Ordner %s\n", tioCacheSize(), plat_utf8_to_cp850(g_dir).c_str());

    // Static, because the registered lambdas keep pointers to these objects.
    static TreeIo treeio;
    static Sqlite sqlite;
    static Lmdb lmdb;
    Engine* engines[] = {&treeio, &sqlite, &lmdb};
    for (int n : sizes) {
        // The key sets of all sizes stay in memory together; a million keys take 36 MB plus 6 MB
        // of indices.
        datasets()[n] = make_data(n);
        // Registration order is run order: one engine goes through its four phases before the next
        // starts, so the phases find the store as the previous one left it.
        for (Engine* e : engines) register_engine(e, n);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\n%-12s %9s %12s %12s %12s %14s %12s\n", "operation", "keys", "treeio ms", "sqlite ms", "lmdb ms",
                "treeio/sqlite", "treeio/lmdb");
    for (int n : sizes)
        for (const char* op : {"insert", "lookup", "scan", "delete_half"}) {
            // -1 marks an operation that was not measured, for example because of a filter. It is
            // printed as it is, and an engine without a time gives the ratio 0.00 as divisor.
            auto get = [&](const char* e) {
                auto it = g_ms.find(std::string(e) + "/" + std::to_string(n) + "/" + op);
                return it == g_ms.end() ? -1.0 : it->second;
            };
            double t = get("treeio"), s = get("sqlite"), l = get("lmdb");
            std::printf("%-12s %9d %12.1f %12.1f %12.1f %14.2f %12.2f\n", op, n, t, s, l, s > 0 ? t / s : 0.0,
                        l > 0 ? t / l : 0.0);
        }
    return 0;
}
