// The text-run engine with the generated fonts: escapes, the state stack,
// brace commands, measuring against drawing, the fixed-pitch grid, raised
// and lowered text, over-strike, tabs, inline items and page numbers.
#include "font_test_util.h"
#include "text_test_util.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Everything a context hands out, in order.
struct Marks {
    // One entry for each callback call, so a test can check the order across glyphs, lines, boxes
    // and colours. The three vectors below keep the arguments, each for its own kind.
    std::vector<std::string> log;
    // Copies of the structs the engine hands over. enclosed_white reads their bits after the run
    // has returned, so the fonts must not be reloaded in between.
    std::vector<GLYPH_RASTER> glyphs;
    // A box is x1, y1, x2, y2, pattern, first, last, flags, so index 4 is the pattern and index 7
    // the flags. A line is just its two end points.
    std::vector<std::vector<int>> boxes, lines;
};
// Global because the callbacks are plain functions and ignore their context pointer. draw() only
// adds to it, so a test clears it before a run it wants to look at alone.
Marks g_marks;

// A blank comes through here like a letter and is logged as "g ".
int rec_glyph(int code, const GLYPH_RASTER* g, void*) {
    g_marks.log.push_back(std::string("g") + char(code));
    g_marks.glyphs.push_back(*g);
    return 0;
}
void rec_line(int x1, int y1, int x2, int y2, int, void*) {
    g_marks.log.push_back("line");
    g_marks.lines.push_back({x1, y1, x2, y2});
}
void rec_box(int x1, int y1, int x2, int y2, int pattern, int first, int last, int flags, void*) {
    g_marks.log.push_back("box");
    g_marks.boxes.push_back({x1, y1, x2, y2, pattern, first, last, flags});
}
// Logged as "fg10,20,30". It begins with f, so code that picks out glyph entries by a first letter
// g does not take it for one.
void rec_fg(int r, int g, int b, void*) {
    g_marks.log.push_back("fg" + std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b));
}
void rec_bg(int r, int g, int b, void*) {
    g_marks.log.push_back("bg" + std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b));
}


// A fresh context per test. Font, underline and colours stay in ctx from one draw() to the next,
// so a test that needs the starting state again calls init().
class TextRuns : public GeneratedFonts {
protected:
    KVL_TEXT_CONTEXT ctx{};
    // The resolution and font class are chosen before the fonts are loaded, and init comes last
    // because it takes the loaded fonts.
    void SetUp() override {
        use(180, 3);
        Load_Bit_Fonts();
        g_marks = {};
        init(KVL_FONT_NORMAL, KVL_FONT_SMALL, 0, 0);
    }
    // The callbacks are set again on each call, after the context has been filled, so a test that
    // took one away gets it back. Colour commands work only with colours not 0.
    void init(const BITFONT* f, const BITFONT* second, int fixed, int colours,
              const KVL_TAB_RECORD* tabs = nullptr) {
        Init_Text_Context(&ctx, nullptr, f, second, fixed, colours, tabs);
        ctx.on_glyph = rec_glyph;
        ctx.on_line = rec_line;
        ctx.on_box = rec_box;
        ctx.on_brace_escape = Text_Inline_Items;
        ctx.on_bold_run = Bold_Overstrike_Run;
        ctx.on_tab = Advance_To_Tab;
        ctx.on_text_colour = rec_fg;
        ctx.on_back_colour = rec_bg;
    }
    // The pen starts at x on the baseline y. The field is fixed at left 0, top 20, right 2000,
    // bottom 50, and boxes and lines placed by fractions refer to it. The result is the pen's x
    // after the run, not a width.
    int draw(const std::string& s, int x = 10, int y = 40) {
        return Text_Draw_Run(x, y, 0, 20, 2000, 50, s.data(), int(s.size()), &ctx);
    }
    // Whole entries must match: "line" counts lines, "gA" counts the letter A.
    int count(const std::string& what) {
        int n = 0;
        for (const std::string& l : g_marks.log) n += l == what;
        return n;
    }
};

