// A page of German text set through the text-run engine into a 1-bit page
// raster at 300 dpi (2480 x 3508), beside cairo setting the same lines in
// the same face (Nimbus Sans, 8 points = 33 pixels) on an A1 surface with
// antialiasing off:
//
//   plain    60 lines of plain text;
//   escapes  the same lines with raised and lowered indices, underline and
//            a font change in each (ours only: cairo has no escapes, so
//            the line's pieces are set one by one with font switches).
//
// At the end the pages per second of both and the ratio are printed.
#include "kvloutput/bitfonts.h"
#include "kvloutput/geometry.h"
#include "kvloutput/textrun.h"

#include "kvlraster/draw.h"
#include "kvlraster/raster.h"

#include "plat/env.h"

#include <benchmark/benchmark.h>
#include "bench_times.h"
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The page is A4 at 300 dpi: 210 mm / 25.4 * 300 = 2480 and 297 mm gives 3508.
const int W = 2480, H = 3508, LINES = 60;

// The lines in code page 850 for ours and UTF-8 for cairo.
const char* const kText850[] = {
    "Nachweis der Tragf\x84higkeit f\x81r den Tr\x84ger Pos. 12 im Erdgeschoss",
    "Gr\x94\xe1te Biegespannung im Feld: 23,5 kN/cm\xfd bei x = 3,25 m",
    "Auflagerkr\x84" "fte A = 45,2 kN, B = 38,7 kN; \x9a" "berstand 1,20 m",
};
// Both page loops pick a line with i % 3, so entry i here must stay the same sentence as entry i
// of kText850, and a further entry needs both divisors changed.
const char* const kTextUtf8[] = {
    "Nachweis der Tragfähigkeit für den Träger Pos. 12 im Erdgeschoss",
    "Größte Biegespannung im Feld: 23,5 kN/cm² bei x = 3,25 m",
    "Auflagerkräfte A = 45,2 kN, B = 38,7 kN; Überstand 1,20 m",
};

// The loading sits in a constructor so that the static in fonts() runs it once; the data folder,
// resolution and font class are set before Load_Bit_Fonts.
struct Fonts {
    Fonts() {
        plat_env_set("DATA", (std::string(TROV_DATA_OUT) + "/DATA").c_str());
        Set_Device_Resolution(300, 300);
        Set_Resolution_Folders(300, nullptr);
        KVL_FONT_CLASS = 3;
        Load_Bit_Fonts();
    }
};
// Called ahead of the timed loop, so the first call's loading is not measured.
const Fonts& fonts() {
    static const Fonts f;
    return f;
}

// Glyph callback of the text run: the box x0..x1 becomes the bitmap's x1..x2, and a glyph without
// bits or with x1 < x0 draws nothing.
int glyph_to_raster(int, const GLYPH_RASTER* g, void* user) {
    KVL_GLYPH_BITMAP b{};
    b.bits = g->bits;
    b.x1 = g->x0, b.y1 = g->y0, b.x2 = g->x1, b.y2 = g->y1;
    b.bytes_per_row = g->bytes_per_row;
    if (g->bits && g->x1 >= g->x0) Raster_Draw_Mono_Bitmap(&b, static_cast<KVL_RASTER*>(user));
    return 0;
}
// Line callback: it fills the one row y1 from x1 to x2 and ignores the other end's y.
void line_to_raster(int x1, int y1, int x2, int, int, void* user) {
    Raster_Fill_Span_Clipped(x1, x2, y1, -1, static_cast<KVL_RASTER*>(user));
}

void ours_page(KVL_RASTER* r, bool escapes) {
    std::vector<std::string> lines;
    for (int i = 0; i < LINES; ++i) {
        std::string s = kText850[i % 3];
        // The literal is split before B because B is a hex digit: unsplit, the compiler would read
        // \xCEB as one escape.
        if (escapes) s += "\xCE(\xCE\\Ed\xCE) \xCE(\xCE_unten\xCE) \xCE" "Bgro\xe1\xCEr m\xCE(\xCE/2\xCE)";
        lines.push_back(s);
    }
    int y = 150;
    for (const std::string& s : lines) {
        // A fresh context for each line, so nothing an escape changed in it carries over to the
        // next.
        KVL_TEXT_CONTEXT c;
        Init_Text_Context(&c, nullptr, KVL_FONT_NORMAL, KVL_FONT_SMALL, 0, 0, nullptr);
        c.on_glyph = glyph_to_raster;
        c.on_line = line_to_raster;
        // Both callbacks cast this pointer back to KVL_RASTER*, so it must be the raster itself.
        c.user_data = r;
        // The box reaches from 40 rows above y to 10 below; with a step of 52 the first lines take
        // 110..160 and 162..212 and do not overlap. The last y is 150 + 59 * 52 = 3218, still on
        // the page.
        Text_Draw_Run(150, y, 0, y - 40, W - 1, y + 10, s.data(), int(s.size()), &c);
        y += 52;
    }
}

