// xyplot_simple: diagrams of a computed beam as simple frames.
//
//   xyplot_simple AUSGABE.KVL [-d]
//
// A two-span beam (spans 5 m and 4 m, uniform load 10 kN/m) gives its
// bending moments and shear forces through a value call-back. Without -d a
// header and two simple frames are written into the print list AUSGABE.KVL
// (read back by xyplot_view). With -d both frames are drawn directly: the
// moments upright, the shear turned by a quarter (frame type 0x1000000),
// with marks at the supports placed through the frame's transformation;
// TROVSCREENSHOT takes the picture.
#include "xyplot.h"
#include "xyplotwin.h"

#include "qvefont.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvepx.h"
#include "qverot.h"
#include "qvestdio.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

// Two spans L1, L2 under the load q: the middle support's moment from the
// three-moment equation, the rest from statics.
struct Beam {
    double l1 = 5, l2 = 4, q = 10;
    static constexpr int kSegments = 12;
    double support_moment() const { return -q * (l1 * l1 * l1 + l2 * l2 * l2) / (8 * (l1 + l2)); }
    double param(int i) const {
        const int half = kSegments / 2;
        return i <= half ? l1 * i / half : l1 + l2 * (i - half) / half;
    }
    // Moment and shear at x (sagging moments positive).
    void at(double x, double* m, double* v) const {
        const double mb = support_moment();
        if (x <= l1) {
            const double ra = q * l1 / 2 + mb / l1;
            *m = ra * x - q * x * x / 2;
            *v = ra - q * x;
        } else {
            const double s = x - l1, rb = q * l2 / 2 - mb / l2;
            *m = mb + rb * s - q * s * s / 2;
            *v = rb - q * s;
        }
    }
};

void beam_values(int which, int segment, void* data, double* first, double* second) {
    const Beam& b = *static_cast<const Beam*>(data);
    const double x1 = b.param(segment), x2 = b.param(segment + 1);
    if (which == -1) {
        const int half = Beam::kSegments / 2;
        *first = segment == 0 ? 1 : segment == half ? 2 : 0;
        *second = segment + 1 == half ? 2 : segment + 1 == Beam::kSegments ? 3 : 0;
        return;
    }
    if (which == 0) {
        *first = x1, *second = x2;
        return;
    }
    double m1, v1, m2, v2;
    // Just inside the segment: the shear jumps at the middle support.
    b.at(x1 + 1e-9, &m1, &v1);
    b.at(x2 - 1e-9, &m2, &v2);
    *first = which == 1 ? m1 : v1;
    *second = which == 1 ? m2 : v2;
}

XYPLOT_SIMPLE_FRAME frame_of(Beam* beam, int x0, int y0, int x1, int y1, float lo, float hi,
                             int type) {
    return XYPLOT_SIMPLE_FRAME{0,    x0,   y0, x1, y1,  Beam::kSegments, 1, beam_values, beam,
                               0.0f, 9.0f, lo, hi, type};
}

// The shear frame hands out its second curve: its values come as which 2.
void shear_values(int which, int segment, void* data, double* first, double* second) {
    beam_values(which == 1 ? 2 : which, segment, data, first, second);
}

PX_COLOR rgb(int r, int g, int b) {
    return 0x20000000 | b << 16 | g << 8 | r;
}

// Small crosses at the supports, placed through the frame's transformation.
void support_marks(const XYPLOT_SIMPLE_FRAME& f, bool turned) {
    XYPLOT_TRANSFORMATION t;
    if (!getXYPlotSimpleFrameTransformation(&f, &t)) return;
    pxFgc(rgb(0, 140, 0));
    for (double x : {0.0, 5.0, 9.0}) {
        float px, py;
        trfXYPlotPoint(&t, float(x), 0.0f, &px, &py);
        int sx = int(px), sy = int(py);
        if (turned) pxRotate(sx, sy, &sx, &sy);
        pxLine(sx - 4, sy - 4, sx + 4, sy + 4);
        pxLine(sx - 4, sy + 4, sx + 4, sy - 4);
    }
}

} // namespace

int main(int argc, char** argv) {
    const char* out = nullptr;
    bool direct = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-d") == 0)
            direct = true;
        else if (argv[i][0] == '-' || out)
            out = nullptr, argc = 0;
        else
            out = argv[i];
    }
    if (!out && !direct) {
        std::fprintf(stderr, "Aufruf: xyplot_simple AUSGABE.KVL [-d]\n");
        return 2;
    }
    QVE_STDIO_FCT_TABLE io{};
    io.count = QVE_STDIO_FCT_COUNT;
    io.fprintf = std::fprintf;
    QVESetStdioFctPtr(&io);

    Beam beam;
    XYPLOT_SIMPLE_FRAME moments = frame_of(&beam, 60, 40, 740, 260, -25, 25, 0x1 | 0x20);
    XYPLOT_SIMPLE_FRAME shear = frame_of(&beam, 0, 0, 680, 200, -30, 30, 0x20);
    shear.values = shear_values;

    if (!direct) {
        FILE* f = std::fopen(out, "wb");
        if (!f) {
            std::fprintf(stderr, "xyplot_simple: %s nicht schreibbar\n", out);
            return 1;
        }
        const bool ok = printXYPlotSimpleHeader(
                            f, &moments, 0, 4.5f, 13.0f, 3.5f,
                            "1 1 0\n Zweifeldtr\x84ger, q = 10 kN/m\n L1 = 5 m, L2 = 4 m", 2) &&
                        printXYPlotSimpleFrame(f, &moments, "1 1 0\n My\n [kNm]") &&
                        printXYPlotSimpleFrame(f, &shear, "1 1 0\n Vz\n [kN]");
        std::fclose(f);
        return ok ? 0 : 1;
    }

    if (Init_Grafik_Mode() != 0) {
        std::fprintf(stderr, "xyplot_simple: Grafikmodus nicht erreichbar\n");
        return 1;
    }
    Init_RFont();
    pxBuff(-1);
    pxBgc(rgb(252, 250, 240));
    pxCls();
    drawXYPlotSimpleFrame(&moments);
    support_marks(moments, false);
    // The shear turned: its parameter axis runs up the screen at x 780 .. 980.
    PX_ROTATION rot{0, 0, 780, 700, 0, 0x100};
    pxSetRotation(&rot);
    shear.type |= XYPLOT_FRAME_TURNED;
    drawXYPlotSimpleFrame(&shear);
    support_marks(shear, true);
    pxSetRotation(&PX_UNIT_ROTATION);
    pxFlsh();
    Exit_Grafik_Mode();
    return 0;
}
