// The start screen's animation without its pauses: the 40 cross-fade steps
// (every pixel of 850 x 638 blended and set with its own colour, one flush a
// step) and the 61 cloud frames (Startup3.bmp drawn, 9,513 cloud pixels
// blended, one flush a frame), against Magick++ blending the same frames
// with BlendCompositeOp (the fade: picture 2 over picture 1 at w percent;
// the cloud: the cloud, its key colour transparent, over picture 3).
//   bench_startscreen [benchmark flags]
#include "bench_times.h"

#include "start/startscreen.h"

#include "plat/env.h"
#include "qvefont.h"
#include "qveframe.h"
#include "qvepx.h"
#include "qvesheet.h"

#include <Magick++.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string g_folder;

// A 24-bit picture of w x h whose colour follows (x, y, seed).
void write_bmp(const std::string& path, int w, int h, int seed, bool key_border) {
    const int row = (w * 3 + 3) / 4 * 4;
    std::string s(54 + size_t(row) * size_t(h), '\0');
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) s[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    };
    put(0, 19778, 2);
    put(2, uint32_t(s.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, uint32_t(w), 4);
    put(22, uint32_t(h), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t at = 54 + size_t(h - 1 - y) * size_t(row) + size_t(x) * 3;
            const bool key = key_border && (x < 10 || y < 5 || x > w - 10 || y > h - 5);
            s[at] = char(key ? 0 : (x * seed) & 0xFF);
            s[at + 1] = char(key ? 128 : (y * 3 + seed) & 0xFF);
            s[at + 2] = char(key ? 0 : (x + y + seed * 7) & 0xFF);
        }
    std::ofstream(path, std::ios::binary) << s;
}

void BM_StartScreen(benchmark::State& state) {
    for (auto _ : state) {
        for (int t = 1; t <= START_SCREEN_STEPS; ++t) {
            const int update = pxBuff(-1);
            Draw_Start_Fade(t);
            pxBuff(update);
        }
        for (int f = 0; f < START_CLOUD_FRAMES; ++f) {
            const int update = pxBuff(-1);
            pxDrawPartialTransparentDIB("Startup3.bmp", 0, 0, 850, 638, 0, 0, 849, 637, 0, int(0x80000000u), 192,
                                        192, 192);
            Draw_Start_Cloud_Frame(f);
            pxBuff(update);
        }
    }
}

void BM_Magick(benchmark::State& state) {
    Magick::Image p1(g_folder + "/Startup1.bmp"), p2(g_folder + "/Startup2.bmp"), p3(g_folder + "/Startup3.bmp");
    Magick::Image cloud(g_folder + "/littlecloud.bmp");
    cloud.transparent(Magick::Color(0, 128 * 257, 0));
    for (auto _ : state) {
        for (int t = 1; t <= START_SCREEN_STEPS; ++t) {
            Magick::Image out(t <= 20 ? p1 : p2);
            out.artifact("compose:args", std::to_string(5 * (t <= 20 ? t : t - 20)));
            out.composite(t <= 20 ? p2 : p3, 0, 0, MagickCore::BlendCompositeOp);
            benchmark::DoNotOptimize(out.getConstPixels(0, 0, 850, 638));
        }
        for (int f = 0; f < START_CLOUD_FRAMES; ++f) {
            Magick::Image out(p3);
            out.artifact("compose:args", std::to_string(100.0 * std::sin(f * M_PI / 60.0)));
            out.composite(cloud, 315 + 6 * f, 10, MagickCore::BlendCompositeOp);
            benchmark::DoNotOptimize(out.getConstPixels(0, 0, 850, 638));
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    char tmpl[] = "/tmp/bench-startscreen-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    g_folder = tmpl;
    for (int i = 1; i <= 3; ++i)
        write_bmp(g_folder + "/Startup" + std::to_string(i) + ".bmp", 850, 638, i * 11, false);
    write_bmp(g_folder + "/littlecloud.bmp", 151, 63, 5, true);
    plat_env_set("TROVDISPLAY", "headless");
    plat_env_set("DATA", g_folder.c_str());
    static const char* const strings[5] = {nullptr, "0", "QVE - Startbild", "1024", "768"};
    QVESetClientStrings(strings, 5);
    pxGmd(8);
    pxBuff(1); // drawn into the back buffer, shown at each flush
    Init_RFont();
    Init_Prop_Sheets();
    Start_Screen.open = 1;
    if (!Load_Start_Pictures()) {
        std::fprintf(stderr, "Startbilder nicht geladen\n");
        return 1;
    }
    Magick::InitializeMagick(*argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("Magick++ (40 Schritte, 61 Wolken)", BM_Magick)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Startbild (40 Schritte, 61 Wolken)", BM_StartScreen)->Unit(benchmark::kMillisecond);
    TimeCollector times;
    benchmark::RunSpecifiedBenchmarks(&times);
    const double peer = times.ns["Magick++ (40 Schritte, 61 Wolken)"];
    const double ours = times.ns["Startbild (40 Schritte, 61 Wolken)"];
    if (peer > 0) std::printf("Verh\x84ltnis Startbild / Magick++: %.2f (Ziel: h\x94" "chstens 1)\n", ours / peer);
    fs::remove_all(g_folder);
    benchmark::Shutdown();
    return 0;
}
