// The toolbar as the demo shows it: hover pictures, a tooltip after one
// rest, a sub-list unfolding below its button, picks from the bar and from
// the sub-list, and leaving the bar; the busy displays with their bars, the
// question on ESC and the picture sheet. Screens against reviewed goldens.
#include "satzutil/toolbar.h"

#include "data_demo_util.h"
#include "golden_png.h"

#include "qveframe.h"
#include "qvepx.h"

#include "plat/display.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

// The demo's own lines, without the window library's diagnostics (which
// name their function before a colon).
std::string demo_lines(const std::string& out) {
    std::string kept;
    for (size_t a = 0, b; (b = out.find('\n', a)) != std::string::npos; a = b + 1) {
        std::string line = out.substr(a, b - a);
        if (line.find(": ") == std::string::npos) kept += line + "\n";
    }
    return kept;
}

class ToolbarDemo : public DataDemoTest {
  protected:
    void SetUp() override {
        DataDemoTest::SetUp();
        // Below KVL, the sample lists' folder with the toolbar strip.
        std::filesystem::create_directory_symlink(TROV_KVL_SAMPLE_DIR,
                                                  std::filesystem::path(data) / "KVL");
    }
    std::string golden(const char* name) {
        return std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/" + name;
    }
};

TEST_F(ToolbarDemo, TooltipSubListAndPicks) {
    const std::string tip = dir + "/tip.png", sub = dir + "/sub.png", rest = dir + "/rest.png";
    const std::string script = "+600 move 38 34\n" // onto "neues Ausgabegerät erzeugen" and rest
                               "+600 screenshot " +
                               tip +
                               "\n"
                               "+100 move 628 34\n" // "Hilfe" unfolds its sub-list
                               "+500 move 628 60\n" // down through the gap ...
                               "+50 move 628 80\n"  // ... onto the sub-list's first button
                               "+600 screenshot " +
                               sub +
                               "\n"
                               "+100 move 670 92\n"
                               "+300 click left\n" // the sub-list's second button: 22
                               "+400 move 188 34\n"
                               "+300 click left\n"   // the bar's third button: 3
                               "+400 move 400 34\n"  // a gap of the bar ...
                               "+300 move 400 200\n" // ... and out of it: 0
                               "+400 screenshot " +
                               rest +
                               "\n"
                               "+100 key Escape\n";
    std::ofstream(dir + "/in.txt") << script;
    std::vector<std::string> e = env;
    e.push_back("TROVINPUT=" + dir + "/in.txt");
    int code = 0;
    std::string out = run_argv({std::string(TROV_BIN_DIR) + "/viewarea_demo", "toolbar"}, e, &code);
    EXPECT_EQ(code, 0) << out;
    EXPECT_EQ(demo_lines(out), "Bereit\nAuswahl 22\nAuswahl 3\nAuswahl 0\n") << out;
    EXPECT_TRUE(png_equals_new_golden(tip, golden("toolbar_tooltip.png")));
    EXPECT_TRUE(png_equals_new_golden(sub, golden("toolbar_sublist.png")));
    EXPECT_TRUE(png_equals_new_golden(rest, golden("toolbar_rest.png")));
}

TEST_F(ToolbarDemo, BusyDisplaysAndSteppedBars) {
    const std::string shot = dir + "/busy.png", ask = dir + "/ask.png",
                      picture = dir + "/picture.png";
    const std::string script = "+1500 key F2\n+200 key F2\n+300 screenshot " + shot +
                               "\n+100 key Escape\n" // the question; Return keeps "nein"
                               "+800 key Return\n"
                               "+500 key Escape\n" // again: "ja"
                               "+800 screenshot " +
                               ask + "\n+100 click left 466 183\n+1000 screenshot " + picture +
                               "\n+100 click left 380 220\n"; // OK
    std::vector<std::string> args{std::string(TROV_BIN_DIR) + "/viewarea_demo", "busy"};
    std::ofstream(dir + "/in.txt") << script;
    std::vector<std::string> e = env;
    e.push_back("TROVINPUT=" + dir + "/in.txt");
    int code = 0;
    std::string out = run_argv(args, e, &code);
    EXPECT_EQ(code, 0) << out;
    EXPECT_EQ(demo_lines(out), "Bereit\nFortschritt 0.6\nFortschritt 0.7\nweiter\nEnde\n") << out;
    EXPECT_TRUE(png_equals_new_golden(shot, golden("busy_bars.png")));
    EXPECT_TRUE(png_equals_new_golden(ask, golden("busy_question.png")));
    EXPECT_TRUE(png_equals_new_golden(picture, golden("picture_sheet.png")));
}

} // namespace

namespace {

std::vector<uint32_t> whole_screen() {
    PLAT_SURFACE* s = plat_window_back_buffer(QVEFrameHandle());
    return std::vector<uint32_t>(s->pixels, s->pixels + size_t(s->stride) * s->height);
}

TEST(PictureRowList, AMissingStripDrawsNothingAndClearModeFillsTheButtons) {
    ASSERT_EQ(pxGmd(8), 0);
    pxBuff(1);
    pxDrawMode(1);
    pxFgc(0x20102030);
    pxRect(0, 0, 799, 99);
    PICTURE_ROW_ITEM items[2];
    std::memcpy(items, KVL_TOOLBAR.items, sizeof items);
    PICTURE_ROW_LIST list = {2, 12, 0, 731, 67, "fehlt.bmp", items};
    Set_Picture_Row_Clear_Mode(0);
    std::vector<uint32_t> before = whole_screen();
    EXPECT_EQ(Draw_Picture_Row_List(&list), 2);
    EXPECT_EQ(whole_screen(), before);
    // Clear mode: each button's rectangle takes the sheet background first.
    Set_Picture_Row_Clear_Mode(1);
    Draw_Picture_Row_List(&list);
    PLAT_SURFACE* s = plat_window_back_buffer(QVEFrameHandle());
    const uint32_t bg = Get_PX_Pixel_Value(GetQVEColor(-1));
    EXPECT_EQ(s->pixels[0 * s->stride + 12], bg);
    EXPECT_EQ(s->pixels[66 * s->stride + 12 + 52 + 54], bg); // the second button's last pixel
    const uint32_t paint = Get_PX_Pixel_Value(0x20102030);
    EXPECT_EQ(s->pixels[0 * s->stride + 11], paint);
    EXPECT_EQ(s->pixels[67 * s->stride + 12], paint); // below the buttons
}

} // namespace
