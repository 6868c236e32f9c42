// Private links between the modules of the x/y plot.
#pragma once
#include "xyplot.h"

#include "qvepx.h"

#include <cstddef>

// Frees everything the content fields own and zeroes them (the record
// itself, its state and its window stay).
void xyplotFreeContents(XYPLOT* plot);
// Lays a shown plot out again after its contents changed and redraws it,
// going to the wished first row and column of its area.
void xyplotShowNewContents(XYPLOT* plot);
// The content fields of the record: everything before the state flags.
inline constexpr std::size_t XYPLOT_CONTENT_SIZE = offsetof(XYPLOT, state);

// ---- Frame drawing state shared by the window and the simple frames ----------------------

// The eight drawing operations of the diagrams: plain or through the
// current turning of the user frame.
struct XYPLOT_DRAW_OPS {
    int (*qvwp)(int* x0, int* y0, int* x1, int* y1);
    int (*view)(int x0, int y0, int x1, int y1);
    int (*line)(int x0, int y0, int x1, int y1);
    int (*rect)(int x0, int y0, int x1, int y1);
    // a 1-bit picture with its top-left corner at (x, y)
    int (*mask)(int x, int y, int w, int h, const unsigned char* bits, int bytes_per_row);
    int (*tri)(int x0, int y0, int x1, int y1, int x2, int y2);
    int (*trigrid)(int x0, int y0, float v0, int x1, int y1, float v1, int x2, int y2, float v2,
                   float step);
    int (*number)(int x, int y, double value, int number_flags, int width, int digits, int decimals,
                  int box_color, int line_color, int flags);
};
extern const XYPLOT_DRAW_OPS* xyplotOps;
void xyplotUseTurnedOps(bool turned);

// Fills the colour table on first use; colour i of the table.
void xyplotEnsureColours();
int xyplotColour(int index);

// The current mappings: pixel = value * scale + offset, and back.
struct XYPLOT_MAPPING {
    float scale, offset;
    float inv_scale, inv_offset;
};
extern XYPLOT_MAPPING xyplotParamMap, xyplotValueMap;
// The larger and the smaller end of the current frame's value range.
extern float xyplotRangeHigh, xyplotRangeLow;
// A mapping from value a at pixel pa to value b at pixel pb (scale 1 when
// the values are equal), with the half pixel of rounding in the forward
// offset.
XYPLOT_MAPPING xyplotMakeMapping(float a, float b, int pa, int pb);
int xyplotParamToPixel(float p);
float xyplotPixelToParam(int x);
int xyplotValueToPixel(float v);
float xyplotPixelToValue(int y);

// Collects a drawing call's changes in the back buffer and shows them once
// at its end.
struct XYPlotBuffered {
    int prev;
    XYPlotBuffered() : prev(pxBuff(-1)) {}
    ~XYPlotBuffered() {
        if (prev == -1)
            pxFlsh();
        else
            pxBuff(prev); // leaving collection shows the back buffer
    }
    XYPlotBuffered(const XYPlotBuffered&) = delete;
    XYPlotBuffered& operator=(const XYPlotBuffered&) = delete;
};
