// print_demo: a frame that hands a small print list to the print manager.
//
//   print_demo
//       keys (also from an event script):
//         p  prints the list (Quick_KVL_Print)
//         v  views it (Quick_KVL_View)
//         c  checks it (Quick_KVL_Check: without the frame's messages)
//         q  ends the demo
//       The list is written into TEMP as "DRUCKDEMO.KVL". While the print
//       manager runs the frame shows its notice and keeps repainting; each
//       result is printed and shown.
#include "qvefont.h"
#include "qveframe.h"
#include "qveenv.h"
#include "qvegraf.h"
#include "qvekvlprint.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"

#include "plat/path.h"
#include "plat/text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char* const k_strings[15] = {
    nullptr, "0", "QVE - Druck-Demo", "560", "360", nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, "0x5", "PrintDemoWindowSize",
};

const PX_COLOR BACKGROUND = 0x20E8E8F0;

// Prints the line and shows it as the frame's last result.
void say(const char* fmt, ...) {
    char buf[300];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    plat_message(stdout, "%s\n", buf);
    std::fflush(stdout);
    pxFgc(BACKGROUND);
    pxRect(10, 80, 550, 110);
    pxFgc(0x20000000);
    pxText(20, 96, buf, int(std::strlen(buf)));
    pxFlsh();
}

void picture() {
    pxBgc(BACKGROUND);
    pxCls();
    pxFgc(0x20000000);
    const char* hint = CP850("p: drucken  v: ansehen  c: prüfen  q: Ende");
    pxText(20, 30, hint, int(std::strlen(hint)));
    pxFlsh();
}

// The demo list in TEMP; its name, or empty when it cannot be written.
std::string write_list() {
    const char* temp = QVEGetEnv("TEMP");
    std::string name = std::string(temp ? temp : ".") + "/DRUCKDEMO.KVL";
    FILE* f = std::fopen(plat_native(name).c_str(), "wb");
    if (!f) return std::string();
    std::fputs(CP850(" Druck-Demo\n #SETMARGINS\n256 2.000 1.000\n Träger 1: Biegung erfüllt\n"), f);
    std::fclose(f);
    return name;
}

} // namespace

int main() {
    QVESetClientStrings(k_strings, 15);
    DispatchPXMessage();
    if (Init_Grafik_Mode() != 0) {
        std::fprintf(stderr, "print_demo: Grafikmodus nicht erreichbar\n");
        return 1;
    }
    Init_RFont();
    Init_Mouse_Move_Restriction(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    BLACK_CI = Nearest_Color_Index(0, 0, 0);
    Init_Prop_Sheets();
    Set_Prop_Sheet_Screen_Base(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    picture();
    say("Bereit");
    QVE_MESSAGE rec;
    InitQVEMessage(&rec);
    for (;;) {
        unsigned r = GetQVEMessage(QVE_KEY_REMOVE | QVE_EXTENDED_KEYS, &rec);
        if (r & QVE_LOOP_ENDED) break;
        if (!(r & QVE_KEY_FOUND)) continue;
        int key = rec.key;
        if (key == 'q' || key == 'Q') break;
        if (key != 'p' && key != 'v' && key != 'c') continue;
        std::string list = write_list();
        if (list.empty()) {
            say("Liste nicht geschrieben");
            continue;
        }
        int result = key == 'p'   ? Quick_KVL_Print("Druck-Demo", list.c_str())
                     : key == 'v' ? Quick_KVL_View("Druck-Demo", list.c_str())
                                  : Quick_KVL_Check("Druck-Demo", list.c_str());
        say("%s: Ergebnis %d", key == 'p' ? "Drucken" : key == 'v' ? "Ansehen" : CP850("Prüfen"), result);
    }
    return 0;
}
