// Opening and saving an external component of 200 files (50 MB in all):
// Werkgriff's cycle (lock, work area, checked unpacking; packing, putting
// in place, unlocking, removing the work area) beside `7za e` of the same
// archive and `7za a` of the same files, side by side in one run. At the
// end the ratio is printed (target: at most 1.1). Then a compressed,
// uuencoded package of the same files beside `compress -b 12` and
// `uuencode` of them (target: at most 1.2).
#include "deskdata.h"
#include "extarch.h"
#include "werkgriff.h"

#include "plat/env.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

// A scratch folder is filled with generated files and an archive of them, and library and
// command-line tools then do the same jobs on it. The benchmarks run in pairs that share this
// folder, the WG state and the process's current directory, so each restores what the next one
// relies on. Every benchmark adds its own clock times and run counts to globals, from which main()
// forms the means and ratios before it deletes the folder.
const int kFiles = 200;
const size_t kFileSize = 250 * 1000;
std::string g_root, g_source, g_archive, g_peer;
// Sums in seconds, with the number of rounds that went into each below.
double g_ours = 0, g_peer_time = 0, g_pack = 0, g_pack_peer = 0;
int g_ours_runs = 0, g_peer_runs = 0, g_pack_runs = 0, g_pack_peer_runs = 0;

void set_up() {
    // mkdtemp replaces the X's in place, so the template has to be a writable array.
    char tmpl[] = "/tmp/bench_werkgriff-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    g_root = tmpl;
    g_source = g_root + "/SRC";
    g_peer = g_root + "/PEER";
    for (const char* d : {"/SRC", "/PEER", "/EXEC", "/TEMP", "/HOME"})
        fs::create_directories(g_root + d);
    std::mt19937 gen(11);
    // One block is refilled for each file. In file 0 byte 125,000 is 'W' (875,000 mod 26 is 22)
    // and the next is 'D', seven letters on; the file number shifts the row so that the files
    // differ.
    std::string block(kFileSize, '\0');
    for (int i = 0; i < kFiles; ++i) {
        // Half random, half text: a component's mix of results and lists.
        for (size_t k = 0; k < block.size(); ++k)
            block[k] = k < block.size() / 2 ? char(gen()) : char('A' + (k * 7 + i) % 26);
        // AAAA000.ERG to AAAA199.ERG: the shell patterns and the category "*.ERG" both depend on
        // this form.
        char name[24];
        std::snprintf(name, sizeof name, "AAAA%03d.ERG", i);
        // The temporary stream is closed at the end of the statement, so each file is complete
        // before the archiver reads it.
        std::ofstream(g_source + "/" + name, std::ios::binary) << block;
    }
    g_archive = g_root + "/B.XQVE";
    // Changing into the folder first lets the archive hold bare file names without a path.
    const std::string cmd = "cd " + g_source + " && 7za a -t7z -bd -y " + g_archive + " AAAA* > /dev/null";
    if (std::system(cmd.c_str()) != 0) std::abort();
    plat_env_set("EXEC", (g_root + "/EXEC").c_str());
    plat_env_set("TEMP", (g_root + "/TEMP").c_str());
    WG.exec = g_root + "/EXEC";
    WG.temp = g_root + "/TEMP";
    WG.home = g_root + "/HOME";
}

double since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_WerkgriffOpenSave(benchmark::State& state) {
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        WG.archive = g_archive;
        if (!Open_External_Archive(WG.archive)) {
            state.SkipWithError("open failed");
            break;
        }
        if (!Save_External_Component(WG.archive, 1)) {
            state.SkipWithError("save failed");
            break;
        }
        // Reached only when both steps succeeded, so a failed cycle never enters the mean.
        g_ours += since(t0);
        ++g_ours_runs;
        // The next round starts from the same folder, whichever one the cycle left as current.
        // This comes after the clock is read.
        if (chdir(g_root.c_str()) != 0) std::abort();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFiles * int64_t(kFileSize));
}

void BM_7zaExtractAdd(benchmark::State& state) {
    const std::string extract = "7za e -y -bd -o" + g_peer + " " + g_archive + " > /dev/null";
    const std::string add = "cd " + g_peer + " && 7za a -t7z -bd -y " + g_root + "/peer.7z AAAA* > /dev/null";
    for (auto _ : state) {
        // Clearing up is not timed but is needed: `7za a` would update an archive left from the
        // round before instead of writing a new one.
        state.PauseTiming();
        fs::remove_all(g_peer);
        fs::create_directories(g_peer);
        fs::remove(g_root + "/peer.7z");
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        // Packing starts only if unpacking succeeded, since it works on the unpacked files.
        if (std::system(extract.c_str()) != 0 || std::system(add.c_str()) != 0) state.SkipWithError("7za failed");
        g_peer_time += since(t0);
        ++g_peer_runs;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFiles * int64_t(kFileSize));
}