TEST_F(TextRuns, ContextStartsFromTheFontAndTheDefaults) {
    KVL_TAB_ENTRY tab{0, 50};
    KVL_TAB_RECORD tabs{0, 1, &tab};
    init(KVL_FONT_MONO_NORMAL_M, KVL_FONT_MONO_NORMAL_S, 1, 1, &tabs);
    EXPECT_EQ(ctx.state.font_height, KVL_FONT_MONO_NORMAL_M->height);
    EXPECT_EQ(ctx.state.font_baseline, KVL_FONT_MONO_NORMAL_M->baseline);
    EXPECT_EQ(ctx.state.cell_width, Bit_Font_Char_Width(KVL_FONT_MONO_NORMAL_M, nullptr));
    EXPECT_EQ(ctx.state.back_rgb[0], 255);
    EXPECT_EQ(ctx.state.text_rgb[2], 0);
    // The context keeps the caller's pointer, so the record must live as long as the context does.
    EXPECT_EQ(ctx.initial.tab_record, &tabs);
    EXPECT_EQ(ctx.initial.fixed_pitch, 1);
    // Null fonts are accepted and leave a cell width of 0.
    Init_Text_Context(&ctx, nullptr, nullptr, nullptr, 0, 0, nullptr);
    EXPECT_EQ(ctx.state.cell_width, 0);
}

TEST_F(TextRuns, OnlyEscapesSetNothing) {
    EXPECT_EQ(draw(E("~(~_~)~N~r")), 10);
    EXPECT_TRUE(g_marks.log.empty());
    EXPECT_EQ(draw(""), 10);
    // Measuring returns a width, so an empty run gives 0 where drawing gives the pen position 10.
    EXPECT_EQ(Text_Measure_Run(10, 40, 0, 0, 0, 0, "", 0, &ctx), 0);
}

TEST_F(TextRuns, TheTenthPushIsIgnored) {
    std::string pushes;
    for (int i = 0; i < 9; ++i) pushes += E("~(");
    std::string pops;
    for (int i = 0; i < 10; ++i) pops += E("~)");
    // First push keeps the plain state; underline goes on; nine more pushes
    // of which eight fit; ten pops come back to the first.
    draw(E("~(~_") + pushes + pops + "A");
    // Each pop goes back one saved state, and the last pops reach the plain state saved before the
    // underline, so A has no line.
    EXPECT_EQ(count("line"), 0);
    g_marks = {};
    std::string eight;
    for (int i = 0; i < 8; ++i) eight += E("~)");
    // Eight pops take back only states saved after the underline went on. It is still on at A,
    // which gets one line.
    draw(E("~(~_") + pushes + eight + "A");
    EXPECT_EQ(count("line"), 1);
}

TEST_F(TextRuns, UnclosedBraceEndsTheRunAndTheEscapeAtTheEnd) {
    // Without the closing brace nothing behind the opening one is set, not even as plain letters.
    draw(E("AB~{DC"));
    EXPECT_EQ(g_marks.log, (std::vector<std::string>{"gA", "gB"}));
    g_marks = {};
    // An escape with no letter after it is dropped and leaves no mark.
    draw(E("XY~"));
    EXPECT_EQ(g_marks.log, (std::vector<std::string>{"gX", "gY"}));
}

TEST_F(TextRuns, TheRunIsWalkedByItsLength) {
    std::string buf = "ABC";
    const std::string before = buf;
    // A length of 2 leaves out C. The buffer is compared afterwards because the run must not end
    // the text by writing a zero into it.
    Text_Draw_Run(0, 40, 0, 0, 0, 0, buf.data(), 2, &ctx);
    EXPECT_EQ(buf, before);
    EXPECT_EQ(buf.c_str()[3], '\0');
    EXPECT_EQ(g_marks.log, (std::vector<std::string>{"gA", "gB"}));
}

