// Inserting 100,000 keys shaped like generated load collectives (12 ints
// compared element by element; a tenth of them repeat an earlier key and
// are refused) into the red-black tree, glibc's tsearch and std::set with
// the same comparison. At the end the ratio of our time to each peer's.
//
// The three take turns in random order over 15 repetitions and the ratios
// are those of the medians: one run of each swung the ratio between 1.0
// and 1.7 on a machine busy with other work. Flags given on the command
// line (--benchmark_repetitions=...) take precedence.
#include "treecomp.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <map>
#include <random>
#include <search.h>
#include <set>
#include <string>
#include <vector>

namespace {

using Key = std::array<int, 12>;
constexpr int kKeys = 100000;

// Collectives of one rule differ in a few late factors: the leading ints
// repeat across many keys, as the generation's leading and accompanying
// action indices do.
const std::vector<Key>& keys()
{
    static const std::vector<Key> all = [] {
        std::mt19937 rng(12);
        std::vector<Key> k;
        k.reserve(kKeys);
        for (int i = 0; i < kKeys; ++i) {
            if (i % 10 == 9) {
                k.push_back(k[std::uniform_int_distribution<int>(0, i - 1)(rng)]);
                continue;
            }
            Key key{};
            for (int j = 0; j < 12; ++j) key[j] = j < 6 ? int(rng() % 3) : int(rng() % 1000);
            k.push_back(key);
        }
        return k;
    }();
    return all;
}

int compare_keys(const void* a, const void* b)
{
    auto* x = static_cast<const int*>(a);
    auto* y = static_cast<const int*>(b);
    for (int i = 0; i < 12; ++i)
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    return 0;
}

struct Less {
    bool operator()(const Key* a, const Key* b) const { return compare_keys(a->data(), b->data()) < 0; }
};

void BM_rbtree(benchmark::State& state)
{
    const std::vector<Key>& k = keys();
    for (auto _ : state) {
        RB_TREE* t = RBTreeCreate(compare_keys, nullptr, nullptr, 0);
        int refused = 0;
        for (const Key& key : k) {
            int dup;
            if (!RBTreeInsert(t, const_cast<int*>(key.data()), nullptr, &dup) && dup) ++refused;
        }
        benchmark::DoNotOptimize(refused);
        RBTreeDestroy(t);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

void BM_tsearch(benchmark::State& state)
{
    const std::vector<Key>& k = keys();
    for (auto _ : state) {
        void* root = nullptr;
        int refused = 0;
        for (const Key& key : k) {
            void* node = tsearch(key.data(), &root, compare_keys);
            if (*static_cast<const int* const*>(node) != key.data()) ++refused;
        }
        benchmark::DoNotOptimize(refused);
        tdestroy(root, [](void*) {});
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

void BM_std_set(benchmark::State& state)
{
    const std::vector<Key>& k = keys();
    for (auto _ : state) {
        std::set<const Key*, Less> set;
        int refused = 0;
        for (const Key& key : k) refused += set.insert(&key).second ? 0 : 1;
        benchmark::DoNotOptimize(refused);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

BENCHMARK(BM_rbtree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_tsearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_std_set)->Unit(benchmark::kMillisecond);

// The median of each benchmark's repetitions (its one time without them).
class MedianCollector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> median;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                median[r.run_name.str()] = r.GetAdjustedRealTime();
            else if (r.run_type == Run::RT_Iteration && r.iterations > 0 && !median.count(r.run_name.str()))
                median[r.run_name.str()] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=15", interleave = "--benchmark_enable_random_interleaving=true",
                only = "--benchmark_display_aggregates_only=true";
    args.insert(args.begin() + 1, {repetitions.data(), interleave.data(), only.data()});
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    MedianCollector rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    auto ours = rep.median.find("BM_rbtree");
    std::printf("\n%-10s %10s %10s %8s   (medians, ms)\n", "peer", "ours", "peer", "ratio");
    for (const char* name : {"BM_tsearch", "BM_std_set"}) {
        auto peer = rep.median.find(name);
        if (ours == rep.median.end() || peer == rep.median.end()) continue;
        std::printf("%-10s %10.2f %10.2f %8.2f\n", name + 3, ours->second, peer->second, ours->second / peer->second);
    }
    return 0;
}
