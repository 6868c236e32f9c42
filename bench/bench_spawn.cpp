// 1,000 waiting starts of /bin/true per iteration: through QVESpawnv without
// a frame (the caller blocks), with the frame up on the headless display
// (the wait pumps the frame's messages), and dash running /bin/true 1,000
// times in one shell. At the end the ratios to dash are printed (target: at
// most 1.2).
#include "plat/clock.h"
#include "plat/process.h"
#include "qveframe.h"
#include "qveproc.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int kStarts = 1000;
std::map<std::string, double> g_ms;

void record(benchmark::State& state, const char* name, uint64_t t0) {
    double ms = double(plat_clock_ms() - t0) / double(state.iterations());
    g_ms[name] = ms;
}

void spawn_loop(benchmark::State& state, const char* name) {
    char a0[] = "/bin/true";
    char* argv[] = {a0, nullptr};
    uint64_t t0 = plat_clock_ms();
    for (auto _ : state)
        for (int i = 0; i < kStarts; ++i)
            if (QVESpawnv(0, nullptr, argv) != 0) state.SkipWithError("start failed");
    record(state, name, t0);
}

void BM_SpawnBlocking(benchmark::State& state) {
    Shutdown_Window_Layer();
    spawn_loop(state, "blocking");
}

void BM_SpawnPumped(benchmark::State& state) {
    DispatchPXMessage();
    spawn_loop(state, "pumped");
    Shutdown_Window_Layer();
}

void BM_DashLoop(benchmark::State& state) {
    const std::string loop = "i=0; while [ $i -lt " + std::to_string(kStarts) +
                             " ]; do /bin/true; i=$((i+1)); done";
    uint64_t t0 = plat_clock_ms();
    for (auto _ : state) {
        PLAT_PROC p;
        PLAT_SPAWN_OPTS o;
        o.stop_pipe = false;
        if (plat_spawn({"dash", "-c", loop}, &o, &p) != 0 || plat_proc_wait(&p) != 0)
            state.SkipWithError("dash failed");
    }
    record(state, "dash", t0);
}

BENCHMARK(BM_SpawnBlocking)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SpawnPumped)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DashLoop)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_ms.count("dash") && g_ms["dash"] > 0)
        for (const char* k : {"blocking", "pumped"})
            if (g_ms.count(k))
                std::printf("%s / dash: %.2f\n", k, g_ms[k] / g_ms["dash"]);
    return 0;
}
