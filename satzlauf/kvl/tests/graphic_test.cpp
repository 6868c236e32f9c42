// #SHOWGRAFIC: block header and sizing, side-by-side rows, the mapping and
// transformation, the drawing state with its stacks and conditions, the
// record loop, and what the records draw into the block raster.
#include "graphic_test_util.h"

#include "kvl/graphic.h"
#include "kvlraster/state.h"

#include <cmath>
#include <set>
#include <cstring>
#include <string>

namespace {

TEST_F(Graphic, BlockSizes) {
    // 300 dpi: a centimetre is 118.11 pixels, the inner margins 6 pixels.
    struct Case {
        const char* header;
        int width, height; // of the raster; 0: no block
        int flags = 0;     // SETFLAGS before the block
    } cases[] = {
        {"-1\n0 10 0 5\n", 1193, 602},
        {"-1\n0 0 0 5\n", 0, 0}, // empty window: dropped without a message
        // Page margins of 1 cm left and right, 0.5 cm top and bottom.
        {"-999 0x10000 -1 1 1 0.5 0.5\n0 10 0 5\n", 1193 + 236, 602 + 118},
        {"-2\n0 100 0 50\n", 112, 62},
        // Area codes below 1000 give 1000: s = sqrt(8000 / 50).
        {"0\n0 10 0 5\n", 138, 75},
        // Larger than the text width of 2000: capped by the page to 742512
        // square pixels, then shrunk to the width keeping its proportions.
        {"100000000\n0 100 0 10\n", 2000, 210},
        // With 0x80 it keeps its scale (s = 77.07) and is clipped at the room.
        {"2000000\n0 100 0 10\n", 2000, 782, 0x80},
    };
    for (const Case& c : cases) {
        Unpack_Text_Flags(c.flags);
        KVL_RASTER* r = show(std::string("0 0 0\n0 0 0\n") + c.header, "0\n");
        if (!c.width) {
            EXPECT_EQ(r, nullptr) << c.header;
            continue;
        }
        ASSERT_NE(r, nullptr) << c.header;
        EXPECT_EQ(r->width, c.width) << c.header;
        EXPECT_EQ(r->height, c.height) << c.header;
        Reset_Page_State();
    }
    EXPECT_EQ(console_text(), "");
}

TEST_F(Graphic, FixedScaleAreaIsKeptInDouble) {
    // 1:1 over 10 m x 10 m: 11811 pixels per metre, far larger than the
    // page; a fixed scale is clipped, never shrunk, and never wraps round.
    KVL_RASTER* r = show("0 0 0\n0 0 0\n-3\n0 10 0 10\n1\n", "0\n");
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(KVL_MAPPING.s * KVL_MAPPING.sx, 11811.02, 1.0);
    EXPECT_EQ(r->width, 2000);
    Reset_Page_State();
    // A tiny scale gives the least area of 100: s = sqrt(800 / 100).
    r = show("0 0 0\n0 0 0\n-3\n0 10 0 10\n0.000001\n", "0\n");
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(KVL_MAPPING.s, std::sqrt(8.0), 1e-4);
}

TEST_F(Graphic, MappingMirrorsTurnsAndInverts) {
    KVL_RASTER* r = show("0 0 0\n0 0 0\n-2\n100 0 0 50\n", "0\n");
    ASSERT_NE(r, nullptr);
    // A mirrored window: x = 100 lies at the left margin.
    EXPECT_EQ(Block_Map_X(100), 6);
    EXPECT_EQ(Block_Map_X(0), 106);
    EXPECT_EQ(Block_Map_Y(0), 56);
    EXPECT_NEAR(Block_Unmap_X(Block_Map_X(30)), 30, 1e-3);
    EXPECT_NEAR(Block_Unmap_Y(Block_Map_Y(20)), 20, 1e-3);
    Reset_Page_State();
    // A quarter-turned block: the raster carries world x, the page turns it.
    r = show("0 0 0\n0 0 0\n-999 1 -2\n0 100 0 50\n", "0\n");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->width, 112);
    EXPECT_EQ(r->height, 62);
    EXPECT_EQ(KVL_PLACED_TAIL->placed.turn, 1);
    EXPECT_EQ(Block_Width(&KVL_PLACED_TAIL->placed), 62);
}

