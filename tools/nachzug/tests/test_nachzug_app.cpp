// The program Nachzug as a user works it, headless (TROVINPUT,
// TROVSCREENSHOT), against the tests' patch server: the notice, the
// selection, the installation and its summary; no window when nothing is
// found; the message when the download folder cannot be made.
#include "golden_png.h"
#include "test_env_util.h"
#include "nachzug_server_fixture.h"
#include "plat/env.h"
#include "plat/net.h"
#include "qvereg.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <cstdlib>
#include <string>
#include <vector>

namespace test_nachzug_app {

void make_dirs(const std::string& p) {
    size_t k = 0;
    while (k != std::string::npos) {
        k = p.find('/', k + 1);
        mkdir(p.substr(0, k).c_str(), 0755);
    }
}

class NachzugApp : public ::testing::Test {
  protected:
    TempDir t{"nachzug-app"};
    std::string top = t / "TOP", win = top + "/TROV-WIN", www = t / "www", seed, pub;
    void SetUp() override {
        make_dirs(win + "/EXEC/TRAEGER");
        make_dirs(win + "/DATA");
        make_dirs(www + "/main/download/patches");
        trov_write_file(win + "/DATA/VERSION", "QVE - Version: 2.05\n");
        Write_Prog_Id(win + "/EXEC/PROG.ID", {"2.05"});
        trov_write_file(win + "/EXEC/TRAEGER/TRAEGER.EXE", "alt");
        Write_Prog_Id(win + "/EXEC/TRAEGER/PROG.ID", {"Kennung", "R7-TRAEGER:5/2004-4a", "3"});
        symlink("/usr/bin/7za", (win + "/EXEC/7za").c_str()); // the installation's own
        ASSERT_TRUE(plat_ed25519_keygen(seed, pub));
    }
    void TearDown() override { plat_env_unset("TROVREGISTRY"); }
    void settings(int port) {
        plat_env_set("TROVREGISTRY", (t / "reg").c_str());
        Create_Settings_String(0, "NachzugServer", ("http://127.0.0.1:" + std::to_string(port)).c_str());
        Create_Settings_String(0, "NachzugKey", pub.c_str());
        Create_Settings_String(0, "NachzugReceiveTimeout", "5");
    }
    void list(const std::string& entries) { Write_Test_Patch_List(www, entries, seed); }
    // A signed patch for TRAEGER from 4a to `to`, bringing one file.
    void patch(const std::string& name, const std::string& to, const std::string& content) {
        ASSERT_EQ(Make_Signed_Test_Patch(www, t / ("bau-" + to), name, "TRAEGER", "R7-TRAEGER:5/2004", to,
                                         {{"EXEC/TRAEGER/TRAEGER.EXE", content}}, seed),
                  "");
    }
    std::vector<std::string> extra_env;
    std::vector<std::string> child_env() {
        // A runtime folder of its own: the frames of other tests (a
        // desktop's title) must not be seen.
        make_dirs(t / "run");
        chmod((t / "run").c_str(), 0700);
        std::vector<std::string> env = extra_env;
        env.push_back("XDG_RUNTIME_DIR=" + (t / "run"));
        // The layout check of the whole run, unless the test has its own.
        const char* layout = std::getenv("TROVLAYOUTCHECK");
        bool own = false;
        for (const std::string& e : extra_env) own = own || e.rfind("TROVLAYOUTCHECK=", 0) == 0;
        if (layout && *layout && !own) env.push_back(std::string("TROVLAYOUTCHECK=") + layout);
        std::vector<std::string> base = {"TROVTOP=" + top, "TROVWIN=" + win, "EXEC=" + win + "/EXEC",
                                        "DATA=" + std::string(TROV_DATA_DIR), "TEMP=" + (t / "temp"),
                                        "HOME=" + t.path(), "TROVINPUT=" + (t / "in.txt"),
                                        "TROVREGISTRY=" + (t / "reg"), "PATH=/usr/bin:/bin"};
        env.insert(env.end(), base.begin(), base.end());
        return env;
    }
    int run(const std::string& script, std::string* out) {
        trov_write_file(t / "in.txt", script);
        std::vector<std::string> env = child_env();
        make_dirs(t / "temp");
        const std::string log = t / "out.txt";
        PLAT_SPAWN_OPTS o;
        o.env = &env;
        o.stop_pipe = false;
        o.output_file = log.c_str();
        PLAT_PROC p;
        if (plat_spawn({std::string(TROV_BIN_DIR) + "/Nachzug"}, &o, &p) != 0) return -100;
        int code = -1;
        if (plat_proc_wait_ms(&p, 60000, &code) != 1) plat_proc_terminate(&p);
        *out = trov_read_file(log);
        return code;
    }
    ::testing::AssertionResult golden(const std::string& shot) {
        return png_equals_new_golden(t / shot, std::string(TROV_NACHZUG_FIXTURES) + "/" + shot);
    }
};

// Client positions: "WEITER" of the notice (262, 195); with one patch the
// selection's box of the patch (160, 58), its "INSTALLIEREN" (380, 138);
// the summary's "OK" (405, 80).
TEST_F(NachzugApp, NoticeSelectionInstallationSummary) {
    list("R7-TRAEGER TRAEGER 5/2004-4b 1.0.0 3a\n");
    patch("R7-TRAEGER-5_2004-3a-4b.exe", "4b", "neu");
    NachzugTestServer srv(www, "ok");
    ASSERT_GT(srv.port(), 0);
    settings(srv.port());
    std::string out;
    const std::string script = "~500 screenshot " + (t / "notice.png") + "\n"
                               "+100 move 262 195\n+100 click left 262 195\n"
                               "~500 screenshot " + (t / "selection.png") + "\n"
                               "+100 move 380 138\n+100 click left 380 138\n"
                               "~800 screenshot " + (t / "summary.png") + "\n"
                               "+100 move 405 80\n+100 click left 405 80\n";
    EXPECT_EQ(run(script, &out), 0) << out;
    EXPECT_NE(out.find("MODE: QVE is down"), std::string::npos) << out;
    EXPECT_EQ(trov_read_file(win + "/EXEC/TRAEGER/TRAEGER.EXE"), "neu") << out;
    std::vector<std::string> texts;
    ASSERT_EQ(Read_Prog_Id(win + "/EXEC/TRAEGER/PROG.ID", texts), 3);
    EXPECT_EQ(texts[1], "R7-TRAEGER:5/2004-4b");
    EXPECT_NE(trov_read_file(win + "/EXEC/TRAEGER/VERSION").find("aktualisiert am "), std::string::npos);
    EXPECT_NE(access((top + "/PatchLock").c_str(), F_OK), 0);
    EXPECT_NE(access((top + "/Nachzug.lst").c_str(), F_OK), 0);
    // "Patches nach Installation löschen" was on: the download is gone.
    EXPECT_NE(access((top + "/Download/R7-TRAEGER-5_2004-3a-4b.exe").c_str(), F_OK), 0);
    EXPECT_TRUE(golden("notice.png"));
    EXPECT_TRUE(golden("selection.png"));
    EXPECT_TRUE(golden("summary.png"));
}

// Unticking the patch and "INSTALLIEREN": nothing installed; "ABBRECHEN"
// of the selection ends without installing too.
TEST_F(NachzugApp, UntickedPatchOrCancelInstallsNothing) {
    list("R7-TRAEGER TRAEGER 5/2004-4b 1.0.0 3a\n");
    patch("R7-TRAEGER-5_2004-3a-4b.exe", "4b", "neu");
    NachzugTestServer srv(www, "ok");
    ASSERT_GT(srv.port(), 0);
    settings(srv.port());
    struct Case {
        const char* name;
        std::string script;
    };
    const Case cases[] = {
        {"abbrechen", "~500 move 262 195\n+100 click left 262 195\n~500 move 195 138\n+100 click left 195 138\n"},
        {"abgewaehlt", "~500 move 262 195\n+100 click left 262 195\n~500 move 145 59\n+100 click left 145 59\n"
                       "+200 move 375 138\n+100 click left 375 138\n~800 move 405 65\n+100 click left 405 65\n"},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(run(c.script, &out), 0) << c.name << out;
        EXPECT_EQ(trov_read_file(win + "/EXEC/TRAEGER/TRAEGER.EXE"), "alt") << c.name;
        EXPECT_NE(access((top + "/Download/R7-TRAEGER-5_2004-3a-4b.exe").c_str(), F_OK), 0) << c.name;
        EXPECT_NE(access((top + "/PatchLock").c_str(), F_OK), 0) << c.name;
    }
}

// A running desktop (a frame with its title, the frame demo under the
// desktop's title): the availability notice; its box writes
// "NachzugAutoMode". With patches the list stays for the next start.
TEST_F(NachzugApp, BusyModeShowsAvailabilityAndWritesTheSwitch) {
    list("R7-TRAEGER TRAEGER 5/2004-4b 1.0.0 3a\n");
    patch("R7-TRAEGER-5_2004-3a-4b.exe", "4b", "neu");
    NachzugTestServer srv(www, "ok");
    ASSERT_GT(srv.port(), 0);
    struct Case {
        const char* shot;
        int port;          // 1: nobody listens
        const char* before; // NachzugAutoMode before the run
        std::string script;
        const char* after;
        bool list_kept;
        const char* shown;
    };
    const Case cases[] = {
        {"busy_patches.png", srv.port(), "1",
         "~500 move 145 188\n+100 click left 145 188\n+200 move 370 225\n+100 click left 370 225\n", "-1", true,
         "R7-TRAEGER"},
        {"busy_down.png", 1, "-1",
         "~500 move 145 180\n+100 click left 145 180\n+200 move 370 217\n+100 click left 370 217\n", "1", false,
         "Verbindungsaufbau"},
    };
    settings(srv.port()); // the registry's keys exist before the frame starts
    const Layout_Report layout(t / "layout.tsv");
    layout.into(extra_env);
    std::vector<std::string> env = child_env();
    trov_write_file(t / "hold.txt", "hold\n");
    std::vector<std::string> frame_env;
    for (const std::string& e : env)
        if (e.rfind("TROVINPUT=", 0) != 0) frame_env.push_back(e);
    frame_env.push_back("TROVINPUT=" + (t / "hold.txt"));
    PLAT_SPAWN_OPTS o;
    o.env = &frame_env;
    o.stop_pipe = false;
    const std::string frame_log = t / "frame.txt";
    o.output_file = frame_log.c_str();
    PLAT_PROC frame;
    ASSERT_EQ(plat_spawn({std::string(TROV_BIN_DIR) + "/framedemo", "--title", "QVE - Kalmwerk - trov GmbH"}, &o,
                         &frame),
              0);
    const uint64_t end = plat_clock_ms() + 10000;
    while (plat_clock_ms() < end && trov_read_file(frame_log).find(" id ") == std::string::npos) {
        int code;
        if (plat_proc_wait_ms(&frame, 20, &code) == 1) break;
    }
    ASSERT_NE(trov_read_file(frame_log).find(" id "), std::string::npos) << trov_read_file(frame_log);
    for (const Case& c : cases) {
        settings(c.port);
        QVESetUserString("NachzugAutoMode", c.before);
        std::string out;
        EXPECT_EQ(run("~400 screenshot " + (t / c.shot) + "\n" + c.script, &out), 0) << c.shot << out;
        EXPECT_NE(out.find("MODE: QVE is busy"), std::string::npos) << out << trov_read_file(frame_log);
        char value[16] = "";
        QVEGetUserString("NachzugAutoMode", value, sizeof value);
        EXPECT_STREQ(value, c.after) << c.shot;
        EXPECT_EQ(access((top + "/Nachzug.lst").c_str(), F_OK) == 0, c.list_kept) << c.shot;
        EXPECT_EQ(trov_read_file(win + "/EXEC/TRAEGER/TRAEGER.EXE"), "alt");
        EXPECT_TRUE(golden(c.shot));
    }
    // Both pages read whole, the hint's long lines beside the slider too.
    EXPECT_EQ(layout.findings("Nachzug", ""), "");
    plat_proc_terminate(&frame, 200);
}

// A program too old for any patch: the important notices after the first
// notice, then the selection of the one patchable item.
TEST_F(NachzugApp, ImportantNoticesForAnOutdatedProgram) {
    list("QVE QVE 2.10 1.2.3 2.00\nR7-TRAEGER TRAEGER 5/2004-4c 1.0.0 4b\n");
    NachzugTestServer srv(www, "ok");
    ASSERT_GT(srv.port(), 0);
    settings(srv.port());
    std::string out;
    EXPECT_EQ(run("~500 move 262 195\n+100 click left 262 195\n"
                  "~500 screenshot " + (t / "notices.png") + "\n"
                  "+100 move 195 173\n+100 click left 195 173\n"
                  "~500 move 195 138\n+100 click left 195 138\n",
                  &out),
              0)
        << out;
    EXPECT_TRUE(golden("notices.png"));
}

// A close request during the installation and "Ja" to the question: the
// loop stops before the next patch (the system patch, missing on the
// server, failed with 3 before); the frame stays until the summary's OK.
TEST_F(NachzugApp, CloseDuringInstallationStopsBeforeTheNextPatch) {
    list("QVE QVE 2.10 1.2.3 2.00\nR7-TRAEGER TRAEGER 5/2004-4b 1.0.0 3a\n");
    patch("R7-TRAEGER-5_2004-3a-4b.exe", "4b", "neu");
    NachzugTestServer srv(www, "ok");
    ASSERT_GT(srv.port(), 0);
    settings(srv.port());
    std::string out;
    EXPECT_EQ(run("~500 move 262 195\n+100 click left 262 195\n"
                  "~500 move 375 154\n+100 click left 375 154\n~1 close\n"
                  "~300 key Right\n+100 key Return\n"
                  "~800 screenshot " + (t / "cancelled.png") + "\n"
                  "+100 move 405 143\n+100 click left 405 143\n",
                  &out),
              0)
        << out;
    EXPECT_EQ(trov_read_file(win + "/EXEC/TRAEGER/TRAEGER.EXE"), "alt");
    EXPECT_NE(access((top + "/PatchLock").c_str(), F_OK), 0);
    EXPECT_TRUE(golden("cancelled.png"));
}

// A network installation: the warning, the check of the desks (one free,
// one occupied), the logout request to the occupied one, back to the
// warning and on to the selection.
TEST_F(NachzugApp, NetworkWarningAndDeskCheck) {
    list("R7-TRAEGER TRAEGER 5/2004-4b 1.0.0 3a\n");
    patch("R7-TRAEGER-5_2004-3a-4b.exe", "4b", "neu");
    NachzugTestServer srv(www, "ok");
    ASSERT_GT(srv.port(), 0);
    settings(srv.port());
    for (const std::string& d : {t / "anna", t / "bernd"}) make_dirs(d);
    trov_write_file(t / "bernd/LOCKFILE", "x");
    trov_write_file(top + "/LOCATION.DEF", "bernd=" + (t / "bernd") + "\nanna=" + (t / "anna") + "\n");
    extra_env = {"TROVNET=" + (t / "net")};
    const Layout_Report layout(t / "layout.tsv");
    layout.into(extra_env);
    std::string out;
    EXPECT_EQ(run("~500 move 262 195\n+100 click left 262 195\n"
                  "~500 screenshot " + (t / "warning.png") + "\n"
                  "+100 move 225 180\n+100 click left 225 180\n"
                  "~500 move 389 207\n+100 click left 389 207\n+100 move 200 330\n"
                  "~500 screenshot " + (t / "desks.png") + "\n"
                  "+100 move 429 207\n+100 click left 429 207\n"
                  "~500 move 375 180\n+100 click left 375 180\n"
                  "~500 move 195 138\n+100 click left 195 138\n",
                  &out),
              0)
        << out;
    EXPECT_NE(access((t / "bernd/CHAT/Systemverwaltung.MESSAGE").c_str(), F_OK), -1) << out;
    EXPECT_NE(access((t / "anna/CHAT/Systemverwaltung.MESSAGE").c_str(), F_OK), 0);
    EXPECT_EQ(trov_read_file(win + "/EXEC/TRAEGER/TRAEGER.EXE"), "alt");
    // The warning and the desk check read whole: no text cut at the area's side.
    const std::string found = layout.findings("Nachzug", "");
    EXPECT_EQ(found.find("\tcut by view\t"), std::string::npos) << found;
    EXPECT_TRUE(golden("warning.png"));
    EXPECT_TRUE(golden("desks.png"));
}

// Nothing to install in down mode: no window (a script would stop a
// window's run with a screenshot never taken), the list is gone.
TEST_F(NachzugApp, DownModeWithoutPatchesOpensNoWindow) {
    list("R7-TRAEGER TRAEGER 5/2004-4a 1.0.0 3a\n");
    NachzugTestServer srv(www, "ok");
    ASSERT_GT(srv.port(), 0);
    settings(srv.port());
    std::string out;
    EXPECT_EQ(run("~200 screenshot " + (t / "none.png") + "\n", &out), 0) << out;
    EXPECT_FALSE(std::filesystem::exists(t / "none.png"));
    EXPECT_NE(access((top + "/Nachzug.lst").c_str(), F_OK), 0);
}

// A download folder that cannot be made (a file in its place): the
// message, no installation.
TEST_F(NachzugApp, DownloadFolderErrorIsShown) {
    trov_write_file(top + "/Download", "kein Ordner");
    std::string out;
    run("~300 key Return\n", &out);
    EXPECT_NE(out.find("konnte nicht eingerichtet werden!"), std::string::npos) << out;
    EXPECT_NE(out.find("/main/download/patches.html"), std::string::npos) << out;
}

} // namespace test_nachzug_app

