// The pool behind drawing objects and tree rows: slots given back are taken
// again, sizes share the slots of their sixteen-byte class, large sizes and
// the last release go to the heap, and threads may share the pool.
#include "draw3d/slotpool.h"
#include "model_test.h"

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define SLOTPOOL_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SLOTPOOL_TEST_SANITIZED 1
#endif
#endif

class SlotPool : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
#if defined(SLOTPOOL_TEST_SANITIZED)
        GTEST_SKIP() << "the sanitizer build takes every slot from the heap";
#endif
    }
};

// A slot given back is the next one of its class; sizes within one class
// of sixteen bytes share it, another class does not.
TEST_F(SlotPool, ReleasedSlotsAreTakenAgainByTheirSizeClass)
{
    QVEDraw3dSlotPool pool;
    void *keep = pool.allocate(24); // holds the blocks while the others come and go
    const struct
    {
        std::size_t first, second;
        bool same;
    } cases[] = {
        {24, 24, true}, {17, 32, true}, {32, 17, true}, {48, 33, true}, {16, 17, false},
        {64, 80, false}, {QVEDraw3dSlotPool::kLargest, QVEDraw3dSlotPool::kLargest - 15, true},
    };
    for (const auto &c : cases) {
        void *a = pool.allocate(c.first);
        pool.release(a, c.first);
        void *b = pool.allocate(c.second);
        EXPECT_EQ(a == b, c.same) << c.first << " then " << c.second;
        pool.release(b, c.second);
    }
    EXPECT_EQ(pool.slotsTaken(), 1u);
    pool.release(keep, 24);
}

// Slots are aligned for any object, never overlap, and larger objects come
// from the heap without a slot.
TEST_F(SlotPool, SlotsAreAlignedAndApartAndLargeSizesUseTheHeap)
{
    QVEDraw3dSlotPool pool;
    struct Taken
    {
        unsigned char *at;
        std::size_t size;
    };
    std::vector<Taken> taken;
    for (int i = 0; i < 3000; ++i) {
        const std::size_t size = 1 + static_cast<std::size_t>(i * 37) % QVEDraw3dSlotPool::kLargest;
        auto *at = static_cast<unsigned char *>(pool.allocate(size));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(at) % 16, 0u) << size;
        std::memset(at, i & 0xff, size);
        taken.push_back({at, size});
    }
    for (std::size_t i = 0; i < taken.size(); ++i) {
        const Taken &t = taken[i];
        for (std::size_t b = 0; b < t.size; ++b) {
            if (t.at[b] != (i & 0xff)) {
                ADD_FAILURE() << "slot " << i << " overwritten at byte " << b;
                break;
            }
        }
    }
    EXPECT_EQ(pool.slotsTaken(), taken.size());
    void *large = pool.allocate(QVEDraw3dSlotPool::kLargest + 1);
    EXPECT_EQ(pool.slotsTaken(), taken.size());
    pool.release(large, QVEDraw3dSlotPool::kLargest + 1);
    for (const Taken &t : taken)
        pool.release(t.at, t.size);
    EXPECT_EQ(pool.slotsTaken(), 0u);
    EXPECT_EQ(pool.blocks(), 0u);
}

// The blocks stay while a slot is taken and go with the last one, whatever
// the order of the releases.
TEST_F(SlotPool, TheLastReleaseGivesTheBlocksBack)
{
    QVEDraw3dSlotPool pool;
    std::vector<void *> slots;
    for (int i = 0; i < 5000; ++i)
        slots.push_back(pool.allocate(200));
    EXPECT_GE(pool.blocks(), 5000u * 208 / (64 * 1024));
    for (std::size_t i = 0; i + 1 < slots.size(); i += 2)
        pool.release(slots[i], 200);
    for (std::size_t i = 1; i + 1 < slots.size(); i += 2)
        pool.release(slots[i], 200);
    EXPECT_EQ(pool.slotsTaken(), 1u);
    EXPECT_GT(pool.blocks(), 0u);
    pool.release(slots.back(), 200);
    EXPECT_EQ(pool.blocks(), 0u);
    // And the pool starts again from nothing.
    void *again = pool.allocate(200);
    EXPECT_EQ(pool.blocks(), 1u);
    pool.release(again, 200);
}

// Threads taking and giving back slots at the same time: none is handed
// out twice, and all are back at the end.
TEST_F(SlotPool, ThreadsShareThePool)
{
    QVEDraw3dSlotPool pool;
    constexpr int kThreads = 4, kRounds = 20000;
    std::vector<std::thread> threads;
    std::vector<int> clashes(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::vector<unsigned char *> mine;
            for (int i = 0; i < kRounds; ++i) {
                auto *slot = static_cast<unsigned char *>(pool.allocate(48));
                // Marked with the thread: a slot given to two threads at once
                // shows another mark when it comes back.
                std::memset(slot, t + 1, 48);
                mine.push_back(slot);
                if (mine.size() == 64) {
                    for (unsigned char *m : mine) {
                        if (m[0] != t + 1 || m[47] != t + 1)
                            ++clashes[t];
                        pool.release(m, 48);
                    }
                    mine.clear();
                }
            }
            for (unsigned char *m : mine)
                pool.release(m, 48);
        });
    }
    for (std::thread &t : threads)
        t.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(clashes[t], 0) << t;
    EXPECT_EQ(pool.slotsTaken(), 0u);
    EXPECT_EQ(pool.blocks(), 0u);
}