TEST_F(TextRuns, MarkerCellsOfTheU_Command) {
    int h = Bit_Font_Char_Width(KVL_FONT_NORMAL, nullptr);
    // With one number the field runs from that cell to the end of the text: five letters follow,
    // so it covers cells 2 to 5, from 10 + 2h to 10 + 5h.
    draw(E("~{U2}ABCDE"));
    ASSERT_EQ(g_marks.boxes.size(), 1u);
    const std::vector<int>& b = g_marks.boxes[0];
    EXPECT_EQ(b[0], 10 + 2 * h);
    EXPECT_EQ(b[2], 10 + 5 * h);
    EXPECT_EQ(b[4], 0x38);
    EXPECT_EQ(b[5], 2);
    EXPECT_EQ(b[6], 5);
    EXPECT_EQ(b[7], 1);
    // The box of "M" at the pen: one font height high.
    EXPECT_EQ(b[3] - b[1] + 1, KVL_FONT_NORMAL->height);
    g_marks = {};
    // Both numbers are held within the text: -3 becomes 0 and 99 becomes 3, the number of letters
    // that follow.
    draw(E("~{U-3 99}ABC"));
    ASSERT_EQ(g_marks.boxes.size(), 1u);
    EXPECT_EQ(g_marks.boxes[0][5], 0);
    EXPECT_EQ(g_marks.boxes[0][6], 3);
    // In the middle of a line the field starts at the pen, in widths of
    // the font the text stands in there.
    g_marks = {};
    // This run only finds where the pen stands after "Feld: ", which is where the marked field
    // must start below.
    int pen = draw(E("Feld: ~S"));
    int small = Bit_Font_Char_Width(KVL_FONT_SMALL, nullptr);
    init(KVL_FONT_NORMAL, KVL_FONT_SMALL, 0, 0); // the state lasts from run to run
    g_marks = {};
    draw(E("Feld: ~S~{U1 3}markiert"));
    ASSERT_EQ(g_marks.boxes.size(), 1u);
    EXPECT_EQ(g_marks.boxes[0][0], pen + small);
    EXPECT_EQ(g_marks.boxes[0][2], pen + 3 * small);
    EXPECT_EQ(g_marks.boxes[0][3] - g_marks.boxes[0][1] + 1, KVL_FONT_SMALL->height);
}

TEST_F(TextRuns, ColoursOnlyWhenAllowed) {
    // With colours off the command is read over: A is still drawn, but neither the state nor the
    // callback sees the colour.
    draw(E("~{C1 10 20 30}A"));
    EXPECT_EQ(ctx.state.text_rgb[0], 0);
    EXPECT_EQ(count("fg10,20,30"), 0);
    init(KVL_FONT_NORMAL, KVL_FONT_SMALL, 0, 1);
    g_marks = {};
    // C1 sets the text colour, C3 text and background. The -1 keeps the red of 10 already set,
    // hence 10,5,6. C0x300 puts both back to black on white.
    draw(E("~{C1 10 20 30}A~{C3 -1 5 6 7 8 9}B~{C0x300}C"));
    EXPECT_EQ(g_marks.log,
              (std::vector<std::string>{"fg10,20,30", "gA", "fg10,5,6", "bg7,8,9", "gB",
                                        "fg0,0,0", "bg255,255,255", "gC"}));
    // A colour that does not change calls nothing.
    g_marks = {};
    // The text is already black from the run before, which is why 0 0 0 is no change.
    draw(E("~{C1 0 0 0}A"));
    EXPECT_EQ(g_marks.log, (std::vector<std::string>{"gA"}));
}

TEST_F(TextRuns, MarkerWithColoursIsLightYellow) {
    init(KVL_FONT_NORMAL, KVL_FONT_SMALL, 0, 1);
    // The marker's yellow goes out as the text colour just before the box, and the red comes back
    // before the glyph. Without that last change the letter would be drawn in yellow.
    draw(E("~{C1 200 0 0}~uA"));
    EXPECT_EQ(g_marks.log,
              (std::vector<std::string>{"fg200,0,0", "fg255,255,150", "bg255,255,255", "box",
                                        "fg200,0,0", "bg255,255,255", "gA"}));
    EXPECT_EQ(g_marks.boxes[0][4], 0x40);
    EXPECT_EQ(g_marks.boxes[0][7], 0x10001);
}

TEST_F(TextRuns, MeasuringGivesWhatDrawingGives) {
    const std::string run = E("Tr~(~u~_ger~) Pos.~/2~) ~HMittel~r ~{U1 3}abc");
    // Both runs must start from the same state, and the escapes change it, so drawing works on a
    // copy.
    KVL_TEXT_CONTEXT drawn = ctx;
    int w_draw = Text_Draw_Run(10, 40, 0, 20, 2000, 50, run.data(), int(run.size()), &drawn) - 10;
    std::size_t marks = g_marks.log.size();
    // Guards the comparison: a run that drew nothing would agree with any silent measuring.
    EXPECT_GT(marks, 0u);
    g_marks = {};
    int w_measure = Text_Measure_Run(10, 40, 0, 20, 2000, 50, run.data(), int(run.size()), &ctx);
    EXPECT_TRUE(g_marks.log.empty());
    EXPECT_EQ(w_measure, w_draw);
    EXPECT_EQ(ctx.x_min, drawn.x_min);
    EXPECT_EQ(ctx.x_max, drawn.x_max);
    EXPECT_EQ(ctx.y_min, drawn.y_min);
    EXPECT_EQ(ctx.y_max, drawn.y_max);
    // The flag must be off again, or the next draw with this context would hand out nothing.
    EXPECT_EQ(ctx.measure_only, 0);
}

