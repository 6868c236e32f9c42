// External components on disk: archive names, the lock file, the lock's
// renames and the work areas (see extarch.h).
#include "extarch.h"

#include "plat/fs.h"
#include "plat/path.h"
#include "qveenv.h"
#include "qvetext.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The position in this table is the "which" value of the functions below, so the order has to
// agree with the EXT_ARCHIVE_ constants.
const char* const kExtensions[4] = {".XQVE", ".~QVE", ".busy", ".-QVE"};

std::string native(const std::string& path) { return plat_native(path); }

// An unset variable and one of blanks both come back empty; a caller that must tell them apart
// asks QVEGetEnv itself. For "  AB " a is 2 and b is 3, so two characters are kept.
std::string trimmed_env(const char* name) {
    const char* v = QVEGetEnv(name);
    if (!v) return {};
    std::string s = v;
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Falls back to -EIO when errno is 0, so that a failure can never be returned as 0, which means
// success.
int errno_result() { return errno ? -errno : -EIO; }

} // namespace

const char* External_Archive_Extension(int which) {
    return which >= 0 && which < 4 ? kExtensions[which] : "";
}

// A dot counts only after the last separator: "A.B\FILE" has its dot at 1 and its separator at 3
// and comes back whole.
std::string External_Archive_Base(const std::string& path) {
    size_t sep = path.find_last_of("\\/");
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return path;
    return path.substr(0, dot);
}

std::string External_Archive_Name(const std::string& base, int which) {
    return base + External_Archive_Extension(which);
}

int External_Archive_Has_Extension(const std::string& path, int which) {
    const char* ext = External_Archive_Extension(which);
    size_t n = std::strlen(ext);
    // An index out of range gives an empty extension, which would otherwise match every path.
    if (!n || path.size() < n) return 0;
    return strcasecmp(path.c_str() + path.size() - n, ext) == 0 ? 1 : 0;
}

int Write_External_Lock_File(const std::string& base) {
    std::string desk = trimmed_env("NAME"), node = trimmed_env("TROVNET");
    FILE* f = std::fopen(native(External_Archive_Name(base, EXT_ARCHIVE_LOCK)).c_str(), "wb");
    if (!f) return 0;
    bool ok = true;
    // The test is on the variable, not on the trimmed text: a blank NAME still writes its label
    // with an empty pair of marks.
    if (QVEGetEnv("NAME")) ok = std::fprintf(f, "DESK:\n\xAE%s\xAF\n", desk.c_str()) > 0;
    if (ok && QVEGetEnv("TROVNET")) ok = std::fprintf(f, "NODE:\n\xAE%s\xAF\n", node.c_str()) > 0;
    // The call stands before "&& ok" here and in the next line, so that the file is flushed and
    // closed even after a failed write.
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    return ok ? 1 : 0;
}

int Read_External_Lock_File(const std::string& base, std::string& desk, std::string& node) {
    // Both names keep this text if the file can't be opened or lacks their label; the result 1
    // only says that the file was opened.
    desk = node = "unbekannt";
    FILE* f = std::fopen(native(External_Archive_Name(base, EXT_ARCHIVE_LOCK)).c_str(), "rb");
    if (!f) return 0;
    char word[256];
    while (std::fscanf(f, "%255s", word) == 1) {
        std::string* target = !std::strcmp(word, "DESK:")   ? &desk
                              : !std::strcmp(word, "NODE:") ? &node
                                                            : nullptr;
        if (!target) continue;
        char value[260];
        if (Read_Guillemet_Token(f, value) >= 0) *target = value;
    }
    std::fclose(f);
    return 1;
}

// The rename itself takes the lock. Its result is passed on as it is, and anything but 0 means
// that the lock was not obtained.
int Take_External_Lock(const std::string& base) {
    return plat_fs_rename_noreplace(native(External_Archive_Name(base, EXT_ARCHIVE_AT_REST)).c_str(),
                                    native(External_Archive_Name(base, EXT_ARCHIVE_IN_USE)).c_str());
}

// The archive gets its resting name first; if that fails, the lock file stays and still names the
// holder. A lock file already gone counts as success.
int Give_Back_External_Lock(const std::string& base) {
    int rc = plat_fs_rename_noreplace(native(External_Archive_Name(base, EXT_ARCHIVE_IN_USE)).c_str(),
                                      native(External_Archive_Name(base, EXT_ARCHIVE_AT_REST)).c_str());
    if (rc != 0) return rc;
    rc = plat_fs_delete_file(native(External_Archive_Name(base, EXT_ARCHIVE_LOCK)).c_str());
    return rc == -ENOENT ? 0 : rc;
}

