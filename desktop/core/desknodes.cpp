// The node register NODES.DAT: one line "<number> <node name>" per
// workstation of a network installation.
//
// Lines are read whole, so a long node name never runs into the next entry,
// and a line that is not an entry is kept as it is. A new entry is added by
// writing the whole register to NODES.TMP and renaming that over NODES.DAT
// in one step: a reader sees the old register or the new one, never a part,
// and no entry is lost. NODES.BAK keeps the register before the addition.
#include "desknodes.h"

#include "plat/path.h"
#include "plat/text.h"
#include "qveenv.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string top_file(const std::string& top, const char* name) {
    std::string p = top;
    if (!p.empty() && p.back() != '\\' && p.back() != '/') p += '\\';
    return plat_native(p + name);
}

bool read_all(int fd, std::string& out) {
    out.clear();
    if (lseek(fd, 0, SEEK_SET) < 0) return false;
    char buf[4096];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out.append(buf, size_t(n));
    }
}

bool write_all(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// One register line: the number, one separator character, the name to the
// end of the line. False for a line that holds no number.
bool parse_entry(const std::string& line, int* number, std::string* name) {
    const char* s = line.c_str();
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s, &end, 10);
    if (end == s || errno == ERANGE || v < -2147483647L || v > 2147483647L) return false;
    *number = int(v);
    name->assign(*end ? end + 1 : end);
    return true;
}

// Walks the register: the number of the name (0 when absent) and the
// highest number seen.
int find_entry(const std::string& text, const char* name, int* highest) {
    *highest = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? text.size() : nl + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        int number = 0;
        std::string entry;
        if (!parse_entry(line, &number, &entry)) continue; // kept, not read
        if (number > *highest) *highest = number;
        if (entry == name) return number;
    }
    return 0;
}

// Opens and locks the register against the other desktops of this machine.
// The register is replaced by a rename, so a lock taken on a file that has
// meanwhile been replaced is taken again on the new one.
int open_locked(const std::string& path, bool* writable) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        *writable = true;
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) {
            *writable = false;
            fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) return -1;
        }
        int r;
        do
            r = flock(fd, *writable ? LOCK_EX : LOCK_SH);
        while (r != 0 && errno == EINTR);
        struct stat a, b;
        if (fstat(fd, &a) == 0 && stat(path.c_str(), &b) == 0 && a.st_ino == b.st_ino &&
            a.st_dev == b.st_dev)
            return fd;
        close(fd);
    }
    return -1;
}

} // namespace

int Network_Mode() {
    const char* v = QVEGetEnv("TROVNET");
    return v && *v ? 1 : 0;
}

int Node_Number(const char* node) {
    // The name often comes from QVEGetEnv, whose buffer the next call
    // (TROVTOP just below) overwrites.
    if (!node || !*node) return 0;
    const std::string kept = node;
    const char* name = kept.c_str();
    const char* t = QVEGetEnv("TROVTOP");
    if (!t) return 0;
    // A name with a line break cannot be one line of the register.
    if (std::strpbrk(name, "\r\n")) {
        std::printf("Knotenname mit Zeilenwechsel: nicht in NODES.DAT eingetragen\n");
        return 0;
    }
    const std::string top = t;
    const std::string dat = top_file(top, "NODES.DAT");
    bool writable = false;
    int fd = open_locked(dat, &writable);
    if (fd < 0) {
        plat_message(stdout, "%s kann nicht gelesen werden\n", plat_path_from_native(dat).c_str());
        return 0;
    }
    std::string text;
    if (!read_all(fd, text)) {
        close(fd);
        return 0;
    }
    int highest = 0;
    int found = find_entry(text, name, &highest);
    if (found || !writable) {
        close(fd);
        if (!found)
            plat_message(stdout, "%s kann nicht geschrieben werden\n", plat_path_from_native(dat).c_str());
        return found;
    }
    const int number = highest + 1;
    std::string updated = text;
    if (!updated.empty() && updated.back() != '\n') updated += '\n';
    char head[24];
    std::snprintf(head, sizeof head, "%d ", number);
    updated += head;
    updated += name;
    updated += '\n';

    const std::string tmp = top_file(top, "NODES.TMP");
    const std::string bak = top_file(top, "NODES.BAK");
    int out = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    bool ok = out >= 0 && write_all(out, updated) && fsync(out) == 0;
    if (out >= 0 && close(out) != 0) ok = false;
    if (ok) {
        // The register before the addition; a failure here costs only the backup.
        unlink(bak.c_str());
        if (link(dat.c_str(), bak.c_str()) != 0) {
            int b = open(bak.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (b >= 0) {
                write_all(b, text);
                close(b);
            }
        }
        ok = std::rename(tmp.c_str(), dat.c_str()) == 0;
    }
    if (!ok) {
        unlink(tmp.c_str());
        plat_message(stdout, "%s kann nicht geschrieben werden\n", plat_path_from_native(dat).c_str());
    }
    close(fd);
    return ok ? number : 0;
}
