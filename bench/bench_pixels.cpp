// The pixel primitives of the window library beside cairo drawing the same
// shapes on an image surface of the same size (1920 x 1080, antialiasing
// off): solid and hatched rectangles and spans, lines, an even-odd star and
// a circle and a three-quarter elliptic arc. Each pair runs in one process; at
// the end the ratio of our time to cairo's is printed per shape.
//
// The library draws with the frame present on the headless display, update
// mode "collect" (nothing is transferred to the window), so the message pump
// and bookkeeping of each call are part of its time.
#include "plat/env.h"
#include "qvepx.h"

#include <benchmark/benchmark.h>
#include "bench_times.h"
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kW = 1920, kH = 1080;

struct Lines {
    std::vector<int> v; // x0 y0 x1 y1 ...
    Lines() {
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> x(0, kW - 1), y(0, kH - 1);
        for (int i = 0; i < 1000; ++i) v.insert(v.end(), {x(rng), y(rng), x(rng), y(rng)});
    }
};
const Lines& lines() {
    static Lines l;
    return l;
}

// A 9-pointed star drawn in one stroke (self-intersecting).
void star(std::vector<int>& xs, std::vector<int>& ys) {
    const int n = 9;
    for (int k = 0; k < n; ++k) {
        double a = -M_PI / 2 + k * 4 * M_PI / n;
        xs.push_back(int(960 + 500 * std::cos(a)));
        ys.push_back(int(540 + 500 * std::sin(a)));
    }
}

void px_start() {
    static bool started = false;
    if (started) return;
    started = true;
    plat_env_set("TROVMONITORS", "1920x1080+0+0");
    PX_INFO info;
    pxInfo(0, &info);
    pxBuff(-1);
}

struct Cairo {
    cairo_surface_t* s;
    cairo_t* cr;
    cairo_pattern_t* hatch;
    Cairo() {
        s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
        cr = cairo_create(s);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_line_width(cr, 1.0);
        cairo_set_source_rgb(cr, 1, 1, 1);
        // Hatch: the 8 x 8 tile of pattern 1 as an A1 mask, repeated.
        cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_A8, 8, 8);
        unsigned char* d = cairo_image_surface_get_data(tile);
        int stride = cairo_image_surface_get_stride(tile);
        const unsigned char rows[8] = {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11};
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) d[y * stride + x] = (rows[y] & (0x80 >> x)) ? 255 : 0;
        cairo_surface_mark_dirty(tile);
        hatch = cairo_pattern_create_for_surface(tile);
        cairo_pattern_set_extend(hatch, CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(hatch, CAIRO_FILTER_NEAREST);
        cairo_surface_destroy(tile);
    }
};
Cairo& cairo() {
    static Cairo c;
    return c;
}

// ---- ours ----
void BM_px_rect_solid(benchmark::State& st) {
    px_start();
    pxSFA(0);
    pxFgc(0x20FFFFFF);
    for (auto _ : st) pxRect(100, 100, 1819, 979);
}
void BM_px_rect_hatched(benchmark::State& st) {
    px_start();
    pxSFA(1);
    pxFgc(0x20FFFFFF);
    for (auto _ : st) pxRect(100, 100, 1819, 979);
    pxSFA(0);
}
void BM_px_scan_solid(benchmark::State& st) {
    px_start();
    pxSFA(0);
    for (auto _ : st)
        for (int y = 100; y < 980; ++y) pxScan(100, 1819, y);
}
void BM_px_scan_hatched(benchmark::State& st) {
    px_start();
    pxSFA(1);
    for (auto _ : st)
        for (int y = 100; y < 980; ++y) pxScan(100, 1819, y);
    pxSFA(0);
}
void BM_px_lines(benchmark::State& st) {
    px_start();
    const std::vector<int>& v = lines().v;
    for (auto _ : st)
        for (size_t i = 0; i < v.size(); i += 4) pxLine(v[i], v[i + 1], v[i + 2], v[i + 3]);
}
void BM_px_star(benchmark::State& st) {
    px_start();
    std::vector<int> xs, ys;
    star(xs, ys);
    for (auto _ : st) pxFill(int(xs.size()), xs.data(), ys.data());
}
void BM_px_circle(benchmark::State& st) {
    px_start();
    for (auto _ : st) pxCrcl(960, 540, 500);
}
// Radii 600 x 400 about the screen's middle, from the right-hand point
// through the bottom and the left to the top.
void BM_px_arc(benchmark::State& st) {
    px_start();
    for (auto _ : st) pxArc(600, 400, 960, 540, 1560, 540, 960, 140, 0);
}

