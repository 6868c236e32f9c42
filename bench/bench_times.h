// The time per iteration of each benchmark run, kept for the ratio tables
// the benchmarks print after Google Benchmark's own lines: `adjusted` in
// the unit the run prints in, `ns` in nanoseconds whatever that unit is.
#pragma once
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class TimeCollector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> adjusted;
    std::map<std::string, double> ns;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.iterations <= 0 || r.error_occurred) continue;
            adjusted[r.benchmark_name()] = r.GetAdjustedRealTime();
            ns[r.benchmark_name()] = r.real_accumulated_time * 1e9 / double(r.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};
