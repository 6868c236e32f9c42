// Waiting for programs on a private X server to have taken their input,
// without guessing times: the program and the server at rest together.
#pragma once
#include "../../platform/tests/xvfb_server.h"

#include "plat/clock.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The frame timer's interval: a frame sends what was drawn into its back
// buffer to the window at its ticks (unless it is flushed at once).
constexpr int k_frame_tick_ms = 500;

// How long a window test waits for a program on its private server to do
// what it was given (come to rest, show a window, end) before it counts as
// hanging: far beyond what a step takes on a machine busy with other work,
// where a program may get a CPU for a small share of the time. Only the
// failure of a program that never gets there waits this long.
constexpr int k_x11_patience_ms = 180000;

// What the program (pid) drew has reached its window on the server: at
// rest together, then a tick of the frame timer later at rest again (the
// tick sends the back buffer's changes).
inline bool wait_until_drawn(int pid, int server_pid, int limit_ms = k_x11_patience_ms) {
    if (!wait_until_all_idle({pid, server_pid}, 150, limit_ms)) return false;
    const uint64_t t0 = plat_clock_ms();
    while (plat_clock_ms() - t0 < uint64_t(k_frame_tick_ms + 30))
        plat_sleep_ms(10);
    return wait_until_all_idle({pid, server_pid}, 150, limit_ms);
}

// The processes (of this user) whose environment names the display: the
// programs a test started on its private server, and what they started.
inline std::vector<int> display_programs(const std::string& display) {
    std::vector<int> pids;
    const std::string want = "DISPLAY=" + display;
    DIR* d = opendir("/proc");
    if (!d) return pids;
    while (dirent* e = readdir(d)) {
        const int pid = std::atoi(e->d_name);
        if (pid <= 0 || pid == getpid()) continue;
        std::ifstream in("/proc/" + std::string(e->d_name) + "/environ", std::ios::binary);
        const std::string env((std::istreambuf_iterator<char>(in)), {});
        for (size_t at = 0; at < env.size();) {
            const size_t end = env.find('\0', at);
            if (env.compare(at, (end == std::string::npos ? env.size() : end) - at, want) == 0) {
                pids.push_back(pid);
                break;
            }
            if (end == std::string::npos) break;
            at = end + 1;
        }
    }
    closedir(d);
    return pids;
}

// Every program on the display and the server at rest together; programs
// that start meanwhile are waited for too. False when still busy at limit_ms.
inline bool wait_until_display_idle(const std::string& display, int server_pid,
                                    int limit_ms = 30000) {
    const uint64_t t0 = plat_clock_ms();
    std::vector<int> pids;
    for (;;) {
        std::vector<int> now = display_programs(display);
        now.push_back(server_pid);
        bool grown = false;
        for (int p : now) {
            bool known = false;
            for (int q : pids)
                known = known || q == p;
            grown = grown || !known;
        }
        if (!grown && !pids.empty()) return true;
        pids = now;
        const int left = limit_ms - int(plat_clock_ms() - t0);
        if (left <= 0 || !wait_until_all_idle(pids, 150, left)) return false;
    }
}
