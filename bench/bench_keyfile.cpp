// Key files against SQLite: store N records under 36-byte keys (one flush,
// one transaction), then fetch them in random order. Records of 100 bytes,
// 4 KB, 64 KB and 1 MB; the ratio key file / SQLite per size and operation
// is printed after the run (below 1.0: the key file is faster).
#include "qvekey.h"
#include "qvetreeio.h"

#include <benchmark/benchmark.h>
#include "bench_times.h"
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>
#include <plat/text.h>

namespace fs = std::filesystem;

namespace {

// The index into this table is the benchmarks' argument, and main registers the indices 0 to 3, so
// a new entry needs that loop widened. Counts fall as records grow: 100 x 20000 is 2 MB per pass,
// 40 records of 1 MB are about 42 MB.
struct Size {
    int bytes;
    int count;
} const kSizes[] = {{100, 20000}, {4096, 5000}, {65536, 500}, {1 << 20, 40}};

std::string bench_dir()
{
    // Made once, on the first call, and shared by the benchmarks; main removes it at the end.
    // mkdtemp overwrites its argument, so the template is copied into a writable buffer with a
    // terminating zero.
    static std::string dir = [] {
        std::string tmpl = (fs::temp_directory_path() / "bench-keyfile-XXXXXX").string();
        std::vector<char> b(tmpl.begin(), tmpl.end());
        b.push_back(0);
        return std::string(mkdtemp(b.data()));
    }();
    return dir;
}

// 4 + 32 bytes without padding, the 36-byte key. The name counts with its full 32 bytes, so the
// part behind the text must be zero for a key to be found again.
struct Key {
    int32_t type;
    char name[32];
};

std::vector<Key> make_keys(int n)
{
    std::vector<Key> keys(static_cast<size_t>(n), Key{});
    // The fixed seed gives both engines the same keys in every run.
    std::mt19937 rng(42);
    for (int i = 0; i < n; ++i) {
        keys[size_t(i)].type = int32_t(rng() % 16);
        std::memset(keys[size_t(i)].name, 0, 32);
        // The random hex digits in front scatter the keys over the index, and the running number
        // at the end keeps them distinct. The text is 8 + 8 + 9 = 25 characters long, so it fits
        // the 32 bytes and is followed by zeros.
        std::snprintf(keys[size_t(i)].name, 32, "%08x-record-%09d", unsigned(rng()), i);
    }
    return keys;
}

std::vector<int> shuffled(int n)
{
    std::vector<int> order(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i) order[size_t(i)] = i;
    // A fixed seed again, so both engines fetch in the same order, which is unrelated to the order
    // of storing.
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    return order;
}

// Pseudo-random bytes, so the content offers nothing to compress. The same block is stored under
// each key.
std::string payload(int bytes)
{
    std::string s(size_t(bytes), '\0');
    std::mt19937 rng(1);
    for (auto& c : s) c = char(rng());
    return s;
}

// ---------------------------------------------------------------- key file

void kf_store(const std::string& name, const std::vector<Key>& keys, const std::string& data)
{
    // Starts from no file, so a repeated pass measures filling a new key file and not overwriting
    // an old one.
    QVEKeyFileRemove(name.c_str());
    int k = QVEKeyFileOpen(name.c_str());
    QVE_KEY_DATA kd;
    for (const Key& key : keys) {
        // New fills kd for the key just made, and Write stores the data through it. New reports
        // success as 0, Write as the byte count; on a failure the run aborts, as a time for
        // half-stored data would be worthless.
        if (QVEKeyFileNew(k, key.type, key.name, &kd) != 0 ||
            QVEKeyFileWrite(&kd, data.data(), int32_t(data.size())) != int32_t(data.size()))
            std::abort();
    }
    // One flush after the last record is the counterpart of SQLite's single COMMIT.
    QVEKeyFileFlush(k);
    QVEKeyFileClose(k);
}

void BM_KeyFileStore(benchmark::State& state)
{
    const Size& sz = kSizes[state.range(0)];
    auto keys = make_keys(sz.count);
    std::string data = payload(sz.bytes), name = bench_dir() + "/store" + std::to_string(sz.bytes);
    // Removing, creating, filling, flushing and closing are all inside the timed pass, as they are
    // in sq_store.
    for (auto _ : state) kf_store(name, keys, data);
    QVEKeyFileRemove(name.c_str());
    state.SetItemsProcessed(state.iterations() * sz.count);
}

void BM_KeyFileFetch(benchmark::State& state)
{
    const Size& sz = kSizes[state.range(0)];
    auto keys = make_keys(sz.count);
    auto order = shuffled(sz.count);
    std::string data = payload(sz.bytes), name = bench_dir() + "/fetch" + std::to_string(sz.bytes);
    // The file is filled once before the loop; the passes read it and change nothing.
    kf_store(name, keys, data);
    std::vector<char> buf(size_t(sz.bytes));
    for (auto _ : state) {
        int k = QVEKeyFileOpen(name.c_str());
        QVE_KEY_DATA kd;
        for (int i : order) {
            const Key& key = keys[size_t(i)];
            // Search sets kd to the record and Read fetches through it. A read that returns fewer
            // bytes than the record size aborts the run.
            if (QVEKeyFileSearch(k, key.type, key.name, &kd) != 0 ||
                QVEKeyFileRead(&kd, buf.data(), sz.bytes) != sz.bytes)
                std::abort();
        }
        // Keeps the compiler from treating the buffer's contents as unused.
        benchmark::DoNotOptimize(buf.data());
        QVEKeyFileClose(k);
    }
    QVEKeyFileRemove(name.c_str());
    state.SetItemsProcessed(state.iterations() * sz.count);
}

// ---------------------------------------------------------------- SQLite

void check(int rc, sqlite3* db)
{
    // Three codes count as success: OK from open, prepare and exec, DONE from a finished insert,
    // and ROW from a step that delivers a row.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

void sq_store(const std::string& path, const std::vector<Key>& keys, const std::string& data)
{
    // A file that does not exist is no error here, so the first pass needs no special case.
    fs::remove(path);
    sqlite3* db = nullptr;
    check(sqlite3_open(path.c_str(), &db), db);
    // An ordinary rowid table: the primary key is kept in an index of its own beside the rows, so
    // a fetch goes through the index first and then to the row.
    check(sqlite3_exec(db, "CREATE TABLE rec (type INTEGER, name BLOB, data BLOB, PRIMARY KEY (type, name))",
                       nullptr, nullptr, nullptr),
          db);
    // One transaction around the inserts, so there is a single commit to disk per pass.
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    sqlite3_stmt* ins = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO rec VALUES (?, ?, ?)", -1, &ins, nullptr), db);
    for (const Key& key : keys) {
        sqlite3_bind_int(ins, 1, key.type);
        // Bound as a blob with its zero bytes. The fetch must bind the name the same way, because
        // SQLite does not treat a text and a blob as equal. Keys and data outlive the statement,
        // so no copy is needed.
        sqlite3_bind_blob(ins, 2, key.name, 32, SQLITE_STATIC);
        sqlite3_bind_blob(ins, 3, data.data(), int(data.size()), SQLITE_STATIC);
        check(sqlite3_step(ins), db);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

void BM_SQLiteStore(benchmark::State& state)
{
    const Size& sz = kSizes[state.range(0)];
    auto keys = make_keys(sz.count);
    std::string data = payload(sz.bytes), path = bench_dir() + "/store" + std::to_string(sz.bytes) + ".db";
    for (auto _ : state) sq_store(path, keys, data);
    fs::remove(path);
    state.SetItemsProcessed(state.iterations() * sz.count);
}

void BM_SQLiteFetch(benchmark::State& state)
{
    const Size& sz = kSizes[state.range(0)];
    auto keys = make_keys(sz.count);
    auto order = shuffled(sz.count);
    std::string data = payload(sz.bytes), path = bench_dir() + "/fetch" + std::to_string(sz.bytes) + ".db";
    sq_store(path, keys, data);
    std::vector<char> buf(size_t(sz.bytes));
    for (auto _ : state) {
        sqlite3* db = nullptr;
        check(sqlite3_open(path.c_str(), &db), db);
        sqlite3_stmt* sel = nullptr;
        check(sqlite3_prepare_v2(db, "SELECT data FROM rec WHERE type = ? AND name = ?", -1, &sel, nullptr), db);
        for (int i : order) {
            const Key& key = keys[size_t(i)];
            sqlite3_bind_int(sel, 1, key.type);
            sqlite3_bind_blob(sel, 2, key.name, 32, SQLITE_STATIC);
            // The length is checked before the copy, which takes sz.bytes without looking at the
            // row again.
            if (sqlite3_step(sel) != SQLITE_ROW || sqlite3_column_bytes(sel, 0) != sz.bytes) std::abort();
            // The column's pointer is valid only until the statement is stepped or reset, so the
            // copy comes first. It also matches the key file side, which reads into a buffer of
            // the caller.
            std::memcpy(buf.data(), sqlite3_column_blob(sel, 0), size_t(sz.bytes));
            sqlite3_reset(sel);
        }
        benchmark::DoNotOptimize(buf.data());
        sqlite3_finalize(sel);
        sqlite3_close(db);
    }
    fs::remove(path);
    state.SetItemsProcessed(state.iterations() * sz.count);
}


} // namespace

int main(int argc, char** argv)
{
    for (int i = 0; i < 4; ++i) {
        using Fn = void (*)(benchmark::State&);
        // The two engines stand next to each other for the same operation and size, so both run
        // under similar conditions.
        const std::pair<const char*, Fn> benches[] = {{"KeyFileStore", BM_KeyFileStore},
                                                      {"SQLiteStore", BM_SQLiteStore},
                                                      {"KeyFileFetch", BM_KeyFileFetch},
                                                      {"SQLiteFetch", BM_SQLiteFetch}};
        for (auto [name, fn] : benches)
            benchmark::RegisterBenchmark((std::string(name) + "/" + std::to_string(kSizes[i].bytes)).c_str(), fn)
                ->Arg(i)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.5);
    }
    benchmark::Initialize(&argc, argv);
    plat_message(stdout, "Knotencache des Index: %d Eintr\x84ge\n", tioCacheSize());
    TimeCollector rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    std::printf("\nKey file / SQLite (below 1.0: key file faster)\n%10s %10s %10s\n", "bytes", "store", "fetch");
    for (const Size& s : kSizes) {
        // Registered names look like "KeyFileStore/100/0": operation, size, then the argument. The
        // search prefix ends with the slash after the size, so whatever follows does not matter.
        std::string b = "/" + std::to_string(s.bytes) + "/";
        // Returns the first time whose name starts with the prefix, or 0.0 when that benchmark did
        // not run.
        auto find = [&](const std::string& prefix) {
            for (auto& [n, t] : rep.adjusted)
                if (n.rfind(prefix + b, 0) == 0) return t;
            return 0.0;
        };
        double ks = find("KeyFileStore"), ss = find("SQLiteStore"), kf = find("KeyFileFetch"), sf = find("SQLiteFetch");
        // The two SQLite times are the divisors, so a size without both is left out. A missing key
        // file time shows as 0.00.
        if (ss > 0 && sf > 0) std::printf("%10d %10.2f %10.2f\n", s.bytes, ks / ss, kf / sf);
    }
    // With an error code the removal cannot throw; a folder that cannot be deleted does not spoil
    // a finished run.
    std::error_code ec;
    fs::remove_all(bench_dir(), ec);
    benchmark::Shutdown();
    return 0;
}
