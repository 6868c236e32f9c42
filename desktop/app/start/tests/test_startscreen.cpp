// The start screen on the headless display: the look after ten steps with
// and without the animation, the cloud's blend, pictures of another size,
// depth or length left out, the steps after the 40th, the frame's size and
// a maximised frame given back.
#include "sheet_test_util.h"
#include "trov_test_dir.h"

#include "startscreen.h"

#include "qveenv.h"
#include "qvegraf.h"
#include "qvemenu.h"
#include "qvereg.h"

#include "plat/display.h"
#include "plat/events.h"

#include <algorithm>
#include <cmath>
#include <functional>

// The window procedure's note of a maximised frame (window library).
extern bool Frame_Maximized;

namespace startscreen_test {

using Colour = std::function<void(int x, int y, unsigned char rgb[3])>;

// A bottom-up BMP of w x h pixels with `bits` per pixel (24 or 8; the 8-bit
// one with a grey palette), cut to `keep` bytes when keep > 0.
void write_bmp(const std::string& path, int w, int h, int bits, const Colour& colour, size_t keep = 0) {
    const unsigned row = unsigned(w * bits / 8 + 3) & ~3u;
    const unsigned palette = bits == 8 ? 1024 : 0;
    std::string o;
    auto u16 = [&](unsigned v) { o += char(v & 0xFF), o += char(v >> 8 & 0xFF); };
    auto u32 = [&](unsigned v) { u16(v & 0xFFFF), u16(v >> 16); };
    o += "BM";
    u32(54 + palette + row * unsigned(h));
    u32(0);
    u32(54 + palette);
    u32(40), u32(unsigned(w)), u32(unsigned(h)), u16(1), u16(unsigned(bits)), u32(0);
    u32(row * unsigned(h)), u32(2835), u32(2835), u32(bits == 8 ? 256 : 0), u32(0);
    for (unsigned i = 0; i < palette / 4; ++i) o += char(i), o += char(i), o += char(i), o += char(0);
    for (int y = h - 1; y >= 0; --y) {
        std::string r;
        for (int x = 0; x < w; ++x) {
            unsigned char c[3];
            colour(x, y, c);
            if (bits == 8) r += char(c[1]);
            else r += char(c[2]), r += char(c[1]), r += char(c[0]);
        }
        r.resize(row, '\0');
        o += r;
    }
    if (keep) o.resize(keep);
    trov_write_file(path, o);
}

// The three start pictures: distinct gradients; the cloud: a disc on the
// key colour (0, 128, 0).
void picture1(int x, int y, unsigned char c[3]) { c[0] = uint8_t(x * 255 / 849), c[1] = 40, c[2] = uint8_t(y * 255 / 637); }
void picture2(int x, int y, unsigned char c[3]) { c[0] = 200, c[1] = uint8_t((x + y) & 0xFF), c[2] = 60; }
void picture3(int x, int y, unsigned char c[3]) { c[0] = uint8_t(y * 200 / 637), c[1] = 220, c[2] = uint8_t(x * 255 / 849); }
void cloud(int x, int y, unsigned char c[3]) {
    const int dx = x - 75, dy = y - 31;
    if (dx * dx + 4 * dy * dy < 70 * 70) c[0] = 250, c[1] = uint8_t(200 + y), c[2] = uint8_t(100 + x);
    else c[0] = 0, c[1] = 128, c[2] = 0;
}

class StartScreen : public SheetTest {
  protected:
    void SetUp() override {
        SheetTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(data_.ok());
        saved_state_ = Start_Screen;
        saved_x_ = NPIXEL_X, saved_y_ = NPIXEL_Y;
        NPIXEL_X = PXScreen.width, NPIXEL_Y = PXScreen.height;
        QVEGetWindowPos(&frame_x_, &frame_y_, &frame_w_, &frame_h_);
        QVESetEnv("DATA", data_.path().c_str(), 1);
        // The installation's screen fonts beside the test's pictures.
        std::filesystem::create_symlink(std::string(TROV_DATA_OUT) + "/DATA/SCREEN", data_ / "SCREEN");
        pxSetFontDirectory(nullptr);
        pauses_.clear();
        Start_Screen_Pause = [](int ms) { pauses_.push_back(ms); };
        write_pictures();
    }
    void TearDown() override {
        if (Start_Screen.open) Close_Start_Screen();
        Start_Screen_Pause = QVESleep;
        Start_Screen = saved_state_;
        QVESetWindowPos(frame_x_, frame_y_, frame_w_, frame_h_);
        NPIXEL_X = saved_x_, NPIXEL_Y = saved_y_;
        QVECloseAllDIBs();
        QVESetEnv("DATA", nullptr, 1);
        QVESetEnv("TROVMONITORS", nullptr, 1);
        pxSetFontDirectory(nullptr);
        SheetTest::TearDown();
    }
    void write_pictures() {
        write_bmp(data_ / "Startup1.bmp", 850, 638, 24, picture1);
        write_bmp(data_ / "Startup2.bmp", 850, 638, 24, picture2);
        write_bmp(data_ / "Startup3.bmp", 850, 638, 24, picture3);
        write_bmp(data_ / "littlecloud.bmp", 151, 63, 24, cloud);
    }
    // The start screen with the texts main and Check_Environment set.
    void open_with_texts(int progress) {
        Open_Start_Screen();
        Set_Start_Software_Text("C:\\TROV\\WIN");
        Set_Start_OS_Text("Linux (Testsystem)");
        Set_Start_Progress(progress);
        Set_Start_Status_Text("lade Basiswerkzeuge");
    }
    static uint32_t value(const unsigned char c[3]) { return px(c[0], c[1], c[2]); }
    bool golden(const std::string& name) {
        const std::string got = data_ / name;
        return write_region_png(got, 0, 0, START_SCREEN_WIDTH - 1, START_SCREEN_HEIGHT - 1) &&
               sheet_golden(got, "startscreen/" + name);
    }

