// Filled shapes: triangles, octagons and polygons by rows, thick lines as
// bands, the node marker, and geometry far outside the raster.
#include "kvlraster/shapes.h"

#include "raster_test_util.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <random>
#include <string>

namespace {

// The columns of row y that hold ink, as "lo-hi" runs.
std::string runs(const KVL_RASTER* r, int y)
{
    std::string s;
    for (int x = 0; x < r->width; ++x) {
        if (!ink(r, x, y) || (x > 0 && ink(r, x - 1, y)))
            continue;
        int e = x;
        while (e + 1 < r->width && ink(r, e + 1, y))
            ++e;
        s += (s.empty() ? "" : " ") + std::to_string(x) + "-" + std::to_string(e);
    }
    return s;
}

TEST(Shapes, TriangleRowsIncludeTheirEdges)
{
    RasterPtr r = make_raster(40, 30);
    Fill_Triangle(0, 0, 10, 0, 0, 10, 55, r.get());
    EXPECT_EQ(runs(r.get(), 0), "0-10");
    EXPECT_EQ(runs(r.get(), 5), "0-5");
    EXPECT_EQ(runs(r.get(), 10), "0-0");
    EXPECT_EQ(runs(r.get(), 11), "");
    // A flat edge spreads over its row: the span takes all its pixels.
    RasterPtr flat = make_raster(40, 30);
    Fill_Triangle(0, 0, 30, 2, 0, 4, 55, flat.get());
    EXPECT_EQ(runs(flat.get(), 2), "0-30");
    EXPECT_EQ(runs(flat.get(), 0), "0-7");

    // Wholly below the raster: nothing; reaching above row 0: clipped rows
    // equal to those of the same triangle drawn lower down.
    RasterPtr below = make_raster(40, 30);
    Fill_Triangle(0, 40, 10, 40, 5, 60, 55, below.get());
    EXPECT_TRUE(ink_points(below.get()).empty());
    RasterPtr above = make_raster(40, 30), whole = make_raster(40, 30);
    Fill_Triangle(2, -10, 30, 5, 2, 15, 55, above.get());
    Fill_Triangle(2, 0, 30, 15, 2, 25, 55, whole.get());
    for (int y = 0; y <= 15; ++y)
        EXPECT_EQ(runs(above.get(), y), runs(whole.get(), y + 10)) << y;

    // Nothing while page output is off.
    Set_Page_Output(0);
    RasterPtr off = make_raster(40, 30);
    Fill_Triangle(0, 0, 10, 0, 0, 10, 55, off.get());
    Set_Page_Output(1);
    EXPECT_TRUE(ink_points(off.get()).empty());
}

// The columns an edge takes in row y, straight from the rule of a line
// stepped row by row (a quotient per row, as a reference).
void edge_columns(long long xa, long long ya, long long xb, long long yb, long long y,
                  long long& lo, long long& hi)
{
    if (ya > yb) {
        std::swap(xa, xb);
        std::swap(ya, yb);
    }
    const long long dy = yb - ya, dx = xb - xa, adx = dx < 0 ? -dx : dx, k = y - ya;
    if (dy == 0) {
        lo = std::min(xa, xb);
        hi = std::max(xa, xb);
        return;
    }
    long long a = k == 0 ? 0 : adx * (2 * k - 1) / (2 * dy) + 1;
    long long c = k == dy ? adx : adx * (2 * k + 1) / (2 * dy);
    if (c < a)
        a = c = (2 * adx * k + dy) / (2 * dy);
    lo = dx < 0 ? xa - c : xa + a;
    hi = dx < 0 ? xa - a : xa + c;
}

// Triangles of every kind (flat, steep, shallow, leaning either way, far
// beyond the raster on any side, huge): each row of the raster holds the
// span from the leftmost to the rightmost column its edges take there.
TEST(Shapes, TriangleRowsFollowTheirEdgesRowByRow)
{
    std::mt19937 gen(1998);
    const int w = 160, h = 120;
    for (int n = 0; n < 600; ++n) {
        const long long reach = n % 10 == 9 ? 3000000 : n % 3 == 0 ? 400 : 150;
        std::uniform_int_distribution<long long> xs(-reach, w + reach), ys(-reach, h + reach);
        long long px[3], py[3];
        for (int i = 0; i < 3; ++i)
            px[i] = xs(gen), py[i] = ys(gen);
        if (n % 7 == 0)
            py[1] = py[0]; // a flat edge
        RasterPtr r = make_raster(w, h);
        Fill_Triangle(int(px[0]), int(py[0]), int(px[1]), int(py[1]), int(px[2]), int(py[2]), 55,
                      r.get());
        for (int y = 0; y < h; ++y) {
            long long lo = LLONG_MAX, hi = LLONG_MIN;
            for (int i = 0; i < 3; ++i) {
                const int j = (i + 1) % 3;
                if (y < std::min(py[i], py[j]) || y > std::max(py[i], py[j]))
                    continue;
                long long a, c;
                edge_columns(px[i], py[i], px[j], py[j], y, a, c);
                lo = std::min(lo, a);
                hi = std::max(hi, c);
            }
            std::string want;
            if (lo <= hi && hi >= 0 && lo < w)
                want = std::to_string(std::max(lo, 0LL)) + "-" + std::to_string(std::min<long long>(hi, w - 1));
            ASSERT_EQ(runs(r.get(), y), want) << "Dreieck " << n << " Zeile " << y;
        }
    }
}

TEST(Shapes, PolygonCrossingsAndTheirLimits)
{
    const int sx[4] = {0, 10, 10, 0}, sy[4] = {0, 0, 10, 10};
    int c[50];
    EXPECT_EQ(Raster_Polygon_Crossings(4, sx, sy, 5, 50, c), 1);
    EXPECT_EQ(c[0], 0);
    EXPECT_EQ(c[1], 10);
    // The bottom row is outside (upper end excluded), the top row inside.
    EXPECT_EQ(Raster_Polygon_Crossings(4, sx, sy, 10, 50, c), 0);
    EXPECT_EQ(Raster_Polygon_Crossings(4, sx, sy, 0, 50, c), 1);
    EXPECT_EQ(Raster_Polygon_Crossings(0, sx, sy, 5, 50, c), 0);
    EXPECT_EQ(Raster_Polygon_Crossings(4, sx, sy, 5, 1, c), -2);

    // A comb of 26 teeth crosses row 5 52 times: more than 50, the row
    // stays empty while the rows of its back are filled.
    std::vector<int> xs, ys;
    for (int t = 0; t < 26; ++t) {
        xs.push_back(4 * t), ys.push_back(0);
        xs.push_back(4 * t + 2), ys.push_back(0);
        xs.push_back(4 * t + 2), ys.push_back(8);
        xs.push_back(4 * t + 4), ys.push_back(8);
    }
    xs.push_back(104), ys.push_back(12);
    xs.push_back(0), ys.push_back(12);
    RasterPtr r = make_raster(120, 20);
    Fill_Polygon(int(xs.size()), 55, xs.data(), ys.data(), r.get());
    EXPECT_EQ(runs(r.get(), 5), "");
    EXPECT_EQ(runs(r.get(), 10), "0-104");

    // A concave polygon: two spans where the notch is.
    const int px[5] = {0, 20, 20, 10, 0}, py[5] = {0, 0, 20, 5, 20};
    RasterPtr v = make_raster(30, 30);
    Fill_Polygon(5, 55, px, py, v.get());
    EXPECT_EQ(runs(v.get(), 15), "0-3 17-20");
}

TEST(Shapes, OctagonRowsStopAtTheRasterEdge)
{
    RasterPtr r = make_raster(20, 20);
    const int xs[8] = {25, 30, 30, 25, 15, 10, 10, 15}, ys[8] = {0, 5, 10, 15, 15, 10, 5, 0};
    Fill_Octagon(55, xs, ys, r.get());
    EXPECT_EQ(runs(r.get(), 7), "10-19");
    RasterPtr far = make_raster(20, 20);
    const int fx[8] = {25, 30, 30, 25, 21, 20, 20, 21};
    Fill_Octagon(55, fx, ys, far.get());
    EXPECT_TRUE(ink_points(far.get()).empty());
}

// Distance from (x, y) to the segment (ax, ay)-(bx, by).
double segment_distance(double x, double y, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(x - ax - t * dx, y - ay - t * dy);
}

TEST(Shapes, ThickLinesOfEveryWidthInEightDirections)
{
    const int dirs[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    for (int w = 1; w <= 12; ++w) {
        for (const auto& d : dirs) {
            RasterPtr r = make_raster(100, 100);
            const int ax = 50 - 20 * d[0], ay = 50 - 20 * d[1], bx = 50 + 20 * d[0],
                      by = 50 + 20 * d[1];
            Raster_Thick_Line_Device(ax, ay, bx, by, 1, w, r.get());
            // The centre line is covered (a one-pixel line stops short of
            // the end with the larger x) ...
            for (int i = 1; i < 40; ++i)
                ASSERT_TRUE(ink(r.get(), ax + i * d[0], ay + i * d[1]))
                    << "w " << w << " dir " << d[0] << "," << d[1] << " step " << i;
            // ... and nothing lies further than half the width and a cap away.
            for (const auto& p : ink_points(r.get()))
                ASSERT_LE(segment_distance(p.first, p.second, ax, ay, bx, by), w / 2.0 + 1.5)
                    << "w " << w << " at " << p.first << "," << p.second;
        }
    }
    // Band thickness across a horizontal line.
    const int thickness[13] = {0, 1, 3, 3, 4, 4, 6, 6, 8, 8, 10, 10, 12};
    for (int w = 1; w <= 12; ++w) {
        RasterPtr r = make_raster(60, 40);
        Raster_Thick_Line_Device(10, 20, 50, 20, 1, w, r.get());
        int n = 0;
        for (int y = 0; y < 40; ++y)
            n += ink(r.get(), 30, y);
        EXPECT_EQ(n, thickness[w]) << w;
    }
}

// A pen line of width 2 or 3 is a band of two triangles that share a
// diagonal; it is filled in one pass, which must give exactly the two
// triangles' pixels: lines in every direction and length, inside and across
// the raster's edges, in one bit and in colour with solid and patterned ink.
TEST(Shapes, ThinBandsAreTheirTwoTriangles)
{
    std::mt19937 rng(4711);
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int depth : {1, 32})
        for (int i = 0; i < 3000; ++i) {
            RasterPtr band = make_raster(64, 48, depth), two = make_raster(64, 48, depth);
            const int w = pick(2, 3), pattern = pick(0, 4) ? 1 : pick(2, 64);
            int x1 = pick(-20, 84), y1 = pick(-20, 68);
            int x2 = pick(0, 3) ? x1 + pick(-6, 6) : pick(-20, 84);
            int y2 = pick(0, 3) ? y1 + pick(-6, 6) : pick(-20, 68);
            KVL_FILL_OPAQUE = pick(0, 1);
            Raster_Thick_Line_Device(x1, y1, x2, y2, pattern, w, band.get());
            // The corners as the pen puts them a half width beside the ends.
            int a = x2, b = y2, c = x1, d = y1;
            if (x1 > x2)
                a = x1, b = y1, c = x2, d = y2;
            const double dx = double(a) - c, dy = double(b) - d, len = std::sqrt(dx * dx + dy * dy);
            const double ux = len > 0 ? dx / len : 1.0, uy = len > 0 ? dy / len : 0.0;
            const double t = (w + 0.1) * 0.5;
            const int u = int(t * (uy + ux)), v = int(t * (ux - uy));
            const int f = pattern == 1 ? 55 : pattern, opaque = KVL_FILL_OPAQUE;
            KVL_FILL_OPAQUE = 1;
            Fill_Triangle(c - v, d - u, a + u, b - v, a + v, b + u, f, two.get());
            Fill_Triangle(a + v, b + u, c - u, d + v, c - v, d - u, f, two.get());
            for (int y = 0; y < 48; ++y)
                ASSERT_EQ(runs(band.get(), y), runs(two.get(), y))
                    << "depth " << depth << " width " << w << " pattern " << pattern << " ("
                    << x1 << "," << y1 << ")-(" << x2 << "," << y2 << ") row " << y;
            ASSERT_EQ(0, std::memcmp(band->rows, two->rows, size_t(48) * band->stride));
            KVL_FILL_OPAQUE = opaque;
        }
    KVL_FILL_OPAQUE = 0;
}

TEST(Shapes, ThickLineColours)
{
    RasterPtr r = make_raster(40, 10);
    Raster_Thick_Line_Device(0, 5, 39, 5, 80, 3, r.get()); // any other colour: solid
    EXPECT_TRUE(ink(r.get(), 20, 4) && ink(r.get(), 20, 5) && ink(r.get(), 20, 6));
    Raster_Thick_Line_Device(0, 5, 39, 5, 0, 1, r.get()); // colour 0, width 1: erased
    EXPECT_FALSE(ink(r.get(), 20, 5));
    EXPECT_TRUE(ink(r.get(), 20, 4));
    // Width 1 and a pattern: the pattern's row, even in transparent mode.
    RasterPtr p = make_raster(40, 10);
    KVL_FILL_TRANSPARENT = 1;
    Raster_Thick_Line_Device(0, 0, 39, 0, 22, 1, p.get());
    KVL_FILL_TRANSPARENT = 0;
    EXPECT_EQ(runs(p.get(), 0), "0-0 8-8 16-16 24-24 32-32");
}

TEST(Shapes, FarGeometryIsClampedNotWrapped)
{
    RasterPtr r = make_raster(100, 100);
    // 16-bit coordinates would wrap 70000 round to 4464 and 65536 + 50 to 50.
    Raster_Thick_Line_Device(-3000000, 50, 3000000, 50, 1, 6, r.get());
    Fill_Triangle(65586, 10, 65600, 10, 65590, 20, 55, r.get());
    for (const auto& p : ink_points(r.get()))
        ASSERT_TRUE(p.second >= 47 && p.second <= 52) << p.first << "," << p.second;
    EXPECT_EQ(runs(r.get(), 50), "0-99");
    // Ends at the limits of an int: their differences would overflow and
    // the rows of the walk wrap round into the raster.
    RasterPtr lines = make_raster(100, 100);
    Raster_Draw_Line(20, INT_MIN + 300, 20, 60, lines.get());
    Raster_Draw_Thick_Line(40, INT_MAX - 5, 40, 70, 1, 5, lines.get());
    Raster_Draw_Line(INT_MIN, 90, INT_MAX, 90, lines.get());
    for (const auto& p : ink_points(lines.get()))
        ASSERT_TRUE((p.first == 20 && p.second <= 60) ||
                    (p.first >= 37 && p.first <= 43 && p.second >= 67) || p.second == 90)
            << p.first << "," << p.second;
    EXPECT_EQ(runs(lines.get(), 90), "0-99");
    EXPECT_EQ(runs(lines.get(), 0), "20-20");
    EXPECT_EQ(runs(lines.get(), 99), "38-42");
    EXPECT_EQ(Clamp_Coord(1LL << 40), KVL_COORD_LIMIT);
    EXPECT_EQ(Clamp_Coord_Float(-1e30), -KVL_COORD_LIMIT);
    EXPECT_EQ(Clamp_Coord_Float(std::nan("")), 0);
}

TEST(Shapes, NodeMarkerIsAClearedOctagon)
{
    RasterPtr r = make_raster(30, 30);
    Raster_Fill_Rect(0, 0, 29, 29, 55, r.get());
    Draw_Node_Marker(15, 15, r.get());
    EXPECT_FALSE(ink(r.get(), 15, 15));
    EXPECT_FALSE(ink(r.get(), 10, 15)); // x - 5 on the middle row: cleared
    EXPECT_TRUE(ink(r.get(), 9, 15));   // the outline at x - 6
    EXPECT_TRUE(ink(r.get(), 15, 9));   // and at y - 6
    EXPECT_TRUE(ink(r.get(), 0, 0));    // outside it nothing changes
    // At x = 3 it is clipped at the left edge.
    RasterPtr edge = make_raster(30, 30);
    Draw_Node_Marker(3, 15, edge.get());
    EXPECT_TRUE(ink(edge.get(), 0, 10));
    EXPECT_TRUE(ink(edge.get(), 9, 15));
}

} // namespace
