// The main of every test program: each run gets folders of its own for
// HOME, the XDG folders, TMPDIR and TEMP, and a shared block of its own
// (TROVSTORAGETAG), so that no test reads or changes the settings, caches,
// desktop entries, runtime folder or desktop's number store of the user who
// runs it, and tests running side by side do not meet. The folder is
// removed when the program ends, also after failures.
//
// TROV_TEST_FORK=1 runs each case named in --gtest_filter (full names,
// separated by ':', no patterns) in a child forked before any case ran: the
// same fresh program as one process a case, without its start for each
// (a third of a second in the sanitizer build), and folders of its own.
// After each case a line "[ TROVCASE ] <name> passed|failed <ms>"; exit code
// 0 when every case passed. A case still running after TROV_TEST_FORK_TIMEOUT
// seconds (300) is killed and fails; a passed case whose program has not
// ended TROV_TEST_FORK_EXIT_TIMEOUT seconds (60) later is killed, its
// threads' waits are printed, and it runs once more.
//
// TROV_TEST_FORK_BATCH=N (1) lets one child run up to N cases one after
// the other, each with fresh folders: the fork and the leak check at the
// end (most of a short case's cost in the sanitizer build) are paid once
// for N cases. The verdict stays that of a case alone: a case that fails in
// a batch, the case running when a batch crashed or hung, and every case of
// a batch that passed but whose program then failed (a leak found at its
// end) run again alone, and that run decides. Cases a crash left unstarted
// go into the next batch.
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::string g_root;
pid_t g_owner = 0;
// Folders of the earlier cases of a batch: kept until the child ends, as a
// suite's shared fixture may still use them.
std::vector<std::string> g_old_roots;

// Only the test program itself removes the folder: a child it forked and
// that ends with exit() runs the same exit handlers.
void remove_root() {
    if (g_root.empty() || getpid() != g_owner) return;
    std::error_code ec;
    std::filesystem::remove_all(g_root, ec);
    for (const std::string& old : g_old_roots) std::filesystem::remove_all(old, ec);
    g_old_roots.clear();
    g_root.clear();
}

// Where the private folders go: TMPDIR as the program found it (a forked
// case's folders lie beside the program's, not inside them).
std::string g_base;

bool make_private_folders() {
    if (g_base.empty()) {
        const char* base = std::getenv("TMPDIR");
        g_base = base && *base == '/' ? base : "/tmp";
    }
    std::string tmpl = g_base + "/trovtest-XXXXXX";
    if (!mkdtemp(tmpl.data())) return false;
    g_root = tmpl;
    g_owner = getpid();
    struct Var {
        const char* name;
        const char* sub;
    };
    const Var vars[] = {
        {"HOME", "home"},           {"XDG_CONFIG_HOME", "home/.config"},
        {"XDG_DATA_HOME", "home/.local/share"}, {"XDG_CACHE_HOME", "home/.cache"},
        {"XDG_STATE_HOME", "home/.local/state"}, {"XDG_RUNTIME_DIR", "run"},
        {"TMPDIR", "tmp"},          {"TEMP", "tmp"},
    };
    for (const Var& v : vars) {
        std::string dir = g_root + "/" + v.sub;
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) return false;
        chmod(dir.c_str(), 0700);
        setenv(v.name, dir.c_str(), 1);
    }
    // The desk's shared block of the programs a test runs (the number
    // store, the mailbox) is one of its own, never the one of the desktop
    // the user may be running: tagged with the folder's unique name.
    setenv("TROVSTORAGETAG", g_root.substr(g_root.rfind('/') + 1).c_str(), 1);
    return true;
}

} // namespace

const char* trov_test_private_root() { return g_root.c_str(); }

