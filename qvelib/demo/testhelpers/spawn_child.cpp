// A child for the process functions: it is linked with the window library,
// so it takes its stop pipe like every program of the system.
//   spawn_child exit N            ends with N
//   spawn_child args FILE a b ... writes each argument after FILE to FILE,
//                                 one per line, then ends with 0
//   spawn_child sleep MS [N]      sleeps MS milliseconds, then ends with N
//   spawn_child wait MS N         writes "ready" to stdout, then as sleep
//   spawn_child frame MS N        brings its frame up, writes "ready", keeps
//                                 answering messages for MS, ends with N
//   spawn_child busy MS N         brings its frame up, writes "ready", then
//                                 sleeps MS without answering, ends with N
//   spawn_child spawn MS N        starts "spawn_child sleep MS" registered,
//                                 then sleeps MS and ends with N
//   spawn_child shown FILE        brings its frame up and writes to FILE
//                                 "min M env E": M 1 when the frame came up
//                                 minimised, E 1 when TROVSHOW is still set
// Its frame (title "QVE - Spawn child", 320 x 200) keeps its placement
// under "SpawnChildWindowSize".
#include "qveframe.h"
#include "qveproc.h"

#include <plat/clock.h>
#include <plat/display.h>
#include <plat/env.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* const k_strings[15] = {
    nullptr, "0", "QVE - Spawn child", "320", "200", nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "SpawnChildWindowSize",
};

} // namespace

int main(int argc, char** argv) {
    QVESetClientStrings(k_strings, 15);
    if (argc >= 3 && !std::strcmp(argv[1], "shown")) {
        DispatchPXMessage();
        FILE* f = std::fopen(argv[2], "w");
        if (!f) return 3;
        std::fprintf(f, "min %d env %d", plat_window_minimized(QVEFrameHandle()) ? 1 : 0,
                     plat_env_has("TROVSHOW") ? 1 : 0);
        std::fclose(f);
        return 0;
    }
    if (argc >= 3 && !std::strcmp(argv[1], "exit")) return std::atoi(argv[2]);
    if (argc >= 3 && !std::strcmp(argv[1], "args")) {
        FILE* f = std::fopen(argv[2], "w");
        if (!f) return 3;
        for (int i = 3; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
        std::fclose(f);
        return 0;
    }
    if (argc >= 3 && !std::strcmp(argv[1], "sleep")) {
        plat_sleep_ms(unsigned(std::atoi(argv[2])));
        return argc >= 4 ? std::atoi(argv[3]) : 0;
    }
    if (argc >= 4 && !std::strcmp(argv[1], "wait")) {
        std::printf("ready\n");
        std::fflush(stdout);
        plat_sleep_ms(unsigned(std::atoi(argv[2])));
        return std::atoi(argv[3]);
    }
    if (argc >= 4 && (!std::strcmp(argv[1], "frame") || !std::strcmp(argv[1], "busy"))) {
        DispatchPXMessage();
        std::printf("ready\n");
        std::fflush(stdout);
        const uint64_t until = plat_clock_ms() + uint64_t(std::atoi(argv[2]));
        if (argv[1][0] == 'b') plat_sleep_ms(unsigned(std::atoi(argv[2])));
        else
            while (plat_clock_ms() < until) {
                DispatchPXMessage();
                plat_sleep_ms(10);
            }
        return std::atoi(argv[3]);
    }
    if (argc >= 4 && !std::strcmp(argv[1], "spawn")) {
        char* child[] = {argv[0], const_cast<char*>("sleep"), argv[2], nullptr};
        int slot = QVESpawnv(QVE_SPAWN_REGISTER, nullptr, child);
        std::printf("%d\n", slot);
        std::fflush(stdout);
        plat_sleep_ms(unsigned(std::atoi(argv[2])));
        return std::atoi(argv[3]);
    }
    std::fprintf(stderr, "spawn_child: exit N | args FILE ... | sleep MS [N] | wait MS N | spawn MS N\n");
    return 2;
}