TEST_F(TextRuns, FixedPitchGridAndTheFontsThatLeaveIt) {
    init(KVL_FONT_MONO_NORMAL_M, KVL_FONT_MONO_NORMAL_S, 1, 0);
    int cell = ctx.state.cell_width;
    draw("ii");
    ASSERT_EQ(g_marks.glyphs.size(), 2u);
    // Centred in consecutive cells.
    int w = g_marks.glyphs[0].x1 - g_marks.glyphs[0].x0 + 1;
    // The division drops the half pixel: a glyph of 6 in a cell of 19 has 6 pixels in front and 7
    // behind.
    EXPECT_EQ(g_marks.glyphs[0].x0, 10 + (cell - w) / 2);
    EXPECT_EQ(g_marks.glyphs[1].x0 - g_marks.glyphs[0].x0, cell);
    // After B the Big font sets proportionally; after N the grid stays off
    // until the reset brings the starting state back.
    g_marks = {};
    init(KVL_FONT_MONO_NORMAL_M, KVL_FONT_MONO_NORMAL_S, 1, 0);
    // Glyphs 0 and 1 are in the Big font, 2 and 3 come after N, 4 and 5 after the reset, so the
    // last pair must again be one cell apart.
    int end = draw(E("~Bii~Nii~rii"));
    ASSERT_EQ(g_marks.glyphs.size(), 6u);
    EXPECT_NE(g_marks.glyphs[1].x0 - g_marks.glyphs[0].x0, cell);
    EXPECT_EQ(ctx.state.fixed_pitch, 1);
    EXPECT_EQ(g_marks.glyphs[5].x0 - g_marks.glyphs[4].x0, cell);
    EXPECT_GT(end, 10);
}

TEST_F(TextRuns, RaisedAndLoweredTextAlignTopsAndBottoms) {
    draw(E("M~(~/M~)~(~\\M~)"));
    ASSERT_EQ(g_marks.glyphs.size(), 3u);
    const BITFONT* a = KVL_FONT_NORMAL;
    const BITFONT* b = KVL_FONT_SMALL;
    GLYPH_RASTER plain, small;
    Bitfont_Glyph_Box(b, 0, 40, 'M', &small);
    Bitfont_Glyph_Box(a, 0, 40, 'M', &plain);
    EXPECT_EQ(g_marks.glyphs[0].y0, plain.y0);
    // The small font's baseline moves so that both tops meet at 40 - a->baseline. With baselines
    // of 24 and 16 the small text goes up by 8.
    EXPECT_EQ(g_marks.glyphs[1].y0, small.y0 + b->baseline - a->baseline);
    // Here the parts below the baseline are matched. Heights 30 and 20 with baselines 24 and 16
    // leave 6 and 4, so the small text goes down by 2.
    EXPECT_EQ(g_marks.glyphs[2].y0,
              small.y0 + (a->height - a->baseline) - (b->height - b->baseline));
    EXPECT_LT(g_marks.glyphs[1].y1, g_marks.glyphs[2].y1);
}

TEST_F(TextRuns, OverStrikeSetsTheSegmentSeveralTimes) {
    int h = Bit_Font_Char_Width(KVL_FONT_MONO_NORMAL_S, nullptr);
    // The whole segment is set at c + d + 1 positions in each direction. A width of 26 gives c = 1
    // and d = 1, so 9 passes and 18 glyphs for AB. A width of 20 gives c = 0, and d is held at 1,
    // so there are still 4 passes.
    int c = h / 26, d = std::max(1, h / 13 - h / 26);
    draw(E("~bAB"));
    EXPECT_EQ(int(g_marks.glyphs.size()), (c + d + 1) * (c + d + 1) * 2);
    // Without the callback over-strike is not drawn.
    g_marks = {};
    ctx.on_bold_run = nullptr;
    draw(E("~HAB"));
    // Each letter comes once.
    EXPECT_EQ(g_marks.glyphs.size(), 2u);
}

