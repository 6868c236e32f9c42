// Child processes: the argument vector per mode and flag, the table of
// registered children, the stop pipe from both sides, and scripts in the
// built-in shell.
#include "qveproc.h"

#include "trov_test_dir.h"

#include <plat/clock.h>
#include <plat/env.h>
#include <plat/process.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <csignal>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

bool QVE_Spawn_Argv(uint32_t flags, char* const* argv, std::vector<std::string>& out);

namespace {

const std::string k_child = std::string(TROV_TESTBIN_DIR) + "/spawn_child";

// A test's folder (removed at its end) with the scripts and files a test
// writes into it.
struct ProcDir : TempDir {
    ProcDir() : TempDir("trov-proc") {}
    std::string write(const std::string& name, const std::string& text, bool exec = false) const {
        std::string p = *this / name;
        std::ofstream(p) << text;
        if (exec) fs::permissions(p, fs::perms::owner_all);
        return p;
    }
};

struct Argv {
    std::vector<std::string> s;
    std::vector<char*> p;
    Argv(std::initializer_list<std::string> l) : s(l) {
        for (auto& x : s) p.push_back(x.data());
        p.push_back(nullptr);
    }
    char* const* get() { return p.data(); }
};

// Restores EXEC after a test that moved it.
struct ExecGuard {
    std::string old;
    bool had;
    ExecGuard() { had = plat_env_get("EXEC", old); }
    ~ExecGuard() {
        if (had) plat_env_set("EXEC", old.c_str());
        else plat_env_unset("EXEC");
    }
};

TEST(ProcArgv, VectorPerModeAndFlag) {
    ProcDir d;
    ASSERT_FALSE(d.path().empty());
    ExecGuard g;
    d.write("X.BAT", "exit 0\n");
    std::string sh = d.write("trovsh", "#!/bin/sh\n", true);
    plat_env_set("EXEC", d.path().c_str());
    const std::string bat = d.path() + "/X.BAT";
    struct Case {
        uint32_t flags;
        std::vector<std::string> in, out;
    } cases[] = {
        {0, {"prog", "a b", "c"}, {"prog", "a b", "c"}},
        {QVE_SPAWN_REGISTER, {"prog", ""}, {"prog", ""}},
        {QVE_SPAWN_JOINED, {"prog", "a b", "c"}, {"prog", "a", "b", "c"}},
        {QVE_SPAWN_JOINED, {"prog \"a b\" c"}, {"prog", "a b", "c"}},
        // Nothing a shell would read reaches one: each entry stays one argument.
        {0, {"prog", "\"q\"", "&", "|", ";", "$(rm -rf x)", "`id`", "*"},
         {"prog", "\"q\"", "&", "|", ";", "$(rm -rf x)", "`id`", "*"}},
        {QVE_SPAWN_BATCH, {"X.CMD", "1"}, {"/bin/sh", bat, "1"}},
        {QVE_SPAWN_BATCH, {"X"}, {"/bin/sh", bat}},
        {QVE_SPAWN_BATCH | QVE_SPAWN_FORGET, {"x.bat", "a;b"}, {"/bin/sh", bat, "a;b"}},
        {QVE_SPAWN_SHELL_PROGRAM, {"job.sh", "a"}, {sh, "job.SH", "a"}},
        {QVE_SPAWN_SHELL_PROGRAM, {"dir.x/job", "a b"}, {sh, "dir.x/job.SH", "a b"}},
    };
    for (auto& c : cases) {
        std::vector<char*> in;
        for (auto& s : c.in) in.push_back(s.data());
        in.push_back(nullptr);
        std::vector<std::string> out;
        EXPECT_TRUE(QVE_Spawn_Argv(c.flags, in.data(), out)) << c.in[0];
        EXPECT_EQ(out, c.out) << std::hex << c.flags << " " << c.in[0];
    }
    std::vector<std::string> out;
    char* empty[] = {nullptr};
    EXPECT_FALSE(QVE_Spawn_Argv(0, empty, out));
    EXPECT_FALSE(QVE_Spawn_Argv(QVE_SPAWN_JOINED, empty, out));
    // A batch file is not looked for in the current folder.
    std::string cwd = fs::current_path();
    fs::current_path(d.path());
    d.write("HERE.BAT", "exit 0\n");
    plat_env_set("EXEC", "/nonexistent-trov");
    Argv here{"HERE"};
    EXPECT_FALSE(QVE_Spawn_Argv(QVE_SPAWN_BATCH, here.get(), out));
    EXPECT_EQ(QVESpawnv(QVE_SPAWN_BATCH, nullptr, here.get()), -1);
    fs::current_path(cwd);
}

TEST(ProcSpawn, BatchFilesRunWithTheirArguments) {
    ProcDir d;
    ASSERT_FALSE(d.path().empty());
    ExecGuard g;
    plat_env_set("EXEC", d.path().c_str());
    std::string out = d.path() + "/bat.txt";
    d.write("RUN.BAT", "printf '%s\\n' \"$@\" > '" + out + "'\nexit 5\n");
    Argv v{"run.cmd", "a b", "$(x)", ";"};
    EXPECT_EQ(QVESpawnv(0, nullptr, v.get()) , -1); // not a program
    EXPECT_EQ(QVESpawnv(QVE_SPAWN_BATCH, nullptr, v.get()), 5);
    EXPECT_EQ(trov_read_file(out), "a b\n$(x)\n;\n");
}

TEST(ProcSpawn, ArgumentsArriveUnchangedAndExitCodesReturn) {
    ProcDir d;
    ASSERT_FALSE(d.path().empty());
    std::string out = d.path() + "/args.txt";
    std::string line = k_child + " args " + out + " \"a b\" c";
    EXPECT_EQ(QVESystem(0, line.c_str()), 0);
    EXPECT_EQ(trov_read_file(out), "a b\nc\n");

    Argv v{k_child, "args", out, "\"q\"", "a&b", "|", ";", "$(touch " + d.path() + "/owned)", "a b"};
    EXPECT_EQ(QVESpawnv(0, nullptr, v.get()), 0);
    EXPECT_EQ(trov_read_file(out), "\"q\"\na&b\n|\n;\n$(touch " + d.path() + "/owned)\na b\n");
    EXPECT_FALSE(fs::exists(d.path() + "/owned"));

    // No fixed-size command line: a long argument arrives whole.
    std::string long_arg(3000, 'x');
    long_arg += " end";
    Argv l{k_child, "args", out, long_arg};
    EXPECT_EQ(QVESpawnv(0, nullptr, l.get()), 0);
    EXPECT_EQ(trov_read_file(out), long_arg + "\n");

    for (int code : {0, 7, 254, 255}) {
        Argv e{k_child, "exit", std::to_string(code)};
        EXPECT_EQ(QVESpawnv(0, nullptr, e.get()), code);
    }
    Argv f{k_child, "exit", "9"};
    EXPECT_EQ(QVESpawnv(QVE_SPAWN_FORGET, nullptr, f.get()), 0);
}

TEST(ProcSpawn, ProgramNotFoundRegistersNothing) {
    Argv v{"no-such-program-trov-proc", "x"};
    for (uint32_t mode : {0u, 1u, 2u}) EXPECT_EQ(QVESpawnv(mode, nullptr, v.get()), -1) << mode;
    EXPECT_EQ(QVESystem(2, "/no/such/dir/prog a"), -1);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(CheckQVEProcess(i, nullptr), 3) << i;
}

TEST(ProcTable, SlotCodes) {
    int32_t code = -7;
    EXPECT_EQ(CheckQVEProcess(0, &code), 3);
    for (int bad : {20, -1, 1000})
        EXPECT_EQ(CheckQVEProcess(bad, &code), 2) << bad;
    EXPECT_EQ(KillQVEProcess(20, 1), 2);
    EXPECT_EQ(TerminateQVEProcess(-1, &code), 2);
    EXPECT_EQ(KillQVEProcess(0, 1), 3);
    EXPECT_EQ(TerminateQVEProcess(0, &code), 3);
    EXPECT_EQ(GetQVEProcessWindow(20), 0);
    EXPECT_EQ(code, -7);

    // Registered: running (5), then ended with its code (1), then free (3).
    Argv v{k_child, "sleep", "200", "42"};
    int slot = QVESpawnv(QVE_SPAWN_REGISTER, nullptr, v.get());
    ASSERT_GE(slot, 1);
    ASSERT_LE(slot, 19);
    EXPECT_NE(GetQVEProcessWindow(slot), 0);
    EXPECT_EQ(CheckQVEProcess(slot, &code), 5);
    int r;
    while ((r = CheckQVEProcess(slot, &code)) == 5) plat_sleep_ms(10);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(code, 42);
    EXPECT_EQ(CheckQVEProcess(slot, &code), 3);

    // Kill: running -> 5 and the slot freed.
    Argv s{k_child, "sleep", "30000"};
    slot = QVESpawnv(QVE_SPAWN_REGISTER, nullptr, s.get());
    ASSERT_GE(slot, 1);
    EXPECT_EQ(KillQVEProcess(slot, 3), 5);
    EXPECT_EQ(CheckQVEProcess(slot, nullptr), 3);
}

TEST(ProcTable, FullTableRunsTheChildUnregistered) {
    int prev = QVESetChildStopWait(3000);
    ProcDir d;
    ASSERT_FALSE(d.path().empty());
    Argv s{k_child, "sleep", "30000"};
    std::vector<int> slots;
    for (int i = 0; i < 19; ++i) slots.push_back(QVESpawnv(QVE_SPAWN_REGISTER, nullptr, s.get()));
    for (int i = 0; i < 19; ++i) EXPECT_EQ(slots[i], i + 1);
    std::string out = d.path() + "/ran.txt";
    Argv extra{k_child, "args", out, "ran"};
    EXPECT_EQ(QVESpawnv(QVE_SPAWN_REGISTER, nullptr, extra.get()), 0);
    // The unregistered child still runs to its end.
    for (int i = 0; i < 500 && trov_read_file(out).empty(); ++i) plat_sleep_ms(10);
    EXPECT_EQ(trov_read_file(out), "ran\n");
    // Our children take their stop pipe: all end at the request, with 255.
    int32_t code = 0;
    EXPECT_EQ(TerminateQVEProcess(5, &code), 1);
    EXPECT_EQ(code, 255);
    EXPECT_EQ(TerminateAllQVEProcesses(), 1);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(CheckQVEProcess(i, nullptr), 3) << i;
    QVESetChildStopWait(prev);
}

TEST(ProcTable, ChildrenIgnoringStopsEndWithinOneSharedDeadline) {
    int prev = QVESetChildStopWait(600);
    std::vector<int> slots;
    // sleep(1) never reads its stop pipe.
    Argv v{"sleep", "60"};
    for (int i = 0; i < 3; ++i) slots.push_back(QVESpawnv(QVE_SPAWN_REGISTER, nullptr, v.get()));
    for (int s : slots) ASSERT_GE(s, 1);
    uint64_t t0 = plat_clock_ms();
    EXPECT_EQ(TerminateAllQVEProcesses(), 1);
    uint64_t took = plat_clock_ms() - t0;
    // One deadline for all, then the forced end: one after the other would
    // take three deadlines.
    EXPECT_LT(took, 3u * 600u);
    EXPECT_GE(took, 600u);
    for (int s : slots) EXPECT_EQ(CheckQVEProcess(s, nullptr), 3);
    QVESetChildStopWait(prev);
}

TEST(ProcTable, AForcedEndReportsTheCodeAskedFor) {
    // sleep(1) ignores its stop pipe and has no frame: it is ended by force,
    // and reports 255 as a stopped child does (not the signal's 137).
    int prev = QVESetChildStopWait(300);
    Argv v{"sleep", "60"};
    int slot = QVESpawnv(QVE_SPAWN_REGISTER, nullptr, v.get());
    ASSERT_GE(slot, 1);
    int32_t code = 0;
    EXPECT_EQ(TerminateQVEProcess(slot, &code), 1);
    EXPECT_EQ(code, 255);
    QVESetChildStopWait(prev);
}

TEST(ProcStop, ChildSideOfTheStopPipe) {
    // A byte already waiting when the child starts: it ends at once with 255.
    PLAT_PROC p;
    ASSERT_EQ(plat_spawn({k_child, "sleep", "30000", "7"}, nullptr, &p), 0);
    ASSERT_EQ(plat_proc_stop(&p), 0);
    int code = -1;
    EXPECT_EQ(plat_proc_wait_ms(&p, 10000, &code), 1);
    EXPECT_EQ(code, 255);

    // The parent's end closing is no stop: the child runs to its own end.
    PLAT_PROC q;
    ASSERT_EQ(plat_spawn({k_child, "sleep", "300", "7"}, nullptr, &q), 0);
    ::close(q.stop_fd);
    q.stop_fd = -1;
    EXPECT_EQ(plat_proc_wait(&q), 7);

    // A stopped child ends its own registered children first.
    PLAT_PROC r;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    PLAT_SPAWN_OPTS o;
    o.stdout_fd = fds[1];
    ASSERT_EQ(plat_spawn({k_child, "spawn", "30000", "7"}, &o, &r), 0);
    ::close(fds[1]);
    char buf[16] = {};
    ASSERT_GT(read(fds[0], buf, sizeof buf - 1), 0);
    ::close(fds[0]);
    EXPECT_EQ(std::atoi(buf), 1);
    ASSERT_EQ(plat_proc_stop(&r), 0);
    EXPECT_EQ(plat_proc_wait_ms(&r, 10000, &code), 1);
    EXPECT_EQ(code, 255);
}

// Starts spawn_child with its output on a pipe and waits for its first line.
bool start_ready(const std::vector<std::string>& args, PLAT_PROC* p) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    PLAT_SPAWN_OPTS o;
    o.stdout_fd = fds[1];
    int r = plat_spawn(args, &o, p);
    ::close(fds[1]);
    char buf[64] = {};
    ssize_t n = r == 0 ? read(fds[0], buf, sizeof buf - 1) : -1;
    ::close(fds[0]);
    return r == 0 && n > 0;
}

