// gfxdemo: graphics mode and the small drawing services of programs —
// RPC pictures, texts and numbers in boxes of each style, node symbols,
// labels in all eight sectors, rubber bands, saved and restored screen
// rectangles and whole-screen copies.
//
//   gfxdemo
//       draws the picture, then prints one line per step:
//         left button down   a rubber rectangle (or circle, after "k") from
//                            the point: "Rechteck X0 Y0 X Y" / "Kreis X Y R"
//         k / e              the next rubber band is a circle / a rectangle
//         s                  saves a rectangle of the screen and draws over
//                            it: "Gesichert N" (N saves on the stack)
//         u                  gives the last saved rectangle back:
//                            "Wiederhergestellt N"
//         c                  copies the whole screen, then clears it:
//                            "Kopiert"
//         v                  puts the copy back: "Eingesetzt"
//         q                  ends (exit code 0)
//       The pictures EIMER.RPC, MULTI.RPC and KRAN.RPC come from the data
//       path (DATA).
#include "qvefont.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qverpc.h"
#include "qvescreen.h"

#include <cstdio>
#include <cstring>

namespace {

const char* const k_strings[15] = {
    nullptr,
    "0",                  // 1 kind: standard frame
    "QVE - Grafik-Demo",  // 2 title
    "800",                // 3 client width
    "600",                // 4 client height
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    "0x5",                // 13 close box on, the screen follows the window
    "GfxdemoWindowSize",  // 14 placement value
};

const PX_COLOR BACKGROUND = 0x20F0EEE6;
const PX_COLOR INK = 0x20000000;

// The rectangles the saves cover, one after the other, overlapping.
const int SAVE_RECTS[4][4] = {
    {40, 360, 300, 520}, {150, 420, 420, 560}, {250, 330, 520, 470}, {20, 20, 780, 580}};
const PX_COLOR SAVE_COLOURS[4] = {0x200000C0, 0x20C00000, 0x20008000, 0x20808080};

void set_colours() {
    BLACK_CI = INK;
    WHITE_CI = 0x20FFFFFF;
    LGREY_CI = 0x20C8C8C8;
    MGREY_CI = 0x20909090;
    DGREY_CI = 0x20505050;
    RED_CI = 0x200000FF;
    BLUE_CI = 0x20FF0000;
    YELLOW_CI = 0x2000FFFF;
}

void heading(int x, int y, const char* text) {
    pxFgc(INK);
    pxText(x, y, text, int(std::strlen(text)));
}

void picture() {
    pxBgc(BACKGROUND);
    pxCls();
    pxSFnt(0);

    heading(20, 20, "RPC-Bilder");
    Draw_RPC_File("EIMER.RPC", 20, 40);
    Draw_RPC_File("MULTI.RPC", 90, 40);
    Draw_RPC_File("KRAN.RPC", 160, 40);

    // Texts aligned to a point (the small cross) in each box style.
    heading(20, 130, "Texte und Zahlen in K\x84sten"); // CP850 ä
    const int centred = 0x40 | 0x02 | 0x80 | 0x10;
    const struct {
        int flags;
        const char* text;
    } texts[] = {
        {0x10000 | centred, "Achteck"},
        {centred, "Rechteck"},
        {0x20000000 | centred, "ohne Rand"},
        {0x10000000 | centred, "ohne Kasten"},
    };
    for (int i = 0; i < 4; ++i) {
        const int x = 70 + i * 120, y = 170;
        pxFgc(RED_CI);
        pxLine(x - 3, y, x + 3, y);
        pxLine(x, y - 3, x, y + 3);
        Draw_Aligned_Text(x, y, texts[i].text, YELLOW_CI, INK, texts[i].flags);
    }
    Draw_Aligned_Integer(70, 220, 4711, WHITE_CI, BLUE_CI, 0x10000 | 0x40 | 0x01 | 0x80 | 0x08);
    Draw_Aligned_Integer(190, 220, -42, WHITE_CI, BLUE_CI, 0x40 | 0x04 | 0x80 | 0x20);
    Draw_Aligned_Float(310, 220, 2.5, 0x30, 8, 0, 2, WHITE_CI, INK, 0x10000 | 0x40 | 0x01);
    Draw_Aligned_Float(450, 250, 1.25e-3, 0, 10, 3, 3, LGREY_CI, RED_CI, 0x40 | 0x01 | 0x80 | 0x20);

    // Node symbols along a line.
    heading(20, 280, "Knoten");
    pxFgc(DGREY_CI);
    pxLine(80, 310, 380, 310);
    for (int i = 0; i < 6; ++i) Draw_Node_Symbol(80 + i * 60, 310);

    // Labels in the eight sectors round a point.
    heading(560, 130, "Beschriftung nach Richtung");
    const int cx = 640, cy = 260;
    for (int k = 0; k < 8; ++k) {
        char label[8];
        std::snprintf(label, sizeof label, "%d", k * 45);
        Draw_Line_Box_Text(cx, cy, 40, 3, k * 45.0, label, INK, k % 2 ? LGREY_CI : YELLOW_CI,
                           k % 2);
    }
    Draw_Node_Symbol(cx, cy);
    pxFlsh();
}

} // namespace

