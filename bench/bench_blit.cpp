// Back-buffer transfers through the X11 backend beside the X server's own
// shared-memory image benchmark, in one run on one private Xvfb:
//   bench_blit [benchmark options]
// Starts Xvfb (-displayfd, no TCP), runs `x11perf -shmput500` against it,
// then transfers a 500 x 500 dirty rectangle of a frame's back buffer as
// often as it can (XShmPutImage; every 64th transfer waits for the server,
// like x11perf's repetitions). The counters give both rates and their ratio.
// Without Xvfb, x11perf or the X11 backend the benchmark is skipped.
#include "plat/display.h"
#include "plat/env.h"
#include "plat/process.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>
#include <plat/text.h>

namespace {

PLAT_PROC g_xvfb;
std::string g_display, g_why;
double g_x11perf_rate = 0; // x11perf's 500x500 ShmPutImage per second

bool start_xvfb() {
    std::string xvfb;
    if (!plat_find_program("Xvfb", xvfb)) {
        g_why = "Xvfb nicht installiert";
        return false;
    }
    int fds[2];
    if (pipe(fds) != 0) return false;
    PLAT_SPAWN_OPTS o;
    o.stdout_fd = fds[1];
    o.stop_pipe = false;
    int devnull = open("/dev/null", O_WRONLY);
    o.stderr_fd = devnull;
    int rc = plat_spawn({xvfb, "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"}, &o,
                        &g_xvfb);
    close(fds[1]);
    if (devnull >= 0) close(devnull);
    std::string num;
    pollfd p{fds[0], POLLIN, 0};
    while (rc == 0 && poll(&p, 1, 20000) == 1) {
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        num += c;
    }
    close(fds[0]);
    if (num.empty()) {
        g_why = "Xvfb startet nicht";
        return false;
    }
    g_display = ":" + num;
    plat_env_set("DISPLAY", g_display.c_str());
    plat_env_unset("TROVDISPLAY");
    return true;
}

// "  6000 reps @   0.4213 msec (  2370.0/sec): ShmPutImage 500x500 square"
double run_x11perf() {
    std::string prog;
    if (!plat_find_program("x11perf", prog)) return 0;
    int fds[2];
    if (pipe(fds) != 0) return 0;
    PLAT_SPAWN_OPTS o;
    o.stdout_fd = fds[1];
    o.stop_pipe = false;
    PLAT_PROC proc;
    int rc = plat_spawn({prog, "-display", g_display, "-repeat", "3", "-time", "2", "-shmput500"}, &o, &proc);
    close(fds[1]);
    std::string out;
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, size_t(n));
    close(fds[0]);
    if (rc != 0 || plat_proc_wait(&proc) != 0) return 0;
    // The summary line of the repetitions is the last with "/sec".
    double rate = 0;
    size_t pos = 0;
    while ((pos = out.find("/sec)", pos)) != std::string::npos) {
        size_t open = out.rfind('(', pos);
        if (open != std::string::npos) rate = std::atof(out.c_str() + open + 1);
        pos += 5;
    }
    std::fprintf(stderr, "%s", out.c_str());
    return rate;
}

void BM_TransferDirty500(benchmark::State& state) {
    if (g_display.empty()) {
        state.SkipWithError(("kein X-Server: " + g_why).c_str());
        return;
    }
    PLAT_WINDOW_OPTS o;
    o.width = 600;
    o.height = 600;
    PLAT_WINDOW* w = plat_frame_create(&o, nullptr);
    if (!w) {
        state.SkipWithError("kein Fenster");
        return;
    }
    PLAT_SURFACE* b = plat_window_back_buffer(w);
    for (int i = 0; i < b->width * b->height; ++i) b->pixels[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
    plat_display_sync(w);
    long n = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        plat_window_transfer(w, 50, 50, 550, 550);
        if (++n % 64 == 0) plat_display_sync(w);
    }
    plat_display_sync(w);
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    double rate = secs > 0 ? double(n) / secs : 0;
    state.counters["transfers_per_s"] = rate;
    state.counters["x11perf_per_s"] = g_x11perf_rate;
    state.counters["ratio"] = g_x11perf_rate > 0 ? rate / g_x11perf_rate : 0;
    plat_window_destroy(w);
}
BENCHMARK(BM_TransferDirty500)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (start_xvfb()) {
        g_x11perf_rate = run_x11perf();
        if (g_x11perf_rate <= 0) std::fprintf(stderr, "x11perf nicht vorhanden oder ohne Ergebnis\n");
    } else {
        plat_message(stderr, "bench_blit: %s, \x81""bersprungen\n", g_why.c_str());
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    plat_display_close();
    if (g_xvfb.pid > 0) plat_proc_terminate(&g_xvfb, 500);
    return 0;
}
