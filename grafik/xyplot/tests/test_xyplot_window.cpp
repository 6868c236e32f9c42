// The plot window in a property sheet: layout rules, sliders and scrolling
// by whole rows, the button look-up, and replacing a shown plot's contents.
#include "xyplot_test_util.h"
#include "xyplotwin.h"

#include "qvefont.h"
#include "qvegraf.h"
#include "qveframe.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"

#include "plat/env.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

class XYPlotWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        register_xy_client();
        std::string home;
        ASSERT_TRUE(plat_env_get("HOME", home));
        plat_env_set("TROVREGISTRY", (home + "/reg").c_str());
        ASSERT_EQ(pxGmd(8), 0);
        pxBuff(1);
        pxSFA(0);
        pxSBop(0);
        Init_RFont();
        Init_Prop_Sheets();
        Set_Prop_Sheet_Screen_Base(0, 0, 1023, 767);
        Define_Prop_Sheet(0, 0, 1023, 767, 0, 0, nullptr, 40, 0);
    }
    void TearDown() override {
        Undefine_Prop_Sheet();
        Exit_Prop_Sheets();
        QVESetStdioFctPtr(nullptr);
    }
    static std::vector<uint32_t> grab(int x0, int y0, int x1, int y1) {
        std::vector<uint32_t> v(size_t(x1 - x0 + 1) * size_t(y1 - y0 + 1));
        pxSvRc(x0, y0, x1, y1, v.data());
        return v;
    }
    // The window rectangle of these tests.
    static void area(int32_t* a, int options, int row_divisor, int shown) {
        const int32_t v[14] = {options, 20, 30,  820, 630, 0,           0,
                               0,       0,  500, 1,   1,   row_divisor, shown};
        std::memcpy(a, v, sizeof v);
    }
};

// A block of one frame over two segments.
std::string block_of_one_frame() {
    return "#SHOWXYPLOT\n0 0 0\n0 0 0 0\n2 0 2\n 1 0 2 1\n 2 1 3 2\n0 1\n"
           "0 0 0\n0 1\n-1 1\n0 0 0\n0\n0 1 1 0\n";
}

// The fixture's plot with the headers of its frames and curves taken away.
PlotPtr without_labels() {
    PlotPtr p = read_plot(read_fixture("beam.kvl"));
    auto clear = [](XYPLOT_HEADER_LINES& h) {
        const int n = h.count[0] + h.count[1] + h.count[2];
        for (int i = 0; i < n; ++i)
            std::free(h.lines[i]);
        std::free(h.lines);
        h = XYPLOT_HEADER_LINES{};
    };
    for (int i = 0; i < p->nFrames; ++i) {
        clear(p->frames[i].header);
        for (int c = 0; c < p->frames[i].nPlots; ++c)
            clear(p->frames[i].curves[c].header);
    }
    return p;
}

TEST_F(XYPlotWindow, LayoutWithoutLabelsTitleOrMiddleBand) {
    PlotPtr p = without_labels();
    int32_t a[14];
    area(a, XYPLOT_NO_TITLE, 3, 3);
    ASSERT_EQ(activateXYPlot(p.get(), a), 1);
    const XYPLOT_WINDOW& w = p->window;
    EXPECT_EQ(w.diagramLeft, 20 + 26);
    EXPECT_EQ(w.plotLeft, 20 + 4);
    EXPECT_TRUE(w.options & XYPLOT_NO_LABELS);
    EXPECT_EQ(w.plotTop, 30 + 4);
    EXPECT_EQ(w.rowsTop, 30 + 8);
    EXPECT_EQ(w.visibleRows, 3);
    // Activating it again is refused.
    EXPECT_EQ(activateXYPlot(p.get(), a), 0);
    EXPECT_EQ(deactivateXYPlot(p.get()), 1);
    EXPECT_EQ(deactivateXYPlot(p.get()), 0);
}

TEST_F(XYPlotWindow, LabelsAndTitleMoveTheDiagrams) {
    PlotPtr p = read_plot(read_fixture("beam.kvl"));
    int32_t a[14];
    area(a, 0, 3, 3);
    int32_t geometry[4] = {0};
    ASSERT_EQ(getXYPlotInfo(p.get(), a, geometry), 1);
    EXPECT_EQ(geometry[0], 10);
    EXPECT_EQ(geometry[3], 3);
    ASSERT_EQ(activateXYPlot(p.get(), a), 1);
    const XYPLOT_WINDOW& w = p->window;
    EXPECT_FALSE(w.options & XYPLOT_NO_LABELS);
    EXPECT_GT(w.diagramLeft, 20 + 33);
    EXPECT_EQ(w.diagramLeft - w.plotLeft, 22);
    EXPECT_GT(w.plotTop, 30 + 4 + 3 * 8); // three title lines above
    deactivateXYPlot(p.get());
}

TEST_F(XYPlotWindow, OneRowFillsTheHeightWhenNoneAreShownAtOnce) {
    PlotPtr p = read_plot(read_fixture("beam.kvl"));
    int32_t a[14];
    area(a, XYPLOT_NO_HSLIDER, 3, 0);
    ASSERT_EQ(activateXYPlot(p.get(), a), 1);
    const XYPLOT_WINDOW& w = p->window;
    EXPECT_EQ(w.visibleRows, 1);
    EXPECT_EQ(w.rowHeight, w.rowsBottom - w.rowsTop + 1);
    // The parameter range spans three window widths (R = 3 rows would fit).
    EXPECT_NEAR(double(w.columnWidth) * p->columns / (w.diagramRight - w.diagramLeft + 1), 3.0,
                0.2);
    deactivateXYPlot(p.get());
}

