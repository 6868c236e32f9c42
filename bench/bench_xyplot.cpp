// 20 frames of 1,000 segments each, alternately in band mode (two curves)
// and envelope mode (a maximum and a minimum curve), hatching on, stacked
// in a 1280 x 1024 back buffer on the headless display and written as a
// PNG; gnuplot draws the same data with filledcurves into a PNG of the same
// size (png terminal, multiplot of 20 rows). At the end the ratio of the
// frame drawing to gnuplot is printed (target: at most 1).
#include "xyplot.h"
#include "xyplotwin.h"

#include "qvefont.h"
#include "qvepx.h"

#include "plat/png.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_times.h"

namespace {

// Times the same synthetic curves twice, once through the plot library's drawing calls and once
// through a gnuplot process. main opens the display, loads the fonts and calls set_up, which fills
// g_plot and writes the matching data files and script into g_dir. Both benchmarks only read this
// shared state, so set_up must come before them and the clean-up after them. The collected times
// give the ratio printed last.
constexpr int kFrames = 20, kSegments = 1000, kWidth = 1280, kHeight = 1024;
std::string g_dir;
XYPLOT* g_plot = nullptr;

// A pure function of its arguments, so the plot and gnuplot's files get identical values. Curve 0
// lies 0.8 * a above curve 1 at each x. The amplitude stays within (1 + 0.3 + 0.4) * a, for frame
// 0 at most 17, inside the value range of -20 to 20 that set_up gives that frame.
float curve_value(int frame, int curve, float x) {
    const float a = 10.0f + float(frame), f = 0.02f + 0.003f * float(frame);
    const float base = a * std::sin(f * x) + 0.3f * a * std::sin(7 * f * x);
    return curve == 0 ? base + 0.4f * a : base - 0.4f * a;
}

void set_up() {
    char tmpl[] = "/tmp/bench_xyplot-XXXXXX";
    // mkdtemp overwrites the X characters in place, which is why the template is a local array and
    // not a string literal.
    if (!mkdtemp(tmpl)) std::abort();
    g_dir = tmpl;
    g_plot = newEmptyXYPlot();
    g_plot->minparam = 0, g_plot->maxparam = float(kSegments);
    g_plot->nSegments = kSegments;
    g_plot->segments = static_cast<XYPLOT_SEGMENT*>(std::calloc(kSegments, sizeof(XYPLOT_SEGMENT)));
    // The segments are unit intervals laid end to end. Every hundredth one carries a running
    // number in its first field (i = 0 gives 1, i = 900 gives 10), the others -1.
    for (int i = 0; i < kSegments; ++i)
        g_plot->segments[i] = {i % 100 == 0 ? i / 100 + 1 : -1, -1, float(i), float(i + 1)};
    g_plot->nFrames = g_plot->rows = kFrames;
    // calloc zeroes the frames, so fields the loop below does not assign start out as zero.
    g_plot->frames = static_cast<XYPLOT_FRAME*>(std::calloc(kFrames, sizeof(XYPLOT_FRAME)));
    for (int k = 0; k < kFrames; ++k) {
        XYPLOT_FRAME& f = g_plot->frames[k];
        f.type = k % 2 ? XYPLOT_FRAME_ENVELOPE : XYPLOT_FRAME_BAND;
        f.minvalue = -2.0f * (10 + k), f.maxvalue = 2.0f * (10 + k);
        f.nPlots = 2;
        f.curves = static_cast<XYPLOT_CURVE*>(std::calloc(2, sizeof(XYPLOT_CURVE)));
        std::ofstream data(g_dir + "/frame" + std::to_string(k) + ".dat");
        for (int c = 0; c < 2; ++c) {
            // Two values per segment, at its start and its end. The end of segment i and the start
            // of segment i + 1 come from the same x, so the curve has no jump at the joints.
            float* v = static_cast<float*>(std::malloc(2 * kSegments * sizeof(float)));
            for (int i = 0; i < kSegments; ++i) {
                v[2 * i] = curve_value(k, c, float(i));
                v[2 * i + 1] = curve_value(k, c, float(i + 1));
            }
            f.curves[c].values = v;
        }
        // Runs to kSegments inclusive: gnuplot's points share the segment ends, so 1000 segments
        // need 1001 lines.
        for (int i = 0; i <= kSegments; ++i)
            data << i << ' ' << curve_value(k, 0, float(i)) << ' ' << curve_value(k, 1, float(i))
                 << '\n';
    }
    // The stream closes when set_up returns, so the script is complete on disk before gnuplot
    // reads it.
    std::ofstream gp(g_dir + "/plot.gp");
    gp << "set terminal png size " << kWidth << "," << kHeight << "\n"
       << "set output '" << g_dir << "/gnuplot.png'\nset multiplot layout " << kFrames
       << ",1\nset lmargin 4\nset rmargin 1\nset tmargin 0\nset bmargin 0\nunset key\n"
       << "set style fill pattern 4\n";
    for (int k = 0; k < kFrames; ++k) {
        const std::string file = "'" + g_dir + "/frame" + std::to_string(k) + ".dat'";
        // Even frames fill between columns 2 and 3 and outline both, as in band mode. Odd frames
        // clip column 2 to its positive and column 3 to its negative part and fill each against
        // zero, as in envelope mode.
        if (k % 2 == 0)
            gp << "plot " << file << " using 1:2:3 with filledcurves lc rgb 'blue', " << file
               << " using 1:2 with lines lc rgb 'black', " << file
               << " using 1:3 with lines lc rgb 'black'\n";
        else
            gp << "plot " << file << " using 1:(($2)>0?($2):0) with filledcurves y1=0 lc rgb "
               << "'gray', " << file << " using 1:(($3)<0?($3):0) with filledcurves y1=0 lc rgb "
               << "'gray'\n";
    }
    gp << "unset multiplot\n";
}

void BM_FramesToPng(benchmark::State& state) {
    // Allocated once outside the loop, so the allocation is not timed.
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    const std::string out = g_dir + "/frames.png";
    const int row = kHeight / kFrames;
    for (auto _ : state) {
        pxBuff(-1);
        pxView(0, 0, kWidth - 1, kHeight - 1);
        pxFgc(0x20FFFFFF);
        pxRect(0, 0, kWidth - 1, kHeight - 1);
        Pop_RFont(2);
        for (int k = 0; k < kFrames; ++k) {
            const int top = k * row, bottom = top + row - 1, dl = 40, dr = kWidth - 10;
            // The mapping and both drawing calls take the same dl and dr, so axis and curves refer
            // to the same columns.
            setXYPlotParamMapping(g_plot, dl, dr);
            pxView(0, top, kWidth - 1, bottom);
            Draw_XY_Plot_Value_Axis(g_plot->nSegments, g_plot->segments, &g_plot->frames[k], 0, top,
                                    dl - 1, bottom, dl, dr);
            pxView(dl, top, dr, bottom);
            Draw_XY_Plot_Curves(g_plot, &g_plot->frames[k], dl, top, dr, bottom);
        }
        Push_RFont();
        // The view still covers the last frame's strip here; it is widened to the full area before
        // the pixels are read back.
        pxView(0, 0, kWidth - 1, kHeight - 1);
        pxSvRc(0, 0, kWidth - 1, kHeight - 1, pixels.data());
        // Encoding and writing the PNG are part of the measured time, as they are in gnuplot's
        // run.
        if (plat_png_write(out.c_str(), pixels.data(), kWidth, kHeight, kWidth) != 0) {
            state.SkipWithError("PNG not written");
            return;
        }
    }
}
BENCHMARK(BM_FramesToPng)->Unit(benchmark::kMillisecond);

// Each iteration starts a shell and a new gnuplot, so process start and the parsing of script and
// data files count as well. A missing gnuplot also ends in a nonzero status and skips the
// benchmark.
void BM_Gnuplot(benchmark::State& state) {
    const std::string cmd = "gnuplot '" + g_dir + "/plot.gp' 2>/dev/null";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("gnuplot did not run (Debian: gnuplot-nox)");
            return;
        }
    }
}
BENCHMARK(BM_Gnuplot)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Set before pxGmd opens the display; the last argument 1 overrides values from the caller's
    // environment, so the screen size does not depend on it.
    setenv("TROVDISPLAY", "headless", 1);
    setenv("TROVMONITORS", "1280x1024+0+0", 1);
    if (pxGmd(8) != 0) {
        std::fprintf(stderr, "bench_xyplot: no graphics mode\n");
        return 1;
    }
    PX_INFO info{};
    pxInfo(0, &info);
    // The benchmark draws and reads back the full kWidth x kHeight area, so a smaller screen is
    // refused.
    if (info.width < kWidth || info.height < kHeight) {
        std::fprintf(stderr, "bench_xyplot: screen %dx%d too small\n", info.width, info.height);
        return 1;
    }
    Init_RFont();
    set_up();
    benchmark::Initialize(&argc, argv);
    TimeCollector times;
    benchmark::RunSpecifiedBenchmarks(&times);
    benchmark::Shutdown();
    // A benchmark filter on the command line can leave out either side. count is asked first
    // because operator[] would insert a missing entry with time 0.
    if (times.ns.count("BM_FramesToPng") && times.ns.count("BM_Gnuplot") &&
        times.ns["BM_Gnuplot"] > 0)
        std::printf("frames / gnuplot: %.2f\n",
                    times.ns["BM_FramesToPng"] / times.ns["BM_Gnuplot"]);
    deleteXYPlot(g_plot);
    std::filesystem::remove_all(g_dir);
    return 0;
}
