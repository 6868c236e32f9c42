// Stapelstart <list>: runs the desk's batch list.
#include "stapelstart.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "Aufruf: Stapelstart <Auftragsliste>\n");
        return 2;
    }
    return Stapelstart(argv[1], stderr);
}
