// The load-collective generation at its two hot spots, each beside its
// peer in one run:
//
// 1. The stepper and the filters over every combination of a rule with 22
//    load cases (six of them in three alternative groups of two, so 19 take
//    part at a time), two coupling groups, a fixed load case and two
//    imperfections: 2^19 x 2^3 x 2^2 = 16.8 million combinations. The peer
//    is the bare enumeration: a plain odometer over the same states with
//    the same integer tests written inline. Target: ratio <= 2 and at least
//    10^7 combinations per second.
// 2. Keeping distinct collectives: 100,000 tried, about 3,000 kept, in the
//    generation's red-black tree beside std::set, both ordered by
//    Compare_Generated_Lkoms. Target: ratio <= 1.2.
//
// Repetitions in random order; the ratios are those of the medians.
#include "nwdef.h"
#include "nwlists.h"
#include "nwlkgen.h"
#include "nwmodel.h"
#include "treecomp.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kCases = 22;
constexpr int kImperfections = 2;

// One verification of a kind that uses imperfections: the stepper walks
// their subsets only then.
NACHWEIS_DEFINITION g_definition{};

void build_rule() {
    static bool done = false;
    if (done) return;
    done = true;
    g_definition.values[0] = 13;
    g_definition.values2[0] = 2;
    NACHWEIS_RECORD* v = New_Nachweis_Record();
    v->kind = 13;
    v->definition = &g_definition;
    Init_Einwirkung_Items(2);
    Add_Einwirkung_Item(1, "Eigengewicht", 1, 0, 0, 0, 0);
    Add_Einwirkung_Item(2, "Verkehr", 2, 0, 0, 2, 0);
    Init_Ordner_Items(0);
    Init_Lastfall_Items(kCases);
    // Cases 17..22 in the load-case groups 1, 2, 3, two each.
    for (int i = 1; i <= kCases; ++i)
        Add_Lastfall_Item(i, "LF", i == 1 ? 0 : 1, i > 16 ? (i - 17) / 2 + 1 : 0);
    Init_Imperfektion_Items(kImperfections);
    for (int i = 1; i <= kImperfections; ++i)
        Add_Imperfektion_Item(i, "Imp");
    Number_Alternative_Groups();
    LKOM_GEN_RULE* r = New_Generation_Rule(v);
    r->mode = 1;
    r->allow_no_imperfection = 1;
    r->allow_several_imperfections = 0;
    r->leading_must_be_unfavourable = 1;
    r->automatic = 0;
    static LKOM_RULE_ENTRY entries[] = {{2, 1, 2, 0}, {2, 2, 3, 1}, {2, 3, 3, 1}, {2, 4, 3, 2}, {2, 5, 3, 2}};
    r->entries = entries;
    r->n_entries = 5;
    Apply_Generation_Rule(r);
    Build_Factor_Tables();
    for (int i = 0; i < N_Imperfection_Factors; ++i)
        Imperfection_Factors[i].valid = 1;
    Prepare_Lkom_Generation();
    r->entries = nullptr;
    r->n_entries = 0;
}

long long step_and_filter() {
    long long passed = 0;
    for (int more = Next_Load_Case_Combination(1); more; more = Next_Load_Case_Combination(0))
        if (Check_Imperfection_Count() && Check_Coupling_Groups(-1) && Check_State_Constraints() &&
            Check_Leading_Unfavourable(1))
            ++passed;
    return passed;
}

// The same states and tests, written plainly: an odometer over 19 active
// load cases (two states each), the member of each of the three groups and
// the two imperfections.
long long bare_odometer() {
    int state[kCases];
    int constraint[kCases];
    int coupling[kCases];
    int action[kCases];
    for (int i = 0; i < kCases; ++i) {
        constraint[i] = Lastfall_Items.items[i].constraint;
        coupling[i] = Lastfall_Items.items[i].coupling;
        action[i] = Lastfall_Items.items[i].action->index;
    }
    long long passed = 0;
    for (int imps = 0; imps < 4; ++imps) {
        int active = (imps & 1) + ((imps >> 1) & 1);
        for (int members = 0; members < 8; ++members) {
            for (int i = 0; i < kCases; ++i) {
                int g = i >= 16 ? (i - 16) / 2 : -1;
                state[i] = g < 0 ? 1 : (((members >> g) & 1) == ((i - 16) & 1) ? 1 : 0);
            }
            for (;;) {
                // In the generation's order: imperfections, coupling,
                // constraints, the leading action.
                bool ok = active <= 1;
                int shared[10] = {};
                for (int i = 0; ok && i < kCases; ++i) {
                    int k = coupling[i];
                    if (!k || state[i] <= 0) continue;
                    if (!shared[k])
                        shared[k] = state[i];
                    else if (shared[k] != state[i])
                        ok = false;
                }
                for (int i = 0; ok && i < kCases; ++i) {
                    int c = constraint[i];
                    if (state[i] > 0 && (c == 1 || c == 2) && state[i] != c) ok = false;
                }
                if (ok) {
                    bool lead = false;
                    for (int i = 0; i < kCases; ++i)
                        if (state[i] == 2 && action[i] == 1) lead = true;
                    ok = lead;
                }
                if (ok) ++passed;
                int i = 0;
                for (; i < kCases; ++i) {
                    if (state[i] == 1) {
                        state[i] = 2;
                        break;
                    }
                    if (state[i] == 2) state[i] = 1;
                }
                if (i == kCases) break;
            }
        }
    }
    return passed;
}

