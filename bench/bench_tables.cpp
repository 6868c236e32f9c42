// Tables side by side: a sheet's table with a double and a text column (24
// characters) against an in-memory SQLite table of the same columns
// (prepared statements, one transaction), for 10^4 and 10^5 lines:
//   fill   an emptied table (Destroy_Tabel_Contents / DELETE, not timed)
//          filled again through the Fill functions and Re_Check_Tabel /
//          by inserting every row in one transaction;
//   random read every cell in one random order / select each row by rowid in
//          the same order;
//   scan   read all lines in order / a full select;
//   sort   (10^4 lines of random keys, 100 numbers and 50 texts repeated)
//          the lines sorted by the number or by the text column as the
//          table editor sorts them (refilled untimed before each run) /
//          a select of every row ORDER BY that column.
// After Google Benchmark's lines a table gives each operation's time per
// engine and the ratio ours / SQLite.
//
//   bench_tables [benchmark flags]
#include "qvefont.h"
#include "qveframe.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qvetabel.h"

#include "bench_times.h"

#include "plat/env.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 24;

std::string name_of(int i) {
    char b[40];
    std::snprintf(b, sizeof b, "Lastfall %d", i);
    return b;
}

const std::vector<int>& order(int n) {
    static std::vector<int> o[2];
    std::vector<int>& v = o[n > 10000];
    if (int(v.size()) != n) {
        v.resize(size_t(n));
        std::iota(v.begin(), v.end(), 0);
        std::shuffle(v.begin(), v.end(), std::mt19937(n));
    }
    return v;
}

const std::vector<std::string>& names(int n) {
    static std::vector<std::string> s[2];
    std::vector<std::string>& v = s[n > 10000];
    if (int(v.size()) != n) {
        v.clear();
        for (int i = 0; i < n; ++i) v.push_back(name_of(i));
    }
    return v;
}

// ---- ours ----

struct Ours {
    int tabel = -1, value = -1, text = -1;
};

// A sheet (on the stack until Undefine_Prop_Sheet) with an empty table.
Ours make_ours() {
    Ours o;
    Define_Prop_Sheet(0, 0, 100, 100, 0, 0, nullptr, 4, 0);
    o.tabel = Add_Tabel_to_PS(0, 10, -1);
    o.value = Add_Doub_Column_to_Tabel(0, 0, 1, o.tabel, 10, "%10.2f", 0.0);
    o.text = Add_Text_Column_to_Tabel(0, 0, 1, o.tabel, kWidth);
    return o;
}

void fill(const Ours& o, int n) {
    const std::vector<std::string>& nm = names(n);
    for (int i = 0; i < n; ++i) {
        Fill_Doub_Column_of_Tabel(o.value, 0.5 * i);
        Fill_Text_Column_of_Tabel(o.text, nm[size_t(i)].c_str());
    }
    Re_Check_Tabel(o.tabel);
}

Ours fill_ours(int n) {
    Ours o = make_ours();
    fill(o, n);
    return o;
}

// An empty table filled: its contents are given back first (not timed).
void BM_ours_fill(benchmark::State& st) {
    int n = int(st.range(0));
    Ours o = make_ours();
    for (auto _ : st) {
        fill(o, n);
        benchmark::DoNotOptimize(Inquire_Tabel_Length(o.tabel));
        st.PauseTiming();
        Destroy_Tabel_Contents(o.tabel);
        st.ResumeTiming();
    }
    Undefine_Prop_Sheet();
}

template <class F> void with_ours(benchmark::State& st, F read) {
    int n = int(st.range(0));
    Ours o = fill_ours(n);
    for (auto _ : st) benchmark::DoNotOptimize(read(o, n));
    Undefine_Prop_Sheet();
}

double line_value(const Ours& o, int i) {
    return Get_Doub_Column_of_Tabel(o.value, i) + double(Get_Text_Column_of_Tabel(o.text, i)[3]);
}

void BM_ours_random(benchmark::State& st) {
    with_ours(st, [](const Ours& o, int n) {
        double sum = 0;
        for (int i : order(n)) sum += line_value(o, i);
        return sum;
    });
}

void BM_ours_scan(benchmark::State& st) {
    with_ours(st, [](const Ours& o, int n) {
        double sum = 0;
        for (int i = 0; i < n; ++i) sum += line_value(o, i);
        return sum;
    });
}

// ---- SQLite ----

sqlite3* open_sqlite() {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "CREATE TABLE t (v REAL, s TEXT)", nullptr, nullptr, nullptr);
    return db;
}

