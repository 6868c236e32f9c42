// qvefile COMMAND ...: the window library's file services from the shell.
//   find PATTERN [MASK]        DOS search (MASK: DOS attribute word, default 0x10)
//   attr PATH [+-rhsa ...]     show or change attributes
//   times PATH                 creation, last access, last write (local time)
//   copy FROM TO [--new]       copy keeping attributes and last-write time
//   rm PATH [--force]          delete (a read-only file only with --force)
//   osinfo                     kind and name of the operating system
#include "qvedos.h"
#include "qvesysinfo.h"

#include <plat/env.h>
#include <plat/text.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Exit codes are the same for all commands: 0 for success, 1 when the service failed or found
// nothing, 2 from here when the command line does not fit.
int usage()
{
    plat_write_message(stderr, CP850("Aufruf: qvefile find MUSTER [MASKE] | attr PFAD [+-rhsa] | times PFAD | "
                                     "copy VON NACH [--new] | rm PFAD [--force] | osinfo\n"));
    return 2;
}

int error(const char* what, const char* detail)
{
    plat_message(stderr, "qvefile: %s: %s\n", what, detail);
    return 1;
}

// Five fixed columns in the order d, r, h, s, a, with a dash for a bit that is not set: a hidden
// folder without other bits gives "d-h--".
std::string attr_text(QVE_FILE_ATTRIBUTES a)
{
    std::string s;
    s += a & QVE_FILE_ATTRIBUTE_DIRECTORY ? 'd' : '-';
    s += a & QVE_FILE_ATTRIBUTE_READONLY ? 'r' : '-';
    s += a & QVE_FILE_ATTRIBUTE_HIDDEN ? 'h' : '-';
    s += a & QVE_FILE_ATTRIBUTE_SYSTEM ? 's' : '-';
    s += a & QVE_FILE_ATTRIBUTE_ARCHIVE ? 'a' : '-';
    return s;
}

// The UTC conversion is used because the value is already local; a converting call would shift it
// by the time zone a second time. A value that cannot be split into fields prints as "?".
std::string time_text(const QVE_FILE_TIME& local)
{
    QVE_SYSTEM_TIME st;
    // Calendar fields of the local value as it stands.
    if (!QVEFileTimeToSystemDateAndTime_UTC(&local, &st)) return "?";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d", st.day, st.month, st.year, st.hour, st.minute,
                  st.second);
    return buf;
}

} // namespace

int main(int argc, char** argv)
{
    plat_env_init();
    std::vector<std::string> args(argv, argv + argc);
    // From here on argv holds code page 850 text, which the file services are given. The pointers
    // lead into the strings of args, so args must live until main ends and must not be resized or
    // have its elements reassigned after this loop.
    for (int i = 0; i < argc; ++i) {
        args[size_t(i)] = plat_utf8_to_cp850(args[size_t(i)]);
        argv[i] = args[size_t(i)].data();
    }
    if (argc < 2) return usage();
    std::string cmd = argv[1];
    // The argument count is part of each match. A known command with too few or too many arguments
    // therefore falls through all branches to the usage text at the end.
    if (cmd == "find" && (argc == 3 || argc == 4)) {
        // Base 0 accepts decimal, hex and octal: 16, 0x10 and 020 all give the same mask. The cast
        // keeps the low 16 bits.
        uint16_t mask = argc == 4 ? uint16_t(std::strtoul(argv[3], nullptr, 0)) : DOS_ATTR_DIRECTORY;
        DOS_FIND_BUFFER b;
        if (DOSFindFirst(argv[2], mask, &b) != 0) return 1;
        // DOSFindFirst has already filled the buffer with the first hit, so it is printed before
        // the next one is fetched.
        do {
            std::printf("%s\n", plat_cp850_to_utf8(b.name).c_str());
        } while (DOSFindNext(&b) == 0);
        DOSFindClose(&b);
        return 0;
    }
    if (cmd == "attr" && argc >= 3) {
        const char* path = argv[2];
        // Each group takes effect before the next is read: "+r -q" sets read-only and then ends
        // with the usage text. Without groups the loop does not run and the attributes are just
        // shown.
        for (int i = 3; i < argc; ++i) {
            const char* op = argv[i];
            if (op[0] != '+' && op[0] != '-') return usage();
            QVE_FILE_ATTRIBUTES a = 0;
            for (const char* c = op + 1; *c; ++c) {
                switch (*c) {
                case 'r': a |= QVE_FILE_ATTRIBUTE_READONLY; break;
                case 'h': a |= QVE_FILE_ATTRIBUTE_HIDDEN; break;
                case 's': a |= QVE_FILE_ATTRIBUTE_SYSTEM; break;
                case 'a': a |= QVE_FILE_ATTRIBUTE_ARCHIVE; break;
                default: return usage();
                }
            }
            int ok = op[0] == '+' ? QVESetFileAttributes(path, a) : QVEClearFileAttributes(path, a);
            if (!ok) return error(path, CP850("Attribute können nicht geändert werden"));
        }
        // Read back from the file after the changes, so the line shows what is really set and not
        // what was asked for.
        QVE_FILE_ATTRIBUTES a;
        if (!QVEGetFileAttributes(path, &a)) return error(path, CP850("nicht gefunden"));
        std::printf("%s %s\n", attr_text(a).c_str(), plat_cp850_to_utf8(path).c_str());
        return 0;
    }
    if (cmd == "times" && argc == 3) {
        QVE_FILE_TIME c, a, w;
        if (!QVEGetFileTime(argv[2], &c, &a, &w)) return error(argv[2], CP850("nicht gefunden"));
        std::printf("Erstellt:        %s\n", time_text(c).c_str());
        std::printf("Letzter Zugriff: %s\n", time_text(a).c_str());
        std::printf("Geschrieben:     %s\n", time_text(w).c_str());
        return 0;
    }
    if (cmd == "copy" && (argc == 4 || (argc == 5 && std::strcmp(argv[4], "--new") == 0))) {
        // Five arguments are possible here only with --new, so the count itself serves as the
        // flag; a further option would need a test of its own.
        if (!QVECopyFile(argv[2], argv[3], argc == 5)) return error(argv[2], CP850("Kopieren fehlgeschlagen"));
        return 0;
    }
    if (cmd == "rm" && (argc == 3 || (argc == 4 && std::strcmp(argv[3], "--force") == 0))) {
        // As with copy, the count stands for the option: four arguments mean --force.
        if (!QVERemoveFile(argv[2], argc == 4))
            return error(argv[2], CP850("Löschen fehlgeschlagen (schreibgeschützt, Ordner oder nicht vorhanden)"));
        return 0;
    }
    if (cmd == "osinfo" && argc == 2) {
        QVE_OS_INFO info;
        QVEOSInfo(&info);
        std::printf("%d %s\n", info.kind, plat_cp850_to_utf8(info.name).c_str());
        return 0;
    }
    return usage();
}