TEST(ProcStop, SignalsOfTheSession) {
    // Console interrupts do not end a program; SIGTERM ends it in order, 255.
    PLAT_PROC p;
    ASSERT_TRUE(start_ready({k_child, "wait", "30000", "7"}, &p));
    for (int sig : {SIGINT, SIGQUIT, SIGHUP}) ASSERT_EQ(kill(p.pid, sig), 0);
    int code = -1;
    EXPECT_EQ(plat_proc_wait_ms(&p, 200, &code), 0);
    EXPECT_EQ(plat_proc_terminate(&p, 10000), 255);

    // Its registered children end with it.
    PLAT_PROC q;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    PLAT_SPAWN_OPTS o;
    o.stdout_fd = fds[1];
    ASSERT_EQ(plat_spawn({k_child, "spawn", "30000", "7"}, &o, &q), 0);
    ::close(fds[1]);
    char buf[16] = {};
    ASSERT_GT(read(fds[0], buf, sizeof buf - 1), 0);
    EXPECT_EQ(std::atoi(buf), 1);
    EXPECT_EQ(plat_proc_terminate(&q, 10000), 255);
    // The grandchild held the write end of the pipe too: end of file shows
    // that it is gone.
    EXPECT_EQ(read(fds[0], buf, sizeof buf), 0);
    ::close(fds[0]);
}

