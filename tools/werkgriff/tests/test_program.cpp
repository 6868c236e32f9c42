// The program Werkgriff as a user works it, headless (TROVINPUT,
// TROVSCREENSHOT) on a temporary installation: the working screen, saving
// and closing, the cancel warning, and a foreign lock.
#include "golden_png.h"
#include "test_env_util.h"
#include "tool_run_util.h"
#include "trov_test_dir.h"

#include "plat/archive.h"
#include "plat/process.h"
#include "plat/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace test_werkgriff_program {

namespace fs = std::filesystem;

// A component whose symbol is one layer of a framed square.
std::string werkgriff_mask() {
    std::string m = "4\n";
    for (int row = 0; row < 64; ++row)
        for (int w = 0; w < 4; ++w) {
            unsigned v = (row < 8 || row >= 56) ? 0xFFFF : (w == 0 ? 0xFF00 : w == 3 ? 0x00FF : 0);
            char buf[8];
            std::snprintf(buf, sizeof buf, "%x ", v);
            m += buf;
        }
    return m + "\n";
}

class WerkgriffProgram : public ::testing::Test {
  protected:
    TempDir t{"werkgriff-run"};
    std::string exec = t / "EXEC", temp = t / "TEMP", home = t / "home", place = t / "ablage", src = t / "src";
    void SetUp() override {
        for (const std::string& d : {exec, temp, home, place, src})
            fs::create_directories(d);
        fs::create_symlink(std::string(TROV_BIN_DIR) + "/trovdateiwahl", exec + "/trovdateiwahl");
        trov_write_file(t / "CUROB.TXT", "Ablage\n");
        const std::map<std::string, std::string> files = {
            {"AAAA.QVE", "1 0 0003 0000 0000 120 80 4711 AAAA \xAETr\x84ger Pos. 3\xAF\n"},
            {"AAAA.TIT", "Dachgeschoss\nVariante A\n\n\n"},
            {"AAAA.HIS", "Mo 02.03.2020 (09:05) - angelegt\nDi 03.03.2020 (10:15) - Lastfall 1 gerechnet\n"},
            {"AAAA.MSK", werkgriff_mask()}};
        std::vector<std::string> argv{"/usr/bin/7za", "a", "-t7z", "-bd", "--", place + "/T.XQVE"};
        for (const auto& [name, content] : files) {
            trov_write_file(src + "/" + name, content);
            argv.push_back(name);
        }
        PLAT_SPAWN_OPTS o;
        o.cwd = src.c_str();
        const std::string log = t / "7z.log";
        o.output_file = log.c_str();
        o.stop_pipe = false;
        PLAT_PROC p;
        ASSERT_EQ(plat_spawn(argv, &o, &p), 0);
        ASSERT_EQ(plat_proc_wait(&p), 0);
    }
    bool no_desk_name = false;
    std::string exec_override;
    // Every run's sheets go through the layout check; a case asks it.
    const Layout_Report layout{t / "layout.tsv"};
    std::string start_folder;
    int run(const std::string& script, const std::vector<std::string>& args, std::string* out) {
        trov_write_file(t / "in.txt", script);
        fs::create_directories(t / "run");
        fs::permissions(t / "run", fs::perms::owner_all);
        std::vector<std::string> env = {"EXEC=" + (exec_override.empty() ? exec : exec_override), "DATA=" + std::string(TROV_DATA_DIR), "TEMP=" + temp,
                                        "HOME=" + home, "DRAM=" + temp, "TROVOBJ=" + (t / "CUROB.TXT"),
                                        "NAME=1", "TROVINPUT=" + (t / "in.txt"), "TROVDISPLAY=headless",
                                        "TROVREGISTRY=" + (t / "reg"), "XDG_RUNTIME_DIR=" + (t / "run"),
                                        "PATH=/usr/bin:/bin"};
        if (no_desk_name) env.erase(std::find(env.begin(), env.end(), "NAME=1"));
        layout.into(env);
        std::vector<std::string> argv{std::string(TROV_BIN_DIR) + "/Werkgriff"};
        argv.insert(argv.end(), args.begin(), args.end());
        PLAT_SPAWN_OPTS o;
        o.env = &env;
        o.stop_pipe = false;
        if (!start_folder.empty()) o.cwd = start_folder.c_str();
        const std::string log = t / "out.txt";
        o.output_file = log.c_str();
        PLAT_PROC p;
        if (plat_spawn(argv, &o, &p) != 0) return -100;
        int code = -1;
        if (plat_proc_wait_ms(&p, 60000, &code) != 1) plat_proc_terminate(&p);
        *out = trov_read_file(log);
        return code;
    }
    // The demo's TRAEGER component (data/demo/XQVE and the class's symbol)
    // as <folder>/Traeger.XQVE.
    void make_demo_archive(const std::string& folder) {
        fs::create_directories(folder + "/src");
        for (const auto& e : fs::directory_iterator(std::string(TROV_DEMO_DIR) + "/XQVE"))
            fs::copy_file(e.path(), folder + "/src/" + e.path().filename().string());
        fs::copy_file(std::string(TROV_DEMO_DIR) + "/EXEC/TRAEGER/DATA/TRAEGER.MSK", folder + "/src/AAAA.MSK");
        std::vector<std::string> argv{"/usr/bin/7za", "a", "-t7z", "-bd", "--", folder + "/Traeger.XQVE"};
        for (const auto& e : fs::directory_iterator(folder + "/src"))
            argv.push_back(e.path().filename().string());
        PLAT_SPAWN_OPTS o;
        const std::string srcdir = folder + "/src", log = t / "7d.log";
        o.cwd = srcdir.c_str();
        o.output_file = log.c_str();
        o.stop_pipe = false;
        PLAT_PROC p;
        ASSERT_EQ(plat_spawn(argv, &o, &p), 0);
        ASSERT_EQ(plat_proc_wait(&p), 0);
        fs::remove_all(folder + "/src");
    }
    ::testing::AssertionResult golden(const std::string& shot) {
        return png_equals_new_golden(t / shot, std::string(TROV_WERKGRIFF_FIXTURES) + "/" + shot);
    }
    std::vector<std::string> entries(const std::string& archive) {
        std::vector<PLAT_ARCHIVE_ENTRY> list;
        EXPECT_EQ(plat_archive_list(archive, list), PLAT_ARCHIVE_OK);
        std::vector<std::string> names;
        for (const PLAT_ARCHIVE_ENTRY& e : list)
            names.push_back(e.path);
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string archived_history() {
        fs::create_directories(t / "aus");
        std::vector<std::string> argv{"/usr/bin/7za", "e", "-y", "-bd", "-o" + (t / "aus"), "--", place + "/T.XQVE",
                                      "AAAA.HIS"};
        PLAT_SPAWN_OPTS o;
        const std::string log = t / "7e.log";
        o.output_file = log.c_str();
        o.stop_pipe = false;
        PLAT_PROC p;
        if (plat_spawn(argv, &o, &p) != 0 || plat_proc_wait(&p) != 0) return {};
        return trov_read_file(t / "aus/AAAA.HIS");
    }
};

TEST_F(WerkgriffProgram, WithoutArgumentItEndsAtOnce) {
    std::string out;
    EXPECT_EQ(run("~200 screenshot " + (t / "never.png") + "\n", {}, &out), 0) << out;
    EXPECT_FALSE(fs::exists(t / "never.png")); // no window was drawn
    EXPECT_EQ(out, "");
}

// Client positions: the view area stands at (1, 1); the buttons' centres
// are at y 24: "abbrechen" x 279, "Daten sichern und Fenster schließen"
// x 399; the cancel warning's buttons at (142, 304) and (282, 304).
TEST_F(WerkgriffProgram, WorkingScreenThenSaveAndClose) {
    std::string out;
    const std::string script = "~600 move 399 24\n+100 click left 399 24\n";
    EXPECT_EQ(run(script, {place + "/T.XQVE"}, &out), 0) << out;
    EXPECT_TRUE(fs::exists(place + "/T.XQVE")) << out;
    for (const char* gone : {"/T.~QVE", "/T.busy", "/T.-QVE"})
        EXPECT_FALSE(fs::exists(place + gone)) << gone;
    EXPECT_TRUE(fs::is_empty(home + "/XQVE"));
    const std::string his = archived_history();
    EXPECT_NE(his.find(std::string("Am Schreibtisch 1 ") + CP850("geöffnet")), std::string::npos) << his;
    EXPECT_NE(his.find("Am Schreibtisch 1 geschlossen"), std::string::npos) << his;
    // The current-object file names the component for its programs.
    EXPECT_EQ(trov_read_file(t / "CUROB.TXT"), "Ablage\nTr\x84ger Pos. 3\nDachgeschoss\n\n0\n4711\n\nAAAA\n");
}

// The working screen for the golden: an archive at a fixed place and no
// desk name, so that neither a path nor today's date changes the picture;
// a relative argument is taken from the folder the program starts in.
TEST_F(WerkgriffProgram, WorkingScreen) {
    const std::string fixed = "/tmp/trov-werkgriff-golden";
    std::error_code ec;
    fs::remove_all(fixed, ec);
    fs::create_directories(fixed);
    fs::copy_file(place + "/T.XQVE", fixed + "/T.XQVE");
    no_desk_name = true;
    start_folder = fixed;
    std::string out;
    const std::string script = "~600 screenshot " + (t / "working.png") + "\n"
                               "+100 move 399 24\n+100 click left 399 24\n";
    EXPECT_EQ(run(script, {"T.XQVE"}, &out), 0) << out;
    EXPECT_TRUE(golden("working.png"));
    EXPECT_TRUE(fs::exists(fixed + "/T.XQVE")) << out;
    EXPECT_FALSE(fs::exists(fixed + "/T.busy"));
    fs::remove_all(fixed, ec);
}

TEST_F(WerkgriffProgram, CancelWarningGivesTheWorkUp) {
    std::string out;
    const std::string script = "~600 move 279 24\n+100 click left 279 24\n"
                               "~400 screenshot " + (t / "cancel.png") + "\n"
                               "+100 move 282 304\n+100 click left 282 304\n";
    EXPECT_EQ(run(script, {place + "/T.XQVE"}, &out), 0) << out;
    EXPECT_TRUE(golden("cancel.png"));
    EXPECT_TRUE(fs::exists(place + "/T.XQVE"));
    EXPECT_FALSE(fs::exists(place + "/T.~QVE"));
    EXPECT_FALSE(fs::exists(place + "/T.busy"));
    EXPECT_TRUE(fs::is_empty(home + "/XQVE"));
    // The old content: the opening was not saved.
    EXPECT_EQ(archived_history().find("Am Schreibtisch"), std::string::npos);
}

TEST_F(WerkgriffProgram, ForeignLockShowsItsHolderAndButtonTwoLeavesIt) {
    fs::rename(place + "/T.XQVE", place + "/T.~QVE");
    const std::string foreign = "DESK:\n\xAEPlatz 9\xAF\nNODE:\n\xAE/net/knoten2\xAF\n";
    trov_write_file(place + "/T.busy", foreign);
    std::string out;
    const std::string script = "~600 screenshot " + (t / "lock.png") + "\n"
                               "+100 move 259 299\n+100 click left 259 299\n";
    EXPECT_EQ(run(script, {place + "/T.XQVE"}, &out), 0) << out;
    EXPECT_TRUE(golden("lock.png"));
    EXPECT_EQ(trov_read_file(place + "/T.busy"), foreign);
    EXPECT_TRUE(fs::exists(place + "/T.~QVE"));
    EXPECT_FALSE(fs::exists(place + "/T.XQVE"));
}

// A broken definition is the installation's fault: the reader's line on
// the console, exit code 1, and the archive free again as it was.
TEST_F(WerkgriffProgram, ABrokenDefinitionEndsWithOneAndGivesTheLockBack) {
    fs::create_directories(exec + "/TRAEGER");
    trov_write_file(exec + "/TRAEGER/APP0007.DEF", "#SERVICE\n\xAEK\xAF\n\xAEX.MSK\xAF\n\xAE*\xAF\n\xAENeu\xAF\n"
                                                   "1\nDAT \xAE" "Daten\xAF *.DAT }\n");
    // The archive gets the info file that names the class.
    trov_write_file(src + "/AAAA.info", "PROGHOME:\n\xAETRAEGER\xAF\nAPPNUM:\n7\n");
    std::vector<std::string> argv{"/usr/bin/7za", "a", "-bd", "--", place + "/T.XQVE", "AAAA.info"};
    PLAT_SPAWN_OPTS o;
    o.cwd = src.c_str();
    const std::string log = t / "7a.log";
    o.output_file = log.c_str();
    o.stop_pipe = false;
    PLAT_PROC p;
    ASSERT_EQ(plat_spawn(argv, &o, &p), 0);
    ASSERT_EQ(plat_proc_wait(&p), 0);
    std::string out;
    // The fatal wait takes one key from the event script.
    EXPECT_EQ(run("~800 key Return\n", {place + "/T.XQVE"}, &out), 1) << out;
    EXPECT_NE(out.find("Missing '{' in Category-Description"), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(place + "/T.XQVE"));
    EXPECT_FALSE(fs::exists(place + "/T.~QVE"));
    EXPECT_FALSE(fs::exists(place + "/T.busy"));
    EXPECT_TRUE(fs::is_empty(home + "/XQVE"));
}

// The demo's TRAEGER component with the demo's program folder: the data
// state sheet (a category ticked makes its buttons active), ended with
// "Ende", then saved and closed.
TEST_F(WerkgriffProgram, DemoComponentDataState) {
    const std::string fixed = "/tmp/trov-werkgriff-golden-demo";
    std::error_code ec;
    fs::remove_all(fixed, ec);
    make_demo_archive(fixed);
    exec_override = std::string(TROV_DEMO_DIR) + "/EXEC";
    no_desk_name = true;
    std::string out;
    const std::string script = "~600 move 24 24\n+100 click left 24 24\n~500 move 128 161\n+100 click left 128 161\n"
                               "~400 screenshot " + (t / "datastate.png") + "\n"
                               "+300 move 275 126\n+100 click left 275 126\n~500 move 399 24\n+100 click left 399 24\n";
    EXPECT_EQ(run(script, {fixed + "/Traeger.XQVE"}, &out), 0) << out;
    // With a category ticked every button is shown: side by side, none
    // over another.
    const std::string found = layout.findings("Werkgriff", "Datenzustand");
    EXPECT_EQ(found, "");
    EXPECT_TRUE(golden("datastate.png"));
    EXPECT_TRUE(fs::exists(fixed + "/Traeger.XQVE")) << out;
    EXPECT_FALSE(fs::exists(fixed + "/Traeger.busy"));
    EXPECT_EQ(entries(fixed + "/Traeger.XQVE").size(), 8u);
    fs::remove_all(fixed, ec);
}

// A right click opens the context menu; the component has no program class,
// so "Berechnung" is grey. Escape closes the menu, button 10 ends.
TEST_F(WerkgriffProgram, ContextMenu) {
    const std::string fixed = "/tmp/trov-werkgriff-golden-menu";
    std::error_code ec;
    fs::remove_all(fixed, ec);
    fs::create_directories(fixed);
    fs::copy_file(place + "/T.XQVE", fixed + "/T.XQVE");
    no_desk_name = true;
    std::string out;
    const std::string script = "~600 move 200 250\n+200 click right 200 250\n"
                               "~500 screenshot " + (t / "menu.png") + "\n"
                               "+300 key Escape\n~500 move 399 24\n+100 click left 399 24\n";
    EXPECT_EQ(run(script, {fixed + "/T.XQVE"}, &out), 0) << out;
    EXPECT_TRUE(golden("menu.png"));
    EXPECT_TRUE(fs::exists(fixed + "/T.XQVE")) << out;
    EXPECT_FALSE(fs::exists(fixed + "/T.busy"));
    fs::remove_all(fixed, ec);
}

// The package service from the data state: one category ticked, "Paket",
// OK with the proposed name on the user's desktop folder: a compressed,
// uuencoded package there, its message confirmed, then saved and closed.
TEST_F(WerkgriffProgram, PackageServiceWritesTheProposedFile) {
    make_demo_archive(place + "/demo");
    exec_override = std::string(TROV_DEMO_DIR) + "/EXEC";
    std::string out;
    const std::string script = "~600 move 24 24\n+100 click left 24 24\n~500 move 128 161\n+100 click left 128 161\n"
                               "~300 move 140 126\n+100 click left 140 126\n~500 move 352 292\n+100 click left 352 292\n"
                               "~800 key Return\n~500 move 275 126\n+100 click left 275 126\n"
                               "~500 move 399 24\n+100 click left 399 24\n";
    EXPECT_EQ(run(script, {place + "/demo/Traeger.XQVE"}, &out), 0) << out;
    const std::string pkg = trov_read_file(home + "/Desktop/Hallentr\xC3\xA4ger Ach.ppd");
    EXPECT_EQ(pkg.rfind("\r\nbegin 666 QVE-Postpack\r\n", 0), 0u) << pkg.substr(0, 60);
    EXPECT_FALSE(fs::exists(temp + "/POSTPACK.PCK"));
    EXPECT_TRUE(fs::exists(place + "/demo/Traeger.XQVE"));
    EXPECT_FALSE(fs::exists(place + "/demo/Traeger.busy"));
}

} // namespace test_werkgriff_program
