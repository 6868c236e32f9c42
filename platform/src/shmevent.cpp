// Named manual-reset events on a shared state word, and opening shared
// blocks of unknown size. See plat/shmevent.h.
#include "plat/shmevent.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Builds an event that processes share through a small named memory block: one process creates the
// block, others open it by name, and all then work on the same state word. Setting stores 1 and
// wakes the futex sleepers, while a wait reads the word and sleeps in the kernel only as long as
// it is 0. A wait that succeeds leaves the word alone, so later waiters pass too until somebody
// resets it.
constexpr uint32_t kEventMagic = 0x54455654; // "TVET"
constexpr size_t kEventSize = 64;

struct EventBlock {
    uint32_t magic;
    uint32_t state; // 0 not set, 1 set; only touched atomically
};

std::atomic_ref<uint32_t> state_of(const PLAT_NAMED_EVENT* ev) {
    auto* block = static_cast<EventBlock*>(ev->shm.addr);
    return std::atomic_ref<uint32_t>(block->state);
}

bool is_open(const PLAT_NAMED_EVENT* ev) {
    return ev && ev->shm.addr && ev->shm.size >= sizeof(EventBlock);
}

long futex(uint32_t* word, int op, uint32_t value, const timespec* timeout) {
    // Not FUTEX_PRIVATE: waiter and waker are different processes.
    return syscall(SYS_futex, word, op, value, timeout, nullptr, 0);
}

int64_t now_ms() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int prefix_length() {
    char buf[64];
    return std::snprintf(buf, sizeof buf, "/trov-%u-", unsigned(geteuid()));
}

} // namespace

size_t plat_shm_max_name() {
    // The room is the name field without its terminator, at most 255, less the prefix. With the
    // limit at 255 and uid 1000, "/trov-1000-" takes 11 characters and leaves 244.
    const size_t limit = sizeof(PLAT_SHM{}.name) - 1 < 255 ? sizeof(PLAT_SHM{}.name) - 1 : 255;
    return limit - size_t(prefix_length());
}

unsigned plat_process_id() {
    return unsigned(getpid());
}

int plat_event_create(const char* name, PLAT_NAMED_EVENT* ev) {
    if (!ev) return -EINVAL;
    *ev = PLAT_NAMED_EVENT{};
    int rc = plat_shm_create(name, kEventSize, &ev->shm);
    if (rc) return rc;
    auto* block = static_cast<EventBlock*>(ev->shm.addr);
    // The state is cleared before the magic is stored, so an opener that reads the right magic
    // also finds a valid state.
    std::atomic_ref<uint32_t>(block->state).store(0);
    std::atomic_ref<uint32_t>(block->magic).store(kEventMagic);
    return 0;
}

int plat_event_open(const char* name, PLAT_NAMED_EVENT* ev) {
    if (!ev) return -EINVAL;
    *ev = PLAT_NAMED_EVENT{};
    int rc = plat_shm_open(name, kEventSize, &ev->shm);
    if (rc) return rc;
    auto* block = static_cast<EventBlock*>(ev->shm.addr);
    // On a wrong magic the block is let go here, so the caller gets an empty event and has nothing
    // to close.
    if (std::atomic_ref<uint32_t>(block->magic).load() != kEventMagic) {
        plat_shm_close(&ev->shm);
        *ev = PLAT_NAMED_EVENT{};
        return -EINVAL;
    }
    return 0;
}

int plat_event_set(PLAT_NAMED_EVENT* ev) {
    if (!is_open(ev)) return -EINVAL;
    auto* block = static_cast<EventBlock*>(ev->shm.addr);
    // The store must come before the wake: a woken waiter reads the word again and would go back
    // to sleep on a 0.
    state_of(ev).store(1);
    if (futex(&block->state, FUTEX_WAKE, INT_MAX, nullptr) < 0) return -errno;
    return 0;
}

int plat_event_reset(PLAT_NAMED_EVENT* ev) {
    if (!is_open(ev)) return -EINVAL;
    state_of(ev).store(0);
    return 0;
}

int plat_event_is_set(const PLAT_NAMED_EVENT* ev) {
    return is_open(ev) && state_of(ev).load() != 0 ? 1 : 0;
}

int plat_event_wait(PLAT_NAMED_EVENT* ev, int timeout_ms) {
    if (!is_open(ev)) return -EINVAL;
    auto* block = static_cast<EventBlock*>(ev->shm.addr);
    // A negative timeout waits without limit and never reads the deadline; a timeout of 0 only
    // tests the state.
    const int64_t deadline = timeout_ms < 0 ? 0 : now_ms() + timeout_ms;
    while (state_of(ev).load() == 0) {
        timespec ts{};
        const timespec* limit = nullptr;
        if (timeout_ms >= 0) {
            // Recomputed on each round, so early wakeups and signals do not lengthen the wait.
            // 2500 ms left become 2 s and 500000000 ns.
            const int64_t left = deadline - now_ms();
            if (left <= 0) return -ETIMEDOUT;
            ts.tv_sec = time_t(left / 1000);
            ts.tv_nsec = long(left % 1000) * 1000000;
            limit = &ts;
        }
        // Sleeps only while the word is still 0: a set between the load and
        // the wait makes the kernel return at once (EAGAIN).
        if (futex(&block->state, FUTEX_WAIT, 0, limit) < 0 && errno != EAGAIN && errno != EINTR &&
            errno != ETIMEDOUT)
            return -errno;
    }
    return 0;
}

void plat_event_close(PLAT_NAMED_EVENT* ev) {
    if (!ev) return;
    plat_shm_close(&ev->shm);
    *ev = PLAT_NAMED_EVENT{};
}

int plat_shm_flush(PLAT_SHM* shm, size_t len) {
    if (!shm || !shm->addr || len > shm->size) return -EINVAL;
    // Nothing is copied, since the mapping is itself the shared memory; len is only checked
    // against the block.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return 0;
}