TEST_F(Graphic, CaptionsAreTitledPlacedAndFormatErrorsReported) {
    std::string seen;
    static std::string* sink;
    sink = &seen;
    KVL_VIEWER_RUN = 1;
    KVL_VIEWER_CTRL_TEXT = [](int code, const char* text) {
        *sink += std::to_string(code) + ":" + text + "\n";
    };
    KVL_RASTER* r = show("1 0 0\n Oben \xCE{F1}fett\n1 0 0\n Unten\n-2\n0 100 0 50\n", "0\n");
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(KVL_BLOCK_TITLE, "Oben \xCE{F1}fett");
    EXPECT_EQ(seen, "23:Oben fett\n");
    ASSERT_NE(KVL_LAST_UPPER_CAPTION, nullptr);
    ASSERT_NE(KVL_LAST_LOWER_CAPTION, nullptr);
    // Caption, picture and lower caption one below the other.
    int count = 0, last_y = -1;
    for (KVL_PAGE_BLOCK* b = KVL_PLACED_BLOCKS; b; b = b->next, ++count) {
        EXPECT_GT(b->placed.y, last_y);
        last_y = b->placed.y;
    }
    EXPECT_EQ(count, 3);
    EXPECT_EQ(KVL_PLACED_BLOCKS->kind, 0x300000);
    EXPECT_EQ(KVL_PLACED_BLOCKS->next->kind, 0x300000);

    char clean[99];
    struct Case {
        const char* text;
        const char* cleaned;
    } cases[] = {{"   ", ""}, {"\xCE{F1}\xCE" "B", ""}, {"a\xCE" "Bb", "ab"}, {"x\xCE{", "x"}};
    for (const Case& c : cases) {
        Clean_Viewer_Caption(c.text, clean);
        EXPECT_STREQ(clean, c.cleaned) << c.text;
    }
    EXPECT_EQ(Viewer_Caption_Code(1), 22);
    EXPECT_EQ(Viewer_Caption_Code(16), 20);
    EXPECT_EQ(Viewer_Caption_Code(7), 2);

    // An unreadable world window: the message names #SHOWPOS, no block.
    Reset_Page_State();
    EXPECT_EQ(show("0 0 0\n0 0 0\n-2\n0 x 0 50\n", ""), nullptr);
    EXPECT_EQ(console_text(), " *** Format-Error in Keyword #SHOWPOS\n");
}

TEST_F(Graphic, SideBySideRowsShareTheirGroup) {
    Unpack_Text_Flags(KVL_FLAG_SIDE_BY_SIDE);
    const char* header = "0 0 0\n0 0 0\n-2\n0 788 0 100\n"; // 800 wide
    show(header, "0\n");
    show(header, "0\n");
    show(header, "0\n");
    KVL_PAGE_BLOCK* a = KVL_PLACED_BLOCKS;
    ASSERT_NE(a, nullptr);
    KVL_PAGE_BLOCK* b = a->next;
    ASSERT_NE(b, nullptr);
    KVL_PAGE_BLOCK* c = b->next;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(a->placed.y, b->placed.y);
    EXPECT_EQ(a->placed.number, b->placed.number);
    EXPECT_GT(b->placed.x, a->placed.x);
    // The third does not fit beside them: a new row below the first.
    EXPECT_EQ(c->placed.x, a->placed.x);
    EXPECT_GE(c->placed.y, a->placed.y + 112);
    EXPECT_GT(c->placed.number, a->placed.number);
}

TEST_F(Graphic, BlockThatDoesNotFitEndsThePage) {
    KVL_CURRENT_Y = 2900;
    KVL_RASTER* r = show(PIXEL_BLOCK, "0\n");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(recorded_pages().size(), 1u);
    EXPECT_LT(KVL_PLACED_BLOCKS->placed.y, 100);
}

