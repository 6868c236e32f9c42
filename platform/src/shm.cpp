// Shared memory private to the user. A block is a POSIX shared memory object
// "/trov-<uid>-<name>", mode 0600, that only its owner creates.
//
// Two kinds of record lock (open-file-description locks, fcntl F_OFD_*), on
// separate bytes of the object:
// - Liveness, byte 1: the owner holds a read lock on it for as long as its
//   block is open. When the owner dies the kernel drops it, so anybody can
//   ask (F_OFD_GETLK, which takes nothing) whether the owner still lives.
//   A block whose owner has ended counts as absent: opening it says
//   -ENOENT, and whoever meets it removes its name (an opener, a creator of
//   the name or of a name tagged under it, a holder letting go of it), so
//   that no block outlives its owner in /dev/shm for long.
// - Updates, byte 0: an exclusive lock (F_OFD_SETLKW). It excludes other open
//   descriptions, that is other processes and other opens in this process;
//   threads sharing one PLAT_SHM are excluded by a mutex per block name.
//
// A new block is made unnamed (O_TMPFILE in /dev/shm, where the C library
// keeps shared memory objects), locked and sized first and only then linked
// under its name, which fails when the name is taken: nobody ever sees a
// block of the name without its owner's lock and takes it for stale.
#include "plat/shm.h"
#include "plat/shmevent.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr off_t k_update_byte = 0;
constexpr off_t k_owner_byte = 1;
// Where shm_open() keeps the objects (glibc on Linux).
constexpr const char* k_shm_dir = "/dev/shm";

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
    int other = shm_open(obj, O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0);
    if (other < 0) return false;
    struct stat a, b;
    bool same = fstat(fd, &a) == 0 && fstat(other, &b) == 0 && a.st_dev == b.st_dev &&
                a.st_ino == b.st_ino;
    close(other);
    return same;
}

// Removes the name when it still stands for the object open on fd (a new
// owner may have put its block there meanwhile).
void remove_name(const char* obj, int fd) {
    if (names_object(obj, fd)) shm_unlink(obj);
}

int ofd_lock(int fd, int cmd, short type, off_t at) {
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = at;
    fl.l_len = 1;
    for (;;) {
        if (fcntl(fd, cmd, &fl) == 0) return 0;
        if (errno != EINTR) return -errno;
    }
}

// True while another open description (the owner's) holds the liveness
// lock. A description does not see its own locks: never asked of the
// owner's handle. When the kernel cannot say, the owner counts as alive,
// so that nothing live is ever removed.
bool owner_alive(int fd) {
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = k_owner_byte;
    fl.l_len = 1;
    if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return true;
    return fl.l_type != F_UNLCK;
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

// ---- the blocks this process owns, removed at its end ----------------------------------------
//
// An owner that ends through exit() without closing its block (any of a
// program's many ways out) still removes its name. Kept by process: a child
// forked from an owner inherits the list and the exit handler, but the
// blocks are not its own.

struct Owned {
    std::string obj;
    dev_t dev;
    ino_t ino;
    pid_t pid;
};

std::mutex& owned_mutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}
std::vector<Owned>& owned() {
    static auto* list = new std::vector<Owned>;
    return *list;
}

void remove_owned_at_exit() { plat_shm_remove_owned(); }

void remember_owned(const char* obj, int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return;
    static std::once_flag once;
    std::call_once(once, [] { std::atexit(remove_owned_at_exit); });
    std::lock_guard<std::mutex> lk(owned_mutex());
    owned().push_back({obj, st.st_dev, st.st_ino, getpid()});
}

void forget_owned(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return;
    std::lock_guard<std::mutex> lk(owned_mutex());
    auto& list = owned();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].dev == st.st_dev && list[i].ino == st.st_ino && list[i].pid == getpid()) {
            list.erase(list.begin() + long(i));
            return;
        }
}

// ---- creating ---------------------------------------------------------------------------------

constexpr int k_no_unnamed = 1; // unnamed objects cannot be made here: create by name

