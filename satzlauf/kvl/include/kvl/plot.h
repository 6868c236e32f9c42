// Axes and curves of x/y plots: the axis drawer driven by one axis record
// (lines, ticks, labels, grids, arrowheads), the plot's parameter and value
// mappings, and the curves of a frame with their filled and hatched areas,
// cut marks of one-sided frames and the labels of the zone extremes.
#pragma once
#include "kvl/interp.h"

enum {
    KVL_AXIS_TOP = 0x001,
    KVL_AXIS_BOTTOM = 0x002,
    KVL_AXIS_LEFT = 0x004,
    KVL_AXIS_RIGHT = 0x008,
    KVL_AXIS_ARROW_UP = 0x010,
    KVL_AXIS_ARROW_DOWN = 0x020,
    KVL_AXIS_ARROW_LEFT = 0x040,
    KVL_AXIS_ARROW_RIGHT = 0x080,
    KVL_AXIS_ABSOLUTE = 0x100,
    KVL_AXIS_GRID_H = 0x200,
    KVL_AXIS_GRID_V = 0x400,
};

struct KVL_PLOT_AXIS {
    int left, top, right, bottom;
    int inset_left, inset_top, inset_right, inset_bottom;
    int band;
    int flags;
    int fill;   // background pattern, -1 none
    int colour; // line colour as for Raster_Draw_Thick_Line
    const BITFONT* font[2];
    KVL_RASTER* raster;
    int (*map_x)(double value);
    int (*map_y)(double value);
    double (*unmap_x)(int x);
    double (*unmap_y)(int y);
    double larger, smaller; // the current frame's value range
    int font_height[2];
};
extern KVL_PLOT_AXIS KVL_AXIS;
// Sets the record to its defaults (identity mappings relative to the area).
void Reset_Plot_Axis();

int Axis_Default_Map_X(double value);
int Axis_Default_Map_Y(double value);
double Axis_Default_Unmap_X(int x);
double Axis_Default_Unmap_Y(int y);

// The plot's mappings: parameters over x1..x2, values over yt..yb (vtop
// shown at yt, vbottom at yb).
void Set_Plot_Parameter_Mapping(double pmin, double pmax, int x1, int x2);
void Set_Plot_Value_Mapping(double vtop, double vbottom, int yt, int yb);
int Plot_Map_Parameter(double p);
int Plot_Map_Value(double v);
double Plot_Unmap_Parameter(int x);
double Plot_Unmap_Value(int y);

// The label format a step asks for; a step of 0.009 or less becomes 1.
const char* Plot_Step_Format(double* step);
// The step and format of an axis with the given label ranges and line
// lengths (a length of 0: that direction has no labels); 0 when nothing is
// labelled.
int Plot_Axis_Step(const double* low, const double* high, const int* length, int m_width, double* step,
                   const char** format);
void Draw_Plot_Axis(int extension_above, int extension_below, KVL_RASTER* raster);

// ---- Curves ----------------------------------------------------------------------
// 1 on colour devices: areas in colour, labels on a yellow ground.
extern int KVL_PLOT_COLOUR_CURVES;
struct KVL_PLOT_FRAME_VIEW {
    int segments;
    const float* p_start; // parameter at each segment's start and end
    const float* p_end;
    int curves;
    const float* const* values; // per curve 2 values per segment
    int flags;                  // frame flags
};
enum { KVL_PLOT_ZONES = 12 };
struct KVL_PLOT_ZONE {
    double max_value;
    int max_x, max_curve; // curve 0: zone empty
    double min_value;
    int min_x, min_curve;
};
extern KVL_PLOT_ZONE KVL_PLOT_ZONE_TABLE[KVL_PLOT_ZONES];
extern int KVL_PLOT_X1, KVL_PLOT_X2; // the plot area of the zones
void Clear_Plot_Zones(int x1, int x2);
void Track_Zone_Extremes(int xa, int xb, int curve, double va, double vb);
// The extremes that get a label, after dropping the non-extremes and the
// insignificant ones: per zone whether its minimum and maximum are kept.
void Select_Zone_Extremes(int frame_flags, bool keep_min[KVL_PLOT_ZONES], bool keep_max[KVL_PLOT_ZONES]);

void Fill_Plot_Triangle(int x1, int y1, int x2, int y2, int x3, int y3, int pattern, KVL_RASTER* raster);
void Hatch_Plot_Area(int xa, int ya1, int ya2, int xb, int yb1, int yb2, int x0, int spacing,
                     KVL_RASTER* raster);
void Draw_Cut_Mark(int xa, int xb, int y0, int ymax, int flags, KVL_RASTER* raster);
void Draw_Plot_Frame_Curves(const KVL_PLOT_FRAME_VIEW* frame, int x1, int x2, KVL_RASTER* raster);

// ---- Plots on the page ------------------------------------------------------------
// What the plot keyword reads of a plot block, with its texts as caption
// line groups.
struct KVL_XY_SEGMENT_VIEW {
    int nr1, nr2; // node numbers at start and end (0 or less: none)
    float p1, p2;
};
enum { KVL_XY_CURVE_CAPTIONS = 10 };
struct KVL_XY_FRAME_INFO {
    int flags;
    float vmin, vmax;
    int curves;
    const float* const* values; // per curve 2 values per segment
    KVL_CAPTION_LINES caption;
    const KVL_CAPTION_LINES* curve_captions; // one per curve
};
struct KVL_XY_PLOT_VIEW {
    float a2, a3; // plot width and frame height in cm (0 or less: 13 and 3.5)
    int segments;
    const KVL_XY_SEGMENT_VIEW* segment;
    float pmin, pmax;
    int flags; // 0x40 node numbers as letters, 0x200 no segment axis
    int frames;
    const KVL_XY_FRAME_INFO* frame;
    const char* title; // the viewer's caption entry (null: none)
};
// Plot width and frame height in dots.
void XY_Plot_Size(float a2, float a3, int* width, int* frame_height);
// The node marks of the segment axis: their parameters and labels, each
// node once (a start node equal to the end node before it is not drawn
// again). Returns the count (at most max are stored).
int XY_Plot_Nodes(const KVL_XY_PLOT_VIEW* plot, float* at, char (*labels)[24], int max);
// The segment axis raster (node band, axis line, ticks, labels, nodes).
KVL_RASTER* XY_Segment_Axis_Raster(const KVL_XY_PLOT_VIEW* plot, int width);
// Sets the plot on the page under its caption raster (or none): 1 done, 0
// when a page end went back to an open block, -1 when not even one line of
// a frame fits on an empty page.
int Set_XY_Plot_On_Page(const KVL_XY_PLOT_VIEW* plot, KVL_RASTER* caption);

// #SHOWXYPLOT: reads the plot block from the current list and sets it; a
// block that cannot be read, or a plot that cannot be set, is reported on
// the console.
void SHOWXYPLOT_Handler();
