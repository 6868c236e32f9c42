// The layout check: what leaves its member or sheet and what overlaps is
// reported with the sheet's title, the text and the boxes; a clean sheet
// gives nothing; switched off it sees nothing; the environment variable
// switches it on with a report file.
#include "sheet_test_util.h"

#include "qvelayoutcheck.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

class SheetLayoutCheck : public SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        PS_Layout_Check_Start(nullptr);
    }
    void TearDown() override {
        PS_Layout_Check_Stop();
        SheetTest::TearDown();
    }
    // The findings as their fields.
    static std::vector<std::vector<std::string>> findings() {
        std::vector<std::vector<std::string>> out;
        for (const std::string& line : PS_Layout_Check_Findings()) {
            std::vector<std::string> f(1);
            for (char c : line) {
                if (c == '\t') f.emplace_back();
                else f.back() += c;
            }
            out.push_back(f);
        }
        return out;
    }
    static std::string all() {
        std::string s;
        for (const std::string& l : PS_Layout_Check_Findings()) s += l + "\n";
        return s;
    }
};

TEST_F(SheetLayoutCheck, TextLeavingItsMemberAndItsSheet) {
    ASSERT_EQ(Define_Prop_Sheet(100, 100, 400, 300, 1, 0, "Ma\xe1" "e", 4, 1), 0);
    int b = Add_Single_Button_to_PS(150, 150, 1, 1, "Knopf", nullptr);
    Activate_Prop_Sheet();
    ASSERT_TRUE(PS_Layout_Check_Findings().empty()) << all();
    // A text drawn onto the button's face, longer than the face.
    const PS_MEMBER& m = member(b);
    Pop_RFont(0);
    pxText(m.x1 + 4, m.y1 + 12, "Beschriftung", 12);
    // And one that runs over the sheet's right edge.
    pxText(370, 250, "hinaus", 6);
    Push_RFont();
    auto f = findings();
    ASSERT_EQ(f.size(), 3u) << all();
    ASSERT_EQ(f[0].size(), 8u);
    EXPECT_EQ(f[0][1], "Maße");
    EXPECT_EQ(f[0][2], "leaves member");
    EXPECT_EQ(f[0][3], "Beschriftung");
    // Font 0, cells of 8 x 12 with the baseline 8 below the top, whose
    // glyphs ink columns 1 to 6: the box runs from the first cell's column 1
    // to the last one's column 6.
    char box[64];
    std::snprintf(box, sizeof box, "%d,%d,%d,%d", m.x1 + 4 + 1, m.y1 + 4, m.x1 + 4 + 11 * 8 + 6, m.y1 + 15);
    EXPECT_EQ(f[0][4], box);
    EXPECT_EQ(f[0][5], "button \"Knopf\"");
    std::snprintf(box, sizeof box, "%d,%d,%d,%d", m.x1, m.y1, m.x2, m.y2);
    EXPECT_EQ(f[0][6], box);
    EXPECT_EQ(f[0][7], "0x0");
    // It also runs over the button's own label.
    EXPECT_EQ(f[1][2], "overlaps text");
    EXPECT_EQ(f[1][5], "text \"Knopf\"");
    EXPECT_EQ(f[2][2], "leaves sheet");
    EXPECT_EQ(f[2][3], "hinaus");
    EXPECT_EQ(f[2][4], "371,242,416,253");
    EXPECT_EQ(f[2][6], "100,110,400,300"); // below the title's ten rows
    // Drawn again: reported once.
    Pop_RFont(0);
    pxText(370, 250, "hinaus", 6);
    Push_RFont();
    EXPECT_EQ(findings().size(), 3u);
}

