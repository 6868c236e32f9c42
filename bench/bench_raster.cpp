// The page raster engine beside cairo on image surfaces of an A4 page at
// 300 dpi (2480 x 3508), antialiasing off, 1-bit rasters against A1
// surfaces and 32-bit rasters against RGB24 surfaces (the same bytes per
// pixel: blue, green, red, unused):
//
//   span_solid, span_pattern   4000 spans of random length, solid and hatched
//                              (pattern 19 ORed in; cairo fills with a
//                              repeating 8 x 12 tile);
//   lines                      2000 lines between random points;
//   glyphs                     10^5 glyph bitmaps of 24 x 32 at random places
//                              (cairo masks black through A1 surfaces);
//   page                       the page composed from 300 placed blocks: 297
//                              1-bit text blocks, one 32-bit picture and two
//                              1-bit blocks turned a quarter each way. Ours
//                              builds each row through Block_Row_To_Output in
//                              the lowest depth its blocks need and hands it
//                              on, as the page output does; cairo paints the
//                              same surfaces (A1 through masks, the picture
//                              as it is, the turned ones rotated) onto a
//                              white RGB24 page.
//
// Before timing, the composed page is compared with cairo's pixel for pixel
// and the count of differing pixels printed: both sides do the same work.
// At the end the ratio of our time to cairo's is printed per subject.
#include "kvlraster/block.h"
#include "kvlraster/draw.h"
#include "kvlraster/raster.h"
#include "kvlraster/state.h"

#include <benchmark/benchmark.h>
#include "bench_times.h"
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kW = 2480, kH = 3508;
constexpr int kPattern = 19;
constexpr int kGlyphs = 100000, kGlyphW = 24, kGlyphH = 32, kGlyphShapes = 64;

// ---- Shared inputs ----------------------------------------------------------

struct Span {
    int x1, x2, y;
};

const std::vector<Span>& spans() {
    static std::vector<Span> v = [] {
        std::vector<Span> s;
        std::mt19937 rng(3);
        std::uniform_int_distribution<int> x(0, kW - 1), y(0, kH - 1), len(1, 1600);
        for (int i = 0; i < 4000; ++i) {
            int a = x(rng);
            s.push_back({a, std::min(kW - 1, a + len(rng) - 1), y(rng)});
        }
        return s;
    }();
    return v;
}

const std::vector<int>& lines() // x1 y1 x2 y2 ..., x1 <= x2 as the callers give them
{
    static std::vector<int> v = [] {
        std::vector<int> l;
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> x(0, kW - 1), y(0, kH - 1);
        for (int i = 0; i < 2000; ++i) {
            int x1 = x(rng), y1 = y(rng), x2 = x(rng), y2 = y(rng);
            if (x1 > x2) {
                std::swap(x1, x2);
                std::swap(y1, y2);
            }
            l.insert(l.end(), {x1, y1, x2, y2});
        }
        return l;
    }();
    return v;
}

// Glyph shapes: 1-bit rows, 3 bytes each, most significant bit leftmost.
struct Glyphs {
    std::vector<unsigned char> bits; // kGlyphShapes * kGlyphH * 3
    std::vector<int> shape, x, y;
    Glyphs() {
        std::mt19937 rng(5);
        bits.resize(size_t(kGlyphShapes) * kGlyphH * 3);
        for (unsigned char& b : bits)
            b = (unsigned char)(rng() & rng()); // about a quarter ink
        std::uniform_int_distribution<int> s(0, kGlyphShapes - 1), px(0, kW - kGlyphW),
            py(0, kH - kGlyphH);
        for (int i = 0; i < kGlyphs; ++i) {
            shape.push_back(s(rng));
            x.push_back(px(rng));
            y.push_back(py(rng));
        }
    }
    const unsigned char* of(int i) const { return bits.data() + size_t(shape[i]) * kGlyphH * 3; }
};
const Glyphs& glyphs() {
    static Glyphs g;
    return g;
}

