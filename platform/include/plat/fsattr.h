// File attributes, file times, copies, deletes and directory searches as the
// system knows them from Windows, on Linux file systems.
//
// Attributes. Read-only is a file without any write permission bit (setting
// it takes all write bits away, clearing it gives the owner write access
// back). Hidden, system and archive live in the extended attribute
// "user.trov.attrib" (a decimal number of these bits); a name that starts
// with a dot counts as hidden as well. On a file system without user
// extended attributes only read-only and the leading dot are represented:
// setting hidden (on a name without a dot), system or archive fails there.
//
// Times are "file times": 100-nanosecond ticks since 1 January 1601 UTC.
// The creation time is the extended attribute "user.trov.ctime" (seconds
// and nanoseconds since 1970, "%lld.%09ld") when a program has set one,
// else the file's birth time where the file system records it, else the
// last-write time. Setting a creation time stores it in that attribute; a
// file system without user extended attributes keeps no creation time and
// the request is dropped without failing the other times.
//
// Paths are Linux paths (UTF-8) unless a function says otherwise; results are
// 0 on success and -errno on failure.
#pragma once
#include <cstdint>
#include <string>

#define PLAT_ATTR_READONLY 0x01u
#define PLAT_ATTR_HIDDEN 0x02u
#define PLAT_ATTR_SYSTEM 0x04u
#define PLAT_ATTR_DIRECTORY 0x10u
#define PLAT_ATTR_ARCHIVE 0x20u
// The bits a caller may set or clear.
#define PLAT_ATTR_CHANGEABLE (PLAT_ATTR_READONLY | PLAT_ATTR_HIDDEN | PLAT_ATTR_SYSTEM | PLAT_ATTR_ARCHIVE)

// True when the file system holding `path` keeps user extended attributes.
bool plat_fs_has_user_xattr(const char* path);

// The attribute bits of a file or folder (symbolic links followed).
int plat_fs_get_attrib(const char* path, unsigned* attrib);
// Adds the changeable bits of `set`, then removes those of `clear`; other
// bits of the words are ignored, other attributes of the file kept.
int plat_fs_change_attrib(const char* path, unsigned set, unsigned clear);

struct PLAT_FILE_TIMES {
    int64_t creation;
    int64_t access;
    int64_t write;
};
// The three times of a file or folder (UTC file times).
int plat_fs_get_times(const char* path, PLAT_FILE_TIMES* out);
// Sets the times given (null keeps the file's). Works on read-only files and
// folders alike.
int plat_fs_set_times(const char* path, const int64_t* creation, const int64_t* access,
                      const int64_t* write);

// Copies a regular file. The copy keeps the permission bits, the attributes
// and the last-write time of the source. With fail_if_exists an existing
// target gives -EEXIST (the target is created exclusively); otherwise an
// existing target is replaced as a whole (a read-only target: -EACCES, a
// folder: -EISDIR). The copy is committed to the disk; a failed copy leaves
// no partial file behind and an old target untouched.
int plat_fs_copy_keep(const char* from, const char* to, bool fail_if_exists);
// Deletes a file. A read-only file only with `force` (which clears its
// read-only and archive attributes first): -EACCES otherwise, whoever the
// caller is. A folder is never deleted (-EISDIR).
int plat_fs_remove(const char* path, bool force);

// DOS/Windows name patterns: '*' any run of characters, '?' one character,
// letters compared without regard to case (code page 850 letters included).
// A pattern ending in ".*" also matches names without a dot ("*.*" matches
// every name), one ending in a single "." matches only names without a dot.
// Both texts in code page 850.
bool plat_dos_pattern_match(const char* pattern, const char* name);

// Directory search. The pattern is a system path (code page 850, either
// separator, drive letters, folders found without regard to case) whose
// last component may hold wildcards. Entries come in byte order of their
// names, "." and ".." included as Windows lists them, with
// the attributes and times of what they name.
struct PLAT_FIND_ENTRY {
    std::string name; // code page 850, no folder
    unsigned attrib;
    PLAT_FILE_TIMES times;
    uint64_t size; // 0 for folders
};
struct PLAT_FIND;
// Null when the folder cannot be read or nothing matches; otherwise the
// first entry is in `first`.
PLAT_FIND* plat_fs_find_first(const char* pattern, PLAT_FIND_ENTRY* first);
// False at the end.
bool plat_fs_find_next(PLAT_FIND* find, PLAT_FIND_ENTRY* entry);
void plat_fs_find_close(PLAT_FIND* find);

// File times and Unix times.
int64_t plat_filetime_from_unix(int64_t seconds, long nanoseconds);
void plat_filetime_to_unix(int64_t filetime, int64_t* seconds, long* nanoseconds);
// UTC to local time by the time zone database (the zone of TZ, read anew on
// every call). False when the value is outside what the zone rules cover.
bool plat_filetime_to_local(int64_t utc, int64_t* local);
// Local time to UTC: for a local value t with L = plat_filetime_to_local(t)
// (t taken as if it were UTC), the result is 2t - L. In the hour a summer
// time change skips or repeats this gives the offset that applies at t read
// as UTC, exactly as the system has always converted.
bool plat_filetime_from_local(int64_t local, int64_t* utc);
