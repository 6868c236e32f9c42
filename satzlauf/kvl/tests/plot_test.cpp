// X/y plot axes and curves: label steps and formats, the plot mappings,
// labels that would overhang, the zone extremes that get labels, areas of
// normal and one-sided frames and the cut marks.
#include "kvl_test_util.h"
#include "graphic_test_util.h"

#include "kvl/graphic.h"
#include "kvl/plot.h"

#include <cstring>

namespace {

// Red, green, blue of a colour raster's pixel.
void rgb(const KVL_RASTER* r, int x, int y, int* c) {
    const unsigned char* p = r->origin + (long long)y * r->stride + (long long)x * (r->depth / 8);
    c[0] = p[2], c[1] = p[1], c[2] = p[0];
}

int ink_in(const KVL_RASTER* r, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += ink(r, x, y);
    return n;
}

class Plots : public Interpreter {
protected:
    void SetUp() override {
        Interpreter::SetUp();
        Reset_Plot_Axis();
        KVL_AXIS.font[0] = KVL_AXIS.font[1] = KVL_FONT_TABLE[9];
        KVL_PLOT_COLOUR_CURVES = 0;
    }
    void TearDown() override {
        KVL_PLOT_COLOUR_CURVES = 0;
        Reset_Plot_Axis();
        Interpreter::TearDown();
    }
};

TEST_F(Plots, StepFormats) {
    struct Case {
        double step;
        const char* format;
        double after;
    } cases[] = {{20, "%.0f", 20},   {10, "%.0f", 10},     {5, "%.0f", 5},      {2.5, "%.1f", 2.5},
                 {2, "%.0f", 2},     {1, "%.0f", 1},       {0.5, "%.1f", 0.5},  {0.25, "%.2f", 0.25},
                 {0.2, "%.1f", 0.2}, {0.1, "%.1f", 0.1},   {0.05, "%.2f", 0.05}, {0.025, "%.3f", 0.025},
                 {0.01, "%.2f", 0.01}, {0.005, "%.0f", 1}, {0, "%.0f", 1}};
    for (const Case& c : cases) {
        double h = c.step;
        EXPECT_STREQ(Plot_Step_Format(&h), c.format) << c.step;
        EXPECT_EQ(h, c.after) << c.step;
    }
}

TEST_F(Plots, AxisStepFromTheRangeAndLength) {
    double step;
    const char* format;
    const double low[2] = {0, 0}, high[2] = {10, 0};
    const int length[2] = {400, 0};
    ASSERT_EQ(Plot_Axis_Step(low, high, length, 20, &step, &format), 1);
    EXPECT_DOUBLE_EQ(step, 2); // about 6 labels over 10
    EXPECT_STREQ(format, "%.0f");
    const double wide_low[2] = {0, -1}, wide_high[2] = {10, 1};
    const int both[2] = {400, 240};
    ASSERT_EQ(Plot_Axis_Step(wide_low, wide_high, both, 20, &step, &format), 1);
    EXPECT_DOUBLE_EQ(step, 2); // the larger of the two directions' steps
    const double tiny_high[2] = {0.02, 0};
    ASSERT_EQ(Plot_Axis_Step(low, tiny_high, length, 20, &step, &format), 1);
    EXPECT_DOUBLE_EQ(step, 1);
    EXPECT_STREQ(format, "%.0f");
    const int none[2] = {0, 0};
    EXPECT_EQ(Plot_Axis_Step(low, high, none, 20, &step, &format), 0);
}

TEST_F(Plots, MappingsRoundTrip) {
    Set_Plot_Parameter_Mapping(0, 10, 100, 1100);
    EXPECT_EQ(Plot_Map_Parameter(0), 100);
    EXPECT_EQ(Plot_Map_Parameter(10), 1100);
    EXPECT_EQ(Plot_Map_Parameter(2.5), 350);
    EXPECT_NEAR(Plot_Unmap_Parameter(350), 2.5, 1e-9);
    Set_Plot_Value_Mapping(50, -50, 20, 220); // the larger value on top
    EXPECT_EQ(Plot_Map_Value(50), 20);
    EXPECT_EQ(Plot_Map_Value(0), 120);
    EXPECT_NEAR(Plot_Unmap_Value(220), -50, 1e-9);
    Set_Plot_Parameter_Mapping(3, 3, 100, 1100); // an empty range maps 1 : 1
    EXPECT_EQ(Plot_Map_Parameter(3), 100);
}

TEST_F(Plots, AxisLabelsThatWouldOverhangAreLeftOut) {
    KVL_RASTER* r = Raster_Create_Page(600, 120);
    ASSERT_NE(r, nullptr);
    Set_Plot_Parameter_Mapping(0, 10, 100, 500);
    KVL_AXIS.left = 100, KVL_AXIS.right = 500, KVL_AXIS.top = 0, KVL_AXIS.bottom = 119;
    KVL_AXIS.inset_bottom = 119 - 20;
    KVL_AXIS.band = 60;
    KVL_AXIS.flags = KVL_AXIS_BOTTOM;
    KVL_AXIS.map_x = Plot_Map_Parameter;
    KVL_AXIS.unmap_x = Plot_Unmap_Parameter;
    Draw_Plot_Axis(0, 0, r);
    // The axis line from x 100 to 500 at y 20, the labels below it; "0"
    // and "10" would stand half outside the line's ends and are left out.
    EXPECT_TRUE(ink(r, 300, 20));
    EXPECT_GT(ink_in(r, 240, 45, 360, 119), 0); // labels 4 and 6
    EXPECT_EQ(ink_in(r, 0, 45, 99, 119), 0);
    EXPECT_EQ(ink_in(r, 501, 45, 599, 119), 0);
    Raster_Free(r);
}

TEST_F(Plots, ExtremesThatGetLabels) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, double>> values; // x, value
        double larger;
        std::vector<int> maxima; // zones with a kept maximum
    } cases[] = {
        {"10, 3, 8", {{150, 10}, {500, 3}, {900, 8}}, 10, {1, 9}}, // zones 1, 4 and 9
        {"small against 100", {{150, 100}, {500, 0.001}}, 100, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clear_Plot_Zones(100, 1100);
        KVL_AXIS.larger = c.larger;
        KVL_AXIS.smaller = 0;
        for (auto [x, v] : c.values) Track_Zone_Extremes(x, x, 1, v, v);
        bool keep_min[KVL_PLOT_ZONES], keep_max[KVL_PLOT_ZONES];
        Select_Zone_Extremes(0, keep_min, keep_max);
        std::vector<int> kept;
        for (int i = 0; i < KVL_PLOT_ZONES; ++i)
            if (keep_max[i]) kept.push_back(i);
        EXPECT_EQ(kept, c.maxima);
    }
}

