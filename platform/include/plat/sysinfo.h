// What the system asks about the machine: the operating system's version and
// product name, free memory, and the size and free space of a file system.
#pragma once
#include <cstdint>
#include <string>

struct PLAT_OS_VERSION {
    int major;           // reported as 10: the family the programs treat as current
    int minor;
    std::string product; // PRETTY_NAME of /etc/os-release (UTF-8), empty when unreadable
};
// False when nothing could be read at all.
bool plat_os_version(PLAT_OS_VERSION* out);
// Available physical memory and free swap space in bytes (/proc/meminfo
// MemAvailable and SwapFree); false when unreadable.
bool plat_memory_status(uint64_t* available, uint64_t* swap_free);
// Total physical memory in bytes (/proc/meminfo MemTotal); false when
// unreadable.
bool plat_memory_total(uint64_t* total);
// Total swap space in bytes (/proc/meminfo SwapTotal); false when
// unreadable.
bool plat_swap_total(uint64_t* total);

// Size and free space of the file system holding a folder (Linux path):
// block size in bytes, blocks in all, blocks free for this user, and the
// file system's id (0 when it reports none). False when it cannot be asked.
struct PLAT_FS_SPACE {
    uint64_t block_size;
    uint64_t blocks;
    uint64_t blocks_available;
    uint64_t fsid;
};
bool plat_fs_space(const std::string& native_path, PLAT_FS_SPACE* out);
