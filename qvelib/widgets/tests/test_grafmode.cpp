// Graphics mode, rubber bands, aligned texts in boxes, label sectors and
// colour masks on the headless screen.
#include "px_test_util.h"
#include "qvefont.h"
#include "qvegraf.h"
#include "qvemouse.h"
#include "qvework.h"

#include <cstring>
#include <vector>

namespace {

using Graf = PxTest;

std::vector<uint32_t> screen_copy() {
    std::vector<uint32_t> v;
    for (int y = 0; y < PXScreen.height; ++y)
        for (int x = 0; x < PXScreen.width; ++x) v.push_back(PXScreen.bits[y * PXScreen.stride + x]);
    return v;
}

uint32_t value_of(int color) { return Get_PX_Pixel_Value(color); }

// The text box (left, top, right, bottom) of `text` placed as
// Draw_Aligned_Text places it.
void box_of(int x, int y, const char* text, int flags, int* l, int* t, int* r, int* b) {
    int xs[4], ys[4];
    ASSERT_EQ(pxBTxX(x, y, x, y, text, int(std::strlen(text)), flags, nullptr, nullptr, nullptr,
                     nullptr, xs, ys),
              0);
    *l = xs[3], *t = ys[3], *r = xs[1], *b = ys[1];
}

} // namespace

TEST(GrafModeStart, ExitWithoutInitDoesNothing) { EXPECT_EQ(Exit_Grafik_Mode(), 0); }

TEST_F(Graf, InitPublishesTheScreenAndEntersALevel) {
    ASSERT_EQ(NPIXEL_X, 640);
    ASSERT_EQ(N_COLORS, 16);
    const int level = Server_Application_Level();
    ASSERT_EQ(Init_Grafik_Mode(), 0);
    PX_INFO info{};
    pxInfo(0, &info);
    EXPECT_EQ(NPIXEL_X, info.width);
    EXPECT_EQ(NPIXEL_Y, info.height);
    EXPECT_EQ(N_COLORS, info.colors);
    EXPECT_EQ(Server_Application_Level(), level + 1);
    EXPECT_EQ(Exit_Grafik_Mode(), 0);
    EXPECT_EQ(Server_Application_Level(), level);
}

TEST(GrafLabels, SectorFlagsByAngle) {
    const struct {
        float angle;
        int flags;
    } cases[] = {
        {90, 209},    {0, 202},      {-90, 212},    {270, 212},   {135, 0xE1},  {180, 0xE2},
        {225, 0xE4},  {315, 0xCC},   {45, 0xC9},    {67.6f, 209}, {112.4f, 209}, {112.6f, 0xE1},
        {450, 209},   {-270, 209},   {359.9f, 202},
    };
    for (const auto& c : cases) EXPECT_EQ(Line_Text_Align(c.angle), c.flags) << c.angle;
}

TEST_F(Graf, RubberBandBegunWithButtonUpChangesNothing) {
    pxSFnt(0);
    pxFgc(0x200000FF);
    pxRect(5, 5, 60, 40);
    pxFlsh();
    const std::vector<uint32_t> before = screen_copy();
    int x = -1, y = -1, r = -1;
    Set_Rubber_Band_Color(0x2000FF00);
    Rubber_Rectangle(10, 10, &x, &y);
    EXPECT_EQ(x, M_XPOS);
    EXPECT_EQ(y, M_YPOS);
    Rubber_Band(10, 10, &x, &y);
    Rubber_Circle(30, 30, &r);
    EXPECT_GE(r, 0);
    EXPECT_TRUE(screen_copy() == before);
    EXPECT_EQ(Get_Rubber_Band_Color(), 0x2000FF00);
    EXPECT_EQ(Set_Rubber_Band_Color(1), 0x2000FF00);
}

TEST_F(Graf, AlignedTextBoxStyles) {
    pxSFnt(0);
    const int box = 0x20FF0000, text = 0x200000FF; // blue box, red text
    int l, t, r, b;

    // Chamfered: the octagon leaves the corner 2 pixels out free; its
    // outline runs 2 pixels above the text's top.
    const int chamfer = 0x10000 | 0x40 | 0x01;
    Draw_Aligned_Text(100, 100, "Knoten", box, text, chamfer);
    box_of(102, 100, "Knoten", chamfer, &l, &t, &r, &b);
    EXPECT_EQ(PxTest::at(l - 2, t - 2), 0u);
    EXPECT_EQ(PxTest::at((l + r) / 2, t - 2), value_of(text));
    EXPECT_EQ(PxTest::at(l - 2, (t + b) / 2), value_of(text));

    // 0x30000 is not exactly 0x10000: a rectangle with its outline in the
    // corner 2 pixels out, filled 1 pixel out.
    const int rect = 0x30000 | 0x40 | 0x01;
    Draw_Aligned_Text(100, 200, "Knoten", box, text, rect);
    box_of(102, 200, "Knoten", rect, &l, &t, &r, &b);
    EXPECT_EQ(PxTest::at(l - 2, t - 2), value_of(text));
    EXPECT_EQ(PxTest::at(l - 1, t - 1), value_of(box));
    EXPECT_EQ(PxTest::at(l - 3, t - 3), 0u);

    // Without outline: filled only.
    Draw_Aligned_Text(100, 300, "Knoten", box, text, rect | 0x20000000);
    box_of(102, 300, "Knoten", rect, &l, &t, &r, &b);
    EXPECT_EQ(PxTest::at(l - 2, t - 2), 0u);
    EXPECT_EQ(PxTest::at(l - 1, t - 1), value_of(box));

    // Without box: nothing but the text's own pixels.
    Draw_Aligned_Text(100, 400, "Knoten", box, text, rect | 0x10000000);
    box_of(102, 400, "Knoten", rect, &l, &t, &r, &b);
    EXPECT_EQ(PxTest::at(l - 1, t - 1), 0u);
    EXPECT_FALSE(PxTest::points(value_of(text), l, t, r, b).empty());

    EXPECT_EQ(Draw_Aligned_Text(10, 10, nullptr, box, text, rect), 0);
}