TEST_F(Plots, ZoneTracking) {
    Clear_Plot_Zones(100, 1100);
    Track_Zone_Extremes(0, 50, 1, 5, 5); // left of the area: nothing
    Track_Zone_Extremes(1200, 1300, 1, 5, 5);
    for (const KVL_PLOT_ZONE& z : KVL_PLOT_ZONE_TABLE) EXPECT_EQ(z.max_curve, 0);
    Track_Zone_Extremes(0, 200, 2, 0, 20); // cut at x 100 with the value there
    EXPECT_EQ(KVL_PLOT_ZONE_TABLE[0].max_curve, 2);
    EXPECT_DOUBLE_EQ(KVL_PLOT_ZONE_TABLE[0].max_value, 10);
    EXPECT_DOUBLE_EQ(KVL_PLOT_ZONE_TABLE[1].max_value, 20);
    Track_Zone_Extremes(1050, 1099, 1, -4, 7);
    EXPECT_DOUBLE_EQ(KVL_PLOT_ZONE_TABLE[11].min_value, 7);
    EXPECT_DOUBLE_EQ(KVL_PLOT_ZONE_TABLE[10].min_value, -4);
}

class Curves : public Plots {
protected:
    KVL_RASTER* r = nullptr;
    float p1[3] = {0, 5, 10}, p2[3] = {5, 10, 15};
    void SetUp() override {
        Plots::SetUp();
        r = Raster_Create_Page(1000, 300);
        Set_Plot_Parameter_Mapping(0, 10, 100, 900);
        Set_Plot_Value_Mapping(10, -10, 50, 250);
        KVL_AXIS.map_x = Plot_Map_Parameter;
        KVL_AXIS.map_y = Plot_Map_Value;
        KVL_AXIS.larger = 10, KVL_AXIS.smaller = -10;
    }
    void TearDown() override {
        Raster_Free(r);
        Plots::TearDown();
    }
};

