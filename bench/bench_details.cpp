// The positions library of details beside SQLite, side by side in one run:
//  - reading 10^4 positions at start (part headers) / SELECT of the same
//    rows from a file database;
//  - sorting the all-positions list of 10^4 positions by each of the five
//    keys / SELECT ... ORDER BY the same column;
//  - the end compaction of 500 positions with 20 KB of work files each /
//    VACUUM of a database of the same size.
// After Google Benchmark's lines a table gives each operation's time on
// both sides and the ratio ours / SQLite; with --benchmark_repetitions=N
// the best of the N runs of each (the machine may be busy).
#include "bench_times.h"
#include "details.h"

#include "qveenv.h"
#include "qvepartlib.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Both sides of a comparison take their row count from here, so the items-per-second figures cover
// equal work.
const int kPositions = 10000;
const int kCompactPositions = 500;
// 20480 bytes per position: with 500 positions that is 10240000 bytes of payload to pack on either
// side.
const int kWorkBytes = 20 * 1024;

// A folder with an installation of one verification program (types 1 to 4)
// and the project folder as the current directory.
struct Setting {
    // Root of the temporary tree. The SQLite files are put here too, so removing this folder at
    // the end clears both sides.
    std::string dir;
    // The order matters: the definition files are written first, then EXEC is set and PROJ made
    // current, and the scan comes last because it needs the finished installation. mkdtemp
    // replaces the X characters in place, hence the writable tmpl.data().
    Setting() {
        std::string tmpl = (fs::temp_directory_path() / "bench-details-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
        fs::create_directories(dir + "/EXEC/PROG/data");
        fs::create_directories(dir + "/PROJ");
        // The literal is cut after \xAE because a hex escape takes in as many hex digits as
        // follow: "\xAED" would be read as one oversized character. Before a letter such as G no
        // cut is needed.
        write(dir + "/EXEC/PROG/APP0089.DEF", "#GROUP\n1 \xAE" "D\xAF 20\n");
        write(dir + "/EXEC/PROG/ICONS.DEF", "0 \xAEG\xAF \xAEG\xAF { 1 \xAE" "A\xAF \xAE" "A\xAF + 2 \xAE" "B\xAF \xAE"
                                            "B\xAF + 3 \xAE" "C\xAF \xAE" "C\xAF + 4 \xAE" "D\xAF \xAE" "D\xAF }");
        // Writes 1.def to 4.def, the four types that make_library asks for as 1 + seed % 4 in
        // group 20.
        for (int n = 1; n <= 4; ++n)
            write(dir + "/EXEC/PROG/data/" + std::to_string(n) + ".def", "#EXECUTE\ncalc\n\n");
        write(dir + "/EXEC/PROG/calc", "");
        QVESetEnv("EXEC", (dir + "/EXEC").c_str(), 1);
        // BM_Details_Compact writes its work file under a bare relative name, so it lands in PROJ
        // and not in the folder the program was started from.
        fs::current_path(dir + "/PROJ");
        Scan_Verification_Types();
    }
    // Positions are created from verification types and are therefore freed before them. The
    // current directory is moved out of the tree before the tree is deleted.
    ~Setting() {
        Free_Positions();
        Free_Verification_Types();
        fs::current_path(fs::temp_directory_path());
        fs::remove_all(dir);
    }
    static void write(const std::string& path, const std::string& text) {
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
};

// The tree is built on the first call and torn down at program exit. A run whose filter selects no
// benchmark creates no folder.
Setting& setting() {
    static Setting s;
    return s;
}

// The library <key>#LIB with n positions of varied numbers, names, types
// and dates.
void make_library(const char* key, int n) {
    // Called for its side effect: the installation and the current directory must exist before the
    // library calls below.
    setting();
    // The key has to be set before Component_File, which builds the library's file name from it.
    Set_Component_Key(key);
    QVELibRemove(Component_File("#LIB"));
    // Drops the positions held in memory, so that a library built earlier in the run does not mix
    // with the new one.
    Free_Positions();
    unsigned seed = 7;
    for (int i = 0; i < n; ++i) {
        // A linear congruential step with defined wrap-around at 2^32. make_database uses the same
        // start and constants, so both sides see the same sequence. From 7 the first value is
        // 3429651764, which gives type 1, number 4672, the name "Position 10757 Achse G" and the
        // creation time 1700051764.
        seed = seed * 1103515245u + 12345u;
        char number[8], name[48];
        // When (seed >> 8) % 5 is 0 the number gets a leading A, so the list holds numbers that
        // are not purely digits. The longest, A9998, fits the 8 bytes with its terminator.
        std::snprintf(number, sizeof number, (seed >> 8) % 5 ? "%u" : "A%u", (seed >> 4) % 9999);
        std::snprintf(name, sizeof name, "Position %05u Achse %c", (seed >> 3) % 99999, 'A' + int(seed % 26));
        Create_Position(Find_Verification_Type(20, 1 + int(seed % 4)), number, name, 1700000000 + (seed % 100000));
    }
}

// Builds the peer's table from scratch. With blob_bytes 0 the data column stays NULL, which suits
// the read and sort runs; the VACUUM run passes 20480.
void make_database(const std::string& path, int n, int blob_bytes) {
    std::remove(path.c_str());
    sqlite3* db;
    sqlite3_open(path.c_str(), &db);
    // The BEGIN at the end puts the inserts into one transaction. Without it each row would be a
    // commit of its own with its own disk sync, and the setup would take far longer.
    sqlite3_exec(db,
                 "CREATE TABLE pos(id INTEGER PRIMARY KEY, serial INT, grp INT, type INT, created INT, changed INT,"
                 " number TEXT, name TEXT, data BLOB); BEGIN",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* st;
    sqlite3_prepare_v2(db, "INSERT INTO pos VALUES(?,?,?,?,?,?,?,?,?)", -1, &st, nullptr);
    std::vector<char> blob(size_t(blob_bytes), 'x');
    unsigned seed = 7;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        char number[8], name[48];
        std::snprintf(number, sizeof number, "%u", (seed >> 4) % 9999);
        std::snprintf(name, sizeof name, "Position %05u Achse %c", (seed >> 3) % 99999, 'A' + int(seed % 26));
        sqlite3_bind_int(st, 1, i);
        sqlite3_bind_int(st, 2, i + 1);
        sqlite3_bind_int(st, 3, 20);
        sqlite3_bind_int(st, 4, 1 + int(seed % 4));
        sqlite3_bind_int(st, 5, 1700000000 + int(seed % 100000));
        sqlite3_bind_int(st, 6, 1700000000 + int(seed % 100000));
        // number and name are rebuilt in each pass of the loop, so SQLite is told to take its own
        // copy. The blob outlives the statement and is bound without copying.
        sqlite3_bind_text(st, 7, number, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 8, name, -1, SQLITE_TRANSIENT);
        if (blob_bytes) sqlite3_bind_blob(st, 9, blob.data(), blob_bytes, SQLITE_STATIC);
        else sqlite3_bind_null(st, 9);
        sqlite3_step(st);
        // A stepped statement must be reset before new values can be bound to it.
        sqlite3_reset(st);
    }
    // An open statement would make sqlite3_close refuse with SQLITE_BUSY, so it is finalized
    // first.
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void BM_Details_ReadLibrary(benchmark::State& state) {
    // Building the library lies before the timing loop, so the measured time is that of reading
    // alone.
    make_library("READ", kPositions);
    for (auto _ : state) benchmark::DoNotOptimize(Read_Positions_Library());
    state.SetItemsProcessed(state.iterations() * kPositions);
}

void BM_SQLite_ReadRows(benchmark::State& state) {
    const std::string path = setting().dir + "/read.db";
    make_database(path, kPositions, 0);
    for (auto _ : state) {
        sqlite3* db;
        // Opening is part of the timed work: the connection starts with an empty page cache and
        // must read the schema again. The operating system's file cache stays warm between passes.
        sqlite3_open(path.c_str(), &db);
        sqlite3_stmt* st;
        sqlite3_prepare_v2(db, "SELECT id, serial, grp, type, created, changed, number, name FROM pos", -1, &st,
                           nullptr);
        int rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            // Column 7, counted from 0, is the name. Asking for it makes SQLite deliver the text
            // instead of merely moving to the next row.
            benchmark::DoNotOptimize(sqlite3_column_text(st, 7));
            ++rows;
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * kPositions);
}

void BM_Details_SortList(benchmark::State& state) {
    make_library("SORT", kPositions);
    Read_Positions_Library();
    std::vector<DETAIL_POSITION*> list(kPositions);
    // The sort key 0 to 4 comes from DenseRange and picks the column of the same index in
    // BM_SQLite_OrderBy.
    const int key = int(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(Sort_Positions_By(list.data(), kPositions, 0, 0, key, 0));
    state.SetItemsProcessed(state.iterations() * kPositions);
}

void BM_SQLite_OrderBy(benchmark::State& state) {
    // The index is the sort key, so the order of these entries must match the library's key
    // numbers. The cast makes the numbers sort by value: as text, "10" would come before "9".
    static const char* const columns[5] = {"grp, type", "CAST(number AS INT)", "name COLLATE NOCASE", "created",
                                           "changed"};
    const std::string path = setting().dir + "/sort.db";
    make_database(path, kPositions, 0);
    sqlite3* db;
    sqlite3_open(path.c_str(), &db);
    const std::string sql = std::string("SELECT id FROM pos ORDER BY ") + columns[state.range(0)];
    for (auto _ : state) {
        sqlite3_stmt* st;
        // Preparing the statement is timed along with sorting and fetching the rows; the open
        // connection is shared by the passes.
        sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
        int rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) ++rows;
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kPositions);
}

void BM_Details_Compact(benchmark::State& state) {
    for (auto _ : state) {
        // The library is rebuilt for each pass, because compacting removes the gaps that the next
        // pass has to measure. That setup is kept off the clock.
        state.PauseTiming();
        make_library("PACK", kCompactPositions);
        const std::string work(kWorkBytes, 'x');
        // One work file under the current key serves all the positions: the loop below archives
        // the same 20 KB into each part.
        Setting::write("PACK-.INP", work);
        for (DETAIL_POSITION* p = Position_Head; p; p = p->next) Archive_Data_to_Lib(p);
        std::remove("PACK-.INP");
        // a tenth of the positions deleted during the run
        int i = 0;
        for (DETAIL_POSITION* p = Position_Head; p;) {
            // The successor is fetched before the deletion, so the loop does not read p
            // afterwards.
            DETAIL_POSITION* next = p->next;
            // Hits the indices 0, 10 up to 490, which is 50 of 500. The SQLite side deletes the
            // same share with id % 10 = 0.
            if (i++ % 10 == 0) Delete_Position_Part(p);
            p = next;
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(Compact_Positions_Library());
    }
    state.SetItemsProcessed(state.iterations() * kCompactPositions);
}

void BM_SQLite_Vacuum(benchmark::State& state) {
    const std::string path = setting().dir + "/pack.db";
    for (auto _ : state) {
        state.PauseTiming();
        make_database(path, kCompactPositions, kWorkBytes);
        sqlite3* db;
        sqlite3_open(path.c_str(), &db);
        // Runs untimed and commits by itself. That leaves free pages in the file for VACUUM, which
        // cannot run inside an open transaction.
        sqlite3_exec(db, "DELETE FROM pos WHERE id % 10 = 0", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    state.SetItemsProcessed(state.iterations() * kCompactPositions);
}

} // namespace

BENCHMARK(BM_Details_ReadLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SQLite_ReadRows)->Unit(benchmark::kMillisecond);
// DenseRange includes both ends, giving five benchmarks with the suffixes /0 to /4 that main uses
// for its lookups.
BENCHMARK(BM_Details_SortList)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SQLite_OrderBy)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
// A fixed iteration count becomes part of the reported name as "/iterations:3". Changing it means
// changing the names in main's compact row as well.
BENCHMARK(BM_Details_Compact)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SQLite_Vacuum)->Unit(benchmark::kMillisecond)->Iterations(3);

namespace {

// The best time of each benchmark over its repetitions.
class BestTimes : public TimeCollector {
public:
    // Reported benchmark name to time in nanoseconds; main divides by 1e6 to print milliseconds.
    std::map<std::string, double> best;
    void ReportRuns(const std::vector<Run>& runs) override {
        // The base class has to run first, since the loop below looks the names up in ns.
        TimeCollector::ReportRuns(runs);
        for (const Run& r : runs) {
            auto it = ns.find(r.benchmark_name());
            if (it == ns.end()) continue;
            auto b = best.find(it->first);
            if (b == best.end() || it->second < b->second) best[it->first] = it->second;
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    BestTimes rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    std::printf("\n%-8s %12s %12s %8s\n", "op", "ours ms", "sqlite ms", "ratio");
    auto row = [&](const std::string& op, const std::string& ours, const std::string& peer) {
        auto a = rep.best.find(ours), b = rep.best.find(peer);
        // A row is printed when both sides have a time, so a filtered run leaves lines out and no
        // missing value is divided by.
        if (a != rep.best.end() && b != rep.best.end())
            std::printf("%-8s %12.3f %12.3f %8.2f\n", op.c_str(), a->second / 1e6, b->second / 1e6,
                        a->second / b->second);
    };
    row("read", "BM_Details_ReadLibrary", "BM_SQLite_ReadRows");
    for (int key = 0; key < 5; ++key) {
        const std::string k = std::to_string(key);
        row("sort " + k, "BM_Details_SortList/" + k, "BM_SQLite_OrderBy/" + k);
    }
    row("compact", "BM_Details_Compact/iterations:3", "BM_SQLite_Vacuum/iterations:3");
    return 0;
}