// Without closing, rename replaces the in-use archive and the lock goes on. With closing, the new
// archive takes the resting name, and a failure there leaves the in-use archive and the lock file
// untouched.
int Commit_External_Archive(const std::string& base, int closing) {
    const std::string built = native(External_Archive_Name(base, EXT_ARCHIVE_BUILDING));
    const std::string in_use = native(External_Archive_Name(base, EXT_ARCHIVE_IN_USE));
    if (!closing) {
        // The lock stays: the new archive simply takes the in-use name.
        errno = 0;
        return std::rename(built.c_str(), in_use.c_str()) == 0 ? 0 : errno_result();
    }
    int rc = plat_fs_rename_noreplace(built.c_str(),
                                      native(External_Archive_Name(base, EXT_ARCHIVE_AT_REST)).c_str());
    if (rc != 0) return rc;
    // The new archive is in place; what follows only tidies up.
    int a = plat_fs_delete_file(in_use.c_str());
    int b = plat_fs_delete_file(native(External_Archive_Name(base, EXT_ARCHIVE_LOCK)).c_str());
    // Both deletions have been tried by now, so a failure of the first does not keep the lock file
    // alive; the first error is the one reported.
    if (a != 0 && a != -ENOENT) return a;
    return b == -ENOENT ? 0 : b;
}

// The old archive goes back to rest under its old base, and only the lock file passes to the new
// one; no archive is created or renamed there.
int Move_External_Lock(const std::string& old_base, const std::string& new_base) {
    const std::string old_lock = native(External_Archive_Name(old_base, EXT_ARCHIVE_LOCK));
    const std::string new_lock = native(External_Archive_Name(new_base, EXT_ARCHIVE_LOCK));
    int rc = plat_fs_rename_noreplace(native(External_Archive_Name(old_base, EXT_ARCHIVE_IN_USE)).c_str(),
                                      native(External_Archive_Name(old_base, EXT_ARCHIVE_AT_REST)).c_str());
    if (rc != 0) return rc;
    if (plat_fs_exists(old_lock.c_str())) {
        // Copied before it is deleted, so a failed copy leaves the old lock file in place, though
        // the old archive is already at rest by then.
        rc = plat_fs_copy_file(old_lock.c_str(), new_lock.c_str());
        if (rc != 0) return rc;
        rc = plat_fs_delete_file(old_lock.c_str());
        if (rc != 0 && rc != -ENOENT) return rc;
    }
    return 0;
}

std::string External_Work_Root(const char* home) {
    if (!home || !*home) return {};
    return std::string(home) + "\\XQVE";
}

// Only looks for a name and reserves nothing, so another process may take it before the caller
// does.
std::string Free_External_Work_Name(const std::string& root) {
    char name[5] = "AAAA";
    for (int i = 0; i < 26 * 26 * 26 * 26; ++i) {
        // The index is written in base 26 with the last letter changing fastest: 0 gives AAAA, 27
        // gives AABB.
        int n = i;
        for (int k = 3; k >= 0; --k) {
            name[k] = char('A' + n % 26);
            n /= 26;
        }
        std::string path = root + "\\" + name;
        struct stat st;
        // lstat sees a dangling link as an existing entry, and any error other than ENOENT also
        // counts the name as taken.
        if (lstat(native(path).c_str(), &st) != 0 && errno == ENOENT) return path;
    }
    return {};
}

std::string Make_External_Work_Area(const char* home) {
    const std::string root = External_Work_Root(home);
    if (root.empty()) return {};
    const std::string nroot = native(root);
    if (::mkdir(nroot.c_str(), 0700) != 0 && errno != EEXIST) return {};
    struct stat st;
    // EEXIST above may also come from a plain file or a folder without write access, so the root
    // is checked before names are tried in it.
    if (stat(nroot.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || access(nroot.c_str(), W_OK | X_OK) != 0)
        return {};
    char name[5] = "AAAA";
    for (int i = 0; i < 26 * 26 * 26 * 26; ++i) {
        int n = i;
        for (int k = 3; k >= 0; --k) {
            name[k] = char('A' + n % 26);
            n /= 26;
        }
        std::string path = root + "\\" + name;
        // mkdir tests and claims the name in one step, so two processes can't get the same area.
        if (::mkdir(native(path).c_str(), 0700) == 0) return path;
        // Only a taken name is worth another try; other errors, such as a full disk, end the
        // search at once.
        if (errno != EEXIST) return {};
    }
    return {};
}

// Returns 1 when the path is gone afterwards, even if it never existed; an empty path is refused
// with 0.
int Remove_External_Work_Area(const std::string& path) {
    if (path.empty()) return 0;
    const std::string n = native(path);
    struct stat st;
    if (lstat(n.c_str(), &st) != 0) return errno == ENOENT ? 1 : 0;
    // A link is not followed by lstat, so it lands here and is unlinked while its target stays.
    if (!S_ISDIR(st.st_mode)) return ::unlink(n.c_str()) == 0 ? 1 : 0;
    // remove_all removes links themselves and never descends through them.
    std::error_code ec;
    std::filesystem::remove_all(n, ec);
    return ec ? 0 : 1;
}
