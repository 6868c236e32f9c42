// The collection library against the standard containers: the same string
// keys (8 to 24 bytes), the same operations, n = 1,000 and 100,000.
// StrMap through the StrTranslation operations against std::map, HashBase
// with string-key element functions against std::unordered_map and against
// the same map doing HashBase's work (see below). At the end a table of our
// time / peer time per operation.
#include "cltn/blockpool.h"
#include "cltn/cltn.h"
#include "cltn/hash.h"
#include "cltn/tree.h"

#include <benchmark/benchmark.h>
#include "bench_times.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct Keys {
    std::vector<std::string> sorted, shuffled, missing;
};

const Keys& keys(int n)
{
    static std::map<int, Keys> made;
    auto it = made.find(n);
    if (it != made.end())
        return it->second;
    std::mt19937 rng(uint32_t(n) * 2654435761u);
    std::uniform_int_distribution<int> len(8, 24);
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
    std::uniform_int_distribution<int> ch(0, int(sizeof alphabet) - 2);
    std::set<std::string> all;
    auto make = [&] {
        std::string s(size_t(len(rng)), ' ');
        for (char& c : s)
            c = alphabet[ch(rng)];
        return s;
    };
    Keys k;
    while (int(all.size()) < n)
        all.insert(make());
    k.sorted.assign(all.begin(), all.end());
    k.shuffled = k.sorted;
    std::shuffle(k.shuffled.begin(), k.shuffled.end(), rng);
    while (int(k.missing.size()) < n) {
        std::string s = make();
        if (!all.count(s))
            k.missing.push_back(s);
    }
    return made[n] = std::move(k);
}

// ---- HashBase with string keys: entries like StrMap's ----

BlockPool* entry_pool()
{
    static BlockPool* p = Shared_Pool_Get(int(sizeof(StrMapEntry)), 64);
    return p;
}

StrMapEntry* as_entry(void* e) { return static_cast<StrMapEntry*>(e); }

const ElemFuncs* string_hash_funcs()
{
    static const ElemFuncs f = {
        [](const void* key) -> uint32_t { return String_Hash(static_cast<const char*>(key)); },
        [](void* e) -> const void* { return as_entry(e)->key; },
        nullptr,
        [](void* e) -> void* { return e; },
        [](void* e) -> void* { return e; },
        [](void* e) {
            std::free(as_entry(e)->key);
            BlockPool_Free(entry_pool(), e);
        },
        [](void* e, const void* key) -> int { return std::strcmp(as_entry(e)->key, static_cast<const char*>(key)); },
        [](void* e, const void* key) -> int { return std::strcmp(as_entry(e)->key, static_cast<const char*>(key)) == 0; },
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &f;
}

void hash_add(HashBase& h, const std::string& key)
{
    auto* e = static_cast<StrMapEntry*>(BlockPool_Alloc(entry_pool()));
    size_t n = key.size() + 1;
    e->key = static_cast<char*>(std::malloc(n));
    std::memcpy(e->key, key.c_str(), n);
    e->value = nullptr;
    if (!h.Add(e))
        string_hash_funcs()->Dispose(e);
}

// ---- std::unordered_map doing HashBase's work ----
//
// std::unordered_map<std::string> does less per look-up than HashBase: it
// keeps each key's hash in its node and compares keys only where the hashes
// agree (HashBase compares with every element its probe meets), its keys
// know their length (no strlen, and keys of other lengths differ without a
// byte compared) and its hash takes 8 bytes a step (String_Hash's value, a
// pair of bytes a step, fixes the slot order and so the iteration order and
// the stored forms). The same map with String_Hash over the terminated key
// and strcmp for equality does HashBase's work: libstdc++ keeps no hash in
// the node for a hash functor that cannot throw (std::hash<std::string> is
// the one it keeps them for), so each look-up compares with every key in
// the bucket it walks.

struct SameHash {
    size_t operator()(const std::string& k) const noexcept { return String_Hash(k.c_str()); }
};

struct SameEqual {
    bool operator()(const std::string& a, const std::string& b) const noexcept
    {
        return std::strcmp(a.c_str(), b.c_str()) == 0;
    }
};

#ifdef __GLIBCXX__
static_assert(!std::__cache_default<std::string, SameHash>::value, "the equal-work map must keep no hash per node");
static_assert(std::__cache_default<std::string, std::hash<std::string>>::value);
#endif

// ---- the containers behind one interface ----

struct OurTree {
    StrTranslation t;
    void add(const std::string& k) { StrTranslation_Add(&t, k.c_str(), nullptr); }
    bool find(const std::string& k) { return t.Find(k.c_str()) != nullptr; }
    void remove(const std::string& k) { StrTranslation_Remove(&t, k.c_str()); }
    size_t walk()
    {
        size_t n = 0;
        StrTranslation_For_Each(&t, [](const char* k, void*, void* d) -> int { *static_cast<size_t*>(d) += size_t(k[0]); return 1; }, &n);
        return n;
    }
};

// The standard containers, one interface over each.
template <class Map>
struct Peer {
    Map m;
    void add(const std::string& k) { m.emplace(k, nullptr); }
    bool find(const std::string& k) { return m.find(k) != m.end(); }
    void remove(const std::string& k) { m.erase(k); }
    size_t walk()
    {
        size_t n = 0;
        for (auto& kv : m)
            n += size_t(kv.first[0]);
        return n;
    }
};

using PeerTree = Peer<std::map<std::string, void*>>;
using PeerHash = Peer<std::unordered_map<std::string, void*>>;
using PeerHashEqualWork = Peer<std::unordered_map<std::string, void*, SameHash, SameEqual>>;

struct OurHash {
    HashBase h{string_hash_funcs()};
    void add(const std::string& k) { hash_add(h, k); }
    bool find(const std::string& k) { return h.Find(k.c_str()) != nullptr; }
    void remove(const std::string& k) { h.Remove(k.c_str()); }
    size_t walk()
    {
        size_t n = 0;
        h.Apply([](void* e, void* d) -> int { *static_cast<size_t*>(d) += size_t(as_entry(e)->key[0]); return 1; }, &n);
        return n;
    }
};

enum Op { ASC_INSERT, RANDOM_INSERT, FIND_HIT, FIND_MISS, REMOVE, WALK };
const char* const op_names[] = {"ascending insert", "random insert", "find hit", "find miss", "remove", "full walk"};

template <class C>
void run_op(benchmark::State& state, Op op, int n)
{
    const Keys& k = keys(n);
    for (auto _ : state) {
        state.PauseTiming();
        auto* c = new C;
        if (op != ASC_INSERT && op != RANDOM_INSERT)
            for (const std::string& s : k.shuffled)
                c->add(s);
        state.ResumeTiming();
        switch (op) {
        case ASC_INSERT:
            for (const std::string& s : k.sorted)
                c->add(s);
            break;
        case RANDOM_INSERT:
            for (const std::string& s : k.shuffled)
                c->add(s);
            break;
        case FIND_HIT:
            for (const std::string& s : k.shuffled)
                benchmark::DoNotOptimize(c->find(s));
            break;
        case FIND_MISS:
            for (const std::string& s : k.missing)
                benchmark::DoNotOptimize(c->find(s));
            break;
        case REMOVE:
            for (const std::string& s : k.shuffled)
                c->remove(s);
            break;
        case WALK:
            benchmark::DoNotOptimize(c->walk());
            break;
        }
        state.PauseTiming();
        delete c;
        state.ResumeTiming();
    }
}


std::string name(const char* who, int op, int n) { return std::string(who) + "/" + op_names[op] + "/" + std::to_string(n); }

} // namespace

