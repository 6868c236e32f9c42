// The shared parts of the start chain's programs.
#include "startchain.h"

#include "qvereg.h"

#include <plat/dialog.h>
#include <plat/env.h>
#include <plat/path.h>
#include <plat/process.h>
#include <plat/text.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Caption of the message boxes, and also the title by which qvestart looks for a running desktop.
// It has to stay equal to the title of the desktop's window, or a second start no longer finds the
// first.
const char START_TITLE[] = "QVE - Kalmwerk - trov GmbH";
// Shown in messages in place of an installation setting that is empty.
const char START_UNDEFINED[] = "*** nicht definiert ***";

namespace {

// Longest setting value in bytes, without the closing zero; read buffers are one byte larger. A
// TROVNET from the environment that is longer counts as not set.
constexpr size_t k_value_max = 260;
// Set through Start_Set_Top and used by Start_Program to place the console log. It must be set
// before the first start with a new console; while empty, a null pointer is passed instead.
std::string g_top;

// Changes A to Z only, whatever the locale; bytes of umlauts stay as they are.
char lower_ascii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

std::string lower(std::string s) {
    for (char& c : s)
        c = lower_ascii(c);
    return s;
}

// The regular-file test is needed because a folder can pass the X_OK check too.
bool is_program(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(p.c_str(), X_OK) == 0;
}

std::string current_folder() {
    // $PWD keeps the links the user went through, as a shell does.
    std::string pwd = plat_cp850_to_utf8(plat_env_str("PWD"));
    // PWD may be stale or made up, so it counts only when it is absolute and names the same device
    // and inode as the real current folder. Otherwise getcwd decides.
    struct stat a, b;
    if (!pwd.empty() && pwd[0] == '/' && stat(pwd.c_str(), &a) == 0 && stat(".", &b) == 0 &&
        a.st_dev == b.st_dev && a.st_ino == b.st_ino)
        return pwd;
    char buf[4096];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

// Relative paths are joined to the current folder: "bin/x" in /opt becomes /opt/bin/x. Empty when
// the current folder cannot be determined; the file itself need not exist.
std::string absolute(const std::string& p) {
    if (!p.empty() && p[0] == '/') return plat_path_normalize(p);
    std::string cwd = current_folder();
    if (cwd.empty()) return {};
    return plat_path_normalize(cwd + "/" + p);
}

// Declared ahead because it and empty_folder call each other to descend the tree.
int remove_entry(int dirfd, const char* name);

// Everything inside the open folder; 0 when all went.
int empty_folder(int fd) {
    // closedir also closes the descriptor given to fdopendir. The duplicate is spent on that, so
    // fd stays open for the removals below and for the caller.
    int dup_fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (dup_fd < 0) return 1;
    DIR* d = fdopendir(dup_fd);
    if (!d) {
        close(dup_fd);
        return 1;
    }
    // The names are collected before anything is removed, since deleting while readdir runs may
    // change what it returns.
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        names.emplace_back(e->d_name);
    }
    closedir(d);
    int bad = 0;
    // Files first, then the folders, as the system does it.
    for (int pass = 0; pass < 2; ++pass) {
        for (const std::string& n : names) {
            struct stat st;
            if (fstatat(fd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            // Pass 0 takes everything but folders, pass 1 the folders. A link to a folder is not
            // followed, so it goes in pass 0 as a link and its target stays untouched.
            if (S_ISDIR(st.st_mode) != (pass == 1)) continue;
            // A failure is remembered but does not stop the loop; as much as possible is removed.
            bad |= remove_entry(fd, n.c_str());
        }
    }
    return bad;
}

// Returns 0 when the entry is gone, also when it was gone before. Only EACCES leads to a second
// try; other errors, such as a folder that is not empty, fail at once.
int unlink_retry(int dirfd, const char* name, int flags) {
    if (unlinkat(dirfd, name, flags) == 0 || errno == ENOENT) return 0;
    // Removing needs write access to the folder: give it and try again.
    struct stat st;
    if (errno == EACCES && fstat(dirfd, &st) == 0 && fchmod(dirfd, st.st_mode | S_IRWXU) == 0 &&
        (unlinkat(dirfd, name, flags) == 0 || errno == ENOENT))
        return 0;
    return 1;
}

// Removes one entry, a folder with all its contents. Working from the open parent's descriptor
// keeps the removal in that folder even if a path above it is renamed meanwhile.
int remove_entry(int dirfd, const char* name) {
    struct stat st;
    if (fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? 0 : 1;
    if (!S_ISDIR(st.st_mode)) return unlink_retry(dirfd, name, 0);
    // O_NOFOLLOW makes the open fail if the folder was swapped for a link after the check above,
    // so the descent does not leave the tree.
    int fd = openat(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == EACCES && fchmodat(dirfd, name, st.st_mode | S_IRWXU, 0) == 0)
        fd = openat(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return 1;
    int bad = empty_folder(fd);
    close(fd);
    return bad | unlink_retry(dirfd, name, AT_REMOVEDIR);
}

} // namespace

// Call it before PATH is changed, as a bare name is looked up there. A name with a slash is only
// made absolute, without checking that it exists.
bool Start_Own_Path(const char* argv0, std::string& path) {
    if (!argv0 || !*argv0) return false;
    std::string a = argv0;
    if (a.find('/') != std::string::npos) {
        path = absolute(a);
        return !path.empty();
    }
    // As a shell searches: PATH in order, an empty entry is the current
    // folder.
    std::string list = plat_cp850_to_utf8(plat_env_str("PATH"));
    // With "/bin::/opt" the rounds try /bin, the current folder and /opt. A trailing colon, or an
    // empty PATH, also yields one empty entry.
    size_t start = 0;
    for (;;) {
        size_t end = list.find(':', start);
        std::string dir =
            list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string cand = (dir.empty() ? std::string(".") : dir) + "/" + a;
        if (is_program(cand)) {
            path = absolute(cand);
            return !path.empty();
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

// "/a/b" gives "/a", "/b" gives "/", and a name without a slash gives an empty string.
std::string Start_Folder_Of(const std::string& path) {
    size_t s = path.find_last_of('/');
    if (s == std::string::npos) return {};
    return s == 0 ? std::string("/") : path.substr(0, s);
}

std::string Start_Name_Of(const std::string& path) {
    size_t s = path.find_last_of('/');
    return s == std::string::npos ? path : path.substr(s + 1);
}

// Tells the installed starter from its copies: "/EXEC/QVEStart" matches, while "/TEMP/QVEX0003"
// and "/PATCH/_qvestart" do not, because the slash must stand directly before the name.
bool Start_Is_Installed_Starter(const std::string& path) {
    std::string p = lower(path);
    const std::string tail = "/qvestart";
    return p.find("/qvestart.exe") != std::string::npos ||
           (p.size() >= tail.size() && p.compare(p.size() - tail.size(), tail.size(), tail) == 0);
}

void Start_Message(const std::string& text) {
    plat_message_box(nullptr, START_TITLE, text.c_str(), PLAT_MB_OK, PLAT_MB_ICON_WARNING);
}

std::string Start_Format(const char* fmt, ...) {
    va_list ap, ap2;
    va_start(ap, fmt);
    // The first vsnprintf only measures and uses up ap, so the second needs its own copy. Its
    // closing zero falls on the string's own terminator.
    va_copy(ap2, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    std::string out(n > 0 ? size_t(n) : 0, '\0');
    if (n > 0) std::vsnprintf(out.data(), size_t(n) + 1, fmt, ap2);
    va_end(ap2);
    return out;
}

void Start_Set_Top(const std::string& top) {
    g_top = top;
}

// With wait the result is the program's exit code, or 255 when waiting failed; without wait, 0
// once it has started. A failed start returns the error of plat_spawn.
int Start_Program(const std::vector<std::string>& argv, bool new_console, bool wait,
                  const std::vector<std::string>* env) {
    if (argv.empty()) return -ENOENT;
    PLAT_SPAWN_OPTS o;
    o.stop_pipe = false;
    o.detached = !wait;
    o.env = env;
    // Declared outside the block because o.output_file points into it until plat_spawn has run.
    std::string log;
    if (new_console) {
        log = plat_path_from_native(
            plat_console_log_file(argv[0], g_top.empty() ? nullptr : g_top.c_str()));
        o.output_file = log.c_str();
        o.new_group = true;
    }
    PLAT_PROC p;
    int rc = plat_spawn(argv, &o, &p);
    if (rc != 0) return rc;
    if (!wait) return 0;
    int code = plat_proc_wait(&p);
    return code < 0 ? 255 : code;
}

// A missing key or value leaves the field empty instead of reporting an error; the callers test
// top and win themselves.
void Start_Read_Install(START_INSTALL* inst) {
    *inst = START_INSTALL{};
    QVE_HKEY key = Open_Settings_Key(0, QVE_KEY_READ);
    if (!key) return;
    char buf[k_value_max + 1];
    if (Read_Registry_String(key, "TROVTOP", buf, sizeof buf) == 0) inst->top = buf;
    if (Read_Registry_String(key, "TROVWIN", buf, sizeof buf) == 0) inst->win = buf;
    if (Read_Registry_String(key, "TROVNET", buf, sizeof buf) == 0) inst->net = buf;
    Close_Settings_Key(key);
}

std::string Start_Env_Net() {
    std::string v;
    if (!plat_env_get("TROVNET", v) || v.size() > k_value_max) return {};
    return v;
}

std::string Start_Native(const std::string& syspath) {
    return plat_native(syspath);
}
std::string Start_System(const std::string& native) {
    return plat_path_from_native(native);
}

// Blanks and one sign may come first, and text after the digits is ignored: " 12 MB" gives 12.
// Without a digit it returns false and leaves *value alone.
bool Start_Leading_Number(const char* text, long long* value) {
    if (!text) return false;
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool neg = false;
    if (*p == '+' || *p == '-') neg = *p++ == '-';
    if (*p < '0' || *p > '9') return false;
    long long v = 0;
    // Digits past the limit are skipped, not added. The value thus stays below 10000000000000 and
    // cannot overflow.
    for (; *p >= '0' && *p <= '9'; ++p)
        if (v < 1000000000000LL) v = v * 10 + (*p - '0');
    *value = neg ? -v : v;
    return true;
}

// Takes the machine's memory in MB. The result is not steadily rising: 7 gives 5 but 8 gives 4,
// and 15 gives 11 but 16 gives 10. From 38 on it is a fixed step, and 0 gives 4.
int Start_Auto_Memory(long long m) {
    if (m <= 3) return 4;
    if (m <= 7) return int(m - 2);
    if (m <= 15) return int(m - 4);
    if (m <= 37) return int(m - 6);
    if (m <= 199) return 32;
    if (m <= 499) return 64;
    if (m <= 999) return 128;
    return 256;
}

bool Start_Find_Nocase(const std::string& folder, const std::string& name, std::string& found) {
    std::string p;
    if (!plat_path_find_nocase(folder + "/" + name, p)) return false;
    struct stat st;
    // lstat also accepts a link whose target is missing, so such an entry counts as found.
    if (lstat(p.c_str(), &st) != 0) return false;
    found = p;
    return true;
}

// Returns 0 or a negative errno. qvestart relies on -EEXIST to move on to the next free number.
int Start_Copy_Into(const std::string& source, int dirfd, const char* target) {
    int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return -errno;
    struct stat st;
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(in);
        return -EINVAL;
    }
    // The copy belongs to its owner alone and keeps only whether it can be run: 0755 becomes 0700,
    // 0644 becomes 0600.
    mode_t mode = (st.st_mode & S_IXUSR) ? 0700 : 0600;
    int out = openat(dirfd, target, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (out < 0) {
        // Saved first, because close may overwrite errno.
        int e = errno;
        close(in);
        return -e;
    }
    char buf[65536];
    int err = 0;
    for (;;) {
        ssize_t n = read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            err = errno;
            break;
        }
        if (n == 0) break;
        // write may accept fewer bytes than asked, so the rest is offered again from off.
        for (ssize_t off = 0; off < n;) {
            ssize_t w = write(out, buf + off, size_t(n - off));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) {
                err = errno;
                break;
            }
            off += w;
        }
        if (err) break;
    }
    close(in);
    // Some write errors are reported only on closing; an earlier error is kept.
    if (close(out) != 0 && !err) err = errno;
    if (err) {
        // O_EXCL ensured that this call created the target, so the partial file removed here is
        // not somebody else's.
        unlinkat(dirfd, target, 0);
        return -err;
    }
    return 0;
}

// Unlinking depends on the folder's rights, so the owner gets full access to it before the second
// try; a folder with 0555 stays at 0755 afterwards. A file that does not exist gives 1.
int Remove_File_Forced(const std::string& path) {
    if (unlink(path.c_str()) == 0) return 0;
    chmod(path.c_str(), S_IRUSR | S_IWUSR);
    std::string folder = Start_Folder_Of(path);
    struct stat st;
    if (!folder.empty() && stat(folder.c_str(), &st) == 0)
        chmod(folder.c_str(), st.st_mode | S_IRWXU);
    return unlink(path.c_str()) == 0 ? 0 : 1;
}

// Returns 1 for success, unlike plat_env_set with its 0. A null value removes the variable, and
// one that is already absent counts as done.
int Set_Env_Or_Remove(const char* name, const char* value) {
    if (!value && !plat_env_has(name)) return 1;
    return plat_env_set(name, value) == 0 ? 1 : 0;
}

int Remove_Directory_Tree(const std::string& path) {
    std::string parent = Start_Folder_Of(path), name = Start_Name_Of(path);
    // Refuses "/", a path ending in a slash and a bare name, since each lacks a parent or a last
    // element.
    if (parent.empty() || name.empty()) return 1;
    int pfd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (pfd < 0) return 1;
    int bad = remove_entry(pfd, name.c_str());
    close(pfd);
    return bad;
}

// True for a real folder, not a link, that this user owns and that group and others cannot write
// to: 0700 passes, 0775 does not.
bool Start_Folder_Is_Ours(const std::string& path, int dirfd) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if (st.st_uid != geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH))) return false;
    if (dirfd < 0) return true;
    struct stat fs;
    // Device and inode must agree, so the path still names the folder that was opened earlier and
    // not one put in its place.
    return fstat(dirfd, &fs) == 0 && fs.st_dev == st.st_dev && fs.st_ino == st.st_ino;
}
