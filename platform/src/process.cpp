// Child processes. Every child gets an argument vector; no shell ever parses
// a command line we build. The stop pipe replaces a named event: its read end
// is handed to the child under a number given in TROVSTOPFD, the write end
// stays with the parent (close-on-exec, so grandchildren never hold it), and
// one byte written asks the child to end. Nobody else can open the pipe, and
// it exists before the child runs, so there is no start-up race.
#include "plat/process.h"
#include "plat/clock.h"
#include "plat/env.h"
#include "plat/path.h"
#include "plat/text.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr const char* kStopVar = "TROVSTOPFD";
constexpr const char* kStorageTagVar = "TROVSTORAGETAG";

bool is_blank(char c) { return c == ' ' || c == '\t'; }

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool ends_with_exe(std::string_view n) {
    if (n.size() <= 4) return false;
    std::string_view t = n.substr(n.size() - 4);
    return t[0] == '.' && lower_ascii(t[1]) == 'e' && lower_ascii(t[2]) == 'x' &&
           lower_ascii(t[3]) == 'e';
}

bool is_env_name(std::string_view entry, std::string_view name) {
    if (entry.size() <= name.size() || entry[name.size()] != '=') return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (lower_ascii(entry[i]) != lower_ascii(name[i])) return false;
    return true;
}

