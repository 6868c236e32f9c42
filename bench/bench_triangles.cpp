// A finite-element picture: a 200 x 200-node mesh (79,202 triangles) over a
// 1600 x 1200 back buffer, drawn with pxTri in flat colours and with
// pxTriEx4 (colour bands of ten levels plus the three edges), beside cairo
// filling the same triangles in flat colours on an image surface without
// antialiasing. Every library call runs with the frame present, so the
// message pump and update bracket of each primitive are part of the time.
//
// Runs on the headless display unless TROVDISPLAY says otherwise.
#include "plat/env.h"
#include "qvepx.h"
#include "qvetri.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int kWidth = 1600, kHeight = 1200, kNodes = 200;

struct Mesh {
    std::vector<int> x, y;     // node positions
    std::vector<float> v;      // node values, 0 .. 10
    std::vector<int> corners;  // three node numbers per triangle
    size_t triangles() const { return corners.size() / 3; }
};

const Mesh& mesh() {
    static const Mesh m = [] {
        Mesh r;
        uint32_t seed = 12345;
        auto jitter = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return int((seed >> 16) % 5) - 2;
        };
        for (int j = 0; j < kNodes; ++j)
            for (int i = 0; i < kNodes; ++i) {
                const bool inner = i > 0 && j > 0 && i < kNodes - 1 && j < kNodes - 1;
                const int x = i * (kWidth - 1) / (kNodes - 1) + (inner ? jitter() : 0);
                const int y = j * (kHeight - 1) / (kNodes - 1) + (inner ? jitter() : 0);
                r.x.push_back(x);
                r.y.push_back(y);
                r.v.push_back(float(5 + 5 * std::sin(x / 230.0) * std::cos(y / 170.0)));
            }
        for (int j = 0; j + 1 < kNodes; ++j)
            for (int i = 0; i + 1 < kNodes; ++i) {
                const int a = j * kNodes + i, b = a + 1, c = a + kNodes, d = c + 1;
                r.corners.insert(r.corners.end(), {a, b, d, a, d, c});
            }
        return r;
    }();
    return m;
}

// Flat colour of triangle t: a palette colour number and its RGB for cairo.
int flat_color(size_t t) { return int(16 + t % 200); }

void start_screen() {
    static const bool started = [] {
        if (!plat_env_has("TROVDISPLAY")) plat_env_set("TROVDISPLAY", "headless");
        if (!plat_env_has("TROVMONITORS")) plat_env_set("TROVMONITORS", "1600x1200+0+0");
        pxGmd(8);
        const float levels[2] = {0.9f, 0.9f}; // 0.9, 1.8, ... 9.0
        int colors[11];
        for (int k = 0; k < 11; ++k) colors[k] = Nearest_RGB_Color(20 * k, 255 - 20 * k, 128);
        pxSCnt4(0, 10, levels, 11, colors, 0x100);
        return true;
    }();
    (void)started;
}

void BM_pxTri_Flat(benchmark::State& state) {
    start_screen();
    const Mesh& m = mesh();
    for (auto _ : state) {
        for (size_t t = 0; t < m.triangles(); ++t) {
            const int* c = &m.corners[3 * t];
            pxFgc(flat_color(t));
            pxTri(m.x[c[0]], m.y[c[0]], m.x[c[1]], m.y[c[1]], m.x[c[2]], m.y[c[2]]);
        }
        pxFlsh();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(m.triangles()));
}

void BM_pxTriEx4_BandsAndEdges(benchmark::State& state) {
    start_screen();
    const Mesh& m = mesh();
    PX_TRI_OPTIONS4 o{};
    o.flags = PX_TRI_BANDS | PX_TRI_EDGE1 | PX_TRI_EDGE2 | PX_TRI_EDGE3;
    o.band_scale = 0;
    o.edge_index[0] = 0, o.edge_index[1] = 1, o.edge_index[2] = 2;
    o.edge_color[0] = o.edge_color[1] = o.edge_color[2] = Nearest_RGB_Color(0, 0, 0);
    for (auto _ : state) {
        for (size_t t = 0; t < m.triangles(); ++t) {
            const int* c = &m.corners[3 * t];
            for (int k = 0; k < 3; ++k) o.band_val[k] = m.v[c[k]];
            pxTriEx4(m.x[c[0]], m.y[c[0]], m.x[c[1]], m.y[c[1]], m.x[c[2]], m.y[c[2]], &o);
        }
        pxFlsh();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(m.triangles()));
}

void BM_cairo_Flat(benchmark::State& state) {
    const Mesh& m = mesh();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    std::vector<double> rgb(200 * 3);
    for (int k = 0; k < 200; ++k) {
        rgb[3 * k] = (k * 37 % 256) / 255.0;
        rgb[3 * k + 1] = (k * 91 % 256) / 255.0;
        rgb[3 * k + 2] = (k * 53 % 256) / 255.0;
    }
    for (auto _ : state) {
        for (size_t t = 0; t < m.triangles(); ++t) {
            const int* c = &m.corners[3 * t];
            const double* col = &rgb[3 * (t % 200)];
            cairo_set_source_rgb(cr, col[0], col[1], col[2]);
            cairo_move_to(cr, m.x[c[0]] + 0.5, m.y[c[0]] + 0.5);
            cairo_line_to(cr, m.x[c[1]] + 0.5, m.y[c[1]] + 0.5);
            cairo_line_to(cr, m.x[c[2]] + 0.5, m.y[c[2]] + 0.5);
            cairo_close_path(cr);
            cairo_fill(cr);
        }
        cairo_surface_flush(surface);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(m.triangles()));
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// The fixed cost of a call: the same triangles moved off the screen, so
// only the pump, the update bracket and the scan set-up remain.
void BM_pxTri_CallOverhead(benchmark::State& state) {
    start_screen();
    const Mesh& m = mesh();
    for (auto _ : state) {
        for (size_t t = 0; t < m.triangles(); ++t) {
            const int* c = &m.corners[3 * t];
            pxTri(m.x[c[0]], m.y[c[0]] - 5000, m.x[c[1]], m.y[c[1]] - 5000, m.x[c[2]],
                  m.y[c[2]] - 5000);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(m.triangles()));
}

} // namespace

BENCHMARK(BM_pxTri_Flat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_pxTriEx4_BandsAndEdges)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cairo_Flat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_pxTri_CallOverhead)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
