// Bildkunde (which asks the converter's -info, a header read) on 200
// pictures of 200 x 100 to 4000 x 3000 pixels, PNG and BMP, against
// ImageMagick's `identify -ping -format "%w %h"` (its header read) on the
// same pictures; both start one process per picture (Bildkunde two: itself
// and the converter).
//   bench_bildkunde [benchmark flags]
#include "bench_times.h"

#include "plat/png.h"
#include "plat/process.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// main fills both before the benchmarks run, so creating the pictures is not timed.
std::string g_folder;
std::vector<std::string> g_pictures;

// Returns -1 if the process could not be started and otherwise what waiting for it yields; callers
// take anything but 0 as a failure.
int run(const std::vector<std::string>& argv, const std::vector<std::string>* env) {
    PLAT_SPAWN_OPTS o;
    o.stop_pipe = false;
    o.env = env;
    o.output_file = "/dev/null";
    PLAT_PROC p;
    if (plat_spawn(argv, &o, &p) != 0) return -1;
    return plat_proc_wait(&p);
}

void write_bmp(const std::string& path, int w, int h) {
    // BMP rows are padded to a multiple of four bytes: a width of 237 needs 711 bytes and takes
    // 712.
    const int row = (w * 3 + 3) / 4 * 4;
    std::string s(54 + size_t(row) * size_t(h), '\x55');
    // Writes n bytes with the lowest first, as BMP wants them; 19778 is 0x4D42 and thus comes out
    // as the letters BM.
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) s[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    };
    // The string was filled with pixel bytes throughout, so header fields not set below would
    // otherwise hold 0x55.
    for (size_t i = 0; i < 54; ++i) s[i] = 0;
    put(0, 19778, 2);
    put(2, uint32_t(s.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, uint32_t(w), 4);
    put(22, uint32_t(h), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    std::ofstream(path, std::ios::binary) << s;
}

void BM_Bildkunde(benchmark::State& state) {
    std::vector<std::string> env = {"EXEC=" + std::string(TROV_BIN_DIR), "TEMP=" + g_folder,
                                    "PATH=/usr/bin:/bin", "HOME=" + g_folder};
    const std::string out = g_folder + "/info.txt";
    for (auto _ : state)
        for (const std::string& p : g_pictures)
            if (run({std::string(TROV_BIN_DIR) + "/Bildkunde", p, out}, &env) != 0)
                state.SkipWithError("Bildkunde scheiterte");
}

void BM_Identify(benchmark::State& state) {
    for (auto _ : state)
        for (const std::string& p : g_pictures)
            if (run({"identify", "-ping", "-format", "%w %h", p}, nullptr) != 0) state.SkipWithError("identify scheiterte");
}

} // namespace

int main(int argc, char** argv) {
    char tmpl[] = "/tmp/bench-bildkunde-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    g_folder = tmpl;
    for (int i = 0; i < 200; ++i) {
        // Widths run from 200 to 3999 and heights from 100 to 2999; picture 1 is 237 x 153. The
        // remainders spread the sizes without a random generator, so each run has the same
        // pictures.
        const int w = 200 + (i * 37) % 3800, h = 100 + (i * 53) % 2900;
        const std::string path = g_folder + "/bild" + std::to_string(i) + (i % 2 ? ".bmp" : ".png");
        if (i % 2) {
            write_bmp(path, w, h);
        } else {
            std::vector<uint32_t> px(size_t(w) * size_t(h), 0x204080u + uint32_t(i));
            plat_png_write(path.c_str(), px.data(), w, h, w);
        }
        g_pictures.push_back(path);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("identify (200 Bilder)", BM_Identify)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("Bildkunde (200 Bilder)", BM_Bildkunde)->Unit(benchmark::kMillisecond)->Iterations(3);
    TimeCollector times;
    benchmark::RunSpecifiedBenchmarks(&times);
    // Fixing the iterations adds "/iterations:3" to the reported name, so the key must follow any
    // change of that number. A benchmark that was filtered out yields 0 here, hence the test
    // before dividing.
    const double peer = times.ns["identify (200 Bilder)/iterations:3"];
    const double ours = times.ns["Bildkunde (200 Bilder)/iterations:3"];
    if (peer > 0) std::printf("Verh\x84ltnis Bildkunde / identify: %.2f (Ziel: h\x94" "chstens 1,5)\n", ours / peer);
    fs::remove_all(g_folder);
    benchmark::Shutdown();
    return 0;
}
