// progid: reads, writes and checks the scrambled version files PROG.ID, for
// installation data and tests.
//   progid read FILE                      the texts, one a line
//   progid write FILE TEXT...             a PROG.ID of these texts
//   progid program FOLDER IDENT NAME:M/Y-BUILD
//                                         a program's PROG.ID with the byte
//                                         total of the folder's files
//   progid check FOLDER                   0 when the byte total matches
#include "nachzug.h"

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>

namespace {

long long program_total(const std::string& folder) {
    long long total = 0;
    DIR* d = opendir(folder.c_str());
    if (!d) return -1;
    while (dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, "PROG.ID") == 0) continue;
        struct stat st;
        std::string p = folder + "/" + e->d_name;
        if (lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode)) total += st.st_size;
    }
    closedir(d);
    return total;
}

int usage() {
    fprintf(stderr, "Aufruf: progid read DATEI | write DATEI TEXT... | program ORDNER KENNUNG NAME:M/J-BUILD | check ORDNER\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    std::string cmd = argv[1];
    if (cmd == "read") {
        std::vector<std::string> texts;
        int n = Read_Prog_Id(argv[2], texts);
        if (n == 0) {
            fprintf(stderr, "progid: %s ist keine g\xC3\xBCltige Versionsdatei\n", argv[2]);
            return 1;
        }
        for (const auto& t : texts) printf("%s\n", t.c_str());
        return 0;
    }
    if (cmd == "write") {
        std::vector<std::string> texts(argv + 3, argv + argc);
        if (texts.empty()) return usage();
        return Write_Prog_Id(argv[2], texts) ? 0 : 1;
    }
    if (cmd == "program" && argc == 5) {
        std::string folder = argv[2];
        long long total = program_total(folder);
        if (total < 0) {
            fprintf(stderr, "progid: Ordner %s fehlt\n", folder.c_str());
            return 1;
        }
        return Write_Prog_Id(folder + "/PROG.ID", {argv[3], argv[4], std::to_string(total)}) ? 0 : 1;
    }
    if (cmd == "check") {
        std::string folder = argv[2];
        std::vector<std::string> texts;
        if (Read_Prog_Id(folder + "/PROG.ID", texts) != 3) {
            fprintf(stderr, "progid: %s/PROG.ID ist unbrauchbar\n", folder.c_str());
            return 1;
        }
        if (texts[2] != std::to_string(program_total(folder))) {
            fprintf(stderr, "progid: Bytesumme stimmt nicht (%s)\n", texts[2].c_str());
            return 1;
        }
        return 0;
    }
    return usage();
}
