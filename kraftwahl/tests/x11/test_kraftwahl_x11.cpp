// Kraftwahl under Xvfb on a copy of the demo installation with the real
// picture view, as a user works it: named cuts "Anfang" and "Ende" given by
// clicks through the menu, on to the selection, cut 1 opened, its extreme
// row selected and confirmed. TEMP then holds the multi-cut result, and
// the picture view has taken its description.
#include "demo_env_util.h"
#include "golden_png.h"
#include "tool_run_util.h"
#include "x11_demo_util.h"

#include "trov_test_dir.h"

#include <filesystem>
#include <string>
#include <vector>

namespace test_kraftwahl_x11 {

const char* const TITLE = "^QVE - Schnittgr";
const char* const VIEWER = "^QVE - Bildraum$";

class KraftwahlX11 : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        const std::string demo = dir / "demo";
        PLAT_SPAWN_OPTS mo;
        const std::string made = dir / "make_demo.txt";
        mo.output_file = made.c_str();
        mo.stop_pipe = false;
        PLAT_PROC maker;
        ASSERT_EQ(plat_spawn({"/bin/bash", TROV_MAKE_DEMO, demo, TROV_BIN_DIR, TROV_DATA_OUT}, &mo,
                             &maker),
                  0);
        ASSERT_EQ(plat_proc_wait(&maker), 0) << trov_read_file(made);
        for (const std::string& e : plat_env_native()) {
            const std::string name = e.substr(0, e.find('='));
            if (name.rfind("TROV", 0) == 0 || name == "DISPLAY" || name == "EXEC" ||
                name == "DATA" || name == "TEMP" || name == "DRAM" || name == "NAME" ||
                name == "HOME" || name == "PATH")
                continue;
            env.push_back(e);
        }
        for (const std::string& e : demo_env_exports(demo)) {
            const std::string name = e.substr(0, e.find('='));
            if (name == "TEMP") temp = e.substr(5);
            if (name == "DATA") data = e.substr(5);
            if (name == "PATH") continue;
            env.push_back(e);
        }
        ASSERT_FALSE(temp.empty());
        env.push_back("PATH=/usr/bin:/bin");
        env.push_back("HOME=" + (dir / "home"));
        env.push_back("TROVUSERHOME=" + (dir / "home"));
        const std::string why_not = x11.start(env, dir.path());
        if (!why_not.empty()) GTEST_SKIP() << why_not;
    }
    TempDir dir{"kwx11"};
    std::vector<std::string> env;
    std::string temp, data;
    X11Demo x11;
};

TEST_F(KraftwahlX11, NamedCutsAssignedSelectedAndConfirmed) {
    const std::string out_file = dir / "kraftwahl.txt";
    PLAT_SPAWN_OPTS o;
    o.env = &x11.xenv;
    o.output_file = out_file.c_str();
    o.stop_pipe = false;
    PLAT_PROC run;
    ASSERT_EQ(plat_spawn({std::string(TROV_BIN_DIR) + "/Kraftwahl",
                          data + "/BEISPIELE/SCHNITTE.QXP", "-1", "63", "0", "255", "2", "Anfang",
                          "Ende"},
                         &o, &run),
              0);
    struct Ender {
        PLAT_PROC* p;
        ~Ender() {
            if (p->pid > 0 && !p->ended) plat_proc_terminate(p, 200);
        }
    } ender{&run};
    X11Demo::Frame f = x11.frame(TITLE);
    ASSERT_FALSE(f.id.empty()) << trov_read_file(out_file);
    ASSERT_TRUE(x11.settle(run.pid));
    // The picture view started for the overview.
    X11Demo::Frame viewer = x11.frame(VIEWER);
    EXPECT_FALSE(viewer.id.empty());
    // The viewer may have come to the front: the frame is raised first.
    x11.tool({"xdotool", "windowactivate", "--sync", f.id});
    const std::vector<XStep> steps = {
        {"", x_at("400", "70", {}), 300},  {"", {"click", "1"}, 700},
        {"", x_at("430", "82", {}), 300},  {"", {"click", "1"}, 700},
        {"", x_at("400", "103", {}), 300}, {"", {"click", "1"}, 700},
        {"", x_at("430", "133", {}), 300}, {"", {"click", "1"}, 700},
        {"", x_at("700", "700", {}), 500},
    };
    ASSERT_TRUE(x11_do_steps(x11, run.pid, f, TITLE, steps));
    ASSERT_TRUE(x11.settle(run.pid));
    // The picture view shows the overview with both named bars; it is then
    // put aside, since it stays on top of the table.
    // Its place depends on where the table's frame lies: moved into the
    // screen's corner, so that all of it shows, and taken once three looks
    // in a row agree.
    x11.tool({"xdotool", "windowmove", "--sync", viewer.id, "0", "0"});
    int same = 0;
    wait_until(
        [&] {
            X11Demo::Frame now = x11.frame(VIEWER);
            same = now.id == viewer.id && now.width == viewer.width && now.height == viewer.height &&
                           now.x == viewer.x && now.y == viewer.y
                       ? same + 1
                       : 0;
            viewer = now;
            return same >= 3;
        },
        10000);
    ASSERT_FALSE(viewer.id.empty());
    // The view reads the newest description when it looks for one: the
    // picture is taken again until it shows it (at most ten seconds).
    const std::string viewer_golden = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/screens/kw_x11_viewer.png";
    wait_until([&] { return x11.grab(viewer, dir / "viewer.png") && png_equals_golden(dir / "viewer.png", viewer_golden); },
               10000);
    EXPECT_TRUE(png_equals_new_golden(dir / "viewer.png", viewer_golden));
    x11.tool({"xdotool", "windowunmap", "--sync", viewer.id});
    x11.tool({"xdotool", "windowactivate", "--sync", f.id});
    ASSERT_TRUE(x11.settle(run.pid));
    ASSERT_TRUE(x11.grab(f, dir / "ident.png"));
    EXPECT_TRUE(png_equals_new_golden(dir / "ident.png", std::string(TROV_TEST_SOURCE_DIR) +
                                                             "/fixtures/screens/kw_x11_ident.png"));
    const std::vector<XStep> select = {
        {"", x_at("1004", "18", {}), 300}, {"", {"click", "1"}, 700},
        {"", x_at("16", "62", {}), 300},   {"", {"click", "1"}, 700},
        {"", x_at("400", "246", {}), 300}, {"", {"click", "1"}, 700},
    };
    ASSERT_TRUE(x11_do_steps(x11, run.pid, f, TITLE, select));
    int code = -1;
    ASSERT_TRUE(x11.end_with_click(&run, f, TITLE, "1004", "18", &code)) << trov_read_file(out_file);
    EXPECT_EQ(code, 0);
    const std::string result = trov_read_file(temp + "/Kraftwahl.res");
    EXPECT_EQ(result.rfind("\nMULTICUT 1\n2\n", 0), 0u) << result.substr(0, 60);
    EXPECT_NE(result.find("RESULTS\n 1 0\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(temp + "/~~~~foto.inp"));
}

} // namespace test_kraftwahl_x11
