// Copying a component's files. The kernel copies between the two files
// (copy_file_range) in steps large enough to be fast and small enough to
// keep the progress bar moving; a step that cannot be written in full
// (disk full, file size limit) ends the copy with the partial target
// removed, so that a copy is either whole or not there.
#include "deskcopy.h"

#include "catwalk.h"
#include "deskdata.h"
#include "deskobj.h"
#include "deskstate.h"

#include "plat/path.h"
#include "plat/text.h"
#include "qveenv.h"
#include "qvetoolbusy.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

COPY_MARK Copy_Mark;
char Copy_Target_Prefix[261];
int Copy_Error_Flag = 0;
int Copy_Cad_Flag = 0;
COPY_PROGRESS Copy_Progress = {0, 0, 0, -1};

int Copy_Is_Marked() { return Copy_Mark.path[0] != 0; }

void Clear_Copy_Mark() { std::memset(&Copy_Mark, 0, sizeof Copy_Mark); }

void Set_Copy_Mark(const DESKTOP_OBJECT* o, const char* folder, uint16_t categories) {
    Clear_Copy_Mark();
    if (!o) return;
    std::snprintf(Copy_Mark.path, sizeof Copy_Mark.path, "%s\\%s", folder ? folder : "", o->name);
    Copy_Mark.categories = categories;
    Copy_Mark.class_entry = o->class_entry;
    Copy_Mark.compressed_mask = o->compressed_mask;
    Copy_Mark.changed_mask = o->changed_mask;
    Copy_Mark.state = o->state;
    Copy_Mark.id = o->id;
    std::snprintf(Copy_Mark.display_name, sizeof Copy_Mark.display_name, "%s", o->display_name);
}

namespace {

constexpr int64_t COPY_STEP = 8 << 20;

std::string copy_target(const char* path, int cad) {
    const char* cut = std::strrchr(path, '\\');
    const char* slash = std::strrchr(path, '/');
    if (!cut || (slash && slash > cut)) cut = slash;
    const char* name = cut ? cut + 1 : path;
    if (cad) {
        const char* home = QVEGetEnv("HOME");
        const char* dot = std::strchr(name, '.');
        char id[24];
        std::snprintf(id, sizeof id, "%ld", DESK.max_oid);
        return std::string(home ? home : "") + "\\CAD\\" + id + (dot ? dot : ".");
    }
    return std::string(Copy_Target_Prefix) + (std::strlen(name) > 4 ? name + 4 : "");
}

void count_progress(int64_t bytes) {
    if (!Copy_Progress.flag) return;
    Copy_Progress.done += bytes;
    if (Copy_Progress.bar >= 0 && Copy_Progress.total > 0)
        Set_Progress(Copy_Progress.bar, double(Copy_Progress.done) / double(Copy_Progress.total));
}

// Writes all of `n` bytes; false when the file takes fewer.
bool write_all(int fd, const char* p, size_t n) {
    while (n) {
        const ssize_t w = write(fd, p, n);
        if (w <= 0) return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

// Copies from `in` to `out`: true when every byte arrived. The kernel
// copies steps of up to 8 MB (a progress step each); where it cannot copy
// between the two files, blocks are read and written.
bool copy_bytes(int in, int out, int64_t size) {
    int64_t left = size;
    while (left > 0) {
        const size_t want = size_t(left > COPY_STEP ? COPY_STEP : left);
        const ssize_t n = copy_file_range(in, nullptr, out, nullptr, want, 0);
        if (n > 0) {
            left -= n;
            count_progress(n);
            continue;
        }
        // The source ended early (it shrank meanwhile): what it holds is copied.
        if (n == 0) return true;
        if (errno == EINTR) continue;
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF) break;
        // EFBIG, ENOSPC, EIO: the target could not take the bytes.
        return false;
    }
    static char block[1 << 16];
    for (;;) {
        const ssize_t n = read(in, block, sizeof block);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (!write_all(out, block, size_t(n))) return false;
        count_progress(n);
    }
}

// The target's Linux path: its folder looked up once for a series of
// copies into it, the new file's name appended as it is written (looking a
// new name up would list the growing folder again for every file).
std::string native_target(const std::string& target) {
    static std::string folder_sys, folder_native;
    const size_t cut = target.find_last_of("\\/");
    if (cut == std::string::npos) return plat_native(target);
    const std::string folder = target.substr(0, cut);
    if (folder != folder_sys) {
        folder_sys = folder;
        folder_native = plat_native(folder.empty() ? "/" : folder);
    }
    const std::string leaf = target.substr(cut + 1);
    const std::string name = plat_is_utf8(leaf) ? leaf : plat_cp850_to_utf8(leaf);
    return folder_native + (folder_native.empty() || folder_native.back() == '/' ? "" : "/") + name;
}

// The DOS date and time words of a time stamp (local time, 2 seconds).
void dos_time_of(time_t t, uint16_t* date, uint16_t* time) {
    struct tm lt;
    localtime_r(&t, &lt);
    const int year = lt.tm_year + 1900 < 1980 ? 1980 : lt.tm_year + 1900;
    *date = uint16_t(((year - 1980) << 9) | ((lt.tm_mon + 1) << 5) | lt.tm_mday);
    *time = uint16_t((lt.tm_hour << 11) | (lt.tm_min << 5) | (lt.tm_sec / 2));
}

} // namespace

int Copy_Component_File(const char* path, int cad) {
    if (!path || !*path) return 0;
    const std::string target = copy_target(path, cad);
    const std::string from = plat_native(path), to = native_target(target);
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return 0;
    struct stat st;
    if (fstat(in, &st) != 0) {
        close(in);
        return 0;
    }
    // A file size limit ends the write with EFBIG instead of the signal.
    static const bool ignoring = (signal(SIGXFSZ, SIG_IGN), true);
    (void)ignoring;
    const int out = open(to.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0) {
        close(in);
        Copy_Error_Flag = 1;
        return 0;
    }
    const bool whole = copy_bytes(in, out, st.st_size);
    close(in);
    // A source older than the copy (by DOS date, then time) gives the copy
    // its date and time, set on the open file.
    struct stat copied;
    if (whole && fstat(out, &copied) == 0) {
        uint16_t sd, stime, td, ttime;
        dos_time_of(st.st_mtime, &sd, &stime);
        dos_time_of(copied.st_mtime, &td, &ttime);
        if (sd < td || (sd == td && stime < ttime)) {
            struct timespec times[2];
            times[0].tv_sec = time_t(Dos_Time_Seconds(sd, stime));
            times[0].tv_nsec = 0;
            times[1] = times[0];
            futimens(out, times);
        }
    }
    const bool closed = close(out) == 0;
    if (!whole || !closed) {
        unlink(to.c_str());
        Copy_Error_Flag = 1;
        return 0;
    }
    return 1;
}

int Copy_Component_File_Guarded(const char* path, int cad) {
    if (Copy_Error_Flag) return 0;
    return Copy_Component_File(path, cad);
}

void Connect_Copy_Action() {
    Catwalk_Actions.copy = [](const char* path) { Copy_Component_File_Guarded(path, Copy_Cad_Flag); };
}
