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

// Creates the block (zero-filled). A block left behind by an owner that is
// gone (no live locker) is replaced; a live one: -EEXIST. 0 or -errno.
int plat_shm_create(const char* name, size_t size, PLAT_SHM* shm);
// Opens an existing block; it must belong to us, have mode 0600 and exactly
// the given size (-EINVAL otherwise). 0 or -errno.
int plat_shm_open(const char* name, size_t size, PLAT_SHM* shm);
// Unmaps; the owner also removes the name.
void plat_shm_close(PLAT_SHM* shm);
// Exclusive lock around an update (blocks); readers that need a consistent
// view take it too.
void plat_shm_lock(PLAT_SHM* shm);
void plat_shm_unlock(PLAT_SHM* shm);
// The POSIX name used for a block name.
void plat_shm_object_name(const char* name, char* out, size_t size);