// Makes the block unnamed, with the owner's lock and its size, and links
// it under obj. 0 (shm filled in), -EEXIST when the name is taken,
// k_no_unnamed, or -errno.
int create_linked(const char* obj, size_t size, PLAT_SHM* shm) {
    int fd = open(k_shm_dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) return errno == EOPNOTSUPP || errno == EISDIR || errno == ENOENT ? k_no_unnamed : -errno;
    int rc = 0;
    // The umask cannot widen 0600, but say it explicitly all the same.
    if (fchmod(fd, 0600) != 0 || ftruncate(fd, off_t(size)) != 0) rc = -errno;
    if (!rc) rc = ofd_lock(fd, F_OFD_SETLK, F_RDLCK, k_owner_byte);
    if (rc) {
        close(fd);
        return rc;
    }
    char from[64];
    std::snprintf(from, sizeof from, "/proc/self/fd/%d", fd);
    const std::string to = std::string(k_shm_dir) + obj;
    if (linkat(AT_FDCWD, from, AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        const int e = errno;
        close(fd);
        if (e == EEXIST) return -EEXIST;
        return e == ENOENT || e == EPERM || e == EOPNOTSUPP || e == EXDEV ? k_no_unnamed : -e;
    }
    // Linked, but the C library must find it under the name too.
    if (!names_object(obj, fd)) {
        unlink(to.c_str());
        close(fd);
        return k_no_unnamed;
    }
    if ((rc = map_block(fd, size, shm)) != 0) {
        remove_name(obj, fd);
        close(fd);
        *shm = PLAT_SHM{};
        return rc;
    }
    return 0;
}

// The same by name (O_EXCL), where unnamed objects cannot be made: the
// block is briefly there without its owner's lock, and a creator or
// opener in another process may take it for stale and remove the name;
// after locking, the name is checked and the creation tried again.
// 0, -EEXIST, -EAGAIN (the name was taken from under us), or -errno.
int create_named(const char* obj, size_t size, PLAT_SHM* shm) {
    int fd = shm_open(obj, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return -errno;
    int rc = 0;
    if (fchmod(fd, 0600) != 0) rc = -errno;
    if (!rc) rc = ofd_lock(fd, F_OFD_SETLK, F_RDLCK, k_owner_byte);
    if (rc) {
        remove_name(obj, fd);
        close(fd);
        return rc;
    }
    if (!names_object(obj, fd)) {
        close(fd);
        return -EAGAIN;
    }
    if (ftruncate(fd, off_t(size)) != 0 || (rc = map_block(fd, size, shm)) != 0) {
        int e = rc ? -rc : errno;
        remove_name(obj, fd);
        close(fd);
        *shm = PLAT_SHM{};
        return -e;
    }
    return 0;
}

// Removes the blocks of this user whose name is obj followed by "-" (the
// same block tagged for a test or another desk) and whose owner has ended.
void remove_stale_tagged(const char* obj) {
    DIR* d = opendir(k_shm_dir);
    if (!d) return;
    const char* base = obj + 1; // without the '/'
    const size_t n = std::strlen(base);
    while (dirent* e = readdir(d)) {
        if (std::strncmp(e->d_name, base, n) != 0 || e->d_name[n] != '-') continue;
        const std::string other = std::string("/") + e->d_name;
        int fd = shm_open(other.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0);
        if (fd < 0) continue;
        struct stat st;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && !owner_alive(fd))
            remove_name(other.c_str(), fd);
        close(fd);
    }
    closedir(d);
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
    bool unnamed = true;
    for (int round = 0; round < 4; ++round) {
        rc = unnamed ? create_linked(obj, size, shm) : -EEXIST;
        if (rc == k_no_unnamed) unnamed = false;
        if (!unnamed) rc = create_named(obj, size, shm);
        if (rc == 0) {
            shm->owner = true;
            std::snprintf(shm->name, sizeof shm->name, "%s", obj);
            remember_owned(obj, shm->fd);
            remove_stale_tagged(obj);
            return 0;
        }
        if (rc == -EAGAIN) continue;
        if (rc != -EEXIST) return rc;

        int old = shm_open(obj, O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0);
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
        if (owner_alive(old)) {
            close(old);
            return -EEXIST;
        }
        remove_name(obj, old);
        close(old);
    }
    return -EEXIST;
}

namespace {

// The checks every opener makes on a block it found under obj (open on
// fd): ours and private (-EACCES), of the size wanted (exact, or at least
// min_size when exact is 0: -EINVAL), its owner alive (-ENOENT; the stale
// block's name is removed). 0 and its size in *size.
int check_opened(const char* obj, int fd, size_t exact, size_t min_size, size_t* size) {
    struct stat st;
    if (fstat(fd, &st) != 0) return -errno;
    // Ours and private, or not at all: another user's object, or one that
    // others may write, could feed us anything.
    if (st.st_uid != geteuid() || (st.st_mode & 07777) != 0600) return -EACCES;
    if (exact ? st.st_size != off_t(exact) : st.st_size <= 0 || size_t(st.st_size) < min_size)
        return -EINVAL;
    if (!owner_alive(fd)) {
        remove_name(obj, fd);
        return -ENOENT;
    }
    *size = size_t(st.st_size);
    return 0;
}

} // namespace

int plat_shm_open(const char* name, size_t size, PLAT_SHM* shm) {
    if (!shm) return -EINVAL;
    *shm = PLAT_SHM{};
    if (size == 0) return -EINVAL;
    char obj[sizeof shm->name];
    int rc = object_name(name, obj, sizeof obj);
    if (rc) return rc;
    int fd = shm_open(obj, O_RDWR | O_CLOEXEC, 0);
    if (fd < 0) return -errno;
    size_t have = 0;
    if ((rc = check_opened(obj, fd, size, 0, &have)) != 0 || (rc = map_block(fd, size, shm)) != 0) {
        close(fd);
        *shm = PLAT_SHM{};
        return rc;
    }
    std::snprintf(shm->name, sizeof shm->name, "%s", obj);
    return 0;
}

int plat_shm_open_any(const char* name, size_t min_size, bool writable, PLAT_SHM* shm) {
    if (!shm) return -EINVAL;
    *shm = PLAT_SHM{};
    if (!valid_name(name)) return -EINVAL;
    if (std::strlen(name) > plat_shm_max_name()) return -ENAMETOOLONG;
    char obj[sizeof shm->name];
    if (object_name(name, obj, sizeof obj) != 0) return -ENAMETOOLONG;
    int fd = shm_open(obj, (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC, 0);
    if (fd < 0) return -errno;
    size_t size = 0;
    int rc = check_opened(obj, fd, 0, min_size, &size);
    if (rc) {
        close(fd);
        return rc;
    }
    void* a = mmap(nullptr, size, PROT_READ | (writable ? PROT_WRITE : 0), MAP_SHARED, fd, 0);
    if (a == MAP_FAILED) {
        int e = errno;
        close(fd);
        return -e;
    }
    shm->addr = a;
    shm->size = size;
    shm->fd = fd;
    shm->owner = false;
    std::snprintf(shm->name, sizeof shm->name, "%s", obj);
    return 0;
}

int plat_shm_live(const PLAT_SHM* shm) {
    if (!shm || shm->fd < 0) return 0;
    return shm->owner || owner_alive(shm->fd) ? 1 : 0;
}

void plat_shm_close(PLAT_SHM* shm) {
    if (!shm) return;
    if (shm->addr) munmap(shm->addr, shm->size);
    if (shm->fd >= 0) {
        // Only our own block goes: the name may meanwhile stand for
        // another. A reader lets go of a block whose owner has ended: it
        // may be the last one holding it.
        if (shm->owner) forget_owned(shm->fd);
        if (shm->name[0] && (shm->owner || !owner_alive(shm->fd))) remove_name(shm->name, shm->fd);
        close(shm->fd); // the owner's: drops the liveness lock
    }
    *shm = PLAT_SHM{};
}

void plat_shm_remove_owned() {
    std::lock_guard<std::mutex> lk(owned_mutex());
    auto& list = owned();
    const pid_t self = getpid();
    for (size_t i = 0; i < list.size();) {
        if (list[i].pid != self) {
            ++i;
            continue;
        }
        int fd = shm_open(list[i].obj.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0);
        struct stat st;
        if (fd >= 0 && fstat(fd, &st) == 0 && st.st_dev == list[i].dev && st.st_ino == list[i].ino)
            shm_unlink(list[i].obj.c_str());
        if (fd >= 0) close(fd);
        list.erase(list.begin() + long(i));
    }
}

void plat_shm_lock(PLAT_SHM* shm) {
    if (!shm || shm->fd < 0) return;
    block_mutex(shm->name).lock();
    ofd_lock(shm->fd, F_OFD_SETLKW, F_WRLCK, k_update_byte);
}

void plat_shm_unlock(PLAT_SHM* shm) {
    if (!shm || shm->fd < 0) return;
    ofd_lock(shm->fd, F_OFD_SETLK, F_UNLCK, k_update_byte);
    block_mutex(shm->name).unlock();
}
