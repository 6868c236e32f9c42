// A private X server for tests: Xvfb on a display number of its own, no
// TCP, no reset when the last client leaves (a test that closes its display
// and opens it again would otherwise find the server mid-reset), stopped at
// the end. Each test process gets its own, so tests run in
// parallel. Tests include it from any folder; it needs only the platform's
// process and environment modules.
#pragma once
#include "plat/clock.h"
#include "plat/display.h"
#include "plat/env.h"
#include "plat/process.h"

#include <dirent.h>
#include <deque>
#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <poll.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

// The CPU time all threads of a process have used so far, in nanoseconds,
// and whether one of them is running or waiting for a CPU; false when the
// process is gone.
inline bool proc_cpu_sample(int pid, uint64_t* cpu_ns, bool* runnable) {
    *cpu_ns = 0;
    *runnable = false;
    const std::string base = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(base.c_str());
    if (!d) return false;
    bool any = false;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        const std::string t = base + "/" + e->d_name;
        std::ifstream st(t + "/stat");
        std::string line;
        if (!std::getline(st, line)) continue;
        const size_t paren = line.rfind(')');
        if (paren == std::string::npos || paren + 2 >= line.size()) continue;
        const char state = line[paren + 2];
        if (state == 'R' || state == 'D') *runnable = true;
        any = true;
        // Nanoseconds on the CPU (schedstat); clock ticks of stat without it.
        std::ifstream ss(t + "/schedstat");
        unsigned long long ns = 0;
        if (ss >> ns) {
            *cpu_ns += ns;
            continue;
        }
        std::string f;
        std::istringstream rest(line.substr(paren + 2));
        unsigned long long ut = 0, stime = 0;
        for (int i = 3; i <= 15 && rest >> f; ++i) {
            if (i == 14) ut = std::stoull(f);
            if (i == 15) stime = std::stoull(f);
        }
        *cpu_ns += (ut + stime) * 10000000ull;
    }
    closedir(d);
    return any;
}

// Waits until all the processes are at rest together: say a program and the
// X server it talks to. A program found asleep while the server still works
// on what it sent (a picture, a mapping) or on what a tool sent it has not
// seen the outcome yet. At rest means: no thread running or waiting for a
// CPU now, and little CPU time used (under 5 %) over the last quiet_ms.
// The programs' message loops look for input every 100 ms when nothing
// comes, a short wake-up each (which on a busy machine may wait a while
// for a CPU), so CPU time that stands quite still, or never a thread
// found runnable for quiet_ms, would never come. Processes that have ended
// count as at rest. False when still busy at limit_ms.
inline bool wait_until_all_idle(const std::vector<int>& pids, int quiet_ms = 150,
                                int limit_ms = 20000) {
    const uint64_t t0 = plat_clock_ms();
    const uint64_t budget_ns = uint64_t(quiet_ms) * 1000000ull / 20;
    struct Sample {
        uint64_t ms, cpu;
    };
    std::deque<Sample> window; // the samples of the last quiet_ms, and the one before
    for (;;) {
        uint64_t cpu = 0;
        bool runnable = false;
        for (int pid : pids) {
            uint64_t c = 0;
            bool r = false;
            if (pid > 0 && proc_cpu_sample(pid, &c, &r)) cpu += c, runnable = runnable || r;
        }
        const uint64_t now = plat_clock_ms();
        window.push_back({now, cpu});
        while (window.size() > 2 && now - window[1].ms >= uint64_t(quiet_ms))
            window.pop_front();
        if (!runnable && now - window.front().ms >= uint64_t(quiet_ms) &&
            cpu - window.front().cpu <= budget_ns)
            return true;
        if (now - t0 >= uint64_t(limit_ms)) return false;
        plat_sleep_ms(10);
    }
}

