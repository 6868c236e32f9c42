// Memory for objects made and released by the ten thousand (the drawing
// objects of a document, the rows of its object tree): slots of one size
// each, in multiples of 16 bytes up to 512, cut from blocks of 64 KiB, with
// a free list per size. A slot comes from the block being cut or from its
// free list, without the heap's search for a fitting chunk; the blocks go
// back to the heap when the last slot of the pool is released. Larger sizes
// and the sanitizer build (which is to see each allocation of its own) use
// the heap. Any thread may take and release slots: a lock held for a few
// instructions guards the lists.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

class QVEDraw3dSlotPool
{
public:
    QVEDraw3dSlotPool() = default;
    QVEDraw3dSlotPool(const QVEDraw3dSlotPool &) = delete;
    QVEDraw3dSlotPool &operator=(const QVEDraw3dSlotPool &) = delete;
    // Blocks whose slots are still taken at the end stay where they are:
    // they are not the pool's to free.
    ~QVEDraw3dSlotPool() = default;

    // Memory for size bytes, aligned as the heap aligns it; throws
    // std::bad_alloc as operator new does.
    void *allocate(std::size_t size);
    // Gives back what allocate(size) gave, with the same size; none: nothing.
    void release(void *slot, std::size_t size) noexcept;

    // Slots taken and blocks held now (tests).
    std::size_t slotsTaken() const;
    std::size_t blocks() const;

    static constexpr std::size_t kLargest = 512;

private:
    struct FreeSlot
    {
        FreeSlot *next;
    };
    static constexpr std::size_t kGranule = 16;
    static constexpr std::size_t kBlock = 64 * 1024;
    static bool pooled(std::size_t size);

    // Spins while another thread holds it (it is held for a dozen
    // instructions), giving way after each try.
    class Lock
    {
    public:
        void lock() noexcept
        {
            if (m_held.test_and_set(std::memory_order_acquire))
                wait();
        }
        void unlock() noexcept { m_held.clear(std::memory_order_release); }

    private:
        void wait() noexcept;
        std::atomic_flag m_held = ATOMIC_FLAG_INIT;
    };

    mutable Lock m_lock;
    FreeSlot *m_free[kLargest / kGranule] = {};
    char *m_cursor = nullptr;
    char *m_end = nullptr;
    std::vector<char *> m_blocks;
    std::size_t m_taken = 0;
};