TEST_F(Graphic, TransformationComposesAndStacks) {
    records("0\n");
    KVL_TRANSFORM.off = 1;
    int x, y;
    // Twice the distance from the origin, shifted by (10, 10).
    Set_Transform(10, 10, 0, 0, 2, 0);
    Map_Graphic_Point(5, 5, &x, &y);
    EXPECT_EQ(x, X(20));
    EXPECT_EQ(y, Y(20));
    Set_Transform(0, 0, 0, 0, 2, 0);
    EXPECT_FLOAT_EQ(KVL_TRANSFORM.scale, 4);
    // After 68 a 71 takes scale and angle from its own operands alone.
    KVL_TRANSFORM.off = 1;
    Map_Graphic_Point(5, 5, &x, &y);
    EXPECT_EQ(x, X(5));
    Set_Transform(0, 0, 0, 0, 3, 0);
    EXPECT_FLOAT_EQ(KVL_TRANSFORM.scale, 3);
    // A quarter turn about (1, 0) moved onto (50, 50).
    KVL_TRANSFORM.off = 1;
    Set_Transform(50, 50, 1, 0, 1, float(M_PI / 2));
    Map_Graphic_Point(2, 0, &x, &y);
    EXPECT_EQ(x, X(50));
    EXPECT_EQ(y, Y(51));

    // 69 68 69 70 70: first pop gives the active unit matrix, second the first.
    KVL_TRANSFORM.off = 1;
    Set_Transform(10, 0, 0, 0, 1, 0);
    KVL_TRANSFORM_COUNT = 0;
    Push_Transform();
    KVL_TRANSFORM.off = 1;
    Push_Transform();
    Pop_Transform();
    EXPECT_EQ(KVL_TRANSFORM.off, 0);
    Map_Graphic_Point(0, 0, &x, &y);
    EXPECT_EQ(x, X(0));
    Pop_Transform();
    Map_Graphic_Point(0, 0, &x, &y);
    EXPECT_EQ(x, X(10));

    // 101 pushes and pops: the first pop restores nothing but activates.
    KVL_TRANSFORM_COUNT = 0;
    for (int i = 0; i < 101; ++i) {
        KVL_TRANSFORM.off = 1;
        Set_Transform(float(i), 0, 0, 0, 1, 0);
        Push_Transform();
    }
    KVL_TRANSFORM.off = 1;
    Set_Transform(500, 0, 0, 0, 1, 0);
    Pop_Transform();
    EXPECT_FLOAT_EQ(KVL_TRANSFORM.tx, 500);
    for (int i = 99; i >= 0; --i) {
        Pop_Transform();
        EXPECT_FLOAT_EQ(KVL_TRANSFORM.tx, float(i));
    }
}

TEST_F(Graphic, BlockUnitFactorFollowsTheMapping) {
    show("0 0 0\n0 0 0\n-1\n0 10 0 5\n", "0\n");
    EXPECT_NEAR(Block_Unit_Factor(), 118.11, 0.5);
    // Dashes in block units: 37 with 0.1 units is 11.8 pixels.
    KVL_RASTER* r = KVL_PLACED_TAIL->placed.raster;
    Close_All_KVL_Files();
    open("37 2 0.1 0.1 0\n42 0.15\n");
    int saved;
    Begin_Graphic_Block(r, &saved);
    Run_Graphic_Records(KVL_CURRENT_FILE, r);
    EXPECT_NEAR(KVL_GSTATE.dashes[0], 11.81, 0.1);
    // The phase of 0.15 units lies half-way into the gap.
    EXPECT_EQ(KVL_GSTATE.dash_index, 1);
    EXPECT_NEAR(KVL_GSTATE.dash_rest, 5.9, 0.1);
}

TEST_F(Graphic, ConditionsStacksAndMessages) {
    struct Case {
        int colour;
        const char* list;
        int line_width; // after the records: 7 when the section ran, else 1
    } cases[] = {
        {0, "58 1 1\n4 7\n60\n", 1},
        {1, "58 1 1\n4 7\n60\n", 7},
        {1, "58 0 2\n4 7\n60\n", 1},
        {0, "58 2 1\n4 7\n60\n", 7},
        {0, "58 3 1\n59\n4 7\n60\n", 1},
        {0, "61\n4 3\n59\n4 7\n60\n", 7},
        {1, "61\n4 7\n59\n4 3\n60\n", 7},
        // A true IF inside a skipped section runs its records (kept so).
        {0, "58 1 1\n58 2 1\n4 7\n60\n60\n", 7},
    };
    for (const Case& c : cases) {
        KVL_COLOR_OUTPUT = c.colour;
        Reset_Page_State();
        records(c.list);
        EXPECT_EQ(KVL_GSTATE.line_width, c.line_width) << c.list << " colour " << c.colour;
        EXPECT_EQ(KVL_CONDITION_STACK_PTR, 0) << c.list;
    }
    EXPECT_EQ(console_text(), "");

    // 51 pushes: one overflow message, the 50th push's state stays; the pops
    // restore only the first 50 states.
    KVL_COLOR_OUTPUT = 0;
    Reset_Page_State();
    std::string list = "58 2 1\n"; // executes (1 AND 0 is 0)
    for (int i = 0; i < 49; ++i) list += "58 0 1\n"; // skips
    list += "58 2 1\n"; // the 51st: overflow
    records(list);
    EXPECT_EQ(KVL_CONDITION_STACK_PTR, 51);
    EXPECT_NE(KVL_SKIP, 0);
    for (int i = 0; i < 51; ++i) Condition_End();
    EXPECT_EQ(KVL_SKIP, 0);
    Condition_End();
    EXPECT_EQ(console_text(),
              "KVL_CONDITION_STACK Overflow !!!\nKVL_CONDITION_STACK Underflow !!!\n");

    // A block left with one IF open says so at its end.
    Reset_Page_State();
    std::fclose(console);
    console = std::tmpfile();
    KVL_CONSOLE = console;
    show(PIXEL_BLOCK, "58 2 1\n4 3\n0\n");
    EXPECT_EQ(console_text(), "Seite 1: KVL_CONDITION_STACK_PTR = 1 > 0\n");
}

