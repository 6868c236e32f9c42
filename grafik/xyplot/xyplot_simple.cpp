// Simple frames: one diagram described by the caller with a value
// call-back, written as #SHOWXYPLOT block parts, drawn straight into a
// rectangle of the screen, or handed out as its mapping between values and
// pixels so that a program can draw its own marks over the diagram.
#include "qvefont.h"
#include "qvestdio.h"
#include "xyplot_int.h"
#include "xyplotwin.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// A frame needs a value call-back and at least one segment. The negated comparison lets equal
// parameter bounds through, and refuses only a lower bound that is greater than the upper one.
bool usable(const XYPLOT_SIMPLE_FRAME* f) {
    return f && f->values && f->nSegments >= 1 && !(f->minparam > f->maxparam);
}

// The call-back delivers node numbers as doubles, so 0.1 is added before truncation: 6.95 becomes
// 7 and not 6. Zero and negative values become -1, the mark for "no node".
int node_number(double v) {
    return v > 0 ? int(v + 0.1) : -1;
}

} // namespace

// Returns 1 when the whole block head was written, otherwise 0; a failed write can leave the lines
// before it in the stream. The curves are not needed here, so nPlots is not checked. The diagrams
// follow through printXYPlotSimpleFrame.
int printXYPlotSimpleHeader(FILE* stream, const XYPLOT_SIMPLE_FRAME* frame, int plot_type,
                            float size1, float size2, float size3, const char* header,
                            int frame_count) {
    if (!stream || !usable(frame)) return 0;
    auto& io = *QVE_STDIO_FCT;
    if (io.fprintf(stream, "\n#SHOWXYPLOT\n%s\n", header ? header : "0 0 0") < 0) return 0;
    if (io.fprintf(stream, "%d %.2f %.2f %.2f\n", plot_type, double(size1), double(size2),
                   double(size3)) < 0)
        return 0;
    if (io.fprintf(stream, "%d %.6e %.6e\n", frame->nSegments, double(frame->minparam),
                   double(frame->maxparam)) < 0)
        return 0;
    for (int i = 0; i < frame->nSegments; ++i) {
        double n1 = 0, n2 = 0, p1 = 0, p2 = 0;
        // The first argument of the call-back selects what it delivers: -1 the node numbers at
        // both ends of segment i, 0 the parameters there, and 1 to nPlots the values of a curve.
        // The variables start at zero, so an end left unset counts as having no node.
        frame->values(-1, i, frame->data, &n1, &n2);
        frame->values(0, i, frame->data, &p1, &p2);
        if (io.fprintf(stream, " %d %.6e %d %.6e\n", node_number(n1), p1, node_number(n2), p2) < 0)
            return 0;
    }
    return io.fprintf(stream, "%d %d\n", 0, frame_count) < 0 ? 0 : 1;
}

int printXYPlotSimpleFrame(FILE* stream, const XYPLOT_SIMPLE_FRAME* frame, const char* header) {
    if (!stream || !usable(frame) || frame->nPlots < 1) return 0;
    auto& io = *QVE_STDIO_FCT;
    if (io.fprintf(stream, "%s\n", header ? header : "0 0 0") < 0) return 0;
    if (io.fprintf(stream, "%d %d\n", frame->type, frame->nPlots) < 0) return 0;
    if (io.fprintf(stream, "%.6e %.6e\n", double(frame->minvalue), double(frame->maxvalue)) < 0)
        return 0;
    // Curves count from 1 because the call-back uses 0 for the parameters. With 2 curves and 3
    // segments this writes 6 lines of values, 3 after each curve's own empty header.
    for (int k = 1; k <= frame->nPlots; ++k) {
        if (io.fprintf(stream, "0 0 0\n0\n") < 0) return 0;
        for (int i = 0; i < frame->nSegments; ++i) {
            double a = 0, b = 0;
            frame->values(k, i, frame->data, &a, &b);
            if (io.fprintf(stream, "%.6e %.6e\n", a, b) < 0) return 0;
        }
    }
    return 1;
}

// Besides filling `out`, this replaces the shared mappings and value range of the plot code and
// selects raster font 2, so a mapping set up for another diagram is lost.
int getXYPlotSimpleFrameTransformation(const XYPLOT_SIMPLE_FRAME* frame,
                                       XYPLOT_TRANSFORMATION* out) {
    if (!frame || !out) return 0;
    xyplotParamMap = xyplotMakeMapping(frame->minparam, frame->maxparam, frame->x0, frame->x1);
    float vtop = frame->maxvalue, vbottom = frame->minvalue;
    if (frame->type & XYPLOT_FRAME_DOWNWARDS) std::swap(vtop, vbottom);
    // The values keep 18 pixels clear at the top and bottom: y0 100 and y1 200 give the span 118
    // to 182. The upper bound lies at the top unless the frame runs downwards.
    xyplotValueMap = xyplotMakeMapping(vtop, vbottom, frame->y0 + 18, frame->y1 - 18);
    xyplotRangeHigh = std::max(frame->minvalue, frame->maxvalue);
    xyplotRangeLow = std::min(frame->minvalue, frame->maxvalue);
    Set_RFont(2);
    out->inv_x_offset = xyplotParamMap.inv_offset;
    out->inv_y_offset = xyplotValueMap.inv_offset;
    out->inv_x_scale = xyplotParamMap.inv_scale;
    out->inv_y_scale = xyplotValueMap.inv_scale;
    out->x_offset = xyplotParamMap.offset;
    out->y_offset = xyplotValueMap.offset;
    out->x_scale = xyplotParamMap.scale;
    out->y_scale = xyplotValueMap.scale;
    return 1;
}

