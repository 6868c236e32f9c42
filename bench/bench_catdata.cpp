// The desktop's data services beside their peers, side by side in one run:
//   compressing 20 MB of category files into the category archive, and
//   expanding it again, beside `compress -b 12` / `uncompress` of the same
//   files (ncompress);
//   a backup of a component with 100 MB of files beside `tar -cf`;
//   uuencoding a package of 10 MB beside `uuencode` (sharutils).
// The files are result tables of numbers with some binary records, as the
// engineering programs leave them. At the end the sizes and the ratios are
// printed (target: at most 1.5 each).
#include "catwalk.h"
#include "deskdata.h"
#include "deskmsg.h"
#include "deskstate.h"
#include "deskview.h"
#include "progreg.h"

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

#include "bench_times.h"

namespace {

namespace fs = std::filesystem;

// set_up fills these paths under one temporary folder, which main removes at the end.
std::string g_root, g_folder, g_medium, g_temp;
DESKTOP_OBJECT g_object;
const int kArchiveFiles = 20; // 1 MB each, category ERG
const int kBackupFiles = 50;  // 2 MB each, category BIG
// Each benchmark notes its output size here for the summary in main; a size stays 0 if its
// benchmark did not run.
long long g_archive_bytes = 0, g_z_bytes = 0, g_backup_bytes = 0, g_tar_bytes = 0, g_uu_bytes = 0,
          g_peer_uu_bytes = 0;

// The same size and seed give the same bytes, which lets BM_Uuencode and its peer work on equal
// packages.
std::string table_file(size_t size, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s;
    s.reserve(size + 64);
    char line[96];
    int row = 0;
    while (s.size() < size) {
        // Rows 49, 99 and so on are 32 random bytes without a line end, which compress worse than
        // the number lines.
        if (row % 50 == 49) {
            for (int i = 0; i < 32; ++i)
                s += char(gen() & 0xFF);
        } else {
            std::snprintf(line, sizeof line, "%6d %10.3f %10.3f %8.2f\n", row, (gen() % 2000000) / 1000.0 - 1000.0,
                          (gen() % 500000) / 1000.0, (gen() % 10000) / 100.0);
            s += line;
        }
        ++row;
    }
    // The last row usually runs past the size and is cut off, so the file length is exact.
    s.resize(size);
    return s;
}

void write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string name_of(int i) {
    char n[16];
    std::snprintf(n, sizeof n, "ABCD%02d.DAT", i);
    return n;
}

void set_up() {
    char tmpl[] = "/tmp/bench_catdata-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    g_root = tmpl;
    g_folder = g_root + "/ROOT";
    g_medium = g_root + "/MEDIUM";
    g_temp = g_root + "/TMP";
    for (const std::string& d : {g_root + "/EXEC/PROG", g_root + "/DATA", g_folder, g_medium, g_temp})
        fs::create_directories(d);
    write(g_root + "/DATA/X.MSK", "0\n");
    // ERG comes first and BIG second, which is why table_of(0) means the .DAT files and
    // table_of(1) the .BIG files. The 101 in the file name is the class that g_object asks for
    // below. The literal is broken before "Ergebnisse" because its E would be read as part of the
    // hexadecimal escape.
    write(g_root + "/EXEC/PROG/APP0101.DEF", "#SERVICE\n\xaeK\xaf\n\xaeX.MSK\xaf\n\xae*\xaf\n\xaeNeu\xaf\n2\n"
                                             "ERG \xae"
                                             "Ergebnisse\xaf { @@.DAT }\nBIG \xaeGro\xe1\xaf { *.BIG }\n-\n");
    QVESetEnv("EXEC", (g_root + "/EXEC").c_str(), 1);
    QVESetEnv("DATA", (g_root + "/DATA").c_str(), 1);
    QVESetEnv("TEMP", g_temp.c_str(), 1);
    QVESetEnv("HOME", (g_root + "/USER.1").c_str(), 1);
    std::snprintf(DESK.home, sizeof DESK.home, "%s/USER.1", g_root.c_str());
    Program_Registry_Hooks.help_file = [](const char*) {};
    Load_Program_Registry();
    // Messages go to the error stream, so that a failing service can be seen while nobody has to
    // confirm anything.
    Desk_Message_Sink = [](const char* const* lines, int n) {
        for (int i = 0; i < n; ++i)
            std::fprintf(stderr, "%s\n", lines[i]);
    };
    for (int i = 0; i < kArchiveFiles; ++i)
        write(g_folder + "/" + name_of(i), table_file(1 << 20, unsigned(i + 1)));
    for (int i = 0; i < kBackupFiles; ++i)
        write(g_folder + "/ABCD" + std::to_string(100 + i) + ".BIG", table_file(2 << 20, unsigned(i + 100)));
    std::memset(&g_object, 0, sizeof g_object);
    std::strcpy(g_object.name, "ABCD");
    g_object.kind = 1;
    g_object.sub = 101;
    g_object.id = 1234;
    g_object.class_entry = Find_Program_Class(101);
    Active_Desk_Object = &g_object;
    std::snprintf(DESKV.folder_path, sizeof DESKV.folder_path, "%s", g_folder.c_str());
    // The shell commands of the peers name the files without a path, so they depend on this
    // working directory.
    if (chdir(g_folder.c_str()) != 0) std::abort();
    std::snprintf(Current_Backup_Path, sizeof Current_Backup_Path, "%s", g_medium.c_str());
    // Every question is answered with 1 at once; a benchmark cannot wait for a user.
    Data_Question = [](const char* const*, int) { return 1; };
}

// Builds a fresh condition for g_object on each call, with a single category chosen, so no
// iteration inherits marks from the one before.
DATA_CONDITION table_of(int category) {
    DATA_CONDITION dc;
    Fill_Data_Condition(&dc, &g_object);
    dc.chosen[category] = 1;
    return dc;
}

void compress_erg() {
    DATA_CONDITION dc = table_of(0);
    Compress_Chosen_Categories(&dc);
}

void expand_erg() {
    DATA_CONDITION dc = table_of(0);
    // The condition is new and is told here that the category is compressed; compress_erg leaves
    // no condition behind that could say so.
    dc.compressed[0] = 1;
    Expand_Chosen_Categories(&dc);
    // The files in the folder have just changed, so listings taken earlier must not be used again.
    Forget_Folder_Listings();
}

int sh(const std::string& cmd) {
    return std::system(cmd.c_str());
}

std::string dat_files() {
    std::string list;
    for (int i = 0; i < kArchiveFiles; ++i)
        list += " " + name_of(i);
    return list;
}

void BM_Compress(benchmark::State& state) {
    for (auto _ : state) {
        compress_erg();
        // The archive is measured while it is there, then expanded untimed, because the next
        // iteration needs the plain files again. The last expansion also leaves them ready for
        // BM_CompressPeer.
        state.PauseTiming();
        g_archive_bytes = (long long)fs::file_size(g_folder + "/ABCD_ERG.#C#");
        expand_erg();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Compress)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CompressPeer(benchmark::State& state) {
    // With -c the source files remain, so this side has nothing to restore. The loop's exit status
    // is that of the last file, which is enough to notice a missing program.
    const std::string cmd = "for f in" + dat_files() + "; do compress -b 12 -c \"$f\" > \"$f.Z\"; done";
    for (auto _ : state) {
        if (sh(cmd) != 0) {
            state.SkipWithError("compress fehlt (ncompress)");
            return;
        }
        state.PauseTiming();
        g_z_bytes = 0;
        for (int i = 0; i < kArchiveFiles; ++i)
            g_z_bytes += (long long)fs::file_size(g_folder + "/" + name_of(i) + ".Z");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CompressPeer)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Expand(benchmark::State& state) {
    for (auto _ : state) {
        // Expanding uses up the compressed state, so it is produced anew before each pass, outside
        // the timing.
        state.PauseTiming();
        compress_erg();
        Forget_Folder_Listings();
        state.ResumeTiming();
        expand_erg();
    }
}
BENCHMARK(BM_Expand)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExpandPeer(benchmark::State& state) {
    // Reads the .Z files that BM_CompressPeer leaves behind, so that benchmark has to run first;
    // the registration order sees to it. They are deleted only after the loop.
    const std::string cmd = "for f in" + dat_files() + "; do uncompress -c \"$f.Z\" > \"$f.out\"; done";
    for (auto _ : state)
        if (sh(cmd) != 0) {
            state.SkipWithError("uncompress fehlt (ncompress)");
            return;
        }
    sh("rm -f *.Z *.out");
}
BENCHMARK(BM_ExpandPeer)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Backup(benchmark::State& state) {
    for (auto _ : state) {
        DATA_CONDITION dc = table_of(1);
        if (Write_Backup(&dc) != 1 || Backup_Medium_Full) state.SkipWithError("Sicherung misslungen");
        state.PauseTiming();
        g_backup_bytes = (long long)fs::file_size(g_medium + "/BIG/1234.1");
        // The size is read under the fixed name 1234.1, from the object's id, so the earlier
        // backup is cleared away and every iteration starts on an empty medium.
        fs::remove_all(g_medium + "/BIG");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BackupPeer(benchmark::State& state) {
    // The shell expands *.BIG in the working directory; the archive goes to the medium folder and
    // so is not packed into itself.
    const std::string cmd = "tar -cf '" + g_medium + "/big.tar' *.BIG";
    for (auto _ : state) {
        if (sh(cmd) != 0) state.SkipWithError("tar misslungen");
        state.PauseTiming();
        g_tar_bytes = (long long)fs::file_size(g_medium + "/big.tar");
        fs::remove(g_medium + "/big.tar");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BackupPeer)->Unit(benchmark::kMillisecond)->Iterations(3);

const size_t kPackage = 10 << 20;

void BM_Uuencode(benchmark::State& state) {
    const std::string package = table_file(kPackage, 7);
    for (auto _ : state) {
        state.PauseTiming();
        // The encoded text ends up under the package's own name, so the plain package must be
        // written again before each pass. That write is not timed.
        write(g_temp + "/POSTPACK.PCK", package);
        state.ResumeTiming();
        if (!Uuencode_Package_File()) state.SkipWithError("uucodieren misslungen");
        state.PauseTiming();
        g_uu_bytes = (long long)fs::file_size(g_temp + "/POSTPACK.PCK");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Uuencode)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UuencodePeer(benchmark::State& state) {
    // One write is enough here, because uuencode leaves its input alone and its output goes to
    // another file.
    write(g_temp + "/peer.pck", table_file(kPackage, 7));
    const std::string cmd = "uuencode '" + g_temp + "/peer.pck' QVE-Postpack > '" + g_temp + "/peer.uue'";
    for (auto _ : state) {
        if (sh(cmd) != 0) {
            state.SkipWithError("uuencode fehlt (sharutils)");
            return;
        }
        state.PauseTiming();
        g_peer_uu_bytes = (long long)fs::file_size(g_temp + "/peer.uue");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UuencodePeer)->Unit(benchmark::kMillisecond)->Iterations(3);

void ratio(TimeCollector& t, const char* ours, const char* peer) {
    // Asking count first keeps the lookup from adding empty entries, and a missing or zero time
    // prints nothing instead of dividing by zero.
    if (t.ns.count(ours) && t.ns.count(peer) && t.ns[peer] > 0)
        std::printf("%-20s / %-20s %.2f\n", ours, peer, t.ns[ours] / t.ns[peer]);
}

} // namespace

int main(int argc, char** argv) {
    set_up();
    benchmark::Initialize(&argc, argv);
    TimeCollector times;
    benchmark::RunSpecifiedBenchmarks(&times);
    benchmark::Shutdown();
    std::printf("20 MB: archive %lld bytes, compress -b 12 %lld bytes\n", g_archive_bytes, g_z_bytes);
    std::printf("100 MB: category file %lld bytes, tar %lld bytes\n", g_backup_bytes, g_tar_bytes);
    std::printf("10 MB: uuencoded %lld bytes, uuencode %lld bytes\n", g_uu_bytes, g_peer_uu_bytes);
    // The suffix comes from the fixed iteration count at registration and has to change with it.
    ratio(times, "BM_Compress/iterations:3", "BM_CompressPeer/iterations:3");
    ratio(times, "BM_Expand/iterations:3", "BM_ExpandPeer/iterations:3");
    ratio(times, "BM_Backup/iterations:3", "BM_BackupPeer/iterations:3");
    ratio(times, "BM_Uuencode/iterations:3", "BM_UuencodePeer/iterations:3");
    // The program still stands inside the folder it is about to delete, so it moves out first.
    if (chdir("/") == 0) fs::remove_all(g_root);
    return 0;
}
