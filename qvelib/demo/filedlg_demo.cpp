// filedlg_demo: a frame that lets the user choose a file.
//
//   filedlg_demo [FLAGS] [START]
//       FLAGS: the request flags (0x2000 save, 0x1000 read only, ...);
//       START: the start folder or name. Opens QVEGetFileNameEx ("Datei
//       wählen", every file or print lists), prints "Ergebnis R", the
//       chosen path and the offsets of its name and extension, and ends.
#include "qvefilesel.h"
#include "qvefont.h"
#include "qveframe.h"
#include "qvepx.h"

#include "plat/text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* const k_strings[15] = {
    nullptr, "0", "QVE - Dateiwahl-Demo", "480", "200", nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, "0x5", "FileDialogDemoWindowSize",
};

const char k_filter[] = "Drucklisten\0*.kvl;*.KVL\0Alle Dateien\0*.*\0";

void line(int y, const char* text) {
    pxFgc(0x20000000);
    pxText(20, y, text, int(std::strlen(text)));
}

} // namespace

int main(int argc, char** argv) {
    int32_t flags = argc > 1 ? int32_t(std::strtol(argv[1], nullptr, 0)) : 0;
    const char* start = argc > 2 ? argv[2] : nullptr;
    QVESetClientStrings(k_strings, 15);
    DispatchPXMessage();
    pxBgc(0x20F0E8E8);
    pxCls();
    line(30, CP850("Dateiwahl läuft ..."));
    pxFlsh();
    plat_message(stdout, "Bereit\n");
    std::fflush(stdout);

    QVE_GET_FILE_NAME_EX q;
    InitQVEGetFileNameEx(&q, flags, CP850("Datei wählen"), start, k_filter, "kvl", nullptr, 0, 300);
    int r = QVEGetFileNameEx(&q);
    char text[400];
    std::snprintf(text, sizeof text, "Ergebnis %d", r);
    line(60, text);
    plat_message(stdout, "%s\n", text);
    if (r == 0) {
        std::snprintf(text, sizeof text, "Pfad %s", q.file);
        line(80, text);
        plat_message(stdout, "%s\n", text);
        std::snprintf(text, sizeof text, "Name %d Endung %d", q.file_offset, q.extension_offset);
        line(100, text);
        plat_message(stdout, "%s\n", text);
    }
    pxFlsh();
    return r;
}
