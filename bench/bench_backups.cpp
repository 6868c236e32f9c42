// Backups on a medium, two rows, each beside its peer in one run:
//  - the index of a medium with 5,000 header files (two folder levels, two
//    symbol layers and ten history lines each, as the backup writer makes
//    them) beside `cat` of the same files (target: at most 3x);
//  - loading a 200 MB category of 50 files back into its component (the
//    loader with its progress strip on a headless screen) beside `cp` of
//    the same 50 files (target: at most 1.5x).
// At the end the ratio table is printed, with a reference row: the index
// beside reading the same header files in this process.
#include "backupindex.h"
#include "backupload.h"
#include "deskdata.h"
#include "deskindex.h"
#include "deskmsg.h"
#include "deskstate.h"
#include "deskview.h"

#include "qveenv.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_sheets.h"
#include "bench_times.h"

namespace {

// Header i becomes file 1000 + i, so the ids run from 1000 to 5999. kLoadBytes divides evenly by
// kLoadFiles: 209,715,200 / 50 is 4,194,304 bytes per file.
const int kHeaders = 5000;
const int kLoadFiles = 50;
const size_t kLoadBytes = 200u << 20;

std::string g_top, g_home, g_root, g_medium, g_load_medium, g_sources, g_copies;
// The last results of the benchmark passes, kept only for the summary line that main prints.
int g_indexed = 0;
long long g_cat_bytes = 0;
int g_loaded = 0;

// Replaces a file that already exists. set_up relies on this when it writes ROOT's #DESKTOP a
// second time with the component added.
void write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The folder lines must agree with the #DESKTOP files from set_up: for i = 23 the second level is
// "AAAD 9", which is the entry "Halle 3" inside AAAA.
std::string header_text(int i) {
    std::string h = "QVE-V1.0\r\n2\r\nAAAA 5\r\nAAA" + std::string(1, char('A' + i % 20)) + " " +
                    std::to_string(6 + i % 20) + "\r\n";
    char line[160];
    // The id 1000 + i also names the file, so it is unique, while the QQ names repeat after 676
    // headers. The literal is split after \xAE because the B of Bauteil is a hex digit and would
    // be taken into the escape.
    std::snprintf(line, sizeof line, "1 101 0007 0000 0000 %d %d %d QQ%c%c \xAE" "Bauteil %d\xAF\r\n", 9 + i % 700,
                  9 + i % 500, 1000 + i, 'A' + i / 26 % 26, 'A' + i % 26, i);
    h += line;
    for (int layer = 0; layer < 2; ++layer) {
        h += std::to_string(layer ? 12 : 0) + "\r\n";
        for (int r = 0; r < 16; ++r) {
            for (int c = 0; c < 16; ++c) {
                char w[8];
                // The unsigned product wraps and the cast keeps its low 16 bits, so each header
                // gets its own repeatable pattern: i = 0, r = 0, c = 1 gives "79b1 ". Four digits,
                // the space and the terminator fit into w.
                std::snprintf(w, sizeof w, "%hx ", static_cast<unsigned short>((i * 31 + r * 16 + c) * 2654435761u));
                h += w;
            }
            h += "\r\n";
        }
    }
    // The \xFE line divides the symbol layers from the history lines.
    h += "\xFE\r\n";
    for (int k = 0; k < 10; ++k)
        h += "Mo 04.03.2024 (09:1" + std::to_string(k) + ") - Eingabedaten auf Sicherungsmedium gesichert\r\n";
    return h;
}

// Builds everything under one new directory, so main can remove it in a single step. Must run
// before the benchmarks, which take their paths from the globals filled here.
void set_up() {
    // mkdtemp writes the final name into this buffer, so it has to be a writable array.
    char tmpl[] = "/tmp/bench_backups-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    g_top = tmpl;
    g_home = g_top + "/USER.7";
    g_root = g_home + "/ROOT";
    g_medium = g_top + "/SICHERUNG";
    g_load_medium = g_top + "/GROSS";
    g_sources = g_top + "/QUELLE";
    g_copies = g_top + "/KOPIE";
    for (const std::string& d : {g_root + "/AAAA", g_medium, g_load_medium + "/DEF", g_sources, g_copies})
        std::filesystem::create_directories(d);
    write(g_root + "/#DESKTOP", "2 4 0000 0000 0000 10 10 5 AAAA \xAE" "Neubau\xAF\n");
    std::string inner;
    // Ids 6 to 25 and names AAAA to AAAT, the same range that header_text picks from with i % 20.
    for (int k = 0; k < 20; ++k)
        inner += "2 4 0000 0000 0000 10 10 " + std::to_string(6 + k) + " AAA" + std::string(1, char('A' + k)) +
                 " \xAE" "Halle " + std::to_string(k) + "\xAF\n";
    write(g_root + "/AAAA/#DESKTOP", inner);
    for (int i = 0; i < kHeaders; ++i)
        write(g_medium + "/" + std::to_string(1000 + i) + ".7", header_text(i));

    // The component ABCD (id 17) in ROOT and a backup of its 200 MB input
    // category; the same 50 files as plain files for cp.
    write(g_root + "/#DESKTOP", "2 4 0000 0000 0000 10 10 5 AAAA \xAE" "Neubau\xAF\n"
                                "1 101 0000 0000 0000 90 10 17 ABCD \xAE" "Gro\xE1" "\xAF\n");
    write(g_root + "/ABCD.HIS", "Mo 04.03.2024 (09:12) - Bauteil angelegt\n");
    // Zero folder levels, because the component lies directly in ROOT. Its id 17, sub number 101
    // and name ABCD recur in ROOT's #DESKTOP and in BM_LoadBackup, so change them together.
    write(g_load_medium + "/17.7", "QVE-V1.0\r\n0\r\n1 101 0000 0000 0000 90 10 17 ABCD \xAE" "Gro\xE1" "\xAF\r\n\xFE\r\n"
                                   "Mo 04.03.2024 (09:12) - Bauteil angelegt\r\n");
    // The fixed seed gives the same file contents in each run.
    std::mt19937 gen(7);
    std::string block(kLoadBytes / kLoadFiles, '\0');
    std::ofstream category(g_load_medium + "/DEF/17.7", std::ios::binary);
    category << 'U';
    for (int f = 0; f < kLoadFiles; ++f) {
        for (char& c : block)
            c = char(gen());
        char name[16];
        std::snprintf(name, sizeof name, "%02d.DEF", f);
        // Each packed file states its length before its data. The random bytes can contain \xFE or
        // \xF0 themselves, so these marks alone could not show where the data ends.
        category << '\xFE' << name << ' ' << block.size() << '\n';
        category.write(block.data(), std::streamsize(block.size()));
        // Date and time in the packed DOS form: 44 years after 1980, month 3, day 4 gives 22628,
        // and 09:12 gives 18816. This is the moment named in the history line.
        category << '\xF0' << ' ' << ((44 << 9) | (3 << 5) | 4) << ' ' << ((9 << 11) | (12 << 5)) << ' ' << '\xF0';
        write(g_sources + "/ABCD" + name, block);
    }
    category.close();

    QVESetEnv("HOME", g_home.c_str(), 1);
    QVESetEnv("ROOT", g_root.c_str(), 1);
    QVESetEnv("TEMP", g_top.c_str(), 1);
    QVESetEnv("NAME", "Statik", 1);
    std::snprintf(DESK.home, sizeof DESK.home, "%s", g_home.c_str());
    std::snprintf(DESK.root, sizeof DESK.root, "%s", g_root.c_str());
    // The desk stands at ROOT itself, depth 0, which is the folder that holds ABCD.
    std::snprintf(DESKV.folder_path, sizeof DESKV.folder_path, "%s", g_root.c_str());
    DESKV.depth = 0;
    DESKV.left = 2, DESKV.top = 73, DESKV.right = 1000, DESKV.bottom = 700;
    DESKV.panel_left = 1000, DESKV.panel_right = 1000;
    DESKV.layout_width = 1000;
    DESKV.scroll_area = -1;
    Backup_Index.list_left = 20, Backup_Index.list_top = 100;
    Backup_Index.list_right = 600, Backup_Index.list_bottom = 600;
    // Messages are dropped and each question is answered with 1, so no pass waits for a user.
    Desk_Message_Sink = [](const char* const*, int) {};
    Data_Question = [](const char* const*, int) { return 1; };
    Read_Max_Oid();
    if (chdir(g_root.c_str()) != 0) std::abort();
}

void BM_BackupIndex(benchmark::State& state) {
    std::snprintf(Current_Backup_Path, sizeof Current_Backup_Path, "%s", g_medium.c_str());
    for (auto _ : state) {
        // Freeing first makes each pass build the index from nothing; the cost of freeing is part
        // of the measured time. The folder tree is released only after the loop and then reset, so
        // a later call does not start with a pointer to freed memory.
        Free_Backup_Index();
        g_indexed = Read_Backup_Index();
        if (g_indexed != kHeaders) {
            // SkipWithError does not leave a range-based loop by itself, so the return is needed
            // here and in the other benchmarks.
            state.SkipWithError("not every header indexed");
            return;
        }
    }
    Free_Backup_Index();
    Free_Backup_Folder_Tree(Backup_Folder_Tree.desks);
    Backup_Folder_Tree = BACKUP_FOLDER_TREE{};
}
BENCHMARK(BM_BackupIndex)->Unit(benchmark::kMillisecond);

// Reads up to end of file, so the child process can write all its output before pclose waits for
// it. An empty stream gives 0.
long long read_all(FILE* p) {
    static char buf[1 << 16];
    long long bytes = 0;
    for (size_t got; (got = std::fread(buf, 1, sizeof buf, p)) > 0;)
        bytes += static_cast<long long>(got);
    return bytes;
}

void BM_Cat(benchmark::State& state) {
    // Changing into the folder first keeps the argument list short: 5,000 names such as 1000.7
    // take about 35,000 bytes, without the directory in front of each. Starting the shell is part
    // of each timed pass.
    const std::string cmd = "cd '" + g_medium + "' && cat -- *";
    for (auto _ : state) {
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) {
            state.SkipWithError("cat did not start");
            return;
        }
        g_cat_bytes = read_all(p);
        pclose(p);
        benchmark::DoNotOptimize(g_cat_bytes);
    }
}
BENCHMARK(BM_Cat)->Unit(benchmark::kMillisecond);