namespace {

// What became of one forked case.
struct CaseEnd {
    int status = 0;       // wait status; -1: killed
    bool verdict = false; // the case had ended when it was killed
};

// Prints what the threads of a hanging child wait in (their state, kernel
// wait channel and system call), so that a hang can be told apart.
void describe_hang(pid_t pid) {
    const std::string task = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    for (const auto& t : std::filesystem::directory_iterator(task, ec)) {
        auto first_line = [&](const char* what) {
            std::string line;
            if (FILE* f = std::fopen((t.path() / what).c_str(), "r")) {
                char buf[256];
                if (std::fgets(buf, sizeof buf, f)) line = buf;
                std::fclose(f);
            }
            while (!line.empty() && line.back() == '\n') line.pop_back();
            return line;
        };
        std::string stat = first_line("stat");
        const size_t paren = stat.rfind(')');
        std::printf("trovtest:   Thread %s (%s): Zustand %c, wartet in %s, Systemaufruf %s\n",
                    t.path().filename().c_str(), first_line("comm").c_str(),
                    paren != std::string::npos && paren + 2 < stat.size() ? stat[paren + 2] : '?',
                    first_line("wchan").c_str(), first_line("syscall").c_str());
    }
}

// Waits for the child: at most timeout_ms in all, and at most exit_ms after
// it reported through verdict_fd that its case has ended (the leak check at
// the end takes seconds, not minutes). Kills it at either limit.
CaseEnd wait_child(pid_t pid, int verdict_fd, int timeout_ms, int exit_ms) {
    CaseEnd end;
    const int fd = int(syscall(SYS_pidfd_open, pid, 0));
    if (fd >= 0) {
        const auto t0 = std::chrono::steady_clock::now();
        auto since = [](std::chrono::steady_clock::time_point t) {
            return int(std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - t)
                           .count());
        };
        std::chrono::steady_clock::time_point verdict_at{};
        bool exited = false, pipe_open = true;
        while (!exited) {
            int left = timeout_ms - since(t0);
            if (end.verdict) left = std::min(left, exit_ms - since(verdict_at));
            if (left <= 0) break;
            pollfd p[2] = {{fd, POLLIN, 0}, {pipe_open ? verdict_fd : -1, POLLIN, 0}};
            const int r = poll(p, 2, left);
            if (r < 0 && errno != EINTR) break;
            if (r <= 0) continue;
            if (p[0].revents) exited = true;
            if (p[1].revents) {
                char c;
                if (read(verdict_fd, &c, 1) == 1 && !end.verdict) {
                    end.verdict = true;
                    verdict_at = std::chrono::steady_clock::now();
                } else {
                    pipe_open = false; // closed: nothing more to hear
                }
            }
        }
        close(fd);
        if (!exited) {
            describe_hang(pid);
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            end.status = -1;
            return end;
        }
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    end.status = status;
    return end;
}

// Forks a child that talks to its parent through the pipe `fds`: in the
// child (0 returned) the pipe's read end is closed and the case folders
// are its own; in the parent its write end.
pid_t fork_case_child(int fds[2]) {
    std::fflush(stdout);
    std::fflush(stderr);
    if (pipe2(fds, O_CLOEXEC) != 0) {
        std::perror("trovtest: pipe");
        std::exit(2);
    }
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("trovtest: fork");
        std::exit(2);
    }
    if (pid == 0) {
        close(fds[0]);
        if (!make_private_folders()) {
            std::perror("trovtest: private folders");
            std::_Exit(2);
        }
    } else {
        close(fds[1]);
    }
    return pid;
}

// Runs one case in a forked child.
CaseEnd run_case(const std::string& name, int timeout_ms, int exit_ms) {
    int verdict[2];
    const pid_t pid = fork_case_child(verdict);
    if (pid == 0) {
        GTEST_FLAG_SET(filter, name);
        const int rc = RUN_ALL_TESTS();
        // A name that chose no case (or several) is no verdict on it.
        if (testing::UnitTest::GetInstance()->test_to_run_count() != 1) {
            std::printf("trovtest: \"%s\" wählt %d Fälle statt einem\n", name.c_str(),
                        testing::UnitTest::GetInstance()->test_to_run_count());
            std::exit(3);
        }
        if (rc == 0 && write(verdict[1], "1", 1) != 1) std::_Exit(2);
        std::exit(rc);
    }
    CaseEnd end = wait_child(pid, verdict[0], timeout_ms, exit_ms);
    close(verdict[0]);
    return end;
}

