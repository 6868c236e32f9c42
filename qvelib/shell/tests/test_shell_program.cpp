// The shell as programs see it: trovsh's command line, its start files,
// a host program that runs the built-in shell, and a session at a
// pseudo-terminal the way a new user would try it.
#include <gtest/gtest.h>

#include "qveshell.h"
#include "trov_test_dir.h"
#include "shell_test_util.h"

#include <plat/env.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A fresh temporary folder that lives as long as the object and serves the shell as drive C:. The
// path stays empty when the folder could not be made, so tests check it first. Pass it by
// reference: a copy would delete the folder when it goes away.
struct Folder {
    std::string path;
    Folder()
    {
        char t[] = "/tmp/trovsh-progXXXXXX";
        if (mkdtemp(t)) path = t;
    }
    ~Folder() { fs::remove_all(path); }
    void write(const std::string& name, const std::string& text, mode_t mode = 0644) const
    {
        std::string p = path + "/" + name;
        // The unnamed stream is closed at the end of this statement, so the text is complete on
        // disk before anything reads it.
        std::ofstream(p, std::ios::binary) << text;
        // Sets the mode outright, since the mode of a new file depends on the umask. With a umask
        // of 002 a start file would be writable by its group, and the shell would refuse to run
        // it.
        chmod(p.c_str(), mode);
    }
};

// The code is the shell's own, 128 plus the signal number if a signal ended it, or -2 if it ran
// out of time.
struct Result {
    std::string out, err;
    int rc = -1;
};

std::vector<std::string> base_env(const Folder& f)
{
    // Drive C: is the test's folder and Z: the root of the host's file system, through which EXEC
    // reaches the built programs.
    return {"PATH=/usr/bin:/bin", "HOME=C:\\", "TROVDRIVES=C:=" + f.path + ";Z:=/", "EXEC=Z:" + bin_dir};
}

