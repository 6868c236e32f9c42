// The shape builders against OpenCASCADE's own readers and Boolean cut.
//
// A generated frame of 2,000 members (I-section extrusions, boxes,
// cylinders, and references to a child-only template; no cut tools) is
// read from its document text and built. The finished shapes are written
// once as one compound to BRep and STEP files; reading them back with
// BRepTools::Read and STEPControl_Reader is what the build is measured
// against. Aims: build at most 1.5 x the BRep read and 0.5 x the STEP read.
//
// 100 half-space cuts, each with its tool rebuilt from its object, placed
// and cut from a box, against BRepAlgoAPI_Cut on the same two solids
// built beforehand. Aim: at most 1.2 x.
//
// A generated connection document (200 end plates of varying thickness,
// 800 detailed bolts of four sizes, 400 welds with bulged faces, 20
// polygon mats, 100 mountings) read and built against the STEP read of
// the same finished shapes. Each iteration gives its bolts an unused real
// of its own, so the four sizes are built afresh and the other 796 come
// from the bolt cache, as on a first load. Aim: at most 1 x.
//
// Series of 1, 10, 100 and 1,000 equal detailed bolts (again a parameter
// set new to the cache in each iteration): every bolt after the first
// costs at most 1/20 of the first.
//
//   bench_raumschau_shapes [benchmark flags]
#include "bench_times.h"

#include "membershapes.h"
#include "shapebuilder.h"
#include "shapetransform.h"

#include "draw3d/classes.h"
#include "draw3d/document.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <STEPControl_Reader.hxx>
#include <STEPControl_Writer.hxx>
#include <TopoDS_Compound.hxx>

#include <QtGlobal>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kMembers = 2000;
constexpr int kCuts = 100;

std::string g_frame;
std::string g_brep, g_step;

const char* kISection =
    R"("points": [[-0.15, -0.15, 0], [0.15, -0.15, 0], [0.15, -0.135, 0], [0.005, -0.135, 0],
    [0.005, 0.135, 0], [0.15, 0.135, 0], [0.15, 0.15, 0], [-0.15, 0.15, 0], [-0.15, 0.135, 0],
    [-0.005, 0.135, 0], [-0.005, -0.135, 0], [-0.15, -0.135, 0]])";

// Columns on a grid, boxes as base plates, cylinders as bolts and
// references to a child-only purlin template, a quarter each.
std::string frameDocument() {
    std::ostringstream s;
    s << R"([{"type": "objects", "parts": [)"
      << R"({"id": 1, "type": "part", "prim": "box", "origin": [-0.05, -1, 0], "geometry": [0.05, 1, 0.12], "state": 2})";
    for (int i = 0; i < kMembers; ++i) {
        const int id = 100 + i;
        const double x = (i % 50) * 6.0, y = (i / 50) * 5.0;
        s << ",\n";
        switch (i % 4) {
        case 0:
            s << R"({"id": )" << id << R"(, "type": "part", "prim": "extrusion", "origin": [)" << x
              << ", " << y << R"(, 0], "geometry": {)" << kISection << R"(, "vector": [0, 0, 4]}})";
            break;
        case 1:
            s << R"({"id": )" << id << R"(, "type": "part", "prim": "box", "origin": [)" << x - 0.2
              << ", " << y - 0.2 << R"(, -0.02], "geometry": [)" << x + 0.2 << ", " << y + 0.2
              << ", 0]}";
            break;
        case 2:
            s << R"({"id": )" << id << R"(, "type": "part", "prim": "cylinder", "origin": [)"
              << x + 0.1 << ", " << y << R"(, -0.3], "geometry": [0.012, 0.35], "dir": [0, 0, 1]})";
            break;
        default:
            s << R"({"id": )" << id << R"(, "type": "reference", "refid": 1, "transform": [[)" << x
              << ", " << y << ", 4.3]]}";
            break;
        }
    }
    s << "]}]";
    return s.str();
}