TEST_F(XYPlotWindow, VerticalScrollingByRowsLeavesTheAxisBand) {
    PlotPtr p = read_plot(read_fixture("beam.kvl"));
    int32_t a[14];
    area(a, XYPLOT_NO_HSLIDER, 2, 2);
    const int other = Add_Single_Button_to_PS(20, 700, 1, 99, "Ende", nullptr);
    ASSERT_EQ(activateXYPlot(p.get(), a), 1);
    Activate_Prop_Sheet();
    const XYPLOT_WINDOW& w = p->window;
    ASSERT_GE(w.members[3], 0) << "a vertical slider";
    EXPECT_LT(w.members[0], 0) << "no horizontal slider";
    ASSERT_GE(w.members[7], 0);
    EXPECT_EQ(w.visibleRows, 2);
    EXPECT_EQ(w.maxFirstRow, 2);
    EXPECT_EQ(getXYPlotButton(p.get(), w.members[3]), 500 + 3);
    EXPECT_EQ(getXYPlotButton(p.get(), w.members[7]), 500 + 7);
    EXPECT_EQ(getXYPlotButton(p.get(), other), -1); // another member of the sheet
    EXPECT_EQ(getXYPlotButton(p.get(), -1), -1);

    const auto band = grab(w.boxLeft, w.axisTop, w.plotRight, w.axisBottom);
    const auto rows = grab(w.diagramLeft, w.rowsTop, w.diagramRight, w.rowsBottom);
    // Something in the band to keep: the axis and the node boxes.
    EXPECT_GT(std::count_if(band.begin(), band.end(), [&](uint32_t v) { return v != band[0]; }),
              100);
    ASSERT_EQ(scrollXYPlot(p.get(), 0, 0, 1, 2), 1);
    EXPECT_EQ(w.firstRow, 2);
    EXPECT_EQ(grab(w.boxLeft, w.axisTop, w.plotRight, w.axisBottom), band);
    EXPECT_NE(grab(w.diagramLeft, w.rowsTop, w.diagramRight, w.rowsBottom), rows);
    // Rows past the last are brought within the limits.
    ASSERT_EQ(scrollXYPlot(p.get(), 0, 0, 1, 9), 1);
    EXPECT_EQ(w.firstRow, 2);

    // New contents lay the shown plot out again and go back to the first row.
    TextIn in(block_of_one_frame());
    ASSERT_EQ(refreshXYPlot(p.get(), in.f), 1);
    EXPECT_EQ(p->nFrames, 1);
    EXPECT_EQ(w.firstRow, 1);
    EXPECT_EQ(w.maxFirstRow, 1);
    EXPECT_TRUE(p->state & XYPLOT_SHOWN);
    deactivateXYPlot(p.get());
    EXPECT_EQ(getXYPlotButton(p.get(), w.members[3]), -1);
}

TEST_F(XYPlotWindow, NodeNumbersAsCharacters) {
    // Node 65 at the start of the parameter range: with option 0x40 its box
    // shows the character "A" (drawing that box again changes nothing);
    // without the option the number, which looks otherwise.
    PlotPtr p = read_plot("#SHOWXYPLOT\n0 0 0\n0 0 0 0\n1 0 2\n 65 0 -1 2\n0 1\n"
                          "1 0 0\n Mz\n0 1\n-1 1\n0 0 0\n0\n0.5 -0.5\n");
    ASSERT_TRUE(p);
    int32_t a[14];
    area(a, XYPLOT_NODE_CHARACTERS | XYPLOT_NO_HSLIDER | XYPLOT_NO_VSLIDER, 1, 1);
    ASSERT_EQ(activateXYPlot(p.get(), a), 1);
    const XYPLOT_WINDOW& w = p->window;
    const auto band = grab(w.boxLeft, w.axisTop, w.plotRight, w.axisBottom);
    int32_t colours[16];
    getXYPlotColours(colours);
    // Inside the band's clip, as the plot drew it.
    pxView(w.boxLeft + 1, w.axisTop + 1, w.plotRight - 1, w.axisBottom - 1);
    Pop_RFont(2);
    Draw_Aligned_Text(w.diagramLeft - 2, w.axisTop + 12, "A", colours[13], colours[12], 0x100E4);
    Push_RFont();
    pxView(0, 0, 1023, 767);
    EXPECT_EQ(grab(w.boxLeft, w.axisTop, w.plotRight, w.axisBottom), band);
    deactivateXYPlot(p.get());
    // The same plot in the same place with the numbers.
    area(a, XYPLOT_NO_HSLIDER | XYPLOT_NO_VSLIDER, 1, 1);
    ASSERT_EQ(activateXYPlot(p.get(), a), 1);
    EXPECT_NE(grab(w.boxLeft, w.axisTop, w.plotRight, w.axisBottom), band);
    deactivateXYPlot(p.get());
}

} // namespace