TEST_F(Graphic, StateStackSlotsAndPatterns) {
    records("4 5\n39 3\n4 6\n30\n4 7\n31\n");
    EXPECT_EQ(KVL_GSTATE.line_width, 6);
    Load_Graphic_State(3);
    EXPECT_EQ(KVL_GSTATE.line_width, 5);
    Load_Graphic_State(10); // ignored
    EXPECT_EQ(KVL_GSTATE.line_width, 5);

    // 101 pushes keep 100 copies; the first of 101 pops restores nothing.
    KVL_GSTATE_COUNT = 0;
    for (int i = 1; i <= 101; ++i) {
        KVL_GSTATE.line_width = i;
        Push_Graphic_State();
    }
    KVL_GSTATE.line_width = 999;
    Pop_Graphic_State();
    EXPECT_EQ(KVL_GSTATE.line_width, 999);
    for (int i = 100; i >= 1; --i) {
        Pop_Graphic_State();
        ASSERT_EQ(KVL_GSTATE.line_width, i);
    }

    records("64 2 3 0x81 0x42 0x24\n64 -1 0\n20 76\n");
    EXPECT_EQ(Get_Fill_Pattern_Row(67, 0), 0x81);
    EXPECT_EQ(Get_Fill_Pattern_Row(67, 1), 0x42);
    EXPECT_EQ(Get_Fill_Pattern_Row(67, 2), 0x24);
    EXPECT_EQ(Get_Fill_Pattern_Row(67, 3), 0x81);
    EXPECT_EQ(Get_Fill_Pattern_Row(75, 7), 0xFF);
    EXPECT_EQ(KVL_GSTATE.fill_pattern, 55);
    records("65 20\n");
    EXPECT_EQ(KVL_GSTATE.fill_pattern, 75);
    records("65 2\n");
    EXPECT_EQ(KVL_GSTATE.fill_pattern, 67);
    // A row value that does not read ends the block (the next record stays).
    records("64 1 3 0x11 x\n4 9\n");
    EXPECT_EQ(KVL_GSTATE.line_width, 1);

    struct Grey {
        float g;
        int pattern;
    } greys[] = {{100, 55}, {0, 0}, {50, 11}, {-20, 0}, {200, 55}, {30, 57}, {20, 1}};
    for (const Grey& g : greys) EXPECT_EQ(Grey_Pattern(g.g), g.pattern) << g.g;
}

TEST_F(Graphic, ColoursOnMonochromeAndColourDevices) {
    KVL_RASTER* r = records("50 255 0 0\n62 2\n");
    EXPECT_EQ(r->depth, 1);
    EXPECT_EQ(KVL_GSTATE.fill_pattern, 56);
    KVL_COLOR_OUTPUT = 1;
    Reset_Page_State();
    r = records("62 2\n52\n50 0 0 255\n");
    int red, green, blue;
    Raster_Get_Fg_Color(r, &red, &green, &blue);
    EXPECT_EQ(blue, 255);
    EXPECT_EQ(KVL_GSTATE.fill_pattern, 61);
    Pop_Colors(r);
    Raster_Get_Fg_Color(r, &red, &green, &blue);
    EXPECT_EQ(red, 255);
    EXPECT_EQ(blue, 0);
    Start_Colors(r);
    Raster_Get_Fg_Color(r, &red, &green, &blue);
    EXPECT_EQ(red + green + blue, 0);
    // Scheme 8 leaves the fill pattern and the background.
    Raster_Set_Bg_Color(r, 1, 2, 3);
    records("20 7\n62 8\n");
}

