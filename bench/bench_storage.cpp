// The desk's waste bin holding 10,000 objects: a description <name>.QVE
// and two data files each. Per iteration the desktop loads its storage
// lists (the waste bin's descriptions read, none old enough to purge) and
// moves one more component of the open folder into the bin (a free name,
// the name's clean-up, its three files moved, the description written);
// beside it `find DIR -name '*.QVE' -exec cat {} +` reads the same
// descriptions, in one run. At the end the ratio of the desktop to find +
// cat is printed (target: at most 1.5).
#include "deskmsg.h"
#include "deskobj.h"
#include "deskstate.h"
#include "deskview.h"
#include "storage/storage.h"

#include "qveenv.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_sheets.h"
#include "bench_times.h"

namespace {

const int kObjects = 10000;

std::string g_home, g_root, g_bin;

std::string name_of(int i) {
    std::string n = "AAAA";
    for (int k = 3; k >= 0; --k, i /= 26) n[k] = static_cast<char>('A' + i % 26);
    return n;
}

void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

void set_up() {
    char tmpl[] = "/tmp/bench_storage-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    g_home = tmpl;
    g_root = g_home + "/ROOT";
    g_bin = g_root + "/#DELE";
    std::filesystem::create_directories(g_bin);
    std::filesystem::create_directories(g_home + "/DATA");
    std::filesystem::create_directories(g_home + "/DRAM");
    QVESetEnv("DATA", (g_home + "/DATA").c_str(), 1);
    for (int i = 0; i < kObjects; ++i) {
        const std::string n = name_of(i);
        char line[160];
        std::snprintf(line, sizeof line, "%d 101 %04x 0000 0000 %d %d %d %s \xae" "Bauteil %d\xaf\n",
                      i % 5 == 0 ? 12 : 11, i & 0xff, 10 + i % 200, 20 + i % 300, i + 1, n.c_str(), i);
        write(g_bin + "/" + n + ".QVE", line);
        write(g_bin + "/" + n + ".EIN", std::string(size_t(200 + i % 700), 'x'));
        write(g_bin + "/" + n + ".HIS", "Historie\n");
    }
    std::snprintf(DESK.home, sizeof DESK.home, "%s", g_home.c_str());
    std::snprintf(DESK.root, sizeof DESK.root, "%s", g_root.c_str());
    std::snprintf(DESK.dram, sizeof DESK.dram, "%s", (g_home + "/DRAM").c_str());
    std::snprintf(DESKV.folder_path, sizeof DESKV.folder_path, "%s", g_root.c_str());
    DESKV.left = 2, DESKV.top = 73, DESKV.right = 1000, DESKV.bottom = 700;
    DESKV.panel_left = 1000, DESKV.panel_right = 1000;
    DESKV.scroll_area = -1;
    Desk_Message_Sink = [](const char* const*, int) {};
    if (chdir(g_root.c_str()) != 0) std::abort();
}

// The component to be stored, made anew outside the timing.
DESKTOP_OBJECT* make_component() {
    write(g_root + "/ABCD.QVE", "1 101 0000 0000 0000 10 10 99 ABCD \xae" "Neu\xaf\n");
    write(g_root + "/ABCD.EIN", std::string(500, 'e'));
    write(g_root + "/ABCD.HIS", "Historie\n");
    DESKTOP_OBJECT* o = New_Desk_Object("<empty>");
    std::snprintf(o->name, sizeof o->name, "ABCD");
    o->kind = DESK_KIND_COMPONENT;
    o->sub = 101;
    o->id = 99;
    return o;
}

int g_listed = 0;
std::string g_stored;
long long g_find_bytes = 0;

void BM_StorageLoadAndStore(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        DESKTOP_OBJECT* o = make_component();
        state.ResumeTiming();
        Reload_Storage_Lists();
        g_listed = Storage_List_Count(STORAGE_TAB_WASTE);
        if (Move_Object_To_Waste_Bin(o) != 1) {
            state.SkipWithError("not stored");
            return;
        }
        state.PauseTiming();
        // The stored object's files removed again.
        g_stored = Storage_Object_Lists[STORAGE_TAB_WASTE].tail->name;
        for (const char* ext : {".QVE", ".EIN", ".HIS"}) std::remove((g_bin + "/" + g_stored + ext).c_str());
        state.ResumeTiming();
    }
    for (int t = 1; t <= 3; ++t) Free_Storage_List(t);
}
BENCHMARK(BM_StorageLoadAndStore)->Unit(benchmark::kMillisecond);

void BM_FindCat(benchmark::State& state) {
    const std::string cmd = "find '" + g_bin + "' -name '*.QVE' -exec cat {} +";
    for (auto _ : state) {
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) {
            state.SkipWithError("find did not start");
            return;
        }
        char buf[65536];
        long long bytes = 0;
        for (size_t got; (got = std::fread(buf, 1, sizeof buf, p)) > 0;) bytes += static_cast<long long>(got);
        pclose(p);
        g_find_bytes = bytes;
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_FindCat)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    bench_start_sheets();
    set_up();
    benchmark::Initialize(&argc, argv);
    TimeCollector times;
    benchmark::RunSpecifiedBenchmarks(&times);
    benchmark::Shutdown();
    std::printf("desk: %d objects listed, stored as %s; find + cat: %lld bytes\n", g_listed, g_stored.c_str(),
                g_find_bytes);
    if (times.ns.count("BM_StorageLoadAndStore") && times.ns.count("BM_FindCat") && times.ns["BM_FindCat"] > 0)
        std::printf("desk / find + cat: %.2f\n", times.ns["BM_StorageLoadAndStore"] / times.ns["BM_FindCat"]);
    if (chdir("/") == 0) std::filesystem::remove_all(g_home);
    return 0;
}
