/*
 * Serves small allocations from slots cut out of larger blocks and keeps returned slots in one
 * free list per size class; sizes of zero or above kLargest go to operator new. One lock guards
 * the lists, the cursor, the blocks and the count. release must get the size that allocate got,
 * because the size alone selects the route and the list.
 */
#include "draw3d/slotpool.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <thread>

void QVEDraw3dSlotPool::Lock::wait() noexcept
{
    do
        std::this_thread::yield();
    while (m_held.test_and_set(std::memory_order_acquire));
}

#if defined(__SANITIZE_ADDRESS__)
#define SLOTPOOL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SLOTPOOL_SANITIZED 1
#endif
#endif

bool QVEDraw3dSlotPool::pooled(std::size_t size)
{
#if defined(SLOTPOOL_SANITIZED)
    (void)size;
    return false;
#else
    return size > 0 && size <= kLargest;
#endif
}

void *QVEDraw3dSlotPool::allocate(std::size_t size)
{
    if (!pooled(size))
        return ::operator new(size);
    // Rounds up: sizes 1 to kGranule give class 0, kGranule + 1 gives class 1.
    const std::size_t sizeClass = (size + kGranule - 1) / kGranule - 1;
    std::lock_guard<Lock> lock(m_lock);
    if (FreeSlot *slot = m_free[sizeClass]) {
        m_free[sizeClass] = slot->next;
        ++m_taken;
        return slot;
    }
    const std::size_t bytes = (sizeClass + 1) * kGranule;
    if (static_cast<std::size_t>(m_end - m_cursor) < bytes) {
        // The rest of the block stays uncut: at most a slot's worth.
        m_blocks.reserve(m_blocks.size() + 1);
        // With room reserved beforehand, push_back cannot throw and lose the new block.
        char *block = static_cast<char *>(::operator new(kBlock));
        m_blocks.push_back(block);
        m_cursor = block;
        m_end = block + kBlock;
    }
    void *slot = m_cursor;
    m_cursor += bytes;
    ++m_taken;
    return slot;
}

void QVEDraw3dSlotPool::release(void *slot, std::size_t size) noexcept
{
    if (!slot)
        return;
    if (!pooled(size)) {
        ::operator delete(slot);
        return;
    }
    const std::size_t sizeClass = (size + kGranule - 1) / kGranule - 1;
    std::lock_guard<Lock> lock(m_lock);
    // The last slot's return frees all blocks, so the cursor and the free lists, which point into
    // them, must be reset too.
    if (--m_taken == 0) {
        for (char *block : m_blocks)
            ::operator delete(block);
        m_blocks.clear();
        m_cursor = m_end = nullptr;
        std::fill(std::begin(m_free), std::end(m_free), nullptr);
        return;
    }
    auto *free = static_cast<FreeSlot *>(slot);
    free->next = m_free[sizeClass];
    m_free[sizeClass] = free;
}

std::size_t QVEDraw3dSlotPool::slotsTaken() const
{
    std::lock_guard<Lock> lock(m_lock);
    return m_taken;
}

std::size_t QVEDraw3dSlotPool::blocks() const
{
    std::lock_guard<Lock> lock(m_lock);
    return m_blocks.size();
}
