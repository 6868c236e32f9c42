// 7z archives with an entry kind that 7za does not pack: a test packs a
// regular file whose mode is a marker (0604, header not compressed:
// 7za a -mhc=off), and the Unix mode in that entry's attributes is then
// changed in place (a FIFO, a device), with the header checksums made anew.
#pragma once
#include "trov_test_zip.h"

#include <cstdint>
#include <string>

// The archive's bytes with the entry of mode 0604 changed to `unix_mode`
// (type and permission bits); "" when the marker is not found once.
inline std::string trov_7z_with_mode(std::string bytes, uint32_t unix_mode) {
    auto get64 = [&](size_t at) {
        uint64_t v = 0;
        for (int k = 7; k >= 0; --k) v = (v << 8) | (unsigned char)bytes[at + size_t(k)];
        return v;
    };
    auto put32 = [&](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) bytes[at + size_t(k)] = char((v >> (8 * k)) & 0xFF);
    };
    if (bytes.size() < 32 || bytes.compare(0, 2, "7z") != 0) return {};
    const uint64_t offset = get64(12), size = get64(20);
    if (32 + offset + size > bytes.size()) return {};
    const size_t head = size_t(32 + offset);
    // The attribute word: Windows bits, 0x8000 (Unix mode follows), the mode.
    const std::string marker("\x80\x84\x81", 3); // (0100604 << 16) | 0x8000
    const size_t at = bytes.find(marker, head);
    if (at == std::string::npos || at + 3 > head + size || bytes.find(marker, at + 1) != std::string::npos)
        return {};
    bytes[at + 1] = char(unix_mode & 0xFF);
    bytes[at + 2] = char((unix_mode >> 8) & 0xFF);
    put32(28, trov_zip_crc32(bytes.substr(head, size_t(size))));
    put32(8, trov_zip_crc32(bytes.substr(12, 20)));
    return bytes;
}
