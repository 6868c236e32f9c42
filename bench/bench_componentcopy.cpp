// Pasting a component's files: 500 files of 400 kB (200 MB in all) copied
// under the new name by the desktop's file copy (the category walk's copy
// action, with the progress counted and the source's time kept), beside
// `cp --preserve=timestamps` of the same files, side by side in one run.
// At the end the ratio is printed (target: at most 1.2).
#include "deskcopy.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const int kFiles = 500;
// Decimal kilobytes: 500 files of 400,000 bytes make 200,000,000 bytes per iteration.
const size_t kFileSize = 400 * 1000;
std::string g_root, g_source, g_target, g_peer;
double g_ours_seconds = 0, g_peer_seconds = 0;
int g_ours_runs = 0, g_peer_runs = 0;

// The three-digit padding makes alphabetical order equal numeric order, so the shell's *.ERG in
// BM_CpPreserve names the files in the order BM_DeskCopy copies them.
std::string name_of(int i) {
    char n[24];
    std::snprintf(n, sizeof n, "ABCD_%03d.ERG", i);
    return n;
}

void set_up() {
    char tmpl[] = "/tmp/bench_componentcopy-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    g_root = tmpl;
    g_source = g_root + "/SRC";
    g_target = g_root + "/DST";
    g_peer = g_root + "/PEER";
    fs::create_directories(g_source);
    // The fixed seed gives the same file contents in every run.
    std::mt19937 gen(7);
    std::string block(kFileSize, '\0');
    for (int i = 0; i < kFiles; ++i) {
        // Only each fourth byte is random and the rest stay zero. The generator runs on from file
        // to file, so the block is refilled with new values for each.
        for (size_t k = 0; k < block.size(); k += 4) block[k] = char(gen());
        std::ofstream(g_source + "/" + name_of(i), std::ios::binary) << block;
    }
}

// Empties the target so that each iteration creates its files instead of overwriting earlier
// copies. On the first call the folder does not exist yet, which remove_all accepts.
void fresh(const std::string& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
}

void BM_DeskCopy(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        fresh(g_target);
        // The copy's state is global, so prefix, error flag and progress are all set again,
        // untimed, before each iteration. The prefix ends in the new component name AAAD, while
        // the source files begin with ABCD.
        std::snprintf(Copy_Target_Prefix, sizeof Copy_Target_Prefix, "%s/AAAD", g_target.c_str());
        Copy_Error_Flag = 0;
        Copy_Progress = COPY_PROGRESS{1, 0, int64_t(kFiles) * int64_t(kFileSize), -1};
        state.ResumeTiming();
        // A clock of its own beside the library's lets main work out the ratio from the sums
        // without a custom reporter.
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kFiles; ++i)
            Copy_Component_File_Guarded((g_source + "/" + name_of(i)).c_str(), 0);
        g_ours_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++g_ours_runs;
        // Success needs both a clear error flag and a progress count that has reached exactly the
        // total set above.
        if (Copy_Error_Flag || Copy_Progress.done != Copy_Progress.total) state.SkipWithError("copy failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFiles * int64_t(kFileSize));
}

void BM_CpPreserve(benchmark::State& state) {
    // The shell started by std::system expands *.ERG, so its start and the expansion are part of
    // cp's time. The target folder must exist, which fresh sees to.
    const std::string command = "cp --preserve=timestamps " + g_source + "/*.ERG " + g_peer + "/";
    for (auto _ : state) {
        state.PauseTiming();
        fresh(g_peer);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
        g_peer_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++g_peer_runs;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFiles * int64_t(kFileSize));
}

// Both benchmarks have the same fixed iteration count, so the two averages rest on equally many
// copies unless options change that.
BENCHMARK(BM_DeskCopy)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CpPreserve)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    set_up();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // A filter may have skipped one benchmark, leaving its run count at zero and the average
    // undefined.
    if (g_ours_runs && g_peer_runs) {
        const double ours = g_ours_seconds / g_ours_runs, peer = g_peer_seconds / g_peer_runs;
        std::printf("component copy %.3f s, cp --preserve=timestamps %.3f s: ratio %.2f (target at most 1.2)\n",
                    ours, peer, ours / peer);
    }
    fs::remove_all(g_root);
    return 0;
}
