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

const std::string k_gallery_demo = std::string(TROV_BIN_DIR) + "/sheet_gallery";
const std::string k_gallery_golden = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/gallery";

// One step of the input: an event-script line, the same for xdotool (WIN
// stands for the frame's window id), the time to let it act, the
// screenshot the headless run takes after it (none when empty; under X11
// the screen comes to show it) and the line the program prints when it
// has done it (none when empty).
struct Step {
    std::string script;
    std::vector<std::string> xdotool;
    int settle_ms;
    std::string screenshot;
    std::string printed;
};

// Screenshots between digits that hide and grey members, and a mouse that
// rests on the cancel picture and leaves it again.
const std::vector<Step>& steps() {
    static const std::vector<Step> s = {
        {"", {}, 900, "aktiv.png", ""},
        {"key 1 2 2 4 4 7 8 8 9 9 6 6 3",
         {"key", "--delay", "60", "1", "2", "2", "4", "4", "7", "8", "8", "9", "9", "6", "6", "3"},
         400,
         "grau.png",
         "Taste 3: Mitglied 21 Aktivität 0\n"},
        {"move 140 130", {"mousemove", "--window", "WIN", "140", "130"}, 1200, "kommentar.png", ""},
        // The comment box closes when the pointer leaves; then the line.
        {"move 700 500",
         {"mousemove", "--window", "WIN", "700", "500"},
         900,
         "",
         "Kommentar Mitglied 9\n"},
        {"key q", {"key", "q"}, 0, "", "Ende\n"},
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
    std::string out = run(k_gallery_demo, gallery_script(dir), &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(out, k_printed);
    for (const char* name : {"aktiv.png", "grau.png", "kommentar.png", "danach.png"})
        EXPECT_TRUE(png_equals_new_golden(dir + "/" + name, k_gallery_golden + "/" + name)) << name;
}

TEST_F(SheetGallery, AfterQTheBackgroundAloneRemains) {
    // The golden after q is the background drawn without any sheet.
    std::vector<std::string> e = env;
    e.push_back("TROVSCREENSHOT=" + dir + "/hintergrund.png");
    EXPECT_EQ(run_to_end({k_gallery_demo, "--hintergrund"}, e, dir + "/out.txt"), 0)
        << slurp(dir + "/out.txt");
    EXPECT_TRUE(png_equals_golden(dir + "/hintergrund.png", k_gallery_golden + "/danach.png"));
    EXPECT_EQ(run_to_end({k_gallery_demo, "--bunt"}, e, dir + "/out.txt"), 2);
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
    X11Program gallery;
    ASSERT_TRUE(start({k_gallery_demo, "--halten"}, e, out_file, &gallery));
    ASSERT_NE(wait_for(out_file, "Verzierungen gezeichnet\n").find("Verzierungen"), std::string::npos)
        << slurp(out_file);
    const char* const title = "^QVE - Blattgalerie$";
    X11Demo::Frame f = x11.frame(title);
    ASSERT_FALSE(f.id.empty());
    ASSERT_GE(f.x, 0);
    ASSERT_GE(f.y, 0);
    ASSERT_EQ(f.width, 800);
    ASSERT_EQ(f.height, 600);
    // The window mapped and its first exposures answered before any key.
    ASSERT_TRUE(x11.settle(gallery.pid));
    for (const Step& st : steps()) {
        SCOPED_TRACE(st.script);
        std::string said;
        if (!st.xdotool.empty()) {
            ASSERT_EQ(x11.act(f, title, st.xdotool, &said), 0) << said;
        }
        if (!st.printed.empty()) {
            ASSERT_NE(wait_for(out_file, st.printed, 20000).find(st.printed), std::string::npos)
                << slurp(out_file);
        }
        // What the headless run's screenshot shows comes to the screen (the
        // comment box only after the pointer has rested a while: the
        // program is at rest meanwhile).
        if (!st.screenshot.empty()) {
            const std::string golden = k_gallery_golden + "/" + st.screenshot,
                              seen = dir + "/" + st.screenshot;
            wait_until([&] { return x11.grab(f, seen) && png_equals_golden(seen, golden); }, 20000);
            ASSERT_TRUE(png_equals_new_golden(seen, golden));
        }
        ASSERT_TRUE(x11.settle(gallery.pid));
    }
    std::string out = wait_for(out_file, "Ende\n");
    EXPECT_EQ(out, k_printed);
    // what the screen shows of the client area after q
    ASSERT_TRUE(x11.drawn(gallery.pid));
    ASSERT_TRUE(x11.grab(f, dir + "/root.png"));
    // any key ends the held gallery; the back buffer is written at its end
    int code = -1;
    ASSERT_TRUE(x11.end_with_key(&gallery, "space", &code));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(png_equals_golden(dir + "/root.png", shot));
    EXPECT_TRUE(png_equals_golden(shot, k_gallery_golden + "/danach.png"));
}

} // namespace
