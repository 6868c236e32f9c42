// The desktop end to end under a private Xvfb, driven with xdotool: an
// installation of the test's own with the desks "Büro" (USER.1) and
// "Statik" (USER.2) in a network; the selection sheet, "Büro" occupied,
// the change to "Statik" through the tool bar, "Ende" and "ja". What the
// run leaves: its node in NODES.DAT, LastDesktop; no lock, no temp mark.
#include "desk_test_util.h"

#include "golden_png.h"
#include "x11_demo_util.h"

#include "plat/clock.h"
#include "plat/env.h"
#include "plat/registry.h"
#include "qvereg.h"

namespace {

namespace fs = std::filesystem;

// Waits (at most 60 s) until the file exists, or (gone) until it does not.
bool file_state(const std::string& file, bool exists) {
    const uint64_t t0 = plat_clock_ms();
    while (fs::exists(file) != exists)
        if (plat_clock_ms() - t0 > 60000) return false;
        else plat_sleep_ms(50);
    return true;
}

class DesktopX11Test : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        c_ = dir_ / "c";
        top_ = c_ + "/TROV";
        for (int n = 1; n <= 2; ++n) {
            const std::string d = top_ + "/USER." + std::to_string(n);
            for (const char* sub : {"ROOT", "TMP", "RAM", "SPOOL"}) fs::create_directories(d + "/" + sub);
            write_file(d + "/RAM/DRAWER.DEF", "");
            write_file(d + "/MAXOID.NUM", "0\n");
            write_file(d + "/TMP/ALT.TMP", "x");
        }
        fs::create_directories(top_ + "/TEMP");
        write_file(top_ + "/LOCATION.DEF", cp850("Büro=C:\\TROV\\USER.1\nStatik=C:\\TROV\\USER.2\n"));
        // The installation's pictures and fonts, and the mark that the
        // system's OS notice was seen.
        const std::string data = dir_ / "DATA";
        fs::create_directories(data);
        for (const auto& e : fs::directory_iterator(std::string(TROV_DATA_OUT) + "/DATA"))
            fs::create_symlink(e.path(), data + "/" + e.path().filename().string());
        write_file(data + "/OSTEST", "");
        fs::create_directories(dir_ / "EXEC");
        const std::string reg = dir_ / "reg";
        had_reg_ = plat_env_get("TROVREGISTRY", old_reg_);
        plat_env_set("TROVREGISTRY", reg.c_str());
        ASSERT_EQ(plat_reg_create_key(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH"), 0);

        for (const std::string& e : plat_env_native()) {
            const std::string name = e.substr(0, e.find('='));
            if (name.rfind("TROV", 0) == 0 || name == "DISPLAY" || name == "EXEC" || name == "DATA" ||
                name == "TEMP" || name == "XDG_CONFIG_HOME" || name == "DRAW" || name == "TMPNR")
                continue;
            env_.push_back(e);
        }
        for (const std::string& e : std::vector<std::string>{"TROVTOP=" + top_, "TROVNET=ws1", "TROVDRIVES=C:=" + c_, "EXEC=" + (dir_ / "EXEC"), "DATA=" + data,
              "TROVREGISTRY=" + reg, "TROVUSERHOME=" + (dir_ / "home"), "XDG_CONFIG_HOME=" + (dir_ / "home/.config")})
            env_.push_back(e);
        const std::string why_not = x11_.start(env_, dir_.path());
        if (!why_not.empty()) GTEST_SKIP() << why_not;
    }
    void TearDown() override { plat_env_set("TROVREGISTRY", had_reg_ ? old_reg_.c_str() : nullptr); }
    std::string desk(int n) const { return top_ + "/USER." + std::to_string(n); }

    TempDir dir_{"deskx11"};
    std::string c_, top_, old_reg_;
    bool had_reg_ = false;
    std::vector<std::string> env_;
    X11Demo x11_;
};

TEST_F(DesktopX11Test, SelectChangeAndEnd) {
    const std::string out_file = dir_ / "qvedesk.txt";
    PLAT_SPAWN_OPTS o;
    o.env = &x11_.xenv;
    o.output_file = out_file.c_str();
    o.stop_pipe = false;
    PLAT_PROC run;
    ASSERT_EQ(plat_spawn({std::string(TROV_DATA_OUT) + "/../bin/qvedesk"}, &o, &run), 0);
    struct Ender {
        PLAT_PROC* p;
        ~Ender() {
            if (p->pid > 0 && !p->ended) plat_proc_terminate(p, 200);
        }
    } ender{&run};
    const char* const title = "^QVE - Kalmwerk - trov GmbH$";
    X11Demo::Frame f = x11_.frame(title);
    ASSERT_FALSE(f.id.empty()) << read_file(out_file);
    // The desk-management lock is held while the sheet is up.
    ASSERT_TRUE(file_state(top_ + "/LOCATION.BAT", true)) << read_file(out_file);
    ASSERT_TRUE(x11_.settle(run.pid));
    ASSERT_TRUE(x11_.drawn(run.pid));
    ASSERT_TRUE(x11_.grab(f, dir_ / "choice.png"));
    EXPECT_TRUE(png_equals_new_golden(dir_ / "choice.png",
                                      std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/deskstart/choice_x11.png"));

    auto click = [&](int x, int y) {
        std::string said;
        EXPECT_EQ(x11_.act(f, title, {"mousemove", "--window", "WIN", std::to_string(x), std::to_string(y), "click", "1"},
                           &said),
                  0)
            << said;
    };
    // The sheet lies in the middle of the 1024 x 768 frame; its occupy
    // button at (615, 355). "Büro" is selected (no LastDesktop yet).
    click(615, 355);
    ASSERT_TRUE(file_state(desk(1) + "/LOCKFILE", true)) << read_file(out_file);
    ASSERT_TRUE(file_state(top_ + "/LOCATION.BAT", false));
    EXPECT_FALSE(fs::exists(desk(1) + "/TMP/ALT.TMP"));
    ASSERT_TRUE(x11_.settle(run.pid));

    // "Schreibtisch wechseln": the sheet again; the list opened, "Statik"
    // taken and occupied.
    click(95, 19);
    ASSERT_TRUE(file_state(top_ + "/LOCATION.BAT", true));
    ASSERT_TRUE(x11_.settle(run.pid));
    click(471, 333);
    ASSERT_TRUE(x11_.settle(run.pid));
    click(340, 364);
    ASSERT_TRUE(x11_.settle(run.pid));
    click(615, 355);
    ASSERT_TRUE(file_state(desk(2) + "/LOCKFILE", true)) << read_file(out_file);
    ASSERT_TRUE(file_state(top_ + "/LOCATION.BAT", false));
    EXPECT_FALSE(fs::exists(desk(1) + "/LOCKFILE"));
    ASSERT_TRUE(x11_.settle(run.pid));

    // "Ende", then "ja" in the question.
    click(520, 19);
    ASSERT_TRUE(x11_.settle(run.pid));
    int code = -1;
    ASSERT_TRUE(x11_.end_with_click(&run, f, title, "565", "425", &code)) << read_file(out_file);
    EXPECT_EQ(code, 0) << read_file(out_file);

    EXPECT_EQ(read_file(top_ + "/NODES.DAT"), "1 ws1\n");
    EXPECT_FALSE(fs::exists(desk(1) + "/LOCKFILE"));
    EXPECT_FALSE(fs::exists(desk(2) + "/LOCKFILE"));
    EXPECT_FALSE(fs::exists(top_ + "/LOCATION.BAT"));
    EXPECT_TRUE(fs::is_empty(top_ + "/TEMP")) << fs::directory_iterator(top_ + "/TEMP")->path();
    char last[300] = "";
    EXPECT_EQ(QVEGetUserString("LastDesktop", last, sizeof last), 1);
    EXPECT_STREQ(last, "C:\\TROV\\USER.2");
}

} // namespace
