// Loading a viewer document into its object tree against the bare parse.
//
// Generated documents of 10,000 and 100,000 top-level objects that build no
// shapes (empty objects, assemblies of two empty parts, references to empty
// objects), so the figure stays the cost of the rows once shapes are built
// for other classes. Measured: QtOcJSONParser::parse (read, parse, build the
// drawing objects, one row per object and part, release) against reading
// the file into one string plus RapidJSON's DOM parse with default flags.
// The table at the end gives per size the times, the ratio (the aim is at
// most 2), the processor time of the load (its threads together: a long file
// is parsed on a second one) and the memory peak of each path (the growth of
// the resident set while it runs, the result still held). A second table
// sets the load beside a side that does its work on top of the bare parse
// (the same rows made from RapidJSON's DOM through QStandardItem, checked
// to hold the same contents as the load's).
//
//   bench_raumschau_load [--objects N] [--dir FOLDER] [benchmark flags]
//   (--objects N: that one size instead of both)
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

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <unordered_map>
#include <string>
#include <vector>

namespace {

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

// One status line of /proc/self/status in kB (0 when not there).
long statusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':')
            return std::atol(line.c_str() + n + 1);
    return 0;
}

// The growth of the resident set while run() runs, in MB: free heap handed
// back first, the high-water mark reset, then the peak over the start (the
// mark keeps the peak after run() has freed its memory).
template <class Run> double peakMb(Run run) {
    malloc_trim(0);
    const long before = statusKb("VmRSS");
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
    }
    run();
    return double(statusKb("VmHWM") - before) / 1024.0;
}

// Runs of each row: the machine may be busy, the mean of ten steadies it.
constexpr int kIterations = 10;

struct Size {
    int objects = 0;
    std::string file;
    double mbFile = 0, peakDom = 0, peakLoad = 0;
    // The best time of a run of each path in ms (a busy machine slows some
    // runs, never speeds one up).
    double bestBase = 0, bestReader = 0, bestLoad = 0, bestDomRows = 0;
    // The rows of a load and of the same rows from the DOM (all levels).
    int loadRows = 0, domRows = 0;
    // Rows whose contents differ between the two (checkRows).
    int differing = -1;
    // The processor time of a load in ms, all its threads (mean).
    double loadCpu = 0;
};

// The processor time of all threads of the process so far, in ms.
double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Times one run of step into best (the smallest so far).
template <class Step> void timed(double& best, Step step) {
    const auto t0 = std::chrono::steady_clock::now();
    step();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (best <= 0 || ms < best) best = ms;
}

void readAndParse(const std::string& file) {
    std::string text = readWhole(file);
    rapidjson::Document dom;
    dom.Parse(text.c_str(), text.size());
    if (dom.HasParseError()) std::fprintf(stderr, "parse error\n");
    benchmark::DoNotOptimize(dom.IsArray());
}

void BM_ReadAndParse(benchmark::State& state, Size* size) {
    for (auto _ : state)
        timed(size->bestBase, [&] { readAndParse(size->file); });
}

// ---- The same rows from RapidJSON's DOM, made through QStandardItem ----
//
// The peer above does less than a load: it makes no drawing objects and no
// rows (the profile of a load of 10,000 objects: about 45 % reading the
// file into drawing objects, 55 % the 17,500 rows, each a QStandardItem
// with its private part, their texts, and the objects given back). This
// side does a load's work the plain way on top of the peer: the file read
// and parsed into RapidJSON's DOM, then per object a checked row with its
// name and its id, status, type, primitive and description roles (each set
// by setData), a fallback id for objects without one, an assembly's parts
// and a reference's target as child rows, the top-level rows joining the
// model together. Same rows, same contents, no drawing objects.
class DomRows {
  public:
    explicit DomRows(QStandardItemModel& model) : m_model(model) {}