void insert_sqlite(sqlite3* db, int n) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t (v, s) VALUES (?, ?)", -1, &ins, nullptr);
    const std::vector<std::string>& nm = names(n);
    for (int i = 0; i < n; ++i) {
        sqlite3_bind_double(ins, 1, 0.5 * i);
        sqlite3_bind_text(ins, 2, nm[size_t(i)].c_str(), int(nm[size_t(i)].size()), SQLITE_STATIC);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

sqlite3* fill_sqlite(int n) {
    sqlite3* db = open_sqlite();
    insert_sqlite(db, n);
    return db;
}

// An empty table filled: its rows are deleted first (not timed).
void BM_sqlite_fill(benchmark::State& st) {
    int n = int(st.range(0));
    sqlite3* db = open_sqlite();
    for (auto _ : st) {
        insert_sqlite(db, n);
        st.PauseTiming();
        sqlite3_exec(db, "DELETE FROM t", nullptr, nullptr, nullptr);
        st.ResumeTiming();
    }
    sqlite3_close(db);
}

// A filled database and one prepared statement; read(stmt, n) per
// iteration.
template <class F> void with_sqlite(benchmark::State& st, const char* sql, F read) {
    int n = int(st.range(0));
    sqlite3* db = fill_sqlite(n);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    for (auto _ : st) benchmark::DoNotOptimize(read(stmt, n));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

double row_value(sqlite3_stmt* s) {
    return sqlite3_column_double(s, 0) + double(sqlite3_column_text(s, 1)[3]);
}

void BM_sqlite_random(benchmark::State& st) {
    with_sqlite(st, "SELECT v, s FROM t WHERE rowid = ?", [](sqlite3_stmt* sel, int n) {
        double sum = 0;
        for (int i : order(n)) {
            sqlite3_bind_int64(sel, 1, i + 1);
            if (sqlite3_step(sel) == SQLITE_ROW) sum += row_value(sel);
            sqlite3_reset(sel);
        }
        return sum;
    });
}

void BM_sqlite_scan(benchmark::State& st) {
    with_sqlite(st, "SELECT v, s FROM t", [](sqlite3_stmt* sel, int) {
        double sum = 0;
        while (sqlite3_step(sel) == SQLITE_ROW) sum += row_value(sel);
        sqlite3_reset(sel);
        return sum;
    });
}

// ---- sorting ----

// Random keys with many repeats: a number of 100 values and a text of 50.
struct SortKeys {
    std::vector<double> numbers;
    std::vector<std::string> texts;
};
const SortKeys& sort_keys(int n) {
    static SortKeys k;
    if (int(k.numbers.size()) != n) {
        std::mt19937 rng(2024);
        k.numbers.clear();
        k.texts.clear();
        for (int i = 0; i < n; ++i) {
            k.numbers.push_back(double(rng() % 100));
            k.texts.push_back(name_of(int(rng() % 50)));
        }
    }
    return k;
}

template <int Column> void BM_ours_sort(benchmark::State& st) {
    int n = int(st.range(0));
    const SortKeys& k = sort_keys(n);
    Ours o = make_ours();
    for (auto _ : st) {
        st.PauseTiming();
        Destroy_Tabel_Contents(o.tabel);
        for (int i = 0; i < n; ++i) {
            Fill_Doub_Column_of_Tabel(o.value, k.numbers[size_t(i)]);
            Fill_Text_Column_of_Tabel(o.text, k.texts[size_t(i)].c_str());
        }
        Re_Check_Tabel(o.tabel);
        st.ResumeTiming();
        Sort_Tabel_Lines(o.tabel, Column, 0);
        benchmark::DoNotOptimize(Get_Tabel_Line_Id(o.tabel, 0));
    }
    Undefine_Prop_Sheet();
}

template <int Column> void BM_sqlite_sort(benchmark::State& st) {
    int n = int(st.range(0));
    const SortKeys& k = sort_keys(n);
    sqlite3* db = open_sqlite();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t (v, s) VALUES (?, ?)", -1, &ins, nullptr);
    for (int i = 0; i < n; ++i) {
        sqlite3_bind_double(ins, 1, k.numbers[size_t(i)]);
        sqlite3_bind_text(ins, 2, k.texts[size_t(i)].c_str(), -1, SQLITE_STATIC);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_stmt* sel = nullptr;
    sqlite3_prepare_v2(db, Column == 0 ? "SELECT v, s FROM t ORDER BY v" : "SELECT v, s FROM t ORDER BY s",
                       -1, &sel, nullptr);
    for (auto _ : st) {
        double sum = 0;
        while (sqlite3_step(sel) == SQLITE_ROW) sum += row_value(sel);
        sqlite3_reset(sel);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(sel);
    sqlite3_close(db);
}

void BM_ours_sort_number(benchmark::State& st) { BM_ours_sort<0>(st); }
void BM_ours_sort_text(benchmark::State& st) { BM_ours_sort<1>(st); }
void BM_sqlite_sort_number(benchmark::State& st) { BM_sqlite_sort<0>(st); }
void BM_sqlite_sort_text(benchmark::State& st) { BM_sqlite_sort<1>(st); }

BENCHMARK(BM_ours_fill)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sqlite_fill)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ours_random)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sqlite_random)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ours_scan)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sqlite_scan)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ours_sort_number)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sqlite_sort_number)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ours_sort_text)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sqlite_sort_text)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!plat_env_has("TROVDISPLAY")) plat_env_set("TROVDISPLAY", "headless");
    static const char* const strings[5] = {nullptr, "0", "QVE - Tabellen", "200", "200"};
    QVESetClientStrings(strings, 5);
    if (pxGmd(8) != 0) {
        std::fprintf(stderr, "bench_tables: Grafikmodus nicht erreichbar\n");
        return 1;
    }
    Init_RFont();
    Init_Prop_Sheets();
    benchmark::Initialize(&argc, argv);
    TimeCollector rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    std::printf("\n%-8s %8s %12s %12s %8s\n", "op", "lines", "ours ms", "sqlite ms", "ratio");
    for (const char* op : {"fill", "random", "scan", "sort_number", "sort_text"})
        for (const char* n : {"10000", "100000"}) {
            auto a = rep.ns.find(std::string("BM_ours_") + op + "/" + n);
            auto b = rep.ns.find(std::string("BM_sqlite_") + op + "/" + n);
            if (a == rep.ns.end() || b == rep.ns.end()) continue;
            std::printf("%-8s %8s %12.3f %12.3f %8.2f\n", op, n, a->second / 1e6, b->second / 1e6,
                        a->second / b->second);
        }
    return 0;
}
