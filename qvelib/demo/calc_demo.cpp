// calc_demo: runs the pocket calculator and prints what it leaves.
//
//   calc_demo [--extern VALUE] [--desk] [--again] [--click]
//
// --extern opens it as a number field's float menu does (the field's
// value VALUE, the four buttons of the last row); --desk creates the desk's
// shared block first, as the desktop does, so that the calculator program
// is raised or started; --again opens the calculator a second time when
// the first call returns; --click waits after the calls for a left click
// on the background and prints where it was, which shows that the mouse
// may go anywhere again. Prints "Bereit" when the calculator is about to
// open, then, after each call, its result, CALC_MEM, GET_FLOAT_EXTERN_MODE
// and FLOAT_EXTERN_VALUE.
#include "qvecalc.h"
#include "qvefont.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"

#include "plat/shm.h"
#include "plat/text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* const k_strings[15] = {
    nullptr, "0", "QVE - Taschenrechner", "640", "480", nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, "0x1", "CalcDemoWindowSize",
};

int usage() {
    std::fprintf(stderr, "Aufruf: calc_demo [--extern WERT] [--desk] [--again] [--click]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    bool desk = false, has_extern = false, again = false, click = false;
    double extern_value = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--desk") == 0) {
            desk = true;
        } else if (std::strcmp(argv[i], "--again") == 0) {
            again = true;
        } else if (std::strcmp(argv[i], "--click") == 0) {
            click = true;
        } else if (std::strcmp(argv[i], "--extern") == 0 && i + 1 < argc) {
            char* end = nullptr;
            extern_value = std::strtod(argv[++i], &end);
            if (!*argv[i] || *end) return usage();
            has_extern = true;
        } else {
            return usage();
        }
    }
    PLAT_SHM block;
    if (desk) {
        int r = plat_shm_create(Global_Data_Storage_Name(), GLOBAL_DATA_STORAGE_SIZE, &block);
        if (r != 0) {
            std::fprintf(stderr, "calc_demo: kein gemeinsamer Speicher (%s)\n", std::strerror(-r));
            return 1;
        }
    }
    QVESetClientStrings(k_strings, 15);
    if (Init_Grafik_Mode() != 0) {
        std::fprintf(stderr, "calc_demo: Grafikmodus nicht erreichbar\n");
        return 1;
    }
    Init_RFont();
    Init_Mouse_Move_Restriction(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    Init_Prop_Sheets();
    pxFgc(Nearest_Color_Index(40, 90, 120));
    pxRect(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    pxFlsh();
    if (has_extern) {
        GET_FLOAT_EXTERN_MODE = 1;
        FLOAT_EXTERN_VALUE = extern_value;
    }
    std::printf("Bereit\n");
    std::fflush(stdout);
    for (int n = again ? 2 : 1; n > 0; --n) {
        int r = Calculator();
        std::printf("Calculator = %d\nCALC_MEM = %.15g\nGET_FLOAT_EXTERN_MODE = %d\n"
                    "FLOAT_EXTERN_VALUE = %.15g\n",
                    r, CALC_MEM, GET_FLOAT_EXTERN_MODE, FLOAT_EXTERN_VALUE);
        std::fflush(stdout);
    }
    if (click) {
        QVE_MESSAGE m;
        InitQVEMessage(&m);
        do
            GetQVEMessage(QVE_LEFT_DOWN, &m);
        while (!M_LEFT);
        std::printf("Klick = %d %d\n", M_XPOS, M_YPOS);
        std::fflush(stdout);
    }
    Exit_Prop_Sheets();
    if (desk) plat_shm_close(&block);
    return 0;
}