void BM_stepper(benchmark::State& state) {
    build_rule();
    long long passed = 0;
    for (auto _ : state) {
        passed = step_and_filter();
        benchmark::DoNotOptimize(passed);
    }
    state.counters["passed"] = double(passed);
    state.SetItemsProcessed(state.iterations() * (1LL << 24));
}

void BM_bare_odometer(benchmark::State& state) {
    build_rule();
    long long passed = 0;
    for (auto _ : state) {
        passed = bare_odometer();
        benchmark::DoNotOptimize(passed);
    }
    state.counters["passed"] = double(passed);
    state.SetItemsProcessed(state.iterations() * (1LL << 24));
}

// ---- Keeping distinct collectives ----------------------------------------------------------

constexpr int kTried = 100000;
constexpr int kDistinct = 3000;

// 3,000 distinct collectives of 6 to 12 elements; every try is one of them
// with products moved by less than the tolerance.
const std::vector<LKOM_RECORD*>& tries() {
    static std::vector<LKOM_RECORD*> all;
    static std::vector<std::vector<LKOM_ELEMENT>> storage;
    if (!all.empty()) return all;
    std::mt19937 rng(7);
    std::vector<std::vector<LKOM_ELEMENT>> distinct;
    for (int d = 0; d < kDistinct; ++d) {
        int n = 6 + int(rng() % 7);
        std::vector<LKOM_ELEMENT> e(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) {
            double product = 0.05 * double(1 + rng() % 40);
            e[size_t(k)] = {k + 1, 0, 1.0, product, product};
        }
        distinct.push_back(e);
    }
    storage.reserve(kTried);
    for (int t = 0; t < kTried; ++t) {
        std::vector<LKOM_ELEMENT> e = distinct[t < kDistinct ? size_t(t) : rng() % kDistinct];
        for (LKOM_ELEMENT& x : e)
            x.product += 0.0004 * (double(rng() % 3) - 1.0);
        storage.push_back(e);
    }
    for (auto& e : storage) {
        auto* l = new LKOM_RECORD{};
        l->n_elements = int(e.size());
        l->elements = e.data();
        all.push_back(l);
    }
    return all;
}

struct LkomLess {
    bool operator()(const LKOM_RECORD* a, const LKOM_RECORD* b) const { return Compare_Generated_Lkoms(a, b) < 0; }
};

void BM_lkom_rbtree(benchmark::State& state) {
    const std::vector<LKOM_RECORD*>& t = tries();
    int kept = 0;
    for (auto _ : state) {
        RB_TREE* tree = RBTreeCreate(Compare_Generated_Lkoms, nullptr, nullptr, 0);
        kept = 0;
        for (LKOM_RECORD* l : t) {
            int dup = 0;
            if (RBTreeInsert(tree, l, nullptr, &dup)) ++kept;
        }
        benchmark::DoNotOptimize(kept);
        RBTreeDestroy(tree);
    }
    state.counters["kept"] = kept;
    state.SetItemsProcessed(state.iterations() * kTried);
}

void BM_lkom_std_set(benchmark::State& state) {
    const std::vector<LKOM_RECORD*>& t = tries();
    int kept = 0;
    for (auto _ : state) {
        std::set<const LKOM_RECORD*, LkomLess> set;
        kept = 0;
        for (LKOM_RECORD* l : t)
            kept += set.insert(l).second ? 1 : 0;
        benchmark::DoNotOptimize(kept);
    }
    state.counters["kept"] = kept;
    state.SetItemsProcessed(state.iterations() * kTried);
}

BENCHMARK(BM_stepper)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_bare_odometer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_lkom_rbtree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_lkom_std_set)->Unit(benchmark::kMillisecond);

class MedianCollector : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> median;
    void ReportRuns(const std::vector<Run>& runs) override {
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

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5", interleave = "--benchmark_enable_random_interleaving=true",
                only = "--benchmark_display_aggregates_only=true";
    args.insert(args.begin() + 1, {repetitions.data(), interleave.data(), only.data()});
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    MedianCollector rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    auto show = [&](const char* ours, const char* peer, double target) {
        auto a = rep.median.find(ours), b = rep.median.find(peer);
        if (a == rep.median.end() || b == rep.median.end()) return;
        std::printf("%-16s %10.2f ms  %-16s %10.2f ms  ratio %5.2f (target <= %.1f)\n", ours + 3, a->second,
                    peer + 3, b->second, a->second / b->second, target);
    };
    std::printf("\n");
    show("BM_stepper", "BM_bare_odometer", 2.0);
    auto s = rep.median.find("BM_stepper");
    if (s != rep.median.end())
        std::printf("stepper: %.1f million combinations/s (target >= 10)\n", double(1LL << 24) / s->second / 1000.0);
    show("BM_lkom_rbtree", "BM_lkom_std_set", 1.2);
    return 0;
}
