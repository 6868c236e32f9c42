// One full redraw step of the picture view beside cairo, in one run:
//   bench_bildraum [benchmark options]
// A mesh of 10^4 or 10^5 quads with edges (a regular grid, and the same
// quads in shuffled order) is projected, sorted, lit, shaded and drawn with
// its background into a 1280 x 1024 picture rectangle of the headless back
// buffer. Cairo fills and strokes the same projected polygons in the same
// order on a 1280 x 1024 RGB24 image surface without antialiasing. The
// counter "ratio" is our time over cairo's (target: at most 1.0).
#include "scene.h"
#include "settings.h"
#include "view.h"

#include "qveframe.h"
#include "qvegraf.h"
#include "qvepx.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

// A gently waved roof of n x n quads, every edge drawn.
void make_mesh(int n, bool shuffled) {
    Free_Scene();
    std::vector<std::pair<int, int>> cells;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) cells.push_back({i, j});
    if (shuffled) std::shuffle(cells.begin(), cells.end(), std::mt19937(7));
    auto z = [](double x, double y) { return -0.4 * std::sin(x * 0.3) * std::cos(y * 0.2); };
    for (const auto& c : cells) {
        SCENE_FACE* f = Add_Face(4, 1 + (c.first + c.second) % 4, 0);
        const double xs[4] = {0, 1, 1, 0}, ys[4] = {0, 0, 1, 1};
        for (int k = 0; k < 4; ++k) {
            SCENE_VERTEX& v = f->vertices[k];
            v.p[0] = c.first + xs[k], v.p[1] = c.second + ys[k], v.p[2] = z(v.p[0], v.p[1]);
            v.edge = 1;
        }
        f->normal[2] = -1;
        for (int k = 0; k < 3; ++k) f->centre[k] = (f->vertices[0].p[k] + f->vertices[2].p[k]) / 2;
    }
    SCENE_DATA.box_set = 1;
    SCENE_DATA.box_min[0] = SCENE_DATA.box_min[1] = 0, SCENE_DATA.box_min[2] = -0.4;
    SCENE_DATA.box_max[0] = SCENE_DATA.box_max[1] = n, SCENE_DATA.box_max[2] = 0.4;
    for (int k = 0; k < 3; ++k) VIEW.target[k] = (SCENE_DATA.box_min[k] + SCENE_DATA.box_max[k]) / 2;
    Default_Eye(VIEW.eye);
    Prepare_Scene();
    Fit_View();
}

bool g_graphics = false;

void redraw_step() {
    Project_Scene();
    Sort_Scene();
    Set_Light_Direction();
    Shade_Scene();
    pxFgc(Nearest_RGB_Color(200, 220, 255));
    pxRect(VIEW.pic_left, VIEW.pic_top, VIEW.pic_right, VIEW.pic_bottom);
    Draw_Scene();
}

// The projected polygons in draw order, for cairo.
struct POLY {
    double x[4], y[4];
    double r, g, b, er, eg, eb;
};
std::vector<POLY> projected() {
    std::vector<POLY> out;
    for (int i = 0, n = Draw_Item_Count(); i < n; ++i) {
        const SCENE_FACE* f = static_cast<const SCENE_FACE*>(Draw_Item(i));
        POLY p;
        for (int k = 0; k < 4; ++k) {
            int x, y;
            View_To_Screen(f->vertices[k].h, f->vertices[k].v, &x, &y);
            p.x[k] = x + 0.5, p.y[k] = y + 0.5;
        }
        p.r = f->color[0] / 255.0, p.g = f->color[1] / 255.0, p.b = f->color[2] / 255.0;
        p.er = f->vertices[0].color[0] / 255.0, p.eg = f->vertices[0].color[1] / 255.0, p.eb = f->vertices[0].color[2] / 255.0;
        out.push_back(p);
    }
    return out;
}

// Ours beside cairo on the same mesh, timed by hand in one benchmark so
// that the ratio stands in one row.
void BM_Ratio(benchmark::State& state) {
    if (!g_graphics) {
        state.SkipWithError("kein Grafikmodus");
        return;
    }
    const int n = int(state.range(0));
    const bool shuffled = state.range(1) != 0;
    make_mesh(n, shuffled);
    const std::vector<POLY> polys = projected();
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1280, 1024);
    cairo_t* cr = cairo_create(s);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, 1.0);
    double ours = 0, theirs = 0;
    using clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = clock::now();
        redraw_step();
        const auto t1 = clock::now();
        cairo_set_source_rgb(cr, 200 / 255.0, 220 / 255.0, 1.0);
        cairo_paint(cr);
        for (const POLY& p : polys) {
            cairo_move_to(cr, p.x[0] - VIEW.pic_left, p.y[0] - VIEW.pic_top);
            for (int k = 1; k < 4; ++k) cairo_line_to(cr, p.x[k] - VIEW.pic_left, p.y[k] - VIEW.pic_top);
            cairo_close_path(cr);
            cairo_set_source_rgb(cr, p.r, p.g, p.b);
            cairo_fill_preserve(cr);
            cairo_set_source_rgb(cr, p.er, p.eg, p.eb);
            cairo_stroke(cr);
        }
        cairo_surface_flush(s);
        const auto t2 = clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        theirs += std::chrono::duration<double>(t2 - t1).count();
    }
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    state.counters["quads"] = double(n) * n;
    state.counters["ours_ms"] = 1000 * ours / double(state.iterations());
    state.counters["cairo_ms"] = 1000 * theirs / double(state.iterations());
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}

} // namespace

BENCHMARK(BM_Ratio)->Args({100, 0})->Args({100, 1})->Args({317, 0})->Args({317, 1})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The headless back buffer, large enough for the picture rectangle.
    setenv("TROVDISPLAY", "headless", 1);
    setenv("TROVMONITORS", "1400x1100+0+0", 1);
    static const char* strings[15] = {nullptr, "3", "bench_bildraum", "1300", "1060", nullptr, nullptr, nullptr,
                                      nullptr, "1300", "1060", nullptr, nullptr, "0x9", nullptr};
    QVESetClientStrings(strings, 15);
    g_graphics = Init_Grafik_Mode() == 0;
    if (g_graphics) DispatchPXMessage();
    Init_View_State();
    Default_Settings(PSET);
    VIEW.pic_left = 4, VIEW.pic_top = 4, VIEW.pic_right = 4 + 1279, VIEW.pic_bottom = 4 + 1023;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
