// The x/y plot window inside a property sheet: layout of title band, label
// column, rows of diagrams and parameter-axis band; decoration; drawing the
// visible rows; activation with a scrollable area and its sliders when not
// everything fits; scrolling by whole columns and rows; redrawing after a
// change.
#include "kvltext.h"
#include "qveaxis.h"
#include "qvefont.h"
#include "qvegraf.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "xyplot_int.h"
#include "xyplotwin.h"

#include <algorithm>
#include <cstring>

namespace {

// Header-line groups 1, 2, 3 are drawn in the raster fonts 1, 0, 2.
const int k_group_font[3] = {1, 0, 2};

// Sizes are indexed by header-line group, not by raster font number; k_group_font gives the font
// of a group. Titles and row labels use different line pitches.
struct FontMetrics {
    bool measured = false;
    int title_pitch[3];
    int label_pitch[3];
    int advance[3];
    int y_offset[3];
    int height[3];
};
FontMetrics g_fonts;

// Fills g_fonts on the first call and keeps it afterwards. The height and width helpers read
// g_fonts without checking, so this must have run before them; layout sees to that.
void measure_fonts() {
    if (g_fonts.measured) return;
    for (int g = 0; g < 3; ++g) {
        const int font = k_group_font[g];
        Pop_RFont(unsigned(font));
        int xo = 0, yo = 0, w = 0, h = 0, sp = 0;
        pxQFnt(&xo, &yo, &w, &h, &sp);
        Push_RFont();
        g_fonts.title_pitch[g] = h + 2;
        g_fonts.label_pitch[g] = font == 0 ? h : h + 1;
        g_fonts.advance[g] = w + sp;
        g_fonts.y_offset[g] = yo;
        g_fonts.height[g] = h;
    }
    g_fonts.measured = true;
}

int line_count(const XYPLOT_HEADER_LINES& h) {
    return h.count[0] + h.count[1] + h.count[2];
}

int label_height(const XYPLOT_HEADER_LINES& h) {
    int sum = 0;
    for (int g = 0; g < 3; ++g)
        sum += h.count[g] * g_fonts.label_pitch[g];
    return sum;
}

// Calls f(group, line) for every line of the header.
template <class F> void each_line(const XYPLOT_HEADER_LINES& h, F f) {
    if (!h.lines) return;
    int i = 0;
    for (int g = 0; g < 3; ++g)
        for (int k = 0; k < h.count[g]; ++k, ++i)
            f(g, k, h.lines[i]);
}

// A missing curve array or a negative count gives zero, so loops over the curves need no check of
// their own.
int curve_count(const XYPLOT_FRAME& f) {
    return f.curves ? std::max(f.nPlots, 0) : 0;
}

// Finds the tallest label stack of all frames and adds 6 pixels of margin. Blocks that are not
// empty stand one pixel apart: a frame header of 11 and a curve header of 10 need 11 + 1 + 10 =
// 22, so the row needs 28.
int row_min_height(const XYPLOT* p) {
    int best = 0;
    for (int i = 0; i < p->nFrames; ++i) {
        const XYPLOT_FRAME& f = p->frames[i];
        int h = label_height(f.header);
        for (int c = 0; c < curve_count(f); ++c) {
            const int hc = label_height(f.curves[c].header);
            if (hc) h += (h > 0 ? 1 : 0) + hc;
        }
        best = std::max(best, h);
    }
    return best + 6;
}

// Takes the widest line of all frames, not just of the visible ones, so the label column keeps its
// width while rows scroll. The width is the character count times the fixed advance of the group's
// font.
int label_width(const XYPLOT* p) {
    int w = 0;
    auto measure = [&](const XYPLOT_HEADER_LINES& h) {
        each_line(h, [&](int g, int, const char* line) {
            if (line) w = std::max(w, MT_String_Length(line) * g_fonts.advance[g]);
        });
    };
    for (int i = 0; i < p->nFrames; ++i) {
        measure(p->frames[i].header);
        for (int c = 0; c < curve_count(p->frames[i]); ++c)
            measure(p->frames[i].curves[c].header);
    }
    return w;
}

// Lays the plot out for the area into `w` (the plot is not changed).
void layout(const XYPLOT* p, const int32_t* A, XYPLOT_WINDOW* w) {
    measure_fonts();
    // The request is kept unchanged, so relayout can start from it again. A[0] holds the options,
    // A[1] to A[4] the rectangle, A[10] and A[11] the wanted first row and column, and A[12] and
    // A[13] row counts that set the sizes.
    std::memcpy(w->area, A, sizeof w->area);
    const int x0 = A[1], y0 = A[2], x1 = A[3], y1 = A[4];
    // Decisions go into this copy, while the slider tests below go on reading the caller's wishes
    // from A[0].
    int flags = A[0];
    w->geometry[0] = 10;
    w->geometry[3] = A[12];

    const int rowmin = row_min_height(p);
    int lw = 0;
    if (!(flags & XYPLOT_NO_LABEL_MEASURE)) lw = label_width(p);
    lw = std::max(lw, p->minLabelWidth);
    int dl;
    // Without labels the column collapses. Otherwise, with x0 0 and a width of 50, the labels take
    // 8 to 57, the box ends at 61 and the diagrams start at 83, which leaves room for the value
    // axis.
    if (lw < 1 || (flags & XYPLOT_NO_LABELS)) {
        flags |= XYPLOT_NO_LABELS;
        dl = x0 + 26;
        w->labelLeft = w->labelRight = x0 + 4;
        w->plotLeft = w->labelBoxRight = x0 + 4;
    } else {
        w->labelLeft = x0 + 8;
        w->labelRight = x0 + 7 + lw;
        w->plotLeft = w->labelBoxRight = x0 + 11 + lw;
        dl = x0 + 33 + lw;
        flags &= ~XYPLOT_NO_LABELS;
    }
    w->boxLeft = x0 + 4;
    int right = x1 - 10;

    w->titleX = x0 + 12, w->titleY = y0 + 6;
    int title_bottom = y0, title_width = 0;
    // A band that is left out also sets its option bit, so decorate and draw_rows follow the
    // decision made here.
    if (line_count(p->header) == 0 || (flags & XYPLOT_NO_TITLE)) {
        flags |= XYPLOT_NO_TITLE;
    } else {
        // decorate computes the same lower edge again from the same pitches; the two must stay
        // equal, or the title bar would overlap the plot box or leave a gap.
        title_bottom = y0 + 12;
        for (int g = 0; g < 3; ++g)
            title_bottom += p->header.count[g] * g_fonts.title_pitch[g];
        each_line(p->header, [&](int g, int, const char* line) {
            if (line)
                title_width = std::max(title_width, MT_String_Length(line) * g_fonts.advance[g]);
        });
        title_width += 18;
    }

    int rows_top = title_bottom + 8;
    w->middleTop = w->middleBottom = rows_top;
    // With the title ending at 50 and a band of 20, the band takes 58 to 77, the plot box starts
    // at 82 and the rows at 86. Without a band they start at 54 and 58; the 4 pixels between box
    // and rows stay.
    if (p->middleBand > 0 && !(flags & XYPLOT_NO_MIDDLE_BAND)) {
        w->middleTop = title_bottom + 8;
        w->middleBottom = title_bottom + 7 + p->middleBand;
        rows_top = title_bottom + 16 + p->middleBand;
        w->plotTop = w->middleBottom + 5;
    } else {
        flags |= XYPLOT_NO_MIDDLE_BAND;
        w->plotTop = title_bottom + 4;
    }

    // The axis band is cut off the bottom: with y1 400 and a band of 30 the plot box ends at 366
    // and the band runs from 367 to 396.
    if (p->axisBand > 0 && !(flags & XYPLOT_NO_AXIS_BAND)) {
        w->plotBottom = y1 - 4 - p->axisBand;
        w->axisTop = w->plotBottom + 1;
        w->axisBottom = y1 - 4;
    } else {
        flags |= XYPLOT_NO_AXIS_BAND;
        w->plotBottom = y1 - 4;
        w->axisTop = w->axisBottom = y1 - 4;
    }
    int rows_bottom = w->plotBottom - 4;

    w->columnFrom = p->firstColumn, w->columnTo = p->lastColumn;
    const int columns = std::max(p->lastColumn - p->firstColumn + 1, 1);
    const int rows = p->rows;

    const int V = rows_bottom - rows_top;
    const int H = V - (A[0] & XYPLOT_HSLIDER ? 16 : 0);
    const int r = std::max(A[12], 1);
    // The limits are themselves bounded so that the lower one cannot exceed the upper one, which
    // std::clamp requires, even when the area has no height left.
    const int first_height = std::clamp(H / r, std::min(rowmin, V + 1), std::max(V + 1, 1));
    // R is the number of rows that fit at this first height. With 300 pixels and 3 rows asked for,
    // the height is 99 and R is 3; if the labels need 120, only 2 fit and geometry[3] reports 2.
    const int R = std::max((V + 1) / std::max(first_height, 1), 1);
    w->geometry[3] = std::min(A[12], R);
    int Hn = H, column_total = columns;
    // When a number of shown rows is given, height and column width shrink together, so the
    // diagrams keep their proportions. Asking for more than R rows has no further effect.
    if (A[13] > 0) {
        const int n = std::min(A[13], R);
        Hn = H / n;
        column_total = n * columns;
    }
    int rh = std::clamp(Hn, std::min(rowmin, V + 1), std::max(V + 1, 1));
    rh = std::max(rh, 1);
    const int span = right - dl - (A[0] & XYPLOT_VSLIDER ? 16 : 0);
    // For a span of 600, 6 columns and R 3, one shown row gives columns of 300 pixels and three
    // shown rows give 100. The lower limit of 1 protects the divisions by cw below.
    const int cw = std::max(int(double(R) * span / column_total), 1);

    // The size at which all rows and columns would fit: the margins plus the full diagram extent.
    // A slider adds its 16 pixels below.
    int need_w = (dl - x0) + (x1 - right) + columns * cw;
    int need_h = (rows_top - y0) + (y1 - rows_bottom) + rows * rh;

    bool hs = false, vs = false;
    // A slider takes 16 pixels from the other direction and can thereby make the second one
    // necessary, so the tests repeat until nothing changes. Neither slider is taken back, so the
    // loop ends after at most three passes.
    for (bool changed = true; changed;) {
        changed = false;
        if (!hs && !(A[0] & XYPLOT_NO_HSLIDER) &&
            ((right - dl + 1) / cw < columns || (A[0] & XYPLOT_HSLIDER))) {
            hs = true, changed = true;
            rows_bottom -= 16;
            need_h += 16;
        }
        const int visible = (rows_bottom - rows_top + 1) / rh;
        if (!vs && !(A[0] & XYPLOT_NO_VSLIDER) && (rows > visible || (A[0] & XYPLOT_VSLIDER))) {
            vs = true, changed = true;
            right -= 16;
            need_w += 16;
        }
    }
    // From here the bits tell which sliders the layout has, no longer which ones were asked for;
    // activateXYPlot creates them from these bits.
    flags &= ~(XYPLOT_HSLIDER | XYPLOT_VSLIDER);
    if (hs) flags |= XYPLOT_HSLIDER;
    if (vs) flags |= XYPLOT_VSLIDER;
    if (!(flags & XYPLOT_NO_TITLE_WIDTH)) need_w = std::max(need_w, title_width);

    w->visibleRows = std::max((rows_bottom - rows_top + 1) / rh, 1);
    w->visibleColumns = std::max((right - dl + 1) / cw, 1);
    w->diagramLeft = dl;
    // If all columns fit, the diagrams end with the last column: start 83 and 4 columns of 50 end
    // at 282. Otherwise they run to the right edge.
    w->diagramRight = p->columns <= w->visibleColumns ? dl - 1 + p->columns * cw : right;
    w->rowsTop = rows_top, w->rowsBottom = rows_bottom;
    // Left-over pixels are shared among the visible rows: 300 pixels at a height of 70 hold 4
    // rows, which then become 75 high.
    w->rowHeight = std::max((rows_bottom - rows_top + 1) / w->visibleRows, 1);
    w->columnWidth = cw;
    w->plotRight = right + 6;
    w->plotBottom = rows_bottom + 4;
    // The axis band moves up by the height of the slider, which keeps it directly below the
    // shortened plot box.
    if (hs) w->axisTop -= 16, w->axisBottom = y1 - 20;

    // With columns 1 to 10 and 4 visible, the last possible first column is 7. The limit does not
    // fall below columnFrom, so the clamp stays valid when everything fits.
    w->maxFirstColumn = std::max(w->columnTo - w->visibleColumns + 1, w->columnFrom);
    w->firstColumn = std::clamp(A[11], w->columnFrom, w->maxFirstColumn);
    w->maxFirstRow = std::max(rows - w->visibleRows + 1, 1);
    w->firstRow = std::clamp(A[10], 1, w->maxFirstRow);
    w->geometry[1] = need_w, w->geometry[2] = need_h;
    w->options = flags;
}

// ---- drawing ------------------------------------------------------------------------------

struct KeepState {
    int vx0, vy0, vx1, vy1, color = 0, pattern = 0xFFFF;
    // Takes over the current viewport, colour and line pattern; the destructor puts them back on
    // leaving the scope, so the drawing code between may change them freely.
    KeepState() {
        pxQVwp(&vx0, &vy0, &vx1, &vy1);
        pxQFgc(&color);
        pxQLn(&pattern);
    }
    ~KeepState() {
        pxSULn(pattern);
        pxFgc(color);
        pxView(vx0, vy0, vx1, vy1);
    }
};

// Leaves the foreground colour changed; the callers hold a KeepState that restores it.
void fill(int x0, int y0, int x1, int y1, int color) {
    pxFgc(color);
    pxRect(x0, y0, x1, y1);
}

// Paints everything that does not scroll, and the empty background of the plot box. That wipes the
// diagrams, so draw_rows has to follow.
void decorate(const XYPLOT* p) {
    const XYPLOT_WINDOW& w = p->window;
    const int x0 = w.area[1], y0 = w.area[2], x1 = w.area[3], y1 = w.area[4];
    const int opt = w.options;
    XYPlotBuffered buffered;
    // Declared after the buffering object and therefore destroyed before it: the drawing state is
    // restored while buffering is still in effect.
    KeepState keep;
    PX_INFO screen{};
    pxInfo(0, &screen);
    // The outer frame is drawn with the whole screen as viewport. Afterwards the view is narrowed
    // by one pixel on each side, so that later fills cannot overwrite the frame.
    pxView(0, 0, screen.width - 1, screen.height - 1);
    fill(x0 + 1, y0 + 1, x1 - 1, y1 - 1, -1);
    Draw_Funny_Area_to_PS(6, x0, y0, x1, y1, 0);
    pxView(x0 + 1, y0 + 1, x1 - 1, y1 - 1);
    if (!(opt & XYPLOT_NO_TITLE)) {
        int bottom = y0 + 12;
        for (int g = 0; g < 3; ++g)
            bottom += p->header.count[g] * g_fonts.title_pitch[g];
        fill(x0 + 1, y0 + 1, x1 - 1, bottom - 1, xyplotColour(3));
        pxFgc(xyplotColour(4));
        int cursor = w.titleY;
        int index = 0;
        for (int g = 0; g < 3; ++g) {
            const int font = k_group_font[g] | 0x1000;
            const int pitch = g_fonts.title_pitch[g];
            Pop_RFont(unsigned(font));
            int xo = 0, yo = 0, fw = 0, fh = 0, sp = 0;
            pxQFnt(&xo, &yo, &fw, &fh, &sp);
            for (int i = 0; i < p->header.count[g]; ++i, ++index) {
                // A null line is skipped, but index and position still advance, so it leaves an
                // empty line and the following texts keep their places.
                const char* line = p->header.lines ? p->header.lines[index] : nullptr;
                if (!line) continue;
                const int y = cursor + (i + 1) * pitch + (yo - fh - 1);
                Draw_Text_Line(font, w.titleX, y, line, 0, MT_String_Length(line), 0);
            }
            Push_RFont();
            cursor += p->header.count[g] * pitch;
        }
        Draw_Funny_Line_to_PS(1, x0 + 1, bottom, x1 - 1, bottom);
    }
    if (!(opt & XYPLOT_NO_MIDDLE_BAND)) {
        fill(w.plotLeft, w.middleTop - 4, w.plotRight, w.middleBottom + 4, xyplotColour(1));
        Draw_Funny_Area_to_PS(1, w.plotLeft, w.middleTop - 4, w.plotRight, w.middleBottom + 4, 0);
    }
    if (!(opt & XYPLOT_NO_AXIS_BAND)) {
        fill(w.boxLeft, w.axisTop, w.plotRight, w.axisBottom, xyplotColour(1));
        Draw_Funny_Area_to_PS(1, w.boxLeft, w.axisTop, w.plotRight, w.axisBottom, 0);
    }
    fill(w.plotLeft + 2, w.plotTop + 2, w.plotRight - 2, w.plotBottom - 2, xyplotColour(0));
    Draw_Funny_Area_to_PS(4, w.plotLeft, w.plotTop, w.plotRight, w.plotBottom, 0);
    if (!(opt & XYPLOT_NO_LABELS)) {
        fill(w.boxLeft + 1, w.plotTop + 1, w.labelBoxRight - 1, w.plotBottom - 1, xyplotColour(1));
        Draw_Funny_Area_to_PS(1, w.boxLeft + 1, w.plotTop + 1, w.labelBoxRight - 1,
                              w.plotBottom - 1, 0);
    }
}

// The pattern 0x5555 has every second bit set, which gives the broken line. The line style is set
// again afterwards so that the next lines do not take over the pattern.
void dashed(int x, int y0, int y1, int color) {
    pxFgc(color);
    pxSULn(0x5555);
    pxLine(x, y0, x, y1);
    pxSLn(0);
}

void draw_labels(const XYPLOT_FRAME& f, int left, int top, int bottom, int block) {
    pxFgc(xyplotColour(2));
    // `block` is the height of the tallest label stack, the same for all rows, so labels start at
    // the same offset in each row. Top 100, bottom 199 and block 40 give a start at 129.
    int cursor = (top + bottom - block) / 2;
    bool drawn = false;
    auto draw_block = [&](const XYPLOT_HEADER_LINES& h) {
        // An empty header brings no gap either, in step with the sum in row_min_height.
        if (line_count(h) == 0) return;
        if (drawn) cursor += 1;
        int index = 0;
        for (int g = 0; g < 3; ++g) {
            const int font = k_group_font[g];
            Pop_RFont(unsigned(font));
            for (int i = 0; i < h.count[g]; ++i, ++index) {
                const char* line = h.lines ? h.lines[index] : nullptr;
                if (line)
                    Draw_Text_Line(font, left, cursor + g_fonts.y_offset[g], line, 0,
                                   MT_String_Length(line), 0);
                cursor += g_fonts.label_pitch[g];
            }
            Push_RFont();
        }
        drawn = true;
    };
    draw_block(f.header);
    for (int c = 0; c < curve_count(f); ++c)
        draw_block(f.curves[c].header);
}

// Draws the visible rows with fc and fr as first column and row. ox and oy shift the layout
// coordinates to the place where the scrollable area wants the picture; direct drawing passes 0
// for both.
void draw_rows(XYPLOT* p, int ox, int oy, int fc, int fr) {
    XYPLOT_WINDOW& w = p->window;
    XYPlotBuffered buffered;
    KeepState keep;
    Pop_RFont(2);
    w.originX = ox, w.originY = oy;
    const int cw = w.columnWidth, rh = w.rowHeight;
    const int dl = w.diagramLeft + ox, dr = w.diagramRight + ox;
    // The mapping spans the whole plot, including the columns scrolled out on the left. With the
    // diagrams at 83, columns of 50 and first column 3, it starts at -17, and the viewport cuts
    // off the hidden part.
    const int start = dl - (fc - 1) * cw;
    const int range_end = start + p->columns * cw;
    setXYPlotParamMapping(p, start, range_end);
    const int drawn_end = std::min(range_end, dr);
    const int rows_top = w.rowsTop + oy;
    pxView(dl, rows_top, dr, rows_top);
    fill(dl, rows_top, drawn_end, rows_top, xyplotColour(0));
    // Takes off the margin that row_min_height adds, which leaves the pure height of the labels
    // for centring.
    const int rowmin = row_min_height(p) - 6;
    const int last = std::min(fr + w.visibleRows - 1, p->rows);
    for (int k = fr; k <= last; ++k) {
        const int top = rows_top + (k - fr) * rh, bottom = top + rh - 1;
        // There may be more rows than frames; such a row gets its background but no labels, axis
        // or curves.
        const XYPLOT_FRAME* f = k >= 1 && k <= p->nFrames ? &p->frames[k - 1] : nullptr;
        if (!(w.options & XYPLOT_NO_LABELS) && f) {
            pxView(w.labelLeft + ox, top, w.labelRight + ox, bottom);
            fill(w.labelLeft + ox, top, w.labelRight + ox, bottom, xyplotColour(1));
            draw_labels(*f, w.labelLeft + ox, top, bottom, rowmin);
        }
        pxView(w.plotLeft + 2 + ox, top, dr, bottom);
        fill(w.plotLeft + 2 + ox, top, dr, bottom, xyplotColour(0));
        if (f) {
            Draw_XY_Plot_Value_Axis(p->nSegments, p->segments, f, w.plotLeft + 2 + ox, top, dl - 1,
                                    bottom, dl, drawn_end);
            // The value axis needs the strip left of the diagram, the curves must not reach into
            // it, so the viewport is narrowed between the two.
            pxView(dl, top, dr, bottom);
            Draw_XY_Plot_Curves(p, f, dl, top, drawn_end, bottom);
        }
        pxView(w.plotLeft + 2 + ox, top, dr, bottom);
        // Broken lines mark an edge behind which more columns lie. With 10 columns, 4 visible and
        // first column 4, both edges get one; from first column 7 on, only the left one.
        if (fc > 1) dashed(dl, top + 6, bottom - 6, xyplotColour(8));
        if (p->columns >= fc + w.visibleColumns) dashed(dr, top + 6, bottom - 6, xyplotColour(8));
    }
    pxView(keep.vx0, keep.vy0, keep.vx1, keep.vy1);

    // The parameter axis changes only with the column, so scrolling through rows leaves it alone.
    // Callers that need it drawn in any case set w.firstColumn to 0 beforehand.
    if (fc != w.firstColumn && !(w.options & XYPLOT_NO_AXIS_BAND)) {
        const int at = w.axisTop + oy, ab = w.axisBottom + oy;
        pxView(w.boxLeft + 1 + ox, at + 1, w.plotRight - 1 + ox, ab - 1);
        fill(w.boxLeft + 1 + ox, at + 1, w.plotRight - 1 + ox, ab - 1, xyplotColour(1));
        int axis_right = dr;
        if (range_end <= dr) axis_right = std::min(dr, dl + w.visibleColumns * cw - 1);
        Draw_Axis(AXIS_BOTTOM, 16, 0, 0, 0, 0, dl, at + 14, axis_right, ab - 2, xyplotParamToPixel,
                  xyplotParamToPixel, xyplotPixelToParam, xyplotPixelToParam, -1, xyplotColour(9));
        if (fc > 1) dashed(dl, at + 4, ab - 4, xyplotColour(9));
        if (p->columns >= fc + w.visibleColumns) dashed(dr, at + 4, ab - 4, xyplotColour(9));
        Set_RFont(2);
        const bool characters = w.area[0] & XYPLOT_NODE_CHARACTERS;
        auto node = [&](float param, int nr) {
            const int x = xyplotParamToPixel(param);
            if (x < dl || x > axis_right) return;
            Draw_Node_Symbol(x, at + 14);
            if (characters) {
                // With this option the node number is itself the character code, so 65 appears as
                // "A".
                const char text[2] = {char(nr), 0};
                Draw_Aligned_Text(x - 2, at + 12, text, xyplotColour(13), xyplotColour(12),
                                  0x100E4);
            } else {
                Draw_Aligned_Integer(x - 2, at + 12, nr, xyplotColour(13), xyplotColour(12),
                                     0x100E4);
            }
        };
        for (int i = 0; i < p->nSegments; ++i) {
            const XYPLOT_SEGMENT& s = p->segments[i];
            // A start node equal to the end node of the segment before is left out, as it has been
            // drawn already. Segments 1-2, 2-3 and 5-6 give the nodes 1, 2, 3, 5 and 6. Numbers
            // below 1 stand for no node.
            if (s.nr1 > 0 && (i == 0 || s.nr1 != p->segments[i - 1].nr2)) node(s.param1, s.nr1);
            if (s.nr2 > 0) node(s.param2, s.nr2);
        }
    }
    // Stored only now, because the test for the axis band above compares with the column drawn
    // last.
    w.firstColumn = fc, w.firstRow = fr;
    Push_RFont();
}

bool valid(const XYPLOT* p) {
    return p && (p->state & XYPLOT_VALID);
}
bool shown(const XYPLOT* p) {
    return valid(p) && (p->state & XYPLOT_SHOWN);
}

// The width of the plot box plus that of the hidden columns. A box from 61 to 461 with 7 of 10
// columns of 50 visible gives 401 + 150 = 551.
int virtual_width(const XYPLOT_WINDOW& w) {
    return w.plotRight + w.columnWidth * (w.columnTo - w.columnFrom + 1 - w.visibleColumns) -
           w.plotLeft + 1;
}
int virtual_height(const XYPLOT* p) {
    const XYPLOT_WINDOW& w = p->window;
    return w.plotBottom + w.rowHeight * (p->rows - w.visibleRows) - w.plotTop + 1;
}

// Called by the scrollable area with its scroll offset in pixels. `data` is the plot pointer
// passed at activation, so the plot must live as long as the area does. A plot that is no longer
// shown is ignored.
int scroll_draw(int mode, int x, int y, int x1, int y1, int, int, intptr_t data) {
    auto* p = reinterpret_cast<XYPLOT*>(data);
    if (!shown(p)) return 0;
    XYPLOT_WINDOW& w = p->window;
    // Offsets are rounded down to whole columns and rows: x 120 with columns of 50 moves on by 2
    // columns.
    const int column = std::min(w.columnFrom + x / w.columnWidth, w.maxFirstColumn);
    const int row = std::clamp(y / w.rowHeight + 1, 1, w.maxFirstRow);
    // In mode 0 an unchanged position needs no drawing. The area begins 2 pixels inside the plot
    // box, so those are taken off to get the shift for draw_rows, which is 0 when the area draws
    // in place.
    if (mode != 0 || column != w.firstColumn || row != w.firstRow)
        draw_rows(p, x1 - w.plotLeft - 2, y1 - w.plotTop - 2, column, row);
    return 0;
}

// A slider that has nothing to scroll is kept but switched to inactive, since its need can return
// with the next layout.
void set_slider_activity(const XYPLOT* p) {
    const XYPLOT_WINDOW& w = p->window;
    if (w.members[0] >= 0)
        Change_Activity_PS(w.members[0], w.maxFirstColumn > w.columnFrom ? 1 : 0);
    if (w.members[3] >= 0) Change_Activity_PS(w.members[3], w.maxFirstRow >= 2 ? 1 : 0);
}

// The reverse of the division in scroll_draw: first column and row become a pixel offset.
void scroll_origin(const XYPLOT* p) {
    const XYPLOT_WINDOW& w = p->window;
    if (w.members[7] < 0) return;
    Set_Scrollable_Area_PS(w.members[7], (w.firstColumn - w.columnFrom) * w.columnWidth,
                           (w.firstRow - 1) * w.rowHeight);
}

// Lays out again with the sliders the plot has and redraws everything;
// the first row and column go to (row, column) within the new limits.
void relayout(XYPLOT* p, int row, int column) {
    XYPLOT_WINDOW& w = p->window;
    int32_t area[14];
    std::memcpy(area, w.area, sizeof area);
    const int32_t saved = area[0];
    // The sliders were created at activation and are not added or removed here. Their presence is
    // therefore forced on the layout: an existing one is demanded, a missing one forbidden.
    area[0] &= ~(XYPLOT_HSLIDER | XYPLOT_VSLIDER | XYPLOT_NO_HSLIDER | XYPLOT_NO_VSLIDER);
    area[0] |= w.members[0] >= 0 ? XYPLOT_HSLIDER : XYPLOT_NO_HSLIDER;
    area[0] |= w.members[3] >= 0 ? XYPLOT_VSLIDER : XYPLOT_NO_VSLIDER;
    area[10] = row, area[11] = column;
    XYPLOT_WINDOW fresh = w;
    layout(p, area, &fresh);
    std::memcpy(fresh.members, w.members, sizeof fresh.members);
    // The forced slider bits served this one layout only; the caller's own options go back into
    // the stored request.
    fresh.area[0] = saved;
    w = fresh;
    decorate(p);
    if (w.members[7] >= 0) {
        // The area first gets its new box and step sizes, then its new virtual size, and only then
        // the scroll position, which depends on both.
        Reshape_Scrollable_Area_PS(w.members[7], w.plotLeft + 2, w.plotTop + 2, w.plotRight - 2,
                                   w.plotBottom - 2, 4, w.rowHeight,
                                   w.axisBottom - w.plotBottom + 4, w.columnWidth);
        Resize_Origin_of_Scrollable_Area_PS(w.members[7], virtual_width(w), virtual_height(p));
        set_slider_activity(p);
        scroll_origin(p);
    }
    const int fc = w.firstColumn, fr = w.firstRow;
    // No column has the number 0, so draw_rows sees a change and draws the parameter axis that
    // decorate has just painted over.
    w.firstColumn = 0;
    draw_rows(p, 0, 0, fc, fr);
}

} // namespace