unsigned char reversed(unsigned char b) {
    b = (unsigned char)((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = (unsigned char)((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return (unsigned char)((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// An A1 surface holding 1-bit rows of ours (A1 puts the first pixel in the
// least significant bit on this byte order).
cairo_surface_t* a1_surface(const unsigned char* rows, int stride, int w, int h) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A1, w, h);
    unsigned char* d = cairo_image_surface_get_data(s);
    const int ds = cairo_image_surface_get_stride(s);
    cairo_surface_flush(s);
    for (int y = 0; y < h; ++y) {
        std::memset(d + size_t(y) * ds, 0, size_t(ds));
        for (int i = 0; i < (w + 7) / 8; ++i) {
            unsigned char b = rows[size_t(y) * stride + i];
            if (i == w / 8) b &= (unsigned char)(0xFF << (8 - w % 8)); // bits past the width
            d[size_t(y) * ds + i] = reversed(b);
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

// ---- Our rasters --------------------------------------------------------------

KVL_RASTER* our_page(int depth) {
    KVL_RASTER* r = Raster_Create_Page(kW, kH);
    if (!r || !Raster_Set_Depth(r, depth)) std::abort();
    return r;
}
KVL_RASTER* our_raster(int depth) {
    static KVL_RASTER* r1 = our_page(1);
    static KVL_RASTER* r32 = our_page(32);
    return depth == 1 ? r1 : r32;
}

void ours_spans(benchmark::State& st, int depth, int pattern) {
    KVL_RASTER* r = our_raster(depth);
    const std::vector<Span>& v = spans();
    KVL_FILL_OPAQUE = KVL_FILL_TRANSPARENT = 0;
    for (auto _ : st) {
        for (const Span& s : v)
            Raster_Fill_Span(s.x1, s.x2, s.y, pattern, r);
        benchmark::ClobberMemory();
    }
}
void BM_ours_span_solid(benchmark::State& st, int depth) {
    ours_spans(st, depth, -1);
}
void BM_ours_span_pattern(benchmark::State& st, int depth) {
    ours_spans(st, depth, kPattern);
}
void BM_ours_lines(benchmark::State& st, int depth) {
    KVL_RASTER* r = our_raster(depth);
    const std::vector<int>& v = lines();
    for (auto _ : st) {
        for (size_t i = 0; i < v.size(); i += 4)
            Raster_Draw_Line(v[i], v[i + 1], v[i + 2], v[i + 3], r);
        benchmark::ClobberMemory();
    }
}
void BM_ours_glyphs(benchmark::State& st, int depth) {
    KVL_RASTER* r = our_raster(depth);
    const Glyphs& g = glyphs();
    KVL_GLYPH_BITMAP gb{};
    gb.bytes_per_row = 3;
    for (auto _ : st) {
        for (int i = 0; i < kGlyphs; ++i) {
            gb.bits = g.of(i);
            gb.x1 = short(g.x[i]);
            gb.y1 = short(g.y[i]);
            gb.x2 = short(g.x[i] + kGlyphW - 1);
            gb.y2 = short(g.y[i] + kGlyphH - 1);
            Raster_Draw_Mono_Bitmap(&gb, r);
        }
        benchmark::ClobberMemory();
    }
}

// ---- cairo --------------------------------------------------------------------

struct Cairo {
    cairo_surface_t* s;
    cairo_t* cr;
    cairo_pattern_t* hatch;
    std::vector<cairo_surface_t*> glyph;
    explicit Cairo(int depth) {
        s = cairo_image_surface_create(depth == 1 ? CAIRO_FORMAT_A1 : CAIRO_FORMAT_RGB24, kW, kH);
        cr = cairo_create(s);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_line_width(cr, 1.0);
        if (depth != 1) {
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_paint(cr);
        }
        // The hatch: ink where the pattern has its bits, nothing elsewhere.
        cairo_surface_t* tile =
            cairo_image_surface_create(depth == 1 ? CAIRO_FORMAT_A8 : CAIRO_FORMAT_ARGB32, 8, 12);
        unsigned char* d = cairo_image_surface_get_data(tile);
        const int ts = cairo_image_surface_get_stride(tile);
        cairo_surface_flush(tile);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 8; ++x) {
                bool ink = Get_Fill_Pattern_Row(kPattern, y) & (0x80 >> x);
                if (depth == 1)
                    d[y * ts + x] = ink ? 255 : 0;
                else
                    reinterpret_cast<uint32_t*>(d + y * ts)[x] = ink ? 0xFF000000u : 0u;
            }
        cairo_surface_mark_dirty(tile);
        hatch = cairo_pattern_create_for_surface(tile);
        cairo_pattern_set_extend(hatch, CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(hatch, CAIRO_FILTER_NEAREST);
        cairo_surface_destroy(tile);
        const Glyphs& g = glyphs();
        for (int k = 0; k < kGlyphShapes; ++k)
            glyph.push_back(
                a1_surface(g.bits.data() + size_t(k) * kGlyphH * 3, 3, kGlyphW, kGlyphH));
    }
};
Cairo& cairo(int depth) {
    static Cairo c1(1), c32(32);
    return depth == 1 ? c1 : c32;
}

// The spans as one-pixel-high rectangles in the source already set.
void cairo_spans(benchmark::State& st, Cairo& c) {
    const std::vector<Span>& v = spans();
    for (auto _ : st) {
        for (const Span& s : v) {
            cairo_rectangle(c.cr, s.x1, s.y, s.x2 - s.x1 + 1, 1);
            cairo_fill(c.cr);
        }
        cairo_surface_flush(c.s);
    }
}
void BM_cairo_span_solid(benchmark::State& st, int depth) {
    Cairo& c = cairo(depth);
    cairo_set_source_rgba(c.cr, 0, 0, 0, 1);
    cairo_spans(st, c);
}
void BM_cairo_span_pattern(benchmark::State& st, int depth) {
    Cairo& c = cairo(depth);
    cairo_set_source(c.cr, c.hatch);
    cairo_spans(st, c);
}
void BM_cairo_lines(benchmark::State& st, int depth) {
    Cairo& c = cairo(depth);
    const std::vector<int>& v = lines();
    cairo_set_source_rgba(c.cr, 0, 0, 0, 1);
    for (auto _ : st) {
        for (size_t i = 0; i < v.size(); i += 4) {
            cairo_move_to(c.cr, v[i] + 0.5, v[i + 1] + 0.5);
            cairo_line_to(c.cr, v[i + 2] + 0.5, v[i + 3] + 0.5);
            cairo_stroke(c.cr);
        }
        cairo_surface_flush(c.s);
    }
}
void BM_cairo_glyphs(benchmark::State& st, int depth) {
    Cairo& c = cairo(depth);
    const Glyphs& g = glyphs();
    cairo_set_source_rgba(c.cr, 0, 0, 0, 1);
    for (auto _ : st) {
        for (int i = 0; i < kGlyphs; ++i)
            cairo_mask_surface(c.cr, c.glyph[size_t(g.shape[i])], g.x[i], g.y[i]);
        cairo_surface_flush(c.s);
    }
}

// ---- The page -----------------------------------------------------------------

struct Page {
    std::vector<KVL_PLACED_BLOCK> blocks;
    std::vector<cairo_surface_t*> surfaces; // per block
    cairo_surface_t* page;
    cairo_t* cr;
    Page();
};

// A 1-bit raster with glyphs set along its lines.
KVL_RASTER* text_raster(int w, int h, std::mt19937& rng) {
    KVL_RASTER* r = Raster_Create(0, w, h, 0, 0, 0);
    if (!r) std::abort();
    const Glyphs& g = glyphs();
    std::uniform_int_distribution<int> shape(0, kGlyphShapes - 1), gap(0, 6);
    KVL_GLYPH_BITMAP gb{};
    gb.bytes_per_row = 3;
    // 10 x 16 pieces of the glyph shapes: characters of a text line at 300 dpi.
    for (int top = 2; top + 16 <= h; top += 20)
        for (int x = 4 + gap(rng); x + 10 <= w - 8; x += 13 + (gap(rng) == 0 ? 14 : 0)) {
            gb.bits = g.bits.data() + size_t(shape(rng)) * kGlyphH * 3;
            gb.x1 = short(x);
            gb.y1 = short(top);
            gb.x2 = short(x + 9);
            gb.y2 = short(top + 15);
            Raster_Draw_Mono_Bitmap(&gb, r);
        }
    return r;
}

Page::Page() {
    std::mt19937 rng(13);
    // The picture: 1200 x 800, 32 bits, colour ramps with a white frame.
    KVL_RASTER* pic = Raster_Create(0, 1200, 800, 0, 0, 0);
    if (!pic || !Raster_Set_Depth(pic, 32)) std::abort();
    for (int y = 0; y < pic->height; ++y)
        for (int x = 0; x < pic->width; ++x) {
            unsigned char* p = pic->origin + size_t(y) * pic->stride + size_t(x) * 4;
            if (x < 20 || y < 20 || x >= 1180 || y >= 780) continue; // stays white
            p[0] = (unsigned char)(x * 255 / 1200);
            p[1] = (unsigned char)(y * 255 / 800);
            p[2] = (unsigned char)((x + y) & 0xFF);
            p[3] = 0;
        }
    blocks.push_back({20, 200, KVL_TURN_NONE, pic, nullptr, nullptr, 0, 0});
    // Two text blocks of 800 x 200 turned a quarter each way: 200 x 800 on the page.
    blocks.push_back({180, 200, KVL_TURN_LEFT, text_raster(800, 200, rng), nullptr, nullptr, 1, 0});
    blocks.push_back(
        {220, 200, KVL_TURN_RIGHT, text_raster(800, 200, rng), nullptr, nullptr, 2, 0});
    // 297 text blocks of 720 x 22 in three columns of 99 lines, trimmed as
    // the page output gets them.
    for (int i = 0; i < 297; ++i) {
        KVL_PLACED_BLOCK b{20 + 95 * (i % 3),
                           1050 + 24 * (i / 3),
                           KVL_TURN_NONE,
                           text_raster(720, 22, rng),
                           nullptr,
                           nullptr,
                           3 + i,
                           0};
        Trim_Block_Raster(&b);
        blocks.push_back(b);
    }
    std::rotate(blocks.begin(), blocks.begin() + 3,
                blocks.end()); // text first, as a list would have it
    for (size_t i = 0; i + 1 < blocks.size(); ++i)
        blocks[i].next = &blocks[i + 1];

    for (const KVL_PLACED_BLOCK& b : blocks) {
        const KVL_RASTER* r = b.raster;
        if (r->depth == 1) {
            surfaces.push_back(a1_surface(r->origin, r->stride, r->width, r->height));
        } else {
            cairo_surface_t* s =
                cairo_image_surface_create(CAIRO_FORMAT_RGB24, r->width, r->height);
            cairo_surface_flush(s);
            unsigned char* d = cairo_image_surface_get_data(s);
            const int ds = cairo_image_surface_get_stride(s);
            for (int y = 0; y < r->height; ++y)
                std::memcpy(d + size_t(y) * ds, r->origin + size_t(y) * r->stride,
                            size_t(r->width) * 4);
            cairo_surface_mark_dirty(s);
            surfaces.push_back(s);
        }
    }
    page = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
    cr = cairo_create(page);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
}

Page& page() {
    static Page p;
    return p;
}

// Ours: each page row from the blocks that cover it, at the depth they need.
// `out` receives every row with content.
template <class Out> void compose(Page& p, std::vector<unsigned char>& row, Out out) {
    const int n = int(p.blocks.size());
    std::vector<int> order(size_t(n), 0), active;
    for (int i = 0; i < n; ++i)
        order[size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return p.blocks[size_t(a)].y < p.blocks[size_t(b)].y; });
    size_t next = 0;
    static const unsigned char white32[4] = {255, 255, 255, 0};
    for (int y = 0; y < kH; ++y) {
        while (next < order.size() && p.blocks[size_t(order[next])].y <= y) {
            active.insert(std::upper_bound(active.begin(), active.end(), order[next]), order[next]);
            ++next;
        }
        int depth = 1;
        for (size_t k = 0; k < active.size();) {
            const KVL_PLACED_BLOCK& b = p.blocks[size_t(active[k])];
            if (y >= b.y + Block_Height(&b)) {
                active.erase(active.begin() + long(k));
                continue;
            }
            depth = std::max(depth, b.raster->depth);
            ++k;
        }
        if (active.empty()) continue;
        if (depth == 1) {
            std::memset(row.data(), 0, size_t(kW + 7) / 8);
        } else {
            for (int x = 0; x < kW; ++x)
                std::memcpy(row.data() + size_t(x) * 4, white32, 4);
        }
        int content = 0;
        for (int i : active)
            Block_Row_To_Output(&p.blocks[size_t(i)], y, &content, row.data(), kW, depth);
        if (content) out(y, row.data(), depth);
    }
}

void cairo_compose(Page& p) {
    cairo_t* cr = p.cr;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (size_t i = 0; i < p.blocks.size(); ++i) {
        const KVL_PLACED_BLOCK& b = p.blocks[i];
        const double x = 8.0 * b.x, y = b.y;
        cairo_surface_t* s = p.surfaces[i];
        if (b.raster->depth != 1) {
            cairo_set_source_surface(cr, s, x, y);
            cairo_paint(cr);
            continue;
        }
        cairo_set_source_rgb(cr, 0, 0, 0);
        if (b.turn == KVL_TURN_NONE) {
            cairo_mask_surface(cr, s, x, y);
            continue;
        }
        // Raster pixel (sx, sy) lands on the page at the turn's place.
        const double w = b.raster->width, h = b.raster->height;
        cairo_matrix_t m;
        if (b.turn == KVL_TURN_LEFT)
            cairo_matrix_init(&m, 0, -1, 1, 0, x, y + w);
        else
            cairo_matrix_init(&m, 0, 1, -1, 0, x + h, y);
        cairo_pattern_t* pat = cairo_pattern_create_for_surface(s);
        cairo_pattern_set_filter(pat, CAIRO_FILTER_NEAREST);
        cairo_save(cr);
        cairo_transform(cr, &m);
        cairo_mask(cr, pat);
        cairo_restore(cr);
        cairo_pattern_destroy(pat);
    }
    cairo_surface_flush(p.page);
}

void BM_ours_page(benchmark::State& st) {
    Page& p = page();
    std::vector<unsigned char> row(size_t(kW) * 4 + 4);
    for (auto _ : st) {
        long rows = 0;
        compose(p, row, [&](int, const unsigned char* data, int) {
            benchmark::DoNotOptimize(data);
            benchmark::ClobberMemory();
            ++rows;
        });
        benchmark::DoNotOptimize(rows);
    }
}
void BM_cairo_page(benchmark::State& st) {
    Page& p = page();
    for (auto _ : st)
        cairo_compose(p);
}

// Both pages, pixel for pixel; the count of pixels that differ.
long page_differences() {
    Page& p = page();
    std::vector<uint32_t> ours(size_t(kW) * kH, 0xFFFFFF);
    std::vector<unsigned char> row(size_t(kW) * 4 + 4);
    compose(p, row, [&](int y, const unsigned char* data, int depth) {
        uint32_t* px = ours.data() + size_t(y) * kW;
        for (int x = 0; x < kW; ++x) {
            if (depth == 1) {
                px[x] = (data[x >> 3] & (0x80 >> (x & 7))) ? 0 : 0xFFFFFF;
            } else {
                const unsigned char* q = data + size_t(x) * 4;
                px[x] = uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
            }
        }
    });
    cairo_compose(p);
    const unsigned char* d = cairo_image_surface_get_data(p.page);
    const int ds = cairo_image_surface_get_stride(p.page);
    long differ = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            differ += (reinterpret_cast<const uint32_t*>(d + size_t(y) * ds)[x] & 0xFFFFFF) !=
                      ours[size_t(y) * kW + size_t(x)];
    return differ;
}


} // namespace

int main(int argc, char** argv) {
    using Fn = void (*)(benchmark::State&, int);
    const struct {
        const char* shape;
        Fn ours, theirs;
    } pairs[] = {
        {"span_solid", BM_ours_span_solid, BM_cairo_span_solid},
        {"span_pattern", BM_ours_span_pattern, BM_cairo_span_pattern},
        {"lines", BM_ours_lines, BM_cairo_lines},
        {"glyphs", BM_ours_glyphs, BM_cairo_glyphs},
    };
    for (const auto& p : pairs)
        for (int depth : {1, 32}) {
            const std::string tail = std::string(p.shape) + (depth == 1 ? "/a1" : "/rgb24");
            benchmark::RegisterBenchmark(("ours/" + tail).c_str(), p.ours, depth);
            benchmark::RegisterBenchmark(("cairo/" + tail).c_str(), p.theirs, depth);
        }
    benchmark::RegisterBenchmark("ours/page", BM_ours_page)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("cairo/page", BM_cairo_page)->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    std::printf("page: %ld pixels differ between ours and cairo's\n", page_differences());
    TimeCollector rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    std::printf("\n%-20s %14s %14s %8s %8s\n", "subject", "ours ns", "cairo ns", "ratio", "target");
    for (const char* subject :
         {"span_solid/a1", "span_solid/rgb24", "span_pattern/a1", "span_pattern/rgb24", "lines/a1",
          "lines/rgb24", "glyphs/a1", "glyphs/rgb24", "page"}) {
        auto a = rep.ns.find(std::string("ours/") + subject);
        auto b = rep.ns.find(std::string("cairo/") + subject);
        if (a == rep.ns.end() || b == rep.ns.end()) continue;
        const double target = std::string(subject) == "page" ? 1.0 : 1.5;
        const double ratio = a->second / b->second;
        std::printf("%-20s %14.0f %14.0f %8.2f %7.1f%s\n", subject, a->second, b->second, ratio,
                    target, ratio <= target ? "" : " !");
    }
    return 0;
}