// The glyphs handed out so far painted into a small sheet; the number of
// white pixels that no path along white pixels joins to the sheet's edge
// (the letters' counters).
int enclosed_white(const std::vector<GLYPH_RASTER>& glyphs) {
    // Must be large enough for one letter at the pen the tests use; ink beyond the sheet is
    // dropped.
    const int w = 120, h = 80;
    std::vector<char> ink(w * h, 0);
    for (const GLYPH_RASTER& g : glyphs)
        for (int r = 0; g.bits && r <= g.y1 - g.y0; ++r)
            for (int c = 0; c <= g.x1 - g.x0; ++c) {
                int x = g.x0 + c, y = g.y0 + r;
                // The leftmost pixel is the highest bit of its byte: column 10 is bit 5 of byte 1.
                if (x >= 0 && x < w && y >= 0 && y < h && ((g.bits[r * g.bytes_per_row + c / 8] >> (7 - c % 8)) & 1))
                    ink[y * w + x] = 1;
            }
    std::vector<char> outside(w * h, 0);
    std::vector<int> todo;
    // The flood starts from every white edge pixel. Corners go in twice, which the test after the
    // pop absorbs.
    for (int x = 0; x < w; ++x) todo.push_back(x), todo.push_back((h - 1) * w + x);
    for (int y = 0; y < h; ++y) todo.push_back(y * w), todo.push_back(y * w + w - 1);
    while (!todo.empty()) {
        int p = todo.back();
        todo.pop_back();
        if (ink[p] || outside[p]) continue;
        outside[p] = 1;
        int x = p % w, y = p / w;
        // Steps go sideways, up and down but not diagonally, so an outline that holds together
        // only at its corners still closes a counter.
        if (x > 0) todo.push_back(p - 1);
        if (x < w - 1) todo.push_back(p + 1);
        if (y > 0) todo.push_back(p - w);
        if (y < h - 1) todo.push_back(p + w);
    }
    int n = 0;
    for (int p = 0; p < w * h; ++p) n += !ink[p] && !outside[p];
    return n;
}

// Bold mono text (the heavier mono font struck over itself) keeps the
// counters of its letters open at every resolution, as the plain font has
// them: at 180 dpi a bold cut struck over itself filled them.
TEST_F(TextRuns, BoldMonoTextKeepsItsCounters) {
    for (int dpi : {180, 300, 360}) {
        use(dpi, 3);
        Load_Bit_Fonts();
        for (const char* letter : {"e", "o", "a", "B"}) {
            // Needed for each letter: the b escape of the letter before is still in ctx, and the
            // fonts are new after each change of resolution.
            init(KVL_FONT_MONO_SMALL_S, KVL_FONT_MONO_TINY, 0, 0);
            g_marks = {};
            draw(letter, 20, 50);
            int plain = enclosed_white(g_marks.glyphs);
            // If the plain letter had no counter at this size, the bold check would prove nothing.
            ASSERT_GT(plain, 0) << dpi << " " << letter;
            g_marks = {};
            draw(E("~b") + letter, 20, 50);
            EXPECT_GT(enclosed_white(g_marks.glyphs), 0) << dpi << " " << letter;
        }
    }
}

TEST_F(TextRuns, KerningPullsPairsTogether) {
    int k = Bitfont_Kerning(KVL_FONT_NORMAL, 'A', 'V');
    EXPECT_LT(k, 0); // the generated fonts carry the faces' pairs
    draw("AV");
    ASSERT_EQ(g_marks.glyphs.size(), 2u);
    GLYPH_RASTER v;
    // pen_x is the pen after the glyph. Moving it by the kerning and setting V there must give the
    // place the run gave it.
    Bitfont_Glyph_Box(KVL_FONT_NORMAL, g_marks.glyphs[0].pen_x + k, 40, 'V', &v);
    EXPECT_EQ(g_marks.glyphs[1].x0, v.x0);
}

