// The progress strip on the headless screen: its picture, the refused
// second strip, the band given back, the layout of bars and segments and a
// segment's clipped label.
#include "deskdata.h"
#include "deskview.h"

#include "golden_png.h"
#include "plat/env.h"
#include "plat/png.h"
#include "qvefont.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvetext.h"
#include "qvesheet.h"
#include "qvetoolbusy.h"
#include "qveviewarea.h"
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace deskdata_strip_test {

// Draws the progress strip on the headless screen and checks it by comparing pixel copies of its
// band taken before and after the calls. SetUp derives the band's corners from DESKV and paints a
// row pattern there; the tests open a strip, put bars and segments into it from left to right and
// read the result with band(). Strip, screen and DESKV are global, so TearDown closes the strip
// even when a test stopped at an ASSERT. The last test uses the same screen for a view area
// instead of the strip.
class DataStrip : public ::testing::Test {
  protected:
    // Runs once, before the first SetUp opens the screen. The array has fifteen entries, but only
    // the first five are given and counted; the rest are null.
    static void SetUpTestSuite() {
        static const char* const strings[15] = {nullptr, "0", "QVE - Streifentest", "800", "600"};
        QVESetClientStrings(strings, 5);
    }
    void SetUp() override {
        plat_env_set("DATA", (std::string(TROV_DATA_OUT) + "/DATA").c_str());
        pxSetFontDirectory(nullptr);
        ASSERT_EQ(0, pxGmd(8));
        ASSERT_NE(nullptr, QVEFrameHandle());
        pxBuff(1);
        pxView(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
        Init_RFont();
        DESKV = DESK_VIEW{};
        DESKV.left = 2, DESKV.top = 73, DESKV.right = NPIXEL_X - 120, DESKV.bottom = NPIXEL_Y - 23;
        // With bottom at NPIXEL_Y - 23 the band starts at NPIXEL_Y - 20 and ends at NPIXEL_Y - 1:
        // 20 rows over the full width, because left - 2 is 0.
        x0_ = DESKV.left - 2, y0_ = DESKV.bottom + 3, x1_ = NPIXEL_X - 1, y1_ = NPIXEL_Y - 1;
        // A pattern under the strip, so that restoring it shows.
        for (int y = y0_ - 5; y <= y1_; ++y) {
            // Neighbouring rows differ by 7 modulo 256 in the middle colour byte, so a background
            // put back one row too high or too low would also fail the comparison.
            pxFgc(0x20000000 | (y * 7 % 256) << 8 | 40);
            pxLine(0, y, x1_, y);
        }
        pxFlsh();
    }
    void TearDown() override {
        Close_Progress_Strip();
        plat_env_unset("DATA");
    }
    // Both corners belong to the rectangle, hence the + 1 in each direction. The buffer must have
    // its full size before pxSvRc fills it, row by row from the top left.
    std::vector<uint32_t> band() {
        std::vector<uint32_t> p(size_t(x1_ - x0_ + 1) * size_t(y1_ - y0_ + 1));
        pxSvRc(x0_, y0_, x1_, y1_, p.data());
        return p;
    }
    // The width depends on the font current at the call, so it is measured between Pop_RFont(4096)
    // and Push_RFont(); the two calls have to stay paired.
    int label_width(const char* label) {
        Pop_RFont(4096);
        const int w = Text_Width_in_Current_Font(label);
        Push_RFont();
        return w;
    }
    int x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
};

TEST_F(DataStrip, LabelBarAndSegment) {
    ASSERT_EQ(1, Open_Progress_Strip("Komprimierung"));
    const int bar = Step_Progress_Strip(250);
    ASSERT_GE(bar, 0);
    Set_Progress(bar, 0.5);
    const int seg = Add_Progress_Segment(90);
    EXPECT_EQ(0, seg);
    Label_Progress_Segment(seg, "externer Auftrag");
    TempDir dir("strip");
    const std::string shot = dir / "strip.png";
    std::vector<uint32_t> p = band();
    ASSERT_EQ(0, plat_png_write(shot.c_str(), p.data(), x1_ - x0_ + 1, y1_ - y0_ + 1, x1_ - x0_ + 1));
    EXPECT_TRUE(png_equals_new_golden(shot, std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/deskdata/strip.png"));
    // The bar goes before the strip that holds it. TearDown then calls Close_Progress_Strip again,
    // so closing must also work with no strip open.
    Remove_Progress_Bar(bar);
    Close_Progress_Strip();
}

TEST_F(DataStrip, SecondOpenIsRefusedAndClosingGivesEverythingBack) {
    setMouseCursor(3);
    // Taken before the strip opens, this copy is the reference for the restored background at the
    // end.
    const std::vector<uint32_t> under = band();
    ASSERT_EQ(1, Open_Progress_Strip("Sichere Datenkategorien"));
    EXPECT_EQ(6, currentMouseCursor());
    const int bar = Step_Progress_Strip(250);
    Set_Progress(bar, 0.25);
    // The copy includes the bar at a quarter, so the refused second call is shown to touch neither
    // the label nor the bars, nor the position for the next one.
    const std::vector<uint32_t> open = band();
    const int position = Progress_Strip_Position();
    EXPECT_EQ(0, Open_Progress_Strip("Zweiter"));
    EXPECT_EQ(open, band());
    EXPECT_EQ(position, Progress_Strip_Position());
    Remove_Progress_Bar(bar);
    Close_Progress_Strip();
    EXPECT_EQ(under, band());
    EXPECT_EQ(3, currentMouseCursor());
    // A closed strip takes no bars, segments or labels.
    EXPECT_EQ(-1, Step_Progress_Strip(250));
    EXPECT_EQ(-1, Add_Progress_Segment(90));
    // This call returns nothing, so only the unchanged pixels can show that it drew nothing.
    Label_Progress_Segment(0, "nichts");
    EXPECT_EQ(under, band());
    setMouseCursor(0);
}

TEST_F(DataStrip, BarsAndSegmentsFollowTheLabel) {
    const char* label = "Erzeuge Paketdatei";
    const int l = label_width(label);
    ASSERT_EQ(1, Open_Progress_Strip(label));
    // The first free position lies 16 pixels behind the label's text. Each bar of 250 then takes
    // 260 pixels: the bars start at l + 16 and l + 276, and the next free position is l + 536.
    EXPECT_EQ(x0_ + l + 16, Progress_Strip_Position());
    const int a = Step_Progress_Strip(250);
    const int b = Step_Progress_Strip(250);
    ASSERT_NE(nullptr, Progress_Bar(a));
    EXPECT_EQ(x0_ + l + 16, Progress_Bar(a)->x);
    EXPECT_EQ(x0_ + l + 276, Progress_Bar(b)->x);
    EXPECT_EQ(y0_ + 6, Progress_Bar(b)->y);
    EXPECT_EQ(x0_ + l + 536, Progress_Strip_Position());
    EXPECT_EQ(0, Add_Progress_Segment(90));
    const std::vector<uint32_t> drawn = band();
    // Only segment 0 exists, so 1 is just past the end and -1 is the value a refused
    // Add_Progress_Segment returns; neither may draw.
    Label_Progress_Segment(1, "kein Feld");
    Label_Progress_Segment(-1, "x");
    EXPECT_EQ(drawn, band());
    Remove_Progress_Bar(a);
    Remove_Progress_Bar(b);
}

TEST_F(DataStrip, LongLabelStaysInsideItsSegment) {
    ASSERT_EQ(1, Open_Progress_Strip("Mehrfachauswahl"));
    // Read before the segment is added, because adding it moves the position on; at this moment it
    // is the segment's left edge.
    const int x = Progress_Strip_Position();
    ASSERT_EQ(0, Add_Progress_Segment(40));
    const std::vector<uint32_t> before = band();
    Label_Progress_Segment(0, "ein viel zu langer Text fuer das Feld");
    const std::vector<uint32_t> after = band();
    const int w = x1_ - x0_ + 1;
    int changed_inside = 0;
    for (int y = y0_; y <= y1_; ++y)
        for (int xx = x0_; xx <= x1_; ++xx) {
            const size_t i = size_t(y - y0_) * size_t(w) + size_t(xx - x0_);
            // The segment is 40 wide, and its label may change columns x + 1 to x + 39 and rows
            // y0_ + 4 to y1_ - 5. In a band of 20 rows these are rows 4 to 14, so 39 * 11 = 429
            // pixels.
            const bool inside = xx >= x + 1 && xx <= x + 39 && y >= y0_ + 4 && y <= y1_ - 5;
            if (!inside) EXPECT_EQ(before[i], after[i]) << xx << "," << y;
            else changed_inside += before[i] != after[i];
        }
    // Without this lower bound a label that was not drawn at all would pass too.
    EXPECT_GT(changed_inside, 20);
}

// The package sheet's information area of a component package and of a
// package of the detail-verifications program, drawn on the screen.
TEST_F(DataStrip, InformationAreaOfPackages) {
    TempDir dir("info");
    // Areas belong to a sheet.
    Init_Prop_Sheets();
    Define_Prop_Sheet(0, 0, NPIXEL_X - 40, NPIXEL_Y - 40, 0, 0, nullptr, 60, 0);
    // The umlauts are code page 850 bytes. A hexadecimal escape runs on over every following hex
    // digit, which does no harm here because r and g are none.
    struct Case {
        const char* golden;
        std::string text;
        int valid;
    } cases[] = {
        {"info_component.png",
         "QVE-PostPack V1\r\nDAT=Sa 09.03.2024 (17:00)\r\nVER=QVE 7.02\r\nDSK=B\x81ro\r\nOBJ=Dachtr\x84ger\r\n"
         "PTH=C:\\PROJEKT\\ABCD*.*\r\nCLS=TRAEGER\r\nCLN=Einfeldtr\x84ger\r\nCVR=Tr\x84ger 1.0\r\n"
         "CVR=Stand 03/2024\r\nCTS= 2\r\nCNM=Eingabedaten\r\nCNM=Ergebnisse\r\nEND#\r\n\r\n",
         1},
        {"info_details.png", "QVE-PostPack V1\r\nSRV=DETAILS\r\nEND#\r\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        trov_write_file(dir / "p.ppd", c.text);
        const int area = Create_Scrollable_View_Area(10, 10, 459, 329, 0, 0);
        ASSERT_GE(area, 0);
        Set_View_Area_Background(area, 0x20000000 | 235 << 16 | 245 << 8 | 225);
        Set_View_Area_Activity(area, 1);
        Read_Package_Header(area, (dir / "p.ppd").c_str());
        EXPECT_EQ(c.valid, Package_Valid);
        // The area is filled with its own background colour first, so that nothing of the previous
        // case remains under the text.
        pxFgc(0x20000000 | 235 << 16 | 245 << 8 | 225);
        pxRect(10, 10, 459, 329);
        // This refers to the entry in the global table and must not be used after the area is
        // deleted below.
        SCROLLABLE_VIEW_AREA& a = Scrollable_View_Areas[area];
        Draw_Scrollable_View_Area(a.scroll_x, a.scroll_y, a.x1, a.y1, a.x2, a.y2, &a);
        pxFlsh();
        std::vector<uint32_t> p(450 * 320);
        pxSvRc(10, 10, 459, 329, p.data());
        const std::string shot = dir / c.golden;
        ASSERT_EQ(0, plat_png_write(shot.c_str(), p.data(), 450, 320, 450));
        EXPECT_TRUE(png_equals_new_golden(shot, std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/deskdata/" + c.golden));
        Delete_Scrollable_View_Area(area);
    }
    // Areas go before the sheet they belong to, the reverse of the order in which they were made.
    Release_All_View_Areas();
    Undefine_Prop_Sheet();
}

} // namespace deskdata_strip_test
