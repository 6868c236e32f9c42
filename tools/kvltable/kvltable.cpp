// kvltable: the first table block of a print list, read and written back.
//
//   kvltable LISTE.KVL
//
// Reads the first "#SHOWTABLE" block of the list (or, when the list does not
// hold the keyword, a block at its start) with the library's reader and
// writes the table with its writer on standard output, so that blocks and
// their round trips can be tried. Exit code 1 when the list cannot be read
// or holds no readable table, 2 for a wrong call.
#include "kvltable.h"

#include "qvestdio.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Aufruf: kvltable LISTE.KVL\n");
        return 2;
    }
    QVE_STDIO_FCT_TABLE io{};
    io.count = QVE_STDIO_FCT_COUNT;
    io.fscanf = std::fscanf;
    io.fprintf = std::fprintf;
    io.fseek = std::fseek;
    io.ftell = std::ftell;
    io.fgets = std::fgets;
    io.fgetc = std::fgetc;
    io.ungetc = std::ungetc;
    io.sscanf = std::sscanf;
    io.sprintf = std::sprintf;
    QVESetStdioFctPtr(&io);

    FILE* f = std::fopen(argv[1], "rb");
    if (!f) {
        std::fprintf(stderr, "kvltable: %s nicht lesbar\n", argv[1]);
        return 1;
    }
    if (findKVLTableBlock(f) < 0) std::fseek(f, 0, SEEK_SET);
    KVL_TABLE* table = readKVLTableFromFILE(f);
    std::fclose(f);
    if (!table) {
        std::fprintf(stderr, "kvltable: keine lesbare Tabelle in %s\n", argv[1]);
        return 1;
    }
    int ok = printKVLTable(stdout, table);
    deleteKVLTable(table);
    if (std::fflush(stdout) != 0 || !ok) {
        std::fprintf(stderr, "kvltable: Ausgabe fehlgeschlagen\n");
        return 1;
    }
    return 0;
}
