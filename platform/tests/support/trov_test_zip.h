// Zip files written byte by byte by a test (stored entries, no
// compression), so that a test can hand an archiver names and entry kinds
// that no well-behaved packer would write: "../x", "/abs", "C:x", links.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TrovZipEntry {
    std::string name;
    std::string data;
    uint32_t unix_mode = 0100644; // 0120777: a symbolic link whose data is the target
};

inline uint32_t trov_zip_crc32(const std::string& data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The bytes of a zip file holding the entries in order (a name ending in
// '/' is a folder entry).
inline std::string trov_zip_bytes(const std::vector<TrovZipEntry>& entries) {
    std::string out, central;
    auto u16 = [](std::string& s, uint32_t v) {
        s += char(v & 0xFF);
        s += char((v >> 8) & 0xFF);
    };
    auto u32 = [&](std::string& s, uint32_t v) {
        u16(s, v & 0xFFFF);
        u16(s, v >> 16);
    };
    const uint16_t dos_time = 0, dos_date = (46u << 9) | (1u << 5) | 1u; // 2026-01-01
    for (const TrovZipEntry& e : entries) {
        const uint32_t offset = uint32_t(out.size());
        const uint32_t crc = trov_zip_crc32(e.data), size = uint32_t(e.data.size());
        u32(out, 0x04034b50);
        u16(out, 10);
        u16(out, 0);
        u16(out, 0);
        u16(out, dos_time);
        u16(out, dos_date);
        u32(out, crc);
        u32(out, size);
        u32(out, size);
        u16(out, uint32_t(e.name.size()));
        u16(out, 0);
        out += e.name;
        out += e.data;

        const bool folder = !e.name.empty() && e.name.back() == '/';
        const uint32_t mode = folder ? 040755u : e.unix_mode;
        u32(central, 0x02014b50);
        u16(central, (3u << 8) | 20u); // made on Unix: the mode is in the high word
        u16(central, 10);
        u16(central, 0);
        u16(central, 0);
        u16(central, dos_time);
        u16(central, dos_date);
        u32(central, crc);
        u32(central, size);
        u32(central, size);
        u16(central, uint32_t(e.name.size()));
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        u32(central, (mode << 16) | (folder ? 0x10u : 0u));
        u32(central, offset);
        central += e.name;
    }
    const uint32_t central_offset = uint32_t(out.size());
    out += central;
    u32(out, 0x06054b50);
    u16(out, 0);
    u16(out, 0);
    u16(out, uint32_t(entries.size()));
    u16(out, uint32_t(entries.size()));
    u32(out, uint32_t(central.size()));
    u32(out, central_offset);
    u16(out, 0);
    return out;
}