    void load(const std::string& file) {
        std::string text = readWhole(file);
        rapidjson::Document dom;
        dom.Parse(text.c_str(), text.size());
        if (dom.HasParseError() || !dom.IsArray()) {
            std::fprintf(stderr, "parse error\n");
            return;
        }
        m_byId.clear();
        std::vector<const rapidjson::Value*> top;
        for (const rapidjson::Value& group : dom.GetArray()) {
            const rapidjson::Value* parts = member(group, "parts");
            if (!parts || !parts->IsArray()) continue;
            for (const rapidjson::Value& o : parts->GetArray()) {
                top.push_back(&o);
                if (const rapidjson::Value* id = member(o, "id"); id && id->IsInt())
                    m_byId.emplace(id->GetInt(), &o);
            }
        }
        QList<QStandardItem*> rows;
        rows.reserve(int(top.size()));
        for (const rapidjson::Value* o : top) rows.append(row(*o));
        m_model.invisibleRootItem()->appendRows(rows);
    }

  private:
    static const rapidjson::Value* member(const rapidjson::Value& o, const char* name) {
        if (!o.IsObject()) return nullptr;
        auto m = o.FindMember(name);
        return m == o.MemberEnd() ? nullptr : &m->value;
    }
    static QString string(const rapidjson::Value& o, const char* name) {
        const rapidjson::Value* v = member(o, name);
        return v && v->IsString() ? QString::fromUtf8(v->GetString(), int(v->GetStringLength()))
                                  : QString();
    }
    // One string per type name, as the load shares one per class.
    const QString& typeName(const rapidjson::Value& o) {
        const rapidjson::Value* v = member(o, "type");
        std::string key = v && v->IsString() ? std::string(v->GetString(), v->GetStringLength()) : std::string();
        auto it = m_types.find(key);
        if (it == m_types.end()) it = m_types.emplace(key, QString::fromStdString(key)).first;
        return it->second;
    }

    QStandardItem* row(const rapidjson::Value& o) {
        auto* item = new QStandardItem(string(o, "name"));
        const rapidjson::Value* id = member(o, "id");
        item->setData(id && id->IsInt() && id->GetInt() >= 1 ? id->GetInt() : --m_fallbackId, QTOCROLE::Id);
        // Status 1 for an object stored as a part of another only.
        const rapidjson::Value* state = member(o, "state");
        item->setData(state && state->IsInt() && (state->GetInt() & 2) ? 1 : 0, QTOCROLE::Status);
        item->setData(typeName(o), QTOCROLE::TypeName);
        item->setData(QString(), QTOCROLE::PrimitiveName);
        item->setData(string(o, "description"), QTOCROLE::Description);
        item->setCheckable(true);
        item->setCheckState(Qt::Checked);
        QList<QStandardItem*> children;
        if (const rapidjson::Value* parts = member(o, "parts"); parts && parts->IsArray())
            for (const rapidjson::Value& part : parts->GetArray()) children.append(row(part));
        if (const rapidjson::Value* ref = member(o, "refid"); ref && ref->IsInt()) {
            auto target = m_byId.find(ref->GetInt());
            if (target != m_byId.end()) children.append(row(*target->second));
        }
        if (!children.isEmpty()) item->appendRows(children);
        return item;
    }

    QStandardItemModel& m_model;
    std::unordered_map<int, const rapidjson::Value*> m_byId;
    std::map<std::string, QString> m_types;
    int m_fallbackId = -1;
};

// Rows of a model, nested ones included.
int allRows(const QStandardItemModel& model, const QModelIndex& parent = QModelIndex()) {
    int n = model.rowCount(parent);
    for (int r = model.rowCount(parent) - 1; r >= 0; --r) n += allRows(model, model.index(r, 0, parent));
    return n;
}

