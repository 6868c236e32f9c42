// Filled shapes on a page raster: triangles, octagons and polygons by scan
// lines, thick lines as bands and the node marker.
#include "kvlraster/shapes.h"
#include "kvlraster/draw.h"
#include "kvlraster/state.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>

int Clamp_Coord(long long v)
{
    return int(std::clamp<long long>(v, -KVL_COORD_LIMIT, KVL_COORD_LIMIT));
}

int Clamp_Coord_Float(double v)
{
    if (!(v == v))
        return 0;
    if (v > KVL_COORD_LIMIT)
        return KVL_COORD_LIMIT;
    if (v < -KVL_COORD_LIMIT)
        return -KVL_COORD_LIMIT;
    return int(v); // toward zero
}

namespace {

struct Edge {
    long long x0, y0, x1, y1; // y0 <= y1
};

Edge make_edge(long long xa, long long ya, long long xb, long long yb)
{
    if (ya <= yb)
        return {xa, ya, xb, yb};
    return {xb, yb, xa, ya};
}

// The pixels the edge takes in row y (y0 <= y <= y1), as a line stepped
// row by row takes them: all of a flat run, one pixel per row when steep.
void edge_pixels(const Edge& e, long long y, long long& lo, long long& hi)
{
    const long long dy = e.y1 - e.y0, dx = e.x1 - e.x0;
    if (dy == 0) {
        lo = std::min(e.x0, e.x1);
        hi = std::max(e.x0, e.x1);
        return;
    }
    const long long k = y - e.y0, adx = dx < 0 ? -dx : dx;
    long long a, b;
    if (adx * (2 * k + 1) + dy <= UINT32_MAX && 2 * dy <= UINT32_MAX) {
        // Page-sized edges: the same quotients (all terms are not negative)
        // by the much faster 32-bit division.
        const uint32_t d = uint32_t(2 * dy);
        a = k == 0 ? 0 : uint32_t(adx * (2 * k - 1)) / d + 1;
        b = k == dy ? adx : uint32_t(adx * (2 * k + 1)) / d;
        if (b < a)
            a = b = uint32_t(adx * 2 * k + dy) / d;
    } else {
        a = k == 0 ? 0 : adx * (2 * k - 1) / (2 * dy) + 1;
        b = k == dy ? adx : adx * (2 * k + 1) / (2 * dy);
        if (b < a)
            a = b = (adx * 2 * k + dy) / (2 * dy);
    }
    if (dx >= 0) {
        lo = e.x0 + a;
        hi = e.x0 + b;
    } else {
        lo = e.x0 - b;
        hi = e.x0 - a;
    }
}

void span_clipped(long long x1, long long x2, int y, const KVL_SPAN_FILL& fill)
{
    const KVL_RASTER* r = fill.r;
    if (x2 < 0 || x1 >= r->width || x1 > x2)
        return;
    Raster_Fill_Span_Prepared(&fill, int(std::max(x1, 0LL)),
                              int(std::min<long long>(x2, r->width - 1)), y);
}

// Spans of polygon rows by the crossing rule, for octagons and polygons.
void fill_rows(int n, int pattern, const int* xs, const int* ys, KVL_RASTER* r)
{
    int top = INT_MAX, bottom = INT_MIN;
    for (int i = 0; i < n; ++i) {
        top = std::min(top, ys[i]);
        bottom = std::max(bottom, ys[i]);
    }
    top = std::max(top, 0);
    bottom = std::min(bottom, r->height - 1);
    int crossings[50];
    for (int y = top; y <= bottom; ++y) {
        const int spans = Raster_Polygon_Crossings(n, xs, ys, y, 50, crossings);
        for (int s = 0; s < spans; ++s) {
            int a = crossings[2 * s], b = crossings[2 * s + 1];
            if (a >= r->width)
                break;
            if (b < 0)
                continue;
            Raster_Fill_Span(std::max(a, 0), std::min(b, r->width - 1), y, pattern, r);
        }
    }
}

// Rows first..last, each filled from the leftmost to the rightmost pixel
// the edges take in it.
void fill_edge_rows(const Edge* edges, int count, long long first, long long last, int pattern,
                    KVL_RASTER* r)
{
    KVL_SPAN_FILL fill;
    Raster_Begin_Span_Fill(&fill, pattern, r);
    for (long long y = first; y <= last; ++y) {
        long long lo = LLONG_MAX, hi = LLONG_MIN;
        for (int i = 0; i < count; ++i) {
            const Edge& e = edges[i];
            if (y < e.y0 || y > e.y1)
                continue;
            long long a, c;
            edge_pixels(e, y, a, c);
            lo = std::min(lo, a);
            hi = std::max(hi, c);
        }
        if (lo <= hi)
            span_clipped(lo, hi, int(y), fill);
    }
}

} // namespace