// The package: one category "*.ERG" holding the 200 files, written by the
// package writer in the folder of the files.
CATEGORY_PATTERN g_pattern{"*.ERG", nullptr};
DATA_CATEGORY g_category{1, "ERG", "Ergebnisse", &g_pattern};
PROGRAM_CLASS g_class{};
DESKTOP_OBJECT g_object{};

void BM_WerkgriffPackage(benchmark::State& state) {
    // The class number 7 returns as the object's sub below, which ties the component to this
    // class.
    g_class.class_no = 7;
    g_class.category_count = 1;
    g_class.categories = &g_category;
    std::snprintf(g_class.folder, sizeof g_class.folder, "TRAEGER");
    std::snprintf(g_object.name, sizeof g_object.name, "AAAA");
    g_object.kind = DESK_KIND_COMPONENT;
    g_object.sub = 7;
    // The walk finds the class in the registry table.
    Program_Class_Table[0] = g_class;
    Program_Class_Count = 1;
    // The table holds a copy of g_class, so object and WG must point at the table entry; later
    // changes to g_class would not reach it.
    g_object.class_entry = &Program_Class_Table[0];
    WG.component = &g_object;
    WG.program = &Program_Class_Table[0];
    if (chdir(g_source.c_str()) != 0) std::abort();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // The state is filled anew in every round, and the one category is then chosen by hand, as
        // entry 0.
        Fill_Component_Data_State();
        Data_Condition.chosen[0] = 1;
        // A package with fewer than the 200 files would be quicker to write and spoil the
        // comparison.
        if (Data_Condition.file_count[0] != kFiles) {
            std::fprintf(stderr, "files %d size %d\n", Data_Condition.file_count[0], Data_Condition.size[0]);
            state.SkipWithError("category not found");
            break;
        }
        if (!Store_External_Package(g_root + "/bench.ppd", 1, 1)) state.SkipWithError("package failed");
        g_pack += since(t0);
        ++g_pack_runs;
    }
    if (chdir(g_root.c_str()) != 0) std::abort();
    // WG is shared with the other benchmarks, so the component and class set for this one are
    // taken out again.
    WG.component = nullptr;
    WG.program = nullptr;
    state.SetBytesProcessed(int64_t(state.iterations()) * kFiles * int64_t(kFileSize));
}

void BM_CompressUuencode(benchmark::State& state) {
    // The shell joins the files in name order into one stream; uuencode runs only after the
    // compressed file is written.
    const std::string cmd = "cd " + g_source + " && cat AAAA*.ERG | compress -b 12 -c > " + g_root +
                            "/peer.Z && uuencode " + g_root + "/peer.Z QVE-Postpack > " + g_root + "/peer.uue";
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("compress or uuencode failed");
        g_pack_peer += since(t0);
        ++g_pack_peer_runs;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFiles * int64_t(kFileSize));
}

// The fixed counts give both sides of a pair the same number of rounds and keep the framework from
// repeating runs to find one.
BENCHMARK(BM_WerkgriffOpenSave)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_7zaExtractAdd)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WerkgriffPackage)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CompressUuencode)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    set_up();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // A filter or a failure can leave one side without a round; the test also keeps the means from
    // dividing by zero.
    if (g_ours_runs && g_peer_runs) {
        const double ours = g_ours / g_ours_runs, peer = g_peer_time / g_peer_runs;
        std::printf("Werkgriff open+save %.3f s, 7za e + 7za a %.3f s: ratio %.2f (target at most 1.1)\n", ours, peer,
                    ours / peer);
    }
    if (g_pack_runs && g_pack_peer_runs) {
        const double ours = g_pack / g_pack_runs, peer = g_pack_peer / g_pack_peer_runs;
        std::printf("package (compressed, uuencoded) %.3f s, compress -b 12 + uuencode %.3f s: ratio %.2f "
                    "(target at most 1.2)\n",
                    ours, peer, ours / peer);
    }
    fs::remove_all(g_root);
    return 0;
}
