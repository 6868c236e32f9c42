// Stroke text: the built-in font table, drawing, attributes, measuring and
// box placement.
#include "pixel_test_util.h"
#include "px_test_util.h"
#include "qvestroke.h"

#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Checks the stroke font table, then the texts drawn from it: their pixels, measured extents, box
// placement and the strokes handed to a callback. Most drawing tests set attributes, draw white
// text, gather the pixels with drawn() and reduce them with bounds(), while advance() and glyph()
// decode the table to supply expected numbers. Font, height, path, angle, slant, expansion and
// spacing are library state that selecting a font resets, so a selection has to come before the
// attributes meant to go with it.
class StrokeTest : public PxTest {
protected:
    void SetUp() override {
        PxTest::SetUp();
        // Besides choosing font 0 this restores the default attributes, so nothing set by an
        // earlier test carries over.
        ASSERT_EQ(pxSGFn(0), 0);
    }
};

// One decoded point of a glyph. With draw set, a stroke runs to it from the point before;
// otherwise the pen only moves there. Here y grows upwards, the opposite of the screen, and the
// baseline of the capitals is at 7.
struct FontPoint {
    bool draw;
    int x, y;
};

// Word 5 of the table holds the start of the advances, 8, so 'A' (65) reads word 8 + 65 - 32 = 41.
// Codes must lie in 32 to 254, as nothing checks the index.
int advance(unsigned char c) { return PX_STROKE_FONT[PX_STROKE_FONT[5] + c - 32]; }

// Word 6 holds the start of the offset list, 231. A glyph's points run from its own offset up to
// the next code's, so 'A' uses words 264 and 265. Code 254 still works because the list has one
// closing entry, at word 454.
std::vector<FontPoint> glyph(unsigned char c) {
    const int16_t* t = PX_STROKE_FONT;
    std::vector<FontPoint> out;
    for (int i = t[t[6] + c - 32]; i < t[t[6] + c - 32 + 1]; ++i) {
        // The cast to unsigned keeps a set top bit from turning the word negative. Bit 15 is the
        // draw flag, the next seven bits are x and the low eight are y: 0x8A1C would be a draw to
        // (10, 28).
        const unsigned p = uint16_t(t[i]);
        out.push_back({(p & 0x8000) != 0, int(p >> 8 & 0x7F), int(p & 0xFF)});
    }
    return out;
}

// The corners are inclusive, so x1 - x0 is one less than the width in pixels. The limits start
// inverted so that the first point sets all four. Without points they stay that way, and
// subtracting them would overflow an int.
struct Bounds {
    int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    bool empty() const { return x0 == INT_MAX; }
};

Bounds bounds(const Points& p) {
    Bounds b;
    for (auto& q : p) {
        b.x0 = std::min(b.x0, q.first), b.x1 = std::max(b.x1, q.first);
        b.y0 = std::min(b.y0, q.second), b.y1 = std::max(b.y1, q.second);
    }
    return b;
}

// Collects the white pixels of the whole screen, not just those near the text, so stray ink shows
// up in comparisons.
Points drawn() { return PxTest::points(kWhite, 0, 0, PXScreen.width - 1, PXScreen.height - 1); }

// ---- The font table --------------------------------------------------------------------

TEST(StrokeFont, HeaderAndTablesAreConsistent) {
    const int16_t* t = PX_STROKE_FONT;
    // The offsets fit together: 223 advances from word 8 end before 231, and 224 offsets from
    // there end before 455, where the points begin.
    const int16_t header[8] = {223, 32, 28, 0, 7, 8, 231, 455};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(t[i], header[i]) << "word " << i;
    EXPECT_EQ(t[231], 455);
    // The closing entry equals the table's size, so the last glyph ends exactly where the table
    // does.
    EXPECT_EQ(t[454], PX_STROKE_FONT_WORDS);
    for (int k = 0; k < 223; ++k) {
        // Offsets may repeat, which makes a blank glyph, but must not fall, or a glyph would end
        // before it starts.
        EXPECT_LE(t[231 + k], t[231 + k + 1]) << "glyph " << k + 32;
        EXPECT_GT(t[8 + k], 0) << "advance of " << k + 32;
    }
    EXPECT_EQ(t[231], t[232]) << "the space has no points";
    // Every glyph from 33 on that is not blank has ink, and every point
    // lies in the encodable range with draws following a point.
    for (int c = 33; c <= 254; ++c) {
        auto g = glyph((unsigned char)c);
        EXPECT_FALSE(g.empty()) << "code " << c;
        if (!g.empty()) {
            // A draw needs a point to start from, so the first one has to be a move.
            EXPECT_FALSE(g[0].draw) << "glyph " << c << " starts with a draw";
        }
    }
}

