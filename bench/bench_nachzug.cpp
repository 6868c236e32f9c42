// A 20 MB patch from the tests' patch server: Http_Get_File with its
// progress bar (headless display) against curl fetching the same URL.
#include "nachzug.h"
#include "plat/clock.h"
#include "plat/env.h"
#include "plat/process.h"
#include "qvetoolbusy.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Times the download of one generated patch file from a local HTTP server run as a child process.
// The first call of server() builds a temporary tree, writes the patch, spawns the server and
// waits for its port file; both benchmarks then fetch from that URL into the same target file. The
// object is static, so its destructor stops the child and removes the tree at process exit, after
// main.
struct Server {
    std::string dir, url, file;
    PLAT_PROC proc;
    Server() {
        char tmpl[] = "/tmp/bench-nachzug-XXXXXX";
        dir = mkdtemp(tmpl);
        std::string www = dir + "/www";
        for (const char* d : {"", "/main", "/main/download", "/main/download/patches"})
            mkdir((www + d).c_str(), 0755);
        std::string patch(20 << 20, '\0');
        // Bits 24 to 31 of the product become the byte, so the content varies but repeats from run
        // to run: i = 1 gives 0x9E, i = 2 gives 0x3C.
        for (size_t i = 0; i < patch.size(); i++) patch[i] = (char)(i * 2654435761u >> 24);
        std::ofstream(www + "/main/download/patches/QVE-2-0-10.exe", std::ios::binary) << patch;
        std::string port_file = dir + "/port";
        PLAT_SPAWN_OPTS o;
        o.stop_pipe = false;
        plat_spawn({std::string(TROV_TESTBIN_DIR) + "/nachzug_testserver", www, port_file, "--bound", "600"}, &o, &proc);
        std::string port;
        // The file is reopened each round until it yields a line, for at most 500 rounds with 10
        // ms pauses, about five seconds.
        for (int i = 0; i < 500 && port.empty(); i++) {
            std::ifstream in(port_file);
            std::getline(in, port);
            if (port.empty()) plat_sleep_ms(10);
        }
        url = "http://127.0.0.1:" + port;
        file = dir + "/got.exe";
    }
    ~Server() {
        plat_proc_terminate(&proc, 200);
        unlink((dir + "/got.exe").c_str());
        unlink((dir + "/port").c_str());
        std::string www = dir + "/www";
        unlink((www + "/main/download/patches/QVE-2-0-10.exe").c_str());
        // Deepest first, since rmdir removes only empty directories.
        for (const char* d : {"/main/download/patches", "/main/download", "/main", ""}) rmdir((www + d).c_str());
        rmdir(dir.c_str());
    }
};

Server& server() {
    static Server s;
    return s;
}

void progress(void* user, long stored, long announced) {
    // An announced size of zero or less shows an empty bar instead of dividing by it; 5 MB of 20
    // MB gives 0.25.
    Set_Progress_Bar(*static_cast<int*>(user), announced > 0 ? (double)stored / announced : 0.0);
}

void BM_Nachzug_Download(benchmark::State& state) {
    Server& s = server();
    NACHZUG_SERVER srv;
    srv.url = s.url;
    for (auto _ : state) {
        // Opening and closing the bar happen inside the loop, so they count towards the measured
        // time.
        int bar = Open_Progress_Bar(148, 60, 315, 0);
        int ok = Http_Get_File(srv, "/main/download/patches/QVE-2-0-10.exe", s.file, "FTP", progress, &bar);
        Close_Progress_Bar(bar);
        if (!ok) state.SkipWithError("Download fehlgeschlagen");
    }
    state.SetBytesProcessed(state.iterations() * (20 << 20));
}

void BM_Curl_Download(benchmark::State& state) {
    Server& s = server();
    for (auto _ : state) {
        PLAT_SPAWN_OPTS o;
        o.stop_pipe = false;
        PLAT_PROC p;
        if (plat_spawn({"curl", "-s", "-o", s.file, s.url + "/main/download/patches/QVE-2-0-10.exe"}, &o, &p) != 0 ||
            plat_proc_wait(&p) != 0)
            state.SkipWithError("curl fehlgeschlagen");
    }
    state.SetBytesProcessed(state.iterations() * (20 << 20));
}

} // namespace

// Wall time is used because the server, and curl in the other benchmark, work in processes of
// their own.
BENCHMARK(BM_Nachzug_Download)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Curl_Download)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    plat_env_set("TROVDISPLAY", "headless");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