TEST(ProcShell, ScriptsRunInTheBuiltinShell) {
    ProcDir d;
    ASSERT_FALSE(d.path().empty());
    ExecGuard g;
    plat_env_set("EXEC", d.path().c_str());
    std::string out = d.path() + "/out.txt";
    d.write("job.sh", "echo [$argc] [$1] [$2] > " + out + "\n");
    std::string cwd = fs::current_path();
    Argv v{"job.x", "a", "b c"};
    EXPECT_EQ(QVEScript(QVE_SPAWN_SHELL_PROGRAM, nullptr, v.get()), 0);
    EXPECT_EQ(trov_read_file(out), "[3] [a] [b c]\n");
    EXPECT_EQ(fs::current_path().string(), cwd);
    Argv missing{"no-such-script"};
    EXPECT_EQ(QVEScript(0, nullptr, missing.get()), 255);
}

} // namespace

// ---- waits and scripts while the frame is up (headless display) -------------

#include "frame_test_util.h"

#include <sys/wait.h>
#include <thread>

namespace {

class ProcFrame : public FrameStartTest {};

TEST_F(ProcFrame, PumpedWaitReturnsTheExitCode) {
    start({});
    Argv v{k_child, "sleep", "150", "9"};
    EXPECT_EQ(QVESpawnv(0, nullptr, v.get()), 9);
    EXPECT_EQ(Waiting_For_Child, 0);
    // A child already ended before the loop looks: its end is seen all the same.
    Argv e{k_child, "exit", "4"};
    EXPECT_EQ(QVESpawnv(0, nullptr, e.get()), 4);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(CheckQVEProcess(i, nullptr), 3) << i;
    // A wake-up of the frame meanwhile is a message like any other: the
    // wait goes on until the child's end.
    std::thread waker([] {
        plat_sleep_ms(40);
        plat_events_wake(QVEFrameHandle());
    });
    EXPECT_EQ(QVESpawnv(0, nullptr, v.get()), 9);
    waker.join();
    // Nothing of the waits is left to wake the frame's next wait.
    PLAT_EVENT ev;
    EXPECT_EQ(plat_events_next(QVEFrameHandle(), &ev, 30), 0);
}

TEST_F(ProcFrame, PassFrameSetsTrovhwndForTheStartOnly) {
    start({});
    std::string out = dir + "/hwnd.txt";
    Argv v{"/bin/sh", "-c", "printf %s \"$TROVHWND\" > \"$0\"", out};
    EXPECT_EQ(QVESpawnv(QVE_SPAWN_PASS_FRAME, nullptr, v.get()), 0);
    EXPECT_EQ(trov_read_file(out), std::to_string(plat_window_frame_id(QVEFrameHandle())));
    EXPECT_FALSE(plat_env_has("TROVHWND"));
    // Not found: -1, and TROVHWND is back as it was.
    Argv bad{"no-such-program-trov-proc"};
    EXPECT_EQ(QVESpawnv(QVE_SPAWN_PASS_FRAME | QVE_SPAWN_REGISTER, nullptr, bad.get()), -1);
    EXPECT_FALSE(plat_env_has("TROVHWND"));
    EXPECT_EQ(QVESpawnv(0, nullptr, v.get()), 0);
    EXPECT_EQ(trov_read_file(out), "");

    // A registered child without a frame has no window to show.
    Argv s{k_child, "sleep", "30000"};
    int slot = QVESpawnv(QVE_SPAWN_REGISTER, nullptr, s.get());
    ASSERT_GE(slot, 1);
    EXPECT_EQ(ShowQVEProcessWindow(slot, 5), 10000);
    EXPECT_EQ(ShowQVEProcessWindow(20, 5), 2);
    EXPECT_EQ(ShowQVEProcessWindow(0, 5), 3);
    int32_t code = 0;
    EXPECT_EQ(TerminateQVEProcess(slot, &code), 1);
    EXPECT_EQ(code, 255);
}

TEST_F(ProcFrame, AStopEndsAChildWithAFrameWith255) {
    // The frame's loop ends it; a frame that does not answer is ended by
    // the stop thread after the grace period.
    env("TROVSTOPGRACE", "200");
    for (const char* how : {"frame", "busy"}) {
        PLAT_PROC p;
        ASSERT_TRUE(start_ready({k_child, how, "30000", "7"}, &p)) << how;
        ASSERT_EQ(plat_proc_stop(&p), 0);
        int code = -1;
        EXPECT_EQ(plat_proc_wait_ms(&p, 10000, &code), 1) << how;
        EXPECT_EQ(code, 255) << how;
        if (code != 255) plat_proc_terminate(&p, 0);
    }
}

TEST_F(ProcFrame, QuitDuringTheWaitReturnsMinusFiveAndTheChildRunsOn) {
    // The display reads its event script once per process: the test runs
    // in a fresh copy of this program.
    if (!plat_env_has("TROV_PROC_QUIT_CHILD")) {
        std::string script = dir + "/input.txt";
        std::ofstream(script) << "@200 quit\nhold\n";
        env("TROVINPUT", script.c_str());
        env("TROV_PROC_QUIT_CHILD", "1");
        PLAT_PROC p;
        ASSERT_EQ(plat_spawn({fs::read_symlink("/proc/self/exe").string(),
                              "--gtest_filter=ProcFrame.QuitDuringTheWaitReturnsMinusFiveAndTheChildRunsOn"},
                             nullptr, &p),
                  0);
        EXPECT_EQ(plat_proc_wait(&p), 0);
        return;
    }
    start({});
    std::string mark = dir + "/done.txt";
    Argv v{"/bin/sh", "-c", "sleep 0.6; echo done > \"$0\"", mark};
    EXPECT_EQ(QVESpawnv(0, nullptr, v.get()), QVE_SPAWN_QUIT);
    EXPECT_FALSE(fs::exists(mark));
    for (int i = 0; i < 300 && trov_read_file(mark).empty(); ++i) plat_sleep_ms(10);
    EXPECT_EQ(trov_read_file(mark), "done\n");
    for (int i = 0; i < 20; ++i) EXPECT_EQ(CheckQVEProcess(i, nullptr), 3) << i;
}

TEST_F(ProcFrame, ScriptsRunOnTheShellThread) {
    start({});
    ExecGuard g;
    plat_env_set("EXEC", dir.c_str());
    std::string out = dir + "/out.txt";
    std::ofstream(dir + "/job.sh") << "echo [$argc] [$1] > " + out + "\n";
    std::string cwd = fs::current_path();
    Argv v{"job", "x y"};
    EXPECT_EQ(QVEScript(0, nullptr, v.get()), 0);
    EXPECT_EQ(trov_read_file(out), "[2] [x y]\n");
    EXPECT_EQ(fs::current_path().string(), cwd);
    Argv missing{"no-such-script"};
    EXPECT_EQ(QVEScript(0, nullptr, missing.get()), 255);
}

TEST_F(ProcFrame, ExitInAScriptOnTheShellThreadEndsTheProgram) {
    std::ofstream(dir + "/bye.sh") << "exit 3\n";
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        plat_env_set("EXEC", dir.c_str());
        DispatchPXMessage();
        if (!QVEFrameHandle()) _exit(120);
        char a0[] = "bye";
        char* v[] = {a0, nullptr};
        QVEScript(0, nullptr, v);
        _exit(121);
    }
    int st = 0;
    ASSERT_EQ(waitpid(pid, &st, 0), pid);
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 3);
}

} // namespace