// For reference beside cat: the same files opened, read whole and closed
// in this process (cat's own cost per file is not in it).
void BM_PlainRead(benchmark::State& state) {
    // The names are gathered before the loop, so listing the directory is not timed here.
    std::vector<std::string> names;
    for (const auto& f : std::filesystem::directory_iterator(g_medium))
        names.push_back(f.path().string());
    static char buf[1 << 16];
    for (auto _ : state) {
        long long bytes = 0;
        for (const std::string& n : names) {
            FILE* f = std::fopen(n.c_str(), "rb");
            if (!f) continue;
            for (size_t got; (got = std::fread(buf, 1, sizeof buf, f)) > 0;)
                bytes += static_cast<long long>(got);
            std::fclose(f);
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

void BM_LoadBackup(benchmark::State& state) {
    std::snprintf(Current_Backup_Path, sizeof Current_Backup_Path, "%s", g_load_medium.c_str());
    BACKUP_CATEGORIES chosen{};
    chosen.count = 1;
    BACKUP_CATEGORY& c = chosen.entries[0];
    std::snprintf(c.long_name, sizeof c.long_name, "Eingabedaten");
    std::snprintf(c.short_name, sizeof c.short_name, "DEF");
    c.chosen = 1;
    c.file_count = 1;
    c.bit = 1;
    // The packed file is the 209,715,200 data bytes plus 31 bytes of framing for each of the 50
    // files and the leading U, 209,716,751 in total, which fits an int.
    c.bytes = int(std::filesystem::file_size(g_load_medium + "/DEF/17.7"));
    DESKTOP_OBJECT object{};
    std::snprintf(object.name, sizeof object.name, "ABCD");
    object.sub = 101;
    object.id = 17;
    for (auto _ : state) {
        // The active object, the path and the id are set afresh in each pass, since the loader
        // gets the id by pointer and could change it.
        Active_Desk_Object = &object;
        char path[261];
        std::snprintf(path, sizeof path, "%s\\ABCD", g_root.c_str());
        long id = 17;
        g_loaded = Load_Backup(0, path, &id, "17.7", &chosen);
        if (!g_loaded) {
            state.SkipWithError("not loaded");
            return;
        }
    }
    // object is local to this function, so the global must not keep pointing at it.
    Active_Desk_Object = nullptr;
}
BENCHMARK(BM_LoadBackup)->Unit(benchmark::kMillisecond);

void BM_Cp(benchmark::State& state) {
    // The star stands outside the quotes so that the shell expands it. From the second pass on, cp
    // overwrites the copies of the pass before.
    const std::string cmd = "cp -- '" + g_sources + "'/* '" + g_copies + "'/";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("cp failed");
            return;
        }
    }
}
BENCHMARK(BM_Cp)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    bench_start_sheets();
    set_up();
    benchmark::Initialize(&argc, argv);
    TimeCollector times;
    benchmark::RunSpecifiedBenchmarks(&times);
    benchmark::Shutdown();
    std::printf("index: %d headers; cat: %lld bytes; load: %s\n", g_indexed, g_cat_bytes,
                g_loaded ? "restored" : "failed");
    std::printf("%-28s %12s %12s %8s %8s\n", "row", "ours (ms)", "peer (ms)", "ratio", "target");
    struct Row {
        const char* label;
        // ours and peer are keys into the collected times and must match the names of the
        // registered benchmark functions. A target of 0 marks a reference row, printed with a
        // dash.
        const char* ours;
        const char* peer;
        double target;
    } rows[] = {{"index 5,000 headers / cat", "BM_BackupIndex", "BM_Cat", 3.0},
                {"load 200 MB / cp", "BM_LoadBackup", "BM_Cp", 1.5},
                {"index / plain read (ref.)", "BM_BackupIndex", "BM_PlainRead", 0}};
    for (const Row& r : rows) {
        // A benchmark left out by a filter has no entry. Checking count first keeps the lookup
        // from inserting one, and the last test prevents a division by zero.
        if (!times.ns.count(r.ours) || !times.ns.count(r.peer) || times.ns[r.peer] <= 0) {
            std::printf("%-28s %12s\n", r.label, "(not run)");
            continue;
        }
        // Nanoseconds to milliseconds. The ratio is only reported: main returns 0 whether or not a
        // target is met.
        const double ours = times.ns[r.ours] / 1e6, peer = times.ns[r.peer] / 1e6;
        if (r.target > 0)
            std::printf("%-28s %12.1f %12.1f %8.2f %8.1f\n", r.label, ours, peer, ours / peer, r.target);
        else
            std::printf("%-28s %12.1f %12.1f %8.2f %8s\n", r.label, ours, peer, ours / peer, "-");
    }
    // set_up made ROOT the working directory, so the process leaves it before the tree is deleted.
    if (chdir("/") == 0) std::filesystem::remove_all(g_top);
    return 0;
}
