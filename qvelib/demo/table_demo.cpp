// table_demo: a table in a sheet, edited, scrolled with the keys and the
// wheel, its contents saved and loaded through the sheet library.
//
//   table_demo [--lines N] [--bearbeiten] [--max N] [--dump] [--halten]
//
// The sheet "Lastfälle" holds a table of N lines (200 unless given) with
// the columns "Nr." (numbers counting up by 1), "Bezeichnung" (text; its
// choice list offers "Eigengewicht", "Schnee", "Wind", "Verkehr") and
// "Wert" (numbers, two decimals), line numbers at its left, no limit of
// lines (or --max N) and line 1 locked: deleting it is refused, and the
// program says why. A click into a cell edits the table: the keys of the
// table editor (F9/F10 insert, F7 delete, Alt+L/Alt+U mark, Alt+Z/Alt+M/
// Alt+D copy, move and delete the marked lines, Alt+C fill a column, Alt+S
// sort, Escape leaves the table); with --bearbeiten editing starts at once
// in the first cell. Every state the table editor reports is printed
// ("Tabelle: ..."). The copy button saves the table under a name in the
// library TABDEMO (DRAM\TABDEMO) or loads a saved one.
//
// Outside the table PgUp and PgDn move it by a page, the wheel by three
// lines; every new first line is printed ("Zeile 21 oben"). "Ende" (or
// Escape) ends it, and every line is printed with its id and cells. With
// --halten the program prints "Ende" and keeps its window until the next
// key.
#include "qvefont.h"
#include "qveframe.h"
#include "qveenv.h"
#include "qvegraf.h"
#include "qvehelp.h"
#include "qvekeys.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qvetabel.h"

#include "plat/text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* const k_strings[15] = {
    nullptr,
    "0",                // 1 kind: standard frame
    "QVE - Tabellendemo", // 2 title
    "800",              // 3 client width
    "600",              // 4 client height
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "0x1", // 13 close box on
    "TableDemoWindowSize",
};

constexpr int k_visible = 20;
constexpr int k_page_up = 256 + 0x49, k_page_down = 256 + 0x51;

void say(const std::string& cp850) {
    plat_write_message(stdout, cp850);
    std::fflush(stdout);
}

int g_table = -1, g_nr = -1, g_name = -1, g_value = -1;

const char* const k_kinds[] = {"Eigengewicht", "Schnee", "Wind", "Nutzlast", "Temperatur"};
char k_choice_0[] = "Eigengewicht", k_choice_1[] = "Schnee", k_choice_2[] = "Wind",
     k_choice_3[] = "Verkehr";
char* k_choices[] = {k_choice_0, k_choice_1, k_choice_2, k_choice_3};

void locked() { say("Zeile 2 ist gesperrt: sie traegt das Eigengewicht.\n"); }

void polled(TABEL_POLL_INFO* p) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "Tabelle: erste %d letzte %d linke %d rechte %d Marke %d Art %d Zeilen %d "
                  "Ende %d Speicher %d oben %d\n",
                  p->at_first_line, p->at_last_line, p->at_first_column, p->at_last_column,
                  p->mark_start_set, p->kind, p->line_count, p->mark_end_set, p->cell_store_full,
                  p->scroll);
    say(line);
}

void scroll_to(int first) {
    int before = Inquire_Tabel_Scroll(g_table);
    int now = Set_Tabel_Scroll(g_table, first < 0 ? 0 : first);
    pxFlsh();
    if (now == before) return;
    char line[40];
    std::snprintf(line, sizeof line, "Zeile %d oben\n", now + 1);
    say(line);
}

int wheel(int turn) {
    scroll_to(Inquire_Tabel_Scroll(g_table) - 3 * turn);
    return 1;
}

void dump() {
    int n = Inquire_Tabel_Length(g_table);
    char line[160];
    std::snprintf(line, sizeof line, "%d Zeilen\n", n);
    say(line);
    for (int i = 0; i < n; ++i) {
        std::snprintf(line, sizeof line, "%d: Id %d Nr %.0f Bezeichnung \"%s\" Wert %.2f\n", i,
                      Get_Tabel_Line_Id(g_table, i), Get_Doub_Column_of_Tabel(g_nr, i),
                      Get_Text_Column_of_Tabel(g_name, i), Get_Doub_Column_of_Tabel(g_value, i));
        say(line);
    }
}