TEST_F(SheetLayoutCheck, OverlappingLabelsAndMembers) {
    int a = 0, b = 0;
    ASSERT_EQ(Define_Prop_Sheet(100, 100, 500, 300, 0, 0, nullptr, 8, 0), 0);
    int ba = Add_Logical_Button_to_PS(120, 120, 1, 5, &a, nullptr, nullptr, &CHBOX_BUTTON_LAYOUT,
                                      &CHBOX_BUTTON_LAYOUT);
    int bb = Add_Logical_Button_to_PS(120, 150, 1, 6, &b, nullptr, nullptr, &CHBOX_BUTTON_LAYOUT,
                                      &CHBOX_BUTTON_LAYOUT);
    Add_Connected_Text_to_Button_of_PS(ba, 140, 131, "Erste Beschriftung", 0, 0, BLACK_CI, BLACK_CI);
    // Five rows lower: the two texts, 12 rows high, overlap.
    Add_Connected_Text_to_Button_of_PS(bb, 150, 136, "Zweite", 0, 0, BLACK_CI, BLACK_CI);
    // Two buttons on top of each other.
    Add_Single_Button_to_PS(300, 200, 1, 7, "links", nullptr);
    Add_Single_Button_to_PS(330, 205, 1, 8, "rechts", nullptr);
    Activate_Prop_Sheet();
    std::string got = all();
    auto f = findings();
    bool texts = false, members = false, label_links = false, label_rechts = false, labels = false;
    for (const auto& l : f) {
        ASSERT_EQ(l.size(), 8u) << got;
        EXPECT_EQ(l[1], "(ohne Titel 401x201)");
        if (l[2] == "overlaps text" && l[3] == "Zweite" && l[5] == "text \"Erste Beschriftung\"") {
            texts = true;
            EXPECT_EQ(l[4], "151,128,196,139");
            EXPECT_EQ(l[6], "141,123,282,134");
        }
        if (l[2] == "members overlap" && l[3] == "button \"links\"" && l[5] == "button \"rechts\"")
            members = true;
        // Each button's label runs under the other's face.
        if (l[2] == "overlaps member" && l[3] == "links" && l[5] == "button \"rechts\"") label_links = true;
        if (l[2] == "overlaps member" && l[3] == "rechts" && l[5] == "button \"links\"") label_rechts = true;
        if (l[2] == "overlaps text" && l[3] == "rechts" && l[5] == "text \"links\"") labels = true;
    }
    EXPECT_TRUE(texts) << got;
    EXPECT_TRUE(members) << got;
    EXPECT_TRUE(label_links) << got;
    EXPECT_TRUE(label_rechts) << got;
    EXPECT_TRUE(labels) << got;
    // Nothing else: the check boxes sit clear of their labels.
    EXPECT_EQ(f.size(), 5u) << got;
}

// A sheet as the programs build them, laid out on the font's cells, gives
// nothing; so does a text drawn again after its place was cleared.
TEST_F(SheetLayoutCheck, CleanSheetGivesNothing) {
    int on = 1, choice = 1;
    double value = 2.5;
    char name[40] = "Tr\x84ger";
    ASSERT_EQ(Define_Prop_Sheet(100, 100, 520, 360, 1, 1, "Eigenschaften", 12, 1), 0);
    Add_Info_to_PS(120, 150, 1, 0, "Bezeichnung:");
    Add_Text_to_PS(230, 135, 20, 1, 1, name);
    int field = Add_Float_to_PS(230, 165, 8, "%8.2f", 1, 2, &value);
    // The slide shows its value in the field: the field's text.
    int slide = Add_Slide_Control_to_PS(330, 168, 1, 5, 1, 480, 178, 0.0, 10.0, &value, field);
    int box = Add_Logical_Button_to_PS(120, 200, 1, 3, &on, nullptr, nullptr, &CHBOX_BUTTON_LAYOUT,
                                       &CHBOX_BUTTON_LAYOUT);
    Add_Connected_Text_to_Button_of_PS(box, 140, 211, "mit Eigengewicht", 0, 0, BLACK_CI, BLACK_CI);
    int r1 = Add_Alternativ_Button_to_PS(120, 230, 1, 4, 1, 1, nullptr, &RADIO_BUTTON_LAYOUT, &choice);
    Add_Connected_Text_to_Button_of_PS(r1, 140, 241, "Stahl", 0, 0, BLACK_CI, BLACK_CI);
    int r2 = Add_Alternativ_Button_to_PS(220, 230, 1, 4, 1, 2, nullptr, &RADIO_BUTTON_LAYOUT, &choice);
    Add_Connected_Text_to_Button_of_PS(r2, 240, 241, "Holz", 0, 0, BLACK_CI, BLACK_CI);
    Add_Single_Button_to_PS(130, 330, 1, 10, "best\x84tigen", nullptr);
    Add_Single_Button_to_PS(400, 330, 1, 11, "abbrechen", nullptr);
    Activate_Prop_Sheet();
    EXPECT_EQ(all(), "");
    value = 7.5;
    Draw_Slide_Control(&member(slide));
    EXPECT_EQ(all(), "");
    // The program clears a place and writes a new text there.
    PS_Box(1, 300, 280, 500, 295);
    Pop_RFont(0);
    pxText(300, 290, "alt", 3);
    PS_Box(1, 300, 280, 500, 295);
    pxText(300, 290, "neuer Text", 10);
    Push_RFont();
    EXPECT_EQ(all(), "");
}

