// Reading a QXP export file of C cuts x 50 targets (C = 2,000: 100,000
// links) against RapidJSON parsing the same objects and links, written as
// a JSON document, into a DOM. Both read their file from the page cache.
// The ratios export file / JSON (target at most 3) and the time of twice
// the links over the time of the links (target at most 2.2) are printed
// after the run, from wall and from CPU times.
//
// The actions stand in for the verification readers: 10 actions with 4
// load cases each, found by a walk over all of them, as the readers walk
// their groups; every link names one of those 50 targets.
#include "qveexport.h"

#include <benchmark/benchmark.h>
#include "bench_times.h"
#include <rapidjson/document.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Generates matching export and JSON files for two sizes, times how long each takes to read, and
// prints the ratios. main fills g_records and installs kReaders first, because the export reader
// resolves the targets of links through these callbacks. write_files then builds both documents in
// one pass from the same numbers, so the two benchmarks load equal data. CpuTimes gathers the
// results under the benchmark names, and main looks them up again by rebuilding those names.
constexpr int kTargets = 50;
// The second count must stay twice the first: the last line printed divides their times as "twice
// the links".
const int kCutCounts[] = {2000, 4000};

struct Record {
    int kind;
    QVEName name;
    Record* owner;
};
// A deque, because push_back leaves references to existing elements valid; the owner pointers into
// it would dangle if a vector reallocated.
std::deque<Record> g_records;

// Each action is followed by its four load cases. Actions get IDs 1000 to 1009 and load cases 2000
// to 2039, the IDs that target() hands out; a = 3, l = 2 gives load case 15 with ID 2014.
void make_records()
{
    for (int a = 0; a < 10; ++a) {
        g_records.push_back({QXP_RECORD_ACTION, {0x2, a + 1, 1000 + a, nullptr, nullptr}, nullptr});
        Record* action = &g_records.back();
        for (int l = 0; l < 4; ++l)
            g_records.push_back({QXP_RECORD_PARTIAL_ACTION, {0x1, a * 4 + l + 1, 2000 + a * 4 + l, nullptr, nullptr}, action});
    }
}

// The group callbacks read nothing from the file, which fits the empty section write_files leaves
// after #QXP_EINWNCHW. They return the address of g_records merely as a non-null handle; the
// lookup ignores it and uses the global directly. The release callbacks do nothing because the
// records live as long as the process.
const QVEEXPORT_GROUP_READERS kReaders = {
    [](FILE*) { return reinterpret_cast<EinwirkungsGruppe*>(&g_records); },
    [](FILE*, EinwirkungsGruppe*) { return reinterpret_cast<NachweisGruppe*>(&g_records); },
    [](EinwirkungsGruppe*) {},
    [](NachweisGruppe*) {},
    [](EinwirkungsGruppe*, NachweisGruppe*, int type, int32_t id, void** owner, void** item) {
        int kind = type == 3 ? QXP_RECORD_ACTION : QXP_RECORD_PARTIAL_ACTION;
        // A linear search: ID 2014 is found at the 19th record, after three groups of five, its
        // action and two load cases. A load case reports its action as owner, an action reports
        // itself.
        for (Record& r : g_records)
            if (r.kind == kind && r.name.ID == id) {
                *item = &r;
                *owner = r.owner ? r.owner : &r;
                return 1;
            }
        return 0;
    },
    [](int, const void* r) { return static_cast<const QVEName*>(&static_cast<const Record*>(r)->name); },
    [](const void*) -> void* { return nullptr; },
    [](const void*) -> void* { return nullptr; },
};

std::string bench_dir()
{
    // The initializer runs once, so all paths share one directory. mkdtemp overwrites the X
    // characters in place and therefore needs a writable, zero-terminated buffer.
    static std::string dir = [] {
        std::string tmpl = (fs::temp_directory_path() / "bench-qxp-XXXXXX").string();
        std::vector<char> b(tmpl.begin(), tmpl.end());
        b.push_back(0);
        return std::string(mkdtemp(b.data()));
    }();
    return dir;
}

