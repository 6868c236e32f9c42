// X/y plots on the page: the segment axis with its nodes, and the frames of
// a plot stacked below its caption, continued on the next pages under a
// repeated caption and segment axis, each with its value axis, grids,
// curves and the captions beside it.
#include "kvl/graphic.h"
#include "kvl/plot.h"

#include "kvloutput/bitfonts.h"
#include "kvloutput/geometry.h"
#include "kvloutput/viewer.h"
#include "kvlraster/draw.h"
#include "kvlraster/state.h"

#include "streams.h"
#include "xyplot.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

int V(int n) { return Scale_To_Device_X(n); }

// Falls back to the small font if entry 9 of the table is empty. label_height gives 0 when that is
// missing too.
const BITFONT* label_font() { return KVL_FONT_TABLE[9] ? KVL_FONT_TABLE[9] : KVL_FONT_SMALL; }
int label_height() { return label_font() ? label_font()->height : 0; }

// The axis is described in the shared KVL_AXIS, which is reset here first. Further fields such as
// the insets or the value range must therefore be set after this call and before Draw_Plot_Axis.
void plot_axis(int left, int top, int right, int bottom, int band, int flags) {
    Reset_Plot_Axis();
    KVL_AXIS.left = left, KVL_AXIS.top = top, KVL_AXIS.right = right, KVL_AXIS.bottom = bottom;
    KVL_AXIS.band = band;
    KVL_AXIS.flags = flags;
    KVL_AXIS.font[0] = KVL_AXIS.font[1] = label_font();
    KVL_AXIS.map_x = Plot_Map_Parameter;
    KVL_AXIS.unmap_x = Plot_Unmap_Parameter;
    KVL_AXIS.map_y = Plot_Map_Value;
    KVL_AXIS.unmap_y = Plot_Unmap_Value;
}

bool has_nodes(const KVL_XY_PLOT_VIEW* p) {
    for (int i = 0; i < p->segments; ++i)
        if (p->segment[i].nr1 > 0 || p->segment[i].nr2 > 0) return true;
    return false;
}

void node_label(const KVL_XY_PLOT_VIEW* p, int number, char* out) {
    // With flag 0x40 the number is taken as a character code, so 65 is shown as "A" and not as
    // "65". The target needs 24 bytes.
    if (p->flags & 0x40) std::snprintf(out, 24, "%c", char(number));
    else std::snprintf(out, 24, "%d", number);
}

} // namespace

// Sizes are in centimetres and are multiplied by 10 for Mm_To_Pixels. Values of 0 or less take the
// defaults, 130 mm by 35 mm.
void XY_Plot_Size(float a2, float a3, int* width, int* frame_height) {
    if (a2 <= 0) a2 = 13;
    if (a3 <= 0) a3 = 3.5f;
    *width = Mm_To_Pixels(10 * a2, KVL_DEVICE_RES_X);
    *frame_height = Mm_To_Pixels(10 * a3, KVL_DEVICE_RES_Y);
}

// Returns the number of nodes found, which may be larger than max; only the first max are stored.
int XY_Plot_Nodes(const KVL_XY_PLOT_VIEW* p, float* at, char (*labels)[24], int max) {
    int n = 0;
    auto add = [&](int number, float where) {
        if (n < max) {
            at[n] = where;
            node_label(p, number, labels[n]);
        }
        ++n;
    };
    for (int i = 0; i < p->segments; ++i) {
        const KVL_XY_SEGMENT_VIEW& s = p->segment[i];
        // A node shared with the segment before is left out: segments 1-2 and 2-3 give 1, 2, 3,
        // while 1-2 and 4-5 give 1, 2, 4, 5. Numbers of 0 or less are no nodes.
        if (s.nr1 > 0 && (i == 0 || s.nr1 != p->segment[i - 1].nr2)) add(s.nr1, s.p1);
        if (s.nr2 > 0) add(s.nr2, s.p2);
    }
    return n;
}