TEST_F(TextRuns, UnderlineAndOverlineFollowTheSegmentBox) {
    draw(E("~(~_Wort~) ~(~^oben~)"));
    // One line for each segment, not for each glyph; the blank between has none because the pop
    // switched the underline off.
    ASSERT_EQ(g_marks.lines.size(), 2u);
    BITFONT_BOX box;
    Bitfont_String_Extent(KVL_FONT_NORMAL, 10, 40, "Wort", 4, &box);
    EXPECT_EQ(g_marks.lines[0], (std::vector<int>{box.x0, box.y1, box.x1, box.y1}));
    // The overline lies at the top of the font, not at the top of the letters.
    EXPECT_EQ(g_marks.lines[1][1], 40 - KVL_FONT_NORMAL->baseline);
}

TEST_F(TextRuns, Tabs) {
    Set_Device_Resolution(180, 180);
    int origin = Scale_To_Device_Y(3);
    // The first stop is 2 cm and the second 400 pixels, both counted from the origin, not from the
    // run's start.
    KVL_TAB_ENTRY stops[] = {{1, 2.0}, {0x30, 400}, {2, 40}};
    KVL_TAB_RECORD tabs{0, 3, stops};
    init(KVL_FONT_NORMAL, KVL_FONT_SMALL, 0, 0, &tabs);
    int two_cm = Mm_To_Pixels(20.0f, 180);
    int end = draw(E("a~tb"), 0);
    ASSERT_EQ(g_marks.glyphs.size(), 2u);
    // What is left after taking off the stop is the glyph's own offset, so the pen stood exactly
    // on the stop. The offset is read as signed 16-bit, and the glyph table begins at code 32.
    EXPECT_EQ(g_marks.glyphs[1].x0 - (origin + two_cm), int(int16_t(KVL_FONT_NORMAL->glyphs['b' - 32].x_offset)));
    EXPECT_GT(end, origin + two_cm);
    // Right-aligned: the text up to the next tab ends at the stop.
    g_marks = {};
    // The second tab looks ahead to the third, so xyz starts at the stop less its own width w and
    // q follows from there.
    int e2 = draw(E("~t~txyz~tq"), 0);
    int w = 0;
    {
        // Measuring changes the context's bounds, so it works on a copy.
        KVL_TEXT_CONTEXT m = ctx;
        w = Text_Measure_Run(0, 0, 0, 0, 0, 0, "xyz", 3, &m);
    }
    ASSERT_GE(g_marks.glyphs.size(), 3u);
    EXPECT_EQ(g_marks.glyphs[2].pen_x, origin + 400);
    EXPECT_EQ(g_marks.glyphs[0].x0 - int(int16_t(KVL_FONT_NORMAL->glyphs['x' - 32].x_offset)),
              origin + 400 - w);
    EXPECT_GT(e2, origin + 400);
    // Beyond every stop the pen stays.
    g_marks = {};
    int stay = draw(E("~tA"), 3000);
    EXPECT_EQ(g_marks.glyphs[0].x0 - int(int16_t(KVL_FONT_NORMAL->glyphs['A' - 32].x_offset)), 3000);
    EXPECT_GT(stay, 3000);
    // A repeating width.
    KVL_TAB_ENTRY every{0, 50};
    KVL_TAB_RECORD repeat{0x2, 1, &every};
    init(KVL_FONT_NORMAL, KVL_FONT_SMALL, 0, 0, &repeat);
    int r = draw(E("~t"), 60);
    // The stops are at origin + 50, origin + 100 and so on. From 60 the next is the second,
    // provided the first already lies behind the pen.
    ASSERT_LT(origin + 50, 60);
    EXPECT_EQ(r, origin + 100);
    // No tab record: nothing moves.
    init(KVL_FONT_NORMAL, KVL_FONT_SMALL, 0, 0);
    EXPECT_EQ(draw(E("~t"), 60), 60);
    // The resolution is global, so the value the other tests expect is put back.
    Set_Device_Resolution(300, 300);
}

TEST_F(TextRuns, TabWidths) {
    Set_Device_Resolution(300, 300);
    init(KVL_FONT_NORMAL, nullptr, 0, 0);
    int cell = ctx.initial.cell_width;
    KVL_TAB_ENTRY cm{1, 1.5}, cells{0x22, 2.5}, px{0x30, 12.6}, tiny{0, 0.4};
    EXPECT_EQ(Tab_Width_Pixels(&cm, &ctx), Mm_To_Pixels(15.0f, 300));
    // Widths in cells use the context's starting font and are rounded: 2.5 cells of 21 are 52.5
    // and give 53.
    EXPECT_EQ(Tab_Width_Pixels(&cells, &ctx), int(2.5 * cell + 0.5));
    EXPECT_EQ(Tab_Width_Pixels(&px, &ctx), 13);
    // 0.4 rounds to 0.
    EXPECT_EQ(Tab_Width_Pixels(&tiny, &ctx), 0);
}

