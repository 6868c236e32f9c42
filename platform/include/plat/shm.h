// Shared memory private to the user: POSIX objects named
// "/trov-<uid>-<name>", mode 0600. The owner creates (exclusively), the
// others open with a size check. Updates are locked.
//
// A block lives as long as its owner holds it. Once the owner has ended
// (closed it, or died) the block counts as absent for everybody: it cannot
// be opened (-ENOENT), plat_shm_live() says 0 to those still holding it,
// and its name does not stay behind: the owner's close and its exit remove
// it, and where the owner could not (it was killed) whoever meets the
// stale block removes it: an opener, the next creator of its name (or of
// the name it is tagged under: "<name>-<tag>"), a holder letting go of it.
#pragma once
#include <cstddef>

struct PLAT_SHM {
    void* addr = nullptr;
    size_t size = 0;
    int fd = -1;
    bool owner = false;
    char name[128] = {};
};

// Creates the block (zero-filled) and holds it until closed or until this
// process ends. A block left behind under the name by an owner that has
// ended is replaced; a live one: -EEXIST. Stale blocks of this user named
// "<name>-..." go too. An object of another user under the name is never
// touched: -EACCES. 0 or -errno; a name with '/' or too long: -EINVAL /
// -ENAMETOOLONG.
int plat_shm_create(const char* name, size_t size, PLAT_SHM* shm);
// Opens an existing block; it must belong to us and have mode 0600 (-EACCES
// otherwise) and exactly the given size (-EINVAL otherwise). 0 or -errno
// (-ENOENT when there is none, or its owner has ended). Readers do not
// keep a block alive: when its owner is gone, plat_shm_live() says so and
// a new owner's block must be opened anew.
int plat_shm_open(const char* name, size_t size, PLAT_SHM* shm);
// 1 while the block's owner holds it (always for the owner's own handle),
// 0 when it has ended or the handle is not open.
int plat_shm_live(const PLAT_SHM* shm);
// Unmaps; the owner also removes the name, and so does a reader whose
// block's owner has ended.
void plat_shm_close(PLAT_SHM* shm);
// Removes the names of the blocks this process created and still holds
// (their memory stays mapped); done by exit() as well. For an end that
// skips the exit handlers (_Exit).
void plat_shm_remove_owned();
// Exclusive lock around an update (blocks); readers that need a consistent
// view take it too. Excludes other processes and other threads; lock and
// unlock on the same thread, not nested for the same block.
void plat_shm_lock(PLAT_SHM* shm);
void plat_shm_unlock(PLAT_SHM* shm);
// The POSIX name used for a block name.
void plat_shm_object_name(const char* name, char* out, size_t size);