// Needs Set_Plot_Parameter_Mapping to have run for the same width, because the node positions are
// mapped with it.
KVL_RASTER* XY_Segment_Axis_Raster(const KVL_XY_PLOT_VIEW* p, int width) {
    const int S = label_height();
    // Space above the axis line, larger when nodes carry labels. A label height of 10 gives 18
    // here and a total height of 23 + 18 = 41.
    const int e = has_nodes(p) ? int(1.8 * S) : V(2);
    const int height = int(2.3 * S + e);
    KVL_RASTER* r = Raster_Create_Page(width, height);
    if (!r) return nullptr;
    plot_axis(V(100), e, width - V(80), height - 1, height - e - 1, KVL_AXIS_BOTTOM);
    KVL_AXIS.inset_bottom = height - e - 1;
    Draw_Plot_Axis(0, 0, r);
    // A segment adds two nodes at most, so no node is cut off; the extra entry keeps the arrays
    // from being empty without segments.
    std::vector<float> at(size_t(2 * p->segments + 1));
    std::vector<char[24]> labels(at.size());
    const int n = XY_Plot_Nodes(p, at.data(), labels.data(), int(at.size()));
    for (int i = 0; i < n; ++i) {
        const int x = Plot_Map_Parameter(at[size_t(i)]);
        Draw_Octagon_Marker(x, e, 2 * (S / 5), r);
        Draw_Bitfont_Text_Box(x - S / 5, e - S / 5, labels[size_t(i)], 1.0 / 6, 0, 0x100E4, label_font(), r);
    }
    return r;
}