TEST_F(Graphic, RecordLoopEndsAndReadsAcrossLines) {
    struct Case {
        const char* records;
        int ink; // 1: the line of the last record was drawn
    } cases[] = {
        {"0\n1 0 50 100 50\n", 0},
        {"76\n1 0 50 100 50\n", 0},
        {"-1\n1 0 50 100 50\n", 0},
        {"1 0 50\n100 50 rest of the line\n", 1},
        {"17 5 text\n1 0 50 100 50\n", 1},
        {"2 10 10 kein Text\n1 0 50 100 50\n", 0},
        {"36 11 1 1 1 1 1 1 1 1 1 1 1 0\n1 0 50 100 50\n", 0},
        {"25 \xAE\xAF\n1 0 50 100 50\n", 0},
        {"1 0 50 x\n1 0 50 100 50\n", 0},
        // Missing masks and macros draw nothing and the block goes on; a
        // converted picture in a skipped section is read past.
        {"26 5 5 3\n29 1 2 3 4 5\n34 5 5 m\n35 1 2 3 4 m\n61\n"
         "75 0x1023 1 2 150 1 1 2 3 \xAEp.png\xAF {89 50\n4E}\n46 1 2 3 4 5 6 7 8 9\n60\n"
         "47 2 1 2\n57 3 1 1 2 3\n1 0 50 100 50\n",
         1},
        // A picture that is not there ends the block.
        {"27 5 5 bild.bmp\n1 0 50 100 50\n", 0},
        {"63 0x1 1 2 0.5 bild\n1 0 50 100 50\n", 0},
    };
    for (const Case& c : cases) {
        Reset_Page_State();
        KVL_RASTER* r = show(PIXEL_BLOCK, c.records);
        ASSERT_NE(r, nullptr) << c.records;
        EXPECT_EQ(ink(r, X(50), Y(50)), c.ink != 0) << c.records;
        EXPECT_EQ(ink_count(r), c.ink ? 100 : 0) << c.records;
    }
    // The block end resets the state and restores the fill switches.
    Unpack_Text_Flags(0x10);
    show(PIXEL_BLOCK, "22 0x01\n4 5\n");
    EXPECT_EQ(Pack_Text_Flags() & 0x11, 0x10);
    EXPECT_EQ(KVL_GSTATE.line_width, 1);
}

TEST_F(Graphic, LineWidthsAndDashes) {
    struct Width {
        const char* record;
        int width;
    } widths[] = {{"4 0\n", 1}, {"4 -3\n", 1}, {"4 8\n", 8}, {"6 0.001\n", 1}, {"6 0.1\n", 11},
                  {"5 3\n", 3}};
    for (const Width& w : widths) {
        Reset_Page_State();
        records(w.record);
        EXPECT_EQ(KVL_GSTATE.line_width, w.width) << w.record;
    }

    // Dashes of 10 with gaps of 5, a second line continuing the pattern.
    Reset_Page_State();
    KVL_RASTER* r = show(PIXEL_BLOCK, "36 2 10 5 0\n1 0 50 40 50\n1 40 50 100 50\n");
    std::string row;
    for (int x = 0; x < 100; ++x) row += ink(r, X(x), Y(50)) ? '#' : '.';
    std::string expected;
    for (int x = 0; x < 100; ++x) expected += x % 15 < 10 ? '#' : '.';
    EXPECT_EQ(row, expected);

    struct Dash {
        const char* record;
        int count, index, pen;
        float rest;
    } dashes[] = {
        {"36 3 10 0 5 0\n", 2, 0, 1, 10},
        {"36 2 10 5 0\n41 12\n", 2, 1, 0, 3},
        {"36 2 10 5 0\n41 -3\n", 2, 1, 0, 3},
        {"36 2 10 5 7\n", 2, 0, 1, 3},
        {"36 0\n", 0, 0, 1, 0},
    };
    for (const Dash& d : dashes) {
        Reset_Page_State();
        records(d.record);
        EXPECT_EQ(KVL_GSTATE.dash_count, d.count) << d.record;
        EXPECT_EQ(KVL_GSTATE.dash_index, d.index) << d.record;
        EXPECT_EQ(KVL_GSTATE.pen_down, d.pen) << d.record;
        EXPECT_FLOAT_EQ(KVL_GSTATE.dash_rest, d.rest) << d.record;
    }
}

