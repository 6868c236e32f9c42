// The save stack against dd, in one run and one folder:
//   bench_screenrect [benchmark options]
// Save_Screen_Rectangle + Restore_Screen_Rectangle of the whole headless
// screen (1280 x 1024, 5,242,880 bytes) against `dd bs=20000` writing the
// same number of bytes into a file of that folder and reading them back.
// The ratio counter of the screen benchmark is its time over dd's.
#include "qvepx.h"
#include "qvescreen.h"

#include "plat/env.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string g_dir;
double g_dd_seconds = 0; // one write and read by dd
int g_w = 0, g_h = 0;

bool set_up() {
    if (!g_dir.empty()) return true;
    plat_env_set("TROVDISPLAY", "headless");
    plat_env_set("TROVMONITORS", "1280x1024+0+0");
    char tmpl[] = "/tmp/trov-bench-srect-XXXXXX";
    if (!mkdtemp(tmpl)) return false;
    g_dir = tmpl;
    plat_env_set("TEMP", g_dir.c_str());
    if (pxGmd(8) != 0) return false;
    PX_INFO info{};
    pxInfo(0, &info);
    g_w = info.width;
    g_h = info.height;
    return Init_Screen_Rectangle((g_dir + "/#BENCH").c_str()) == 0;
}

int64_t screen_bytes() {
    return int64_t(g_w) * g_h * 4;
}

void BM_dd_write_read(benchmark::State& state) {
    if (!set_up()) {
        state.SkipWithError("kein Bildschirm");
        return;
    }
    // 5,242,880 bytes are 262.144 blocks of 20,000: dd writes 262 whole
    // blocks and the rest as one short block, as the stack file gets them.
    int64_t n = screen_bytes();
    std::string f = g_dir + "/dd.bin";
    std::string cmd = "head -c " + std::to_string(n) + " /dev/zero | dd of=" + f +
                      " bs=20000 iflag=fullblock status=none && dd if=" + f +
                      " of=/dev/null bs=20000 status=none";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("dd fehlgeschlagen");
            return;
        }
    }
    // The shell and head cost something too: measured alone and taken off.
    std::string bare = "head -c 0 /dev/zero | dd of=/dev/null status=none && dd if=/dev/null "
                       "of=/dev/null status=none";
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; ++i)
        std::system(bare.c_str());
    double start_cost =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / 10;
    auto t1 = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; ++i)
        std::system(cmd.c_str());
    double total =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count() / 10;
    g_dd_seconds = std::max(total - start_cost, 1e-6);
    state.counters["dd_ms"] = g_dd_seconds * 1000;
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * n);
}

void BM_save_restore(benchmark::State& state) {
    if (!set_up()) {
        state.SkipWithError("kein Bildschirm");
        return;
    }
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (Save_Screen_Rectangle(0, 0, g_w - 1, g_h - 1) != 0 ||
            Restore_Screen_Rectangle(0, 0, g_w - 1, g_h - 1) != 0) {
            state.SkipWithError("Sichern fehlgeschlagen");
            return;
        }
    }
    double per = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
                 double(state.iterations());
    state.counters["ms"] = per * 1000;
    if (g_dd_seconds > 0) state.counters["ratio_to_dd"] = per / g_dd_seconds;
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * screen_bytes());
}

BENCHMARK(BM_dd_write_read)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_save_restore)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Exit_Screen_Rectangle();
    if (!g_dir.empty()) std::filesystem::remove_all(g_dir);
    return 0;
}
