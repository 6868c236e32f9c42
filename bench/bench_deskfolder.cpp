// A project folder of 2,000 components: the index #DESKTOP, a symbol file,
// a description and eight data files each (20,000 files beside the
// index). Per iteration the desktop reads the folder (index and every
// symbol), sizes every component and finds a free object name; beside it
// GNU find lists the folder with sizes and cat reads the index and the
// symbols, in one shell run. At the end the ratio of the desktop to
// find + cat is printed (target: at most 2).
#include "deskindex.h"
#include "deskobj.h"
#include "deskview.h"

#include "qveenv.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_times.h"

namespace {

const int kComponents = 2000;
const int kDataFiles = 8;

std::string g_root, g_folder;

// Counts in base 26 from the rightmost letter: 0 is AAAA, 26 is AABA and 1999, the last component,
// is ACYX. The names in use therefore have no gap between the first and the last.
std::string name_of(int i) {
    std::string n = "AAAA";
    for (int k = 3; k >= 0; --k, i /= 26)
        n[k] = static_cast<char>('A' + i % 26);
    return n;
}

void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A symbol of two layers as the symbol editor writes them.
std::string symbol(int seed) {
    // Each layer is a number line, 7 or 12, then 256 words of four hex digits, four to a line: 65
    // lines a layer, 2,565 bytes for the symbol. The mask keeps a word to four digits, so word
    // needs 6 of its 8 bytes. Seed 1, layer 0, word 1 gives 131 + 977 = 1108, written 0454.
    std::string t;
    char word[8];
    for (int layer = 0; layer < 2; ++layer) {
        t += std::to_string(layer == 0 ? 7 : 12) + "\n";
        for (int w = 0; w < 256; ++w) {
            std::snprintf(word, sizeof word, "%04x%c", (seed * 131 + w * 977 + layer) & 0xffff,
                          w % 4 == 3 ? '\n' : ' ');
            t += word;
        }
    }
    return t;
}

void set_up() {
    char tmpl[] = "/tmp/bench_deskfolder-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    g_root = tmpl;
    g_folder = g_root + "/ROOT";
    std::filesystem::create_directories(g_root + "/DATA");
    std::filesystem::create_directories(g_folder);
    QVESetEnv("DATA", (g_root + "/DATA").c_str(), 1);
    write(g_folder + "/#LAYOUT", "40 40 1\n");
    std::string index;
    static const char* const suffixes[kDataFiles] = {".EIN", ".ERG", ".kvl", ".upf", ".TIT", ".HIS", "01.DAT", "T101.TAB"};
    for (int c = 0; c < kComponents; ++c) {
        const std::string n = name_of(c);
        char line[160];
        // Places the components on a grid 30 wide with a step of 80. For c = 31 the position is
        // 100 100, the number after it 32 and the name AABF. The literal breaks after \xae because
        // the B and a of Bauteil are hex digits and would be drawn into the escape.
        std::snprintf(line, sizeof line, "1 101 %04x 0000 %04x %d %d %d %s \xae" "Bauteil %d\xaf\n", c & 0xff, c % 7,
                      20 + (c % 30) * 80, 20 + (c / 30) * 80, c + 1, n.c_str(), c);
        index += line;
        write(g_folder + "/" + n + ".MSK", symbol(c));
        // The description file repeats the component's index line exactly.
        write(g_folder + "/" + n + ".QVE", line);
        // Sizes range below 3,000 bytes: the first file of component 0 is empty, while c = 1, f =
        // 2 gives 7 + 262 = 269 bytes.
        for (int f = 0; f < kDataFiles; ++f)
            write(g_folder + "/" + n + suffixes[f], std::string(static_cast<size_t>((c * 7 + f * 131) % 3000), 'x'));
    }
    write(g_folder + "/#DESKTOP", index);
    // The view's bounds are filled in directly, as no window is opened here.
    DESKV.left = 2;
    DESKV.top = 73;
    DESKV.right = 1500;
    DESKV.bottom = 1000;
    DESKV.scroll_area = -1;
    // Reading and sizing take no path argument, so the process has to be in the folder before
    // BM_DeskFolder runs.
    if (chdir(g_folder.c_str()) != 0) std::abort();
}

void free_folder() {
    for (DESKTOP_OBJECT* o = DESKV.head; o;) {
        // The link must be read before the object that holds it is freed.
        DESKTOP_OBJECT* next = o->next;
        Free_Desk_Object(o);
        o = next;
    }
    // Without this reset the next iteration would start with pointers to freed objects.
    DESKV.head = DESKV.tail = nullptr;
}

// These carry the last iteration's results out to main; each iteration overwrites them.
int g_desk_objects = 0;
double g_desk_megabytes = 0;
std::string g_free_name;
long long g_find_lines = 0, g_find_bytes = 0;

void BM_DeskFolder(benchmark::State& state) {
    for (auto _ : state) {
        // The reading comes first because it fills the list at DESKV.head that the sum below
        // walks.
        Read_Desktop_Index();
        Size_Folder_Objects();
        // Room for a four-letter name and its terminator.
        char name[5] = "";
        Find_Free_Object_Name(name);
        int objects = 0;
        double megabytes = 0;
        for (const DESKTOP_OBJECT* o = DESKV.head; o; o = o->next) {
            ++objects;
            megabytes += o->size;
        }
        g_desk_objects = objects;
        g_desk_megabytes = megabytes;
        g_free_name = name;
        // Freeing the list is inside the timed loop, so it counts towards the desktop's time.
        free_folder();
        benchmark::DoNotOptimize(megabytes);
    }
}
BENCHMARK(BM_DeskFolder)->Unit(benchmark::kMillisecond);

void BM_FindCat(benchmark::State& state) {
    // The quotes around #DESKTOP keep the shell from taking # as the start of a comment. *.MSK is
    // expanded after the cd, so it matches the symbols of the folder. cat alone yields 2,000 index
    // lines and 2,000 × 130 symbol lines.
    const std::string cmd = "cd '" + g_folder + "' && find . -maxdepth 1 -printf '%s %f\\n' && cat '#DESKTOP' *.MSK";
    for (auto _ : state) {
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) {
            state.SkipWithError("find did not start");
            // The range-based loop would carry on after SkipWithError, so the return keeps fread
            // away from a null stream.
            return;
        }
        char buf[65536];
        long long bytes = 0, lines = 0;
        // Reads to the end of the pipe, so find and cat can write all their output before pclose
        // waits for the shell.
        for (size_t got; (got = std::fread(buf, 1, sizeof buf, p)) > 0;) {
            bytes += static_cast<long long>(got);
            for (size_t i = 0; i < got; ++i)
                lines += buf[i] == '\n';
        }
        pclose(p);
        g_find_lines = lines;
        g_find_bytes = bytes;
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_FindCat)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    set_up();
    benchmark::Initialize(&argc, argv);
    TimeCollector times;
    benchmark::RunSpecifiedBenchmarks(&times);
    benchmark::Shutdown();
    std::printf("desk: %d objects, %.3f MB, free name %s; find + cat: %lld lines, %lld bytes\n", g_desk_objects,
                g_desk_megabytes, g_free_name.c_str(), g_find_lines, g_find_bytes);
    // The lookups guard against a filtered-out benchmark, and the last test against dividing by
    // zero.
    if (times.ns.count("BM_DeskFolder") && times.ns.count("BM_FindCat") && times.ns["BM_FindCat"] > 0)
        std::printf("desk / find + cat: %.2f\n", times.ns["BM_DeskFolder"] / times.ns["BM_FindCat"]);
    // Steps out of the project folder before deleting it; if that fails, the tree is left in
    // place.
    if (chdir("/") == 0) std::filesystem::remove_all(g_root);
    return 0;
}