TEST_F(Graphic, ArcsBulgeToTheirSides) {
    KVL_RASTER* r = show(PIXEL_BLOCK, "19 20 50 60 50 20\n");
    // Positive bulge: the right-hand side of the way from start to end
    // (below, y up); passes 20 below the chord's midpoint.
    EXPECT_TRUE(ink(r, X(40), Y(30)) || ink(r, X(40), Y(31)));
    EXPECT_FALSE(ink(r, X(40), Y(70)));
    Reset_Page_State();
    r = show(PIXEL_BLOCK, "19 20 50 60 50 -20\n");
    EXPECT_TRUE(ink(r, X(40), Y(70)) || ink(r, X(40), Y(69)));
    EXPECT_FALSE(ink(r, X(40), Y(30)));
    // Every arc pixel lies on the circle (within a pixel and a half).
    const double radius = 40.0 * 40 / (8 * 20) + 10, cy = 50 + (radius - 20);
    for (int y = 0; y < r->height; ++y)
        for (int x = 0; x < r->width; ++x)
            if (ink(r, x, y)) {
                EXPECT_NEAR(std::hypot(x - X(40), (106 - y) - cy), radius, 1.5) << x << "," << y;
            }
    // No bulge: the straight line.
    Reset_Page_State();
    r = show(PIXEL_BLOCK, "19 0 50 100 50 0\n");
    EXPECT_EQ(ink_count(r), 100);
}

TEST_F(Graphic, RectanglesPolygonsAndFarGeometry) {
    // From the lower-left corner (y up): framed, not filled.
    KVL_RASTER* r = show(PIXEL_BLOCK, "21 1\n24 10 10 40 40\n");
    EXPECT_TRUE(ink(r, X(10), Y(25)));
    EXPECT_FALSE(ink(r, X(25), Y(25)));
    // From the upper-left corner: filled.
    Reset_Page_State();
    r = show(PIXEL_BLOCK, "24 10 40 40 10\n");
    EXPECT_TRUE(ink(r, X(25), Y(25)));
    EXPECT_EQ(ink_count(r), 31 * 31);

    struct Poly {
        const char* records;
        int inside; // ink at (50, 50)
        int outline; // ink on the outline at (20, 20)
    } polys[] = {
        {"18 1 50 50\n", 0, 0},
        {"18 0\n", 0, 0},
        {"20 0\n18 3 20 20 80 20 50 80\n", 0, 0},
        {"21 1\n20 0\n18 3 20 20 80 20 50 80\n", 0, 1},
        {"18 3 20 20 80 20 50 80\n", 1, 1},
        {"21 1\n18 2 20 20 80 20\n", 0, 1},
        {"21 1\n20 0\n18 4 20 20 80 20 80 80 20 80\n", 0, 1},
    };
    for (const Poly& p : polys) {
        Reset_Page_State();
        r = show(PIXEL_BLOCK, p.records);
        EXPECT_EQ(ink(r, X(50), Y(50)), p.inside != 0) << p.records;
        EXPECT_EQ(ink(r, X(20), Y(20)), p.outline != 0) << p.records;
    }
    // 150 points on a circle: allocated arrays, filled inside.
    std::string circle = "18 150";
    for (int i = 0; i < 150; ++i)
        circle += " " + std::to_string(50 + 30 * std::cos(i * 2 * M_PI / 150)) + " " +
                  std::to_string(50 + 30 * std::sin(i * 2 * M_PI / 150));
    Reset_Page_State();
    r = show(PIXEL_BLOCK, circle + "\n");
    EXPECT_TRUE(ink(r, X(50), Y(50)));
    EXPECT_FALSE(ink(r, X(50), Y(85)));

    // Geometry far outside the raster: only what lies inside is drawn.
    Reset_Page_State();
    r = show(PIXEL_BLOCK, "4 3\n1 -1e7 50 1e7 50\n18 3 -1e7 -1e7 1e7 -1e7 0 10\n");
    for (int y = 0; y < r->height; ++y)
        for (int x = 0; x < r->width; ++x)
            if (ink(r, x, y)) {
                ASSERT_TRUE(std::abs(y - Y(50)) <= 1 || y >= Y(10) - 1) << x << "," << y;
            }
    EXPECT_TRUE(ink(r, 0, Y(50)));
    EXPECT_TRUE(ink(r, r->width - 1, Y(50)));
}

