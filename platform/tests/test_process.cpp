/*
 * Checks how child processes are started, stopped, awaited and released, and how command lines are
 * split, joined and quoted, programs found and console logs named. Most process tests start the
 * helper program kChild, whose first argument selects its behaviour, and judge it by its exit
 * code, its output on a pipe or its entry in /proc. run_child bundles the usual order of pipe,
 * spawn, read to the end and wait. Fixtures built on ProcDir bring a temporary folder, and
 * EnvGuard puts back the environment variables set through it.
 */
#include "plat/clock.h"
#include "plat/env.h"
#include "plat/process.h"
#include "trov_test_dir.h"
#include "plat_test_util.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string kChild = std::string(TROV_TEST_HELPER_DIR) + "/proc_child";

// Ends only when every copy of the write end is closed, so a caller must close its own copy first
// or the read blocks for good. A read interrupted by a signal is repeated, and any other error
// ends the text at what has arrived.
std::string read_all(int fd) {
    std::string out;
    char buf[4096];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buf, size_t(n));
    }
    return out;
}

// When the pipe or the start fails, rc holds the negative errno value, code stays -1 and out stays
// empty.
struct ChildResult {
    int rc = 0;         // plat_spawn's result
    int code = -1;      // exit code
    std::string out;    // standard output
};

// Starts the child with its standard output on a pipe, reads it to the end
// and waits.
ChildResult run_child(const std::vector<std::string>& argv, PLAT_SPAWN_OPTS opts = {}) {
    ChildResult r;
    int p[2];
    // With close-on-exec the child keeps neither end under its original number, only the copy made
    // its standard output. A stray write end in the child could hold back the end of file.
    if (pipe2(p, O_CLOEXEC) != 0) {
        r.rc = -errno;
        return r;
    }
    // The options were passed by value, so the caller's set keeps its own stdout_fd and can be
    // used for several runs.
    opts.stdout_fd = p[1];
    PLAT_PROC proc;
    r.rc = plat_spawn(argv, &opts, &proc);
    // The parent's write end has to go before read_all, which would otherwise never see the end.
    close(p[1]);
    if (r.rc == 0) r.out = read_all(p[0]);
    close(p[0]);
    // Waiting comes after reading. A child that writes more than the pipe holds would block, and a
    // parent already waiting for it would never return.
    if (r.rc == 0) r.code = plat_proc_wait(&proc);
    return r;
}

// Each item is ended by a zero byte, not separated by one, so empty items survive: "a", zero, zero
// gives "a" and "". Text after the last zero is dropped.
std::vector<std::string> split_nul(const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == 0) {
            out.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    return out;
}

// A process that has ended but is not reaped shows state 'Z'; one that was
// reaped is gone from /proc.
bool gone_within(pid_t pid, int ms) {
    uint64_t end = plat_clock_ms() + uint64_t(ms);
    // The check comes before the clock is looked at, so it runs at least once even with a limit of
    // 0.
    do {
        if (access(("/proc/" + std::to_string(pid)).c_str(), F_OK) != 0) return true;
        plat_sleep_ms(10);
    } while (plat_clock_ms() < end);
    return false;
}

// Several suites below are aliases of this fixture, so their names differ while set-up and
// clean-up stay the same.
class ProcDir : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        char tmpl[] = "/tmp/trov-proc-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        // dir is still empty when mkdtemp failed, and then nothing may be removed. The form with
        // an error code doesn't throw out of the clean-up.
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
};

// Keeps variables of the process environment for the length of a test.
struct EnvGuard {
    // Each entry holds the name, whether the variable existed and its old value. An absent
    // variable and an empty one are different states and have to be restored differently.
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved;
    void set(const std::string& name, const char* value) {
        std::string old;
        bool had = plat_env_get(name, old);
        saved.push_back({name, {had, old}});
        plat_env_set(name, value);
    }
    ~EnvGuard() {
        // Goes backwards because one variable may be set twice. TROVSTORAGETAG below is first
        // removed and then set, so its original value is in the earlier entry and must be written
        // last. A null value removes the variable.
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            plat_env_set(it->first, it->second.first ? it->second.second.c_str() : nullptr);
    }
};

} // namespace

// ---- arguments, exit codes -------------------------------------------------

using ProcessArgs = ProcDir;

TEST_F(ProcessArgs, ReachTheChildUnchanged) {
    // The substitutions and the redirection in the list would create this file if a shell ever saw
    // them.
    const std::string marker = dir + "/pwned";
    const std::vector<std::string> tricky = {
        "with blank",      "  leading and trailing  ", "\"quoted\"", "it's", "a\"b'c",
        ";",               "a;b",                      "&",          "&&",   "|",
        "a|b",             "$(touch " + marker + ")",  "`touch " + marker + "`",
        "$HOME",           "*",                        "",           "\\",   "C:\\TROV\\",
        "\\\"",            "\\\\\"\\",                 "tab\there",  "line\nbreak",
        ">" + marker,      "\x84\x94\x81\xE1",         "-",          "--x=1",
    };
    // The helper writes its arguments back with a zero byte after each. A newline would not do as
    // the end mark, since one argument contains a newline itself.
    std::vector<std::string> argv = {kChild, "args"};
    argv.insert(argv.end(), tricky.begin(), tricky.end());
    ChildResult r = run_child(argv);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(split_nul(r.out), tricky);
    EXPECT_NE(access(marker.c_str(), F_OK), 0) << "a shell interpreted an argument";
}