int main(int argc, char** argv)
{
    Cltn_Startup();
    const int sizes[] = {1000, 100000};
    for (int n : sizes) {
        keys(n);
        for (int op = ASC_INSERT; op <= WALK; ++op) {
            Op o = Op(op);
            benchmark::RegisterBenchmark(name("StrMap", op, n).c_str(), [o, n](benchmark::State& s) { run_op<OurTree>(s, o, n); })->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(name("std::map", op, n).c_str(), [o, n](benchmark::State& s) { run_op<PeerTree>(s, o, n); })->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(name("HashBase", op, n).c_str(), [o, n](benchmark::State& s) { run_op<OurHash>(s, o, n); })->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(name("std::unordered_map", op, n).c_str(), [o, n](benchmark::State& s) { run_op<PeerHash>(s, o, n); })->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(name("umap equal work", op, n).c_str(), [o, n](benchmark::State& s) { run_op<PeerHashEqualWork>(s, o, n); })->Unit(benchmark::kMicrosecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    TimeCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nour time / peer time (target: at most 1.5; ascending tree insertion at most 1.0)\n");
    std::printf("(equal work: std::unordered_map with String_Hash and strcmp, no hash kept per node)\n");
    std::printf("%-18s %8s %14s %14s %14s\n", "operation", "n", "StrMap/map", "HashBase/umap", "equal work");
    for (int n : sizes) {
        for (int op = ASC_INSERT; op <= WALK; ++op) {
            auto ratio = [&](const char* ours, const char* peer) {
                auto a = reporter.adjusted.find(name(ours, op, n)), b = reporter.adjusted.find(name(peer, op, n));
                return a == reporter.adjusted.end() || b == reporter.adjusted.end() || b->second <= 0 ? -1.0 : a->second / b->second;
            };
            std::printf("%-18s %8d %14.2f %14.2f %14.2f\n", op_names[op], n, ratio("StrMap", "std::map"),
                        ratio("HashBase", "std::unordered_map"), ratio("HashBase", "umap equal work"));
        }
    }
    benchmark::Shutdown();
    return 0;
}