TEST_F(Graphic, BitFontTextsWithBoxesAndFrames) {
    const BITFONT* font = KVL_FONT_TABLE[0];
    ASSERT_NE(font, nullptr);
    // An empty text with the box flag: a box of the margin, filled.
    KVL_RASTER* r = show(PIXEL_BLOCK, "23 1 0\n2 50 50 \xAE\xAF\n");
    EXPECT_GT(ink_count(r), 0);
    EXPECT_TRUE(ink(r, X(50), Y(50) - 1));
    // The same text drawn by records 2 and 66 (without escapes) is the same.
    Reset_Page_State();
    r = show(PIXEL_BLOCK, "2 10 50 " + txt("Hallo") + "\n");
    const int plain = ink_count(r);
    EXPECT_GT(plain, 10);
    Reset_Page_State();
    r = show(PIXEL_BLOCK, "66 10 50 " + txt("Hallo") + "\n");
    EXPECT_EQ(ink_count(r), plain);
    // Left-aligned in a box; then with the box flag, margin 3 and an
    // octagon frame: the text moves 3 pixels right, the box reaches back to
    // where the text began, and its corners are cut.
    Reset_Page_State();
    r = show(PIXEL_BLOCK, "9 10 30 90 70 0x41 " + txt("Hallo") + "\n");
    std::set<std::pair<int, int>> text;
    int left = r->width;
    for (int y = 0; y < r->height; ++y)
        for (int x = 0; x < r->width; ++x)
            if (ink(r, x, y)) text.insert({x, y}), left = std::min(left, x);
    ASSERT_FALSE(text.empty());
    const int m = (200 + font->height - 1) / font->height;
    ASSERT_EQ(int(font->height * (m * 0.01) + 1), 3);
    Reset_Page_State();
    r = show(PIXEL_BLOCK, "20 0\n23 1 " + std::to_string(m) + "\n9 10 30 90 70 0x10041 " +
                              txt("Hallo") + "\n");
    for (const auto& p : text) EXPECT_TRUE(ink(r, p.first + 3, p.second)) << p.first;
    int frame_left = r->width, top = r->height;
    for (int y = 0; y < r->height; ++y)
        for (int x = 0; x < r->width; ++x)
            if (ink(r, x, y)) frame_left = std::min(frame_left, x), top = std::min(top, y);
    EXPECT_EQ(frame_left, left);
    EXPECT_FALSE(ink(r, frame_left, top));
    EXPECT_TRUE(ink(r, frame_left + 3, top));
}

TEST_F(Graphic, LeaderLabelWithGreyZeroClearsItsBox) {
    // A filled block first, then a label with grey 0 inside it.
    KVL_RASTER* r = show(PIXEL_BLOCK, "24 0 100 100 0\n49 50 50 1 0.5 0 0 0 " + txt("A") + "\n");
    int cleared = 0;
    for (int y = 0; y < r->height; ++y)
        for (int x = 0; x < r->width; ++x) cleared += !ink(r, x, y);
    EXPECT_GT(cleared, 20);
    // Leaders and margins far beyond the block run off it (a box with such
    // a margin covers the block); the block goes on with its next record.
    struct Far {
        const char* label;
        bool covered;
    } far[] = {{"49 50 50 2 1e30 270 20 0 ", true},
               {"49 50 50 1e9 0.2 225 20 1 ", false},
               {"49 50 50 nan nan 180 20 0 ", false}};
    for (const Far& f : far) {
        r = show(PIXEL_BLOCK, f.label + txt("A") + "\n1 0 90 100 90\n");
        ASSERT_NE(r, nullptr) << f.label;
        EXPECT_TRUE(ink(r, X(50), Y(90))) << f.label;
        if (f.covered) {
            EXPECT_GT(ink_count(r), r->width * r->height / 50) << f.label;
        }
    }
}

