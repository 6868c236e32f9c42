// The print manager's small sheets in a frame of their own, for the tests
// that answer them by event script:
//   druckhof_sheets druckmodus   the print-mode sheet for DRAM's standard
//                                printer; the list is written back on OK
//   druckhof_sheets angebot      the offer of the standard devices
//   druckhof_sheets busy-bild    the busy box after one check ("Seite: 3"),
//                                left open for the screenshot
//   druckhof_sheets busy-lauf    a run checking the box every 20 ms (at
//                                most 6 seconds) until it is stopped
//   druckhof_sheets busy-aus     the same with the box suppressed
//   druckhof_sheets textexport LISTE...
//                                the text export's sheet for the lists
//   druckhof_sheets programmname [ORDNER...]
//                                the program choice of the translation
//                                export: the current object's programs and
//                                those of the folders below EXEC
//   druckhof_sheets reiter GERAET N [--einstellungen]
//                                tab N (1..5) of the named device in the
//                                main sheet's tab area (735 x 620); after
//                                every edit the tab is drawn again, as the
//                                main sheet does. --einstellungen puts a
//                                dialog operation that only reports its
//                                call into the device's extension. At the end the device's
//                                fields and the area's items are printed;
//                                Escape ends it.
// Prints what came back and the device list's state on standard output.
#include "druckhof/busybox.h"
#include "druckhof/convert.h"
#include "druckhof/devices.h"
#include "druckhof/devtabs.h"
#include "druckhof/languages.h"
#include "druckhof/listsel.h"
#include "druckhof/printrun.h"
#include "druckhof/textexport.h"

#include "qvefont.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvekeys.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qveviewarea.h"
#include "satzutil/toolrt.h"

#include "plat/clock.h"
#include "plat/text.h"

#include <cstdio>
#include <cstring>

