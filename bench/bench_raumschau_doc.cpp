// Loading a 3D viewer document against the bare JSON parse.
//
// One generated document of 50-100 MB with tens of thousands of references
// is written to a file once. Measured on it: reading the file into one
// string; that plus RapidJSON's DOM parse (default flags), and plus the
// archive reader's parse (iterative, numbers converted exactly); and the document's
// readFrom on the file stream (read, parse, build the model, resolve every
// id). The ratio readFrom / (read + default parse) is printed at the end;
// the aim is at most 3.
//
// A series of documents with about 1k, 10k and 50k references then shows the
// time per reference of fromJson (flat when the id look-ups are linear in
// total), beside the old way of walking the lists for every id (1k and 10k
// only: it grows with the square).
//
//   bench_raumschau_doc [--objects N] [--dir FOLDER] [benchmark flags]
#include "doc_tool.h"
#include "draw3d/document.h"
#include "draw3d/json.h"

#include "bench_docfile.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

std::string g_file;
std::map<std::string, double> g_ms; // best wall time per iteration

struct Series
{
    int references;
    std::string text;
};
std::vector<Series> g_series;

double since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void record(const std::string &name, double ms)
{
    auto it = g_ms.find(name);
    if (it == g_ms.end() || ms < it->second)
        g_ms[name] = ms;
}

// The whole file into one string, sized up front: no string stream.
std::string readWhole(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::string text;
    in.seekg(0, std::ios::end);
    text.resize(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    return text;
}

void BM_ReadFile(benchmark::State &state)
{
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        std::string text = readWhole(g_file);
        benchmark::DoNotOptimize(text.data());
        record("read", since(t0));
    }
}

template <unsigned Flags> void BM_ReadAndParse(benchmark::State &state, const char *name)
{
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const std::string text = readWhole(g_file);
        rapidjson::Document dom;
        dom.Parse<Flags>(text.data(), text.size());
        if (dom.HasParseError())
            state.SkipWithError("parse error");
        benchmark::DoNotOptimize(&dom);
        record(name, since(t0));
    }
}

// The archive reader's own parse (iterative, numbers converted exactly),
// without building the model.
void BM_ReadAndArchiveParse(benchmark::State &state)
{
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const std::string text = readWhole(g_file);
        {
            QVEDraw3dJsonReader reader(text.data(), text.size(), nullptr);
            if (reader.failed())
                state.SkipWithError("parse error");
            record("parse archive reader", since(t0));
        }
    }
}

void BM_ReadFrom(benchmark::State &state)
{
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        {
            std::ifstream in(g_file, std::ios::binary);
            QVEDraw3dDocument doc;
            doc.readFrom(in);
            if (in.bad())
                state.SkipWithError("readFrom failed");
            benchmark::DoNotOptimize(&doc);
            record("readFrom (model built)", since(t0));
        }
        record("readFrom + destroy", since(t0));
    }
}

void BM_FromJsonSeries(benchmark::State &state, size_t index, uint32_t flags, const std::string &name)
{
    const Series &s = g_series[index];
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        QVEDraw3dDocument doc;
        if (!doc.fromJson(s.text.data(), s.text.size(), flags))
            state.SkipWithError("fromJson failed");
        record(name, since(t0));
    }
    state.counters["ns_per_reference"] = benchmark::Counter(
        g_ms[name] * 1e6 / std::max(1, s.references));
}

} // namespace

int main(int argc, char **argv)
{
    DocBenchSetup setup;
    if (!doc_bench_setup(argc, argv, "bench-raumschau-doc", setup))
        return 1;
    const int objects = setup.objects;
    const std::string folder = setup.folder;
    g_file = write_bench_document(setup, [](QVEDraw3dDocument& doc, int n) { generateDocument(doc, n); });
    const auto bytes = std::filesystem::file_size(g_file);
    std::printf("Dokument: %d Objekte, %d Verweise, %.1f MB\n", objects, generatedReferenceCount(objects),
                static_cast<double>(bytes) / 1e6);

    for (int wanted : {1000, 10000, 50000}) {
        int n = wanted;
        while (generatedReferenceCount(n) > wanted)
            n = n * 9 / 10;
        while (generatedReferenceCount(n) < wanted)
            n += 10;
        QVEDraw3dDocument doc;
        generateDocument(doc, n);
        QVEDraw3dJsonWriteOptions compact;
        compact.pretty = false;
        Series s{generatedReferenceCount(n), std::string()};
        doc.toJson(s.text, compact);
        g_series.push_back(std::move(s));
    }

    benchmark::RegisterBenchmark("read file", BM_ReadFile)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("read + parse (default flags)",
                                 [](benchmark::State &s) { BM_ReadAndParse<rapidjson::kParseDefaultFlags>(s, "parse default"); })
        ->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("read + archive reader parse", BM_ReadAndArchiveParse)
        ->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("readFrom", BM_ReadFrom)->Unit(benchmark::kMillisecond)->Iterations(3);
    for (size_t i = 0; i < g_series.size(); ++i) {
        const std::string refs = std::to_string(g_series[i].references);
        const std::string indexed = "fromJson indexed " + refs;
        benchmark::RegisterBenchmark(indexed.c_str(), [i, indexed](benchmark::State &s) {
            BM_FromJsonSeries(s, i, 0, indexed);
        })->Unit(benchmark::kMillisecond)->Iterations(3);
        if (g_series[i].references <= 20000) {
            const std::string linear = "fromJson linear " + refs;
            benchmark::RegisterBenchmark(linear.c_str(), [i, linear](benchmark::State &s) {
                BM_FromJsonSeries(s, i, JsonReadLinearLookups, linear);
            })->Unit(benchmark::kMillisecond)->Iterations(1);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\n%-32s %12s\n", "Messung (beste Runde)", "ms");
    for (const auto &[name, ms] : g_ms)
        std::printf("%-32s %12.1f\n", name.c_str(), ms);
    const double parse = g_ms["parse default"];
    const double load = g_ms["readFrom (model built)"];
    if (parse > 0)
        std::printf("\nreadFrom / (Datei lesen + Parse): %.2f (Ziel: höchstens 3)\n", load / parse);
    std::printf("\n%-10s %20s %20s\n", "Verweise", "ns/Verweis indiziert", "ns/Verweis linear");
    for (const Series &s : g_series) {
        const std::string refs = std::to_string(s.references);
        const double indexed = g_ms["fromJson indexed " + refs] * 1e6 / s.references;
        const auto lin = g_ms.find("fromJson linear " + refs);
        if (lin != g_ms.end())
            std::printf("%-10d %20.0f %20.0f\n", s.references, indexed, lin->second * 1e6 / s.references);
        else
            std::printf("%-10d %20.0f %20s\n", s.references, indexed, "-");
    }

    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
