// The table reader and search against grep, in one run and one folder:
//   bench_kvltable [benchmark options]
// A "#SHOWTABLE" block of 50,000 rows of 200 visible characters, each row
// with bold, underline and group escapes, the search term only in the last
// row: readKVLTableFromFILE plus one selectKVLTableString (from the top,
// ignoring case) on the table shown in a headless sheet, beside
// `grep -i -n -F` over the escape-free rows of the same table. The ratio
// counter of the table benchmark is its time over grep's.
#include "kvlsearch.h"
#include "kvltable.h"
#include "kvltext.h"

#include "qvefont.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qvestdio.h"

#include "plat/env.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdarg>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr int kRows = 50000;
constexpr int kWidth = 200;
const char* const kTerm = "Zielbauteil";

std::string g_dir;
double g_grep_seconds = 0;

// A row of kWidth visible characters; the last one holds the term.
std::string row(int i) {
    const std::string e = "\316";
    std::string s = e + "b" + "Pos" + std::to_string(i) + e + "n ";
    s += e + "_Stahlbetonbalken" + e + "r ";
    s += e + "{U 30 40}Feld " + std::to_string(i % 17) + " ";
    if (i == kRows) s += kTerm;
    while (s.size() < size_t(kWidth) + 20) s += "x.y ";
    // Cut to kWidth visible characters: the escapes above hold 20 bytes.
    return s.substr(0, size_t(kWidth) + 20);
}

int hook_fscanf(FILE* f, const char* format, ...) {
    va_list a;
    va_start(a, format);
    int r = std::vfscanf(f, format, a);
    va_end(a);
    return r;
}
int hook_sscanf(const char* t, const char* format, ...) {
    va_list a;
    va_start(a, format);
    int r = std::vsscanf(t, format, a);
    va_end(a);
    return r;
}

bool set_up() {
    if (!g_dir.empty()) return true;
    plat_env_set("TROVDISPLAY", "headless");
    plat_env_set("TROVMONITORS", "1024x768+0+0");
    char tmpl[] = "/tmp/trov-bench-table-XXXXXX";
    if (!mkdtemp(tmpl)) return false;
    g_dir = tmpl;
    plat_env_set("TEMP", g_dir.c_str());
    plat_env_set("TROVREGISTRY", (g_dir + "/reg").c_str());
    {
        std::ofstream block(g_dir + "/table.KVL", std::ios::binary);
        std::ofstream plain(g_dir + "/rows.txt", std::ios::binary);
        block << "#SHOWTABLE\n0 0 0\n0 0 " << kRows << " " << kWidth << "\n";
        char text[400];
        for (int i = 1; i <= kRows; ++i) {
            std::string r = row(i);
            block << ' ' << r << '\n';
            Remove_KVL_Escapes(r.c_str(), text, sizeof text);
            plain << text << '\n';
        }
    }
    QVE_STDIO_FCT_TABLE io{};
    io.count = QVE_STDIO_FCT_COUNT;
    io.fscanf = hook_fscanf;
    io.fseek = std::fseek;
    io.ftell = std::ftell;
    io.fgets = std::fgets;
    io.fgetc = std::fgetc;
    io.ungetc = std::ungetc;
    io.sscanf = hook_sscanf;
    QVESetStdioFctPtr(&io);
    if (pxGmd(8) != 0) return false;
    Init_RFont();
    Init_Mouse_Move_Restriction(0, 0, 1023, 767);
    Init_Prop_Sheets();
    return true;
}

void BM_grep(benchmark::State& state) {
    if (!set_up()) {
        state.SkipWithError("kein Bildschirm");
        return;
    }
    const std::string cmd = std::string("grep -i -n -F ") + kTerm + " " + g_dir + "/rows.txt >/dev/null";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("grep fand nichts");
            return;
        }
    // The shell's start is measured alone and taken off.
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; ++i) std::system("true");
    const double start = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / 10;
    auto t1 = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; ++i) std::system(cmd.c_str());
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count() / 10;
    g_grep_seconds = std::max(total - start, 1e-6);
    state.counters["grep_ms"] = g_grep_seconds * 1000;
}

void BM_read_and_search(benchmark::State& state) {
    if (!set_up()) {
        state.SkipWithError("kein Bildschirm");
        return;
    }
    EDIT_LIST* list = newEditList(15, 1);
    setEditListString(list, "zielbauteil");
    double read_s = 0, search_s = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        FILE* f = std::fopen((g_dir + "/table.KVL").c_str(), "rb");
        KVL_TABLE* t = f ? readKVLTableFromFILE(f) : nullptr;
        if (f) std::fclose(f);
        read_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        // The sheet and the window around the search are not measured.
        Define_Prop_Sheet(0, 0, 1000, 700, 0, 0, nullptr, 20, 0);
        KVL_TABLE_AREA a{};
        a.x2 = 900;
        a.y2 = 600;
        a.top_row = 1;
        a.first_column = 1;
        const bool shown = t && activateKVLTable(t, &a);
        Activate_Prop_Sheet();
        state.ResumeTiming();
        auto t1 = std::chrono::steady_clock::now();
        const int found = shown ? selectKVLTableString(list, t, 0) : 0;
        search_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
        state.PauseTiming();
        KVL_SELECTION s{};
        getKVLTableSelection(t, &s);
        deactivateKVLTable(t);
        Undefine_Prop_Sheet();
        deleteKVLTable(t);
        state.ResumeTiming();
        if (found != 1 || s.row != kRows) {
            state.SkipWithError("Suchbegriff nicht in der letzten Zeile gefunden");
            break;
        }
    }
    deleteEditList(list);
    const double n = double(std::max<int64_t>(1, state.iterations()));
    state.counters["read_ms"] = read_s * 1000 / n;
    state.counters["search_ms"] = search_s * 1000 / n;
    if (g_grep_seconds > 0) state.counters["ratio_to_grep"] = (read_s + search_s) / n / g_grep_seconds;
}

BENCHMARK(BM_grep)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_read_and_search)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!g_dir.empty()) std::filesystem::remove_all(g_dir);
    return 0;
}
