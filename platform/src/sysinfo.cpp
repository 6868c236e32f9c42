// Operating-system version and memory figures from /etc/os-release and
// /proc/meminfo.
#include "plat/sysinfo.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/statvfs.h>
#include <string>

namespace {

// The value of KEY=... in an os-release file, quotes and escapes removed.
std::string os_release_value(const char* path, const char* key)
{
    std::ifstream f(path);
    std::string line, prefix = std::string(key) + "=";
    while (std::getline(f, line)) {
        // The prefix includes the "=", so a longer key that merely begins with the same letters
        // does not match. The first matching line wins.
        if (line.compare(0, prefix.size(), prefix) != 0) continue;
        std::string v = line.substr(prefix.size());
        // The length test keeps a single quote character from counting as both the opening and the
        // closing one.
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.substr(1, v.size() - 2);
        std::string out;
        for (size_t i = 0; i < v.size(); ++i) {
            // A backslash is dropped and the character after it taken as it is; one at the very
            // end stays.
            if (v[i] == '\\' && i + 1 < v.size()) ++i;
            out.push_back(v[i]);
        }
        return out;
    }
    return "";
}

} // namespace

bool plat_os_version(PLAT_OS_VERSION* out)
{
    if (!out) return false;
    // The version numbers are fixed; only the product text comes from the running system.
    out->major = 10;
    out->minor = 0;
    out->product = os_release_value("/etc/os-release", "PRETTY_NAME");
    // Also tried when the first file exists but has no such key or an empty value.
    if (out->product.empty()) out->product = os_release_value("/usr/lib/os-release", "PRETTY_NAME");
    return true;
}

bool plat_memory_status(uint64_t* available, uint64_t* swap_free)
{
    std::ifstream f("/proc/meminfo");
    if (!f) return false;
    std::string line;
    bool got_avail = false, got_swap = false;
    uint64_t a = 0, s = 0;
    while (std::getline(f, line)) {
        unsigned long long kb = 0;
        // The blank in the format matches any run of spaces. The figure is in units of 1024 bytes:
        // 2048 kB gives 2097152.
        if (std::sscanf(line.c_str(), "MemAvailable: %llu kB", &kb) == 1) {
            a = kb * 1024;
            got_avail = true;
        } else if (std::sscanf(line.c_str(), "SwapFree: %llu kB", &kb) == 1) {
            s = kb * 1024;
            got_swap = true;
        }
    }
    if (available) *available = a;
    if (swap_free) *swap_free = s;
    // One figure is enough for success; the one not found is reported as 0.
    return got_avail || got_swap;
}

bool plat_memory_total(uint64_t* total) {
    std::ifstream f("/proc/meminfo");
    std::string line;
    while (std::getline(f, line)) {
        unsigned long long kb = 0;
        if (std::sscanf(line.c_str(), "MemTotal: %llu kB", &kb) == 1) {
            // A null total is allowed and only asks whether the line is there.
            if (total) *total = uint64_t(kb) * 1024;
            return true;
        }
    }
    return false;
}

bool plat_swap_total(uint64_t* total) {
    std::ifstream f("/proc/meminfo");
    std::string line;
    while (std::getline(f, line)) {
        unsigned long long kb = 0;
        // A line with 0 kB still returns true, which tells a system without swap from an
        // unreadable file.
        if (std::sscanf(line.c_str(), "SwapTotal: %llu kB", &kb) == 1) {
            if (total) *total = uint64_t(kb) * 1024;
            return true;
        }
    }
    return false;
}

bool plat_fs_space(const std::string& native_path, PLAT_FS_SPACE* out) {
    struct statvfs vfs;
    if (!out || ::statvfs(native_path.c_str(), &vfs) != 0) return false;
    // The block counts are in units of f_frsize; f_bsize stands in only when that is 0.
    out->block_size = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    out->blocks = vfs.f_blocks;
    // f_bavail leaves out the blocks reserved for the superuser, so it can be less than what is
    // free.
    out->blocks_available = vfs.f_bavail;
    out->fsid = uint64_t(vfs.f_fsid);
    return true;
}