TEST(StrokeFont, CapitalAOfTheTableSpansCapitalHeight) {
    auto a = glyph('A');
    int top = 0, bottom = 255;
    for (auto& p : a) top = std::max(top, p.y), bottom = std::min(bottom, p.y);
    EXPECT_EQ(top, 28);
    EXPECT_EQ(bottom, 7);
    // Accented capitals reuse the base glyph's strokes and add the accent.
    auto ae = glyph(0x8E);
    // Has to stop the test on failure, because the loop below indexes ae by the size of a.
    ASSERT_GT(ae.size(), a.size());
    // Packs both coordinates into one number. As y is at most 255, the sums agree only if x and y
    // both do.
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(ae[i].x * 1000 + ae[i].y, a[i].x * 1000 + a[i].y);
    EXPECT_EQ(advance(0x8E), advance('A'));
}

TEST(StrokeFont, ToolPrintsAGlyph) {
    std::string cmd = std::string(TROV_BIN_DIR) + "/strokefont 65";
    FILE* f = popen(cmd.c_str(), "r");
    ASSERT_NE(f, nullptr);
    std::string out;
    char buf[256];
    while (fgets(buf, sizeof buf, f)) out += buf;
    // pclose returns the tool's exit status, so a failing tool is noticed even if its output looks
    // right.
    EXPECT_EQ(pclose(f), 0);
    auto a = glyph('A');
    std::string want = "code 65: advance " + std::to_string(advance('A')) + ", " +
                       std::to_string(a.size()) + " points\n";
    for (auto& p : a)
        want += std::string(p.draw ? "draw " : "move ") + std::to_string(p.x) + " " +
                std::to_string(p.y) + "\n";
    EXPECT_EQ(out, want);
    cmd = std::string(TROV_BIN_DIR) + "/strokefont 255 >/dev/null";
    // The table ends at code 254, so for 255 the tool must report failure through its exit status.
    EXPECT_NE(std::system(cmd.c_str()), 0);
}

// ---- Drawing -----------------------------------------------------------------------------

TEST_F(StrokeTest, CapitalAStandsOnTheBaselineAndTheNextOneFollowsByItsAdvance) {
    EXPECT_EQ(pxGTxt(100, 100, "A", 1), 0);
    Points one = drawn();
    Bounds b = bounds(one);
    // The apex is at y 28 and the baseline at 7, so the top row is 100 - 21 = 79.
    EXPECT_EQ(b.y0, 79) << "apex 21 pixels above the baseline";
    EXPECT_EQ(b.y1, 100) << "feet on the baseline";
    // 127 is the largest x that seven bits can hold, so any point lowers it or equals it.
    int minx = 127;
    for (auto& p : glyph('A')) minx = std::min(minx, p.x);
    // Glyph column 1, not 0, falls on the pen: a leftmost x of 4 would put the ink at 103.
    EXPECT_EQ(b.x0, 100 - 1 + minx);
    // Three strokes: the feet and the apex are drawn.
    EXPECT_TRUE(one.count({b.x0, 100}));
    EXPECT_TRUE(one.count({b.x1, 100}));
    clear(0);
    pxGTxt(100, 100, "AA", 2);
    Points two = drawn();
    Points want = one;
    // The expected pair is the single letter joined with a copy moved by the advance. As a set, it
    // counts pixels shared by both only once.
    for (auto& p : shifted(one, advance('A'), 0)) want.insert(p);
    EXPECT_EQ(two, want);
}