void Fill_Triangle(int x1, int y1, int x2, int y2, int x3, int y3, int pattern, KVL_RASTER* r)
{
    if (!r || !KVL_PAGE_OUTPUT || r->height <= 0)
        return;
    // Clamped, so that the edge products stay inside 64 bits.
    long long px[3] = {Clamp_Coord(x1), Clamp_Coord(x2), Clamp_Coord(x3)};
    long long py[3] = {Clamp_Coord(y1), Clamp_Coord(y2), Clamp_Coord(y3)};
    // Top, middle, bottom; equal rows keep their order.
    // By insertion, which keeps equal rows in order (a stable sort
    // without a stable sort's buffer for three corners).
    int order[3] = {0, 1, 2};
    for (int i = 1; i < 3; ++i)
        for (int j = i; j > 0 && py[order[j]] < py[order[j - 1]]; --j)
            std::swap(order[j], order[j - 1]);
    const int t = order[0], m = order[1], b = order[2];
    const Edge edges[3] = {make_edge(px[t], py[t], px[b], py[b]),
                           make_edge(px[t], py[t], px[m], py[m]),
                           make_edge(px[m], py[m], px[b], py[b])};
    const long long first = std::max(py[t], 0LL);
    const long long last = std::min<long long>(py[b], r->height - 1);
    if (first > last)
        return;
    fill_edge_rows(edges, 3, first, last, pattern, r);
}

void Fill_Triangle_On_Page(int x1, int y1, int x2, int y2, int x3, int y3, int pattern,
                           KVL_RASTER* r)
{
    if (KVL_PAGE_OUTPUT)
        Fill_Triangle(x1, y1, x2, y2, x3, y3, pattern, r);
}

int Raster_Polygon_Crossings(int n, const int* xs, const int* ys, int y, int capacity,
                             int* crossings)
{
    if (n < 1)
        return 0;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const int j = i == 0 ? n - 1 : i - 1;
        const long long xa = xs[j], ya = ys[j], xb = xs[i], yb = ys[i];
        if (ya == yb)
            continue;
        if (y < std::min(ya, yb) || y >= std::max(ya, yb))
            continue;
        const long long x =
            ((2 * yb - 2 * y - 1) * xa + (2 * y - 2 * ya + 1) * xb + (yb - ya)) / (2 * (yb - ya));
        if (count >= capacity)
            return -2;
        int k = count++;
        while (k > 0 && crossings[k - 1] > x) {
            crossings[k] = crossings[k - 1];
            --k;
        }
        crossings[k] = int(x);
    }
    if (count % 2)
        return -3;
    return count / 2;
}

void Fill_Octagon(int pattern, const int xs[8], const int ys[8], KVL_RASTER* r)
{
    if (!r || !KVL_PAGE_OUTPUT)
        return;
    fill_rows(8, pattern, xs, ys, r);
}

void Fill_Polygon(int n, int pattern, const int* xs, const int* ys, KVL_RASTER* r)
{
    if (!r || !KVL_PAGE_OUTPUT || n < 3)
        return;
    if (n == 3) {
        Fill_Triangle(xs[0], ys[0], xs[1], ys[1], xs[2], ys[2], pattern, r);
        return;
    }
    fill_rows(n, pattern, xs, ys, r);
}

