// kvlviewdump BASIS [--png MUSTER] [--pdf DATEI]
//
// Reads the viewer's pair BASIS.CTR / BASIS.DAT as the viewer does and lists
// the control lines on standard output (as they stand in the file, without
// the line ends). --png writes every page as a PNG of the whole sheet (the
// pattern's one number conversion takes the page number, e.g.
// seite-%03d.png); --pdf writes the pages into one PDF whose outline holds
// the bookmarks. Status 0, 1 when the files are unusable or an output
// cannot be written, 2 on a wrong call.
#include "viewfiles.h"

#include "plat/text.h"

#include <cstdio>
#include <string>

namespace {
int usage() {
    plat_write_message(stderr, CP850("Aufruf: kvlviewdump BASIS [--png MUSTER] [--pdf DATEI]\n"));
    return 2;
}
} // namespace

int main(int argc, char** argv) {
    std::string base, png, pdf;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--png" || a == "--pdf") {
            if (i + 1 >= argc || !argv[i + 1][0]) return usage();
            (a == "--png" ? png : pdf) = argv[++i];
        } else if (a.rfind("--", 0) == 0 || !base.empty() || a.empty()) {
            return usage();
        } else {
            base = a;
        }
    }
    if (base.empty()) return usage();
    if (!png.empty() && !View_Pattern_Ok(png)) {
        plat_write_message(stderr, CP850("kvlviewdump: Der Name der Seiten muss genau eine Zahl (%d) enthalten\n"));
        return 2;
    }
    VIEW_FILES files;
    std::string why;
    if (!Read_View_Files(base, &files, &why)) {
        plat_message(stderr, "kvlviewdump: %s\n", why.c_str());
        return 1;
    }
    std::string listing;
    for (const VIEW_LINE& l : files.lines) {
        char code[8];
        std::snprintf(code, sizeof code, "%2d:", l.code);
        listing += code + l.text + "\n";
    }
    plat_write_data(stdout, listing);
    std::fflush(stdout);
    // Every page is decoded, also without an output: a damaged page shows.
    VIEW_SHEET sheet;
    for (size_t k = 0; png.empty() && pdf.empty() && k < files.pages.size(); ++k)
        if (!Decode_View_Page(files, k, &sheet, &why)) {
            plat_message(stderr, "kvlviewdump: %s\n", why.c_str());
            return 1;
        }
    if ((!png.empty() && !Write_View_PNGs(files, png, &why)) || (!pdf.empty() && !Write_View_PDF(files, pdf, &why))) {
        plat_message(stderr, "kvlviewdump: %s\n", why.c_str());
        return 1;
    }
    return 0;
}