// Within a view, only the part shown counts: a row scrolled half out at the
// bottom is no fault, a text cut at the view's side is, and what the view
// hides overlaps nothing.
TEST_F(SheetLayoutCheck, TextsInAView) {
    ASSERT_EQ(Define_Prop_Sheet(100, 100, 500, 300, 1, 0, "Ansicht", 4, 1), 0);
    Add_Single_Button_to_PS(300, 150, 1, 1, "Knopf", nullptr);
    Activate_Prop_Sheet();
    Pop_RFont(0);
    pxView(150, 150, 290, 200);
    pxText(160, 205, "halb", 4);                           // cut at the bottom
    pxText(160, 180, "ein langer Text ohne Ende hier", 30); // cut at the right, under the button
    pxView(0, 0, 1023, 767);
    Push_RFont();
    auto f = findings();
    ASSERT_EQ(f.size(), 1u) << all();
    EXPECT_EQ(f[0][2], "cut by view");
    EXPECT_EQ(f[0][3], "ein langer Text ohne Ende hier");
    EXPECT_EQ(f[0][6], "150,150,290,200");
}

int draw_nothing(int, int, int, int, int, int, int, intptr_t) { return 0; }

// In a scrollable area, a text cut at a side is seen whole only by
// scrolling sideways: it is cut where the area has no horizontal slider
// or its slider does not reach it, and where an item narrowed the view to
// less than the area (a selector's frame); rows cut at the top or bottom
// are scrolled to.
TEST_F(SheetLayoutCheck, TextsCutAtTheSideOfAScrollableArea) {
    struct Case {
        const char* what;
        bool slider;
        int virtual_width;
        int view_right; // 0: the area's own
        bool cut;
    } cases[] = {
        {"no slider", false, 0, 0, true},
        {"slider over the text", true, 600, 0, false},
        {"slider short of the text", true, 180, 0, true},
        {"view narrowed within the area", true, 600, 220, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Define_Prop_Sheet(100, 100, 500, 400, 1, 0, "Bereich", 4, 1), 0);
        int a = Add_Scrollable_Area_to_PS(120, 140, 300, 300, 1, 1, c.virtual_width, 300, draw_nothing, 0, 0);
        if (c.slider) Add_HSlider_to_Scrollable_Area(a, 2, 10, 1, 0);
        Activate_Prop_Sheet();
        ASSERT_EQ(all(), "");
        Pop_RFont(0);
        pxView(120, 140, c.view_right ? c.view_right : 300, 300);
        pxText(130, 200, "ein langer Text, der rechts aus dem Bereich geht", 48);
        pxText(130, 305, "unten halb", 10); // a row scrolled half out
        pxView(0, 0, 1023, 767);
        Push_RFont();
        auto f = findings();
        if (c.cut) {
            ASSERT_EQ(f.size(), 1u) << all();
            EXPECT_EQ(f[0][2], "cut by view");
            EXPECT_EQ(f[0][3], "ein langer Text, der rechts aus dem Bereich geht");
        } else {
            EXPECT_EQ(all(), "");
        }
        Undefine_Prop_Sheet();
        PS_Layout_Check_Start(nullptr);
    }
}

// The client of a scrollable area draws each row's label in a column left
// of the area, as a plot's label column scrolls with its rows: the label
// clipped to its cell, the cell filled first. The row shown is
// g_label_row; g_label_reach makes the label reach into the area.
int g_label_row = 0, g_label_reach = 0;
int draw_with_labels(int, int, int, int x1, int y1, int, int, intptr_t) {
    static const char* const labels[2] = {"My", "Vz [kN]"};
    const char* t = labels[g_label_row];
    pxView(x1 - 70, y1, g_label_reach ? x1 + 40 : x1 - 10, y1 + 40);
    PS_Box(1, x1 - 70, y1, x1 - 10, y1 + 40);
    Pop_RFont(0);
    pxText(x1 - 66 + g_label_reach, y1 + 12 + 6 * g_label_row, t, int(std::strlen(t)));
    Push_RFont();
    pxView(0, 0, 1023, 767);
    return 0;
}