int dialog(int lines, bool edit_first, int max_lines) {
    const int x = 40, y = 30;
    Define_Prop_Sheet(x, y, x + 520, y + 430, 1, 1, CP850("Lastfälle"), 12, 1);
    g_table = Add_Tabel_to_PS(0, k_visible, max_lines);
    Add_Count_Column_to_Tabel(x + 70, y + 60, 4, g_table);
    g_nr = Add_Doub_Column_to_Tabel(x + 80, y + 60, 1, g_table, 5, "%5.0f", 1.0);
    Set_Doub_Columns_Default_Offset(g_nr, 1.0);
    g_name = Add_Text_Column_to_Tabel(x + 146, y + 60, 1, g_table, 24);
    g_value = Add_Doub_Column_to_Tabel(x + 364, y + 60, 1, g_table, 10, "%10.2f", 0.0);
    Connect_SelectMenue_to_TabelColumn(g_name, 4, k_choices);
    Add_Lock_Column_to_Tabel(g_table, locked);
    Add_Single_Button_to_PS(x + 20, y + 380, 1, 99, "Ende", nullptr);
    Set_Libname_of_PS("TABDEMO");
    Add_Copy_Button_to_PS(x + 100, y + 380, 1, 0, 1);
    for (int i = 0; i < lines; ++i) {
        char text[40];
        std::snprintf(text, sizeof text, "%s %d", k_kinds[i % 5], i / 5 + 1);
        Fill_Doub_Column_of_Tabel(g_nr, i + 1);
        Fill_Text_Column_of_Tabel(g_name, text);
        Fill_Doub_Column_of_Tabel(g_value, 1.25 * (i + 1));
        Fill_Lock_Column_of_Tabel(g_table, i == 1);
    }
    Set_Tabel_Polling_InfoFunc(polled);
    Set_KeyboardBreakEvent_to_PS(1);
    Set_MouseWheelServerFunc_to_PS(wheel);
    Activate_Prop_Sheet();
    Draw_Funny_Text_to_PS(x + 88, y + 54, "Nr.", 4096, 2);
    Draw_Funny_Text_to_PS(x + 154, y + 54, "Bezeichnung", 4096, 2);
    Draw_Funny_Text_to_PS(x + 372, y + 54, "Wert", 4096, 2);
    pxFlsh();
    say("Bereit\n");
    if (edit_first) Run_Editing_Tabel(g_table, 0, 0);
    for (;;) {
        int code = Edit_Prop_Sheet();
        if (code == 99) break;
        if (code != 1) continue;
        int key = getkey();
        int first = Inquire_Tabel_Scroll(g_table);
        if (key == 27) break;
        if (key == k_page_down) scroll_to(first + k_visible);
        else if (key == k_page_up) scroll_to(first - k_visible);
    }
    dump();
    Undefine_Prop_Sheet();
    pxFlsh();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    bool hold = false, edit_first = false;
    int lines = 200, max_lines = -1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--halten") == 0) {
            hold = true;
        } else if (std::strcmp(argv[i], "--dump") == 0) {
            // the dump is always printed; the option stays for old calls
        } else if (std::strcmp(argv[i], "--bearbeiten") == 0) {
            edit_first = true;
        } else if (std::strcmp(argv[i], "--max") == 0 && i + 1 < argc) {
            max_lines = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--lines") == 0 && i + 1 < argc) {
            char* end = nullptr;
            long n = std::strtol(argv[++i], &end, 10);
            if (*end || n < 0 || n > 10000000) {
                std::fprintf(stderr, "table_demo: Zeilenzahl %s ungueltig\n", argv[i]);
                return 2;
            }
            lines = int(n);
        } else {
            std::fprintf(stderr, "Aufruf: table_demo [--lines N] [--bearbeiten] [--max N] [--dump] "
                                 "[--halten]\n");
            return 2;
        }
    }
    QVESetClientStrings(k_strings, 15);
    if (Init_Grafik_Mode() != 0) {
        std::fprintf(stderr, "table_demo: Grafikmodus nicht erreichbar\n");
        return 1;
    }
    Init_RFont();
    Init_Mouse_Move_Restriction(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    BLACK_CI = Nearest_Color_Index(0, 0, 0);
    Set_MouseWheel_Activity(1);
    Init_Prop_Sheets();
    // The help buttons of the library sheets show the pages of the demo
    // help set.
    const char* data = QVEGetEnv("DATA");
    Init_Hilfsblick(data ? data : ".", "DEMO.HLP");
    Set_Prop_Sheet_Screen_Base(0, 0, NPIXEL_X - 10, NPIXEL_Y - 10);
    for (int yy = 0; yy < NPIXEL_Y; yy += 4) {
        pxFgc(0x20000000 | (70 + yy / 8) << 16 | (80 + yy / 10) << 8 | 60);
        pxRect(0, yy, NPIXEL_X - 1, yy + 3);
    }
    int code = dialog(lines, edit_first, max_lines);
    if (hold) {
        say("Ende\n");
        QVE_MESSAGE rec;
        InitQVEMessage(&rec);
        GetQVEMessage(QVE_KEY_REMOVE, &rec);
    }
    Exit_Prop_Sheets();
    Exit_Grafik_Mode();
    return code;
}