std::string qxp_path(int cuts) { return bench_dir() + "/T" + std::to_string(cuts) + ".QXP"; }
std::string json_path(int cuts) { return bench_dir() + "/T" + std::to_string(cuts) + ".json"; }

// Target t of the 50: load cases 0..39, actions 40..49.
void target(int t, int& type, int& id)
{
    // The IDs must match make_records, or the lookup fails: t = 12 gives type 1, ID 2012, and t =
    // 45 gives type 3, ID 1005.
    if (t < 40) type = 1, id = 2000 + t;
    else type = 3, id = 1000 + (t - 40);
}

double value(int cut, int t, int row)
{
    // Results run from -60 to 64.875 in steps of 1/8, which "%.6e" writes without rounding; cut 1,
    // target 2, row 3 gives 48 / 8 - 60 = -54.
    return ((cut * 31 + t * 7 + row) % 1000) / 8.0 - 60.0;
}

void write_files(int cuts)
{
    // A hex escape takes in every hex digit that follows, so a name starting with a digit or a
    // letter from A to F would have to be split off into its own literal after \xAE.
    std::string q = "#QXP_HEADER\n\n0x2 1 \xAETr\x84ger\xAF 1 0\n0\n3 0 6\n 1 0 0\n";
    for (int i = 0; i < 6; ++i) q += "\xAE\xAF\n";
    q += "#QXP_EINWNCHW\n#QXP_OBJECTS\n";
    std::string j = "{\"objects\":[";
    char line[512];
    // Cuts listed backwards, so that the reader's sort has work.
    for (int c = cuts; c >= 1; --c) {
        // The counts "1 14 0" go with the one integer and the fourteen numbers written next; they
        // must change together with the loops below.
        std::snprintf(line, sizeof line, "\n0x3 %d \xAESchnitt %d\xAF %d 0\n0\n1 14 0\n %d\n", c, c, c, 1 + c % 7);
        q += line;
        for (int k = 0; k < 14; ++k) {
            std::snprintf(line, sizeof line, " %.6e", k == 0 ? c * 0.05 : (k % 4 == 0 ? 1.0 : 0.0));
            q += line;
        }
        q += "\n";
        std::snprintf(line, sizeof line, "%s{\"type\":3,\"number\":%d,\"id\":%d,\"name\":\"Schnitt %d\",\"ints\":[%d],\"doubles\":[",
                      c == cuts ? "" : ",", c, c, c, 1 + c % 7);
        j += line;
        for (int k = 0; k < 14; ++k) {
            std::snprintf(line, sizeof line, "%s%.6e", k ? "," : "", k == 0 ? c * 0.05 : (k % 4 == 0 ? 1.0 : 0.0));
            j += line;
        }
        j += "]}";
    }
    q += "\n0x1 0 \xAE\xAF 0 0\n0\n0 0 0\n#QXP_PARAM\n";
    j += "],\"links\":[";
    bool first = true;
    for (int c = 1; c <= cuts; ++c)
        for (int t = 0; t < kTargets; ++t) {
            int type, id;
            target(t, type, id);
            // The key holds the same seven numbers in the same order as the JSON key; cut 1 with
            // target 45 gives 1|3|1005|3|0|45|1. The 13 in the next line is the number of values
            // that follow.
            std::snprintf(line, sizeof line, "<QXP\n%d|3|%d|%d|0|%d|%d\n0 13 0\n", c, id, type, t, t % 2);
            q += line;
            std::snprintf(line, sizeof line, "%s{\"key\":[%d,3,%d,%d,0,%d,%d],\"values\":[", first ? "" : ",", c, id,
                          type, t, t % 2);
            j += line;
            first = false;
            for (int r = 0; r < 13; ++r) {
                std::snprintf(line, sizeof line, " %.6e", value(c, t, r));
                q += line;
                std::snprintf(line, sizeof line, "%s%.6e", r ? "," : "", value(c, t, r));
                j += line;
            }
            q += "\n";
            j += "]}";
        }
    j += "]}";
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // benchmark opens it.
    std::ofstream(qxp_path(cuts), std::ios::binary) << q;
    std::ofstream(json_path(cuts), std::ios::binary) << j;
}