// Reads the document and builds the shape of every top-level object.
TopoDS_Compound loadAndBuild(const std::string& text) {
    QVEDraw3dDocument doc;
    doc.fromJson(text.c_str(), text.size());
    BRep_Builder builder;
    TopoDS_Compound all;
    builder.MakeCompound(all);
    for (const QVEDraw3dBaseObject* entry : doc.m_objects) {
        if (!entry || !entry->isKindOf(ClassIdObject)) continue;
        const auto* obj = static_cast<const QVEDraw3dObject*>(entry);
        if (obj->m_state & 2) continue;
        const TopoDS_Shape s = createShape(obj);
        if (!s.IsNull()) builder.Add(all, s);
    }
    return all;
}

void BM_BuildFrame(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(loadAndBuild(g_frame));
}

void BM_ReadBRep(benchmark::State& state) {
    for (auto _ : state) {
        TopoDS_Shape shape;
        BRep_Builder builder;
        BRepTools::Read(shape, g_brep.c_str(), builder);
        benchmark::DoNotOptimize(shape);
    }
}

// Reads and transfers the whole STEP file, as often as the state asks.
void readStep(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        STEPControl_Reader reader;
        reader.ReadFile(path.c_str());
        reader.TransferRoots();
        benchmark::DoNotOptimize(reader.OneShape());
    }
}

void BM_ReadStep(benchmark::State& state) {
    readStep(state, g_step);
}

// The cut tools: half-spaces through a box of 2 x 2 x 2 at changing angles.
struct CutCase {
    QVEDraw3dHalfspace* tool;
    TopoDS_Shape toolShape;
};
std::vector<CutCase> g_cuts;
TopoDS_Shape g_box;
gp_Trsf g_placement;

void makeCuts() {
    g_box = BRepPrimAPI_MakeBox(gp_Pnt(-1, -1, -1), gp_Pnt(1, 1, 1)).Shape();
    g_placement.SetTranslation(gp_Vec(0.1, 0, 0));
    for (int i = 0; i < kCuts; ++i) {
        auto* half = new QVEDraw3dHalfspace(i + 1);
        half->addReference();
        const double a = i * 0.031;
        half->m_origin = {0.0, 0.0, 0.2};
        half->m_dir = {std::cos(a), std::sin(a), 1.0};
        CutCase c{half, moveShape(createShapeFromHalfspace(half), g_placement)};
        g_cuts.push_back(c);
    }
}

void BM_HalfspaceCuts(benchmark::State& state) {
    for (auto _ : state)
        for (const CutCase& c : g_cuts) {
            const TopoDS_Shape tool = moveShape(createShapeFromHalfspace(c.tool), g_placement);
            benchmark::DoNotOptimize(cutShape(g_box, tool));
        }
}

void BM_BareCuts(benchmark::State& state) {
    for (auto _ : state)
        for (const CutCase& c : g_cuts) {
            BRepAlgoAPI_Cut cut(g_box, c.toolShape);
            benchmark::DoNotOptimize(cut.Shape());
        }
}

// The connection document; generation goes into every bolt's unused real.
constexpr int kPlates = 200, kBolts = 800, kWelds = 400, kMats = 20, kMountings = 100;

std::string boltParams(int size, int generation) {
    // M12, M16, M20, M24 in metres.
    const double d = 0.012 + 0.004 * size;
    std::ostringstream s;
    s << R"("bolt": 1, "iparam": [15, 1], "rparam": [)" << d << ", " << d << ", " << 0.65 * d
      << ", " << 0.8 * d << ", " << 1.5 * d << ", " << 1.85 * d << ", " << 0.2 * d << ", "
      << 4.0 * d << ", " << d << ", " << 2.5 * d << ", " << 0.06 * d << ", " << 0.125 * d
      << ", 0, 30, " << 0.06 * d << ", " << generation * 0.001 << ", " << 0.03 * d << ", 1]";
    return s.str();
}

