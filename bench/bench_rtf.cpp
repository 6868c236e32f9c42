// The RTF export of a generated print list of 200 pages (a chapter title,
// a text block of 40 lines, a table of 12 rows and a small graphic block a
// page) beside pandoc writing the same texts and tables from Markdown as
// RTF (pandoc -s -f markdown -t rtf); both documents land on disk.
//
//   ours/DIB, ours/WMF, ours/EMF   the export with the graphic blocks as
//                                  device-independent bitmaps, Windows or
//                                  enhanced metafiles;
//   pandoc                         the whole pandoc run (its start included:
//                                  it is what a user waits for).
//
// After Google Benchmark's lines a table gives each picture kind's time,
// pandoc's and the ratio ours / pandoc. Without pandoc (Debian package
// pandoc) its benchmark is skipped with a message and there is no ratio.
//
//   bench_rtf [benchmark flags]
// BENCH_RTF_PAGES=n changes the number of pages, BENCH_RTF_KEEP=folder
// keeps the documents of the last runs there for a look.
// Needs the built fonts.
#include "rtf_run_harness.h"

#include "bench_times.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char* const kKinds[] = {"", "DIB", "WMF", "EMF"};

// The list, and the same texts and tables as Markdown.
void generate(int pages, const fs::path& kvl, const fs::path& md) {
    std::ofstream k(kvl, std::ios::binary), m(md, std::ios::binary);
    char line[200];
    // Tables in the table fonts.
    k << "#SETLAYOUT\n0x1010\n";
    for (int p = 1; p <= pages; ++p) {
        k << "#CONTENTS\n Abschnitt " << p << "\n";
        m << "# Abschnitt " << p << "\n\n";
        k << "#SHOWTEXT\n";
        for (int l = 1; l <= 40; ++l) {
            int n = (p - 1) * 40 + l;
            std::snprintf(line, sizeof line, "Pos. %5d  Moment M = %8.2f kNm  Querkraft V = %7.2f kN", n,
                          n * 0.37, n * 0.11);
            k << " " << line << "\n";
            m << line << "  \n";
        }
        k << "#END_OF_TEXT\n";
        m << "\n";
        k << "#SHOWTABLE\n1 0 1\n Tabelle " << p << ": Auflagerkraefte\n Lastfall 1\n1 1 12 24 2\n3 10\n"
          << " Nr     Ax       Az\n        [kN]     [kN]\n";
        m << "Tabelle " << p << ": Auflagerkraefte\n\n| Nr | Ax [kN] | Az [kN] |\n|---:|---:|---:|\n";
        for (int r = 1; r <= 12; ++r) {
            std::snprintf(line, sizeof line, " %3d  %7.2f  %7.2f", r, r * 1.25 + p, r * 2.5 - p * 0.1);
            k << line << "\n";
            std::snprintf(line, sizeof line, "| %d | %.2f | %.2f |", r, r * 1.25 + p, r * 2.5 - p * 0.1);
            m << line << "\n";
        }
        m << "\n";
        k << "#SHOWGRAFIC\n1 0 0\n Bild " << p << "\n1 0 0\n Lageplan\n-999 1 -1\n0 8 0 3\n4 4\n21 1\n20 57\n"
          << "24 0.2 2.8 7.8 0.2\n7 0\n9 0 0 8 3 0xC0 \xAE" "Feld " << p << "\xAF\n0\n";
        if (p < pages) {
            k << "#NEWPAGE\n";
            m << "\\newpage\n\n";
        }
    }
}

int pages_wanted() {
    const char* n = std::getenv("BENCH_RTF_PAGES");
    return n && std::atoi(n) > 0 ? std::atoi(n) : 200;
}

// The generated inputs, made once for all benchmarks.
struct Inputs {
    fs::path dir;
    int pages = pages_wanted();
    Inputs() {
        dir = fs::temp_directory_path() / ("bench_rtf_" + std::to_string(getpid()));
        fs::create_directories(dir);
        generate(pages, dir / "LISTE.KVL", dir / "liste.md");
    }
    ~Inputs() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};
Inputs& inputs() {
    static Inputs in;
    return in;
}

void keep(const fs::path& file) {
    const char* folder = std::getenv("BENCH_RTF_KEEP");
    if (!folder || !*folder) return;
    std::error_code ec;
    fs::copy_file(file, fs::path(folder) / file.filename(), fs::copy_options::overwrite_existing, ec);
}

void BM_ours(benchmark::State& state, int kind) {
    Inputs& in = inputs();
    const fs::path out = in.dir / (std::string("liste_") + kKinds[kind] + ".rtf");
    RTF_LIST_RUN run;
    run.data = std::string(TROV_DATA_OUT) + "/DATA";
    run.settings.graphic_export = kind;
    for (auto _ : state)
        if (!run.run({(in.dir / "LISTE.KVL").string()}, out.string())) {
            state.SkipWithError(("RTF-Datei nicht erzeugt: " + run.error).c_str());
            return;
        }
    state.counters["pages"] = in.pages;
    state.counters["rtf_bytes"] = double(fs::file_size(out));
    keep(out);
}

void BM_pandoc(benchmark::State& state) {
    if (std::system("command -v pandoc >/dev/null 2>&1") != 0) {
        state.SkipWithError("pandoc fehlt (Debian-Paket pandoc): kein Vergleich");
        return;
    }
    Inputs& in = inputs();
    const fs::path out = in.dir / "pandoc.rtf";
    const std::string cmd =
        "pandoc -s -f markdown -t rtf -o '" + out.string() + "' '" + (in.dir / "liste.md").string() + "'";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("pandoc ist gescheitert");
            return;
        }
    state.counters["pages"] = in.pages;
    state.counters["rtf_bytes"] = double(fs::file_size(out));
    keep(out);
}

// The time per iteration of the first benchmark whose name starts so.
const double* time_of(const TimeCollector& rep, const std::string& name) {
    for (const auto& [n, t] : rep.ns)
        if (n == name || n.rfind(name + "/", 0) == 0) return &t;
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    // Each run takes about a second: a few runs each, in real time (pandoc
    // works in a child process).
    benchmark::RegisterBenchmark("pandoc", BM_pandoc)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
    for (int kind = 1; kind <= 3; ++kind)
        benchmark::RegisterBenchmark((std::string("ours/") + kKinds[kind]).c_str(), BM_ours, kind)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(3.0);
    benchmark::Initialize(&argc, argv);
    TimeCollector rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    const double* theirs = time_of(rep, "pandoc");
    std::printf("\n%d Seiten\n%-8s %12s %12s %8s\n", pages_wanted(), "Bilder", "ours ms", "pandoc ms",
                "ratio");
    for (int kind = 1; kind <= 3; ++kind) {
        const double* ours = time_of(rep, std::string("ours/") + kKinds[kind]);
        if (!ours) continue;
        if (theirs)
            std::printf("%-8s %12.1f %12.1f %8.2f\n", kKinds[kind], *ours / 1e6, *theirs / 1e6, *ours / *theirs);
        else
            std::printf("%-8s %12.1f %12s %8s\n", kKinds[kind], *ours / 1e6, "-", "-");
    }
    if (!theirs) std::printf("(pandoc nicht gemessen: kein Verhältnis)\n");
    return 0;
}