namespace {

// The frame raster with its value axis, grids and curves.
KVL_RASTER* frame_raster(const KVL_XY_PLOT_VIEW* p, const KVL_XY_FRAME_INFO& f, int Pw, int Fh) {
    KVL_RASTER* r = Raster_Create_Page(Pw, Fh);
    if (!r) return nullptr;
    const int S = label_height(), S1 = label_height(), W = 2 * V(16);
    // One label height stays free at each end, and the flags below decide where the additional W
    // goes: at both ends with 0x02, at the bottom with 0x01 alone, at the top with neither.
    int yt = S + W, yb = Fh - S - 1, axis_flags, above = 0, below = 0;
    const double smaller = std::min(f.vmin, f.vmax), larger = std::max(f.vmin, f.vmax);
    double vtop, vbottom;
    if (f.flags & 0x02) {
        axis_flags = 0x134, yb -= W, above = below = W;
        // Bit 0x01 turns the scale round, so that the smaller value is at the top.
        vtop = (f.flags & 0x01) ? smaller : larger;
        vbottom = (f.flags & 0x01) ? larger : smaller;
    } else if (f.flags & 0x01) {
        axis_flags = 0x24, yb -= W, yt = S, below = W;
        vtop = smaller, vbottom = larger;
    } else {
        axis_flags = 0x14, above = W;
        vtop = larger, vbottom = smaller;
    }
    // The extreme values lie one label height inside the axis ends. It has to come before the axis
    // and curves, which use this mapping: for values 0 to 10 without flags, 10 falls on yt + S and
    // 0 on yb - S.
    Set_Plot_Value_Mapping(vtop, vbottom, yt + S, yb - S);
    const int x1 = V(100), x2 = Pw - V(80);
    if (f.flags & 0x08) {
        plot_axis(x1, yt, x2, yb, 2 * S1 - 1, KVL_AXIS_GRID_H);
        Draw_Plot_Axis(0, 0, r);
    }
    if (f.flags & 0x10) {
        plot_axis(x1, yt, x2, yb, 2 * S1 - 1, KVL_AXIS_GRID_V);
        Draw_Plot_Axis(0, 0, r);
    }
    if (f.flags & 0x20) {
        for (int i = 0; i < p->segments; ++i) {
            const KVL_XY_SEGMENT_VIEW& s = p->segment[i];
            std::vector<float> inner;
            // Only nodes inside the plot get a line: the start of the first segment and the end of
            // the last are left out. A start equal to the previous end is skipped, so a shared
            // node is drawn once.
            if (i > 0 && s.nr1 > 0 && s.nr1 != p->segment[i - 1].nr2) inner.push_back(s.p1);
            if (i + 1 < p->segments && s.nr2 > 0) inner.push_back(s.p2);
            for (float at : inner) {
                const int x = Plot_Map_Parameter(at);
                if (x >= x1 && x <= x2) Raster_Draw_Thick_Line(x, yt, x, yb, 1, 1, r);
            }
        }
    }
    // The value axis stands to the left of the plot area, with a gap of a quarter of the label
    // height.
    plot_axis(V(100) - 2 * S1 - S1 / 4, yt, V(100) - S1 / 4, yb, 2 * S1 - 1, axis_flags);
    KVL_AXIS.inset_left = 2 * S1 - 1;
    KVL_AXIS.larger = larger, KVL_AXIS.smaller = smaller;
    Draw_Plot_Axis(above, below, r);
    std::vector<const float*> curves(f.values, f.values + std::max(0, f.curves));
    std::vector<float> p1(size_t(p->segments)), p2(size_t(p->segments));
    for (int i = 0; i < p->segments; ++i) p1[size_t(i)] = p->segment[i].p1, p2[size_t(i)] = p->segment[i].p2;
    // The view only points into the local arrays, so it is good for this one call.
    KVL_PLOT_FRAME_VIEW view{p->segments, p1.data(), p2.data(), std::max(0, f.curves), curves.data(), f.flags};
    Draw_Plot_Frame_Curves(&view, x1, x2, r);
    return r;
}

// The frame's caption and its curves' captions stacked beside it.
void frame_captions(const KVL_XY_FRAME_INFO& f, int column, int y, int Fh) {
    std::vector<KVL_RASTER*> stack;
    if (KVL_RASTER* c = Driver_Render_Caption(nullptr, &f.caption)) stack.push_back(c);
    for (int i = 0; i < std::min(f.curves, int(KVL_XY_CURVE_CAPTIONS)) && f.curve_captions; ++i)
        if (KVL_RASTER* c = Driver_Render_Caption(nullptr, &f.curve_captions[i])) stack.push_back(c);
    int height = 0;
    for (KVL_RASTER* c : stack) height += Raster_Outer_Height(c);
    // Centres the stack on the frame: captions of 40 and 60 in a frame of height 201 start 50
    // below y, the second one at 90. A stack higher than the frame begins above it.
    int top = y + (Fh - 1 - height) / 2;
    for (KVL_RASTER* c : stack) {
        Add_Placed_Block_At(c, column, top);
        top += Raster_Outer_Height(c);
    }
}

} // namespace

