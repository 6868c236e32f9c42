// partlib LIB COMMAND ...: works on a part library.
//   new HEADER            a new part with the header text; prints its id
//   list                  ids, headers and files (size, date, attributes)
//   archive PART PREFIX   store the files of PREFIX*.* in the part
//   extract PART PREFIX   replace the files of PREFIX*.* by the part's files
//   cat PART EXT          the contents of the part's *.EXT files to stdout
//   delete PART
// PREFIX is a folder with a trailing separator or a folder and a name start.
#include "qvedos.h"
#include "qvepartlib.h"
#include "qvevlen.h"

#include <plat/env.h>
#include <plat/text.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int usage()
{
    plat_write_message(stderr, CP850("Aufruf: partlib BIBLIOTHEK new KOPF | list | archive TEIL PRÄFIX | "
                                     "extract TEIL PRÄFIX | cat TEIL ENDUNG | delete TEIL\n"));
    return 2;
}

// what and detail are code page 850, as the library and the arguments are.
int error(const char* what, const char* detail)
{
    plat_message(stderr, "partlib: %s: %s\n", what, detail);
    return 1;
}

bool number(const char* s, int32_t* out)
{
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (!*s || *end || v < 0) return false;
    *out = static_cast<int32_t>(v);
    return true;
}

size_t to_stdout(const void* piece, size_t size, size_t count, void*)
{
    return std::fwrite(piece, size, count, stdout);
}

// Id, header and file count of a part.
void list_part(int lib, int32_t part)
{
    int n = QVELibNoOfPartFiles(lib, part);
    if (n < 0) return; // a deleted part
    std::vector<char> header(4096, 0);
    QVELibGetPartHeader(lib, part, header.data(), int32_t(header.size() - 1));
    std::printf("%d\t%s\t%d Dateien\n", part, plat_cp850_to_utf8(header.data()).c_str(), n);
}

} // namespace

int main(int argc, char** argv)
{
    plat_env_init();
    // Arguments arrive in UTF-8; the library works in code page 850.
    std::vector<std::string> args(argv, argv + argc);
    for (int i = 0; i < argc; ++i) {
        args[size_t(i)] = plat_utf8_to_cp850(args[size_t(i)]);
        argv[i] = args[size_t(i)].data();
    }
    if (argc < 3) return usage();
    const char* path = argv[1];
    std::string cmd = argv[2];
    int32_t part = 0;
    const char* prefix = (cmd == "archive" || cmd == "extract") && argc == 5 ? argv[4] : "";
    if ((cmd == "archive" || cmd == "extract") && argc != 5) return usage();
    int lib = QVELibOpen(path, prefix);
    if (lib < 0) return error(path, CP850("Bibliothek kann nicht geöffnet werden"));
    int rc = 0;
    if (cmd == "new" && argc == 4) {
        int id = QVELibNewPart(lib, argv[3], int32_t(std::strlen(argv[3]) + 1));
        if (id < 0) rc = error(path, CP850("Teil kann nicht angelegt werden"));
        else std::printf("%d\n", id);
    } else if (cmd == "list" && argc == 3) {
        int max = QVELibMaxPartID(lib);
        for (int32_t p = 0; p < max; ++p) {
            list_part(lib, p);
        }
        // The files of each part: their entries, read from the record file.
        QVELibClose(lib);
        lib = -1;
        int h = vioOpen(path, 0, 0);
        if (h < 0) return error(path, CP850("Bibliothek nicht lesbar"));
        for (int32_t p = 0; p < max; ++p) {
            uint8_t key[8];
            if (vioInqKey(h, p, key, 8) != 0) continue;
            int32_t H = int32_t(key[0] | key[1] << 8 | key[2] << 16 | uint32_t(key[3]) << 24);
            int32_t N = int32_t(key[4] | key[5] << 8 | key[6] << 16 | uint32_t(key[7]) << 24);
            int len = vioRecLen(h, p);
            if (len < 0) continue;
            int32_t pos = H;
            for (int32_t i = 0; i < N && pos + QVE_LIB_ENTRY_SIZE <= len; ++i) {
                uint8_t e[QVE_LIB_ENTRY_SIZE];
                if (vioRdPrt(h, p, pos, e, QVE_LIB_ENTRY_SIZE) != QVE_LIB_ENTRY_SIZE) break;
                uint32_t size = e[0] | e[1] << 8 | e[2] << 16 | uint32_t(e[3]) << 24;
                uint16_t date = uint16_t(e[4] | e[5] << 8), time = uint16_t(e[6] | e[7] << 8);
                uint16_t attr = uint16_t(e[8] | e[9] << 8);
                char name[14] = {};
                std::memcpy(name, e + 10, 13);
                std::printf("  %d\t%-12s %10u  %02d.%02d.%04d %02d:%02d:%02d  %c%c%c%c\n", p,
                            plat_cp850_to_utf8(name).c_str(), size, date & 0x1F, (date >> 5) & 0x0F,
                            1980 + (date >> 9), time >> 11, (time >> 5) & 0x3F, (time & 0x1F) * 2,
                            attr & DOS_ATTR_READONLY ? 'r' : '-', attr & DOS_ATTR_HIDDEN ? 'h' : '-',
                            attr & DOS_ATTR_SYSTEM ? 's' : '-', attr & DOS_ATTR_ARCHIVE ? 'a' : '-');
                pos += QVE_LIB_ENTRY_SIZE + int32_t(size);
            }
        }
        vioClose(h);
    } else if (cmd == "archive" && number(argv[3], &part)) {
        if (QVELibArchivePart(lib, part) != 0) {
            if (*QVELibRefusedFile())
                rc = error(QVELibRefusedFile(),
                           CP850("Name länger als 12 Zeichen, Teil unverändert"));
            else
                rc = error(argv[3], CP850("Archivieren fehlgeschlagen"));
        }
    } else if (cmd == "extract" && number(argv[3], &part)) {
        if (QVELibExtractPart(lib, part) != 0) rc = error(argv[3], CP850("Auspacken fehlgeschlagen"));
    } else if (cmd == "cat" && argc == 5 && number(argv[3], &part)) {
        int dummy = 1;
        if (QVELibExtractPartFileFct(lib, part, to_stdout, &dummy, argv[4]) != 0)
            rc = error(argv[3], CP850("Teil nicht lesbar"));
    } else if (cmd == "delete" && argc == 4 && number(argv[3], &part)) {
        if (QVELibDeletePart(lib, part) != 0) rc = error(argv[3], CP850("Löschen fehlgeschlagen"));
    } else {
        rc = usage();
    }
    if (lib >= 0 && QVELibClose(lib) != 0) rc = error(path, CP850("Schließen fehlgeschlagen"));
    return rc;
}