// Rows of a and b (under the two parents, nested ones included) whose
// text, roles or check state differ, or that the other side lacks.
int differingRows(const QStandardItemModel& a, const QModelIndex& pa, const QStandardItemModel& b,
                  const QModelIndex& pb) {
    const int na = a.rowCount(pa), nb = b.rowCount(pb);
    int differ = std::abs(na - nb);
    for (int r = 0; r < std::min(na, nb); ++r) {
        const QModelIndex ia = a.index(r, 0, pa), ib = b.index(r, 0, pb);
        bool same = ia.data(Qt::CheckStateRole) == ib.data(Qt::CheckStateRole);
        for (int role : {int(Qt::DisplayRole), int(QTOCROLE::Id), int(QTOCROLE::Status),
                         int(QTOCROLE::TypeName), int(QTOCROLE::PrimitiveName),
                         int(QTOCROLE::Description)})
            same = same && ia.data(role) == ib.data(role);
        differ += same ? 0 : 1;
        differ += differingRows(a, ia, b, ib);
    }
    return differ;
}

void BM_DomRows(benchmark::State& state, Size* size) {
    QStandardItemModel model;
    model.blockSignals(true);
    for (auto _ : state) {
        state.PauseTiming();
        model.clear();
        state.ResumeTiming();
        timed(size->bestDomRows, [&] { DomRows(model).load(size->file); });
    }
    size->domRows = allRows(model);
}

// The document reader alone (no rows), to tell its share from the rows'.
void BM_ReadFrom(benchmark::State& state, Size* size) {
    for (auto _ : state) {
        timed(size->bestReader, [&] {
            QVEDraw3dDocument doc;
            std::ifstream in(size->file);
            doc.readFrom(in);
            if (in.fail()) state.SkipWithError("read failed");
        });
    }
}

void BM_Load(benchmark::State& state, Size* size) {
    QtOcObjectModel objects;
    QtOcActionModel actions;
    QtOcJSONParser parser(QString::fromStdString(size->file), &objects, &actions);
    objects.blockSignals(true);
    double cpu = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        objects.clear();
        state.ResumeTiming();
        const double cpu0 = processCpuMs();
        timed(size->bestLoad, [&] { parser.parse(); });
        cpu += processCpuMs() - cpu0;
        ++runs;
        if (parser.state() != 1) state.SkipWithError("load failed");
    }
    if (runs > 0) size->loadCpu = cpu / runs;
    state.counters["rows"] = objects.rowCount();
    size->loadRows = allRows(objects);
}

// The peaks, each path once outside the timed runs; the load's rows stay in
// the model while its peak is read, as they stay after a real load.
void measurePeaks(Size& size) {
    size.peakDom = peakMb([&] {
        std::string text = readWhole(size.file);
        rapidjson::Document dom;
        dom.Parse(text.c_str(), text.size());
        benchmark::DoNotOptimize(dom.IsArray());
    });
    QtOcObjectModel objects;
    QtOcActionModel actions;
    objects.blockSignals(true);
    size.peakLoad = peakMb([&] {
        QtOcJSONParser parser(QString::fromStdString(size.file), &objects, &actions);
        parser.parse();
    });
}

// One load and the same rows from the DOM side by side, outside the timed
// runs: the equal-work side must make what the load makes.
void checkRows(Size& size) {
    QtOcObjectModel objects;
    QtOcActionModel actions;
    objects.blockSignals(true);
    QtOcJSONParser parser(QString::fromStdString(size.file), &objects, &actions);
    parser.parse();
    QStandardItemModel dom;
    dom.blockSignals(true);
    DomRows(dom).load(size.file);
    size.differing = differingRows(objects, QModelIndex(), dom, QModelIndex());
}

