// The desktop program headless on the demo installation with an event
// script: "Büro" occupied on the start screen, the tool bar's sixth button
// without an active object (a backup from the demo's medium loaded, the
// pictures), then "Ende" and " ja ": exit code 0, the top folder's index
// written and the desk given back.
#include "demo_env_util.h"
#include "desk_test_util.h"

#include "golden_png.h"
#include "script_run_util.h"

#include "plat/env.h"
#include "plat/process.h"
#include "plat/registry.h"
#include "qvereg.h"

#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <cctype>

#include "plat/clock.h"
#include "plat/png.h"

namespace deskmain_run_test {

namespace fs = std::filesystem;

// The demo installation in the folder and the environment the desktop
// runs in there (headless, the patch question answered).
struct DeskRunInstallation {
    std::string demo;
    std::vector<std::string> env;
};
DeskRunInstallation lay_out_run_installation(const TempDir& dir) {
    DeskRunInstallation inst;
    const std::string& demo = inst.demo = dir / "demo";
    std::vector<std::string>& env = inst.env;
    EXPECT_EQ(run_make_demo(TROV_MAKE_DEMO, demo, std::string(TROV_DATA_OUT) + "/../bin", TROV_DATA_OUT,
                            dir / "make_demo.txt"),
              "");
    for (const std::string& e : plat_env_native()) {
        const std::string name = e.substr(0, e.find('='));
        if (name.rfind("TROV", 0) == 0 || name == "DISPLAY" || name == "EXEC" || name == "DATA" || name == "DRAW" ||
            name == "TEMP" || name == "TMPNR" || name == "NAME" || name == "DRAM" || name == "ROOT" || name == "WORK")
            continue;
        env.push_back(e);
    }
    std::string reg, win;
    for (const std::string& e : demo_env_exports(demo)) {
        if (e.rfind("TROVREGISTRY=", 0) == 0) reg = e.substr(13);
        if (e.rfind("TROVWIN=", 0) == 0) win = e.substr(8);
        if (e.rfind("NAME=", 0) == 0 || e.rfind("DRAM=", 0) == 0 || e.rfind("TEMP=", 0) == 0 ||
            e.rfind("ROOT=", 0) == 0 || e.rfind("WORK=", 0) == 0)
            continue;
        env.push_back(e);
    }
    EXPECT_FALSE(win.empty());
    env.push_back("EXEC=" + win + "/EXEC");
    env.push_back("DATA=" + win + "/DATA");
    env.push_back("TROVDISPLAY=headless");
    {
        // The patch question has been answered on this workstation.
        std::string old;
        const bool had = plat_env_get("TROVREGISTRY", old);
        plat_env_set("TROVREGISTRY", reg.c_str());
        EXPECT_EQ(QVESetUserString("NachzugAutoMode", "-1"), 1);
        plat_env_set("TROVREGISTRY", had ? old.c_str() : nullptr);
    }
    return inst;
}

TEST(DeskMainRun, SixthButtonLoadsABackupOfAnotherDeskAndEndsInOrder) {
    TempDir dir("deskmainrun");
    ASSERT_TRUE(dir.ok());
    const DeskRunInstallation inst = lay_out_run_installation(dir);
    ASSERT_FALSE(HasFailure());
    const std::string& demo = inst.demo;
    const std::vector<std::string>& env = inst.env;
    const std::string root = demo + "/TROV/USER.1/ROOT";
    struct stat before {};
    ASSERT_EQ(stat((root + "/#DESKTOP").c_str(), &before), 0);
    // The sixth button with nothing active: the source "Sicherungspfade",
    // the demo's medium confirmed, the column backed up on desk "Statik"
    // chosen and loaded with its input data.
    const std::string sheet = dir / "backups.png";
    const std::string loaded = dir / "loaded.png";
    const std::string script = Script_Click("528 290") +
                               "~2500 move 600 500\n"
                               "~500 move 212 22\n~300 click left 212 22\n" +
                               Script_Click("260 65") + Script_Click("619 328") +
                               Script_Shot(sheet, "600 650") +
                               Script_Click("420 315") + Script_Click("667 242") + Script_Click("459 320") +
                               Script_Shot(loaded, "600 650") +
                               Script_Click("516 22") + Script_Click("565 425");
    std::string out;
    const int code = Run_With_Event_Script(std::string(TROV_DATA_OUT) + "/../bin/qvedesk", {}, script, dir.path(), env,
                                           &out, 120000);
    EXPECT_EQ(code, 0) << out;
    const std::string goldens = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/deskmain/";
    EXPECT_TRUE(png_equals_new_golden(sheet, goldens + "backups.png"));
    EXPECT_TRUE(png_equals_new_golden(loaded, goldens + "backup_loaded.png"));
    // A backup of another desk always comes back as a new component of the
    // open folder: a new index line with the column's name, its input data.
    const std::string index = trov_read_file(root + "/#DESKTOP");
    const size_t at = index.find("\xAESt\x81tze");
    ASSERT_NE(at, std::string::npos) << index;
    const size_t line = index.rfind('\n', at) + 1;
    char name[8] = {};
    ASSERT_EQ(std::sscanf(index.c_str() + line, "%*d %*d %*x %*x %*x %*d %*d %*d %4s", name), 1);
    EXPECT_TRUE(fs::exists(root + "/" + name + ".DEF")) << name;
    // The index written at the end, the desk given back.
    struct stat after {};
    ASSERT_EQ(stat((root + "/#DESKTOP").c_str(), &after), 0);
    EXPECT_GE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_TRUE(after.st_mtim.tv_sec > before.st_mtim.tv_sec || after.st_mtim.tv_nsec > before.st_mtim.tv_nsec);
    EXPECT_FALSE(fs::exists(demo + "/TROV/USER.1/LOCKFILE"));
    EXPECT_FALSE(fs::exists(demo + "/TROV/LOCATION.BAT"));
}

// A right click that comes while the pointer rests on the desk: the press
// ends the rest, and the menu of the chosen component opens even when the
// release was already waiting behind the press (a busy machine hands both
// over at once). Escape closes it; "Ende" and " ja " end the run.
TEST(DeskMainRun, RightClickDuringTheRestOpensTheMenu) {
    TempDir dir("deskmainright");
    ASSERT_TRUE(dir.ok());
    const DeskRunInstallation inst = lay_out_run_installation(dir);
    ASSERT_FALSE(HasFailure());
    const std::string menu = dir / "menu.png";
    const std::string script = Script_Click("528 290") + "~2500 move 600 500\n" + Script_Click("75 145") +
                               "~300 move 500 450\n~700 click right 500 450\n~600 screenshot " + menu + "\n" +
                               "~300 key Escape\n" + Script_Click("516 22") + Script_Click("565 425");
    std::string out;
    const int code = Run_With_Event_Script(std::string(TROV_DATA_OUT) + "/../bin/qvedesk", {}, script, dir.path(),
                                           inst.env, &out, 120000);
    EXPECT_EQ(code, 0) << out;
    EXPECT_TRUE(png_equals_new_golden(menu, std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/deskmain/rest_menu.png"));
}

// The close box: refused with its notice while the desk choice stands;
// on the desk it asks as "Ende" does, and " ja " ends with the index written
// and the desk given back (0x8000 keeps 0 in the 8 bits of an exit code).
TEST(DeskMainRun, CloseBoxRefusedDuringTheDeskChoiceThenEnds) {
    TempDir dir("deskmainclose");
    ASSERT_TRUE(dir.ok());
    const DeskRunInstallation inst = lay_out_run_installation(dir);
    ASSERT_FALSE(HasFailure());
    const std::string desk = inst.demo + "/TROV/USER.1";
    struct stat before {};
    ASSERT_EQ(stat((desk + "/ROOT/#DESKTOP").c_str(), &before), 0);
    const std::string refused = dir / "refused.png";
    const std::string script = "~1500 close\n" + Script_Shot(refused, "600 560") + "~300 key Return\n" +
                               Script_Click("528 290") + "~2500 close\n" + Script_Click("565 425");
    std::string out;
    const int code = Run_With_Event_Script(std::string(TROV_DATA_OUT) + "/../bin/qvedesk", {}, script, dir.path(),
                                           inst.env, &out, 120000);
    EXPECT_EQ(code, 0) << out;
    EXPECT_TRUE(png_equals_new_golden(refused, std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/deskmain/close_refused.png"));
    EXPECT_FALSE(fs::exists(desk + "/LOCKFILE"));
    struct stat after {};
    ASSERT_EQ(stat((desk + "/ROOT/#DESKTOP").c_str(), &after), 0);
    EXPECT_TRUE(after.st_mtim.tv_sec > before.st_mtim.tv_sec ||
                (after.st_mtim.tv_sec == before.st_mtim.tv_sec && after.st_mtim.tv_nsec > before.st_mtim.tv_nsec));
}

// The session's end while the desk stands, by SIGTERM and by the window
// system (log-off): what the close box saves, without its questions, and
// exit code 0.
TEST(DeskMainRun, SessionEndSavesAndEndsWithZero) {
    for (const bool by_signal : {true, false}) {
        SCOPED_TRACE(by_signal ? "SIGTERM" : "window system");
        TempDir dir("deskmainterm");
        ASSERT_TRUE(dir.ok());
        DeskRunInstallation inst = lay_out_run_installation(dir);
        ASSERT_FALSE(HasFailure());
        const std::string desk = inst.demo + "/TROV/USER.1";
        struct stat before {};
        ASSERT_EQ(stat((desk + "/ROOT/#DESKTOP").c_str(), &before), 0);
        const std::string input = dir / "in.txt";
        // The picture is taken once the desktop waits in its main sheet.
        const std::string up = dir / "up.png";
        write_file(input, Script_Click("528 290") + "~1000 screenshot " + up + "\n" +
                              (by_signal ? "hold\n" : "~500 shutdown\nhold\n"));
        inst.env.push_back("TROVINPUT=" + input);
        PLAT_SPAWN_OPTS o;
        o.env = &inst.env;
        o.cwd = dir.path().c_str();
        const std::string log = dir / "run.log";
        o.output_file = log.c_str();
        o.stop_pipe = false;
        PLAT_PROC proc;
        ASSERT_EQ(plat_spawn({std::string(TROV_DATA_OUT) + "/../bin/qvedesk"}, &o, &proc), 0);
        // The desk occupied and the start done (the desktop waits in its main
        // sheet: the picture is there).
        const uint64_t t0 = plat_clock_ms();
        while (!fs::exists(up) && plat_clock_ms() - t0 < 60000) plat_sleep_ms(50);
        ASSERT_TRUE(fs::exists(up)) << read_file(log);
        ASSERT_TRUE(fs::exists(desk + "/LOCKFILE")) << read_file(log);
        if (by_signal) {
            ASSERT_EQ(kill(proc.pid, SIGTERM), 0);
        }
        int code = -1;
        ASSERT_EQ(plat_proc_wait_ms(&proc, 30000, &code), 1) << read_file(log);
        EXPECT_EQ(code, 0) << read_file(log);
        EXPECT_FALSE(fs::exists(desk + "/LOCKFILE"));
        struct stat after {};
        ASSERT_EQ(stat((desk + "/ROOT/#DESKTOP").c_str(), &after), 0);
        EXPECT_TRUE(after.st_mtim.tv_sec > before.st_mtim.tv_sec ||
                    (after.st_mtim.tv_sec == before.st_mtim.tv_sec && after.st_mtim.tv_nsec > before.st_mtim.tv_nsec));
    }
}

// One run on the desk: programs the desktop starts see the frame in
// TROVQVEWND (an inherited value replaced); a larger frame rebuilds the
// main sheet at its size (the picture), the old size rebuilds it again and
// "Ende" still ends there; the navigation list is read at the desk's
// start-up and again at start step 21 (two reads of NAVIGATE.REM before
// anything else could read it).
TEST(DeskMainRun, FrameHandleResizeAndNavigationReads) {
    TempDir dir("deskmainresize");
    ASSERT_TRUE(dir.ok());
    DeskRunInstallation inst = lay_out_run_installation(dir);
    ASSERT_FALSE(HasFailure());
    const std::string ram = inst.demo + "/TROV/USER.1/RAM";
    write_file(ram + "/NAVIGATE.REM", "");
    // The object viewer stands for any program the desktop starts.
    std::string exec;
    for (const std::string& e : inst.env)
        if (e.rfind("EXEC=", 0) == 0) exec = e.substr(5);
    ASSERT_FALSE(exec.empty());
    const std::string seen = dir / "wnd.txt", seen_tmp = dir / "wnd.tmp";
    write_file(exec + "/Objektblick",
               "#!/bin/sh\nprintf '%s' \"$TROVQVEWND\" > '" + seen_tmp + "'\nmv '" + seen_tmp + "' '" + seen + "'\n");
    ASSERT_EQ(chmod((exec + "/Objektblick").c_str(), 0755), 0);
    inst.env.push_back("TROVQVEWND=4711");

    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, ram.c_str(), IN_CLOSE_NOWRITE), 0);

    const std::string resized = dir / "resized.png";
    // The pointer waits on the tool column (moves there end no edit of the
    // sheet), so that the resize comes while the sheet waits; then the
    // viewer's icon in the tool column, twice; "Ende" and " ja ".
    const std::string script = Script_Click("528 290") + "~1000 move 950 700\n~1500 resize 900 700\n" +
                               Script_Shot(resized, "860 680") + "~500 move 857 517\n+200 dblclick left 857 517\n" +
                               Script_Click("516 22") + Script_Click("504 382");
    std::string out;
    const int code = Run_With_Event_Script(std::string(TROV_DATA_OUT) + "/../bin/qvedesk", {}, script, dir.path(),
                                           inst.env, &out, 40000);
    EXPECT_EQ(code, 0) << out;
    EXPECT_TRUE(png_equals_new_golden(resized, std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/deskmain/resized.png"));

    // The frame handle as a decimal number, not the inherited value.
    const uint64_t t0 = plat_clock_ms();
    while (!fs::exists(seen) && plat_clock_ms() - t0 < 10000) plat_sleep_ms(50);
    const std::string handle = read_file(seen);
    EXPECT_FALSE(handle.empty()) << out;
    EXPECT_NE(handle, "4711");
    EXPECT_NE(handle, "0");
    for (char c : handle)
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || c == '-') << handle;

    int reads = 0;
    alignas(struct inotify_event) char events[4096];
    for (ssize_t n; (n = read(watch, events, sizeof events)) > 0;)
        for (ssize_t at = 0; at < n;) {
            const auto* ev = reinterpret_cast<const struct inotify_event*>(events + at);
            if (ev->len && std::string(ev->name) == "NAVIGATE.REM") ++reads;
            at += ssize_t(sizeof(struct inotify_event) + ev->len);
        }
    close(watch);
    EXPECT_EQ(reads, 2);
}

// SIGTERM while the desk choice still stands (before the whole signal
// handling): the desktop's own end, not the window library's bare stop.
// Exit code 0, the desk management lock and the temp number's marks given
// back, and nothing written over what was not read yet (the navigation
// list, the top folder's index).
TEST(DeskMainRun, SigtermDuringTheDeskChoiceEndsInOrder) {
    TempDir dir("deskmainearlyterm");
    ASSERT_TRUE(dir.ok());
    DeskRunInstallation inst = lay_out_run_installation(dir);
    ASSERT_FALSE(HasFailure());
    const std::string top = inst.demo + "/TROV", desk = top + "/USER.1";
    const std::string navigation = "1 \xAE" "Neubau\xAF\n   \xAE" "C:\\ROOT\\X\xAF\n";
    write_file(desk + "/RAM/NAVIGATE.REM", navigation);
    struct stat before {};
    ASSERT_EQ(stat((desk + "/ROOT/#DESKTOP").c_str(), &before), 0);
    // The marks of temp numbers in the installation's TEMP folder.
    auto temp_marks = [](const std::string& folder) {
        std::vector<std::string> marks;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder, ec))
            if (e.path().filename().string().rfind("#", 0) == 0) marks.push_back(e.path().filename().string());
        std::sort(marks.begin(), marks.end());
        return marks;
    };
    const std::vector<std::string> marks_before = temp_marks(top + "/TEMP");
    const std::string input = dir / "in.txt", choice = dir / "choice.png";
    write_file(input, "~1000 screenshot " + choice + "\nhold\n");
    inst.env.push_back("TROVINPUT=" + input);
    PLAT_SPAWN_OPTS o;
    o.env = &inst.env;
    o.cwd = dir.path().c_str();
    const std::string log = dir / "run.log";
    o.output_file = log.c_str();
    o.stop_pipe = false;
    PLAT_PROC proc;
    ASSERT_EQ(plat_spawn({std::string(TROV_DATA_OUT) + "/../bin/qvedesk"}, &o, &proc), 0);
    const uint64_t t0 = plat_clock_ms();
    while (!fs::exists(choice) && plat_clock_ms() - t0 < 60000) plat_sleep_ms(50);
    ASSERT_TRUE(fs::exists(choice)) << read_file(log);
    const bool managed = fs::exists(top + "/LOCATION.BAT");
    ASSERT_EQ(kill(proc.pid, SIGTERM), 0);
    int code = -1;
    ASSERT_EQ(plat_proc_wait_ms(&proc, 30000, &code), 1) << read_file(log);
    EXPECT_EQ(code, 0) << read_file(log);
    if (managed) {
        EXPECT_FALSE(fs::exists(top + "/LOCATION.BAT"));
    }
    EXPECT_FALSE(fs::exists(desk + "/LOCKFILE"));
    EXPECT_EQ(read_file(desk + "/RAM/NAVIGATE.REM"), navigation);
    struct stat after {};
    ASSERT_EQ(stat((desk + "/ROOT/#DESKTOP").c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(temp_marks(top + "/TEMP"), marks_before);
}

// scripts/run-system without a display: the German hint, the start chain
// once headless ("Büro" occupied, "Ende", " ja "), the picture of the desk
// and exit code 0.
TEST(DeskMainRun, RunSystemWithoutDisplay) {
    TempDir dir("runsystem");
    ASSERT_TRUE(dir.ok());
    const DeskRunInstallation inst = lay_out_run_installation(dir);
    ASSERT_FALSE(HasFailure());
    std::vector<std::string> env;
    for (const std::string& e : plat_env_native()) {
        const std::string name = e.substr(0, e.find('='));
        if (name.rfind("TROV", 0) == 0 || name == "DISPLAY" || name == "EXEC" || name == "DATA") continue;
        env.push_back(e);
    }
    PLAT_SPAWN_OPTS o;
    o.env = &env;
    const std::string log = dir / "run.txt";
    o.output_file = log.c_str();
    o.stop_pipe = false;
    PLAT_PROC proc;
    ASSERT_EQ(plat_spawn({"/bin/bash", TROV_RUN_SYSTEM, inst.demo}, &o, &proc), 0);
    int code = -1;
    if (plat_proc_wait_ms(&proc, 240000, &code) != 1) plat_proc_terminate(&proc, 200);
    const std::string out = read_file(log);
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(out.find("Der Desktop braucht eine X-Anzeige."), std::string::npos) << out;
    EXPECT_NE(out.find(". " + inst.demo + "/trov.env; qvestart"), std::string::npos) << out;
    EXPECT_NE(out.find("QVE-Start: Ende 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Bild des Schreibtisches: " + inst.demo + "/qvedesk.png"), std::string::npos) << out;
    EXPECT_NE(out.find("Exit-Code: 0\n"), std::string::npos) << out;
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_EQ(plat_png_read((inst.demo + "/qvedesk.png").c_str(), px, &w, &h), 0);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    // The demo's own registry was not the one used: no answer stored there.
    std::string old;
    const bool had = plat_env_get("TROVREGISTRY", old);
    plat_env_set("TROVREGISTRY", (inst.demo + "/registry").c_str());
    char value[10] = "";
    QVEGetUserString("LastDesktop", value, sizeof value);
    plat_env_set("TROVREGISTRY", had ? old.c_str() : nullptr);
    EXPECT_STREQ(value, "");
}

} // namespace deskmain_run_test

namespace deskmain_run_test {

// Multiple choice as a user works it: the mode turned on, the beam and the
// project folder chosen by a click each, "Datenkategorien sichern" with the
// input data preselected, the demo's medium, "Sicherung starten": every
// component of the two (the folder's recursively) is backed up, and only
// the saved category's changed bit is cleared.
TEST(DeskMainRun, MultipleChoiceBacksUpTheChosenObjects) {
    TempDir dir("deskmainmc");
    ASSERT_TRUE(dir.ok());
    const DeskRunInstallation inst = lay_out_run_installation(dir);
    ASSERT_FALSE(HasFailure());
    const std::string medium = inst.demo + "/TROV/SICHERUNG";
    auto backups = [&] {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(medium))
            if (e.is_regular_file()) names.insert(e.path().filename().string());
        return names;
    };
    const std::set<std::string> before = backups();
    const std::string chosen = dir / "chosen.png";
    const std::string script = Script_Click("528 290") +
                               "~2500 move 600 500\n"
                               "~500 move 440 22\n~300 click left 440 22\n" + Script_Click("612 465") +
                               Script_Click("70 145") + Script_Click("205 145") + Script_Click("350 145") +
                               Script_Shot(chosen, "600 650") +
                               Script_Click("212 22") + Script_Click("611 484") + Script_Click("619 328") +
                               Script_Click("651 476") + "~1000 key Return\n" +
                               Script_Click("516 22") + "~1000 key Return\n" +
                               Script_Click("516 22") + Script_Click("565 425");
    std::string out;
    const int code = Run_With_Event_Script(std::string(TROV_DATA_OUT) + "/../bin/qvedesk", {}, script, dir.path(),
                                           inst.env, &out, 120000);
    EXPECT_EQ(code, 0) << out;
    // The notes ("Besprechung") are never chosen: two red frames.
    EXPECT_TRUE(png_equals_new_golden(chosen, std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/deskmain/chosen.png"));
    const std::set<std::string> after = backups();
    std::string listed;
    for (const std::string& n : after) listed += n + " ";
    // Backups "<object id>.<desk>" of every component with input data: the
    // beam (1) and, inside the folder, the purlin (7, replaced), the two
    // columns (8, 9) and in "Anbau" the trimmer (12); those without input
    // data (11, 13) have nothing to save.
    for (const char* name : {"1.1", "7.1", "8.1", "9.1", "12.1"}) EXPECT_TRUE(after.count(name)) << name << ": " << listed;
    for (const char* name : {"8.1", "9.1", "12.1"}) EXPECT_FALSE(before.count(name)) << name;
    EXPECT_FALSE(after.count("11.1") || after.count("13.1")) << listed;
    const std::string header = trov_read_file(medium + "/1.1");
    EXPECT_NE(header.find("ABCD"), std::string::npos) << header;
    // Its changed-data mask 0007 lost only the input data's bit.
    const std::string index = trov_read_file(inst.demo + "/TROV/USER.1/ROOT/#DESKTOP");
    EXPECT_NE(index.find("1 101 0006 0000"), std::string::npos) << index;
}

} // namespace deskmain_run_test
