// The print manager's small sheets in a frame of their own, for the tests
// that answer them by event script:
//   druckhof_sheets druckmodus   the print-mode sheet for DRAM's standard
//                                printer; the list is written back on OK
//   druckhof_sheets angebot      the offer of the standard devices
// Prints what came back and the device list's state on standard output.
#include "druckhof/devices.h"

#include "qvefont.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "satzutil/toolrt.h"

#include "plat/text.h"

#include <cstdio>
#include <cstring>

namespace {

const char* const k_strings[15] = {nullptr, "0", "QVE - Druckhof", "640", "480", nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr, "0x1", "DruckhofSheets"};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 || (std::strcmp(argv[1], "druckmodus") != 0 && std::strcmp(argv[1], "angebot") != 0)) {
        std::fprintf(stderr, "Aufruf: druckhof_sheets druckmodus|angebot\n");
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
    if (std::strcmp(argv[1], "druckmodus") == 0) {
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
