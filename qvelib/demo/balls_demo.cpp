// balls_demo: the screen-care ball animation over a program's screen. The
// demo draws its screen, prints "Bereit" and waits for a key; the balls
// then run until a key, a mouse move or a left or right button press.
// It prints what Play_Balls returned and what the key buffer holds after
// it, and ends with the next key.
//
//   balls_demo
//
// The pictures come from DATA ("#BALL.COL", "#BALL1.MSK", "#BALL2.MSK").
#include "qveballs.h"
#include "qvefont.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvekeys.h"
#include "qvemouse.h"
#include "qvepx.h"

#include "plat/text.h"

#include <cstdio>
#include <cstring>

namespace {

const char* const k_strings[15] = {
    nullptr, "0", "QVE - Bildschirmpflege", "640", "480", nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, "0x1", "BallsDemoWindowSize",
};

void wait_key() {
    QVE_MESSAGE m;
    InitQVEMessage(&m);
    GetQVEMessage(QVE_KEY_REMOVE, &m);
}

} // namespace

int main() {
    QVESetClientStrings(k_strings, 15);
    if (Init_Grafik_Mode() != 0) {
        std::fprintf(stderr, "balls_demo: Grafikmodus nicht erreichbar\n");
        return 1;
    }
    Init_RFont();
    pxFgc(Nearest_Color_Index(40, 90, 120));
    pxRect(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    pxFgc(Nearest_Color_Index(255, 255, 255));
    const char* note = CP850("Eine Taste startet die Bälle.");
    pxText(20, 40, note, int(std::strlen(note)));
    pxFlsh();
    std::printf("Bereit\n");
    std::fflush(stdout);
    wait_key();
    int r = Play_Balls();
    std::printf("Play_Balls = %d\nhitkey = %d\n", r, hitkey());
    std::fflush(stdout);
    wait_key();
    std::printf("Ende\n");
    return 0;
}
