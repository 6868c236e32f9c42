// Named manual-reset events between processes of one user, and opening a
// shared block whose size the opener does not know in advance.
//
// An event is a small shared memory block of plat/shm.h ("/trov-<uid>-"
// + name, mode 0600, created only by its owner, removed when the owner
// closes it) holding one 32-bit state word: set wakes every waiter and
// stays set until reset. Waiting sleeps in the kernel (futex), with a time
// limit; no process ever holds a lock, so a process that dies cannot block
// the others.
#pragma once
#include "plat/shm.h"

#include <cstddef>

struct PLAT_NAMED_EVENT {
    PLAT_SHM shm;
};

// Creates the event, not set. 0 or -errno as plat_shm_create (-EEXIST while
// a live owner holds the name).
int plat_event_create(const char* name, PLAT_NAMED_EVENT* ev);
// Opens an existing event of ours. 0 or -errno (-ENOENT, -EACCES for an
// object of another user or with group/other access, -EINVAL for an object
// that is not an event).
int plat_event_open(const char* name, PLAT_NAMED_EVENT* ev);
// 0, or -EINVAL for an event that is not open.
int plat_event_set(PLAT_NAMED_EVENT* ev);
int plat_event_reset(PLAT_NAMED_EVENT* ev);
// 1 when the event is set.
int plat_event_is_set(const PLAT_NAMED_EVENT* ev);
// Waits until the event is set, at most timeout_ms (negative: no limit).
// 0 set, -ETIMEDOUT, or -errno.
int plat_event_wait(PLAT_NAMED_EVENT* ev, int timeout_ms);
// Unmaps; the owner also removes the name.
void plat_event_close(PLAT_NAMED_EVENT* ev);

// Opens an existing block of ours whatever its size (at least min_size
// bytes), mapped read-write or read-only. Same ownership checks as
// plat_shm_open: our uid, mode exactly 0600 (-EACCES otherwise); smaller
// than min_size: -EINVAL; its owner ended: -ENOENT. The size is in
// shm->size.
int plat_shm_open_any(const char* name, size_t min_size, bool writable, PLAT_SHM* shm);
// Makes the first len bytes of the block visible to every process mapping
// it (a full memory barrier; the mapping is shared memory, so nothing has
// to reach a disk). 0 or -errno.
int plat_shm_flush(PLAT_SHM* shm, size_t len);
// Longest block name plat/shm.h accepts (its object name must fit).
size_t plat_shm_max_name();
// The calling process's id, for names of objects made per process.
unsigned plat_process_id();