TEST(Process, ExitCodesAndSignals) {
    // A parent that ignores SIGINT must not pass that on: the child dies of it.
    struct sigaction ign {}, old {};
    ign.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ign, &old);
    // An end by signal is reported as 128 plus its number, as shells do: SIGTERM is 15 and gives
    // 143, SIGKILL is 9 and gives 137.
    struct Case {
        std::vector<std::string> args;
        int code;
    } cases[] = {
        {{"exit", "0"}, 0},
        {{"exit", "1"}, 1},
        {{"exit", "42"}, 42},
        {{"exit", "255"}, 255},
        {{"exit", "256"}, 0}, // Linux keeps 8 bits
        {{"signal", std::to_string(SIGTERM)}, 128 + SIGTERM},
        {{"signal", std::to_string(SIGKILL)}, 128 + SIGKILL},
        {{"signal", std::to_string(SIGINT)}, 128 + SIGINT},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = {kChild};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        PLAT_PROC p;
        ASSERT_EQ(plat_spawn(argv, nullptr, &p), 0);
        EXPECT_EQ(plat_proc_wait(&p), c.code) << c.args[0] << " " << c.args[1];
        EXPECT_TRUE(p.ended);
        // The wait that collects the child also closes the parent's end of the stop pipe.
        EXPECT_EQ(p.stop_fd, -1) << "stop pipe kept after the end";
        // The recorded code stays; nothing is waited for twice.
        EXPECT_EQ(plat_proc_wait(&p), c.code);
        int code = -1;
        EXPECT_EQ(plat_proc_poll(&p, &code), 1);
        EXPECT_EQ(code, c.code);
    }
    sigaction(SIGINT, &old, nullptr);
    // The bit 0x8000 is taken off and the exit code 3 remains.
    EXPECT_EQ(plat_close_result_code(0x8000 | 3), 3);
}

TEST_F(ProcessArgs, StartFailuresAreReported) {
    write_file_mode(dir + "/plain.txt", "text", 0644);
    write_file_mode(dir + "/garbage", "\x01\x02\x03 not a program", 0755);
    mkdir((dir + "/folder").c_str(), 0755);
    // Start failures come back from plat_spawn as negative errno values, not as exit codes of a
    // child. A file without execute permission and a folder count as not found. Only a file that
    // may be executed but has no known format gives -ENOEXEC.
    struct Case {
        std::string prog;
        int rc;
    } cases[] = {
        {dir + "/missing", -ENOENT},
        {"no-such-program-anywhere", -ENOENT},
        {dir + "/plain.txt", -ENOENT}, // not executable
        {dir + "/folder", -ENOENT},
        {dir + "/garbage", -ENOEXEC},
        {"", -ENOENT},
    };
    // A detached process is not a direct child of the caller, yet its start failure must reach the
    // caller with the same code.
    for (bool detached : {false, true}) {
        for (const auto& c : cases) {
            PLAT_SPAWN_OPTS o;
            o.detached = detached;
            PLAT_PROC p;
            EXPECT_EQ(plat_spawn({c.prog}, &o, &p), c.rc) << c.prog << " detached " << detached;
            // After a failure the record must look empty, so that a later wait or stop finds
            // neither a process nor a descriptor.
            EXPECT_EQ(p.pid, -1);
            EXPECT_EQ(p.stop_fd, -1);
        }
        PLAT_SPAWN_OPTS o;
        o.detached = detached;
        std::string bad_cwd = dir + "/no/such/folder";
        // The option is a bare pointer, so the string has to live until the call returns. The
        // program exists here, which makes the folder the sole cause of the error.
        o.cwd = bad_cwd.c_str();
        PLAT_PROC p;
        EXPECT_EQ(plat_spawn({kChild, "exit", "0"}, &o, &p), -ENOENT) << "detached " << detached;
    }
    PLAT_PROC p;
    // An empty argument list is treated like a program that isn't there.
    EXPECT_EQ(plat_spawn({}, nullptr, &p), -ENOENT);
}

// ---- options ----------------------------------------------------------------

using ProcessOptions = ProcDir;

