// 200 program folders under EXEC, each with two application definition
// files of a real file's length (one with rule strings, one with a mask);
// per iteration Scan_Applications reads them all afresh into the table,
// and GNU grep lists the files that hold "#NADS" (grep -r -l). At the end
// the ratio of the scan to grep is printed (target: at most 2).
#include "nad.h"

#include "qveenv.h"

#include <benchmark/benchmark.h>
#include "bench_times.h"
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string g_root;
int g_rows = 0, g_grep_files = 0;

void set_up() {
    char tmpl[] = "/tmp/bench-appscan-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    g_root = tmpl;
    std::string exec = g_root + "/EXEC";
    // The body of a definition file: menus and categories around the keys.
    std::string body;
    for (int k = 0; k < 30; ++k)
        body += "  S X \xAEPunkt " + std::to_string(k) + "\xAF \xAEKEY" + std::to_string(k) +
                "\xAF \xAEprog\xAF \xAE" "1\xAF -\n";
    for (int f = 0; f < 200; ++f) {
        std::string folder = exec + "/PROG" + std::to_string(f);
        std::filesystem::create_directories(folder);
        for (int k = 0; k < 2; ++k) {
            char name[32];
            std::snprintf(name, sizeof name, "/APP%04d.DEF", 2 * f + k + 1);
            std::ofstream out(folder + name, std::ios::binary);
            out << "#NAME\n\xAEProgramm " << f << "\xAF\n#GROUP\n1 \xAEGruppe\xAF 10\n"
                << "\xAE" "Beschreibung\xAF\n";
            if (k == 0)
                out << "#NADS -1\n1 1101 1 11 0 1 0 0 0 1\n";
            else
                out << "#NADS 623\n";
            out << "#SERVICE\n\xAE" "Dienst\xAF\n\xAEP.MSK\xAF\n\xAEP.SUP\xAF\n\xAENeu\xAF\n"
                << body;
        }
    }
    QVESetEnv("EXEC", exec.c_str(), 1);
}

void BM_ScanApplications(benchmark::State& state) {
    for (auto _ : state) {
        Reset_Applications();
        Scan_Applications();
        g_rows = Application_Count;
        benchmark::DoNotOptimize(Application_Table);
    }
}
BENCHMARK(BM_ScanApplications)->Unit(benchmark::kMillisecond);

void BM_GrepNads(benchmark::State& state) {
    std::string cmd = "grep -r -l '#NADS' '" + g_root + "/EXEC'";
    for (auto _ : state) {
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) {
            state.SkipWithError("grep did not start");
            return;
        }
        char line[512];
        int files = 0;
        while (std::fgets(line, sizeof line, p)) ++files;
        pclose(p);
        g_grep_files = files;
    }
}
BENCHMARK(BM_GrepNads)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    set_up();
    benchmark::Initialize(&argc, argv);
    TimeCollector times;
    benchmark::RunSpecifiedBenchmarks(&times);
    benchmark::Shutdown();
    std::printf("files: scan %d rows, grep %d files\n", g_rows, g_grep_files);
    if (times.ns.count("BM_ScanApplications") && times.ns.count("BM_GrepNads") &&
        times.ns["BM_GrepNads"] > 0)
        std::printf("scan / grep: %.2f\n",
                    times.ns["BM_ScanApplications"] / times.ns["BM_GrepNads"]);
    Reset_Applications();
    std::filesystem::remove_all(g_root);
    return 0;
}
