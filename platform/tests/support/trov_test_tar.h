// Tar files written byte by byte by a test (ustar headers), so that a test
// can hand an archiver entry kinds that a well-behaved packer of the
// installation never writes: links, devices, FIFOs.
#pragma once
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

struct TrovTarEntry {
    std::string name;
    std::string data;     // the content of a regular file
    char type = '0';      // '0' file, '1' hard link, '2' symbolic link, '3' character device,
                          // '4' block device, '5' folder, '6' FIFO
    std::string link;     // the target of a link
    unsigned mode = 0644;
};

inline std::string trov_tar_bytes(const std::vector<TrovTarEntry>& entries) {
    std::string out;
    for (const TrovTarEntry& e : entries) {
        char h[512];
        std::memset(h, 0, sizeof h);
        auto octal = [&](size_t at, size_t width, unsigned long long v) {
            std::snprintf(h + at, width, "%0*llo", int(width - 1), v);
        };
        std::strncpy(h, e.name.c_str(), 100);
        octal(100, 8, e.mode);
        octal(108, 8, 0);
        octal(116, 8, 0);
        const size_t size = e.type == '0' ? e.data.size() : 0;
        octal(124, 12, size);
        octal(136, 12, 1767225600ull); // 2026-01-01
        h[156] = e.type;
        std::strncpy(h + 157, e.link.c_str(), 100);
        std::memcpy(h + 257, "ustar", 6);
        std::memcpy(h + 263, "00", 2);
        std::strcpy(h + 265, "root");
        std::strcpy(h + 297, "root");
        octal(329, 8, e.type == '3' || e.type == '4' ? 1 : 0);
        octal(337, 8, e.type == '3' || e.type == '4' ? 3 : 0);
        std::memset(h + 148, ' ', 8);
        unsigned sum = 0;
        for (unsigned char c : h) sum += c;
        std::snprintf(h + 148, 8, "%06o", sum);
        h[155] = ' ';
        out.append(h, sizeof h);
        if (size) {
            out += e.data;
            out.append((512 - size % 512) % 512, '\0');
        }
    }
    out.append(1024, '\0');
    return out;
}
