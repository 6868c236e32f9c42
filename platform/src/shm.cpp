// Shared memory private to the user. A block is a POSIX shared memory object
// "/trov-<uid>-<name>", mode 0600, that only its owner creates.
//
// Two locks, on separate lock spaces of the same object:
// - Liveness: the owner holds a shared flock() on its descriptor for as long
//   as the block is open. When the owner dies the kernel drops it, so a
//   creator that can take an exclusive flock() knows the block is stale and
//   may replace it. Readers take no flock, so they never keep a dead owner's
//   block alive (they keep their mapping of the old block).
// - Updates: an open-file-description lock (fcntl F_OFD_SETLKW) on the first
//   byte, which does not interact with flock(). It excludes other open
//   descriptions, that is other processes and other opens in this process;
//   threads sharing one PLAT_SHM are excluded by a mutex per block name.
#include "plat/shm.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool valid_name(const char* name) {
    if (!name || !*name) return false;
    for (const char* p = name; *p; ++p)
        if (*p == '/') return false;
    return true;
}

// 0 and the object name, or -errno.
int object_name(const char* name, char* out, size_t size) {
    if (!valid_name(name)) return -EINVAL;
    int n = std::snprintf(out, size, "/trov-%u-%s", unsigned(geteuid()), name);
    if (n < 0 || size_t(n) >= size || n > 255) return -ENAMETOOLONG;
    return 0;
}

// True when the name still refers to the object open on fd.
bool names_object(const char* obj, int fd) {
    int other = shm_open(obj, O_RDONLY | O_CLOEXEC, 0);
    if (other < 0) return false;
    struct stat a, b;
    bool same = fstat(fd, &a) == 0 && fstat(other, &b) == 0 && a.st_dev == b.st_dev &&
                a.st_ino == b.st_ino;
    close(other);
    return same;
}

int map_block(int fd, size_t size, PLAT_SHM* shm) {
    void* a = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (a == MAP_FAILED) return -errno;
    shm->addr = a;
    shm->size = size;
    shm->fd = fd;
    return 0;
}

std::mutex& block_mutex(const char* obj) {
    static std::mutex* guard = new std::mutex;
    static auto* table = new std::map<std::string, std::mutex*>;
    std::lock_guard<std::mutex> lk(*guard);
    std::mutex*& m = (*table)[obj];
    if (!m) m = new std::mutex;
    return *m;
}

int ofd_lock(int fd, short type) {
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 1;
    for (;;) {
        if (fcntl(fd, type == F_UNLCK ? F_OFD_SETLK : F_OFD_SETLKW, &fl) == 0) return 0;
        if (errno != EINTR) return -errno;
    }
}

} // namespace

void plat_shm_object_name(const char* name, char* out, size_t size) {
    if (!out || size == 0) return;
    if (object_name(name, out, size) != 0) out[0] = 0;
}

int plat_shm_create(const char* name, size_t size, PLAT_SHM* shm) {
    if (!shm) return -EINVAL;
    *shm = PLAT_SHM{};
    if (size == 0) return -EINVAL;
    char obj[sizeof shm->name];
    int rc = object_name(name, obj, sizeof obj);
    if (rc) return rc;

    // A few rounds: a stale block is removed, then the name is tried again;
    // someone else may win that race, and then theirs is the live block.
    for (int round = 0; round < 4; ++round) {
        int fd = shm_open(obj, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            // The umask cannot widen 0600, but say it explicitly all the same.
            if (fchmod(fd, 0600) != 0 || flock(fd, LOCK_SH) != 0) {
                int e = errno;
                shm_unlink(obj);
                close(fd);
                return -e;
            }
            // Between creating and locking, a creator in another process may
            // have taken the still unlocked block for stale and replaced it.
            if (!names_object(obj, fd)) {
                close(fd);
                continue;
            }
            if (ftruncate(fd, off_t(size)) != 0 || (rc = map_block(fd, size, shm)) != 0) {
                int e = rc ? -rc : errno;
                shm_unlink(obj);
                close(fd);
                *shm = PLAT_SHM{};
                return -e;
            }
            shm->owner = true;
            std::snprintf(shm->name, sizeof shm->name, "%s", obj);
            return 0;
        }
        if (errno != EEXIST) return -errno;

        int old = shm_open(obj, O_RDWR | O_CLOEXEC, 0);
        if (old < 0) {
            if (errno == ENOENT) continue;
            return -errno;
        }
        struct stat st;
        if (fstat(old, &st) != 0 || st.st_uid != geteuid()) {
            // Somebody else's object under our name: never touched.
            close(old);
            return -EACCES;
        }
        if (flock(old, LOCK_EX | LOCK_NB) != 0) {
            close(old);
            return -EEXIST; // its owner is alive
        }
        if (names_object(obj, old)) shm_unlink(obj);
        close(old);
    }
    return -EEXIST;
}

int plat_shm_open(const char* name, size_t size, PLAT_SHM* shm) {
    if (!shm) return -EINVAL;
    *shm = PLAT_SHM{};
    if (size == 0) return -EINVAL;
    char obj[sizeof shm->name];
    int rc = object_name(name, obj, sizeof obj);
    if (rc) return rc;
    int fd = shm_open(obj, O_RDWR | O_CLOEXEC, 0);
    if (fd < 0) return -errno;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        int e = errno;
        close(fd);
        return -e;
    }
    if (st.st_uid != geteuid() || (st.st_mode & 07777) != 0600) {
        close(fd);
        return -EACCES;
    }
    if (st.st_size != off_t(size)) {
        close(fd);
        return -EINVAL;
    }
    if ((rc = map_block(fd, size, shm)) != 0) {
        close(fd);
        *shm = PLAT_SHM{};
        return rc;
    }
    std::snprintf(shm->name, sizeof shm->name, "%s", obj);
    return 0;
}

void plat_shm_close(PLAT_SHM* shm) {
    if (!shm) return;
    if (shm->addr) munmap(shm->addr, shm->size);
    if (shm->fd >= 0) {
        // Only our own block goes: the name may meanwhile stand for another.
        if (shm->owner && shm->name[0] && names_object(shm->name, shm->fd))
            shm_unlink(shm->name);
        close(shm->fd); // drops the liveness lock
    }
    *shm = PLAT_SHM{};
}

void plat_shm_lock(PLAT_SHM* shm) {
    if (!shm || shm->fd < 0) return;
    block_mutex(shm->name).lock();
    ofd_lock(shm->fd, F_WRLCK);
}

void plat_shm_unlock(PLAT_SHM* shm) {
    if (!shm || shm->fd < 0) return;
    ofd_lock(shm->fd, F_UNLCK);
    block_mutex(shm->name).unlock();
}
