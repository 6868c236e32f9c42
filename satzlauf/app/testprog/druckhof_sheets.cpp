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
// Prints what came back and the device list's state on standard output.
#include "druckhof/busybox.h"
#include "druckhof/devices.h"
#include "druckhof/languages.h"
#include "druckhof/listsel.h"
#include "druckhof/textexport.h"

#include "qvefont.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "satzutil/toolrt.h"

#include "plat/clock.h"
#include "plat/text.h"

#include <cstdio>
#include <cstring>

namespace {

const char* const k_strings[15] = {nullptr, "0", "QVE - Druckhof", "640", "480", nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr, "0x1", "DruckhofSheets"};

} // namespace

int main(int argc, char** argv) {
    const char* modes[] = {"druckmodus", "angebot", "busy-bild", "busy-lauf", "busy-aus"};
    bool known = argc >= 2 && std::strcmp(argv[1], "programmname") == 0;
    known = known || (argc >= 3 && std::strcmp(argv[1], "textexport") == 0);
    for (const char* m : modes) known = known || (argc == 2 && std::strcmp(argv[1], m) == 0);
    if (!known) {
        std::fprintf(stderr, "Aufruf: druckhof_sheets druckmodus|angebot|busy-bild|busy-lauf|busy-aus|"
                             "programmname [ORDNER...]|textexport LISTE...\n");
        return 2;
    }
    Init_Tool_Runtime();
    const char* dram = std::getenv("DRAM");
    std::snprintf(KVL_DRAM_PATH, sizeof KVL_DRAM_PATH, "%s", dram ? dram : ".");
    int read = Read_Device_List();
    QVESetClientStrings(k_strings, 15);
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