namespace {

const char* const k_strings[15] = {nullptr, "0", "QVE - Druckhof", "640", "480", nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr, "0x1", "DruckhofSheets"};

// The tab area of the main sheet of 735 x 620.
constexpr int SHEET_W = 735, SHEET_H = 620;

void print_message(const char* const* lines, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += std::string(i ? " | " : "") + lines[i];
    plat_message(stdout, "Meldung: %s\n", text.c_str());
    std::fflush(stdout);
}

int edit_settings(KVL_DEVICE_EXTENSION*) {
    std::printf("Einstellungen bearbeitet\n");
    std::fflush(stdout);
    return 1;
}

void print_device(const KVL_DEVICE* d) {
    const KVL_DEVICE_SETTINGS& s = d->settings;
    plat_message(stdout,
                 "Ger\x84t \"%s\": Art %d, Symbol %d, Standard %d, Papier %d, H\x94he %.0f, Breite %.0f, Kopf %d, "
                 "Logo %d (%d), Schrift %d/%d \"%s\" \"%s\", Datum %d/%d \"%s\", Seiten %d ab %.0f, "
                 "Bereich %.0f-%.0f, Layout %d/%d, Sprache %d\n",
                 Device_Name(d), d->kind, d->symbol, d->standard, d->paper_format, d->height, d->width,
                 s.header_kind, Get_Company_Logo_Index(s.logo) + 1, s.logo_on, s.font_kind, s.font_style,
                 s.text_font.name, s.table_font.name, s.date_on, s.date_mode, s.date_text, s.page_numbers_on,
                 s.first_page_number, s.range_from, s.range_to, s.layout_index_kind, s.layout_id, s.language_index);
}

// The area's items: kind, place and what they show.
void print_items(int area) {
    for (const VIEW_AREA_ITEM* it = Scrollable_View_Areas[area].first; it; it = it->next) {
        const char* kind = nullptr;
        std::string shown = it->text ? it->text : "";
        switch (it->type) {
        case VA_TEXT: kind = "Text"; break;
        case VA_CHECK: kind = "Haken"; break;
        case VA_CHOICE: kind = "Wahl"; break;
        case VA_TEXT_FIELD: kind = "Textfeld"; break;
        case VA_BITMAP_BUTTON: kind = "Knopf"; break;
        case VA_BITMAP: kind = "Bild"; break;
        case VA_USER: kind = "Gemalt"; shown.clear(); break;
        case VA_HOT_RECT: kind = "Feld"; break;
        case VA_NUMBER: {
            kind = "Zahl";
            char v[64];
            std::snprintf(v, sizeof v, it->text, it->number ? *it->number : 0.0);
            shown = v;
            break;
        }
        case VA_SELECTOR: {
            kind = "Auswahl";
            const int i = it->target ? *it->target : 0;
            shown = it->entries && i >= 0 && i < it->count ? it->entries[i].text : "";
            break;
        }
        default: break;
        }
        if (!kind) continue;
        const bool off = it->enable && !*it->enable;
        plat_message(stdout, "Element %s %d,%d%s \"%s\"", kind, it->x1, it->y1, off ? " inaktiv" : "", shown.c_str());
        if (it->type == VA_SELECTOR) plat_message(stdout, " von %d", it->count);
        std::printf("\n");
    }
}

// One tab in the main sheet's tab area, drawn again after each edit.
int run_tab(const char* name, int tab, bool settings) {
    KVL_DEVICE* d = KVL_DEVICES.first;
    while (d && std::strcmp(Device_Name(d), name) != 0) d = d->next;
    if (!d) {
        std::fprintf(stderr, "Ger\xC3\xA4t %s fehlt\n", name);
        return 2;
    }
    KVL_CURRENT_DEVICE = d;
    // The print manager's printer access, as its start-up installs it.
    Install_Printer_Port();
    if (settings && d->settings.extension) d->settings.extension->edit = edit_settings;
    Druckhof_Message_Sink = print_message;
    const int h = SHEET_H;
    Set_NoFrameFlag_to_Next_PropSheet();
    Define_Prop_Sheet(0, 0, SHEET_W - 1, h - 1, 0, 0, "", 100, 0);
    pxFgc(GetQVEColor(-1));
    pxRect(0, 0, SHEET_W - 1, h - 1);
    Set_KeyboardBreakEvent_to_PS(4);
    const int escape = Add_Escape_Area_to_PS(140, h - 312, 731, h - 4, 1, 3);
    Set_Escape_Area_to_MouseMoveEvent(escape, 1);
    const int area = Create_Scrollable_View_Area(140, h - 312, 731, h - 4, 0, 0);
    Set_View_Area_Key_Break(area, 1);
    Activate_Prop_Sheet();
    Draw_Device_Tab(area, tab);
    pxFlsh();
    std::printf("Bereit\n");
    std::fflush(stdout);
    for (;;) {
        const int code = Edit_Prop_Sheet();
        if (code < 0) break;
        if (code == 3 && Edit_Scrollable_View_Area(area)) Draw_Device_Tab(area, tab);
        pxFlsh();
        // Escape ends the run (the script's last line).
        const int key = hitkey();
        if (key >= 0) getkey();
        if (key == 27) break;
    }
    print_device(KVL_CURRENT_DEVICE);
    print_items(area);
    std::fflush(stdout);
    Delete_Scrollable_View_Area(area);
    Undefine_Prop_Sheet();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const char* modes[] = {"druckmodus", "angebot", "busy-bild", "busy-lauf", "busy-aus"};
    bool known = argc >= 2 && std::strcmp(argv[1], "programmname") == 0;
    known = known || (argc >= 3 && std::strcmp(argv[1], "textexport") == 0);
    const bool tab_mode = (argc == 4 || argc == 5) && std::strcmp(argv[1], "reiter") == 0;
    known = known || tab_mode;
    for (const char* m : modes) known = known || (argc == 2 && std::strcmp(argv[1], m) == 0);
    if (!known) {
        std::fprintf(stderr, "Aufruf: druckhof_sheets druckmodus|angebot|busy-bild|busy-lauf|busy-aus|"
                             "programmname [ORDNER...]|textexport LISTE...|reiter GER\xC3\x84T N [--einstellungen]\n");
        return 2;
    }
    Init_Tool_Runtime();
    const char* dram = std::getenv("DRAM");
    std::snprintf(KVL_DRAM_PATH, sizeof KVL_DRAM_PATH, "%s", dram ? dram : ".");
    // The logos first: the list names its devices' logos by their entries.
    if (tab_mode) Load_Company_Logos();
    int read = Read_Device_List();
    const char* strings[15];
    std::memcpy(strings, k_strings, sizeof strings);
    if (tab_mode) strings[3] = "735", strings[4] = "620";
    QVESetClientStrings(strings, 15);
    if (Init_Grafik_Mode() != 0) return 1;
    BLACK_CI = Nearest_Color_Index(0, 0, 0);
    WHITE_CI = Nearest_Color_Index(255, 255, 255);
    Init_RFont();
    Init_Mouse_Move_Restriction(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    Init_Prop_Sheets();
    Set_Prop_Sheet_Screen_Base(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    pxFgc(Nearest_RGB_Color(90, 110, 130));
    pxRect(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    pxFlsh();
    int result = 0;
    if (tab_mode) {
        result = run_tab(argv[2], std::atoi(argv[3]), argc == 5 && std::strcmp(argv[4], "--einstellungen") == 0);
        Exit_Prop_Sheets();
        Exit_Grafik_Mode();
        return result;
    }
    if (std::strncmp(argv[1], "busy-", 5) == 0) {
        const bool picture = std::strcmp(argv[1], "busy-bild") == 0;
        if (std::strcmp(argv[1], "busy-aus") == 0) Suppress_Busy_Box();
        Show_Busy_Box("sende Drucklisten zum Drucker", 1, 1);
        int checks = 0, go_on = 1;
        if (picture) {
            go_on = Check_Busy_Box("Seite: 3");
            checks = 1;
        } else {
            for (; checks < 300 && go_on; ++checks) {
                char text[32];
                std::snprintf(text, sizeof text, "Seite: %d", checks + 1);
                go_on = Check_Busy_Box(text);
                plat_sleep_ms(20);
            }
        }
        int x = 0, y = 0, shown = Busy_Box_Shown(&x, &y);
        std::printf("Pruefungen %d, weiter %d, offen %d, danach %d\n", checks, go_on, shown,
                    picture ? 1 : Check_Busy_Box(nullptr));
        if (!picture) Close_Busy_Box();
        std::fflush(stdout);
        Exit_Prop_Sheets();
        Exit_Grafik_Mode();
        return 0;
    }
    if (std::strcmp(argv[1], "textexport") == 0) {
        Take_Job_List_Names(argc - 2, argv + 2, 0, nullptr);
        result = Run_Text_Export();
        std::printf("Textexport %d\n", result);
    } else if (std::strcmp(argv[1], "programmname") == 0) {
        Read_Language_Table();
        for (int i = 2; i < argc; ++i)
            if (!Add_Program_By_Folder(argv[i])) std::printf("Ordner %s nicht aufgenommen\n", argv[i]);
        result = Choose_Export_Program(0);
        const PROGRAM_LANGUAGES* r = Get_Program_Record(result);
        plat_message(stdout, "Programme %d, Wahl %d%s%s\n", Get_Program_Record_Count(), result, r ? " " : "",
                     r ? r->program_string : "");
    } else if (std::strcmp(argv[1], "druckmodus") == 0) {
        KVL_CURRENT_DEVICE = KVL_STANDARD_PRINTER;
        result = Print_Mode_Dialog();
        int b = 0, t = 0, o = 0;
        Printer_Print_Mode(&b, &t, &o);
        std::printf("Ergebnis %d: blockweise %d, von oben %d, optimiert %d\n", result, b, t, o);
        if (result) Write_Device_List();
    } else {
        Offer_Standard_Devices();
        plat_message(stdout, "Liste %d, %d Ger\x84te, Merker %d\n", read, KVL_DEVICES.count, KVL_DEVICES.flags);
    }
    std::fflush(stdout);
    Exit_Prop_Sheets();
    Exit_Grafik_Mode();
    return 0;
}
