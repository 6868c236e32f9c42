// xyplot_view: the first x/y plot of a print list in a property sheet.
//
//   xyplot_view LISTE.KVL [-r ZEILEN] [-n GEZEIGT] [-o OPTIONEN] [-p]
//
// Reads the first #SHOWXYPLOT block of the list and shows it in a sheet over
// the whole window: -r is the row divisor (area word 12, default 3), -n the
// rows shown at once (word 13, default 0), -o the window options (decimal or
// 0x...). The sliders scroll the plot; "Ende" ends the program. Every code
// the sheet returns is printed ("Code 99"), after the line "Bereit".
// With -p the block is written back to standard output instead.
#include "xyplot.h"
#include "xyplotwin.h"

#include "qvefont.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qvestdio.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* const k_strings[15] = {
    nullptr, "0",     "QVE - XY-Diagramm",
    "800",   "600",   nullptr,
    nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr,
    nullptr, "0x1",   "XYPlotViewWindowSize",
};

int usage() {
    std::fprintf(stderr,
                 "Aufruf: xyplot_view LISTE.KVL [-r ZEILEN] [-n GEZEIGT] [-o OPTIONEN] [-p]\n");
    return 2;
}

// The stream after the first "#SHOWXYPLOT" line: the block's header follows.
bool find_block(FILE* f) {
    char line[400];
    while (std::fgets(line, sizeof line, f)) {
        const size_t n = std::strlen(line);
        if (n > 0 && line[n - 1] != '\n') {
            // The rest of a long line is no keyword.
            int c;
            while ((c = std::fgetc(f)) != EOF && c != '\n') {
            }
        }
        if (std::strncmp(line, "#SHOWXYPLOT", 11) == 0 && std::strchr(" \r\n", line[11]))
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const char* file = nullptr;
    int rows = 3, shown = 0, options = 0;
    bool print = false;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        auto number = [&](int* out) {
            if (i + 1 >= argc) return false;
            char* end = nullptr;
            const long v = std::strtol(argv[++i], &end, 0);
            if (!end || *end) return false;
            *out = int(v);
            return true;
        };
        if (std::strcmp(a, "-r") == 0) {
            if (!number(&rows)) return usage();
        } else if (std::strcmp(a, "-n") == 0) {
            if (!number(&shown)) return usage();
        } else if (std::strcmp(a, "-o") == 0) {
            if (!number(&options)) return usage();
        } else if (std::strcmp(a, "-p") == 0) {
            print = true;
        } else if (a[0] == '-' || file) {
            return usage();
        } else {
            file = a;
        }
    }
    if (!file) return usage();

    QVE_STDIO_FCT_TABLE io{};
    io.count = QVE_STDIO_FCT_COUNT;
    io.fscanf = std::fscanf;
    io.fprintf = std::fprintf;
    io.fgets = std::fgets;
    io.fgetc = std::fgetc;
    io.ungetc = std::ungetc;
    io.ferror = std::ferror;
    QVESetStdioFctPtr(&io);

    FILE* f = std::fopen(file, "rb");
    if (!f) {
        std::fprintf(stderr, "xyplot_view: %s nicht lesbar\n", file);
        return 1;
    }
    XYPLOT* plot = find_block(f) ? readXYPlotFromFILE(f) : nullptr;
    std::fclose(f);
    if (!plot) {
        std::fprintf(stderr, "xyplot_view: kein lesbares XY-Diagramm in %s\n", file);
        return 1;
    }
    if (print) {
        const int ok = printXYPlot(stdout, plot);
        deleteXYPlot(plot);
        return ok ? 0 : 1;
    }

    QVESetClientStrings(k_strings, 15);
    if (Init_Grafik_Mode() != 0) {
        std::fprintf(stderr, "xyplot_view: Grafikmodus nicht erreichbar\n");
        deleteXYPlot(plot);
        return 1;
    }
    Init_RFont();
    Init_Mouse_Move_Restriction(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    BLACK_CI = Nearest_Color_Index(0, 0, 0);
    Init_Prop_Sheets();
    Set_Prop_Sheet_Screen_Base(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);

    Define_Prop_Sheet(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1, 0, 0, nullptr, 20, 0);
    int32_t area[14] = {options, 10, 10, NPIXEL_X - 11, NPIXEL_Y - 51, 0, 0, 0, 0,
                        100,     1,  1,  rows,          shown};
    Add_Single_Button_to_PS(20, NPIXEL_Y - 40, 1, 99, "Ende", nullptr);
    activateXYPlot(plot, area);
    Activate_Prop_Sheet();
    pxFlsh();
    std::printf("Bereit\n");
    std::fflush(stdout);
    int code = 0;
    do {
        code = Edit_Prop_Sheet();
        std::printf("Code %d\n", code);
        std::fflush(stdout);
        pxFlsh();
    } while (code != 99);
    deactivateXYPlot(plot);
    Undefine_Prop_Sheet();
    deleteXYPlot(plot);
    pxFlsh();
    Exit_Prop_Sheets();
    Exit_Grafik_Mode();
    return 0;
}