int open_pidfd(pid_t pid) {
#ifdef SYS_pidfd_open
    return int(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

void close_fd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

void record_end(PLAT_PROC* p, int status) {
    p->ended = true;
    p->exit_code = plat_exit_code(status);
    // Nothing is left to stop; keeping the write end would only leak it.
    close_fd(p->stop_fd);
}

// ---- background reaper ------------------------------------------------------
// Released children are waited for by one thread per process, so none stays
// a zombie. It sleeps in poll() on the children's pidfds; only where the
// kernel lacks pidfds does it look every 100 ms.
struct Reaper {
    std::mutex mx;
    struct Kid {
        pid_t pid;
        int pidfd;
    };
    std::vector<Kid> kids;
    int wake[2] = {-1, -1};
    bool started = false;
};

// Never destroyed: the detached thread may still run while statics go away.
Reaper& reaper() {
    static Reaper* r = new Reaper;
    return *r;
}

void reaper_loop() {
    Reaper& r = reaper();
    std::vector<pollfd> fds;
    for (;;) {
        bool need_timer = false;
        fds.clear();
        {
            std::lock_guard<std::mutex> lk(r.mx);
            for (size_t i = 0; i < r.kids.size();) {
                int st;
                pid_t w = waitpid(r.kids[i].pid, &st, WNOHANG);
                if (w == r.kids[i].pid || (w < 0 && errno == ECHILD)) {
                    if (r.kids[i].pidfd >= 0) close(r.kids[i].pidfd);
                    r.kids.erase(r.kids.begin() + long(i));
                    continue;
                }
                ++i;
            }
            fds.push_back({r.wake[0], POLLIN, 0});
            for (const auto& k : r.kids) {
                if (k.pidfd >= 0)
                    fds.push_back({k.pidfd, POLLIN, 0});
                else
                    need_timer = true;
            }
        }
        poll(fds.data(), nfds_t(fds.size()), need_timer ? 100 : -1);
        char buf[64];
        while (read(r.wake[0], buf, sizeof buf) > 0) {
        }
    }
}

void reaper_add(pid_t pid) {
    Reaper& r = reaper();
    // Still our unreaped child, so the pid cannot have been reused yet.
    int pidfd = open_pidfd(pid);
    if (pidfd >= 0) fcntl(pidfd, F_SETFD, FD_CLOEXEC);
    std::lock_guard<std::mutex> lk(r.mx);
    if (!r.started) {
        if (pipe2(r.wake, O_CLOEXEC | O_NONBLOCK) != 0) {
            if (pidfd >= 0) close(pidfd);
            // Without a thread the best we can still do is not to block.
            waitpid(pid, nullptr, WNOHANG);
            return;
        }
        try {
            std::thread(reaper_loop).detach();
        } catch (...) {
            close_fd(r.wake[0]);
            close_fd(r.wake[1]);
            if (pidfd >= 0) close(pidfd);
            waitpid(pid, nullptr, WNOHANG);
            return;
        }
        r.started = true;
    }
    r.kids.push_back({pid, pidfd});
    ssize_t n = write(r.wake[1], "r", 1);
    (void)n;
}

// ---- spawning ---------------------------------------------------------------
// Everything a child needs, prepared before any fork so that the child side
// only makes async-signal-safe calls.
struct Plan {
    std::string path;
    std::vector<std::string> args, envs;
    std::vector<char*> argv, envp;
    std::string cwd;
    int src[3] = {-1, -1, -1}; // descriptor to place on 0, 1, 2; -1 inherit
    int stop_rd = -1;
    bool new_group = false;
    std::vector<int> owned; // our temporary descriptors, closed after the start

    ~Plan() {
        for (int fd : owned) close(fd);
    }
};

// Moves a descriptor above 2, so that placing 0..2 cannot overwrite it.
int lift(Plan& p, int fd) {
    if (fd < 0 || fd > 2) return fd;
    int c = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (c < 0) return -1;
    p.owned.push_back(c);
    return c;
}

int build_plan(const std::vector<std::string>& argv, const PLAT_SPAWN_OPTS& o, Plan& p,
               int stop_rd) {
    if (argv.empty() || argv[0].empty()) return -ENOENT;
    if (!plat_find_program(argv[0], p.path)) return -ENOENT;
    p.args = argv;

    p.envs = o.env ? *o.env : plat_env_native();
    // Which desk's shared block a process uses goes with it to the programs
    // it starts, also with an environment of their own: a program of a
    // second desk (or of a test) must not reach the block of the user's
    // first desktop. An environment that names the tag keeps its own.
    if (o.env && std::none_of(p.envs.begin(), p.envs.end(),
                              [](const std::string& e) { return is_env_name(e, kStorageTagVar); }))
        for (const std::string& e : plat_env_native())
            if (is_env_name(e, kStorageTagVar)) p.envs.push_back(e);
    p.envs.erase(std::remove_if(p.envs.begin(), p.envs.end(),
                                [](const std::string& e) { return is_env_name(e, kStopVar); }),
                 p.envs.end());

    if (o.cwd && *o.cwd) p.cwd = plat_native(o.cwd);
    p.new_group = o.new_group;

    int want[3] = {o.stdin_fd, o.stdout_fd, o.stderr_fd};
    if (o.output_file && *o.output_file) {
        int fd = open(plat_native(o.output_file).c_str(),
                      O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0644);
        if (fd < 0) return -errno;
        p.owned.push_back(fd);
        want[1] = want[2] = fd;
    }
    for (int t = 0; t < 3; ++t) {
        if (want[t] < 0 || want[t] == t) {
            p.src[t] = want[t];
            continue;
        }
        if (fcntl(want[t], F_GETFD) < 0) return -EBADF;
        p.src[t] = lift(p, want[t]);
        if (p.src[t] < 0) return -errno;
    }
    if (stop_rd >= 0) {
        p.stop_rd = lift(p, stop_rd);
        if (p.stop_rd < 0) return -errno;
        p.envs.push_back(std::string(kStopVar) + "=" + std::to_string(p.stop_rd));
    }

    for (auto& a : p.args) p.argv.push_back(a.data());
    p.argv.push_back(nullptr);
    for (auto& e : p.envs) p.envp.push_back(e.data());
    p.envp.push_back(nullptr);
    return 0;
}

int spawn_attached(Plan& p, pid_t* pid) {
    posix_spawn_file_actions_t fa;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&fa);
    posix_spawnattr_init(&attr);

    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    if (p.new_group) {
        flags |= POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setpgroup(&attr, 0);
    }
    posix_spawnattr_setflags(&attr, flags);

    // dup2 onto the same number clears close-on-exec in the child (glibc
    // 2.29 and later); that is how the inherited descriptors stay open.
    for (int t = 0; t < 3; ++t)
        if (p.src[t] >= 0) posix_spawn_file_actions_adddup2(&fa, p.src[t], t);
    if (p.stop_rd >= 0) posix_spawn_file_actions_adddup2(&fa, p.stop_rd, p.stop_rd);
    // The caller's own descriptors may lack close-on-exec: the child gets
    // them on 0..2 only.
    int closed[3] = {-1, -1, -1};
    for (int t = 0; t < 3; ++t) {
        int s = p.src[t];
        if (s > 2 && s != p.stop_rd && std::find(closed, closed + 3, s) == closed + 3) {
            posix_spawn_file_actions_addclose(&fa, s);
            closed[t] = s;
        }
    }
    if (!p.cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, p.cwd.c_str());

    int rc = posix_spawn(pid, p.path.c_str(), &fa, &attr, p.argv.data(), p.envp.data());
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    return rc == 0 ? 0 : -rc;
}

// Messages from the detached start's helper processes.
struct StartMsg {
    int kind; // 1: grandchild pid, 2: errno of a failed start
    int value;
};

[[noreturn]] void child_fail(int errfd, int err) {
    StartMsg m{2, err};
    ssize_t n = write(errfd, &m, sizeof m);
    (void)n;
    _exit(127);
}

// In the grandchild: async-signal-safe calls only.
[[noreturn]] void child_exec(const Plan& p, int errfd) {
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    for (int s = 1; s < NSIG; ++s) sigaction(s, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (p.new_group) setpgid(0, 0);
    for (int t = 0; t < 3; ++t) {
        if (p.src[t] < 0) continue;
        if (p.src[t] == t) {
            fcntl(t, F_SETFD, 0);
        } else if (dup2(p.src[t], t) < 0) {
            child_fail(errfd, errno);
        }
    }
    for (int t = 0; t < 3; ++t)
        if (p.src[t] > 2 && p.src[t] != p.stop_rd) close(p.src[t]);
    if (p.stop_rd >= 0) fcntl(p.stop_rd, F_SETFD, 0);
    if (!p.cwd.empty() && chdir(p.cwd.c_str()) != 0) child_fail(errfd, errno);
    execve(p.path.c_str(), p.argv.data(), p.envp.data());
    child_fail(errfd, errno);
}

// A double fork: the middle process ends at once and is reaped here, the
// grandchild belongs to init (or the session's subreaper), so nobody here
// ever has to wait for it.
int spawn_detached(Plan& p, pid_t* pid) {
    int ep[2];
    if (pipe2(ep, O_CLOEXEC) != 0) return -errno;
    pid_t mid = _Fork();
    if (mid < 0) {
        int e = errno;
        close(ep[0]);
        close(ep[1]);
        return -e;
    }
    if (mid == 0) {
        close(ep[0]);
        pid_t g = _Fork();
        if (g == 0) child_exec(p, ep[1]);
        StartMsg m{g < 0 ? 2 : 1, g < 0 ? errno : int(g)};
        ssize_t n = write(ep[1], &m, sizeof m);
        (void)n;
        _exit(0);
    }
    close(ep[1]);
    int st;
    while (waitpid(mid, &st, 0) < 0 && errno == EINTR) {
    }
    // The pipe reaches end of file once the grandchild's exec closed it.
    int err = 0;
    pid_t g = -1;
    StartMsg m;
    for (;;) {
        ssize_t n = read(ep[0], &m, sizeof m);
        if (n < 0 && errno == EINTR) continue;
        if (n != ssize_t(sizeof m)) break;
        if (m.kind == 1) g = pid_t(m.value);
        if (m.kind == 2) err = m.value;
    }
    close(ep[0]);
    if (err) return -err;
    if (g <= 0) return -ECHILD;
    *pid = g;
    return 0;
}

int wait_status(pid_t pid, int options, int* status) {
    for (;;) {
        pid_t r = waitpid(pid, status, options);
        if (r < 0 && errno == EINTR) continue;
        return r == pid ? 1 : (r == 0 ? 0 : -1);
    }
}

bool usable(const PLAT_PROC* p) { return p && !p->ended && p->pid > 0 && !p->detached; }

} // namespace

std::string plat_console_log_file(std::string_view program, const char* top) {
    size_t slash = program.find_last_of("/\\");
    std::string_view base = slash == std::string_view::npos ? program : program.substr(slash + 1);
    std::string folder, v;
    if (top && *top)
        folder = plat_native(std::string(top) + "/TEMP");
    else if (plat_env_get("TROVTOP", v) && !v.empty())
        folder = plat_native(v + "/TEMP");
    else if (plat_env_get("TEMP", v) && !v.empty())
        folder = plat_native(v);
    else
        folder = plat_env_str("TMPDIR", "/tmp");
    if (folder.empty()) folder = "/tmp";
    if (folder.back() != '/') folder += '/';
    return folder + plat_cp850_to_utf8(std::string(base)) + ".log";
}

int plat_exit_code(int st) {
    if (WIFEXITED(st)) return WEXITSTATUS(st);
    if (WIFSIGNALED(st)) return 128 + WTERMSIG(st);
    return -1;
}

int plat_exec(const std::string& path, const std::vector<std::string>& argv) {
    std::vector<char*> av;
    for (const std::string& a : argv) av.push_back(const_cast<char*>(a.c_str()));
    av.push_back(nullptr);
    // The program gets the start a spawned child gets; should the exec
    // fail, this process carries on as it was.
    static struct sigaction old[NSIG];
    bool saved[NSIG] = {};
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    for (int s = 1; s < NSIG; ++s) saved[s] = sigaction(s, &dfl, &old[s]) == 0;
    sigset_t none, old_mask;
    sigemptyset(&none);
    pthread_sigmask(SIG_SETMASK, &none, &old_mask);
    ::execv(path.c_str(), av.data());
    int e = errno;
    for (int s = 1; s < NSIG; ++s)
        if (saved[s]) sigaction(s, &old[s], nullptr);
    pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
    return -e;
}

int plat_spawn(const std::vector<std::string>& argv, const PLAT_SPAWN_OPTS* opts, PLAT_PROC* proc) {
    PLAT_SPAWN_OPTS defaults;
    const PLAT_SPAWN_OPTS& o = opts ? *opts : defaults;
    if (!proc) return -EINVAL;
    *proc = PLAT_PROC{};

    int sp[2] = {-1, -1};
    if (o.stop_pipe) {
        if (pipe2(sp, O_CLOEXEC) != 0) return -errno;
        // The parent must never block on a child that does not read.
        fcntl(sp[1], F_SETFL, O_NONBLOCK);
    }
    int rc;
    pid_t pid = -1;
    {
        Plan plan;
        rc = build_plan(argv, o, plan, sp[0]);
        if (rc == 0) rc = o.detached ? spawn_detached(plan, &pid) : spawn_attached(plan, &pid);
    }
    close_fd(sp[0]);
    if (rc != 0) {
        close_fd(sp[1]);
        return rc;
    }
    proc->pid = pid;
    proc->stop_fd = sp[1];
    proc->detached = o.detached;
    proc->own_group = o.new_group;
    return 0;
}

int plat_proc_wait(PLAT_PROC* p) {
    if (p && p->ended) return p->exit_code;
    if (!usable(p)) return -1;
    int st;
    if (wait_status(p->pid, 0, &st) != 1) return -1;
    record_end(p, st);
    return p->exit_code;
}

int plat_proc_poll(PLAT_PROC* p, int* code) {
    if (p && p->ended) {
        if (code) *code = p->exit_code;
        return 1;
    }
    if (!usable(p)) return -1;
    int st;
    int r = wait_status(p->pid, WNOHANG, &st);
    if (r != 1) return r;
    record_end(p, st);
    if (code) *code = p->exit_code;
    return 1;
}

int plat_proc_end_fd(const PLAT_PROC* p) {
    if (!usable(p)) return -1;
    // Still our unreaped child (usable), so the pid cannot name another
    // process yet.
    int fd = open_pidfd(p->pid);
    if (fd >= 0) fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
}

int plat_proc_wait_ms(PLAT_PROC* p, int timeout_ms, int* code) {
    if (timeout_ms < 0) {
        int c = plat_proc_wait(p);
        if (c < 0) return -1;
        if (code) *code = c;
        return 1;
    }
    int r = plat_proc_poll(p, code);
    if (r != 0 || timeout_ms == 0) return r;

    const uint64_t deadline = plat_clock_ms() + uint64_t(timeout_ms);
    int pidfd = open_pidfd(p->pid);
    if (pidfd >= 0) {
        // Readable once the child has ended.
        for (;;) {
            uint64_t now = plat_clock_ms();
            int left = now >= deadline ? 0 : int(deadline - now);
            pollfd f{pidfd, POLLIN, 0};
            int n = poll(&f, 1, left);
            if (n < 0 && errno == EINTR) continue;
            if (n != 0 || left == 0) break;
        }
        close(pidfd);
        return plat_proc_poll(p, code);
    }
    // Kernels before 5.3: look at growing intervals up to 20 ms.
    unsigned step = 1;
    for (;;) {
        uint64_t now = plat_clock_ms();
        if (now >= deadline) return plat_proc_poll(p, code);
        plat_sleep_ms(unsigned(std::min<uint64_t>(step, deadline - now)));
        step = std::min(step * 2, 20u);
        r = plat_proc_poll(p, code);
        if (r != 0) return r;
    }
}

int plat_proc_stop(PLAT_PROC* p) {
    if (!p || p->stop_fd < 0) return -1;
    // A child that closed its end must not take us down with SIGPIPE: block
    // it around the write and swallow the one this write raised.
    sigset_t pipe_set, old, pending;
    sigemptyset(&pipe_set);
    sigaddset(&pipe_set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_set, &old);
    sigpending(&pending);
    bool was_pending = sigismember(&pending, SIGPIPE);
    ssize_t n;
    do n = write(p->stop_fd, "S", 1);
    while (n < 0 && errno == EINTR);
    int err = errno;
    if (n < 0 && err == EPIPE && !was_pending) {
        timespec zero{0, 0};
        while (sigtimedwait(&pipe_set, nullptr, &zero) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (n == 1) return 0;
    // A full pipe means earlier requests are still unread: asked already.
    if (n < 0 && (err == EAGAIN || err == EWOULDBLOCK)) return 0;
    return -1;
}

int plat_proc_terminate(PLAT_PROC* p, int grace_ms) {
    if (p && p->ended) return p->exit_code;
    if (!usable(p)) return -1;
    pid_t target = p->own_group ? -p->pid : p->pid;
    int code;
    if (kill(target, SIGTERM) != 0 && p->own_group) kill(p->pid, SIGTERM);
    int r = plat_proc_wait_ms(p, grace_ms < 0 ? 0 : grace_ms, &code);
    if (r == 1) return code;
    if (r < 0) return -1;
    if (kill(target, SIGKILL) != 0 && p->own_group) kill(p->pid, SIGKILL);
    return plat_proc_wait(p);
}

void plat_proc_release(PLAT_PROC* p, bool keep_stop) {
    if (!p) return;
    if (!keep_stop) close_fd(p->stop_fd);
    if (usable(p)) {
        // It may have ended already; then it is reaped here and now.
        int st;
        if (wait_status(p->pid, WNOHANG, &st) == 0) reaper_add(p->pid);
    }
    p->pid = -1;
}

// ---- command lines ----------------------------------------------------------

namespace {

std::vector<std::string> split_cmdline(std::string_view s, bool program_first) {
    std::vector<std::string> out;
    const size_t n = s.size();
    size_t i = 0;
    if (program_first) {
        if (n == 0) return out;
        std::string prog;
        if (s[0] == '"') {
            // The program name ends at the next quote, whatever it holds.
            for (i = 1; i < n && s[i] != '"'; ++i) prog += s[i];
            if (i < n) ++i;
        } else {
            for (; i < n && !is_blank(s[i]); ++i) prog += s[i];
        }
        out.push_back(std::move(prog));
    }
    while (i < n && is_blank(s[i])) ++i;
    if (i >= n) return out;

    std::string cur;
    size_t backslashes = 0; // run of backslashes just copied into cur
    int quotes = 0;         // 0 outside a quoted part, 1 inside
    while (i < n) {
        char c = s[i];
        if (is_blank(c) && quotes == 0) {
            out.push_back(std::move(cur));
            cur.clear();
            backslashes = 0;
            while (i < n && is_blank(s[i])) ++i;
            if (i >= n) return out;
            continue;
        }
        if (c == '\\') {
            cur += c;
            ++backslashes;
            ++i;
            continue;
        }
        if (c != '"') {
            cur += c;
            backslashes = 0;
            ++i;
            continue;
        }
        if (backslashes % 2 == 0) {
            cur.resize(cur.size() - backslashes / 2);
            ++quotes;
        } else {
            cur.resize(cur.size() - backslashes / 2 - 1);
            cur += '"';
        }
        backslashes = 0;
        ++i;
        // A run of quotes: every third counting the one that opened the
        // quoted part is a literal quote, and the part is then closed.
        while (i < n && s[i] == '"') {
            if (++quotes == 3) {
                cur += '"';
                quotes = 0;
            }
            ++i;
        }
        if (quotes == 2) quotes = 0;
    }
    out.push_back(std::move(cur));
    return out;
}

void append_quoted(std::string& out, const std::string& a) {
    if (!a.empty() && a.find_first_of(" \t\"") == std::string::npos) {
        out += a;
        return;
    }
    out += '"';
    for (size_t i = 0;; ++i) {
        size_t bs = 0;
        while (i < a.size() && a[i] == '\\') {
            ++bs;
            ++i;
        }
        if (i == a.size()) {
            // Doubled, so that the closing quote stays a quote.
            out.append(bs * 2, '\\');
            break;
        }
        if (a[i] == '"') {
            out.append(bs * 2 + 1, '\\');
            out += '"';
        } else {
            out.append(bs, '\\');
            out += a[i];
        }
    }
    out += '"';
}

} // namespace

std::vector<std::string> plat_cmdline_split(std::string_view cmdline) {
    return split_cmdline(cmdline, true);
}

std::vector<std::string> plat_cmdline_split_args(std::string_view args) {
    return split_cmdline(args, false);
}

std::string plat_cmdline_join_args(const std::vector<std::string>& args) {
    std::string out;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) out += ' ';
        append_quoted(out, args[i]);
    }
    return out;
}

std::string plat_cmdline_join(const std::vector<std::string>& argv) {
    if (argv.empty()) return {};
    std::string prog = argv[0];
    bool blank = prog.empty() || prog.find_first_of(" \t") != std::string::npos;
    // Unquoted, a quote after the first character is kept literally; in
    // every other place it cannot be written.
    if (blank || (!prog.empty() && prog[0] == '"'))
        prog.erase(std::remove(prog.begin(), prog.end(), '"'), prog.end());
    blank = prog.empty() || prog.find_first_of(" \t") != std::string::npos;
    std::string out = blank ? "\"" + prog + "\"" : prog;
    if (argv.size() > 1) {
        out += ' ';
        out += plat_cmdline_join_args(std::vector<std::string>(argv.begin() + 1, argv.end()));
    }
    return out;
}

std::string plat_sh_quote(std::string_view arg) {
    bool plain = !arg.empty();
    for (char c : arg) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  std::strchr("_./,:+-@%", c) != nullptr;
        if (!ok || c == 0) {
            plain = false;
            break;
        }
    }
    if (plain) return std::string(arg);
    std::string out = "'";
    for (char c : arg) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    out += '\'';
    return out;
}

