// A history-like text of 200,000 lines with a hit every 10,000 lines and
// the last at line 199,990. Per iteration the viewer (file opened and its
// lines indexed once, as while its sheet is up) draws its area at line
// 190,000 (targets: at most 1x sed -n '190000,190022p'), and searches
// forward from the top to the last hit, one search step per hit out of view
// (target: at most 2x grep -n -i -F over the file). The ratios are printed
// at the end.
#include "bench_sheets.h"
#include "bench_times.h"

#include "programs/textview.h"

#include "qvefont.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string g_root, g_file;
int g_hits_viewer = 0, g_hits_grep = 0;

void set_up() {
    char tmpl[] = "/tmp/bench_textview.XXXXXX";
    g_root = mkdtemp(tmpl);
    g_file = g_root + "/ABCD.HIS";
    FILE* f = std::fopen(g_file.c_str(), "wb");
    for (int i = 0; i < 200000; ++i) {
        const bool hit = i % 10000 == 9990;
        std::fprintf(f, "Mo 0%d.03.2006 (09:%02d) - %s %d\n", 1 + i % 9, i % 60,
                     hit ? "Berechnung Knotenlast" : "Daten geaendert, Stab", i);
    }
    std::fclose(f);
}

void BM_ViewerRedraw(benchmark::State& state) {
    Open_Text_Document(g_file.c_str(), 0);
    const int lh = 12;
    for (auto _ : state) {
        // The area of the sheet (493 x 274) at line 190,000.
        Draw_Text_Document_Area(2, 6, 190000 * lh + 6, 100, 100, 592, 373, 0);
    }
    Close_Text_Document();
}
BENCHMARK(BM_ViewerRedraw)->Unit(benchmark::kMicrosecond);

void BM_Sed(benchmark::State& state) {
    const std::string cmd = "sed -n '190000,190022p' '" + g_file + "'";
    for (auto _ : state) {
        FILE* p = popen(cmd.c_str(), "r");
        char line[512];
        int n = 0;
        while (std::fgets(line, sizeof line, p)) ++n;
        pclose(p);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_Sed)->Unit(benchmark::kMicrosecond);

void BM_ViewerSearch(benchmark::State& state) {
    Open_Text_Document(g_file.c_str(), 0);
    for (auto _ : state) {
        int sx = 0, sy = 0, hits = 0;
        while (Text_Search_Forward("knotenlast", 8, 12, &sx, &sy) > 0) ++hits;
        g_hits_viewer = hits;
    }
    Close_Text_Document();
}
BENCHMARK(BM_ViewerSearch)->Unit(benchmark::kMillisecond);

void BM_Grep(benchmark::State& state) {
    const std::string cmd = "grep -n -i -F knotenlast '" + g_file + "'";
    for (auto _ : state) {
        FILE* p = popen(cmd.c_str(), "r");
        char line[512];
        int n = 0;
        while (std::fgets(line, sizeof line, p)) ++n;
        pclose(p);
        g_hits_grep = n;
    }
}
BENCHMARK(BM_Grep)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    set_up();
    bench_start_sheets();
    benchmark::Initialize(&argc, argv);
    TimeCollector times;
    benchmark::RunSpecifiedBenchmarks(&times);
    benchmark::Shutdown();
    std::printf("hits: viewer %d, grep %d\n", g_hits_viewer, g_hits_grep);
    if (times.ns.count("BM_ViewerRedraw") && times.ns["BM_Sed"] > 0)
        std::printf("redraw / sed: %.2f (target at most 1)\n", times.ns["BM_ViewerRedraw"] / times.ns["BM_Sed"]);
    if (times.ns.count("BM_ViewerSearch") && times.ns["BM_Grep"] > 0)
        std::printf("search / grep: %.2f (target at most 2)\n", times.ns["BM_ViewerSearch"] / times.ns["BM_Grep"]);
    std::filesystem::remove_all(g_root);
    return 0;
}
