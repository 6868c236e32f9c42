// gfxdemo end to end: its picture and the rubber bands while they are
// dragged against reviewed golden pictures; after each rubber band, each
// restore and the screen copy the screen equals the one before. Headless
// with an event script, and once on the X11 backend under a private Xvfb
// with xdotool dragging the rubber rectangle.
#include "../../../platform/tests/xvfb_server.h"
#include "demo_run_util.h"
#include "golden_png.h"
#include "x11_demo_util.h"

#include "plat/clock.h"
#include "plat/display.h"
#include "plat/png.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

const std::string k_gfx_demo = std::string(TROV_BIN_DIR) + "/gfxdemo";
const std::string k_gfx_golden = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/gfx/";

class GfxDemo : public DemoRunTest {
protected:
    void SetUp() override {
        DemoRunTest::SetUp();
        env.push_back(std::string("DATA=") + TROV_DATA_DIR);
    }
    std::string shot(const std::string& name) { return dir + "/" + name + ".png"; }
    std::vector<uint32_t> pixels(const std::string& file) {
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        EXPECT_EQ(plat_png_read(file.c_str(), px, &w, &h), 0) << file;
        for (uint32_t& v : px) v &= 0xFFFFFF;
        return px;
    }
    bool same(const char* a, const char* b) { return pixels(shot(a)) == pixels(shot(b)); }
};

TEST_F(GfxDemo, PictureRubberBandsSavesAndCopies) {
    std::string script;
    auto line = [&](const std::string& l) { script += l + "\n"; };
    auto snap = [&](const std::string& name) { line("~250 screenshot " + shot(name)); };
    snap("start");
    line("~100 press left 100 400");
    line("~100 move 200 450");
    snap("drag_rect");
    line("~100 move 250 480");
    line("~100 release left 250 480");
    snap("after_rect");
    line("~100 key k");
    // Each line is due after the program has taken the one before and waits
    // again: on a loaded machine a move and the release that come together
    // would end the rubber band before it saw the move.
    line("~100 press left 400 420");
    line("~100 move 460 420");
    snap("drag_circle");
    line("~100 release left 470 420");
    snap("after_circle");
    for (int n = 1; n <= 3; ++n) {
        line("~100 key s");
        snap("saved" + std::to_string(n));
    }
    for (const char* name : {"restored2", "restored1", "restored0"}) {
        line("~100 key u");
        snap(name);
    }
    line("~100 key c");
    snap("copied");
    line("~100 key v");
    snap("pasted");
    line("~100 key q");

    int code = -1;
    const std::string out = run(k_gfx_demo, script, &code, 60000);
    ASSERT_EQ(code, 0) << out;
    EXPECT_NE(out.find("Bereit 800 600 256\n"), std::string::npos) << out;
    // The out parameters keep the last position moved to, not the release.
    EXPECT_NE(out.find("Rechteck 100 400 250 480\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Kreis 400 420 60\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Gesichert 3\nWiederhergestellt 2\nWiederhergestellt 1\n"
                       "Wiederhergestellt 0\nKopiert\nEingesetzt\n"),
              std::string::npos)
        << out;

    EXPECT_TRUE(png_equals_golden(shot("start"), k_gfx_golden + "gfxdemo.png"));
    EXPECT_TRUE(png_equals_golden(shot("drag_rect"), k_gfx_golden + "drag_rect.png"));
    EXPECT_TRUE(png_equals_golden(shot("drag_circle"), k_gfx_golden + "drag_circle.png"));
    EXPECT_TRUE(png_equals_golden(shot("saved3"), k_gfx_golden + "saved3.png"));
    // Rubber bands leave the screen as it was; every restore gives back the
    // screen before its save; the copy brings the cleared screen back.
    EXPECT_TRUE(same("after_rect", "start"));
    EXPECT_TRUE(same("after_circle", "start"));
    EXPECT_TRUE(same("restored2", "saved2"));
    EXPECT_TRUE(same("restored1", "saved1"));
    EXPECT_TRUE(same("restored0", "start"));
    EXPECT_FALSE(same("copied", "start"));
    EXPECT_TRUE(same("pasted", "start"));
}

// ---- under Xvfb --------------------------------------------------------------

class GfxDemoX11 : public GfxDemo {
protected:
    X11Demo x11;
    void SetUp() override {
        GfxDemo::SetUp();
        const std::string why_not = x11.start(env, dir);
        if (!why_not.empty()) GTEST_SKIP() << why_not;
    }
    std::string wait_for(const std::string& file, const std::string& text, int ms = 15000) {
        return XvfbServer::wait_for_text(file, text, ms);
    }
    bool grab(const char* name) {
        return x11.tool({"import", "-display", x11.x.display, "-window", "root", shot(name)}) == 0;
    }
};

TEST_F(GfxDemoX11, XdotoolDragsARubberRectangle) {
    const std::string out_file = dir + "/gfx.txt";
    BackgroundRun demo;
    ASSERT_TRUE(demo.start({k_gfx_demo}, x11.xenv, out_file));
    ASSERT_NE(wait_for(out_file, "Bereit").find("Bereit"), std::string::npos) << slurp(out_file);
    const int pid = demo.proc.pid;
    const char* const title = "^QVE - Grafik-Demo$";
    X11Demo::Frame f = x11.frame(title);
    ASSERT_FALSE(f.id.empty());
    // The first picture reaches the window with the frame timer.
    ASSERT_TRUE(x11.drawn(pid));
    ASSERT_TRUE(grab("x_before"));

    ASSERT_EQ(x11.act(f, title, {"mousemove", "--window", "WIN", "100", "400", "mousedown", "1"}),
              0);
    ASSERT_TRUE(x11.settle(pid));
    ASSERT_EQ(x11.act(f, title, {"mousemove", "--window", "WIN", "220", "470"}), 0);
    ASSERT_TRUE(x11.drawn(pid));
    ASSERT_TRUE(grab("x_drag"));
    ASSERT_EQ(x11.tool({"xdotool", "mouseup", "1"}), 0);
    EXPECT_NE(wait_for(out_file, "Rechteck").find("Rechteck 100 400 220 470"), std::string::npos)
        << slurp(out_file);
    ASSERT_TRUE(x11.drawn(pid));
    ASSERT_TRUE(grab("x_after"));
    // Keys go where the pointer is (no window manager gives focus).
    std::string said;
    EXPECT_EQ(x11.act(f, title, {"mousemove", "--window", "WIN", "400", "300"}, &said), 0) << said;
    int code = -1;
    EXPECT_TRUE(x11.end_with_key(&demo.proc, "q", &code));
    EXPECT_EQ(code, 0);

    // During the drag the rectangle shows on the screen; afterwards the
    // screen is as it was.
    const std::vector<uint32_t> before = pixels(shot("x_before")), drag = pixels(shot("x_drag")),
                                after = pixels(shot("x_after"));
    ASSERT_EQ(before.size(), drag.size());
    size_t changed = 0;
    for (size_t i = 0; i < before.size(); ++i) changed += before[i] != drag[i];
    // The outline of a 121 x 71 rectangle, drawn exclusive-or.
    EXPECT_GE(changed, 2u * (121 + 71) - 8);
    EXPECT_LE(changed, 2u * (121 + 71) + 8);
    EXPECT_TRUE(after == before);
}

} // namespace
