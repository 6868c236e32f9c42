// Werkgriff once under a private Xvfb on a copy of the demo's external
// component, worked with xdotool as a user would: the working screen
// (golden), "sonstiges" -> "Geschichtsverlauf einsehen" opens the real
// Zeilwerk (its frame "QVE-Editor [...]", closed with F4), "Datenzustand" opens and closes, "Daten
// sichern und Fenster schließen"; then the archive holds the new history
// lines, no lock and no work area are left, exit code 0.
#include "demo_run_util.h"
#include "golden_png.h"
#include "x11_demo_util.h"

#include "plat/process.h"
#include "plat/text.h"
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace test_werkgriff_x11 {

namespace fs = std::filesystem;

class WerkgriffX11 : public DemoRunTest {};

TEST_F(WerkgriffX11, DemoComponentWorkedAndSaved) {
    X11Demo x11;
    const std::string why_not = x11.start(env, dir);
    if (!why_not.empty()) GTEST_SKIP() << why_not;
    const std::string exec = dir + "/exec", home = dir + "/home", place = dir + "/ablage", src = dir + "/src";
    for (const std::string& d : {exec, home, place, src}) fs::create_directories(d);
    fs::create_symlink(std::string(TROV_BIN_DIR) + "/Zeilwerk", exec + "/Zeilwerk");
    fs::create_directory_symlink(std::string(TROV_DEMO_DIR) + "/EXEC/TRAEGER", exec + "/TRAEGER");
    std::vector<std::string> argv{"/usr/bin/7za", "a", "-t7z", "-bd", "--", place + "/Traeger.XQVE"};
    for (const auto& e : fs::directory_iterator(std::string(TROV_DEMO_DIR) + "/XQVE")) {
        fs::copy_file(e.path(), src + "/" + e.path().filename().string());
        argv.push_back(e.path().filename().string());
    }
    {
        PLAT_SPAWN_OPTS o;
        const std::string log = dir + "/7z.log";
        o.cwd = src.c_str();
        o.output_file = log.c_str();
        o.stop_pipe = false;
        PLAT_PROC p;
        ASSERT_EQ(plat_spawn(argv, &o, &p), 0);
        ASSERT_EQ(plat_proc_wait(&p), 0);
    }
    trov_write_file(dir + "/CUROB.TXT", "Ablage\n");
    // The program's own values replace the test process's.
    for (const char* name : {"HOME=", "DATA=", "DRAM=", "TROVOBJ=", "NAME="})
        std::erase_if(x11.xenv, [name](const std::string& v) { return v.rfind(name, 0) == 0; });
    for (const std::string& v : {"EXEC=" + exec, "DATA=" + std::string(TROV_DATA_DIR), "HOME=" + home,
                                 "DRAM=" + dir + "/temp", "TROVOBJ=" + dir + "/CUROB.TXT", std::string("NAME=1")})
        x11.xenv.push_back(v);

    // The frame opens with its corner at the pointer, here away from the
    // screen's centre (where the pointer of a fresh server stands).
    ASSERT_EQ(x11.tool({"xdotool", "mousemove", "--sync", "137", "91"}), 0);
    const std::string out_file = dir + "/werkgriff.txt";
    const char* const title = "^QVE - Externes Bauteil";
    X11Program run;
    ASSERT_NO_FATAL_FAILURE(x11_start_program(
        x11, run, {std::string(TROV_BIN_DIR) + "/Werkgriff", place + "/Traeger.XQVE"}, out_file, title));
    X11Demo::Frame& f = run.f;
    EXPECT_EQ(f.x, 137);
    EXPECT_EQ(f.y, 91);
    // The working screen without the archive's path (a temporary folder)
    // and the history (today's date): the buttons, then picture and labels.
    auto grab = [&](int top, int height, const std::string& name) {
        char crop[64];
        std::snprintf(crop, sizeof crop, "%dx%d+%d+%d", f.width, height, f.x, f.y + top);
        EXPECT_EQ(x11.tool({"import", "-display", x11.x.display, "-window", "root", "-crop", crop, "+repage",
                            dir + "/" + name}),
                  0);
        EXPECT_TRUE(png_equals_new_golden(dir + "/" + name, std::string(TROV_WERKGRIFF_FIXTURES) + "/" + name));
    };
    grab(0, 46, "x11_buttons.png");
    grab(64, 96, "x11_component.png");
    auto gone = [&](const char* pattern) {
        return x11.tool({"xdotool", "search", "--onlyvisible", "--name", pattern}) != 0;
    };
    auto click = [&](int x, int y) {
        std::string s;
        EXPECT_EQ(x11.act(f, title, {"mousemove", "--window", "WIN", std::to_string(x), std::to_string(y), "click", "1"},
                          &s),
                  0)
            << s;
    };
    // "sonstiges", then its third item: the history in the real editor.
    click(184, 24);
    ASSERT_TRUE(x11.settle(run.pid));
    click(280, 72);
    ASSERT_TRUE(x11.settle(run.pid));
    X11Demo::Frame editor = x11.frame("^QVE-Editor .Geschichte des Bauteils");
    ASSERT_FALSE(editor.id.empty()) << trov_read_file(out_file) << trov_read_file(dir + "/temp/Zeilwerk.log");
    EXPECT_EQ(trov_read_file(dir + "/temp/#EDIT.JOB"), "AAAA.HIS\n22 76 15 140\nREADONLY\n");
    for (int attempt = 0; attempt < 3 && !gone("^QVE-Editor .Geschichte des Bauteils"); ++attempt)
        if (x11.settle(run.pid))
            x11.act(editor, "^QVE-Editor .Geschichte des Bauteils",
                    {"mousemove", "--window", "WIN", "100", "100", "click", "1", "key", "F4"});
    ASSERT_TRUE(gone("^QVE-Editor .Geschichte des Bauteils"));
    ASSERT_TRUE(x11.settle(run.pid));
    // "Datenzustand" opens and "Ende" closes it.
    click(24, 24);
    ASSERT_TRUE(x11.settle(run.pid));
    click(275, 126);
    ASSERT_TRUE(x11.settle(run.pid));
    // "Daten sichern und Fenster schließen".
    int code = -1;
    ASSERT_TRUE(x11.end_with_click(&run, f, title, "399", "24", &code)) << trov_read_file(out_file);
    EXPECT_EQ(code, 0) << trov_read_file(out_file);

    EXPECT_TRUE(fs::exists(place + "/Traeger.XQVE"));
    EXPECT_FALSE(fs::exists(place + "/Traeger.~QVE"));
    EXPECT_FALSE(fs::exists(place + "/Traeger.busy"));
    EXPECT_TRUE(fs::is_empty(home + "/XQVE"));
    fs::create_directories(dir + "/aus");
    std::vector<std::string> e{"/usr/bin/7za", "e", "-y", "-bd", "-o" + dir + "/aus", "--", place + "/Traeger.XQVE",
                               "AAAA.HIS"};
    PLAT_SPAWN_OPTS eo;
    const std::string elog = dir + "/7e.log";
    eo.output_file = elog.c_str();
    eo.stop_pipe = false;
    PLAT_PROC ep;
    ASSERT_EQ(plat_spawn(e, &eo, &ep), 0);
    ASSERT_EQ(plat_proc_wait(&ep), 0);
    const std::string his = trov_read_file(dir + "/aus/AAAA.HIS");
    // Started again with the pointer near the screen's lower right corner,
    // where the frame has no room: it opens as near as it can, inside.
    {
        ASSERT_EQ(x11.tool({"xdotool", "mousemove", "--sync", "1000", "740"}), 0);
        X11Program again;
        ASSERT_NO_FATAL_FAILURE(x11_start_program(
            x11, again, {std::string(TROV_BIN_DIR) + "/Werkgriff", place + "/Traeger.XQVE"}, out_file, title));
        const X11Demo::Frame& g = again.f;
        EXPECT_EQ(g.x, 1024 - 423);
        EXPECT_EQ(g.y, 768 - 350);
        EXPECT_EQ(g.width, 423);
        EXPECT_EQ(g.height, 350);
    }
    EXPECT_NE(his.find("in externes Bauteil umgewandelt"), std::string::npos) << his;
    EXPECT_NE(his.find(std::string("Am Schreibtisch 1 ") + CP850("geöffnet")), std::string::npos) << his;
    EXPECT_NE(his.find("Am Schreibtisch 1 geschlossen"), std::string::npos) << his;
}

} // namespace test_werkgriff_x11