// Runs trovsh in the folder with the given arguments, extra environment
// and standard input; a shell that does not end within 10 s is killed
// (rc -2): it must never spin at the end of its input.
Result run_trovsh(const Folder& f, std::vector<std::string> args, const std::vector<std::string>& extra_env,
                  const std::string& input)
{
    std::vector<std::string> env = base_env(f);
    // Added behind the base entries without replacing any, so an extra line must not name a
    // variable that base_env already sets.
    for (const std::string& e : extra_env) env.push_back(e);
    // Standard input is a regular file, not a terminal, and it ends after the given text.
    f.write(".stdin", input);
    std::string out = f.path + "/.stdout", err = f.path + "/.stderr", in = f.path + "/.stdin";
    args.insert(args.begin(), "trovsh");
    std::string program = bin_dir + "/trovsh";
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> av, ev;
        for (auto& a : args) av.push_back(a.data());
        av.push_back(nullptr);
        for (auto& e : env) ev.push_back(e.data());
        ev.push_back(nullptr);
        int i = open(in.c_str(), O_RDONLY), o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
            e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Codes 120 and 121 have no check of their own here; they show up as a wrong exit code in
        // the caller's comparison.
        if (i < 0 || o < 0 || e < 0 || chdir(f.path.c_str()) != 0) _exit(120);
        dup2(i, 0);
        dup2(o, 1);
        dup2(e, 2);
        execve(program.c_str(), av.data(), ev.data());
        _exit(121);
    }
    Result r;
    int st = 0;
    // The steady clock is not affected when the system time is set during the run.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // With WNOHANG the call returns 0 while the shell is still running; once it has ended, the
    // call reaps it and fills st.
    while (waitpid(pid, &st, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            // Collects the killed process, so that no zombie stays behind and it can no longer
            // write to the files read below.
            waitpid(pid, &st, 0);
            r.rc = -2;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Keeps -2 for a time-out; decoding the status would turn the kill into 128 + 9 = 137.
    if (r.rc != -2) r.rc = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.out = trov_read_file(out);
    r.err = trov_read_file(err);
    return r;
}

// Builds the whole error text for the illegal option q, down to the notice that an interactive
// shell follows. The switch character is a parameter because the shell prints the one in force:
// "sh %cc <string>" becomes "sh -c <string>" or "sh /c <string>".
std::string usage_text(char sw)
{
    std::string s = std::string("TROVShell: illegal argument <q>: Usage is\n\n");
    const char* lines[] = {
        "sh              shell entered in interactive mode",
        "sh %ci           enter interactive mode",
        "sh %cc <string>  commands are read from string. If several strings",
        "                are present they are concatanated together before",
        "                execution. The 'c' may be upper or lower case.",
        "sh file args... commands are taken from <file>. Args are expanded",
        "                to correspond with $0 $1 etc inside the file.",
        "                for DOS compatability %0 %1 etc are also recognized",
        "sh %cv           Print input lines to the shell as they are read.",
        "sh %cx           Print lines as they are executed",
    };
    for (const char* l : lines) {
        std::string line = l;
        // Replaces the two characters "%c" by the one switch character until none is left.
        for (size_t i; (i = line.find("%c")) != std::string::npos;) line.replace(i, 2, 1, sw);
        s += "TROVShell: " + line + "\n";
    }
    return s + "TROVShell: \nCreating interactive shell\n";
}

TEST(ShellProgram, CommandLineTable)
{
    // Interactive shells print this before their first prompt. In "[0:1] " the second number is
    // that of the next history line.
    const std::string banner = "(ver 3.10)\n\n";
    // Each row gives arguments, extra environment, input, then code, output and error output. Some
    // values are derived: "exit 300" leaves 300 - 256 = 44, SHLEV=2 makes the new shell level 3,
    // and $# counts the script name, so a.sh with "x y" and z gives 3. Input from a file is not
    // echoed, so "[0:1] hi" is the prompt followed directly by the output of the command.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> env;
        std::string input;
        int rc;
        std::string out, err;
    } cases[] = {
        {"option word alone", {"-v"}, {}, "", 1, "", "TROVShell: Not enough arguments use -i for interactive input.\n"},
        {"string option alone", {"-c"}, {}, "", 1, "", "TROVShell: Not enough arguments use -i for interactive input.\n"},
        {"illegal option", {"-q"}, {}, "", 0, banner + "[0:1] ", usage_text('-')},
        {"switch character", {"/q"}, {"SWITCHAR=/"}, "", 0, banner + "[0:1] ", usage_text('/')},
        {"missing script", {"nosuch"}, {}, "", 255, "", "TROVShell: can't find nosuch.exe or nosuch.sh\n"},
        {"wrong extension", {"job.bat"}, {}, "", 255, "",
         "TROVShell: batch file names must end in sh\nTROVShell: can't find job.bat.exe or job.bat.sh\n"},
        {"other extension set", {"job"}, {"SH_BAT=bat"}, "", 0, "bat job\n", ""},
        {"level from SHLEV", {"-c", "echo", "$s"}, {"SHLEV=2"}, "", 0, "3\n", ""},
        {"arguments from CMDLINE", {}, {"CMDLINE=trovsh.exe a.sh \"x y\" z"}, "", 0, "[a.sh] [x y] [3]\n", ""},
        {"CMDLINE of another program", {"b.sh", "y"}, {"CMDLINE=other a.sh x"}, "", 0, "b y\n", ""},
        {"echo of lines", {"-x", "a.sh", "q"}, {}, "", 0, "[0:1] [a.sh] [q] [2]\n[0:2] ", "echo [a.sh] [q] [2]\n"},
        {"standard input as a file", {}, {}, "echo piped\nexit 4\necho never\n", 4, "piped\n", ""},
        {"slash c alone", {"/c"}, {}, "echo piped\n", 0, "piped\n", ""},
        {"interactive without terminal", {"-i"}, {}, "echo hi\nexit 5\n", 5, banner + "[0:1] hi\n[0:2] ", ""},
        {"prompt from PROMPT", {"-i"}, {"PROMPT=[$s$n]> "}, "echo hi\n", 0, banner + "[0C]> hi\n[0C]> ", ""},
        {"login shell ends with its input", {"-l"}, {}, "echo login\n", 0, banner + "[0:1] login\n[0:2] ",
         "Assuming login shell\n"},
        {"exit code is 8 bits", {"big.sh"}, {}, "", 44, "", ""},
    };
    // All rows share one folder: the scripts are written once, and the output files are cut to
    // nothing at each start.
    Folder f;
    ASSERT_FALSE(f.path.empty());
    f.write("a.sh", "echo [$0] [$1] [$#]\n");
    f.write("b.sh", "echo b $1\n");
    f.write("job.bat", "echo bat $0\n");
    f.write("big.sh", "exit 300\n");
    for (const Case& c : cases) {
        Result r = run_trovsh(f, c.args, c.env, c.input);
        // EXPECT rather than ASSERT, so one failing row does not hide the rows after it.
        EXPECT_EQ(r.rc, c.rc) << c.what;
        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
    }
}

