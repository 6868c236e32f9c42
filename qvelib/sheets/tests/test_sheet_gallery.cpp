// sheet_gallery end to end: on the headless display the gallery as
// activated, with hidden and greyed members, with a comment box and after
// q; each screenshot equals a reviewed golden picture pixel for pixel (the
// last the background drawn alone), and the printed steps are those of the
// input. Under a private Xvfb the same input typed with xdotool prints the
// same steps, and the screen shows what the back buffer holds.
#include "demo_run_util.h"
#include "x11_demo_util.h"
#include "golden_png.h"

#include "plat/clock.h"
#include "plat/display.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string k_demo = std::string(TROV_BIN_DIR) + "/sheet_gallery";
const std::string k_golden = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/gallery";

// One step of the input: an event-script line, the same for xdotool (WIN
// stands for the frame's window id), the time to let it act, and the
// screenshot the headless run takes after it (none when empty).
struct Step {
    std::string script;
    std::vector<std::string> xdotool;
    int settle_ms;
    std::string screenshot;
};

// Screenshots between digits that hide and grey members, and a mouse that
// rests on the cancel picture and leaves it again.
const std::vector<Step>& steps() {
    static const std::vector<Step> s = {
        {"", {}, 900, "aktiv.png"},
        {"key 1 2 2 4 4 7 8 8 9 9 6 6 3",
         {"key", "--delay", "60", "1", "2", "2", "4", "4", "7", "8", "8", "9", "9", "6", "6", "3"},
         400,
         "grau.png"},
        {"move 140 130", {"mousemove", "--window", "WIN", "140", "130"}, 1200, "kommentar.png"},
        {"move 700 500", {"mousemove", "--window", "WIN", "700", "500"}, 900, ""},
        {"key q", {"key", "q"}, 0, ""},
    };
    return s;
}

std::string gallery_script(const std::string& dir) {
    std::string script;
    // The script's clock starts while the frame is being made, and keys
    // that come before the window is there go nowhere (as under X11): the
    // first step waits until the program has surely drawn its sheets.
    int wait = 0;
    for (const Step& st : steps()) {
        if (!st.script.empty()) script += "+" + std::to_string(wait ? wait : 1500) + " " + st.script + "\n";
        wait = st.settle_ms;
        if (!st.screenshot.empty()) {
            script += "+" + std::to_string(wait) + " screenshot " + dir + "/" + st.screenshot + "\n";
            wait = 100;
        }
    }
    return script;
}

const char* const k_printed = "Blatt Unten aktiviert\n"
                              "Blatt Galerie aktiviert\n"
                              "Verzierungen gezeichnet\n"
                              "Taste 1: Mitglied 1 Aktivität 0\n"
                              "Taste 2: Mitglied 16 Aktivität 0\n"
                              "Taste 2: Mitglied 16 Aktivität -1\n"
                              "Taste 4: Mitglied 33 Aktivität 0\n"
                              "Taste 4: Mitglied 33 Aktivität -1\n"
                              "Taste 7: Mitglied 31 Aktivität 0\n"
                              "Taste 8: Mitglied 7 Aktivität 0\n"
                              "Taste 8: Mitglied 7 Aktivität -1\n"
                              "Taste 9: Mitglied 27 Aktivität 0\n"
                              "Taste 9: Mitglied 27 Aktivität -1\n"
                              "Taste 6: Mitglied 29 Aktivität 0\n"
                              "Taste 6: Mitglied 29 Aktivität -1\n"
                              "Taste 3: Mitglied 21 Aktivität 0\n"
                              "Kommentar Mitglied 9\n"
                              "Ende\n";

class SheetGallery : public DemoRunTest {
protected:
    void SetUp() override {
        DemoRunTest::SetUp();
        env.push_back(std::string("DATA=") + TROV_DATA_DIR);
    }
    // Starts the program with its arguments; standard output and error go
    // to out_file.
    static bool start(const std::vector<std::string>& argv, const std::vector<std::string>& e,
                      const std::string& out_file, PLAT_PROC* p) {
        PLAT_SPAWN_OPTS o;
        o.env = &e;
        o.output_file = out_file.c_str();
        o.stop_pipe = false;
        return plat_spawn(argv, &o, p) == 0;
    }
    // Runs a program to its end (at most 20 s); its exit code, -1 when it
    // had to be ended.
    static int run_to_end(const std::vector<std::string>& argv, const std::vector<std::string>& e,
                          const std::string& out_file) {
        PLAT_PROC p;
        if (!start(argv, e, out_file, &p)) return -1;
        int code = -1;
        if (plat_proc_wait_ms(&p, 20000, &code) != 1) {
            plat_proc_terminate(&p, 200);
            return -1;
        }
        return code;
    }
};

