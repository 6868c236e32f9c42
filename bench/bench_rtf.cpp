// The RTF export of a generated print list of many pages (a chapter title,
// a text block of 40 lines, a table of 12 rows and a small graphic block a
// page) beside pandoc writing the same texts and tables from Markdown as
// RTF; both documents land on disk, the time ratio is printed.
//   bench_rtf [pages] [picture kind: 1 DIB, 2 WMF, 3 EMF]
// Needs pandoc (Debian package pandoc) and the built fonts.
#include "rtf_run_harness.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>

namespace fs = std::filesystem;

namespace {

double seconds_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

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

} // namespace

int main(int argc, char** argv) {
    int pages = argc > 1 ? std::atoi(argv[1]) : 200;
    int kind = argc > 2 ? std::atoi(argv[2]) : 3;
    if (std::system("command -v pandoc >/dev/null 2>&1") != 0) {
        std::fprintf(stderr, "pandoc fehlt (Paket pandoc)\n");
        return 2;
    }
    fs::path dir = fs::temp_directory_path() / ("bench_rtf_" + std::to_string(getpid()));
    fs::create_directories(dir);
    generate(pages, dir / "LISTE.KVL", dir / "liste.md");
    RTF_LIST_RUN run;
    run.data = std::string(TROV_DATA_OUT) + "/DATA";
    run.settings.graphic_export = kind;
    auto t0 = std::chrono::steady_clock::now();
    if (!run.run({(dir / "LISTE.KVL").string()}, (dir / "liste.rtf").string())) {
        std::fprintf(stderr, "RTF-Datei nicht erzeugt: %s\n", run.error.c_str());
        return 1;
    }
    double ours = seconds_since(t0);

    auto t1 = std::chrono::steady_clock::now();
    std::string cmd = "pandoc -s -f markdown -t rtf -o '" + (dir / "pandoc.rtf").string() + "' '" +
                      (dir / "liste.md").string() + "'";
    if (std::system(cmd.c_str()) != 0) return 1;
    double theirs = seconds_since(t1);

    long a = long(fs::file_size(dir / "liste.rtf")), b = long(fs::file_size(dir / "pandoc.rtf"));
    const char* kinds[] = {"", "DIB", "WMF", "EMF"};
    std::printf("Seiten: %d, Bilder als %s\n", pages, kind >= 1 && kind <= 3 ? kinds[kind] : "?");
    std::printf("RTF-Export: %8.3f s (%ld Bytes)\n", ours, a);
    std::printf("pandoc:     %8.3f s (%ld Bytes)\n", theirs, b);
    std::printf("Zeitverhältnis (RTF-Export / pandoc): %5.2f\n", ours / theirs);
    // BENCH_RTF_KEEP=folder keeps both documents for a look.
    if (const char* keep = std::getenv("BENCH_RTF_KEEP"); keep && *keep) {
        fs::copy_file(dir / "liste.rtf", fs::path(keep) / "liste.rtf", fs::copy_options::overwrite_existing);
        fs::copy_file(dir / "pandoc.rtf", fs::path(keep) / "pandoc.rtf", fs::copy_options::overwrite_existing);
    }
    fs::remove_all(dir);
    return 0;
}
