// X/y plots on the page: plot size defaults, the nodes of the segment
// axis, frames on one page and across pages, frames that shrink to the
// room and plots that cannot be set.
#include "kvl_test_util.h"

#include "kvl/graphic.h"
#include "kvl/plot.h"

#include "qvestdio.h"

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

// ---- The plot keyword -------------------------------------------------------------

// A plot of three segments between nodes 1..4 and two frames: a band
// between two curves and a one-sided frame.
const std::string plot_block = "#SHOWXYPLOT\n1 0 0\n Momentenlinie\n0 0 0 0\n3 0 10\n1 0 2 4\n2 4 3 8\n3 8 4 10\n"
                               "0 2\n1 0 0\n M\n0x0C 2\n-10 10\n0 1 0\n max\n0\n0 10 10 -5 -5 0\n"
                               "0 1 0\n min\n0\n0 5 5 -8 -8 0\n0 0 0\n0x02 1\n0 10\n0 0 0\n0\n0 6 6 -4 -4 0\n";
const std::string after_plot = "#SHOWTEXT\n Danach\n#END_OF_TEXT\n";

std::vector<std::pair<int, std::string>> plot_viewer;
void plot_viewer_entry(int code, const char* text) { plot_viewer.push_back({code, text}); }

class PlotKeyword : public ConsoleInterpreter {
protected:
    const std::string error = " *** Format-Error in Keyword #SHOWXYPLOT\n";
    void TearDown() override {
        KVL_VIEWER_CTRL_TEXT = nullptr;
        KVL_VIEWER_RUN = 0;
        KVL_GRAPHICS_SWITCH = KVL_GRAPHICS_DEFAULT;
        KVL_COLOR_OUTPUT = 1;
        KVL_PLOT_COLOUR_CURVES = 0;
        ConsoleInterpreter::TearDown();
    }
    void run(const std::string& text) {
        Close_All_KVL_Files();
        open(text);
        while (const KVL_KEYWORD* k = Find_Next_Keyword()) k->handler();
    }
};

TEST_F(PlotKeyword, BlockIsSetAndTheStateComesBack) {
    KVL_COLOR_OUTPUT = 1;
    KVL_PLOT_COLOUR_CURVES = 0;
    Unpack_Text_Flags(KVL_FLAG_TRANSPARENT);
    KVL_VIEWER_RUN = 1;
    KVL_VIEWER_CTRL_TEXT = plot_viewer_entry;
    plot_viewer.clear();
    const QVE_STDIO_FCT_TABLE host = *QVE_STDIO_FCT;
    run(plot_block + after_plot);
    // The library read the list with this run time's functions and the
    // host's table is back.
    EXPECT_EQ(QVE_STDIO_FCT->fgets, host.fgets);
    EXPECT_EQ(QVE_STDIO_FCT->fscanf, host.fscanf);
    // Caption, segment axis, two frames, the captions beside the first
    // frame (its own and its two curves') and the text after the plot.
    EXPECT_EQ(blocks_on_page(), 2 + 2 + 3 + 1);
    EXPECT_EQ(console_text(), "");
    EXPECT_EQ(KVL_PLOT_COLOUR_CURVES, 0);
    EXPECT_EQ(Pack_Text_Flags(), KVL_FLAG_TRANSPARENT);
    EXPECT_EQ(plot_viewer, (std::vector<std::pair<int, std::string>>{{23, "Momentenlinie"}}));
}

TEST_F(PlotKeyword, WithoutGraphicsTheBlockIsNotRead) {
    KVL_GRAPHICS_SWITCH = 0;
    run(plot_block + after_plot);
    EXPECT_EQ(blocks_on_page(), 1);
    EXPECT_EQ(console_text(), "");
}

TEST_F(PlotKeyword, DamagedBlocksAreReportedAndTheListGoesOn) {
    struct Case {
        const char* name;
        std::string list;
    } cases[] = {
        {"negative segment count", "#SHOWXYPLOT\n0 0 0\n0 0 0 0\n-1 0 10\n0 0\n"},
        {"negative frame count", "#SHOWXYPLOT\n0 0 0\n0 0 0 0\n0 0 10\n0 -1\n"},
        {"negative caption count", "#SHOWXYPLOT\n-1 0 0\n"},
        {"values missing", "#SHOWXYPLOT\n0 0 0\n0 0 0 0\n1 0 10\n1 0 2 10\n0 1\n0 0 0\n0 1\n0 1\n0 0 0\n0\n5\n"},
        {"a word in place of a number", "#SHOWXYPLOT\n0 0 0\n0 0 0 0\nzwei 0 10\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset_Page_State();
        const std::string before = console_text();
        run(c.list + after_plot);
        EXPECT_EQ(console_text().substr(before.size()), error);
        EXPECT_EQ(blocks_on_page(), 1); // the text after the block
    }
    // A file that ends inside the block.
    Reset_Page_State();
    const std::string before = console_text();
    run(plot_block.substr(0, plot_block.size() - 10));
    EXPECT_EQ(console_text().substr(before.size()), error);
    EXPECT_EQ(blocks_on_page(), 0);
}

TEST_F(PlotKeyword, PlotWithoutRoomForAFrameLineIsReported) {
    const int S = KVL_FONT_TABLE[9]->height;
    KVL_BOTTOM_LIMIT = KVL_CURRENT_Y + int(2.3 * S + int(1.8 * S)) + Scale_To_Device_X(10) + S / 2;
    std::string untitled = plot_block;
    untitled.replace(untitled.find("1 0 0\n Momentenlinie\n"), 21, "0 0 0\n");
    run(untitled);
    EXPECT_EQ(console_text(), error);
    EXPECT_TRUE(recorded_pages().empty());
}

} // namespace
