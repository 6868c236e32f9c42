// Files with the guarantees the system's code expects from Windows: a rename
// never replaces an existing file, a file delete never removes a directory,
// and a flush reaches the disk. All paths here are Linux paths (UTF-8);
// callers map system paths with plat_path_to_native/plat_native first.
// Results are 0 (or a byte count) on success and -errno on failure.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sys/types.h>

enum PLAT_FS_MODE {
    PLAT_FS_READ = 0,       // existing file, read only
    PLAT_FS_READWRITE = 1,  // existing file, read and write
    PLAT_FS_CREATE_NEW = 2, // new file, read and write; -EEXIST when the name exists
};

// Opens with close-on-exec (children never inherit index or record files).
// Returns the descriptor or -errno.
int plat_fs_open(const char* path, int mode, unsigned perm = 0666);
// 0 or -errno. The descriptor is gone in either case (no retry on EINTR:
// Linux has released it already).
int plat_fs_close(int fd);

// One read or write at the current position, retried on EINTR: the count
// (short at end of file or when the kernel says so) or -errno.
ssize_t plat_fs_read(int fd, void* buf, size_t len);
ssize_t plat_fs_write(int fd, const void* buf, size_t len);
// Positioned and complete: loops until `len` bytes are moved, end of file
// (reads), or an error. Returns the bytes moved (short only at end of file)
// or -errno when nothing could be moved because of an error. The file
// position is not used nor changed.
ssize_t plat_fs_pread(int fd, void* buf, size_t len, int64_t offset);
ssize_t plat_fs_pwrite(int fd, const void* buf, size_t len, int64_t offset);
// Sets the file position (whence as lseek); the new position or -errno.
int64_t plat_fs_seek(int fd, int64_t offset, int whence);
// The file's length or -errno.
int64_t plat_fs_size(int fd);

// Commits the file's data and metadata to the disk (fsync).
int plat_fs_sync(int fd);
// Writes the stream's buffer and commits it (fflush + fsync).
int plat_fs_flush_stream(FILE* stream);

// Renames a file or folder; never replaces: -EEXIST when `to` exists
// (atomic where the file system supports it, otherwise through a hard link
// for files).
int plat_fs_rename_noreplace(const char* from, const char* to);
// Deletes a file (or a symbolic link); -EISDIR for a folder, which stays.
int plat_fs_delete_file(const char* path);
// True when something of that name exists (a dangling link counts).
bool plat_fs_exists(const char* path);
bool plat_fs_is_dir(const char* path);
// Copies a regular file to a new file (never replaces: -EEXIST) and commits
// the copy. A failed copy leaves no partial file behind.
int plat_fs_copy_file(const char* from, const char* to);