TEST(ShellProgram, StartFilesRunOnlyWhenSafe)
{
    Folder f;
    ASSERT_FALSE(f.path.empty());
    f.write("shrc.bat", "setvar fromrc=yes\necho shrc\n");
    f.write("login.bat", "echo login\n");
    // The variable set in shrc.bat is seen by the command, which shows that the start file ran
    // inside this shell and before the command, not in a child.
    Result r = run_trovsh(f, {"-c", "echo", "[$fromrc]"}, {}, "");
    EXPECT_EQ(r.out, "shrc\nlogin\n[yes]\n");
    EXPECT_EQ(r.err, "");

    // Below level 0 only /shrc.bat runs.
    r = run_trovsh(f, {"-c", "echo", "[$fromrc]"}, {"SHLEV=0"}, "");
    // SHLEV=0 makes this shell level 1, so login.bat stays out while the variable from shrc.bat
    // still arrives.
    EXPECT_EQ(r.out, "shrc\n[yes]\n");

    // A start file that others may write is not run.
    chmod((f.path + "/shrc.bat").c_str(), 0666);
    r = run_trovsh(f, {"-c", "echo", "[$fromrc]"}, {}, "");
    // Refusing one start file does not stop the other: login.bat still runs, and the unset
    // variable expands to nothing.
    EXPECT_EQ(r.out, "login\n[]\n");
    EXPECT_EQ(r.err,
              "TROVShell: /shrc.bat not run: it must belong to you or root and be writable by its owner only\n");
    // Write permission for the group alone, without any for others, is enough for a refusal.
    chmod((f.path + "/shrc.bat").c_str(), 0620);
    r = run_trovsh(f, {"-c", "echo", "[$fromrc]"}, {}, "");
    EXPECT_EQ(r.out, "login\n[]\n");
}

// Starts trovsh in the folder without waiting; its output goes to the
// named files there.
pid_t start_trovsh(const Folder& f, std::vector<std::string> args, const std::vector<std::string>& extra_env,
                   const std::string& out_name, const std::string& err_name)
{
    std::vector<std::string> env = base_env(f);
    for (const std::string& e : extra_env) env.push_back(e);
    args.insert(args.begin(), "trovsh");
    // The caller names the output files, so two shells can work in one folder without overwriting
    // each other's output.
    std::string program = bin_dir + "/trovsh", out = f.path + "/" + out_name, err = f.path + "/" + err_name;
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> av, ev;
        for (auto& a : args) av.push_back(a.data());
        av.push_back(nullptr);
        for (auto& e : env) ev.push_back(e.data());
        ev.push_back(nullptr);
        // Input is at its end from the start, so a shell that tries to read cannot hang on the
        // terminal of the test run.
        int i = open("/dev/null", O_RDONLY), o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
            e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (i < 0 || o < 0 || e < 0 || chdir(f.path.c_str()) != 0) _exit(120);
        dup2(i, 0);
        dup2(o, 1);
        dup2(e, 2);
        execve(program.c_str(), av.data(), ev.data());
        _exit(121);
    }
    // The caller has to pass this to finish, which reaps the process.
    return pid;
}

