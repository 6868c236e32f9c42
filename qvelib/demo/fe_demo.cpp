// fe_demo: a finite-element picture with everything the triangle, contour,
// transformation and stroke-text layers offer.
//
//   TROVDISPLAY=headless TROVSCREENSHOT=fe.png fe_demo
//
// Four panels, one per band interpolation mode 0..3, each a 40 x 40-node
// mesh with a smooth value field: colour bands, contour lines, two iso-line
// grids, mesh edges and corner dots, all drawn in a user frame that is
// turned by a quarter and mirrored. Labels in stroke text at several
// baseline angles and slants, and in raster text placed through the
// transformation.
#include "qvefont.h"
#include "qvepx.h"
#include "qverot.h"
#include "qvestroke.h"
#include "qvetri.h"

#include "plat/text.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kNodes = 40;
constexpr int kStep = 7; // user units between nodes
constexpr int kSize = (kNodes - 1) * kStep;

PX_COLOR rgb(int r, int g, int b) { return 0x20000000 | b << 16 | g << 8 | r; }

float field(int i, int j) {
    const double x = i / double(kNodes - 1), y = j / double(kNodes - 1);
    return float(std::sin(3.1 * x) * std::cos(2.3 * y - 0.4) + 0.6 * std::exp(-8 * ((x - 0.7) * (x - 0.7) + (y - 0.3) * (y - 0.3))) - 0.3 * y);
}

void set_scales(unsigned scale, int mode) {
    // Mode m mixes m steps between two neighbouring colours: the scale has
    // (m + 1) * 10 + 1 steps, so it needs (m + 1) * 10 levels over the same
    // range to reach its last colour.
    const int n = (mode + 1) * 10;
    float levels[40];
    int colors[11];
    for (int i = 0; i < n; ++i) levels[i] = -0.9f + 1.8f * float(i) / float(n - 1);
    for (int i = 0; i < 11; ++i) {
        const double t = i / 10.0;
        colors[i] = rgb(int(30 + 220 * t), int(60 + 150 * std::sin(M_PI * t)), int(230 - 200 * t));
    }
    pxSCnt4(scale, n, levels, 11, colors, mode);
    float lines[5] = {-0.6f, -0.2f, 0.2f, 0.6f, 1.0f};
    int line_colors[5];
    for (int& c : line_colors) c = rgb(20, 20, 20);
    pxSCnL4(scale, 5, lines, 5, line_colors, 0);
}

