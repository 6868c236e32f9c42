// Triangles of finite-element pictures: solid triangles, their edges and
// iso-line grids, contour scales with colour bands and contour lines, and
// the combined drawers that draw one triangle with any mix of these from an
// option record. Coordinates are int32 pixels of the back buffer (y grows
// downwards), values single-precision floats. Everything is drawn with the
// pixel layer (qvepx.h): clipped to the viewport, in the foreground colour,
// with the fill pattern and drawing operation where a primitive says so.
#pragma once
#include <cstddef>
#include <cstdint>

// ---- Triangles, edges, iso-line grids ----------------------------------------
// The edge option of pxSetFlags (bit 0) shifts every span's left end one
// pixel right and leaves out a triangle's top row, so triangles that share
// an edge never draw it twice (exclusive-or drawing, two-colour patterns).

// Fills the triangle with pxScan spans (pattern and operation apply). 0.
int pxTri(int x0, int y0, int x1, int y1, int x2, int y2);
// Draws one edge as the runs of the edge walker: each row holds every x at
// which a fill along this edge stops, so outlines meet fills without gaps. 0.
int pxTriEdge(int x0, int y0, int x1, int y1);
// Dots every pixel of the triangle whose value range contains a whole
// multiple of `step`, from the plane through the three corner values;
// nothing when step <= 0. 0.
int pxTriGrid(int x0, int y0, float val0, int x1, int y1, float val1, int x2, int y2, float val2,
              float step);

// ---- Contour scales ------------------------------------------------------------
// Five band scales and five line scales, numbered 0..4. `flags`: the low
// byte is the interpolation mode 0..3 (mode m puts m mixed steps between two
// colours); 0x100 means `levels` holds only the first level and the
// distance (level i = levels[0] + i * levels[1]). Levels ascend. Results 0,
// or -1 for bad arguments (scale untouched) or when memory runs out (a band
// scale is then reset to colours[0] alone, a line scale emptied).
int pxSCnt4(unsigned scale, int n, const float* levels, int nc, const int* colors, int flags);
int pxSCnt(unsigned scale, int n, const float* levels, int nc, const int16_t* colors, int flags);
// Line scales; nc may be 0 when n is 0 (which empties the scale).
int pxSCnL4(unsigned scale, int n, const float* levels, int nc, const int* colors, int flags);
int pxSCnL(unsigned scale, int n, const float* levels, int nc, const int16_t* colors, int flags);

// Colour bands of a band scale across the triangle. A triangle inside one
// solid band is a plain fill (pattern and operation apply); split spans are
// copied plainly. 0; -1 when the scale number exceeds 4.
int pxCnt3(int x0, int y0, float val0, int x1, int y1, float val1, int x2, int y2, float val2,
           unsigned scale);
// Contour lines of a line scale across the triangle (pxLine, line style and
// operation apply). 0; -1 when the scale number exceeds 4.
int pxCnL3(int x0, int y0, float val0, int x1, int y1, float val1, int x2, int y2, float val2,
           unsigned scale);

// ---- Combined drawers ------------------------------------------------------------
// Flag bits of the option records.
enum {
    PX_TRI_FILL = 0x001,
    PX_TRI_BANDS = 0x002,
    PX_TRI_GRID1 = 0x008,
    PX_TRI_GRID2 = 0x010,
    PX_TRI_EDGE1 = 0x020,
    PX_TRI_EDGE2 = 0x040,
    PX_TRI_EDGE3 = 0x080,
    PX_TRI_DOT1 = 0x100,
    PX_TRI_DOT2 = 0x200,
    PX_TRI_DOT3 = 0x400,
};

// Colours are px colour values; a negative colour or scale switches its
// element off. Corner indices 0..2 name the corners in argument order; edge
// index i runs from corner i to corner i + 1 (edge 2 back to corner 0).
// The 16-bit record of pxTriEx:
struct PX_TRI_OPTIONS {
    uint16_t flags;
    int16_t fill_color;
    int16_t band_scale;
    int16_t reserved1;
    int16_t grid_color[2];
    int16_t edge_index[3];
    int16_t edge_color[3];
    int16_t dot_corner[3];
    int16_t dot_color[3];
    int16_t reserved2[3];
    float band_val[3];
    float grid1_val[3];
    float grid1_step;
    float grid2_val[3];
    float grid2_step;
};

