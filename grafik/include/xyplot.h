// X/y plots of print lists: the plot object (a stack of diagrams, the
// frames, over one parameter axis divided into segments between numbered
// nodes), the #SHOWXYPLOT block it is read from and written to, and its
// life cycle. Drawing and the plot window are in xyplotwin.h.
//
// Every stream operation goes through the client I/O hook table
// (qvestdio.h), so the client's run time owns the FILE objects.
#pragma once
#include <cstdint>
#include <cstdio>

// Label lines in three groups (drawn in different fonts); `lines` holds the
// lines of all groups in order, NULL when all counts are 0.
struct XYPLOT_HEADER_LINES {
    int32_t count[3];
    char** lines;
    char** group2; // first line of group 2 inside `lines`
    char** group3; // first line of group 3 inside `lines`
};

struct XYPLOT_SEGMENT {
    int32_t nr1;  // node number at the start; <= 0 means no node
    int32_t nr2;  // node number at the end
    float param1; // parameter at the start
    float param2; // parameter at the end
};

struct XYPLOT_CURVE {
    XYPLOT_HEADER_LINES header;
    float* values; // 2 x nSegments: start and end value of each segment; NULL without segments
    int32_t type;  // carried through unchanged
};

struct XYPLOT_FRAME {
    XYPLOT_HEADER_LINES header;
    int32_t nPlots; // a negative count read from a block stays and means no curves
    XYPLOT_CURVE* curves;
    float minvalue, maxvalue;
    int32_t type; // drawing bits (XYPLOT_FRAME_* in xyplotwin.h)
};

// The placement of a shown plot (the area copied in at activation, then the
// layout's results).
struct XYPLOT_WINDOW {
    int32_t area[14];
    int32_t geometry[4]; // members needed, needed width, needed height, rows that fit
    int32_t options;     // working options
    int32_t originX, originY;
    int32_t firstRow, firstColumn;       // shown now (firstColumn 0: axis band not drawn)
    int32_t maxFirstRow, maxFirstColumn; // the largest first row and column
    int32_t columnFrom, columnTo;        // the plot's column range
    int32_t visibleRows, visibleColumns;
    int32_t diagramLeft, rowsTop, diagramRight, rowsBottom;
    int32_t labelLeft, labelRight;
    int32_t boxLeft;
    int32_t labelBoxRight;
    int32_t plotLeft, plotTop, plotRight, plotBottom;
    int32_t middleTop, middleBottom;
    int32_t axisTop, axisBottom;
    int32_t titleX, titleY;
    int32_t columnWidth, rowHeight;
    int32_t members[10]; // sheet members: 0 horizontal slider, 3 vertical slider, 7 area
};

struct XYPLOT {
    XYPLOT_HEADER_LINES header; // the title lines
    int32_t nSegments;
    int32_t nFrames;
    XYPLOT_SEGMENT* segments; // in increasing parameter order
    XYPLOT_FRAME* frames;     // drawn top to bottom
    float minparam, maxparam;
    int32_t rows;          // rows of the window grid (nFrames after reading)
    int32_t columns;       // grid columns the whole parameter range spans
    int32_t minLabelWidth; // least width of the label column in pixels
    int32_t firstColumn, lastColumn;
    int32_t middleBand;  // height of the band between title and diagrams (0: none)
    int32_t axisBand;    // height of the parameter-axis band
    float printSizes[3]; // centimetres of the printed diagram
    int32_t plotType;    // carried through unchanged
    int32_t options;     // 0x40: node numbers printed as characters
    int32_t state;       // XYPLOT_VALID, XYPLOT_SHOWN
    XYPLOT_WINDOW window;
};

enum : int32_t { XYPLOT_VALID = 1, XYPLOT_SHOWN = 2 };

// The window state is 59 words: the 14 of the area and 45 of the layout.
static_assert(sizeof(XYPLOT_WINDOW) == 59 * sizeof(int32_t));

// A new valid plot without header lines, segments or frames; NULL when
// memory runs out.
XYPLOT* newEmptyXYPlot();
// Reads one #SHOWXYPLOT block (the keyword line may be missing: a block may
// start with its header counts) into a new plot; NULL for a damaged or
// incomplete block, with nothing left allocated.
XYPLOT* readXYPlotFromFILE(FILE* stream);
// Writes the block; 1, or 0 for a NULL stream or plot or a failing write.
int printXYPlot(FILE* stream, const XYPLOT* plot);
// Frees the plot and all it owns: 1, or 0 (nothing freed) for NULL or an
// invalid plot. A shown plot must be deactivated first.
int deleteXYPlot(XYPLOT* plot);
// Gives `target` the contents of `source` and frees the source record; a
// shown target is laid out and redrawn. 1, or 0 when either is NULL or
// invalid (a distinct source is freed all the same).
int assignXYPlot(XYPLOT* target, XYPLOT* source);
// Replaces the plot's contents by the next block of the stream; 0 when it
// cannot be read (the plot keeps its contents).
int refreshXYPlot(XYPLOT* plot, FILE* stream);