// The process and all its descendants now living (the process first).
inline std::vector<int> proc_tree(int pid) {
    std::vector<int> all{pid};
    for (size_t i = 0; i < all.size(); ++i) {
        const std::string base = "/proc/" + std::to_string(all[i]) + "/task";
        DIR* d = opendir(base.c_str());
        if (!d) continue;
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.') continue;
            std::ifstream kids(base + "/" + e->d_name + "/children");
            int child = 0;
            while (kids >> child) all.push_back(child);
        }
        closedir(d);
    }
    return all;
}

// Waits until the program has done what it was given (at most limit_ms).
// Events an X client is sent wake it at once, so a program found at rest
// after the sending tool has ended has taken them. True when it came to
// rest (or ended), false when it was still busy at the limit.
inline bool wait_until_idle(int pid, int quiet_ms = 120, int limit_ms = 20000) {
    return wait_until_all_idle({pid}, quiet_ms, limit_ms);
}

// Waits (at most ms) until pred() holds, asking every 20 ms; its last answer.
template <class Pred> inline bool wait_until(Pred pred, int ms = 10000) {
    const uint64_t t0 = plat_clock_ms();
    for (;;) {
        if (pred()) return true;
        if (plat_clock_ms() - t0 >= uint64_t(ms)) return false;
        plat_sleep_ms(20);
    }
}

struct XvfbServer {
    PLAT_PROC proc;
    std::string display; // ":N"
    std::string why;     // why there is none

