// What the system asks about the machine: the operating system's version and
// product name, and free memory.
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
