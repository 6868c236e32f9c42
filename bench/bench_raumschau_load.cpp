// Loading a viewer document into its object tree against the bare parse.
//
// A generated document of 50,000 top-level objects that build no shapes
// (empty objects, assemblies of two empty parts, references to empty
// objects), so the figure stays the cost of the rows once shapes are built
// for other classes. Measured: QtOcJSONParser::parse (read, parse, build the
// drawing objects, one row per object and part, release) against reading
// the file into one string plus RapidJSON's DOM parse with default flags.
// The ratio is printed at the end; the aim is at most 4.
//
//   bench_raumschau_load [--objects N] [--dir FOLDER] [benchmark flags]
#include "bench_times.h"
#include "qtocjsonparser.h"
#include "qtocmodels.h"

#include "draw3d/classes.h"
#include "draw3d/document.h"
#include "draw3d/json.h"

#include "bench_docfile.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string g_file;

// Top-level objects in a cycle of four: an empty object with an id, an
// assembly of two empty parts, a reference to the last empty object, an
// empty object without id.
void generate(QVEDraw3dDocument& doc, int n) {
    QVEDraw3dObject* target = nullptr;
    int id = 1;
    for (int i = 0; i < n; ++i) {
        switch (i % 4) {
        case 0: {
            auto* o = new QVEDraw3dNULL(id++, "Leer " + std::to_string(i));
            appendCounted(doc.m_objects, o);
            target = o;
            break;
        }
        case 1: {
            auto* a = new QVEDraw3dAssembly(id++, "Gruppe " + std::to_string(i));
            a->addPart(new QVEDraw3dNULL(id++, "Teil A"));
            a->addPart(new QVEDraw3dNULL(id++, "Teil B"));
            appendCounted(doc.m_objects, a);
            break;
        }
        case 2:
            appendReference(doc.m_objects, target, QVEDraw3dVector{1.0, 0.0, 0.0});
            break;
        default:
            appendCounted(doc.m_objects, new QVEDraw3dNULL(0, "Ohne Id"));
            break;
        }
    }
}

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text;
    in.seekg(0, std::ios::end);
    text.resize(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    return text;
}

void BM_ReadAndParse(benchmark::State& state) {
    for (auto _ : state) {
        std::string text = readWhole(g_file);
        rapidjson::Document dom;
        dom.Parse(text.c_str(), text.size());
        if (dom.HasParseError()) state.SkipWithError("parse error");
        benchmark::DoNotOptimize(dom.IsArray());
    }
}

// The document reader alone (no rows), to tell its share from the rows'.
void BM_ReadFrom(benchmark::State& state) {
    for (auto _ : state) {
        QVEDraw3dDocument doc;
        std::ifstream in(g_file);
        doc.readFrom(in);
        if (in.fail()) state.SkipWithError("read failed");
    }
}

void BM_Load(benchmark::State& state) {
    QtOcObjectModel objects;
    QtOcActionModel actions;
    QtOcJSONParser parser(QString::fromStdString(g_file), &objects, &actions);
    objects.blockSignals(true);
    for (auto _ : state) {
        state.PauseTiming();
        objects.clear();
        state.ResumeTiming();
        parser.parse();
        if (parser.state() != 1) state.SkipWithError("load failed");
    }
    state.counters["rows"] = objects.rowCount();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    DocBenchSetup setup;
    if (!doc_bench_setup(argc, argv, "bench-raumschau-load", setup))
        return 1;
    const int objects = setup.objects;
    const std::string folder = setup.folder;
    g_file = write_bench_document(setup, generate);
    std::printf("Dokument: %d Objekte, %.1f MB\n", objects,
                static_cast<double>(std::filesystem::file_size(g_file)) / 1e6);

    benchmark::RegisterBenchmark("read + RapidJSON parse", BM_ReadAndParse)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark("QVEDraw3dDocument::readFrom", BM_ReadFrom)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark("QtOcJSONParser::parse", BM_Load)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    TimeCollector times;
    benchmark::RunSpecifiedBenchmarks(&times);
    std::filesystem::remove_all(folder);
    const double base = times.ns["read + RapidJSON parse/iterations:5"];
    const double load = times.ns["QtOcJSONParser::parse/iterations:5"];
    if (base > 0)
        std::printf("Verhältnis parse / (read + parse): %.2f (Ziel: höchstens 4)\n", load / base);
    benchmark::Shutdown();
    return 0;
}
