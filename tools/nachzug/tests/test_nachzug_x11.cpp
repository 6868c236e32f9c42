// Nachzug through the start chain under a private Xvfb, as a user meets it
// on a demo installation: the check is due ("NachzugAutoMode" 1) and the
// tests' patch server offers the demo's patch set (made and signed in the
// build, its key trusted by the demo): TRAEGER 3/2024-1a to 1b and the
// system 7.2 to 7.3. qvestart runs
// Nachzug from its private folder TEMP/I0000 on the copied libraries; the
// user goes through the notice, the selection and the installation to the
// summary; then the console stage brings up the desktop.
#include "demo_env_util.h"
#include "test_env_util.h"
#include "golden_png.h"
#include "nachzug_server_fixture.h"
#include "x11_demo_util.h"

#include "plat/env.h"
#include "plat/png.h"
#include "qvereg.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace test_nachzug_x11 {

const char* const NACHZUG_TITLE = "^QVE - Patchinstallation$";
const char* const DESK_TITLE = "QVE - Kalmwerk - trov GmbH";

// The process whose program file lies at `path` (0 when none runs).
int process_running(const std::string& path) {
    int found = 0;
    if (DIR* d = opendir("/proc")) {
        while (dirent* e = readdir(d)) {
            const int pid = std::atoi(e->d_name);
            if (pid <= 0) continue;
            char exe[4096];
            const ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), exe, sizeof exe - 1);
            if (n > 0 && std::string(exe, size_t(n)) == path) found = pid;
        }
        closedir(d);
    }
    return found;
}

class NachzugX11 : public ::testing::Test {
  protected:
    TempDir t{"nachzug-x11"};
    std::string demo = t / "demo", top = demo + "/TROV", win = top + "/WIN";
    std::vector<std::string> env;
    X11Demo x11;

    void SetUp() override {
        ASSERT_EQ(run_make_demo(TROV_MAKE_DEMO, demo, TROV_BIN_DIR, TROV_DATA_OUT, t / "make_demo.txt"), "");
        for (const std::string& e : plat_env_native()) {
            const std::string name = e.substr(0, e.find('='));
            if (Trov_Own_Variable(name) || name == "DISPLAY" || name == "EXEC" || name == "DATA" ||
                name == "TEMP")
                continue;
            env.push_back(e);
        }
        env.push_back("TROVREGISTRY=" + demo + "/registry");
        const std::string why_not = x11.start(env, t.path());
        if (!why_not.empty()) GTEST_SKIP() << why_not;
    }
    void TearDown() override { plat_env_unset("TROVREGISTRY"); }
    // The installation's settings for the patch check, in its registry.
    void settings(int port) {
        plat_env_set("TROVREGISTRY", (demo + "/registry").c_str());
        Create_Settings_String(0, "NachzugServer", ("http://127.0.0.1:" + std::to_string(port)).c_str());
        QVESetUserString("NachzugAutoMode", "1");
    }
    // The desktop the chain has brought up left by its desk choice's door
    // button: the chain ends with 0 (out: the chain's output, shown on a
    // failure).
    void leave_desk_choice(const std::string& out) {
        X11Demo::Frame desk = x11.frame("^" + std::string(DESK_TITLE) + "$");
        ASSERT_FALSE(desk.id.empty()) << trov_read_file(out) << trov_read_file(top + "/TEMP/trovsh.log");
        std::string log;
        for (int attempt = 0; attempt < 3 && log.find("QVE-Start: Ende") == std::string::npos; ++attempt) {
            std::string pid_text;
            if (x11.tool({"xdotool", "getwindowpid", desk.id}, &pid_text) == 0 && std::atoi(pid_text.c_str()) > 0)
                x11.settle(std::atoi(pid_text.c_str()));
            x11.act(desk, "^" + std::string(DESK_TITLE) + "$",
                    {"mousemove", "--window", "WIN", "607", "422", "sleep", "0.3", "click", "1"});
            log = XvfbServer::wait_for_text(top + "/TEMP/trovsh.log", "QVE-Start: Ende", 10000);
        }
        EXPECT_NE(log.find("QVE-Start: Ende 0"), std::string::npos) << log;
    }
};