std::string connectionDocument(int generation) {
    std::ostringstream s;
    s << R"([{"type": "objects", "parts": [)";
    int id = 1;
    auto next = [&]() -> std::ostringstream& {
        if (id > 1) s << ",\n";
        s << R"({"id": )" << id++ << R"(, "type": "part", )";
        return s;
    };
    for (int i = 0; i < kPlates; ++i) {
        const double x = (i % 20) * 2.0, y = (i / 20) * 2.0;
        next() << R"("prim": "plate", "origin": [)" << x << ", " << y
               << R"(, 0], "geometry": {"points": [[0, 0, 0], [0.3, 0, 0], [0.3, 0.6, 0], [0, 0.6, 0]], "vector": [0, 0, 1]},)"
               << R"( "thickness": [[0, 0, 0], [0.3, 0, 0], [0, 0.6, 0], [0.02, 0.02, 0.03], [0, 0, 0]]})";
    }
    for (int i = 0; i < kBolts; ++i) {
        const double x = (i % 40) * 1.0, y = (i / 40) * 1.0;
        const char* dir = i % 3 == 0 ? "[1, 0, 0]" : i % 3 == 1 ? "[0, 0, -1]" : "[0, 0.6, 0.8]";
        next() << R"("prim": "bolt", )" << boltParams(i % 4, generation) << R"(, "dir": )" << dir
               << R"(, "origin": [)" << x << ", " << y << ", 0.5]}";
    }
    for (int i = 0; i < kWelds; ++i) {
        next() << R"("prim": "weld", "weld": 1, "iparam": [0], "rparam": [0.3, 0, 1, 90, 0.2, )"
               << (i % 2 ? -0.1 : 0.1) << R"(, 0.1, 0.005], "origin": [)" << (i % 20) * 2.0
               << ", " << (i / 20) * 2.0 << ", 1]}";
    }
    for (int i = 0; i < kMats; ++i) {
        next() << R"("prim": "reinfmatpoly", "rmat": 1, "rparam": [0.15, 0.15, 0.05, 0.05, 0.01, 0.01, 1],)"
               << R"( "iparam": [0, 544, 7, 6], "origin": [)" << i * 2.0
               << R"(, -2, -1], "geometry": {"points": [[-0.5, -0.4, 0], [0.4, -0.4, 0], [0.5, 0, 0], [0, 0.4, 0], [-0.5, 0.2, 0]]}})";
    }
    for (int i = 0; i < kMountings; ++i) {
        next() << R"("prim": "mounting", "flags": )" << (i % 3) << R"(, "spring": [)"
               << (i % 2 ? -1 : 1) << ", " << (i % 3 - 1) << ", " << (i % 5 - 2) << ", 0, "
               << (i % 7 - 3) << ", " << (i % 2) << R"(, 0], "origin": [)" << i * 0.5 << ", -4, 0]}";
    }
    s << "]}]";
    return s.str();
}

std::string g_step2;
int g_generation = 0;

void BM_BuildConnection(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const std::string text = connectionDocument(++g_generation);
        state.ResumeTiming();
        benchmark::DoNotOptimize(loadAndBuild(text));
    }
}

void BM_ReadStepConnection(benchmark::State& state) {
    readStep(state, g_step2);
}

struct SeriesTimes {
    double first = 0.0, further = 0.0; // seconds, summed over the runs
    int runs = 0;
};
std::map<int, SeriesTimes> g_series;

