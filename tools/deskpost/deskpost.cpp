// deskpost: asks the running desktop, through the mailbox of the desk's
// shared block, to act on an object:
//   deskpost take   ORDNER\NAME BEZEICHNUNG [MUSTER]
//   deskpost symbol ORDNER\NAME
//   deskpost create ORDNER\REF|???? PARAMETER BEZEICHNUNG SYMBOLDATEI [HISTORIE]
// It writes the fields, then the request word, waits for the desktop's
// answer, prints the result, the parameter word and path 1, and withdraws
// the request. The exit code is the result (2 done, 3 no free name, 4 desk
// busy or request refused); 5 without a desktop, 6 without an answer in
// time, 7 for a wrong call.
#include "base/globalstore.h"

#include "plat/clock.h"
#include "plat/path.h"
#include "plat/text.h"
#include "qvesheet.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int32_t load_word(unsigned char* b, int at) {
    return __atomic_load_n(reinterpret_cast<int32_t*>(b + at), __ATOMIC_SEQ_CST);
}
void store_word(unsigned char* b, int at, int32_t v) {
    __atomic_store_n(reinterpret_cast<int32_t*>(b + at), v, __ATOMIC_SEQ_CST);
}

// A path field: the text in code page 850, cut to its 256 bytes.
bool put_path(unsigned char* b, int at, const std::string& cp850) {
    if (cp850.size() >= GDS_MAILBOX_PATH_SIZE) return false;
    std::memset(b + at, 0, GDS_MAILBOX_PATH_SIZE);
    std::memcpy(b + at, cp850.data(), cp850.size());
    return true;
}

// A file or folder named on the command line, as the desktop (which stands
// in another folder) must read it: relative names are made full.
std::string full_system_path(const char* arg) {
    std::string s = plat_utf8_to_cp850(arg);
    if (plat_path_is_absolute(s)) return s;
    char here[4096];
    if (!::getcwd(here, sizeof here)) return s;
    return plat_path_from_native(here) + "/" + s;
}

int usage() {
    plat_message(stderr, "%s",
                 "Aufruf: deskpost take ORDNER\\NAME BEZEICHNUNG [MUSTER]\n"
                 "        deskpost symbol ORDNER\\NAME\n"
                 "        deskpost create ORDNER\\REF|???? PARAMETER BEZEICHNUNG SYMBOLDATEI [HISTORIE]\n");
    return 7;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string what = argv[1];
    int command = 0;
    if (what == "take" && (argc == 4 || argc == 5)) command = 1;
    else if (what == "symbol" && argc == 3) command = 2;
    else if (what == "create" && (argc == 6 || argc == 7)) command = 3;
    else return usage();

    int32_t parameter = 0;
    if (command == 3) {
        char* end = nullptr;
        const long p = std::strtol(argv[3], &end, 10);
        if (!*argv[3] || *end || p < -32767 || p > 32767) {
            plat_message(stderr, "deskpost: PARAMETER ist keine Zahl: %s\n", argv[3]);
            return 7;
        }
        parameter = int32_t(p);
    }

    unsigned char* b = Map_Global_Data_Storage();
    if (!b) {
        plat_message(stderr, "%s", "deskpost: kein laufender Desktop (gemeinsamer Speicher fehlt)\n");
        return 5;
    }
    const uint64_t limit_ms = 30000;
    const uint64_t t0 = plat_clock_ms();
    // Another request still stands: wait until it is withdrawn.
    while (load_word(b, GDS_MAILBOX_REQUEST) != 0) {
        if (plat_clock_ms() - t0 > limit_ms) {
            plat_message(stderr, "%s", "deskpost: eine andere Anfrage steht noch an\n");
            return 6;
        }
        plat_sleep_ms(20);
    }
    // The desktop clears the mailbox after a withdrawn request; fields
    // written before it has done so would be cleared with it.
    const uint64_t t1 = plat_clock_ms();
    while (load_word(b, GDS_MAILBOX_ANSWER) != 0 && plat_clock_ms() - t1 < 2000)
        plat_sleep_ms(10);

    bool fits = put_path(b, GDS_MAILBOX_PATH1, full_system_path(argv[2]));
    for (int at : {GDS_MAILBOX_PATH2, GDS_MAILBOX_PATH3, GDS_MAILBOX_PATH4, GDS_MAILBOX_PATH5})
        put_path(b, at, "");
    if (command == 1) {
        fits = fits && put_path(b, GDS_MAILBOX_PATH2, plat_utf8_to_cp850(argv[3]));
        if (argc == 5) fits = fits && put_path(b, GDS_MAILBOX_PATH3, plat_utf8_to_cp850(argv[4]));
    } else if (command == 3) {
        fits = fits && put_path(b, GDS_MAILBOX_PATH2, plat_utf8_to_cp850(argv[4]));
        fits = fits && put_path(b, GDS_MAILBOX_PATH3, full_system_path(argv[5]));
        if (argc == 7) fits = fits && put_path(b, GDS_MAILBOX_PATH4, plat_utf8_to_cp850(argv[6]));
    }
    if (!fits) {
        plat_message(stderr, "%s", "deskpost: ein Text ist l\x84nger als 255 Zeichen\n");
        return 7;
    }
    store_word(b, GDS_MAILBOX_VALUE, parameter);
    store_word(b, GDS_MAILBOX_ANSWER, 0);
    store_word(b, GDS_MAILBOX_COMMAND, command);
    // The request word last: the desktop acts on it.
    store_word(b, GDS_MAILBOX_REQUEST, int32_t(::getpid()));
    Flush_Global_Data_Storage();

    int32_t result = 0;
    for (;;) {
        if (load_word(b, GDS_MAILBOX_COMMAND) == 0) {
            result = load_word(b, GDS_MAILBOX_ANSWER);
            if (result >= 2 && result <= 4) break;
        }
        if (plat_clock_ms() - t0 > limit_ms) break;
        plat_sleep_ms(10);
    }
    if (result < 2 || result > 4) {
        store_word(b, GDS_MAILBOX_REQUEST, 0);
        Flush_Global_Data_Storage();
        plat_message(stderr, "%s", "deskpost: keine Antwort des Desktops\n");
        return 6;
    }
    const int32_t word = load_word(b, GDS_MAILBOX_VALUE);
    const char* p1 = reinterpret_cast<const char*>(b + GDS_MAILBOX_PATH1);
    const std::string path1(p1, strnlen(p1, GDS_MAILBOX_PATH_SIZE));
    std::printf("Ergebnis: %d\nParameter: %d\nPfad 1: %s\n", int(result), int(word),
                plat_cp850_to_utf8(path1).c_str());
    std::fflush(stdout);
    store_word(b, GDS_MAILBOX_REQUEST, 0);
    Flush_Global_Data_Storage();
    Unmap_Global_Data_Storage();
    return int(result);
}