// Goes back to the first row and column of the stored request, not to the current scroll position;
// redrawXYPlot keeps the current one.
void xyplotShowNewContents(XYPLOT* p) {
    if (!shown(p)) return;
    relayout(p, p->window.area[10], p->window.area[11]);
}

// Lays out into a local window, so the plot stays unchanged and the needed size can be asked for
// before activation. `geometry` may be null.
int getXYPlotInfo(XYPLOT* plot, const int32_t* area, int32_t* geometry) {
    if (!valid(plot) || !area) return 0;
    XYPLOT_WINDOW w{};
    layout(plot, area, &w);
    if (geometry) std::memcpy(geometry, w.geometry, sizeof w.geometry);
    return 1;
}

int activateXYPlot(XYPLOT* plot, const int32_t* area) {
    if (!valid(plot) || !area || (plot->state & XYPLOT_SHOWN)) return 0;
    xyplotEnsureColours();
    measure_fonts();
    XYPLOT_WINDOW& w = plot->window;
    // -1 marks a slot without a sheet member; later code tests for it before it touches an area or
    // slider.
    for (int32_t& m : w.members)
        m = -1;
    layout(plot, area, &w);
    decorate(plot);
    // Must be set before the area is created and refreshed, because scroll_draw returns without
    // drawing for a plot that is not shown.
    plot->state |= XYPLOT_SHOWN;
    if (w.options & (XYPLOT_HSLIDER | XYPLOT_VSLIDER)) {
        const int a = Add_Scrollable_Area_to_PS(w.plotLeft + 2, w.plotTop + 2, w.plotRight - 2,
                                                w.plotBottom - 2, 1, 0, virtual_width(w),
                                                virtual_height(plot), scroll_draw,
                                                reinterpret_cast<intptr_t>(plot), 0);
        w.members[7] = a;
        // Sliders belong to the area, so they are added only if it could be created; otherwise
        // their slots stay at -1.
        if (a >= 0 && (w.options & XYPLOT_HSLIDER))
            w.members[0] =
                Add_HSlider_to_Scrollable_Area(a, w.axisBottom - w.plotBottom + 4, w.columnWidth,
                                               w.maxFirstColumn > w.columnFrom ? 1 : 0, 0);
        if (a >= 0 && (w.options & XYPLOT_VSLIDER))
            w.members[3] =
                Add_VSlider_to_Scrollable_Area(a, 4, w.rowHeight, w.maxFirstRow >= 2 ? 1 : 0, 0);
        if (a >= 0) {
            scroll_origin(plot);
            Refresh_Scrollable_Area_PS(a);
        }
    }
    const int fc = w.firstColumn, fr = w.firstRow;
    // Forces the parameter axis to be drawn even if the area has already drawn the rows through
    // scroll_draw.
    w.firstColumn = 0;
    draw_rows(plot, 0, 0, fc, fr);
    return 1;
}