// ---- finding programs -------------------------------------------------------

namespace {

bool is_program(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(p.c_str(), X_OK) == 0;
}

bool find_in_folder(const std::string& folder, std::string_view name, std::string& out) {
    std::string base = folder;
    if (base.empty()) return false;
    if (base.back() != '/') base += '/';
    std::string cands[2] = {std::string(name), {}};
    if (ends_with_exe(name)) cands[1] = std::string(name.substr(0, name.size() - 4));
    for (const auto& c : cands) {
        if (c.empty()) continue;
        std::string full = base + plat_cp850_to_utf8(c);
        if (is_program(full)) {
            out = full;
            return true;
        }
        std::string real;
        if (plat_path_find_nocase(full, real) && is_program(real)) {
            out = real;
            return true;
        }
    }
    return false;
}

std::vector<std::string> split_list(const std::string& v, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t e = v.find(sep, start);
        out.push_back(v.substr(start, e == std::string::npos ? std::string::npos : e - start));
        if (e == std::string::npos) break;
        start = e + 1;
    }
    return out;
}

} // namespace

bool plat_find_program(std::string_view name, std::string& path) {
    if (name.empty()) return false;
    bool has_dir = name.find_first_of("/\\") != std::string_view::npos ||
                   (name.size() >= 2 && name[1] == ':' &&
                    ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')));
    if (has_dir) {
        std::string_view cands[2] = {name, {}};
        if (ends_with_exe(name)) cands[1] = name.substr(0, name.size() - 4);
        for (auto c : cands) {
            if (c.empty()) continue;
            std::string native;
            if (plat_path_to_native(c, native) == PLAT_PATH_OK && is_program(native)) {
                path = native;
                return true;
            }
        }
        return false;
    }
    if (name == "." || name == "..") return false;

    std::string v;
    if (plat_env_get("EXEC", v)) {
        for (const auto& f : split_list(v, ';'))
            if (!f.empty() && find_in_folder(plat_native(f), name, path)) return true;
    }
    if (plat_env_get("PATH", v)) {
        bool system_form = v.find(';') != std::string::npos;
        for (const auto& f : split_list(v, system_form ? ';' : ':')) {
            if (f.empty()) continue;
            std::string native = plat_native(f);
            if (native.empty() || native[0] != '/') continue;
            if (find_in_folder(native, name, path)) return true;
        }
    }
    return false;
}

// ---- child side of the stop protocol -----------------------------------------

int plat_stop_fd_take() {
    std::string v;
    if (!plat_env_get(kStopVar, v)) return -1;
    // Gone for good, also when unusable: our own children must not inherit
    // a number that means something else to them.
    plat_env_unset(kStopVar);
    if (v.empty() || v.size() > 9) return -1;
    int fd = 0;
    for (char c : v) {
        if (c < '0' || c > '9') return -1;
        fd = fd * 10 + (c - '0');
    }
    // 0..2 are never used for it: standard input may well be a pipe.
    if (fd < 3) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return -1;
    int fl = fcntl(fd, F_GETFL);
    if (fl < 0 || (fl & O_ACCMODE) != O_RDONLY) return -1;
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
}

int plat_stop_fd_wait(int fd, int timeout_ms) {
    if (fd < 0) return -1;
    const uint64_t deadline = timeout_ms < 0 ? 0 : plat_clock_ms() + uint64_t(timeout_ms);
    for (;;) {
        int left = -1;
        if (timeout_ms >= 0) {
            uint64_t now = plat_clock_ms();
            left = now >= deadline ? 0 : int(deadline - now);
        }
        pollfd f{fd, POLLIN, 0};
        int n = poll(&f, 1, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) return 0;
        if (f.revents & POLLNVAL) return -1;
        char b;
        ssize_t r = read(fd, &b, 1);
        if (r < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // A byte is a request; end of file only says the parent let go.
        return r == 1 ? 1 : -1;
    }
}