// Returns 1 when the plot is placed, 0 when Make_Room or Output_Page reports nonzero, and -1 when
// not even one line of labels fits. The caption still belongs to the caller.
int Set_XY_Plot_On_Page(const KVL_XY_PLOT_VIEW* p, KVL_RASTER* caption) {
    int Pw, Fh;
    XY_Plot_Size(p->a2, p->a3, &Pw, &Fh);
    // Set once for all pages, before the segment axis and the frames are drawn with it.
    Set_Plot_Parameter_Mapping(p->pmin, p->pmax, V(100), Pw - V(80));
    KVL_RASTER* axis = (p->flags & 0x200) ? nullptr : XY_Segment_Axis_Raster(p, Pw);
    // The same raster is placed again on each following page, hence the protection; finish
    // releases it on every way out.
    if (axis) Raster_Protect(axis);
    const int cap_h = caption ? Raster_Outer_Height(caption) + V(30) : 0;
    const int axis_h = axis ? Raster_Outer_Height(axis) + V(10) : 0;
    const int S = std::max(1, label_height());
    int result = 1;
    auto finish = [&]() {
        Release_Unless_Placed(axis);
        return result;
    };
    // Asks for the caption, the axis and one frame only; the remaining frames may go to later
    // pages.
    const int R = (p->frames >= 1 ? Fh : 0) + cap_h + axis_h;
    if (Make_Room(R + Pending_Heading_Height())) {
        result = 0;
        return finish();
    }
    Place_Pending_Heading_Block();
    ++KVL_BLOCK_SEQUENCE;
    if (caption && p->title) Send_Viewer_Caption(2, p->title);
    Flush_Viewer_Ctrl_Buffer();
    // Columns count eight pixels each, rounded up: a width of 1000 gives 125 and 1001 gives 126,
    // so the captions start clear of the frame.
    const int c2 = (Pw + 7) / 8 + KVL_LEFT_COLUMN;
    Update_Page_Output();
    int next = 0;
    for (;;) {
        // Room for frames once caption and axis are taken off: 500 pixels hold two frames of 200.
        const int U = KVL_BOTTOM_LIMIT - KVL_CURRENT_Y - cap_h - axis_h;
        int on_page = Fh > 0 ? U / Fh : 0;
        if (on_page < 1 && next < p->frames) {
            // A frame higher than the room left: the frames shrink to it,
            // but never below one line of labels.
            if (U < S) {
                result = -1;
                return finish();
            }
            // The smaller height is kept for the following pages too, so later frames do not grow
            // again.
            Fh = U;
            on_page = 1;
        }
        if (caption) {
            Add_Placed_Block_At(caption, KVL_LEFT_COLUMN, KVL_CURRENT_Y);
            KVL_CURRENT_Y += cap_h;
        }
        if (axis) {
            Add_Placed_Block_At(axis, KVL_LEFT_COLUMN, KVL_CURRENT_Y);
            KVL_CURRENT_Y += axis_h;
        }
        const int last = std::min(p->frames, next + on_page);
        for (; next < last; ++next) {
            const KVL_XY_FRAME_INFO& f = p->frame[next];
            if (KVL_RASTER* r = frame_raster(p, f, Pw, Fh)) {
                frame_captions(f, c2, KVL_CURRENT_Y, Fh);
                Add_Placed_Block_At(r, KVL_LEFT_COLUMN, KVL_CURRENT_Y);
            }
            // Moves on even if the frame's raster could not be made, leaving its place empty.
            KVL_CURRENT_Y += Fh;
        }
        // Tested after the caption and axis are placed, so a plot without frames still shows them
        // once.
        if (next >= p->frames) break;
        if (Output_Page()) {
            result = 0;
            return finish();
        }
        KVL_BLOCK_SEQUENCE = 1;
    }
    if (p->frames >= 1) KVL_CURRENT_Y += V(70);
    return finish();
}

// ---- The plot keyword -------------------------------------------------------------

