// File attributes, times, copies, deletes and directory searches with the
// meaning the system's code gives them.
#include "plat/fsattr.h"

#include "plat/fs.h"
#include "plat/path.h"
#include "plat/text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

// Maps Windows-style attributes, file times and wildcard searches onto Linux files. Read-only
// comes from the write permission bits, while hidden, system, archive and a set creation time live
// in extended attributes; a leading dot also reads as hidden. Times are handled as 100-nanosecond
// ticks since 1601 and converted at the edges. A search takes a snapshot of matching names on
// opening and looks up their details one at a time. Copying and removing build on the same
// attribute rules.
const char kAttribName[] = "user.trov.attrib";
const char kCtimeName[] = "user.trov.ctime";
// The bits with no Linux counterpart. Directory and read-only are derived from the file mode and
// must not be stored, or the two sources could disagree.
constexpr unsigned kXattrBits = PLAT_ATTR_HIDDEN | PLAT_ATTR_SYSTEM | PLAT_ATTR_ARCHIVE;
constexpr int64_t kTicksPerSecond = 10000000;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t kEpochDelta = 11644473600LL;

// Tells "this file system keeps no user attributes" from ordinary failures such as a missing
// attribute or denied access.
bool no_xattr_errno(int e)
{
    return e == ENOTSUP || e == EOPNOTSUPP || e == ENOSYS;
}

// The base name of a path.
std::string base_of(const char* path)
{
    std::string p(path);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    size_t s = p.rfind('/');
    return s == std::string::npos ? p : p.substr(s + 1);
}

// The entries "." and ".." are navigation names, not hidden files.
bool dot_hidden(const std::string& base)
{
    return !base.empty() && base[0] == '.' && base != "." && base != "..";
}

// Stored hidden/system/archive bits; 0 when none are stored or the file
// system keeps none. Sets *supported when given.
unsigned read_xattr_bits(const char* path, bool* supported)
{
    // Extended attributes carry no terminating zero; one byte is held back so it can be added
    // before parsing.
    char buf[32];
    ssize_t n = ::getxattr(path, kAttribName, buf, sizeof buf - 1);
    // A missing attribute also makes getxattr fail, but with ENODATA, which still counts as
    // supported.
    if (supported) *supported = !(n < 0 && no_xattr_errno(errno));
    if (n <= 0) return 0;
    buf[n] = 0;
    return static_cast<unsigned>(std::strtoul(buf, nullptr, 10)) & kXattrBits;
}

// Runs `fn` with owner write permission on the file: Linux asks for write
// access before user extended attributes change, Windows lets attributes
// and times of a read-only file change.
template <class Fn> int with_owner_write(const char* path, Fn fn)
{
    struct stat st;
    if (::stat(path, &st) != 0) return -errno;
    // Permission is lent only if the owner lacks it, and not for root, who can write regardless.
    bool lend = !(st.st_mode & S_IWUSR) && ::geteuid() != 0;
    if (lend && ::chmod(path, (st.st_mode & 07777) | S_IWUSR) != 0) return -errno;
    // fn has to return its error as a value, because the chmod that restores the mode may
    // overwrite errno.
    int r = fn();
    if (lend) ::chmod(path, st.st_mode & 07777);
    return r;
}

int write_xattr_bits(const char* path, unsigned bits)
{
    return with_owner_write(path, [&]() -> int {
        int r;
        // No bits are stored as no attribute. Finding none to remove is then already the wanted
        // state.
        if (bits == 0) {
            r = ::removexattr(path, kAttribName);
            if (r != 0 && errno == ENODATA) r = 0;
        } else {
            char buf[16];
            int n = std::snprintf(buf, sizeof buf, "%u", bits);
            r = ::setxattr(path, kAttribName, buf, static_cast<size_t>(n), 0);
        }
        return r == 0 ? 0 : -errno;
    });
}

int64_t ticks_of(const struct timespec& ts)
{
    return plat_filetime_from_unix(ts.tv_sec, ts.tv_nsec);
}