TEST_F(Graf, AlignedIntegerAndFloat) {
    pxSFnt(0);
    const int box = 0x20FFFFFF, line = 0x200000FF;
    // The integer reads as its decimal text: same pixels as the text call.
    Draw_Aligned_Integer(200, 100, -42, box, line, 0x40 | 0x01 | 0x80 | 0x08);
    const std::vector<uint32_t> with_int = screen_copy();
    PxTest::clear(0);
    Draw_Aligned_Text(200, 100, "-42", box, line, 0x40 | 0x01 | 0x80 | 0x08);
    EXPECT_TRUE(screen_copy() == with_int);

    // The float: leader line from the point 5 pixels to the right, box
    // beyond it.
    PxTest::clear(0);
    EXPECT_GE(Draw_Aligned_Float(300, 300, 2.5, 0, 8, 0, 2, box, line, 0x40 | 0x01), 0);
    EXPECT_EQ(PxTest::at(300, 300), value_of(line));
    EXPECT_EQ(PxTest::at(303, 300), value_of(line));
    EXPECT_EQ(PxTest::at(299, 300), 0u);
}

TEST_F(Graf, LineBoxTextGoesToTheSector) {
    pxSFnt(0);
    const int line = 0x2000FF00, box = 0x20808080;
    // 90 degrees: to the right of the point, leader line of 20 pixels.
    Draw_Line_Box_Text(300, 300, 20, 4, 90.0, "A", line, box, 0);
    EXPECT_EQ(PxTest::at(310, 300), value_of(line));
    EXPECT_EQ(PxTest::at(290, 300), 0u);
    // 180 degrees: above.
    PxTest::clear(0);
    Draw_Line_Box_Text(300, 300, 20, 4, 180.0, "A", line, box, 1);
    EXPECT_EQ(PxTest::at(300, 290), value_of(line));
    EXPECT_EQ(PxTest::at(300, 310), 0u);
    EXPECT_EQ(Draw_Line_Box_Text(1, 1, 5, 5, 0.0, nullptr, line, box, 0), 0);
}

TEST_F(Graf, NodeSymbolLayers) {
    WHITE_CI = 0x20FFFFFF;
    LGREY_CI = 0x20C0C0C0;
    MGREY_CI = 0x20808080;
    DGREY_CI = 0x20404040;
    BLACK_CI = 0x20010101;
    Draw_Node_Symbol(50, 50);
    // Hot spot (3, 3): the picture spans x 47..54, y 47..53.
    EXPECT_EQ(PxTest::at(49, 47), value_of(BLACK_CI)); // row 0 of the ball's rim: 0x38
    EXPECT_EQ(PxTest::at(50, 47), value_of(BLACK_CI));
    EXPECT_EQ(PxTest::at(48, 47), 0u);
    EXPECT_EQ(PxTest::at(50, 49), value_of(WHITE_CI)); // layer 0, row 2: 0x10
    EXPECT_EQ(PxTest::at(49, 49), value_of(WHITE_CI)); // layer 5, row 2: 0x20
    EXPECT_EQ(PxTest::at(48, 49), value_of(LGREY_CI)); // layer 1, row 2: 0x48
    EXPECT_EQ(PxTest::at(47, 49), value_of(BLACK_CI)); // layer 4, row 2: 0x82
    EXPECT_EQ(PxTest::at(53, 50), value_of(BLACK_CI));
    EXPECT_EQ(PxTest::at(51, 51), value_of(MGREY_CI)); // layer 2, row 4: 0x0C
    EXPECT_EQ(PxTest::at(55, 50), 0u);
    EXPECT_EQ(PxTest::at(51, 53), value_of(BLACK_CI)); // last row: 0x38
    EXPECT_EQ(PxTest::at(52, 53), 0u);
    // The colour array is filled once: later changes of the globals do not
    // reach it.
    BLACK_CI = 0x20FF00FF;
    PxTest::clear(0);
    Draw_Node_Symbol(50, 50);
    EXPECT_EQ(PxTest::at(49, 47), value_of(0x20010101));
    Draw_Color_Mask(10, 10, nullptr);
}