std::string rowName(const char* what, int objects) {
    return std::string(what) + "/" + std::to_string(objects);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bool oneSize = false;
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--objects")) oneSize = true;
    DocBenchSetup setup;
    if (!doc_bench_setup(argc, argv, "bench-raumschau-load", setup))
        return 1;
    const std::string folder = setup.folder;
    std::vector<Size> sizes;
    for (int n : oneSize ? std::vector<int>{setup.objects} : std::vector<int>{10000, 100000}) {
        Size size;
        size.objects = n;
        DocBenchSetup one = setup;
        one.objects = n;
        one.folder = folder + "/" + std::to_string(n);
        std::filesystem::create_directories(one.folder);
        size.file = write_bench_document(one, generate);
        size.mbFile = static_cast<double>(std::filesystem::file_size(size.file)) / 1e6;
        std::printf("Dokument: %d Objekte, %.1f MB\n", n, size.mbFile);
        sizes.push_back(size);
    }
    for (Size& size : sizes) {
        benchmark::RegisterBenchmark(rowName("read + RapidJSON parse", size.objects).c_str(),
                                     BM_ReadAndParse, &size)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(kIterations);
        benchmark::RegisterBenchmark(rowName("QVEDraw3dDocument::readFrom", size.objects).c_str(),
                                     BM_ReadFrom, &size)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(kIterations);
        benchmark::RegisterBenchmark(rowName("QtOcJSONParser::parse", size.objects).c_str(),
                                     BM_Load, &size)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(kIterations);
        benchmark::RegisterBenchmark(rowName("read + RapidJSON parse + QStandardItem rows", size.objects).c_str(),
                                     BM_DomRows, &size)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(kIterations);
    }
    TimeCollector times;
    benchmark::RunSpecifiedBenchmarks(&times);
    for (Size& size : sizes) {
        measurePeaks(size);
        checkRows(size);
    }
    std::filesystem::remove_all(folder);
    std::printf("\nMittel je Lauf:\n%9s %12s %10s %10s %10s %12s %12s %12s\n", "Objekte",
                "read+parse", "readFrom", "parse", "Verh.", "CPU parse", "Spitze DOM",
                "Spitze parse");
    for (const Size& size : sizes) {
        auto ms = [&](const char* what) {
            const std::string row =
                rowName(what, size.objects) + "/iterations:" + std::to_string(kIterations);
            return times.ns[row] / 1e6;
        };
        const double base = ms("read + RapidJSON parse");
        const double reader = ms("QVEDraw3dDocument::readFrom");
        const double load = ms("QtOcJSONParser::parse");
        std::printf("%9d %9.1f ms %7.1f ms %7.1f ms %10.2f %9.1f ms %9.1f MB %9.1f MB\n",
                    size.objects, base, reader, load, base > 0 ? load / base : 0.0, size.loadCpu,
                    size.peakDom, size.peakLoad);
    }
    std::printf("Bestzeiten:\n%9s %12s %10s %10s %10s\n", "Objekte", "read+parse", "readFrom",
                "parse", "Verh.");
    for (const Size& size : sizes)
        std::printf("%9d %9.1f ms %7.1f ms %7.1f ms %10.2f\n", size.objects, size.bestBase,
                    size.bestReader, size.bestLoad,
                    size.bestBase > 0 ? size.bestLoad / size.bestBase : 0.0);
    std::printf("Verh.: parse / (read + RapidJSON parse), Ziel: hoechstens 2\n");
    std::printf("\nGleiche Arbeit (read + RapidJSON parse + dieselben Zeilen als QStandardItem):\n%9s %12s %10s %10s %12s %10s %10s\n",
                "Objekte", "gl. Arbeit", "parse", "Verh.", "gl. Arb. best", "parse best", "Verh. best");
    for (const Size& size : sizes) {
        const std::string suffix = "/iterations:" + std::to_string(kIterations);
        const double equal = times.ns[rowName("read + RapidJSON parse + QStandardItem rows", size.objects) + suffix] / 1e6;
        const double load = times.ns[rowName("QtOcJSONParser::parse", size.objects) + suffix] / 1e6;
        std::printf("%9d %9.1f ms %7.1f ms %10.2f %9.1f ms %7.1f ms %10.2f\n", size.objects, equal, load,
                    equal > 0 ? load / equal : 0.0, size.bestDomRows, size.bestLoad,
                    size.bestDomRows > 0 ? size.bestLoad / size.bestDomRows : 0.0);
        std::printf("  Zeilen (alle Ebenen): parse %d, DOM %d, mit anderem Inhalt: %d\n", size.loadRows,
                    size.domRows, size.differing);
    }
    benchmark::Shutdown();
    return 0;
}
