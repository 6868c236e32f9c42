// Busy indicators and the busy scale on the headless back buffer, and
// busy_demo's screen against reviewed goldens.
#include "demo_run_util.h"
#include "golden_png.h"
#include "px_test_util.h"

#include "qvebusy.h"

#include "plat/clock.h"

namespace {

class Busy : public PxTest {
  protected:
    PX_COLOR dot = 0x200000FF, check = 0x2000FFFF;
    void SetUp() override {
        PxTest::SetUp();
        Set_Busy_Button_Colours(0, 0, 0, 0, 0, dot, check);
        Set_Busy_Button_TimeDelay(0.03);
    }
    // Waits until a step of the indicator is due.
    static void due(int i) {
        // The unsigned difference read as signed stays right when the 32-bit millisecond count
        // wraps: now 5 and next 0xFFFFFFFB give 10, so the step is due. The indicator must exist,
        // since its pointer is used unchecked.
        while (int32_t(uint32_t(plat_clock_ms()) - uint32_t(Busy_Button(i)->next)) < 0)
            plat_sleep_ms(2);
    }
};

TEST_F(Busy, TheDotMovesOncePerIntervalAndComesBackAfterTwelve) {
    Draw_Busy(0, 20, 20);
    Init_Busy(0, 0);
    uint32_t blue = Get_PX_Pixel_Value(dot);
    // Position 0 is straight above the centre (30, 24).
    EXPECT_EQ(at(30, 24), blue);
    // Without this wait Show_Busy could come too early and leave the dot where it is.
    due(0);
    Show_Busy(0, 1);
    Show_Busy(0, 2); // the same interval: no second step
    EXPECT_EQ(Busy_Button(0)->position, 1);
    EXPECT_NE(at(30, 24), blue);
    EXPECT_EQ(at(33, 25), blue);
    // One step is already done; eleven more make twelve and bring the position back to 0.
    for (int n = 0; n < 11; ++n) {
        due(0);
        Show_Busy(0, n);
    }
    EXPECT_EQ(Busy_Button(0)->position, 0);
    EXPECT_EQ(at(30, 24), blue);
    // Outside 0 .. 6 nothing happens.
    Set_Ignore_State_of_Busy_Button(7, 1);
    EXPECT_EQ(Busy_Button(7), nullptr);
    // With the ignore state set, drawing returns 1; Init_Busy clears the state again.
    Set_Ignore_State_of_Busy_Button(1, 1);
    EXPECT_EQ(Draw_Busy(1, 100, 100), 1);
    Init_Busy(1, 0);
    EXPECT_EQ(Busy_Button(1)->ignore, 0);
}

TEST_F(Busy, TheScaleGrowsButNeverShrinks) {
    // Columns 10 and 111 are the frame, leaving 11..110 for the bar. 30 of 100 therefore fills
    // 11..40, and column 41 stays free.
    Init_Busy_Scale(10, 100, 111, 110); // inner width 100
    uint32_t bar = Get_PX_Pixel_Value(GetQVEColor(-6));
    Draw_Busy_Scale(30, 100);
    EXPECT_EQ(at(11 + 29, 105), bar);
    EXPECT_NE(at(11 + 30, 105), bar);
    Draw_Busy_Scale(10, 100);
    EXPECT_EQ(at(11 + 29, 105), bar);
    Draw_Busy_Scale(100, 100);
    EXPECT_EQ(at(110, 105), bar);
    EXPECT_NE(at(111, 105), bar);
}

// Only lower bounds are checked, because a sleep may last longer than asked.
TEST(BusyWait, WaitsAtLeastWhatItIsAsked) {
    uint64_t t0 = plat_clock_ms();
    int ms = Wait_Seconds(0.5);
    EXPECT_GE(ms, 500);
    EXPECT_GE(plat_clock_ms() - t0, 500u);
    EXPECT_EQ(Wait_Seconds(0), 0);
}

class BusyDemo : public DemoRunTest {};

TEST_F(BusyDemo, RunningAndDoneLookAsReviewed) {
    std::string golden = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/busy/";
    std::vector<std::string> e = env;
    // The temporary stream closes at the end of this statement, so the script is fully written
    // before the demo starts. It takes the running picture first and presses Return afterwards.
    std::ofstream(dir + "/in.txt") << "+3000 screenshot " << dir << "/running.png\n+200 key Return\n";
    e.push_back("TROVINPUT=" + dir + "/in.txt");
    e.push_back("TROVSCREENSHOT=" + dir + "/done.png");
    int code = 0;
    std::string out = run_argv({std::string(TROV_BIN_DIR) + "/busy_demo", "30"}, e, &code);
    EXPECT_EQ(code, 0) << out;
    EXPECT_TRUE(png_equals_new_golden(dir + "/running.png", golden + "running.png"));
    EXPECT_TRUE(png_equals_new_golden(dir + "/done.png", golden + "done.png"));
}

} // namespace