TEST_F(StrokeTest, CharactersOutsideTheFontNeitherDrawNorAdvance) {
    pxGTxt(60, 60, "AB", 2);
    Points plain = drawn();
    // The first literal is split because the hex escape would otherwise swallow the letters A and
    // B as digits. The strings with a given length need it to count the control characters or to
    // get past the zero byte.
    const std::string with_controls[] = {std::string("\x01\x1F" "AB", 4), "A\xFF" "B",
                                         std::string("A\0B", 3)};
    for (const std::string& s : with_controls) {
        clear(0);
        pxGTxt(60, 60, s.data(), int(s.size()));
        EXPECT_EQ(drawn(), plain);
    }
    clear(0);
    pxGTxt(60, 60, "\x05\xFF", 2);
    EXPECT_TRUE(drawn().empty());
    // Starting from 1 shows that the query really writes zeros.
    float ex = 1, ey = 1;
    pxQGTX("\x05\xFF", 2, &ex, &ey, nullptr, nullptr);
    EXPECT_EQ(ex, 0);
    EXPECT_EQ(ey, 0);
}

TEST_F(StrokeTest, HeightFiftySixDoublesEveryCoordinate) {
    pxGTxt(50, 150, "L", 1);
    Bounds small = bounds(drawn());
    clear(0);
    EXPECT_EQ(pxChH(56), 0);
    pxGTxt(50, 150, "L", 1);
    Bounds big = bounds(drawn());
    // "L" runs from the cell top to the baseline: 21 units, 42 pixels.
    EXPECT_EQ(150 - small.y0, 21);
    EXPECT_EQ(150 - big.y0, 42);
    EXPECT_EQ(big.y1, 150);
    // Distances from the pen are compared, since the pen stays put while the glyph grows around
    // it.
    EXPECT_EQ(big.x0 - 50, 2 * (small.x0 - 50));
    EXPECT_EQ(big.x1 - 50, 2 * (small.x1 - 50));
    float ex, ey;
    pxQGTX("LL", 2, &ex, &ey, nullptr, nullptr);
    // Two letters, each with its advance doubled by the height.
    EXPECT_FLOAT_EQ(ex, 4.f * advance('L'));
}

TEST_F(StrokeTest, CallerLineStyleIsKeptButStrokesAreSolid) {
    ASSERT_EQ(pxSLn(2), 0);
    pxGTxt(40, 80, "I", 1);
    Bounds b = bounds(drawn());
    // A patterned line would leave gaps in the stroke, so every row is looked at.
    for (int y = b.y0; y <= b.y1; ++y) EXPECT_EQ(at(b.x0, y), kWhite) << "row " << y;
    int pattern = 0;
    pxQLn(&pattern);
    // The pattern chosen by pxSLn(2) above has to be back after the text was drawn solid.
    EXPECT_EQ(pattern, 0x4444);
}

// ---- Attributes --------------------------------------------------------------------------