namespace test_nachzug_app {

// The real Nachzug on the demo installation (make_demo) against the tests'
// patch server on the build's signed demo site (TRAEGER 3/2024-1a to 1b,
// the system 7.2 to 7.3).
class NachzugDemo : public ::testing::Test {
  protected:
    TempDir t{"nachzug-demo"};
    std::string demo = t / "demo", top = demo + "/TROV", win = top + "/WIN";
    std::string site = std::string(TROV_DATA_OUT) + "/NACHZUG/www";
    void SetUp() override {
        PLAT_SPAWN_OPTS mo;
        const std::string made = t / "make_demo.txt";
        mo.output_file = made.c_str();
        mo.stop_pipe = false;
        PLAT_PROC maker;
        ASSERT_EQ(plat_spawn({"/bin/bash", TROV_MAKE_DEMO, demo, TROV_BIN_DIR, TROV_DATA_OUT}, &mo, &maker), 0);
        ASSERT_EQ(plat_proc_wait(&maker), 0) << trov_read_file(made);
    }
    void TearDown() override { plat_env_unset("TROVREGISTRY"); }
    void server(int port) {
        plat_env_set("TROVREGISTRY", (demo + "/registry").c_str());
        Create_Settings_String(0, "NachzugServer", ("http://127.0.0.1:" + std::to_string(port)).c_str());
        Create_Settings_String(0, "NachzugReceiveTimeout", "5");
    }
    // The real program with a script of input; its exit code.
    int run(const std::string& script, std::string* out, const std::vector<std::string>& extra = {}) {
        make_dirs(t / "run");
        chmod((t / "run").c_str(), 0700);
        make_dirs(t / "temp");
        trov_write_file(t / "in.txt", script);
        std::vector<std::string> env = extra;
        for (const std::string& e : {"XDG_RUNTIME_DIR=" + (t / "run"), "TROVTOP=" + top, "TROVWIN=" + win,
                                     "EXEC=" + win + "/EXEC", "DATA=" + win + "/DATA", "TEMP=" + (t / "temp"),
                                     "HOME=" + t.path(), "TROVINPUT=" + (t / "in.txt"),
                                     "TROVREGISTRY=" + demo + "/registry", std::string("PATH=/usr/bin:/bin")})
            env.push_back(e);
        const std::string log = t / "out.txt";
        PLAT_SPAWN_OPTS o;
        o.env = &env;
        o.stop_pipe = false;
        o.output_file = log.c_str();
        PLAT_PROC p;
        if (plat_spawn({win + "/EXEC/Nachzug"}, &o, &p) != 0) return -100;
        int code = -1;
        if (plat_proc_wait_ms(&p, 120000, &code) != 1) plat_proc_terminate(&p);
        *out = trov_read_file(log);
        return code;
    }
    // Every file and folder of the program tree with its mode and bytes.
    std::map<std::string, std::string> tree() {
        std::map<std::string, std::string> m;
        for (auto it = std::filesystem::recursive_directory_iterator(win); it != std::filesystem::recursive_directory_iterator(); ++it) {
            struct stat st;
            lstat(it->path().c_str(), &st);
            std::string v = std::to_string(st.st_mode);
            if (S_ISREG(st.st_mode)) v += ":" + trov_read_file(it->path().string());
            if (S_ISLNK(st.st_mode)) v += "->" + std::filesystem::read_symlink(it->path()).string();
            m[it->path().string()] = v;
        }
        return m;
    }
    ::testing::AssertionResult golden(const std::string& shot) {
        return png_equals_new_golden(t / shot, std::string(TROV_NACHZUG_FIXTURES) + "/" + shot);
    }
};

// A list that was changed after signing, and one without its signature:
// the notice "Patch-Liste verworfen", its OK ends the program, nothing is
// downloaded or installed.
TEST_F(NachzugDemo, ATamperedOrUnsignedListIsRefusedAndNothingInstalled) {
    const std::string www = t / "www";
    std::filesystem::copy(site, www, std::filesystem::copy_options::recursive);
    const std::string lst = www + "/main/download/nachzug.lst";
    NachzugTestServer srv(www, "ok");
    ASSERT_GT(srv.port(), 0);
    server(srv.port());
    const auto before = tree();
    struct Case {
        const char* what;
        bool tamper, unsign;
    };
    for (const Case& c : {Case{"changed", true, false}, Case{"unsigned", false, true}}) {
        SCOPED_TRACE(c.what);
        if (c.tamper) {
            std::string text = trov_read_file(lst);
            const size_t at = text.find("3/2024-1b");
            ASSERT_NE(at, std::string::npos);
            text.replace(at, 9, "3/2024-1c");
            trov_write_file(lst, text);
        }
        if (c.unsign) std::filesystem::remove(lst + ".sig");
        std::string out;
        const std::string shot = t / (std::string("refused-") + c.what + ".png");
        EXPECT_EQ(run("~500 screenshot " + shot + "\n+100 move 370 155\n+100 click left 370 155\n", &out), 0) << out;
        EXPECT_NE(out.find("Patch-Liste verworfen"), std::string::npos) << out;
        EXPECT_TRUE(std::filesystem::exists(shot)) << out;
        EXPECT_TRUE(tree() == before);
        EXPECT_FALSE(std::filesystem::exists(top + "/Nachzug.lst"));
        EXPECT_FALSE(std::filesystem::exists(top + "/PatchLock"));
        for (const auto& e : std::filesystem::directory_iterator(top + "/Download"))
            ADD_FAILURE() << "geladen: " << e.path();
    }
    std::filesystem::copy_file(t / "refused-changed.png", t / "refused.png");
    EXPECT_TRUE(golden("refused.png"));
}

// The installer cut off after two replaced files of the first patch (the
// stand-in for a power cut): the tree is half new, the journal and the
// lock stay. The next start of Nachzug (the server gone by then) rolls it
// back, tells the user, and the tree is byte for byte as before.
TEST_F(NachzugDemo, AnInterruptedInstallationIsHealedAtTheNextStart) {
    NachzugTestServer srv(site, "ok");
    ASSERT_GT(srv.port(), 0);
    server(srv.port());
    const auto before = tree();
    std::string out;
    // The notice's "WEITER", the selection's "INSTALLIEREN" (two patches).
    run("~500 move 262 195\n+100 click left 262 195\n~500 move 375 153\n+100 click left 375 153\n~60000 key Return\n",
        &out, {"TROV_NACHZUG_HALT_AFTER=2"});
    ASSERT_TRUE(std::filesystem::exists(top + "/Nachzug.jnl")) << out;
    EXPECT_TRUE(std::filesystem::exists(top + "/PatchLock"));
    EXPECT_FALSE(tree() == before);

    server(1); // nobody listens: only the healing is left to show
    const std::string shot = t / "healed.png";
    EXPECT_EQ(run("~500 screenshot " + shot + "\n+100 move 370 171\n+100 click left 370 171\n", &out), 0) << out;
    EXPECT_NE(out.find("Eine unterbrochene Patch-Installation"), std::string::npos) << out;
    EXPECT_NE(out.find("R7-TRAEGER-3_2024-1a-1b.exe"), std::string::npos) << out;
    EXPECT_TRUE(tree() == before);
    EXPECT_FALSE(std::filesystem::exists(top + "/Nachzug.jnl"));
    EXPECT_FALSE(std::filesystem::exists(top + "/PatchLock"));
    EXPECT_TRUE(golden("healed.png"));
}

} // namespace test_nachzug_app
