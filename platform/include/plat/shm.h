// Shared memory private to the user: POSIX objects named
// "/trov-<uid>-<name>", mode 0600. The owner creates (exclusively), the
// others open with a size check. Updates are locked.
#pragma once
#include <cstddef>

struct PLAT_SHM {
    void* addr = nullptr;
    size_t size = 0;
    int fd = -1;
    bool owner = false;
    char name[128] = {};
};

// Creates the block (zero-filled). The owner holds a shared flock() on it
// while it is open; a block left behind by an owner that is gone (nobody
// holds that lock) is replaced; a live one: -EEXIST. An object of another
// user under the name is never touched: -EACCES. 0 or -errno; a name with
// '/' or too long: -EINVAL / -ENAMETOOLONG.
int plat_shm_create(const char* name, size_t size, PLAT_SHM* shm);
// Opens an existing block; it must belong to us and have mode 0600 (-EACCES
// otherwise) and exactly the given size (-EINVAL otherwise). 0 or -errno
// (-ENOENT when there is none). Readers do not keep a block alive: when its
// owner is gone and a new owner replaces it, they must open again.
int plat_shm_open(const char* name, size_t size, PLAT_SHM* shm);
// Unmaps; the owner also removes the name.
void plat_shm_close(PLAT_SHM* shm);
// Exclusive lock around an update (blocks); readers that need a consistent
// view take it too. Excludes other processes and other threads; lock and
// unlock on the same thread, not nested for the same block.
void plat_shm_lock(PLAT_SHM* shm);
void plat_shm_unlock(PLAT_SHM* shm);
// The POSIX name used for a block name.
void plat_shm_object_name(const char* name, char* out, size_t size);