// Runs one case alone in a forked child, once more when it passed but its
// program then hung on the way out (seen once in the sanitizers' leak check
// at the end); a second hang fails it. Prints why a case failed; true when
// it passed.
bool run_alone(const std::string& name, int timeout_ms, int exit_ms) {
    CaseEnd end = run_case(name, timeout_ms, exit_ms);
    if (end.status < 0 && end.verdict) {
        std::printf("trovtest: %s bestanden, endete aber nicht binnen %d s; noch einmal\n",
                    name.c_str(), exit_ms / 1000);
        end = run_case(name, timeout_ms, exit_ms);
    }
    const int status = end.status;
    if (status < 0) std::printf("trovtest: %s nach %d s abgebrochen\n", name.c_str(),
                                (end.verdict ? exit_ms : timeout_ms) / 1000);
    else if (WIFSIGNALED(status)) std::printf("trovtest: %s endete durch Signal %d\n", name.c_str(), WTERMSIG(status));
    return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Tells the parent of a batch where its child stands: "S <name>" when a
// case starts, "E <name> 1|0" when it has ended (1: passed). Each case after
// the first gets folders of its own.
class BatchReporter : public testing::EmptyTestEventListener {
public:
    explicit BatchReporter(int fd) : fd_(fd) {}
    void OnTestStart(const testing::TestInfo& info) override {
        if (started_++ > 0) {
            g_old_roots.push_back(g_root);
            if (!make_private_folders()) {
                std::perror("trovtest: private folders");
                std::_Exit(2);
            }
        }
        say("S " + full_name(info));
    }
    void OnTestEnd(const testing::TestInfo& info) override {
        say("E " + full_name(info) + (info.result()->Failed() ? " 0" : " 1"));
    }

private:
    static std::string full_name(const testing::TestInfo& info) {
        return std::string(info.test_suite_name()) + "." + info.name();
    }
    void say(std::string line) {
        line += '\n';
        for (size_t at = 0; at < line.size();) {
            const ssize_t n = write(fd_, line.data() + at, line.size() - at);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) std::_Exit(2);
            at += size_t(n);
        }
    }
    int fd_;
    int started_ = 0;
};

// One case of a batch and what became of it there.
struct BatchCase {
    enum State { NotStarted, Running, Passed, Failed };
    std::string name;
    State state = NotStarted;
    std::chrono::steady_clock::time_point start{};
    long ms = 0;
};

