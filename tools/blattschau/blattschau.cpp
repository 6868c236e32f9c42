// Blattschau BASIS and Blattprobe BASIS: the print-list viewer and checker
// as the print manager starts them, on the pair BASIS.CTR / BASIS.DAT. The
// pages go into BASIS.pdf (in the print manager's TEMP, beside the pair),
// the bookmarks into its outline, and the PDF is opened with the desktop's
// program for PDF files. The PDF stays when the program returns: the PDF
// program reads it after the print manager has removed the pair.
#include "viewfiles.h"

#include "plat/shellexec.h"
#include "plat/text.h"

#include <cstdio>
#include <string>

#ifndef VIEWER_NAME
#define VIEWER_NAME "Blattschau"
#endif

int main(int argc, char** argv) {
    if (argc != 2 || !argv[1][0]) {
        plat_write_message(stderr, CP850("Aufruf: " VIEWER_NAME " BASIS (die Dateien BASIS.CTR und BASIS.DAT)\n"));
        return 2;
    }
    const std::string base = argv[1];
    VIEW_FILES files;
    std::string why;
    if (!Read_View_Files(base, &files, &why)) {
        plat_message(stderr, VIEWER_NAME ": %s\n", why.c_str());
        return 1;
    }
    const std::string pdf = base + ".pdf";
    if (!Write_View_PDF(files, pdf, &why)) {
        plat_message(stderr, VIEWER_NAME ": %s\n", why.c_str());
        return 1;
    }
    switch (plat_shell_open_as(pdf.c_str(), {"application/pdf"})) {
    case PLAT_SHELL_OPENED: return 0;
    case PLAT_SHELL_NO_HANDLER:
        plat_message(stderr, CP850(VIEWER_NAME ": Für PDF-Dateien ist kein Programm eingerichtet; die Seiten liegen in %s\n"),
                     plat_utf8_to_cp850(pdf).c_str());
        return 3;
    default:
        plat_message(stderr, CP850(VIEWER_NAME ": Das PDF-Programm lässt sich für %s nicht starten\n"),
                     plat_utf8_to_cp850(pdf).c_str());
        return 3;
    }
}
