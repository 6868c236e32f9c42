// The joined print list of details beside GNU sed, side by side in one run:
//  - details: <key>.KVL for 500 positions, each with a 100 KB print list in
//    its part (extracted from the part library and rewritten: "#CONTENTS"
//    becomes "#ACTIONSTRING", the running number after the first 0xCE "@"
//    of a line), with the headings and bookmarks;
//  - sed, one process per position as the numbers differ, on the same 500
//    lists lying extracted on disk, appending to one file;
//  - sed, one process over all 500 files (one fixed number): the rewrite
//    without the cost of starting a process per list.
#include "details.h"
#include "positionwork.h"

#include "qveenv.h"
#include "qvepartlib.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const int kPositions = 500;
const size_t kListBytes = 100 * 1024;

void write(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// A print list as a verification program writes it: the contents line, a
// heading marked 0xCE "@", then text lines of about 70 characters, some
// with a marked sub-heading.
std::string position_list(int i) {
    std::string s = "\n#CONTENTS\n Nachweis " + std::to_string(i) + "\n\n#SHOWPARA\n0x0\n4\n-1\n \xCE@ Anschluss\n";
    char line[128];
    for (int n = 0; s.size() < kListBytes; ++n) {
        std::snprintf(line, sizeof line, n % 25 ? " Zeile %5d: M = %8.2f kNm, V = %8.2f kN, Ausnutzung %5.1f %%\n"
                                                : " \xCE@ Abschnitt %d \xCE@ mit zweiter Marke %8.2f %8.2f %5.1f\n",
                      n, n * 1.25, n * 0.5, (n % 100) * 1.0);
        s += line;
    }
    return s + "#END_OF_TEXT\n0x0\n-1\n";
}

struct Setting {
    std::string dir;
    Setting() {
        std::string tmpl = (fs::temp_directory_path() / "bench-details-print-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
        fs::create_directories(dir + "/EXEC/PROG/data");
        fs::create_directories(dir + "/PROJ");
        fs::create_directories(dir + "/LISTS");
        write(dir + "/EXEC/PROG/APP0089.DEF", "#GROUP\n1 \xAE" "D\xAF 20\n");
        write(dir + "/EXEC/PROG/ICONS.DEF", "0 \xAEG\xAF \xAEG\xAF { 1 \xAE" "A\xAF \xAE" "A\xAF }");
        write(dir + "/EXEC/PROG/data/1.def", "#EXECUTE\ncalc\n\n");
        write(dir + "/EXEC/PROG/calc", "");
        QVESetEnv("EXEC", (dir + "/EXEC").c_str(), 1);
        fs::current_path(dir + "/PROJ");
        Scan_Verification_Types();
        Set_Component_Key("ABCD");
        Default_Settings();
        for (int i = 0; i < kPositions; ++i) {
            char number[8], name[32];
            std::snprintf(number, sizeof number, "%d", i + 1);
            std::snprintf(name, sizeof name, "Position %d", i + 1);
            DETAIL_POSITION* p = Create_Position(Find_Verification_Type(20, 1), number, name, 1700000000);
            const std::string list = position_list(i);
            write("ABCD-.KVL", list);
            Archive_Data_to_Lib(p);
            Delete_Work_Files();
            // The same list on disk for the peer.
            write(dir + "/LISTS/" + std::to_string(i + 1) + ".KVL", list);
        }
        // One sed per list, appending to one file (the heading lines of
        // details are not written: sed gets the easier part).
        std::string script;
        for (int i = 1; i <= kPositions; ++i)
            script += "sed -e 's/^#CONTENTS.*/#ACTIONSTRING/' -e 's/\xCE@/&" + std::to_string(i) + "./' " +
                      std::to_string(i) + ".KVL >> ../sed.KVL\n";
        write(dir + "/LISTS/per_list.sh", script);
    }
    ~Setting() {
        Free_Positions();
        Free_Verification_Types();
        fs::current_path(fs::temp_directory_path());
        fs::remove_all(dir);
    }
};

Setting& setting() {
    static Setting s;
    return s;
}

void BM_Details_JoinedPrintList(benchmark::State& state) {
    Setting& s = setting();
    for (auto _ : state) {
        if (!Write_Joined_Print_List()) state.SkipWithError("Write_Joined_Print_List");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPositions * int64_t(kListBytes));
    (void)s;
}

void BM_Sed_PerList(benchmark::State& state) {
    Setting& s = setting();
    const std::string cmd = "cd '" + s.dir + "/LISTS' && rm -f ../sed.KVL && LC_ALL=C sh per_list.sh";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("sed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPositions * int64_t(kListBytes));
}

void BM_Sed_OneProcess(benchmark::State& state) {
    Setting& s = setting();
    const std::string cmd = "cd '" + s.dir + "/LISTS' && LC_ALL=C sed -e 's/^#CONTENTS.*/#ACTIONSTRING/' -e "
                            "'s/\xCE@/&1./' *.KVL > ../sed1.KVL";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("sed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPositions * int64_t(kListBytes));
}

} // namespace

BENCHMARK(BM_Details_JoinedPrintList)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Sed_PerList)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Sed_OneProcess)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