// n equal detailed bolts placed side by side, their parameter set new to
// the cache.
void BM_BoltSeries(benchmark::State& state) {
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<QVEDraw3dBolt*> bolts;
        QVEDraw3dBoltParams params;
        ++g_generation;
        for (int i = 0; i < n; ++i) {
            auto* bolt = new QVEDraw3dBolt(i + 1);
            bolt->addReference();
            bolt->parameters(params);
            params.ints[0] = 15;
            params.ints[1] = 1;
            params.reals[15] = g_generation * 0.001;
            bolt->setParameters(params);
            bolt->m_origin = {i * 0.1, 0.0, 0.0};
            bolts.push_back(bolt);
        }
        state.ResumeTiming();
        // The first bolt and the others timed apart as well: the first one's
        // spread alone is larger than all cached ones together.
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(createBolt(bolts[0]));
        const auto first = std::chrono::steady_clock::now();
        for (size_t i = 1; i < bolts.size(); ++i)
            benchmark::DoNotOptimize(createBolt(bolts[i]));
        const auto end = std::chrono::steady_clock::now();
        state.PauseTiming();
        SeriesTimes& t = g_series[n];
        t.first += std::chrono::duration<double>(first - start).count();
        t.further += std::chrono::duration<double>(end - first).count();
        t.runs += 1;
        for (QVEDraw3dBolt* bolt : bolts)
            bolt->release();
        state.ResumeTiming();
    }
}

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(quiet);
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("bench_raumschau_shapes-" + std::to_string(getpid()));
    fs::create_directories(dir);
    g_brep = (dir / "frame.brep").string();
    g_step = (dir / "frame.step").string();
    g_frame = frameDocument();
    const TopoDS_Compound all = loadAndBuild(g_frame);
    BRepTools::Write(all, g_brep.c_str());
    STEPControl_Writer writer;
    if (writer.Transfer(all, STEPControl_AsIs) != IFSelect_RetDone ||
        writer.Write(g_step.c_str()) != IFSelect_RetDone) {
        std::fprintf(stderr, "STEP-Datei kann nicht geschrieben werden\n");
        return 1;
    }
    makeCuts();
    g_step2 = (dir / "connection.step").string();
    {
        const TopoDS_Compound connection = loadAndBuild(connectionDocument(++g_generation));
        STEPControl_Writer connectionWriter;
        if (connectionWriter.Transfer(connection, STEPControl_AsIs) != IFSelect_RetDone ||
            connectionWriter.Write(g_step2.c_str()) != IFSelect_RetDone) {
            std::fprintf(stderr, "STEP-Datei kann nicht geschrieben werden\n");
            return 1;
        }
    }

    benchmark::RegisterBenchmark("BuildFrame/2000", BM_BuildFrame)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ReadBRep/2000", BM_ReadBRep)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ReadStep/2000", BM_ReadStep)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("HalfspaceCuts/100", BM_HalfspaceCuts)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BareCuts/100", BM_BareCuts)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BuildConnection", BM_BuildConnection)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("ReadStepConnection", BM_ReadStepConnection)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("BoltSeries", BM_BoltSeries)
        ->Arg(1)
        ->Arg(10)
        ->Arg(100)
        ->Arg(1000)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::Initialize(&argc, argv);
    TimeCollector times;
    benchmark::RunSpecifiedBenchmarks(&times);
    benchmark::Shutdown();

    auto ratio = [&](const char* a, const char* b) {
        const auto ia = times.ns.find(a), ib = times.ns.find(b);
        return ia == times.ns.end() || ib == times.ns.end() || ib->second <= 0
                   ? -1.0
                   : ia->second / ib->second;
    };
    std::printf("\nBuild / BRep read:   %.2f (aim <= 1.5)\n",
                ratio("BuildFrame/2000", "ReadBRep/2000"));
    std::printf("Build / STEP read:   %.2f (aim <= 0.5)\n",
                ratio("BuildFrame/2000", "ReadStep/2000"));
    std::printf("Half-space cut / bare cut: %.2f (aim <= 1.2)\n",
                ratio("HalfspaceCuts/100", "BareCuts/100"));

    std::printf("Connection build / STEP read: %.2f (aim <= 1)\n",
                ratio("BuildConnection/iterations:3", "ReadStepConnection/iterations:3"));
    for (const auto& [n, t] : g_series) {
        if (n < 2 || t.runs == 0 || t.first <= 0) continue;
        const double further = t.further / t.runs / (n - 1);
        std::printf("Series of %d: first bolt %.1f ms, each further %.1f us, ratio %.1e (aim <= "
                    "0.05)\n",
                    n, t.first / t.runs * 1e3, further * 1e6, further / (t.first / t.runs));
    }

    for (CutCase& c : g_cuts)
        c.tool->release();
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
