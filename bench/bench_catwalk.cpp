// 500 components in one project folder of 25,000 files; per iteration the
// category walk counts every category of every component (the folder
// listed afresh each time), and GNU find lists the same folder once with
// the same patterns (the component's name as "????"). At the end the ratio
// of the walk to find is printed (target: at most 1).
#include "catwalk.h"
#include "deskobj.h"
#include "progreg.h"

#include "qveenv.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench_times.h"

namespace {

const int kComponents = 500;
const int kFilesEach = 50;

std::string g_root, g_folder;
std::vector<DESKTOP_OBJECT> g_objects;

// Writes i in base 26 with A as zero, filling the letters from the right, so every name has
// exactly four: 0 gives AAAA, 27 gives AABB and 499, the last one used here, gives AATF.
std::string name_of(int i) {
    std::string n = "AAAA";
    for (int k = 3; k >= 0; --k, i /= 26)
        n[k] = static_cast<char>('A' + i % 26);
    return n;
}

void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Has to run before the benchmarks: both need g_folder, and BM_Walk also needs the loaded
// registry, g_objects and the current directory set at the end.
void set_up() {
    char tmpl[] = "/tmp/bench_catwalk-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    g_root = tmpl;
    std::filesystem::create_directories(g_root + "/EXEC/PROG");
    std::filesystem::create_directories(g_root + "/DATA");
    std::filesystem::create_directories(g_root + "/ORDNER");
    write(g_root + "/DATA/X.MSK", "0\n");
    // The literals break after \xae where a hex digit follows; otherwise the E of Eingabe would be
    // read as part of the escape.
    write(g_root + "/EXEC/PROG/APP0101.DEF",
          "#SERVICE\n\xaeK\xaf\n\xaeX.MSK\xaf\n\xae*\xaf\n\xaeNeu\xaf\n6\n"
          "DEF \xae"
          "Eingabe\xaf { *.EIN }\nERG \xae"
          "Ergebnis\xaf { *.ERG @@.DAT }\n"
          "LST \xae"
          "Listen\xaf { *.kvl }\nPLT \xaePl\x84ne\xaf { *.upf *.PLT }\n"
          "TAB \xaeTabellen\xaf { T@@@.TAB }\nSIC \xaeSicherung\xaf { *.SIC }\n-\n");
    QVESetEnv("EXEC", (g_root + "/EXEC").c_str(), 1);
    QVESetEnv("DATA", (g_root + "/DATA").c_str(), 1);
    Program_Registry_Hooks.help_file = [](const char*) {};
    Load_Program_Registry();

    g_folder = g_root + "/ORDNER";
    static const char* const kinds[] = {".EIN", ".ERG", ".kvl", ".upf",
                                        ".PLT", ".SIC", ".TXT", ".BMP"};
    for (int c = 0; c < kComponents; ++c) {
        std::string n = name_of(c);
        // A component gets 10 .DAT files (AAAA10.DAT to AAAA19.DAT), 6 .TAB files (AAAAT110.TAB to
        // AAAAT115.TAB) and 34 files that cycle through kinds, beginning with .EIN at f = 16. Four
        // of those 34 end in .TXT, which no pattern in BM_Find matches.
        for (int f = 0; f < kFilesEach; ++f) {
            std::string file;
            if (f < 10)
                file = n + std::to_string(10 + f) + ".DAT";
            else if (f < 16)
                file = n + "T" + std::to_string(100 + f) + ".TAB";
            else
                file = n + "_" + std::to_string(f) + kinds[f % 8];
            // Sizes stay below 97 bytes: f = 0 makes an empty file, f = 10 gives 130 % 97 = 33
            // bytes.
            write(g_folder + "/" + file, std::string(static_cast<size_t>(f * 13 % 97), 'x'));
        }
        DESKTOP_OBJECT o;
        // Clearing the struct first leaves id, which BM_Walk passes on, and the other members not
        // set below at zero.
        std::memset(&o, 0, sizeof o);
        std::strcpy(o.name, n.c_str());
        o.kind = 1;
        o.sub = 101;
        g_objects.push_back(o);
    }
    // The walk is handed no folder path, so the process must stand in the folder before BM_Walk
    // starts.
    if (chdir(g_folder.c_str()) != 0) std::abort();
}

int64_t g_walk_files = 0, g_find_files = 0;

void BM_Walk(benchmark::State& state) {
    int cats = Find_Program_Class(101)->category_count;
    for (auto _ : state) {
        // Called once per iteration, outside the component loop, to match the single listing that
        // find makes.
        Forget_Folder_Listings();
        int64_t files = 0;
        for (DESKTOP_OBJECT& o : g_objects)
            for (int c = 0; c < cats; ++c) {
                int32_t bytes, count;
                Walk_Category_Files(101, c, 0, CATWALK_COUNT, &o, o.id, &bytes, &count);
                files += count;
            }
        g_walk_files = files;
        benchmark::DoNotOptimize(files);
    }
}
BENCHMARK(BM_Walk)->Unit(benchmark::kMillisecond);

void BM_Find(benchmark::State& state) {
    // Each @ of the definition becomes [0-9] here. The backslashes keep the parentheses from the
    // shell. Of a component's 50 files 46 match, 23,000 in all.
    std::string cmd = "find '" + g_folder +
                      "' -maxdepth 1 -type f \\( -iname '????*.EIN' -o -iname '????*.ERG' -o "
                      "-iname '????[0-9][0-9].DAT' -o -iname '????*.kvl' -o -iname '????*.upf' -o "
                      "-iname '????*.PLT' -o -iname '????T[0-9][0-9][0-9].TAB' -o -iname "
                      "'????*.SIC' -o -iname '????.BEM' -o -iname '????*.BMP' \\) "
                      "-printf '%f %s\\n'";
    for (auto _ : state) {
        // Starting the shell and find falls inside the timed loop and so counts towards find's
        // time.
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) {
            state.SkipWithError("find did not start");
            // SkipWithError does not leave a range-based loop by itself; without the return, fgets
            // would get a null stream.
            return;
        }
        std::map<std::string, int64_t> per_component;
        char line[512];
        int64_t files = 0;
        while (std::fgets(line, sizeof line, p)) {
            // A line such as "AAAA10.DAT 33" adds 33 to the entry AAAA. The names hold no spaces,
            // so the first space always precedes the size.
            per_component[std::string(line, 4)] += std::atoll(std::strchr(line, ' ') + 1);
            ++files;
        }
        pclose(p);
        g_find_files = files;
        benchmark::DoNotOptimize(per_component);
    }
}
BENCHMARK(BM_Find)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    set_up();
    benchmark::Initialize(&argc, argv);
    TimeCollector times;
    benchmark::RunSpecifiedBenchmarks(&times);
    benchmark::Shutdown();
    std::printf("files counted: walk %lld, find %lld\n", static_cast<long long>(g_walk_files),
                static_cast<long long>(g_find_files));
    // A benchmark filter can leave either name out, hence the count checks before the division.
    if (times.ns.count("BM_Walk") && times.ns.count("BM_Find") && times.ns["BM_Find"] > 0)
        std::printf("walk / find: %.2f\n", times.ns["BM_Walk"] / times.ns["BM_Find"]);
    // Leaves the folder first, so that the current directory is not inside the tree being removed.
    if (chdir("/") == 0) std::filesystem::remove_all(g_root);
    return 0;
}