void BM_ours(benchmark::State& state, bool escapes) {
    fonts();
    KVL_RASTER* r = Raster_Create_Page(W, H);
    for (auto _ : state) {
        // Clearing the page is timed here as it is in BM_cairo.
        std::memset(r->rows, 0, std::size_t(r->stride) * r->height);
        ours_page(r, escapes);
        benchmark::DoNotOptimize(r->rows[r->stride * 200]);
    }
    r->protection = KVL_UNPROTECTED;
    Raster_Free(r);
}

// The cairo face uses the FT_Face without owning it, so library and face must stay open as long as
// cf is used.
struct Cairo {
    FT_Library lib;
    FT_Face face;
    cairo_font_face_t* cf;
    Cairo() {
        FT_Init_FreeType(&lib);
        FT_New_Face(lib, (std::string(TROV_DATA_OUT) + "/DATA/FONTS/NimbusSans-Regular.otf").c_str(), 0,
                    &face);
        cf = cairo_ft_font_face_create_for_ft_face(face, 0);
    }
};
const Cairo& cairo_font() {
    static const Cairo c;
    return c;
}

void BM_cairo(benchmark::State& state, bool escapes) {
    const Cairo& font = cairo_font();
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A1, W, H);
    cairo_t* cr = cairo_create(s);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_font_options_t* o = cairo_font_options_create();
    // cairo_set_antialias does not govern text; glyphs follow the font options, so both are set.
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_NONE);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr, o);
    cairo_set_font_face(cr, font.cf);
    for (auto _ : state) {
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        // Back to OVER, since text drawn with CLEAR would erase instead of setting bits.
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        int y = 150;
        for (int i = 0; i < LINES; ++i) {
            // 8 points are 8 * 300 / 72 = 33.3 pixels. Set anew for each line because the escapes
            // leave the size at 25.
            cairo_set_font_size(cr, 33);
            cairo_move_to(cr, 150, y);
            cairo_show_text(cr, kTextUtf8[i % 3]);
            if (escapes) {
                cairo_set_font_size(cr, 25);
                // Positive y points down. The shift is undone after the index because the next
                // text starts at the current point; the raised 2 needs no such step, as the next
                // line begins with an absolute move.
                cairo_rel_move_to(cr, 0, 6);
                cairo_show_text(cr, "Ed");
                cairo_rel_move_to(cr, 0, -6);
                cairo_set_font_size(cr, 33);
                cairo_show_text(cr, " unten ");
                cairo_set_font_size(cr, 41);
                cairo_show_text(cr, "groß");
                cairo_set_font_size(cr, 33);
                cairo_show_text(cr, " m");
                cairo_set_font_size(cr, 25);
                cairo_rel_move_to(cr, 0, -10);
                cairo_show_text(cr, "2");
            }
            y += 52;
        }
        cairo_surface_flush(s);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(s));
    }
    cairo_font_options_destroy(o);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}

} // namespace

int main(int argc, char** argv) {
    // The names are the keys main looks up in rep.ns below, so prefix and subject must match
    // there.
    benchmark::RegisterBenchmark("ours/plain", BM_ours, false)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("cairo/plain", BM_cairo, false)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ours/escapes", BM_ours, true)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("cairo/escapes", BM_cairo, true)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    TimeCollector rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    std::printf("\n%-10s %12s %12s %8s\n", "subject", "ours pages/s", "cairo pages/s", "ratio");
    for (const char* subject : {"plain", "escapes"}) {
        auto a = rep.ns.find(std::string("ours/") + subject);
        auto b = rep.ns.find(std::string("cairo/") + subject);
        // A benchmark filter can leave out either side; the row is then dropped.
        if (a == rep.ns.end() || b == rep.ns.end()) continue;
        // One iteration is one page, so 1e9 / ns gives pages per second. The ratio divides times,
        // not rates: 2e7 ns against 4e7 ns prints 50.0, 25.0 and 0.50, so below 1 means ours is
        // faster.
        std::printf("%-10s %12.1f %12.1f %8.2f\n", subject, 1e9 / a->second, 1e9 / b->second,
                    a->second / b->second);
    }
    // Fonts has no destructor, so the fonts are given back here, after the last run.
    Free_Bit_Fonts();
    return 0;
}
