// Helpers of the record-file, key-file, part-library and file-service tests.
#pragma once
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace k2test {

// Small building blocks for tests: a file's size, 32-bit values read from and written into a byte
// string, repeatable filler bytes and the standard output of a callable. The size is -1 when stat
// fails, so a missing file differs from an empty one.
inline int64_t file_size(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
}

inline int32_t get32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    // Lowest byte first on any host: 78 56 34 12 reads as 0x12345678. The cast keeps bytes from
    // 0x80 up from being sign-extended.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + size_t(i)]);
    return static_cast<int32_t>(v);
}

inline void put32(std::string& bytes, size_t at, int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Deterministic bytes of a record.
inline std::string pattern(size_t len, unsigned seed) {
    std::string s(len, '\0');
    uint32_t x = seed * 2654435761u + 12345u;
    for (size_t i = 0; i < len; ++i) {
        x = x * 1103515245u + 12345u;
        s[i] = static_cast<char>(x >> 16);
    }
    return s;
}

// Standard output of a block of code.
template <class Fn> std::string stdout_of(Fn fn) {
    testing::internal::CaptureStdout();
    fn();
    return testing::internal::GetCapturedStdout();
}

} // namespace k2test