// What an area's client draws wholly beside the area is the sheet's: drawn
// again in its place after its cell was filled it is one text, not two
// overlapping; but a text that reaches into the area leaves it.
TEST_F(SheetLayoutCheck, AnAreasClientDrawingBesideTheArea) {
    g_label_row = 0, g_label_reach = 0;
    ASSERT_EQ(Define_Prop_Sheet(100, 100, 500, 400, 1, 0, "Plot", 4, 1), 0);
    const int a = Add_Scrollable_Area_to_PS(200, 140, 450, 300, 1, 1, 0, 600, draw_with_labels, 0, 0);
    // The client draws the first row once before the area is there.
    draw_with_labels(0, 0, 0, 200, 140, 450, 300, 0);
    Activate_Prop_Sheet();
    Refresh_Scrollable_Area_PS(a);
    EXPECT_EQ(all(), "");
    // Scrolled to the next row: its label replaces the first one's.
    g_label_row = 1;
    Refresh_Scrollable_Area_PS(a);
    EXPECT_EQ(all(), "");
    g_label_reach = 60;
    Refresh_Scrollable_Area_PS(a);
    auto f = findings();
    ASSERT_EQ(f.size(), 1u) << all();
    EXPECT_EQ(f[0][2], "leaves column");
    EXPECT_EQ(f[0][3], "Vz [kN]");
    Undefine_Prop_Sheet();
}