// Division that rounds down, where C++ rounds toward zero. For -1 and 10000000 the quotient is 0
// with a remainder and differing signs, so the result is -1.
int64_t floor_div(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

bool read_ctime_xattr(const char* path, int64_t* out)
{
    char buf[48];
    ssize_t n = ::getxattr(path, kCtimeName, buf, sizeof buf - 1);
    if (n <= 0) return false;
    buf[n] = 0;
    char* end = nullptr;
    long long sec = std::strtoll(buf, &end, 10);
    long nsec = 0;
    // The digits after the dot are read as a plain count of nanoseconds, so "12.5" would mean 5 of
    // them. plat_fs_set_times therefore writes nine digits with leading zeros.
    if (end && *end == '.') nsec = std::strtol(end + 1, nullptr, 10);
    if (nsec < 0 || nsec > 999999999) return false;
    *out = plat_filetime_from_unix(sec, nsec);
    return true;
}

int times_of(const char* path, PLAT_FILE_TIMES* out)
{
    struct statx sx;
    if (::statx(AT_FDCWD, path, 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return -errno;
    out->access = plat_filetime_from_unix(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
    out->write = plat_filetime_from_unix(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    // Creation time comes from the first source that has one: the stored attribute, the file
    // system's birth time, or the last write. The stored one wins because a birth time cannot be
    // set.
    if (!read_ctime_xattr(path, &out->creation)) {
        if (sx.stx_mask & STATX_BTIME)
            out->creation = plat_filetime_from_unix(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
        else
            out->creation = out->write;
    }
    return 0;
}

unsigned attrib_of(const char* path, const std::string& base, const struct stat& st)
{
    unsigned a = 0;
    if (S_ISDIR(st.st_mode)) a |= PLAT_ATTR_DIRECTORY;
    // Read-only means that nobody may write: mode 0444 has the attribute, 0464 does not.
    if (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) a |= PLAT_ATTR_READONLY;
    a |= read_xattr_bits(path, nullptr);
    if (dot_hidden(base)) a |= PLAT_ATTR_HIDDEN;
    return a;
}

// ---------------------------------------------------------------- patterns

bool match_folded(const std::string& p, size_t pi, const std::string& n, size_t ni)
{
    // Iterative glob with one back-track point per '*'.
    size_t star = std::string::npos, mark = 0;
    // Walks the name once and goes back only to the latest star, which is enough because earlier
    // stars gain nothing from taking more characters.
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = ni;
        } else if (star != std::string::npos) {
            // Lets the star take one more character and tries again. For A*C against ABCC, the
            // first C matches too early; the star then takes BC and the last C completes the
            // match.
            pi = star + 1;
            ni = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}

// Pattern and name must both go through this, since match_folded compares bytes exactly. It works
// on CP850 text, so the code page's own letters fold as well.
std::string fold(const char* s)
{
    std::string out;
    for (; *s; ++s) out.push_back(static_cast<char>(plat_cp850_toupper(static_cast<unsigned char>(*s))));
    return out;
}

} // namespace

// ================================================================ attributes

bool plat_fs_has_user_xattr(const char* path)
{
    if (!path || !*path) return false;
    // The attribute need not exist: ENODATA already shows that the file system handles user
    // attributes.
    char c;
    ssize_t n = ::getxattr(path, "user.trov.probe", &c, 1);
    return !(n < 0 && no_xattr_errno(errno));
}

int plat_fs_get_attrib(const char* path, unsigned* attrib)
{
    // Cleared before the checks, so a caller that ignores the error does not work with an old
    // value.
    if (attrib) *attrib = 0;
    if (!path || !*path) return -ENOENT;
    struct stat st;
    if (::stat(path, &st) != 0) return -errno;
    if (attrib) *attrib = attrib_of(path, base_of(path), st);
    return 0;
}

// Changes permission bits and stored bits in one call; flags outside PLAT_ATTR_CHANGEABLE are
// dropped silently. A flag named in both set and clear ends up cleared.
int plat_fs_change_attrib(const char* path, unsigned set, unsigned clear)
{
    if (!path || !*path) return -ENOENT;
    struct stat st;
    if (::stat(path, &st) != 0) return -errno;
    set &= PLAT_ATTR_CHANGEABLE;
    clear &= PLAT_ATTR_CHANGEABLE;
    std::string base = base_of(path);

    mode_t mode = st.st_mode & 07777;
    mode_t want = mode;
    if (set & PLAT_ATTR_READONLY) want &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
    // Gives write permission back to the owner alone, since the mode does not record who else had
    // it before.
    if (clear & PLAT_ATTR_READONLY) want |= S_IWUSR;

    bool supported = true;
    unsigned cur = read_xattr_bits(path, &supported);
    // With hidden stored, setting archive and clearing hidden leaves archive alone.
    unsigned bits = (cur | (set & kXattrBits)) & ~(clear & kXattrBits);
    if (!supported) {
        // Only what the name says can stand for hidden here.
        unsigned wanted = set & kXattrBits;
        // A dot file is hidden by its name, so that request is already met. Other bits cannot be
        // kept, and the error comes before the chmod, leaving the file unchanged. Clearing them
        // succeeds, as none are stored.
        if (dot_hidden(base)) wanted &= ~PLAT_ATTR_HIDDEN;
        if (wanted) return -ENOTSUP;
    } else if (bits != cur) {
        // With write permission still there when the file is to lose it.
        int r = write_xattr_bits(path, bits);
        if (r != 0) return r;
    }
    if (want != mode && ::chmod(path, want) != 0) return -errno;
    return 0;
}

// ================================================================ times

int plat_fs_get_times(const char* path, PLAT_FILE_TIMES* out)
{
    if (!path || !*path || !out) return -EINVAL;
    return times_of(path, out);
}

// A null pointer leaves that time as it is. Access and write times go to the file itself, the
// creation time to an extended attribute, since Linux offers no call to set a birth time.
int plat_fs_set_times(const char* path, const int64_t* creation, const int64_t* access,
                      const int64_t* write)
{
    if (!path || !*path) return -ENOENT;
    struct stat st;
    if (::stat(path, &st) != 0) return -errno;
    if (access || write) {
        struct timespec ts[2];
        // UTIME_OMIT tells utimensat to skip a time; it is replaced below for those the caller
        // gave.
        ts[0].tv_nsec = ts[1].tv_nsec = UTIME_OMIT;
        ts[0].tv_sec = ts[1].tv_sec = 0;
        if (access) {
            int64_t s;
            long ns;
            plat_filetime_to_unix(*access, &s, &ns);
            ts[0].tv_sec = static_cast<time_t>(s);
            ts[0].tv_nsec = ns;
        }
        if (write) {
            int64_t s;
            long ns;
            plat_filetime_to_unix(*write, &s, &ns);
            ts[1].tv_sec = static_cast<time_t>(s);
            ts[1].tv_nsec = ns;
        }
        if (::utimensat(AT_FDCWD, path, ts, 0) != 0) return -errno;
    }
    if (creation) {
        int64_t s;
        long ns;
        plat_filetime_to_unix(*creation, &s, &ns);
        char buf[48];
        int n = std::snprintf(buf, sizeof buf, "%lld.%09ld", static_cast<long long>(s), ns);
        int r = with_owner_write(path, [&]() -> int {
            return ::setxattr(path, kCtimeName, buf, static_cast<size_t>(n), 0) == 0 ? 0 : -errno;
        });
        // A file system without user attributes loses the creation time but does not fail the
        // call, so the other two times still count as set.
        if (r != 0 && !no_xattr_errno(-r)) return r;
    }
    return 0;
}

// ================================================================ copy, remove

int plat_fs_copy_keep(const char* from, const char* to, bool fail_if_exists)
{
    if (!from || !to || !*from || !*to) return -ENOENT;
    int in = plat_fs_open(from, PLAT_FS_READ);
    if (in < 0) return in;
    struct stat st;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        plat_fs_close(in);
        return -EINVAL;
    }
    std::string target = to;
    std::string temp;
    int out;
    if (fail_if_exists) {
        // Private to the owner while it is being filled; the source's mode is applied at the end.
        out = plat_fs_open(to, PLAT_FS_CREATE_NEW, 0600);
    } else {
        struct stat ts;
        if (::stat(to, &ts) == 0) {
            if (S_ISDIR(ts.st_mode)) {
                plat_fs_close(in);
                return -EISDIR;
            }
            // The rename would replace a read-only target without asking, because Linux checks the
            // folder's permission for that and not the file's.
            if (!(ts.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) {
                plat_fs_close(in);
                return -EACCES;
            }
        }
        // Written beside the target and renamed over it: an old target stays
        // whole until the copy is complete.
        temp = target + ".trovcopy-XXXXXX";
        std::vector<char> name(temp.begin(), temp.end());
        name.push_back(0);
        out = ::mkostemp(name.data(), O_CLOEXEC);
        if (out < 0) out = -errno;
        else temp = name.data();
    }
    // Returns before the cleanup at the end, so a target that already existed is not deleted when
    // exclusive creation fails.
    if (out < 0) {
        plat_fs_close(in);
        return out;
    }
    const std::string& written = fail_if_exists ? target : temp;

    int result = 0;
    std::vector<char> buf(1 << 16);
    int64_t pos = 0;
    for (;;) {
        ssize_t n = plat_fs_pread(in, buf.data(), buf.size(), pos);
        if (n < 0) {
            result = static_cast<int>(n);
            break;
        }
        if (n == 0) break;
        ssize_t w = plat_fs_pwrite(out, buf.data(), static_cast<size_t>(n), pos);
        if (w != n) {
            result = w < 0 ? static_cast<int>(w) : -EIO;
            break;
        }
        pos += n;
    }
    if (result == 0) {
        char xa[32];
        // Copies the stored attribute text as it is. A source without one is no error, nor is a
        // target file system that cannot keep it.
        ssize_t n = ::fgetxattr(in, kAttribName, xa, sizeof xa);
        if (n > 0 && ::fsetxattr(out, kAttribName, xa, static_cast<size_t>(n), 0) != 0 && !no_xattr_errno(errno))
            result = -errno;
    }
    if (result == 0) {
        struct timespec ts[2];
        ts[0].tv_sec = 0;
        ts[0].tv_nsec = UTIME_OMIT;
        // Set after the data, because writing would move the time on. The access time of the copy
        // is left alone.
        ts[1] = st.st_mtim;
        if (::futimens(out, ts) != 0) result = -errno;
    }
    // Comes after the attribute, since a read-only mode would make fsetxattr fail for an ordinary
    // user.
    if (result == 0 && ::fchmod(out, st.st_mode & 07777) != 0) result = -errno;
    if (result == 0) result = plat_fs_sync(out);
    int rc = plat_fs_close(out);
    if (result == 0) result = rc;
    plat_fs_close(in);
    // The data is synced and closed before the rename, so the target's name does not pass to a
    // copy whose contents may still be lost.
    if (result == 0 && !fail_if_exists && ::rename(temp.c_str(), target.c_str()) != 0) result = -errno;
    if (result != 0) ::unlink(written.c_str());
    return result;
}

// Removes a file or a link but no folder. A read-only file is refused unless force is set, as
// Linux itself would not object.
int plat_fs_remove(const char* path, bool force)
{
    if (!path || !*path) return -ENOENT;
    struct stat st;
    if (::lstat(path, &st) != 0) return -errno;
    if (S_ISDIR(st.st_mode)) return -EISDIR;
    if (S_ISREG(st.st_mode) && !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) {
        if (!force) return -EACCES;
        int r = plat_fs_change_attrib(path, 0, PLAT_ATTR_READONLY | PLAT_ATTR_ARCHIVE);
        if (r != 0) return r;
    }
    return ::unlink(path) == 0 ? 0 : -errno;
}

// ================================================================ patterns

bool plat_dos_pattern_match(const char* pattern, const char* name)
{
    if (!pattern || !name) return false;
    std::string p = fold(pattern), n = fold(name);
    bool has_dot = n.find('.') != std::string::npos;
    size_t len = p.size();
    if (len >= 2 && p[len - 1] == '*' && p[len - 2] == '.') {
        if (match_folded(p, 0, n, 0)) return true;
        // For README and *.* the plain match fails for want of a dot; the pattern is then cut to *
        // and matches.
        return !has_dot && match_folded(p.substr(0, len - 2), 0, n, 0);
    }
    // "FOO." asks for FOO without an extension. Patterns made of dots alone are left as they are,
    // so "." and ".." can still be matched literally.
    if (len >= 1 && p[len - 1] == '.' && p.find_first_not_of('.') != std::string::npos) {
        std::string q = p.substr(0, len - 1);
        return !has_dot && match_folded(q, 0, n, 0);
    }
    return match_folded(p, 0, n, 0);
}

// ================================================================ searches

struct PLAT_FIND {
    std::string folder; // native, with trailing '/'
    std::vector<std::pair<std::string, std::string>> names; // {cp850, native}
    size_t next = 0;
};

namespace {

bool fill_entry(PLAT_FIND* f, PLAT_FIND_ENTRY* e)
{
    while (f->next < f->names.size()) {
        // The position moves on before the file is examined, so a name that has vanished is
        // skipped instead of being tried forever.
        const auto& [cp, native] = f->names[f->next++];
        std::string full = f->folder + native;
        struct stat st;
        // stat describes what a link points to; lstat is the second try, which keeps links with a
        // missing target in the list.
        if (::stat(full.c_str(), &st) != 0 && ::lstat(full.c_str(), &st) != 0) continue; // gone meanwhile
        e->name = cp;
        e->attrib = attrib_of(full.c_str(), native, st);
        if (times_of(full.c_str(), &e->times) != 0) {
            e->times.access = ticks_of(st.st_atim);
            e->times.write = e->times.creation = ticks_of(st.st_mtim);
        }
        e->size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
        return true;
    }
    return false;
}

} // namespace

// Null means a bad pattern, an unreadable folder or no match, and there is then nothing to close.
// Otherwise first holds the first hit already.
PLAT_FIND* plat_fs_find_first(const char* pattern, PLAT_FIND_ENTRY* first)
{
    if (!pattern || !*pattern || !first) return nullptr;
    std::string pat = pattern;
    size_t sep = pat.find_last_of("\\/");
    std::string folder, mask;
    if (sep != std::string::npos) {
        folder = pat.substr(0, sep + 1);
        mask = pat.substr(sep + 1);
    } else if (pat.size() >= 2 && pat[1] == ':' && std::isalpha(static_cast<unsigned char>(pat[0]))) {
        // "C:*.TXT" becomes folder "C:" and mask "*.TXT"; the colon is looked at only when there
        // is no separator.
        folder = pat.substr(0, 2);
        mask = pat.substr(2);
    } else {
        folder = ".";
        mask = pat;
    }
    if (mask.empty()) return nullptr;
    std::string native;
    if (plat_path_to_native(folder, native) != PLAT_PATH_OK) return nullptr;
    if (native.empty()) native = ".";
    DIR* d = ::opendir(native.c_str());
    if (!d) return nullptr;
    auto* f = new PLAT_FIND;
    f->folder = native;
    if (f->folder.back() != '/') f->folder.push_back('/');
    // The whole folder is read at once, so files created later in the search do not appear. "."
    // and ".." are treated like other names and come back if the mask fits them.
    while (struct dirent* de = ::readdir(d)) {
        std::string cp = plat_utf8_to_cp850(de->d_name);
        if (plat_dos_pattern_match(mask.c_str(), cp.c_str())) f->names.emplace_back(cp, de->d_name);
    }
    ::closedir(d);
    // readdir has no defined order; sorting makes searches repeatable, by CP850 name first and
    // native name on a tie.
    std::sort(f->names.begin(), f->names.end());
    if (!fill_entry(f, first)) {
        delete f;
        return nullptr;
    }
    return f;
}

bool plat_fs_find_next(PLAT_FIND* find, PLAT_FIND_ENTRY* entry)
{
    return find && entry && fill_entry(find, entry);
}

void plat_fs_find_close(PLAT_FIND* find)
{
    delete find;
}

// ================================================================ time conversion

int64_t plat_filetime_from_unix(int64_t seconds, long nanoseconds)
{
    // A tick is 100 nanoseconds, so a smaller remainder is cut off. Unix time 0 gives
    // 116444736000000000.
    return (seconds + kEpochDelta) * kTicksPerSecond + nanoseconds / 100;
}

void plat_filetime_to_unix(int64_t filetime, int64_t* seconds, long* nanoseconds)
{
    // Rounding down keeps the nanoseconds from going negative: for -1 the second is -1 and the
    // rest 9999999 ticks, which is 999999900 nanoseconds.
    int64_t s = floor_div(filetime, kTicksPerSecond);
    int64_t rest = filetime - s * kTicksPerSecond;
    if (seconds) *seconds = s - kEpochDelta;
    if (nanoseconds) *nanoseconds = static_cast<long>(rest * 100);
}

bool plat_filetime_to_local(int64_t utc, int64_t* local)
{
    int64_t s;
    plat_filetime_to_unix(utc, &s, nullptr);
    time_t t = static_cast<time_t>(s);
    ::tzset();
    struct tm b;
    if (!::localtime_r(&t, &b)) return false;
    // tm_gmtoff counts seconds east of UTC and includes daylight saving for that moment. One hour
    // ahead adds 36000000000 ticks.
    if (local) *local = utc + static_cast<int64_t>(b.tm_gmtoff) * kTicksPerSecond;
    return true;
}

bool plat_filetime_from_local(int64_t local, int64_t* utc)
{
    int64_t l;
    if (!plat_filetime_to_local(local, &l)) return false;
    // Since l is local plus the offset, this is local minus the offset. With one hour ahead, 13:00
    // gives l as 14:00 and the result 12:00.
    if (utc) *utc = 2 * local - l;
    return true;
}
