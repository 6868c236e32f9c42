// The window library's vector text drawn into a page raster: the raster
// gets the strokes the module draws on the headless screen for the same
// text (recorded through a callback and drawn one pixel wide; the lines
// themselves may differ from the screen's by a pixel where the two line
// drawers round differently), only while page output is on, and the
// module's own output is left as it was.
#include "kvl/graphic.h"
#include "kvlraster/draw.h"
#include "kvlraster/raster.h"
#include "kvlraster/state.h"

#include "qvepx.h"
#include "qvestroke.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Points = std::set<std::pair<int, int>>;
constexpr int kSize = 200;

struct Case {
    const char* text;
    float height, angle, slant;
    bool box;
    int flags;
};

// Selects the font and sets the case's attributes through `select`.
template <class Select>
void set_up(const Case& c, Select select) {
    select();
    pxChH(c.height);
    pxOrnt(c.angle, c.slant);
}

class VectorText : public ::testing::Test {
protected:
    KVL_RASTER* raster = nullptr;
    int output_before = 0;
    void SetUp() override {
        raster = Raster_Create_Page(kSize, kSize);
        ASSERT_NE(raster, nullptr);
        output_before = KVL_PAGE_OUTPUT;
        KVL_PAGE_OUTPUT = 1;
    }
    void TearDown() override {
        KVL_PAGE_OUTPUT = output_before;
        pxSetStrokeOutput(nullptr, nullptr, nullptr);
        Raster_Free(raster);
    }
    void fresh() {
        Raster_Free(raster);
        raster = Raster_Create_Page(kSize, kSize);
        ASSERT_NE(raster, nullptr);
    }
    Points raster_ink() const {
        Points p;
        for (int y = 0; y < raster->height; ++y)
            for (int x = 0; x < raster->width; ++x)
                if (raster->origin[(long long)y * raster->stride + x / 8] & (0x80 >> (x % 8)))
                    p.insert({x, y});
        return p;
    }
};

struct Segment {
    int x0, y0, x1, y1;
};
std::vector<Segment> recorded;
int brackets = 0;
void record_line(int x0, int y0, int x1, int y1) { recorded.push_back({x0, y0, x1, y1}); }
void record_begin() { ++brackets; }

// Every point of a lies next to or on a point of b.
bool all_near(const Points& a, const Points& b) {
    for (auto& p : a) {
        bool near = false;
        for (int dx = -1; dx <= 1 && !near; ++dx)
            for (int dy = -1; dy <= 1 && !near; ++dy) near = b.count({p.first + dx, p.second + dy}) > 0;
        if (!near) return false;
    }
    return true;
}