// Runs the cases in one forked child; each case's state tells how far it
// got. Returns the child's wait status, -1 when it was killed (a case ran
// longer than timeout_ms, or the program had not ended exit_ms after its
// last case).
int run_batch(std::vector<BatchCase>& cases, int timeout_ms, int exit_ms) {
    int events[2];
    const pid_t pid = fork_case_child(events);
    if (pid == 0) {
        std::string filter;
        for (const BatchCase& c : cases) filter += (filter.empty() ? "" : ":") + c.name;
        GTEST_FLAG_SET(filter, filter);
        testing::UnitTest::GetInstance()->listeners().Append(new BatchReporter(events[1]));
        std::exit(RUN_ALL_TESTS());
    }
    using Clock = std::chrono::steady_clock;
    auto ms_since = [](Clock::time_point t) {
        return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
    };
    BatchCase* running = nullptr;
    size_t ended = 0;
    Clock::time_point last = Clock::now();
    std::string buffer;
    auto take_line = [&](const std::string& line) {
        if (line.size() < 3) return;
        const bool start = line[0] == 'S';
        std::string name = line.substr(2);
        bool passed = false;
        if (!start) {
            passed = name.size() > 2 && name.back() == '1';
            name.resize(name.size() >= 2 ? name.size() - 2 : 0);
        }
        for (BatchCase& c : cases) {
            if (c.name != name) continue;
            last = Clock::now();
            if (start) {
                c.state = BatchCase::Running;
                c.start = last;
                running = &c;
            } else {
                c.state = passed ? BatchCase::Passed : BatchCase::Failed;
                c.ms = ms_since(c.start);
                running = nullptr;
                ++ended;
            }
        }
    };
    auto read_events = [&]() {
        char buf[4096];
        const ssize_t n = read(events[0], buf, sizeof buf);
        if (n <= 0) return false;
        buffer.append(buf, size_t(n));
        for (size_t eol; (eol = buffer.find('\n')) != std::string::npos;) {
            take_line(buffer.substr(0, eol));
            buffer.erase(0, eol + 1);
        }
        return true;
    };
    const int fd = int(syscall(SYS_pidfd_open, pid, 0));
    bool exited = fd < 0, pipe_open = true;
    while (!exited) {
        const long limit = running ? timeout_ms - ms_since(running->start)
                         : ended == cases.size() ? exit_ms - ms_since(last)
                                                 : timeout_ms - ms_since(last);
        if (limit <= 0) break;
        pollfd p[2] = {{fd, POLLIN, 0}, {pipe_open ? events[0] : -1, POLLIN, 0}};
        const int r = poll(p, 2, int(limit));
        if (r < 0 && errno != EINTR) break;
        if (r <= 0) continue;
        if (p[1].revents && !read_events()) pipe_open = false;
        if (p[0].revents) exited = true;
    }
    if (fd >= 0) close(fd);
    int status = 0;
    if (!exited) {
        describe_hang(pid);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        status = -1;
    } else {
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    // What the child said before it ended (a process it forked may still
    // hold the pipe open: read only what is there).
    while (pipe_open) {
        pollfd p = {events[0], POLLIN, 0};
        if (poll(&p, 1, 0) <= 0 || !read_events()) break;
    }
    close(events[0]);
    return status;
}

int run_forked() {
    std::vector<std::string> names;
    const std::string filter = GTEST_FLAG_GET(filter);
    for (size_t at = 0; at <= filter.size();) {
        size_t end = filter.find(':', at);
        if (end == std::string::npos) end = filter.size();
        if (end > at) names.push_back(filter.substr(at, end - at));
        at = end + 1;
    }
    auto setting = [](const char* name, int fallback) {
        const char* v = std::getenv(name);
        return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
    };
    const int timeout_ms = setting("TROV_TEST_FORK_TIMEOUT", 300) * 1000;
    const int exit_ms = setting("TROV_TEST_FORK_EXIT_TIMEOUT", 60) * 1000;
    const size_t batch = size_t(setting("TROV_TEST_FORK_BATCH", 1));
    std::vector<std::string> failed;
    auto report = [&](const std::string& name, bool ok, long ms) {
        std::printf("[ TROVCASE ] %s %s %ld\n", name.c_str(), ok ? "passed" : "failed", ms);
        if (!ok) failed.push_back(name);
    };
    auto alone = [&](const std::string& name) {
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = run_alone(name, timeout_ms, exit_ms);
        report(name, ok, long(std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now() - t0)
                                  .count()));
        return ok;
    };
    std::deque<std::string> queue(names.begin(), names.end());
    while (!queue.empty()) {
        if (batch <= 1 || queue.size() == 1) {
            alone(queue.front());
            queue.pop_front();
            continue;
        }
        std::vector<BatchCase> cases;
        while (!queue.empty() && cases.size() < batch) {
            cases.push_back({queue.front()});
            queue.pop_front();
        }
        const int status = run_batch(cases, timeout_ms, exit_ms);
        const bool clean = status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        bool all_passed = true, progress = false;
        for (const BatchCase& c : cases) all_passed = all_passed && c.state == BatchCase::Passed;
        std::vector<std::string> again, later;
        for (const BatchCase& c : cases) {
            switch (c.state) {
            case BatchCase::Passed:
                // Without a clean end its program's own checks (the leak
                // check at the end) have not spoken for it.
                if (clean) report(c.name, true, c.ms), progress = true;
                else if (all_passed) again.push_back(c.name);
                else later.push_back(c.name);
                break;
            case BatchCase::Failed:
            case BatchCase::Running:
                again.push_back(c.name);
                break;
            case BatchCase::NotStarted:
                if (clean) {
                    std::printf("trovtest: \"%s\" wählt keinen Fall\n", c.name.c_str());
                    report(c.name, false, 0);
                    progress = true;
                } else {
                    later.push_back(c.name);
                }
                break;
            }
        }
        if (!clean && all_passed)
            std::printf("trovtest: %zu Fälle bestanden, ihr Programm endete aber nicht sauber; "
                        "jeder noch einmal allein\n", cases.size());
        // A batch that ended between its cases gives each of them one more
        // chance in the next batch; the first runs alone, so that the queue
        // always gets shorter.
        if (!progress && again.empty() && !later.empty()) {
            again.push_back(later.front());
            later.erase(later.begin());
        }
        for (const std::string& name : again) {
            const bool in_batch_failed = std::any_of(cases.begin(), cases.end(), [&](const BatchCase& c) {
                return c.name == name && c.state == BatchCase::Failed;
            });
            if (alone(name) && in_batch_failed)
                std::printf("trovtest: %s scheiterte nach anderen Fällen im selben Programm, "
                            "allein bestand er\n", name.c_str());
        }
        queue.insert(queue.begin(), later.begin(), later.end());
    }
    std::printf("[ TROVCASE ] %zu Fälle, %zu fehlgeschlagen\n", names.size(), failed.size());
    for (const std::string& name : failed) std::printf("[ TROVCASE ] fehlgeschlagen: %s\n", name.c_str());
    std::fflush(stdout);
    return failed.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (!make_private_folders()) {
        std::perror("trovtest: private folders");
        return 2;
    }
    std::atexit(remove_root);
    testing::InitGoogleTest(&argc, argv);
    // Not for what the cases start (a death test that runs this program again).
    const char* fork_mode = std::getenv("TROV_TEST_FORK");
    const bool forked = fork_mode && std::string(fork_mode) == "1";
    unsetenv("TROV_TEST_FORK");
    if (forked) return run_forked();
    return RUN_ALL_TESTS();
}