int main() {
    QVESetClientStrings(k_strings, 15);
    if (Init_Grafik_Mode() != 0) {
        std::fprintf(stderr, "gfxdemo: Grafikmodus nicht erreichbar\n");
        return 1;
    }
    set_colours();
    picture();
    Set_Rubber_Band_Color(0x20FF00FF);
    std::printf("Bereit %d %d %d\n", NPIXEL_X, NPIXEL_Y, N_COLORS);
    std::fflush(stdout);

    bool circle = false;
    int saved = 0;
    QVE_MESSAGE rec;
    InitQVEMessage(&rec);
    for (;;) {
        unsigned r = GetQVEMessage(QVE_KEY_REMOVE | QVE_LEFT_DOWN, &rec);
        if (r & QVE_LOOP_ENDED) break;
        if (r & QVE_LEFT_DOWN) {
            const int x0 = rec.x, y0 = rec.y;
            if (circle) {
                int radius = 0;
                Rubber_Circle(x0, y0, &radius);
                std::printf("Kreis %d %d %d\n", x0, y0, radius);
            } else {
                int x = x0, y = y0;
                Rubber_Rectangle(x0, y0, &x, &y);
                std::printf("Rechteck %d %d %d %d\n", x0, y0, x, y);
            }
        } else if (r & QVE_KEY_FOUND) {
            const int key = rec.key;
            if (key == 'q' || key == 'Q') break;
            if (key == 'k') circle = true;
            else if (key == 'e') circle = false;
            else if (key == 's' && saved < 4) {
                const int* b = SAVE_RECTS[saved];
                if (Save_Screen_Rectangle(b[0], b[1], b[2], b[3]) == 0) {
                    pxFgc(SAVE_COLOURS[saved]);
                    pxRect(b[0], b[1], b[2], b[3]);
                    ++saved;
                    std::printf("Gesichert %d\n", saved);
                } else {
                    std::printf("Sichern misslungen\n");
                }
            } else if (key == 'u' && saved > 0) {
                const int* b = SAVE_RECTS[saved - 1];
                Restore_Screen_Rectangle(b[0], b[1], b[2], b[3]);
                --saved;
                std::printf("Wiederhergestellt %d\n", saved);
            } else if (key == 'c') {
                if (Copy_Screen(1) == 0) {
                    pxBgc(0x20FFFFFF);
                    pxCls();
                    std::printf("Kopiert\n");
                } else {
                    std::printf("Kopieren misslungen\n");
                }
            } else if (key == 'v') {
                std::printf(Paste_Screen(1) == 0 ? "Eingesetzt\n" : "Einsetzen misslungen\n");
            }
        }
        pxFlsh();
        std::fflush(stdout);
    }
    Exit_Grafik_Mode();
    return 0;
}