// A text is where it draws ink. Text is drawn without a background, so
// blanks at its ends and runs of blanks within draw nothing: a text set
// into such a gap overlaps nothing, and trailing blanks cut by a view are
// no cut. The cells of a fixed-cell font are inked in some columns only
// (font 2: columns 0 to 5 of 7; font 0: 1 to 6 of 8), the rest is spacing.
// A piece of a text drawn again on its own cells (a field's character
// under the cursor) is that text, not a second one; a different character
// there is.
TEST_F(SheetLayoutCheck, TextsAreWhereTheyDrawInk) {
    struct Draw {
        int font, x, y;
        const char* text;
        int view_right; // 0: the screen
        int flags = 0;  // turned (pxRTxt)
    };
    struct Case {
        const char* what;
        std::vector<Draw> draws;
        std::string expected; // kind and text of each finding, "|" after each
    } cases[] = {
        {"a text in a gap of blanks",
         {{0, 120, 160, "Der                ist zur Zeit mit", 0}, {1, 160, 160, "VERIDUVAVARA", 0}},
         ""},
        {"a text over a word beside the gap",
         {{0, 120, 160, "Der                ist zur Zeit mit", 0}, {1, 190, 160, "VERIDUVAVARA", 0}},
         "overlaps text VERIDUVAVARA|"},
        {"a name padded with blanks beside its meaning",
         {{0, 120, 160, "MY          ", 0}, {0, 160, 160, "Moment", 0}},
         ""},
        {"blanks at the end cut by a view",
         {{0, 120, 160, "Pixel          ", 170}},
         ""},
        {"a word cut by a view",
         {{0, 120, 160, "Pixelmenge", 170}},
         "cut by view Pixelmenge|"},
        {"font 2 set at a pitch of 6, bold a pixel aside",
         {{2, 120, 160, "T", 0}, {2, 126, 160, "Y", 0}, {2, 121, 159, "T", 0}, {2, 127, 159, "Y", 0}},
         ""},
        {"font 2 cut by its blank column",
         {{2, 120, 160, "Einfeld,", 120 + 8 * 7 - 2}},
         ""},
        {"font 2 cut in its ink",
         {{2, 120, 160, "Einfeld,", 120 + 8 * 7 - 3}},
         "cut by view Einfeld,|"},
        {"a field's character drawn again on its cell",
         {{0, 120, 160, "   12.50", 0}, {0, 120 + 7 * 8, 160, "0", 0}},
         ""},
        {"a turned text's leading blanks move its ink up, not aside",
         {{0, 300, 250, "   Hoch", 0, 0x100}, {0, 318, 240, "Wort", 0}},
         ""},
        {"another character on a text's cell",
         {{0, 120, 160, "   12.50", 0}, {0, 120 + 7 * 8, 160, "1", 0}},
         "overlaps text 1|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Define_Prop_Sheet(100, 100, 500, 300, 1, 0, "Tinte", 4, 1), 0);
        Activate_Prop_Sheet();
        ASSERT_EQ(all(), "");
        for (const Draw& d : c.draws) {
            Pop_RFont(unsigned(d.font));
            if (d.view_right) pxView(110, 110, d.view_right, 290);
            if (d.flags) pxRTxt(d.x, d.y, d.text, int(std::strlen(d.text)), d.flags);
            else pxText(d.x, d.y, d.text, int(std::strlen(d.text)));
            pxView(0, 0, 1023, 767);
            Push_RFont();
        }
        std::string got;
        for (const auto& f : findings()) got += f[2] + " " + f[3] + "|";
        EXPECT_EQ(got, c.expected) << all();
        Undefine_Prop_Sheet();
        PS_Layout_Check_Start(nullptr);
    }
}

// A text the program cut to a width before drawing it: the check sees the
// whole text through the helper that cut it, here the title bar's.
TEST_F(SheetLayoutCheck, ATextCutBeforeDrawingIsReportedWhole) {
    const char* title = "Transformationsregeln f\x81r einen sehr langen Namen eines Lastfalls";
    ASSERT_EQ(Define_Prop_Sheet(100, 100, 300, 250, 1, 0, title, 4, 1), 0);
    Add_Single_Button_to_PS(120, 200, 1, 1, "ok", nullptr);
    Activate_Prop_Sheet();
    auto f = findings();
    ASSERT_EQ(f.size(), 1u) << all();
    EXPECT_EQ(f[0][2], "shortened");
    EXPECT_EQ(f[0][3], "Transformationsregeln für einen sehr langen Namen eines Lastfalls");
    EXPECT_EQ(f[0][5], "155 pixels");
    Undefine_Prop_Sheet();
    // A title that fits is not.
    PS_Layout_Check_Start(nullptr);
    ASSERT_EQ(Define_Prop_Sheet(100, 100, 300, 250, 1, 0, "Regeln", 4, 1), 0);
    Activate_Prop_Sheet();
    EXPECT_EQ(all(), "");
}

// A view scrolled by moving its pixels: the rows go along, the row drawn
// into the freed place overlaps nothing; a row drawn onto a moved one does.
TEST_F(SheetLayoutCheck, RowsMoveWithTheirPixels) {
    ASSERT_EQ(Define_Prop_Sheet(100, 100, 500, 300, 1, 0, "Liste", 4, 1), 0);
    Add_Single_Button_to_PS(300, 250, 1, 1, "Knopf", nullptr);
    Activate_Prop_Sheet();
    Pop_RFont(0);
    pxText(150, 160, "erste Zeile", 11);
    pxText(150, 172, "zweite Zeile", 12);
    pxMove(140, 150, 290, 176, 0, -12); // up by one row
    PS_Box(1, 140, 165, 290, 176);
    pxText(150, 172, "dritte Zeile", 12);
    EXPECT_EQ(all(), "");
    pxText(155, 160, "daneben", 7);
    Push_RFont();
    auto f = findings();
    ASSERT_EQ(f.size(), 1u) << all();
    EXPECT_EQ(f[0][2], "overlaps text");
    EXPECT_EQ(f[0][5], "text \"zweite Zeile\"");
}

// A text area drawn again in a smaller font clears row by row: no single
// row covers half of an old, taller line, but together they paint it over,
// and the new rows' texts overlap nothing. A text painted over in part
// (less than half) is still there.
TEST_F(SheetLayoutCheck, ATextPaintedOverByManyBlocksIsGone) {
    ASSERT_EQ(Define_Prop_Sheet(100, 100, 500, 360, 1, 0, "Editor", 6, 1), 0);
    Add_Single_Button_to_PS(400, 320, 1, 1, "Knopf", nullptr);
    Activate_Prop_Sheet();
    Pop_RFont(1); // the tall font: lines 16 rows apart
    for (int r = 0; r < 4; ++r) pxText(120, 175 + 16 * r, "Zeile in gro\xE1" "er Schrift", 23);
    Pop_RFont(0); // the small font: lines 12 rows apart, each row cleared first
    for (int r = 0; r < 8; ++r) {
        PS_Box(1, 110, 150 + 12 * r, 390, 161 + 12 * r);
        pxText(120, 158 + 12 * r, "Zeile klein", 11);
    }
    EXPECT_EQ(all(), "");
    // Only the upper quarter of the next text is painted over: it stays, and
    // a text written over its lower part is an overlap.
    pxText(120, 280, "darunter", 8);
    PS_Box(1, 110, 270, 390, 274);
    PS_Box(1, 300, 275, 390, 290);
    pxText(122, 282, "dar\x81" "ber", 7);
    Push_RFont();
    Push_RFont();
    auto f = findings();
    ASSERT_EQ(f.size(), 1u) << all();
    EXPECT_EQ(f[0][2], "overlaps text");
    EXPECT_EQ(f[0][5], "text \"darunter\"");
}

// A test that draws a bad sheet on purpose takes the findings it means:
// they are its own, not the findings of the run nor the report's; what is
// found after it ends is reported again. With the check off it switches
// the check on while it lives.
TEST_F(SheetLayoutCheck, ATestTakesTheFindingsItMeans) {
    PS_Layout_Check_Stop();
    const std::string report = dir + "/layout.txt";
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "check on" : "check off");
        if (on) PS_Layout_Check_Start(report.c_str());
        {
            PS_Layout_Expected expected;
            EXPECT_TRUE(PS_Layout_Check_On());
            ASSERT_EQ(Define_Prop_Sheet(100, 100, 300, 200, 1, 0, "Absicht", 4, 1), 0);
            Add_Single_Button_to_PS(120, 130, 1, 1, "eins", nullptr);
            Add_Single_Button_to_PS(125, 135, 1, 2, "zwei", nullptr);
            Activate_Prop_Sheet();
            EXPECT_EQ(expected.found(),
                      std::vector<std::string>({"Absicht\toverlaps member\teins",
                                                "Absicht\toverlaps text\tzwei",
                                                "Absicht\toverlaps member\tzwei",
                                                "Absicht\tmembers overlap\tbutton \"eins\""}));
            EXPECT_EQ(all(), "");
        }
        EXPECT_EQ(PS_Layout_Check_On(), on);
        if (on) {
            std::ifstream in(report);
            EXPECT_FALSE(in.good() && in.peek() != EOF) << "the report holds what the test meant";
            Pop_RFont(0);
            pxText(270, 150, "hinaus", 6);
            Push_RFont();
            ASSERT_EQ(findings().size(), 1u) << all();
            EXPECT_EQ(findings()[0][2], "leaves sheet");
        }
        Undefine_Prop_Sheet();
        PS_Layout_Check_Stop();
    }
}