TEST_F(Curves, NormalModeFillsBlueThenRedOnColourDevices) {
    ASSERT_TRUE(Raster_Set_Depth(r, 32));
    KVL_PLOT_COLOUR_CURVES = 1;
    const float values[2] = {5, -5};
    const float* curves[1] = {values};
    KVL_PLOT_FRAME_VIEW view{1, p1, p2, 1, curves, 0x40};
    Draw_Plot_Frame_Curves(&view, 100, 900, r);
    // Segment 0 over x 100..500 crosses zero at x 300: blue above the zero
    // line (y 150) before it, red below it after it.
    auto count = [this](int x1, int y1, int x2, int y2, int red, int blue) {
        int n = 0, c[3];
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) {
                rgb(r, x, y, c);
                n += c[0] == red && c[1] == 0 && c[2] == blue;
            }
        return n;
    };
    EXPECT_GT(count(120, 110, 200, 145, 0, 255), 100);
    EXPECT_EQ(count(120, 110, 200, 145, 255, 0), 0);
    EXPECT_GT(count(400, 155, 480, 190, 255, 0), 100);
    EXPECT_EQ(count(400, 155, 480, 190, 0, 255), 0);
    EXPECT_EQ(ink_in(r, 400, 60, 480, 146), 0); // nothing above the line after the crossing
}

TEST_F(Curves, OneSidedFramesCutWrongSignsAndMarkThem) {
    const float values[4] = {4, 6, -3, -2};
    const float* curves[1] = {values};
    KVL_PLOT_FRAME_VIEW view{2, p1, p2, 1, curves, 0x02 | 0x40};
    Draw_Plot_Frame_Curves(&view, 100, 900, r);
    // Segment 0 (x 100..500): area between the zero line and the curve.
    EXPECT_GT(ink_in(r, 200, 125, 400, 146), 200);
    // Segment 1 (x 500..900) has the wrong sign: no area, a cut mark
    // standing on the zero line at the segment's start.
    const int h = Scale_To_Device_X(60);
    EXPECT_EQ(ink_in(r, 510 + h, 153, 890, 249), 0);
    EXPECT_GT(ink_in(r, 503, 150 - Scale_To_Device_X(2) - h, 500 + h, 145), 50);
}

TEST_F(Curves, CutMarkStaysInsideTheRaster) {
    const int h = Scale_To_Device_X(60);
    Draw_Cut_Mark(100, 300, 5, 299, 33, r); // above a zero line near the top
    EXPECT_GT(ink_in(r, 100, 0, 100 + h, h), 0);
    EXPECT_EQ(ink_in(r, 100, h + 1, 300, 299), 0);
    Draw_Cut_Mark(400, 600, 295, 299, 9, r); // below one near the bottom
    EXPECT_GT(ink_in(r, 400, 299 - h, 400 + h, 299), 0);
    Draw_Cut_Mark(700, 900, 150, 299, 36, r); // at the end of the segment
    EXPECT_GT(ink_in(r, 900 - int(0.6 * h), 150 - h, 900, 150), 0);
    EXPECT_EQ(ink_in(r, 700, 0, 899 - int(0.6 * h) - 1, 299), 0);
}

} // namespace
