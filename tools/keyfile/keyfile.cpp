// keyfile NAME COMMAND ...: works on a key file (NAME without extension).
//   put TYPE KEY FILE      store a plain file as the record of a key
//   get TYPE KEY FILE      write the record to a plain file
//   append TYPE KEY FILE   append the record to a plain file
//   list [TYPE]            type, name, length and info word of every key
//   setstr KEY TEXT / getstr KEY
//   setinfo TYPE KEY HEX / getinfo TYPE KEY
//   rename TYPE OLD NEW / delete TYPE KEY
//   dump                   the record file's German dump
//   compact                rewrite the record file compactly (original kept as .bak)
//   check / repair         both halves and keys against records
#include "qvekey.h"
#include "qvetreeio.h"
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
    plat_write_message(stderr, CP850("Aufruf: keyfile NAME put|get|append TYP SCHLÜSSEL DATEI | list [TYP] | "
                                     "setstr SCHLÜSSEL TEXT | getstr SCHLÜSSEL | setinfo TYP SCHLÜSSEL HEX | "
                                     "getinfo TYP SCHLÜSSEL | rename TYP ALT NEU | delete TYP SCHLÜSSEL | dump | "
                                     "compact | check | repair\n"));
    return 2;
}

// Returns 1, the exit status for failed work, so a caller can report and set its result in one
// step.
int error(const char* what, const char* detail)
{
    plat_message(stderr, "keyfile: %s: %s\n", what, detail);
    return 1;
}

// Base 0 lets strtol read 0x10 as 16 and 010 as 8. An empty text or leftover characters, as in
// 12a, give false and leave *out as it was.
bool number(const char* s, int32_t* out)
{
    char* end = nullptr;
    long v = std::strtol(s, &end, 0);
    if (!*s || *end) return false;
    *out = static_cast<int32_t>(v);
    return true;
}

int open_or_fail(const char* name)
{
    int k = QVEKeyFileOpen(name);
    if (k < 0) error(name, CP850("Schlüsseldatei kann nicht geöffnet werden"));
    return k;
}

} // namespace