TEST_F(SheetLayoutCheck, OffSeesNothing) {
    PS_Layout_Check_Stop();
    ASSERT_EQ(Define_Prop_Sheet(100, 100, 300, 200, 0, 0, nullptr, 4, 0), 0);
    Add_Single_Button_to_PS(120, 120, 1, 1, "eins", nullptr);
    Add_Single_Button_to_PS(125, 125, 1, 2, "zwei", nullptr);
    Activate_Prop_Sheet();
    Pop_RFont(0);
    pxText(290, 150, "hinaus", 6);
    Push_RFont();
    EXPECT_TRUE(PS_Layout_Check_Findings().empty());
}

TEST_F(SheetLayoutCheck, EnvironmentVariableWritesTheReportFile) {
    PS_Layout_Check_Stop();
    const std::string report = dir + "/layout.txt";
    std::string old;
    bool had = plat_env_get("TROVLAYOUTCHECK", old);
    plat_env_set("TROVLAYOUTCHECK", report.c_str());
    Init_Prop_Sheets();
    plat_env_set("TROVLAYOUTCHECK", had ? old.c_str() : nullptr);
    ASSERT_TRUE(PS_Layout_Check_On());
    ASSERT_EQ(Define_Prop_Sheet(100, 100, 300, 200, 1, 0, "Datei", 4, 1), 0);
    Add_Single_Button_to_PS(120, 130, 1, 1, "eins", nullptr);
    Add_Single_Button_to_PS(125, 135, 1, 2, "zwei", nullptr);
    Activate_Prop_Sheet();
    std::ifstream in(report);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), PS_Layout_Check_Findings().size());
    ASSERT_FALSE(lines.empty());
    bool found = false;
    for (const std::string& line : lines) {
        EXPECT_EQ(line.rfind("trovwin_sheets_", 0), 0u) << line; // the program's name first
        found = found || line.find("\tDatei\tmembers overlap\tbutton \"eins\"\t") != std::string::npos;
    }
    EXPECT_TRUE(found) << lines[0];
}

} // namespace
