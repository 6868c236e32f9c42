// Files with Windows' guarantees on Linux calls.
#include "plat/fs.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Wraps Linux file calls so that errors come back as negative errno values and interrupted calls
// are repeated. Descriptors opened here are passed to the read, write, seek and sync functions and
// given back through plat_fs_close. On top of these stand the operations with extra guarantees:
// renaming without replacing, deleting files but not folders, and copying to a name that must be
// new.
int plat_fs_open(const char* path, int mode, unsigned perm)
{
    if (!path || !*path) return -ENOENT;
    int flags = O_CLOEXEC;
    switch (mode) {
    case PLAT_FS_READ: flags |= O_RDONLY; break;
    case PLAT_FS_READWRITE: flags |= O_RDWR; break;
    case PLAT_FS_CREATE_NEW: flags |= O_RDWR | O_CREAT | O_EXCL; break;
    default: return -EINVAL;
    }
    int fd;
    do {
        fd = ::open(path, flags, static_cast<mode_t>(perm));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -errno;
    // Linux opens a folder for reading without complaint, so it has to be caught afterwards. A
    // file just created with O_EXCL cannot be one.
    if (mode != PLAT_FS_CREATE_NEW) {
        // Windows opens no folders as files; neither do we.
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(fd);
            return -EISDIR;
        }
    }
    return fd;
}

int plat_fs_close(int fd)
{
    if (fd < 0) return -EBADF;
    // Linux has released the descriptor even when close reports EINTR. Trying again could close a
    // number another thread has just been given.
    return ::close(fd) == 0 ? 0 : (errno == EINTR ? 0 : -errno);
}

// One successful call may return fewer bytes than asked for; plat_fs_pread is the variant that
// goes on until the buffer is full.
ssize_t plat_fs_read(int fd, void* buf, size_t len)
{
    ssize_t n;
    do {
        n = ::read(fd, buf, len);
    } while (n < 0 && errno == EINTR);
    return n < 0 ? -errno : n;
}

ssize_t plat_fs_write(int fd, const void* buf, size_t len)
{
    ssize_t n;
    do {
        n = ::write(fd, buf, len);
    } while (n < 0 && errno == EINTR);
    return n < 0 ? -errno : n;
}

// Reads until len bytes or the end of the file, without moving the file position. If an error
// follows some data, the count so far is returned: 4096 bytes and then EIO give 4096, and the
// error is not reported by this call.
ssize_t plat_fs_pread(int fd, void* buf, size_t len, int64_t offset)
{
    if (offset < 0) return -EINVAL;
    size_t done = 0;
    char* p = static_cast<char*>(buf);
    while (done < len) {
        ssize_t n = ::pread(fd, p + done, len - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return done ? static_cast<ssize_t>(done) : -errno;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

// Counterpart of plat_fs_pread. A result below len means that writing stopped early, so callers
// must compare the two.
ssize_t plat_fs_pwrite(int fd, const void* buf, size_t len, int64_t offset)
{
    if (offset < 0) return -EINVAL;
    size_t done = 0;
    const char* p = static_cast<const char*>(buf);
    while (done < len) {
        ssize_t n = ::pwrite(fd, p + done, len - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return done ? static_cast<ssize_t>(done) : -errno;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

int64_t plat_fs_seek(int fd, int64_t offset, int whence)
{
    off_t r = ::lseek(fd, static_cast<off_t>(offset), whence);
    return r < 0 ? -errno : static_cast<int64_t>(r);
}

int64_t plat_fs_size(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0) return -errno;
    return static_cast<int64_t>(st.st_size);
}

int plat_fs_sync(int fd)
{
    int r;
    do {
        r = ::fsync(fd);
    } while (r != 0 && errno == EINTR);
    return r == 0 ? 0 : -errno;
}

int plat_fs_flush_stream(FILE* stream)
{
    if (!stream) return -EINVAL;
    // A failing fflush may leave errno at 0, and -0 would read as success; EIO takes its place.
    if (std::fflush(stream) != 0) return -(errno ? errno : EIO);
    int fd = ::fileno(stream);
    if (fd < 0) return -EBADF;
    int r = plat_fs_sync(fd);
    // Pipes and terminals cannot be committed; their data is gone from us.
    if (r == -EINVAL || r == -EROFS) return 0;
    return r;
}

int plat_fs_rename_noreplace(const char* from, const char* to)
{
    if (!from || !to || !*from || !*to) return -ENOENT;
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    int e = errno;
    // These three codes can mean that the flag is not supported. Others, EEXIST among them, are
    // final answers.
    if (e != EINVAL && e != ENOSYS && e != EOPNOTSUPP) return -e;
    // The file system lacks the atomic form. A hard link fails on an
    // existing name, so a file still cannot be replaced.
    struct stat st;
    if (::lstat(from, &st) != 0) return -errno;
    if (!S_ISDIR(st.st_mode)) {
        if (::link(from, to) != 0) return -errno;
        // For a moment the file has both names. If the old one cannot be removed, the new one is
        // taken back, so a failure leaves the original state.
        if (::unlink(from) != 0) {
            e = errno;
            ::unlink(to);
            return -e;
        }
        return 0;
    }
    // Folders cannot be hard-linked, so here the target name is looked up before a plain rename.
    if (::lstat(to, &st) == 0) return -EEXIST;
    return ::rename(from, to) == 0 ? 0 : -errno;
}

int plat_fs_delete_file(const char* path)
{
    if (!path || !*path) return -ENOENT;
    struct stat st;
    // lstat looks at the link itself: a link to a folder can be deleted here, and the folder is
    // not touched.
    if (::lstat(path, &st) != 0) return -errno;
    if (S_ISDIR(st.st_mode)) return -EISDIR;
    return ::unlink(path) == 0 ? 0 : -errno;
}

bool plat_fs_exists(const char* path)
{
    struct stat st;
    // A link whose target is missing still counts as existing, because the name is taken.
    // plat_fs_is_dir follows links instead.
    return path && *path && ::lstat(path, &st) == 0;
}

bool plat_fs_is_dir(const char* path)
{
    struct stat st;
    return path && *path && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

int plat_fs_copy_file(const char* from, const char* to)
{
    int in = plat_fs_open(from, PLAT_FS_READ);
    if (in < 0) return in;
    struct stat st;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        plat_fs_close(in);
        return -EINVAL;
    }
    int out = plat_fs_open(to, PLAT_FS_CREATE_NEW, st.st_mode & 0777);
    if (out < 0) {
        plat_fs_close(in);
        return out;
    }
    char buf[65536];
    int64_t pos = 0;
    int result = 0;
    for (;;) {
        ssize_t n = plat_fs_pread(in, buf, sizeof buf, pos);
        if (n < 0) {
            result = static_cast<int>(n);
            break;
        }
        if (n == 0) break;
        ssize_t w = plat_fs_pwrite(out, buf, static_cast<size_t>(n), pos);
        // plat_fs_pwrite already repeats partial writes, so a short count here means that it met
        // an error or no progress.
        if (w != n) {
            result = w < 0 ? static_cast<int>(w) : -EIO;
            break;
        }
        pos += n;
    }
    if (result == 0) result = plat_fs_sync(out);
    int rc = plat_fs_close(out);
    if (result == 0) result = rc;
    plat_fs_close(in);
    // Reached only after this call created the target itself, so removing the incomplete copy
    // cannot hit an older file.
    if (result != 0) ::unlink(to);
    return result;
}
