// HashBase: growth sizes, deletion marks, cursors across rehash, the string
// hash, stored forms and the registry's index tables.
#include "cltn_test_util.h"
#include "cltn/hash.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>

namespace {

int states_of(HashBase& h, uint8_t which)
{
    int n = 0;
    for (int32_t i = 0; i < h.size; ++i)
        n += h.states[i] == which;
    return n;
}

// Element functions whose hash is chosen by the test: key k hashes to k / 100
// so that several keys share one start slot.
const ElemFuncs* clustered()
{
    static ElemFuncs f;
    static bool made = false;
    if (!made) {
        Make_Elem_Funcs(&f, Counting::funcs(), {Elem_Pairs_End});
        f.Hash = [](const void* key) -> uint32_t { return uint32_t(V(key) / 100); };
        made = true;
    }
    return &f;
}

TEST(HashBase, GrowthSizes)
{
    HashBase h;
    EXPECT_EQ(h.size, 0);
    EXPECT_EQ(h.Find(E(1)), nullptr); // no arrays, nothing hashed
    struct Step {
        int adds;      // total elements added so far
        int capacity;
        int size;
    };
    const Step steps[] = {{1, 10, 17}, {10, 10, 17}, {11, 20, 31}, {20, 20, 31}, {21, 40, 61},
                          {41, 80, 121}, {81, 160, 241}, {161, 320, 481}};
    int added = 0;
    for (const Step& s : steps) {
        while (added < s.adds)
            ASSERT_NE(h.Add(E(++added)), nullptr);
        EXPECT_EQ(h.capacity, s.capacity) << s.adds;
        EXPECT_EQ(h.size, s.size) << s.adds;
        EXPECT_EQ(h.Count(), s.adds);
    }
    // Explicit resizes follow the same rule and never go below 10 or Count.
    HashBase r;
    struct Sz {
        int n, capacity, size;
    };
    for (Sz z : {Sz{0, 10, 17}, Sz{20, 20, 31}, Sz{40, 40, 61}, Sz{7, 10, 17}, Sz{100, 100, 151}, Sz{22, 22, 37}}) {
        EXPECT_TRUE(r.Resize(z.n));
        EXPECT_EQ(r.capacity, z.capacity) << z.n;
        EXPECT_EQ(r.size, z.size) << z.n;
    }
}

TEST(HashBase, TooManySlotsIsAnAllocationFailure)
{
    RecordErrors rec;
    HashBase h;
    EXPECT_FALSE(h.Resize(400000000)); // 600 million slots
    ASSERT_EQ(RecordErrors::log().size(), 1u);
    EXPECT_EQ(RecordErrors::log()[0].code, unsigned(TOOLERR_NOMEM));
    EXPECT_EQ(h.size, 0);
}

TEST(HashBase, DuplicatesDeletionMarksAndCleanReset)
{
    Counting::reset();
    HashBase h(clustered());
    // 500, 501, 502 all start at slot 5 and probe onwards with step 5 + 1.
    ASSERT_EQ(h.Add(E(500)), E(500));
    ASSERT_EQ(h.Add(E(501)), E(501));
    ASSERT_EQ(h.Add(E(502)), E(502));
    EXPECT_EQ(h.Add(E(501)), nullptr);
    EXPECT_EQ(h.Count(), 3);
    int32_t s500 = h.FindSlot(E(500)), s501 = h.FindSlot(E(501)), s502 = h.FindSlot(E(502));
    EXPECT_EQ(s500, 5);
    EXPECT_EQ(s501, 11);
    EXPECT_EQ(s502, 0); // (11 + 6) mod 17
    // A key behind a deleted slot is still found.
    EXPECT_EQ(V(h.Remove(E(501))), 501);
    EXPECT_EQ(h.states[s501], HASH_DELETED);
    EXPECT_EQ(V(h.Find(E(502))), 502);
    EXPECT_EQ(h.Find(E(501)), nullptr);
    // A new key of the same chain takes the first deleted slot on its way.
    EXPECT_EQ(h.Add(E(503)), E(503));
    EXPECT_EQ(h.FindSlot(E(503)), s501);
    EXPECT_EQ(states_of(h, HASH_DELETED), 0);
    // Removing everything returns every state byte to 'E'.
    for (intptr_t k : {500, 502, 503})
        EXPECT_NE(h.Remove(E(k)), nullptr);
    EXPECT_EQ(states_of(h, HASH_EMPTY), h.size);
    EXPECT_EQ(h.size, 17);
    Counting::expect_each_once({501, 500, 502, 503});
    Counting::reset();
}

TEST(HashBase, LongChurnAtConstantCountKeepsEmptySlots)
{
    std::mt19937 rng(5);
    HashBase h;
    std::set<intptr_t> live;
    intptr_t next = 1;
    for (int i = 0; i < 15; ++i) {
        h.Add(E(next));
        live.insert(next++);
    }
    const int32_t size = h.size;
    for (int round = 0; round < 20000; ++round) {
        auto it = live.begin();
        std::advance(it, rng() % live.size());
        ASSERT_NE(h.Remove(E(*it)), nullptr);
        live.erase(it);
        ASSERT_NE(h.Add(E(next)), nullptr);
        live.insert(next++);
        ASSERT_GT(states_of(h, HASH_EMPTY), 0) << round;
    }
    EXPECT_EQ(h.size, size); // cleaning keeps the size rules
    EXPECT_EQ(h.Count(), 15);
    // Absent keys end their probe; present ones are all found.
    for (intptr_t k = next; k < next + 100; ++k)
        EXPECT_EQ(h.Find(E(k)), nullptr);
    for (intptr_t k : live)
        EXPECT_EQ(V(h.Find(E(k))), k);
}

TEST(HashCursors, StayOnTheirElementAcrossGrowth)
{
    HashBase h;
    for (int i = 1; i <= 10; ++i)
        h.Add(E(i * 7));
    CursorGuard on(h), end(h), between(h);
    on.Next();
    on.Next();
    on.Next();
    void* standing = on.Current();
    ASSERT_NE(standing, nullptr);
    end.Last();
    // `between` stands on an empty slot right after an element: it notes the next element.
    between.First();
    void* afterGap = nullptr;
    for (int32_t i = 0; i < h.size; ++i) {
        if (h.states[i] == HASH_EMPTY) {
            static_cast<HashCursor*>(between.cursor)->index = i;
            afterGap = between.Current();
            break;
        }
    }
    EXPECT_EQ(h.size, 17);
    h.Add(E(1000)); // the 11th element: capacity 20, size 31
    EXPECT_EQ(h.size, 31);
    EXPECT_EQ(on.Current(), standing);
    EXPECT_EQ(h.slots[static_cast<HashCursor*>(on.cursor)->index], standing);
    EXPECT_TRUE(end.AtEnd());
    EXPECT_EQ(static_cast<HashCursor*>(end.cursor)->index, 31);
    if (afterGap) {
        EXPECT_EQ(between.Current(), afterGap);
    }
}

TEST(HashCursors, SlotOrderWalksAndEdits)
{
    HashBase h;
    for (intptr_t k : {30, 3, 16, 1})
        h.Add(E(k)); // size 17: slots 13, 3, 16, 1
    CursorGuard g(h);
    std::vector<intptr_t> order;
    while (void* e = g.Next())
        order.push_back(V(e));
    EXPECT_EQ(order, (std::vector<intptr_t>{1, 3, 30, 16}));
    g.Last();
    EXPECT_EQ(V(g.Prev()), 16); // the highest occupied slot
    EXPECT_EQ(V(g.PeekPrev()), 30);
    g.First();
    EXPECT_TRUE(g.AtFirst());
    EXPECT_EQ(V(g.FindNext(E(30))), 30);
    EXPECT_EQ(g.FindNext(E(3)), nullptr); // behind the cursor
    EXPECT_TRUE(g.AtEnd());
    EXPECT_EQ(V(g.FindPrev(E(3))), 3);
    EXPECT_EQ(V(g.Remove()), 3);
    EXPECT_EQ(V(g.Next()), 30);
    EXPECT_EQ(V(g.RemovePrev()), 30);
    EXPECT_EQ(h.Count(), 2);
    EXPECT_EQ(V(h.FindIf([](void* e, void*) -> int { return V(e) > 10; }, nullptr)), 16);
    h.RemoveAll();
    EXPECT_EQ(h.size, 0);
    EXPECT_EQ(static_cast<HashCursor*>(g.cursor)->index, 0);
    EXPECT_EQ(g.Next(), nullptr);
}

TEST(HashBase, CloneKeepsSlotsAndCopies)
{
    HashBase h;
    for (int i = 1; i <= 12; ++i)
        h.Add(E(i));
    h.Remove(E(5));
    std::unique_ptr<HashBase> c(static_cast<HashBase*>(h.Clone()));
    EXPECT_EQ(c->size, h.size);
    EXPECT_EQ(c->capacity, h.capacity);
    EXPECT_EQ(c->Count(), 11);
    for (int32_t i = 0; i < h.size; ++i) {
        EXPECT_EQ(c->states[i], h.states[i]);
        if (h.states[i] == HASH_OCCUPIED) {
            EXPECT_EQ(c->slots[i], h.slots[i]);
        }
    }
    HashBase empty;
    std::unique_ptr<HashBase> e(static_cast<HashBase*>(empty.Clone()));
    EXPECT_EQ(e->size, 0);
    EXPECT_EQ(e->capacity, 0);
}

TEST(StringHash, PairsOfBytesFromBothEnds)
{
    EXPECT_EQ(String_Hash(""), 0u);
    EXPECT_EQ(String_Hash("abc"), 3578489u); // the middle byte enters twice
    EXPECT_EQ(String_Hash("CltnBase"), 3135407878u);
    EXPECT_EQ(String_Hash("\xff"), (1u * 27 + 255) * 27 + 255); // bytes unsigned
}

// The hash one pair of bytes at a time, as it is defined, against the
// library's for every length up to 70 and bytes of the whole range.
TEST(StringHash, EveryLengthAsThePairByPairDefinition)
{
    auto by_pairs = [](const std::string& s) {
        const size_t len = s.size();
        uint32_t h = uint32_t(len);
        for (size_t i = 0; i < (len + 1) / 2; ++i)
            h = (h * 27 + uint8_t(s[i])) * 27 + uint8_t(s[len - 1 - i]);
        return h;
    };
    std::mt19937 rng(11);
    for (size_t len = 0; len <= 70; ++len) {
        for (int round = 0; round < 20; ++round) {
            std::string s(len, ' ');
            for (char& c : s)
                c = char(1 + rng() % 255);
            if (round == 0)
                std::fill(s.begin(), s.end(), '\xff');
            EXPECT_EQ(String_Hash(s.c_str()), by_pairs(s)) << len << " " << round;
        }
    }
}

// Where each element goes, probed from hash % size onwards with the step of
// its hash, replayed beside the table for hashes of the whole 32-bit range
// and tables of several sizes: the slot order (and with it the cursors' and
// the stored forms' order) comes from the same arithmetic.
TEST(HashBase, SlotsFollowTheProbeFromHashModuloSize)
{
    struct Mix {
        const char* name;
        uint32_t (*hash)(const void* key);
    };
    const Mix mixes[] = {
        {"spread", [](const void* key) -> uint32_t { return uint32_t(V(key)) * 2654435761u; }},
        {"high", [](const void* key) -> uint32_t { return 0xFFFFFFFFu - uint32_t(V(key)); }},
        {"strings", [](const void* key) -> uint32_t { return String_Hash(std::to_string(V(key)).c_str()); }},
    };
    for (const Mix& mix : mixes) {
        ElemFuncs f;
        Make_Elem_Funcs(&f, nullptr, {Elem_Pairs_End});
        f.Hash = mix.hash;
        for (int n : {10, 97, 1000, 20000}) {
            HashBase h(&f);
            ASSERT_TRUE(h.Resize(n));
            std::vector<intptr_t> want(size_t(h.size), 0);
            for (intptr_t k = 1; k <= n; ++k) {
                ASSERT_NE(h.Add(E(k)), nullptr);
                const uint32_t hv = mix.hash(E(k));
                uint32_t pos = hv % uint32_t(h.size);
                while (want[pos])
                    pos = (pos + (hv & 7) + 1) % uint32_t(h.size);
                want[pos] = k;
            }
            ASSERT_EQ(h.size, int32_t(want.size()));
            for (int32_t i = 0; i < h.size; ++i) {
                ASSERT_EQ(h.states[i], want[size_t(i)] ? HASH_OCCUPIED : HASH_EMPTY) << mix.name << " " << n << " " << i;
                if (want[size_t(i)]) {
                    ASSERT_EQ(V(h.slots[i]), want[size_t(i)]) << mix.name << " " << n << " " << i;
                }
            }
            for (intptr_t k = 1; k <= n; ++k)
                ASSERT_EQ(V(h.Find(E(k))), k);
            EXPECT_EQ(h.Find(E(n + 1)), nullptr);
        }
    }
}

TEST(ClassIndexTables, FindDescriptorsByNumberAndName)
{
    ClassNoList byNo;
    ClassNameList byName;
    ClassDescriptor a = {nullptr, nullptr, "Alpha", 40}, b = {nullptr, nullptr, "Beta", 41};
    for (ClassDescriptor* d : {&a, &b}) {
        byNo.Add(d);
        byName.Add(d);
    }
    int32_t n40 = 40, n42 = 42;
    EXPECT_EQ(byNo.Find(&n40), &a);
    EXPECT_EQ(byNo.Find(&n42), nullptr);
    EXPECT_EQ(byName.Find("Beta"), &b);
    EXPECT_EQ(byName.Find("beta"), nullptr);
    EXPECT_EQ(byName.ClassDesc(), &HashBase_Desc);
    ClassDescriptor again = {nullptr, nullptr, "Alpha", 40};
    EXPECT_EQ(byName.Add(&again), nullptr);
    EXPECT_EQ(byNo.Add(&again), nullptr);
}

} // namespace