namespace {

// The result points into the header's own lines and copies nothing. A missing group counts as
// empty, and without the first group all three are empty.
KVL_CAPTION_LINES caption_lines(const XYPLOT_HEADER_LINES& h) {
    KVL_CAPTION_LINES c{};
    if (!h.lines) return c;
    char** start[3] = {h.lines, h.group2, h.group3};
    for (int g = 0; g < 3; ++g) {
        c.count[g] = start[g] ? std::max(0, h.count[g]) : 0;
        c.lines[g] = start[g];
    }
    return c;
}

// What the page layout reads of a plot read from a list.
struct PlotView {
    KVL_XY_PLOT_VIEW view{};
    std::vector<KVL_XY_SEGMENT_VIEW> segments;
    std::vector<KVL_XY_FRAME_INFO> frames;
    std::vector<std::vector<const float*>> values;
    std::vector<std::vector<KVL_CAPTION_LINES>> captions;
    // The view points into the vectors of this object and into the plot itself. Both must outlive
    // its use, and a copied object would still point into the original.
    explicit PlotView(const XYPLOT* p) {
        for (int i = 0; i < p->nSegments; ++i) {
            const XYPLOT_SEGMENT& s = p->segments[i];
            segments.push_back({s.nr1, s.nr2, s.param1, s.param2});
        }
        const int nf = std::max(0, p->nFrames);
        // The outer vectors get their full size at once, because frames keep pointers to the data
        // of the inner ones.
        values.resize(size_t(nf));
        captions.resize(size_t(nf));
        for (int i = 0; i < nf; ++i) {
            const XYPLOT_FRAME& f = p->frames[i];
            // A negative curve count means no curves.
            const int curves = f.curves ? std::max(0, f.nPlots) : 0;
            for (int c = 0; c < curves; ++c) {
                values[size_t(i)].push_back(f.curves[c].values);
                captions[size_t(i)].push_back(caption_lines(f.curves[c].header));
            }
            KVL_XY_FRAME_INFO info{};
            info.flags = f.type;
            info.vmin = f.minvalue, info.vmax = f.maxvalue;
            // Without segments a curve has no values to draw.
            info.curves = p->nSegments > 0 ? curves : 0;
            // Taken only after all curves of the frame were added, since adding more could move
            // the data.
            info.values = values[size_t(i)].data();
            info.caption = caption_lines(f.header);
            info.curve_captions = captions[size_t(i)].data();
            frames.push_back(info);
        }
        view.a2 = p->printSizes[1], view.a3 = p->printSizes[2];
        view.segments = int(segments.size());
        view.segment = segments.data();
        view.pmin = p->minparam, view.pmax = p->maxparam;
        view.flags = p->options;
        view.frames = int(frames.size());
        view.frame = frames.data();
        view.title = p->header.lines && p->header.count[0] > 0 ? p->header.lines[0] : nullptr;
    }
};

void format_error() { std::fprintf(KVL_CONSOLE, " *** Format-Error in Keyword %s\n", "#SHOWXYPLOT"); }

} // namespace

// Reads the plot, draws it with its own colour and text modes, then puts back what was there
// before. Both failures, an unreadable plot and one that does not fit, print the same format
// error.
void SHOWXYPLOT_Handler() {
    if (KVL_GRAPHICS_SWITCH == 0) return;
    const int colour = KVL_PLOT_COLOUR_CURVES;
    KVL_PLOT_COLOUR_CURVES = KVL_COLOR_OUTPUT == 1 ? 1 : 0;
    XYPLOT* plot = nullptr;
    {
        KVL_Library_Streams streams;
        plot = readXYPlotFromFILE(KVL_CURRENT_FILE);
    }
    if (!plot) {
        format_error();
        Update_Page_Output();
        // This early way out has to restore the curve colour as well.
        KVL_PLOT_COLOUR_CURVES = colour;
        return;
    }
    Set_Page_Output(1);
    // Replace mode on and transparent filling off while the plot is drawn.
    const int modes = Pack_Text_Flags() & (KVL_FLAG_REPLACE | KVL_FLAG_TRANSPARENT);
    Unpack_Text_Flags((Pack_Text_Flags() | KVL_FLAG_REPLACE) & ~KVL_FLAG_TRANSPARENT);
    const KVL_CAPTION_LINES lines = caption_lines(plot->header);
    KVL_RASTER* caption = Driver_Render_Caption(plot, &lines);
    if (caption) Raster_Protect(caption);
    {
        // The view borrows from the plot, so its block ends before deleteXYPlot runs.
        const PlotView view(plot);
        if (Set_XY_Plot_On_Page(&view.view, caption) < 0) format_error();
    }
    Release_Unless_Placed(caption);
    deleteXYPlot(plot);
    // Only the two saved bits are put back; other text flags changed while drawing stay as they
    // are.
    Unpack_Text_Flags((Pack_Text_Flags() & ~(KVL_FLAG_REPLACE | KVL_FLAG_TRANSPARENT)) | modes);
    Update_Page_Output();
    KVL_PLOT_COLOUR_CURVES = colour;
}
