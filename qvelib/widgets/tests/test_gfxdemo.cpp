// gfxdemo end to end: its picture and the rubber bands while they are
// dragged against reviewed golden pictures; after each rubber band, each
// restore and the screen copy the screen equals the one before. Headless
// with an event script, and once on the X11 backend under a private Xvfb
// with xdotool dragging the rubber rectangle.
#include "../../../platform/tests/xvfb_server.h"
#include "demo_run_util.h"
#include "golden_png.h"

#include "plat/clock.h"
#include "plat/display.h"
#include "plat/png.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

const std::string k_demo = std::string(TROV_BIN_DIR) + "/gfxdemo";
const std::string k_golden = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/gfx/";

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

} // namespace

TEST_F(GfxDemo, PictureRubberBandsSavesAndCopies) {
    std::string script;
    auto line = [&](const std::string& l) { script += l + "\n"; };
    auto snap = [&](const std::string& name) { line("+250 screenshot " + shot(name)); };
    snap("start");
    line("+100 press left 100 400");
    line("+100 move 200 450");
    snap("drag_rect");
    line("+100 move 250 480");
    line("+100 release left 250 480");
    snap("after_rect");
    line("+100 key k");
    // The circle mode must be on before the press: a loaded machine may
    // take its time over the key.
    line("+800 press left 400 420");
    line("+100 move 460 420");
    snap("drag_circle");
    line("+100 release left 470 420");
    snap("after_circle");
    for (int n = 1; n <= 3; ++n) {
        line("+100 key s");
        snap("saved" + std::to_string(n));
    }
    for (const char* name : {"restored2", "restored1", "restored0"}) {
        line("+100 key u");
        snap(name);
    }
    line("+100 key c");
    snap("copied");
    line("+100 key v");
    snap("pasted");
    line("+100 key q");

    int code = -1;
    const std::string out = run(k_demo, script, &code, 60000);
    ASSERT_EQ(code, 0) << out;
    EXPECT_NE(out.find("Bereit 800 600 256\n"), std::string::npos) << out;
    // The out parameters keep the last position moved to, not the release.
    EXPECT_NE(out.find("Rechteck 100 400 250 480\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Kreis 400 420 60\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Gesichert 3\nWiederhergestellt 2\nWiederhergestellt 1\n"
                       "Wiederhergestellt 0\nKopiert\nEingesetzt\n"),
              std::string::npos)
        << out;

    EXPECT_TRUE(png_equals_golden(shot("start"), k_golden + "gfxdemo.png"));
    EXPECT_TRUE(png_equals_golden(shot("drag_rect"), k_golden + "drag_rect.png"));
    EXPECT_TRUE(png_equals_golden(shot("drag_circle"), k_golden + "drag_circle.png"));
    EXPECT_TRUE(png_equals_golden(shot("saved3"), k_golden + "saved3.png"));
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
    XvfbServer x;
    void SetUp() override {
        GfxDemo::SetUp();
        const std::string why_not = x.start_for_programs("1024x768x24");
        if (!why_not.empty()) GTEST_SKIP() << why_not;
        use_display(x.display);
    }
    int tool(std::vector<std::string> argv, std::string* out = nullptr) {
        int code = -1;
        std::string said = run_argv(argv, env, &code);
        if (out) *out = said;
        return code;
    }
    std::string wait_for(const std::string& file, const std::string& text, int ms = 15000) {
        return XvfbServer::wait_for_text(file, text, ms);
    }
    bool grab(const char* name) {
        return tool({"import", "-display", x.display, "-window", "root", shot(name)}) == 0;
    }
};

TEST_F(GfxDemoX11, XdotoolDragsARubberRectangle) {
    const std::string out_file = dir + "/gfx.txt";
    PLAT_SPAWN_OPTS o;
    o.env = &env;
    o.output_file = out_file.c_str();
    o.stop_pipe = false;
    PLAT_PROC demo;
    ASSERT_EQ(plat_spawn({k_demo}, &o, &demo), 0);
    ASSERT_NE(wait_for(out_file, "Bereit").find("Bereit"), std::string::npos) << slurp(out_file);
    std::string id;
    ASSERT_EQ(tool({"xdotool", "search", "--sync", "--name", "QVE - Grafik-Demo"}, &id), 0);
    id = id.substr(0, id.find('\n'));
    plat_sleep_ms(500); // the first picture reaches the window with the frame timer
    ASSERT_TRUE(grab("x_before"));

    ASSERT_EQ(tool({"xdotool", "mousemove", "--window", id, "100", "400", "mousedown", "1"}), 0);
    plat_sleep_ms(200);
    ASSERT_EQ(tool({"xdotool", "mousemove", "--window", id, "220", "470"}), 0);
    plat_sleep_ms(800);
    ASSERT_TRUE(grab("x_drag"));
    ASSERT_EQ(tool({"xdotool", "mouseup", "1"}), 0);
    EXPECT_NE(wait_for(out_file, "Rechteck").find("Rechteck 100 400 220 470"), std::string::npos)
        << slurp(out_file);
    plat_sleep_ms(800);
    ASSERT_TRUE(grab("x_after"));
    // Keys go where the pointer is (no window manager gives focus).
    std::string said;
    EXPECT_EQ(tool({"xdotool", "mousemove", "--window", id, "400", "300", "key", "q"}, &said), 0)
        << said;
    int code = -1;
    if (plat_proc_wait_ms(&demo, 10000, &code) != 1) plat_proc_terminate(&demo);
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