// Client positions as in the headless runs: "WEITER" of the notice and of
// the network warning, with the two patches the selection's "INSTALLIEREN", the
// summary's "OK".
TEST_F(NachzugX11, TheStartChainRunsTheInstallerFromItsPrivateCopy) {
    std::vector<std::string> ids;
    ASSERT_EQ(Read_Prog_Id(win + "/EXEC/TRAEGER/PROG.ID", ids), 3);
    ASSERT_EQ(ids[1], "R7-TRAEGER:3/2024-1a");
    // The server ends with the test; its own bound only keeps a lost one
    // from staying (the whole run takes minutes on a loaded machine).
    NachzugTestServer srv(std::string(TROV_DATA_OUT) + "/NACHZUG/www", "ok", 0, 900);
    ASSERT_GT(srv.port(), 0);
    settings(srv.port());

    // The installer's frame opens with its corner at the pointer, here away
    // from the screen's centre (where the pointer of a fresh server stands).
    ASSERT_EQ(x11.tool({"xdotool", "mousemove", "--sync", "161", "57"}), 0);
    const std::string out = t / "qvestart.txt";
    BackgroundRun chain;
    ASSERT_TRUE(chain.start({win + "/EXEC/qvestart"}, x11.xenv, out));
    X11Demo::Frame f = x11.frame(NACHZUG_TITLE);
    EXPECT_EQ(f.x, 161);
    EXPECT_EQ(f.y, 57);
    int ended = -1;
    ASSERT_FALSE(f.id.empty()) << trov_read_file(out) << trov_read_file(top + "/TEMP/trovsh.log")
                               << (plat_proc_wait_ms(&chain.proc, 0, &ended) == 1 ? "qvestart endete mit " +
                                                                                       std::to_string(ended)
                                                                                 : "qvestart läuft");

    // The installer runs from the private folder, on the libraries copied there.
    const std::string copy = top + "/TEMP/I0000";
    int pid = 0;
    ASSERT_TRUE(wait_until([&] { return (pid = process_running(copy + "/Nachzug")) > 0; }, 10000));
    const std::string maps = trov_read_file("/proc/" + std::to_string(pid) + "/maps");
    EXPECT_NE(maps.find(copy + "/libtrovwin.so"), std::string::npos) << maps;
    EXPECT_EQ(maps.find(win + "/EXEC/libtrovwin.so"), std::string::npos);

    ASSERT_TRUE(x11.settle(pid));
    ASSERT_TRUE(x11.drawn(pid));
    ASSERT_EQ(x11.act(f, NACHZUG_TITLE, x_at("262", "195", {"click", "1"})), 0);
    ASSERT_TRUE(x11.settle(pid));
    // The demo is a network installation: the warning's "WEITER".
    ASSERT_TRUE(x11.drawn(pid));
    ASSERT_TRUE(x11.grab(f, t / "x11_network.png"));
    EXPECT_TRUE(png_equals_new_golden(t / "x11_network.png",
                                      std::string(TROV_NACHZUG_FIXTURES) + "/x11_network.png"));
    ASSERT_EQ(x11.act(f, NACHZUG_TITLE, x_at("375", "180", {"click", "1"})), 0);
    ASSERT_TRUE(x11.settle(pid));
    ASSERT_TRUE(x11.drawn(pid));
    ASSERT_TRUE(x11.grab(f, t / "x11_selection.png"));
    EXPECT_TRUE(png_equals_new_golden(t / "x11_selection.png",
                                      std::string(TROV_NACHZUG_FIXTURES) + "/x11_selection.png"));
    // "INSTALLIEREN"; given once more while the selection still stands
    // unchanged once the installer is at rest (a click it took before it
    // listened). The installation's progress or its summary replace it.
    auto pixels = [](const std::string& png) {
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        if (plat_png_read(png.c_str(), px, &w, &h) != 0) px.clear();
        return px;
    };
    const std::vector<uint32_t> selection = pixels(t / "x11_selection.png");
    for (int attempt = 0; attempt < 3; ++attempt) {
        ASSERT_EQ(x11.act(f, NACHZUG_TITLE, x_at("375", "153", {"click", "1"})), 0);
        if (!x11.settle(pid) || !x11.drawn(pid) || !x11.grab(f, t / "x11_after.png") ||
            pixels(t / "x11_after.png") != selection)
            break;
    }
    // The summary comes once both patches are in place (minutes on a loaded
    // machine: download, signature, unpacking, the private copies).
    ASSERT_TRUE(wait_until(
        [&] {
            return trov_read_file(win + "/EXEC/TRAEGER/LIESMICH.TXT") == "TRAEGER 3/2024-1b: nachgezogen.\n" &&
                   trov_read_file(win + "/DATA/VERSION").rfind("QVE - Version: 7.3\n", 0) == 0;
        },
        180000))
        << trov_read_file(out) << trov_read_file(top + "/TEMP/trovsh.log");
    ASSERT_TRUE(x11.settle(pid));
    ASSERT_TRUE(x11.drawn(pid));
    ASSERT_TRUE(x11.grab(f, t / "x11_summary.png"));
    EXPECT_TRUE(png_equals_new_golden(t / "x11_summary.png",
                                      std::string(TROV_NACHZUG_FIXTURES) + "/x11_summary.png"));
    for (int attempt = 0; attempt < 3 && process_running(copy + "/Nachzug") == pid; ++attempt) {
        x11.act(f, NACHZUG_TITLE, x_at("405", "96", {"click", "1"}));
        wait_until([&] { return process_running(copy + "/Nachzug") != pid; }, 5000);
    }
    ASSERT_NE(process_running(copy + "/Nachzug"), pid) << "Nachzug endet nicht";

    // What the installation left: the new build, its version text, no lock,
    // no list; the private folder removed by the chain.
    ASSERT_EQ(Read_Prog_Id(win + "/EXEC/TRAEGER/PROG.ID", ids), 3);
    EXPECT_EQ(ids[1], "R7-TRAEGER:3/2024-1b");
    EXPECT_EQ(trov_read_file(win + "/DATA/LIESMICH.TXT"), "QVE 7.3: nachgezogen.\n");
    EXPECT_EQ(Read_Prog_Id(win + "/EXEC/PROG.ID", ids), 1);
    EXPECT_EQ(ids[0], "7.3");
    EXPECT_NE(trov_read_file(win + "/EXEC/TRAEGER/VERSION").find("aktualisiert am "), std::string::npos);
    EXPECT_NE(access((top + "/PatchLock").c_str(), F_OK), 0);
    EXPECT_NE(access((top + "/Nachzug.lst").c_str(), F_OK), 0);
    EXPECT_TRUE(wait_until([&] { return access(copy.c_str(), F_OK) != 0; }, 10000));

    // The console stage brings up the desktop; leaving its desk choice on
    // the start screen (the door button) ends the chain.
    ASSERT_NO_FATAL_FAILURE(leave_desk_choice(out));
}