TEST_F(ProcessOptions, WorkingFolderEnvironmentAndRedirection) {
    // Working folder, given as a system path with backslashes.
    mkdir((dir + "/work").c_str(), 0755);
    std::string syscwd = dir + "\\work";
    PLAT_SPAWN_OPTS o;
    o.cwd = syscwd.c_str();
    ChildResult r = run_child({kChild, "cwd"}, o);
    ASSERT_EQ(r.rc, 0);
    char real[4096];
    // The child reports the resolved path, and /tmp may itself be a symbolic link, so the expected
    // path is resolved too.
    ASSERT_NE(realpath((dir + "/work").c_str(), real), nullptr);
    EXPECT_EQ(r.out, std::string(real) + "\n");

    // A given environment replaces ours entirely; a stale stop variable in it
    // never reaches the child.
    std::vector<std::string> env = {"ONLY=this", "TROVSTOPFD=5", "trovStopFd=6"};
    PLAT_SPAWN_OPTS e;
    e.env = &env;
    e.stop_pipe = false;
    EnvGuard g;
    // Our own tag would be added to the given environment and spoil the counts, so it is removed
    // first.
    g.set("TROVSTORAGETAG", nullptr);
    EXPECT_EQ(run_child({kChild, "env", "ONLY"}, e).out, "this\n");
    EXPECT_EQ(run_child({kChild, "env", "PATH"}, e).out, "(none)\n");
    // The count of 1 shows that both stop variables were dropped, whatever the case of their
    // letters.
    EXPECT_EQ(run_child({kChild, "envcount"}, e).out, "1\n");
    e.stop_pipe = true;
    // With a stop pipe the child gets one fresh variable naming the real descriptor, beside ONLY.
    EXPECT_EQ(run_child({kChild, "envcount"}, e).out, "2\n");

    // All but the tag of our desk's shared block: it goes along unless the
    // given environment names one (an empty one too).
    g.set("TROVSTORAGETAG", "desk-two");
    e.stop_pipe = false;
    EXPECT_EQ(run_child({kChild, "env", "TROVSTORAGETAG"}, e).out, "desk-two\n");
    EXPECT_EQ(run_child({kChild, "envcount"}, e).out, "2\n");
    // The count stays at ONLY and the one tag given, so ours is not added a second time, even when
    // the given name is in lower case.
    for (const char* own : {"TROVSTORAGETAG=own", "trovstoragetag=own", "TROVSTORAGETAG="}) {
        std::vector<std::string> with = {"ONLY=this", own};
        PLAT_SPAWN_OPTS w;
        w.env = &with;
        w.stop_pipe = false;
        EXPECT_EQ(run_child({kChild, "envcount"}, w).out, "2\n") << own;
        // Expects whatever follows the equals sign. For the empty tag that is an empty line, where
        // a missing variable would print "(none)".
        EXPECT_EQ(run_child({kChild, "env", "TROVSTORAGETAG"}, w).out,
                  std::string(std::strchr(own, '=') + 1) + "\n")
            << own;
    }

    // Without a given environment the child gets ours.
    g.set("TROV_TEST_MARK", "m\x84rz"); // CP850 inside, UTF-8 for the child
    EXPECT_EQ(run_child({kChild, "env", "TROV_TEST_MARK"}).out, "m\x84rz\n");

    // Standard input from a file.
    write_file_mode(dir + "/in.txt", "input line\n", 0644);
    int in = open((dir + "/in.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(in, 0);
    PLAT_SPAWN_OPTS i;
    i.stdin_fd = in;
    ChildResult ri = run_child({kChild, "echoin"}, i);
    // The child worked on its own copy of the descriptor, and the caller's one remains the
    // caller's to close.
    close(in);
    EXPECT_EQ(ri.out, "input line\n");

    // output_file takes both streams and appends.
    std::string log = dir + "/log.txt";
    // The line already in the file must survive both runs, which a start that empties the file
    // would not allow.
    write_file_mode(log, "before\n", 0644);
    for (const char* word : {"one", "two"}) {
        PLAT_SPAWN_OPTS f;
        f.output_file = log.c_str();
        PLAT_PROC p;
        ASSERT_EQ(plat_spawn({kChild, "both", std::string(word) + "-out\n", std::string(word) + "-err\n"},
                             &f, &p),
                  0);
        EXPECT_EQ(plat_proc_wait(&p), 0);
    }
    EXPECT_EQ(trov_read_file(log), "before\none-out\none-err\ntwo-out\ntwo-err\n");

    // stdout and stderr swapped onto each other's pipes.
    int a[2], b[2];
    ASSERT_EQ(pipe2(a, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(b, O_CLOEXEC), 0);
    PLAT_SPAWN_OPTS s;
    s.stdout_fd = a[1];
    s.stderr_fd = b[1];
    PLAT_PROC p;
    ASSERT_EQ(plat_spawn({kChild, "both", "OUT", "ERR"}, &s, &p), 0);
    close(a[1]);
    close(b[1]);
    // Reading the pipes one after the other works because the child writes three bytes to each.
    // With output larger than a pipe holds it could block on the second while the first is being
    // read.
    EXPECT_EQ(read_all(a[0]), "OUT");
    EXPECT_EQ(read_all(b[0]), "ERR");
    close(a[0]);
    close(b[0]);
    EXPECT_EQ(plat_proc_wait(&p), 0);
}

// ---- the stop pipe -------------------------------------------------------------

TEST(ProcessStop, ByteEndsTheChildWith255AndEndOfFileDoesNot) {
    // The helper's stopwait tells the three outcomes apart by its exit code: 255 for a stop
    // request, 4 for a closed pipe and 3 when it was given no pipe.
    PLAT_PROC p;
    ASSERT_EQ(plat_spawn({kChild, "stopwait", "30000"}, nullptr, &p), 0);
    ASSERT_GE(p.stop_fd, 0);
    int code = -1;
    // A result of 0 means the time ran out with the child still running, and 1 means it ended and
    // code is filled in.
    EXPECT_EQ(plat_proc_wait_ms(&p, 50, &code), 0) << "ended before it was asked";
    EXPECT_EQ(plat_proc_stop(&p), 0);
    EXPECT_EQ(plat_proc_wait_ms(&p, 20000, &code), 1);
    EXPECT_EQ(code, 255);

    // The parent lets go of the pipe: the child learns no stop can come (4),
    // instead of taking it for one (255).
    ASSERT_EQ(plat_spawn({kChild, "stopwait", "30000"}, nullptr, &p), 0);
    close(p.stop_fd);
    // The field must be cleared after closing by hand. The number may soon belong to another file,
    // and a later stop would write into that.
    p.stop_fd = -1;
    EXPECT_EQ(plat_proc_stop(&p), -1);
    EXPECT_EQ(plat_proc_wait(&p), 4);

    // Without a stop pipe there is nothing to take.
    PLAT_SPAWN_OPTS o;
    o.stop_pipe = false;
    ASSERT_EQ(plat_spawn({kChild, "stopwait", "30000"}, &o, &p), 0);
    EXPECT_EQ(p.stop_fd, -1);
    EXPECT_EQ(plat_proc_stop(&p), -1);
    EXPECT_EQ(plat_proc_wait(&p), 3);
}

TEST(ProcessStop, ChildGetsOnlyTheReadEnd) {
    PLAT_PROC p;
    int out[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    PLAT_SPAWN_OPTS o;
    o.stdout_fd = out[1];
    ASSERT_EQ(plat_spawn({kChild, "stopinfo"}, &o, &p), 0);
    close(out[1]);
    struct stat st;
    // Both ends of a pipe share one inode number, so the parent's write end identifies the stop
    // pipe among the child's descriptors.
    ASSERT_EQ(fstat(p.stop_fd, &st), 0);
    std::string text = read_all(out[0]);
    close(out[0]);
    EXPECT_EQ(plat_proc_wait(&p), 0);

    std::istringstream in(text);
    std::string word, var, take, after;
    int cloexec = -1, readers = 0, writers = 0, read_fd = -1;
    // Reads the helper's report: the stop variable, the descriptor taken from it, the variable
    // afterwards, the close-on-exec flag, and one fifo entry per open pipe end with descriptor,
    // inode and direction.
    while (in >> word) {
        if (word == "var") in >> var;
        else if (word == "take") in >> take;
        else if (word == "after") in >> after;
        else if (word == "cloexec") in >> cloexec;
        else if (word == "fifo") {
            int fd;
            unsigned long long ino;
            std::string mode;
            in >> fd >> ino >> mode;
            // The child's standard output is a pipe as well, and the inode keeps it out of the
            // count.
            if (ino != st.st_ino) continue;
            if (mode == "r") ++readers, read_fd = fd;
            else ++writers;
        }
    }
    EXPECT_EQ(readers, 1) << text;
    EXPECT_EQ(writers, 0) << "the child holds the write end: it could never see the end\n" << text;
    // The variable names the very descriptor that is open for reading. Taking it removes the
    // variable and marks the descriptor close-on-exec, so programs started by the child inherit
    // neither.
    EXPECT_EQ(var, std::to_string(read_fd));
    EXPECT_EQ(take, var);
    EXPECT_EQ(after, "(none)");
    EXPECT_EQ(cloexec, 1);
}

TEST(ProcessStop, TakeRefusesWhatIsNotAStopPipe) {
    int pp[2];
    ASSERT_EQ(pipe2(pp, O_CLOEXEC), 0);
    // A valid, readable descriptor that is not a pipe.
    int file = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    // Asks for a number of 3 or higher, so the accepted row can't collide with the refused
    // descriptor 0.
    int high_read = fcntl(pp[0], F_DUPFD_CLOEXEC, 3);
    struct Case {
        std::string value;
        bool ok;
    } cases[] = {
        {"", false},
        {"abc", false},
        {"3x", false},
        {"-1", false},
        {"0", false}, // standard input is never taken, pipe or not
        {std::to_string(file), false},
        {std::to_string(pp[1]), false}, // the write end
        {"999999", false},
        {std::to_string(high_read), true},
    };
    EnvGuard g;
    for (const auto& c : cases) {
        g.set("TROVSTOPFD", c.value.c_str());
        int fd = plat_stop_fd_take();
        EXPECT_EQ(fd >= 0, c.ok) << "'" << c.value << "'";
        // The variable goes away even when its value is refused.
        EXPECT_FALSE(plat_env_has("TROVSTOPFD")) << "'" << c.value << "'";
    }
    plat_env_unset("TROVSTOPFD");
    EXPECT_EQ(plat_stop_fd_take(), -1);

    // The child-side wait: time-out, request, end of file.
    EXPECT_EQ(plat_stop_fd_wait(high_read, 20), 0);
    // Two bytes are two requests. Each wait takes one, so both return 1, and only then does the
    // closed pipe show as -1.
    ASSERT_EQ(write(pp[1], "SS", 2), 2);
    EXPECT_EQ(plat_stop_fd_wait(high_read, 1000), 1);
    EXPECT_EQ(plat_stop_fd_wait(high_read, 1000), 1);
    // This is the only write end, so closing it brings the end of file.
    close(pp[1]);
    EXPECT_EQ(plat_stop_fd_wait(high_read, 1000), -1);
    EXPECT_EQ(plat_stop_fd_wait(-1, 0), -1);
    close(pp[0]);
    close(high_read);
    close(file);
}

TEST(ProcessStop, StopToAChildThatIsGoneDoesNotRaiseSigpipe) {
    PLAT_PROC p;
    ASSERT_EQ(plat_spawn({kChild, "exit", "0"}, nullptr, &p), 0);
    // Wait for the end without reaping, so the pipe is still ours.
    siginfo_t si;
    // WNOWAIT leaves the ended child in place. Its end of the stop pipe is closed by now, so the
    // write that follows has no reader.
    ASSERT_EQ(waitid(P_PID, id_t(p.pid), &si, WEXITED | WNOWAIT), 0);
    // SIGPIPE at its default would end this test program here.
    EXPECT_EQ(plat_proc_stop(&p), -1);
    sigset_t pending;
    sigpending(&pending);
    // Blocking SIGPIPE around the write would not be enough by itself: the signal would stay
    // pending and strike once unblocked. None may be left behind.
    EXPECT_FALSE(sigismember(&pending, SIGPIPE));
    EXPECT_EQ(plat_proc_wait(&p), 0);
}

// ---- waiting, ending, releasing ----------------------------------------------------

TEST(ProcessWait, TimeOutTerminateAndKill) {
    PLAT_PROC p;
    ASSERT_EQ(plat_spawn({kChild, "sleep", "30000"}, nullptr, &p), 0);
    int code = -1;
    EXPECT_EQ(plat_proc_poll(&p, &code), 0);
    // A limit of 0 looks once and returns, like a poll.
    EXPECT_EQ(plat_proc_wait_ms(&p, 0, &code), 0);
    EXPECT_EQ(plat_proc_wait_ms(&p, 30, &code), 0);
    // Sends SIGTERM, allows up to 5000 ms for the end and returns the exit code. The sleeping
    // child dies at once, so the limit isn't used up.
    EXPECT_EQ(plat_proc_terminate(&p, 5000), 128 + SIGTERM);
    EXPECT_TRUE(p.ended);
    EXPECT_EQ(plat_proc_poll(&p, &code), 1);
    EXPECT_EQ(code, 128 + SIGTERM);
    // The process is already collected, so this returns the recorded code.
    EXPECT_EQ(plat_proc_terminate(&p), 128 + SIGTERM);

    // One that ignores SIGTERM gets SIGKILL after the grace period.
    int out[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    PLAT_SPAWN_OPTS o;
    o.stdout_fd = out[1];
    ASSERT_EQ(plat_spawn({kChild, "ignoreterm", "30000"}, &o, &p), 0);
    close(out[1]);
    char ready[6] = {};
    // Waits for the helper's six ready bytes, which say that SIGTERM is being ignored. A signal
    // sent earlier would kill it and give 128 + SIGTERM instead.
    ASSERT_EQ(read(out[0], ready, 6), 6);
    close(out[0]);
    EXPECT_EQ(plat_proc_terminate(&p, 50), 128 + SIGKILL);

    // A child that ended by itself keeps its own code.
    ASSERT_EQ(plat_spawn({kChild, "exit", "7"}, nullptr, &p), 0);
    EXPECT_EQ(plat_proc_wait_ms(&p, 20000, &code), 1);
    EXPECT_EQ(code, 7);
    // An earlier wait recorded 7, and ending the process again must not replace it with a signal
    // code.
    EXPECT_EQ(plat_proc_terminate(&p), 7);

    // Nothing to wait for.
    PLAT_PROC none;
    EXPECT_EQ(plat_proc_wait(&none), -1);
    EXPECT_EQ(plat_proc_poll(&none, &code), -1);
    EXPECT_EQ(plat_proc_wait_ms(&none, 10, &code), -1);
    EXPECT_EQ(plat_proc_terminate(&none), -1);
    EXPECT_EQ(plat_proc_wait(nullptr), -1);
}

TEST(ProcessWait, NewGroupIsTerminatedAsAGroup) {
    PLAT_SPAWN_OPTS o;
    o.new_group = true;
    PLAT_PROC p;
    ASSERT_EQ(plat_spawn({kChild, "sleep", "30000"}, &o, &p), 0);
    EXPECT_TRUE(p.own_group);
    // Once running, the child leads its own group.
    pid_t pg = -1;
    // The group may not exist yet when plat_spawn returns, so it is polled for about a second, 500
    // times 2 ms.
    for (int i = 0; i < 500 && (pg = getpgid(p.pid)) != p.pid; ++i) plat_sleep_ms(2);
    EXPECT_EQ(pg, p.pid);
    // The test program must be outside that group, or ending the group would end the tests too.
    EXPECT_NE(getpgid(0), p.pid);
    EXPECT_EQ(plat_proc_terminate(&p, 5000), 128 + SIGTERM);
}

TEST(ProcessWait, ReleasedChildrenLeaveNoZombie) {
    // One that ends after the release, one that had ended before, one that
    // keeps its stop pipe and is asked to end later.
    PLAT_PROC late, early, stoppable;
    ASSERT_EQ(plat_spawn({kChild, "sleep", "100"}, nullptr, &late), 0);
    ASSERT_EQ(plat_spawn({kChild, "exit", "0"}, nullptr, &early), 0);
    ASSERT_EQ(plat_spawn({kChild, "stopwait", "30000"}, nullptr, &stoppable), 0);
    // Releasing resets the pid in the record to -1, so the numbers are copied beforehand.
    pid_t pl = late.pid, pe = early.pid, ps = stoppable.pid;
    siginfo_t si;
    // Makes sure that this child has ended but is not yet collected when it is released, which is
    // the case that would leave a zombie.
    ASSERT_EQ(waitid(P_PID, id_t(pe), &si, WEXITED | WNOWAIT), 0);

    plat_proc_release(&late);
    plat_proc_release(&early);
    // The second argument keeps the stop pipe open, so the released child can still be asked to
    // end.
    plat_proc_release(&stoppable, true);
    EXPECT_EQ(late.pid, -1);
    EXPECT_EQ(late.stop_fd, -1);
    EXPECT_GE(stoppable.stop_fd, 0);
    EXPECT_EQ(plat_proc_wait(&late), -1);

    EXPECT_TRUE(gone_within(pl, 10000)) << "zombie " << pl;
    EXPECT_TRUE(gone_within(pe, 10000)) << "zombie " << pe;
    // Still running 50 ms after its release, so releasing by itself ends nothing.
    EXPECT_FALSE(gone_within(ps, 50));
    EXPECT_EQ(plat_proc_stop(&stoppable), 0);
    EXPECT_TRUE(gone_within(ps, 10000)) << "zombie " << ps;
    // The pipe kept at the release now belongs to the caller, who has to close it.
    close(stoppable.stop_fd);
}

using ProcessDetached = ProcDir;

TEST_F(ProcessDetached, RunsWithoutBeingOurChild) {
    std::string log = dir + "/detached.txt";
    PLAT_SPAWN_OPTS o;
    o.detached = true;
    o.output_file = log.c_str();
    PLAT_PROC p;
    ASSERT_EQ(plat_spawn({kChild, "stopwait", "30000"}, &o, &p), 0);
    EXPECT_TRUE(p.detached);
    ASSERT_GT(p.pid, 0);
    ASSERT_GE(p.stop_fd, 0);
    errno = 0;
    // ECHILD is the system's own word that the process is not our child. That is why the wait,
    // poll and terminate calls below can only answer -1.
    EXPECT_EQ(waitpid(p.pid, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    int code;
    EXPECT_EQ(plat_proc_wait(&p), -1);
    EXPECT_EQ(plat_proc_poll(&p, &code), -1);
    EXPECT_EQ(plat_proc_terminate(&p), -1);
    // Its stop pipe works all the same.
    EXPECT_EQ(plat_proc_stop(&p), 0);
    plat_proc_release(&p);

    // Arguments and output file reach it as for any child.
    PLAT_PROC q;
    // Appends to the same log as the first process. The exact comparison at the end therefore also
    // shows that the first one wrote nothing there.
    ASSERT_EQ(plat_spawn({kChild, "both", "a b;c", "$(x)"}, &o, &q), 0);
    plat_proc_release(&q);
    // A detached process can't be waited for, so the log is polled until the text is complete or
    // ten seconds have passed.
    uint64_t end = plat_clock_ms() + 10000;
    while (trov_read_file(log) != "a b;c$(x)" && plat_clock_ms() < end) plat_sleep_ms(10);
    EXPECT_EQ(trov_read_file(log), "a b;c$(x)");
}

// ---- command lines -----------------------------------------------------------------

TEST(CommandLine, SplitByTheWindowsRules) {
    // In later arguments 2n backslashes before a quote give n and the quote takes effect, while
    // 2n+1 give n and a literal quote: three before a quote become one backslash and a quote. Two
    // quotes inside a quoted stretch give one quote and end the stretch, so "a""b c" splits into
    // a"b and c. A quoted program name ends at its closing quote, and a leading blank means an
    // empty program name.
    struct Case {
        const char* line;
        std::vector<std::string> argv;
    } cases[] = {
        {"", {}},
        {"prog", {"prog"}},
        {"prog a b", {"prog", "a", "b"}},
        {"prog  \t a\t\tb  ", {"prog", "a", "b"}},
        {"\"C:\\Program Files\\x.exe\" a", {"C:\\Program Files\\x.exe", "a"}},
        // The program name takes backslashes and quotes literally.
        {"\"C:\\dir\\\" next", {"C:\\dir\\", "next"}},
        {"C:\\TROV\\EXEC\\x\\\"y z", {"C:\\TROV\\EXEC\\x\\\"y", "z"}},
        {"\"a b\"c d", {"a b", "c", "d"}},
        {" lead", {"", "lead"}},
        {"\"\" x", {"", "x"}},
        // Arguments.
        {"p \"abc\" d e", {"p", "abc", "d", "e"}},
        {"p a\\\\b d\"e f\"g h", {"p", "a\\\\b", "de fg", "h"}},
        {"p a\\\\\\\"b c d", {"p", "a\\\"b", "c", "d"}},
        {"p a\\\\\\\\\"b c\" d e", {"p", "a\\\\b c", "d", "e"}},
        {"p a\\b\\c\\", {"p", "a\\b\\c\\"}},
        {"p \"a\\b\\\\\"", {"p", "a\\b\\"}},
        {"p \"\"", {"p", ""}},
        {"p \"\" \"\"", {"p", "", ""}},
        {"p \"", {"p", ""}},
        {"p \\\"", {"p", "\""}},
        {"p a\"b\"\" c d", {"p", "ab\"", "c", "d"}},
        {"p \"a\"\"b c\"", {"p", "a\"b", "c"}},
        {"p \"\"\"\"", {"p", "\""}},
        {"p \"\"\"a\"\"\" b", {"p", "\"a\"", "b"}},
        {"p \"\"\"\"\"\" b", {"p", "\"\"", "b"}},
        {"p a;b&c|d $(e)", {"p", "a;b&c|d", "$(e)"}},
        {"p \"x y\"z\" w\"", {"p", "x yz w"}},
    };
    for (const auto& c : cases) EXPECT_EQ(plat_cmdline_split(c.line), c.argv) << c.line;

    // Without a program name in front every word follows the general rules.
    EXPECT_EQ(plat_cmdline_split_args("\"C:\\dir\\\\\" b\\\"c"),
              (std::vector<std::string>{"C:\\dir\\", "b\"c"}));
    // Leading blanks yield no empty first word here, since no program name is expected.
    EXPECT_EQ(plat_cmdline_split_args(" \t "), std::vector<std::string>{});
    EXPECT_EQ(plat_cmdline_split_args("x"), std::vector<std::string>{"x"});
}

TEST(CommandLine, JoinRoundTrips) {
    struct Case {
        std::vector<std::string> argv;
        const char* line;
    } cases[] = {
        {{"prog", "a", "b"}, "prog a b"},
        {{"C:\\Program Files\\x.exe", "a b"}, "\"C:\\Program Files\\x.exe\" \"a b\""},
        {{"C:\\dir\\", "C:\\dir\\"}, "C:\\dir\\ C:\\dir\\"},
        {{"p", "C:\\my dir\\"}, "p \"C:\\my dir\\\\\""},
        {{"p", ""}, "p \"\""},
        {{"p", "a\"b"}, "p \"a\\\"b\""},
        {{"p", "\\\"", "\\\\"}, "p \"\\\\\\\"\" \\\\"},
        {{""}, "\"\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat_cmdline_join(c.argv), c.line);
        EXPECT_EQ(plat_cmdline_split(c.line), c.argv) << c.line;
    }

    // Every argument from an alphabet of the troublesome characters comes back.
    const char alphabet[] = {'a', ' ', '\t', '"', '\\', ';', '\''};
    // The fixed seed yields the same 3000 argument lists on every run, so a failure can be
    // repeated.
    plat_srand15(4711);
    for (int round = 0; round < 3000; ++round) {
        // Program names follow rules of their own and can't carry every character, so they
        // alternate between two fixed ones, without and with a blank.
        std::vector<std::string> argv = {round % 2 ? "C:\\TROV\\EXEC\\TROVSH.EXE" : "C:\\My Progs\\x"};
        int n = plat_rand15() % 5;
        for (int i = 0; i < n; ++i) {
            std::string a;
            // Lengths run from 0 to 6, so empty arguments occur as well.
            int len = plat_rand15() % 7;
            for (int k = 0; k < len; ++k) a += alphabet[plat_rand15() % sizeof alphabet];
            argv.push_back(a);
        }
        std::string line = plat_cmdline_join(argv);
        ASSERT_EQ(plat_cmdline_split(line), argv) << line;
        std::vector<std::string> args(argv.begin() + 1, argv.end());
        ASSERT_EQ(plat_cmdline_split_args(plat_cmdline_join_args(args)), args);
    }

    // A program name with a quote: dropped only where it could not stand.
    EXPECT_EQ(plat_cmdline_split(plat_cmdline_join({"ab\"c"}))[0], "ab\"c");
    EXPECT_EQ(plat_cmdline_split(plat_cmdline_join({"\"x y\"", "z"})),
              (std::vector<std::string>{"x y", "z"}));
}

TEST(CommandLine, ShellQuotingSurvivesTheShell) {
    const std::vector<std::string> words = {
        "plain", "", "with blank", "it's", "'", "''", "$(id)", "`id`", "$HOME", "a;b", "a&b",
        "*", "~", "x=1", "\\", "\"", "line\nbreak", "\x84\x94", "-n", "#c", "!x", "{a,b}",
    };
    // printf repeats its format for every word and ends each with a zero byte, so even the word
    // with a newline comes back whole through split_nul.
    std::string script = "printf '%s\\0'";
    for (const auto& w : words) script += " " + plat_sh_quote(w);
    ChildResult r = run_child({"/bin/sh", "-c", script});
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(split_nul(r.out), words);
    // The quoted stretch can't contain a single quote, so it is closed, an escaped quote follows
    // and a new stretch begins.
    EXPECT_EQ(plat_sh_quote("it's"), "'it'\\''s'");
    EXPECT_EQ(plat_sh_quote("C:/TROV/x.bat"), "C:/TROV/x.bat");
}

// ---- finding programs -----------------------------------------------------------------

using FindProgram = ProcDir;

// Finds programs by EXEC first and PATH second, ignoring case and dropping .exe where needed. The
// folder other is in neither list at first, so hidden is reachable only through a path until EXEC
// is changed.
TEST_F(FindProgram, ExecThenPathCaseIgnoredExeDropped) {
    std::string exec = dir + "/exec", bin = dir + "/bin", other = dir + "/other";
    for (const auto& d : {exec, bin, other}) mkdir(d.c_str(), 0755);
    write_file_mode(exec + "/trovsh", "#!/bin/sh\n", 0755);
    write_file_mode(exec + "/Both", "#!/bin/sh\n", 0755);
    write_file_mode(exec + "/notes", "text", 0644);
    mkdir((exec + "/folder").c_str(), 0755);
    write_file_mode(bin + "/both", "#!/bin/sh\n", 0755);
    // This file really carries the ending, so it must be found under its full name.
    write_file_mode(bin + "/tool.exe", "#!/bin/sh\n", 0755);
    write_file_mode(bin + "/onpath", "#!/bin/sh\n", 0755);
    write_file_mode(other + "/hidden", "#!/bin/sh\n", 0755);

    EnvGuard g;
    g.set("EXEC", exec.c_str());
    // Between the two colons stands an empty entry, which shells take for the current folder.
    std::string path = bin + "::relative:" + "/nonexistent";
    g.set("PATH", path.c_str());
    ASSERT_EQ(chdir(dir.c_str()), 0); // "relative" would be dir/relative
    mkdir((dir + "/relative").c_str(), 0755);
    write_file_mode(dir + "/relative/sneaky", "#!/bin/sh\n", 0755);
    // With the current folder set to dir, the empty and the relative entry would each find a
    // sneaky if they counted.
    write_file_mode(dir + "/sneaky", "#!/bin/sh\n", 0755);

    struct Case {
        std::string name;
        std::string found; // empty: not found
    } cases[] = {
        {"trovsh", exec + "/trovsh"},
        {"TROVSH.EXE", exec + "/trovsh"},
        {"TrovSh", exec + "/trovsh"},
        {"trovsh.exe", exec + "/trovsh"},
        {"both", exec + "/Both"}, // EXEC before PATH
        {"onpath", bin + "/onpath"},
        {"ONPATH.exe", bin + "/onpath"},
        {"tool.exe", bin + "/tool.exe"},
        {"TOOL.EXE", bin + "/tool.exe"},
        {"notes", ""},
        {"folder", ""},
        {"hidden", ""},
        {"sneaky", ""}, // neither the empty nor the relative PATH entry counts
        {".exe", ""},
        {"..", ""},
        {"", ""},
        // With a folder part: a path, mapped, case ignored.
        {other + "/HIDDEN.EXE", other + "/hidden"},
        {other + "\\hidden", other + "/hidden"},
        {exec + "/notes", ""},
        {"relative/sneaky", "relative/sneaky"},
    };
    for (const auto& c : cases) {
        std::string found;
        bool ok = plat_find_program(c.name, found);
        // The found path is printed even on a mismatch, to show what a wrong hit was.
        EXPECT_EQ(ok, !c.found.empty()) << c.name << " -> " << found;
        if (ok) {
            EXPECT_EQ(found, c.found) << c.name;
        }
    }

    // EXEC as a system path list.
    g.set("EXEC", ("/nonexistent;" + other).c_str());
    // With PATH gone and the old bin folder not in EXEC, onpath can no longer be found.
    g.set("PATH", nullptr);
    std::string found;
    EXPECT_TRUE(plat_find_program("Hidden", found));
    EXPECT_EQ(found, other + "/hidden");
    EXPECT_FALSE(plat_find_program("onpath", found));

    // Spawning by name goes through the same lookup.
    write_file_mode(other + "/say", "#!/bin/sh\nprintf '%s' \"$1\"\n", 0755);
    ChildResult r = run_child({"SAY.EXE", "found it"});
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, "found it");
    // Leaves the temporary folder before TearDown deletes it.
    ASSERT_EQ(chdir("/"), 0);
}

// A successful plat_exec replaces the calling process, so it runs in a forked child that reports
// by the way it ends: 10 for a wrong error, 11 for signals changed by a failed start, 12 for a
// second start that returned, and 3 for a shell that survived its SIGINT.
TEST(PlatExec, TheProgramStartsWithDefaultSignalsAndAFailureChangesNothing) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        // As the window library leaves a program: console interrupts ignored.
        signal(SIGINT, SIG_IGN);
        if (plat_exec("/nonexistent/trov-prog", {"x"}) != -ENOENT) _exit(10);
        struct sigaction now;
        sigaction(SIGINT, nullptr, &now);
        if (now.sa_handler != SIG_IGN) _exit(11);
        // A shell started with SIGINT ignored could not be interrupted.
        plat_exec("/bin/sh", {"sh", "-c", "kill -INT $$; exit 3"});
        // _exit leaves at once, so the child never runs on into the rest of the tests.
        _exit(12);
    }
    int st = 0;
    ASSERT_EQ(waitpid(pid, &st, 0), pid);
    // If no signal ended the child, the message shows which of those exit codes came back.
    ASSERT_TRUE(WIFSIGNALED(st)) << (WIFEXITED(st) ? WEXITSTATUS(st) : -1);
    EXPECT_EQ(WTERMSIG(st), SIGINT);
}

// ---- the console log of a program started in a new console ------------------

TEST(ConsoleLog, BelowTheInstallationsTopFolderElseTheTemporaryOnes) {
    EnvGuard env;
    env.set("TROVTOP", "/opt/trov");
    env.set("TEMP", "/srv/temp");
    env.set("TMPDIR", "/var/tmp");
    // Only the last part of the program's path goes into the log's name.
    EXPECT_EQ(plat_console_log_file("/opt/trov/WIN/EXEC/trovsh"), "/opt/trov/TEMP/trovsh.log");
    // The folder given as second argument takes precedence over TROVTOP, and backslashes separate
    // path parts as well.
    EXPECT_EQ(plat_console_log_file("C:\\TROV\\TEMP\\QVEX0000", "/inst"), "/inst/TEMP/QVEX0000.log");
    env.set("TROVTOP", nullptr);
    // Without TROVTOP and without a given folder the log goes directly into TEMP, and once that is
    // gone too, into TMPDIR.
    EXPECT_EQ(plat_console_log_file("Nachzug"), "/srv/temp/Nachzug.log");
    env.set("TEMP", nullptr);
    EXPECT_EQ(plat_console_log_file("./x/Nachzug"), "/var/tmp/Nachzug.log");
}