TEST_F(StrokeTest, AttributeErrorsChangeNothing) {
    // Height and path are moved off their defaults first, so a refused call that reset them would
    // show in the second measurement.
    pxChH(56);
    pxPath(1);
    float before[4], after[4], ex0, ex1;
    pxQGTX("AB", 2, &ex0, nullptr, before, nullptr);
    EXPECT_EQ(pxSGFn(7), -1);
    EXPECT_EQ(pxSGFn(-1), -1);
    EXPECT_EQ(pxPath(4), -1);
    EXPECT_EQ(pxPath(-1), -1);
    // The shear grows with the tangent of the slant, which has no finite value at a quarter turn.
    EXPECT_EQ(pxOrnt(0, float(M_PI / 2)), -1);
    EXPECT_EQ(pxOrnt(NAN, 0), -1);
    EXPECT_EQ(pxOrnt(0, INFINITY), -1);
    pxQGTX("AB", 2, &ex1, nullptr, after, nullptr);
    EXPECT_EQ(ex0, ex1);
    // Negative because path 1 runs to the left, and doubled by height 56.
    EXPECT_FLOAT_EQ(ex1, -2.f * (advance('A') + advance('B')));
    for (int k = 0; k < 4; ++k) EXPECT_EQ(before[k], after[k]);
    // Selecting a font resets everything.
    EXPECT_EQ(pxSGFn(3), 0);
    pxQGTX("AB", 2, &ex1, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(ex1, float(advance('A') + advance('B')));
}

TEST_F(StrokeTest, ExtentOfPathsExpansionAndSpacing) {
    const float w = float(advance('A') + advance('B'));
    const float wmax = float(std::max(advance('A'), advance('B')));
    struct Case {
        const char* what;
        int path;
        float expansion, spacing; // spacing in cell heights
        float end_x, end_y;       // pixels, y down
        float x0, x1;             // box corners 0 and 1 (x)
    };
    const float step = 28 + 7;
    // With a step of 35, path 2 ends at -(70 - 7) = -63 and path 3 at 70. Spacing 0.5 is 14 pixels
    // and counts after both letters, giving w + 28, while the negative spacing of 2.8 pixels
    // counts once, giving w - 2.8.
    const Case cases[] = {
        {"path 0", 0, 1, 0, w, 0, 0, w},
        {"path 1", 1, 1, 0, -w, 0, -w, 0},
        {"path 2", 2, 1, 0, 0, -(2 * step - 7), -wmax / 2, wmax / 2},
        {"path 3", 3, 1, 0, 0, 2 * step, -wmax / 2, wmax / 2},
        {"expansion 2", 0, 2, 0, 2 * w, 0, 0, 2 * w},
        {"spacing 0.5", 0, 1, 0.5f, w + 28, 0, 0, w + 28},
        {"spacing -0.1", 0, 1, -0.1f, w - 2.8f, 0, 0, w - 2.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Must come first: it clears what the previous case set, and would undo the attributes
        // below if it came later.
        pxSGFn(0);
        pxPath(c.path);
        pxExpF(c.expansion);
        pxSpac(c.spacing);
        float ex, ey, xs[4], ys[4];
        EXPECT_EQ(pxQGTX("AB", 2, &ex, &ey, xs, ys), 0);
        EXPECT_NEAR(ex, c.end_x, 1e-4);
        EXPECT_NEAR(ey, c.end_y, 1e-4);
        EXPECT_NEAR(xs[0], c.x0, 1e-4);
        EXPECT_NEAR(xs[1], c.x1, 1e-4);
        // Drawing moves the pen as measured: a second text starts where the
        // measure ends.
        clear(0);
        pxGTxt(150, 150, "ABC", 3);
        Points abc = drawn();
        clear(0);
        pxGTxt(150, 150, "AB", 2);
        // The pen takes whole pixels, so the measured end is rounded before the third letter is
        // placed there.
        pxGTxt(150 + int(std::lround(ex)), 150 + int(std::lround(ey)), "C", 1);
        // The cases left out are those whose measured end isn't two equal steps: 63 instead of 70
        // for path 2, and one gap instead of two for the negative spacing.
        if (c.path != 2 && c.spacing >= 0) {
            EXPECT_EQ(drawn(), abc);
        }
    }
}

TEST_F(StrokeTest, QuarterTurnedBaselineDrawsUpwards) {
    pxGTxt(100, 150, "ABC", 3);
    Bounds flat = bounds(drawn());
    float fx[4], fy[4];
    pxQGTX("ABC", 3, nullptr, nullptr, fx, fy);
    clear(0);
    ASSERT_EQ(pxOrnt(float(M_PI / 2), 0), 0);
    pxGTxt(100, 150, "ABC", 3);
    Bounds up = bounds(drawn());
    // Width and height change places under a quarter turn, to the pixel.
    EXPECT_EQ(up.y1 - up.y0, flat.x1 - flat.x0);
    EXPECT_EQ(up.x1 - up.x0, flat.y1 - flat.y0);
    EXPECT_LT(up.y0, 150 - 40) << "the text runs up the screen";
    float ex, ey, xs[4], ys[4];
    pxQGTX("ABC", 3, &ex, &ey, xs, ys);
    EXPECT_NEAR(ex, 0, 1e-3);
    EXPECT_NEAR(ey, -float(advance('A') + advance('B') + advance('C')), 1e-3);
    for (int k = 0; k < 4; ++k) {
        // The turn takes each flat corner (x, y) to (y, -x), so the flat end (w, 0) becomes (0,
        // -w), straight up the screen.
        EXPECT_NEAR(xs[k], fy[k], 1e-3) << "corner " << k;
        EXPECT_NEAR(ys[k], -fx[k], 1e-3) << "corner " << k;
    }
}

TEST_F(StrokeTest, SlantShearsGlyphsAndBox) {
    ASSERT_EQ(pxOrnt(0, float(M_PI / 4)), 0);
    pxGTxt(100, 100, "I", 1);
    Points p = drawn();
    Bounds b = bounds(p);
    // The upright stroke leans right by its height.
    EXPECT_EQ(b.x1 - b.x0, b.y1 - b.y0);
    EXPECT_TRUE(p.count({b.x1, b.y0}));
    float xs[4], ys[4];
    pxQGTX("I", 1, nullptr, nullptr, xs, ys);
    // The measured box is 35 high, more than the 21 of a capital, and its top edge shifts by that
    // full height.
    EXPECT_NEAR(xs[3] - xs[0], 35, 1e-3); // top-left over bottom-left by the height
}

// ---- Boxes -------------------------------------------------------------------------------

TEST_F(StrokeTest, BoxAlignment) {
    const int x0 = 20, y0 = 30, x1 = 180, y1 = 130;
    struct Case {
        int flags;
        float want_x, want_y; // the box corner or centre the extent meets; NAN: not checked
        bool right, bottom;
    };
    float xs[4], ys[4];
    pxQGTX("Hallo", 5, nullptr, nullptr, xs, ys);
    // Bottom less top, as y grows downwards. These sizes must come out unchanged wherever the box
    // places the text.
    const float w = xs[1] - xs[0], h = ys[0] - ys[3];
    float px, py, bx[4], by[4];
    // Centred both ways: the box's centre is the text's.
    pxGBTX(x0, y0, x1, y1, "Hallo", 5, 0xC0, &px, &py, nullptr, nullptr, bx, by);
    // The box's centre is (100, 80). The measured corners are compared here, not the ink.
    EXPECT_NEAR((bx[0] + bx[1]) / 2, (x0 + x1) / 2.f, 1e-3);
    EXPECT_NEAR((by[0] + by[3]) / 2, (y0 + y1) / 2.f, 1e-3);
    EXPECT_NEAR(bx[1] - bx[0], w, 1e-3);
    EXPECT_NEAR(by[0] - by[3], h, 1e-3);
    // Right and bottom: the extent touches x1 and y1; left and top: x0, y0.
    pxGBTX(x0, y0, x1, y1, "Hallo", 5, 0x40 | 4 | 0x80 | 0x20, &px, &py, nullptr, nullptr, bx, by);
    EXPECT_NEAR(bx[1], x1, 1e-3);
    EXPECT_NEAR(by[0], y1, 1e-3);
    // In these calls 0x40 governs x, with 1 for left and 4 for right, and 0x80 governs y, with 8
    // for top and 0x20 for bottom. Without a side bit the text is centred, which is why 0xC0 alone
    // centres both ways.
    pxGBTX(x0, y0, x1, y1, "Hallo", 5, 0x40 | 1 | 0x80 | 8, &px, &py, nullptr, nullptr, bx, by);
    EXPECT_NEAR(bx[0], x0, 1e-3);
    EXPECT_NEAR(by[3], y0, 1e-3);
    // Without switches the pen sits on the box's first corner.
    pxGBTX(x0, y0, x1, y1, "Hallo", 5, 0, &px, &py, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(px, x0);
    EXPECT_EQ(py, y0);
    // Drawing centred puts the ink inside the box around its centre.
    ASSERT_EQ(pxGBTt(x0, y0, x1, y1, "Hallo", 5, 0xC0), 0);
    Bounds b = bounds(drawn());
    // Ink doesn't fill the measured extent evenly, so its centre may lie up to 3 pixels off.
    EXPECT_NEAR((b.x0 + b.x1) / 2.0, (x0 + x1) / 2.0, 3);
    EXPECT_GE(b.x0, x0);
    EXPECT_LE(b.x1, x1);
    // Bad boxes and lengths.
    clear(0);
    // Corners in reverse order are refused on either axis, not swapped. A negative length is an
    // error too, while length 0 succeeds and draws nothing.
    EXPECT_EQ(pxGBTt(x1, y0, x0, y1, "Hallo", 5, 0xC0), -1);
    EXPECT_EQ(pxGBTt(x0, y1, x1, y0, "Hallo", 5, 0xC0), -1);
    EXPECT_EQ(pxGBTt(x0, y0, x1, y1, "Hallo", -1, 0xC0), -1);
    EXPECT_EQ(pxGBTt(x0, y0, x1, y1, "Hallo", 0, 0xC0), 0);
    EXPECT_TRUE(drawn().empty());
}

TEST_F(StrokeTest, HugeAndNonFiniteValuesDrawOnlyInTheViewport) {
    const float heights[] = {1e30f, -1e30f, INFINITY, NAN, 1e6f};
    for (float h : heights) {
        SCOPED_TRACE(h);
        pxSGFn(0);
        pxChH(h);
        EXPECT_EQ(pxGTxt(100, 100, "AW#", 3), 0);
        EXPECT_EQ(pxGBTt(0, 0, 199, 199, "AW#", 3, 0xC0), 0);
        // Set on top of the extreme height, so the bad values also meet in one text, with the pen
        // at the ends of the int range.
        pxExpF(NAN);
        pxSpac(INFINITY);
        EXPECT_EQ(pxGTxt(INT_MAX, INT_MIN, "AW", 2), 0);
    }
    clear(0);
    // Drops the extreme attributes left by the loop before a finite but very large height is
    // tried.
    pxSGFn(0);
    pxView(10, 10, 60, 60);
    pxChH(2800);
    // At 100 times the normal height the letter is 2100 pixels tall and runs from row 1000 up to
    // -1100, far past the viewport at both ends.
    pxGTxt(0, 1000, "H", 1);
    for (auto& p : drawn()) {
        EXPECT_GE(p.first, 10);
        EXPECT_LE(p.first, 60);
        EXPECT_GE(p.second, 10);
        EXPECT_LE(p.second, 60);
    }
}

// ---- Strokes through a callback ------------------------------------------------------------

struct Segment {
    int x0, y0, x1, y1;
};
// Global because the callbacks get no pointer of the caller's. Both records only grow, so they are
// cleared before each new recording.
std::vector<Segment> segments;
// Keeps the order of the calls, one character each, which the list of segments alone can't show.
std::string calls;
void record_line(int x0, int y0, int x1, int y1) {
    segments.push_back({x0, y0, x1, y1});
    calls += 'l';
}
void record_begin() { calls += '['; }
void record_end() { calls += ']'; }

class StrokeOutputTest : public StrokeTest {
protected:
    void TearDown() override {
        // Also runs after a test that stopped early, so later tests find their strokes on the
        // screen again.
        pxSetStrokeOutput(nullptr, nullptr, nullptr);
        StrokeTest::TearDown();
    }
};

// The callback gets exactly the strokes the screen would show: drawn on the
// screen, then recorded (the screen untouched), then the record replayed
// with pxLine gives the same pixels; one bracket of calls per text.
TEST_F(StrokeOutputTest, CallbackGetsTheStrokesTheScreenShows) {
    struct Case {
        const char* text;
        float height, angle, slant, expansion;
        int path;
        bool box;
    } cases[] = {
        {"Hallo AW", 28, 0, 0, 1, 0, false},  {"\x8E\x99\x9A \xE1", 40, 0.5f, 0, 1, 0, false},
        {"gedreht", 30, 1.2f, 0.3f, 1.4f, 0, false}, {"rechts", 20, 0, 0, 1, 1, false},
        {"hoch", 24, 0, 0, 1, 2, false},       {"Kasten", 26, 0.3f, 0.2f, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Sets every attribute anew on each call, the font first because it resets the others, so
        // the screen run and the recorded run get the same input.
        auto draw = [&c] {
            pxSGFn(0);
            pxChH(c.height);
            pxOrnt(c.angle, c.slant);
            pxExpF(c.expansion);
            pxPath(c.path);
            // Counts bytes, which is right here since each character is a single byte: the
            // accented sample has length 5.
            const int n = int(std::strlen(c.text));
            if (c.box) pxGBTt(20, 20, 180, 180, c.text, n, 0xC0);
            else pxGTxt(60, 120, c.text, n);
        };
        clear(0);
        draw();
        const Points screen = drawn();
        ASSERT_FALSE(screen.empty());
        clear(0);
        segments.clear(), calls.clear();
        pxSetStrokeOutput(record_line, record_begin, record_end);
        draw();
        // The screen output comes back before anything is checked. The screen must still be empty
        // then, as the callback replaces drawing and doesn't add to it.
        pxSetStrokeOutput(nullptr, nullptr, nullptr);
        EXPECT_TRUE(drawn().empty());
        // Three strokes must read "[lll]": one begin, the lines, one end, however many characters
        // the text has.
        EXPECT_EQ(calls, "[" + std::string(segments.size(), 'l') + "]");
        for (const Segment& s : segments) pxLine(s.x0, s.y0, s.x1, s.y1);
        // Compared as sets of pixels, so strokes may overlap without changing the result.
        EXPECT_EQ(drawn(), screen);
    }
    // Without hooks the lines still come; a null line callback brings the
    // screen back and forgets the hooks.
    clear(0);
    segments.clear(), calls.clear();
    pxSetStrokeOutput(record_line, nullptr, nullptr);
    pxGTxt(60, 120, "A", 1);
    EXPECT_EQ(calls, std::string(segments.size(), 'l'));
    EXPECT_FALSE(segments.empty());
    // The hooks are given on purpose, to show that they are dropped when the line callback is
    // null.
    pxSetStrokeOutput(nullptr, record_begin, record_end);
    PX_STROKE_LINE line;
    PX_STROKE_HOOK begin, end;
    pxQStrokeOutput(&line, &begin, &end);
    EXPECT_TRUE(line == nullptr && begin == nullptr && end == nullptr);
    calls.clear();
    pxGTxt(60, 120, "A", 1);
    EXPECT_EQ(calls, "");
    EXPECT_FALSE(drawn().empty());
}

TEST_F(StrokeOutputTest, SelectionWithAGivenScale) {
    // Font numbers run from 0 to 3, and a scale has to be a number other than 0.
    EXPECT_EQ(pxSGFnScaled(4, 1), -1);
    EXPECT_EQ(pxSGFnScaled(-1, 1), -1);
    EXPECT_EQ(pxSGFnScaled(0, 0), -1);
    EXPECT_EQ(pxSGFnScaled(0, NAN), -1);
    // Scale 2 stretches x only: the text twice as wide, as high.
    float xs1[4], ys1[4], xs2[4], ys2[4];
    ASSERT_EQ(pxSGFnScaled(3, 1), 0);
    pxChH(28);
    pxQGTX("Wand", 4, nullptr, nullptr, xs1, ys1);
    ASSERT_EQ(pxSGFnScaled(3, 2), 0);
    // Set again after each selection, which resets the height, so both measurements differ in the
    // scale alone.
    pxChH(28);
    pxQGTX("Wand", 4, nullptr, nullptr, xs2, ys2);
    EXPECT_FLOAT_EQ(xs2[1] - xs2[0], 2 * (xs1[1] - xs1[0]));
    // Corner 2 lies above corner 1, so both differences are negative and compare the heights with
    // their sign.
    EXPECT_FLOAT_EQ(ys2[2] - ys2[1], ys1[2] - ys1[1]);
    // The selection resets the attributes as pxSGFn does.
    pxOrnt(1, 0.2f);
    pxPath(2);
    ASSERT_EQ(pxSGFnScaled(0, 1), 0);
    pxChH(28);
    float a[4], b[4];
    pxQGTX("Wand", 4, nullptr, nullptr, a, b);
    // Compared with the corners measured for font 3, so this also holds fonts 0 and 3 to the same
    // measures at scale 1.
    EXPECT_FLOAT_EQ(a[0], xs1[0]);
    EXPECT_FLOAT_EQ(a[1], xs1[1]);
    EXPECT_FLOAT_EQ(b[2], ys1[2]);
}

} // namespace
