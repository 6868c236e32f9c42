// kvltable_view: the first table of a print list in the table dialog.
//
//   kvltable_view LISTE.KVL [-o OPTIONEN] [-k HILFESCHLUESSEL]
//
// Reads the first "#SHOWTABLE" block of the list and shows it in the table
// dialog over the whole window, with the options given (a number, also
// 0x... or 0...) and the help key. Prints "Bereit" when the first pass has
// built its sheet, "Durchgang N" for every pass, the selection at the end
// of every pass, and at the end the block's words 0, 11 and 12.
#include "kvlsearch.h"
#include "kvltable.h"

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
    nullptr, "0", "QVE - Tabellenansicht", "1024", "768", nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, "0x1", "KvlTableViewWindowSize",
};

int g_pass = 0;

void on_start(KVL_TABLE*, void*) {
    const SEARCH_BUTTONS* bar = KVLTableSheetSearchButtons();
    std::printf("%sDurchgang %d, Suchleiste bei %d %d\n", g_pass == 0 ? "Bereit\n" : "", g_pass + 1,
                bar->x, bar->y);
    std::fflush(stdout);
    ++g_pass;
}

void on_end(KVL_TABLE* table, void*) {
    KVL_SELECTION s{};
    getKVLTableSelection(table, &s);
    std::printf("Auswahl %d %d %d, oberste Zeile %d, erste Spalte %d\n", s.row, s.first, s.last,
                table->win.top_drawn, table->win.column_drawn);
    std::fflush(stdout);
}

// Moves the stream to the line behind the first "#SHOWTABLE"; false when
// there is none.
bool find_table(FILE* f) {
    char line[300];
    while (std::fgets(line, sizeof line, f)) {
        size_t n = std::strlen(line);
        bool whole = n > 0 && line[n - 1] == '\n';
        if (std::strncmp(line, "#SHOWTABLE", 10) == 0 &&
            (line[10] == '\0' || line[10] == '\n' || line[10] == '\r' || line[10] == ' '))
            return whole || std::fscanf(f, "%*[^\n]%*c") >= 0;
        while (!whole && std::fgets(line, sizeof line, f)) {
            n = std::strlen(line);
            whole = n > 0 && line[n - 1] == '\n';
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    const char* file = nullptr;
    const char* help_key = nullptr;
    long options = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
            char* end = nullptr;
            options = std::strtol(argv[++i], &end, 0);
            if (*end) {
                std::fprintf(stderr, "kvltable_view: Optionen %s ungueltig\n", argv[i]);
                return 2;
            }
        } else if (std::strcmp(argv[i], "-k") == 0 && i + 1 < argc) {
            help_key = argv[++i];
        } else if (!file && argv[i][0] != '-') {
            file = argv[i];
        } else {
            file = nullptr;
            break;
        }
    }
    if (!file) {
        std::fprintf(stderr, "Aufruf: kvltable_view LISTE.KVL [-o OPTIONEN] [-k HILFESCHLUESSEL]\n");
        return 2;
    }
    QVE_STDIO_FCT_TABLE io{};
    io.count = QVE_STDIO_FCT_COUNT;
    io.fscanf = std::fscanf;
    io.fprintf = std::fprintf;
    io.fseek = std::fseek;
    io.ftell = std::ftell;
    io.fgets = std::fgets;
    io.fgetc = std::fgetc;
    io.ungetc = std::ungetc;
    io.sscanf = std::sscanf;
    io.sprintf = std::sprintf;
    QVESetStdioFctPtr(&io);

    FILE* f = std::fopen(file, "rb");
    if (!f) {
        std::fprintf(stderr, "kvltable_view: %s nicht lesbar\n", file);
        return 1;
    }
    KVL_TABLE* table = find_table(f) ? readKVLTableFromFILE(f) : nullptr;
    std::fclose(f);
    if (!table) {
        std::fprintf(stderr, "kvltable_view: keine lesbare Tabelle in %s\n", file);
        return 1;
    }

    QVESetClientStrings(k_strings, 15);
    if (Init_Grafik_Mode() != 0) {
        std::fprintf(stderr, "kvltable_view: Grafikmodus nicht erreichbar\n");
        deleteKVLTable(table);
        return 1;
    }
    Init_RFont();
    Init_Mouse_Move_Restriction(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    BLACK_CI = Nearest_Color_Index(0, 0, 0);
    EDIT_BG_CI = Nearest_RGB_Color(255, 255, 255);
    Set_MouseWheel_Activity(1);
    Init_Prop_Sheets();
    Set_Prop_Sheet_Screen_Base(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    pxFgc(Nearest_RGB_Color(70, 80, 95));
    pxRect(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    pxFlsh();

    KVL_TABLE_AREA block{};
    block.options = int32_t(options);
    block.x1 = 0;
    block.y1 = 0;
    block.x2 = NPIXEL_X - 1;
    block.y2 = NPIXEL_Y - 1;
    block.centre_x = NPIXEL_X / 2;
    block.centre_y = NPIXEL_Y / 2;
    block.top_row = 1;
    block.first_column = 1;
    KVL_TABLE_SHEET_HOOKS hooks = {on_start, nullptr, nullptr, nullptr, on_end, nullptr};
    KVLTablePropSheetEx("Tabelle", help_key, table, &block, &hooks);
    std::printf("Wort 0: 0x%X, Wort 11: %d, Wort 12: %d\n", unsigned(block.options), block.top_row,
                block.first_column);
    std::fflush(stdout);
    deleteKVLTable(table);
    Exit_Prop_Sheets();
    Exit_Grafik_Mode();
    return 0;
}
