// X/y plots on the screen: the colour table shared by all plots, the
// drawing of one frame into a rectangle, the plot window inside a property
// sheet, and simple frames that a program describes by a value call-back
// (written as blocks, drawn directly or used for their mapping).
#pragma once
#include "xyplot.h"

#include <cstdint>
#include <cstdio>

// Frame type bits.
enum : int32_t {
    XYPLOT_FRAME_DOWNWARDS = 0x1,   // values grow downwards (minvalue at the top)
    XYPLOT_FRAME_ENVELOPE = 0x2,    // envelope; wrong signs count as 0, warning marks
    XYPLOT_FRAME_BAND = 0x4,        // band between the first two curves
    XYPLOT_FRAME_GRID_Y = 0x8,      // horizontal grid lines at the value ticks
    XYPLOT_FRAME_GRID_X = 0x10,     // vertical grid lines at the parameter ticks
    XYPLOT_FRAME_NODE_LINES = 0x20, // vertical lines at the inner nodes
    XYPLOT_FRAME_NO_HATCH = 0x40,
    XYPLOT_FRAME_LABEL_ENDS = 0x1000, // the end bins keep their labels
    XYPLOT_FRAME_LABEL_MIN = 0x2000,  // smallest value labelled even near zero
    XYPLOT_FRAME_LABEL_MAX = 0x4000,  // largest value labelled even near zero
    XYPLOT_FRAME_NODES_UNCLIPPED = 0x10000,
    XYPLOT_FRAME_TURNED = 0x1000000, // simple frames: drawn through the turned primitives
};

// ---- Colours and frame drawing -------------------------------------------------------------
// 16 colours; entries of -10000 are left unchanged. 1, or 0 for NULL.
int setXYPlotColours(const int32_t* colours);
int getXYPlotColours(int32_t* colours);

// Sets the parameter mapping: minparam to pixel x0, maxparam to x1.
void setXYPlotParamMapping(const XYPLOT* plot, int x0, int x1);
// Sets the frame's value mapping and draws its grid, node lines and (when
// axis_left < axis_limit) its value axis.
int Draw_XY_Plot_Value_Axis(int n_segments, const XYPLOT_SEGMENT* segments,
                            const XYPLOT_FRAME* frame, int axis_left, int row_top, int axis_limit,
                            int row_bottom, int diagram_left, int diagram_right);
// Draws the frame's curves with the current mappings.
int Draw_XY_Plot_Curves(const XYPLOT* plot, const XYPLOT_FRAME* frame, int left, int top, int right,
                        int bottom);

// ---- Plot window in a property sheet ------------------------------------------------------------
// The placement block: options, rectangle x0 y0 x1 y1, four unused words,
// button base, wished first row and column, row divisor, rows shown.
typedef int32_t XYPLOT_AREA[14];

enum : int32_t {
    XYPLOT_NO_HSLIDER = 0x4,
    XYPLOT_NO_VSLIDER = 0x8,
    XYPLOT_NO_AXIS_BAND = 0x20,
    XYPLOT_NODE_CHARACTERS = 0x40,
    XYPLOT_NO_LABEL_MEASURE = 0x100,
    XYPLOT_HSLIDER = 0x400,
    XYPLOT_VSLIDER = 0x800,
    XYPLOT_NO_TITLE = 0x1000,
    XYPLOT_NO_MIDDLE_BAND = 0x2000,
    XYPLOT_NO_TITLE_WIDTH = 0x4000,
    XYPLOT_NO_LABELS = 0x8000,
};

// Geometry: members needed (10), needed width, needed height, rows that fit.
int getXYPlotInfo(XYPLOT* plot, const int32_t* area, int32_t* geometry);
int activateXYPlot(XYPLOT* plot, const int32_t* area);
int scrollXYPlot(XYPLOT* plot, int unused1, int unused2, int column, int row);
int updateXYPlot();
int getXYPlotButton(const XYPLOT* plot, int member);
int deactivateXYPlot(XYPLOT* plot);
int redrawXYPlot(XYPLOT* plot, int flags, int rows_shown);

// ---- Simple frames
// ------------------------------------------------------------------------------- which -1: node
// numbers at the segment's ends (> 0 a node); 0: param1 and param2; k (1 .. nPlots): curve k's
// values at the ends.
typedef void (*XYPLOT_VALUE_FCT)(int which, int segment, void* data, double* first, double* second);

struct XYPLOT_SIMPLE_FRAME {
    int32_t reserved;
    int32_t x0, y0, x1, y1;
    int32_t nSegments;
    int32_t nPlots;
    XYPLOT_VALUE_FCT values;
    void* data;
    float minparam, maxparam;
    float minvalue, maxvalue;
    int32_t type;
};

// Inverse {x offset, y offset, x scale, y scale}, then forward likewise;
// pixel = value * scale + offset.
struct XYPLOT_TRANSFORMATION {
    float inv_x_offset, inv_y_offset, inv_x_scale, inv_y_scale;
    float x_offset, y_offset, x_scale, y_scale;
};

int printXYPlotSimpleHeader(FILE* stream, const XYPLOT_SIMPLE_FRAME* frame, int plot_type,
                            float size1, float size2, float size3, const char* header,
                            int frame_count);
int printXYPlotSimpleFrame(FILE* stream, const XYPLOT_SIMPLE_FRAME* frame, const char* header);
int getXYPlotSimpleFrameTransformation(const XYPLOT_SIMPLE_FRAME* frame,
                                       XYPLOT_TRANSFORMATION* out);
int trfXYPlotPoint(const XYPLOT_TRANSFORMATION* t, float x, float y, float* out_x, float* out_y);
int invTrfXYPlotPoint(const XYPLOT_TRANSFORMATION* t, float x, float y, float* out_x, float* out_y);
int drawXYPlotSimpleFrame(const XYPLOT_SIMPLE_FRAME* frame);
