// Raster text beside cairo: 10^5 strings of 40 characters per iteration in
// built-in font 0 and in screen font FONT0.BFF, and cairo's show_text with
// DejaVu Sans Mono of the same pixel height (antialiasing off, image surface
// of the same size). At the end the ratio of our time to cairo's is printed.
//
//   bench_text [FONTDIR]   (FONTDIR holds FONT0.BFF; default: the build's)
//
// The library draws with the frame present on the headless display, update
// mode "collect", so the pump and bookkeeping of each call count too.
#include "plat/env.h"
#include "qvefont.h"
#include "qvepx.h"

#include <benchmark/benchmark.h>
#include "bench_times.h"
#include <cairo.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kW = 1920, kH = 1080, kStrings = 100000, kLen = 40;
std::string g_font_dir;

struct Texts {
    std::vector<std::string> s;
    std::vector<int> x, y;
    Texts() {
        std::mt19937 rng(11);
        std::uniform_int_distribution<int> ch(32, 126), px(0, kW - 400), py(20, kH - 10);
        for (int i = 0; i < kStrings; ++i) {
            std::string t;
            for (int k = 0; k < kLen; ++k) t.push_back(char(ch(rng)));
            s.push_back(t);
            x.push_back(px(rng));
            y.push_back(py(rng));
        }
    }
};
const Texts& texts() {
    static Texts t;
    return t;
}

void px_start() {
    static bool started = false;
    if (started) return;
    started = true;
    plat_env_set("TROVMONITORS", "1920x1080+0+0");
    PX_INFO info;
    pxInfo(0, &info);
    pxBuff(-1);
    pxFgc(0x20FFFFFF);
    if (!g_font_dir.empty()) pxSetFontDirectory(g_font_dir.c_str());
}

void run_px(benchmark::State& state, int font) {
    px_start();
    const Texts& t = texts();
    if (pxSFnt(font) != 0) {
        state.SkipWithError("font not available");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < kStrings; ++i) pxText(t.x[i], t.y[i], t.s[i].data(), kLen);
        pxFlsh();
    }
    state.SetItemsProcessed(state.iterations() * kStrings);
}

void BM_px_font0(benchmark::State& state) { run_px(state, 0); }
void BM_px_bff0(benchmark::State& state) { run_px(state, 0x1000); }

void BM_cairo_text(benchmark::State& state) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
    cairo_t* cr = cairo_create(s);
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(cr, fo);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_select_font_face(cr, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    cairo_set_source_rgb(cr, 1, 1, 1);
    const Texts& t = texts();
    for (auto _ : state) {
        for (int i = 0; i < kStrings; ++i) {
            cairo_move_to(cr, t.x[i], t.y[i]);
            cairo_show_text(cr, t.s[i].c_str());
        }
        cairo_surface_flush(s);
    }
    state.SetItemsProcessed(state.iterations() * kStrings);
    cairo_font_options_destroy(fo);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}

BENCHMARK(BM_px_font0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_px_bff0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cairo_text)->Unit(benchmark::kMillisecond);


} // namespace

int main(int argc, char** argv) {
    if (!plat_env_has("TROVDISPLAY")) plat_env_set("TROVDISPLAY", "headless");
    benchmark::Initialize(&argc, argv);
    g_font_dir = argc > 1 ? argv[1] : TROV_BENCH_SCREEN_FONTS;
    TimeCollector rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    auto c = rep.adjusted.find("BM_cairo_text");
    std::printf("\n%-10s %10s %10s %8s\n", "font", "ours", "cairo", "ratio");
    for (const char* name : {"BM_px_font0", "BM_px_bff0"}) {
        auto a = rep.adjusted.find(name);
        if (a == rep.adjusted.end() || c == rep.adjusted.end()) continue;
        std::printf("%-10s %10.1f %10.1f %8.2f\n", name + 6, a->second, c->second, a->second / c->second);
    }
    return 0;
}
