// The screen-care balls: their movement (edges and contact), the pictures
// and colours read from DATA (also bad files), the screen and palette
// given back, the installation's pictures against a reviewed golden, and
// balls_demo ended by keys, mouse moves and buttons on the headless display.
#include "balls_int.h"
#include "demo_run_util.h"
#include "golden_png.h"
#include "px_test_util.h"
#include "trov_test_dir.h"

#include "qveframe.h"
#include "qvekeys.h"
#include "qvemouse.h"
#include "qvework.h"

#include "plat/env.h"
#include "plat/events.h"
#include "plat/png.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// ---- movement ----------------------------------------------------------------------------

TEST(BallsMove, EdgesAndContactTurnTheVelocities) {
    const struct {
        const char* what;
        BALL_MOTION before;
        BALL_POINT v1, v2; // velocities after the frame
    } cases[] = {
        {"far apart: both keep their way",
         {{{100, 100}, {300, 100}}, {{2, 1}, {-1, 2}}},
         {2, 1},
         {-1, 2}},
        {"head on, 60 apart: both turn back",
         {{{100, 100}, {160, 100}}, {{2, 0}, {-2, 0}}},
         {-2, 0},
         {2, 0}},
        {"exactly 64 apart: contact",
         {{{100, 100}, {164, 100}}, {{2, 0}, {0, 0}}},
         {-2, 0},
         {0, 0}},
        {"64.5 apart: no contact", {{{100, 100}, {164.5f, 100}}, {{2, 0}, {0, 0}}}, {2, 0}, {0, 0}},
        // One above the other: only the part along the line turns.
        {"glancing: the part across stays",
         {{{100, 100}, {100, 160}}, {{1, 1}, {0, -1}}},
         {1, -1},
         {0, 1}},
        {"on the same spot: no line to bounce off",
         {{{100, 100}, {100, 100}}, {{1, 2}, {-2, 1}}},
         {1, 2},
         {-2, 1}},
        {"left and top edges", {{{0, -1}, {300, 200}}, {{-1, -2}, {0, 0}}}, {1, 2}, {0, 0}},
        {"right and bottom edges (screen 640 x 480)",
         {{{10, 10}, {576, 416}}, {{0, 0}, {1, 1}}},
         {0, 0},
         {-1, -1}},
        {"at an edge but moving away",
         {{{0, 0}, {576, 416}}, {{1, 1}, {-1, -1}}},
         {1, 1},
         {-1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BALL_MOTION m = c.before;
        Balls_Move(&m, 640, 480);
        EXPECT_NEAR(m.v[0].x, c.v1.x, 1e-5);
        EXPECT_NEAR(m.v[0].y, c.v1.y, 1e-5);
        EXPECT_NEAR(m.v[1].x, c.v2.x, 1e-5);
        EXPECT_NEAR(m.v[1].y, c.v2.y, 1e-5);
        // The positions move by the new velocities.
        EXPECT_NEAR(m.at[0].x, c.before.at[0].x + c.v1.x, 1e-4);
        EXPECT_NEAR(m.at[0].y, c.before.at[0].y + c.v1.y, 1e-4);
        EXPECT_NEAR(m.at[1].x, c.before.at[1].x + c.v2.x, 1e-4);
        EXPECT_NEAR(m.at[1].y, c.before.at[1].y + c.v2.y, 1e-4);
    }
}

// ---- pictures and colours ----------------------------------------------------------------

// A layer: its colour number and 256 words, each "ffff" unless given.
std::string layer(int colour, int words = 256, const std::string& word = "ffff") {
    std::string s = std::to_string(colour) + "\n";
    for (int i = 0; i < words; ++i)
        s += word + (i % 4 == 3 ? "\n" : " ");
    return s;
}

// Only the top row of the mask (0..63): four words, then 252 zeros.
std::string top_row_layer(int colour) {
    std::string s = std::to_string(colour) + "\nffff ffff ffff ffff\n";
    for (int i = 4; i < 256; ++i)
        s += "0 ";
    return s + "\n";
}

class Balls : public PxTest {
  protected:
    TempDir t{"trov-balls"};
    std::string data = t.path(), old_data;
    bool had_data = false, running = false;
    void SetUp() override {
        PxTest::SetUp();
        ASSERT_TRUE(t.ok());
        had_data = plat_env_get("DATA", old_data);
        plat_env_set("DATA", data.c_str());
        // The server state is kept in a level's state file.
        ASSERT_EQ(Init_Server_Application(), 0);
    }
    void TearDown() override {
        if (running) Exit_Balls();
        Exit_Server_Application();
        plat_env_set("DATA", had_data ? old_data.c_str() : nullptr);
        PxTest::TearDown();
    }
    int init(BALL_POINT b1, BALL_POINT b2) {
        int r = Init_Balls(&b1, &b2);
        running = r == 0;
        return r;
    }
    void finish() {
        Exit_Balls();
        running = false;
    }
    void file(const char* name, const std::string& text) {
        std::ofstream(data + "/" + name) << text;
    }
    static std::vector<uint32_t> screen() {
        std::vector<uint32_t> v;
        for (int y = 0; y < PXScreen.height; ++y)
            for (int x = 0; x < PXScreen.width; ++x)
                v.push_back(at(x, y));
        return v;
    }
    static std::vector<uint32_t> palette() {
        std::vector<uint32_t> v;
        for (int i = 0; i < 256; ++i)
            v.push_back(Get_PX_Pixel_Value(i));
        return v;
    }
    static uint32_t colour(int n) { return Get_PX_Pixel_Value(n); }
    // A screen that is not black, to see it come back.
    static void pattern() {
        for (int y = 0; y < PXScreen.height; ++y)
            for (int x = 0; x < PXScreen.width; ++x)
                set(x, y, uint32_t(x * 7 + y * 131) & 0xFFFFFF);
    }
};

TEST_F(Balls, RowsAreKeptAndDrawnInsideTheScreenAndEverythingComesBack) {
    pattern();
    const std::vector<uint32_t> screen_was = screen(), palette_was = palette();
    file("#BALL.COL", "20 255 0 0\n21 0 255 0\n");
    file("#BALL1.MSK", layer(20));
    file("#BALL2.MSK", layer(21));
    BALL_POINT b1{100.7f, 50.2f}, b2{300, 200};
    ASSERT_EQ(init(b1, b2), 0);
    EXPECT_EQ(at(0, 0), 0u);            // black around the balls
    EXPECT_EQ(at(100, 50), colour(20)); // the picture fills its square
    EXPECT_EQ(at(363, 263), colour(21));
    EXPECT_EQ(colour(20), 0xFF0000u);
    EXPECT_EQ(colour(21), 0x00FF00u);
    // Drawn elsewhere only the round outline comes: the top row is 11 pixels
    // wide around the centre column x + 31, the middle row 63.
    BALL_POINT m1{10, 300}, m2{500, 20};
    ASSERT_EQ(Draw_Balls(&m1, &m2), 0);
    EXPECT_EQ(at(10 + 31, 300 + 31), colour(20));
    EXPECT_EQ(at(10, 300), 0u);
    EXPECT_EQ(at(10 + 26, 300), colour(20));
    EXPECT_EQ(at(10 + 25, 300), 0u);
    EXPECT_EQ(at(10 + 36, 300), colour(20));
    EXPECT_EQ(at(10 + 37, 300), 0u);
    EXPECT_EQ(at(10, 300 + 31), colour(20));
    EXPECT_EQ(at(10 + 62, 300 + 31), colour(20));
    EXPECT_EQ(at(10 + 63, 300 + 31), 0u);
    EXPECT_EQ(at(10 + 31, 300 + 62), colour(20));
    EXPECT_EQ(at(10 + 31, 300 + 63), 0u);
    EXPECT_EQ(at(500 + 31, 20 + 31), colour(21));
    // Places beyond the screen are held inside it.
    BALL_POINT out1{-40, 9999}, out2{9999, -3};
    ASSERT_EQ(Draw_Balls(&out1, &out2), 0);
    EXPECT_EQ(at(31, PXScreen.height - 64), colour(20));
    EXPECT_EQ(at(PXScreen.width - 64 + 31, 0), colour(21));
    finish();
    EXPECT_TRUE(screen() == screen_was);
    EXPECT_TRUE(palette() == palette_was);
}

TEST_F(Balls, ColourLinesAreReadUpToTheFirstWithoutItsFourNumbers) {
    const struct {
        const char* text;
        bool set21, set22;
    } cases[] = {
        {"20 255 0 0\n21 0 255 0\n22 0 0 255\n", true, true},
        {"20 255 0 0\n21 0 255\n22 0 0 255\n", false, false},
        {"20 255 0 0\n\n21 0 255 0\n", false, false},
        {"20 255 0 0\n21 0 255 0\nFarben\n22 0 0 255\n", true, false},
        {"20 255 0 0\n21 0 255 0\n22 0 0 99999999999\n", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<uint32_t> was = palette();
        file("#BALL.COL", c.text);
        BALL_POINT b1{0, 0}, b2{100, 0};
        ASSERT_EQ(init(b1, b2), 0);
        EXPECT_EQ(colour(20), 0xFF0000u);
        EXPECT_EQ(colour(21) == 0x00FF00u, c.set21);
        EXPECT_EQ(colour(22) == 0x0000FFu, c.set22);
        finish();
        EXPECT_TRUE(palette() == was);
    }
}

TEST_F(Balls, ALayerShortOfItsWordsIsNotDrawnAndEndsThePicture) {
    file("#BALL.COL", "20 255 0 0\n21 0 255 0\n");
    // Colours 20 and 21 as the file sets them.
    const uint32_t none = 0, red = 0xFF0000, green = 0x00FF00;
    const struct {
        const char* what;
        std::string picture;
        uint32_t centre, top; // at the centre and at the top row's middle
    } cases[] = {
        {"one whole layer", layer(20), red, red},
        {"a second layer over the top row", layer(20) + top_row_layer(21), red, green},
        {"a short second layer", layer(20) + layer(21, 255), red, red},
        {"a short layer alone", layer(20, 255), none, none},
        {"a word that is not hexadecimal", layer(20, 10) + "zz " + layer(21), none, none},
        {"a word above 16 bits", layer(20, 10) + "10000 " + layer(21), none, none},
        {"a layer without its colour", "ffff " + layer(20), none, none},
        {"words low byte first", layer(20, 256, "00ff"), none, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        file("#BALL1.MSK", c.picture);
        BALL_POINT b1{200, 100}, b2{400, 300};
        ASSERT_EQ(init(b1, b2), 0);
        EXPECT_EQ(at(200 + 31, 100 + 31), c.centre);
        EXPECT_EQ(at(200 + 31, 100), c.top);
        finish();
    }
    // "00ff": the low byte (the first eight pixels of the pair) set.
    file("#BALL1.MSK", layer(20, 256, "00ff"));
    BALL_POINT b1{200, 100}, b2{400, 300};
    ASSERT_EQ(init(b1, b2), 0);
    EXPECT_EQ(at(200 + 7, 100 + 5), colour(20));
    EXPECT_EQ(at(200 + 8, 100 + 5), 0u);
    EXPECT_EQ(at(200 + 16, 100 + 5), colour(20));
}

TEST_F(Balls, WithoutPicturesTheBallsAreBlack) {
    pattern();
    BALL_POINT b1{80, 80}, b2{200, 100};
    ASSERT_EQ(init(b1, b2), 0);
    BALL_POINT m1{300, 300}, m2{10, 10};
    ASSERT_EQ(Draw_Balls(&m1, &m2), 0);
    for (int y = 0; y < PXScreen.height; ++y)
        for (int x = 0; x < PXScreen.width; ++x)
            ASSERT_EQ(at(x, y), 0u) << x << "," << y;
}

TEST_F(Balls, AKeyEndsTheAnimationAndIsTakenFromTheBuffer) {
    pattern();
    const std::vector<uint32_t> screen_was = screen(), palette_was = palette();
    file("#BALL.COL", "20 255 0 0\n");
    file("#BALL1.MSK", layer(20));
    PLAT_EVENT down, ch, up;
    down.type = PLAT_EV_KEY_DOWN, down.key = PLAT_VK_A;
    ch.type = PLAT_EV_CHAR, ch.ch = 'a';
    up.type = PLAT_EV_KEY_UP, up.key = PLAT_VK_A;
    for (const PLAT_EVENT* e : {&down, &ch, &up})
        plat_events_post(QVEFrameHandle(), e);
    msHdCu();
    const int shown = msShCu();
    EXPECT_EQ(Play_Balls(), shown);
    EXPECT_EQ(hitkey(), -1);
    EXPECT_TRUE(screen() == screen_was);
    EXPECT_TRUE(palette() == palette_was);
    // Without DATA nothing runs.
    plat_env_set("DATA", nullptr);
    EXPECT_EQ(Play_Balls(), 0);
}

// The installation's pictures (ballgen), both balls side by side.
TEST_F(Balls, TheInstallationsBallsLookAsReviewed) {
    plat_env_set("DATA", TROV_DATA_DIR);
    BALL_POINT b1{0, 0}, b2{64, 0};
    ASSERT_EQ(init(b1, b2), 0);
    const std::string shot = data + "/balls.png";
    ASSERT_EQ(plat_png_write(shot.c_str(), PXScreen.bits, 128, 64, PXScreen.stride), 0);
    EXPECT_TRUE(png_equals_new_golden(shot, std::string(TROV_TEST_SOURCE_DIR) +
                                                "/fixtures/balls/balls.png"));
    // Moved by two pixels (the most a frame moves), a ball leaves no trail.
    BALL_POINT m1{2, 2}, m2{62, 2};
    ASSERT_EQ(Draw_Balls(&m1, &m2), 0);
    for (int x = 0; x < 128; ++x)
        EXPECT_EQ(at(x, 0), 0u) << x;
}

// ---- balls_demo --------------------------------------------------------------------------

class BallsDemo : public DemoRunTest {
  protected:
    // Runs the demo: the pointer set, a key starts the balls, then `event`
    // and 700 ms later a screenshot; two keys end what still runs.
    std::string run_demo(const std::string& data_dir, const std::string& event,
                         const std::string& shot) {
        std::vector<std::string> e = env;
        e.push_back("DATA=" + data_dir);
        e.push_back("TROVINPUT=" + dir + "/in.txt");
        std::ofstream(dir + "/in.txt")
            << "+1500 move 100 100\n+200 key space\n+600 " << event << "\n+700 screenshot " << shot
            << "\n+1500 key Return\n+300 key Return\n";
        int code = -1;
        std::string out = run_argv({std::string(TROV_BIN_DIR) + "/balls_demo"}, e, &code);
        EXPECT_EQ(code, 0) << out;
        return out;
    }
    // Pixels of the screenshot that are neither black nor the demo's
    // background; and how many are black.
    static void count(const std::string& png, int* other, int* black) {
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        ASSERT_EQ(plat_png_read(png.c_str(), px, &w, &h), 0);
        *other = *black = 0;
        for (uint32_t p : px)
            if ((p & 0xFFFFFF) == 0)
                ++*black;
            else
                ++*other;
    }
};

struct BallsEvent {
    const char* name;
    const char* event;
    bool ends;
};
// Each run is a test of its own, so that the test runner spreads the
// runs' scripted seconds over its slots.
const BallsEvent k_balls_events[] = {
    {"Key", "key a", true},
    {"Move", "move 120 100", true},
    {"LeftButton", "click left 100 100", true},
    {"RightButton", "click right 100 100", true},
    {"MiddleButton", "click middle 100 100", false},
    {"Wheel", "wheel 120 100 100", false},
};

// Test names carry the parameter: its name, not its bytes.
void PrintTo(const BallsEvent& e, std::ostream* os) { *os << e.name; }

class BallsEventsDemo : public BallsDemo, public ::testing::WithParamInterface<BallsEvent> {};

TEST_P(BallsEventsDemo, KeysMovesAndTheLeftAndRightButtonsEndIt) {
    const BallsEvent& c = GetParam();
    const std::string shot = dir + "/shot.png";
    fs::remove(shot);
    std::string out = run_demo(TROV_DATA_DIR, c.event, shot);
    EXPECT_NE(out.find("Play_Balls = "), std::string::npos) << out;
    EXPECT_NE(out.find("hitkey = -1\n"), std::string::npos) << out;
    int other = 0, black = 0;
    count(shot, &other, &black);
    if (c.ends) {
        // The demo's screen is back.
        EXPECT_LT(black, 100) << out;
    } else {
        // Still running: black but for the balls (two discs of 3117
        // pixels at most).
        EXPECT_GT(other, 500) << out;
        EXPECT_LE(other, 2 * 3117) << out;
    }
}

INSTANTIATE_TEST_SUITE_P(Demo, BallsEventsDemo, ::testing::ValuesIn(k_balls_events),
                         [](const ::testing::TestParamInfo<BallsEvent>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(BallsDemo, WithoutPicturesItRunsOverBlack) {
    const std::string empty = dir + "/data";
    fs::create_directory(empty);
    const std::string shot = dir + "/shot.png";
    std::string out = run_demo(empty, "wheel 120 100 100", shot);
    EXPECT_NE(out.find("hitkey = -1\n"), std::string::npos) << out;
    int other = 0, black = 0;
    count(shot, &other, &black);
    EXPECT_EQ(other, 0);
}

} // namespace
