// axis_gallery: scale bands of Draw_Axis and the rulers with their marks.
//
//   TROVDISPLAY=headless TROVSCREENSHOT=axes.png axis_gallery
//
// Six panels of Draw_Axis over a table of ranges and flags (each side,
// arrowheads, absolute labels, dotted grids, band width 1, a step that
// falls back to 1), then rulers of type 0xFFFF below them; the mouse is
// moved along a script of positions (into a band last but one), and the
// marks follow it with Lineal_Cursor.
#include "qveaxis.h"
#include "qvefont.h"
#include "qvegraf.h"
#include "qvemouse.h"
#include "qvepx.h"

#include <cstdio>
#include <cstring>

namespace {

PX_COLOR rgb(int r, int g, int b) {
    return 0x20000000 | b << 16 | g << 8 | r;
}

// Mappings of the panels: world ranges onto the panel's pixels.
struct Range {
    float a, b; // world values at the panel's first and last pixel
    int p0, p1;
};
Range g_x, g_y;
int to_x(float v) {
    return int(g_x.p0 + (v - g_x.a) * float(g_x.p1 - g_x.p0) / (g_x.b - g_x.a));
}
float from_x(int s) {
    return g_x.a + float(s - g_x.p0) * (g_x.b - g_x.a) / float(g_x.p1 - g_x.p0);
}
int to_y(float v) {
    return int(g_y.p0 + (v - g_y.a) * float(g_y.p1 - g_y.p0) / (g_y.b - g_y.a));
}
float from_y(int s) {
    return g_y.a + float(s - g_y.p0) * (g_y.b - g_y.a) / float(g_y.p1 - g_y.p0);
}

struct Panel {
    const char* title;
    int flags, width;
    float xa, xb, ya, yb; // x from left to right, y from bottom to top
};

const Panel k_panels[6] = {
    {"unten + links, Pfeile", 0x2 | 0x4 | 0x10 | 0x80, 17, 0, 100, 0, 50},
    {"oben + rechts, Betraege", 0x1 | 0x8 | 0x100 | 0x40 | 0x20, 17, -50, 50, -20, 20},
    {"alle Seiten, Raster", 0xF | 0x200 | 0x400, 17, 0, 1, -1, 1},
    {"Bandbreite 1", 0x2 | 0x4, 1, 0, 400, 0, 100},
    {"Schritt faellt auf 1", 0x2 | 0x4, 17, 0, 0.04f, 0, 0.02f},
    {"grosse Werte", 0x2 | 0x8 | 0x200, 17, 1.0e6f, 1.2e6f, 2500, 2600},
};

} // namespace

int main(int argc, char**) {
    if (argc > 1) {
        std::fprintf(stderr, "Aufruf: axis_gallery\n");
        return 2;
    }
    if (Init_Grafik_Mode() != 0) {
        std::fprintf(stderr, "axis_gallery: Grafikmodus nicht erreichbar\n");
        return 1;
    }
    Init_RFont();
    pxBuff(-1);
    pxBgc(rgb(250, 250, 246));
    pxCls();
    PX_INFO info;
    pxInfo(0, &info);
    const PX_COLOR band = rgb(215, 228, 240), line = rgb(20, 30, 60), text = rgb(120, 30, 30);

    for (int i = 0; i < 6; ++i) {
        const Panel& p = k_panels[i];
        const int x0 = 40 + (i % 3) * 330, y0 = 30 + (i / 3) * 190;
        const int x1 = x0 + 270, y1 = y0 + 130;
        pxFgc(text);
        Set_RFont(1);
        pxText(x0, y0 - 10, p.title, int(std::strlen(p.title)));
        g_x = Range{p.xa, p.xb, x0, x1};
        g_y = Range{p.ya, p.yb, y1, y0};
        Draw_Axis(p.flags, p.width, 0, 0, 0, 0, x0, y0, x1, y1, to_x, to_y, from_x, from_y, band,
                  line);
    }

    // Rulers of the load-time type around the lower part of the screen.
    Set_Lineal_Color(band, line, rgb(255, 0, 0));
    Set_Lineal_Viewport(17, 40, 420, info.width > 1000 ? 980 : info.width - 40, 740);
    Draw_Lineal();
    int ix0, iy0, ix1, iy1;
    Get_Lineal_Viewport(&ix0, &iy0, &ix1, &iy1);
    pxFgc(text);
    const char* inner = "Innenbereich der Lineale";
    pxText(ix0 + 20, iy0 + 30, inner, int(std::strlen(inner)));
    const int moves[][2] = {{300, 500}, {300, 500}, {520, 600}, {45, 600}, {700, 650}};
    for (const auto& m : moves) {
        M_XPOS = m[0], M_YPOS = m[1];
        const int changed = Lineal_Cursor(1);
        std::printf("Maus %d %d: %s\n", m[0], m[1], changed ? "Marken bewegt" : "unveraendert");
    }
    pxFlsh();
    Exit_Grafik_Mode();
    return 0;
}