// One panel: the mesh in a frame turned by a quarter and mirrored, with its
// user origin at the panel's bottom-right screen corner.
void panel(int left, int top, int mode) {
    PX_ROTATION r = {0, 0, left + kSize, top + kSize, 1.0f, 0x1100};
    pxSetRotation(&r);
    set_scales(unsigned(mode), mode);
    int sx[kNodes][kNodes], sy[kNodes][kNodes];
    float v[kNodes][kNodes];
    for (int i = 0; i < kNodes; ++i)
        for (int j = 0; j < kNodes; ++j) {
            pxRotate(i * kStep, j * kStep, &sx[i][j], &sy[i][j]);
            v[i][j] = field(i, j);
        }
    for (int i = 0; i + 1 < kNodes; ++i)
        for (int j = 0; j + 1 < kNodes; ++j) {
            const int tri[2][3][2] = {{{i, j}, {i + 1, j}, {i + 1, j + 1}},
                                      {{i, j}, {i + 1, j + 1}, {i, j + 1}}};
            for (const auto& t : tri) {
                PX_TRI_OPTIONS4 o{};
                o.flags = PX_TRI_BANDS;
                o.band_scale = mode;
                o.fill_color = -1;
                for (int k = 0; k < 3; ++k) {
                    const float val = v[t[k][0]][t[k][1]];
                    o.band_val[k] = val;
                    o.grid1_val[k] = val;
                    o.grid2_val[k] = float(t[k][0] + t[k][1]);
                }
                if (mode == 1 || mode == 3) {
                    o.flags |= PX_TRI_GRID1;
                    o.grid_color[0] = rgb(255, 255, 255);
                    o.grid1_step = 0.25f;
                }
                if (mode >= 2) {
                    o.flags |= PX_TRI_GRID2;
                    o.grid_color[1] = rgb(90, 40, 20);
                    o.grid2_step = 6;
                }
                // Edges of every fifth mesh line, dots on every tenth node.
                for (int e = 0; e < 3; ++e) {
                    const int a = e, b = (e + 1) % 3;
                    const bool along_i = t[a][1] == t[b][1] && t[a][1] % 5 == 0;
                    const bool along_j = t[a][0] == t[b][0] && t[a][0] % 5 == 0;
                    if (along_i || along_j) {
                        o.flags |= PX_TRI_EDGE1 << e;
                        o.edge_index[e] = e;
                        o.edge_color[e] = rgb(40, 40, 60);
                    }
                    if (t[a][0] % 10 == 0 && t[a][1] % 10 == 0) {
                        o.flags |= PX_TRI_DOT1 << e;
                        o.dot_corner[e] = e;
                        o.dot_color[e] = rgb(255, 255, 0);
                    }
                }
                const int* p0 = t[0];
                const int* p1 = t[1];
                const int* p2 = t[2];
                pxTriEx4(sx[p0[0]][p0[1]], sy[p0[0]][p0[1]], sx[p1[0]][p1[1]], sy[p1[0]][p1[1]],
                         sx[p2[0]][p2[1]], sy[p2[0]][p2[1]], &o);
                pxCnL3(sx[p0[0]][p0[1]], sy[p0[0]][p0[1]], v[p0[0]][p0[1]], sx[p1[0]][p1[1]],
                       sy[p1[0]][p1[1]], v[p1[0]][p1[1]], sx[p2[0]][p2[1]], sy[p2[0]][p2[1]],
                       v[p2[0]][p2[1]], unsigned(mode));
            }
        }
    // Raster labels placed in the user frame: along the user x axis, which
    // runs up the screen, and a centred box over the mesh's first row.
    pxFgc(rgb(255, 255, 255));
    pxSFnt(1);
    pxRotBTxt(0, -22, kSize, -6, "x (Knoten 0..39)", 16, 0x40 | 2 | 0x80 | 0x10, 1);
    pxRotText(0, kSize + 18, "y", 1, 0);
    pxSetRotation(&PX_UNIT_ROTATION);
    // The panel title in slanted stroke text.
    char title[32];
    std::snprintf(title, sizeof title, "Modus %d", mode);
    pxSGFn(0);
    pxChH(24);
    pxOrnt(0, mode * 0.15f);
    pxFgc(rgb(240, 240, 240));
    pxGTxt(left, top - 12, title, int(std::strlen(title)));
}

} // namespace

int main(int argc, char**) {
    if (argc != 1) {
        std::fprintf(stderr, "Aufruf: fe_demo\n");
        return 2;
    }
    PX_INFO info;
    if (pxInfo(0, &info) != 0 || info.mode == 0) {
        std::fprintf(stderr, "fe_demo: keine Grafik\n");
        return 1;
    }
    pxBuff(-1);
    pxBgc(rgb(24, 26, 34));
    pxCls();
    const int left0 = 70, top0 = 70, dx = kSize + 150, dy = kSize + 90;
    for (int mode = 0; mode < 4; ++mode) panel(left0 + (mode % 2) * dx, top0 + (mode / 2) * dy, mode);
    // Stroke labels at other baseline angles: up the left edge, and a
    // falling note across the right side.
    pxSGFn(0);
    pxChH(20);
    pxOrnt(float(M_PI / 2), 0);
    pxFgc(rgb(180, 220, 255));
    const char* unit = CP850("Spannung [kN/m²]");
    pxGTxt(40, top0 + 2 * dy - 40, unit, int(std::strlen(unit)));
    pxChH(16);
    pxOrnt(float(-M_PI / 8), 0.25f);
    pxGTxt(left0 + 2 * dx - 110, 30, "Viertel & Spiegel", 17);
    pxSGFn(0);
    pxChH(16);
    pxExpF(1.4f);
    const char* note = CP850("Größte Änderung: ±0,25 °");
    pxGBTt(0, info.height - 30, info.width - 1, info.height - 1, note, int(std::strlen(note)), 0xC0);
    pxFlsh();
    return 0;
}