namespace {

// The parallelogram p0 p1 p2 p3 as the triangles p0 p1 p2 and p2 p3 p0,
// filled in one pass. Where a row meets the shared diagonal, both
// triangles' spans hold the diagonal's pixels, so their union is one span
// from the leftmost to the rightmost pixel of all five edges; the rows
// beyond the diagonal's ends belong to one triangle alone (in a
// parallelogram p1 and p3 lie on opposite ends), where the same rule gives
// that triangle's span.
void fill_band(int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3, int pattern,
               KVL_RASTER* r)
{
    const auto inside = [](int v) { return v >= -KVL_COORD_LIMIT && v <= KVL_COORD_LIMIT; };
    if (!(inside(x0) && inside(y0) && inside(x1) && inside(y1) && inside(x2) && inside(y2) &&
          inside(x3) && inside(y3))) {
        // Corners clamped by the triangle fill are no parallelogram.
        Fill_Triangle(x0, y0, x1, y1, x2, y2, pattern, r);
        Fill_Triangle(x2, y2, x3, y3, x0, y0, pattern, r);
        return;
    }
    if (r->height <= 0)
        return;
    const Edge edges[5] = {make_edge(x0, y0, x1, y1), make_edge(x1, y1, x2, y2),
                           make_edge(x2, y2, x0, y0), make_edge(x2, y2, x3, y3),
                           make_edge(x3, y3, x0, y0)};
    const long long first = std::max(std::min({y0, y1, y2, y3}), 0);
    const long long last = std::min(std::max({y0, y1, y2, y3}), r->height - 1);
    if (first <= last)
        fill_edge_rows(edges, 5, first, last, pattern, r);
}

} // namespace

void Raster_Thick_Line_Device(int x1, int y1, int x2, int y2, int colour, int w, KVL_RASTER* r)
{
    if (!r || !KVL_PAGE_OUTPUT)
        return;
    // The band's corners lie a width beside the ends: clamped ends keep
    // them inside an int.
    x1 = Clamp_Coord(x1), y1 = Clamp_Coord(y1), x2 = Clamp_Coord(x2), y2 = Clamp_Coord(y2);
    int a = x2, b = y2, c = x1, d = y1;
    if (x1 > x2) {
        a = x1, b = y1, c = x2, d = y2;
    }
    if (w <= 1 && (colour == 0 || colour == 1)) {
        if (colour)
            Raster_Draw_Line(c, d, a, b, r);
        else
            Raster_Erase_Line(c, d, a, b, r);
        return;
    }
    const int f = colour == 0 ? 0 : (colour >= 2 && colour <= 75) ? colour : 55;
    const int opaque = KVL_FILL_OPAQUE, transparent = KVL_FILL_TRANSPARENT;
    KVL_FILL_OPAQUE = 1;
    KVL_FILL_TRANSPARENT = 0;
    const double dx = double(a) - c, dy = double(b) - d, len = std::sqrt(dx * dx + dy * dy);
    const double ux = len > 0 ? dx / len : 1.0, uy = len > 0 ? dy / len : 0.0;
    if (w <= 3) {
        const double t = (w + 0.1) * 0.5;
        const int u = int(t * (uy + ux)), v = int(t * (ux - uy));
        fill_band(c - v, d - u, a + u, b - v, a + v, b + u, c - u, d + v, f, r);
    } else {
        static const double dirs[4][2] = {
            {0, -1}, {-0.8660254, -0.5}, {-0.8660254, 0.5}, {0, 1}};
        const double h = (w + 0.5) * 0.5, gx = ux * h, gy = uy * h;
        int xs[8], ys[8];
        for (int i = 0; i < 4; ++i) {
            const int kx = int(gx * dirs[i][0] - gy * dirs[i][1]);
            const int ky = int(gx * dirs[i][1] + gy * dirs[i][0]);
            xs[i] = c + kx, ys[i] = d + ky;
            xs[4 + i] = a - kx, ys[4 + i] = b - ky;
        }
        Fill_Octagon(f, xs, ys, r);
    }
    KVL_FILL_OPAQUE = opaque;
    KVL_FILL_TRANSPARENT = transparent;
}

void Draw_Node_Marker(int x, int y, KVL_RASTER* r)
{
    if (!r || !KVL_PAGE_OUTPUT)
        return;
    static const int half[11] = {2, 3, 4, 5, 5, 5, 5, 5, 4, 3, 2};
    for (int i = 0; i < 11; ++i)
        Raster_Erase_Line(x - half[i], y - 5 + i, x + half[i] + 1, y - 5 + i, r);
    static const int sides[8][4] = {{-2, -6, 2, -6}, {2, -6, 6, -2}, {6, -2, 6, 2},
                                    {2, 6, 6, 2},    {-2, 6, 2, 6},  {-6, 2, -2, 6},
                                    {-6, 2, -6, -2}, {-6, -2, -2, -6}};
    for (const auto& s : sides) {
        int xa = x + s[0], ya = y + s[1], xb = x + s[2], yb = y + s[3];
        if (xa > xb) {
            std::swap(xa, xb);
            std::swap(ya, yb);
        }
        Raster_Draw_Line(xa, ya, xb, yb, r);
        Raster_Put_Pixel(xb, yb, 1, r);
    }
}