int main(int argc, char** argv)
{
    plat_env_init();
    // Arguments arrive in UTF-8; the library works in code page 850.
    std::vector<std::string> args(argv, argv + argc);
    // argv is pointed at the converted copies, so the code below sees CP850 throughout, file names
    // included. args must not be resized or its strings changed while argv is in use, or these
    // pointers dangle.
    for (int i = 0; i < argc; ++i) {
        args[size_t(i)] = plat_utf8_to_cp850(args[size_t(i)]);
        argv[i] = args[size_t(i)].data();
    }
    if (argc < 3) return usage();
    const char* name = argv[1];
    std::string cmd = argv[2];
    int32_t type = 0;
    // Counts the arguments after the command: put takes type, key and file, so need(3) wants argc
    // to be 6.
    auto need = [&](int n) { return argc == 3 + n; };

    // The library writes its reports and dumps in CP850; they leave as UTF-8.
    if (cmd == "check") {
        FILE* out = plat_message_stream(stdout);
        // Works from the file's name, not a handle, so the tool doesn't open the key file first.
        // Negative means unreadable, positive means errors were found; both end in exit status 1,
        // as does a missing output stream.
        int rc = out ? QVEKeyFileCheck(name, out) : -1;
        if (out) std::fclose(out);
        if (rc < 0) return error(name, CP850("nicht lesbar"));
        if (rc > 0) std::printf("Fehler gefunden.\n");
        return rc == 0 ? 0 : 1;
    }
    if (cmd == "repair") {
        FILE* out = plat_message_stream(stdout);
        int rc = out ? QVEKeyFileRepair(name, out) : -1;
        if (out) std::fclose(out);
        if (rc != 0) return error(name, CP850("Reparatur fehlgeschlagen"));
        return 0;
    }
    // Both commands work on the record file alone, without opening the key file: for the name BOOK
    // that is BOOK.DAT.
    if (cmd == "dump" || cmd == "compact") {
        std::string dat = std::string(name) + ".DAT";
        int h = vioOpen(dat.c_str(), cmd == "dump" ? 0 : 2, 0);
        if (h < 0) return error(dat.c_str(), CP850("Satzdatei kann nicht geöffnet werden"));
        if (cmd == "dump") {
            FILE* out = plat_message_stream(stdout);
            int rc = out ? vioDump(out, h) : -1;
            if (out) std::fclose(out);
            vioClose(h);
            return rc == 0 ? 0 : 1;
        }
        // The copy is written beside the original, which keeps its name until the copy is
        // complete. The handle is closed before any renaming.
        std::string copy = dat + ".new", backup = dat + ".bak";
        int n = vioCopy(h, copy.c_str());
        vioClose(h);
        if (n < 0) return error(dat.c_str(), CP850("Kopie fehlgeschlagen"));
        if (vioExist(backup.c_str()) && vioUnlink(backup.c_str()) != 0)
            return error(backup.c_str(), CP850("alte Sicherung bleibt"));
        // The original must move aside before the copy can take its name. If that first rename
        // fails, the second isn't tried and the original stays in place.
        if (vioRename(dat.c_str(), backup.c_str()) != 0 || vioRename(copy.c_str(), dat.c_str()) != 0)
            return error(dat.c_str(), CP850("Umbenennen fehlgeschlagen"));
        plat_message(stdout, CP850("%d Sätze kopiert, Original als .bak\n"), n);
        return 0;
    }

    // The branches below check their arguments before opening the key file. Once it is open they
    // set rc instead of returning, so that the close at the end is reached; a new command has to
    // do the same.
    int k = -1;
    int rc = 0;
    if (cmd == "put" || cmd == "get" || cmd == "append") {
        if (!need(3) || !number(argv[3], &type)) return usage();
        if ((k = open_or_fail(name)) < 0) return 1;
        int r = cmd == "put" ? QVEKeyFileArchive(k, type, argv[4], argv[5])
              : cmd == "get" ? QVEKeyFileExtract(k, type, argv[4], argv[5])
                             : QVEKeyFileAppend(k, type, argv[4], argv[5]);
        if (r != 0) rc = error(argv[4], cmd == "put" ? CP850("Speichern fehlgeschlagen")
                                                     : CP850("Schlüssel fehlt oder Datei nicht schreibbar"));
    } else if (cmd == "list") {
        bool by_type = argc == 4;
        if (argc > 4 || (by_type && !number(argv[3], &type))) return usage();
        if ((k = open_or_fail(name)) < 0) return 1;
        QVE_KEY_DATA kd;
        int r = by_type ? QVEKeyFileFirst(k, type, &kd) : QVEKeyFileBegin(k, &kd);
        long listed = 0;
        // QVEKeyFileNext can run on into another type, so the loop itself stops at the first key
        // that doesn't match. This relies on keys of one type standing together.
        for (; r == 0 && (!by_type || kd.type == type); ++listed) {
            uint8_t info[4] = {0, 0, 0, 0};
            QVEKeyFileGetInfo(&kd, info, 4);
            plat_message(stdout, "%d\t%s\t%d\t%02x%02x%02x%02x\n", kd.type, kd.name, QVEKeyFileSize(&kd),
                        info[0], info[1], info[2], info[3]);
            r = QVEKeyFileNext(&kd);
        }
        // A damaged index ends the list after the keys read in order.
        if (r != 0 && QVEKeyFileError() == TIO_ERR_READ) {
            std::string why = CP850("Index beschädigt, Liste nach ") + std::to_string(listed) + CP850(" Schlüsseln abgebrochen");
            rc = error(name, why.c_str());
        }
    } else if (cmd == "setstr" || cmd == "getstr") {
        if (!need(cmd == "setstr" ? 2 : 1)) return usage();
        if ((k = open_or_fail(name)) < 0) return 1;
        if (cmd == "setstr") {
            if (QVESetString(k, argv[3], argv[4]) != 0) rc = error(argv[3], CP850("Speichern fehlgeschlagen"));
        } else {
            int len = QVEStringLength(k, argv[3]);
            if (len < 0) {
                rc = error(argv[3], CP850("Schlüssel fehlt"));
            } else {
                // One byte more than the length leaves room for the closing zero: 5 characters get
                // a buffer of 6.
                std::string buf(size_t(len) + 1, '\0');
                if (QVEGetString(k, argv[3], buf.data(), len + 1) != 0) rc = error(argv[3], CP850("Lesefehler"));
                else plat_message(stdout, "%s\n", buf.c_str());
            }
        }
    } else if (cmd == "setinfo" || cmd == "getinfo") {
        if (!need(cmd == "setinfo" ? 3 : 2) || !number(argv[3], &type)) return usage();
        if ((k = open_or_fail(name)) < 0) return 1;
        QVE_KEY_DATA kd;
        if (QVEKeyFileSearch(k, type, argv[4], &kd) != 0) {
            rc = error(argv[4], CP850("Schlüssel fehlt"));
        } else if (cmd == "setinfo") {
            uint8_t info[4] = {0, 0, 0, 0};
            const char* hex = argv[5];
            int n = 0;
            // Takes up to four pairs of hex digits: 0a1b gives the bytes 0a and 1b with n = 2, and
            // just these two are passed on. A single digit left over is ignored. Testing the first
            // digit of a pair before the second keeps the loop from reading past the end of the
            // text.
            for (; n < 4 && hex[2 * n] && hex[2 * n + 1]; ++n) {
                char byte[3] = {hex[2 * n], hex[2 * n + 1], 0};
                info[n] = static_cast<uint8_t>(std::strtoul(byte, nullptr, 16));
            }
            if (QVEKeyFileSetInfo(&kd, info, n) != n) rc = error(argv[4], CP850("Schreibfehler"));
        } else {
            uint8_t info[4];
            // info has no start values here, so it is printed only when all four bytes were
            // delivered.
            if (QVEKeyFileGetInfo(&kd, info, 4) != 4) rc = error(argv[4], CP850("Lesefehler"));
            else std::printf("%02x%02x%02x%02x\n", info[0], info[1], info[2], info[3]);
        }
    } else if (cmd == "rename") {
        if (!need(3) || !number(argv[3], &type)) return usage();
        if ((k = open_or_fail(name)) < 0) return 1;
        if (QVEKeyFileRename(k, type, argv[4], argv[5]) != 0)
            rc = error(argv[4], CP850("Umbenennen fehlgeschlagen (fehlt, Ziel existiert oder gleicher Name)"));
    } else if (cmd == "delete") {
        if (!need(2) || !number(argv[3], &type)) return usage();
        if ((k = open_or_fail(name)) < 0) return 1;
        if (QVEKeyFileDelete(k, type, argv[4]) != 0) rc = error(argv[4], CP850("Schlüssel fehlt"));
    } else {
        return usage();
    }
    // A failed close makes the exit status 1 even if the command itself succeeded.
    if (k >= 0 && QVEKeyFileClose(k) != 0) rc = error(name, CP850("Schließen fehlgeschlagen"));
    return rc;
}
