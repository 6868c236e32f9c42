// busy_demo: the busy indicators and the busy scale as a program shows them
// while it works: three indicators and a scale run through the given number
// of steps (default 40, one per 25 ms), the first and third end as done,
// the second stays running; then a key ends the program.
//
//   busy_demo [STEPS]
#include "qvebusy.h"
#include "qvefont.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvekeys.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"

#include <cstdio>
#include <cstdlib>

namespace {

const char* const k_strings[15] = {
    nullptr, "0", "QVE - Arbeitsanzeige", "320", "200", nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, "0x1", "BusyDemoWindowSize",
};

} // namespace

int main(int argc, char** argv) {
    int steps = argc > 1 ? std::atoi(argv[1]) : 40;
    QVESetClientStrings(k_strings, 15);
    if (Init_Grafik_Mode() != 0) {
        std::fprintf(stderr, "busy_demo: Grafikmodus nicht erreichbar\n");
        return 1;
    }
    Init_RFont();
    Init_Prop_Sheets();
    pxFgc(GetQVEColor(-1));
    pxRect(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    pxFlsh();
    Set_Busy_Button_Colours(0, 0, 0, 0, 0, Nearest_Color_Index(0, 0, 0),
                            Nearest_Color_Index(255, 255, 0));
    Set_Busy_Button_TimeDelay(0.02);
    for (int i = 0; i < 3; ++i)
        Draw_Busy(i, 30 + 60 * i, 40);
    Init_Busy_Scale(30, 100, 290, 116);
    Init_Busy(0, steps);
    Init_Busy(1, 0);
    Init_Busy(2, 0);
    for (int n = 1; n <= steps; ++n) {
        Wait_Seconds(0.025);
        Show_Busy(0, n);
        Show_Busy(1, n);
        Show_Busy(2, n);
    }
    Draw_Busy_Scale(steps, steps);
    Exit_Busy(2);
    std::printf("Bereit\n");
    std::fflush(stdout);
    QVE_MESSAGE m;
    InitQVEMessage(&m);
    GetQVEMessage(QVE_KEY_REMOVE, &m);
    Exit_Busy(0);
    std::printf("Ende\n");
    return 0;
}