TEST_F(TextRuns, InlineLinesAndBoxes) {
    int cell = ctx.state.cell_width;
    // Box over cells 1..3, a quarter to three quarters of the line, all
    // four edges; then a line with every value missing.
    std::string run = E("A~{~R 0xF05 1 3 0.25 0.75;L;X 1 2}B");
    draw(run, 10, 40);
    ASSERT_EQ(g_marks.boxes.size(), 1u);
    int x = g_marks.glyphs[0].pen_x;
    const std::vector<int>& b = g_marks.boxes[0];
    // Cells count from the pen after A. The field is 30 high from 20, so 0.25 and 0.75 give 27.6
    // and 42.6 after the added 0.1, cut to 27 and 42.
    EXPECT_EQ(b, (std::vector<int>{int(x + cell + 0.1), int(20 + 0.25 * 30 + 0.1), int(x + 3 * cell + 0.1),
                                   int(20 + 0.75 * 30 + 0.1), 5, 1, 3, 0}));
    ASSERT_EQ(g_marks.lines.size(), 5u); // four edges and the line
    EXPECT_EQ(g_marks.lines[4], (std::vector<int>{0, 20, 2000, 20}));
    EXPECT_EQ(g_marks.log.back(), "gB");
    // Measuring draws none of it but widens the bounds.
    g_marks = {};
    Text_Measure_Run(10, 40, 0, 20, 2000, 50, run.data(), int(run.size()), &ctx);
    EXPECT_TRUE(g_marks.log.empty());
    // The bare L reaches the field's right edge, so it sets this bound.
    EXPECT_EQ(ctx.x_max, 2000);
}

std::map<int, int> g_pages;
// Three cases: a text, an empty text and no text. The last two both draw nothing.
const char* field_text(int n) { return n == 3 ? "Statik" : n == 4 ? "" : nullptr; }
// -1 stands for a page not stored yet, and it is drawn as it is.
int stored(int n) { return g_pages.count(n) ? g_pages[n] : -1; }
void store(int n) { g_pages[n] = 42; }
const KVL_TEXT_RUN_HOOKS run_hooks = {field_text, stored, store};

TEST_F(TextRuns, PageNumbersAndFieldTexts) {
    KVL_TEXT_HOOKS = &run_hooks;
    g_pages.clear();
    std::string out;
    auto letters = [&]() {
        std::string s;
        for (const std::string& l : g_marks.log)
            if (l[0] == 'g') s += l[1];
        return s;
    };
    // The first P7 comes before anything is stored and gives -1. sP7 stores 42 and draws nothing.
    // The quoted format then gives "S. 042", while "%s" does not fit a number and the plain 42 is
    // drawn.
    draw(E("~{P7}|~{sP7}~{P7\"S. %03d\"}|~{D3}~{D4}~{D9}|~{P7\"%s\"}"));
    EXPECT_EQ(letters(), "-1|S. 042|Statik|42");
    EXPECT_EQ(g_pages.at(7), 42);
    // Without hooks a page number still draws as -1 and a field text as nothing.
    KVL_TEXT_HOOKS = nullptr;
    g_marks = {};
    draw(E("~{P1}~{D3}"));
    EXPECT_EQ(letters(), "-1");
}

TEST_F(TextRuns, StateSlotsLastBetweenRuns) {
    draw(E("~_~{>4}A"));
    // The saved state survives a newly filled context. It brings the underline to C, and the reset
    // takes it off again before D.
    init(KVL_FONT_NORMAL, KVL_FONT_SMALL, 0, 0);
    g_marks = {};
    draw(E("B~{<4}C~{<12}~rD"));
    EXPECT_EQ(g_marks.log, (std::vector<std::string>{"gB", "line", "gC", "gD"}));
}

TEST_F(TextRuns, VisibleLength) {
    // a, b, c and d count. The escapes, the whole brace command and the lone escape at the end do
    // not.
    std::string s = E("ab~_c~{P7\"x\"}d~");
    EXPECT_EQ(Text_Run_Visible_Length(s.data(), int(s.size())), 4);
}

} // namespace