// The exit code, or -2 when the shell did not end within the time.
int finish(pid_t pid, int seconds)
{
    // Polls every 5 ms instead of blocking, so that a shell that hangs can be killed, reaped and
    // reported.
    int st = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (waitpid(pid, &st, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            waitpid(pid, &st, 0);
            return -2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

TEST(ShellProgram, InterruptEndsTheLoopAndTheScript)
{
    Folder f;
    ASSERT_FALSE(f.path.empty());
    // The loop has no end of its own, and the line behind it shows whether the script went on
    // after the interrupt.
    f.write("loop.sh", "echo start\nsetvar i=0\nwhile (1)\n  @ i = $i + 1\nend\necho after the loop\n");
    pid_t pid = start_trovsh(f, {"loop.sh"}, {}, "loop.out", "loop.err");
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waits for the first output, which proves that the shell is up and running the script. A
    // signal sent earlier could reach it before it handles interrupts and simply kill it.
    while (trov_read_file(f.path + "/loop.out").empty() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Gives the script time to get from the echo into the loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(pid, SIGINT);
    // Code 0 means that the shell ended by itself; death by the signal would give 128 + 2 = 130.
    EXPECT_EQ(finish(pid, 10), 0);
    // The text from behind the loop must be missing: the interrupt ends the script, not just the
    // loop.
    EXPECT_EQ(trov_read_file(f.path + "/loop.out"), "start\n");
    EXPECT_EQ(trov_read_file(f.path + "/loop.err"), "");
}

// Two shells run pipelines in the same folder at the same time: each has
// pipe files of its own, and a link planted where pipe files used to lie
// is not followed.
TEST(ShellProgram, ConcurrentPipelinesStayApart)
{
    Folder f;
    ASSERT_FALSE(f.path.empty());
    f.write("victim.txt", "untouched\n");
    // A shell that opened one of these names for writing would follow the link and overwrite
    // victim.txt.
    for (const char* n : {"&&&pipe0.tmp", "&&&pipe1.tmp"})
        ASSERT_EQ(symlink((f.path + "/victim.txt").c_str(), (f.path + "/" + n).c_str()), 0);
    // Each round sends one numbered line through two pipes and appends it to a file named after
    // the first argument, 150 times per shell, so that the two shells overlap often.
    std::string script = "setvar i=0\nwhile (\"$i < 150\")\n  echo $1 $i | sort | cat >> $1.txt\n  @ i = $i + 1\nend\n";
    f.write("pipes.sh", script);
    // Puts the temporary files of both shells into the shared folder, right beside the planted
    // links.
    std::vector<std::string> env{"TEMP=C:\\"};
    pid_t a = start_trovsh(f, {"pipes.sh", "left"}, env, "a.out", "a.err");
    // Started before the first one is waited for; otherwise the two would run one after the other
    // and could not collide.
    pid_t b = start_trovsh(f, {"pipes.sh", "right"}, env, "b.out", "b.err");
    EXPECT_EQ(finish(a, 60), 0);
    EXPECT_EQ(finish(b, 60), 0);
    for (const char* side : {"left", "right"}) {
        std::string want;
        // The lines must be complete and in order, "left 0" to "left 149". A lost line, or one
        // that came through the other shell's pipe, changes the text.
        for (int i = 0; i < 150; ++i) want += std::string(side) + " " + std::to_string(i) + "\n";
        EXPECT_EQ(trov_read_file(f.path + "/" + side + ".txt"), want) << side;
    }
    EXPECT_EQ(trov_read_file(f.path + "/a.err") + trov_read_file(f.path + "/b.err"), "");
    EXPECT_EQ(trov_read_file(f.path + "/victim.txt"), "untouched\n");
    // The links themselves must survive too, neither deleted nor replaced by real files.
    for (const char* n : {"&&&pipe0.tmp", "&&&pipe1.tmp"}) EXPECT_TRUE(fs::is_symlink(f.path + "/" + n)) << n;
    // Each shell removed its pipe folder at its end.
    for (const auto& e : fs::directory_iterator(f.path))
        EXPECT_EQ(e.path().filename().string().rfind("trovsh-", 0), std::string::npos) << e.path();
}

// A program that runs the built-in shell: variables survive from one run to
// the next, "argc" does not, the directory comes back, and `exit` ends the
// program the orderly way (its exit hooks run).
std::string hook_file;
// Exit hooks take no arguments, so the file name reaches this one through a global that is set
// before the fork.
void exit_hook()
{
    std::ofstream(hook_file) << "hook ran\n";
}

TEST(ShellHost, RunsScriptsAndExitsThroughHooks)
{
    Folder f;
    ASSERT_FALSE(f.path.empty());
    fs::create_directories(f.path + "/sub");
    // Changes the directory and does not go back, so that the host can check that its own
    // directory is restored.
    f.write("first.sh", "setvar keep=kept\ncd sub\necho one [$argc] $0\n");
    // Sets EXITDIR, the exception to that: after this script the host must find itself in the
    // named folder.
    f.write("second.sh", "echo two [$keep] [$argc] [$1]\nset EXITDIR=C:\\sub\n");
    f.write("third.sh", "echo three\nexit 3\necho never\n");
    std::string out = f.path + "/host.out", err = f.path + "/host.err";
    hook_file = f.path + "/hook.txt";

    // This child does not exec; it prints and leaves through exit, which flushes. Text still
    // buffered by the parent would be copied by the fork and turn up in host.out as well.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (o < 0 || e < 0 || chdir(f.path.c_str()) != 0) _exit(120);
        dup2(o, 1);
        dup2(e, 2);
        // Without an exec there is no environment list to hand over, so the child sets its own
        // variables, before the first run of the shell.
        plat_env_set("TROVDRIVES", ("C:=" + f.path + ";Z:=/").c_str());
        plat_env_set("EXEC", ("Z:" + bin_dir).c_str());
        plat_env_set("PATH", "/usr/bin:/bin");
        // Registered only in the child; the parent's own exit does not write the file.
        std::atexit(exit_hook);
        // The argument vectors take char pointers, so the names are writable arrays rather than
        // literals.
        char a0[] = "first", b0[] = "second", b1[] = "a", b2[] = "b", c0[] = "missing", d0[] = "third";
        char* first[] = {a0, nullptr};
        char* second[] = {b0, b1, b2, nullptr};
        char* missing[] = {c0, nullptr};
        char* third[] = {d0, nullptr};
        int r1 = Run_Builtin_Shell(1, first);
        std::printf("after first: %s %d\n", fs::current_path() == fs::path(f.path) ? "home" : "moved", r1);
        // The count includes the script name, so $argc must now be 3; the 1 of the first run must
        // not linger.
        int r2 = Run_Builtin_Shell(3, second);
        std::printf("after second: %s %d\n", fs::current_path() == fs::path(f.path) / "sub" ? "sub" : "elsewhere",
                    r2);
        // The second script left the host in sub; the remaining runs start from the folder again.
        if (chdir(f.path.c_str()) != 0) _exit(122);
        // Running with no arguments does nothing and returns 0, a missing script returns 255. The
        // compiler may make the two calls in either order, which is harmless because neither
        // depends on the other.
        std::printf("none: %d missing: %d\n", Run_Builtin_Shell(0, nullptr), Run_Builtin_Shell(1, missing));
        // Writes out the host's own lines first, so that they stand before the output of the last
        // script.
        std::fflush(stdout);
        Run_Builtin_Shell(1, third);
        // Reached only if the script's exit returned to the host; the parent expects 3 and would
        // see 99.
        _exit(99);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    // The exit status means something only if the child ended normally, so this comes first.
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 3);
    EXPECT_EQ(trov_read_file(out), "one [1] first\n"
                          "after first: home 0\n"
                          "two [kept] [3] [a]\n"
                          "after second: sub 0\n"
                          "none: 0 missing: 255\n"
                          "three\n");
    // A forked child of a threaded test process: the leak checker of a
    // sanitizer build may add a note of its own ("==pid==..."), which is
    // not the shell's output.
    std::string err_text;
    std::istringstream lines(trov_read_file(err));
    // Drops whole lines that start with "==" and keeps the rest, to which getline's missing
    // newline is added again.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("==", 0) != 0) err_text += line + "\n";
    EXPECT_EQ(err_text, "TROVShell: can't find missing.sh\n");
    // The hook's file exists only if the shell left through exit; _exit would have skipped the
    // hook.
    EXPECT_EQ(trov_read_file(hook_file), "hook ran\n");
}

// ---------------------------------------------------------------- terminal

struct Pty {
    // The master side of the terminal: what the test writes here is typed input for the shell, and
    // what it reads is the screen output, including the echo of the typed text.
    int fd = -1;
    pid_t pid = -1;
    // All output so far. It is kept whole because a wanted text may arrive split over two reads,
    // and it is shown when a check fails.
    std::string seen;

    // Reads until `want` has appeared after position `from`; false on time-out.
    bool expect(const std::string& want, size_t* from, int timeout_ms = 5000)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            // Looks before reading, since an earlier read may have brought the text already. The
            // position moves only on a match and then behind it, so the next call cannot find the
            // same prompt again.
            size_t at = seen.find(want, *from);
            if (at != std::string::npos) {
                *from = at + want.size();
                return true;
            }
            // Worked out anew in each round, so a steady flow of other output cannot stretch the
            // time-out.
            int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now())
                               .count());
            if (left <= 0) return false;
            pollfd p{fd, POLLIN, 0};
            // A time-out or an interrupted wait goes back to the top, where the time left decides.
            if (poll(&p, 1, left) <= 0) continue;
            char buf[512];
            ssize_t n = read(fd, buf, sizeof buf);
            // On Linux, reading the master side fails once the shell has gone and its side is
            // closed; this ends the wait early.
            if (n <= 0) return false;
            seen.append(buf, size_t(n));
        }
    }
    // The assertion ends only this function; the test itself goes on and fails at its next expect.
    void type(const std::string& text) { ASSERT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size())); }
};

