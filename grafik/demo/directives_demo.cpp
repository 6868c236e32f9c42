// directives_demo: a print list with every directive and both page-number
// escapes, written through the client's hook table as programs do.
//
//   directives_demo OUT.KVL [-p FLAGS]
//
// With -p the list is handed to the print manager (Quick_KVL_Print_Ex with
// the flags) and the hand-off's result printed.
#include "kvlwrite.h"

#include "qvekvlprint.h"
#include "qvestdio.h"

#include "plat/path.h"
#include "plat/text.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Builds one print list in a single pass: main registers the fprintf hook, opens the output and
// passes the stream to write_list, which mixes plain text with the directive writers. One success
// flag travels back and decides both the exit status and whether the print manager is called. The
// hook has to be registered before the first writer runs.
int client_fprintf(FILE* f, const char* format, ...) {
    va_list a;
    va_start(a, format);
    int r = std::vfprintf(f, format, a);
    va_end(a);
    return r;
}

// Every writer in turn; the first failure is reported with its name.
bool write_list(FILE* f) {
    int bad = 0;
    // A result other than 0 counts as failure. Later writers still run after one, but bad stays
    // set and keeps their messages back.
    auto check = [&](int r, const char* what) {
        if (r != 0 && !bad) {
            std::fprintf(stderr, "directives_demo: %s fehlgeschlagen\n", what);
            bad = 1;
        }
    };
    std::fputs(CP850(" Übersicht aller Steueranweisungen\n"), f);
    check(KVL_setFlags(f, 3), "KVL_setFlags");
    check(KVL_setLayout(f, 1), "KVL_setLayout");
    check(KVL_setConvertionFlags(f, 2), "KVL_setConvertionFlags");
    check(KVL_setPageHeaderString(f, "Position 1"), "KVL_setPageHeaderString");
    check(KVL_setCONTENTS(f, CP850("Träger über zwei Felder")), "KVL_setCONTENTS");
    check(KVL_setBookmark(f, 1, "Lasten"), "KVL_setBookmark");
    check(KVL_setBookmarkInt(f, 2, -7), "KVL_setBookmarkInt");
    check(KVL_setMarginsCM(f, 0x1F, 2.5f, 1.5f), "KVL_setMarginsCM");
    check(KVL_setMarginsDot(f, 0x10001, 100, 50), "KVL_setMarginsDot");
    check(KVL_setMarginsChar(f, 2, 2.0f, 4, 1.0f, 2), "KVL_setMarginsChar");
    check(KVL_pushMargins(f), "KVL_pushMargins");
    // Comes after the push, so that there is a saved set to take back.
    check(KVL_popMargins(f, 0x20000F), "KVL_popMargins");
    check(KVL_resetMaxMargin(f), "KVL_resetMaxMargin");
    check(KVL_setYPositionBeginCM(f, 2, 1.5f, 3.0f), "KVL_setYPositionBeginCM");
    check(KVL_setYPositionBeginDot(f, 2, 10, 20), "KVL_setYPositionBeginDot");
    check(KVL_setYPositionCM(f, 0x1F, 2.0f), "KVL_setYPositionCM");
    check(KVL_setYPositionDot(f, 1, 120), "KVL_setYPositionDot");
    check(KVL_storeYPosition(f, 3), "KVL_storeYPosition");
    // Same number 3 as in the store before it.
    check(KVL_restoreYPosition(f, 3), "KVL_restoreYPosition");
    check(KVL_checkYPositionCM(f, 0, 4.25f), "KVL_checkYPositionCM");
    check(KVL_checkYPositionDot(f, 0, 200), "KVL_checkYPositionDot");
    check(KVL_reserveSpaceCM(f, 0.0f), "KVL_reserveSpaceCM");
    check(KVL_reserveSpaceCM(f, 1.0f), "KVL_reserveSpaceCM");
    check(KVL_reserveSpaceDot(f, 30), "KVL_reserveSpaceDot");
    check(KVL_openBlock(f, 1), "KVL_openBlock");
    std::fputs(" Auflager A: 12.5 kN\n", f);
    std::fputs(" Auflager B: 8.0 kN\n", f);
    check(KVL_closeBlock(f, 1), "KVL_closeBlock");
    check(KVL_storePageNr(f, 1), "KVL_storePageNr");
    // No newline here, so the escape lands inside the text line, between "Seite " and "merken".
    std::fputs(" Diese Seite ", f);
    check(KVL_storePageNr_Text(f, 1), "KVL_storePageNr_Text");
    std::fputs("merken\n Siehe Seite ", f);
    check(KVL_getPageNr_Text(f, 1, nullptr), "KVL_getPageNr_Text");
    std::fputs(", Nachweis auf ", f);
    // Second form of the call, with a format of its own instead of nullptr.
    check(KVL_getPageNr_Text(f, 1, "Seite %d"), "KVL_getPageNr_Text");
    std::fputs("\n", f);
    return !bad;
}

} // namespace

int main(int argc, char** argv) {
    // The count is tested first, so argv[2] is read only when it exists; "-p" without flags gives
    // argc 3 and ends with 2.
    if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "-p") == 0)) {
        std::fprintf(stderr, "directives_demo OUT.KVL [-p FLAGS]\n");
        return 2;
    }
    // Entries not set below stay null. The table lives until main returns.
    QVE_STDIO_FCT_TABLE t{};
    t.count = QVE_STDIO_FCT_COUNT;
    t.fprintf = client_fprintf;
    QVESetStdioFctPtr(&t);
    FILE* f = std::fopen(plat_native(argv[1]).c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "directives_demo: %s kann nicht angelegt werden\n", argv[1]);
        return 1;
    }
    bool ok = write_list(f);
    // Buffered output may reach the disk only here, so a failed close counts as a failed list.
    if (std::fclose(f) != 0) ok = false;
    if (!ok) return 1;
    if (argc == 4) {
        // Base 0 takes 16, 0x10 and 020 alike; text without a number gives 0.
        int flags = int(std::strtol(argv[3], nullptr, 0));
        // The list is already closed and complete here. The result is only printed and leaves the
        // exit status at 0.
        std::printf("%d\n", Quick_KVL_Print_Ex("Steueranweisungen", argv[1], nullptr, flags));
    }
    return 0;
}