// ---- cairo ----
void BM_cairo_rect_solid(benchmark::State& st) {
    cairo_t* cr = cairo().cr;
    cairo_set_source_rgb(cr, 1, 1, 1);
    for (auto _ : st) {
        cairo_rectangle(cr, 100, 100, 1720, 880);
        cairo_fill(cr);
    }
    cairo_surface_flush(cairo().s);
}
void BM_cairo_rect_hatched(benchmark::State& st) {
    cairo_t* cr = cairo().cr;
    cairo_set_source_rgb(cr, 1, 1, 1);
    for (auto _ : st) {
        cairo_save(cr);
        cairo_rectangle(cr, 100, 100, 1720, 880);
        cairo_clip(cr);
        cairo_mask(cr, cairo().hatch);
        cairo_restore(cr);
    }
    cairo_surface_flush(cairo().s);
}
void BM_cairo_scan_solid(benchmark::State& st) {
    cairo_t* cr = cairo().cr;
    cairo_set_source_rgb(cr, 1, 1, 1);
    for (auto _ : st)
        for (int y = 100; y < 980; ++y) {
            cairo_rectangle(cr, 100, y, 1720, 1);
            cairo_fill(cr);
        }
    cairo_surface_flush(cairo().s);
}
void BM_cairo_scan_hatched(benchmark::State& st) {
    cairo_t* cr = cairo().cr;
    cairo_set_source_rgb(cr, 1, 1, 1);
    for (auto _ : st)
        for (int y = 100; y < 980; ++y) {
            cairo_save(cr);
            cairo_rectangle(cr, 100, y, 1720, 1);
            cairo_clip(cr);
            cairo_mask(cr, cairo().hatch);
            cairo_restore(cr);
        }
    cairo_surface_flush(cairo().s);
}
void BM_cairo_lines(benchmark::State& st) {
    cairo_t* cr = cairo().cr;
    const std::vector<int>& v = lines().v;
    for (auto _ : st)
        for (size_t i = 0; i < v.size(); i += 4) {
            cairo_move_to(cr, v[i] + 0.5, v[i + 1] + 0.5);
            cairo_line_to(cr, v[i + 2] + 0.5, v[i + 3] + 0.5);
            cairo_stroke(cr);
        }
    cairo_surface_flush(cairo().s);
}
void BM_cairo_star(benchmark::State& st) {
    cairo_t* cr = cairo().cr;
    std::vector<int> xs, ys;
    star(xs, ys);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    for (auto _ : st) {
        cairo_move_to(cr, xs[0], ys[0]);
        for (size_t k = 1; k < xs.size(); ++k) cairo_line_to(cr, xs[k], ys[k]);
        cairo_close_path(cr);
        cairo_fill_preserve(cr);
        cairo_stroke(cr); // our solid fill draws its outline too
    }
    cairo_surface_flush(cairo().s);
}
void BM_cairo_circle(benchmark::State& st) {
    cairo_t* cr = cairo().cr;
    for (auto _ : st) {
        cairo_arc(cr, 960.5, 540.5, 500, 0, 2 * M_PI);
        cairo_stroke(cr);
    }
    cairo_surface_flush(cairo().s);
}

void BM_cairo_arc(benchmark::State& st) {
    cairo_t* cr = cairo().cr;
    for (auto _ : st) {
        cairo_save(cr);
        cairo_translate(cr, 960.5, 540.5);
        cairo_scale(cr, 600, 400);
        cairo_arc(cr, 0, 0, 1, 0, 1.5 * M_PI);
        cairo_restore(cr); // the pen stays one pixel wide
        cairo_stroke(cr);
    }
    cairo_surface_flush(cairo().s);
}

BENCHMARK(BM_px_rect_solid);
BENCHMARK(BM_cairo_rect_solid);
BENCHMARK(BM_px_rect_hatched);
BENCHMARK(BM_cairo_rect_hatched);
BENCHMARK(BM_px_scan_solid);
BENCHMARK(BM_cairo_scan_solid);
BENCHMARK(BM_px_scan_hatched);
BENCHMARK(BM_cairo_scan_hatched);
BENCHMARK(BM_px_lines);
BENCHMARK(BM_cairo_lines);
BENCHMARK(BM_px_star);
BENCHMARK(BM_cairo_star);
BENCHMARK(BM_px_circle);
BENCHMARK(BM_cairo_circle);
BENCHMARK(BM_px_arc);
BENCHMARK(BM_cairo_arc);


} // namespace

int main(int argc, char** argv) {
    if (!plat_env_has("TROVDISPLAY")) plat_env_set("TROVDISPLAY", "headless");
    benchmark::Initialize(&argc, argv);
    TimeCollector rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    std::printf("\n%-14s %12s %12s %8s\n", "shape", "ours", "cairo", "ratio");
    for (const char* shape :
         {"rect_solid", "rect_hatched", "scan_solid", "scan_hatched", "lines", "star", "circle",
          "arc"}) {
        auto a = rep.adjusted.find(std::string("BM_px_") + shape);
        auto b = rep.adjusted.find(std::string("BM_cairo_") + shape);
        if (a == rep.adjusted.end() || b == rep.adjusted.end()) continue;
        std::printf("%-14s %12.0f %12.0f %8.2f\n", shape, a->second, b->second,
                    a->second / b->second);
    }
    return 0;
}
