// Filled shapes on a page raster: triangles, octagons and polygons by scan
// lines, thick lines as filled bands, and the node marker. Points are raster
// pixels (x right, y down) held in 32 bits; geometry far outside the raster
// is clamped to KVL_COORD_LIMIT so that no product overflows and nothing
// wraps round into the raster.
#pragma once
#include "kvlraster/raster.h"

constexpr int KVL_COORD_LIMIT = 1 << 22;
int Clamp_Coord(long long v);
int Clamp_Coord_Float(double v);

// Rows top to bottom between the triangle's edges, each edge counted with
// all its pixels; rows outside the raster are left out. Gated and clipped.
void Fill_Triangle(int x1, int y1, int x2, int y2, int x3, int y3, int pattern, KVL_RASTER* r);
// The same while page output is on (Fill_Triangle is already gated).
void Fill_Triangle_On_Page(int x1, int y1, int x2, int y2, int x3, int y3, int pattern,
                           KVL_RASTER* r);
// Eight corners, filled by the even-odd rule at the rows' centre lines;
// at most 50 crossings per row. Gated and clipped.
void Fill_Octagon(int pattern, const int xs[8], const int ys[8], KVL_RASTER* r);
// The spans of one row of an n-point polygon (edges closed from the last
// point to the first), sorted into `crossings`: the number of spans, -2
// when more than `capacity` crossings come, -3 for an odd count, 0 for n < 1.
int Raster_Polygon_Crossings(int n, const int* xs, const int* ys, int y, int capacity,
                             int* crossings);
// n >= 3 points filled by rows; a row with too many or an odd number of
// crossings stays empty. Gated and clipped.
void Fill_Polygon(int n, int pattern, const int* xs, const int* ys, KVL_RASTER* r);
// A line of a device width: at most 1 with colour 0 or 1 one pixel wide
// (erased or drawn), else a band in the fill pattern of the colour (0 white,
// 1 solid, 2..75 that pattern, else solid) in replace mode: widths up to 3
// a rectangle reaching (w + 0.1) / 2 beyond both ends, wider ones an
// eight-cornered band with half-hexagon caps. Gated.
void Raster_Thick_Line_Device(int x1, int y1, int x2, int y2, int colour, int width,
                              KVL_RASTER* r);
// The 13 x 13 pixel octagon of a node with a cleared inside. Gated.
void Draw_Node_Marker(int x, int y, KVL_RASTER* r);
