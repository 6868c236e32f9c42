// Info texts beside cairo: rows added with automatic scrolling into an
// 800 x 400 info text on the headless display, and cairo doing the same per
// row on an RGB24 image surface of that size (the picture scrolled up by the
// row height, the strip cleared, the row shown with show_text, antialiasing
// off). Series of 10^3, 10^4 and 10^5 rows show the time per row; at the end
// the time per row of both and their ratio are printed.
//
// The library draws with the frame present on the headless display, update
// mode "collect", and shows each row with one flush, as a program sees it.
#include "infotext.h"

#include "plat/env.h"
#include "qvefont.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"

#include <benchmark/benchmark.h>
#include "bench_sheets.h"
#include "bench_times.h"
#include <cairo.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kW = 800, kH = 400;

const char* const k_beams[] = {"HEA 200", "HEB 240", "IPE 300", "HEM 160", "IPE 220"};

void BM_infotext(benchmark::State& state) {
    bench_start_sheets();
    const int rows = int(state.range(0));
    for (auto _ : state) {
        Define_Prop_Sheet(0, 0, 1023, 767, 0, 0, nullptr, 20, 0);
        INFO_TEXT* t = newEmptyInfoText();
        INFO_TEXT_AREA a{};
        a.x0 = 10, a.y0 = 10, a.x1 = 10 + kW - 1, a.y1 = 10 + kH - 1;
        a.first_row = a.first_column = 1;
        a.options = INFO_TEXT_NO_HSLIDER | INFO_TEXT_VSLIDER;
        activateInfoText(t, &a);
        Activate_Prop_Sheet();
        beginInfoTextAutoScroll(t);
        for (int i = 0; i < rows; ++i)
            addInfoText(t, 0, "Zeile %d: Tr\x84ger %s Ausnutzung %.2f", i, k_beams[i % 5],
                        0.5 + 0.01 * (i % 50));
        deactivateInfoText(t);
        deleteInfoText(t);
        Undefine_Prop_Sheet();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void BM_cairo(benchmark::State& state) {
    const int rows = int(state.range(0));
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
    cairo_t* cr = cairo_create(s);
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(cr, fo);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_select_font_face(cr, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    const int h = 13; // the row height of font 0
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    char row[128];
    for (auto _ : state) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        for (int i = 0; i < rows; ++i) {
            cairo_surface_flush(s);
            std::memmove(data, data + size_t(h) * stride, size_t(kH - h) * stride);
            cairo_surface_mark_dirty(s);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_rectangle(cr, 0, kH - h, kW, h);
            cairo_fill(cr);
            std::snprintf(row, sizeof row, "Zeile %d: Tr\xc3\xa4ger %s Ausnutzung %.2f", i,
                          k_beams[i % 5], 0.5 + 0.01 * (i % 50));
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_move_to(cr, 4, kH - 3);
            cairo_show_text(cr, row);
            cairo_surface_flush(s);
        }
    }
    state.SetItemsProcessed(state.iterations() * rows);
    cairo_font_options_destroy(fo);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}

BENCHMARK(BM_infotext)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cairo)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!plat_env_has("TROVDISPLAY")) plat_env_set("TROVDISPLAY", "headless");
    benchmark::Initialize(&argc, argv);
    TimeCollector rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    std::printf("\n%-8s %14s %14s %8s\n", "rows", "ours us/row", "cairo us/row", "ratio");
    for (const char* n : {"1000", "10000", "100000"}) {
        auto a = rep.ns.find(std::string("BM_infotext/") + n);
        auto c = rep.ns.find(std::string("BM_cairo/") + n);
        if (a == rep.ns.end() || c == rep.ns.end()) continue;
        double rows = std::atof(n);
        std::printf("%-8s %14.2f %14.2f %8.2f\n", n, a->second / rows / 1000, c->second / rows / 1000,
                    a->second / c->second);
    }
    return 0;
}