void BM_ReadQxp(benchmark::State& state)
{
    int cuts = int(state.range(0));
    std::string path = qxp_path(cuts);
    for (auto _ : state) {
        QVEExportFile file;
        if (!Read_QVEExportFile(path.c_str(), nullptr, &file, nullptr, nullptr) ||
            Count_QVEExportFile_ParamLinks(&file) != cuts * kTargets) {
            state.SkipWithError("export file did not read whole");
            // SkipWithError does not end a range-based loop by itself.
            break;
        }
        benchmark::DoNotOptimize(file.links);
        // Freeing is part of the timed work, just as the JSON document is destroyed within each
        // iteration.
        Free_QVEExportFile(&file);
    }
    state.counters["links"] = cuts * kTargets;
}

void BM_ParseJson(benchmark::State& state)
{
    int cuts = int(state.range(0));
    std::string path = json_path(cuts);
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        rapidjson::Document doc;
        doc.Parse(text.c_str());
        // The parse error is tested first, since "links" may only be looked up in a document that
        // parsed.
        if (doc.HasParseError() || doc["links"].Size() != rapidjson::SizeType(cuts * kTargets)) {
            state.SkipWithError("JSON did not parse whole");
            break;
        }
        benchmark::DoNotOptimize(doc);
    }
}

std::string name(const char* what, int cuts)
{
    return std::string(what) + "/" + std::to_string(cuts);
}

// CPU time per iteration beside the wall time: on a busy machine the wall
// times of the two readers wait for different shares of the processors.
class CpuTimes : public TimeCollector {
public:
    std::map<std::string, double> cpu_ns;
    void ReportRuns(const std::vector<Run>& runs) override {
        // Only plain runs count, not aggregates such as means. The accumulated time is in seconds
        // over all iterations: 0.5 s over 10 iterations gives 5e7 ns.
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0 && !r.error_occurred)
                cpu_ns[r.benchmark_name()] = r.cpu_accumulated_time * 1e9 / double(r.iterations);
        TimeCollector::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    make_records();
    Set_QVEExport_Group_Readers(&kReaders);
    for (int cuts : kCutCounts) {
        write_files(cuts);
        benchmark::RegisterBenchmark(name("Read_QVEExportFile", cuts).c_str(), BM_ReadQxp)->Arg(cuts)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(name("RapidJSON DOM", cuts).c_str(), BM_ParseJson)->Arg(cuts)->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    CpuTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto time = [&](const std::map<std::string, double>& times, const char* what, int cuts) {
        // The count appears twice because name() adds it and Arg() appends it again, as in
        // "Read_QVEExportFile/2000/2000". A benchmark without a result, for example one filtered
        // out on the command line, yields -1.
        auto it = times.find(name(what, cuts) + "/" + std::to_string(cuts));
        return it == times.end() ? -1.0 : it->second;
    };
    // A missing time makes the ratio -1 rather than a misleading quotient.
    auto ratio = [](double a, double b) { return a > 0 && b > 0 ? a / b : -1.0; };
    std::printf("\nexport file / JSON DOM (target: at most 3.0)\n%14s %8s %8s\n", "", "wall", "CPU");
    for (int cuts : kCutCounts)
        std::printf("%8d links %8.2f %8.2f\n", cuts * kTargets,
                    ratio(time(reporter.ns, "Read_QVEExportFile", cuts), time(reporter.ns, "RapidJSON DOM", cuts)),
                    ratio(time(reporter.cpu_ns, "Read_QVEExportFile", cuts), time(reporter.cpu_ns, "RapidJSON DOM", cuts)));
    // A reader whose time grows linearly with the links would show about 2.0 here.
    std::printf("twice the links / the links (target: at most 2.2): wall %.2f, CPU %.2f\n",
                ratio(time(reporter.ns, "Read_QVEExportFile", kCutCounts[1]), time(reporter.ns, "Read_QVEExportFile", kCutCounts[0])),
                ratio(time(reporter.cpu_ns, "Read_QVEExportFile", kCutCounts[1]),
                      time(reporter.cpu_ns, "Read_QVEExportFile", kCutCounts[0])));
    benchmark::Shutdown();
    fs::remove_all(bench_dir());
    return 0;
}