namespace {

TEST_F(ProcFrame, PassFrameWithoutAFrameMakesOneForTheStartOnly) {
    static const char* const strings[15] = {nullptr, "0", "QVE - Vorlaeufig", "300", "200",
                                            nullptr, nullptr, nullptr, nullptr, nullptr,
                                            nullptr, nullptr, nullptr, nullptr, "TempFrameSize"};
    Shutdown_Window_Layer();
    Reset_Frame_Types();
    QVESetClientStrings(strings, 15);
    ASSERT_EQ(QVEFrameHandle(), nullptr);
    std::string out = dir + "/hwnd.txt";
    Argv v{"/bin/sh", "-c", "printf %s \"$TROVHWND\" > \"$0\"", out};
    // Waiting: the frame is there while the child runs, gone afterwards,
    // its placement saved.
    EXPECT_EQ(QVESpawnv(QVE_SPAWN_PASS_FRAME, nullptr, v.get()), 0);
    std::string id = trov_read_file(out);
    ASSERT_FALSE(id.empty());
    EXPECT_GT(std::stoull(id), 0u);
    EXPECT_EQ(QVEFrameHandle(), nullptr);
    EXPECT_EQ(Frame_State, 0);
    EXPECT_FALSE(plat_env_has("TROVHWND"));
    EXPECT_NE(reg_value("TempFrameSize"), "<none>");

    // Registered: the child runs on after the frame went.
    Argv s{k_child, "sleep", "30000"};
    int slot = QVESpawnv(QVE_SPAWN_PASS_FRAME | QVE_SPAWN_REGISTER, nullptr, s.get());
    EXPECT_GE(slot, 1);
    EXPECT_EQ(QVEFrameHandle(), nullptr);
    EXPECT_EQ(CheckQVEProcess(slot, nullptr), 5);
    EXPECT_EQ(TerminateQVEProcess(slot, nullptr), 1);

    // A layer half way up cannot make one: -3, nothing started.
    std::filesystem::remove(out);
    Frame_State = 1;
    EXPECT_EQ(QVESpawnv(QVE_SPAWN_PASS_FRAME, nullptr, v.get()), -3);
    Frame_State = 0;
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(plat_env_has("TROVHWND"));
}

TEST_F(ProcFrame, MinimisedFlagsReachTheChildsFirstWindowOnly) {
    // The variable itself, as the child gets it (ours is never passed on).
    env("TROVSHOW", "7");
    std::string out = dir + "/show.txt";
    Argv sh{"/bin/sh", "-c", "printf %s \"$TROVSHOW\" > \"$0\"", out};
    const struct {
        uint32_t flags;
        const char* var;
        const char* frame;
    } cases[] = {
        {0, "", "min 0 env 0"},
        {QVE_SPAWN_MINIMIZED, "2", "min 1 env 0"},
        {QVE_SPAWN_MIN_NOACTIVE, "7", "min 1 env 0"},
        {QVE_SPAWN_MINIMIZED | QVE_SPAWN_MIN_NOACTIVE, "7", "min 1 env 0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QVESpawnv(c.flags, nullptr, sh.get()), 0);
        EXPECT_EQ(trov_read_file(out), c.var) << c.flags;
        Argv ch{k_child, "shown", out};
        EXPECT_EQ(QVESpawnv(c.flags, nullptr, ch.get()), 0);
        EXPECT_EQ(trov_read_file(out), c.frame) << c.flags;
    }
    EXPECT_EQ(plat_env_str("TROVSHOW"), "7");
}

TEST_F(ProcFrame, StoppedChildrenSaveTheirPlacement) {
    // A stop request and the session's end both end the child in order:
    // its frame's placement is in the registry afterwards.
    for (int how = 0; how < 2; ++how) {
        ASSERT_EQ(plat_reg_delete_value(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH", "SpawnChildWindowSize") == 0 ||
                      reg_value("SpawnChildWindowSize") == "<none>",
                  true);
        PLAT_PROC p;
        ASSERT_TRUE(start_ready({k_child, "frame", "30000", "7"}, &p)) << how;
        if (how == 0) ASSERT_EQ(plat_proc_stop(&p), 0);
        else ASSERT_EQ(kill(p.pid, SIGTERM), 0);
        int code = -1;
        EXPECT_EQ(plat_proc_wait_ms(&p, 10000, &code), 1) << how;
        EXPECT_EQ(code, 255) << how;
        std::string v = reg_value("SpawnChildWindowSize");
        EXPECT_NE(v.find(" 320 200 "), std::string::npos) << how << ": " << v;
    }
}

} // namespace