// An installation of the demo's patches cut off after two replaced files
// (the installer run without a screen and stopped, the stand-in for a power
// cut): the next start of qvestart rolls it back before the desktop, its
// message box tells the user, Return closes it, and the desktop comes up on
// a program tree that is byte for byte as before.
TEST_F(NachzugX11, TheStartRollsBackAnInterruptedInstallationBeforeTheDesktop) {
    auto tree = [&] {
        std::map<std::string, std::string> m;
        for (auto it = std::filesystem::recursive_directory_iterator(win);
             it != std::filesystem::recursive_directory_iterator(); ++it) {
            struct stat st;
            lstat(it->path().c_str(), &st);
            std::string v = std::to_string(st.st_mode);
            if (S_ISREG(st.st_mode)) v += ":" + trov_read_file(it->path().string());
            m[it->path().string()] = v;
        }
        return m;
    };
    NachzugTestServer srv(std::string(TROV_DATA_OUT) + "/NACHZUG/www", "ok", 0, 300);
    ASSERT_GT(srv.port(), 0);
    settings(srv.port());
    const auto before = tree();
    {
        // The installer without a screen: the notice's "WEITER", the
        // selection's "INSTALLIEREN"; it stops after two files.
        const std::string script = t / "in.txt";
        trov_write_file(script, "~500 move 262 195\n+100 click left 262 195\n~500 move 375 153\n"
                                "+100 click left 375 153\n~60000 key Return\n");
        std::vector<std::string> env = {"TROVTOP=" + top, "TROVWIN=" + win, "EXEC=" + win + "/EXEC",
                                        "DATA=" + win + "/DATA", "TEMP=" + top + "/TEMP", "HOME=" + t.path(),
                                        "TROVINPUT=" + script, "TROVREGISTRY=" + demo + "/registry",
                                        "PATH=/usr/bin:/bin", "TROV_NACHZUG_HALT_AFTER=2"};
        const std::string log = t / "cut.txt";
        PLAT_SPAWN_OPTS o;
        o.env = &env;
        o.stop_pipe = false;
        o.output_file = log.c_str();
        PLAT_PROC p;
        ASSERT_EQ(plat_spawn({win + "/EXEC/Nachzug"}, &o, &p), 0);
        int code = 0;
        ASSERT_EQ(plat_proc_wait_ms(&p, 120000, &code), 1) << trov_read_file(log);
        ASSERT_TRUE(std::filesystem::exists(top + "/Nachzug.jnl")) << trov_read_file(log);
    }
    ASSERT_TRUE(std::filesystem::exists(top + "/PatchLock"));
    ASSERT_FALSE(tree() == before);
    QVESetUserString("NachzugAutoMode", "-1"); // no patch check this time

    const std::string out = t / "qvestart.txt";
    BackgroundRun chain;
    ASSERT_TRUE(chain.start({win + "/EXEC/qvestart"}, x11.xenv, out));
    // The message box has the focus: its picture, then Return.
    std::string box;
    ASSERT_TRUE(wait_until(
        [&] {
            std::string found, focus;
            if (x11.tool({"xdotool", "search", "--onlyvisible", "--class", "TROVMessageBox"}, &found) != 0) return false;
            if (x11.tool({"xdotool", "getwindowfocus"}, &focus) != 0) return false;
            box = found.substr(0, found.find('\n'));
            return !box.empty() && focus.substr(0, focus.find('\n')) == box;
        },
        60000))
        << trov_read_file(out);
    // Nothing is undone behind the user's back before the box is seen:
    // the tree is whole again once it shows.
    EXPECT_TRUE(tree() == before);
    EXPECT_FALSE(std::filesystem::exists(top + "/Nachzug.jnl"));
    EXPECT_FALSE(std::filesystem::exists(top + "/PatchLock"));
    std::string geometry;
    ASSERT_EQ(x11.tool({"xdotool", "getwindowgeometry", "--shell", box}, &geometry), 0);
    X11Demo::Frame b;
    b.id = box;
    b.x = xdotool_shell_value(geometry, "X"), b.y = xdotool_shell_value(geometry, "Y");
    b.width = xdotool_shell_value(geometry, "WIDTH"), b.height = xdotool_shell_value(geometry, "HEIGHT");
    ASSERT_TRUE(x11.grab(b, t / "x11_healed.png"));
    EXPECT_TRUE(png_equals_new_golden(t / "x11_healed.png", std::string(TROV_NACHZUG_FIXTURES) + "/x11_healed.png"));
    ASSERT_EQ(x11.tool({"xdotool", "key", "Return"}), 0);

    // The chain goes on to the desktop; its door button ends it.
    ASSERT_NO_FATAL_FAILURE(leave_desk_choice(out));
    std::vector<std::string> ids;
    ASSERT_EQ(Read_Prog_Id(win + "/EXEC/TRAEGER/PROG.ID", ids), 3);
    EXPECT_EQ(ids[1], "R7-TRAEGER:3/2024-1a");
}

} // namespace test_nachzug_x11
