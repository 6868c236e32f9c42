// Tool utilities: the process-wide deadline, the start-up link to the
// window library and the stop on exhausted memory. The deadline is kept on
// the monotonic millisecond clock, so that a change of the wall clock
// neither stalls nor hurries anything paced by it.
#include "qvetoolutil.h"

#include "qvemouse.h"
#include "qvestdio.h"

#include "plat/clock.h"
#include "plat/dialog.h"
#include "plat/text.h"

#include <cstdio>
#include <cstdlib>

namespace {
double deadline_seconds = 0;

double clock_seconds() { return double(plat_clock_ms()) / 1000.0; }
} // namespace

void Set_Timeout(double seconds) { deadline_seconds = clock_seconds() + seconds; }

int Timeout_Reached() { return clock_seconds() >= deadline_seconds ? 1 : 0; }

void Hand_Stdio_To_Window_Library() {
    static QVE_STDIO_FCT_TABLE table = {
        18,
        std::fopen,
        std::fclose,
        std::fread,
        std::fwrite,
        std::ferror,
        std::fscanf,
        std::fprintf,
        std::fseek,
        std::ftell,
        std::fsetpos,
        std::fgetpos,
        std::fgets,
        std::fgetc,
        std::fputs,
        std::fputc,
        std::ungetc,
        std::sscanf,
        std::sprintf,
        nullptr,
    };
    QVESetStdioFctPtr(&table);
}

void Init_Window_Library_Link() {
    Hand_Stdio_To_Window_Library();
    Set_MouseWheel_Activity(1);
}

void Out_Of_Memory_Stop() {
    plat_message_box(nullptr, "Druckhof",
                     CP850("Die Aktion erfordert eine Speicherkapazität, die\n"
                           "vom Rechner zur Zeit nicht zur Verfügung gestellt\n"
                           "wird. Die Sitzung muß leider abgebrochen werden."),
                     PLAT_MB_OK, PLAT_MB_ICON_ERROR);
    std::exit(2);
}