    TempDir data_{"startdata"};
    START_SCREEN_STATE saved_state_{};
    int saved_x_ = 0, saved_y_ = 0;
    int frame_x_ = 0, frame_y_ = 0, frame_w_ = 0, frame_h_ = 0;
    static inline std::vector<int> pauses_;
};

// After ten steps at progress 8: the tenth blend of pictures 1 and 2, seven
// boxes, the status and both information lines; with the animation off
// ("0") picture 1 stays and the status is not shown. The frame is the
// picture's size meanwhile and gets its own size back at the end.
TEST_F(StartScreen, TenStepsWithAndWithoutAnimation) {
    struct Case {
        const char* flag; // QVEStartAnimationFlag, null: none
        const char* golden;
        int cloud_frames;
    } cases[] = {{nullptr, "ten_steps.png", START_CLOUD_FRAMES}, {"0", "ten_steps_still.png", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        if (c.flag) QVESetUserString("QVEStartAnimationFlag", c.flag);
        open_with_texts(8);
        EXPECT_EQ(Start_Screen.animation_flag, c.flag ? 0 : 1);
        int fx, fy, fw, fh;
        QVEGetWindowPos(&fx, &fy, &fw, &fh);
        EXPECT_EQ(fw, START_SCREEN_WIDTH);
        EXPECT_EQ(fh, START_SCREEN_HEIGHT);
        EXPECT_EQ(NPIXEL_X, START_SCREEN_WIDTH);
        EXPECT_EQ(NPIXEL_Y, START_SCREEN_HEIGHT);
        for (int i = 0; i < 10; ++i) Step_Start_Screen();
        EXPECT_TRUE(golden(c.golden));
        // Picture 1 where nothing is drawn over it (far from boxes and texts).
        unsigned char p1[3], p2[3];
        picture1(100, 600, p1);
        picture2(100, 600, p2);
        const float w = 0.05f * 10;
        const unsigned char blend[3] = {uint8_t(int(w * p2[0] + (1 - w) * p1[0])),
                                        uint8_t(int(w * p2[1] + (1 - w) * p1[1])),
                                        uint8_t(int(w * p2[2] + (1 - w) * p1[2]))};
        EXPECT_EQ(at(100, 600), value(c.flag ? p1 : blend));
        pauses_.clear();
        Close_Start_Screen();
        // The remaining 30 steps, then the cloud's frames.
        std::vector<int> expected(30, 30);
        expected.insert(expected.end(), size_t(c.cloud_frames), 15);
        EXPECT_EQ(pauses_, expected);
        QVEGetWindowPos(&fx, &fy, &fw, &fh);
        EXPECT_EQ(fw, frame_w_);
        EXPECT_EQ(fh, frame_h_);
        EXPECT_EQ(NPIXEL_X, PXScreen.width);
        EXPECT_EQ(NPIXEL_Y, PXScreen.height);
        EXPECT_EQ(Start_Screen.pictures[0], nullptr);
        EXPECT_EQ(Start_Screen.cloud, nullptr);
        QVESetUserString("QVEStartAnimationFlag", "");
    }
}

// A cloud pixel is (1 - w) x picture 3 + w x cloud, truncated, with
// w = sin(f pi / 60); the key colour leaves picture 3 as it is.
TEST_F(StartScreen, CloudPixelsFollowTheBlend) {
    Open_Start_Screen();
    ASSERT_TRUE(Start_Screen.cloud && Start_Screen.pictures[2]);
    for (int f : {0, 10, 30, 47}) {
        SCOPED_TRACE(f);
        pxDrawPartialTransparentDIB("Startup3.bmp", 0, 0, 850, 638, 0, 0, 849, 637, 0, int(0x80000000u), 192, 192,
                                    192);
        Draw_Start_Cloud_Frame(f);
        const double w = std::sin(f * M_PI / 60.0);
        for (auto [c, r] : {std::pair{75, 31}, {40, 25}, {120, 40}}) {
            const int x = 315 + 6 * f + c, y = 10 + r;
            unsigned char back[3], front[3];
            picture3(x, y, back);
            cloud(c, r, front);
            const unsigned char want[3] = {uint8_t(int((1 - w) * back[0] + w * front[0])),
                                           uint8_t(int((1 - w) * back[1] + w * front[1])),
                                           uint8_t(int((1 - w) * back[2] + w * front[2]))};
            EXPECT_EQ(at(x, y), value(want)) << c << "," << r;
        }
        unsigned char back[3];
        picture3(315 + 6 * f, 10, back); // the cloud's corner is key colour
        EXPECT_EQ(at(315 + 6 * f, 10), value(back));
    }
}

// Pictures that are not exactly what the start screen reads are not used,
// and the later ones are not read: nothing is blended or drawn from them.
TEST_F(StartScreen, PicturesOfAnotherSizeDepthOrLengthAreLeftOut) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> write;
        bool loaded[4]; // pictures 1..3, cloud
    } cases[] = {
        {"Startup2 800 x 600", [](const std::string& d) { write_bmp(d + "/Startup2.bmp", 800, 600, 24, picture2); },
         {true, false, false, false}},
        {"Startup1 of 8 bits", [](const std::string& d) { write_bmp(d + "/Startup1.bmp", 850, 638, 8, picture1); },
         {false, false, false, false}},
        {"Startup3 cut short",
         [](const std::string& d) { write_bmp(d + "/Startup3.bmp", 850, 638, 24, picture3, 54 + 850 * 3 * 100); },
         {true, true, false, false}},
        {"cloud 150 x 63", [](const std::string& d) { write_bmp(d + "/littlecloud.bmp", 150, 63, 24, cloud); },
         {true, true, true, false}},
        {"cloud missing", [](const std::string& d) { std::filesystem::remove(d + "/littlecloud.bmp"); },
         {true, true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_pictures();
        c.write(data_.path());
        Open_Start_Screen();
        EXPECT_EQ(Load_Start_Pictures(), 0);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Start_Screen.pictures[i] != nullptr, c.loaded[i]) << i;
        EXPECT_EQ(Start_Screen.cloud != nullptr, c.loaded[3]);
        const std::vector<uint32_t> before = grab(0, 450, 849, 637);
        pauses_.clear();
        for (int i = 0; i < 40; ++i) Step_Start_Screen();
        // Below the boxes and texts: a blend changes it, else it stays.
        const bool fades = c.loaded[0] && c.loaded[1];
        EXPECT_EQ(grab(0, 450, 849, 637) != before, fades);
        pauses_.clear();
        Close_Start_Screen();
        EXPECT_EQ(std::count(pauses_.begin(), pauses_.end(), 15), c.loaded[2] && c.loaded[3] ? 61 : 0);
    }
}

// The 41st step and the later ones draw nothing and do not wait; the
// counter still rises.
TEST_F(StartScreen, StepsAfterTheFortiethChangeNothing) {
    open_with_texts(3);
    for (int i = 0; i < 40; ++i) Step_Start_Screen();
    const std::vector<uint32_t> screen = grab(0, 0, 849, 637);
    pauses_.clear();
    Set_Start_Progress(17);
    Set_Start_Status_Text("QVE komlett geladen");
    Step_Start_Screen();
    Step_Start_Screen();
    EXPECT_EQ(grab(0, 0, 849, 637), screen);
    EXPECT_TRUE(pauses_.empty());
    EXPECT_EQ(Start_Screen.step, 43);
    // Closing adds no further steps, only the cloud.
    Close_Start_Screen();
    EXPECT_EQ(pauses_, std::vector<int>(START_CLOUD_FRAMES, 15));
}

// A frame created maximised ends maximised; its normal placement is the
// work area's origin (the monitor of TROVMONITORS), and the start screen
// stands centred in that work area meanwhile.
TEST_F(StartScreen, AMaximisedFrameEndsMaximisedAtTheWorkAreaOrigin) {
    QVESetEnv("TROVMONITORS", "1280x1024+0+0", 1);
    QVESetWindowPos(100, 80, 700, 500);
    // What the window procedure notes when the frame comes up maximised.
    const bool was_maximised = Frame_Maximized;
    Frame_Maximized = true;
    int x, y, w, h, show;
    QVEGetCreateWindowPos(&x, &y, &w, &h, &show);
    ASSERT_EQ(show, 3);
    int wx, wy, ww, wh;
    QVEGetWorkArea(&wx, &wy, &ww, &wh);
    Open_Start_Screen();
    EXPECT_EQ(Start_Screen.maximised, 1);
    int fx, fy, fw, fh;
    QVEGetWindowPos(&fx, &fy, &fw, &fh);
    EXPECT_EQ(fx, wx + (ww - START_SCREEN_WIDTH - (Start_Screen.saved_w - w)) / 2);
    EXPECT_EQ(fy, wy + (wh - START_SCREEN_HEIGHT - (Start_Screen.saved_h - h)) / 2);
    EXPECT_EQ(plat_window_show_state(QVEFrameHandle()), int(PLAT_SHOW_NORMAL));
    Close_Start_Screen();
    QVEGetWindowPos(&fx, &fy, &fw, &fh);
    EXPECT_EQ(fx, wx);
    EXPECT_EQ(fy, wy);
    EXPECT_EQ(fw, 700);
    EXPECT_EQ(fh, 500);
    EXPECT_EQ(plat_window_show_state(QVEFrameHandle()), int(PLAT_SHOW_MAXIMIZED));
    plat_window_show(QVEFrameHandle(), PLAT_SHOW_NORMAL);
    Frame_Maximized = was_maximised;
}

} // namespace startscreen_test