// Moves only the scrollable area; scroll_draw then turns the offset back into column and row and
// draws. Without an area everything stays in place, and the result is still 1.
int scrollXYPlot(XYPLOT* plot, int, int, int column, int row) {
    if (!shown(plot)) return 0;
    const XYPLOT_WINDOW& w = plot->window;
    if (w.members[7] >= 0) {
        Set_Scrollable_Area_PS(w.members[7], (column - w.columnFrom) * w.columnWidth,
                               (row - 1) * w.rowHeight);
        Refresh_Scrollable_Area_PS(w.members[7]);
    }
    return 1;
}

int updateXYPlot() {
    return 0;
}

// Turns a sheet member into the caller's button number: area[9] plus the slot, where 0 is the
// horizontal slider, 3 the vertical one and 7 the area. With area[9] 100 the vertical slider gives
// 103. Negative members are refused, as they would match empty slots.
int getXYPlotButton(const XYPLOT* plot, int member) {
    if (!shown(plot) || member < 0) return -1;
    for (int slot = 0; slot < 10; ++slot)
        if (plot->window.members[slot] == member) return plot->window.area[9] + slot;
    return -1;
}

// Only clears the mark; the picture and the sheet members are not touched. From then on
// scroll_draw ignores the plot, and it can be activated again.
int deactivateXYPlot(XYPLOT* plot) {
    if (!valid(plot) || !(plot->state & XYPLOT_SHOWN)) return 0;
    plot->state &= ~XYPLOT_SHOWN;
    return 1;
}

// Of `flags` only the title bit is taken over. The new row count changes row height and column
// width in the next layout; the current first row and column are kept as far as the new limits
// allow.
int redrawXYPlot(XYPLOT* plot, int flags, int rows_shown) {
    if (!valid(plot)) return 0;
    XYPLOT_WINDOW& w = plot->window;
    w.area[0] = (w.area[0] & ~XYPLOT_NO_TITLE) | (flags & XYPLOT_NO_TITLE);
    w.area[13] = rows_shown;
    if (plot->state & XYPLOT_SHOWN) relayout(plot, w.firstRow, w.firstColumn);
    return 1;
}