TEST_F(Graphic, DelimitedStringStaysInItsBuffer) {
    struct Case {
        const char* input;
        int result;
        const char* text;
    } cases[] = {
        {"  \n \xAE" "abc\xAF rest", 1, "abc"},
        {"\xAE" "abcdefghij\xAF", 1, "abcde"},
        {"abc", 0, ""},
        {"\xAE" "ab", 0, "ab"},
    };
    for (const Case& c : cases) {
        Close_All_KVL_Files();
        open(c.input);
        char buffer[12];
        std::memset(buffer, 'Z', sizeof buffer);
        EXPECT_EQ(Read_Delimited_String(KVL_CURRENT_FILE, buffer, 6), c.result) << c.input;
        EXPECT_STREQ(buffer, c.text) << c.input;
        for (int i = 6; i < 12; ++i) EXPECT_EQ(buffer[i], 'Z') << c.input;
    }
}

} // namespace

namespace {

TEST_F(Graphic, MarkersLabelsAndContourLines) {
    KVL_RASTER* r = show(PIXEL_BLOCK, "0\n");
    ASSERT_NE(r, nullptr);
    const BITFONT* font = KVL_FONT_TABLE[0];
    ASSERT_NE(font, nullptr);
    // The octagon marker: its outline at the top, its corners cut.
    Draw_Octagon_Marker(50, 50, 20, r);
    EXPECT_TRUE(ink(r, 50, 40));
    EXPECT_FALSE(ink(r, 40, 40));
    EXPECT_FALSE(ink(r, 50, 38));

    // A centred text: as much ink left of x as right of it (within a glyph
    // column), its top at y.
    Reset_Page_State();
    r = show(PIXEL_BLOCK, "0\n");
    Draw_Text_Centered(56, 20, font, "HHHH", r);
    int left = r->width, right = 0, top = r->height;
    for (int y = 0; y < r->height; ++y)
        for (int x = 0; x < r->width; ++x)
            if (ink(r, x, y)) left = std::min(left, x), right = std::max(right, x), top = std::min(top, y);
    EXPECT_NEAR((left + right) / 2.0, 56, 2);
    EXPECT_GE(top, 20);

    // A framed label clears its box on a filled block and frames it.
    Reset_Page_State();
    r = show(PIXEL_BLOCK, "24 0 100 100 0\n");
    Draw_Framed_Label(56, 56, font, "A", 1, r);
    BITFONT_BOX b;
    Bitfont_String_Extent(font, 0, 0, "A", 1, &b);
    const int frame_x = 56 - int((b.x0 + b.x1) * 0.5) + b.x0 - Scale_To_Device_Y(10);
    for (int y = 53; y <= 59; ++y) EXPECT_TRUE(ink(r, frame_x, y)) << y; // the frame
    EXPECT_FALSE(ink(r, frame_x + 2, 56)); // the cleared box
    EXPECT_TRUE(ink(r, frame_x - 2, 56));  // the block around it
    EXPECT_TRUE(ink(r, 8, 8));

    // A number label: formatted, with its leader to the right.
    Reset_Page_State();
    r = show(PIXEL_BLOCK, "0\n");
    Draw_Number_Label(10, 56, 12.5, 0x20, 8, 3, 2, -1, 0x41, font, r);
    EXPECT_TRUE(ink(r, 11, 56));
    EXPECT_GT(ink_count(r), 20);
    Reset_Page_State();
    r = show(PIXEL_BLOCK, "0\n");
    Draw_Plot_Node_Number(30, 56, 7, -1, 0, font, r);
    const int seven = ink_count(r);
    EXPECT_GT(seven, 0);
    Reset_Page_State();
    r = show(PIXEL_BLOCK, "0\n");
    Draw_Plot_Node_Text(30, 56, "7", -1, 0, font, r);
    EXPECT_EQ(ink_count(r), seven);

    // Contour lines of step 5 through a triangle with values 0, 10, 10:
    // one line at level 5, half-way from the first corner.
    Reset_Page_State();
    r = show(PIXEL_BLOCK, "45 0 0 0 100 0 10 0 100 10 5\n");
    EXPECT_TRUE(ink(r, X(49), Y(1)));
    EXPECT_TRUE(ink(r, X(0), Y(50)) || ink(r, X(1), Y(50)));
    EXPECT_FALSE(ink(r, X(20), Y(20)));
    EXPECT_FALSE(ink(r, X(80), Y(0)));
    // A quadrilateral traces four triangles around its centre.
    Reset_Page_State();
    r = show(PIXEL_BLOCK, "73 0 0 0 100 0 10 100 100 20 0 100 10 5\n");
    EXPECT_GT(ink_count(r), 100);
}

} // namespace
