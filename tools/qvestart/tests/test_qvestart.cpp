// The start program: the whole chain up to the start script, and its table
// of cases (installation values, maintenance lock, a running desktop, the
// numbered copies, the patch folder, the patch check), the patch run in its
// private folder, and the role taken from the own path.
#include "chain_fixture.h"
#include "startchain.h"

#include "journal.h"

#include <plat/display.h>
#include <plat/events.h>
#include <plat/sysinfo.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/wait.h>

// The fixture's names for this file only: the test files of a program
// are compiled together.
namespace qvestart_tests {
using namespace chaintest;

namespace {

class Start : public Installation {
  protected:
    // The console stage replaced by the stand-in: it shows what it was
    // handed and ends.
    void standin_console() {
        fs::remove(exec + "/_qvestrt");
        fs::copy_file(k_standin, exec + "/_qvestrt");
    }
    // The stand-in's log once the console stage has ended ("" when it
    // never came).
    std::string console_log() {
        if (!wait_until([&] {
                std::string s = slurp(standin_log);
                size_t p = s.find("start _qvestrt");
                return p != std::string::npos && s.find("\nend ", p) != std::string::npos;
            }))
            return "";
        return slurp(standin_log);
    }
    // The part of the log one program wrote.
    std::string part_of(const std::string& log, const std::string& name) {
        size_t a = log.find("start " + name + "\n");
        if (a == std::string::npos) return "";
        size_t b = log.find("\nstart ", a + 1);
        return log.substr(a, b == std::string::npos ? std::string::npos : b - a);
    }
    std::vector<std::string> copies() {
        std::vector<std::string> out;
        for (const std::string& n : temp_entries())
            if (n.size() >= 4 && n.compare(n.size() - 4, 4, ".log") != 0) out.push_back(n);
        return out;
    }
};

std::string auto_figure() {
    uint64_t total = 0;
    plat_memory_total(&total);
    return std::to_string(Start_Auto_Memory((long long)(total / 1048576)));
}

TEST_F(Start, TheChainReachesTheStartScript) {
    set_install("TROVNET", t / "NET");
    ASSERT_EQ(qvestart(), 0) << slurp(out);
    std::string env = script_env();
    ASSERT_FALSE(env.empty()) << slurp(out);
    EXPECT_EQ(env_of(env, "TROVTOP", ""), top);
    EXPECT_EQ(env_of(env, "TROVWIN", ""), win);
    EXPECT_EQ(env_of(env, "TROVNET", ""), t / "NET");
    EXPECT_EQ(env_of(env, "TROVMEM", ""), auto_figure());
    EXPECT_EQ(env_of(env, "PATH", "").rfind(exec + ":", 0), 0u) << env_of(env, "PATH", "");
    EXPECT_EQ(user_value("TROVMEM"), "0");
    // the copy has run and the console stage removed it
    EXPECT_TRUE(wait_until([&] { return !fs::exists(top + "/TEMP/QVEX0000"); }));
    EXPECT_TRUE(fs::exists(top + "/TEMP/QVEX0000.log"));
    EXPECT_TRUE(copies().empty());
}

// A patch installation cut off after two replaced files (a child killed
// in the middle, its lock left behind): the start rolls it back before the
// desktop, tells the user, removes the stale lock and goes on; the tree is
// byte for byte as before. A journal that a living installer holds is left
// alone.
TEST_F(Start, AnInterruptedPatchIsRolledBackBeforeTheDesktop) {
    const std::string prog = exec + "/TRAEGER";
    fs::create_directories(prog);
    write(prog + "/TRAEGER.EXE", "altes Programm");
    write(prog + "/ALT.DLL", "alte Bibliothek");
    write(prog + "/VERSION", "R7-TRAEGER 3/2024\n");
    auto tree = [&] {
        std::map<std::string, std::string> m;
        for (auto it = fs::recursive_directory_iterator(win); it != fs::recursive_directory_iterator(); ++it)
            m[it->path().string()] = it->is_symlink() ? "link" : it->is_directory() ? "dir" : slurp(it->path().string());
        return m;
    };
    const auto before = tree();
    auto interrupted = [&] {
        fflush(stdout);
        pid_t child = fork();
        if (child == 0) {
            Nachzug_Transaction tx(top, win, "R7-TRAEGER-3_2024-1a-1b.exe");
            tx.replace_file(prog + "/TRAEGER.EXE", "", "neues Programm", 0755);
            tx.make_folder(prog + "/NEU");
            tx.replace_file(prog + "/NEU/HILFE.HTM", "", "neue Hilfe", 0644);
            tx.delete_file(prog + "/ALT.DLL");
            tx.replace_file(prog + "/VERSION", "", "R7-TRAEGER 3/2024-1b\n", 0644);
            Nachzug_Halt_After = 2;
            tx.run();
            _exit(1);
        }
        return child;
    };
    pid_t child = interrupted();
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    write(top + "/PatchLock", "Installationsarbeiten!\n");
    ASSERT_TRUE(fs::exists(top + "/Nachzug.jnl"));
    ASSERT_FALSE(tree() == before);

    ASSERT_EQ(qvestart(), 0) << slurp(out);
    const std::string msg = slurp(out);
    EXPECT_NE(msg.find("Eine unterbrochene Patch-Installation\n(R7-TRAEGER-3_2024-1a-1b.exe)\nwurde rückgängig gemacht."),
              std::string::npos)
        << msg;
    EXPECT_TRUE(tree() == before);
    EXPECT_FALSE(fs::exists(top + "/Nachzug.jnl"));
    EXPECT_FALSE(fs::exists(top + "/PatchLock"));
    EXPECT_FALSE(script_env().empty()) << msg; // the chain went on to the desktop's script

    // A journal held by a running installer: untouched, the start refused
    // by the lock as always.
    const std::string journal = top + "/Nachzug.jnl";
    write(journal, "NACHZUG-JOURNAL 1\nPATCH x\nN EXEC/TRAEGER/TRAEGER.EXE - EXEC/TRAEGER/TRAEGER.EXE.~nachzug-neu1-0\n");
    int held = open(journal.c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    write(top + "/PatchLock", "Installationsarbeiten!\n");
    fs::remove(out);
    EXPECT_EQ(qvestart(), 0);
    EXPECT_NE(slurp(out).find("Wartungsarbeiten"), std::string::npos) << slurp(out);
    EXPECT_TRUE(fs::exists(journal));
    EXPECT_EQ(slurp(prog + "/TRAEGER.EXE"), "altes Programm");
    close(held);
    fs::remove(journal);
    fs::remove(top + "/PatchLock");
}

TEST_F(Start, MissingInstallationValuesEndWith2) {
    plat_reg_delete_value(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH\\INST", "TROVTOP");
    EXPECT_EQ(qvestart(), 2);
    std::string msg = slurp(out);
    EXPECT_NE(msg.find("Fehler der QVE-Einstellungen"), std::string::npos) << msg;
    EXPECT_NE(msg.find("TROVTOP=*** nicht definiert ***"), std::string::npos) << msg;
    EXPECT_NE(msg.find("TROVWIN=" + win), std::string::npos) << msg;
    EXPECT_TRUE(copies().empty());
}

TEST_F(Start, MaintenanceLockInAnySpellingRefusesTheStart) {
    standin_console();
    set_user("NachzugAutoMode", "1");
    for (const char* name : {"Patchlock", "PatchLock", "PATCHLOCK"}) {
        SCOPED_TRACE(name);
        write(top + "/" + name, "");
        fs::remove(out);
        EXPECT_EQ(qvestart(), 0);
        std::string msg = slurp(out);
        EXPECT_NE(
            msg.find(
                "Warnung: Am QVE-System werden zur Zeit wichtige\nWartungsarbeiten durchgeführt."),
            std::string::npos)
            << msg;
        fs::remove(top + "/" + name);
    }
    plat_sleep_ms(200);
    EXPECT_TRUE(copies().empty());
    EXPECT_FALSE(fs::exists(standin_log)); // neither patch run nor console stage
}

TEST_F(Start, ARunningDesktopIsRaisedAndNothingElseHappens) {
    standin_console();
    PLAT_WINDOW_OPTS o;
    o.width = o.height = 20;
    o.title = "QVE - Kalmwerk - trov GmbH [1]"; // the title with the desk after it
    PLAT_FRAME_OPTS fo;
    fo.show = PLAT_SHOW_MINIMIZED;
    PLAT_WINDOW* desk = plat_frame_create(&o, &fo);
    ASSERT_NE(desk, nullptr);
    ASSERT_TRUE(plat_window_minimized(desk));
    EXPECT_EQ(qvestart(), 1) << slurp(out);
    bool raised = false;
    PLAT_EVENT ev;
    wait_until(
        [&] {
            while (plat_events_next(desk, &ev, 50) == 1)
                raised |= ev.type == PLAT_EV_RAISE;
            return raised && !plat_window_minimized(desk);
        },
        5000);
    EXPECT_TRUE(raised);
    EXPECT_FALSE(plat_window_minimized(desk));
    plat_window_destroy(desk);
    EXPECT_TRUE(copies().empty());
    EXPECT_FALSE(fs::exists(standin_log));
    // gone: the start goes ahead
    EXPECT_EQ(qvestart(), 0);
    EXPECT_FALSE(console_log().empty());
}

TEST_F(Start, TheFirstFreeNumberIsTakenAndHandedToTheConsoleStage) {
    standin_console();
    for (int n = 0; n < 3; ++n)
        write(top + "/TEMP/QVEX000" + std::to_string(n), "taken");
    ASSERT_EQ(qvestart(), 0) << slurp(out);
    std::string log = part_of(console_log(), "_qvestrt");
    EXPECT_EQ(lines_with(log, "arg "), std::vector<std::string>{"1 " + top + "/TEMP/QVEX0003"})
        << log;
    // the copy is our program, started in a console of its own
    EXPECT_EQ(slurp(top + "/TEMP/QVEX0003"), slurp(k_bin + "/qvestart"));
    EXPECT_TRUE(fs::exists(top + "/TEMP/QVEX0003.log"));
    EXPECT_EQ(slurp(top + "/TEMP/QVEX0000"), "taken");
}

TEST_F(Start, AllNumbersTakenFallsBackToTheConsoleStageWithoutPath) {
    standin_console();
    for (int n = 0; n <= 9999; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "/QVEX%04d", n);
        std::ofstream(top + "/TEMP" + name);
    }
    ASSERT_EQ(qvestart(), 0) << slurp(out);
    std::string msg = slurp(out);
    EXPECT_NE(msg.find("Es kann kein Startprogramm in\n" + top + "/TEMP/QVEX\nangelegt werden."),
              std::string::npos)
        << msg;
    std::string log = part_of(console_log(), "_qvestrt");
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(lines_with(log, "arg ").empty()) << log;
}

TEST_F(Start, PatchFolderStartsItsStartProgramAndMakesNoCopy) {
    fs::create_directories(exec + "/PATCH");
    fs::copy_file(k_standin, exec + "/PATCH/_qvestart");
    ASSERT_EQ(qvestart(), 0) << slurp(out);
    ASSERT_TRUE(wait_until([&] { return slurp(standin_log).find("\nend ") != std::string::npos; }));
    std::string log = slurp(standin_log);
    EXPECT_EQ(lines_with(log, "start "), std::vector<std::string>{"_qvestart"});
    EXPECT_EQ(lines_with(log, "dir "), std::vector<std::string>{exec + "/PATCH"});
    EXPECT_TRUE(lines_with(log, "arg ").empty());
    // only the console log of the started program
    EXPECT_EQ(temp_entries(), std::vector<std::string>{"_qvestart.log"});
}

TEST_F(Start, PatchCheckDueByListOrAutomaticMode) {
    standin_console();
    struct Row {
        const char* mode; // null: missing
        bool list;        // Nachzug.lst in the top folder
        bool due;
    } rows[] = {{"1", false, true},      {" 1", false, true},   {"1 ", false, true},
                {"2", false, false},     {"", false, false},    {"-1", false, false},
                {nullptr, false, false}, {nullptr, true, true}, {"-1", true, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.mode ? "\"" + std::string(r.mode) + "\"" : "<fehlt>") +
                     (r.list ? " + Liste" : ""));
        fs::remove(standin_log);
        set_user("NachzugAutoMode", r.mode);
        if (r.list)
            write(top + "/Nachzug.lst", "");
        else
            fs::remove(top + "/Nachzug.lst");
        ASSERT_EQ(qvestart(), 0) << slurp(out);
        std::string log = console_log();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(!part_of(log, "Nachzug").empty(), r.due) << log;
    }
}

TEST_F(Start, PatchRunInAPrivateFolderThatGoesAfterwards) {
    standin_console();
    set_user("NachzugAutoMode", "1");
    // a number taken by somebody else moves on
    fs::create_directories(top + "/TEMP/I0000");
    extra = {"STANDIN_LEAVE=Nachzug:" + top + "/PatchLock"};
    ASSERT_EQ(qvestart(), 0) << slurp(out);
    std::string all = console_log();
    std::string log = part_of(all, "Nachzug");
    ASSERT_FALSE(log.empty()) << all << slurp(out);
    const std::string dir = top + "/TEMP/I0001";
    EXPECT_EQ(lines_with(log, "dir "), std::vector<std::string>{dir});
    std::vector<std::string> files = {"7za",
                                      "Nachzug",
                                      "PatchInstBG.bmp",
                                      "PatchInstSym.bmp",
                                      "SCREEN/Font0.bff",
                                      "SCREEN/Font1.bff",
                                      "SCREEN/Font2.bff",
                                      "SCREEN/Font3.bff",
                                      "SCREEN/Font4.bff",
                                      "SCREEN/Font5.bff",
                                      "SCREEN/Font6.bff",
                                      "libtrovgrft.so",
                                      "libtrovwin.so"};
    EXPECT_EQ(lines_with(log, "file "), files);
    for (const char* v : {"TEMP", "EXEC", "DATA"})
        EXPECT_EQ(env_of(log, v), dir) << v;
    EXPECT_EQ(env_of(log, "PATH").rfind(dir + ":", 0), 0u);
    EXPECT_EQ(env_of(log, "LD_LIBRARY_PATH").rfind(dir, 0), 0u);
    EXPECT_EQ(env_of(log, "TROVTOP"), top);
    EXPECT_EQ(env_of(log, "TROVWIN"), win);
    EXPECT_TRUE(lines_with(log, "arg ").empty());
    // afterwards: the lock it left is gone, and so is the private folder;
    // the console stage gets the installation values but no path into it
    EXPECT_FALSE(fs::exists(top + "/PatchLock"));
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_TRUE(fs::exists(top + "/TEMP/I0000"));
    std::string console = part_of(all, "_qvestrt");
    EXPECT_EQ(env_of(console, "TROVTOP"), top);
    for (const char* v : {"TEMP", "EXEC", "DATA", "PATH", "LD_LIBRARY_PATH"})
        EXPECT_EQ(env_of(console, v).find(dir), std::string::npos) << v;
    EXPECT_TRUE(fs::exists(top + "/TEMP/Nachzug.log"));
}

TEST_F(Start, AMissingSourceStopsThePatchRunButNotTheStart) {
    standin_console();
    set_user("NachzugAutoMode", "1");
    fs::remove(data + "/PatchInstBG.bmp");
    ASSERT_EQ(qvestart(), 0) << slurp(out);
    std::string all = console_log();
    ASSERT_FALSE(all.empty()) << slurp(out);
    EXPECT_TRUE(part_of(all, "Nachzug").empty());
    EXPECT_FALSE(part_of(all, "_qvestrt").empty());
    std::string msg = slurp(out) + slurp(top + "/TEMP/QVEX0000.log");
    EXPECT_NE(msg.find("Die Datei\n" + win + "/DATA/PatchInstBG.bmp\nexistiert nicht!"),
              std::string::npos)
        << msg;
}

TEST_F(Start, PatchFolderModeRunsTheInstallerFromThere) {
    // started as a copy (any other path), with the patch folder present
    standin_console();
    set_user("NachzugAutoMode", "1");
    fs::create_directories(exec + "/PATCH");
    fs::copy_file(k_standin, exec + "/PATCH/Nachzug");
    fs::copy_file(k_bin + "/qvestart", exec + "/PATCH/_qvestart");
    ASSERT_EQ(run({exec + "/PATCH/_qvestart"}), 0) << slurp(out);
    std::string all = console_log();
    std::string log = part_of(all, "Nachzug");
    ASSERT_FALSE(log.empty()) << all;
    EXPECT_EQ(lines_with(log, "dir "), std::vector<std::string>{exec + "/PATCH"});
    EXPECT_EQ(env_of(log, "TEMP"), top + "/TEMP");
    EXPECT_EQ(env_of(log, "EXEC"), exec + "/PATCH");
    EXPECT_EQ(env_of(log, "DATA"), exec + "/PATCH");
    // no copy handed on
    EXPECT_TRUE(lines_with(part_of(all, "_qvestrt"), "arg ").empty());
    EXPECT_TRUE(copies().empty());
}

TEST_F(Start, TheRoleComesFromThePathTheProgramWasStartedUnder) {
    standin_console();
    write(top + "/PatchLock", "");
    // a bare name found on PATH, and a path relative to the current folder:
    // both the installed program (the maintenance warning)
    extra = {"PATH=" + exec + ":/usr/bin:/bin"};
    fs::remove(out);
    std::string path = plat_env_str("PATH");
    plat_env_set("PATH", (exec + ":" + path).c_str()); // for the start of the bare name
    EXPECT_EQ(run({"qvestart"}), 0);
    plat_env_set("PATH", path.c_str());
    EXPECT_NE(slurp(out).find("Wartungsarbeiten"), std::string::npos) << slurp(out);
    fs::remove(out);
    std::string here = fs::current_path().string();
    fs::current_path(exec);
    int rc = run({"./qvestart"}, exec);
    fs::current_path(here);
    EXPECT_EQ(rc, 0);
    EXPECT_NE(slurp(out).find("Wartungsarbeiten"), std::string::npos) << slurp(out);
    // a copy of any other name: no lock test, straight to the console stage
    fs::copy_file(k_bin + "/qvestart", t / "anders");
    fs::remove(out);
    EXPECT_EQ(run({t / "anders"}), 0);
    EXPECT_EQ(slurp(out).find("Wartungsarbeiten"), std::string::npos) << slurp(out);
    EXPECT_EQ(lines_with(part_of(console_log(), "_qvestrt"), "arg "),
              std::vector<std::string>{"1 " + (t / "anders")});
    // a folder named like the installed program makes a copy the installed one
    fs::create_directories(t / "x/QVESTART.EXE");
    fs::copy_file(k_bin + "/qvestart", t / "x/QVESTART.EXE/kopie");
    fs::remove(out);
    EXPECT_EQ(run({t / "x/QVESTART.EXE/kopie"}), 0);
    EXPECT_NE(slurp(out).find("Wartungsarbeiten"), std::string::npos) << slurp(out);
}

TEST(StartRole, OwnPathAndInstalledStarter) {
    struct Case {
        const char* path;
        bool installed;
    } cases[] = {{"/opt/trov/EXEC/qvestart", true},
                 {"/opt/trov/EXEC/QVESTART", true},
                 {"/a/qvestart.exe", true},
                 {"/x/qvestart.exe/y/QVEX0000", true},
                 {"/opt/trov/TEMP/QVEX0000", false},
                 {"/opt/trov/EXEC/PATCH/_qvestart", false},
                 {"/opt/trov/EXEC/qvestarter", false},
                 {"qvestart", false}};
    for (const Case& c : cases)
        EXPECT_EQ(Start_Is_Installed_Starter(c.path), c.installed) << c.path;
    std::string p;
    EXPECT_TRUE(Start_Own_Path("/opt/trov/EXEC/../EXEC/qvestart", p));
    EXPECT_EQ(p, "/opt/trov/EXEC/qvestart");
    EXPECT_FALSE(Start_Own_Path("", p));
}

} // namespace

namespace {

// The private patch folder lies in a TEMP others may share: nothing is
// written, started or removed through a link someone placed there.
TEST(PrivateFolder, CopyRemoveAndOwnershipNeverFollowLinks) {
    TempDir t;
    fs::create_directories(t / "temp/I0000/SCREEN");
    fs::create_directories(t / "outside");
    write(t / "outside/keep.txt", "keep");
    write(t / "src", "inhalt");
    fs::permissions(t / "src", fs::perms::owner_all);
    // a link in place of the target: refused, the file it names untouched
    fs::create_symlink(t / "outside/keep.txt", t / "temp/I0000/Nachzug");
    int dirfd = ::open((t / "temp/I0000").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dirfd, 0);
    EXPECT_EQ(Start_Copy_Into(t / "src", dirfd, "Nachzug"), -EEXIST);
    EXPECT_EQ(slurp(t / "outside/keep.txt"), "keep");
    // a fresh target: the source's content, executable for us alone
    EXPECT_EQ(Start_Copy_Into(t / "src", dirfd, "7za"), 0);
    EXPECT_EQ(slurp(t / "temp/I0000/7za"), "inhalt");
    EXPECT_EQ(fs::status(t / "temp/I0000/7za").permissions() & fs::perms::all,
              fs::perms::owner_all);
    EXPECT_EQ(Start_Copy_Into(t / "nosuch", dirfd, "x"), -ENOENT);
    // ours: a folder of ours that nobody else may write into, and the one open
    ::chmod((t / "temp/I0000").c_str(), 0700);
    EXPECT_TRUE(Start_Folder_Is_Ours(t / "temp/I0000", dirfd));
    EXPECT_FALSE(Start_Folder_Is_Ours(t / "temp/I0000/SCREEN", dirfd)); // another folder
    ::chmod((t / "temp/I0000").c_str(), 0770);
    EXPECT_FALSE(Start_Folder_Is_Ours(t / "temp/I0000", dirfd));
    ::chmod((t / "temp/I0000").c_str(), 0700);
    fs::create_directory_symlink(t / "temp/I0000", t / "temp/I0001");
    EXPECT_FALSE(Start_Folder_Is_Ours(t / "temp/I0001", -1));
    ::close(dirfd);
    // removal: links go, what they name stays; an unwritable sub-folder too
    fs::create_directory_symlink(t / "outside", t / "temp/I0000/SCREEN/weg");
    write(t / "temp/I0000/SCREEN/Font0.bff", "font");
    fs::permissions(t / "temp/I0000/SCREEN", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(Remove_Directory_Tree(t / "temp/I0000"), 0);
    EXPECT_FALSE(fs::exists(t / "temp/I0000"));
    EXPECT_EQ(slurp(t / "outside/keep.txt"), "keep");
    EXPECT_EQ(Remove_Directory_Tree(t / "temp/I0001"), 0); // the link itself
    EXPECT_TRUE(fs::exists(t / "outside/keep.txt"));
    EXPECT_EQ(Remove_Directory_Tree(t / "temp/nosuch"), 0);
}

} // namespace

} // namespace qvestart_tests