// The 32-bit record of pxTriEx4, the same elements as int32.
struct PX_TRI_OPTIONS4 {
    int32_t flags;
    int32_t fill_color;
    int32_t band_scale;
    int32_t reserved1;
    int32_t grid_color[2];
    int32_t edge_index[3];
    int32_t edge_color[3];
    int32_t dot_corner[3];
    int32_t dot_color[3];
    int32_t reserved2[3];
    float band_val[3];
    float grid1_val[3];
    float grid1_step;
    float grid2_val[3];
    float grid2_step;
};

// Programs keep these records in files and pass them between modules: the
// layout is part of the interface.
static_assert(sizeof(PX_TRI_OPTIONS) == 88);
static_assert(offsetof(PX_TRI_OPTIONS, fill_color) == 2);
static_assert(offsetof(PX_TRI_OPTIONS, band_scale) == 4);
static_assert(offsetof(PX_TRI_OPTIONS, reserved1) == 6);
static_assert(offsetof(PX_TRI_OPTIONS, grid_color) == 8);
static_assert(offsetof(PX_TRI_OPTIONS, edge_index) == 12);
static_assert(offsetof(PX_TRI_OPTIONS, edge_color) == 18);
static_assert(offsetof(PX_TRI_OPTIONS, dot_corner) == 24);
static_assert(offsetof(PX_TRI_OPTIONS, dot_color) == 30);
static_assert(offsetof(PX_TRI_OPTIONS, reserved2) == 36);
static_assert(offsetof(PX_TRI_OPTIONS, band_val) == 44);
static_assert(offsetof(PX_TRI_OPTIONS, grid1_val) == 56);
static_assert(offsetof(PX_TRI_OPTIONS, grid1_step) == 68);
static_assert(offsetof(PX_TRI_OPTIONS, grid2_val) == 72);
static_assert(offsetof(PX_TRI_OPTIONS, grid2_step) == 84);

static_assert(sizeof(PX_TRI_OPTIONS4) == 128);
static_assert(offsetof(PX_TRI_OPTIONS4, fill_color) == 4);
static_assert(offsetof(PX_TRI_OPTIONS4, band_scale) == 8);
static_assert(offsetof(PX_TRI_OPTIONS4, reserved1) == 12);
static_assert(offsetof(PX_TRI_OPTIONS4, grid_color) == 16);
static_assert(offsetof(PX_TRI_OPTIONS4, edge_index) == 24);
static_assert(offsetof(PX_TRI_OPTIONS4, edge_color) == 36);
static_assert(offsetof(PX_TRI_OPTIONS4, dot_corner) == 48);
static_assert(offsetof(PX_TRI_OPTIONS4, dot_color) == 60);
static_assert(offsetof(PX_TRI_OPTIONS4, reserved2) == 72);
static_assert(offsetof(PX_TRI_OPTIONS4, band_val) == 84);
static_assert(offsetof(PX_TRI_OPTIONS4, grid1_val) == 96);
static_assert(offsetof(PX_TRI_OPTIONS4, grid1_step) == 108);
static_assert(offsetof(PX_TRI_OPTIONS4, grid2_val) == 112);
static_assert(offsetof(PX_TRI_OPTIONS4, grid2_step) == 124);

// Draws the triangle's elements in this order: bands (or the plain fill),
// grid 1, grid 2, edges 1..3, corner dots 1..3. Nothing for a null record
// or when no flag bit of 0xFFF is set. Leaves the foreground colour at the
// last colour set. 0.
int pxTriEx4(int x0, int y0, int x1, int y1, int x2, int y2, const PX_TRI_OPTIONS4* opt);
int pxTriEx(int x0, int y0, int x1, int y1, int x2, int y2, const PX_TRI_OPTIONS* opt);
// Widens a 16-bit record: the flag word without sign, every other integer
// with sign; the floats copied. Nothing when either pointer is null.
void pxCopyTriEx4Args(const PX_TRI_OPTIONS* src, PX_TRI_OPTIONS4* dst);
