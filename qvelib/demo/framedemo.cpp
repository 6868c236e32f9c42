// framedemo: a standard frame that shows a picture and reports its input.
//
//   framedemo [--title T] [--flags N] [--no-wheel]
//       opens the frame (client strings below, or framedemo.str beside the
//       program), draws the picture and prints one line per event:
//         "frame X Y W H id N"                 once: where the frame opened, its id
//         "key K"                              a key code (extended: the key word)
//         "msg 0xR x X y Y dbl D wheel W"      what GetQVEMessage reported
//       Waits with the flags N (default 0x124002: keys of both kinds, the
//       left button going down, the wheel); while the left button is down it
//       waits for it to come up. Closing the frame ends it with exit code 1.
//       F1 shows the help page "Framedemo" of the help set DEMO (with
//       ZEDAZUR and EXEC set: WINHELP/QVE_DEMO.qch below ZEDAZUR).
//   framedemo --close TITLE
//       closes a running frame whose title begins with TITLE (exit code 0,
//       or 3 when there is none).
#include "qveenv.h"
#include "qveframe.h"
#include "qvehelp.h"
#include "qvekeys.h"
#include "qvemouse.h"
#include "qvepx.h"

#include "plat/display.h"
#include "plat/events.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* const k_strings[15] = {
    nullptr,
    "0",                   // 1 kind: standard frame
    "QVE - Framedemo",     // 2 title
    "640",                 // 3 client width
    "400",                 // 4 client height
    nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr,      // 9, 10: back buffer of the largest monitor
    nullptr, nullptr,
    "0x5",                 // 13 close box on, the screen follows the window
    "FramedemoWindowSize", // 14 placement value
};

int on_close() { return 0x8001; }

void picture() {
    PX_INFO info;
    pxInfo(0, &info);
    int w = info.width, h = info.height;
    pxBgc(0x20FFFFFF);
    pxCls();
    // colour bands of the palette
    for (int i = 0; i < 64; ++i) {
        pxFgc(0x10000000 | (i * 4));
        pxRect(10 + i * 6, 10, 15 + i * 6, 40);
    }
    pxFgc(0x20000000); // black frame round the drawing area
    pxLine(0, 0, w - 1, 0);
    pxLine(w - 1, 0, w - 1, h - 1);
    pxLine(w - 1, h - 1, 0, h - 1);
    pxLine(0, h - 1, 0, 0);
    for (int s = 0; s < 6; ++s) {
        pxSLn(s);
        pxFgc(0x200000C0 + s * 0x100000);
        pxLine(20, 60 + s * 10, 300, 60 + s * 10);
    }
    pxSLn(0);
    pxFgc(0x20008000);
    pxCrcl(420, 150, 60);
    pxFgc(0x200000FF);
    pxTkLn(40, 200, 300, 320, 5);
    int xs[4] = {340, 500, 560, 380}, ys[4] = {260, 240, 340, 360};
    pxFgc(0x20FF8000);
    pxSFA(3);
    pxFill(4, xs, ys);
    pxSFA(0);
    pxFlsh();
}

} // namespace

int main(int argc, char** argv) {
    QVESetClientStrings(k_strings, 15);
    if (argc >= 3 && std::strcmp(argv[1], "--title") == 0) {
        QVESetClientString(2, argv[2]);
        argv += 2;
        argc -= 2;
    }
    if (argc >= 3 && std::strcmp(argv[1], "--close") == 0) {
        QVE_HWND w = FindQVEWindow(argv[2], int(std::strlen(argv[2])));
        if (!w) {
            std::fprintf(stderr, "framedemo: kein Fenster \"%s\"\n", argv[2]);
            return 3;
        }
        return CloseQVEWindow(w) == 0 ? 0 : 3;
    }
    unsigned flags = 0x124002;
    bool wheel = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--flags") == 0 && i + 1 < argc) flags = unsigned(std::strtoul(argv[++i], nullptr, 0));
        else if (std::strcmp(argv[i], "--no-wheel") == 0) wheel = false;
    }
    QVESetCloseFct(on_close);
    const char* data = QVEGetEnv("DATA");
    Init_Hilfsblick(data ? data : ".", "DEMO.HLP");
    picture();
    msSetMouseWheelActivity(wheel ? 1 : 0);
    msShCu();
    int x = 0, y = 0;
    plat_window_position(QVEFrameHandle(), &x, &y);
    PX_INFO info;
    pxInfo(0, &info);
    std::printf("frame %d %d %d %d id %llu\n", x, y, info.width, info.height,
                (unsigned long long)plat_window_frame_id(QVEFrameHandle()));
    std::fflush(stdout);
    QVE_MESSAGE rec;
    InitQVEMessage(&rec);
    for (;;) {
        unsigned f = flags;
        if (M_LEFT && (f & 0x2)) f = (f & ~0x2u) | 0x1u;
        unsigned r = GetQVEMessage(f, &rec);
        if (r & 0x80000000u) break;
        if (r & 0x80000) {
            std::printf("key %d\n", rec.key);
            if (rec.key == 315) { // F1
                std::fflush(stdout);
                Hilfsblick("Framedemo");
            }
        }
        if (r & 0x8000)
            std::printf("msg 0x%x x %d y %d dbl %d wheel %d\n", r & ~0xF0000u, rec.x, rec.y,
                        rec.double_click, rec.wheel);
        std::fflush(stdout);
    }
    return 0;
}
