// The recursive delete works through directory handles (openat, unlinkat
// with AT_SYMLINK_NOFOLLOW semantics): a link placed in a shared project
// folder cannot lead the delete into another tree, and a directory renamed
// while the walk runs is not followed by name.
#include "dirtree.h"

#include "plat/path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// Empties the directory open as `fd` (closed here); true when it is empty.
// A folder on another file system (a mount inside the tree) is left alone.
bool empty_directory(int fd, dev_t device) {
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return false;
    }
    bool empty = true;
    // Directories first, then the files, as the desk always did; the order
    // does not matter for the result.
    while (struct dirent* d = readdir(dir)) {
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
        struct stat st;
        if (fstatat(dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            empty = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            if (st.st_dev != device) {
                empty = false;
                continue;
            }
            const int sub = openat(dirfd(dir), d->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0 && errno == EACCES) {
                fchmodat(dirfd(dir), d->d_name, 0700, 0);
            }
            const int again =
                sub >= 0 ? sub : openat(dirfd(dir), d->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (again < 0 || !empty_directory(again, device) || unlinkat(dirfd(dir), d->d_name, AT_REMOVEDIR) != 0)
                empty = false;
            continue;
        }
        // A read-only file is made writable first, as on the desk's own
        // systems; a link is removed itself, its target stays.
        if (S_ISREG(st.st_mode) && (st.st_mode & 0200) == 0) fchmodat(dirfd(dir), d->d_name, 0700, 0);
        if (unlinkat(dirfd(dir), d->d_name, 0) != 0) empty = false;
    }
    closedir(dir);
    return empty;
}

} // namespace

int Remove_Directory_Tree(char* buffer, int length) {
    if (!buffer || length <= 0) return 0;
    std::string path(buffer, static_cast<size_t>(length));
    const size_t nul = path.find('\0');
    if (nul != std::string::npos) path.resize(nul);
    while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    // Nothing but a drive or a separator left: a root, never deleted.
    if (path.empty() || (path.size() == 2 && path[1] == ':')) return 0;
    std::string native = plat_native(path);
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    if (native.empty() || native == "/" || native == "." || native == "..") return 0;
    {
        // A drive's root maps to a folder: that one is not deleted either.
        const std::string normal = plat_path_normalize(native);
        PLAT_DRIVE drive;
        if (plat_drive_of_native(normal, &drive) && drive.root == normal) return 0;
    }
    struct stat st;
    if (lstat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
    const int fd = open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return 0;
    if (!empty_directory(fd, st.st_dev)) return 0;
    return rmdir(native.c_str()) == 0 ? 1 : 0;
}