TEST_F(VectorText, RasterGetsTheStrokesOfTheHeadlessScreen) {
    ASSERT_EQ(pxGmd(8), 0);
    pxBuff(1);
    pxView(0, 0, kSize - 1, kSize - 1);
    pxSLn(0);
    pxSBop(0);
    const Case cases[] = {
        {"Stütze 3", 28, 0, 0, false, 0},
        {"AWgjy", 40, 0.4f, 0, false, 0},
        {"geneigt", 24, 1.2f, 0.35f, false, 0},
        {"Mitte", 30, 0, 0, true, 0xC0},
        {"oben links", 18, -0.5f, 0.2f, true, 0xC9},
    };
    const Case* last = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const int n = int(std::strlen(c.text));
        // On the screen.
        pxFgc(0x20000000);
        pxRect(0, 0, kSize - 1, kSize - 1);
        pxFgc(0x20FFFFFF);
        set_up(c, [] { pxSGFnScaled(0, 1); });
        if (c.box) pxGBTt(10, 10, 190, 190, c.text, n, c.flags);
        else pxGTxt(20, 120, c.text, n);
        std::vector<uint32_t> screen(kSize * kSize);
        int bpp = 0, bytes = 0;
        pxQSvR(0, 0, kSize - 1, kSize - 1, &bpp, &bytes);
        ASSERT_EQ(bytes, int(screen.size() * 4));
        pxSvRc(0, 0, kSize - 1, kSize - 1, screen.data());
        Points want;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (screen[size_t(y) * kSize + x] != screen[0]) want.insert({x, y});
        ASSERT_FALSE(want.empty());
        fresh();
        // The strokes the screen got, recorded, drawn into a raster.
        recorded.clear(), brackets = 0;
        pxSetStrokeOutput(record_line, record_begin, nullptr);
        set_up(c, [] { pxSGFnScaled(0, 1); });
        if (c.box) pxGBTt(10, 10, 190, 190, c.text, n, c.flags);
        else pxGTxt(20, 120, c.text, n);
        pxSetStrokeOutput(nullptr, nullptr, nullptr);
        EXPECT_EQ(brackets, 1);
        for (const Segment& sg : recorded) {
            if (sg.x0 <= sg.x1) Raster_Draw_Line(sg.x0, sg.y0, sg.x1, sg.y1, raster);
            else Raster_Draw_Line(sg.x1, sg.y1, sg.x0, sg.y0, raster);
        }
        const Points replay = raster_ink();
        // Through the adapters: those pixels, close to the screen's, and
        // the screen left alone.
        fresh();
        set_up(c, [] { EXPECT_EQ(pxSGFn_Raster(0), 0); });
        pxFgc(0x20000000);
        pxRect(0, 0, kSize - 1, kSize - 1);
        if (c.box) EXPECT_EQ(pxGBTt_Raster(10, 10, 190, 190, c.text, n, c.flags, raster), 0);
        else EXPECT_EQ(pxGTxt_Raster(20, 120, c.text, n, raster), 0);
        const Points got = raster_ink();
        EXPECT_EQ(got, replay);
        EXPECT_TRUE(all_near(got, want));
        EXPECT_TRUE(all_near(want, got));
        pxSvRc(0, 0, kSize - 1, kSize - 1, screen.data());
        int lit = 0;
        for (uint32_t v : screen) lit += v != screen[0];
        EXPECT_EQ(lit, 0);
        last = &c;
    }
    // Page output off: nothing drawn, 0.
    fresh();
    KVL_PAGE_OUTPUT = 0;
    EXPECT_EQ(pxGTxt_Raster(20, 120, last->text, 3, raster), 0);
    EXPECT_EQ(pxGBTt_Raster(10, 10, 190, 190, last->text, 3, 0xC0, raster), 0);
    EXPECT_TRUE(raster_ink().empty());
    pxGmd(0);
}

TEST_F(VectorText, WithoutAScreenAndWithAnotherOutputSet) {
    // No graphics mode: the screen selection refuses, the raster's works.
    EXPECT_EQ(pxSGFn_Raster(4), -1);
    ASSERT_EQ(pxSGFn_Raster(0), 0);
    EXPECT_EQ(pxChH_Raster(28), 0);
    EXPECT_EQ(pxOrnt_Raster(0, 0), 0);
    EXPECT_EQ(pxOrnt_Raster(0, float(M_PI / 2)), -1);
    // Someone else's output stays theirs: not called for the raster's
    // text, back in place after it.
    recorded.clear(), brackets = 0;
    pxSetStrokeOutput(record_line, record_begin, nullptr);
    EXPECT_EQ(pxGTxt_Raster(20, 120, "H", 1, raster), 0);
    EXPECT_TRUE(recorded.empty());
    EXPECT_EQ(brackets, 0);
    // "H" at height 28: two uprights 21 pixels high and the bar.
    const Points ink = raster_ink();
    int top = kSize, bottom = 0;
    for (auto& p : ink) top = std::min(top, p.second), bottom = std::max(bottom, p.second);
    EXPECT_EQ(bottom, 120);
    EXPECT_EQ(bottom - top, 21);
    PX_STROKE_LINE line;
    PX_STROKE_HOOK begin, end;
    pxQStrokeOutput(&line, &begin, &end);
    EXPECT_TRUE(line == record_line && begin == record_begin && end == nullptr);
    pxGTxt(20, 120, "H", 1);
    EXPECT_FALSE(recorded.empty());
    EXPECT_EQ(brackets, 1);
    // No raster: nothing drawn, no crash.
    pxSetStrokeOutput(nullptr, nullptr, nullptr);
    EXPECT_EQ(pxGTxt_Raster(20, 120, "H", 1, nullptr), 0);
}

} // namespace
