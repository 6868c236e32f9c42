// Long mutation runs over an export file: qxp_mutate_run FILE.qxp [COUNT
// [SEED]] reads COUNT seeded mutants (default 1,000,000) and reports how
// many read. Built with TROV_SANITIZE=ON the sanitizers stop it at the
// first leak, overflow or stray access; the mutant is then left in
// qxp-mutant.qxp of the current folder.
#include "qveexport.h"
#include "qxp_mutate.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "Aufruf: qxp_mutate_run DATEI.qxp [ANZAHL [STARTWERT]]\n");
        return 3;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::string sample((std::istreambuf_iterator<char>(in)), {});
    if (sample.empty()) {
        std::fprintf(stderr, "qxp_mutate_run: %s ist leer oder fehlt\n", argv[1]);
        return 1;
    }
    long count = argc > 2 ? std::atol(argv[2]) : 1000000;
    std::mt19937 rng(argc > 3 ? unsigned(std::atol(argv[3])) : 4711u);
    const char* mutant = "qxp-mutant.qxp";
    // The readers' messages about missing objects and targets go nowhere.
    if (!std::freopen("/dev/null", "w", stdout)) return 1;
    long read = 0;
    for (long i = 0; i < count; ++i) {
        std::ofstream(mutant, std::ios::binary | std::ios::trunc) << qxp_mutate(sample, rng);
        QVEExportFile file;
        if (Read_QVEExportFile(mutant, nullptr, &file, nullptr, nullptr)) ++read;
        Free_QVEExportFile(&file);
    }
    unlink(mutant);
    std::fprintf(stderr, "%ld Mutanten, %ld gelesen\n", count, read);
    return 0;
}
