// Helpers of the index file tests: running the tools as children and an
// independent reader of the file layout (temporary folders: TempDir).
#pragma once
#include "trov_test_dir.h"

#include <plat/process.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace keystest {

inline std::string tool(const char* name) { return std::string(TROV_BIN_DIR) + "/" + name; }

struct RunResult {
    int code = -1;
    std::string out;
};

// Runs a program with argv in `cwd`, standard input from `input`, standard
// output (and errors) collected.
inline RunResult run(const std::vector<std::string>& argv, const std::string& cwd, const std::string& input = "") {
    RunResult r;
    std::string in_path = cwd + "/.stdin", out_path = cwd + "/.stdout";
    trov_write_file(in_path, input);
    int in = ::open(in_path.c_str(), O_RDONLY | O_CLOEXEC);
    int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    PLAT_SPAWN_OPTS opts;
    opts.cwd = cwd.c_str();
    opts.stdin_fd = in;
    opts.stdout_fd = out;
    opts.stderr_fd = out;
    opts.stop_pipe = false;
    PLAT_PROC proc;
    int rc = plat_spawn(argv, &opts, &proc);
    ::close(in);
    ::close(out);
    if (rc != 0) return r;
    r.code = plat_proc_wait(&proc);
    r.out = trov_read_file(out_path);
    ::unlink(in_path.c_str());
    ::unlink(out_path.c_str());
    return r;
}

inline int32_t le32(const std::string& b, size_t at) {
    return static_cast<int32_t>(uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
                                uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24);
}
inline int16_t le16(const std::string& b, size_t at) {
    return static_cast<int16_t>(uint16_t(uint8_t(b[at])) | uint16_t(uint8_t(b[at + 1])) << 8);
}
inline void put_le32(std::string& b, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(uint32_t(v) >> (8 * i));
}
inline void put_le16(std::string& b, size_t at, int16_t v) {
    for (int i = 0; i < 2; ++i) b[at + i] = static_cast<char>(uint16_t(v) >> (8 * i));
}

// The tree of a file on disk as text, read straight from the bytes:
// "(k01 k02) k03 (k04 k05)" for a root k03 over two leaves. Keys are
// printed up to their first zero byte.
inline std::string tree_text(const std::string& bytes, int32_t off = -1) {
    int keylen = le16(bytes, 112);
    int ns = le32(bytes, 100);
    if (off < 0) off = le32(bytes, 84);
    if (off == 0) return "()";
    if (off + ns > static_cast<int32_t>(bytes.size())) return "<outside>";
    int n = le32(bytes, off);
    int32_t c0 = le32(bytes, off + 4);
    std::string s;
    if (c0) s += "(" + tree_text(bytes, c0) + ") ";
    for (int i = 0; i < n; ++i) {
        const char* k = bytes.data() + off + 8 + 8 * n + keylen * i;
        s += std::string(k, strnlen(k, keylen));
        int32_t c = le32(bytes, off + 8 + 8 * i);
        if (c) s += " (" + tree_text(bytes, c) + ")";
        if (i + 1 < n) s += " ";
    }
    return s;
}

// The free list of a file on disk, as offsets.
inline std::vector<int32_t> free_list(const std::string& bytes) {
    std::vector<int32_t> list;
    for (int32_t link = le32(bytes, 80); link != 0 && list.size() < 1000; link = le32(bytes, link))
        list.push_back(link);
    return list;
}

} // namespace keystest