int trfXYPlotPoint(const XYPLOT_TRANSFORMATION* t, float x, float y, float* out_x, float* out_y) {
    if (!t || !out_x || !out_y) return 0;
    *out_x = x * t->x_scale + t->x_offset;
    *out_y = y * t->y_scale + t->y_offset;
    return 1;
}

// Uses the inverse factors stored with the transformation, so no division by a scale is needed
// here.
int invTrfXYPlotPoint(const XYPLOT_TRANSFORMATION* t, float x, float y, float* out_x,
                      float* out_y) {
    if (!t || !out_x || !out_y) return 0;
    *out_x = x * t->inv_x_scale + t->inv_x_offset;
    *out_y = y * t->inv_y_scale + t->inv_y_offset;
    return 1;
}

// Copies the call-back data into a temporary plot, so that the axis and curve routines of the plot
// window can draw it too. The plot is deleted before returning.
int drawXYPlotSimpleFrame(const XYPLOT_SIMPLE_FRAME* f) {
    if (!usable(f) || f->nPlots < 1) return 0;
    XYPLOT* p = newEmptyXYPlot();
    if (!p) return 0;
    // A partly built plot can be deleted at any of these exits: a count is set only once its array
    // exists, and calloc leaves the value pointers of unfilled curves null.
    auto fail = [&] {
        deleteXYPlot(p);
        return 0;
    };
    p->segments =
        static_cast<XYPLOT_SEGMENT*>(std::calloc(size_t(f->nSegments), sizeof(XYPLOT_SEGMENT)));
    if (!p->segments) return fail();
    p->nSegments = f->nSegments;
    for (int i = 0; i < f->nSegments; ++i) {
        double n1 = 0, n2 = 0, p1 = 0, p2 = 0;
        f->values(-1, i, f->data, &n1, &n2);
        f->values(0, i, f->data, &p1, &p2);
        p->segments[i] = XYPLOT_SEGMENT{node_number(n1), node_number(n2), float(p1), float(p2)};
    }
    p->minparam = f->minparam, p->maxparam = f->maxparam;
    p->frames = static_cast<XYPLOT_FRAME*>(std::calloc(1, sizeof(XYPLOT_FRAME)));
    if (!p->frames) return fail();
    p->nFrames = 1;
    p->rows = 1;
    p->printSizes[0] = 5.0f, p->printSizes[1] = 20.0f, p->printSizes[2] = 5.0f;
    XYPLOT_FRAME* fr = p->frames;
    fr->minvalue = f->minvalue, fr->maxvalue = f->maxvalue;
    // The caller's grid bits are dropped and unclipped nodes are forced on; the remaining type
    // bits, such as the downward direction, pass through.
    fr->type =
        (f->type & ~(XYPLOT_FRAME_GRID_Y | XYPLOT_FRAME_GRID_X | XYPLOT_FRAME_NODES_UNCLIPPED)) |
        XYPLOT_FRAME_NODES_UNCLIPPED;
    fr->curves = static_cast<XYPLOT_CURVE*>(std::calloc(size_t(f->nPlots), sizeof(XYPLOT_CURVE)));
    if (!fr->curves) return fail();
    fr->nPlots = f->nPlots;
    for (int k = 0; k < f->nPlots; ++k) {
        float* v = static_cast<float*>(std::malloc(2 * size_t(f->nSegments) * sizeof(float)));
        if (!v) return fail();
        fr->curves[k].values = v;
        // The two ends of a segment lie side by side: segment 3 fills v[6] and v[7]. Curve k is
        // asked for as k + 1.
        for (int i = 0; i < f->nSegments; ++i) {
            double a = 0, b = 0;
            f->values(k + 1, i, f->data, &a, &b);
            v[2 * i] = float(a), v[2 * i + 1] = float(b);
        }
    }

    const bool turned = f->type & XYPLOT_FRAME_TURNED;
    XYPlotBuffered buffered;
    // The turned operations are a shared switch. It is set only after the last early exit and
    // taken back below, otherwise later diagrams would be drawn turned as well.
    if (turned) xyplotUseTurnedOps(true);
    xyplotEnsureColours();
    setXYPlotParamMapping(p, f->x0, f->x1);
    Pop_RFont(2);
    Draw_XY_Plot_Value_Axis(p->nSegments, p->segments, fr, f->x0, f->y0, f->x0 - 1, f->y1, f->x0,
                            f->x1);
    Draw_XY_Plot_Curves(p, fr, f->x0, f->y0, f->x1, f->y1);
    Push_RFont();
    if (turned) xyplotUseTurnedOps(false);
    deleteXYPlot(p);
    return 0;
}