TEST(ShellTerminal, NewUserSession)
{
    Folder f;
    ASSERT_FALSE(f.path.empty());
    std::vector<std::string> env = base_env(f);
    env.push_back("TERM=dumb");
    std::string program = bin_dir + "/trovsh";
    Pty t;
    std::fflush(nullptr);
    // The child gets the new terminal as its controlling terminal and as its standard input,
    // output and error output, so control characters typed there become signals for the shell.
    t.pid = forkpty(&t.fd, nullptr, nullptr, nullptr);
    ASSERT_GE(t.pid, 0);
    if (t.pid == 0) {
        std::vector<char*> ev;
        for (auto& e : env) ev.push_back(e.data());
        ev.push_back(nullptr);
        char a0[] = "trovsh";
        char* av[] = {a0, nullptr};
        if (chdir(f.path.c_str()) != 0) _exit(120);
        execve(program.c_str(), av, ev.data());
        _exit(121);
    }
    size_t at = 0;
    ASSERT_TRUE(t.expect("[0:1] ", &at)) << t.seen;
    // Compares everything from the very first byte, so nothing may come before the version line.
    // The terminal turns each newline into "\r\n".
    EXPECT_EQ(t.seen.substr(0, at), "(ver 3.10)\r\n\r\n[0:1] ");

    // Every line read is recorded: the prompt shows the next number.
    t.type("setvar a=Gr\xC3\xBC\xC3\x9F" "e\n");
    ASSERT_TRUE(t.expect("[0:2] ", &at)) << t.seen;
    t.type("echo $a\n");
    // The leading line break ties the match to the output line; the echo of the typed command does
    // not fit it.
    ASSERT_TRUE(t.expect("\r\nGr\xC3\xBC\xC3\x9F" "e\r\n[0:3] ", &at)) << t.seen;

    // Ctrl-C and Ctrl-\ do not end the shell; Ctrl-D gives a new prompt.
    t.type("\x03");
    t.type("\x1c");
    // By default the terminal throws away pending input when a signal character arrives. The pause
    // keeps the next command from being lost with it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    t.type("echo alive\n");
    // The number goes from 3 to 4 for this one command, so the two interrupts were not recorded as
    // lines.
    ASSERT_TRUE(t.expect("alive\r\n[0:4] ", &at)) << t.seen;
    t.type("\x04");
    // The search starts behind the first "[0:4] ", so this has to be a second prompt; its number
    // is unchanged because no line was read.
    ASSERT_TRUE(t.expect("[0:4] ", &at)) << t.seen;
    t.type("echo still\n");
    ASSERT_TRUE(t.expect("still\r\n[0:5] ", &at)) << t.seen;

    t.type("exit 7\n");
    int st = 0;
    pid_t done = 0;
    // Waits up to 500 times 10 ms, 5 seconds in all. done stays 0 only if the shell is still
    // running after that.
    for (int i = 0; i < 500 && (done = waitpid(t.pid, &st, WNOHANG)) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (done == 0) {
        // A shell killed here has no normal exit, so the assertion below reports it.
        kill(t.pid, SIGKILL);
        waitpid(t.pid, &st, 0);
    }
    // Closed before the assertions, which may leave the test early.
    close(t.fd);
    ASSERT_TRUE(WIFEXITED(st)) << t.seen;
    EXPECT_EQ(WEXITSTATUS(st), 7);
}
// Loops typed at the prompt: the body is read with the continuation
// prompt, then runs; Ctrl-C ends a loop that does not end by itself and the
// shell goes back to its prompt.
TEST(ShellTerminal, LoopsAtThePrompt)
{
    Folder f;
    ASSERT_FALSE(f.path.empty());
    f.write("b.txt", "");
    // The name in capitals must match *.txt as well, and the loop has to show it in lower case and
    // before b.txt.
    f.write("A.TXT", "");
    std::vector<std::string> env = base_env(f);
    env.push_back("TERM=dumb");
    std::string program = bin_dir + "/trovsh";
    Pty t;
    std::fflush(nullptr);
    t.pid = forkpty(&t.fd, nullptr, nullptr, nullptr);
    ASSERT_GE(t.pid, 0);
    if (t.pid == 0) {
        std::vector<char*> ev;
        for (auto& e : env) ev.push_back(e.data());
        ev.push_back(nullptr);
        char a0[] = "trovsh";
        char* av[] = {a0, nullptr};
        if (chdir(f.path.c_str()) != 0) _exit(120);
        execve(program.c_str(), av, ev.data());
        _exit(121);
    }
    size_t at = 0;
    ASSERT_TRUE(t.expect("[0:1] ", &at)) << t.seen;
    t.type("foreach f (*.txt)\n");
    // The line break in front of "> " makes sure that this is a prompt at the start of a line.
    ASSERT_TRUE(t.expect("\r\n> ", &at)) << t.seen;
    t.type("echo got $f\n");
    ASSERT_TRUE(t.expect("\r\n> ", &at)) << t.seen;
    t.type("end\n");
    // The three lines of the loop took the numbers 1 to 3, so the prompt is at 4. The body runs
    // only after "end" has been typed.
    ASSERT_TRUE(t.expect("got a.txt\r\ngot b.txt\r\n[0:4] ", &at)) << t.seen;

    t.type("while (1)\n");
    ASSERT_TRUE(t.expect("\r\n> ", &at)) << t.seen;
    t.type("end\n");
    // Lets the shell get from reading into running the loop, so that the Ctrl-C meets the loop and
    // not the prompt.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    t.type("\x03");
    // The two lines of this loop were numbers 4 and 5; the rounds it ran are not counted.
    ASSERT_TRUE(t.expect("[0:6] ", &at)) << t.seen;
    t.type("echo back\n");
    ASSERT_TRUE(t.expect("back\r\n[0:7] ", &at)) << t.seen;
    t.type("exit\n");
    int st = 0;
    pid_t done = 0;
    for (int i = 0; i < 500 && (done = waitpid(t.pid, &st, WNOHANG)) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (done == 0) {
        kill(t.pid, SIGKILL);
        waitpid(t.pid, &st, 0);
    }
    close(t.fd);
    // Only a normal end is asked for, since this exit was typed without a code.
    EXPECT_TRUE(WIFEXITED(st)) << t.seen;
}

} // namespace
