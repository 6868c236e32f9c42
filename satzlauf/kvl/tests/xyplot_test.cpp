// X/y plots on the page: plot size defaults, the nodes of the segment
// axis, frames on one page and across pages, frames that shrink to the
// room and plots that cannot be set.
#include "kvl_test_util.h"

#include "kvl/plot.h"

#include <cstring>

namespace {

class XYPlots : public Interpreter {
protected:
    KVL_XY_SEGMENT_VIEW segments[3] = {{1, 2, 0, 4}, {2, 3, 4, 8}, {3, 4, 8, 10}};
    float values[6] = {0, 10, 10, -5, -5, 0};
    const float* curves[1] = {values};
    KVL_XY_FRAME_INFO frames[3]{};
    KVL_XY_PLOT_VIEW plot{};
    KVL_RASTER* caption = nullptr;
    void SetUp() override {
        Interpreter::SetUp();
        for (KVL_XY_FRAME_INFO& f : frames) {
            f.flags = 0x08 | 0x10 | 0x20;
            f.vmin = -10, f.vmax = 10;
            f.curves = 1;
            f.values = curves;
        }
        plot.segments = 3;
        plot.segment = segments;
        plot.pmin = 0, plot.pmax = 10;
        plot.frames = 3;
        plot.frame = frames;
        caption = Raster_Protect(Raster_Create_Page(300, 40));
    }
    void TearDown() override {
        Reset_Page_State();
        Raster_Unprotect(caption);
        Raster_Free(caption);
        Interpreter::TearDown();
    }
};

TEST_F(XYPlots, SizeDefaults) {
    int w, h;
    XY_Plot_Size(0, 0, &w, &h);
    EXPECT_EQ(w, Mm_To_Pixels(130, 300));
    EXPECT_EQ(h, Mm_To_Pixels(35, 300));
    XY_Plot_Size(-1, 2, &w, &h);
    EXPECT_EQ(w, Mm_To_Pixels(130, 300));
    EXPECT_EQ(h, Mm_To_Pixels(20, 300));
}

TEST_F(XYPlots, NodesOfTheSegmentAxis) {
    float at[8];
    char labels[8][24];
    ASSERT_EQ(XY_Plot_Nodes(&plot, at, labels, 8), 4); // each node once
    EXPECT_STREQ(labels[0], "1");
    EXPECT_STREQ(labels[3], "4");
    EXPECT_EQ(at[3], 10);
    KVL_XY_SEGMENT_VIEW lettered[2] = {{65, 66, 0, 5}, {0, 0, 5, 10}};
    plot.segment = lettered;
    plot.segments = 2;
    plot.flags = 0x40;
    ASSERT_EQ(XY_Plot_Nodes(&plot, at, labels, 8), 2);
    EXPECT_STREQ(labels[0], "A");
    EXPECT_STREQ(labels[1], "B");
    KVL_XY_SEGMENT_VIEW apart[2] = {{1, 2, 0, 5}, {7, 0, 5, 10}}; // a new start node
    plot.segment = apart;
    plot.flags = 0;
    EXPECT_EQ(XY_Plot_Nodes(&plot, at, labels, 8), 3);
}

TEST_F(XYPlots, SegmentAxisRaster) {
    int w, h;
    XY_Plot_Size(0, 0, &w, &h);
    Set_Plot_Parameter_Mapping(0, 10, Scale_To_Device_X(100), w - Scale_To_Device_X(80));
    KVL_RASTER* r = XY_Segment_Axis_Raster(&plot, w);
    ASSERT_NE(r, nullptr);
    const int S = KVL_FONT_TABLE[9]->height;
    EXPECT_EQ(r->height, int(2.3 * S + int(1.8 * S)));
    // The axis line at the node band's bottom, under every node a mark.
    const int e = int(1.8 * S), x = Plot_Map_Parameter(8);
    EXPECT_TRUE(r->origin[(long long)e * r->stride + (x + 20) / 8] & (0x80 >> ((x + 20) % 8)));
    Raster_Free(r);
}

TEST_F(XYPlots, FramesOnOnePage) {
    const int y = KVL_CURRENT_Y;
    ASSERT_EQ(Set_XY_Plot_On_Page(&plot, caption), 1);
    EXPECT_TRUE(recorded_pages().empty());
    int w, h;
    XY_Plot_Size(0, 0, &w, &h);
    EXPECT_GT(KVL_CURRENT_Y, y + 3 * h);
    EXPECT_EQ(blocks_on_page(), 2 + 3); // caption, axis and three frames (no captions given)
}

TEST_F(XYPlots, WithoutFramesNoGapFollows) {
    plot.frames = 0;
    const int y = KVL_CURRENT_Y;
    ASSERT_EQ(Set_XY_Plot_On_Page(&plot, caption), 1);
    EXPECT_EQ(blocks_on_page(), 2);
    const int axis_h = KVL_PLACED_TAIL->placed.raster->height;
    EXPECT_EQ(KVL_CURRENT_Y, y + 40 + Scale_To_Device_X(30) + axis_h + Scale_To_Device_X(10));
}

TEST_F(XYPlots, FramesGoOnAcrossPages) {
    int w, h;
    XY_Plot_Size(0, 0, &w, &h);
    KVL_BOTTOM_LIMIT = 40 + Scale_To_Device_X(30) + 300 + h + h / 2; // one frame a page
    ASSERT_EQ(Set_XY_Plot_On_Page(&plot, caption), 1);
    EXPECT_EQ(recorded_pages().size(), 2u);
    EXPECT_EQ(blocks_on_page(), 3); // caption and axis repeated
}

TEST_F(XYPlots, TallFramesShrinkToTheRoom) {
    plot.a3 = 50; // higher than the page
    plot.frames = 2;
    ASSERT_EQ(Set_XY_Plot_On_Page(&plot, caption), 1);
    EXPECT_EQ(recorded_pages().size(), 1u);
    EXPECT_EQ(KVL_PLACED_TAIL->placed.raster->height + KVL_PLACED_TAIL->placed.y,
              KVL_BOTTOM_LIMIT); // the frame fills the page body
}

TEST_F(XYPlots, NoRoomForAFrameLineEndsThePlot) {
    const int S = KVL_FONT_TABLE[9]->height;
    KVL_BOTTOM_LIMIT = 40 + Scale_To_Device_X(30) + int(2.3 * S + int(1.8 * S)) + Scale_To_Device_X(10) + S / 2;
    EXPECT_EQ(Set_XY_Plot_On_Page(&plot, caption), -1);
    EXPECT_TRUE(recorded_pages().empty());
}

} // namespace