TEST_F(SheetGallery, StepsAndPicturesEqualTheGoldens) {
    env.push_back("TROVSCREENSHOT=" + dir + "/danach.png"); // at the end, after q
    int code = -1;
    std::string out = run(k_demo, gallery_script(dir), &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(out, k_printed);
    for (const char* name : {"aktiv.png", "grau.png", "kommentar.png", "danach.png"})
        EXPECT_TRUE(png_equals_golden(dir + "/" + name, k_golden + "/" + name)) << name;
}

TEST_F(SheetGallery, AfterQTheBackgroundAloneRemains) {
    // The golden after q is the background drawn without any sheet.
    std::vector<std::string> e = env;
    e.push_back("TROVSCREENSHOT=" + dir + "/hintergrund.png");
    EXPECT_EQ(run_to_end({k_demo, "--hintergrund"}, e, dir + "/out.txt"), 0)
        << slurp(dir + "/out.txt");
    EXPECT_TRUE(png_equals_golden(dir + "/hintergrund.png", k_golden + "/danach.png"));
    EXPECT_EQ(run_to_end({k_demo, "--bunt"}, e, dir + "/out.txt"), 2);
}

// ---- under Xvfb --------------------------------------------------------------

class SheetGalleryX11 : public SheetGallery {
protected:
    X11Demo x11;
    void SetUp() override {
        SheetGallery::SetUp();
        const std::string why_not = x11.start(env, dir);
        if (!why_not.empty()) GTEST_SKIP() << why_not;
    }
    int tool(const std::vector<std::string>& argv, std::string* out = nullptr) {
        return x11.tool(argv, out);
    }
    static std::string wait_for(const std::string& file, const std::string& text, int ms = 10000) {
        return XvfbServer::wait_for_text(file, text, ms);
    }
};

TEST_F(SheetGalleryX11, SameStepsAndTheScreenShowsTheBackBuffer) {
    std::string out_file = dir + "/out.txt", shot = dir + "/x11.png";
    std::vector<std::string> e = x11.xenv;
    e.push_back("TROVSCREENSHOT=" + shot);
    PLAT_PROC gallery;
    ASSERT_TRUE(start({k_demo, "--halten"}, e, out_file, &gallery));
    struct Ender {
        PLAT_PROC* p;
        ~Ender() {
            if (p->pid > 0 && !p->ended) plat_proc_terminate(p, 200);
        }
    } ender{&gallery};
    ASSERT_NE(wait_for(out_file, "Verzierungen gezeichnet\n").find("Verzierungen"), std::string::npos)
        << slurp(out_file);
    const X11Demo::Frame f = x11.frame("^QVE - Blattgalerie$");
    ASSERT_FALSE(f.id.empty());
    const std::string& id = f.id;
    int wx = f.x, wy = f.y, ww = f.width, wh = f.height;
    ASSERT_GE(wx, 0);
    ASSERT_GE(wy, 0);
    ASSERT_EQ(ww, 800);
    ASSERT_EQ(wh, 600);
    // Under load the window may still be settling (mapped, first exposes
    // answered) when the program has printed its line: give it a second.
    plat_sleep_ms(1000);
    for (const Step& st : steps()) {
        if (st.xdotool.empty()) continue;
        SCOPED_TRACE(st.script);
        std::vector<std::string> argv = {"xdotool"};
        for (const std::string& a : st.xdotool) argv.push_back(a == "WIN" ? id : a);
        ASSERT_EQ(tool(argv), 0);
        plat_sleep_ms(unsigned(st.settle_ms));
    }
    std::string out = wait_for(out_file, "Ende\n");
    EXPECT_EQ(out, k_printed);
    // what the screen shows of the client area after q
    plat_sleep_ms(300);
    char crop[64];
    std::snprintf(crop, sizeof crop, "%dx%d+%d+%d", ww, wh, wx, wy);
    ASSERT_EQ(tool({"import", "-display", x11.x.display, "-window", "root", "-crop", crop, "+repage",
                    dir + "/root.png"}),
              0);
    // any key ends the held gallery; the back buffer is written at its end
    ASSERT_EQ(tool({"xdotool", "key", "space"}), 0);
    int code = -1;
    ASSERT_EQ(plat_proc_wait_ms(&gallery, 10000, &code), 1);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(png_equals_golden(dir + "/root.png", shot));
    EXPECT_TRUE(png_equals_golden(shot, k_golden + "/danach.png"));
}

} // namespace
