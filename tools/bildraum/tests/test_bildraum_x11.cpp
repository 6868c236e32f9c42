// Bildraum once under a private Xvfb, worked with xdotool as a user would:
// a rotation, "System näher", the settings sheet with type "Bild" and
// picture 18 confirmed, the window kept as a picture; then a new scene
// renamed into place (taken and drawn) and one with "CloseWindow", which
// ends the program with 0 after writing its settings.
#include "bildraum_fixture.h"
#include "golden_png.h"
#include "x11_demo_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace test_bildraum_x11 {

namespace fs = std::filesystem;

class BildraumX11 : public DemoRunTest {};

TEST_F(BildraumX11, RotateNearerPictureBackgroundAndCloseFromOutside) {
    X11Demo x11;
    const std::string why_not = x11.start(env, dir);
    if (!why_not.empty()) GTEST_SKIP() << why_not;
    x11.xenv.push_back("DATA=" + std::string(TROV_DATA_OUT) + "/DATA");
    x11.xenv.push_back("EXEC=" + std::string(TROV_BIN_DIR));

    const std::string work = dir + "/work";
    fs::create_directory(work);
    std::ofstream(work + "/marke.bmp", std::ios::binary) << bildraum_fixture::marke_bmp();
    std::ofstream(work + "/ABCDfoto.inp", std::ios::binary) << bildraum_fixture::scene("InitialWinSize 600 460\n");

    const std::string out_file = dir + "/bildraum.txt";
    const char* const title = "^QVE - Bildraum$";
    X11Program run;
    ASSERT_NO_FATAL_FAILURE(x11_start_program(x11, run, {std::string(TROV_BIN_DIR) + "/Bildraum", "ABCD"}, out_file,
                                              title, nullptr, work.c_str()));
    X11Demo::Frame& f = run.f;
    ASSERT_TRUE(x11.settle_tree(run.pid));
    // The scene file was taken at the start.
    EXPECT_FALSE(fs::exists(work + "/ABCDfoto.inp"));
    f = x11.frame(title); // its size after the scene's InitialWinSize
    const int W = f.width, H = f.height, p = W - 81;
    auto step = [&](int x, int y) {
        std::string s;
        EXPECT_EQ(x11.act(f, title, {"mousemove", "--window", "WIN", std::to_string(x), std::to_string(y), "click", "1"},
                          &s),
                  0)
            << s;
        ASSERT_TRUE(x11.settle_tree(run.pid));
    };
    step(p + 67, 74);  // "System nach rechts drehen"
    step(p + 23, 146); // "System näher"
    step(p + 56, 345); // "Darstellungseigenschaften"
    const int sx = W / 2 - 183, sy = H / 2 - 176;
    step(sx + 98, sy + 81);  // the list "Typ"
    step(sx + 78, sy + 115); // "Bild"
    step(sx + 68, sy + 141); // "auswählen"
    const int cx = W / 2 - 172, cy = H / 2 - (H - 80) / 2;
    step(cx + 8 + 70, cy + 50 + 252); // picture 18 (the fifth: 1 2 3 7 18)
    step(sx + 297, sy + 322);         // "bestätigen"
    std::string s;
    EXPECT_EQ(x11.act(f, title, {"mousemove", "--window", "WIN", "200", "200"}, &s), 0) << s;
    ASSERT_TRUE(x11.settle_tree(run.pid));
    ASSERT_TRUE(x11.drawn(run.pid));
    ASSERT_TRUE(x11.grab(f, dir + "/x11.png"));
    EXPECT_TRUE(png_equals_new_golden(dir + "/x11.png", std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/x11_picture.png"));
    EXPECT_TRUE(fs::exists(work + "/ABCDfoto.bmp"));
    EXPECT_EQ(W, 600);
    EXPECT_EQ(H, 460);

    // The user makes the frame larger: the main sheet is built again at the
    // new size, the picture fitted into it and its background converted
    // anew to the new picture rectangle.
    // (Moved first to the screen's corner, where the larger frame is whole
    // on the screen wherever it was placed.)
    EXPECT_EQ(x11.act(f, title, {"windowmove", "WIN", "0", "0"}, &s), 0) << s;
    ASSERT_TRUE(x11.settle_tree(run.pid));
    EXPECT_EQ(x11.act(f, title, {"windowsize", "WIN", "700", "520"}, &s), 0) << s;
    ASSERT_TRUE(x11.settle_tree(run.pid));
    EXPECT_EQ(x11.act(f, title, {"mousemove", "--window", "WIN", "210", "200"}, &s), 0) << s;
    ASSERT_TRUE(x11.settle_tree(run.pid));
    ASSERT_TRUE(x11.drawn(run.pid));
    f = x11.frame(title);
    EXPECT_EQ(f.width, 700);
    EXPECT_EQ(f.height, 520);
    ASSERT_TRUE(x11.grab(f, dir + "/x11_resized.png"));
    EXPECT_TRUE(png_equals_new_golden(dir + "/x11_resized.png",
                                      std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/x11_resized.png"));
    {
        const std::string b = slurp(work + "/ABCDfoto.bmp");
        ASSERT_GE(b.size(), 26u);
        auto le = [&](size_t at) {
            return int32_t(uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
                           uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24);
        };
        EXPECT_EQ(le(18), 700 - 98 - 4 + 1);
        EXPECT_EQ(std::abs(le(22)), 520 - 22 - 25 + 1);
    }

    // A new scene renamed into place: taken (deleted) at an idle pass.
    std::ofstream(work + "/neu.tmp", std::ios::binary) << bildraum_fixture::scene();
    fs::rename(work + "/neu.tmp", work + "/ABCDfoto.inp");
    for (int i = 0; i < 100 && fs::exists(work + "/ABCDfoto.inp"); ++i) {
        x11.settle(run.pid, 2000);
        if (fs::exists(work + "/ABCDfoto.inp")) x11.tool({"xdotool", "mousemove", "--window", f.id, "210", "200"});
    }
    EXPECT_FALSE(fs::exists(work + "/ABCDfoto.inp"));

    std::ofstream(work + "/ende.tmp") << "Foto 2\nCloseWindow\nStartData\n";
    fs::rename(work + "/ende.tmp", work + "/ABCDfoto.inp");
    int code = -1;
    for (int i = 0; i < 60 && !run.ended; ++i) {
        if (plat_proc_wait_ms(&run, 500, &code) == 1) break;
        x11.tool({"xdotool", "mousemove", "--window", f.id, std::to_string(200 + i % 2), "200"});
    }
    ASSERT_TRUE(run.ended) << slurp(out_file);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(slurp(work + "/ABCDfoto.def").substr(0, 20), "2 1 200 220 255 18 1");
    EXPECT_FALSE(fs::exists(work + "/ABCDfoto.bmp"));
    EXPECT_FALSE(fs::exists(work + "/ABCDfoto.inp"));
}

} // namespace test_bildraum_x11