    bool start(const char* screen = "800x600x24") {
        std::string xvfb;
        if (!plat_find_program("Xvfb", xvfb)) {
            why = "Xvfb nicht installiert (Paket xvfb)";
            return false;
        }
        // A display number of our own (from the pid) rather than the lowest
        // free one: a server just ended elsewhere may still remove the socket
        // of the lowest number while a new server takes it.
        for (int attempt = 0; attempt < 8; ++attempt) {
            int n = 100 + int((unsigned(getpid()) * 31u + unsigned(attempt) * 7919u) % 20000u);
            int fds[2];
            if (pipe(fds) != 0) return false;
            PLAT_SPAWN_OPTS o;
            o.stdout_fd = fds[1];
            o.stop_pipe = false;
            int devnull = ::open("/dev/null", O_WRONLY);
            o.stderr_fd = devnull;
            std::vector<std::string> argv = {xvfb, ":" + std::to_string(n), "-displayfd", "1",
                                             "-nolisten", "tcp", "-noreset", "-screen", "0",
                                             screen, "-nocursor"};
            int rc = plat_spawn(argv, &o, &proc);
            close(fds[1]);
            if (devnull >= 0) close(devnull);
            if (rc != 0) {
                close(fds[0]);
                why = "Xvfb startet nicht";
                return false;
            }
            // Xvfb writes its display number once it accepts connections.
            std::string num;
            pollfd p{fds[0], POLLIN, 0};
            while (poll(&p, 1, 20000) == 1) {
                char c;
                if (read(fds[0], &c, 1) != 1 || c == '\n') break;
                num += c;
            }
            close(fds[0]);
            if (!num.empty()) {
                display = ":" + num;
                return true;
            }
            plat_proc_terminate(&proc, 200); // number taken: try another
        }
        why = "Xvfb meldet keine Anzeige";
        return false;
    }
    // For tests that drive programs on the display: the tools must be
    // installed, the server must start and the display layer must have its
    // X11 backend built in. Empty when all is there, else why not (the test
    // then skips).
    std::string start_for_programs(const char* screen,
                                   std::initializer_list<const char*> tools = {"xdotool", "import"}) {
        for (const char* p : tools) {
            std::string path;
            if (!plat_find_program(p, path)) return std::string(p) + " nicht installiert";
        }
        if (!start(screen)) return why;
        // Ask the display layer as a program would.
        std::string old, old_td;
        bool had = plat_env_get("DISPLAY", old), had_td = plat_env_get("TROVDISPLAY", old_td);
        plat_env_set("DISPLAY", display.c_str());
        plat_env_set("TROVDISPLAY", nullptr);
        int backend = plat_display_backend();
        plat_env_set("DISPLAY", had ? old.c_str() : nullptr);
        plat_env_set("TROVDISPLAY", had_td ? old_td.c_str() : nullptr);
        return backend == PLAT_BACKEND_X11 ? std::string() : "X11-Anzeige nicht eingebaut";
    }
    // Waits until the file holds `text` (at most ms); the file's contents.
    static std::string wait_for_text(const std::string& file, const std::string& text,
                                     int ms = 10000) {
        const uint64_t t0 = plat_clock_ms();
        std::string s;
        do {
            std::ifstream in(file, std::ios::binary);
            s.assign(std::istreambuf_iterator<char>(in), {});
            if (s.find(text) != std::string::npos) break;
            plat_sleep_ms(20);
        } while (plat_clock_ms() - t0 < uint64_t(ms));
        return s;
    }
    // Runs a program against this display; its exit code.
    int run(std::vector<std::string> argv, std::string* out = nullptr) {
        return run_program(std::move(argv), out);
    }
    // Runs a program against the display DISPLAY names (the tools find it
    // there, also for tests that do not hold the server); its exit code.
    static int run_program(std::vector<std::string> argv, std::string* out = nullptr) {
        int fds[2] = {-1, -1};
        PLAT_SPAWN_OPTS o;
        o.stop_pipe = false;
        if (out && pipe(fds) == 0) o.stdout_fd = fds[1];
        PLAT_PROC p;
        int rc = plat_spawn(argv, &o, &p);
        if (fds[1] >= 0) close(fds[1]);
        if (out && fds[0] >= 0) {
            char buf[512];
            ssize_t n;
            while ((n = read(fds[0], buf, sizeof buf)) > 0) out->append(buf, size_t(n));
            close(fds[0]);
        }
        return rc == 0 ? plat_proc_wait(&p) : -1;
    }
    // The ids of the mapped windows (with all their ancestors mapped) whose
    // title matches the pattern, as xdotool search --onlyvisible --name
    // finds them.
    static std::vector<std::string> visible_windows(const std::string& name) {
        std::string out;
        run_program({"xdotool", "search", "--onlyvisible", "--name", name}, &out);
        std::vector<std::string> ids;
        std::istringstream in(out);
        for (std::string id; in >> id;) ids.push_back(id);
        return ids;
    }
    // The window that has the keyboard focus; empty when none does.
    static std::string focused_window() {
        std::string out;
        if (run_program({"xdotool", "getwindowfocus"}, &out) != 0) return {};
        while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
        return out;
    }
    // Waits (at most ms) until a visible window whose title matches `name`
    // has the keyboard focus, so that keys sent now (xdotool key without
    // --window, through XTEST) reach it; its id, empty when none came. Our
    // dialogs take the focus themselves when they are mapped; with focus_it
    // the window is asked for it as a window manager would (a window that
    // is not yet viewable refuses, so it is asked again). A window in
    // `except` (one that was closed but whose end the server may not have
    // seen yet) does not count.
    static std::string wait_for_focused_window(const std::string& name, int ms = 60000,
                                               bool focus_it = false,
                                               const std::vector<std::string>& except = {}) {
        std::string found;
        wait_until(
            [&] {
                const std::string focus = focused_window();
                for (const std::string& id : visible_windows(name)) {
                    bool old = false;
                    for (const std::string& e : except) old = old || e == id;
                    if (old) continue;
                    if (id == focus) {
                        found = id;
                        return true;
                    }
                    if (focus_it) run_program({"xdotool", "windowfocus", "--sync", id});
                }
                return false;
            },
            ms);
        return found;
    }
    ~XvfbServer() {
        if (proc.pid > 0 && !proc.ended) plat_proc_terminate(&proc, 500);
    }
};

